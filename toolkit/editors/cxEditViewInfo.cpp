/*
 * Turns the layout and state of an edit control into drawing, hit-test answers, hints and repaint
 * areas. InternalPaint runs DrawCustomEdit, which draws the background and frame and then the
 * buttons, one by one, as border, face and content. The border step shrinks the rectangle given to
 * the face step and picks the content rectangle and colours, so that order must stay. Event
 * handlers can take over several steps, and the same events fired with a null canvas only ask
 * whether a handler would. Repaint and GetUpdateRegion compare this object with an older one to
 * limit what is redrawn.
 */
#include <algorithm>
#include <exception>
#include <memory>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/core/cxGraphicsImages.h"
#include "toolkit/core/cxGraphicsShared.h"
#include "toolkit/core/dxOffice11.h"
#include "toolkit/editors/cxEditViewInfo.h"

namespace cx {

namespace {

bool IsPressedOrSelected(const TcxEditButtonViewInfo* b)
{
    return b->Data.State == ebsPressed || b->Data.State == ebsSelected;
}

// The part of a hint before the first '|'.
std::string ShortHint(const std::string& hint)
{
    // "Open|Opens a file" gives "Open" and a hint without a bar is returned whole. A hint that
    // starts with the bar gives an empty string, which NeedShowHint then reports as no hint.
    const auto bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

// Keeps evsPaintButtons set for the duration of a buttons paint, also when a paint path throws.
struct PaintButtonsGuard {
    explicit PaintButtonsGuard(TcxEditViewInfoStates& s) : state(s) { state.Include(evsPaintButtons); }
    // Clears the flag by set difference, leaving the other states alone. The guard doesn't
    // remember an earlier value, so it may only be created while the flag is unset, which
    // DrawButtons checks first.
    ~PaintButtonsGuard() { state = state - TcxEditViewInfoStates{evsPaintButtons}; }
    TcxEditViewInfoStates& state;
};

// Saves the canvas's clip region on construction and restores it on destruction, so clipping done
// in a scope ends with it. When active is false the stored canvas is null and both halves do
// nothing, which lets a caller make the clipping conditional without a second code path.
struct ClipGuard {
    explicit ClipGuard(TcxCanvas* c, bool active = true) : canvas(active ? c : nullptr)
    {
        if (canvas)
            canvas->SaveClipRegion();
    }
    ~ClipGuard()
    {
        if (canvas)
            canvas->RestoreClipRegion();
    }
    TcxCanvas* canvas;
};

} // namespace

TcxCustomEditViewInfo::TcxCustomEditViewInfo() = default;

// Deletes the buttons, which are owned here through raw pointers. Shrinking to zero doesn't reach
// the part of SetButtonCount that asks for the button class.
TcxCustomEditViewInfo::~TcxCustomEditViewInfo() { SetButtonCount(0); }

// ---- buttons ----------------------------------------------------------------------------------

void TcxCustomEditViewInfo::SetButtonCount(int count)
{
    // Surplus buttons are deleted from the end, so the remaining ones keep their index and their
    // address. The count must be zero or more, since the loop needs an element to remove.
    while (int(ButtonsInfo.size()) > count) {
        delete ButtonsInfo.back();
        ButtonsInfo.pop_back();
    }
    if (int(ButtonsInfo.size()) < count) {
        // The class is asked for once and only when buttons are missing. Going from 2 to 5 buttons
        // keeps the first two objects and creates three.
        const TcxEditButtonViewInfoClass cls = GetButtonViewInfoClass();
        while (int(ButtonsInfo.size()) < count)
            ButtonsInfo.push_back(cls.Create());
    }
}

TcxEditButtonViewInfoClass TcxCustomEditViewInfo::GetButtonViewInfoClass() const
{
    return TcxEditButtonViewInfoClass::Of<TcxEditButtonViewInfo>();
}

// ---- container view info overrides ------------------------------------------------------------

void TcxCustomEditViewInfo::Assign(TObject* source)
{
    // A source of another type skips this block and leaves the copying to the base class.
    if (auto* src = dynamic_cast<TcxCustomEditViewInfo*>(source)) {
        SetBackgroundColor(src->BackgroundColor);
        BorderColor = src->BorderColor;
        EditBorderStyle = src->EditBorderStyle;
        BorderStyle = src->BorderStyle;
        ContainerState = src->ContainerState;
        NativeState = src->NativeState;
        // The number of buttons must match before the loop below, which pairs both lists by index.
        // The buttons' contents are copied object to object, so the two view infos don't share
        // them.
        SetButtonCount(src->ButtonCount());
        for (int i = 0; i < ButtonCount(); ++i)
            ButtonsInfo[i]->Assign(src->ButtonsInfo[i]);
        PressedButton = src->PressedButton;
        SelectedButton = src->SelectedButton;
    }
    TcxContainerViewInfo::Assign(source);
}

TcxRegion* TcxCustomEditViewInfo::GetUpdateRegion(TObject* viewInfo)
{
    // Every path returns a newly allocated region. With a null argument or one of a different
    // class there is nothing to compare, and the result is an empty region.
    auto* old = dynamic_cast<TcxCustomEditViewInfo*>(viewInfo);
    if (!old || &old->ClassType() != &ClassType())
        return new TcxRegion();
    // A changed border colour counts only when a border is drawn: with ebsNone it has no visible
    // effect and doesn't force a full update.
    const bool sameFrame = (BorderColor == old->BorderColor || EditBorderStyle == ebsNone) &&
                           EditBorderStyle == old->EditBorderStyle;
    // With the frame, the button count and the native state unchanged, only the buttons can
    // differ, so the result is the union of their own update regions. Otherwise the whole of
    // Bounds is returned, or an empty region if Bounds is empty.
    if (sameFrame && ButtonCount() == old->ButtonCount() && NativeState == old->NativeState) {
        auto* region = new TcxRegion();
        for (int i = 0; i < ButtonCount(); ++i) {
            // An empty button region is deleted here. A non-empty one is handed to Combine and
            // must not be used or deleted afterwards in this loop.
            TcxRegion* buttonRegion = ButtonsInfo[i]->GetUpdateRegion(old->ButtonsInfo[i]);
            if (buttonRegion->GetIsEmpty())
                delete buttonRegion;
            else
                region->Combine(buttonRegion, roAdd);
        }
        return region;
    }
    return cxRectIsEmpty(Bounds) ? new TcxRegion() : new TcxRegion(Bounds);
}

void TcxCustomEditViewInfo::Offset(int dx, int dy)
{
    TcxContainerViewInfo::Offset(dx, dy);
    InnerEditRect = cxRectOffset(InnerEditRect, dx, dy);
    ShadowRect = cxRectOffset(ShadowRect, dx, dy);
    // Button rectangles are in the same coordinates as the editor's own, not relative to it, so
    // they have to move along. DrawButton compares them directly with BorderRect and would clip
    // wrongly otherwise.
    for (TcxEditButtonViewInfo* b : ButtonsInfo) {
        b->Bounds = cxRectOffset(b->Bounds, dx, dy);
        b->VisibleBounds = cxRectOffset(b->VisibleBounds, dx, dy);
    }
}

void TcxCustomEditViewInfo::Paint(TcxCanvas* canvas)
{
    // An exception must not leave a paint (it would cross the window system's paint event):
    // a conversion or formatting failure in a handler or a descendant leaves its text undrawn.
    try {
        (void)vcl::Fire(this, OnPaint, this, canvas);
    } catch (const std::exception&) {
    }
    // The handler above and the standard painting have separate try blocks, so a failing OnPaint
    // handler doesn't stop the editor itself from being drawn.
    try {
        TcxContainerViewInfo::Paint(canvas);
    } catch (const std::exception&) {
    }
}

void TcxCustomEditViewInfo::InternalPaint(TcxCanvas* canvas) { DrawCustomEdit(canvas, true, bpsSolid); }

// Paints the editor at its Left and Top position, since its rectangles don't include that offset.
// With a window origin of (0, 0), Left 10 and Top 5, the origin becomes (-10, -5), and a point
// drawn at (0, 0) lands at (10, 5). The old origin is put back afterwards.
void TcxCustomEditViewInfo::PaintEx(TcxCanvas* canvas)
{
    const TPoint origin = canvas->GetWindowOrg();
    canvas->SetWindowOrg({origin.X - Left, origin.Y - Top});
    Paint(canvas);
    canvas->SetWindowOrg(origin);
}

// ---- background -------------------------------------------------------------------------------

bool TcxCustomEditViewInfo::DrawBackground(TcxCanvas* canvas)
{
    // Only an in-place editor with a handler can have a custom background. A true result means the
    // handler has done the work, and DrawCustomEdit then leaves out its own frame and fill.
    if (!IsInplace || !OnDrawBackground.Assigned())
        return false;
    bool handled = false;
    (void)vcl::Fire(this, OnDrawBackground, this, canvas, handled);
    return handled;
}

// Runs the handler with the origin moved so that its (0, 0) falls on p. The undo scope resets the
// origin when the function is left, also by an exception.
bool TcxCustomEditViewInfo::DrawBackground(TcxCanvas* canvas, const TPoint& p)
{
    const TPoint origin = canvas->GetWindowOrg();
    canvas->SetWindowOrg({origin.X - p.X, origin.Y - p.Y});
    const vcl::UndoScope restore(vcl::Unwatched(), [canvas, origin] { canvas->SetWindowOrg(origin); });
    return DrawBackground(canvas);
}

// Picks the background method, with the first matching rule winning. In place, a handler comes
// before transparency, and transparency before a plain fill. Standalone, transparency comes before
// the native background, and an editor with neither gets a plain fill in native style or the full
// frame drawing otherwise.
TcxDrawBackgroundStyle TcxCustomEditViewInfo::GetDrawBackgroundStyle() const
{
    if (IsInplace) {
        // The cast is needed because IsCustomBackground is not const: it fires an event to get its
        // answer. Asking for the style of an in-place editor therefore runs user code.
        if (const_cast<TcxCustomEditViewInfo*>(this)->IsCustomBackground())
            return dbsCustom;
        return IsTransparent() ? dbsNone : dbsSimpleFill;
    }
    if (IsTransparent())
        return dbsSimpleParent;
    if (IsNativeBackground())
        return dbsThemeParent;
    return NativeStyle ? dbsSimpleFill : dbsCustomEdit;
}

// Draws the background for a part of the editor, with excludedRect left untouched unless
// keepExcluded is set. SaveDC and RestoreDC bracket the clipping done here, so the caller's clip
// area comes back unchanged.
void TcxCustomEditViewInfo::DrawEditBackground(TcxCanvas* canvas, const TRect& r, const TRect& excludedRect,
                                               bool keepExcluded)
{
    canvas->SaveDC();
    if (!keepExcluded)
        canvas->ExcludeClipRect(excludedRect);
    switch (GetDrawBackgroundStyle()) {
    case dbsCustom:
        canvas->IntersectClipRect(r);
        DrawBackground(canvas);
        break;
    // This case ignores r and draws the entire editor, buttons included. Only the clip area set up
    // by the caller and above limits what changes on screen.
    case dbsCustomEdit: DrawCustomEdit(canvas, true, bpsSolid); break;
    case dbsSimpleFill: cxEditFillRect(canvas, r, BackgroundColor); break;
    case dbsSimpleParent:
    case dbsThemeParent:
        // The parent's background can only be drawn through a container. Without an Edit, or if it
        // has no container, nothing is painted for these two styles.
        if (TcxContainer* control = Edit ? Edit->GetEditContainer() : nullptr)
            cxDrawTransparentControlBackground(control, canvas, r);
        break;
    case dbsNone: break;
    }
    canvas->RestoreDC();
}

// Draws background and frame first and the buttons after them. With fillAll false the inside is
// left alone where the editor has a frame or content offsets of its own, and just the margin
// around it is filled.
void TcxCustomEditViewInfo::DrawCustomEdit(TcxCanvas* canvas, bool fillAll,
                                           TcxEditBackgroundPaintingStyle paintingStyle)
{
    {
        // The first button decides for the whole row. If its background is partially transparent,
        // the editor's fill must also run beneath the buttons, so their areas are not clipped out.
        const bool clipButtons = ButtonCount() > 0 && !ButtonsInfo[0]->Data.BackgroundPartiallyTransparent;
        // The guard lives in an inner block so that the clip region is restored before DrawButtons
        // runs. If it lasted longer, the areas excluded here would hide the buttons.
        ClipGuard clip(canvas, clipButtons);
        if (clipButtons)
            for (const TcxEditButtonViewInfo* b : ButtonsInfo)
                canvas->ExcludeClipRect(b->VisibleBounds);
        const gdi::Brush* brush = GetSolidBrush(BackgroundColor);
        if (DrawBackground(canvas)) {
        } else if (NativeStyle)
            DrawNativeStyleEditBackground(canvas, fillAll, paintingStyle, brush);
        else {
            // The width is refreshed before the shadow and the border are drawn, as it depends on
            // both the border style and the current painter. DrawShadow then returns the rectangle
            // in which the border goes.
            BorderWidth = cxEditGetBorderWidthBySkinPainter(EditBorderStyle, Painter);
            const TRect frame = DrawShadow(canvas);
            if (!Painter || EditBorderStyle != ebsNone)
                DrawBorder(canvas, frame);
            const bool transparent = IsTransparent();
            // A standalone editor fills only inside its border, which has just been drawn and
            // would be overpainted by a fill of Bounds. An in-place editor fills the whole of
            // Bounds.
            if (!IsInplace) {
                if (fillAll && !transparent)
                    cxEditFillRect(canvas->GetHandle(), BorderRect, brush);
            } else if (!transparent) {
                if (fillAll)
                    cxEditFillRect(canvas->GetHandle(), Bounds, brush);
                else if (HasContentOffsets)
                    InternalFillRect(canvas, Bounds, BorderRect, brush);
            }
        }
    }
    DrawButtons(canvas);
}

void TcxCustomEditViewInfo::DrawNativeStyleEditBackground(TcxCanvas* canvas, bool fillAll,
                                                          TcxEditBackgroundPaintingStyle paintingStyle,
                                                          const gdi::Brush* brush)
{
    // No theme opens on this platform: the themed frame is not drawn and the background covers
    // the whole editor (the fill rules below are those of the themed form).
    const TRect background = Bounds;
    if (IsTransparent())
        return;
    // Only a standalone editor with a border honours a partial fill. An in-place or borderless one
    // gets its whole background even when fillAll is false, and for bpsComboListEdit the partial
    // fill draws nothing.
    if (!fillAll && !IsInplace && EditBorderStyle != ebsNone) {
        if (paintingStyle != bpsComboListEdit)
            InternalFillRect(canvas, background, BorderRect, brush);
    } else
        cxEditFillRect(canvas->GetHandle(), background, brush);
}

// True when the editor's own colour is not what covers the background. That includes a background
// drawn by a handler, as well as those taken from the parent or not drawn at all.
bool TcxCustomEditViewInfo::IsBackgroundTransparent() const
{
    const TcxDrawBackgroundStyle s = GetDrawBackgroundStyle();
    return s != dbsCustomEdit && s != dbsSimpleFill;
}

// Asks the handler whether it would draw the background, without drawing. Handlers of
// OnDrawBackground must accept a null canvas and still set the handled flag. Without a handler the
// answer stays false.
bool TcxCustomEditViewInfo::IsCustomBackground()
{
    bool handled = false;
    (void)vcl::Fire(this, OnDrawBackground, this, static_cast<TcxCanvas*>(nullptr), handled);
    return handled;
}

bool TcxCustomEditViewInfo::IsNativeBackground() const { return Edit && Edit->IsEditNativeBackground(); }

// Either source is enough: the flag of this object or the answer of the Edit. Without an Edit only
// the flag counts.
bool TcxCustomEditViewInfo::IsTransparent() const { return Transparent || (Edit && Edit->IsEditTransparent()); }

// ---- buttons' painting ------------------------------------------------------------------------

void TcxCustomEditViewInfo::DrawButtons(TcxCanvas* canvas)
{
    // The state flag stops recursion: if a button handler paints the editor again on the way, that
    // inner paint skips the buttons. Nothing is drawn either when the Edit reports the canvas as a
    // button DC.
    if (State.Contains(evsPaintButtons) || (Edit && Edit->IsButtonDC(canvas->GetHandle())))
        return;
    PaintButtonsGuard guard(State);
    for (int i = 0; i < ButtonCount(); ++i)
        DrawButton(canvas, i);
}

void TcxCustomEditViewInfo::DrawButton(TcxCanvas* canvas, int visibleIndex)
{
    TcxEditButtonViewInfo* b = ButtonsInfo[visibleIndex];
    // Set before the empty check, so the colour is current even for a button that isn't drawn. The
    // border methods use it for the gaps around a button.
    b->Data.BackgroundColor = BackgroundColor;
    if (cxRectIsEmpty(b->VisibleBounds))
        return;
    TRect inside;
    // True when the button is not entirely inside BorderRect. With Bounds from 90 to 110 and a
    // border ending at 100, the intersection is 90 to 100 and differs from Bounds, so drawing is
    // clipped to VisibleBounds. A button that fits needs no clip change.
    const bool sticksOut = !cxRectIntersect(inside, b->Bounds, BorderRect) || inside != b->Bounds;
    ClipGuard clip(canvas, sticksOut);
    if (sticksOut)
        canvas->IntersectClipRect(b->VisibleBounds);
    bool handled = false;
    (void)vcl::Fire(this, OnDrawButton, this, canvas, visibleIndex, handled);
    if (!handled)
        DrawEditButton(canvas, visibleIndex);
}

void TcxCustomEditViewInfo::DrawEditButton(TcxCanvas* canvas, int visibleIndex)
{
    // The platform's window paint is already double-buffered, so buttons are drawn straight onto
    // the canvas rather than through a bitmap of their own.
    TcxEditButtonViewInfo* b = ButtonsInfo[visibleIndex];
    TColor textColor = clBtnText;
    TColor backgroundColor = b->Data.BackgroundColor;
    TRect backgroundRect = b->Bounds;
    // Starts empty on purpose: if the border step doesn't set it, the content step below is
    // skipped and only the face is drawn.
    TRect contentRect = cxNullRect;
    // The last four arguments are changed by the call. What remains of backgroundRect is the face
    // without the border, so the fill below doesn't overpaint the lines just drawn.
    DrawButtonBorder(canvas, visibleIndex, backgroundRect, contentRect, textColor, backgroundColor);
    if (!cxRectIsEmpty(backgroundRect))
        DrawButtonBackground(canvas, visibleIndex, backgroundRect, backgroundColor);
    if (!cxRectIsEmpty(contentRect)) {
        // A pressed button shifts its content unless the Edit has turned that option off. A view
        // info without an Edit shifts it too.
        const bool pressedOffset =
            b->Data.State == ebsPressed && (!Edit || Edit->GetEditContentOptions().Contains(ecoOffsetButtonContent));
        DrawButtonContent(canvas, visibleIndex, contentRect, textColor, backgroundColor, pressedOffset);
    }
}

// Chooses who makes the border: an event handler first, then the native form, then the
// look-and-feel painter, and last the button's own style. A handler that takes over is also
// responsible for the rectangles, as none of the later code adjusts them.
void TcxCustomEditViewInfo::DrawButtonBorder(TcxCanvas* canvas, int visibleIndex, TRect& backgroundRect,
                                             TRect& contentRect, TColor& textColor, TColor& backgroundColor)
{
    bool handled = false;
    (void)vcl::Fire(this, OnDrawButtonBorder, this, canvas, visibleIndex, backgroundRect, contentRect, handled);
    if (handled)
        return;
    TcxEditButtonViewInfo* b = ButtonsInfo[visibleIndex];
    if (b->Data.NativeState != 0) {
        DrawNativeButtonBorder(canvas, b, backgroundRect, contentRect, textColor, backgroundColor);
        return;
    }
    if (Painter) {
        DrawButtonBorderByPainter(canvas, b, backgroundRect, contentRect, textColor, backgroundColor);
        return;
    }
    TcxEditButtonStyle style = b->Data.Style;
    // The simple style has no frame of its own to show a press or a hover, so in these two states
    // the flat border is used. Only the local copy changes; the button keeps its style.
    if (style == btsSimple && IsPressedOrSelected(b))
        style = btsFlat;
    switch (style) {
    case bts3D: Draw3DButtonBorder(canvas, b, backgroundRect, contentRect, textColor, backgroundColor); break;
    case btsFlat: DrawFlatButtonBorder(canvas, b, backgroundRect, contentRect, textColor, backgroundColor); break;
    case btsSimple: DrawSimpleButtonBorder(canvas, b, backgroundRect, contentRect, textColor, backgroundColor); break;
    case btsHotFlat:
        DrawHotFlatButtonBorder(canvas, b, backgroundRect, contentRect, textColor, backgroundColor);
        break;
    case btsUltraFlat:
    case btsOffice11:
        DrawUltraFlatButtonBorder(canvas, b, style == btsOffice11, backgroundRect, contentRect, textColor,
                                  backgroundColor);
        break;
    // Draws nothing and leaves contentRect as the caller passed it, which is empty when the call
    // comes from DrawEditButton.
    case btsDefault: break;
    }
}

// Both branches take two pixels from each side, so the content area keeps its size when the button
// is pressed. DrawButtonBorder shrinks r itself, while DrawComplexFrame doesn't and needs the
// explicit inflate after it.
void TcxCustomEditViewInfo::Draw3DButtonBorder(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                               TRect& backgroundRect, TRect& contentRect, TColor& textColor,
                                               TColor& backgroundColor)
{
    if (!button->Data.Transparent)
        backgroundColor = clBtnFace;
    textColor = clBtnText;
    TRect& r = backgroundRect;
    if (button->Data.State == ebsPressed) {
        cx::DrawButtonBorder(canvas, r, cxBordersAll, clBtnShadow);
        cx::DrawButtonBorder(canvas, r, cxBordersAll, backgroundColor);
    } else {
        canvas->DrawComplexFrame(r, cl3DLight, cl3DDkShadow);
        r = cxRectInflate(r, -1, -1);
        canvas->DrawComplexFrame(r, clBtnHighlight, clBtnShadow);
        r = cxRectInflate(r, -1, -1);
    }
    contentRect = r;
}

void TcxCustomEditViewInfo::DrawFlatButtonBorder(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                 TRect& backgroundRect, TRect& contentRect, TColor&,
                                                 TColor& backgroundColor)
{
    if (!button->Data.Transparent)
        backgroundColor = clBtnFace;
    TRect& r = backgroundRect;
    // The extra line on the left, and the one on the right further down, are in the button's face
    // colour. Together with the frame they make the content narrower by two pixels more than it
    // becomes shorter: a 17 by 17 button ends up with 13 by 15.
    cx::DrawButtonBorder(canvas, r, cxBorder(bLeft), backgroundColor);
    if (button->Data.State == ebsPressed)
        canvas->DrawComplexFrame(r, clBtnShadow, clBtnHighlight);
    else
        canvas->DrawComplexFrame(r, clBtnHighlight, clBtnShadow);
    r = cxRectInflate(r, -1, -1);
    cx::DrawButtonBorder(canvas, r, cxBorder(bRight), backgroundColor);
    contentRect = r;
}

void TcxCustomEditViewInfo::DrawSimpleButtonBorder(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                   TRect& backgroundRect, TRect& contentRect, TColor&,
                                                   TColor& backgroundColor)
{
    // Taken from the button's data and not from the parameter, which the next lines may change to
    // the face colour. The outer line must show the editor's colour to look like a gap.
    const TColor gapColor = button->Data.BackgroundColor;
    if (!button->Data.Transparent)
        backgroundColor = clBtnFace;
    TRect& r = backgroundRect;
    // A transparent editor must not paint the gap, but the rectangle has to shrink by the same
    // pixel so that the rest of the layout is the same in both cases.
    if (!IsTransparent())
        cx::DrawButtonBorder(canvas, r, cxBordersAll, gapColor);
    else
        r = cxRectInflate(r, -1, -1);
    cx::DrawButtonBorder(canvas, r, cxBorder(bLeft) | cxBorder(bRight), backgroundColor);
    contentRect = r;
}

// Gives the text and face colours for a hot-flat button. A transparent button keeps the face
// colour it came with, and when selected it shows the hover through clBtnShadow text instead of
// pressedText.
void TcxCustomEditViewInfo::HotFlatButtonColors(const TcxEditButtonViewInfo* button, TColor pressedText,
                                                TColor& textColor, TColor& backgroundColor)
{
    const TcxEditButtonState state = button->Data.State;
    if (!button->Data.Transparent) {
        // Indexed by the numeric value of the state, so the table must follow the order of
        // TcxEditButtonState and have an entry for each of its values.
        static constexpr TColor byState[] = {clBtnFace, clBtnFace, clBtnText, clBtnShadow};
        backgroundColor = byState[state];
    }
    textColor = clBtnText;
    if (state == ebsPressed || state == ebsSelected)
        textColor = button->Data.Transparent && state == ebsSelected ? clBtnShadow : pressedText;
}

void TcxCustomEditViewInfo::DrawHotFlatButtonBorder(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                    TRect& backgroundRect, TRect& contentRect, TColor& textColor,
                                                    TColor& backgroundColor)
{
    HotFlatButtonColors(button, clWindow, textColor, backgroundColor);
    TRect& r = backgroundRect;
    const bool left = button->Data.LeftAlignment;
    // The innermost button is the one next to the text: the rightmost of the left-aligned group or
    // the leftmost of the right-aligned one.
    const bool innermost = left ? button->Data.Rightmost : button->Data.Leftmost;
    if (innermost)
        cx::DrawButtonBorder(canvas, r, cxBordersAll, clBtnShadow);
    else {
        // A button further out leaves its inner side in the face colour, because the neighbour
        // there draws its own outer line. Two adjacent buttons thus have one line between them and
        // not two.
        const TcxBorder outer = left ? bLeft : bRight, inner = left ? bRight : bLeft;
        cx::DrawButtonBorder(canvas, r, cxBorder(bTop) | cxBorder(outer) | cxBorder(bBottom), clBtnShadow);
        cx::DrawButtonBorder(canvas, r, cxBorder(inner), backgroundColor);
    }
    cx::DrawButtonBorder(canvas, r, cxBorder(bLeft) | cxBorder(bRight), backgroundColor);
    contentRect = r;
}

void TcxCustomEditViewInfo::DrawUltraFlatButtonBorder(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                      bool isOffice11, TRect& backgroundRect, TRect& contentRect,
                                                      TColor&, TColor& backgroundColor)
{
    const TcxEditButtonState state = button->Data.State;
    if (!button->Data.Transparent) {
        // Disabled and normal buttons look at rest. The two other states take the highlight
        // colour, whose pressed or hot variant is chosen by the first argument.
        if (state == ebsDisabled)
            backgroundColor = clBtnFace;
        else if (state == ebsNormal)
            backgroundColor = isOffice11 ? dxOffice11DockColor1 : clBtnFace;
        else
            backgroundColor = GetEditButtonHighlightColor(state == ebsPressed, isOffice11);
    }
    const TColor highlight = GetEditBorderHighlightColor(isOffice11);
    TRect& r = backgroundRect;
    // True when the button must provide all four sides itself: at rest, or where no editor border
    // surrounds it. That is a standalone editor without a border, or an in-place one not marked
    // with epoHasExternalBorder.
    const bool framed = state == ebsDisabled || state == ebsNormal || (!IsInplace && EditBorderStyle == ebsNone) ||
                        (IsInplace && !PaintOptions.Contains(epoHasExternalBorder));
    if (framed) {
        // All three branches shrink r by one pixel on each side, with a highlight, a gap in the
        // editor's colour or nothing drawn. The content therefore doesn't jump when the mouse
        // enters the button.
        if (IsPressedOrSelected(button))
            cx::DrawButtonBorder(canvas, r, cxBordersAll, highlight);
        else if (!IsTransparent())
            cx::DrawButtonBorder(canvas, r, cxBordersAll, button->Data.BackgroundColor);
        else
            r = cxRectInflate(r, -1, -1);
        contentRect = cxRectInflate(r, -1, 0);
        return;
    }
    // Pressed or hot inside the editor's frame: the frame gives the top and bottom lines, the
    // button draws the sides that do not meet the frame or the row's end.
    // A skipped pixel is a gap in the editor's colour (the editor's fill leaves the buttons out,
    // so it would otherwise keep whatever was there before).
    auto side = [&](TcxBorder border, bool skipOnly) {
        cx::DrawButtonBorder(canvas, r, cxBorder(border), skipOnly ? button->Data.BackgroundColor : highlight);
    };
    // The side at the outer end of the row is skipped first, then the opposite one if the button
    // reaches across to the other edge of BorderRect. For two right-aligned buttons, the right one
    // gets a gap on its right and a highlight line on its left.
    if (button->Data.LeftAlignment) {
        side(bLeft, button->Data.Leftmost);
        side(bRight, button->Bounds.Right == BorderRect.Right);
    } else {
        side(bRight, button->Data.Rightmost);
        side(bLeft, button->Bounds.Left == BorderRect.Left);
    }
    contentRect = cxRectInflate(r, -1, -1);
}

void TcxCustomEditViewInfo::DrawNativeButtonBorder(TcxCanvas*, TcxEditButtonViewInfo* button,
                                                   TRect& backgroundRect, TRect& contentRect, TColor&, TColor&)
{
    // The theme's content rectangle stands where a theme exists; none opens on this platform.
    if (IsCustomDrawButton(0))
        contentRect = backgroundRect;
    else if (button->Data.ComboBoxStyle)
        contentRect = cxNullRect;
    else
        contentRect = cxRectInflate(backgroundRect, -2, -2);
}

// Draws nothing and leaves backgroundRect whole, because the painter draws the complete button
// later in DrawButtonContent. Only the colours and the content rectangle are prepared here, with
// the container's background colour used where there is a container.
void TcxCustomEditViewInfo::DrawButtonBorderByPainter(TcxCanvas*, TcxEditButtonViewInfo* button,
                                                      TRect& backgroundRect, TRect& contentRect, TColor& textColor,
                                                      TColor& backgroundColor)
{
    if (!button->Data.Transparent) {
        if (TcxContainer* control = Edit ? Edit->GetEditContainer() : nullptr)
            backgroundColor = control->GetBackgroundColor();
        else
            backgroundColor = button->Data.State == ebsDisabled ? clBtnFace : clWindow;
    }
    textColor = clBtnText;
    contentRect = backgroundRect;
}

void TcxCustomEditViewInfo::DrawButtonBackground(TcxCanvas* canvas, int visibleIndex, const TRect& r, TColor color)
{
    bool handled = false;
    (void)vcl::Fire(this, OnDrawButtonBackground, this, canvas, r, visibleIndex, handled);
    if (handled)
        return;
    TcxEditButtonViewInfo* b = ButtonsInfo[visibleIndex];
    // The native face needs both the native style and a part number. With either missing, the
    // colour chosen by the border step is used.
    if (b->Data.NativeStyle && b->Data.NativePart != 0)
        DrawNativeButtonBackground(canvas, b, r);
    else
        DrawUsualButtonBackground(canvas, b, r, color);
}

void TcxCustomEditViewInfo::DrawNativeButtonBackground(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                       const TRect& r)
{
    // The themed face stands where a theme exists; none opens on this platform.
    cxEditFillRect(canvas, r, clBtnFace);
}

void TcxCustomEditViewInfo::DrawUsualButtonBackground(TcxCanvas* canvas, TcxEditButtonViewInfo* button,
                                                      const TRect& r, TColor color)
{
    const TcxEditButtonViewInfoData& d = button->Data;
    // The gradient is limited to enabled, opaque Office 11 buttons drawn without a painter. Every
    // other button gets a plain fill in the given colour.
    if (d.Style == btsOffice11 && d.Gradient && !d.Transparent && d.State != ebsDisabled && !Painter) {
        TColor c1 = dxOffice11ToolbarsColor1, c2 = dxOffice11ToolbarsColor2;
        if (d.State == ebsPressed) {
            c1 = dxOffice11SelectedDownColor1;
            c2 = dxOffice11SelectedDownColor2;
        } else if (d.State == ebsSelected) {
            c1 = dxOffice11SelectedColor1;
            c2 = dxOffice11SelectedColor2;
        }
        // The gradient is laid out over the height of BorderRect and not of the button, and the
        // clip below cuts it to r. Buttons that lose different amounts to their borders still show
        // matching shades at the same height.
        TRect g{r.Left, BorderRect.Top, r.Right, BorderRect.Bottom};
        if (d.State == ebsNormal)
            g = cxRectInflate(g, 0, -1);
        ClipGuard clip(canvas);
        canvas->IntersectClipRect(r);
        FillGradientRect(canvas->GetHandle(), g, c1, c2, false);
        return;
    }
    cxEditFillRect(canvas, r, color);
}

void TcxCustomEditViewInfo::DrawButtonContent(TcxCanvas* canvas, int visibleIndex, const TRect& r, TColor textColor,
                                              TColor, bool pressedOffset)
{
    TcxEditButtonViewInfo* b = ButtonsInfo[visibleIndex];
    const TcxEditButtonViewInfoData& d = b->Data;
    const bool enabled = d.State != ebsDisabled;
    // Content may be larger than its rectangle, such as a long caption or an arrow placed by the
    // button's full bounds, so drawing is limited to r.
    ClipGuard clip(canvas);
    canvas->IntersectClipRect(r);
    // The painter draws its button first. Ellipsis and arrow are then left to it, while glyphs and
    // captions are still drawn on top below.
    if (Painter)
        Painter->DrawEditorButton(canvas, r, EditBtnKind2PainterKind[d.Kind], EditBtnState2ButtonState[d.State]);
    switch (d.Kind) {
    case bkEllipsis:
        if (!Painter)
            DrawEllipsisButtonContent(canvas, r, textColor, enabled, pressedOffset);
        break;
    case bkDown:
        if (!Painter) {
            // The arrow keeps its place in the whole button whatever the border took.
            TRect a = r;
            const int dx = b->Bounds.Width() - r.Width();
            // Widens the rectangle back to the button's width, with an odd remainder rounded by
            // state. For dx 5 it grows by 3 left and 2 right at rest, and by 2 left and 3 right
            // when pressed, which already moves the arrow one pixel right. An even dx gives equal
            // halves, so the line after it adds that pixel.
            a.Left -= pressedOffset ? dx / 2 : (dx + 1) / 2;
            a.Right += pressedOffset ? (dx + 1) / 2 : dx / 2;
            if (pressedOffset && dx % 2 == 0)
                a = cxRectOffset(a, 1, 0);
            if (IsInplace) {
                const int dy = b->Bounds.Height() - r.Height();
                a.Top -= pressedOffset ? dy / 2 : (dy + 1) / 2;
                a.Bottom += pressedOffset ? (dy + 1) / 2 : dy / 2;
            }
            if (pressedOffset)
                a = cxRectOffset(a, 0, 1);
            const TcxCustomLookAndFeelPainter* standard = TcxStandardLookAndFeelPainter::Class();
            if (enabled)
                standard->DrawArrow(canvas, a, adDown, textColor);
            else {
                // The light copy goes one pixel down and right and must be drawn first, so that
                // the dark arrow covers it and leaves only an edge showing. This gives the
                // engraved look of a disabled arrow.
                standard->DrawArrow(canvas, cxRectOffset(a, 1, 1), adDown, clBtnHighlight);
                standard->DrawArrow(canvas, a, adDown, clBtnShadow);
            }
        }
        break;
    case bkGlyph:
        if (VerifyBitmap(b->Glyph)) {
            // Limiting the size to r keeps the centring offset from going negative: an oversized
            // glyph starts at the top left corner and the clip cuts the rest. A 16 pixel glyph in
            // a width of 20 starts 2 pixels in.
            const int w = std::min(b->Glyph->GetWidth(), r.Width());
            const int h = std::min(b->Glyph->GetHeight(), r.Height());
            int x = r.Left + (r.Width() - w) / 2, y = r.Top + (r.Height() - h) / 2;
            if (pressedOffset) {
                // The pressed shift is made only where there is room, so it doesn't push the last
                // row or column of the glyph out of the rectangle. A glyph exactly as wide as r
                // stays where it is horizontally.
                if (x + w < r.Right)
                    ++x;
                if (y + h < r.Bottom)
                    ++y;
            }
            DrawGlyph(canvas, x, y, b->Glyph, enabled);
        }
        break;
    case bkText: {
        // The clear brush keeps the text output from painting a box over the face already drawn.
        // It is set back to solid after the text for later drawing.
        canvas->GetBrush()->SetStyle(bsClear);
        if (Font)
            canvas->SetFont(Font);
        TRect t = cxRectInflate(r, -1, IsInplace ? 0 : -1);
        --t.Right;
        // The button's own text colour wins over the editor's unless it is clDefault. A pressed or
        // selected hot-flat button overrides both, because its dark face needs the colour computed
        // along with it.
        TColor color = d.TextColor == clDefault ? TextColor : d.TextColor;
        if (d.Style == btsHotFlat && IsPressedOrSelected(b))
            color = textColor;
        if (pressedOffset)
            t = cxRectOffset(t, 1, 1);
        canvas->GetFont()->SetColor(color);
        canvas->DrawTexT(d.Caption, t, 0xA60 | cxAlignmentsHorz[d.ContentAlignment], enabled);
        canvas->GetBrush()->SetStyle(bsSolid);
        break;
    }
    }
}

// Asks whether a handler would draw this button. As in the two methods after it, the canvas is
// null, so a handler must check for that, set the flag and draw nothing.
bool TcxCustomEditViewInfo::IsCustomButton(int visibleIndex)
{
    bool handled = false;
    (void)vcl::Fire(this, OnDrawButton, this, static_cast<TcxCanvas*>(nullptr), visibleIndex, handled);
    return handled;
}

bool TcxCustomEditViewInfo::IsCustomButtonBackground(int visibleIndex)
{
    bool handled = false;
    (void)vcl::Fire(this, OnDrawButtonBackground, this, static_cast<TcxCanvas*>(nullptr), cxNullRect, visibleIndex, handled);
    return handled;
}

bool TcxCustomEditViewInfo::IsCustomButtonBorder(int visibleIndex)
{
    bool handled = false;
    // These only satisfy the event's signature: whatever a handler stores in them is dropped.
    TRect backgroundRect, contentRect;
    (void)vcl::Fire(this, OnDrawButtonBorder, this, static_cast<TcxCanvas*>(nullptr), visibleIndex, backgroundRect, contentRect, handled);
    return handled;
}

bool TcxCustomEditViewInfo::IsCustomDrawButton(int visibleIndex)
{
    // True if at least one of the three drawing events is taken over. Evaluation stops at the
    // first yes, so not every handler is asked each time.
    return IsCustomButton(visibleIndex) || IsCustomButtonBackground(visibleIndex) ||
           IsCustomButtonBorder(visibleIndex);
}

// ---- hit tests and hints ----------------------------------------------------------------------

int TcxCustomEditViewInfo::GetPart(const TPoint& p) const
{
    // A selected button is returned whatever p is, so the answer relies on the button states
    // having been updated for the current mouse position. Without one, -1 means inside the border
    // and -2 outside it.
    for (const TcxEditButtonViewInfo* b : ButtonsInfo)
        if (b->Data.State == ebsSelected)
            return b->Index;
    return cxRectPtIn(BorderRect, p) ? -1 : -2;
}

TRect TcxCustomEditViewInfo::GetPartRect(int part) const
{
    if (part == -1) {
        TRect r = BorderRect;
        if (ButtonCount() > 0)
            r.Right = ButtonsInfo[0]->Bounds.Left;
        return r;
    }
    // The value -2 from GetPart and an index past the last button both end up with the null
    // rectangle.
    if (part >= 0 && part < ButtonCount())
        return ButtonsInfo[part]->Bounds;
    return cxNullRect;
}

bool TcxCustomEditViewInfo::IsHotTrack() const
{
    return std::any_of(ButtonsInfo.begin(), ButtonsInfo.end(),
                       [](const TcxEditButtonViewInfo* b) { return b->Data.State == ebsSelected; });
}

bool TcxCustomEditViewInfo::IsHotTrack(const TPoint& p) const
{
    // The point comes in with the editor's position included, while button bounds don't have it.
    // With Left 100, a point at X 105 is tested as 5. Unlike the overload without a point, this
    // one looks at geometry and not at the button states.
    const TPoint q{p.X - Left, p.Y - Top};
    return std::any_of(ButtonsInfo.begin(), ButtonsInfo.end(),
                       [&](const TcxEditButtonViewInfo* b) { return cxRectPtIn(b->Bounds, q); });
}

bool TcxCustomEditViewInfo::NeedShowHint(TcxCanvas* canvas, const TPoint& p, std::string& text, bool& isMultiLine,
                                         TRect& textRect)
{
    return NeedShowHint(canvas, p, cxNullRect, text, isMultiLine, textRect);
}

bool TcxCustomEditViewInfo::NeedShowHint(TcxCanvas*, const TPoint& p, const TRect&, std::string& text,
                                         bool& isMultiLine, TRect& textRect)
{
    // The text is cleared before any exit, so a false result doesn't leave an old hint behind. The
    // other two outputs are untouched when no button is hit and should be read only after a true
    // result.
    text.clear();
    const int part = GetPart(p);
    if (part < 0)
        return false;
    // The part number indexes the buttons in the properties here, and the check covers a view info
    // that has more buttons than the properties do.
    if (EditProperties && part < EditProperties->Buttons()->Count())
        text = ShortHint(EditProperties->Buttons()->Items(part)->Hint());
    isMultiLine = false;
    textRect = GetHintTextRect(p, part, text);
    return !text.empty();
}

// Measures the text with a temporary hint window, destroyed at the end of the block, and places
// the result below the cursor. Empty text or a missing hint class gives a rectangle without size
// at that place.
TRect TcxCustomEditViewInfo::GetHintTextRect(const TPoint& p, int, const std::string& text) const
{
    TRect r = cxNullRect;
    if (Application && Application->HintWindowClass && !text.empty()) {
        std::unique_ptr<THintWindow> window(Application->HintWindowClass.Create(nullptr));
        // The screen width is the limit for the hint's width, with 1024 used when there is no
        // Screen object.
        r = window->CalcHintRect(Screen ? Screen->Width() : 1024, text);
    }
    return cxRectOffset(r, p.X, p.Y + cxGetCursorSize().cy);
}

// ---- repainting -------------------------------------------------------------------------------

bool TcxCustomEditViewInfo::Repaint(TWinControl* control, TcxCustomEditViewInfo* oldViewInfo)
{
    return Repaint(control, cxNullRect, oldViewInfo);
}

// Invalidates what differs from the old view info. The result tells only whether a button was
// invalidated: it is false when there is no old one, though the editor is then invalidated, and
// also when just the frame changed.
bool TcxCustomEditViewInfo::Repaint(TWinControl* control, const TRect& innerRect, TcxCustomEditViewInfo* old)
{
    if (!control || !control->HandleAllocated())
        return false;
    // Window invalidation needs the control's coordinates, so the editor's position is added to
    // Bounds.
    const TRect r = cxRectOffset(Bounds, Left, Top);
    TRect inner = cxNullRect;
    cxRectIntersect(inner, innerRect, ClientRect);
    if (!old) {
        InternalInvalidate(control->Handle(), r, inner, HasBackground);
        return false;
    }
    bool repaintFrame = true;
    TRect preserved = cxNullRect;
    // Chooses how much can stay on screen. A change of native state, colour, button count or
    // relevant container state keeps only the inner rectangle. A changed border alone keeps all of
    // BorderRect: with Bounds 0 to 100 and a border of one pixel, only that outer pixel is
    // redrawn. With neither, the frame is left alone.
    if (NativeState != old->NativeState || BackgroundColor != old->BackgroundColor ||
        ButtonCount() != old->ButtonCount() ||
        (!(ContainerState == old->ContainerState) && IsRepaintOnStateChangingNeeded()))
        preserved = inner;
    else if ((EditBorderStyle != ebsNone && BorderColor != old->BorderColor) || EditBorderStyle != old->EditBorderStyle)
        preserved = cxRectOffset(BorderRect, Left, Top);
    else
        repaintFrame = false;
    // When the preserved part equals the whole rectangle, nothing remains to redraw and the call
    // is skipped.
    if (repaintFrame && !cxRectIsEmpty(Bounds) && r != preserved)
        InternalInvalidate(control->Handle(), r, preserved, old->HasBackground);
    // The buttons are compared pairwise, which needs equal counts; with different counts the
    // branch above has already dealt with the area. Each button's Repaint stands before the "or",
    // so it runs even after an earlier button has returned true.
    bool invalidated = false;
    if (ButtonCount() == old->ButtonCount())
        for (int i = 0; i < ButtonCount(); ++i)
            invalidated = ButtonsInfo[i]->Repaint(control, old->ButtonsInfo[i], {Left, Top}) || invalidated;
    return invalidated;
}

// ---- colours ----------------------------------------------------------------------------------

void TcxCustomEditViewInfo::GetColorSettingsByPainter(TColor& background, TColor& textColor) const
{
    // The value clDefault tells the caller that there is no colour from the painter. It remains
    // for in-place editors and where no Edit or container exists.
    background = textColor = clDefault;
    if (!IsInplace && Edit)
        if (TcxContainer* control = Edit->GetEditContainer())
            control->GetColorSettingsByPainter(background, textColor);
}

} // namespace cx
