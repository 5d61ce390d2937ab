// A worker thread of the program (a TThread) makes and frees objects of the run-time library while
// the main thread handles events whose handlers free controls, which wait for the event loop. Each
// thread keeps its own waiting: the worker frees at once outside a handler, and what a handler it
// calls itself frees waits until its Execute has returned; neither thread reads what the other one
// keeps. Run under ThreadSanitizer this is the proof that the two never share that state
// (docs/build.md, "ThreadSanitizer"). Beside it: a thread made running, on either thread, starts
// only once its constructors have run.
#include "VclThreadsTestSupport.h"

#include "platform/rtl/Event.h"
#include "platform/rtl/LoopFrees.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/StdCtrls.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace vclthreads;

class Worker : public rtl::TThread {
public:
    Worker() : rtl::TThread(true) {}
    std::atomic<int> rounds{0};
    std::atomic<int> destroyed{0};
    // Rounds in which something freed inside a handler did not wait, or something freed outside
    // one was not destroyed at once.
    std::atomic<int> late{0};

protected:
    void Execute() override
    {
        while (!Terminated()) {
            auto* list = new rtl::TStringList;
            for (int i = 0; i < 20; ++i)
                list->Add("行" + std::to_string(i));
            list->Sort();
            list->Free();
            rtl::TMemoryStream stream;
            stream.Write("0123456789", 10);
            MakeAndFreeAnOwner(destroyed);
            // A handler the worker calls is a dispatch of the worker's: what it frees waits, whole
            // and withdrawn, until Execute has returned (the code that called the handler may go on
            // over it), as the main thread's waits for its loop.
            const int before = destroyed;
            rtl::Event<void()> handler = [this] {
                auto* freed = new Counted(nullptr, destroyed);
                freed->Free();
                if (!rtl::Dispatching() || !rtl::FreePending(freed))
                    ++late;
            };
            handler();
            if (destroyed != before || rtl::PendingFreeCount() != rounds + 1)
                ++late;
            ++rounds;
        }
    }
};

class VclWorkerThreadTest : public ::testing::Test, public VclFixture {};

TEST_F(VclWorkerThreadTest, AWorkerKeepsItsOwnWaitingWhileTheMainThreadDefersItsControls)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 320, 240);
    ASSERT_TRUE(Activate(form));
    Worker worker;
    worker.Start();
    // The main thread's handlers free controls at every tick: each waits for the loop.
    int ticks = 0, waited = 0;
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    timer->SetOnTimer([&](rtl::TObject*) {
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 40, 40);
        auto* edit = new TEdit(form);
        edit->SetParent(panel);
        panel->Free();
        if (rtl::FreePending(panel))
            ++waited;
        ++ticks;
    });
    const bool enough = SpinUntil([&] { return ticks >= 200 && worker.rounds >= 2000; });
    timer->SetEnabled(false);
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(enough) << ticks << " ticks, " << worker.rounds << " rounds of the worker";
    EXPECT_EQ(waited, ticks);
    EXPECT_EQ(worker.late, 0);
    // Execute has returned: what its handlers freed went with it.
    EXPECT_EQ(worker.destroyed, 2 * worker.rounds);
    SpinUntil([] { return rtl::PendingFreeCount() == 0; });
    EXPECT_EQ(rtl::PendingFreeCount(), 0);
    form->Free();
}

// A worker whose Execute is the row's work.
class Doing : public rtl::TThread {
public:
    explicit Doing(std::function<void()> work) : rtl::TThread(true), work_(std::move(work)) {}

protected:
    void Execute() override { work_(); }

private:
    std::function<void()> work_;
};

// A thread made running whose constructor takes a while after TThread's (as one that opens a file
// or a port would), and looks meanwhile whether its Execute began: a start before the object is
// whole is seen, not guessed. Execute reports the member the constructor sets last.
std::atomic<int> executeBegan{0}, executeSaw{0};

class MadeRunning : public rtl::TThread {
public:
    MadeRunning() : rtl::TThread(false)
    {
        for (int i = 0; i < 200 && executeBegan == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ready_ = 42;
    }

protected:
    void Execute() override
    {
        ++executeBegan;
        executeSaw = ready_.load();
    }

private:
    std::atomic<int> ready_{0};
};

class WorkerThreadStart : public ::testing::Test, public VclFixture {};

TEST_F(WorkerThreadStart, AThreadMadeRunningStartsOnceItsConstructorsRanOnEveryThread)
{
    enum class Then { Start, WaitFor, Free, Nothing };
    const struct {
        const char* name;
        bool onAWorker;
        Then then;
    } rows[] = {
        {"main thread, Start", false, Then::Start},    {"main thread, WaitFor", false, Then::WaitFor},
        {"main thread, Free", false, Then::Free},      {"main thread, the loop's turn", false, Then::Nothing},
        {"a worker, Start", true, Then::Start},        {"a worker, WaitFor", true, Then::WaitFor},
        {"a worker, Free", true, Then::Free},          {"a worker, its end", true, Then::Nothing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        executeBegan = 0;
        executeSaw = 0;
        MadeRunning* left = nullptr;
        const auto make = [&row, &left] {
            auto* thread = new MadeRunning;
            if (row.then == Then::Start)
                thread->Start();
            else if (row.then == Then::WaitFor)
                thread->WaitFor();
            if (row.then == Then::Free)
                thread->Free();
            else
                left = thread;
        };
        if (row.onAWorker) {
            Doing maker(make);
            maker.Start();
            maker.WaitFor();
            EXPECT_FALSE(maker.FatalException());
        } else {
            make();
        }
        if (left) {
            EXPECT_TRUE(SpinUntil([] { return executeBegan != 0; })) << "the thread never started";
            left->Free();
        }
        EXPECT_EQ(executeBegan, 1);
        EXPECT_EQ(executeSaw, 42) << "Execute ran before the object was whole";
    }
}

// A string list a worker makes, whose OnChange frees it: the change's call returns over nothing
// of the list's (a list frees at once on every thread; the sanitized tree sees any later touch).
class CountedList : public rtl::TStringList {
public:
    explicit CountedList(std::atomic<int>& gone) : gone_(gone) {}
    ~CountedList() override { ++gone_; }

private:
    std::atomic<int>& gone_;
};

TEST_F(WorkerThreadStart, AStringListFreedByItsOwnChangeHandlerOnAWorkerLeavesTheCallWhole)
{
    const struct {
        const char* name;
        std::function<void(rtl::TStringList*)> change;
    } rows[] = {
        {"Add", [](rtl::TStringList* l) { l->Add("新"); }},
        {"Sort", [](rtl::TStringList* l) { l->Sort(); }},
        {"Delete", [](rtl::TStringList* l) { l->Delete(1); }},
        {"SetText", [](rtl::TStringList* l) { l->SetText("甲\n乙\n丙"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<int> gone{0};
        Doing worker([&row, &gone] {
            auto* list = new CountedList(gone);
            for (const char* s : {"丙", "甲", "乙"})
                list->Add(s);
            list->OnChange = [list](rtl::TObject*) { list->Free(); };
            row.change(list);
        });
        worker.Start();
        worker.WaitFor();
        EXPECT_FALSE(worker.FatalException());
        EXPECT_EQ(gone, 1);
    }
}

// The main thread looks at its queue (vcl::PeekMessage, as a drop-down editor does while it goes)
// over and over while a worker makes and frees objects, its own handlers' frees waiting for its
// Execute; the main thread's timer ticks inside the looks and frees a control (which waits for the
// loop) and a thread of its own. Neither thread reads the other's waiting: the sanitized tree sees
// no race, and every object goes once. (A call the worker hands the main thread is left out here:
// Qt's queue, built without the sanitizer, would be reported; the platform tests run that road.)
//
// The main thread looks at its queue over and over and turns its loop between the looks, while a
// worker makes and frees objects: its timer's ticks wait for the turns (none comes inside a look)
// and free beside the worker without a race.
TEST_F(VclWorkerThreadTest, TheMainThreadsTicksBetweenItsLooksAtTheQueueFreeBesideAWorker)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 320, 240);
    ASSERT_TRUE(Activate(form));
    std::atomic<int> threadsGone{0};
    int ticks = 0, ticksInsideALook = 0, waited = 0;
    bool looking = false;
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    timer->SetOnTimer([&](rtl::TObject*) {
        ++ticks;
        if (looking)
            ++ticksInsideALook;
        FreeAPanelAndAThread(form, waited, threadsGone);
    });
    Worker worker;
    worker.Start();
    // A failure names how far the two came.
    LookAndTurnUntil(looking, [&] { return ticks >= 100 && worker.rounds >= 1000; });
    timer->SetEnabled(false);
    worker.Terminate();
    worker.WaitFor();
    EXPECT_GE(ticks, 100) << worker.rounds << " rounds of the worker";
    EXPECT_EQ(ticksInsideALook, 0) << "a tick came inside a look at the queue";
    EXPECT_EQ(waited, ticks) << "a control freed by a tick did not wait for the loop";
    EXPECT_EQ(threadsGone, ticks);
    EXPECT_EQ(worker.late, 0);
    EXPECT_EQ(worker.destroyed, 2 * worker.rounds);
    SpinUntil([] { return rtl::PendingFreeCount() == 0; });
    EXPECT_EQ(rtl::PendingFreeCount(), 0);
    form->Free();
}


// A thread the platform did not start (std::thread, on no base) calls handlers that free, while the
// main thread's ticks free its controls. What the thread's handlers free waits, whole, past the
// outermost dispatch (the thread's code that called the handler goes on over it) for the thread's
// own turn or its end, on that thread's own list: the sanitized tree sees no race.
TEST_F(VclWorkerThreadTest, AThreadOfTheProgramsOwnKeepsWhatItsHandlersFreeUntilItsTurnOrItsEnd)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 320, 240);
    ASSERT_TRUE(Activate(form));
    std::atomic<int> threadsGone{0}, destroyed{0}, rounds{0}, late{0}, leftAtTheEnd{-1};
    int ticks = 0, waited = 0;
    bool looking = false;
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    timer->SetOnTimer([&](rtl::TObject*) {
        ++ticks;
        FreeAPanelAndAThread(form, waited, threadsGone);
    });
    constexpr int kRounds = 3050, kTurnEvery = 100;
    std::thread plain([&] {
        for (int i = 1; i <= kRounds; ++i) {
            Counted* freed = nullptr;
            rtl::Event<void()> handler = [&] {
                freed = new Counted(nullptr, destroyed);
                freed->Free();
            };
            const int before = destroyed;
            handler();
            // Back in the thread's own code, outside any dispatch: the object is still whole.
            if (rtl::Dispatching() || !rtl::FreePending(freed) || destroyed != before ||
                !freed->ComponentState().Contains(rtl::csDestroying))
                ++late;
            if (i % kTurnEvery == 0) {
                rtl::FinishAtTheProgramsOwnTurn();
                if (rtl::PendingFreeCount() != 0 || destroyed != i)
                    ++late;
            }
            ++rounds;
        }
        // The last rounds' objects, past the last turn, go as the thread ends.
        leftAtTheEnd = rtl::PendingFreeCount();
    });
    LookAndTurnUntil(looking, [&] { return ticks >= 50 && rounds >= kRounds; });
    timer->SetEnabled(false);
    plain.join();
    EXPECT_GE(ticks, 50) << rounds << " rounds of the thread";
    EXPECT_EQ(waited, ticks);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(leftAtTheEnd, kRounds % kTurnEvery);
    EXPECT_EQ(destroyed, kRounds);
    SpinUntil([] { return rtl::PendingFreeCount() == 0; });
    EXPECT_EQ(rtl::PendingFreeCount(), 0);
    form->Free();
}

} // namespace
