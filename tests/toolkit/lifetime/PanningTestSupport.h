#pragma once
// The scene of the tests in which the user pans a grid with the middle button: a grid on a form of
// its own, the pointer resting where the panning begins, and the anchors the panning shows.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include <QApplication>

namespace panning {

// How many panning anchors stand (windows over every program's, shown as tool tips are).
inline int ShownAnchors()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() && w->windowType() == Qt::ToolTip;
    return n;
}

class PanningTest : public lifetime::LifetimeTest {
protected:
    struct Scene {
        TForm* second = nullptr;   // the grid's form, shown and active
        cx::TcxVerticalGrid* grid = nullptr;
        TPoint at;   // on the screen, where the pointer rests and the panning begins
        HWND wnd = nullptr;   // the grid's window, which holds the mouse while it pans
    };
    // A grid of 60 rows on a form of its own, activated, the pointer resting on it.
    Scene ShowAGridToPan()
    {
        Scene s;
        s.second = new TForm(nullptr);
        s.second->SetBounds(140, 140, 320, 240);
        EXPECT_TRUE(Activate(s.second));
        s.grid = ShowGrid(60, s.second);
        s.at = s.grid->ClientToScreen({100, 60});
        Fixed().SetCursorPos(s.at);
        s.wnd = s.grid->Handle();
        return s;
    }
};

} // namespace panning
