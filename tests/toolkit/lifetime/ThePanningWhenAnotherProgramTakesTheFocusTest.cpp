// The user pans a grid with the middle button, and another program's window takes the
// activation (the user turns to it): the panning ends, so that neither the anchor (a window on top
// of every program's) nor the panning cursor stays over the program the user works in, and the
// rows stop scrolling behind it. Another program is a window of no widget, told inactive as
// another program's focus makes the program (as the navigator's hint roads do).
#include "tests/toolkit/lifetime/PanningTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include "platform/vcl/Input.h"

#include <QElapsedTimer>
#include <QWindow>

using namespace lifetime;
using namespace panning;

namespace {

class PanningWhenAnotherProgramTakesTheFocus : public PanningTest {};

// Once another program has the activation, the panning ends by itself within a short while (the
// capture let go, the grid out of its loop, no anchor shown); a panning still going two seconds
// after is a failure, ended by a click.
TEST_F(PanningWhenAnotherProgramTakesTheFocus, ThePanningEndsWhenAnotherProgramIsActivated)
{
    const Scene scene = ShowAGridToPan();
    TForm* second = scene.second;
    TcxVerticalGrid* grid = scene.grid;
    const TPoint at = scene.at;
    const HWND wnd = scene.wnd;
    QWindow elsewhere;
    elsewhere.setGeometry(700, 400, 120, 80);
    QElapsedTimer since;
    bool stillPanning = false;
    int anchorsThen = 0;
    {
        testmodal::TModalAnswer panning("the panning of the grid");
        panning.MayEndFirst();
        panning.Loop([wnd] { return GetCapture() == wnd; }, [] { ReleaseCapture(); })
            .Then([&] {
                vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X, at.Y + 100}, MK_MBUTTON);
                elsewhere.show();
                elsewhere.requestActivate();
                ApplicationStateFromWindowSystem(false);
                since.start();
            })
            .Then(
                [&] {
                    stillPanning = true;
                    anchorsThen = ShownAnchors();
                    vcl::input::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
                    vcl::input::InjectMouse(WM_LBUTTONUP, at, 0);
                },
                [&] { return since.isValid() && since.elapsed() > 2000; });
        vcl::input::InjectMouse(WM_MBUTTONDOWN, at, MK_MBUTTON);
        vcl::input::InjectMouse(WM_MBUTTONUP, at, 0);
        EXPECT_TRUE(SpinUntil([&] { return GetCapture() == nullptr && !grid->ScrollingContent(); }));
    }
    EXPECT_TRUE(since.isValid()) << "the panning never began";
    EXPECT_FALSE(stillPanning) << "the panning went on after another program took the activation ("
                               << anchorsThen << " anchor shown)";
    ApplicationStateFromWindowSystem(true);
    elsewhere.hide();
    EXPECT_EQ(ShownAnchors(), 0);
    second->Free();
    Spin();
}

} // namespace
