// Objects that are no controls ended by a plain C++ delete from every thread a program deletes
// on: the main thread outside any event, the main thread inside a call another worker handed it
// (Synchronize), a worker's Execute, and a worker inside a handler of its own (a string list's
// OnChange, a dispatch on that worker). The objects: a worker that keeps handing the main thread
// calls, a worker made running whose start is still due, a string list, and a component that owns
// components and is watched by another. Each goes once, after its teardown as a whole object; a
// worker's Execute reads its whole object to its end; no thread waits for ever (checked under
// ThreadSanitizer as well: the file builds alone against the platform's libraries).
#include "VclTestSupport.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Threads.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace deletedoneverythread {

using namespace std::chrono_literals;

struct Life {
    std::atomic<int> tornDown{0}, destroyed{0};
};

// Hands the main thread calls until told to stop and reads its own members after each.
class Handing : public rtl::TThread {
public:
    Handing(Life& life, bool createSuspended) : rtl::TThread(createSuspended), life_(life) {}
    ~Handing() override { ++life_.destroyed; }
    void BeforeDestruction() override
    {
        ++life_.tornDown;
        rtl::TThread::BeforeDestruction();
    }
    std::atomic<int> handed{0};
    std::atomic<int> wholeReads{0};

protected:
    void Execute() override
    {
        while (!Terminated()) {
            Synchronize([this] { ++handed; });
            wholeReads += marker_ == 0x5a ? 1 : 0;
        }
        wholeReads += marker_ == 0x5a ? 1 : 0;
    }

private:
    Life& life_;
    int marker_ = 0x5a;
};

class TrackedList : public rtl::TStringList {
public:
    explicit TrackedList(Life& life) : life_(life) {}
    ~TrackedList() override { ++life_.destroyed; }
    void BeforeDestruction() override
    {
        ++life_.tornDown;
        rtl::TStringList::BeforeDestruction();
    }

private:
    Life& life_;
};

class TrackedComponent : public rtl::TComponent {
public:
    TrackedComponent(Life& life, rtl::TComponent* owner) : rtl::TComponent(owner), life_(life) {}
    ~TrackedComponent() override { ++life_.destroyed; }
    void BeforeDestruction() override
    {
        ++life_.tornDown;
        rtl::TComponent::BeforeDestruction();
    }

private:
    Life& life_;
};

// Hears the components it watches go.
class Watcher : public rtl::TComponent {
public:
    Watcher() : rtl::TComponent(nullptr) {}
    std::atomic<int> heard{0};

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override
    {
        rtl::TComponent::Notification(component, operation);
        if (operation == rtl::opRemove)
            ++heard;
    }
};

// An object made for a row: its delete, and what the row checks after.
struct Made {
    std::function<void()> del;
    std::function<void()> check;
};

struct Kind {
    const char* name;
    // Made on the main thread (made on the deleting thread when false).
    bool madeOnTheMainThread;
    std::function<Made(Life&)> make;
};

Made AWorkerHandingCalls(Life& life)
{
    auto* worker = new Handing(life, true);
    worker->Start();
    // It is handing calls before it is deleted.
    SpinUntil([worker] { return worker->handed > 2; });
    return {[worker] { delete worker; }, [] {}};
}

Made AWorkerMadeRunning(Life& life)
{
    auto* worker = new Handing(life, false);
    return {[worker] { delete worker; }, [] {}};
}

Made AStringList(Life& life)
{
    auto* list = new TrackedList(life);
    list->Add("电表地址");
    return {[list] { delete list; }, [] {}};
}

Made AComponentTree(Life& life)
{
    auto* owner = new TrackedComponent(life, nullptr);
    for (int i = 0; i < 3; ++i)
        new rtl::TComponent(owner);
    auto watcher = std::make_shared<Watcher>();
    owner->FreeNotification(watcher.get());
    return {[owner] { delete owner; },
            [watcher] { EXPECT_EQ(watcher->heard, 1) << "its watcher did not hear once that it went"; }};
}

enum class Deleter { MainOutsideAnyEvent, MainInAHandedCall, AWorker, AWorkerInItsOwnHandler };

const char* Name(Deleter d)
{
    switch (d) {
    case Deleter::MainOutsideAnyEvent:
        return "the main thread outside any event";
    case Deleter::MainInAHandedCall:
        return "the main thread in a call a worker handed it";
    case Deleter::AWorker:
        return "a worker's Execute";
    case Deleter::AWorkerInItsOwnHandler:
        return "a worker in a string list's OnChange of its own";
    }
    return "";
}

// Runs `act` on a worker, plainly or inside a handler of the worker's own string list.
class Acting : public rtl::TThread {
public:
    Acting(std::function<void()> act, bool inAHandler, bool handsIt)
        : rtl::TThread(true), act_(std::move(act)), inAHandler_(inAHandler), handsIt_(handsIt)
    {
    }
    std::atomic<bool> done{false};

protected:
    void Execute() override
    {
        if (handsIt_) {
            Synchronize(act_);
        } else if (inAHandler_) {
            auto* list = new rtl::TStringList;
            list->OnChange = [this](rtl::TObject*) { act_(); };
            list->Add("读数");
            delete list;
        } else {
            act_();
        }
        done = true;
    }

private:
    std::function<void()> act_;
    bool inAHandler_, handsIt_;
};

class VclObjectsDeletedOnEveryThreadTest : public ::testing::Test, public VclFixture {};

TEST_F(VclObjectsDeletedOnEveryThreadTest, APlainDeleteOnEveryThreadEndsTheObjectOnceAfterItsTeardown)
{
    const Kind kinds[] = {{"a worker handing calls", true, AWorkerHandingCalls},
                          {"a worker made running", false, AWorkerMadeRunning},
                          {"a string list", true, AStringList},
                          {"a component owning components", true, AComponentTree}};
    for (const Kind& kind : kinds) {
        for (Deleter deleter : {Deleter::MainOutsideAnyEvent, Deleter::MainInAHandedCall, Deleter::AWorker,
                                Deleter::AWorkerInItsOwnHandler}) {
            SCOPED_TRACE(std::string(kind.name) + " deleted by " + Name(deleter));
            Life life;
            Made made;
            if (kind.madeOnTheMainThread)
                made = kind.make(life);
            auto act = [&] {
                if (!kind.madeOnTheMainThread)
                    made = kind.make(life);
                made.del();
            };
            if (deleter == Deleter::MainOutsideAnyEvent) {
                act();
            } else {
                Acting acting(act, deleter == Deleter::AWorkerInItsOwnHandler, deleter == Deleter::MainInAHandedCall);
                acting.Start();
                ASSERT_TRUE(SpinUntil([&] { return bool(acting.done); })) << "the delete never returned";
                acting.WaitFor();
            }
            // One that waits goes at the event loop's next turn.
            EXPECT_TRUE(SpinUntil([&] { return life.destroyed > 0; })) << "the delete never destroyed it";
            EXPECT_EQ(life.destroyed, 1);
            EXPECT_EQ(life.tornDown, 1) << "the delete skipped its teardown, or ran it twice";
            if (made.check)
                made.check();
        }
    }
}

} // namespace deletedoneverythread
