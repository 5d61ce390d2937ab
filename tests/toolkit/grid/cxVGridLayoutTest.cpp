// The single-record layout, the row headers and the bands layout: rectangles and lines as the
// painter and the hit test read them.
#include "VGridTestSupport.h"

#include "platform/vcl/ImgList.h"

#include <memory>

using namespace vgtest;

namespace {
// Builds small vertical grids, shows them at a fixed size and compares the rectangles, lines and
// captions in the view info with sums worked out from the options. The helpers go from the grid to
// its view info, then to a row's view info and its header, asking the grid anew on each call,
// because an option change or a new layout can alter what they return. Some tests also read the
// static records of DotNetCalcHelper, which outlive a single test and have to be reset. A derived
// fixture near the end adds a second grid with one value column per record.
class VGridLayoutTest : public VGridTest {
protected:
    void TearDown() override
    {
        // The helper's members are static, while watched points at a row of this test's grid. Both
        // members are reset before the base teardown, so the next test starts with no row watched
        // and no recorded calls.
        DotNetCalcHelper::watched = nullptr;
        DotNetCalcHelper::indentCalls.clear();
        VGridTest::TearDown();
    }
    TcxvgCustomViewInfo* vi() { return grid->ViewInfo(); }
    // Returns null for a row that was not placed, such as one below the client, so a test that is
    // unsure of the row has to check the result first.
    TcxCustomRowViewInfo* rvi(TcxCustomRow* row) { return vi()->GetRowViewInfo(row); }
    // Dereferences the row's view info without a check: call it only for a row that the current
    // layout has placed.
    TcxCustomRowHeaderInfo* header(TcxCustomRow* row) { return rvi(row)->HeaderInfo(); }
    int I() { return vi()->RowIndentWidth(); }
};
} // namespace

TEST_F(VGridLayoutTest, DelayGridCellsAndTheRowsLaidOut)
{
    grid->OptionsView()->SetScrollBars(ssVertical);
    grid->OptionsView()->SetRowHeaderWidth(114);
    grid->BeginUpdate();
    for (int i = 0; i < 50; ++i)
        AddEditor("Byte " + std::to_string(i + 1), "Integer");
    grid->EndUpdate();
    Show(181, 400);
    const TRect client = vi()->ClientRect();
    EXPECT_EQ(vi()->MaxVisibleLevel(), 0);
    // The header gets the larger of the option and a floor of one indent plus two pixels, so 114
    // stands unless the indent is wider than 112.
    EXPECT_EQ(vi()->ViewHeaderWidth, std::max(I() + 1 + 1, 114));
    const TRect band = vi()->BandRects().front();
    // A row takes 18 pixels and a line of 1. The count below is a division rounded up: a client
    // 400 high gives (399 + 18) / 19 = 21 rows, and one 402 high gives (401 + 18) / 19 = 22, the
    // last of them cut.
    const int rowStep = 18 + 1;
    // Only the rows from the top down to the first that starts below the client are placed.
    const int expected = (client.Height() - 1 + rowStep - 1) / rowStep;
    ASSERT_EQ(static_cast<int>(vi()->RowsViewInfo().size()), expected);
    for (TcxCustomRowViewInfo* row : vi()->RowsViewInfo()) {
        ASSERT_EQ(row->ValueCount(), 1);
        const TRect cell = row->ValuesInfo(0)->Bounds;
        // 116 is the header's 114 and two pixels more. It is a fixed number, so it holds only
        // while the option and not the indent floor decides the header width.
        EXPECT_EQ(cell.Left, client.Left + 116);
        EXPECT_EQ(cell.Right, band.Right - vi()->VertLineWidth());
        EXPECT_EQ(cell.Height(), 18);
    }
    EXPECT_LT(vi()->RowsViewInfo().back()->RowRect.Top, client.Bottom);
    // The cells are the control's cells: the focused one is found for the in-place editor.
    TcxCustomRow* first = grid->FirstRow();
    // Fifty rows exist, but the control has cells only for those placed, one value each.
    EXPECT_EQ(vi()->CellCount(), expected);
    grid->Controller()->SetFocusedItem(first->GetEditContainer(0));
    EXPECT_EQ(grid->Controller()->GetFocusedCellViewInfo(first->GetEditContainer(0)), rvi(first)->ValuesInfo(0));
}

// With no rows the band keeps its place at the top of the client with no height, and the whole
// client is reported as one empty area. The single line left is the divider, which goes when the
// headers are hidden.
TEST_F(VGridLayoutTest, EmptyGridHasAZeroBandAndOnlyTheDivider)
{
    struct Case {
        bool showHeaders;
        int lines;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        grid->OptionsView()->SetShowHeaders(c.showHeaders);
        Show(200, 150);
        const TRect client = vi()->ClientRect();
        ASSERT_EQ(vi()->BandRects().size(), 1u);
        EXPECT_EQ(vi()->BandRects()[0].Height(), 0);
        EXPECT_EQ(vi()->BandRects()[0].Top, client.Top);
        ASSERT_EQ(vi()->EmptyRects().size(), 1u);
        EXPECT_EQ(vi()->EmptyRects()[0], client);
        EXPECT_EQ(vi()->LinesInfo().Count(), c.lines) << "headers " << c.showHeaders;
    }
}

TEST_F(VGridLayoutTest, NoGridLinesAndNoHeaders)
{
    TcxEditorRow* a = AddEditor("A");
    TcxEditorRow* b = AddEditor("B");
    grid->OptionsView()->SetGridLines(vglNone);
    Show(200, 150);
    EXPECT_EQ(vi()->HorzLineWidth(), 0);
    EXPECT_EQ(vi()->VertLineWidth(), 0);
    EXPECT_EQ(vi()->DividerWidth(), 0);
    EXPECT_EQ(vi()->LinesInfo().Count(), 0);
    // With no line between them the rows touch, so the second starts exactly where the first ends.
    EXPECT_EQ(rvi(b)->RowRect.Top, rvi(a)->RowRect.Bottom);

    // No Show or LayoutChanged follows: the checks below read the view info straight after the
    // setter, so the option has to reach the layout by itself.
    grid->OptionsView()->SetShowHeaders(false);
    EXPECT_EQ(vi()->ViewHeaderWidth, 0);
    EXPECT_EQ(header(a)->HeaderRect.Width(), 0);
    // Header, divider and lines are all zero wide here, which leaves the whole row rectangle to
    // the value cell.
    EXPECT_EQ(rvi(a)->ValuesInfo(0)->Bounds, rvi(a)->RowRect);
    // Without headers there are no indents and no caption.
    EXPECT_EQ(header(a)->IndentBounds.Width(), 0);
    EXPECT_EQ(header(a)->RowIndents.Count(), 0);
    EXPECT_EQ(header(a)->CaptionCount(), 0);
}

TEST_F(VGridLayoutTest, RowHeightsAndTheCutOffRow)
{
    TcxEditorRow* zero = AddEditor();
    // A height of 0 stands for the automatic height, not for a hidden row: the row is expected to
    // be 18 high.
    zero->SetHeight(0);
    TcxEditorRow* tall = AddEditor();
    tall->SetHeight(200);
    TcxEditorRow* after = AddEditor();
    Show(200, 150);
    EXPECT_EQ(rvi(zero)->Height, 18);
    // The tall row starts inside the band and is placed though cut; the next one is not.
    ASSERT_TRUE(rvi(tall));
    EXPECT_GT(rvi(tall)->RowRect.Bottom, vi()->ClientRect().Bottom);
    EXPECT_FALSE(rvi(after));
    // Rows below the band are measured on request.
    EXPECT_EQ(vi()->CalcRowHeight(zero), 18);
    // The full 200 comes back although the row is cut on screen, so the measured height does not
    // depend on the room left. The row after it is measured too, though it has no view info.
    EXPECT_EQ(vi()->CalcRowHeight(tall), 200);
    EXPECT_EQ(vi()->CalcRowHeight(after), 18);
}

TEST_F(VGridLayoutTest, RowRectsScaleToTheRowWithTheirMinimums)
{
    TcxEditorRow* row = AddEditor("Row");
    grid->OptionsView()->SetRowHeaderWidth(100);
    Show(300, 150);
    const TRect r = rvi(row)->RowRect;
    // The caller owns the scaler that ScaleRowRects returns, hence the unique_ptr. Part 0 is the
    // header and part 1 the values, with the divider as the gap between them.
    std::unique_ptr<TRectScaler> scaler(vi()->ScaleRowRects(rvi(row)));
    ASSERT_EQ(scaler->Count(), 2);
    const TRect header = scaler->ScaledRect(0), values = scaler->ScaledRect(1);
    EXPECT_EQ(header.Left, r.Left);
    EXPECT_EQ(values.Right, r.Right);   // the last part ends at the row's right edge
    EXPECT_EQ(values.Left - header.Right, vi()->DividerWidth());
    EXPECT_GE(header.Width(), vi()->RowHeaderMinWidth());
    EXPECT_GE(values.Width(), vi()->BandMinWidth());
    EXPECT_EQ(header.Top, r.Top);
    EXPECT_EQ(header.Bottom, r.Bottom);
}

// Levels with no category among them share one indent cell, while a category above a row gets a
// cell of its own with a right line. The widths are checked in the header, and the line flags in
// the calls recorded for the watched row.
TEST_F(VGridLayoutTest, IndentsMergePlainLevelsAndGiveCategoriesTheirOwn)
{
    TcxEditorRow* top = AddEditor("Top");
    auto* mid = grid->AddChild<TcxEditorRow>(top);
    auto* deep = grid->AddChild<TcxEditorRow>(mid);
    auto* cat = grid->Add<TcxCategoryRow>();
    auto* inCat = grid->AddChild<TcxEditorRow>(cat);
    Show(300, 300);
    const int v = vi()->VertLineWidth();

    // A top-level editor row: one indent cell, I wide, bottom line, no right line.
    TcxCustomRowHeaderInfo* h = header(top);
    ASSERT_EQ(h->RowIndents.Count(), 1);
    EXPECT_EQ(h->CategoryIndents.Count(), 0);
    EXPECT_EQ(h->RowIndents.Items(0).Rect.Width(), I());
    ASSERT_EQ(h->CaptionCount(), 1);
    EXPECT_EQ(h->Captions(0)->CaptionRect.Left, h->HeaderRect.Left + I());

    // Two plain ancestors and the row's own level make one cell three indents wide.
    DotNetCalcHelper::watched = deep;
    // Show has already laid the grid out, before the row was watched. Clearing here and then
    // forcing a layout leaves only the calls of that one pass in the list.
    DotNetCalcHelper::indentCalls.clear();
    grid->LayoutChanged();
    ASSERT_EQ(header(deep)->RowIndents.Count(), 1);
    // Top, mid and deep are levels 0, 1 and 2, so the cell covers three indents.
    EXPECT_EQ(header(deep)->RowIndents.Items(0).Rect.Width(), 3 * I());
    // The count is asserted before the entries are read, as indexing an empty vector is undefined
    // behaviour.
    ASSERT_EQ(DotNetCalcHelper::indentCalls.size(), 1u);
    EXPECT_FALSE(DotNetCalcHelper::indentCalls[0].rightLine);
    EXPECT_TRUE(DotNetCalcHelper::indentCalls[0].bottomLine);

    // Under a category: the category's own cell with its right line, then the row's cell.
    DotNetCalcHelper::watched = inCat;
    DotNetCalcHelper::indentCalls.clear();
    grid->LayoutChanged();
    h = header(inCat);
    ASSERT_EQ(h->CategoryIndents.Count(), 1);
    // The right line belongs to the category's cell and widens it by v; the row's own cell starts
    // after that line.
    EXPECT_EQ(h->CategoryIndents.Items(0).Rect.Width(), I() + v);
    ASSERT_EQ(h->RowIndents.Count(), 1);
    EXPECT_EQ(h->RowIndents.Items(0).Rect.Left, h->HeaderRect.Left + I() + v);
    ASSERT_EQ(DotNetCalcHelper::indentCalls.size(), 2u);
    EXPECT_TRUE(DotNetCalcHelper::indentCalls[0].isCategory && DotNetCalcHelper::indentCalls[0].rightLine);
    EXPECT_FALSE(DotNetCalcHelper::indentCalls[1].isCategory);
    // The category's I + v and the row's I: with an indent of 16 and a line of 1 that is 17 + 16 =
    // 33.
    EXPECT_EQ(h->IndentBounds.Width(), 2 * I() + v);
}

TEST_F(VGridLayoutTest, ExpandButtonCategoryColoursAndFocusRect)
{
    auto* cat = grid->Add<TcxCategoryRow>();
    cat->Properties()->SetCaption("Group");
    auto* child = grid->AddChild<TcxEditorRow>(cat);
    TcxEditorRow* plain = AddEditor("Plain");
    Show(300, 300);
    TcxCustomRowHeaderInfo* h = header(cat);
    const int size = vi()->ButtonSize();
    ASSERT_EQ(h->ButtonRect.Width(), size);
    EXPECT_EQ(h->ButtonRect.Height(), size);
    const TRect cell = h->CategoryIndents.Items(0).Rect;
    // The button is centred in the last indent-wide slot of the indents. With an indent of 16 and
    // a button of 9 it starts (16 - 9) / 2 = 3 pixels into the slot, the odd pixel going to the
    // right.
    EXPECT_EQ(h->ButtonRect.Left, h->IndentBounds.Right - I() + (I() - size) / 2);
    EXPECT_EQ(h->ButtonColor, h->ViewParams.Color);
    EXPECT_EQ(h->ViewParams.Font, grid->CategoryFont());
    EXPECT_TRUE(cxRectIsEmpty(h->FocusRect));
    EXPECT_TRUE(cxRectIsEmpty(header(plain)->ButtonRect));
    (void)cell;

    // Hidden children take the button away; a focused category gets its focus frame.
    child->SetVisible(false);
    grid->SetFocusedRow(cat);
    grid->LayoutChanged();
    // The header is fetched again after the layout instead of reading on through the earlier
    // pointer.
    h = header(cat);
    EXPECT_TRUE(cxRectIsEmpty(h->ButtonRect));
    // For a category the focus frame goes round the caption's text, not round the whole header.
    EXPECT_EQ(h->FocusRect, h->Captions(0)->CaptionTextRect);
}

TEST_F(VGridLayoutTest, NarrowHeaderGetsNoCaptionDividerOrFocus)
{
    auto* cat = grid->Add<TcxCategoryRow>();
    auto* child = grid->AddChild<TcxEditorRow>(cat);
    Show(300, 300);
    TcxCustomRowHeaderInfo* h = header(child);
    // The child sits under a category, so its indents need two indents and a line. A header just
    // one indent wide leaves nothing for the caption.
    TRect narrow{h->HeaderRect.Left, h->HeaderRect.Top, h->HeaderRect.Left + I(), h->HeaderRect.Bottom};
    // Calc is called directly, so the width is the one given here and not one the layout has
    // raised to its minimum.
    h->Calc(narrow, vi(), true, nullptr);
    EXPECT_EQ(h->CaptionCount(), 0);
    EXPECT_TRUE(cxRectIsEmpty(h->HeaderCellsRect));
    EXPECT_TRUE(cxRectIsEmpty(h->FocusRect));
}

TEST_F(VGridLayoutTest, ImagesCaptionsAndHints)
{
    // The form is the list's owner and frees it; the test only detaches it from the grid later.
    auto* images = new TCustomImageList(form);
    images->SetWidth(16);
    images->SetHeight(10);
    grid->SetImages(images);
    TcxEditorRow* row = AddEditor("Caption");
    row->Properties()->SetImageIndex(5);   // the list is empty: no such image
    struct Case {
        bool showEmpty;
        int imageWidth;
    };
    for (const Case c : {Case{true, 16}, Case{false, 0}}) {
        grid->OptionsView()->SetShowEmptyRowImage(c.showEmpty);
        Show(300, 200);
        TcxRowCaptionInfo* caption = header(row)->Captions(0);
        // Index 5 is out of range and is reported as -1 in both cases. The option decides only
        // whether the image's 16 pixels stay reserved.
        EXPECT_EQ(caption->ImageIndex, -1);
        EXPECT_EQ(caption->ImageRect.Width(), c.imageWidth);
        // The image is centred in the 18-pixel row: (18 - 10) / 2 puts it 4 pixels down.
        EXPECT_EQ(caption->ImageRect.Top, caption->CaptionRect.Top + (18 - 10) / 2);
        // One pixel after the image, then the in-place text editor's offsets and one more pixel.
        const TRect& cell = caption->CaptionRect;
        EXPECT_EQ(caption->CaptionTextRect,
                  (TRect{cell.Left + c.imageWidth + 3, cell.Top + 2, cell.Right - 3, cell.Bottom - 2}));
    }
    // Without the image list no image space is taken from the caption, so the hint checks below
    // depend on the text alone.
    grid->SetImages(nullptr);

    // A caption that fits needs no hint; one cut by its text rectangle does. The row is tall
    // enough for the text's height inside the in-place offsets, so only the width decides.
    grid->OptionsView()->SetCellEndEllipsis(true);
    grid->OptionsView()->SetRowHeaderWidth(60);
    grid->OptionsView()->SetRowHeight(24);
    Show(300, 200);
    TcxRowCaptionInfo* caption = header(row)->Captions(0);
    EXPECT_TRUE(caption->TextFlags & cxvgEndEllipsisFlag);
    // atMouse starts as true so that the first check can show the call itself turning it off.
    bool atMouse = true, multiLine = true;
    TRect hintRect;
    std::string text;
    const int room = caption->CaptionTextRect.Width();
    const int charWidth = cxTextWidth(grid->Font(), "W");
    // The division rounds down, so this many letters fit: 40 pixels of room and letters 14 wide
    // give 2 letters, or 28 pixels. The longer caption below has two more, 56 pixels, and is cut.
    row->Properties()->SetCaption(std::string(static_cast<std::size_t>(room / charWidth), 'W'));
    // Setting the caption changes the layout, so the caption info is fetched again before it is
    // asked about the new text.
    caption = header(row)->Captions(0);
    EXPECT_FALSE(caption->IsNeedHint(nullptr, TPoint{}, text, multiLine, hintRect, atMouse));
    EXPECT_FALSE(atMouse);
    row->Properties()->SetCaption(std::string(static_cast<std::size_t>(room / charWidth + 2), 'W'));
    caption = header(row)->Captions(0);
    EXPECT_TRUE(caption->IsNeedHint(nullptr, TPoint{}, text, multiLine, hintRect, atMouse));
    // With no hint text set on the row, the hint shows the full caption that was cut.
    EXPECT_EQ(text, caption->Caption);
    row->Properties()->Hint = "Help";
    // The same caption info is asked again without a fetch and gives the new text, so the row's
    // hint is looked up at the time of the call. It wins over the cut caption and sets atMouse.
    EXPECT_TRUE(caption->IsNeedHint(nullptr, TPoint{}, text, multiLine, hintRect, atMouse));
    EXPECT_TRUE(atMouse);
    EXPECT_EQ(text, "Help");
}

TEST_F(VGridLayoutTest, MultiEditorRowWithoutEditorsTakesTheHeaderColour)
{
    auto* multi = grid->Add<TcxMultiEditorRow>();
    Show(300, 200);
    TcxCustomRowHeaderInfo* h = header(multi);
    ASSERT_GT(h->LinesInfo.Count(), 0);
    // The fill is an entry among the header's lines that covers the whole row rectangle. All
    // entries are searched, so the test does not depend on its position.
    bool filled = false;
    for (int i = 0; i < h->LinesInfo.Count(); ++i)
        filled |= h->LinesInfo.Items(i).Rect == rvi(multi)->RowRect && h->LinesInfo.Items(i).Color == h->ViewParams.Color;
    EXPECT_TRUE(filled);
    EXPECT_EQ(rvi(multi)->ValueCount(), 0);
}

TEST_F(VGridLayoutTest, BandWidthsWithAndWithoutAutoScaling)
{
    grid->SetLayoutStyle(ulsBandsView);
    grid->OptionsView()->SetRowHeaderWidth(60);
    grid->OptionsView()->SetValueWidth(50);
    grid->OptionsView()->SetBandsInterval(4);
    grid->BeginUpdate();
    for (int i = 0; i < 20; ++i)
        AddEditor();
    grid->EndUpdate();
    grid->OptionsView()->SetAutoScaleBands(false);
    // Twenty rows cannot fit in a height of 100, so they run over into further bands.
    Show(400, 100);
    // This is a reference into the view info. It is read only up to the next option change; after
    // that BandRects() is called anew.
    const auto& bands = vi()->BandRects();
    ASSERT_GE(bands.size(), 2u);
    // Without scaling a band is as wide as its parts: header, divider, the value width of 50 and
    // two pixels more. The client's 400 plays no part.
    const int width = vi()->ViewHeaderWidth + vi()->DividerWidth() + 50 + 2;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].Width(), width) << i;
        if (i > 0) {
            EXPECT_EQ(bands[i].Left, bands[i - 1].Right + 4) << i;
        }
    }
    grid->OptionsView()->SetAutoScaleBands(true);
    ASSERT_FALSE(vi()->BandRects().empty());
    // With scaling the bands fill the client, so the last one ends at its right edge.
    EXPECT_EQ(vi()->BandRects().back().Right, vi()->ClientRect().Right);
}

namespace {
// A grid over several records laid out one value column per record.
class MultiRecordGrid : public TestGrid {
    RTL_CLASS(MultiRecordGrid, TestGrid)
    explicit MultiRecordGrid(TComponent* owner) : TestGrid(owner) { RecreateViewInfo(); }
    // A virtual call made while the base constructor runs does not reach this override. The
    // constructor's own call to RecreateViewInfo() comes after that, when the override is in
    // effect, and mvi() relies on the class returned here for its cast.
    TcxCustomControlViewInfoClass GetViewInfoClass() const override
    {
        return TcxCustomControlViewInfoClass::Of<TcxMultiRecordViewInfo>();
    }
    TcxvgCustomScrollStrategyClass GetScrollStrategyClass() const override
    {
        return TcxvgCustomScrollStrategyClass::Of<TcxvgMultiRecordsScrollStrategy>();
    }
    int GetRecordsInterval() const override { return interval; }
    // Tests set this directly and nothing is told of the change, so a layout has to follow before
    // the rectangles show it.
    int interval = 0;
};

// The base fixture's grid is still there beside the second one, and vi(), rvi() and header() keep
// reading that first grid. Tests here have to go through mvi() for the multi-record layout.
class VGridMultiRecordTest : public VGridLayoutTest {
protected:
    void SetUp() override
    {
        VGridLayoutTest::SetUp();
        multi = new MultiRecordGrid(form);
        multi->Font()->SetHeight(-16);
        multi->OptionsView()->SetRowHeaderWidth(60);
        multi->OptionsView()->SetValueWidth(50);
    }
    // Can be called repeatedly on the same grid. The closing LayoutChanged applies a changed
    // interval even when the record count and the bounds stay as they were.
    void ShowMulti(int records, int width)
    {
        multi->DataController()->SetRecordCount(records);
        multi->SetBounds(0, 0, width, 200);
        multi->SetParent(form);
        multi->HandleNeeded();
        multi->LayoutChanged();
    }
    TcxMultiRecordViewInfo* mvi() { return static_cast<TcxMultiRecordViewInfo*>(multi->ViewInfo()); }
    MultiRecordGrid* multi = nullptr;
};
} // namespace

TEST_F(VGridMultiRecordTest, ValueColumnsPerRecord)
{
    auto* row = multi->Add<TcxEditorRow>();
    row->Properties()->DataBinding()->SetValueType("Integer");
    struct Case {
        int interval, step;
    };
    // With no interval, neighbouring columns share one line, so the step is 1 + 50 = 51. With an
    // interval of 6 the step is 6 + 2 + 50 = 58, putting the third record at 102 or 116 pixels
    // from the first.
    for (const Case c : {Case{0, 1 + 50}, Case{6, 6 + 2 + 50}}) {
        multi->interval = c.interval;
        ShowMulti(3, 400);
        ASSERT_EQ(mvi()->GetVisibleValueCount(), 3) << c.interval;
        TcxCustomRowViewInfo* r = mvi()->GetRowViewInfo(row);
        ASSERT_EQ(r->ValueCount(), 3);
        const int first = r->RowRect.Left + mvi()->ViewHeaderWidth + mvi()->DividerWidth();
        for (int i = 0; i < 3; ++i) {
            TcxRowValueInfo* cell = r->GetRowValueInfo(i, 0);
            ASSERT_TRUE(cell) << i;
            EXPECT_EQ(cell->Bounds.Left, first + i * c.step) << "interval " << c.interval << " record " << i;
            EXPECT_EQ(cell->Bounds.Width(), 50);
        }
        // The first block holds the header and the first record's column; each of the two other
        // records adds one step.
        EXPECT_EQ(mvi()->ViewBandWidth, mvi()->FirstBlockWidth() + 2 * c.step);
    }
    // With an interval the gaps between the record columns are empty areas.
    int gaps = 0;
    // The layout is still that of the last case, interval 6. Three columns have two gaps between
    // them, recognised by their width.
    for (const TRect& e : mvi()->EmptyRects())
        gaps += e.Width() == 6 ? 1 : 0;
    EXPECT_EQ(gaps, 2);
}

TEST_F(VGridMultiRecordTest, NoRecordsStillShowOneValueColumn)
{
    multi->Add<TcxEditorRow>();
    ShowMulti(0, 300);
    EXPECT_EQ(multi->GetRecordCount(), 0);
    // The column count does not fall to zero with the records, so the row still has a value area.
    EXPECT_EQ(mvi()->GetVisibleValueCount(), 1);
}

TEST_F(VGridMultiRecordTest, ColumnsThatDoNotFitAreLeftOut)
{
    multi->Add<TcxEditorRow>();
    ShowMulti(10, 250);
    const int w = mvi()->ClientRect().Width() - (mvi()->ViewHeaderWidth + mvi()->DividerWidth() + 1);
    // The division rounds up, so a column that fits only in part still counts: 188 pixels of room
    // give (188 + 49) / 50 = 4 of the 10 records. The band is then held to the client's width.
    EXPECT_EQ(mvi()->GetVisibleValueCount(), (w + 49) / 50);
    EXPECT_EQ(mvi()->ViewBandWidth, mvi()->ClientRect().Width());
}

namespace {
// Adds a row with one integer editor per width, captioned E0, E1 and so on in order. The widths go
// through SetWidth, which raises values under 20 to 20.
TcxMultiEditorRow* AddMulti(TcxCustomVerticalGrid* grid, std::initializer_list<int> widths)
{
    auto* row = grid->Add<TcxMultiEditorRow>();
    int i = 0;
    for (int width : widths) {
        TcxEditorRowItemProperties* editor = row->Properties()->Editors()->Add();
        editor->SetWidth(width);
        editor->DataBinding()->SetValueType("Integer");
        editor->SetCaption("E" + std::to_string(i++));
    }
    return row;
}
} // namespace

TEST_F(VGridLayoutTest, MultiEditorEditorsAreFieldsWithWidthsOfAtLeastTwenty)
{
    auto* row = grid->Add<TcxMultiEditorRow>();
    // A multi-editor row without editors has no cell to take the focus; adding editors makes it
    // focusable.
    EXPECT_FALSE(row->CanFocus());
    TcxEditorRowItemProperties* a = row->Properties()->Editors()->Add();
    TcxEditorRowItemProperties* b = row->Properties()->Editors()->Add();
    EXPECT_TRUE(row->CanFocus());
    struct Case {
        int set, stored;
    };
    for (const Case c : {Case{5, 20}, Case{20, 20}, Case{75, 75}}) {
        a->SetWidth(c.set);
        EXPECT_EQ(a->Width(), c.stored) << c.set;
    }
    // The other editor keeps the default of 50: a width is stored per editor and is not balanced
    // within the row.
    EXPECT_EQ(b->Width(), 50);
    a->DataBinding()->SetValueType("Integer");
    b->DataBinding()->SetValueType("Integer");
    a->SetValue(1);
    b->SetValue(2);
    EXPECT_EQ(a->GetValue(), Variant(1));
    EXPECT_EQ(b->GetValue(), Variant(2));
    EXPECT_EQ(row->GetEditContainerCount(), 2);
    EXPECT_EQ(row->GetEditContainer(1)->CellIndex, 1);
    // Each editor brings its own data item, and the row itself adds none.
    EXPECT_EQ(grid->DataController()->GetItemCount(), 2);
}

TEST_F(VGridLayoutTest, MultiEditorCaptionsCellsAndSeparators)
{
    TcxMultiEditorRow* row = AddMulti(grid, {50, 50});
    // Fixed makes the editor widths count as pixels, which is why the first caption is exactly 50
    // wide in a header with room to spare.
    row->Properties()->SetFixed(true);
    grid->OptionsView()->SetRowHeaderWidth(150);
    Show(400, 200);
    auto* h = static_cast<TcxMultiEditorRowHeaderInfo*>(header(row));
    ASSERT_EQ(h->CaptionCount(), 2);
    EXPECT_EQ(h->Captions(0)->Caption, "E0");
    EXPECT_EQ(h->Captions(1)->RowCellIndex, 1);
    EXPECT_EQ(h->Captions(0)->CaptionRect.Width(), 50);
    // One value cell per editor, in the editors' order.
    TcxCustomRowViewInfo* r = rvi(row);
    ASSERT_EQ(r->ValueCount(), 2);
    EXPECT_LT(r->GetRowValueInfo(0, 0)->Bounds.Left, r->GetRowValueInfo(0, 1)->Bounds.Left);

    // A separator text takes its width and leaves its gap as a separator rectangle.
    row->Properties()->SetSeparatorKind(skString);
    row->Properties()->SetSeparatorString("-");
    h = static_cast<TcxMultiEditorRowHeaderInfo*>(header(row));
    // The gap is measured as the separator text with a "0" after it, so it is one digit wider than
    // the text itself.
    EXPECT_EQ(h->SeparatorWidth, cxTextWidth(grid->Font(), "-0"));
    ASSERT_EQ(h->SeparatorRects.Count(), 1);
    EXPECT_EQ(h->SeparatorRects[0].Width(), h->SeparatorWidth);
    EXPECT_EQ(static_cast<TcxMultiEditorRowViewInfo*>(rvi(row))->ValueSeparatorRects.Count(), 1);
}

TEST_F(VGridLayoutTest, FixedEditorsWiderThanTheHeaderAreCutAtItsEdge)
{
    TcxMultiEditorRow* row = AddMulti(grid, {60, 60, 60});
    row->Properties()->SetFixed(true);
    grid->OptionsView()->SetRowHeaderWidth(100);
    Show(400, 200);
    TcxCustomRowHeaderInfo* h = header(row);
    // Three editors of 60 need 180 pixels and the header has 100. The first fits, the second is
    // cut at the edge, and the third would start beyond it and gets no caption.
    ASSERT_EQ(h->CaptionCount(), 2);
    EXPECT_EQ(h->Captions(1)->CaptionRect.Right, h->HeaderCellsRect.Right);
    EXPECT_LT(h->Captions(1)->CaptionRect.Width(), 60);
}

TEST_F(VGridLayoutTest, FocusingARowFocusesItsValueAndRedoesTheTwoRows)
{
    TcxEditorRow* a = AddEditor("A", "Integer");
    TcxEditorRow* b = AddEditor("B", "Integer");
    Show(300, 200);
    grid->SetFocusedRow(a);
    EXPECT_EQ(grid->Controller()->FocusedItem(), a->GetEditContainer(0));
    EXPECT_TRUE(rvi(a)->ValuesInfo(0)->GetFocused());
    // Focusing the first row has already counted, and TearDown does not reset this static, so it
    // is zeroed just before the change being measured.
    DotNetCalcHelper::focusRecalcs = 0;
    grid->SetFocusedRow(b);
    EXPECT_EQ(grid->Controller()->FocusedItem(), b->GetEditContainer(0));
    // One recalculation for the row that loses the focus and one for the row that gains it; more
    // would mean that other rows were redone as well.
    EXPECT_EQ(DotNetCalcHelper::focusRecalcs, 2);
    EXPECT_FALSE(rvi(a)->ValuesInfo(0)->GetFocused());
    EXPECT_TRUE(rvi(b)->ValuesInfo(0)->GetFocused());
}

TEST_F(VGridLayoutTest, BandSizingZonesAndTheBandsDivider)
{
    AddEditor();
    Show(300, 200);
    TRect band = vi()->BandRects().front();
    // The zone is three pixels wide, from one before the band's right edge to two past it, and
    // runs down to the client's bottom even where the band ends higher.
    EXPECT_EQ(vi()->GetBandSizeableRect(band),
              (TRect{band.Right - 1, band.Top, band.Right + 2, vi()->ClientRect().Bottom}));

    grid->SetLayoutStyle(ulsBandsView);
    grid->LayoutChanged();
    band = vi()->BandRects().front();
    EXPECT_TRUE(cxRectIsEmpty(vi()->GetBandSizeableRect(band)));   // auto-scaled bands
    grid->OptionsView()->SetAutoScaleBands(false);
    // The band is read again because turning scaling off changes its width, and the zone is
    // derived from the rectangle passed in.
    band = vi()->BandRects().front();
    EXPECT_FALSE(cxRectIsEmpty(vi()->GetBandSizeableRect(band)));
    // Without auto scaling the divider may go up to four pixels short of the clip edge.
    vi()->SetDividerPos(1000);
    // The position 1000 is held to the limit: with a clip edge at 300 the header width becomes
    // 296. A position inside the range, such as 80 below, is stored unchanged.
    EXPECT_EQ(grid->OptionsView()->RowHeaderWidth(), vi()->ClipRect().Right - 4);
    vi()->SetDividerPos(80);
    EXPECT_EQ(grid->OptionsView()->RowHeaderWidth(), 80);
}
