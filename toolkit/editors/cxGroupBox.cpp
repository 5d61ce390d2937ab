// The group box: caption placement on the four sides and the centre, panel style, extents,
// frames per border style, background, shadow, custom drawing and the caption's accelerator.
#include "toolkit/editors/cxGroupBox.h"

#include "platform/gdi/Text.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/core/cxGeometry.h"
#include "toolkit/controls/cxControls.h"
#include "toolkit/editors/cxEditUtils.h"

#include <algorithm>

namespace cx {

namespace {
// A group box paints itself: no inner edit, no edit data.
TcxEditClasses GroupBoxClasses(const TcxCustomEditPropertiesClass& properties)
{
    TcxEditClasses c;
    c.Properties = properties;
    return c;
}

// Applies along the caption's own side: from the left or right edge for top and bottom captions,
// from the top or bottom edge for rotated ones. Centred captions and panel captions do not use it.
constexpr int captionOffset = 8;     // the caption's distance from the corner along its side
// Width of the strip the shadow takes on the right and bottom. GetFrameBounds and GetCaptionRect
// must both subtract it, so that the caption stays lined up with the frame.
constexpr int shadowSize = 3;

// These four tests tell where a caption sits along its side, not which side it is on. So
// alRightTop is not "right" for IsRightHorz: it belongs to a rotated caption and is placed
// vertically. alCenterCenter counts as centred in both directions.
bool IsCentredHorz(TcxCaptionAlignment a) { return a == alTopCenter || a == alBottomCenter || a == alCenterCenter; }
bool IsCentredVert(TcxCaptionAlignment a) { return a == alLeftCenter || a == alRightCenter || a == alCenterCenter; }
bool IsRightHorz(TcxCaptionAlignment a) { return a == alTopRight || a == alBottomRight; }
bool IsBottomVert(TcxCaptionAlignment a) { return a == alLeftBottom || a == alRightBottom; }

// Where a panel caption sits: 0 left / top, 1 centre, 2 right / bottom.
int HorzOf(TcxCaptionAlignment a)
{
    // Indexed by the enum value, so this table and the one in VertOf must follow the order of
    // TcxCaptionAlignment. For example alRightCenter has the value 10, giving 2 (right) here and 1
    // (centre) in VertOf.
    static constexpr int h[] = {0, 1, 2, 0, 1, 2, 0, 0, 0, 2, 2, 2, 1};
    return h[a];
}
int VertOf(TcxCaptionAlignment a)
{
    static constexpr int v[] = {0, 0, 0, 2, 2, 2, 0, 1, 2, 0, 1, 2, 1};
    return v[a];
}

} // namespace

// The comparisons rely on the enum listing top, bottom, left, right and centre in that order, with
// each group's last member as the limit. alLeftCenter (7) is past alBottomRight (5) and not past
// alLeftBottom (8), so it yields cxgpLeft.
TcxGroupBoxCaptionPosition CaptionPositionOf(TcxCaptionAlignment a)
{
    if (a <= alTopRight)
        return cxgpTop;
    if (a <= alBottomRight)
        return cxgpBottom;
    if (a <= alLeftBottom)
        return cxgpLeft;
    if (a <= alRightBottom)
        return cxgpRight;
    return cxgpCenter;
}

// ---- panel style ------------------------------------------------------------------------------

void TcxPanelStyle::Assign(TPersistent* source)
{
    // The fields are written directly rather than through the setters, so the owner updates once,
    // after the copying. The update is forced because the copy may just have switched the panel
    // style off.
    if (auto* s = dynamic_cast<TcxPanelStyle*>(source)) {
        active_ = s->active_;
        captionIndent_ = s->captionIndent_;
        wordWrap_ = s->wordWrap_;
        officeBackgroundKind_ = s->officeBackgroundKind_;
        Changed(true);
        return;
    }
    TPersistent::Assign(source);
}

// While the panel style is inactive its settings do not affect the picture, so the owner is left
// alone unless the caller forces the update.
void TcxPanelStyle::Changed(bool always)
{
    if ((always || active_) && owner_)
        owner_->UpdateCaption();
}

void TcxPanelStyle::SetActive(bool value)
{
    if (active_ != value) {
        active_ = value;
        // Forced, since active_ is already false when the style is being switched off, and the
        // owner must then go back to the group layout, where a left or right caption is rotated.
        Changed(true);
    }
}

void TcxPanelStyle::SetBorderWidth(int value)
{
    if (borderWidth_ != value) {
        borderWidth_ = std::max(0, value);
        Changed();
    }
}

void TcxPanelStyle::SetCaptionIndent(int value)
{
    // Raised before the comparison, so asking for 0 while the indent is already 2 changes nothing
    // and causes no update.
    value = std::max(2, value);
    if (captionIndent_ != value) {
        captionIndent_ = value;
        Changed();
    }
}

void TcxPanelStyle::SetOfficeBackgroundKind(TcxPanelOffice11BackgroundKind value)
{
    if (officeBackgroundKind_ != value) {
        officeBackgroundKind_ = value;
        if (active_ && owner_ && owner_->Style()->GetLookAndFeel()->GetKind() == lfOffice11)
            owner_->UpdateCaption();
    }
}

void TcxPanelStyle::SetWordWrap(bool value)
{
    if (wordWrap_ != value) {
        wordWrap_ = value;
        Changed();
    }
}

// ---- the group box ----------------------------------------------------------------------------

TcxCustomGroupBox::TcxCustomGroupBox(TComponent* owner, bool isInplace)
    : TcxCustomGroupBox(owner, isInplace, TcxCustomEditPropertiesClass::Of<TcxCustomGroupBoxProperties>())
{
}

TcxCustomGroupBox::TcxCustomGroupBox(TComponent* owner, bool isInplace,
                                     const TcxCustomEditPropertiesClass& propertiesClass)
    : TcxCustomEdit(owner, isInplace, GroupBoxClasses(propertiesClass))
{
    ControlStyle.Include(csAcceptsControls);
    ControlStyle.Include(csCaptureMouse);
    ControlStyle.Include(csClickEvents);
    InitParentColor();
    SetEditAutoSize(false);   // a group box never sizes itself to its content
    SetBounds(Left(), Top(), 185, 105);
    // Both objects must exist before UpdateCaption does any work; it returns at once while either
    // is null. The closing call therefore makes the first real caption font and visible text.
    captionFont_ = new TFont();
    panelStyle_ = new TcxPanelStyle(this);
    TabStop = false;
    UpdateCaption();
}

TcxCustomGroupBox::~TcxCustomGroupBox()
{
    // Each pointer is cleared after its delete so that a late UpdateCaption finds a null and
    // returns instead of using a freed object.
    delete panelStyle_;
    panelStyle_ = nullptr;
    delete captionFont_;
    captionFont_ = nullptr;
}

void TcxCustomGroupBox::SetAlignment(TcxCaptionAlignment value)
{
    if (alignment_ != value) {
        alignment_ = value;
        UpdateCaption();
    }
}

// Panel style keeps the caption upright whatever side the alignment names. Measuring, placing and
// drawing all ask this method, so they agree on the direction of the text.
bool TcxCustomGroupBox::IsVerticalText() const
{
    const TcxGroupBoxCaptionPosition p = CaptionPosition();
    return (p == cxgpLeft || p == cxgpRight) && !panelStyle_->Active();
}

void TcxCustomGroupBox::UpdateCaption()
{
    if (!captionFont_ || !panelStyle_)
        return;   // still being made, or already going
    // Every font here rotates, so a vertical caption keeps its face.
    captionFont_->Assign(EditStyle()->GetVisibleFont());
    // The rotated text is written by cxExtTextOut without any prefix handling, so the accelerator
    // mark is removed here or it would show as a character. Upright captions are drawn from
    // Caption() with cxtfShowPrefix instead.
    visibleCaption_ = IsVerticalText() ? RemoveAccelChars(Caption(), false) : Caption();
    Invalidate();
}

TcxContainerStyle* TcxCustomGroupBox::InternalGetActiveStyle() const
{
    // Never hot or focused.
    return Enabled() ? Style() : StyleDisabled();
}

void TcxCustomGroupBox::ContainerStyleChanged(TObject* sender)
{
    TcxCustomEdit::ContainerStyleChanged(sender);
    if (captionFont_)
        UpdateCaption();
}

// Outside panel style, only groups captioned at the top or left get a shadow. For bottom, right
// and centre captions this is false, so the shadow terms in GetCaptionRect are zero there.
bool TcxCustomGroupBox::HasGroupShadow() const
{
    if (!Style()->GetShadow() || IsNativeStyle())
        return false;
    const TcxGroupBoxCaptionPosition p = CaptionPosition();
    return panelStyle_->Active() || p == cxgpTop || p == cxgpLeft;
}

TcxCanvas* TcxCustomGroupBox::MeasureCanvas()
{
    // The control's own canvas measures only while it paints; a scratch bitmap always does.
    if (!measureCanvas_) {
        // The canvas works on the bitmap's canvas, so the bitmap must outlive it. Members are
        // destroyed in reverse order of declaration, which is why measureBitmap_ is declared
        // before measureCanvas_.
        measureBitmap_ = std::make_unique<TBitmap>();
        measureBitmap_->SetSize(1, 1);
        measureCanvas_ = std::make_unique<TcxCanvas>(measureBitmap_->Canvas());
    }
    return measureCanvas_.get();
}

int TcxCustomGroupBox::CaptionTextHeight(const char* sample)
{
    TcxCanvas* canvas = MeasureCanvas();
    canvas->SetFont(captionFont_);
    return canvas->TextHeight(sample);
}

// Measured without the accelerator mark and as upright text: cx is the length of the run and cy
// the height of the line. GetCaptionRect swaps the two for a rotated caption.
TSize TcxCustomGroupBox::CaptionTextSize()
{
    TcxCanvas* canvas = MeasureCanvas();
    canvas->SetFont(captionFont_);
    return canvas->TextExtent(RemoveAccelChars(Caption(), false));
}

TRect TcxCustomGroupBox::GetCaptionRect()
{
    if (Caption().empty())
        return {};
    if (panelStyle_->Active())
        return PanelCaptionRect();
    const int w = Width(), h = Height();
    const int shadow = HasGroupShadow() ? shadowSize : 0;
    TSize ext = CaptionTextSize();
    const TcxGroupBoxCaptionPosition p = CaptionPosition();
    if (IsVerticalText()) {
        // With a height of 105, no shadow and a text 40 long, the top is 8 for a top caption, (105
        // - 40) / 2 = 32 for a centred one and 105 - 8 - 40 = 57 for a bottom one.
        const int len = ext.cx, thick = ext.cy;
        TRect r = cxRectBounds(p == cxgpLeft ? 0 : w - thick, captionOffset, thick, len);
        if (IsCentredVert(alignment_))
            r = cxRectBounds(r.Left, (h - shadow - len) / 2, thick, len);
        else if (IsBottomVert(alignment_))
            r = cxRectBounds(r.Left, h - captionOffset - shadow - len, thick, len);
        return r;
    }
    // The horizontal place is settled first and the vertical one after it, keeping r.Left. With a
    // width of 185, a shadow of 3 and a text 50 wide, Left is 8, 66 or 124 for left, centred and
    // right.
    TRect r = cxRectBounds(captionOffset, 0, ext.cx, ext.cy);
    if (IsCentredHorz(alignment_))
        r = cxRectBounds((w - shadow - ext.cx) / 2, 0, ext.cx, ext.cy);
    else if (IsRightHorz(alignment_))
        r = cxRectBounds(w - shadow - captionOffset - ext.cx, 0, ext.cx, ext.cy);
    if (p == cxgpBottom)
        r = cxRectBounds(r.Left, h - ext.cy, ext.cx, ext.cy);
    else if (p == cxgpCenter)
        r = cxRectBounds(r.Left, (h - shadow - ext.cy) / 2, ext.cx, ext.cy);
    return r;
}

// The choice between word break and single line must match the one PanelCaptionRect measures with,
// because DrawCaption clips the text to that measured rectangle.
int TcxCustomGroupBox::PanelTextFlags() const
{
    static constexpr int horz[] = {cxtfLeft, cxtfHCenter, cxtfRight};
    static constexpr int vert[] = {cxtfTop, cxtfVCenter, cxtfBottom};
    return horz[HorzOf(alignment_)] | vert[VertOf(alignment_)] | cxtfShowPrefix |
           (panelStyle_->WordWrap() ? cxtfWordBreak : cxtfSingleLine);
}

TRect TcxCustomGroupBox::PanelCaptionRect()
{
    // The text area: the panel less the frame and the caption indent on the sides the alignment
    // names (2 in a centred direction).
    const int border = GetContainerBorderWidth(TcxContainerBorderStyle(EditStyle()->GetBorderStyle()));
    TRect area = cxRectInflate(GetFrameBounds(), -border, -border);
    const int h = HorzOf(alignment_), v = VertOf(alignment_);
    const int hIndent = h == 1 ? 2 : panelStyle_->CaptionIndent();
    const int vIndent = v == 1 ? 2 : panelStyle_->CaptionIndent();
    if (h == 0)
        area.Left += hIndent;
    else if (h == 2)
        area.Right -= hIndent;
    if (v == 0)
        area.Top += vIndent;
    else if (v == 2)
        area.Bottom -= vIndent;
    TcxCanvas* canvas = MeasureCanvas();
    canvas->SetFont(captionFont_);
    // Passed in holding the whole area, since its width is what wrapped lines are broken against;
    // after the call only its size is used.
    TRect text = area;
    canvas->TextExtent(Caption(), text,
                       cxtfShowPrefix | cxtfCalcRect | (panelStyle_->WordWrap() ? cxtfWordBreak : cxtfSingleLine));
    const int tw = text.Width(), th = text.Height();
    // In an area from 10 to 110, a text 40 wide starts at 10, at 10 + (100 - 40) / 2 = 40, or at
    // 110 - 40 = 70.
    const int x = h == 0 ? area.Left : h == 1 ? area.Left + (area.Width() - tw) / 2 : area.Right - tw;
    const int y = v == 0 ? area.Top : v == 1 ? area.Top + (area.Height() - th) / 2 : area.Bottom - th;
    TRect r = cxRectBounds(x, y, tw, th);
    // A text larger than the area is cut back to it. A centred text 140 wide in an area from 10 to
    // 110 would span -10 to 130 and ends up as 10 to 110, so it cannot be drawn over the frame.
    r.Left = std::max(r.Left, area.Left);
    r.Top = std::max(r.Top, area.Top);
    r.Right = std::min(r.Right, area.Right);
    r.Bottom = std::min(r.Bottom, area.Bottom);
    return r;
}

// How far the frame is moved in from the control's edge on the caption's side: about half a text
// line, so the frame line meets the middle of the caption. The height comes from a fixed sample,
// so an empty caption moves the frame just the same. A text height of 13 gives 7 at the top.
TRect TcxCustomGroupBox::GetGroupBorderExtent()
{
    TRect e{};
    if (IsInplace() || alignment_ == alCenterCenter || panelStyle_->Active())
        return e;
    const int half = CaptionTextHeight("Wg") / 2;
    switch (CaptionPosition()) {
    case cxgpTop: e.Top = half + 1; break;
    case cxgpBottom: e.Bottom = half + 1; break;
    case cxgpLeft: e.Left = half; break;
    case cxgpRight: e.Right = half; break;
    case cxgpCenter: break;
    }
    return e;
}

TRect TcxCustomGroupBox::GetGroupClientExtent()
{
    TRect e = GetGroupBorderExtent();
    const int border = GetContainerBorderWidth(TcxContainerBorderStyle(EditStyle()->GetBorderStyle()));
    e = {e.Left + border, e.Top + border, e.Right + border, e.Bottom + border};
    if (IsInplace() || panelStyle_->Active() || alignment_ == alCenterCenter)
        return e;
    // Computed before the switch overwrites e.Top, which it reads. For a top caption with text
    // height 13 and border 1, e.Top is 7 + 1 = 8, so the children start at 13 + 3 + 8 = 24.
    const int side = CaptionTextHeight("Wg") + 3 + e.Top;
    switch (CaptionPosition()) {
    case cxgpTop: e.Top = side; break;
    case cxgpBottom: e.Bottom = side; break;
    case cxgpLeft: e.Left = side; break;
    case cxgpRight: e.Right = side; break;
    case cxgpCenter: break;
    }
    return e;
}

TRect TcxCustomGroupBox::AdjustClientRect()
{
    // With those figures a 185 by 105 group gives its children the rectangle 1, 24, 184, 104. In
    // panel style no room is kept for the caption, only for the border and the panel's own border
    // width.
    const TRect e = GetGroupClientExtent();
    TRect r{e.Left, e.Top, Width() - e.Right, Height() - e.Bottom};
    if (panelStyle_->Active())
        r = cxRectInflate(r, -panelStyle_->BorderWidth(), -panelStyle_->BorderWidth());
    return r;
}

// The rectangle the frame is drawn on. Background, shadow and panel caption are all placed from
// it, so a change here moves them together.
TRect TcxCustomGroupBox::GetFrameBounds()
{
    TRect r = GetClientRect();
    if (!panelStyle_->Active()) {
        const TRect e = GetGroupBorderExtent();
        r = {r.Left + e.Left, r.Top + e.Top, r.Right - e.Right, r.Bottom - e.Bottom};
    }
    if (HasGroupShadow()) {
        r.Right -= shadowSize;
        r.Bottom -= shadowSize;
    }
    return r;
}

TColor TcxCustomGroupBox::GroupBorderColor() const
{
    // The two flat styles take a highlight colour while enabled and the button shadow colour while
    // disabled; the others use the border colour of the active style.
    const TcxEditBorderStyle s = EditStyle()->GetBorderStyle();
    if (s == ebsUltraFlat || s == ebsOffice11)
        return Enabled() ? GetEditBorderHighlightColor(s == ebsOffice11) : TColor(clBtnShadow);
    return GetActiveStyle()->GetBorderColor();
}

// ---- painting ---------------------------------------------------------------------------------

void TcxCustomGroupBox::Paint()
{
    // A handler that sets done replaces the whole painting, background included. The return comes
    // before the clip region is saved, so saves and restores stay paired.
    bool done = false;
    (void)vcl::Fire(this, OnCustomDraw, this, done);
    if (done)
        return;
    TcxCanvas* canvas = GetActiveCanvas();
    canvas->SaveClipRegion();
    DrawBackground(canvas);
    const TRect caption = GetCaptionRect();
    if (!IsInplace()) {
        // The caption is drawn first, then its rectangle is cut out of the clip region, so that
        // the frame leaves a gap there instead of running through the text. Excluding it earlier
        // would hide the caption. A panel caption lies inside the frame and needs no gap.
        DrawCaption(canvas);
        if (!panelStyle_->Active() && !cxRectIsEmpty(caption))
            canvas->ExcludeClipRect(caption);
        DrawFrame(canvas);
    }
    canvas->RestoreClipRegion();
}

void TcxCustomGroupBox::DrawBackground(TcxCanvas* canvas)
{
    const TRect frame = GetFrameBounds();
    if (HasGroupShadow())
        DrawContainerShadow(canvas, frame);
    if (IsTransparent())
        return;
    // With a shadow only the frame's inside is filled, as filling the whole client area would
    // paint over the shadow just drawn. A transparent group still gets its shadow but no fill.
    canvas->FillRect(HasGroupShadow() ? frame : GetClientRect(), GetBackgroundColor());
}

void TcxCustomGroupBox::DrawCaption(TcxCanvas* canvas)
{
    const TRect r = GetCaptionRect();
    if (cxRectIsEmpty(r))
        return;
    canvas->SaveClipRegion();
    canvas->IntersectClipRect(r);
    canvas->SetFont(captionFont_);
    canvas->GetFont()->SetColor(GetActiveStyle()->GetTextColor());
    // A clear brush keeps the text from painting its own background; it is set back to solid below
    // for whatever is drawn next on this canvas.
    canvas->GetBrush()->SetStyle(bsClear);
    if (IsVerticalText()) {
        const bool left = CaptionPosition() == cxgpLeft;
        // A left caption reads upwards and a right one downwards.
        canvas->SetFontAngle(left ? 90 : 270);
        // The text goes straight to the device context: the turned font is selected first.
        canvas->WrappedCanvas()->RequiredState();
        // Rotated text starts at the end it is read from. A left caption in 0, 8, 13, 48 starts at
        // (0, 47) and runs up; a right one in 172, 8, 185, 48 starts at (185, 9) and runs down.
        const TPoint at = left ? TPoint{r.Left, r.Bottom - 1} : TPoint{r.Right, r.Top + 1};
        cxExtTextOut(canvas->GetHandle(), visibleCaption_, at, r, gdi::ETO_CLIPPED);
        // Without this reset, later text on the canvas would come out turned as well.
        canvas->SetFontAngle(0);
    } else if (panelStyle_->Active()) {
        canvas->DrawTexT(Caption(), r, PanelTextFlags(), Enabled());
    } else {
        canvas->DrawTexT(Caption(), r, cxtfSingleLine | cxtfShowPrefix, Enabled());
    }
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->RestoreClipRegion();
}

void TcxCustomGroupBox::DrawFrame(TcxCanvas* canvas)
{
    const TRect r = GetFrameBounds();
    const TcxBorders edges = EditStyle()->GetEdges();
    // The same conversion of the border style feeds GetContainerBorderWidth in the layout methods,
    // so the frame drawn and the room kept for it depend on one value.
    switch (TcxContainerBorderStyle(EditStyle()->GetBorderStyle())) {
    case cbsNone: break;
    case cbsSingle:
    case cbsUltraFlat:
    case cbsOffice11: canvas->FrameRect(r, GroupBorderColor(), 1, edges); break;
    case cbsThick: canvas->FrameRect(r, GroupBorderColor(), 2, edges); break;
    case cbsFlat:
        TcxFlatLookAndFeelPainter::Class()->DrawGroupBoxFrame(canvas, r, Enabled(), CaptionPosition(), edges);
        break;
    case cbs3D:
        TcxStandardLookAndFeelPainter::Class()->DrawGroupBoxFrame(canvas, r, Enabled(), CaptionPosition(), edges);
        break;
    }
}

// ---- messages ---------------------------------------------------------------------------------

bool TcxCustomGroupBox::HandleAccelerator(char16_t ch)
{
    // A group that cannot take the focus does not claim the character, which is left to the
    // default handling.
    if (!IsAccel(ch, Caption()) || !CanFocus())
        return false;
    // The first child in tab order takes the focus.
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    for (TWinControl* c : list)
        if (c != this && c->CanFocus() && c->TabStop) {
            c->SetFocus();
            break;
        }
    // The character counts as handled even when no child could take the focus.
    return true;
}

void TcxCustomGroupBox::Dispatch(TMessage& msg)
{
    switch (msg.Msg) {
    case CM_DIALOGCHAR:
        if (HandleAccelerator(char16_t(msg.WParam))) {
            msg.Result = 1;
            return;
        }
        break;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        // The inherited handling goes first because UpdateCaption then reads the caption and the
        // visible font, and should find them already up to date.
        TcxCustomEdit::Dispatch(msg);
        UpdateCaption();
        return;
    // Visibility matters only when the caller sets PRF_CHECKVISIBLE; without that flag a hidden
    // group is painted too.
    case WM_PRINTCLIENT:
        // A caller printing the group into a device context of its own gets the group's
        // painting; a request already answered, or one for an invisible group, is left to the
        // default handling.
        if (msg.Result == 0 && msg.WParam && !((msg.LParam & PRF_CHECKVISIBLE) && !Visible())) {
            PaintHandler(reinterpret_cast<HDC>(msg.WParam));
            msg.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TcxCustomEdit::Dispatch(msg);
}

} // namespace cx
