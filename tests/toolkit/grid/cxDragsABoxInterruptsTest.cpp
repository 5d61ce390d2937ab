// The toolkit's own drags, each holding the mouse for a gesture of its own (a grid row's or the
// divider's sizing, a scroll bar's thumb, a spin button held, a drop-down's button pressed into
// its list), interrupted by a box that opens while the button is held: from the press's handler,
// from the program's code during the drag (a move's handler) or from the program's timer, ours
// or Qt's. The button goes up on the box. While the box stands nobody holds the mouse; once it
// closed the drag is over and the next click lands where it points.
#include "tests/platform/vcl/BoxWhileHeld.h"
#include "tests/toolkit/grid/VGridPaintTestSupport.h"

#include "toolkit/controls/cxScrollBar.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxSpinEdit.h"

#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <string>

using namespace cx;
using namespace vgtest;

namespace {

class DragsABoxInterruptsTest : public VGridPaintTest {
protected:
    DragsABoxInterruptsTest() : VGridPaintTest({cxTextEditUnit::Initialize, cxSpinEditUnit::Initialize, cxDropDownEditUnit::Initialize}) {}
};

TEST_F(DragsABoxInterruptsTest, ABoxOpenedMidDragEndsTheDragAndLeavesTheMouseFree)
{
    auto* rowA = AddEditor("A");
    AddEditor("B");
    grid->OptionsBehavior()->RowSizing = true;
    auto* bar = new TcxScrollBar(form);
    bar->SetParent(form);
    bar->SetBounds(230, 10, 150, 17);
    bar->SetScrollParams(0, 99, 0, 50);
    auto* spin = new TcxSpinEdit(form);
    spin->SetParent(form);
    spin->SetBounds(230, 40, 150, 24);
    auto* combo = new TcxComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(230, 80, 150, 24);
    combo->Properties()->SetItems({"apple", "banana", "cherry"});
    auto* target = new TButton(form);
    target->SetParent(form);
    target->SetBounds(230, 300, 80, 25);
    int clicks = 0;
    target->OnClick = [&](rtl::TObject*) { ++clicks; };
    Show(220, 200);
    ASSERT_TRUE(Activate(form));
    QWindow* window = form->Peer()->windowHandle();
    const auto at = [&](TControl* c, TPoint p) {
        const TPoint s = ScreenOf(c, p.X, p.Y);
        return window->mapFromGlobal(QPoint(s.X, s.Y));
    };

    struct Drag {
        const char* name;
        TControl* control;
        std::function<TPoint()> press;   // where the drag starts, in the control
        std::function<bool()> dragging;  // the control's own account of the drag
    };
    const TRect rowRect = grid->ViewInfo()->GetRowViewInfo(rowA)->RowRect;
    const Drag drags[] = {
        {"a row's sizing", grid, [&] { return TPoint{50, rowRect.Bottom}; },
         [&] { return grid->GridController()->ResizeKind() == rkRowSizing; }},
        {"the divider's sizing", grid, [&] { return TPoint{grid->ViewInfo()->ViewHeaderWidth + 1, 150}; },
         [&] { return grid->GridController()->ResizeKind() == rkDivider; }},
        {"the scroll bar's thumb", bar,
         [&] {
             const TRect t = bar->ViewInfo()->ThumbnailRect;
             return TPoint{(t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2};
         },
         [&] { return bar->State() == sbpThumbnail; }},
        {"a spin button held", spin,
         [&] {
             const TRect up = spin->EditViewInfo()->ButtonsInfo[cx::sebForward]->Bounds;
             return TPoint{(up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2};
         },
         [&] { return spin->RepeatTimer() != nullptr; }},
        {"a drop-down's button pressed into its list", combo, [&] { return TPoint{combo->Width() - 10, 12}; },
         [&] { return combo->DroppedDown() && GetCaptureControl() != nullptr; }},
    };
    enum class When { InThePressHandler, InAMoveDuringTheDrag, FromATimer };
    const char* whenNames[] = {"in the press's handler", "in a move's handler during the drag", "from a timer"};
    When when{};
    bool qtBox = false;
    bool armed = false;
    bool shown = false;
    HWND heldWhileShown = nullptr;
    const auto release = [&](QWindow* box) {
        heldWhileShown = GetCapture();
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(5, 5));
    };
    const auto showBox = [&] {
        armed = false;
        shown = true;
        ShowBoxReleasingOnIt(form, qtBox, release);
    };
    // What the host hears of each press: the press once.
    int downs = 0;
    for (const Drag& drag : drags) {
        drag.control->OnMouseDown = [&](rtl::TObject*, TMouseButton, TShiftState, int, int) {
            ++downs;
            if (armed && when == When::InThePressHandler)
                showBox();
        };
        drag.control->OnMouseMove = [&](rtl::TObject*, TShiftState shift, int, int) {
            if (armed && when == When::InAMoveDuringTheDrag && shift.Contains(ssLeft))
                showBox();
        };
    }
    for (const Drag& drag : drags)
        for (When w : {When::InThePressHandler, When::InAMoveDuringTheDrag, When::FromATimer})
            for (bool qt : {false, true}) {
                when = w;
                qtBox = qt;
                SCOPED_TRACE(std::string(drag.name) + ", " + whenNames[int(w)] + (qt ? ", Qt's box" : ", our box"));
                if (combo->DroppedDown())
                    combo->SetDroppedDown(false);
                ASSERT_TRUE(Activate(form));
                vcl::input::ResetClickCount();
                clicks = downs = 0;
                shown = false;
                heldWhileShown = nullptr;
                const TPoint p = drag.press();
                // The fixed system's pointer does not follow Qt's events: it is put where the
                // button is held, or hover tracking would see it elsewhere and end the hold.
                Fixed().cursor = drag.control->ClientToScreen(p);
                armed = true;
                QTest::mousePress(window, Qt::LeftButton, {}, at(drag.control, p));
                if (w == When::InAMoveDuringTheDrag)
                    QTest::mouseMove(window, at(drag.control, TPoint{p.X, p.Y + 1}));
                else if (w == When::FromATimer)
                    QTimer::singleShot(0, qApp, showBox);
                ASSERT_TRUE(SpinUntil([&] { return shown && !QApplication::activeModalWidget() && Application->ModalLevel() == 0; }))
                    << "the box did not open and close";
                armed = false;
                vcl::DrainPostedMessages();
                EXPECT_EQ(heldWhileShown, nullptr) << "the mouse was held while the box stood";
                EXPECT_EQ(GetCapture(), nullptr) << "the mouse is held after the box";
                EXPECT_FALSE(drag.dragging()) << "the drag goes on after the box";
                EXPECT_EQ(downs, 1) << "the host heard the press " << downs << " times";
                if (combo->DroppedDown())
                    combo->SetDroppedDown(false);
                ASSERT_TRUE(Activate(form));
                QTest::mouseClick(window, Qt::LeftButton, {}, at(target, TPoint{5, 5}));
                EXPECT_EQ(clicks, 1) << "the click on the button went elsewhere";
            }
}

}  // namespace
