// Text drawn through Qt's fonts, pixel for pixel. Every case draws on a patterned surface and
// compares a checksum of the whole picture with the one recorded when each glyph was still drawn
// by a QPainter call of its own and composed through a region, so that any change in how glyphs
// are rasterised, overlapped, clipped, turned or composed shows. The checksums hold for the fonts
// that scripts/deps installs; with AMMERLIN_TEST_PICTURES set the test writes every case's
// picture into one sheet.
#include "platform/gdi/Draw.h"
#include "platform/gdi/Text.h"
#include "platform/rtl/Profile.h"
#include "tests/common/TestPictures.h"
#include "tests/platform/vcl/VclTestSupport.h"

#include <QFontInfo>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace gdi;

namespace {

// Runs a table of text-drawing cases and turns each resulting picture into one 64-bit number. For
// every entry the test makes a new surface, covers it with a pattern, sets up a device context
// with common defaults, and hands both to the entry's function. The pixels are then hashed,
// compared with the entry's number and copied into that entry's row of a sheet. Cases share no
// drawing state; what they have in common is the font engine, which must be set before the first
// case draws and is reset after the last.
constexpr int kW = 360, kH = 76;
constexpr const char* kLatin = "The quick brown fox jumps over the lazy dog.";
constexpr const char* kChinese = "电表读取正向有功总电能，数据标识应答正常。";
constexpr const char* kMixed = "电表 DL/T 645 读取 Wg|jy 00010000";

// A background that differs in every channel and keeps a data byte on top, so that a pixel
// that is blended, written or left alone always shows as what it is.
void Pattern(Surface& s)
{
    // The base bytes 0xC0 have their low six bits clear, so the OR fills in a varying part without
    // carrying into the next channel, and each channel stays within 0xC0 to 0xFF. At x = 10, y = 3
    // the parts are 70 & 63 = 6, 33 and 39, which gives 0x5AC6E1E7 before Normalise.
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            s.SetPixel(x, y, s.Normalise(0x5AC0C0C0u | std::uint32_t((x * 7) & 0x3F) << 16 |
                                         std::uint32_t((y * 11) & 0x3F) << 8 | std::uint32_t((x + y) * 3 & 0x3F)));
}

std::uint64_t Checksum(const Surface& s)
{
    std::uint64_t h = 1469598103934665603ull; // FNV-1a over every pixel's four bytes
    // Row by row and lowest byte first: the hash depends on the order, so changing either loop
    // would invalidate every recorded number. The top byte counts too, so a change in what drawing
    // leaves there is noticed even though it is no colour.
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const std::uint32_t p = s.Pixel(x, y);
            for (int b = 0; b < 32; b += 8) {
                h ^= (p >> b) & 0xFF;
                h *= 1099511628211ull;
            }
        }
    return h;
}

// Heights follow the Win32 convention: a negative one asks for a character height, a positive one
// for the height of the whole cell.
Font FontOf(int height, int weight = FW_NORMAL, bool italic = false, int quality = DEFAULT_QUALITY,
            const char* face = "")
{
    Font f;
    f.lf.lfHeight = height;
    f.lf.lfWeight = weight;
    f.lf.lfItalic = italic;
    f.lf.lfQuality = quality;
    f.lf.lfFaceName = face;
    return f;
}

struct Case {
    const char* name;
    // The surface is passed beside the device context for the monochrome case, which changes its
    // pixel format; the other cases leave it unnamed.
    std::function<void(Surface&, Dc&)> draw;
    std::uint64_t checksum;
};

// Built on the first call and kept, so the test can ask for the size and then walk the same list.
// The order here is the order of the rows in the sheet.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"latin line", [](Surface&, Dc& dc) { TextOut(dc, 4, 4, kLatin); }, 0x735fd8258bbf5077ull},
        {"chinese line", [](Surface&, Dc& dc) { TextOut(dc, 4, 4, kChinese); }, 0x2aaf7a51cf1a983dull},
        {"mixed, opaque cells",
         [](Surface&, Dc& dc) {
             SetBkMode(dc, OPAQUE);
             TextOut(dc, 4, 4, kMixed);
             TextOut(dc, 4, 30, u"UTF-16: 电表读取 Ω");
         },
         0x66bf99ce4e70d43full},
        {"bold, italic, bold italic",
         [](Surface&, Dc& dc) {
             SelectFont(dc, FontOf(-13, FW_BOLD));
             TextOut(dc, 4, 2, kMixed);
             SelectFont(dc, FontOf(-13, FW_NORMAL, true));
             TextOut(dc, 4, 26, "fff jjj Wg 电表读取 /// ff");
             SelectFont(dc, FontOf(-13, FW_BOLD, true));
             TextOut(dc, 4, 50, "Bold italic 粗斜体 fjf");
         },
         0x0839d2c9d9db5ef5ull},
        {"underline and strike-out",
         [](Surface&, Dc& dc) {
             Font f = FontOf(-14);
             f.lf.lfUnderline = true;
             SelectFont(dc, f);
             TextOut(dc, 4, 4, kMixed);
             // Cleared so that the second line shows the strike-out alone.
             f.lf.lfUnderline = false;
             f.lf.lfStrikeOut = true;
             SelectFont(dc, f);
             SetBkMode(dc, OPAQUE);
             TextOut(dc, 4, 34, "划掉 struck out");
         },
         0xa243963666cbaba5ull},
        {"sizes",
         [](Surface&, Dc& dc) {
             int y = 1;
             for (int h : {-9, -16, 20, -26}) {
                 SelectFont(dc, FontOf(h));
                 TextOut(dc, 4, y, "Size 字号 Ag");
                 TEXTMETRIC tm;
                 GetTextMetrics(dc, tm);
                 y += tm.tmHeight - 4; // lines overlap: later ones draw over earlier ones
             }
         },
         0x67aa674e7fd4ce4full},
        {"ETO_CLIPPED through the glyphs",
         [](Surface&, Dc& dc) {
             // Starts 9 pixels right of and 5 below the text's origin and is 8 rows high, so the
             // edges run through glyphs instead of between them.
             const TRect r{13, 9, 150, 17};
             ExtTextOut(dc, 4, 4, ETO_CLIPPED, &r, kMixed);
             SetBkMode(dc, OPAQUE);
             const TRect r2{31, 40, 200, 52};
             ExtTextOut(dc, 20, 36, ETO_CLIPPED, &r2, kChinese);
         },
         0x655c3cfa3056796full},
        {"ETO_OPAQUE, with and without ETO_CLIPPED",
         [](Surface&, Dc& dc) {
             // Without ETO_CLIPPED the rectangle is only filled, and glyphs may run on past its
             // right edge at 120. The second call fills and clips.
             const TRect r{2, 2, 120, 20};
             ExtTextOut(dc, 4, 4, ETO_OPAQUE, &r, kMixed);
             SetBkMode(dc, OPAQUE);
             SetBkColor(dc, 0x4080FF);
             const TRect r2{10, 36, 140, 60};
             ExtTextOut(dc, 6, 38, ETO_OPAQUE | ETO_CLIPPED, &r2, kChinese);
         },
         0x88d58e580d981f34ull},
        {"clip region with a hole",
         [](Surface&, Dc& dc) {
             // Leaves x 20 to 300, y 6 to 60, with a 30 by 4 hole. The strip from 120 to 128 spans
             // the full height, so it splits the region into two separate parts.
             IntersectClipRect(dc, {20, 6, 300, 60});
             ExcludeClipRect(dc, {60, 10, 90, 14});
             ExcludeClipRect(dc, {120, 0, 128, 76});
             SelectFont(dc, FontOf(-18));
             TextOut(dc, 4, 4, kMixed);
             SetBkMode(dc, OPAQUE);
             TextOut(dc, 4, 34, kChinese);
         },
         0xcdc0c6869145f4b3ull},
        {"smoothed",
         [](Surface&, Dc& dc) {
             SelectFont(dc, FontOf(-15, FW_NORMAL, false, ANTIALIASED_QUALITY));
             TextOut(dc, 4, 4, kMixed);
             SetBkMode(dc, OPAQUE);
             SelectFont(dc, FontOf(-15, FW_BOLD, false, CLEARTYPE_QUALITY));
             TextOut(dc, 4, 30, kChinese);
         },
         0xf7ecc0275ac8acceull},
        {"smoothed italic glyphs that overlap",
         [](Surface&, Dc& dc) {
             SelectFont(dc, FontOf(-22, FW_NORMAL, true, ANTIALIASED_QUALITY, "DejaVu Serif"));
             TextOut(dc, 4, 2, "ffffjjjj Wavy///AVA ff");
             // One advance for each of the eleven characters, far less than the width of a W at
             // this size, so neighbouring glyphs share pixels.
             const int dx[] = {6, 6, 6, 6, 5, 5, 5, 5, 9, 9, 9};
             ExtTextOut(dc, 4, 40, 0, nullptr, u"WWWWAVAVfff", dx);
         },
         0x82ff999816e092f4ull},
        {"overlapping advances, plain",
         [](Surface&, Dc& dc) {
             SelectFont(dc, FontOf(-20, FW_BOLD, true, DEFAULT_QUALITY, "DejaVu Serif"));
             const int dx[] = {6, 6, 6, 6, 5, 5, 5, 5, 9, 9, 9};
             ExtTextOut(dc, 4, 4, 0, nullptr, u"WWWWAVAVfff", dx);
             // The sums are 8, 8, 30 and 8, so the characters start at x = 4, 12, 20 and 50: the
             // first three overlap and a gap precedes the last.
             const int dxb[] = {8, 0, 0, 8, 0, 0, 30, 0, 0, 8, 0, 0};
             ExtTextOut(dc, 4, 40, 0, nullptr, "电表读取", dxb); // bytes: a character's three add up
         },
         0x1886c83a6203c913ull},
        {"turned text",
         [](Surface&, Dc& dc) {
             SetBkMode(dc, OPAQUE);
             Font f = FontOf(-12);
             // Tenths of a degree, counter-clockwise: the text runs up from (20, 70), leftwards
             // from (200, 70) and down from (330, 2), so each start point leaves room in its
             // direction.
             for (int e : {900, 1800, 2700}) {
                 f.lf.lfEscapement = e;
                 SelectFont(dc, f);
                 const TPoint at = e == 900 ? TPoint{20, 70} : e == 1800 ? TPoint{200, 70} : TPoint{330, 2};
                 TextOut(dc, at.X, at.Y, "转90 Ag");
             }
             f.lf.lfEscapement = 900;
             SelectFont(dc, f);
             SetBkMode(dc, TRANSPARENT);
             // The rectangle does not turn with the text. The text climbs from y = 74, so its
             // first 14 pixels fall below the bottom edge at 60 and are cut.
             const TRect r{40, 20, 60, 60};
             ExtTextOut(dc, 45, 74, ETO_CLIPPED, &r, "剪裁 clipped");
         },
         0x6399fd0f501f8c1bull},
        {"alignment, origins and the current position",
         [](Surface&, Dc& dc) {
             // Device position is logical minus window origin plus viewport origin: (150, 20)
             // becomes (150 + 3 + 10, 20 - 2 + 5) = (163, 23).
             SetViewportOrgEx(dc, 10, 5);
             SetWindowOrgEx(dc, -3, 2);
             SetTextAlign(dc, TA_CENTER | TA_BASELINE);
             TextOut(dc, 150, 20, "居中 centre");
             SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
             TextOut(dc, 340, 50, "右下 right");
             // From here the coordinates given to TextOut are ignored: the first text starts at
             // the position MoveToEx set and moves it on, so the second continues where the first
             // ended.
             SetTextAlign(dc, TA_UPDATECP);
             MoveToEx(dc, 0, 50, nullptr);
             TextOut(dc, 0, 0, "当前");
             TextOut(dc, 0, 0, "位置 cp");
         },
         0xb417a5041caf2343ull},
        {"DrawText: prefix, ellipsis, word break",
         [](Surface&, Dc& dc) {
             TRect r{4, 2, 200, 20};
             DrawText(dc, "&File 文件(&F) a&&b", r, DT_SINGLELINE);
             TRect r2{4, 22, 120, 40};
             DrawText(dc, "一段很长的文字 that ends in an ellipsis", r2, DT_SINGLELINE | DT_END_ELLIPSIS);
             TRect r3{180, 22, 350, 76};
             SetBkMode(dc, OPAQUE);
             DrawText(dc, "Word break 换行的文字, several lines in a box\tand a tab", r3,
                      DT_WORDBREAK | DT_EXPANDTABS | DT_CENTER);
         },
         0xb4765634391a277dull},
        {"justification, tabs and odd characters",
         [](Surface&, Dc& dc) {
             // 17 pixels over 3 spaces is 5 each with 2 left over, so the way the remainder is
             // shared out shows in the picture.
             SetTextJustification(dc, 17, 3);
             TextOut(dc, 4, 2, "a b c d");
             // Otherwise the extra spacing would carry over into the following lines.
             SetTextJustification(dc, 0, 0);
             // Stops count from the origin 0, not from the text's start at 4, so they lie at x =
             // 40 and 100.
             TabbedTextOut(dc, 4, 26, "tab\t制表\tstops", {40, 100}, 0);
             // Two control characters, then two characters beyond the 16-bit range, each a
             // surrogate pair in UTF-16.
             TextOut(dc, 4, 50, u"ctl\x01\x7F sur\U00020000\U0001F600 end");
         },
         0x941f1e045017e9a9ull},
        {"past the surface's edges",
         [](Surface&, Dc& dc) {
             SelectFont(dc, FontOf(-20, FW_NORMAL, true));
             TextOut(dc, -9, -6, "jjj 左上 edge f");
             SetBkMode(dc, OPAQUE);
             TextOut(dc, 250, 60, "右下 edge fff");
         },
         0x777065a7858b7289ull},
        {"monochrome target",
         [](Surface& s, Dc& dc) {
             s.SetFormat(PixelFormat::Mono1);
             SetTextColor(dc, 0x000000);
             SetBkColor(dc, 0xFFFFFF);
             TextOut(dc, 4, 4, kMixed);
             SetBkMode(dc, OPAQUE);
             SelectFont(dc, FontOf(-15, FW_NORMAL, false, ANTIALIASED_QUALITY));
             SetTextColor(dc, 0xFFFFFF);
             SetBkColor(dc, 0x000000);
             TextOut(dc, 4, 34, kChinese);
         },
         0x4254952dc2e03b2eull},
    };
    return cases;
}

} // namespace

TEST(GdiTextPixels, QtFontsDrawTheRecordedPictures)
{
    EnsureVclApp();
    // QFontInfo reports the font actually matched, not the one asked for, so a substitute is
    // noticed here. Skipping before the engine is set leaves nothing to undo.
    if (QFontInfo(QtFontOf(LogFont{})).family() != QString::fromUtf8(rtl::profile::DefaultFontName))
        GTEST_SKIP() << "the recorded pictures are of the fonts scripts/deps installs";
    SetFontEngine(MakeQtFontEngine());
    // Starts uninitialised, which is fine because each case's picture covers its row completely.
    QImage sheet(kW, kH * int(Cases().size()), QImage::Format_ARGB32);
    int row = 0;
    for (const Case& c : Cases()) {
        // A new surface and device context for each case, so clip regions, origins and alignment
        // need not be restored by the cases. The recorded numbers depend on the defaults set
        // below.
        Surface s(kW, kH);
        Pattern(s);
        Dc dc(&s);
        SelectFont(dc, FontOf(-12));
        // Colours are 0x00BBGGRR: this is blue 0x60, green 0x20, red 0x10.
        SetTextColor(dc, 0x602010);
        SetBkColor(dc, 0xC0F0F0);
        SetBkMode(dc, TRANSPARENT);
        c.draw(s, dc);
        const std::uint64_t sum = Checksum(s);
        char got[32];
        std::snprintf(got, sizeof got, "0x%016llxull", static_cast<unsigned long long>(sum));
        // EXPECT rather than ASSERT, so a mismatch still lets the remaining cases run, the engine
        // be reset and the sheet be saved. The message gives the new number in the form the table
        // uses.
        EXPECT_EQ(sum, c.checksum) << c.name << ": drew " << got;
        // RGB32 ignores the top byte, which would otherwise act as alpha when painted onto the
        // sheet. The checksum was taken before this, with that byte included.
        QImage shown = s.Image().convertToFormat(QImage::Format_RGB32);
        QPainter(&sheet).drawImage(0, kH * row++, shown);
    }
    SetFontEngine(nullptr);
    SaveTestPicture(sheet, "gdi_text_pixels.png");
}
