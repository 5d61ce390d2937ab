// A key the user typed while the program looked into the queue is the looking loop's. Once that
// loop is done with it, the key is handled where it would go then: once, in its order before the
// keys typed after it, at the focus of its moment. Here the look runs in a tick handled by a loop
// that ends before the key goes (a later loop at the same level takes it), and inside a loop of
// Qt's own that nothing else wakes (the key must not wait for an unrelated event).
#include "VclTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ControlHost.h"
#include "platform/vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdint>
#include <functional>
#include <string>

namespace heldkeyafterthelook {

class HeldKeyAfterTheLook : public ::testing::Test, public VclFixture {};

// A form with two fields that log the keys they get, and a window timer (off until asked) whose
// tick runs `onTick` once.
struct Scene {
    TForm* form = nullptr;
    TCustomControl* first = nullptr;
    TCustomControl* second = nullptr;
    TTimer* timer = nullptr;
    std::string log;
    std::function<void()> onTick;

    Scene()
    {
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 320, 240);
        first = Field("1", 0);
        second = Field("2", 100);
        timer = new TTimer(form);
        timer->SetEnabled(false);
        timer->SetInterval(1);
        timer->SetOnTimer([this](rtl::TObject*) {
            timer->SetEnabled(false);
            if (onTick) {
                auto once = std::move(onTick);
                onTick = nullptr;
                once();
            }
        });
    }
    TCustomControl* Field(const char* name, int top)
    {
        auto* f = new TCustomControl(form);
        f->SetParent(form);
        f->SetBounds(0, top, 320, 90);
        f->TabStop = true;
        f->OnKeyDown = [this, name](rtl::TObject*, std::uint16_t& key, TShiftState) {
            log += std::string(name) + char(key) + ' ';
        };
        return f;
    }
    // The user types `key` to the focused field.
    static void Type(TCustomControl* at, Qt::Key key, const char* text)
    {
        QCoreApplication::postEvent(at->Peer(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(at->Peer(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
    // The user types a key while the program looks: the look takes it for its own loop.
    bool AKeyTheLookTook(TCustomControl* at)
    {
        Type(at, Qt::Key_A, "a");
        MSG m;
        for (int i = 0; i < 100000; ++i)
            if (vcl::PeekMessage(m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE))
                return true;
        return false;
    }
    ~Scene()
    {
        if (form)
            form->Free();
        Settle();
    }
};

// The tick is handled by one run of the program's ProcessMessages; its handler looks, takes the
// key, and hands the focus to the second field. The program's next ProcessMessages is a later loop
// at the same level: the key goes there, to the second field, before the key typed after it.
TEST_F(HeldKeyAfterTheLook, ALaterLoopAtTheLooksLevelHandsTheKeyOnInOrder)
{
    Scene s;
    ASSERT_TRUE(Activate(s.form));
    s.first->SetFocus();
    Settle();
    bool looked = false, ticked = false;
    s.onTick = [&] {
        ticked = true;
        looked = s.AKeyTheLookTook(s.first);
        s.second->SetFocus();
    };
    s.timer->SetEnabled(true);
    ASSERT_TRUE(SpinUntil([&] { return ticked; })) << "the timer never ticked";
    EXPECT_TRUE(looked) << "the look never found the key";
    Scene::Type(s.second, Qt::Key_B, "b");
    EXPECT_TRUE(SpinUntil([&] { return s.log.size() >= 6; })) << s.log;
    Settle();
    EXPECT_EQ(s.log, "2A 2B ");
}

// A loop of Qt's own the program runs (a QEventLoop, a dialog's exec): a window timer's tick
// inside it looks and takes a key typed to a field of ours that the loop lets the user type to (a
// form beside a plain loop, a field hosted in the dialog). Nothing else comes while the loop
// stands, and yet the key is handled there, once, at the field it was typed to.
enum class QtLoop { AQEventLoop, ADialogsExec };

void ALookInsideAQtLoop(QtLoop kind)
{
    Scene s;
    ASSERT_TRUE(Activate(s.form));
    QDialog dialog;
    vcl::TControlHost* host = nullptr;
    TCustomControl* field = s.first;
    std::string name = "1";
    if (kind == QtLoop::ADialogsExec) {
        auto* layout = new QVBoxLayout(&dialog);
        host = new vcl::TControlHost(&dialog);
        layout->addWidget(host, 1);
        field = new TCustomControl(host->Form());
        field->TabStop = true;
        field->OnKeyDown = [&s](rtl::TObject*, std::uint16_t& key, TShiftState) {
            s.log += std::string("h") + char(key) + ' ';
        };
        host->SetControl(field);
        dialog.resize(200, 200);
        name = "h";
    } else {
        s.first->SetFocus();
        Settle();
    }
    bool looked = false, ticked = false, focused = false;
    std::string inTheLoop;
    {
        const rtl::DispatchScope programsOwnLoop;
        QEventLoop loop;
        const auto quit = [&] {
            if (kind == QtLoop::ADialogsExec)
                dialog.done(0);
            else
                loop.quit();
        };
        s.onTick = [&] {
            ticked = true;
            looked = s.AKeyTheLookTook(field);
        };
        // The loop's own watch, counted in its turns (no clock): once the field has the focus it
        // starts the timer, and it ends the loop once the key was handled, or after many turns
        // without.
        int turns = 0;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!focused && (kind != QtLoop::ADialogsExec || host->Form()->Active())) {
                field->SetFocus();
                focused = true;
                s.timer->SetEnabled(true);
            }
            if (!s.log.empty() || ++turns > 20000)
                quit();
        });
        watch.start();
        if (kind == QtLoop::ADialogsExec)
            dialog.exec();
        else
            loop.exec();
        inTheLoop = s.log;
    }
    ASSERT_TRUE(ticked) << "the timer never ticked inside the loop";
    EXPECT_TRUE(looked) << "the look never found the key";
    EXPECT_EQ(inTheLoop, name + "A ") << "the key waited past the loop that looked";
    Settle();
    EXPECT_EQ(s.log, name + "A ");
}

TEST_F(HeldKeyAfterTheLook, ALookInsideAQtLoopLetsTheKeyGoWhileTheLoopStands)
{
    for (const auto& [kind, what] : {std::pair{QtLoop::AQEventLoop, "a QEventLoop"},
                                     std::pair{QtLoop::ADialogsExec, "a dialog's exec"}}) {
        SCOPED_TRACE(what);
        ALookInsideAQtLoop(kind);
    }
}

} // namespace heldkeyafterthelook
