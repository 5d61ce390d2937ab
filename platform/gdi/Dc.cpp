/*
 * Holds the state a device context draws with and works out which device pixels a rectangle may
 * touch. The setters swap one field of the current state and return its former value; saving
 * pushes a copy of the whole state, clip included, and restoring brings one back. Logical
 * rectangles are shifted by the combined origin, then cut to the surface and to the clip region if
 * one is set.
 */
#include "platform/gdi/Dc.h"

#include <algorithm>
#include <utility>

namespace gdi {

int Dc::Save()
{
    saved_.push_back(state_);
    return int(saved_.size());
}

bool Dc::Restore(int index)
{
    int depth = int(saved_.size());
    // A negative index counts back from the top: with three saves, -1 becomes 3 and -3 becomes 1,
    // while -4 becomes 0 and fails below.
    if (index < 0)
        index = depth + 1 + index;
    if (index <= 0 || index > depth)
        return false;
    // The saved states above the restored one are dropped with it: restoring 1 of 3 leaves an
    // empty stack. The entry can be moved from because the resize removes it.
    state_ = std::move(saved_[size_t(index - 1)]);
    saved_.resize(size_t(index - 1));
    return true;
}

TPoint Dc::Origin() const
{
    return {state_.viewportOrg.X - state_.windowOrg.X, state_.viewportOrg.Y - state_.windowOrg.Y};
}

TPoint Dc::ToDevice(TPoint p) const
{
    TPoint o = Origin();
    return {p.X + o.X, p.Y + o.Y};
}

TRect Dc::ToDevice(const TRect& r) const
{
    TPoint o = Origin();
    return {r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y};
}

Region Dc::DrawableArea() const
{
    Region area(target_ ? target_->Bounds() : TRect{});
    if (state_.clip)
        area.Combine(area, &*state_.clip, RGN_AND);
    return area;
}

std::vector<TRect> Dc::ClipRects(const TRect& logical) const
{
    return DeviceClipRects(ToDevice(logical));
}

std::vector<TRect> Dc::DeviceClipRects(const TRect& device) const
{
    // Within the surface first: without a clip region that is the whole answer, and no region
    // needs to be built for it.
    const TRect bounds = target_ ? target_->Bounds() : TRect{};
    const TRect r{std::max(device.Left, bounds.Left), std::max(device.Top, bounds.Top),
                  std::min(device.Right, bounds.Right), std::min(device.Bottom, bounds.Bottom)};
    // Also catches a rectangle passed with its edges swapped, which yields no rectangles and is
    // not normalised.
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return {};
    if (!state_.clip)
        return {r};
    Region area(r);
    area.Combine(area, &*state_.clip, RGN_AND);
    return area.Rects();
}

COLORREF SetTextColor(Dc& dc, COLORREF c) { return std::exchange(dc.S().textColor, c); }
COLORREF SetBkColor(Dc& dc, COLORREF c) { return std::exchange(dc.S().bkColor, c); }
int SetBkMode(Dc& dc, int mode) { return std::exchange(dc.S().bkMode, mode); }
int SetROP2(Dc& dc, int rop2)
{
    // Out-of-range modes leave the state untouched; 0 tells the caller so.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    return std::exchange(dc.S().rop2, rop2);
}
int GetROP2(const Dc& dc) { return dc.S().rop2; }
int SetStretchBltMode(Dc& dc, int mode) { return std::exchange(dc.S().stretchMode, mode); }
TPoint SetViewportOrgEx(Dc& dc, int x, int y) { return std::exchange(dc.S().viewportOrg, TPoint{x, y}); }
TPoint SetWindowOrgEx(Dc& dc, int x, int y) { return std::exchange(dc.S().windowOrg, TPoint{x, y}); }
TPoint SetBrushOrgEx(Dc& dc, int x, int y) { return std::exchange(dc.S().brushOrg, TPoint{x, y}); }
Pen SelectPen(Dc& dc, const Pen& pen) { return std::exchange(dc.S().pen, pen); }
Brush SelectBrush(Dc& dc, const Brush& brush) { return std::exchange(dc.S().brush, brush); }
Font SelectFont(Dc& dc, const Font& font) { return std::exchange(dc.S().font, font); }
int SaveDC(Dc& dc) { return dc.Save(); }
bool RestoreDC(Dc& dc, int index) { return dc.Restore(index); }

int SelectClipRgn(Dc& dc, const Region* region)
{
    if (!region) {
        dc.S().clip.reset();
        return SIMPLEREGION;
    }
    dc.S().clip = *region;
    return region->Kind();
}

int GetClipRgn(const Dc& dc, Region& out)
{
    if (!dc.S().clip)
        return 0;
    out = *dc.S().clip;
    return 1;
}

namespace {
// Gives the clip editing calls a region to work on. Without a clip it stores the current surface
// bounds as one, so GetClipRgn returns 1 from then on and the clip does not follow a later
// SetTarget.
Region& ClipOrSurface(Dc& dc)
{
    if (!dc.S().clip)
        dc.S().clip = Region(dc.Target() ? dc.Target()->Bounds() : TRect{});
    return *dc.S().clip;
}
} // namespace

int ExcludeClipRect(Dc& dc, const TRect& logical)
{
    Region& clip = ClipOrSurface(dc);
    Region r(dc.ToDevice(logical));
    return clip.Combine(clip, &r, RGN_DIFF);
}

int IntersectClipRect(Dc& dc, const TRect& logical)
{
    Region& clip = ClipOrSurface(dc);
    Region r(dc.ToDevice(logical));
    return clip.Combine(clip, &r, RGN_AND);
}

int OffsetClipRgn(Dc& dc, int dx, int dy)
{
    Region& clip = ClipOrSurface(dc);
    clip.Offset(dx, dy);
    return clip.Kind();
}

bool RectVisible(const Dc& dc, const TRect& logical)
{
    return dc.DrawableArea().IntersectsRect(dc.ToDevice(logical));
}

} // namespace gdi
