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

// The editor's RepeatTimer(), freed by the program while a spin button is held: outside any
// event, from its own tick, or from the editor's OnChange on a repeated step. The release and the
// editor's teardown free nothing twice, and the next press repeats again on a new timer.
TEST_F(TimersFreedThroughTheirAccessors, TheSpinEditorsRepeatTimerFreedWhileTheButtonIsHeld)
{
    using timerfree::When;
    for (const timerfree::Way& way : timerfree::Ways("the editor's OnChange")) {
        SCOPED_TRACE(way.name);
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
        ASSERT_NE(edit->RepeatTimer(), nullptr);
        timerfree::Freeing freeIt(edit->RepeatTimer(), way);
        edit->Properties()->OnChange = [&](TObject*) {
            if (way.when == When::InAHandler)
                freeIt();
        };
        if (way.when == When::OutsideAnyEvent) {
            freeIt();
        } else {
            edit->RepeatTimer()->SetInterval(10);
            if (way.when == When::InItsOwnTick)
                freeIt.AfterItsOwnTick();
            ASSERT_TRUE(SpinUntil([&] { return freeIt.Freed(); })) << "the timer was never freed";
        }
        QTest::mouseRelease(edit->Peer(), Qt::LeftButton, Qt::NoModifier, at);
        Spin();
        edit->Properties()->OnChange = nullptr;
        // The next press steps and repeats on a new timer.
        const auto before = edit->GetValue().ToInt64();
        QTest::mousePress(edit->Peer(), Qt::LeftButton, Qt::NoModifier, at);
        vcl::DrainPostedMessages();
        EXPECT_GT(edit->GetValue().ToInt64(), before);
        EXPECT_NE(edit->RepeatTimer(), nullptr) << "a held button repeats no more";
        QTest::mouseRelease(edit->Peer(), Qt::LeftButton, Qt::NoModifier, at);
        Spin();
        edit->Free();
        Spin();
    }
}

// The bar's RepeatTimer(), freed by the program: before the press on an arrow, from its own tick
// while the arrow is held, or from the bar's OnScroll on the press. The bar reads nothing freed,
// makes another timer, and a held arrow repeats on it; its teardown frees nothing twice.
TEST_F(TimersFreedThroughTheirAccessors, TheScrollBarsRepeatTimerFreedThenTheArrowHeld)
{
    using timerfree::When;
    for (const timerfree::Way& way : timerfree::Ways("the bar's OnScroll")) {
        SCOPED_TRACE(way.name);
        auto* bar = new TcxScrollBar(form);
        bar->SetParent(form);
        bar->SetBounds(10, 60, 200, 17);
        bar->SetPosition(50);
        Spin();
        const QPoint arrow(4, 8);
        Fixed().cursor = bar->ClientToScreen(TPoint{arrow.x(), arrow.y()});
        ASSERT_NE(bar->RepeatTimer(), nullptr);
        timerfree::Freeing freeIt(bar->RepeatTimer(), way);
        bar->OnScroll = [&](TObject*, TScrollCode, int&) {
            if (way.when == When::InAHandler)
                freeIt();
        };
        if (way.when == When::OutsideAnyEvent)
            freeIt();
        if (way.when == When::InItsOwnTick)
            freeIt.AfterItsOwnTick();
        QTest::mousePress(bar->Peer(), Qt::LeftButton, Qt::NoModifier, arrow);
        vcl::DrainPostedMessages();
        ASSERT_TRUE(SpinUntil([&] { return freeIt.Freed(); })) << "the timer was never freed";
        QTest::mouseRelease(bar->Peer(), Qt::LeftButton, Qt::NoModifier, arrow);
        Spin();
        bar->OnScroll = nullptr;
        // A held arrow steps and repeats on the new timer.
        const int before = bar->Position();
        QTest::mousePress(bar->Peer(), Qt::LeftButton, Qt::NoModifier, arrow);
        vcl::DrainPostedMessages();
        EXPECT_LT(bar->Position(), before);
        ASSERT_NE(bar->RepeatTimer(), nullptr);
        EXPECT_TRUE(bar->RepeatTimer()->Enabled()) << "a held arrow repeats no more";
        QTest::mouseRelease(bar->Peer(), Qt::LeftButton, Qt::NoModifier, arrow);
        Spin();
        bar->Free();
        Spin();
    }
}

// The navigator's ButtonPressTimer() or HintTimer(), freed by the program outside any event: a
// held button and a rest on a button use no freed timer, and its teardown frees nothing twice.
TEST_F(TimersFreedThroughTheirAccessors, TheNavigatorsTimersFreedThenAButtonHeldOrRestedOn)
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

// The customization form's Timer(), freed by the program: closing the form frees nothing twice.
TEST_F(TimersFreedThroughTheirAccessors, TheCustomizationFormsTimerFreedThenTheFormClosed)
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

// The customization form's Timer() is its watchdog: freed by the program while the form stands,
// the form makes another, so it still hides with the minimized application, shows again after it,
// and closes when the grid is hidden; the grid takes keys and opens its customization anew.
TEST_F(TimersFreedThroughTheirAccessors, TheCustomizationFormsTimerFreedWhileItStandsThenTheGridUsed)
{
    for (bool plainDelete : {false, true}) {
        SCOPED_TRACE(plainDelete ? "deleted outside any event" : "freed outside any event");
        TcxVerticalGrid* grid = ShowGrid();
        TcxVerticalGridCustomizing* c = grid->Customizing();
        bool minimized = false;
        c->IsApplicationMinimized = [&minimized] { return minimized; };
        c->SetVisible(true);
        ASSERT_NE(c->Form(), nullptr);
        ASSERT_TRUE(SpinUntil([&] { return c->Form()->Timer() != nullptr; }));
        FreeTheTimer(c->Form()->Timer(), plainDelete);
        EXPECT_NE(c->Form()->Timer(), nullptr) << "the form goes without its watchdog";
        minimized = true;
        EXPECT_TRUE(SpinUntil([&] { return !c->Form()->Visible(); })) << "not hidden with the application";
        minimized = false;
        EXPECT_TRUE(SpinUntil([&] { return c->Form()->Visible(); })) << "not shown again after it";
        // The program frees the new one too: the watchdog still stands.
        FreeTheTimer(c->Form()->Timer(), !plainDelete);
        grid->SetVisible(false);
        EXPECT_TRUE(SpinUntil([&] { return !c->Visible() && c->Form() == nullptr; }))
            << "the form stayed over the hidden grid";
        grid->SetVisible(true);
        ASSERT_TRUE(Activate(form));
        grid->SetFocus();
        ASSERT_TRUE(SpinUntil([&] { return grid->Focused(); }));
        grid->SetFocusedRow(Row(grid, 1));
        KeyToFocus(Qt::Key_Down);
        EXPECT_EQ(grid->GetFocusedRow(), Row(grid, 2));
        c->SetVisible(true);
        ASSERT_NE(c->Form(), nullptr);
        EXPECT_TRUE(SpinUntil([&] { return c->Form()->Timer() != nullptr; }));
        c->SetVisible(false);
        Spin();
        grid->Free();
        Spin();
    }
}

} // namespace
