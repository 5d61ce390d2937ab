// The vertical grid's hit test, cell navigator and controller, driven by real Qt input where
// input is concerned.
#include "tests/toolkit/grid/VGridPaintTestSupport.h"
#include "tests/toolkit/grid/ComboRowLayouts.h"
#include "tests/toolkit/grid/RestingPointerGrid.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/TestPictures.h"
#include "tests/common/Waits.h"
#include "tests/common/KeptMenuPresenter.h"

#include <QTest>
#include <QWheelEvent>
#include <QTimer>

#include <functional>

#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

using namespace vgtest;

namespace {

void Click(TWinControl* c, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::mouseClick(c->Peer(), Qt::LeftButton, m, QPoint(x, y));
    vcl::DrainPostedMessages();
}

void Key(TWinControl* c, Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(c->Peer(), key, m);
    vcl::DrainPostedMessages();
}

class VGridControllerTest : public VGridPaintTest {
protected:
    TcxvgController* C() { return grid->GridController(); }
    TcxvgHitTest* Hit(int x, int y)
    {
        C()->HitTest()->ReCalculate(TPoint{x, y});
        return C()->HitTest();
    }
    TRect Row(TcxCustomRow* row) { return RowInfo(row)->RowRect; }
    TRect Value(TcxCustomRow* row) { return RowInfo(row)->ValuesInfo(0)->Bounds; }
    void Focus()
    {
        grid->SetFocus();
        vcl::DrainPostedMessages();
    }
    // Three text rows, "a" to "c", each refusing the value 999 ("refused").
    std::vector<TcxEditorRow*> RowsRefusing999()
    {
        std::vector<TcxEditorRow*> rows;
        for (const char* caption : {"a", "b", "c"}) {
            rows.push_back(AddEditor(caption));
            rows.back()->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            rows.back()->Properties()->EditProperties()->OnValidate = [](TObject*, Variant& value, std::string& text, bool& error) {
                if (VarToStr(value) == "999") {
                    error = true;
                    text = "refused";
                }
            };
        }
        return rows;
    }
};

// A navigator whose rows pass CanFocus while none of their cells is acceptable.
class NoCellNavigator : public TcxvgCellNavigator {
    RTL_CLASS(NoCellNavigator, TcxvgCellNavigator)
    using TcxvgCellNavigator::TcxvgCellNavigator;
    bool IsCellAcceptable(int, int) override
    {
        ++asked;
        return false;
    }
    int asked = 0;
};

} // namespace

// --- hit test ---------------------------------------------------------------------------------------
TEST_F(VGridControllerTest, HitCodesByPlace)
{
    auto* cat = AddCategory("Cat");
    auto* a = AddEditor("A", cat);
    AddEditor("B");
    Show(220, 120);
    const int indent = grid->ViewInfo()->RowIndentWidth();
    const TRect c = Row(cat), ra = Row(a);
    EXPECT_TRUE(Hit(indent / 2, c.Top + c.Height() / 2)->HitAtButton());
    EXPECT_EQ(Hit(indent / 2, c.Top + c.Height() / 2)->HitRow, cat);
    EXPECT_TRUE(Hit(indent * 2 + 20, c.Top + 3)->HitAtCaption());
    EXPECT_TRUE(Hit(indent + 2, ra.Top + 3)->HitAtIndent());   // under the category's column
    EXPECT_TRUE(Hit(indent + 2, ra.Top + 3)->GetHitAtRowHeader());
    EXPECT_TRUE(Hit(Value(a).Left + 5, ra.Top + 3)->HitAtValue());
    EXPECT_EQ(C()->HitTest()->HitRow, a);
    EXPECT_EQ(C()->HitTest()->HitCellIndex, 0);
    EXPECT_TRUE(Hit(50, 110)->HitAtEmpty());
    EXPECT_EQ(C()->HitTest()->HitRow, nullptr);
    EXPECT_FALSE(Hit(500, 10)->HitInControl);
}

TEST_F(VGridControllerTest, RowSizingZoneBelongsToTheUpperRow)
{
    auto* a = AddEditor("A");
    auto* b = AddEditor("B");
    Show(220, 120);
    const TRect ra = Row(a);
    // Without row sizing the grid line under a row still hits that row, not the next.
    EXPECT_EQ(Hit(50, ra.Bottom)->HitRow, a);
    EXPECT_FALSE(C()->HitTest()->HitAtRowSizing());
    grid->OptionsBehavior()->RowSizing = true;
    for (int y : {ra.Bottom - 1, ra.Bottom}) {
        EXPECT_EQ(Hit(50, y)->HitRow, a) << y;
        EXPECT_TRUE(C()->HitTest()->HitAtRowSizing()) << y;
        EXPECT_EQ(C()->GetCursor(50, y), crVSplit) << y;
    }
    EXPECT_EQ(Hit(50, ra.Bottom + 1)->HitRow, b);
    a->Options()->CanResized = false;
    EXPECT_FALSE(Hit(50, ra.Bottom - 1)->HitAtRowSizing());
}

TEST_F(VGridControllerTest, DividerZoneAndCursor)
{
    AddEditor("A");
    Show(220, 120);
    const int x = grid->ViewInfo()->ViewHeaderWidth;
    EXPECT_TRUE(Hit(x + 1, 5)->HitAtDivider());
    EXPECT_TRUE(Hit(x + 1, 100)->HitAtDivider());   // over the whole client height
    EXPECT_EQ(C()->GetCursor(x + 1, 5), crHSplit);
    EXPECT_FALSE(Hit(x + 10, 5)->HitAtDivider());
    grid->OptionsBehavior()->HeaderSizing = false;
    EXPECT_FALSE(Hit(x + 1, 5)->HitAtDivider());
}

// --- keys ---------------------------------------------------------------------------------------------
TEST_F(VGridControllerTest, UpDownSkipRowsThatCannotTakeTheFocus)
{
    auto* r0 = AddEditor("0");
    auto* r1 = AddEditor("1");
    auto* r2 = AddEditor("2");
    auto* r3 = AddEditor("3");
    r1->Options()->TabStop = false;
    r2->Options()->SetFocusing(false);
    Show(220, 200);
    Focus();
    ASSERT_EQ(grid->GetFocusedRow(), r0);   // focus-in focuses the first row
    Key(grid, Qt::Key_Down);
    EXPECT_EQ(grid->GetFocusedRow(), r3);
    Key(grid, Qt::Key_Down);   // the last row: stays
    EXPECT_EQ(grid->GetFocusedRow(), r3);
    Key(grid, Qt::Key_Up);
    EXPECT_EQ(grid->GetFocusedRow(), r0);
    Key(grid, Qt::Key_Up);
    EXPECT_EQ(grid->GetFocusedRow(), r0);
    Key(grid, Qt::Key_Return);   // Enter moves on only when asked to
    EXPECT_EQ(grid->GetFocusedRow(), r0);
    grid->OptionsBehavior()->SetGoToNextCellOnEnter(true);
    grid->OptionsData()->SetEditing(false);   // no editors in this fixture: only the move
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->GetFocusedRow(), r3);
}

TEST_F(VGridControllerTest, LeftRightSwallowedOrExpanding)
{
    auto* cat = AddCategory("Cat");
    auto* child = AddEditor("child", cat);
    Show(220, 200);
    Focus();
    C()->SetFocusedRowAndCell(child, 0);
    int presses = 0;
    grid->OnKeyPress = [&](TObject*, char16_t&) { ++presses; };
    Key(grid, Qt::Key_Right);
    Key(grid, Qt::Key_Left);
    EXPECT_EQ(grid->GetFocusedRow(), child);
    EXPECT_EQ(presses, 0);

    C()->SetFocusedRowAndCell(cat, 0);
    Key(grid, Qt::Key_Left);
    EXPECT_FALSE(cat->Expanded());
    Key(grid, Qt::Key_Right);
    EXPECT_TRUE(cat->Expanded());
    Key(grid, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_FALSE(cat->Expanded());
    Key(grid, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(cat->Expanded());
    EXPECT_EQ(presses, 0);
}

TEST_F(VGridControllerTest, PagesMoveByTheRowsThatFit)
{
    std::vector<TcxEditorRow*> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back(AddEditor(std::to_string(i)));
    Show(200, 300);
    Focus();
    const int page = grid->Scroller()->GetVisibleRowCount();
    ASSERT_GT(page, 1);
    Key(grid, Qt::Key_PageDown);
    EXPECT_EQ(grid->GetFocusedRow(), rows[page]);
    EXPECT_TRUE(RowInfo(rows[page]) && !cxRectIsEmpty(RowInfo(rows[page])->RowRect));   // scrolled into view
    Key(grid, Qt::Key_PageUp);
    EXPECT_EQ(grid->GetFocusedRow(), rows[0]);
    Key(grid, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(grid->GetFocusedRow(), rows[49]);
    Key(grid, Qt::Key_PageDown);   // from the last page: the last row
    EXPECT_EQ(grid->GetFocusedRow(), rows[49]);
    Key(grid, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(grid->GetFocusedRow(), rows[0]);
}

// With GoToNextCellOnTab, Tab and Shift+Tab walk the rows that take the focus and a tab stop,
// and end on the last such row; without it the grid leaves Tab to the focus chain.
TEST_F(VGridControllerTest, TabMovesBetweenRowsOnlyWhenAsked)
{
    auto* r0 = AddEditor("0");
    auto* r1 = AddEditor("1");
    auto* r2 = AddEditor("2");
    auto* r3 = AddEditor("3");
    auto* last = AddEditor("4");
    r1->Options()->TabStop = false;
    r2->Options()->SetFocusing(false);
    last->Options()->TabStop = false;
    Show(220, 200);
    Focus();
    ASSERT_EQ(grid->GetFocusedRow(), r0);
    int tabsSeen = 0;
    grid->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) { tabsSeen += key == VK_TAB; };
    Key(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->GetFocusedRow(), r0) << "Tab is not the grid's without the option";

    grid->OptionsBehavior()->SetGoToNextCellOnTab(true);
    tabsSeen = 0;
    Key(grid, Qt::Key_Tab);
    EXPECT_EQ(tabsSeen, 1);
    EXPECT_EQ(grid->GetFocusedRow(), r3);
    Key(grid, Qt::Key_Tab);   // nothing after r3 takes a tab stop: the focus stays
    EXPECT_EQ(grid->GetFocusedRow(), r3);
    EXPECT_TRUE(grid->Focused());
    Key(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetFocusedRow(), r0);
    Key(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetFocusedRow(), r0);
}

// A multi-editor row whose editors all lack a tab stop is reached on its first cell and left
// again; rows without a tab stop end the walk. Nothing loops.
TEST_F(VGridControllerTest, RowsWithoutTabStopCellsEndTabAndDown)
{
    auto* r0 = AddEditor("0");
    auto* empty = grid->Add<TcxMultiEditorRow>();
    for (int i = 0; i < 2; ++i)
        empty->Properties()->Editors()->Add()->Options()->TabStop = false;
    auto* r2 = AddEditor("2");
    std::vector<TcxEditorRow*> closed;
    for (int i = 0; i < 20; ++i) {
        closed.push_back(AddEditor("closed " + std::to_string(i)));
        closed.back()->Options()->TabStop = false;
    }
    Show(220, 300);
    grid->OptionsBehavior()->SetGoToNextCellOnTab(true);
    Focus();
    ASSERT_EQ(grid->GetFocusedRow(), r0);
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Down}) {
        grid->SetFocusedRow(r0);
        Key(grid, key);
        EXPECT_EQ(grid->GetFocusedRow(), empty) << key;
        Key(grid, key);
        EXPECT_EQ(grid->GetFocusedRow(), r2) << key;
        Key(grid, key);   // only rows without a tab stop follow
        EXPECT_EQ(grid->GetFocusedRow(), r2) << key;
        EXPECT_EQ(C()->CellIndex(), 0) << key;
    }
}

TEST_F(VGridControllerTest, CellSearchEndsAfterOneRoundOfTheRowsCells)
{
    auto* r0 = AddEditor("0");
    AddEditor("1");
    Show(220, 200);
    C()->SetFocusedRowAndCell(r0, 0);
    NoCellNavigator navigator(C());
    int row = 0, cell = 0;
    navigator.CalcNextRow(true, row, cell);   // must come back
    EXPECT_EQ(row, 1);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(navigator.asked, 1);   // one container, one record: one look
    // Backward from a row without a row before it changes nothing.
    row = 0;
    cell = 0;
    navigator.CalcNextRow(false, row, cell);
    EXPECT_EQ(row, 0);
}

// --- mouse ---------------------------------------------------------------------------------------------
TEST_F(VGridControllerTest, ClickFocusesAndExpandButtonToggles)
{
    auto* cat = AddCategory("Cat");
    auto* a = AddEditor("A", cat);
    auto* b = AddEditor("B");
    Show(220, 200);
    Focus();
    Click(grid, Value(b).Left + 5, Row(b).Top + 5);
    EXPECT_EQ(grid->GetFocusedRow(), b);
    C()->SetFocusedRowAndCell(a, 0);
    const int indent = grid->ViewInfo()->RowIndentWidth();
    Click(grid, indent / 2, Row(cat).Top + Row(cat).Height() / 2);
    EXPECT_FALSE(cat->Expanded());
    // The focused child went out of sight: the focus moved up to its category.
    EXPECT_EQ(grid->GetFocusedRow(), cat);
    Click(grid, indent / 2, Row(cat).Top + Row(cat).Height() / 2);
    EXPECT_TRUE(cat->Expanded());
}

TEST_F(VGridControllerTest, TrackingFollowsTheMouseAndScrollsOnATimer)
{
    std::vector<TcxEditorRow*> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back(AddEditor(std::to_string(i)));
    Show(200, 100);
    Focus();
    QTest::mousePress(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(150, Row(rows[0]).Top + 3));
    vcl::DrainPostedMessages();
    ASSERT_TRUE(C()->TrackingEnabled());
    C()->MouseMove(TShiftState{ssLeft}, 150, Row(rows[2]).Top + 3);
    EXPECT_EQ(grid->GetFocusedRow(), rows[2]);
    C()->MouseMove(TShiftState{ssLeft}, 150, 150);   // below the client area
    ASSERT_NE(C()->ScrollTimer(), nullptr);
    EXPECT_TRUE(C()->ScrollTimer()->Enabled());
    EXPECT_EQ(C()->ScrollTimer()->Interval(), 5u);
    C()->ScrollTimerTick();
    EXPECT_EQ(grid->GetFocusedRow(), rows[3]);
    QTest::mouseRelease(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    vcl::DrainPostedMessages();
    EXPECT_FALSE(C()->TrackingEnabled());
    EXPECT_EQ(C()->ScrollTimer(), nullptr);
}

TEST_F(VGridControllerTest, SizingRowsAndDivider)
{
    auto* a = AddEditor("A");
    AddEditor("B");
    grid->OptionsBehavior()->RowSizing = true;
    Show(220, 200);
    const TRect ra = Row(a);
    QTest::mousePress(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(50, ra.Bottom));
    vcl::DrainPostedMessages();
    ASSERT_EQ(C()->ResizeKind(), rkRowSizing);
    C()->MouseMove(TShiftState{ssLeft}, 50, ra.Bottom + 10);
    EXPECT_EQ(a->Height(), ra.Height() + 10);
    C()->MouseMove(TShiftState{ssLeft}, 50, 0);   // never below the minimum row height
    EXPECT_EQ(a->Height(), grid->ViewInfo()->GetMinRowHeight());
    QTest::mouseRelease(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 0));
    vcl::DrainPostedMessages();
    EXPECT_EQ(C()->ResizeKind(), rkNone);

    const int x = grid->ViewInfo()->ViewHeaderWidth + 1;
    const int before = grid->OptionsView()->RowHeaderWidth();
    QTest::mousePress(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 150));
    vcl::DrainPostedMessages();
    ASSERT_EQ(C()->ResizeKind(), rkDivider);
    C()->MouseMove(TShiftState{ssLeft}, x + 20, 150);
    EXPECT_EQ(grid->OptionsView()->RowHeaderWidth(), before + 20);
    QTest::mouseRelease(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(x + 20, 150));
}

// The program disables the grid, or its form, while the user sizes a row or the divider: the
// sizing ends where it stood, and the moves and the release after it size nothing.
TEST_F(VGridControllerTest, DisabledMidSizingTheSizingEnds)
{
    auto* a = AddEditor("A");
    AddEditor("B");
    grid->OptionsBehavior()->RowSizing = true;
    Show(220, 200);
    for (const bool whole : {false, true})
        for (const bool divider : {false, true}) {
            SCOPED_TRACE(std::string(whole ? "the form disabled" : "the grid disabled") + (divider ? ", the divider" : ", a row"));
            ASSERT_TRUE(Activate(form));
            const TRect ra = Row(a);
            const TPoint at = divider ? TPoint{grid->ViewInfo()->ViewHeaderWidth + 1, 150} : TPoint{50, ra.Bottom};
            Fixed().ticks += 1000;
            vcl::input::InjectMouse(WM_LBUTTONDOWN, ScreenOf(grid, at.X, at.Y), MK_LBUTTON);
            ASSERT_EQ(C()->ResizeKind(), divider ? rkDivider : rkRowSizing);
            vcl::input::InjectMouse(WM_MOUSEMOVE, ScreenOf(grid, at.X + 10, at.Y + 10), MK_LBUTTON);
            const int height = a->Height(), width = grid->OptionsView()->RowHeaderWidth();
            (whole ? static_cast<TControl*>(form) : grid)->SetEnabled(false);
            EXPECT_EQ(C()->ResizeKind(), rkNone);
            EXPECT_EQ(GetCapture(), nullptr);
            vcl::input::InjectMouse(WM_MOUSEMOVE, ScreenOf(grid, at.X + 30, at.Y + 30), MK_LBUTTON);
            vcl::input::InjectMouse(WM_LBUTTONUP, ScreenOf(grid, at.X + 30, at.Y + 30), 0);
            EXPECT_EQ(a->Height(), height);
            EXPECT_EQ(grid->OptionsView()->RowHeaderWidth(), width);
            form->SetEnabled(true);
            grid->SetEnabled(true);
        }
}

// --- row drag and drop ---------------------------------------------------------------------------
TEST_F(VGridControllerTest, DroppingRows)
{
    auto* cat = AddCategory("Cat");
    auto* child = AddEditor("child", cat);
    auto* b = AddEditor("B");
    Show(220, 200);
    const int captionX = grid->ViewInfo()->RowIndentWidth() * 2 + 10;
    C()->DragRow = cat;
    EXPECT_FALSE(C()->DragOver(captionX, Row(child).Top + 3));   // onto its own descendant
    C()->DragDrop(captionX, Row(child).Top + 3);
    EXPECT_EQ(cat->ParentRow(), grid->Root());

    C()->DragRow = b;
    EXPECT_TRUE(C()->DragOver(captionX, Row(cat).Top + 3));
    C()->DragDrop(captionX, Row(cat).Top + 3);   // on a caption: becomes its child
    EXPECT_EQ(b->ParentRow(), cat);

    C()->DragRow = b;
    C()->DragDrop(50, 190);   // the empty area: the last top-level row
    EXPECT_EQ(b->ParentRow(), grid->Root());
    EXPECT_EQ(b->Index(), grid->Root()->GetCount() - 1);
    C()->EndDrag();
    EXPECT_EQ(C()->DragRow, nullptr);

    // A dragged row freed under the mouse is dropped nowhere.
    C()->DragRow = b;
    grid->Remove(b);
    EXPECT_FALSE(C()->DragOver(captionX, Row(cat).Top + 3));
    C()->DragDrop(captionX, Row(cat).Top + 3);
    EXPECT_EQ(C()->DragRow, nullptr);
}

// A point on a caption's image is an image hit, not a caption hit: a press there starts no row
// drag, and a row dragged by its caption and dropped there goes beside that row (on its caption
// text it would go under it).
TEST_F(VGridControllerTest, ACaptionsImageIsAnImageHit)
{
    TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    TBitmap glyph;
    glyph.SetSize(16, 16);
    images.AddMasked(&glyph, clLime);
    grid->SetImages(&images);
    auto* a = AddEditor("A");
    auto* b = AddEditor("B");
    a->Properties()->SetImageIndex(0);
    b->Properties()->SetImageIndex(0);
    Show(220, 120);
    grid->DragMode = dmAutomatic;
    auto imageOf = [this](TcxCustomRow* row) {
        const TRect r = RowInfo(row)->HeaderInfo()->Captions(0)->ImageRect;
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    auto textOf = [this](TcxCustomRow* row) {
        const TRect r = RowInfo(row)->HeaderInfo()->Captions(0)->CaptionTextRect;
        return TPoint{r.Left + 4, (r.Top + r.Bottom) / 2};
    };
    TcxvgHitTest* hit = Hit(imageOf(a).X, imageOf(a).Y);
    EXPECT_TRUE(hit->HitAtImage());
    EXPECT_FALSE(hit->HitAtCaption());
    EXPECT_TRUE(hit->GetHitAtRowHeader());
    EXPECT_EQ(hit->HitRow, a);
    EXPECT_EQ(hit->HitCellIndex, 0);
    hit = Hit(textOf(a).X, textOf(a).Y);
    EXPECT_TRUE(hit->HitAtCaption());
    EXPECT_FALSE(hit->HitAtImage());

    // A press held and moved past the drag square, as a drag begins.
    auto pressAndMove = [this](const TPoint& p) {
        testmodal::PressAndMoveInItsLoop(grid, QPoint(p.X, p.Y), QPoint(p.X + 15, p.Y));
        vcl::DrainPostedMessages();
    };
    pressAndMove(imageOf(b));
    EXPECT_FALSE(grid->Dragging());
    QTest::mouseRelease(grid->Peer(), Qt::LeftButton, {}, QPoint(imageOf(b).X + 15, imageOf(b).Y));
    vcl::DrainPostedMessages();

    pressAndMove(textOf(b));
    ASSERT_TRUE(grid->Dragging());
    const TPoint target = imageOf(a);
    QTest::mouseMove(grid->Peer(), QPoint(target.X, target.Y));
    vcl::DrainPostedMessages();
    EXPECT_EQ(grid->DragCursor, crcxVGridInsert);
    QTest::mouseRelease(grid->Peer(), Qt::LeftButton, {}, QPoint(target.X, target.Y));
    vcl::DrainPostedMessages();
    EXPECT_FALSE(grid->Dragging());
    EXPECT_EQ(b->ParentRow(), grid->Root());
    EXPECT_EQ(b->Index(), 0);
    EXPECT_EQ(a->Index(), 1);
    grid->SetImages(nullptr);
}

// With DragMode dmAutomatic only a row's caption begins a drag (it moves the row): a press held
// and moved on a value or below the rows begins none, so the host hears of no start (which no end
// would follow).
TEST_F(VGridControllerTest, AnAutomaticDragBeginsOnlyWhereARowCanMove)
{
    AddEditor("A");
    auto* b = AddEditor("B");
    Show(220, 200);
    grid->DragMode = dmAutomatic;
    int starts = 0;
    int ends = 0;
    grid->OnStartDrag = [&](TObject*, TDragObject*&) { ++starts; };
    grid->OnEndDrag = [&](TObject*, TObject*, int, int) { ++ends; };
    const TRect caption = RowInfo(b)->HeaderInfo()->Captions(0)->CaptionTextRect;
    struct Case {
        const char* where;
        TPoint p;
        int drags;
    };
    const Case cases[] = {
        {"a value", {Value(b).Left + 10, (Value(b).Top + Value(b).Bottom) / 2}, 0},
        {"below the rows", {50, 150}, 0},
        {"a caption", {caption.Left + 4, (caption.Top + caption.Bottom) / 2}, 1},
    };
    for (const Case& k : cases) {
        starts = ends = 0;
        const TPoint to{k.p.X + 15, k.p.Y + 15};
        testmodal::PressAndMoveInItsLoop(grid, QPoint(k.p.X, k.p.Y), QPoint(to.X, to.Y));
        vcl::DrainPostedMessages();
        QTest::mouseRelease(grid->Peer(), Qt::LeftButton, {}, QPoint(to.X, to.Y));
        vcl::DrainPostedMessages();
        EXPECT_FALSE(grid->Dragging()) << k.where;
        EXPECT_EQ(starts, k.drags) << k.where;
        EXPECT_EQ(ends, k.drags) << k.where;
    }
}

TEST_F(VGridControllerTest, DragCursorTellsWhereTheRowWouldGo)
{
    auto* a = AddEditor("A");
    Show(220, 200);
    TcxvgDragImageHelper helper(grid, TPoint{0, 0});
    const int captionX = grid->ViewInfo()->RowIndentWidth() + 20;
    struct Case {
        TPoint p;
        TCursor cursor;
    };
    const Case cases[] = {
        {{captionX, Row(a).Top + 3}, crcxVGridAddChild},
        {{Value(a).Left + 5, Row(a).Top + 3}, crcxVGridInsert},
        {{50, 150}, crcxVGridAdd},
        {{400, 150}, crcxVGridNoDrag},
    };
    for (const Case& k : cases) {
        helper.DragAndDrop(grid->ClientToScreen(k.p));   // the mouse hook's screen point
        EXPECT_EQ(grid->DragCursor, k.cursor) << k.p.X << "," << k.p.Y;
    }
}

TEST_F(VGridControllerTest, MultiRecordsDeleteAsksFirst)
{
    Show(220, 200);
    grid->DataController()->SetRecordCount(3);
    TcxvgMultiRecordsController c(grid);
    std::string asked;
    bool answer = false;
    c.ConfirmDelete = [&](const std::string& text, const std::string& caption) {
        asked = caption + ": " + text;
        return answer;
    };
    ASSERT_TRUE(c.CanDelete(true));
    c.DeleteSelection();
    EXPECT_EQ(asked, "Confirm: Delete record?");
    EXPECT_EQ(grid->DataController()->GetRecordCount(), 3);
    answer = true;
    c.DeleteSelection();
    EXPECT_EQ(grid->DataController()->GetRecordCount(), 2);
    c.Deleting = false;
    EXPECT_FALSE(c.CanDelete(true));
    EXPECT_TRUE(c.CanDelete(false));
    TcxvgController single(grid);
    EXPECT_FALSE(single.CanDelete(false));
}

// F2 opens the focused value's editor; plain Enter leaves the grid's editor closed (a dialog's
// default button owns it); a row without an editor kind stays closed on F2.
TEST_F(VGridControllerTest, F2OpensTheFocusedValuesEditorAndEnterDoesNot)
{
    auto* r0 = AddEditor("0");
    r0->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
    auto* cat = AddEditor("no editor kind");
    Show(220, 120);
    Focus();
    ASSERT_EQ(grid->GetFocusedRow(), r0);
    Key(grid, Qt::Key_Return);
    EXPECT_FALSE(grid->GetIsEditing());
    Key(grid, Qt::Key_F2);
    ASSERT_TRUE(grid->GetIsEditing());
    // On the value's content: one pixel inside the cell, where the cell's text is drawn from.
    EXPECT_EQ(grid->GetInplaceEditor()->BoundsRect(), cxRectInflate(Value(r0), -1, -1));
    Key(grid->GetInplaceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(grid->GetIsEditing());
    grid->SetFocusedRow(cat);
    Key(grid, Qt::Key_F2);
    EXPECT_FALSE(grid->GetIsEditing());
}

// With GoToNextCellOnEnter, Enter in an open editor stores the value, moves to the next row and
// opens that row's editor, so values are typed row after row; on the last row Enter stores the
// value and the editor stays there.
TEST_F(VGridControllerTest, EnterInAnOpenEditorStoresMovesOnAndOpensTheNextEditor)
{
    std::vector<TcxEditorRow*> rows;
    for (const char* caption : {"a", "b", "c"}) {
        rows.push_back(AddEditor(caption));
        rows.back()->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
    }
    grid->OptionsBehavior()->SetGoToNextCellOnEnter(true);
    Show(220, 120);
    Focus();
    ASSERT_EQ(grid->GetFocusedRow(), rows[0]);
    const char* typed[] = {"x", "y", "z"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        testkeys::Keys(typed[i]);
        vcl::DrainPostedMessages();
        ASSERT_TRUE(grid->GetIsEditing());
        Key(grid->GetInplaceEditor(), Qt::Key_Return);
        EXPECT_EQ(VarToStr(rows[i]->Properties()->GetValue()), typed[i]);
        EXPECT_EQ(grid->GetFocusedRow(), rows[std::min(i + 1, rows.size() - 1)]);
        EXPECT_TRUE(grid->GetIsEditing());
    }
}

// A value the row refuses ends no edit, whatever key or click asked to leave the row: the
// editor stays open on the refused text, the refusal is told once, and the focused row stays the
// edited one (one row drawn focused), so the next key counts from there; the same move with an
// accepted value leaves the row and stores it.
TEST_F(VGridControllerTest, ARefusedValueKeepsTheFocusedRowWithItsEditorOnEveryRoad)
{
    const std::vector<TcxEditorRow*> rows = RowsRefusing999();
    grid->OptionsBehavior()->SetGoToNextCellOnEnter(true);
    grid->OptionsBehavior()->SetGoToNextCellOnTab(true);
    Show(220, 120);
    Focus();
    struct Road {
        const char* name;
        std::function<void()> leave;
        TcxEditorRow* to;   // where an accepted value leaves for
    };
    const Road roads[] = {
        {"Down", [&] { Key(grid->GetInplaceEditor(), Qt::Key_Down); }, rows[2]},
        {"Up", [&] { Key(grid->GetInplaceEditor(), Qt::Key_Up); }, rows[0]},
        {"Tab", [&] { Key(grid->GetInplaceEditor(), Qt::Key_Tab); }, rows[2]},
        {"Shift+Tab", [&] { Key(grid->GetInplaceEditor(), Qt::Key_Backtab, Qt::ShiftModifier); }, rows[0]},
        {"Enter", [&] { Key(grid->GetInplaceEditor(), Qt::Key_Return); }, rows[2]},
        {"a click on another row", [&] { Click(grid, Value(rows[2]).Left + 5, Value(rows[2]).Top + 5); }, rows[2]},
        {"a click on another row's caption",
         [&] {
             const TRect h = RowInfo(rows[0])->HeaderInfo()->HeaderRect;
             Click(grid, h.Left + 5, h.Top + 5);
         },
         rows[0]},
        {"PageDown", [&] { Key(grid->GetInplaceEditor(), Qt::Key_PageDown); }, rows[2]},
        {"PageUp", [&] { Key(grid->GetInplaceEditor(), Qt::Key_PageUp); }, rows[0]},
        {"Shift+Enter", [&] { Key(grid->GetInplaceEditor(), Qt::Key_Return, Qt::ShiftModifier); }, rows[0]},
        {"Ctrl+Down", [&] { Key(grid->GetInplaceEditor(), Qt::Key_Down, Qt::ControlModifier); }, rows[2]},
        {"a double click on another row",
         [&] {
             // The double click's own press and its release (its first click would be a
             // click on another row, a road of its own above).
             const QPoint at(Value(rows[2]).Left + 5, Value(rows[2]).Top + 5);
             QTest::mouseDClick(grid->Peer(), Qt::LeftButton, Qt::NoModifier, at);
             QTest::mouseRelease(grid->Peer(), Qt::LeftButton, Qt::NoModifier, at);
             vcl::DrainPostedMessages();
         },
         rows[2]},
        {"a right click on another row",
         [&] {
             // The value's menu the click shows is closed without a choice, as Esc closes it.
             const testsupport::KeptMenuPresenter closedByEsc([](TPopupMenu*, TPoint) -> TMenuItem* { return nullptr; });
             QTest::mouseClick(grid->Peer(), Qt::RightButton, Qt::NoModifier,
                               QPoint(Value(rows[0]).Left + 5, Value(rows[0]).Top + 5));
             vcl::DrainPostedMessages();
         },
         rows[0]},
    };
    for (const Road& road : roads) {
        for (bool refused : {true, false}) {
            SCOPED_TRACE(testing::Message() << road.name << (refused ? ", refused" : ", accepted"));
            if (grid->GetIsEditing())
                grid->CancelEdit();
            rows[1]->Properties()->SetValue(Variant(std::string("old")));
            grid->SetFocusedRow(rows[1]);
            Focus();
            Key(grid, Qt::Key_F2);   // the value selected whole: what is typed takes its place
            ASSERT_TRUE(grid->GetIsEditing());
            testkeys::Keys(refused ? QStringLiteral("999") : QStringLiteral("5"));
            vcl::DrainPostedMessages();
            const std::string typed = VarToStr(grid->GetInplaceEditor()->GetEditingValue());
            shown.clear();
            road.leave();
            if (!refused) {
                EXPECT_EQ(grid->GetFocusedRow(), road.to);
                EXPECT_EQ(VarToStr(rows[1]->Properties()->GetValue()), typed);
                EXPECT_TRUE(shown.empty());
                continue;
            }
            EXPECT_EQ(shown, std::vector<std::string>{"refused."});
            ASSERT_TRUE(grid->GetIsEditing());
            SaveTestPicture(grid->Surface().Image().convertToFormat(QImage::Format_RGB32).scaled(grid->Width() * 3, grid->Height() * 3),
                            (std::string("refused-") + road.name + ".png").c_str());
            EXPECT_EQ(VarToStr(grid->GetInplaceEditor()->GetEditingValue()), typed);
            EXPECT_EQ(grid->GetFocusedRow(), rows[1]);
            EXPECT_EQ(grid->Controller()->FocusedItem(), rows[1]->Properties()->EditContainer());
            EXPECT_EQ(VarToStr(rows[1]->Properties()->GetValue()), "old");
            // The next key counts from the edited row.
            Key(grid->GetInplaceEditor(), Qt::Key_Escape);
            Key(grid, Qt::Key_Down);
            EXPECT_EQ(grid->GetFocusedRow(), rows[2]);
        }
    }
}

// The program moves the focused row while the editor holds a value the row refuses: from outside
// any event the call raises the refusal to the program; from a key handler of the form the
// refusal is told once, as for the user's keys. Either way the editor stays open on the refused
// text and the focused row stays the edited one.
TEST_F(VGridControllerTest, ARefusedValueKeepsTheFocusedRowWhenTheProgramMovesIt)
{
    const std::vector<TcxEditorRow*> rows = RowsRefusing999();
    Show(220, 120);
    Focus();
    const auto inKeyHandler = [&](std::function<void()> move) {
        form->KeyPreview = true;
        form->OnKeyDown = [move](TObject*, std::uint16_t& key, TShiftState) {
            if (key == VK_F5) {
                move();
                key = 0;
            }
        };
        QWidget* focused = FocusedWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_F5);
        vcl::DrainPostedMessages();
        form->OnKeyDown = nullptr;
        form->KeyPreview = false;
    };
    const auto outsideAnEvent = [&](std::function<void()> move) {
        try {
            move();
            ADD_FAILURE() << "the refusal did not reach the program";
        } catch (const Exception& e) {
            shown.push_back(std::string(e.what()) + ".");
        }
    };
    struct Road {
        const char* name;
        std::function<void()> move;
    };
    const Road roads[] = {
        {"SetFocusedRow", [&] { outsideAnEvent([&] { grid->SetFocusedRow(rows[2]); }); }},
        {"FocusRow", [&] { outsideAnEvent([&] { grid->FocusRow(rows[0]); }); }},
        {"SetFocusedRow in a key handler", [&] { inKeyHandler([&] { grid->SetFocusedRow(rows[2]); }); }},
        {"FocusRow in a key handler", [&] { inKeyHandler([&] { grid->FocusRow(rows[0]); }); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        if (grid->GetIsEditing())
            grid->CancelEdit();
        rows[1]->Properties()->SetValue(Variant(std::string("old")));
        grid->SetFocusedRow(rows[1]);
        Focus();
        Key(grid, Qt::Key_F2);
        ASSERT_TRUE(grid->GetIsEditing());
        testkeys::Keys(QStringLiteral("999"));
        vcl::DrainPostedMessages();
        shown.clear();
        road.move();
        EXPECT_EQ(shown, std::vector<std::string>{"refused."});
        ASSERT_TRUE(grid->GetIsEditing());
        EXPECT_EQ(VarToStr(grid->GetInplaceEditor()->GetEditingValue()), "999");
        EXPECT_EQ(grid->GetFocusedRow(), rows[1]);
        EXPECT_EQ(grid->Controller()->FocusedItem(), rows[1]->Properties()->EditContainer());
        EXPECT_EQ(VarToStr(rows[1]->Properties()->GetValue()), "old");
    }
}

// Shift+Enter with GoToNextCellOnEnter moves back a row and opens that row's editor, from a
// closed cell and from an open editor (whose typed value is stored first); on the first row it
// stays.
TEST_F(VGridControllerTest, ShiftEnterWithGoToNextCellOnEnterMovesBackARow)
{
    std::vector<TcxEditorRow*> rows;
    for (const char* caption : {"a", "b", "c"}) {
        rows.push_back(AddEditor(caption));
        rows.back()->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
    }
    grid->OptionsBehavior()->SetGoToNextCellOnEnter(true);
    Show(220, 120);
    Focus();
    grid->SetFocusedRow(rows[2]);
    Key(grid, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetFocusedRow(), rows[1]);
    ASSERT_TRUE(grid->GetIsEditing());
    testkeys::Keys("x");
    vcl::DrainPostedMessages();
    Key(grid->GetInplaceEditor(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(VarToStr(rows[1]->Properties()->GetValue()), "x");
    EXPECT_EQ(grid->GetFocusedRow(), rows[0]);
    EXPECT_TRUE(grid->GetIsEditing());
    Key(grid->GetInplaceEditor(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetFocusedRow(), rows[0]);
}

// A row whose item has no editor kind opens nothing on any road that asks for its editor, the
// ones that go straight to the editing controller included (Enter moving on, an editor always
// shown, the grid's ShowEdit); afterwards the row with an editor still opens as before.
TEST_F(VGridControllerTest, ARowWithoutEditorKindOpensNothingOnEveryRoad)
{
    struct Road {
        const char* name;
        std::function<void(TcxEditorRow* text, TcxEditorRow* bare)> ask;
    };
    const Road roads[] = {
        {"F2", [&](TcxEditorRow*, TcxEditorRow* bare) { grid->SetFocusedRow(bare); Key(grid, Qt::Key_F2); }},
        {"typed key", [&](TcxEditorRow*, TcxEditorRow* bare) {
             grid->SetFocusedRow(bare);
             QTest::keyClicks(grid->Peer(), "7");
             vcl::DrainPostedMessages();
         }},
        {"click on the value", [&](TcxEditorRow*, TcxEditorRow* bare) {
             grid->OptionsBehavior()->SetImmediateEditor(true);
             grid->SetFocusedRow(bare);
             Click(grid, Value(bare).Left + 5, Row(bare).Top + 5);
         }},
        {"Enter moving on", [&](TcxEditorRow* text, TcxEditorRow*) {
             grid->OptionsBehavior()->SetGoToNextCellOnEnter(true);
             grid->SetFocusedRow(text);
             Key(grid, Qt::Key_Return);
         }},
        {"editor always shown", [&](TcxEditorRow* text, TcxEditorRow* bare) {
             grid->OptionsBehavior()->SetAlwaysShowEditor(true);
             grid->SetFocusedRow(bare);
             Key(grid, Qt::Key_Up);
             Key(grid, Qt::Key_Down);
         }},
        {"the grid's ShowEdit", [&](TcxEditorRow*, TcxEditorRow* bare) {
             grid->SetFocusedRow(bare);
             grid->ShowEdit();
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        auto* text = AddEditor("text");
        text->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        auto* bare = AddEditor("no editor kind");
        Show(220, 120);
        Focus();
        road.ask(text, bare);
        EXPECT_EQ(grid->GetFocusedRow(), bare);
        EXPECT_FALSE(grid->GetIsEditing());
        EXPECT_EQ(grid->EditingController()->EditingItem(), nullptr);
        EXPECT_FALSE(grid->EditingController()->EditPreparing());
        grid->SetFocusedRow(text);
        Key(grid, Qt::Key_F2);
        EXPECT_TRUE(grid->GetIsEditing());
        grid->CancelEdit();
        grid->ClearRows();
        grid->OptionsBehavior()->SetImmediateEditor(false);
        grid->OptionsBehavior()->SetGoToNextCellOnEnter(false);
        grid->OptionsBehavior()->SetAlwaysShowEditor(false);
    }
}

// --- horizontal moves, focusing a cell ------------------------------------------------------------
namespace {

TcxMultiEditorRow* AddMultiRow(TcxVerticalGrid* grid, std::initializer_list<const char*> captions)
{
    auto* row = grid->Add<TcxMultiEditorRow>();
    for (const char* caption : captions) {
        TcxEditorRowItemProperties* editor = row->Properties()->Editors()->Add();
        editor->SetCaption(caption);
        editor->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
    }
    return row;
}

} // namespace

// Left and Right walk the editors of a multi-editor row that take the focus and a tab stop, and
// stop at either end; the focused editor is the one F2 opens and a click picks.
TEST_F(VGridControllerTest, LeftRightWalkTheEditorsOfAMultiEditorRow)
{
    AddEditor("above");
    auto* multi = AddMultiRow(grid, {"a", "b", "c", "d"});
    multi->Properties()->Editors()->GetItem(1)->Options()->TabStop = false;
    Show(380, 120);
    Focus();
    C()->SetFocusedRowAndCell(multi, 0);
    struct Step {
        Qt::Key key;
        int cell;
    };
    for (const Step& s : {Step{Qt::Key_Right, 2}, Step{Qt::Key_Right, 3}, Step{Qt::Key_Right, 3},
                          Step{Qt::Key_Left, 2}, Step{Qt::Key_Left, 0}, Step{Qt::Key_Left, 0}}) {
        Key(grid, s.key);
        EXPECT_EQ(C()->CellIndex(), s.cell) << s.key;
        EXPECT_EQ(grid->GetFocusedRow(), multi);
    }
    Key(grid, Qt::Key_Right);
    ASSERT_EQ(C()->CellIndex(), 2);
    EXPECT_EQ(grid->Controller()->FocusedItem(), multi->GetEditContainer(2));
    Key(grid, Qt::Key_F2);
    ASSERT_TRUE(grid->GetIsEditing());
    {
        // The editor opens over the third editor's value (inside its border, where the value is drawn).
        const TRect editor = grid->GetInplaceEditor()->BoundsRect();
        const TRect value = RowInfo(multi)->GetRowValueInfo(0, 2)->Bounds;
        EXPECT_TRUE(editor.Left >= value.Left && editor.Top >= value.Top && editor.Right <= value.Right &&
                    editor.Bottom <= value.Bottom && editor.Right - editor.Left >= value.Right - value.Left - 2)
            << editor.Left << "," << editor.Top << " in " << value.Left << "," << value.Top;
    }
    Key(grid->GetInplaceEditor(), Qt::Key_Escape);
    // A click on the second editor's value focuses that editor.
    const TRect second = RowInfo(multi)->GetRowValueInfo(0, 1)->Bounds;
    Click(grid, second.Left + 3, second.Top + 3);
    EXPECT_EQ(C()->CellIndex(), 1);
    EXPECT_EQ(grid->Controller()->FocusedItem(), multi->GetEditContainer(1));
}

TEST_F(VGridControllerTest, FocusRowFocusesTheCellAndScrollsItIntoView)
{
    std::vector<TcxEditorRow*> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back(AddEditor(std::to_string(i)));
    auto* multi = AddMultiRow(grid, {"a", "b"});
    Show(260, 100);
    ASSERT_EQ(RowInfo(multi), nullptr);   // below the visible rows
    grid->FocusRow(multi, 1);
    EXPECT_EQ(grid->GetFocusedRow(), multi);
    EXPECT_EQ(C()->CellIndex(), 1);
    ASSERT_NE(RowInfo(multi), nullptr);
    grid->FocusRow(rows[3]);
    EXPECT_EQ(grid->GetFocusedRow(), rows[3]);
    EXPECT_EQ(C()->CellIndex(), 0);
}

// --- band sizing ----------------------------------------------------------------------------------
// The first band's right edge sizes the value width by mouse, in the bands layout without auto
// scaling only; the single-record layout has no such zone.
TEST_F(VGridControllerTest, BandEdgeSizesTheValueWidthByMouse)
{
    for (int i = 0; i < 12; ++i)
        AddEditor(std::to_string(i));
    grid->OptionsView()->SetAutoScaleBands(false);
    grid->SetLayoutStyle(ulsBandsView);
    Show(400, 120);
    ASSERT_TRUE(grid->CanBandSizing());
    const TRect band = grid->ViewInfo()->BandRects().at(0);
    const int x = band.Right, y = band.Top + 10;
    EXPECT_TRUE(Hit(x, y)->HitAtBandSizing());
    EXPECT_FALSE(Hit(x - 10, y)->HitAtBandSizing());
    EXPECT_EQ(C()->GetCursor(x, y), crHSplit);
    const int before = grid->OptionsView()->ValueWidth();
    QTest::mousePress(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    vcl::DrainPostedMessages();
    ASSERT_EQ(C()->ResizeKind(), rkBandSizing);
    QTest::mouseMove(grid->Peer(), QPoint(x + 30, y));
    vcl::DrainPostedMessages();
    QTest::mouseRelease(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(x + 30, y));
    vcl::DrainPostedMessages();
    EXPECT_EQ(grid->OptionsView()->ValueWidth(), before + 30);
    EXPECT_EQ(C()->ResizeKind(), rkNone);

    grid->OptionsBehavior()->BandSizing = false;
    EXPECT_FALSE(Hit(x + 30, y)->HitAtBandSizing());
    grid->OptionsBehavior()->BandSizing = true;
    grid->OptionsView()->SetAutoScaleBands(true);
    EXPECT_FALSE(grid->CanBandSizing());
    grid->OptionsView()->SetAutoScaleBands(false);
    grid->SetLayoutStyle(ulsSingleRecordView);
    grid->LayoutChanged();
    EXPECT_FALSE(grid->CanBandSizing());
    const TRect single = grid->ViewInfo()->BandRects().at(0);
    EXPECT_FALSE(Hit(single.Right, y)->HitAtBandSizing());
}

// The cell under the pointer is the hit test's item, and the hot tracking follows it: a drop-down
// button shown in a closed cell lights under the pointer (its pixels change) and goes back when
// the pointer moves to the next row's button or leaves the rows.
TEST_F(VGridControllerTest, TheButtonOfAClosedCellLightsUnderThePointerAndGoesBack)
{
    std::vector<TcxEditorRow*> rows;
    for (const char* caption : {"a", "b"}) {
        rows.push_back(AddEditor(caption));
        rows.back()->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>());
        rows.back()->Properties()->Options()->SetShowEditButtons(eisbAlways);
    }
    grid->LookAndFeel()->SetNativeStyle(false);
    grid->LookAndFeel()->SetKind(lfUltraFlat);
    Show(220, 120);
    const auto button = [&](TcxEditorRow* row) {
        TcxRowValueInfo* cell = RowInfo(row)->ValuesInfo(0);
        EXPECT_EQ(cell->CellEditViewInfo->ButtonCount(), 1);
        return cell->CellEditViewInfo->ButtonCount() == 1 ? cell->CellEditViewInfo->ButtonsInfo[0] : nullptr;
    };
    const auto place = [&](TcxEditorRow* row) {
        TcxRowValueInfo* cell = RowInfo(row)->ValuesInfo(0);
        return cxRectOffset(button(row)->Bounds, cell->GetOrigin().X, cell->GetOrigin().Y);
    };
    const auto pixels = [&](TcxEditorRow* row) {
        grid->Invalidate();
        const TRect r = place(row);
        std::vector<TColor> p;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                p.push_back(Pixel(x, y));
        return p;
    };
    const auto move = [&](const TPoint& p) {
        QTest::mouseMove(grid->Peer(), QPoint(p.X, p.Y));
        vcl::DrainPostedMessages();
    };
    const auto centre = [](const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; };
    ASSERT_NE(button(rows[0]), nullptr);
    ASSERT_NE(button(rows[1]), nullptr);
    const std::vector<TColor> normal0 = pixels(rows[0]), normal1 = pixels(rows[1]);
    // The hot-track controller hears of the cell under the pointer, and of none below the rows.
    const auto hot = [&] { return grid->Controller()->HotTrackController()->HotElement; };
    const auto cellOf = [&](TcxEditorRow* row) -> TObject* { return RowInfo(row)->ValuesInfo(0); };
    // On an X server a move comes back as the server's event, a moment later: each look waits
    // for its answer, within a bound.
    const auto soon = [](const std::function<bool()>& done) { return testwait::SpinAtMost(done, std::chrono::seconds(5)); };
    const auto state = [&](TcxEditorRow* row) { return button(row) ? button(row)->Data.State : ebsDisabled; };
    move(centre(place(rows[0])));
    EXPECT_TRUE(soon([&] { return hot() == cellOf(rows[0]); })) << "a's cell not hot";
    EXPECT_TRUE(soon([&] { return state(rows[0]) == ebsSelected; })) << "a's button: " << state(rows[0]);
    EXPECT_EQ(state(rows[1]), ebsNormal);
    EXPECT_TRUE(soon([&] { return pixels(rows[0]) != normal0; })) << "a's button not drawn lit";
    move(centre(place(rows[1])));
    EXPECT_TRUE(soon([&] { return hot() == cellOf(rows[1]); })) << "b's cell not hot";
    EXPECT_TRUE(soon([&] { return state(rows[0]) == ebsNormal; })) << "a's button: " << state(rows[0]);
    EXPECT_TRUE(soon([&] { return state(rows[1]) == ebsSelected; })) << "b's button: " << state(rows[1]);
    EXPECT_TRUE(soon([&] { return pixels(rows[0]) == normal0; })) << "a's button not drawn back";
    EXPECT_TRUE(soon([&] { return pixels(rows[1]) != normal1; })) << "b's button not drawn lit";
    move(TPoint{5, 110});   // below the rows: no cell
    EXPECT_TRUE(soon([&] { return hot() == nullptr; })) << "a cell stays hot below the rows";
    EXPECT_TRUE(soon([&] { return state(rows[1]) == ebsNormal; })) << "b's button: " << state(rows[1]);
    EXPECT_TRUE(soon([&] { return pixels(rows[1]) == normal1; })) << "b's button not drawn back";
    // The pointer leaving the grid for the form beside it, straight from a lit button.
    move(centre(place(rows[0])));
    ASSERT_TRUE(soon([&] { return state(rows[0]) == ebsSelected; })) << "a's button: " << state(rows[0]);
    ASSERT_GT(form->ClientWidth(), grid->Width() + 20);
    QTest::mouseMove(form->Peer(), QPoint(grid->Width() + 10, 20));
    vcl::DrainPostedMessages();
    EXPECT_TRUE(soon([&] { return hot() == nullptr; })) << "a cell stays hot off the grid";
    EXPECT_TRUE(soon([&] { return state(rows[0]) == ebsNormal; })) << "a's button: " << state(rows[0]);
    EXPECT_TRUE(soon([&] { return pixels(rows[0]) == normal0; })) << "a's button not drawn back";
}

namespace {

// A grid of each layout (one record, bands, records side by side) with two combo rows whose
// buttons always show, and the pointer moved over a cell's button at its pixels.
class HotCellsInEveryLayout : public VGridControllerTest {
protected:
    using Layout = ComboRowsLayout;
    void Make(Layout layout)
    {
        if (grid)
            grid->Free();
        grid = nullptr;
        if (host)
            host->Free();
        host = nullptr;
        host = GridOfTwoComboRows(form, layout, rows);
    }
    // The row's cell of a record, as the layout holds it now (its cells are in no screen order).
    TcxRowValueInfo* Cell(TcxEditorRow* row, int record) { return CellOfRecord(host, row, record); }
    TcxEditButtonViewInfo* Button(TcxRowValueInfo* cell)
    {
        return cell && cell->CellEditViewInfo->ButtonCount() == 1 ? cell->CellEditViewInfo->ButtonsInfo[0] : nullptr;
    }
    // The cell's button where the grid shows it.
    TRect ButtonPlace(TcxRowValueInfo* cell)
    {
        return cxRectOffset(Button(cell)->Bounds, cell->GetOrigin().X, cell->GetOrigin().Y);
    }
    void MoveOver(TcxRowValueInfo* cell)
    {
        const TRect r = ButtonPlace(cell);
        QTest::mouseMove(host->Peer(), QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        vcl::DrainPostedMessages();
    }
    TObject* Hot() { return host->Controller()->HotTrackController()->HotElement; }
    void ExpectEachCellLightsUnderThePointer(Layout layout)
    {
        rows.clear();
        Make(layout);
        // Each cell found again at each look: a layout may make its cells anew.
        std::vector<std::pair<TcxEditorRow*, int>> cells = {{rows[0], 0}, {rows[1], 0}};
        if (layout == Layout::Records)
            cells.emplace_back(rows[1], 1);
        const auto cell = [&](std::size_t i) { return Cell(cells[i].first, cells[i].second); };
        for (std::size_t i = 0; i < cells.size(); ++i) {
            ASSERT_NE(Button(cell(i)), nullptr);
            ASSERT_TRUE(cxRectContain(host->GetClientBounds(), ButtonPlace(cell(i)))) << "cell " << i;
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            MoveOver(cell(i));
            // On an X server the pointer's move comes back as the server's event, a moment later.
            EXPECT_TRUE(testwait::SpinAtMost([&] { return Hot() == cell(i); }, std::chrono::seconds(5)))
                << "cell " << i << " not hot; the hit test's item is "
                << (host->Controller()->HitTestController()->HitTestItem() ? "another" : "none");
            for (std::size_t j = 0; j < cells.size(); ++j) {
                const TcxEditButtonState expected = i == j ? ebsSelected : ebsNormal;
                const auto state = [&] { return Button(cell(j)) ? Button(cell(j))->Data.State : ebsDisabled; };
                EXPECT_TRUE(testwait::SpinAtMost([&] { return state() == expected; }, std::chrono::seconds(5)))
                    << "cell " << i << ", button " << j << ": state " << state() << ", not " << expected;
            }
        }
    }
    // The first row's button lit under the pointer, then `change` while the pointer rests there:
    // the cell stays hot and its button lit, through the paint that follows.
    void ExpectTheButtonStaysLitThrough(const char* name, const std::function<void()>& change)
    {
        SCOPED_TRACE(name);
        host->Peer()->repaint();
        ASSERT_NE(Button(Cell(rows[0], 0)), nullptr);
        const auto state = [&] { return Button(Cell(rows[0], 0)) ? Button(Cell(rows[0], 0))->Data.State : ebsDisabled; };
        // Away and back over the button until it lights: a move to where the pointer already is
        // never reaches the grid, and on an X server the server's own pointer events (after a
        // key, a focus change) may come between.
        ASSERT_TRUE(testwait::SpinAtMost(
            [&] {
                QTest::mouseMove(host->Peer(), QPoint(1, 1));
                vcl::DrainPostedMessages();
                MoveOver(Cell(rows[0], 0));
                return state() == ebsSelected;
            },
            std::chrono::seconds(5)))
            << "not lit under the pointer: " << state();
        change();
        vcl::DrainPostedMessages();
        host->Peer()->repaint();
        EXPECT_EQ(Hot(), Cell(rows[0], 0));
        EXPECT_EQ(state(), ebsSelected) << "after " << name;
    }
    TcxCustomVerticalGrid* host = nullptr;
    std::vector<TcxEditorRow*> rows;
};

// The cell under the pointer is the hot one in every layout: its button lights, the one it left
// goes back, across rows and across the records shown side by side (each record's own cell, the
// last record's button past the grid's edge left out).
TEST_F(HotCellsInEveryLayout, TheButtonUnderThePointerLightsInOneRecordAndInBands)
{
    for (Layout layout : {Layout::OneRecord, Layout::Bands}) {
        SCOPED_TRACE(layout == Layout::Bands ? "bands" : "one record");
        ExpectEachCellLightsUnderThePointer(layout);
    }
}

TEST_F(HotCellsInEveryLayout, TheButtonUnderThePointerLightsInTheRecordsSideBySide)
{
    ExpectEachCellLightsUnderThePointer(Layout::Records);
}

// The focus walked with the keys while the pointer rests on a lit button (to the next row or
// record and back) lays the cells it leaves and enters out again: the button stays lit.
TEST_F(HotCellsInEveryLayout, KeysWalkingTheFocusLeaveTheButtonUnderThePointerLit)
{
    for (Layout layout : {Layout::OneRecord, Layout::Bands, Layout::Records}) {
        SCOPED_TRACE(layout == Layout::Bands ? "bands" : layout == Layout::Records ? "records" : "one record");
        rows.clear();
        Make(layout);
        host->SetFocus();
        ASSERT_TRUE(testwait::SpinAtMost([&] { return host->Focused(); }, std::chrono::seconds(5)));
        const bool records = layout == Layout::Records;
        ExpectTheButtonStaysLitThrough("the focus walks away", [&] { testkeys::Key(records ? Qt::Key_Right : Qt::Key_Down); });
        ExpectTheButtonStaysLitThrough("the focus walks back", [&] { testkeys::Key(records ? Qt::Key_Left : Qt::Key_Up); });
    }
}

// While the divider or a row's height is being sized, the pointer crossing value cells hot-tracks
// none of them: no button lights, the hot-track controller hears of no cell.
TEST_F(HotCellsInEveryLayout, SizingHotTracksNoCell)
{
    Make(Layout::OneRecord);
    host->OptionsBehavior()->RowSizing = true;
    host->LayoutChanged();
    TcxRowValueInfo* far = Cell(rows[1], 0);
    ASSERT_NE(Button(far), nullptr);
    const TRect first = host->ViewInfo()->GetRowViewInfo(rows[0])->RowRect;
    const std::pair<const char*, QPoint> presses[] = {
        {"the divider", QPoint(host->ViewInfo()->ViewHeaderWidth + 1, first.Top + 3)},
        {"the first row's bottom line", QPoint(20, first.Bottom)},
    };
    for (const auto& [name, at] : presses) {
        SCOPED_TRACE(name);
        QTest::mousePress(host->Peer(), Qt::LeftButton, Qt::NoModifier, at);
        vcl::DrainPostedMessages();
        ASSERT_NE(host->GridController()->ResizeKind(), rkNone);
        far = Cell(rows[1], 0);
        const TRect r = cxRectOffset(Button(far)->Bounds, far->GetOrigin().X, far->GetOrigin().Y);
        QTest::mouseMove(host->Peer(), QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        vcl::DrainPostedMessages();
        far = Cell(rows[1], 0);
        EXPECT_EQ(Hot(), nullptr);
        if (Button(far)) {
            EXPECT_EQ(Button(far)->Data.State, ebsNormal);
        }
        QTest::mouseRelease(host->Peer(), Qt::LeftButton, Qt::NoModifier, at);
        vcl::DrainPostedMessages();
    }
}

} // namespace

// A multi-editor row of two combo editors whose buttons always show: the pointer over each
// editor's button makes that editor's cell the hot one and lights its button alone; the pointer
// over the row's header lights none.
TEST_F(VGridControllerTest, EachEditorOfAMultiEditorRowLightsItsOwnButton)
{
    auto* multi = grid->Add<TcxMultiEditorRow>();
    for (const char* caption : {"a", "b"}) {
        TcxEditorRowItemProperties* editor = multi->Properties()->Editors()->Add();
        editor->SetCaption(caption);
        editor->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>());
        editor->Options()->SetShowEditButtons(eisbAlways);
    }
    grid->LookAndFeel()->SetNativeStyle(false);
    grid->LookAndFeel()->SetKind(lfUltraFlat);
    Show(380, 120);
    ASSERT_EQ(RowInfo(multi)->ValueCount(), 2);
    const auto cell = [&](int i) { return RowInfo(multi)->ValuesInfo(i); };
    const auto button = [&](int i) -> TcxEditButtonViewInfo* {
        TcxRowValueInfo* c = cell(i);
        return c && c->CellEditViewInfo->ButtonCount() == 1 ? c->CellEditViewInfo->ButtonsInfo[0] : nullptr;
    };
    const auto state = [&](int i) { return button(i) ? button(i)->Data.State : ebsDisabled; };
    const auto hot = [&] { return grid->Controller()->HotTrackController()->HotElement; };
    const auto moveTo = [&](const TPoint& p) {
        QTest::mouseMove(grid->Peer(), QPoint(p.X, p.Y));
        vcl::DrainPostedMessages();
    };
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(button(i), nullptr) << "editor " << i;
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TRect r = cxRectOffset(button(i)->Bounds, cell(i)->GetOrigin().X, cell(i)->GetOrigin().Y);
        moveTo(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        EXPECT_TRUE(testwait::SpinAtMost([&] { return hot() == cell(i); }, std::chrono::seconds(5))) << "not hot";
        EXPECT_TRUE(testwait::SpinAtMost([&] { return state(i) == ebsSelected && state(1 - i) == ebsNormal; },
                                         std::chrono::seconds(5)))
            << "states " << state(0) << ", " << state(1);
    }
    moveTo(TPoint{5, RowInfo(multi)->RowRect.Top + 4});
    EXPECT_TRUE(testwait::SpinAtMost([&] { return state(0) == ebsNormal && state(1) == ebsNormal; }, std::chrono::seconds(5)))
        << "states " << state(0) << ", " << state(1);
}

namespace {

// Twelve combo rows whose buttons always show, the pointer resting on the first row's lit button,
// and the wheel turned one notch down there.
class WheelUnderALitButton : public VGridControllerTest {
protected:
    void ScrollUnderThePointer()
    {
        for (int i = 0; i < 12; ++i) {
            rows.push_back(AddEditor("r" + std::to_string(i)));
            rows.back()->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>());
            rows.back()->Properties()->Options()->SetShowEditButtons(eisbAlways);
        }
        grid->LookAndFeel()->SetNativeStyle(false);
        grid->LookAndFeel()->SetKind(lfUltraFlat);
        Show(220, 100);
        ASSERT_NE(Button(rows[0]), nullptr);
        const TRect r = cxRectOffset(Button(rows[0])->Bounds, Cell(rows[0])->GetOrigin().X, Cell(rows[0])->GetOrigin().Y);
        const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        // Qt drops a move to where its pointer already is (a test before may have left it there).
        QTest::mouseMove(grid->Peer(), at + QPoint(1, 1));
        QTest::mouseMove(grid->Peer(), at);
        vcl::DrainPostedMessages();
        ASSERT_TRUE(testwait::SpinAtMost([&] { return Hot() == Cell(rows[0]); }, std::chrono::seconds(5)));
        ASSERT_EQ(Button(rows[0])->Data.State, ebsSelected);
        QWheelEvent wheel(QPointF(at), QPointF(grid->Peer()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid->Peer(), &wheel);
        vcl::DrainPostedMessages();
        const int top = grid->GetTopVisibleRowIndex();
        ASSERT_GT(top, 0) << "the wheel scrolled nothing";
        under = rows[static_cast<std::size_t>(top)];
        ASSERT_NE(Button(under), nullptr);
    }
    TcxRowValueInfo* Cell(TcxEditorRow* row)
    {
        TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(row);
        return info && info->ValueCount() > 0 ? info->ValuesInfo(0) : nullptr;
    }
    TcxEditButtonViewInfo* Button(TcxEditorRow* row)
    {
        TcxRowValueInfo* c = Cell(row);
        return c && c->CellEditViewInfo->ButtonCount() == 1 ? c->CellEditViewInfo->ButtonsInfo[0] : nullptr;
    }
    TObject* Hot() { return grid->Controller()->HotTrackController()->HotElement; }
    std::vector<TcxEditorRow*> rows;
    TcxEditorRow* under = nullptr;
};

} // namespace

// The cell that scrolls away from under the pointer does not stay hot, and no button but the one
// under the pointer is drawn lit.
TEST_F(WheelUnderALitButton, TheCellScrolledAwayIsNotLeftLit)
{
    ASSERT_NO_FATAL_FAILURE(ScrollUnderThePointer());
    EXPECT_TRUE(Hot() == nullptr || Hot() == Cell(under));
    for (TcxEditorRow* row : rows) {
        if (row != under && Button(row)) {
            EXPECT_EQ(Button(row)->Data.State, ebsNormal) << row->Properties()->GetCaption();
        }
    }
}

// The wheel turned under a resting pointer: the button scrolled under it lights at once, and its
// cell is the hot one, without a move of the pointer.
TEST_F(WheelUnderALitButton, TheButtonScrolledUnderThePointerLights)
{
    ASSERT_NO_FATAL_FAILURE(ScrollUnderThePointer());
    EXPECT_TRUE(testwait::SpinAtMost([&] { return Hot() == Cell(under); }, testwait::kBound))
        << "the hot cell is " << (Hot() ? "another" : "none");
    EXPECT_EQ(Button(under)->Data.State, ebsSelected);
}

namespace {

using Layout = RestingLayout;

// The grid under a resting pointer, its cells moved by keys held until they have moved it.
class LayoutUnderARestingPointer : public RestingPointerTest {
public:   // the table's roads reach the grid through the fixture
    void Press(Qt::Key key, const std::function<bool()>& until)
    {
        for (int i = 0; i < 12 && !until(); ++i)
            Key(key);
    }
};

} // namespace

// Whatever moves the cells under a resting pointer (the wheel, the keys, the program), the cell
// now shown there is the hot one and its button is the one lit, as if the pointer had moved.
TEST_F(LayoutUnderARestingPointer, TheCellMovedUnderThePointerIsTheHotOne)
{
    struct Road {
        const char* name;
        Layout layout;
        std::function<void(LayoutUnderARestingPointer&)> move;
    };
    const std::vector<Road> roads{
        {"the wheel", Layout::OneRecord,
         [](LayoutUnderARestingPointer& t) {
             QWheelEvent wheel(QPointF(t.at), QPointF(t.g->Peer()->mapToGlobal(t.at)), QPoint(), QPoint(0, -120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(t.g->Peer(), &wheel);
             vcl::DrainPostedMessages();
         }},
        {"the Down key", Layout::OneRecord,
         [](LayoutUnderARestingPointer& t) {
             ASSERT_NO_FATAL_FAILURE(t.Focused());
             t.Press(Qt::Key_Down, [&] { return t.g->GetTopVisibleRowIndex() > 0; });
         }},
        {"the program's SetTopVisibleRowIndex", Layout::OneRecord,
         [](LayoutUnderARestingPointer& t) { t.g->SetTopVisibleRowIndex(3); }},
        {"the program's SetLeftVisibleBand", Layout::Bands,
         [](LayoutUnderARestingPointer& t) { t.g->SetLeftVisibleBand(1); }},
        {"the program's SetLeftVisibleRecord", Layout::Records,
         [](LayoutUnderARestingPointer& t) { t.g->SetLeftVisibleRecord(3); }},
        {"the Right key in the records view", Layout::Records,
         [](LayoutUnderARestingPointer& t) {
             ASSERT_NO_FATAL_FAILURE(t.Focused());
             t.Press(Qt::Key_Right, [&] { return t.g->GetLeftVisibleRecord() > 0; });
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(Afresh(road.layout));
        ASSERT_NO_FATAL_FAILURE(road.move(*this));
        TcxRowValueInfo* shown = CellAt(at);
        ASSERT_NE(shown, nullptr) << "no cell at the pointer";
        ASSERT_NE(std::make_pair(shown->Row, shown->RecordIndex), before) << "nothing moved under the pointer";
        EXPECT_TRUE(testwait::SpinAtMost([&] { return Hot() == shown; }, testwait::kBound))
            << "the hot cell is " << (Hot() ? "another" : "none");
        ExpectOnlyLit(shown);
    }
}
