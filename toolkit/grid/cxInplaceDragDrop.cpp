// Dragging inside an editing control: auto-scrolling, the control's drag object with its floating
// picture, the insertion arrows and the drag-image helper on the thread mouse hook.
#include "toolkit/grid/cxInplaceDragDrop.h"

#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/controls/cxControlsTimers.h"

#include <algorithm>
#include <utility>

namespace cx {

// ---- auto-scrolling ------------------------------------------------------------------------------

TcxAutoScrollingObject::TcxAutoScrollingObject(TObject* owner)
    : owner_(owner)
{
    (void)ScrollTimer();
}

TcxAutoScrollingObject::~TcxAutoScrollingObject() { scrollTimer_.Free(); }

// Creates the timer on first use and returns the same one afterwards. It starts disabled with a 50
// ms interval, so nothing scrolls until Check or CheckBounds switches it on.
TcxTimer* TcxAutoScrollingObject::ScrollTimer()
{
    if (!scrollTimer_) {
        auto* timer = new TcxTimer(nullptr);
        timer->SetEnabled(false);
        timer->SetInterval(50);
        timer->SetOnTimer([this](TObject* sender) { TimerHandler(sender); });
        scrollTimer_ = timer;
    }
    return scrollTimer_;
}

// Tests the member instead of calling ScrollTimer(), so that stopping never creates a timer. The
// scroll settings are kept, and a later Check can start the timer again.
void TcxAutoScrollingObject::Stop()
{
    if (scrollTimer_)
        scrollTimer_->SetEnabled(false);
}

void TcxAutoScrollingObject::SetParams(const TRect& area, TScrollBarKind kind, int increment, TScrollCode code)
{
    ScrollArea = area;
    ScrollKind = kind;
    ScrollCode = code;
    // The direction is stored in the sign: an increment of 3 becomes -3 for scLineUp and stays 3
    // for other codes. Callers therefore pass a positive step.
    ScrollIncrement = code == scLineUp ? -increment : increment;
}

// The timer follows the pointer: it runs while p lies in ScrollArea and is disabled by the first
// check that finds p outside. The result lets CheckScrolling end its search at the first area that
// matches.
bool TcxAutoScrollingObject::Check(const TPoint& p)
{
    const bool inside = cxRectPtIn(ScrollArea, p);
    ScrollTimer()->SetEnabled(inside);
    return inside;
}

TcxControlScrollBar* TcxAutoScrollingObject::GetScrollBar(TScrollBarKind kind)
{
    TcxEditingControl* control = GetControl();
    if (!control)
        return nullptr;
    return kind == sbHorizontal ? control->HScrollBar() : control->VScrollBar();
}

// Does nothing without a control or a visible bar, so a timer tick is harmless when the owner no
// longer leads to an editing control.
void TcxAutoScrollingObject::ScrollBy(TScrollBarKind kind, TScrollCode code, int delta)
{
    TcxControlScrollBar* bar = GetScrollBar(kind);
    TcxEditingControl* control = GetControl();
    if (!bar || !control || !bar->Visible())
        return;
    int pos = bar->Position() + delta;
    // The last useful position leaves one full page in view. With Min 0, Max 99 and PageSize 10
    // the limit is 90, so moving by 5 from 88 gives 90, not 93. If the page is larger than the
    // range the limit falls below Min, and the outer max makes Min win.
    pos = std::max(bar->Min(), std::min(pos, bar->Max() - bar->PageSize() + 1));
    // At either end of the range the clamped position equals the current one, and further ticks no
    // longer call Scroll.
    if (pos != bar->Position())
        control->Scroll(kind, code, pos);
}

void TcxAutoScrollingObject::DoScrollInspectingControl() { ScrollBy(ScrollKind, ScrollCode, ScrollIncrement); }

// The owner must be a drag object whose control is an editing control. Any other owner gives null,
// which GetScrollBar and ScrollBy accept.
TcxEditingControl* TcxDragDropObjectAutoScrollingObject::GetControl()
{
    auto* object = dynamic_cast<TcxDragAndDropObject*>(Owner());
    return object ? dynamic_cast<TcxEditingControl*>(object->Control()) : nullptr;
}

TcxEditingControl* TcxControllerAutoScrollingObject::GetControl()
{
    auto* controller = dynamic_cast<TcxCustomControlController*>(Owner());
    return controller ? controller->EditingControl() : nullptr;
}

// Switches the object to scrolling when the pointer reaches or passes the edges of the area,
// rather than when it is inside it. Unlike SetParams, the increment is stored without a direction;
// DoScrollInspectingControl adds the sign for each side.
void TcxControllerAutoScrollingObject::SetBoundsParams(const TRect& area, bool checkHorz, int increment,
                                                        bool checkVert)
{
    OutsideMode = true;
    ScrollArea = area;
    WatchHorz = checkHorz;
    WatchVert = checkVert;
    ScrollIncrement = increment;
    // Sides found for the previous area must not scroll the new one, so nothing is active until
    // the next CheckBounds.
    ActiveSides = {};
}

// The edges themselves count as outside. For an area from (10, 10) to (200, 200) with both
// directions watched, X = 10 already gives nLeft, and the point (5, 300) gives nLeft and nBottom
// together, so each tick scrolls both ways. The timer runs only while at least one side is active.
bool TcxControllerAutoScrollingObject::CheckBounds(const TPoint& p)
{
    TcxNeighbors sides;
    if (WatchHorz) {
        if (p.X <= ScrollArea.Left)
            sides = sides + TcxNeighbors{nLeft};
        else if (p.X >= ScrollArea.Right)
            sides = sides + TcxNeighbors{nRight};
    }
    if (WatchVert) {
        if (p.Y <= ScrollArea.Top)
            sides = sides + TcxNeighbors{nTop};
        else if (p.Y >= ScrollArea.Bottom)
            sides = sides + TcxNeighbors{nBottom};
    }
    ActiveSides = sides;
    ScrollTimer()->SetEnabled(!sides.Empty());
    return !sides.Empty();
}

void TcxControllerAutoScrollingObject::DoScrollInspectingControl()
{
    if (!OutsideMode) {
        TcxAutoScrollingObject::DoScrollInspectingControl();
        return;
    }
    if (ActiveSides.Contains(nLeft))
        ScrollBy(sbHorizontal, scLineUp, -ScrollIncrement);
    if (ActiveSides.Contains(nTop))
        ScrollBy(sbVertical, scLineUp, -ScrollIncrement);
    if (ActiveSides.Contains(nRight))
        ScrollBy(sbHorizontal, scLineDown, ScrollIncrement);
    if (ActiveSides.Contains(nBottom))
        ScrollBy(sbVertical, scLineDown, ScrollIncrement);
}

// ---- drag objects --------------------------------------------------------------------------------

TCursor TcxBaseDragAndDropObject::GetDragAndDropCursor(bool accepted)
{
    // Without an editing control the accepted cursor falls back to crDrag.
    TcxEditingControl* control = GetEditingControl();
    return accepted ? (control ? control->DragCursor : crDrag) : crNoDrop;
}

TcxCustomControlDragAndDropObject::TcxCustomControlDragAndDropObject(TcxControl* control)
    : TcxBaseDragAndDropObject(control)
{
}

TcxCustomControlDragAndDropObject::~TcxCustomControlDragAndDropObject()
{
    for (auto& object : autoScrollObjects_)
        object->Stop();
}

TCursor TcxCustomControlDragAndDropObject::GetDragAndDropCursor(bool accepted)
{
    return accepted ? crDefault : TCursor(crcxNoDrop);
}

TcxAutoScrollingObjectClass TcxCustomControlDragAndDropObject::GetAutoScrollingObjectClass()
{
    return TcxAutoScrollingObjectClass::Of<TcxDragDropObjectAutoScrollingObject>();
}

void TcxCustomControlDragAndDropObject::AddAutoScrollingObject(const TRect& area, TScrollBarKind kind,
                                                               TScrollCode code)
{
    std::unique_ptr<TcxAutoScrollingObject> object(GetAutoScrollingObjectClass().Create(this));
    object->SetParams(area, kind, kind == sbVertical ? GetVertScrollInc() : GetHorzScrollInc(), code);
    autoScrollObjects_.push_back(std::move(object));
}

void TcxCustomControlDragAndDropObject::BeginDragAndDrop()
{
    TcxBaseDragAndDropObject::BeginDragAndDrop();
    // The picture is only prepared here. The first DragAndDrop call places it and makes it
    // visible.
    DrawDragImage();
}

// Adds the control's screen origin, the offset from the grab point and the current mouse position
// in client coordinates. With an origin of 300, a picture whose left edge was at 40 when grabbed
// at 50 (offset -10), and the mouse now at 70, the left edge goes to 360.
TPoint TcxCustomControlDragAndDropObject::ImagePosition() const
{
    return TPoint{ScreenOrigin.X + PictureOffset.X + CurMousePos.X, ScreenOrigin.Y + PictureOffset.Y + CurMousePos.Y};
}

void TcxCustomControlDragAndDropObject::DrawDragImage()
{
    TcxEditingControl* control = GetEditingControl();
    const TRect r = GetDisplayRect();
    PictureBounds = TRect{0, 0, r.Width(), r.Height()};
    floatingImage_ = std::make_unique<TcxDragImage>();
    floatingImage_->OwnerControl = control;
    floatingImage_->Init(PictureBounds, TPoint{0, 0});
    // Fixed at the grab point so that the same spot of the picture stays under the pointer for the
    // whole drag. ScreenOrigin is also read just once, so a control that moves during the drag is
    // not followed.
    PictureOffset = TPoint{r.Left - CurMousePos.X, r.Top - CurMousePos.Y};
    ScreenOrigin = control->ClientToScreen(TPoint{0, 0});
    TcxCanvas* imageCanvas = floatingImage_->Canvas();
    // The undo lambda captures org by reference, so org has to be declared before restoreOrg in
    // order to outlive it.
    TRect org = r;
    cxSetCanvasOrg(imageCanvas->WrappedCanvas(), org);
    const vcl::UndoScope restoreOrg(vcl::Unwatched(),
                                    [imageCanvas, &org] { cxSetCanvasOrg(imageCanvas->WrappedCanvas(), org); });
    TcxCustomControlPainter* painter = control->Painter();
    // The painter belongs to the control, not to this drag. Its canvas has to be put back after
    // Paint, or the control's later painting would go to the floating picture. The scopes unwind
    // in reverse order: the painter's canvas first, then the canvas origin.
    TcxCanvas* savedCanvas = painter->Canvas();
    painter->SetCanvas(imageCanvas);
    const vcl::UndoScope restoreCanvas(control, [painter, savedCanvas] { painter->SetCanvas(savedCanvas); });
    Paint();
}

void TcxCustomControlDragAndDropObject::DragAndDrop(const TPoint& p, bool& accepted)
{
    TcxBaseDragAndDropObject::DragAndDrop(p, accepted);
    if (floatingImage_) {
        // Moved before it is shown, so that the picture never appears at an old position.
        floatingImage_->MoveTo(ImagePosition());
        if (!floatingImage_->GetVisible())
            floatingImage_->Show();
    }
    CheckScrolling(p);
    // Stored after the base call, which receives accepted by reference and may change it.
    LastAccepted = accepted;
}

void TcxCustomControlDragAndDropObject::CheckScrolling(const TPoint& p)
{
    for (auto& object : autoScrollObjects_)
        if (object->Check(p))
            break;
}

void TcxCustomControlDragAndDropObject::EndDragAndDrop(bool accepted)
{
    // Scrolling stops and the picture disappears before the base class ends the drag. The picture
    // is hidden, not freed; the next DrawDragImage replaces it.
    for (auto& object : autoScrollObjects_)
        object->Stop();
    if (floatingImage_)
        floatingImage_->Hide();
    TcxBaseDragAndDropObject::EndDragAndDrop(accepted);
}

void TcxCustomControlDragAndDropObject::OwnerImageChanged()
{
    if (floatingImage_ && floatingImage_->GetVisible()) {
        floatingImage_->MoveTo(ImagePosition());
        floatingImage_->Invalidate();
    }
}

// ---- insertion arrows ----------------------------------------------------------------------------

namespace {

// Outlines as offsets from an anchor point, starting at the tip. The horz pair sits above and
// below a vertical side, pointing down and up; the vert pair sits to the left and right of a
// horizontal side, pointing right and left.
const TPoint horzFirst[7] = {{0, 0}, {-5, -6}, {-2, -6}, {-2, -9}, {3, -9}, {3, -6}, {6, -6}};
const TPoint horzSecond[7] = {{0, -1}, {6, 6}, {3, 6}, {3, 9}, {-2, 9}, {-2, 6}, {-6, 6}};
const TPoint vertFirst[7] = {{0, 0}, {-6, -6}, {-6, -2}, {-9, -2}, {-9, 3}, {-6, 3}, {-6, 6}};
const TPoint vertSecond[7] = {{0, 0}, {6, 6}, {6, 3}, {9, 3}, {9, -2}, {6, -2}, {6, -6}};

gdi::Region ArrowAt(const TPoint (&shape)[7], const TPoint& anchor)
{
    TPoint points[7];
    for (int i = 0; i < 7; ++i)
        points[i] = TPoint{anchor.X + shape[i].X, anchor.Y + shape[i].Y};
    return gdi::Region::Polygon(points, 7, ALTERNATE);
}

} // namespace

TcxPlaceArrows::TcxPlaceArrows(TColor arrowColor, TColor arrowFrameColor, TComponent* owner)
    : TcxDragImage(owner), ArrowColor(arrowColor), ArrowFrameColor(arrowFrameColor)
{
    AlphaBlend = false;
}

// Joins both arrows into one region, so a single window can show two separate shapes. For the left
// side of a rectangle from (100, 50) to (180, 70), the anchors are (100, 50) and (100, 70).
gdi::Region TcxPlaceArrows::ArrowsRegion(const TRect& r, TcxBorder side)
{
    const bool horz = side == bLeft || side == bRight;
    // The two corners of the side: top and bottom of a vertical side, left and right of a
    // horizontal one.
    const int x1 = side == bRight ? r.Right : r.Left, y1 = side == bBottom ? r.Bottom : r.Top;
    const int x2 = side == bLeft ? r.Left : r.Right, y2 = side == bTop ? r.Top : r.Bottom;
    const TPoint first{x1, y1}, second{x2, y2};
    gdi::Region a = ArrowAt(horz ? horzFirst : vertFirst, first);
    gdi::Region b = ArrowAt(horz ? horzSecond : vertSecond, second);
    gdi::Region result;
    result.Combine(a, &b, RGN_OR);
    return result;
}

// Returns false when the arrows already stand at this place and are visible, which avoids flicker
// on repeated mouse moves. After a Hide the same rectangle is drawn again, because visibility is
// part of the test.
bool TcxPlaceArrows::MoveTo(const TRect& r, TcxBorder side)
{
    HandleNeeded();
    if (r == LastRect && side == LastSide && GetVisible())
        return false;
    Hide();
    LastRect = r;
    LastSide = side;
    gdi::Region region = ArrowsRegion(r, side);
    const TRect box = region.Box();
    SetBounds(box.Left, box.Top, box.Width(), box.Height());
    // A window region is measured from the window's own corner, so the region and the rectangle
    // are both shifted by the box origin. With a box starting at (94, 41), a rectangle at (100,
    // 50) is drawn at (6, 9).
    region.Offset(-box.Left, -box.Top);
    const TRect local = cxRectOffset(r, -box.Left, -box.Top);
    Canvas()->FillRect(TRect{0, 0, box.Width(), box.Height()}, ArrowFrameColor);
    cxDrawArrows(Canvas()->WrappedCanvas(), local, side, ArrowColor, ArrowFrameColor);
    windowRegion_ = region;
    // The window receives a separate Region object, since under Win32 a region handed to
    // SetWindowRgn belongs to the system afterwards. windowRegion_ remains for this class.
    SetWindowRgn(new gdi::Region(region));
    Show();
    return true;
}

// ---- drag images of the platform drag ------------------------------------------------------------

namespace {

// State of the one drag whose images are being shown. The slot owns the helper, and
// cxFinishDragImages frees it.
struct DragImagesSlot {
    TcxEditingControl* control = nullptr;
    TcxDragImageHelper* helper = nullptr;
    HHOOK hook = nullptr;
};

DragImagesSlot& Slot()
{
    static DragImagesSlot slot;
    return slot;
}

LRESULT DragImagesMouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The next hook is called first, while Slot().hook is still valid, since a button release
    // below clears it. Its result is returned unchanged, so this hook never swallows a mouse
    // message.
    const LRESULT result = vcl::CallNextHookEx(Slot().hook, code, wParam, lParam);
    // Win32 requires a negative code to be passed on without further processing.
    if (!Slot().control || code < 0)
        return result;
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    switch (wParam) {
    case WM_MOUSEMOVE:
        if (Slot().helper && Slot().control->Dragging())
            Slot().helper->DragAndDrop(TPoint{info->ptX, info->ptY});
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        cxFinishDragImages();
        break;
    default:
        break;
    }
    return result;
}

} // namespace

// Takes ownership of the helper. Any earlier drag is finished first, so two hooks or helpers never
// share the slot.
void cxStartDragImages(TcxEditingControl* control, TcxDragImageHelper* helper)
{
    cxFinishDragImages();
    Slot().control = control;
    Slot().helper = helper;
    Slot().hook = vcl::SetWindowsHookEx(WH_MOUSE, DragImagesMouseHook);
}

// Win32 puts a newly installed hook at the front of the chain, so removing and setting it again
// makes it run before hooks added since. A late call, after the drag has ended or for another
// control, changes nothing.
void cxRaiseDragImagesHook(TcxEditingControl* control)
{
    DragImagesSlot& slot = Slot();
    if (slot.control != control || !slot.hook)
        return;
    vcl::UnhookWindowsHookEx(slot.hook);
    slot.hook = vcl::SetWindowsHookEx(WH_MOUSE, DragImagesMouseHook);
}

// May be called repeatedly: the button release in the hook and DoEndDrag can both get here, and
// the second call finds an empty slot.
void cxFinishDragImages()
{
    DragImagesSlot& slot = Slot();
    if (slot.hook)
        vcl::UnhookWindowsHookEx(slot.hook);
    // The slot is cleared even when unhooking fails.
    slot.hook = nullptr;
    slot.control = nullptr;
    // The helper is taken out of the slot before it is freed, so code that runs during its
    // destruction can neither reach it nor free it twice.
    if (TcxDragImageHelper* helper = std::exchange(slot.helper, nullptr))
        helper->Free();
}

TcxEditingControl* cxDragImagesControl() { return Slot().control; }
TcxDragImageHelper* cxDragImageHelper() { return Slot().helper; }
bool cxDragImagesHookInstalled() { return Slot().hook != nullptr; }

TcxDragImageHelper* TcxEditingControl::CreateDragImageHelper() { return new TcxDragImageHelper(this, DragStartPoint); }

void TcxEditingControl::DoStartDrag(TDragObject*& dragObject)
{
    TcxControl::DoStartDrag(dragObject);
    if (HasDragDropImages()) {
        cxStartDragImages(this, CreateDragImageHelper());
        // A message can be posted only to an existing window. Posting rather than sending lets the
        // drag finish starting before the message is handled.
        if (HandleAllocated())
            vcl::PostMessage(Handle(), cxWM_RAISEDRAGIMAGESHOOK);
    }
}

void TcxEditingControl::DoEndDrag(TObject* target, int x, int y)
{
    // The hook and picture are removed before the base class handles the end of the drag, and only
    // if the slot belongs to this control.
    if (Slot().control == this)
        cxFinishDragImages();
    TcxControl::DoEndDrag(target, x, y);
    if (!IsDestroying())
        Controller()->EndDrag(target, x, y);
}

void TcxEditingControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    TcxControl::DragOver(source, x, y, state, accept);
    Controller()->DragOver(source, x, y, state, accept);
}

void TcxEditingControl::BeginDragAndDrop()
{
    // The controller goes first so that the open editor is dealt with before the drag starts. If
    // closing it raises anything but EAbort, the base call is never reached. EndDragAndDrop uses
    // the reverse order.
    Controller()->BeginDragAndDrop();
    TcxControl::BeginDragAndDrop();
}

void TcxEditingControl::EndDragAndDrop(bool accepted)
{
    TcxControl::EndDragAndDrop(accepted);
    Controller()->EndDragAndDrop(accepted);
}

// --- the controller's drag hooks ---

void TcxCustomControlController::DragOver(TObject*, int, int, TDragState state, bool&)
{
    // Once, as the drag comes in: an editor that refuses its value stays open (and says so once).
    if (state == dsDragEnter)
        HideEditForDrag();
}

void TcxCustomControlController::BeginDragAndDrop() { HideEditForDrag(); }

void TcxCustomControlController::HideEditForDrag()
{
    try {
        EditingController()->HideEdit(true);
    } catch (const EAbort&) {
        // The editor refused its value silently: it stays open.
    }
}

void TcxCustomControlController::EndDrag(TObject*, int x, int y)
{
    // The hit test is refreshed for the drop point before an editor is shown again.
    HitTestController()->ReCalculate(TPoint{x, y});
    if (EditorOpenBeforePress || GetAlwaysShowEditor())
        EditingController()->ShowEdit(nullptr);
}

void TcxCustomControlController::EndDragAndDrop(bool)
{
    // The editor is checked only once the control has left the drag state; the base EndDragAndDrop
    // has already run by then.
    if (EditingControl()->DragAndDropState() == ddsNone)
        CheckEdit();
}

TcxDragImageHelper::TcxDragImageHelper(TcxEditingControl* control, const TPoint& dragPos)
    : StartPoint(dragPos), sourceControl_(control)
{
    InitDragImage();
}

// Clears the slot when the helper is destroyed other than through cxFinishDragImages. The mouse
// hook tests for a null helper, so it then skips the picture instead of using a dead pointer.
TcxDragImageHelper::~TcxDragImageHelper()
{
    if (DragImageVisible)
        Hide();
    if (Slot().helper == this)
        Slot().helper = nullptr;
}

TRect TcxDragImageHelper::GetDisplayRect() { return sourceControl_->DragDropImageDisplayRect(); }

void TcxDragImageHelper::InitDragImage()
{
    const TRect r = GetDisplayRect();
    ImageBounds = TRect{0, 0, r.Width(), r.Height()};
    // StartPoint and the display rectangle must share one coordinate system. Only their difference
    // is kept, so it can be added directly to the hook's screen positions: a left edge of 20 and a
    // start at 25 give -5, and a pointer at 400 puts the picture at 395.
    PictureOffset = TPoint{r.Left - StartPoint.X, r.Top - StartPoint.Y};
    floatingImage_ = std::make_unique<TcxDragImage>();
    floatingImage_->OwnerControl = sourceControl_;
    floatingImage_->Init(ImageBounds, TPoint{0, 0});
    sourceControl_->DrawDragDropImage(floatingImage_->Image(), floatingImage_->Canvas());
}

void TcxDragImageHelper::DragAndDrop(const TPoint& p)
{
    ImagePos = TPoint{p.X + PictureOffset.X, p.Y + PictureOffset.Y};
    DrawImage(ImagePos);
}

void TcxDragImageHelper::DrawImage(const TPoint& p)
{
    floatingImage_->MoveTo(p);
    if (!DragImageVisible)
        Show();
}

// Uses ImagePos, so DragAndDrop has to set it before the first showing. DragImageVisible keeps
// later moves from showing the picture again.
void TcxDragImageHelper::Show()
{
    floatingImage_->MoveTo(ImagePos);
    floatingImage_->Show();
    DragImageVisible = true;
}

void TcxDragImageHelper::Hide()
{
    floatingImage_->Hide();
    DragImageVisible = false;
}

} // namespace cx
