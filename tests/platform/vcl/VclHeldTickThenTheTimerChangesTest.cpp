// A window timer's tick held by a look into the queue (it waits there as a posted WM_TIMER) and
// what the program does with the timer before the loop's turn: the tick comes once at most, none
// reaches a timer freed or stopped meanwhile, a timer given a new interval or started again goes
// on ticking, and a loop that takes the ticks out of the queue ends.
#include "VclTestSupport.h"

#include "platform/vcl/ExtCtrls.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace heldtick {

class HeldTickThenTheTimerChanges : public ::testing::Test, public VclFixture {};

// Looks into the queue until a tick waits there; whether one came.
bool LookUntilATickWaits()
{
    QElapsedTimer clock;
    clock.start();
    MSG m;
    while (clock.elapsed() < testwait::kBound.count())
        if (vcl::PeekMessage(m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE))
            return true;
    return false;
}

struct Change {
    const char* name;
    std::function<void(TTimer*&)> act;
    bool ticksAfter;   // whether the timer is to tick at the loop's turns after
};

TEST_F(HeldTickThenTheTimerChanges, TheHeldTickComesAtMostOnceAndNeverToATimerThatStopped)
{
    const std::vector<Change> changes = {
        {"nothing", [](TTimer*&) {}, true},
        {"a new interval", [](TTimer*& t) { t->SetInterval(3); }, true},
        {"stopped and started again", [](TTimer*& t) { t->SetEnabled(false); t->SetEnabled(true); }, true},
        {"the tick taken out of the queue",
         [](TTimer*&) {
             MSG m;
             int taken = 0;
             while (taken < 100000 && vcl::PeekMessage(m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
                 ++taken;
             EXPECT_LT(taken, 100000) << "taking the ticks out never ended";
         },
         true},
        {"stopped", [](TTimer*& t) { t->SetEnabled(false); }, false},
        {"freed", [](TTimer*& t) { t->Free(); t = nullptr; }, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        int ticks = 0, ticksInsideALook = 0;
        bool looking = false;
        timer->SetOnTimer([&](rtl::TObject*) {
            ++ticks;
            if (looking)
                ++ticksInsideALook;
        });
        looking = true;
        ASSERT_TRUE(LookUntilATickWaits()) << "no tick came while the program looked";
        change.act(timer);
        // More looks: still no tick inside them, still one waiting at most.
        MSG m;
        for (int i = 0; i < 20; ++i)
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        looking = false;
        EXPECT_LE(vcl::PendingMessageCount(), 1);
        if (change.ticksAfter) {
            EXPECT_TRUE(SpinUntil([&] { return ticks >= 3; })) << "the timer ticks no more";
        } else {
            testwait::TimerTicks(std::chrono::milliseconds(1), 5);
            EXPECT_EQ(ticks, 0) << "a tick reached a timer " << change.name;
        }
        EXPECT_EQ(ticksInsideALook, 0);
        if (timer)
            timer->Free();
        Settle();
    }
}

} // namespace heldtick
