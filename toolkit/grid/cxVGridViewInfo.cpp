/*
 * Works out where a vertical grid puts its bands, row headers, value cells, grid lines and empty
 * areas. A full pass runs through DoCalculate: metrics and visible rows first, then bands and
 * widths, and last the rows, which place their own header and values through Calc. The layout
 * holds the value cells and a row's layout object keeps plain pointers to them, so the two lists
 * must change together. Derived layouts replace the width, band and value steps. Handlers asked on
 * the way may drop a row or the whole layout, hence the Laid and Withdrawn checks.
 */
#include "toolkit/grid/cxVGridViewInfo.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/ImgList.h"

#include "toolkit/core/cxGraphics.h"
#include "toolkit/grid/cxVGridStyles.h"

namespace cx {

// --- paint-style helper base ---------------------------------------------------------------------
TColor TcxvgCustomPaintStyleCalcHelper::GetBandBorderColor()
{
    // The default border has the same colour as the inner grid lines; CalcLayoutGeneral copies the
    // answer into bandBorderColor_ for the outer lines.
    return Grid()->OptionsView()->GridLineColor();
}

TcxCustomVerticalGrid* TcxvgCustomPaintStyleCalcHelper::Grid() const
{
    return viewInfo_->Grid();
}

TcxvgScroller* TcxvgCustomPaintStyleCalcHelper::Scroller() const
{
    return Grid()->Scroller();
}

// --- value cells ----------------------------------------------------------------------------------
void TcxRowValueInfo::SetBounds(const TRect& rect, const TRect& clipRect)
{
    // Clipped, then calculated through the row's editor, which paints the value later.
    TcxEditCellViewInfo::SetBounds(rect, clipRect);
}

void TcxRowValueInfo::DoCalculate()
{
    TcxEditCellViewInfo::DoCalculate();
    // Set again on each calculation, so a cell that lost the focus drops its old focus rectangle.
    FocusRect = GetFocused() ? Bounds : TRect{};
}

TcxViewParams TcxRowValueInfo::GetEditViewParams()
{
    auto* grid = static_cast<TcxCustomVerticalGrid*>(Owner()->Control());
    auto* container = dynamic_cast<TcxCellEdit*>(Item);
    // An item that is not a TcxCellEdit has no row properties to offer, so the styles are asked
    // with null in their place.
    return grid->Styles()->GetContentParams(container ? container->EditRowProperties() : nullptr, GetFocused(),
                                            RecordIndex);
}

// A cell is focused when three things agree: the grid's focused row, the controller's focused item
// and the data controller's focused record. The row test alone would mark the same row's cells in
// the other records, and the item test alone would do the same.
bool TcxRowValueInfo::GetFocused() const
{
    auto* grid = dynamic_cast<TcxCustomVerticalGrid*>(Owner()->Control());
    if (!grid || grid->GetFocusedRow() != Row || !grid->Controller())
        return false;
    TcxCustomControlController* controller = grid->Controller();
    return controller->FocusedItem() == Item && grid->DataController()->GetFocusedRowIndex() == RecordIndex;
}

Variant TcxRowValueInfo::GetDisplayValue() const
{
    auto* grid = static_cast<TcxCustomVerticalGrid*>(Owner()->Control());
    // A record index of -1 is normal here: an empty grid has GetFirstVisibleRecordIndex return -1,
    // and a value column may still be laid out for it. Such a cell shows Null and the item is not
    // asked.
    if (RecordIndex < 0 || RecordIndex >= grid->GetRecordCount())
        return Null;
    return Item->GetDisplayValue(Item->GetPropertiesValue(), RecordIndex);
}

// --- row view infos ---------------------------------------------------------------------------
TcxCustomRowViewInfo::TcxCustomRowViewInfo(TcxCustomRow* row) : row_(row)
{
    headerInfo_.reset(row->CreateHeaderInfo());
}

TcxCustomRowViewInfo::~TcxCustomRowViewInfo()
{
    // A withdrawn one holds no cells, and its grid and row may be gone by now.
    if (withdrawn_)
        return;
    // Hands the cells back to the layout before this object goes; otherwise the layout would keep
    // cells whose row layout no longer knows them.
    TruncValues(0);
    // The row may already point to a newer layout object, so its pointer is cleared only if it
    // still means this one.
    if (row_ && row_->viewInfo_ == this)
        row_->viewInfo_ = nullptr;
}

// Tells whether the grid is in the middle of a layout walk, when a caller further up the stack may
// still be using this object. The layout's grid is asked first, and the row's grid serves an
// object that was not laid out yet. With neither there is nothing to wait for.
bool TcxCustomRowViewInfo::DefersFree() const
{
    const TcxEditingControl* grid = OwnerViewInfo ? OwnerViewInfo->Grid() : row_ ? row_->VerticalGrid() : nullptr;
    return grid && grid->LayoutWalking();
}

// Takes the object out of use without deleting it: the cells go back to the layout and Laid
// answers false from here on, so a Calc still running on it stops at its next check.
void TcxCustomRowViewInfo::Withdraw()
{
    withdrawn_ = true;
    std::vector<TcxRowValueInfo*> cells;
    // The member list is emptied before the first cell is removed, so nothing reached from
    // RemoveCell can find a removed cell through this object.
    cells.swap(valuesInfo_);
    if (OwnerViewInfo)
        for (TcxRowValueInfo* cell : cells)
            OwnerViewInfo->RemoveCell(cell);
}

void TcxCustomRowViewInfo::Calc(const TRect& rect, TcxvgCustomViewInfo* viewInfo, TcxCustomRow* nextRow)
{
    // A layout replaced while it walked (its class changed) lays out nothing more.
    if (viewInfo->Withdrawn())
        return;
    // Both fields come before the first check: Laid compares the grid of OwnerViewInfo, and
    // CalcRowRects splits RowRect into header and values.
    OwnerViewInfo = viewInfo;
    RowRect = rect;
    // Each step may ask a handler that frees the row: the rest is not laid out.
    if (!Laid())
        return;
    viewInfo->CalcRowRects(this);
    CalcRowHeaderInfo(nextRow);
    if (!Laid())
        return;
    CalcValuesInfo();
    if (!Laid())
        return;
    CalcPaintViewParamsLines(nextRow);
}

// True while the row can still be laid out: the object is not withdrawn, has a row and a layout,
// and the row still belongs to that layout's grid. It is asked again after each step that may run
// a handler, since a row can leave the grid in between.
bool TcxCustomRowViewInfo::Laid() const
{
    return !withdrawn_ && row_ && OwnerViewInfo && row_->VerticalGrid() == OwnerViewInfo->Grid();
}

void TcxCustomRowViewInfo::CalcRowHeaderInfo(TcxCustomRow* nextRow)
{
    headerInfo_->Calc(headerInfo_->HeaderRect, OwnerViewInfo, true, nextRow);
}

void TcxCustomRowViewInfo::CalcPaintViewParamsLines(TcxCustomRow* nextRow)
{
    if (TcxvgCustomPaintStyleCalcHelper* helper = OwnerViewInfo->CalcHelper())
        helper->CalcPaintViewParamsLines(this, nextRow);
}

// Drops cells from the back until count are left. The cells used last stand at the front, so the
// back holds the ones the latest pass did not touch; a count of 0 drops the lot.
void TcxCustomRowViewInfo::TruncValues(int count)
{
    while (static_cast<int>(valuesInfo_.size()) > count) {
        TcxRowValueInfo* cell = valuesInfo_.back();
        // Popped before it is removed, so the list does not point to a removed cell while
        // RemoveCell runs.
        valuesInfo_.pop_back();
        if (OwnerViewInfo)
            OwnerViewInfo->RemoveCell(cell);
    }
}

// Finds a cell by the pair of record and editor position. A row with several editors has several
// cells for one record, so the record alone is not enough. The result is null if the pair has no
// cell.
TcxRowValueInfo* TcxCustomRowViewInfo::GetRowValueInfo(int recordIndex, int cellIndex) const
{
    for (TcxRowValueInfo* cell : valuesInfo_)
        if (cell->RecordIndex == recordIndex && cell->RowCellIndex == cellIndex)
            return cell;
    return nullptr;
}

// Returns the cell for one editor of one record, reusing an existing one where it can. The result
// is null if the row is no longer laid out or has no such editor; CalcEditCell accepts that null,
// so callers pass it straight on.
TcxRowValueInfo* TcxCustomRowViewInfo::CalcRowValueInfo(int cellIndex, int recordIndex)
{
    TcxCellEdit* container = Laid() ? row_->GetEditContainer(cellIndex) : nullptr;
    if (!container)
        return nullptr;
    // A used cell moves to the front, so a truncation afterwards frees the unused ones.
    if (TcxRowValueInfo* cell = GetRowValueInfo(recordIndex, cellIndex)) {
        // With cells for records 2, 1, 0 in the list and records 1 to 3 laid out in turn, the
        // order becomes 1, 2, 0, then 2, 1, 0, then 3, 2, 1, 0. TruncValues(3) then drops record
        // 0, the one not used.
        std::erase(valuesInfo_, cell);
        valuesInfo_.insert(valuesInfo_.begin(), cell);
        return cell;
    }
    auto* cell = new TcxRowValueInfo(OwnerViewInfo, container, recordIndex);
    cell->Row = row_;
    cell->RowCellIndex = cellIndex;
    // The layout takes the cell into its own list here, which is why it later has to leave through
    // RemoveCell and not by a plain delete.
    OwnerViewInfo->AddCell(cell);
    valuesInfo_.insert(valuesInfo_.begin(), cell);
    return cell;
}

// Adds the lines around one value cell. The last cell is cut at the clip edge so its closing line
// stays in view: with a clip edge at 300, a cell from 280 to 380 gets its right line at 300. A
// last cell that starts beyond the edge gets no lines.
void TcxCustomRowViewInfo::AddRectValueLines(const TRect& rect, bool last, bool hasNextRow)
{
    TcxvgCustomViewInfo* vi = OwnerViewInfo;
    TRect r = rect;
    if (last) {
        if (vi->ClipRect().Right < r.Left)
            return;
        r.Right = std::min(r.Right, vi->ClipRect().Right);
    }
    // The row at the bottom gets no line of its own, because AddBandRowsLines draws the band's
    // lower border in that place.
    if (hasNextRow)
        vi->AddBottomValueSide(r);
    vi->AddRightValueSide(r, last);
}

// Lays out this one row again in its old rectangle, with fresh cells, and repaints it. The row's
// height and the rows below it are not touched, so a change of height needs a full pass.
void TcxCustomRowViewInfo::Update()
{
    TcxvgCustomViewInfo* vi = OwnerViewInfo;
    if (!vi || !Laid())
        return;
    // Opened before the cells go, so that a handler reached from here finds the grid walking and
    // DefersFree can answer true.
    const TcxEditingControl::LayoutWalk walk(vi->Grid());
    TruncValues(0);
    TcxCustomVerticalGrid* grid = vi->Grid();
    // The focused row goes through the paint-style helper, which also deals with the lines around
    // the focus; the row above is passed as the old one so that it is refreshed along with it.
    if (grid->GetFocusedRow() == row_) {
        vi->ChangeFocusedRow(row_, grid->PrevVisibleRow(row_));
        return;
    }
    vi->LinesInfo().Locked = true;
    vi->FocusLinesInfo.Locked = true;
    // Undoing the two flags and repainting stand in the scope rather than after Calc, so they
    // follow the layout however Calc is left.
    const vcl::UndoScope unlock(grid, [this, vi, grid] {
        vi->LinesInfo().Locked = false;
        vi->FocusLinesInfo.Locked = false;
        grid->InvalidateRect(RowRect, false);
    });
    Calc(RowRect, vi, grid->NextVisibleRow(row_));
}

// Refreshes the row's values and repaints the cells of one record. CalcValuesInfo goes over the
// visible values and reuses the existing cells, so the record index only narrows what is
// repainted.
void TcxCustomRowViewInfo::UpdateRecord(int recordIndex)
{
    if (!OwnerViewInfo || !Laid())
        return;
    OwnerViewInfo->LinesInfo().Locked = true;
    CalcValuesInfo();
    OwnerViewInfo->LinesInfo().Locked = false;
    for (TcxRowValueInfo* cell : valuesInfo_)
        if (cell->RecordIndex == recordIndex)
            OwnerViewInfo->Grid()->InvalidateRect(cell->Bounds, false);
}

void TcxCategoryRowViewInfo::CalcRowHeaderInfo(TcxCustomRow* nextRow)
{
    // A category has no values: its header takes the full row, replacing the split that
    // CalcRowRects made just before. The values rectangle is emptied so that nothing later reads
    // the old one.
    HeaderInfo()->HeaderRect = RowRect;
    ValuesRect = TRect{};
    TcxCustomRowViewInfo::CalcRowHeaderInfo(nextRow);
}

// Lays out one cell per visible record, using the editor at position 0. Lines are added before the
// cell is asked for, so a cell that comes back null still leaves its box drawn.
void TcxEditorRowViewInfo::CalcValuesInfo()
{
    TcxvgCustomViewInfo* vi = OwnerViewInfo;
    int n = vi->GetVisibleValueCount();
    bool hasNextRow = vi->Grid()->NextVisibleRow(Row()) != nullptr;
    for (int i = 0; i < n; ++i) {
        TRect r = vi->GetValueRect(i, this);
        // A cell that reaches the clip edge counts as last even if more values follow, which gives
        // it the border colour and cuts it at the edge.
        bool last = i == n - 1 || r.Right >= vi->ClipRect().Right;
        AddRectValueLines(r, last, hasNextRow);
        vi->CalcEditCell(r, CalcRowValueInfo(0, vi->GetFirstVisibleRecordIndex() + i));
    }
    // Cells used in the loop now stand at the front, so those beyond the first n belong to records
    // that are no longer visible.
    TruncValues(n);
}

int TcxEditorRowViewInfo::GetValueHeight(int recordIndex, int width, TcxvgCustomViewInfo* viewInfo)
{
    TcxCellEdit* container = Row()->GetEditContainer(0);
    TcxCustomEditProperties* properties = container ? container->GetPropertiesValue() : nullptr;
    // The -1 means that there is no height to offer; GetRowHeight takes the larger of this and the
    // row's own height, so it drops out there.
    if (!properties)
        return -1;
    return viewInfo->GetDefaultEditHeight(container, properties);
}

// Splits a rectangle among the row's editors, by their widths and the least header width. The
// caller owns the returned list. It is null if the row has no multi-editor properties, no editors,
// or if the scaler yields no rectangles, so callers have to test it.
TcxRectList* TcxMultiEditorRowViewInfo::GetCellRects(TcxCustomRow* row, const TRect& rect, int separatorWidth)
{
    auto* properties = dynamic_cast<TcxMultiEditorRowProperties*>(row->PropertiesObject());
    const int count = row->GetEditContainerCount();
    if (!properties || count == 0)
        return nullptr;
    TRectScaler scaler;
    const int minWidth = row->VerticalGrid()->OptionsView()->RowHeaderMinWidth();
    // The separator's width is added after each editor but the last: three editors have two
    // separators.
    for (int i = 0; i < count; ++i)
        scaler.Add(properties->Editors()->GetItem(i)->Width(), minWidth, i + 1 < count ? separatorWidth : 0);
    if (properties->Fixed())
        scaler.CalcRect(rect);
    else
        scaler.ScaleRect(rect);
    if (scaler.ScaledRects().Count() == 0)
        return nullptr;
    auto* list = new TcxRectList;
    list->Assign(scaler.ScaledRects());
    return list;
}

// Adds what stands between neighbouring cells, one item per pair, so a single cell adds nothing.
// For skString the gap itself goes into the list, for text to be drawn in it; for the other kinds
// a divider line is added instead and the list stays as it was.
void TcxMultiEditorRowViewInfo::AddSeparatorRects(bool isHeader, TcxRectList& list, const TRect& rect,
                                                  const TcxRectList& cells, TSeparatorKind kind)
{
    TcxvgCustomViewInfo* vi = OwnerViewInfo;
    TcxCustomRowHeaderInfo* header = HeaderInfo();
    const int d = vi->DividerWidth();
    const bool lastRow = vi->Grid()->NextVisibleRow(Row()) == nullptr;
    for (int i = 0; i + 1 < cells.Count(); ++i) {
        const TRect left = cells[i];
        const TRect right = cells[i + 1];
        if (kind == skString) {
            // Cut to the row's rectangle, since cells can reach past it; a gap that lies wholly
            // outside comes out empty and is dropped.
            TRect gap = cxvgRectAnd(TRect{left.Right, left.Top, right.Left, left.Bottom}, rect);
            if (!cxRectIsEmpty(gap))
                list.Add(gap);
            continue;
        }
        // The line lies inside the left cell, along its right edge: with a divider of 2 and a left
        // cell ending at 50, it covers 48 to 50.
        TRect line = cxvgRectAnd(TRect{left.Right - d, left.Top, left.Right, left.Bottom}, rect);
        if (cxRectIsEmpty(line) || !vi->CalcHelper())
            continue;
        if (!isHeader && lastRow)
            --line.Bottom;
        // Header dividers go to the header's own lines and value dividers to the layout's, so each
        // set goes with the part it was laid out for.
        vi->CalcHelper()->AddDivider(isHeader ? &header->LinesInfo : &vi->LinesInfo(), line, true, header->ViewParams.Color);
    }
}

// Lays out a grid of cells, one for each visible record and editor. Each record's rectangle is
// split by GetCellRects, the parts become cells, and separators and outer lines follow.
void TcxMultiEditorRowViewInfo::CalcValuesInfo()
{
    ValueSeparatorRects.Clear();
    TcxvgCustomViewInfo* vi = OwnerViewInfo;
    auto* header = static_cast<TcxMultiEditorRowHeaderInfo*>(HeaderInfo());
    const int n = vi->GetVisibleValueCount();
    const bool hasNextRow = vi->Grid()->NextVisibleRow(Row()) != nullptr;
    int cellsPerValue = 0;
    // Asking for a cell may run a handler that takes the row away, so Laid is checked again for
    // each record and once more before the cells are trimmed.
    for (int i = 0; i < n && Laid(); ++i) {
        TRect r = vi->GetValueRect(i, this);
        std::unique_ptr<TcxRectList> cells(GetCellRects(Row(), r, header->SeparatorWidth));
        if (cells) {
            // Bounded by both counts, because j is used as an index into the rectangles and also
            // into the row's editors.
            cellsPerValue = std::min(cells->Count(), Row()->GetEditContainerCount());
            // An editor squeezed to an empty rectangle gets no cell, though the separators are
            // still worked out from the full list.
            for (int j = 0; j < cellsPerValue; ++j)
                if (!cxRectIsEmpty((*cells)[j]))
                    vi->CalcEditCell((*cells)[j], CalcRowValueInfo(j, vi->GetFirstVisibleRecordIndex() + i));
            AddSeparatorRects(false, ValueSeparatorRects, r, *cells, header->SeparatorKind);
        }
        AddRectValueLines(r, i == n - 1, hasNextRow);
    }
    if (!Laid())
        return;
    TruncValues(n * cellsPerValue);
    CheckEmptyValuesInfo();
}

// The tallest editor decides, since the editors of a record share one row. Editors without
// properties are passed over, and -1 is left if none could be measured.
int TcxMultiEditorRowViewInfo::GetValueHeight(int recordIndex, int width, TcxvgCustomViewInfo* viewInfo)
{
    int height = -1;
    for (int j = 0; j < Row()->GetEditContainerCount(); ++j) {
        TcxCellEdit* container = Row()->GetEditContainer(j);
        if (TcxCustomEditProperties* properties = container->GetPropertiesValue())
            height = std::max(height, viewInfo->GetDefaultEditHeight(container, properties));
    }
    return height;
}

// Serves a multi-editor row with no editors, for which CalcValuesInfo made no cells. The row's
// area is filled in the header's colour and the values part gets its lines, so the row does not
// show as a hole.
void TcxMultiEditorRowViewInfo::CheckEmptyValuesInfo()
{
    if (Row()->GetEditContainerCount() > 0 || ValuesRect.Width() <= 0)
        return;
    HeaderInfo()->LinesInfo.Add(RowRect, HeaderInfo()->ViewParams.Color);
    AddRectValueLines(ValuesRect, true, true);
}

// --- TcxvgCustomViewInfo ----------------------------------------------------------------------
TcxvgCustomViewInfo::TcxvgCustomViewInfo(TcxEditingControl* grid)
    : TcxCustomControlViewInfo(grid), grid_(static_cast<TcxCustomVerticalGrid*>(grid))
{
    // Room for the usual number of visible rows, so the list seldom has to grow while a pass adds
    // to it; it is not a limit.
    rowsViewInfo_.reserve(1024);
}

TcxvgCustomViewInfo::~TcxvgCustomViewInfo()
{
    // Releasing goes through the grid's rows, which may be gone once the layout was detached.
    // Withdraw and DetachFromGrid have done it by then.
    if (!detached_)
        ReleaseRowViewInfos();
    ClearCells();
    DestroyBrushes();
}

// Row layout objects are given back while the grid can still be reached, and the flag then keeps
// the destructor from trying again.
void TcxvgCustomViewInfo::Withdraw()
{
    ReleaseRowViewInfos();
    detached_ = true;
    TcxCustomControlViewInfo::Withdraw();
}

void TcxvgCustomViewInfo::DetachFromGrid()
{
    ReleaseRowViewInfos();
    detached_ = true;
}

void TcxvgCustomViewInfo::ReleaseRowViewInfos()
{
    // Row view infos belong to the rows; they are made again on demand for the next layout.
    // Their cells are this object's and go with it.
    rowsViewInfo_.clear();
    if (!grid_->Rows() || !grid_->Root())
        return;
    for (int i = 0; i < grid_->Rows()->GetCount(); ++i) {
        TcxCustomRow* row = grid_->Rows()->GetRow(i);
        if (row->viewInfo_) {
            // The object forgets its cells before it is freed, so its destructor finds none to
            // hand back one by one.
            row->viewInfo_->ClearValues();
            FreeAndNil(row->viewInfo_);
        }
    }
}

// Runs once, from the first DoCalculate. The helper has to exist before CalcLayoutGeneral, which
// asks it for divider width, indent, border colour and brushes, and the visible rows are known
// before the scroller picks its strategy.
void TcxvgCustomViewInfo::Initialize()
{
    initialized_ = true;
    calcHelper_.reset(CreateCalcHelper());
    LockDividerPos = true;
    CalcLayoutGeneral();
    UpdateVisibleRows();
    UpdateScroller();
}

// Old brushes go first, since this runs on each pass through CalcLayoutGeneral. Without a helper
// both stay null, and the lines are then drawn in plain colours.
void TcxvgCustomViewInfo::CreateBrushes()
{
    DestroyBrushes();
    if (!calcHelper_)
        return;
    horzLineBrush_ = calcHelper_->CreateHorzLineBrush();
    vertLineBrush_ = calcHelper_->CreateVertLineBrush();
}

void TcxvgCustomViewInfo::DestroyBrushes()
{
    // A brush made from a bitmap takes its bitmap with it.
    for (TBrush** brush : {&horzLineBrush_, &vertLineBrush_}) {
        if (!*brush)
            continue;
        // Read before the brush is deleted, as the brush is the only way to reach it here. The
        // loop goes over the addresses of the two members so that it can null them, which lets the
        // destructor follow a CreateBrushes without freeing twice.
        TBitmap* bitmap = (*brush)->GetBitmap();
        delete *brush;
        delete bitmap;
        *brush = nullptr;
    }
}

void TcxvgCustomViewInfo::CalcEditCell(const TRect& rect, TcxRowValueInfo* valueInfo)
{
    // A null cell is an expected input: CalcRowValueInfo returns it if the row has gone or lacks
    // that editor.
    if (valueInfo)
        valueInfo->SetBounds(rect, clipRect_);
}

// Lets the helper lay out the rows that gain and lose the focus, and repaints the area it reports
// in updateRect. Callers that just want the focused row refreshed pass null as the old row.
void TcxvgCustomViewInfo::ChangeFocusedRow(TcxCustomRow* newRow, TcxCustomRow* oldRow)
{
    if (grid_->IsLocked() || !calcHelper_)
        return;
    const TcxEditingControl::LayoutWalk walk(grid_);
    TRect updateRect{};
    {
        // The flag is raised for the helper's work alone; the inner block ends before the repaint
        // is requested.
        linesInfo_.Locked = true;
        const vcl::UndoScope unlock(grid_, [this] { linesInfo_.Locked = false; });
        calcHelper_->ChangeFocusedRow(newRow, oldRow, updateRect);
    }
    // The line under the lowest row lies outside its rectangle, so the area grows by one line
    // width to have it repainted too.
    updateRect.Bottom += horzLineWidth_;
    grid_->InvalidateRect(updateRect, false);
}

// Refreshes one record in the rows that are laid out now. Rows scrolled out of view are not in the
// list and pick up the new values in the pass that brings them in.
void TcxvgCustomViewInfo::UpdateRecord(int recordIndex)
{
    if (recordIndex < 0 || grid_->IsLocked())
        return;
    const TcxEditingControl::LayoutWalk walk(grid_);
    for (TcxCustomRowViewInfo* rowViewInfo : rowsViewInfo_) {
        // A row layout object without an owner would return from UpdateRecord at once, so it is
        // given this one first.
        if (!rowViewInfo->OwnerViewInfo)
            rowViewInfo->OwnerViewInfo = this;
        rowViewInfo->UpdateRecord(recordIndex);
    }
}

void TcxvgCustomViewInfo::UpdateSelection()
{
    TcxCustomControlViewInfo::UpdateSelection();
    grid_->Controller()->RefreshFocusedRecord();
    // The focused header shows the selection or the inactive look as the grid gains or loses
    // the focus: it is laid out again.
    if (TcxCustomRow* focused = grid_->GetFocusedRow(); focused && GetRowViewInfo(focused))
        ChangeFocusedRow(focused, nullptr);
}

// Measures an editor with a Null value, so the height comes from the font, style and properties
// and is the same for each record.
int TcxvgCustomViewInfo::GetDefaultEditHeight(TcxCustomInplaceEditContainer* container,
                                              TcxCustomEditProperties* properties)
{
    TcxCanvas* canvas = container->GetControlCanvas();
    // Set before measuring, because the canvas may still hold another font and the editor's size
    // depends on it.
    canvas->SetFont(grid_->Font());
    return properties->GetEditSize(canvas, container->GetEditStyle(), true, Variant(Null), DefaultcxEditSizeProperties).cy;
}

void TcxvgCustomViewInfo::Reset()
{
    TcxEditingController* editing = grid_->EditingController();
    if (!editing || !editing->IsEditing())
        return;
    // Hides the cell being edited until the new pass places it; with no edit running there is
    // nothing to hide.
    if (TcxEditCellViewInfo* cell = grid_->Controller()->GetFocusedCellViewInfo(editing->EditingItem())) {
        cell->Visible = false;
        cell->VisibleBounds = TRect{};
    }
}

// The helper is optional: a grid without a helper class gets null, which is why its uses in the
// layout are guarded.
TcxvgCustomPaintStyleCalcHelper* TcxvgCustomViewInfo::CreateCalcHelper()
{
    TcxvgCustomPaintStyleCalcHelperClass cls = grid_->GetCalcHelperClass();
    return cls ? cls.Create(this) : nullptr;
}

void TcxvgCustomViewInfo::UpdateScroller()
{
    grid_->Scroller()->RecreateScrollStrategy();
}

void TcxvgCustomViewInfo::Calculate()
{
    TcxCustomControlViewInfo::Calculate();
}

// The order matters. Visible rows are settled before the scroller works out its bands, the band
// count goes into the widths, the widths into the band rectangles, and the rows are placed inside
// those. Empty areas come last because they depend on where the final band ends.
void TcxvgCustomViewInfo::DoCalculate()
{
    if (!initialized_)
        Initialize();
    clientRect_ = grid_->GetClientBounds();
    // The control's pass freed every cell: the rows forget theirs before anything reads them.
    for (int i = 0; i < grid_->Rows()->GetCount(); ++i)
        if (TcxCustomRowViewInfo* rowViewInfo = grid_->Rows()->GetRow(i)->viewInfo_)
            rowViewInfo->ClearValues();
    // Runs after the rows forgot their cells and before the widths are computed, so a derived
    // layout can drop cached counts that rest on the old widths.
    Reset();
    CalcLayoutGeneral();
    UpdateVisibleRows();
    grid_->Scroller()->RecalcBandsInfo();
    CalcBandWidth();
    ClearLinesAndRows();
    CalcViewRects();
    CalcRowsViewInfo();
    AddEmptyRects();
}

void TcxvgCustomViewInfo::CalcLayoutGeneral()
{
    TcxvgOptionsView* options = grid_->OptionsView();
    clipRect_ = TRect{clientRect_.Left + vertLineWidth_, clientRect_.Top + horzLineWidth_,
                      clientRect_.Right - vertLineWidth_, clientRect_.Bottom - horzLineWidth_};
    bandsInterval_ = options->BandsInterval();
    rowHeaderMinWidth_ = options->RowHeaderMinWidth();
    showHeaders_ = options->ShowHeaders();
    buttonSize_ = grid_->GetLookAndFeelPainter()->ExpandButtonSize();
    TcxvgGridLines lines = options->GridLines();
    // Line widths are 0 or 1 and are added without a test in the rectangle sums, so switching
    // lines off also closes the gaps they took.
    horzLineWidth_ = lines == vglHorizontal || lines == vglBoth ? 1 : 0;
    vertLineWidth_ = lines == vglVertical || lines == vglBoth ? 1 : 0;
    TCustomImageList* images = grid_->Images();
    imageSize_ = images ? TSize{images->GetWidth(), images->GetHeight()} : TSize{0, 0};
    // The divider stands between headers and values, so without headers or vertical lines it takes
    // no room.
    dividerWidth_ = vertLineWidth_ > 0 && showHeaders_ && calcHelper_ ? calcHelper_->GetDividerWidth() : 0;
    bandBorderColor_ = calcHelper_ ? calcHelper_->GetBandBorderColor() : options->GridLineColor();
    rowIndentWidth_ = calcHelper_ ? calcHelper_->GetIndentWidth() : 0;
    bandMinWidth_ = options->ValueMinWidth() + rowHeaderMinWidth_ + dividerWidth_;
    // GetMinRowHeight reads imageSize_, so the image list has to be looked at before this.
    minRowHeight_ = GetMinRowHeight();
    fullHeaderWidth_ = showHeaders_ ? GetViewHeaderWidth() + dividerWidth_ : 0;
    // Comes after the helper's values have been read and replaces the brushes of the last pass, so
    // a changed style shows in this one.
    CreateBrushes();
    // No themes here: the explorer-bar category style is never available, so the category
    // button keeps the plain expand button's size.
    useCategoryExplorerStyle_ = false;
    explorerButtonSize_ = TSize{buttonSize_, buttonSize_};
}

// The least row height that holds a line of text, the chosen row height and an image. With text 13
// high, a row height of 18 and images 20 high, it goes from 15 to 18 and ends at 22. A negative
// row height option is ignored.
int TcxvgCustomViewInfo::GetMinRowHeight()
{
    int h = cxTextHeight(grid_->Font(), "Wg") + 2;
    int rowHeight = grid_->OptionsView()->RowHeight();
    if (rowHeight >= 0 && h < rowHeight)
        h = rowHeight;
    return std::max(h, static_cast<int>(imageSize_.cy) + 2);
}

// Rebuilds the list of visible rows, the index from row to position and the deepest level. It
// returns early while the rows' stamp matches, so repeated calls cost little. List and index are
// filled together, and an index entry is the row's place in visibleRows_.
void TcxvgCustomViewInfo::UpdateVisibleRows()
{
    visibleRowsPending_ = false;
    TcxVerticalGridRows* rows = grid_->Rows();
    if (VisibleRowsCurrent())
        return;
    maxVisibleLevel_ = 0;
    visibleRows_.clear();
    visibleIndex_.clear();
    for (int i = 0; i < rows->GetCount(); ++i) {
        TcxCustomRow* row = rows->GetRow(i);
        if (grid_->IsRowVisible(row)) {
            visibleIndex_.emplace(row, static_cast<int>(visibleRows_.size()));
            visibleRows_.push_back(row);
            maxVisibleLevel_ = std::max(maxVisibleLevel_, row->GetLevel());
        }
    }
    // Taken after the walk: building the flat list on the way moves the stamp once more.
    visibleRowsStamp_ = rows->StructureStamp();
}

bool TcxvgCustomViewInfo::VisibleRowsCurrent() const
{
    CheckVisibleRows();
    return grid_->Rows() && visibleRowsStamp_ == grid_->Rows()->StructureStamp();
}

// Looks the position up in the index instead of walking the rows. A row that is hidden or unknown
// gives -1.
int TcxvgCustomViewInfo::VisibleIndexOf(const TcxCustomRow* row) const
{
    CheckVisibleRows();
    auto it = visibleIndex_.find(row);
    return it == visibleIndex_.end() ? -1 : it->second;
}

// Out-of-range positions give null, which CalcBandRowsViewInfo uses: asking for the row after the
// last one simply finds no next row.
TcxCustomRow* TcxvgCustomViewInfo::GetVisibleRow(int index) const
{
    return index >= 0 && index < GetVisibleRowCount() ? visibleRows_[index] : nullptr;
}

// Searches the rows laid out in the last pass, not the visible rows as a whole, so a row scrolled
// out of the view gives null.
TcxCustomRowViewInfo* TcxvgCustomViewInfo::GetRowViewInfo(const TcxCustomRow* row) const
{
    if (!row)
        return nullptr;
    for (TcxCustomRowViewInfo* rowViewInfo : rowsViewInfo_)
        if (rowViewInfo->Row() == row)
            return rowViewInfo;
    return nullptr;
}

int TcxvgCustomViewInfo::GetFirstVisibleRecordIndex()
{
    return grid_->GetRecordCount() == 0 ? -1 : grid_->Scroller()->GetLeftVisibleRecord();
}

// The value width is asked last because the inspector layout derives it from the two widths set
// before it.
void TcxvgCustomViewInfo::CalcBandWidth()
{
    ViewBandWidth = GetViewBandWidth();
    ViewHeaderWidth = GetViewHeaderWidth();
    ViewValueWidth = GetViewValueWidth();
}

// The line lists and the row list are built by adding to them, so a pass that did not clear them
// would draw the old lines again.
void TcxvgCustomViewInfo::ClearLinesAndRows()
{
    linesInfo_.Clear();
    FocusLinesInfo.Clear();
    rowsViewInfo_.clear();
}

void TcxvgCustomViewInfo::CalcViewRects()
{
    bandRects_.clear();
    emptyRects_.clear();
    if (GetVisibleRowCount() > 0)
        CalcBandRects();
    else {
        // With no visible rows there is one band of zero height, so code that reads the first or
        // last band still finds one, and the whole client area counts as empty.
        bandRects_.push_back(TRect{clientRect_.Left, clientRect_.Top, clientRect_.Right, clientRect_.Top});
        emptyRects_.push_back(clientRect_);
    }
}

void TcxvgCustomViewInfo::CalcBandRects()
{
    // Only the rows that reach into the band are measured: the band is no taller than the
    // client area, so rows below it change nothing here (a long grid scrolls in steady time).
    int total = horzLineWidth_;
    const int limit = clientRect_.Height();
    for (int i = grid_->Scroller()->GetTopVisibleRowIndex(); i < GetVisibleRowCount() && total < limit; ++i) {
        TcxCustomRowViewInfo* rowViewInfo = visibleRows_[i]->GetViewInfo();
        // Heights are stored here and read back when the rows are placed. Rows that were not
        // measured would start at or below the band's end, so CanAddRowToBand refuses them before
        // their old height can matter.
        rowViewInfo->Height = GetRowHeight(rowViewInfo);
        total += rowViewInfo->Height + horzLineWidth_;
    }
    CreateBand(total, ViewBandWidth);
}

// Puts a band to the right of the previous one, cut to the client height. What remains below it
// becomes an empty area: in a client 100 high, a band of 43 leaves 57.
void TcxvgCustomViewInfo::CreateBand(int height, int width)
{
    int left = bandRects_.empty() ? clientRect_.Left : bandRects_.back().Right;
    int bandHeight = std::min(height, clientRect_.Height());
    TRect band{left, clientRect_.Top, left + width, clientRect_.Top + bandHeight};
    bandRects_.push_back(band);
    if (bandHeight < clientRect_.Height())
        emptyRects_.push_back(TRect{left, band.Bottom, left + width, band.Bottom + clientRect_.Height() - bandHeight});
}

void TcxvgCustomViewInfo::CalcRowsViewInfo()
{
    TcxvgScroller* scroller = grid_->Scroller();
    int rowIndex = scroller->GetTopVisibleRowIndex();
    TBandInfoList& bands = scroller->GetBandsInfo();
    // Band rectangles start at the leftmost visible band while the scroller counts from its first,
    // hence the b - left below.
    int left = scroller->GetLeftVisibleBand();
    // A handler asked on the way may replace this layout, and the scrolling's bands with it.
    for (int b = left; !Withdrawn() && b < bands.Count(); ++b) {
        if (b - left >= static_cast<int>(bandRects_.size()) || bandRects_[b - left].Left > clientRect_.Right)
            break;
        // The row index is passed by reference, so the next band goes on with the row at which
        // this one stopped.
        CalcBandRowsViewInfo(rowIndex, bandRects_[b - left], bands.GetItem(b).RowsCount, b);
    }
    if (GetVisibleRowCount() == 0)
        CalcEmpty();
}

// Stacks rows downwards from rowIndex until one does not fit. It leaves rowIndex at the first row
// that was not placed, and adds the band's outer lines if at least one row went in. A band too
// narrow for its two side lines takes no rows.
void TcxvgCustomViewInfo::CalcBandRowsViewInfo(int& rowIndex, const TRect& bandRect, int rowsCount, int bandIndex)
{
    int y = bandRect.Top + horzLineWidth_;
    int innerWidth = bandRect.Width() - 2 * vertLineWidth_;
    if (innerWidth <= 0)
        return;
    int k = 0;
    TcxCustomRow* row = GetVisibleRow(rowIndex);
    while (rowIndex < GetVisibleRowCount() && row && !Withdrawn()) {
        // Fetched before the row is laid out: the row uses it for its lower line, and the loop
        // goes on with it.
        TcxCustomRow* next = GetVisibleRow(rowIndex + 1);
        TcxCustomRowViewInfo* rowViewInfo = row->GetViewInfo();
        TRect r{bandRect.Left + vertLineWidth_, y, bandRect.Left + vertLineWidth_ + innerWidth, y + rowViewInfo->Height};
        if (!CanAddRowToBand(r, bandRect, k))
            break;
        rowViewInfo->BandIndex = bandIndex;
        rowViewInfo->IndexInBand = k;
        rowViewInfo->Calc(r, this, next);
        // Added after Calc, so the list follows the rows from top to bottom, the order
        // AddRecordGaps counts on.
        rowsViewInfo_.push_back(rowViewInfo);
        y += rowViewInfo->Height + horzLineWidth_;
        row = next;
        ++rowIndex;
        ++k;
    }
    if (k > 0)
        AddBandRowsLines(bandRect);
}

// A row that starts inside the band is taken even if its lower part is cut off, so the last row
// may show in part.
bool TcxvgCustomViewInfo::CanAddRowToBand(const TRect& rowRect, const TRect& bandRect, int indexInBand)
{
    return rowRect.Top < bandRect.Bottom;
}

// Draws the top, bottom and left borders. The right border comes from the value cells, whose last
// cell closes with the border colour in AddRightValueSide.
void TcxvgCustomViewInfo::AddBandRowsLines(const TRect& bandRect)
{
    if (horzLineWidth_ > 0) {
        AddLine(TRect{bandRect.Left, bandRect.Top, bandRect.Right, bandRect.Top + horzLineWidth_}, bandBorderColor_);
        // Set in by the side lines' width so that the corners are left to the vertical lines.
        AddLine(TRect{bandRect.Left + vertLineWidth_, bandRect.Bottom - horzLineWidth_, bandRect.Right - vertLineWidth_,
                      bandRect.Bottom},
                bandBorderColor_);
    }
    if (vertLineWidth_ > 0)
        AddLine(TRect{bandRect.Left, bandRect.Top + horzLineWidth_, bandRect.Left + vertLineWidth_, bandRect.Bottom},
                bandBorderColor_);
}

// The line lies just below the cell, in the gap that the row stacking left for it. A brush from
// the helper is preferred to the plain grid colour.
void TcxvgCustomViewInfo::AddBottomValueSide(const TRect& rect)
{
    if (horzLineWidth_ <= 0)
        return;
    TRect line{rect.Left, rect.Bottom, rect.Right, rect.Bottom + horzLineWidth_};
    if (horzLineBrush_)
        AddLine(line, horzLineBrush_);
    else
        AddLine(line, grid_->OptionsView()->GridLineColor());
}

void TcxvgCustomViewInfo::AddRightValueSide(const TRect& rect, bool last)
{
    if (vertLineWidth_ <= 0)
        return;
    // Reaches one horizontal line below the cell, so the corner where both lines meet is filled.
    TRect line{rect.Right, rect.Top, rect.Right + vertLineWidth_, rect.Bottom + horzLineWidth_};
    // The closing line of a row uses the plain border colour even if there is a brush, to match
    // the band's other borders.
    if (last || !vertLineBrush_)
        AddLine(line, last ? bandBorderColor_ : grid_->OptionsView()->GridLineColor());
    else
        AddLine(line, vertLineBrush_);
}

void TcxvgCustomViewInfo::CalcEmpty()
{
    // The divider of an imaginary header keeps the empty grid's two halves apart.
    if (showHeaders_ && calcHelper_)
        calcHelper_->AddDivider(&linesInfo_,
                                TRect{clientRect_.Left, clientRect_.Top, clientRect_.Left + ViewHeaderWidth, clientRect_.Bottom},
                                false, clNone);
}

// Splits a row into header and values. With headers hidden the header keeps a rectangle of zero
// width at the row's left edge, so the header code still runs on a valid position.
void TcxvgCustomViewInfo::CalcRowRects(TcxCustomRowViewInfo* rowViewInfo)
{
    const TRect& r = rowViewInfo->RowRect;
    if (!showHeaders_) {
        rowViewInfo->HeaderInfo()->HeaderRect = TRect{r.Left, r.Top, r.Left, r.Bottom};
        rowViewInfo->ValuesRect = r;
    } else {
        rowViewInfo->HeaderInfo()->HeaderRect = TRect{r.Left, r.Top, r.Left + ViewHeaderWidth, r.Bottom};
        rowViewInfo->ValuesRect = GetValuesRect(rowViewInfo);
    }
}

TRect TcxvgCustomViewInfo::GetValuesRect(TcxCustomRowViewInfo* rowViewInfo)
{
    const TRect& r = rowViewInfo->RowRect;
    return TRect{r.Left + ViewHeaderWidth + dividerWidth_, r.Top, r.Right, r.Bottom};
}

// A layout with one record has one value, which takes the row from the values' left edge to its
// right end, whatever the index. The multi-record layout replaces this.
TRect TcxvgCustomViewInfo::GetValueRect(int valueIndex, TcxCustomRowViewInfo* rowViewInfo)
{
    return TRect{rowViewInfo->ValuesRect.Left, rowViewInfo->RowRect.Top, rowViewInfo->RowRect.Right,
                 rowViewInfo->RowRect.Bottom};
}

// Without a row this answers for the grid as a whole. For a row, a height set by hand wins over
// automatic height.
bool TcxvgCustomViewInfo::GetRowAutoHeight(const TcxCustomRow* row)
{
    bool cellAutoHeight = grid_->OptionsView()->CellAutoHeight();
    if (!row)
        return cellAutoHeight;
    return cellAutoHeight && row->Options()->CanAutoHeight() && !row->IsHeightAssigned();
}

// The row's own height is raised to the minimum, and then to its value's height if automatic
// height applies. With 16, a minimum of 19 and a value of 24, the row gets 24.
int TcxvgCustomViewInfo::GetRowHeight(TcxCustomRowViewInfo* rowViewInfo)
{
    TcxCustomRow* row = rowViewInfo->Row();
    int h = std::max(row->GetRealHeight(), minRowHeight_ > 0 ? minRowHeight_ : GetMinRowHeight());
    if (GetRowAutoHeight(row))
        h = std::max(rowViewInfo->GetValueHeight(GetFirstVisibleRecordIndex(), ViewValueWidth, this), h);
    return h;
}

// Shares the row's width between header and the rest by their current widths. The caller owns the
// returned scaler.
TRectScaler* TcxvgCustomViewInfo::ScaleRowRects(TcxCustomRowViewInfo* rowViewInfo)
{
    auto* scaler = new TRectScaler;
    scaler->Add(ViewHeaderWidth, rowHeaderMinWidth_, dividerWidth_);
    scaler->Add(ViewBandWidth - ViewHeaderWidth, bandMinWidth_);
    scaler->ScaleRect(rowViewInfo->RowRect);
    return scaler;
}

int TcxvgCustomViewInfo::CalcRowHeight(TcxCustomRow* row) { return GetRowHeight(row->GetViewInfo()); }

int TcxvgCustomViewInfo::GetViewBandWidth()
{
    return clientRect_.Width();
}

// Room for the indents down to the deepest visible level. With an indent of 16, a line of 1 and a
// deepest level of 2 this is 17 * 3 + 1 = 52.
int TcxvgCustomViewInfo::GetViewMinHeaderWidth()
{
    return (rowIndentWidth_ + vertLineWidth_) * (MaxVisibleLevel() + 1) + 1;
}

int TcxvgCustomViewInfo::GetViewHeaderWidth()
{
    if (!showHeaders_)
        return 0;
    // The option is a wish: the indents of deep rows can push the header wider than what was set.
    return std::max(GetViewMinHeaderWidth(), grid_->OptionsView()->RowHeaderWidth());
}

int TcxvgCustomViewInfo::GetViewValueWidth()
{
    return grid_->OptionsView()->ValueWidth();
}

void TcxvgCustomViewInfo::LayoutStyleChanged()
{
    grid_->Scroller()->LayoutStyleChanged();
}

// Stores the new header width in the options, but not so much that the values fall below their
// least width. An unchanged position returns at once and leaves the options alone.
void TcxvgCustomViewInfo::SetDividerPos(int pos)
{
    TcxvgOptionsView* options = grid_->OptionsView();
    if (pos == options->RowHeaderWidth())
        return;
    if (ViewBandWidth - pos - dividerWidth_ < options->ValueMinWidth())
        options->SetRowHeaderWidth(ViewBandWidth - options->ValueMinWidth());
    else
        options->SetRowHeaderWidth(pos);
}

// A strip three pixels wide around the band's right edge, running to the bottom of the client
// area: an edge at 200 gives 199 to 202.
TRect TcxvgCustomViewInfo::GetBandSizeableRect(const TRect& bandRect)
{
    return TRect{bandRect.Right - 1, bandRect.Top, bandRect.Right + 2, clientRect_.Bottom};
}

void TcxvgCustomViewInfo::SetValueWidth(int width)
{
    grid_->OptionsView()->SetValueWidth(width);
}

// Leaves the values their least width, and at least 4 pixels: a band of 300 with a least value
// width of 40 caps the header at 260. While the band width is still 0 there is nothing to measure
// against and the width stays as it was.
void TcxInspectorViewInfo::CheckMaxRowHeaderWidth(int& width, int valueMinWidth)
{
    if (ViewBandWidth > 0)
        width = std::min(width, ViewBandWidth - std::max(valueMinWidth, 4));
}

// The values take what header, divider and the two side lines leave. It reads ViewBandWidth and
// ViewHeaderWidth, so both have to be current.
int TcxInspectorViewInfo::GetViewValueWidth()
{
    return ViewBandWidth - ViewHeaderWidth - DividerWidth() - 2 * VertLineWidth();
}

// --- TcxBandsViewInfo -------------------------------------------------------------------------
int TcxBandsViewInfo::GetMinViewBandWidth()
{
    return GetViewMinHeaderWidth() + Grid()->OptionsView()->ValueMinWidth();
}

int TcxBandsViewInfo::GetViewValueWidth()
{
    return Grid()->OptionsView()->ValueWidth();
}

// With fixed bands this is a sum of ViewHeaderWidth and ViewValueWidth, so those are set before it
// is asked. With scaled bands it returns the present width, raised to the minimum.
int TcxBandsViewInfo::GetViewBandWidth()
{
    if (!Grid()->OptionsView()->AutoScaleBands())
        return ViewHeaderWidth + DividerWidth() + ViewValueWidth + 2;
    return std::max(ViewBandWidth, GetMinViewBandWidth());
}

void TcxBandsViewInfo::CalcBandWidth()
{
    TcxvgOptionsView* options = Grid()->OptionsView();
    ViewHeaderWidth = GetViewHeaderWidth();
    if (!options->AutoScaleBands()) {
        ViewValueWidth = GetViewValueWidth();
        ViewBandWidth = GetViewBandWidth();
        return;
    }
    // While the divider is locked the band width stays as it is; Initialize sets the lock before
    // the first widths are worked out.
    if (LockDividerPos)
        return;
    const int old = GetViewBandWidth();
    double ratio = 1;
    // The ratio is old band width to header width. A band of 200 with a header of 80 gives 2.5, so
    // a new width of 300 asks for a header of 300 / 2.5 = 120.
    if (ShowHeaders() && old > 0)
        ratio = static_cast<double>(std::max(old, options->ValueMinWidth())) / std::max(ViewHeaderWidth, 1);
    int n = Grid()->Scroller()->GetBandsInfo().Count();
    int gaps = n > 1 ? (n - 1) * BandsInterval() : 0;
    // The client width without the gaps is shared evenly: 620 wide with three bands and gaps of 10
    // gives 200 each. The max guards the division if there are no bands.
    int w = (clientRect_.Width() - gaps) / std::max(n, 1);
    ViewBandWidth = std::max({GetMinViewBandWidth(), w, BandMinWidth()});
    // The header keeps its share of a band whose width changed.
    if (ShowHeaders() && !movingDivider_ && ViewHeaderWidth < old && old != ViewBandWidth)
        SetDividerPos(static_cast<int>(std::lround(ViewBandWidth / ratio)));
    // Read again because SetDividerPos may have stored a different width.
    ViewHeaderWidth = GetViewHeaderWidth();
}

TRect TcxBandsViewInfo::GetBandSizeableRect(const TRect& bandRect)
{
    // Scaled bands take their width from the client area, so there is no edge to drag and the
    // strip is empty.
    if (Grid()->OptionsView()->AutoScaleBands())
        return TRect{};
    return TcxvgCustomViewInfo::GetBandSizeableRect(bandRect);
}

void TcxBandsViewInfo::LayoutStyleChanged()
{
    if (Grid()->OptionsView()->AutoScaleBands()) {
        ViewHeaderWidth = std::max(Grid()->OptionsView()->RowHeaderWidth(), GetViewMinHeaderWidth());
        SetDividerPos(ViewHeaderWidth);
        ViewBandWidth = GetMinViewBandWidth();
    }
    TcxvgCustomViewInfo::LayoutStyleChanged();
}

void TcxBandsViewInfo::SetDividerPos(int pos)
{
    // Marks the move for CalcBandWidth, in case storing the option leads back into a layout. The
    // flag is tied to the grid being alive, as that same call may run handlers.
    const FlagScope moving(movingDivider_, true, vcl::Alive(Grid()));
    if (Grid()->OptionsView()->AutoScaleBands())
        TcxvgCustomViewInfo::SetDividerPos(pos);
    else
        Grid()->OptionsView()->SetRowHeaderWidth(std::min(pos, ClipRect().Right - 4));
}

void TcxBandsViewInfo::CalcBandRects()
{
    TcxvgScroller* scroller = Grid()->Scroller();
    TBandInfoList& bands = scroller->GetBandsInfo();
    emptyBands_.clear();
    // The width of 40 is a placeholder; UpdateBandsWidth gives the bands their real places once
    // they have all been made.
    for (int b = scroller->GetLeftVisibleBand(); b < bands.Count(); ++b)
        CreateBand(bands.GetItem(b).BandHeight, 40);
    UpdateBandsWidth();
}

void TcxBandsViewInfo::CreateBand(int height, int width)
{
    int index = static_cast<int>(bandRects_.size());
    int bandHeight = std::min(height, clientRect_.Height());
    bandRects_.push_back(TRect{clientRect_.Left, clientRect_.Top, clientRect_.Left + width, clientRect_.Top + bandHeight});
    if (bandHeight < clientRect_.Height()) {
        // Left and right stay 0 until UpdateBandsWidth fills them in. The band's index goes into
        // emptyBands_ in the same step, so entry i of that list belongs to entry i of emptyRects_.
        emptyRects_.push_back(TRect{0, clientRect_.Top + bandHeight, 0, clientRect_.Bottom});
        emptyBands_.push_back(index);
    }
}

void TcxBandsViewInfo::UpdateBandsWidth()
{
    int x = clientRect_.Left;
    for (TRect& band : bandRects_) {
        band.Left = x;
        band.Right = x + ViewBandWidth;
        x = band.Right + BandsInterval();
    }
    // The last band takes up what the whole-number division left over: 100 shared by three bands
    // gives 33 each, and the last one ends at 100 instead of 99.
    if (Grid()->OptionsView()->AutoScaleBands() && !bandRects_.empty())
        bandRects_.back().Right = clientRect_.Right;
    // Counts on emptyRects_ holding nothing but the entries from CreateBand so far, which is why
    // gaps between bands are added later, in AddEmptyRects.
    for (std::size_t i = 0; i < emptyBands_.size(); ++i) {
        emptyRects_[i].Left = bandRects_[emptyBands_[i]].Left;
        emptyRects_[i].Right = bandRects_[emptyBands_[i]].Right;
    }
}

// Adds the gaps between neighbouring bands over the full client height, then the area to the right
// of the last band.
void TcxBandsViewInfo::AddEmptyRects()
{
    for (std::size_t i = 0; i + 1 < bandRects_.size() && BandsInterval() > 0; ++i)
        emptyRects_.push_back(TRect{bandRects_[i].Right, bandRects_[i].Top, bandRects_[i].Right + BandsInterval(),
                                    bandRects_[i].Top + clientRect_.Height()});
    if (!bandRects_.empty() && bandRects_.back().Right < clientRect_.Right)
        emptyRects_.push_back(TRect{bandRects_.back().Right, clientRect_.Top, clientRect_.Right, clientRect_.Bottom});
}

bool TcxBandsViewInfo::CanAddRowToBand(const TRect& rowRect, const TRect& bandRect, int indexInBand)
{
    // A row has to fit whole, unless it is the first: a band whose first row is too tall still
    // takes it, as otherwise the rows would stop there.
    return !(rowRect.Bottom > bandRect.Bottom && indexInBand > 0);
}

bool TcxBandsViewInfo::GetRowAutoHeight(const TcxCustomRow* row)
{
    TcxvgOptionsView* options = Grid()->OptionsView();
    // Scaled bands switch automatic height off, for rows and for the grid as a whole.
    return options->CellAutoHeight() && !options->AutoScaleBands() && (!row || row->Options()->CanAutoHeight());
}

// --- TcxMultiRecordViewInfo --------------------------------------------------------------------
int TcxMultiRecordViewInfo::Separator() const
{
    // The distance between two records' cells. Without an interval neighbours share one line; with
    // one, each record is a box with its own lines, so an interval of 5 and lines of 1 give 7.
    return recordsInterval_ == 0 ? VertLineWidth() : recordsInterval_ + 2 * VertLineWidth();
}

void TcxMultiRecordViewInfo::CalcLayoutGeneral()
{
    recordsInterval_ = Grid()->GetRecordsInterval();
    TcxvgCustomViewInfo::CalcLayoutGeneral();
}

void TcxMultiRecordViewInfo::Reset()
{
    // Marks the cached count as unknown, so GetVisibleValueCount works it out again from the new
    // widths.
    visibleValueCount_ = -1;
    TcxvgCustomViewInfo::Reset();
}

void TcxMultiRecordViewInfo::CalcBandWidth()
{
    const int v = VertLineWidth();
    ViewHeaderWidth = GetViewHeaderWidth();
    ViewValueWidth = Grid()->OptionsView()->ValueWidth();
    // The first block holds the header, divider and first value with its two side lines. Later
    // records add a separator and a value: with a first block of 184, values of 100, a separator
    // of 1 and three records from the first on, the band is 184 + 2 * 101 = 386, cut to the client
    // width.
    firstBlockWidth_ = ViewValueWidth + 2 * v + ViewHeaderWidth + DividerWidth();
    int w = firstBlockWidth_;
    const int records = GetRecordCount();
    if (records > 1)
        w += (Separator() + ViewValueWidth) * (records - Grid()->Scroller()->GetLeftVisibleRecord() - 1);
    ViewBandWidth = std::min(w, clientRect_.Width());
}

TRect TcxMultiRecordViewInfo::GetValueRect(int valueIndex, TcxCustomRowViewInfo* rowViewInfo)
{
    const TRect& row = rowViewInfo->RowRect;
    // Steps one value and one separator per index. With a row starting at 1, a header of 80, a
    // divider of 2, values of 100 and a separator of 1, value 2 starts at 83 + 202 = 285.
    int left = row.Left + ViewHeaderWidth + DividerWidth() + valueIndex * (Separator() + ViewValueWidth);
    return TRect{left, row.Top, left + ViewValueWidth, row.Bottom};
}

// Counts the record columns that fit beside the header, rounding up so a column cut by the right
// edge counts too: 250 left with a step of 100 gives 3. It does not return less than 1.
int TcxMultiRecordViewInfo::GetDefaultGridModeBufferCount()
{
    int w = clientRect_.Width() - (ViewHeaderWidth + DividerWidth() + VertLineWidth());
    if (w <= 0)
        return 1;
    int step = std::max(1, ViewValueWidth + recordsInterval_);
    return (w + step - 1) / step;
}

// The number of record columns to lay out, kept until Reset. Records left to show limit it: 10
// records scrolled to 8 with room for 4 give 2. An empty grid still gets one column, whose cells
// show Null; an empty client area gives 0.
int TcxMultiRecordViewInfo::GetVisibleValueCount()
{
    if (visibleValueCount_ < 0)
        visibleValueCount_ =
            cxRectIsEmpty(clientRect_)
                ? 0
                : std::max(1, std::min(GetDefaultGridModeBufferCount(),
                                       GetRecordCount() - Grid()->Scroller()->GetLeftVisibleRecord()));
    return visibleValueCount_;
}

int TcxMultiRecordViewInfo::GetRowHeight(TcxCustomRowViewInfo* rowViewInfo)
{
    TcxCustomRow* row = rowViewInfo->Row();
    int h = row->GetRealHeight();
    // The row is as tall as its tallest visible value, so scrolling to other records can change
    // its height.
    if (GetRowAutoHeight(row) && !row->IsHeightAssigned())
        for (int k = 0; k < GetVisibleValueCount(); ++k)
            h = std::max(h, rowViewInfo->GetValueHeight(GetFirstVisibleRecordIndex() + k, ViewValueWidth, this));
    return h;
}

void TcxMultiRecordViewInfo::AddRightValueSide(const TRect& rect, bool last)
{
    // With an interval each record stands in its own box, so each right line is an outer border
    // and not just the last one.
    TcxvgCustomViewInfo::AddRightValueSide(rect, last || recordsInterval_ > 0);
}

void TcxMultiRecordViewInfo::UpdateRecord(int recordIndex)
{
    if (recordIndex < 0)
        return;
    const TcxEditingControl::LayoutWalk walk(Grid());
    for (TcxCustomRowViewInfo* rowViewInfo : rowsViewInfo_) {
        if (!rowViewInfo->OwnerViewInfo)
            rowViewInfo->OwnerViewInfo = this;
        rowViewInfo->UpdateRecord(recordIndex);
    }
}

void TcxMultiRecordViewInfo::SetDividerPos(int pos)
{
    // Keeps the divider at least 4 pixels inside the clip edge, so it can still be reached with
    // the mouse.
    Grid()->OptionsView()->SetRowHeaderWidth(std::min(pos, ClipRect().Right - 4));
}

TRect TcxMultiRecordViewInfo::GetBandSizeableRect(const TRect& bandRect)
{
    // Sizing at the first record column's right edge changes the value width.
    const int x = bandRect.Left + ViewHeaderWidth + DividerWidth() + ViewValueWidth + VertLineWidth();
    return TRect{x - 1, clientRect_.Top, x + 2, clientRect_.Bottom};
}

void TcxMultiRecordViewInfo::AddEmptyRects()
{
    if (!bandRects_.empty() && bandRects_.back().Right < clientRect_.Right)
        emptyRects_.push_back(
            TRect{bandRects_.back().Right, clientRect_.Top, clientRect_.Right, clientRect_.Bottom});
}

void TcxMultiRecordViewInfo::AddRecordGaps()
{
    // Runs of consecutive value rows; category rows span the gaps between the record columns.
    const int h = HorzLineWidth();
    const int v = VertLineWidth();
    std::vector<std::pair<int, int>> runs;   // top, height
    int top = clientRect_.Top;
    int height = 0;
    // With lines of 1, a top of 0 and rows of 20, two value rows, a category and one more value
    // row give the runs (0, 42) and (63, 21). Each value row counts with one line, so a run ends
    // at its last row's lower edge.
    for (TcxCustomRowViewInfo* row : rowsViewInfo_) {
        if (dynamic_cast<TcxCategoryRow*>(row->Row())) {
            if (height > 0)
                runs.emplace_back(top, height);
            top = row->RowRect.Bottom;
            height = 0;
        } else
            height += row->Height + h;
    }
    if (height > 0)
        runs.emplace_back(top, height);
    // One gap less than there are columns; for one column or none the loop below does not run.
    const int gaps = GetVisibleValueCount() - 1;
    const TRect band = bandRects_.empty() ? clientRect_ : bandRects_.back();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const bool lastRun = r + 1 == runs.size();
        auto [runTop, runHeight] = runs[r];
        // The first gap starts right after the first block, and the next ones follow at the width
        // of a gap and a boxed value.
        int gapLeft = band.Left + firstBlockWidth_;
        for (int g = 0; g < gaps; ++g, gapLeft += recordsInterval_ + ViewValueWidth + 2 * v) {
            if (!lastRun && h > 0)
                AddLine(TRect{gapLeft, runTop + runHeight, gapLeft + recordsInterval_, runTop + runHeight + h},
                        BandBorderColor());
            emptyRects_.push_back(
                TRect{gapLeft, runTop, gapLeft + recordsInterval_, runTop + runHeight + (lastRun ? h : 0)});
            // The next record column's box starts right after the gap; its left line is the box's
            // first pixel column, the cell begins one pixel further on.
            if (v > 0)
                AddLine(TRect{gapLeft + recordsInterval_, runTop, gapLeft + recordsInterval_ + v, runTop + runHeight + h},
                        BandBorderColor());
        }
    }
}

void TcxMultiRecordViewInfo::AddBandRowsLines(const TRect& bandRect)
{
    // Without an interval the records form one closed block, and the plain band borders are
    // enough.
    if (recordsInterval_ == 0) {
        TcxvgCustomViewInfo::AddBandRowsLines(bandRect);
        return;
    }
    const int h = HorzLineWidth();
    const int v = VertLineWidth();
    AddRecordGaps();
    if (v > 0)
        AddLine(TRect{bandRect.Left, bandRect.Top - h, bandRect.Left + v, bandRect.Top - h + bandRect.Height()},
                BandBorderColor());
    // Each record column is a box of its own with a top and a bottom border.
    int x = bandRect.Left;
    int width = firstBlockWidth_;
    // The first box includes the header and is wider than the rest, so width changes after the
    // first turn. The last box is cut at the band's edge, and without horizontal lines the loop
    // does not start.
    while (x < bandRect.Right && h > 0) {
        const int right = std::min(x + width, bandRect.Right);
        AddLine(TRect{x, bandRect.Top, right, bandRect.Top + h}, BandBorderColor());
        AddLine(TRect{x, bandRect.Bottom - h, right, bandRect.Bottom}, BandBorderColor());
        x += width + recordsInterval_;
        width = ViewValueWidth + 2 * v;
    }
}

} // namespace cx
