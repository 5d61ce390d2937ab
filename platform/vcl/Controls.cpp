#include "platform/vcl/Controls.h"
#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/CanvasScope.h"

#include "platform/vcl/Desktop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/SystemFacade.h"

#include <algorithm>

TShiftState KeysToShiftState(unsigned keys)
{
    TShiftState s;
    if (keys & MK_SHIFT)
        s.Include(ssShift);
    if (keys & MK_CONTROL)
        s.Include(ssCtrl);
    if (keys & MK_LBUTTON)
        s.Include(ssLeft);
    if (keys & MK_RBUTTON)
        s.Include(ssRight);
    if (keys & MK_MBUTTON)
        s.Include(ssMiddle);
    if (vcl::System().GetKeyState(VK_MENU) < 0)
        s.Include(ssAlt);
    return s;
}

TShiftState KeyboardStateToShiftState()
{
    const auto& sys = vcl::System();
    TShiftState s;
    if (sys.GetKeyState(VK_SHIFT) < 0)
        s.Include(ssShift);
    if (sys.GetKeyState(VK_CONTROL) < 0)
        s.Include(ssCtrl);
    if (sys.GetKeyState(VK_MENU) < 0)
        s.Include(ssAlt);
    if (sys.GetKeyState(VK_LBUTTON) < 0)
        s.Include(ssLeft);
    if (sys.GetKeyState(VK_RBUTTON) < 0)
        s.Include(ssRight);
    if (sys.GetKeyState(VK_MBUTTON) < 0)
        s.Include(ssMiddle);
    return s;
}

TShiftState KeyDataToShiftState(LPARAM keyData)
{
    const auto& sys = vcl::System();
    TShiftState s;
    if (sys.GetKeyState(VK_SHIFT) < 0)
        s.Include(ssShift);
    if (sys.GetKeyState(VK_CONTROL) < 0)
        s.Include(ssCtrl);
    if (keyData & 0x20000000)
        s.Include(ssAlt);
    return s;
}

// ---------------------------------------------------------------------------------------------
TControl::TControl(rtl::TComponent* owner) : rtl::TComponent(owner), font_(std::make_unique<TFont>())
{
    WindowProc = rtl::Event<void(TMessage&)>(this, &TControl::WndProc);
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    font_->OnChange = [this](rtl::TObject*) { Perform(CM_FONTCHANGED); };
}

TControl::~TControl()
{
    if (actionLink_)
        actionLink_->Free();
}

void TControl::FreeStarting()
{
    MarkGoing();
    rtl::TComponent::FreeStarting();
}

// The teardown ends the mouse modes within the control in two steps. First, while nothing of it
// counts as going, a control inside it that outlives it (a child it does not own: it stands alone
// once its parent went, or a handler moves it) ends its mode as when it is taken out of its
// window: told, a drag ended as a cancel. Then the control and what goes with it are going: they
// give up the capture and their drags untold (StopActing, and the window's end asks them nothing).
// Told later, a child would count as going through its parent and hear nothing of its drag.
void TControl::MarkGoing()
{
    if (!going_)
        vcl::input::CancelMouseModeOutliving(this);
    going_ = true;
    // The windows of this control and of its children take nothing from the queue any more.
    std::vector<const TControl*> pending{this};
    while (!pending.empty()) {
        const TControl* c = pending.back();
        pending.pop_back();
        if (const auto* w = dynamic_cast<const TWinControl*>(c)) {
            if (w->HandleAllocated())
                vcl::MarkWindowGoing(const_cast<TWinControl*>(w)->Handle());
            for (int i = 0; i < w->ControlCount(); ++i)
                pending.push_back(w->Controls(i));
        }
    }
}

// What a control that will not live on gives up at once: the capture and any drag of it or of a
// control inside it (a drag whose source went is cancelled), the input state that points at it,
// and its token (asked after the capture: a control without a window captures through its
// parent's).
void TControl::StopActing()
{
    if (TControl* c = GetCaptureControl(); c && vcl::input::Inside(c, this))
        SetCaptureControl(nullptr);
    vcl::input::DragParticipantGoing(this);
    life_.Expire();
}

void TControl::Withdraw()
{
    StopActing();
    SetParent(nullptr);
    if (auto* w = dynamic_cast<TWinControl*>(this))
        w->DestroyHandle();
    vcl::input::ControlDestroying(this);
    rtl::TComponent::Withdraw();
}

void TControl::OwnerGoing()
{
    MarkGoing();
    StopActing();
    // Shown elsewhere than inside the control that went (a popup, a control lent to another
    // form): it goes from the screen now.
    if (parent_ && !parent_->Going())
        SetParent(nullptr);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && !parent_)
        w->DestroyHandle();
    vcl::input::ControlDestroying(this);
    rtl::TComponent::OwnerGoing();
}

bool TControl::GoesWith(const TControl* going) const
{
    for (const rtl::TComponent* o = this; o; o = o->Owner()) {
        if (o == going || o->ComponentState().Contains(rtl::csDestroying))
            return true;
        if (const auto* c = dynamic_cast<const TControl*>(o); c && c->going_)
            return true;
    }
    return false;
}

bool TControl::Going() const
{
    for (const TControl* c = this; c; c = c->parent_)
        if (c->going_)
            return true;
    return false;
}

void TControl::BeforeDestruction()
{
    // The mouse captured for this control is free again (asked while the control still counts
    // as alive: a control without a window captures through its parent's).
    if (GetCaptureControl() == this)
        SetCaptureControl(nullptr);
    // Freed at once (no dispatch ran to withdraw it): a drag that carries it is over now.
    vcl::input::DragParticipantGoing(this);
    life_.Expire();
    // The link goes with the control (it sees the client as no longer alive).
    SetAction(nullptr);
    vcl::input::ControlDestroying(this);
    rtl::TComponent::BeforeDestruction();
    SetParent(nullptr);
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const rtl::DispatchScope dispatch;
    TMessage m{msg, wParam, lParam, 0};
    WindowProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& msg)
{
    if (msg.Msg >= WM_MOUSEFIRST && msg.Msg <= WM_MOUSELAST) {
        if (!ControlStyle.Contains(csDoubleClicks) &&
            (msg.Msg == WM_LBUTTONDBLCLK || msg.Msg == WM_RBUTTONDBLCLK || msg.Msg == WM_MBUTTONDBLCLK))
            msg.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        // An automatic drag takes the press: the drag begins instead of the click.
        if ((msg.Msg == WM_LBUTTONDOWN || msg.Msg == WM_LBUTTONDBLCLK) && DragMode == dmAutomatic && !Dragging() &&
            !ComponentState().Contains(rtl::csDesigning)) {
            BeginDrag(true, Mouse->DragThreshold());
            return;
        }
        if (!vcl::input::MouseButtonReaches(this, msg.Msg))
            return;   // the press had its release already, when its mode was cancelled
        if (msg.Msg == WM_LBUTTONDOWN || msg.Msg == WM_LBUTTONDBLCLK)
            ControlState.Include(csLButtonDown);
        else if (msg.Msg == WM_LBUTTONUP)
            ControlState.Exclude(csLButtonDown);
    }
    Dispatch(msg);
}

void TControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN: return MouseButtonDown(m, mbLeft, false);
    case WM_RBUTTONDOWN: return MouseButtonDown(m, mbRight, false);
    case WM_MBUTTONDOWN: return MouseButtonDown(m, mbMiddle, false);
    case WM_LBUTTONDBLCLK: return MouseButtonDown(m, mbLeft, true);
    case WM_RBUTTONDBLCLK: return MouseButtonDown(m, mbRight, true);
    case WM_MBUTTONDBLCLK: return MouseButtonDown(m, mbMiddle, true);
    case WM_LBUTTONUP: return MouseButtonUp(m, mbLeft);
    case WM_RBUTTONUP: return MouseButtonUp(m, mbRight);
    case WM_MBUTTONUP: return MouseButtonUp(m, mbMiddle);
    case WM_MOUSEMOVE: {
        TWMMouse mm{m};
        MouseMove(KeysToShiftState(mm.Keys()), mm.XPos(), mm.YPos());
        return;
    }
    case WM_MOUSEWHEEL: {
        const int delta = std::int16_t(HiWord(m.WParam));
        const TPoint p = ScreenToClient({XFromLParam(m.LParam), YFromLParam(m.LParam)});
        const vcl::Alive alive(this);
        // A handler that freed the control took the wheel.
        if (DoMouseWheel(KeysToShiftState(LoWord(m.WParam)), delta, p) || !alive)
            m.Result = 1;
        else if (parent_)
            m.Result = parent_->Perform(m.Msg, m.WParam, m.LParam);
        return;
    }
    case WM_CONTEXTMENU: return HandleContextMenu(m);
    case WM_CANCELMODE:
        if (MouseCapture()) {
            SetMouseCapture(false);
            vcl::input::EndPressesOf(this);   // the press's release; OnMouseUp may free the control
        }
        return DefaultHandler(m);
    case CM_MOUSEENTER: return HandleMouseEnterLeave(m, true);
    case CM_MOUSELEAVE: return HandleMouseEnterLeave(m, false);
    case CM_HITTEST: m.Result = 1; return;
    case CM_DRAG: return HandleDrag(m);
    case CM_CURSORCHANGED:
        // The pointer rests on the control: the new shape shows now, not at the next move.
        if (vcl::input::MouseControl() == this && !GetCapture()) {
            auto* w = dynamic_cast<TWinControl*>(this);
            TWinControl* wnd = w ? w : parent_;
            if (wnd && wnd->HandleAllocated())
                vcl::UpdateCursorFor(wnd->Handle(), WM_MOUSEMOVE, vcl::LastMousePoint());
        }
        return;
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
        Invalidate();
        return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
        Invalidate();
        return;
    default: return DefaultHandler(m);
    }
}

void TControl::DefaultHandler(TMessage& msg)
{
    msg.Result = 0;
}

void TControl::MouseButtonDown(TMessage& m, TMouseButton button, bool doubleClick)
{
    TWMMouse mm{m};
    // The left button takes the mouse, as its release gives it back; a right or middle press
    // that took it would keep it, and every later click would go to this control.
    if (button == mbLeft && ControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    TShiftState shift = KeysToShiftState(mm.Keys());
    if (doubleClick) {
        shift.Include(ssDouble);
        if (button == mbLeft && ControlStyle.Contains(csClickEvents))
            DblClick();   // its handler may free the control
    } else if (button == mbLeft && ControlStyle.Contains(csClickEvents)) {
        ControlState.Include(csClicked);
    }
    if (!ControlStyle.Contains(csNoStdEvents))
        MouseDown(button, shift, mm.XPos(), mm.YPos());
}

void TControl::MouseButtonUp(TMessage& m, TMouseButton button)
{
    TWMMouse mm{m};
    if (button == mbLeft && ControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(false);
    if (button == mbLeft && ControlState.Contains(csClicked)) {
        ControlState.Exclude(csClicked);
        const TRect r = GetClientRect();
        if (mm.XPos() >= r.Left && mm.XPos() < r.Right && mm.YPos() >= r.Top && mm.YPos() < r.Bottom)
            Click();
    }
    if (!ControlStyle.Contains(csNoStdEvents))
        MouseUp(button, KeysToShiftState(mm.Keys()), mm.XPos(), mm.YPos());
    // A right release asks for the context menu; one made up for a cancelled press does not.
    if (button == mbRight && !vcl::input::ReleaseMadeUp(m.Msg))
        DefaultHandler(m);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    (void)vcl::Fire(this, OnMouseDown, this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) { (void)vcl::Fire(this, OnMouseMove, this, shift, x, y); }

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    (void)vcl::Fire(this, OnMouseUp, this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    bool handled = false;
    (void)vcl::Fire(this, OnMouseWheel, this, shift, wheelDelta, mousePos, handled);
    return handled;
}

int TControl::WheelNotches(int wheelDelta)
{
    if ((wheelDelta < 0 && wheelAccumulator_ > 0) || (wheelDelta > 0 && wheelAccumulator_ < 0))
        wheelAccumulator_ = 0;
    wheelAccumulator_ += wheelDelta;
    const int notches = wheelAccumulator_ / WHEEL_DELTA;
    wheelAccumulator_ -= notches * WHEEL_DELTA;
    return notches;
}

void TControl::HandleMouseEnterLeave(TMessage& m, bool enter)
{
    if (parent_)
        parent_->Perform(m.Msg, 0, m.LParam ? m.LParam : reinterpret_cast<LPARAM>(this));
    if (m.LParam == 0)
        (void)vcl::Fire(this, enter ? OnMouseEnter : OnMouseLeave, this);
}

void TControl::HandleContextMenu(TMessage& m)
{
    if (m.Result != 0)
        return;
    TPoint p{XFromLParam(m.LParam), YFromLParam(m.LParam)};
    TPoint client = p;
    if (!(p.X == -1 && p.Y == -1))
        client = ScreenToClient(p);
    bool handled = false;
    const vcl::Alive alive(this);
    DoContextPopup(client, handled);
    // A handler (or an item of the menu) that freed the control took the request.
    m.Result = handled || !alive ? 1 : 0;
    if (m.Result)
        return;
    // Not taken: the window's own handling (an edit shows its menu; any other window passes
    // the request to its parent), or the parent of a graphic control.
    if (dynamic_cast<TWinControl*>(this))
        DefaultHandler(m);
    else if (parent_)
        m.Result = parent_->Perform(m.Msg, m.WParam, m.LParam);
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled)
{
    if (!vcl::Fire(this, OnContextPopup, this, mousePos, handled) || handled)
        return;
    TPopupMenu* menu = GetPopupMenu();
    if (menu && menu->AutoPopup) {
        if (mousePos.X == -1 && mousePos.Y == -1)
            mousePos = {0, 0};
        const TPoint s = ClientToScreen(mousePos);
        menu->SetPopupComponent(this);
        menu->Popup(s.X, s.Y);
        handled = true;
    }
}

void TControl::SetPopupMenu(TPopupMenu* menu)
{
    if (popupMenu_ == menu)
        return;
    // The link to the former menu stays until either goes: the menu may still name this control
    // as the one it was last shown for, and a control of another kind may hold the same menu in
    // a field of its own. A word of a menu the control no longer names is ignored.
    popupMenu_ = menu;
    if (menu)
        menu->FreeNotification(this);
}

void TControl::Notification(rtl::TComponent* component, rtl::TOperation operation)
{
    rtl::TComponent::Notification(component, operation);
    if (operation == rtl::opRemove && component == popupMenu_)
        popupMenu_ = nullptr;
    if (operation == rtl::opRemove && component && component == Action())
        SetAction(nullptr);
}

// ---- actions ----

TBasicAction* TControl::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TControl::SetAction(TBasicAction* value)
{
    TBasicAction* old = Action();
    if (!value) {
        if (actionLink_) {
            TControlActionLink* link = actionLink_;
            actionLink_ = nullptr;
            link->Free();
        }
        ControlStyle.Exclude(csActionClient);
        if (old)
            old->RemoveFreeNotification(this);
        return;
    }
    if (value == old)
        return;
    if (old)
        old->RemoveFreeNotification(this);
    if (!actionLink_)
        actionLink_ = GetActionLinkClass().Create(this);
    ControlStyle.Include(csActionClient);
    actionLink_->SetAction(value);
    actionLink_->OnChange = TNotifyEvent(this, &TControl::DoActionChange);
    ActionChange(value, ComponentState().Contains(rtl::csLoading));
    value->FreeNotification(this);
}

TControlActionLinkClass TControl::GetActionLinkClass() const { return TControlActionLinkClass::Of<TControlActionLink>(); }

void TControl::DoActionChange(rtl::TObject* sender)
{
    if (sender && sender == Action())
        ActionChange(sender, false);
}

void TControl::ActionChange(rtl::TObject* sender, bool checkDefaults)
{
    auto* action = dynamic_cast<TCustomAction*>(sender);
    if (!action)
        return;
    if (!checkDefaults || Caption().empty() || Caption() == Name())
        SetCaption(action->Caption());
    if (!checkDefaults || Enabled())
        SetEnabled(action->Enabled());
    if (!checkDefaults || Hint.empty())
        Hint = action->Hint();
    if (!checkDefaults || Visible())
        SetVisible(action->Visible());
    if (!checkDefaults || !OnClick.Assigned())
        OnClick = action->OnExecute;
}

void TControl::Click()
{
    TBasicAction* action = Action();
    // A handler of its own runs instead of the action; the action's own handler runs through the
    // action (which checks AutoCheck and the enabled state).
    if (OnClick.Assigned() && (!action || !(OnClick == action->OnExecute)))
        (void)vcl::Fire(this, OnClick, this);
    else if (action && actionLink_)
        actionLink_->Execute();
    else
        (void)vcl::Fire(this, OnClick, this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent_ == parent)
        return;
    if (parent == this)
        throw rtl::EInvalidOperation("A control cannot have itself as its parent");
    // A control that shows and changes its parent loses its window and the capture with it, be
    // it taken out, put where nothing shows or moved onto another shown parent: it ends the mouse
    // mode within it first, as when it is hidden, so no mode runs on without the capture and a
    // later release drops nothing. The cancel's handlers may free it or place it themselves.
    if (Showing()) {
        if (!EndMouseModeWithin() || parent_ == parent)
            return;
    }
    if (parent_)
        parent_->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

TCustomForm* TControl::GetParentForm() const
{
    const TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    const bool moved = left != left_ || top != top_;
    const bool sized = width != width_ || height != height_;
    if (!moved && !sized)
        return;
    if (parent_)
        parent_->InvalidateRect(BoundsRect(), true);
    left_ = left;
    top_ = top;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    if (parent_)
        parent_->InvalidateRect(BoundsRect(), true);
    SendSizeMessages(moved, sized);
}

void TControl::UpdateBoundsRect(const TRect& r)
{
    left_ = r.Left;
    top_ = r.Top;
    width_ = std::max(0, r.Width());
    height_ = std::max(0, r.Height());
}

void TControl::SendSizeMessages(bool moved, bool sized)
{
    if (sized)
        Resize();
    (void)moved;
}

TPoint TControl::ClientOrigin() const
{
    if (!parent_)
        return {left_, top_};
    const TPoint p = parent_->ClientOrigin();
    return {p.X + left_, p.Y + top_};
}

TPoint TControl::ClientToScreen(const TPoint& p) const
{
    const TPoint o = ClientOrigin();
    return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& p) const
{
    const TPoint o = ClientOrigin();
    return {p.X - o.X, p.Y - o.Y};
}

// A control that stops taking input, disabled or no longer showing (it or a parent hidden, it
// taken out of its window or onto a parent not shown), takes none inside it either: whichever of
// them holds the mouse (a press, a capture, a drag, a panning) ends its mode first, as when a
// modal window opens, and the mouse is nobody's. Every road ends it here, so a drag or a press
// ends the same way whichever made its control unreachable. The handlers of the cancel may free
// the control (false then) or change it again. A control that is going gave up its capture and its
// drags already (StopActing) and is told nothing more; one inside it that outlives it was told
// before anything counted as going (MarkGoing).
bool TControl::EndMouseModeWithin()
{
    if (Going())
        return true;
    const vcl::Alive alive(this);
    vcl::input::CancelMouseMode(this);
    return bool(alive);
}

void TControl::SetVisible(bool v)
{
    if (visible_ == v)
        return;
    VisibleChanging();
    if (!v && !EndMouseModeWithin())
        return;
    if (visible_ == v)
        return;   // a handler of the cancelled mouse mode hid it already
    visible_ = v;
    Perform(CM_VISIBLECHANGED, v ? 1 : 0);
    if (auto* w = dynamic_cast<TWinControl*>(this))
        w->UpdateShowing();
    else if (parent_)
        parent_->InvalidateRect(BoundsRect(), true);
}

namespace {
// Stores a property's value; whether it changed. A value equal to the one held changes nothing,
// so the control's message of the change is not sent for it.
template <class T>
bool StoreChanged(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void TControl::SetEnabled(bool v)
{
    if (enabled_ == v)
        return;
    if (!v && (!EndMouseModeWithin() || enabled_ == v))
        return;   // a handler of the cancelled mouse mode freed it, or disabled it already
    enabled_ = v;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor c)
{
    if (StoreChanged(color_, c))
        Perform(CM_COLORCHANGED);
}

void TControl::SetText(const std::string& s)
{
    if (StoreChanged(text_, s))
        Perform(CM_TEXTCHANGED);
}

void TControl::SetCursor(TCursor c)
{
    if (StoreChanged(cursor_, c))
        Perform(CM_CURSORCHANGED);
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool v)
{
    if (MouseCapture() == v)
        return;
    SetCaptureControl(v ? this : nullptr);
}

bool TControl::Showing() const
{
    return visible_ && parent_ && parent_->Showing();
}

void TControl::Invalidate()
{
    if (parent_ && visible_)
        parent_->InvalidateRect(BoundsRect(), !ControlStyle.Contains(csOpaque));
}

void TControl::Update()
{
    if (parent_)
        parent_->Update();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

void TControl::BringToFront()
{
    // Only the z order changes: removing and inserting the child would destroy its window.
    if (parent_)
        parent_->MoveChildToFront(this);
    else if (auto* w = dynamic_cast<TWinControl*>(this))
        vcl::input::RaisePeer(w);
}

// ---------------------------------------------------------------------------------------------
TGraphicControl::TGraphicControl(rtl::TComponent* owner) : TControl(owner), canvas_(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& m)
{
    if (m.Msg == WM_PAINT && m.WParam) {
        const vcl::CanvasScope scope(*canvas_, reinterpret_cast<HDC>(m.WParam));
        canvas_->Font()->Assign(Font());
        Paint();
        return;
    }
    TControl::Dispatch(m);
}

// ---------------------------------------------------------------------------------------------
TWinControl* FindControl(HWND wnd) { return dynamic_cast<TWinControl*>(vcl::WindowOwner(wnd)); }

std::string GetClassName(HWND wnd) { return vcl::WindowClassName(wnd); }
