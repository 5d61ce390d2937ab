// A program's worker thread reached by the main thread from every place a program calls from:
// outside any event, inside a handler (a button's click), from a timer's tick and from a timer
// that ticks in a modal form's loop. The main thread frees a worker that keeps handing it calls,
// or waits for it and then frees it, or lets the worker's own "done" call free it; and a worker
// whose own handler (a dispatch on that worker) frees a helper thread while another worker hands
// the main thread calls (checked under ThreadSanitizer as well).
#include "VclTestSupport.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace threadcallers {

using namespace std::chrono_literals;

// Hands the main thread calls until told to stop; its members are read after each call, so a
// worker destroyed under its Execute shows (ASan) and one that never ends hangs the test (bounded).
class Handing : public rtl::TThread {
public:
    Handing(std::atomic<int>& destroyed, bool freesItselfWhenDone)
        : rtl::TThread(true), destroyed_(destroyed), freesItself_(freesItselfWhenDone)
    {
    }
    ~Handing() override { ++destroyed_; }
    std::atomic<int> handed{0};
    std::atomic<int> membersSeen{0};
    // A worker that frees itself hands its last call (the free) only once told it may: the caller
    // under test is then sure to meet the worker still there, however fast the main thread ran
    // the handed calls before it.
    void MayEnd()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            mayEnd_ = true;
        }
        told_.notify_all();
    }

protected:
    void Execute() override
    {
        for (int i = 0; i < 200 && !Terminated(); ++i) {
            Synchronize([this] { ++handed; });
            membersSeen += marker_ == 0x5a ? 1 : 0;
        }
        if (freesItself_) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!told_.wait_for(lock, testwait::kBound, [this] { return mayEnd_; }))
                    ADD_FAILURE() << "the worker was never told it may end";
            }
            Synchronize([this] { Free(); });
        }
        membersSeen += marker_ == 0x5a ? 1 : 0;
    }

private:
    std::atomic<int>& destroyed_;
    bool freesItself_;
    int marker_ = 0x5a;
    std::mutex mutex_;
    std::condition_variable told_;
    bool mayEnd_ = false;
};

enum class Caller { OutsideAnyEvent, ButtonClick, Timer, TimerInAModalLoop };

const char* Name(Caller c)
{
    switch (c) {
    case Caller::OutsideAnyEvent:
        return "outside any event";
    case Caller::ButtonClick:
        return "a button's OnClick";
    case Caller::Timer:
        return "a timer's tick";
    case Caller::TimerInAModalLoop:
        return "a timer that ticks in a modal form's loop";
    }
    return "";
}

// Runs `act` once from the caller's place; true when it ran (a bounded wait).
bool RunFrom(Caller caller, const std::function<void()>& act)
{
    bool ran = false;
    auto once = [&](rtl::TObject*) {
        if (ran)
            return;
        ran = true;
        act();
    };
    switch (caller) {
    case Caller::OutsideAnyEvent:
        once(nullptr);
        break;
    case Caller::ButtonClick: {
        auto* form = new TForm(nullptr);
        auto* button = new TButton(form);
        button->SetParent(form);
        button->OnClick = once;
        button->Click();
        form->Free();
        break;
    }
    case Caller::Timer: {
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(10);
        timer->SetOnTimer(once);
        SpinUntil([&] { return ran; });
        timer->Free();
        break;
    }
    case Caller::TimerInAModalLoop: {
        auto* form = new TForm(nullptr);
        auto* timer = new TTimer(form);
        timer->SetInterval(10);
        timer->SetOnTimer([&](rtl::TObject* sender) {
            once(sender);
            form->SetModalResult(mrOk);
        });
        // A second timer outside the form ends the loop if the first never ticks.
        auto* guard = new TTimer(nullptr);
        guard->SetInterval(15000);
        guard->SetOnTimer([&](rtl::TObject*) { form->SetModalResult(mrCancel); });
        form->ShowModal();
        guard->Free();
        form->Free();
        break;
    }
    }
    return ran;
}

class VclWorkerThreadsFromEveryCallerTest : public ::testing::Test, public VclFixture {};

// Freed while it hands calls, or waited for and then freed, from each caller: the worker's Execute
// reads its whole object until it returns, the worker goes once, and no thread waits for ever.
TEST_F(VclWorkerThreadsFromEveryCallerTest, AWorkerFreedOrWaitedForFromEveryCallerEndsWholeAndGoesOnce)
{
    enum class Act { FreeWhileItHands, WaitForThenFree };
    for (Caller caller : {Caller::OutsideAnyEvent, Caller::ButtonClick, Caller::Timer, Caller::TimerInAModalLoop}) {
        for (Act act : {Act::FreeWhileItHands, Act::WaitForThenFree}) {
            SCOPED_TRACE(std::string(Name(caller)) +
                         (act == Act::FreeWhileItHands ? ", freed while it hands calls" : ", waited for, then freed"));
            std::atomic<int> destroyed{0};
            auto* worker = new Handing(destroyed, false);
            worker->Start();
            ASSERT_TRUE(SpinUntil([&] { return worker->handed > 3; }));
            int seen = -1;
            const bool ran = RunFrom(caller, [&] {
                if (act == Act::WaitForThenFree) {
                    worker->WaitFor();
                    EXPECT_TRUE(worker->Finished());
                }
                seen = worker->membersSeen;
                worker->Free();
            });
            ASSERT_TRUE(ran);
            EXPECT_TRUE(SpinUntil([&] { return destroyed == 1; })) << "the worker never went";
            EXPECT_EQ(destroyed, 1);
            if (act == Act::WaitForThenFree) {
                EXPECT_EQ(seen, 201) << "Execute did not run to its end over the whole object";
            }
        }
    }
}

// The worker's own "done" call frees it while the main thread runs that call from each caller's
// place: from its event loop while a button's handler or a timer waits for the worker (WaitFor),
// and from a modal form's loop. The worker goes after its Execute, once.
TEST_F(VclWorkerThreadsFromEveryCallerTest, AWorkerFreedByItsOwnDoneCallFromEveryCallerGoesOnce)
{
    for (Caller caller : {Caller::OutsideAnyEvent, Caller::ButtonClick, Caller::Timer, Caller::TimerInAModalLoop}) {
        SCOPED_TRACE(Name(caller));
        std::atomic<int> destroyed{0};
        auto* worker = new Handing(destroyed, true);
        worker->Start();
        ASSERT_TRUE(SpinUntil([&] { return worker->handed > 3; }));
        const bool ran = RunFrom(caller, [&] {
            worker->MayEnd();
            if (caller == Caller::TimerInAModalLoop) {
                // The done call runs from this modal loop's turns, or from the loop after it.
                SpinUntil([&] { return destroyed == 1 || worker->handed == 200; });
                return;
            }
            // The wait runs the handed calls, the last of which frees the worker: nothing of it
            // is read after the wait.
            worker->WaitFor();
        });
        ASSERT_TRUE(ran);
        EXPECT_TRUE(SpinUntil([&] { return destroyed == 1; })) << "the worker never went";
        EXPECT_EQ(destroyed, 1);
    }
}

// A helper the worker made, freed by a handler the worker fires (a string list's OnChange: a
// dispatch on the worker), while another worker keeps handing the main thread calls. The free on
// the worker asks whether the helper's own handed call is running: that question must not read
// the main thread's record of its running handed calls unguarded (ThreadSanitizer).
class Helper : public rtl::TThread {
public:
    Helper() : rtl::TThread(true) {}
    // Its Execute hears of the free at once, and the free then waits for it to end.
    void BeforeDestruction() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            going_ = true;
        }
        freed_.notify_all();
        rtl::TThread::BeforeDestruction();
    }

protected:
    // Runs until the helper is freed.
    void Execute() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!freed_.wait_for(lock, testwait::kBound, [this] { return going_; }))
            ADD_FAILURE() << "a helper was never freed";
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    bool going_ = false;
};

class FreesItsHelperInAHandler : public rtl::TThread {
public:
    FreesItsHelperInAHandler() : rtl::TThread(true) {}
    std::atomic<int> freed{0};

protected:
    void Execute() override
    {
        for (int round = 0; round < 100; ++round) {
            auto* helper = new Helper;
            helper->Start();
            auto* list = new rtl::TStringList;
            list->OnChange = [&](rtl::TObject*) {
                if (helper) {
                    helper->Free();
                    helper = nullptr;
                    ++freed;
                }
            };
            list->Add("读数");
            list->Free();
        }
    }
};

TEST_F(VclWorkerThreadsFromEveryCallerTest, AWorkerFreesAHelperInItsOwnHandlerWhileAnotherHandsCalls)
{
    std::atomic<int> destroyed{0};
    auto* handing = new Handing(destroyed, false);
    auto* freeing = new FreesItsHelperInAHandler;
    handing->Start();
    freeing->Start();
    freeing->WaitFor();
    EXPECT_EQ(freeing->freed, 100);
    handing->WaitFor();
    freeing->Free();
    handing->Free();
    EXPECT_EQ(destroyed, 1);
}

} // namespace threadcallers
