// The control's own scroll bars and size grip, wheel scrolling and middle-button panning.
#include "toolkit/controls/cxControls.h"

#include "platform/gdi/GdiConsts.h"
#include "platform/gdi/Region.h"
#include "platform/vcl/Alive.h"
#include "platform/vcl/Desktop.h"
#include "platform/vcl/Unwatched.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace cx {

namespace {
TcxSettingsController* settingsController = nullptr;
int Metric(int index) { return vcl::System().GetSystemMetrics(index); }
} // namespace

// ---- TcxControlScrollBar and TcxSizeGrip ----

TcxControlScrollBar::TcxControlScrollBar(TComponent* owner) : TcxScrollBar(owner)
{
    SetColor(clBtnFace);
    ControlStyle.Exclude(csFramed);
    ControlStyle.Include(csNoDesignVisible);
    TabStop = false;
    SetVisible(false);
}

void TcxControlScrollBar::BeforeDestruction()
{
    cxClearObjectLinks(this);
    TcxScrollBar::BeforeDestruction();
}

// Carries the calculated Data over to the real bar. A bar that is to be hidden keeps its former
// range, since the scroll parameters are set only for a visible one.
void TcxControlScrollBar::ApplyData()
{
    if (Data.Visible) {
        SetScrollParams(Data.Min, Data.Max, Data.Position, Data.PageSize, true);
        SmallChange = Data.SmallChange;
        LargeChange = Data.LargeChange;
    }
    SetEnabled(Data.Enabled);
    if (Visible() != Data.Visible)
        SetVisible(Data.Visible);
}

void TcxControlScrollBar::FocusParent()
{
    // A toolkit control decides for itself whether a click on its bar brings it the focus; another
    // kind of parent takes it whenever it can.
    if (auto* p = dynamic_cast<TcxControl*>(Parent())) {
        if (p->FocusWhenChildIsClicked(this))
            p->SetFocus();
    } else if (Parent() && Parent()->CanFocus()) {
        Parent()->SetFocus();
    }
}

void TcxControlScrollBar::WndProc(TMessage& msg)
{
    if (msg.Msg == WM_LBUTTONDOWN)
        FocusParent();
    if (msg.Msg == CM_DESIGNHITTEST) {
        // A nonzero result lets the bar handle the mouse itself at design time, so it can be
        // scrolled in the form designer.
        msg.Result = 1;
        return;
    }
    TcxScrollBar::WndProc(msg);
}

TcxSizeGrip::TcxSizeGrip(TComponent* owner) : TCustomControl(owner)
{
    SetColor(clBtnFace);
    ControlStyle.Include(csNoDesignVisible);
    lookAndFeel_ = std::make_unique<TcxLookAndFeel>(this);
    lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxSizeGrip::LookAndFeelChanged);
}

TcxSizeGrip::~TcxSizeGrip() = default;

void TcxSizeGrip::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { Invalidate(); }

void TcxSizeGrip::Dispatch(TMessage& msg)
{
    if (msg.Msg == WM_ERASEBKGND) {
        // The erase is reported as done because Paint fills the whole client area; erasing first
        // would only add flicker.
        msg.Result = 1;
        return;
    }
    TCustomControl::Dispatch(msg);
}

void TcxSizeGrip::Paint()
{
    TcxCanvas c(Canvas());
    c.FillRect(GetClientRect(), lookAndFeel_->GetPainter()->DefaultSizeGripAreaColor());
}

// ---- creating the children ----

void TcxControl::CreateScrollBars()
{
    if (!NeedsScrollBars() || scrollBarsMade_)
        return;
    // Set before the call below, which makes nothing while this flag is false.
    scrollBarsMade_ = true;
    MakeMissingScrollBars();
    if (TcxSettingsController* s = cxSettingsController())
        s->Add(this);
}

// The bars and the grip are made with no owner and held as parts: a program that frees one
// through its accessor leaves the control without it until here, where another is made.
bool TcxControl::MakeMissingScrollBars()
{
    if (!scrollBarsMade_)
        return false;
    // A control being destroyed gets no new parts; the answer is then true only if all three still
    // exist, so callers may use them without testing each.
    if (ComponentState().Contains(csDestroying))
        return hScrollBar_ && vScrollBar_ && sizeGrip_;
    auto makeBar = [this](TPart<TcxControlScrollBar>& part, TScrollBarKind kind) {
        if (part)
            return;
        auto* bar = new TcxControlScrollBar(nullptr);
        bar->SetKind(kind);
        bar->OnScroll = TScrollEvent(this, &TcxControl::ScrollEvent);
        bar->ControlStyle.Include(csReplicatable);
        // The bar takes its look from the control's, so a change there reaches it as well.
        bar->LookAndFeel()->SetMasterLookAndFeel(lookAndFeel_.get());
        part = bar;
        // Before the control has a window the bar stays without a parent; InitScrollBars sets it
        // later.
        if (HandleAllocated())
            bar->SetParent(this);
    };
    makeBar(hScrollBar_, sbHorizontal);
    makeBar(vScrollBar_, sbVertical);
    if (!sizeGrip_) {
        auto* grip = new TcxSizeGrip(nullptr);
        grip->SetVisible(false);
        grip->ControlStyle.Include(csReplicatable);
        grip->LookAndFeel()->SetMasterLookAndFeel(lookAndFeel_.get());
        sizeGrip_ = grip;
        if (HandleAllocated())
            grip->SetParent(this);
    }
    return true;
}

void TcxControl::DestroyScrollBars()
{
    // The flag falls before anything is freed, so that MakeMissingScrollBars cannot make new parts
    // meanwhile, and a second call does nothing.
    if (!std::exchange(scrollBarsMade_, false))
        return;
    // The variable is read directly, because cxSettingsController() could create a controller just
    // to remove this control from it.
    if (settingsController)
        settingsController->Remove(this);
    // The platform frees children with their parent only when it owns them; ours are not owned,
    // so they are freed here in either case (those a program freed already are gone).
    sizeGrip_.Free();
    vScrollBar_.Free();
    hScrollBar_.Free();
}

void TcxControl::CheckNeedsScrollBars()
{
    if (NeedsScrollBars()) {
        CreateScrollBars();
        if (HandleAllocated())
            InitScrollBars();
    } else {
        DestroyScrollBars();
    }
}

void TcxControl::InitScrollBars()
{
    if (!MakeMissingScrollBars())
        return;
    hScrollBar_->SetParent(this);
    vScrollBar_->SetParent(this);
    sizeGrip_->SetParent(this);
}

void TcxControl::ScrollEvent(TObject* sender, TScrollCode code, int& pos)
{
    Scroll(static_cast<TcxScrollBar*>(sender)->Kind(), code, pos);
}

bool TcxControl::GetScrollBarVisible(TcxControlScrollBar* bar) const
{
    if (!NeedsScrollBars() || !bar)
        return false;
    // During a calculation the answer comes from the planned state in Data, not from the bar on
    // screen. Each round of ComputeScrollBarsParameters thus sees the bars that the round before
    // it asked for.
    return calculatingScrollBarsParams_ ? bar->Data.Visible : bar->Visible();
}

// ---- placement ----

TRect TcxControl::GetHScrollBarBounds() const
{
    // The bars lie just outside the client bounds: this one begins where the client area ends.
    // Without a bar the system's standard height stands in.
    TRect r = GetClientBounds();
    r.Top = r.Bottom;
    r.Bottom = r.Top + (hScrollBar_ ? hScrollBar_->Height() : Metric(SM_CYHSCROLL));
    return r;
}

TRect TcxControl::GetVScrollBarBounds() const
{
    TRect r = GetClientBounds();
    r.Left = r.Right;
    r.Right = r.Left + (vScrollBar_ ? vScrollBar_->Width() : Metric(SM_CXVSCROLL));
    return r;
}

TRect TcxControl::GetSizeGripBounds() const
{
    // The grip fills the corner the two bars leave open. With client bounds of 0, 0, 183, 83 and
    // bars 17 thick, the horizontal bar is 0, 83, 183, 100, the vertical one 183, 0, 200, 83 and
    // the grip 183, 83, 200, 100.
    const TRect h = GetHScrollBarBounds(), v = GetVScrollBarBounds();
    return {v.Left, h.Top, v.Right, h.Bottom};
}

void TcxControl::SetInternalControlsBounds()
{
    if (!MakeMissingScrollBars())
        return;
    // Hidden parts are not moved; they get their place the next time this runs with them visible.
    if (hScrollBar_->Visible())
        hScrollBar_->SetBoundsRect(GetHScrollBarBounds());
    if (vScrollBar_->Visible())
        vScrollBar_->SetBoundsRect(GetVScrollBarBounds());
    if (sizeGrip_->Visible())
        sizeGrip_->SetBoundsRect(GetSizeGripBounds());
}

void TcxControl::UpdateInternalControlsState()
{
    if (!NeedsScrollBars() || !MakeMissingScrollBars())
        return;
    for (TControl* c : std::initializer_list<TControl*>{hScrollBar_, vScrollBar_, sizeGrip_})
        if (c->Visible())
            c->Update();
}

// ---- parameters ----

void TcxControl::SetScrollBarInfo(TScrollBarKind kind, int min, int max, int step, int page, int pos, bool allowShow,
                                  bool allowHide)
{
    TcxControlScrollBar* bar = kind == sbHorizontal ? hScrollBar_ : vScrollBar_;
    if (!bar)
        return;
    // Works on a copy and stores it at the end. Only the planned state changes here; the bar
    // itself follows in ApplyData.
    TcxScrollBarData d = bar->Data;
    const bool permitted = scrollBars_ == ssBoth || (kind == sbHorizontal ? scrollBars_ == ssHorizontal
                                                                          : scrollBars_ == ssVertical);
    d.AllowShow = allowShow && permitted;
    d.AllowHide = allowHide;
    // A page of at least the range means nothing to scroll (64-bit, so that no range overflows).
    const bool nothing = min > max || std::int64_t(page) >= std::int64_t(max) - min + 1 || pos < min;
    // A bar that may not be shown is hidden even when AllowHide is false. For one that may, a
    // range of 0 to 99 with a page of 100 leaves nothing to scroll, while a page of 99 still does.
    if (!d.AllowShow) {
        d.Visible = false;
    } else if (nothing) {
        // With nothing to scroll, a bar that may not hide stays in view but disabled, and keeps
        // its earlier range and position.
        if (d.AllowHide) {
            d.Visible = false;
        } else {
            d.Enabled = false;
            d.Visible = true;
        }
    } else {
        d.Min = min, d.Max = max, d.Position = pos, d.PageSize = page;
        d.SmallChange = std::int16_t(step), d.LargeChange = std::int16_t(page);
        d.Enabled = true, d.Visible = true;
    }
    bar->Data = d;
}

void TcxControl::ComputeScrollBarsParameters()
{
    if (!MakeMissingScrollBars())
        return;
    calculatingScrollBarsParams_ = true;
    // The flag is reset however the method is left, an exception included; left set, it would stop
    // UpdateScrollBars from calculating again.
    const vcl::UndoScope reset(this, [this] { calculatingScrollBarsParams_ = false; });
    // Both start hidden, so the first round measures the content against the full area and a bar
    // appears only if it is needed there.
    hScrollBar_->Data.Visible = false;
    vScrollBar_->Data.Visible = false;
    // Each bar's presence may change the other's need: repeat until both settle (two bars
    // can flip at most a few times; the bound keeps a descendant that never settles finite).
    for (int round = 0; round < 8; ++round) {
        const bool h = hScrollBar_->Data.Visible, v = vScrollBar_->Data.Visible;
        InitScrollBarsParameters();
        if (h == hScrollBar_->Data.Visible && v == vScrollBar_->Data.Visible)
            break;
    }
    const auto& hd = hScrollBar_->Data;
    const auto& vd = vScrollBar_->Data;
    auto fits = [](const TcxScrollBarData& d, int other) {
        // Tells whether the content would fit if the other bar gave up its space. A range of 0 to
        // 189 with a page of 183 and another bar 17 wide gives 200 against 190, so it fits.
        return std::int64_t(other) + d.PageSize >= std::int64_t(d.Max) - d.Min + 1;
    };
    // Each bar may be needed only because the other takes room. If both would fit without the
    // other, both go. The sum adds a bar's thickness to a page, so it makes sense only when both
    // scroll in pixels.
    if (hd.Visible && vd.Visible && hd.Enabled && vd.Enabled && hd.AllowHide && vd.AllowHide &&
        IsPixelScrollBar(sbHorizontal) && IsPixelScrollBar(sbVertical) && fits(hd, vScrollBar_->Width()) &&
        fits(vd, hScrollBar_->Height())) {
        const TcxScrollBarData h0 = hd, v0 = vd;
        // The enlarged page makes SetScrollBarInfo find nothing to scroll, and with hiding allowed
        // the bar is planned as hidden.
        SetScrollBarInfo(sbHorizontal, h0.Min, h0.Max, h0.SmallChange, h0.PageSize + vScrollBar_->Width(),
                         h0.Position, h0.AllowShow, true);
        SetScrollBarInfo(sbVertical, v0.Min, v0.Max, v0.SmallChange, v0.PageSize + hScrollBar_->Height(),
                         v0.Position, v0.AllowShow, true);
    }
}

void TcxControl::UpdateScrollBars()
{
    if (!NeedsScrollBars() || !MakeMissingScrollBars())
        return;
    // While locked, the request is only remembered; the last UnlockScrollBars carries out one
    // update for all of them.
    if (scrollBarsLockCount_ > 0) {
        scrollBarsUpdateNeeded_ = true;
        return;
    }
    // Calls can nest. What was visible when the outermost one began is kept as the reference by
    // which nested calls notice that a bar is flipping back.
    const bool outermost = !updatingScrollBars_;
    if (outermost) {
        initialHScrollBarVisible_ = hScrollBar_->Visible();
        initialVScrollBarVisible_ = vScrollBar_->Visible();
    }
    const bool savedUpdating = updatingScrollBars_;
    updatingScrollBars_ = true;
    // Only the outermost call clears initialScrollBarsParams_, so a state settled by a nested call
    // holds until the whole update is over.
    const vcl::UndoScope restore(this, [this, outermost, savedUpdating] {
        if (outermost)
            initialScrollBarsParams_ = false;
        updatingScrollBars_ = savedUpdating;
    });
    const bool hBefore = hScrollBar_->Visible(), vBefore = vScrollBar_->Visible();
    if (!initialScrollBarsParams_) {
        // A call that arrives in the middle of a calculation uses the plan as it stands instead of
        // starting the calculation over.
        if (!calculatingScrollBarsParams_)
            ComputeScrollBarsParameters();
        // A nested call that arrives back at the starting state has found a circle. Say a bar was
        // hidden, the outer call showed it, and with it shown the plan is to hide it again: it
        // differs from its initial state, so it stays visible and disabled.
        if (!outermost && hScrollBar_->Data.Visible == initialHScrollBarVisible_ &&
            vScrollBar_->Data.Visible == initialVScrollBarVisible_) {
            // A bar whose need flips with its own presence stays, disabled, instead of flickering.
            initialScrollBarsParams_ = true;
            for (auto [bar, initial] : {std::pair{hScrollBar_.Get(), initialHScrollBarVisible_},
                                        std::pair{vScrollBar_.Get(), initialVScrollBarVisible_}})
                if (bar->Visible() != initial) {
                    bar->SetEnabled(false);
                    bar->SetVisible(true);
                }
        } else {
            hScrollBar_->ApplyData();
            vScrollBar_->ApplyData();
        }
    }
    // A bar that came or went changes the room left for the content, so the control goes through
    // BoundsChanged. Otherwise only the bars and the grip are put in place, the grip only when
    // both bars show.
    if (hScrollBar_->Visible() != hBefore || vScrollBar_->Visible() != vBefore) {
        BoundsChanged();
    } else {
        sizeGrip_->SetVisible(hScrollBar_->Visible() && vScrollBar_->Visible());
        SetInternalControlsBounds();
        if (NeedsToBringInternalControlsToFront())
            BringInternalControlsToFront();
    }
}

void TcxControl::LockScrollBars()
{
    // Only the first of nested locks clears the remembered request; an inner one must not lose
    // what was asked under the outer.
    if (scrollBarsLockCount_++ == 0)
        scrollBarsUpdateNeeded_ = false;
}

void TcxControl::UnlockScrollBars()
{
    // An unlock without a lock is ignored, so the count cannot become negative.
    if (scrollBarsLockCount_ == 0)
        return;
    if (--scrollBarsLockCount_ == 0 && scrollBarsUpdateNeeded_)
        UpdateScrollBars();
}

void TcxControl::HandleNcSizeChanged()
{
    if (!NeedsScrollBars() || !MakeMissingScrollBars())
        return;
    const int h = Metric(SM_CYHSCROLL), w = Metric(SM_CXVSCROLL);
    // Nothing is laid out again unless a bar's thickness really differs from the system's.
    if (h != hScrollBar_->Height() || w != vScrollBar_->Width()) {
        hScrollBar_->SetHeight(h);
        vScrollBar_->SetWidth(w);
        BoundsChanged();
    }
}

// ---- scrolling ----

void TcxControl::ScrollContent(TcxDirection direction)
{
    if (direction == dirNone)
        return;
    // Without scroll bars the control is asked whether it can still scroll by a line in this
    // direction.
    if (!NeedsScrollBars() && !CanScrollLineWithoutScrollBars(direction))
        return;
    const TScrollBarKind kind = direction == dirUp || direction == dirDown ? sbVertical : sbHorizontal;
    // The line codes serve both axes: scLineUp also means left, scLineDown also right.
    const TScrollCode code = direction == dirLeft || direction == dirUp ? scLineUp : scLineDown;
    TcxControlScrollBar* bar = kind == sbVertical ? vScrollBar_ : hScrollBar_;
    // Scroll takes the position by reference and may change it; a missing bar counts as position
    // 0.
    int pos = bar ? bar->Position() : 0;
    Scroll(kind, code, pos);   // its handlers may free the control
    Update();
}

void TcxControl::ScrollWindow(int dx, int dy, const TRect& scrollRect)
{
    // The drag image (the drag-and-drop unit's) would be moved with the pixels; none is shown yet.
    if (HandleAllocated())
        ::ScrollWindowEx(Handle(), dx, dy, &scrollRect, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
}

bool TcxControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    const vcl::Alive alive(this);
    // A handler may free the control during the inherited call. The message then counts as
    // handled, and no member is touched any more.
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos) || !alive)
        return true;
    const TcxMouseWheelScrollingKind kind = GetMouseWheelScrollingKind();
    if (kind == mwskNone)
        return false;
    const int notches = WheelNotches(wheelDelta);
    const TcxDirection dir = kind == mwskHorizontal ? (notches >= 0 ? dirLeft : dirRight)
                                                    : (notches >= 0 ? dirUp : dirDown);
    // Every notch scrolls WheelScrollLines single lines: two notches at three lines give six
    // steps. The control is checked before each, since a step may free it.
    for (int i = 0; i < std::abs(notches) * Mouse->WheelScrollLines() && alive; ++i)
        ScrollContent(dir);
    return true;
}

// ---- panning ----

void cxCalcPanning(const TPoint& p, const TPoint& a, int w, bool hVisible, bool vVisible, TcxPanningState& state)
{
    // The square of side w around the anchor a is the resting zone. With a at 100, 100 and w of 32
    // it runs from 84 to 116 both ways.
    TRect neutral{a.X - w / 2, a.Y - w / 2, a.X - w / 2 + w, a.Y - w / 2 + w};
    // On an axis that cannot scroll the zone is stretched practically without end, so moving along
    // it alone never starts a scroll.
    if (!hVisible)
        neutral.Left = INT32_MIN / 2, neutral.Right = INT32_MAX / 2;
    if (!vVisible)
        neutral.Top = INT32_MIN / 2, neutral.Bottom = INT32_MAX / 2;
    if (cxRectPtIn(neutral, p)) {
        state.Direction = dirNone;
        state.Speed = 0;
        return;
    }
    // Never reset here, even when the pointer returns to the zone: DoScrolling needs to know
    // whether it was ever left.
    state.MovedOut = true;
    const int dx = p.X - a.X, dy = p.Y - a.Y;
    int distance;
    // When both axes scroll, the longer distance decides and a tie goes to vertical.
    if (hVisible && (!vVisible || std::abs(dx) > std::abs(dy))) {
        state.Direction = dx < 0 ? dirLeft : dirRight;
        distance = std::abs(dx);
    } else {
        state.Direction = dy < 0 ? dirUp : dirDown;
        distance = std::abs(dy);
    }
    // Speed grows by one for every 5 pixels beyond the zone, up to 12. For w of 32, a distance of
    // 40 gives 24 / 5 + 1 = 5, and 71 is the first to give 12.
    state.Speed = std::min((distance - w / 2) / 5 + 1, 12);
}

namespace {
TCursor PanningCursor(TcxDirection d, bool h, bool v)
{
    switch (d) {
    case dirUp: return crcxUpScroll;
    case dirRight: return crcxRightScroll;
    case dirDown: return crcxDownScroll;
    case dirLeft: return crcxLeftScroll;
    // At rest the cursor shows the ways in which the content can move.
    default: return h && v ? crcxFullScroll : (h ? crcxHorScroll : crcxVerScroll);
    }
}
constexpr std::uintptr_t PanningTimerId = 0x5041;

// The anchor: a round window on top of everything, centred where panning began, never active and
// never in the pointer's way. Its picture is drawn (no bitmap resources are shipped): a disc
// framed in the window-text colour with an arrow for each way the content can move.
class TcxPanningAnchorWindow : public TOverlayWindow {
public:
    TcxPanningAnchorWindow(bool h, bool v) : TOverlayWindow(nullptr), h_(h), v_(v) { SetColor(clBtnFace); }

protected:
    void CreateWnd() override
    {
        TOverlayWindow::CreateWnd();
        // Cuts the window to a circle. One is added to each side because a region leaves out its
        // right and bottom edges.
        SetWindowRgn(new gdi::Region(gdi::Region::Ellipse(TRect{0, 0, Width() + 1, Height() + 1})));
    }
    void Paint() override
    {
        TCanvas* c = Canvas();
        const int w = Width(), m = w / 2;
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(GetClientRect());
        c->Pen()->SetColor(clWindowText);
        c->Ellipse(0, 0, w, Height());
        c->Brush()->SetColor(clWindowText);
        c->FillRect({m - 1, m - 1, m + 2, m + 2});
        // Takes the two ends of the base, then the tip. With a width of 32 the upper arrow is 12,
        // 8 and 20, 8 with its tip at 16, 4, and the lower one mirrors it at 23 and 27.
        auto arrow = [&](TPoint a, TPoint b, TPoint tip) {
            const TPoint pts[] = {a, b, tip};
            c->Polygon(pts, 2);
        };
        if (v_) {
            arrow({m - 4, 8}, {m + 4, 8}, {m, 4});
            arrow({m - 4, w - 9}, {m + 4, w - 9}, {m, w - 5});
        }
        if (h_) {
            arrow({8, m - 4}, {8, m + 4}, {4, m});
            arrow({w - 9, m - 4}, {w - 9, m + 4}, {w - 5, m});
        }
    }

private:
    bool h_, v_;
};
} // namespace

// The design's window-less 20 ms thread timer inside a GetMessage loop is a window timer of the
// control inside a nested loop here: each tick is seen (and swallowed) by the loop's look-out.
void TcxControl::DoScrolling()
{
    // Read once and kept for the whole panning: the anchor's arrows, the cursor and the direction
    // all rest on these two values.
    const bool h = HScrollBarVisible(), v = VScrollBarVisible();
    if (!h && !v)
        return;
    scrollingContent_ = true;
    // In screen coordinates, like the pointer positions later compared with it.
    const TPoint anchor = vcl::System().GetCursorPos();
    auto* anchorWindow = new TcxPanningAnchorWindow(h, v);
    panningAnchor_ = anchorWindow;
    const int aw = cxPanningAnchorWidth;
    anchorWindow->SetBounds(anchor.X - aw / 2, anchor.Y - aw / 2, aw, aw);
    anchorWindow->SetVisible(true);
    TcxPanningState st;
    st.Speed = 1;
    int ticks = 0;
    TPoint last = anchor;
    HWND wnd = Handle();
    const TCursor savedCursor = Screen->Cursor();
    Screen->SetCursor(PanningCursor(dirNone, h, v));
    vcl::SetTimer(wnd, PanningTimerId, 20);
    ::SetCapture(wnd);
    // Two separate watches, because the control and the anchor window can each be freed without
    // the other while the loop runs.
    const vcl::Alive alive(this), anchorAlive(anchorWindow);
    // The panning's end, run once whichever road ends it: the loop's own end, or the capture
    // taken by a box that begins in one of its turns, which ends the panning there and then (its
    // anchor and cursor go before the box stands, its timer scrolls no more under it). The anchor
    // and the cursor are the application's: they go back whether or not the control still lives
    // (a handler may free it while it scrolls), and the cursor whether or not the anchor does (a
    // host may free it through its accessor).
    const auto ended = [&] {
        if (alive) {
            // The capture may already belong to another window, which must keep it.
            if (::GetCapture() == wnd)
                ::ReleaseCapture();
            vcl::KillTimer(wnd, PanningTimerId);
            // Cleared before the anchor is freed below, so the control never holds a pointer to a
            // dead window.
            panningAnchor_ = nullptr;
            scrollingContent_ = false;
        }
        Screen->SetCursor(savedCursor);
        if (anchorAlive)
            anchorWindow->Free();
    };
    detail::RunInspectingLoop(wnd, [&](const MSG& m) {
        detail::TcxLoopAction a;
        // This range takes in the mouse buttons and the wheel but not WM_MOUSEMOVE, which lies
        // just before it. Any of these ends the panning and is swallowed, so the click does
        // nothing else. Releasing the middle button has its own rule below.
        if (m.message >= WM_LBUTTONDOWN && m.message <= WM_MOUSEWHEEL && m.message != WM_MBUTTONUP) {
            a.Drop = a.End = true;
        } else if (m.message == WM_MBUTTONUP) {
            // If the pointer left the resting zone while the button was held, letting go ends the
            // panning. After a plain click it goes on until another click, the wheel or Escape.
            a.End = st.MovedOut;
        } else if ((m.message == WM_KEYDOWN || m.message == WM_KEYUP) && m.wParam == VK_ESCAPE) {
            a.End = true;
        } else if (m.message == WM_TIMER && m.hwnd == wnd && m.wParam == PanningTimerId) {
            ++ticks;
            // The speed sets how many ticks pass between steps: speed 1 scrolls every 12th tick,
            // about 240 ms, and speed 12 on each tick, about 20 ms. Speed never exceeds 12, so the
            // divisor stays at least 1.
            if (st.Speed > 0 && ticks % (13 - st.Speed) == 0)
                ScrollContent(st.Direction);
            a.Drop = true;
        } else if (m.message == WM_MOUSEMOVE) {
            TPoint p{XFromLParam(m.lParam), YFromLParam(m.lParam)};
            // The message counts from the corner of the window that received it, while the anchor
            // is a screen point, so the position is converted first.
            if (TWinControl* c = ::FindControl(m.hwnd))
                p = c->ClientToScreen(p);
            // Windows can send move messages though the pointer stands still; those change
            // nothing.
            if (p != last) {
                cxCalcPanning(p, anchor, cxPanningAnchorWidth, h, v, st);
                Screen->SetCursor(PanningCursor(st.Direction, h, v));
                last = p;
            }
        }
        return a;
    }, ended);
}

// ---- the settings controller ----

void TcxSettingsController::Add(TcxControl* control)
{
    // A control is listed once however often it is added, so it gets one message per change.
    if (std::find(list_.begin(), list_.end(), control) == list_.end())
        list_.push_back(control);
}

void TcxSettingsController::Remove(TcxControl* control)
{
    list_.erase(std::remove(list_.begin(), list_.end(), control), list_.end());
}

void TcxSettingsController::WndProc(TMessage& m)
{
    if (m.Msg == WM_SETTINGCHANGE && m.WParam == 42) {
        // An exception is handled here so that it does not leave the window procedure.
        try {
            // Goes through a copy, because the list may change during the loop, and checks each
            // control against the live list before using it. A control without a window has
            // nowhere to receive the message and is passed over.
            const auto list = list_;
            for (TcxControl* c : list)
                if (std::find(list_.begin(), list_.end(), c) != list_.end() && c->HandleAllocated())
                    vcl::PostMessage(c->Handle(), CM_NCSIZECHANGED);
        } catch (...) {
            vcl::HandleCurrentException(this);
        }
        m.Result = 0;
        return;
    }
    TcxMessageWindow::WndProc(m);
}

TcxSettingsController* cxSettingsController()
{
    // Made on first use, but not while the unit shuts down; the result can then be null, which
    // callers must test.
    if (!settingsController && !cxControlsUnit::ShuttingDown())
        settingsController = new TcxSettingsController;
    return settingsController;
}

void cxFreeSettingsController()
{
    delete settingsController;
    // Cleared so that a later DestroyScrollBars finds no controller instead of a freed one.
    settingsController = nullptr;
}

} // namespace cx
