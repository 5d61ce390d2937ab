// A drag whose start (the program's handler of it) ends the press the drag stands on: it hides,
// disables or frees the control, takes it out of its window or moves it onto another shown panel,
// hides or disables what it stands on, cancels the mouse mode, or runs a box whose loop takes the
// release. That end comes before the drag exists;
// the drag must still end, as a cancel, before it takes the mouse: no capture left, no drag under
// way, its end told once with nothing accepted while the control lives (nothing at all once it is
// freed), and the user's next click elsewhere drops nothing. Each road a drag starts by: the
// platform's drag begun at once or on its threshold, the toolkit's drag begun on the press or once
// the pointer leaves the pressed square.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "toolkit/controls/cxControlsDragDrop.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Input.h"
#include "tests/common/DropTargetFixture.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/Waits.h"

#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace cx;

namespace startendspress {

using counteddrag::DragAndDropObject;
using counteddrag::DraggedControl;
using counteddrag::liveDragObjects;

enum class Road { PlatformAtOnce, PlatformOnThreshold, ToolkitAtOnce, ToolkitOnLeavingTheSquare };

struct RoadCase {
    const char* name;
    Road road;
};

struct Action {
    const char* name;
    std::function<void(TControl* c, TPanel* panel, TForm* form)> act;
    bool frees = false;
    bool takesTheRelease = false;
};

class ADragWhoseStartEndsItsPress : public DropTargetTest {
protected:
    void SetUp() override
    {
        counteddrag::Reset();
        DragAndDropObject::endings = &ended;
        DropTargetTest::SetUp();
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 280, 150);
    }
    void TearDown() override
    {
        counteddrag::Reset();
        DropTargetTest::TearDown();
    }
    void Settle()
    {
        if (vcl::input::MouseButtonHeld())
            QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        panel->SetVisible(true);
        panel->SetEnabled(true);
        ASSERT_TRUE(Activate(form));
        Screen->SetCursor(crDefault);
        ended.clear();
        ends.clear();
        drops = 0;
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
    }
    // A fresh source of the road's kind on the panel; `dragging` tells whether it drags now.
    TControl* NewSource(Road road, std::function<bool()>& dragging)
    {
        if (road == Road::ToolkitAtOnce || road == Road::ToolkitOnLeavingTheSquare) {
            DragAndDropObject::immediate = road == Road::ToolkitAtOnce;
            auto* d = new DraggedControl(form);
            d->SetParent(panel);
            d->SetBounds(10, 10, 200, 80);
            d->HandleNeeded();
            const vcl::Alive alive(d);
            dragging = [d, alive] { return alive && d->DragAndDropState() != ddsNone; };
            return d;
        }
        auto* s = new TPanel(form);
        s->SetParent(panel);
        s->SetBounds(10, 10, 200, 80);
        const bool atOnce = road == Road::PlatformAtOnce;
        s->OnMouseDown = [s, atOnce](rtl::TObject*, TMouseButton, TShiftState, int, int) { s->BeginDrag(atOnce, 4); };
        s->OnStartDrag = [](rtl::TObject*, TDragObject*&) {
            if (DragAndDropObject::onStart)
                std::exchange(DragAndDropObject::onStart, nullptr)();
        };
        s->OnEndDrag = [this](rtl::TObject*, rtl::TObject* t, int, int) { ends.push_back(t); };
        const vcl::Alive alive(s);
        dragging = [s, alive] { return alive && s->Dragging(); };
        return s;
    }

    TPanel* panel = nullptr;
    std::vector<std::string> ended;        // the toolkit drag's ends
    std::vector<rtl::TObject*> ends;       // the platform drag's ends (their targets)
};

const std::vector<RoadCase>& Roads()
{
    static const std::vector<RoadCase> roads = {
        {"the platform's drag begun at once", Road::PlatformAtOnce},
        {"the platform's drag begun on its threshold", Road::PlatformOnThreshold},
        {"the toolkit's drag begun on the press", Road::ToolkitAtOnce},
        {"the toolkit's drag begun on leaving the pressed square", Road::ToolkitOnLeavingTheSquare},
    };
    return roads;
}

TEST_F(ADragWhoseStartEndsItsPress, EndsAsACancelBeforeItTakesTheMouse)
{
    const TPoint releaseAt = ScreenOf(form, 5, 5);
    const std::vector<Action> actions = {
        {"it is hidden", [](TControl* c, TPanel*, TForm*) { c->SetVisible(false); }},
        {"it is disabled", [](TControl* c, TPanel*, TForm*) { c->SetEnabled(false); }},
        {"it is taken out of its window", [](TControl* c, TPanel*, TForm*) { c->SetParent(nullptr); }},
        {"its panel is hidden", [](TControl*, TPanel* p, TForm*) { p->SetVisible(false); }},
        {"it is freed", [](TControl* c, TPanel*, TForm*) { c->Free(); }, true},
        {"its panel is disabled", [](TControl*, TPanel* p, TForm*) { p->SetEnabled(false); }},
        {"it is moved onto another shown panel", [](TControl* c, TPanel*, TForm* f) {
             auto* other = new TPanel(f);
             other->SetParent(f);
             other->SetBounds(0, 250, 150, 80);
             c->SetParent(other);
         }},
        {"the mouse mode is cancelled", [](TControl*, TPanel*, TForm*) { vcl::input::CancelMouseMode(); }},
        {"a box takes the release",
         [releaseAt](TControl*, TPanel*, TForm*) {
             TForm* box = CreateMessageDialog("拖到哪里?", mtConfirmation, TMsgDlgButtons{mbOK});
             const testmodal::TModalAnswer answer("the box in the drag's start", [box, releaseAt] {
                 vcl::input::InjectMouse(WM_LBUTTONUP, releaseAt, 0);
                 box->SetModalResult(mrOk);
             });
             ShowMessageDialog(box);
         },
         false, true},
    };
    Fixed().dragThreshold = 4;
    for (const RoadCase& road : Roads())
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(road.name) + ", " + action.name);
            Settle();
            std::function<bool()> dragging;
            TControl* source = NewSource(road.road, dragging);
            const vcl::Alive alive(source);
            bool started = false;
            // What the program does as the drag starts, on either road.
            DragAndDropObject::onStart = [&, source] {
                started = true;
                action.act(source, panel, form);
            };
            Fixed().ticks += 1000;
            const TPoint at = ScreenOf(source, 20, 20);
            Fixed().SetCursorPos(at);
            vcl::input::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
            const TPoint past{at.X + 30, at.Y};
            Fixed().SetCursorPos(past);
            vcl::input::InjectMouse(WM_MOUSEMOVE, past, MK_LBUTTON);
            ASSERT_TRUE(SpinUntil([&] { return started && Application->ModalLevel() == 0; }));
            vcl::DrainPostedMessages();
            SpinUntil([] { return rtl::PendingFreeCount() == 0; });
            EXPECT_EQ(bool(alive), !action.frees);
            EXPECT_FALSE(dragging());
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_EQ(liveDragObjects, 0);
            const bool platform = road.road == Road::PlatformAtOnce || road.road == Road::PlatformOnThreshold;
            if (platform) {
                EXPECT_EQ(ends, action.frees ? std::vector<rtl::TObject*>{} : std::vector<rtl::TObject*>{nullptr});
            } else {
                EXPECT_EQ(ended, action.frees ? std::vector<std::string>{} : std::vector<std::string>{"cancelled"});
            }
            LetGoOverTheTargetAndClickThere(!action.takesTheRelease);
            EXPECT_EQ(drops, 0);
            EXPECT_EQ(ends.size() + ended.size(), action.frees ? 0u : 1u);
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_EQ(Screen->Cursor(), crDefault);
            if (alive)
                source->Free();
        }
    Settle();
}

// The press of a drag that begins once the pointer leaves the pressed square stands; before the
// pointer leaves it, the program's timer makes the control stop taking input. The drag never
// begins: when the pointer then leaves the square and the button goes up, nothing drags or drops,
// the mouse is nobody's, and no drag object is left.
class ATimerDuringThePress : public ADragWhoseStartEndsItsPress {
protected:
    // Presses the source of the road, lets the program's timer act once, then moves the pointer
    // over the target and lets the button go there.
    TControl* PressAndAct(Road road, const Action& action, std::function<bool()>& dragging, vcl::Alive& alive)
    {
        TControl* source = NewSource(road, dragging);
        alive = vcl::Alive(source);
        Fixed().ticks += 1000;
        const TPoint at = ScreenOf(source, 20, 20);
        Fixed().SetCursorPos(at);
        vcl::input::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
        bool acted = false;
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        timer->SetOnTimer([&](rtl::TObject*) {
            if (!std::exchange(acted, true))
                action.act(source, panel, form);
        });
        timer->SetEnabled(true);
        EXPECT_TRUE(SpinUntil([&] { return acted; })) << "the program's timer never ticked";
        timer->Free();
        vcl::DrainPostedMessages();
        const TPoint over = ScreenOf(target, 20, 20);
        Fixed().SetCursorPos(over);
        vcl::input::InjectMouse(WM_MOUSEMOVE, over, MK_LBUTTON);
        vcl::input::InjectMouse(WM_LBUTTONUP, over, 0);
        vcl::DrainPostedMessages();
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
        return source;
    }
    void ExpectNoDragLeft(const std::function<bool()>& dragging)
    {
        EXPECT_FALSE(dragging());
        EXPECT_EQ(drops, 0);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(liveDragObjects, 0);
        EXPECT_TRUE(std::find(ended.begin(), ended.end(), "dropped") == ended.end());
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
};

TEST_F(ATimerDuringThePress, ThatEndsItBeforeTheDragBeginsLeavesNoDrag)
{
    const std::vector<Action> actions = {
        {"it is hidden", [](TControl* c, TPanel*, TForm*) { c->SetVisible(false); }},
        {"it is disabled", [](TControl* c, TPanel*, TForm*) { c->SetEnabled(false); }},
        {"its panel is disabled", [](TControl*, TPanel* p, TForm*) { p->SetEnabled(false); }},
        {"it is taken out of its window", [](TControl* c, TPanel*, TForm*) { c->SetParent(nullptr); }},
        {"it is freed", [](TControl* c, TPanel*, TForm*) { c->Free(); }, true},
    };
    Fixed().dragThreshold = 4;
    for (const Road road : {Road::ToolkitOnLeavingTheSquare, Road::PlatformOnThreshold})
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(road == Road::PlatformOnThreshold ? "the platform's drag, " : "the toolkit's drag, ") +
                         action.name);
            Settle();
            std::function<bool()> dragging;
            vcl::Alive alive;
            TControl* source = PressAndAct(road, action, dragging, alive);
            EXPECT_EQ(bool(alive), !action.frees);
            ExpectNoDragLeft(dragging);
            if (alive)
                source->Free();
        }
    Settle();
}

// The program remakes the control's window (RecreateWnd) while the user's press of a toolkit drag
// stands, before the pointer left the pressed square: the capture goes with the old window, and
// the press ends with it (the control lingered in its starting state once, and a later hover with
// no button held began the drag). No drag object is left, and a hover begins nothing.
TEST_F(ATimerDuringThePress, ThatRemakesTheControlsWindowLeavesNoStartingDrag)
{
    const Action remake{"its window is made again",
                        [](TControl* c, TPanel*, TForm*) { static_cast<TWinControl*>(c)->RecreateWnd(); }};
    Fixed().dragThreshold = 4;
    for (const Road road : {Road::ToolkitOnLeavingTheSquare, Road::PlatformOnThreshold}) {
        SCOPED_TRACE(road == Road::PlatformOnThreshold ? "the platform's drag" : "the toolkit's drag");
        Settle();
        std::function<bool()> dragging;
        vcl::Alive alive;
        TControl* source = PressAndAct(road, remake, dragging, alive);
        ASSERT_TRUE(alive);
        ExpectNoDragLeft(dragging);
        // The user passes over the control with no button held.
        for (const TPoint p : {ScreenOf(source, 100, 40), ScreenOf(source, 150, 60)}) {
            Fixed().SetCursorPos(p);
            vcl::input::InjectMouse(WM_MOUSEMOVE, p, 0);
        }
        vcl::DrainPostedMessages();
        EXPECT_FALSE(dragging()) << "a hover began the drag";
        EXPECT_NE(GetCapture(), static_cast<TWinControl*>(source)->Handle());
        EXPECT_EQ(Screen->Cursor(), crDefault);
        vcl::input::CancelMouseMode();
        source->Free();
    }
    Settle();
}

} // namespace startendspress
