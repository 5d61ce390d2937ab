// Activation and focus by the roads a handler can take while a window activates or deactivates:
// loops run inside OnActivate/OnDeactivate/OnEnter/OnExit, modal forms, Qt's own dialogs, the
// program losing the activation. After each road the form Qt holds active is the active form,
// the screen agrees, the focus is in it and typed keys reach its focused field.
#include "VclTestSupport.h"

#include "platform/vcl/StdCtrls.h"

#include <QInputMethodEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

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
    ~VclActivationTest() override
    {
        // The handlers capture the test's locals: none may run while the forms go.
        for (auto& w : windows)
            if (w.alive) {
                w.w.form->OnActivate = w.w.form->OnDeactivate = nullptr;
                w.w.edit->OnEnter = w.w.edit->OnExit = nullptr;
            }
        for (auto& w : windows)
            if (w.alive)
                w.w.form->Free();
        SpinUntil([] { return false; }, 10);
    }
    Window& Add(int x)
    {
        auto* f = new TForm(nullptr);
        f->SetBounds(x, 100, 160, 100);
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
        SpinUntil([] { return false; }, 30);
        QWidget* active = QApplication::activeWindow();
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
                                   << (active && !active->isVisible() ? " (hidden)" : "") << "; modal level " << Application->ModalLevel();
        EXPECT_EQ(Screen->ActiveForm(), qtForm) << road;
        auto* focused = dynamic_cast<TEdit*>(FindControl(GetFocus()));
        TWinControl* focus = FindControl(GetFocus());
        ASSERT_NE(focused, nullptr) << road << ": the focus is in no field but in " << (focus ? focus->ClassName() : "nothing") << " of the form at "
                                    << (focus ? GetParentForm(focus)->Left() : 0) << "; Qt's focus on "
                                    << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        EXPECT_EQ(GetParentForm(focused), qtForm) << road;
        focused->SetText("");
        QTest::keyClicks(nullptr, "k");
        EXPECT_EQ(focused->Text(), "k") << road << ": typed keys";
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
    SpinUntil([] { return false; }, 30);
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

// Handlers of the forms' and fields' activation and focus events take, at random, the roads a
// handler can take to another activation: the loop run, a form shown and the loop run (the window
// system's answer comes in it), the window system's notice, a click, a modal form or a Qt box
// closed by a timer. Whatever comes inside, the end agrees with Qt.
TEST_F(VclActivationTest, HandlersThatLetOtherActivationsThroughLeaveFocusAndActivationAgreeing)
{
    for (int x : {100, 280, 460})
        Add(x);
    std::mt19937 random;
    std::string log;
    int depth = 0;
    const auto pick = [&]() -> Window& {
        for (;;)
            if (Held& h = windows[random() % windows.size()]; h.alive)
                return h.w;
    };
    std::function<void()> spare;
    QWindow elsewhere;
    elsewhere.setGeometry(700, 500, 50, 50);
    elsewhere.show();
    const auto inside = [&](const char* event) {
        return [&, event](rtl::TObject*) {
            if (depth > 1)
                return;
            ++depth;
            Window& w = pick();
            // A road's own loop may free the form it picked (the spare).
            const vcl::Alive wAlive(w.form);
            const int road = int(random() % 10);
            const auto note = [&](const std::string& what) {
                log += std::string(" (") + event + ": " + what + ")";
            };
            switch (road) {
            case 1: note("the loop"); Application->ProcessMessages(); break;
            case 2:
                note("shows " + std::to_string(w.form->Left()) + ", the loop");
                w.form->Show();
                Application->ProcessMessages();
                break;
            case 3: note("the window system activates " + std::to_string(w.form->Left())); QApplication::setActiveWindow(w.form->Peer()); break;
            case 4: note("a click on " + std::to_string(w.form->Left())); QTest::mouseClick(w.form->Peer(), Qt::LeftButton, {}, QPoint(100, 80)); break;
            case 5: {
                // Closed, or freed inside its loop.
                const bool freed = random() % 2;
                note(freed ? "a modal form freed in its loop" : "a modal form");
                auto* modal = new TForm(nullptr);
                modal->SetBounds(200, 300, 120, 80);
                auto* field = new TEdit(modal);
                field->SetParent(modal);
                const vcl::Alive modalAlive(modal);
                QTimer::singleShot(20, modal->Peer(), [modal, freed] {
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
                // Owned, as the program's boxes are, by the active window when it shows, and held
                // as they are: a box whose owner goes while it runs goes with it.
                QWidget* active = QApplication::activeWindow();
                QWidget* owner = active && active->isVisible() ? active : w.form->Peer();
                note(std::string("a Qt box over ") + (owner == w.form->Peer() ? "the form" : "the active window"));
                const QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, "t", "m", QMessageBox::Ok, owner);
                QTimer::singleShot(20, box, [box] { box->done(0); });
                const QPointer<QWidget> ownerAlive(owner);
                box->exec();
                delete box.data();
                // A window system gives the activation back to the owner of a box that closes; the
                // offscreen platform leaves none active.
                if (!QApplication::activeWindow() && ownerAlive && owner->isVisible())
                    owner->windowHandle()->requestActivate();
                break;
            }
            case 7: note("a spare form freed or shown"); spare(); break;
            case 8:
                // Another program takes the activation; the window system gives it back to a form.
                // (A window of no widget stands for it: the widgets see no active window.)
                note("another program active, then " + std::to_string(w.form->Left()));
                elsewhere.requestActivate();
                Application->ProcessMessages();
                ApplicationStateFromWindowSystem(false);
                Application->ProcessMessages();
                ApplicationStateFromWindowSystem(true);
                if (wAlive)
                    w.form->Peer()->windowHandle()->requestActivate();
                Application->ProcessMessages();
                break;
            default: break;
            }
            --depth;
        };
    };
    const auto handled = [&](Window& w) {
        w.form->OnActivate = inside("OnActivate");
        w.form->OnDeactivate = inside("OnDeactivate");
        w.edit->OnEnter = inside("OnEnter");
        w.edit->OnExit = inside("OnExit");
    };
    for (auto& h : windows)
        handled(h.w);
    // A fourth form comes and goes (freed while a dispatch runs, it goes when that is over).
    spare = [&] {
        if (windows.size() > 3 && windows.back().alive)
            windows.back().w.form->Free();
        else
            handled(Add(640));
    };
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        random.seed(seed);
        for (int step = 0; step < 10; ++step) {
            log.clear();
            Window& w = pick();
            switch (random() % 5) {
            case 0: log += "a click on " + std::to_string(w.form->Left()); QTest::mouseClick(w.edit->Peer(), Qt::LeftButton, {}, QPoint(5, 5)); break;
            case 1: log += "shown " + std::to_string(w.form->Left()); w.form->Show(); break;
            case 2: {
                // An input method composes in the focused field as the activation flips.
                log += "a composition, the window system activates " + std::to_string(w.form->Left());
                QInputMethodEvent preedit("zh", {});
                if (QWidget* f = QApplication::focusWidget())
                    QCoreApplication::sendEvent(f, &preedit);
                w.form->Peer()->windowHandle()->requestActivate();
                break;
            }
            case 3: {
                // A press held on a field (the mouse captured) as the activation flips.
                Window& held = pick();
                log += "a press held on " + std::to_string(held.form->Left()) + ", the window system activates " + std::to_string(w.form->Left());
                const QPointer<QWidget> peer = held.edit->Peer();
                QTest::mousePress(peer, Qt::LeftButton, {}, QPoint(5, 5));
                w.form->Peer()->windowHandle()->requestActivate();
                SpinUntil([] { return false; }, 20);
                if (peer)
                    QTest::mouseRelease(peer, Qt::LeftButton, {}, QPoint(5, 5));
                break;
            }
            default: log += "the window system activates " + std::to_string(w.form->Left()); w.form->Peer()->windowHandle()->requestActivate();
            }
            depth = 0;
            SpinUntil([] { return false; }, 60);
            depth = 2;
            ExpectAgreement("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + log);
        }
    }
}

} // namespace
