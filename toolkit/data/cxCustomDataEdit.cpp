// Record editing through the provider, and the controller's focus, navigation, bookmark,
// selection, sorting, comparison and filter entry points.
#include <algorithm>

#include "platform/rtl/CallOut.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/data/cxCustomData.h"
#include "toolkit/data/cxTextSearch.h"

namespace cx {

// --- provider --------------------------------------------------------------------------------------
bool TcxCustomDataProvider::CanDelete() const { return controller_->GetFilteredRecordCount() > 0; }

// Ends the edit without storing or announcing anything. Post uses it directly once the values are
// safely in place, while DropEditing wraps it for the cases that must tell the controller's
// listeners.
void TcxCustomDataProvider::ResetEditing()
{
    // The sign is tested before GetNewItemRecordIndex is called because that call allocates a slot
    // when none exists, and ending the edit of an ordinary record must not create one.
    if (editingRecordIndex_ != cxNoEditingRecord && editingRecordIndex_ < 0 &&
        editingRecordIndex_ == controller_->GetNewItemRecordIndex()) {
        // Dropping the new-item record's values frees its slot; the controller makes a fresh one
        // on next use, so the slot cannot be shared with another internal record meanwhile.
        controller_->DataStorage()->DeleteRecord(editingRecordIndex_);
        // The controller must forget the index together with the deleted record, otherwise
        // GetNewItemRecordIndex would go on handing out a record that is gone.
        controller_->DataStorageClearNewItem();
    }
    // Going through the setter rather than assigning the member also frees the copy kept for
    // Cancel.
    SetEditingRecordIndex(cxNoEditingRecord);
    editingBefore_ = editingAfter_ = cxNoEditingRecord;
    inserting_ = false;
    ResetChanging();
    ResetModified();
}

void TcxCustomDataProvider::DropEditing()
{
    // Taken before the reset wipes the state, so that dccEditCancelled is sent only when there was
    // an edit to drop.
    const bool editing = IsEditing();
    ResetEditing();
    if (editing)
        controller_->Change({dccEditCancelled});
}

// Keeps the remembered neighbours of the edited record on the same records when others are
// inserted (positive count) or removed (negative count) at recordIndex. A neighbour before that
// index is not affected.
void TcxCustomDataProvider::RecordsMoved(int recordIndex, int count)
{
    for (int* neighbour : {&editingBefore_, &editingAfter_}) {
        if (*neighbour == cxNoEditingRecord || *neighbour < recordIndex)
            continue;
        // With recordIndex 5 and count -2, records 5 and 6 are gone: a neighbour of 6 is below 5 +
        // 2 = 7 and is forgotten, while a neighbour of 7 moves to 5. With count 1, a neighbour of
        // 5 moves to 6.
        if (count < 0 && *neighbour < recordIndex - count)
            *neighbour = cxNoEditingRecord;
        else
            *neighbour += count;
    }
}

// The one door to the edited record: the copy kept for Cancel belongs to the edit that made it,
// so it goes whenever that edit ends or another record becomes the edited one, whatever the road
// (Post, Cancel, a delete, a focus change that leaves no record to edit, a new insert).
void TcxCustomDataProvider::SetEditingRecordIndex(int value)
{
    // Setting the index that is already set keeps the copy, so the edit in progress can still be
    // cancelled.
    if (value != editingRecordIndex_)
        ClearSavedRecord();
    editingRecordIndex_ = value;
}

void TcxCustomDataProvider::CreateSavedRecord(int recordIndex)
{
    // Zero means that no copy exists. The slot is reused if there is one, so at most one internal
    // record is held for this purpose.
    if (savedRecordIndex_ == 0)
        savedRecordIndex_ = controller_->DataStorage()->AddInternalRecord();
    // The target is an internal record with a negative index, so CopyRecord writes straight to the
    // storage and raises no data change.
    controller_->CopyRecord(recordIndex, savedRecordIndex_);
}

void TcxCustomDataProvider::ClearSavedRecord()
{
    if (savedRecordIndex_ == 0)
        return;
    controller_->DataStorage()->DeleteRecord(savedRecordIndex_);
    savedRecordIndex_ = 0;
}

// Starts an edit if none is running, then marks it as changing. Callers should expect the side
// effects of EditingRecord: a copy made for Cancel, or an insert when the new-item row has the
// focus.
bool TcxCustomDataProvider::CanInitEditing(int recordIndex)
{
    controller_->CheckRecordRange(recordIndex);
    if (!IsEditing())
        EditingRecord();
    // Asked a second time because EditingRecord may find no record to edit, and then there is
    // nothing to mark.
    if (IsEditing())
        SetChanging();
    return true;
}

// Reads the value as the storage holds it; the source argument makes no difference here.
Variant TcxCustomDataProvider::GetEditValue(int recordIndex, TcxCustomDataField* field, TcxDataEditValueSource)
{
    if (recordIndex == cxNoEditingRecord)
        InvalidOperation(&cxSDataRecordIndexError);
    return controller_->GetInternalValue(recordIndex, field);
}

bool TcxCustomDataProvider::SetEditValue(int recordIndex, TcxCustomDataField* field, const Variant& value,
                                         TcxDataEditValueSource source)
{
    // Emptied text means that the item has no value, so it is stored as Null. An empty string that
    // comes from another source is stored as it is.
    if (source == evsText && VarToStr(value).empty())
        controller_->SetValue(recordIndex, field->Index(), Null);
    else
        controller_->SetValue(recordIndex, field->Index(), value);
    SetModified();
    return true;
}

// Unlike SetEditValue it does not mark the edit as modified. Filling in a new record's starting
// values this way leaves Post free to discard the record if the user enters nothing.
void TcxCustomDataProvider::AssignItemValue(int recordIndex, TcxCustomDataField* field, const Variant& value)
{
    controller_->SetValue(recordIndex, field->Index(), value);
}

void TcxCustomDataProvider::DoUpdateData()
{
    // UpdateData can lead back here, for instance through a post, and the nested call must not
    // collect the same pending values again.
    if (inUpdateData_)
        return;
    const FlagScope updating(inUpdateData_, true, vcl::Alive(controller_));
    if (changing_)
        controller_->UpdateData();
}

void TcxCustomDataProvider::PostEditingData()
{
    // The pending values are collected while the changing flag is still set, since DoUpdateData
    // does nothing without it.
    DoUpdateData();
    ResetChanging();
}

// Passes the change on unless the provider is frozen, and then ends the edit in either case. While
// DataChangedLocked is set the edit survives and only its changing flag is cleared.
void TcxCustomDataProvider::DataChanged(TcxDataChange kind, int itemIndex, int recordIndex)
{
    if (freezeCount_ == 0)
        controller_->DataChanged(kind, itemIndex, recordIndex);
    if (DataChangedLocked)
        ResetChanging();
    else
        DropEditing();
}

// Makes the focused record the edited one. The new-item row is turned into an insert instead, and
// if no record can be edited the method leaves without a copy or a notification.
void TcxCustomDataProvider::EditingRecord()
{
    // The inserting_ test lets an insert that is already under way fall through to the ordinary
    // path instead of starting another one.
    if (controller_->UseNewItemRowForEditing() && controller_->NewItemRowFocused() && !inserting_) {
        Insert();
        return;
    }
    SetEditingRecordIndex(controller_->CalcEditingRecordIndex());
    // Neighbours are worked out for real records only, since an internal record has no place among
    // the rows.
    if (editingRecordIndex_ >= 0) {
        editingBefore_ = editingAfter_ = cxNoEditingRecord;
        int row = controller_->GetFocusedRowIndex();
        if (row != -1) {
            // Just one neighbour is kept. With five rows, focus on row 2 remembers the record of
            // row 3 as the one after; focus on the last row, 4, remembers that of row 3 as the one
            // before. A single row has no other, so its own record is taken.
            if (row < controller_->GetRowCount() - 1)
                editingAfter_ = controller_->GetRowInfo(row + 1).RecordIndex;
            else
                editingBefore_ = controller_->GetRowInfo(row == 0 ? row : row - 1).RecordIndex;
        }
    }
    if (editingRecordIndex_ == cxNoEditingRecord)
        return;
    // An inserted record has no earlier state to go back to, as Cancel removes it whole, so it
    // needs no copy.
    if (!IsDataSource() && !inserting_)
        CreateSavedRecord(editingRecordIndex_);
    // Sent last, when the index, the neighbours and the copy are all in place for whoever reacts
    // to it.
    controller_->Change({dccUpdateRecord});
}

// Editing the record that is being edited already goes on with it: starting afresh would take
// the record with its pending changes as the copy Cancel restores, and Esc could no longer drop
// the values entered in its other items (an editor opened on a second row asks for Edit again).
void TcxCustomDataProvider::Edit()
{
    if (IsEditing() && editingRecordIndex_ == controller_->CalcEditingRecordIndex())
        return;
    EditingRecord();
}

// Gives a new record the grouping values of the record it was inserted beside, so that it falls
// into the same group. DoNewRecord comes afterwards and therefore finds those values already set.
void TcxCustomDataProvider::DoInitInsertingRecord(int recordIndex, const TcxDataSummaryValues& groupValues)
{
    TcxGroupingFieldList* grouping = controller_->DataControllerInfo()->GroupingFieldList();
    // The loop is bounded by both counts because the values were gathered earlier and need not
    // match the grouping fields one for one.
    if (grouping->Count() > 0 && controller_->Options().Contains(dcoAssignGroupingValues))
        for (int l = 0; l < grouping->Count() && l < static_cast<int>(groupValues.size()); ++l)
            AssignItemValue(recordIndex, grouping->Items(l).Field, groupValues[l]);
    controller_->DoNewRecord(recordIndex);
}

// Settles the current edit, creates the new record inside an update, and only then moves the focus
// to it. The new record is either the internal new-item record, a record appended at the end, or
// one inserted at the focus.
void TcxCustomDataProvider::InsertingRecord(bool isAppend)
{
    if (!IsDataSource() && IsInserting() && !changing_ && !modified_)
        return;   // the empty new record is reused
    if (IsEditing() && (changing_ || modified_) && !IsDataSource()) {
        // The pending values are collected and the changing flag cleared first, so the collection
        // in Post finds nothing left to do.
        if (changing_)
            PostEditingData();
        Post(false);
    }
    controller_->DoBeforeInsert();
    rtl::ChangeInUpdate(
        *controller_,
        [&] {
            TcxDataSummaryValues groupValues;
            int r;
            if (controller_->UseNewItemRowForEditing()) {
                // r is the record that lends its group values: the focused one, or that of the
                // first row. It has to be read before the new-item row takes the focus, because
                // that sets the focused row to -1.
                r = controller_->GetFocusedRecordIndex();
                if (r == -1 && controller_->GetRowCount() > 0)
                    r = controller_->GetRowInfo(0).RecordIndex;
                SetEditingRecordIndex(controller_->GetNewItemRecordIndex());
                controller_->SetNewItemRowFocused(true);
                // With no rows at all r is still -1, and GetGroupValues then returns a Null for
                // each grouping field.
                controller_->GetGroupValues(r, groupValues);
            } else {
                if (!isAppend)
                    controller_->ClearSelection();
                if (isAppend) {
                    // This is the record of the last row as shown, which in a sorted view need not
                    // be the last record in storage.
                    r = controller_->GetLastRecordIndex();
                    controller_->GetGroupValues(r, groupValues);
                    SetEditingRecordIndex(controller_->AppendRecord());
                    editingBefore_ = r == -1 ? cxNoEditingRecord : r;
                    editingAfter_ = cxNoEditingRecord;
                } else {
                    r = controller_->GetFocusedRecordIndex();
                    // Without a focused record the new one goes in at the very start.
                    if (r == -1)
                        r = 0;
                    // Read before InsertRecord, which shifts the records from the insertion point
                    // on, so that r would no longer name the same record.
                    controller_->GetGroupValues(r, groupValues);
                    SetEditingRecordIndex(controller_->InsertRecord(r));
                    editingBefore_ = cxNoEditingRecord;
                    editingAfter_ = r;
                    // The record that was at r has moved one on. Inserting at 3 among five records
                    // gives index 3 and a count of 6; since 3 >= 3 and 3 < 5, the neighbour after
                    // becomes 4.
                    if (r >= editingRecordIndex_ && editingAfter_ < controller_->GetRecordCount() - 1)
                        ++editingAfter_;
                }
            }
            DoInitInsertingRecord(editingRecordIndex_, groupValues);
            // The starting values are not the user's input, so the edit begins with the changing
            // flag clear.
            ResetChanging();
            inserting_ = true;
        },
        [&] { controller_->EndUpdate(); });
    // Done after the edited index is set, because CanFocusRecord posts the edit when the focus
    // goes to any other record. The new-item row already has the focus and needs no move.
    if (!controller_->UseNewItemRowForEditing())
        controller_->ChangeFocusedRecordIndex(editingRecordIndex_);
    controller_->DoAfterInsert();
}

// Stores the edit, or cancels it if it is an insert that was never filled in. Everything up to the
// data change happens within one full update, and DoAfterPost follows once that update has ended.
void TcxCustomDataProvider::Post(bool force)
{
    controller_->BeginFullUpdate();
    bool posted = false;
    int postedRecord = -1;
    {
        const vcl::UndoScope endUpdate(controller_, [this] { controller_->EndFullUpdate(); });
        // Comes before the test below, since values still waiting in an editor can set modified_
        // and so decide whether a new record is worth keeping.
        DoUpdateData();
        // An existing record is posted in any case. A new one with nothing entered is dropped,
        // unless force asks for it: Insert followed at once by Post(false) ends in Cancel.
        if (!IsInserting() || modified_ || force) {
            controller_->DoBeforePost();
            postedRecord = editingRecordIndex_;
            // The new-item row is edited in an internal record with a negative index. Its values
            // only become a real record here, by appending one and copying them over.
            if (IsInserting() && controller_->UseNewItemRowForEditing() && editingRecordIndex_ < 0) {
                int real = controller_->AppendRecord();
                InsertedRecordIndex = real;
                controller_->CopyRecord(editingRecordIndex_, real);
                postedRecord = real;
            }
            // Must follow the copying, because it deletes the new-item record that holds the
            // values.
            ResetEditing();
            posted = true;
        } else {
            Cancel();
        }
        // After a cancel postedRecord is still -1, so the change names no particular record.
        controller_->DataChanged(dcRecord, -1, postedRecord);
    }
    if (posted)
        controller_->DoAfterPost();
}

// Undoes the edit according to its kind: an inserted real record is deleted, an edited one gets
// its saved values back, and the new-item record is freed when DropEditing resets the state.
void TcxCustomDataProvider::Cancel()
{
    controller_->DoBeforeCancel();
    rtl::ChangeInUpdate(
        *controller_,
        [&] {
            int e = editingRecordIndex_;
            // The edited record may have disappeared in the meantime, so its index is checked
            // before anything is deleted or overwritten. A negative index counts only if it is the
            // current new-item record.
            bool exists = e != cxNoEditingRecord &&
                          ((e >= 0 && e < controller_->GetRecordCount()) || (e < 0 && e == controller_->GetNewItemRecordIndex()));
            if (exists) {
                if (inserting_) {
                    if (e >= 0) {
                        // Read before the deletion, since afterwards the focus may already have
                        // changed.
                        int f = controller_->GetFocusedRecordIndex();
                        // The inserted record goes with its edit: nothing of that edit is stored.
                        (void)controller_->TakeRecords([e](int r) { return r == e; }, [&] { controller_->DeleteRecord(e); },
                                                       true);
                        // If the focused record was the last one, it steps back: five records with
                        // 4 inserted and focused leave four, and 4 >= 4 moves the focus to 3.
                        // During the controller's own Cancel this is left alone, because that
                        // method restores the row itself.
                        if (!controller_->InCancel() && f >= controller_->GetRecordCount())
                            controller_->ChangeFocusedRecordIndex(f - 1);
                    }
                } else if (savedRecordIndex_ != 0) {
                    controller_->CopyRecord(savedRecordIndex_, e);
                }
            }
            // Comes last, because ending the edit deletes the saved copy that was just read.
            DropEditing();
        },
        [&] { controller_->EndUpdate(); });
    controller_->DoAfterCancel();
}

// Chooses the record that gets the focus once the deletion is over and leaves its index in
// NearestRecordIndex. The controller corrects that index for the removed records,
// CheckNearestFocusRow uses it, and EndDeleting clears it.
void TcxCustomDataProvider::BeginDeleting()
{
    if (IsGridMode())
        return;
    int row = controller_->GetFocusedRowIndex();
    if (row == -1)
        return;
    // Here the focused row lies outside the selection, so its record is not among those to be
    // deleted and can keep the focus.
    if (controller_->MultiSelect() && !controller_->IsRowSelected(row) && controller_->GetSelectedCount() > 0) {
        controller_->NearestRecordIndex = controller_->GetFocusedRecordIndex();
        return;
    }
    int nearest = controller_->GetNearestRowIndex(row);
    if (nearest != -1)
        controller_->NearestRecordIndex = controller_->GetRowInfo(nearest).RecordIndex;
}

void TcxCustomDataProvider::EndDeleting() { controller_->NearestRecordIndex = -1; }

// Relies on the caller having adjusted NearestRecordIndex for the removal, as the controller's
// DeleteFocusedRecord does, because the focus is set from it right after the deletion.
void TcxCustomDataProvider::Delete()
{
    int r = controller_->GetFocusedRecordIndex();
    if (r == -1)
        return;
    controller_->DoBeforeDelete(r);
    controller_->DeleteRecord(r);
    controller_->CheckNearestFocusRow();
    controller_->DoAfterDelete();
}

// Expects a list in ascending order without duplicates, which the controller's method of the same
// name prepares.
void TcxCustomDataProvider::DeleteRecords(std::vector<int>& list)
{
    controller_->BeginFullUpdate();
    {
        const vcl::UndoScope endUpdate(controller_, [this] { controller_->EndFullUpdate(); });
        // Runs from the end so that the remaining indexes stay right. With 2 and 5 in the list,
        // deleting 2 first would turn record 5 into 4.
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            controller_->DoBeforeDelete(list[i]);
            controller_->DeleteRecord(list[i]);
            controller_->DoAfterDelete();
        }
        if (controller_->InDeleteSelection)
            controller_->ClearSelection();
    }
    // Left until the full update has ended, because without a nearest record CheckNearestFocusRow
    // does nothing while the lock count is above zero.
    controller_->CheckNearestFocusRow();
}

// Translates the selected rows into records before anything is deleted, as row indexes change with
// each deletion. The list then goes through the controller, which sorts it and comes back to
// DeleteRecords here.
void TcxCustomDataProvider::DeleteSelection()
{
    std::vector<int> list;
    for (int i = 0; i < controller_->GetSelectedCount(); ++i) {
        int row = controller_->GetSelectedRowIndex(i);
        TcxRowInfo ri = controller_->GetRowInfo(row);
        // A group row stands for all the records below it. If some of those rows are selected too,
        // their records appear twice in the list, which the controller puts right.
        if (ri.Level < controller_->Groups()->GroupingItemCount())
            controller_->Groups()->LoadRecordIndexesByRowIndex(list, row);
        else
            list.push_back(ri.RecordIndex);
    }
    // Tells DeleteRecords to clear the selection once the selected records are gone.
    controller_->InDeleteSelection = true;
    const vcl::UndoScope reset(controller_, [this] { controller_->InDeleteSelection = false; });
    controller_->DeleteRecords(list);
}

// --- controller editing ----------------------------------------------------------------------------
void TcxCustomDataController::DataStorageClearNewItem() { newItemRecordIndex_ = 0; }

void TcxCustomDataController::Append()
{
    if (provider_->CanAppend())
        provider_->Append();
}

void TcxCustomDataController::Insert()
{
    if (provider_->CanInsert())
        provider_->Insert();
}

void TcxCustomDataController::Edit()
{
    if (provider_->CanModify())
        provider_->Edit();
}

// The provider's InsertedRecordIndex is put back to -1 when this ends, so code that wants the
// index of a record appended from the new-item row has to read it while the post is running.
void TcxCustomDataController::Post(bool force)
{
    // The link tells whether the controller lives when the post ends; it goes in any case.
    TcxDataListenerLink* link = AddListenerLink(this);
    const vcl::UndoScope unlink(vcl::Unwatched(), [this, link] {
        if (link->Ref)
            provider_->InsertedRecordIndex = -1;
        RemoveListenerLink(link);
    });
    CheckFocusingAfterFilter = true;
    if (provider_->IsEditing())
        provider_->Post(force);
}

// Cancels the edit and keeps the focus at the same row position. The flag stops a nested call and
// also tells the provider not to correct the focus itself.
void TcxCustomDataController::Cancel()
{
    if (inCancel_)
        return;
    const FlagScope cancelling(inCancel_, true, vcl::Alive(this));
    int row = GetFocusedRowIndex();
    if (provider_->IsEditing())
        provider_->Cancel();
    // Cancelling an insert can remove the last row: focus on row 4 of five becomes min(4, 3) = 3.
    // With no rows left the result is -1, which means no focus.
    row = std::min(row, GetRowCount() - 1);
    // Moving the focus from inside a focus check would start a second focus change within the
    // first.
    if (!info_->InCanFocus())
        ChangeFocusedRowIndex(row);
}

// Besides answering, this starts the edit when the item allows it, through the provider's method
// of the same name.
bool TcxCustomDataController::CanInitEditing(int itemIndex)
{
    CheckItemRange(itemIndex);
    TcxCustomDataField* f = Fields(itemIndex);
    // Values of unbound fields do not belong to the provider's data, so they can be edited even
    // when the provider refuses changes.
    if (!provider_->CanModify() && !f->IsUnbound())
        return false;
    if (!f->CanModify(GetItemValueSource(itemIndex)))
        return false;
    return provider_->CanInitEditing(GetEditingRecordIndex());
}

Variant TcxCustomDataController::GetEditValue(int itemIndex, TcxDataEditValueSource source)
{
    CheckItemRange(itemIndex);
    // Answered here, before GetEditingRecordIndex, which would allocate the new-item record just
    // for reading an empty row.
    if (useNewItemRowForEditing_ && NewItemRowFocused() && !provider_->IsEditing())
        return Null;
    return provider_->GetEditValue(GetEditingRecordIndex(), Fields(itemIndex), source);
}

bool TcxCustomDataController::SetEditValue(int itemIndex, const Variant& value, TcxDataEditValueSource source)
{
    if (!CanInitEditing(itemIndex))
        return false;
    // The record index is asked for after CanInitEditing, since that call may have started an edit
    // or an insert and so settled which record it is.
    bool accepted = provider_->SetEditValue(GetEditingRecordIndex(), Fields(itemIndex), value, source);
    if (accepted && IsImmediatePost())
        Post(false);
    return accepted;
}

bool TcxCustomDataController::IsImmediatePost() const
{
    return options_.Contains(dcoImmediatePost) || provider_->IsUnboundColumnMode();
}

// Gives the record being edited or, without an edit, the one that an edit would take.
int TcxCustomDataController::GetEditingRecordIndex()
{
    int r = provider_->EditingRecordIndex();
    return r != cxNoEditingRecord ? r : CalcEditingRecordIndex();
}

int TcxCustomDataController::CalcEditingRecordIndex()
{
    // Has to come before the test for an absent focused row, because the focused row index is -1
    // while the new-item row has the focus.
    if (NewItemRowFocused())
        return GetNewItemRecordIndex();
    if (GetFocusedRowIndex() == -1)
        return cxNoEditingRecord;
    // A focused row that shows no record has none to edit: its -1 is no record, not internal
    // record -1 (the new-item row, or the copy kept for another edit).
    const int r = GetFocusedRecordIndex();
    return r < 0 ? cxNoEditingRecord : r;
}

void TcxCustomDataController::CheckEditingRecordIndex(int recordIndex)
{
    int e = provider_->EditingRecordIndex();
    if (e == cxNoEditingRecord)
        return;
    // Any change at or before the edited record makes its index unreliable. When record 5 is
    // edited, a change at 3 ends the edit, while one at 7 does not unless record 5 no longer
    // exists. A new-item edit has a negative index and passes both tests.
    if ((recordIndex >= 0 && recordIndex <= e) || e >= GetRecordCount())
        provider_->ResetEditing();
}

// Used in both directions: to save and restore the copy for Cancel, and to turn the new-item
// record into a real one.
void TcxCustomDataController::CopyRecord(int fromRecord, int toRecord)
{
    TcxValueDefRecordReader reader(this, fromRecord);
    // In provider mode a real record belongs to the data source, so its values are written through
    // the provider. Internal records live in the storage alone and are written there directly.
    if (IsProviderMode() && toRecord >= 0)
        storage_->ReadRecordFrom(fromRecord, toRecord, &reader,
                                 [this](TcxValueDef* def, int from, int to, TcxValueDefReader* r) {
                                     ProviderValueDefSetProc(def, from, to, r);
                                 });
    else
        storage_->ReadRecord(toRecord, &reader);
    // Internal records are not shown as data, so copying into one announces nothing.
    if (toRecord >= 0)
        DataChanged(dcRecord, -1, -1);
}

void TcxCustomDataController::DeleteFocused()
{
    if (GetFocusedRowIndex() == -1 || !provider_->CanDelete())
        return;
    provider_->BeginDeleting();
    // Makes sure that NearestRecordIndex is cleared even when the deletion throws, so a later
    // deletion does not pick up an old focus target.
    const vcl::UndoScope endDeleting(this, [this] { provider_->EndDeleting(); });
    TcxRowInfo ri = GetRowInfo(GetFocusedRowIndex());
    // A row whose level is below the grouping count is a group row, and deleting it means deleting
    // all of its records.
    if (ri.Level < groups_->GroupingItemCount()) {
        std::vector<int> list;
        groups_->LoadRecordIndexesByRowIndex(list, GetFocusedRowIndex());
        DeleteRecords(list);
    } else {
        DeleteFocusedRecord();
    }
    ClearSelection();
}

void TcxCustomDataController::DeleteSelection()
{
    if (GetSelectedCount() <= 0 || !provider_->CanDelete())
        return;
    provider_->BeginDeleting();
    const vcl::UndoScope endDeleting(this, [this] { provider_->EndDeleting(); });
    if (IsFocusedSelectedMode())
        DeleteFocusedRecord();
    else
        provider_->DeleteSelection();
}

void TcxCustomDataController::DeleteFocusedRecord()
{
    int focused = GetFocusedRecordIndex();
    // The removal moves later records down by one: with 3 focused and 4 as nearest, the target is
    // 3 afterwards. A nearest record of 2 is not touched.
    if (NearestRecordIndex >= focused && NearestRecordIndex != -1)
        --NearestRecordIndex;
    try {
        provider_->Delete();
    } catch (...) {
        // The focused record was not removed after all, so the focus target goes back to it.
        NearestRecordIndex = focused;
        throw;
    }
}

void TcxCustomDataController::DeleteRecords(std::vector<int>& list)
{
    // Sorted and without duplicates, the list suits the binary search below and the provider,
    // which deletes from the back and must not delete an index twice.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    int nearest = NearestRecordIndex;
    // Compares against the original value while the member is lowered once for each record at or
    // before it. With nearest 6 and the list 2, 4, 7 the target becomes 4; with -1 nothing
    // changes.
    for (int r : list)
        if (r <= nearest)
            --NearestRecordIndex;
    try {
        (void)TakeRecords([&list](int r) { return std::binary_search(list.begin(), list.end(), r); },
                          [&] { provider_->DeleteRecords(list); });
    } catch (...) {
        NearestRecordIndex = GetFocusedRecordIndex();
        throw;
    }
}

TcxDataControllerEditState TcxCustomDataController::GetEditState() const
{
    TcxDataControllerEditState s;
    if (provider_->IsInserting())
        s.Include(dceInsert);
    else if (provider_->IsEditing())
        s.Include(dceEdit);
    // The changing and modified flags are reported only together with an insert or an edit, never
    // on their own.
    if (!s.Empty()) {
        if (provider_->IsChanging())
            s.Include(dceChanging);
        if (provider_->IsModified())
            s.Include(dceModified);
    }
    return s;
}

TcxDataControllerEditOperations TcxCustomDataController::GetEditOperations() const
{
    TcxDataControllerEditOperations o;
    if (provider_->CanAppend())
        o.Include(dceoAppend);
    if (provider_->CanDelete())
        o.Include(dceoDelete);
    if (provider_->CanModify())
        o.Include(dceoEdit);
    if (provider_->CanInsert())
        o.Include(dceoInsert);
    if (!provider_->IsDataSource() || provider_->IsSyncMode())
        o.Include(dceoShowEdit);
    return o;
}

bool TcxCustomDataController::IsEditing() const
{
    TcxDataControllerEditState s = GetEditState();
    return (s.Contains(dceInsert) || s.Contains(dceEdit)) && provider_->EditingRecordIndex() != cxNoEditingRecord;
}

// Allocates the internal record on first use, with zero meaning that there is none. Even a plain
// comparison with the result therefore creates the record, which is why callers test cheaper
// conditions first.
int TcxCustomDataController::GetNewItemRecordIndex()
{
    if (newItemRecordIndex_ == 0)
        newItemRecordIndex_ = storage_->AddInternalRecord();
    return newItemRecordIndex_;
}

bool TcxCustomDataController::IsNewItemRecordIndex(int recordIndex)
{
    return useNewItemRowForEditing_ && recordIndex == GetNewItemRecordIndex();
}

bool TcxCustomDataController::NewItemRowFocused() const
{
    return newItemRowFocused_ && useNewItemRowForEditing_ && info_->GetFocusedRowIndex() == -1;
}

// Moves the focus to or away from the new-item row. An edit in that row is posted when the focus
// leaves it.
void TcxCustomDataController::SetNewItemRowFocused(bool value)
{
    if (newItemRowFocused_ == value)
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // The post runs while newItemRowFocused_ is still set, so the edit is finished with
            // the new-item row still counting as focused.
            if (!newItemRowFocused_)
                ChangeFocusedRowIndex(-1);
            else if (!IsDestroying())
                Post(false);
            info_->FocusedRecordChanged(true);
            newItemRowFocused_ = value;
        },
        [this] { EndUpdate(); });
    // Waits until the update has ended and asks again whether the row is focused, since events
    // raised on the way may have changed that.
    if (options_.Contains(dcoInsertOnNewItemRowFocusing) && NewItemRowFocused() && !provider_->IsInserting())
        Insert();
}

// Only drops the flag, without posting or moving the focus; marking the earlier focus as changed
// lets the change be noticed later.
void TcxCustomDataController::ResetNewItemRowFocused()
{
    if (!newItemRowFocused_)
        return;
    newItemRowFocused_ = false;
    info_->PrevFocusingInfo()->Changed = true;
}

void TcxCustomDataController::SetUseNewItemRowForEditing(bool value)
{
    if (useNewItemRowForEditing_ == value)
        return;
    // The edit is dropped while the old mode still holds, because that mode decided which record
    // was being edited.
    Cancel();
    ClearSelection();
    useNewItemRowForEditing_ = value;
    Change({dccData});
}

// --- rows and focus --------------------------------------------------------------------------------
int TcxCustomDataController::GetRowIndexByRecordIndex(int recordIndex, bool makeVisible)
{
    CheckRecordRange(recordIndex);
    return info_->GetRowIndexByRecordIndex(recordIndex, makeVisible);
}

std::string TcxCustomDataController::GetRowDisplayText(const TcxRowInfo& rowInfo, int& itemIndex)
{
    // A group row shows the value of its grouping item whatever item was asked for. The index is
    // passed back through the reference, so the caller learns which item the text belongs to.
    if (!IsNewItemRecordIndex(rowInfo.RecordIndex) && rowInfo.Level < groups_->GroupingItemCount())
        itemIndex = groups_->GroupingItemIndex(rowInfo.Level);
    return GetDisplayText(rowInfo.RecordIndex, itemIndex);
}

Variant TcxCustomDataController::GetRowValue(const TcxRowInfo& rowInfo, int itemIndex)
{
    // The same replacement as in GetRowDisplayText, but itemIndex is a copy here and the caller
    // does not see the change.
    if (!IsNewItemRecordIndex(rowInfo.RecordIndex) && rowInfo.Level < groups_->GroupingItemCount())
        itemIndex = groups_->GroupingItemIndex(rowInfo.Level);
    return GetValue(rowInfo.RecordIndex, itemIndex);
}

void TcxCustomDataController::ForEachRow(bool selectedOnly, const std::function<void(int, const TcxRowInfo&)>& proc)
{
    if (selectedOnly) {
        for (int i = 0; i < GetSelectedCount(); ++i) {
            int row = GetSelectedRowIndex(i);
            proc(row, GetRowInfo(row));
        }
    } else {
        for (int row = 0; row < GetRowCount(); ++row)
            proc(row, GetRowInfo(row));
    }
}

// Goes by the order of the rows: if they show records 2, 0 and 1, the result is 1. An empty view
// gives -1.
int TcxCustomDataController::GetLastRecordIndex()
{
    int n = GetRowCount();
    return n == 0 ? -1 : GetRowInfo(n - 1).RecordIndex;
}

bool TcxCustomDataController::ChangeFocusedRecordIndex(int recordIndex)
{
    return ChangeFocusedRowIndex(recordIndex < 0 ? -1 : GetRowIndexByRecordIndex(recordIndex, true));
}

// The result is true even if the focus stayed where it was, so a caller that needs to know must
// read the focused row afterwards.
bool TcxCustomDataController::ChangeFocusedRowIndex(int rowIndex)
{
    info_->SetFocusedRowIndex(rowIndex);
    return true;
}

void TcxCustomDataController::CheckFocusedRow()
{
    if (GetFocusedRowIndex() == -1 && !NewItemRowFocused())
        ChangeFocusedRowIndex(0);
}

// Leaving the edited record posts its edit, except with a data source. Focusing the edited record
// itself must not post, or an insert would end as soon as its new record got the focus.
bool TcxCustomDataController::CanFocusRecord(int recordIndex)
{
    if (!provider_->IsDataSource() && recordIndex != provider_->EditingRecordIndex())
        Post(false);
    return true;
}

void TcxCustomDataController::UpdateFocused()
{
    if (provider_->LocateCount() != 0 && info_->Focusing())
        return;
    info_->RefreshFocused();
}

// Restores the focus after a deletion. With a target it goes to that record if it still exists;
// without one it falls back to the last row, and only when the focus is lost and no update is
// open.
void TcxCustomDataController::CheckNearestFocusRow()
{
    if (NearestRecordIndex == -1) {
        if (LockCount() == 0 && GetFocusedRecordIndex() == -1 && GetRowCount() > 0)
            ChangeFocusedRowIndex(GetRowCount() - 1);
    } else if (NearestRecordIndex < GetRecordCount()) {
        ChangeFocusedRecordIndex(NearestRecordIndex);
    }
}

// In an empty view both IsBOF and IsEOF are true, so loops in either direction stop at once.
bool TcxCustomDataController::IsBOF() const
{
    return GetFocusedRowIndex() == 0 || GetRowCount() == 0;
}

bool TcxCustomDataController::IsEOF() const
{
    return GetRowCount() == 0 || GetFocusedRowIndex() == GetRowCount() - 1;
}

// Without a focused record the index saved is -1, which amounts to removing the bookmark.
void TcxCustomDataController::SaveBookmark()
{
    int r = GetFocusedRecordIndex();
    if (r == bookmarkRecordIndex_)
        return;
    bookmarkRecordIndex_ = r;
    Change({dccBookmark});
}

void TcxCustomDataController::GotoBookmark()
{
    if (IsBookmarkAvailable())
        ChangeFocusedRecordIndex(bookmarkRecordIndex_);
}

void TcxCustomDataController::ClearBookmark()
{
    bool was = IsBookmarkAvailable();
    bookmarkRecordIndex_ = -1;
    if (was)
        Change({dccBookmark});
}

bool TcxCustomDataController::IsBookmarkRow(int rowIndex)
{
    return IsBookmarkAvailable() && GetRowInfo(rowIndex).RecordIndex == bookmarkRecordIndex_;
}

// Drops a bookmark whose record was deleted or is no longer in the filtered view. Passing -1
// checks the view alone, as FilterChanged does.
void TcxCustomDataController::CheckBookmarkValid(int deletedRecordIndex)
{
    if (!IsBookmarkAvailable())
        return;
    bool invalid = (deletedRecordIndex != -1 && deletedRecordIndex == bookmarkRecordIndex_) ||
                   GetFilteredIndexByRecordIndex(bookmarkRecordIndex_) == -1;
    if (invalid) {
        bookmarkRecordIndex_ = -1;
        Change({dccBookmark});
    }
}

// --- selection -------------------------------------------------------------------------------------
void TcxCustomDataController::SetMultiSelect(bool value)
{
    if (multiSelect_ == value)
        return;
    multiSelect_ = value;
    focusedSelected_ = true;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // With single selection the focused row is the selected one, so it stays selected when
            // multi-select is switched on.
            if (!value)
                ClearSelection();
            else if (GetFocusedRowIndex() != -1)
                ChangeRowSelection(GetFocusedRowIndex(), true);
            // Summaries over the selected records depend on the selection mode and have to be
            // calculated again.
            TcxSummaryOptions o = summary_->Options();
            if (o.Contains(soSelectedRecords) || o.Contains(soMultipleSelectedRecords))
                summary_->Changed(false);
        },
        [this] { EndUpdate(); });
}

// In focused-selected mode there is no list of rows: the selection is the focused row, switched on
// or off by focusedSelected_, so the count is 0 or 1.
int TcxCustomDataController::GetSelectedCount() const
{
    if (IsFocusedSelectedMode())
        return focusedSelected_ && GetFocusedRowIndex() != -1 ? 1 : 0;
    return info_->GetSelectedCount();
}

int TcxCustomDataController::GetSelectedRowIndex(int index) const
{
    if (IsFocusedSelectedMode())
        return index == 0 && focusedSelected_ ? GetFocusedRowIndex() : -1;
    return info_->GetSelectedRowIndex(index);
}

bool TcxCustomDataController::IsRowSelected(int rowIndex) const
{
    if (IsFocusedSelectedMode())
        return focusedSelected_ && rowIndex != -1 && rowIndex == GetFocusedRowIndex();
    return info_->IsRowSelected(rowIndex);
}

void TcxCustomDataController::ChangeRowSelection(int rowIndex, bool select)
{
    if (multiSelect_)
        info_->ChangeRowSelection(rowIndex, select);
}

void TcxCustomDataController::SelectRows(int rowIndex1, int rowIndex2)
{
    if (!multiSelect_)
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // The two ends may come in either order and both are included: 5 and 2 select rows 2
            // to 5.
            for (int r = std::min(rowIndex1, rowIndex2); r <= std::max(rowIndex1, rowIndex2); ++r)
                ChangeRowSelection(r, true);
        },
        [this] { EndUpdate(); });
}

void TcxCustomDataController::SelectAll()
{
    if (GetRowCount() > 0)
        SelectRows(0, GetRowCount() - 1);
}

void TcxCustomDataController::SetSelectionAnchor(int rowIndex)
{
    info_->CheckRowIndex(rowIndex);
    info_->Selection()->AnchorRowIndex = rowIndex;
}

// Selects the stretch between the anchor and the given row. Clearing and selecting share one
// update, so the empty selection in between is not reported as a state of its own.
void TcxCustomDataController::SelectFromAnchor(int rowIndex, bool keepSelection)
{
    int anchor = GetSelectionAnchorRowIndex();
    if (anchor == -1)
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            if (!keepSelection)
                ClearSelection();
            SelectRows(anchor, rowIndex);
        },
        [this] { EndUpdate(); });
}

void TcxCustomDataController::SyncSelectionFocusedRecord()
{
    int row = GetFocusedRowIndex();
    if (row == -1) {
        ClearSelection();
        return;
    }
    SetSelectionAnchor(row);
    SelectFromAnchor(row, false);
}

void TcxCustomDataController::CheckFocusedSelected()
{
    if (!multiSelect_)
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            ClearSelection();
            if (GetFocusedRowIndex() != -1)
                ChangeRowSelection(GetFocusedRowIndex(), true);
        },
        [this] { EndUpdate(); });
}

// Applies to focused-selected mode only. The flag is stored even without a focused row, but a
// selection change is announced only if there is a row it concerns.
void TcxCustomDataController::SyncSelected(bool selected)
{
    if (!IsFocusedSelectedMode() || focusedSelected_ == selected)
        return;
    focusedSelected_ = selected;
    if (GetFocusedRowIndex() != -1) {
        PrevSelectionChangedInfo = {1, GetFocusedRowIndex()};
        Change({dccSelection});
    }
}

void TcxCustomDataController::CheckSelectedCount(int recordIndex)
{
    info_->TruncateSelection();
    CheckBookmarkValid(recordIndex);
}

void TcxCustomDataController::CorrectPrevSelectionChangedInfo()
{
    // The row index is meaningful only for a selection of exactly one row. If the record held
    // count 1 and row 4 and nothing is selected any more, it becomes count 0 and row -1.
    if (PrevSelectionChangedInfo.SelectedCount != 1)
        return;
    PrevSelectionChangedInfo.SelectedCount = GetSelectedCount();
    PrevSelectionChangedInfo.RowIndex = PrevSelectionChangedInfo.SelectedCount == 1 ? GetSelectedRowIndex(0) : -1;
}

// --- sorting and comparison ------------------------------------------------------------------------
void TcxCustomDataController::BeforeSorting()
{
    // The pending edit is stored first, so that the rows are ordered by its new values and the
    // edit does not last through the reordering.
    if (provider_->IsEditing())
        Post(false);
}

void TcxCustomDataController::ChangeSorting(int itemIndex, TcxDataSortOrder order)
{
    CheckItemRange(itemIndex);
    TcxCustomDataField* f = Fields(itemIndex);
    // Requests that would change nothing return before BeforeSorting, so they do not end an edit.
    // The order alone is not enough for the test, as it does not show whether the field is in the
    // sorting list.
    if (info_->SortingFieldList()->SortOrderByField(f) == order && info_->SortingFieldList()->Find(f) != -1)
        return;
    if (order == soNone && info_->SortingFieldList()->Find(f) == -1)
        return;
    BeforeSorting();
    SortingChanged = true;
    info_->ChangeSorting(f, order);
}

void TcxCustomDataController::ChangeItemSortingIndex(int itemIndex, int sortingIndex)
{
    CheckItemRange(itemIndex);
    if (GetItemSortingIndex(itemIndex) == sortingIndex)
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxCustomDataField* f = Fields(itemIndex);
            if (groups_->ItemGroupIndex(itemIndex) != -1 && GetItemSortOrder(itemIndex) == soAscending && sortingIndex == -1)
                ChangeSorting(itemIndex, soNone);
            else {
                // A field must be in the list before it can be given a place there. It enters with
                // its current order, which for a grouped field comes from the grouping; if that is
                // soNone, ChangeSorting returns and the step below is skipped too.
                if (info_->SortingFieldList()->Find(f) == -1)
                    ChangeSorting(itemIndex, GetItemSortOrder(itemIndex));
                if (GetItemSortOrder(itemIndex) != soNone)
                    info_->ChangeSortIndex(f, sortingIndex);
            }
        },
        [this] { EndUpdate(); });
}

TcxDataSortOrder TcxCustomDataController::GetItemSortOrder(int itemIndex)
{
    CheckItemRange(itemIndex);
    TcxCustomDataField* f = Fields(itemIndex);
    // The sorting list takes precedence, and a field that is only grouped reports the order of its
    // group.
    if (info_->SortingFieldList()->Find(f) != -1)
        return info_->SortingFieldList()->SortOrderByField(f);
    return info_->GroupingFieldList()->SortOrderByField(f);
}

int TcxCustomDataController::GetItemSortingIndex(int itemIndex)
{
    CheckItemRange(itemIndex);
    return info_->SortingFieldList()->Find(Fields(itemIndex));
}

int TcxCustomDataController::GetSortingItemCount() const { return info_->SortingFieldList()->Count(); }
int TcxCustomDataController::GetSortingItemIndex(int index) const { return info_->SortingFieldList()->Items(index).Field->Index(); }

bool TcxCustomDataController::IsSortByDisplayTextNeeded(TcxCustomDataField* field)
{
    // While a group is being located the stored values have to be compared, so display text is
    // switched off for that time whatever the item's settings say.
    if (internalFindRecord_ || field->IsInternal())
        return false;
    return GetItemSortByDisplayText(field->Index(), options_.Contains(dcoSortByDisplayText));
}

bool TcxCustomDataController::IsStringConversionNeeded(TcxCustomDataField* field)
{
    return (options_.Contains(dcoAnsiSort) || options_.Contains(dcoCaseInsensitive)) && field->ValueDef() &&
           field->ValueDef()->IsNeedConversion();
}

bool TcxCustomDataController::IsConversionNeededForCompare(TcxCustomDataField* field)
{
    // A CompareMode other than zero settles the question at once: positive needs conversion,
    // negative does not. Zero means that it is worked out from the field and the options.
    if (field->CompareMode != 0)
        return field->CompareMode > 0;
    if (field->NeedConversion || IsStringConversionNeeded(field) || IsSortByDisplayTextNeeded(field))
        return true;
    return IsProviderMode() && !rtl::CallOut([this] { return CustomDataSource()->IsNativeCompare(); });
}

Variant TcxCustomDataController::GetComparedValue(int recordIndex, TcxCustomDataField* field)
{
    if (field->CompareMode == 2)
        return Variant(GetDisplayText(recordIndex, field->Index()));
    return GetInternalValue(recordIndex, field);
}

int TcxCustomDataController::NativeCompare(int r1, int r2, TcxCustomDataField* field)
{
    TcxValueDef* def = field->ValueDef();
    // A field without a value definition has nothing to compare, so all its records count as
    // equal.
    if (!def)
        return 0;
    if (IsProviderMode())
        return provider_->NativeCompare(r1, r2, field);
    return storage_->CompareRecords(r1, r2, def);
}

// Tries the ways of comparing in turn: the OnCompare handler wins, then the native comparison if
// no conversion is needed, then the data source's own function, and last the values themselves.
int TcxCustomDataController::CompareByField(int r1, int r2, TcxCustomDataField* field, TcxDataControllerComparisonMode)
{
    bool handler = OnCompare.Assigned() && !field->IsInternal();
    if (!handler && !IsConversionNeededForCompare(field))
        return NativeCompare(r1, r2, field);
    // The data source knows only real records. When one side is an internal record, such as the
    // values to be located, the comparison goes on with the values below.
    if (!handler && IsProviderMode() && r1 >= 0 && r2 >= 0 &&
        rtl::CallOut([this] { return CustomDataSource()->IsNativeCompareFunc(); }))
        return provider_->NativeCompareFunc(r1, r2, field);
    Variant v1 = GetComparedValue(r1, field), v2 = GetComparedValue(r2, field);
    if (handler) {
        // Records count as equal when the handler leaves the result alone.
        int result = 0;
        (void)vcl::Fire(this, OnCompare, this, r1, r2, field->Index(), v1, v2, result);
        return result;
    }
    if (VarIsStr(v1) && VarIsStr(v2)) {
        std::string s1 = VarToStr(v1), s2 = VarToStr(v2);
        bool ansi = options_.Contains(dcoAnsiSort), insensitive = options_.Contains(dcoCaseInsensitive);
        int c;
        // The two options choose among four comparisons. With insensitive alone, "abc" and "ABD"
        // are compared as "ABC" and "ABD" and give -1; with neither, the plain variant comparison
        // decides.
        if (ansi && insensitive)
            c = AnsiCompareText(s1, s2);
        else if (ansi)
            c = AnsiCompareStr(s1, s2);
        else if (insensitive)
            c = AnsiUpperCase(s1).compare(AnsiUpperCase(s2));
        else
            return VarCompare(v1, v2);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return VarCompare(v1, v2);
}

int TcxCustomDataController::CompareRecords(int r1, int r2, const TcxDataSortInfo& sortInfo, TcxDataControllerComparisonMode mode)
{
    int c = CompareByField(r1, r2, sortInfo.Field, mode);
    return sortInfo.SortOrder == soDescending ? -c : c;
}

// --- filtering -------------------------------------------------------------------------------------
bool TcxCustomDataController::FiltersKeepRecord(int recordIndex)
{
    // A record stays only if the handler, the incremental filter and the main filter all keep it,
    // and the first refusal saves the remaining tests. Grid mode passes over the handler alone.
    return (IsGridMode() || !IsFilterRecord() || DoFilterRecord(recordIndex)) &&
           (!IsIncrementalFilter() || DoIncrementalFilterRecord(recordIndex)) &&
           (!filter_->IsFiltering() || filter_->DoFilterRecord(recordIndex));
}

bool TcxCustomDataController::DoFilterRecord(int recordIndex)
{
    // Starts as true, so a record is kept unless a handler rejects it.
    bool accept = true;
    (void)vcl::Fire(this, OnFilterRecord_, this, recordIndex, accept);
    return accept;
}

void TcxCustomDataController::SetOnFilterRecord(const TcxDataFilterRecordEvent& handler)
{
    if (OnFilterRecord_ == handler)
        return;
    OnFilterRecord_ = handler;
    filter_->Changed();
}

void TcxCustomDataController::FilterChanged()
{
    CheckFocusingAfterFilter = true;
    // The edit is dropped before the refresh rebuilds the view, and the bookmark and the
    // remembered selection are checked after it, because both are judged against the new set of
    // rows.
    Cancel();
    Refresh();
    CheckBookmarkValid(-1);
    CorrectPrevSelectionChangedInfo();
}

int TcxCustomDataController::SetIncrementalFilter(int itemIndex, const std::string& text)
{
    CheckItemRange(itemIndex);
    incrementalFilterField_ = Fields(itemIndex);
    incrementalFilterText_ = text;
    // The field, text and matcher must all be ready before Refresh, which tests the records with
    // them.
    incrementalFilterMatcher_.emplace(text, true);
    Refresh();
    // Returns the record of the first match in view order, or -1 if the filter leaves nothing.
    return GetFilteredRecordCount() > 0 ? GetFilteredRecordIndex(0) : -1;
}

void TcxCustomDataController::ResetIncrementalFilter()
{
    // Noted before the fields are cleared, so that a reset without an active filter costs no
    // refresh.
    bool was = IsIncrementalFilter();
    incrementalFilterField_ = nullptr;
    incrementalFilterText_.clear();
    incrementalFilterMatcher_.reset();
    if (was && !IsDestroying())
        Refresh();
}

bool TcxCustomDataController::ChangeIncrementalFilterText(const std::string& text)
{
    // This changes the text of a running filter and cannot start one, since the field is known
    // only from SetIncrementalFilter.
    if (!incrementalFilterField_ || text == incrementalFilterText_)
        return false;
    SetIncrementalFilter(incrementalFilterField_->Index(), text);
    return true;
}

bool TcxCustomDataController::DoIncrementalFilterRecord(int recordIndex)
{
    // (Set with the filter's field: a record is tried only while the filter has one.)
    return incrementalFilterMatcher_->Matches(GetDisplayText(recordIndex, incrementalFilterField_->Index()));
}

// Takes start as a position in the filtered view but returns a record index, so the result must
// not be passed back as the next start. A start outside the view gives -1.
int TcxCustomDataController::FindRecordIndexByText(int start, int itemIndex, const std::string& text, bool partial,
                                                   bool wrap, bool forward)
{
    CheckItemRange(itemIndex);
    int n = GetFilteredRecordCount();
    if (start < 0 || start >= n)
        return -1;
    const TcxTextMatcher matcher(text, partial);
    TcxDisplayTextScan texts(this, itemIndex, TcxDisplayTextScan::TSource::InternalDisplayText);
    // Tests the positions from a to b, both included, in the chosen direction and returns the
    // record of the first match.
    auto sweep = [&](int a, int b) {
        for (int i = a; forward ? i <= b : i >= b; i += forward ? 1 : -1) {
            int r = GetFilteredRecordIndex(i);
            if (matcher.Matches(texts.Text(r)))
                return r;
        }
        return -1;
    };
    int r = forward ? sweep(start, n - 1) : sweep(start, 0);
    // The second sweep covers only what the first left out: forward from 2 among five records,
    // positions 2, 3 and 4 are tried first, then 0 and 1.
    if (r == -1 && start != 0 && wrap)
        r = forward ? sweep(0, start - 1) : sweep(n - 1, start + 1);
    return r;
}

// Walks through the records one by one and returns the first that equals recordIndex in every
// field. The pattern may be an internal record, as the locate objects use it.
int TcxCustomDataController::FindRecordByFields(int recordIndex, const std::vector<TcxCustomDataField*>& fields,
                                                bool viewOnly)
{
    if (fields.empty())
        return -1;
    // Clears any mode left from earlier comparisons, so that CompareByField decides afresh how
    // each field is compared.
    for (TcxCustomDataField* f : fields)
        f->CompareMode = 0;
    const int n = viewOnly ? GetFilteredRecordCount() : GetRecordCount();
    for (int i = 0; i < n; ++i) {
        const int r = viewOnly ? GetFilteredRecordIndex(i) : i;
        bool match = true;
        for (TcxCustomDataField* f : fields)
            if (CompareByField(r, recordIndex, f, dccmOther) != 0) {
                match = false;
                break;
            }
        if (match)
            return r;
    }
    return -1;
}

// Searches the filtered records by halving, which works only if they are sorted by the grouping
// fields in the same way as CompareGroupRecords orders them. The result is some record of the
// group, not necessarily its first.
int TcxCustomDataController::FindGroupRecord(int recordIndex, int levelCount)
{
    int lo = 0, hi = GetFilteredRecordCount() - 1;
    info_->PrepareSorting();
    int result = -1;
    {
        const vcl::UndoScope unprepare(this, [this] { info_->UnprepareSorting(); });
        while (lo <= hi && result == -1) {
            int mid = (lo + hi) / 2;
            int d = 0;
            // Levels are compared from the outermost inwards and the first difference decides.
            // With seven records the search starts at position 3, and a record that sorts too
            // early moves the lower bound to 4.
            for (int l = 0; l < levelCount && d == 0; ++l)
                d = info_->CompareGroupRecords(GetFilteredRecordIndex(mid), recordIndex, l);
            if (d < 0)
                lo = mid + 1;
            else if (d > 0)
                hi = mid - 1;
            else
                result = GetFilteredRecordIndex(mid);
        }
    }
    return result;
}

void TcxCustomDataController::GetGroupValues(int recordIndex, TcxDataSummaryValues& values)
{
    TcxGroupingFieldList* grouping = info_->GroupingFieldList();
    // The list gets one entry for each grouping field even if the record does not exist, so
    // callers can index it by level without further checks.
    values.assign(grouping->Count(), Null);
    if (recordIndex >= 0 && recordIndex < GetRecordCount())
        for (int i = 0; i < grouping->Count(); ++i)
            values[i] = GetGroupValue(recordIndex, grouping->Items(i).Field);
}

void TcxCustomDataController::DoGroupingChanged()
{
    TComponent* owner = owner_;
    // Loading the owner sets up grouping by itself, which is no change that a handler should hear
    // about.
    if (owner && owner->ComponentState().Contains(csReading))
        return;
    (void)vcl::Fire(this, OnGroupingChanged, this);
}

void TcxCustomDataController::DoSortingChanged()
{
    // A handler that changes the sorting again would otherwise be called from within itself.
    if ((owner_ && owner_->ComponentState().Contains(csReading)) || inSortingChangedHandler_)
        return;
    const FlagScope inHandler(inSortingChangedHandler_, true, vcl::Alive(this));
    (void)vcl::Fire(this, OnSortingChanged, this);
}

} // namespace cx

namespace cx {

// --- locate objects ----------------------------------------------------------------------------------
void TcxDataControllerLocateObject::Clear()
{
    if (recordIndex_ != 0)
        controller_->DataStorage()->DeleteRecord(recordIndex_);
    recordIndex_ = 0;
}

// Fills the internal record that serves as the search pattern. The slot is kept from one search to
// the next and is freed by Clear.
void TcxDataControllerLocateObject::ReadData(TcxValueDefReader* reader)
{
    if (recordIndex_ == 0)
        recordIndex_ = controller_->DataStorage()->AddInternalRecord();
    controller_->BeginReadRecord();
    const vcl::UndoScope endRead(controller_, [this] { controller_->EndReadRecord(); });
    controller_->DataStorage()->ReadRecord(recordIndex_, reader);
}

int TcxDataControllerKeyLocateObject::FindRecordIndex()
{
    // Without a pattern there is nothing to look for, so ReadData has to come first.
    return recordIndex_ == 0 ? -1 : controller_->FindRecordByFields(recordIndex_, fields_);
}

// Decides once, when the object is made, how groups will be searched: by halving the sorted list,
// or record by record if any grouping field is sorted by its display text.
TcxDataControllerGroupLocateObject::TcxDataControllerGroupLocateObject(TcxCustomDataController* controller)
    : TcxDataControllerLocateObject(controller)
{
    TcxGroupingFieldList* grouping = controller->DataControllerInfo()->GroupingFieldList();
    for (int i = 0; i < grouping->Count(); ++i) {
        TcxCustomDataField* f = grouping->Items(i).Field;
        groupingFields_.push_back(f);
        if (controller->IsSortByDisplayTextNeeded(f))
            findGroupRecordEnabled_ = false;   // the sorted list is not ordered by the values
    }
    CorrectFindFields();
}

void TcxDataControllerGroupLocateObject::SetLevel(int value)
{
    if (level_ != value) {
        level_ = value;
        CorrectFindFields();
    }
}

void TcxDataControllerGroupLocateObject::CorrectFindFields()
{
    // The search by halving takes the number of levels directly and has no use for the list of
    // fields.
    if (findGroupRecordEnabled_)
        return;
    findFields_.clear();
    // Levels count from zero, so level 1 with three grouping fields compares the first two.
    for (int i = 0; i <= level_ && i < static_cast<int>(groupingFields_.size()); ++i)
        findFields_.push_back(groupingFields_[i]);
}

int TcxDataControllerGroupLocateObject::FindRecordIndex()
{
    if (recordIndex_ == 0)
        return -1;
    // Level 0 is the outermost group and needs one field compared, hence level_ + 1.
    if (findGroupRecordEnabled_)
        return controller_->FindGroupRecord(recordIndex_, level_ + 1);
    // Makes IsSortByDisplayTextNeeded answer false during the search, so that the pattern is
    // matched by stored values even for fields sorted by their text.
    controller_->internalFindRecord_ = true;
    const vcl::UndoScope reset(controller_, [this] { controller_->internalFindRecord_ = false; });
    // Groups hold only the records in view: a filtered-out record with the values would name no
    // group.
    return controller_->FindRecordByFields(recordIndex_, findFields_, true);
}

} // namespace cx
