// Activation and focus by the roads a handler can take while a window activates or deactivates:
// loops run inside OnActivate/OnDeactivate/OnEnter/OnExit, modal forms, Qt's own dialogs, the
// program losing the activation. After each road the form Qt holds active is the active form,
// the screen agrees, the focus is in it and typed keys reach its focused field.
#include "VclTestSupport.h"

#include "common/SeededWalk.h"

#include "platform/rtl/FreeDeferral.h"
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
            auto* m = new TForm(nullptr);
            m->SetBounds(200, 300, 120, 80);
            auto* field = new TEdit(m);
            field->SetParent(m);
            const vcl::Alive mAlive(m);
            // The user leaves once the form stands; the program ends it afterwards.
            testmodal::TModalAnswer answer("the modal form the user leaves");
            answer.Then(leave).WhenShown().Then([m, freed] {
                if (freed)
                    m->Free();
                else
                    m->SetModalResult(mrOk);
            });
            m->ShowModal();
            if (mAlive)
                m->Free();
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

TEST_F(VclActivationTest, HandlersThatLetOtherActivationsThroughLeaveFocusAndActivationAgreeing)
{
    std::mt19937 random;
    std::string log;
    int depth = 0;
    const auto pick = [&]() -> Window* {
        std::vector<Window*> alive;
        for (Held& h : windows)
            if (h.alive)
                alive.push_back(&h.w);
        return alive.empty() ? nullptr : alive[random() % alive.size()];
    };
    const auto name = [](TForm* f) {
        return std::to_string(f->Left()) + (f->Top() != 100 ? "/" + std::to_string(f->Top()) : "");
    };
    // The window system activates only a window it shows (X refuses the focus to an unmapped one).
    // The offscreen platform keeps its focus on a window that hid and tells nothing when asked to
    // activate it again: it is told as a window system would.
    const auto shownActivated = [](TForm* f) {
        if (!f->Peer()->isVisible())
            return;
        f->Peer()->windowHandle()->requestActivate();
        if (QGuiApplication::platformName() == "offscreen" && QGuiApplication::focusWindow() == f->Peer()->windowHandle() &&
            !QApplication::activeWindow())
            QApplication::setActiveWindow(f->Peer());
    };
    const auto hide = [&](TForm* f) -> std::string {
        switch (random() % 3) {
        case 0: f->Hide(); return "hides ";
        case 1: f->SetVisible(false); return "makes invisible ";
        default: f->Close(); return "closes ";
        }
    };
    // An owner with two forms it owns; it goes with them.
    std::function<void()> ownerGroup;
    TForm* owner = nullptr;
    vcl::Alive ownerAlive;
    const auto freeOwner = [&]() -> std::string {
        switch (random() % 4) {
        case 0: owner->Free(); return "frees the owner";
        case 1: {
            const rtl::DispatchScope dispatch;
            owner->Free();
            return "frees the owner in a dispatch";
        }
        case 2: owner->Release(); return "releases the owner";
        default: owner->Close(); return "closes the owner (caFree)";
        }
    };
    const bool offscreen = QGuiApplication::platformName() == "offscreen";
    // Shown only while the user is there: a window manager may otherwise give it the focus of a
    // window of ours that goes.
    QWindow elsewhere;
    elsewhere.setGeometry(700, 500, 50, 50);
    // Told inactive while the stand-in holds the focus, the program is active again once the window
    // system focuses a window of its own, as Qt makes it when it comes back from another program.
    bool standInHolds = false;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &elsewhere, [&standInHolds, &elsewhere](QWindow* w) {
        if (standInHolds && w && w != &elsewhere) {
            standInHolds = false;
            ApplicationStateFromWindowSystem(true);
        }
    });
    // A Qt box is owned, as the program's boxes are, by the active window when it shows, and held
    // as they are: a box whose owner goes while it runs goes with it. A window system gives the
    // activation back to the owner of a box that closes (or to another window when the owner
    // went); the offscreen platform leaves none active.
    const auto qtBox = [&](QWidget* owner, const std::function<void()>& meanwhile) {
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
            for (Held& h : windows)
                if (h.alive && h.w.form->Visible() && h.w.form->Enabled()) {
                    h.w.form->Peer()->windowHandle()->requestActivate();
                    break;
                }
    };
    const auto inside = [&](const char* event) {
        return [&, event](rtl::TObject*) {
            if (depth > 1)
                return;
            Window* picked = pick();
            if (!picked)
                return;
            ++depth;
            Window& w = *picked;
            // A road's own loop may free the form it picked.
            const vcl::Alive wAlive(w.form);
            const int road = int(random() % 14);
            const auto note = [&](const std::string& what) {
                log += std::string(" (") + event + ": " + what + ")";
            };
            switch (road) {
            case 1: note("the loop"); Application->ProcessMessages(); break;
            case 2:
                note("shows " + name(w.form) + ", the loop");
                w.form->Show();
                Application->ProcessMessages();
                break;
            case 3:
                if (w.form->Peer()->isVisible()) {
                    note("the window system activates " + name(w.form));
                    QApplication::setActiveWindow(w.form->Peer());
                }
                break;
            case 4: note("a click on " + name(w.form)); QTest::mouseClick(w.form->Peer(), Qt::LeftButton, {}, QPoint(100, 80)); break;
            case 5: {
                // Closed, or freed inside its loop; meanwhile a form under it may hide, go or show.
                const bool freed = random() % 2;
                const int meanwhile = int(random() % 4);
                Window* other = pick();
                note(std::string(freed ? "a modal form freed in its loop" : "a modal form") +
                     (meanwhile == 1 ? ", hides " : meanwhile == 2 ? ", frees " : meanwhile == 3 ? ", shows " : "") +
                     (meanwhile ? name(other->form) : ""));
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
                break;
            }
            case 6: {
                QWidget* active = QApplication::activeWindow();
                QWidget* boxOwner = active && active->isVisible() ? active : w.form->Peer();
                note(std::string("a Qt box over ") + (boxOwner == w.form->Peer() ? "the form" : "the active window"));
                qtBox(boxOwner, [] {});
                break;
            }
            case 7: note("the owner freed or made"); ownerGroup(); break;
            case 8:
                // Another program takes the activation; the window system gives it back to a form.
                // (A window of no widget stands for it: the widgets see no active window.)
                note("another program active, then " + name(w.form));
                // The stand-in is a window of this program: Qt, under a window manager too, keeps
                // the program active while it holds the focus. It is told it is inactive, as
                // another program's focus makes it; under a window manager the focus of the form
                // the user comes back to makes it active again.
                elsewhere.show();
                elsewhere.requestActivate();
                Application->ProcessMessages();
                if (!offscreen)
                    testwait::SpinAtMost([&elsewhere] { return QGuiApplication::focusWindow() == &elsewhere; },
                                         testwait::kWindowManagerAnswer);
                if (offscreen || QGuiApplication::focusWindow() == &elsewhere) {
                    ApplicationStateFromWindowSystem(false);
                    standInHolds = !offscreen;
                }
                Application->ProcessMessages();
                if (offscreen)
                    ApplicationStateFromWindowSystem(true);
                elsewhere.hide();
                // The user comes back by a click on a window of the program it shows.
                if (wAlive && w.form->Visible())
                    shownActivated(w.form);
                else
                    for (Held& h : windows)
                        if (h.alive && h.w.form->Visible()) {
                            shownActivated(h.w.form);
                            break;
                        }
                Application->ProcessMessages();
                break;
            case 9: note(hide(w.form) + name(w.form)); break;
            case 10: note("frees " + name(w.form)); w.form->Free(); break;
            case 11:
                if (w.form->Visible()) {
                    note("minimises " + name(w.form));
                    w.form->Peer()->showMinimized();
                }
                break;
            case 12:
                note("a Qt box over " + name(w.form) + " freed while it runs");
                qtBox(w.form->Peer(), [&w, wAlive] {
                    if (wAlive)
                        w.form->Free();
                });
                break;
            default: break;
            }
            --depth;
        };
    };
    const auto handled = [&](Window& w) {
        w.form->OnActivate = inside("OnActivate");
        w.form->OnDeactivate = inside("OnDeactivate");
        w.form->OnShow = inside("OnShow");
        w.form->OnHide = inside("OnHide");
        w.form->OnClose = [f = inside("OnClose")](rtl::TObject* sender, TCloseAction&) { f(sender); };
        w.edit->OnEnter = inside("OnEnter");
        w.edit->OnExit = inside("OnExit");
    };
    ownerGroup = [&] {
        if (ownerAlive) {
            log += " " + freeOwner();
            return;
        }
        Window& o = Add(640);
        handled(o);
        owner = o.form;
        ownerAlive = vcl::Alive(owner);
        owner->OnClose = [](rtl::TObject*, TCloseAction& action) { action = caFree; };
        handled(Add(100, owner, 250));
        handled(Add(300, owner, 250));
    };
    // Two plain seeds and the seeds that once failed.
    kActivation.Run({1, 2, 224, 1030, 1144, 1198, 1249, 1302}, [&](walk::Seed seed, walk::Log& steps) {
        // Each seed starts afresh, so that one replays alone.
        FreeAll();
        random.seed(std::uint32_t(seed));
        for (int step = 0; step < 10; ++step) {
            log.clear();
            // Three forms at least stand; a minimised one is restored.
            int standing = 0;
            for (Held& h : windows)
                if (h.alive) {
                    ++standing;
                    if (h.w.form->Peer()->isMinimized() && h.w.form->Peer()->isVisible())
                        h.w.form->Peer()->showNormal();
                }
            for (; standing < 3; ++standing)
                handled(Add(100 + 130 * int(windows.size() % 5), nullptr, 100 + 120 * int(windows.size() / 5 % 3)));
            Window& w = *pick();
            const vcl::Alive wAlive(w.form);
            const auto show = [&] {
                if (!w.form->Visible()) {
                    log += "shown " + name(w.form) + ", ";
                    w.form->Show();
                }
            };
            switch (random() % 8) {
            case 0:
                show();
                log += "a click on " + name(w.form);
                if (wAlive)
                    QTest::mouseClick(w.edit->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
                break;
            case 1: log += "shown " + name(w.form); w.form->Show(); break;
            case 2: {
                // An input method composes in the focused field as the activation flips.
                log += "a composition, the window system activates " + name(w.form);
                QInputMethodEvent preedit("zh", {});
                if (QWidget* f = QApplication::focusWidget())
                    QCoreApplication::sendEvent(f, &preedit);
                if (wAlive)
                    shownActivated(w.form);
                break;
            }
            case 3: {
                // A press held on a field (the mouse captured) as the activation flips.
                Window& held = *pick();
                log += "a press held on " + name(held.form) + ", the window system activates " + name(w.form);
                const QPointer<QWidget> peer = held.edit->Peer();
                QTest::mousePress(peer, Qt::LeftButton, {}, QPoint(5, 5));
                if (wAlive)
                    shownActivated(w.form);
                Settle();
                if (peer)
                    QTest::mouseRelease(peer, Qt::LeftButton, {}, QPoint(5, 5));
                break;
            }
            case 4:
                if (TForm* active = dynamic_cast<TForm*>(Screen->ActiveForm()); active && active->Active()) {
                    log += hide(active) + "the active " + name(active);
                    break;
                }
                [[fallthrough]];
            case 5:
                if (TForm* active = dynamic_cast<TForm*>(Screen->ActiveForm()); active && active->Active()) {
                    log += "minimises the active " + name(active);
                    active->Peer()->showMinimized();
                    break;
                }
                [[fallthrough]];
            case 6:
                // The owner goes while a form it owns is active.
                if (ownerAlive && windows.size() > 2) {
                    Held& ownedHeld = windows[windows.size() - 1 - random() % 2];
                    Window& owned = ownedHeld.w;
                    if (ownedHeld.alive && owned.form->Owner() == owner) {
                        log += "the window system activates " + name(owned.form) + ", ";
                        const vcl::Alive ownedAlive(owned.form);
                        owned.form->Show();
                        if (ownedAlive)
                            shownActivated(owned.form);
                        Settle();
                    }
                }
                ownerGroup();
                break;
            default: log += "the window system activates " + name(w.form); shownActivated(w.form);
            }
            depth = 0;
            Settle();
            depth = 2;
            // Nothing visible is left: the user starts a form again.
            if (std::none_of(windows.begin(), windows.end(), [](Held& h) { return h.alive && h.w.form->Visible(); })) {
                Window* picked = pick();
                Window& again = picked ? *picked : Add(100);
                if (!picked)
                    handled(again);
                log += "; none left, shown " + name(again.form);
                const vcl::Alive againAlive(again.form);
                again.form->Show();
                if (againAlive)
                    shownActivated(again.form);
            }
            std::string vis;
            for (Held& h : windows)
                if (h.alive)
                    vis += " " + name(h.w.form) + (h.w.form->Visible() ? "v" : "h") + (h.w.form->Peer()->isVisible() ? "V" : "H") +
                           (h.w.form->Peer()->isMinimized() ? "m" : "") + (h.w.form->Active() ? "A" : "") + (h.w.form->Enabled() ? "" : "D");
            steps.Step("step " + std::to_string(step) + ": " + log + " |" + vis);
            ExpectAgreement("step " + std::to_string(step) + ": " + log);
        }
        return std::string();
    });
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

TEST_F(VclActivationTest, FocusMovedIntoAnotherFormByAnyRoadKeepsFocusAndActivationTogether)
{
    std::mt19937 random;
    std::string log;
    const auto pick = [&]() -> Window& {
        std::vector<Window*> alive;
        for (Held& h : windows)
            if (h.alive && h.w.form->Visible())
                alive.push_back(&h.w);
        return *alive[random() % alive.size()];
    };
    const auto name = [](TForm* f) { return std::to_string(f->Left()) + "/" + std::to_string(f->Top()); };
    // A second field, the last in tab order, in each form: Tab leaves it for the first.
    const auto add = [&](int x, int y) {
        Window& w = Add(x, nullptr, y);
        auto* last = new TEdit(w.form);
        last->SetParent(w.form);
        last->SetBounds(10, 50, 100, 24);
        return w;
    };
    // The field handler `once` runs the next time, then the handler is gone.
    const auto once = [](TNotifyEvent& event, std::function<void()> act) {
        event = [&event, act](rtl::TObject*) {
            const std::function<void()> run = act;   // the handler goes with `event`
            event = nullptr;
            run();
        };
    };
    // As a handler would: a field it can focus.
    const auto focus = [](const Window& w, const vcl::Alive& alive) {
        if (alive && w.edit->CanFocus())
            w.edit->SetFocus();
    };
    const auto activatedBySystem = [](TForm* f) {
        f->Peer()->windowHandle()->requestActivate();
        if (QGuiApplication::platformName() == "offscreen" && !QApplication::activeWindow())
            QApplication::setActiveWindow(f->Peer());
    };
    const bool offscreen = QGuiApplication::platformName() == "offscreen";
    QWindow elsewhere;
    elsewhere.setGeometry(700, 500, 50, 50);
    kFocus.Run({1, 2, 3, 4}, [&](walk::Seed seed, walk::Log& steps) {
        FreeAll();
        random.seed(std::uint32_t(seed));
        for (int i = 0; i < 3; ++i)
            add(100 + 200 * i, 100);
        if (!Activate(windows.back().w.form))
            return std::string("the last form took no activation");
        for (int step = 0; step < 12; ++step) {
            for (Held& h : windows)
                if (h.alive && !h.w.form->Visible())
                    h.w.form->Show();
            Settle();
            Window& x = pick();
            Window& y = pick();
            const vcl::Alive xAlive(x.form), yAlive(y.form);
            auto* focused = dynamic_cast<TEdit*>(FindControl(GetFocus()));
            log = name(x.form) + ", " + name(y.form) + ": ";
            switch (random() % 12) {
            case 0:
                log += "a timer focuses x";
                QTimer::singleShot(0, x.form->Peer(), [x, xAlive, focus] { focus(x, xAlive); });
                break;
            case 1: log += "x focused directly"; focus(x, xAlive); break;
            case 2:
                log += "the focused field's OnExit focuses x, a click on y";
                if (focused)
                    once(focused->OnExit, [x, xAlive, focus] { focus(x, xAlive); });
                QTest::mouseClick(y.edit->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
                if (focused)
                    focused->OnExit = nullptr;
                break;
            case 3:
                log += "x's OnEnter focuses y, x focused";
                once(x.edit->OnEnter, [y, yAlive, focus] { focus(y, yAlive); });
                focus(x, xAlive);
                x.edit->OnEnter = nullptr;
                break;
            case 4:
                log += "x's OnActivate focuses y, the window system activates x";
                once(x.form->OnActivate, [y, yAlive, focus] { focus(y, yAlive); });
                activatedBySystem(x.form);
                Settle();
                x.form->OnActivate = nullptr;
                break;
            case 5:
                log += "the active form's OnDeactivate focuses y, the window system activates x";
                if (auto* active = dynamic_cast<TForm*>(Screen->ActiveForm()))
                    once(active->OnDeactivate, [y, yAlive, focus] { focus(y, yAlive); });
                activatedBySystem(x.form);
                Settle();
                for (Held& h : windows)
                    if (h.alive)
                        h.w.form->OnDeactivate = nullptr;
                break;
            case 6:
                log += "Tab out of the last field, whose OnExit focuses y";
                if (focused) {
                    auto* last = dynamic_cast<TEdit*>(GetParentForm(focused)->Controls(1));
                    if (!last->CanFocus())
                        break;
                    last->SetFocus();
                    once(last->OnExit, [y, yAlive, focus] { focus(y, yAlive); });
                    testkeys::Key(Qt::Key_Tab);
                    last->OnExit = nullptr;
                }
                break;
            case 7: {
                // The disabled owner's field refuses the focus; the modal form keeps it and the keys.
                log += "a modal form, x focused in its loop";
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
                EXPECT_TRUE(keysToModal) << "step " << step << ": " << log;
                break;
            }
            case 8: {
                log += "a Qt box stands, x focused meanwhile";
                const QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, "t", "m", QMessageBox::Ok, QApplication::activeWindow());
                testmodal::TModalAnswer answer("a Qt box while a field is focused");
                answer.Then([x, xAlive, focus] { focus(x, xAlive); }).WhenShown().Then([box] {
                    if (box)
                        box->done(0);
                });
                box->exec();
                delete box.data();
                if (!QApplication::activeWindow())
                    activatedBySystem(x.form);
                break;
            }
            case 9:
                log += "another program active, x focused, the user comes back to y";
                elsewhere.show();
                elsewhere.requestActivate();
                Settle();
                if (offscreen)
                    ApplicationStateFromWindowSystem(false);
                focus(x, xAlive);
                Settle();
                if (offscreen) {
                    EXPECT_EQ(QApplication::activeWindow(), nullptr) << "step " << step << ": " << log;
                    ApplicationStateFromWindowSystem(true);
                }
                elsewhere.hide();
                activatedBySystem(y.form);
                break;
            case 10: {
                log += "a composition in the focused field, x focused by a timer, the commit";
                QInputMethodEvent preedit("zh", {});
                if (QWidget* f = QApplication::focusWidget())
                    QCoreApplication::sendEvent(f, &preedit);
                QTimer::singleShot(0, x.form->Peer(), [x, xAlive, focus] { focus(x, xAlive); });
                Settle();
                QInputMethodEvent commit;
                commit.setCommitString("c");
                if (QWidget* f = QApplication::focusWidget())
                    QCoreApplication::sendEvent(f, &commit);
                break;
            }
            default: {
                // Show and hide handlers that flip the form again, then y focused.
                const int flip = int(random() % 3);
                if (flip == 0) {
                    log += "x's OnHide shows it, x hidden, y focused";
                    once(x.form->OnHide, [x] { x.form->Show(); });
                    x.form->Hide();
                } else if (flip == 1) {
                    log += "x's OnShow hides it, x hidden and shown, y focused";
                    x.form->Hide();
                    once(x.form->OnShow, [x] { x.form->Hide(); });
                    x.form->Show();
                } else {
                    log += "x's OnActivate hides and shows it, x activated, y focused";
                    once(x.form->OnActivate, [x] {
                        x.form->SetVisible(false);
                        x.form->SetVisible(true);
                    });
                    activatedBySystem(x.form);
                }
                Settle();
                x.form->OnHide = x.form->OnShow = x.form->OnActivate = nullptr;
                focus(y, yAlive);
                break;
            }
            }
            if (std::none_of(windows.begin(), windows.end(), [](Held& h) { return h.alive && h.w.form->Visible(); }))
                windows.front().w.form->Show();
            if (!QApplication::activeWindow()) {
                Settle();
                if (!QApplication::activeWindow())
                    activatedBySystem(pick().form);
            }
            std::string vis;
            for (Held& h : windows)
                if (h.alive)
                    vis += " " + name(h.w.form) + (h.w.form->Active() ? "A" : "") + (h.w.form->Peer() == QApplication::activeWindow() ? "Q" : "") +
                           (Screen->ActiveForm() == h.w.form ? "S" : "") + (GetParentForm(FindControl(GetFocus())) == h.w.form ? "F" : "");
            steps.Step("step " + std::to_string(step) + ": " + log + " |" + vis);
            ExpectAgreement("step " + std::to_string(step) + ": " + log);
        }
        return std::string();
    });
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
