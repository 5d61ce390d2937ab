// TcxCustomInnerListBox: input forwarding to the container, toolkit scroll bars over the list
// box's own strips, the size grip and owner drawing through the toolkit canvas.
#include "toolkit/controls/cxContainerListBox.h"

#include "platform/vcl/SystemFacade.h"

namespace cx {

namespace {
// The container's own handlers are protected; the list box stands in for the system, which
// would deliver these to the container directly.
struct ContainerAccess : TcxContainer {
    using TcxContainer::DoMouseWheel;
    using TcxContainer::GetPopupMenu;
    using TcxContainer::KeyDown;
    using TcxContainer::KeyPress;
    using TcxContainer::KeyUp;
};
} // namespace

TcxCustomInnerListBox::TcxCustomInnerListBox(TComponent* owner) : TcxInnerControlMouseForwarder(owner)
{
    canvas_ = std::make_unique<TcxCanvas>(Canvas());
    CreateScrollBars();
    lookAndFeel_ = std::make_unique<TcxLookAndFeel>(this);
    lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxCustomInnerListBox::LookAndFeelChanged);
    // The bars must exist by now; with the list box's look and feel as their master they follow
    // its settings.
    hScrollBar_->LookAndFeel()->SetMasterLookAndFeel(lookAndFeel_.get());
    vScrollBar_->LookAndFeel()->SetMasterLookAndFeel(lookAndFeel_.get());
    // The container draws the border.
    SetBorderStyle(bsNone);
    ControlStyle.Exclude(csOpaque);
    ControlStyle.Include(csDoubleClicks);
}

TcxCustomInnerListBox::~TcxCustomInnerListBox() = default;

void TcxCustomInnerListBox::BeforeDestruction()
{
    // The bars are owned by the list box; a bar placed in the parent leaves it first.
    for (TcxScrollBar* bar : {hScrollBar_, vScrollBar_})
        if (bar) {
            // The look and feel is a member, and members are destroyed before any base class
            // destructor runs. The bars drop their link here, while the object they point to still
            // exists.
            bar->LookAndFeel()->SetMasterLookAndFeel(nullptr);
            bar->SetParent(nullptr);
        }
    TCustomListBox::BeforeDestruction();
}

void TcxCustomInnerListBox::CreateScrollBars()
{
    hScrollBar_ = new TcxScrollBar(this);
    hScrollBar_->FreeNotification(this);
    hScrollBar_->SetKind(sbHorizontal);
    hScrollBar_->OnScroll = TScrollEvent(this, &TcxCustomInnerListBox::HScrollHandler);
    vScrollBar_ = new TcxScrollBar(this);
    vScrollBar_->FreeNotification(this);
    vScrollBar_->SetKind(sbVertical);
    vScrollBar_->OnScroll = TScrollEvent(this, &TcxCustomInnerListBox::VScrollHandler);
    for (TcxScrollBar* bar : {hScrollBar_, vScrollBar_}) {
        // A line step moves the bar's position by one; for the vertical bar that is one item,
        // since its position is a top index.
        bar->SmallChange = 1;
        // The bars stay hidden until PlaceBar finds a visible strip to cover.
        bar->SetVisible(false);
    }
}

void TcxCustomInnerListBox::Notification(TComponent* component, TOperation operation)
{
    TCustomListBox::Notification(component, operation);
    if (operation != opRemove)
        return;
    // A bar may be freed ahead of the list box. Clearing the pointer is what makes the null tests
    // in Click, PlaceBar and GetSizeGripRect work.
    if (component == hScrollBar_)
        hScrollBar_ = nullptr;
    if (component == vScrollBar_)
        vScrollBar_ = nullptr;
}

// Yields null once the container is gone, even though container_ still holds the old address, so
// the other methods ask here instead of reading the field.
TcxContainer* TcxCustomInnerListBox::Container() const { return containerAlive_ ? container_ : nullptr; }

void TcxCustomInnerListBox::SetContainer(TcxContainer* value)
{
    container_ = value;
    // The token has to change together with the pointer, or Container() would judge the new
    // container by the life of the previous one.
    containerAlive_ = vcl::Alive(value);
}

bool TcxCustomInnerListBox::ContainerForwardsInput() const
{
    TcxContainer* c = Container();
    // Also false when there is no container, so callers that act on a false answer test the
    // container separately.
    return c && c->InnerControl() == this;
}

void TcxCustomInnerListBox::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues)
{
    if (HandleAllocated())
        Invalidate();
}

// ---- message routing ----

void TcxCustomInnerListBox::WndProc(TMessage& msg)
{
    TcxContainer* c = Container();
    // A message the container's menu handler takes ends here: the list box does not see it, and
    // the bars are not placed again for it.
    if (c && c->InnerControlMenuHandler(msg))
        return;
    // Before the control layer sees the press: it would start the list box's own drag.
    if (msg.Msg == WM_LBUTTONDOWN && c && DragMode == dmAutomatic && !c->IsDesigning())
        HandleLButtonDown(msg);
    else
        TCustomListBox::WndProc(msg);
    if (ComponentState().Contains(csDestroying))
        return;
    if (msg.Msg == WM_WINDOWPOSCHANGED) {
        // Runs after the base class has handled the move or resize, so the strips are read at
        // their new place. The grip is worked out afterwards because it derives from the bars'
        // bounds.
        SetExternalScrollBarsParameters();
        const TRect grip = GetSizeGripRect();
        if (!cxRectIsEmpty(grip))
            InvalidateRect(grip, false);
    }
}

void TcxCustomInnerListBox::DefaultHandler(TMessage& msg)
{
    if (TcxContainer* c = Container(); c && c->InnerControlDefaultHandler(msg))
        return;
    TCustomListBox::DefaultHandler(msg);
}

void TcxCustomInnerListBox::Dispatch(TMessage& msg)
{
    TcxContainer* c = Container();
    switch (msg.Msg) {
    case WM_GETDLGCODE:
        TCustomListBox::Dispatch(msg);
        if (c) {
            msg.Result |= DLGC_WANTCHARS;
            // GetKeyState is negative while the key is down. Tab is claimed as input only with
            // Ctrl up, which leaves Ctrl+Tab to dialog navigation.
            if (vcl::System().GetKeyState(VK_CONTROL) >= 0)
                msg.Result |= DLGC_WANTTAB;
        }
        return;
    case WM_SETFOCUS:
        TCustomListBox::Dispatch(msg);
        // The container is read again because focus handlers run by the dispatch above may have
        // destroyed it. WParam is the window that lost the focus; when that is the container's own
        // window, the focus only moved inward and no change is reported.
        if ((c = Container()) && !ContainerForwardsInput() && !c->IsDestroying() && !ComponentState().Contains(csDestroying) &&
            !(c->HandleAllocated() && reinterpret_cast<HWND>(msg.WParam) == c->Handle()))
            c->FocusChanged();
        return;
    case WM_KILLFOCUS:
        TCustomListBox::Dispatch(msg);
        if ((c = Container()) && !ContainerForwardsInput() && !c->IsDestroying())
            c->FocusChanged();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        TCustomListBox::Dispatch(msg);
        // LParam names the control the mouse entered or left; null stands for the list box itself.
        TControl* who = msg.LParam ? reinterpret_cast<TControl*>(msg.LParam) : this;
        if (msg.Msg == CM_MOUSEENTER)
            MouseEnter(who);
        else
            MouseLeave(who);
        return;
    }
    default: break;
    }
    TCustomListBox::Dispatch(msg);
}

// A press in a list box whose container drags automatically: the list box itself must not start
// the platform's drag (it would eat the press); the container starts it instead.
void TcxCustomInnerListBox::HandleLButtonDown(TMessage& msg)
{
    TcxContainer* c = Container();
    const TShiftState shift = KeysToShiftState(unsigned(msg.WParam));
    const TPoint p{XFromLParam(msg.LParam), YFromLParam(msg.LParam)};
    // With manual mode set, the base class treats the press as a plain selection and starts no
    // drag of its own.
    DragMode = dmManual;
    const vcl::Alive alive(this);
    // The mode goes back on every way out, including the early returns. The restore is tied to the
    // liveness token because a handler may free the list box during the press.
    const vcl::UndoScope restore(alive, [this] { DragMode = dmAutomatic; });
    const bool modifierSelect = shift.Contains(ssShift) || shift.Contains(ssCtrl);
    // A press on an item already selected must not reach the list box, which would change the
    // selection before the drag. With items 2, 3 and 4 selected, a plain press on 3 starts
    // dragging all three. Shift without Ctrl extends a range, so it skips this branch.
    if (MultiSelect() && (!shift.Contains(ssShift) || shift.Contains(ssCtrl))) {
        const int index = ItemAtPos(p, true);
        if (index >= 0 && Selected(index)) {
            // False with -1 asks for a delayed drag: it begins once the mouse has moved past the
            // default threshold, so a simple click drags nothing.
            c->BeginDrag(false, -1);
            return;
        }
    }
    TCustomListBox::WndProc(msg);
    // Selection handlers ran inside the call above, so the container is looked up again.
    if (!(c = Container()))
        return;
    // In a multi-select list a press with Shift or Ctrl only edits the selection. A plain press on
    // unselected item 5 has just selected it, and the drag then carries that item.
    if (!(MultiSelect() && modifierSelect))
        c->BeginDrag(false, -1);
}

// ---- keys ----

void TcxCustomInnerListBox::KeyDown(std::uint16_t& key, TShiftState shift)
{
    if (TcxContainer* c = Container(); c && !ContainerForwardsInput()) {
        (c->*(&ContainerAccess::KeyDown))(key, shift);
        // A key set to zero means the container has consumed it.
        if (key == 0)
            return;
    }
    TCustomListBox::KeyDown(key, shift);
}

void TcxCustomInnerListBox::KeyUp(std::uint16_t& key, TShiftState shift)
{
    TcxContainer* c = Container();
    // Tab arrives as an ordinary key because of the WM_GETDLGCODE answer. Its release is dropped
    // here, before either the container or the list box handles it.
    if (c && key == VK_TAB)
        key = 0;
    if (c && key != 0 && !ContainerForwardsInput()) {
        (c->*(&ContainerAccess::KeyUp))(key, shift);
        if (key == 0)
            return;
    }
    if (key != 0)
        TCustomListBox::KeyUp(key, shift);
}

void TcxCustomInnerListBox::KeyPress(char16_t& key)
{
    if (TcxContainer* c = Container()) {
        if (key == u'\t')
            key = 0;
        if (key != 0 && !ContainerForwardsInput()) {
            (c->*(&ContainerAccess::KeyPress))(key);
        }
        // Enter is cleared only after the container has had its turn, so the container can act on
        // it while the list box does not get the character.
        if (key == u'\r')
            key = 0;
    }
    if (key != 0)
        TCustomListBox::KeyPress(key);
}

// ---- mouse, clicks, drag, wheel ----

void TcxCustomInnerListBox::Click()
{
    TCustomListBox::Click();
    if (vScrollBar_)
        vScrollBar_->SetPosition(TopIndex());
    ForwardInnerClick(Container());
}

void TcxCustomInnerListBox::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    // The container takes the drag in place of the list box, in its own coordinates: with the list
    // box at (2, 3), point (10, 20) is passed on as (12, 23).
    if (TcxContainer* c = Container())
        c->DragOver(source, x + Left(), y + Top(), state, accept);
    else
        TCustomListBox::DragOver(source, x, y, state, accept);
}

void TcxCustomInnerListBox::DragDrop(TObject* source, int x, int y)
{
    if (TcxContainer* c = Container())
        c->DragDrop(source, x + Left(), y + Top());
    else
        TCustomListBox::DragDrop(source, x, y);
}

bool TcxCustomInnerListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    // The container has first claim on the wheel; the list scrolls itself only if the container
    // declines.
    if (TcxContainer* c = Container(); c && (c->*(&ContainerAccess::DoMouseWheel))(shift, wheelDelta, mousePos))
        return true;
    return TCustomListBox::DoMouseWheel(shift, wheelDelta, mousePos);
}

TPopupMenu* TcxCustomInnerListBox::GetPopupMenu()
{
    if (TcxContainer* c = Container())
        return (c->*(&ContainerAccess::GetPopupMenu))();
    return TCustomListBox::GetPopupMenu();
}

void TcxCustomInnerListBox::MouseLeave(TControl*)
{
    if (TcxContainer* c = Container())
        c->ShortRefreshContainer(true);
}

// ---- owner drawing ----

void TcxCustomInnerListBox::DrawItemNotice(int index, const TRect& rect, unsigned odsState)
{
    // The focus bit is withheld from the base class and the rectangle drawn here instead.
    // DrawFocusRect works by XOR, so drawing it twice over the same place would erase it.
    TCustomListBox::DrawItemNotice(index, rect, odsState & ~unsigned(ODS_FOCUS));
    if ((odsState & ODS_FOCUS) && NeedDrawFocusRect())
        Canvas()->DrawFocusRect(rect);
}

void TcxCustomInnerListBox::Paint()
{
    TCustomListBox::Paint();
    // The grip square sits over the corner between the two toolkit bars.
    const TRect grip = GetSizeGripRect();
    TcxContainer* c = Container();
    // The fill colour comes from the container's painter, so a list box used alone paints no grip.
    if (c && !cxRectIsEmpty(grip) && UsecxScrollBars()) {
        Canvas()->Brush()->SetColor(c->GetLookAndFeelPainter()->DefaultSizeGripAreaColor());
        Canvas()->FillRect(grip);
    }
}

void TcxCustomInnerListBox::SaveCanvasParametersForFocusRect()
{
    // There is one slot for each colour, so saves do not nest: a second save before the restore
    // overwrites the first.
    savedBrushColor_ = canvas_->GetBrush()->GetColor();
    savedFontColor_ = canvas_->GetFont()->GetColor();
}

void TcxCustomInnerListBox::RestoreCanvasParametersForFocusRect()
{
    canvas_->GetBrush()->SetColor(savedBrushColor_);
    canvas_->GetFont()->SetColor(savedFontColor_);
}

bool TcxCustomInnerListBox::ItemVisible(int index) const
{
    const TRect r = ItemRect(index);
    const TRect c = GetControlRect(const_cast<TcxCustomInnerListBox*>(this));
    auto in = [&](int x, int y) { return x >= c.Left && x < c.Right && y >= c.Top && y < c.Bottom; };
    // One corner inside is enough, so a partly scrolled-out item counts as visible. Right and
    // bottom edges are exclusive, hence the -1: in a client area 50 high, an item from 45 to 61 is
    // visible through its top corners.
    return in(r.Left, r.Top) || in(r.Right - 1, r.Top) || in(r.Left, r.Bottom - 1) || in(r.Right - 1, r.Bottom - 1);
}

// ---- the toolkit scroll bars ----

bool TcxCustomInnerListBox::GetScrollBarInfo(TScrollBarKind kind, TcxScrollBarInfo& info)
{
    cxScrollBarStateToInfo(this, ScrollBarState(kind), info);
    return true;
}

bool TcxCustomInnerListBox::GetScrollInfo(TScrollBarKind kind, TcxScrollInfo& info)
{
    cxScrollBarStateToScrollInfo(ScrollBarState(kind), info);
    return true;
}

void TcxCustomInnerListBox::ListChanged()
{
    if (!calculating_)
        SetExternalScrollBarsParameters();
}

void TcxCustomInnerListBox::PlaceBar(TcxScrollBar* bar, TScrollBarKind kind)
{
    if (!bar)
        return;
    TcxScrollBarInfo info;
    bool show = false, enabled = false;
    TRect r;
    TWinControl* parent = Parent();
    if (parent && HandleAllocated() && cxGetScrollBarInfo(Handle(), kind == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL, info) &&
        !(info.rgstate & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN))) {
        show = true;
        // An unavailable strip is present but has nothing to scroll, so its bar is shown disabled
        // instead of hidden. A bar that has no parent yet is not held back by that test.
        enabled = !(info.rgstate & STATE_SYSTEM_UNAVAILABLE) && (!bar->Parent() || bar->Parent()->Enabled());
        // The strip is reported in screen coordinates, while the bar is a sibling of the list box
        // and needs the parent's client coordinates.
        const TPoint a = parent->ScreenToClient({info.rcScrollBar.Left, info.rcScrollBar.Top});
        r = {a.X, a.Y, a.X + info.rcScrollBar.Width(), a.Y + info.rcScrollBar.Height()};
        // A strip that starts left of or above the parent's client area, or is larger than the
        // list box, gets no bar.
        if (r.Left < 0 || r.Top < 0 || r.Width() > Width() || r.Height() > Height())
            show = false;
    }
    if (show) {
        if (bar->Parent() != parent) {
            // Changing the parent can set off messages that lead back to placing the bars; the
            // lock makes SetExternalScrollBarsParameters return at once.
            ++barsLockCount_;
            bar->SetParent(parent);
            --barsLockCount_;
        }
        bar->SetEnabled(enabled);
        bar->SetBoundsRect(r);
        // The bar must lie above the list box among the parent's children, or the native strip
        // would cover it.
        parent->MoveChildToFront(bar);
    } else {
        bar->SetBounds(0, 0, 0, 0);
    }
    bar->SetVisible(show);
    if (show) {
        TcxScrollInfo si;
        GetScrollInfo(kind, si);
        // The page is capped at the length of a zero-based range: with nMax 9 and nPage 15 it
        // becomes 10.
        const int page = std::min<int>(int(si.nPage), si.nMax + 1);
        bar->SetScrollParams(si.nMin, si.nMax, si.nPos, page, true);
    }
}

void TcxCustomInnerListBox::SetExternalScrollBarsParameters()
{
    // Placing bars can itself change the list or its window, so calculating_ stops a nested run,
    // here and in ListChanged.
    if (ComponentState().Contains(csDestroying) || barsLockCount_ > 0 || !UsecxScrollBars() || calculating_)
        return;
    const FlagScope calculating(calculating_, true, vcl::Alive(this));
    PlaceBar(hScrollBar_, sbHorizontal);
    PlaceBar(vScrollBar_, sbVertical);
}

void TcxCustomInnerListBox::HScrollHandler(TObject*, TScrollCode code, int& pos)
{
    if (!hScrollBar_ || !hScrollBar_->HandleAllocated())
        return;
    // The message packs the code into the low word and the position into the high word: code 5
    // with position 40 gives 0x00280005.
    TMessage m{WM_HSCROLL, WPARAM(MakeLParam(int(code), pos)), 0, 0};
    TCustomListBox::Dispatch(m);   // OnScrolled may free the list box
    pos = HorzPosition();
}

void TcxCustomInnerListBox::VScrollHandler(TObject*, TScrollCode code, int& pos)
{
    // OnScrolled may free the list box.
    switch (code) {
    case scLineUp:
    // The bar has already moved pos by one step, so it is the new top index as it stands.
    case scLineDown: SetTopIndex(pos); break;
    case scPosition:
    case scTrack:
        SetTopIndex(pos);
        // The list may stop short of the requested item, and the bar has to show where it really
        // is. With 100 items and 10 rows, a request for 95 leaves the top index at 90.
        pos = TopIndex();
        break;
    default: {
        // Page and end codes carry no target item; the list box works out the new top itself, and
        // pos is read back from it.
        TMessage m{WM_VSCROLL, WPARAM(MakeLParam(int(code), pos)), 0, 0};
        TCustomListBox::Dispatch(m);
        pos = TopIndex();
    }
    }
}

TRect TcxCustomInnerListBox::GetSizeGripRect() const
{
    if (!hScrollBar_ || !vScrollBar_ || !hScrollBar_->Visible() || !vScrollBar_->Visible())
        return {};
    // Takes its columns from the vertical bar and its rows from the horizontal one. A vertical bar
    // at left 100 and a horizontal one at top 80, both 17 thick, give (100, 80, 117, 97) in the
    // parent; for a list box at (5, 5) that becomes (95, 75, 112, 92).
    const TRect r{vScrollBar_->Left(), hScrollBar_->Top(), vScrollBar_->Left() + vScrollBar_->Width(),
                  hScrollBar_->Top() + hScrollBar_->Height()};
    return cxRectOffset(r, -Left(), -Top());
}

void TcxCustomInnerListBox::DrawSizeGrip()
{
    TcxContainer* c = Container();
    // Nothing is drawn directly: the square is only marked for repainting, and Paint fills it.
    if (c && UsecxScrollBars() && !cxRectIsEmpty(GetSizeGripRect()))
        InvalidateRect(GetSizeGripRect(), false);
}

} // namespace cx
