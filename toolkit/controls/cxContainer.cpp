// Container styles and the style controller: value resolution through the controller chain and
// the look and feel's defaults, font following, change batching and the controller's listeners.
#include "toolkit/controls/cxContainer.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace cx {

// Resolves each style value in steps: the style's own value if its assigned bit is set, then the
// same-state style of the bound controller, and so on along the chain, and last a default taken
// from the parent style, the look and feel or the container. The base style of a set holds the
// controller binding, the look and feel and the font; the other states reach them through it.
// Setters mark the bit and end in Changed, which a Begin/EndUpdate pair collapses into one notice.
// A controller passes changes to its listeners, which refresh their font and raise their own
// notice, and it releases them before its styles are freed.
const char* const cxContainerStyleValueNameA[cxContainerStyleValueCount] = {
    "BorderColor", "BorderStyle", "Color", "Edges", "Font", "HotTrack", "Shadow", "TextColor", "TextStyle",
    "TransparentBorder"};

TcxStyleController* cxContainerDefaultStyleController = nullptr;

namespace {
// Border style of a non-base style, by the parent's border style and the state row that applies.
constexpr TcxContainerBorderStyle kBorderStyleByState[7][4] = {
    {cbsNone, cbsFlat, cbsNone, cbsFlat},
    {cbsSingle, cbsThick, cbsSingle, cbsThick},
    {cbsThick, cbsThick, cbsThick, cbsThick},
    {cbsFlat, cbs3D, cbsFlat, cbs3D},
    {cbs3D, cbs3D, cbs3D, cbs3D},
    {cbsUltraFlat, cbsUltraFlat, cbsUltraFlat, cbsUltraFlat},
    {cbsOffice11, cbsOffice11, cbsOffice11, cbsOffice11},
};
// The direct-access mode's own values: Color, Font, TextColor, TextStyle.
constexpr TcxContainerStyleValues kDirectAccessValues =
    cxStyleValue(csvColor) | cxStyleValue(csvFont) | cxStyleValue(csvTextColor) | cxStyleValue(csvTextStyle);
// More links than this in a controller chain can only be a cycle (which binding refuses).
constexpr int kMaxControllerChain = 64;
} // namespace

// ---- TcxContainerStyle ----

TcxContainerStyle::TcxContainerStyle(TPersistent* owner, bool directAccessMode, TcxContainerStyle* parentStyle,
                                     TcxContainerStateItem state)
    : TcxInterfacedPersistent(owner), directAccessMode_(directAccessMode), owner_(owner), parentStyle_(parentStyle),
      state_(state)
{
    visibleFont_ = std::make_unique<TFont>();
    if (directAccessMode_) {
        // No font is created in this mode: SetFont later stores the caller's pointer in
        // styleData_.Font, so the code that follows fonts tests ownFont_ first.
        assignedValues_ = kDirectAccessValues;
    } else if (IsBaseStyle()) {
        ownFont_ = std::make_unique<TFont>();
        // From here on each change of the font object itself, not just a call of SetFont, marks
        // csvFont as assigned, unless the font lock is held.
        ownFont_->OnChange = TNotifyEvent(this, &TcxContainerStyle::FontChanged);
        styleData_.Font = ownFont_.get();
        styleData_.FontColor = ownFont_->GetColor();
    }
    if (IsBaseStyle()) {
        lookAndFeel_ = std::make_unique<TcxLookAndFeel>(this);
        lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxContainerStyle::LookAndFeelChanged);
        // Null binds the default controller. This comes last because AddListener uses the style's
        // look and feel at once and UpdateFont may copy a font into ownFont_.
        BaseSetStyleController(nullptr);
    }
}

TcxContainerStyle::~TcxContainerStyle()
{
    // Set first: unbinding below can still raise changes through the look and feel, and
    // CheckChanges must not fire OnChanged for a style that is going.
    destroying_ = true;
    if (IsBaseStyle() && styleController_) {
        TcxStyleController* c = styleController_;
        // Cleared before RemoveListener, so a lookup made during the unbinding no longer reaches
        // the controller. The look and feel must still exist here, since RemoveListener resets its
        // master.
        styleController_ = nullptr;
        c->RemoveListener(this);
    }
    // The members are destroyed after this body, so their events are unhooked here and cannot call
    // back into a half-destroyed style.
    if (lookAndFeel_)
        lookAndFeel_->OnChanged = {};
    if (ownFont_)
        ownFont_->OnChange = {};
}

void TcxContainerStyle::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { Changed(); }

TcxContainer* TcxContainerStyle::GetContainer() const { return dynamic_cast<TcxContainer*>(owner_); }

TcxStyleController* TcxContainerStyle::GetActiveStyleController() const
{
    // Only a base style's binding is kept up to date; the other states read it from their parent,
    // so rebinding the base moves the whole set at once.
    return IsBaseStyle() ? styleController_ : parentStyle_->styleController_;
}

TcxContainerStyle* TcxContainerStyle::ControllerStyle() const
{
    TcxStyleController* c = GetActiveStyleController();
    // The state is kept across the chain: a disabled style asks the controller's disabled style,
    // not its normal one.
    return c ? c->GetInternalStyle(state_) : nullptr;
}

TcxStyleController* TcxContainerStyle::GetDefaultStyleController() const { return DefaultContainerStyleController(); }

// ---- internal lookups: own value, else the controller's style of the same state ----

#define CX_INTERNAL_GET(Name, Type, Value, Field)                                                                  \
    bool TcxContainerStyle::InternalGet##Name(Type& v) const                                                     \
    {                                                                                                            \
        if (HasOwnValue(Value)) {                                                                                \
            v = Field;                                                                                           \
            return true;                                                                                         \
        }                                                                                                        \
        const TcxContainerStyle* s = ControllerStyle();                                                          \
        return s && s->InternalGet##Name(v);                                                                     \
    }
// Each lookup recurses through the controller's style into that style's own controller, and ends
// because BaseSetStyleController refuses cycles. The argument is written only when the result is
// true, so callers must not read it after false. The parent style is not consulted here; that is
// left to the Default methods.
CX_INTERNAL_GET(BorderColor, TColor, csvBorderColor, borderColor_)
CX_INTERNAL_GET(BorderStyle, TcxContainerBorderStyle, csvBorderStyle, borderStyle_)
CX_INTERNAL_GET(Color, TColor, csvColor, styleData_.Color)
CX_INTERNAL_GET(Edges, TcxBorders, csvEdges, edges_)
CX_INTERNAL_GET(Font, TFont*, csvFont, styleData_.Font)
CX_INTERNAL_GET(HotTrack, bool, csvHotTrack, hotTrack_)
CX_INTERNAL_GET(Shadow, bool, csvShadow, shadow_)
CX_INTERNAL_GET(TextColor, TColor, csvTextColor, styleData_.FontColor)
CX_INTERNAL_GET(TextStyle, TFontStyles, csvTextStyle, textStyle_)
CX_INTERNAL_GET(TransparentBorder, bool, csvTransparentBorder, transparentBorder_)
#undef CX_INTERNAL_GET

// ---- public getters ----

TColor TcxContainerStyle::GetBorderColor() const
{
    if (directAccessMode_)
        return clDefault;
    TColor v;
    return InternalGetBorderColor(v) ? v : DefaultBorderColor();
}

TcxContainerBorderStyle TcxContainerStyle::GetBorderStyle() const
{
    // Direct access skips the controller chain: it is either this style's own value or the
    // default.
    if (directAccessMode_)
        return HasOwnValue(csvBorderStyle) ? borderStyle_ : DefaultBorderStyle();
    TcxContainerBorderStyle v;
    return InternalGetBorderStyle(v) ? v : DefaultBorderStyle();
}

TcxBorders TcxContainerStyle::GetEdges() const
{
    if (directAccessMode_)
        return 0;
    // Edges exist once per set, so the base style answers for every state, matching SetEdges,
    // which stores there.
    if (!IsBaseStyle())
        return parentStyle_->GetEdges();
    TcxBorders v;
    return InternalGetEdges(v) ? v : DefaultEdges();
}

TFont* TcxContainerStyle::GetFont() const
{
    if (directAccessMode_)
        return styleData_.Font;
    if (!IsBaseStyle())
        return parentStyle_->GetFont();
    TFont* v;
    // A lookup can succeed with a null font, hence the second test. The fallback is the style's
    // own font, which UpdateFont keeps in step with the controller's.
    return InternalGetFont(v) && v ? v : styleData_.Font;
}

bool TcxContainerStyle::GetHotTrack() const
{
    if (directAccessMode_)
        return HasOwnValue(csvHotTrack) ? hotTrack_ : DefaultHotTrack();
    if (!IsBaseStyle())
        return parentStyle_->GetHotTrack();
    bool v;
    return InternalGetHotTrack(v) ? v : DefaultHotTrack();
}

bool TcxContainerStyle::GetShadow() const
{
    if (directAccessMode_)
        return false;
    if (!IsBaseStyle())
        return parentStyle_->GetShadow();
    bool v;
    return InternalGetShadow(v) ? v : DefaultShadow();
}

bool TcxContainerStyle::GetTransparentBorder() const
{
    if (directAccessMode_)
        return true;
    if (!IsBaseStyle())
        return parentStyle_->GetTransparentBorder();
    bool v;
    return InternalGetTransparentBorder(v) ? v : DefaultTransparentBorder();
}

TColor TcxContainerStyle::GetColor() const
{
    if (directAccessMode_)
        return styleData_.Color;
    TcxContainer* container = GetContainer();
    // Following the parent's colour wins over any assigned colour here, even the style's own;
    // GetStyleColor asks in the opposite order.
    if (IsBaseStyle() && container && container->ParentColor() && container->Parent())
        return container->Parent()->Color();
    TColor v;
    return InternalGetColor(v) ? v : DefaultColor();
}

TColor TcxContainerStyle::GetStyleColor() const
{
    if (directAccessMode_)
        return styleData_.Color;
    TColor v;
    // An assigned colour, own or from the controller chain, comes before the parent's, so this
    // tells what the style itself says even while the container follows its parent.
    if (InternalGetColor(v))
        return v;
    TcxContainer* container = GetContainer();
    // An in-place container does not take its parent's colour here and falls through to the
    // default.
    if (IsBaseStyle() && container && !container->IsInplace() && container->ParentColor() && container->Parent())
        return container->Parent()->Color();
    return DefaultColor();
}

TColor TcxContainerStyle::GetTextColor() const
{
    if (directAccessMode_)
        return styleData_.FontColor;
    TColor v;
    return InternalGetTextColor(v) ? v : DefaultTextColor();
}

TFontStyles TcxContainerStyle::GetTextStyle() const
{
    // The font is a borrowed pointer in this mode and may be null, which yields an empty style
    // set.
    if (directAccessMode_)
        return styleData_.Font ? styleData_.Font->GetStyle() : 0;
    TFontStyles v;
    return InternalGetTextStyle(v) ? v : DefaultTextStyle();
}

TcxContainerStyleValues TcxContainerStyle::GetAssignedValues() const
{
    if (directAccessMode_) {
        // All values count as assigned in direct access: with 10 values the mask is (1 << 10) - 1
        // = 0x3FF. A count of 32 or more gets all bits directly, because shifting a 32-bit value
        // by 32 is undefined.
        const int n = std::min(GetStyleValueCount(), 32);
        return n >= 32 ? ~0u : (1u << n) - 1;
    }
    return assignedValues_;
}

TFont* TcxContainerStyle::GetVisibleFont() const
{
    // Recomputed on each call. The returned font belongs to the style and keeps its address, but
    // its contents are overwritten by the next call, so copy it to keep a snapshot.
    UpdateVisibleFont();
    return visibleFont_.get();
}

void TcxContainerStyle::UpdateVisibleFont() const
{
    if (TFont* f = GetFont())
        visibleFont_->Assign(f);
    // Set after the copy, so that the resolved text colour and style replace those the font
    // brought along.
    visibleFont_->SetColor(GetTextColor());
    visibleFont_->SetStyle(GetTextStyle());
}

TcxLookAndFeel* TcxContainerStyle::GetLookAndFeel() const
{
    return IsBaseStyle() ? lookAndFeel_.get() : parentStyle_->GetLookAndFeel();
}

// ---- defaults ----

bool TcxContainerStyle::IsParentColored() const
{
    TcxContainer* container = GetContainer();
    // A style with no container, such as one owned by a controller, counts as parent coloured, so
    // its base default is clBtnFace rather than clWindow.
    return !container || container->DefaultParentColor();
}

TColor TcxContainerStyle::DefaultBorderColor() const
{
    // Tested before the base check: a disabled style shows the shadow colour whatever border
    // colour its parent has.
    if (state_ == csDisabled)
        return clBtnShadow;
    if (IsBaseStyle())
        return clWindowFrame;
    return parentStyle_->GetBorderColor();
}

TcxContainerBorderStyle TcxContainerStyle::DefaultBorderStyle() const
{
    if (IsBaseStyle()) {
        // The border follows the look and feel's kind, which is why a look and feel change has to
        // be reported as a change of the style.
        switch (GetLookAndFeel()->GetKind()) {
        case lfFlat: return cbsFlat;
        case lfStandard: return cbs3D;
        case lfUltraFlat: return cbsUltraFlat;
        case lfOffice11: return cbsOffice11;
        }
        return cbs3D;
    }
    const TcxContainerBorderStyle p = parentStyle_->GetBorderStyle();
    // Without hot tracking, active and hot styles use the normal state's column and so look like
    // the normal one; a disabled style keeps its own column either way.
    const TcxContainerStateItem s = (GetHotTrack() || state_ == csDisabled) ? state_ : csNormal;
    // For example, the row {cbsSingle, cbsThick, cbsSingle, cbsThick} turns a single border thick
    // in its second and fourth columns, while the cbsThick row stays thick throughout. Both
    // enumerations index the table, so a new border style or state needs a new row or column.
    return kBorderStyleByState[p][s];
}

TColor TcxContainerStyle::DefaultColor() const
{
    const bool parentColored = IsParentColored();
    if (IsBaseStyle())
        return parentColored ? clBtnFace : clWindow;
    // A parent-coloured container keeps the parent style's colour when disabled; only one with a
    // colour of its own turns to clBtnFace.
    if (state_ == csDisabled && !parentColored)
        return clBtnFace;
    return parentStyle_->GetColor();
}

TColor TcxContainerStyle::DefaultTextColor() const
{
    if (state_ == csDisabled)
        return clBtnShadow;
    if (IsBaseStyle()) {
        TFont* f = GetFont();
        // The font's colour serves as the default text colour, so following another font changes
        // the text colour too until csvTextColor is assigned.
        return f ? f->GetColor() : clWindowText;
    }
    return parentStyle_->GetTextColor();
}

TFontStyles TcxContainerStyle::DefaultTextStyle() const
{
    if (IsBaseStyle()) {
        TFont* f = GetFont();
        return f ? f->GetStyle() : 0;
    }
    return parentStyle_->GetTextStyle();
}

// ---- setters ----

template <class T>
void TcxContainerStyle::SetOwnValue(TcxContainerStyleValue v, T& field, const T& value)
{
    // Both tests are needed: setting a value the field happens to hold already still has to set
    // the bit, otherwise the controller's value would go on winning.
    if (HasOwnValue(v) && field == value)
        return;
    field = value;
    assignedValues_ |= cxStyleValue(v);
    Changed();
}

void TcxContainerStyle::SetBorderColor(TColor value) { SetOwnValue(csvBorderColor, borderColor_, value); }
void TcxContainerStyle::SetBorderStyle(TcxContainerBorderStyle value) { SetOwnValue(csvBorderStyle, borderStyle_, value); }
void TcxContainerStyle::SetColor(TColor value) { SetOwnValue(csvColor, styleData_.Color, value); }

// Values kept once per set: a non-base style sets the base style's.
template <class T>
void TcxContainerStyle::SetSetValue(TcxContainerStyleValue v, T TcxContainerStyle::*field, const T& value)
{
    // A direct-access style keeps the value itself even when it has a parent; any other non-base
    // style hands it to the base style, where the getters look.
    TcxContainerStyle* target = IsBaseStyle() || directAccessMode_ ? this : parentStyle_;
    target->SetOwnValue(v, target->*field, value);
}

void TcxContainerStyle::SetEdges(TcxBorders value) { SetSetValue(csvEdges, &TcxContainerStyle::edges_, value); }
void TcxContainerStyle::SetHotTrack(bool value) { SetSetValue(csvHotTrack, &TcxContainerStyle::hotTrack_, value); }
void TcxContainerStyle::SetShadow(bool value) { SetSetValue(csvShadow, &TcxContainerStyle::shadow_, value); }
void TcxContainerStyle::SetTransparentBorder(bool value)
{
    SetSetValue(csvTransparentBorder, &TcxContainerStyle::transparentBorder_, value);
}

void TcxContainerStyle::SetTextColor(TColor value)
{
    if (HasOwnValue(csvTextColor) && GetTextColor() == value)
        return;
    // Stored apart from the font's own colour, so a later font assignment does not undo an
    // assigned text colour.
    styleData_.FontColor = value;
    assignedValues_ |= cxStyleValue(csvTextColor);
    Changed();
}

void TcxContainerStyle::SetTextStyle(TFontStyles value)
{
    if (HasOwnValue(csvTextStyle) && GetTextStyle() == value)
        return;
    textStyle_ = value;
    assignedValues_ |= cxStyleValue(csvTextStyle);
    Changed();
}

void TcxContainerStyle::SetFont(TFont* value)
{
    if (directAccessMode_) {
        // The pointer is kept, not a copy, and no change is raised; the caller's font must outlive
        // its use here.
        styleData_.Font = value;
        return;
    }
    if (!IsBaseStyle())
        return parentStyle_->SetFont(value);
    // Assign on the own font already raises a change through FontChanged, so the batch merges it
    // with the explicit one below.
    BeginUpdate();
    // A null value or the style's own font copies nothing, but the font still becomes an assigned
    // value below.
    if (value && value != ownFont_.get())
        ownFont_->Assign(value);
    assignedValues_ |= cxStyleValue(csvFont);
    Changed();
    EndUpdate();
}

void TcxContainerStyle::SetAssignedValues(TcxContainerStyleValues value)
{
    if (assignedValues_ == value)
        return;
    // Stored before UpdateFont, which reads the csvFont bit: clearing that bit makes the style
    // follow the controller's font again, while setting it leaves the own font alone.
    assignedValues_ = value;
    BeginUpdate();
    if (IsBaseStyle())
        UpdateFont();
    Changed();
    EndUpdate();
}

void TcxContainerStyle::SetLookAndFeel(TcxLookAndFeel* value)
{
    // One look and feel serves the whole set, so every state assigns into the base style's; its
    // contents are copied and the object stays the same.
    GetBaseStyle()->lookAndFeel_->Assign(value);
}

// ---- change notification ----

void TcxContainerStyle::Changed()
{
    modified_ = true;
    CheckChanges();
}

void TcxContainerStyle::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the count never goes below zero here.
    if (updateCount_ > 0) {
        --updateCount_;
        CheckChanges();
    }
}

void TcxContainerStyle::CheckChanges()
{
    // Inside a batch the modified flag just stays set: two changes between BeginUpdate and
    // EndUpdate give one notice, when the count returns to zero.
    if (!modified_ || updateCount_ != 0)
        return;
    // Cleared before the event fires, so a change made by the handler is recorded anew and raises
    // its own notice.
    modified_ = false;
    if (!destroying_ && !directAccessMode_)
        (void)vcl::Fire(this, OnChanged, this);
}

void TcxContainerStyle::FontChanged(TObject*)
{
    // A font copied in under the lock is one the style follows, not one it was given, so the bit
    // stays clear; the change is still reported.
    if (fontAssignedLockCount_ <= 0)
        assignedValues_ |= cxStyleValue(csvFont);
    Changed();
}

// ---- font following ----

void TcxContainerStyle::LockFontAssignedValue(bool lock)
{
    // A count rather than a flag, because the locks nest: UpdateFont raises it to 1, RestoreFont
    // to 2, and the inner unlock must leave it at 1.
    if (lock)
        ++fontAssignedLockCount_;
    else if (fontAssignedLockCount_ > 0)
        --fontAssignedLockCount_;
}

void TcxContainerStyle::RestoreFont()
{
    if (!ownFont_)
        return;
    // Back to the default font is no assignment of a font.
    TFont defaultFont;
    LockFontAssignedValue(true);
    ownFont_->Assign(&defaultFont);
    LockFontAssignedValue(false);
}

void TcxContainerStyle::UpdateFont()
{
    // An assigned font is never overwritten by following. Non-base and direct-access styles have
    // no own font to update.
    if (directAccessMode_ || !ownFont_ || HasOwnValue(csvFont))
        return;
    LockFontAssignedValue(true);
    TFont* controllerFont = nullptr;
    const TcxContainerStyle* s = ControllerStyle();
    if (s && s->InternalGetFont(controllerFont) && controllerFont) {
        if (controllerFont != ownFont_.get())
            ownFont_->Assign(controllerFont);
    } else {
        TcxContainer* container = GetContainer();
        // A container that follows its parent's font keeps the font it has; only the others go
        // back to the default font when the chain offers none.
        if (!container || !container->ParentFont())
            RestoreFont();
    }
    LockFontAssignedValue(false);
}

// ---- controller binding ----

TcxStyleController* TcxContainerStyle::BaseGetStyleController() const
{
    TcxStyleController* c = GetBaseStyle()->styleController_;
    // The default controller is reported as null, so callers can tell an explicit binding from the
    // fallback, and IsStyleControllerStored leaves the fallback out.
    return c == DefaultContainerStyleController() ? nullptr : c;
}

void TcxContainerStyle::BaseSetStyleController(TcxStyleController* value)
{
    if (!IsBaseStyle())
        return parentStyle_->BaseSetStyleController(value);
    // The default controller's own styles never bind through here; otherwise null would be turned
    // into the default controller and they would follow themselves.
    if (DefaultContainerStyleController() && owner_ == DefaultContainerStyleController())
        return;
    if (!value)
        value = GetDefaultStyleController();
    // A controller whose chain leads back to this style would make every lookup endless.
    int links = 0;
    for (TcxStyleController* c = value; c; c = c->GetStyle()->styleController_) {
        // A refusal is silent and keeps the present binding. If B's style follows A, binding A's
        // style to B visits B, then A, whose style is this one, and returns.
        if (c->GetStyle() == this || ++links > kMaxControllerChain)
            return;
    }
    if (value == styleController_)
        return;
    // The old controller has to go first: RemoveListener clears the look and feel's master, and
    // after AddListener it would wipe out the new one.
    if (styleController_)
        styleController_->RemoveListener(this);
    styleController_ = value;
    if (value)
        value->AddListener(this);
    ControllerChangedNotification(value);
}

void TcxContainerStyle::ControllerChangedNotification(TcxStyleController*)
{
    // Following the controller's font is part of the same change: one notice.
    BeginUpdate();
    UpdateFont();
    // Raised even if the font stayed the same, since colours, borders and other values looked up
    // through the controller may now differ.
    Changed();
    EndUpdate();
}

void TcxContainerStyle::ControllerFreeNotification(TcxStyleController* controller)
{
    // A notice from a controller the style no longer follows must not disturb its present binding.
    if (!controller || controller != GetActiveStyleController())
        return;
    if (GetDefaultStyleController() == controller) {
        // The default controller itself is going: follow none rather than the dying one.
        TcxContainerStyle* base = GetBaseStyle();
        base->styleController_ = nullptr;
        controller->RemoveListener(base);
        base->ControllerChangedNotification(nullptr);
        return;
    }
    // Null means the default controller here; rebinding also takes the style off the leaving
    // controller's list.
    BaseSetStyleController(nullptr);
}

// ---- names, publishing, assigned answers ----

bool TcxContainerStyle::GetStyleValueName(TcxContainerStyleValue value, std::string& name) const
{
    // Cleared first, so an index out of range leaves an empty name along with the false result.
    name.clear();
    if (value >= 0 && value < cxContainerStyleValueCount) {
        name = cxContainerStyleValueNameA[value];
        return true;
    }
    return false;
}

bool TcxContainerStyle::GetStyleValue(const std::string& name, TcxContainerStyleValue& value) const
{
    const std::string wanted = AnsiUpperCase(name);
    std::string n;
    for (int i = 0; i < GetStyleValueCount(); ++i) {
        // Names match whatever their case, so "textcolor" finds TextColor. When none matches,
        // value is left untouched.
        if (GetStyleValueName(i, n) && AnsiUpperCase(n) == wanted) {
            value = i;
            return true;
        }
    }
    return false;
}

TcxContainerStyleValues TcxContainerStyle::InternalGetNotPublishedExtendedStyleValues() const
{
    // These are the five values whose setters hand over to the base style, so a non-base style has
    // no separate setting of them to show.
    return cxStyleValue(csvEdges) | cxStyleValue(csvFont) | cxStyleValue(csvHotTrack) | cxStyleValue(csvShadow) |
           cxStyleValue(csvTransparentBorder);
}

bool TcxContainerStyle::IsExtendedStylePropertyPublished(const std::string& name) const
{
    if (name == "LookAndFeel" || name == "StyleController")
        return false;
    TcxContainerStyleValue v;
    // A name that is no style value is treated as published; only known values can be held back by
    // the mask.
    if (!GetStyleValue(name, v))
        return true;
    return (InternalGetNotPublishedExtendedStyleValues() & cxStyleValue(v)) == 0;
}

bool TcxContainerStyle::IsValueAssigned(TcxContainerStyleValue value) const
{
    // This asks the whole controller chain, so a value the style merely inherits from a controller
    // counts as assigned too; HasOwnValue is the test for the style alone.
    switch (value) {
    case csvBorderColor: { TColor v; return InternalGetBorderColor(v); }
    case csvBorderStyle: { TcxContainerBorderStyle v; return InternalGetBorderStyle(v); }
    case csvColor: { TColor v; return InternalGetColor(v); }
    case csvEdges: { TcxBorders v; return InternalGetEdges(v); }
    case csvFont: { TFont* v; return InternalGetFont(v); }
    case csvHotTrack: { bool v; return InternalGetHotTrack(v); }
    case csvShadow: { bool v; return InternalGetShadow(v); }
    case csvTextColor: { TColor v; return InternalGetTextColor(v); }
    case csvTextStyle: { TFontStyles v; return InternalGetTextStyle(v); }
    default: return false;
    }
}

bool TcxContainerStyle::IsValueStored(TcxContainerStyleValue value) const
{
    // Only own values are written: storing an inherited one would freeze it and cut the style off
    // from its controller after loading.
    if (!HasOwnValue(value))
        return false;
    TcxContainer* container = GetContainer();
    std::string name;
    GetStyleValueName(value, name);
    return !container || container->IsStylePropertyPublished(name, state_ != csNormal);
}

bool TcxContainerStyle::IsStyleControllerStored() const { return IsBaseStyle() && BaseGetStyleController() != nullptr; }

void TcxContainerStyle::ReadIsFontAssigned(rtl::TReader* reader)
{
    // Read only to move past the value in the stream; the presence of the property is what marks
    // the font as assigned.
    reader->ReadBoolean();
    SetAssignedValues(assignedValues_ | cxStyleValue(csvFont));
}

void TcxContainerStyle::WriteIsFontAssigned(rtl::TWriter* writer) { writer->WriteBoolean(true); }

void TcxContainerStyle::DefineProperties(rtl::TFiler* filer)
{
    TcxInterfacedPersistent::DefineProperties(filer);
    // The flag records an assigned font separately from the font's contents, and the last argument
    // decides whether it is written at all.
    filer->DefineProperty(
        "IsFontAssigned", [this](rtl::TReader* r) { ReadIsFontAssigned(r); },
        [this](rtl::TWriter* w) { WriteIsFontAssigned(w); }, IsFontAssignedWritten());
}

// ---- assigning and restoring ----

void TcxContainerStyle::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxContainerStyle*>(source);
    if (!s)
        return TcxInterfacedPersistent::Assign(source);
    BeginUpdate();
    if (IsBaseStyle()) {
        // Binding comes before the fields are copied, because it may pull the new controller's
        // font into the own font, which the copy below then replaces.
        BaseSetStyleController(s->GetBaseStyle()->styleController_);
        lookAndFeel_->Assign(s->GetLookAndFeel());
    }
    borderColor_ = s->borderColor_;
    borderStyle_ = s->borderStyle_;
    edges_ = s->edges_;
    hotTrack_ = s->hotTrack_;
    shadow_ = s->shadow_;
    transparentBorder_ = s->transparentBorder_;
    styleData_.Color = s->styleData_.Color;
    if (directAccessMode_) {
        // The pointer is shared with the source in this mode, so the source's font must stay alive
        // while this style uses it.
        styleData_.Font = s->styleData_.Font;
        styleData_.FontColor = s->GetTextColor();
    } else {
        if (ownFont_ && s->styleData_.Font && s->styleData_.Font != ownFont_.get()) {
            ownFont_->Assign(s->styleData_.Font);
            // A direct-access source keeps its text colour beside the font, so the colour is
            // carried into the copy by hand.
            if (s->directAccessMode_)
                ownFont_->SetColor(s->GetTextColor());
        }
        // Text colour and style are taken as the source resolves them, unlike the raw fields
        // above, so they may come from its controller or defaults.
        styleData_.FontColor = s->GetTextColor();
        textStyle_ = s->GetTextStyle();
    }
    // Must follow the font copy: FontChanged sets the csvFont bit on the way, and this puts back
    // exactly what the source had assigned.
    assignedValues_ = s->assignedValues_;
    Changed();
    EndUpdate();
}

void TcxContainerStyle::RestoreDefaults()
{
    BeginUpdate();
    // Clearing all bits also lets UpdateFont take the controller's font again, before the
    // container's own flags are reset below.
    SetAssignedValues(0);
    if (IsBaseStyle()) {
        lookAndFeel_->Reset();
        TcxContainer* container = GetContainer();
        if (container) {
            container->SetParentColor(false);
            container->SetParentFont(true);
        } else if (!directAccessMode_) {
            RestoreFont();
        }
        if (container && container->DefaultParentColor()) {
            TcxStyleController* c = GetActiveStyleController();
            TColor v;
            // The parent's colour is followed again only if no controller in the chain names a
            // colour, because GetColor would otherwise let the parent's colour hide the
            // controller's.
            if (!c || !c->GetStyle()->InternalGetColor(v))
                container->SetParentColor(true);
        }
    }
    EndUpdate();
}

// ---- TcxContainerStyles ----

TcxContainerStyles::TcxContainerStyles(TPersistent* owner, TcxContainerStyleClass styleClass)
{
    // Created first, since the other three take it as their parent style and keep a pointer to it.
    styles_[csNormal] = styleClass.Create(owner, false, nullptr, csNormal);
    for (TcxContainerStateItem s : {csActive, csDisabled, csHotTrack})
        styles_[s] = styleClass.Create(owner, false, styles_[csNormal], s);
}

TcxContainerStyles::~TcxContainerStyles()
{
    // Freed from the highest index down, so the normal style outlives those that point to it.
    for (int i = 3; i >= 0; --i)
        FreeAndNil(styles_[i]);
}

void TcxContainerStyles::RestoreDefaults()
{
    for (TcxContainerStyle* s : styles_)
        s->RestoreDefaults();
}

void TcxContainerStyles::SetOnChanged(TNotifyEvent handler)
{
    // All four styles report to the same handler; the sender tells which one changed.
    for (TcxContainerStyle* s : styles_)
        s->OnChanged = handler;
}

// ---- TcxStyleController ----

TcxStyleController::TcxStyleController(TComponent* owner) : TComponent(owner) { CreateStyles(); }

// A descendant whose GetStyleClass names another style class calls it again from its own
// constructor (the base constructor cannot reach the override); the first styles go.
void TcxStyleController::CreateStyles()
{
    FreeAndNil(styles_);
    styles_ = GetStylesClass().Create(this, GetStyleClass());
    // Hooked up once the set is complete, so notices raised while the styles are being built do
    // not reach the controller.
    styles_->SetOnChanged(TNotifyEvent(this, &TcxStyleController::StyleChanged));
}

TcxStyleController::~TcxStyleController()
{
    // BeforeDestruction sets styles_ to null, so the teardown runs here only if it has not run
    // already.
    if (styles_)
        BeforeDestruction();
}

void TcxStyleController::BeforeDestruction()
{
    if (!styles_)
        return TComponent::BeforeDestruction();
    // The listeners leave while the styles still exist, because their lookups and rebinding may go
    // through them; then the event is unhooked and the styles are freed.
    LetListenersGo();
    styles_->SetOnChanged({});
    FreeAndNil(styles_);
    TComponent::BeforeDestruction();
}

void TcxStyleController::Withdraw()
{
    // Only the followers are released; the controller's styles stay until it is destroyed.
    LetListenersGo();
    TComponent::Withdraw();
}

// The listeners rebind to the default controller, which removes them from the list.
void TcxStyleController::LetListenersGo()
{
    // Set before the loop, so a change raised during the release is not passed on to listeners
    // that are leaving.
    destruction_ = true;
    for (int i = int(listeners_.size()) - 1; i >= 0; --i) {
        // One callback may take several listeners off the list, so the index is checked again
        // before each use.
        if (i < int(listeners_.size()))
            listeners_[std::size_t(i)]->ControllerFreeNotification(this);
    }
    listeners_.clear();
}

void TcxStyleController::Loaded()
{
    TComponent::Loaded();
    // Listeners are told once more after loading, so they resolve against the values as loaded.
    Changed();
}

void TcxStyleController::AddListener(TcxContainerStyle* style)
{
    // A style is listed at most once, so one change gives it one notification and one removal is
    // enough.
    if (!style || std::find(listeners_.begin(), listeners_.end(), style) != listeners_.end())
        return;
    listeners_.push_back(style);
    // The listener's look and feel follows the controller's from now on, until RemoveListener
    // clears the master.
    style->GetLookAndFeel()->SetMasterLookAndFeel(GetStyle()->GetLookAndFeel());
}

void TcxStyleController::RemoveListener(TcxContainerStyle* style)
{
    // From the end: styles mostly leave in the reverse order they came, each listed once.
    if (!style || !rtl::EraseLast(listeners_, style))
        return;
    style->GetLookAndFeel()->SetMasterLookAndFeel(nullptr);
}

void TcxStyleController::Changed()
{
    (void)vcl::Fire(this, OnStyleChanged, this);
    // The controller's own event has fired by now, even during destruction; only the passing on to
    // listeners stops.
    if (destruction_)
        return;
    // Notifications can bind or unbind styles, so the loop runs over a copy and looks each one up
    // in the live list first: one that has left may already be gone. One that joins meanwhile is
    // not notified in this round.
    const auto listeners = listeners_;
    for (TcxContainerStyle* s : listeners) {
        if (std::find(listeners_.begin(), listeners_.end(), s) != listeners_.end())
            s->ControllerChangedNotification(this);
    }
}

void TcxStyleController::ChangeFontScale(int m, int d)
{
    TcxContainerStyle* normal = GetStyle();
    if (normal->GetAssignedValues() & cxStyleValue(csvFont)) {
        // A controller scales its font once, however many callers ask. With m = 120 and d = 96 a
        // size of 8 becomes 10, and a second call leaves it at 10.
        if (!fontScaled_) {
            fontScaled_ = true;
            TFont* f = normal->GetFont();
            f->SetSize(MulDiv(f->GetSize(), m, d));
        }
    } else if (TcxStyleController* c = normal->GetActiveStyleController()) {
        // With no font of its own, the font in use comes from further up the chain, so the request
        // goes to the controller this one follows, whose own flag keeps a shared font from being
        // scaled twice.
        c->ChangeFontScale(m, d);
    }
}

} // namespace cx
