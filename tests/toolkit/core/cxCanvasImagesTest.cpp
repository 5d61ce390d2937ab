// Images and glyphs drawn through the toolkit canvas, and tiled fills over huge rectangles.
#include "platform/vcl/ImgList.h"
#include "toolkit/core/cxGraphics.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

constexpr TColor kBack = 0x123456;
constexpr TColor kGlyph = 0x0000C0, kKey = 0x00FF00; // dark red glyph on a lime key

// Resolves system colours first, then reorders the bytes: a TColor has red in the low byte and a
// pixel has blue there, so kBack, 0x123456, becomes 0x563412.
std::uint32_t Px(TColor c) { return gdi::ColorToPixel(ColorToRef(ColorToRGB(c))); }

struct ImagesFixture {
    TBitmap bitmap;
    TcxCanvas canvas;
    // The comma expression sets format and size before the canvas is taken from the bitmap. It
    // relies on bitmap being declared before canvas, since members are built in that order.
    explicit ImagesFixture(int w = 16, int h = 16) : canvas((bitmap.SetPixelFormat(pf32bit), bitmap.SetSize(w, h), bitmap.Canvas()))
    {
        bitmap.Canvas()->Brush()->SetColor(kBack);
        bitmap.Canvas()->FillRect({0, 0, w, h});
    }
    // Drops the top byte, so that comparisons look at the colour and ignore alpha.
    std::uint32_t At(int x, int y) { return bitmap.ScanLine(y)[x] & 0xFFFFFFu; }
    bool Is(int x, int y, TColor c) { return At(x, y) == Px(c); }
};

// A 6 x 6 glyph: a 4 x 4 block of kGlyph at (1, 1) on the key colour (its bottom-left pixel).
void Glyph(TBitmap& b)
{
    b.SetPixelFormat(pf24bit);
    b.SetSize(6, 6);
    b.Canvas()->Brush()->SetColor(kKey);
    b.Canvas()->FillRect({0, 0, 6, 6});
    b.Canvas()->Brush()->SetColor(kGlyph);
    // The right and bottom edges are not filled, so this paints columns and rows 1 to 4 and leaves
    // a one-pixel border of the key colour.
    b.Canvas()->FillRect({1, 1, 5, 5});
}

} // namespace

TEST(cxCanvasImages, TiledFillOverAHugeRectangleCopiesOnlyTheVisibleTiles)
{
    TBitmap tile;
    tile.SetPixelFormat(pf32bit);
    tile.SetSize(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            tile.ScanLine(y)[x] = std::uint32_t(0x10 * (y * 3 + x + 1));
    ImagesFixture f(16, 16);
    // Logical (0, 0) now lies at device pixel (4, 5), so the clip below covers device columns 4 to
    // 9 and rows 5 to 10.
    f.canvas.SetWindowOrg({-4, -5});
    f.canvas.IntersectClipRect({0, 0, 6, 6});
    // The width is INT_MAX exactly, the largest that still fits an int. Stepping through all
    // 3-pixel tiles would take hundreds of millions of columns for a 6-pixel clip.
    f.canvas.FillRect({INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2}, &tile);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int lx = x - 4, ly = y - 5;
            const bool inside = lx >= 0 && lx < 6 && ly >= 0 && ly < 6;
            // Tiles are anchored at logical (0, 0), not at the rectangle's corner, which is no
            // multiple of 3. Logical (4, 2) takes tile column 1 of row 2: 2 * 3 + 1 + 1 = 8, so
            // 0x80.
            const std::uint32_t tilePixel = std::uint32_t(0x10 * ((ly % 3 + 3) % 3 * 3 + (lx % 3 + 3) % 3 + 1));
            EXPECT_EQ(f.bitmap.ScanLine(y)[x], inside ? tilePixel : Px(kBack)) << x << "," << y;
        }
}

TEST(cxCanvasImages, DrawImageDrawsOneImageOfTheListEnabledOrDisabled)
{
    TImageList list(nullptr);
    list.SetWidth(6);
    list.SetHeight(6);
    TBitmap glyph;
    Glyph(glyph);
    list.AddMasked(&glyph, kKey);
    ImagesFixture f;
    f.canvas.DrawImage(&list, 2, 3, 0);
    // Drawn at (2, 3), the block starts at (3, 4), while the masked key pixel at (2, 3) lets the
    // background through.
    EXPECT_TRUE(f.Is(3, 4, kGlyph));
    EXPECT_TRUE(f.Is(2, 3, kBack));
    ImagesFixture d;
    d.canvas.DrawImage(&list, 2, 3, 0, false);
    EXPECT_TRUE(d.Is(4, 5, clBtnShadow));
    // The highlight is drawn one pixel down-right of the shadow. The shadow block ends at (6, 7),
    // so (7, 8) can show the highlight alone.
    EXPECT_TRUE(d.Is(7, 8, clBtnHighlight));
    // Indexes outside the list and a missing list draw nothing.
    ImagesFixture n;
    // The list holds one image, so 1 is the first index past the end.
    n.canvas.DrawImage(&list, 0, 0, 1);
    n.canvas.DrawImage(&list, 0, 0, -1);
    n.canvas.DrawImage(nullptr, 0, 0, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_TRUE(n.Is(x, y, kBack));
}

TEST(cxCanvasImages, DrawGlyphLeavesOutTheTransparentColour)
{
    TBitmap glyph;
    Glyph(glyph);
    struct Case {
        bool enabled;
        TColor background;
        TColor border;   // what the glyph's key pixels become
        TColor body;     // what its block becomes
    };
    const Case cases[] = {
        {true, clNone, kBack, kGlyph},
        {true, clYellow, clYellow, kGlyph},
        {false, clNone, kBack, clBtnShadow},
        {false, clWhite, clWhite, clBtnShadow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + " " + std::to_string(c.background));
        ImagesFixture f;
        // A solid blue brush is a probe: blue showing up in the result would mean that the canvas
        // brush had leaked into the glyph, and its style must survive the call.
        f.canvas.GetBrush()->SetStyle(bsSolid);
        f.canvas.GetBrush()->SetColor(clBlue);
        f.canvas.DrawGlyph(4, 4, &glyph, c.enabled, c.background);
        EXPECT_TRUE(f.Is(4, 4, c.border));
        EXPECT_TRUE(f.Is(5, 5, c.body));
        // The glyph covers columns 4 to 9, so these two pixels are its direct neighbours on either
        // side and must stay untouched.
        EXPECT_TRUE(f.Is(3, 4, kBack));
        EXPECT_TRUE(f.Is(10, 4, kBack));
        EXPECT_EQ(f.canvas.GetBrush()->GetStyle(), bsSolid);
    }
}
