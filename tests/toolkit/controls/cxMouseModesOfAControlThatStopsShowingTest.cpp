// A control that stops showing while the user holds the mouse on it (its own drag under way, an
// arrow of a scroll bar held, the bar's thumb dragged) ends what the mouse was doing, whichever
// road took it off the screen: it hidden, its panel hidden, its form hidden or closed, it or its
// panel taken out of the window, it moved onto a panel that is not shown or onto another that is. The pointer is then
// nobody's, the drag cursor goes back, the drag object goes, and the moves and the release that
// follow do nothing. A hide that is not the control's own going (a sibling panel, another form,
// a hint window) leaves the user's press as it was.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "toolkit/controls/cxControlsDragDrop.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Input.h"
#include "tests/common/CountedDragObjects.h"
#include "tests/common/OffTheScreenRoads.h"
#include "tests/common/Waits.h"

#include <QtTest/QTest>

#include <functional>
#include <string>
#include <vector>

using namespace cx;

namespace stopsshowing {

using counteddrag::DragAndDropObject;
using counteddrag::DraggedControl;
using counteddrag::liveDragObjects;
using offthescreen::Road;
using offthescreen::RoadsHiding;
using offthescreen::RoadsOffTheScreen;
using offthescreen::RoadsOutOfTheWindow;
using offthescreen::RoadsRemakingTheWindow;

// Hides that are not the control's own going.
struct OtherHide {
    const char* name;
    std::function<void(TPanel* sibling, TForm* other, THintWindow* hint)> act;
};

const std::vector<OtherHide>& OtherHides()
{
    static const std::vector<OtherHide> hides = {
        {"a panel beside it is hidden", [](TPanel* s, TForm*, THintWindow*) { s->SetVisible(false); }},
        {"another form is hidden", [](TPanel*, TForm* o, THintWindow*) { o->Hide(); }},
        {"a hint window is hidden", [](TPanel*, TForm*, THintWindow* h) { h->SetVisible(false); }},
        {"the application cancels its hint", [](TPanel*, TForm*, THintWindow*) { Application->CancelHint(); }},
    };
    return hides;
}

class MouseModeOfAControlThatStopsShowing : public ControlBaseTest {
public:
    TForm* Form() { return form; }
    TPanel* Panel() { return panel; }
    TPanel* Hidden() { return hidden; }
    void SetUp() override
    {
        ControlBaseTest::SetUp();
        counteddrag::Reset();
        liveDragObjects = 0;
        DragAndDropObject::endings = &ended;
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 280, 200);
        hidden = new TPanel(form);
        hidden->SetVisible(false);
        hidden->SetParent(form);
        hidden->SetBounds(0, 0, 280, 200);
        sibling = new TPanel(form);
        sibling->SetParent(form);
        sibling->SetBounds(0, 205, 280, 20);
        ASSERT_TRUE(Activate(form));
    }
    void TearDown() override
    {
        counteddrag::Reset();
        ControlBaseTest::TearDown();
        EXPECT_EQ(liveDragObjects, 0);
    }
    // The next road starts with the form shown and active, no button held, the plain cursor.
    void Settle(TControl* c)
    {
        if (vcl::input::MouseButtonHeld())
            QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        if (!form->Visible())
            form->Show();
        ASSERT_TRUE(Activate(form));
        c->SetVisible(true);
        panel->SetVisible(true);
        sibling->SetVisible(true);
        Screen->SetCursor(crDefault);
        ended.clear();
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
    }
    DraggedControl* NewDragged()
    {
        auto* d = new DraggedControl(form);
        d->SetParent(panel);
        d->SetBounds(10, 10, 200, 80);
        d->HandleNeeded();
        return d;
    }
    // The user's drag of `d`, under way: pressed at (20, 20) and moved to (70, 20).
    void BeginDrag(DraggedControl* d)
    {
        Fixed().dragThreshold = 4;
        Fixed().ticks += 1000;
        Fixed().SetCursorPos(ScreenOf(d, 20, 20));
        vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(d, 20, 20), MK_LBUTTON);
        ASSERT_EQ(d->DragAndDropState(), ddsInProcess);
        vcl::input::InjectMouse(WM_MOUSEMOVE, ScreenOf(d, 70, 20), MK_LBUTTON);
        ASSERT_EQ(Screen->Cursor(), crDrag);
    }
    TPanel* panel = nullptr;
    TPanel* hidden = nullptr;
    TPanel* sibling = nullptr;
    std::vector<std::string> ended;

    // The drag under way ends by `road`: no mode left, and nothing the user does next drops.
    // `cancelled`: whether its end is also expected to be a cancel, not a drop where the pointer was.
    void ExpectTheDragEnds(const std::vector<Road>& roads, bool cancelled)
    {
        DraggedControl* d = NewDragged();
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            Settle(d);
            BeginDrag(d);
            const TPoint at = ScreenOf(d, 90, 30);
            road.act(d, panel, hidden, form);
            vcl::DrainPostedMessages();
            EXPECT_EQ(d->DragAndDropState(), ddsNone);
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_EQ(Screen->Cursor(), crDefault);
            EXPECT_EQ(liveDragObjects, 0);
            EXPECT_EQ(ended.size(), 1u);
            if (cancelled) {
                EXPECT_EQ(ended, std::vector<std::string>{"cancelled"});
            }
            const std::vector<std::string> before = ended;
            vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X + 10, at.Y}, MK_LBUTTON);
            vcl::input::InjectMouse(WM_LBUTTONUP, {at.X + 10, at.Y}, 0);
            EXPECT_EQ(ended, before);
            road.undo(d, panel, form);
        }
        Settle(d);
    }
    // The platform's drag of a control whose DragMode starts it on the press, under way over a
    // control that takes drops, ends by `road`: its end told once with no target, nothing dropped.
    void ExpectThePlatformDragEnds(const std::vector<Road>& roads)
    {
        auto* source = new TPanel(form);
        source->SetParent(panel);
        source->SetBounds(10, 10, 100, 60);
        source->DragMode = dmAutomatic;
        std::vector<rtl::TObject*> ends;
        source->OnEndDrag = [&ends](rtl::TObject*, rtl::TObject* target, int, int) { ends.push_back(target); };
        // The pointer rests over a control that takes the drop when the source goes.
        int drops = 0;
        sibling->OnDragOver = [](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) { accept = true; };
        sibling->OnDragDrop = [&drops](rtl::TObject*, rtl::TObject*, int, int) { ++drops; };
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            Settle(source);
            ends.clear();
            Fixed().dragThreshold = 4;
            Fixed().ticks += 1000;
            const TPoint at = ScreenOf(source, 20, 20);
            Fixed().SetCursorPos(at);
            vcl::input::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
            vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X + 30, at.Y}, MK_LBUTTON);
            ASSERT_TRUE(source->Dragging());
            const TPoint over = ScreenOf(sibling, 20, 10);
            Fixed().SetCursorPos(over);
            vcl::input::InjectMouse(WM_MOUSEMOVE, over, MK_LBUTTON);
            drops = 0;
            road.act(source, panel, hidden, form);
            vcl::DrainPostedMessages();
            EXPECT_FALSE(source->Dragging());
            EXPECT_EQ(drops, 0);
            EXPECT_EQ(ends, std::vector<rtl::TObject*>{nullptr});
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_EQ(Screen->Cursor(), crDefault);
            vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X + 50, at.Y}, MK_LBUTTON);
            vcl::input::InjectMouse(WM_LBUTTONUP, {at.X + 50, at.Y}, 0);
            EXPECT_EQ(ends.size(), 1u);
            EXPECT_EQ(drops, 0);
            road.undo(source, panel, form);
        }
        Settle(source);
    }
};

TEST_F(MouseModeOfAControlThatStopsShowing, ItsDragEndsWhenItOrWhatItStandsOnIsHidden)
{
    ExpectTheDragEnds(RoadsHiding(), false);
}

// The user did not let the button go: a drag whose control went out of reach (it or what it
// stands on hidden, it disabled) ends as a cancel, as the cancelled mode (WM_CANCELMODE) and Esc
// end it, not as a drop where the pointer stood, though the cancel gives the held press its
// made-up release.
TEST_F(MouseModeOfAControlThatStopsShowing, ADragEndedByItsControlGoingOutOfReachIsACancel)
{
    std::vector<Road> roads = RoadsHiding();
    roads.push_back({"it is disabled", [](TControl* c, TPanel*, TPanel*, TForm*) { c->SetEnabled(false); },
                     [](TControl* c, TPanel*, TForm*) { c->SetEnabled(true); }});
    ExpectTheDragEnds(roads, true);
}

// Taken out of its window (or its panel taken out, or moved onto a panel not shown), the control
// shows no more, as when it is hidden: its drag ends the same way, as a cancel, its state, its
// cursor and its object gone, and the user's later release drops nothing.
TEST_F(MouseModeOfAControlThatStopsShowing, ItsDragEndsWhenItIsTakenOutOfTheWindow)
{
    ExpectTheDragEnds(RoadsOutOfTheWindow(), true);
}

void ExpectTheScrollingEnds(MouseModeOfAControlThatStopsShowing& t, const std::vector<Road>& roads)
{
    TForm* form = t.Form();
    TPanel* panel = t.Panel();
    TPanel* hidden = t.Hidden();
    auto* sb = new TcxScrollBar(form);
    sb->SetParent(panel);
    sb->SetBounds(10, 10, 200, 17);
    std::vector<TScrollCode> codes;
    sb->OnScroll = [&codes](TObject*, TScrollCode code, int&) { codes.push_back(code); };
    for (const Road& road : roads)
        for (const bool thumb : {false, true}) {
            SCOPED_TRACE(std::string(road.name) + (thumb ? ", the thumb dragged" : ", an arrow held"));
            t.Settle(sb);
            sb->SetScrollParams(0, 99, 0, 50);
            const int x = thumb ? sb->ViewInfo()->ThumbnailRect.Left + 5 : 190, y = 8;
            const TPoint at = ScreenOf(sb, x, y);
            t.Fixed().ticks += 1000;
            t.Fixed().SetCursorPos(at);
            vcl::input::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
            ASSERT_NE(sb->State(), sbpNone);
            if (thumb)
                vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X + 40, at.Y}, MK_LBUTTON);
            const int held = sb->Position();
            codes.clear();
            road.act(sb, panel, hidden, form);
            vcl::DrainPostedMessages();
            EXPECT_EQ(sb->State(), sbpNone);
            EXPECT_FALSE(sb->RepeatTimer() && sb->RepeatTimer()->Enabled());
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_TRUE(!codes.empty() && codes.back() == scEndScroll) << codes.size() << " codes told";
            EXPECT_EQ(sb->Position(), held);
            codes.clear();
            vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X + 80, at.Y}, MK_LBUTTON);
            vcl::input::InjectMouse(WM_LBUTTONUP, {at.X + 80, at.Y}, 0);
            EXPECT_TRUE(codes.empty());
            EXPECT_EQ(sb->Position(), held);
            road.undo(sb, panel, form);
        }
    t.Settle(sb);
}

TEST_F(MouseModeOfAControlThatStopsShowing, AScrollBarsHeldArrowAndThumbEndWhenItOrWhatItStandsOnIsHidden)
{
    ExpectTheScrollingEnds(*this, RoadsHiding());
}

// Taken out of the window (or moved onto a panel not shown) the bar lets its pressed part go, its
// repeat timer stops and scEndScroll is told, as when it is hidden: it never scrolls on unseen.
TEST_F(MouseModeOfAControlThatStopsShowing, AScrollBarsHeldArrowAndThumbEndWhenItIsTakenOutOfTheWindow)
{
    ExpectTheScrollingEnds(*this, RoadsOutOfTheWindow());
}

// Its window (or its panel's) made again (RecreateWnd, as a setting that needs a new window does)
// while the user holds the mouse on it: the capture goes with the old window, and so does the
// mode: the toolkit's drag ends as a cancel (no drop at the release), a scroll bar's held arrow
// or dragged thumb is told scEndScroll and scrolls no more, as when it is taken out of the window,
// though it still shows where it was.
TEST_F(MouseModeOfAControlThatStopsShowing, ADragAndAScrollBarsHeldPartEndWhenItsWindowIsMadeAgain)
{
    ExpectTheDragEnds(RoadsRemakingTheWindow(), true);
    ExpectTheScrollingEnds(*this, RoadsRemakingTheWindow());
}

// The platform's own drag (a control whose DragMode starts a drag on the press) ends the same way,
// over a control that would take the drop: its end told once with no target and nothing dropped,
// the pointer nobody's, the cursor back.
TEST_F(MouseModeOfAControlThatStopsShowing, APlatformDragEndsByEveryRoadOffTheScreen)
{
    ExpectThePlatformDragEnds(RoadsOffTheScreen());
}

// The platform's drag ends the same way when its window, or its panel's, is made again.
TEST_F(MouseModeOfAControlThatStopsShowing, APlatformDragEndsWhenItsWindowIsMadeAgain)
{
    ExpectThePlatformDragEnds(RoadsRemakingTheWindow());
}

// The user's drag goes on, and drops on the release, when what was hidden is not the control nor
// anything it stands on.
TEST_F(MouseModeOfAControlThatStopsShowing, AHideThatIsNotItsOwnLeavesTheDragAsItWas)
{
    DraggedControl* d = NewDragged();
    auto* other = new TForm(nullptr);
    other->SetBounds(500, 100, 200, 120);
    auto* hint = new THintWindow(nullptr);
    for (const OtherHide& hide : OtherHides()) {
        SCOPED_TRACE(hide.name);
        other->Show();
        Settle(d);
        hint->ActivateHint(TRect{400, 400, 480, 420}, "hint");
        BeginDrag(d);
        hide.act(sibling, other, hint);
        vcl::DrainPostedMessages();
        EXPECT_EQ(d->DragAndDropState(), ddsInProcess);
        EXPECT_EQ(GetCapture(), d->Handle());
        EXPECT_EQ(Screen->Cursor(), crDrag);
        EXPECT_TRUE(ended.empty());
        vcl::input::InjectMouse(WM_MOUSEMOVE, ScreenOf(d, 90, 30), MK_LBUTTON);
        vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(d, 90, 30), 0);
        EXPECT_EQ(ended, std::vector<std::string>{"dropped"});
        EXPECT_EQ(GetCapture(), nullptr);
    }
    hint->Free();
    other->Free();
    Settle(d);
}

} // namespace stopsshowing

namespace stopsshowing {

// The bar's window (or its panel's) made again while an arrow is held, and the handler told
// scEndScroll makes the bar's window again itself, frees the bar or moves it onto another panel:
// the end is told once, the repeat stops, nobody holds the mouse, and the release does nothing.
TEST_F(MouseModeOfAControlThatStopsShowing, AScrollBarsEndWhoseHandlerRemakesFreesOrMovesTheBarIsToldOnce)
{
    struct Remake {
        const char* name;
        std::function<void(TcxScrollBar*, TPanel*)> act;
    };
    const std::vector<Remake> remakes = {
        {"its window made again", [](TcxScrollBar* sb, TPanel*) { sb->RecreateWnd(); }},
        {"its panel's window made again", [](TcxScrollBar*, TPanel* p) { p->RecreateWnd(); }},
    };
    struct EndHandler {
        const char* name;
        std::function<void(TcxScrollBar*, TPanel* sibling)> act;
    };
    const std::vector<EndHandler> handlers = {
        {"makes its window again", [](TcxScrollBar* sb, TPanel*) { sb->RecreateWnd(); }},
        {"frees the bar", [](TcxScrollBar* sb, TPanel*) { sb->Free(); }},
        {"moves it onto another panel", [](TcxScrollBar* sb, TPanel* s) { sb->SetParent(s); }},
    };
    for (const Remake& remake : remakes)
        for (const EndHandler& handler : handlers) {
            SCOPED_TRACE(std::string(remake.name) + ", the end's handler " + handler.name);
            auto* sb = new TcxScrollBar(form);
            sb->SetParent(panel);
            sb->SetBounds(10, 10, 200, 17);
            Settle(sb);
            sb->SetScrollParams(0, 99, 0, 50);
            int ends = 0;
            sb->OnScroll = [&](TObject*, TScrollCode code, int&) {
                if (code == scEndScroll && ++ends == 1)
                    handler.act(sb, sibling);
            };
            const vcl::Alive alive(sb);
            const TPoint at = ScreenOf(sb, 190, 8);
            Fixed().ticks += 1000;
            Fixed().SetCursorPos(at);
            vcl::input::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
            ASSERT_NE(sb->State(), sbpNone);
            remake.act(sb, panel);
            vcl::DrainPostedMessages();
            ASSERT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; }));
            EXPECT_EQ(ends, 1) << "scEndScroll told " << ends << " times";
            EXPECT_EQ(GetCapture(), nullptr);
            if (alive) {
                EXPECT_EQ(sb->State(), sbpNone);
                EXPECT_FALSE(sb->RepeatTimer() && sb->RepeatTimer()->Enabled());
                const int held = sb->Position();
                vcl::input::InjectMouse(WM_LBUTTONUP, at, 0);
                EXPECT_EQ(sb->Position(), held);
                EXPECT_EQ(ends, 1);
                sb->OnScroll = nullptr;
                sb->Free();
            } else {
                vcl::input::InjectMouse(WM_LBUTTONUP, at, 0);
            }
            Settle(panel);
        }
}

} // namespace stopsshowing
