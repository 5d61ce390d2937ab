/*
 * Carries out raster operations on device contexts: brush fills, stretched and converted copies,
 * inversions, frames and 3D edges. Drawing calls reduce their shape to clipped device rectangles
 * and end in detail::RunRop, which goes row by row, gets brush pixels from PatternRow and source
 * pixels from a callback, and lets the operation's row function combine them with the destination.
 * Flags beside the rows mark pixels that must stay as they are, and masked tells RunRop that some
 * are set so. FrameRect and DrawEdge draw their lines as one-pixel FillRect strips.
 */
#include "platform/gdi/BlitEngine.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/SysParams.h"

#include <algorithm>
#include <array>
#include <memory>

namespace gdi {
namespace {

// Hatch pictures, one byte a row, bit 7 = leftmost pixel; a set bit is the brush colour.
constexpr std::array<std::array<std::uint8_t, 8>, 6> kHatches = {{
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
}};

// The remainder counted upward from zero, so that patterns repeat evenly left of and above the
// brush origin: Mod(-3, 8) is 5, where -3 % 8 is -3.
int Mod(int a, int m)
{
    int r = a % m;
    return r < 0 ? r + m : r;
}

// One row of the brush for device row y from device column x.
void PatternRow(const Dc& dc, const Brush& b, int y, int x, int n, std::uint32_t* out,
                std::uint8_t* valid, bool& masked)
{
    const Surface& target = *dc.Target();
    // Patterns are anchored to the brush origin and not to the rectangle being filled, so
    // neighbouring fills join without a seam.
    const TPoint org = dc.S().brushOrg;
    const std::uint32_t text = target.Normalise(ColorToPixel(dc.S().textColor));
    const std::uint32_t back = target.Normalise(ColorToPixel(dc.S().bkColor));
    switch (b.style) {
    case BS_HATCHED: {
        // The clamp keeps an unknown hatch number inside the table.
        std::uint8_t bits = kHatches[size_t(std::clamp(b.hatch, 0, 5))][size_t(Mod(y - org.Y, 8))];
        std::uint32_t fore = target.Normalise(ColorToPixel(b.color));
        bool transparent = dc.S().bkMode == TRANSPARENT;
        for (int i = 0; i < n; ++i) {
            bool on = (bits >> (7 - Mod(x + i - org.X, 8))) & 1;
            out[i] = on ? fore : back;
            // In transparent mode the gaps of the hatch keep the destination: out still receives a
            // colour there, but the cleared flag makes RunRop skip the pixel.
            if (transparent) {
                valid[i] = on;
                masked = true;
            }
        }
        return;
    }
    case BS_PATTERN:
        // A pattern brush without a usable picture falls through and paints its plain colour.
        if (b.pattern && !b.pattern->IsEmpty()) {
            const Surface& p = *b.pattern;
            const std::uint32_t* row = p.Row(Mod(y - org.Y, p.Height()));
            for (int i = 0; i < n; ++i) {
                std::uint32_t v = row[Mod(x + i - org.X, p.Width())];
                // In a monochrome picture set pixels take the background colour and clear ones the
                // text colour, as GDI does.
                out[i] = p.IsMono() ? ((v & 0xFFFFFF) ? back : text) : target.Normalise(v);
            }
            return;
        }
        [[fallthrough]];
    case BS_SOLID:
    default:
        std::fill(out, out + n, target.Normalise(ColorToPixel(b.color)));
        return;
    }
}

// A row of one colour; the wide-register version is picked at load time where the processor
// has it. ThreadSanitizer's run-time is not up yet when the loader picks it, so its tree has the
// one version.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define AMMERLIN_ONE_VERSION
#endif
#endif
#ifdef AMMERLIN_ONE_VERSION
void FillWords(std::uint32_t* d, std::uint32_t v, int n)
#else
[[gnu::target_clones("avx2", "default")]] void FillWords(std::uint32_t* d, std::uint32_t v, int n)
#endif
{
    for (int i = 0; i < n; ++i)
        d[i] = v;
}

} // namespace

namespace detail {

// The rectangles that area and shape have in common, ready for RunRop.
std::vector<TRect> Intersect(const Region& area, const Region& shape)
{
    Region r;
    r.Combine(area, &shape, RGN_AND);
    return r.Rects();
}

// The rectangles are in device coordinates and must lie inside the target, since rows are
// addressed without a bounds check. They must not overlap either when the operation reads the
// destination: an inversion would undo itself where two meet.
void RunRop(Dc& dc, const std::vector<TRect>& rects, std::uint8_t rop, const Brush* brush,
            const SourceRowFn* source)
{
    Surface* target = dc.Target();
    if (!target || rects.empty())
        return;
    // A null brush draws nothing, but only if the operation needs a brush; DSTINVERT still runs
    // with one selected.
    if (brush && brush->style == BS_NULL && RopUsesPattern(rop))
        return;
    const bool useP = RopUsesPattern(rop) && brush;
    const bool useS = RopUsesSource(rop) && source;
    const RopRowFn fn = RopRow(rop);
    const bool mono = target->IsMono();
    // A solid brush gives the same row everywhere: built once per rectangle, and a plain fill
    // of a colour surface is a row fill.
    const bool patterned = brush && brush->style == BS_PATTERN && brush->pattern && !brush->pattern->IsEmpty();
    // Must agree with PatternRow, which paints a plain colour for every brush that is neither
    // hatched nor has a usable picture.
    const bool solid = useP && brush->style != BS_HATCHED && !patterned;
    const std::uint32_t solidColour = solid ? target->Normalise(ColorToPixel(brush->color)) : 0;
    std::vector<std::uint32_t> pat, src, tmp;
    std::vector<std::uint8_t> pvalid, svalid;
    for (const TRect& r : rects) {
        const int n = r.Width();
        if (n <= 0)
            continue;
        // Monochrome targets are left to the general path, which trims the pixel values before
        // storing them.
        if (solid && rop == kPat && !mono) {
            for (int y = r.Top; y < r.Bottom; ++y)
                FillWords(target->Row(y) + r.Left, solidColour, n);
            continue;
        }
        // The buffers are shared by all rectangles and resized to each width; the flags start as
        // 1, meaning every pixel is drawn.
        pat.resize(size_t(n));
        src.resize(size_t(n));
        tmp.resize(size_t(n));
        pvalid.assign(size_t(n), 1);
        svalid.assign(size_t(n), 1);
        if (solid)
            std::fill(pat.begin(), pat.end(), solidColour);
        for (int y = r.Top; y < r.Bottom; ++y) {
            bool masked = false;
            if (useP && !solid)
                PatternRow(dc, *brush, y, r.Left, n, pat.data(), pvalid.data(), masked);
            const std::uint32_t* s = nullptr;
            // The callback may return a pointer straight into the source surface instead of
            // filling src, so only s may be read afterwards.
            if (useS)
                s = (*source)(y, r.Left, n, src.data(), svalid.data(), masked);
            std::uint32_t* d = target->Row(y) + r.Left;
            // With nothing to skip and no trimming to do, the operation works directly on the
            // destination row.
            if (!masked && !mono) {
                fn(d, s, useP ? pat.data() : nullptr, n);
                continue;
            }
            // The operation runs on a copy of the row, and only pixels allowed by both brush and
            // source are copied back.
            std::copy(d, d + n, tmp.begin());
            fn(tmp.data(), s, useP ? pat.data() : nullptr, n);
            // Monochrome pixels are stored without their top byte; colour pixels keep all 32 bits.
            const std::uint32_t keep = mono ? 0x00FFFFFFu : ~0u;
            for (int i = 0; i < n; ++i)
                if (pvalid[size_t(i)] && svalid[size_t(i)])
                    d[i] = tmp[size_t(i)] & keep;
            // The row producers clear flags but need not set them again, so a skipped pixel would
            // otherwise stay skipped in the next row.
            std::fill(pvalid.begin(), pvalid.end(), 1);
            std::fill(svalid.begin(), svalid.end(), 1);
        }
    }
}

} // namespace detail

namespace {

// A negative size extends to the left or upward: x = 10 and w = -4 cover columns 6 to 9.
TRect Normalised(int x, int y, int w, int h)
{
    TRect r{x, y, x + w, y + h};
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    return r;
}

// Converts one source pixel for the destination's format (see BitBlt).
struct Converter {
    // At most one of the two flags is set; with neither, pixels pass unchanged.
    bool monoToColour = false, colourToMono = false;
    std::uint32_t text = 0, back = 0, srcBack = 0;
    std::uint32_t operator()(std::uint32_t v) const
    {
        if (monoToColour)
            return (v & 0xFFFFFF) ? back : text;
        // Source pixels in the source's background colour turn white and all others black; the top
        // byte plays no part in the comparison.
        if (colourToMono)
            return ((v ^ srcBack) & 0xFFFFFF) == 0 ? 0x00FFFFFFu : 0u;
        return v;
    }
};

// Both contexts need a target. Text and background colours come from the destination, while the
// colour that counts as background in the source comes from the source.
Converter MakeConverter(const Dc& dst, const Dc& src)
{
    Converter c;
    c.monoToColour = src.Target()->IsMono() && !dst.Target()->IsMono();
    c.colourToMono = !src.Target()->IsMono() && dst.Target()->IsMono();
    c.text = ColorToPixel(dst.S().textColor);
    c.back = ColorToPixel(dst.S().bkColor);
    c.srcBack = ColorToPixel(src.S().bkColor);
    return c;
}

} // namespace

// Succeeds whenever there is a target, even if clipping leaves nothing to draw.
bool PatBlt(Dc& dc, int x, int y, int w, int h, DWORD rop)
{
    if (!dc.Target())
        return false;
    detail::RunRop(dc, dc.ClipRects(Normalised(x, y, w, h)), RopByte(rop), &dc.S().brush, nullptr);
    return true;
}

bool StretchBlt(Dc& dst, int x, int y, int w, int h, const Dc* src, int sx, int sy, int sw, int sh,
                DWORD rop)
{
    const std::uint8_t code = RopByte(rop);
    // An operation that ignores the source needs none, so src may be null here and the source
    // sizes are not looked at.
    if (!RopUsesSource(code))
        return PatBlt(dst, x, y, w, h, rop);
    if (!dst.Target() || !src || !src->Target() || w == 0 || h == 0 || sw == 0 || sh == 0)
        return false;
    // Only differing signs mirror the picture; two negative sizes cancel out.
    bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    TRect d = Normalised(x, y, w, h);
    TRect s = src->ToDevice(Normalised(sx, sy, sw, sh));
    // RunRop asks for rows in device coordinates, so fetch measures from the device rectangle dd,
    // whereas ClipRects below is given the logical one.
    TRect dd = dst.ToDevice(d);
    const int dw = d.Width(), dh = d.Height(), srw = s.Width(), srh = s.Height();

    // A self-blit reads from a snapshot so that overlapping moves are safe.
    std::shared_ptr<Surface> snapshot;
    const Surface* from = src->Target();
    if (from == dst.Target()) {
        snapshot = std::make_shared<Surface>(*from);
        from = snapshot.get();
    }
    const Converter conv = MakeConverter(dst, *src);
    detail::SourceRowFn fetch = [&](int y, int x, int n, std::uint32_t* out, std::uint8_t* valid,
                                    bool& masked) -> const std::uint32_t* {
        int row = y - dd.Top;
        // Samples at the centre of each destination row: 2 source rows stretched to 4 give 0, 0,
        // 1, 1. At equal heights it yields the row itself. The products are formed in 64 bits so
        // that large sizes do not overflow.
        int sr = int((std::int64_t(row) * 2 + 1) * srh / (std::int64_t(dh) * 2));
        // Mirrored within the source rectangle, so this has to come before its top is added.
        if (flipY)
            sr = srh - 1 - sr;
        sr += s.Top;
        // A row outside the source has no line to read; the loop below then marks all its pixels
        // as not drawn.
        const bool rowOk = sr >= 0 && sr < from->Height();
        const std::uint32_t* line = rowOk ? from->Row(sr) : nullptr;
        const int first = x - dd.Left + s.Left;
        // valid may stay untouched here because RunRop hands it over filled with 1.
        if (dw == srw && !flipX && !conv.monoToColour && !conv.colourToMono && rowOk && first >= 0 &&
            first + n <= from->Width()) {
            // Unscaled, unconverted and inside the source: the row as it stands.
            return line + first;
        }
        for (int i = 0; i < n; ++i) {
            int col = x + i - dd.Left;
            int sc = (dw == srw) ? col : int((std::int64_t(col) * 2 + 1) * srw / (std::int64_t(dw) * 2));
            if (flipX)
                sc = srw - 1 - sc;
            sc += s.Left;
            bool ok = rowOk && sc >= 0 && sc < from->Width();
            // Pixels that fall outside the source leave the destination as it is.
            valid[i] = ok;
            masked = masked || !ok;
            out[i] = ok ? conv(line[sc]) : 0;
        }
        return out;
    };
    detail::RunRop(dst, dst.ClipRects(d), code, &dst.S().brush, &fetch);
    return true;
}

// Equal sizes on both sides mean no scaling, and a negative size never mirrors.
bool BitBlt(Dc& dst, int x, int y, int w, int h, const Dc* src, int sx, int sy, DWORD rop)
{
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

// Uses the brush passed in, not the one selected in dc.
int FillRect(Dc& dc, const TRect& r, const Brush& brush)
{
    if (!dc.Target())
        return 0;
    detail::RunRop(dc, dc.ClipRects(r), RopByte(PATCOPY), &brush, nullptr);
    return 1;
}

int FrameRect(Dc& dc, const TRect& r, const Brush& brush)
{
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return 0;
    // The top and bottom strips own the corners; the side strips start one row in and end one row
    // early.
    FillRect(dc, {r.Left, r.Top, r.Right, r.Top + 1}, brush);
    FillRect(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, brush);
    FillRect(dc, {r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, brush);
    FillRect(dc, {r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, brush);
    return 1;
}

bool InvertRect(Dc& dc, const TRect& r)
{
    // DSTINVERT uses neither brush nor source, so the selected brush has no influence.
    return PatBlt(dc, r.Left, r.Top, r.Width(), r.Height(), DSTINVERT);
}

namespace {
std::vector<TRect> DeviceRects(const Dc& dc, const Region& logical)
{
    // Works on a copy, moved by the context's origin into device coordinates before it is cut to
    // the drawable area.
    Region shape = logical;
    TPoint o = dc.Origin();
    shape.Offset(o.X, o.Y);
    return detail::Intersect(dc.DrawableArea(), shape);
}
} // namespace

bool FillRgn(Dc& dc, const Region& rgn, const Brush& brush)
{
    if (!dc.Target())
        return false;
    detail::RunRop(dc, DeviceRects(dc, rgn), RopByte(PATCOPY), &brush, nullptr);
    return true;
}

bool InvertRgn(Dc& dc, const Region& rgn)
{
    if (!dc.Target())
        return false;
    // No brush is needed, as the operation reads only the destination.
    detail::RunRop(dc, DeviceRects(dc, rgn), RopByte(DSTINVERT), nullptr, nullptr);
    return true;
}

bool FrameRgn(Dc& dc, const Region& rgn, const Brush& brush, int w, int h)
{
    // The frame is what erosion by (w, h) takes away from the region.
    Region inner = rgn;
    // A point stays in inner only if the points w to either side and h above and below are in the
    // region too. For columns 0 to 9 and w = 2 that leaves 2 to 7, so the frame is 0, 1, 8 and 9.
    const std::pair<int, int> shifts[] = {{w, 0}, {-w, 0}, {0, h}, {0, -h}};
    for (auto [dx, dy] : shifts) {
        Region moved = rgn;
        moved.Offset(dx, dy);
        inner.Combine(inner, &moved, RGN_AND);
    }
    Region frame;
    frame.Combine(rgn, &inner, RGN_DIFF);
    return FillRgn(dc, frame, brush);
}

Brush HalftoneBrush()
{
    // Built at the first call and then shared by all brushes returned, which is why the surface is
    // const.
    static const std::shared_ptr<const Surface> bits = [] {
        auto s = std::make_shared<Surface>(8, 8, PixelFormat::Mono1);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                s->SetPixel(x, y, ((x + y) & 1) ? 0x00FFFFFFu : 0u); // 0xAA, 0x55 rows
        return s;
    }();
    return Brush::Pattern(bits);
}

// Inverts through a checkerboard pattern, so a second call with the same rectangle, brush origin
// and colours takes the focus rectangle away again.
bool DrawFocusRect(Dc& dc, const TRect& r)
{
    if (r.Right <= r.Left || r.Bottom <= r.Top || !dc.Target())
        return false;
    // Four strips that never overlap, so each pixel is inverted once.
    const TRect strips[] = {{r.Left, r.Top, r.Right, r.Top + 1},
                            {r.Left, r.Bottom - 1, r.Right, r.Bottom},
                            {r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1},
                            {r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}};
    const Brush halftone = HalftoneBrush();
    std::vector<TRect> done;
    for (const TRect& s : strips) {
        // A one-pixel-high or -wide rectangle makes two strips coincide: invert them once.
        if (s.Top >= s.Bottom || s.Left >= s.Right || std::find(done.begin(), done.end(), s) != done.end())
            continue;
        done.push_back(s);
        detail::RunRop(dc, dc.ClipRects(s), RopByte(PATINVERT), &halftone, nullptr);
    }
    return true;
}

namespace {

// System colour indexes for the left/top and right/bottom sides of the two rings; -1 means that
// the ring is not drawn.
struct EdgeColours {
    int outerLT, outerRB, innerLT, innerRB;
};

EdgeColours ColoursOf(unsigned edge, unsigned flags)
{
    EdgeColours c{-1, -1, -1, -1};
    // Mono comes before flat, and either one replaces the raised and sunken colours.
    if (flags & BF_MONO) {
        c = {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME, COLOR_WINDOW, COLOR_WINDOW};
    } else if (flags & BF_FLAT) {
        c = {COLOR_BTNSHADOW, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNFACE};
    } else {
        if (edge & BDR_RAISEDOUTER)
            c.outerLT = (flags & BF_SOFT) ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, c.outerRB = COLOR_3DDKSHADOW;
        else if (edge & BDR_SUNKENOUTER)
            c.outerLT = (flags & BF_SOFT) ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, c.outerRB = COLOR_BTNHIGHLIGHT;
        if (edge & BDR_RAISEDINNER)
            c.innerLT = (flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, c.innerRB = COLOR_BTNSHADOW;
        else if (edge & BDR_SUNKENINNER)
            c.innerLT = (flags & BF_SOFT) ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, c.innerRB = COLOR_3DLIGHT;
    }
    // The mono and flat cases fill in both rings, so those the edge does not ask for are removed
    // here.
    if (!(edge & BDR_OUTER))
        c.outerLT = c.outerRB = -1;
    if (!(edge & BDR_INNER))
        c.innerLT = c.innerRB = -1;
    return c;
}

// One ring: left and top stop short of the far corners, which belong to right and bottom.
void EdgeRing(Dc& dc, TRect& r, int lt, int rb, unsigned flags)
{
    // Testing lt alone is enough, because ColoursOf sets or clears both colours of a ring
    // together. A ring not drawn leaves r unchanged.
    if (lt < 0 || r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    const Brush ltBrush = GetSysColorBrush(lt), rbBrush = GetSysColorBrush(rb);
    if (flags & BF_LEFT)
        FillRect(dc, {r.Left, r.Top, r.Left + 1, r.Bottom - 1}, ltBrush);
    if (flags & BF_TOP)
        FillRect(dc, {r.Left, r.Top, r.Right - 1, r.Top + 1}, ltBrush);
    if (flags & BF_RIGHT)
        FillRect(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, rbBrush);
    if (flags & BF_BOTTOM)
        FillRect(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, rbBrush);
    // Shrinks r only after all strips are drawn, as they are measured from the same rectangle, and
    // only on the sides requested. The next ring then lies directly inside this one.
    if (flags & BF_LEFT) ++r.Left;
    if (flags & BF_TOP) ++r.Top;
    if (flags & BF_RIGHT) --r.Right;
    if (flags & BF_BOTTOM) --r.Bottom;
}

} // namespace

bool DrawEdge(Dc& dc, TRect& rect, unsigned edge, unsigned flags)
{
    // Diagonal edges are not drawn by this layer; the toolkit does not ask for them.
    if (flags & BF_DIAGONAL)
        return false;
    // Drawing works on a copy, so the caller's rectangle changes only with BF_ADJUST, when it
    // becomes the area inside the edge.
    TRect r = rect;
    const EdgeColours c = ColoursOf(edge, flags);
    // Outer before inner: each call passes on the rectangle that is left, and the middle fill
    // below covers the rest.
    EdgeRing(dc, r, c.outerLT, c.outerRB, flags);
    EdgeRing(dc, r, c.innerLT, c.innerRB, flags);
    if (flags & BF_MIDDLE)
        FillRect(dc, r, GetSysColorBrush((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        rect = r;
    return true;
}

} // namespace gdi
