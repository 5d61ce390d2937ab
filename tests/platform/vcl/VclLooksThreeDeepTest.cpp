// Looks into the queue one, two and three deep with a modal box between each: the program's work looks, what the
// look lets Qt deliver opens a box, the box's timer looks in its turn and opens a second box, whose
// timer looks and opens a third. Each box is a loop of its own: it draws, ticks and runs the calls a
// worker hands the main thread while it stands. And each look still holds what is asked of it once
// the box it opened has closed and it goes on looking: a paint asked for then waits for the end of
// that look, and is drawn at the next turn of the loop below it (the box under it, or the
// program's loop under the outermost look). The pointer resting on a box's control after the box's
// own look shows the control's hint.
#include "HandedCall.h"
#include "VclTestSupport.h"

#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

namespace looksthreedeep {

using handedcall::Handing;

// How long a box stands waiting for what it should see, and how many more times a look looks once
// its box has closed: the bounds that fail a case by name.
constexpr int kBoxBoundMs = 8000;
constexpr int kLooksAfterTheBox = 40;

// One level: the window that stands while the level's look runs (the form under the outermost
// look, else the box opened at the level below), its pane and its timer.
struct Level {
    TForm* window = nullptr;
    TCustomControl* pane = nullptr;
    TTimer* timer = nullptr;
    int paints = 0, ticks = 0;
    bool closed = false;               // the box opened by this level's look has closed
    int paintsAsked = -1;              // the pane's paints when the look asked it again, its box closed
    int paintsAtTheLooksEnd = -1;      // ... and when the look ended
    bool handedRan = false;            // a call a worker handed while the box stood ran meanwhile
    bool sawItsOwn = false;            // the box drew and ticked while it stood
    bool drewAfterTheLook = false;     // the paint asked in the look's rest came after the look
    bool hintShown = false;            // the pane's hint showed while the box stood
};

class LooksThreeDeep : public ::testing::Test, public VclFixture {};

void Deep(std::size_t depth)
{
    SCOPED_TRACE(std::to_string(depth) + " deep");
    std::vector<Level> levels(depth + 1);   // 0: the form under the outermost look; 1..: the boxes
    for (std::size_t i = 0; i < levels.size(); ++i) {
        Level& l = levels[i];
        l.window = new TForm(nullptr);
        // Side by side: a window of the offscreen platform takes the pointer's moves over it only
        // when no other window lies under the same point.
        l.window->SetBounds(20 + 195 * int(i), 40, 180, 160);
        l.pane = new TCustomControl(l.window);
        l.pane->SetParent(l.window);
        l.pane->SetBounds(0, 0, 180, 130);
        l.pane->OnPaint = [&l](rtl::TObject*) { ++l.paints; };
        l.pane->ShowHint = true;
        l.pane->Hint = "电表 " + std::to_string(i);
    }
    QCursor::setPos(QPoint(10, 10));
    const int pause = Application->HintPause, shortPause = Application->HintShortPause;
    Application->HintPause = 10;
    Application->HintShortPause = 5;
    ASSERT_TRUE(Activate(levels[0].window));
    Settle();

    std::vector<Arrival> opens(depth);
    std::vector<Handing> workers(depth + 1);   // 1..: the one each box starts
    // The look of level i: opens box i + 1 from what Qt delivers, looks until it closed, asks its
    // own window to draw and looks on; the paint must wait for the look's end.
    std::function<void(std::size_t)> look = [&](std::size_t i) {
        Level& l = levels[i];
        Level& box = levels[i + 1];
        opens[i].Post([&, i] {
            QElapsedTimer clock;
            clock.start();
            box.timer = new TTimer(box.window);
            box.timer->SetInterval(5);
            box.timer->SetOnTimer([&, i](rtl::TObject*) {
                ++box.ticks;
                if (box.ticks == 1) {
                    workers[i + 1].Start();
                    if (i + 2 < levels.size())
                        look(i + 1);
                }
                // After its look, the pointer rests on the box's pane: its hint shows.
                if (box.ticks == 2)
                    PointerTo(box.pane->Peer(), QPoint(5 + int(i), 5));
                box.hintShown = box.hintShown || (Application->HintWindow() && Application->HintWindow()->Visible() &&
                                                  Application->HintWindow()->Caption() == box.pane->Hint);
                const bool last = i + 2 >= levels.size();
                box.handedRan = box.handedRan || workers[i + 1].ran;
                box.sawItsOwn = box.sawItsOwn || (box.paints > 0 && box.ticks > 2);
                // The box's own look (at its first tick) asked the box to draw once its inner box
                // had closed: drawn at one of the box's later turns.
                if (!last && box.paintsAtTheLooksEnd >= 0 && box.paints > box.paintsAtTheLooksEnd)
                    box.drewAfterTheLook = true;
                const bool seen = box.sawItsOwn && box.handedRan && box.hintShown && (last || box.drewAfterTheLook);
                if (seen || clock.elapsed() > kBoxBoundMs)
                    box.window->SetModalResult(seen ? mrOk : mrCancel);
            });
            box.window->ShowModal();
            l.closed = true;
        });
        QElapsedTimer clock;
        clock.start();
        MSG m;
        while (!l.closed && clock.elapsed() < testwait::kBound.count())
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        l.pane->Invalidate();
        l.paintsAsked = l.paints;
        for (int k = 0; k < kLooksAfterTheBox; ++k)
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        l.paintsAtTheLooksEnd = l.paints;
    };
    look(0);
    ASSERT_TRUE(levels[0].closed) << "the first box never closed";
    EXPECT_TRUE(SpinUntil([&] { return levels[0].paints > levels[0].paintsAtTheLooksEnd; }))
        << "the form was not drawn after the outermost look";
    levels[0].drewAfterTheLook = levels[0].paints > levels[0].paintsAtTheLooksEnd;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        const Level& l = levels[i];
        if (i > 0) {
            EXPECT_TRUE(l.sawItsOwn) << "the box stood without drawing or ticking: paints " << l.paints << ", ticks "
                                     << l.ticks;
            EXPECT_TRUE(l.handedRan) << "the call a worker handed while the box stood did not run";
            EXPECT_TRUE(l.hintShown) << "the pointer rested on the box's pane and its hint never showed";
        }
        if (i + 1 < levels.size()) {
            EXPECT_EQ(l.paintsAtTheLooksEnd, l.paintsAsked) << "a paint asked for inside the look, once its box had "
                                                               "closed, was drawn before the look ended";
            EXPECT_TRUE(l.drewAfterTheLook) << "the paint asked for inside the look was not drawn after it";
        }
    }
    for (std::size_t i = 1; i < workers.size(); ++i)
        if (levels[i].ticks > 0)
            workers[i].WaitFor();
    Application->CancelHint();
    Application->HintPause = pause;
    Application->HintShortPause = shortPause;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        it->window->Free();
    Settle();
}

TEST_F(LooksThreeDeep, EachBoxDrawsTicksAndRunsHandedCallsAndEachLookHoldsAfterItsBox)
{
    for (std::size_t depth : {1u, 2u, 3u})
        Deep(depth);
}

// A timer of the form behind whose tick a look holds (a posted WM_TIMER in the queue), then, in a
// later look, what Qt delivers opens a box: the form's timer goes on ticking while the box stands,
// the held tick first, as a timer ticks under any modal box.
TEST_F(LooksThreeDeep, ATimerWhoseTickALookHeldTicksWhileABoxOpenedInALaterLookStands)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(20, 40, 180, 160);
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    int ticks = 0;
    timer->SetOnTimer([&ticks](rtl::TObject*) { ++ticks; });
    ASSERT_TRUE(Activate(form));
    auto* box = new TForm(nullptr);
    box->SetBounds(215, 40, 180, 160);
    auto* closer = new TTimer(box);
    closer->SetInterval(5);
    int ticksWhenItOpened = -1;
    bool tickedWhileItStood = false;
    QElapsedTimer boxClock;
    closer->SetOnTimer([&](rtl::TObject*) {
        tickedWhileItStood = ticks > ticksWhenItOpened;
        if (tickedWhileItStood || boxClock.elapsed() > kBoxBoundMs)
            box->SetModalResult(tickedWhileItStood ? mrOk : mrCancel);
    });
    // The work looks until the timer's tick waits in the queue.
    MSG m;
    QElapsedTimer clock;
    clock.start();
    while (vcl::PendingMessageCount() == 0 && clock.elapsed() < testwait::kBound.count())
        (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ASSERT_GT(vcl::PendingMessageCount(), 0) << "no tick was ever held";
    bool closed = false;
    Arrival opens;
    opens.Post([&] {
        ticksWhenItOpened = ticks;
        boxClock.start();
        box->ShowModal();
        closed = true;
    });
    clock.restart();
    while (!closed && clock.elapsed() < testwait::kBound.count())
        (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ASSERT_TRUE(closed) << "the box never closed";
    EXPECT_TRUE(tickedWhileItStood) << "the form's timer did not tick while the box stood " << kBoxBoundMs / 1000
                                    << " s (" << ticks << " ticks in all)";
    box->Free();
    form->Free();
    Settle();
}

// A box opened by a timer of Qt's own (as the console's serial timing or its second tick would
// open one), which a look does not hold and which fires in a look after the queue's posted events:
// the paint of the form behind, asked for before and held by that same look, is drawn while the
// box stands, as one held by an earlier look is.
TEST_F(LooksThreeDeep, ABoxOpenedByAQtTimerInsideALookDrawsWhatThatLookHeld)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(20, 40, 180, 160);
    auto* pane = new TCustomControl(form);
    pane->SetParent(form);
    pane->SetBounds(0, 0, 180, 130);
    int paints = 0;
    pane->OnPaint = [&paints](rtl::TObject*) { ++paints; };
    ASSERT_TRUE(Activate(form));
    Settle();
    auto* box = new TForm(nullptr);
    box->SetBounds(215, 40, 180, 160);
    auto* closer = new TTimer(box);
    closer->SetInterval(5);
    int paintsWhenItOpened = -1;
    bool drawnWhileItStood = false;
    QElapsedTimer boxClock;
    closer->SetOnTimer([&](rtl::TObject*) {
        drawnWhileItStood = paints > paintsWhenItOpened;
        if (drawnWhileItStood || boxClock.elapsed() > kBoxBoundMs)
            box->SetModalResult(drawnWhileItStood ? mrOk : mrCancel);
    });
    bool closed = false;
    pane->Invalidate();
    MSG m;
    for (int i = 0; i < 20; ++i)
        (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ASSERT_EQ(paintsWhenItOpened, -1);
    const int paintsBeforeTheBox = paints;
    QTimer::singleShot(0, qApp, [&] {
        paintsWhenItOpened = paints;
        boxClock.start();
        box->ShowModal();
        closed = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!closed && clock.elapsed() < testwait::kBound.count())
        (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ASSERT_TRUE(closed) << "the box never closed";
    EXPECT_EQ(paintsBeforeTheBox, paintsWhenItOpened) << "the pane was drawn inside the look";
    EXPECT_TRUE(drawnWhileItStood) << "the box stood " << kBoxBoundMs / 1000
                                   << " s and the form behind, asked to draw before it opened, was not drawn";
    box->Free();
    form->Free();
    Settle();
}

} // namespace looksthreedeep
