// Message order of creation, mouse, keys, focus and modal loops, and painting through the peer.
#include "VclTestSupport.h"
#include "BoxWhileHeld.h"

#include "platform/vcl/CanvasScope.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Unwatched.h"
#include "tests/common/SeededWalk.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <random>
#include <utility>
#include <tuple>

namespace {

using Log = std::vector<Recorded>;

class VclInputTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        form = new ProbeForm(nullptr, "F");
        form->SetBounds(100, 100, 200, 150);
        a = new ProbeControl(form, "A");
        a->SetBounds(10, 10, 60, 40);
        a->TabStop = true;
        a->SetParent(form);
        b = new ProbeControl(form, "B");
        b->SetBounds(100, 10, 60, 40);
        b->TabStop = true;
        b->SetParent(form);
    }
    void TearDown() override
    {
        if (form)
            form->Free();
    }
    // A field on the form, "1" in it, holding the focus; `disable` disables it, or its form (the
    // one it is given), its own way; then an input method sends the field a word, composed first
    // or committed whole (`composing` looks on once the composition has begun). The field keeps
    // its "1" on every road.
    void WordToADisabledField(const std::function<void(TControl*)>& disable,
                              const std::function<void(TControl*)>& composing = {})
    {
        auto* field = new TEdit(form);
        field->SetParent(form);
        field->SetBounds(10, 60, 120, 24);
        for (const bool whole : {false, true})
            for (const bool composed : {false, true}) {
                SCOPED_TRACE(std::string(whole ? "its form disabled" : "the field disabled") + (composed ? ", composed first" : ", committed whole"));
                ASSERT_TRUE(Activate(form));
                field->SetText("1");
                form->SetActiveControl(field);
                ASSERT_TRUE(SpinUntil([&] { return field->Focused(); }));
                TControl* disabled = whole ? static_cast<TControl*>(form) : field;
                disable(disabled);
                if (composed) {
                    QInputMethodEvent preedit(QStringLiteral("dian"), {});
                    QApplication::sendEvent(field->Peer(), &preedit);
                    if (composing)
                        composing(disabled);
                }
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("电"));
                QApplication::sendEvent(field->Peer(), &commit);
                vcl::DrainPostedMessages();
                EXPECT_EQ(field->Text(), "1");
                form->SetEnabled(true);
                field->SetEnabled(true);
            }
    }
    ProbeForm* form = nullptr;
    ProbeControl* a = nullptr;
    ProbeControl* b = nullptr;
    class RaisingModalRun;
    class InterruptedPresses;
    class PressesABoxInterrupts;
    class QueuedPressesABoxInterrupts;
};

TEST_F(VclInputTest, CreateShowAndActivateInOrder)
{
    TheRecorder().Take();
    form->Show();
    // Created parent first, children with it, then shown.
    EXPECT_EQ(TheRecorder().Take(), (Log{{"F", WM_CREATE}, {"A", WM_CREATE}, {"B", WM_CREATE}, {"F", WM_SHOWWINDOW}}));
    form->SetActiveControl(b);
    QApplication::setActiveWindow(form->Peer());
    ASSERT_TRUE(SpinUntil([&] { return form->Active(); }));
    EXPECT_EQ(TheRecorder().Take(), (Log{{"F", WM_ACTIVATE}, {"F", CM_ACTIVATE}, {"B", WM_SETFOCUS}, {"B", CM_ENTER}}));
    EXPECT_TRUE(b->Focused());
}

TEST_F(VclInputTest, ClickCapturesAndReleases)
{
    ASSERT_TRUE(Activate(form));
    int clicks = 0;
    a->OnClick = [&](rtl::TObject*) { ++clicks; };
    a->ControlStyle.Include(csCaptureMouse);
    TheRecorder().Take();
    vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(a, 5, 5), MK_LBUTTON);
    EXPECT_EQ(GetCapture(), a->Handle());
    // Captured: the release far outside still goes to A, then the capture is given back.
    vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(b, 5, 5), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(clicks, 0); // released outside: no click
    Fixed().ticks += 1000;
    vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(a, 5, 5), MK_LBUTTON);
    vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(a, 6, 5), 0);
    EXPECT_EQ(clicks, 1);
    // While A holds the capture the pointer stays "in" A: no leave notice until the next move.
    EXPECT_EQ(TheRecorder().Take(), (Log{{"A", CM_MOUSEENTER}, {"A", WM_LBUTTONDOWN}, {"A", WM_LBUTTONUP},
                                         {"A", WM_CAPTURECHANGED}, {"A", WM_LBUTTONDOWN}, {"A", WM_LBUTTONUP},
                                         {"A", WM_CAPTURECHANGED}}));
}

// A right or a middle click leaves no capture behind: the next click goes where it lands.
TEST_F(VclInputTest, OnlyTheLeftButtonCaptures)
{
    ASSERT_TRUE(Activate(form));
    a->ControlStyle.Include(csCaptureMouse);
    for (auto [down, up, key] : {std::tuple{WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}, std::tuple{WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON}}) {
        Fixed().ticks += 1000;
        vcl::input::InjectMouse(down, ScreenOf(a, 5, 5), key);
        EXPECT_EQ(GetCapture(), nullptr) << down;
        vcl::input::InjectMouse(up, ScreenOf(a, 5, 5), 0);
        EXPECT_EQ(GetCapture(), nullptr) << up;
        TheRecorder().Take();
        vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(b, 5, 5), MK_LBUTTON);
        vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(b, 5, 5), 0);
        Log got;
        for (const Recorded& r : TheRecorder().Take())
            if (r.msg == WM_LBUTTONDOWN)
                got.push_back(r);
        EXPECT_EQ(got, (Log{{"B", WM_LBUTTONDOWN}})) << down;
    }
}

TEST_F(VclInputTest, APressGoesToTheWindowItWasDeliveredToWhereWindowsOverlap)
{
    // The active form lies under a second window at the pressed point: the window system chose
    // the second one, and so must we (our window list knows no stacking order).
    ASSERT_TRUE(Activate(form));
    auto* over = new ProbeForm(nullptr, "G");
    over->SetBounds(105, 105, 80, 60);
    over->Show();
    TheRecorder().Take();
    QTest::mouseClick(over->Peer(), Qt::LeftButton, {}, QPoint(20, 20));
    Log presses;
    for (const Recorded& r : TheRecorder().Take())
        if (r.msg == WM_LBUTTONDOWN)
            presses.push_back(r);
    EXPECT_EQ(presses, (Log{{"G", WM_LBUTTONDOWN}}));
    over->Free();
}

TEST_F(VclInputTest, DoubleClickWithinTimeAndSquare)
{
    ASSERT_TRUE(Activate(form));
    int dbl = 0;
    a->OnDblClick = [&](rtl::TObject*) { ++dbl; };
    auto click = [&](int x) {
        vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(a, x, 5), MK_LBUTTON);
        vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(a, x, 5), 0);
    };
    struct Case { std::uint32_t gap; int dx; bool isDouble; };
    for (const Case& c : {Case{100, 1, true}, Case{600, 1, false}, Case{100, 5, false}}) {
        vcl::input::ResetClickCount();
        click(5);
        Fixed().ticks += c.gap;
        TheRecorder().Take();
        click(5 + c.dx);
        const UINT expected = c.isDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        auto log = TheRecorder().Take();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), (Recorded{"A", expected})) << c.gap << " " << c.dx;
        Fixed().ticks += 1000;
    }
    EXPECT_EQ(dbl, 1);
    // A third press after a double click starts over.
    vcl::input::ResetClickCount();
    click(5);
    click(5);
    TheRecorder().Take();
    click(5);
    EXPECT_EQ(TheRecorder().Take().front(), (Recorded{"A", WM_LBUTTONDOWN}));
}

TEST_F(VclInputTest, CancelModeTakesTheCaptureAway)
{
    ASSERT_TRUE(Activate(form));
    int ups = 0;
    a->OnMouseUp = [&](rtl::TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(a, 5, 5), MK_LBUTTON);
    ASSERT_EQ(GetCapture(), a->Handle());
    TheRecorder().Take();
    vcl::SendMessage(a->Handle(), WM_CANCELMODE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(ups, 1); // the pressed left button is released for the control
    EXPECT_EQ(TheRecorder().Take(), (Log{{"A", WM_CANCELMODE}, {"A", WM_CAPTURECHANGED}, {"A", WM_LBUTTONUP}}));
    // Capture taken by another window: the old one is told who took it.
    SetCapture(a->Handle());
    TheRecorder().Take();
    SetCapture(b->Handle());
    EXPECT_EQ(TheRecorder().Take(), (Log{{"A", WM_CAPTURECHANGED}}));
    ReleaseCapture();
}

TEST_F(VclInputTest, EnterAndLeaveFollowThePointer)
{
    ASSERT_TRUE(Activate(form));
    std::vector<std::string> events;
    a->OnMouseEnter = [&](rtl::TObject*) { events.push_back("enter A"); };
    a->OnMouseLeave = [&](rtl::TObject*) { events.push_back("leave A"); };
    TheRecorder().Take();
    vcl::input::InjectMouse(WM_MOUSEMOVE, ScreenOf(form, 80, 100));
    vcl::input::InjectMouse(WM_MOUSEMOVE, ScreenOf(a, 3, 3));
    vcl::input::InjectMouse(WM_MOUSEMOVE, ScreenOf(a, 4, 4));
    vcl::input::InjectMouse(WM_MOUSEMOVE, ScreenOf(b, 3, 3));
    vcl::input::PointerLeftWindow(form->Peer());
    auto log = TheRecorder().Take();
    log.erase(std::remove_if(log.begin(), log.end(), [](const Recorded& r) { return r.msg == WM_MOUSEMOVE; }), log.end());
    EXPECT_EQ(log, (Log{{"F", CM_MOUSEENTER}, {"F", CM_MOUSELEAVE}, {"A", CM_MOUSEENTER}, {"A", CM_MOUSELEAVE},
                        {"B", CM_MOUSEENTER}, {"B", CM_MOUSELEAVE}}));
    EXPECT_EQ(events, (std::vector<std::string>{"enter A", "leave A"}));
}

TEST_F(VclInputTest, KeyDownReflectsThenDispatchesThenQueuesTheCharacter)
{
    ASSERT_TRUE(Activate(form));
    a->SetFocus();
    std::string typed;
    a->OnKeyPress = [&](rtl::TObject*, char16_t& ch) { typed += char(ch); };
    TheRecorder().Take();
    vcl::input::InjectKey('A', true, "a");
    EXPECT_EQ(TheRecorder().Take(), (Log{{"A", CN_KEYDOWN}, {"A", WM_KEYDOWN}}));
    vcl::DrainPostedMessages();
    vcl::input::InjectKey('A', false);
    EXPECT_EQ(TheRecorder().Take(), (Log{{"A", CN_CHAR}, {"A", WM_CHAR}, {"A", CN_KEYUP}, {"A", WM_KEYUP}}));
    EXPECT_EQ(typed, "a");

    // A key that the control's KeyDown sets to 0 still gets its character (already queued),
    // while a key preview on the form sees it first.
    form->KeyPreview = true;
    std::vector<std::string> order;
    form->OnKeyDown = [&](rtl::TObject*, std::uint16_t&, TShiftState) { order.push_back("form"); };
    a->OnKeyDown = [&](rtl::TObject*, std::uint16_t& key, TShiftState) { order.push_back("A"); key = 0; };
    vcl::input::InjectKey('B', true, "b");
    vcl::DrainPostedMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"form", "A"}));
    EXPECT_EQ(typed, "ab");
}

TEST_F(VclInputTest, TabIsADialogKeyThatMovesTheFocus)
{
    ASSERT_TRUE(Activate(form));
    a->SetFocus();
    TheRecorder().Take();
    vcl::input::InjectKey(VK_TAB, true, "\t");
    vcl::DrainPostedMessages();
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(TheRecorder().Take(), (Log{{"A", CN_KEYDOWN}, {"F", CM_DIALOGKEY}, {"A", WM_KILLFOCUS},
                                         {"B", WM_SETFOCUS}, {"A", CM_EXIT}, {"B", CM_ENTER}}));
}

TEST_F(VclInputTest, FocusChangeBetweenTwoControls)
{
    ASSERT_TRUE(Activate(form));
    a->SetFocus();
    std::vector<std::string> events;
    a->OnExit = [&](rtl::TObject*) { events.push_back("exit A"); };
    b->OnEnter = [&](rtl::TObject*) { events.push_back("enter B"); };
    TheRecorder().Take();
    b->SetFocus();
    EXPECT_EQ(TheRecorder().Take(), (Log{{"A", WM_KILLFOCUS}, {"B", WM_SETFOCUS}, {"A", CM_EXIT}, {"B", CM_ENTER}}));
    EXPECT_EQ(events, (std::vector<std::string>{"exit A", "enter B"}));
    EXPECT_EQ(form->ActiveControl(), b);
    EXPECT_EQ(Screen->ActiveControl(), b);
}

TEST_F(VclInputTest, ModalLoopEndsOnModalResultUnlessTheCloseQueryRefuses)
{
    ASSERT_TRUE(Activate(form));
    auto* dialog = new ProbeForm(nullptr, "D");
    int queries = 0;
    dialog->OnCloseQuery = [&](rtl::TObject*, bool& canClose) { canClose = ++queries > 1; };
    bool formEnabledInside = true;
    dialog->OnCloseQuery = [&](rtl::TObject*, bool& canClose) {
        formEnabledInside = form->Enabled();
        canClose = ++queries > 1;
    };
    TheRecorder().Take();
    {
        // The first result is refused by the close query, the second accepted.
        testmodal::TModalAnswer answer("the dialog whose close query refuses once");
        answer.Then([dialog] { dialog->SetModalResult(mrOk); })
            .Then([dialog] { dialog->SetModalResult(mrYes); }, [&] { return queries == 1; });
        EXPECT_EQ(dialog->ShowModal(), mrYes);
    }
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(formEnabledInside);
    EXPECT_TRUE(form->Enabled());
    EXPECT_FALSE(dialog->Visible());
    auto log = TheRecorder().Take();
    // The focus window that gets disabled (the form's first control, focused as the form was
    // activated) loses the focus first (as the system does).
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), (Recorded{"A", WM_KILLFOCUS}));
    log.erase(std::remove_if(log.begin(), log.end(), [](const Recorded& r) {
        return r.who != "D" || (r.msg != WM_CREATE && r.msg != WM_SHOWWINDOW && r.msg != WM_ACTIVATE);
    }), log.end());
    EXPECT_EQ(log, (Log{{"D", WM_CREATE}, {"D", WM_SHOWWINDOW}, {"D", WM_ACTIVATE}, {"D", WM_SHOWWINDOW}, {"D", WM_ACTIVATE}}));
    // A modal form cannot be shown modally again while visible.
    dialog->Show();
    EXPECT_THROW(dialog->ShowModal(), rtl::EInvalidOperation);
    dialog->Free();
}

// A form shown, or shown modally, gives the focus to its active control, else to its first
// control in tab order that can take it; only a form without such a control keeps it. Keys
// typed then reach that control.
TEST_F(VclInputTest, AShownFormFocusesItsActiveControlElseItsFirstInTabOrder)
{
    struct Case {
        const char* name;
        bool active;         // b made the active control before showing
        bool firstDisabled;  // a disabled
        bool noTabStops;     // neither is a tab stop
        bool modal;
        const char* focused; // "first", "second" or "dialog"
    };
    const Case cases[] = {{"first in tab order", false, false, false, false, "first"},
                          {"active control", true, false, false, false, "second"},
                          {"first one disabled", false, true, false, false, "second"},
                          {"no tab stop", false, false, true, false, "dialog"},
                          {"modal, first in tab order", false, false, false, true, "first"},
                          {"modal, active control", true, false, false, true, "second"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new ProbeForm(nullptr, "dialog");
        dialog->SetBounds(120, 120, 200, 150);
        auto* first = new ProbeControl(dialog, "first");
        first->SetBounds(10, 10, 60, 40);
        first->SetParent(dialog);
        auto* second = new ProbeControl(dialog, "second");
        second->SetBounds(100, 10, 60, 40);
        second->SetParent(dialog);
        first->TabStop = second->TabStop = !c.noTabStops;
        first->SetEnabled(!c.firstDisabled);
        if (c.active)
            dialog->SetActiveControl(second);
        std::string focused, typedTo;
        auto probe = [&] {
            TWinControl* f = FindControl(::GetFocus());
            focused = f == first ? "first" : f == second ? "second" : f == dialog ? "dialog" : "-";
            typedTo = FirstKeyDownTo([] {
                vcl::input::InjectKey('X', true, "x");
                vcl::input::InjectKey('X', false);
                vcl::DrainPostedMessages();
            });
        };
        if (c.modal) {
            const testmodal::TModalAnswer answer("the dialog shown modally", [&] {
                vcl::GuardQtEntry(dialog, [&] { probe(); });
                dialog->SetModalResult(mrOk);
            });
            EXPECT_EQ(dialog->ShowModal(), mrOk);
        } else {
            ASSERT_TRUE(Activate(dialog));
            probe();
        }
        EXPECT_EQ(focused, c.focused);
        EXPECT_EQ(typedTo, c.focused);
        dialog->Free();
    }
}

// The program disables a window that holds the mouse (a press on it), or the form it stands on:
// its mode is cancelled first (WM_CANCELMODE, the capture given back, the pressed button released
// for it), as for a modal dialog.
TEST_F(VclInputTest, DisablingTheWindowThatHoldsTheMouseCancelsItsMode)
{
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "its form disabled" : "the window disabled");
        ASSERT_TRUE(Activate(form));
        int ups = 0;
        a->OnMouseUp = [&ups](rtl::TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
        vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(a, 5, 5), MK_LBUTTON);
        ASSERT_EQ(GetCapture(), a->Handle());
        TheRecorder().Take();
        if (whole)
            form->SetEnabled(false);
        else
            a->SetEnabled(false);
        const Log log = TheRecorder().Take();
        EXPECT_TRUE(std::find(log.begin(), log.end(), Recorded{"A", WM_CANCELMODE}) != log.end()) << "no cancel reached the window";
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(ups, 1);
        if (GetCapture())
            ReleaseCapture();
        a->OnMouseUp = nullptr;
        form->SetEnabled(true);
        a->SetEnabled(true);
    }
}

// No input of the user's reaches a disabled window, nor one on a disabled form, whatever road it
// takes: a press at its pixels, the wheel, keys while it holds the focus.
// A window the program enables again while told to end its mode stays enabled and takes input.
TEST_F(VclInputTest, NoRoadOfInputReachesADisabledWindow)
{
    QWindow* window = nullptr;
    auto at = [&](TControl* c) {
        const TPoint s = ScreenOf(c, 5, 5);
        return window->mapFromGlobal(QPoint(s.X, s.Y));
    };
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"a press and release at its pixels", [&] {
             QTest::mousePress(window, Qt::LeftButton, {}, at(a));
             QTest::mouseRelease(window, Qt::LeftButton, {}, at(a));
         }},
        {"an injected press", [&] {
             vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(a, 5, 5), MK_LBUTTON);
             vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(a, 5, 5), 0);
         }},
        {"the wheel over it", [&] {
             QWheelEvent wheel(QPointF(at(a)), QPointF(window->mapToGlobal(at(a))), {}, QPoint(0, -120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(a->Peer(), &wheel);
         }},
        {"a key typed to the window", [&] { QTest::keyClick(window, Qt::Key_X); }},
        {"a key typed to its widget", [&] { QTest::keyClick(a->Peer(), Qt::Key_X); }},
        {"an injected key", [&] {
             vcl::input::InjectKey('X', true, "x");
             vcl::input::InjectKey('X', false);
         }},
    };
    std::vector<UINT> toA;
    a->OnMessage = [&toA](TMessage& m) {
        const UINT msg = m.Msg;
        if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEMOVE) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
            msg == WM_IME_STARTCOMPOSITION || msg == WM_IME_COMPOSITION || msg == WM_IME_ENDCOMPOSITION)
            toA.push_back(msg);
    };
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "its form disabled" : "the window disabled");
        ASSERT_TRUE(Activate(form));
        window = form->Peer()->windowHandle();
        form->SetActiveControl(a);
        ASSERT_TRUE(SpinUntil([&] { return a->Focused(); }));
        (whole ? static_cast<TControl*>(form) : a)->SetEnabled(false);
        for (const auto& [what, act] : roads) {
            SCOPED_TRACE(what);
            toA.clear();
            Fixed().ticks += 1000;
            act();
            vcl::DrainPostedMessages();
            EXPECT_TRUE(toA.empty()) << "first: " << toA.front();
        }
        form->SetEnabled(true);
        a->SetEnabled(true);
    }
    // Its cancel comes while it is still enabled, so an enable there changes nothing (as the
    // system tells WM_CANCELMODE before it disables): it ends disabled, its state and its widget's
    // agree, the mouse is nobody's, and enabled again it takes the next press.
    ASSERT_TRUE(Activate(form));
    a->OnMessage = [this](TMessage& m) {
        if (m.Msg == WM_CANCELMODE)
            a->SetEnabled(true);
    };
    Fixed().ticks += 1000;
    vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(a, 5, 5), MK_LBUTTON);
    ASSERT_EQ(GetCapture(), a->Handle());
    a->SetEnabled(false);
    a->OnMessage = nullptr;
    EXPECT_FALSE(a->Enabled());
    EXPECT_EQ(a->Peer()->isEnabled(), a->Enabled());
    EXPECT_EQ(GetCapture(), nullptr);
    vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(a, 5, 5), 0);
    a->SetEnabled(true);
    TheRecorder().Take();
    Fixed().ticks += 1000;
    vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(a, 5, 5), MK_LBUTTON);
    vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(a, 5, 5), 0);
    const Log log = TheRecorder().Take();
    EXPECT_TRUE(std::find(log.begin(), log.end(), Recorded{"A", WM_LBUTTONDOWN}) != log.end());
}

// A window inside a disabled panel holds the focus, and the pointer rests on it: its keys, the
// wheel and a press there go to the form the panel stands on, neither to it nor to the panel.
TEST_F(VclInputTest, InputForAWindowInADisabledPanelGoesToTheFormItStandsOn)
{
    auto* panel = new ProbeControl(form, "P");
    panel->SetBounds(10, 60, 120, 60);
    panel->SetParent(form);
    auto* inner = new ProbeControl(form, "C");
    inner->SetBounds(5, 5, 60, 30);
    inner->TabStop = true;
    inner->SetParent(panel);
    ASSERT_TRUE(Activate(form));
    form->SetActiveControl(inner);
    ASSERT_TRUE(SpinUntil([&] { return inner->Focused(); }));
    panel->SetEnabled(false);
    std::vector<std::string> takers;
    for (ProbeControl* c : {panel, inner})
        c->OnMessage = [&takers, c](TMessage& m) {
            if (m.Msg == WM_KEYDOWN || m.Msg == WM_MOUSEWHEEL || m.Msg == WM_LBUTTONDOWN)
                takers.push_back(c->who_);
        };
    form->OnMessage = [&takers](TMessage& m) {
        if (m.Msg == WM_KEYDOWN || m.Msg == WM_MOUSEWHEEL || m.Msg == WM_LBUTTONDOWN)
            takers.push_back("F");
    };
    QWindow* window = form->Peer()->windowHandle();
    const TPoint s = ScreenOf(inner, 5, 5);
    const QPoint at = window->mapFromGlobal(QPoint(s.X, s.Y));
    QTest::keyClick(window, Qt::Key_X);
    QWheelEvent wheel(QPointF(at), QPointF(window->mapToGlobal(at)), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(inner->Peer(), &wheel);
    Fixed().ticks += 1000;
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    vcl::DrainPostedMessages();
    EXPECT_EQ(takers, (std::vector<std::string>{"F", "F", "F"}));
    for (ProbeControl* c : {panel, inner})
        c->OnMessage = nullptr;
    form->OnMessage = nullptr;
}

// A field holding the focus is disabled, or its form is, and an input method sends it a word
// (whole, or after a composition): the field takes none of it, as it takes no key.
TEST_F(VclInputTest, AnInputMethodsWordReachesNoDisabledField)
{
    WordToADisabledField([](TControl* c) { c->SetEnabled(false); });
}

// The window holding the mouse, told to end its mode as the program disables it (or its form),
// disables itself before its default handling gives the capture back: one cancel, the window
// disabled, the mouse nobody's (its own disable asks for the cancel under way, not another).
TEST_F(VclInputTest, AWindowThatDisablesItselfAsItsModeIsCancelledIsCancelledOnce)
{
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "its form disabled" : "the window disabled");
        ASSERT_TRUE(Activate(form));
        int cancels = 0;
        a->OnMessage = [&cancels, this](TMessage& m) {
            if (m.Msg == WM_CANCELMODE && ++cancels < 50)
                a->SetEnabled(false);
        };
        Fixed().ticks += 1000;
        vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(a, 5, 5), MK_LBUTTON);
        ASSERT_EQ(GetCapture(), a->Handle());
        (whole ? static_cast<TControl*>(form) : a)->SetEnabled(false);
        a->OnMessage = nullptr;
        EXPECT_EQ(cancels, 1);
        EXPECT_FALSE(a->Enabled());
        EXPECT_EQ(GetCapture(), nullptr);
        vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(a, 5, 5), 0);
        form->SetEnabled(true);
        a->SetEnabled(true);
    }
}

// Every kind of control whose mouse mode a cancel ends (the capture holder, windowed or painted;
// a control holding a right or middle press without the mouse), told to end it on every road (the
// program disables it, or its form; a loop of its own begins), handles the cancel by asking for it
// again (it disables itself, or its form; it ends the mouse mode itself): it is told once and
// given one release, and the mouse ends nobody's.
TEST_F(VclInputTest, EveryHolderWhoseHandlingAsksForItsCancelAgainIsCancelledOnce)
{
    using ProbePainted = Probe<TGraphicControl>;
    auto* painted = new ProbePainted(form, "G");
    painted->SetBounds(10, 60, 60, 40);
    painted->SetParent(form);
    struct Holder {
        const char* what;
        TControl* control;
        UINT down;
    };
    const Holder holders[] = {
        {"a window holding the capture", a, WM_LBUTTONDOWN},
        {"a painted control holding the capture", painted, WM_LBUTTONDOWN},
        {"a window holding a right press", a, WM_RBUTTONDOWN},
        {"a window holding a middle press", a, WM_MBUTTONDOWN},
    };
    enum class Ask { DisablesItself, DisablesItsForm, EndsTheModeOfItself, EndsTheWholeMode };
    const std::pair<Ask, const char*> asks[] = {
        {Ask::DisablesItself, "disables itself"},
        {Ask::DisablesItsForm, "disables its form"},
        {Ask::EndsTheModeOfItself, "ends its own mode"},
        {Ask::EndsTheWholeMode, "ends the mouse mode"},
    };
    enum class Road { ItIsDisabled, ItsFormIsDisabled, ALoopBegins };
    const std::pair<Road, const char*> roads[] = {
        {Road::ItIsDisabled, "the program disables it"},
        {Road::ItsFormIsDisabled, "the program disables its form"},
        {Road::ALoopBegins, "a loop of its own begins"},
    };
    const auto setHandler = [](TControl* c, std::function<void(TMessage&)> h) {
        if (auto* w = dynamic_cast<ProbeControl*>(c))
            w->OnMessage = std::move(h);
        else
            static_cast<ProbePainted*>(c)->OnMessage = std::move(h);
    };
    ASSERT_TRUE(Activate(form));
    for (const Holder& h : holders)
        for (const auto& [ask, asked] : asks)
            for (const auto& [road, how] : roads) {
                SCOPED_TRACE(std::string(h.what) + ", which " + asked + ", as " + how);
                const UINT up = h.down + 1;
                int cancels = 0, ups = 0;
                TControl* c = h.control;
                const TMouseButton button = h.down == WM_LBUTTONDOWN ? mbLeft : h.down == WM_RBUTTONDOWN ? mbRight : mbMiddle;
                c->OnMouseUp = [&ups, button](rtl::TObject*, TMouseButton b, TShiftState, int, int) {
                    if (b == button)
                        ++ups;
                };
                setHandler(c, [&, c, ask = ask](TMessage& m) {
                    if (m.Msg != WM_CANCELMODE || ++cancels >= 50)   // bounded: unbounded it overflows the stack
                        return;
                    switch (ask) {
                    case Ask::DisablesItself: c->SetEnabled(false); break;
                    case Ask::DisablesItsForm: form->SetEnabled(false); break;
                    case Ask::EndsTheModeOfItself: vcl::input::CancelMouseMode(c); break;
                    case Ask::EndsTheWholeMode: vcl::input::CancelMouseMode(); break;
                    }
                });
                Fixed().ticks += 1000;
                const unsigned held = h.down == WM_LBUTTONDOWN ? MK_LBUTTON : h.down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_MBUTTON;
                vcl::input::InjectMouse(h.down, ScreenOf(c, 5, 5), held);
                if (h.down == WM_LBUTTONDOWN) {
                    ASSERT_EQ(GetCaptureControl(), c);
                }
                ASSERT_TRUE(vcl::input::MouseButtonHeld());
                switch (road) {
                case Road::ItIsDisabled: c->SetEnabled(false); break;
                case Road::ItsFormIsDisabled: form->SetEnabled(false); break;
                case Road::ALoopBegins: vcl::input::CancelMouseMode(); break;
                }
                EXPECT_EQ(cancels, 1);
                EXPECT_EQ(ups, 1) << "the held press's release";
                EXPECT_EQ(GetCapture(), nullptr);
                if (road == Road::ItIsDisabled || ask == Ask::DisablesItself) {
                    EXPECT_FALSE(c->Enabled());
                }
                vcl::input::InjectMouse(up, ScreenOf(c, 5, 5), 0);
                EXPECT_EQ(ups, 1) << "the button's own release reached it after the made-up one";
                setHandler(c, nullptr);
                c->OnMouseUp = nullptr;
                form->SetEnabled(true);
                c->SetEnabled(true);
                if (GetCapture())
                    ReleaseCapture();
                vcl::DrainPostedMessages();
            }
}

// An input method's event comes while posted messages wait (one of them disables the field that
// holds the focus, or its form): the messages are handled first, as before a key, and the field,
// disabled by then, takes no word, composed or committed whole.
TEST_F(VclInputTest, AnInputMethodsWordAfterAPostedDisableReachesNoField)
{
    static constexpr UINT disableNow = WM_USER + 77;
    WordToADisabledField(
        [this](TControl* c) {
            form->OnMessage = [c](TMessage& m) {
                if (m.Msg == disableNow)
                    c->SetEnabled(false);
            };
            vcl::PostMessage(form->Handle(), disableNow, 0, 0);
        },
        [](TControl* c) { EXPECT_FALSE(c->Enabled()) << "the posted message waited behind the input method's event"; });
    form->OnMessage = nullptr;
}

// The characters a key queued are judged as they are taken out of the queue: a window disabled (or
// its form) after the key went down, before its characters came, gets none of them, and a field
// inside a panel disabled meanwhile types none either. Enabled, the same key types.
TEST_F(VclInputTest, CharactersQueuedBeforeTheirWindowWasDisabledReachNoDisabledWindow)
{
    auto* panel = new ProbeControl(form, "P");
    panel->SetBounds(10, 60, 150, 60);
    panel->SetParent(form);
    auto* field = new TEdit(form);
    field->SetParent(panel);
    field->SetBounds(5, 5, 120, 24);
    enum class Disabled { None, TheField, ThePanel, TheForm };
    const std::pair<Disabled, const char*> cases[] = {
        {Disabled::TheField, "the field"}, {Disabled::ThePanel, "its panel"}, {Disabled::TheForm, "its form"}, {Disabled::None, "nothing"}};
    for (const auto& [disabled, what] : cases) {
        SCOPED_TRACE(std::string(what) + " disabled by the key's own handling");
        ASSERT_TRUE(Activate(form));
        field->SetText("");
        form->SetActiveControl(field);
        ASSERT_TRUE(SpinUntil([&] { return field->Focused(); }));
        // The key's handler disables; its characters wait in the queue behind it.
        field->OnKeyDown = [&, d = disabled](rtl::TObject*, std::uint16_t&, TShiftState) {
            if (d == Disabled::TheField)
                field->SetEnabled(false);
            else if (d == Disabled::ThePanel)
                panel->SetEnabled(false);
            else if (d == Disabled::TheForm)
                form->SetEnabled(false);
        };
        QTest::keyClick(field->Peer(), Qt::Key_X);
        vcl::DrainPostedMessages();
        EXPECT_EQ(field->Text(), disabled == Disabled::None ? "x" : "");
        field->OnKeyDown = nullptr;
        form->SetEnabled(true);
        panel->SetEnabled(true);
        field->SetEnabled(true);
    }
}

TEST_F(VclInputTest, ShowModalCancelsTheCaptureFirst)
{
    ASSERT_TRUE(Activate(form));
    vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(a, 5, 5), MK_LBUTTON);
    ASSERT_EQ(GetCapture(), a->Handle());
    auto* dialog = new TForm(nullptr);
    const testmodal::TModalAnswer answer("the dialog", [dialog] { dialog->Close(); });
    TheRecorder().Take();
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    auto log = TheRecorder().Take();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log.front(), (Recorded{"A", WM_CANCELMODE}));
    EXPECT_EQ(GetCapture(), nullptr);
    dialog->Free();
}

// A press whose handler runs a dialog of Qt's own (a message box) before the control goes on
// and takes the mouse: the release never reaches our windows, as it goes to the dialog or is
// dropped by Qt while the dialog is modal. The capture taken after the dialog ends with the press
// all the same, and the next click goes where it is aimed. A press whose button is still held
// when the dialog closes keeps its capture until its release.
TEST_F(VclInputTest, ACaptureTakenAfterAQtDialogThatTookTheReleaseEnds)
{
    ASSERT_TRUE(Activate(form));
    QWindow* window = form->Peer()->windowHandle();
    auto at = [&](TControl* c) {
        const TPoint s = ScreenOf(c, 5, 5);
        return window->mapFromGlobal(QPoint(s.X, s.Y));
    };
    int clicks = 0;
    b->OnClick = [&](rtl::TObject*) { ++clicks; };
    enum class Release { WhereItWasPressed, OnTheDialog, AfterTheDialog };
    Release release = Release::WhereItWasPressed;
    a->OnMouseDown = [&](rtl::TObject*, TMouseButton, TShiftState, int, int) {
        QMessageBox box(QMessageBox::Information, "电表", "电表已断开", QMessageBox::Ok, form->Peer());
        const testmodal::TModalAnswer answer("Qt's box in the press", [&] {
            if (release == Release::WhereItWasPressed)
                QTest::mouseRelease(window, Qt::LeftButton, {}, at(a));
            else if (release == Release::OnTheDialog)
                QTest::mouseRelease(box.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        box.exec();
        a->SetMouseCapture(true);
    };
    for (Release r : {Release::WhereItWasPressed, Release::OnTheDialog, Release::AfterTheDialog}) {
        SCOPED_TRACE(int(r));
        release = r;
        clicks = 0;
        QTest::mousePress(window, Qt::LeftButton, {}, at(a));
        if (r == Release::AfterTheDialog) {
            EXPECT_EQ(GetCapture(), a->Handle()) << "the button is still held";
            QTest::mouseRelease(window, Qt::LeftButton, {}, at(a));
        }
        EXPECT_EQ(GetCapture(), nullptr);
        QTest::mouseClick(window, Qt::LeftButton, {}, at(b));
        EXPECT_EQ(clicks, 1) << "the click on B went elsewhere";
        ASSERT_TRUE(SpinUntil([&] { return form->Active(); }));
    }
}

// Seeded walks over the roads a box takes a press's release on: the box is ours or Qt's; it
// opens in the press's handler (the control then going on and taking the mouse, or not), or from
// a timer while the button is held; the button goes up where it was pressed, on the box, or only
// after the box closed; a single press or the second of a double click; the left button or the
// right (a right press takes the mouse only when its handler does). Whatever the road, a
// button still held keeps the capture its control took until its release, and once it is up
// nobody keeps the mouse: the next click goes where it is aimed.
const walk::Walk kBoxesInPresses("BOXES_IN_PRESSES", "VclInputTest.SeededBoxesInPressesLeaveTheMouseFree", {.seedBits = 32});

TEST_F(VclInputTest, SeededBoxesInPressesLeaveTheMouseFree)
{
    ASSERT_TRUE(Activate(form));
    QWindow* window = form->Peer()->windowHandle();
    auto at = [&](TControl* c) {
        const TPoint p = ScreenOf(c, 5, 5);
        return window->mapFromGlobal(QPoint(p.X, p.Y));
    };
    int clicks = 0;
    b->OnClick = [&](rtl::TObject*) { ++clicks; };
    enum class When { InThePress, InThePressThenCapture, FromATimer };
    enum class Where { WherePressed, OnTheBox, AfterTheBox };
    struct Road {
        bool qtBox;
        When when;
        Where where;
        bool twice;
        Qt::MouseButton button;
    } road{};
    bool armed = false;
    TBoxWhileHeld box(form);
    box.LetGo = [&](QWindow* onTop) {
        if (road.where == Where::WherePressed)
            QTest::mouseRelease(window, road.button, {}, at(a));
        else if (road.where == Where::OnTheBox)
            QTest::mouseRelease(onTop, road.button, {}, QPoint(5, 5));
    };
    const auto showBox = [&] { box.Show(road.qtBox); };
    a->OnMouseDown = [&](rtl::TObject*, TMouseButton button, TShiftState shift, int, int) {
        if (!armed || road.when == When::FromATimer || shift.Contains(ssDouble) != road.twice ||
            (button == mbLeft) != (road.button == Qt::LeftButton))
            return;
        armed = false;
        showBox();
        if (road.when == When::InThePressThenCapture)
            a->SetMouseCapture(true);
    };
    // A control that takes the mouse itself gives it back at its release.
    a->OnMouseUp = [&](rtl::TObject*, TMouseButton, TShiftState, int, int) { a->SetMouseCapture(false); };
    kBoxesInPresses.Run(walk::Range(1, 3), [&](walk::Seed seed, walk::Log& log) -> std::string {
        std::mt19937 rng{unsigned(seed)};
        for (int step = 0; step < 16; ++step) {
            road = {rng() % 2 == 0, When(rng() % 3), Where(rng() % 3), rng() % 2 == 0,
                    rng() % 3 == 0 ? Qt::RightButton : Qt::LeftButton};
            const std::string what = "step " + std::to_string(step) + ": " + (road.qtBox ? "Qt's box" : "our box") + " when " +
                                     std::to_string(int(road.when)) + " released " + std::to_string(int(road.where)) +
                                     (road.twice ? ", double" : "") + (road.button == Qt::RightButton ? ", right" : "");
            log.Step(what);
            SCOPED_TRACE(what);
            if (!Activate(form))
                return "the form did not become active before the press";
            vcl::input::ResetClickCount();
            clicks = 0;
            box.Reset();
            armed = true;
            if (road.twice) {
                QTest::mousePress(window, road.button, {}, at(a));
                QTest::mouseRelease(window, road.button, {}, at(a));
            }
            QTest::mousePress(window, road.button, {}, at(a));
            if (road.when == When::FromATimer) {
                armed = false;
                QTimer::singleShot(0, qApp, showBox);
            }
            if (!SpinUntil([&] { return box.OpenedAndClosed(); }))
                return "the box did not open and close";
            if (road.where == Where::AfterTheBox) {
                if (road.when == When::InThePressThenCapture) {
                    EXPECT_EQ(GetCapture(), a->Handle()) << "the button is still held";
                }
                QTest::mouseRelease(window, road.button, {}, at(a));
            }
            EXPECT_EQ(GetCapture(), nullptr);
            if (!Activate(form))
                return "the form did not become active after the box";
            QTest::mouseClick(window, Qt::LeftButton, {}, at(b));
            EXPECT_EQ(clicks, 1) << "the click on B went elsewhere";
        }
        return std::string();
    });
}

// A box that opens while a press is going on, on every road a press takes: the plain control
// (which takes the mouse at its press) and an edit's Qt field (whose presses a mouse hook sees
// before the edit does) x the box opening in the press's handler, in a mouse hook before the
// press reaches its window (a drop-down closing on a press outside it), or from the program's
// timer while the button is held x our box or Qt's. The button goes up on the box. While the
// box stands nobody holds the mouse, and once it closed the next click lands where it points.
HHOOK boxHook = nullptr;
std::function<void()> boxInTheHook;

LRESULT ShowTheBoxInTheHook(int code, WPARAM wParam, LPARAM)
{
    if (code == HC_ACTION && (wParam == WM_LBUTTONDOWN || wParam == WM_LBUTTONDBLCLK) && boxInTheHook)
        std::exchange(boxInTheHook, nullptr)();
    return 0;
}

TEST_F(VclInputTest, ABoxOpenedMidPressLeavesTheMouseFreeOnEveryRoad)
{
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 60, 80, 24);
    ASSERT_TRUE(Activate(form));
    QWindow* window = form->Peer()->windowHandle();
    auto* field = edit->Peer()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    const auto at = [&](TControl* c) {
        const TPoint p = ScreenOf(c, 5, 5);
        return window->mapFromGlobal(QPoint(p.X, p.Y));
    };
    int clicks = 0;
    b->OnClick = [&](rtl::TObject*) { ++clicks; };
    enum class Target { Control, EditField };
    enum class When { InThePressHandler, InAMouseHook, FromATimer };
    struct Road {
        Target target;
        When when;
        bool qtBox;
    } road{};
    TBoxWhileHeld box(form);
    const auto showBox = [&] { box.Show(road.qtBox); };
    bool armed = false;
    // What the host hears of each press: the press once at most (a hook's box comes before it).
    int downs = 0;
    const TMouseEvent inThePress = [&](rtl::TObject*, TMouseButton, TShiftState, int, int) {
        ++downs;
        if (armed && road.when == When::InThePressHandler) {
            armed = false;
            showBox();
        }
    };
    a->OnMouseDown = inThePress;
    edit->OnMouseDown = inThePress;
    boxHook = vcl::SetWindowsHookEx(WH_MOUSE, &ShowTheBoxInTheHook);
    const vcl::UndoScope unhook(vcl::Unwatched(), [] {
        vcl::UnhookWindowsHookEx(boxHook);
        boxInTheHook = nullptr;
    });
    for (Target target : {Target::Control, Target::EditField})
        for (When when : {When::InThePressHandler, When::InAMouseHook, When::FromATimer})
            for (bool qtBox : {false, true}) {
                road = {target, when, qtBox};
                SCOPED_TRACE(std::string(target == Target::Control ? "the control" : "the edit's field") + ", " +
                             (when == When::InThePressHandler ? "in the press's handler"
                              : when == When::InAMouseHook    ? "in a mouse hook"
                                                              : "from a timer") +
                             (qtBox ? ", Qt's box" : ", our box"));
                ASSERT_TRUE(Activate(form));
                vcl::input::ResetClickCount();
                clicks = downs = 0;
                box.Reset();
                armed = true;
                if (when == When::InAMouseHook)
                    boxInTheHook = showBox;
                if (target == Target::Control)
                    QTest::mousePress(window, Qt::LeftButton, {}, at(a));
                else
                    QTest::mousePress(field, Qt::LeftButton, {}, QPoint(5, 5));
                if (when == When::FromATimer)
                    QTimer::singleShot(0, qApp, showBox);
                ASSERT_TRUE(SpinUntil([&] { return box.OpenedAndClosed(); })) << "the box did not open and close";
                armed = false;
                EXPECT_EQ(box.heldWhileShown, nullptr) << "the mouse was held while the box stood";
                EXPECT_EQ(GetCapture(), nullptr) << "the mouse is held after the box";
                EXPECT_LE(downs, 1) << "the host heard the press " << downs << " times";
                ASSERT_TRUE(Activate(form));
                QTest::mouseClick(window, Qt::LeftButton, {}, at(b));
                EXPECT_EQ(clicks, 1) << "the click on B went elsewhere";
            }
}

// What the two tables of presses a box interrupts share: the fixture's A, with a context menu
// whose showing is counted, and a label, both pressed with the mouse and both hooked to count
// what the program heard (a table adds its own step after each, the box its road opens); the box,
// which lets go of the button the road holds; and the walk over the roads. A run's handlers go
// with it.
class VclInputTest::InterruptedPresses {
public:
    InterruptedPresses(const InterruptedPresses&) = delete;
    InterruptedPresses& operator=(const InterruptedPresses&) = delete;

protected:
    explicit InterruptedPresses(VclInputTest& test) : t_(test), box_(test.form)
    {
        auto* menu = new TPopupMenu(t_.form);
        auto* item = new TMenuItem(menu);
        item->Caption = "Do";
        menu->Items()->Add(item);
        t_.a->SetPopupMenu(menu);
        oldPresenter_ = SetMenuPresenter([this](TPopupMenu*, TPoint) -> TMenuItem* {
            ++menus_;
            return nullptr;
        });
        label_ = new TLabel(t_.form);
        label_->SetParent(t_.form);
        label_->SetBounds(10, 60, 60, 20);
        box_.LetGo = [this](QWindow* w) {
            if (QGuiApplication::mouseButtons() & button_)
                QTest::mouseRelease(w, button_, {}, QPoint(5, 5));
        };
        for (TControl* c : Pressed())
            Hook(c);
    }
    ~InterruptedPresses()
    {
        SetMenuPresenter(oldPresenter_);
        for (TControl* c : Pressed()) {
            c->OnMouseDown = c->OnMouseUp = nullptr;
            c->OnClick = c->OnDblClick = nullptr;
        }
    }
    // The controls pressed: the windowed one first, then the label.
    std::array<TControl*, 2> Pressed() const { return {t_.a, label_}; }
    // What a table does once a press, a release, a click or a double click was counted.
    virtual void AfterPress(bool doubled) = 0;
    virtual void AfterRelease() {}
    virtual void AfterClick() {}
    virtual void AfterDoubleClick() {}
    // Plays every road of a table, from the form active: each pressed control, each button, each
    // of the table's roads, our box and Qt's; the walk ends at the first fatal failure.
    template <typename Road, typename Play>
    void ForEachPress(std::initializer_list<Road> roads, Play play)
    {
        ASSERT_TRUE(Activate(t_.form));
        window_ = t_.form->Peer()->windowHandle();
        for (TControl* c : Pressed())
            for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
                for (Road road : roads)
                    for (bool qt : {false, true}) {
                        play(c, b, road, qt);
                        if (::testing::Test::HasFatalFailure())
                            return;
                    }
    }
    // "a label, right": the control and the button of a road.
    std::string NameOf(TControl* c, Qt::MouseButton b) const
    {
        return std::string(c == t_.a ? "a windowed control" : "a label") + ", " +
               (b == Qt::LeftButton ? "left" : b == Qt::RightButton ? "right" : "middle");
    }
    // Before a road's first press: nothing counted, no box, the pointer over c and no click begun.
    void Reset(TControl* c, Qt::MouseButton b, bool qt)
    {
        vcl::input::ResetClickCount();
        downs_ = ups_ = clicks_ = menus_ = 0;
        box_.Reset();
        qtBox_ = qt;
        button_ = b;
        t_.Fixed().cursor = c->ClientToScreen({5, 5});
    }
    QPoint At(TControl* c) const
    {
        const TPoint s = ScreenOf(c, 5, 5);
        return window_->mapFromGlobal(QPoint(s.X, s.Y));
    }

    VclInputTest& t_;
    TBoxWhileHeld box_;
    TLabel* label_ = nullptr;
    QWindow* window_ = nullptr;
    TMenuPresenter oldPresenter_;
    bool armed_ = false;
    bool qtBox_ = false;
    Qt::MouseButton button_ = Qt::LeftButton;
    int downs_ = 0, ups_ = 0, clicks_ = 0, menus_ = 0;
    bool lastPressDouble_ = false;

private:
    void Hook(TControl* c)
    {
        c->OnMouseDown = [this](rtl::TObject*, TMouseButton, TShiftState shift, int, int) {
            ++downs_;
            lastPressDouble_ = shift.Contains(ssDouble);
            AfterPress(lastPressDouble_);
        };
        c->OnMouseUp = [this](rtl::TObject*, TMouseButton, TShiftState, int, int) {
            ++ups_;
            AfterRelease();
        };
        c->OnClick = [this](rtl::TObject*) {
            ++clicks_;
            AfterClick();
        };
        c->OnDblClick = [this](rtl::TObject*) { AfterDoubleClick(); };
    }
};

// The presses of the test below on a windowed control (the fixture's A) and a label: each press
// is counted, and a box is shown by the handler the road names while the run is armed.
class VclInputTest::PressesABoxInterrupts : public InterruptedPresses {
public:
    enum class When { InThePress, InTheDoubleClicksPress, InDblClick, InTheRelease, InClick };

    explicit PressesABoxInterrupts(VclInputTest& test) : InterruptedPresses(test) {}

    void PlayEveryRoad()
    {
        ForEachPress({When::InThePress, When::InTheDoubleClicksPress, When::InDblClick, When::InTheRelease, When::InClick},
                     [this](TControl* c, Qt::MouseButton b, When w, bool qt) {
                         // only the left button clicks
                         if (b == Qt::LeftButton || (w != When::InDblClick && w != When::InClick))
                             Play(c, b, w, qt);
                     });
    }

private:
    void AfterPress(bool doubled) override { ShowIf(doubled ? When::InTheDoubleClicksPress : When::InThePress); }
    void AfterRelease() override { ShowIf(When::InTheRelease); }
    void AfterClick() override { ShowIf(When::InClick); }
    void AfterDoubleClick() override { ShowIf(When::InDblClick); }
    void ShowIf(When w)
    {
        if (armed_ && when_ == w) {
            armed_ = false;
            box_.Show(qtBox_);
        }
    }
    // One press of button b on c, interrupted by a box shown when w says: the program sees the press
    // and its release once each, and only a press that had its real release clicks or asks for the
    // control's menu.
    void Play(TControl* c, Qt::MouseButton b, When w, bool qt)
    {
        static const char* const whenNames[] = {"the press", "the double click's press", "OnDblClick", "the release", "OnClick"};
        const bool left = b == Qt::LeftButton;
        const bool twice = w == When::InTheDoubleClicksPress || w == When::InDblClick;
        const bool pressInterrupted = w != When::InTheRelease && w != When::InClick;
        SCOPED_TRACE(NameOf(c, b) + ", " + whenNames[int(w)] + (qt ? ", Qt's box" : ", our box"));
        ASSERT_TRUE(Activate(t_.form));
        Reset(c, b, qt);
        when_ = w;
        if (twice)
            QTest::mouseClick(window_, b, {}, At(c));
        armed_ = true;
        QTest::mousePress(window_, b, {}, At(c));
        if (QGuiApplication::mouseButtons() & b)
            QTest::mouseRelease(window_, b, {}, At(c));
        ASSERT_TRUE(SpinUntil([this] { return box_.OpenedAndClosed(); })) << "the box did not open and close";
        vcl::DrainPostedMessages();
        EXPECT_EQ(GetCapture(), nullptr) << "the mouse is held after the box";
        EXPECT_EQ(downs_, twice ? 2 : 1) << "presses the program saw";
        EXPECT_EQ(ups_, twice ? 2 : 1) << "releases the program saw";
        EXPECT_FALSE(c->ControlState.Contains(csLButtonDown)) << "the press is held after the box";
        EXPECT_EQ(clicks_, left && (twice || !pressInterrupted) ? 1 : 0) << "clicks";
        EXPECT_EQ(menus_, c == t_.a && b == Qt::RightButton && (twice || !pressInterrupted) ? 1 : 0) << "context menus";
        if (pressInterrupted) {
            QTest::mouseClick(window_, b, {}, At(c));
            EXPECT_FALSE(lastPressDouble_) << "the press after the box made a double click with the one it cancelled";
        }
    }

    When when_{};
};

// The plainer presses a box interrupts: a windowed control and a painted one (a label), each
// button, our box or Qt's, opened by the press, by a double click's second press, by the
// release's handlers or by the click. Whatever opened it, the program sees each press once and its
// release once, and the mouse is free after. The release a box's loop took is no real one: it
// clicks nothing, asks for no context menu, and the next press starts a click of its own.
TEST_F(VclInputTest, EveryPressABoxInterruptsHasOneRelease)
{
    PressesABoxInterrupts(*this).PlayEveryRoad();
}

// The presses of the test below, which arrive from the window system while a loop reads the
// queue ahead: a windowed control (the fixture's A) and a label, each press counted, and the
// press the run is armed for shows a box.
class VclInputTest::QueuedPressesABoxInterrupts : public InterruptedPresses {
public:
    enum class Queued { ThePress, TheClick, TheDoubleClick };

    explicit QueuedPressesABoxInterrupts(VclInputTest& test) : InterruptedPresses(test) {}

    void PlayEveryRoad()
    {
        ForEachPress({Queued::ThePress, Queued::TheClick, Queued::TheDoubleClick},
                     [this](TControl* c, Qt::MouseButton b, Queued q, bool qt) { Play(c, b, q, qt); });
    }

private:
    void AfterPress(bool doubled) override
    {
        if (armed_ && (doubled || downs_ == 1)) {
            armed_ = false;
            pressRuns_ = true;
            box_.Show(qtBox_);
            pressRuns_ = false;
        }
    }
    void AfterRelease() override
    {
        upsWhileBoxed_ += Application->ModalLevel() > 0;
        upsInThePress_ += pressRuns_;
    }
    void Play(TControl* c, Qt::MouseButton b, Queued q, bool qt)
    {
        const char* queuedNames[] = {"the press waits", "the click waits", "the double click waits"};
        SCOPED_TRACE(NameOf(c, b) + ", " + queuedNames[int(q)] + (qt ? ", Qt's box" : ", our box"));
        ASSERT_TRUE(Activate(t_.form));
        Arrive(c, b, q, qt);
        ASSERT_TRUE(SpinUntil([this] { return box_.OpenedAndClosed(); })) << "the box did not open and close";
        vcl::DrainPostedMessages();
        ExpectOnePressAndItsRelease(c, b, q == Queued::TheDoubleClick);
    }
    // The click arrives while the loop reads the queue ahead; a single press waiting alone has
    // its release come at once, after the look.
    void Arrive(TControl* c, Qt::MouseButton b, Queued q, bool qt)
    {
        const bool twice = q == Queued::TheDoubleClick;
        Reset(c, b, qt);
        upsWhileBoxed_ = upsInThePress_ = 0;
        // A double click's second press opens the box; a single press its own.
        armed_ = true;
        if (twice)
            downs_ = ups_ = -1;   // the first click's press and release are not counted
        arrival_.Post([this, c, b, q, twice] {
            if (twice)
                QTest::mouseClick(window_, b, {}, At(c));
            QTest::mousePress(window_, b, {}, At(c));
            if (q != Queued::ThePress)
                QTest::mouseRelease(window_, b, {}, At(c));
        });
        MSG msg;
        EXPECT_FALSE(vcl::PeekMessage(msg, t_.a->Handle(), WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
        if (q == Queued::ThePress)
            QTest::mouseRelease(window_, b, {}, At(c));
        else
            vcl::DrainPostedMessages();
    }
    void ExpectOnePressAndItsRelease(TControl* c, Qt::MouseButton b, bool twice)
    {
        EXPECT_EQ(GetCapture(), nullptr) << "the mouse is held after the box";
        EXPECT_EQ(downs_, 1) << "presses the program saw (of the interrupted click)";
        EXPECT_EQ(ups_, 1) << "releases the program saw (of the interrupted click)";
        EXPECT_EQ(upsWhileBoxed_, 0) << "a release reached the control while the box stood";
        EXPECT_EQ(upsInThePress_, 0) << "the release came inside the press's own handling";
        EXPECT_FALSE(c->ControlState.Contains(csLButtonDown)) << "the press is held after the box";
        EXPECT_EQ(clicks_, b == Qt::LeftButton && twice ? 1 : 0) << "clicks (only the double click's first click is one)";
        EXPECT_EQ(menus_, c == t_.a && b == Qt::RightButton && twice ? 1 : 0) << "context menus";
        QTest::mouseClick(window_, b, {}, At(c));
        EXPECT_FALSE(lastPressDouble_) << "the press after the box made a double click with the one it cancelled";
    }

    Arrival arrival_;
    bool pressRuns_ = false;
    int upsWhileBoxed_ = 0, upsInThePress_ = 0;
};

// A click that comes while a loop reads the queue ahead waits there, its press alone or with its
// release (and a double click's first click before it). A press handled from the queue that opens
// a box is a press a box interrupts as any other: the control sees it once and one release, no
// click, no context menu, no double click with the next press, and the mouse is free after.
TEST_F(VclInputTest, AQueuedPressABoxInterruptsHasOneRelease)
{
    QueuedPressesABoxInterrupts(*this).PlayEveryRoad();
}

// A press whose handler takes the window's activation away (the program activates another of its
// windows, in the press's handler or while the button is held) or frees the control it went to
// after a box: the press still has one release, the mouse is free and nothing is touched after it
// went.
TEST_F(VclInputTest, APressWhoseHandlerDeactivatesOrFreesItsControlEndsOnce)
{
    auto* other = new TForm(nullptr);
    other->SetBounds(500, 500, 120, 80);
    ASSERT_TRUE(Activate(form));
    QWindow* window = form->Peer()->windowHandle();
    enum class Road { ActivatesInThePress, ActivatesInAMove, FreesAfterABox };
    const char* roadNames[] = {"another window activated by the press", "another window activated while the button is held",
                               "freed after a box"};
    for (bool painted : {false, true})
        for (Road road : {Road::ActivatesInThePress, Road::ActivatesInAMove, Road::FreesAfterABox}) {
            const bool frees = road == Road::FreesAfterABox;
            SCOPED_TRACE(std::string(painted ? "a label, " : "a windowed control, ") + roadNames[int(road)]);
            TControl* c = painted ? static_cast<TControl*>(new TLabel(form)) : static_cast<TControl*>(new ProbeControl(form, "P"));
            c->SetParent(form);
            c->SetBounds(10, 60, 60, 20);
            other->Hide();
            ASSERT_TRUE(Activate(form));
            vcl::input::ResetClickCount();
            int downs = 0;
            int ups = 0;
            TBoxWhileHeld box(form);
            bool armed = true;
            const auto activateOther = [&] {
                armed = false;
                other->Show();
                ASSERT_TRUE(Activate(other));
            };
            c->OnMouseDown = [&](rtl::TObject*, TMouseButton, TShiftState, int, int) {
                ++downs;
                if (frees) {
                    box.Show(false);
                    c->Free();
                } else if (road == Road::ActivatesInThePress) {
                    activateOther();
                }
            };
            c->OnMouseMove = [&](rtl::TObject*, TShiftState shift, int, int) {
                if (armed && road == Road::ActivatesInAMove && shift.Contains(ssLeft))
                    activateOther();
            };
            c->OnMouseUp = [&](rtl::TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
            const TPoint s = ScreenOf(c, 5, 5);
            const QPoint p = window->mapFromGlobal(QPoint(s.X, s.Y));
            Fixed().cursor = s;
            QTest::mousePress(window, Qt::LeftButton, {}, p);
            if (road == Road::ActivatesInAMove) {
                QTest::mouseMove(window, p + QPoint(0, 1));
                EXPECT_FALSE(armed) << "the move did not reach the control";
            }
            if (QGuiApplication::mouseButtons() & Qt::LeftButton)
                QTest::mouseRelease(window, Qt::LeftButton, {}, p);
            vcl::DrainPostedMessages();
            EXPECT_EQ(GetCapture(), nullptr) << "the mouse is held after the press";
            EXPECT_EQ(downs, 1) << "presses the program saw";
            if (!frees) {
                EXPECT_EQ(ups, 1) << "releases the program saw";
            }
            if (!frees)
                c->Free();
        }
    other->Free();
}

// A release our windows never see: the button, held while a dialog of Qt's own opens (a message
// of the line, from a timer), goes up on that dialog, or where it was pressed, which Qt drops
// while its dialog is modal; or the window pressed went in the press's handler and the button goes
// up over the form under it. The button must not count as held after it: a radio button entered
// by Tab checks itself only while no button is down.
TEST_F(VclInputTest, AReleaseOurWindowsNeverSawLeavesNoButtonHeld)
{
    auto* radio = new TRadioButton(form);
    radio->SetParent(form);
    radio->SetBounds(10, 70, 100, 20);
    radio->TabStop = true;
    b->TabStop = false;
    ASSERT_TRUE(Activate(form));
    QWindow* window = form->Peer()->windowHandle();
    const auto at = [](QWindow* w, TControl* c) {
        const TPoint s = ScreenOf(c, 5, 5);
        return w->mapFromGlobal(QPoint(s.X, s.Y));
    };
    const auto qtBoxWhileHeld = [&](bool onTheDialog) {
        QTest::mousePress(window, Qt::LeftButton, {}, at(window, a));
        bool shown = false;
        QTimer::singleShot(0, qApp, [&] {
            QMessageBox box(QMessageBox::Warning, "电表", "串口已断开", QMessageBox::Ok, form->Peer());
            const testmodal::TModalAnswer answer("Qt's box while the button is held", [&] {
                if (onTheDialog)
                    QTest::mouseRelease(box.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
                else
                    QTest::mouseRelease(window, Qt::LeftButton, {}, at(window, a));
                QTest::keyClick(&box, Qt::Key_Escape);
            });
            box.exec();
            shown = true;
        });
        ASSERT_TRUE(SpinUntil([&] { return shown; }));
    };
    const auto windowGoesInThePress = [&] {
        auto* over = new ProbeForm(nullptr, "O");
        over->SetBounds(150, 150, 100, 80);
        auto* c = new ProbeControl(over, "C");
        c->SetBounds(5, 5, 60, 40);
        c->SetParent(over);
        c->OnMouseDown = [over](rtl::TObject*, TMouseButton, TShiftState, int, int) { over->Free(); };
        ASSERT_TRUE(Activate(over));
        const TPoint s = ScreenOf(c, 5, 5);
        QTest::mousePress(over->Peer()->windowHandle(), Qt::LeftButton, {}, at(over->Peer()->windowHandle(), c));
        Settle();
        QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(QPoint(s.X, s.Y)));
    };
    const char* roads[] = {"released on a Qt dialog", "released where pressed under a Qt dialog",
                           "the window pressed went"};
    for (int road = 0; road < 3; ++road) {
        SCOPED_TRACE(roads[road]);
        radio->SetChecked(false);
        radio->TabStop = true;   // unchecked, it is no tab stop of its own
        if (road < 2)
            qtBoxWhileHeld(road == 0);
        else
            windowGoesInThePress();
        ASSERT_TRUE(Activate(form));   // the window manager gives the activation back
        a->SetFocus();
        QTest::keyClick(a->Peer(), Qt::Key_Tab);
        vcl::DrainPostedMessages();
        EXPECT_TRUE(radio->Focused());
        EXPECT_TRUE(radio->Checked()) << "the left button still counts as held";
    }
}

// A button held for a drag stays held whatever comes during the hold while the window system
// still reports it down: keys (Shift, Ctrl pressed mid-drag), a timer's tick, moves sent to the
// widget or to the window, over this control or another window of ours, and an input method's
// composition. Only its release ends it.
TEST_F(VclInputTest, AButtonHeldStaysHeldThroughWhatComesDuringTheHold)
{
    auto* other = new ProbeForm(nullptr, "G");
    other->SetBounds(400, 100, 150, 100);
    other->Show();
    ASSERT_TRUE(Activate(form));
    QWindow* window = form->Peer()->windowHandle();
    const TPoint s = ScreenOf(a, 5, 5);
    const QPoint at = window->mapFromGlobal(QPoint(s.X, s.Y));
    const std::pair<const char*, std::function<void()>> during[] = {
        {"Shift pressed and released", [&] {
             QTest::keyPress(a->Peer(), Qt::Key_Shift, Qt::ShiftModifier);
             QTest::keyRelease(a->Peer(), Qt::Key_Shift);
         }},
        {"Ctrl+C typed to the window", [&] { QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier); }},
        {"a timer's tick", [&] { Settle(); }},
        {"a move sent to the widget", [&] { QTest::mouseMove(a->Peer(), QPoint(20, 8)); }},
        {"a move sent to the window", [&] { QTest::mouseMove(window, at + QPoint(40, 3)); }},
        {"a move over another window", [&] { QTest::mouseMove(other->Peer()->windowHandle(), QPoint(10, 10)); }},
        {"an input method's composition", [&] {
             QInputMethodEvent preedit(QStringLiteral("dian"), {});
             QApplication::sendEvent(a->Peer(), &preedit);
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("电"));
             QApplication::sendEvent(a->Peer(), &commit);
         }},
    };
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    ASSERT_TRUE(vcl::input::MouseButtonHeld());
    for (const auto& [what, act] : during) {
        SCOPED_TRACE(what);
        act();
        vcl::DrainPostedMessages();
        EXPECT_TRUE(vcl::input::MouseButtonHeld());
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    EXPECT_FALSE(vcl::input::MouseButtonHeld());
    other->Free();
}

// A modal form that closes, or is freed inside its loop, gives the activation back to the form
// that was active when it opened, also when another of the program's windows stands open: the
// keys typed next reach the control that had them before.
TEST_F(VclInputTest, AModalFormThatGoesGivesTheActivationBackToTheFormItOpenedFrom)
{
    auto* other = new ProbeForm(nullptr, "O");
    other->SetBounds(400, 100, 150, 100);
    ASSERT_TRUE(Activate(other));
    ASSERT_TRUE(Activate(form));
    b->SetFocus();
    enum class End { Result, Closed, Freed };
    for (End end : {End::Result, End::Closed, End::Freed}) {
        SCOPED_TRACE(int(end));
        auto* dialog = new ProbeForm(nullptr, "D");
        dialog->SetBounds(150, 150, 120, 80);
        const vcl::Alive dialogAlive(dialog);
        const testmodal::TModalAnswer answer("the dialog", [dialog, end] {
            if (end == End::Result)
                dialog->SetModalResult(mrOk);
            else if (end == End::Closed)
                dialog->Close();
            else
                dialog->Free();
        });
        dialog->ShowModal();
        if (dialogAlive)
            dialog->Free();
        EXPECT_TRUE(SpinUntil([&] { return form->Active(); }));
        Settle();
        EXPECT_TRUE(form->Active());
        EXPECT_FALSE(other->Active());
        EXPECT_TRUE(b->Focused());
        EXPECT_EQ(FirstKeyDownTo([] {
                      vcl::input::InjectKey('X', true, "x");
                      vcl::input::InjectKey('X', false);
                      vcl::DrainPostedMessages();
                  }),
                  "B");
    }
    other->Free();
}

// A modal run ended by an exception from one of its steps leaves nothing of the run behind: the
// focused control of the form it disables refusing to let the focus go (an editor whose text does
// not validate), the dialog's showing, or its close query. The form it came from is enabled,
// active and focused again and takes keys, no modal level is left counted, and the dialog is
// hidden and runs modally again.
TEST_F(VclInputTest, AModalRunEndedByAnExceptionLeavesNothingOfItBehind)
{
    enum class Raise { FocusLeaving, Showing, CloseQuery };
    for (Raise raise : {Raise::FocusLeaving, Raise::Showing, Raise::CloseQuery}) {
        SCOPED_TRACE(int(raise));
        ASSERT_TRUE(Activate(form));
        a->SetFocus();
        auto* dialog = new ProbeForm(nullptr, "D");
        dialog->SetBounds(150, 150, 120, 80);
        std::unique_ptr<testmodal::TModalAnswer> answer;   // each run's own
        bool armed = false;
        auto refuse = [&](Raise at) {
            if (armed && raise == at) {
                armed = false;
                throw rtl::Exception("refused");
            }
        };
        std::vector<std::string> caught;
        Application->OnException = [&](rtl::TObject*, rtl::Exception& e) { caught.push_back(e.Message); };
        a->OnMessage = [&](TMessage& m) {
            if (m.Msg == WM_KILLFOCUS)
                refuse(Raise::FocusLeaving);
        };
        dialog->OnShow = [&](rtl::TObject*) { refuse(Raise::Showing); };
        const auto arm = [&] {
            answer.reset(new testmodal::TModalAnswer("the dialog", [dialog] { dialog->SetModalResult(mrOk); }));
            answer->MayEndFirst();   // a refusal may end the run first
        };
        dialog->OnCloseQuery = [&](rtl::TObject*, bool&) { refuse(Raise::CloseQuery); };
        // Enter in the focused control opens the dialog.
        a->OnKeyDown = [&](rtl::TObject*, std::uint16_t& key, TShiftState) {
            if (key == VK_RETURN) {
                armed = true;
                arm();
                dialog->ShowModal();
            }
        };
        testkeys::Key(Qt::Key_Return);
        a->OnKeyDown = nullptr;
        EXPECT_EQ(caught, std::vector<std::string>{"refused"});
        EXPECT_EQ(Application->ModalLevel(), 0);
        EXPECT_TRUE(form->Enabled());
        EXPECT_FALSE(dialog->Visible());
        EXPECT_FALSE(dialog->FormState.Contains(fsModal));
        EXPECT_TRUE(SpinUntil([&] { return form->Active(); }));
        EXPECT_TRUE(a->Focused());
        EXPECT_EQ(FirstKeyDownTo([] { testkeys::TypeToTarget("x"); }), "A");
        arm();
        EXPECT_EQ(dialog->ShowModal(), mrOk);
        EXPECT_EQ(Application->ModalLevel(), 0);
        EXPECT_TRUE(form->Enabled());
        dialog->Free();
    }
}

// One modal run of a dialog, started by Enter in a field of the form, in which the handler
// `raise` names raises once.
class VclInputTest::RaisingModalRun {
public:
    enum class Raise {
        DialogHidesOnAResult,
        DialogHidesAsTheRunIsAbandoned,
        DialogCloses,
        DialogActivated,
        DialogDeactivated,
        FormDeactivated,
        FormActivatedAgain,
        DialogReleasedByTheRaisingQuery,
        DialogFreedByTheRaisingShow,
        NestedRunRaises,
    };
    RaisingModalRun(VclInputTest& test, Raise raise) : t_(test), raise_(raise) {}

    void Play()
    {
        ASSERT_TRUE(Activate(t_.form));
        t_.a->SetFocus();
        dialog_ = new ProbeForm(nullptr, "D");
        dialog_->SetBounds(150, 150, 120, 80);
        dialogAlive_ = vcl::Alive(dialog_);
        Application->OnException = [this](rtl::TObject*, rtl::Exception& e) { caught_.push_back(e.Message); };
        HookTheDialog();
        HookTheForm();
        t_.a->OnKeyDown = [this](rtl::TObject*, std::uint16_t& key, TShiftState) {
            if (key == VK_RETURN) {
                armed_ = true;
                Arm();
                dialog_->ShowModal();
            }
        };
        testkeys::Key(Qt::Key_Return);
        t_.a->OnKeyDown = nullptr;
        Settle();
        ExpectToldOnceAndNothingLeftBehind();
        t_.form->OnActivate = nullptr;
        t_.form->OnDeactivate = nullptr;
        if (raise_ == Raise::DialogReleasedByTheRaisingQuery) {
            EXPECT_TRUE(SpinUntil([this] { return !dialogAlive_; }));
        }
        if (dialogAlive_)
            ExpectTheDialogRunsAgain();
    }

private:
    // The handler `at` raises, once, while the run is armed.
    void Refuse(Raise at)
    {
        if (armed_ && raise_ == at) {
            armed_ = false;
            throw rtl::Exception("refused");
        }
    }
    void HookTheDialog()
    {
        dialog_->OnShow = [this](rtl::TObject*) {
            if (armed_ && raise_ == Raise::DialogFreedByTheRaisingShow)
                dialog_->Free();
            Refuse(Raise::DialogFreedByTheRaisingShow);
        };
        dialog_->OnHide = [this](rtl::TObject*) {
            Refuse(Raise::DialogHidesOnAResult);
            Refuse(Raise::DialogHidesAsTheRunIsAbandoned);
        };
        dialog_->OnCloseQuery = [this](rtl::TObject*, bool&) {
            if (armed_ && raise_ == Raise::DialogHidesAsTheRunIsAbandoned) {
                armed_ = false;
                throw rtl::Exception("query refused");
            }
            if (armed_ && raise_ == Raise::DialogReleasedByTheRaisingQuery)
                dialog_->Release();
            Refuse(Raise::DialogReleasedByTheRaisingQuery);
        };
        dialog_->OnClose = [this](rtl::TObject*, TCloseAction&) { Refuse(Raise::DialogCloses); };
        dialog_->OnActivate = [this](rtl::TObject*) { Refuse(Raise::DialogActivated); };
        dialog_->OnDeactivate = [this](rtl::TObject*) { Refuse(Raise::DialogDeactivated); };
    }
    void HookTheForm()
    {
        t_.form->OnDeactivate = [this](rtl::TObject*) { Refuse(Raise::FormDeactivated); };
        t_.form->OnActivate = [this](rtl::TObject*) {
            if (Application->ModalLevel() == 0)
                Refuse(Raise::FormActivatedAgain);
        };
    }
    // Each run's own answer: the dialog given a result, after a nested run when that raises.
    void Arm()
    {
        answer_.reset(new testmodal::TModalAnswer("the dialog"));
        answer_->MayEndFirst();   // a handler that raises may end the run first
        if (armed_ && raise_ == Raise::NestedRunRaises) {
            answer_->Then([this] {
                auto* inner = new ProbeForm(nullptr, "I");
                inner->SetBounds(170, 170, 80, 60);
                inner->OnShow = [this](rtl::TObject*) { Refuse(Raise::NestedRunRaises); };
                try {
                    inner->ShowModal();
                } catch (...) {
                    inner->Free();
                    throw;
                }
                inner->Free();
            });
        }
        answer_->Then([dialog = dialog_] { dialog->SetModalResult(mrOk); });
    }
    // The exception is told once; no level counted, the form enabled, active and focused and
    // taking keys.
    void ExpectToldOnceAndNothingLeftBehind()
    {
        EXPECT_FALSE(armed_);
        if (raise_ == Raise::DialogHidesAsTheRunIsAbandoned) {
            EXPECT_EQ(caught_, std::vector<std::string>{"query refused"});
        } else {
            EXPECT_EQ(caught_, std::vector<std::string>{"refused"});
        }
        EXPECT_EQ(Application->ModalLevel(), 0);
        EXPECT_TRUE(t_.form->Enabled());
        EXPECT_TRUE(SpinUntil([this] { return t_.form->Active(); }));
        EXPECT_EQ(QApplication::activeWindow(), t_.form->Peer());
        EXPECT_TRUE(t_.a->Focused());
        EXPECT_EQ(FirstKeyDownTo([] { testkeys::TypeToTarget("x"); }), "A");
    }
    // The dialog's window hidden with the dialog, and the dialog runs modally again.
    void ExpectTheDialogRunsAgain()
    {
        EXPECT_FALSE(dialog_->Visible());
        EXPECT_FALSE(dialog_->Peer() && dialog_->Peer()->isVisible());
        EXPECT_FALSE(dialog_->FormState.Contains(fsModal));
        Arm();
        EXPECT_EQ(dialog_->ShowModal(), mrOk);
        EXPECT_EQ(Application->ModalLevel(), 0);
        EXPECT_TRUE(t_.form->Enabled());
        EXPECT_TRUE(SpinUntil([this] { return t_.form->Active(); }));
        dialog_->Free();
    }

    VclInputTest& t_;
    const Raise raise_;
    ProbeForm* dialog_ = nullptr;
    vcl::Alive dialogAlive_;
    std::unique_ptr<testmodal::TModalAnswer> answer_;
    bool armed_ = false;
    std::vector<std::string> caught_;
};

// Every handler a modal run fires may raise: the dialog's and its owner form's activation, the
// close, the hide on a result and on an abandoned run, a dialog freed or released by the handler
// that raises, and a nested run that raises. The exception is told once, and the run leaves
// nothing behind: no level counted, the form enabled, active and focused and taking keys, the
// dialog's window hidden with the dialog, and the dialog runs modally again.
TEST_F(VclInputTest, EveryHandlerOfAModalRunThatRaisesLeavesNothingOfItBehind)
{
    using Raise = RaisingModalRun::Raise;
    for (Raise raise :
         {Raise::DialogHidesOnAResult, Raise::DialogHidesAsTheRunIsAbandoned, Raise::DialogCloses, Raise::DialogActivated,
          Raise::DialogDeactivated, Raise::FormDeactivated, Raise::FormActivatedAgain,
          Raise::DialogReleasedByTheRaisingQuery, Raise::DialogFreedByTheRaisingShow, Raise::NestedRunRaises}) {
        SCOPED_TRACE(int(raise));
        RaisingModalRun(*this, raise).Play();
        if (HasFatalFailure())
            return;
    }
}

TEST_F(VclInputTest, PaintingShowsTheSurfaceOpaqueInThePeer)
{
    ASSERT_TRUE(Activate(form));
    a->OnPaint = [&](rtl::TObject*) {
        a->Canvas()->Brush()->SetColor(0x0000FF); // red
        a->Canvas()->FillRect({0, 0, 30, 40});
        a->Canvas()->Brush()->SetColor(0xFF0000); // blue
        a->Canvas()->FillRect({30, 0, 60, 40});
    };
    a->Repaint();
    const QImage img = a->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(img.width(), 60);
    EXPECT_EQ(img.pixel(5, 5), 0xFFFF0000u);  // red, opaque though the surface's top byte is 0
    EXPECT_EQ(img.pixel(40, 5), 0xFF0000FFu); // blue
    EXPECT_EQ(a->Surface().Pixel(5, 5) >> 24, 0u);
    // The form's background is erased with its button-face brush.
    const QImage formImg = form->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(formImg.pixel(5, 100), 0xFFD4D0C8u);
}

// A paint that throws: the error reaches the application's handler, the canvas keeps no device
// context of that paint (drawing outside a paint finds none), and the next paint draws; for the
// windowed control and for the graphic control its parent paints.
TEST_F(VclInputTest, APaintThatThrowsLeavesTheCanvasWithoutItsContext)
{
    struct Graphic : TGraphicControl {
        using TGraphicControl::TGraphicControl;
        std::function<void()> paint;
        void Paint() override { paint(); }
    };
    auto* g = new Graphic(form);
    g->SetBounds(10, 60, 40, 30);
    g->SetParent(form);
    ASSERT_TRUE(Activate(form));
    std::vector<std::string> caught;
    Application->OnException = [&](rtl::TObject*, rtl::Exception& e) { caught.push_back(e.Message); };
    bool fail = true;
    auto paintOn = [&](TCanvas* canvas) {
        canvas->Brush()->SetColor(0x0000FF);
        canvas->FillRect({0, 0, 30, 20});
        if (fail)
            throw rtl::Exception("paint failed");
    };
    a->OnPaint = [&](rtl::TObject*) { paintOn(a->Canvas()); };
    g->paint = [&] { paintOn(g->Canvas()); };
    a->Repaint();
    form->Repaint();
    EXPECT_EQ(caught, (std::vector<std::string>{"paint failed", "paint failed"}));
    EXPECT_FALSE(a->Canvas()->HandleAllocated());
    EXPECT_FALSE(g->Canvas()->HandleAllocated());

    fail = false;
    a->Repaint();
    form->Repaint();
    EXPECT_EQ(caught.size(), 2u);
    EXPECT_EQ(a->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(form->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(15, 65), 0xFFFF0000u);
}

// Scopes nest: the inner paint's end gives the canvas back the outer paint's context.
TEST(VclCanvasScope, TheEndGivesBackTheContextTheCanvasHadBefore)
{
    EnsureVclApp();
    TBitmap outer, inner;
    outer.SetSize(4, 4);
    inner.SetSize(4, 4);
    TCanvas canvas;
    {
        const vcl::CanvasScope first(canvas, outer.Canvas()->GetHandle());
        try {
            const vcl::CanvasScope second(canvas, inner.Canvas()->GetHandle());
            EXPECT_EQ(canvas.GetHandle(), inner.Canvas()->GetHandle());
            throw rtl::Exception("inner paint failed");
        } catch (const rtl::Exception&) {
        }
        EXPECT_EQ(canvas.GetHandle(), outer.Canvas()->GetHandle());
    }
    EXPECT_FALSE(canvas.HandleAllocated());
}

TEST_F(VclInputTest, RightClickAsksForTheContextMenu)
{
    ASSERT_TRUE(Activate(form));
    auto* menu = new TPopupMenu(form);
    auto* item = new TMenuItem(menu);
    item->Caption = "Do";
    int clicked = 0;
    item->OnClick = [&](rtl::TObject*) { ++clicked; };
    menu->Items()->Add(item);
    a->SetPopupMenu(menu);
    TPoint shownAt;
    auto old = SetMenuPresenter([&](TPopupMenu* m, TPoint p) {
        shownAt = p;
        return m->Items()->Items(0);
    });
    vcl::input::InjectMouse(WM_RBUTTONDOWN, ScreenOf(a, 7, 8), MK_RBUTTON);
    vcl::input::InjectMouse(WM_RBUTTONUP, ScreenOf(a, 7, 8), 0);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(shownAt, ScreenOf(a, 7, 8));
    // A short cut of the control's popup menu is a menu key: swallowed in CN_KEYDOWN.
    item->ShortCut = ShortCut('D', {ssCtrl});
    a->SetFocus();
    Fixed().SetKeyDown(VK_CONTROL, true);
    TheRecorder().Take();
    vcl::input::InjectKey('D', true, "\x04");
    Fixed().SetKeyDown(VK_CONTROL, false);
    vcl::DrainPostedMessages();
    EXPECT_EQ(clicked, 2);
    EXPECT_EQ(TheRecorder().Take(), (Log{{"A", CN_KEYDOWN}}));
    SetMenuPresenter(old);
}

// A menu whose loop took the focus from the window it stands over: the item chosen acts with the
// focus given back to the field the user was in, but only while that field can still take it (a
// field hidden or disabled meanwhile, or on a hidden form, is not focused again).
TEST_F(VclInputTest, AChosenItemActsInTheFieldTheMenuTookTheFocusFromWhileItCanTakeIt)
{
    const std::pair<const char*, std::function<void()>> meanwhile[] = {
        {"nothing", [] {}},
        {"the field hidden", [&] { a->Hide(); }},
        {"the field disabled", [&] { a->SetEnabled(false); }},
        {"the form hidden", [&] { form->Hide(); }},
    };
    for (const auto& m : meanwhile) {
        const std::function<void()>& change = m.second;
        SCOPED_TRACE(m.first);
        a->Show();
        a->SetEnabled(true);
        ASSERT_TRUE(Activate(form));
        auto* menu = new TPopupMenu(form);
        auto* item = new TMenuItem(menu);
        item->Caption = "Do";
        HWND focusedAtClick = nullptr;
        int clicks = 0;
        item->OnClick = [&](rtl::TObject*) {
            ++clicks;
            focusedAtClick = ::GetFocus();
        };
        menu->Items()->Add(item);
        a->SetFocus();
        ASSERT_EQ(::GetFocus(), a->Handle());
        const TMenuPresenter old = SetMenuPresenter([&](TPopupMenu* m, TPoint) {
            ::SetFocus(nullptr);   // the menu's own loop takes the focus
            change();
            return m->Items()->Items(0);
        });
        menu->Popup(20, 20);
        SetMenuPresenter(old);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(focusedAtClick, &m == &meanwhile[0] ? a->Handle() : HWND(nullptr));
        menu->Free();
    }
}

} // namespace

namespace {

// Bringing a child to the front changes only the z order: the child keeps its parent and its
// window.
TEST_F(VclInputTest, BringToFrontKeepsParentAndWindow)
{
    form->Show();
    const HWND before = a->Handle();
    ASSERT_EQ(form->Controls(0), a);
    a->BringToFront();
    EXPECT_EQ(a->Parent(), form);
    EXPECT_EQ(form->ControlCount(), 2);
    EXPECT_EQ(form->Controls(1), a);
    EXPECT_EQ(a->Handle(), before);
}

}  // namespace
