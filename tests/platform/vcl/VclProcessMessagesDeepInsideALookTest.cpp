// The program's ProcessMessages run inside a look into the queue by roads beside a single call:
// a ProcessMessages inside the one the look let run (from the tick it ran, from a call a worker
// handed), a box opened by a handed call that such a ProcessMessages runs, a form freed there, and
// a worker's call handed while ProcessMessages drains. What the look held runs there; the key the
// user typed while the program looked is the looking loop's, handled once after the look and
// never inside it.
#include "HandedCall.h"
#include "VclTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/common/LookWaits.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace processmessagesdeep {

using Handing = handedcall::HandingCall;

class ProcessMessagesDeepInsideALook : public ::testing::Test, public VclFixture {};

// A form with a focused control that counts keys and a window timer (off until asked).
struct Scene {
    TForm* form = nullptr;
    TCustomControl* field = nullptr;
    TTimer* timer = nullptr;
    int keys = 0, ticks = 0;
    bool insideTheLook = false;   // true while the test's own work looks (no loop of its own)
    int ranInsideTheLook = 0;
    std::function<void()> onTick;

    Scene()
    {
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 320, 240);
        field = new TCustomControl(form);
        field->SetParent(form);
        field->SetBounds(0, 0, 320, 200);
        field->TabStop = true;
        field->OnKeyDown = [this](rtl::TObject*, std::uint16_t&, TShiftState) {
            ++keys;
            Ran();
        };
        timer = new TTimer(form);
        timer->SetEnabled(false);
        timer->SetInterval(1);
        timer->SetOnTimer([this](rtl::TObject*) {
            ++ticks;
            Ran();
            if (onTick) {
                auto once = std::move(onTick);
                onTick = nullptr;
                once();
            }
        });
    }
    void Ran()
    {
        if (insideTheLook)
            ++ranInsideTheLook;
    }
    // The user types a key while the program looks; the look takes it for its own loop.
    bool AKeyTheLookTook()
    {
        QWidget* focused = field->Peer();
        QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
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

// Runs `inner` as what the look lets Qt deliver, with the test's look marked around it.
bool InsideTheLook(Scene& s, const std::function<void()>& inner, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE())
{
    return RunInsideALook([&] {
        s.insideTheLook = false;
        inner();
        s.insideTheLook = true;
    }, {}, file, line);
}

// The look holds the timer's tick and a key; the program's ProcessMessages runs inside it, and a
// loop runs inside that one: from the held tick's handler, or from a call a worker handed while
// the look held it. Each runs what is its own; none handles the key, which is handled once after
// the look. The key is found by the program's look before the one that lets the first
// ProcessMessages in (its loop looks over and over, as a long piece of work looking for Escape
// does).
enum class Inner { ProcessMessagesAgain, ABox, AQtLoop, HandleMessage, ProcessMessagesInABox };
enum class From { TheHeldTick, AHandedCall };

void ALoopInsideTheLooksProcessMessages(From from, Inner kind)
{
    Scene s;
    ASSERT_TRUE(Activate(s.form));
    s.field->SetFocus();
    Settle();
    bool innerRan = false;
    int keysInside = -1;
    const auto inner = [&] {
        switch (kind) {
        case Inner::ProcessMessagesAgain:
            Application->ProcessMessages();
            Application->ProcessMessages();
            break;
        case Inner::ABox: {
            auto* box = new TForm(nullptr);
            box->SetBounds(80, 80, 100, 60);
            int ticks = 0;
            CloseOnceSeen(box, [&] { ++ticks; }, [&] { return ticks > 2; });
            EXPECT_EQ(box->ShowModal(), mrOk);
            box->Free();
            break;
        }
        case Inner::AQtLoop: lookwaits::QtLoopOfThreeTurns(); break;
        case Inner::HandleMessage: Application->HandleMessage(); break;
        case Inner::ProcessMessagesInABox: {
            auto* box = new TForm(nullptr);
            box->SetBounds(80, 80, 100, 60);
            int ticks = 0;
            CloseOnceSeen(box, [&] {
                if (++ticks == 1)
                    Application->ProcessMessages();
            }, [&] { return ticks > 2; });
            EXPECT_EQ(box->ShowModal(), mrOk);
            box->Free();
            break;
        }
        }
        keysInside = s.keys;
        innerRan = true;
    };
    std::atomic<bool> called{false};
    Handing worker([&] {
        called = true;
        inner();
    });
    s.insideTheLook = true;
    s.timer->SetEnabled(true);
    if (from == From::TheHeldTick)
        s.onTick = inner;
    ASSERT_TRUE(lookwaits::LookUntilATickWaits([&] { return s.ticks > 0; }));
    if (from == From::AHandedCall) {
        worker.Start();
        ASSERT_TRUE(lookwaits::UntilACallIsHanded());
    }
    ASSERT_TRUE(s.AKeyTheLookTook()) << "the look never found the key";
    ASSERT_TRUE(InsideTheLook(s, [&] { Application->ProcessMessages(); }));
    s.insideTheLook = false;
    s.timer->SetEnabled(false);
    EXPECT_TRUE(innerRan) << "the ProcessMessages inside the look left its held work waiting";
    EXPECT_EQ(keysInside, 0) << "a loop inside the look handled the key the look took";
    EXPECT_EQ(s.ranInsideTheLook, 0) << "the program's code ran inside the work that looked";
    EXPECT_TRUE(SpinUntil([&] { return s.keys > 0; })) << "the key was never handled";
    Settle();
    EXPECT_EQ(s.keys, 1);
    if (from == From::AHandedCall)
        worker.WaitFor();
}

const std::pair<From, const char*> kFroms[] = {{From::TheHeldTick, "the held tick's handler"},
                                               {From::AHandedCall, "a call a worker handed"}};

TEST_F(ProcessMessagesDeepInsideALook, ALoopInsideTheLooksProcessMessagesLeavesTheLooksKey)
{
    for (const auto& [kind, name] : {std::pair{Inner::ABox, "a box"}, std::pair{Inner::AQtLoop, "a QEventLoop"},
                                     std::pair{Inner::HandleMessage, "HandleMessage"}})
        for (const auto& [from, fromName] : kFroms) {
            SCOPED_TRACE(std::string(name) + " from " + fromName);
            ALoopInsideTheLooksProcessMessages(from, kind);
        }
}

// The program's ProcessMessages again inside the first, or inside a box the first runs (from
// the held tick, from the handed call): the key waits for the loop that looked and is handled
// once after the look; a deeper drain neither handles it inside the work that looked nor, inside
// a box that blocks its form, takes it to no window.
TEST_F(ProcessMessagesDeepInsideALook, ProcessMessagesInsideTheLooksProcessMessagesLeavesTheLooksKey)
{
    for (const auto& [kind, name] : {std::pair{Inner::ProcessMessagesAgain, "ProcessMessages again"},
                                     std::pair{Inner::ProcessMessagesInABox, "ProcessMessages inside a box"}})
        for (const auto& [from, fromName] : kFroms) {
            SCOPED_TRACE(std::string(name) + " from " + fromName);
            ALoopInsideTheLooksProcessMessages(from, kind);
        }
}

// A call a worker handed while the look held it opens a box, run by the program's ProcessMessages
// inside the look. The box stands: it ticks, and closes by its own timer; the key the look took
// stays for the loop that looked, handled once after it.
TEST_F(ProcessMessagesDeepInsideALook, ABoxFromAHandedCallThatProcessMessagesRunsStands)
{
    Scene s;
    ASSERT_TRUE(Activate(s.form));
    s.field->SetFocus();
    Settle();
    int boxTicks = 0, keysInTheBox = -1;
    TModalResult answer = mrNone;
    Handing worker([&] {
        auto* box = new TForm(nullptr);
        box->SetBounds(80, 80, 200, 120);
        CloseOnceSeen(box, [&] { ++boxTicks; }, [&] { return boxTicks > 2; });
        answer = box->ShowModal();
        keysInTheBox = s.keys;
        box->Free();
    });
    s.insideTheLook = true;
    worker.Start();
    ASSERT_TRUE(lookwaits::UntilACallIsHanded());
    ASSERT_TRUE(s.AKeyTheLookTook()) << "the look never found the key";
    ASSERT_TRUE(InsideTheLook(s, [&] {
        for (int i = 0; i < 3 && answer == mrNone; ++i)
            Application->ProcessMessages();
    }));
    s.insideTheLook = false;
    worker.WaitFor();
    EXPECT_EQ(answer, mrOk) << "the box stood with " << boxTicks << " ticks";
    EXPECT_EQ(keysInTheBox, 0) << "the box inside the look handled the key the look took";
    EXPECT_EQ(s.ranInsideTheLook, 0);
    EXPECT_TRUE(SpinUntil([&] { return s.keys > 0; })) << "the key was never handled";
    Settle();
    EXPECT_EQ(s.keys, 1);
}

// The held tick's handler frees the form the key the look took was typed into, inside the
// program's ProcessMessages inside the look (at once, or with a ProcessMessages of its own after
// the free). The key goes nowhere; nothing freed is touched by the look's end. (A ProcessMessages
// before the free handles the key: the test above.)
TEST_F(ProcessMessagesDeepInsideALook, AFormFreedInsideItTakesItsHeldKeyAlong)
{
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "a second ProcessMessages after the free" : "freed by the tick at once");
        Scene s;
        ASSERT_TRUE(Activate(s.form));
        s.field->SetFocus();
        Settle();
        bool freed = false;
        const auto freeTheForm = [&] {
            TForm* f = s.form;
            s.form = nullptr;
            f->Free();
            freed = true;
        };
        s.onTick = [&] {
            freeTheForm();
            if (nested) {
                Application->ProcessMessages();
            }
        };
        s.insideTheLook = true;
        s.timer->SetEnabled(true);
        ASSERT_TRUE(lookwaits::LookUntilATickWaits([&] { return s.ticks > 0; }));
        ASSERT_TRUE(s.AKeyTheLookTook()) << "the look never found the key";
        const int keysBefore = s.keys;
        ASSERT_TRUE(InsideTheLook(s, [&] { Application->ProcessMessages(); }));
        s.insideTheLook = false;
        EXPECT_TRUE(freed) << "the held tick never ran";
        Settle();
        EXPECT_EQ(s.keys, keysBefore) << "a key reached a control of the freed form";
        EXPECT_EQ(s.ranInsideTheLook, 0);
        MSG m;
        EXPECT_FALSE(vcl::PeekMessage(m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) << "the key still waits";
    }
}

// A worker hands its call while the program's ProcessMessages drains (inside a posted message's
// handler), outside a look and inside one. The call runs at the program's next turn at the
// latest, never inside the look, and the worker is not left waiting.
TEST_F(ProcessMessagesDeepInsideALook, ACallHandedWhileProcessMessagesDrainsRuns)
{
    for (const bool inALook : {false, true}) {
        SCOPED_TRACE(inALook ? "inside a look" : "outside any look");
        Scene s;
        ASSERT_TRUE(Activate(s.form));
        Settle();
        std::atomic<bool> called{false};
        bool calledInsideTheLook = false;
        Handing worker([&] {
            called = true;
            if (s.insideTheLook)
                calledInsideTheLook = true;
        });
        bool posted = false;
        // The posted message's handler runs in the drain; it starts the worker and waits, without
        // turning any loop, until the call is handed.
        const auto drainWork = [&] {
            posted = true;
            worker.Start();
            (void)lookwaits::UntilACallIsHanded();
        };
        struct Poster : TCustomControl {
            using TCustomControl::TCustomControl;
            std::function<void()> atUser;
            void WndProc(TMessage& m) override
            {
                if (m.Msg == WM_USER + 7 && atUser) {
                    atUser();
                    return;
                }
                TCustomControl::WndProc(m);
            }
        };
        auto* poster = new Poster(s.form);
        poster->SetParent(s.form);
        poster->SetBounds(0, 200, 20, 20);
        poster->atUser = drainWork;
        poster->HandleNeeded();
        const auto run = [&] {
            vcl::PostMessage(poster->Handle(), WM_USER + 7, 0, 0);
            for (int i = 0; i < 5 && !called; ++i)
                Application->ProcessMessages();
        };
        if (inALook) {
            s.insideTheLook = true;
            ASSERT_TRUE(InsideTheLook(s, run));
            s.insideTheLook = false;
        } else {
            run();
        }
        EXPECT_TRUE(posted) << "the posted message was never drained";
        EXPECT_TRUE(SpinUntil([&] { return called.load(); })) << "the call handed while draining never ran";
        EXPECT_FALSE(calledInsideTheLook);
        worker.WaitFor();
    }
}

} // namespace processmessagesdeep

namespace processmessagesdeep {

// A form whose OnDestroy raises (its settings cannot be saved), freed inside the look's work: by
// the held tick inside the program's ProcessMessages, or by what the look lets Qt deliver. Its
// teardown is the program's code: it runs once, never inside the work that looked, and its failure
// is told once to the application, not thrown out of the program's look.
TEST_F(ProcessMessagesDeepInsideALook, ATeardownThatRaisesInsideTheLookIsToldOnceAfterIt)
{
    for (const bool byTheTick : {true, false}) {
        SCOPED_TRACE(byTheTick ? "freed by the held tick in ProcessMessages" : "freed by what the look let through");
        Scene s;
        std::vector<std::string> told;
        Application->OnException = [&told](rtl::TObject*, rtl::Exception& e) { told.push_back(e.Message); };
        auto* doomed = new TForm(nullptr);
        doomed->SetBounds(400, 40, 200, 120);
        int destroys = 0, destroysInside = 0;
        doomed->OnDestroy = [&](rtl::TObject*) {
            ++destroys;
            if (s.insideTheLook)
                ++destroysInside;
            throw rtl::Exception("设置无法保存");
        };
        doomed->Show();
        ASSERT_TRUE(Activate(s.form));
        Settle();
        bool escaped = false;
        s.insideTheLook = true;
        try {
            if (byTheTick) {
                s.onTick = [&] { doomed->Free(); };
                s.timer->SetEnabled(true);
                ASSERT_TRUE(lookwaits::LookUntilATickWaits([&] { return s.ticks > 0; }));
                ASSERT_TRUE(InsideTheLook(s, [&] { Application->ProcessMessages(); }));
            } else {
                ASSERT_TRUE(InsideTheLook(s, [&] { doomed->Free(); }));
            }
            // The work that looked goes on looking.
            MSG m;
            for (int i = 0; i < 20; ++i)
                (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        } catch (const rtl::Exception&) {
            escaped = true;
        }
        s.insideTheLook = false;
        s.timer->SetEnabled(false);
        EXPECT_FALSE(escaped) << "the teardown's failure was thrown out of the program's look";
        EXPECT_TRUE(SpinUntil([&] { return destroys > 0; })) << "the form never went";
        Settle();
        EXPECT_EQ(destroys, 1);
        EXPECT_EQ(destroysInside, 0) << "the form's teardown ran inside the work that looked";
        EXPECT_EQ(told, std::vector<std::string>{"设置无法保存"});
        Application->OnException = nullptr;
    }
}

} // namespace processmessagesdeep

namespace processmessagesdeep {

// The held tick, run by the program's ProcessMessages inside a look, ends the application
// (Terminate) and frees the form the key the look took was typed into. The look ends, the key goes
// nowhere, a box the program opens next returns at once, and the application's loop ends at
// once. Run in a child process: the application cannot be told to go on after its end.
TEST_F(ProcessMessagesDeepInsideALook, TerminateAndAFormFreedInsideItEndTheApplicationCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::thread([] {
                std::this_thread::sleep_for(testwait::kBound);
                std::fprintf(stderr, "hung after Terminate\n");
                std::_Exit(3);
            }).detach();
            auto* s = new Scene;
            if (!Activate(s->form))
                std::_Exit(4);
            s->field->SetFocus();
            Settle();
            s->onTick = [s] {
                Application->Terminate();
                TForm* f = s->form;
                s->form = nullptr;
                f->Free();
            };
            s->insideTheLook = true;
            s->timer->SetEnabled(true);
            if (!lookwaits::LookUntilATickWaits([s] { return s->ticks > 0; }) || !s->AKeyTheLookTook())
                std::_Exit(5);
            const int keys = s->keys;
            if (!InsideTheLook(*s, [] { Application->ProcessMessages(); }))
                std::_Exit(6);
            s->insideTheLook = false;
            if (!Application->Terminated() || s->form)
                std::_Exit(7);
            auto* box = new TForm(nullptr);
            box->SetBounds(80, 80, 200, 120);
            (void)box->ShowModal();
            box->Free();
            Application->Run();
            Settle();
            if (s->keys != keys)
                std::_Exit(8);
            std::fprintf(stderr, "ended cleanly\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "ended cleanly");
}

} // namespace processmessagesdeep

namespace processmessagesdeep {

// A press held on a child its panel does not own when the program frees the panel from a call a
// worker handed, or from the held tick inside the look's ProcessMessages: the child outlives the
// panel and is given its release once; the user's real release later gives it nothing more.
TEST_F(ProcessMessagesDeepInsideALook, APanelFreedUnderAHeldPressByAHandedCallOrInsideTheLook)
{
    for (const bool insideALook : {false, true}) {
        SCOPED_TRACE(insideALook ? "the held tick inside the look's ProcessMessages" : "a call a worker handed");
        Scene s;
        auto* panel = new TPanel(s.form);
        panel->SetParent(s.form);
        panel->SetBounds(0, 0, 150, 200);
        auto* child = new TCustomControl(nullptr);
        child->SetParent(panel);
        child->SetBounds(10, 10, 80, 40);
        vcl::Alive childAlive(child);
        int ups = 0;
        child->OnMouseUp = [&](rtl::TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
        ASSERT_TRUE(Activate(s.form));
        QTest::mousePress(child->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        bool freed = false;
        const auto freeThePanel = [&] {
            panel->Free();
            freed = true;
        };
        if (insideALook) {
            s.onTick = freeThePanel;
            s.timer->SetEnabled(true);
            ASSERT_TRUE(lookwaits::LookUntilATickWaits([&] { return s.ticks > 0; }));
            ASSERT_TRUE(InsideTheLook(s, [&] { Application->ProcessMessages(); }));
            s.timer->SetEnabled(false);
        } else {
            Handing worker(freeThePanel);
            worker.Start();
            EXPECT_TRUE(SpinUntil([&] { return freed; })) << "the handed call never ran";
            worker.WaitFor();
        }
        ASSERT_TRUE(freed);
        vcl::DrainPostedMessages();
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
        EXPECT_TRUE(bool(childAlive));
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(ups, 1) << "the release given to the child";
        QTest::mouseRelease(s.form->Peer(), Qt::LeftButton, {}, QPoint(200, 100));
        EXPECT_EQ(ups, 1) << "after the user's release";
        if (childAlive)
            child->Free();
    }
}

} // namespace processmessagesdeep
