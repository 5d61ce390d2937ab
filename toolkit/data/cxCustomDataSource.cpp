// Provider mode: the custom data source, the provider's bridge to it, and the controller's
// structure and loading machinery shared by all modes (RestructData, UpdateItems, UpdateStorage,
// LoadStorage, UpdateFields, CheckMode and the smart-load operations).
#include "toolkit/data/cxCustomData.h"

#include "platform/rtl/CallOut.h"
#include "platform/vcl/Alive.h"

#include <algorithm>
#include <cstring>

namespace cx {

// --- TcxCustomDataSource -----------------------------------------------------------------------------
void TcxCustomDataSource::BeforeDestruction()
{
    // Done before the base class runs, while this source can still answer the calls that detaching
    // each provider's controller brings about.
    RemoveFromProviders();
    TObject::BeforeDestruction();
}

int TcxCustomDataSource::GetDefaultItemID(int itemIndex)
{
    TcxCustomDataController* c = GetDataController();
    return c ? c->GetItemID(c->GetItem(itemIndex)) : -1;
}

std::string TcxCustomDataSource::GetDisplayText(TcxDataRecordHandle recordHandle, TcxDataItemHandle itemHandle)
{
    // A value that has no text form gives an empty text; exceptions other than EVariantError pass
    // on to the caller.
    try {
        return VarToStr(GetValue(recordHandle, itemHandle));
    } catch (const EVariantError&) {
        return {};
    }
}

bool TcxCustomDataSource::GetInfoForCompare(TcxDataRecordHandle, TcxDataItemHandle, void*&)
{
    // There is no generic answer here and nothing is returned after this call, so a source that is
    // compared natively has to override the method.
    InvalidOperation(&cxSDataCustomDataSourceInvalidCompare);
}

TcxCustomDataController* TcxCustomDataSource::GetDataController() const
{
    TcxCustomDataProvider* p = GetProvider();
    return p ? p->DataController() : nullptr;
}

// Read straight from the handle's slot: every value and every comparison in provider mode asks
// for a handle, so this stays free of variants.
TcxDataRecordHandle TcxCustomDataSource::GetRecordHandleByIndex(int recordIndex)
{
    // The controller is the one of the provider that GetProvider answers, so the bridge sets the
    // current provider before it asks for a handle.
    TcxCustomDataController* c = GetDataController();
    TcxCustomDataField* f = c ? c->RecordHandlesField() : nullptr;
    void* p = nullptr;
    // GetCompareInfo answers true for a null value, so a missing handle ends here as well as a
    // missing controller or field.
    if (!f || !f->ValueDef() || c->DataStorage()->GetCompareInfo(recordIndex, f->ValueDef(), p))
        return cxNullRecordHandle;
    std::int64_t h;
    // The slot holds a 64-bit integer because RestructData gives the handles field the large
    // integer type. Copying the bytes asks nothing of the slot's alignment.
    std::memcpy(&h, p, sizeof h);
    return static_cast<TcxDataRecordHandle>(h);
}

int TcxCustomDataSource::GetRecordIndexByHandle(TcxDataRecordHandle recordHandle)
{
    TcxCustomDataController* c = GetDataController();
    if (!c)
        return -1;
    // A linear search, so its cost grows with the record count. When two records carry the same
    // handle the lower index is returned, and -1 when none does.
    for (int i = 0; i < c->GetRecordCount(); ++i)
        if (GetRecordHandleByIndex(i) == recordHandle)
            return i;
    return -1;
}

int TcxCustomDataSource::AddRecordHandle(TcxDataRecordHandle recordHandle)
{
    // A current provider and the handles field are preconditions here; the provider's
    // AddRecordHandle sets the provider before it calls.
    TcxCustomDataController* c = GetDataController();
    int r = c->DataStorage()->AppendRecord();
    c->SetStoredValue(r, c->RecordHandlesField(), Variant(static_cast<std::int64_t>(recordHandle)));
    return r;
}

void TcxCustomDataSource::LoadRecordHandles()
{
    TcxCustomDataController* c = GetDataController();
    TcxCustomDataProvider* p = GetProvider();
    TcxDataStorage* storage = c->DataStorage();
    storage->Clear(p->DataChangedLocked);
    // A negative count from the source is taken as an empty source: -1 gives 0 records and the
    // loop below does not run.
    const int count = std::max(GetRecordCount(), 0);
    storage->SetRecordCount(count);
    TcxCustomDataField* handles = c->RecordHandlesField();
    // This ties record index i to the source's i-th handle; later reads by index go through the
    // handle stored here.
    for (int i = 0; i < count; ++i)
        c->SetStoredValue(i, handles, Variant(static_cast<std::int64_t>(GetRecordHandle(i))));
}

void TcxCustomDataSource::DataChanged()
{
    TcxCustomDataProvider* p = GetProvider();
    if (!p)
        return;
    TcxCustomDataController* c = p->DataController();
    c->BeginFullUpdate();
    // Ends the full update however the function is left, so that the begin above stays balanced.
    const vcl::UndoScope endUpdate(c, [c] { c->EndFullUpdate(); });
    p->DataChanged(dcTotal, -1, -1);
}

void TcxCustomDataSource::AddProvider(TcxCustomDataProvider* provider)
{
    // A provider is listed once at most, which is why RemoveProvider can stop after erasing a
    // single entry.
    if (std::find(providers_.begin(), providers_.end(), provider) == providers_.end())
        providers_.push_back(provider);
}

void TcxCustomDataSource::RemoveProvider(TcxCustomDataProvider* provider)
{
    auto it = std::find(providers_.begin(), providers_.end(), provider);
    if (it != providers_.end())
        providers_.erase(it);
    // Both pointers may name the provider that leaves, and neither may be left pointing to it.
    if (currentProvider_ == provider)
        currentProvider_ = nullptr;
    if (DefaultProvider == provider)
        DefaultProvider = nullptr;
}

void TcxCustomDataSource::RemoveFromProviders()
{
    // Walks from the end because detaching a provider erases its entry from this same list through
    // RemoveProvider.
    for (int i = static_cast<int>(providers_.size()) - 1; i >= 0; --i) {
        // Detaching restructures a controller, and that may take out more than one entry. If the
        // list shrinks from 3 to 1 at index 2, index 1 is skipped here and index 0 is still
        // handled.
        if (i >= static_cast<int>(providers_.size()))
            continue;
        TcxCustomDataProvider* p = providers_[i];
        // A provider still linked to this source is unlinked through its controller, which also
        // rebuilds its structure; one linked elsewhere just loses its entry.
        if (p->CustomDataSource() == this)
            p->DataController()->SetCustomDataSource(nullptr);
        else
            RemoveProvider(p);
    }
    providers_.clear();
}

// --- the provider's bridge ---------------------------------------------------------------------------
void TcxCustomDataProvider::BeforeDestruction()
{
    ClearSavedRecord();
    // Leaves the source directly and not through SetCustomDataSource, so that a provider being
    // destroyed does not set off a rebuild of the controller.
    if (customDataSource_) {
        customDataSource_->RemoveProvider(this);
        customDataSource_ = nullptr;
    }
    TObject::BeforeDestruction();
}

void TcxCustomDataProvider::SetCustomDataSource(TcxCustomDataSource* value)
{
    if (!IsCustomDataSourceSupported() || customDataSource_ == value)
        return;
    // The old source forgets the provider before the link changes, and the new one learns of it
    // after, so the provider is registered with the source it points to.
    if (customDataSource_)
        customDataSource_->RemoveProvider(this);
    customDataSource_ = value;
    if (customDataSource_)
        customDataSource_->AddProvider(this);
    // During destruction of the controller the links are still updated, but the structure is no
    // longer rebuilt.
    if (controller_->IsDestroying())
        return;
    // Tells RestructData that the source is being changed: when it has just been removed, the
    // storage is cleared even in unbound mode, where records are otherwise kept.
    controller_->inSetCustomDataSource_ = true;
    const vcl::UndoScope reset(controller_, [this] { controller_->inSetCustomDataSource_ = false; });
    controller_->RestructData();
}

void TcxCustomDataProvider::ActiveChanged(bool active)
{
    controller_->ActiveChanged(active);
    ResetEditing();
}

void TcxCustomDataProvider::LayoutChanged(TcxDataLayoutChanges changes) { controller_->LayoutChanged(changes); }

TcxDataRecordHandle TcxCustomDataProvider::Handle(int recordIndex)
{
    // One source can serve several providers, so each request for a handle first makes this
    // provider the current one.
    customDataSource_->SetCurrentProvider(this);
    // With 3 cached handles, index 2 comes from the cache, while index 3 or a negative index is
    // read from the storage.
    if (recordIndex >= 0 && static_cast<std::size_t>(recordIndex) < handleCache_.size())
        return handleCache_[recordIndex];
    return customDataSource_->GetRecordHandleByIndex(recordIndex);
}

void TcxCustomDataProvider::BeginHandleCache()
{
    // Emptied before the source is checked, so that handles of a former source do not remain when
    // there is none now.
    handleCache_.clear();
    if (!customDataSource_)
        return;
    customDataSource_->SetCurrentProvider(this);
    const int n = controller_->GetRecordCount();
    // The cache is a snapshot by record index: it holds true as long as the records keep their
    // places and their handles.
    handleCache_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        handleCache_.push_back(customDataSource_->GetRecordHandleByIndex(i));
}

TcxDataItemHandle TcxCustomDataProvider::ItemHandle(TcxCustomDataField* field)
{
    return rtl::CallOut([&] { return customDataSource_->GetItemHandle(field->Index()); });
}

void TcxCustomDataProvider::CustomSort()
{
    if (!customDataSource_)
        return;
    customDataSource_->SetCurrentProvider(this);
    rtl::CallOut([&] { customDataSource_->CustomSort(); });
}

bool TcxCustomDataProvider::IsCustomSorting()
{
    if (!customDataSource_)
        return false;
    customDataSource_->SetCurrentProvider(this);
    return rtl::CallOut([&] { return customDataSource_->IsCustomSorting(); });
}

bool TcxCustomDataProvider::IsRecordIdSupported()
{
    if (!customDataSource_)
        return false;
    customDataSource_->SetCurrentProvider(this);
    return rtl::CallOut([&] { return customDataSource_->IsRecordIdSupported(); });
}

int TcxCustomDataProvider::AppendRecord()
{
    if (!customDataSource_)
        return -1;
    customDataSource_->SetCurrentProvider(this);
    const TcxDataRecordHandle h = rtl::CallOut([&] { return customDataSource_->AppendRecord(); });
    // Set again because the source's own code ran in between and may have made another provider
    // current; the search below must look in this controller's storage.
    customDataSource_->SetCurrentProvider(this);
    // The source is expected to have put the new handle into the storage itself, as by
    // AddRecordHandle; if it has not, the result is -1.
    return customDataSource_->GetRecordIndexByHandle(h);
}

int TcxCustomDataProvider::InsertRecord(int recordIndex)
{
    if (!customDataSource_)
        return -1;
    customDataSource_->SetCurrentProvider(this);
    const TcxDataRecordHandle h = rtl::CallOut([&] {
        // An empty source has no record whose handle could mark the place, so the insertion
        // becomes an append.
        return customDataSource_->GetRecordCount() != 0 ? customDataSource_->InsertRecord(Handle(recordIndex))
                                                        : customDataSource_->AppendRecord();
    });
    customDataSource_->SetCurrentProvider(this);
    return customDataSource_->GetRecordIndexByHandle(h);
}

void TcxCustomDataProvider::DeleteRecord(int recordIndex)
{
    if (customDataSource_)
        rtl::CallOut([&] { customDataSource_->DeleteRecord(Handle(recordIndex)); });
}

bool TcxCustomDataProvider::GetDetailHasChildren(int recordIndex, int relationIndex)
{
    if (!customDataSource_)
        return false;
    // The record goes to the source by index here and not by handle, so there is no call of Handle
    // to set the current provider.
    customDataSource_->SetCurrentProvider(this);
    return rtl::CallOut([&] { return customDataSource_->GetDetailHasChildren(recordIndex, relationIndex); });
}

std::string TcxCustomDataProvider::GetDisplayText(int recordIndex, TcxCustomDataField* field)
{
    if (!customDataSource_)
        return {};
    return rtl::CallOut([&] { return customDataSource_->GetDisplayText(Handle(recordIndex), ItemHandle(field)); });
}

Variant TcxCustomDataProvider::GetValue(int recordIndex, TcxCustomDataField* field)
{
    if (!customDataSource_)
        return Null;
    return rtl::CallOut([&] { return customDataSource_->GetValue(Handle(recordIndex), ItemHandle(field)); });
}

void TcxCustomDataProvider::SetValue(int recordIndex, TcxCustomDataField* field, const Variant& value)
{
    if (customDataSource_)
        rtl::CallOut([&] { customDataSource_->SetValue(Handle(recordIndex), ItemHandle(field), value); });
}

Variant TcxCustomDataProvider::GetRecordId(int recordIndex)
{
    if (!customDataSource_)
        return Null;
    return rtl::CallOut([&] { return customDataSource_->GetRecordId(Handle(recordIndex)); });
}

void TcxCustomDataProvider::SetRecordCount(int count)
{
    if (!customDataSource_)
        return;
    customDataSource_->SetCurrentProvider(this);
    rtl::CallOut([&] { customDataSource_->SetRecordCount(count); });
}

void TcxCustomDataProvider::LoadRecordHandles()
{
    if (!customDataSource_)
        return;
    customDataSource_->SetCurrentProvider(this);
    rtl::CallOut([&] { customDataSource_->LoadRecordHandles(); });
}

int TcxCustomDataProvider::AddRecordHandle(TcxDataRecordHandle recordHandle)
{
    if (!customDataSource_)
        return -1;
    customDataSource_->SetCurrentProvider(this);
    return customDataSource_->AddRecordHandle(recordHandle);
}

int TcxCustomDataProvider::NativeCompare(int recordIndex1, int recordIndex2, TcxCustomDataField* field)
{
    TcxDataStorage* storage = controller_->DataStorage();
    TcxValueDef* def = field->ValueDef();
    // Without a value definition there is nothing to compare, and all records count as equal on
    // the field.
    if (!def)
        return 0;
    // Negative indexes are internal records, which live in the storage alone. For a mixed pair
    // such as -1 and 4, GetCompareInfo below reads the first from the storage and the second from
    // the source.
    if (recordIndex1 < 0 && recordIndex2 < 0)
        return storage->CompareRecords(recordIndex1, recordIndex2, def);
    void *p1 = nullptr, *p2 = nullptr;
    bool n1 = GetCompareInfo(recordIndex1, field, p1);
    bool n2 = GetCompareInfo(recordIndex2, field, p2);
    return def->CompareValues(n1, n2, p1, p2);
}

// The result is true for a null value, the reverse of what the source's GetInfoForCompare answers,
// hence the negation at the end.
bool TcxCustomDataProvider::GetCompareInfo(int recordIndex, TcxCustomDataField* field, void*& p)
{
    if (recordIndex < 0 || !customDataSource_)
        return controller_->DataStorage()->GetCompareInfo(recordIndex, field->ValueDef(), p);
    // A read that failed in a teardown answers a null value.
    return !rtl::CallOut([&] { return customDataSource_->GetInfoForCompare(Handle(recordIndex), ItemHandle(field), p); });
}

int TcxCustomDataProvider::NativeCompareFunc(int recordIndex1, int recordIndex2, TcxCustomDataField* field)
{
    if (!customDataSource_)
        return 0;
    TcxDataRecordHandle h1 = Handle(recordIndex1), h2 = Handle(recordIndex2);
    return rtl::CallOut([&] { return customDataSource_->NativeCompareFunc(h1, h2, ItemHandle(field)); });
}

// --- the controller: structure and loading -------------------------------------------------------------
void TcxCustomDataController::RecreateProvider()
{
    // The source is remembered, unlinked while the old provider still exists and linked to the new
    // one last, so it never holds a freed provider.
    TcxCustomDataSource* source = CustomDataSource();
    SetCustomDataSource(nullptr);
    provider_->Free();
    provider_ = GetDataProviderClass().Create(this);
    // The new provider is measured against normal mode: if it turns out to be in grid mode, the
    // next CheckMode restructures.
    prevGridMode_ = false;
    SetCustomDataSource(source);
}

void TcxCustomDataController::SetCustomDataSource(TcxCustomDataSource* value)
{
    if (CustomDataSource() == value)
        return;
    provider_->SetCustomDataSource(value);
    CustomDataSourceChanged();
}

void TcxCustomDataController::UpdateUseRecordIDState() { storage_->SetUseRecordID(IsRecordID()); }

void TcxCustomDataController::RestructData()
{
    BeginFullUpdate();
    const vcl::UndoScope endUpdate(this, [this] { EndFullUpdate(); });
    provider_->ResetEditing();
    // Records of an unbound controller exist nowhere else and are kept, unless a source has just
    // been removed; in the other modes they can be loaded again.
    if (!IsUnboundMode() || (inSetCustomDataSource_ && !CustomDataSource()))
        storage_->Clear(false);
    bookmarkRecordIndex_ = -1;
    CheckSelectedCount(-1);
    storage_->SetStoredValuesOnly(IsProviderMode() || IsGridMode());
    UpdateUseRecordIDState();
    // The handles field exists just as long as there is a source: it is freed or created here to
    // match.
    if (!CustomDataSource()) {
        if (recordHandlesField_) {
            TcxCustomDataField* f = recordHandlesField_;
            // Cleared before the field is freed, so that code reached from Free finds no field
            // instead of one half destroyed; GetRecordHandleByIndex then answers the null handle.
            recordHandlesField_ = nullptr;
            f->Free();
        }
    } else if (!recordHandlesField_) {
        // Handles are pointer-sized: a 32-bit slot would cut a pointer handle in half.
        recordHandlesField_ = AddInternalField();
        recordHandlesField_->SetValueTypeClass(TcxLargeIntValueType::Class());
    }
    // Raised before LayoutChanged because UpdateStorage, reached from there, relies on it and
    // lowers it at its end.
    structureRecreated_ = true;
    LayoutChanged({lcData});
}

void TcxCustomDataController::LayoutChanged(TcxDataLayoutChanges) { UpdateItems(provider_->IsActive()); }

void TcxCustomDataController::ActiveChanged(bool active)
{
    active_ = active;
    // The provider's own state decides whether fields are updated, not the argument.
    UpdateItems(provider_->IsActive());
    ResetMasterHasChildrenFlag();
}

void TcxCustomDataController::UpdateItems(bool updateFields)
{
    // Updating fields or loading can lead back here; the nested call is dropped and the outer pass
    // completes the work.
    if (inUpdateItems_)
        return;
    const FlagScope updating(inUpdateItems_, true, vcl::Alive(this));
    // Under a lock the load waits for the unlock (CheckChanges); the storage pass still runs
    // and ends the structure-recreated state, so an unbound controller keeps its records.
    if (LockCount() != 0)
        structureChanged_ = true;
    if (IsProviderDataSource())
        UpdateStorage(updateFields);
}

void TcxCustomDataController::UpdateStorage(bool updateFields)
{
    BeginFullUpdate();
    // The structure counts as recreated only until this pass is over, whichever way it ends.
    const vcl::UndoScope endUpdate(this, [this] {
        structureRecreated_ = false;
        EndFullUpdate();
    });
    if (IsProviderDataSource()) {
        if (updateFields || provider_->IsActiveDataSet()) {
            // While field updates are locked the request is just noted. Otherwise fields are
            // rebuilt, except during a grid mode update that comes in the middle of an insert or
            // after a field was destroyed.
            if (updateFieldsLockCount_ > 0)
                updateFieldsPending_ = true;
            else if (!(provider_->IsGridModeUpdating() &&
                       (GetEditState().Contains(dceInsert) || fields_->FieldDestroyed)))
                UpdateFields();
        }
        // With a structure change pending the load is left to the unlock, so that the data is not
        // read twice.
        if (!structureChanged_)
            LoadStorage();
    }
    info_->Refresh();
}

void TcxCustomDataController::LoadStorage()
{
    // During a smart load append the storage already holds the records added so far, and clearing
    // it would lose them.
    if (!(IsSmartLoad() && InSmartLoad))
        storage_->Clear(provider_->DataChangedLocked);
    if (provider_->IsActive() && !IsSmartLoad()) {
        // A pattern controller loads no records of its own but still goes through the focus update
        // and the notification below.
        if (GetDetailMode() != dcdmPattern) {
            if (IsGridMode()) {
                storage_->BeginLoad();
                const vcl::UndoScope endLoad(this, [this] { storage_->EndLoad(); });
                provider_->LoadDataBuffer();
            } else {
                // The steps nest: freeze, save position, begin load, then end load, restore
                // position, unfreeze. The scopes keep the freeze and the load balanced when
                // reading throws.
                provider_->Freeze();
                const vcl::UndoScope unfreeze(this, [this] { provider_->Unfreeze(); });
                provider_->SavePos();
                provider_->First();
                // Moving to the first record can recreate the fields; they are prepared again
                // before any record is read into them.
                if (provider_->RecreatedFieldsAfterFirst)
                    UpdateFields();
                storage_->BeginLoad();
                {
                    const vcl::UndoScope endLoad(this, [this] { storage_->EndLoad(); });
                    // In provider mode the storage receives the handles alone; values are asked
                    // from the source through them when needed.
                    if (IsProviderMode())
                        provider_->LoadRecordHandles();
                    else {
                        // One reader serves the whole loop. Each turn appends a record, fills it
                        // from the provider's current position and moves on, so Next is what ends
                        // the loop.
                        const UniqueObject<TcxValueDefReader> reader(provider_->GetValueDefReaderClass().Create());
                        while (!provider_->IsEOF()) {
                            int r = storage_->AppendRecord();
                            storage_->ReadRecord(r, reader.get());
                            DoReadRecord(r);
                            provider_->Next();
                        }
                    }
                }
                LoadedStorage = provider_->ActiveChanging;
                provider_->RestorePos();
            }
        }
        inLoadStorage_ = true;
        {
            const vcl::UndoScope reset(this, [this] { inLoadStorage_ = false; });
            CheckSelectedCount(-1);
        }
        UpdateFocused();
    }
    // Sent for an inactive provider too, since the storage was cleared above and the views have to
    // drop the old records.
    Change({dccData});
    SyncMasterPos();
}

void TcxCustomDataController::UpdateFields()
{
    for (int i = 0; i < fields_->Count(); ++i)
        fields_->Items(i)->Prepared = false;
    // Preparing a field may destroy others and shift the list, so the walk starts over, skipping
    // those already prepared. With A, B, C, if preparing B destroys A, C moves to index 1; going
    // on at index 2 would miss it.
    for (;;) {
        fields_->FieldDestroyed = false;
        bool all = true;
        for (int i = 0; i < fields_->Count(); ++i) {
            TcxCustomDataField* f = fields_->Items(i);
            if (f->Prepared)
                continue;
            PrepareField(f);
            // The field is still used after PrepareField, which may therefore destroy other fields
            // but not the one it was given. Marking it before the restart lets each round get
            // further.
            f->Prepared = true;
            if (fields_->FieldDestroyed) {
                all = false;
                break;
            }
        }
        if (all)
            break;
    }
}

void TcxCustomDataController::CheckMode()
{
    bool wasGridMode = prevGridMode_;
    prevGridMode_ = IsGridMode();
    // Set before the provider is asked for its mode below, so that its answer is given with the
    // current grouping known.
    provider_->Grouped = info_->GroupingFieldList()->Count() > 0;
    if (provider_->IsGridMode() != wasGridMode)
        RestructData();
}

void TcxCustomDataController::ProviderValueDefSetProc(TcxValueDef* def, int fromRecord, int toRecord, TcxValueDefReader*)
{
    auto* field = static_cast<TcxCustomDataField*>(def->LinkObject());
    // Definitions without a field and internal ones have no counterpart in the source and are not
    // written back.
    if (!field || field->IsValueDefInternal())
        return;
    provider_->SetValue(toRecord, field, storage_->GetValue(fromRecord, def));
    // Text is passed on separately just for definitions that store one beside the value.
    if (def->TextStored())
        provider_->SetDisplayText(toRecord, field, storage_->GetDisplayText(fromRecord, def));
}

// --- smart load (for descendants whose IsSmartLoad answers true) --------------------------------------
void TcxCustomDataController::BeginSmartLoad()
{
    // Pairs with EndSmartLoad, which undoes these steps in reverse order. The records are appended
    // between the two calls, because LoadStorage reads none itself for a smart load.
    provider_->Freeze();
    provider_->SavePos();
    storage_->BeginLoad();
}

void TcxCustomDataController::EndSmartLoad()
{
    storage_->EndLoad();
    provider_->RestorePos();
    provider_->Unfreeze();
    UpdateFocused();
    info_->Refresh();
}

int TcxCustomDataController::AppendInSmartLoad()
{
    // While this flag is up, LoadStorage leaves the records loaded so far in place.
    const FlagScope loading(InSmartLoad, true, vcl::Alive(this));
    if (IsProviderMode()) {
        CustomDataSource()->SetCurrentProvider(provider_);
        // The handle the source returns is stored by LoadRecord here, whereas the provider's
        // AppendRecord looks for a handle already stored.
        return LoadRecord(rtl::CallOut([this] { return CustomDataSource()->AppendRecord(); }));
    }
    int r;
    {
        const UniqueObject<TcxValueDefReader> reader(provider_->GetValueDefReaderClass().Create());
        // Outside provider mode the reader travels in the handle parameter and LoadRecord casts it
        // back. The inner block frees it before the change is announced.
        r = LoadRecord(reinterpret_cast<TcxDataRecordHandle>(reader.get()));
    }
    DataChanged(dcNew, -1, -1);
    return r;
}

int TcxCustomDataController::LoadRecord(TcxDataRecordHandle data)
{
    // The mode decides what the argument is: a record handle in provider mode, otherwise a pointer
    // to a value reader, which the caller keeps and frees.
    if (IsProviderMode())
        return provider_->AddRecordHandle(data);
    int r = storage_->AppendRecord();
    storage_->ReadRecord(r, reinterpret_cast<TcxValueDefReader*>(data));
    DoReadRecord(r);
    return r;
}

void TcxCustomDataController::DeleteInSmartLoad(int recordIndex)
{
    // The source goes first: its DeleteRecord needs the handle, which is read from the storage
    // record that is removed next.
    if (IsProviderMode())
        provider_->DeleteRecord(recordIndex);
    storage_->DeleteRecord(recordIndex);
}

} // namespace cx
