// Activation and focus by the roads a handler can take while a window activates or deactivates:
// loops run inside OnActivate/OnDeactivate/OnEnter/OnExit, modal forms, Qt's own dialogs, the
// program losing the activation. After each road the form Qt holds active is the active form,
// the screen agrees, the focus is in it and typed keys reach its focused field.
#include "VclTestSupport.h"

#include "common/SeededWalk.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/LoopTurn.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <QInputMethodEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>

#include <gtest/gtest.h>

namespace {

class VclActivationTest : public ::testing::Test, public VclFixture {
protected:
    struct Window {
        TForm* form;
        TEdit* edit;
    };
    ~VclActivationTest() override { FreeAll(); }
    void FreeAll()
    {
        // The handlers capture the test's locals: none may run while the forms go.
        for (auto& w : windows)
            if (w.alive) {
                w.w.form->OnActivate = w.w.form->OnDeactivate = w.w.form->OnShow = w.w.form->OnHide = nullptr;
                w.w.form->OnClose = nullptr;
                w.w.edit->OnEnter = w.w.edit->OnExit = nullptr;
            }
        for (auto& w : windows)
            if (w.alive)
                w.w.form->Free();
        Settle();
        windows.clear();
    }
    Window& Add(int x, TForm* owner = nullptr, int y = 100)
    {
        auto* f = new TForm(owner);
        f->SetBounds(x, y, 160, 100);
        auto* e = new TEdit(f);
        e->SetParent(f);
        e->SetBounds(10, 10, 100, 24);
        f->Show();
        windows.push_back({{f, e}, vcl::Alive(f)});
        return windows.back().w;
    }
    // What the user sees after a road: the window Qt holds active is an active form, and the only
    // one; the screen names it; the focus is in it; typed keys reach its focused field.
    void ExpectAgreement(const std::string& road)
    {
        Settle();
        const bool offscreen = QGuiApplication::platformName() == "offscreen";
        // A window manager answers in its own time. The keys go to the window the window system
        // focuses: the program may activate a form before the window manager's answer (or its own
        // choice) comes; the check waits for it.
        if (!offscreen) {
            testwait::SpinAtMost([] { return QApplication::activeWindow() && QApplication::activeWindow()->isVisible(); },
                                 testwait::kWindowManagerAnswer);
            testwait::SpinAtMost([] { return !QApplication::activeWindow() || QApplication::activeWindow()->windowHandle() == QGuiApplication::focusWindow(); },
                                 testwait::kWindowManagerAnswer);
        }
        QWidget* active = QApplication::activeWindow();
        // A window manager may leave the focus to no window of the program (the active one
        // minimised, a focused window gone while no other could take the focus): the program
        // holds no form active then, and the user comes back by a click on a form. (Qt keeps the
        // program active when its focused window is destroyed or hides and no other takes the
        // focus; the window system's focus is on none of its windows.)
        QWindow* focusWindow = QGuiApplication::focusWindow();
        const bool holdsNoWindow = QGuiApplication::applicationState() != Qt::ApplicationActive ||
                                   (!offscreen && (!focusWindow || !focusWindow->isVisible()));
        if (!active && holdsNoWindow) {
            for (auto& w : windows)
                EXPECT_FALSE(w.alive && w.w.form->Active()) << road << ": form at " << w.w.form->Left();
            if (offscreen || !ClickedBack())
                return;
            active = QApplication::activeWindow();
        }
        TForm* qtForm = nullptr;
        for (auto& w : windows) {
            if (!w.alive)
                continue;
            const bool held = active == w.w.form->Peer();
            EXPECT_EQ(w.w.form->Active(), held) << road << ": form at " << w.w.form->Left();
            if (held)
                qtForm = w.w.form;
        }
        ASSERT_NE(qtForm, nullptr) << road << ": Qt holds no form active but " << (active ? active->metaObject()->className() : "none")
                                   << (active && !active->isVisible() ? " (hidden)" : "") << "; modal level " << Application->ModalLevel()
                                   << "; focus window " << WindowNamed(QGuiApplication::focusWindow()) << "; application "
                                   << (QGuiApplication::applicationState() == Qt::ApplicationActive ? "active" : "inactive");
        EXPECT_EQ(Screen->ActiveForm(), qtForm) << road;
        auto* focused = dynamic_cast<TEdit*>(FindControl(GetFocus()));
        TWinControl* focus = FindControl(GetFocus());
        ASSERT_NE(focused, nullptr) << road << ": the focus is in no field but in " << (focus ? focus->ClassName() : "nothing") << " of the form at "
                                    << (focus ? GetParentForm(focus)->Left() : 0) << "; Qt's focus on "
                                    << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        EXPECT_EQ(GetParentForm(focused), qtForm) << road;
        EXPECT_EQ(TypedInto(focused), "k") << road << ": typed keys";
    }
    // The user clicks a shown form (restored from the task bar when minimised), and the window
    // manager activates it. False when the program shows no form that could take it.
    bool ClickedBack()
    {
        for (auto& w : windows) {
            TForm* f = w.alive ? w.w.form : nullptr;
            if (!f || !f->Visible() || !f->Enabled() || !f->Peer()->isVisible())
                continue;
            if (f->Peer()->isMinimized())
                f->Peer()->showNormal();
            f->Peer()->windowHandle()->requestActivate();
            testwait::SpinAtMost([f] { return QApplication::activeWindow() == f->Peer() && QGuiApplication::focusWindow() == f->Peer()->windowHandle(); },
                                 testwait::kWindowManagerAnswer);
            return true;
        }
        return false;
    }
    // A window Qt names, for a failure's message: a form by its place, else its class.
    std::string WindowNamed(QWindow* w)
    {
        if (!w)
            return "none";
        for (auto& h : windows)
            if (h.alive && h.w.form->Peer() && h.w.form->Peer()->windowHandle() == w)
                return "the form at " + std::to_string(h.w.form->Left()) + (w->isVisible() ? "" : " (hidden)");
        return std::string(w->metaObject()->className()) + (w->isVisible() ? "" : " (hidden)");
    }
    struct Held {
        Window w;
        vcl::Alive alive;
    };
    // Grows while handlers run: references to its items stay good.
    std::deque<Held> windows;
    class ActivationWalk;
    class FocusWalk;
};

// A form whose OnDeactivate brings it back (it shows itself again and runs the loop, which takes
// the window system's answer): it is active again, and the deactivation that let it through
// takes no focus from it.
TEST_F(VclActivationTest, AFormBroughtBackByItsOwnDeactivationKeepsTheFocus)
{
    Window a = Add(100), b = Add(300);
    ASSERT_TRUE(Activate(a.form));
    a.edit->SetFocus();
    Settle();
    bool once = true;
    a.form->OnDeactivate = [&](rtl::TObject*) {
        if (std::exchange(once, false)) {
            a.form->Show();
            Application->ProcessMessages();
        }
    };
    b.form->Peer()->windowHandle()->requestActivate();
    ExpectAgreement("b activated, a's deactivation brings a back");
}

// The window system's late answer activates a form freed meanwhile; before the program hands
// that activation on, the user picks another program. The program takes nothing back from it.
TEST_F(VclActivationTest, ALateActivationOfAGoneFormTakesNothingFromAProgramChosenSince)
{
    // The other program is a window of this one: only the offscreen platform leaves the program
    // inactive while it holds the activation.
    if (QGuiApplication::platformName() != "offscreen")
        GTEST_SKIP() << "needs the program left inactive by another window";
    Window a = Add(100), b = Add(300);
    ASSERT_TRUE(Activate(a.form));
    QWindow elsewhere;
    elsewhere.setGeometry(700, 500, 50, 50);
    elsewhere.show();
    // The user turns to the other program as soon as the window system has answered.
    QWidget* bPeer = b.form->Peer();
    struct Turn : QObject {
        QWidget* peer;
        QWindow* to;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (o != peer || e->type() != QEvent::WindowActivate || !to)
                return false;
            QWindow* other = std::exchange(to, nullptr);
            QCoreApplication::sendEvent(o, e);
            other->requestActivate();
            ApplicationStateFromWindowSystem(false);
            return true;
        }
    } turn;
    turn.peer = bPeer;
    turn.to = &elsewhere;
    qApp->installEventFilter(&turn);
    {
        // B's window asks for the activation and is freed before the window system answers.
        const rtl::DispatchScope dispatch;
        b.form->Show();
        b.form->Free();
    }
    Settle();
    EXPECT_EQ(QGuiApplication::focusWindow(), &elsewhere);
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_FALSE(a.form->Active());
    ApplicationStateFromWindowSystem(true);
    a.form->Peer()->windowHandle()->requestActivate();
    ExpectAgreement("back from the other program");
}

// A press on a field of another form activates that form; its OnActivate hands the activation on
// to a third (the window system's notice comes in the loop it runs). The press then focuses the
// field it landed on: the form of that field takes the activation back, as the window system
// activates the window that takes the focus, and the keys go there.
TEST_F(VclActivationTest, AClickWhoseActivationHandlerTurnsElsewhereStillFocusesTheFieldClicked)
{
    Window a = Add(100), b = Add(300), c = Add(500);
    ASSERT_TRUE(Activate(a.form));
    bool once = true;
    b.form->OnActivate = [&](rtl::TObject*) {
        if (std::exchange(once, false)) {
            c.form->Peer()->windowHandle()->requestActivate();
            Application->ProcessMessages();
        }
    };
    QTest::mouseClick(b.edit->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    ExpectAgreement("a click on b, whose activation turns to c");
    // (A window manager may answer c's request after the click: c is active then, in agreement.)
    if (QGuiApplication::platformName() == "offscreen") {
        EXPECT_TRUE(b.form->Active());
    }
}

// A small form with a field run modally, ended by the program once it is shown: freed in its
// loop, or closed by a result. `first`, when given, is played once the form stands, before it
// ends. A failure of the run names the caller's line.
void RunAModalFormTheProgramEnds(const std::string& what, bool freed, const std::function<void()>& first = {},
                                 const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    auto* m = new TForm(nullptr);
    m->SetBounds(200, 300, 120, 80);
    auto* field = new TEdit(m);
    field->SetParent(m);
    const vcl::Alive mAlive(m);
    testmodal::TModalAnswer answer(what, file, line);
    if (first)
        answer.Then(first);
    answer.WhenShown().Then([m, freed] {
        if (freed)
            m->Free();
        else
            m->SetModalResult(mrOk);
    });
    m->ShowModal();
    if (mAlive)
        m->Free();
}

// The user turns to another program; then the program's own code hides, closes or frees the
// form that was active, frees its owner, ends a modal form or focuses a field of another form.
// Nothing of this takes the activation back from the other program; coming back by a click on
// a form of the program, the user finds it active and taking keys.
TEST_F(VclActivationTest, NothingOfTheProgramTakesTheActivationFromAProgramChosenSince)
{
    if (QGuiApplication::platformName() != "offscreen")
        GTEST_SKIP() << "needs the program left inactive by another window";
    QWindow elsewhere;
    elsewhere.setGeometry(700, 500, 50, 50);
    elsewhere.show();
    const auto leave = [&elsewhere] {
        elsewhere.requestActivate();
        ApplicationStateFromWindowSystem(false);
        Settle();
    };
    // Each road gets the form that was active and another shown form; the user leaves, the road's
    // code runs, and the road answers the form the user comes back to.
    using Road = std::function<TForm*(Window&, Window&)>;
    const auto after = [&leave](const std::function<void(Window&, Window&)>& act) -> Road {
        return [&leave, act](Window& a, Window& b) {
            leave();
            act(a, b);
            return b.form;
        };
    };
    // A modal form the user leaves while it runs, ended (closed or freed) by the program.
    const auto modal = [&leave](bool freed) -> Road {
        return [&leave, freed](Window& a, Window&) {
            // The user leaves once the form stands; the program ends it afterwards.
            RunAModalFormTheProgramEnds("the modal form the user leaves", freed, leave);
            return a.form;
        };
    };
    const std::vector<std::pair<const char*, Road>> roads = {
        {"the form hidden", after([](Window& a, Window&) { a.form->Hide(); })},
        {"the form closed", after([](Window& a, Window&) { a.form->Close(); })},
        {"the form freed", after([](Window& a, Window&) { a.form->Free(); })},
        {"the form released", after([](Window& a, Window&) { a.form->Release(); })},
        {"a field of another form focused", after([](Window&, Window& b) { b.edit->SetFocus(); })},
        {"a modal form closed", modal(false)},
        {"a modal form freed in its loop", modal(true)},
    };
    for (const auto& [road, take] : roads) {
        Window a = Add(100), b = Add(300);
        ASSERT_TRUE(Activate(a.form));
        TForm* back = take(a, b);
        Settle();
        EXPECT_EQ(QGuiApplication::focusWindow(), &elsewhere) << road;
        EXPECT_EQ(QApplication::activeWindow(), nullptr) << road;
        ApplicationStateFromWindowSystem(true);
        back->Peer()->windowHandle()->requestActivate();
        ExpectAgreement(std::string("back after ") + road);
        FreeAll();
    }
}

// A modal form shows a Qt box of its own; the user clicks the form the modal form disabled. The
// box, the innermost of what holds the program, takes the activation back, not the modal form
// under it; closed by Enter, it leaves the modal form active with its field taking keys.
TEST_F(VclActivationTest, AClickOnAFormDisabledUnderAQtBoxGivesTheActivationToTheBox)
{
    Window a = Add(100);
    ASSERT_TRUE(Activate(a.form));
    auto* modal = new TForm(nullptr);
    modal->SetBounds(300, 100, 160, 100);
    auto* field = new TEdit(modal);
    field->SetParent(modal);
    field->SetBounds(10, 10, 100, 24);
    std::string activeUnderBox;
    std::string typed;
    testmodal::TModalAnswer answerModal("the modal form", [&] {
        QMessageBox box(QMessageBox::Information, "t", "m", QMessageBox::Ok, modal->Peer());
        testmodal::TModalAnswer answerBox("the Qt box over the modal form");
        answerBox
            .Then([&] {
                QApplication::setActiveWindow(a.form->Peer());
                Settle();
                QWidget* active = QApplication::activeWindow();
                activeUnderBox = active ? active->metaObject()->className() : "none";
                testkeys::Key(Qt::Key_Return);
            })
            // Should Enter have gone elsewhere, the box still closes.
            .WhenShown()
            .Then([&] { box.done(0); })
            .MayEndFirst();
        box.exec();
        // A window system gives the activation back to the owner of a box that closes; the
        // offscreen platform leaves none active.
        if (!QApplication::activeWindow())
            modal->Peer()->windowHandle()->requestActivate();
        Settle();
        typed = TypedInto(field);
        modal->SetModalResult(mrOk);
    });
    modal->ShowModal();
    EXPECT_EQ(activeUnderBox, "QMessageBox");
    EXPECT_EQ(typed, "k");
    modal->Free();
    ExpectAgreement("the modal form closed");
}

// A modal form ends (closed, or freed in its loop) as soon as it shows, before the window
// system's answer to its activation may have come: the form it came from was disabled meanwhile,
// which took the focus from its field. Whether or not the window system ever moved the activation
// to the modal form, the form it came from is active and its field takes the keys.
TEST_F(VclActivationTest, AModalFormEndedBeforeTheWindowSystemAnswersGivesTheFocusBack)
{
    for (const bool freed : {false, true}) {
        const std::string road = freed ? "a modal form freed as it shows" : "a modal form closed as it shows";
        Window a = Add(100);
        ASSERT_TRUE(Activate(a.form)) << road;
        RunAModalFormTheProgramEnds(road, freed);
        ExpectAgreement(road);
        FreeAll();
    }
}

// The roads a user takes away from a form and back that run no handler of ours in between: a
// modal form whose close query or OnClose refuses once, the active form hidden, a press that
// reaches a hidden form, a form minimised and restored, a form freed while its deactivation runs
// a loop. After each the activation and the focus agree, keys arrive, and no window of ours
// stays behind.
TEST_F(VclActivationTest, ModalRefusalsHidingAndMinimisingLeaveAgreementAndNoWindowBehind)
{
    Window a = Add(100), b = Add(300);
    const auto modal = [](const std::function<void(TForm&, int&)>& refuse) {
        return [refuse] {
            auto* m = new TForm(nullptr);
            m->SetBounds(200, 300, 120, 80);
            auto* field = new TEdit(m);
            field->SetParent(m);
            int asked = 0;
            refuse(*m, asked);
            // The first close is refused; the second, once the refusal was told, closes it.
            testmodal::TModalAnswer answer("the modal form that refuses to close once");
            answer.Then([m] { m->Close(); }).Then([m] { m->Close(); }, [&asked] { return asked == 1; });
            m->ShowModal();
            EXPECT_EQ(asked, 2);
            m->Free();
        };
    };
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"a modal form whose close query refuses once",
         modal([](TForm& m, int& asked) { m.OnCloseQuery = [&asked](rtl::TObject*, bool& can) { can = ++asked > 1; }; })},
        {"a modal form whose OnClose refuses once",
         modal([](TForm& m, int& asked) {
             m.OnClose = [&asked](rtl::TObject*, TCloseAction& action) {
                 if (++asked == 1)
                     action = caNone;
             };
         })},
        {"the active form hidden and shown again",
         [&] {
             ASSERT_TRUE(Activate(b.form));
             b.form->Hide();
             Settle();
             EXPECT_TRUE(a.form->Active());
             b.form->Show();
         }},
        {"a press the window system queued before a form hid",
         [&] {
             ASSERT_TRUE(Activate(a.form));
             b.form->Hide();
             QTest::mouseClick(b.edit->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
             Settle();
             EXPECT_TRUE(a.form->Active());
             EXPECT_FALSE(b.form->Active());
             b.form->Show();
         }},
        {"a form minimised and restored",
         [&] {
             b.form->Peer()->showMinimized();
             Settle();
             b.form->Peer()->showNormal();
             b.form->Peer()->windowHandle()->requestActivate();
         }},
        {"a form freed while its deactivation runs a loop",
         [&] {
             Window& c = Add(500);
             ASSERT_TRUE(Activate(c.form));
             c.form->OnDeactivate = [&c](rtl::TObject*) {
                 c.form->Free();
                 Application->ProcessMessages();
             };
             a.form->Peer()->windowHandle()->requestActivate();
         }},
    };
    ASSERT_TRUE(Activate(a.form));
    Settle();
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
    for (const auto& [road, take] : roads) {
        take();
        ExpectAgreement(road);
        EXPECT_LE(QApplication::topLevelWidgets().size(), windowsBefore + (windows.back().alive ? 1 : 0)) << road;
    }
}

// The only form hides while it is active: Qt deactivates it inside the hide, and its OnDeactivate
// shows it again. The form stays shown (not a form that says it is visible over a hidden window
// taking the keys) and active.
TEST_F(VclActivationTest, AFormShownAgainByTheDeactivationOfItsOwnHidingStaysShown)
{
    const std::vector<std::pair<const char*, std::function<void(TForm*)>>> roads = {
        {"Hide", [](TForm* f) { f->Hide(); }},
        {"Visible false", [](TForm* f) { f->SetVisible(false); }},
        {"Close", [](TForm* f) { f->Close(); }},
    };
    for (const auto& [road, hide] : roads) {
        Window a = Add(100);
        ASSERT_TRUE(Activate(a.form));
        bool once = true;
        a.form->OnDeactivate = [&](rtl::TObject*) {
            if (std::exchange(once, false))
                a.form->Show();
        };
        hide(a.form);
        EXPECT_FALSE(once) << road << ": no deactivation";
        EXPECT_TRUE(a.form->Visible()) << road;
        EXPECT_TRUE(a.form->Peer()->isVisible()) << road;
        ExpectAgreement(road);
        FreeAll();
    }
}

// The active form is freed while no other form is shown (Qt keeps the window that went active);
// another form is shown then, and its OnActivate runs the event loop: a modal form, a Qt box, a
// message dialog, the loop. Qt deactivates the window that went only after that notice, so the
// window lives until the notice is over, however many turns of whatever loop the handler runs.
TEST_F(VclActivationTest, AFormActivatedAfterAFreedOneRunsTheLoopAndTheGoingWindowOutlivesIt)
{
    const auto modalForm = [] {
        auto* m = new TForm(nullptr);
        m->SetBounds(200, 300, 120, 80);
        auto* field = new TEdit(m);
        field->SetParent(m);
        const vcl::Alive mAlive(m);
        testmodal::TModalAnswer answer("the modal form OnActivate shows", [m] { m->SetModalResult(mrOk); });
        m->ShowModal();
        if (mAlive)
            m->Free();
    };
    const auto qtBox = [] {
        QWidget* owner = QApplication::activeWindow();
        QMessageBox box(QMessageBox::Information, "t", "m", QMessageBox::Ok, owner);
        testmodal::TModalAnswer answer("the Qt box OnActivate shows", [&box] { box.done(0); });
        box.exec();
        // A window system gives the activation back to the owner of a box that closes; the
        // offscreen platform leaves none active.
        if (!QApplication::activeWindow() && owner)
            owner->windowHandle()->requestActivate();
    };
    const auto messageDialog = [] {
        testmodal::TModalAnswer answer("the message dialog OnActivate shows", [] { testkeys::Key(Qt::Key_Return); });
        MessageDlg("m", mtInformation, TMsgDlgButtons{mbOK}, 0);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> loops = {
        {"a modal form", modalForm},
        {"a Qt box", qtBox},
        {"a message dialog", messageDialog},
        {"the loop", [] { Application->ProcessMessages(); }},
    };
    // The form goes at once or inside a dispatch; the other is shown at once, or once the
    // application's own loop has turned a few times (it forces no deletion, as a test's wait does).
    const std::vector<std::pair<const char*, std::function<void(TForm*)>>> goes = {
        {"freed", [](TForm* f) { f->Free(); }},
        {"freed in a dispatch",
         [](TForm* f) {
             const rtl::DispatchScope dispatch;
             f->Free();
         }},
        {"freed, the application's loop turns",
         [](TForm* f) {
             f->Free();
             for (int turn = 0; turn < 4; ++turn)
                 vcl::RunLoopTurn(QEventLoop::AllEvents);
         }},
    };
    for (const auto& [loop, runs] : loops)
        for (const auto& [how, freed] : goes) {
            const std::string road = std::string(how) + ", " + loop;
            const std::function<void()> run = runs;
            Window a = Add(100), b = Add(300);
            b.form->Hide();
            ASSERT_TRUE(Activate(a.form)) << road;
            // Qt tells the window it deactivates, the one that went, after b's notice.
            const QPointer<QWidget> goingWindow = a.form->Peer();
            int activated = 0;
            bool outlived = true;
            b.form->OnActivate = [&activated, &run, &goingWindow, &outlived](rtl::TObject*) {
                if (activated++ != 0)
                    return;
                const bool standing = goingWindow;
                run();
                outlived = !standing || goingWindow;
            };
            freed(a.form);
            b.form->Show();
            ExpectAgreement(road);
            EXPECT_GE(activated, 1) << road << ": the form shown was never activated";
            EXPECT_TRUE(outlived) << road << ": the window that went was deleted while Qt's notice was under way";
            FreeAll();
        }
}

// Handlers of the forms' and fields' activation, focus and showing events take, at random, the
// roads a handler can take to another activation: the loop run, a form shown and the loop run
// (the window system's answer comes in it), the window system's notice, a click, a modal form or
// a Qt box closed by a timer, a form hidden (Hide, Visible, Close), minimised or freed (with the
// forms it owns), a Qt box whose owner goes while it runs. Between them the user and the program
// take the same roads from outside, and free an owner while a form it owns is active (at once,
// inside a dispatch, by Release, by Close's caFree). Whatever comes inside, the end agrees with
// Qt. It is the walk ACTIVATION (tests/common/SeededWalk.h); each step of its log ends with the
// forms after it (v/h: Visible, V/H: the window shown, m: minimised, A: active, D: disabled).
const walk::Walk kActivation("ACTIVATION", "VclActivationTest.HandlersThatLetOtherActivationsThroughLeaveFocusAndActivationAgreeing",
                             {.seedBits = 32});

// The walk's state for one seed: its random numbers, the log of the step under way, how deep the
// handlers' roads nest, the owner group, and the window that stands for another program.
class VclActivationTest::ActivationWalk {
public:
    explicit ActivationWalk(VclActivationTest& test)
        : t_(test), offscreen_(QGuiApplication::platformName() == "offscreen")
    {
        elsewhere_.setGeometry(700, 500, 50, 50);
        // Told inactive while the stand-in holds the focus, the program is active again once the
        // window system focuses a window of its own, as Qt makes it when it comes back from
        // another program.
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &elsewhere_, [this](QWindow* w) {
            if (standInHolds_ && w && w != &elsewhere_) {
                standInHolds_ = false;
                ApplicationStateFromWindowSystem(true);
            }
        });
    }

    // Ten steps of one seed, each started afresh so that one replays alone.
    std::string Play(walk::Seed seed, walk::Log& steps)
    {
        t_.FreeAll();
        random_.seed(std::uint32_t(seed));
        for (int step = 0; step < 10; ++step) {
            log_.clear();
            KeepThreeStanding();
            Window& w = *Pick();
            FromOutside(w);
            depth_ = 0;
            Settle();
            depth_ = 2;
            ShowOneIfNoneIsLeft();
            steps.Step("step " + std::to_string(step) + ": " + log_ + " |" + Forms());
            t_.ExpectAgreement("step " + std::to_string(step) + ": " + log_);
        }
        return std::string();
    }

private:
    using Note = std::function<void(const std::string&)>;

    Window* Pick()
    {
        std::vector<Window*> alive;
        for (Held& h : t_.windows)
            if (h.alive)
                alive.push_back(&h.w);
        return alive.empty() ? nullptr : alive[random_() % alive.size()];
    }
    static std::string Name(TForm* f)
    {
        return std::to_string(f->Left()) + (f->Top() != 100 ? "/" + std::to_string(f->Top()) : "");
    }
    // The window system activates only a window it shows (X refuses the focus to an unmapped
    // one). The offscreen platform keeps its focus on a window that hid and tells nothing when
    // asked to activate it again: it is told as a window system would.
    static void ShownActivated(TForm* f)
    {
        if (!f->Peer()->isVisible())
            return;
        f->Peer()->windowHandle()->requestActivate();
        if (QGuiApplication::platformName() == "offscreen" && QGuiApplication::focusWindow() == f->Peer()->windowHandle() &&
            !QApplication::activeWindow())
            QApplication::setActiveWindow(f->Peer());
    }
    std::string Hide(TForm* f)
    {
        switch (random_() % 3) {
        case 0: f->Hide(); return "hides ";
        case 1: f->SetVisible(false); return "makes invisible ";
        default: f->Close(); return "closes ";
        }
    }
    std::string FreeOwner()
    {
        switch (random_() % 4) {
        case 0: owner_->Free(); return "frees the owner";
        case 1: {
            const rtl::DispatchScope dispatch;
            owner_->Free();
            return "frees the owner in a dispatch";
        }
        case 2: owner_->Release(); return "releases the owner";
        default: owner_->Close(); return "closes the owner (caFree)";
        }
    }
    // An owner with two forms it owns; it goes with them.
    void OwnerGroup()
    {
        if (ownerAlive_) {
            log_ += " " + FreeOwner();
            return;
        }
        Window& o = t_.Add(640);
        Handled(o);
        owner_ = o.form;
        ownerAlive_ = vcl::Alive(owner_);
        owner_->OnClose = [](rtl::TObject*, TCloseAction& action) { action = caFree; };
        Handled(t_.Add(100, owner_, 250));
        Handled(t_.Add(300, owner_, 250));
    }
    // Every handler of the form and its field takes a road.
    void Handled(Window& w)
    {
        w.form->OnActivate = Inside("OnActivate");
        w.form->OnDeactivate = Inside("OnDeactivate");
        w.form->OnShow = Inside("OnShow");
        w.form->OnHide = Inside("OnHide");
        w.form->OnClose = [f = Inside("OnClose")](rtl::TObject* sender, TCloseAction&) { f(sender); };
        w.edit->OnEnter = Inside("OnEnter");
        w.edit->OnExit = Inside("OnExit");
    }
    std::function<void(rtl::TObject*)> Inside(const char* event)
    {
        return [this, event](rtl::TObject*) { HandlersRoad(event); };
    }

    // ---- the roads a handler takes
    void HandlersRoad(const char* event)
    {
        if (depth_ > 1)
            return;
        Window* picked = Pick();
        if (!picked)
            return;
        ++depth_;
        Window& w = *picked;
        // A road's own loop may free the form it picked.
        const vcl::Alive wAlive(w.form);
        const int road = int(random_() % 14);
        const Note note = [this, event](const std::string& what) { log_ += std::string(" (") + event + ": " + what + ")"; };
        switch (road) {
        case 1: note("the loop"); Application->ProcessMessages(); break;
        case 2:
            note("shows " + Name(w.form) + ", the loop");
            w.form->Show();
            Application->ProcessMessages();
            break;
        case 3:
            if (w.form->Peer()->isVisible()) {
                note("the window system activates " + Name(w.form));
                QApplication::setActiveWindow(w.form->Peer());
            }
            break;
        case 4: note("a click on " + Name(w.form)); QTest::mouseClick(w.form->Peer(), Qt::LeftButton, {}, QPoint(100, 80)); break;
        case 5: ModalForm(note); break;
        case 6: {
            QWidget* active = QApplication::activeWindow();
            QWidget* boxOwner = active && active->isVisible() ? active : w.form->Peer();
            note(std::string("a Qt box over ") + (boxOwner == w.form->Peer() ? "the form" : "the active window"));
            QtBox(boxOwner, [] {});
            break;
        }
        case 7: note("the owner freed or made"); OwnerGroup(); break;
        case 8:
            note("another program active, then " + Name(w.form));
            AnotherProgramActive(w, wAlive);
            break;
        case 9: note(Hide(w.form) + Name(w.form)); break;
        case 10: note("frees " + Name(w.form)); w.form->Free(); break;
        case 11:
            if (w.form->Visible()) {
                note("minimises " + Name(w.form));
                w.form->Peer()->showMinimized();
            }
            break;
        case 12:
            note("a Qt box over " + Name(w.form) + " freed while it runs");
            QtBox(w.form->Peer(), [&w, wAlive] {
                if (wAlive)
                    w.form->Free();
            });
            break;
        default: break;
        }
        --depth_;
    }
    // A modal form closed, or freed inside its loop; meanwhile a form under it may hide, go or
    // show.
    void ModalForm(const Note& note)
    {
        const bool freed = random_() % 2;
        const int meanwhile = int(random_() % 4);
        Window* other = Pick();
        note(std::string(freed ? "a modal form freed in its loop" : "a modal form") +
             (meanwhile == 1 ? ", hides " : meanwhile == 2 ? ", frees " : meanwhile == 3 ? ", shows " : "") +
             (meanwhile ? Name(other->form) : ""));
        auto* modal = new TForm(nullptr);
        modal->SetBounds(200, 300, 120, 80);
        auto* field = new TEdit(modal);
        field->SetParent(modal);
        const vcl::Alive modalAlive(modal);
        const vcl::Alive otherAlive(other->form);
        testmodal::TModalAnswer answer("a modal form of the walk");
        answer
            .WhenShown()
            .Then([other, meanwhile, otherAlive] {
                if (!otherAlive)
                    return;
                if (meanwhile == 1)
                    other->form->Hide();
                else if (meanwhile == 2)
                    other->form->Free();
                else if (meanwhile == 3)
                    other->form->Show();
            })
            .Then([modal, freed] {
                if (freed)
                    modal->Free();
                else
                    modal->SetModalResult(mrOk);
            });
        modal->ShowModal();
        if (modalAlive)
            modal->Free();
    }
    // A Qt box is owned, as the program's boxes are, by the active window when it shows, and held
    // as they are: a box whose owner goes while it runs goes with it. A window system gives the
    // activation back to the owner of a box that closes (or to another window when the owner
    // went); the offscreen platform leaves none active.
    void QtBox(QWidget* owner, const std::function<void()>& meanwhile)
    {
        const QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, "t", "m", QMessageBox::Ok, owner);
        // What happens meanwhile may take the box along with its owner. (A box shown by a
        // handler of an activation gets no activation of its own until that handler returns.)
        testmodal::TModalAnswer answer("a Qt box of the walk");
        answer.WhenShown().Then(meanwhile).Then([box] {
            if (box)
                box->done(0);
        }).MayEndFirst();
        const QPointer<QWidget> ownerAlive(owner);
        box->exec();
        delete box.data();
        if (!QApplication::activeWindow() && ownerAlive && owner->isVisible())
            owner->windowHandle()->requestActivate();
        else if (!QApplication::activeWindow())
            for (Held& h : t_.windows)
                if (h.alive && h.w.form->Visible() && h.w.form->Enabled()) {
                    h.w.form->Peer()->windowHandle()->requestActivate();
                    break;
                }
    }
    // Another program takes the activation; the window system gives it back to a form. (A window
    // of no widget stands for it: the widgets see no active window.) The stand-in is a window of
    // this program: Qt, under a window manager too, keeps the program active while it holds the
    // focus. It is told it is inactive, as another program's focus makes it; under a window
    // manager the focus of the form the user comes back to makes it active again. It is shown
    // only while the user is there: a window manager may otherwise give it the focus of a window
    // of ours that goes.
    void AnotherProgramActive(Window& w, const vcl::Alive& wAlive)
    {
        elsewhere_.show();
        elsewhere_.requestActivate();
        Application->ProcessMessages();
        if (!offscreen_)
            testwait::SpinAtMost([this] { return QGuiApplication::focusWindow() == &elsewhere_; },
                                 testwait::kWindowManagerAnswer);
        if (offscreen_ || QGuiApplication::focusWindow() == &elsewhere_) {
            ApplicationStateFromWindowSystem(false);
            standInHolds_ = !offscreen_;
        }
        Application->ProcessMessages();
        if (offscreen_)
            ApplicationStateFromWindowSystem(true);
        elsewhere_.hide();
        // The user comes back by a click on a window of the program it shows.
        if (wAlive && w.form->Visible())
            ShownActivated(w.form);
        else
            for (Held& h : t_.windows)
                if (h.alive && h.w.form->Visible()) {
                    ShownActivated(h.w.form);
                    break;
                }
        Application->ProcessMessages();
    }

    // ---- a step: the user and the program take the same roads from outside
    // Three forms at least stand; a minimised one is restored.
    void KeepThreeStanding()
    {
        int standing = 0;
        for (Held& h : t_.windows)
            if (h.alive) {
                ++standing;
                if (h.w.form->Peer()->isMinimized() && h.w.form->Peer()->isVisible())
                    h.w.form->Peer()->showNormal();
            }
        for (; standing < 3; ++standing)
            Handled(t_.Add(100 + 130 * int(t_.windows.size() % 5), nullptr, 100 + 120 * int(t_.windows.size() / 5 % 3)));
    }
    void FromOutside(Window& w)
    {
        const vcl::Alive wAlive(w.form);
        const auto show = [&] {
            if (!w.form->Visible()) {
                log_ += "shown " + Name(w.form) + ", ";
                w.form->Show();
            }
        };
        switch (random_() % 8) {
        case 0:
            show();
            log_ += "a click on " + Name(w.form);
            if (wAlive)
                QTest::mouseClick(w.edit->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case 1: log_ += "shown " + Name(w.form); w.form->Show(); break;
        case 2: {
            // An input method composes in the focused field as the activation flips.
            log_ += "a composition, the window system activates " + Name(w.form);
            QInputMethodEvent preedit("zh", {});
            if (QWidget* f = QApplication::focusWidget())
                QCoreApplication::sendEvent(f, &preedit);
            if (wAlive)
                ShownActivated(w.form);
            break;
        }
        case 3: PressHeldWhileActivating(w, wAlive); break;
        case 4:
            if (TForm* active = dynamic_cast<TForm*>(Screen->ActiveForm()); active && active->Active()) {
                log_ += Hide(active) + "the active " + Name(active);
                break;
            }
            [[fallthrough]];
        case 5:
            if (TForm* active = dynamic_cast<TForm*>(Screen->ActiveForm()); active && active->Active()) {
                log_ += "minimises the active " + Name(active);
                active->Peer()->showMinimized();
                break;
            }
            [[fallthrough]];
        case 6: OwnerGoesWhileItsFormIsActive(); break;
        default: log_ += "the window system activates " + Name(w.form); ShownActivated(w.form);
        }
    }
    // A press held on a field (the mouse captured) as the activation flips.
    void PressHeldWhileActivating(Window& w, const vcl::Alive& wAlive)
    {
        Window& held = *Pick();
        log_ += "a press held on " + Name(held.form) + ", the window system activates " + Name(w.form);
        const QPointer<QWidget> peer = held.edit->Peer();
        QTest::mousePress(peer, Qt::LeftButton, {}, QPoint(5, 5));
        if (wAlive)
            ShownActivated(w.form);
        Settle();
        if (peer)
            QTest::mouseRelease(peer, Qt::LeftButton, {}, QPoint(5, 5));
    }
    // The owner goes while a form it owns is active.
    void OwnerGoesWhileItsFormIsActive()
    {
        if (ownerAlive_ && t_.windows.size() > 2) {
            Held& ownedHeld = t_.windows[t_.windows.size() - 1 - random_() % 2];
            Window& owned = ownedHeld.w;
            if (ownedHeld.alive && owned.form->Owner() == owner_) {
                log_ += "the window system activates " + Name(owned.form) + ", ";
                const vcl::Alive ownedAlive(owned.form);
                owned.form->Show();
                if (ownedAlive)
                    ShownActivated(owned.form);
                Settle();
            }
        }
        OwnerGroup();
    }
    // Nothing visible is left: the user starts a form again.
    void ShowOneIfNoneIsLeft()
    {
        if (std::any_of(t_.windows.begin(), t_.windows.end(), [](Held& h) { return h.alive && h.w.form->Visible(); }))
            return;
        Window* picked = Pick();
        Window& again = picked ? *picked : t_.Add(100);
        if (!picked)
            Handled(again);
        log_ += "; none left, shown " + Name(again.form);
        const vcl::Alive againAlive(again.form);
        again.form->Show();
        if (againAlive)
            ShownActivated(again.form);
    }
    // The forms after a step (v/h: Visible, V/H: the window shown, m: minimised, A: active, D:
    // disabled).
    std::string Forms()
    {
        std::string forms;
        for (Held& h : t_.windows)
            if (h.alive)
                forms += " " + Name(h.w.form) + (h.w.form->Visible() ? "v" : "h") + (h.w.form->Peer()->isVisible() ? "V" : "H") +
                         (h.w.form->Peer()->isMinimized() ? "m" : "") + (h.w.form->Active() ? "A" : "") +
                         (h.w.form->Enabled() ? "" : "D");
        return forms;
    }

    VclActivationTest& t_;
    std::mt19937 random_;
    std::string log_;
    int depth_ = 0;
    TForm* owner_ = nullptr;
    vcl::Alive ownerAlive_;
    const bool offscreen_;
    QWindow elsewhere_;
    bool standInHolds_ = false;
};

TEST_F(VclActivationTest, HandlersThatLetOtherActivationsThroughLeaveFocusAndActivationAgreeing)
{
    ActivationWalk activation(*this);
    // Two plain seeds and the seeds that once failed; 2, 1249 and those from 126720754 on found
    // the answer of a modal form or a box taking the box a handler opened inside its run.
    // 91596619: a form the window system activates is minimised by its own OnActivate while
    // deactivation handlers click another form and hide it; the program stays active with no form
    // active and Qt's focus window the hidden form.
    kActivation.Run({1, 2, 224, 1030, 1144, 1198, 1249, 1302, 91596619, 126720754, 1752312109, 1869808494, 2317208280, 2536868929,
                     3202727044, 3255513987, 3397415296, 3912603442, 3914009320, 3968436235, 4237689760},
                    [&](walk::Seed seed, walk::Log& steps) { return activation.Play(seed, steps); });
}

} // namespace

namespace {
// The roads that move the focus into a field of another form, walked in random order: a timer,
// a handler of another form (OnActivate, OnDeactivate, OnEnter, OnExit), Tab out of the last
// field, a modal form running, a Qt box standing, another program active, a composition under
// way, show and hide handlers that flip the form again. After each, the form Qt holds active is
// the one active form, the screen names it, the focus is in it and typed keys reach that field.
const walk::Walk kFocus("FOCUS", "VclActivationTest.FocusMovedIntoAnotherFormByAnyRoadKeepsFocusAndActivationTogether",
                        {.seedBits = 32});

// The walk's state: its random numbers, the log of the step under way, and the window that stands
// for another program.
class VclActivationTest::FocusWalk {
public:
    explicit FocusWalk(VclActivationTest& test) : t_(test), offscreen_(QGuiApplication::platformName() == "offscreen")
    {
        elsewhere_.setGeometry(700, 500, 50, 50);
    }

    // Three forms, the last one active, and twelve steps of one seed.
    std::string Play(walk::Seed seed, walk::Log& steps)
    {
        t_.FreeAll();
        random_.seed(std::uint32_t(seed));
        for (int i = 0; i < 3; ++i)
            Add(100 + 200 * i, 100);
        if (!Activate(t_.windows.back().w.form))
            return std::string("the last form took no activation");
        for (int step = 0; step < 12; ++step) {
            for (Held& h : t_.windows)
                if (h.alive && !h.w.form->Visible())
                    h.w.form->Show();
            Settle();
            Window& x = Pick();
            Window& y = Pick();
            log_ = Name(x.form) + ", " + Name(y.form) + ": ";
            FocusMoved(x, y, step);
            KeepOneActive();
            steps.Step("step " + std::to_string(step) + ": " + log_ + " |" + Forms());
            t_.ExpectAgreement("step " + std::to_string(step) + ": " + log_);
        }
        return std::string();
    }

private:
    Window& Pick()
    {
        std::vector<Window*> alive;
        for (Held& h : t_.windows)
            if (h.alive && h.w.form->Visible())
                alive.push_back(&h.w);
        return *alive[random_() % alive.size()];
    }
    static std::string Name(TForm* f) { return std::to_string(f->Left()) + "/" + std::to_string(f->Top()); }
    // A second field, the last in tab order, in each form: Tab leaves it for the first.
    Window Add(int x, int y)
    {
        Window& w = t_.Add(x, nullptr, y);
        auto* last = new TEdit(w.form);
        last->SetParent(w.form);
        last->SetBounds(10, 50, 100, 24);
        return w;
    }
    // The field handler `once` runs the next time, then the handler is gone.
    static void Once(TNotifyEvent& event, std::function<void()> act)
    {
        event = [&event, act](rtl::TObject*) {
            const std::function<void()> run = act;   // the handler goes with `event`
            event = nullptr;
            run();
        };
    }
    // As a handler would: a field it can focus.
    static void Focus(const Window& w, const vcl::Alive& alive)
    {
        if (alive && w.edit->CanFocus())
            w.edit->SetFocus();
    }
    static void ActivatedBySystem(TForm* f)
    {
        f->Peer()->windowHandle()->requestActivate();
        if (QGuiApplication::platformName() == "offscreen" && !QApplication::activeWindow())
            QApplication::setActiveWindow(f->Peer());
    }

    // One road, taken at random, that moves the focus to x's field (or y's).
    void FocusMoved(Window& x, Window& y, int step)
    {
        const vcl::Alive xAlive(x.form), yAlive(y.form);
        auto* focused = dynamic_cast<TEdit*>(FindControl(GetFocus()));
        switch (random_() % 12) {
        case 0:
            log_ += "a timer focuses x";
            QTimer::singleShot(0, x.form->Peer(), [x, xAlive] { Focus(x, xAlive); });
            break;
        case 1: log_ += "x focused directly"; Focus(x, xAlive); break;
        case 2:
            log_ += "the focused field's OnExit focuses x, a click on y";
            if (focused)
                Once(focused->OnExit, [x, xAlive] { Focus(x, xAlive); });
            QTest::mouseClick(y.edit->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
            if (focused)
                focused->OnExit = nullptr;
            break;
        case 3:
            log_ += "x's OnEnter focuses y, x focused";
            Once(x.edit->OnEnter, [y, yAlive] { Focus(y, yAlive); });
            Focus(x, xAlive);
            x.edit->OnEnter = nullptr;
            break;
        case 4:
            log_ += "x's OnActivate focuses y, the window system activates x";
            Once(x.form->OnActivate, [y, yAlive] { Focus(y, yAlive); });
            ActivatedBySystem(x.form);
            Settle();
            x.form->OnActivate = nullptr;
            break;
        case 5:
            log_ += "the active form's OnDeactivate focuses y, the window system activates x";
            if (auto* active = dynamic_cast<TForm*>(Screen->ActiveForm()))
                Once(active->OnDeactivate, [y, yAlive] { Focus(y, yAlive); });
            ActivatedBySystem(x.form);
            Settle();
            for (Held& h : t_.windows)
                if (h.alive)
                    h.w.form->OnDeactivate = nullptr;
            break;
        case 6: TabOutOfTheLastField(focused, y, yAlive); break;
        case 7: ModalFormStands(x, xAlive, step); break;
        case 8: QtBoxStands(x, xAlive); break;
        case 9: AnotherProgramActive(x, xAlive, y, step); break;
        case 10: CompositionUnderWay(x, xAlive); break;
        default: FlippedAgain(x, y, yAlive); break;
        }
    }
    void TabOutOfTheLastField(TEdit* focused, const Window& y, const vcl::Alive& yAlive)
    {
        log_ += "Tab out of the last field, whose OnExit focuses y";
        if (!focused)
            return;
        auto* last = dynamic_cast<TEdit*>(GetParentForm(focused)->Controls(1));
        if (!last->CanFocus())
            return;
        last->SetFocus();
        Once(last->OnExit, [y, yAlive] { Focus(y, yAlive); });
        testkeys::Key(Qt::Key_Tab);
        last->OnExit = nullptr;
    }
    // The disabled owner's field refuses the focus; the modal form keeps it and the keys.
    void ModalFormStands(const Window& x, const vcl::Alive& xAlive, int step)
    {
        log_ += "a modal form, x focused in its loop";
        auto* modal = new TForm(nullptr);
        modal->SetBounds(200, 300, 160, 80);
        auto* field = new TEdit(modal);
        field->SetParent(modal);
        bool keysToModal = false;
        const testmodal::TModalAnswer answer("the modal form a field is focused under", [&, x, xAlive] {
            if (xAlive)
                try {
                    x.edit->SetFocus();
                } catch (const rtl::EInvalidOperation&) {
                }
            Settle();
            field->SetText("");
            testkeys::Keys("m");
            keysToModal = field->Text() == "m";
            modal->SetModalResult(mrOk);
        });
        modal->ShowModal();
        modal->Free();
        EXPECT_TRUE(keysToModal) << "step " << step << ": " << log_;
    }
    void QtBoxStands(const Window& x, const vcl::Alive& xAlive)
    {
        log_ += "a Qt box stands, x focused meanwhile";
        const QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, "t", "m", QMessageBox::Ok, QApplication::activeWindow());
        testmodal::TModalAnswer answer("a Qt box while a field is focused");
        answer.Then([x, xAlive] { Focus(x, xAlive); }).WhenShown().Then([box] {
            if (box)
                box->done(0);
        });
        box->exec();
        delete box.data();
        if (!QApplication::activeWindow())
            ActivatedBySystem(x.form);
    }
    void AnotherProgramActive(const Window& x, const vcl::Alive& xAlive, const Window& y, int step)
    {
        log_ += "another program active, x focused, the user comes back to y";
        elsewhere_.show();
        elsewhere_.requestActivate();
        Settle();
        if (offscreen_)
            ApplicationStateFromWindowSystem(false);
        Focus(x, xAlive);
        Settle();
        if (offscreen_) {
            EXPECT_EQ(QApplication::activeWindow(), nullptr) << "step " << step << ": " << log_;
            ApplicationStateFromWindowSystem(true);
        }
        elsewhere_.hide();
        ActivatedBySystem(y.form);
    }
    void CompositionUnderWay(const Window& x, const vcl::Alive& xAlive)
    {
        log_ += "a composition in the focused field, x focused by a timer, the commit";
        QInputMethodEvent preedit("zh", {});
        if (QWidget* f = QApplication::focusWidget())
            QCoreApplication::sendEvent(f, &preedit);
        QTimer::singleShot(0, x.form->Peer(), [x, xAlive] { Focus(x, xAlive); });
        Settle();
        QInputMethodEvent commit;
        commit.setCommitString("c");
        if (QWidget* f = QApplication::focusWidget())
            QCoreApplication::sendEvent(f, &commit);
    }
    // Show and hide handlers that flip the form again, then y focused.
    void FlippedAgain(const Window& x, const Window& y, const vcl::Alive& yAlive)
    {
        const int flip = int(random_() % 3);
        if (flip == 0) {
            log_ += "x's OnHide shows it, x hidden, y focused";
            Once(x.form->OnHide, [x] { x.form->Show(); });
            x.form->Hide();
        } else if (flip == 1) {
            log_ += "x's OnShow hides it, x hidden and shown, y focused";
            x.form->Hide();
            Once(x.form->OnShow, [x] { x.form->Hide(); });
            x.form->Show();
        } else {
            log_ += "x's OnActivate hides and shows it, x activated, y focused";
            Once(x.form->OnActivate, [x] {
                x.form->SetVisible(false);
                x.form->SetVisible(true);
            });
            ActivatedBySystem(x.form);
        }
        Settle();
        x.form->OnHide = x.form->OnShow = x.form->OnActivate = nullptr;
        Focus(y, yAlive);
    }

    // A form stands and one is active.
    void KeepOneActive()
    {
        if (std::none_of(t_.windows.begin(), t_.windows.end(), [](Held& h) { return h.alive && h.w.form->Visible(); }))
            t_.windows.front().w.form->Show();
        if (!QApplication::activeWindow()) {
            Settle();
            if (!QApplication::activeWindow())
                ActivatedBySystem(Pick().form);
        }
    }
    // The forms after a step (A: active, Q: Qt's active window, S: the screen's, F: the focus's).
    std::string Forms()
    {
        std::string forms;
        for (Held& h : t_.windows)
            if (h.alive)
                forms += " " + Name(h.w.form) + (h.w.form->Active() ? "A" : "") + (h.w.form->Peer() == QApplication::activeWindow() ? "Q" : "") +
                         (Screen->ActiveForm() == h.w.form ? "S" : "") + (GetParentForm(FindControl(GetFocus())) == h.w.form ? "F" : "");
        return forms;
    }

    VclActivationTest& t_;
    std::mt19937 random_;
    std::string log_;
    const bool offscreen_;
    QWindow elsewhere_;
};

TEST_F(VclActivationTest, FocusMovedIntoAnotherFormByAnyRoadKeepsFocusAndActivationTogether)
{
    FocusWalk focus(*this);
    kFocus.Run({1, 2, 3, 4}, [&](walk::Seed seed, walk::Log& steps) { return focus.Play(seed, steps); });
}
// A field of a form that owns a standing tool window, focused by a timer while another form is
// active: its form takes the activation (the tool window is no drop-down holding it for the
// form) and the keys, and the tool window stays.
TEST_F(VclActivationTest, AFieldOfAFormWithAToolWindowStandingTakesItsFormsActivation)
{
    Window a = Add(100), b = Add(300);
    auto* tool = new OwnedToolForm(a.form);
    tool->SetBounds(100, 400, 100, 100);
    tool->Show();
    // (A window manager activates the window shown in its own time.)
    ASSERT_TRUE(Activate(tool));
    Settle();
    ASSERT_TRUE(Activate(b.form));
    QTimer::singleShot(0, a.form->Peer(), [a] { a.edit->SetFocus(); });
    Settle();
    ExpectAgreement("a field of the form that owns the tool window");
    EXPECT_TRUE(a.form->Active());
    EXPECT_TRUE(tool->Peer()->isVisible());
    tool->Free();
}

// A popup menu stands over the active form when a timer focuses a field of another form: the
// menu closes as that form takes the activation, which takes the keys.
TEST_F(VclActivationTest, APopupMenuStandingClosesAsATimerFocusesAFieldOfAnotherForm)
{
    Window a = Add(100), b = Add(300);
    ASSERT_TRUE(Activate(b.form));
    ASSERT_TRUE(Activate(a.form));
    auto* menu = new TPopupMenu(a.form);
    auto* item = new TMenuItem(menu);
    item->Caption = "item";
    menu->Items()->Add(item);
    bool stayedOpen = false;
    // Once the menu stands a timer focuses b's field; what that set off has run when the menu is
    // looked at again.
    testmodal::TModalAnswer answer("the popup menu");
    answer.Loop([] { return QApplication::activePopupWidget() != nullptr; },
                [] {
                    if (QWidget* open = QApplication::activePopupWidget())
                        open->close();
                })
        .Then([&] {
            b.edit->SetFocus();
            Settle();
            if (QWidget* open = QApplication::activePopupWidget()) {
                stayedOpen = true;
                open->close();
            }
        });
    menu->Popup(150, 150);
    EXPECT_FALSE(stayedOpen);
    ExpectAgreement("a field of another form focused under a popup menu");
    EXPECT_TRUE(b.form->Active());
}
} // namespace
