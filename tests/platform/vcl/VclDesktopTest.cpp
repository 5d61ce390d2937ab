// The program-wide services driven by real Qt events: cursors on hover, popups that never take
// the activation and close through the hooks, the application's activation, capture outside
// our windows, the keyboard hook, and the look-ahead into the message queue.
#include "VclTestSupport.h"

#include "platform/vcl/ControlHost.h"
#include "platform/vcl/Desktop.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/common/LookWaits.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/SeededWalk.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <array>
#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace {

class VclDesktopTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        form = new ProbeForm(nullptr, "F");
        form->SetBounds(100, 100, 300, 200);
        a = new ProbeControl(form, "A");
        a->SetBounds(10, 10, 60, 40);
        a->SetParent(form);
        b = new ProbeControl(form, "B");
        b->SetBounds(100, 10, 60, 40);
        b->SetParent(form);
    }
    void TearDown() override
    {
        // The tests' message probes capture their locals, which are gone by now: the windows'
        // last messages during the teardown must not reach them.
        if (form) {
            form->OnMessage = nullptr;
            a->OnMessage = nullptr;
            b->OnMessage = nullptr;
            form->Free();
        }
    }
    ProbeForm* form = nullptr;
    ProbeControl* a = nullptr;
    ProbeControl* b = nullptr;
    class LoopInsideALookAhead;
};

class Painted : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

TEST_F(VclDesktopTest, TheCursorOfTheControlUnderThePointerShowsOnHover)
{
    ASSERT_TRUE(Activate(form));
    a->SetCursor(crIBeam);
    b->SetCursor(crHandPoint);
    // A registered cursor id (a drawn cursor) on a graphic child: its parent's window shows it.
    QPixmap picture(16, 16);
    picture.fill(Qt::black);
    constexpr TCursor crRegistered = 3001;
    Screen->SetCursors(crRegistered, vcl::CursorHandleOf(QCursor(picture, 0, 0)));
    auto* g = new Painted(form);
    g->SetBounds(200, 10, 40, 40);
    g->SetParent(form);
    g->SetCursor(crRegistered);
    int setCursors = 0;
    a->OnMessage = [&](TMessage& m) { setCursors += m.Msg == WM_SETCURSOR; };

    PointerTo(a->Peer(), QPoint(5, 5));
    EXPECT_EQ(a->Peer()->cursor().shape(), Qt::IBeamCursor);
    EXPECT_GE(setCursors, 1);
    PointerTo(b->Peer(), QPoint(5, 5));
    EXPECT_EQ(b->Peer()->cursor().shape(), Qt::PointingHandCursor);
    PointerTo(form->Peer(), QPoint(210, 20));
    EXPECT_EQ(form->Peer()->cursor().shape(), Qt::BitmapCursor);
    PointerTo(form->Peer(), QPoint(250, 150));
    EXPECT_EQ(form->Peer()->cursor().shape(), Qt::ArrowCursor);
    // A change while the pointer rests on the control shows at once.
    PointerTo(a->Peer(), QPoint(6, 6));
    a->SetCursor(crSizeWE);
    EXPECT_EQ(a->Peer()->cursor().shape(), Qt::SizeHorCursor);
}

// A popup of the kind the editors open: it never takes the activation.
class NoActivatePopup : public Probe<TForm> {
public:
    using Probe<TForm>::Probe;

protected:
    void CreateParams(TCreateParams& params) override
    {
        TForm::CreateParams(params);
        params.Style &= ~WS_CAPTION;
        params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_TOPMOST;
    }
};

// The hook of a popup unit: a press outside the popup closes it.
struct PopupCloser {
    static inline TForm* popup = nullptr;
    static inline std::vector<HWND> seen;
    static LRESULT Proc(int code, WPARAM msg, LPARAM lParam)
    {
        const auto& mh = *reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
        if (code == HC_ACTION && (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)) {
            seen.push_back(mh.hwnd);
            if (popup && popup->Visible() && !(popup->HandleAllocated() && mh.hwnd == popup->Handle()))
                popup->Hide();
        }
        return 0;
    }
};

TEST_F(VclDesktopTest, APopupNeverTakesTheFocusAndClosesOnAPressElsewhere)
{
    a->TabStop = true;
    ASSERT_TRUE(Activate(form));
    a->SetFocus();
    auto* popup = new NoActivatePopup(nullptr, "P");
    popup->BorderStyle = bsNone;
    popup->SetBounds(110, 160, 120, 80);
    QPushButton plain("plain");
    plain.setGeometry(500, 100, 80, 30);
    plain.show();
    ASSERT_TRUE(SpinUntil([&] { return plain.isVisible(); }));
    ASSERT_TRUE(Activate(form));
    ASSERT_TRUE(a->Focused());

    PopupCloser::popup = popup;
    PopupCloser::seen.clear();
    HHOOK hook = vcl::SetWindowsHookEx(WH_MOUSE, &PopupCloser::Proc);
    auto reopen = [&] {
        popup->Show();
        Settle();
        EXPECT_TRUE(popup->Peer()->isVisible());
        EXPECT_TRUE(a->Focused());
        EXPECT_TRUE(form->Active());
        EXPECT_EQ(QApplication::activeWindow(), form->Peer());
    };

    reopen();
    EXPECT_TRUE(popup->Peer()->windowFlags().testFlag(Qt::FramelessWindowHint));
    // A click inside the popup: its own message, and the focus stays with the editor.
    TheRecorder().Take();
    QTest::mouseClick(popup->Peer(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(popup->Visible());
    EXPECT_TRUE(a->Focused());
    const auto log = TheRecorder().Take();
    EXPECT_NE(std::find(log.begin(), log.end(), Recorded{"P", WM_LBUTTONDOWN}), log.end());

    // A click on the owner closes it, and the owner gets its click.
    QTest::mouseClick(a->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(popup->Visible());
    ASSERT_FALSE(PopupCloser::seen.empty());
    EXPECT_EQ(PopupCloser::seen.back(), a->Handle());
    std::vector<Recorded> buttons;
    for (const auto& r : TheRecorder().Take())
        if (r.msg == WM_LBUTTONDOWN || r.msg == WM_LBUTTONUP)
            buttons.push_back(r);
    EXPECT_EQ(buttons, (std::vector<Recorded>{{"A", WM_LBUTTONDOWN}, {"A", WM_LBUTTONUP}}));

    // A click on a plain Qt widget beside it reaches the hook too (no window of ours).
    reopen();
    int clicked = 0;
    QObject::connect(&plain, &QPushButton::clicked, [&] { ++clicked; });
    QTest::mouseClick(&plain, Qt::LeftButton);
    EXPECT_FALSE(popup->Visible());
    EXPECT_EQ(PopupCloser::seen.back(), nullptr);
    EXPECT_EQ(clicked, 1);

    vcl::UnhookWindowsHookEx(hook);
    PopupCloser::popup = nullptr;
    popup->Free();
}

TEST_F(VclDesktopTest, TheApplicationsDeactivationReachesEveryForm)
{
    ASSERT_TRUE(Activate(form));
    std::vector<WPARAM> activateApp;
    form->OnMessage = [&](TMessage& m) {
        if (m.Msg == WM_ACTIVATEAPP)
            activateApp.push_back(m.WParam);
    };
    int deactivations = 0;
    Application->OnDeactivate = [&](rtl::TObject*) { ++deactivations; };
    a->SetMouseCapture(true);
    ApplicationStateFromWindowSystem(false);
    ASSERT_TRUE(SpinUntil([&] { return !activateApp.empty(); }));
    EXPECT_EQ(activateApp, std::vector<WPARAM>{0});
    EXPECT_EQ(deactivations, 1);
    EXPECT_FALSE(vcl::ApplicationActive());
    EXPECT_EQ(GetCapture(), nullptr);
    ApplicationStateFromWindowSystem(true);
    ASSERT_TRUE(SpinUntil([&] { return activateApp.size() == 2; }));
    EXPECT_EQ(activateApp.back(), 1u);
    Application->OnDeactivate = nullptr;
}

// Notices of activation can reach the windows out of order. Qt tells the window it activates first
// and the one it deactivates after; when a handler of the first lets another activation through (a
// click or a notice of the window system taken in by a loop the handler runs), that one is told in
// full before Qt tells the rest of the first: a deactivation of the window that is active by now.
// Whatever the order, a form is active exactly when its window is the one Qt holds active.
const walk::Walk kNoticeOrder("NOTICE_ORDER", "VclDesktopTest.EachFormIsActiveExactlyWhenItsWindowIsWhateverTheOrderOfTheNotices",
                               {.seedBits = 32});

TEST_F(VclDesktopTest, EachFormIsActiveExactlyWhenItsWindowIsWhateverTheOrderOfTheNotices)
{
    std::vector<TForm*> forms = {form};
    for (const char* name : {"O1", "O2"}) {
        auto* f = new ProbeForm(nullptr, name);
        f->SetBounds(450 + 160 * int(forms.size()), 100, 140, 80);
        f->Show();
        forms.push_back(f);
    }
    std::mt19937 random;
    std::string log;
    // What comes inside a handler: nothing, the loop run, or another window's activation (its
    // notice, or a click on it) let through by the loop.
    int depth = 0;
    const auto inside = [&](rtl::TObject* sender) {
        if (depth > 1)
            return;
        ++depth;
        const std::size_t n = random() % forms.size();
        switch (random() % 4) {
        case 1:
            Application->ProcessMessages();
            break;
        case 2:
            log += " (inside, the window system activates " + std::to_string(n) + ")";
            QApplication::setActiveWindow(forms[n]->Peer());
            break;
        case 3:
            log += " (inside, a click on " + std::to_string(n) + ")";
            QTest::mouseClick(forms[n]->Peer(), Qt::LeftButton, {}, QPoint(100, 50));
            break;
        default: break;
        }
        --depth;
    };
    for (TForm* f : forms)
        f->OnActivate = f->OnDeactivate = inside;
    kNoticeOrder.Run(walk::Range(1, 6), [&](walk::Seed seed, walk::Log& steps) {
        random.seed(std::uint32_t(seed));
        // The handlers stay out of the way of the start.
        depth = 2;
        EXPECT_TRUE(Activate(form)) << "seed " << seed << ", after:" << log;
        depth = 0;
        for (int step = 0; step < 12 && !HasFailure(); ++step) {
            // One or two activations at once: a click on a form, the program showing it again, or
            // the window system's own.
            log.clear();
            for (int asks = 1 + int(random() % 2); asks > 0; --asks) {
                const std::size_t n = random() % forms.size();
                switch (random() % 3) {
                case 0:
                    log += " a click on " + std::to_string(n);
                    QTest::mouseClick(forms[n]->Peer(), Qt::LeftButton, {}, QPoint(100, 50));
                    break;
                case 1:
                    log += " form " + std::to_string(n) + " shown";
                    forms[n]->Show();
                    break;
                default:
                    log += " the window system activates " + std::to_string(n);
                    forms[n]->Peer()->windowHandle()->requestActivate();
                }
            }
            Settle();
            steps.Step("step " + std::to_string(step) + ":" + log);
            TForm* active = nullptr;
            for (std::size_t n = 0; n < forms.size(); ++n) {
                const bool qtActive = QApplication::activeWindow() == forms[n]->Peer();
                EXPECT_EQ(forms[n]->Active(), qtActive) << "seed " << seed << ", step " << step << ":" << log << "; form " << n;
                if (qtActive)
                    active = forms[n];
            }
            EXPECT_EQ(Screen->ActiveForm(), active) << "seed " << seed << ", step " << step << ":" << log;
            // The keys go to the active form.
            if (TWinControl* focused = FindControl(::GetFocus())) {
                EXPECT_EQ(GetParentForm(focused), active) << "seed " << seed << ", step " << step << ":" << log;
            }
        }
        return std::string();
    });
    for (TForm* f : forms)
        f->OnActivate = f->OnDeactivate = nullptr;
    forms[1]->Free();
    forms[2]->Free();
}

TEST_F(VclDesktopTest, APressInAnInactiveFormActivatesItThroughMouseActivate)
{
    ASSERT_TRUE(Activate(form));
    auto* other = new ProbeForm(nullptr, "O");
    other->SetBounds(500, 300, 200, 100);
    other->Show();
    ASSERT_TRUE(Activate(form));
    ASSERT_FALSE(other->Active());
    std::vector<UINT> seen;
    other->OnMessage = [&](TMessage& m) {
        if (m.Msg == WM_MOUSEACTIVATE || m.Msg == WM_LBUTTONDOWN)
            seen.push_back(m.Msg);
    };
    QTest::mouseClick(other->Peer(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(SpinUntil([&] { return other->Active(); }));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_MOUSEACTIVATE, WM_LBUTTONDOWN}));
    // Answering "activate and eat" activates without the press.
    ASSERT_TRUE(Activate(form));
    seen.clear();
    other->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_MOUSEACTIVATE) {
            m.Result = MA_ACTIVATEANDEAT;
            return;
        }
        other->WndProc(m);
    };
    QTest::mouseClick(other->Peer(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(SpinUntil([&] { return other->Active(); }));
    EXPECT_TRUE(seen.empty());
    other->Free();
}

TEST_F(VclDesktopTest, TheCaptureSeesMovesOutsideItsWindow)
{
    ASSERT_TRUE(Activate(form));
    // A window that a window manager would activate as it maps, after the form's activation,
    // and the form's deactivation ends the capture: it shows without taking the activation.
    QLineEdit plain;
    plain.setAttribute(Qt::WA_ShowWithoutActivating);
    plain.setGeometry(600, 400, 100, 24);
    plain.show();
    ASSERT_TRUE(Exposed(&plain));
    ASSERT_TRUE(Activate(form));
    std::vector<TPoint> moves;
    a->OnMessage = [&](TMessage& m) {
        if (m.Msg == WM_MOUSEMOVE)
            moves.push_back({XFromLParam(m.LParam), YFromLParam(m.LParam)});
    };
    SetCapture(a->Handle());
    // Over another control of ours and over a plain widget of another window.
    PointerTo(b->Peer(), QPoint(5, 5));
    PointerTo(&plain, QPoint(10, 5));
    ReleaseCapture();
    PointerTo(&plain, QPoint(20, 5));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], a->ScreenToClient(b->ClientToScreen({5, 5})));
    const QPoint g = plain.mapToGlobal(QPoint(10, 5));
    EXPECT_EQ(moves[1], a->ScreenToClient({g.x(), g.y()}));
}

struct KeyWatch {
    static inline std::vector<std::pair<WPARAM, bool>> keys;
    static inline bool swallowX = false;
    static LRESULT Proc(int, WPARAM vk, LPARAM data)
    {
        keys.push_back({vk, (data & (LPARAM(1) << 31)) == 0});
        return swallowX && vk == 'X' ? 1 : 0;
    }
};

TEST_F(VclDesktopTest, TheKeyboardHookSeesKeysOfPlainWidgetsAndMaySwallowThem)
{
    QLineEdit plain;
    plain.show();
    plain.activateWindow();
    QApplication::setActiveWindow(&plain);
    plain.setFocus();
    ASSERT_TRUE(SpinUntil([&] { return plain.hasFocus(); }));
    KeyWatch::keys.clear();
    KeyWatch::swallowX = true;
    HHOOK hook = vcl::SetWindowsHookEx(WH_KEYBOARD, &KeyWatch::Proc);
    QTest::keyClick(&plain, Qt::Key_A);
    QTest::keyClick(&plain, Qt::Key_X);
    vcl::UnhookWindowsHookEx(hook);
    EXPECT_EQ(KeyWatch::keys, (std::vector<std::pair<WPARAM, bool>>{{'A', true}, {'A', false}, {'X', true}, {'X', false}}));
    EXPECT_EQ(plain.text(), "a");
}

TEST_F(VclDesktopTest, PeekMessageSeesPostedMessagesAndPendingKeys)
{
    a->TabStop = true;
    ASSERT_TRUE(Activate(form));
    a->SetFocus();
    TheRecorder().Take();
    vcl::PostMessage(b->Handle(), WM_USER, 7);
    MSG m;
    ASSERT_TRUE(vcl::PeekMessage(m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, b->Handle());
    EXPECT_EQ(m.message, UINT(WM_USER));
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(vcl::PeekMessage(m, a->Handle(), 0, 0, PM_NOREMOVE));

    // A key Qt has not delivered yet: the look-ahead finds it, in order behind the posted one.
    QCoreApplication::postEvent(a->Peer(), new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
    ASSERT_TRUE(vcl::PeekMessage(m, a->Handle(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(m.wParam, WPARAM('B'));
    EXPECT_TRUE(vcl::TranslateMessage(m));
    vcl::DispatchMessage(m);
    EXPECT_TRUE(vcl::PeekMessage(m, a->Handle(), WM_CHAR, WM_CHAR, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, WPARAM(u'b'));
    // Nothing was handled before the look-ahead let it go: the posted message, then the char.
    EXPECT_EQ(TheRecorder().Take(), (std::vector<Recorded>{{"A", WM_KEYDOWN}}));
    SpinUntil([] { return vcl::PendingMessageCount() == 0; });
    EXPECT_EQ(TheRecorder().Take(), (std::vector<Recorded>{{"B", WM_USER}, {"A", CN_CHAR}, {"A", WM_CHAR}}));

    // GetMessage waits for what comes next.
    QObject timers;
    QTimer::singleShot(10, &timers, [&] { vcl::PostMessage(a->Handle(), WM_USER + 1); });
    ASSERT_TRUE(vcl::GetMessage(m, nullptr, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_USER + 1));
    vcl::PostQuitMessage(3);
    EXPECT_FALSE(vcl::GetMessage(m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 3u);
}

// Keys typed ahead wait in the queue while a loop reads it (a control eating the characters of
// the key it took): taken out later, by the drain or by a loop of the program's, each comes after
// what was posted before it is taken (the characters of the key before, the steps their handling
// posted) and goes to the window that has the focus then. Here the character of the first key
// moves the focus on, as a grid opens the editor a typed character starts: the second key is
// typed there.
TEST_F(VclDesktopTest, KeysALookAheadTookComeAfterWhatWasPostedAndGoWhereTheFocusIsThen)
{
    a->TabStop = true;
    b->TabStop = true;
    ASSERT_TRUE(Activate(form));
    const auto keysAndSteps = [] {
        std::vector<Recorded> r;
        for (const Recorded& m : TheRecorder().Take())
            if (m.msg == WM_KEYDOWN || m.msg == WM_KEYUP || m.msg == WM_CHAR || m.msg == WM_USER + 1)
                r.push_back(m);
        return r;
    };
    for (const bool drained : {true, false}) {
        SCOPED_TRACE(drained ? "drained after the look-ahead" : "taken out by the program's loop");
        a->SetFocus();
        ASSERT_EQ(GetFocus(), a->Handle());
        a->OnMessage = [this](TMessage& m) {
            if (m.Msg == WM_CHAR && m.WParam == WPARAM(u'x')) {
                b->SetFocus();
                vcl::PostMessage(b->Handle(), WM_USER + 1);
            }
        };
        TheRecorder().Take();
        for (const auto& [key, text] : {std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_Y, "y"}}) {
            QCoreApplication::postEvent(a->Peer(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(a->Peer(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        }
        MSG msg;
        EXPECT_FALSE(vcl::PeekMessage(msg, nullptr, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
        ASSERT_TRUE(keysAndSteps().empty()) << "the keys wait while the queue is read";
        if (drained) {
            vcl::DrainPostedMessages();
        } else {
            while (vcl::PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
                vcl::TranslateMessage(msg);
                vcl::DispatchMessage(msg);
            }
        }
        EXPECT_TRUE(SpinUntil([] { return vcl::PendingMessageCount() == 0; }));
        EXPECT_EQ(keysAndSteps(), (std::vector<Recorded>{{"A", WM_KEYDOWN},
                                                         {"A", WM_CHAR},
                                                         {"B", WM_USER + 1},
                                                         {"B", WM_KEYUP},
                                                         {"B", WM_KEYDOWN},
                                                         {"B", WM_CHAR},
                                                         {"B", WM_KEYUP}}));
        a->OnMessage = nullptr;
    }
}

// An input method's commit that arrives while a loop reads the queue ahead, behind keys that wait
// there, waits behind them too: taken out by the drain or by the program's loop, the word is
// typed after the keys typed before it and before those typed after it, where the focus is at its
// turn (the first key's character moved the focus on).
TEST_F(VclDesktopTest, ACommitALookAheadTookComesAfterTheKeysBeforeItWhereTheFocusIsThen)
{
    a->TabStop = true;
    b->TabStop = true;
    ASSERT_TRUE(Activate(form));
    const auto typing = [] {
        std::vector<Recorded> r;
        for (const Recorded& m : TheRecorder().Take())
            if (m.msg == WM_KEYDOWN || m.msg == WM_CHAR)
                r.push_back(m);
        return r;
    };
    std::u16string typed;
    for (const bool drained : {true, false}) {
        SCOPED_TRACE(drained ? "drained after the look-ahead" : "taken out by the program's loop");
        a->SetFocus();
        ASSERT_EQ(GetFocus(), a->Handle());
        typed.clear();
        for (ProbeControl* c : {a, b})
            c->OnMessage = [this, c, &typed](TMessage& m) {
                if (m.Msg != WM_CHAR)
                    return;
                typed += char16_t(m.WParam);
                if (c == a && m.WParam == WPARAM(u'x'))
                    b->SetFocus();
            };
        TheRecorder().Take();
        const auto key = [this](Qt::Key k, const char* text) {
            QCoreApplication::postEvent(a->Peer(), new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, text));
            QCoreApplication::postEvent(a->Peer(), new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, text));
        };
        key(Qt::Key_X, "x");
        auto* commit = new QInputMethodEvent;
        commit->setCommitString(QStringLiteral("中文"));
        QCoreApplication::postEvent(a->Peer(), commit);
        key(Qt::Key_Y, "y");
        MSG msg;
        EXPECT_FALSE(vcl::PeekMessage(msg, nullptr, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
        ASSERT_TRUE(typing().empty()) << "the keys and the commit wait while the queue is read";
        if (drained) {
            vcl::DrainPostedMessages();
        } else {
            while (vcl::PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
                EXPECT_NE(msg.message, UINT(WM_IME_COMPOSITION)) << "handed out as a message";
                vcl::TranslateMessage(msg);
                vcl::DispatchMessage(msg);
            }
        }
        EXPECT_TRUE(SpinUntil([] { return vcl::PendingMessageCount() == 0; }));
        EXPECT_EQ(typed, u"x中文y");
        EXPECT_EQ(typing(), (std::vector<Recorded>{{"A", WM_KEYDOWN},
                                                   {"A", WM_CHAR},
                                                   {"B", WM_CHAR},
                                                   {"B", WM_CHAR},
                                                   {"B", WM_KEYDOWN},
                                                   {"B", WM_CHAR}}));
        a->OnMessage = b->OnMessage = nullptr;
    }
}

// A key that arrives while a loop reads the queue ahead is handled after the look-ahead, when the
// user may have let go of its modifier already: it is handled with the modifiers it was typed
// with, by every road the look-ahead hands it on, as a key handled at once is.
TEST_F(VclDesktopTest, AKeyTakenInALookAheadKeepsTheModifiersItWasTypedWith)
{
    enum class Road { AtOnce, DrainedAfterTheLookAhead, TakenByTheLoop };
    struct Mod {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifier mod;
        int vk;
    };
    const Mod mods[] = {{"Alt", Qt::Key_Alt, Qt::AltModifier, VK_MENU},
                        {"Shift", Qt::Key_Shift, Qt::ShiftModifier, VK_SHIFT},
                        {"Ctrl", Qt::Key_Control, Qt::ControlModifier, VK_CONTROL}};
    const auto down = [](int vk) { return vcl::System().GetKeyState(vk) < 0; };
    a->TabStop = true;
    ASSERT_TRUE(Activate(form));
    a->SetFocus();
    ASSERT_EQ(GetFocus(), a->Handle());
    for (Road road : {Road::AtOnce, Road::DrainedAfterTheLookAhead, Road::TakenByTheLoop}) {
        for (const Mod& m : mods) {
            const std::string what = std::string(m.name) + "+F2, road " + std::to_string(int(road));
            // Which modifiers were down when the F2 reached the window.
            std::vector<std::array<bool, 3>> seen;
            a->OnMessage = [&](TMessage& msg) {
                if ((msg.Msg == WM_KEYDOWN || msg.Msg == WM_SYSKEYDOWN) && msg.WParam == VK_F2)
                    seen.push_back({down(VK_MENU), down(VK_SHIFT), down(VK_CONTROL)});
            };
            // The modifier, the key with it, the key's release, the modifier's release.
            const auto events = [&] {
                return std::vector<QKeyEvent*>{new QKeyEvent(QEvent::KeyPress, m.key, m.mod),
                                               new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, m.mod),
                                               new QKeyEvent(QEvent::KeyRelease, Qt::Key_F2, m.mod),
                                               new QKeyEvent(QEvent::KeyRelease, m.key, Qt::NoModifier)};
            };
            MSG msg;
            switch (road) {
            case Road::AtOnce:
                for (QKeyEvent* e : events()) {
                    QCoreApplication::sendEvent(a->Peer(), e);
                    delete e;
                }
                break;
            case Road::DrainedAfterTheLookAhead:
                for (QKeyEvent* e : events())
                    QCoreApplication::postEvent(a->Peer(), e);
                // A look for what is not there lets Qt deliver all four into the queue.
                EXPECT_FALSE(vcl::PeekMessage(msg, a->Handle(), WM_USER + 5, WM_USER + 5, PM_NOREMOVE)) << what;
                EXPECT_TRUE(seen.empty()) << what;
                EXPECT_FALSE(down(m.vk)) << what << ": the user let go of it";
                vcl::DrainPostedMessages();
                break;
            case Road::TakenByTheLoop:
                for (QKeyEvent* e : events())
                    QCoreApplication::postEvent(a->Peer(), e);
                while (vcl::PeekMessage(msg, a->Handle(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
                    vcl::TranslateMessage(msg);
                    vcl::DispatchMessage(msg);
                }
                break;
            }
            const std::array<bool, 3> expected{m.vk == VK_MENU, m.vk == VK_SHIFT, m.vk == VK_CONTROL};
            ASSERT_EQ(seen.size(), 1u) << what;
            EXPECT_EQ(seen[0], expected) << what;
            // The modifier is up again once its release was handled.
            EXPECT_FALSE(down(m.vk)) << what;
            SpinUntil([] { return vcl::PendingMessageCount() == 0; });
            a->OnMessage = nullptr;
        }
    }
    // A key handled at once after keys the look-ahead queued has the state of its own moment:
    // the queued Shift+F2 does not lend it the Shift.
    std::vector<bool> shifted;
    a->OnMessage = [&](TMessage& msg) {
        if (msg.Msg == WM_KEYDOWN && msg.WParam == VK_F2)
            shifted.push_back(down(VK_SHIFT));
    };
    QCoreApplication::postEvent(a->Peer(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier));
    QCoreApplication::postEvent(a->Peer(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::ShiftModifier));
    QCoreApplication::postEvent(a->Peer(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_F2, Qt::ShiftModifier));
    QCoreApplication::postEvent(a->Peer(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier));
    MSG msg;
    EXPECT_FALSE(vcl::PeekMessage(msg, a->Handle(), WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
    QKeyEvent plainF2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(a->Peer(), &plainF2);
    EXPECT_EQ(shifted, (std::vector<bool>{true, false}));
    a->OnMessage = nullptr;
}

// A press that arrives while a loop reads the queue ahead waits in the queue, and so may its
// release. The release handled at once after the look-ahead must not overtake the press, and a
// release that waited too goes where the press sent the mouse (an editor it opened took the
// capture): otherwise the holder keeps the mouse with no button down, for good.
TEST_F(VclDesktopTest, APressTakenInALookAheadGetsItsReleaseAfterIt)
{
    ASSERT_TRUE(Activate(form));
    Arrival arrival;
    const auto press = [&] { QTest::mousePress(a->Peer(), Qt::LeftButton, {}, QPoint(6, 6)); };
    const auto release = [&] { QTest::mouseRelease(a->Peer(), Qt::LeftButton, {}, QPoint(6, 6)); };
    const auto buttons = [] {
        std::vector<Recorded> r;
        for (const Recorded& m : TheRecorder().Take())
            if (m.msg == WM_LBUTTONDOWN || m.msg == WM_LBUTTONUP)
                r.push_back(m);
        return r;
    };
    MSG msg;
    for (const bool releaseWaitsToo : {false, true}) {
        for (const bool pressHandsOnTheMouse : {false, true}) {
            const std::string what = std::string(releaseWaitsToo ? "both wait" : "the press waits") +
                                     (pressHandsOnTheMouse ? ", the press gives B the mouse" : "");
            // A takes no mouse of its own then: the capture its press hands on stays with B.
            if (pressHandsOnTheMouse)
                a->ControlStyle.Exclude(csCaptureMouse);
            a->OnMessage = [&](TMessage& m) {
                if (m.Msg == WM_LBUTTONDOWN && pressHandsOnTheMouse)
                    SetCapture(b->Handle());
            };
            // Each press a first click, not the second of a double click.
            vcl::input::ResetClickCount();
            TheRecorder().Take();
            arrival.Post([&] {
                press();
                if (releaseWaitsToo)
                    release();
            });
            EXPECT_FALSE(vcl::PeekMessage(msg, a->Handle(), WM_USER + 5, WM_USER + 5, PM_NOREMOVE)) << what;
            ASSERT_TRUE(buttons().empty()) << what << ": the input waits while the queue is read";
            if (releaseWaitsToo)
                vcl::DrainPostedMessages();
            else
                release();
            EXPECT_EQ(buttons(), (std::vector<Recorded>{{"A", WM_LBUTTONDOWN}, {pressHandsOnTheMouse ? "B" : "A", WM_LBUTTONUP}})) << what;
            EXPECT_EQ(GetCapture(), nullptr) << what << ": the button is up, nobody holds the mouse";
            SpinUntil([] { return vcl::PendingMessageCount() == 0; });
            EXPECT_EQ(GetCapture(), nullptr) << what;
            a->OnMessage = nullptr;
            a->ControlStyle.Include(csCaptureMouse);
            ReleaseCapture();
        }
    }
}

// A loop that starts while the program reads the queue ahead (a handler Qt calls from inside the
// look-ahead runs it): the user types into that loop's window, and the loop must end by it. The
// key typed into the form just before the loop began was the look-ahead's: it reaches the form
// after the loop, not inside it.
class VclDesktopTest::LoopInsideALookAhead {
public:
    enum class Inner { ModalForm, OurBox, QtDialog, PlainEventLoop, PopupLoop };

    explicit LoopInsideALookAhead(VclDesktopTest& test) : t_(test)
    {
        t_.a->TabStop = true;
        t_.a->OnMessage = [this](TMessage& m) { Typed(m, formChars_); };
    }
    ~LoopInsideALookAhead() { t_.a->OnMessage = nullptr; }
    LoopInsideALookAhead(const LoopInsideALookAhead&) = delete;
    LoopInsideALookAhead& operator=(const LoopInsideALookAhead&) = delete;

    void Play(Inner inner)
    {
        static const char* const names[] = {"a modal form", "our box", "a Qt dialog", "a plain QEventLoop", "a popup's loop"};
        SCOPED_TRACE(names[int(inner)]);
        ASSERT_TRUE(Activate(t_.form));
        t_.a->SetFocus();
        formChars_.clear();
        ended_ = false;
        arrival_.act = [this, inner, name = names[int(inner)]] {
            TypeAtTheFocus('q');
            innerRuns_ = true;
            Run(inner, name);
            innerRuns_ = false;
        };
        QCoreApplication::postEvent(&arrival_, new QEvent(QEvent::User));
        MSG msg;
        EXPECT_FALSE(vcl::PeekMessage(msg, t_.a->Handle(), WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
        EXPECT_TRUE(ended_) << "the key typed into the loop did not end it";
        ASSERT_TRUE(SpinUntil([this] { return !formChars_.empty() && formChars_.back().first == 'q'; }))
            << "the key the look-ahead took never reached the form";
        const bool typedIntoTheForm = inner == Inner::PlainEventLoop || inner == Inner::PopupLoop;
        using Chars = std::vector<std::pair<char, bool>>;
        EXPECT_EQ(formChars_, typedIntoTheForm ? (Chars{{'x', true}, {'q', false}}) : (Chars{{'q', false}}))
            << "the form's keys: the loop's own while it ran, the look-ahead's after it";
    }

private:
    struct Arrival : QObject {
        std::function<void()> act;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            act();
            return true;
        }
    };

    static void TypeAtTheFocus(char key)
    {
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr) << "no widget has the focus to type '" << key << "' into";
        if (focus)
            QTest::keyClick(focus, key);
    }
    // A character the window got, and whether the inner loop ran then; 'x' ends the inner loop.
    void Typed(const TMessage& m, std::vector<std::pair<char, bool>>& chars)
    {
        if (m.Msg != WM_CHAR)
            return;
        chars.emplace_back(char(m.WParam), innerRuns_);
        if (m.WParam == 'x' && stop_) {
            ended_ = true;
            stop_();
        }
    }
    void Run(Inner inner, const char* name)
    {
        std::vector<std::pair<char, bool>> innerChars;
        const auto typeX = [](QWidget* box) { testmodal::KeyInBox(box, Qt::Key_X); };
        switch (inner) {
        case Inner::ModalForm: {
            auto* modal = new ProbeForm(nullptr, "modal");
            modal->SetBounds(150, 150, 200, 120);
            auto* c = new ProbeControl(modal, "M");
            c->SetBounds(10, 10, 60, 40);
            c->TabStop = true;
            c->SetParent(modal);
            modal->SetActiveControl(c);
            c->OnMessage = [this, &innerChars](TMessage& m) { Typed(m, innerChars); };
            stop_ = [modal] { modal->SetModalResult(mrOk); };
            const testmodal::TModalAnswer answer(name, typeX);
            modal->ShowModal();
            c->OnMessage = nullptr;
            modal->Free();
            break;
        }
        case Inner::OurBox: {
            const testmodal::TModalAnswer answer(name, [](QWidget* box) { testmodal::KeyInBox(box, Qt::Key_Return); });
            ended_ = ShowMessageDialog(CreateMessageDialog("串口已断开", mtWarning, TMsgDlgButtons{mbOK})) == mrOk;
            break;
        }
        case Inner::QtDialog: {
            QDialog dialog(t_.form->Peer());
            auto* host = new vcl::TControlHost(&dialog);
            (new QVBoxLayout(&dialog))->addWidget(host);
            auto* c = new ProbeControl(host->Form(), "hosted");
            c->TabStop = true;
            c->OnMessage = [this, &innerChars](TMessage& m) { Typed(m, innerChars); };
            host->SetControl(c);
            dialog.resize(200, 120);
            stop_ = [&dialog] { dialog.accept(); };
            const testmodal::TModalAnswer answer(name, typeX);
            dialog.exec();
            c->OnMessage = nullptr;
            break;
        }
        case Inner::PlainEventLoop: {
            QEventLoop loop;
            stop_ = [&loop] { loop.quit(); };
            testmodal::TModalAnswer answer(name);
            answer.Loop([&loop] { return loop.isRunning(); }, stop_).Then([] { TypeAtTheFocus('x'); });
            loop.exec();
            break;
        }
        case Inner::PopupLoop: {
            bool running = true;
            stop_ = [&running] { running = false; };
            testmodal::TModalAnswer answer(name);
            answer.Loop([&running] { return running; }, stop_).Then([] { TypeAtTheFocus('x'); });
            while (running)
                Application->HandleMessage();
            break;
        }
        }
        stop_ = nullptr;
    }

    VclDesktopTest& t_;
    Arrival arrival_;
    std::function<void()> stop_;
    std::vector<std::pair<char, bool>> formChars_;
    bool innerRuns_ = false;
    bool ended_ = false;
};

// Every kind of loop: ours run modally, our box, a Qt dialog (holding a control of ours), a plain
// QEventLoop, and a loop turning our own turns as a popup's does.
TEST_F(VclDesktopTest, ALoopStartedInsideALookAheadTakesItsInputAtOnce)
{
    using Inner = LoopInsideALookAhead::Inner;
    LoopInsideALookAhead run(*this);
    for (Inner inner : {Inner::ModalForm, Inner::OurBox, Inner::QtDialog, Inner::PlainEventLoop, Inner::PopupLoop}) {
        run.Play(inner);
        if (HasFatalFailure())
            return;
    }
}

TEST(VclRegisteredMessages, TheSameNameGivesTheSameNumber)
{
    const UINT a = vcl::RegisterWindowMessage("{B2CE3777-44D8-4998-9701-47BBBC10B656}");
    const UINT b = vcl::RegisterWindowMessage("{B2CE3777-44D8-1321-4656-12C54AA613BB}");
    EXPECT_GE(a, 0xC000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(vcl::RegisterWindowMessage("{B2CE3777-44D8-4998-9701-47BBBC10B656}"), a);
    EXPECT_EQ(vcl::RegisterWindowMessage(""), 0u);
}

} // namespace

namespace {

int CountPixels(TWinControl* c, const TRect& r, TColor color)
{
    c->Perform(WM_PAINT);
    const TColor want = TColor(ColorToRGB(color));
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += TColor(gdi::PixelToColor(c->Surface().Pixel(x, y))) == want;
    return n;
}

TEST_F(VclDesktopTest, TheHintWindowPaintsItsText)
{
    auto* hint = new THintWindow(form);
    const std::string text = "Hint 电表设置";
    TRect r = hint->CalcHintRect(300, text);
    EXPECT_GT(r.Width(), 6 + 40);
    EXPECT_GT(r.Height(), 2 + 8);
    r = {r.Left + 50, r.Top + 60, r.Right + 50, r.Bottom + 60};
    hint->ActivateHint(r, text);
    ASSERT_TRUE(hint->Peer()->isVisible());
    EXPECT_EQ(hint->Peer()->windowType(), Qt::ToolTip);
    const TRect inside{2, 2, r.Width() - 1, r.Height() - 1};
    // The text is smoothed: its ink is every pixel nearer the text colour than the background.
    auto ink = [&](const TRect& area) {
        hint->Perform(WM_PAINT);
        const TColor text = TColor(ColorToRGB(clInfoText)), back = TColor(ColorToRGB(clInfoBk));
        auto distance = [](TColor a, TColor b) {
            int d = 0;
            for (int shift : {0, 8, 16})
                d += std::abs(int((unsigned(a) >> shift) & 0xFF) - int((unsigned(b) >> shift) & 0xFF));
            return d;
        };
        int n = 0;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x) {
                const TColor c = TColor(gdi::PixelToColor(hint->Surface().Pixel(x, y)));
                n += distance(c, text) < distance(c, back);
            }
        return n;
    };
    EXPECT_GT(ink(inside), 20);
    EXPECT_GT(CountPixels(hint, inside, clInfoBk), inside.Width() * inside.Height() / 2);
    // The text starts at the left margin and stays inside the measured rectangle.
    EXPECT_GT(ink({2, 1, 7, r.Height() - 1}), 0);
    // A wider text needs a wider window.
    EXPECT_GT(hint->CalcHintRect(300, text + text).Width(), r.Width());
}

class VclHintTest : public VclDesktopTest {
protected:
    void SetUp() override
    {
        VclDesktopTest::SetUp();
        // The pointer comes from outside the form, wherever a test before left it: one left on
        // the spot a test moves to would come from the pixel beside (PointerTo), and a pause as
        // short as this one may end on that pixel on a loaded machine.
        QCursor::setPos(QPoint(20, 20));
        Settle();
        Application->HintPause = 10;
        Application->HintShortPause = 5;
        a->ShowHint = true;
        a->Hint = "电表设置";
        a->WindowProc = [&](TMessage& m) {
            if (m.Msg == CM_HINTSHOW) {
                ++hintShows;
                m.Result = refuse ? 1 : 0;
                return;
            }
            a->WndProc(m);
        };
    }
    void TearDown() override
    {
        Application->CancelHint();
        Application->OnShowHint = nullptr;
        Application->HintPause = 500;
        Application->HintShortPause = 50;
        Application->HintHidePause = 2500;   // a test that stopped early leaves its own
        VclDesktopTest::TearDown();
    }
    bool HintShown() const { return Application->HintWindow() && Application->HintWindow()->Visible(); }
    void HintInABoxOpenedInsideALook(bool boxLooks);
    int hintShows = 0;
    bool refuse = false;
};

TEST_F(VclHintTest, RestingOnAControlShowsItsHintUntilAPress)
{
    ASSERT_TRUE(Activate(form));
    PointerTo(a->Peer(), QPoint(5, 5));
    ASSERT_TRUE(SpinUntil([&] { return HintShown(); }));
    EXPECT_EQ(hintShows, 1);
    THintWindow* w = Application->HintWindow();
    EXPECT_EQ(w->Caption(), "电表设置");
    const TPoint p = a->ClientToScreen({5, 5});
    EXPECT_EQ(w->Left(), p.X);
    EXPECT_GT(w->Top(), p.Y);
    // Moving inside the control keeps it; a press hides it.
    PointerTo(a->Peer(), QPoint(9, 9));
    EXPECT_TRUE(HintShown());
    QTest::mousePress(a->Peer(), Qt::LeftButton, {}, QPoint(9, 9));
    EXPECT_FALSE(HintShown());
    QTest::mouseRelease(a->Peer(), Qt::LeftButton, {}, QPoint(9, 9));
}

TEST_F(VclHintTest, TheControlAndOnShowHintMayChangeOrRefuseTheHint)
{
    ASSERT_TRUE(Activate(form));
    refuse = true;
    PointerTo(a->Peer(), QPoint(5, 5));
    SpinUntil([&] { return hintShows > 0; });
    Settle();
    EXPECT_FALSE(HintShown());
    refuse = false;
    Application->OnShowHint = [](std::string& text, bool& canShow, THintInfo& info) {
        text += "!";
        info.HintPos.Y += 5;
        canShow = true;
    };
    PointerTo(form->Peer(), QPoint(250, 150));
    PointerTo(a->Peer(), QPoint(5, 5));
    ASSERT_TRUE(SpinUntil([&] { return HintShown(); }));
    EXPECT_EQ(Application->HintWindow()->Caption(), "电表设置!");
    // The hide pause ends it.
    Application->CancelHint();
    Application->HintHidePause = 20;
    PointerTo(form->Peer(), QPoint(250, 150));
    PointerTo(a->Peer(), QPoint(6, 6));
    ASSERT_TRUE(SpinUntil([&] { return HintShown(); }));
    EXPECT_TRUE(SpinUntil([&] { return !HintShown(); }));
    Application->HintHidePause = 2500;
}

// A host that wants a fresh hint window frees the application's own: from OnShowHint, from a
// timer of its own while the hint shows, or from its own code outside any event. The application
// forgets it, the press that cancels the hint finds nothing gone, and the next hint shows in a new
// window.
TEST_F(VclHintTest, TheHostFreesTheHintWindowAndTheNextHintMakesANewOne)
{
    ASSERT_TRUE(Activate(form));
    struct Road {
        const char* how;
        std::function<void(bool& freed)> free;
    };
    const auto freeOnce = [](bool& freed) {
        if (THintWindow* w = Application->HintWindow(); w && !freed) {
            freed = true;
            w->Free();
        }
    };
    const auto showAgain = [this] {
        QTest::mouseMove(form->Peer(), QPoint(250, 150));
        QTest::mouseMove(a->Peer(), QPoint(6, 6));
    };
    const Road roads[] = {
        {"its OnShowHint", [&](bool& freed) {
             Application->OnShowHint = [&](std::string&, bool&, THintInfo&) { freeOnce(freed); };
             showAgain();
         }},
        {"a timer while it shows", [&](bool& freed) {
             auto* timer = new TTimer(form);
             timer->SetInterval(1);
             timer->SetOnTimer([&, timer](rtl::TObject*) {
                 timer->SetEnabled(false);
                 freeOnce(freed);
             });
         }},
        {"the program's code outside any event while it shows", [&](bool& freed) { freeOnce(freed); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.how);
        QTest::mouseMove(form->Peer(), QPoint(250, 150));
        QTest::mouseMove(a->Peer(), QPoint(5, 5));
        ASSERT_TRUE(SpinUntil([&] { return HintShown(); }));
        bool freed = false;
        road.free(freed);
        ASSERT_TRUE(SpinUntil([&] { return freed; }));
        Application->OnShowHint = nullptr;
        ASSERT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; }));   // the freed hint window has gone
        QTest::mousePress(a->Peer(), Qt::LeftButton, {}, QPoint(6, 6));
        EXPECT_FALSE(HintShown());
        QTest::mouseRelease(a->Peer(), Qt::LeftButton, {}, QPoint(6, 6));
        QTest::mouseMove(form->Peer(), QPoint(250, 150));
        QTest::mouseMove(a->Peer(), QPoint(5, 5));
        ASSERT_TRUE(SpinUntil([&] { return HintShown(); }));
        EXPECT_EQ(Application->HintWindow()->Caption(), "电表设置");
        QTest::mousePress(a->Peer(), Qt::LeftButton, {}, QPoint(6, 6));
        QTest::mouseRelease(a->Peer(), Qt::LeftButton, {}, QPoint(6, 6));
    }
}

// The hint window freed by OnShowHint, then the hint cancelled by the user's other roads: a typed
// key, the wheel, or the hide pause running out. The application finds nothing gone, and the next
// hint shows in a new window. The application makes its hint window for its first hint, after
// OnShowHint: a first hint shows the window the handler frees.
// The program's work looking into the queue while the hint's pause ends (the pointer rested on
// the control just before): the hint is not asked for inside the look, and shows at the loop's
// turn after it.
TEST_F(VclHintTest, APauseEndingInsideALookShowsTheHintAfterIt)
{
    ASSERT_TRUE(Activate(form));
    PointerTo(form->Peer(), QPoint(250, 150));
    Application->CancelHint();
    Settle();
    const int before = hintShows;
    PointerTo(a->Peer(), QPoint(5, 5));
    ASSERT_TRUE(Application->HintPausing()) << "the pointer resting on the control began no hint pause";
    EXPECT_TRUE(lookwaits::LookUntilHeld("the hint's pause", [] { return !Application->HintPausing(); },
                                         [&] { return hintShows != before; }));
    EXPECT_EQ(hintShows, before) << "the hint was asked for inside a look into the queue";
    EXPECT_FALSE(HintShown());
    EXPECT_TRUE(SpinUntil([&] { return HintShown(); })) << "the hint never showed after the look";
}

// A box opened inside a look, its control rested on: its hint shows while the box stands, when
// the box's own work looked into the queue as the pause ended (`boxLooks`) too.
void VclHintTest::HintInABoxOpenedInsideALook(bool boxLooks)
{
    ASSERT_TRUE(Activate(form));
    PointerTo(form->Peer(), QPoint(250, 150));
    Application->CancelHint();
    Settle();
    auto* box = new TForm(nullptr);
    box->SetBounds(420, 100, 200, 120);
    auto* tipped = new TCustomControl(box);
    tipped->SetParent(box);
    tipped->SetBounds(10, 10, 100, 40);
    tipped->ShowHint = true;
    tipped->Hint = "电表";
    int ticks = 0;
    bool shown = false;
    CloseOnceSeen(box, [&] {
        if (++ticks == 1) {
            PointerTo(tipped->Peer(), QPoint(5, 5));
            // The box's own work looks until the pause has ended inside its look.
            if (boxLooks) {
                EXPECT_TRUE(Application->HintPausing()) << "the pointer resting on the box's control began no hint pause";
                EXPECT_TRUE(lookwaits::LookUntilHeld("the hint's pause", [] { return !Application->HintPausing(); },
                                                     [&] { return HintShown(); }));
            }
        }
    }, [&] { return ticks > 1 && HintShown() && Application->HintWindow()->Caption() == "电表"; });
    ASSERT_TRUE(RunInsideALook([&] { shown = box->ShowModal() == mrOk; }));
    EXPECT_TRUE(shown) << "the box stood " << kBoxBound.count() / 1000 << " s and its control's hint never showed";
    Application->CancelHint();
    box->Free();
}

TEST_F(VclHintTest, AHintInABoxOpenedInsideALookShows) { HintInABoxOpenedInsideALook(false); }

// A pause that ends while the box's own work looks shows its hint at the box's turn after the
// box's look, as any loop's (it once waited for the OUTER look's end, after the box closed).
TEST_F(VclHintTest, APauseEndingInsideTheLookOfABoxOpenedInsideALookShowsTheHintInTheBox)
{
    HintInABoxOpenedInsideALook(true);
}

TEST_F(VclHintTest, AHintWindowFreedByOnShowHintIsForgottenWhateverCancelsTheHint)
{
    ASSERT_TRUE(Activate(form));
    PointerTo(form->Peer(), QPoint(250, 150));
    PointerTo(a->Peer(), QPoint(5, 5));
    ASSERT_TRUE(SpinUntil([&] { return HintShown(); }));
    Application->CancelHint();
    struct Cancel {
        const char* how;
        std::function<void()> act;
    };
    const Cancel cancels[] = {
        {"a typed key", [] {
             QWidget* w = QApplication::focusWidget();
             ASSERT_NE(w, nullptr) << "no field has the focus for the key";
             QTest::keyClick(w, Qt::Key_5);
         }},
        {"the wheel", [this] {
             const QPointF at(6, 6);
             QWheelEvent wheel(at, a->Peer()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(a->Peer(), &wheel);
         }},
        {"the hide pause", [] {}},   // shortened below, before the hint shows
    };
    for (const Cancel& cancel : cancels) {
        SCOPED_TRACE(cancel.how);
        bool asked = false;
        bool freed = false;
        Application->OnShowHint = [&asked, &freed](std::string&, bool&, THintInfo&) {
            asked = true;
            if (THintWindow* w = Application->HintWindow(); w && !freed) {
                freed = true;
                w->Free();
            }
        };
        Application->HintHidePause = std::string(cancel.how) == "the hide pause" ? 50 : 2500;
        PointerTo(form->Peer(), QPoint(250, 150));
        PointerTo(a->Peer(), QPoint(5, 5));
        ASSERT_TRUE(SpinUntil([&] { return asked; })) << "OnShowHint was never asked";
        ASSERT_TRUE(freed) << "no hint window stood for OnShowHint to free";
        Application->OnShowHint = nullptr;
        ASSERT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; }));
        cancel.act();
        EXPECT_TRUE(SpinUntil([&] { return !HintShown(); }));
        Application->HintHidePause = 2500;
        PointerTo(form->Peer(), QPoint(250, 150));
        PointerTo(a->Peer(), QPoint(5, 5));
        ASSERT_TRUE(SpinUntil([&] { return HintShown(); }));
        EXPECT_EQ(Application->HintWindow()->Caption(), "电表设置");
        Application->CancelHint();
    }
}

} // namespace

namespace {

TEST_F(VclDesktopTest, ASurfaceOnAScreenOfRatioTwoDrawsALogicalPixelAsTwoDevicePixels)
{
    ASSERT_TRUE(Activate(form));
    EXPECT_EQ(Screen->PixelsPerInch, qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    a->OnPaint = [&](rtl::TObject*) {
        TCanvas* c = a->Canvas();
        c->Brush()->SetColor(clWhite);
        c->FillRect(a->GetClientRect());
        c->Pen()->SetColor(clBlack);
        c->MoveTo(5, 0);
        c->LineTo(5, 30);
    };
    a->Invalidate();
    QImage device(a->Width() * 2, a->Height() * 2, QImage::Format_RGB32);
    device.setDevicePixelRatio(2);
    device.fill(Qt::red);
    a->Peer()->render(&device);
    auto black = [&](int x) { return device.pixelColor(x, 20) == QColor(Qt::black); };
    EXPECT_FALSE(black(9));
    EXPECT_TRUE(black(10));
    EXPECT_TRUE(black(11));
    EXPECT_FALSE(black(12));
    EXPECT_EQ(device.pixelColor(8, 20), QColor(Qt::white));
}

} // namespace
