/*
 * A scroll bar that lays out, paints and drives itself. TcxScrollBarViewInfo turns size, range,
 * page and position into rectangles, which both painting and hit testing read. A mouse press
 * stores the held part in state_ and steps through InternalScroll, where OnScroll may alter the
 * proposed position before it is taken over. Held arrows and page areas repeat by a TcxTimer,
 * while a thumb drag works backwards from the thumb's place to a position. Handlers may free the
 * bar, so the scrolling methods return false when it is gone and their callers must then leave at
 * once.
 */
#include "toolkit/controls/cxScrollBar.h"

#include "platform/gdi/GdiConsts.h"
#include "platform/gdi/SysParams.h"
#include "platform/vcl/SystemFacade.h"
#include "platform/rtl/SysUtils.h"
#include "toolkit/core/cxGeometry.h"

#include <algorithm>

namespace cx {

namespace {
int Metric(int index) { return vcl::System().GetSystemMetrics(index); }
// Milliseconds. OnTimerTick recognises the first tick of a hold by the interval still being
// FirstRepeat, so the two values must differ.
constexpr unsigned FirstRepeat = 400, NextRepeat = 60;

// a * b / c rounded half away from zero, as MulDiv, but for ranges that span the whole of int
// (Min = INT_MIN, Max = INT_MAX): the operands are 64-bit and the product 128-bit.
std::int64_t MulDiv64(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c == 0)
        return 0;
    const __int128 p = __int128(a) * b;
    const __int128 q = p / c, r = p % c;
    // The sign comes from the operands, because q can be 0: for -1 / 2 the quotient is 0 and the
    // result must still go to -1.
    const bool negative = (p < 0) != (c < 0);
    const __int128 twice = (r < 0 ? -r : r) * 2;
    const __int128 absC = c < 0 ? -__int128(c) : __int128(c);
    // Twice the remainder against the divisor decides the rounding. 5 / 2 gives q = 2 and r = 1,
    // and 2 >= 2 makes it 3; -5 / 2 gives -3 in the same way.
    return std::int64_t(twice >= absC ? (negative ? q - 1 : q + 1) : q);
}
} // namespace

// The width of a vertical bar and the height of a horizontal one.
TSize GetScrollBarSize() { return {Metric(SM_CXVSCROLL), Metric(SM_CYHSCROLL)}; }

// ---- view info ----

void TcxScrollBarViewInfo::CalculateMinThumnailSize() { ThumbnailSize = scrollBar_->ScrollBarMinimalThumbSize(); }

int TcxScrollBarViewInfo::TrackStart() const
{
    return scrollBar_->Kind() == sbVertical ? TopLeftArrowRect.Bottom : TopLeftArrowRect.Right;
}

// The space between the arrows along the scroll direction. It is 0 when the arrows meet.
int TcxScrollBarViewInfo::TrackLength() const
{
    return scrollBar_->Kind() == sbVertical ? BottomRightArrowRect.Top - TopLeftArrowRect.Bottom
                                            : BottomRightArrowRect.Left - TopLeftArrowRect.Right;
}

void TcxScrollBarViewInfo::CalculateRects()
{
    const int w = scrollBar_->Width(), h = scrollBar_->Height();
    if (scrollBar_->Kind() == sbVertical) {
        // Each arrow gets at most half the bar, so the two cannot overlap. With a metric of 17 and
        // a height of 20, both are 10 high and no track is left.
        const int a = std::min(Metric(SM_CXVSCROLL), h / 2);
        TopLeftArrowRect = {0, 0, w, a};
        BottomRightArrowRect = {0, h - a, w, h};
    } else {
        const int a = std::min(Metric(SM_CYHSCROLL), w / 2);
        TopLeftArrowRect = {0, 0, a, h};
        BottomRightArrowRect = {w - a, 0, w, h};
    }
    CalculateThumbnailRect();
}

void TcxScrollBarViewInfo::CalculateThumbnailRect()
{
    // Cleared first, so each early return below leaves neither a thumb nor page areas, and a click
    // between the arrows then hits nothing.
    ThumbnailRect = PageUpRect = PageDownRect = cxNullRect;
    TcxScrollBar& sb = *scrollBar_;
    if (!sb.Enabled())
        return;
    const int l = TrackLength();
    // Taken in 64 bits, since Max - Min can exceed an int.
    const std::int64_t range = std::int64_t(sb.Max()) - sb.Min();
    const std::int64_t page = sb.PageSize(), fromMin = std::int64_t(sb.Position()) - sb.Min();
    int length, offset;
    if (page != 0) {
        // The thumb's share of the track is the page's share of the range. With 0 to 99, a page of
        // 10 and a track of 200, it is 10 * 200 / 100 = 20.
        length = int(std::min<std::int64_t>(l, MulDiv64(page, l, range + 1)));
        if (l < ThumbnailSize || range == 0)
            return;
        // Cannot exceed the track, because a track shorter than the minimum has already returned.
        length = std::max(length, ThumbnailSize);
        // d is the furthest the position can go with a full page still showing; later positions
        // keep the thumb at the end. In the example above d = 90, so position 45 gives (200 - 20)
        // * 45 / 90 = 90. When the page covers the whole range, d is not positive and the thumb
        // stays at the start.
        const std::int64_t d = range - page + 1;
        offset = d > 0 ? int(MulDiv64(l - length, std::min(fromMin, d), d)) : 0;
    } else {
        // Without a page size the thumb has the system's fixed length and travels over the whole
        // range.
        length = Metric(sb.Kind() == sbVertical ? SM_CYVTHUMB : SM_CXHTHUMB);
        // An empty range has nothing to scroll: no thumb, whatever the page size.
        if (l < length || range == 0)
            return;
        offset = l - length <= 0 ? 0 : int(MulDiv64(l - length, fromMin, range));
    }
    offset = std::max(offset, 0);
    const int start = TrackStart() + offset;
    if (sb.Kind() == sbVertical)
        ThumbnailRect = {0, start, sb.Width(), start + length};
    else
        ThumbnailRect = {start, 0, start + length, sb.Height()};
    AdjustPageRects();
}

// The page areas fill the gaps between the arrows and the thumb. A thumb against an arrow leaves
// an empty area on that side.
void TcxScrollBarViewInfo::AdjustPageRects()
{
    if (cxRectIsEmpty(ThumbnailRect)) {
        PageUpRect = PageDownRect = cxNullRect;
        return;
    }
    const int w = scrollBar_->Width(), h = scrollBar_->Height();
    if (scrollBar_->Kind() == sbVertical) {
        PageUpRect = {0, TopLeftArrowRect.Bottom, w, ThumbnailRect.Top};
        PageDownRect = {0, ThumbnailRect.Bottom, w, BottomRightArrowRect.Top};
    } else {
        PageUpRect = {TopLeftArrowRect.Right, 0, ThumbnailRect.Left, h};
        PageDownRect = {ThumbnailRect.Right, 0, BottomRightArrowRect.Left, h};
    }
}

// `pos` is in the bar's own coordinates, not an offset into the track, and is not checked here:
// DragThumb clamps it first. Only the place changes, not the length.
void TcxScrollBarViewInfo::SetThumbnailPos(int pos)
{
    if (scrollBar_->Kind() == sbVertical)
        ThumbnailRect = cxRectOffset(ThumbnailRect, 0, pos - ThumbnailRect.Top);
    else
        ThumbnailRect = cxRectOffset(ThumbnailRect, pos - ThumbnailRect.Left, 0);
    AdjustPageRects();
}

// ---- the scroll bar ----

TcxScrollBar::TcxScrollBar(TComponent* owner) : TCustomControl(owner)
{
    bitmap_ = std::make_unique<TBitmap>();
    canvas_ = std::make_unique<TcxCanvas>(bitmap_->Canvas());
    lookAndFeel_ = std::make_unique<TcxLookAndFeel>(this);
    lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxScrollBar::LookAndFeelChanged);
    viewInfo_ = std::make_unique<TcxScrollBarViewInfo>(this);
    ControlStyle = TControlStyle{csCaptureMouse, csFramed, csOpaque};
    TCustomControl::SetBounds(Left(), Top(), 121, Metric(SM_CYHSCROLL));
    bitmap_->SetSize(121, Metric(SM_CYHSCROLL));
    Repeat();
    // Must come before Layout, which reads ThumbnailSize to size the thumb.
    viewInfo_->CalculateMinThumnailSize();
    Layout();
}

TcxScrollBar::~TcxScrollBar() = default;

// The repeat of a held arrow or page, made anew when a program freed the one it had.
TcxTimer* TcxScrollBar::Repeat()
{
    if (!timer_) {
        auto* timer = new TcxTimer(nullptr);
        // A new TcxTimer is enabled by default and would start as soon as it gets its handler, so
        // it is switched off first.
        timer->SetEnabled(false);
        timer->SetInterval(FirstRepeat);
        timer->SetOnTimer(TNotifyEvent(this, &TcxScrollBar::OnTimerTick));
        timer_ = timer;
    }
    return timer_;
}

void TcxScrollBar::BeforeDestruction()
{
    // The timer was made without an owner, so the bar has to free it. Doing so here means no tick
    // reaches a bar being destroyed.
    timer_.Free();
    TCustomControl::BeforeDestruction();
}

void TcxScrollBar::Layout() { viewInfo_->Calculate(); }

void TcxScrollBar::SetLookAndFeel(TcxLookAndFeel* value) { lookAndFeel_->Assign(value); }

TcxCustomLookAndFeelPainterClass TcxScrollBar::GetPainter() const
{
    return lookAndFeel_->GetAvailablePainter(totScrollBar);
}

// A new painter may want another minimal thumb and draws everything differently.
void TcxScrollBar::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues)
{
    viewInfo_->CalculateMinThumnailSize();
    Layout();
    Invalidate();
}

void TcxScrollBar::SetScrollParams(int min, int max, int position, int pageSize, bool redraw)
{
    // Checked before any field is written, so a failed call leaves the bar as it was. A position
    // out of range is no error; it is clamped.
    if (max < min || max < pageSize)
        throw EInvalidOperation("Scrollbar property out of range");
    redraw = redraw && HandleAllocated();
    position = std::clamp(position, min, max);
    if (min == min_ && max == max_ && pageSize == pageSize_ && position == position_)
        return;
    min_ = min, max_ = max, pageSize_ = pageSize;
    // Only the range or page changed: the thumb is laid out again, but Change is not called.
    if (position == position_) {
        viewInfo_->CalculateThumbnailRect();
        if (redraw)
            Invalidate();
        return;
    }
    // Has to come before the thumb is calculated, as a disabled bar gets none.
    SetEnabled(true);
    position_ = position;
    viewInfo_->CalculateThumbnailRect();
    if (redraw)
        Invalidate();
    // Comes last, so the handler sees the finished state and nothing here touches the bar after
    // it.
    Change();
}

void TcxScrollBar::Change()
{
    Perform(CM_CHANGED);
    (void)vcl::Fire(this, OnChange, this);
}

void TcxScrollBar::Scroll(TScrollCode code, int& position) { (void)vcl::Fire(this, OnScroll, this, code, position); }

void TcxScrollBar::SetKind(TScrollBarKind kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    // While loading, the bounds stay as they are and only the layout is redone. Otherwise width
    // and height swap: 121 by 17 becomes 17 by 121.
    if (ComponentState().Contains(csLoading))
        Layout();
    else
        SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TcxScrollBar::SetBounds(int left, int top, int width, int height)
{
    const TRect old = BoundsRect();
    TCustomControl::SetBounds(left, top, width, height);   // OnResize may free the bar
    if (BoundsRect() != old && Width() > 0 && Height() > 0) {
        bitmap_->SetSize(Width(), Height());
        Layout();
    } else if (viewInfo_) {
        Layout();
    }
}

void TcxScrollBar::SetEnabled(bool v)
{
    // Read before the inherited call changes it. Setting the same value again causes no layout and
    // no repaint.
    const bool changed = v != Enabled();
    TCustomControl::SetEnabled(v);
    if (!changed)
        return;
    Layout();
    if (!v && !CancelScroll())
        return;
    Invalidate();
}

bool TcxScrollBar::IsButtonHotTrack() const { return GetPainter()->IsButtonHotTrack(); }
int TcxScrollBar::ScrollBarMinimalThumbSize() const { return GetPainter()->ScrollBarMinimalThumbSize(kind_ == sbVertical); }

void TcxScrollBar::DrawScrollBarBackground(TcxCanvas* canvas, const TRect& r)
{
    GetPainter()->DrawScrollBarBackground(canvas, r, kind_ == sbHorizontal);
}

void TcxScrollBar::DrawScrollBarPart(TcxCanvas* canvas, const TRect& r, TcxScrollBarPart part, TcxButtonState state)
{
    GetPainter()->DrawScrollBarPart(canvas, kind_ == sbHorizontal, r, part, state);
}

TcxScrollBarPart TcxScrollBar::GetScrollBarPart(const TPoint& p) const
{
    if (!cxRectPtIn(GetClientRect(), p))
        return sbpNone;
    const auto& vi = *viewInfo_;
    if (cxRectPtIn(vi.TopLeftArrowRect, p))
        return sbpLineUp;
    if (cxRectPtIn(vi.BottomRightArrowRect, p))
        return sbpLineDown;
    // Without a thumb there are no page areas either, so a press between the arrows does nothing.
    if (cxRectIsEmpty(vi.ThumbnailRect))
        return sbpNone;
    if (cxRectPtIn(vi.ThumbnailRect, p))
        return sbpThumbnail;
    if (cxRectPtIn(vi.PageUpRect, p))
        return sbpPageUp;
    if (cxRectPtIn(vi.PageDownRect, p))
        return sbpPageDown;
    return sbpNone;
}

// The inverse of CalculateThumbnailRect, used while dragging. With 0 to 99, a page of 10, a track
// of 200 and a thumb of 20, an offset of 90 gives 90 * 90 / 180 = 45.
int TcxScrollBar::GetPositionFromThumbnail() const
{
    const auto& vi = *viewInfo_;
    const std::int64_t span = std::int64_t(max_) - min_;
    const std::int64_t range = pageSize_ <= 0 ? span : span + 1 - pageSize_;
    const bool vert = kind_ == sbVertical;
    const int offset = (vert ? vi.ThumbnailRect.Top : vi.ThumbnailRect.Left) - vi.TrackStart();
    const int free = vi.TrackLength() - (vert ? vi.ThumbnailRect.Height() : vi.ThumbnailRect.Width());
    // A thumb that fills the track cannot move, so the position is Min, and there is no division
    // by zero.
    if (free <= 0)
        return min_;
    return int(std::clamp<std::int64_t>(min_ + MulDiv64(range, offset, free), min_, max_));
}

TcxButtonState TcxScrollBar::GetPartState(TcxScrollBarPart part) const
{
    if (!Enabled())
        return cxbsDisabled;
    // Only the part under the pointer can look hot or pressed. A painter without hot tracking
    // keeps the thumb normal even during a drag.
    if (part != hotPart_ || (part == sbpThumbnail && !IsButtonHotTrack()))
        return cxbsNormal;
    if (state_ == sbpNone)
        return ComponentState().Contains(csDesigning) ? cxbsNormal : cxbsHot;
    // A held part looks pressed only while the pointer is on it; nothing else turns hot meanwhile.
    return state_ == part ? cxbsPressed : cxbsNormal;
}

bool TcxScrollBar::InternalScroll(TScrollCode code)
{
    // In 64 bits, so a step near the limits of int cannot wrap. From 95 with a LargeChange of 10
    // and a Max of 99, the step gives 105, which is clamped to 99.
    std::int64_t next = position_;
    switch (code) {
    case scLineUp: next -= SmallChange; break;
    case scLineDown: next += SmallChange; break;
    case scPageUp: next -= LargeChange; break;
    case scPageDown: next += LargeChange; break;
    case scTop: next = min_; break;
    case scBottom: next = max_; break;
    // Tracking, position and end codes propose the current position, so the handler is told where
    // the bar stands.
    default: break;
    }
    int pos = int(std::clamp<std::int64_t>(next, min_, max_));
    const vcl::Alive alive(this);
    Scroll(code, pos);
    // Clamped again because the handler can write any value into pos.
    pos = std::clamp(pos, min_, max_);
    if (pos == position_)
        return true;
    // During a drag position_ is written directly and the thumb is not laid out again, so it stays
    // where the pointer put it.
    if (code == scTrack) {
        position_ = pos;
        Invalidate();
        return true;
    }
    SetPosition(pos);
    // False when a handler freed the bar; the caller must not touch a member after that.
    return bool(alive);
}

bool TcxScrollBar::DoScroll(TcxScrollBarPart part)
{
    switch (part) {
    case sbpLineUp: return InternalScroll(scLineUp);
    case sbpLineDown: return InternalScroll(scLineDown);
    case sbpThumbnail: return InternalScroll(scTrack);
    case sbpPageUp: return InternalScroll(scPageUp);
    case sbpPageDown: return InternalScroll(scPageDown);
    default: return true;
    }
}

void TcxScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    const TcxScrollBarPart part = GetScrollBarPart({x, y});
    if (part == sbpNone)
        return;
    if (part == sbpThumbnail) {
        // DragThumb measures from this point and thumb place, and returns to savePosition_ when
        // the pointer strays too far.
        downMousePos_ = {x, y};
        savePosition_ = position_;
        saveThumbnailPos_ = {viewInfo_->ThumbnailRect.Left, viewInfo_->ThumbnailRect.Top};
        if (!InternalScroll(scTrack))
            return;
    }
    state_ = hotPart_ = part;
    if (part != sbpThumbnail) {
        // The first step happens at once, on the press itself; the timer adds the repeats.
        if (!DoScroll(part))
            return;
        // The last hold may have left the shorter interval, so the long first wait is set again.
        Repeat()->SetInterval(FirstRepeat);
        Repeat()->SetEnabled(true);
    }
    Invalidate();
}

void TcxScrollBar::OnTimerTick(TObject*)
{
    const bool repeating = state_ == sbpLineUp || state_ == sbpLineDown || state_ == sbpPageUp || state_ == sbpPageDown;
    // Only a held arrow or page area with the mouse still captured repeats. Otherwise the scroll
    // is ended, not just paused.
    if (!repeating || !MouseCapture()) {
        (void)CancelScroll();
        return;
    }
    if (Repeat()->Interval() == FirstRepeat)
        Repeat()->SetInterval(NextRepeat);
    if (!DoScroll(state_))
        return;
    const TPoint p = ScreenToClient(vcl::System().GetCursorPos());
    // Paging stops when the thumb arrives under the pointer, since the part there is no longer the
    // held one. state_ is kept, so MouseMove can start the repeat again.
    Repeat()->SetEnabled(GetScrollBarPart(p) == state_);
}

bool TcxScrollBar::DragThumb(const TPoint& p)
{
    TRect area = BoundsRect();
    area = {0, 0, area.Width(), area.Height()};
    const bool vert = kind_ == sbVertical;
    // The pointer may stray 136 pixels across the bar and 34 past its ends. For a vertical bar of
    // 17 by 200 the area runs from -136 to 153 across and from -34 to 234 along.
    if (vert)
        area = {area.Left - 136, area.Top - 34, area.Right + 136, area.Bottom + 34};
    else
        area = {area.Left - 34, area.Top - 136, area.Right + 34, area.Bottom + 136};
    if (UnlimitedTracking || cxRectPtIn(area, p)) {
        auto& vi = *viewInfo_;
        // Measured from the press, not from the last move, so rounding does not add up over a long
        // drag.
        int offset = vert ? p.Y - downMousePos_.Y : p.X - downMousePos_.X;
        const int saved = vert ? saveThumbnailPos_.Y : saveThumbnailPos_.X;
        const int length = vert ? vi.ThumbnailRect.Height() : vi.ThumbnailRect.Width();
        const int lo = vi.TrackStart(), hi = vi.TrackStart() + vi.TrackLength() - length;
        // std::clamp needs its upper bound not below the lower one, hence the max when the thumb
        // leaves no room.
        const int pos = std::clamp(saved + offset, lo, std::max(lo, hi));
        vi.SetThumbnailPos(pos);
        Invalidate();
        const int newPos = GetPositionFromThumbnail();
        if (newPos != position_)
            position_ = newPos;
    } else if (position_ != savePosition_) {
        // Outside the area the position from before the drag returns. Coming back inside resumes
        // the drag, as the offset still counts from the press.
        SetPosition(savePosition_);
    }
    return InternalScroll(scTrack);
}

void TcxScrollBar::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (state_ == sbpThumbnail) {
        DragThumb({x, y});
        return;
    }
    const TcxScrollBarPart part = GetScrollBarPart({x, y});
    // Leaving the held part pauses the repeat, and returning to it goes on.
    if (state_ != sbpNone)
        Repeat()->SetEnabled(part == state_);
    if (part != hotPart_) {
        hotPart_ = part;
        if (IsButtonHotTrack())
            Invalidate();
    }
}

void TcxScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!CancelScroll())
        return;
    // CancelScroll cleared hotPart_, so it is found anew and the part under the pointer can look
    // hot at once.
    hotPart_ = GetScrollBarPart({x, y});
    TCustomControl::MouseUp(button, shift, x, y);
}

// Ends whatever scroll is under way and does nothing if there is none, so it can be called freely.
// The handler hears scPosition after a thumb drag, then scEndScroll for any held part. Returns
// false when the bar is gone.
bool TcxScrollBar::CancelScroll()
{
    if (state_ == sbpNone)
        return true;
    if (state_ == sbpThumbnail) {
        position_ = std::clamp(GetPositionFromThumbnail(), min_, max_);
        if (!InternalScroll(scPosition))
            return false;
    }
    // Tests timer_ instead of calling Repeat(), which would make a new timer just to stop it.
    if (timer_)
        timer_->SetEnabled(false);
    // Cleared before scEndScroll is sent, so a handler that leads back here finds nothing to
    // cancel.
    state_ = hotPart_ = sbpNone;
    if (!InternalScroll(scEndScroll))
        return false;
    // A drag leaves the thumb at the pointer's pixel; this moves it to the exact place for the
    // final position.
    viewInfo_->CalculateThumbnailRect();
    Invalidate();
    return true;
}

void TcxScrollBar::MouseEnter(TControl*)
{
    if (IsButtonHotTrack() || (state_ != sbpNone && state_ != sbpThumbnail))
        Invalidate();
}

void TcxScrollBar::MouseLeave(TControl*)
{
    // A dragged thumb stays the hot part outside the bar and so keeps its pressed look.
    if (state_ != sbpThumbnail)
        hotPart_ = sbpNone;
    if (IsButtonHotTrack() || (state_ != sbpNone && state_ != sbpThumbnail))
        Invalidate();
}

void TcxScrollBar::DoPaint(TcxCanvas* canvas)
{
    const auto& vi = *viewInfo_;
    DrawScrollBarBackground(canvas, GetClientRect());
    DrawScrollBarPart(canvas, vi.TopLeftArrowRect, sbpLineUp, GetPartState(sbpLineUp));
    DrawScrollBarPart(canvas, vi.BottomRightArrowRect, sbpLineDown, GetPartState(sbpLineDown));
    if (!cxRectIsEmpty(vi.ThumbnailRect))
        DrawScrollBarPart(canvas, vi.ThumbnailRect, sbpThumbnail, GetPartState(sbpThumbnail));
    if (!cxRectIsEmpty(vi.PageUpRect))
        DrawScrollBarPart(canvas, vi.PageUpRect, sbpPageUp, GetPartState(sbpPageUp));
    if (!cxRectIsEmpty(vi.PageDownRect))
        DrawScrollBarPart(canvas, vi.PageDownRect, sbpPageDown, GetPartState(sbpPageDown));
}

void TcxScrollBar::Paint()
{
    // Everything is drawn into the bitmap and copied in one go, so no half-drawn bar shows. The
    // bitmap must match the bar's size first.
    if (bitmap_->GetWidth() != Width() || bitmap_->GetHeight() != Height())
        bitmap_->SetSize(Width(), Height());
    DoPaint(canvas_.get());
    TCustomControl::Canvas()->CopyRect(GetClientRect(), bitmap_->Canvas(), GetClientRect());
}

void TcxScrollBar::Dispatch(TMessage& msg)
{
    switch (msg.Msg) {
    // Reported as done, because Paint covers the whole client area.
    case WM_ERASEBKGND: msg.Result = 1; return;
    case WM_CANCELMODE:
        if (!CancelScroll())
            return;
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        TCustomControl::Dispatch(msg);   // OnMouseEnter, OnMouseLeave may free the bar
        // An LParam of 0 stands for the bar itself.
        TControl* c = msg.LParam ? reinterpret_cast<TControl*>(msg.LParam) : this;
        if (msg.Msg == CM_MOUSEENTER)
            MouseEnter(c);
        else
            MouseLeave(c);
        return;
    }
    case CM_VISIBLECHANGED:
        // Hiding the bar in the middle of a scroll ends that scroll, so the timer does not go on
        // for a bar nobody sees.
        if (!Visible() && !CancelScroll())
            return;
        break;
    case CN_HSCROLL:
    // The low word of WParam carries the scroll code; the rest of the message is not used.
    case CN_VSCROLL: (void)InternalScroll(TScrollCode(LoWord(msg.WParam))); return;
    default: break;
    }
    TCustomControl::Dispatch(msg);
}

} // namespace cx
