// Timers a control hands out through a public accessor beside those of the editor's
// DblClickTimer() and the grid's ScrollTimer(): the spin editor's RepeatTimer(), the scroll bar's
// RepeatTimer(), the navigator's ButtonPressTimer() and HintTimer(), the vertical grid's
// customization form's Timer(). The program frees one (Free
// or a plain delete, outside any event), then the user takes the road that runs the timer (holds
// a spin button, an arrow of the bar, a navigator button; rests on a navigator button), and the
// control is freed. Nothing reads the freed timer: the holder forgets it and makes another, or
// goes without one.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/common/ProgramFreesATimer.h"

#include "platform/vcl/Input.h"
#include "toolkit/controls/cxScrollBar.h"
#include "toolkit/grid/cxVGridCustomizing.h"

#include <QTest>

using namespace lifetime;

namespace {

class TimersFreedThroughTheirAccessors : public LifetimeTest {};

template <class Timer>
void FreeTheTimer(Timer* timer, bool plainDelete)
{
    ASSERT_NE(timer, nullptr);
    if (plainDelete)
        delete timer;
    else
        timer->Free();
}

// Disabled, shows a fault (ASan: heap-use-after-free when the released button frees the timer
// again, or when the editor is freed).
// Expected: the editor forgets the freed RepeatTimer(): the release and the editor's teardown
// free nothing twice.
// Seen: the editor keeps its raw pointer (StopTracking and BeforeDestruction Free it).
TEST_F(TimersFreedThroughTheirAccessors, DISABLED_TheSpinEditorsRepeatTimerFreedWhileTheButtonIsHeld)
{
    for (bool plainDelete : {false, true}) {
        SCOPED_TRACE(plainDelete ? "deleted outside any event" : "freed outside any event");
        auto* edit = new TcxSpinEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 160, 24);
        edit->Properties()->SetValueType(vtInt);
        edit->SetValue(Variant(0));
        Spin();
        TcxCustomEditViewInfo* vi = edit->EditViewInfo();
        ASSERT_EQ(vi->ButtonCount(), 2);
        const TRect up = vi->ButtonsInfo[sebForward]->Bounds;
        const QPoint at(up.Left + up.Width() / 2, up.Top + up.Height() / 2);
        Fixed().cursor = edit->ClientToScreen(TPoint{at.x(), at.y()});
        QTest::mousePress(edit->Peer(), Qt::LeftButton, Qt::NoModifier, at);
        vcl::DrainPostedMessages();
        FreeTheTimer(edit->RepeatTimer(), plainDelete);
        QTest::mouseRelease(edit->Peer(), Qt::LeftButton, Qt::NoModifier, at);
        Spin();
        edit->Free();
        Spin();
    }
}

// Disabled, shows a fault (ASan: heap-use-after-free in the bar's BeforeDestruction or its press).
// Expected: the bar forgets the freed RepeatTimer() (or makes another): a press on its arrow and
// its teardown read nothing freed.
// Seen: the bar keeps its raw pointer, and frees it again in BeforeDestruction.
TEST_F(TimersFreedThroughTheirAccessors, DISABLED_TheScrollBarsRepeatTimerFreedThenTheArrowHeld)
{
    for (bool plainDelete : {false, true}) {
        SCOPED_TRACE(plainDelete ? "deleted outside any event" : "freed outside any event");
        auto* bar = new TcxScrollBar(form);
        bar->SetParent(form);
        bar->SetBounds(10, 60, 200, 17);
        Spin();
        FreeTheTimer(bar->RepeatTimer(), plainDelete);
        const QPoint arrow(4, 8);
        QTest::mousePress(bar->Peer(), Qt::LeftButton, Qt::NoModifier, arrow);
        vcl::DrainPostedMessages();
        QTest::mouseRelease(bar->Peer(), Qt::LeftButton, Qt::NoModifier, arrow);
        Spin();
        bar->Free();
        Spin();
    }
}

// Disabled, shows a fault (ASan: heap-use-after-free when the press starts the freed timer, or in
// the view info's destructor).
// Expected: the navigator forgets a freed ButtonPressTimer() or HintTimer(): a held button and a
// rest on a button use no freed timer, and its teardown frees nothing twice.
// Seen: the view info keeps raw pointers and frees both in its destructor.
TEST_F(TimersFreedThroughTheirAccessors, DISABLED_TheNavigatorsTimersFreedThenAButtonHeldOrRestedOn)
{
    for (bool hintTimer : {false, true}) {
        for (bool plainDelete : {false, true}) {
            SCOPED_TRACE(std::string(hintTimer ? "HintTimer() " : "ButtonPressTimer() ") +
                         (plainDelete ? "deleted outside any event" : "freed outside any event"));
            auto* nav = new TcxNavigator(form);
            nav->SetParent(form);
            nav->SetBounds(10, 100, 400, 25);
            nav->ShowHint = true;
            Spin();
            nav->ViewInfo()->Calculate();
            FreeTheTimer(hintTimer ? nav->ViewInfo()->HintTimer() : nav->ViewInfo()->ButtonPressTimer(), plainDelete);
            const TRect r =
                nav->ViewInfo()->GetButtonViewInfoByButton(nav->Buttons()->Buttons(1))->ButtonBounds;
            const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            Fixed().cursor = nav->ClientToScreen(TPoint{at.x(), at.y()});
            QTest::mouseMove(nav->Peer(), at);
            QTest::mousePress(nav->Peer(), Qt::LeftButton, Qt::NoModifier, at);
            vcl::DrainPostedMessages();
            QTest::mouseRelease(nav->Peer(), Qt::LeftButton, Qt::NoModifier, at);
            Spin();
            nav->Free();
            Spin();
        }
    }
}

// Disabled, shows a fault (ASan/UBSan: the form's FreeTimer frees the freed timer again).
// Expected: the customization form forgets a freed Timer() (as the customizing object watches
// the form's other parts): closing the form frees nothing twice.
// Seen: the form keeps its raw pointer and frees it when the customizing closes.
TEST_F(TimersFreedThroughTheirAccessors, DISABLED_TheCustomizationFormsTimerFreedThenTheFormClosed)
{
    for (bool plainDelete : {false, true}) {
        SCOPED_TRACE(plainDelete ? "deleted outside any event" : "freed outside any event");
        TcxVerticalGrid* grid = ShowGrid();
        TcxVerticalGridCustomizing* c = grid->Customizing();
        c->SetVisible(true);
        ASSERT_NE(c->Form(), nullptr);
        ASSERT_TRUE(SpinUntil([&] { return c->Form()->Timer() != nullptr; }));
        FreeTheTimer(c->Form()->Timer(), plainDelete);
        Spin();
        c->SetVisible(false);
        Spin();
        grid->Free();
        Spin();
    }
}

} // namespace
