// The stand-alone navigator control and its link to an IcxNavigator control.
#include "toolkit/editors/cxNavigator.h"

namespace cx {

// ---- TcxCustomNavigator ----

TcxCustomNavigator::TcxCustomNavigator(TComponent* owner) : TcxControl(owner)
{
    // The navigator never holds child controls, and csOpaque tells the VCL that it paints its
    // whole area itself.
    ControlStyle.Exclude(csAcceptsControls);
    ControlStyle.Exclude(csSetCaption);
    ControlStyle.Include(csOpaque);
    TabStop = false;
    SetHeight(25);
}

TcxCustomNavigator::~TcxCustomNavigator() = default;

void TcxCustomNavigator::BeforeDestruction()
{
    // Tracking ends first, as it was started with this navigator as its control. The view info
    // goes before the buttons because its slots hold plain pointers to them.
    EndMouseTracking(this);
    viewInfo_.reset();
    buttons_.reset();
    TcxControl::BeforeDestruction();
}

TcxCustomNavigatorButtons* TcxCustomNavigator::CustomButtons()
{
    // Made on first use rather than in the constructor, because CreateButtons is virtual and a
    // call from a base constructor would not reach a descendant's override.
    if (!buttons_)
        buttons_.reset(CreateButtons());
    return buttons_.get();
}

TcxNavigatorViewInfo* TcxCustomNavigator::ViewInfo()
{
    // The false says that this navigator is not in place. Code that may run during destruction
    // tests viewInfo_ directly, since a call here would build a new one.
    if (!viewInfo_)
        viewInfo_.reset(GetViewInfoClass().Create(this, false));
    return viewInfo_.get();
}

TcxCustomNavigatorButtons* TcxCustomNavigator::CreateButtons() { return new TcxCustomNavigatorButtons(this); }

TcxNavigatorViewInfoClass TcxCustomNavigator::GetViewInfoClass() const
{
    return TcxNavigatorViewInfoClass::Of<TcxNavigatorViewInfo>();
}

void TcxCustomNavigator::InitButtons()
{
    for (int i = 0; i < CustomButtons()->ButtonCount(); ++i)
        CustomButtons()->Buttons(i)->RestoreDefaultVisible(true);
}

void TcxCustomNavigator::RestoreButtons()
{
    // The explicit choices have to be forgotten before the defaults are set again. InitButtons is
    // virtual, so a linked navigator takes its defaults from its control.
    for (int i = 0; i < CustomButtons()->ButtonCount(); ++i)
        CustomButtons()->Buttons(i)->ForgetExplicitVisible();
    InitButtons();
}

void TcxCustomNavigator::NavigatorButtonsStateChanged() { ViewInfo()->UpdateButtonsEnabled(); }

void TcxCustomNavigator::RefreshNavigator()
{
    // Without a window there is nothing to fit or repaint. The dirty mark defers the layout, and
    // CreateWnd comes back here once the handle exists.
    if (!HandleAllocated()) {
        ViewInfo()->MakeIsDirty();
        return;
    }
    int w = Width(), h = Height();
    // CheckSize changes w and h to a size the layout accepts. If that is the present size a
    // repaint is enough; otherwise SetBounds runs the check again, which leaves a fitted size as
    // it is: with buttons needing 60 in all, 100 becomes 99 for three buttons, and 99 stays 99.
    ViewInfo()->CheckSize(w, h);
    if (w == Width() && h == Height())
        Invalidate();
    else
        SetBounds(Left(), Top(), w, h);
}

// Every size the control takes is one the layout accepts.
void TcxCustomNavigator::SetBounds(int left, int top, int width, int height)
{
    // Before the window exists the size is taken as given and fitted later by CreateWnd. During
    // destruction the check is skipped, as ViewInfo() would make a new view info.
    if (HandleAllocated() && !IsDestroying())
        ViewInfo()->CheckSize(width, height);
    TcxControl::SetBounds(left, top, width, height);
}

// The constructor turns TabStop off, so by default a click presses a button and leaves the focus
// in the control the user was editing.
bool TcxCustomNavigator::CanFocusOnClick() { return TcxControl::CanFocusOnClick() && TabStop; }

void TcxCustomNavigator::CreateWnd()
{
    TcxControl::CreateWnd();
    // Sizes set before the window existed went in unchecked; this fits them.
    RefreshNavigator();
}

void TcxCustomNavigator::Paint() { ViewInfo()->Paint(); }

void TcxCustomNavigator::LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues)
{
    TcxControl::LookAndFeelChanged(sender, changedValues);
    // A new painter may have other border sizes, so the buttons must be measured again. The new
    // window gets this through CreateWnd, and without a window the dirty mark does it.
    if (HandleAllocated())
        RecreateWnd();
    else
        ViewInfo()->MakeIsDirty();
}

void TcxCustomNavigator::Notification(TComponent* component, TOperation operation)
{
    TcxControl::Notification(component, operation);
    // Tests buttons_ itself: a removal can arrive before the buttons were first asked for or after
    // they were released, and must not create them.
    if (operation == opRemove && buttons_ && component == buttons_->Images())
        buttons_->ImageListFreed();
}

namespace {
bool HidesButtonHint(UINT msg)
{
    // The mouse range starts at WM_LBUTTONDOWN, which leaves out WM_MOUSEMOVE: a move over the
    // navigator is for the view info's MouseMove, which keeps or shifts the hint.
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || msg == CM_ACTIVATE || msg == CM_DEACTIVATE ||
           msg == CM_APPKEYDOWN || msg == CM_APPSYSCOMMAND || msg == WM_COMMAND ||
           (msg >= WM_LBUTTONDOWN && msg <= WM_MOUSEWHEEL) || msg == WM_NCMOUSEMOVE;
}
} // namespace

void TcxCustomNavigator::WndProc(TMessage& msg)
{
    if (viewInfo_ && viewInfo_->HintShowing() && HidesButtonHint(msg.Msg))
        viewInfo_->HintActivate(false);
    TcxControl::WndProc(msg);
}

void TcxCustomNavigator::Dispatch(TMessage& msg)
{
    switch (msg.Msg) {
    // Asks for the arrow keys, which dialog navigation would otherwise use to move the focus
    // before KeyDown saw them.
    case WM_GETDLGCODE: msg.Result = DLGC_WANTARROWS; return;
    // The view info shows the button hints itself: the application's control hint stays away.
    case CM_HINTSHOW: msg.Result = 1; return;
    case CM_ENABLEDCHANGED:
        // The inherited handling comes first, so that the refresh works with the new enabled
        // state.
        TcxControl::Dispatch(msg);
        RefreshNavigator();
        return;
    default: TcxControl::Dispatch(msg);
    }
}

void TcxCustomNavigator::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TcxControl::KeyDown(key, shift);   // OnKeyDown may free the navigator
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT: ViewInfo()->PressArrowKey(key == VK_LEFT); break;
    case VK_SPACE:
        // There is no focused button when no button is visible. The enabled state is asked afresh,
        // not read from the cache used for painting.
        if (TcxNavigatorButtonViewInfo* vi = ViewInfo()->GetFocusedButton())
            if (vi->NavButton->GetInternalEnabled())
                vi->NavButton->DoClick();
        break;
    default: break;
    }
}

void TcxCustomNavigator::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxControl::MouseDown(button, shift, x, y);
    if (button == mbLeft)
        ViewInfo()->MouseDown(x, y);
}

void TcxCustomNavigator::MouseMove(TShiftState shift, int x, int y)
{
    TcxControl::MouseMove(shift, x, y);
    ViewInfo()->MouseMove(x, y);
    BeginMouseTracking(this, GetNavigatorBounds(), this);
}

void TcxCustomNavigator::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxControl::MouseUp(button, shift, x, y);
    ViewInfo()->MouseUp(x, y);
}

void TcxCustomNavigator::MouseEnter(TControl* control)
{
    TcxControl::MouseEnter(control);
    BeginMouseTracking(this, GetNavigatorBounds(), this);
}

void TcxCustomNavigator::MouseLeave(TControl* control)
{
    TcxControl::MouseLeave(control);
    EndMouseTracking(this);
    NavigatorMouseLeave();
}

void TcxCustomNavigator::NavigatorMouseLeave()
{
    // A point outside the client area lies on no button, so the hot button is dropped and the hint
    // goes. Nothing is created for this if no view info exists.
    if (viewInfo_)
        viewInfo_->MouseMove(-1, -1);
}

void TcxCustomNavigator::DoEnter()
{
    TcxControl::DoEnter();
    ViewInfo()->DoEnter();
}

void TcxCustomNavigator::DoExit()
{
    TcxControl::DoExit();
    ViewInfo()->DoExit();
}

// ---- TcxCustomNavigatorControl ----

void TcxCustomNavigatorControl::BeforeDestruction()
{
    // The link is cut while the buttons still exist, so the control's notifier no longer holds
    // this navigator when the base class takes it apart.
    Unlink();
    TcxCustomNavigator::BeforeDestruction();
}

void TcxCustomNavigatorControl::Unlink()
{
    if (!control_)
        return;
    control_->RemoveFreeNotification(this);
    if (TcxNavigatorControlNotifier* notifier = GetControl()->NavigatorGetNotifier())
        notifier->RemoveNavigator(this);
    // Cleared last, because the notifier above is reached through the link.
    control_ = nullptr;
}

TcxCustomNavigatorButtons* TcxCustomNavigatorControl::CreateButtons()
{
    auto* buttons = new TcxNavigatorControlButtons(this);
    // The buttons ask for the control each time they need it, so SetControl has no pointer in them
    // to update. The captured navigator owns the buttons and releases them before it goes.
    buttons->GetControlCallback = [this] { return GetControl(); };
    return buttons;
}

void TcxCustomNavigatorControl::SetControl(TComponent* value)
{
    // A component that does not implement IcxNavigator is ignored without an error, and the
    // present link stays.
    if (value == control_ || (value && !dynamic_cast<IcxNavigator*>(value)))
        return;
    Unlink();
    control_ = value;
    if (control_) {
        // Makes the control report its destruction to Notification, which then drops the link.
        control_->FreeNotification(this);
        if (TcxNavigatorControlNotifier* notifier = GetControl()->NavigatorGetNotifier())
            notifier->AddNavigator(this);
    }
    // The new control may support other actions, which changes the visible buttons and so the
    // width needed; the layout therefore follows the defaults.
    InitButtons();
    RefreshNavigator();
}

void TcxCustomNavigatorControl::InitButtons()
{
    IcxNavigator* nav = GetControl();
    for (int i = 0; i < Buttons()->ButtonCount(); ++i) {
        TcxNavigatorButton* b = Buttons()->Buttons(i);
        // With no control linked, every button is visible by default.
        b->RestoreDefaultVisible(!nav || nav->NavigatorIsActionSupported(b->ButtonIndex()));
    }
}

void TcxCustomNavigatorControl::Notification(TComponent* component, TOperation operation)
{
    TcxCustomNavigator::Notification(component, operation);
    // The control is going: nothing of it is asked any more (its notifier goes with it).
    if (operation == opRemove && component == control_) {
        // Cleared before InitButtons, so that the defaults are set as for a navigator with no
        // control.
        control_ = nullptr;
        InitButtons();
        RefreshNavigator();
    }
}

} // namespace cx
