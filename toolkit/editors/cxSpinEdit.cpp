// The spin editor's settings, its buttons' layout and painting, the filter helper and start-up.
// The control lives in cxSpinEditControl.cpp.
#include "toolkit/editors/cxSpinEdit.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Updates.h"
#include "toolkit/core/cxDWMApi.h"
#include "toolkit/core/dxThemeManager.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditUtils.h"

#include <algorithm>
#include <cmath>

namespace cx {

// ---- assigned values and the buttons' settings -----------------------------------------------------

void TcxSpinEditPropertiesValues::Assign(TPersistent* source)
{
    // A null source or one of another class makes the cast fail, and the parent class decides what
    // to do with it.
    auto* s = dynamic_cast<TcxSpinEditPropertiesValues*>(source);
    if (!s)
        return TcxTextEditPropertiesValues::Assign(source);
    BeginUpdate();
    TcxTextEditPropertiesValues::Assign(source);
    SetValueType(s->valueType_);
    EndUpdate();
}

// Clearing the value type flag hands the choice back to cxSpinResolveValueType: GetValueType
// passes it the flag together with whatever the default values provider reports.
void TcxSpinEditPropertiesValues::RestoreDefaults()
{
    BeginUpdate();
    TcxTextEditPropertiesValues::RestoreDefaults();
    SetValueType(false);
    EndUpdate();
}

void TcxSpinEditPropertiesValues::SetValueType(bool value) { SetAssigned(valueType_, value); }

TPersistent* TcxSpinEditButtons::GetOwner() { return owner_; }

// The field is stored before the owner hears of it, because the owner's Changed runs SyncButtons,
// which reads Visible and ShowFastButtons back from this object. An equal value returns early, so
// repeated assignments cause no notification.
template <class T>
void TcxSpinEditButtons::Set(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    owner_->Changed();
}

void TcxSpinEditButtons::SetPosition(TcxSpinEditButtonsPosition value) { Set(position_, value); }
void TcxSpinEditButtons::SetShowFastButtons(bool value) { Set(showFastButtons_, value); }
void TcxSpinEditButtons::SetVisible(bool value) { Set(visible_, value); }

void TcxSpinEditButtons::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxSpinEditButtons*>(source);
    if (!s)
        return TPersistent::Assign(source);
    // The update is opened on the owner, since that is the object the three setters notify. The
    // owner's Changed override still runs SyncButtons for every setter that alters something, so
    // the button collection may be resized while the update is open.
    owner_->BeginUpdate();
    SetPosition(s->position_);
    SetShowFastButtons(s->showFastButtons_);
    SetVisible(s->visible_);
    owner_->EndUpdate();
}

// ---- properties -------------------------------------------------------------------------------

TcxCustomSpinEditProperties::TcxCustomSpinEditProperties(TPersistent* owner) : TcxCustomMaskEditProperties(owner)
{
    // The two buttons are added before spinButtons_ exists. Changed tests that pointer, so a
    // notification raised by Add cannot start SyncButtons early. Two is also the count SyncButtons
    // wants for visible buttons without the fast pair.
    BeginUpdate();
    Buttons()->Add();
    Buttons()->Add();
    spinButtons_ = new TcxSpinEditButtons(this);
    EndUpdate(false);
}

// The properties own the button settings, so the settings' back pointer to their owner stays valid
// for their whole life. Once this body has run, virtual calls from the base destructors no longer
// reach this class's Changed, which would read the deleted object.
TcxCustomSpinEditProperties::~TcxCustomSpinEditProperties() { delete spinButtons_; }

void TcxCustomSpinEditProperties::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxCustomSpinEditProperties*>(source);
    if (!s)
        return TcxCustomMaskEditProperties::Assign(source);
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // The provider comes first because GetValueType falls back on it. The value type flag
            // is then cleared and set again only when the source has it set, so a type the source
            // merely inherits from its provider does not become an explicit one here.
            SetIDefaultValuesProvider(s->GetIDefaultValuesProvider());
            AssignedValues()->SetValueType(false);
            if (s->AssignedValues()->ValueType())
                SetValueType(s->valueType_);
            TcxCustomMaskEditProperties::Assign(source);
            SetCanEdit(s->canEdit_);
            SetCircular(s->circular_);
            SetExceptionOnInvalidInput(s->exceptionOnInvalidInput_);
            SetIncrement(s->increment_);
            SetLargeIncrement(s->largeIncrement_);
            // The settings are copied into this object's own TcxSpinEditButtons. Sharing the
            // source's pointer would make both destructors delete the same object.
            spinButtons_->Assign(s->spinButtons_);
            SetUseCtrlIncrement(s->useCtrlIncrement_);
            // The handler is a plain field, so copying it raises no notification of its own.
            OnGetValue = s->OnGetValue;
        },
        [this] { EndUpdate(); });
}

void TcxCustomSpinEditProperties::SetCanEdit(bool value) { SetValue(canEdit_, value); }
void TcxCustomSpinEditProperties::SetCircular(bool value) { SetValue(circular_, value); }
void TcxCustomSpinEditProperties::SetExceptionOnInvalidInput(bool value) { SetValue(exceptionOnInvalidInput_, value); }
void TcxCustomSpinEditProperties::SetIncrement(double value) { SetValue(increment_, value); }
void TcxCustomSpinEditProperties::SetLargeIncrement(double value) { SetValue(largeIncrement_, value); }
void TcxCustomSpinEditProperties::SetUseCtrlIncrement(bool value) { SetValue(useCtrlIncrement_, value); }

// Setting a type also marks it as assigned. If it was not assigned before, even an equal value
// counts, because it turns an inherited type into an explicit one; that case goes through the
// flag's setter. If it was already assigned, Changed is called just for a different value.
void TcxCustomSpinEditProperties::SetValueType(TcxSpinEditValueType value)
{
    const bool changed = !AssignedValues()->ValueType() || valueType_ != value;
    valueType_ = value;
    if (AssignedValues()->ValueType()) {
        if (changed)
            Changed();
    } else {
        AssignedValues()->SetValueType(true);
    }
}

// Resolves the type in effect, which can differ from the stored valueType_ while the flag is
// clear. Without a provider the last argument is false, and the third one tells the resolver that
// this false is no answer from a provider.
TcxSpinEditValueType TcxCustomSpinEditProperties::GetValueType() const
{
    auto* self = const_cast<TcxCustomSpinEditProperties*>(this);
    IcxEditDefaultValuesProvider* provider = GetIDefaultValuesProvider();
    return cxSpinResolveValueType(self->AssignedValues()->ValueType(), valueType_, provider != nullptr,
                                  provider && provider->DefaultIsFloatValue());
}

// Takes a snapshot of the settings that the value arithmetic and checks need, with the value type
// already resolved. It does not follow later changes, so the methods here build a new one for each
// operation instead of keeping it.
TcxSpinEditValueRules TcxCustomSpinEditProperties::Rules() const
{
    auto* self = const_cast<TcxCustomSpinEditProperties*>(this);
    TcxSpinEditValueRules r;
    r.ValueType = GetValueType();
    r.MinValue = GetMinValue();
    r.MaxValue = GetMaxValue();
    r.MinValueAssigned = self->AssignedValues()->MinValue();
    r.MaxValueAssigned = self->AssignedValues()->MaxValue();
    r.Circular = circular_;
    r.ExtendValueUpToBound = ExtendValueUpToBound();
    r.Increment = increment_;
    r.LargeIncrement = largeIncrement_;
    return r;
}

TcxSpinBoundsCheckingKind TcxCustomSpinEditProperties::GetBoundsCheckingKind() const
{
    // Wrapping round takes precedence: with Circular on, ExtendValueUpToBound has no effect on the
    // kind returned.
    if (circular_)
        return bckCircular;
    return ExtendValueUpToBound() ? bckExtendToBound : bckDoNotExceed;
}

// Brings the collection to 0 buttons when hidden, 2 when visible, or 4 with the fast pair. Layout
// and painting tell the buttons apart by index: 0 steps down or left, 1 up or right, 2 and 3 are
// their fast counterparts.
void TcxCustomSpinEditProperties::SyncButtons()
{
    int wanted = 0;
    if (spinButtons_->Visible())
        wanted = spinButtons_->ShowFastButtons() ? 4 : 2;
    if (Buttons()->Count() == wanted)
        return;
    // Adding and deleting can come back to Changed, and the flag stops that call from entering
    // SyncButtons again halfway through. It is lowered after EndUpdate so that a notification
    // raised there is covered too.
    buttonsSyncing_ = true;
    BeginUpdate();
    while (Buttons()->Count() < wanted)
        Buttons()->Add();
    // Deletion takes the front of the collection. Going from 4 to 2, the former buttons 2 and 3
    // remain and become 0 and 1, taking over the plain steps because roles follow the index.
    while (Buttons()->Count() > wanted)
        Buttons()->Delete(0);
    EndUpdate(false);
    buttonsSyncing_ = false;
}

void TcxCustomSpinEditProperties::Changed()
{
    // The button collection follows SpinButtons before anyone hears of the change.
    if (spinButtons_ && !buttonsSyncing_)
        SyncButtons();
    TcxCustomMaskEditProperties::Changed();
}

bool TcxCustomSpinEditProperties::IsEditValueValid(Variant& editValue, bool)
{
    return Rules().IsEditValueValid(editValue);
}

// Decides whether the text can be read as a number, after the mask has accepted it. Blank text is
// valid. A number outside the bounds is valid too, but the text is rewritten from the parsed
// value; bringing it into range is not done here.
bool TcxCustomSpinEditProperties::IsDisplayValueValid(Variant& displayValue, bool editFocused)
{
    if (!TcxCustomMaskEditProperties::IsDisplayValueValid(displayValue, editFocused))
        return false;
    const std::string text = Trim(VarToStr(displayValue));
    if (text.empty())
        return true;
    const TcxSpinEditValueRules rules = Rules();
    Variant v;
    if (!rules.TryTextToValue(text, v))
        return false;
    // Converting the value or a bound to double can throw, and such a text is reported as not
    // valid rather than letting the exception leave a yes-or-no check.
    try {
        if (v.ToDouble() < rules.InternalMinValue().ToDouble() || v.ToDouble() > rules.InternalMaxValue().ToDouble())
            displayValue = Variant(VarToStr(v));
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// Turns the text or the control's value into one checked value, then writes its text back. The
// value is obtained first, unreadable input is sorted out next, and ValidateValue runs last, so
// bounds are checked on whatever value the earlier steps settled on.
void TcxCustomSpinEditProperties::ValidateDisplayValue(Variant& displayValue, std::string& errorText, bool& error,
                                                       IcxEditValidationTarget* edit)
{
    const TcxSpinEditValueRules rules = Rules();
    Variant value;
    auto* spin = dynamic_cast<TcxCustomSpinEdit*>(edit);
    // If the user has not typed, the control's own value is used and the shown text is not parsed.
    // Otherwise a value of 1.2345 displayed as 1.23 would lose its last digits just by being
    // validated.
    if (spin && !spin->TextTyped()) {
        value = spin->InternalValue();
    } else if (spin) {
        error = !spin->InternalPrepareEditValue(displayValue, false, value, errorText);
    } else {
        // Without a control the text is all there is.
        error = !rules.PrepareTextValue(VarToStr(displayValue), rules.ZeroInBounds(), false,
                                        exceptionOnInvalidInput_, false, nullptr, value, errorText);
    }
    // A text that does not read, without ExceptionOnInvalidInput, has fallen back on the value
    // without a word (an error a value handler raised still has its message).
    if (error && errorText.empty() && !exceptionOnInvalidInput_)
        error = false;
    if (!error) {
        // On success the text is rebuilt from the value, so corrections made on the way become
        // visible. On failure displayValue keeps what was entered.
        error = rules.ValidateValue(value, exceptionOnInvalidInput_, errorText);
        if (!error)
            displayValue = Variant(VarToStr(value));
    }
    // The call names TcxCustomEditProperties directly, so the mask editor's version does not run
    // and cannot judge again a text that was just rebuilt from the value.
    TcxCustomEditProperties::ValidateDisplayValue(displayValue, errorText, error, edit);
}

TcxDataEditValueSource TcxCustomSpinEditProperties::GetEditValueSource(bool editFocused)
{
    // While focused, or with a display format assigned, the editor works from the value; otherwise
    // from the text.
    return editFocused || AssignedValues()->DisplayFormat() ? evsValue : evsText;
}

std::string TcxCustomSpinEditProperties::DefaultFocusedDisplayValue()
{
    Variant shown;
    PrepareDisplayValue(ZeroInBounds(), shown, true);
    return VarToStr(shown);
}

TcxCustomEditPropertiesValuesClass TcxCustomSpinEditProperties::GetAssignedValuesClass() const
{
    return TcxCustomEditPropertiesValuesClass::Of<TcxSpinEditPropertiesValues>();
}

TcxCustomEditViewDataClass TcxCustomSpinEditProperties::GetViewDataClass() const
{
    return TcxCustomEditViewDataClass::Of<TcxSpinEditViewData>();
}

TcxCustomEditViewInfoClass TcxCustomSpinEditProperties::GetViewInfoClass() const
{
    return TcxCustomEditViewInfoClass::Of<TcxSpinEditViewInfo>();
}

const TClassMeta* TcxCustomSpinEditProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxSpinEdit>().Meta();
}

// Handles the two increments' zero case. The last argument of each DefineProperty call says
// whether there is anything to write, so the extra entry appears in the stream just for an
// increment of exactly 0.
void TcxCustomSpinEditProperties::DefineProperties(TFiler* filer)
{
    TcxCustomMaskEditProperties::DefineProperties(filer);
    // A zero increment is the one value the float property is not written for.
    filer->DefineProperty(
        "ZeroIncrement", [this](TReader* r) { r->ReadBoolean(); SetIncrement(0); },
        [](TWriter* w) { w->WriteBoolean(true); }, increment_ == 0);
    filer->DefineProperty(
        "ZeroLargeIncrement", [this](TReader* r) { r->ReadBoolean(); SetLargeIncrement(0); },
        [](TWriter* w) { w->WriteBoolean(true); }, largeIncrement_ == 0);
}

// ---- button layout ------------------------------------------------------------------------------

namespace {
bool IsSpinThemed(bool nativeStyle) { return nativeStyle && AreVisualStylesMustBeUsed(true, totSpin); }
} // namespace

// Without a spin control behind the view data, as when Edit is null, nothing counts as pressed,
// and CanPressButton and IsButtonPressed follow from that.
TcxSpinEditPressedState TcxSpinEditViewData::PressedState() const
{
    auto* spin = dynamic_cast<TcxCustomSpinEdit*>(Edit);
    return spin ? spin->PressedState() : epsNone;
}

void TcxSpinEditViewData::Calculate(TcxCanvas* canvas, const TRect& bounds, const TPoint& p, TcxMouseButton button,
                                    TShiftState shift, TcxCustomEditViewInfo* viewInfo, bool isMouseEvent)
{
    if (auto* v = dynamic_cast<TcxSpinEditViewInfo*>(viewInfo)) {
        // Painting works from the view info alone, so the position is copied there. Two equal
        // delimiter points mean no line, which InternalPaint tests for. The reset comes before the
        // inherited calculation so that points set during it are kept.
        v->ButtonsPosition = SpinProperties()->SpinButtons()->Position();
        v->DelimiterLine[0] = v->DelimiterLine[1] = TPoint{0, 0};
    }
    TcxCustomTextEditViewData::Calculate(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
}

void TcxSpinEditViewData::CalculateButtonViewInfo(TcxCanvas* canvas, TcxCustomEditViewInfo* v, int visibleIndex,
                                                  TRect& r)
{
    TcxCustomTextEditViewData::CalculateButtonViewInfo(canvas, v, visibleIndex, r);
    // In the left-right layout buttons 0 and 2 stand left of the text, as LayoutSpinButtons places
    // them, so they are marked as left aligned.
    if (SpinProperties()->SpinButtons()->Position() == sbpHorzLeftRight && (visibleIndex == 0 || visibleIndex == 2))
        v->ButtonsInfo[std::size_t(visibleIndex)]->Data.LeftAlignment = true;
}

void TcxSpinEditViewData::CalculateButtonBounds(TcxCanvas* canvas, TcxCustomEditViewInfo* v, int visibleIndex, TRect& r)
{
    const int count = v->ButtonCount();
    // Any other count, for instance a collection with a button added by hand, does not fit the
    // paired layout and is placed the standard way.
    if (count != 2 && count != 4) {
        TcxCustomTextEditViewData::CalculateButtonBounds(canvas, v, visibleIndex, r);
        return;
    }
    // All buttons are placed at once, on the first call (the last button).
    if (visibleIndex != count - 1)
        return;
    TcxSpinEditButtonsPosition position = SpinProperties()->SpinButtons()->Position();
    const bool fast = count == 4;
    // Button 0 sets the default width for all. In the vertical layout it may shrink in favour of
    // the text, and this must happen before the arrow size is computed, since the arrow has to fit
    // the final width.
    int dw = CalculateEditDefaultButtonWidth(canvas, v->ButtonsInfo[0]);
    if (position == sbpVert)
        dw = SpinButtonsWidthBesideValues(canvas, r.Width(), dw);
    const int arrow = GetArrowSize(TSize{dw + 2, r.Height() / 2 + 2}, adUp).cy;
    if (auto* sv = dynamic_cast<TcxSpinEditViewInfo*>(v))
        sv->ArrowSize = arrow;
    const bool native = IsSpinThemed(v->NativeStyle);
    int w;
    if (native) {
        canvas->SetFont(GetStyle()->GetVisibleFont());
        const TRect client = GetClientExtent(canvas, v), buttons = GetButtonsExtent(canvas);
        // The height of one text line in the editor, not the height of r, sets the width of themed
        // buttons, so a taller editor does not get wider ones. Half of it is taken, rounded up: 17
        // gives 8 + 1 = 9.
        const int h = GetEditContentSizeCorrection().cy + canvas->TextHeight("Zg") + client.Top + client.Bottom -
                      buttons.Top - buttons.Bottom - 1;
        w = h / 2 + h % 2;
    } else {
        // Unthemed horizontal buttons grow with the arrow: an arrow size of 4 gives a width of 13.
        w = 4 * arrow - 3;
    }
    TcxSpinButtonMetrics m;
    m.DefaultWidth = dw;
    m.Width = w;
    m.FastWidth = MulDiv(w, 3, 2);
    // Both pixels apply to themed buttons that are not custom drawn. The gap is the row or column
    // where CheckButtonsOnly puts the delimiter line; the cut shortens buttons at the bottom and
    // also needs desktop composition.
    m.BottomCut = native && IsCompositionEnabled() && !v->IsCustomDrawButton(0) ? 1 : 0;
    m.Gap = native && !v->IsCustomDrawButton(0) ? 1 : 0;
    TRect placed[4];
    LayoutSpinButtons(r, fast, position, m, placed);
    for (int i = 0; i < count; ++i) {
        TcxEditButtonViewInfo* b = v->ButtonsInfo[std::size_t(i)];
        b->Bounds = b->VisibleBounds = placed[i];
        b->Width = placed[i].Width();
    }
}

// The text of a whole bound, or nothing for a fraction or an undefined bound.
static std::string WholeBoundText(bool defined, double bound)
{
    // The magnitude limit keeps the cast to long long in range and lies below 2^53, where doubles
    // still hold every whole number. An infinite bound fails the same test, and NaN fails the
    // comparison with its floor. A bound of -5 gives "-5".
    if (!defined || bound != std::floor(bound) || std::fabs(bound) > 1e15)
        return {};
    return std::to_string(static_cast<long long>(bound));
}

int TcxSpinEditViewData::SpinButtonsWidthBesideValues(TcxCanvas* canvas, int width, int buttonsWidth)
{
    // The buttons give way to the longest value the bounds allow, so that every allowed value
    // stands whole beside them while it is edited; they never narrow below the half of their
    // own width, where the arrows would no longer show. Beside the text the field needs its
    // one-pixel margins and the caret after the last character.
    constexpr int kFieldRoom = 4;
    const TcxSpinEditValueRules rules = SpinProperties()->Rules();
    const std::string low = WholeBoundText(rules.IsMinValueDefined(), rules.MinValue);
    const std::string high = WholeBoundText(rules.IsMaxValueDefined(), rules.MaxValue);
    if (low.empty() && high.empty())
        return buttonsWidth;
    canvas->SetFont(GetStyle()->GetVisibleFont());
    // Both ends are measured because the lower one can be the longer text: with bounds -1000 and
    // 10 the minimum decides. An end without text adds no width.
    const int text = std::max(canvas->TextWidth(low), canvas->TextWidth(high)) + kFieldRoom;
    const int left = width - buttonsWidth;
    if (left >= text)
        return buttonsWidth;
    // With a width of 60, buttons of 17 and a text needing 49, the 43 pixels left are too few, so
    // the buttons shrink to max(9, 11) = 11. If the text needed 55, they would stop at 9, the half
    // rounded up.
    return std::max((buttonsWidth + 1) / 2, width - text);
}

// Cuts the buttons off r one after another, so the order of the steps is the order on screen, and
// r ends as the text area. All four rectangles are emptied first, which leaves 2 and 3 empty when
// there is no fast pair.
void LayoutSpinButtons(TRect& r, bool fast, TcxSpinEditButtonsPosition position, const TcxSpinButtonMetrics& m,
                       TRect (&buttons)[4])
{
    const int s = m.BottomCut, g = m.Gap, w = m.Width, fw = m.FastWidth;
    for (TRect& b : buttons)
        b = TRect{0, 0, 0, 0};
    if (fast) {
        buttons[3] = {r.Right - fw, r.Top, r.Right, r.Bottom - s};
        r.Right -= fw;
    }
    if (position == sbpVert) {
        // Button 1 sits above button 0 in one column. An odd pixel goes to the lower one: with a
        // height of 20 and a gap of 1, the upper gets 19 / 2 = 9 rows, one row stays free and the
        // lower gets 10.
        buttons[1] = {r.Right - m.DefaultWidth, r.Top, r.Right, r.Top + (r.Height() - g) / 2};
        buttons[0] = {r.Right - m.DefaultWidth, buttons[1].Bottom + g, r.Right, r.Bottom};
        r.Right -= m.DefaultWidth;
    } else {
        buttons[1] = {r.Right - w, r.Top, r.Right, r.Bottom - s};
        r.Right -= w + g;
    }
    // Buttons 2 and 0 go to the left edge here, hence the early return before the code for the
    // right side. For r from 0 to 100, widths 13 and 20 and no gap: button 3 takes 80 to 100,
    // button 1 67 to 80, button 2 0 to 20, button 0 20 to 33, leaving 33 to 67.
    if (position == sbpHorzLeftRight) {
        if (fast) {
            buttons[2] = {r.Left, r.Top, r.Left + fw, r.Bottom - s};
            r.Left += fw;
        }
        buttons[0] = {r.Left, r.Top, r.Left + w, r.Bottom - s};
        r.Left += w;
        return;
    }
    if (position == sbpHorzRight) {
        buttons[0] = {r.Right - w, r.Top, r.Right, r.Bottom};
        r.Right -= w;
    }
    // The vertical and right-hand layouts both arrive here, and button 2 becomes the leftmost of
    // the group. With the same numbers in the right-hand layout, button 0 takes 54 to 67 and
    // button 2 34 to 54, leaving 0 to 34.
    if (fast) {
        buttons[2] = {r.Right - fw, r.Top, r.Right, r.Bottom - s};
        r.Right -= fw;
    }
}

void TcxSpinEditViewData::CalculateButtonNativeInfo(TcxEditButtonViewInfo* button)
{
    TcxEditButtonViewInfoData& d = button->Data;
    if (!IsSpinThemed(d.NativeStyle)) {
        // Part 0 marks a button as not themed. InternalPaint and DrawButtonContent test for it, so
        // it must be reset whenever the theme does not apply.
        d.NativePart = 0;
        d.NativeState = 0;
        d.BackgroundPartiallyTransparent = false;
        return;
    }
    const bool vert = SpinProperties()->SpinButtons()->Position() == sbpVert;
    // The vertical layout has its own pair of parts for buttons 0 and 1. The fast buttons use the
    // horizontal pair in every layout, since they point sideways even beside a vertical pair.
    switch (button->Index) {
    case 0: d.NativePart = vert ? 2 : 4; break;
    case 1: d.NativePart = vert ? 1 : 3; break;
    case 2: d.NativePart = 4; break;
    default: d.NativePart = 3; break;
    }
    // Indexed by the button state's numeric value, so the order of this table must match the order
    // of the state enumeration.
    static constexpr int nativeStates[] = {4, 1, 3, 2};
    d.NativeState = nativeStates[d.State];
    d.BackgroundPartiallyTransparent = false;
}

void TcxSpinEditViewData::CheckButtonsOnly(TcxCustomEditViewInfo* v, int previousWidth, int remainingWidth)
{
    TcxCustomTextEditViewData::CheckButtonsOnly(v, previousWidth, remainingWidth);
    const TcxSpinEditButtonsPosition position = SpinProperties()->SpinButtons()->Position();
    // Button 0 is left out of stretching by IgnoreButtonWhileStretching, so it takes its left and
    // right edges from button 1 to keep the column aligned.
    if (v->ButtonCount() >= 2 && position == sbpVert) {
        v->ButtonsInfo[0]->Bounds.Left = v->ButtonsInfo[1]->Bounds.Left;
        v->ButtonsInfo[0]->Bounds.Right = v->ButtonsInfo[1]->Bounds.Right;
    }
    // Visible parts are worked out again after the bounds have moved. A button wholly outside the
    // border gets an empty rectangle instead of a stale one.
    for (int i = 0; i < v->ButtonCount(); ++i) {
        TcxEditButtonViewInfo* b = v->ButtonsInfo[std::size_t(i)];
        if (!cxRectIntersect(b->VisibleBounds, b->Bounds, v->BorderRect))
            b->VisibleBounds = TRect{0, 0, 0, 0};
    }
    auto* sv = dynamic_cast<TcxSpinEditViewInfo*>(v);
    if (!sv || v->ButtonCount() < 2 || !IsSpinThemed(v->NativeStyle))
        return;
    const TRect b0 = v->ButtonsInfo[0]->Bounds, b1 = v->ButtonsInfo[1]->Bounds;
    // The line lies in the gap left by LayoutSpinButtons: right of button 0 in the right-hand
    // layout, below button 1 in the vertical one. In the left-right layout the text separates the
    // two buttons, so the points stay equal and nothing is drawn.
    if (position == sbpHorzRight) {
        sv->DelimiterLine[0] = {b0.Right, b0.Top};
        sv->DelimiterLine[1] = {b0.Right, b0.Bottom - 1};
    } else if (position == sbpVert) {
        sv->DelimiterLine[0] = {b1.Left, b1.Bottom};
        sv->DelimiterLine[1] = {b1.Right - 1, b1.Bottom};
    }
}

// One button at a time: while any is held down, no other can be pressed.
bool TcxSpinEditViewData::CanPressButton(TcxCustomEditViewInfo*, int) { return PressedState() == epsNone; }

bool TcxSpinEditViewData::IsButtonPressed(TcxCustomEditViewInfo*, int visibleIndex)
{
    // Relies on the pressed states being numbered in button order, one ahead of the visible index:
    // state 3 belongs to button 2.
    return int(PressedState()) == visibleIndex + 1;
}

bool TcxSpinEditViewData::IgnoreButtonWhileStretching(int visibleIndex)
{
    // In the vertical layout button 0 shares its column with button 1, so counting both would
    // reckon the same width twice.
    return visibleIndex == 0 && SpinProperties()->SpinButtons()->Position() == sbpVert;
}

// ---- painting -----------------------------------------------------------------------------------

void TcxSpinEditViewInfo::Assign(TObject* source)
{
    TcxCustomTextEditViewInfo::Assign(source);
    if (auto* s = dynamic_cast<TcxSpinEditViewInfo*>(source)) {
        ArrowSize = s->ArrowSize;
        ButtonsPosition = s->ButtonsPosition;
        DelimiterLine[0] = s->DelimiterLine[0];
        DelimiterLine[1] = s->DelimiterLine[1];
    }
}

void TcxSpinEditViewInfo::InternalPaint(TcxCanvas* canvas)
{
    TcxCustomTextEditViewInfo::InternalPaint(canvas);
    // The count is tested first because the next test reads button 0. The line belongs to themed
    // buttons alone, so an unthemed or custom drawn button 0 ends the painting here.
    if (ButtonCount() == 0 || ButtonsInfo[0]->Data.NativePart == 0 || ButtonsPosition == sbpHorzLeftRight ||
        IsCustomDrawButton(0) || DelimiterLine[0] == DelimiterLine[1])
        return;
    canvas->SaveClipRegion();
    canvas->IntersectClipRect(BorderRect);
    canvas->GetPen()->SetColor(BackgroundColor);
    canvas->MoveTo(DelimiterLine[0].X, DelimiterLine[0].Y);
    canvas->LineTo(DelimiterLine[1].X + 1, DelimiterLine[1].Y + 1);
    canvas->RestoreClipRegion();
}

TRect TcxSpinEditViewInfo::GetPartRect(int part) const
{
    if (part == -2)
        return TRect{0, 0, 0, 0};
    return BorderRect;
}

void TcxSpinEditViewInfo::DrawButtonContent(TcxCanvas* canvas, int visibleIndex, const TRect& contentRect,
                                            TColor textColor, TColor backgroundColor, bool pressedOffset)
{
    TcxEditButtonViewInfo* b = ButtonsInfo[std::size_t(visibleIndex)];
    // A themed button gets no arrow from this method; one is drawn here for unthemed and custom
    // drawn buttons.
    if (b->Data.NativePart != 0 && !IsCustomDrawButton(visibleIndex))
        return;
    TcxArrowDirection direction;
    // Up and down arrows are for the plain pair of the vertical layout. Everywhere else even
    // indexes point left and odd ones right, including fast buttons 2 and 3 beside a vertical
    // pair.
    if (ButtonsPosition == sbpVert && visibleIndex < 2)
        direction = visibleIndex == 0 ? adDown : adUp;
    else
        direction = visibleIndex % 2 == 0 ? adLeft : adRight;
    const bool isDouble = visibleIndex >= 2;
    if (b->Data.State == ebsDisabled) {
        // The highlight copy, shifted by one pixel, must be drawn first: the shadow arrow then
        // covers it except along its lower right edge, which gives the engraved look.
        DrawArrow(canvas, ArrowSize, cxRectOffset(contentRect, TPoint{1, 1}), direction, isDouble, false,
                  clBtnHighlight);
        DrawArrow(canvas, ArrowSize, contentRect, direction, isDouble, false, clBtnShadow);
        return;
    }
    DrawArrow(canvas, ArrowSize, contentRect, direction, isDouble, pressedOffset, textColor);
}

namespace {
// Which of the group's buttons this is (visible index) and how many there are.
int SpinButtonIndex(const TcxCustomEditViewInfo* v, const TcxEditButtonViewInfo* button)
{
    // The lookup compares addresses, so the button must be one of this view info's own entries;
    // any other is treated as button 0.
    for (int i = 0; i < v->ButtonCount(); ++i)
        if (v->ButtonsInfo[std::size_t(i)] == button)
            return i;
    return 0;
}
} // namespace

void TcxSpinEditViewInfo::DrawHotFlatButtonBorder(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                  TRect& backgroundRect, TRect& contentRect, TColor& textColor,
                                                  TColor& backgroundColor)
{
    // The colours are settled first because the border code below draws with backgroundColor.
    HotFlatButtonColors(button, clBtnHighlight, textColor, backgroundColor);
    const int index = SpinButtonIndex(this, button);
    const bool four = ButtonCount() == 4;
    int kind;
    if (index >= 2)
        kind = index == 3 ? 2 : (ButtonsPosition == sbpHorzLeftRight ? 0 : 3);
    else {
        // Rows: sbpHorzLeftRight, sbpHorzRight, sbpVert; columns: button 0, button 1.
        static constexpr int two[3][2] = {{1, 3}, {3, 2}, {7, 6}};
        static constexpr int withFast[3][2] = {{1, 3}, {2, 2}, {5, 4}};
        // The row is the numeric value of ButtonsPosition, so the tables depend on that
        // enumeration's order. Button 0 of four in the vertical layout reads withFast[2][0] = 5:
        // shadow on the right and bottom, background colour on the left and top.
        kind = (four ? withFast : two)[ButtonsPosition][index];
    }
    TRect& r = backgroundRect;
    auto sides = [&](TcxBorders shadow, TcxBorders background) {
        cx::DrawButtonBorder(canvas, r, shadow, clBtnShadow);
        cx::DrawButtonBorder(canvas, r, background, backgroundColor);
    };
    const TcxBorders left = cxBorder(bLeft), top = cxBorder(bTop), right = cxBorder(bRight), bottom = cxBorder(bBottom);
    switch (kind) {
    case 0: sides(left | top | bottom, right); break;
    case 2:
    case 4: sides(top | right | bottom, left); break;
    case 5: sides(right | bottom, left | top); break;
    case 7: sides(left | right | bottom, top); break;
    // Kinds 1, 3 and 6 have no case of their own and get a full shadow frame.
    default: sides(cxBordersAll, 0); break;
    }
    contentRect = r;
}

void TcxSpinEditViewInfo::DrawUltraFlatButtonBorder(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                    bool isOffice11, TRect& backgroundRect, TRect& contentRect,
                                                    TColor& textColor, TColor& backgroundColor)
{
    const TcxEditButtonState state = button->Data.State;
    const bool framed = state == ebsDisabled || state == ebsNormal || (!IsInplace && EditBorderStyle == ebsNone) ||
                        (IsInplace && !PaintOptions.Contains(epoHasExternalBorder));
    if (framed) {
        // A lone frame, as every editor button draws it.
        TcxCustomTextEditViewInfo::DrawUltraFlatButtonBorder(canvas, button, isOffice11, backgroundRect, contentRect,
                                                             textColor, backgroundColor);
        return;
    }
    // A transparent button keeps the background colour the caller passed in.
    if (!button->Data.Transparent)
        backgroundColor = GetEditButtonHighlightColor(state == ebsPressed, isOffice11);
    const int index = SpinButtonIndex(this, button);
    const bool four = ButtonCount() == 4, vert = ButtonsPosition == sbpVert;
    int kind;
    // Past the framed case, a button draws only some sides, since the editor's border serves for
    // the others. Button 0 of a vertical pair alone gets kind 6, top and left; with the fast
    // buttons it gets kind 4, which adds the right side because button 3 follows there.
    switch (index) {
    case 0:
        kind = vert ? (four ? 4 : 6) : (!four && ButtonsPosition == sbpHorzLeftRight ? 0 : 1);
        break;
    case 1: kind = vert ? (four ? 3 : 5) : (four ? 1 : 2); break;
    case 2: kind = ButtonsPosition == sbpHorzLeftRight ? 0 : 1; break;
    default: kind = 2; break;
    }
    const TColor highlight = GetEditBorderHighlightColor(isOffice11);
    TRect& r = backgroundRect;
    // A button that reaches the editor's left edge drops its left line, which would double the
    // border there. Kind 1 becomes kind 0 for this, while kinds 5 and 6 test the flag when their
    // sides are chosen.
    const bool atLeftEdge = button->Bounds.Left == BorderRect.Left;
    if (kind == 1 && atLeftEdge)
        kind = 0;
    const TcxBorders left = cxBorder(bLeft), top = cxBorder(bTop), right = cxBorder(bRight), bottom = cxBorder(bBottom);
    TcxBorders drawn = 0;
    switch (kind) {
    case 0: drawn = right; break;
    case 1: drawn = left | right; break;
    case 2: drawn = left; break;
    case 3: drawn = left | right | bottom; break;
    case 4: drawn = left | top | right; break;
    case 5: drawn = bottom | (atLeftEdge ? 0 : left); break;
    default: drawn = top | (atLeftEdge ? 0 : left); break;
    }
    cx::DrawButtonBorder(canvas, r, drawn, highlight);
    contentRect = r;
}

// ---- filter helper and start-up -----------------------------------------------------------------

TcxCustomEditClass TcxFilterSpinEditHelper::GetFilterEditClass() const { return TcxCustomEditClass::Of<TcxSpinEdit>(); }

TcxCustomEditPropertiesClass TcxFilterSpinEditHelper::GetFilterEditPropertiesClass() const
{
    return TcxCustomEditPropertiesClass::Of<TcxSpinEditProperties>();
}

TcxFilterControlOperators TcxFilterSpinEditHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                               TcxValueTypeClass,
                                                                               bool extendedSet) const
{
    // The operators are the numeric ones whatever the properties or value type; just the extended
    // flag matters.
    return GetNumericFilterOperators(extendedSet);
}

void TcxFilterSpinEditHelper::InitializeProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* editProperties, bool hasButtons) const
{
    TcxFilterMaskEditHelper::InitializeProperties(properties, editProperties, hasButtons);
    // Done after the inherited step, so nothing copied there can leave the filter's editor closed
    // to typing, even if the source editor has CanEdit off.
    if (auto* spin = dynamic_cast<TcxCustomSpinEditProperties*>(properties))
        spin->SetCanEdit(true);
}

namespace cxSpinEditUnit {
namespace {
TcxEditKindUnit<TcxSpinEditProperties, TcxFilterSpinEditHelper, TcxSpinEdit> unit;
}

// The mask editor's unit is passed as a callback rather than called directly, which leaves the
// moment of its start to unit.Initialize; Finalize hands over the matching shutdown in the same
// way.
void Initialize() { unit.Initialize(&scxSEditRepositorySpinItem, [] { cxMaskEditUnit::Initialize(); }); }
void Finalize() { unit.Finalize([] { cxMaskEditUnit::Finalize(); }); }
} // namespace cxSpinEditUnit

} // namespace cx
