// The navigator's view info: layout of the visible buttons as one group, painting through the
// look-and-feel painter, mouse tracking, the Prior/Next auto-repeat and the navigator's own hints.
#include "toolkit/editors/cxNavigator.h"

#include <QWidget>

#include "platform/vcl/Peer.h"
#include "platform/vcl/SystemFacade.h"
#include "toolkit/core/cxGraphicsBitmaps.h"
#include "toolkit/core/cxGraphicsImages.h"
#include "toolkit/core/cxGraphicsShared.h"
#include "toolkit/controls/cxContainer.h"

#include <utility>

namespace cx {

namespace {
// Milliseconds: the wait before a held button first repeats, the time between later repeats, and
// the rest on a button before its hint shows.
constexpr unsigned kFirstRepeatDelay = 400, kRepeatInterval = 100, kHintPause = 500;

// Keeps the part before the first bar: "Next|Go to the next record" gives "Next". With no bar,
// find returns npos and the whole text is kept.
std::string ShortHint(const std::string& hint) { return hint.substr(0, hint.find('|')); }

// While a navigator's hint shows, a hook hears of the activation moving: the navigator's form
// deactivated (another form of the program activated), another window activated, or the program
// deactivated. The hint then goes, as for a press or a key: it would stay over the window the user
// works in now. So it does when the navigator stops standing on the screen, whatever the road:
// the navigator or any parent hidden (each window that hides is told, WM_SHOWWINDOW), its form
// minimised (told CM_SHOWINGCHANGED): it would stand over the place the navigator left. One hint
// shows at a time (the pointer rests on one button).
struct HintWatch {
    TcxNavigatorViewInfo* owner = nullptr;
    HWND form = nullptr;
    TWinControl* control = nullptr;
    HHOOK hook = nullptr;
};

// Whether the control stands on the screen: shown with every parent, its form not minimised.
bool StandsOnScreen(TWinControl* control)
{
    if (!control->Showing())
        return false;
    TCustomForm* form = GetParentForm(control);
    // A form without a peer counts as not minimised.
    return !(form && form->Peer() && form->Peer()->isMinimized());
}
HintWatch& Watch()
{
    // One record is shared by all view infos, with owner telling whose hint is being watched.
    static HintWatch watch;
    return watch;
}

LRESULT HintActivationHook(int code, WPARAM, LPARAM lParam)
{
    HintWatch& w = Watch();
    if (code != HC_ACTION || !w.owner)
        return 0;
    const CWPSTRUCT& m = *reinterpret_cast<const CWPSTRUCT*>(lParam);
    // An activation counts when it concerns a window other than the hint's form, or when that form
    // itself becomes inactive. The form being activated leaves the hint alone.
    const bool moved = (m.message == WM_ACTIVATE && (m.hwnd != w.form || LoWord(m.wParam) == WA_INACTIVE)) ||
                       (m.message == WM_ACTIVATEAPP && m.wParam == 0);
    // The message only prompts the test; the answer comes from the watched control's own state, so
    // an unrelated window that hides does not remove the hint.
    const bool left = (m.message == WM_SHOWWINDOW || m.message == CM_SHOWINGCHANGED) && w.control &&
                      !StandsOnScreen(w.control);
    // HintActivate clears the watch and releases this very hook, so nothing in w is read after the
    // call.
    if (moved || left)
        w.owner->HintActivate(false);
    return 0;
}

void WatchHint(TcxNavigatorViewInfo* owner, TWinControl* control)
{
    HintWatch& w = Watch();
    w.owner = owner;
    w.control = control;
    TCustomForm* form = control ? GetParentForm(control) : nullptr;
    // If the form has no handle this stays null, and every WM_ACTIVATE then counts as a move
    // elsewhere.
    w.form = form && form->HandleAllocated() ? form->Handle() : nullptr;
    if (!w.hook)
        SetHook(w.hook, WH_CALLWNDPROC, &HintActivationHook);
}

void StopWatchingHint(TcxNavigatorViewInfo* owner)
{
    HintWatch& w = Watch();
    // Each view info calls this whenever it hides its hint or is destroyed, even if it shows none.
    // Without the test it would end the watch over another navigator's hint.
    if (w.owner != owner)
        return;
    w.owner = nullptr;
    w.form = nullptr;
    w.control = nullptr;
    ReleaseHook(w.hook);
}
} // namespace

TcxNavigatorViewInfo::TcxNavigatorViewInfo(IcxNavigatorOwner* navigator, bool inPlaceMode)
    : navigator_(navigator), inPlaceMode_(inPlaceMode)
{
    PressTimer();
    PauseTimer();
}

TcxNavigatorViewInfo::~TcxNavigatorViewInfo()
{
    // The watch holds a plain pointer to this object, so it ends before anything else is taken
    // apart.
    StopWatchingHint(this);
    pressTimer_.Free();
    hintTimer_.Free();
    FreeHintWindow();
}

// Owned by the navigator: once it goes (freed by a handler, even while a button is held and a
// box's loop runs) its timers stop with it and tick no more. A program may free either one
// (ButtonPressTimer(), HintTimer()): the next press or rest makes another.
TcxTimer* TcxNavigatorViewInfo::PressTimer()
{
    if (!pressTimer_) {
        auto* timer = new TcxTimer(navigator_->GetNavigatorOwner());
        // Stays off until MouseDown sets an interval and starts it.
        timer->SetEnabled(false);
        timer->SetOnTimer(TNotifyEvent(this, &TcxNavigatorViewInfo::ButtonPressTimerTick));
        pressTimer_ = timer;
    }
    return pressTimer_;
}

TcxTimer* TcxNavigatorViewInfo::PauseTimer()
{
    if (!hintTimer_) {
        auto* timer = new TcxTimer(navigator_->GetNavigatorOwner());
        timer->SetEnabled(false);
        timer->SetInterval(kHintPause);
        timer->SetOnTimer(TNotifyEvent(this, &TcxNavigatorViewInfo::HintTimerTick));
        hintTimer_ = timer;
    }
    return hintTimer_;
}

TcxCustomLookAndFeelPainterClass TcxNavigatorViewInfo::Painter() const
{
    // Asked for on each use and not kept, so a change of look takes effect at the next layout or
    // paint.
    return navigator_->GetNavigatorLookAndFeel()->GetPainter();
}

// ---- layout ----

void TcxNavigatorViewInfo::CheckSize(int& width, int& height, bool withImageHeight)
{
    // Stays set on return: this method only places the buttons. The enabled states and hints are
    // read by Calculate, which clears the mark afterwards.
    isDirty_ = true;
    // The hot and pressed states are remembered by button, because slots are reused by position.
    // If A, B and C are shown with C hot in slot 2, hiding A moves C to slot 1. A button no longer
    // visible loses its state. The old slots must be read before the resize below, which may
    // destroy them.
    TcxNavigatorButton* hot = hotButton_ ? hotButton_->NavButton : nullptr;
    TcxNavigatorButton* pressed = pressedButton_ ? pressedButton_->NavButton : nullptr;
    hotButton_ = pressedButton_ = nullptr;

    TcxCustomNavigatorButtons* buttons = Buttons();
    std::vector<TcxNavigatorButton*> visible;
    for (int i = 0; i < buttons->ButtonCount(); ++i)
        if (buttons->Buttons(i)->Visible())
            visible.push_back(buttons->Buttons(i));
    // Existing slots are kept; growing adds null ones, which the loop fills.
    viewInfos_.resize(visible.size());
    for (auto& vi : viewInfos_)
        if (!vi)
            vi = std::make_unique<TcxNavigatorButtonViewInfo>();

    // The extents of a middle button of three stand for every button.
    const TRect border = Painter()->ButtonGroupBorderSizes(3, 1);
    std::vector<int> widths;
    int sum = 0, tallest = 0;
    for (std::size_t k = 0; k < visible.size(); ++k) {
        TcxNavigatorButtonViewInfo* vi = viewInfos_[k].get();
        vi->NavButton = visible[k];
        if (visible[k] == hot)
            hotButton_ = vi;
        if (visible[k] == pressed)
            pressedButton_ = vi;
        const TSize image = visible[k]->GetImageSize();
        // One pixel is added to image and borders: a 16 pixel image with borders of 2 on each side
        // takes 21.
        const int w = image.cx + border.Left + border.Right + 1;
        const int h = border.Top + border.Bottom + 1 + (withImageHeight ? image.cy : 0);
        widths.push_back(w);
        sum += w;
        tallest = std::max(tallest, h);
    }
    // The height is only ever raised to the tallest button, while the width can also shrink.
    height = std::max(height, tallest);
    int spare = 0;
    if (width < sum)
        width = sum;
    else {
        // The spare width is shared in whole pixels and the remainder is given up. Three buttons
        // of 21 need 63: a width of 80 gives each 5 more and becomes 78, while a width of 50
        // becomes 63. With no visible button the count test avoids a division by zero, and the
        // width becomes 0.
        const int count = int(visible.size());
        spare = count ? (width - sum) / count : 0;
        width = spare * count + sum;
    }
    const TRect bounds = navigator_->GetNavigatorBounds();
    int x = bounds.Left;
    for (std::size_t k = 0; k < viewInfos_.size(); ++k) {
        // Each button starts where the one before it ends, so the group has no gaps.
        viewInfos_[k]->ButtonBounds = {x, bounds.Top, x + widths[k] + spare, bounds.Top + height};
        x = viewInfos_[k]->ButtonBounds.Right;
    }
}

void TcxNavigatorViewInfo::Calculate()
{
    const TRect bounds = navigator_->GetNavigatorBounds();
    // Copies, because CheckSize writes to them. The fitted size is not given to the control here;
    // SetBounds and RefreshNavigator do that.
    int w = bounds.Width(), h = bounds.Height();
    CheckSize(w, h);
    for (auto& vi : viewInfos_) {
        vi->CachedEnabled = vi->NavButton->GetInternalEnabled();
        vi->CachedHint = vi->NavButton->GetInternalHint();
    }
    // Has to follow CheckSize, which sets the mark.
    isDirty_ = false;
}

void TcxNavigatorViewInfo::CalculateIfDirty()
{
    if (isDirty_)
        Calculate();
}

void TcxNavigatorViewInfo::Clear()
{
    isDirty_ = true;
    // These point into viewInfos_ and must go before it is emptied. focusedButton_ names a button
    // and not a slot, so it is kept and looked up again in the next layout.
    hotButton_ = pressedButton_ = nullptr;
    viewInfos_.clear();
}

// ---- lookup and state ----

TcxNavigatorButtonViewInfo* TcxNavigatorViewInfo::GetButtonViewInfoAt(const TPoint& p)
{
    // A pending layout is done first, so the result is a current slot. Don't keep it across a
    // later CheckSize, which may give the slot to another button or destroy it.
    CalculateIfDirty();
    for (auto& vi : viewInfos_)
        if (cxRectPtIn(vi->ButtonBounds, p))
            return vi.get();
    return nullptr;
}

TcxNavigatorButton* TcxNavigatorViewInfo::GetButtonAt(const TPoint& p)
{
    TcxNavigatorButtonViewInfo* vi = GetButtonViewInfoAt(p);
    return vi ? vi->NavButton : nullptr;
}

TcxNavigatorButtonViewInfo* TcxNavigatorViewInfo::GetButtonViewInfoByButton(TcxNavigatorButton* button) const
{
    // A hidden button has no slot and gives null, as does a null button.
    for (auto& vi : viewInfos_)
        if (vi->NavButton == button)
            return vi.get();
    return nullptr;
}

TcxButtonState TcxNavigatorViewInfo::GetButtonState(TcxNavigatorButtonViewInfo* vi) const
{
    // Disabled outranks the rest. The pressed look needs the pointer on the button too: dragging
    // off a held button shows it normal, and coming back shows it pressed again.
    if (!vi->CachedEnabled)
        return cxbsDisabled;
    if (vi == pressedButton_ && vi == hotButton_)
        return cxbsPressed;
    if (vi == hotButton_)
        return cxbsHot;
    return cxbsNormal;
}

void TcxNavigatorViewInfo::InvalidateButton(TcxNavigatorButtonViewInfo* vi)
{
    TWinControl* control = navigator_->GetNavigatorControl();
    // Null is accepted, so callers can pass the result of a lookup without testing it.
    if (vi && control && control->HandleAllocated())
        control->InvalidateRect(vi->ButtonBounds, false);
}

void TcxNavigatorViewInfo::UpdateButtonsEnabled()
{
    for (auto& vi : viewInfos_) {
        const bool enabled = vi->NavButton->GetInternalEnabled();
        // Only a button whose state changed is repainted, which keeps frequent state notifications
        // from repainting the whole navigator.
        if (enabled != vi->CachedEnabled) {
            vi->CachedEnabled = enabled;
            InvalidateButton(vi.get());
        }
    }
}

TcxNavigatorButtonViewInfo* TcxNavigatorViewInfo::GetFocusedButton()
{
    CalculateIfDirty();
    // When the focused button is hidden, or none was chosen yet, the focus falls to the first
    // visible button. The result is null only when no button is visible.
    if (focusedButton_ && !focusedButton_->Visible())
        focusedButton_ = nullptr;
    if (!focusedButton_ && !viewInfos_.empty())
        focusedButton_ = viewInfos_.front()->NavButton;
    return GetButtonViewInfoByButton(focusedButton_);
}

void TcxNavigatorViewInfo::SetFocusedButton(TcxNavigatorButtonViewInfo* vi)
{
    TcxNavigatorButton* button = vi ? vi->NavButton : nullptr;
    if (button == focusedButton_)
        return;
    // Looked up before the change, so that both the button losing the focus and the one gaining it
    // are repainted.
    TcxNavigatorButtonViewInfo* old = GetButtonViewInfoByButton(focusedButton_);
    focusedButton_ = button;
    InvalidateButton(old);
    InvalidateButton(vi);
}

void TcxNavigatorViewInfo::PressArrowKey(bool left)
{
    TcxNavigatorButtonViewInfo* focused = GetFocusedButton();
    if (!focused)
        return;
    int index = 0;
    // This ends because GetFocusedButton returned one of these very slots.
    while (viewInfos_[std::size_t(index)].get() != focused)
        ++index;
    index += left ? -1 : 1;
    // The focus stops at either end and does not wrap: from the last of three buttons, Right gives
    // index 3 and nothing moves.
    if (index >= 0 && index < Count())
        SetFocusedButton(ButtonViewInfos(index));
}

void TcxNavigatorViewInfo::DoEnter()
{
    // PaintButton draws the focus rectangle only while the navigator has the focus, so this button
    // has to be repainted on entering and on leaving.
    InvalidateButton(GetFocusedButton());
    UpdateSelected();
}

void TcxNavigatorViewInfo::DoExit()
{
    InvalidateButton(GetFocusedButton());
    UpdateSelected();
}

void TcxNavigatorViewInfo::UpdateSelected()
{
    if (!Painter()->IsButtonHotTrack())
        return;
    // The frame counts as selected while the pointer is on a button, a button is held, or the
    // navigator has the focus.
    const bool selected = hotButton_ || pressedButton_ || navigator_->GetNavigatorFocused();
    TWinControl* control = navigator_->GetNavigatorControl();
    // Without a window selectedFrame_ keeps its old value, so a later call still sees the
    // difference and repaints.
    if (selected == selectedFrame_ || !control || !control->HandleAllocated())
        return;
    selectedFrame_ = selected;
    const TRect r = navigator_->GetNavigatorBounds();
    // Only four strips one pixel wide are invalidated, not the buttons inside. For bounds of 100
    // by 25 the bottom strip runs from 24 to 25.
    control->InvalidateRect({r.Left, r.Top, r.Right, r.Top + 1}, false);
    control->InvalidateRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, false);
    control->InvalidateRect({r.Left, r.Top, r.Left + 1, r.Bottom}, false);
    control->InvalidateRect({r.Right - 1, r.Top, r.Right, r.Bottom}, false);
}

// ---- painting ----

void TcxNavigatorViewInfo::Paint()
{
    CalculateIfDirty();
    // This canvas exists only during Paint; PaintButton draws on it and can't be called from
    // elsewhere.
    navCanvas_ = std::make_unique<TcxCanvas>(navigator_->GetNavigatorCanvas());
    for (int i = 0; i < Count(); ++i)
        PaintButton(i);
    TWinControl* control = navigator_->GetNavigatorControl();
    const bool enabled = control && control->Enabled();
    const bool designing = control && control->ComponentState().Contains(csDesigning);
    const TRect bounds = navigator_->GetNavigatorBounds();
    Painter()->DrawButtonGroupBorder(navCanvas_.get(), bounds, inPlaceMode_ && enabled,
                                     selectedFrame_ || (!inPlaceMode_ && designing && enabled));
    // An in-place navigator shares its canvas with the control around it, so its area is cut out
    // of the clip region and later painting there leaves it alone.
    if (inPlaceMode_)
        navCanvas_->ExcludeClipRect(bounds);
    navCanvas_.reset();
}

void TcxNavigatorViewInfo::PaintButton(int index)
{
    TcxNavigatorButtonViewInfo* vi = ButtonViewInfos(index);
    // After InvalidateButton this usually leaves one button to compose and skips the others.
    if (!navCanvas_->RectVisible(vi->ButtonBounds))
        return;
    TcxCustomLookAndFeelPainterClass painter = Painter();
    const TcxButtonState state = GetButtonState(vi);
    const TRect r = painter->AdjustGroupButtonDisplayRect(vi->ButtonBounds, Count(), index);
    // These are the borders of the button's real place in the group, whereas the layout measured
    // with those of a middle button. The glyph is centred in whatever room that leaves.
    const TRect border = painter->ButtonGroupBorderSizes(Count(), index);
    const TRect inner{r.Left + border.Left, r.Top + border.Top, r.Right - border.Right, r.Bottom - border.Bottom};
    const TSize image = vi->NavButton->GetImageSize();
    // Division rounds toward zero, as the centring offsets should.
    TRect glyph = cxRectBounds(inner.Left + (inner.Width() - image.cx) / 2,
                               inner.Top + (inner.Height() - image.cy) / 2, image.cx, image.cy);
    // A pressed glyph moves one pixel right and down: from (5, 4) to (6, 5).
    if (state == cxbsPressed)
        glyph = cxRectOffset(glyph, 1, 1);

    // Composed aside at the button's own coordinates, then copied in one piece.
    TcxBitmap bitmap(r, pf32bit);
    TcxCanvas* bc = bitmap.ToolkitCanvas();
    // Shifts the origin so that a point at r.Left, r.Top falls on the bitmap's pixel (0, 0),
    // letting the drawing below use the control's coordinates.
    bc->SetWindowOrg(TPoint{r.Left, r.Top});
    cxDrawTransparentControlBackground(navigator_->GetNavigatorControl(), bc, r);
    painter->DrawButtonInGroup(bc, r, state, Count(), index, clWindow);
    painter->DrawNavigatorGlyph(bc, vi->NavButton->GetInternalImages(), vi->NavButton->GetInternalImageIndex(), index,
                                glyph, state != cxbsDisabled, vi->NavButton->IsUserImageListUsed());
    // Put back before copying, because the source rectangle is given in the bitmap's own
    // coordinates.
    bc->SetWindowOrg(TPoint{0, 0});
    navCanvas_->CopyRect(r, bitmap.Canvas(), bitmap.GetClientRect());

    // Drawn after the copy, which would otherwise cover it.
    if (navigator_->GetNavigatorTabStop() && navigator_->GetNavigatorFocused() && GetFocusedButton() == vi)
        navCanvas_->DrawFocusRect(glyph);
    // Keeps the group border, which Paint draws after the buttons, from painting over a native
    // button.
    if (painter->LookAndFeelStyle() == lfsNative)
        navCanvas_->ExcludeClipRect(vi->ButtonBounds);
}

// ---- mouse and auto-repeat ----

void TcxNavigatorViewInfo::MouseDown(int x, int y)
{
    HintActivate(false);
    TcxNavigatorButtonViewInfo* vi = GetButtonViewInfoAt({x, y});
    if (vi && GetButtonState(vi) != cxbsDisabled) {
        // Set at every press, because the tick shortens the interval. The timer runs for any
        // button, but only Prior and Next repeat; for the others it just watches for the release.
        PressTimer()->SetInterval(kFirstRepeatDelay);
        PressTimer()->SetEnabled(true);
        pressedButton_ = vi;
        SetFocusedButton(vi);
        InvalidateButton(vi);
    }
    UpdateSelected();
}

void TcxNavigatorViewInfo::MouseMove(int x, int y)
{
    TcxNavigatorButtonViewInfo* vi = GetButtonViewInfoAt({x, y});
    if (vi != hotButton_) {
        // A disabled button looks the same with or without the pointer, so it needs no repaint.
        if (hotButton_ && hotButton_->CachedEnabled)
            InvalidateButton(hotButton_);
        hotButton_ = vi;
        if (vi && vi->CachedEnabled)
            InvalidateButton(vi);
        // With a hint already showing, the next button's hint replaces it at once; otherwise the
        // pointer has to rest first.
        if (hintShowing_)
            HintActivate(true);
        else
            PauseTimer()->SetEnabled(true);
    }
    // Off the buttons this also stops the pause timer that may just have been started above.
    if (!hotButton_)
        HintActivate(false);
    UpdateSelected();
}

void TcxNavigatorViewInfo::MouseUp(int x, int y)
{
    if (pressTimer_)
        pressTimer_->SetEnabled(false);
    TcxNavigatorButtonViewInfo* released = pressedButton_;
    // The press is over before the click runs, so a handler that opens a window or runs its own
    // message loop finds no button still held.
    pressedButton_ = nullptr;
    InvalidateButton(released);
    PauseTimer()->SetEnabled(true);
    UpdateSelected();
    // The click needs a release on the button that was pressed. It comes last because its handler
    // may free the navigator, and nothing here is touched afterwards.
    if (released && cxRectPtIn(released->ButtonBounds, TPoint{x, y}) && released->NavButton->GetInternalEnabled())
        released->NavButton->DoClick();
}

void TcxNavigatorViewInfo::ButtonPressTimerTick(TObject*)
{
    // GetKeyState is negative while the button is down. Otherwise the release went unseen, and
    // MouseUp at a point on no button ends the press without a click.
    if (vcl::System().GetKeyState(VK_LBUTTON) >= 0) {
        if (pressTimer_)
            pressTimer_->SetEnabled(false);
        MouseUp(-1, -1);
        return;
    }
    // The first tick comes after 400 ms and later ones every 100: a button held for a second ticks
    // at 400, 500 and so on to 1000, up to seven clicks.
    PressTimer()->SetInterval(kRepeatInterval);
    TcxNavigatorButtonViewInfo* vi = pressedButton_;
    // The timer keeps running when the pointer leaves the held button, so the repeat resumes when
    // it returns. The enabled state is asked afresh, since a click may have reached the first or
    // last record.
    if (!vi || vi != hotButton_ || !vi->NavButton->GetInternalEnabled())
        return;
    const int index = vi->NavButton->ButtonIndex();
    if (index != nbiPrior && index != nbiNext)
        return;
    // A raising handler must not leave the timer clicking every 100 ms behind the error message.
    try {
        vi->NavButton->DoClick();
    } catch (...) {
        if (pressTimer_)
            pressTimer_->SetEnabled(false);
        throw;
    }
}

// ---- hints ----

void TcxNavigatorViewInfo::HintActivate(bool show)
{
    // Whatever is asked, the old hint, its timer and its watch go first. Hiding is therefore just
    // the first half of showing, and stopping the timer makes each pause fire once.
    FreeHintWindow();
    if (hintTimer_)
        hintTimer_->SetEnabled(false);
    hintShowing_ = false;
    StopWatchingHint(this);
    if (!show || !hotButton_)
        return;
    const std::string text = ShortHint(hotButton_->CachedHint);
    TWinControl* control = navigator_->GetNavigatorControl();
    if (text.empty() || !navigator_->GetNavigatorShowHint() || !CanShowHint(control))
        return;
    // A program can set its own hint window class in Application; the standard one is used
    // otherwise.
    const THintWindowClass cls =
        Application->HintWindowClass ? Application->HintWindowClass : THintWindowClass::Of<THintWindow>();
    // Created without an owner, so FreeHintWindow is what releases it.
    hintWindow_ = cls.Create(nullptr);
    hintWindow_->SetColor(Application->HintColor);
    TPoint p = vcl::System().GetCursorPos();
    // Places the hint below the pointer: with the cursor at 300 and 20 high, the hint is offset to
    // 320.
    p.Y += cxGetCursorSize().cy;
    TRect r = hintWindow_->CalcHintRect(Screen->Width(), text);
    r = cxRectOffset(r, p.X, p.Y);
    cxActivateHint(hintWindow_, r, text);
    hintShowing_ = true;
    // Starts last, so messages sent while the hint window comes up don't count as a reason to hide
    // it.
    WatchHint(this, control);
}

void TcxNavigatorViewInfo::HintTimerTick(TObject*) { HintActivate(true); }

void TcxNavigatorViewInfo::FreeHintWindow()
{
    hintWindow_.Free();
}

} // namespace cx
