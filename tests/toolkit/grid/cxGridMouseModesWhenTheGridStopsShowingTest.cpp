// The vertical grid stops showing while the user sizes a row or the header divider with the mouse,
// or pans it with the middle button: whichever road took it off the screen (it hidden, its panel
// hidden, its form hidden or closed, it or its panel taken out, it moved onto a panel not shown or
// onto the form), the sizing ends where it stood and the moves and release after it size nothing;
// the panning ends with its anchor gone, the pointer nobody's and the cursor back.
#include "tests/toolkit/grid/VGridPaintTestSupport.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/OffTheScreenRoads.h"
#include "tests/common/Waits.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Input.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

using namespace vgtest;

namespace gridstopsshowing {

using offthescreen::Road;
using offthescreen::RoadsHiding;
using offthescreen::RoadsOffTheScreen;
using offthescreen::RoadsOutOfTheWindow;
using offthescreen::RoadsRemakingTheWindow;

class GridMouseModesWhenItStopsShowing : public VGridPaintTest {
protected:
    void PutOnPanel()
    {
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 300, 300);
        hidden = new TPanel(form);
        hidden->SetVisible(false);
        hidden->SetParent(form);
        hidden->SetBounds(0, 0, 300, 300);
        grid->SetParent(panel);
        grid->SetBounds(0, 0, 220, 200);
    }
    void Settle()
    {
        if (vcl::input::MouseButtonHeld())
            vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(form, 5, 5), 0);
        if (!form->Visible())
            form->Show();
        grid->SetVisible(true);
        panel->SetVisible(true);
        ASSERT_TRUE(Activate(form));
        Screen->SetCursor(crDefault);
    }
    TcxvgController* C() { return grid->GridController(); }
    TPanel* panel = nullptr;
    TPanel* hidden = nullptr;

    void ExpectTheSizingEnds(const std::vector<Road>& roads)
    {
        auto* a = AddEditor("A");
        AddEditor("B");
        grid->OptionsBehavior()->RowSizing = true;
        Show(220, 200);
        PutOnPanel();
        for (const Road& road : roads)
            for (const bool divider : {false, true}) {
                SCOPED_TRACE(std::string(road.name) + (divider ? ", the divider" : ", a row"));
                Settle();
                grid->LayoutChanged();
                const TRect ra = grid->ViewInfo()->GetRowViewInfo(a)->RowRect;
                const TPoint at = divider ? TPoint{grid->ViewInfo()->ViewHeaderWidth + 1, 150} : TPoint{50, ra.Bottom};
                const TPoint screenAt = ScreenOf(grid, at.X, at.Y);
                Fixed().ticks += 1000;
                vcl::input::InjectMouse(WM_LBUTTONDOWN, screenAt, MK_LBUTTON);
                ASSERT_EQ(C()->ResizeKind(), divider ? rkDivider : rkRowSizing);
                vcl::input::InjectMouse(WM_MOUSEMOVE, {screenAt.X + 10, screenAt.Y + 10}, MK_LBUTTON);
                const int height = a->Height(), width = grid->OptionsView()->RowHeaderWidth();
                road.act(grid, panel, hidden, form);
                vcl::DrainPostedMessages();
                EXPECT_EQ(C()->ResizeKind(), rkNone);
                EXPECT_EQ(GetCapture(), nullptr);
                vcl::input::InjectMouse(WM_MOUSEMOVE, {screenAt.X + 30, screenAt.Y + 30}, MK_LBUTTON);
                vcl::input::InjectMouse(WM_LBUTTONUP, {screenAt.X + 30, screenAt.Y + 30}, 0);
                EXPECT_EQ(a->Height(), height);
                EXPECT_EQ(grid->OptionsView()->RowHeaderWidth(), width);
                road.undo(grid, panel, form);
                // Back on the screen, the grid sizes nothing under a pointer with no button down.
                Settle();
                const TPoint later = ScreenOf(grid, at.X + 20, at.Y + 20);
                vcl::input::InjectMouse(WM_MOUSEMOVE, later, 0);
                EXPECT_EQ(C()->ResizeKind(), rkNone);
                EXPECT_EQ(a->Height(), height);
                EXPECT_EQ(grid->OptionsView()->RowHeaderWidth(), width);
            }
        Settle();
    }
};

TEST_F(GridMouseModesWhenItStopsShowing, TheSizingOfARowOrTheDividerEndsWhenTheGridOrWhatItStandsOnIsHidden)
{
    ExpectTheSizingEnds(RoadsHiding());
}

// Taken out of its window, or moved onto a panel not shown, the grid shows no more, as when it is
// hidden: its controller's sizing ends, and once the grid is back a move with no button down sizes
// neither the row nor the divider.
TEST_F(GridMouseModesWhenItStopsShowing, TheSizingOfARowOrTheDividerEndsWhenTheGridIsTakenOutOfTheWindow)
{
    ExpectTheSizingEnds(RoadsOutOfTheWindow());
}

// The grid's window (or its panel's) made again (RecreateWnd) while the user sizes a row or the
// divider: the capture goes with the old window and the sizing with it, as when the grid is
// taken out of the window: the pointer passing over the grid later with no button down sizes
// nothing.
TEST_F(GridMouseModesWhenItStopsShowing, TheSizingOfARowOrTheDividerEndsWhenTheGridsWindowIsMadeAgain)
{
    ExpectTheSizingEnds(RoadsRemakingTheWindow());
}

// The panning anchors shown (a square of the anchor's width among the tool windows: a grid that
// still shows may show its cell hint as well).
int ShownAnchors()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() && w->windowType() == Qt::ToolTip && w->width() == cxPanningAnchorWidth &&
             w->height() == cxPanningAnchorWidth;
    return n;
}

// The user pans the grid with the middle button (pressed, then moved below the anchor so that the
// rows scroll), and the grid stops showing: the panning ends at once. A panning still going two
// seconds after is a failure, ended by a click.
TEST_F(GridMouseModesWhenItStopsShowing, ThePanningEndsByEveryRoad)
{
    for (int i = 0; i < 60; ++i)
        AddEditor(std::string(1, char('a' + i % 26)) + std::to_string(i));
    Show(220, 200);
    PutOnPanel();
    for (const Road& road : RoadsOffTheScreen()) {
        SCOPED_TRACE(road.name);
        Settle();
        Fixed().ticks += 1000;   // the press is no double click of the last road's
        vcl::input::ResetClickCount();
        grid->SetFocus();
        grid->LayoutChanged();
        const TPoint at = grid->ClientToScreen({100, 60});
        Fixed().SetCursorPos(at);
        const HWND wnd = grid->Handle();
        QElapsedTimer since;
        bool stillPanning = false;
        {
            testmodal::TModalAnswer panning(std::string("the panning of the grid, ") + road.name);
            panning.MayEndFirst();
            panning.Loop([wnd] { return GetCapture() == wnd; }, [] { ReleaseCapture(); })
                .Then([&] {
                    vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X, at.Y + 100}, MK_MBUTTON);
                    road.act(grid, panel, hidden, form);
                    since.start();
                })
                .Then(
                    [&] {
                        stillPanning = true;
                        vcl::input::InjectMouse(WM_MBUTTONDOWN, at, MK_MBUTTON);
                        vcl::input::InjectMouse(WM_MBUTTONUP, at, 0);
                    },
                    [&] { return since.isValid() && since.elapsed() > 2000; });
            vcl::input::InjectMouse(WM_MBUTTONDOWN, at, MK_MBUTTON);
            vcl::input::InjectMouse(WM_MBUTTONUP, at, 0);
            EXPECT_TRUE(SpinUntil([&] { return GetCapture() == nullptr && !grid->ScrollingContent(); }));
        }
        EXPECT_TRUE(since.isValid()) << "the panning never began";
        EXPECT_FALSE(stillPanning) << "the panning went on after the grid stopped showing";
        EXPECT_EQ(ShownAnchors(), 0);
        EXPECT_EQ(Screen->Cursor(), crDefault);
        road.undo(grid, panel, form);
    }
    Settle();
}

} // namespace gridstopsshowing
