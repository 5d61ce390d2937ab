/*
 * Runs the toolkit's timers, mouse tracking, shared hidden windows, counted hourglass cursor and
 * panning cursors. A TcxTimer setter ends in UpdateTimer, which stops and restarts the system
 * timer; its ticks reach TimerWndProc, which checks the id against ActiveTimers before calling
 * TimeOut. Mouse tracking builds on the same path with one polling timer per caller. The windows
 * and the design controller are made on first request and freed by the last Finalize. Initialize
 * and Finalize are counted and must pair up, and once shuttingDown is set no shared object is
 * created again.
 */
#include "toolkit/controls/cxControlsTimers.h"

#include "platform/vcl/Desktop.h"
#include "platform/vcl/Forms.h"
#include "toolkit/core/cxGeometry.h"
#include "toolkit/controls/cxControls.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace cx {

namespace {

bool shuttingDown = false;
int trackersLeftAtShutDown = 0;
int initCount = 0;
UINT registeredMessages[2] = {0, 0};
cxControlsUnit::TSetLayeredWindowAttributes layeredProc = nullptr;

// The ids of the timers whose system timer runs; a tick whose id is missing is dropped.
std::vector<std::uintptr_t>& ActiveTimers()
{
    // Built on the first call, so it is ready whichever static object starts a timer first.
    static std::vector<std::uintptr_t> list;
    return list;
}

HWND timerWindow = nullptr;

void TimerWndProc(TMessage& m)
{
    if (m.Msg != WM_TIMER) {
        m.Result = vcl::DefWindowProc(timerWindow, m.Msg, m.WParam, m.LParam);
        return;
    }
    auto& list = ActiveTimers();
    // The id is the timer's own address, so it is looked up before it is used as a pointer. A tick
    // still queued for a destroyed timer finds no entry and is not dereferenced.
    if (std::find(list.begin(), list.end(), m.WParam) != list.end())
        reinterpret_cast<TcxTimer*>(m.WParam)->TimeOut();
}

TcxMessageWindow* messageWindow = nullptr;
TcxDesignController* designController = nullptr;

class TMouseTrackingTimer;
std::vector<TMouseTrackingTimer*>* trackingList = nullptr;

// One tracker serves one caller. It has no owner: trackingList holds it until EndMouseTracking or
// Finalize frees it.
class TMouseTrackingTimer : public TcxTimer {
public:
    TMouseTrackingTimer() : TcxTimer(nullptr) {}
    IcxMouseTrackingCaller* Caller = nullptr;
    TWinControl* Control = nullptr;
    vcl::Alive ControlAlive;
    // In screen coordinates, because Tick compares it with the screen cursor.
    TRect Bounds;
    void Tick(TObject*);
};

TMouseTrackingTimer* FindTracker(IcxMouseTrackingCaller* caller)
{
    if (!trackingList)
        return nullptr;
    for (auto* t : *trackingList)
        if (t->Caller == caller)
            return t;
    return nullptr;
}

void TMouseTrackingTimer::Tick(TObject*)
{
    // A freed control becomes null here, which makes `lost` true below and so ends the tracking.
    TWinControl* control = ControlAlive ? Control : nullptr;
    const TPoint cursor = vcl::System().GetCursorPos();
    bool inside;
    // A caller of the second kind decides for itself in client coordinates, and Bounds is then not
    // consulted.
    auto* caller2 = dynamic_cast<IcxMouseTrackingCaller2*>(Caller);
    if (caller2)
        inside = control && control->HandleAllocated() && caller2->ContainsPoint(control->ScreenToClient(cursor));
    else
        inside = cxRectPtIn(Bounds, cursor);
    const bool lost = !control || !control->HandleAllocated() || !IsWindowEnabledEx(control->Handle());
    if (inside && !lost)
        return;
    // Local copies keep the caller and the liveness check usable even if the leave handler ends
    // this tracker.
    IcxMouseTrackingCaller* caller = Caller;
    const vcl::Alive controlAlive = ControlAlive;
    // Leaving the bounds is not the same as leaving the control. With bounds 20 pixels wide in a
    // control 100 wide, a pointer at x = 50 gives the control no CM_MOUSELEAVE, yet the caller is
    // still told below.
    if (control && control->HandleAllocated() &&
        (!cxRectPtIn(control->GetClientRect(), control->ScreenToClient(cursor)) || lost)) {
        // The cast to TControl* comes first because receivers turn LParam back into a TControl*,
        // as TcxScrollBar::Dispatch does.
        vcl::SendMessage(control->Handle(), CM_MOUSELEAVE, 0, LPARAM(static_cast<TControl*>(control)));
        // A leave handler that freed the control ended its tracking (and this tracker with it),
        // or leaves a caller that is gone: nobody is told more.
        if (FindTracker(caller) != this)
            return;
        if (!controlAlive) {
            EndMouseTracking(caller);
            return;
        }
    }
    caller->MouseTrackingCallerMouseLeave();
    EndMouseTracking(caller);
}

int hourglassCount = 0;
TCursor savedCursor = crDefault;

} // namespace

// ---- TcxTimer ----

TcxTimer::TcxTimer(TComponent* owner) : TComponent(owner), eventId_(reinterpret_cast<std::uintptr_t>(this)) {}

// Repeats the stop from BeforeDestruction at no cost, since KillTimer does nothing once timerOn_
// is false. No freed address may stay in ActiveTimers.
TcxTimer::~TcxTimer() { KillTimer(); }

void TcxTimer::BeforeDestruction()
{
    KillTimer();
    TComponent::BeforeDestruction();
}

// Clearing enabled_ matters as much as the kill: a later SetInterval or SetOnTimer goes through
// UpdateTimer and would otherwise start the timer again.
void TcxTimer::Stop()
{
    enabled_ = false;
    KillTimer();
}

void TcxTimer::Withdraw()
{
    Stop();
    TComponent::Withdraw();
}

void TcxTimer::OwnerGoing()
{
    Stop();
    TComponent::OwnerGoing();
}

void TcxTimer::SetEnabled(bool value)
{
    if (enabled_ != value) {
        enabled_ = value;
        UpdateTimer();
    }
}

// Zero is ignored and the old interval stays. A real change restarts a running timer, so the new
// period counts from now.
void TcxTimer::SetInterval(unsigned value)
{
    if (value != interval_ && value != 0) {
        interval_ = value;
        UpdateTimer();
    }
}

// There is no test for an equal value, so each assignment restarts the period. An unassigned
// handler stops the timer, as CanSetTimer requires one.
void TcxTimer::SetOnTimer(TNotifyEvent value)
{
    onTimer_ = value;
    UpdateTimer();
}

// A timer that is going fires nothing, even a tick already queued.
void TcxTimer::TimeOut()
{
    if (!ComponentState().Contains(csDestroying))
        (void)vcl::Fire(this, onTimer_, this);
}

// Code that goes on after a handler freed the timer may enable it again: it stays still.
bool TcxTimer::CanSetTimer() const
{
    return enabled_ && !timerOn_ && onTimer_.Assigned() && !ComponentState().Contains(csDestroying);
}

void TcxTimer::SetTimer()
{
    if (!CanSetTimer())
        return;
    HWND wnd = cxTimerWindow();
    // Without a window, or when the system refuses the timer, timerOn_ stays false and the next
    // UpdateTimer tries again.
    SetTimerOn(wnd && vcl::SetTimer(wnd, eventId_, interval_));
}

void TcxTimer::KillTimer()
{
    if (timerOn_) {
        // Uses timerWindow directly, not cxTimerWindow(), so stopping a timer cannot create the
        // window.
        vcl::KillTimer(timerWindow, eventId_);
        SetTimerOn(false);
    }
}

// Keeps timerOn_ and ActiveTimers in step. The early return stops an id from being listed twice.
void TcxTimer::SetTimerOn(bool value)
{
    if (timerOn_ == value)
        return;
    auto& list = ActiveTimers();
    if (value)
        list.push_back(eventId_);
    else
        list.erase(std::remove(list.begin(), list.end(), eventId_), list.end());
    timerOn_ = value;
}

// The kill must come first, because CanSetTimer refuses while timerOn_ is true. Going from 1000 to
// 200 ms on a running timer clears the flag, then starts anew with 200.
void TcxTimer::UpdateTimer()
{
    KillTimer();
    SetTimer();
}

// Made when the first timer starts. During shut-down it returns the window that still exists, or
// null, and SetTimer copes with null.
HWND cxTimerWindow()
{
    if (!timerWindow && !shuttingDown)
        timerWindow = vcl::AllocateHWnd(TimerWndProc);
    return timerWindow;
}

// ---- message windows ----

TcxMessageWindow::TcxMessageWindow()
{
    // The lambda holds `this`, so the window must not outlive the object; the destructor frees the
    // handle.
    handle_ = vcl::AllocateHWnd([this](TMessage& m) { WndProc(m); });
}

TcxMessageWindow::~TcxMessageWindow() { vcl::DeallocateHWnd(handle_); }

void TcxMessageWindow::WndProc(TMessage& m) { m.Result = vcl::DefWindowProc(handle_, m.Msg, m.WParam, m.LParam); }

// Shared and owned here, so callers must not delete it. They must expect null after shut-down.
TcxMessageWindow* cxMessageWindow()
{
    if (!messageWindow && !shuttingDown)
        messageWindow = new TcxMessageWindow;
    return messageWindow;
}

// ---- mouse tracking ----

void BeginMouseTracking(TWinControl* control, const TRect& bounds, IcxMouseTrackingCaller* caller)
{
    // A second call for a caller already tracked is ignored, even with another control or other
    // bounds; end the tracking first to change them.
    if (shuttingDown || !caller || FindTracker(caller))
        return;
    if (!trackingList)
        trackingList = new std::vector<TMouseTrackingTimer*>;
    auto* t = new TMouseTrackingTimer;
    t->SetInterval(10);
    t->Control = control;
    t->ControlAlive = vcl::Alive(control);
    t->Bounds = bounds;
    if (control) {
        // Only the corner is converted and the size is kept. Bounds {5, 5, 25, 15} in a client
        // area at screen (100, 200) become {105, 205, 125, 215}.
        const TPoint tl = control->ClientToScreen({bounds.Left, bounds.Top});
        t->Bounds = {tl.X, tl.Y, tl.X + bounds.Width(), tl.Y + bounds.Height()};
    }
    t->Caller = caller;
    trackingList->push_back(t);
    // Assigning the handler is what starts the timer, so it comes last, when every field that Tick
    // reads is filled.
    t->SetOnTimer(TNotifyEvent(t, &TMouseTrackingTimer::Tick));
}

void EndMouseTracking(IcxMouseTrackingCaller* caller)
{
    TMouseTrackingTimer* t = FindTracker(caller);
    if (!t)
        return;
    // Unlisted before it is freed, so that a Tick still running sees through FindTracker that its
    // tracking has ended.
    trackingList->erase(std::find(trackingList->begin(), trackingList->end(), t));
    t->Free();
}

bool IsMouseTracking(IcxMouseTrackingCaller* caller) { return !shuttingDown && FindTracker(caller) != nullptr; }

// ---- hourglass and design controller ----

void ShowHourglassCursor()
{
    // Only the outermost call saves the cursor. After two shows, one hide leaves the count at 1
    // and the hourglass up; the second hide restores the saved cursor.
    if (hourglassCount++ == 0) {
        savedCursor = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
    }
}

void HideHourglassCursor()
{
    // A surplus hide is ignored. A negative count would make the next show miss its 0 and save
    // nothing.
    if (hourglassCount == 0)
        return;
    if (--hourglassCount == 0)
        Screen->SetCursor(savedCursor);
}

void TcxDesignController::DesignerModified(TCustomForm* form)
{
    // Notices during a lock are dropped, not kept for the unlock. modifying_ stops a handler that
    // modifies the form from being entered again.
    if (lockCount_ > 0 || modifying_)
        return;
    const FlagScope modifying(modifying_, true);
    if (form)
        (void)vcl::Fire(this, OnDesignerModified, form);
}

void TcxDesignController::UnLockDesignerModified()
{
    // Stops at zero, so a surplus unlock cannot cancel a later lock.
    if (lockCount_ > 0)
        --lockCount_;
}

TcxDesignController* DesignController()
{
    if (!designController && !shuttingDown)
        designController = new TcxDesignController;
    return designController;
}

// ---- unit start-up and shut-down ----

namespace cxControlsUnit {

// The panning cursors: a dot where the middle button went down and an arrow head towards each
// way the content can move (the neutral cursors) or moves now (one head).
std::vector<std::string> PanningCursorPicture(bool up, bool down, bool left, bool right)
{
    constexpr int size = 25, c = size / 2;
    std::vector<std::string> p(size, std::string(size, ' '));
    // Points outside the picture are dropped. Rows are y and columns are x.
    auto put = [&](int x, int y, char ch) {
        if (x >= 0 && x < size && y >= 0 && y < size)
            p[std::size_t(y)][std::size_t(x)] = ch;
    };
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            put(c + dx, c + dy, std::abs(dx) == 2 || std::abs(dy) == 2 ? '.' : 'X');
    // A black head with a white rim, its tip `along` = 0 at the edge, drawn for one direction:
    // (across, along) turned into the picture.
    auto head = [&](int direction) {
        auto at = [&](int across, int along, char ch) {
            switch (direction) {
            case 0: put(c + across, 1 + along, ch); break;
            case 1: put(c + across, size - 2 - along, ch); break;
            case 2: put(1 + along, c + across, ch); break;
            default: put(size - 2 - along, c + across, ch); break;
            }
        };
        constexpr int rows = 4;
        // The black rows are 1, 3, 5 and 7 wide, each with a rim dot at both ends. A dot before
        // the tip and a row of 9 behind the base close the outline.
        for (int along = 0; along < rows; ++along) {
            for (int across = -along; across <= along; ++across)
                at(across, along, 'X');
            at(-along - 1, along, '.');
            at(along + 1, along, '.');
        }
        at(0, -1, '.');
        for (int across = -rows; across <= rows; ++across)
            at(across, rows, '.');
    };
    if (up)
        head(0);
    if (down)
        head(1);
    if (left)
        head(2);
    if (right)
        head(3);
    return p;
}

void RegisterScreenCursors()
{
    // Shapes the system has stand for the rest of the toolkit's cursors.
    const std::pair<TCursor, TCursor> cursors[] = {
        {crcxRemove, crNo},           {crcxVertSize, crVSplit}, {crcxHorzSize, crHSplit},
        {crcxMultiDrag, crMultiDrag}, {crcxNoDrop, crNoDrop},   {crcxDrag, crDrag},
        {crcxHandPoint, crHandPoint}, {crcxColorPicker, crCross}};
    for (auto [id, shape] : cursors)
        Screen->SetCursors(id, Screen->Cursors(shape));
    // Drawn: a copy's box carries a plus; the panning cursors show the ways the content goes.
    Screen->SetCursors(crcxDragCopy, vcl::DragCursor(false, true));
    Screen->SetCursors(crcxMultiDragCopy, vcl::DragCursor(true, true));
    struct Panning {
        TCursor id;
        bool up, down, left, right;
    };
    const Panning panning[] = {{crcxFullScroll, true, true, true, true}, {crcxHorScroll, false, false, true, true},
                               {crcxVerScroll, true, true, false, false}, {crcxUpScroll, true, false, false, false},
                               {crcxRightScroll, false, false, false, true}, {crcxDownScroll, false, true, false, false},
                               {crcxLeftScroll, false, false, true, false}};
    // The hot spot {12, 12} is the centre of the 25 by 25 picture, where the dot is drawn.
    for (const Panning& c : panning)
        Screen->SetCursors(c.id, vcl::CursorHandleOfPicture(PanningCursorPicture(c.up, c.down, c.left, c.right), {12, 12}));
}

void Initialize()
{
    if (initCount++ != 0)
        return;
    // Lets a start-up after a full shut-down create the shared objects again.
    shuttingDown = false;
    RegisterScreenCursors();
    registeredMessages[0] = vcl::RegisterWindowMessage("{B2CE3777-44D8-4998-9701-47BBBC10B656}");
    registeredMessages[1] = vcl::RegisterWindowMessage("{B2CE3777-44D8-1321-4656-12C54AA613BB}");
    layeredProc = &::SetLayeredWindowAttributes;
}

UINT RegisteredMessage(int index) { return index == 0 || index == 1 ? registeredMessages[index] : 0; }

TSetLayeredWindowAttributes LayeredWindowAttributesProc() { return layeredProc; }

bool ShuttingDown() { return shuttingDown; }

void Finalize()
{
    // An unmatched call is ignored, and only the one that brings the count to zero tears down.
    if (initCount == 0 || --initCount != 0)
        return;
    // Set before anything is freed, so that no destructor below brings back a window or the
    // controller.
    shuttingDown = true;
    delete designController;
    designController = nullptr;
    trackersLeftAtShutDown = trackingList ? int(trackingList->size()) : 0;
    if (trackingList) {
        // Freed directly, since EndMouseTracking would erase from the vector being walked. This
        // comes before the timer window goes, because stopping a tracker's timer needs that
        // window.
        for (auto* t : *trackingList)
            t->Free();
        delete trackingList;
        trackingList = nullptr;
    }
    cxFreeSettingsController();
    if (timerWindow) {
        vcl::DeallocateHWnd(timerWindow);
        timerWindow = nullptr;
    }
    ActiveTimers().clear();
    delete messageWindow;
    messageWindow = nullptr;
    dxISpellChecker = nullptr;
    if (trackersLeftAtShutDown > 0)
        std::fprintf(stderr, "MouseTrackingTimerList.Count <> 0 (%d freed)\n", trackersLeftAtShutDown);
}

int TrackersLeftAtShutDown() { return trackersLeftAtShutDown; }

} // namespace cxControlsUnit

} // namespace cx
