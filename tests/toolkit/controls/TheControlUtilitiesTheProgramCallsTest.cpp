// The control utilities a host program calls itself (the popup-menu helper, the hint-info filler),
// with the program's handlers freeing what the call was given or raising, outside any event and
// from a timer. Whatever a handler frees, the call returns without touching it, and what the call
// hands back (the menu's popup component, the hint window) never names an object that went.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "tests/common/KeptMenuPresenter.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/Threads.h"
#include "tests/common/ModalAnswer.h"

#include <QTest>

#include <functional>
#include <stdexcept>
#include <string>

using namespace cx;

namespace controlutilitiesthehostcalls {

enum class Road { OutsideAnyEvent, FromATimer };
const struct RoadName {
    Road road;
    const char* name;
} kRoads[] = {{Road::OutsideAnyEvent, "outside any event"}, {Road::FromATimer, "from a timer"}};

class TheControlUtilitiesTheProgramCalls : public ControlBaseTest {
protected:
    // Runs `call` by the road: at once, or from the tick of a timer of the program's.
    void Run(Road road, const std::function<void()>& call)
    {
        if (road == Road::OutsideAnyEvent) {
            call();
            return;
        }
        bool ran = false;
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        timer->SetOnTimer([&](rtl::TObject*) {
            timer->SetEnabled(false);
            ran = true;
            call();
        });
        timer->SetEnabled(true);
        EXPECT_TRUE(SpinUntil([&] { return ran; })) << "the program's timer never ticked";
        timer->Free();
    }
    TCustomControl* NewCaller()
    {
        auto* c = new TCustomControl(form);
        c->SetBounds(10, 10, 100, 60);
        c->SetParent(form);
        return c;
    }
};

// A menu the program shares among its controls remembers the control it was last shown for, and
// the program reads it in an item's handler. When that control goes (freed by the item's own
// handler, or later by the program), the menu no longer names it: an item's handler run later
// (its shortcut in another field) would read a freed control.
TEST_F(TheControlUtilitiesTheProgramCalls, AMenuNamesNoPopupComponentThatWent)
{
    const struct When {
        const char* name;
        bool inTheItemsHandler;
    } whens[] = {{"freed by the chosen item's handler", true}, {"freed by the program after the menu", false}};
    ASSERT_TRUE(Activate(form));
    for (const RoadName& road : kRoads)
        for (const When& when : whens) {
            SCOPED_TRACE(std::string(road.name) + ", " + when.name);
            auto* menu = new TPopupMenu(form);
            auto* item = new TMenuItem(menu);
            item->Caption = "删除";
            menu->Items()->Add(item);
            TCustomControl* caller = NewCaller();
            rtl::TComponent* seenInTheHandler = nullptr;
            item->OnClick = [&](rtl::TObject*) {
                seenInTheHandler = menu->PopupComponent();
                if (when.inTheItemsHandler)
                    caller->Free();
            };
            {
                testsupport::KeptMenuPresenter chooses([item](TPopupMenu*, TPoint) { return item; });
                Run(road.road, [&] { EXPECT_TRUE(ShowPopupMenu(caller, menu, 20, 20)); });
            }
            EXPECT_EQ(seenInTheHandler, caller);
            if (!when.inTheItemsHandler)
                caller->Free();
            Settle();
            EXPECT_EQ(menu->PopupComponent(), nullptr) << "the menu names a control that went";
            menu->Free();
            Settle();
        }
}

// The hint-info filler runs the application's OnShowHint. A handler that frees the control the
// hint is for, or the hint window the program passed, or that raises: the call returns without
// touching what went, the failure reaches the program's call once, and the hint window handed back
// is a live one.
TEST_F(TheControlUtilitiesTheProgramCalls, TheHintFillerOutlivesWhatItsHandlerFrees)
{
    enum class Act { FreesTheControl, FreesTheHintWindow, Raises };
    const struct Acting {
        Act act;
        const char* name;
    } acts[] = {{Act::FreesTheControl, "frees the control"},
                {Act::FreesTheHintWindow, "frees the hint window the program passed"},
                {Act::Raises, "raises"}};
    ASSERT_TRUE(Activate(form));
    for (const RoadName& road : kRoads)
        for (const Acting& a : acts) {
            SCOPED_TRACE(std::string(road.name) + ", the handler " + a.name);
            TCustomControl* c = NewCaller();
            THintWindow* passed = new TcxBaseHintWindow(form);
            const vcl::Alive passedAlive(passed);
            const vcl::Alive controlAlive(c);
            Application->OnShowHint = [&](std::string&, bool& canShow, THintInfo&) {
                canShow = true;
                if (a.act == Act::FreesTheControl)
                    c->Free();
                else if (a.act == Act::FreesTheHintWindow)
                    passed->Free();
                else
                    throw std::runtime_error("the program's handler failed");
            };
            THintWindow* window = passed;
            THintInfo info;
            TRect r{30, 30, 130, 50};
            bool raised = false, shown = false;
            Run(road.road, [&] {
                try {
                    shown = cxProcessControlHintInfo(info, window, c, "提示", r, nullptr);
                } catch (const std::exception&) {
                    raised = true;
                }
            });
            Application->OnShowHint = nullptr;
            Settle();
            EXPECT_EQ(raised, a.act == Act::Raises);
            if (a.act != Act::Raises) {
                EXPECT_TRUE(shown);
                EXPECT_NE(window, nullptr);
                if (window == passed) {
                    EXPECT_TRUE(passedAlive) << "the hint window handed back is the one the handler freed";
                } else if (window && window->Owner() == Application) {
                    window->Free();
                }
            }
            if (passedAlive)
                passed->Free();
            if (controlAlive)
                c->Free();
            Settle();
        }
}

// The message box the program asks for, from a timer of its own or from a worker's call handed to
// the main thread: it stands, takes the user's Enter on its focused button, and answers with that
// button; the form behind it takes no key.
TEST_F(TheControlUtilitiesTheProgramCalls, AMessageBoxAskedFromATimerOrAWorkerAnswersTheUsersKey)
{
    ASSERT_TRUE(Activate(form));
    int keysBehind = 0;
    form->KeyPreview = true;
    form->OnKeyDown = [&](rtl::TObject*, std::uint16_t&, TShiftState) { ++keysBehind; };
    const auto ask = [] {
        const testmodal::TModalAnswer answer("the program's message box", [] {
            TWinControl* focused = FindControl(GetFocus());
            ASSERT_NE(focused, nullptr) << "no control of the box has the focus";
            QTest::sendKeyEvent(QTest::Click, focused->Peer(), Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        });
        return cxMessageDlg("删除这一行?", "确认", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0);
    };
    for (const RoadName& road : kRoads) {
        SCOPED_TRACE(road.name);
        int result = -1;
        Run(road.road, [&] { result = ask(); });
        EXPECT_EQ(result, mrOk);
    }
    {
        SCOPED_TRACE("a worker's call handed to the main thread");
        struct Worker : rtl::TThread {
            Worker(std::function<int()> a) : rtl::TThread(true), ask(std::move(a)) {}
            std::function<int()> ask;
            int result = -1;
            void Execute() override { Synchronize([this] { result = ask(); }); }
        };
        auto* w = new Worker(ask);
        w->Start();
        EXPECT_TRUE(SpinUntil([&] { return w->Finished(); })) << "the worker's handed call never ran";
        w->WaitFor();
        EXPECT_EQ(w->result, mrOk);
        w->Free();
    }
    EXPECT_EQ(keysBehind, 0) << "the form behind the box took the user's key";
}

} // namespace controlutilitiesthehostcalls
