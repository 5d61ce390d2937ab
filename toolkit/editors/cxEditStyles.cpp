/*
 * Resolves the look of editors: button style, transparency, gradients and popup border. A getter
 * takes the style's own assigned value, then the one from its style controller, then that of its
 * parent style, and at the base style a fixed default. Setters mark a value as assigned and
 * announce the change; all but the button style pass it up to the base style. One shared default
 * controller serves styles that aren't in direct access mode or inside an inplace edit.
 * TcxDefaultEditStyleController objects are thin fronts on it and do nothing useful until
 * CreateDefaultEditStyleController has run.
 */
#include "toolkit/editors/cxEdit.h"

namespace cx {

// Indexed by the style value minus cxContainerStyleValueCount, so the order here must follow the
// order of the sv constants.
const char* const cxEditStyleValueNameA[cxEditStyleValueCount - cxContainerStyleValueCount] = {
    "ButtonStyle", "ButtonTransparency", "PopupBorderStyle", "GradientButtons", "Gradient", "GradientDirection"};

namespace {
// The shared controller has no owner and lives until FreeDefaultEditStyleController; code here
// tests it for null because it may be absent.
TcxEditStyleController* defaultEditStyleController = nullptr;
// Counts the living front objects, so that the last one to go can restore the shared styles.
int defaultEditStyleControllerCount = 0;
} // namespace

namespace detail {
void CreateDefaultEditStyleController()
{
    // A repeated call keeps the existing controller, and with it the styles already set, but still
    // makes it the container default again.
    if (!defaultEditStyleController)
        defaultEditStyleController = new TcxEditStyleController(nullptr);
    cxContainerDefaultStyleController = defaultEditStyleController;
}
void FreeDefaultEditStyleController()
{
    // The container's pointer is dropped before the object is freed so that it can't dangle; a
    // different controller installed there is left in place.
    if (cxContainerDefaultStyleController == defaultEditStyleController)
        cxContainerDefaultStyleController = nullptr;
    FreeAndNil(defaultEditStyleController);
}
} // namespace detail

// Null before the controller is created and again after it is freed.
TcxEditStyleController* DefaultEditStyleController() { return defaultEditStyleController; }

// ---- TcxCustomEditStyle ----------------------------------------------------------------------------

TcxCustomEditStyle::TcxCustomEditStyle(TPersistent* owner, bool directAccessMode, TcxContainerStyle* parentStyle,
                                       TcxContainerStateItem state)
    : TcxContainerStyle(owner, directAccessMode, parentStyle, state)
{
}

// Finds a value without using defaults. If the style has no value of its own, the same getter is
// run on the controller's style, which may in turn ask its own controller. False means nobody
// assigned the value, and v is then left untouched.
template <class T>
bool TcxCustomEditStyle::InternalGet(TcxContainerStyleValue value, const T& field, T& v,
                                     bool (TcxCustomEditStyle::*controllerGet)(T&) const) const
{
    if (HasOwnValue(value)) {
        v = field;
        return true;
    }
    const TcxCustomEditStyle* s = ControllerEditStyle();
    return s && (s->*controllerGet)(v);
}

// Gives the effective value. The controller is asked before the parent style, so a controller's
// value wins over one assigned only on the parent.
template <class T>
T TcxCustomEditStyle::Get(TcxContainerStyleValue value, const T& field,
                          bool (TcxCustomEditStyle::*internalGet)(T&) const,
                          T (TcxCustomEditStyle::*defaultValue)() const) const
{
    // In direct access mode the controller is skipped here: it is the own value or the default,
    // though the default may still go through a parent style.
    if (DirectAccessMode())
        return HasOwnValue(value) ? field : (this->*defaultValue)();
    // Left uninitialized on purpose of the lookup: it is read only when the getter returned true
    // and so has filled it.
    T v;
    return (this->*internalGet)(v) ? v : (this->*defaultValue)();
}

// Stores a value and its assigned bit inside one BeginUpdate and EndUpdate pair.
template <class T>
void TcxCustomEditStyle::Set(TcxContainerStyleValue value, T& field, const T& newValue)
{
    // Equality alone isn't enough to leave. With gradient_ false but unassigned,
    // SetGradient(false) must still set the bit, or a controller's true would keep showing
    // through.
    if (HasOwnValue(value) && field == newValue)
        return;
    BeginUpdate();
    field = newValue;
    // The bit is added to the set already there, so other assigned values stay assigned.
    SetAssignedValues(GetAssignedValues() | cxStyleValue(value));
    Changed();
    EndUpdate();
}

// Each of these getters passes its own address, so the controller's style is asked for the same
// value; field, constant and getter must therefore belong together.
bool TcxCustomEditStyle::InternalGetButtonStyle(TcxEditButtonStyle& v) const
{
    return InternalGet(svButtonStyle, buttonStyle_, v, &TcxCustomEditStyle::InternalGetButtonStyle);
}
bool TcxCustomEditStyle::InternalGetButtonTransparency(TcxEditButtonTransparency& v) const
{
    return InternalGet(svButtonTransparency, buttonTransparency_, v, &TcxCustomEditStyle::InternalGetButtonTransparency);
}
bool TcxCustomEditStyle::InternalGetGradient(bool& v) const
{
    return InternalGet(svGradient, gradient_, v, &TcxCustomEditStyle::InternalGetGradient);
}
bool TcxCustomEditStyle::InternalGetGradientButtons(bool& v) const
{
    return InternalGet(svGradientButtons, gradientButtons_, v, &TcxCustomEditStyle::InternalGetGradientButtons);
}
bool TcxCustomEditStyle::InternalGetGradientDirection(TcxEditGradientDirection& v) const
{
    return InternalGet(svGradientDirection, gradientDirection_, v, &TcxCustomEditStyle::InternalGetGradientDirection);
}
bool TcxCustomEditStyle::InternalGetPopupBorderStyle(TcxEditPopupBorderStyle& v) const
{
    return InternalGet(svPopupBorderStyle, popupBorderStyle_, v, &TcxCustomEditStyle::InternalGetPopupBorderStyle);
}

// The public getters pair the lookup with a default, so unlike the InternalGet versions they
// always have an answer.
TcxEditButtonStyle TcxCustomEditStyle::GetButtonStyle() const
{
    return Get(svButtonStyle, buttonStyle_, &TcxCustomEditStyle::InternalGetButtonStyle,
               &TcxCustomEditStyle::DefaultButtonStyle);
}
TcxEditButtonTransparency TcxCustomEditStyle::GetButtonTransparency() const
{
    return Get(svButtonTransparency, buttonTransparency_, &TcxCustomEditStyle::InternalGetButtonTransparency,
               &TcxCustomEditStyle::DefaultButtonTransparency);
}
bool TcxCustomEditStyle::GetGradient() const
{
    return Get(svGradient, gradient_, &TcxCustomEditStyle::InternalGetGradient, &TcxCustomEditStyle::DefaultGradient);
}
bool TcxCustomEditStyle::GetGradientButtons() const
{
    return Get(svGradientButtons, gradientButtons_, &TcxCustomEditStyle::InternalGetGradientButtons,
               &TcxCustomEditStyle::DefaultGradientButtons);
}
TcxEditGradientDirection TcxCustomEditStyle::GetGradientDirection() const
{
    return Get(svGradientDirection, gradientDirection_, &TcxCustomEditStyle::InternalGetGradientDirection,
               &TcxCustomEditStyle::DefaultGradientDirection);
}
TcxEditPopupBorderStyle TcxCustomEditStyle::GetPopupBorderStyle() const
{
    return Get(svPopupBorderStyle, popupBorderStyle_, &TcxCustomEditStyle::InternalGetPopupBorderStyle,
               &TcxCustomEditStyle::DefaultPopupBorderStyle);
}

// The end of the search. A style that isn't the base needs a parent edit style, whose public
// getter repeats the whole search, controller included; the base style ends the chain with a
// constant.
TcxEditButtonStyle TcxCustomEditStyle::DefaultButtonStyle() const
{
    return IsBaseStyle() ? btsDefault : ParentEditStyle()->GetButtonStyle();
}
TcxEditButtonTransparency TcxCustomEditStyle::DefaultButtonTransparency() const
{
    return IsBaseStyle() ? ebtNone : ParentEditStyle()->GetButtonTransparency();
}
bool TcxCustomEditStyle::DefaultGradient() const { return IsBaseStyle() ? false : ParentEditStyle()->GetGradient(); }
bool TcxCustomEditStyle::DefaultGradientButtons() const
{
    return IsBaseStyle() ? false : ParentEditStyle()->GetGradientButtons();
}
// Direction falls back to dirDown at the base style, even while the gradient itself defaults to
// off.
TcxEditGradientDirection TcxCustomEditStyle::DefaultGradientDirection() const
{
    return IsBaseStyle() ? dirDown : ParentEditStyle()->GetGradientDirection();
}
TcxEditPopupBorderStyle TcxCustomEditStyle::DefaultPopupBorderStyle() const
{
    return IsBaseStyle() ? epbsDefault : ParentEditStyle()->GetPopupBorderStyle();
}

// ButtonStyle is kept per state; the other values live on the normal style.
void TcxCustomEditStyle::SetButtonStyle(TcxEditButtonStyle value) { Set(svButtonStyle, buttonStyle_, value); }

// Called on a state style, this changes the base style, and so the value seen by the other states
// that inherit from it. Nothing is stored or marked on the state style itself.
void TcxCustomEditStyle::SetButtonTransparency(TcxEditButtonTransparency value)
{
    if (!IsBaseStyle())
        return ParentEditStyle()->SetButtonTransparency(value);
    Set(svButtonTransparency, buttonTransparency_, value);
}
void TcxCustomEditStyle::SetGradient(bool value)
{
    if (!IsBaseStyle())
        return ParentEditStyle()->SetGradient(value);
    Set(svGradient, gradient_, value);
}
void TcxCustomEditStyle::SetGradientButtons(bool value)
{
    if (!IsBaseStyle())
        return ParentEditStyle()->SetGradientButtons(value);
    Set(svGradientButtons, gradientButtons_, value);
}
void TcxCustomEditStyle::SetGradientDirection(TcxEditGradientDirection value)
{
    if (!IsBaseStyle())
        return ParentEditStyle()->SetGradientDirection(value);
    Set(svGradientDirection, gradientDirection_, value);
}
void TcxCustomEditStyle::SetPopupBorderStyle(TcxEditPopupBorderStyle value)
{
    if (!IsBaseStyle())
        return ParentEditStyle()->SetPopupBorderStyle(value);
    Set(svPopupBorderStyle, popupBorderStyle_, value);
}

// This flag has no assigned bit and no controller lookup: the base style's field is the answer for
// every state.
bool TcxCustomEditStyle::GetPopupCloseButton() const
{
    return IsBaseStyle() ? popupCloseButton_ : ParentEditStyle()->GetPopupCloseButton();
}

void TcxCustomEditStyle::SetPopupCloseButton(bool value)
{
    if (!IsBaseStyle())
        return ParentEditStyle()->SetPopupCloseButton(value);
    // With no bit to record, an equal value can simply be ignored.
    if (popupCloseButton_ != value) {
        popupCloseButton_ = value;
        Changed();
    }
}

// Null also when a controller is set but isn't an edit style controller.
TcxEditStyleController* TcxCustomEditStyle::GetStyleController() const
{
    return dynamic_cast<TcxEditStyleController*>(TcxContainerStyle::GetStyleController());
}

void TcxCustomEditStyle::SetStyleController(TcxEditStyleController* value) { TcxContainerStyle::SetStyleController(value); }

// The container counts as an edit only if its class descends from one named "TcxCustomEdit";
// otherwise, or without a container, the answer is null.
TcxContainer* TcxCustomEditStyle::GetEdit() const
{
    TcxContainer* container = GetContainer();
    return container && ClassInheritsFrom(&container->ClassType(), "TcxCustomEdit") ? container : nullptr;
}

// True also when the value comes from a controller, not only when this style holds it. The parent
// style and the defaults don't count, and the fetched v is thrown away.
bool TcxCustomEditStyle::IsValueAssigned(TcxContainerStyleValue value) const
{
    switch (value) {
    case svButtonStyle: { TcxEditButtonStyle v; return InternalGetButtonStyle(v); }
    case svButtonTransparency: { TcxEditButtonTransparency v; return InternalGetButtonTransparency(v); }
    case svPopupBorderStyle: { TcxEditPopupBorderStyle v; return InternalGetPopupBorderStyle(v); }
    case svGradientButtons: { bool v; return InternalGetGradientButtons(v); }
    case svGradient: { bool v; return InternalGetGradient(v); }
    case svGradientDirection: { TcxEditGradientDirection v; return InternalGetGradientDirection(v); }
    default: return TcxContainerStyle::IsValueAssigned(value);
    }
}

// Splits the range in three: container values go to the base class, the next ones index the table
// here, and anything from cxEditStyleValueCount up is refused. The value equal to
// cxContainerStyleValueCount gives index 0, "ButtonStyle".
bool TcxCustomEditStyle::GetStyleValueName(TcxContainerStyleValue value, std::string& name) const
{
    if (value < cxContainerStyleValueCount)
        return TcxContainerStyle::GetStyleValueName(value, name);
    // Cleared first so that a refused value leaves an empty name and not the caller's old text.
    name.clear();
    if (value >= cxEditStyleValueCount)
        return false;
    name = cxEditStyleValueNameA[value - cxContainerStyleValueCount];
    return true;
}

TcxContainerStyleValues TcxCustomEditStyle::InternalGetNotPublishedExtendedStyleValues() const
{
    // Of the editor's own values only ButtonStyle is published per state.
    return cxStyleValue(csvEdges) | cxStyleValue(csvFont) | cxStyleValue(csvHotTrack) | cxStyleValue(csvShadow) |
           cxStyleValue(csvTransparentBorder) | cxStyleValue(svButtonTransparency) | cxStyleValue(svPopupBorderStyle) |
           cxStyleValue(svGradientButtons) | cxStyleValue(svGradient) | cxStyleValue(svGradientDirection);
}

// Without a default controller, a direct access style or an inplace edit doesn't pick up the
// shared look. Otherwise the result may still be null, while the shared controller doesn't exist.
TcxStyleController* TcxCustomEditStyle::GetDefaultStyleController() const
{
    if (DirectAccessMode())
        return nullptr;
    TcxContainer* edit = GetEdit();
    if (edit && edit->IsInplace())
        return nullptr;
    return defaultEditStyleController;
}

// Copies the fields as stored, not as resolved through a controller or parent. A source that isn't
// an edit style, null included, is left to the base class.
void TcxCustomEditStyle::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxCustomEditStyle*>(source);
    if (!src) {
        TcxContainerStyle::Assign(source);
        return;
    }
    // The update stays open over both the fields copied here and the base class's share.
    BeginUpdate();
    buttonStyle_ = src->buttonStyle_;
    buttonTransparency_ = src->buttonTransparency_;
    gradient_ = src->gradient_;
    gradientButtons_ = src->gradientButtons_;
    gradientDirection_ = src->gradientDirection_;
    popupBorderStyle_ = src->popupBorderStyle_;
    popupCloseButton_ = src->popupCloseButton_;
    TcxContainerStyle::Assign(source);
    Changed();
    EndUpdate();
}

// Sets colour, font and text colour through the normal setters, grouped in one update.
void TcxCustomEditStyle::Init(const TcxViewParams& params)
{
    BeginUpdate();
    SetColor(params.Color);
    SetFont(params.Font);
    SetTextColor(params.TextColor);
    EndUpdate();
}

// ---- controllers ---------------------------------------------------------------------------------------

TcxDefaultEditStyleController::TcxDefaultEditStyleController(TComponent* owner) : TComponent(owner)
{
    ++defaultEditStyleControllerCount;
}

// The last front object to go restores the shared styles and clears the handler, whoever set it.
// Earlier ones take back only their own handler.
TcxDefaultEditStyleController::~TcxDefaultEditStyleController()
{
    // The count is lowered before the controller is tested, so it stays right even when the
    // controller is already gone.
    if (--defaultEditStyleControllerCount == 0 && defaultEditStyleController) {
        defaultEditStyleController->RestoreStyles();
        defaultEditStyleController->OnStyleChanged = {};
    } else {
        WithdrawOnStyleChanged();
    }
}

// Takes the handler back before the base class reacts. The remembered handler is then empty, so a
// later withdrawal from the destructor finds nothing to remove.
void TcxDefaultEditStyleController::OwnerGoing()
{
    WithdrawOnStyleChanged();
    TComponent::OwnerGoing();
}

// The handler this controller set, unless another was set since.
void TcxDefaultEditStyleController::WithdrawOnStyleChanged()
{
    if (defaultEditStyleController && setOnStyleChanged_.Assigned() &&
        defaultEditStyleController->OnStyleChanged == setOnStyleChanged_)
        defaultEditStyleController->OnStyleChanged = {};
    // Forgotten in any case, so that a second call can't remove an equal handler set later by
    // someone else.
    setOnStyleChanged_ = {};
}

// All front objects answer with the same shared style, so a change made through one is seen
// through the others.
TcxEditStyle* TcxDefaultEditStyleController::Style() const
{
    return defaultEditStyleController ? defaultEditStyleController->Style() : nullptr;
}

void TcxDefaultEditStyleController::SetStyle(TcxEditStyle* value)
{
    // Without the shared controller the value is dropped, not kept for later.
    if (defaultEditStyleController)
        defaultEditStyleController->SetStyle(value);
}

TcxEditStyle* TcxDefaultEditStyleController::StyleDisabled() const
{
    return defaultEditStyleController ? defaultEditStyleController->StyleDisabled() : nullptr;
}

void TcxDefaultEditStyleController::SetStyleDisabled(TcxEditStyle* value)
{
    if (defaultEditStyleController)
        defaultEditStyleController->SetStyleDisabled(value);
}

TcxEditStyle* TcxDefaultEditStyleController::StyleFocused() const
{
    return defaultEditStyleController ? defaultEditStyleController->StyleFocused() : nullptr;
}

void TcxDefaultEditStyleController::SetStyleFocused(TcxEditStyle* value)
{
    if (defaultEditStyleController)
        defaultEditStyleController->SetStyleFocused(value);
}

TcxEditStyle* TcxDefaultEditStyleController::StyleHot() const
{
    return defaultEditStyleController ? defaultEditStyleController->StyleHot() : nullptr;
}

void TcxDefaultEditStyleController::SetStyleHot(TcxEditStyle* value)
{
    if (defaultEditStyleController)
        defaultEditStyleController->SetStyleHot(value);
}

// Reports the handler now on the shared controller, which another front object may have set.
TNotifyEvent TcxDefaultEditStyleController::GetOnStyleChanged() const
{
    return defaultEditStyleController ? defaultEditStyleController->OnStyleChanged : TNotifyEvent{};
}

// There is a single handler slot, so this replaces one set through another front object. The copy
// kept here lets WithdrawOnStyleChanged recognise its own handler.
void TcxDefaultEditStyleController::SetOnStyleChanged(TNotifyEvent value)
{
    if (!defaultEditStyleController)
        return;
    // Copied before the move on the next line, which may leave value empty.
    defaultEditStyleController->OnStyleChanged = value;
    setOnStyleChanged_ = std::move(value);
}

// Counts the front objects, not the shared controller, which may exist while this is zero.
int cxDefaultEditStyleControllerCount() { return defaultEditStyleControllerCount; }

bool TcxDefaultEditStyleController::GetEmulateStandardControlDrawing() const { return EmulateStandardControlDrawing(); }

// The mode isn't held in this object, so setting it here isn't limited to this front object and
// isn't undone by its destructor.
void TcxDefaultEditStyleController::SetEmulateStandardControlDrawing(bool value)
{
    SetStandardControlDrawingEmulationMode(value);
}

// While the base constructor runs, C++ doesn't dispatch to overrides of this class, so the styles
// are created in this body, once the object is a TcxEditStyleController.
TcxEditStyleController::TcxEditStyleController(TComponent* owner) : TcxStyleController(owner)
{
    CreateStyles();   // now of editor styles
}

} // namespace cx
