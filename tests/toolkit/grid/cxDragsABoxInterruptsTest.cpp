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
#include <vector>

using namespace cx;
using namespace vgtest;

namespace {

class DragsABoxInterruptsTest : public VGridPaintTest {
protected:
    DragsABoxInterruptsTest() : VGridPaintTest({cxTextEditUnit::Initialize, cxSpinEditUnit::Initialize, cxDropDownEditUnit::Initialize}) {}

    // A drag of the table: where it starts, how the control tells it is dragging, and what it changes.
    struct Drag {
        const char* name;
        TControl* control;
        std::function<TPoint()> press;   // where the drag starts, in the control
        std::function<bool()> dragging;  // the control's own account of the drag
        std::function<int()> moved;      // what the drag changes, where a press alone changes nothing
    };
    enum class When { InThePressHandler, InAMoveDuringTheDrag, FromATimer };
    static const char* WhenName(When w)
    {
        const char* names[] = {"in the press's handler", "in a move's handler during the drag", "from a timer"};
        return names[int(w)];
    }

    // The grid with two rows beside a scroll bar, a spin edit and a combo box, and a button to click
    // afterwards, on the active form.
    void ShowTheControls()
    {
        rowA = AddEditor("A");
        AddEditor("B");
        grid->OptionsBehavior()->RowSizing = true;
        bar = new TcxScrollBar(form);
        bar->SetParent(form);
        bar->SetBounds(230, 10, 150, 17);
        bar->SetScrollParams(0, 99, 0, 50);
        spin = new TcxSpinEdit(form);
        spin->SetParent(form);
        spin->SetBounds(230, 40, 150, 24);
        combo = new TcxComboBox(form);
        combo->SetParent(form);
        combo->SetBounds(230, 80, 150, 24);
        combo->Properties()->SetItems({"apple", "banana", "cherry"});
        target = new TButton(form);
        target->SetParent(form);
        target->SetBounds(230, 300, 80, 25);
        target->OnClick = [this](rtl::TObject*) { ++clicks; };
        Show(220, 200);
        ASSERT_TRUE(Activate(form));
        window = form->Peer()->windowHandle();
        box.form = form;
    }
    std::vector<Drag> Drags()
    {
        const auto none = [] { return 0; };
        const TRect rowRect = grid->ViewInfo()->GetRowViewInfo(rowA)->RowRect;
        return {
            {"a row's sizing", grid, [rowRect] { return TPoint{50, rowRect.Bottom}; },
             [this] { return grid->GridController()->ResizeKind() == rkRowSizing; },
             [this] { return grid->ViewInfo()->GetRowViewInfo(rowA)->RowRect.Height(); }},
            {"the divider's sizing", grid, [this] { return TPoint{grid->ViewInfo()->ViewHeaderWidth + 1, 150}; },
             [this] { return grid->GridController()->ResizeKind() == rkDivider; },
             [this] { return grid->ViewInfo()->ViewHeaderWidth; }},
            {"the scroll bar's thumb", bar,
             [this] {
                 const TRect t = bar->ViewInfo()->ThumbnailRect;
                 return TPoint{(t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2};
             },
             [this] { return bar->State() == sbpThumbnail; }, [this] { return bar->Position(); }},
            {"a spin button held", spin,
             [this] {
                 const TRect up = spin->EditViewInfo()->ButtonsInfo[cx::sebForward]->Bounds;
                 return TPoint{(up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2};
             },
             [this] { return spin->RepeatTimer() != nullptr; }, none},
            {"a drop-down's button pressed into its list", combo, [this] { return TPoint{combo->Width() - 10, 12}; },
             [this] { return combo->DroppedDown() && GetCaptureControl() != nullptr; }, none},
        };
    }
    // What the program sees of the press, on every control of the table (one press, one release),
    // and the box shown by the press's or a move's handler when the case asks.
    void WatchThePresses(const std::vector<Drag>& drags)
    {
        for (const Drag& drag : drags) {
            drag.control->OnMouseDown = [this](rtl::TObject*, TMouseButton, TShiftState, int, int) {
                ++downs;
                if (armed && when == When::InThePressHandler)
                    ShowTheBox();
            };
            drag.control->OnMouseUp = [this](rtl::TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
            drag.control->OnMouseMove = [this](rtl::TObject*, TShiftState shift, int, int) {
                if (armed && when == When::InAMoveDuringTheDrag && shift.Contains(ssLeft))
                    ShowTheBox();
            };
        }
    }
    void ShowTheBox()
    {
        armed = false;
        box.Show(qtBox);
    }
    QPoint At(TControl* c, TPoint p) const
    {
        const TPoint s = ScreenOf(c, p.X, p.Y);
        return window->mapFromGlobal(QPoint(s.X, s.Y));
    }

    // One case: the drag begun, the box opened when the case says and closed; then nothing holds
    // the mouse or drags, the program saw one press and one release, and a click lands on the button.
    void PlayCase(const Drag& drag, When w, bool qt)
    {
        when = w;
        qtBox = qt;
        if (combo->DroppedDown())
            combo->SetDroppedDown(false);
        ASSERT_TRUE(Activate(form));
        vcl::input::ResetClickCount();
        clicks = 0;
        downs = 0;
        ups = 0;
        box.Reset();
        const TPoint p = drag.press();
        const int before = drag.moved();
        // The fixed system's pointer does not follow Qt's events: it is put where the button is
        // held, or hover tracking would see it elsewhere and end the hold.
        Fixed().cursor = drag.control->ClientToScreen(p);
        armed = true;
        QTest::mousePress(window, Qt::LeftButton, {}, At(drag.control, p));
        if (w == When::InAMoveDuringTheDrag)
            QTest::mouseMove(window, At(drag.control, TPoint{p.X, p.Y + 1}));
        else if (w == When::FromATimer)
            QTimer::singleShot(0, qApp, [this] { ShowTheBox(); });
        ASSERT_TRUE(SpinUntil([&] { return box.OpenedAndClosed(); })) << "the box did not open and close";
        armed = false;
        vcl::DrainPostedMessages();
        EXPECT_EQ(box.heldWhileShown, nullptr) << "the mouse was held while the box stood";
        EXPECT_EQ(GetCapture(), nullptr) << "the mouse is held after the box";
        EXPECT_FALSE(drag.dragging()) << "the drag goes on after the box";
        EXPECT_EQ(drag.moved(), before) << "the rest of the press dragged";
        EXPECT_EQ(downs, 1) << "presses the program saw";
        EXPECT_EQ(ups, 1) << "releases the program saw";
        if (combo->DroppedDown())
            combo->SetDroppedDown(false);
        ASSERT_TRUE(Activate(form));
        QTest::mouseClick(window, Qt::LeftButton, {}, At(target, TPoint{5, 5}));
        EXPECT_EQ(clicks, 1) << "the click on the button went elsewhere";
    }

    TcxEditorRow* rowA = nullptr;
    TcxScrollBar* bar = nullptr;
    TcxSpinEdit* spin = nullptr;
    TcxComboBox* combo = nullptr;
    TButton* target = nullptr;
    QWindow* window = nullptr;
    TBoxWhileHeld box{nullptr};
    When when{};
    bool qtBox = false;
    bool armed = false;
    int clicks = 0;
    int downs = 0;
    int ups = 0;
};

TEST_F(DragsABoxInterruptsTest, ABoxOpenedMidDragEndsTheDragAndLeavesTheMouseFree)
{
    ShowTheControls();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Drag> drags = Drags();
    WatchThePresses(drags);
    for (const Drag& drag : drags)
        for (When w : {When::InThePressHandler, When::InAMoveDuringTheDrag, When::FromATimer})
            for (bool qt : {false, true}) {
                SCOPED_TRACE(std::string(drag.name) + ", " + WhenName(w) + (qt ? ", Qt's box" : ", our box"));
                PlayCase(drag, w, qt);
                ASSERT_FALSE(HasFatalFailure());
            }
}

}  // namespace
