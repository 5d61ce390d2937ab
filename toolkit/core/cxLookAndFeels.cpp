// Look-and-feel objects, their master chain, the root, the controller and the colour watcher.
#include "toolkit/core/cxLookAndFeels.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/MessageQueue.h"
#include "toolkit/core/dxOffice11.h"

#include <algorithm>

using namespace cx;

// Read when the skin painter is resolved. Flipping it alone redraws nothing: each look-and-feel
// keeps the value it last saw in data_.UseSkins and catches up at its next Changed call.
bool cxUseSkins = true;
TdxClassSupportsSkinProc ClassSupportsSkinProc = nullptr;

namespace {

// Set by cxLookAndFeelsCreateRoot and cleared by the root's own destructor, so code that may run
// before Initialize or after Finalize has to test it for null.
TcxLookAndFeel* root = nullptr;
// Number of controllers in the root's listener list; RemoveChangeListener calls Reset when it
// falls to zero.
int controllerCount = 0;

template <class T>
bool Contains(const std::vector<T*>& list, T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <class T>
void Remove(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// ---- the system-colour listener: one hidden window while any notifier exists ----

struct PaletteListener {
    std::vector<TcxSystemPaletteChangedNotifier*> notifiers;
    std::vector<TcxSystemPaletteChangedNotifier*> primaryNotifiers;
    HWND window = nullptr;
};
PaletteListener* paletteListener = nullptr;
int paletteListenerRefCount = 0;

// PassOn hands the message to the default handler from its destructor, so this happens after the
// colour broadcast and even if a handler throws. The window is looked up at that late moment
// because a handler may have destroyed the last notifier, and the listener with it.
void ListenerWndProc(TMessage& message)
{
    struct PassOn {
        TMessage& m;
        ~PassOn() { m.Result = vcl::DefWindowProc(paletteListener ? paletteListener->window : nullptr, m.Msg,
                                             m.WParam, m.LParam); }
    } passOn{message};
    if (message.Msg == WM_SYSCOLORCHANGE)
        cxLookAndFeelsSystemColorsChanged();
}

// Reference counted: the first notifier builds the listener and the Office 11 colours, later ones
// only raise the count. The listener object exists before its window, since ListenerWndProc reads
// the pointer.
void AcquirePaletteListener()
{
    if (paletteListenerRefCount++ == 0) {
        paletteListener = new PaletteListener;
        CreateOffice11Colors();
        paletteListener->window = vcl::AllocateHWnd(ListenerWndProc);
    }
}

// The last release destroys the window first, while the listener that holds its handle still
// exists, and drops the colours at the end. A call with a count of zero does nothing, so the count
// can't go negative.
void ReleasePaletteListener()
{
    if (paletteListenerRefCount == 0 || --paletteListenerRefCount > 0)
        return;
    vcl::DeallocateHWnd(paletteListener->window);
    delete paletteListener;
    paletteListener = nullptr;
    ReleaseOffice11Colors();
}

// Handlers may create or destroy notifiers, so the loop walks a copy backwards and looks each
// pointer up in the live lists before calling it. The lookup compares addresses only and never
// touches a deleted notifier. Notifiers added during the loop are not in the copy and miss this
// round.
void NotifyLastFirst(const std::vector<TcxSystemPaletteChangedNotifier*>& list)
{
    const auto copy = list;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        if (paletteListener && (Contains(paletteListener->notifiers, *it) ||
                                Contains(paletteListener->primaryNotifiers, *it)))
            (*it)->DoChanged();
}

// The default branch serves lfUltraFlat as well as any value outside the enumeration.
TcxCustomLookAndFeelPainterClass KindPainter(TcxLookAndFeelKind kind)
{
    switch (kind) {
    case lfFlat:
        return TcxFlatLookAndFeelPainter::Class();
    case lfStandard:
        return TcxStandardLookAndFeelPainter::Class();
    case lfOffice11:
        return TcxOffice11LookAndFeelPainter::Class();
    default:
        return TcxUltraFlatLookAndFeelPainter::Class();
    }
}

TcxLookAndFeelStyle KindStyle(TcxLookAndFeelKind kind)
{
    // Indexed by the kind's ordinal, so the entries must follow the order of TcxLookAndFeelKind,
    // and a new kind needs an entry here.
    static const TcxLookAndFeelStyle styles[] = {lfsFlat, lfsStandard, lfsUltraFlat, lfsOffice11};
    return styles[kind];
}

} // namespace

// Colours are refreshed before anyone is told, so handlers that repaint or pick a painter see the
// new ones. Primary notifiers run ahead of the ordinary ones. The pointer is tested again between
// the two rounds because a primary handler may have released the last notifier.
void cxLookAndFeelsSystemColorsChanged()
{
    RefreshOffice11Colors();
    if (!paletteListener)
        return;
    NotifyLastFirst(paletteListener->primaryNotifiers);
    if (paletteListener)
        NotifyLastFirst(paletteListener->notifiers);
}

HWND cxSystemPaletteListenerWindow() { return paletteListener ? paletteListener->window : nullptr; }

// ---- TcxSystemPaletteChangedNotifier ----

TcxSystemPaletteChangedNotifier::TcxSystemPaletteChangedNotifier(bool isPrimary) : isPrimary_(isPrimary)
{
    // Must come first: the lists belong to the listener, which may not exist until this call.
    AcquirePaletteListener();
    (isPrimary ? paletteListener->primaryNotifiers : paletteListener->notifiers).push_back(this);
}

TcxSystemPaletteChangedNotifier::~TcxSystemPaletteChangedNotifier()
{
    // Leave the list before releasing, because the release may delete the listener and both lists.
    if (paletteListener)
        Remove(isPrimary_ ? paletteListener->primaryNotifiers : paletteListener->notifiers, this);
    ReleasePaletteListener();
}

void TcxSystemPaletteChangedNotifier::DoChanged() { (void)vcl::Fire(this, OnSystemPaletteChanged); }

// ---- TcxLookAndFeel ----

TcxLookAndFeel::TcxLookAndFeel(rtl::TPersistent* owner) : TcxInterfacedPersistent(owner)
{
    // Gives the root its starting state; for the root itself the global is still null here, so the
    // block below that inherits from a master is skipped.
    data_ = assignedData_;
    notifier_ = new TcxSystemPaletteChangedNotifier(false);
    notifier_->OnSystemPaletteChanged = TcxSystemPaletteChangedEvent(this, &TcxLookAndFeel::SystemPaletteChanged);
    if (root) {
        // master_ is null at this point, which means the root is the effective master, so
        // registration goes there.
        root->AddChangeListener(this);
        InitializeCurrentState();
    }
    // Needs the kind, native flag and skin painter settled above.
    data_.Painter = GetAvailablePainter();
}

TcxLookAndFeel::~TcxLookAndFeel()
{
    if (auto* painters = GetExtendedStylePainters())
        painters->RemoveListener(this);
    delete notifier_;
    notifier_ = nullptr;
    // While this flag is set, RemoveChangeListener leaves listeners_ alone. Each listener answers
    // by detaching from this object, and without the flag those removals would shift the list
    // under the index loop and skip entries.
    destroying_ = true;
    const auto count = listeners_.size();
    for (size_t i = 0; i < count && i < listeners_.size(); ++i)
        listeners_[i]->MasterLookAndFeelDestroying(this);
    destroying_ = false;
    listeners_.clear();
    // Null for the root, which has no master to leave.
    if (auto* master = EffectiveMaster())
        master->RemoveChangeListener(this);
    if (isRoot_) {
        root = nullptr;
        isRoot_ = false;
    }
}

// A null master_ stands for the root, so the look-and-feel follows whatever root exists at the
// time of the call. Returning null for the root itself is what ends the chain of inherited
// lookups.
TcxLookAndFeel* TcxLookAndFeel::EffectiveMaster() const
{
    if (isRoot_)
        return nullptr;
    return master_ ? master_ : root;
}

TcxLookAndFeel* TcxLookAndFeel::GetMasterLookAndFeel() const { return EffectiveMaster(); }

void TcxLookAndFeel::SetAssignedValues(TcxLookAndFeelValues values)
{
    if (values == assignedValues_)
        return;
    // The effective values must be recorded before the flags change, since CheckStateChanges finds
    // the differences by comparing against them.
    SaveState();
    assignedValues_ = values;
    CheckStateChanges();
}

// The value is marked as assigned even when it equals the inherited one. With a root at lfFlat,
// SetKind(lfFlat) raises no event, yet a later switch of the root to lfOffice11 no longer reaches
// this object. data_.Kind still holds the old effective value here; Changed brings it up to date.
void TcxLookAndFeel::SetKind(TcxLookAndFeelKind value)
{
    const TcxLookAndFeelKind old = data_.Kind;
    assignedValues_.Include(lfvKind);
    assignedData_.Kind = value;
    if (InternalGetKind() != old)
        Changed({lfvKind});
}

void TcxLookAndFeel::SetNativeStyle(bool value)
{
    const bool old = data_.NativeStyle;
    assignedValues_.Include(lfvNativeStyle);
    assignedData_.NativeStyle = value;
    if (InternalGetNativeStyle() != old)
        Changed({lfvNativeStyle});
}

void TcxLookAndFeel::SetSkinName(const std::string& value)
{
    const std::string old = data_.SkinName;
    assignedValues_.Include(lfvSkinName);
    assignedData_.SkinName = value;
    if (InternalGetSkinName() != old)
        Changed({lfvSkinName});
}

void TcxLookAndFeel::SetMasterLookAndFeel(TcxLookAndFeel* value)
{
    // Compares with the effective master, so passing the root to an object that already follows it
    // by default changes nothing and leaves master_ null.
    if (isRoot_ || value == this || value == GetMasterLookAndFeel())
        return;
    // Taken before the switch, because afterwards the unassigned values already come from the new
    // master.
    SaveState();
    if (auto* old = EffectiveMaster())
        old->RemoveChangeListener(this);
    master_ = value;
    if (auto* now = EffectiveMaster())
        now->AddChangeListener(this);
    CheckStateChanges();
}

TcxCustomLookAndFeelPainterClass TcxLookAndFeel::GetPainter() const
{
    return painterOverride_ ? painterOverride_ : data_.Painter;
}

// An override hides the computed painter without altering data_.Painter; passing null removes it
// and brings the computed one back. The non-empty set handed to Changed keeps it from returning
// early.
void TcxLookAndFeel::SetPainter(TcxCustomLookAndFeelPainterClass value)
{
    if (value == GetPainter())
        return;
    painterOverride_ = value;
    Changed({lfvKind, lfvNativeStyle});
}

// Precedence is native, then skin, then kind. If native style is on but visual styles are
// unavailable for this type, the kind's painter is used, because skinPainter_ is kept null under
// native style.
TcxCustomLookAndFeelPainterClass TcxLookAndFeel::GetAvailablePainter(TdxThemedObjectType type) const
{
    if (data_.NativeStyle && AreVisualStylesAvailable(type))
        return TcxWinXPLookAndFeelPainter::Class();
    return skinPainter_ ? skinPainter_ : KindPainter(data_.Kind);
}

TcxCustomLookAndFeelPainterClass TcxLookAndFeel::GetAvailablePainter(TdxThemedObjectTypes types) const
{
    if (data_.NativeStyle && AreVisualStylesAvailable(types))
        return TcxWinXPLookAndFeelPainter::Class();
    return skinPainter_ ? skinPainter_ : KindPainter(data_.Kind);
}

TcxLookAndFeelStyle TcxLookAndFeel::GetActiveStyle() const
{
    if (data_.NativeStyle && AreVisualStylesAvailable(TdxThemedObjectTypes{}))
        return lfsNative;
    return KindStyle(data_.Kind);
}

void TcxLookAndFeel::SetStyle(TcxLookAndFeelStyle value)
{
    // Done first, since it updates data_.NativeStyle for the test below. lfsNative stops there and
    // leaves the kind as it was; any other style turns native off and then assigns the matching
    // kind.
    SetNativeStyle(value == lfsNative);
    if (data_.NativeStyle)
        return;
    switch (value) {
    case lfsFlat:
        SetKind(lfFlat);
        break;
    case lfsStandard:
        SetKind(lfStandard);
        break;
    case lfsUltraFlat:
        SetKind(lfUltraFlat);
        break;
    case lfsOffice11:
        SetKind(lfOffice11);
        break;
    default:
        break;
    }
}

void TcxLookAndFeel::Assign(rtl::TPersistent* source)
{
    // Other source types, including null, go to the base class.
    auto* other = dynamic_cast<TcxLookAndFeel*>(source);
    if (!other) {
        TcxInterfacedPersistent::Assign(source);
        return;
    }
    SaveState();
    assignedData_ = other->assignedData_;
    assignedValues_ = other->assignedValues_;
    // If the source is the root, its master is null and this object ends up following the root.
    // When the effective master is already the same, this call returns early, and the
    // CheckStateChanges below is what applies the copied values.
    SetMasterLookAndFeel(other->GetMasterLookAndFeel());
    CheckStateChanges();
}

// Fires OnChanged through the whole subtree, descendants first, with an empty set and without
// recomputing any state. Listeners that are not look-and-feels, such as controllers, are passed
// over.
void TcxLookAndFeel::NotifyChanged()
{
    if (destroying_)
        return;
    for (size_t i = 0; i < listeners_.size();) {
        const size_t count = listeners_.size();
        if (auto* lookAndFeel = dynamic_cast<TcxLookAndFeel*>(listeners_[i]->GetObject()))
            lookAndFeel->NotifyChanged();
        // Advance only if the list kept its size. With listeners A, B, C, if A removes itself at
        // index 0 the size drops from 3 to 2 and B moves into slot 0, so the index must stay there
        // to reach it.
        if (listeners_.size() == count)
            ++i;
    }
    (void)vcl::Fire(this, OnChanged, this, TcxLookAndFeelValues{});
}

void TcxLookAndFeel::AddChangeListener(IcxLookAndFeelNotificationListener* listener)
{
    if (!listener)
        return;
    const bool isController = dynamic_cast<TcxLookAndFeelController*>(listener->GetObject()) != nullptr;
    if (isController && !isRoot_)
        return; // controllers listen to the root only
    // Checked before the counter is touched, so adding a controller twice counts it once.
    if (Contains(listeners_, listener))
        return;
    if (isRoot_ && isController)
        ++controllerCount;
    listeners_.push_back(listener);
}

void TcxLookAndFeel::RemoveChangeListener(IcxLookAndFeelNotificationListener* listener)
{
    // An unknown listener must stop here, or controllerCount would drop for a controller that was
    // never counted.
    if (!listener || !Contains(listeners_, listener))
        return;
    if (!destroying_)
        Remove(listeners_, listener);
    if (isRoot_ && dynamic_cast<TcxLookAndFeelController*>(listener->GetObject()) && --controllerCount == 0)
        Reset();
}

// Central update path: recompute the effective state, choose the painter, then pass the change
// down. An empty set still goes through if cxUseSkins has flipped since the last update, because
// that can change the painter without changing any value.
void TcxLookAndFeel::Changed(TcxLookAndFeelValues changedValues)
{
    if (changedValues.Empty() && data_.UseSkins == cxUseSkins)
        return;
    if (destroying_)
        return;
    // Must precede the listener loop, as listeners recompute their inherited values by asking this
    // object.
    InitializeCurrentState();
    data_.Painter = GetAvailablePainter();
    if (auto* painters = GetExtendedStylePainters()) {
        // Only an object that currently draws with a skin needs PainterChanged calls, so the
        // subscription follows skinPainter_.
        if (skinPainter_)
            painters->AddListener(this);
        else
            painters->RemoveListener(this);
    }
    for (size_t i = 0; i < listeners_.size();) {
        // Same size check as in NotifyChanged: a listener may detach itself during the call.
        const size_t count = listeners_.size();
        listeners_[i]->MasterLookAndFeelChanged(this, changedValues);
        if (listeners_.size() == count)
            ++i;
    }
    (void)vcl::Fire(this, OnChanged, this, changedValues);
}

// Copies the last applied values from data_, which Changed alone updates after construction. There
// is a single slot, so a nested SaveState overwrites it.
void TcxLookAndFeel::SaveState()
{
    savedState_.Kind = data_.Kind;
    savedState_.NativeStyle = data_.NativeStyle;
    savedState_.SkinName = data_.SkinName;
}

// Works out what the new flags, values or master would give and compares that with the saved
// state. Changed is called even when nothing differs, which lets it notice a flipped cxUseSkins.
void TcxLookAndFeel::CheckStateChanges()
{
    TcxLookAndFeelValues changed;
    if (InternalGetKind() != savedState_.Kind)
        changed.Include(lfvKind);
    if (InternalGetNativeStyle() != savedState_.NativeStyle)
        changed.Include(lfvNativeStyle);
    if (InternalGetSkinName() != savedState_.SkinName)
        changed.Include(lfvSkinName);
    Changed(changed);
}

TcxLookAndFeelKind TcxLookAndFeel::GetDefaultKind() const
{
    const TcxLookAndFeel* master = EffectiveMaster();
    return master ? master->GetKind() : lfUltraFlat;
}

bool TcxLookAndFeel::GetDefaultNativeStyle() const
{
    const TcxLookAndFeel* master = EffectiveMaster();
    return master ? master->GetNativeStyle() : false;
}

std::string TcxLookAndFeel::GetDefaultSkinName() const
{
    const TcxLookAndFeel* master = EffectiveMaster();
    return master ? master->GetSkinName() : std::string();
}

// Looks up the master's skin by name instead of taking its painter. The return value can be
// ignored because the painter stays null when the skin is not found or skins are off.
TcxCustomLookAndFeelPainterClass TcxLookAndFeel::GetDefaultSkinPainter() const
{
    const TcxLookAndFeel* master = EffectiveMaster();
    if (!master)
        return nullptr;
    TcxCustomLookAndFeelPainterClass painter = nullptr;
    master->IsVisualSkinAvailable(master->GetSkinName(), painter);
    return painter;
}

void TcxLookAndFeel::InitializeCurrentState()
{
    data_.Kind = InternalGetKind();
    data_.NativeStyle = InternalGetNativeStyle();
    data_.SkinName = InternalGetSkinName();
    data_.UseSkins = cxUseSkins;
    // Depends on data_.NativeStyle set above; native style suppresses any skin.
    skinPainter_ = data_.NativeStyle ? nullptr : InternalGetSkinPainter();
}

TcxLookAndFeelKind TcxLookAndFeel::InternalGetKind() const
{
    return assignedValues_.Contains(lfvKind) ? assignedData_.Kind : GetDefaultKind();
}

bool TcxLookAndFeel::InternalGetNativeStyle() const
{
    return assignedValues_.Contains(lfvNativeStyle) ? assignedData_.NativeStyle : GetDefaultNativeStyle();
}

std::string TcxLookAndFeel::InternalGetSkinName() const
{
    return assignedValues_.Contains(lfvSkinName) ? assignedData_.SkinName : GetDefaultSkinName();
}

// An assigned name never falls back to the master. Assigning an empty name therefore opts out of
// an inherited skin: the painter stays null and GetAvailablePainter uses the kind's painter.
TcxCustomLookAndFeelPainterClass TcxLookAndFeel::InternalGetSkinPainter() const
{
    if (!assignedValues_.Contains(lfvSkinName))
        return GetDefaultSkinPainter();
    TcxCustomLookAndFeelPainterClass painter = nullptr;
    IsVisualSkinAvailable(assignedData_.SkinName, painter);
    return painter;
}

// The result tells whether the skin is registered, while painter is filled only if cxUseSkins is
// also on. A caller can thus get true together with a null painter.
bool TcxLookAndFeel::IsVisualSkinAvailable(const std::string& skinName,
                                           TcxCustomLookAndFeelPainterClass& painter) const
{
    painter = nullptr;
    auto* painters = GetExtendedStylePainters();
    TcxCustomLookAndFeelPainterClass found = nullptr;
    const bool result = !skinName.empty() && painters && painters->GetPainterByName(skinName, found);
    if (result && cxUseSkins)
        painter = found;
    return result;
}

// No setting has changed, but a non-empty set is needed to get past the early return in Changed,
// so that the painter is chosen again and listeners are told.
void TcxLookAndFeel::SystemPaletteChanged() { Changed({lfvNativeStyle}); }

// Values assigned here shield this object and everything below it. If the master reports lfvKind
// and this object has its own kind, the set becomes empty and Changed stops unless cxUseSkins has
// flipped.
void TcxLookAndFeel::MasterLookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues changedValues)
{
    Changed(changedValues - assignedValues_);
}

// Null makes the root the effective master, so orphans carry on under it.
void TcxLookAndFeel::MasterLookAndFeelDestroying(TcxLookAndFeel*) { SetMasterLookAndFeel(nullptr); }

void TcxLookAndFeel::PainterChanged(TcxCustomLookAndFeelPainterClass) { Changed(cxLookAndFeelValuesAll); }

// ---- TcxLookAndFeelController ----

TcxLookAndFeelController::TcxLookAndFeelController(rtl::TComponent* owner) : TComponent(owner)
{
    // Registration keeps the root's controller count right. Kind, native style and skin name are
    // read from and written to the root, so all controllers show the same values.
    if (root)
        root->AddChangeListener(this);
}

TcxLookAndFeelController::~TcxLookAndFeelController()
{
    if (root)
        root->RemoveChangeListener(this);
}

TcxLookAndFeelKind TcxLookAndFeelController::GetKind() const { return root ? root->GetKind() : lfUltraFlat; }
void TcxLookAndFeelController::SetKind(TcxLookAndFeelKind value)
{
    if (root)
        root->SetKind(value);
}
bool TcxLookAndFeelController::GetNativeStyle() const { return root ? root->GetNativeStyle() : false; }
void TcxLookAndFeelController::SetNativeStyle(bool value)
{
    if (root)
        root->SetNativeStyle(value);
}
std::string TcxLookAndFeelController::GetSkinName() const { return root ? root->GetSkinName() : std::string(); }
void TcxLookAndFeelController::SetSkinName(const std::string& value)
{
    if (root)
        root->SetSkinName(value);
}

void TcxLookAndFeelController::MasterLookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues)
{
    // Changes to the root come from outside this component at design time, so the form has to be
    // marked as modified here.
    if (ComponentState().Contains(rtl::csDesigning))
        Modified();
}

// No form designer exists at run time, so there is nobody to tell.
void TcxLookAndFeelController::MasterLookAndFeelDestroying(TcxLookAndFeel*) {}

// ---- unit procedures ----

TcxLookAndFeel* RootLookAndFeel() { return root; }

namespace {

// Visits the control before its children. Non-windowed children become null in the cast and end at
// the first test. The look-and-feel handed to f may be null, so callers check it.
template <class F>
void ForEachContainer(TWinControl* control, const F& f)
{
    if (!control)
        return;
    if (auto* container = dynamic_cast<IcxLookAndFeelContainer*>(control))
        f(container->GetLookAndFeel());
    for (int i = 0; i < control->ControlCount(); ++i)
        ForEachContainer(dynamic_cast<TWinControl*>(control->Controls(i)), f);
}

} // namespace

// Passing null puts the controls back under the root.
void SetControlLookAndFeel(TWinControl* control, TcxLookAndFeel* masterLookAndFeel)
{
    ForEachContainer(control, [masterLookAndFeel](TcxLookAndFeel* lookAndFeel) {
        if (lookAndFeel)
            lookAndFeel->SetMasterLookAndFeel(masterLookAndFeel);
    });
}

// Both values become assigned on every container found, so these controls stop following their
// master for kind and native style.
void SetControlLookAndFeel(TWinControl* control, TcxLookAndFeelKind kind, bool nativeStyle)
{
    ForEachContainer(control, [kind, nativeStyle](TcxLookAndFeel* lookAndFeel) {
        if (lookAndFeel) {
            lookAndFeel->SetKind(kind);
            lookAndFeel->SetNativeStyle(nativeStyle);
        }
    });
}

bool IsSkinSupportClass(rtl::TObject* object) { return dynamic_cast<IdxSkinSupport*>(object) != nullptr; }

void cxLookAndFeelsCreateRoot()
{
    root = new TcxLookAndFeel(nullptr);
    // Set right after construction: until then EffectiveMaster would return the root as its own
    // master.
    root->isRoot_ = true;
}

// Writes SkinName here only when it is stored and empty. An assigned empty name means "no skin"
// and differs from an unassigned one, which inherits, so the distinction has to survive saving.
void TcxLookAndFeel::DefineProperties(TFiler* filer)
{
    TPersistent::DefineProperties(filer);
    filer->DefineProperty(
        "SkinName", [this](TReader* reader) { SetSkinName(reader->ReadString()); },
        [this](TWriter* writer) { writer->WriteString(GetSkinName()); },
        IsSkinNameStored() && GetSkinName().empty());
}

namespace {
// The constant exists only so that its initializer registers the properties during static
// initialisation.
const bool lookAndFeelPropsRegistered = [] {
    // Names are matched to kinds by position, so this order must follow the enumeration.
    const std::vector<std::string> kinds = {"lfFlat", "lfStandard", "lfUltraFlat", "lfOffice11"};
    {
        using L = TcxLookAndFeel;
        TPropInfo assigned;
        assigned.Name = "AssignedValues";
        assigned.Kind = tkSet;
        assigned.SetSize = 1;
        assigned.EnumNames = {"lfvKind", "lfvNativeStyle", "lfvSkinName"};
        assigned.Get = [](TObject* o) { return Variant(std::int64_t(static_cast<L*>(o)->AssignedValues().Bits())); };
        // Bit i stands for the value with ordinal i, so 5 (binary 101) selects lfvKind and
        // lfvSkinName. Bits above lfvSkinName are ignored.
        assigned.Set = [](TObject* o, const Variant& v) {
            TcxLookAndFeelValues values;
            for (int i = 0; i <= int(lfvSkinName); ++i)
                if (v.ToInt64() & (std::int64_t(1) << i))
                    values.Include(static_cast<TcxLookAndFeelValue>(i));
            static_cast<L*>(o)->SetAssignedValues(values);
        };
        // Not saved, because loading Kind, NativeStyle or SkinName goes through setters that mark
        // each value as assigned.
        assigned.Stored = [](TObject*) { return false; };
        auto kind = PublishedProp<L, TcxLookAndFeelKind>("Kind", tkEnumeration, &L::GetKind, &L::SetKind);
        kind.EnumNames = kinds;
        kind.Stored = [](TObject* o) { return static_cast<L*>(o)->IsKindStored(); };
        auto native = PublishedProp<L, bool>("NativeStyle", tkEnumeration, &L::GetNativeStyle, &L::SetNativeStyle);
        native.EnumNames = {"False", "True"};
        native.Stored = [](TObject* o) { return static_cast<L*>(o)->IsNativeStyleStored(); };
        auto skin = PublishedProp<L, const std::string&>("SkinName", tkString, &L::GetSkinName, &L::SetSkinName);
        skin.Stored = [](TObject* o) { return static_cast<L*>(o)->IsSkinNameStored(); };
        RegisterPublishedProperties(L::StaticClass(), {assigned, kind, native, skin});
    }
    {
        using C = TcxLookAndFeelController;
        auto kind = PublishedProp<C, TcxLookAndFeelKind>("Kind", tkEnumeration, &C::GetKind, &C::SetKind);
        kind.EnumNames = kinds;
        kind.HasDefault = true;
        // Equals what the root's kind falls back to in GetDefaultKind when nothing is assigned.
        kind.Default = lfUltraFlat;
        auto native = PublishedProp<C, bool>("NativeStyle", tkEnumeration, &C::GetNativeStyle, &C::SetNativeStyle);
        native.EnumNames = {"False", "True"};
        native.HasDefault = true;
        TPropInfo skin;
        skin.Name = "SkinName";
        skin.Kind = tkString;
        skin.Get = [](TObject* o) { return Variant(static_cast<C*>(o)->GetSkinName()); };
        skin.Set = [](TObject* o, const Variant& v) { static_cast<C*>(o)->SetSkinName(v.ToString()); };
        skin.Stored = [](TObject* o) { return static_cast<C*>(o)->IsSkinNameStored(); };
        RegisterPublishedProperties(C::StaticClass(), {kind, native, skin});
    }
    return true;
}();
} // namespace

namespace cxLookAndFeelsUnit {

namespace {
int initCount = 0;
}

// Calls nest: only the first creates the root and installs the skin test, and each needs a
// matching Finalize.
void Initialize()
{
    if (initCount++ > 0)
        return;
    cxLookAndFeelsCreateRoot();
    ClassSupportsSkinProc = IsSkinSupportClass;
}

void Finalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    if (root)
        root->Free();
    root = nullptr;
    // Controllers that outlive the root find it null in their destructors and never count
    // themselves out, so the counter is cleared for the next Initialize.
    controllerCount = 0;
}

} // namespace cxLookAndFeelsUnit
