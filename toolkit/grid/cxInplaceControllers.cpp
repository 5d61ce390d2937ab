// The controllers of an editing control: the editing controller (the one in-place editor), the
// hot-track controller, the hit test, the cell navigator and the control controller.
#include <algorithm>
#include <utility>

#include "platform/vcl/Peer.h"
#include "toolkit/grid/cxInplaceContainer.h"
#include "toolkit/editors/cxEditAsFocused.h"

#include "platform/gdi/SysParams.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/core/cxGraphicsShared.h"

namespace cx {

namespace {
constexpr std::uint16_t vkTab = 9, vkReturn = 13, vkEscape = 27, vkPrior = 33, vkNext = 34, vkLeft = 37,
                        vkUp = 38, vkRight = 39, vkDown = 40, vkInsert = 45, vkDelete = 46, vkBack = 8,
                        vkF2 = 113;
constexpr UINT wmImeStartComposition = 0x010D;
const int cxIntOffs[2] = {-1, 1};

bool NoShift(TShiftState s) { return s == TShiftState{}; }
bool OnlyShift(TShiftState s) { return s == TShiftState{ssShift}; }
bool OnlyCtrl(TShiftState s) { return s == TShiftState{ssCtrl}; }
} // namespace

// ---- cells and view info ------------------------------------------------------------------------

TcxEditCellViewInfo::~TcxEditCellViewInfo()
{
    // A withdrawn cell told its control when it was freed; the control may be gone by now.
    if (!withdrawn_) {
        TcxEditingControl* control = owner_ ? owner_->Control() : nullptr;
        if (control && control->Controller())
            control->Controller()->HitTestController()->DestroyingItem(this);
    }
    FreeEditViewInfo();
}

bool TcxEditCellViewInfo::DefersFree() const
{
    return owner_ && owner_->Control() && owner_->Control()->LayoutWalking();
}

void TcxEditCellViewInfo::Withdraw()
{
    TcxEditingControl* control = owner_->Control();
    if (control->Controller())
        control->Controller()->HitTestController()->DestroyingItem(this);
    withdrawn_ = true;
}

bool TcxEditCellViewInfo::GetFocused() const
{
    TcxEditingControl* control = owner_ ? owner_->Control() : nullptr;
    if (!control || !control->Controller())
        return false;
    TcxCustomControlController* controller = control->Controller();
    return controller->FocusedItem() == Item && controller->GetFocusedRecordIndex() == RecordIndex;
}

TcxEditButtonTransparency TcxEditCellViewInfo::GetButtonTransparency() const
{
    switch (Item->Options()->ShowEditButtons()) {
    case eisbAlways:
        return ebtNone;
    case eisbNever:
        return ebtHideInactive;
    case eisbDefault:
        break;
    }
    TcxEditingControl* control = owner_->Control();
    switch (control->GetOptions()->GetOptionsView()->ShowEditButtons()) {
    case ecsbAlways:
        return ebtNone;
    case ecsbFocused:
        return GetFocused() ? ebtNone : ebtHideInactive;
    case ecsbNever:
        break;
    }
    return ebtHideInactive;
}

bool cxStylesToViewParams(TcxStyles* styles, int index, TObject* data, const std::vector<TcxStyle*>& styleList,
                          TcxViewParams& params)
{
    params = TcxViewParams{nullptr, TColor(0), nullptr, TColor(0)};
    TcxStyleValues taken;
    const TcxStyleValues all{svBitmap, svColor, svFont, svTextColor};
    for (TcxStyle* style : styleList) {
        if (!style || style->ComponentState().Contains(csDestroying))
            continue;
        const TcxStyleValues assigned = style->AssignedValues() - taken;
        if (assigned.Contains(svColor))
            params.Color = style->Color();
        if (assigned.Contains(svFont))
            params.Font = style->Font();
        if (assigned.Contains(svTextColor))
            params.TextColor = style->TextColor();
        if (assigned.Contains(svBitmap))
            params.Bitmap = style->Bitmap();
        taken = taken + assigned;
        if (taken == all)
            return true;
    }
    TcxViewParams defaults;
    styles->GetDefaultViewParams(index, data, defaults);
    if (!taken.Contains(svColor))
        params.Color = defaults.Color;
    if (!taken.Contains(svFont))
        params.Font = defaults.Font;
    if (!taken.Contains(svTextColor))
        params.TextColor = defaults.TextColor;
    if (!taken.Contains(svBitmap))
        params.Bitmap = defaults.Bitmap;
    return false;
}

TcxEditCellViewInfo* TcxCustomControlViewInfo::AddCell(TcxEditCellViewInfo* cell)
{
    cells_.push_back(cell);
    return cell;
}

void TcxCustomControlViewInfo::RemoveCell(TcxEditCellViewInfo* cell)
{
    auto it = std::find(cells_.begin(), cells_.end(), cell);
    if (it == cells_.end())
        return;
    cells_.erase(it);
    cell->Free();
}

bool TcxCustomControlViewInfo::Withdrawn() const
{
    return withdrawn_ || (owner_ && !vcl::AliveControl(owner_));
}

bool TcxCustomControlViewInfo::DefersFree() const { return owner_ && owner_->LayoutWalking(); }

void TcxCustomControlViewInfo::Withdraw()
{
    withdrawn_ = true;
    ClearCells();
}

void TcxCustomControlViewInfo::ClearCells()
{
    std::vector<TcxEditCellViewInfo*> cells;
    cells.swap(cells_);
    for (TcxEditCellViewInfo* cell : cells)
        cell->Free();
}

void TcxCustomControlViewInfo::Calculate()
{
    ++calculateCount_;
    TcxEditingController* editing = owner_->Controller() ? owner_->EditingController() : nullptr;
    if (editing)
        editing->BeforeViewInfoCalculate();
    // Freed before the walk: a pass outside any walk drops the old cells at once.
    ClearCells();
    const TcxEditingControl::LayoutWalk walk(owner_);
    CalculateStyles();
    ClientBounds = owner_->GetClientBounds();
    DoCalculate();
    IsDirty = false;
    StylesDirty = false;
    if (editing) {
        // The editing item's cell is laid out again: its editor follows it.
        if (editing->IsEditing() && owner_->Controller()->GetFocusedCellViewInfo(editing->EditingItem()))
            editing->UpdateEdit();
        editing->AfterViewInfoCalculate();
    }
    if (TcxCustomControlController* controller = owner_->Controller())
        controller->LayoutCalculated();
}

// ---- editing controller ---------------------------------------------------------------------

TcxEditingController::TcxEditingController(TcxCustomControlController* controller)
    : controller_(controller), editorCache_(new TcxInplaceEditList(controller->EditingControl()))
{
}

TcxEditingController::~TcxEditingController()
{
    StopEditShowingTimer();
    // A repository item's properties outlive the grid: they get the host's handlers back.
    UnassignEditEvents();
    FreeAndNil(editorCache_);
}

TcxEditingControl* TcxEditingController::EditingControl() const { return controller_->EditingControl(); }

namespace {
// The properties an item edits the focused record with; null for an item without an editor kind.
TcxCustomEditProperties* EditingPropertiesOf(TcxEditingControl* control, TcxCustomInplaceEditContainer* item)
{
    if (!item || control->IsDestroying())
        return nullptr;
    TcxCustomEditProperties* properties = item->DoGetEditProperties(nullptr);
    item->DoGetEditingProperties(nullptr, properties);
    return properties;
}
} // namespace

TcxEditingController::Hold::Hold(const TcxEditingController* controller, TcxCustomInplaceEditContainer* item)
    : controller_(controller), control_(controller->EditingControl()), item_(item)
{
    if (item)
        itemLife_ = vcl::Alive(item->Membership());
}

TcxEditingController::Hold::Hold(const TcxEditingController* controller)
    : Hold(controller, controller->editingItem_)
{
    edit_ = true;
    editor_ = controller->inplaceEditor_;
    if (editor_)
        editorLife_ = vcl::Alive(editor_);
}

TcxEditingController::Hold::operator bool() const
{
    // The control first: while it lives, so does this controller.
    if (!control_ || (item_ && !itemLife_))
        return false;
    if (!edit_)
        return true;
    return controller_->editingItem_ == item_ && controller_->inplaceEditor_ == editor_ && (!editor_ || editorLife_);
}

TcxCustomEditProperties* TcxEditingController::GetEditingProperties()
{
    return EditingPropertiesOf(EditingControl(), editingItem_);
}

void TcxEditingController::SetEditingItem(TcxCustomInplaceEditContainer* item)
{
    if (item == editingItem_ || changingEditingItem_)
        return;
    // The editing, focus, closing and opening handlers may free the control, this controller
    // with it.
    const vcl::Alive alive(EditingControl());
    FlagScope changing(changingEditingItem_, true, alive);
    // The editing, focus and closing handlers may also free the item to edit, with its row.
    const Hold held(this, item);
    if (item) {
        const bool allowed = item->CanEdit() && EditingControl()->DoEditing(item);
        if (!held || !allowed)
            return;
        item->SetFocused(true);
        if (!held)
            return;
    }
    HideEdit(false);
    if (!held)
        return;
    editingItem_ = item;
    if (item) {
        {
            // An editor that fails to show leaves no item being edited.
            vcl::UndoScope failed(alive, [this] { editingItem_ = nullptr; });
            ShowEdit(item);
            failed.Dismiss();
        }
        if (!inplaceEditor_ && !preparing_)
            editingItem_ = nullptr;
    }
}

void TcxEditingController::ShowEdit(TcxCustomInplaceEditContainer* item)
{
    if (!item)
        item = controller_->FocusedItem();
    if (PrepareEdit(item, false))
        inplaceEditor_->Activate(item->SavedEditData());
}

void TcxEditingController::ShowEdit(TcxCustomInplaceEditContainer* item, char16_t key)
{
    if (!item)
        item = controller_->FocusedItem();
    if (PrepareEdit(item, false))
        inplaceEditor_->ActivateByKey(key, item->SavedEditData());
}

void TcxEditingController::ShowEditForText(TcxCustomInplaceEditContainer* item)
{
    if (!item)
        item = controller_->FocusedItem();
    if (PrepareEdit(item, false))
        inplaceEditor_->ActivateForText(item->SavedEditData());
}

void TcxEditingController::ShowEdit(TcxCustomInplaceEditContainer* item, TShiftState shift, int x, int y)
{
    if (!item)
        item = controller_->FocusedItem();
    if (PrepareEdit(item, true))
        inplaceEditor_->ActivateByMouse(shift, x, y, item->SavedEditData());
}

bool TcxEditingController::IsDragging() const
{
    TcxEditingControl* control = EditingControl();
    return control->Dragging() || control->DragAndDropState() != ddsNone;
}

bool TcxEditingController::PrepareEdit(TcxCustomInplaceEditContainer* item, bool isMouseEvent)
{
    controller_->CancelCheckEditPost();
    if (preparing_ || hiding_ || !item || IsDragging())
        return false;
    // An item without an editor kind (no properties of its own, no repository item, no value
    // type) has nothing to open, whichever road asked.
    if (!EditingPropertiesOf(EditingControl(), item))
        return false;
    TcxEditingControl* control = EditingControl();
    if (item == editingItem_ && !changingEditingItem_)
        return inplaceEditor_ && ((control->Focused() && !inplaceEditor_->IsEditFocused()) || isMouseEvent);
    // The editing, layout and the editor's init handlers may free the control (this controller
    // with it), the item with its row, or the editor: no editor opens then.
    const Hold itemHeld(this, item);
    if (control->ViewInfo()->IsDirty)
        control->LayoutChanged();
    if (!itemHeld)
        return false;
    preparing_ = true;
    if (!control->Focused()) {
        preparing_ = false;
        return false;
    }
    const vcl::Alive alive(control);
    // A step that raises (an editing or init handler refusing the cell), or that its handlers
    // cut short, ends the edit it began: no editor is left in the cell with the grid's handlers
    // on it, no item is left editing, and the next edit prepares as usual.
    TcxCustomEdit* opened = nullptr;
    vcl::UndoScope failed(alive, [&] {
        preparing_ = false;
        if (opened && inplaceEditor_ == opened) {
            UnassignEditEvents();
            std::exchange(inplaceEditor_, nullptr)->SetVisible(false);
        }
        if (itemHeld) {
            item->SetEditing(false);
            controller_->RefreshFocusedCellViewInfo(item);
        }
    });
    controller_->BeforeShowEdit();
    item->SetEditing(controller_->GetFocusedCellViewInfo(item) != nullptr);
    if (!itemHeld)
        return false;
    const bool granted = item->GetEditing();
    if (control->ViewInfo()->IsDirty)
        control->LayoutChanged();
    if (!itemHeld)
        return false;
    TcxCustomEditProperties* properties = granted ? GetEditingProperties() : nullptr;
    if (granted && !properties) {
        // The properties went while the editing began (an editing-properties handler, a
        // layout change): no editor opens.
        failed.Dismiss();
        preparing_ = false;
        item->SetEditing(false);
        return false;
    }
    if (granted) {
        item->EditingValueSource = properties->GetEditValueSource(true);
        TcxCustomEditProperties* own = item->Properties();
        const bool assignRepositoryItem = NeedAssignRepositoryItem(own, item->RepositoryItem(), properties);
        TcxCustomEdit* editor = EditorFor(properties);
        if (!itemHeld)
            return false;
        inplaceEditor_ = opened = editor;
        // Placing the editor runs what its window's change brings along (the window system's
        // notices waiting meanwhile, a focus change): the edit may have been ended by them, and
        // then no editor opens.
        const Hold held(this);
        if (assignRepositoryItem)
            editor->SetRepositoryItem(item->RepositoryItem());
        if (held)
            editor->SetVisible(false);
        if (held)
            editor->SetParent(nullptr);
        if (held)
            editor->SetParent(control);
        if (!held)
            return false;
        if (TcxEditCellViewInfo* cell = controller_->GetFocusedCellViewInfo(item))
            control->InvalidateRect(cell->Bounds, false);
        InitEdit();
        // The init handlers may also have closed the editor again (a modal box they showed
        // took the focus) or freed it: then no editor is there to activate.
        if (!held)
            return false;
    }
    failed.Dismiss();
    preparing_ = false;
    return granted;
}

TcxCustomEdit* TcxEditingController::EditorFor(TcxCustomEditProperties* properties)
{
    std::erase_if(lateEditors_, [](std::pair<TcxCustomEdit*, vcl::Alive>& late) {
        if (late.second && !cxAwaitsLateWord(late.first))
            late.first->Free();
        return !late.second;
    });
    TcxCustomEdit* editor = editorCache_->GetEdit(properties);
    // The word the input method still owes the editor's field belongs to the cell it was composed
    // in: the editor stays hidden there, its post pointed at that cell, and this edit takes
    // another one.
    if (editor && editor != inplaceEditor_ && cxAwaitsLateWord(editor)) {
        lateEditors_.emplace_back(editor, vcl::Alive(editor));
        editorCache_->ForgetEdit(editor);
        editor = editorCache_->GetEdit(properties);
    }
    return editor;
}

void TcxEditingController::InitEdit()
{
    const Hold held(this);
    // The hooks come off wherever they still are first: a road that left them on an editor (this
    // one, maybe) would otherwise have them saved as the host's own handlers, calling themselves.
    UnassignEditEvents();
    TcxCustomEdit* editor = inplaceEditor_;
    TcxCustomEditProperties* properties = editor->ActiveProperties();
    hooks_ = Hooks{editor, vcl::Alive(editor), properties, editor->RepositoryItem(), properties->OnChange,
                   properties->OnEditValueChanged};
    // The repository item's properties go with it: the control hears of that (EditorFreed).
    if (hooks_->repositoryItem)
        hooks_->repositoryItem->FreeNotification(EditingControl());
    // The host's change handlers stay silent while the editor is filled; whatever cuts this short,
    // the next set-up or close gives them back.
    properties->OnChange = nullptr;
    properties->OnEditValueChanged = nullptr;
    inplaceEditor_->InplaceEditPosition.Item = editingItem_;
    // The data's own record, whatever order the control shows its records in.
    inplaceEditor_->InplaceEditPosition.RecordIndex = EditingControl()->DataController()->GetFocusedRecordIndex();
    UpdateEdit();
    if (!held)
        return;
    UpdateEditValue();
    if (!held)
        return;
    AssignEditEvents();
    EditingControl()->DoInitEdit(editingItem_, inplaceEditor_);
}

void TcxEditingController::AssignEditEvents()
{
    // On the editor and the properties InitEdit recorded, as long as they are there.
    if (!hooks_ || !hooks_->editorAlive)
        return;
    TcxCustomEdit* e = hooks_->editor;
    e->OnAfterKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) { EditAfterKeyDown(s, k, sh); };
    e->OnEditing = [this](TObject* s, bool& canEdit) { EditEditing(s, canEdit); };
    e->OnPostEditValue = [this](TObject* s) { EditPostEditValue(s); };
    e->OnExit = [this](TObject* s) { EditExit(s); };
    e->OnDblClick = [this](TObject* s) { EditDblClick(s); };
    e->OnFocusChanged = [this](TObject* s) { EditFocusChanged(s); };
    e->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) { EditKeyDown(s, k, sh); };
    e->OnKeyPress = [this](TObject* s, char16_t& k) { EditKeyPress(s, k); };
    e->OnKeyUp = [this](TObject* s, std::uint16_t& k, TShiftState sh) { EditKeyUp(s, k, sh); };
    if (TcxCustomEditProperties* properties = hooks_->properties) {
        properties->OnChange = [this](TObject* s) { EditChanged(s); };
        properties->OnEditValueChanged = [this](TObject* s) { EditValueChanged(s); };
    }
}

void TcxEditingController::UnassignEditEvents()
{
    if (!hooks_)
        return;
    const Hooks hooks = *std::exchange(hooks_, std::nullopt);
    // The properties live on with their repository item, else with the editor that owns them.
    const bool propertiesLive =
        hooks.repositoryItem || (hooks.editorAlive && hooks.editor->Properties() == hooks.properties);
    if (propertiesLive && hooks.properties) {
        hooks.properties->OnChange = hooks.onChange;
        hooks.properties->OnEditValueChanged = hooks.onEditValueChanged;
    }
    if (!hooks.editorAlive)
        return;
    TcxCustomEdit* e = hooks.editor;
    e->OnAfterKeyDown = nullptr;
    e->OnEditing = nullptr;
    e->OnPostEditValue = nullptr;
    e->OnExit = nullptr;
    e->OnDblClick = nullptr;
    e->OnFocusChanged = nullptr;
    e->OnKeyDown = nullptr;
    e->OnKeyPress = nullptr;
    e->OnKeyUp = nullptr;
}

void TcxEditingController::UpdateEdit()
{
    if (inplaceEditor_ && controller_->GetFocusedCellViewInfo(editingItem_)) {
        if (preparing_)
            DoUpdateEdit();
        else
            PostEditUpdate();
    }
    placedInLastCalculation_ = true;
}

void TcxEditingController::MoveEditOut()
{
    if (inplaceEditor_)
        inplaceEditor_->SetLeft(30000);
}

void TcxEditingController::DoUpdateEdit()
{
    placementPending_ = false;
    if (!IsEditing() || !inplaceEditor_)
        return;
    // Styling, placing and showing the editor run handlers (a style's, the window's changes).
    const Hold held(this);
    controller_->BeforeShowEdit();
    if (!held)
        return;
    TcxEditCellViewInfo* cell = controller_->GetFocusedCellViewInfo(controller_->FocusedItem());
    if (cell && cell->IsVisiblePart() && !cxRectIsEmpty(cell->EditRect())) {
        if (preparing_) {
            // The editor takes the cell's look (colour, font, text colour, button transparency),
            // so it opens on what the cell showed, whatever its kind's own default colour.
            cell->Refresh(false);
            cxAssignEditStyle(cell);
            inplaceEditor_->SetStyle(EditingControl()->EditStyle());
            if (!held)
                return;
            cell = controller_->GetFocusedCellViewInfo(controller_->FocusedItem());
            if (!cell)
                return;
        }
        inplaceEditor_->SetBoundsRect(cell->EditRect());
        if (held)
            inplaceEditor_->SetVisible(true);
    } else
        MoveEditOut();
}

void TcxEditingController::CheckEditUpdatePost()
{
    if (placementPending_)
        DoUpdateEdit();
}

void TcxEditingController::AfterViewInfoCalculate()
{
    if (IsEditing() && (!placedInLastCalculation_ || !editingItem_->IsEditPartVisible())) {
        CancelEditUpdatePost();
        MoveEditOut();
    }
}

bool TcxEditingController::CanUpdateEditValue()
{
    return IsEditing() && !hiding_ && !askingToEdit_ && inplaceEditor_ && !inplaceEditor_->IsPosting();
}

void TcxEditingController::UpdateEditValue()
{
    if (!CanUpdateEditValue())
        return;
    // The value's change notices, held back meanwhile, run as the lock is released.
    const Hold held(this);
    TcxCustomEdit* editor = inplaceEditor_;
    editor->LockChangeEvents(true);
    {
        const vcl::UndoScope unlock(editor, [editor] { editor->LockChangeEvents(false); });
        editor->SetEditValue(editingItem_->GetEditValue());
    }
    if (held) {
        filledValue_ = editor->EditValue();
        editor->SelectAll();
    }
}

namespace {
// Whether the open editor holds a change of its cell's value: the user's, or a value the program
// gave it meanwhile (its EditValue set), which the editor does not count as the user's.
bool HoldsChange(TcxCustomEdit* editor, const Variant& filled)
{
    return editor->Modified() || !cxEditVarEquals(editor->EditValue(), filled);
}
} // namespace

void TcxEditingController::UpdateValue()
{
    if (!IsEditing() || !inplaceEditor_ || !HoldsChange(inplaceEditor_, filledValue_))
        return;
    // The validation's and the value's change handlers.
    const Hold held(this);
    inplaceEditor_->ValidateEdit(true);
    if (!held)
        return;
    editingItem_->SetEditValue(inplaceEditor_->EditValue());
    if (held) {
        filledValue_ = inplaceEditor_->EditValue();
        inplaceEditor_->SetModifiedAfterEnter(false);
    }
}

bool TcxEditingController::CanRemoveEditFocus()
{
    return !(IsEditing() && inplaceEditor_ && inplaceEditor_->IsEditFocused() && !hiding_);
}

bool TcxEditingController::GetHideEditOnExit()
{
    return !controller_->GetAlwaysShowEditor() || EditingControl()->IsFocused();
}

bool TcxEditingController::GetHideEditOnFocusedRecordChange()
{
    if (!controller_->GetAlwaysShowEditor())
        return true;
    TcxEditingControl* control = EditingControl();
    return (editingItem_ && editingItem_->OnGetEditProperties) || control->OnItemEditing || control->OnInitEdit;
}

void TcxEditingController::HideEdit(bool accept)
{
    controller_->CancelCheckEditPost();
    CancelEditUpdatePost();
    StopEditShowingTimer();
    TcxEditingControl* control = EditingControl();
    if (hiding_ || !IsEditing() || control->IsDestroying())
        return;
    // An editor whose validation runs is not closed and accepted by what its handlers bring about
    // (a modal box they show takes the focus from the grid): that would validate the same text
    // again inside the first validation and end the box's run. The validation's outcome decides.
    if (accept && inplaceEditor_ && inplaceEditor_->Validating())
        return;
    hiding_ = true;
    // The handlers of the closing editor (its value changed, the edited notice) may free the
    // control, this controller and the editor with it: nothing of them is touched afterwards.
    const vcl::Alive alive(control);
    const vcl::UndoScope finish(alive, [this, control] {
        hiding_ = false;
        if (control->ViewInfo()->IsDirty)
            control->LayoutChanged();
    });
    TcxCustomInplaceEditContainer* item = editingItem_;
    // The validation, posting and edited handlers may also free the item with its row (the edit
    // is let go of then, ItemRemoved) or the editor (EditorFreed): nothing of them is touched
    // afterwards. Whatever else they did to the edit, it is closed.
    const Hold itemHeld(this, item);
    if (accept && inplaceEditor_) {
        const bool valid = inplaceEditor_->Deactivate();
        if (!valid)
            throw EAbort("");
        // A value the program gave the open editor is the edit's as the user's change is: the
        // editor posted the user's change as it was judged, the program's is taken here.
        if (itemHeld && inplaceEditor_ && editingItem_ == item && !inplaceEditor_->Modified() &&
            HoldsChange(inplaceEditor_, filledValue_))
            item->SetEditValue(inplaceEditor_->EditValue());
        if (!itemHeld)
            return;
        control->DataController()->PostEditingData();
        if (controller_->IsImmediatePost())
            control->DataController()->Post(false);
        if (!itemHeld || !editingItem_)
            return;
        if (inplaceEditor_ && controller_->GetFocusedCellViewInfo(item))
            inplaceEditor_->ActiveProperties()->Update(item->GetPropertiesValue());
    }
    if (!control->IsDestroying()) {
        control->DoEdited(item);
    }
    editingItem_ = nullptr;
    if (itemHeld)
        controller_->RefreshFocusedCellViewInfo(item);
    HideInplaceEditor(accept && itemHeld ? item : nullptr);
    exitFailed_ = false;
}

// The record's edit was cancelled, by whatever road (Esc on the control, a Cancel button, the
// program, the data reloaded): an editor left open would go on showing what was typed over the
// value put back, and Enter would then store a value nobody saw. It closes unposted, as Esc in it
// closes it, and opens again on the value put back where the editor is always shown.
void TcxEditingController::EditCancelled()
{
    if (!IsEditing() || hiding_)
        return;
    const vcl::Alive alive(EditingControl());   // the edited handlers may free the control
    HideEdit(false);
    if (alive)
        controller_->CheckEdit();
}

// Whatever takes the records away (the program's delete, a smaller record count, a filter that
// hides them) is a move off the edited record: the edit ends before the record goes, its accepted
// value stored in that record and no other, so no editor stays open over a record the control no
// longer shows, taking the keys. A refused value is told as the move off it tells it and stops the
// take, so the record stays with the editor open on it. An edit the take drops closes unposted.
void TcxEditingController::RecordsLeaving(const TcxRecordsLeavingInfo& info)
{
    if (!IsEditing() || hiding_ || preparing_)
        return;
    TcxCustomDataController* data = EditingControl()->DataController();
    if (!data || !info.Leaves(data->GetEditingRecordIndex()))
        return;
    const Hold held(this);
    HideEdit(!info.EditDropped);
    // An edit that could not end (its validation under way) keeps its record.
    if (held && IsEditing() && info.Leaves(data->GetEditingRecordIndex()))
        throw EAbort("");
}

void TcxEditingController::HideInplaceEditor(TcxCustomInplaceEditContainer* accepted)
{
    UnassignEditEvents();
    TcxCustomEdit* editor = inplaceEditor_;
    if (!editor)
        return;
    // The data the item keeps for the cell is the item's, which frees it when it likes: the
    // editor, kept for the next edit, is placed for it (and maybe closed again) before that edit
    // activates it.
    editor->ForgetEditData();
    // What the editor is given once hidden after an accepted edit (the word an input method
    // commits to its field after the focus left during a composition) is still the value of the
    // cell it edited: its item, while that is in the control, and its record, followed by the data
    // controller. The next edit that takes the editor takes its post event back.
    if (accepted) {
        TcxCustomDataController* data = EditingControl()->DataController();
        editor->OnPostEditValue = [this, alive = vcl::Alive(EditingControl()), item = accepted,
                                   cell = vcl::Alive(accepted->Membership()),
                                   record = data ? data->KeepRecord(editor->InplaceEditPosition.RecordIndex)
                                                 : std::make_shared<const int>(-1)](TObject* s) {
            if (cell)
                EditPostLateValue(s, item, *record);
        };
    }
    editor->SetModified(false);
    // The focus change's handlers may free the control (this controller with it) or the editor,
    // or open an edit of their own, which keeps the editor it took (the same one of the cache,
    // maybe).
    const Hold held(this);
    const vcl::Alive control(EditingControl());
    const vcl::Alive editorAlive(editor);
    {
        const cx::FlagScope noEditCheck(controller_->CheckEditAllowed, false, control);
        controller_->SetFocus();
    }
    if (held)
        inplaceEditor_ = nullptr;
    else if (!control || !editorAlive || editor == inplaceEditor_)
        return;
    editor->SetVisible(false);
    if (control && editorAlive && editor != inplaceEditor_)
        editor->SetRepositoryItem(nullptr);
}

void TcxEditingController::ItemRemoved(TcxCustomInplaceEditContainer* item)
{
    if (!item || item != editingItem_)
        return;
    // Closed as any edit is, when no step of it is under way ...
    SetEditingItem(nullptr);
    if (item != editingItem_)
        return;
    // ... and let go of otherwise: the step under way finds its hold broken and stops.
    editingItem_ = nullptr;
    HideInplaceEditor(nullptr);
}

// The value goes where the edit's own post and accept would have put it: into the record of the
// cell the editor edited. The focused record takes it as the accept does (posted, and the host told
// the cell was edited); another one, which the user left, or the focused one while the user edits
// another of its cells, takes it straight into its value. A
// record that went takes nothing, and neither does an item that cannot be edited any more.
void TcxEditingController::EditPostLateValue(TObject* sender, TcxCustomInplaceEditContainer* item, int recordIndex)
{
    auto* editor = dynamic_cast<TcxCustomEdit*>(sender);
    if (!editor || editor == inplaceEditor_ || hiding_ || recordIndex < 0)
        return;
    TcxEditingControl* control = EditingControl();
    TcxCustomDataController* data = control->DataController();
    if (!data || control->IsDestroying() || !item->CanEdit())
        return;
    // The data controller's and the host's handlers may free the control (this controller with it)
    // or the item with its row: the value goes on only as far as an accepted edit's would.
    const Hold held(this, item);
    // While another cell's edit is open the record's editing is that edit's: posting it would take
    // the open editor's text before the user accepted it (and end the editing it goes on with).
    if (recordIndex != data->GetFocusedRecordIndex() || IsEditing()) {
        data->SetValue(recordIndex, item->DataItemIndex(), editor->EditValue());
        return;
    }
    if (!data->SetEditValue(item->DataItemIndex(), editor->EditValue(), item->EditingValueSource) || !held)
        return;
    data->PostEditingData();
    if (held && controller_->IsImmediatePost())
        data->Post(false);
    if (!held)
        return;
    control->DoEdited(item);
    if (held && controller_->FocusedItem() == item && !IsEditing())
        controller_->RefreshFocusedCellViewInfo(item);
}

void TcxEditingController::EditorFreed(TComponent* editor)
{
    if (!editor)
        return;
    // A repository item the hooks' properties belong to took them along; an editor that carried
    // them is not touched any more, a repository item's properties it used get theirs back.
    if (hooks_ && editor == hooks_->repositoryItem) {
        hooks_->repositoryItem = nullptr;
        hooks_->properties = nullptr;
    }
    if (hooks_ && editor == hooks_->editor) {
        hooks_->editorAlive = vcl::Alive();
        UnassignEditEvents();
    }
    if (editor == inplaceEditor_) {
        TcxCustomInplaceEditContainer* item = editingItem_;
        inplaceEditor_ = nullptr;
        editingItem_ = nullptr;
        if (item && !EditingControl()->IsDestroying())
            controller_->RefreshFocusedCellViewInfo(item);
    }
    if (auto* edit = dynamic_cast<TcxCustomEdit*>(editor))
        editorCache_->ForgetEdit(edit);
}

void TcxEditingController::RemoveEdit(TcxCustomEditProperties* properties)
{
    if (properties && properties == GetEditingProperties())
        SetEditingItem(nullptr);
    if (properties)
        editorCache_->RemoveItem(properties);
}

// A memo open in a cell shows the bars its row was given meanwhile, a list the items: the editor
// the cache keeps for the item's properties is filled from them again. The host's change handlers
// the fill copies are kept behind the grid's hooks again, as when the editor opened.
void TcxEditingController::EditingPropertiesChanged(TcxCustomInplaceEditContainer* item)
{
    if (!item || item != editingItem_ || !inplaceEditor_ || preparing_ || hiding_ || !hooks_ || !hooks_->editorAlive ||
        hooks_->editor != inplaceEditor_)
        return;
    // An editor of a repository item edits with the item's own properties, changed in place.
    if (inplaceEditor_->RepositoryItem())
        return;
    TcxCustomEditProperties* properties = GetEditingProperties();
    const vcl::Alive alive(inplaceEditor_);
    if (!properties || editorCache_->RefillEdit(properties) != inplaceEditor_ || !alive)
        return;
    if (!hooks_ || hooks_->editor != inplaceEditor_)
        return;
    TcxCustomEditProperties* own = inplaceEditor_->ActiveProperties();
    hooks_->properties = own;
    hooks_->onChange = own->OnChange;
    hooks_->onEditValueChanged = own->OnEditValueChanged;
    AssignEditEvents();
}

void TcxEditingController::StartEditShowingTimer(TcxCustomInplaceEditContainer* item)
{
    StopEditShowingTimer();
    delayedShowItem_ = item;
    // The control's own: a control a handler freed stops it, and opens no editor after it went.
    editShowingTimer_ = new TcxTimer(EditingControl());
    editShowingTimer_->SetInterval(GetDblClickInterval());
    editShowingTimer_->SetOnTimer([this](TObject* sender) { EditShowingTimerHandler(sender); });
}

void TcxEditingController::StopEditShowingTimer()
{
    if (!editShowingTimer_)
        return;
    TcxTimer* timer = editShowingTimer_;
    editShowingTimer_ = nullptr;
    delayedShowItem_ = nullptr;
    timer->Free();
}

void TcxEditingController::EditShowingTimerHandler(TObject*)
{
    // The timer is freed inside its own handler: the timer unit defers the destruction of a timer
    // whose event is running.
    TcxCustomInplaceEditContainer* item = delayedShowItem_;
    StopEditShowingTimer();
    if (item)
        item->SetEditing(true);
    controller_->EditorOpenBeforePress = IsEditing();
}

// --- the editor's hooks

void TcxEditingController::EditKeyDown(TObject*, std::uint16_t& key, TShiftState shift)
{
    TcxEditingControl* control = EditingControl();
    // The key handler and the handlers of closing the editor (edited, value changed) may free the
    // control, this controller with it.
    const vcl::Alive alive(control);
    if (!vcl::Fire(control, control->OnKeyDown, control, key, shift) || key == 0)
        return;
    controller_->BeforeEditKeyDown(key, shift);   // a typed spin value may be posted and the row left
    if (!control->ScrollingContent() && controller_->IsKeyForController(key, shift))
        controller_->MakeFocusedItemVisible();
    switch (key) {
    case vkReturn:
        HideEdit(true);
        if (controller_->GetGoToNextCellOnEnter()) {
            {
                controller_->CellMovesOnly = true;
                const vcl::UndoScope moved(alive, [this] { controller_->CellMovesOnly = false; });
                controller_->KeyDown(key, shift);
            }
            ShowEdit(nullptr);
        } else
            controller_->CheckEdit();
        key = 0;
        break;
    case vkEscape: {
        // A changed editor spends the key on giving the cell its value back. An unchanged one
        // only closes: a record in its editing state stays so, and its cancel is the control's
        // next Esc. The key is spent too when the control claims Esc (CM_WANTSPECIALKEY: it has
        // something Esc ends, the record's change): it took the key from the form's menu and
        // Cancel button, and the innermost thing it ends is the editor. Otherwise the key goes on
        // to the form.
        const bool modified = inplaceEditor_ && inplaceEditor_->ModifiedAfterEnter();
        HideEdit(false);
        if (alive)
            controller_->CheckEdit();
        if (!alive) {
            key = 0;   // spent on a control that went
            return;
        }
        if (modified)
            key = 0;
        else if (control->Perform(CM_WANTSPECIALKEY, key) != 0)
            key = 0;
        break;
    }
    case vkDelete:
        if (OnlyCtrl(shift)) {
            controller_->KeyDown(key, shift);
            key = 0;
        }
        break;
    default:
        break;
    }
}

void TcxEditingController::EditKeyPress(TObject*, char16_t& key)
{
    TcxEditingControl* control = EditingControl();
    // The handler may free the control, this controller with it.
    const bool alive = vcl::Fire(control, control->OnKeyPress, control, key);
    if (key == 27)
        key = 0;
    if (alive)
        controller_->MakeFocusedItemVisible();
}

void TcxEditingController::EditKeyUp(TObject*, std::uint16_t& key, TShiftState shift)
{
    TcxEditingControl* control = EditingControl();
    (void)vcl::Fire(control, control->OnKeyUp, control, key, shift);
}

void TcxEditingController::EditAfterKeyDown(TObject*, std::uint16_t& key, TShiftState shift)
{
    if (controller_->IsKeyForController(key, shift))
        controller_->KeyDown(key, shift);
}

void TcxEditingController::EditChanged(TObject* sender)
{
    // The host's handler of the editor may free the control, this controller with it.
    const TNotifyEvent own = hooks_ ? hooks_->onChange : TNotifyEvent();
    if (vcl::Fire(EditingControl(), own, sender))
        EditingControl()->DoEditChanged(editingItem_);
}

void TcxEditingController::EditValueChanged(TObject* sender)
{
    const TNotifyEvent own = hooks_ ? hooks_->onEditValueChanged : TNotifyEvent();
    if (vcl::Fire(EditingControl(), own, sender))
        EditingControl()->DoEditValueChanged(editingItem_);
}

void TcxEditingController::EditEditing(TObject*, bool& canEdit)
{
    askingToEdit_ = true;
    const vcl::UndoScope asked(EditingControl(), [this] { askingToEdit_ = false; });
    canEdit = editingItem_ && editingItem_->CanInitEditing();
}

void TcxEditingController::EditDblClick(TObject*) { controller_->DoEditDblClick(); }

void TcxEditingController::EditEnter(TObject*)
{
    if (!controller_->Focused()) {
        controller_->SetFocusedFlag(true);
        controller_->ControlFocusChanged();
    }
}

void TcxEditingController::EditExit(TObject*)
{
    // The handlers of the closing editor may free the control, this controller with it.
    const vcl::Alive alive(EditingControl());
    if (GetHideEditOnExit()) {
        {
            // An editor that fails to close keeps the focus.
            vcl::UndoScope failed(alive, [this] {
                if (!IsEditing() || !inplaceEditor_)
                    return;
                if (inplaceEditor_->CanFocus())
                    inplaceEditor_->SetFocus();
                exitFailed_ = true;
            });
            HideEdit(!controller_->GetCancelEditingOnExit());
            failed.Dismiss();
        }
    }
    EditingControl()->DoExit();
}

void TcxEditingController::EditFocusChanged(TObject*)
{
    TcxEditingControl* control = EditingControl();
    controller_->SetFocusedFlag(control->Focused() || (IsEditing() && inplaceEditor_ && inplaceEditor_->IsEditFocused()));
    control->ViewInfo()->UpdateSelection();
}

// ---- hot track ----------------------------------------------------------------------------------

TcxHotTrackController::TcxHotTrackController(TcxEditingControl* control)
    : control_(control)
{
    cellHintWindow_.OnGone([this] { hintWindowClass_ = nullptr; });
    shownHintWindow_.OnGone([this] {
        // Its hint went with it: the next one shows in a window of its own.
        HintShown = false;
        if (cellHintTimer_)
            cellHintTimer_->SetEnabled(false);
    });
    ResetTimer();
}

TcxHotTrackController::~TcxHotTrackController()
{
    // Nothing freed from here on is a part that went by another road.
    shownHintWindow_.Release();
    cellHintTimer_.Free();
    cellHintWindow_.Free();
}

TcxTimer* TcxHotTrackController::HintTimer()
{
    if (!cellHintTimer_) {
        // The control's own: a control a handler freed stops it, and shows no hint after it went.
        cellHintTimer_ = new TcxTimer(control_);
    }
    return cellHintTimer_;
}

void TcxHotTrackController::SetShownHintWindow(THintWindow* window)
{
    shownHintWindow_ = window;
}

THintWindow* TcxHotTrackController::CellHintWindow()
{
    // A new application hint window class replaces the window.
    THintWindowClass cls = Application->HintWindowClass ? Application->HintWindowClass
                                                        : THintWindowClass::Of<THintWindow>();
    if (cellHintWindow_ && hintWindowClass_ != cls.Meta())
        cellHintWindow_.Free();   // a shown hint is forgotten as it goes
    if (!cellHintWindow_) {
        cellHintWindow_ = cls.Create(nullptr);
        cellHintWindow_->SetColor(Application->HintColor);
        // The hint lies over the cell it belongs to: the mouse goes on to the control below, as
        // for a window that answers HTTRANSPARENT.
        cellHintWindow_->HandleNeeded();
        cellHintWindow_->Peer()->setAttribute(Qt::WA_TransparentForMouseEvents);
        hintWindowClass_ = cls.Meta();
    }
    return cellHintWindow_;
}

bool TcxHotTrackController::HintVisible() const
{
    return shownHintWindow_ && shownHintWindow_->HandleAllocated() && shownHintWindow_->Visible();
}

void TcxHotTrackController::ResetTimer()
{
    TcxTimer* timer = HintTimer();
    timer->SetEnabled(false);
    timer->SetInterval(static_cast<unsigned>(std::max(Application->HintPause, 1)));
    timer->SetOnTimer([this](TObject* sender) { TimerShowHint(sender); });
}

void TcxHotTrackController::SetHotElement(TObject* element, const TPoint& p)
{
    if (control_->IsLocked()) {
        Clear();
        return;
    }
    if (element != HotElement) {
        HintOwner = HotElement;
        if (auto* old = dynamic_cast<IcxHotTrackElement*>(HotElement))
            old->UpdateHotTrackState(cxInvalidPoint);
        if (auto* hot = dynamic_cast<IcxHotTrackElement*>(element))
            hot->UpdateHotTrackState(p);
    } else if (p != HotPoint) {
        if (auto* hot = dynamic_cast<IcxHotTrackElement*>(element))
            hot->UpdateHotTrackState(p);
    }
    HotPoint = p;
    HotElement = element;
    if (element != HintOwner)
        CancelHint();
    if (HintNeeded())
        InternalShowHint();
}

void TcxHotTrackController::CheckDestroyingElement(TObject* element)
{
    if (!element || (element != HotElement && element != HintOwner))
        return;
    if (element == HintOwner) {
        CancelHint();
        HintOwner = nullptr;
    }
    if (element == HotElement)
        HotElement = nullptr;
    SetHotElement(nullptr, cxInvalidPoint);
}

bool TcxHotTrackController::CanShowHint()
{
    if (!HintsAllowed || control_->Controller()->MouseButtonDown)
        return false;
    if (TCustomForm* form = GetParentForm(control_)) {
        if (!Application->Active() || !form->Active())
            return false;
    }
    if (control_->IsDesigning() || control_->Dragging() || control_->DragAndDropState() != ddsNone)
        return false;
    TcxEditingController* editing = control_->EditingController();
    return !(editing->IsEditing() && HotElement &&
             HotElement == control_->Controller()->GetFocusedCellViewInfo(editing->EditingItem()));
}

bool TcxHotTrackController::HintNeeded()
{
    auto* element = dynamic_cast<IcxHotTrackElement*>(HotElement);
    if (!element || !CanShowHint())
        return false;
    THintWindow* window = CellHintWindow();
    HintText.clear();
    TcxScreenCanvas* canvas = cxScreenCanvas();
    const vcl::UndoScope dormant(vcl::Unwatched(), [canvas] { canvas->Dormant(); });
    bool needHint = false;
    bool isMultiLine = false, atCursor = false;
    TRect textRect;
    needHint = element->IsNeedHint(canvas, HotPoint, HintText, isMultiLine, textRect, atCursor);
    if (needHint)
        control_->DoGetCellHint(HotElement, HintText, needHint);
    if (needHint) {
        TPoint origin = control_->ClientToScreen(element->GetOrigin());
        if (atCursor)
            origin.Y += gdi::GetSystemMetrics(SM_CYCURSOR);
        if (dynamic_cast<TcxEditCellViewInfo*>(HotElement)) {
            --origin.X;
            --origin.Y;
        }
        window->Font()->Assign(canvas->GetFont());
        HintBounds = cxRectOffset(window->CalcHintRect(Screen->Width(), HintText), origin.X, origin.Y);
    }
    return needHint;
}

void TcxHotTrackController::InternalShowHint()
{
    if (HintVisible() || HintOwner == HotElement)
        return;
    THintInfo info;
    THintWindow* window = CellHintWindow();
    TRect bounds = HintBounds;
    if (!cxProcessControlHintInfo(info, window, control_, HintText, bounds))
        return;
    DoShowHint();
    HintOwner = HotElement;
    HintShown = true;
    HintText = info.HintStr;
    HintBounds = bounds;
    SetShownHintWindow(window);
    cxActivateHint(window, HintBounds, HintText);
    TcxTimer* timer = HintTimer();
    timer->SetEnabled(false);
    timer->SetOnTimer([this](TObject* sender) { TimerHideHint(sender); });
    if (info.HideTimeout > 0) {
        timer->SetInterval(static_cast<unsigned>(info.HideTimeout));
        timer->SetEnabled(true);
    }
}

void TcxHotTrackController::InternalHideHint()
{
    if (!HintVisible())
        return;
    // The hint's handlers may free the control, this controller with it.
    const vcl::UndoScope hidden(control_, [this] {
        HintShown = false;
        // A handler may have freed the window meanwhile: it was forgotten as it went.
        if (shownHintWindow_)
            shownHintWindow_->SetVisible(false);
        ResetTimer();
    });
    DoHideHint();
}

// ---- hit test -----------------------------------------------------------------------------------

void TcxCustomHitTestController::ReCalculate() { ReCalculate(HitPoint); }

void TcxCustomHitTestController::ReCalculate(const TPoint& p)
{
    ClearState();
    TcxEditingControl* control = controller_->EditingControl();
    if (control->IsLocked())
        return;
    HitPoint = p;
    if (control->ViewInfo()->IsDirty)
        control->LayoutChanged();
    DoCalculate();
}

void TcxCustomHitTestController::RecalculateOnMouseEvent(int x, int y, TShiftState shift)
{
    RestingPoint = x == -1 && y == -1 ? cxInvalidPoint : controller_->EditingControl()->ClientToScreen(TPoint{x, y});
    HitShift = shift;
    hitCodes_ |= 1;
    const vcl::UndoScope mouseEvent(controller_->EditingControl(), [this] { hitCodes_ &= ~std::uint64_t(1); });
    ReCalculate(TPoint{x, y});
}

void TcxCustomHitTestController::DoCalculate()
{
    TcxCustomControlViewInfo* viewInfo = controller_->EditingControl()->ViewInfo();
    for (int i = 0; i < viewInfo->CellCount(); ++i) {
        TcxEditCellViewInfo* cell = viewInfo->Cells(i);
        if (cell->Visible && cxRectPtIn(cell->VisibleBounds, HitPoint)) {
            SetHitTestItem(cell);
            return;
        }
    }
    SetHitTestItem(nullptr);
}

void TcxCustomHitTestController::SetHitTestItem(TObject* item)
{
    TObject* previous = hitTestItem_;
    hitTestItem_ = item;
    if (IsMouseEvent()) {
        TcxHotTrackController* hot = controller_->HotTrackController();
        hot->HintsAllowed = CanShowHint(item);
        hot->SetHotElement(item, HitPoint);
    }
    if (item != previous)
        HitTestItemChanged(previous);
}

bool TcxCustomHitTestController::CanShowHint(TObject*)
{
    IcxEditingControlOptions* options = controller_->EditingControl()->GetOptions();
    return options->GetOptionsBehavior()->CellHints();
}

void TcxCustomHitTestController::DestroyingItem(TObject* item)
{
    if (item == hitTestItem_) {
        hitTestItem_ = nullptr;
        ClearState();
    }
    controller_->HotTrackController()->CheckDestroyingElement(item);
}

// ---- cell navigator -----------------------------------------------------------------------------

TcxCustomInplaceEditContainer* TcxCustomCellNavigator::SelectCell(bool forward, bool nextRow, int& cell, int& row)
{
    const int startCell = cell;
    for (int guard = 0; guard < 1 << 16; ++guard) {
        for (;;) {
            TcxCustomInplaceEditContainer* item = GetCellContainer(row, cell);
            if (!item)
                break;
            if (item->CanFocus() && item->CanTabStop())
                return item;
            cell += cxIntOffs[forward];
        }
        cell = startCell;
        const int prevRow = row;
        if (controller_->GetFocusCellOnCycle() && !nextRow)
            CalcNextRow(forward, row, cell);
        if (row == prevRow)
            return nullptr;
        if (GetCount(row) == 0 && MayFocusedEmptyRow(row))
            return nullptr;
        cell = forward ? 0 : GetCount(row) - 1;
    }
    return nullptr;
}

void TcxCustomCellNavigator::FocusNextCell(bool forward, bool nextRow, TShiftState shift)
{
    int row = 0, cell = 0, rowCount = 0;
    Init(row, cell, rowCount);
    int newRow = row, newCell = cell;
    if (nextRow)
        CalcNextRow(forward, newRow, newCell);
    else
        newCell = cell + cxIntOffs[forward];
    SelectCell(forward, nextRow, newCell, newRow);
    const int count = GetCount(newRow);
    if ((newCell < 0 || newCell >= count) && !(count == 0 && MayFocusedEmptyRow(newRow))) {
        newRow = row;
        newCell = cell;
    }
    if (newRow != row || newCell != cell)
        SetFocusCell(newRow, newCell, shift);
}

void TcxCustomCellNavigator::KeyDown(std::uint16_t& key, TShiftState shift)
{
    switch (key) {
    case vkTab:
        FocusNextCell(!shift.Contains(ssShift), TabMovesRow, shift);
        key = 0;
        break;
    case vkReturn:
    case vkF2:
        if (TcxCustomInplaceEditContainer* item = controller_->FocusedItem(); item && NoShift(shift)) {
            item->SetEditing(true);
            if (controller_->EditingController()->IsEditing())
                key = 0;
        }
        break;
    case vkLeft:
    case vkRight:
        FocusNextCell(key == vkRight, false, shift);
        key = 0;
        break;
    case vkUp:
    case vkDown:
        FocusNextCell(key == vkDown, true, shift);
        key = 0;
        break;
    default:
        break;
    }
}

void TcxCustomCellNavigator::DoKeyPress(char16_t& key)
{
    if (SkipNextKeyPress)
        SkipNextKeyPress = false;
    else
        KeyPress(key);
}

void TcxCustomCellNavigator::KeyPress(char16_t& key)
{
    if (IsEditStartChar(key) && controller_->FocusedItem()) {
        controller_->EditingController()->ShowEdit(controller_->FocusedItem(), key);
        key = 0;
    }
}

// ---- control controller -------------------------------------------------------------------------

TcxCustomControlController::TcxCustomControlController(TcxEditingControl* owner) : owner_(owner) {}

TcxCustomControlController::~TcxCustomControlController()
{
    FreeAndNil(navigator_);
    FreeAndNil(editingController_);
    FreeAndNil(hotTrackController_);
    FreeAndNil(hitTestController_);
}

TcxEditingController* TcxCustomControlController::EditingController()
{
    if (!editingController_)
        editingController_ = owner_->GetEditingControllerClass().Create(this);
    return editingController_;
}

TcxCustomHitTestController* TcxCustomControlController::HitTestController()
{
    if (!hitTestController_)
        hitTestController_ = owner_->GetHitTestControllerClass().Create(this);
    return hitTestController_;
}

TcxHotTrackController* TcxCustomControlController::HotTrackController()
{
    if (!hotTrackController_)
        hotTrackController_ = owner_->GetHotTrackControllerClass().Create(owner_);
    return hotTrackController_;
}

TcxCustomCellNavigator* TcxCustomControlController::Navigator()
{
    if (!navigator_)
        navigator_ = GetNavigatorClass().Create(this);
    return navigator_;
}

TcxCustomCellNavigatorClass TcxCustomControlController::GetNavigatorClass() const
{
    return TcxCustomCellNavigatorClass::Of<TcxCustomCellNavigator>();
}

TcxCustomDataController* TcxCustomControlController::DataController() const { return owner_->DataController(); }

// --- options

bool TcxCustomControlController::GetAlwaysShowEditor()
{
    return owner_->GetOptions()->GetOptionsBehavior()->AlwaysShowEditor();
}

bool TcxCustomControlController::GetCancelEditingOnExit()
{
    const TcxDataControllerEditState state =
        DataController()->GetEditState() * TcxDataControllerEditState{dceInsert, dceChanging, dceModified};
    return owner_->GetOptions()->GetOptionsData()->CancelOnExit && state == TcxDataControllerEditState{dceInsert};
}

bool TcxCustomControlController::GetFocusCellOnCycle()
{
    return owner_->GetOptions()->GetOptionsBehavior()->FocusCellOnCycle();
}

bool TcxCustomControlController::GetGoToNextCellOnEnter()
{
    return owner_->GetOptions()->GetOptionsBehavior()->GoToNextCellOnEnter();
}

bool TcxCustomControlController::GetGoToNextCellOnTab()
{
    return owner_->GetOptions()->GetOptionsBehavior()->GoToNextCellOnTab();
}

bool TcxCustomControlController::GetImmediateEditor()
{
    TcxControlOptionsBehavior* b = owner_->GetOptions()->GetOptionsBehavior();
    return (b->ImmediateEditor() || b->AlwaysShowEditor()) && owner_->DragMode == dmManual;
}

// --- focus of items and records

void TcxCustomControlController::SetFocusedItem(TcxCustomInplaceEditContainer* item)
{
    TcxEditingController* editing = EditingController();
    if (editing->IsEditing() && editing->EditingItem() != item) {
        editing->HideEdit(true);
    }
    if (item && !item->CanFocus())
        return;
    if (item != focusedItem_) {
        TcxCustomInplaceEditContainer* prev = focusedItem_;
        focusedItem_ = item;
        FocusedItemChanged(prev);
    } else if (item)
        MakeFocusedItemVisible();
    PostCheckEdit();
}

void TcxCustomControlController::FocusedItemChanged(TcxCustomInplaceEditContainer* prevItem)
{
    if (owner_->IsLoading() || owner_->IsDestroying())
        return;
    CancelIncSearching();
    MakeFocusedItemVisible();
    TcxEditCellViewInfo* prevCell = prevItem ? GetFocusedCellViewInfo(prevItem) : nullptr;
    TcxEditCellViewInfo* cell = focusedItem_ ? GetFocusedCellViewInfo(focusedItem_) : nullptr;
    if (prevCell != cell && !SuppressCellRefresh) {
        if (prevCell) {
            prevCell->Refresh(false);
            owner_->InvalidateRect(prevCell->Bounds, false);
        }
        if (cell) {
            cell->Refresh(false);
            owner_->InvalidateRect(cell->Bounds, false);
        }
    }
    Navigator()->Refresh();
}

int TcxCustomControlController::GetFocusedRecordIndex() { return DataController()->GetFocusedRecordIndex(); }

int TcxCustomControlController::GetRecordCount() { return DataController()->GetRecordCount(); }

bool TcxCustomControlController::ChangeFocusedRecordIndex(int recordIndex)
{
    return DataController()->ChangeFocusedRecordIndex(recordIndex);
}

bool TcxCustomControlController::SetFocusedRecordIndex(int recordIndex)
{
    if (recordIndex < 0 || recordIndex >= GetRecordCount())
        return false;
    // The focused-record handlers may free the control, this controller with it.
    const vcl::Alive alive(EditingControl());
    if (!CanFocusedRecordIndex(recordIndex) || !ChangeFocusedRecordIndex(recordIndex) || !alive)
        return false;
    const bool result = GetFocusedRecordIndex() == recordIndex;
    if (result)
        MakeFocusedRecordVisible();
    return result;
}

void TcxCustomControlController::SetFocusedRecordItem(int recordIndex, TcxCustomInplaceEditContainer* item)
{
    EditingController()->HideEdit(true);
    // The cells are refreshed again once the editor is checked; the check waits for the move.
    const vcl::UndoScope refresh(EditingControl(), [this] { SuppressCellRefresh = false; });
    {
        CheckEditAllowed = false;
        const vcl::UndoScope allow(EditingControl(), [this] { CheckEditAllowed = true; });
        SuppressCellRefresh = recordIndex == GetFocusedRecordIndex();
        SetFocusedRecordIndex(recordIndex);
        SuppressCellRefresh = SuppressCellRefresh && item == focusedItem_;
        SetFocusedItem(item);
    }
    CheckEdit();
}

// Every move of the focused record ends here, whatever made it: a key, a click, a navigator's
// button, the program's call or a change of the data. The record it moved to is shown here, once,
// so that what the user types next goes into an editor on it.
void TcxCustomControlController::FocusedRecordChanged(int, int)
{
    TcxEditingController* editing = EditingController();
    // The closing editor's handlers and those of the scroll may free the control.
    if (editing->GetHideEditOnFocusedRecordChange()) {
        editing->HideEdit(true);
    }
    if (!owner_->IsLoading() && !owner_->IsDestroying()) {
        MakeFocusedRecordVisible();
    }
    CheckEdit();
    editing->UpdateEditValue();
}

TcxEditCellViewInfo* TcxCustomControlController::GetFocusedCellViewInfo(TcxCustomInplaceEditContainer* item)
{
    if (!item)
        return nullptr;
    TcxCustomControlViewInfo* viewInfo = owner_->ViewInfo();
    const int record = GetFocusedRecordIndex();
    for (int i = 0; i < viewInfo->CellCount(); ++i) {
        TcxEditCellViewInfo* cell = viewInfo->Cells(i);
        if (cell->Item == item && cell->RecordIndex == record)
            return cell;
    }
    return nullptr;
}

TcxEditCellViewInfo* TcxCustomControlController::GetEditingViewInfo()
{
    return GetFocusedCellViewInfo(EditingController()->EditingItem());
}

void TcxCustomControlController::RefreshFocusedCellViewInfo(TcxCustomInplaceEditContainer* item)
{
    if (SuppressCellRefresh)
        return;
    if (TcxEditCellViewInfo* cell = GetFocusedCellViewInfo(item))
        if (cell->Refresh(true))
            owner_->LayoutChanged();
}

void TcxCustomControlController::RefreshFocusedRecord()
{
    bool heightChanged = false;
    rtl::ChangeInUpdate(
        *owner_,
        [&] {
            for (int i = 0; i < owner_->ItemCount() && !heightChanged; ++i)
                if (TcxEditCellViewInfo* cell = GetFocusedCellViewInfo(owner_->Items(i)))
                    heightChanged = cell->Refresh(true);
        },
        [this] { owner_->CancelUpdate(); });
    if (heightChanged && !owner_->IsLocked()) {
        owner_->BeforeUpdate();
        owner_->LayoutChanged();
    }
}

void TcxCustomControlController::UpdateRecord(int) { EditingController()->UpdateEditValue(); }

// --- edit checks

void TcxCustomControlController::CheckEdit()
{
    CheckEditPending = false;
    if (CheckEditAllowed && GetAlwaysShowEditor())
        EditingController()->ShowEdit(nullptr);
}

void TcxCustomControlController::PostCheckEdit()
{
    if (CheckEditAllowed)
        CheckEditPending = true;
}

void TcxCustomControlController::ProcessCheckEditPost()
{
    if (CheckEditPending)
        CheckEdit();
}

void TcxCustomControlController::PostShowEdit()
{
    if (!EditingController()->IsEditing() && (GetImmediateEditor() || GetAlwaysShowEditor()) &&
        owner_->DragAndDropState() == ddsNone && HitTestController()->IsItemEditCell())
        PostCheckEdit();
}

bool TcxCustomControlController::IsKeyForController(std::uint16_t key, TShiftState)
{
    if (key == vkTab)
        return GetGoToNextCellOnTab();
    return key == vkEscape || key == vkPrior || key == vkNext || (key >= vkLeft && key <= vkDown) ||
           key == vkInsert;
}

// --- keys

void TcxCustomControlController::KeyDown(std::uint16_t& key, TShiftState shift)
{
    if (!CellMovesOnly) {
        if (GetIsIncSearching())
            key = IncSearchKeyDown(key, shift);
        Navigator()->KeyDown(key, shift);
    }
    switch (key) {
    case vkTab:
        if (GetGoToNextCellOnTab() && (NoShift(shift) || OnlyShift(shift))) {
            Navigator()->FocusNextCell(NoShift(shift), Navigator()->TabMovesRow, shift);
            key = 0;
        }
        break;
    case vkReturn:
        if (GetGoToNextCellOnEnter() && (NoShift(shift) || OnlyShift(shift)))
            Navigator()->FocusNextCell(NoShift(shift), Navigator()->EnterMovesRow, shift);
        break;
    case vkEscape:
        DataController()->Cancel();
        break;
    case vkPrior:
    case vkNext:
        DoNextPage(key == vkNext, shift);
        break;
    default:
        break;
    }
}

void TcxCustomControlController::KeyPress(char16_t& key)
{
    if (SkipNextKeyPress) {
        SkipNextKeyPress = false;
        return;
    }
    IncSearchKeyPress(key);
    Navigator()->DoKeyPress(key);
}

bool TcxCustomControlController::IncSearchTakesTypedText()
{
    TcxCustomInplaceEditContainer* item = GetItemForIncSearching();
    if (!item || !item->CanIncSearch())
        return false;
    const TcxDataControllerEditState state = DataController()->GetEditState();
    return !state.Contains(dceInsert) && !state.Contains(dceEdit);
}

bool TcxCustomControlController::IncSearchKeyPress(char16_t& key)
{
    if (!IsIncSearchStartChar(key) || !IncSearchTakesTypedText())
        return false;
    if (key != vkBack) {
        // A character beyond the basic plane (rarer ideographs) comes as two key presses, one per
        // UTF-16 unit: the search takes the pair whole.
        const bool high = key >= 0xD800 && key <= 0xDBFF, low = key >= 0xDC00 && key <= 0xDFFF;
        std::u16string ch;
        if (low && pendingHighSurrogate_)
            ch += pendingHighSurrogate_;
        pendingHighSurrogate_ = high ? key : 0;
        if (!high) {
            ch += key;
            SetIncSearchingText(GetIncSearchingText() + Utf16ToUtf8(ch));
        }
    }
    key = 0;
    return true;
}

// --- incremental search

TcxCustomInplaceEditContainer* TcxCustomControlController::GetItemForIncSearching()
{
    TcxControlOptionsBehavior* b = owner_->GetOptions()->GetOptionsBehavior();
    if (b->IncSearch() && b->IncSearchItem())
        return b->IncSearchItem();
    return focusedItem_;
}

bool TcxCustomControlController::GetIsIncSearching() { return DataController()->Search()->Searching(); }

std::string TcxCustomControlController::GetIncSearchingText() { return DataController()->Search()->SearchText(); }

TcxCustomInplaceEditContainer* TcxCustomControlController::GetIncSearchingItem()
{
    TcxDataControllerSearch* search = DataController()->Search();
    if (!search->Searching())
        return nullptr;
    const int index = search->ItemIndex();
    return index >= 0 && index < owner_->ItemCount() ? owner_->Items(index) : nullptr;
}

void TcxCustomControlController::CancelIncSearching()
{
    DataController()->Search()->Cancel();
    if (TcxEditCellViewInfo* cell = GetFocusedCellViewInfo(GetItemForIncSearching())) {
        cell->Refresh(true);
        owner_->InvalidateRect(cell->Bounds, false);
    }
}

void TcxCustomControlController::SetIncSearchingText(const std::string& text)
{
    if (text == GetIncSearchingText())
        return;
    TcxCustomInplaceEditContainer* item = GetIsIncSearching() ? GetIncSearchingItem() : GetItemForIncSearching();
    if (!item)
        return;
    if (!text.empty())
        SearchLocate(item, text);
    else
        CancelIncSearching();
    if (TcxEditCellViewInfo* cell = GetFocusedCellViewInfo(GetItemForIncSearching())) {
        cell->Refresh(true);
        owner_->InvalidateRect(cell->Bounds, false);
    }
}

void TcxCustomControlController::SearchLocate(TcxCustomInplaceEditContainer* item, const std::string& text)
{
    DataController()->Search()->Locate(item->DataItemIndex(), text);
}

void TcxCustomControlController::SearchLocateNext(TcxCustomInplaceEditContainer*, bool forward)
{
    DataController()->Search()->LocateNext(forward);
}

std::uint16_t TcxCustomControlController::IncSearchKeyDown(std::uint16_t key, TShiftState shift)
{
    TcxCustomInplaceEditContainer* item = GetItemForIncSearching();
    if (!item)
        return key;
    switch (key) {
    case vkBack: {
        std::u16string text = Utf8ToUtf16(GetIncSearchingText());
        if (!text.empty())
            text.pop_back();
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
            text.pop_back();   // the whole character, not half of a pair
        SetIncSearchingText(Utf16ToUtf8(text));
        return 0;
    }
    case vkEscape:
        CancelIncSearching();
        return 0;
    case vkUp:
    case vkDown:
        if (OnlyCtrl(shift)) {
            SearchLocateNext(item, key == vkDown);
            return 0;
        }
        return key;
    default:
        return key;
    }
}

// --- mouse

void TcxCustomControlController::BeforeMouseDown(TMouseButton, TShiftState, int, int)
{
    EditorOpenBeforePress = EditingController()->IsEditing();
}

void TcxCustomControlController::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    const int prevRecord = GetFocusedRecordIndex();
    TcxCustomInplaceEditContainer* prevItem = focusedItem_;
    PressIsDoubleClick = shift.Contains(ssDouble);
    ClickOnFocusedCell = false;
    EditingController()->StopEditShowingTimer();
    TcxCustomHitTestController* hit = HitTestController();
    // A press on a part of the painted editor that reacts to the mouse (a spin button): the cell
    // is remembered by item and record, since focusing it lays the cells out anew.
    TcxCustomInplaceEditContainer* hotItem = nullptr;
    int hotRecord = -1;
    hit->RecalculateOnMouseEvent(x, y, shift);
    if (hit->IsItemEditCell()) {
        TcxEditCellViewInfo* cell = hit->GetEditCellViewInfo();
        const TPoint org = cell->GetCellOrg();
        if (cell->CellEditViewInfo && cell->CellEditViewInfo->IsHotTrack(TPoint{x - org.X, y - org.Y})) {
            hotItem = cell->Item;
            hotRecord = cell->RecordIndex;
        }
    }
    MouseDown(button, shift, x, y);
    hit->RecalculateOnMouseEvent(x, y, shift);
    if (button == mbMiddle || !hit->IsItemEditCell())
        return;
    TcxEditCellViewInfo* cell = hit->GetEditCellViewInfo();
    SetFocusedRecordItem(cell->RecordIndex, cell->Item);
    hit->RecalculateOnMouseEvent(x, y, shift);
    if (!hit->IsItemEditCell())
        return;
    cell = hit->GetEditCellViewInfo();
    const bool onHotPart = hotItem && cell->Item == hotItem && cell->RecordIndex == hotRecord;
    if (GetImmediateEditor() || onHotPart) {
        // The press goes into the editor only when it landed on such a part.
        if (button == mbLeft) {
            if (onHotPart)
                EditingController()->ShowEdit(cell->Item, shift, x, y);
            else
                EditingController()->ShowEdit(cell->Item, TShiftState{}, -1, -1);
        }
    } else {
        ClickOnFocusedCell = prevRecord == GetFocusedRecordIndex() && prevItem == focusedItem_ && focusedItem_;
        if (!ClickOnFocusedCell && focusedItem_ && GetIsIncSearching())
            CancelIncSearching();
    }
}

void TcxCustomControlController::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    MouseUp(button, shift, x, y);
    TcxCustomHitTestController* hit = HitTestController();
    TcxEditingController* editing = EditingController();
    if (ClickOnFocusedCell && !editing->IsEditing() && !PressIsDoubleClick && hit->IsItemEditCell() &&
        button == mbLeft)
        editing->StartEditShowingTimer(hit->GetEditCellViewInfo()->Item);
    hit->RecalculateOnMouseEvent(x, y, shift);
    if (!editing->IsEditing() && !PressIsDoubleClick && hit->IsItemEditCell() && GetImmediateEditor()) {
        editing->StopEditShowingTimer();
        if (button == mbLeft)
            editing->ShowEdit(hit->GetEditCellViewInfo()->Item);
    }
}

void TcxCustomControlController::DoMouseMove(TShiftState shift, int x, int y)
{
    MouseMove(shift, x, y);
    HitTestController()->RecalculateOnMouseEvent(x, y, shift);
}

void TcxCustomControlController::MouseEnter() { HitTestController()->ReCalculate(); }

void TcxCustomControlController::MouseLeave()
{
    HideHint();
    HitTestController()->RecalculateOnMouseEvent(-1, -1, {});
    HitTestController()->SetHitTestItem(nullptr);
    HitTestController()->RestingPoint = cxInvalidPoint;
}

void TcxCustomControlController::DoEditDblClick() { owner_->DblClick(); }

// --- focus of the control

bool TcxCustomControlController::HasFocusedControls()
{
    TcxCustomEdit* editor = EditingController()->InplaceEditor();
    return editor && editor->IsEditFocused();
}

void TcxCustomControlController::FocusChanged()
{
    TcxEditingController* editing = EditingController();
    TcxCustomEdit* editor = editing->InplaceEditor();
    const bool focused = owner_->Focused() || (editing->IsEditing() && editor && editor->IsEditFocused());
    if (focused) {
        CheckEdit();
        editor = editing->InplaceEditor();
        if (editing->IsEditing() && editor && GetAlwaysShowEditor() && !editor->IsEditFocused() &&
            editor->CanFocus())
            editor->SetFocus();
        else if (!editor || editor->IsEditFocused() || GetAlwaysShowEditor()) {
            if (GetAlwaysShowEditor() && !editing->IsEditing() && GetImmediateEditor())
                editing->ShowEdit(nullptr);
        } else if (!editing->EditPreparing())   // an editor being prepared has not had the focus yet
            editing->HideEdit(true);
    }
    if (focused != focused_) {
        focused_ = focused;
        ControlFocusChanged();
    }
}

void TcxCustomControlController::ControlFocusChanged()
{
    if (!focused_ && EditingController()->GetHideEditOnExit())
        EditingController()->HideEdit(true);
    owner_->ViewInfo()->UpdateSelection();
}

void TcxCustomControlController::DoExit()
{
    TcxCustomDataController* dc = DataController();
    if (GetCancelEditingOnExit())
        dc->Cancel();
    else {
        dc->PostEditingData();
        if (IsImmediatePost())
            dc->Post(false);
    }
}

bool TcxCustomControlController::MayFocus()
{
    TcxEditingController* editing = EditingController();
    if (owner_->Focused() && editing->IsEditing() && editing->InplaceEditor())
        return !(GetAlwaysShowEditor() || !editing->InplaceEditor()->ValidateEdit(true));
    return true;
}

void TcxCustomControlController::SetFocus()
{
    TcxEditingController* editing = EditingController();
    if (editing->CanRemoveEditFocus()) {
        if (owner_->CanFocusEx() && owner_->IsFocused() && !owner_->Focused())
            owner_->SetFocus();
    }
    PostCheckEdit();
}

// --- painting, layout and the rest

void TcxCustomControlController::BeforePaint() { EditingController()->CheckEditUpdatePost(); }

void TcxCustomControlController::AfterPaint() { ProcessCheckEditPost(); }

void TcxCustomControlController::BehaviorChanged() { owner_->ViewInfo()->UpdateSelection(); }

void TcxCustomControlController::Clear()
{
    HitTestController()->ClearState();
    HotTrackController()->Clear();
}

void TcxCustomControlController::Reset()
{
    EditingController()->PostEditUpdate();
    HitTestController()->ClearState();
    HitTestController()->ForgetHitTestItem();
    HotTrackController()->Clear();
}

void TcxCustomControlController::ViewInfoChanged()
{
    if (TcxCustomControlViewInfo* viewInfo = owner_->ViewInfo())
        viewInfo->IsDirty = true;
    HitTestController()->ForgetHitTestItem();
    HotTrackController()->SetHotElement(nullptr, HitTestController()->HitPoint);
}

void TcxCustomControlController::LayoutCalculated()
{
    // Locked (a layout pass of the control's own), the end of the lock lays out and comes here
    // again; a held button or a drag keeps the hot element its own way; a layout that is dirty
    // again waits for the one it owes.
    TcxCustomHitTestController* hit = HitTestController();
    TcxCustomControlViewInfo* viewInfo = owner_->ViewInfo();
    if (layoutHotTracking_ || hit->RestingPoint == cxInvalidPoint || MouseButtonDown || owner_->IsLocked() ||
        owner_->DragAndDropState() != ddsNone || !viewInfo || viewInfo->IsDirty)
        return;
    layoutHotTracking_ = true;
    const vcl::UndoScope done(owner_, [this] { layoutHotTracking_ = false; });
    const TPoint resting = owner_->ScreenToClient(hit->RestingPoint);
    hit->RecalculateOnMouseEvent(resting.X, resting.Y, hit->HitShift);
}

void TcxCustomControlController::HideHint() { HotTrackController()->CancelHint(); }

void TcxCustomControlController::WndProc(TMessage& message)
{
    // The mouse captured for a press went elsewhere (an editor the press opened took the press
    // and takes its release, a box the press showed, the press's release): no button is held on
    // the control any more, whichever window gets the release.
    if (message.Msg == WM_CAPTURECHANGED && reinterpret_cast<HWND>(message.LParam) != owner_->Handle())
        MouseButtonDown = false;
    // An input method's text is typed text: where typed characters search, its characters come
    // as WM_CHARs to the search; elsewhere the editor opens to take the composition, as it opens
    // for a typed key, the word in place of the key.
    if (message.Msg == wmImeStartComposition && !IncSearchTakesTypedText())
        EditingController()->ShowEditForText(nullptr);
}

} // namespace cx

