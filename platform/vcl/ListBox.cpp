// TCustomListBox: items, selection, scrolling, painting, keys and mouse of the list box.
#include "platform/vcl/ListBox.h"
#include "platform/vcl/QueryScope.h"

#include "platform/gdi/Draw.h"
#include "platform/gdi/GdiConsts.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/SystemFacade.h"

#include <algorithm>

TCustomListBox::TCustomListBox(rtl::TComponent* owner) : TCustomControl(owner)
{
    // The string list must exist before the rest of the constructor runs: ItemCount, and through
    // it ClampTop, reads it in the non-virtual styles.
    items_ = std::make_unique<rtl::TStringList>();
    items_->OnChange = rtl::Event<void(rtl::TObject*)>(this, &TCustomListBox::ItemsChanged);
    // Clicks come from the selection (a press on an item, a key), not from the button's release.
    ControlStyle.Exclude(csClickEvents);
    // Capture keeps the moves coming while a drag is outside the box, which MouseMove needs to
    // carry the selection past the edge.
    ControlStyle.Include(csCaptureMouse);
    ControlStyle.Include(csDoubleClicks);
    // Paint covers the items area, the bars and the frame itself, so no background has to be
    // painted beneath them first.
    ControlStyle.Include(csOpaque);
    TabStop = true;
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() = default;

rtl::TStrings* TCustomListBox::Items() const { return items_.get(); }

// The virtual styles count by count_ alone and ignore what items_ holds; the other styles ignore
// count_. Switching the style can therefore change the number of rows, which is why SetStyle goes
// through ItemsChanged.
int TCustomListBox::ItemCount() const
{
    return style_ == lbVirtual || style_ == lbVirtualOwnerDraw ? count_ : items_->Count();
}

// A negative count becomes 0. The value is kept in any style, but ItemCount looks at it only in
// the virtual ones.
void TCustomListBox::SetCount(int count)
{
    count_ = std::max(0, count);
    ItemsChanged(nullptr);
}

void TCustomListBox::SetStyle(TListBoxStyle value)
{
    style_ = value;
    ItemsChanged(nullptr);
}

// Brings everything that depends on the rows back in step: one selection flag per row, one height
// per row in the variable style, then the current row, the anchor and the scroll position. The
// setters call it with nullptr, so the sender carries no meaning. Flags stay at their positions
// when the size changes, and new rows start unselected.
void TCustomListBox::ItemsChanged(rtl::TObject*)
{
    const int n = ItemCount();
    selected_.resize(std::size_t(n), false);
    heights_.clear();
    if (Variable()) {
        heights_.resize(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            // The height starts as itemHeight_, so a handler that leaves it alone gets the
            // default. A result of 0 or less is raised to 1, because a row without height would
            // break the walks that add rows up.
            int h = itemHeight_;
            MeasureItem(i, h);
            heights_[std::size_t(i)] = std::max(1, h);
        }
    }
    // A current row cut off moves to the new last one: row 4 in a list shortened to 3 rows becomes
    // 2, and an emptied list gives -1.
    if (itemIndex_ >= n)
        itemIndex_ = n - 1;
    if (anchor_ >= n)
        anchor_ = -1;
    // Must come after the heights are rebuilt, since ClampTop adds up RowHeight from the bottom of
    // the list.
    ClampTop();
    Invalidate();
    ListChanged();
}

// Makes a row current and scrolls it into view; anything out of range means no row (-1). In single
// selection the flags are rewritten to match, while in multiple selection they are left alone and
// the callers set them. No click is fired here: MoveIndex and DoAutoComplete do that themselves.
void TCustomListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= ItemCount())
        index = -1;
    if (!multiSelect_) {
        std::fill(selected_.begin(), selected_.end(), false);
        if (index >= 0)
            selected_[std::size_t(index)] = true;
    }
    itemIndex_ = index;
    // The anchor follows each change of the current row, so a caller that extends a range has to
    // save it and put it back, as MoveIndex does.
    anchor_ = index;
    if (index >= 0) {
        // Scrolled so that the row shows whole (or starts the view when it is taller).
        const int areaHeight = ItemsArea().Height();
        // A row above the view becomes the top row. For a row below, the top advances until the
        // row's bottom fits: with rows of 16 in an area of 93, going to row 7 from top 0 stops at
        // top 3, where the bottom is 80. The test against index ends the loop for a row taller
        // than the area.
        if (index < topIndex_)
            topIndex_ = index;
        else
            while (topIndex_ < index && RowTop(index) + RowHeight(index) > areaHeight)
                ++topIndex_;
        ClampTop();
    }
    Invalidate();
    ListChanged();
}

void TCustomListBox::SetTopIndex(int index)
{
    // The old value is compared after clamping, so a request beyond either end that moves nothing
    // neither repaints nor fires OnScrolled.
    const int old = topIndex_;
    topIndex_ = index;
    ClampTop();
    if (old != topIndex_) {
        Invalidate();
        (void)vcl::Fire(this, OnScrolled, this);
    }
    ListChanged();
}

// Holds both scroll positions within their ranges. It reads the items area, so it has to run again
// after any change of size, frame, scroll width or row heights.
void TCustomListBox::ClampTop()
{
    // The last page ends with the last row: the highest top is the first row of that page.
    const int n = ItemCount(), areaHeight = ItemsArea().Height();
    // Walks up from the end while whole rows still fit. With 20 rows of 16 in an area of 93, five
    // rows (80) fit and the highest top is 15.
    int lastTop = n;
    for (int sum = 0; lastTop > 0 && sum + RowHeight(lastTop - 1) <= areaHeight;)
        sum += RowHeight(--lastTop);
    // Nothing was counted: either the last row alone is taller than the area, and then it may be
    // the top, or the list is empty, and the -1 is raised to 0 below.
    if (lastTop == n)
        lastTop = n - 1;
    topIndex_ = std::clamp(topIndex_, 0, std::max(0, lastTop));
    // An extent of 300 in an area 200 wide allows positions 0 to 100; an extent that fits allows
    // only 0.
    horzPos_ = std::clamp(horzPos_, 0, std::max(0, scrollWidth_ - ItemsArea().Width()));
}

// An index without a measured height falls back to itemHeight_. ItemAtPos relies on this when its
// walk steps just past the last row.
int TCustomListBox::RowHeight(int index) const
{
    if (Variable() && index >= 0 && index < int(heights_.size()))
        return heights_[std::size_t(index)];
    return std::max(1, itemHeight_);
}

// With top row 3 and rows of 16, row 5 lies at 32 and row 1 at -32. In the variable style at most
// one of the two loops runs: the first adds heights for rows below the top, the second subtracts
// them for rows above it.
int TCustomListBox::RowTop(int index) const
{
    if (!Variable())
        return (index - topIndex_) * itemHeight_;
    int y = 0;
    for (int i = topIndex_; i < index; ++i)
        y += RowHeight(i);
    for (int i = index; i < topIndex_; ++i)
        y -= RowHeight(i);
    return y;
}

// The result is never 0, so a page step always has a row to move by even when a single row is
// taller than the height. An area of 93 with rows of 16 gives 5.
int TCustomListBox::RowsFitting(int first, int height) const
{
    if (!Variable())
        return std::max(1, height / std::max(1, itemHeight_));
    int rows = 0;
    for (int i = std::max(first, 0), sum = 0; i < ItemCount() && sum + RowHeight(i) <= height; ++i, ++rows)
        sum += RowHeight(i);
    return std::max(1, rows);
}

int TCustomListBox::TotalHeight() const
{
    if (!Variable())
        return ItemCount() * itemHeight_;
    int sum = 0;
    for (int h : heights_)
        sum += h;
    return sum;
}

void TCustomListBox::MeasureItem(int index, int& height)
{
    const vcl::QueryScope asking(this);   // the list is being laid out
    (void)vcl::Fire(this, OnMeasureItem, this, index, height);
}

void TCustomListBox::SetItemHeight(int value)
{
    itemHeight_ = std::max(1, value);
    ItemsChanged(nullptr);
}

void TCustomListBox::SetMultiSelect(bool value)
{
    multiSelect_ = value;
    ItemsChanged(nullptr);
}

bool TCustomListBox::Selected(int index) const
{
    return index >= 0 && index < int(selected_.size()) && selected_[std::size_t(index)];
}

// In single selection this goes through the current row: selecting makes the row current, and
// deselecting has an effect only on the row that is current. With row 3 current, deselecting row 5
// leaves 3 selected. In multiple selection only the flag changes; the current row and the anchor
// stay.
void TCustomListBox::SetSelected(int index, bool value)
{
    if (index < 0 || index >= int(selected_.size()))
        return;
    if (!multiSelect_) {
        SetItemIndex(value ? index : (itemIndex_ == index ? -1 : itemIndex_));
        return;
    }
    selected_[std::size_t(index)] = value;
    Invalidate();
}

// Single selection has no count to report and answers -1, not 0 or 1.
int TCustomListBox::SelCount() const
{
    return multiSelect_ ? int(std::count(selected_.begin(), selected_.end(), true)) : -1;
}

void TCustomListBox::ClearSelection()
{
    // In multiple selection the current row survives the clearing, so the focus rectangle and the
    // keys keep their place.
    std::fill(selected_.begin(), selected_.end(), false);
    if (!multiSelect_)
        itemIndex_ = -1;
    Invalidate();
}

void TCustomListBox::SetScrollWidth(int value)
{
    // The new extent can show or hide the horizontal bar and so change the height left for rows;
    // ItemsChanged clamps the positions again for that.
    scrollWidth_ = std::max(0, value);
    ItemsChanged(nullptr);
}

// ---- geometry ----

void TCustomListBox::SetBorderStyle(TFormBorderStyle value)
{
    // Every style other than bsSingle counts as no border, so FrameWidth has just two cases, 2 and
    // 0.
    if (value != bsSingle)
        value = bsNone;
    if (borderStyle_ == value)
        return;
    borderStyle_ = value;
    ItemsChanged(nullptr);
}

// Works the bar out afresh from size, rows and scroll width on each call; nothing is cached.
// ItemsArea and ClampTop are built on it, so calling either of them from here would recurse
// without end.
TListBoxScrollBar TCustomListBox::ScrollBarState(TScrollBarKind kind) const
{
    const int barW = vcl::System().GetSystemMetrics(SM_CXVSCROLL);
    const int barH = vcl::System().GetSystemMetrics(SM_CYHSCROLL);
    // Inside the frame.
    const int b = FrameWidth();
    const int w = std::max(0, Width() - 2 * b), h = std::max(0, Height() - 2 * b);
    // The vertical bar shows when the rows do not fit; the horizontal one when the widest item
    // does not; each takes room from the other.
    bool vert = false, horz = false;
    // Two rounds settle it, since one bar can only bring up the other. With 93 by 117 pixels
    // inside the frame (height by width), bars of 17, 80 pixels of rows and an extent of 200,
    // round one finds only the horizontal bar needed; round two has 76 pixels of height left, so
    // the vertical bar appears too.
    for (int round = 0; round < 2; ++round) {
        const int areaW = w - (vert ? barW : 0), areaH = h - (horz ? barH : 0);
        vert = TotalHeight() > areaH;
        horz = scrollWidth_ > areaW;
    }
    TListBoxScrollBar s;
    const TRect area{b, b, b + w - (vert ? barW : 0), b + h - (horz ? barH : 0)};
    if (kind == sbVertical) {
        s.Shown = vert;
        // The vertical bar ends where the horizontal one begins. The corner between them belongs
        // to neither, and Paint fills it.
        s.Rect = vert ? TRect{b + w - barW, b, b + w, area.Bottom} : TRect{};
        s.Max = std::max(0, ItemCount() - 1);
        // Pages are counted from the present top row, so in the variable style the page size can
        // change while scrolling.
        s.Page = RowsFitting(topIndex_, area.Height());
        s.Pos = topIndex_;
    } else {
        s.Shown = horz;
        s.Rect = horz ? TRect{b, b + h - barH, area.Right, b + h} : TRect{};
        s.Max = std::max(0, scrollWidth_ - 1);
        s.Page = std::max(0, area.Width());
        s.Pos = horzPos_;
    }
    // A bar can be shown yet have nowhere to go: a single row taller than the area needs more
    // height than there is, but one position with a page of 1 leaves it disabled.
    s.Enabled = s.Shown && s.Max + 1 > s.Page;
    return s;
}

TRect TCustomListBox::ItemsArea() const
{
    const TListBoxScrollBar v = ScrollBarState(sbVertical), h = ScrollBarState(sbHorizontal);
    const int b = FrameWidth();
    // The edges never cross in a box smaller than its frame: a width of 3 with a frame of 2 gives
    // a left and right edge of 2, an empty area.
    return {b, b, v.Shown ? v.Rect.Left : std::max(b, Width() - b), h.Shown ? h.Rect.Top : std::max(b, Height() - b)};
}

TCustomListBox::BarParts TCustomListBox::ScrollBarParts(TScrollBarKind kind) const
{
    BarParts parts;
    const TListBoxScrollBar s = ScrollBarState(kind);
    if (!s.Shown)
        return parts;
    const bool vert = kind == sbVertical;
    const TRect r = s.Rect;
    const int length = vert ? r.Height() : r.Width();
    // Arrows are square until the bar gets too short, then they share its length: a bar 17 wide
    // and 20 long has arrows of 10 and no track.
    const int arrow = std::min(vert ? r.Width() : r.Height(), length / 2);
    // A rectangle of the bar from one distance along it to another.
    auto span = [&](int from, int to) {
        return vert ? TRect{r.Left, r.Top + from, r.Right, r.Top + to} : TRect{r.Left + from, r.Top, r.Left + to, r.Bottom};
    };
    parts.LineUp = span(0, arrow);
    parts.LineDown = span(length - arrow, length);
    const int track = length - 2 * arrow;
    constexpr int minThumb = 8;
    const int range = s.Max - s.Min + 1;
    // Without room or need for a thumb the whole track is reported as PageUp, while Thumb and
    // PageDown stay empty rectangles that BarPartAt can never hit.
    if (!s.Enabled || track < minThumb || range <= s.Page) {
        parts.PageUp = span(arrow, length - arrow);
        return parts;
    }
    // The thumb takes the page's share of the track. A track of 60 with a page of 5 in a range of
    // 20 gives a thumb of 15. At position 15, the last one, it starts 45 into the track and so
    // ends exactly at the lower arrow. BarMouse does this sum backwards while dragging, so the two
    // must change together.
    const int thumb = std::clamp(rtl::MulDiv(track, s.Page, range), minThumb, track);
    const int start = arrow + rtl::MulDiv(track - thumb, std::clamp(s.Pos - s.Min, 0, range - s.Page), range - s.Page);
    parts.PageUp = span(arrow, start);
    parts.Thumb = span(start, start + thumb);
    parts.PageDown = span(start + thumb, length - arrow);
    return parts;
}

int TCustomListBox::VisibleRows() const
{
    const int h = ItemsArea().Height();
    // Rounds up so that a partly shown row counts: an area of 93 with rows of 16 gives 6.
    if (!Variable())
        return (h + itemHeight_ - 1) / std::max(1, itemHeight_);
    int rows = 0;
    for (int i = topIndex_, y = 0; i < ItemCount() && y < h; ++i, ++rows)
        y += RowHeight(i);
    return rows;
}

TRect TCustomListBox::ItemRect(int index) const
{
    const TRect area = ItemsArea();
    const int y = area.Top + RowTop(index);
    // Only the left edge moves with the horizontal position, so the text slides while the row's
    // background still reaches the right edge of the area. Rows out of view get rectangles outside
    // the area; nothing is cut off here.
    return {area.Left - horzPos_, y, area.Right, y + RowHeight(index)};
}

// Finds the row first and checks the bounds afterwards. A point above the area gives the row
// before the top one, and a point below it gives rows past the view, which lets a drag beyond the
// edge scroll the list.
int TCustomListBox::ItemAtPos(const TPoint& p, bool existing) const
{
    const TRect area = ItemsArea();
    const int y = p.Y - area.Top;
    int index = y < 0 ? topIndex_ - 1 : topIndex_ + y / std::max(1, itemHeight_);
    if (Variable() && y >= 0) {
        index = topIndex_;
        // Steps on while the row's bottom is at or above the point. With heights 20 and 30 from
        // the top row, y = 25 passes the first bottom (20), stops at the second (50) and gives the
        // second row.
        for (int bottom = RowHeight(index); bottom <= y && index < ItemCount(); bottom += RowHeight(index))
            ++index;
    }
    if (existing) {
        if (p.X < area.Left || p.X >= area.Right || p.Y < area.Top || p.Y >= area.Bottom || index < 0 || index >= ItemCount())
            return -1;
        return index;
    }
    // An empty list also gives 0 here, so a caller has to cope with an index that has no row;
    // MoveIndex returns early in that case.
    return std::clamp(index, 0, std::max(0, ItemCount() - 1));
}

int TCustomListBox::DoFindData(const std::string& prefix)
{
    return OnDataFind.Assigned() ? OnDataFind(this, prefix) : -1;
}

// The row at start is tried last: with 4 items and start 2 the order is 3, 0, 1, 2. start must not
// be below -1, or the remainder would turn negative. An empty list never enters the loop, so
// nothing is divided by zero. Only items_ is searched, which is why the virtual styles ask
// DoFindData.
int TCustomListBox::FindString(const std::string& prefix, int start) const
{
    const int n = items_->Count();
    for (int i = 0; i < n; ++i) {
        const int k = (start + 1 + i) % n;
        if (rtl::AnsiStartsText(prefix, items_->Get(k)))
            return k;
    }
    return -1;
}

// ---- messages ----

void TCustomListBox::Dispatch(TMessage& msg)
{
    // The bars are the window's own: a press on them is no press on the items.
    if ((msg.Msg == WM_LBUTTONDOWN || msg.Msg == WM_LBUTTONDBLCLK || msg.Msg == WM_MOUSEMOVE || msg.Msg == WM_LBUTTONUP ||
         msg.Msg == WM_TIMER) &&
        BarMouse(msg))
        return;
    // A cancelled press ends here, but the message still goes on to the inherited handling, unlike
    // the mouse messages above that a bar uses up.
    if (msg.Msg == WM_CANCELMODE)
        BarMouse(msg);
    switch (msg.Msg) {
    // Asks the dialog handling to leave the arrow keys and typed characters to the list, which
    // needs them for KeyDown and the prefix search.
    case WM_GETDLGCODE: msg.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case LB_GETCOUNT: msg.Result = ItemCount(); return;
    case LB_GETCURSEL: msg.Result = itemIndex_; return;
    // The answer is read after the change, so an index out of range reports -1. Like SetItemIndex,
    // this fires no click.
    case LB_SETCURSEL: SetItemIndex(int(msg.WParam)); msg.Result = itemIndex_; return;
    case LB_GETTOPINDEX: msg.Result = topIndex_; return;
    case LB_SETTOPINDEX: SetTopIndex(int(msg.WParam)); return;
    case LB_SETHORIZONTALEXTENT: SetScrollWidth(int(msg.WParam)); return;
    case LB_GETSEL: msg.Result = Selected(int(msg.WParam)) ? 1 : 0; return;
    case LB_FINDSTRING: {
        const char* text = reinterpret_cast<const char*>(msg.LParam);
        const int r = text ? FindString(text, int(std::intptr_t(msg.WParam))) : -1;
        msg.Result = r < 0 ? LB_ERR : r;
        return;
    }
    case LB_SELITEMRANGE: {
        // wParam: select or not; lParam: first item in the low word, last in the high word.
        if (!multiSelect_) {
            msg.Result = LB_ERR;
            return;
        }
        const int a = LoWord(msg.LParam), b = HiWord(msg.LParam);
        // The two ends may come in either order: 5 and 2 cover rows 2 to 5. Rows outside the range
        // keep their state, and the range stops at the last row.
        for (int i = std::min(a, b); i <= std::max(a, b) && i < int(selected_.size()); ++i)
            selected_[std::size_t(i)] = msg.WParam != 0;
        Invalidate();
        return;
    }
    case WM_VSCROLL: ScrollVert(LoWord(msg.WParam), HiWord(msg.WParam)); return;
    case WM_HSCROLL: ScrollHorz(LoWord(msg.WParam), HiWord(msg.WParam)); return;
    default: TCustomControl::Dispatch(msg);
    }
}

// The sums below may run past either end, because SetTopIndex clamps them: SB_BOTTOM asks for the
// row count and lands on the last page. SB_ENDSCROLL, sent when a press ends, falls to the default
// and moves nothing.
void TCustomListBox::ScrollVert(int code, int pos)
{
    const TListBoxScrollBar s = ScrollBarState(sbVertical);
    switch (code) {
    case SB_LINEUP: SetTopIndex(topIndex_ - 1); break;
    case SB_LINEDOWN: SetTopIndex(topIndex_ + 1); break;
    case SB_PAGEUP: SetTopIndex(topIndex_ - s.Page); break;
    case SB_PAGEDOWN: SetTopIndex(topIndex_ + s.Page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetTopIndex(pos); break;
    case SB_TOP: SetTopIndex(0); break;
    case SB_BOTTOM: SetTopIndex(ItemCount()); break;
    default: break;
    }
}

// Positions are in pixels here, and the vertical code names stand for left and right too. The new
// position may overshoot until ClampTop brings it back, so the comparison with the old one has to
// follow it.
void TCustomListBox::ScrollHorz(int code, int pos)
{
    const TListBoxScrollBar s = ScrollBarState(sbHorizontal);
    const int old = horzPos_;
    switch (code) {
    case SB_LINEUP: horzPos_ -= 8; break;
    case SB_LINEDOWN: horzPos_ += 8; break;
    case SB_PAGEUP: horzPos_ -= s.Page; break;
    case SB_PAGEDOWN: horzPos_ += s.Page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: horzPos_ = pos; break;
    case SB_TOP: horzPos_ = 0; break;
    case SB_BOTTOM: horzPos_ = scrollWidth_; break;
    default: break;
    }
    ClampTop();
    if (old != horzPos_) {
        Invalidate();
        (void)vcl::Fire(this, OnScrolled, this);
    }
    ListChanged();
}

// ---- painting ----

void TCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state)
{
    // An owner-drawn style without a handler falls through to the plain text, so its rows are not
    // left blank.
    if ((style_ == lbOwnerDrawFixed || style_ == lbOwnerDrawVariable || style_ == lbVirtualOwnerDraw) &&
        OnDrawItem.Assigned()) {
        (void)vcl::Fire(this, OnDrawItem, static_cast<TWinControl*>(this), index, rect, state);
        return;
    }
    // The brush and font were set by DrawItemNotice for the row's state; drawing through DrawItem
    // alone would use whatever the canvas held last.
    Canvas()->FillRect(rect);
    if (index < items_->Count())
        Canvas()->TextOut(rect.Left + 2, rect.Top + 1, items_->Get(index));
}

void TCustomListBox::DrawItemNotice(int index, const TRect& rect, unsigned odsState)
{
    TCanvas* c = Canvas();
    // Font and brush are set anew for each row, because the row before it, or its handler, may
    // have left the canvas in other colours.
    c->Font()->Assign(Font());
    c->Brush()->SetColor(Color());
    if ((odsState & ODS_SELECTED) && index >= 0) {
        c->Brush()->SetColor(clHighlight);
        c->Font()->SetColor(clHighlightText);
    }
    // A negative index stands for the focus mark of an empty list: background and focus rectangle,
    // but no DrawItem, as there is no item to hand over.
    if (index < 0) {
        c->FillRect(rect);
    } else {
        TOwnerDrawState state;
        if (odsState & ODS_SELECTED)
            state.Include(odSelected);
        if (odsState & ODS_FOCUS)
            state.Include(odFocused);
        DrawItem(index, rect, state);
    }
    // Drawn last, or the item's own background would cover it.
    if (odsState & ODS_FOCUS)
        c->DrawFocusRect(rect);
}

void TCustomListBox::Paint()
{
    TCanvas* c = Canvas();
    const TRect area = ItemsArea();
    const bool focused = Focused();
    HDC dc = c->GetHandle();
    // Items stay inside their area: a partly shown last row or a long text never covers the
    // bars or the frame.
    const int saved = gdi::SaveDC(*dc);
    gdi::IntersectClipRect(*dc, area);
    // Follows the bottom of the rows drawn so far; it ends the loop once the area is full and
    // marks where the empty rest begins.
    int below = area.Top;
    for (int i = topIndex_; i < ItemCount() && below < area.Bottom; ++i) {
        unsigned state = Selected(i) ? unsigned(ODS_SELECTED) : 0u;
        if (focused && i == itemIndex_)
            state |= ODS_FOCUS;
        DrawItemNotice(i, ItemRect(i), state);
        below += RowHeight(i);
    }
    c->Brush()->SetColor(Color());
    if (below < area.Bottom)
        c->FillRect({area.Left, std::max(area.Top, below), area.Right, area.Bottom});
    if (focused && ItemCount() == 0)
        DrawItemNotice(-1, {area.Left, area.Top, area.Right, area.Top + itemHeight_}, ODS_FOCUS);
    // The clipping has to go before the bars and the frame are painted, as they lie outside the
    // items area.
    gdi::RestoreDC(*dc, saved);
    for (TScrollBarKind k : {sbHorizontal, sbVertical})
        PaintBar(c, k);
    if (ScrollBarState(sbHorizontal).Shown && ScrollBarState(sbVertical).Shown) {
        c->Brush()->SetColor(clBtnFace);
        c->FillRect({area.Right, area.Bottom, Width() - FrameWidth(), Height() - FrameWidth()});
    }
    if (borderStyle_ == bsSingle) {
        TRect frame = GetClientRect();
        gdi::DrawEdge(*c->GetHandle(), frame, EDGE_SUNKEN, BF_RECT);
    }
    TCustomControl::Paint();
}

namespace {
// A solid rectangle in a system colour.
void Fill(HDC dc, const TRect& r, TColor color)
{
    gdi::FillRect(*dc, r, gdi::Brush::Solid(COLORREF(ColorToRGB(color))));
}

// The classic arrow: a triangle of 1, 3, 5 ... pixels, pointing `dir` (0 up, 1 down, 2 left,
// 3 right), centred in r.
void Arrow(HDC dc, const TRect& r, int dir, TColor color, int shift)
{
    const int size = std::min(r.Width(), r.Height());
    // A button of 17 gives 4 rows, of 1, 3, 5 and 7 pixels. The minimum of 2 keeps a triangle
    // recognisable on a tiny button.
    const int rows = std::max(2, (size + 1) / 4);
    const int cx = (r.Left + r.Right) / 2 + shift - (dir >= 2 ? rows / 2 : 0);
    const int cy = (r.Top + r.Bottom) / 2 + shift - (dir < 2 ? rows / 2 : 0);
    for (int i = 0; i < rows; ++i) {
        // k is the half width of the row: up and left arrows grow from the tip (0, 1, 2, 3), down
        // and right ones shrink towards it (3, 2, 1, 0).
        const int k = dir == 0 || dir == 2 ? i : rows - 1 - i;
        if (dir < 2)
            Fill(dc, {cx - k, cy + i, cx + k + 1, cy + i + 1}, color);
        else
            Fill(dc, {cx + i, cy - k, cx + i + 1, cy + k + 1}, color);
    }
}

// A pressed button loses its raised edge for a flat frame, and its arrow moves one pixel right and
// down.
void ArrowButton(HDC dc, TRect r, int dir, bool enabled, bool pressed)
{
    Fill(dc, r, clBtnFace);
    if (pressed) {
        gdi::FrameRect(*dc, r, gdi::Brush::Solid(COLORREF(ColorToRGB(clBtnShadow))));
    } else {
        TRect edge = r;
        gdi::DrawEdge(*dc, edge, EDGE_RAISED, BF_RECT);
    }
    if (enabled) {
        Arrow(dc, r, dir, clBtnText, pressed ? 1 : 0);
    } else {
        // Embossed: a highlight below right of the shadow.
        Arrow(dc, r, dir, clBtnHighlight, 1);
        Arrow(dc, r, dir, clBtnShadow, 0);
    }
}

// The track's checker of button face and highlight (darker where a held press pages).
void Track(HDC dc, const TRect& r, bool pressed)
{
    // Hidden parts come as empty rectangles, for instance PageDown on a bar without a thumb.
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // Two by two pixels with equal colours on the diagonal; repeated as a pattern they make the
    // checker.
    auto bits = std::make_shared<gdi::Surface>(2, 2);
    const auto a = gdi::ColorToPixel(COLORREF(ColorToRGB(pressed ? cl3DDkShadow : clBtnHighlight)));
    const auto b = gdi::ColorToPixel(COLORREF(ColorToRGB(pressed ? clBtnShadow : clBtnFace)));
    bits->SetPixel(0, 0, a);
    bits->SetPixel(1, 1, a);
    bits->SetPixel(1, 0, b);
    bits->SetPixel(0, 1, b);
    gdi::FillRect(*dc, r, gdi::Brush::Pattern(bits));
}
} // namespace

void TCustomListBox::PaintBar(TCanvas* canvas, TScrollBarKind kind)
{
    const TListBoxScrollBar s = ScrollBarState(kind);
    if (!s.Shown)
        return;
    HDC dc = canvas->GetHandle();
    const BarParts p = ScrollBarParts(kind);
    const bool vert = kind == sbVertical;
    const bool held = barPress_.part != bpNone && barPress_.kind == kind;
    // A part looks pressed only while the pointer is still over it. Sliding off raises it again
    // although the press goes on, matching BarAct, which pauses at the same time.
    auto pressed = [&](BarPart part) { return held && barPress_.part == part && BarPartAt(kind, barPress_.pointer) == part; };
    ArrowButton(dc, p.LineUp, vert ? 0 : 2, s.Enabled, pressed(bpLineUp));
    ArrowButton(dc, p.LineDown, vert ? 1 : 3, s.Enabled, pressed(bpLineDown));
    Track(dc, p.PageUp, pressed(bpPageUp));
    Track(dc, p.PageDown, pressed(bpPageDown));
    if (p.Thumb.Width() > 0 && p.Thumb.Height() > 0) {
        Fill(dc, p.Thumb, clBtnFace);
        TRect edge = p.Thumb;
        gdi::DrawEdge(*dc, edge, EDGE_RAISED, BF_RECT);
    }
}

// Right and bottom edges are excluded, so neighbouring parts never share a pixel and an empty
// rectangle holds no point.
TCustomListBox::BarPart TCustomListBox::BarPartAt(TScrollBarKind kind, const TPoint& pt) const
{
    const BarParts p = ScrollBarParts(kind);
    auto in = [&](const TRect& r) { return pt.X >= r.Left && pt.X < r.Right && pt.Y >= r.Top && pt.Y < r.Bottom; };
    if (in(p.LineUp))
        return bpLineUp;
    if (in(p.LineDown))
        return bpLineDown;
    if (in(p.Thumb))
        return bpThumb;
    if (in(p.PageUp))
        return bpPageUp;
    if (in(p.PageDown))
        return bpPageDown;
    return bpNone;
}

namespace {
// Tells the repeat ticks from the window's other timers: BarMouse passes on a WM_TIMER with any
// other id.
constexpr std::uintptr_t BarRepeatTimer = 0xB0A1;
} // namespace

void TCustomListBox::BarAct()
{
    const bool vert = barPress_.kind == sbVertical;
    // A held part acts while the pointer is over it (a page press until the thumb reaches it).
    if (BarPartAt(barPress_.kind, barPress_.pointer) != barPress_.part)
        return;
    int code = -1;
    switch (barPress_.part) {
    case bpLineUp: code = SB_LINEUP; break;
    case bpLineDown: code = SB_LINEDOWN; break;
    case bpPageUp: code = SB_PAGEUP; break;
    case bpPageDown: code = SB_PAGEDOWN; break;
    default: return;
    }
    // Sent as a message instead of calling ScrollVert or ScrollHorz, so a descendant that
    // overrides Dispatch sees the scrolling. A held thumb never gets here, as it moves with the
    // pointer in BarMouse.
    Perform(vert ? WM_VSCROLL : WM_HSCROLL, WPARAM(code), 0);
}

bool TCustomListBox::BarMouse(TMessage& msg)
{
    // Only the button presses and moves use this point; for a timer tick or a cancel lParam holds
    // no position.
    const TPoint pt{XFromLParam(msg.LParam), YFromLParam(msg.LParam)};
    switch (msg.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        for (TScrollBarKind kind : {sbVertical, sbHorizontal}) {
            const TListBoxScrollBar s = ScrollBarState(kind);
            if (!s.Shown || pt.X < s.Rect.Left || pt.X >= s.Rect.Right || pt.Y < s.Rect.Top || pt.Y >= s.Rect.Bottom)
                continue;
            const BarPart part = BarPartAt(kind, pt);
            // A press on a disabled bar is used up all the same, so it cannot reach the items.
            if (!s.Enabled || part == bpNone)
                return true;
            // Has to be filled in before BarAct, which reads the part, the bar and the pointer
            // from it.
            barPress_ = {part, kind, pt, 0};
            if (part == bpThumb) {
                const TRect thumb = ScrollBarParts(kind).Thumb;
                // Where in the thumb it was gripped: taken 5 pixels below its top, it stays 5
                // pixels above the pointer throughout the drag.
                barPress_.grab = kind == sbVertical ? pt.Y - thumb.Top : pt.X - thumb.Left;
            }
            SetCapture(Handle());
            BarAct();
            Invalidate();
            // The first repeat waits 400 ms, so a short click acts once; later ones come every 50
            // ms. The thumb needs no timer, as moves drive it.
            if (part != bpThumb)
                vcl::SetTimer(Handle(), BarRepeatTimer, 400);
            return true;
        }
        return false;
    }
    case WM_MOUSEMOVE: {
        if (barPress_.part == bpNone)
            return false;
        barPress_.pointer = pt;
        if (barPress_.part == bpThumb) {
            const bool vert = barPress_.kind == sbVertical;
            const TListBoxScrollBar s = ScrollBarState(barPress_.kind);
            const BarParts p = ScrollBarParts(barPress_.kind);
            const int arrow = vert ? p.LineUp.Height() : p.LineUp.Width();
            const int thumb = vert ? p.Thumb.Height() : p.Thumb.Width();
            const int track = (vert ? s.Rect.Height() : s.Rect.Width()) - 2 * arrow;
            // Where the thumb should now start, counted from the beginning of the track; it may be
            // negative or too large and is clamped below.
            const int along = (vert ? pt.Y - s.Rect.Top : pt.X - s.Rect.Left) - arrow - barPress_.grab;
            const int scrollable = s.Max - s.Min + 1 - s.Page;
            // The reverse of the thumb's placing in ScrollBarParts: with a track of 60, a thumb of
            // 15 and 15 scrollable positions, 45 along gives position 15 and 15 along gives 5. A
            // thumb that fills the track stays at the minimum, which also avoids dividing by zero.
            const int pos = s.Min + (track > thumb ? rtl::MulDiv(std::clamp(along, 0, track - thumb), scrollable, track - thumb) : 0);
            if (pos != s.Pos)
                Perform(vert ? WM_VSCROLL : WM_HSCROLL, WPARAM(SB_THUMBTRACK) | (WPARAM(std::uint16_t(pos)) << 16), 0);
        }
        Invalidate();
        return true;
    }
    case WM_LBUTTONUP:
    case WM_CANCELMODE: {
        if (barPress_.part == bpNone)
            return false;
        const bool vert = barPress_.kind == sbVertical;
        const bool thumb = barPress_.part == bpThumb;
        // Cleared before the capture is released and the messages go out, so whatever they set off
        // finds no press still held. The bar and the kind of part were copied above for that
        // reason.
        barPress_ = {};
        vcl::KillTimer(Handle(), BarRepeatTimer);
        // Another window may have taken the capture meanwhile; it must not lose it here.
        if (GetCapture() == Handle())
            ReleaseCapture();
        // The scroll message can run handlers that free the list box, so the closing message and
        // the repaint depend on this guard.
        const vcl::Alive alive(this);
        if (thumb)
            Perform(vert ? WM_VSCROLL : WM_HSCROLL,
                    WPARAM(SB_THUMBPOSITION) | (WPARAM(std::uint16_t(ScrollBarState(vert ? sbVertical : sbHorizontal).Pos)) << 16), 0);
        if (alive) {
            Perform(vert ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, 0);
            Invalidate();
        }
        return msg.Msg == WM_LBUTTONUP;
    }
    case WM_TIMER:
        if (msg.WParam != BarRepeatTimer)
            return false;
        // A tick may still be waiting when the press ends; it stops the timer and scrolls nothing.
        if (barPress_.part == bpNone) {
            vcl::KillTimer(Handle(), BarRepeatTimer);
            return true;
        }
        // Setting the same timer again replaces the first 400 ms wait with the 50 ms pace. It
        // comes before BarAct because the window may be gone afterwards.
        vcl::SetTimer(Handle(), BarRepeatTimer, 50);
        BarAct();   // may free the list box: nothing of it is touched afterwards
        return true;
    default: return false;
    }
}

void TCustomListBox::Resize()
{
    // A taller box can show more rows, so the highest top falls: with 20 rows of 16, going from an
    // area of 93 to one of 160 lowers it from 15 to 10. Clamping first lets the inherited Resize
    // see a valid position.
    ClampTop();
    TCustomControl::Resize();
    ListChanged();
}

// ---- keys and mouse ----

void TCustomListBox::MoveIndex(int index, TShiftState shift)
{
    if (ItemCount() == 0)
        return;
    // Callers may overshoot, as the arrow and page keys do at the ends; the index lands on the
    // first or last row.
    index = std::clamp(index, 0, ItemCount() - 1);
    if (multiSelect_ && shift.Contains(ssShift) && anchor_ >= 0) {
        // The range always runs from the anchor: with anchor 2, Shift to row 5 selects 2 to 5, and
        // Shift to row 1 then selects 1 to 2. SetItemIndex overwrites the anchor, so it is kept
        // aside and restored.
        const int keep = anchor_;
        std::fill(selected_.begin(), selected_.end(), false);
        for (int i = std::min(keep, index); i <= std::max(keep, index); ++i)
            selected_[std::size_t(i)] = true;
        SetItemIndex(index);
        anchor_ = keep;
    } else {
        // With Ctrl held the flags stay as they are and only the current row moves; otherwise the
        // row becomes the only one selected. Shift without an anchor ends up here as well.
        if (multiSelect_ && !shift.Contains(ssCtrl)) {
            std::fill(selected_.begin(), selected_.end(), false);
            selected_[std::size_t(index)] = true;
        }
        SetItemIndex(index);
    }
    Click();
}

void TCustomListBox::KeyDown(std::uint16_t& key, TShiftState shift)
{
    // The inherited call comes first, so a handler that sets the key to 0 leaves nothing for the
    // switch to match.
    TCustomControl::KeyDown(key, shift);
    const int page = RowsFitting(topIndex_, ItemsArea().Height());
    const int cur = std::max(itemIndex_, 0);
    switch (key) {
    // With no current row, Up and Down both go to the first one.
    case VK_UP: MoveIndex(itemIndex_ < 0 ? 0 : cur - 1, shift); break;
    case VK_DOWN: MoveIndex(itemIndex_ < 0 ? 0 : cur + 1, shift); break;
    // One row less than a page keeps a row in common: with 5 rows to a page, Page Down from row 0
    // goes to 4, then to 8.
    case VK_PRIOR: MoveIndex(cur - page + 1, shift); break;
    case VK_NEXT: MoveIndex(cur + page - 1, shift); break;
    case VK_HOME: MoveIndex(0, shift); break;
    case VK_END: MoveIndex(ItemCount() - 1, shift); break;
    default: break;
    }
}

void TCustomListBox::KeyPress(char16_t& key)
{
    TCustomControl::KeyPress(key);
    // A key set to 0 by the inherited handling was used up there and must not join the search
    // text.
    if (key != 0)
        DoAutoComplete(key);
}

int TCustomListBox::FindAutoCompleteString(const std::string& s)
{
    if (style_ == lbVirtual || style_ == lbVirtualOwnerDraw)
        return DoFindData(s);
    // Goes through Dispatch, so a descendant can answer the search itself. The -1 starts at the
    // first item, and a failed search comes back as LB_ERR, which is -1 too.
    return int(Perform(LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(s.c_str())));
}

void TCustomListBox::DoAutoComplete(char16_t& key)
{
    if (!AutoComplete)
        return;
    const std::uint32_t now = vcl::System().GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x64 is
    // 356 ms, still within a delay of 500. A longer pause also drops a waiting half character.
    if (now - lastKeyTime_ >= AutoCompleteDelay) {
        searchText_.clear();
        pendingHighSurrogate_ = 0;
    }
    lastKeyTime_ = now;
    if (key == 8) {
        // The last character goes whole, however many bytes it takes.
        if (!searchText_.empty())
            searchText_.resize(rtl::Utf8PrevCharOffset(searchText_, searchText_.size()));
    } else if (rtl::IsHighSurrogate(key)) {
        // A character outside the basic plane comes as two units: the second is taken from the
        // queue now, or waited for, so that the search never holds half a character.
        MSG next{};
        if (HandleAllocated() && vcl::PeekMessage(next, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE) &&
            rtl::IsLowSurrogate(char16_t(next.wParam)))
            searchText_ += rtl::Utf16ToUtf8(std::u16string{key, char16_t(next.wParam)});
        else {
            // The first half waits here without a search; the second half joins it on the next
            // call, provided it comes before the delay runs out.
            pendingHighSurrogate_ = key;
            key = 0;
            return;
        }
        key = 0;
    } else if (rtl::IsLowSurrogate(key)) {
        // A second half without a first adds nothing to the text.
        if (pendingHighSurrogate_)
            searchText_ += rtl::Utf16ToUtf8(std::u16string{pendingHighSurrogate_, key});
        pendingHighSurrogate_ = 0;
    } else {
        searchText_ += rtl::Utf16ToUtf8(std::u16string(1, key));
    }
    if (searchText_.empty()) {
        // With the search text taken back to nothing the list returns to its first row; in an
        // empty list SetItemIndex turns the 0 into -1.
        SetItemIndex(0);
        Click();
        return;
    }
    const int index = FindAutoCompleteString(searchText_);   // OnDataFind may free the list box
    if (index >= 0) {
        // SetItemIndex leaves the flags alone in multiple selection, so the found row is marked
        // separately, as a range of one.
        if (MultiSelect()) {
            ClearSelection();
            Perform(LB_SELITEMRANGE, 1, MakeLParam(index, index));
        }
        SetItemIndex(index);
        Click();
    }
    // This also holds when nothing matched. Only the caller's variable is written, no member,
    // since the click above may have freed the list box.
    if (key != 8 && key != u'\r' && key != 27)
        key = 0;
}

void TCustomListBox::SelectAtPoint(TShiftState shift, int x, int y)
{
    const int index = ItemAtPos({x, y}, true);
    // A press below the last row changes nothing: selection and current row stay, and no click is
    // fired.
    if (index < 0)
        return;
    // Ctrl flips one row and leaves the others, so it cannot go through MoveIndex. The row becomes
    // the anchor for a later Shift press. Ctrl together with Shift selects a range through
    // MoveIndex.
    if (multiSelect_ && shift.Contains(ssCtrl) && !shift.Contains(ssShift)) {
        selected_[std::size_t(index)] = !selected_[std::size_t(index)];
        itemIndex_ = index;
        anchor_ = index;
        Invalidate();
        ListChanged();
        Click();
        return;
    }
    MoveIndex(index, shift);
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        SelectAtPoint(shift, x, y);   // the click it fires may free the list box
        tracking_ = !multiSelect_;
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomListBox::MouseMove(TShiftState shift, int x, int y)
{
    if (tracking_ && shift.Contains(ssLeft)) {
        // The nearest row is wanted here: above the area that is the row before the top one, so
        // each move there scrolls up by one. Comparing with the current row keeps moves within one
        // row from firing more clicks.
        const int index = ItemAtPos({x, y}, false);
        if (index != itemIndex_ && index >= 0)
            MoveIndex(index, {});
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft)
        tracking_ = false;
    TCustomControl::MouseUp(button, shift, x, y);
}

bool TCustomListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    // A wheel handler may free the list box; the message then counts as handled and no member is
    // read.
    const vcl::Alive alive(this);
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos) || !alive)
        return true;
    // A system setting of 0 or less still scrolls by one line.
    const int lines = std::max(1, vcl::System().WheelScrollLines());
    // Positive notches scroll up: two notches of 3 lines take the top from 10 to 4. With no full
    // notch nothing moves, but the message still counts as handled.
    if (const int notches = WheelNotches(wheelDelta))
        SetTopIndex(topIndex_ - notches * lines);
    return true;
}
