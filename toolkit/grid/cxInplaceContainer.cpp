/*
 * Implements the items that an editing control shows and edits in place, with their options,
 * styles, data binding, a registry of value types by name, and the data controller that looks
 * items up through its control. An item finds its data controller, controller and edit style
 * through the control it is attached to, so a detached item answers most state queries with null,
 * false or zero. Changes of attachment, value type, repository item or properties class lead to
 * InternalPropertiesChanged, which picks the properties in effect, rebuilds the view data, moves
 * the change hook and tells the controller. Initialize must run before value types can be
 * registered or found by name.
 */
#include "toolkit/grid/cxInplaceContainer.h"

#include "platform/vcl/QueryScope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/core/cxGraphicsShared.h"

#include <cstdlib>

namespace cx {

// Clamps v in place and tells whether it was in range beforehand. With the range 0 to 10, a v of
// 12 becomes 10 and the answer is false.
bool cxRange(int& v, int min, int max)
{
    // Taken before the clamp, since afterwards the answer would no longer tell whether v had to be
    // moved.
    const bool inside = cxInRange(v, min, max);
    if (v < min)
        v = min;
    else if (v > max)
        v = max;
    return inside;
}

void cxAbstractError() { throw EAbstractError("Abstract error"); }

// ---- value-type registry -------------------------------------------------------------------------

namespace {
// Null until the first Initialize and again after the last Finalize, which is why the functions
// that use it test it first.
TcxValueTypeClassRepository* valueTypeRepository = nullptr;
} // namespace

void TcxValueTypeClassRepository::RegisterValueTypeClass(const std::string& description, TcxValueTypeClass cls)
{
    // A null class is ignored, and so is one that already has a description: the first description
    // registered for a class stays. Descriptions themselves are not compared, so two classes may
    // share one, and FindByDescription then gives the class registered first.
    if (!cls || !FindByClassType(cls).empty())
        return;
    items_.emplace_back(description, cls);
}

void TcxValueTypeClassRepository::UnRegisterValueTypeClass(TcxValueTypeClass cls)
{
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->second == cls) {
            // The erase invalidates the iterator, so the loop must end here.
            items_.erase(it);
            return;
        }
}

std::string TcxValueTypeClassRepository::FindByClassType(TcxValueTypeClass cls) const
{
    for (const auto& [description, c] : items_)
        if (c == cls)
            return description;
    // An empty answer means that the class is not registered; RegisterValueTypeClass relies on
    // this.
    return {};
}

TcxValueTypeClass TcxValueTypeClassRepository::FindByDescription(const std::string& description) const
{
    // The comparison ignores case, so "string" finds the class registered as "String".
    for (const auto& [d, c] : items_)
        if (SameText(d, description))
            return c;
    return nullptr;
}

TcxValueTypeClassRepository* cxieValueTypeClassRepository() { return valueTypeRepository; }

void cxieRegisterValueTypeClass(const std::string& description, TcxValueTypeClass cls)
{
    if (valueTypeRepository)
        valueTypeRepository->RegisterValueTypeClass(description, cls);
}

void cxieUnRegisterValueTypeClass(TcxValueTypeClass cls)
{
    if (valueTypeRepository)
        valueTypeRepository->UnRegisterValueTypeClass(cls);
}

// ---- item options -----------------------------------------------------------------------------

TcxCustomInplaceEditContainer* TcxCustomEditContainerItemOptions::Item() const
{
    // Null when the owner is not an in-place item, so callers test the answer before using it.
    return dynamic_cast<TcxCustomInplaceEditContainer*>(const_cast<TcxCustomEditContainerItemOptions*>(this)->GetOwner());
}

void TcxCustomEditContainerItemOptions::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TcxCustomEditContainerItemOptions*>(source)) {
        // The first five go through their setters, so an edit or a search that the new options
        // forbid is ended and the views are refreshed. The four plain fields after them notify no
        // one.
        SetEditing(s->Editing());
        SetFiltering(s->Filtering());
        SetFocusing(s->Focusing());
        SetIncSearch(s->IncSearch());
        SetShowEditButtons(s->ShowEditButtons());
        TabStop = s->TabStop;
        Grouping = s->Grouping;
        Moving = s->Moving;
        Sorting = s->Sorting;
    } else
        TcxOwnedPersistent::Assign(source);
}

void TcxCustomEditContainerItemOptions::Changed()
{
    if (TcxCustomInplaceEditContainer* item = Item())
        item->Changed();
}

void TcxCustomEditContainerItemOptions::SetEditing(bool value)
{
    if (editing_ == value)
        return;
    editing_ = value;
    // Turning the option off closes an editor open on this item; turning it on only allows editing
    // and opens none. An editor open on another item is untouched, because the item's
    // SetEditing(false) acts only when that item is the one being edited.
    if (!value)
        if (TcxCustomInplaceEditContainer* item = Item())
            item->SetEditing(false);
}

void TcxCustomEditContainerItemOptions::SetFiltering(bool value)
{
    if (filtering_ == value)
        return;
    filtering_ = value;
    Changed();
}

void TcxCustomEditContainerItemOptions::SetFocusing(bool value)
{
    if (focusing_ == value)
        return;
    focusing_ = value;
    // The focus does not move by this alone: the item's SetFocused, as written below, acts only on
    // true.
    if (!value)
        if (TcxCustomInplaceEditContainer* item = Item())
            item->SetFocused(false);
}

void TcxCustomEditContainerItemOptions::SetIncSearch(bool value)
{
    if (incSearch_ == value)
        return;
    TcxCustomInplaceEditContainer* item = Item();
    // The search is cancelled while the option still holds its old value, so the controller never
    // runs the cancellation for an item already marked as not searchable. GetController needs no
    // test here, since IncSearching is true only when there is a controller.
    if (!value && item && item->IncSearching())
        item->GetController()->CancelIncSearching();
    incSearch_ = value;
}

void TcxCustomEditContainerItemOptions::SetShowEditButtons(TcxEditItemShowEditButtons value)
{
    if (showEditButtons_ == value)
        return;
    showEditButtons_ = value;
    Changed();
}

// ---- styles -------------------------------------------------------------------------------------

TcxCustomInplaceEditContainer* TcxEditContainerStyles::Item()
{
    return dynamic_cast<TcxCustomInplaceEditContainer*>(GetOwner());
}

void TcxEditContainerStyles::Assign(TPersistent* source)
{
    // The content is copied only from styles of this type, but the base copy follows for every
    // source, unlike the other Assign methods here, which call the base only for foreign sources.
    if (auto* s = dynamic_cast<TcxEditContainerStyles*>(source))
        SetContent(s->Content());
    TcxStyles::Assign(source);
}

void TcxEditContainerStyles::Changed(int index)
{
    TcxStyles::Changed(index);
    TcxCustomInplaceEditContainer* item = Item();
    if (item && item->EditingControl())
        item->EditingControl()->UpdateViewStyles();
}

// ---- data binding -------------------------------------------------------------------------------

TcxCustomItemDataBinding::~TcxCustomItemDataBinding() { FreeAndNil(provider_); }

TcxCustomInplaceEditContainer* TcxCustomItemDataBinding::GetEditContainer() const
{
    return dynamic_cast<TcxCustomInplaceEditContainer*>(const_cast<TcxCustomItemDataBinding*>(this)->GetOwner());
}

TcxCustomDataController* TcxCustomItemDataBinding::GetDataController()
{
    TcxCustomInplaceEditContainer* item = GetEditContainer();
    // Null without an item and also for an item that no control holds. A non-null answer therefore
    // proves that there is an item, which ValueTypeClassChanged and IsDisplayFormatDefined count
    // on.
    return item ? item->DataController() : nullptr;
}

TcxContainerItemDefaultValuesProviderClass TcxCustomItemDataBinding::GetDefaultValuesProviderClass() const
{
    return TcxContainerItemDefaultValuesProviderClass::Of<TcxContainerItemDefaultValuesProvider>();
}

TcxCustomEditDefaultValuesProvider* TcxCustomItemDataBinding::DefaultValuesProvider()
{
    // Created on first use with this binding as its owner, kept for later calls and freed by the
    // binding's destructor.
    if (!provider_)
        provider_ = GetDefaultValuesProviderClass().Create(this);
    return provider_;
}

IcxEditDefaultValuesProvider* TcxCustomItemDataBinding::GetDefaultValuesProvider() { return DefaultValuesProvider(); }

TcxEditRepositoryItem* TcxCustomItemDataBinding::DefaultRepositoryItem()
{
    // The properties that an item falls back on are chosen by value type, so a change of type can
    // change how the item is edited even when nothing else was set.
    return GetDefaultEditDataRepositoryItems()->GetItem(GetValueTypeClass());
}

void TcxCustomItemDataBinding::ValueTypeClassChanged()
{
    TcxCustomInplaceEditContainer* item = GetEditContainer();
    // The data controller learns the new type before the item works out its properties again,
    // because the default properties depend on that type. The item is used untested here, since a
    // data controller can only have come through it.
    if (TcxCustomDataController* dc = GetDataController())
        dc->ChangeValueTypeClass(item->DataItemIndex(), GetValueTypeClass());
    if (item)
        item->InternalPropertiesChanged();
}

bool TcxCustomItemDataBinding::IsDisplayFormatDefined(bool isCurrencyValueAccepted)
{
    TcxCustomInplaceEditContainer* item = GetEditContainer();
    TcxCustomDataController* dc = GetDataController();
    // The data controller is asked with the flag reversed: accepting currency values passes false.
    // A handler for the data text counts as a format too, even for an item without a data
    // controller.
    return (dc && dc->IsDisplayFormatDefined(item->DataItemIndex(), !isCurrencyValueAccepted)) ||
           (item && item->HasDataTextHandler());
}

TcxValueTypeClass TcxItemDataBinding::GetValueTypeClass()
{
    // An unset type reads as the string type.
    return valueTypeClass_ ? valueTypeClass_ : TcxStringValueType::Class();
}

void TcxItemDataBinding::SetValueTypeClass(TcxValueTypeClass value)
{
    // Compared with the type in effect, not with the field: setting the string type on a binding
    // that has none changes nothing and notifies no one.
    if (value == GetValueTypeClass())
        return;
    valueTypeClass_ = value;
    ValueTypeClassChanged();
}

std::string TcxItemDataBinding::ValueType()
{
    TcxValueTypeClassRepository* repository = cxieValueTypeClassRepository();
    return repository ? repository->FindByClassType(GetValueTypeClass()) : std::string();
}

void TcxItemDataBinding::SetValueType(const std::string& value)
{
    TcxValueTypeClassRepository* repository = cxieValueTypeClassRepository();
    // A name that matches no registered type, or a call without a repository, leaves the current
    // type as it was and raises no error.
    if (TcxValueTypeClass cls = repository ? repository->FindByDescription(value) : nullptr)
        SetValueTypeClass(cls);
}

bool TcxItemDataBinding::IsValueTypeStored() const { return valueTypeClass_ != TcxStringValueType::Class(); }

void TcxItemDataBinding::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TcxItemDataBinding*>(source)) {
        // The name is tried first, then the class itself, which also carries over a type that is
        // not in the registry. When the name already gave the right class, the second call finds
        // no difference and sends no second notice.
        SetValueType(s->ValueType());
        SetValueTypeClass(s->GetValueTypeClass());
    } else
        TcxCustomItemDataBinding::Assign(source);
}

// ---- the item -------------------------------------------------------------------------------

TcxCustomInplaceEditContainer::TcxCustomInplaceEditContainer(TComponent* owner) : TComponent(owner) {}

TcxCustomInplaceEditContainer::~TcxCustomInplaceEditContainer()
{
    // The order matters. The flag keeps InternalPropertiesChanged from rebuilding anything during
    // the steps below. The hook comes off while the hooked properties still exist, and the
    // repository item is let go while the control is still attached, because that step reaches the
    // editing controller through it. The parts the item owns are freed only after the control has
    // been told of the removal.
    destroying_ = true;
    HookProperties(nullptr);
    SetRepositoryItem(nullptr);
    SetEditingControl(nullptr);
    FreeAndNil(options_);
    FreeAndNil(dataBinding_);
    FreeAndNil(styles_);
    DestroyProperties();
}

void TcxCustomInplaceEditContainer::BeforeDestruction()
{
    // Raised before the base call, so that a change of properties brought about by the base's work
    // no longer rebuilds anything.
    destroying_ = true;
    TComponent::BeforeDestruction();
}

TcxItemDataBindingClass TcxCustomInplaceEditContainer::GetDataBindingClass() const
{
    return TcxItemDataBindingClass::Of<TcxItemDataBinding>();
}

TcxCustomEditContainerItemOptionsClass TcxCustomInplaceEditContainer::GetOptionsClass() const
{
    return TcxCustomEditContainerItemOptionsClass::Of<TcxCustomEditContainerItemOptions>();
}

TcxEditContainerStylesClass TcxCustomInplaceEditContainer::GetStylesClass() const
{
    return TcxEditContainerStylesClass::Of<TcxEditContainerStyles>();
}

TcxCustomItemDataBinding* TcxCustomInplaceEditContainer::DataBinding()
{
    // Made on first use, with the class taken from GetDataBindingClass, and owned by this item;
    // Options and Styles work the same way. Code in the destructor must not call these once the
    // part has been freed, or a new one would be created that nobody frees.
    if (!dataBinding_)
        dataBinding_ = GetDataBindingClass().Create(this);
    return dataBinding_;
}

TcxCustomEditContainerItemOptions* TcxCustomInplaceEditContainer::Options()
{
    if (!options_)
        options_ = GetOptionsClass().Create(this);
    return options_;
}

TcxEditContainerStyles* TcxCustomInplaceEditContainer::Styles()
{
    if (!styles_)
        styles_ = GetStylesClass().Create(this);
    return styles_;
}

void TcxCustomInplaceEditContainer::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxCustomInplaceEditContainer*>(source);
    if (!s) {
        TComponent::Assign(source);
        return;
    }
    DataBinding()->Assign(s->DataBinding());
    // The class comes before the values, because SetProperties only copies into a properties
    // object that already exists and SetPropertiesClassName is what creates it.
    SetPropertiesClassName(s->PropertiesClassName());
    SetProperties(s->Properties());
    SetRepositoryItem(s->RepositoryItem());
    Styles()->Assign(s->Styles());
    OnGetEditProperties = s->OnGetEditProperties;
}

// --- attachment

TcxCustomDataController* TcxCustomInplaceEditContainer::DataController() const
{
    return editingControl_ ? editingControl_->DataController() : nullptr;
}

TcxCustomControlController* TcxCustomInplaceEditContainer::GetController() const
{
    return editingControl_ ? editingControl_->Controller() : nullptr;
}

TcxEditStyle* TcxCustomInplaceEditContainer::GetEditStyle() const
{
    return editingControl_ ? editingControl_->EditStyle() : nullptr;
}

TcxCanvas* TcxCustomInplaceEditContainer::GetControlCanvas() const
{
    // The control's own canvas is used only once its window handle exists. Until then, and for a
    // detached item, the screen canvas takes its place.
    if (editingControl_ && editingControl_->HandleAllocated())
        return editingControl_->Canvas();
    return cxScreenCanvas();
}

const vcl::LifeToken& TcxCustomInplaceEditContainer::Membership() const
{
    // One token, expired on the first call and shared by the detached items, so whoever asks about
    // an item without a control hears that it is gone. An attached item has its own token, made
    // anew for each attachment: leaving a control and returning to it does not revive the old one.
    // The reference is valid only until the next change of control, which destroys the token.
    static vcl::LifeToken gone;
    static const bool expired = (gone.Expire(), true);
    (void)expired;
    return life_ ? *life_ : gone;
}

void TcxCustomInplaceEditContainer::SetEditingControl(TcxEditingControl* value)
{
    if (editingControl_ == value)
        return;
    if (value)
        value->ViewInfo()->StylesDirty = true;
    // Whoever watched the item in its old control sees it gone before that control hears of it.
    life_.reset();
    // The field still names the old control while that control handles the removal, so the item's
    // queries go on working during the call.
    if (editingControl_)
        editingControl_->DoInplaceEditContainerItemRemoved(this);
    editingControl_ = value;
    if (!value)
        return;
    life_ = std::make_unique<vcl::LifeToken>();
    // The item is added before its value type is passed on, because ValueTypeClassChanged hands
    // the item's index to the new control's data controller. The properties are worked out again
    // after CancelUpdate, so that this rebuild does not fall inside the cancelled update.
    rtl::ChangeInUpdate(
        *value,
        [&] {
            value->DoInplaceEditContainerItemAdded(this);
            DataBinding()->ValueTypeClassChanged();
        },
        [&] {
            value->CancelUpdate();
            InternalPropertiesChanged();
        });
}

// --- properties

void TcxCustomInplaceEditContainer::SetProperties(TcxCustomEditProperties* value)
{
    // The values are copied and the caller keeps its object. Nothing happens when the value is
    // null or when the item has no properties of its own to copy into.
    if (properties_ && value)
        properties_->Assign(value);
}

std::string TcxCustomInplaceEditContainer::PropertiesClassName() const
{
    return properties_ ? properties_->ClassType().ClassName() : std::string();
}

void TcxCustomInplaceEditContainer::SetPropertiesClassName(const std::string& value)
{
    if (value == PropertiesClassName())
        return;
    SetPropertiesClass(FindRegisteredEditPropertiesClass(value));
}

void TcxCustomInplaceEditContainer::SetPropertiesClass(TcxCustomEditPropertiesClass value)
{
    if (value == propertiesClass_)
        return;
    propertiesClass_ = value;
    // The old object and what was built from it must go before the field is overwritten. A null
    // class is allowed: CreateProperties then makes nothing, and the item falls back on the
    // repository item or the value type's default.
    DestroyProperties();
    CreateProperties();
}

void TcxCustomInplaceEditContainer::CreateProperties()
{
    if (propertiesClass_)
        properties_ = propertiesClass_.Create(this);
    InternalPropertiesChanged();
}

void TcxCustomInplaceEditContainer::DestroyProperties()
{
    FreeAndNil(savedEditData_);
    FreeAndNil(sharedViewData_);
    // Pointers to the item's own properties are cleared before the object is freed, so that none
    // is left dangling. Properties in effect that belong to a repository item or to a value type
    // are a different object and stay in place.
    if (propertiesValue_ == properties_)
        propertiesValue_ = nullptr;
    if (hookedProperties_ == properties_)
        hookedProperties_ = nullptr;   // the hook goes with them
    FreeAndNil(properties_);
}

Event<void(TObject*)> TcxCustomInplaceEditContainer::PropertiesHook()
{
    // Built anew on each call. HookProperties compares the result with the installed handler to
    // tell this item's hook from somebody else's.
    return Event<void(TObject*)>(this, &TcxCustomInplaceEditContainer::DoOnPropertiesChanged);
}

// Properties in effect that nobody listened to are hooked to this item; they may be shared (a
// value type's default), so the hook leaves them when they stop being in effect and when the
// item goes, or their next notice would call an item that no longer uses them or no longer exists.
void TcxCustomInplaceEditContainer::HookProperties(TcxCustomEditProperties* properties)
{
    if (hookedProperties_ && hookedProperties_ != properties) {
        // Another handler may have been installed since, and it must survive, so only this item's
        // own hook is removed.
        if (hookedProperties_->OnPropertiesChanged == PropertiesHook())
            hookedProperties_->OnPropertiesChanged = nullptr;
        hookedProperties_ = nullptr;
    }
    // A handler already present is never replaced. If two items share a default that has no
    // handler, the first installs its hook and the second leaves it alone, so hookedProperties_
    // stays null in the second.
    if (properties && !properties->OnPropertiesChanged) {
        properties->OnPropertiesChanged = PropertiesHook();
        hookedProperties_ = properties;
    }
}

void TcxCustomInplaceEditContainer::SetRepositoryItem(TcxEditRepositoryItem* value)
{
    if (repositoryItem_ == value)
        return;
    // The editing controller drops the edit made for the old item's properties, which needs the
    // old pointer and the current control, so this comes before the field changes.
    if (repositoryItem_) {
        TcxEditRepositoryItem* old = repositoryItem_;
        old->RemoveListener(this);
        if (TcxCustomControlController* controller = GetController())
            controller->EditingController()->RemoveEdit(old->Properties());
    }
    repositoryItem_ = value;
    if (value)
        value->AddListener(this);
    InternalPropertiesChanged();
}

TcxCustomEditProperties* TcxCustomInplaceEditContainer::GetDefaultEditProperties()
{
    // The repository item wins over the item's own properties, and those win over the default for
    // the value type. An item with all three uses the repository item's; take that away and its
    // own count again. The answer is null when none of them gives any.
    if (repositoryItem_)
        return repositoryItem_->Properties();
    if (properties_)
        return properties_;
    TcxEditRepositoryItem* item = DataBinding()->DefaultRepositoryItem();
    return item ? item->Properties() : nullptr;
}

void TcxCustomInplaceEditContainer::InitProperties(TcxCustomEditProperties* properties)
{
    if (!properties)
        return;
    properties->LockUpdate(true);
    // The scope releases the lock on the way out, also when setting the provider throws.
    const vcl::UndoScope unlock(vcl::Unwatched(), [properties] { properties->LockUpdate(false); });
    // Shared properties can serve several items but hold one provider at a time, so the provider
    // is set to this item's whenever the properties are about to be used.
    properties->SetIDefaultValuesProvider(DataBinding()->GetDefaultValuesProvider());
}

TcxCustomEditProperties* TcxCustomInplaceEditContainer::GetPropertiesValue()
{
    // Repeated on each call, because another item sharing these properties may have set its own
    // provider in the meantime.
    InitProperties(propertiesValue_);
    return propertiesValue_;
}

TcxCustomEditProperties* TcxCustomInplaceEditContainer::DoGetPropertiesFromEvent(void* recordData,
                                                                                 TcxCustomEditProperties* properties,
                                                                                 const TcxGetEditPropertiesEvent& event)
{
    TcxCustomEditProperties* result = properties;
    // A control that a handler freed while it was laid out or painted asks nothing more, as for
    // the display texts: the values of its records still to be laid out are not asked about.
    TcxEditingControl* control = EditingControl();
    if (event && (!control || vcl::AliveControl(control))) {
        const vcl::QueryScope asking(control);   // asked while the control paints or edits
        (void)vcl::Fire(this, event, this, recordData, result);
        // A handler that clears the result gets the properties that were passed in, so null comes
        // back only when null was passed in.
        if (!result)
            result = properties;
    }
    // A handler may supply properties that this item has never used, and they need its provider
    // too.
    InitProperties(result);
    return result;
}

TcxCustomEditProperties* TcxCustomInplaceEditContainer::DoGetEditProperties(void* recordData)
{
    return DoGetPropertiesFromEvent(recordData, propertiesValue_, OnGetEditProperties);
}

void TcxCustomInplaceEditContainer::DoGetEditingProperties(void* recordData, TcxCustomEditProperties*& properties)
{
    // Starts from the properties the caller already chose, so this event has the last word for the
    // editor while the cells keep what OnGetEditProperties gave.
    properties = DoGetPropertiesFromEvent(recordData, properties, OnGetEditingProperties);
}

TcxCustomEditViewData* TcxCustomInplaceEditContainer::CreateEditViewData(TcxCustomEditProperties* properties, void*)
{
    if (!properties)
        return nullptr;
    TcxCustomEditViewData* viewData = properties->CreateViewData(GetEditStyle(), true, false);
    // The handler captures this item, so the view data must not outlive it. The shared view data
    // are freed with the item; other callers own what they receive.
    viewData->OnGetDisplayText = [this](TcxCustomEditViewData* sender, std::string& text) {
        EditViewDataGetDisplayTextHandler(sender, text);
    };
    return viewData;
}

void TcxCustomInplaceEditContainer::EditViewDataGetDisplayTextHandler(TcxCustomEditViewData* viewData,
                                                                      std::string& text)
{
    if (viewData)
        DoGetDisplayText(viewData->Data, text);
}

void TcxCustomInplaceEditContainer::InternalPropertiesChanged()
{
    if (destroying_)
        return;
    if (TcxCustomControlController* controller = GetController())
        controller->ViewInfoChanged();
    TcxEditingController* editing = GetController() ? GetController()->EditingController() : nullptr;
    // The saved edit data are spared while the controller is editing or still hiding an editor,
    // even if that editor belongs to another item. Otherwise they are dropped with the old
    // properties.
    if (!editing || !(editing->IsEditing() || editing->EditHiding()))
        FreeAndNil(savedEditData_);
    // The view data were built from the old properties, so they go before the new ones are chosen.
    FreeAndNil(sharedViewData_);
    propertiesValue_ = GetDefaultEditProperties();
    InitProperties(propertiesValue_);
    // A detached item has no edit style to build from and gets no view data; attaching it to a
    // control runs this method again.
    if (editingControl_)
        sharedViewData_ = CreateEditViewData(propertiesValue_, nullptr);
    HookProperties(propertiesValue_);
    // The notices come last, so that whoever hears them finds the new properties, view data and
    // hook already in place.
    PropertiesChanged();
    EditingPropertiesChanged();
}

void TcxCustomInplaceEditContainer::EditingPropertiesChanged()
{
    if (TcxCustomControlController* controller = GetController())
        controller->EditingController()->EditingPropertiesChanged(this);
}

void TcxCustomInplaceEditContainer::Changed()
{
    if (editingControl_)
        editingControl_->UpdateViewStyles();
}

void TcxCustomInplaceEditContainer::DataChanged()
{
    // The binding is initialised first, because the default properties chosen next depend on its
    // value type.
    DataBinding()->Init();
    InternalPropertiesChanged();
}

// --- values

// An item holds no values of its own: reading or writing one of an item that no control holds is
// the caller's mistake and raises the data controller's error for an item it does not have.
TcxCustomDataController* TcxCustomInplaceEditContainer::ValuesController() const
{
    TcxCustomDataController* dc = DataController();
    if (!dc)
        InvalidOperation(&cxSDataItemIndexError);
    return dc;
}

Variant TcxCustomInplaceEditContainer::GetValue(int recordIndex)
{
    return ValuesController()->GetValue(recordIndex, dataItemIndex_);
}

void TcxCustomInplaceEditContainer::SetValue(int recordIndex, const Variant& value)
{
    ValuesController()->SetValue(recordIndex, dataItemIndex_, value);
}

Variant TcxCustomInplaceEditContainer::GetCurrentValue()
{
    return GetValue(ValuesController()->GetFocusedRecordIndex());
}

void TcxCustomInplaceEditContainer::SetCurrentValue(const Variant& value)
{
    SetValue(ValuesController()->GetFocusedRecordIndex(), value);
}

Variant TcxCustomInplaceEditContainer::GetDisplayValue(TcxCustomEditProperties* properties, int recordIndex)
{
    // Only when the properties take their value straight from the record is the raw value
    // returned; for other sources it is the display text. Without properties the raw value is
    // returned.
    if (properties && properties->GetEditValueSource(false) != evsValue)
        return Variant(ValuesController()->GetDisplayText(recordIndex, dataItemIndex_));
    return GetValue(recordIndex);
}

Variant TcxCustomInplaceEditContainer::GetEditValue()
{
    // Unassigned says that this item is not being edited, while Null says that it is but there are
    // no records. The data controller needs no test after this check, because GetEditing is true
    // only for an attached item.
    if (!GetEditing())
        return Unassigned;
    TcxCustomDataController* dc = DataController();
    if (dc->GetRecordCount() == 0)
        return Null;
    return dc->GetEditValue(dataItemIndex_, EditingValueSource);
}

namespace {
// An item whose records hold objects (the host's, freed by the records) takes no value from its
// editor: what a user types or steps there is a number, and the records would free it as an object.
bool HoldsObjects(TcxCustomInplaceEditContainer* item)
{
    TcxValueTypeClass type = item->GetEditDataValueTypeClass();
    return type && type->OwnsObject();
}
} // namespace

void TcxCustomInplaceEditContainer::SetEditValue(const Variant& value)
{
    // Outside an edit the value is dropped quietly, whereas SetValue raises an error for a
    // detached item.
    if (GetEditing() && !HoldsObjects(this))
        DataController()->SetEditValue(dataItemIndex_, value, EditingValueSource);
}

int TcxCustomInplaceEditContainer::GetValueCount()
{
    TcxCustomDataController* dc = DataController();
    return dc ? dc->GetRecordCount() : 0;
}

// --- state

bool TcxCustomInplaceEditContainer::CanEdit()
{
    // The control is tested first because the lines below use it and its data controller without a
    // check.
    if (!editingControl_ || !CanFocus() || HoldsObjects(this))
        return false;
    IcxEditingControlOptions* options = editingControl_->GetOptions();
    TcxCustomDataController* dc = DataController();
    // The control's options, the item's options and the data controller must all agree, and there
    // must be a record to edit. An item with editing on still answers false in a control with zero
    // records.
    return options->GetOptionsData()->Editing() && Options()->Editing() &&
           dc->GetEditOperations().Contains(dceoShowEdit) && dc->GetRecordCount() > 0;
}

bool TcxCustomInplaceEditContainer::CanInitEditing()
{
    TcxCustomDataController* dc = DataController();
    return dc && dc->CanInitEditing(dataItemIndex_);
}

bool TcxCustomInplaceEditContainer::CanIncSearch()
{
    TcxCustomEditProperties* properties = GetPropertiesValue();
    // The properties can be null when not even the value type offers a default. Both the control's
    // option and the item's must allow the search.
    return editingControl_ && properties && properties->GetSupportedOperations().Contains(esoIncSearch) &&
           editingControl_->GetOptions()->GetOptionsBehavior()->IncSearch() && Options()->IncSearch();
}

bool TcxCustomInplaceEditContainer::GetEditing()
{
    TcxCustomControlController* controller = GetController();
    // The item keeps no flag of its own: the controller names one editing item, so starting an
    // edit elsewhere ends this state without the item being told. Focused and IncSearching work in
    // the same way.
    return controller && controller->EditingController()->EditingItem() == this;
}

void TcxCustomInplaceEditContainer::SetEditing(bool value)
{
    TcxCustomControlController* controller = GetController();
    if (!controller)
        return;
    // Ending is guarded by GetEditing, or turning editing off for one item would close the editor
    // of another.
    if (value)
        controller->EditingController()->SetEditingItem(this);
    else if (GetEditing())
        controller->EditingController()->SetEditingItem(nullptr);
}

bool TcxCustomInplaceEditContainer::Focused()
{
    TcxCustomControlController* controller = GetController();
    return controller && controller->FocusedItem() == this;
}

void TcxCustomInplaceEditContainer::SetFocused(bool value)
{
    // Clearing the focus leaves it where it is: where it should go instead is the host's choice.
    if (value)
        if (TcxCustomControlController* controller = GetController())
            controller->SetFocusedItem(this);
}

bool TcxCustomInplaceEditContainer::IncSearching()
{
    TcxCustomControlController* controller = GetController();
    return controller && controller->IncSearchingItem() == this;
}

TcxEditCellViewInfo* TcxCustomInplaceEditContainer::FocusedCellViewInfo()
{
    TcxCustomControlController* controller = GetController();
    return controller ? controller->GetFocusedCellViewInfo(this) : nullptr;
}

bool TcxCustomInplaceEditContainer::IsEditPartVisible()
{
    TcxEditCellViewInfo* cell = FocusedCellViewInfo();
    return cell && cell->IsVisiblePart();
}

// ---- control data controller ----------------------------------------------------------------

TcxEditingControl* TcxControlDataController::EditingControl() const
{
    // Null when the owner is not an editing control. The item lookups and update calls below use
    // the answer untested, so they need such an owner.
    return dynamic_cast<TcxEditingControl*>(const_cast<TcxControlDataController*>(this)->GetOwner());
}

// The control's data are being filtered: the filter goes on with the answer, so a Free of the
// control asked for by the handler waits behind the event.
bool TcxControlDataController::DoFilterRecord(int recordIndex)
{
    const vcl::QueryScope asking(EditingControl());
    return TcxDataController::DoFilterRecord(recordIndex);
}

TObject* TcxControlDataController::GetItem(int index) const { return EditingControl()->Items(index); }

int TcxControlDataController::GetItemID(TObject* item) const
{
    auto* container = dynamic_cast<TcxCustomInplaceEditContainer*>(item);
    // An object that is not an in-place item has the index -1.
    return container ? container->DataItemIndex() : -1;
}

TcxDataEditValueSource TcxControlDataController::GetItemValueSource(int itemIndex)
{
    TcxCustomEditProperties* properties = EditingControl()->Items(itemIndex)->GetPropertiesValue();
    // Asks with true where GetDisplayValue asks with false, so the same properties may name
    // different sources for editing and for display. Without properties the raw value is the
    // source.
    return properties ? properties->GetEditValueSource(true) : evsValue;
}

void TcxControlDataController::UpdateControl(TcxUpdateControlInfo* info) { EditingControl()->ControlUpdateData(info); }

void TcxControlDataController::UpdateData() { EditingControl()->UpdateData(); }

void TcxControlDataController::UpdateItemIndexes()
{
    // The control renumbers its items before the base does its own update, so that the base works
    // with current indexes.
    EditingControl()->UpdateIndexes();
    TcxDataController::UpdateItemIndexes();
}

// ---- unit ---------------------------------------------------------------------------------------

namespace cxInplaceContainerUnit {
namespace {
int counter = 0;
}

void Initialize()
{
    // Calls are counted and only the first one builds the registry. After two calls of Initialize,
    // one Finalize leaves it in place and the second frees it.
    if (counter++ != 0)
        return;
    // Must come before the registrations, which are silently ignored while there is no repository.
    valueTypeRepository = new TcxValueTypeClassRepository;
    cxieRegisterValueTypeClass("Boolean", TcxBooleanValueType::Class());
    cxieRegisterValueTypeClass("String", TcxStringValueType::Class());
    cxieRegisterValueTypeClass("Integer", TcxIntegerValueType::Class());
    cxieRegisterValueTypeClass("Currency", TcxCurrencyValueType::Class());
    cxieRegisterValueTypeClass("Float", TcxFloatValueType::Class());
    cxieRegisterValueTypeClass("DateTime", TcxDateTimeValueType::Class());
    cxieRegisterValueTypeClass("Variant", TcxVariantValueType::Class());
}

void Finalize()
{
    // A call without a matching Initialize stops at zero. Were the count to reach -1, the next
    // Initialize would not see zero and would build no registry.
    if (counter == 0 || --counter != 0)
        return;
    FreeAndNil(valueTypeRepository);
}
} // namespace cxInplaceContainerUnit

} // namespace cx
