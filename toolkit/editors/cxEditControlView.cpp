// The editor control's size and look: auto size and anchors, the view data it lays itself out
// with, the refresh step that turns view-info differences into button events, painting and the
// inner edit's repaint lock.
#include "toolkit/editors/cxEditControl.h"

#include "platform/rtl/Filer.h"
#include "platform/vcl/Peer.h"
#include "toolkit/core/cxGraphicsShared.h"

#include <memory>

namespace cx {

namespace {
// Half of n, rounded up.
int Half(int n) { return n / 2 + (n % 2); }
} // namespace

// ---- view data and view info ----------------------------------------------------------------------

TcxCustomEditViewInfo* TcxCustomEdit::EditViewInfo() const { return dynamic_cast<TcxCustomEditViewInfo*>(ViewInfo()); }

TcxContainerViewInfoClass TcxCustomEdit::GetViewInfoClass() const
{
    // The kind's properties name the view info; a class whose factory is not known under the
    // container's signature falls back to the base editor view info.
    if (properties_)
        if (auto named = TcxContainerViewInfoClass::FromMeta(properties_->GetViewInfoClass().Meta()))
            return named;
    return TcxContainerViewInfoClass::Of<TcxCustomEditViewInfo>();
}

bool TcxCustomEdit::IsNativeStyle() const
{
    return TcxCustomEditViewData::IsNativeStyle(Style()->GetLookAndFeel());
}

// Returns a new object that the caller owns; the callers here hold it in a unique_ptr for a single
// measurement or layout.
TcxCustomEditViewData* TcxCustomEdit::CreateViewData()
{
    // The properties make the view data of their kind (a text editor lays out its own way).
    TcxCustomEditViewData* viewData = ActiveProperties()->CreateViewData(GetEditActiveStyle(), isInplace_);
    // On the first run of InitContentParams the flag is still false, so the view data it creates
    // starts without stored parameters and fills them in.
    if (isInplace_ && contentParamsValid_)
        viewData->SetEditContentParams(contentParams_);
    // Edit is null while a properties change is locked, so code that reads it must allow for that.
    viewData->Edit = PropertiesChangeLocked() ? nullptr : this;
    InitializeViewData(viewData);
    return viewData;
}

void TcxCustomEdit::InitializeViewData(TcxCustomEditViewData* viewData)
{
    viewData->Enabled = Enabled();
    viewData->Focused = IsEditFocused();
    // A hidden scroll bar is passed as null, just like a missing one, so the layout has only one
    // case to test.
    viewData->HScrollBar = HScrollBar() && HScrollBar()->Visible() ? HScrollBar() : nullptr;
    viewData->IsDesigning = IsDesigning();
    viewData->VScrollBar = VScrollBar() && VScrollBar()->Visible() ? VScrollBar() : nullptr;
}

void TcxCustomEdit::InitContentParams()
{
    std::unique_ptr<TcxCustomEditViewData> viewData(CreateViewData());
    viewData->InitEditContentParams(contentParams_);
    contentParamsValid_ = true;
}

void TcxCustomEdit::CalculateViewInfo(const TPoint& p, TcxMouseButton button, TShiftState shift, bool isMouseEvent)
{
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!vi)
        return;
    // The view data goes away on return; what lasts is the layout written into vi.
    std::unique_ptr<TcxCustomEditViewData> viewData(CreateViewData());
    viewData->Calculate(Canvas(), GetControlRect(this), p, button, shift, vi, isMouseEvent);
}

void TcxCustomEdit::CalculateViewInfo()
{
    // Converting the cursor position needs a window. Without one, (-1, -1) stands in as a point
    // outside the client area.
    const TPoint p = HandleAllocated() ? ScreenToClient(InternalGetCursorPos()) : TPoint{-1, -1};
    CalculateViewInfo(p, cxmbNone, InternalGetShiftState(), false);
}

// Calculates the layout, repaints the differences, resizes, calculates again for the new size and
// only then raises button events. Handlers therefore run against the final layout.
bool TcxCustomEdit::DoRefreshContainer(const TPoint& p, TcxMouseButton button, TShiftState shift, bool isMouseEvent)
{
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!vi)
        return TcxContainer::DoRefreshContainer(p, button, shift, isMouseEvent);
    // A button index that outlives the mouse capture is stale and has to be cleared before the
    // layout is calculated.
    if (capturedButton_ != -1 && !MouseCapture())
        capturedButton_ = -1;
    std::unique_ptr<TcxCustomEditViewInfo> previous;
    if (isMouseEvent) {
        // The copy must be taken before CalculateViewInfo overwrites vi in place, or there would
        // be no old state to compare. It is created from the class the properties name, so that
        // Assign works on the matching kind.
        previous.reset(static_cast<TcxCustomEditViewInfo*>(GetViewInfoClass().Create()));
        previous->Assign(vi);
    }
    CalculateViewInfo(p, button, shift, isMouseEvent);
    const TRect innerRect =
        innerEdit_ && IsEditClass() ? innerEdit_->GetControl()->BoundsRect() : TRect{0, 0, 0, 0};
    // Only a mouse event has a copy, so only a mouse event can stop here when Repaint returns
    // false. Other refreshes go on to the sizing step either way.
    if (!vi->Repaint(this, innerRect, previous.get()) && previous)
        return true;
    SetSize();
    // SetSize may have changed the bounds, which makes the first calculation out of date.
    CalculateViewInfo(p, button, shift, isMouseEvent);
    SetShadowRegion();
    if (previous)
        ProcessViewInfoChanges(previous.get(), button != cxmbNone);
    return true;
}

// Turns two layouts into events. If button 1 was pressed and is now released under the mouse,
// PressedButton goes from 1 to -1 while SelectedButton is 1, giving DoButtonUp(1) and then
// DoButtonClick(1). If it is released elsewhere, only the up event follows.
void TcxCustomEdit::ProcessViewInfoChanges(TcxCustomEditViewInfo* prevViewInfo, bool)
{
    TcxCustomEditViewInfo* vi = EditViewInfo();
    if (!prevViewInfo || !vi)
        return;
    const int prevPressed = prevViewInfo->PressedButton, pressed = vi->PressedButton;
    if (prevPressed == pressed && prevViewInfo->SelectedButton == vi->SelectedButton)
        return;
    if (prevPressed != -1 && prevPressed != pressed) {
        DoButtonUp(prevPressed);
        if (prevPressed == vi->SelectedButton)
            DoButtonClick(prevPressed);
    }
    // A down event needs a start from no pressed button; a direct change from 0 to 1 raises only
    // the up event of 0.
    if (pressed != -1 && prevPressed == -1)
        DoButtonDown(pressed);
}

// The result holds four border thicknesses, not a rectangle: Bounds (0, 0, 100, 20) with
// BorderRect (2, 2, 97, 18) gives (2, 2, 3, 2).
TRect TcxCustomEdit::GetBorderExtent() const
{
    TcxContainerViewInfo* vi = ViewInfo();
    if (!vi)
        return {};
    const TRect& b = vi->Bounds;
    const TRect& inner = vi->BorderRect;
    return {inner.Left - b.Left, inner.Top - b.Top, b.Right - inner.Right, b.Bottom - inner.Bottom};
}

bool TcxCustomEdit::IsDBEditPaintCopyDrawing() { return IsDBEdit() && ControlState.Contains(csPaintCopy); }

void TcxCustomEdit::Paint()
{
    // No editor of this system is data-storage bound, so the copy drawing of a data-aware
    // control never applies: the editor paints its own view info.
    TcxContainer::Paint();
}

// ---- auto size and anchors --------------------------------------------------------------------------

bool TcxCustomEdit::CanAutoSize() const { return autoSize_ && !isInplace_; }

bool TcxCustomEdit::CanAutoWidth() { return ActiveProperties()->ButtonsViewStyle() == bvsButtonsAutoWidth; }

bool TcxCustomEdit::IsAutoWidth()
{
    // With the other alignments the width is not the editor's own to choose, so it is not fitted
    // to the content.
    return CanAutoSize() && CanAutoWidth() && (Align == alNone || Align == alLeft || Align == alRight);
}

void TcxCustomEdit::SetEditAutoSize(bool value)
{
    if (value == autoSize_ || isInplace_)
        return;
    autoSize_ = value;
    DoAutoSizeChanged();
    // SetSize measures only when a window exists, hence CheckHandle first. Switching off takes no
    // new measurement here.
    if (value) {
        CheckHandle();
        SetSize();
        ShortRefreshContainer(false);
    }
}

void TcxCustomEdit::FillSizeProperties(TcxEditSizeProperties& sizeProperties)
{
    sizeProperties = DefaultcxEditSizeProperties;
    sizeProperties.MaxLineCount = 1;
    sizeProperties.Width = IsAutoWidth() ? cxEditAnchorNotSet : Width();
}

// Both parameters are in-out: a dimension that is not automatic keeps the value the caller passed.
void TcxCustomEdit::InternalCanResize(int& newWidth, int& newHeight)
{
    if (!CanAutoSize())
        return;
    TcxEditSizeProperties sizeProperties;
    FillSizeProperties(sizeProperties);
    std::unique_ptr<TcxCustomEditViewData> viewData(CreateViewData());
    TcxScreenCanvas* canvas = cxScreenCanvas();
    // An auto-width editor is measured on a layout of its own at unbounded width: its current
    // layout, squeezed to a narrow width, has no room for the buttons and would keep it narrow.
    const TSize size =
        viewData->GetEditSize(canvas, GetEditValue(), sizeProperties, IsAutoWidth() ? nullptr : EditViewInfo());
    canvas->Dormant();
    if (IsAutoWidth())
        newWidth = size.cx;
    // Left, right, client and custom alignment keep the requested height; the rest take the
    // measured one.
    if (Align != alLeft && Align != alRight && Align != alClient && Align != alCustom)
        newHeight = size.cy;
}

// Never refuses a resize, it only corrects the numbers. While loading or destroying, or without
// properties, they pass through unchanged.
bool TcxCustomEdit::CanResize(int& newWidth, int& newHeight)
{
    if (!IsLoading() && properties_ && !IsDestroying())
        InternalCanResize(newWidth, newHeight);
    return true;
}

void TcxCustomEdit::SetBounds(int left, int top, int width, int height)
{
    // CanResize rewrites the local width and height, so the base class receives the corrected
    // values.
    if (CanResize(width, height))
        TcxContainer::SetBounds(left, top, width, height);
}

void TcxCustomEdit::SetSize()
{
    if (!HandleAllocated() || IsDestroying() || !properties_) {
        TcxContainer::SetSize();
        return;
    }
    int w = Width(), h = GetHeight();
    InternalCanResize(w, h);
    int left = Left(), top = Top();
    if (UseAnchors() && IsAutoWidth()) {
        // The anchor is taken from the old bounds before the new width applies, which keeps the
        // right edge or centre in place: Left 100 and Width 80 give a right anchor of 180, and a
        // new width of 60 moves Left to 120. An anchor that was just read must not be overwritten
        // this way, so sizeOnLoad_ skips the step once.
        if (!sizeOnLoad_)
            CalculateAnchors();
        sizeOnLoad_ = false;
        const TcxEditAlignment* alignment = ActiveProperties()->Alignment();
        if (UseAnchorX() && anchorX_ != cxEditAnchorNotSet)
            left = alignment->Horz() == taCenter ? anchorX_ - Half(w) : anchorX_ - w;
        if (UseAnchorY() && anchorY_ != cxEditAnchorNotSet)
            top = alignment->Vert() == taVCenter ? anchorY_ - Half(h) : anchorY_ - h;
    }
    if (left != Left() || top != Top() || w != Width() || h != Height())
        SetBounds(left, top, w, h);
    AdjustInnerEditPosition();
}

void TcxCustomEdit::CalculateAnchors()
{
    if (IsLoading() || ComponentState().Contains(csReading) || !properties_)
        return;
    TcxEditAlignment* alignment = ActiveProperties()->Alignment();
    // Half must round the same way here and in SetSize. Left 10 and Width 5 give a centre anchor
    // of 13, and 13 - 3 leads back to 10, so repeated sizing does not make the editor drift.
    if (UseAnchorX())
        anchorX_ = alignment->Horz() == taCenter ? Left() + Half(Width()) : Left() + Width();
    if (UseAnchorY())
        anchorY_ = alignment->Vert() == taVCenter ? Top() + Half(Height()) : Top() + Height();
}

void TcxCustomEdit::DefineProperties(TFiler* filer)
{
    TcxContainer::DefineProperties(filer);
    // Height and Width are stored only when they are not worked out from the content.
    filer->DefineProperty(
        "Height", [this](TReader* r) { SetHeight(r->ReadInteger()); }, [this](TWriter* w) { w->WriteInteger(GetHeight()); },
        !CanAutoSize());
    filer->DefineProperty(
        "Width", [this](TReader* r) { SetWidth(r->ReadInteger()); }, [this](TWriter* w) { w->WriteInteger(Width()); },
        !(CanAutoSize() && CanAutoWidth()));
    // A read anchor places the editor, as after loading; a written one is worked out first.
    auto readAnchor = [this](int& anchor) -> TReaderProc {
        return [this, &anchor](TReader* r) {
            anchor = r->ReadInteger();
            // Without a window SetSize returns early and leaves the flag set, so the read anchor
            // survives until the first sizing that uses it.
            sizeOnLoad_ = true;
            SetSize();
        };
    };
    auto writeAnchor = [this](int& anchor) -> TWriterProc {
        return [this, &anchor](TWriter* w) {
            CalculateAnchors();
            w->WriteInteger(anchor);
        };
    };
    filer->DefineProperty("AnchorX", readAnchor(anchorX_), writeAnchor(anchorX_), UseAnchorX());
    filer->DefineProperty("AnchorY", readAnchor(anchorY_), writeAnchor(anchorY_), UseAnchorY());
}

// This getter may create the window.
int TcxCustomEdit::GetHeight()
{
    CheckHandle();
    return Height();
}

void TcxCustomEdit::CheckHandle()
{
    if (handleCreating_ || HandleAllocated() || IsDestroying() || !CanAllocateHandle(this))
        return;
    // Creating the window can ask for the height and so come back here; the flag turns that nested
    // call into a no-op.
    const FlagScope creating(handleCreating_, true, vcl::Alive(this));
    HandleNeeded();
}

void TcxCustomEdit::AdjustInnerEditPosition()
{
    if (!innerEdit_)
        return;
    // The qualified call runs the base sizing only; an unqualified one would re-enter SetSize,
    // which calls this method.
    TcxContainer::SetSize();
}

void TcxCustomEdit::CreateHandle()
{
    TcxContainer::CreateHandle();
    // If the editor already has the focus when its window is created, the inner edit has to be
    // given it.
    if (innerEdit_ && Focused())
        innerEdit_->SafelySetFocus();
}

void TcxCustomEdit::SafeSelectionFocusInnerControl()
{
    if (innerEdit_)
        innerEdit_->SafelySetFocus();
}

// ---- the inner edit's repaint lock ----------------------------------------------------------------

void TcxCustomEdit::LockInnerEditRepainting()
{
    if (!innerEdit_)
        return;
    if (innerEditRepaintLock_++ > 0)
        return;
    // The peer stops painting while the lock holds; no window procedure is swapped.
    if (vcl::TWidgetPeer* peer = innerEdit_->GetControl()->Peer()) {
        // Only the outermost lock saves the state, so nested locks cannot record the disabled
        // state as the one to restore.
        innerEditUpdatesWereEnabled_ = peer->updatesEnabled();
        peer->setUpdatesEnabled(false);
    }
}

void TcxCustomEdit::UnlockInnerEditRepainting()
{
    // Locking without an inner edit counts nothing, so the matching unlock may arrive at zero and
    // is ignored.
    if (innerEditRepaintLock_ == 0)
        return;
    if (--innerEditRepaintLock_ > 0 || !innerEdit_)
        return;
    if (vcl::TWidgetPeer* peer = innerEdit_->GetControl()->Peer())
        peer->setUpdatesEnabled(innerEditUpdatesWereEnabled_);
}

} // namespace cx
