// The data controller's core: fields, value readers, notices, items, values and records, update
// locking with the change set, the stream, the filter criteria and the incremental search.
#include "toolkit/data/cxCustomData.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Updates.h"

#include "platform/rtl/TypInfo.h"
#include "toolkit/data/cxCustomDataKeys.h"
#include "toolkit/data/cxTextSearch.h"
#include "toolkit/data/cxVariants.h"
#include "platform/rtl/Filer.h"

#include <algorithm>

#include "toolkit/core/dxCore.h"

namespace cx {

// Raises the controller's exception with the text of the given resource string. It does not
// return, so the checks that call it rely on the code after them running only for valid input.
void InvalidOperation(const TResStringRec* message)
{
    throw EcxInvalidDataControllerOperation(LoadResString(message));
}

// --- fields ----------------------------------------------------------------------------------------
void TcxCustomDataField::BeforeDestruction()
{
    // Leaving the list comes first, while this field still holds its value definition: the list
    // can then hand the definition to a field that references this one. ClearData afterwards frees
    // only what nobody took over, since Reassign sets the pointer to null here.
    if (fieldList_)
        fieldList_->RemoveField(this);
    ClearData();
    TObject::BeforeDestruction();
}

TcxCustomDataController* TcxCustomDataField::DataController() const { return fieldList_->DataController(); }
int TcxCustomDataField::Index() const { return fieldList_->IndexOf(this); }

// The value is the position the field has after the move. Move ignores positions outside the list,
// and also a field that is not in it, whose Index is -1.
void TcxCustomDataField::SetIndex(int value)
{
    int i = Index();
    if (i != value)
        fieldList_->Move(i, value);
}

// A value can be written when there is somewhere to put it: a definition in the storage, the
// field's own or that of the field it references, or the data source in provider mode.
bool TcxCustomDataField::CanModify(int) const
{
    return ValueDef() != nullptr || DataController()->IsProviderMode();
}

void TcxCustomDataField::SetIsInternal(bool value)
{
    if (isInternal_ == value)
        return;
    isInternal_ = value;
    // The list keeps visible fields before internal ones and Add inserts by the position of that
    // border, so a changed flag must be followed by a new partition and a new count.
    fieldList_->Update();
}

// A referencing field has no definition of its own and reads the one of the field it points to, so
// both show the same stored values. The type and the text flag below follow the same rule.
TcxValueDef* TcxCustomDataField::ValueDef() const { return referenceField_ ? referenceField_->ValueDef() : valueDef_; }
TcxValueTypeClass TcxCustomDataField::ValueTypeClass() const
{
    return referenceField_ ? referenceField_->ValueTypeClass() : valueTypeClass_;
}
bool TcxCustomDataField::TextStored() const { return referenceField_ ? referenceField_->TextStored() : textStored_; }

// Ignored for a referencing field, whose type comes from the field it points to. The old
// definition is freed before the type changes and a new one is added afterwards; with a null type
// CreateData adds nothing, and the field is left without a definition.
void TcxCustomDataField::SetValueTypeClass(TcxValueTypeClass value)
{
    if (referenceField_ || valueTypeClass_ == value)
        return;
    BeginRecreateData();
    valueTypeClass_ = value;
    EndRecreateData();
}

void TcxCustomDataField::SetTextStored(bool value)
{
    if (referenceField_ || textStored_ == value)
        return;
    BeginRecreateData();
    textStored_ = value;
    EndRecreateData();
}

void TcxCustomDataField::SetItem(TObject* value)
{
    // The map holds one field per item. When two fields share an item, emplace leaves the first
    // one's entry in place, so a field erases the entry only if it is its own; otherwise resetting
    // the second field would make the first unfindable.
    if (fieldList_) {
        if (auto it = fieldList_->byItem_.find(item_); item_ && it != fieldList_->byItem_.end() && it->second == this)
            fieldList_->byItem_.erase(it);
        if (value)
            fieldList_->byItem_.emplace(value, this);
    }
    item_ = value;
}

// The one place that changes an existing reference while keeping the list's count of referencing
// fields. The count moves only between null and non-null: pointing from one field to another
// leaves it alone. ReassignFields skips its search when the count is 0, so it must not fall
// behind.
void TcxCustomDataField::LinkReference(TcxCustomDataField* value)
{
    if (fieldList_ && (referenceField_ != nullptr) != (value != nullptr))
        fieldList_->referencing_ += value ? 1 : -1;
    referenceField_ = value;
}

void TcxCustomDataField::SetReferenceField(TcxCustomDataField* value)
{
    if (value == referenceField_)
        return;
    if (!value) {
        LinkReference(nullptr);
        return;
    }
    // The reference is made to the end of the chain, not to the field passed in: if B references
    // C, setting A's reference to B stores C.
    TcxCustomDataField* root = value;
    while (root->referenceField_)
        root = root->referenceField_;
    if (root == this)
        return;   // no cycles
    // The field's own definition has to go before the link is set, because SetValueTypeClass does
    // nothing on a field that already references another. It also means that a field whose
    // reference is later removed has no type until one is set.
    if (!referenceField_)
        SetValueTypeClass(nullptr);
    LinkReference(root);
}

// Takes over the definition and type of the field this one referenced. The link is dropped first
// so that ValueDef answers with the field's own pointer again, and the definition's link object is
// changed because the readers find the field through it. The source's pointers are emptied so that
// its destruction frees nothing.
void TcxCustomDataField::Reassign(TcxCustomDataField* source)
{
    LinkReference(nullptr);
    valueDef_ = source->valueDef_;
    if (valueDef_)
        valueDef_->SetLinkObject(this);
    valueTypeClass_ = source->valueTypeClass_;
    textStored_ = source->textStored_;
    source->valueDef_ = nullptr;
    source->valueTypeClass_ = nullptr;
}

// Calls may be nested: the outermost Begin frees the definition and the matching End creates it,
// so several settings changed in between cost one re-creation. The values held under the old
// definition are not carried over.
void TcxCustomDataField::BeginRecreateData()
{
    if (recreateLockCount_ == 0)
        ClearData();
    ++recreateLockCount_;
}

void TcxCustomDataField::EndRecreateData()
{
    if (--recreateLockCount_ == 0)
        CreateData();
}

void TcxCustomDataField::CreateData()
{
    if (referenceField_ || !valueTypeClass_)
        return;
    ClearData();
    // Only internal fields must keep bytes in every mode; a data field's values live in the data
    // source in provider mode, where the storage keeps stored values only.
    valueDef_ = DataController()->DataStorage()->ValueDefs()->Add(valueTypeClass_, isInternal_, textStored_, this);
}

// Frees only a definition of the field's own; a referencing field leaves the shared one alone. The
// pointer is emptied before Free, so nothing that runs while the definition goes can reach it
// through the field.
void TcxCustomDataField::ClearData()
{
    if (referenceField_ || !valueDef_)
        return;
    TcxValueDef* def = valueDef_;
    valueDef_ = nullptr;
    def->Free();
}

void TcxCustomDataField::Changed() {}

// --- field list ------------------------------------------------------------------------------------
void TcxCustomDataFieldList::Add(TcxCustomDataField* field)
{
    // The list is kept partitioned (visible fields before internal ones): the field goes to the
    // end of its side.
    if (field->IsInternal()) {
        items_.push_back(field);
        ++internalCount_;
    } else {
        items_.insert(items_.begin() + ItemCount(), field);
    }
    // As in SetItem, emplace does not replace the entry of a field that was registered for the
    // same item earlier.
    if (field->item_)
        byItem_.emplace(field->item_, field);
    if (field->referenceField_)
        ++referencing_;
}

// Each Free must take its field out of the list, through the field's BeforeDestruction and
// RemoveField, or this loop would not end. Going from the back keeps the erase cheap and matches
// the search order of IndexOf.
void TcxCustomDataFieldList::Clear()
{
    while (!items_.empty())
        items_.back()->Free();
}

// Fields without an item are never put in the map, so a null item is looked for in the list itself
// and gives the first field that has none.
TcxCustomDataField* TcxCustomDataFieldList::FieldByItem(TObject* item) const
{
    if (item) {
        auto it = byItem_.find(item);
        return it == byItem_.end() ? nullptr : it->second;
    }
    for (TcxCustomDataField* f : items_)
        if (f->Item() == item)
            return f;
    return nullptr;
}

int TcxCustomDataFieldList::IndexOf(const TcxCustomDataField* field) const
{
    // From the end: fields are mostly removed from the last.
    auto it = std::find(items_.rbegin(), items_.rend(), field);
    // The distance to rend counts the field and those before it, so it is one more than the index.
    // In a list of three, the last field gives 3 - 1 = 2 and the first gives 1 - 1 = 0.
    return it == items_.rend() ? -1 : static_cast<int>(items_.rend() - it) - 1;
}

// The target is the index in the finished list, since the field is erased before it is inserted.
// Moving 0 to 2 in A, B, C first leaves B, C and then gives B, C, A. A position out of range
// leaves the list as it is.
void TcxCustomDataFieldList::Move(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    TcxCustomDataField* f = items_[from];
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, f);
}

// Keeps shared values alive when the field that owns them goes. The first field that references it
// becomes the heir and takes the definition; the others are pointed at the heir. If B and C
// reference A and A is removed, B owns the values and C references B.
void TcxCustomDataFieldList::ReassignFields(TcxCustomDataField* field)
{
    if (referencing_ == 0)
        return;
    TcxCustomDataField* heir = nullptr;
    for (TcxCustomDataField* f : items_) {
        if (f == field || f->referenceField_ != field)
            continue;
        if (!heir) {
            heir = f;
            f->Reassign(field);
        } else {
            f->LinkReference(heir);
        }
    }
}

// Called from the field's destruction. A field that is not in the list is ignored, so a second
// call does no harm to the counts. References are passed on before the erase, while the field
// still has the definition to give.
void TcxCustomDataFieldList::RemoveField(TcxCustomDataField* field)
{
    int i = IndexOf(field);
    if (i < 0)
        return;
    FieldDestroyed = true;
    ReassignFields(field);
    items_.erase(items_.begin() + i);   // keeps the list partitioned
    if (field->isInternal_)
        --internalCount_;
    // The count is lowered directly rather than through LinkReference: the field is going away and
    // keeps its pointer until then.
    if (field->referenceField_)
        --referencing_;
    if (auto it = byItem_.find(field->item_); field->item_ && it != byItem_.end() && it->second == field)
        byItem_.erase(it);
    // The controller is told last, when the list no longer contains the field but the object still
    // exists, so it can compare pointers while it drops its own uses of the field.
    controller_->RemoveField(field);
}

void TcxCustomDataFieldList::RemoveNotification(TComponent* component)
{
    for (TcxCustomDataField* f : items_)
        f->RemoveNotification(component);
}

// Restores the order and the count that Add depends on. The partition is stable, so the fields on
// each side keep their order among themselves and only those whose flag changed cross the border.
void TcxCustomDataFieldList::Update()
{
    // Visible fields stay before internal ones.
    std::stable_partition(items_.begin(), items_.end(), [](TcxCustomDataField* f) { return !f->IsInternal(); });
    internalCount_ = static_cast<int>(std::count_if(items_.begin(), items_.end(), [](TcxCustomDataField* f) { return f->IsInternal(); }));
}

// --- value readers ---------------------------------------------------------------------------------
namespace {
// A definition linked to something other than a field counts as not internal.
bool IsInternalDef(TcxValueDef* def)
{
    auto* field = dynamic_cast<TcxCustomDataField*>(def->LinkObject());
    return field && field->IsValueDefInternal();
}
} // namespace

// Definitions and values are parallel lists. The index is taken before the definition is appended,
// so for a new one it equals the old size, which is where it lands. The values are grown
// separately because Truncate shortens them alone: with three definitions and one value left,
// writing the third makes room for both missing ones, and the second stays empty.
void TcxValueDefUnboundReader::SetValue(TcxValueDef* def, const Variant& value)
{
    auto it = std::find(defs_.begin(), defs_.end(), def);
    size_t i = it - defs_.begin();
    if (it == defs_.end())
        defs_.push_back(def);
    if (values_.size() < defs_.size())
        values_.resize(defs_.size());
    values_[i] = value;
}

// An internal definition is looked up under the definition it wraps. An unknown definition, a
// value cut off by Truncate and one never set all read as Null, so callers have one case to
// handle.
Variant TcxValueDefUnboundReader::GetValue(TcxValueDef* def)
{
    if (auto* internal = dynamic_cast<TcxInternalValueDef*>(def))
        def = internal->GetValueDef();
    auto it = std::find(defs_.begin(), defs_.end(), def);
    size_t i = it - defs_.begin();
    if (it == defs_.end() || i >= values_.size() || values_[i].IsEmpty())
        return Null;
    return values_[i];
}

// Drops values from the end but keeps the definitions, so the positions stay valid when values are
// set again. A negative count, or one not below the present size, changes nothing.
void TcxValueDefUnboundReader::Truncate(int count)
{
    if (count >= 0 && static_cast<size_t>(count) < values_.size())
        values_.resize(count);
}

bool TcxValueDefUnboundReader::IsInternal(TcxValueDef* def) { return IsInternalDef(def); }

Variant TcxValueDefRecordReader::GetValue(TcxValueDef* def)
{
    // The cast is unchecked: this reader may be used only with definitions whose link object is a
    // field.
    return controller_->GetInternalValue(recordIndex_, static_cast<TcxCustomDataField*>(def->LinkObject()));
}

std::string TcxValueDefRecordReader::GetDisplayText(TcxValueDef* def)
{
    if (IsInternalDef(def))
        return {};
    return controller_->GetInternalDisplayText(recordIndex_, static_cast<TcxCustomDataField*>(def->LinkObject()));
}

bool TcxValueDefRecordReader::IsInternal(TcxValueDef* def) { return IsInternalDef(def); }

// Collects the rows a change of selection touches, with -1 for no row. A change from 3 to 5 gives
// both, 3 to 3 gives the row once, and -1 to -1 gives an empty list.
TcxSelectionChangedInfo::TcxSelectionChangedInfo(int prevRow, int row)
{
    if (prevRow != -1)
        rows_.push_back(prevRow);
    if (row != -1 && row != prevRow)
        rows_.push_back(row);
}

// --- the controller: construction --------------------------------------------------------------------
TcxCustomDataController::TcxCustomDataController(TComponent* owner) : owner_(owner)
{
    options_ = {dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding};
    storage_ = new TcxDataStorage();
    groups_ = new TcxDataControllerGroups(this);
    fields_ = new TcxCustomDataFieldList(this);
    // Within the constructor these give the base classes; RecreateClassObjects makes a
    // descendant's own.
    filter_ = GetFilterCriteriaClass().Create(this);
    search_ = GetSearchClass().Create(this);
    summary_ = GetSummaryClass().Create(this);
    provider_ = GetDataProviderClass().Create(this);
    info_ = new TcxCustomDataControllerInfo(this);
    notifier_ = new TcxDataControllerNotifier(nullptr, this);
    filterList_ = new TcxDataFilterList();
    // The storage reports when its internal records are dropped, so the controller can forget the
    // indexes it holds for the new-item record and the provider's saved record.
    storage_->OnClearInternalRecords = Event<void(TObject*)>(this, &TcxCustomDataController::DataStorageClearInternalRecords);
}

namespace {
// Puts an object of `objectClass` in the slot and has it take over what the old one held (with
// the new object in place, so that the controller's work during the copy uses it); when the copy
// fails, the old object is put back.
template <class T, class TClass>
void RecreateAssigned(T*& slot, const TClass& objectClass, TcxCustomDataController* controller)
{
    T* old = slot;
    slot = objectClass.Create(controller);
    try {
        slot->Assign(old);
    } catch (...) {
        slot->Free();
        slot = old;
        throw;
    }
    old->Free();
}
} // namespace

// Replaces each helper whose class differs from the one the virtual getter now names. It has to be
// called after the descendant is constructed, since only then do the getters answer for it. Filter
// and summary carry their contents over, while a search starts afresh.
void TcxCustomDataController::RecreateClassObjects()
{
    if (GetDataProviderClass().Meta() != &provider_->ClassType())
        RecreateProvider();
    if (TcxDataFilterCriteriaClass c = GetFilterCriteriaClass(); c.Meta() != &filter_->ClassType())
        RecreateAssigned(filter_, c, this);
    if (TcxDataControllerSearchClass c = GetSearchClass(); c.Meta() != &search_->ClassType()) {
        // The search text and the searching flag live in the controller, not in the search object,
        // so freeing the old object without cancelling would leave the new one in the middle of a
        // search.
        search_->Cancel();
        search_->Free();
        search_ = c.Create(this);
    }
    if (TcxDataSummaryClass c = GetSummaryClass(); c.Meta() != &summary_->ClassType())
        RecreateAssigned(summary_, c, this);
    info_->RecreateSelection();
}

void TcxCustomDataController::BeforeDestruction()
{
    // Set before the inherited work, so IsDestroying already answers true to whatever runs during
    // it.
    destroying_ = true;
    TPersistent::BeforeDestruction();
}

TcxCustomDataController::~TcxCustomDataController()
{
    destroying_ = true;
    // Callers share the kept indexes and may outlive the controller; they read -1 from here on.
    ForgetKeptRecords();
    FreeAndNil(notifier_);
    FreeAndNil(saveObject_);
    if (masterRelation_ && masterRelation_->DetailDataController == this)
        masterRelation_->DetailDataController = nullptr;
    // The detail objects (and the link objects they own) go with the storage below.
    FreeAndNil(relations_);
    FreeAndNil(info_);
    FreeAndNil(summary_);
    FreeAndNil(filter_);
    FreeAndNil(filterList_);
    // The handler is removed first so that clearing the storage does not call back into a
    // controller that is being taken apart; the saved record index is reset by hand in its place.
    storage_->OnClearInternalRecords = {};
    provider_->ClearSavedRecordIndex();
    storage_->Clear(false);
    FreeAndNil(groups_);
    // Fields go before the storage because each frees its value definition, which was added to the
    // storage's list. Their removal calls the controller's RemoveField, which stops at the
    // destroying flag before it reaches the filter and the summary, both gone by now.
    FreeAndNil(fields_);
    FreeAndNil(storage_);
    FreeAndNil(provider_);
    FreeAndNil(search_);
    // Whoever holds a link frees it later through RemoveListenerLink; with a null reference that
    // call does not touch this controller.
    for (auto it = listenerLinks_.rbegin(); it != listenerLinks_.rend(); ++it)
        (*it)->Ref = nullptr;
    listenerLinks_.clear();
}

// Takes over options, filter, summary and event handlers. Fields and records are not copied, so
// the two controllers keep their own data.
void TcxCustomDataController::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxCustomDataController*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    SetOptions(src->Options());
    filter_->Assign(src->Filter(), true);
    summary_->Assign(src->Summary());
    OnAfterCancel = src->OnAfterCancel;
    OnAfterDelete = src->OnAfterDelete;
    OnAfterInsert = src->OnAfterInsert;
    OnAfterPost = src->OnAfterPost;
    OnBeforeCancel = src->OnBeforeCancel;
    OnBeforeDelete = src->OnBeforeDelete;
    OnBeforeInsert = src->OnBeforeInsert;
    OnBeforePost = src->OnBeforePost;
    SetOnFilterRecord(src->OnFilterRecord());
    OnNewRecord = src->OnNewRecord;
    OnCompare = src->OnCompare;
    OnDataChanged = src->OnDataChanged;
    OnGroupingChanged = src->OnGroupingChanged;
    OnRecordChanged = src->OnRecordChanged;
    OnSortingChanged = src->OnSortingChanged;
}

bool TcxCustomDataController::IsLoading() const { return owner_ && owner_->ComponentState().Contains(csLoading); }
// Also while the control that owns it goes with its own owner (a form whose teardown frees the
// rows it owns before the grid): nothing is left to show the data to.
bool TcxCustomDataController::IsDestroying() const
{
    if (destroying_)
        return true;
    for (const TComponent* c = owner_; c; c = c->Owner())
        if (c->ComponentState().Contains(csDestroying))
            return true;
    return false;
}

void TcxCustomDataController::SetOptions(TcxDataControllerOptions value)
{
    if (options_ == value)
        return;
    options_ = value;
    Refresh();
}

// --- items and fields ------------------------------------------------------------------------------
std::string TcxCustomDataController::GetItemName(TObject* item) const
{
    auto* c = dynamic_cast<TComponent*>(item);
    return c ? c->Name() : std::string();
}

TObject* TcxCustomDataController::FindItemByInternalID(int id) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemID(GetItem(i)) == id)
            return GetItem(i);
    return nullptr;
}

TObject* TcxCustomDataController::FindItemByName(const std::string& name) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (SameText(GetItemName(GetItem(i)), name))
            return GetItem(i);
    return nullptr;
}

TcxCustomDataField* TcxCustomDataController::AddField()
{
    TcxCustomDataField* f = GetFieldClass().Create(fields_);
    fields_->Add(f);
    return f;
}

// The flag is written directly and before Add, which reads it to choose the internal side of the
// list. SetIsInternal would rebuild the partition of a list the field is not yet in.
TcxCustomDataField* TcxCustomDataController::AddInternalField()
{
    TcxCustomDataField* f = GetFieldClass().Create(fields_);
    f->isInternal_ = true;
    fields_->Add(f);
    return f;
}

// An item may have one field only, and a second AddItem for it raises. A null item is not checked,
// so several fields without an item can exist.
TcxCustomDataField* TcxCustomDataController::AddItem(TObject* item)
{
    if (item && fields_->FieldByItem(item))
        InvalidOperation(&cxSDataItemExistError);
    TcxCustomDataField* f = AddField();
    f->SetItem(item);
    return f;
}

void TcxCustomDataController::RemoveItem(TObject* item)
{
    TcxCustomDataField* f = fields_->FieldByItem(item);
    if (!f)
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // The info object drops its grouping and sorting uses of the field while the pointer
            // is still valid; after Free it could no longer be compared or read.
            info_->RemoveField(f);
            f->Free();
        },
        [this] { EndUpdate(); });
}

// Brings the fields into the order of the items. Going upwards, each move leaves the places
// already filled alone: with fields C, A, B for items A, B, C, moving A to 0 gives A, C, B, and
// moving B to 1 gives A, B, C.
void TcxCustomDataController::UpdateItemIndexes()
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (TcxCustomDataField* f = fields_->FieldByItem(GetItem(i)))
            f->SetIndex(i);
    Change({dccLayout});
}

// Called by the field list during a field's destruction. Everything that stores the pointer lets
// go of it here, so a new member that holds a field needs its line here too.
void TcxCustomDataController::RemoveField(TcxCustomDataField* field)
{
    if (field == recordHandlesField_)
        recordHandlesField_ = nullptr;
    if (field == sortingBySummaryField_) {
        sortingBySummaryField_ = nullptr;
        if (!destroying_)
            DoSortingBySummaryChanged();
    }
    if (relations_)
        relations_->RemoveDataField(field);
    // While the controller goes, the filter, the filter list and the summary are already freed, so
    // the field must not be looked for in them.
    if (destroying_)
        return;
    filter_->RemoveItemByField(field);
    filterList_->RemoveItemByField(field);
    summary_->RemoveItemByField(field);
    if (incrementalFilterField_ == field)
        ResetIncrementalFilter();
    if (IncrementalSearchField == field) {
        search_->Cancel();
        IncrementalSearchField = nullptr;
    }
}

// Returns whether the data was refreshed. An item index of -1 stands for no particular item and
// forces it; otherwise only an item that is sorted can change the order of the rows.
bool TcxCustomDataController::ItemPropertiesChanged(int itemIndex)
{
    if (itemIndex == -1 || GetItemSortOrder(itemIndex) != soNone) {
        Refresh();
        return true;
    }
    return false;
}

TcxValueTypeClass TcxCustomDataController::GetItemValueTypeClass(int itemIndex) const
{
    CheckItemRange(itemIndex);
    return Fields(itemIndex)->ValueTypeClass();
}

bool TcxCustomDataController::GetItemTextStored(int itemIndex) const
{
    CheckItemRange(itemIndex);
    return Fields(itemIndex)->TextStored();
}

void TcxCustomDataController::ChangeValueTypeClass(int itemIndex, TcxValueTypeClass valueType)
{
    CheckItemRange(itemIndex);
    TcxCustomDataField* f = Fields(itemIndex);
    if (f->ValueTypeClass() == valueType)
        return;
    // This frees the old definition and creates a new one, so the data structure and the info
    // object are brought up to date only after it.
    f->SetValueTypeClass(valueType);
    if (IsProviderMode())
        RestructData();
    info_->UpdateField(f);
    DoValueTypeClassChanged(itemIndex);
}

void TcxCustomDataController::ChangeTextStored(int itemIndex, bool value)
{
    CheckItemRange(itemIndex);
    TcxCustomDataField* f = Fields(itemIndex);
    if (f->TextStored() == value)
        return;
    f->SetTextStored(value);
    info_->UpdateField(f);
}

// A structure change that came while the fields were locked is raised once, by the outermost call.
// The pending flag is cleared before the notice, so a lock taken inside it does not raise it
// again.
void TcxCustomDataController::EndUpdateFields()
{
    if (--updateFieldsLockCount_ == 0 && updateFieldsPending_) {
        updateFieldsPending_ = false;
        LayoutChanged({lcStructure});
    }
}

// --- values and records ----------------------------------------------------------------------------
Variant TcxCustomDataController::GetValue(int recordIndex, int itemIndex)
{
    CheckRange(recordIndex, itemIndex);
    return GetInternalValue(recordIndex, Fields(itemIndex));
}

std::string TcxCustomDataController::GetDisplayText(int recordIndex, int itemIndex)
{
    CheckRange(recordIndex, itemIndex);
    return GetInternalDisplayText(recordIndex, Fields(itemIndex));
}

// Chooses between data source and storage. The provider is asked only for real records and data
// fields; internal records have negative indexes and, like the internal fields, keep their values
// in the storage even in provider mode.
Variant TcxCustomDataController::GetInternalValue(int recordIndex, TcxCustomDataField* field)
{
    if (recordIndex >= 0 && field && IsProviderMode() && IsDataField(field))
        return provider_->GetValue(recordIndex, field);
    return GetStoredValue(recordIndex, field);
}

std::string TcxCustomDataController::GetInternalDisplayText(int recordIndex, TcxCustomDataField* field)
{
    if (recordIndex >= 0 && field && IsProviderMode() && IsDataField(field))
        return provider_->GetDisplayText(recordIndex, field);
    return GetStoredDisplayText(recordIndex, field);
}

// In grid mode a data field's value comes from the provider's external data, whatever the index. A
// missing field, or one without a definition, reads as Null, and its display text as an empty
// string.
Variant TcxCustomDataController::GetStoredValue(int recordIndex, TcxCustomDataField* field)
{
    if (!field)
        return Null;
    if (IsDataField(field) && IsGridMode())
        return provider_->GetExternalDataValue(recordIndex, field);
    if (TcxValueDef* def = field->ValueDef())
        return storage_->GetValue(recordIndex, def);
    return Null;
}

std::string TcxCustomDataController::GetStoredDisplayText(int recordIndex, TcxCustomDataField* field)
{
    if (field && IsDataField(field) && IsGridMode())
        return provider_->GetExternalDataDisplayText(recordIndex, field);
    if (field)
        if (TcxValueDef* def = field->ValueDef())
            return storage_->GetDisplayText(recordIndex, def);
    return {};
}

void TcxCustomDataController::SetStoredValue(int recordIndex, TcxCustomDataField* field, const Variant& value)
{
    if (TcxValueDef* def = field->ValueDef())
        storage_->SetValue(recordIndex, def, value);
}

// An internal field that references a visible one counts as a data field, since it shows that
// field's values and has to read them from the same place.
bool TcxCustomDataController::IsDataField(TcxCustomDataField* field) const
{
    return !field->IsInternal() || (field->ReferenceField() && !field->ReferenceField()->IsInternal());
}

// Ignored in grid mode. A real record in provider mode is written to the data source and any other
// to the storage. A field with no definition has nowhere to keep the value, so the method returns
// without a change notice. SetDisplayText follows the same path.
void TcxCustomDataController::SetValue(int recordIndex, int itemIndex, const Variant& value)
{
    if (IsGridMode())
        return;
    CheckRange(recordIndex, itemIndex);
    TcxCustomDataField* f = Fields(itemIndex);
    if (IsProviderMode() && recordIndex >= 0)
        provider_->SetValue(recordIndex, f, value);
    else if (f->ValueDef())
        SetStoredValue(recordIndex, f, value);
    else
        return;
    DataChanged(dcField, itemIndex, recordIndex);
}

void TcxCustomDataController::SetDisplayText(int recordIndex, int itemIndex, const std::string& text)
{
    if (IsGridMode())
        return;
    CheckRange(recordIndex, itemIndex);
    TcxCustomDataField* f = Fields(itemIndex);
    if (IsProviderMode() && recordIndex >= 0)
        provider_->SetDisplayText(recordIndex, f, text);
    else if (f->ValueDef())
        storage_->SetDisplayText(recordIndex, f->ValueDef(), text);
    else
        return;
    DataChanged(dcField, itemIndex, recordIndex);
}

void TcxCustomDataController::SetRecordCount(int count)
{
    if (IsGridMode())
        return;
    // A negative count is taken as 0, which removes all records.
    count = std::max(count, 0);
    int old = GetRecordCount();
    if (count == old)
        return;
    const auto setCount = [this, count, old] {
        if (IsProviderMode()) {
            provider_->SetRecordCount(count);
            return;
        }
        storage_->SetRecordCount(count);
        // Reported as a removal at the new end: going from 10 records to 7 passes 7 and -3, which
        // marks kept records 7, 8 and 9 as gone and leaves the lower ones.
        if (count < old)
            RecordsMoved(count, count - old);
        CheckSelectedCount(-1);
        CheckEditingRecordIndex(-1);
        DataChanged(count > old ? dcNew : dcDeleted, -1, -1);
    };
    // Only shrinking takes records away, so only then are the controls told first which records
    // leave. Growing needs no such notice.
    if (count > old)
        setCount();
    else
        (void)TakeRecords([count](int r) { return r >= count; }, setCount);
}

int TcxCustomDataController::AppendRecord()
{
    if (IsSmartLoad())
        return AppendInSmartLoad();
    if (IsProviderMode())
        return provider_->AppendRecord();
    int r = storage_->AppendRecord();
    DataChanged(dcNew, -1, -1);
    return r;
}

// An index equal to the record count is allowed and adds at the end. In smart load the position is
// not used and the record is appended, so callers must use the returned index rather than the one
// they passed.
int TcxCustomDataController::InsertRecord(int recordIndex)
{
    if (recordIndex < 0 || recordIndex > GetRecordCount())
        InvalidOperation(&cxSDataRecordIndexError);
    if (IsSmartLoad())
        return AppendInSmartLoad();
    if (IsProviderMode())
        return provider_->InsertRecord(recordIndex);
    storage_->InsertRecord(recordIndex);
    // Indexes held elsewhere are shifted before the change is told, so that handlers see positions
    // that fit the new records.
    CorrectAfterInsert(recordIndex);
    DataChanged(dcNew, -1, -1);
    return recordIndex;
}

// The deletion runs inside TakeRecords, so the controls hear of it while the record still exists.
// The index may also be that of the new-item or saved record, which CheckRecordRange lets through.
void TcxCustomDataController::DeleteRecord(int recordIndex)
{
    CheckRecordRange(recordIndex);
    (void)TakeRecords([recordIndex](int r) { return r == recordIndex; }, [this, recordIndex] {
        if (IsSmartLoad() && InSmartLoad) {
            DeleteInSmartLoad(recordIndex);
            return;
        }
        // The edit is ended before its record goes; otherwise the provider's editing index would
        // point at whichever record moves into the place.
        if (recordIndex == provider_->EditingRecordIndex())
            provider_->SetEditingRecordIndex(cxNoEditingRecord);
        // Has to be asked before the deletion, while the rows still show what lies next to the
        // record.
        const int beside = info_->FocusBesideDeleted(recordIndex);
        if (IsProviderMode() && recordIndex >= 0) {
            // The data source reports the change itself. Its reload places the focus by the row
            // that was focused: the record beside the deleted one takes it there too.
            const vcl::Alive alive(this);
            provider_->DeleteRecord(recordIndex);
            // The deletion may have run handlers that freed the controller or removed more
            // records, so the controller's life and the index are both checked again before the
            // focus moves.
            if (alive && beside >= 0 && beside < GetRecordCount() && GetFocusedRecordIndex() != beside)
                ChangeFocusedRecordIndex(beside);
            return;
        }
        storage_->DeleteRecord(recordIndex);   // frees the record's detail object and its details
        CorrectAfterDelete(recordIndex);       // the edited record moved too: its edit ends here
        CheckSelectedCount(recordIndex);
        // If the deleted record was the new-item record, its index is reset to 0, which means
        // there is none.
        CheckInternalRecordRange(recordIndex);
        DataChanged(dcDeleted, -1, -1);
    });
}

namespace {

// What a kept record's index carries beside it (in its deleter): the record's id when it was kept
// (Null where the records have none), and where it stood when all the data last changed.
struct TcxKeptRecordData {
    Variant Id;
    int Position = 0;
    void operator()(int* index) const { delete index; }
};

// The cast-like lookup works because each kept index is made in KeepRecord with this deleter type;
// for a pointer made any other way get_deleter gives null, and this would fail.
TcxKeptRecordData& KeptRecordData(const std::shared_ptr<int>& kept) { return *std::get_deleter<TcxKeptRecordData>(kept); }

} // namespace

// Returns an index that follows its record: the caller reads the present position through it, or
// -1 once the record is gone. An index that does not exist gives -1 from the start. The controller
// holds weak pointers only, so dropping the result ends the tracking.
std::shared_ptr<const int> TcxCustomDataController::KeepRecord(int recordIndex)
{
    const bool exists = recordIndex >= 0 && recordIndex < GetRecordCount();
    std::shared_ptr<int> kept(new int(exists ? recordIndex : -1),
                              TcxKeptRecordData{exists ? GetRecordId(recordIndex) : Variant(Null)});
    // Entries whose holders are gone are swept here, so the list does not grow with each call.
    std::erase_if(keptRecords_, [](const std::weak_ptr<int>& k) { return k.expired(); });
    keptRecords_.push_back(kept);
    return kept;
}

// A negative count means that many records were removed from the index on, a positive one that
// many were inserted there. With 5 and -2, kept records 5 and 6 become -1, 7 becomes 5 and 4
// stays; with 5 and 1, record 5 becomes 6. Those already at -1 lie below the index and are not
// moved.
void TcxCustomDataController::RecordsMoved(int recordIndex, int count)
{
    provider_->RecordsMoved(recordIndex, count);
    for (const std::weak_ptr<int>& k : keptRecords_)
        if (const std::shared_ptr<int> kept = k.lock(); kept && *kept >= recordIndex)
            *kept = count < 0 && *kept < recordIndex - count ? -1 : *kept + count;
}

// Marks all kept records as gone but notes where each stood, so DataChanged can start its search
// there. The list is emptied too, which is why DataChanged copies it beforehand and puts back the
// records it finds.
void TcxCustomDataController::ForgetKeptRecords()
{
    for (const std::weak_ptr<int>& k : std::exchange(keptRecords_, {}))
        if (const std::shared_ptr<int> kept = k.lock()) {
            KeptRecordData(kept).Position = std::max(*kept, 0);
            *kept = -1;
        }
}

// Ids come from the storage when it keeps them, otherwise from a provider that supports them,
// otherwise Null. A kept record with a Null id cannot be found again after the data is reloaded.
Variant TcxCustomDataController::GetRecordId(int recordIndex)
{
    if (recordIndex < 0 || recordIndex >= GetRecordCount())
        InvalidOperation(&cxSDataRecordIndexError);
    if (IsRecordID())
        return storage_->GetRecordID(recordIndex);
    if (IsProviderMode() && provider_->IsRecordIdSupported())
        return provider_->GetRecordId(recordIndex);
    return Null;
}

void TcxCustomDataController::Refresh()
{
    rtl::ChangeInUpdate(
        *this,
        [&] { info_->Refresh(); },
        [this] { EndUpdate(); });
}

void TcxCustomDataController::CheckItemRange(int itemIndex) const
{
    if (itemIndex < 0 || itemIndex >= GetItemCount())
        InvalidOperation(&cxSDataItemIndexError);
}

// Besides the real records, two internal ones pass: the new-item record and the provider's saved
// record, for which 0 means there is none.
void TcxCustomDataController::CheckRecordRange(int recordIndex)
{
    int newItem = GetNewItemRecordIndex();
    if (recordIndex >= 0 && recordIndex < GetRecordCount())
        return;
    if (recordIndex == newItem)
        return;
    if (provider_->SavedRecordIndex() != 0 && recordIndex == provider_->SavedRecordIndex())
        return;
    InvalidOperation(&cxSDataRecordIndexError);
}

void TcxCustomDataController::CheckInternalRecordRange(int recordIndex)
{
    if (recordIndex == newItemRecordIndex_)
        newItemRecordIndex_ = 0;
}

void TcxCustomDataController::DataStorageClearInternalRecords(TObject*)
{
    provider_->ClearSavedRecordIndex();
    newItemRecordIndex_ = 0;
}

// --- update locking and notices ---------------------------------------------------------------------
void TcxCustomDataController::BeginUpdate() { info_->BeginUpdate(); }

// The info object lowers the lock first; only then can CheckChanges find the count at zero and
// deliver what was gathered.
void TcxCustomDataController::EndUpdate()
{
    info_->EndUpdate();
    CheckChanges();
}

// Changes add up in a set. Under a lock they wait, and several of the same sort lead to one notice
// when the last lock is released.
void TcxCustomDataController::Change(TcxDataControllerChanges changes)
{
    changes_ = changes_ + changes;
    CheckChanges();
}

void TcxCustomDataController::CheckChanges()
{
    if (LockCount() != 0)
        return;
    Unlocked();
    // The structure changed under a lock: reload now (this also runs when nothing else is pending,
    // or a data source assigned under a lock would never load).
    if (structureChanged_) {
        // Cleared before the reload, so a check of the changes made during it does not start
        // another one.
        structureChanged_ = false;
        LayoutChanged({lcStructure});
    }
    if (changes_.Empty())
        return;
    UpdatePass();
}

// Passes on the removal of other components, which the controller, not being a component, could
// not hear of itself. The notifier's own destruction is left out, because the controller is then
// letting it go.
void TcxDataControllerNotifier::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && !(component == this && ComponentState().Contains(csDestroying)))
        controller_->RemoveNotification(component);
}

void TcxCustomDataController::UpdatePass()
{
    // The set is copied and emptied before anything is told. Changes that a handler causes are
    // then gathered for a pass of their own and are not wiped out at the end of this one.
    TcxDataControllerChanges c = changes_;
    changes_ = {};
    // A handler of any notice may free the control and this controller with it: then nothing
    // more is told.
    if (c.Contains(dccData)) {
        // The first three cases exclude each other, from the widest to the narrowest: a data
        // notice stands for a layout change, and both for an update of one record. Focus,
        // selection and the rest are told in addition, so a set of data, layout and focus gives a
        // data notice and then a focus notice.
        if (!DataNotification())
            return;
    } else if (c.Contains(dccLayout) || c.Contains(dccDetail) || c.Contains(dccSummary)) {
        if (!NotifyControl(new TcxLayoutChangedInfo()))
            return;
    } else if (c.Contains(dccUpdateRecord)) {
        if (!NotifyControl(new TcxUpdateRecordInfo(GetFocusedRecordIndex())))
            return;
        search_->Cancel();
    }
    // Told once the data is laid out again, before a focus move that would post an open edit.
    if (c.Contains(dccEditCancelled) && !NotifyControl(new TcxEditCancelledInfo()))
        return;
    if (c.Contains(dccFocus) && !FocusedNotification())
        return;
    if (c.Contains(dccSelection) && !SelectionNotification())
        return;
    if (c.Contains(dccSearch) && !NotifyControl(new TcxSearchChangedInfo()))
        return;
    if (c.Contains(dccBookmark) && !NotifyControl(new TcxBookmarkChangedInfo()))
        return;
    if (c.Contains(dccGrouping))
        DoGroupingChanged();
    if (c.Contains(dccSorting))
        DoSortingChanged();
    // A clone's master position moved: the pattern's focus follows once the update is over.
    if (c.Contains(dccSyncMasterPos) && GetDetailMode() == dcdmClone)
        if (TcxCustomDataController* pattern = GetPatternDataController(); pattern && pattern != this)
            pattern->UpdateFocused();
}

// Takes ownership of the info object and frees it on every path. The result is false when the
// controller is being destroyed or was freed by a handler; the caller must then return without
// touching any member.
bool TcxCustomDataController::NotifyControl(TcxUpdateControlInfo* info)
{
    if (IsDestroying()) {
        info->Free();
        return false;
    }
    const rtl::DispatchScope dispatch;
    const vcl::Alive alive(this);
    {
        const UniqueObject<TcxUpdateControlInfo> told(info);
        inNotifyControl_ = true;
        const vcl::UndoScope notified(alive, [this] { inNotifyControl_ = false; });
        UpdateControl(info);
    }
    return bool(alive);
}

bool TcxCustomDataController::IsRecordDesignated(int recordIndex)
{
    // Normally -1 means no record in particular, but the new-item record can have that index
    // itself, and then it does name one.
    return recordIndex != -1 || (newItemRecordIndex_ != 0 && recordIndex == newItemRecordIndex_);
}

bool TcxCustomDataController::DataNotification()
{
    TcxDataChangeInfo& d = dataChangeInfo_;
    // A change is widened when its details are missing: a field change without an item becomes a
    // record change, and one without a record becomes total. With both at -1 the two steps follow
    // each other and the result is total.
    if (d.Kind == dcField && d.ItemIndex == -1)
        d.Kind = dcRecord;
    if ((d.Kind == dcField || d.Kind == dcRecord) && d.RecordIndex == -1)
        d.Kind = dcTotal;
    const vcl::Alive alive(this);
    // The pending change is reset at the end of the scope, not here, because the listeners called
    // through DoDataChanged still read it.
    const vcl::UndoScope told(alive, [this] { dataChangeInfo_ = {}; });
    if (NotifyControl(new TcxDataChangedInfo(d.Kind, d.ItemIndex, d.RecordIndex)))
        DoDataChanged();
    return bool(alive);
}

bool TcxCustomDataController::FocusedNotification()
{
    TcxDataFocusingInfo* prev = info_->PrevFocusingInfo();
    TcxDataFocusingInfo* cur = info_->FocusingInfo();
    // A row can change while the record stays, for example when rows above it are inserted, so the
    // row and the record have separate notices. The record notice is skipped only when there was
    // no record, there is none now and nothing is marked as changed.
    if (prev->RowIndex != cur->RowIndex && !NotifyControl(new TcxFocusedRowChangedInfo(prev->RowIndex, cur->RowIndex)))
        return false;
    int prevRecord = prev->PrevRecordIndex;
    int record = info_->GetFocusedRecordIndex();
    if (prevRecord >= 0 || record >= 0 || prev->Changed) {
        if (!NotifyControl(new TcxFocusedRecordChangedInfo(prevRecord, record, prev->RowIndex, cur->RowIndex, prev->Changed)))
            return false;
        search_->Cancel();
    }
    // Stored last: the next comparison starts from what the control was actually told. When a
    // handler frees the controller, the returns above keep this line from touching the freed info.
    prev->Assign(cur);
    return true;
}

bool TcxCustomDataController::SelectionNotification()
{
    int n = GetSelectedCount();
    selectionChangedInfo_.SelectedCount = n;
    int first = -1, second = -1;
    // The two rows concerned are named only when both the old and the new selection hold at most
    // one row. Moving from row 3 to row 5 passes 3 and 5; going from three selected rows to one
    // passes -1 twice, which names no row.
    if (n <= 1) {
        selectionChangedInfo_.RowIndex = n == 1 ? GetSelectedRowIndex(0) : -1;
        if (PrevSelectionChangedInfo.SelectedCount <= 1) {
            first = PrevSelectionChangedInfo.SelectedCount == 1 ? PrevSelectionChangedInfo.RowIndex : -1;
            second = selectionChangedInfo_.RowIndex;
        }
    }
    if (!NotifyControl(new TcxSelectionChangedInfo(first, second)))
        return false;
    PrevSelectionChangedInfo = selectionChangedInfo_;
    return true;
}

// Merges the change with one still pending, so that a single notice covers both. A change in
// record 4 followed by one in record 7 becomes total; items 1 and 2 of the same record become a
// record change without an item.
void TcxCustomDataController::DataChanged(TcxDataChange kind, int itemIndex, int recordIndex)
{
    TcxDataChangeInfo& d = dataChangeInfo_;
    // Only a change still pending designates a record: the new-item record is internal record -1,
    // which a reset pending change must not be taken for.
    if (d.Pending && IsRecordDesignated(d.RecordIndex) && recordIndex != d.RecordIndex)
        d.Kind = dcTotal;
    else if (kind != dcField || d.ItemIndex == -1 || itemIndex == d.ItemIndex)
        d.Kind = kind;
    else {
        d.Kind = dcRecord;
        itemIndex = -1;
    }
    // Every record may be another one now (a data source told of a change of its own): a kept
    // record is found again by its id once the data is read anew, and is gone where it has none.
    std::vector<std::weak_ptr<int>> kept;
    // This asks for the kind passed in, not the merged one. A total that came from merging changes
    // to two records does not mean the records were exchanged, so the kept indexes stay as they
    // are.
    if (kind == dcTotal) {
        kept = keptRecords_;
        ForgetKeptRecords();
    }
    d.ItemIndex = itemIndex;
    d.RecordIndex = recordIndex;
    d.Pending = true;
    if (d.Kind == dcTotal) {
        UpdateStorage(false);
        const int count = GetRecordCount();
        for (const std::weak_ptr<int>& k : kept) {
            const std::shared_ptr<int> index = k.lock();
            if (!index || KeptRecordData(index).Id.IsNull())
                continue;
            // Where it stood first (a reload mostly leaves the records where they were).
            TcxKeptRecordData& data = KeptRecordData(index);
            // The search starts at the old position and wraps round: with position 5 of 8 records
            // it tries 5, 6, 7 and then 0 to 4. With no records the loop does not run, so the
            // remainder is never taken by zero. A record not found stays at -1 and is no longer
            // tracked.
            for (int n = 0; n < count; ++n)
                if (const int i = (data.Position + n) % count; VarEqualsExact(GetRecordId(i), data.Id)) {
                    *index = i;
                    keptRecords_.push_back(index);
                    break;
                }
        }
    } else {
        if (kind == dcNew || kind == dcDeleted)
            info_->FocusedRecordChanged(false);
        info_->Refresh();
    }
    ResetMasterHasChildrenFlag();
}

// Delivers what was held back while the owner was loading.
void TcxCustomDataController::Loaded()
{
    if (dataChangedPending_)
        DoDataChanged();
    if (AfterSummaryPending)
        summary_->DoAfterSummary();
}

bool TcxCustomDataController::IsDataChangedListenersExist() const
{
    return OnDataChanged.Assigned() || OnRecordChanged.Assigned() || !listeners_.empty();
}

void TcxCustomDataController::DoDataChanged()
{
    if (IsDestroying() || !IsDataChangedListenersExist())
        return;
    // During loading the change is only noted, and however many come, Loaded raises one notice for
    // them.
    if (IsLoading()) {
        dataChangedPending_ = true;
        return;
    }
    dataChangedPending_ = false;
    NotifyDataChangedListeners();
}

void TcxCustomDataController::NotifyDataChangedListeners()
{
    // A handler or a listener may free the controller: then nobody more is called. A listener may
    // also remove (or free) another: one removed before its turn is not called.
    const rtl::DispatchScope dispatch;
    const TcxDataChangeInfo& d = dataChangeInfo_;
    if ((d.Kind == dcField || d.Kind == dcRecord) && IsRecordDesignated(d.RecordIndex) &&
        !vcl::Fire(this, OnRecordChanged, this, d.RecordIndex, d.ItemIndex))
        return;
    (void)vcl::Fire(this, OnDataChanged, this);
    if (IsGridMode() && provider_->LocateCount() != 0)
        return;
    // The copy is walked because a listener may change the list during the round. One that is
    // added meanwhile is not in the copy and is first called at the next change.
    const std::vector<Listener> copy = listeners_;
    for (const Listener& l : copy) {
        const bool listening = std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& x) {
            return x.Instance == l.Instance && x.Handler == l.Handler;
        });
        if (listening)
            (void)vcl::Fire(this, l.Handler, static_cast<TObject*>(this));
    }
}

// Duplicates are not checked: a listener added twice is called twice, and each removal takes out
// one entry.
void TcxCustomDataController::AddDataChangedListener(TObject* instance, const Event<void(TObject*)>& event)
{
    listeners_.push_back({instance, event});
}

void TcxCustomDataController::RemoveDataChangedListener(TObject* instance, const Event<void(TObject*)>& event)
{
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->Instance == instance && it->Handler == event) {
            listeners_.erase(it);
            return;
        }
}

// The link belongs to the caller, who must end it with RemoveListenerLink. The controller only
// remembers it, so that it can clear the reference if it is destroyed first.
TcxDataListenerLink* TcxCustomDataController::AddListenerLink(TcxCustomDataController* controller)
{
    auto* link = new TcxDataListenerLink();
    link->Ref = controller;
    controller->listenerLinks_.push_back(link);
    return link;
}

void TcxCustomDataController::RemoveListenerLink(TcxDataListenerLink* link)
{
    if (link->Ref) {
        auto& v = link->Ref->listenerLinks_;
        v.erase(std::remove(v.begin(), v.end(), link), v.end());
    }
    link->Free();
}

void TcxCustomDataController::BeforeGroupingNotification() { (void)NotifyControl(new TcxGroupingChangingInfo()); }

// Tells the controls which records are about to leave, then runs the step that removes them. If a
// handler of the notice frees the controller, the step is not run. During destruction the notice
// is skipped but the step still runs. The result is false when the controller no longer exists, so
// callers must stop there.
bool TcxCustomDataController::TakeRecords(const std::function<bool(int)>& leaves, const std::function<void()>& take,
                                          bool editDropped)
{
    const vcl::Alive alive(this);
    // A take inside another (a delete of each record of a list, the cancel's delete of its
    // inserted record) was told with the outer one.
    if (!takingRecords_ && !IsDestroying() && !NotifyControl(new TcxRecordsLeavingInfo(leaves, editDropped)))
        return false;
    const FlagScope taking(takingRecords_, true, alive);
    take();
    return bool(alive);
}

// --- stream ----------------------------------------------------------------------------------------
namespace {
const char* const kStreamSignature = "DataController1";

// Marks each definition for streaming unless its field is internal, and returns how many were
// marked. Writing and reading both call it, so the count in the stream can be compared with that
// of the reading controller.
int MarkStreamedValueDefs(TcxDataStorage* storage)
{
    int n = 0;
    TcxValueDefs* defs = storage->ValueDefs();
    for (int i = 0; i < defs->Count(); ++i) {
        TcxValueDef* def = defs->Items(i);
        auto* field = dynamic_cast<TcxCustomDataField*>(def->LinkObject());
        def->StreamStored = !(field && field->IsValueDefInternal());
        if (def->StreamStored)
            ++n;
    }
    return n;
}

// Orders the definitions by the position of their fields, so a stream does not depend on the order
// in which the definitions were created. Those without a field count as -1 and come first.
int CompareByFieldIndex(TcxValueDef* a, TcxValueDef* b)
{
    auto* fa = dynamic_cast<TcxCustomDataField*>(a->LinkObject());
    auto* fb = dynamic_cast<TcxCustomDataField*>(b->LinkObject());
    int ia = fa ? fa->Index() : -1, ib = fb ? fb->Index() : -1;
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

std::vector<TcxValueDef*> StreamedDefs(TcxDataStorage* storage)
{
    std::vector<TcxValueDef*> result;
    for (TcxValueDef* def : storage->StreamingOrder())
        if (def->StreamStored && def->Stored())
            result.push_back(def);
    return result;
}
} // namespace

// Writes the signature, the number of marked definitions, the class names of their types in field
// order, the record count and then each record. ReadRecordsFromStream takes the parts in the same
// order, so the two must be changed together.
void TcxCustomDataController::SaveToStream(TStream* stream)
{
    TcxWriter writer(stream);
    writer.WriteAnsiString(kStreamSignature);
    // Outside provider mode the storage holds the items' values; in provider mode nothing is
    // written but the empty header, so the stream stays consistent with its count.
    int count = IsProviderMode() ? 0 : MarkStreamedValueDefs(storage_);
    writer.WriteInteger(count);
    storage_->BeginStreaming(&CompareByFieldIndex);
    const vcl::UndoScope endStreaming(this, [this] { storage_->EndStreaming(); });
    if (count > 0)
        for (TcxValueDef* def : StreamedDefs(storage_))
            writer.WriteAnsiString(dxStringToAnsiString(def->ValueTypeClass()->ClassName()));
    writer.WriteInteger(GetRecordCount());
    for (int i = 0; i < GetRecordCount(); ++i)
        storage_->WriteData(i, stream);
}

void TcxCustomDataController::LoadFromStream(TStream* stream)
{
    if (IsProviderMode())
        InvalidOperation(&cxSDataProviderModeError);
    // A stream damaged past its header fails while the records are already being replaced: the
    // records it found are put back, so a bad file loses nothing.
    TMemoryStream backup;
    SaveToStream(&backup);
    try {
        ReadRecordsFromStream(stream);
    } catch (...) {
        // Saving left the position at the end, so the backup is rewound before it is read. The
        // original error is then raised again: the caller learns of the failure although the
        // records are back.
        backup.SetPosition(0);
        ReadRecordsFromStream(&backup);
        throw;
    }
}

// The signature, the number of definitions and their type names are compared before any record is
// touched, so a stream made for other columns is refused with the data intact. Only damage further
// on needs the backup made by LoadFromStream.
void TcxCustomDataController::ReadRecordsFromStream(TStream* stream)
{
    TcxReader reader(stream);
    if (reader.ReadAnsiString() != kStreamSignature)
        InvalidOperation(&cxSDataInvalidStreamFormat);
    int count = reader.ReadInteger();
    if (count != MarkStreamedValueDefs(storage_))
        InvalidOperation(&cxSDataInvalidStreamFormat);
    storage_->BeginStreaming(&CompareByFieldIndex);
    // The update's end tells the controls, whose handlers may free the controller.
    const vcl::UndoScope endStreaming(this, [this] { storage_->EndStreaming(); });
    for (TcxValueDef* def : StreamedDefs(storage_))
        if (dxAnsiStringToString(reader.ReadAnsiString()) != def->ValueTypeClass()->ClassName())
            InvalidOperation(&cxSDataInvalidStreamFormat);
    rtl::ChangeInUpdate(
        *this,
        [&] {
            ClearSelection();
            // Every record takes at least its one-byte empty mark.
            int records = reader.ReadInteger();
            // Stops a damaged count before memory is taken for it: with 10 bytes left, a count of
            // 500 cannot be right and is refused.
            if (records < 0 || records > stream->Size() - stream->Position())
                InvalidOperation(&cxSDataInvalidStreamFormat);
            SetRecordCount(records);
            // The stream's own count says how much it holds. A handler told of the records
            // leaving may free the controller, which then keeps them (nothing is taken): reading
            // as many as it still has would run past the end of a whole stream.
            const int read = std::min(records, GetRecordCount());
            for (int i = 0; i < read; ++i)
                storage_->ReadData(i, stream);
            info_->Refresh();
        },
        [this] { EndUpdate(); });
}

// --- filter criteria -------------------------------------------------------------------------------
TcxDataFilterCriteria::TcxDataFilterCriteria(TcxCustomDataController* controller) : controller_(controller)
{
    SetVersion(cxDataFilterVersion);
}

// The destroying flag keeps Update from filtering the data again on the way out. The filter leaves
// the list of extra filters itself, so it may be freed directly or by the list. The active flag is
// written straight to the member because SetActive would report a change.
void TcxDataFilterCriteria::BeforeDestruction()
{
    destroying_ = true;
    if (TcxDataFilterList* list = controller_->FilterList())
        list->Remove(this);
    active_ = false;
    TcxFilterCriteria::BeforeDestruction();
}

// A filter works here only when it is switched on and has conditions; in grid mode it never does,
// whatever its contents.
bool TcxDataFilterCriteria::IsFiltering() const { return active_ && !IsEmpty() && !controller_->IsGridMode(); }
// Internal filters do not filter the controller's rows. This covers the extra ones in the list and
// also a new main filter that is not yet in its place, so that building one up causes no update.
bool TcxDataFilterCriteria::IsInternal() const
{
    TcxDataFilterList* list = controller_->FilterList();
    return controller_->Filter() != this || (list && list->Contains(this));
}

TcxFilterValueListClass TcxDataFilterCriteria::GetValueListClass() { return TcxFilterValueListClass::Of<TcxDataFilterValueList>(); }

TcxDataFilterValueList* TcxDataFilterCriteria::CreateValueList()
{
    // The cast is unchecked, so an override of GetValueListClass must name a class derived from
    // TcxDataFilterValueList.
    return static_cast<TcxDataFilterValueList*>(GetValueListClass().Create(this));
}

void TcxDataFilterCriteria::AssignEvents(TPersistent* source)
{
    TcxFilterCriteria::AssignEvents(source);
    if (auto* src = dynamic_cast<TcxDataFilterCriteria*>(source))
        OnGetValueList = src->OnGetValueList;
}

// --- the filter value list and the extra filters ---------------------------------------------------
TcxCustomDataController* TcxDataFilterValueList::DataController() const
{
    return static_cast<TcxDataFilterCriteria*>(Criteria())->DataController();
}

// Fills the list in a fixed order: all, custom, the values, then blanks and non-blanks where they
// apply. The handler runs last and so can change the finished list.
void TcxDataFilterValueList::Load(int itemIndex, bool initSortByDisplayText, bool useFilteredValues)
{
    TcxCustomDataController* c = DataController();
    auto* criteria = static_cast<TcxDataFilterCriteria*>(Criteria());
    Clear();
    if (initSortByDisplayText)
        SortByDisplayText = c->IsFilterItemSortByDisplayText(itemIndex);
    Add(fviAll, Null, cxSFilterString(&cxSFilterBoxAllCaption), true);
    Add(fviCustom, Null, cxSFilterString(&cxSFilterBoxCustomCaption), true);
    bool blanks = false;
    if (c->IsGridMode()) {
        blanks = true;   // a grid-mode buffer holds a page only: blanks may be anywhere
    } else {
        TcxCustomDataField* field = c->Fields(itemIndex);
        // When the present filter lets no record through, the values of all records are offered
        // instead. The parameter is changed to match, because the non-blanks check below depends
        // on which records were really read.
        const bool filtered = useFilteredValues && c->GetFilteredRecordCount() > 0;
        useFilteredValues = filtered;
        const int n = filtered ? c->GetFilteredRecordCount() : c->GetRecordCount();
        for (int i = 0; i < n; ++i) {
            const int r = filtered ? c->GetFilteredRecordIndex(i) : i;
            Variant v = c->GetFilterDataValue(r, field);
            if (criteria->ValueIsNull(v))
                blanks = true;
            else
                Add(fviValue, v, c->GetFilterDisplayText(r, itemIndex));
        }
    }
    if (blanks)
        Add(fviBlanks, Null, cxSFilterString(&cxSFilterBoxBlanksCaption), true);
    // Blanks in the data make both entries useful. With filtered values the blanks may be missing
    // just because the item's condition is already "not blank"; the non-blanks entry is then still
    // added, so that the list contains the choice now in force.
    bool nonBlanks = blanks;
    if (!nonBlanks && useFilteredValues)
        if (TcxFilterCriteriaItem* item = criteria->FindItemByItemLink(c->Fields(itemIndex)))
            nonBlanks = dynamic_cast<TcxFilterNotNullOperator*>(item->Operator()) != nullptr;
    if (nonBlanks)
        Add(fviNonBlanks, Null, cxSFilterString(&cxSFilterBoxNonBlanksCaption), true);
    (void)vcl::Fire(criteria, criteria->OnGetValueList, criteria, itemIndex, this);
}

// Only forgets the filter and does not free it; a filter that is not in the list is ignored.
void TcxDataFilterList::Remove(TcxDataFilterCriteria* criteria)
{
    auto it = std::find(items_.begin(), items_.end(), criteria);
    if (it != items_.end())
        items_.erase(it);
}

void TcxDataFilterList::Clear()
{
    while (!items_.empty()) {
        TcxDataFilterCriteria* c = items_.back();
        // Taken out before it is freed, because the filter's destruction calls Remove on this same
        // list and then finds nothing to erase.
        items_.pop_back();
        c->Free();
    }
}

void TcxDataFilterList::RemoveItemByField(TcxCustomDataField* field)
{
    for (TcxDataFilterCriteria* c : items_)
        c->RemoveItemByField(field);
}

bool TcxDataFilterList::Contains(const TcxDataFilterCriteria* criteria) const
{
    return std::find(items_.begin(), items_.end(), criteria) != items_.end();
}

// The new filter is listed as an extra one, which makes it internal: its changes do not filter the
// rows. It can be freed at any time, since it takes itself off the list.
TcxDataFilterCriteria* TcxCustomDataController::CreateFilter()
{
    TcxDataFilterCriteria* criteria = GetFilterCriteriaClass().Create(this);
    filterList_->Add(criteria);
    return criteria;
}

bool TcxCustomDataController::IsFilterItemSortByDisplayText(int itemIndex)
{
    if (GetItemSortByDisplayText(itemIndex, true))
        return true;
    // With this option the display text is used where the definition says its values need
    // conversion. A field without a definition gives false.
    if (options_.Contains(dcoAnsiSort))
        if (TcxValueDef* def = Fields(itemIndex)->ValueDef())
            return def->IsNeedConversion();
    return false;
}

void TcxDataFilterCriteria::DefineProperties(TFiler* filer)
{
    TcxFilterCriteria::DefineProperties(filer);
    // The conditions are a tree and cannot be a plain published property, so they are streamed as
    // one binary block beside Active, and only when IsStore says there is something to write.
    filer->DefineBinaryProperty(
        "Criteria", [this](TStream* stream) { ReadData(stream); }, [this](TStream* stream) { WriteData(stream); },
        IsStore());
}

void TcxDataFilterCriteria::SetActive(bool value)
{
    if (active_ == value)
        return;
    active_ = value;
    Changed();
}

void TcxDataFilterCriteria::Update()
{
    if (IsInternal() || destroying_ || controller_->IsDestroying() || controller_->IsLoading())
        return;
    // The records the filter now hides go as any record taken away: an edit in one of them ends
    // first. The handlers of that may free the controller, and this filter with it.
    TcxCustomDataController* controller = controller_;
    const bool taken = controller->TakeRecords(
        [controller](int r) { return r < controller->GetRecordCount() && !controller->FiltersKeepRecord(r); },
        [controller] {
            // An open edit is posted before the rows are filtered again, so the filter sees the
            // new values. With a data source as provider this step is left out.
            if (!controller->Provider()->IsDataSource())
                controller->Post();
            controller->FilterChanged();
        });
    if (taken)
        TcxFilterCriteria::Update();
}

// The conditions and the active state are set within one update, so the rows are not filtered in
// between with new conditions and the old state. A source of another filter class has no active
// state to copy.
void TcxDataFilterCriteria::Assign(TPersistent* source, bool limitToVersion2)
{
    if (auto* src = dynamic_cast<TcxDataFilterCriteria*>(source)) {
        rtl::ChangeInUpdate(
            *this,
            [&] {
                TcxFilterCriteria::Assign(source, limitToVersion2);
                SetActive(src->Active());
            },
            [this] { EndUpdate(); });
    } else {
        TcxFilterCriteria::Assign(source, limitToVersion2);
    }
}

namespace {
// Accepts an item or a field and gives the field, so callers may pass either. Null stays null, and
// an item without a field gives null.
TObject* FieldOf(TcxCustomDataController* controller, TObject* item)
{
    if (!item || dynamic_cast<TcxCustomDataField*>(item))
        return item;
    return controller->FieldList()->FieldByItem(item);
}

} // namespace

TcxFilterCriteriaItem* TcxDataFilterCriteria::FindItemByItemLink(TObject* itemLink)
{
    // Conditions keep their field but show the controller's item as their link: compare fields, or
    // a removed field would stay behind in the tree.
    TObject* field = FieldOf(controller_, itemLink);
    if (!field)
        return nullptr;
    // Nodes of the tree that are not conditions on a field fail the cast and are passed over.
    return FindItem([field](TcxFilterCriteriaItem* item) {
        auto* leaf = dynamic_cast<TcxDataFilterCriteriaItem*>(item);
        return leaf && leaf->Field() == field;
    });
}


// The condition is stored with the field, even when the caller names the item; FindItemByItemLink
// compares fields and relies on this.
TcxFilterCriteriaItem* TcxDataFilterCriteria::AddItem(TcxFilterCriteriaItemList* parent, TObject* itemLink,
                                                       TcxFilterOperatorKind kind, const Variant& value,
                                                       const std::string& displayValue)
{
    return TcxFilterCriteria::AddItem(parent, FieldOf(controller_, itemLink), kind, value, displayValue);
}

int TcxDataFilterCriteria::GetIDByItemLink(TObject* itemLink) { return controller_->GetItemID(itemLink); }
std::string TcxDataFilterCriteria::GetNameByItemLink(TObject* itemLink) { return controller_->GetItemName(itemLink); }
TcxFilterCriteriaItemClass TcxDataFilterCriteria::GetItemClass() { return TcxFilterCriteriaItemClass::Of<TcxDataFilterCriteriaItem>(); }
TObject* TcxDataFilterCriteria::GetItemLinkByID(int id) { return controller_->FindItemByInternalID(id); }
TObject* TcxDataFilterCriteria::GetItemLinkByName(const std::string& name) { return controller_->FindItemByName(name); }

TcxCustomDataController* TcxDataFilterCriteriaItem::DataController() const
{
    return static_cast<TcxDataFilterCriteria*>(GetCriteria())->DataController();
}

// The pointer is not an address but the record index carried in a pointer's width, so it must be
// converted back and never dereferenced. A condition that has lost its field reads as Null.
Variant TcxDataFilterCriteriaItem::GetDataValue(void* data)
{
    TcxCustomDataField* f = Field();
    if (!f)
        return Null;
    return DataController()->GetFilterDataValue(static_cast<int>(reinterpret_cast<intptr_t>(data)), f);
}

std::string TcxDataFilterCriteriaItem::GetFieldCaption()
{
    TObject* item = GetItemLink();
    return item ? DataController()->GetFilterItemFieldCaption(item) : std::string();
}

std::string TcxDataFilterCriteriaItem::GetFieldName()
{
    TObject* item = GetItemLink();
    return item ? DataController()->GetFilterItemFieldName(item) : std::string();
}

// Outwards the link is the controller's item, while the condition stores the field; SetItemLink
// turns it back. Code that compares links must not mix the two.
TObject* TcxDataFilterCriteriaItem::GetItemLink() const
{
    TcxCustomDataField* f = Field();
    return f ? f->Item() : nullptr;
}

void TcxDataFilterCriteriaItem::SetItemLink(TObject* value)
{
    TcxFilterCriteriaItem::SetItemLink(FieldOf(DataController(), value));
}

// --- incremental search ----------------------------------------------------------------------------
int TcxDataControllerSearch::ItemIndex() const
{
    return controller_->IncrementalSearchField ? controller_->IncrementalSearchField->Index() : -1;
}

void TcxDataControllerSearch::SetItemIndex(int itemIndex)
{
    controller_->CheckItemRange(itemIndex);
    controller_->IncrementalSearchField = controller_->Fields(itemIndex);
}

bool TcxDataControllerSearch::Searching() const { return controller_->IncrementalSearching; }
std::string TcxDataControllerSearch::SearchText() const { return controller_->IncrementalSearchText; }

// Start, end and result are positions among the filtered records, both ends included, not record
// indexes. An end of -1 means the last or the first one, by direction. A start already past the
// end runs no step and gives -1, which LocateNext relies on at the edges.
int TcxDataControllerSearch::DoSearch(int start, int end, bool forward, const std::string& text)
{
    int n = controller_->GetFilteredRecordCount();
    if (end == -1)
        end = forward ? n - 1 : 0;
    const TcxTextMatcher matcher(text, true);
    TcxDisplayTextScan texts(controller_, ItemIndex(), TcxDisplayTextScan::TSource::IncrementalSearchText);
    for (int i = start; forward ? i <= end : i >= end; i += forward ? 1 : -1)
        if (matcher.Matches(texts.Text(controller_->GetFilteredRecordIndex(i))))
            return i;
    return -1;
}

void TcxDataControllerSearch::DoFocusedRecord(int filteredIndex)
{
    // The focus change's handler may free the control, the controller and this search.
    const vcl::Alive alive(controller_);
    // The focus notice cancels the incremental search. The lock makes Cancel do nothing, so that
    // moving to a match does not end the search that found it.
    Lock();
    const vcl::UndoScope unlock(alive, [this] { Unlock(); });
    controller_->ChangeFocusedRecordIndex(controller_->GetFilteredRecordIndex(filteredIndex));
    controller_->SyncSelectionFocusedRecord();
}

bool TcxDataControllerSearch::Locate(int itemIndex, const std::string& text)
{
    if (text.empty() || controller_->GetFilteredRecordCount() == 0)
        return false;
    SetItemIndex(itemIndex);
    int focused = controller_->GetFocusedRecordIndex();
    // The search begins at the focused record itself, so a longer text can stay on the record that
    // already matches. It then wraps: with 10 filtered records and position 6 it tries 6 to 9,
    // then 0 to 5. No focus, or a focused record the filter hides, starts at 0.
    int start = focused < 0 ? 0 : std::max(controller_->GetFilteredIndexByRecordIndex(focused), 0);
    int found = DoSearch(start, -1, true, text);
    if (found == -1 && start > 0)
        found = DoSearch(0, start - 1, true, text);
    if (found == -1)
        return false;
    DoFocusedRecord(found);
    // The search state is set only after a match, so a text that is not found leaves the earlier
    // search text in force, although the item has already been changed.
    controller_->IncrementalSearching = true;
    controller_->IncrementalSearchText = text;
    controller_->Change({dccSearch});
    controller_->CheckFocusedSelected();
    return true;
}

// Continues a running search from the record beside the focused one and does not wrap. From the
// last of 10 records, position 9, a forward search would start at 10, past the end, and returns
// false. The focused record must pass the filter, since otherwise there is no position to go on
// from.
bool TcxDataControllerSearch::LocateNext(bool forward)
{
    if (!Searching() || SearchText().empty() || !controller_->IncrementalSearchField ||
        controller_->GetFilteredRecordCount() == 0)
        return false;
    int focused = controller_->GetFocusedRecordIndex();
    if (focused < 0)
        return false;
    int current = controller_->GetFilteredIndexByRecordIndex(focused);
    if (current < 0)
        return false;
    int found = forward ? DoSearch(current + 1, -1, true, SearchText()) : DoSearch(current - 1, -1, false, SearchText());
    if (found == -1)
        return false;
    DoFocusedRecord(found);
    controller_->CheckFocusedSelected();
    return true;
}

// Does nothing while DoFocusedRecord holds the lock or when no search is running, so repeated
// calls cause no extra notices. The chosen field is kept; only the text and the searching state
// are cleared.
void TcxDataControllerSearch::Cancel()
{
    if (locked_ || !Searching())
        return;
    controller_->IncrementalSearchText.clear();
    controller_->IncrementalSearching = false;
    controller_->Change({dccSearch});
}

namespace {
// The constant exists for its initialiser, which registers the Active property once at start-up.
// The names stand in the order of the values, so False is 0 and True is 1.
const bool dataFilterPropsRegistered = [] {
    using F = TcxDataFilterCriteria;
    auto active = PublishedProp<F, bool>("Active", tkEnumeration, &F::Active, &F::SetActive);
    active.EnumNames = {"False", "True"};
    active.HasDefault = true;
    RegisterPublishedProperties(F::StaticClass(), {active});
    return true;
}();
} // namespace

} // namespace cx
