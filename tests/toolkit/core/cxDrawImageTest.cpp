/*
 * Draws small painted glyphs onto white bitmaps and reads single pixels back to check
 * transparency, shadow, colour modes, background brush and the custom drawing hook. Further tests
 * cover the recolouring of a whole image list, the design rectangle, the moving of an image list's
 * links and notifications, the readers of brush, pen and font data, and the measuring of cursor
 * masks. Most expectations rest on a white target, where a pixel that is still white counts as
 * untouched.
 */
#include "tests/toolkit/core/PaintedBitmaps.h"
#include "toolkit/core/cxGraphicsImages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A square 24-bit bitmap filled with one colour. The tests draw through its device context and
// read the result from its surface.
struct Target {
    TBitmap bitmap;
    explicit Target(int size = 20, TColor fill = clWhite)
    {
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(size, size);
        bitmap.Canvas()->Brush()->SetColor(fill);
        bitmap.Canvas()->FillRect({0, 0, size, size});
    }
    HDC Dc() { return bitmap.Canvas()->GetHandle(); }
    // The top byte is masked off so that only the colour is compared.
    std::uint32_t At(int x, int y) const { return bitmap.Surface().Pixel(x, y) & 0xFFFFFFu; }
    // The bounding box of the pixels that are not white.
    TRect Painted() const
    {
        // Starts as an inverted box that the first painted pixel replaces. If nothing was painted,
        // Right stays -1, which the tests use as the sign of an untouched target. Otherwise Right
        // and Bottom are exclusive.
        TRect r{1000, 1000, -1, -1};
        for (int y = 0; y < bitmap.GetHeight(); ++y)
            for (int x = 0; x < bitmap.GetWidth(); ++x)
                if (At(x, y) != W)
                    r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
        return r;
    }
};

// A 10 x 10 blue glyph with a red frame row at the bottom-left... : the bottom-left pixel is green.
std::unique_ptr<TcxBitmap> Glyph()
{
    // Columns 8 and 9 repeat the corner pixel's colour, which shows whether transparency applies
    // to the colour everywhere or just to that one pixel.
    return Painted(10, 10, pf24bit, [](int x, int y) { return (x == 0 && y == 9) || x > 7 ? G : B; });
}

TEST(cxDrawImage, NothingWithoutGlyphOrValidIndex)
{
    Target t;
    TcxImageList list(nullptr);
    list.Add(Painted(16, 16, pf24bit, [](int, int) { return R; }).get(), nullptr);
    // The list holds one image, so index 1 is just past its end. The next calls try no list at all
    // and a bitmap without size.
    cxDrawImage(t.Dc(), {0, 0, 16, 16}, {0, 0, 20, 20}, nullptr, &list, 1, idmNormal);
    cxDrawImage(t.Dc(), {0, 0, 16, 16}, {0, 0, 20, 20}, nullptr, nullptr, 0, idmNormal);
    TBitmap empty;
    cxDrawImage(t.Dc(), {0, 0, 16, 16}, {0, 0, 20, 20}, &empty, nullptr, -1, idmNormal);
    EXPECT_EQ(t.Painted().Right, -1);
    // The same list with a valid index does draw, so the blank result above was not due to the
    // target.
    cxDrawImage(t.Dc(), {2, 2, 18, 18}, {0, 0, 20, 20}, nullptr, &list, 0, idmNormal);
    EXPECT_EQ(t.Painted(), (TRect{2, 2, 18, 18}));
}

TEST(cxDrawImage, BottomLeftPixelAndTransparentColourAreTransparent)
{
    struct Case {
        bool leftBottom;
        TColor transparent;
        std::uint32_t atGreen, atBlue;
    } cases[] = {
        {true, clNone, W, B},   // every green pixel takes the bottom-left pixel's transparency
        {false, clNone, G, B},  // drawn as it is
        {false, clBlue, G, W},  // the given colour instead
    };
    for (const auto& c : cases) {
        Target t;
        auto glyph = Glyph();
        cxDrawImage(t.Dc(), {5, 5, 15, 15}, {0, 0, 20, 20}, glyph.get(), nullptr, -1, idmNormal, false, nullptr,
                    c.transparent, c.leftBottom);
        // The glyph starts at (5, 5), so this is its pixel (0, 9), the corner; the next is (9, 0)
        // in the right-hand columns and (7, 7) is (2, 2) in the body.
        EXPECT_EQ(t.At(5, 14), c.atGreen);
        EXPECT_EQ(t.At(14, 5), c.atGreen);
        EXPECT_EQ(t.At(7, 7), c.atBlue);
        EXPECT_EQ(t.At(4, 4), W);
    }
}

TEST(cxDrawImage, ShadowedGrowsTwoRightAndDownFromOneUpLeft)
{
    Target t;
    auto glyph = Painted(8, 8, pf24bit, [](int, int) { return B; });
    cxDrawImage(t.Dc(), {6, 6, 14, 14}, {0, 0, 20, 20}, glyph.get(), nullptr, -1, idmShadowed, false, nullptr,
                clNone, false);
    // The 8 x 8 picture moves to 5..13 and its shadow covers up to 15, so together they span 10
    // pixels each way. Pixel (5, 5) belongs to the picture alone and (14, 14) to the shadow alone.
    EXPECT_EQ(t.Painted(), (TRect{5, 5, 15, 15}));
    EXPECT_EQ(t.At(5, 5), B);
    EXPECT_EQ(t.At(14, 14), gdi::ColorToPixel(ColorToRef(clBtnShadow)));
}

TEST(cxDrawImage, ModesChangeTheColours)
{
    auto glyph = Painted(8, 8, pf24bit, [](int, int) { return R; });
    // Each mode gets a new target, so no drawing blends with an earlier one. The glyph has a
    // single colour, so one pixel is enough.
    auto draw = [&](TcxImageDrawMode mode) {
        Target t(8);
        cxDrawImage(t.Dc(), {0, 0, 8, 8}, {0, 0, 8, 8}, glyph.get(), nullptr, -1, mode, false, nullptr, clNone, false);
        return t.At(3, 3);
    };
    EXPECT_EQ(draw(idmNormal), R);
    // Grey means that the three colour bytes are equal.
    for (auto mode : {idmGrayScale, idmFaded}) {
        const std::uint32_t p = draw(mode);
        EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF) << mode;
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF) << mode;
    }
    EXPECT_EQ(draw(idmGrayScale), 0x555555u); // (255 + 0 + 0) / 3
    // Faded: grey at constant alpha 64 over white lies between the grey and white.
    const std::uint32_t faded = draw(idmFaded) & 0xFF;
    EXPECT_GT(faded, 0x55u);
    EXPECT_LT(faded, 0xFFu);
    EXPECT_NE(draw(idmDingy), R);
    EXPECT_NE(draw(idmDisabled), R);
}

TEST(cxDrawImage, BrushFillsTheBackgroundAndTheHookMayDraw)
{
    Target t;
    auto glyph = Painted(4, 4, pf24bit, [](int, int) { return B; });
    const gdi::Brush green = gdi::Brush::Solid(0x00FF00);
    // The brush fills the whole second rectangle, while the glyph covers just the first; (12, 12)
    // lies outside both.
    cxDrawImage(t.Dc(), {2, 2, 6, 6}, {0, 0, 10, 10}, glyph.get(), nullptr, -1, idmNormal, false, &green, clNone,
                false);
    EXPECT_EQ(t.At(0, 0), G);
    EXPECT_EQ(t.At(3, 3), B);
    EXPECT_EQ(t.At(12, 12), W);

    // Static, because the hook below captures nothing and could not reach an ordinary local
    // variable.
    static TRect seen;
    CustomDrawImageProc = [](TCanvas* canvas, TCustomImageList*, int, TBitmap*, const TRect& r, TcxImageDrawMode) {
        seen = r;
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect(r);
        // True reports the image as drawn, so the blue glyph does not cover the red.
        return true;
    };
    Target hooked;
    cxDrawImage(hooked.Dc(), {12, 12, 16, 16}, {10, 10, 20, 20}, glyph.get(), nullptr, -1, idmNormal);
    // The hook is global and would otherwise take over the drawing in later tests.
    CustomDrawImageProc = nullptr;
    // The rectangle is counted from the corner of the background area: 12 - 10 = 2 and 16 - 10 =
    // 6. The red pixel at (13, 13) shows that the result lands back in the right place.
    EXPECT_EQ(seen, (TRect{2, 2, 6, 6})); // in the target's coordinates
    EXPECT_EQ(hooked.At(13, 13), R);
}

TEST(cxDrawImage, TransformImagesDrawsOnTheBackgroundColour)
{
    TcxImageList list(nullptr);
    // Left half red, right half transparent through the mask colour.
    list.AddMasked(Painted(16, 16, pf24bit, [](int x, int) { return x < 8 ? R : G; }).get(), clLime);
    // Works on the list in place: it still has one image, now opaque on yellow and with yellow as
    // its mask colour.
    cxTransformImages(&list, clYellow, false);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ImageInfoCollection()->Item(0)->GetMaskColor(), clYellow);
    TBitmap* image = list.ImageInfoCollection()->Item(0)->GetImage();
    // Surface pixels hold red in the high byte, whereas a TColor holds it in the low one, so
    // clYellow is 0x00FFFF but reads 0xFFFF00 here.
    EXPECT_EQ(image->Surface().Pixel(12, 4) & 0xFFFFFF, 0xFFFF00u); // yellow where it was transparent
    const std::uint32_t disabled = image->Surface().Pixel(4, 4) & 0xFFFFFF;
    EXPECT_NE(disabled, R);
    EXPECT_NE(disabled, 0xFFFF00u);
    // Drawn, the background colour is transparent again.
    Target t(16);
    list.Draw(t.bitmap.Canvas(), {0, 0, 16, 16}, 0);
    EXPECT_EQ(t.At(12, 4), W);
    EXPECT_EQ(t.At(4, 4), disabled);
}

TEST(cxDrawImage, DesignRectFillsFramesAndShadows)
{
    Target t(20);
    TcxCanvas canvas(t.bitmap.Canvas());
    cxDrawDesignRect(&canvas, {2, 2, 12, 12}, false);
    EXPECT_EQ(t.At(2, 2), gdi::ColorToPixel(0x507F50)); // the frame: the colour at 50 %
    // The right and bottom edges are exclusive, so (12, 12) is the first pixel outside the
    // rectangle and belongs to the shadow, which does not reach up to (12, 1).
    EXPECT_EQ(t.At(12, 12), gdi::ColorToPixel(ColorToRef(clBtnShadow)));
    EXPECT_EQ(t.At(12, 1), W);
    // The rectangle and its shadow are left out of the clip afterwards.
    canvas.FillRect({0, 0, 20, 20}, clBlack);
    EXPECT_EQ(t.At(5, 5) == 0, false);
    EXPECT_EQ(t.At(0, 0), 0u);
    // An empty rectangle draws nothing.
    Target e;
    TcxCanvas ec(e.bitmap.Canvas());
    // Left equals right, so the rectangle has height but no width.
    cxDrawDesignRect(&ec, {5, 5, 5, 9}, true);
    EXPECT_EQ(e.Painted().Right, -1);
}

// Plays the component that holds an image list and counts the removal notices reaching it.
class TNotified : public rtl::TComponent {
public:
    using TComponent::TComponent;
    int removed = 0;

protected:
    void Notification(rtl::TComponent* c, rtl::TOperation op) override
    {
        TComponent::Notification(c, op);
        if (op == rtl::opRemove)
            ++removed;
    }
};

TEST(cxSetImageList, MovesLinkAndFreeNotification)
{
    TNotified owner(nullptr);
    // On the heap because the test frees it halfway through; the second list must outlive that.
    auto* first = new TcxImageList(nullptr);
    TcxImageList second(nullptr);
    TCustomImageList* field = nullptr;
    TChangeLink link;
    int changes = 0;
    link.OnChange = rtl::Event<void(rtl::TObject*)>([&](rtl::TObject*) { ++changes; });

    cxSetImageList(first, field, &link, &owner);
    EXPECT_EQ(field, first);
    EXPECT_EQ(link.Sender, first);
    EXPECT_EQ(changes, 1);
    cxSetImageList(first, field, &link, &owner); // the same list: nothing
    EXPECT_EQ(changes, 1);
    // Changing the list fires the link, which shows that it is really registered and not merely
    // pointing there.
    first->Add(Painted(16, 16, pf24bit, [](int, int) { return R; }).get(), nullptr);
    EXPECT_EQ(changes, 2);

    cxSetImageList(&second, field, &link, &owner);
    EXPECT_EQ(link.Sender, &second);
    // By now the owner has moved to the second list, so the first one's end must not reach it. A
    // notice here would mean the old free notification was left in place.
    first->Free(); // no longer watched
    EXPECT_EQ(owner.removed, 0);
    cxSetImageList(nullptr, field, &link, &owner);
    EXPECT_EQ(link.Sender, nullptr);
}

TEST(cxGraphicsObjects, DataReadersAndFontReset)
{
    LOGBRUSH lb = cxGetBrushData(gdi::Brush::Hatched(HS_CROSS, 0x123456));
    EXPECT_EQ(lb.lbStyle, unsigned(BS_HATCHED));
    EXPECT_EQ(lb.lbColor, 0x123456u);
    EXPECT_EQ(lb.lbHatch, HS_CROSS);
    LOGPEN lp;
    cxGetPenData(gdi::Pen{PS_DOT, 3, 0xABCDEF}, lp);
    EXPECT_EQ(lp.lopnStyle, unsigned(PS_DOT));
    // LOGPEN stores the width as a point, of which only X counts.
    EXPECT_EQ(lp.lopnWidth.X, 3);
    EXPECT_EQ(lp.lopnColor, 0xABCDEFu);

    TFont font;
    font.SetName("Courier");
    font.SetSize(20);
    font.SetStyle(FontStyle(fsBold));
    // Name, size and style were all changed, so the comparison with a new font fails if the reset
    // misses one of them.
    cxResetFont(&font);
    TFont fresh;
    gdi::LogFont a, b;
    cxGetFontData(font.GetHandle(), a);
    cxGetFontData(fresh.GetHandle(), b);
    EXPECT_EQ(a, b);
}

TEST(cxCursorSize, MeasuresTheMask)
{
    EXPECT_EQ(cxGetCursorSize(), (TSize{32, 32}));
    // A 32 x 32 AND mask opaque in rows 0 to 19; hot spot at y 1.
    TBitmap mask;
    mask.SetMonochrome(true);
    mask.SetSize(32, 32);
    mask.Canvas()->Brush()->SetColor(clWhite);
    mask.Canvas()->FillRect({0, 0, 32, 32});
    mask.Canvas()->Brush()->SetColor(clBlack);
    // In an AND mask black is opaque and white lets the screen through.
    mask.Canvas()->FillRect({0, 0, 4, 20});
    // Twenty opaque rows less the hot spot's 1 give 19. The width stays 32 although only four
    // columns are opaque.
    EXPECT_EQ(cxCursorSizeOfMask(&mask, {0, 1}), (TSize{32, 19}));
    // A double-height mask with an empty AND part: measured by the colour picture below.
    TBitmap both;
    both.SetMonochrome(true);
    both.SetSize(32, 64);
    both.Canvas()->Brush()->SetColor(clWhite);
    both.Canvas()->FillRect({0, 0, 32, 32});
    both.Canvas()->Brush()->SetColor(clBlack);
    both.Canvas()->FillRect({0, 32, 32, 64});
    both.Canvas()->Brush()->SetColor(clWhite);
    // Rows 32 to 41 of the lower half are lit, ten in all, which becomes the height.
    both.Canvas()->FillRect({0, 32, 4, 42});
    EXPECT_EQ(cxCursorSizeOfMask(&both, {0, 0}), (TSize{32, 10}));
    TBitmap colour;
    colour.SetSize(8, 8);
    // A bitmap that is not monochrome is not measured; the result is the standard size, not its
    // own 8 x 8.
    EXPECT_EQ(cxCursorSizeOfMask(&colour, {0, 0}), (TSize{32, 32}));
}

} // namespace
