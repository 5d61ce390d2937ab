// The drop-down window of the editors: its extents, system panel, sizing grip and close button
// (view info), its size and position beside the editor, sizing by the grip and edges, and the
// keys a focus-taking popup passes to its editor.
#include "toolkit/editors/cxDropDownEdit.h"

#include "platform/gdi/SysParams.h"
#include "toolkit/controls/cxControlsDragDrop.h"

#include <algorithm>

namespace cx {

namespace {
// One popup is sized at a time: the unit's sizing state.
struct SizingState {
    // MouseDown sets it on a sizing place and MouseUp clears it; MouseMove reads it to choose
    // between hover feedback and dragging.
    bool Now = false;
    // Distance from the pointer to the edge being dragged, so that the edge keeps its offset from
    // the pointer instead of jumping to it.
    int GrabX = 0, GrabY = 0;
    // -1 moves the left or top edge, 1 the right or bottom edge, 0 leaves that axis alone.
    int Horz = 0, Vert = 0;
    // The last accepted frame in screen coordinates. MouseMove skips a frame equal to it, and
    // MouseUp gives it to the window if the bounds still differ.
    TRect LastFrame;
};
SizingState& Sizing()
{
    static SizingState s;
    return s;
}

TCursor SizingCursor(int horz, int vert)
{
    // Both can be 0 on a border place away from the grip's corner, where nothing is dragged.
    if (horz == 0 && vert == 0)
        return crDefault;
    if (horz == 0)
        return crSizeNS;
    if (vert == 0)
        return crSizeWE;
    // Equal signs lie on one diagonal: (-1, -1) is top left and (1, 1) bottom right.
    return horz == vert ? crSizeNWSE : crSizeNESW;
}

bool IsLeftCorner(TcxEditCorner c) { return c == ecoTopLeft || c == ecoBottomLeft; }
bool IsTopCorner(TcxEditCorner c) { return c == ecoTopLeft || c == ecoTopRight; }

// The shadow is a strip inside the window's own bounds, at the right and bottom, so extents and
// rectangles have to allow for it there.
constexpr int ShadowSize = 3;
} // namespace

// ---- view info -----------------------------------------------------------------------------------

int TcxCustomEditPopupWindowViewInfo::GetPopupBorderWidth() const
{
    if (NativeStyle)
        return 1;
    // Indexed by the enumerator's value, so the entries follow the enum's order. DrawPopupBorder
    // paints one ring for epbsSingle, two for epbsFlat and four for epbsFrame3D, and insets by
    // this width, so the two change together.
    static const int widths[] = {0, 1, 4, 2};
    return widths[PopupBorderStyle];
}

int TcxCustomEditPopupWindowViewInfo::GetClientEdgeWidth() const
{
    if (NativeStyle)
        return 2;
    static const int widths[] = {0, 2, 2, 1};
    return widths[PopupBorderStyle];
}

// The sides of the grip and the close button derive from this height, not from the panel's, so a
// larger MinSysPanelHeight does not enlarge them.
int TcxCustomEditPopupWindowViewInfo::PanelBaseHeight() const
{
    return std::max(gdi::GetSystemMetrics(SM_CYHSCROLL), gdi::GetSystemMetrics(SM_CYSIZE));
}

int TcxCustomEditPopupWindowViewInfo::GetSysPanelHeight() const
{
    if (!SysPanelStyle)
        return 0;
    // A zero or negative MinSysPanelHeight sets no minimum.
    return std::max(PanelBaseHeight(), MinSysPanelHeight > 0 ? MinSysPanelHeight : 0);
}

// The rectangle holds four thicknesses, not a position. Native style with a client edge gives 1 +
// 2 = 3 on every side, and with a shadow 3, 3, 6, 6 for left, top, right, bottom.
TRect TcxCustomEditPopupWindowViewInfo::GetBorderExtent() const
{
    const int w = GetPopupBorderWidth() + (ClientEdge ? GetClientEdgeWidth() : 0);
    TRect r{w, w, w, w};
    if (Shadow) {
        r.Right += ShadowSize;
        r.Bottom += ShadowSize;
    }
    return r;
}

TRect TcxCustomEditPopupWindowViewInfo::GetClientExtent() const
{
    TRect r = GetBorderExtent();
    if (SysPanelStyle) {
        // The extra pixel leaves room for the line that InternalPaint draws between panel and
        // client under the same styles. The panel lies on the grip's side, so SizeGripCorner
        // decides whether the top or the bottom extent grows.
        const int h = GetSysPanelHeight() + (NativeStyle || PopupBorderStyle == epbsSingle ? 1 : 0);
        (IsTopCorner(SizeGripCorner) ? r.Top : r.Bottom) += h;
    }
    return r;
}

// Works in window coordinates starting at (0, 0). Bounds, the style fields and SizeGripCorner must
// be set first; painting and hit testing then read the rectangles left here.
void TcxCustomEditPopupWindowViewInfo::Calculate()
{
    const TRect b{0, 0, Bounds.Width(), Bounds.Height()};
    const TRect e = GetClientExtent();
    // For a 200 by 150 native window with client edge, no shadow and a 22-pixel panel at the
    // bottom, the extents are 3, 3, 3 and 3 + 23 = 26, giving a client of (3, 3) to (197, 124).
    ClientRect = {b.Left + e.Left, b.Top + e.Top, b.Right - e.Right, b.Bottom - e.Bottom};
    SysPanelHeight = GetSysPanelHeight();
    SizingBorderWidth = PanelBaseHeight();
    const int bw = GetPopupBorderWidth();
    InnerRect = {b.Left + bw, b.Top + bw, b.Right - bw, b.Bottom - bw};
    // IsSizingPlace treats what lies outside InnerRect as border. Without a panel the client edge
    // is left out of InnerRect, so it can be grabbed as well, and the grip moves inside it.
    if (!SysPanelStyle && ClientEdge) {
        const int ce = GetClientEdgeWidth();
        InnerRect = {InnerRect.Left + ce, InnerRect.Top + ce, InnerRect.Right - ce, InnerRect.Bottom - ce};
    }
    if (Shadow) {
        InnerRect.Right -= ShadowSize;
        InnerRect.Bottom -= ShadowSize;
    }
    const int h0 = PanelBaseHeight();
    const bool left = IsLeftCorner(SizeGripCorner), top = IsTopCorner(SizeGripCorner);
    // Emptied first, so that a popup that is no longer sizeable keeps no old grip to hit or paint.
    SizeGripSizingRect = SizeGripRect = {};
    if (Sizeable) {
        const int side = h0 - 2;
        const int x = left ? InnerRect.Left : InnerRect.Right - side;
        const int y = top ? InnerRect.Top : InnerRect.Bottom - side;
        SizeGripSizingRect = {x, y, x + side, y + side};
        // SizeGripSizingRect is for hits and clipping, SizeGripRect for painting. With a base
        // height of 22 the first is 20 by 20; at bottom right the second starts 2 further right
        // and down, and is 18 by 18.
        SizeGripRect = SizeGripSizingRect;
        // Two pixels off the sides that face the corner.
        (left ? SizeGripRect.Right : SizeGripRect.Left) += left ? -2 : 2;
        (top ? SizeGripRect.Bottom : SizeGripRect.Top) += top ? -2 : 2;
    }
    CloseButtonRect = {};
    if (CloseButton) {
        const int side = h0 - 4;
        // The button takes the side opposite the grip, so both fit in one panel. Its side is 4
        // less than the base height, which leaves 2 pixels above and below within that height.
        const int x = left ? InnerRect.Right - 3 - side : InnerRect.Left + 3;
        const int y = top ? InnerRect.Top + 2 : InnerRect.Bottom - 2 - side;
        CloseButtonRect = {x, y, x + side, y + side};
    }
}

// Uses the rectangles of the last Calculate. True means the point is on the border or the grip,
// but horz and vert may both be 0: the border away from the grip's corner counts as a place
// without moving an edge.
bool TcxCustomEditPopupWindowViewInfo::IsSizingPlace(int x, int y, int& horz, int& vert) const
{
    horz = vert = 0;
    const int w = Bounds.Width(), h = Bounds.Height();
    // With the mouse captured, points outside the window can arrive here too.
    if (!Sizeable || x < 0 || y < 0 || x >= w || y >= h)
        return false;
    const TPoint p{x, y};
    const bool inGrip = cxRectPtIn(SizeGripSizingRect, p);
    // The grip lies within InnerRect, so it has to be excepted from this test.
    if (cxRectPtIn(InnerRect, p) && !inGrip)
        return false;
    const bool left = IsLeftCorner(SizeGripCorner), top = IsTopCorner(SizeGripCorner);
    if (inGrip) {
        horz = left ? -1 : 1;
        vert = top ? -1 : 1;
        return true;
    }
    // On the border, just the two edges that meet at the grip's corner can move. With a 200 by 150
    // window, a sizing width of 22 and a bottom-right grip, (199, 50) gives 1, 0; (199, 140) gives
    // 1, 1; (0, 50) gives 0, 0.
    if (x < SizingBorderWidth && left)
        horz = -1;
    else if (x >= w - SizingBorderWidth && !left)
        horz = 1;
    if (y < SizingBorderWidth && top)
        vert = -1;
    else if (y >= h - SizingBorderWidth && !top)
        vert = 1;
    return true;
}

void TcxCustomEditPopupWindowViewInfo::DrawPopupBorder(TcxCanvas* canvas, TRect& r)
{
    int width = GetPopupBorderWidth();
    bool handled = false;
    (void)vcl::Fire(this, OnCustomDrawBorder, this, canvas, width, handled, r);
    // A handler that sets handled replaces the built-in border.
    if (!handled) {
        if (NativeStyle || PopupBorderStyle == epbsSingle) {
            canvas->FrameRect(r, clBtnText);
        } else if (PopupBorderStyle == epbsFrame3D || PopupBorderStyle == epbsFlat) {
            canvas->DrawEdge(r, false, true);
            canvas->DrawEdge({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, false, false);
            if (PopupBorderStyle == epbsFrame3D) {
                canvas->FrameRect({r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2},
                                  ClientEdge ? clInactiveBorder : clBtnFace);
                if (ClientEdge)
                    canvas->FrameRect({r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3}, clBtnFace);
                else
                    canvas->DrawEdge({r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3}, true, true);
            }
        }
    }
    // Done for a handled border too: the caller goes on painting within the reduced r.
    r = {r.Left + width, r.Top + width, r.Right - width, r.Bottom - width};
}

// Paints from the outside in: the shadow and border shrink r, the grip and button are drawn and
// cut from the clip region, and the background fills what is left of r.
void TcxCustomEditPopupWindowViewInfo::InternalPaint(TcxCanvas* canvas)
{
    TRect r{0, 0, Bounds.Width(), Bounds.Height()};
    if (Shadow) {
        r.Right -= ShadowSize;
        r.Bottom -= ShadowSize;
        DrawContainerShadow(canvas, r);
    }
    DrawPopupBorder(canvas, r);
    if (SysPanelStyle && (PopupBorderStyle == epbsSingle || NativeStyle)) {
        const int y = IsTopCorner(SizeGripCorner) ? ClientRect.Top - 1 : ClientRect.Bottom;
        canvas->FillRect({r.Left, y, r.Right, y + 1}, clBtnText);
    }
    if (ClientEdge) {
        const int ce = GetClientEdgeWidth();
        // The client edge surrounds ClientRect from outside, in the space GetBorderExtent
        // reserves, so it does not cover the popup's contents.
        const TRect c{ClientRect.Left - ce, ClientRect.Top - ce, ClientRect.Right + ce, ClientRect.Bottom + ce};
        canvas->DrawEdge(c, true, true);
        if (ce > 1)
            canvas->DrawEdge({c.Left + 1, c.Top + 1, c.Right - 1, c.Bottom - 1}, true, false);
    }
    TcxCustomLookAndFeelPainterClass painter = Painter;
    if (Sizeable && !cxRectIsEmpty(SizeGripRect)) {
        if (painter)
            painter->DrawSizeGrip(canvas, SizeGripRect, clBtnFace);
        // Without the exclusion, the closing FillRect would paint over the grip; the close button
        // is protected the same way.
        canvas->ExcludeClipRect(SizeGripSizingRect);
    }
    if (CloseButton && !cxRectIsEmpty(CloseButtonRect)) {
        if (painter)
            painter->DrawFilterCloseButton(canvas, CloseButtonRect,
                                           CloseButtonState == 3   ? cxbsPressed
                                           : CloseButtonState == 2 ? cxbsHot
                                                                   : cxbsNormal);
        canvas->ExcludeClipRect(CloseButtonRect);
    }
    canvas->FillRect(r, painter ? painter->DefaultContentColor() : clBtnFace);
}

void TcxPopupEditPopupWindowViewInfo::DrawPopupBorder(TcxCanvas* canvas, TRect& r)
{
    if (NativeStyle || PopupBorderStyle != epbsFrame3D) {
        TcxCustomEditPopupWindowViewInfo::DrawPopupBorder(canvas, r);
        return;
    }
    // This style is drawn here without firing OnCustomDrawBorder, and with the same two inner
    // rings whether or not there is a client edge. The final inset of 4 equals the four rings
    // drawn.
    canvas->DrawEdge(r, false, true);
    canvas->DrawEdge({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, false, false);
    canvas->FrameRect({r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2}, clInactiveBorder);
    canvas->FrameRect({r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3}, clBtnFace);
    r = {r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4};
}

// ---- the window ----------------------------------------------------------------------------------

TcxCustomEditPopupWindow::TcxCustomEditPopupWindow(TWinControl* ownerControl) : TcxCustomPopupWindow(ownerControl)
{
    SetVisible(false);
}

TcxCustomEditPopupWindow::~TcxCustomEditPopupWindow() = default;

// Null when the owner is not a drop-down editor, so callers test the result before using it.
TcxCustomDropDownEdit* TcxCustomEditPopupWindow::Edit() const
{
    return dynamic_cast<TcxCustomDropDownEdit*>(OwnerControl());
}

// The cast is unchecked: a derived window must supply a view info of this class or one derived
// from it.
TcxCustomEditPopupWindowViewInfo* TcxCustomEditPopupWindow::EditViewInfo()
{
    return static_cast<TcxCustomEditPopupWindowViewInfo*>(ViewInfo());
}

// This setter and those below keep two copies: the window's methods read the field, while layout
// and painting read the view info. None of them recalculates or repaints; CalculateViewInfo does
// the layout when it is next called.
void TcxCustomEditPopupWindow::SetBorderStyle(TcxEditPopupBorderStyle value)
{
    borderStyle_ = value;
    EditViewInfo()->PopupBorderStyle = value;
}

void TcxCustomEditPopupWindow::SetClientEdge(bool value)
{
    clientEdge_ = value;
    EditViewInfo()->ClientEdge = value;
}

void TcxCustomEditPopupWindow::SetCloseButton(bool value)
{
    closeButton_ = value;
    EditViewInfo()->CloseButton = value;
}

void TcxCustomEditPopupWindow::SetNativeStyle(bool value)
{
    nativeStyle_ = value;
    EditViewInfo()->NativeStyle = value;
}

void TcxCustomEditPopupWindow::SetShadow(bool value)
{
    shadow_ = value;
    EditViewInfo()->Shadow = value;
}

void TcxCustomEditPopupWindow::SetSizeable(bool value)
{
    sizeable_ = value;
    EditViewInfo()->Sizeable = value;
}

void TcxCustomEditPopupWindow::SetSysPanelStyle(bool value)
{
    sysPanelStyle_ = value;
    EditViewInfo()->SysPanelStyle = value;
}

void TcxCustomEditPopupWindow::SetMinSysPanelHeight(int value)
{
    minSysPanelHeight_ = value;
    EditViewInfo()->MinSysPanelHeight = value;
}

void TcxCustomEditPopupWindow::CalculateViewInfo()
{
    TcxCustomEditPopupWindowViewInfo* vi = EditViewInfo();
    vi->Bounds = {0, 0, Width(), Height()};
    // Fetched at each calculation, so a changed look and feel is picked up by the next paint.
    vi->Painter = Style()->GetLookAndFeel()->GetPainter();
    vi->Calculate();
}

TRect TcxCustomEditPopupWindow::ViewClientRect()
{
    // Recalculated first, because styles or size may have changed since the last layout.
    CalculateViewInfo();
    return EditViewInfo()->ClientRect;
}

// The least size that holds the decorations, with no client area counted.
TSize TcxCustomEditPopupWindow::GetMinSize()
{
    TcxCustomEditPopupWindowViewInfo* vi = EditViewInfo();
    const TRect e = vi->GetClientExtent();
    TSize m{e.Left + e.Right, e.Top + e.Bottom};
    if (sizeable_ && sysPanelStyle_) {
        const int h0 = std::max(gdi::GetSystemMetrics(SM_CYHSCROLL), gdi::GetSystemMetrics(SM_CYSIZE));
        // The sides repeat those in Calculate and must change with them. With a base height of 22,
        // a close button and side extents of 3 and 3, the minimum width is 6 + 18 + 20 + 10 = 54.
        m.cx += (closeButton_ ? h0 - 4 : 0) + (h0 - 2) + 10;
    }
    return m;
}

bool TcxCustomEditPopupWindow::AcceptsAnySize() const
{
    TcxCustomDropDownEdit* edit = Edit();
    return !edit || edit->ActiveProperties()->PopupWindowAcceptsAnySize();
}

void TcxCustomEditPopupWindow::CalculateSize()
{
    TcxCustomDropDownEdit* edit = Edit();
    TcxCustomEditPopupWindowViewInfo* vi = EditViewInfo();
    // The real corner is known only once CalculatePosition has placed the window. The size does
    // not depend on it, since the panel adds the same height at the top or at the bottom.
    vi->SizeGripCorner = ecoBottomRight;
    if (edit)
        OwnerBounds = edit->GetPopupWindowOwnerControlBounds();
    const TRect e = vi->GetClientExtent();
    const TSize m = GetMinSize();
    const TSize p = popupAutoSize_ && edit ? edit->GetPopupWindowClientPreferredSize() : TSize{0, 0};
    // Auto size wraps the preferred client in the extents: a control 100 wide with side extents of
    // 3 becomes 106. Otherwise a popupWidth_ of 0 means as wide as the owner.
    int w = popupAutoSize_ ? e.Left + e.Right + p.cx : (popupWidth_ != 0 ? popupWidth_ : OwnerBounds.Width());
    // The configured minimums bind a sizeable popup only; the minimum from GetMinSize is applied
    // to every popup in SetBounds below.
    if (sizeable_ && minWidth_ > 0)
        w = std::max(w, minWidth_);
    int h = popupAutoSize_ ? e.Top + e.Bottom + p.cy : (popupHeight_ > 0 ? popupHeight_ : std::max(minHeight_, m.cy));
    if (sizeable_ && minHeight_ > 0)
        h = std::max(h, minHeight_);
    SetBounds(Left(), Top(), std::max(w, m.cx), std::max(h, m.cy));
}

// The base class picks the place; this method works out from the result on which side of the
// editor the window landed and puts the grip at the corner that is free to move.
TPoint TcxCustomEditPopupWindow::CalculatePosition()
{
    if (TcxCustomDropDownEdit* edit = Edit())
        OwnerBounds = edit->GetPopupWindowOwnerControlBounds();
    TPoint p = TcxCustomPopupWindow::CalculatePosition();
    const int w = Width(), h = Height();
    const TRect o = GetOwnerScreenBounds();
    const TRect a = GetDesktopWorkArea(p);
    // The grip goes left when the window is right-aligned with room on its left, stands wholly
    // left of the owner, or is pushed against the work area's right edge. With pahRight and an
    // owner from 300 to 400, a window 150 wide at 250 ends at 400 and gets a left grip.
    const bool left = (AlignHorz == pahRight && p.X + w == o.Right && a.Left < p.X) || p.X + w == o.Left ||
                      (p.X + w == a.Right && p.X < o.Right);
    // The same test vertically: a window 200 high placed at 300 above an owner whose top is 500
    // gets a top grip, and its bottom edge stays at the editor.
    const bool top = (AlignVert == pavBottom && p.Y + h == o.Bottom && a.Top < p.Y) || p.Y + h == o.Top ||
                     (p.Y + h == a.Bottom && p.Y < o.Bottom);
    EditViewInfo()->SizeGripCorner = left ? (top ? ecoTopLeft : ecoBottomLeft) : (top ? ecoTopRight : ecoBottomRight);
    // Above the editor, the shadow strip would part the visible border from it; moving down by the
    // strip's 3 pixels closes the gap.
    if (shadow_ && top)
        p.Y += ShadowSize;
    return p;
}

void TcxCustomEditPopupWindow::Popup(TWinControl* focusedControl)
{
    TcxCustomDropDownEdit* edit = Edit();
    if (edit && (!IsOwnerControlVisible() || edit->LacksTheFocus())) {
        // The editor went away, or the focus is not in it, when the queued show arrived: finalize
        // instead of showing.
        edit->PopupShowCancelled();
        return;
    }
    TcxCustomPopupWindow::Popup(focusedControl);
}

void TcxCustomEditPopupWindow::ModalCloseUp()
{
    // Closing through the editor passes on the close-up reason it already holds.
    if (TcxCustomDropDownEdit* edit = Edit())
        edit->CloseUp(edit->CloseUpReason());
    else
        CloseUp();
}

bool TcxCustomEditPopupWindow::NeedIgnoreMouseMessageAfterCloseUp(HWND, UINT, TShiftState, const TPoint& pos)
{
    // A press on the editor's drop-down button closes the window and must not open it again.
    TcxCustomDropDownEdit* edit = Edit();
    if (!edit || !edit->HandleAllocated())
        return false;
    // The press comes in screen coordinates, while the button bounds are compared in the editor's
    // client coordinates.
    const TPoint p = edit->ScreenToClient(pos);
    TcxCustomEditViewInfo* vi = edit->EditViewInfo();
    const int index = edit->ActiveProperties()->DropDownButtonVisibleIndex();
    return vi && index >= 0 && index < int(vi->ButtonsInfo.size()) && cxRectPtIn(vi->ButtonsInfo[index]->Bounds, p);
}

bool TcxCustomEditPopupWindow::CloseQuery()
{
    bool can = TcxCustomPopupWindow::CloseQuery();
    // The editor is asked only after the base class has agreed.
    if (TcxCustomDropDownEdit* edit = Edit(); can && edit)
        edit->PopupWindowCloseQuery(this, can);
    return can;
}

void TcxCustomEditPopupWindow::DoClosed()
{
    // A frame exists only while this window is being sized, so its presence shows that the shared
    // sizing state belongs to this window. Left set, Now would make later mouse moves drag a
    // closed popup.
    if (sizeFrame_) {
        sizeFrame_.reset();
        Sizing().Now = false;
    }
    TcxCustomPopupWindow::DoClosed();
}

void TcxCustomEditPopupWindow::DoPopupControlChars(const std::u16string& chars)
{
    // A handler of the first character may close the window: the rest follow it all the same.
    const HWND focus = ::GetFocus();
    for (char16_t c : chars)
        if (vcl::IsWindow(focus))
            vcl::SendMessage(focus, WM_CHAR, c, 0);
}

void TcxCustomEditPopupWindow::Dispatch(TMessage& msg)
{
    if (msg.Msg == CM_POPUPCONTROLKEY) {
        if (TcxCustomDropDownEdit* edit = Edit())
            edit->GiveHeldCharsToPopup();
        return;
    }
    // Tab is the form's focus key before it is a key: the editor's Tab rule comes first.
    if (msg.Msg == CM_DIALOGKEY && msg.WParam == VK_TAB) {
        TcxCustomDropDownEdit* edit = Edit();
        if (edit && edit->DroppedDown() && edit->ActiveProperties()->PostPopupValueOnTab()) {
            edit->CloseUp(crTab);
            // A nonzero result tells the form that the key was handled, so Tab does not move the
            // focus as well.
            msg.Result = 1;
            return;
        }
    }
    TcxCustomPopupWindow::Dispatch(msg);
}

void TcxCustomEditPopupWindow::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TcxCustomPopupWindow::KeyDown(key, shift);
    if (key == 0)
        return;
    TcxCustomDropDownEdit* edit = Edit();
    // Keys on which the popup control closes are not offered to the editor here. A key the editor
    // handles is zeroed, which marks it as consumed.
    if (edit && !edit->PopupControlClosesOnKey(key, shift) && edit->HandlePopupKey(key, shift))
        key = 0;
}

void TcxCustomEditPopupWindow::Paint()
{
    // The view info's own extents make the client rectangle, not the base window's frame.
    CalculateViewInfo();
    TcxCustomEditPopupWindowViewInfo* vi = EditViewInfo();
    if (vi->BackgroundColor == clDefault)
        vi->BackgroundColor = Color();
    vi->Paint(PopupCanvas());
}

void TcxCustomEditPopupWindow::Resize()
{
    TcxCustomPopupWindow::Resize();
    // While the window is hidden or still being calculated, the contents are not laid out from
    // here.
    if (!Calculating && IsVisible()) {
        CalculateViewInfo();
        if (TcxCustomDropDownEdit* edit = Edit())
            edit->PositionPopupWindowChilds(EditViewInfo()->ClientRect);
    }
}

// The state is shared by the unit, so this is true for every popup window while one of them is
// being sized.
bool TcxCustomEditPopupWindow::IsSizingNow() const { return Sizing().Now; }

// Width and height go in as a wish and come out as the permitted size; false refuses the step
// altogether. Lookup data shown in the popup has the last word on its area.
bool TcxCustomEditPopupWindow::CanResizeTo(int& width, int& height)
{
    if (!sizeable_ || Calculating)
        return true;
    const TSize m = GetMinSize();
    width = std::max({width, int(m.cx), minWidth_});
    height = std::max({height, int(m.cy), minHeight_});
    if (width == Width() && height == Height())
        return true;
    TcxCustomDropDownEdit* edit = Edit();
    TcxCustomTextEditLookupData* lookup = edit ? edit->LookupData() : nullptr;
    if (!lookup || !edit->ActiveProperties()->IsLookupDataVisual())
        return true;
    const TRect e = EditViewInfo()->GetClientExtent();
    // The lookup data judges the client area without decorations. With vertical extents of 29, a
    // height of 150 offers 121; should it settle on 112, the window becomes 141 high.
    TSize area{width - e.Left - e.Right, height - e.Top - e.Bottom};
    const TSize maxArea = edit->GetMaxVisualAreaSize();
    // The maximum is passed height first, then width.
    if (!lookup->CanResizeVisualArea(area, maxArea.cy, maxArea.cx))
        return false;
    width = std::max(int(area.cx) + e.Left + e.Right, int(m.cx));
    height = std::max(int(area.cy) + e.Top + e.Bottom, int(m.cy));
    return true;
}

// 3 is pressed, 2 is hot, and other values paint as normal. MouseMove calls this repeatedly, so an
// unchanged state must not cause a repaint.
void TcxCustomEditPopupWindow::SetCloseButtonState(int state)
{
    if (EditViewInfo()->CloseButtonState == state)
        return;
    EditViewInfo()->CloseButtonState = state;
    Invalidate();
}

void TcxCustomEditPopupWindow::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxCustomPopupWindow::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    CalculateViewInfo();
    TcxCustomEditPopupWindowViewInfo* vi = EditViewInfo();
    if (closeButton_ && cxRectPtIn(vi->CloseButtonRect, {x, y})) {
        closeButtonPressed_ = true;
        SetCloseButtonState(3);
        return;
    }
    int horz = 0, vert = 0;
    if (!vi->IsSizingPlace(x, y, horz, vert))
        return;
    // Capture keeps the moves coming once the pointer leaves the window.
    SetMouseCapture(true);
    SizingState& s = Sizing();
    s.Now = true;
    s.Horz = horz;
    s.Vert = vert;
    // Measured from the edge that moves: a press at x = 195 in a window 200 wide, dragging the
    // right edge, stores 5.
    s.GrabX = horz == -1 ? x : Width() - x;
    s.GrabY = vert == -1 ? y : Height() - y;
    // Starting from the current bounds, a click without movement leaves nothing for MouseUp to
    // apply.
    s.LastFrame = BoundsRect();
    SetCursor(SizingCursor(horz, vert));
    // Without live sizing a separate frame follows the pointer, and the window itself changes on
    // release.
    if (!LiveSizing) {
        sizeFrame_ = std::make_unique<TcxSizeFrame>(2);
        sizeFrame_->DrawSizeFrame(s.LastFrame);
        sizeFrame_->Show();
    }
}

// Measures against the window's present bounds, which live sizing changes at each step. With a
// width of 200 and GrabX 5, a pointer at local x = 230 gives 230 - 195 = 35, so the right edge
// moves out to a width of 235.
TRect TcxCustomEditPopupWindow::SizedBounds(const TPoint& screenPos) const
{
    const SizingState& s = Sizing();
    const TPoint local{screenPos.X - Left(), screenPos.Y - Top()};
    const int grabX = s.Horz == -1 ? s.GrabX : Width() - s.GrabX;
    const int grabY = s.Vert == -1 ? s.GrabY : Height() - s.GrabY;
    int dx = s.Horz == 0 ? 0 : local.X - grabX;
    int dy = s.Vert == 0 ? 0 : local.Y - grabY;
    TRect r = BoundsRect();
    if (s.Horz == -1)
        r.Left += dx;
    else if (s.Horz == 1)
        r.Right += dx;
    if (s.Vert == -1)
        r.Top += dy;
    else if (s.Vert == 1)
        r.Bottom += dy;
    return r;
}

void TcxCustomEditPopupWindow::MouseMove(TShiftState shift, int x, int y)
{
    TcxCustomPopupWindow::MouseMove(shift, x, y);
    TcxCustomEditPopupWindowViewInfo* vi = EditViewInfo();
    SizingState& s = Sizing();
    if (!s.Now) {
        if (closeButton_) {
            const bool over = cxRectPtIn(vi->CloseButtonRect, {x, y});
            // A pressed button looks pressed only while the pointer is over it. The hot look needs
            // the left button up, so a drag begun elsewhere does not light it.
            SetCloseButtonState(closeButtonPressed_ ? (over ? 3 : 1) : (over && !shift.Contains(ssLeft) ? 2 : 1));
        }
        int horz = 0, vert = 0;
        SetCursor(vi->IsSizingPlace(x, y, horz, vert) ? SizingCursor(horz, vert) : crDefault);
        return;
    }
    TRect r = SizedBounds(ClientToScreen({x, y}));
    int w = r.Width(), h = r.Height();
    if (!CanResizeTo(w, h))
        return;
    // The edges opposite the grip stay where they are.
    if (s.Horz == -1)
        r.Left = r.Right - w;
    else
        r.Right = r.Left + w;
    if (s.Vert == -1)
        r.Top = r.Bottom - h;
    else
        r.Bottom = r.Top + h;
    const TRect owner = GetOwnerScreenBounds();
    // A frame that would no longer overlap the editor horizontally is dropped, and the last
    // accepted one stands.
    if (r.Right <= owner.Left || r.Left >= owner.Right)
        return;
    const TRect a = GetDesktopWorkArea(ClientToScreen({x, y}));
    // Clipped to the work area of the desktop under the pointer, after the size limits have been
    // applied.
    r = {std::max(r.Left, a.Left), std::max(r.Top, a.Top), std::min(r.Right, a.Right), std::min(r.Bottom, a.Bottom)};
    if (r == s.LastFrame)
        return;
    s.LastFrame = r;
    if (LiveSizing)
        ResizePopupWindow(r);
    else if (sizeFrame_)
        sizeFrame_->DrawSizeFrame(r);
}

void TcxCustomEditPopupWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxCustomPopupWindow::MouseUp(button, shift, x, y);
    SizingState& s = Sizing();
    if (s.Now) {
        SetMouseCapture(false);
        // Cleared before the resize below, so that code reached from it sees the sizing as
        // finished.
        s.Now = false;
        sizeFrame_.reset();
        if (s.LastFrame != BoundsRect())
            ResizePopupWindow(s.LastFrame);
        int horz = 0, vert = 0;
        SetCursor(EditViewInfo()->IsSizingPlace(x, y, horz, vert) ? SizingCursor(horz, vert) : crDefault);
        return;
    }
    if (!closeButtonPressed_)
        return;
    closeButtonPressed_ = false;
    // The close query's handler may free the editor, and this window with it.
    if (cxRectPtIn(EditViewInfo()->CloseButtonRect, {x, y}) && CloseQuery())
        if (TcxCustomDropDownEdit* edit = Edit())
            edit->CloseUp(crUnknown);
    if (IsVisible())
        SetCloseButtonState(2);
}

void TcxCustomEditPopupWindow::ResizePopupWindow(const TRect& screenBounds)
{
    if (TcxCustomDropDownEdit* edit = Edit())
        edit->MarkPopupResized();
    SetBounds(screenBounds.Left, screenBounds.Top, screenBounds.Width(), screenBounds.Height());
    // The layout must follow SetBounds, since the contents are placed by the ClientRect of the new
    // size.
    CalculateViewInfo();
    if (TcxCustomDropDownEdit* edit = Edit())
        edit->PositionPopupWindowChilds(EditViewInfo()->ClientRect);
    Invalidate();
}

} // namespace cx
