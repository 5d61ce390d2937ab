// Pictures as editor values: the graphic-class registry, the header rule of LoadPicture,
// SavePicture, and damaged values of every picture kind giving an empty picture.
#include "tests/platform/vcl/VclTestSupport.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/BitmapStreams.h"
#include "platform/vcl/Jpeg.h"
#include "toolkit/core/dxGDIPlusClasses.h"
#include "toolkit/editors/cxImage.h"

#include <gtest/gtest.h>

using rtl::Variant;

using namespace cx;

namespace {

// Builds the sample picture for most tests here. The caller owns it through the unique_ptr.
std::unique_ptr<TBitmap> SmallBitmap(int w = 6, int h = 4)
{
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(w, h);
    // Every pixel differs in the default 6 x 4 size: the column goes into bits 16 to 23 and the
    // row into the low byte. The last pixel, x = 5 and y = 3, gets 200 and 180, so both still fit
    // in a byte.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp->ScanLine(y)[x] = std::uint32_t(x * 40) << 16 | std::uint32_t(y * 60);
    return bmp;
}

// Gives the bytes the graphic itself writes, which are the reference that loaded and saved values
// are compared with.
std::string ImageBytesOf(TGraphic* graphic)
{
    rtl::TMemoryStream stream;
    graphic->SaveToStream(&stream);
    // The length is passed explicitly because image bytes contain zeros. The string is a copy, so
    // it outlives the local stream.
    return std::string(reinterpret_cast<const char*>(stream.Memory()), std::size_t(stream.Size()));
}

// Puts the eight-byte graphic header before the bytes. The size is a parameter so that a test can
// also write a count that does not match.
std::string WithHeader(const std::string& bytes, std::uint32_t size)
{
    // The count is stored low byte first: 300 becomes 44, 1, 0, 0. A list of chars keeps the zero
    // bytes, where a string literal would end at the first one.
    std::string h = {1, 0, 0, 1, char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
    return h + bytes;
}

// Holds the same bytes as a variant array. The upper bound is inclusive, hence size - 1, so the
// input must not be empty.
Variant ByteArray(const std::string& bytes)
{
    Variant v = rtl::VarArrayCreate(0, int(bytes.size()) - 1, rtl::varByte);
    // The step through uint8_t keeps bytes above 127 positive: 0xFF is stored as 255 and not as -1
    // where char is signed.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        v[int(i)] = int(std::uint8_t(bytes[i]));
    return v;
}

} // namespace

// The registry is shared by the whole process and its order is part of what is checked, so this
// test has to leave it as it found it.
TEST(cxGraphicRegistry, DefaultsNamesAndChanges)
{
    std::vector<std::string> names;
    for (const auto& c : GetRegisteredGraphicClasses())
        names.push_back(c.ClassName());
    EXPECT_EQ(names, (std::vector<std::string>{"TBitmap", "TIcon", "TMetafile", "TdxPNGImage", "TJPEGImage"}));
    EXPECT_EQ(GetGraphicClassByName("tjpegimage"), TGraphicClass::Of<TJPEGImage>());
    // The base class is not registered, so the lookup returns an empty class, which converts to
    // false.
    EXPECT_FALSE(GetGraphicClassByName("TGraphic"));

    UnRegisterGraphicClass(TGraphicClass::Of<TIcon>());
    EXPECT_FALSE(GetGraphicClassByName("TIcon"));
    RegisterGraphicClass(TGraphicClass::Of<TIcon>());
    RegisterGraphicClass(TGraphicClass::Of<TIcon>()); // once only
    EXPECT_EQ(GetRegisteredGraphicClasses().size(), 5u);
    // A class registered again goes to the end of the list and does not return to its former
    // second place.
    EXPECT_EQ(GetRegisteredGraphicClasses().back(), TGraphicClass::Of<TIcon>());
    // Back to the usual order for the other tests.
    UnRegisterGraphicClass(TGraphicClass::Of<TIcon>());
    // Registering appends, so the other classes are all taken out and then added in the starting
    // order. TBitmap is never removed and therefore stays first.
    UnRegisterGraphicClass(TGraphicClass::Of<TMetafile>());
    UnRegisterGraphicClass(TGraphicClass::Of<TdxPNGImage>());
    UnRegisterGraphicClass(TGraphicClass::Of<TJPEGImage>());
    for (auto c : {TGraphicClass::Of<TIcon>(), TGraphicClass::Of<TMetafile>(), TGraphicClass::Of<TdxPNGImage>(),
                   TGraphicClass::Of<TJPEGImage>()})
        RegisterGraphicClass(c);
    EXPECT_EQ(GetRegisteredGraphicClasses().front(), TGraphicClass::Of<TBitmap>());
}

TEST(cxLoadPicture, ValuesAndTheGraphicHeader)
{
    auto bmp = SmallBitmap();
    const std::string file = ImageBytesOf(bmp.get());
    // The header counts the bytes that follow it, without its own eight.
    const std::uint32_t n = std::uint32_t(file.size());
    // The flag says whether the value must load. With a count of n + 1 the header is not skipped,
    // so reading starts at its bytes 1, 0, 0, 1, which do not begin a bitmap.
    struct Case {
        const char* name;
        Variant value;
        bool picture;
    } cases[] = {
        {"bytes as a string", Variant(file), true},
        {"byte array", ByteArray(file), true},
        {"header with the right count", Variant(WithHeader(file, n)), true},
        {"header in an array", ByteArray(WithHeader(file, n)), true},
        {"header with a wrong count is read from byte 0", Variant(WithHeader(file, n + 1)), false},
        {"other start", Variant(std::string{1, 0, 0, 2, 0, 0, 0, 0} + file), false},
        {"seven bytes", Variant(file.substr(0, 7)), false},
        {"empty string", Variant(std::string()), false},
        {"a number", Variant(42), false},
        {"null", Variant::MakeNull(), false},
    };
    for (const auto& c : cases) {
        TPicture picture;
        // The 2 x 2 picture makes both outcomes visible: a failed load must clear it, and a width
        // of 6 cannot come from it.
        picture.SetGraphic(SmallBitmap(2, 2).release()); // something to be replaced or emptied
        LoadPicture(&picture, TGraphicClass::Of<TBitmap>(), c.value);
        EXPECT_EQ(!picture.IsEmpty(), c.picture) << c.name;
        if (c.picture) {
            EXPECT_EQ(picture.GetWidth(), 6) << c.name;
            EXPECT_EQ(SavePicture(&picture), file) << c.name; // saved without a header
        }
    }
}

// The same JPEG bytes are loaded with and without their class, so the different results come from
// the class argument and not from the value.
TEST(cxLoadPicture, GraphicClassDecidesTheReader)
{
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->Assign(SmallBitmap(16, 8).get());
    const std::string bytes = ImageBytesOf(jpeg.get());

    TPicture picture;
    LoadPicture(&picture, TGraphicClass::Of<TJPEGImage>(), Variant(bytes));
    ASSERT_FALSE(picture.IsEmpty());
    EXPECT_EQ(picture.GetGraphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(SavePicture(&picture), bytes);
    // Without a class the value is read as a bitmap, which a JPEG file is not.
    LoadPicture(&picture, {}, Variant(bytes));
    // The failed load also removes the JPEG picture that the earlier call had put there.
    EXPECT_TRUE(picture.IsEmpty());
    LoadPicture(&picture, {}, Variant(ImageBytesOf(SmallBitmap().get())));
    EXPECT_EQ(picture.GetGraphic()->ClassName(), "TBitmap");
    // Metafiles are never read.
    LoadPicture(&picture, TGraphicClass::Of<TMetafile>(), Variant(std::string(64, 'x')));
    EXPECT_TRUE(picture.IsEmpty());
    // An empty picture saves as an empty string.
    EXPECT_EQ(SavePicture(&picture), "");
}

TEST(cxLoadPicture, DamagedValuesOfEveryKindGiveAnEmptyPicture)
{
    auto bmp = SmallBitmap();
    TIcon icon;
    icon.SetImages(bmp.get(), nullptr);
    TdxPNGImage png;
    png.Assign(bmp.get());
    TJPEGImage jpeg;
    jpeg.Assign(bmp.get());
    struct Seed {
        TGraphicClass cls;
        std::string bytes;
    } seeds[] = {
        {TGraphicClass::Of<TBitmap>(), ImageBytesOf(bmp.get())},
        {TGraphicClass::Of<TIcon>(), ImageBytesOf(&icon)},
        {TGraphicClass::Of<TdxPNGImage>(), ImageBytesOf(&png)},
        {TGraphicClass::Of<TJPEGImage>(), ImageBytesOf(&jpeg)},
    };
    for (const auto& seed : seeds) {
        const std::string name = seed.cls.ClassName();
        TPicture picture;
        LoadPicture(&picture, seed.cls, Variant(seed.bytes));
        // The undamaged value must load first; otherwise the empty pictures below would prove
        // nothing about damage.
        ASSERT_FALSE(picture.IsEmpty()) << name;
        // Cut at every length: a picture, when one comes, has a sane size; mostly none comes.
        for (std::size_t len = 0; len < seed.bytes.size(); ++len) {
            LoadPicture(&picture, seed.cls, Variant(seed.bytes.substr(0, len)));
            // A cut value may still load, for instance when only its tail is lost, so just the
            // width is limited to that of the 6-pixel source.
            if (!picture.IsEmpty()) {
                EXPECT_LE(picture.GetWidth(), 6) << name << " cut at " << len;
            }
        }
        // Inverts one byte at a time. Nothing is expected of the picture, since a changed pixel
        // byte can still give a valid image; the load only has to return without throwing or
        // crashing.
        for (std::size_t i = 0; i < seed.bytes.size(); ++i) {
            std::string flipped = seed.bytes;
            flipped[i] = char(flipped[i] ^ 0xFF);
            LoadPicture(&picture, seed.cls, Variant(flipped));
        }
        // Forty equal bytes carry the signature of none of the four formats, so here the picture
        // must be empty.
        LoadPicture(&picture, seed.cls, Variant(std::string(40, '\x7F')));
        EXPECT_TRUE(picture.IsEmpty()) << name;
    }
}

TEST(cxPastePicture, APastedBitmapIsStoredAsTheClassAsks)
{
    EnsureVclApp();
    // Text replaces whatever the clipboard held, so the refusals below do not depend on earlier
    // contents.
    Clipboard()->SetAsText("no picture");
    TPicture picture;
    EXPECT_FALSE(CanPasteFromClipboard(TGraphicClass::Of<TBitmap>()));
    EXPECT_FALSE(PastePictureFromClipboard(&picture, TGraphicClass::Of<TBitmap>()));
    EXPECT_TRUE(picture.IsEmpty());

    auto bmp = SmallBitmap(16, 8);
    Clipboard()->Assign(bmp.get());
    // With a bitmap on the clipboard, icon and metafile refuse it, while the other classes and an
    // empty class accept it.
    struct Case {
        TGraphicClass cls;
        bool canPaste;
    } cases[] = {
        {TGraphicClass::Of<TBitmap>(), true},  {TGraphicClass::Of<TJPEGImage>(), true},
        {TGraphicClass::Of<TIcon>(), false},   {TGraphicClass::Of<TMetafile>(), false},
        {TGraphicClass::Of<TdxPNGImage>(), true}, {TGraphicClass(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanPasteFromClipboard(c.cls), c.canPaste) << (c.cls ? c.cls.ClassName() : "none");

    ASSERT_TRUE(PastePictureFromClipboard(&picture, TGraphicClass::Of<TJPEGImage>()));
    ASSERT_EQ(picture.GetGraphic()->ClassName(), "TJPEGImage");
    const std::string stored = SavePicture(&picture);
    // Guards the two index reads below. The bytes are compared as unsigned because a signed char
    // would hold 0xFF as -1.
    ASSERT_GT(stored.size(), 2u);
    EXPECT_EQ(std::uint8_t(stored[0]), 0xFF); // compressed already: a JPEG file
    EXPECT_EQ(std::uint8_t(stored[1]), 0xD8);
    TPicture reloaded;
    LoadPicture(&reloaded, TGraphicClass::Of<TJPEGImage>(), Variant(stored));
    EXPECT_EQ(reloaded.GetWidth(), 16);
    EXPECT_EQ(reloaded.GetHeight(), 8);

    // The clipboard still holds the bitmap, so a second paste with another class replaces the JPEG
    // in the same picture.
    ASSERT_TRUE(PastePictureFromClipboard(&picture, TGraphicClass::Of<TBitmap>()));
    EXPECT_EQ(picture.GetGraphic()->ClassName(), "TBitmap");
}

TEST(cxImageGeometry, DrawRectangleTable)
{
    // The corner is away from 0, 0, so a result that forgot to add the client origin would fail.
    const TRect client{10, 20, 110, 70}; // 100 x 50
    // Worked rows: 400 x 100 is limited to width 100, so its height is 100 * 100 / 400 = 25 and
    // the bottom 20 + 25 = 45. 100 x 200 is limited to height 50 and becomes 25 wide; centring
    // leaves 75 / 2 = 37 on the left, hence 47.
    struct Case {
        const char* name;
        TSize picture;
        bool stretch, proportional, center;
        TRect expected;
    } cases[] = {
        {"small, proportional: own size at the corner", {40, 20}, false, true, false, {10, 20, 50, 40}},
        {"small, centred", {40, 20}, false, true, true, {40, 35, 80, 55}},
        {"wide, proportional: width-limited", {400, 100}, false, true, false, {10, 20, 110, 45}},
        {"tall, proportional: height-limited", {100, 200}, false, true, true, {47, 20, 72, 70}},
        {"stretch proportional enlarges", {20, 20}, true, true, false, {10, 20, 60, 70}},
        {"stretch fills", {20, 20}, true, false, false, {10, 20, 110, 70}},
        {"large, not proportional: clipped at its size", {300, 300}, false, false, false, {10, 20, 310, 320}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cxImageDrawRect(c.picture, client, c.stretch, c.proportional, c.center, {0, 0}), c.expected)
            << c.name;
    // A scrolled, uncentred picture moves back by the offset.
    EXPECT_EQ(cxImageDrawRect({300, 300}, client, false, false, false, {8, 16}), (TRect{2, 4, 302, 304}));
}

// The result is first * third / second, so the first row is 10 * 10 / 4 = 25. Two halves are
// needed to tell the rule apart: 12.5 goes down and 7.5 goes up, each to the even neighbour.
TEST(cxImageGeometry, ScaledSideRoundsHalvesToEven)
{
    EXPECT_EQ(cxImageScaledSide(10, 4, 10), 25);
    EXPECT_EQ(cxImageScaledSide(5, 2, 5), 12);  // 12.5 -> 12
    EXPECT_EQ(cxImageScaledSide(3, 2, 5), 8);   // 7.5 -> 8
    // A zero divisor gives 0 and no division fault, which covers a picture without a size.
    EXPECT_EQ(cxImageScaledSide(3, 0, 5), 0);
}
