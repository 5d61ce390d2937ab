// The shared screen and paint canvases and the painting of control trees into a canvas.
#include "toolkit/core/cxGraphicsShared.h"

#include "platform/gdi/Draw.h"
#include "platform/gdi/SysParams.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/core/cxGeometry.h"

using namespace gdi;

// ---- screen canvas ----

TScreenCanvas::~TScreenCanvas() { FreeDeviceContext(); }

// The screen's device context draws into a surface of the screen's size.
void TScreenCanvas::CreateHandle()
{
    // The surface is made once and kept across FreeDeviceContext, so after a release only the
    // device context has to be made again.
    if (!screen_)
        screen_ = std::make_unique<Surface>(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    DeviceContext = new Dc(screen_.get());
    SetHandle(DeviceContext);
}

void TScreenCanvas::FreeDeviceContext()
{
    if (!DeviceContext)
        return;
    // The canvas lets go of the handle before the context is deleted, so it never holds a pointer
    // to a freed one. The null check above makes a second call do nothing, which the destructors
    // rely on: both of them come through here.
    SetHandle(nullptr);
    delete DeviceContext;
    DeviceContext = nullptr;
    DesktopWindow = nullptr;
}

TcxScreenCanvas::TcxScreenCanvas() : TcxCanvas(new TScreenCanvas)
{
    // Keeps a typed pointer to the canvas just handed to the base, because FreeDeviceContext is
    // not reachable through TCanvas. The destructor deletes it through this pointer.
    screen_ = static_cast<TScreenCanvas*>(WrappedCanvas());
}

TcxScreenCanvas::~TcxScreenCanvas()
{
    screen_->FreeDeviceContext();
    delete screen_;
}

void TcxScreenCanvas::Dormant() { screen_->FreeDeviceContext(); }

// ---- paint canvas ----

TcxPaintCanvas::TcxPaintCanvas() : TcxCanvas(new TCanvas) { internal_.reset(WrappedCanvas()); }

TcxPaintCanvas::~TcxPaintCanvas()
{
    // Levels still open are unwound here, so that device contexts passed in get their state back
    // and the wrapper returns to its own canvas before internal_ is released.
    while (paintDepth_ > 0)
        EndPaint();
}

void TcxPaintCanvas::BeginPaint(HDC dc)
{
    TcxPaintCanvasState state;
    TCanvas* canvas = WrappedCanvas();
    // State is saved only when there is a handle to return to. EndPaint repeats the test once the
    // previous handle is back, which keeps SaveState and RestoreState paired.
    if (canvas->HandleAllocated()) {
        SaveState();
        state.PreviousHandle = canvas->GetHandle();
    }
    state.PaintDC = dc;
    // Must come before SynchronizeObjects and SetHandle, so that whatever they or the painting
    // change in the context is undone by RestoreDC.
    state.PaintDCSaveIndex = dc ? gdi::SaveDC(*dc) : 0;
    paintStates_.push_back(state);
    SynchronizeObjects(dc);
    canvas->SetHandle(dc);
    ++paintDepth_;
}

void TcxPaintCanvas::BeginPaint(TCanvas* canvas)
{
    TcxPaintCanvasState state;
    // A non-null PreviousCanvas also marks the level as a canvas one; EndPaint picks its branch by
    // it.
    state.PreviousCanvas = WrappedCanvas();
    paintStates_.push_back(state);
    // The switch comes first, so the clip and state saved next are those of the new canvas.
    // EndPaint undoes the three steps in reverse.
    SetCanvas(canvas);
    SaveClipRegion();
    SaveState();
    ++paintDepth_;
}

void TcxPaintCanvas::EndPaint()
{
    if (paintDepth_ <= 0)
        return;
    // Lowering the depth first turns it into the index of the innermost level: with two levels
    // open it becomes 1, entry 1 is undone and the list shrinks to one entry.
    --paintDepth_;
    const TcxPaintCanvasState state = paintStates_[size_t(paintDepth_)];
    if (state.PreviousCanvas) {
        RestoreState();
        RestoreClipRegion();
        SetCanvas(state.PreviousCanvas);
    } else {
        WrappedCanvas()->SetHandle(state.PreviousHandle);
        if (state.PaintDC)
            gdi::RestoreDC(*state.PaintDC, state.PaintDCSaveIndex);
        if (WrappedCanvas()->HandleAllocated())
            RestoreState();
    }
    paintStates_.resize(size_t(paintDepth_));
}

// ---- shared instances ----

namespace {
std::unique_ptr<TcxScreenCanvas> screenCanvasSingleton;
std::unique_ptr<TcxPaintCanvas> paintCanvasSingleton;
// Tells "not created yet" from "shut down", since the pointers are null in both cases.
bool unitFinalized = false;
} // namespace

TcxScreenCanvas* cxScreenCanvas()
{
    if (!screenCanvasSingleton && !unitFinalized)
        screenCanvasSingleton = std::make_unique<TcxScreenCanvas>();
    return screenCanvasSingleton.get();
}

TcxPaintCanvas* cxPaintCanvas()
{
    if (!paintCanvasSingleton && !unitFinalized)
        paintCanvasSingleton = std::make_unique<TcxPaintCanvas>();
    return paintCanvasSingleton.get();
}

void cxGraphicsSharedUnit::Initialize() { unitFinalized = false; }

void cxGraphicsSharedUnit::Finalize()
{
    // Set before the resets, so a request arriving while the canvases are being destroyed gets
    // null instead of a new instance.
    unitFinalized = true;
    screenCanvasSingleton.reset();
    paintCanvasSingleton.reset();
}

// ---- painting control trees ----

namespace {

// The window edge of a control painted with its non-client part: sunken for a client edge, a
// mono line for a border; drawn unless the control's helper refuses. The edge's inside then
// clips what follows and becomes the origin.
void PaintWindowEdge(TWinControl* control, TcxCanvas* canvas, int dx, int dy)
{
    if (auto* helper = dynamic_cast<IcxPaintControlsHelper*>(control); helper && !helper->AllowDrawEdgesAndBorders())
        return;
    unsigned edge = 0, flags = 0;
    if (control->WindowExStyle() & WS_EX_CLIENTEDGE) {
        edge = EDGE_SUNKEN;
        flags = BF_RECT | BF_ADJUST;
    } else if (control->WindowStyle() & WS_BORDER) {
        edge = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
        flags = BF_RECT | BF_ADJUST | BF_MONO;
    } else {
        return;
    }
    const TRect bounds = control->BoundsRect();
    // The edge rectangle in the control's client coordinates. For a child at Left 10 whose client
    // origin lies at 12 in the parent, the left side is 10 - 12 = -2; BF_ADJUST then lets DrawEdge
    // shrink r past the two-pixel sunken edge, to 0.
    TRect r = cx::cxRectOffset({0, 0, bounds.Width(), bounds.Height()}, bounds.Left - dx, bounds.Top - dy);
    gdi::DrawEdge(*canvas->GetHandle(), r, edge, flags);
    canvas->SetClipRegion(new TcxRegion(r), roIntersect);
    const TPoint org = canvas->GetWindowOrg();
    canvas->SetWindowOrg({org.X - r.Left, org.Y - r.Top});
}

void PaintTree(TWinControl* control, TcxCanvas* canvas, int dx, int dy, const TRect& r, bool drawNonClient,
               rtl::TList* exclusions)
{
    HDC dc = canvas->GetHandle();
    if (!RectVisible(*dc, r))
        return;
    control->ControlState.Include(csPaintCopy);
    if (drawNonClient)
        PaintWindowEdge(control, canvas, dx, dy);
    TCanvas* wrapped = canvas->WrappedCanvas();
    {
        wrapped->Lock();
        // Unlocks the canvas on leaving the block, also when one of the paint messages raises.
        const vcl::UndoScope unlock(vcl::Unwatched(), [wrapped] { wrapped->Unlock(); });
        canvas->SaveClipRegion();
        if (control->HandleAllocated()) {
            gdi::Region windowRegion;
            const int kind = control->GetWindowRgn(windowRegion);
            // Any other result, an empty region or an error for a window without one, leaves the
            // clip as it is.
            if (kind == SIMPLEREGION || kind == COMPLEXREGION)
                canvas->SetClipRegion(new TcxRegion(new gdi::Region(windowRegion)), roIntersect);
        }
        canvas->SetClipRegion(new TcxRegion(r), roIntersect);
        // Background first, then content. The messages carry the target context, so the control
        // draws there instead of on its window.
        control->Perform(WM_ERASEBKGND, WPARAM(dc), LPARAM(dc));
        control->Perform(WM_PAINT, WPARAM(dc), 0);
        // The window region and r limit only this control's own erase and paint; each child below
        // brings its own rectangle.
        canvas->RestoreClipRegion();
    }
    for (int i = 0; i < control->ControlCount(); ++i) {
        TControl* child = control->Controls(i);
        // Stops the loop rather than skipping one child: with A, B, C from the bottom up and B
        // excluded, only A is painted. The test precedes the windowed and visible checks, so an
        // excluded child ends the loop whatever its kind.
        if (exclusions && exclusions->IndexOf(child) >= 0)
            break;
        auto* windowed = dynamic_cast<TWinControl*>(child);
        if (!windowed || !windowed->Visible())
            continue;
        // The child's client origin in this control's client coordinates. Going through the screen
        // takes the child's own edge into account, which its bounds alone would not.
        const TPoint p = control->ScreenToClient(windowed->ClientToScreen({0, 0}));
        cxPaintControlTo(windowed, canvas, p.X, p.Y, cx::cxRectOffset(windowed->BoundsRect(), p, false), true,
                         exclusions);
    }
}

} // namespace

void cxPaintControlTo(TWinControl* control, TcxCanvas* canvas, int dx, int dy, const TRect& r, bool drawNonClient,
                      rtl::TList* exclusions)
{
    if (!control || !canvas || control->ComponentState().Contains(rtl::csDestroying))
        return;
    HDC dc = canvas->GetHandle();
    if (!dc)
        return;
    // Saved before the origin moves, so that RestoreDC brings back the origin and any clipping
    // done while painting.
    const int saved = SaveDC(*dc);
    const TPoint org = canvas->GetWindowOrg();
    // Lowering the window origin moves the output the other way: with origin 0 and dx 12 it
    // becomes -12, and the control's x = 0 lands at 12.
    canvas->SetWindowOrg({org.X - dx, org.Y - dy});
    // The device context is the canvas's and goes back whatever became of the control.
    const vcl::UndoScope restoreDC(vcl::Unwatched(), [dc, saved] { RestoreDC(*dc, saved); });
    const vcl::UndoScope uncopy(control, [control] { control->ControlState.Exclude(csPaintCopy); });
    PaintTree(control, canvas, dx, dy, r, drawNonClient, exclusions);
}

void cxDrawTransparentControlBackground(TWinControl* control, TcxCanvas* canvas, const TRect& r, bool)
{
    if (!control || !canvas || !control->Parent())
        return;
    TWinControl* parent = control->Parent();
    // Either way the result is in the parent's client coordinates; without a window handle, the
    // corner of the bounds serves as the client origin.
    const TPoint p = control->HandleAllocated() ? parent->ScreenToClient(control->ClientToScreen({0, 0}))
                                                : TPoint{control->BoundsRect().Left, control->BoundsRect().Top};
    const TRect shifted = cx::cxRectOffset(r, p, true);
    rtl::TList exclusions;
    // Excluding the control itself ends the parent's child loop there, so neither it nor the
    // siblings above it are painted.
    exclusions.Add(control);
    // The negated corner brings the wanted part of the parent to the canvas's origin: for a
    // control at (20, 30) and r starting at (0, 0), the parent is painted at (-20, -30).
    cxPaintControlTo(parent, canvas, -shifted.Left, -shifted.Top, shifted, false, &exclusions);
}

void cxDrawTransparentControlBackground(TWinControl* control, TCanvas* canvas, const TRect& r, bool paintParent)
{
    TcxCanvas wrapper(canvas);
    cxDrawTransparentControlBackground(control, &wrapper, r, paintParent);
}

void cxDrawThemeParentBackground(TWinControl* control, TcxCanvas* canvas, const TRect& r)
{
    cxDrawTransparentControlBackground(control, canvas, r, false);
}

void cxDrawThemeParentBackground(TWinControl* control, TCanvas* canvas, const TRect& r)
{
    TcxCanvas wrapper(canvas);
    cxDrawThemeParentBackground(control, &wrapper, r);
}
