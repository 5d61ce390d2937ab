#include "toolkit/grid/cxVGridController.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/Updates.h"
#include "platform/vcl/Dialogs.h"
#include "toolkit/controls/cxControls.h"
#include "toolkit/editors/cxSpinEdit.h"
#include "toolkit/editors/cxTimeEdit.h"
#include "toolkit/grid/cxVGridCustomizing.h"

namespace cx {

namespace {

bool NoShift(TShiftState shift) { return !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt); }

bool OnlyCtrl(TShiftState shift) { return shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt); }

bool OnlyShift(TShiftState shift) { return shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt); }

// The focused row has a value with an editor kind, and no editor is open yet.
bool CanOpenEditor(TcxCustomVerticalGrid* grid)
{
    TcxCustomInplaceEditContainer* item = grid->Controller()->FocusedItem();
    return item && !grid->GetIsEditing() && item->DoGetEditProperties(nullptr) != nullptr;
}

} // namespace

namespace {

bool IsRowKey(std::uint16_t key)
{
    return key == VK_TAB || key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
}

} // namespace

// The editing control's generic controller knows no rows nor records: the keys an in-place editor
// hands to its host go to the grid controller, as the same keys on the grid do. The row keys (Tab,
// Up, Down, PgUp, PgDn) move the focused row and so post or keep the edited value as a row change
// does; Left and Right, which an editor hands on at the edge of its text, move to the neighbouring
// editor of a multi-editor row or record as on the grid (the generic navigator knows neither);
// Enter, handed on after its value was stored when GoToNextCellOnEnter asks to move on, moves to
// the next row and opens its editor; Ctrl+Delete deletes the record.
void TcxvgEditingKeysController::KeyDown(std::uint16_t& key, TShiftState shift)
{
    auto* grid = dynamic_cast<TcxCustomVerticalGrid*>(EditingControl());
    if (grid && (IsRowKey(key) || key == VK_LEFT || key == VK_RIGHT || key == VK_RETURN || key == VK_DELETE)) {
        grid->GridController()->KeyDown(key, shift);
        return;
    }
    TcxCustomControlController::KeyDown(key, shift);
}

// A spin editor steps its value with Up, Down, Page Up and Page Down. Once the operator has typed
// the editor's text, those keys leave the row instead: the typed text is posted as it stands and
// the focus moves on, so "300, Down, 20" fills two rows instead of stepping 300 to 299; a digit
// typed over the same digit counts as typed too. A value that was only stepped (or not touched)
// keeps the keys for further steps. A time editor keeps them always: it steps the part of the
// time under the caret, which typing does not replace.
void TcxvgEditingKeysController::BeforeEditKeyDown(std::uint16_t& key, TShiftState shift)
{
    if (key != VK_UP && key != VK_DOWN && key != VK_PRIOR && key != VK_NEXT)
        return;
    if (shift.Contains(ssAlt) || shift.Contains(ssCtrl))
        return;
    auto* spin = dynamic_cast<TcxCustomSpinEdit*>(EditingController()->InplaceEditor());
    if (!spin || dynamic_cast<TcxCustomTimeEdit*>(spin) || !EditingController()->IsEditing() || !spin->TextTyped())
        return;
    auto* grid = dynamic_cast<TcxCustomVerticalGrid*>(EditingControl());
    if (!grid)
        return;
    std::uint16_t rowKey = key;
    key = 0;
    grid->GridController()->KeyDown(rowKey, shift);
}

bool TcxvgEditingKeysController::GetCancelEditingOnExit()
{
    const TcxDataControllerEditState state = DataController()->GetEditState();
    return !state.Contains(dceEdit) && !state.Contains(dceModified);
}

void TcxvgEditingKeysController::FocusedItemChanged(TcxCustomInplaceEditContainer* prevItem)
{
    TcxCustomControlController::FocusedItemChanged(prevItem);
    if (prevItem && GetPostDataOnChangeItem() && !EditingControl()->IsLoading() && !EditingControl()->IsDestroying()) {
        const TcxDataControllerEditState state = DataController()->GetEditState();
        if (state.Contains(dceEdit) || state.Contains(dceModified))
            DataController()->Post(false);
    }
}

void TcxvgEditingKeysController::MakeFocusedItemVisible()
{
    if (auto* grid = dynamic_cast<TcxCustomVerticalGrid*>(EditingControl()))
        grid->GridController()->MakeFocusedItemVisible();
}

void TcxvgEditingKeysController::MakeFocusedRecordVisible()
{
    if (auto* grid = dynamic_cast<TcxCustomVerticalGrid*>(EditingControl()))
        grid->GridController()->MakeRecordVisible(grid->DataController()->GetFocusedRowIndex());
}

int TcxvgEditingKeysController::GetFocusedRecordIndex() { return DataController()->GetFocusedRowIndex(); }

int TcxvgEditingKeysController::GetRecordCount() { return DataController()->GetRowCount(); }

bool TcxvgEditingKeysController::ChangeFocusedRecordIndex(int rowIndex)
{
    return DataController()->ChangeFocusedRowIndex(rowIndex);
}

void TcxvgEditingKeysController::CancelIncSearching()
{
    if (!LockIncSearch)
        TcxCustomControlController::CancelIncSearching();
}

bool TcxvgMultiRecordsEditingKeysController::GetCancelEditingOnExit()
{
    return TcxCustomControlController::GetCancelEditingOnExit();
}

std::uint16_t TcxvgMultiRecordsEditingKeysController::IncSearchKeyDown(std::uint16_t key, TShiftState shift)
{
    TcxCustomInplaceEditContainer* item = GetItemForIncSearching();
    if (!item)
        return key;
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        // Ctrl+Left/Right look for the previous or next record that matches; a plain Left or
        // Right ends the search and moves as usual.
        if (shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt)) {
            SearchLocateNext(item, key == VK_RIGHT);
            return 0;
        }
        CancelIncSearching();
        return key;
    case VK_UP:
    case VK_DOWN:
        if (shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt))
            return TcxvgEditingKeysController::IncSearchKeyDown(key, shift);
        return key;
    default: return TcxvgEditingKeysController::IncSearchKeyDown(key, shift);
    }
}

void TcxvgMultiRecordsEditingKeysController::FocusedRecordChanged(int prevFocusedRecordIndex, int focusedRecordIndex)
{
    TcxvgEditingKeysController::FocusedRecordChanged(prevFocusedRecordIndex, focusedRecordIndex);
    // The cells draw what their layout holds (the focus frame, the searched text): the two
    // records are laid out again, else the old record keeps its frame and search mark on screen.
    if (auto* grid = dynamic_cast<TcxCustomVerticalGrid*>(EditingControl()); grid && grid->ViewInfo()) {
        grid->ViewInfo()->UpdateRecord(prevFocusedRecordIndex);
        grid->ViewInfo()->UpdateRecord(focusedRecordIndex);
    }
    EditingControl()->Invalidate();
}

TcxCustomControlControllerClass TcxCustomVerticalGrid::GetControllerClass() const
{
    return TcxCustomControlControllerClass::Of<TcxvgEditingKeysController>();
}

// --- the grid's input hooks -----------------------------------------------------------------------
TcxvgController* TcxCustomVerticalGrid::GridController()
{
    if (!controller_)
        controller_.reset(CreateGridController());
    return static_cast<TcxvgController*>(controller_.get());
}

void TcxCustomVerticalGrid::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TcxControl::KeyDown(key, shift);
    if (key != 0)
        GridKeyDown(key, shift);
}

void TcxCustomVerticalGrid::GridKeyDown(std::uint16_t& key, TShiftState shift)
{
    // A running incremental search takes its keys first (Backspace, Esc, the next match).
    if (key != 0 && Controller()->IsIncSearching())
        key = Controller()->IncSearchKeyDown(key, shift);
    if (key != 0)
        GridController()->KeyDown(key, shift);
}

bool TcxCustomVerticalGrid::HasSomethingEscEnds()
{
    return Controller()->IsIncSearching() || GridController()->HasRecordToCancel();
}

void TcxCustomVerticalGrid::KeyPress(char16_t& key)
{
    GridController()->KeyPress(key);
    if (key != 0)
        TcxControl::KeyPress(key);
    // With incremental search on, a typed character searches the item's values; otherwise it
    // opens the row's editor with it.
    if (key != 0 && !GetIsEditing())
        Controller()->IncSearchKeyPress(key);
    if (key >= 32 && key != 127 && CanOpenEditor(this)) {
        ShowEditByKey(key);
        key = 0;
    }
}

void TcxCustomVerticalGrid::WndProc(TMessage& msg)
{
    if (msg.Msg == CM_WANTSPECIALKEY && msg.WParam == VK_ESCAPE && HasSomethingEscEnds()) {
        msg.Result = 1;
        return;
    }
    TcxEditingControl::WndProc(msg);
}

void TcxCustomVerticalGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // No hint stands while a button is held on the grid.
    Controller()->HideHint();
    Controller()->MouseButtonDown = true;
    TcxControl::MouseDown(button, shift, x, y);
    GridController()->DoMouseDown(button, shift, x, y);
    // A middle press on a closed value pastes into it on its release, as a field pastes (MouseUp).
    middlePressed_ = button == mbMiddle && !GetIsEditing() ? ValueUnder(x, y) : ValuePress{};
    // A left press on a value opens its editor at once when the options ask for it.
    TcxvgHitTest* hit = GridController()->HitTest();
    if (button == mbLeft && !shift.Contains(ssDouble) && hit->HitAtValue() && hit->HitRow &&
        hit->HitRow == GetFocusedRow() && CanOpenEditor(this) && Controller()->GetImmediateEditor())
        ShowEditByMouse(x, y, shift);
}

// A move is the editing control's first (the hit test's item, which the hot tracking and the
// hints follow), then the grid's own (tracking the focused row, sizing).
void TcxCustomVerticalGrid::MouseMove(TShiftState shift, int x, int y)
{
    TcxExtEditingControl::MouseMove(shift, x, y);
    GridController()->MouseMove(shift, x, y);
}

void TcxCustomVerticalGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    Controller()->MouseButtonDown = false;
    GridController()->DoMouseUp(button, shift, x, y);
    const vcl::Alive alive(this);
    TcxControl::MouseUp(button, shift, x, y);
    const ValuePress pressed = std::exchange(middlePressed_, {});
    if (!alive || button != mbMiddle || !pressed.Row || !CanOpenEditor(this))
        return;
    // Released on the value it was pressed on: the value opens as Shift+Insert on it opens it.
    const ValuePress released = ValueUnder(x, y);
    if (released.Row != pressed.Row || released.Cell != pressed.Cell || released.Record != pressed.Record)
        return;
    cxOpenForPaste([this] { return OpenEditForText(); }, false);
}

// The focused value under the point, or none.
TcxCustomVerticalGrid::ValuePress TcxCustomVerticalGrid::ValueUnder(int x, int y)
{
    TcxvgHitTest* hit = GridController()->HitTest();
    hit->ReCalculate(TPoint{x, y});
    if (!hit->HitAtValue() || !hit->HitRow || hit->HitRow != GetFocusedRow())
        return {};
    const int record = hit->HitValue ? hit->HitValue->RecordIndex : -1;
    if (record >= 0 && record != DataController()->GetFocusedRowIndex())
        return {};
    return {hit->HitRow, hit->HitCellIndex, record};
}

TcxCustomEdit* TcxCustomVerticalGrid::OpenEditForText()
{
    if (!CanOpenEditor(this))
        return nullptr;
    const vcl::Alive alive(this);   // the editing handlers may free the grid
    ShowEditForText();
    return alive ? GetInplaceEditor() : nullptr;
}

void TcxCustomVerticalGrid::DoContextPopup(TPoint mousePos, bool& handled)
{
    const vcl::Alive alive(this);
    TcxControl::DoContextPopup(mousePos, handled);
    if (handled || !alive || !CanOpenEditor(this))
        return;
    // A right press focused the value under it (MouseDown): the click is on that value, or on none.
    const bool fromKeyboard = mousePos.X == -1 && mousePos.Y == -1;
    if (!fromKeyboard && !ValueUnder(mousePos.X, mousePos.Y).Row)
        return;
    const TPoint at = fromKeyboard ? TPoint{-1, -1} : ClientToScreen(mousePos);
    handled = cxOpenForFieldMenu(this, [this] { return OpenEditForText(); }, at, [this, &alive](TcxCustomEdit* edit) {
        if (!alive || !GetIsEditing() || GetInplaceEditor() != edit)
            return;
        // As Esc in the unchanged editor: it closes, the record's edit left to the grid's next Esc.
        EditingController()->HideEdit(false);
        if (alive)
            Controller()->CheckEdit();
    });
}

void TcxCustomVerticalGrid::DoEnter()
{
    TcxControl::DoEnter();
    GridController()->ControlFocusChanged();
}

TCursor TcxCustomVerticalGrid::GetCursor(int x, int y)
{
    const TCursor cursor = GridController()->GetCursor(x, y);
    return cursor != crDefault ? cursor : TcxControl::GetCursor(x, y);
}

TcxvgController* TcxCustomVerticalGrid::CreateGridController() { return new TcxvgController(this); }

// --- TcxvgController ------------------------------------------------------------------------------
TcxvgController::TcxvgController(TcxCustomVerticalGrid* grid)
    : grid_(grid), hitTest_(new TcxvgHitTest(this)), navigator_(new TcxvgCellNavigator(this))
{
}

TcxvgController::~TcxvgController() { StopTracking(); }

TcxCustomRow* TcxvgController::FocusedRow() const { return grid_->GetFocusedRow(); }

int TcxvgController::GetFocusedRecordIndex() { return grid_->DataController()->GetFocusedRowIndex(); }

void TcxvgController::SetFocusedRowAndCell(TcxCustomRow* row, int cellIndex)
{
    if (grid_->ComponentState().Contains(csDesigning) || (row && !row->CanFocus()))
        return;
    const int count = row ? row->GetEditContainerCount() : 0;
    if (cellIndex < 0 || cellIndex >= count)
        cellIndex = 0;
    if (row == FocusedRow() && cellIndex == cellIndex_)
        return;
    DoUpdateRowAndCell(row, cellIndex);
}

void TcxvgController::DoUpdateRowAndCell(TcxCustomRow* row, int cellIndex)
{
    TcxCustomRow* oldRow = FocusedRow();
    const int oldCell = CellIndex();
    // The closing edit's handlers may free the row to focus: the focus then stays where they
    // left it (a focused row that went would be read after its release).
    const vcl::Alive rowAlive(row);
    // The edit ends before the focus moves, whatever asked for the move: a value the editor
    // refuses keeps the editor open and the focus with it (the refusal propagates, silent).
    if (grid_->GetIsEditing() && (row != oldRow || (row ? cellIndex : -1) != oldCell)) {
        grid_->HideEdit();
        if (row && !rowAlive)
            return;
    }
    cellIndex_ = row ? cellIndex : -1;
    if (row != oldRow)
        grid_->SetFocusedRow(row);   // raises the item-changed notice
    else if (cellIndex_ != oldCell)
        grid_->DoItemChanged(oldRow, oldCell);
    // The editing road works on the focused item: in a row of several editors it is the focused
    // cell's, so F2, a typed key or a click open the editor where the focus is.
    grid_->FocusedCellChanged(FocusedRow(), cellIndex_);
    MakeFocusedItemVisible();
    grid_->Invalidate();
}

void TcxvgController::MakeRecordVisible(int recordIndex)
{
    if (grid_->Scroller()->SetRecordVisible(recordIndex))
        grid_->LayoutChanged();
}

void TcxvgController::FocusRecordCell(int recordIndex, int cellIndex)
{
    TcxCustomRow* row = FocusedRow();
    TcxDataController* data = grid_->DataController();
    if (!row || recordIndex < 0 || recordIndex >= data->GetRowCount())
        return;
    // The editing and focused-record handlers may free the grid, and this controller with it.
    const vcl::Alive alive(grid_);
    // An editor that refuses its text keeps the focus where it is (the refusal propagates).
    grid_->HideEdit();
    // The record is shown by the focus change itself (FocusedRecordChanged).
    if (recordIndex != data->GetFocusedRowIndex() && (!data->ChangeFocusedRowIndex(recordIndex) || !alive))
        return;
    SetFocusedRowAndCell(row, cellIndex);
}

void TcxvgController::MakeFocusedItemVisible()
{
    if (!lockUpdate_ && FocusedRow())
        grid_->Scroller()->SetRowVisible(FocusedRow());
}

void TcxvgController::MakeRowVisible(TcxCustomRow* row)
{
    if (!row)
        return;
    if (!grid_->IsRowVisible(row)) {
        grid_->BeginUpdate();
        for (TcxCustomRow* p = row->ParentRow(); p && p != grid_->Root(); p = p->ParentRow()) {
            p->SetVisible(true);
            p->SetExpanded(true);
        }
        grid_->EndUpdate();
    }
    grid_->Scroller()->SetRowVisible(row);
}

void TcxvgController::ControlFocusChanged()
{
    if (!FocusedRow() && grid_->ViewInfo())
        for (int i = 0; i < grid_->ViewInfo()->GetVisibleRowCount(); ++i)
            if (grid_->ViewInfo()->GetVisibleRow(i)->CanFocus()) {
                SetFocusedRowAndCell(grid_->ViewInfo()->GetVisibleRow(i), 0);
                break;
            }
    grid_->Invalidate();
}

void TcxvgController::Clear()
{
    StopTracking();
    DoUpdateRowAndCell(nullptr, -1);
}

// --- keys -------------------------------------------------------------------------------------------
bool TcxvgController::IsExpandable(TcxCustomRow* row) const
{
    return row && grid_->OptionsView()->ShowButtons() && row->Options()->ShowExpandButton() && row->HasChildren();
}

void TcxvgController::Consume(std::uint16_t& key)
{
    key = 0;
    SkipNextKeyPress = true;
}

bool TcxvgController::MultiEditorMoveAvailable(std::uint16_t key)
{
    auto* row = dynamic_cast<TcxCustomMultiEditorRow*>(FocusedRow());
    if (!row || (key != VK_LEFT && key != VK_RIGHT))
        return false;
    const int step = key == VK_RIGHT ? 1 : -1;
    const int count = row->GetEditContainerCount();
    for (int c = cellIndex_ + step; c >= 0 && c < count; c += step) {
        TcxCellEdit* container = row->GetEditContainer(c);
        if (container && container->CanFocus() && container->Options()->TabStop)
            return true;
    }
    return false;
}

void TcxvgController::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TcxvgOptionsBehavior* behavior = grid_->OptionsBehavior();
    ForceShowEditor = key == VK_RETURN && behavior->GoToNextCellOnEnter();
    MovingInsideMultiEditorRow = dynamic_cast<TcxCustomMultiEditorRow*>(FocusedRow()) &&
                                 FocusedRow()->GetEditContainerCount() > 0 &&
                                 (ForceShowEditor || (key == VK_TAB && behavior->GoToNextCellOnTab()));
    TcxCustomRow* row = FocusedRow();
    // A paste key on a value whose editor is closed opens the editor and pastes into it.
    if (cxIsPasteKey(key, shift) && CanOpenEditor(grid_)) {
        const vcl::Alive alive(grid_);   // the editing handlers may free the grid, this controller with it
        TcxCustomVerticalGrid* grid = grid_;
        const bool opened = cxOpenForPasteKey(key, [grid] { return grid->OpenEditForText(); });
        if (opened || !alive)
            key = 0;
        return;
    }
    if (key == VK_LEFT || key == VK_RIGHT) {
        // To the neighbouring editor of a multi-editor row, else (where records may change) to
        // the same value of the neighbouring record.
        if (MultiEditorMoveAvailable(key) || CanChangeRecord()) {
            navigator_->FocusNextCell(key == VK_RIGHT, false, shift);
            key = 0;
            return;
        }
        if (IsExpandable(row) && !grid_->GetIsEditing())
            row->SetExpanded(key == VK_RIGHT);
        Consume(key);
        return;
    }
    switch (key) {
    case VK_UP:
    case VK_DOWN:
        navigator_->FocusNextCell(key == VK_DOWN, true, shift);
        key = 0;
        return;
    case VK_TAB:
        // Without moving on Tab the key leaves the grid for the next control.
        if (behavior->GoToNextCellOnTab()) {
            navigator_->FocusNextCell(!shift.Contains(ssShift), true, shift);
            key = 0;
        }
        return;
    case VK_RETURN:
        // Enter moves on to the next row, Shift+Enter back to the previous one.
        if (ForceShowEditor && (NoShift(shift) || OnlyShift(shift))) {
            TcxCustomRow* before = FocusedRow();
            navigator_->FocusNextCell(NoShift(shift), true, shift);
            key = 0;
            // Moving on with Enter opens the next row's editor at once.
            if (FocusedRow() != before && FocusedRow() && FocusedRow()->GetEditContainerCount() > 0)
                grid_->ShowEdit();
        }
        return;
    case VK_F2:
        // F2 opens the focused value's editor. Plain Enter does not: in a dialog Enter with no
        // editor open is the dialog's own key (its default button).
        if (NoShift(shift) && CanOpenEditor(grid_)) {
            grid_->ShowEdit();
            if (grid_->GetIsEditing())
                key = 0;
        }
        return;
    case VK_PRIOR:
    case VK_NEXT:
        DoNextPage(key == VK_NEXT, shift);
        key = 0;
        return;
    case VK_ESCAPE:
        // Only a key that cancelled something stays here; otherwise it goes on to the form.
        if (CancelRecord())
            key = 0;
        return;
    case VK_INSERT:
        if (NoShift(shift) && CanInsert(true)) {
            InsertRecord();
            key = 0;
        }
        return;
    case VK_DELETE:
        if ((NoShift(shift) || OnlyCtrl(shift)) && CanDelete(true)) {
            DeleteSelection();
            key = 0;
        }
        return;
    case VK_MULTIPLY:
        if (IsExpandable(row)) {
            row->Expand(true);
            Consume(key);
        }
        return;
    case VK_ADD:
    case VK_SUBTRACT:
        if (IsExpandable(row)) {
            row->SetExpanded(key == VK_ADD);
            Consume(key);
        }
        return;
    default: return;
    }
}

bool TcxvgController::CancelRecord()
{
    if (!HasRecordToCancel())
        return false;
    grid_->DataController()->Cancel();
    return true;
}

void TcxvgController::KeyPress(char16_t& key)
{
    if (SkipNextKeyPress) {
        SkipNextKeyPress = false;
        key = 0;
    }
}

void TcxvgController::DoNextPage(bool forward, TShiftState shift)
{
    TcxvgCustomViewInfo* viewInfo = grid_->ViewInfo();
    const int count = viewInfo ? viewInfo->GetVisibleRowCount() : 0;
    if (count == 0)
        return;
    int target;
    if (shift.Contains(ssCtrl))
        target = forward ? count - 1 : 0;
    else {
        int index = 0;
        for (int i = 0; i < count; ++i)
            if (viewInfo->GetVisibleRow(i) == FocusedRow())
                index = i;
        const int page = std::max(1, grid_->Scroller()->GetVisibleRowCount());
        target = std::clamp(index + (forward ? page : -page), 0, count - 1);
    }
    SetFocusedRowAndCell(viewInfo->GetVisibleRow(target), 0);
    MakeFocusedItemVisible();
}

// --- mouse --------------------------------------------------------------------------------------------
void TcxvgController::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    hitTest_->ReCalculate(TPoint{x, y});
    if (button == mbLeft && hitTest_->CanSizing() && StartSizing(TPoint{x, y}))
        return;
    const int top = grid_->Scroller()->GetTopVisibleRowIndex();
    MouseDown(button, shift, x, y);
    WasScroll = top != grid_->Scroller()->GetTopVisibleRowIndex();
    hitTest_->ReCalculate(TPoint{x, y});
    trackingEnabled_ = !(button != mbLeft || grid_->DragMode == dmAutomatic || WasScroll || hitTest_->HitAtEmpty() ||
                         hitTest_->HitAtButton() || !grid_->OptionsBehavior()->RowTracking);
    DragRow = hitTest_->CanMoving() && !trackingEnabled_ ? hitTest_->HitRow : nullptr;
}

void TcxvgController::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxCustomRow* row = hitTest_->HitRow;
    if (!row)
        return;
    bool expandClick = row->Options()->ShowExpandButton() &&
                       (hitTest_->HitAtButton() ||
                        (shift.Contains(ssDouble) && hitTest_->HitAtCaption() && row->HasVisibleChildren()));
    if (resizeKind_ == rkNone && row->CanFocus()) {
        int cell = hitTest_->HitCellIndex >= 0 ? hitTest_->HitCellIndex : row != FocusedRow() ? 0 : cellIndex_;
        // A press on a value of another record (where records stand side by side or may change)
        // takes the focus to that record, as Left and Right do; an editor that refuses its text
        // keeps the focus where it is.
        TcxDataController* data = grid_->DataController();
        const int record = hitTest_->HitAtValue() && hitTest_->HitValue ? hitTest_->HitValue->RecordIndex : -1;
        if (record >= 0 && record < data->GetRowCount() && record != data->GetFocusedRowIndex() && CanChangeRecord()) {
            grid_->HideEdit();
            if (grid_->GetIsEditing())
                return;
            const bool changed = data->ChangeFocusedRowIndex(record);
            if (!changed)
                return;
        }
        SetFocusedRowAndCell(row, cell);
        expandClick = expandClick && row->VerticalGrid() == grid_;
    }
    if (!expandClick)
        return;
    row->SetExpanded(!row->Expanded());
    if (row->Expanded())
        grid_->Scroller()->SetRowMaxVisible(row);
    else if (FocusedRow() && !grid_->IsRowVisible(FocusedRow())) {
        TcxCustomRow* ancestor = FocusedRow()->ParentRow();
        while (ancestor && ancestor != grid_->Root() && !grid_->IsRowVisible(ancestor))
            ancestor = ancestor->ParentRow();
        if (ancestor == grid_->Root() || (ancestor && !ancestor->CanFocus()))
            ancestor = nullptr;
        DoUpdateRowAndCell(ancestor, 0);
    }
}

TcxCustomRow* TcxvgController::FindTrackRow(int x, int y)
{
    if (hitTest_->HitRow)
        return hitTest_->HitRow->CanFocus() ? hitTest_->HitRow : nullptr;
    for (TcxCustomRowViewInfo* rowViewInfo : grid_->ViewInfo()->RowsViewInfo()) {
        const TRect& r = rowViewInfo->RowRect;
        if (cxRectPtIn(r, x, y) || (y >= r.Top && y < r.Bottom && rowViewInfo->Row()->CanFocus()))
            return rowViewInfo->Row();
    }
    return nullptr;
}

void TcxvgController::MouseMove(TShiftState shift, int x, int y)
{
    if (resizeKind_ != rkNone) {
        DragSizing(TPoint{x, y});
        return;
    }
    if (!trackingEnabled_ || !shift.Contains(ssLeft) || grid_->IsLocked() || !grid_->ViewInfo())
        return;
    hitTest_->ReCalculate(TPoint{x, y});
    if (TcxCustomRow* row = FindTrackRow(x, y)) {
        if (scrollTimer_)
            scrollTimer_->SetEnabled(false);
        SetFocusedRowAndCell(row, hitTest_->HitCellIndex);
        return;
    }
    const TRect client = grid_->ViewInfo()->ClientRect();
    if (y <= client.Top)
        StartScrollTimer(false);
    else if (y >= client.Bottom)
        StartScrollTimer(true);
}

void TcxvgController::StartScrollTimer(bool down)
{
    scrollDown_ = down;
    if (!scrollTimer_) {
        auto* timer = new TTimer(nullptr);
        timer->SetInterval(5);
        timer->SetOnTimer(TNotifyEvent([this](TObject*) { ScrollTimerTick(); }));
        scrollTimer_ = timer;
    }
    scrollTimer_->SetEnabled(true);
}

void TcxvgController::ScrollTimerTick()
{
    TcxCustomRow* row = FocusedRow();
    if (!row)
        return;
    TcxCustomRow* next = scrollDown_ ? grid_->NextVisibleRow(row) : grid_->PrevVisibleRow(row);
    if (next)
        SetFocusedRowAndCell(next, cellIndex_);
}

void TcxvgController::StopTracking()
{
    trackingEnabled_ = false;
    scrollTimer_.Free();
}

void TcxvgController::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (resizeKind_ != rkNone)
        EndSizing();
    StopTracking();
}

TCursor TcxvgController::GetCursor(int x, int y)
{
    if (grid_->ComponentState().Contains(csDesigning))
        return crDefault;
    if (resizeKind_ != rkNone)
        return resizeKind_ == rkRowSizing ? crVSplit : crHSplit;
    if (hitTest_->HitPoint != TPoint{x, y})
        hitTest_->ReCalculate(TPoint{x, y});
    return hitTest_->GetCurrentCursor();
}

// --- sizing ---------------------------------------------------------------------------------------
void TcxvgController::SetResizeKind(TcxvgResizeKind kind)
{
    resizeKind_ = kind;
    sizingRow_ = nullptr;
    switch (kind) {
    case rkRowSizing:
        sizingRow_ = hitTest_->HitRow;
        if (TcxCustomRowViewInfo* rowViewInfo = grid_->ViewInfo()->GetRowViewInfo(sizingRow_))
            sizingValue_ = rowViewInfo->RowRect.Height();
        else
            sizingValue_ = sizingRow_ ? sizingRow_->GetRealHeight() : 0;
        break;
    case rkDivider: sizingValue_ = grid_->OptionsView()->RowHeaderWidth(); break;
    case rkBandSizing: sizingValue_ = grid_->OptionsView()->ValueWidth(); break;
    case rkNone: break;
    }
}

bool TcxvgController::StartSizing(const TPoint& p)
{
    TcxvgSizingDirection direction;
    if (!hitTest_->CanSizing(direction))
        return false;
    SetResizeKind(direction == vgsdVert ? rkRowSizing : hitTest_->HitAtDivider() ? rkDivider : rkBandSizing);
    sizingPos_ = p;
    return true;
}

void TcxvgController::DragSizing(const TPoint& p)
{
    TcxvgSizingDirection direction = resizeKind_ == rkRowSizing ? vgsdVert : vgsdHorz;
    const TRect bounds = GetSizingBoundsRect(direction);
    TPoint q{std::clamp(p.X, bounds.Left, bounds.Right), std::clamp(p.Y, bounds.Top, bounds.Bottom)};
    const int delta = direction == vgsdVert ? q.Y - sizingPos_.Y : q.X - sizingPos_.X;
    if (delta == 0)
        return;
    sizingPos_ = q;
    SetSizeDelta(direction, delta);
}

void TcxvgController::EndSizing() { SetResizeKind(rkNone); }

bool TcxvgController::CanSizing(TcxvgSizingDirection direction)
{
    TcxvgSizingDirection hit;
    return hitTest_->CanSizing(hit) && hit == direction;
}

TRect TcxvgController::GetSizingBoundsRect(TcxvgSizingDirection)
{
    TRect r = grid_->ViewInfo()->ClientRect();
    r.Bottom -= 1;
    return r;
}

void TcxvgController::SetSizeDelta(TcxvgSizingDirection, int delta)
{
    sizingValue_ += delta;
    switch (resizeKind_) {
    case rkRowSizing:
        if (HoldsRow(sizingRow_))
            sizingRow_->SetHeight(std::max(sizingValue_, grid_->ViewInfo()->GetMinRowHeight()));
        break;
    case rkDivider: grid_->ViewInfo()->SetDividerPos(sizingValue_); break;
    case rkBandSizing: grid_->ViewInfo()->SetValueWidth(sizingValue_); break;
    case rkNone: return;
    }
    grid_->Modified();
}

// --- row drag and drop ----------------------------------------------------------------------------
bool TcxvgController::CanDrag(int x, int y)
{
    hitTest_->ReCalculate(TPoint{x, y});
    return !WasScroll && hitTest_->CanMoving();
}

void TcxvgController::StartDrag()
{
    DragRow = DragRow ? DragRow : hitTest_->HitRow;
    internalDragging_ = DragRow != nullptr;
    // Near (or past) the grid's top and bottom the rows scroll under the dragged one.
    autoScrolling_.reset(new TcxControllerAutoScrollingObject(grid_->Controller()));
    autoScrolling_->SetBoundsParams(grid_->GetClientRect(), false, 1, true);
    if (!DragImageRow && DragRow && grid_->ViewInfo()) {
        DragImageRow = grid_->ViewInfo()->GetRowViewInfo(DragRow);
        DragImageOrigin = grid_->ClientToScreen(TPoint{0, 0});
    }
    // The customization form shows the page where the row would go.
    TcxVerticalGridCustomizing* customizing = grid_->CustomizingIfMade();
    if (customizing && customizing->Visible() && DragRow) {
        if (dynamic_cast<TcxCategoryRow*>(DragRow))
            customizing->MakeCategorySheetVisible();
        else
            customizing->MakeRowSheetVisible();
    }
}

bool TcxvgController::HoldsRow(TcxCustomRow* row) const
{
    return row && grid_->Rows()->IndexOf(row) >= 0;
}

bool TcxvgController::DragOver(int x, int y)
{
    // The dragged row may have gone while the mouse moved.
    if (!HoldsRow(DragRow)) {
        DragRow = nullptr;
        return false;
    }
    hitTest_->ReCalculate(TPoint{x, y});
    TcxCustomRow* target = hitTest_->HitRow;
    if (hitTest_->HitAtEmpty())
        return true;
    // A row never goes below itself: dropping on a descendant would make a cycle.
    return hitTest_->GetHitAtRowHeader() && target && target != DragRow && !DragRow->IsParent(target);
}

void TcxvgController::DragDrop(int x, int y)
{
    if (!DragOver(x, y))
        return;
    TcxCustomRow* target = hitTest_->HitRow;
    grid_->BeginUpdate();
    if (hitTest_->HitAtEmpty()) {
        DragRow->SetParent(grid_->Root());
        DragRow->SetIndex(grid_->Root()->GetCount() - 1);
    } else if (hitTest_->HitAtCaption()) {
        DragRow->SetParent(target);
        DragRow->SetIndex(target->Index());
    } else {
        // A row back from the customization form had no place among the rows while it was
        // there (it kept its old one only to be listed): it goes before the row the insert
        // cursor names, not one further where its old place was before that row.
        int index = target->Index();
        if (DragFromCustomizationForm && DragRow->ParentRow() == target->ParentRow() && DragRow->Index() < index)
            --index;
        DragRow->SetParent(target->ParentRow());
        DragRow->SetIndex(index);
    }
    grid_->EndUpdate();
    MakeRowVisible(DragRow);
}

// The drag row dropped on the customization form's list: it and the descendants that may go are
// hidden there; a descendant that may not stays in the grid, moved up to the place of the row
// that left (its grandparent, for a child). The focused row goes.
void TcxvgController::MoveDragRowToCustomizationForm()
{
    TcxCustomRow* row = DragRow;
    if (!HoldsRow(row) || !row->Options()->CanMovedToCustomizationForm)
        return;
    rtl::ChangeInUpdate(
        *grid_,
        [&] {
            int index = row->Index();
            KeepUnmovableDescendants(row, row->ParentRow() ? row->ParentRow() : grid_->Root(), index);
            row->SetVisible(false);
            SetFocusedRowAndCell(nullptr, -1);
        },
        [&] { grid_->EndUpdate(); });
}

void TcxvgController::KeepUnmovableDescendants(TcxCustomRow* row, TcxCustomRow* parent, int& index)
{
    std::vector<TcxCustomRow*> children;
    for (int i = 0; i < row->GetCount(); ++i)
        children.push_back(row->GetRow(i));
    for (TcxCustomRow* child : children) {
        if (child->Options()->CanMovedToCustomizationForm) {
            KeepUnmovableDescendants(child, parent, index);
            continue;
        }
        child->SetParent(parent);
        child->SetIndex(std::min(index, parent->GetCount() - 1));
        ++index;
    }
}

void TcxvgController::EndDrag()
{
    DragRow = nullptr;
    DragImageRow = nullptr;
    DragFromCustomizationForm = false;
    internalDragging_ = false;
    autoScrolling_.reset();
    StopTracking();
}

// --- records --------------------------------------------------------------------------------------
void TcxvgController::AppendRecord()
{
    if (!CanAppend(false))
        return;
    FocusFirstRowForNewRecord();
    grid_->DataController()->Append();
}

void TcxvgController::InsertRecord()
{
    if (!CanInsert(false))
        return;
    FocusFirstRowForNewRecord();
    grid_->DataController()->Insert();
}

// A new record is typed from its top when the options ask for it.
void TcxvgController::FocusFirstRowForNewRecord()
{
    auto* info = grid_->ViewInfo();
    if (!grid_->OptionsBehavior()->FocusFirstCellOnNewRecord() || !info)
        return;
    for (int i = 0; i < info->GetVisibleRowCount(); ++i)
        if (info->GetVisibleRow(i)->CanFocus()) {
            SetFocusedRowAndCell(info->GetVisibleRow(i), 0);
            return;
        }
}

bool TcxvgMultiRecordsController::CanAppend(bool checkOptions)
{
    return Grid()->DataController()->GetEditOperations().Contains(dceoAppend) && (!checkOptions || Appending);
}

bool TcxvgMultiRecordsController::CanInsert(bool checkOptions)
{
    return Grid()->DataController()->GetEditOperations().Contains(dceoInsert) && (!checkOptions || Inserting);
}

bool TcxvgMultiRecordsController::CanDelete(bool checkOptions)
{
    TcxDataController* data = Grid()->DataController();
    return data->GetEditOperations().Contains(dceoDelete) && (!checkOptions || Deleting) && data->GetRowCount() > 0;
}

void TcxvgMultiRecordsController::RefreshIncSearchItem()
{
    auto* generic = dynamic_cast<TcxvgEditingKeysController*>(Grid()->Controller());
    if (!generic || !generic->IsIncSearching())
        return;
    auto* container = dynamic_cast<TcxCellEdit*>(generic->IncSearchingItem());
    TcxCustomRow* row = container ? container->Row() : nullptr;
    if (!row || !Grid()->IsRowVisible(row))
        return;
    int cell = 0;
    for (int i = 0; i < row->GetEditContainerCount(); ++i)
        if (row->GetEditContainer(i) == container)
            cell = i;
    // The item-changed and left-record handlers may free the grid, its controllers with it.
    const vcl::Alive alive(Grid());
    {
        generic->LockIncSearch = true;
        const vcl::UndoScope unlock(alive, [generic] { generic->LockIncSearch = false; });
        SetFocusedRowAndCell(row, cell);
    }
    MakeRecordVisible(GetFocusedRecordIndex());
    Grid()->Invalidate();
}

bool TcxvgMultiRecordsController::HasRecordToCancel()
{
    const TcxDataControllerEditState state = Grid()->DataController()->GetEditState();
    return state.Contains(dceInsert) || state.Contains(dceModified);
}

void TcxvgMultiRecordsController::DeleteSelection()
{
    if (!CanDelete(false))
        return;
    if (DeletingConfirmation) {
        const std::string text = LoadResString(&cxSvgDeletingFocusedConfirmationText);
        const std::string caption = LoadResString(&cxSvgDeletingConfirmationCaption);
        const bool confirmed = ConfirmDelete ? ConfirmDelete(text, caption)
                                             : cxMessageDlg(text, caption, mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
        if (!confirmed)
            return;
    }
    Grid()->DataController()->DeleteFocused();
}

} // namespace cx
