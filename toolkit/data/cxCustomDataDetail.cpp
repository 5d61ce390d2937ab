// The data controller's master-detail tree (relations, detail objects, link objects, expanding)
// and the kept keys that carry expanded details and the selection through a reload.
#include "platform/rtl/Updates.h"
#include "toolkit/data/cxCustomData.h"
#include "toolkit/data/cxCustomDataKeys.h"

namespace cx {

// --- detail objects ------------------------------------------------------------------------------
void TcxDetailObject::Clear()
{
    // The loop variable is a reference so that FreeAndNil also nulls the slot itself. No stale
    // pointer is then left in the vector while the remaining entries are freed.
    for (TcxDetailInfoObject*& info : infos_)
        FreeAndNil(info);
    infos_.clear();
}

// Returns true only if at least one flag was really reset, so a caller can tell whether anything
// changed. The loop does not stop at the first hit because the later flags must be reset too.
bool TcxDetailObject::ClearHasChildrenFlag()
{
    bool any = false;
    for (TcxDetailInfoObject* info : infos_)
        if (info && info->HasChildrenAssigned) {
            info->HasChildrenAssigned = false;
            any = true;
        }
    return any;
}

void TcxDetailObject::ClearInfoObject(int index)
{
    // The slot stays in the vector as null. Erasing it would shift the later entries, whose
    // positions are relation indexes.
    if (index >= 0 && index < GetInfoObjectCount())
        FreeAndNil(infos_[index]);
}

// Fits this object to the current relations: the slots only grow here, and ActiveRelationIndex
// ends as a valid index, or -1 when there are no relations. GetDetailObject runs it on each fetch,
// so changes in the relations are picked up lazily.
void TcxDetailObject::CorrectCount(TcxCustomDataRelationList* relations)
{
    const int count = relations->GetCount();
    if (GetInfoObjectCount() < count)
        infos_.resize(count, nullptr);
    // Must return before the clamp, whose upper bound would be -1, below its lower bound of 0.
    if (count == 0) {
        ActiveRelationIndex = -1;
        return;
    }
    ActiveRelationIndex = std::clamp(ActiveRelationIndex, 0, count - 1);
    // A relation without a detail controller gives way to the first one that has one. With three
    // relations and an index of -1, the clamp gives 0; if only relation 2 has a controller, the
    // index becomes 2. If none has one, the clamped index stays.
    if (!relations->GetItem(ActiveRelationIndex)->DetailDataController)
        for (int i = 0; i < count; ++i)
            if (relations->GetItem(i)->DetailDataController) {
                ActiveRelationIndex = i;
                break;
            }
}

TcxDetailInfoObject* TcxDetailObject::GetInfoObject(int index) const
{
    return index >= 0 && index < GetInfoObjectCount() ? infos_[index] : nullptr;
}

// Info objects without a link do not count, so an object can hold allocated slots and still be
// empty.
bool TcxDetailObject::GetIsEmpty() const
{
    for (TcxDetailInfoObject* info : infos_)
        if (info && info->LinkObject)
            return false;
    return true;
}

TObject* TcxDetailObject::GetLinkObject(int index) const
{
    TcxDetailInfoObject* info = GetInfoObject(index);
    return info ? info->LinkObject : nullptr;
}

void TcxDetailObject::SetInfoObject(int index, TcxDetailInfoObject* info)
{
    if (GetInfoObjectCount() < index + 1)
        infos_.resize(index + 1, nullptr);
    // Takes ownership of info and frees the one it replaces. The comparison keeps a repeated call
    // with the same pointer from freeing the object that is about to be stored.
    if (infos_[index] != info)
        FreeObject(infos_[index]);
    infos_[index] = info;
}

void TcxDetailObject::SetLinkObject(int index, TObject* object)
{
    if (GetInfoObjectCount() < index + 1)
        infos_.resize(index + 1, nullptr);
    // The info object is created on demand, even when a null link is being set. GetInfoObject can
    // then return an object while GetLinkObject returns null.
    if (!infos_[index])
        infos_[index] = new TcxDetailInfoObject();
    infos_[index]->LinkObject = object;
}

// --- relations -----------------------------------------------------------------------------------
TcxCustomDataRelation::TcxCustomDataRelation(TcxCustomDataRelationList* relationList, TObject* item) : item_(item)
{
    // Registers at once, and AddItem may run a full Update of the controller from inside this
    // constructor. item_ is set in the initializer list, so it is already valid then.
    relationList->AddItem(this);
}

TcxCustomDataRelation::~TcxCustomDataRelation()
{
    if (DetailDataController) {
        // The local copy keeps the pointer usable for the whole call, even if the member is reset
        // meanwhile.
        TcxCustomDataController* detail = DetailDataController;
        detail->SetMasterMode(nullptr, detail->GetIsPattern());
    }
    if (relationList_)
        relationList_->RemoveItem(this);
}

void TcxCustomDataRelation::Changed()
{
    if (relationList_)
        relationList_->Changed(this);
}

TcxCustomDataController* TcxCustomDataRelation::GetDataController() const
{
    return relationList_ ? relationList_->DataController() : nullptr;
}

int TcxCustomDataRelation::GetIndex() const
{
    if (!relationList_)
        return -1;
    const auto& items = relationList_->items_;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

TcxCustomDataRelationList::~TcxCustomDataRelationList()
{
    ++lockCount_;   // the controller is going: no updates while the relations leave
    // Free runs the relation's destructor, which calls RemoveItem and shortens items_, and that is
    // what ends the loop. RemoveItem still calls the controller, so it must be usable at this
    // point.
    while (!items_.empty())
        items_.back()->Free();
}

TcxCustomDataRelation* TcxCustomDataRelationList::Add(TObject* item)
{
    return controller_->GetRelationClass().Create(this, item);
}

void TcxCustomDataRelationList::Assign(TcxCustomDataRelationList* source)
{
    // The lock suppresses the updates from Clear and from each Add. Copying three relations gives
    // a single Update(nullptr) when the outermost EndUpdate brings lockCount_ back to 0.
    rtl::ChangeInUpdate(
        *this,
        [&] {
            Clear();
            for (TcxCustomDataRelation* r : source->items_)
                Add(r->Item())->Assign(r);
        },
        [this] { EndUpdate(); });
}

void TcxCustomDataRelationList::EndUpdate()
{
    --lockCount_;
    Changed(nullptr);
}

void TcxCustomDataRelationList::Clear()
{
    BeginUpdate();
    while (!items_.empty())
        items_.back()->Free();
    EndUpdate();
}

// Frees the info object of one relation, or of all of them for -1, but keeps the detail object in
// the record. True means that the record has a detail object, not that something was freed.
bool TcxCustomDataRelationList::ClearDetailObject(int recordIndex, int relationIndex)
{
    controller_->CheckRecordRange(recordIndex);
    if (!detailObjectField_)
        return false;
    TcxDetailObject* d = GetValueAsDetailObject(recordIndex);
    if (!d)
        return false;
    if (relationIndex == -1)
        for (int i = 0; i < d->GetInfoObjectCount(); ++i)
            d->ClearInfoObject(i);
    else
        d->ClearInfoObject(relationIndex);
    return true;
}

TcxCustomDataRelation* TcxCustomDataRelationList::FindByItem(TObject* item) const
{
    for (TcxCustomDataRelation* r : items_)
        if (r->Item() == item)
            return r;
    return nullptr;
}

// Creates the detail object on first use, so asking for it can write to the record. When no
// relation has a detail controller it works the other way: a leftover object is dropped and null
// is returned.
TcxDetailObject* TcxCustomDataRelationList::GetDetailObject(int recordIndex)
{
    controller_->CheckRecordRange(recordIndex);
    if (!detailObjectField_)
        return nullptr;
    TcxDetailObject* d = GetValueAsDetailObject(recordIndex);
    if (!IsEmpty()) {
        if (!d) {
            d = new TcxDetailObject();
            d->ActiveRelationIndex = controller_->GetDefaultActiveRelationIndex();
            // The pointer is kept in the record's field as a 64-bit integer, and
            // GetValueAsDetailObject casts it back.
            controller_->SetStoredValue(recordIndex, detailObjectField_,
                                        Variant(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(d))));
        }
        d->CorrectCount(this);
        return d;
    }
    if (d) {
        // Detail controllers are detached from their master relation first, while the links that
        // lead to them can still be read.
        for (int i = 0; i < d->GetLinkObjectCount(); ++i)
            if (TObject* link = d->GetLinkObject(i))
                if (TcxCustomDataController* detail = controller_->GetDetailDataControllerByLinkObject(link))
                    detail->SetMasterRelation(nullptr, -1);
        // Storing 0 frees the held object (the object value type owns what it holds).
        controller_->SetStoredValue(recordIndex, detailObjectField_, Variant(0));
    }
    return nullptr;
}

bool TcxCustomDataRelationList::IsDetailObjectExist(int recordIndex, int relationIndex)
{
    // Unlike GetDetailObject, this neither creates anything nor range-checks through the
    // controller; a bad record index simply gives false.
    if (!detailObjectField_ || recordIndex < 0 || recordIndex >= controller_->GetRecordCount())
        return false;
    TcxDetailObject* d = GetValueAsDetailObject(recordIndex);
    if (!d)
        return false;
    return relationIndex == -1 ? !d->GetIsEmpty() : d->GetLinkObject(relationIndex) != nullptr;
}

bool TcxCustomDataRelationList::IsEmpty() const
{
    TcxCustomDataController* pattern = controller_->GetPatternDataController();
    if (!pattern)
        return true;
    // The pattern controller's relations decide, not this list's own, unless this controller is
    // the pattern itself. Relations without a detail controller do not count, so a list with items
    // can still be empty here.
    const TcxCustomDataRelationList* list = pattern == controller_ ? this : pattern->GetRelations();
    for (TcxCustomDataRelation* r : list->items_)
        if (r->DetailDataController)
            return false;
    return true;
}

void TcxCustomDataRelationList::Move(int from, int to)
{
    if (from == to)
        return;
    TcxCustomDataRelation* r = items_.at(from);
    items_.erase(items_.begin() + from);
    // The target is the position after the removal: moving 0 to 2 in A, B, C first leaves B, C and
    // then gives B, C, A.
    items_.insert(items_.begin() + to, r);
    Changed(nullptr);
}

void TcxCustomDataRelationList::RemoveByItem(TObject* item)
{
    if (TcxCustomDataRelation* r = FindByItem(item))
        r->Free();
}

void TcxCustomDataRelationList::Changed(TcxCustomDataRelation* relation)
{
    if (lockCount_ == 0)
        Update(relation);
}

TcxDetailObject* TcxCustomDataRelationList::GetValueAsDetailObject(int recordIndex)
{
    Variant v = controller_->GetInternalValue(recordIndex, detailObjectField_);
    if (v.IsNull() || v.IsEmpty())
        return nullptr;
    return reinterpret_cast<TcxDetailObject*>(static_cast<std::intptr_t>(v.ToInt64()));
}

void TcxCustomDataRelationList::RemoveDataField(TcxCustomDataField* field)
{
    if (detailObjectField_ == field)
        detailObjectField_ = nullptr;
    for (TcxCustomDataRelation* r : items_)
        r->RemoveDataField(field);
}

// Keeps the internal field in step with the list: it exists while there are relations and goes
// with the last one. If it already exists, the field is kept and the details built for the former
// relations are cleared.
void TcxCustomDataRelationList::Update(TcxCustomDataRelation* relation)
{
    rtl::ChangeInUpdate(
        *controller_,
        [&] {
            if (items_.empty()) {
                if (detailObjectField_) {
                    TcxCustomDataField* f = detailObjectField_;
                    // Cleared before Free, so code called back during the field's destruction
                    // finds no field and methods such as GetDetailObject return early.
                    detailObjectField_ = nullptr;
                    f->Free();
                }
            } else if (detailObjectField_) {
                controller_->ClearDetails();
            } else {
                detailObjectField_ = controller_->AddInternalField();
                detailObjectField_->SetValueTypeClass(TcxObjectValueType::Class());
            }
            controller_->UpdateRelations(relation);
        },
        [&] { controller_->EndUpdate(); });
}

void TcxCustomDataRelationList::AddItem(TcxCustomDataRelation* relation)
{
    items_.push_back(relation);
    // Set before Changed, so the relation can already find its controller and index during the
    // update.
    relation->relationList_ = this;
    Changed(relation);
}

void TcxCustomDataRelationList::RemoveItem(TcxCustomDataRelation* relation)
{
    // Comes before the erase, while GetIndex can still find the relation; afterwards it would
    // return -1.
    controller_->ClearDetailsMasterRelation(relation);
    items_.erase(std::remove(items_.begin(), items_.end(), relation), items_.end());
    relation->relationList_ = nullptr;
    Changed(relation);
}

} // namespace cx
