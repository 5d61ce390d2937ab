/*
 * Holds the settings of an editor and tells one listener when they change. A setter stores its
 * value and calls Changed, which either fires OnPropertiesChanged or, inside an update or while
 * the owner is going, leaves a pending mark that the last EndUpdate turns into one notification.
 * Maximum, minimum, read-only and horizontal alignment carry an assigned flag; while it is off,
 * the linked default values provider answers instead. Provider and properties know each other, so
 * whichever goes first has to undo the link. Validation runs through the edit's own handler, which
 * may destroy the edit.
 */
#include "toolkit/editors/cxEdit.h"
#include "toolkit/editors/cxEditViewInfo.h"

#include "platform/rtl/LoopFrees.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/Unwatched.h"

#include <algorithm>
#include <iterator>

namespace cx {

const TAlignment cxEditDefaultHorzAlignment = taLeftJustify;
const TcxEditVertAlignment cxEditDefaultVertAlignment = taTopJustify;

namespace {
// Stays null until CreateEditPropertiesList runs and is null again after the free, so the
// constructor and destructor of the properties test it before use.
TList* propertiesList = nullptr;
}

TList* cxEditPropertiesList() { return propertiesList; }

namespace detail {
void CreateEditPropertiesList()
{
    if (!propertiesList)
        propertiesList = new TList;
}
void FreeEditPropertiesList() { FreeAndNil(propertiesList); }
} // namespace detail

// ---- TcxEditAlignment -----------------------------------------------------------------------------

TcxEditAlignment::TcxEditAlignment(TPersistent* owner)
    : horz_(cxEditDefaultHorzAlignment), owner_(owner), vert_(cxEditDefaultVertAlignment)
{
}

// Copies the fields directly and notifies once. Going through SetHorz would mark the horizontal
// value as assigned even when the source has it unassigned.
void TcxEditAlignment::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxEditAlignment*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    vert_ = src->vert_;
    horz_ = src->horz_;
    isHorzAssigned_ = src->isHorzAssigned_;
    DoChanged();
}

void TcxEditAlignment::SetHorz(TAlignment value)
{
    // Setting the value already held still counts the first time: on a new object,
    // SetHorz(taLeftJustify) changes no position but turns the assigned flag on and notifies.
    if (isHorzAssigned_ && horz_ == value)
        return;
    horz_ = value;
    isHorzAssigned_ = true;
    DoChanged();
}

void TcxEditAlignment::SetVert(TcxEditVertAlignment value)
{
    if (vert_ == value)
        return;
    vert_ = value;
    DoChanged();
}

// Drops just the assigned flag. The old horizontal value stays in the field, and the vertical
// alignment is not touched.
void TcxEditAlignment::Reset()
{
    isHorzAssigned_ = false;
    DoChanged();
}

// ---- TcxCustomEditDefaultValuesProvider --------------------------------------------------------------

void TcxCustomEditDefaultValuesProvider::BeforeDestruction()
{
    ClearUsers();
    TcxInterfacedPersistent::BeforeDestruction();
}

TcxCustomEditDefaultValuesProvider::~TcxCustomEditDefaultValuesProvider()
{
    if (!usersCleared_)
        ClearUsers();
}

void TcxCustomEditDefaultValuesProvider::ClearUsers()
{
    // The flag keeps the destructor from telling the users a second time.
    usersCleared_ = true;
    std::vector<TcxCustomEditProperties*> users;
    // The list is emptied before the callbacks run. A user that unlinks itself then edits the
    // empty member and not the vector being walked.
    users.swap(users_);
    for (auto it = users.rbegin(); it != users.rend(); ++it)
        if (IcxEditDefaultValuesProvider* provider = (*it)->GetIDefaultValuesProvider())
            if (provider->GetInstance() == this)
                (*it)->DefaultValuesProviderDestroyed();
}

// ---- TcxCustomEditPropertiesValues ----------------------------------------------------------------

TcxCustomEditProperties* TcxCustomEditPropertiesValues::Properties()
{
    // Gives null when the owner is of another class; Changed, BeginUpdate and EndUpdate then do
    // nothing, and the flags still work.
    return dynamic_cast<TcxCustomEditProperties*>(owner_);
}

void TcxCustomEditPropertiesValues::Changed()
{
    if (TcxCustomEditProperties* p = Properties())
        p->Changed();
}

void TcxCustomEditPropertiesValues::BeginUpdate()
{
    if (TcxCustomEditProperties* p = Properties())
        p->BeginUpdate();
}

void TcxCustomEditPropertiesValues::EndUpdate()
{
    if (TcxCustomEditProperties* p = Properties())
        p->EndUpdate();
}

void TcxCustomEditPropertiesValues::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxCustomEditPropertiesValues*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    // Up to three flags may change, each calling Changed on the owning properties. The surrounding
    // update merges these into one notification.
    rtl::ChangeInUpdate(
        *this,
        [&] {
            SetMaxValue(src->maxValue_);
            SetMinValue(src->minValue_);
            SetReadOnly(src->readOnly_);
        },
        [this] { EndUpdate(); });
}

void TcxCustomEditPropertiesValues::RestoreDefaults()
{
    rtl::ChangeInUpdate(
        *this,
        [&] {
            SetMaxValue(false);
            SetMinValue(false);
            SetReadOnly(false);
        },
        [this] { EndUpdate(); });
}

void TcxCustomEditPropertiesValues::SetAssigned(bool& flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Changed();
}

void TcxCustomEditPropertiesValues::SetMaxValue(bool value) { SetAssigned(maxValue_, value); }
void TcxCustomEditPropertiesValues::SetMinValue(bool value) { SetAssigned(minValue_, value); }
void TcxCustomEditPropertiesValues::SetReadOnly(bool value) { SetAssigned(readOnly_, value); }

// The flag needs storing just for an assigned zero. A nonzero maximum turns the flag on by itself
// when SetMaxValue reads it back, whereas a zero could not be told from an unassigned value. The
// class must also publish a MaxValue property.
bool TcxCustomEditPropertiesValues::IsMaxValueStored()
{
    TcxCustomEditProperties* p = Properties();
    return maxValue_ && p && p->GetMaxValue() == 0 && GetPropInfo(p->ClassType(), "MaxValue");
}

bool TcxCustomEditPropertiesValues::IsMinValueStored()
{
    TcxCustomEditProperties* p = Properties();
    return minValue_ && p && p->GetMinValue() == 0 && GetPropInfo(p->ClassType(), "MinValue");
}

// ---- TcxCustomEditProperties: construction ----------------------------------------------------------

TcxCustomEditProperties::TcxCustomEditProperties(TPersistent* owner) : TcxInterfacedPersistent(owner), owner_(owner)
{
    if (propertiesList)
        propertiesList->Add(this);
    freeNotificator_ = new TcxFreeNotificator(nullptr);
    freeNotificator_->OnSenderFreed = TcxFreeNotificationEvent(this, &TcxCustomEditProperties::FreeNotification);
    alignment_ = new TcxEditAlignment(this);
    // Only the handed-out alignment_ gets a handler. innerAlignment_ is the stored copy and has
    // none, so writing to it from the handler cannot start a loop.
    alignment_->OnChanged = Event<void(TObject*)>(this, &TcxCustomEditProperties::AlignmentChangedHandler);
    innerAlignment_ = new TcxEditAlignment(this);
    // Often made for a moment and dropped (a filter condition's editor settings, a probe of the
    // editor class a settings class names), and deferred when freed inside an event: a modal loop
    // destroys the ones its turns made and dropped, so a long dialog piles none up.
    rtl::NoteMade(this);
}

void TcxCustomEditProperties::BeforeDestruction()
{
    // Nobody is told of changes made while the parts go.
    OnPropertiesChanged = {};
    TcxInterfacedPersistent::BeforeDestruction();
}

// Properties whose owner is being destroyed, or that were withdrawn, ask for no deferral, since
// GetOwnerDestroying answers true for both.
bool TcxCustomEditProperties::DefersFree() const
{
    return !const_cast<TcxCustomEditProperties*>(this)->GetOwnerDestroying();
}

void TcxCustomEditProperties::Withdraw()
{
    // From here on Changed does no more than set the pending mark, because withdrawn_ makes
    // GetOwnerDestroying true without looking at the owner.
    withdrawn_ = true;
    OnPropertiesChanged = {};
    cxDisconnectPropertiesFromInplaceEditLists(this);
}

TcxCustomEditProperties::~TcxCustomEditProperties()
{
    cxDisconnectPropertiesFromInplaceEditLists(this);
    TcxCustomEditViewData::ForgetDisplayTextFailure(this);
    // Takes this object out of the provider's user list, which would otherwise keep a dangling
    // pointer and call it when the provider goes.
    LinkProvider(nullptr);
    OnPropertiesChanged = {};
    FreeAndNil(buttons_);
    FreeAndNil(innerAlignment_);
    FreeAndNil(assignedValues_);
    FreeAndNil(alignment_);
    FreeAndNil(freeNotificator_);
    // Searched from the end: properties made together (a filter's conditions) mostly go last
    // first, and a front-to-back search would scan the whole list for each of them.
    if (propertiesList)
        for (int i = propertiesList->Count() - 1; i >= 0; --i)
            if (propertiesList->Get(i) == this) {
                propertiesList->Delete(i);
                break;
            }
}

// Made on first use. The getters for maximum, minimum and read-only test the pointer themselves,
// so reading a value does not create the object; setting one does.
TcxCustomEditPropertiesValues* TcxCustomEditProperties::AssignedValues()
{
    if (!assignedValues_)
        assignedValues_ = GetAssignedValuesClass().Create(this);
    return assignedValues_;
}

TcxEditButtons* TcxCustomEditProperties::Buttons()
{
    // The collection is made on first request. GetButtonClass can be asked only of an existing
    // collection, hence the short-lived probe. The change handler is attached to the final
    // collection after it is built, so building it is not reported as a change.
    if (!buttons_) {
        TcxEditButtonsClass buttonsClass = GetButtonsClass();
        // The collection names the class of its buttons; a probe with the base button class
        // asks it.
        TcxEditButtons* probe = buttonsClass.Create(this, TCollectionItemClass::Of<TcxEditButton>());
        TCollectionItemClass buttonClass = probe->GetButtonClass();
        probe->Free();
        buttons_ = buttonsClass.Create(this, buttonClass);
        buttons_->OnChange = Event<void(TObject*)>(this, &TcxCustomEditProperties::ButtonsChanged);
    }
    return buttons_;
}

TcxCustomEditPropertiesValuesClass TcxCustomEditProperties::GetAssignedValuesClass() const
{
    return TcxCustomEditPropertiesValuesClass::Of<TcxCustomEditPropertiesValues>();
}

TcxEditButtonsClass TcxCustomEditProperties::GetButtonsClass() const { return TcxEditButtonsClass::Of<TcxEditButtons>(); }

TcxContainerStyleClass TcxCustomEditProperties::GetStyleClass() const { return TcxContainerStyleClass::Of<TcxEditStyle>(); }

// Copies the settings inside one update, so the listener hears of them at most once.
// OnPropertiesChanged is not copied: the target keeps its own listener.
void TcxCustomEditProperties::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxCustomEditProperties*>(source);
    if (!src) {
        TcxInterfacedPersistent::Assign(source);
        return;
    }
    rtl::ChangeInUpdate(
        *this,
        [&] {
            SetAutoSelect(src->AutoSelect());
            Buttons()->Assign(src->Buttons());
            SetButtonsViewStyle(src->ButtonsViewStyle());
            SetBeepOnError(src->BeepOnError());
            SetClearKey(src->ClearKey());
            SetClickKey(src->ClickKey());
            // This passes on the effective value, so a source that relies on its class default
            // leaves the target with an explicit setting.
            SetUseLeftAlignmentOnEditing(src->UseLeftAlignmentOnEditing());
            // LinkProvider moves the link without the DefaultValuesChanged call that
            // SetIDefaultValuesProvider may make.
            LinkProvider(src->provider_);
            BaseSetAlignment(src->Alignment());

            TcxCustomEditPropertiesValues* values = AssignedValues();
            TcxCustomEditPropertiesValues* srcValues = src->AssignedValues();
            // The flag goes off first, so a value unassigned in the source ends up unassigned
            // here, and an assigned one passes the equality test in SetAssignedValue. The raw
            // field is copied, not GetMaxValue, to keep a provider default from becoming an
            // assigned value. With an unassigned source whose provider says 100, the target also
            // reads 100, through the link made above.
            values->maxValue_ = false;
            if (srcValues->MaxValue())
                SetMaxValue(src->maxValue_);
            values->minValue_ = false;
            if (srcValues->MinValue())
                SetMinValue(src->minValue_);
            values->readOnly_ = false;
            if (srcValues->ReadOnly())
                SetReadOnly(src->readOnly_);

            SetImmediatePost(src->ImmediatePost());
            SetTransparent(src->Transparent());
            useMouseWheel_ = src->useMouseWheel_;
            SetValidateOnEnter(src->ValidateOnEnter());
            OnButtonClick = src->OnButtonClick;
            OnChange = src->OnChange;
            OnEditValueChanged = src->OnEditValueChanged;
            OnValidate = src->OnValidate;
        },
        [this] { EndUpdate(); });
}

// ---- change batching -----------------------------------------------------------------------------------

void TcxCustomEditProperties::BeginUpdate()
{
    // Only the outermost call clears the mark; a nested one must keep a change already noted by
    // the outer update.
    if (updateCount_ == 0)
        changePending_ = false;
    ++updateCount_;
}

void TcxCustomEditProperties::EndUpdate(bool invokeChanged)
{
    // An unmatched call is ignored, so the count cannot fall below zero.
    if (updateCount_ <= 0)
        return;
    --updateCount_;
    // Two nested updates with one change inside: the first EndUpdate lowers the count to 1 and
    // stays silent, the second reaches 0 and fires. With invokeChanged false no notification
    // follows, and the leftover mark is cleared by the next outermost BeginUpdate.
    if (updateCount_ == 0 && invokeChanged && changePending_)
        Changed();
}

// Withdrawn properties count as going: their owner may be destroyed before they are, and a
// change made meanwhile stays pending instead of asking it.
bool TcxCustomEditProperties::GetOwnerDestroying()
{
    if (withdrawn_)
        return true;
    // An owner that is not a component has no destroying state and counts as staying.
    auto* owner = dynamic_cast<TComponent*>(GetOwner());
    return owner && owner->ComponentState().Contains(csDestroying);
}

void TcxCustomEditProperties::Changed()
{
    if (ChangedLocked() || GetOwnerDestroying()) {
        changePending_ = true;
        return;
    }
    if (!OnPropertiesChanged.Assigned())
        return;
    // Above zero while the listener runs, so that code called from it can tell that a notification
    // is under way.
    ++changingCount_;
    const vcl::UndoScope changed(vcl::Unwatched(), [this] { --changingCount_; });
    (void)vcl::Fire(this, OnPropertiesChanged, this);
}

// ---- plain settings -------------------------------------------------------------------------------------

namespace {
// Returns whether the field really changed, so the setters below stay quiet when given the value
// they already hold.
template <class T>
bool Store(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void TcxCustomEditProperties::SetAutoSelect(bool value) { if (Store(autoSelect_, value)) Changed(); }
void TcxCustomEditProperties::SetBeepOnError(bool value) { if (Store(beepOnError_, value)) Changed(); }
void TcxCustomEditProperties::SetButtonsViewStyle(TcxEditButtonsViewStyle value) { if (Store(buttonsViewStyle_, value)) Changed(); }
void TcxCustomEditProperties::SetClearKey(TShortCut value) { if (Store(clearKey_, value)) Changed(); }
void TcxCustomEditProperties::SetClickKey(TShortCut value) { if (Store(clickKey_, value)) Changed(); }
void TcxCustomEditProperties::SetImmediatePost(bool value) { if (Store(immediatePost_, value)) Changed(); }
void TcxCustomEditProperties::SetTransparent(bool value) { if (Store(transparent_, value)) Changed(); }
void TcxCustomEditProperties::SetUseMouseWheel(bool value) { if (Store(useMouseWheel_, value)) Changed(); }
void TcxCustomEditProperties::SetValidateOnEnter(bool value) { if (Store(validateOnEnter_, value)) Changed(); }

bool TcxCustomEditProperties::UseLeftAlignmentOnEditing() const
{
    return useLeftAlignmentOnEditing_.value_or(DefaultUseLeftAlignmentOnEditing());
}

void TcxCustomEditProperties::SetUseLeftAlignmentOnEditing(bool value)
{
    // Returns early only if the value was set explicitly before. Setting the class default for the
    // first time is stored, so it no longer follows the default, but nobody is notified because
    // the effective value is the same.
    if (UseLeftAlignmentOnEditing() == value && useLeftAlignmentOnEditing_)
        return;
    bool changed = UseLeftAlignmentOnEditing() != value;
    useLeftAlignmentOnEditing_ = value;
    if (changed)
        Changed();
}

// ---- alignment -------------------------------------------------------------------------------------------

// The handed-out object shows the stored alignment with the data source's default in place of
// an unassigned horizontal value; changes made through it come back to AlignmentChangedHandler.
TcxEditAlignment* TcxCustomEditProperties::BaseGetAlignment()
{
    alignment_->OnChanged = {};
    // The fields are written directly because SetHorz would mark the horizontal value as assigned.
    alignment_->horz_ = innerAlignment_->horz_;
    alignment_->vert_ = innerAlignment_->vert_;
    alignment_->isHorzAssigned_ = innerAlignment_->isHorzAssigned_;
    if (IsAlignmentStored())
        if (TComponent* owner = GetOwnerComponent(this))
            if (owner->ComponentState().Contains(csWriting))
                return alignment_;   // only assigned values are written; the next read hooks it again
    // Only the value is replaced and the flag stays off. If a caller then changes just the
    // vertical alignment, the handler copies the flag back as unassigned, and the next read asks
    // the provider again.
    if (!innerAlignment_->isHorzAssigned_)
        alignment_->horz_ = GetDefaultHorzAlignment();
    alignment_->OnChanged = Event<void(TObject*)>(this, &TcxCustomEditProperties::AlignmentChangedHandler);
    return alignment_;
}

bool TcxCustomEditProperties::IsAlignmentStored() const
{
    return innerAlignment_->IsHorzAssigned() || innerAlignment_->Vert() != cxEditDefaultVertAlignment;
}

void TcxCustomEditProperties::AlignmentChangedHandler(TObject*)
{
    // Copies the whole handed-out object into the stored one. This is why BaseGetAlignment must
    // refresh it before handing it out: stale fields would be written back along with the change.
    innerAlignment_->Assign(alignment_);
    Changed();
}

void TcxCustomEditProperties::BaseSetAlignment(TcxEditAlignment* value)
{
    innerAlignment_->Assign(value);
    Changed();
}

TAlignment TcxCustomEditProperties::GetDefaultHorzAlignment()
{
    // Without a provider the answer is the value already in alignment_, so BaseGetAlignment must
    // copy the stored fields before calling this.
    return provider_ ? provider_->DefaultAlignment() : alignment_->Horz();
}

// ---- values with provider defaults ---------------------------------------------------------------------

double TcxCustomEditProperties::GetMaxValue() const
{
    // An assigned value wins over the provider, even when it is zero: with 0 assigned and a
    // provider default of 100, the result is 0. With neither, the result is also 0.
    if (assignedValues_ && assignedValues_->MaxValue())
        return maxValue_;
    return provider_ ? provider_->DefaultMaxValue() : 0.0;
}

double TcxCustomEditProperties::GetMinValue() const
{
    if (assignedValues_ && assignedValues_->MinValue())
        return minValue_;
    return provider_ ? provider_->DefaultMinValue() : 0.0;
}

bool TcxCustomEditProperties::GetReadOnly() const
{
    if (assignedValues_ && assignedValues_->ReadOnly())
        return readOnly_;
    return provider_ ? provider_->DefaultReadOnly() : false;
}

// An assigned value notifies when it is set for the first time, even to the provider's default.
template <class T>
void TcxCustomEditProperties::SetAssignedValue(bool& assigned, T& field, T value)
{
    // The reference points to the flag inside the assigned values object, so flag and field change
    // together before the one notification.
    if (assigned && field == value)
        return;
    assigned = true;
    field = value;
    Changed();
}

void TcxCustomEditProperties::SetMaxValue(double value) { SetAssignedValue(AssignedValues()->maxValue_, maxValue_, value); }
void TcxCustomEditProperties::SetMinValue(double value) { SetAssignedValue(AssignedValues()->minValue_, minValue_, value); }
void TcxCustomEditProperties::SetReadOnly(bool value) { SetAssignedValue(AssignedValues()->readOnly_, readOnly_, value); }

// Sets both limits with one notification, where SetMaxValue followed by SetMinValue would send two
// outside an update. Both become assigned, even when they equal the provider's defaults.
void TcxCustomEditProperties::FillMinMaxValues(double maxValue, double minValue)
{
    TcxCustomEditPropertiesValues* values = AssignedValues();
    if (values->maxValue_ && values->minValue_ && maxValue_ == maxValue && minValue_ == minValue)
        return;
    values->maxValue_ = true;
    values->minValue_ = true;
    maxValue_ = maxValue;
    minValue_ = minValue;
    Changed();
}

bool TcxCustomEditProperties::CanModify() const
{
    // An explicit read-only of false settles the question, and the provider is not asked, even if
    // its own default is read-only.
    if (assignedValues_ && assignedValues_->ReadOnly() && !readOnly_)
        return true;
    if (GetReadOnly())
        return false;
    if (!provider_)
        return true;
    // The provider has to agree twice; CanSetEditMode is called only after DefaultCanModify has
    // said yes.
    return provider_->DefaultCanModify() && provider_->CanSetEditMode();
}

void TcxCustomEditProperties::LinkProvider(IcxEditDefaultValuesProvider* value)
{
    // Relinking the same provider must stop here, or this object would be taken out and entered
    // again for nothing.
    if (value == provider_)
        return;
    // Only providers derived from TcxCustomEditDefaultValuesProvider keep a user list; others are
    // just pointed to. The search runs from the end, and next(it).base() turns the reverse
    // iterator into a forward one to the same element: for B in {A, B, C}, it.base() is C and
    // next(it).base() is B.
    if (auto* old = provider_ ? dynamic_cast<TcxCustomEditDefaultValuesProvider*>(provider_->GetInstance()) : nullptr)
        if (auto it = std::find(old->users_.rbegin(), old->users_.rend(), this); it != old->users_.rend())
            old->users_.erase(std::next(it).base());
    provider_ = value;
    if (auto* now = value ? dynamic_cast<TcxCustomEditDefaultValuesProvider*>(value->GetInstance()) : nullptr)
        now->users_.push_back(this);
}

void TcxCustomEditProperties::SetIDefaultValuesProvider(IcxEditDefaultValuesProvider* value)
{
    LinkProvider(value);
    // The owner's class is matched by name, and just an edit control, not some other owner,
    // triggers the refresh.
    if (owner_ && ClassInheritsFrom(&owner_->ClassType(), "TcxCustomEdit"))
        DefaultValuesChanged(this);
}

void TcxCustomEditProperties::RestoreDefaults()
{
    innerAlignment_->Reset();
    // Clearing the flags lets the provider's defaults show again; the old numbers stay in the
    // fields but are no longer read.
    rtl::ChangeInUpdate(
        *this,
        [&] { AssignedValues()->RestoreDefaults(); },
        [this] { EndUpdate(); });
}

// ---- answers about the kind ------------------------------------------------------------------------------

std::string TcxCustomEditProperties::GetValidateErrorText(int) { return cxGetResourceString(&cxSEditValidateErrorText); }

std::u16string TcxCustomEditProperties::GetDisplayText(const Variant&, bool, bool) { return {}; }

TcxEditSupportedOperations TcxCustomEditProperties::GetSupportedOperations()
{
    // Hot tracking is offered only when there are buttons. Asking creates the button collection if
    // it does not exist yet.
    return Buttons()->Count() > 0 ? TcxEditSupportedOperations{esoHotTrack} : TcxEditSupportedOperations{};
}

void TcxCustomEditProperties::PrepareDisplayValue(const Variant& editValue, Variant& displayValue, bool)
{
    displayValue = editValue;
}

bool TcxCustomEditProperties::CompareDisplayValues(const Variant& v1, const Variant& v2)
{
    // Compares what would be displayed, so two different edit values are equal if they are
    // prepared to the same display value.
    Variant d1, d2;
    PrepareDisplayValue(v1, d1, false);
    PrepareDisplayValue(v2, d2, false);
    // Values the variant operators cannot relate (a number and a non-numeric text) differ.
    try {
        return d1 == d2;
    } catch (const EVariantError&) {
        return false;
    }
}

TcxCustomEditProperties* TcxCustomEditProperties::CreatePreviewProperties()
{
    // Starts from the object's run-time class, so a derived settings class gets a preview of its
    // own kind. The result has no owner, and it is null if the class cannot be resolved.
    TcxCustomEditPropertiesClass cls = TcxCustomEditPropertiesClass::FromMeta(&ClassType());
    return cls ? cls.Create(nullptr) : nullptr;
}

// ---- formatting source -----------------------------------------------------------------------------------

namespace {
bool DisplayFormatDefined(IcxEditDefaultValuesProvider* provider, TcxEditDisplayFormatOptions options)
{
    return options.Contains(dfoSupports) && provider &&
           provider->IsDisplayFormatDefined(!options.Contains(dfoNoCurrencyValue));
}
} // namespace

TcxDataEditValueSource TcxCustomEditProperties::GetValueEditorEditValueSource(bool editFocused)
{
    // While being edited the raw value is used. Formatted text comes in only without focus, and
    // only if the provider has a display format.
    if (!editFocused && DisplayFormatDefined(provider_, GetDisplayFormatOptions()))
        return evsText;
    return evsValue;
}

bool TcxCustomEditProperties::IsValueEditorWithValueFormatting()
{
    // True only if the source switches with focus: value when focused, text when not.
    return GetDisplayFormatOptions().Contains(dfoSupports) && GetEditValueSource(true) == evsValue &&
           GetEditValueSource(false) == evsText && DisplayFormatDefined(provider_, GetDisplayFormatOptions());
}

// ---- validation ------------------------------------------------------------------------------------------

void TcxCustomEditProperties::ValidateDisplayValue(Variant& displayValue, std::string& errorText, bool& error,
                                                   IcxEditValidationTarget* edit)
{
    if (!CanValidate())
        return;
    // A message supplied by the caller is kept. The default is filled in before the handler runs,
    // so the handler can see it and replace it.
    if (errorText.empty())
        errorText = GetValidateErrorText(0);
    bool displayValueChanged = false;
    DoValidate(displayValue, errorText, error, edit, displayValueChanged);
}

// A handler that reports an error without correcting the text gets the editor's current text
// back; a corrected text stays.
void TcxCustomEditProperties::DoValidate(Variant& displayValue, std::string& errorText, bool& error,
                                         IcxEditValidationTarget* edit, bool& displayValueChanged)
{
    displayValueChanged = false;
    if (!edit || !edit->IsOnValidateEventAssigned())
        return;
    // The text from before the call is kept because the handler may change displayValue in place.
    Variant previous = displayValue;
    // The handler may free the editor, and these properties with it: then nothing more.
    const auto* control = dynamic_cast<const TControl*>(edit);
    const vcl::Alive alive(control);
    edit->DoOnValidate(displayValue, errorText, error);
    // After this point edit and the members may be gone, so the function leaves without touching
    // either.
    if (control && !alive)
        return;
    if (error) {
        // The comparison is made on text, so a handler that turns the number 5 into the string "5"
        // has corrected nothing. If "abc" is refused and left alone, the editor's current text
        // replaces it; if the handler writes "0", that stays.
        displayValueChanged = VarToStr(previous) != VarToStr(displayValue);
        if (!displayValueChanged)
            displayValue = edit->GetDisplayValue();
    }
}

} // namespace cx
