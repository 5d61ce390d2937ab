// TcxPopupWindow: a borderless form placed next to its owner's rectangle on the work area.
#include "toolkit/controls/cxControls.h"

#include "platform/vcl/CanvasScope.h"

namespace cx {

TcxPopupWindow::TcxPopupWindow(TComponent* owner) : TForm(owner)
{
    TForm::BorderStyle = bsNone;
    DefaultMonitor = dmDesktop;
    FormStyle = fsStayOnTop;
    // The toolkit canvas draws through the plain one, which PaintWindow ties to a device context
    // for each painting.
    formCanvas_ = std::make_unique<TCanvas>();
    canvas_ = std::make_unique<TcxCanvas>(formCanvas_.get());
}

TcxPopupWindow::~TcxPopupWindow() = default;

void TcxPopupWindow::SetBorderSpace(int value)
{
    // Must come before the assignment: the children are moved back by the border widths that the
    // old value gave.
    RestoreControlsBounds();
    borderSpace_ = value;
}

void TcxPopupWindow::SetPopupBorderStyle(TcxPopupBorderStyle value)
{
    RestoreControlsBounds();
    borderStyle_ = value;
}

// Undoes the shift that CalculateSize gave the children, so that the next CalculateSize can add
// the new border widths to unshifted positions.
void TcxPopupWindow::RestoreControlsBounds()
{
    const int dx = GetBorderWidth(bLeft), dy = GetBorderWidth(bTop);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        c->SetBounds(c->Left() - dx, c->Top() - dy, c->Width(), c->Height());
    }
}

int TcxPopupWindow::GetFrameWidth(TcxBorder) const
{
    switch (borderStyle_) {
    case pbsUltraFlat:
    case pbsFlat: return 1;
    case pbs3D: return 2;
    default: return 0;
    }
}

TRect TcxPopupWindow::GetClientBounds() const
{
    TRect r = GetClientRect();
    return {r.Left + GetBorderWidth(bLeft), r.Top + GetBorderWidth(bTop), r.Right - GetBorderWidth(bRight),
            r.Bottom - GetBorderWidth(bBottom)};
}

// Sizes the window around its children, hidden ones included, and moves them in by the left and
// top border. With borders of 3, one child at 0, 0 sized 100 by 50 moves to 3, 3 and the window
// becomes 106 by 56.
void TcxPopupWindow::CalculateSize()
{
    if (!Adjustable)
        return;
    int right = 0, bottom = 0;
    const int dx = GetBorderWidth(bLeft), dy = GetBorderWidth(bTop);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        const TRect b = c->BoundsRect();
        right = std::max(right, b.Right);
        bottom = std::max(bottom, b.Bottom);
        c->SetBounds(b.Left + dx, b.Top + dy, b.Width(), b.Height());
    }
    // Without children the window keeps the size it has.
    if (right != 0 || ControlCount() > 0) {
        SetWidth(dx + right + GetBorderWidth(bRight));
        SetHeight(dy + bottom + GetBorderWidth(bBottom));
    }
}

TRect TcxPopupWindow::GetOwnerScreenBounds() const
{
    // With no OwnerParent, OwnerBounds are taken as screen coordinates already.
    if (!OwnerParent)
        return OwnerBounds;
    const TPoint a = OwnerParent->ClientToScreen({OwnerBounds.Left, OwnerBounds.Top});
    const TPoint b = OwnerParent->ClientToScreen({OwnerBounds.Right, OwnerBounds.Bottom});
    return {a.X, a.Y, b.X, b.Y};
}

void TcxPopupWindow::InitPopup()
{
    if (OwnerParent)
        SetFont(OwnerParent->Font());
}

// Places the window by the wanted alignment, turns it to the other side of the owner if it does
// not fit there, then pushes it into the work area. In p the window's top-left corner is built up,
// in o the point of the owner's rectangle that picks the work area.
TPoint TcxPopupWindow::CalculatePosition()
{
    const TRect r = GetOwnerScreenBounds();
    const int w = Width(), h = Height();
    TcxPopupAlignHorz ah = AlignHorz;
    TcxPopupAlignVert av = AlignVert;
    TPoint p, o;
    if (ah == pahCenter)
        p.X = o.X = (r.Left + r.Right - w) / 2;
    if (av == pavCenter)
        p.Y = o.Y = (r.Top + r.Bottom - h) / 2;
    auto place = [&] {
        // A vertical popup stands above or below the owner with left or right edges in line; a
        // horizontal one stands beside it with tops or bottoms in line.
        if (Direction == pdVertical) {
            if (ah == pahLeft)
                p.X = r.Left, o.X = r.Left;
            else if (ah == pahRight)
                p.X = r.Right - w, o.X = r.Right;
            if (av == pavTop)
                p.Y = r.Top - h, o.Y = r.Top;
            else if (av == pavBottom)
                p.Y = r.Bottom, o.Y = r.Bottom;
        } else {
            if (ah == pahLeft)
                p.X = r.Left - w, o.X = r.Left;
            else if (ah == pahRight)
                p.X = r.Right, o.X = r.Right;
            if (av == pavTop)
                p.Y = r.Top, o.Y = r.Top;
            else if (av == pavBottom)
                p.Y = r.Bottom - h, o.Y = r.Bottom;
        }
    };
    place();
    const TRect a = GetDesktopWorkArea(o);
    if (Direction == pdVertical) {
        // The side changes only when the window overflows and the other side has the room; a tie
        // goes to below. With the owner at 980 to 1000, a work area of 0 to 1040 and a height of
        // 200, the bottom would be 1200; 980 above beats 40 below, so the top becomes 780.
        const int above = r.Top - a.Top, below = a.Bottom - r.Bottom;
        if (av == pavBottom && p.Y + h > a.Bottom && above > below)
            av = pavTop;
        else if (av == pavTop && p.Y < a.Top && above <= below)
            av = pavBottom;
    } else {
        const int left = r.Left - a.Left, right = a.Right - r.Right;
        if (ah == pahRight && p.X + w > a.Right && left > right)
            ah = pahLeft;
        else if (ah == pahLeft && p.X < a.Left && left <= right)
            ah = pahRight;
    }
    place();
    // Only the axis along the owner's edge, or a centred one, is pushed in. On the other axis a
    // push could slide the window over its owner. The left edge is tested last, so a window wider
    // than the work area starts at its left.
    if (Direction == pdVertical || ah == pahCenter) {
        if (p.X + w > a.Right)
            p.X = a.Right - w;
        if (p.X < a.Left)
            p.X = a.Left;
    }
    if (Direction == pdHorizontal || av == pavCenter) {
        if (p.Y + h > a.Bottom)
            p.Y = a.Bottom - h;
        if (p.Y < a.Top)
            p.Y = a.Top;
    }
    return p;
}

void TcxPopupWindow::Popup()
{
    // The order counts: the size is settled before the position, which is worked out from Width
    // and Height.
    InitPopup();
    CalculateSize();
    SetLeft(CalculatePosition().X);
    SetTop(CalculatePosition().Y);
    Show();
}

void TcxPopupWindow::DrawFrame()
{
    const TRect r{0, 0, Width(), Height()};
    switch (borderStyle_) {
    case pbsUltraFlat: canvas_->FrameRect(r, FrameColor); break;
    case pbsFlat: canvas_->DrawEdge(r, false, false); break;
    case pbs3D:
        canvas_->DrawEdge(r, false, true);
        canvas_->DrawEdge({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, false, false);
        break;
    default: break;
    }
}

void TcxPopupWindow::PaintWindow(HDC dc)
{
    const vcl::CanvasScope scope(*formCanvas_, dc);
    formCanvas_->Font()->Assign(Font());
    formCanvas_->Brush()->SetColor(Color());
    // The frame goes on last, so whatever Paint draws cannot cover it.
    Paint();
    DrawFrame();
}

void TcxPopupWindow::Deactivate()
{
    TForm::Deactivate();
    CloseUp();
}

void TcxPopupWindow::Dispatch(TMessage& msg)
{
    switch (msg.Msg) {
    case WM_ACTIVATE:
        TForm::Dispatch(msg);
        if (LoWord(msg.WParam) != WA_INACTIVE) {
            // On activation LParam names the window that lost it. WM_NCACTIVATE with 1 makes that
            // window draw its title bar as active, so the owner's form does not seem to lose focus
            // while the popup is open. The handle can be null.
            prevActiveWindow_ = reinterpret_cast<HWND>(msg.LParam);
            if (prevActiveWindow_)
                vcl::SendMessage(prevActiveWindow_, WM_NCACTIVATE, 1, 0);
        }
        return;
    case WM_ACTIVATEAPP:
        TForm::Dispatch(msg);
        if (msg.WParam == 0) {
            // The whole application is losing activation, so the title bar kept active above is
            // now drawn inactive, and the popup closes.
            if (prevActiveWindow_)
                vcl::SendMessage(prevActiveWindow_, WM_NCACTIVATE, 0, 0);
            CloseUp();
        }
        return;
    case CM_VISIBLECHANGED:
        TForm::Dispatch(msg);
        VisibleChanged();
        return;
    default: TForm::Dispatch(msg);
    }
}

} // namespace cx
