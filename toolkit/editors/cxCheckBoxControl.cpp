// The check box editor: three state values with their acceptance rules, the state cycle, Space
// pressed and released, a click (press and release over the control), the accelerator, the
// layout of the square and the caption, and painting through the check-mark drawing.
#include "toolkit/editors/cxCheckBox.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/core/cxGeometry.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/controls/cxControls.h"

namespace cx {

// ---- properties -------------------------------------------------------------------------------

TcxCustomCheckBoxProperties::TcxCustomCheckBoxProperties(TPersistent* owner) : TcxCustomEditProperties(owner) {}

const TClassMeta* TcxCustomCheckBoxProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxCheckBox>().Meta();
}

// The bitmap belongs to the properties. It is made by Glyph() or left null, and deleting null does
// nothing.
TcxCustomCheckBoxProperties::~TcxCustomCheckBoxProperties() { delete glyph_; }

TBitmap* TcxCustomCheckBoxProperties::Glyph()
{
    // Graphics report no changes here: a changed glyph takes effect through SetGlyph.
    if (!glyph_)
        glyph_ = new TBitmap();
    return glyph_;
}

void TcxCustomCheckBoxProperties::SetGlyph(TBitmap* value)
{
    // The image goes into a bitmap of its own, made on demand by Glyph(), so the caller keeps
    // ownership of the one passed in. Null returns the properties to having no glyph, which
    // HasGlyph then reports.
    if (value) {
        Glyph()->Assign(value);
    } else {
        delete glyph_;
        glyph_ = nullptr;
    }
    Changed();
}

void TcxCustomCheckBoxProperties::SetGlyphCount(int value)
{
    if (glyphCount_ != value) {
        glyphCount_ = value;
        // The count matters together with a glyph, so without one the new number is stored
        // silently.
        if (glyph_)
            Changed();
    }
}

void TcxCustomCheckBoxProperties::SetMultiLine(bool value)
{
    if (multiLine_ != value) {
        multiLine_ = value;
        Changed();
    }
}

void TcxCustomCheckBoxProperties::SetFullFocusRect(bool value)
{
    if (fullFocusRect_ != value) {
        fullFocusRect_ = value;
        Changed();
    }
}

void TcxCustomCheckBoxProperties::SetUseAlignmentWhenInplace(bool value)
{
    if (useAlignmentWhenInplace_ != value) {
        useAlignmentWhenInplace_ = value;
        Changed();
    }
}

// Works out how the caption is laid out from its alignment, MultiLine and the place it is drawn
// in. A right alignment gives left-aligned text too, because the alignment is tested for centre
// alone. For example, a single-line caption with taRightJustify gets cxtfLeft, cxtfShowPrefix,
// cxtfSingleLine and cxtfVCenter.
int TcxCustomCheckBoxProperties::GetDrawTextFlags(TAlignment captionAlignment, bool isInplace) const
{
    int flags = (captionAlignment == taCenter ? cxtfHCenter : cxtfLeft) | cxtfShowPrefix;
    flags |= multiLine_ ? cxtfWordBreak | cxtfNoClip : cxtfSingleLine;
    flags |= isInplace || !multiLine_ ? cxtfVCenter : cxtfTop;
    return flags;
}

TcxEditSpecialFeatures TcxCustomCheckBoxProperties::GetSpecialFeatures() const
{
    TcxEditSpecialFeatures f = TcxCustomEditProperties::GetSpecialFeatures();
    f.Include(esfNoContentPart);
    return f;
}

TcxEditSupportedOperations TcxCustomCheckBoxProperties::GetSupportedOperations()
{
    return {esoAlwaysHotTrack, esoEditing, esoFiltering, esoHotTrack, esoShowingCaption, esoSorting, esoTransparency};
}

// A source of another class leaves p null: the base step still runs, but the check box settings
// stay as they were. The caption and its mark are not copied, so assigning properties does not
// replace an editor's text.
void TcxCustomCheckBoxProperties::Assign(TPersistent* source)
{
    auto* p = dynamic_cast<TcxCustomCheckBoxProperties*>(source);
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxCustomEditProperties::Assign(source);
            if (p) {
                allowGrayed_ = p->allowGrayed_;
                alignment_ = p->alignment_;
                nullStyle_ = p->nullStyle_;
                DisplayChecked = p->DisplayChecked;
                DisplayUnchecked = p->DisplayUnchecked;
                DisplayGrayed = p->DisplayGrayed;
                fullFocusRect_ = p->fullFocusRect_;
                // Each properties object keeps its own bitmap, so the image is copied and not the
                // pointer. Sharing the pointer would delete the bitmap twice.
                if (p->glyph_)
                    Glyph()->Assign(p->glyph_);
                else
                    SetGlyph(nullptr);
                glyphCount_ = p->glyphCount_;
                multiLine_ = p->multiLine_;
                useAlignmentWhenInplace_ = p->useAlignmentWhenInplace_;
                // The three values go in together because the single setters compare with the
                // values still in place. Copying checked 0 and unchecked 1 onto checked 1 and
                // unchecked 0 one by one would fail at once: 0 still repeats the old unchecked
                // value.
                SetStateValues(p->valueChecked_, p->valueGrayed_, p->valueUnchecked_);
                // The fields assigned directly above raise no notice themselves, and
                // SetStateValues raises none when it refuses its values, so the change is reported
                // here.
                Changed();
            }
        },
        [this] { EndUpdate(); });
}

void TcxCustomCheckBoxProperties::SetAllowGrayed(bool value)
{
    if (allowGrayed_ != value) {
        allowGrayed_ = value;
        Changed();
    }
}

void TcxCustomCheckBoxProperties::SetCheckAlignment(TAlignment value)
{
    if (alignment_ != value) {
        alignment_ = value;
        Changed();
    }
}

void TcxCustomCheckBoxProperties::SetNullStyle(TcxCheckBoxNullValueShowingStyle value)
{
    if (nullStyle_ != value) {
        nullStyle_ = value;
        Changed();
    }
}

void TcxCustomCheckBoxProperties::SetCaption(const std::string& value)
{
    caption_ = value;
    // A flag marks the caption as set, not its being non-empty, so setting an empty caption also
    // clears the editor's text. It is raised before Changed() so that the change notice finds it.
    captionSet_ = true;
    Changed();
}

bool TcxCustomCheckBoxProperties::TakeCaption(std::string& caption)
{
    if (!captionSet_)
        return false;
    // Clearing the mark makes this a one-time hand-over. Otherwise each later properties change
    // would put the old caption back over a text set on the control since.
    captionSet_ = false;
    caption = caption_;
    return true;
}

void TcxCustomCheckBoxProperties::DefineProperties(TFiler* filer)
{
    TcxCustomEditProperties::DefineProperties(filer);
    // Read only: old streams kept the caption here; the control's own text is what is written.
    filer->DefineProperty("Caption", [this](TReader* r) { SetCaption(r->ReadString()); }, nullptr, false);
}

bool TcxCustomCheckBoxProperties::IsOwnerLoading()
{
    // Without an owner, or with one that is no component, this is false and the acceptance rules
    // for the state values apply.
    auto* owner = dynamic_cast<TComponent*>(GetOwner());
    return owner && owner->ComponentState().Contains(csLoading);
}

// The comparison includes the value about to be replaced, so setting a state value to what it
// already is counts as repeated, and the setters return without a change notice.
bool TcxCustomCheckBoxProperties::IsRepeated(const Variant& value) const
{
    return InternalVarEqualsExact(value, valueChecked_) || InternalVarEqualsExact(value, valueGrayed_) ||
           InternalVarEqualsExact(value, valueUnchecked_);
}

void TcxCustomCheckBoxProperties::SetValueChecked(const Variant& value)
{
    // While the owner loads, the values arrive one at a time and may clash for a moment. A box
    // stored with checked false and unchecked true first sets checked to false, which still equals
    // the default unchecked value; refusing it would lose the stored setting.
    if (!IsOwnerLoading() && (value.IsNull() || IsRepeated(value)))
        return;
    valueChecked_ = value;
    Changed();
}

void TcxCustomCheckBoxProperties::SetValueGrayed(const Variant& value)
{
    // Null is accepted here, unlike for the other two states, and is the default grayed value.
    if (!IsOwnerLoading() && IsRepeated(value))
        return;
    valueGrayed_ = value;
    Changed();
}

void TcxCustomCheckBoxProperties::SetValueUnchecked(const Variant& value)
{
    if (!IsOwnerLoading() && (value.IsNull() || IsRepeated(value)))
        return;
    valueUnchecked_ = value;
    Changed();
}

void TcxCustomCheckBoxProperties::SetStateValues(const Variant& checked, const Variant& grayed, const Variant& unchecked)
{
    // The new values are compared with each other, not with the present ones, and are taken all
    // together or not at all. This holds during loading as well.
    if (checked.IsNull() || unchecked.IsNull() || InternalVarEqualsExact(checked, grayed) ||
        InternalVarEqualsExact(checked, unchecked) || InternalVarEqualsExact(grayed, unchecked))
        return;
    valueChecked_ = checked;
    valueGrayed_ = grayed;
    valueUnchecked_ = unchecked;
    Changed();
}

// The grayed value itself is not compared: with the default values true, false and Null, both Null
// and 5 give cbsGrayed. Checked is tested first, so it wins if loading left two states with the
// same value.
TcxCheckBoxState TcxCustomCheckBoxProperties::GetState(const Variant& editValue) const
{
    if (VarEqualsExact(editValue, valueChecked_))
        return cbsChecked;
    if (VarEqualsExact(editValue, valueUnchecked_))
        return cbsUnchecked;
    return cbsGrayed;
}

Variant TcxCustomCheckBoxProperties::StateToEditValue(TcxCheckBoxState state) const
{
    switch (state) {
    case cbsChecked: return valueChecked_;
    case cbsUnchecked: return valueUnchecked_;
    default: return valueGrayed_;
    }
}

std::string TcxCustomCheckBoxProperties::GetStateDisplayText(const Variant& editValue) const
{
    switch (GetState(editValue)) {
    case cbsChecked: return DisplayChecked;
    case cbsUnchecked: return DisplayUnchecked;
    default: return DisplayGrayed;
    }
}

// The display value is the number of the state, so different edit values that give the same state
// also give the same display value. The state indexes the array, which is why its enum values must
// stay within 0 to 2.
void TcxCustomCheckBoxProperties::PrepareDisplayValue(const Variant& editValue, Variant& displayValue, bool)
{
    static constexpr int byState[] = {0, 1, 2};
    displayValue = byState[GetState(editValue)];
}

// ---- filter helper ----------------------------------------------------------------------------

namespace {
// Item 0 of the filter list is the checked value, item 1 the unchecked one.
constexpr int kFilterCheckedItem = 0, kFilterUncheckedItem = 1;
} // namespace

TcxFilterControlOperators TcxFilterCheckBoxHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                               TcxValueTypeClass, bool) const
{
    return GetListFilterOperators(false);
}

void TcxFilterCheckBoxHelper::InitializeProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* editProperties, bool) const
{
    auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(editProperties);
    if (!check)
        return;
    // The order of the texts has to match kFilterCheckedItem and kFilterUncheckedItem, because the
    // other two methods translate by position.
    InitializeFixedList(properties, {check->DisplayChecked, check->DisplayUnchecked});
}

void TcxFilterCheckBoxHelper::GetFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties* editProperties,
                                             Variant& value, std::string& displayText) const
{
    auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(editProperties);
    const int index = GetFixedListIndex(edit);
    // With no item chosen, or with properties of another kind, the condition gets Null and no
    // text.
    if (!check || (index != kFilterCheckedItem && index != kFilterUncheckedItem)) {
        value = Null;
        displayText.clear();
        return;
    }
    value = index == kFilterCheckedItem ? check->ValueChecked() : check->ValueUnchecked();
    // The text is found from the value just chosen, so the condition shows the same words as the
    // check box does for that value.
    displayText = check->GetStateDisplayText(value);
}

void TcxFilterCheckBoxHelper::SetFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties* editProperties,
                                             const Variant& value) const
{
    auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(editProperties);
    if (!check)
        return;
    switch (check->GetState(value)) {
    case cbsChecked: SetFixedListIndex(edit, kFilterCheckedItem); break;
    case cbsUnchecked: SetFixedListIndex(edit, kFilterUncheckedItem); break;
    // A value that is neither checked nor unchecked has no item, so the selection is set to -1.
    // GetFilterValue turns that index into Null.
    default: SetFixedListIndex(edit, -1); break;
    }
}

// ---- the control ------------------------------------------------------------------------------

namespace {
// A check box paints itself: no inner edit, no edit data.
TcxEditClasses CheckBoxClasses()
{
    TcxEditClasses c;
    c.Properties = TcxCustomEditPropertiesClass::Of<TcxCheckBoxProperties>();
    return c;
}
} // namespace

TcxCustomCheckBox::TcxCustomCheckBox(TComponent* owner, bool isInplace)
    : TcxCustomEdit(owner, isInplace, CheckBoxClasses())
{
    // Without this style the second press of a double click arrives as an ordinary press, so two
    // quick clicks toggle the box twice.
    ControlStyle.Exclude(csDoubleClicks);
    InitParentColor();
    SetEditAutoSize(false);
    SetBounds(Left(), Top(), 121, 21);
    // The box starts from the real unchecked value, since an edit value that matches neither
    // checked nor unchecked would read as grayed.
    SetInternalEditValue(Properties()->ValueUnchecked());
}

void TcxCustomCheckBox::SetState(TcxCheckBoxState value)
{
    // The state values may not have been read yet, so the state is remembered and turned into an
    // edit value by Loaded. If it is set several times, the last one counts.
    if (IsLoading()) {
        stateSetWhileLoading_ = true;
        loadingState_ = value;
        return;
    }
    // A box already in the state keeps its exact edit value. With the default values, an edit
    // value of 5 reads as grayed, and setting cbsGrayed leaves it at 5 instead of replacing it
    // with Null.
    if (value != State())
        SetInternalEditValue(Properties()->StateToEditValue(value));
}

bool TcxCustomCheckBox::IsClickEnabledDuringLoading() const { return const_cast<TcxCustomCheckBox*>(this)->IsDBEdit(); }

void TcxCustomCheckBox::Loaded()
{
    // Raised before the base step, so that an action change arriving during Loaded is still
    // treated as part of loading and respects a stored state, even once IsLoading() has become
    // false.
    loadedInProgress_ = true;
    LockChangeEvents(true);
    LockClick(true);
    const vcl::UndoScope unlock(this, [this] {
        loadedInProgress_ = stateSetWhileLoading_ = false;
        LockClick(false);
        LockChangeEvents(false, false);
    });
    // The base step has to come before SetState, which would just store the state again while
    // IsLoading() holds.
    TcxCustomEdit::Loaded();
    // A stored state is applied first of all. Without one, a data-bound box is left alone, so its
    // value is not overwritten with unchecked.
    if (stateSetWhileLoading_)
        SetState(loadingState_);
    else if (!IsDBEdit())
        SetState(cbsUnchecked);
}

void TcxCustomCheckBox::PropertiesChanged(TObject* sender)
{
    std::string caption;
    // The caption is handed over before the base step, so that step already works with the new
    // text.
    if (Properties() && Properties()->TakeCaption(caption))
        SetCaption(caption);
    TcxCustomEdit::PropertiesChanged(sender);
}

TControlActionLinkClass TcxCustomCheckBox::GetActionLinkClass() const
{
    return TControlActionLinkClass::Of<TcxCheckBoxActionLink>();
}

void TcxCustomCheckBox::ActionChange(TObject* sender, bool checkDefaults)
{
    TcxCustomEdit::ActionChange(sender, checkDefaults);
    auto* action = dynamic_cast<TCustomAction*>(sender);
    auto* link = dynamic_cast<TcxCheckBoxActionLink*>(ActionLink());
    if (!action || !link)
        return;
    const bool loading = IsLoading() || loadedInProgress_;
    // With checkDefaults a checked box keeps its check even if the action is unchecked, while an
    // unchecked box takes the action's state. During loading, a state already stored takes
    // precedence over the action.
    if ((!loading || !stateSetWhileLoading_) && (!checkDefaults || !Checked()))
        link->SetClientChecked(action->Checked());
}

// ---- action link --------------------------------------------------------------------------------

bool TcxCheckBoxActionLink::IsCheckedLinked() const
{
    // Grayed needs its own test: Checked() is false for a grayed box, which would match an
    // unchecked action, and the next change of the action would then wipe out the grayed state.
    return TWinControlActionLink::IsCheckedLinked() && CheckBox()->State() != cbsGrayed &&
           CheckBox()->Checked() == CustomAction()->Checked();
}

void TcxCheckBoxActionLink::SetChecked(bool value)
{
    // Once the box and its action differ, for instance after the user has toggled the box alone,
    // the action's changes no longer reach it.
    if (ClientAlive() && IsCheckedLinked())
        SetClientChecked(value);
}

void TcxCheckBoxActionLink::SetClientChecked(bool value)
{
    TcxCustomCheckBox* box = CheckBox();
    box->LockClick(true);
    box->LockChangeEvents(true);
    // The locks are released in the reverse order when the scope ends, after SetChecked below has
    // run. While the box is loading, SetChecked stores the state for Loaded instead of changing
    // the value.
    const vcl::UndoScope unlock(box, [box] {
        box->LockChangeEvents(false, false);
        box->LockClick(false);
    });
    box->SetChecked(value);
}

void TcxCustomCheckBox::InternalSetEditValue(const Variant& value, bool validateEditValue)
{
    // States are compared, not values, and the state is read again after the base step in case
    // that step did not take the value. Going from 5 to 7 with the default values stays grayed and
    // raises neither click nor change, though the box is still repainted.
    const TcxCheckBoxState before = State();
    TcxCustomEdit::InternalSetEditValue(value, validateEditValue);
    if (State() != before) {
        DoClick();
        DoChange();
    }
    Invalidate();
}

void TcxCustomCheckBox::Toggle()
{
    // The editing, click, change, validation and post handlers may free the check box.
    const vcl::Alive alive(this);
    // DoEditing may refuse the change or run a handler that frees the box, so alive is tested
    // after it and before any member is touched.
    if (!CanModify() || !DoEditing() || !alive)
        return;
    LockChangeEvents(true);
    const vcl::UndoScope unlock(alive, [this] { LockChangeEvents(false); });
    // With AllowGrayed the cycle runs unchecked, grayed, checked, unchecked; without it, the box
    // alternates between unchecked and checked. A box that is grayed because of its value goes to
    // checked in both cases, so the user can always leave that state.
    switch (State()) {
    case cbsUnchecked: SetState(Properties()->AllowGrayed() ? cbsGrayed : cbsChecked); break;
    case cbsChecked: SetState(cbsUnchecked); break;
    case cbsGrayed: SetState(cbsChecked); break;
    }
    SetModifiedAfterEnter(true);   // the user's change, to be posted
    // The tests stop at the first that fails, so validation runs here just when an immediate post
    // is wanted and possible. A refused value is not posted.
    if (Properties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true))
        InternalPostEditValue();
}

void TcxCustomCheckBox::SetCheckState(TcxEditCheckState value)
{
    // Mouse moves call this constantly; repainting on a real change alone keeps the box from being
    // redrawn at each of them.
    if (checkState_ != value) {
        checkState_ = value;
        Invalidate();
    }
}

TcxEditCheckState TcxCustomCheckBox::RestingCheckState(const TPoint& p) const
{
    // Disabled is decided before the position, so a disabled box does not turn hot. The whole
    // control counts, the caption included, not the square alone.
    if (!Enabled())
        return ecsDisabled;
    return cxRectPtIn(TRect{0, 0, Width(), Height()}, p) ? ecsHot : ecsNormal;
}

void TcxCustomCheckBox::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TcxCustomEdit::KeyDown(key, shift);   // OnKeyDown may free the check box
    // A square already pressed does not take Space again, so the repeats of a held key do nothing
    // more and a press by the mouse is not mixed with one by the key.
    if (key == VK_SPACE && (checkState_ == ecsNormal || checkState_ == ecsHot)) {
        checkPressed_ = true;
        SetCheckState(ecsPressed);
        key = 0;
    }
}

void TcxCustomCheckBox::KeyUp(std::uint16_t& key, TShiftState shift)
{
    TcxCustomEdit::KeyUp(key, shift);
    // Both conditions must hold: DoExit drops the press, so Space released after the focus has
    // left and come back does not toggle.
    if (key == VK_SPACE && checkPressed_ && checkState_ == ecsPressed) {
        checkPressed_ = false;
        SetCheckState(ecsNormal);
        // Toggle comes last because its handlers may free the box; no member may be used after it.
        Toggle();
    }
}

void TcxCustomCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxCustomEdit::MouseDown(button, shift, x, y);
    // A press anywhere on the control counts, the caption included. While Space is held the mouse
    // is ignored, so one press cannot end as two toggles.
    if (button == mbLeft && Enabled() && !checkPressed_) {
        mousePressed_ = true;
        SetCheckState(ecsPressed);
    }
}

void TcxCustomCheckBox::MouseMove(TShiftState shift, int x, int y)
{
    TcxCustomEdit::MouseMove(shift, x, y);
    // While Space is held the square stays pressed wherever the mouse goes.
    if (checkPressed_)
        return;
    const TcxEditCheckState resting = RestingCheckState({x, y});
    // Held and back over the control shows pressed again; away from it, released.
    SetCheckState(mousePressed_ && resting == ecsHot ? ecsPressed : resting);
}

void TcxCustomCheckBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxCustomEdit::MouseUp(button, shift, x, y);
    if (button != mbLeft || !mousePressed_)
        return;
    mousePressed_ = false;
    // Decided before the next line overwrites checkState_. The resting state is hot just for an
    // enabled box with the mouse over it, so a box disabled during the press does not toggle.
    const bool toggles = checkState_ == ecsPressed && RestingCheckState({x, y}) == ecsHot;
    SetCheckState(RestingCheckState({x, y}));
    // A press that left the control and came back released there still clicks; one released
    // outside does not.
    if (toggles)
        Toggle();
}

void TcxCustomCheckBox::DoExit()
{
    TcxCustomEdit::DoExit();
    // The key may be released in another control, so the press is given up with the focus and does
    // not toggle.
    checkPressed_ = false;
    if (checkState_ == ecsPressed)
        SetCheckState(ecsNormal);
}

void TcxCustomCheckBox::EnabledChanged()
{
    TcxCustomEdit::EnabledChanged();
    // An enabled box starts as normal even under the mouse; the next mouse move makes it hot.
    SetCheckState(Enabled() ? ecsNormal : ecsDisabled);
}

void TcxCustomCheckBox::Dispatch(TMessage& msg)
{
    switch (msg.Msg) {
    case CM_DIALOGCHAR: {
        if (IsAccel(char16_t(msg.WParam), Caption()) && CanFocus()) {
            SetFocus();
            // The focus may not arrive, for example when a handler moves it elsewhere, and then
            // the box is not toggled. The character still counts as handled, so it is not offered
            // to other controls.
            if (Focused())
                Toggle();
            msg.Result = 1;
            return;
        }
        break;
    }
    case WM_LBUTTONUP:
        // A click is the value change (Toggle fires OnClick); the base's own click on release
        // would count it twice.
        ControlState.Exclude(csClicked);
        break;
    case CM_MOUSELEAVE: {
        TcxCustomEdit::Dispatch(msg);   // OnMouseLeave may free the check box
        // A held press keeps its look here; for the mouse, MouseMove decides whether it shows as
        // pressed.
        if (!checkPressed_ && !mousePressed_)
            SetCheckState(Enabled() ? ecsNormal : ecsDisabled);
        return;
    }
    case CM_TEXTCHANGED:
        TcxCustomEdit::Dispatch(msg);
        // The box draws its caption itself, so a new text needs a repaint.
        Invalidate();
        return;
    default: break;
    }
    TcxCustomEdit::Dispatch(msg);
}

// ---- layout and painting ----------------------------------------------------------------------

TRect TcxCustomCheckBox::GetCheckRect()
{
    TcxCustomCheckBoxProperties* p = Properties();
    // HasGlyph() is asked first because Glyph() would create an empty bitmap, and the box would
    // from then on count as having a glyph.
    const TSize size = GetEditCheckSize(nullptr, false, p->HasGlyph() ? p->Glyph() : nullptr, p->GlyphCount(), nullptr);
    return GetEditCheckRect(TRect{0, 0, Width(), Height()}, size, CheckAlignment(), IsInplace());
}

TRect TcxCustomCheckBox::GetTextRect()
{
    // At the default 121 by 21 the text area starts as left 2, top 2, right 119, bottom 19, and
    // the next step moves the top to 1. A square on the left whose right edge is at 15 then moves
    // the text's left edge to 18.
    TRect t = cxRectInflate(TRect{0, 0, Width(), Height()}, -2, -2);
    --t.Top;
    const TRect check = GetCheckRect();
    // A square as wide as the control leaves no room, so the text area is given zero width.
    if (check.Width() >= Width())
        t.Right = t.Left;
    else if (CheckAlignment() == taLeftJustify)
        t.Left = check.Right + 3;
    else if (CheckAlignment() == taRightJustify)
        t.Right = check.Left - 3;
    return t;
}

void TcxCustomCheckBox::Paint()
{
    TcxCanvas* canvas = GetActiveCanvas();
    const TColor background = GetBackgroundColor();
    if (!IsTransparent())
        canvas->FillRect(TRect{0, 0, Width(), Height()}, background);
    TcxCustomCheckBoxProperties* p = Properties();
    const TcxEditCheckState cs = Enabled() ? checkState_ : ecsDisabled;
    // Grayed is passed as supported whatever AllowGrayed says, because that setting limits Toggle
    // while the edit value can still give a grayed state.
    DrawEditCheck(canvas, GetCheckRect(), State(), cs, p->HasGlyph() ? p->Glyph() : nullptr, p->GlyphCount(),
                  EditStyle()->GetBorderStyle(), false,
                  GetActiveStyle()->GetBorderColor(), background, !IsTransparent(), false, Focused(), true, nullptr,
                  p->NullStyle());
    // A centred square leaves no side for a caption, so neither text nor focus rectangle is drawn.
    if (CheckAlignment() == taCenter)
        return;
    const TRect text = GetTextRect();
    const int flags = p->GetDrawTextFlags(CheckAlignment(), false);
    DrawCheckBoxText(canvas, Caption(), GetActiveStyle()->GetVisibleFont(), GetActiveStyle()->GetTextColor(), text,
                     flags, Enabled());
    if (Focused() && !Caption().empty()) {
        TRect focus = text;
        // By default the rectangle closes round the measured text; with FullFocusRect it keeps the
        // whole text area. The font is set before measuring and the same flags are used as for
        // drawing, so that the measured size fits the drawn text.
        if (!p->FullFocusRect()) {
            canvas->SetFont(GetActiveStyle()->GetVisibleFont());
            canvas->TextExtent(Caption(), focus, flags);
        }
        TRect shown;
        // The rectangle is cut to the text area grown by 1 pixel, so a long caption cannot push it
        // over the square or out of the control. A text area of 18, 1, 119, 19 gives the limits
        // 17, 0, 120, 20. If nothing is left, nothing is drawn.
        if (cxRectIntersect(shown, cxRectInflate(focus, 1, 1, 1, 2), cxRectInflate(text, 1, 1)))
            canvas->DrawFocusRect(shown);
    }
}

} // namespace cx
