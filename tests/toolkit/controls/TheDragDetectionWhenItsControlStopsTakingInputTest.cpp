// The drag detection's loop (the press of a control whose drag starts by itself, held until the
// pointer leaves its square, the button goes up or Esc) runs the program's timers. A timer that
// makes the control stop taking input (disabled, its form disabled, hidden, freed, moved to
// another parent, its window made again) ends the detection at once with no drag: the loop does
// not run on until some input that the control will no longer take.
#include "tests/toolkit/controls/ControlsTestSupport.h"

#include "platform/vcl/ExtCtrls.h"

#include <functional>
#include <string>

using namespace cx;

namespace {

class TheDragDetection : public ControlBaseTest {};

TEST_F(TheDragDetection, EndsWithNoDragWhenATimerMakesItsControlStopTakingInput)
{
    const struct Road {
        const char* name;
        std::function<void(TCustomControl*, TPanel*)> act;
    } roads[] = {
        {"the control disabled", [](TCustomControl* c, TPanel*) { c->SetEnabled(false); }},
        {"its panel disabled", [](TCustomControl*, TPanel* p) { p->SetEnabled(false); }},
        {"the control hidden", [](TCustomControl* c, TPanel*) { c->SetVisible(false); }},
        {"its panel hidden", [](TCustomControl*, TPanel* p) { p->SetVisible(false); }},
        {"the control freed", [](TCustomControl* c, TPanel*) { c->Free(); }},
        {"the control taken out of the window", [](TCustomControl* c, TPanel*) { c->SetParent(nullptr); }},
        {"the control's window made again", [](TCustomControl* c, TPanel*) { c->RecreateWnd(); }},
    };
    ASSERT_TRUE(Activate(form));
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        auto* panel = new TPanel(form);
        panel->SetBounds(0, 0, 200, 150);
        panel->SetParent(form);
        auto* c = new TCustomControl(form);
        c->SetBounds(10, 10, 100, 100);
        c->SetParent(panel);
        c->HandleNeeded();
        const HWND wnd = c->Handle();
        Fixed().SetCursorPos(c->ClientToScreen({50, 50}));
        int ticks = 0;
        bool ranOn = false;
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(1);
        timer->SetOnTimer([&](rtl::TObject*) {
            ++ticks;
            if (ticks == 1)
                road.act(c, panel);
            else if (ticks == 200 && GetCapture() == wnd) {
                // Bound: the detection still holds the mouse long after; let it go by name.
                ranOn = true;
                ReleaseCapture();
            }
        });
        timer->SetEnabled(true);
        const TcxDragDetect result = DragDetect(wnd);
        timer->Free();
        EXPECT_GE(ticks, 1) << "the detection ended before the program's timer ticked";
        EXPECT_FALSE(ranOn) << "the detection ran on over a control that takes no input";
        EXPECT_NE(result, ddDrag);
        EXPECT_NE(GetCapture(), wnd);
        panel->Free();
        Settle();
    }
}

} // namespace
