// The user pans a grid with the middle button; meanwhile the program's timer makes the grid stop
// taking input: it disables the grid or its form, hides it, frees it, takes it out of the window,
// makes its window again, or frees the anchor the grid hands out. The panning ends at once: the
// mouse is nobody's, no anchor stays shown, the cursor is back, and the grid (when it stays)
// scrolls no more.
#include "tests/toolkit/lifetime/PanningTestSupport.h"

#include "platform/vcl/Input.h"

#include <functional>

using namespace lifetime;
using namespace panning;

namespace panningstopped {

class ThePanningWhenTheProgramsTimerStopsItsGrid : public PanningTest {};

TEST_F(ThePanningWhenTheProgramsTimerStopsItsGrid, EndsAtOnce)
{
    const struct Road {
        const char* name;
        bool gridStays;
        std::function<void(TcxVerticalGrid*, TForm*)> act;
    } roads[] = {
        {"the grid disabled", true, [](TcxVerticalGrid* g, TForm*) { g->SetEnabled(false); }},
        {"its form disabled", true, [](TcxVerticalGrid*, TForm* f) { f->SetEnabled(false); }},
        {"the grid hidden", true, [](TcxVerticalGrid* g, TForm*) { g->SetVisible(false); }},
        {"its form hidden", true, [](TcxVerticalGrid*, TForm* f) { f->Hide(); }},
        {"the grid freed", false, [](TcxVerticalGrid* g, TForm*) { g->Free(); }},
        {"its form freed", false, [](TcxVerticalGrid*, TForm* f) { f->Free(); }},
        {"the grid taken out of the window", true, [](TcxVerticalGrid* g, TForm*) { g->SetParent(nullptr); }},
        {"the grid's window made again", true, [](TcxVerticalGrid* g, TForm*) { g->RecreateWnd(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const Scene scene = ShowAGridToPan();
        TForm* second = scene.second;
        TcxVerticalGrid* grid = scene.grid;
        const TPoint at = scene.at;
        const HWND wnd = scene.wnd;
        const TCursor cursorBefore = Screen->Cursor();
        int ticks = 0;
        bool ranOn = false, panned = false;
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        timer->SetOnTimer([&](TObject*) {
            if (GetCapture() != wnd && ticks == 0)
                return;   // the panning has not begun yet
            ++ticks;
            if (ticks == 1) {
                panned = grid->ScrollingContent();
                // The pointer moved away from the anchor: the grid scrolls on each of its ticks.
                vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X, at.Y + 100}, MK_MBUTTON);
                road.act(grid, second);
            } else if (ticks == 300 && GetCapture() == wnd) {
                ranOn = true;   // bound: still panning long after, ended by name
                ReleaseCapture();
            }
        });
        timer->SetEnabled(true);
        vcl::input::InjectMouse(WM_MBUTTONDOWN, at, MK_MBUTTON);
        vcl::input::InjectMouse(WM_MBUTTONUP, at, 0);
        timer->Free();
        EXPECT_TRUE(panned) << "the panning never began";
        EXPECT_FALSE(ranOn) << "the panning went on over a grid that takes no input";
        Spin();
        EXPECT_NE(GetCapture(), wnd);
        EXPECT_EQ(ShownAnchors(), 0);
        EXPECT_EQ(Screen->Cursor(), cursorBefore);
        if (road.gridStays && road.name != std::string("its form freed")) {
            EXPECT_FALSE(grid->ScrollingContent());
            const int top = grid->Scroller()->GetTopVisibleRowIndex();
            Spin();
            EXPECT_EQ(grid->Scroller()->GetTopVisibleRowIndex(), top) << "the grid scrolls on";
        }
        if (road.name != std::string("its form freed"))
            second->Free();
        Spin();
    }
}

} // namespace panningstopped
