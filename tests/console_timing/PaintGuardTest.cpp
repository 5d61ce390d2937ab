// Timed: the guard's hold-off is measured against the clock (label "timing", run alone).
// A window's repaint never starts just before a reply is due: it waits until the reply has left,
// then paints everything that was asked meanwhile, once.
#include "console/PaintGuard.h"
#include "console/QtApp.h"
#include "console_timing/TimedSpin.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QWidget>

#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class PaintedAt : public QWidget {
public:
    std::vector<Clock::time_point> paints;

protected:
    void paintEvent(QPaintEvent*) override { paints.push_back(Clock::now()); }
};

TEST(PaintGuard, RepaintsWaitUntilTheReplyDueHasLeft)
{
    EnsureQtApp();
    PaintedAt window;
    std::optional<Clock::time_point> due;
    new TPaintGuard(&window, [&] { return due; });
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(SpinUntil([&] { return !window.paints.empty(); }));

    // Nothing due: painted on the next turn of the loop.
    window.paints.clear();
    window.update();
    ASSERT_TRUE(SpinUntil([&] { return !window.paints.empty(); }));

    // A reply due in 6 ms: two requests to repaint are one paint, after that moment. A loaded
    // machine can hold the test back past the moment between the two requests; the case is then
    // played again, as it says nothing of the guard.
    bool played = false;
    for (int attempt = 0; attempt < 50 && !played; ++attempt) {
        window.paints.clear();
        due = Clock::now() + 6ms;
        window.update(0, 0, 10, 10);
        SpinFor(1ms);
        window.update(50, 50, 10, 10);
        played = Clock::now() < *due && window.paints.empty();
        ASSERT_TRUE(SpinUntil([&] { return !window.paints.empty(); }));
        SpinFor(20ms);
        if (!played)
            continue;
        ASSERT_EQ(window.paints.size(), 1u);
        EXPECT_GE(window.paints[0], *due);
    }
    ASSERT_TRUE(played) << "the machine never let both requests come before the reply was due";

    // A reply due long after the repaint's room does not hold it back.
    window.paints.clear();
    due = Clock::now() + 500ms;
    window.update();
    ASSERT_TRUE(SpinUntil([&] { return !window.paints.empty(); }));
    EXPECT_LT(window.paints[0], *due - 400ms);
}

// The hold-off itself: put off only when the work would run into the moment, or the loop is late
// for it by less than the work's room.
TEST(PaintGuard, HoldOffCoversOnlyTheRoomAroundTheMoment)
{
    const auto now = Clock::now();
    EXPECT_FALSE(HoldOff(std::nullopt, 10ms, now));
    EXPECT_FALSE(HoldOff(now + 10ms, 10ms, now));
    EXPECT_FALSE(HoldOff(now - 10ms, 10ms, now));
    EXPECT_EQ(HoldOff(now + 9ms, 10ms, now), 11ms);
    EXPECT_EQ(HoldOff(now + 8500us, 10ms, now), 11ms);
    EXPECT_EQ(HoldOff(now - 5ms, 10ms, now), 2ms);
}

} // namespace
