// The life of a program's worker thread by the roads beside VclWorkerThreadRoadsTest's: a worker
// whose own constructor lets the main thread run its waiting work (it processes the messages, or
// waits for a helper thread of its own), made suspended and started once it is whole, as the
// platform's rule asks of such a class; and a worker freed by a call it handed the main thread
// (its "done" call), while the main thread runs its event loop or waits for it.
#include "VclTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Threads.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace threadlife {

using namespace std::chrono_literals;

// A helper of a worker's constructor: a thread with nothing to do but end.
class Helper : public rtl::TThread {
public:
    Helper() : rtl::TThread(true) {}

protected:
    void Execute() override {}
};

// A worker whose constructor, before it finishes, lets the main thread run its waiting work by
// `pump` (as one that asks the user, processes the messages to show progress, or waits for a
// helper of its own would). Such a pump runs the main thread's turn, which starts every thread
// made running whose start is due, so the class follows the platform's rule: it is made
// suspended and started once it is whole, by its own constructor's last step or by its maker.
// Should its thread start during the pump, Execute would come in while the constructor still
// runs: the constructor waits for that Execute to show itself before it sets its last member
// (WaitFor, which returns at once on a thread not started).
class PumpsWhileMade : public rtl::TThread {
public:
    enum class Starts { AtTheEndOfItsConstructor, ByItsMaker };

    PumpsWhileMade(const std::function<void()>& pump, Starts starts, std::atomic<int>& ran)
        : rtl::TThread(true), ran_(ran)
    {
        pump();
        WaitFor();
        ready_ = 1;
        if (starts == Starts::AtTheEndOfItsConstructor)
            Start();
    }

protected:
    void Execute() override { ran_ = ready_.load(); }

private:
    std::atomic<int>& ran_;
    std::atomic<int> ready_{0};
};

class VclWorkerThreadsLifeRoadsTest : public ::testing::Test, public VclFixture {};

// Execute runs over the whole object, after the last constructor returned (ran == 1), whichever
// pump the constructor runs and whoever starts the thread.
TEST_F(VclWorkerThreadsLifeRoadsTest, AWorkerWhoseConstructorPumpsStartsWhenItsStartIsAskedAfterItsConstructor)
{
    struct Pump {
        const char* name;
        std::function<void()> run;
    };
    const Pump pumps[] = {
        {"the constructor processes the messages", [] { Application->ProcessMessages(); }},
        {"the constructor waits for a helper thread of its own",
         [] {
             auto* helper = new Helper;
             helper->Start();
             helper->WaitFor();
             helper->Free();
         }},
    };
    for (const Pump& pump : pumps) {
        for (auto starts : {PumpsWhileMade::Starts::AtTheEndOfItsConstructor, PumpsWhileMade::Starts::ByItsMaker}) {
            SCOPED_TRACE(pump.name);
            SCOPED_TRACE(starts == PumpsWhileMade::Starts::ByItsMaker ? "started by its maker"
                                                                       : "started by its constructor");
            std::atomic<int> ran{-1};
            auto* worker = new PumpsWhileMade(pump.run, starts, ran);
            if (starts == PumpsWhileMade::Starts::ByItsMaker)
                worker->Start();
            worker->WaitFor();
            worker->Free();
            EXPECT_EQ(ran, 1) << "Execute ran before the constructor had finished";
        }
    }
}

// A worker whose last step hands the main thread a "done" call, and that call frees the worker
// (the program's usual "the reading is over, let the reader go").
class FreedByItsDoneCall : public rtl::TThread {
public:
    explicit FreedByItsDoneCall(std::atomic<bool>& freed) : rtl::TThread(true), freed_(freed) {}
    ~FreedByItsDoneCall() override { freed_ = true; }

protected:
    void Execute() override
    {
        Synchronize([this] { Free(); });
        lastReading_ = 1;   // after the call: the object must still be whole
    }

private:
    std::atomic<bool>& freed_;
    int lastReading_ = 0;
};

// Disabled, shows a fault (a hang, so the road runs in a child process with a watchdog that ends
// it after 20 s with exit code 3).
// Expected: the worker freed by its own handed call goes once its Execute has returned, nothing
// of it read after it went, and neither thread waits for the other for ever, whether the main
// thread runs its event loop or waits for the worker (WaitFor) outside any event.
// Seen: Free runs at once in the handed call (a thread does not defer its release): its
// BeforeDestruction waits for the worker, while the worker waits for the handed call to return:
// the program hangs (the watchdog's exit code 3).
TEST_F(VclWorkerThreadsLifeRoadsTest, AWorkerFreedByItsOwnHandedCallGoesWithoutAHang)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    enum class Main { RunsItsEventLoop, WaitsForTheWorker };
    for (Main main : {Main::RunsItsEventLoop, Main::WaitsForTheWorker}) {
        SCOPED_TRACE(main == Main::RunsItsEventLoop ? "the main thread runs its event loop"
                                                    : "the main thread waits for the worker");
        EXPECT_EXIT(
            {
                std::thread([] {
                    std::this_thread::sleep_for(20s);
                    std::fprintf(stderr, "hung: the worker and the main thread wait for each other\n");
                    std::_Exit(3);
                }).detach();
                std::atomic<bool> freed{false};
                auto* worker = new FreedByItsDoneCall(freed);
                worker->Start();
                if (main == Main::WaitsForTheWorker)
                    worker->WaitFor();   // the object may go during the wait: nothing of it is read after
                const bool gone = SpinUntil([&] { return bool(freed); });
                std::_Exit(gone ? 0 : 4);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A worker made running on the main thread (its start due at the event loop's next turn) that
// another worker of the program waits for at once (a reader waiting for the port's opener), while
// the main thread runs its event loop and then waits for it too. Both threads may start the due
// thread (the event loop's CheckSynchronize, the other worker's WaitFor) and both join it.
class Opener : public rtl::TThread {
public:
    explicit Opener(std::atomic<int>& runs) : rtl::TThread(false), runs_(runs) {}

protected:
    void Execute() override { ++runs_; }

private:
    std::atomic<int>& runs_;
};

class WaitsFor : public rtl::TThread {
public:
    explicit WaitsFor(rtl::TThread* other) : rtl::TThread(true), other_(other) {}

protected:
    void Execute() override { other_->WaitFor(); }

private:
    rtl::TThread* other_;
};

// Checked under ThreadSanitizer as well (the sanitized and plain trees rarely meet the
// interleaving): started under the queue's lock, joined under a lock of its own, so two starts or
// two joins never meet.
TEST_F(VclWorkerThreadsLifeRoadsTest, AWorkerMadeRunningThatAnotherWorkerWaitsForStartsAndIsJoinedOnce)
{
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> runs{0};
        auto* opener = new Opener(runs);
        auto* reader = new WaitsFor(opener);
        reader->Start();
        EXPECT_TRUE(SpinUntil([&] { return runs == 1; })) << "the opener never ran";
        opener->WaitFor();
        reader->WaitFor();
        reader->Free();
        opener->Free();
        EXPECT_EQ(runs, 1) << "Execute ran more than once";
    }
}

} // namespace threadlife
