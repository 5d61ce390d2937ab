// Kept keys and the controller's master-detail operations.
#include "toolkit/data/cxCustomDataKeys.h"

#include "platform/rtl/Updates.h"
#include "toolkit/data/cxVariants.h"

namespace cx {

// --- kept keys -----------------------------------------------------------------------------------
TcxKeys::~TcxKeys()
{
    ClearKeys();
}

void TcxKeys::ClearKeys()
{
    for (TcxKeyInfo* k : keys_)
        FreeKeyInfo(k);
    keys_.clear();
}

// Both SaveState and RestoreState come through here, so the key fields are asked for afresh each
// time and FindRecordKey builds its keys from the fields valid at that moment.
void TcxKeys::InitKeyFields(TcxCustomDataController* controller)
{
    controller_ = controller;
    keyFields_.Clear();
    controller->GetKeyFields(&keyFields_);
}

// Anything kept from an earlier save is dropped first. CollectKeys is supplied by the derived
// lists and relies on controller_ and keyFields_, so InitKeyFields has to run before it.
void TcxKeys::SaveState(TcxCustomDataController* controller)
{
    ClearKeys();
    InitKeyFields(controller);
    CollectKeys();
    // The sort is stable, so entries with equal keys stay in the order they were collected.
    // FindRecordKey takes the first match and therefore hands equal keys out in that order.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](TcxKeyInfo* a, TcxKeyInfo* b) { return VarCompare(a->Key, b->Key) < 0; });
}

// Kept keys serve for one restore: they are applied and then freed. With nothing kept, ApplyKeys
// is not called, so an empty list leaves the controller's expansion and selection as they are.
void TcxKeys::RestoreState(TcxCustomDataController* controller)
{
    InitKeyFields(controller);
    if (!keys_.empty()) {
        ApplyKeys();
        ClearKeys();
    }
}

// Builds the record's key the same way as CollectKeys did and scans linearly for the first equal
// one. keyIndex is written only on success, so callers must test the result before using it.
bool TcxKeys::FindRecordKey(int recordIndex, int& keyIndex)
{
    Variant key = controller_->GetInternalRecordId(recordIndex, &keyFields_);
    for (int i = 0; i < Count(); ++i)
        if (VarEquals(keys_[i]->Key, key)) {
            keyIndex = i;
            return true;
        }
    return false;
}

void TcxKeys::DeleteKey(int keyIndex)
{
    // The bounds-checked access throws on a bad index before anything is freed or erased.
    FreeKeyInfo(keys_.at(keyIndex));
    keys_.erase(keys_.begin() + keyIndex);
}

// Returns a detail only if it already exists and its class is that of the master or derives from
// it. The existence test must come first, because GetDetailDataController would create a missing
// detail as a side effect.
static TcxCustomDataController* KeptDetail(TcxCustomDataController* master, int record, int relation)
{
    if (!master->IsDetailDataControllerExist(record, relation))
        return nullptr;
    TcxCustomDataController* detail = master->GetDetailDataController(record, relation);
    return detail && detail->InheritsFrom(master->ClassType()) ? detail : nullptr;
}

// Keeps one entry per expanded record; collapsed records get none. Each entry carries its own
// TcxSaveObject, and saving the active detail into it repeats the same work one level down, so the
// whole expanded tree is captured recursively.
void TcxDetailKeys::CollectKeys()
{
    for (int i = 0; i < controller_->GetRecordCount(); ++i) {
        if (!controller_->GetDetailExpanding(i))
            continue;
        auto* k = new TcxDetailKeyInfo();
        k->Key = controller_->GetInternalRecordId(i, &keyFields_);
        k->ActiveRelationIndex = controller_->GetDetailActiveRelationIndex(i);
        k->SaveObject = new TcxSaveObject();
        // The entry joins the list before the nested save starts, so it already has an owner if
        // that save throws.
        keys_.push_back(k);
        if (TcxCustomDataController* detail = KeptDetail(controller_, i, k->ActiveRelationIndex))
            k->SaveObject->SaveState(detail);
    }
}

// Walks the present records rather than the kept keys: a record that moved is found under its new
// index, and a key whose record is gone is simply not met.
void TcxDetailKeys::ApplyKeys()
{
    for (int i = 0; i < controller_->GetRecordCount(); ++i) {
        int keyIndex;
        if (!FindRecordKey(i, keyIndex))
            continue;
        auto* k = static_cast<TcxDetailKeyInfo*>(keys_[keyIndex]);
        controller_->ChangeDetailExpanding(i, true);
        controller_->ChangeDetailActiveRelationIndex(i, k->ActiveRelationIndex);
        // Expanding can be refused by the controller, so the state is read back. The nested state
        // is restored only if the record really is expanded and shows the relation that was active
        // at the time of saving.
        if (k->SaveObject && controller_->GetDetailExpanding(i) &&
            controller_->GetDetailActiveRelationIndex(i) == k->ActiveRelationIndex)
            if (TcxCustomDataController* detail = KeptDetail(controller_, i, k->ActiveRelationIndex))
                k->SaveObject->RestoreState(detail);
    }
}

// The nested save object goes first, and with it the keys of deeper levels; the base method then
// gets the entry itself.
void TcxDetailKeys::FreeKeyInfo(TcxKeyInfo* keyInfo)
{
    if (auto* k = dynamic_cast<TcxDetailKeyInfo*>(keyInfo))
        FreeAndNil(k->SaveObject);
    TcxKeys::FreeKeyInfo(keyInfo);
}

// Remembers for each usable selection entry its position in the selection and the key of its
// record. Positions, not record indexes, link the two, so the selection must keep its order until
// ApplyKeys runs. Entries with a negative level or a record index past the end are skipped.
void TcxSelectedKeys::CollectKeys()
{
    TcxDataSelection* sel = controller_->DataControllerInfo()->Selection();
    for (int j = 0; j < sel->Count(); ++j) {
        const TcxDataSelectionInfo& e = sel->Items(j);
        if (e.Level < 0 || e.RecordIndex >= controller_->GetRecordCount())
            continue;
        auto* k = new TcxSelectedKeyInfo();
        k->SelectionIndex = j;
        k->Key = controller_->GetInternalRecordId(e.RecordIndex, &keyFields_);
        keys_.push_back(k);
    }
}

// Points the kept selection entries at the new record indexes. Say entries 0 and 1 stood for
// records 4 and 7, and after a reload the first key is found at record 5 and the second nowhere:
// entry 0 gets RecordIndex 5, entry 1 gets -1 and is deleted.
void TcxSelectedKeys::ApplyKeys()
{
    TcxDataSelection* sel = controller_->DataControllerInfo()->Selection();
    if (sel->Count() == 0)
        return;
    for (int i = 0; i < controller_->GetRecordCount(); ++i) {
        int keyIndex;
        if (!FindRecordKey(i, keyIndex))
            continue;
        auto* k = static_cast<TcxSelectedKeyInfo*>(keys_[keyIndex]);
        // The selection may have become shorter since the save, so the remembered position is
        // checked before use.
        if (k->SelectionIndex < sel->Count())
            sel->Items(k->SelectionIndex).RecordIndex = i;
        // A matched key is used up. What remains in keys_ after the loop is exactly the keys that
        // no record claimed, and a second record with an equal key gets the next entry instead of
        // overwriting this one.
        DeleteKey(keyIndex);
    }
    for (TcxKeyInfo* key : keys_) {
        auto* k = static_cast<TcxSelectedKeyInfo*>(key);
        if (k->SelectionIndex >= 0 && k->SelectionIndex < sel->Count())
            sel->Items(k->SelectionIndex).RecordIndex = -1;
    }
    // Runs from the end, so that removing an entry does not disturb the indexes still to be
    // visited. Marking first and deleting afterwards keeps the remembered positions valid during
    // the loops above.
    for (int j = sel->Count() - 1; j >= 0; --j)
        if (sel->Items(j).RecordIndex == -1)
            sel->InternalDelete(j);
    controller_->DataControllerInfo()->ExpandingChanged();
}

TcxSaveObject::~TcxSaveObject()
{
    FreeAndNil(DetailKeys);
    FreeAndNil(SelectedKeys);
}

// Leaves the lists untouched while a detail link is being created, during destruction, or when
// records cannot be identified by key.
void TcxSaveObject::SaveState(TcxCustomDataController* controller)
{
    if (controller->CreatingLinkObject() || controller->IsDestroying() || !controller->IsKeyNavigation())
        return;
    DetailKeys->SaveState(controller);
    SelectedKeys->SaveState(controller);
}

// Without key navigation there are no keys to match records by, so only the selected count is
// checked. The mode is tested again here because it is read from the controller at the time of
// restoring, not remembered from the save.
void TcxSaveObject::RestoreState(TcxCustomDataController* controller)
{
    if (controller->CreatingLinkObject())
        return;
    if (controller->IsKeyNavigation()) {
        DetailKeys->RestoreState(controller);
        SelectedKeys->RestoreState(controller);
    } else {
        controller->CheckSelectedCount(-1);
    }
}

} // namespace cx

namespace cx {

// --- the controller: master relation and mode ----------------------------------------------------
TcxDataControllerDetailMode TcxCustomDataController::GetDetailMode() const
{
    // A master relation outweighs isPattern_. With a relation, record index -1 means the pattern
    // itself, while an index such as 4 means the clone that belongs to master record 4.
    if (masterRelation_)
        return masterRecordIndex_ == -1 ? dcdmPattern : dcdmClone;
    return isPattern_ ? dcdmPattern : dcdmNone;
}

// Keeps the wish and the effect apart: requestedIsPattern_ stores what was asked for, while
// isPattern_ is true only when no data change reference is held. Turning the mode on for a
// controller with a master relation throws while such references exist.
void TcxCustomDataController::SetIsPattern(bool value)
{
    if (value && dataChangeRefCount_ != 0 && masterRelation_)
        throw EdxException("!");
    const bool was = GetIsPattern();
    requestedIsPattern_ = value;
    isPattern_ = value && dataChangeRefCount_ == 0;
    // The layout is rebuilt only if the effective mode changed; a request that is merely
    // remembered raises nothing.
    if (was != GetIsPattern() && !IsDestroying())
        LayoutChanged({lcStructure});
}

// Reapplies the remembered request under the new count. A requested pattern without a master
// relation goes from true to false when the count rises from 0 to 1, and RemoveDataChangeRefCount
// brings it back when the count returns to 0.
void TcxCustomDataController::AddDataChangeRefCount()
{
    ++dataChangeRefCount_;
    SetIsPattern(requestedIsPattern_);
}

void TcxCustomDataController::RemoveDataChangeRefCount()
{
    --dataChangeRefCount_;
    SetIsPattern(requestedIsPattern_);
}

TcxCustomDataController* TcxCustomDataController::GetMasterDataController() const
{
    return masterRelation_ ? masterRelation_->GetDataController() : nullptr;
}

// Climbs the master relations until a controller has none; a controller without a master is its
// own root.
TcxCustomDataController* TcxCustomDataController::GetRootDataController()
{
    TcxCustomDataController* c = this;
    while (TcxCustomDataController* m = c->GetMasterDataController())
        c = m;
    return c;
}

// Searches depth first through the pattern controllers hung on the relations. A relation without a
// detail controller is passed over even if its item matches, so the result can be null.
static TcxCustomDataController* FindPattern(TcxCustomDataController* c, TObject* item)
{
    TcxCustomDataRelationList* relations = c->GetRelations();
    for (int i = 0; i < relations->GetCount(); ++i) {
        TcxCustomDataRelation* r = relations->GetItem(i);
        if (!r->DetailDataController)
            continue;
        if (r->Item() == item)
            return r->DetailDataController;
        if (TcxCustomDataController* found = FindPattern(r->DetailDataController, item))
            return found;
    }
    return nullptr;
}

// Clones do not point at their pattern. It is looked up from the root by the relation's item,
// which pattern and clone have in common, and callers must be ready for null.
TcxCustomDataController* TcxCustomDataController::GetPatternDataController()
{
    if (!masterRelation_)
        return this;
    return FindPattern(GetRootDataController(), masterRelation_->Item());
}

// Links the controller to a relation either as its pattern (index -1) or as the clone for one
// master record. The old link is undone before the new one is stored, since both steps go through
// masterRelation_.
void TcxCustomDataController::SetMasterRelation(TcxCustomDataRelation* relation, int masterRecordIndex)
{
    if (!relation && !masterRelation_ && masterRecordIndex == -1 && masterRecordIndex_ == -1)
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            if (masterRelation_) {
                // The relation's pointer is cleared only if it names this controller; another
                // pattern registered there is left alone.
                if (masterRelation_->DetailDataController == this && masterRecordIndex == -1)
                    masterRelation_->DetailDataController = nullptr;
                TcxCustomDataController* master = masterRelation_->GetDataController();
                if (master && master->CreatingDataController == this)
                    master->CreatingDataController = nullptr;
                GetRelations()->Changed(nullptr);
            }
            masterRelation_ = relation;
            if (relation && masterRecordIndex == -1) {
                relation->DetailDataController = this;
                relation->Changed();
            } else if (relation) {
                // A clone is announced to its master because its link object is not yet stored in
                // the record. WalkDetails can reach it through this pointer, and
                // GetDetailLinkObject clears it once creation is over.
                if (TcxCustomDataController* master = relation->GetDataController())
                    master->CreatingDataController = this;
            }
            masterRecordIndex_ = masterRecordIndex;
            LayoutChanged({lcData});
        },
        [this] { EndUpdate(); });
}

// The relation is set first, because SetIsPattern judges the mode with masterRelation_ already in
// place. The full update is closed by the scope even if either step throws.
void TcxCustomDataController::SetMasterMode(TcxCustomDataRelation* relation, bool isPattern)
{
    BeginFullUpdate();
    const vcl::UndoScope endUpdate(this, [this] { EndFullUpdate(); });
    SetMasterRelation(relation, -1);
    SetIsPattern(isPattern);
}

// Created on first use. Methods that test relations_ directly do so to avoid building a list for a
// controller that has no relations.
TcxCustomDataRelationList* TcxCustomDataController::GetRelations()
{
    if (!relations_)
        relations_ = new TcxCustomDataRelationList(this);
    return relations_;
}

// A change in a pattern concerns clones at any depth, so the reset starts at the root and works
// down. Controllers that are not patterns only report a data change.
void TcxCustomDataController::UpdateRelations(TcxCustomDataRelation* relation)
{
    if (IsDestroying())
        return;
    if (GetIsPattern()) {
        if (masterRelation_)
            GetRootDataController()->ResetRelationByItem(masterRelation_->Item());
    } else {
        Change({dccData});
    }
}

// Once the level that owns the item's relation is reached, all details there are dropped and
// rebuilt on demand. Above it the search goes only through details that exist, so the reset
// creates none.
void TcxCustomDataController::ResetRelationByItem(TObject* item)
{
    if (GetRelations()->FindByItem(item)) {
        ClearDetails();
        return;
    }
    for (int i = 0; i < GetRecordCount(); ++i)
        for (int j = 0; j < GetRelations()->GetCount(); ++j)
            if (IsDetailDataControllerExist(i, j))
                if (TcxCustomDataController* d = GetDetailDataController(i, j))
                    d->ResetRelationByItem(item);
}

// Writes the field directly instead of calling SetMasterRelation, so no layout change or relation
// notice is raised for the details being cut loose.
void TcxCustomDataController::ClearDetailsMasterRelation(TcxCustomDataRelation* relation)
{
    const int index = relation->GetIndex();
    if (!relations_ || relations_->DetailObjectField() == nullptr)
        return;
    for (int i = 0; i < GetRecordCount(); ++i)
        if (IsDetailDataControllerExist(i, index))
            if (TcxCustomDataController* d = GetDetailDataController(i, index))
                d->masterRelation_ = nullptr;
}

// --- details of a record -------------------------------------------------------------------------
TObject* TcxCustomDataController::GetDetailLinkObject(int recordIndex, int relationIndex)
{
    TcxCustomDataRelationList* relations = GetRelations();
    TcxDetailObject* d = relations->GetDetailObject(recordIndex);
    if (!d)
        return nullptr;
    TObject* link = d->GetLinkObject(relationIndex);
    // The link is created on demand, but not from within another creation on this controller:
    // creatingLinkObject_ stops the recursion. The pattern gets the flag too, and TcxSaveObject
    // reads it to skip saving and restoring meanwhile.
    if (!link && !creatingLinkObject_ && relationIndex >= 0 && relationIndex < relations->GetCount()) {
        TcxCustomDataController* pattern = GetPatternDataController();
        creatingLinkObject_ = true;
        if (pattern)
            pattern->creatingLinkObject_ = true;
        {
            // Each flag is put down while its own controller lives.
            const vcl::UndoScope created(this, [this] { creatingLinkObject_ = false; });
            const vcl::UndoScope patternCreated(pattern, [pattern] { pattern->creatingLinkObject_ = false; });
            link = CreateDetailLinkObject(relations->GetItem(relationIndex), recordIndex);
            CreatingDataController = nullptr;
        }
        if (link) {
            // The record may have vanished while the link was being created.
            if (recordIndex >= GetRecordCount() || relations->GetValueAsDetailObject(recordIndex) != d) {
                FreeAndNil(link);
            } else {
                d->SetLinkObject(relationIndex, link);
            }
        }
    }
    // One further attempt covers a link discarded above because its record changed.
    // recreatingLinkObject_ limits it to one: if the inner call fails as well, it skips this block
    // and null is returned.
    if (!link && !recreatingLinkObject_ && relationIndex >= 0 && relationIndex < relations->GetCount() &&
        recordIndex < GetRecordCount()) {
        const FlagScope recreating(recreatingLinkObject_, true, vcl::Alive(this));
        link = GetDetailLinkObject(recordIndex, relationIndex);
    }
    return link;
}

// Can create the detail as a side effect. Loops that want only existing details therefore ask
// IsDetailDataControllerExist first.
TcxCustomDataController* TcxCustomDataController::GetDetailDataController(int recordIndex, int relationIndex)
{
    return GetDetailDataControllerByLinkObject(GetDetailLinkObject(recordIndex, relationIndex));
}

bool TcxCustomDataController::IsDetailDataControllerExist(int recordIndex, int relationIndex)
{
    return GetRelations()->IsDetailObjectExist(recordIndex, relationIndex);
}

void TcxCustomDataController::ClearDetailLinkObject(int recordIndex, int relationIndex)
{
    if (GetRelations()->ClearDetailObject(recordIndex, relationIndex))
        Change({dccDetail});
}

void TcxCustomDataController::ClearDetails()
{
    rtl::ChangeInUpdate(
        *this,
        [&] {
            for (int i = 0; i < GetRecordCount(); ++i)
                ClearDetailLinkObject(i, -1);
        },
        [this] { EndUpdate(); });
}

// Ends editing first, then drops the links and lowers Expanded directly. The collapsing and
// collapsed events of ChangeDetailExpanding are not raised, so a handler cannot refuse this.
void TcxCustomDataController::CollapseDetails()
{
    CheckBrowseMode();
    rtl::ChangeInUpdate(
        *this,
        [&] {
            for (int i = 0; i < GetRecordCount(); ++i) {
                ClearDetailLinkObject(i, -1);
                if (TcxDetailObject* d = GetRelations()->GetDetailObject(i)) {
                    d->Expanded = false;
                    Change({dccDetail});
                }
            }
        },
        [this] { EndUpdate(); });
}

bool TcxCustomDataController::GetDetailExpanding(int recordIndex)
{
    if (recordIndex < 0 || recordIndex >= GetRecordCount())
        return false;
    TcxDetailObject* d = GetRelations()->GetDetailObject(recordIndex);
    return d && d->Expanded;
}

bool TcxCustomDataController::CanChangeDetailExpanding(int recordIndex, bool expanded)
{
    bool allow = true;
    if (expanded)
        DoDetailExpanding(recordIndex, allow);
    else
        DoDetailCollapsing(recordIndex, allow);
    return allow;
}

// Returns true if the record is already in the wanted state. For an index out of range, collapsing
// thus gives true, as it counts as not expanded, while expanding gives false. A refusal by the
// event also gives false.
bool TcxCustomDataController::ChangeDetailExpanding(int recordIndex, bool expanded)
{
    if (GetDetailExpanding(recordIndex) == expanded)
        return true;
    detailExpanding_ = true;
    const vcl::UndoScope expanding(this, [this] { detailExpanding_ = false; });
    CheckBrowseMode();
    // Looked up only after CheckBrowseMode, since ending an edit may change the records and make
    // an earlier pointer or range check stale.
    TcxDetailObject* d = recordIndex >= 0 && recordIndex < GetRecordCount()
                             ? GetRelations()->GetDetailObject(recordIndex) : nullptr;
    if (!d || !CanChangeDetailExpanding(recordIndex, expanded))
        return false;
    d->Expanded = expanded;
    TcxCustomDataController* master = GetMasterDataController();
    // While the master is locked, the change is not reported from here; the events below are still
    // raised.
    if (!master || master->LockCount() == 0)
        Change({dccDetail});
    if (expanded)
        DoDetailExpanded(recordIndex);
    else
        DoDetailCollapsed(recordIndex);
    return true;
}

// Gives -1 both when there are no relations and when the record has no detail object.
int TcxCustomDataController::GetDetailActiveRelationIndex(int recordIndex)
{
    if (GetRelations()->GetCount() == 0)
        return -1;
    TcxDetailObject* d = GetRelations()->GetDetailObject(recordIndex);
    return d ? d->ActiveRelationIndex : -1;
}

void TcxCustomDataController::ChangeDetailActiveRelationIndex(int recordIndex, int relationIndex)
{
    if (GetDetailActiveRelationIndex(recordIndex) == relationIndex)
        return;
    CheckBrowseMode();
    if (TcxDetailObject* d = GetRelations()->GetDetailObject(recordIndex)) {
        d->ActiveRelationIndex = relationIndex;
        Change({dccDetail});
    }
}

// An existing detail is judged by its real record count. Otherwise the provider is asked once and
// the answer is kept in the record's info object until ResetHasChildrenFlag clears it.
bool TcxCustomDataController::GetDetailHasChildren(int recordIndex, int relationIndex)
{
    if (IsDetailDataControllerExist(recordIndex, relationIndex)) {
        TcxCustomDataController* d = GetDetailDataController(recordIndex, relationIndex);
        return d && d->GetRecordCount() > 0;
    }
    // Only a data-bound controller can ask its data source; the unbound one knows no children.
    if (!IsDataBound())
        return false;
    TcxDetailObject* detail = GetRelations()->GetValueAsDetailObject(recordIndex);
    if (!detail)
        return true;
    TcxDetailInfoObject* info = detail->GetInfoObject(relationIndex);
    if (!info) {
        info = new TcxDetailInfoObject();
        detail->SetInfoObject(relationIndex, info);
    }
    if (!info->HasChildrenAssigned) {   // asked once until the answers are reset
        info->HasChildren = provider_->GetDetailHasChildren(recordIndex, relationIndex);
        info->HasChildrenAssigned = true;
    }
    return info->HasChildren;
}

void TcxCustomDataController::ResetHasChildrenFlag()
{
    if (!relations_ || !relations_->DetailObjectField())
        return;
    bool any = false;
    for (int i = 0; i < GetRecordCount(); ++i)
        if (TcxDetailObject* d = relations_->GetValueAsDetailObject(i))
            any = d->ClearHasChildrenFlag() || any;
    if (any)
        info_->RefreshView();
}

void TcxCustomDataController::ResetMasterHasChildrenFlag()
{
    // Only a data-bound controller remembers has-children answers; nothing to reset otherwise.
    if (!IsDataBound() || IsEditing())
        return;
    if (TcxCustomDataController* master = GetMasterDataController())
        master->ResetHasChildrenFlag();
}

// Only the detail of the record's active relation is checked, and only if it exists.
void TcxCustomDataController::FocusDetails(int recordIndex)
{
    for (int i = 0; i < GetRelations()->GetCount(); ++i)
        if (IsDetailDataControllerExist(recordIndex, i) && GetDetailActiveRelationIndex(recordIndex) == i)
            if (TcxCustomDataController* d = GetDetailDataController(recordIndex, i))
                d->CheckFocusedRow();
}

// path holds one relation index per level, so each recursion goes one level down and proc runs
// only at the last. A record without a stored detail falls back to the clone under creation, if
// there is one.
static void WalkDetails(TcxCustomDataController* c, const std::vector<int>& path, size_t level,
                        const TcxDataControllerEachDetailProc& proc)
{
    for (int i = 0; i < c->GetRecordCount(); ++i) {
        TcxCustomDataController* d = c->IsDetailDataControllerExist(i, path[level])
                                         ? c->GetDetailDataController(i, path[level]) : c->CreatingDataController;
        if (!d)
            continue;
        if (level + 1 == path.size())
            proc(d);
        else
            WalkDetails(d, path, level + 1, proc);
    }
}

// Climbs from the relation to the root, putting each index in front, then walks down again. A
// relation with index 1, whose controller hangs on relation 0 of the root, gives the path 0, 1.
void TcxCustomDataController::ForEachDetail(TcxCustomDataRelation* relation, const TcxDataControllerEachDetailProc& proc)
{
    std::vector<int> path;
    TcxCustomDataController* root = nullptr;
    for (TcxCustomDataRelation* r = relation; r; r = root->GetMasterRelation()) {
        path.insert(path.begin(), r->GetIndex());
        root = r->GetDataController();
    }
    if (root && !path.empty())
        WalkDetails(root, path, 0, proc);
}

bool TcxCustomDataController::CheckDetailsBrowseMode()
{
    if (!relations_ || !relations_->DetailObjectField())
        return true;
    for (int i = 0; i < GetRecordCount(); ++i)
        for (int j = 0; j < relations_->GetCount(); ++j)
            if (IsDetailDataControllerExist(i, j))
                if (TcxCustomDataController* d = GetDetailDataController(i, j))
                    d->CheckBrowseMode();
    return true;
}

void TcxCustomDataController::SyncMasterPos()
{
    if (GetDetailMode() == dcdmClone)
        Change({dccSyncMasterPos});
    NotifyDataControllers();
}

// Expects the records to have moved already: from is an index in the new order, and each existing
// detail found there has its stored master index corrected by delta.
void TcxCustomDataController::ShiftDetailMasterIndexes(int from, int delta)
{
    TcxCustomDataController* c = this;
    TcxCustomDataRelationList* relations = c->GetRelations();
    if (!relations->DetailObjectField())
        return;
    for (int i = std::max(from, 0); i < c->GetRecordCount(); ++i)
        for (int j = 0; j < relations->GetCount(); ++j)
            if (c->IsDetailDataControllerExist(i, j))
                if (TcxCustomDataController* d = c->GetDetailDataController(i, j))
                    d->masterRecordIndex_ += delta;
}

void TcxCustomDataController::CorrectAfterInsert(int recordIndex)
{
    // A record inserted at or before the edited one moves it: its saved copy would be restored
    // into its former neighbour, so the edit ends as it does for a delete.
    RecordsMoved(recordIndex, 1);
    CheckEditingRecordIndex(recordIndex);
    // With an insert at 2, the former record 2 now stands at 3 and its details still say 2.
    // Starting at 3 and adding 1 corrects them and leaves the new record out.
    if (relations_ && relations_->GetCount() > 0)
        ShiftDetailMasterIndexes(recordIndex + 1, 1);
}

void TcxCustomDataController::CorrectAfterDelete(int recordIndex)
{
    if (recordIndex < 0)
        return;
    RecordsMoved(recordIndex, -1);
    CheckEditingRecordIndex(recordIndex);
    // With a delete at 2, the former record 3 now stands at 2 and its details still say 3, so the
    // shift starts at the deleted index itself.
    if (relations_ && relations_->GetCount() > 0)
        ShiftDetailMasterIndexes(recordIndex, -1);
}

// --- kept keys -----------------------------------------------------------------------------------
bool TcxCustomDataController::IsKeyNavigation() const
{
    // Record ids come from a provider-mode data source only.
    return IsProviderMode() && provider_->IsRecordIdSupported();
}

// The shape of the key follows the number of key fields: none gives the provider's record id, or
// Null outside provider mode; one gives the plain value; two give an array with bounds 0 to 1.
// Keys compare sensibly only if saved and looked up with the same fields.
Variant TcxCustomDataController::GetInternalRecordId(int recordIndex, TList* keyFields)
{
    const int n = keyFields->Count();
    if (n == 0)
        return IsProviderMode() ? GetRecordId(recordIndex) : Variant(Null);
    if (n == 1)
        return GetInternalValue(recordIndex, static_cast<TcxCustomDataField*>(keyFields->Get(0)));
    Variant result = Variant::CreateArray(0, n - 1, varVariant);
    for (int i = 0; i < n; ++i)
        result[i] = GetInternalValue(recordIndex, static_cast<TcxCustomDataField*>(keyFields->Get(i)));
    return result;
}

// Calls may nest. Only the outermost one captures the state and opens a full update, which stays
// open until the matching RestoreKeys.
void TcxCustomDataController::SaveKeys()
{
    if (saveObjectLockCount_ == 0) {
        BeginFullUpdate();
        saveObject_ = new TcxSaveObject();
        saveObject_->SaveState(this);
    }
    ++saveObjectLockCount_;
}

// Only the call that brings the count back to 0 restores; a call without a preceding SaveKeys is
// ignored.
void TcxCustomDataController::RestoreKeys()
{
    if (saveObjectLockCount_ == 0)
        return;
    if (--saveObjectLockCount_ != 0)
        return;
    // Set up before the restore, so the save object is freed and the full update closed even if
    // RestoreState throws.
    const vcl::UndoScope restored(this, [this] {
        FreeAndNil(saveObject_);
        EndFullUpdate();
    });
    saveObject_->RestoreState(this);
}

} // namespace cx
