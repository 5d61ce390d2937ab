// TcxContainer: the refresh pipeline (state, active style, border extent and colours, visible
// bounds, shadow region, frame invalidation), the two-way Color/Font synchronisation with the
// normal style, hot tracking, and the hosting of one inner control (placement and clipping,
// focus, Tab order, keys, its messages, its scroll bars mirrored by the painted ones).
#include "toolkit/controls/cxContainer.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Peer.h"
#include "toolkit/core/dxOffice11.h"

#include <algorithm>

namespace cx {

namespace {
// Pixels the shadow takes off the right and bottom sides. GetBorderExtent adds it and
// GetVisibleBounds subtracts it, so both must go on using this one value.
constexpr int kShadowSize = 3;


// Both tests rely on consecutive message numbers. WM_KEYDOWN, WM_KEYUP and WM_CHAR pass, together
// with their CN_ counterparts, while WM_SYSKEYDOWN lies above WM_CHAR and is left to the base
// window procedure.
bool IsKeyMessage(UINT msg)
{
    return (msg >= WM_KEYDOWN && msg <= WM_CHAR) || (msg >= CN_KEYDOWN && msg <= CN_CHAR);
}
} // namespace

// ---- construction ----

TcxContainer::TcxContainer(TComponent* owner) : TcxControl(owner)
{
    // While this is set, refreshes, style notices and AlignControls return at once, since the
    // styles and the view info they would read are not there yet.
    creating_ = true;
    sizeGripData_.Visible = false;
    styles_ = GetStylesClass().Create(this, GetStyleClass());
    styles_->SetOnChanged(TNotifyEvent(this, &TcxContainer::ContainerStyleChanged));
    // The state and the active style form one cache entry: GetActiveStyle looks the style up again
    // when the view info's state differs from this one.
    containerState_ = {csNormal};
    activeStyle_ = Style();
    viewInfo_ = GetViewInfoClass().Create();
    LookAndFeel()->SetMasterLookAndFeel(Style()->GetLookAndFeel());
    ControlStyle.Include(csCaptureMouse).Include(csSetCaption);
    TabStop = true;
    InitParentColor();
    if (!parentColor_) {
        // The default colour is not a colour the style was given.
        FlagScope guard(ownChange_, true);
        SetColor(clWindow);
    }
    ClearSavedChildControlRegions();
    creating_ = false;
}

void TcxContainer::InitParentColor()
{
    TColor assigned;
    // The parent's colour is followed only if the class asks for it, the container is not hosted
    // in place and the style has no colour of its own. The out value is not used, only the answer
    // whether a colour was found.
    parentColor_ = DefaultParentColor() && !IsInplace() && !Style()->InternalGetColor(assigned);
    if (parentColor_ && Parent())
        Perform(CM_PARENTCOLORCHANGED);
}

void TcxContainer::RecreateStylesAndViewInfo()
{
    // The master look and feel belongs to the normal style, so it is detached before the styles
    // are freed and attached again from the new ones.
    LookAndFeel()->SetMasterLookAndFeel(nullptr);
    styles_->SetOnChanged({});
    FreeAndNil(styles_);
    styles_ = GetStylesClass().Create(this, GetStyleClass());
    styles_->SetOnChanged(TNotifyEvent(this, &TcxContainer::ContainerStyleChanged));
    // The cached pointer still refers to a style of the freed collection and has to be replaced
    // before anything asks for the active style.
    activeStyle_ = Style();
    LookAndFeel()->SetMasterLookAndFeel(Style()->GetLookAndFeel());
    FreeAndNil(viewInfo_);
    viewInfo_ = GetViewInfoClass().Create();
    // The new view info holds no results yet. Clearing the flag makes the next
    // CheckIsViewInfoCalculated run a refresh.
    viewInfoCalculated_ = false;
}

TcxContainer::~TcxContainer()
{
    // A styles_ that is still set means the teardown has not run, because BeforeDestruction clears
    // it as its last step.
    if (styles_)
        BeforeDestruction();
}

void TcxContainer::BeforeDestruction()
{
    // A second call finds the styles gone and runs the base part alone, so nothing is released
    // twice.
    if (!styles_)
        return TcxControl::BeforeDestruction();
    cx::EndMouseTracking(this);
    // The inner control gets its own window procedure back while the container is still whole,
    // before the base teardown and before the view info and styles go.
    SetInnerControl(nullptr);
    TcxControl::BeforeDestruction();
    FreeAndNil(viewInfo_);
    // The notice is disconnected first, so that freeing the styles cannot call
    // ContainerStyleChanged on a container that is half torn down.
    styles_->SetOnChanged({});
    LookAndFeel()->SetMasterLookAndFeel(nullptr);
    FreeAndNil(styles_);
}

void TcxContainer::Loaded()
{
    TcxControl::Loaded();
    SetSize();
    // ContainerStyleChanged ignores notices during loading, so the styles read from the stream are
    // applied here in one go.
    ContainerStyleChanged(Style());
}

void TcxContainer::Notification(TComponent* component, TOperation operation)
{
    TcxControl::Notification(component, operation);
    // An inner control freed elsewhere is simply forgotten. Its window procedure is not put back,
    // as the control is already on its way out.
    if (operation == opRemove && component == innerControl_) {
        innerControl_ = nullptr;
        innerOldWindowProc_ = {};
    }
}

// ---- refreshing ----

bool TcxContainer::CanRefreshContainer() const
{
    return refreshLockCount_ <= 0 && !creating_ && !IsDestroying() && !ControlState.Contains(csDestroyingHandle) &&
           HandleAllocated();
}

// The gate that every refresh passes. A refused one marks the view info as stale, so Paint can
// catch up through CheckIsViewInfoCalculated.
void TcxContainer::RefreshContainer(const TPoint& p, TcxMouseButton button, TShiftState shift, bool isMouseEvent)
{
    if (!styles_ || !CanRefreshContainer()) {
        viewInfoCalculated_ = false;
        return;
    }
    // A refresh reports clicks (a button's click event): a handler may free the container.
    const vcl::Alive alive(this);
    // Steps of the refresh, such as resizing the inner control, can ask for another refresh. With
    // the count above zero that request is refused and only marks the view info stale, and the
    // assignment after DoRefreshContainer then settles the flag.
    ++refreshLockCount_;
    const vcl::UndoScope unlock(alive, [this] { --refreshLockCount_; });
    const bool done = DoRefreshContainer(p, button, shift, isMouseEvent);
    viewInfoCalculated_ = done;
}

// Refresh for callers that have no pointer position at hand: it asks the system for the cursor and
// the shift state. If the window under the cursor does not belong to the container, cxInvalidPoint
// is passed, so a container covered by another window does not turn hot.
void TcxContainer::ShortRefreshContainer(bool isMouseEvent)
{
    TPoint p = cxInvalidPoint;
    if (HandleAllocated()) {
        const TPoint s = InternalGetCursorPos();
        vcl::TWidgetPeer* peer = vcl::PeerAt(s);
        TWinControl* under = peer ? peer->Control() : nullptr;
        if (under && under->HandleAllocated() && IsChildEx(Handle(), under->Handle()))
            p = ScreenToClient(s);
    }
    RefreshContainer(p, cxmbNone, InternalGetShiftState(), isMouseEvent);
}

void TcxContainer::CheckIsViewInfoCalculated()
{
    if (!viewInfoCalculated_)
        ShortRefreshContainer(false);
}

// The order matters: the view info comes first because the later steps read it. SetSize uses its
// client rectangle, AdjustInnerControl its background colour, and SetShadowRegion its border width
// and shadow flag.
bool TcxContainer::DoRefreshContainer(const TPoint& p, TcxMouseButton, TShiftState shift, bool)
{
    // A held mouse button or modifier key makes shift non-empty and so rules out the hot state.
    // The active style asked here is still the one of the previous refresh, since the new state is
    // not known yet.
    CalculateViewInfo(p, shift.Empty() && GetActiveStyle()->GetHotTrack());
    SetSize();
    AdjustInnerControl();
    SetShadowRegion();
    if (innerControl_)
        InternalInvalidate(Handle(), GetControlRect(this), viewInfo_->BorderRect, false);
    else
        TcxControl::InvalidateRect(GetControlRect(this), false);
    // A hot container needs tracking, because it is the end of the tracking that brings the
    // refresh which takes the hot look away.
    if (viewInfo_->ContainerState.Contains(csHotTrack))
        BeginMouseTracking(this, GetBounds(), this);
    return true;
}

// Exactly one of disabled, normal and active is chosen, and the hot flag may be added to it. A
// disabled container can therefore hold {csDisabled, csHotTrack}; InternalGetActiveStyle tests
// disabled first, so the hot flag does not change its style.
void TcxContainer::CalculateContainerState(const TPoint& p, bool mayBeHot)
{
    TcxContainerViewInfo* vi = viewInfo_;
    TcxContainerState state;
    if (!Enabled())
        state = {csDisabled};
    else if (IsDesigning())
        state = {csNormal};
    else if (GetIsFocused())
        state = {csActive};
    else
        state = {csNormal};
    if (mayBeHot && cxRectPtIn(GetVisibleBounds(), p))
        state.Include(csHotTrack);
    // The state is stored before GetActiveStyle is called, as that method compares the view info's
    // state with its cache. Asked earlier, it would give the style of the old state.
    vi->ContainerState = state;
    TcxContainerStyle* active = GetActiveStyle();
    if (!active->GetHotTrack())
        vi->HotState = chsNoHotTrack;
    else if (state.Contains(csActive) || state.Contains(csHotTrack))
        vi->HotState = chsSelected;
    else
        vi->HotState = chsNormal;
    if (vi->NativeStyle) {
        vi->BorderStyle = Style()->GetBorderStyle();
    } else {
        TcxContainerBorderStyle bs = active->GetBorderStyle();
        // Both styles are laid out and drawn as a single border. What sets them apart is the
        // colour, which GetBorderColor picks from the style's own border style, not from this
        // reduced one.
        if (bs == cbsUltraFlat || bs == cbsOffice11)
            bs = cbsSingle;
        vi->BorderStyle = bs;
    }
}

void TcxContainer::CalculateViewInfo(const TPoint& p, bool mayBeHot)
{
    TcxContainerViewInfo* vi = viewInfo_;
    vi->NativeStyle = IsNativeStyle();
    vi->Painter = Style()->GetLookAndFeel()->SkinPainter();
    // BorderStyle still holds the result of the previous refresh here. The width must be read now,
    // because CalculateContainerState overwrites it.
    const int oldWidth = GetContainerBorderWidth(vi->BorderStyle);
    CalculateContainerState(p, mayBeHot);
    // The visible bounds depend on the border style: a thinner border asks for a second pass.
    if (!vi->NativeStyle && GetContainerBorderWidth(vi->BorderStyle) < oldWidth)
        CalculateContainerState(p, mayBeHot);
    // Runs after the state is known, since GetBackgroundNativeState looks at the hot flag in it.
    if (vi->NativeStyle) {
        vi->ThemedObjectType = GetBackgroundThemedObjectType();
        vi->NativePart = GetBackgroundNativePart();
        vi->NativeState = GetBackgroundNativeState();
    }
    vi->Bounds = GetControlRect(this);
    const TRect e = GetBorderExtent();
    // Takes the extent off each side. Bounds of {0, 0, 100, 20} with an extent of {1, 1, 4, 4}
    // (border 1, shadow 3) leave {1, 1, 96, 16}, which is also the client rectangle the inner
    // control fills.
    vi->BorderRect = {vi->Bounds.Left + e.Left, vi->Bounds.Top + e.Top, vi->Bounds.Right - e.Right,
                      vi->Bounds.Bottom - e.Bottom};
    vi->ClientRect = vi->BorderRect;
    // With a skin painter the border counts as one pixel wide, whatever border style is set.
    vi->BorderWidth = vi->Painter ? 1 : GetContainerBorderWidth(vi->BorderStyle);
    vi->Edges = GetActiveStyle()->GetEdges();
    vi->Shadow = HasShadow();
    vi->BorderColor = GetBorderColor();
    vi->SetBackgroundColor(GetBackgroundColor());
}

// Caches the lookup although the method is const. The style is chosen anew only when the container
// state has changed, so code that changes the state has to store it in the view info first.
TcxContainerStyle* TcxContainer::GetActiveStyle() const
{
    if (!(containerState_ == viewInfo_->ContainerState)) {
        containerState_ = viewInfo_->ContainerState;
        activeStyle_ = InternalGetActiveStyle();
    }
    return activeStyle_;
}

// Disabled wins over focused and focused over hot: {csActive, csHotTrack} gives the focused style.
// The hot style is used only if the normal style has hot tracking switched on.
TcxContainerStyle* TcxContainer::InternalGetActiveStyle() const
{
    const TcxContainerState s = viewInfo_->ContainerState;
    if (s.Contains(csDisabled))
        return StyleDisabled();
    if (s.Contains(csActive))
        return StyleFocused();
    if (Style()->GetHotTrack() && s.Contains(csHotTrack))
        return StyleHot();
    return Style();
}

// Space between the control's edge and its client area, per side. A transparent border reserves a
// fixed extent so that the content does not shift when a border appears, except under a skin
// painter.
TRect TcxContainer::GetBorderExtent() const
{
    TRect r{};
    TcxContainerStyle* active = GetActiveStyle();
    if (active->GetTransparentBorder() && !viewInfo_->Painter) {
        r = cxContainerDefaultBorderExtent;
    } else if (!active->HasBorder() || (IsNativeStyle() && Style()->GetBorderStyle() == cbsNone)) {
        r = {};
    } else if (IsNativeStyle()) {
        r = {2, 2, 2, 2};
    } else {
        const int w = GetContainerBorderWidth(viewInfo_->BorderStyle);
        const TcxBorders edges = active->GetEdges();
        // Only the sides present in the edge set take up space. With a width of 1, left and top
        // edges and a shadow, the result is {1, 1, 3, 3}.
        r = {edges & cxBorder(bLeft) ? w : 0, edges & cxBorder(bTop) ? w : 0, edges & cxBorder(bRight) ? w : 0,
             edges & cxBorder(bBottom) ? w : 0};
    }
    if (HasShadow()) {
        r.Right += kShadowSize;
        r.Bottom += kShadowSize;
    }
    return r;
}

TColor TcxContainer::GetBorderColor() const
{
    const TcxContainerState s = viewInfo_->ContainerState;
    TcxContainerStyle* active = GetActiveStyle();
    // An enabled container in the designer counts as highlighted, although GetIsFocused reports no
    // focus there.
    const bool highlighted = s.Contains(csActive) || (s.Contains(csHotTrack) && active->GetHotTrack()) ||
                             (IsDesigning() && Enabled());
    if (viewInfo_->Painter)
        return viewInfo_->Painter->GetContainerBorderColor(highlighted);
    const TcxContainerBorderStyle bs = active->GetBorderStyle();
    // Ordinary border styles take the colour of the active style even when highlighted, since the
    // focused or hot style has already been selected by then.
    if (bs != cbsUltraFlat && bs != cbsOffice11)
        return active->GetBorderColor();
    if (!highlighted)
        return clBtnShadow;
    return bs == cbsOffice11 ? dxOffice11SelectedBorderColor : clHighlight;
}

// Leaves clDefault in an output when the skin has no say in it, and callers test for that value. A
// colour assigned to the normal or the active style beats the skin; for the background, following
// the parent's colour does too.
void TcxContainer::GetColorSettingsByPainter(TColor& background, TColor& textColor) const
{
    background = clDefault;
    textColor = clDefault;
    TcxCustomLookAndFeelPainterClass painter = viewInfo_->Painter;
    if (!painter)
        return;
    TcxContainerStyle* active = GetActiveStyle();
    if (!Style()->IsValueAssigned(csvTextColor) && !active->IsValueAssigned(csvTextColor))
        textColor = painter->DefaultEditorTextColorEx(GetEditStateColorKind());
    if (!parentColor_ && !Style()->IsValueAssigned(csvColor) && !active->IsValueAssigned(csvColor))
        background = painter->DefaultEditorBackgroundColorEx(GetEditStateColorKind());
}

// The hot state plays no part: an enabled container without the focus is inactive even with the
// pointer over it.
TcxEditStateColorKind TcxContainer::GetEditStateColorKind() const
{
    if (!Enabled())
        return esckDisabled;
    return GetIsFocused() ? esckNormal : esckInactive;
}

TColor TcxContainer::GetBackgroundColor() const
{
    TColor background, text;
    GetColorSettingsByPainter(background, text);
    if (background != clDefault)
        return background;
    return GetActiveStyle()->GetColor();
}

bool TcxContainer::IsNativeStyle() const
{
    return AreVisualStylesMustBeUsed(Style()->GetLookAndFeel()->GetNativeStyle(), GetBackgroundThemedObjectType());
}

int TcxContainer::GetBackgroundNativePart() const { return 1; }

// The tests are ordered by rank: disabled, read-only, focused, hot. A focused read-only container
// thus gives 6, not 5.
int TcxContainer::GetBackgroundNativeState() const
{
    if (!Enabled())
        return 4;
    if (IsReadOnly())
        return 6;
    if (GetIsFocused())
        return 5;
    if (viewInfo_->ContainerState.Contains(csHotTrack))
        return 2;
    return 1;
}

// Native drawing excludes the shadow, so the border extent, the visible bounds and the window
// region all leave it out together.
bool TcxContainer::HasShadow() const { return GetActiveStyle()->GetShadow() && !IsNativeStyle(); }

bool TcxContainer::CanHaveTransparentBorder() const
{
    // SetShadowRegion writes the opposite of this condition out in full, while
    // SetVisibleBoundsClipRect calls this method. Both must pass the same value, or a painted copy
    // would be clipped differently from the window.
    return !(IsNativeStyle() && viewInfo_->BorderStyle != cbsNone);
}

// The part of the control that reacts to the pointer: CalculateContainerState tests the cursor
// against it, so the shadow and an invisible border do not make the container hot. In place the
// whole control counts.
TRect TcxContainer::GetVisibleBounds() const
{
    TRect r = GetControlRect(const_cast<TcxContainer*>(this));
    if (IsInplace())
        return r;
    if (HasShadow()) {
        r.Right -= kShadowSize;
        r.Bottom -= kShadowSize;
    }
    const bool transparent = Style()->GetTransparentBorder();
    if (Style()->HasBorder()) {
        if (viewInfo_->NativeStyle) {
            if (transparent && viewInfo_->BorderStyle == cbsNone)
                r = cxRectInflate(r, -2, -2);
        } else if (transparent) {
            // Uses the border style and edges in the view info, which is why CalculateViewInfo
            // repeats the state calculation after the border has become thinner.
            const int w = GetContainerBorderWidth(viewInfo_->BorderStyle);
            r = cxRectInflate(r, w - 2, w - 2);
            InflateRectByBorders(r, w, viewInfo_->Edges);
        }
    } else if (transparent) {
        r = cxRectInflate(r, -2, -2);
    }
    // A control lower than the space taken off would give a rectangle turned upside down. With a
    // height of 2 and a shadow of 3, Bottom becomes -1, and the result is cut to zero height at
    // the top.
    if (r.Bottom < r.Top)
        r = {r.Left, 0, r.Right, 0};
    return r;
}

// Starts from the rectangle inside the border extent and grows it back by the border width, then
// adjusts it for the edges of the active style. The window region and the clip for painted copies
// both start from it.
TRect TcxContainer::GetShadowBounds() const
{
    const TRect e = GetBorderExtent();
    TRect r{e.Left, e.Top, Width() - e.Right, Height() - e.Bottom};
    const int w = viewInfo_->BorderWidth;
    r = cxRectInflate(r, w, w);
    InflateRectByBorders(r, w, GetActiveStyle()->GetEdges());
    return r;
}

void TcxContainer::SetShadowRegion()
{
    if (!HandleAllocated())
        return;
    SetWindowShadowRegion(Handle(), GetShadowBounds(), GetShadowBoundsExtent(),
                          IsNativeStyle() && viewInfo_->BorderStyle != cbsNone, viewInfo_->Shadow, TRect{});
}

void TcxContainer::SetVisibleBoundsClipRect()
{
    const auto region = GetWindowShadowRegion(Handle(), GetShadowBounds(), GetShadowBoundsExtent(),
                                              !CanHaveTransparentBorder(), viewInfo_->Shadow, TRect{});
    if (region)
        Canvas()->SetClipRegion(new TcxRegion(new gdi::Region(*region)), roIntersect);
}

// The skin's text colour is written into the font object that the active style hands out, not into
// a copy. AdjustInnerControl then compares and assigns this font to the inner control.
TFont* TcxContainer::GetVisibleFont()
{
    TFont* f = GetActiveStyle()->GetVisibleFont();
    TColor background, text;
    GetColorSettingsByPainter(background, text);
    if (text != clDefault)
        f->SetColor(text);
    return f;
}

bool TcxContainer::IsStylePropertyPublished(const std::string& name, bool extended) const
{
    if (extended && !Style()->IsExtendedStylePropertyPublished(name))
        return false;
    // A name that stands for no style value is not ruled by the mask below and counts as
    // published.
    TcxContainerStyleValue v;
    if (!Style()->GetStyleValue(name, v))
        return true;
    return (InternalGetNotPublishedStyleValues() & cxStyleValue(v)) == 0;
}

// Calls nest, so clipping of the inner control resumes after as many unlocks as locks. A surplus
// unlock is ignored and does not push the count below zero.
void TcxContainer::LockAlignControls(bool lock)
{
    if (lock)
        ++alignControlsLockCount_;
    else if (alignControlsLockCount_ > 0)
        --alignControlsLockCount_;
}

void TcxContainer::LockPopupMenu(bool lock)
{
    if (lock)
        ++popupMenuLockCount_;
    else if (popupMenuLockCount_ > 0)
        --popupMenuLockCount_;
}

bool TcxContainer::IsMouseTracking() { return cx::IsMouseTracking(this); }

void TcxContainer::EndMouseTracking()
{
    MouseLeave(nullptr);
    // The namespace is spelled out because this method hides the free function of the same name.
    cx::EndMouseTracking(this);
}

// ---- painting ----

void TcxContainer::Paint()
{
    if (!viewInfo_ || IsDestroying())
        return;
    // A refresh refused earlier (no handle yet) left the view info empty: calculate it first.
    CheckIsViewInfoCalculated();
    if (!Canvas()->RectVisible(viewInfo_->Bounds))
        return;
    // During a paint copy the canvas is not that of the control's own window, so the window region
    // does not shape the output and the clip has to be set on the canvas.
    if (ControlState.Contains(csPaintCopy))
        SetVisibleBoundsClipRect();
    viewInfo_->Paint(Canvas());
}

void TcxContainer::CreateParams(TCreateParams& params) { TcxControl::CreateParams(params); }

void TcxContainer::CreateHandle()
{
    TcxControl::CreateHandle();
    // The inner window is created before the refresh, because AlignControls skips a control
    // without a handle and its clipping would not be set.
    if (innerControl_ && CanAllocateHandle(innerControl_))
        innerControl_->HandleNeeded();
    ShortRefreshContainer(false);
}

void TcxContainer::Invalidate()
{
    TcxControl::Invalidate();
    if (innerControl_)
        innerControl_->Invalidate();
}

void TcxContainer::Update()
{
    TcxControl::Update();
    if (innerControl_)
        innerControl_->Update();
}

void TcxContainer::CursorChanged()
{
    TcxControl::CursorChanged();
    if (innerControl_)
        innerControl_->SetCursor(Cursor());
}

TCursor TcxContainer::GetCursor(int x, int y)
{
    // The border and shadow around an inner control always show the arrow.
    if (innerControl_ && !cxRectPtIn(viewInfo_->ClientRect, x, y))
        return crArrow;
    return TcxControl::GetCursor(x, y);
}

TRect TcxContainer::GetClientBounds() const
{
    // The base class can ask for the bounds before the view info is created or after it is freed.
    if (IsDestroying() || !viewInfo_)
        return TcxControl::GetClientBounds();
    return viewInfo_->ClientRect;
}

// ---- styles, colour and font ----

void TcxContainer::ContainerStyleChanged(TObject*)
{
    // Style to control is one half of the synchronisation; ColorChanged and HandleFontChanged are
    // the other. Notices dropped during loading are made up for in Loaded.
    if (creating_ || IsLoading() || IsDestroying())
        return;
    ShortRefreshContainer(false);
    // Marks the colour and font changes below as coming from the style. Without it ColorChanged
    // and HandleFontChanged would write them back into the style, which would raise this notice
    // again.
    FlagScope guard(ownChange_, true);
    // A container that follows its parent keeps that colour unless the style has one assigned. In
    // that case the CM_COLORCHANGED branch of Dispatch, seeing no parent value being applied, also
    // stops following the parent.
    if (!parentColor_ || (Style()->GetAssignedValues() & cxStyleValue(csvColor)))
        SetColor(Style()->GetStyleColor());
    {
        // Keeps the CM_FONTCHANGED branch of Dispatch from clearing parentFont_ for a font that
        // was merely copied from the style. Whether the parent is still followed is decided below,
        // by an assigned font.
        FlagScope keepParentFont(applyingParentValue_, true);
        if (TFont* f = Style()->GetFont(); f && f != Font())
            Font()->Assign(f);
    }
    if (Style()->IsValueAssigned(csvFont))
        parentFont_ = false;
}

void TcxContainer::ColorChanged()
{
    // A change made by the container itself just needs a refresh. A colour set from outside goes
    // into the style, and the style's notice brings it back through ContainerStyleChanged with the
    // flag set.
    if (ownChange_) {
        TcxControl::ColorChanged();
        ShortRefreshContainer(false);
    } else {
        Style()->SetColor(Color());
    }
}

void TcxContainer::HandleFontChanged(TMessage& msg)
{
    // The font came from the style, so nothing is written back. The inner control, its scroll bars
    // and the view info are brought in line with the new font.
    if (ownChange_) {
        TcxControl::Dispatch(msg);
        SetSize();
        SetScrollBarsParameters(false);
        ShortRefreshContainer(false);
        return;
    }
    // One notice, after the flag is back: a font that only mirrors the control's (the parent's,
    // say) must not look assigned to the style change that follows.
    const bool wasAssigned = (Style()->GetAssignedValues() & cxStyleValue(csvFont)) != 0;
    Style()->BeginUpdate();
    Style()->SetFont(Font());
    if (!wasAssigned)
        Style()->ExcludeAssignedValue(csvFont);
    Style()->EndUpdate();
    TcxControl::Dispatch(msg);
}

void TcxContainer::ApplyParentColor()
{
    if (!Parent())
        return;
    // Tells Dispatch that this change comes from the parent. Otherwise the CM_COLORCHANGED it
    // causes would clear parentColor_, and the container would follow its parent just once.
    FlagScope guard(applyingParentValue_, true);
    SetColor(Parent()->Color());
}

void TcxContainer::ApplyParentFont()
{
    if (!Parent())
        return;
    FlagScope guard(applyingParentValue_, true);
    Font()->Assign(Parent()->Font());
}

void TcxContainer::HandleParentColorChanged(TMessage&)
{
    // Read before the parent's colour is applied, since that passes through ColorChanged into
    // Style()->SetColor and would make the colour look assigned.
    const bool wasAssigned = (Style()->GetAssignedValues() & cxStyleValue(csvColor)) != 0;
    if (parentColor_)
        ApplyParentColor();
    // Takes back the assigned mark that mirroring the parent's colour leaves behind. A colour the
    // style really owns keeps its mark, unless the parent is followed.
    if (!wasAssigned || parentColor_)
        Style()->ExcludeAssignedValue(csvColor);
    // Without the assigned mark the style may yield another colour, a default for instance, and
    // the control is then synchronised with it again.
    if (Style()->GetColor() != Color())
        ContainerStyleChanged(Style());
    // A transparent background shows the parent's, so it needs repainting even if the container's
    // own colour stayed the same.
    if (IsTransparentBackground() && !parentColor_)
        Invalidate();
}

void TcxContainer::HandleParentFontChanged(TMessage&)
{
    // The same pattern as for the colour: note whether the font was assigned, apply the parent's
    // font, then remove the mark that mirroring may have left.
    const bool wasAssigned = (Style()->GetAssignedValues() & cxStyleValue(csvFont)) != 0;
    if (parentFont_)
        ApplyParentFont();
    if (!parentFont_)
        Style()->UpdateFont();
    if (!wasAssigned || parentFont_)
        Style()->ExcludeAssignedValue(csvFont);
}

void TcxContainer::SetParentColor(bool value)
{
    if (parentColor_ == value)
        return;
    // Switching on fetches the parent's colour at once. Switching off leaves the current colour in
    // place, and later changes of the parent are no longer copied.
    parentColor_ = value;
    if (value && Parent())
        Perform(CM_PARENTCOLORCHANGED);
}

void TcxContainer::SetParentFont(bool value)
{
    if (parentFont_ == value)
        return;
    parentFont_ = value;
    if (value && Parent())
        Perform(CM_PARENTFONTCHANGED);
}

void TcxContainer::SetParent(TWinControl* parent)
{
    TcxControl::SetParent(parent);
    if (!parent || IsDestroying())
        return;
    // A new parent can have another colour and font, so each value that follows the parent is
    // fetched again.
    if (parentColor_)
        Perform(CM_PARENTCOLORCHANGED);
    if (parentFont_)
        Perform(CM_PARENTFONTCHANGED);
}

void TcxContainer::ChangeScale(int m, int d)
{
    // Equal factors change nothing. Otherwise each bound is multiplied by m and divided by d: a
    // width of 100 with m = 144 and d = 96 becomes 150.
    if (m == d)
        return;
    const bool scaleFont = Style()->IsValueAssigned(csvFont);
    {
        // Unless the parent's font is followed, changes that arise while the bounds are set count
        // as the container's own and do not reach the style.
        FlagScope guard(ownChange_, !parentFont_);
        SetBounds(MulDiv(Left(), m, d), MulDiv(Top(), m, d), MulDiv(Width(), m, d), MulDiv(Height(), m, d));
    }
    if (!scaleFont)
        return;
    // A font in the style's own assigned values is scaled directly. If IsValueAssigned found it
    // but the style's own values lack it, its size is left alone, except during loading, when the
    // active style controller is asked to scale.
    if (Style()->GetAssignedValues() & cxStyleValue(csvFont))
        Font()->SetSize(MulDiv(Font()->GetSize(), m, d));
    else if (IsLoading())
        if (TcxStyleController* c = Style()->GetActiveStyleController())
            c->ChangeFontScale(m, d);
}

// ---- other refresh triggers ----

void TcxContainer::Resize()
{
    TcxControl::Resize();
    ShortRefreshContainer(false);
}

void TcxContainer::FocusChanged()
{
    TcxControl::FocusChanged();   // OnFocusChanged may free the container
    ShortRefreshContainer(false);
}

void TcxContainer::EnabledChanged()
{
    // The painted scroll bars are child controls with an enabled state of their own, so the
    // container's state is handed down to them.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* bar = dynamic_cast<TcxScrollBar*>(Controls(i)))
            bar->SetEnabled(Enabled());
    ShortRefreshContainer(false);
}

// ---- mouse and hot tracking ----

void TcxContainer::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxControl::MouseDown(button, shift, x, y);
    if (IsDestroying())
        return;
    // A press over the container sees the pointer there as a move does. The hover tracking may
    // have ended while the pointer rested on it (its timer found the pointer elsewhere, or a list
    // opened and closed over it), and no new entry comes for a pointer the window system still
    // counts as inside: without this, no press would reach the container's buttons (a drop-down
    // button would open nothing) until the pointer moved.
    if (!IsMouseTracking() && cxRectPtIn(GetBounds(), TPoint{x, y}))
        BeginMouseTracking(this, GetBounds(), this);
    // The button goes along with the refresh, which is how a press reaches the parts of the
    // container that react to clicks.
    if (IsMouseTracking())
        RefreshContainer({x, y}, ButtonTocxButton(button), shift, true);
}

void TcxContainer::MouseMove(TShiftState shift, int x, int y)
{
    TcxControl::MouseMove(shift, x, y);
    if (IsDestroying())
        return;
    RefreshContainer({x, y}, cxmbNone, shift, true);
    BeginMouseTracking(this, GetBounds(), this);
}

void TcxContainer::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxControl::MouseUp(button, shift, x, y);
    if (IsDestroying())
        return;
    RefreshContainer({x, y}, ButtonTocxButton(button), shift, true);
}

void TcxContainer::MouseEnter(TControl* control)
{
    TcxControl::MouseEnter(control);   // OnMouseEnter may free the container
    ShortRefreshContainer(true);
    BeginMouseTracking(this, GetBounds(), this);
}

void TcxContainer::MouseLeave(TControl* control)
{
    TcxControl::MouseLeave(control);
    ShortRefreshContainer(true);
    cx::EndMouseTracking(this);
}

void TcxContainer::DoContextPopup(TPoint mousePos, bool& handled)
{
    // The position (-1, -1) means that the menu was asked for from the keyboard, so there is no
    // point to test. In the refused case handled is set, which keeps the menu from opening.
    if (!IsPopupMenuLocked() && ((mousePos.X == -1 && mousePos.Y == -1) || CanShowPopupMenu(mousePos)))
        TcxControl::DoContextPopup(mousePos, handled);
    else
        handled = true;
}

// ---- messages ----

void TcxContainer::WndProc(TMessage& msg)
{
    switch (msg.Msg) {
    case WM_SETFOCUS:
        if (!Visible())
            return;
        break;
    case WM_NCCALCSIZE:
        // Resizing during a refresh, or in SetSize, which raises the same count, would otherwise
        // start the base class's frame calculation in the middle of it.
        if (refreshLockCount_ > 0) {
            msg.Result = 0;
            return;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // With automatic dragging the press starts a drag and goes no further, so MouseDown and
        // its refresh do not run for it.
        if (DragMode == dmAutomatic && !IsDesigning()) {
            BeginPlatformDrag();
            return;
        }
        break;
    default:
        // Keys sent to the container's own window are passed on to the inner control.
        // InnerControlHook offers them to the container's key handlers there, so they must not
        // also be handled here.
        if (IsKeyMessage(msg.Msg) && innerControl_ && innerControl_->HandleAllocated()) {
            msg.Result = vcl::SendMessage(innerControl_->Handle(), msg.Msg, msg.WParam, msg.LParam);
            return;
        }
        break;
    }
    TcxControl::WndProc(msg);
}

void TcxContainer::Dispatch(TMessage& msg)
{
    switch (msg.Msg) {
    case CM_COLORCHANGED:
        // A colour that does not come from the parent ends following the parent. The message then
        // still goes to the base class.
        if (!applyingParentValue_)
            parentColor_ = false;
        break;
    case CM_FONTCHANGED:
        if (!applyingParentValue_)
            parentFont_ = false;
        return HandleFontChanged(msg);
    case CM_PARENTCOLORCHANGED: return HandleParentColorChanged(msg);
    case CM_PARENTFONTCHANGED: return HandleParentFontChanged(msg);
    case CM_ENABLEDCHANGED:
        TcxControl::Dispatch(msg);
        EnabledChanged();
        return;
    case CM_CTL3DCHANGED:
    case CM_SYSCOLORCHANGE:
        TcxControl::Dispatch(msg);
        ShortRefreshContainer(false);
        return;
    case CM_SHORTREFRESHCONTAINER: ShortRefreshContainer(false); return;
    case CM_UPDATESCROLLBARS: SetScrollBarsParameters(false); return;
    case WM_WINDOWPOSCHANGED:
        TcxControl::Dispatch(msg);
        // With a transparent background the picture depends on what lies behind the container, so
        // a move needs a refresh even at the same size.
        if (IsTransparentBackground() && !IsDestroying())
            ShortRefreshContainer(false);
        return;
    case WM_NCPAINT: msg.Result = 0; return;
    case WM_SETFOCUS: return HandleSetFocus(msg);
    case WM_KILLFOCUS: return HandleKillFocus(msg);
    default: break;
    }
    TcxControl::Dispatch(msg);
}

// ---- the inner control ----

void TcxContainer::SetInnerControl(TWinControl* value)
{
    if (innerControl_ == value)
        return;
    // The previous control is released completely, with its own window procedure restored, before
    // the new one is taken over.
    if (innerControl_) {
        innerControl_->RemoveFreeNotification(this);
        innerControl_->WindowProc = innerOldWindowProc_;
        innerOldWindowProc_ = {};
    }
    innerControl_ = value;
    if (value) {
        // Asks for the opRemove notice, so that Notification can drop the pointer when the control
        // is freed by somebody else.
        value->FreeNotification(this);
        innerOldWindowProc_ = value->WindowProc;
        const vcl::Alive alive(this);
        // The closure holds its own copy. The member is overwritten as soon as another inner
        // control is set, and is gone together with the container, while a message may still
        // arrive through the closure.
        const auto oldProc = innerOldWindowProc_;
        value->WindowProc = rtl::Event<void(TMessage&)>([this, alive, value, oldProc](TMessage& m) {
            // Locals only from here: restoring the window procedure destroys this closure.
            TcxContainer* self = this;
            TWinControl* inner = value;
            const auto proc = oldProc;
            if (const vcl::Alive containerAlive = alive; !containerAlive)
                return proc.Assigned() ? proc(m) : inner->WndProc(m);
            self->InnerControlHook(inner, proc, m);
        });
        RealignInnerControl();
    }
}

// Watches what reaches the inner control: keys go to the container first, moves and sizes
// re-clip it, focus changes refresh the container's state.
void TcxContainer::InnerControlHook(TWinControl* inner, const rtl::Event<void(TMessage&)>& innerProc, TMessage& m)
{
    const vcl::Alive alive(this);
    const vcl::Alive innerAlive(inner);
    // The container lets go of a control on its way out (or freed meanwhile): only its own
    // window procedure then.
    auto gone = [&] { return !alive || !innerAlive || IsDestroying() || innerControl_ != inner; };
    if (gone())
        return innerProc.Assigned() ? innerProc(m) : inner->WndProc(m);
    // Here the system keys are included, unlike in IsKeyMessage. The container's handlers see the
    // key first and can replace it or take it by setting it to zero.
    if (m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN || m.Msg == WM_KEYUP || m.Msg == WM_SYSKEYUP) {
        std::uint16_t key = std::uint16_t(m.WParam);
        const TShiftState shift = KeyDataToShiftState(m.LParam);
        const bool down = m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN;
        if (down)
            KeyDown(key, shift);
        else
            KeyUp(key, shift);
        // Only the inner control is checked: if a handler freed the container but not the control,
        // the control still gets its message.
        if (!innerAlive)
            return;
        if (key == 0) {
            if (down)
                DropCharactersOfTakenKey(inner);
            m.Result = 0;
            return;
        }
        // The handler may have replaced the key, and the control has to see the new one.
        m.WParam = key;
    } else if (m.Msg == WM_CHAR) {
        char16_t ch = char16_t(m.WParam);
        KeyPress(ch);
        if (!innerAlive)
            return;
        if (ch == 0) {
            m.Result = 0;
            return;
        }
        m.WParam = ch;
    }
    if (innerProc.Assigned())
        innerProc(m);
    else
        inner->WndProc(m);
    // The message just handled may have freed either side or replaced the inner control, in which
    // case there is nothing left to refresh.
    if (gone())
        return;
    switch (m.Msg) {
    case WM_WINDOWPOSCHANGED:
    case WM_SIZE:
    case WM_MOVE: RealignInnerControl(); break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: FocusChanged(); break;   // its handlers may free the container
    default: break;
    }
}

// The WM_CHAR of a pressed key may already be waiting in the queue when its key message is
// handled. Hosted in place, it is removed, so a key taken by the container does not still type its
// character.
void TcxContainer::DropCharactersOfTakenKey(TWinControl* target)
{
    if (IsInplace() && target && target->HandleAllocated())
        KillMessages(target->Handle(), WM_CHAR, WM_CHAR);
}

// Re-clips the inner control but does not move it: AlignControls sets a window region from the
// client bounds. SetSize is the method that places the control.
void TcxContainer::RealignInnerControl()
{
    if (!innerControl_)
        return;
    TRect r = GetClientBounds();
    AlignControls(innerControl_, r);
}

bool TcxContainer::InnerControlDefaultHandler(TMessage& message)
{
    if (!innerControl_ || IsDestroying())
        return false;
    return DoInnerControlDefaultHandler(message);
}

bool TcxContainer::DoInnerControlDefaultHandler(TMessage& message)
{
    if (message.Msg == WM_CONTEXTMENU) {
        // The container answers the request in place of the inner control. A zero result means it
        // was not handled, and the control may go on with its own processing.
        message.Result = Perform(WM_CONTEXTMENU, message.WParam, message.LParam);
        return message.Result != 0;
    }
    // The repaint on composition glass: the platform has no composition, so nothing is posted.
    return false;
}

bool TcxContainer::InnerControlMenuHandler(TMessage& message)
{
    if (message.Msg != CN_KEYDOWN && message.Msg != CN_SYSKEYDOWN)
        return false;
    if (!IsMenuKey(message))
        return false;
    // A result of 1 tells the sender of the CN_ message that the key is wanted here, so it is not
    // used up as a dialog key.
    message.Result = 1;
    return true;
}

void TcxContainer::InnerControlWndProc(TMessage& message)
{
    if (InnerControlWindowMethod)
        InnerControlWindowMethod(message);
}

void TcxContainer::UpdateScrollBarsParameters()
{
    // Posted, not done at once, so the bars are read after the inner control has finished what it
    // is doing. Dispatch answers the message with SetScrollBarsParameters.
    if (!IsDestroying() && HandleAllocated() && innerControl_)
        vcl::PostMessage(Handle(), CM_UPDATESCROLLBARS);
}

void TcxContainer::SafeSelectionFocusInnerControl()
{
    if (innerControl_ && innerControl_->CanFocus())
        innerControl_->SetFocus();
}

// Sizes the inner control to the client rectangle; the container's own size is not touched. Equal
// bounds return early, which spares the control needless move and size messages.
void TcxContainer::SetSize()
{
    if (!innerControl_ || !viewInfo_)
        return;
    const TRect& c = viewInfo_->ClientRect;
    if (innerControl_->BoundsRect() == c)
        return;
    // Messages caused by the new bounds lead back to refresh requests. They are refused while the
    // count is raised.
    ++refreshLockCount_;
    innerControl_->SetBounds(c.Left, c.Top, c.Width(), c.Height());
    --refreshLockCount_;
}

void TcxContainer::AdjustInnerControl()
{
    if (!innerControl_)
        return;
    innerControl_->SetColor(viewInfo_->BackgroundColor);
    TFont* f = GetVisibleFont();
    TFont* innerFont = innerControl_->Font();
    // Assigns only on a real difference in the logical font or the colour. An assignment on every
    // refresh would notify the inner control of a font change each time.
    if (innerFont->GetHandle().lf != f->GetHandle().lf || innerFont->GetColor() != f->GetColor())
        innerFont->Assign(f);
}

// Clips in place of aligning: a window control gets a region that hides whatever reaches beyond
// rect. Scroll bars and other internal controls are left alone, as are controls without a handle,
// since a region needs a window.
void TcxContainer::AlignControls(TControl* control, TRect& rect)
{
    if (IsContainerClass() || IsAlignControlsLocked() || IsInternalControl(control) || !control || creating_)
        return;
    auto* w = dynamic_cast<TWinControl*>(control);
    if (!w || !w->HandleAllocated())
        return;
    TcxContainerInnerControlBounds bounds;
    GetInnerControlBounds(rect, control, bounds);
    if (IsInnerControlBoundsChanged(control, bounds)) {
        SetWindowRegion(w, bounds);
        SaveInnerControlBounds(control, bounds);
    }
}

// Finds the visible part in the control's own coordinates. For r = {0, 0, 90, 20} and a control at
// {-5, 0, 95, 20}, the whole is {0, 0, 100, 20}, Left becomes 5 and Right 100 - 5 = 95, giving {5,
// 0, 95, 20}.
void TcxContainer::GetInnerControlBounds(const TRect& r, TControl* control, TcxContainerInnerControlBounds& bounds) const
{
    if (!control) {
        bounds.IsEmpty = true;
        return;
    }
    bounds.IsEmpty = false;
    const TRect whole{0, 0, control->Width(), control->Height()};
    TRect rect = whole;
    const TRect b = control->BoundsRect();
    if (b.Left < r.Left)
        rect.Left = r.Left - b.Left;
    if (b.Top < r.Top)
        rect.Top = r.Top - b.Top;
    if (r.Right < b.Right)
        rect.Right -= b.Right - r.Right;
    if (r.Bottom < b.Bottom)
        rect.Bottom -= b.Bottom - r.Bottom;
    bounds.Rect = rect;
    // IsEmpty here means that nothing has to be cut off, not that the rectangle has no area.
    if (rect == whole)
        bounds.IsEmpty = true;
}

bool TcxContainer::IsInnerControlBoundsChanged(TControl* control, const TcxContainerInnerControlBounds& bounds) const
{
    // Bounds are remembered for the inner control alone, so for another control there is nothing
    // to compare with and the region is set again.
    if (control != innerControl_)
        return true;
    if (innerControlBounds_.IsEmpty && bounds.IsEmpty)
        return false;
    if (innerControlBounds_.IsEmpty != bounds.IsEmpty)
        return true;
    return !(innerControlBounds_.Rect == bounds.Rect);
}

void TcxContainer::SaveInnerControlBounds(TControl* control, const TcxContainerInnerControlBounds& bounds)
{
    if (control == innerControl_)
        innerControlBounds_ = bounds;
}

// ---- focus ----

bool TcxContainer::GetIsFocused() const
{
    if (IsDesigning() || ControlState.Contains(csDestroyingHandle))
        return false;
    // The focus of the inner control counts as the container's. The focused style, the border
    // highlight and the Tab handling all rest on this.
    return Focused() || (innerControl_ && innerControl_->HandleAllocated() && innerControl_->Focused());
}

bool TcxContainer::MayFocus() const
{
    return !(innerControl_ && innerControl_->HandleAllocated() && innerControl_->Focused());
}

bool TcxContainer::CanFocusOnClick()
{
    if (innerControl_ && innerControl_->HandleAllocated() && innerControl_->Focused())
        return false;
    // While a press is being forwarded by ForwardInnerMouseDown, the click belongs to the inner
    // control and must not pull the focus to the container's window.
    return !InnerControlMouseDown && TcxControl::CanFocusOnClick();
}

void TcxContainer::SetFocus()
{
    if (IsDesigning() || GetIsFocused())
        return;
    TcxControl::SetFocus();
    if (!innerControl_ || !innerControl_->HandleAllocated())
        return;
    // The focus is passed on only if it really landed on the container, as a focus handler may
    // have sent it elsewhere.
    if (HandleAllocated() && ::GetFocus() == Handle()) {
        SafeSelectionFocusInnerControl();
        // The focus change runs handlers, and one of them may have removed the inner control.
        if (!innerControl_)
            return;
        // Makes the inner control the form's active control, the condition GetTabOrderList checks
        // before it lets the control stand in for the container.
        if (TCustomForm* form = GetParentForm(); form && innerControl_->CanFocus())
            form->FocusControl(innerControl_);
    }
}

void TcxContainer::HandleSetFocus(TMessage& msg)
{
    if (IsDestroying() || !HandleAllocated() || !innerControl_ || !innerControl_->HandleAllocated())
        return TcxControl::Dispatch(msg);
    // For WM_SETFOCUS, WParam holds the window that loses the focus. Focus moving between the two
    // windows stays inside the container, so the base class gets no notice of an entry.
    if (reinterpret_cast<HWND>(msg.WParam) == innerControl_->Handle()) {
        // The focus came back from the inner control (the form moving it on): no notice.
        msg.Msg = 0;
        msg.Result = 0;
        return;
    }
    TcxControl::Dispatch(msg);   // OnEnter may free the container
    if (innerControl_ && innerControl_->CanFocus())
        innerControl_->SetFocus();
}

void TcxContainer::HandleKillFocus(TMessage& msg)
{
    // For WM_KILLFOCUS, WParam holds the window that receives the focus. If that is the inner
    // control, the container has not been left, and the message is cleared in the same way as in
    // HandleSetFocus.
    if (innerControl_ && innerControl_->HandleAllocated() &&
        reinterpret_cast<HWND>(msg.WParam) == innerControl_->Handle()) {
        msg.Msg = 0;
        msg.Result = 0;
        return;
    }
    TcxControl::Dispatch(msg);
}

void TcxContainer::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TcxControl::KeyDown(key, shift);   // OnKeyDown may free the container
    if (key != VK_TAB || !GetIsFocused() || shift.Contains(ssCtrl) || shift.Contains(ssAlt) ||
        !CanContainerHandleTabs())
        return;
    // Zero marks the key as taken, so InnerControlHook does not pass the Tab on to the inner
    // control, where it could be typed as text.
    key = 0;
    if (TCustomForm* form = GetParentForm())
        form->SelectNext(form->ActiveControl(), !shift.Contains(ssShift), true);
    // With no other control to go to, the focus can end up on the container's own window. It is
    // then handed back to the inner control.
    if (HandleAllocated() && ::GetFocus() == Handle() && innerControl_)
        innerControl_->SetFocus();
}

void TcxContainer::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    if (IsContainerClass())
        return TcxControl::GetTabOrderList(list);
    TCustomForm* form = GetParentForm();
    if (form && innerControl_ && form->ActiveControl() == innerControl_ && form->ActiveControl() != this &&
        CanFocus()) {
        // The form looks for its active control in this list to find the next one. While that is
        // the inner control, it takes the container's place, since the container alone would not
        // be recognised as the current position.
        list.push_back(innerControl_);
        auto it = std::find(list.begin(), list.end(), static_cast<const TWinControl*>(this));
        if (it != list.end())
            list.erase(it);
    }
}

// ---- the inner control's scroll bars ----

bool TcxContainer::GetScrollBarInfo(TcxScrollBarInfo& info, TScrollBarKind kind) const
{
    if (IsDestroying() || !Parent() || !HandleAllocated() || !innerControl_ || !innerControl_->HandleAllocated())
        return false;
    return cxGetScrollBarInfo(innerControl_->Handle(), kind == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL, info);
}

// A bar that the system reports as invisible or off screen has no position worth copying.
// AdjustScrollBarPosition then hides the painted one.
bool TcxContainer::IsAdjustingScrollBarPositionNeeded(const TcxScrollBarInfo& info) const
{
    return (info.rgstate & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
}

bool TcxContainer::GetScrollBarEnabled(TcxControlScrollBar* scrollBar, const TcxScrollBarInfo& info) const
{
    return scrollBar->Parent() && scrollBar->Parent()->Enabled() && (info.rgstate & STATE_SYSTEM_UNAVAILABLE) == 0;
}

TRect TcxContainer::GetScrollBarBounds(const TRect& scrollBarRect) const
{
    const TPoint p = ScreenToClient({scrollBarRect.Left, scrollBarRect.Top});
    const int w = scrollBarRect.Width(), h = scrollBarRect.Height();
    // A bar that starts left of or above the container, or is larger than it, gives an empty
    // rectangle. AdjustScrollBarPosition reads the zero width as a sign to hide the painted bar.
    if (p.X < 0 || p.Y < 0 || w > Width() || h > Height())
        return {};
    return {p.X, p.Y, p.X + w, p.Y + h};
}

void TcxContainer::SetScrollBarVisible(TcxControlScrollBar* scrollBar, bool visible)
{
    scrollBar->Data.Visible = visible;
    scrollBar->SetVisible(visible);
    // The painted bar has to lie above the inner control, whose own bar it covers.
    if (visible && Parent())
        MoveChildToFront(scrollBar);
}

void TcxContainer::AdjustScrollBarPosition(TcxControlScrollBar* scrollBar)
{
    TcxScrollBarInfo info;
    if (!GetScrollBarInfo(info, scrollBar->Kind()) || !IsAdjustingScrollBarPositionNeeded(info)) {
        SetScrollBarVisible(scrollBar, false);
        return;
    }
    scrollBar->SetEnabled(GetScrollBarEnabled(scrollBar, info));
    const TRect r = GetScrollBarBounds(info.rcScrollBar);
    scrollBar->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    // Shown last, so that the bar does not appear at its old place or in its old enabled state.
    SetScrollBarVisible(scrollBar, r.Width() > 0 && r.Height() > 0);
}

// With skipPlacement the bars keep their position and visibility, and only the range, position and
// page are read again.
void TcxContainer::SetScrollBarsParameters(bool skipPlacement)
{
    if (!innerControl_ || !NeedsScrollBars() || IsDestroying() || !UsecxScrollBars() || scrollBarsUpdating_)
        return;
    if (!HScrollBar() || !VScrollBar())
        return;
    // Moving and showing the bars can cause messages that lead back here. The flag makes such a
    // nested call return at once.
    FlagScope updating(scrollBarsUpdating_, true);
    for (TcxControlScrollBar* bar : {HScrollBar(), VScrollBar()}) {
        if (!skipPlacement)
            AdjustScrollBarPosition(bar);
        if (!bar->Visible())
            continue;
        TcxScrollInfo si;
        if (!innerControl_->HandleAllocated() || !cxGetScrollInfo(innerControl_->Handle(), bar->Kind(), si))
            continue;
        int page = int(si.nPage);
        // The page is limited to the upper end of the range: with nMax = 10 and nPage = 25 the bar
        // gets a page of 10.
        if (page > si.nMax)
            page = si.nMax;
        bar->SetScrollParams(si.nMin, si.nMax, si.nPos, page, true);
    }
    TcxContainerSizeGripData grip;
    // The grip fills the corner between two visible bars, and only for inner controls that
    // implement IcxContainerInnerControl.
    grip.Visible = HScrollBar()->Visible() && VScrollBar()->Visible() && innerControl_->HandleAllocated() &&
                   dynamic_cast<IcxContainerInnerControl*>(innerControl_) != nullptr;
    if (grip.Visible)
        grip.Bounds = GetSizeGripRect(this);
    // Filled only when the grip appears or moves, so an update that merely scrolls does not paint
    // it again.
    if (grip.Visible && (!sizeGripData_.Visible || !(grip.Bounds == sizeGripData_.Bounds)))
        cxFillSizeGrip(this, grip.Bounds);
    sizeGripData_ = grip;
}

// ---- mouse input of inner controls ----

namespace {
// The container's own handlers are protected; an inner control stands in for the system.
struct InnerInputAccess : TcxContainer {
    using TcxContainer::Click;
    using TcxContainer::DblClick;
    using TcxContainer::MouseDown;
    using TcxContainer::MouseMove;
    using TcxContainer::MouseUp;
};
} // namespace

// Coordinates are turned from the inner control's into the container's by adding its position: x =
// 5 in a control at Left = 2 becomes 7. The member pointers taken through InnerInputAccess have
// type TcxContainer, which is what lets these functions call protected handlers on any container.
void ForwardInnerMouseDown(TcxContainer* container, TControl* inner, TMouseButton button, TShiftState shift, int x, int y)
{
    if (!container)
        return;
    container->InnerControlMouseDown = true;
    // Clears the mark on every way out, but not if a mouse handler has freed the container.
    const vcl::UndoScope unmark(container, [container] { container->InnerControlMouseDown = false; });
    (container->*(&InnerInputAccess::MouseDown))(button, shift, x + inner->Left(), y + inner->Top());
}

// Needs no mark like the one for a press, as CanFocusOnClick concerns clicks alone. Without a
// container the call does nothing.
void ForwardInnerMouseMove(TcxContainer* container, TControl* inner, TShiftState shift, int x, int y)
{
    if (container)
        (container->*(&InnerInputAccess::MouseMove))(shift, x + inner->Left(), y + inner->Top());
}

void ForwardInnerMouseUp(TcxContainer* container, TControl* inner, TMouseButton button, TShiftState shift, int x, int y)
{
    if (container)
        (container->*(&InnerInputAccess::MouseUp))(button, shift, x + inner->Left(), y + inner->Top());
}

void ForwardInnerClick(TcxContainer* container)
{
    if (container)
        (container->*(&InnerInputAccess::Click))();
}

void ForwardInnerDblClick(TcxContainer* container)
{
    if (container)
        (container->*(&InnerInputAccess::DblClick))();
}

} // namespace cx
