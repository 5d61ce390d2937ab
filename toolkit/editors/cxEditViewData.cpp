/*
 * Turns an editor's properties, style, bounds and mouse position into a filled view info that
 * painting can use, and measures how large an editor needs to be. Calculate settles state and
 * frame first, then colours and borders, then lays out the buttons and gives them states, and
 * finally takes the client rectangle from what is left. The view info also carries memory between
 * calls, since the previous frame width and button states influence the next result. Measuring
 * runs the same calculation over unbounded bounds and adds the content size to the part that does
 * not depend on content. The properties' methods at the end create short-lived view data for
 * callers that have none.
 */
#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <set>

#include "platform/rtl/LoopFrees.h"
#include "platform/vcl/MessageQueue.h"
#include "toolkit/core/cxDWMApi.h"
#include "toolkit/editors/cxEditViewInfo.h"

namespace cx {

namespace {

bool RectHasNonZero(const TRect& r) { return r.Left != 0 || r.Top != 0 || r.Right != 0 || r.Bottom != 0; }

TShiftState LeftShift() { return TShiftState{ssLeft}; }
TShiftState LeftDoubleShift() { return TShiftState{ssLeft} + TShiftState{ssDouble}; }

} // namespace

// The style is kept twice because Calculate may replace style_ with the edit's active style.
// baseStyle_ stays as passed and is what decides NativeStyle.
TcxCustomEditViewData::TcxCustomEditViewData(TcxCustomEditProperties* properties, TcxCustomEditStyle* style,
                                             bool isInplace)
    : isInplace_(isInplace), properties_(properties), style_(style), baseStyle_(style)
{
    // C++ does not dispatch to a descendant's overrides from here: the properties' CreateViewData
    // fills the cache again once the object is whole.
    Initialize();
    ExtraColor1 = ExtraColor2 = clDefault;
    InitCacheData();
    // Made for a drawing and dropped by the next: a modal loop destroys the ones its turns drop.
    rtl::NoteMade(this);
}

TcxCustomEditViewData::~TcxCustomEditViewData() = default;

void TcxCustomEditViewData::Initialize()
{
    ContentOffset = cxNullRect;
    Enabled = true;
}

// Calculate refreshes just the visible button count of these values. After a change of alignment
// or look and feel, this has to run again before the next calculation.
void TcxCustomEditViewData::InitCacheData()
{
    VisibleButtonCount = properties_->Buttons()->VisibleCount();
    HorzAlignment = properties_->Alignment()->Horz();
    VertAlignment = properties_->Alignment()->Vert();
    NativeStyle = IsNativeStyle(baseStyle_->GetLookAndFeel());
    InitEditContentParams(editContentParams_);
}

// ---- the calculation --------------------------------------------------------------------------

void TcxCustomEditViewData::Calculate(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                      TcxMouseButton button, TShiftState shift, TcxCustomEditViewInfo* viewInfo,
                                      bool isMouseEvent)
{
    TcxCustomEditViewInfo* v = viewInfo;
    // Read before the state step overwrites it: this is the frame left in the view info by the
    // previous calculation.
    const int previousBorderWidth = GetContainerBorderWidth(v->BorderStyle);
    auto stateStep = [&] {
        // The state is copied into containerState_ and isActiveOrHot_ as well, because
        // GetBorderColor and the button transparency read it from there.
        v->ContainerState = GetContainerState(bounds, p, button, shift, isMouseEvent);
        containerState_ = v->ContainerState;
        isActiveOrHot_ = v->ContainerState.Contains(csActive) || v->ContainerState.Contains(csHotTrack);
        if (IsDesigning || isInplace_ || !style_->GetHotTrack())
            v->HotState = chsNoHotTrack;
        else
            v->HotState = isActiveOrHot_ ? chsSelected : chsNormal;
        // The active style has to be in place before the border style is read below, since
        // GetBorderStyle asks style_.
        if (Edit)
            if (TcxCustomEditStyle* active = Edit->GetEditActiveStyle())
                style_ = active;
        v->EditBorderStyle = isInplace_ || !NativeStyle ? GetBorderStyle() : BaseStyle()->GetBorderStyle();
        v->BorderStyle = TcxContainerBorderStyle(v->EditBorderStyle);
    };
    stateStep();
    // A thinner frame may leave the mouse outside: the state is taken again with the new frame.
    if (!isInplace_ && !NativeStyle && GetContainerBorderWidth(v->BorderStyle) < previousBorderWidth)
        stateStep();

    v->EditProperties = properties_;
    VisibleButtonCount = properties_->Buttons()->VisibleCount();
    // Bounds reaching MaxInt are a measurement: buttons stretched over them would make the
    // editor measure MaxInt wide (and overflow what is added to it), so they keep their widths.
    const bool measuring = bounds.Right == INT_MAX;
    // In place, any view style other than normal gives a row of buttons alone; a standalone editor
    // needs bvsButtonsOnly for that.
    if (isInplace_)
        buttonsOnly_ = !measuring && properties_->ButtonsViewStyle() != bvsNormal;
    else
        buttonsOnly_ = !measuring && properties_->ButtonsViewStyle() == bvsButtonsOnly;

    editBounds_ = bounds;
    v->Edit = Edit;
    v->Painter = style_->GetLookAndFeel()->SkinPainter();
    v->Bounds = bounds;
    v->Enabled = Enabled;
    v->Focused = InternalFocused();
    v->HasBackground = Edit && Edit->HasBackground();
    TWinControl* inner = Edit ? Edit->GetInnerEditControl() : nullptr;
    v->HasInnerEdit = inner && inner->Visible();
    v->IsDBEditPaintCopyDrawing = Edit && Edit->IsDBEditPaintCopyDrawing();
    v->IsContainerInnerControl = Edit && Edit->IsContainerInnerControl();
    v->IsDesigning = IsDesigning;
    v->IsInplace = isInplace_;
    v->IsSelected = IsSelected;
    v->PaintOptions = GetPaintOptions();
    v->Edges = style_->GetEdges();
    v->Font = style_->DirectAccessMode() ? style_->GetFont() : style_->GetVisibleFont();
    v->Shadow = !isInplace_ && HasShadow();
    v->Data = HostValue;

    // This must come before the buttons, which copy NativeStyle and BackgroundColor from the view
    // info. The painter and HasBackground were set above for the same reason.
    CalculateViewInfo(v);
    CalculateButtonsViewInfo(canvas, bounds, p, button, shift, v, isMouseEvent);

    // Taken after the button layout, because the client area gives way to the buttons' visible
    // bounds.
    v->ClientRect = cxRectContent(bounds, GetClientExtent(canvas, v));
    v->InnerEditRect = v->HasInnerEdit ? inner->BoundsRect() : v->ClientRect;

    TcxEditPopupBorderStyle popup = style_->GetPopupBorderStyle();
    // A default popup border is resolved only with an edit at hand. In place it follows the look
    // and feel; otherwise it follows the style's own border, unless that is none and there are
    // buttons, in which case the edit's popup look decides.
    if (popup == epbsDefault && Edit) {
        const TcxEditBorderStyle styleBorder = style_->GetBorderStyle();
        if (isInplace_)
            popup = PopupBorderStyleByKind(style_->GetLookAndFeel()->GetKind());
        else if (styleBorder != ebsNone || v->ButtonCount() == 0)
            popup = PopupBorderStyleByBorderStyle(styleBorder);
        else
            popup = PopupBorderStyleByKind(Edit->GetPopupWindowControlsLookAndFeelKind());
    }
    v->PopupBorderStyle = popup;
}

void TcxCustomEditViewData::CalculateEx(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                        TcxMouseButton button, TShiftState shift, TcxCustomEditViewInfo* viewInfo,
                                        bool isMouseEvent)
{
    // The calculation itself runs in coordinates local to the editor. Bounds {100, 50, 200, 70}
    // with the mouse at (110, 55) become {0, 0, 100, 20} and (10, 5), and the origin is kept in
    // Left and Top.
    viewInfo->Left = bounds.Left;
    viewInfo->Top = bounds.Top;
    Calculate(canvas, cxRectOffset(bounds, -bounds.Left, -bounds.Top), TPoint{p.X - bounds.Left, p.Y - bounds.Top},
              button, shift, viewInfo, isMouseEvent);
}

void TcxCustomEditViewData::CalculateViewInfo(TcxCustomEditViewInfo* v)
{
    v->NativeStyle = NativeStyle;
    // The native state reads ContainerState for the hot case, so the state step in Calculate has
    // to run before this method.
    v->NativeState = NativeStyle ? GetEditNativeState(v) : 0;
    v->BorderWidth = cxEditGetBorderWidthBySkinPainter(v->EditBorderStyle, v->Painter);
    v->BorderExtent = GetBorderExtent();
    // The border rectangle is what remains inside the frame, not the frame's outer edge;
    // GetBorderExtent has already included the shadow's share.
    v->BorderRect = cxRectContent(v->Bounds, v->BorderExtent);
    v->ShadowRect = v->BorderRect;
    v->HasContentOffsets = RectHasNonZero(ContentOffset);
    if (!isInplace_)
        v->BorderColor = GetBorderColor();
    TColor background, text;
    GetColorSettings(v, background, text);
    v->TextColor = text;
    v->SetBackgroundColor(background);
}

TcxContainerState TcxCustomEditViewData::GetContainerState(const TRect& bounds, const TPoint& p, TcxMouseButton,
                                                           TShiftState shift, bool)
{
    // The first matching case wins: a disabled editor is neither active nor hot, and one being
    // designed stays normal. After that, active and hot can hold together.
    if (!Enabled)
        return TcxContainerState{csDisabled};
    if (IsDesigning)
        return TcxContainerState{csNormal};
    TcxContainerState state{InternalFocused() ? csActive : csNormal};
    TcxContainer* control = Edit ? Edit->GetEditContainer() : nullptr;
    const TRect visible = control ? control->GetVisibleBounds() : cxRectContent(bounds, ContentOffset);
    // A button held down elsewhere (a drag passing over) does not make the editor hot unless
    // the editor itself holds the mouse.
    if (cxRectPtIn(visible, p) && (shift.Empty() || (Edit && Edit->HasMouseCapture())))
        state.Include(csHotTrack);
    return state;
}

int TcxCustomEditViewData::GetEditNativeState(TcxCustomEditViewInfo* viewInfo)
{
    // The order of the tests is the precedence. A read-only editor that also has the focus answers
    // 6, and a focused one under the mouse answers by focus.
    if (!Enabled)
        return 4;
    if (properties_->GetReadOnly())
        return 6;
    if (InternalFocused())
        return IsCompositionEnabled() ? 3 : 5;
    if (viewInfo->ContainerState.Contains(csHotTrack))
        return 2;
    return 1;
}

// ---- frame ------------------------------------------------------------------------------------

TcxCustomEditStyle* TcxCustomEditViewData::BaseStyle() const
{
    // This is the base of the current style_, which may be the active style by now, and so not the
    // same thing as the baseStyle_ field.
    return static_cast<TcxCustomEditStyle*>(style_->GetBaseStyle());
}

TcxEditBorderStyle TcxCustomEditViewData::GetBorderStyle()
{
    return isInplace_ ? ebsNone : CorrectBorderStyle(style_->GetBorderStyle());
}

TColor TcxCustomEditViewData::GetBorderColor()
{
    // Uses the state stored by the last state step, so it is meaningful only once Calculate has
    // reached that point.
    const bool highlighted = containerState_.Contains(csActive) ||
                             (containerState_.Contains(csHotTrack) && style_->GetHotTrack());
    if (TcxCustomLookAndFeelPainterClass painter = style_->GetLookAndFeel()->SkinPainter())
        return painter->GetContainerBorderColor(highlighted);
    const TcxEditBorderStyle bs = style_->GetBorderStyle();
    // Outside a skin, just the ultra-flat and Office 11 borders change colour with the state; the
    // others keep the colour from the style.
    if (bs != ebsUltraFlat && bs != ebsOffice11)
        return style_->GetBorderColor();
    if (highlighted || (IsDesigning && Enabled))
        return GetEditBorderHighlightColor(bs == ebsOffice11);
    return clBtnShadow;
}

TRect TcxCustomEditViewData::GetBorderExtent()
{
    if (isInplace_)
        return ContentOffset;
    // The cases exclude one another in this order: skin, transparent border, then a visible
    // border. A transparent border therefore still reserves the default frame's room even though
    // it shows nothing.
    TRect r = cxNullRect;
    if (style_->GetLookAndFeel()->SkinPainter())
        r = GetBorderExtentByPainter();
    else if (style_->GetTransparentBorder())
        r = cxContainerDefaultBorderExtent;
    else if (style_->HasBorder() && (!NativeStyle || BaseStyle()->GetBorderStyle() != ebsNone))
        r = NativeStyle ? TRect{2, 2, 2, 2}
                        : GetBorderExtentByEdges(GetContainerBorderWidth(TcxContainerBorderStyle(GetBorderStyle())));
    // The shadow takes room on two sides only: a 2-pixel frame on all edges ends up as {2, 2, 5,
    // 5}.
    if (HasShadow()) {
        r.Right += 3;
        r.Bottom += 3;
    }
    return r;
}

TRect TcxCustomEditViewData::GetBorderExtentByEdges(int width)
{
    // A side missing from the style's edges takes no room, so the content reaches the bounds
    // there.
    const TcxBorders edges = style_->GetEdges();
    return {edges & cxBorder(bLeft) ? width : 0, edges & cxBorder(bTop) ? width : 0,
            edges & cxBorder(bRight) ? width : 0, edges & cxBorder(bBottom) ? width : 0};
}

TRect TcxCustomEditViewData::GetBorderExtentByPainter()
{
    // No room is reserved for a border style of none unless the border is transparent; without
    // this test the skin width function would still answer 1.
    if (!style_->HasBorder() || (style_->GetBorderStyle() == ebsNone && !style_->GetTransparentBorder()))
        return cxNullRect;
    return GetBorderExtentByEdges(cxEditGetBorderWidthBySkinPainter(HasThickBorders() ? ebsThick : GetBorderStyle(),
                                                                     style_->GetLookAndFeel()->SkinPainter()));
}

TRect TcxCustomEditViewData::GetButtonsExtent(TcxCanvas*)
{
    if (isInplace_)
        return ContentOffset;
    if (!NativeStyle)
        return GetBorderExtent();
    // The edit theme's content insets stand where a theme exists; none opens on this platform,
    // so the default frame's extent is used.
    if (BaseStyle()->GetBorderStyle() != ebsNone || style_->GetTransparentBorder())
        return cxContainerDefaultBorderExtent;
    return cxNullRect;
}

TRect TcxCustomEditViewData::GetClientExtent(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo)
{
    TRect r = GetBorderExtent();
    // When the view is not a normal one, the left and right insets follow the buttons' extent in
    // place of the frame's; top and bottom stay with the frame.
    if (properties_->ButtonsViewStyle() != bvsNormal && viewInfo->ButtonCount() > 0) {
        const TRect be = GetButtonsExtent(canvas);
        r.Left = be.Left;
        r.Right = be.Right;
    }
    if (HScrollBar && HScrollBar->Visible())
        r.Bottom += HScrollBar->Height();
    if (VScrollBar && VScrollBar->Visible())
        r.Right += VScrollBar->Width();
    // A button wider than the room left keeps its full bounds but covers only its visible part:
    // that part is what the client area gives way to (the full bounds would turn the client
    // rectangle inside out), and a button left without room takes nothing.
    for (const TcxEditButtonViewInfo* b : viewInfo->ButtonsInfo) {
        if (cxRectIsEmpty(b->VisibleBounds))
            continue;
        // The largest inset wins and the widths are not added up. In bounds 100 wide with a
        // 2-pixel frame, right buttons whose visible parts start at 80 and 60 give insets of 20
        // and 40, so r.Right ends at 40. In buttons-only mode LeftAlignment has been cleared by
        // now, and all buttons count from the right.
        if (b->Data.LeftAlignment)
            r.Left = std::max(r.Left, b->VisibleBounds.Right - viewInfo->Bounds.Left);
        else
            r.Right = std::max(r.Right, viewInfo->Bounds.Right - b->VisibleBounds.Left);
    }
    return r;
}

bool TcxCustomEditViewData::HasShadow() { return style_->GetShadow() && !NativeStyle; }

bool TcxCustomEditViewData::HasThickBorders()
{
    TcxContainer* control = Edit ? Edit->GetEditContainer() : nullptr;
    if (!control)
        return style_->GetBorderStyle() == ebsThick;
    // One thick state out of the four is enough, so the skin frame keeps the same room while the
    // editor moves between states.
    for (TcxContainerStateItem s : {csNormal, csDisabled, csActive, csHotTrack})
        if (control->GetInternalStyle(s)->GetBorderStyle() == cbsThick)
            return true;
    return false;
}

bool TcxCustomEditViewData::IsNativeStyle(TcxLookAndFeel* lookAndFeel)
{
    return AreVisualStylesMustBeUsed(lookAndFeel->GetNativeStyle(), totEdit);
}

TcxEditButtonStyle TcxCustomEditViewData::GetButtonsStyle()
{
    // A button style set explicitly wins; the default one is derived from the border, hot tracking
    // and look and feel.
    const TcxEditButtonStyle own = style_->GetButtonStyle();
    if (own != btsDefault)
        return own;
    return DefaultButtonsStyle(isInplace_, style_->GetBorderStyle(), style_->GetHotTrack(),
                               style_->GetLookAndFeel()->GetKind());
}

void TcxCustomEditViewData::GetColorSettings(TcxCustomEditViewInfo* viewInfo, TColor& background, TColor& textColor)
{
    viewInfo->GetColorSettingsByPainter(background, textColor);
    // clDefault from the painter means it has no opinion, and the style fills the gap.
    if (textColor == clDefault)
        textColor = style_->GetTextColor();
    TcxContainer* control = Edit ? Edit->GetEditContainer() : nullptr;
    // The theme's fill colour of a disabled native editor would go here; no theme opens on this
    // platform, so the style's colour stands in.
    if ((control && control->DefaultParentColor()) || background == clDefault)
        background = style_->GetColor();
}

TcxEditPaintOptions TcxCustomEditViewData::GetPaintOptions() const
{
    // Starts from the options set on the view data and adds to them, so an option put there by the
    // caller is not lost.
    TcxEditPaintOptions options = PaintOptionsBase;
    if (!cxRectIsEmpty(editContentParams_.ExternalBorderBounds))
        options.Include(epoHasExternalBorder);
    if (editContentParams_.Options.Contains(ecoShowFocusRectWhenInplace))
        options.Include(epoShowFocusRectWhenInplace);
    return options;
}

int TcxCustomEditViewData::GetCaptureButtonVisibleIndex() { return Edit ? Edit->GetCaptureButtonVisibleIndex() : -1; }

// With an edit attached its real focus counts and the Focused field is ignored; the field serves
// drawings made without an edit.
bool TcxCustomEditViewData::InternalFocused() { return Edit ? Edit->IsEditFocused() : Focused; }

// ---- buttons ----------------------------------------------------------------------------------

void TcxCustomEditViewData::CalculateButtonsViewInfo(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                                     TcxMouseButton button, TShiftState shift,
                                                     TcxCustomEditViewInfo* v, bool isMouseEvent)
{
    const TcxContainerState state = v->ContainerState;
    const TcxEditButtonTransparency transparency = style_->GetButtonTransparency();
    // The marks are collected by LayoutEditButton during the layout, so they must start empty on
    // each calculation.
    marks_ = {};
    // Hidden buttons are removed from the view info altogether. They take no room in the client
    // rectangle, and the pressed and selected indexes are reset so that nothing refers to a slot
    // that is gone.
    if (VisibleButtonCount == 0 || (!state.Contains(csActive) && transparency == ebtHideInactive) ||
        (!state.Contains(csActive) && !state.Contains(csHotTrack) && transparency == ebtHideUnselected)) {
        v->SetButtonCount(0);
        v->PressedButton = v->SelectedButton = -1;
        v->IsButtonReallyPressed = false;
        return;
    }
    // The count has to be set before the layout: the loop writes into these slots, and
    // ComboBoxStyle depends on there being exactly one.
    v->SetButtonCount(VisibleButtonCount);
    v->IsButtonReallyPressed = false;
    // Saved before the reset below. Outside a mouse event the earlier press is deliberately not
    // carried on through this index.
    const int previousPressed = isMouseEvent ? v->PressedButton : -1;
    v->PressedButton = v->SelectedButton = -1;

    // Layout, from the last button to the first.
    TRect r = bounds;
    if (isInplace_ || !IsCompositionEnabled() || v->ButtonsInfo[0]->Data.ComboBoxStyle == false)
        r = cxRectContent(r, GetButtonsExtent(canvas));
    const int widthBefore = r.Width();
    TcxEditButtons* buttons = properties_->Buttons();
    bool fontPrepared = false;
    int visibleIndex = VisibleButtonCount - 1;
    // Two indexes run down together: i over all buttons, visibleIndex over the visible ones. With
    // A, a hidden B and C, C gets slot 1, B is skipped and A gets slot 0. The slot's Index leads
    // back to the collection.
    for (int i = buttons->Count() - 1; i >= 0 && visibleIndex >= 0; --i) {
        TcxEditButton* eb = buttons->Items(i);
        if (!eb->Visible())
            continue;
        // A caption's width depends on the canvas font, so the font is set before the first text
        // button is measured, and not at all if there is none.
        if (eb->Kind() == bkText && !fontPrepared) {
            canvas->SetFont(style_->GetVisibleFont());
            v->PrepareCanvasFont(canvas->WrappedCanvas());
            fontPrepared = true;
        }
        TcxEditButtonViewInfo* b = v->ButtonsInfo[visibleIndex];
        b->Index = i;
        b->Data.Style = GetButtonsStyle();
        CalculateButtonViewInfo(canvas, v, visibleIndex, r);
        --visibleIndex;
    }
    // In buttons-only mode the width left over is shared out here, before the states, because the
    // hit test below needs the final bounds.
    CheckButtonsOnly(v, widthBefore, r.Width());

    // States.
    const bool leftOnly = shift == LeftShift() || shift == LeftDoubleShift();
    for (int i = 0; i < v->ButtonCount(); ++i) {
        TcxEditButtonViewInfo* b = v->ButtonsInfo[i];
        // Still the state from the previous calculation. It has to be read before the assignment
        // at the end of the loop, as a held or captured button is recognised by it.
        const TcxEditButtonState previous = b->Data.State;
        const bool pressed = IsButtonPressed(v, i);
        TcxEditButtonState s;
        // Disabled comes first, even for a pressed button. A button reported as pressed by
        // IsButtonPressed skips the mouse test and goes on to the press logic wherever the pointer
        // is.
        if (!Enabled || !buttons->Items(b->Index)->Enabled())
            s = ebsDisabled;
        else if (!pressed && (IsDesigning || !cxRectPtIn(b->VisibleBounds, p)))
            s = ebsNormal;
        else {
            // Covers the mouse coming back with the left button still down: the slot had fallen to
            // normal outside, but the edit still names it as the captured one, so it can be
            // pressed again.
            const bool capture = button == cxmbNone && shift.Contains(ssLeft) && previous == ebsNormal &&
                                 i == GetCaptureButtonVisibleIndex();
            const bool leftClick = button == cxmbLeft && leftOnly;
            const bool held = previous == ebsPressed && shift.Contains(ssLeft);
            // This is set even when CanPressButton refuses the press below, so the view info can
            // report a real click on a button that stays drawn as normal.
            if (pressed || leftClick || held || capture)
                v->IsButtonReallyPressed = true;
            // With no button or key held, the button under the mouse is selected. A left click
            // presses it if CanPressButton agrees, and on the following moves the previous pressed
            // state together with ssLeft keeps it down.
            if (!pressed && shift.Empty() && !capture) {
                s = ebsSelected;
                v->SelectedButton = i;
            } else if (pressed || (capture && CanPressButton(v, i)) ||
                       (leftOnly && ((button == cxmbLeft && CanPressButton(v, i)) || i == previousPressed)) || held) {
                s = ebsPressed;
                v->PressedButton = i;
            } else
                s = ebsNormal;
        }
        // The handler receives the state by reference before it is stored, so its answer is also
        // what the native state is taken from.
        DoGetButtonState(v, i, s);
        b->Data.State = s;
        CalculateButtonNativeInfo(b);
    }

    // Edge marks; in buttons-only mode the two groups meet and count as one row.
    auto mark = [&](int index, bool TcxEditButtonViewInfoData::*flag) {
        // A negative index means that group has no button at that end.
        if (index >= 0)
            v->ButtonsInfo[index]->Data.*flag = true;
    };
    mark(marks_.LeftLeftmost, &TcxEditButtonViewInfoData::Leftmost);
    // With both groups present, the right end of the left group lies in the middle of the joined
    // row and must not be marked as an edge. The test below does the same for the left end of the
    // right group.
    if (!(buttonsOnly_ && marks_.RightLeftmost >= 0))
        mark(marks_.LeftRightmost, &TcxEditButtonViewInfoData::Rightmost);
    if (!(buttonsOnly_ && marks_.LeftLeftmost >= 0))
        mark(marks_.RightLeftmost, &TcxEditButtonViewInfoData::Leftmost);
    mark(marks_.RightRightmost, &TcxEditButtonViewInfoData::Rightmost);
    if (buttonsOnly_)
        for (TcxEditButtonViewInfo* b : v->ButtonsInfo)
            b->Data.LeftAlignment = false;
}

void TcxCustomEditViewData::CalculateButtonViewInfo(TcxCanvas* canvas, TcxCustomEditViewInfo* v, int visibleIndex,
                                                    TRect& r)
{
    TcxEditButtonViewInfo* b = v->ButtonsInfo[visibleIndex];
    TcxEditButton* eb = properties_->Buttons()->Items(b->Index);
    TcxEditButtonViewInfoData& d = b->Data;
    // The combo box form is for a lone drop-down button; a second visible button turns it back
    // into an ordinary one.
    d.ComboBoxStyle = eb->Kind() == bkDown && v->ButtonCount() == 1;
    d.Kind = eb->Kind();
    if (d.Kind == bkText) {
        d.Caption = eb->Caption();
        d.TextColor = v->Painter ? v->Painter->EditButtonTextColor() : eb->TextColor();
        d.VisibleCaption = eb->VisibleCaption();
    }
    d.ContentAlignment = eb->ContentAlignment();
    d.Default = eb->Default();
    b->Glyph = eb->HasGlyph() ? eb->Glyph() : nullptr;
    b->HasBackground = v->HasBackground;
    d.Gradient = style_->GetGradientButtons();
    d.IsInplace = isInplace_;
    d.LeftAlignment = eb->LeftAlignment();
    // Slots are reused between calculations, so old edge marks are wiped here and the right ones
    // set once the whole row is laid out.
    d.Leftmost = d.Rightmost = false;
    d.NativeStyle = v->NativeStyle;
    b->Stretchable = eb->Stretchable();
    // A width of zero on the button asks the handler for a default. If that also leaves zero,
    // CalculateButtonBounds measures the button from its content, which is why the kind, caption
    // and glyph are filled in earlier.
    b->Width = eb->Width() != 0 ? eb->Width() : DoGetDefaultButtonWidth(visibleIndex);
    const TcxEditButtonTransparency t = style_->GetButtonTransparency();
    d.Transparent = t == ebtAlways || (t == ebtInactive && !isActiveOrHot_);
    d.BackgroundColor = v->BackgroundColor;
    CalculateButtonBounds(canvas, v, visibleIndex, r);
}

void TcxCustomEditViewData::CalculateButtonBounds(TcxCanvas* canvas, TcxCustomEditViewInfo* v, int visibleIndex,
                                                  TRect& r)
{
    TcxEditButtonViewInfo* b = v->ButtonsInfo[visibleIndex];
    // Once the row has no room left, measuring is skipped, but the button still goes through the
    // layout so that its bounds are set.
    if (!cxRectIsEmpty(r))
        b->Width = CalculateEditDefaultButtonWidth(canvas, b);
    LayoutEditButton(*b, visibleIndex, r, marks_);
}

void TcxCustomEditViewData::CalculateButtonNativeInfo(TcxEditButtonViewInfo* button)
{
    TcxEditButtonViewInfoData& d = button->Data;
    const bool themed =
        d.NativeStyle && AreVisualStylesMustBeUsed(true, d.ComboBoxStyle ? totComboBox : totButton);
    // Without a theme the native fields are zeroed, because the slot may still hold values from an
    // earlier calculation.
    if (!themed) {
        d.NativePart = 0;
        d.NativeState = 0;
        d.BackgroundPartiallyTransparent = false;
        return;
    }
    d.NativePart = d.ComboBoxStyle && IsCompositionEnabled() && !isInplace_ ? (d.LeftAlignment ? 7 : 6) : 1;
    // Indexed by the button state, so the order of this table and of the TcxEditButtonState values
    // must change together.
    static constexpr int nativeStates[] = {4, 1, 3, 2};
    d.NativeState = nativeStates[d.State];
    // Partial transparency is the theme's answer; the platform's themes are opaque.
    d.BackgroundPartiallyTransparent = false;
}

void TcxCustomEditViewData::CheckButtonsOnly(TcxCustomEditViewInfo* v, int previousWidth, int remainingWidth)
{
    // There is nothing to share out when the buttons already fill the row or overrun it.
    if (!buttonsOnly_ || remainingWidth <= 0)
        return;
    std::vector<bool> ignore(v->ButtonsInfo.size());
    // The flags are indexed by visible position, like ButtonsInfo, and not by position in the
    // button collection.
    for (int i = 0; i < v->ButtonCount(); ++i)
        ignore[i] = IgnoreButtonWhileStretching(i);
    StretchEditButtons(v->ButtonsInfo, previousWidth, remainingWidth, ignore);
}

// ---- measuring --------------------------------------------------------------------------------

TSize TcxCustomEditViewData::GetEditSize(TcxCanvas* canvas, const Variant& value,
                                         const TcxEditSizeProperties& sizeProperties,
                                         TcxCustomEditViewInfo* viewInfo)
{
    TSize minContent{0, 0};
    const TSize constant = GetEditConstantPartSize(canvas, sizeProperties, minContent, viewInfo);
    TcxEditSizeProperties contentProperties = sizeProperties;
    bool tooNarrow = false;
    // A negative width means no limit. With a width of 100 and a constant part of 24, the content
    // is measured for 76. With a width of 10 the remainder is -14, so the content is measured for
    // 0 and the result keeps the requested 10.
    if (sizeProperties.Width >= 0) {
        contentProperties.Width = sizeProperties.Width - constant.cx;
        if (contentProperties.Width < 0) {
            contentProperties.Width = 0;
            tooNarrow = true;
        }
    }
    TSize content = GetEditContentSize(canvas, value, contentProperties);
    // Raises the content to the height its buttons need, so a tall glyph makes the whole editor
    // taller.
    CheckSize(content, minContent);
    TSize result{tooNarrow ? sizeProperties.Width : constant.cx + content.cx, constant.cy + content.cy};
    // CheckSizeConstraints reads the limits from Edit without testing it, so this condition has to
    // guard the call.
    if (!isInplace_ && Edit)
        CheckSizeConstraints(result);
    return result;
}

TSize TcxCustomEditViewData::GetEditConstantPartSize(TcxCanvas* canvas, const TcxEditSizeProperties& sizeProperties,
                                                     TSize& minContentSize, TcxCustomEditViewInfo* viewInfo)
{
    std::unique_ptr<TcxCustomEditViewInfo> temporary;
    if (!viewInfo) {
        temporary.reset(properties_->GetViewInfoClass().Create());
        // INT_MAX on the right marks a measurement, which keeps the buttons at their own widths.
        // The point (-1, -1) lies outside the bounds, so no button counts as hovered.
        Calculate(canvas, {0, 0, INT_MAX, INT_MAX}, {-1, -1}, cxmbNone, {}, temporary.get(), false);
        viewInfo = temporary.get();
    }
    return InternalGetEditConstantPartSize(canvas, isInplace_, sizeProperties, minContentSize, viewInfo);
}

TSize TcxCustomEditViewData::InternalGetEditConstantPartSize(TcxCanvas* canvas, bool isInplace,
                                                             const TcxEditSizeProperties&, TSize& minContentSize,
                                                             TcxCustomEditViewInfo* viewInfo)
{
    // What the bounds lose to the client rectangle is frame, shadow, scroll bars and buttons.
    // Insets of 2 on the left and 20 on the right give 22, whatever the size of the bounds.
    const TSize result{viewInfo->Bounds.Width() - viewInfo->ClientRect.Width(),
                       viewInfo->Bounds.Height() - viewInfo->ClientRect.Height()};
    minContentSize = {0, 0};
    TcxEditButtons* buttons = properties_->Buttons();
    // The caption heights below depend on the canvas font; one visible text button is enough to
    // need it, so the search stops there.
    if (isInplace)
        for (int i = 0; i < buttons->Count(); ++i)
            if (buttons->Items(i)->Visible() && buttons->Items(i)->Kind() == bkText) {
                canvas->SetFont(style_->GetVisibleFont());
                viewInfo->PrepareCanvasFont(canvas->WrappedCanvas());
                break;
            }
    int h = 0;
    for (int i = 0; i < buttons->Count(); ++i) {
        TcxEditButton* b = buttons->Items(i);
        if (!b->Visible())
            continue;
        // Only the tallest content counts. Glyphs matter in both modes, captions just for an
        // editor in place.
        if (b->Kind() == bkGlyph && b->HasGlyph() && VerifyBitmap(b->Glyph()))
            h = std::max(h, b->Glyph()->GetHeight());
        else if (isInplace && b->Kind() == bkText && !b->VisibleCaption().empty())
            h = std::max(h, canvas->TextHeight(b->VisibleCaption()));
    }
    if (h > 0) {
        if (!style_->GetLookAndFeel()->SkinPainter()) {
            const TRect be = GetButtonsExtent(canvas);
            h += be.Top + be.Bottom;
        }
        h += GetEditButtonsContentVerticalOffset(canvas, GetButtonsStyle(), NativeStyle);
        // The frame is already part of the constant size and is taken off again. A 16-pixel glyph
        // with a frame of 2 + 2 and an offset of 4 needs 24; with a constant height of 4, the
        // content must be at least 20 high.
        minContentSize.cy = std::max(0, h - result.cy);
    }
    return result;
}

TSize TcxCustomEditViewData::GetEditContentSize(TcxCanvas* canvas, const Variant& value,
                                                const TcxEditSizeProperties& sizeProperties)
{
    if (properties_->ButtonsViewStyle() == bvsNormal)
        return InternalGetEditContentSize(canvas, value, sizeProperties);
    canvas->SetFont(style_->GetVisibleFont());
    // With another view style the value plays no part: the width is 0 and the height is one line,
    // measured on letters that reach above and below the baseline.
    return {0, GetEditContentSizeCorrection().cy + canvas->TextHeight("Zg")};
}

TSize TcxCustomEditViewData::GetEditContentSizeCorrection()
{
    const TcxEditContentParams& p = editContentParams_;
    return {p.Offsets.Left + p.Offsets.Right + p.SizeCorrectionWidth,
            p.Offsets.Top + p.Offsets.Bottom + p.SizeCorrectionHeight};
}

TRect TcxCustomEditViewData::GetEditContentDefaultOffsets() { return EditContentDefaultOffsets[isInplace_ ? 1 : 0]; }

void TcxCustomEditViewData::InitEditContentParams(TcxEditContentParams& params)
{
    params.Offsets = GetEditContentDefaultOffsets();
    // Chosen so that the offsets and the correction add up to 3 in width: offsets of 2 and 2 give
    // -1, and GetEditContentSizeCorrection then returns 2 + 2 - 1 = 3.
    params.SizeCorrectionWidth = 3 - params.Offsets.Left - params.Offsets.Right;
    params.SizeCorrectionHeight =
        NativeStyle ? GetNativeInnerTextEditContentHeightCorrection(properties_, isInplace_) : 0;
    params.ExternalBorderBounds = cxNullRect;
    params.Options = TcxEditContentOptions{ecoOffsetButtonContent};
}

void TcxCustomEditViewData::CheckSizeConstraints(TSize& size)
{
    const TcxEditSizeConstraints c = Edit->GetSizeConstraints();
    // Zero means no limit. The minimum is applied after the maximum and so wins a conflict: with a
    // maximum of 20 and a minimum of 30, the height becomes 30.
    if (c.MaxHeight > 0 && size.cy > c.MaxHeight)
        size.cy = c.MaxHeight;
    if (c.MinHeight > 0 && size.cy < c.MinHeight)
        size.cy = c.MinHeight;
    if (c.MaxWidth > 0 && size.cx > c.MaxWidth)
        size.cx = c.MaxWidth;
    if (c.MinWidth > 0 && size.cx < c.MinWidth)
        size.cx = c.MinWidth;
}

// ---- display text and events ------------------------------------------------------------------

std::string TcxCustomEditViewData::EditValueToDisplayText(const Variant& value)
{
    // The text is what an editor cell paints: a value that cannot be converted or formatted
    // shows an empty text instead of raising inside a paint.
    try {
        std::string text = InternalEditValueToDisplayText(value);
        // The handler gets the converted text and may change it. Its own exceptions are dealt with
        // inside that call, so what is caught below comes mainly from the conversion.
        DoOnGetDisplayText(text);
        return text;
    } catch (const std::exception&) {
        return {};
    }
}

void TcxCustomEditViewData::DoGetButtonState(TcxCustomEditViewInfo* viewInfo, int visibleIndex,
                                             TcxEditButtonState& state)
{
    (void)vcl::Fire(viewInfo, viewInfo->OnGetButtonState, viewInfo, visibleIndex, state);
}

int TcxCustomEditViewData::DoGetDefaultButtonWidth(int index)
{
    // Stays 0 unless a handler writes to it, and 0 tells the layout to measure the button itself.
    int width = 0;
    (void)vcl::Fire(this, OnGetDefaultButtonWidth, this, index, width);
    return width;
}

namespace {
// The properties whose display text handler raised the last time it was asked, and was told so.
std::set<const TcxCustomEditProperties*>& FailingDisplayTexts()
{
    static std::set<const TcxCustomEditProperties*> failing;
    return failing;
}
} // namespace

void TcxCustomEditViewData::ForgetDisplayTextFailure(const TcxCustomEditProperties* properties)
{
    // The set holds bare addresses. An entry left behind would apply to whatever properties object
    // is later created at the same address, and its first failure would go untold.
    FailingDisplayTexts().erase(properties);
}

// A display text handler that raises is a handler's failure as any other: the application's
// handler hears it. The cell or the editor shows the plain text meanwhile. A handler that raises
// every time it is asked is told once, not with every paint (a box telling it would have the cell
// painted again beneath it, and raise again, for ever); once it answers again, a later failure is
// told again.
void TcxCustomEditViewData::DoOnGetDisplayText(std::string& text)
{
    // A handler may have changed the text before it raised, so the copy is what gets restored.
    const std::string plain = text;
    try {
        (void)vcl::Fire(this, OnGetDisplayText, this, text);
        FailingDisplayTexts().erase(properties_);
    } catch (...) {
        text = plain;
        // The insert reports true only when the properties were not in the set yet, which limits
        // the telling to the first failure. The call must stay inside the catch block, where the
        // exception is still the current one.
        if (FailingDisplayTexts().insert(properties_).second)
            vcl::HandleCurrentException(this);
    }
}

// ---- the properties' view operations ----------------------------------------------------------

TcxCustomEditViewDataClass TcxCustomEditProperties::GetViewDataClass() const
{
    return TcxCustomEditViewDataClass::Of<TcxCustomEditViewData>();
}

TcxCustomEditViewInfoClass TcxCustomEditProperties::GetViewInfoClass() const
{
    return TcxCustomEditViewInfoClass::Of<TcxCustomEditViewInfo>();
}

TcxCustomEditViewData* TcxCustomEditProperties::CreateViewData(TcxCustomEditStyle* style, bool isInplace,
                                                               bool previewMode)
{
    // The class comes from GetViewDataClass, so the object may be a descendant's. It belongs to
    // the caller; the measuring methods below hold it in a unique_ptr, which frees it even if the
    // measurement raises.
    TcxCustomEditViewData* viewData = GetViewDataClass().Create(this, style, isInplace);
    viewData->PreviewMode = previewMode;
    viewData->InitCacheData();
    return viewData;
}

TSize TcxCustomEditProperties::GetEditConstantPartSize(TcxCanvas* canvas, TcxCustomEditStyle* style, bool isInplace,
                                                       const TcxEditSizeProperties& sizeProperties,
                                                       TSize& minContentSize)
{
    std::unique_ptr<TcxCustomEditViewData> viewData(CreateViewData(style, isInplace));
    // No view info is passed, so the view data calculates a temporary one for the measurement.
    return viewData->GetEditConstantPartSize(canvas, sizeProperties, minContentSize);
}

TSize TcxCustomEditProperties::GetEditContentSize(TcxCanvas* canvas, TcxCustomEditStyle* style, bool isInplace,
                                                  const Variant& editValue,
                                                  const TcxEditSizeProperties& sizeProperties)
{
    std::unique_ptr<TcxCustomEditViewData> viewData(CreateViewData(style, isInplace));
    return viewData->GetEditContentSize(canvas, editValue, sizeProperties);
}

TSize TcxCustomEditProperties::GetEditSize(TcxCanvas* canvas, TcxCustomEditStyle* style, bool isInplace,
                                           const Variant& editValue, const TcxEditSizeProperties& sizeProperties)
{
    std::unique_ptr<TcxCustomEditViewData> viewData(CreateViewData(style, isInplace));
    const TcxEditSizeProperties copy = sizeProperties;
    return viewData->GetEditSize(canvas, editValue, copy);
}

} // namespace cx
