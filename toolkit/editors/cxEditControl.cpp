// The editor control's state: the base data binding, the edit data and the change-events catcher;
// TcxCustomEdit's construction, its binding to its own properties or to a repository item, the
// edit value, the change events and their locks, the modified-state stack, the editing request
// and posting.
#include "toolkit/editors/cxEditControl.h"
#include "toolkit/editors/cxEditAsFocused.h"

#include "platform/rtl/Updates.h"
#include "platform/vcl/Alive.h"
#include "platform/vcl/Forms.h"

namespace cx {

// ---- TcxEditDataBinding ---------------------------------------------------------------------------

TcxEditDataBinding::TcxEditDataBinding(TcxCustomEdit* edit) : edit_(edit) {}

// The provider is the one object the binding frees. The editor is only pointed to, and it deletes
// the binding during its own teardown after detaching the provider from its properties.
TcxEditDataBinding::~TcxEditDataBinding() { FreeAndNil(provider_); }

TPersistent* TcxEditDataBinding::GetOwner() { return edit_; }

TcxCustomEditDefaultValuesProviderClass TcxEditDataBinding::GetDefaultValuesProviderClass() const
{
    return TcxCustomEditDefaultValuesProviderClass::Of<TcxCustomEditDefaultValuesProvider>();
}

// Creates the provider on first use, so a binding that is never asked has none. It is made without
// an owner, which leaves freeing it to the destructor.
TcxCustomEditDefaultValuesProvider* TcxEditDataBinding::DefaultValuesProvider()
{
    if (!provider_)
        provider_ = GetDefaultValuesProviderClass().Create(nullptr);
    return provider_;
}

void TcxEditDataBinding::DefaultValuesChanged()
{
    TcxCustomEditProperties* properties = edit_->ActiveProperties();
    // Without an item the properties belong to this editor alone, so the ordinary notice is
    // enough: it comes back through OnPropertiesChanged.
    if (!edit_->RepositoryItem()) {
        properties->DefaultValuesChanged(nullptr);
        return;
    }
    // The item's properties serve other editors too: only this editor hears of the change.
    rtl::ChangeInUpdate(
        *properties, [properties] { properties->DefaultValuesChanged(nullptr); },
        [properties] { properties->EndUpdate(false); });
    // The argument converts to TObject*, which selects the overload that refreshes the editor, not
    // the one that listens to repository items.
    edit_->PropertiesChanged(properties);
}

Variant TcxEditDataBinding::GetDisplayValue() { return edit_->GetDisplayValue(); }

// This binding has no data source with an edit mode of its own, so GetEditing and GetModified
// answer from the same flag. In DoEditing an unmodified editor therefore takes the branch that
// calls SetEditMode.
bool TcxEditDataBinding::GetEditing() { return edit_->ModifiedAfterEnter(); }

bool TcxEditDataBinding::GetModified() { return edit_->ModifiedAfterEnter(); }

// The stored value is the editor's own value here, which is why ResetEditValue falls back on
// prevEditValue_ when no data storage is behind the editor.
Variant TcxEditDataBinding::GetStoredValue() { return edit_->GetEditValue(); }

// One of the two sources of RealReadOnly; the other is the properties' ReadOnly.
bool TcxEditDataBinding::IsInnerControlHaveToBeReadOnly() { return !GetIsDataAvailable(); }

void TcxEditDataBinding::Reset() { edit_->ResetEditValue(); }

void TcxEditDataBinding::SetDisplayValue(const Variant& value) { SetInternalDisplayValue(value); }

void TcxEditDataBinding::SetInternalDisplayValue(const Variant& value) { edit_->SetInternalDisplayValue(value); }

// Nothing can refuse the switch in this binding: it marks the editor modified and accepts, and
// DoEditing passes that answer on.
bool TcxEditDataBinding::SetEditMode()
{
    edit_->SetModifiedAfterEnter(true);
    return true;
}

bool TcxEditDataBinding::CanCheckEditorValue() { return edit_->IsDesigning() || !edit_->ModifiedAfterEnter(); }

void TcxEditDataBinding::SetModified()
{
    // ChangeHandler also calls this for an editor without focus; the test then leaves the flags
    // alone, so a change made by the program does not count as input.
    if (edit_->IsEditFocused())
        edit_->SetModifiedAfterEnter(true);
}

void TcxEditDataBinding::UpdateDisplayValue() { edit_->SynchronizeDisplayValue(); }

// ---- TcxCustomEditData ----------------------------------------------------------------------------

TcxCustomEditData::TcxCustomEditData(TcxCustomEdit* edit) : edit_(edit)
{
    // The data may outlive its editor. The notificator reports the editor's end, and
    // FreeNotification then drops the pointer so that a later Clear does not reach a deleted
    // object.
    freeNotificator_ = new TcxFreeNotificator(nullptr);
    freeNotificator_->OnSenderFreed = TcxFreeNotificationEvent(this, &TcxCustomEditData::FreeNotification);
    if (edit_)
        freeNotificator_->AddSender(edit_);
    // Runs inside the constructor, so DoClearEditData gets an object whose derived part, if it has
    // one, does not exist yet.
    Clear();
}

TcxCustomEditData::~TcxCustomEditData() { FreeAndNil(freeNotificator_); }

void TcxCustomEditData::Clear()
{
    // The flag is set before the editor is called and also when there is no editor, so data
    // without one still counts as cleared.
    Cleared = true;
    if (edit_)
        edit_->DoClearEditData(this);
}

void TcxCustomEditData::FreeNotification(TComponent* component)
{
    if (component == edit_)
        edit_ = nullptr;
}

// ---- TcxEditChangeEventsCatcher ---------------------------------------------------------------------

void TcxEditChangeEventsCatcher::Lock(bool lock, bool invoke)
{
    if (lock) {
        // Only the outermost lock forgets old flags. Clearing them on a nested lock would lose a
        // change already noted by the outer one.
        if (lockCount_ == 0) {
            OnChangeEvent = false;
            OnEditValueChangedEvent = false;
        }
        ++lockCount_;
        return;
    }
    // An unlock without a lock is ignored, so the count cannot become negative.
    if (lockCount_ <= 0)
        return;
    --lockCount_;
    // Only the last unlock reports, and only if asked to. Three changes between Lock(true) and
    // Lock(false, true) set the same flag three times and end in one OnChange. With invoke false
    // the flags stay set but unused until the next outermost lock clears them.
    if (!invoke || lockCount_ != 0 || edit_->IsLoading() || edit_->IsDestroying())
        return;
    // The pending flags are taken before the handlers run: a handler may lock again.
    const bool change = OnChangeEvent, editValueChanged = OnEditValueChangedEvent;
    OnChangeEvent = OnEditValueChangedEvent = false;
    if (change && edit_->IsOnChangeEventAssigned())
        edit_->DoOnChange();
    if (editValueChanged && edit_->IsOnEditValueChangedEventAssigned())
        edit_->DoOnEditValueChanged();
}

// ---- TcxCustomEdit: construction and destruction -------------------------------------------------

namespace {
// The editor's double-click timer, stopped. The program reaches it through DblClickTimer() and may
// free it: the editor hears of it (free notification) and makes another.
TcxTimer* NewDblClickTimer(TcxCustomEdit* edit, TNotifyEvent onTimer)
{
    // The timer has no owner, so the editor must free it itself, as BeforeDestruction does. The
    // FreeNotification call below is what brings the program's own deletion of it to Notification.
    auto* timer = new TcxTimer(nullptr);
    timer->SetEnabled(false);
    timer->SetInterval(GetDblClickInterval());
    timer->SetOnTimer(onTimer);
    timer->FreeNotification(edit);
    return timer;
}
} // namespace

TcxCustomEdit::TcxCustomEdit(TComponent* owner, bool isInplace) : TcxCustomEdit(owner, isInplace, TcxEditClasses{})
{
}

// The classes and the in-place flag are stored before Construct runs, because Initialize already
// decides on keys, auto size and the provider by isInplace_.
TcxCustomEdit::TcxCustomEdit(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxContainer(owner), classes_(classes), isInplace_(isInplace)
{
    Construct();
}

void TcxCustomEdit::Construct()
{
    anchorX_ = anchorY_ = cxEditAnchorNotSet;
    Initialize();
    if (HandleAllocated())
        ShortRefreshContainer(false);
}

// The order matters. The catcher and the properties come first because PropertiesChanged does
// nothing without them; styles need the properties, since GetStyleClass asks them. The binding
// comes after the inner control, and the change handler is attached only once the binding exists,
// because RealReadOnly uses the binding without a null test.
void TcxCustomEdit::Initialize()
{
    changeEventsCatcher_ = new TcxEditChangeEventsCatcher(this);
    properties_ = GetPropertiesClass().Create(this);
    // The container made base styles and a base view info before the kind was known.
    RecreateStylesAndViewInfo();
    ControlStyle.Include(csCaptureMouse).Include(csSetCaption);
    TabStop = true;
    CreateInnerEdit();
    if (innerEdit_) {
        InitializeInnerEdit();
        SetInnerControl(innerEdit_->GetControl());
    }
    ControlStyle.Include(csReplicatable);
    // Runs after the inner control has been given its parent, so that control is among the
    // children and gets the flag too.
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->ControlStyle.Include(csReplicatable);
    dataBinding_ = GetDataBindingClass().Create(this);
    autoSize_ = !isInplace_;
    capturedButton_ = -1;
    editValue_ = Variant::MakeNull();
    validateLockCount_ = 0;
    properties_->OnPropertiesChanged = PropertiesChangedHandler();
    // An in-place editor wants all keys and the arrows for itself. Tab is asked for only by a kind
    // that has no inner edit class.
    if (isInplace_) {
        TcxKeys keys = Keys();
        keys.Include(kAll).Include(kArrows);
        if (!GetInnerEditClass())
            keys.Include(kTab);
        SetKeys(keys);
    }
    dblClickTimer_ = NewDblClickTimer(this, TNotifyEvent(this, &TcxCustomEdit::DblClickTimerHandler));
    // In place the provider is not attached here, so the properties' ReadOnly does not follow this
    // editor's binding.
    if (!isInplace_)
        properties_->SetIDefaultValuesProvider(dataBinding_->GetIDefaultValuesProvider());
    if (auto* vi = EditViewInfo())
        vi->Edit = this;
    InitContentParams();
    firstParent_ = true;
}

// The control is owned by the editor, so the component teardown frees it and innerEdit_ is only a
// borrowed interface. It stays null for a kind without an inner class.
void TcxCustomEdit::CreateInnerEdit()
{
    TcxInnerEditClass innerClass = GetInnerEditClass();
    if (!innerClass)
        return;
    TWinControl* control = innerClass.Create(this);
    // A control either offers a helper object that implements the inner edit interface or
    // implements it itself; the helper is preferred when there is one.
    if (auto* helper = dynamic_cast<IcxInnerEditHelper*>(control))
        innerEdit_ = helper->GetHelper();
    else
        innerEdit_ = dynamic_cast<IcxCustomInnerEdit*>(control);
}

void TcxCustomEdit::InitializeInnerEdit()
{
    innerEdit_->SetParent(this);
    // For kinds with a display value, typing in the inner control is what leads to DoChange. Other
    // kinds get DoChange from InternalSetEditValue.
    if (ActiveProperties()->HasDisplayValue())
        innerEdit_->SetOnChange(TNotifyEvent(this, &TcxCustomEdit::ChangeHandler));
    innerEdit_->GetControl()->ShowHint = false;
}

TcxCustomEdit::~TcxCustomEdit()
{
    // The catcher is the last thing BeforeDestruction frees, so a null pointer means that the
    // teardown has already run and must not run twice.
    if (changeEventsCatcher_)
        BeforeDestruction();
}

TcxEditAsFocusedState& TcxCustomEdit::EditAsFocused()
{
    if (!editAsFocused_)
        editAsFocused_ = std::make_unique<TcxEditAsFocusedState>();
    return *editAsFocused_;
}

void TcxCustomEdit::BeforeDestruction()
{
    if (!changeEventsCatcher_)
        return TcxContainer::BeforeDestruction();
    // The component teardown marks the editor destroying first, so nothing below fires events.
    Destroying();
    if (dxISpellChecker)
        dxISpellChecker->CheckFinish();
    FreeAndNil(dblClickTimer_);
    // The listener is removed before the item is forgotten; otherwise the item would keep the
    // address of a deleted editor and notify it later.
    if (repositoryItem_) {
        repositoryItem_->RemoveListener(this);
        repositoryItem_ = nullptr;
    }
    innerEdit_ = nullptr;
    // The handler comes off before the provider does, because changing the provider is itself a
    // notice that would refresh an editor on its way out.
    properties_->OnPropertiesChanged = {};
    if (!isInplace_)
        properties_->SetIDefaultValuesProvider(nullptr);
    if (auto* vi = EditViewInfo())
        vi->Edit = nullptr;
    // The binding, the properties and the catcher are still there while the container tears itself
    // down, since methods called on the way use them. They are freed only afterwards.
    TcxContainer::BeforeDestruction();
    FreeAndNil(dataBinding_);
    modifiedStack_.clear();
    FreeAndNil(properties_);
    FreeAndNil(changeEventsCatcher_);
}

// ---- properties and the repository item ------------------------------------------------------------

TcxCustomEditProperties* TcxCustomEdit::ActiveProperties() const
{
    // Returns the item's properties while an item is set, otherwise the editor's own. For a shared
    // object the call has an effect although the method is const: if editors A and B use one item,
    // a call on B after one on A switches the provider to B's. Ask again for each use instead of
    // keeping the provider.
    if (!repositoryItem_)
        return properties_;
    TcxCustomEditProperties* p = repositoryItem_->Properties();
    // A shared properties object carries the provider of the editor that asked last.
    if (dataBinding_ && p->GetIDefaultValuesProvider() != dataBinding_->GetIDefaultValuesProvider())
        p->SetIDefaultValuesProvider(dataBinding_->GetIDefaultValuesProvider());
    return p;
}

bool TcxCustomEdit::IsRepositoryItemAcceptable(TcxEditRepositoryItem* value) const
{
    // Null is acceptable because it means going back to the own properties.
    return !value || value->ArePropertiesCompatible(*GetPropertiesClass().Meta());
}

void TcxCustomEdit::SetRepositoryItem(TcxEditRepositoryItem* value)
{
    if (value == repositoryItem_)
        return;
    // Checked before anything is touched, so an editor that refuses an item keeps the one it had.
    if (!IsRepositoryItemAcceptable(value))
        throw EcxEditError(cxGetResourceString(&cxSEditInvalidRepositoryItem));
    RepositoryItemAssigning();
    if (repositoryItem_) {
        repositoryItem_->RemoveListener(this);
        repositoryItem_->RemoveFreeNotification(this);
    }
    repositoryItem_ = value;
    if (repositoryItem_) {
        // Two links are needed: the listener hears of changed settings, and the free notification
        // hears of the item's deletion. Both are undone above when the item is replaced.
        repositoryItem_->AddListener(this);
        repositoryItem_->FreeNotification(this);
        properties_->SetIDefaultValuesProvider(nullptr);
        PropertiesChanged(repositoryItem_);
        properties_->OnPropertiesChanged = {};
    } else {
        // The handler has to be back before the provider is set, because that step's notice does
        // the refresh. While loading it stays off, so the refresh is made by hand below and Loaded
        // attaches the handler later.
        if (!IsLoading() && !IsDestroying())
            properties_->OnPropertiesChanged = PropertiesChangedHandler();
        // The own properties' provider notice refreshes the editor on them.
        properties_->SetIDefaultValuesProvider(dataBinding_->GetIDefaultValuesProvider());
        if (!properties_->OnPropertiesChanged.Assigned() && !IsDestroying())
            PropertiesChanged(properties_);
    }
    RepositoryItemAssigned();
}

void TcxCustomEdit::ItemRemoved(TcxEditRepositoryItem* sender)
{
    // The whole "without an item" path: the editor goes back to its own properties and provider
    // instead of keeping a stale item's settings.
    if (sender == repositoryItem_ && !IsDestroying())
        SetRepositoryItem(nullptr);
    else if (sender == repositoryItem_)
        repositoryItem_ = nullptr;
}

void TcxCustomEdit::PropertiesChanged(TcxEditRepositoryItem* sender)
{
    // Notices during loading are dropped; Loaded makes up for them with one refresh at its end.
    if (!IsLoading() && !IsDestroying())
        PropertiesChanged(static_cast<TObject*>(sender->Properties()));
}

void TcxCustomEdit::Notification(TComponent* component, TOperation operation)
{
    TcxContainer::Notification(component, operation);
    if (operation == opRemove && component == repositoryItem_)
        ItemRemoved(repositoryItem_);
    // The program freed the double-click timer (DblClickTimer()): a click waiting for its second
    // is forgotten, and a new timer takes the old one's place.
    if (operation == opRemove && component && component == dblClickTimer_)
        dblClickTimer_ = IsDestroying() ? nullptr
                                        : NewDblClickTimer(this, TNotifyEvent(this, &TcxCustomEdit::DblClickTimerHandler));
}

// PropertiesChanged is overloaded, so the cast is needed to pick the version that takes a TObject.
TNotifyEvent TcxCustomEdit::PropertiesChangedHandler()
{
    return TNotifyEvent(this, static_cast<void (TcxCustomEdit::*)(TObject*)>(&TcxCustomEdit::PropertiesChanged));
}

bool TcxCustomEdit::PropertiesChangeLocked() const
{
    // The second case is the time between creating the properties and creating the inner control.
    // A kind without an inner class is not locked by it.
    return IsDestroying() || (GetInnerEditClass() && !innerEdit_);
}

void TcxCustomEdit::PropertiesChanged(TObject*)
{
    if (!changeEventsCatcher_ || !properties_)
        return;
    // New settings may judge the same input differently, so an earlier validation no longer
    // counts.
    editValidated_ = false;
    UpdateInnerEditReadOnly();
    // An editor that has just become read-only cannot hold pending input, so the mark is dropped.
    if (modifiedAfterEnter_ && RealReadOnly())
        SetModifiedAfterEnterValue(false);
    if (ActiveProperties()->Transparent())
        SetTransparent(true);
    CalculateAnchors();
    ShortRefreshContainer(false);
}

void TcxCustomEdit::UpdateInnerEditReadOnly()
{
    if (!PropertiesChangeLocked() && innerEdit_)
        innerEdit_->SetReadOnly(RealReadOnly());
}

void TcxCustomEdit::SetInternalReadOnly(bool value)
{
    if (innerEdit_)
        innerEdit_->SetReadOnly(value);
}

bool TcxCustomEdit::RealReadOnly()
{
    return ActiveProperties()->GetReadOnly() || dataBinding_->IsInnerControlHaveToBeReadOnly();
}

bool TcxCustomEdit::InternalFocused() const
{
    // Answers true for properties whose conversion does not depend on focus, even if the editor
    // has none. It is therefore a choice of display format and not a test of the real focus.
    return !ActiveProperties()->IsEditValueConversionDependOnFocused() ||
           const_cast<TcxCustomEdit*>(this)->IsEditFocused() || cxEditedAsFocused(this);
}

void TcxCustomEdit::PrepareDisplayValue(const Variant& editValue, Variant& displayValue, bool editFocused)
{
    ActiveProperties()->PrepareDisplayValue(editValue, displayValue, editFocused);
}

// ---- values ---------------------------------------------------------------------------------------

void TcxCustomEdit::SetEditValue(const Variant& value)
{
    // Assignments are ignored while the lock is held. DoEditing holds it around an in-place
    // editor's OnEditing handler, so a value set in that handler has no effect.
    if (editValueChangingLockCount_ > 0)
        return;
    LockClick(true);
    const vcl::UndoScope unlock(this, [this] { LockClick(false); });
    // Only a change made by the user needs the permission of DoEditing; an assignment by the
    // program goes straight on.
    if (!isUserChange_ || DoEditing())
        InternalSetEditValue(value, true);
}

// Skips the value lock and the click lock that SetEditValue applies, which lets ResetEditValue put
// a value back while changing is locked.
void TcxCustomEdit::SetInternalEditValue(const Variant& value)
{
    if (!isUserChange_ || DoEditing())
        InternalSetEditValue(value, true);
}

void TcxCustomEdit::InternalSetEditValue(const Variant& value, bool)
{
    if (isUserChange_ && !DoEditing())
        return;
    TcxCustomEditProperties* properties = ActiveProperties();
    // Compared before the assignment, while the old value is still there. Setting 5 over 5
    // refreshes the display and the flags but raises no event. Kinds that cannot compare always
    // get false here and raise their value event from DoChange.
    const bool changed = properties->CanCompareEditValue() && !cxEditVarEquals(value, editValue_);
    editValue_ = value;
    SynchronizeDisplayValue();
    if (isUserChange_)
        SetModifiedAfterEnter(true);
    else
        SetModified(false);
    if (changed) {
        DoEditValueChanged();
        // With a display value the inner control's own change notice leads to DoChange, so calling
        // it here as well would report the change twice.
        if (!ActiveProperties()->HasDisplayValue())
            DoChange();
    }
}

Variant TcxCustomEdit::GetEditingValue()
{
    // Input that is still pending wins only while the editor has focus, has been modified since
    // entry and has not been validated; otherwise the stored value is returned.
    if (IsEditFocused() && !editValidated_ && modifiedAfterEnter_)
        return InternalGetEditingValue();
    return GetEditValue();
}

void TcxCustomEdit::InternalValidateDisplayValue(const Variant& displayValue)
{
    // Setting the display value can change both modified flags, so they are saved first and put
    // back when the scope ends, also after an exception.
    SaveModified();
    // The value-changed handler may free the editor.
    const vcl::UndoScope restore(this, [this] { RestoreModified(); });
    InternalSetDisplayValue(displayValue);
}

void TcxCustomEdit::Clear() { SetEditValue(GetClearValue()); }

// ---- modified state -------------------------------------------------------------------------------

void TcxCustomEdit::SetModified(bool value)
{
    modified_ = value;
    // Unmodified implies not modified since entry. Passing true leaves the second flag as it is.
    if (!value)
        modifiedAfterEnter_ = false;
}

void TcxCustomEdit::SetModifiedAfterEnter(bool value)
{
    modifiedAfterEnter_ = value;
    // New input marks the editor modified and reopens validation. Passing false clears only the
    // mark for this entry and keeps Modified.
    if (value) {
        editValidated_ = false;
        modified_ = true;
    }
}

void TcxCustomEdit::SaveModified() { modifiedStack_.push_back({modified_, modifiedAfterEnter_}); }

void TcxCustomEdit::RestoreModified()
{
    // Saves and restores work as a stack, so nested handlers get back their own state; a restore
    // without a save does nothing.
    if (modifiedStack_.empty())
        return;
    const TcxEditModifiedState s = modifiedStack_.back();
    modifiedStack_.pop_back();
    modified_ = s.Modified;
    // SetModifiedAfterEnter is avoided here because with true it would also clear editValidated_
    // and force modified_ on, undoing the line above.
    SetModifiedAfterEnterValue(s.ModifiedAfterEnter);
}

void TcxCustomEdit::ChangeHandler(TObject*)
{
    // With focus the change counts as the user's. Without it the binding is told, unless the
    // properties are in the middle of a change and the new text is only a result of that.
    if (IsEditFocused())
        SetModifiedAfterEnter(true);
    else if (!ActiveProperties()->IsChanging())
        dataBinding_->SetModified();
    DoChange();
}

// ---- change events --------------------------------------------------------------------------------

namespace {
// Runs a handler of an in-place editor with Modified and ModifiedAfterEnter set, and puts both
// back afterwards, also when the handler raises.
template <class F>
void WithInplaceModified(TcxCustomEdit* edit, F&& handler)
{
    // A stand-alone editor's handler sees the real flags. In place, flag changes made by the
    // handler are lost, because the restore puts the saved pair back.
    if (!edit->IsInplace())
        return handler();
    edit->SaveModified();
    edit->SetModified(true);
    edit->SetModifiedAfterEnterValue(true);
    const vcl::UndoScope restore(edit, [edit] { edit->RestoreModified(); });
    handler();
}
} // namespace

void TcxCustomEdit::DoChange()
{
    if (IsLoading() || IsDestroying())
        return;
    if (IsOnChangeEventAssigned()) {
        // While locked the event is only noted, and the catcher raises it once on the last unlock.
        if (AreChangeEventsLocked())
            changeEventsCatcher_->OnChangeEvent = true;
        else {
            WithInplaceModified(this, [this] { DoOnChange(); });
        }
    }
    TcxCustomEditProperties* properties = ActiveProperties();
    // For kinds that cannot compare values InternalSetEditValue never finds a difference, so each
    // change is reported as a value change too.
    if (!properties->HasDisplayValue() && !properties->CanCompareEditValue())
        DoEditValueChanged();
}

void TcxCustomEdit::DoEditValueChanged()
{
    if (IsLoading() || IsDestroying() || !IsOnEditValueChangedEventAssigned())
        return;
    if (AreChangeEventsLocked())
        changeEventsCatcher_->OnEditValueChangedEvent = true;
    else
        WithInplaceModified(this, [this] { DoOnEditValueChanged(); });
}

namespace {
// The own properties' handler first, then the repository item's.
template <class Call>
void CallPropertiesHandlers(TcxCustomEdit* edit, Call&& call)
{
    // Without an item the active properties are the own ones, so the second call is left out and a
    // handler does not run twice.
    call(edit->Properties());
    if (edit->RepositoryItem())
        call(edit->ActiveProperties());
}
} // namespace

void TcxCustomEdit::DoOnChange()
{
    CallPropertiesHandlers(this, [this](TcxCustomEditProperties* p) { (void)vcl::Fire(this, p->OnChange, this); });
}

void TcxCustomEdit::DoOnEditValueChanged()
{
    CallPropertiesHandlers(this, [this](TcxCustomEditProperties* p) { (void)vcl::Fire(this, p->OnEditValueChanged, this); });
}

void TcxCustomEdit::DoOnValidate(Variant& displayValue, std::string& errorText, bool& error)
{
    CallPropertiesHandlers(this, [&](TcxCustomEditProperties* p) {
        (void)vcl::Fire(this, p->OnValidate, this, displayValue, errorText, error);
    });
}

void TcxCustomEdit::DoButtonClickEvents(int buttonIndex)
{
    CallPropertiesHandlers(this, [&](TcxCustomEditProperties* p) {
        (void)vcl::Fire(this, p->OnButtonClick, this, buttonIndex);
    });
}

bool TcxCustomEdit::IsOnChangeEventAssigned() const
{
    return properties_->OnChange.Assigned() || ActiveProperties()->OnChange.Assigned();
}

bool TcxCustomEdit::IsOnEditValueChangedEventAssigned() const
{
    return properties_->OnEditValueChanged.Assigned() || ActiveProperties()->OnEditValueChanged.Assigned();
}

bool TcxCustomEdit::IsOnValidateEventAssigned()
{
    return properties_->OnValidate.Assigned() || ActiveProperties()->OnValidate.Assigned();
}

void TcxCustomEdit::LockChangeEvents(bool lock, bool invoke) { changeEventsCatcher_->Lock(lock, invoke); }

void TcxCustomEdit::LockEditValueChanging(bool lock)
{
    // Counted so that locks may nest; an unlock too many is ignored.
    if (lock)
        ++editValueChangingLockCount_;
    else if (editValueChangingLockCount_ > 0)
        --editValueChangingLockCount_;
}

void TcxCustomEdit::LockClick(bool lock)
{
    if (lock)
        ++clickLockCount_;
    else if (clickLockCount_ > 0)
        --clickLockCount_;
}

// ---- the editing request ----------------------------------------------------------------------------

bool TcxCustomEdit::DoEditing()
{
    // Asks whether the user may start editing, from the cheapest test to the program's own
    // handler: the kind's check, then an edit already under way, which is accepted without asking
    // again, then read-only state, and last OnEditing.
    bool result = InternalDoEditing();
    if (!result)
        return false;
    if (dataBinding_->GetModified())
        return true;
    result = CanModify();
    if (!result)
        return false;
    // A handler that freed the editor refused the editing: nothing of the editor is touched.
    const vcl::Alive alive(this);
    FlagScope inEditing(isInEditing_, true, alive);
    if (isInplace_) {
        // Keeps the handler from replacing the value through SetEditValue while it is being asked.
        LockEditValueChanging(true);
        const vcl::UndoScope unlock(alive, [this] { LockEditValueChanging(false); });
        if (!vcl::Fire(this, OnEditing, this, result))
            return false;
    } else {
        // Read before the handler runs, so the choice below depends on the state at the time of
        // the request and not on what the handler did.
        const bool editing = dataBinding_->GetEditing();
        if (!vcl::Fire(this, OnEditing, this, result))
            return false;
        if (result) {
            if (!editing) {
                // Going into edit mode can make a binding push its value to the editor; under the
                // lock SetEditValue ignores it.
                LockEditValueChanging(true);
                const vcl::UndoScope unlock(alive, [this] { LockEditValueChanging(false); });
                result = dataBinding_->SetEditMode();
            } else {
                dataBinding_->SetModified();
            }
        }
    }
    return result;
}

bool TcxCustomEdit::CanModify()
{
    // In place the properties decide; stand-alone the properties' assigned ReadOnly wins and an
    // unassigned one follows the data (the properties carry the binding's provider).
    return ActiveProperties()->CanModify();
}

// ---- posting --------------------------------------------------------------------------------------

bool TcxCustomEdit::CanPostEditValue() { return !IsDesigning() && dataBinding_->CanPostEditorValue(); }

void TcxCustomEdit::PostEditValue()
{
    // A normal post validates first. If posting to the binding is not possible, a focused editor
    // still goes through InternalPostValue.
    if (CanPostEditValue())
        InternalPostEditValue(true);
    else if (IsEditFocused())
        InternalPostValue();
}

void TcxCustomEdit::InternalPostValue()
{
    if (!DoEditing())
        return;
    SetModifiedAfterEnter(true);
    // Must follow SetModifiedAfterEnter(true), which clears this flag. With it set,
    // GetEditingValue returns the stored value and not the pending input.
    editValidated_ = true;
    const vcl::UndoScope posted(this, [this] { SetModifiedAfterEnterValue(false); });
    InternalPostEditValue(false);
}

void TcxCustomEdit::InternalPostEditValue(bool validateEdit)
{
    const vcl::Alive alive(this);
    // A stand-alone editor that fails shows where the failure is; an in-place one lets the host
    // hear of it and stays as it is, value and modified state included.
    vcl::UndoScope failed(alive, [this] {
        if (!isInplace_)
            HandleValidationError("", false);
    });
    if (validateEdit) {
        bool valid;
        {
            // Values that validation sets are not the user's changes; without this they would go
            // through DoEditing and could fire OnEditing again.
            FlagScope userChange(isUserChange_, false, alive);
            valid = ValidateEdit(true);
        }
        if (!valid) {
            // A refused value is an ordinary result, so the failure step is cancelled. It is left
            // armed only for an exception.
            failed.Dismiss();
            return;   // not valid, or a validation handler freed the editor
        }
    }
    {
        BeforePosting();
        const vcl::UndoScope posted(alive, [this] { AfterPosting(); });
        if (isInplace_) {
            DoPostEditValue();
            // Comes after the host's handler, so a host that raises leaves the editor modified and
            // its input can be posted again.
            SetModified(false);
        } else if (dataBinding_->GetModified()) {
            dataBinding_->SetStoredValue(GetEditValue());
        }
    }
    failed.Dismiss();
}

void TcxCustomEdit::DoPostEditValue()
{
    (void)vcl::Fire(this, OnPostEditValue, this);
}

void TcxCustomEdit::Reset() { dataBinding_->Reset(); }

void TcxCustomEdit::ResetEditValue()
{
    // There is nothing to take back unless something was entered since entry and the properties
    // allow a reset.
    if (!modifiedAfterEnter_ || !ActiveProperties()->IsResetEditClass())
        return;
    WithChangeEventsLocked(true, [this] {
        SetModifiedAfterEnterValue(false);
        const Variant value = IsDBEdit() ? dataBinding_->GetStoredValue() : prevEditValue_;
        SetInternalEditValue(value);
        // Setting the value as a program change has just cleared Modified, so it is set again; the
        // mark for this entry stays off.
        SetModified(true);
        SelectAll();
        if (ActiveProperties()->ImmediatePost() && CanPostEditValue())
            InternalPostEditValue(false);
    });
}

bool TcxCustomEdit::IsResetEditClass() { return IsDBEdit() || ActiveProperties()->IsResetEditClass(); }

bool TcxCustomEdit::IsDBEdit() { return dataBinding_->DefaultValuesProvider()->IsDataStorage(); }

// ---- loading and parenting --------------------------------------------------------------------------

void TcxCustomEdit::Loaded()
{
    sizeOnLoad_ = true;
    TcxContainer::Loaded();
    // Settings applied at the end of loading are not changes the program should hear of, so the
    // unlock passes false and drops whatever was noted.
    LockChangeEvents(true);
    LockClick(true);
    const vcl::UndoScope unlock(this, [this] {
        LockClick(false);
        LockChangeEvents(false, false);
    });
    dataBinding_->UpdateNotConnectedDBEditDisplayValue();
    ShortRefreshContainer(false);
    if (!repositoryItem_)
        properties_->OnPropertiesChanged = PropertiesChangedHandler();
    PropertiesChanged(ActiveProperties());
    ViewInfo()->Shadow = false;
    ContainerStyleChanged(Style());
}

void TcxCustomEdit::SetParent(TWinControl* parent)
{
    // Only the first real parent triggers this refresh. properties_ is tested because the
    // container may be given a parent before Initialize has run, and the flag is cleared first so
    // that a nested call does not repeat the work.
    if (parent && firstParent_ && properties_) {
        firstParent_ = false;
        dataBinding_->UpdateNotConnectedDBEditDisplayValue();
        PropertiesChanged(properties_);
        dataBinding_->UpdateDisplayValue();
    }
    TcxContainer::SetParent(parent);
}

void TcxCustomEdit::SetTransparent(bool value)
{
    // PropertiesChanged calls this on each refresh of a transparent editor, so the test saves
    // needless repainting.
    if (transparent_ == value)
        return;
    transparent_ = value;
    if (value)
        ControlStyle.Exclude(csOpaque);
    else
        ControlStyle.Include(csOpaque);
    ShortRefreshContainer(false);
}

void TcxCustomEdit::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    TcxContainer::GetTabOrderList(list);
    // The host that holds the open editor is taken out of the list, so Tab does not stop at both.
    if (isInplace_ && Visible())
        std::erase(list, Parent());
}

TcxEditStateColorKind TcxCustomEdit::GetEditStateColorKind() const
{
    const TcxEditStateColorKind kind = TcxContainer::GetEditStateColorKind();
    // Disabled outranks read-only: a disabled read-only editor keeps the disabled colours.
    if (kind != esckDisabled && properties_ && properties_->GetReadOnly())
        return esckReadOnly;
    return kind;
}

TcxContainerStyleClass TcxCustomEdit::GetStyleClass() const
{
    // The container asks for the class before the properties exist, hence the fallback; Initialize
    // recreates the styles once they do.
    return properties_ ? properties_->GetStyleClass() : TcxContainer::GetStyleClass();
}

TcxLookAndFeelKind TcxCustomEdit::GetPopupWindowControlsLookAndFeelKind()
{
    // In place the look follows the style's look and feel. A stand-alone editor derives it from
    // its button style, and without buttons it is standard.
    if (isInplace_)
        return EditStyle()->GetLookAndFeel()->GetKind();
    TcxEditButtons* buttons = ActiveProperties()->Buttons();
    if (buttons->Count() == 0)
        return lfStandard;
    switch (EditStyle()->GetButtonStyle()) {
    case btsFlat:
    case btsSimple:
    case btsHotFlat:
        return lfFlat;
    case btsUltraFlat:
        return lfUltraFlat;
    case btsOffice11:
        return lfOffice11;
    default:
        return lfStandard;
    }
}

bool cxIsPasteKey(std::uint16_t key, TShiftState shift)
{
    const bool ctrl = shift.Contains(ssCtrl), alt = shift.Contains(ssAlt), shifted = shift.Contains(ssShift);
    // Ctrl+V or Shift+Insert with no further modifier. Ctrl+Alt+V is left out, which also keeps
    // AltGr+V free for typing, since Windows reports AltGr as Ctrl with Alt.
    return (key == 'V' && ctrl && !alt && !shifted) || (key == VK_INSERT && shifted && !ctrl && !alt);
}

bool cxOpenForPaste(const std::function<TcxCustomEdit*()>& open, bool pasteFollows)
{
    TcxCustomEdit* edit = open();
    // If the paste will reach the opened editor by itself, pasting here too would insert the text
    // twice.
    if (edit && !pasteFollows)
        edit->PasteFromClipboard();
    return edit != nullptr;
}

bool cxOpenForPasteKey(std::uint16_t key, const std::function<TcxCustomEdit*()>& open)
{
    // Expects a key that cxIsPasteKey accepted. Ctrl+V is followed by a character message that the
    // newly focused field handles as a paste; Insert produces none, so the paste is done here.
    return cxOpenForPaste(open, key != VK_INSERT);
}

// Opens the editor, shows its field's context menu at the given screen point, and closes the
// editor again if nothing was chosen. The result says whether an editor was opened, not whether it
// is still open.
bool cxOpenForFieldMenu(TWinControl* host, const std::function<TcxCustomEdit*()>& open, TPoint screen,
                        const std::function<void(TcxCustomEdit*)>& close)
{
    const vcl::Alive hostAlive(host);
    TcxCustomEdit* edit = nullptr;
    // Passing true only opens the editor without pasting; the lambda keeps the pointer for the
    // steps below.
    if (!cxOpenForPaste([&] { return edit = open(); }, true))
        return false;
    const vcl::Alive alive(edit);
    TWinControl* field = edit->GetInnerEditControl();
    // Without a field window there is no menu to show, and the editor simply stays open.
    if (!field || !field->HandleAllocated())
        return true;
    // Whether the user chose in whichever menu the field's road shows (the field's own or the
    // editor's PopupMenu): the presenter in use is asked through a wrapper for as long as the
    // request runs.
    struct ChoiceWatch {
        bool chose = false;
        TMenuPresenter shown;
        ChoiceWatch()
        {
            // Setting a presenter returns the one in use, so null is set for a moment to get hold
            // of it; the wrapper then calls it, and the destructor puts it back.
            shown = SetMenuPresenter(nullptr);
            SetMenuPresenter([this, shown = shown](TPopupMenu* menu, TPoint at) {
                TMenuItem* item = shown ? shown(menu, at) : nullptr;
                // A disabled item does not count as a choice, and one real choice is remembered
                // even if another menu follows.
                chose = chose || (item && item->Enabled);
                return item;
            });
        }
        ~ChoiceWatch() { SetMenuPresenter(shown); }
    } watch;
    // SendMessage returns only after the menu has been closed, so the watch already has its answer
    // on the next line.
    vcl::SendMessage(field->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(field->Handle()),
                     MakeLParam(screen.X, screen.Y));
    // After a choice the editor stays open for the command's result. If the command's handler
    // freed the editor, there is nothing left to close.
    if (watch.chose || !alive)
        return true;
    close(edit);
    // The editor closed as Esc closes it, and the focus is the host's again as after that Esc. The
    // menu's loop may have left the window inactive meanwhile (or the user closed the menu by a
    // click on another program's window): the host's own close step then focuses nothing, and the
    // form, activated again, would give the focus to the field that went. Focusing the host makes
    // it the form's active control in either case (the form is activated only where the program
    // still holds the activation).
    if (hostAlive && host->CanFocus() && !host->Focused())
        host->SetFocus();
    return true;
}

} // namespace cx
