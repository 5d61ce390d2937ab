// Worker threads of the program beside the one of VclWorkerThreadTest: a worker that hands the
// main thread calls that free controls (Synchronize), one of them raising; the main thread and the
// worker doing the same run-time library work at once (string lists sorted and changed with their
// handlers, streams, dates and numbers formatted, components made and freed with names); a worker
// freed by the main thread while it runs; a worker created running. (Synchronize posts to the Qt
// application, which ThreadSanitizer cannot see into uninstrumented, so these run in the plain
// trees, not in thread_tests.)
#include "VclTestSupport.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Locale.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace workerroads {

// The same work on either thread: lists with change handlers, a stream, texts of numbers and
// dates, named components, each freed outside any handler, so at once on either thread.
int LibraryWork(int round)
{
    int changes = 0;
    auto* list = new rtl::TStringList;
    list->OnChange = [&changes](rtl::TObject*) { ++changes; };
    for (int i = 0; i < 30; ++i)
        list->Add("行" + std::to_string((i * 7 + round) % 30));
    list->Sort();
    list->Free();
    rtl::TMemoryStream stream;
    const std::string text = rtl::FloatToStr(round / 3.0) + rtl::DateTimeToStr(rtl::EncodeDate(2026, 12, 15));
    stream.Write(text.data(), std::int64_t(text.size()));
    auto* owner = new rtl::TComponent(nullptr);
    auto* part = new rtl::TComponent(owner);
    part->SetName("Part" + std::to_string(round % 5));
    (void)owner->FindComponent("Part1");
    owner->Free();
    return changes;
}

class Worker : public rtl::TThread {
public:
    explicit Worker(std::function<void(Worker&)> body) : rtl::TThread(true), body_(std::move(body)) {}
    void Hand(const std::function<void()>& call) { Synchronize(call); }
    std::atomic<int> rounds{0};
    std::atomic<int> failuresSeen{0};

protected:
    void Execute() override { body_(*this); }

private:
    std::function<void(Worker&)> body_;
};

class VclWorkerThreadRoadsTest : public ::testing::Test, public VclFixture {};

TEST_F(VclWorkerThreadRoadsTest, AWorkerHandsCallsThatFreeControlsAndBothThreadsDoTheSameWork)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 320, 240);
    ASSERT_TRUE(Activate(form));
    int freedByCalls = 0;
    Worker worker([&](Worker& w) {
        while (!w.Terminated()) {
            LibraryWork(w.rounds);
            // A call handed to the main thread frees a control there; every tenth raises.
            try {
                w.Hand([&, round = int(w.rounds)] {
                    auto* panel = new TPanel(form);
                    panel->SetParent(form);
                    auto* edit = new TEdit(panel);
                    edit->SetParent(panel);
                    edit->OnChange = [panel](rtl::TObject*) { panel->Free(); };
                    edit->SetText("电表");
                    if (rtl::FreePending(panel))
                        ++freedByCalls;
                    if (round % 10 == 9)
                        throw rtl::Exception("读数失败");
                });
            } catch (const rtl::Exception&) {
                ++w.failuresSeen;
            }
            ++w.rounds;
        }
    });
    worker.Start();
    int ticks = 0;
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    timer->SetOnTimer([&](rtl::TObject*) {
        LibraryWork(ticks);
        ++ticks;
    });
    const bool enough = SpinUntil([&] { return ticks >= 100 && worker.rounds >= 200; });
    timer->SetEnabled(false);
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(enough) << ticks << " ticks, " << worker.rounds << " rounds of the worker";
    EXPECT_EQ(freedByCalls, int(worker.rounds));
    EXPECT_EQ(worker.failuresSeen, int(worker.rounds) / 10);
    EXPECT_FALSE(worker.FatalException());
    EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; }));
    form->Free();
}

// A worker of the program's own class, with members its Execute uses, freed by the main thread
// while it still runs (here: while its handed call waits, so the order is fixed). Free waits for
// the thread, running its call, before anything of the object goes: the worker's Execute finds
// its own members whole until it returns (else ASan: heap-use-after-free in the worker, in
// Execute after Synchronize returns).
class Counting : public rtl::TThread {
public:
    Counting(std::atomic<bool>& handing, std::atomic<int>& seen) : rtl::TThread(true), handing_(handing), seen_(seen) {}

protected:
    void Execute() override
    {
        handing_ = true;
        Synchronize([] {});
        seen_ = int(readings_.size()) + readings_.front();
    }

private:
    std::atomic<bool>& handing_;
    std::atomic<int>& seen_;
    std::vector<int> readings_ = std::vector<int>(64, 1);
};

TEST_F(VclWorkerThreadRoadsTest, AWorkerFreedWhileItRunsKeepsItsMembersUntilItEnds)
{
    std::atomic<bool> handing{false};
    std::atomic<int> seen{0};
    auto* worker = new Counting(handing, seen);
    worker->Start();
    ASSERT_TRUE(SpinUntil([&] { return bool(handing); })) << "the worker never started";
    worker->Free();   // outside any event: waits for the worker, running its call
    EXPECT_EQ(seen, 65);
}

// A worker created running (not suspended), as a program writes TThread(false): its Execute is
// its own class's, run over the whole object. The derived constructor below takes a while, as one
// that opens a file or a port would (with the thread started by TThread's constructor, Execute
// ran over an object still being built: the member not yet set, or "pure virtual method
// called"). The start comes after the constructor by every road: the program's WaitFor, the
// event loop's next turn, or a Free before either; none leans on timing.
class StartedRunning : public rtl::TThread {
public:
    explicit StartedRunning(std::atomic<int>& ran) : rtl::TThread(false), ran_(ran)
    {
        for (int i = 0; i < 20000; ++i)
            std::this_thread::yield();
        ready_ = 1;
    }
    ~StartedRunning() override
    {
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override { ran_ = ready_.load(); }

private:
    std::atomic<int>& ran_;
    std::atomic<int> ready_{0};
};

TEST_F(VclWorkerThreadRoadsTest, AWorkerCreatedRunningRunsItsOwnExecuteOverTheWholeObject)
{
    enum class Road { WaitFor, EventLoop, FreedAtOnce };
    for (const Road road : {Road::WaitFor, Road::EventLoop, Road::FreedAtOnce}) {
        SCOPED_TRACE(int(road));
        std::atomic<int> ran{-1};
        auto* worker = new StartedRunning(ran);
        if (road == Road::WaitFor) {
            worker->WaitFor();
        } else if (road == Road::EventLoop) {
            EXPECT_TRUE(SpinUntil([&] { return ran != -1; })) << "the worker never started";
        }
        worker->Free();
        EXPECT_EQ(ran, 1) << "Execute ran before the object was whole, or never";
    }
}

} // namespace workerroads
