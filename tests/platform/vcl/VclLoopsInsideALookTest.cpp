// A loop that begins inside a look into the queue (a box opened by what the look lets Qt deliver)
// is a loop of its own: while it stands, windows draw, timers tick and the calls a worker hands
// the main thread run, whatever the look held before the loop began and whether or not the box's
// own work looks into the queue in its turn.
#include "HandedCall.h"
#include "VclTestSupport.h"

#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/common/LookWaits.h"

#include <atomic>

#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

namespace loopsinsidealook {

using handedcall::Handing;

enum class Road {
    Plain,                  // the box only stands
    AfterTheLook,           // the work looked, then opened the box itself
    HandedBeforeTheBox,     // a worker handed its call while the look ran, before the box opened
    FormBehindAskedBefore,  // the form behind asked for a paint while the look ran
    TheBoxLooksItself,      // the box's timer asked for a paint and looked into the queue
    TheBoxLooksAsAWorkerHands, // the box's timer looked into the queue while a worker handed a call
    TheBoxWaitsForTheWorker,   // ... and then waited for the worker to end
};

struct Case {
    const char* name;
    Road road;
};

class LoopsInsideALook : public ::testing::Test, public VclFixture {};

void RunCase(const Case& c)
{
    SCOPED_TRACE(c.name);
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 320, 240);
    auto* behind = new TCustomControl(form);
    behind->SetParent(form);
    behind->SetBounds(0, 0, 320, 200);
    int behindPaints = 0;
    behind->OnPaint = [&](rtl::TObject*) { ++behindPaints; };
    ASSERT_TRUE(Activate(form));
    Settle();

    auto* box = new TForm(nullptr);
    box->SetBounds(80, 80, 200, 120);
    auto* drawn = new TCustomControl(box);
    drawn->SetParent(box);
    drawn->SetBounds(0, 0, 200, 100);
    int paints = 0;
    drawn->OnPaint = [&](rtl::TObject*) { ++paints; };
    int ticks = 0, paintsAfterItsLook = -1;
    const int behindBefore = behindPaints;
    Handing worker;
    // What the box must see before it closes, by road.
    const auto seen = [&] {
        switch (c.road) {
        case Road::Plain:
        case Road::AfterTheLook:
            return paints > 0 && ticks > 2;
        case Road::HandedBeforeTheBox:
            return bool(worker.ran);
        case Road::FormBehindAskedBefore:
            return behindPaints > behindBefore;
        case Road::TheBoxLooksItself:
            return paintsAfterItsLook >= 0 && paints > paintsAfterItsLook;
        case Road::TheBoxLooksAsAWorkerHands:
        case Road::TheBoxWaitsForTheWorker:
            return bool(worker.ran);
        }
        return false;
    };
    CloseOnceSeen(box, [&] {
        ++ticks;
        if (ticks == 1 && c.road == Road::TheBoxLooksItself) {
            // The box's own work: asks for a paint, looks whether a key waits, asks again.
            drawn->Invalidate();
            MSG m;
            (void)vcl::PeekMessage(m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
            paintsAfterItsLook = paints;
            drawn->Invalidate();
        }
        if (ticks == 1 && (c.road == Road::TheBoxLooksAsAWorkerHands || c.road == Road::TheBoxWaitsForTheWorker)) {
            worker.Start();
            EXPECT_TRUE(lookwaits::UntilACallIsHanded());
            MSG m;
            for (int i = 0; i < 50; ++i)
                (void)vcl::PeekMessage(m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
            // A wait for the thread runs its handed call at once, held or not: no deadlock.
            if (c.road == Road::TheBoxWaitsForTheWorker)
                worker.WaitFor();
        }
    }, seen);

    // The program's work looks into the queue until the box it let open has closed.
    bool sawIt = false;
    if (c.road == Road::AfterTheLook) {
        drawn->Invalidate();
        MSG m;
        for (int i = 0; i < 20; ++i)
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        sawIt = box->ShowModal() == mrOk;
        EXPECT_TRUE(sawIt) << "the box opened after a look stood without drawing or ticking: paints " << paints
                           << ", ticks " << ticks;
        box->Free();
        form->Free();
        Settle();
        return;
    }
    const bool boxClosed = RunInsideALook([&] { sawIt = box->ShowModal() == mrOk; }, [&] {
        if (c.road == Road::FormBehindAskedBefore)
            behind->Invalidate();
        if (c.road == Road::HandedBeforeTheBox) {
            worker.Start();
            // Its call is handed while the work looks, before the box opens.
            EXPECT_TRUE(lookwaits::UntilACallIsHanded());
            MSG m;
            for (int i = 0; i < 50; ++i)
                (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        }
    });
    ASSERT_TRUE(boxClosed);
    EXPECT_TRUE(sawIt) << "the box stood " << kBoxBound.count() / 1000 << " s without it: paints " << paints << ", ticks "
                       << ticks << ", paints after its look " << paintsAfterItsLook << ", the handed call "
                       << (worker.ran ? "ran" : "waited") << ", the form behind drawn "
                       << behindPaints - behindBefore << " times";
    if (c.road == Road::HandedBeforeTheBox || c.road == Road::TheBoxLooksAsAWorkerHands ||
        c.road == Road::TheBoxWaitsForTheWorker)
        worker.WaitFor();
    box->Free();
    form->Free();
    Settle();
}

// Ticks and paints in the box; what the outer look held before the box opened (a handed call, a
// paint of the form behind) is run or drawn while the box stands.
TEST_F(LoopsInsideALook, ABoxOpenedInsideALookDrawsTicksAndRunsWhatTheLookHeld)
{
    for (const Case& c : {Case{"a box standing", Road::Plain}, Case{"a box opened after the look", Road::AfterTheLook},
                          Case{"a call handed before the box", Road::HandedBeforeTheBox},
                          Case{"the form behind asked for a paint before the box", Road::FormBehindAskedBefore},
                          Case{"the box looked as a worker handed a call, then waited for it", Road::TheBoxWaitsForTheWorker}})
        RunCase(c);
}

// A look of the box's own work holds the box's paint request and the call a worker hands meanwhile
// only for its own length: the box draws and the call runs at the box's next turn (they once waited
// for the OUTER look's end, after the box closed: the box drew no more, the worker stood blocked).
TEST_F(LoopsInsideALook, ABoxWhoseOwnWorkLooksIntoTheQueueDrawsAndRunsHandedCallsAfterItsLook)
{
    for (const Case& c : {Case{"the box looked into the queue itself", Road::TheBoxLooksItself},
                          Case{"the box looked as a worker handed a call", Road::TheBoxLooksAsAWorkerHands}})
        RunCase(c);
}

// A window shown for the first time from inside a look (Qt delivered the event that shows it):
// its first expose is held with the look's paints and asked for again after it, so it is drawn
// then, and a window shown, hidden and shown again inside the look is drawn too.
TEST_F(LoopsInsideALook, AWindowShownForTheFirstTimeInsideALookIsDrawnAfterIt)
{
    for (const bool shownTwice : {false, true}) {
        SCOPED_TRACE(shownTwice ? "shown, hidden and shown again" : "shown once");
        auto* form = new TForm(nullptr);
        form->SetBounds(60, 60, 200, 120);
        auto* drawn = new TCustomControl(form);
        drawn->SetParent(form);
        drawn->SetBounds(0, 0, 200, 100);
        int paints = 0, paintsInsideTheLook = 0;
        bool looking = false;
        drawn->OnPaint = [&](rtl::TObject*) {
            ++paints;
            if (looking)
                ++paintsInsideTheLook;
        };
        bool shown = false;
        Arrival shows;
        shows.Post([&] {
            form->Show();
            if (shownTwice) {
                form->Hide();
                form->Show();
            }
            shown = true;
        });
        looking = true;
        MSG m;
        for (int i = 0; i < 1000 && !shown; ++i)
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        for (int i = 0; i < 20; ++i)
            (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        looking = false;
        ASSERT_TRUE(shown);
        EXPECT_EQ(paintsInsideTheLook, 0);
        EXPECT_TRUE(SpinUntil([&] { return paints > 0; })) << "the window shown inside the look was never drawn";
        form->Free();
        Settle();
    }
}

// A dialog of Qt's own opened inside a look (its exec a loop Qt counts): while it stands, a window
// timer ticks and a form asked to draw is drawn; when the dialog's own work looks into the queue
// too (`dialogLooks`), after that look.
void QtDialogInsideALook(bool dialogLooks)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 320, 240);
    auto* drawn = new TCustomControl(form);
    drawn->SetParent(form);
    drawn->SetBounds(0, 0, 320, 200);
    int paints = 0;
    drawn->OnPaint = [&](rtl::TObject*) { ++paints; };
    ASSERT_TRUE(Activate(form));
    Settle();
    auto* timer = new TTimer(nullptr);
    timer->SetInterval(5);
    int ticks = 0;
    timer->SetOnTimer([&](rtl::TObject*) { ++ticks; });
    QDialog dialog;
    dialog.resize(160, 80);
    int stage = 0, paintsAfterItsLook = -1;
    bool sawIt = false;
    QElapsedTimer dialogClock;
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, &dialog, [&] {
        if (stage++ == 0) {
            drawn->Invalidate();
            if (dialogLooks) {
                MSG m;
                for (int i = 0; i < 20; ++i)
                    (void)vcl::PeekMessage(m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
            }
            paintsAfterItsLook = paints;
            drawn->Invalidate();
            return;
        }
        if (ticks > 2 && paints > paintsAfterItsLook) {
            sawIt = true;
            dialog.accept();
        } else if (dialogClock.elapsed() > kBoxBound.count()) {
            dialog.reject();
        }
    });
    ASSERT_TRUE(RunInsideALook([&] {
        dialogClock.start();
        step.start(5);
        dialog.exec();
        step.stop();
    }));
    EXPECT_TRUE(sawIt) << "the dialog stood " << kBoxBound.count() / 1000 << " s: ticks " << ticks << ", paints after its look "
                       << paints - paintsAfterItsLook;
    timer->Free();
    form->Free();
    Settle();
}

TEST_F(LoopsInsideALook, AQtDialogOpenedInsideALookLetsWindowsDrawAndTimersTick) { QtDialogInsideALook(false); }

// As with a box of ours, the dialog's own look holds the form's paint only for its own length:
// drawn at the dialog's turn after its look.
TEST_F(LoopsInsideALook, AQtDialogWhoseOwnWorkLooksLetsWindowsDrawAfterItsLook) { QtDialogInsideALook(true); }

} // namespace loopsinsidealook
