/*
 * Runs a timer on a hidden window and paints a bevelled panel. Each setter of the timer stores its
 * value and goes through UpdateTimer, the one place that arms or kills the window's timer;
 * WM_TIMER then comes back through the window's procedure to Timer, which fires the handler. The
 * panel's Paint works inwards on one rectangle, from the outer bevel over the border and the inner
 * bevel to the caption.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/gdi/Draw.h"
#include "platform/gdi/Text.h"
#include "platform/vcl/MessageQueue.h"

TTimer::TTimer(rtl::TComponent* owner) : rtl::TComponent(owner)
{
    window_ = vcl::AllocateHWnd([this](TMessage& m) {
        if (m.Msg == WM_TIMER)
            Timer();
        else
            m.Result = vcl::DefWindowProc(window_, m.Msg, m.WParam, m.LParam);
    });
}

// A plain delete skips BeforeDestruction: the window goes here, so no tick reaches the freed timer.
TTimer::~TTimer()
{
    if (window_)
        vcl::DeallocateHWnd(window_);
}

void TTimer::BeforeDestruction()
{
    // No tick reaches a timer that is going away, even one already on its way.
    enabled_ = false;
    vcl::DeallocateHWnd(window_);
    // Null marks the window as gone: the destructor does not free it twice, and a later setter
    // call ends early in UpdateTimer.
    window_ = nullptr;
    rtl::TComponent::BeforeDestruction();
}

void TTimer::Stop()
{
    // Cleared, not just killed, so that a later SetInterval or SetOnTimer does not arm the timer
    // again.
    enabled_ = false;
    UpdateTimer();
}

void TTimer::Withdraw()
{
    Stop();
    rtl::TComponent::Withdraw();
}

void TTimer::OwnerGoing()
{
    Stop();
    rtl::TComponent::OwnerGoing();
}

// A timer that is going fires nothing, even a tick already queued.
void TTimer::Timer()
{
    if (!ComponentState().Contains(rtl::csDestroying))
        (void)vcl::Fire(this, onTimer_, this);
}

void TTimer::UpdateTimer()
{
    if (!window_)
        return;
    // Killed first, so a change restarts the count: 900 ms into a 1000 ms wait, SetInterval(200)
    // ticks 200 ms from now.
    vcl::KillTimer(window_, 1);
    // Code that goes on after a handler freed the timer may enable it again: it stays still.
    if (enabled_ && interval_ != 0 && onTimer_.Assigned() && !ComponentState().Contains(rtl::csDestroying))
        vcl::SetTimer(window_, 1, interval_);
}

void TTimer::SetEnabled(bool v)
{
    if (v == enabled_)
        return;
    enabled_ = v;
    UpdateTimer();
}

// An interval of 0 arms nothing but leaves enabled_ alone, so a later non-zero one starts the
// ticks again.
void TTimer::SetInterval(unsigned ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    onTimer_ = std::move(handler);
    UpdateTimer();
}

// ---------------------------------------------------------------------------------------------
TCustomPanel::TCustomPanel(rtl::TComponent* owner) : TCustomControl(owner)
{
    ControlStyle.Include(csAcceptsControls);
    ControlStyle.Include(csSetCaption);
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

void TCustomPanel::Dispatch(TMessage& m)
{
    if (m.Msg == CM_TEXTCHANGED)
        Invalidate();
    TCustomControl::Dispatch(m);
}

void TCustomPanel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = GetClientRect();
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    gdi::Dc& dc = *c->GetHandle();
    // Each pass shrinks r by a pixel a side, bvSpace without drawing: with the defaults, a client
    // area of 185 by 41 leaves {1, 1, 184, 40} for the caption.
    auto bevel = [&](TPanelBevel b) {
        if (b == bvNone)
            return;
        for (int i = 0; i < BevelWidth; ++i) {
            if (b == bvSpace) {
                r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
                continue;
            }
            gdi::DrawEdge(dc, r, b == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        }
    };
    bevel(BevelOuter);
    r = {r.Left + BorderWidth, r.Top + BorderWidth, r.Right - BorderWidth, r.Bottom - BorderWidth};
    bevel(BevelInner);
    if (Caption().empty())
        return;
    const unsigned align = Alignment == taRightJustify ? gdi::DT_RIGHT : Alignment == taCenter ? gdi::DT_CENTER : gdi::DT_LEFT;
    // A clear brush keeps the text from filling a box behind itself.
    c->Brush()->SetStyle(bsClear);
    c->RequiredState();
    gdi::DrawText(dc, Caption(), r, align | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    c->Brush()->SetStyle(bsSolid);
}
