/*
 * Works out what lies under a point of the vertical grid, moves the focus from cell to cell, and
 * picks the cursor of a row drag. A recalculation clears the previous answer, asks the customizing
 * form first, then narrows from band to row to header or value. The results stay in shared fields
 * and state bits that the cursor, sizing and moving questions read, so those answers are as fresh
 * as the last recalculation. The navigator flattens record and container into one cell index,
 * searches in that numbering and splits it again when it sets the focus.
 */
#include <algorithm>

#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVGridCustomizing.h"
#include "toolkit/grid/cxVGridPainter.h"

namespace cx {

// --- TcxvgHitTest ---------------------------------------------------------------------------------
TcxCustomVerticalGrid* TcxvgHitTest::Grid() const { return controller_->Grid(); }

// A code is the number of a bit in codes_, so several states can hold at once, such as the divider
// zone together with the row that lies under it.
void TcxvgHitTest::SetHitState(TcxvgHitCode code, bool value)
{
    if (value)
        codes_ |= 1u << code;
    else
        codes_ &= ~(1u << code);
}

void TcxvgHitTest::ReCalculate(const TPoint& p)
{
    HitPoint = p;
    DoCalculate();
}

void TcxvgHitTest::DoCalculate()
{
    HitRow = nullptr;
    HitValueRow = nullptr;
    HitValue = nullptr;
    HitCaption = nullptr;
    HitBandIndex = -1;
    HitCellIndex = -1;
    // Keeps the two lowest bits and clears the rest, so that states found for the previous point
    // do not leak into this one.
    codes_ &= 3u;
    HitInControl = cxRectPtIn(Grid()->GetClientRect(), HitPoint);
    CalcCustomizingHitTest();
    // A point over the form ends the search here: the row, value and caption fields stay null,
    // even where the form covers part of the grid.
    if (HitAtCustomize())
        return;
    if (HitInControl && Grid()->ViewInfo())
        CalcBandsHitTest(Grid()->ViewInfo());
}

void TcxvgHitTest::CalcCustomizingHitTest()
{
    TcxVerticalGridCustomizing* customizing = Grid()->CustomizingIfMade();
    TCustomForm* form = customizing && customizing->Visible() ? customizing->Form() : nullptr;
    if (!form || !form->Visible())
        return;
    // The form's bounds are compared in screen coordinates, so the client point is converted
    // first.
    const TPoint screen = Grid()->ClientToScreen(HitPoint);
    SetHitState(vghcCustomize, cxRectPtIn(form->BoundsRect(), screen));
}

void TcxvgHitTest::CalcBandsHitTest(TcxvgCustomViewInfo* viewInfo)
{
    const bool dividerSizing = Grid()->OptionsBehavior()->HeaderSizing && viewInfo->ShowHeaders();
    const bool bandSizing = Grid()->CanBandSizing();
    const auto& bands = viewInfo->BandRects();
    for (int i = 0; i < static_cast<int>(bands.size()); ++i) {
        const TRect& band = bands[i];
        if (i == 0 && dividerSizing) {
            // The zone starts where the header ends and is two pixels wider than the divider,
            // which makes a thin line easier to catch. With band.Left 10, a header width of 100
            // and a divider of 1 it spans x from 110 to 113.
            const int left = band.Left + viewInfo->ViewHeaderWidth;
            const TRect zone{left, viewInfo->ClientRect().Top, left + viewInfo->DividerWidth() + 2,
                             viewInfo->ClientRect().Bottom};
            SetHitState(vghcDivider, Check(zone));
        }
        // Only the first band's edge sizes the value width (all bands share it).
        if (i == 0 && bandSizing && !HitAtDivider())
            SetHitState(vghcBandSizing, Check(viewInfo->GetBandSizeableRect(band)));
        if (Check(band)) {
            HitBandIndex = i;
            break;
        }
    }
    // Runs whether or not a band was hit, so a divider or band sizing state can stand beside a row
    // state, and a point outside the bands still ends up as vghcEmpty or on a row.
    CalcRowsHitTest();
}

void TcxvgHitTest::CalcRowsHitTest()
{
    TcxvgCustomViewInfo* viewInfo = Grid()->ViewInfo();
    const int clientBottom = viewInfo->ClientRect().Bottom;
    for (TcxCustomRowViewInfo* rowViewInfo : viewInfo->RowsViewInfo()) {
        const TRect& r = rowViewInfo->RowRect;
        // The row's last pixel line and the grid line under it belong to the row's sizing zone,
        // so the lowest line of a row never selects the row below.
        const TRect sizing{r.Left, r.Bottom - 1, r.Right, std::min(r.Bottom + 1, clientBottom)};
        // Tested before the row itself, because the sizing strip overlaps the row's last line. For
        // a row ending at 40 the strip spans 39 to 41, cut off at the client bottom, and a hit
        // there leaves the header and value fields unset.
        if (Grid()->OptionsBehavior()->RowSizing && rowViewInfo->Row()->Options()->CanResized && Check(sizing)) {
            HitRow = rowViewInfo->Row();
            SetHitState(vghcRowSizing, true);
            return;
        }
        if (CalcRowHitTest(rowViewInfo))
            return;
    }
    SetHitState(vghcEmpty, true);
}

bool TcxvgHitTest::CalcRowHitTest(TcxCustomRowViewInfo* rowViewInfo)
{
    TRect r = rowViewInfo->RowRect;
    // The grid line under the row counts as part of it, so a point on that line does not fall
    // between two rows and come out as empty.
    r.Bottom += Grid()->ViewInfo()->HorzLineWidth();
    if (!Check(r))
        return false;
    HitRow = rowViewInfo->Row();
    if (!CalcRowHeaderHitTest(rowViewInfo) && Check(rowViewInfo->ValuesRect))
        CalcRowValuesHitTest(rowViewInfo);
    return true;
}

// Returns true for a point inside the header, which keeps CalcRowHitTest from looking at the
// values. The button is tried before the captions, and what neither of them claims is indent.
bool TcxvgHitTest::CalcRowHeaderHitTest(TcxCustomRowViewInfo* rowViewInfo)
{
    if (!Check(rowViewInfo->HeaderInfo()->HeaderRect))
        return false;
    TcxCustomRowHeaderInfo* header = rowViewInfo->HeaderInfo();
    if (Check(header->ButtonRect)) {
        SetHitState(vghcButton, true);
        return true;
    }
    for (int i = 0; i < header->CaptionCount(); ++i) {
        TcxRowCaptionInfo* caption = header->Captions(i);
        if (!Check(caption->CaptionRect))
            continue;
        // The caption's image (as much of it as its cell shows) is the image's, not the
        // caption's: a press there starts no row drag, and a row dropped there goes beside the
        // row rather than under it.
        HitCellIndex = caption->RowCellIndex;
        const bool image = Check(caption->ImageRect);
        if (!image)
            HitCaption = caption;
        SetHitState(image ? vghcImage : vghcCaption, true);
        return true;
    }
    SetHitState(vghcIndent, true);
    return true;
}

void TcxvgHitTest::CalcRowValuesHitTest(TcxCustomRowViewInfo* rowViewInfo)
{
    for (int i = 0; i < rowViewInfo->ValueCount(); ++i) {
        if (!Check(rowViewInfo->ValuesInfo(i)->Bounds))
            continue;
        // A resize in progress leaves the hot cell alone.
        if (controller_->ResizeKind() == rkNone) {
            HitValueRow = rowViewInfo;
            HitValue = rowViewInfo->ValuesInfo(i);
            // A row without edit containers reports -1 instead of a container index.
            HitCellIndex = rowViewInfo->Row()->GetEditContainerCount() > 0 ? HitValue->RowCellIndex : -1;
        }
        SetHitState(vghcValue, true);
        return;
    }
}

bool TcxvgHitTest::CanMoving()
{
    return Grid()->DragMode == dmAutomatic && HitRow && HitRow->Options()->Moving && HitAtCaption() && !CanSizing();
}

// The direction is vgsdHorz even when the result is false, so it means something only after a true
// result.
bool TcxvgHitTest::CanSizing(TcxvgSizingDirection& direction)
{
    direction = HitAtRowSizing() ? vgsdVert : vgsdHorz;
    return HitAtRowSizing() || HitAtBandSizing() || HitAtDivider();
}

TCursor TcxvgHitTest::GetCurrentCursor()
{
    TcxvgSizingDirection direction;
    // While a row is being dragged the sizing test is skipped and the default cursor is kept.
    if (controller_->DragRow == nullptr && CanSizing(direction))
        return direction == vgsdHorz ? crHSplit : crVSplit;
    return crDefault;
}

// --- TcxvgHitTestController -----------------------------------------------------------------------
void TcxvgHitTestController::DoCalculate()
{
    auto* grid = dynamic_cast<TcxCustomVerticalGrid*>(Controller()->EditingControl());
    if (!grid || grid->IsGridDestroying()) {
        SetHitTestItem(nullptr);
        return;
    }
    // Created on first use and kept, so later calculations reuse the same object and just hand it
    // a new point.
    if (!hit_)
        hit_ = std::make_unique<TcxvgHitTest>(grid->GridController());
    hit_->ReCalculate(HitPoint);
    SetHitTestItem(hit_->HitItem());
}

TcxCustomHitTestControllerClass TcxCustomVerticalGrid::GetHitTestControllerClass() const
{
    return TcxCustomHitTestControllerClass::Of<TcxvgHitTestController>();
}

// --- TcxvgCellNavigator ---------------------------------------------------------------------------
TcxCustomRow* TcxvgCellNavigator::GetRow(int row)
{
    // Row numbers in this class count visible rows. Null for a missing layout or an index out of
    // range is what lets callers pass -1 for no row.
    TcxvgCustomViewInfo* viewInfo = controller_->Grid()->ViewInfo();
    if (!viewInfo || row < 0 || row >= viewInfo->GetVisibleRowCount())
        return nullptr;
    return viewInfo->GetVisibleRow(row);
}

int TcxvgCellNavigator::GetContainerCount(int row)
{
    TcxCustomRow* r = GetRow(row);
    return r ? r->GetEditContainerCount() : 0;
}

int TcxvgCellNavigator::RecordCount() { return controller_->Grid()->GetRecordCount(); }

int TcxvgCellNavigator::GetCount(int row) { return GetContainerCount(row) * RecordCount(); }

// The cell index runs through the records: with 3 containers, cell 7 is container 1 of record 2.
// The count is tested before the remainder is taken, so an empty row cannot divide by zero.
bool TcxvgCellNavigator::IsCellAcceptable(int row, int cell)
{
    TcxCustomRow* r = GetRow(row);
    const int count = GetContainerCount(row);
    if (!r || count <= 0 || cell < 0)
        return false;
    TcxCellEdit* container = r->GetEditContainer(cell % count);
    if (!container || !container->CanFocus())
        return false;
    // The editors of a multi-editor row each have their own tab stop.
    return !dynamic_cast<TcxCustomMultiEditorRow*>(r) || container->Options()->TabStop;
}

// Turns the controller's focus into this class's numbering. Record 2, 3 containers and CellIndex 1
// give 2 * 3 + 1 = 7; row stays -1 when the focused row is not among the visible ones.
void TcxvgCellNavigator::Init(int& row, int& cell, int& rowCount)
{
    TcxvgCustomViewInfo* viewInfo = controller_->Grid()->ViewInfo();
    rowCount = viewInfo ? viewInfo->GetVisibleRowCount() : 0;
    row = -1;
    for (int i = 0; i < rowCount; ++i)
        if (viewInfo->GetVisibleRow(i) == controller_->FocusedRow())
            row = i;
    if (controller_->CellIndex() < 0)
        cell = -1;
    else
        cell = std::max(0, controller_->GetFocusedRecordIndex()) * std::max(1, GetContainerCount(row)) +
               controller_->CellIndex();
}

int TcxvgCellNavigator::FindCell(int row, int start, int step, int base, int count)
{
    // One round of the row's containers at most: a row may pass CanFocus while none of its
    // cells is acceptable, and the search must end there.
    int c = start;
    for (int i = 0; i < count; ++i, c += step) {
        if (c < base || c >= base + count)
            break;
        if (IsCellAcceptable(row, c))
            return c;
    }
    return -1;
}

void TcxvgCellNavigator::CalcNextRow(bool forward, int& row, int& cell)
{
    const int s = forward ? 1 : -1;
    const int record = controller_->GetFocusedRecordIndex();
    // Inside a multi-editor row the step first looks for another container of the same record.
    // Going forward from cell 7 with 3 containers tries container 2 and returns 2 + 3 * 2 = 8;
    // when nothing is left, the search goes on to the next row.
    if (controller_->MovingInsideMultiEditorRow && cell >= 0) {
        const int count = GetContainerCount(row);
        for (int c = count > 0 ? cell % count + s : -1; c >= 0 && c < count; c += s)
            if (IsCellAcceptable(row, c)) {
                cell = c + count * std::max(0, record);
                return;
            }
    }
    // Init is called for rowCount alone; the dummies keep it from overwriting the caller's
    // position. If no row qualifies, row and cell return unchanged, which FocusNextCell takes as
    // no move.
    int rowCount = 0, dummyRow = 0, dummyCell = 0;
    Init(dummyRow, dummyCell, rowCount);
    int r = row + s;
    for (;; r += s) {
        if (r < 0 || r >= rowCount)
            return;
        TcxCustomRow* candidate = GetRow(r);
        if (candidate->CanFocus() && candidate->Options()->TabStop)
            break;
    }
    row = r;
    const int count = GetContainerCount(row);
    if (count == 0 || record < 0)
        return;
    const int base = count * record;
    int found;
    if (count < 2 || controller_->MovingInsideMultiEditorRow || forward)
        found = FindCell(row, base, 1, base, count);
    else
        found = FindCell(row, base + count - 1, -1, base, count);
    // With no acceptable cell the record's first one is used, so the row can still be entered.
    cell = found >= 0 ? found : base;
}

// With nextRow the move goes to another row; otherwise it runs along the row, through its
// containers and on into neighbouring records. A search that leaves the valid range falls back to
// the start position, and nothing is focused anew.
void TcxvgCellNavigator::FocusNextCell(bool forward, bool nextRow, TShiftState shift)
{
    int row = -1, cell = -1, rowCount = 0;
    Init(row, cell, rowCount);
    const int startRow = row, startCell = cell;
    if (nextRow)
        CalcNextRow(forward, row, cell);
    else {
        const int s = forward ? 1 : -1;
        const int count = GetCount(row);
        cell += s;
        for (int i = 0; i < count && cell >= 0 && cell < count && !IsCellAcceptable(row, cell); ++i)
            cell += s;
    }
    const int count = GetCount(row);
    if (row < 0 || (count > 0 && (cell < 0 || cell >= count))) {
        row = startRow;
        cell = startCell;
    }
    if (row == startRow && cell == startCell)
        return;
    SetFocusCell(row, cell, shift);
}

void TcxvgCellNavigator::SetFocusCell(int row, int cell, TShiftState)
{
    TcxCustomRow* target = GetRow(row);
    if (!target)
        return;
    const int count = GetContainerCount(row);
    const int record = controller_->GetFocusedRecordIndex();
    if (target == controller_->FocusedRow() && count > 0) {
        const int b = cell / count, n = cell % count;
        // The quotient is the record and the remainder the container. A move within the focused
        // record, or with no record focused, needs no change of record.
        if (record < 0 || b == record) {
            controller_->SetFocusedRowAndCell(target, n);
            return;
        }
        // Another record: the first value from n that takes the focus, towards the record's
        // start when going back and towards its end when going on.
        const int step = b < record ? -1 : 1;
        for (int c = n; c >= 0 && c < count; c += step) {
            TcxCellEdit* container = target->GetEditContainer(c);
            if (container && container->CanFocus()) {
                controller_->FocusRecordCell(b, c);
                return;
            }
        }
        return;
    }
    // With no record focused, the first one is focused before the row and cell are set.
    if (record < 0 && RecordCount() > 0)
        controller_->Grid()->DataController()->ChangeFocusedRowIndex(0);
    controller_->SetFocusedRowAndCell(target, count > 0 ? cell % count : cell);
}

// --- TcxvgDragImageHelper -------------------------------------------------------------------------
TcxvgDragImageHelper::TcxvgDragImageHelper(TcxCustomVerticalGrid* grid, const TPoint& dragPos)
    : TcxDragImageHelper(grid, dragPos), grid_(grid)
{
}

void TcxvgDragImageHelper::DragAndDrop(const TPoint& p)
{
    // The order matters: the hit test is recalculated for the new position before auto-scrolling
    // and GetCursor read its state.
    TcxDragImageHelper::DragAndDrop(p);
    TcxvgController* controller = grid_->GridController();
    const TPoint local = grid_->ScreenToClient(p);
    controller->HitTest()->ReCalculate(local);
    if (controller->AutoScrolling() && !controller->HitTest()->HitAtCustomize())
        controller->AutoScrolling()->CheckBounds(local);
    grid_->DragCursor = GetCursor();
}

TCursor TcxvgDragImageHelper::GetCursor()
{
    // The customizing form is asked first because it may lie outside the grid, where the next test
    // would show the no-drag cursor.
    TcxvgHitTest* hit = grid_->GridController()->HitTest();
    if (hit->HitAtCustomize())
        return crDrag;
    if (!hit->HitInControl)
        return crcxVGridNoDrag;
    if (hit->HitAtCaption())
        return crcxVGridAddChild;
    if (hit->HitAtEmpty())
        return crcxVGridAdd;
    return crcxVGridInsert;
}

} // namespace cx
