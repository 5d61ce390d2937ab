/*
 * Checks the canvases that are shared or lent out, and the painting of control trees into a
 * canvas. The first tests follow the shared instances from creation to shutdown and the paint
 * canvas through nested BeginPaint and EndPaint levels, each of which must give back the state it
 * found. The later ones paint small trees of coloured controls with cxPaintControlTo and read
 * single pixels to see which control won. White bitmaps serve as targets, so an untouched pixel
 * reads FFFFFF.
 */
#include "toolkit/core/cxGraphicsShared.h"

#include "platform/gdi/Region.h"
#include "tests/platform/vcl/VclTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A white 24-bit square to paint on. The surface orders its channels differently from TColor, so
// expected colours go through gdi::ColorToPixel; white is the same both ways and is compared
// directly.
struct SharedSurface {
    TBitmap bitmap;
    explicit SharedSurface(int size = 40)
    {
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(size, size);
        bitmap.Canvas()->Brush()->SetColor(clWhite);
        bitmap.Canvas()->FillRect({0, 0, size, size});
    }
    // The mask drops the top byte, which carries no colour.
    std::uint32_t At(int x, int y) const { return bitmap.Surface().Pixel(x, y) & 0xFFFFFFu; }
};

TEST(cxSharedCanvases, OneInstanceEachUntilShutDown)
{
    TcxScreenCanvas* screen = cxScreenCanvas();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(cxScreenCanvas(), screen);
    EXPECT_EQ(cxPaintCanvas(), cxPaintCanvas());
    // After this the getters return null, and the pointer held in screen must not be used again.
    cxGraphicsSharedUnit::Finalize();
    EXPECT_EQ(cxScreenCanvas(), nullptr);
    EXPECT_EQ(cxPaintCanvas(), nullptr);
    // Needed for more than the last check: later code in the same process would otherwise find no
    // shared canvases.
    cxGraphicsSharedUnit::Initialize();
    EXPECT_NE(cxScreenCanvas(), nullptr);
}

TEST(cxSharedCanvases, ScreenCanvasGivesItsContextBackWhenDormant)
{
    TcxScreenCanvas screen;
    // Creating the canvas takes no device context; the first measurement below does, and Dormant
    // hands it back.
    EXPECT_FALSE(screen.WrappedCanvas()->HandleAllocated());
    EXPECT_GT(screen.TextExtent("Wg").cy, 0);
    EXPECT_TRUE(screen.WrappedCanvas()->HandleAllocated());
    screen.Dormant();
    EXPECT_FALSE(screen.WrappedCanvas()->HandleAllocated());
    screen.Dormant(); // nothing held: nothing to do
    EXPECT_NE(screen.GetHandle(), nullptr); // taken again on the next use
}

TEST(cxPaintCanvas, EndPaintWithoutBeginPaintDoesNothing)
{
    TcxPaintCanvas canvas;
    TCanvas* internal = canvas.WrappedCanvas();
    // With no open level there is nothing to restore, so the depth stays at 0 instead of going
    // negative.
    canvas.EndPaint();
    EXPECT_EQ(canvas.PaintDepth(), 0);
    EXPECT_EQ(canvas.WrappedCanvas(), internal);
}

TEST(cxPaintCanvas, DeviceContextLevelOnACanvasWithoutHandleLeavesNone)
{
    SharedSurface s;
    HDC dc = s.bitmap.Canvas()->GetHandle();
    // BeginPaint and EndPaint must balance their saves on a context they merely borrow, so the
    // depth is noted first.
    const int depthBefore = dc->SaveDepth();
    TcxPaintCanvas canvas;
    canvas.BeginPaint(dc);
    EXPECT_TRUE(canvas.HandleValid());
    EXPECT_EQ(canvas.GetHandle(), dc);
    // Logical (5,5) now falls on device (0,0), so the fill from 5 to 10 lands on pixels 0 to 4.
    canvas.SetWindowOrg({5, 5});
    canvas.FillRect({5, 5, 10, 10}, clRed);
    canvas.EndPaint();
    // The canvas had no handle before the level, so it must not keep the borrowed one afterwards.
    EXPECT_FALSE(canvas.HandleValid());
    EXPECT_EQ(dc->SaveDepth(), depthBefore);
    EXPECT_EQ(gdi::GetPixel(*dc, 0, 0), 0x0000FFu); // drawn at the moved origin
    EXPECT_EQ(dc->S().windowOrg, (TPoint{0, 0}));  // the context's state came back
}

TEST(cxPaintCanvas, LevelsNestAndMixBothForms)
{
    SharedSurface outer, inner;
    TcxPaintCanvas canvas;
    TCanvas* internal = canvas.WrappedCanvas();

    // Level 1: a canvas; level 2: a device context; level 3: another canvas.
    outer.bitmap.Canvas()->Brush()->SetColor(clBlue);
    // A canvas level swaps the wrapped canvas itself, while a device context level keeps that
    // canvas and changes just its handle, as the checks after level 3 show.
    canvas.BeginPaint(outer.bitmap.Canvas());
    EXPECT_EQ(canvas.WrappedCanvas(), outer.bitmap.Canvas());
    canvas.IntersectClipRect({0, 0, 10, 10});
    // Changes the brush of the outer bitmap's own canvas; the blue set before the level must
    // return when it ends.
    canvas.GetBrush()->SetColor(clRed);

    HDC innerDc = inner.bitmap.Canvas()->GetHandle();
    canvas.BeginPaint(innerDc);
    EXPECT_EQ(canvas.GetHandle(), innerDc);
    // Set on the inner context, so it has to be gone from there once level 2 closes.
    canvas.SetWindowOrg({-3, -3});

    SharedSurface third;
    canvas.BeginPaint(third.bitmap.Canvas());
    EXPECT_EQ(canvas.PaintDepth(), 3);
    // This colour belongs to the third canvas. Red must still be found on the first one after both
    // inner levels have closed.
    canvas.GetBrush()->SetColor(clLime);
    canvas.EndPaint();
    EXPECT_EQ(canvas.WrappedCanvas(), outer.bitmap.Canvas());
    EXPECT_EQ(canvas.GetHandle(), innerDc);

    canvas.EndPaint();
    EXPECT_EQ(innerDc->S().windowOrg, (TPoint{0, 0}));
    // Back on the first canvas, with its handle, its brush as set inside the level.
    EXPECT_EQ(canvas.GetHandle(), outer.bitmap.Canvas()->GetHandle());
    EXPECT_EQ(canvas.GetBrush()->GetColor(), clRed);
    // The fill asks for 40 by 40 but the clip from level 1 still holds, so (5,5) turns red and
    // (20,20) stays white.
    canvas.FillRect({0, 0, 40, 40}, clRed);
    EXPECT_EQ(outer.At(5, 5), gdi::ColorToPixel(0x0000FF));
    EXPECT_EQ(outer.At(20, 20), 0xFFFFFFu); // still clipped inside the level

    canvas.EndPaint();
    EXPECT_EQ(canvas.PaintDepth(), 0);
    EXPECT_EQ(canvas.WrappedCanvas(), internal);
    // The canvas got its brush and clip back.
    EXPECT_EQ(outer.bitmap.Canvas()->Brush()->GetColor(), clBlue);
    // A second full fill proves both restores at once: it is blue, and it reaches (20,20) outside
    // the old clip.
    outer.bitmap.Canvas()->FillRect({0, 0, 40, 40});
    EXPECT_EQ(outer.At(20, 20), gdi::ColorToPixel(0xFF0000));
}

// A control that fills itself with its colour.
class TFilled : public TCustomControl {
public:
    // Created without an owner, so whoever makes one has to free it. Without a parent it stays a
    // top-level control.
    TFilled(TWinControl* parent, const TRect& bounds, TColor color) : TCustomControl(nullptr)
    {
        SetBoundsRect(bounds);
        SetColor(color);
        if (parent)
            SetParent(parent);
    }
    // Counts Paint calls, which tells a control that was skipped from one that was painted over.
    int paints = 0;

protected:
    void Paint() override
    {
        ++paints;
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(GetClientRect());
    }
};

// A red parent with a blue child at 15..25 and a lime child at 20..30. They overlap at 20..25,
// where lime wins because it was added later.
struct Tree {
    std::unique_ptr<TFilled> parent;
    TFilled *below, *above;
    Tree()
    {
        parent = std::make_unique<TFilled>(nullptr, TRect{0, 0, 40, 40}, clRed);
        below = new TFilled(parent.get(), {15, 15, 25, 25}, clBlue);
        above = new TFilled(parent.get(), {20, 20, 30, 30}, clLime);
    }
    ~Tree()
    {
        // The children have no owner and are freed here, before the parent member is destroyed.
        above->Free();
        below->Free();
    }
};

TEST(cxPaintControlTo, PaintsTheTreeAndStopsAtTheFirstExclusion)
{
    Tree tree;
    SharedSurface all;
    TcxCanvas canvas(all.bitmap.Canvas());
    cxPaintControlTo(tree.parent.get(), &canvas, 0, 0, {0, 0, 40, 40}, false, nullptr);
    EXPECT_EQ(all.At(2, 2), gdi::ColorToPixel(0x0000FF));
    EXPECT_EQ(all.At(16, 16), gdi::ColorToPixel(0xFF0000));
    EXPECT_EQ(all.At(22, 22), gdi::ColorToPixel(0x00FF00));
    // The paint-copy flag must not stay set on the control once painting is over.
    EXPECT_FALSE(tree.parent->ControlState.Contains(csPaintCopy));

    SharedSurface cut;
    TcxCanvas cutCanvas(cut.bitmap.Canvas());
    rtl::TList exclusions;
    // An excluded child ends the walk instead of just being left out: lime comes after blue, so it
    // is not painted either and its count stays at 1 from the first pass.
    exclusions.Add(tree.below);
    cxPaintControlTo(tree.parent.get(), &cutCanvas, 0, 0, {0, 0, 40, 40}, false, &exclusions);
    EXPECT_EQ(cut.At(16, 16), gdi::ColorToPixel(0x0000FF)); // the parent shows through
    EXPECT_EQ(cut.At(27, 27), gdi::ColorToPixel(0x0000FF)); // the child above is never painted
    EXPECT_EQ(tree.above->paints, 1);
}

TEST(cxPaintControlTo, TransparentBackgroundIsWhatLiesUnderTheControl)
{
    Tree tree;
    SharedSurface under(10);
    // Canvas (0,0) matches (20,20) in the parent. (6,6) is therefore (26,26), past the blue
    // child's edge at 25, and shows the red parent.
    cxDrawTransparentControlBackground(tree.above, under.bitmap.Canvas(), {0, 0, 10, 10});
    EXPECT_EQ(under.At(0, 0), gdi::ColorToPixel(0xFF0000));  // the sibling below at (20, 20)
    EXPECT_EQ(under.At(6, 6), gdi::ColorToPixel(0x0000FF));  // the parent
    // The control asking for its background must not be painted into it.
    EXPECT_EQ(tree.above->paints, 0);

    SharedSurface none(10);
    cxDrawThemeParentBackground(tree.parent.get(), none.bitmap.Canvas(), {0, 0, 10, 10});
    EXPECT_EQ(none.At(5, 5), 0xFFFFFFu); // no parent: nothing drawn
}

// A control with a client edge and a window region when asked, and the paint helper; it notes
// whether the canvas being painted into was locked while it painted.
class TEdged : public TFilled, public IcxPaintControlsHelper {
public:
    TEdged(TWinControl* parent, const TRect& bounds, TColor color, bool edge)
        : TFilled(parent, bounds, color), edge_(edge)
    {
    }
    // The answer given to the painter when it asks whether edges may be drawn.
    bool allowEdges = true;
    TCanvas* target = nullptr;
    // Stays -1 until Paint runs with a target set, so "not painted" differs from "painted
    // unlocked", which would be 0.
    int lockedWhilePainting = -1;
    bool AllowDrawEdgesAndBorders() override { return allowEdges; }

protected:
    void CreateParams(TCreateParams& params) override
    {
        // The base class fills the parameters first; the edge style is then added to its result.
        TFilled::CreateParams(params);
        if (edge_)
            params.ExStyle |= WS_EX_CLIENTEDGE;
    }
    void Paint() override
    {
        if (target)
            lockedWhilePainting = target->LockCount();
        TFilled::Paint();
    }

private:
    bool edge_;
};

TEST(cxPaintControlTo, DrawsTheWindowEdgeKeepsTheWindowRegionAndLocksTheCanvas)
{
    EnsureVclApp();
    const std::uint32_t shadow = gdi::ColorToPixel(ColorToRGB(clBtnShadow));
    for (bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        rtl::UniqueObject<TFilled> parent(new TFilled(nullptr, TRect{0, 0, 40, 40}, clRed));
        auto* edged = new TEdged(parent.get(), {10, 10, 30, 30}, clBlue, true);
        edged->allowEdges = allow;
        // Creating the handle runs CreateParams, so the edge style exists from here on and the
        // painter can find it.
        edged->HandleNeeded();
        ASSERT_TRUE(edged->WindowExStyle() & WS_EX_CLIENTEDGE);
        SharedSurface s;
        TcxCanvas canvas(s.bitmap.Canvas());
        edged->target = s.bitmap.Canvas();
        cxPaintControlTo(parent.get(), &canvas, 0, 0, {0, 0, 40, 40}, false, nullptr);
        // The sunken edge's outer shadow line around the child, unless the child refuses it.
        EXPECT_EQ(s.At(10, 20) == shadow, allow);
        EXPECT_EQ(s.At(20, 20), gdi::ColorToPixel(ColorToRGB(clBlue)));
        // Locked once while the child paints, and fully released after the call.
        EXPECT_EQ(edged->lockedWhilePainting, 1);
        EXPECT_EQ(s.bitmap.Canvas()->LockCount(), 0);
        // Freed before the parent goes out of scope at the end of the pass.
        edged->Free();
    }

    // A window region limits what the control paints; the parent shows outside it.
    rtl::UniqueObject<TFilled> parent(new TFilled(nullptr, TRect{0, 0, 40, 40}, clRed));
    auto* round = new TEdged(parent.get(), {10, 10, 30, 30}, clBlue, false);
    round->HandleNeeded();
    // The region is in window coordinates, a circle of radius 10 around (10,10). The control takes
    // the object over, so the test does not delete it.
    round->SetWindowRgn(new gdi::Region(gdi::Region::Ellipse({0, 0, 20, 20})));
    gdi::Region region;
    EXPECT_EQ(round->GetWindowRgn(region), COMPLEXREGION);
    SharedSurface s;
    TcxCanvas canvas(s.bitmap.Canvas());
    cxPaintControlTo(parent.get(), &canvas, 0, 0, {0, 0, 40, 40}, true, nullptr);
    EXPECT_EQ(s.At(20, 20), gdi::ColorToPixel(ColorToRGB(clBlue)));
    // This is (1,1) inside the window, about 12.7 from the circle's centre and so outside it: the
    // parent's red remains.
    EXPECT_EQ(s.At(11, 11), gdi::ColorToPixel(ColorToRGB(clRed)));
    // Null removes the region, and asking for it then reports RGN_ERROR.
    round->SetWindowRgn(nullptr);
    EXPECT_EQ(round->GetWindowRgn(region), RGN_ERROR);
    round->Free();
}

} // namespace
