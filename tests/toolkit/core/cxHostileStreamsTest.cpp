// Damaged and hostile image data: image-list streams, compressed and plain bitmap streams and
// sizes that cannot be stored must raise the designed exception and leave the target as it was.
#include "platform/vcl/BitmapStreams.h"
#include "toolkit/core/cxClasses.h"
#include "toolkit/core/cxGraphicsImages.h"
#include "tests/toolkit/core/ImageStreamSupport.h"
#include "tests/toolkit/core/PaintedBitmaps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using rtl::TMemoryStream;
using namespace imagestreams;

std::unique_ptr<TcxBitmap> Solid(int w, int h, std::uint32_t pixel)
{
    auto b = std::make_unique<TcxBitmap>(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->ScanLine(y)[x] = pixel;
    return b;
}

// An 8 x 8 list of a red and a green image, its stream form, and a reader of it.
struct ListFixture {
    TcxImageList list{nullptr};
    ListFixture()
    {
        list.SetWidth(8);
        list.SetHeight(8);
        list.Add(Solid(8, 8, R).get(), nullptr);
        list.Add(Solid(8, 8, G).get(), nullptr);
    }
    std::vector<Byte> Stream()
    {
        TMemoryStream stream;
        {
            rtl::TWriter writer(&stream, 4096);
            list.WriteState(&writer);
        }
        return stream.Bytes();
    }
};

void ReadInto(TCustomImageList& list, const std::vector<Byte>& bytes)
{
    TMemoryStream stream(bytes);
    rtl::TReader reader(&stream, 4096);
    list.ReadState(&reader);
}

// The stream with the value of one published property replaced (the filer's integer and
// boolean forms are a kind byte and a fixed payload, so the size stays).
std::vector<Byte> Patched(std::vector<Byte> bytes, const std::string& name, std::int32_t value)
{
    TMemoryStream stream(bytes);
    rtl::TReader reader(&stream, 4096);
    for (std::string n = reader.ReadString(); !n.empty(); n = reader.ReadString()) {
        const std::int64_t at = reader.Position();
        const rtl::TValueType kind = reader.NextValue();
        if (n == name) {
            if (kind == rtl::vaBoolean)
                bytes[size_t(at) + 1] = Byte(value);
            else
                std::memcpy(&bytes[size_t(at) + 1], &value, 4);
            return bytes;
        }
        if (kind == rtl::vaBoolean)
            reader.ReadBoolean();
        else
            reader.ReadInteger();
    }
    ADD_FAILURE() << name << " not in the stream";
    return bytes;
}

// What a list shows: sizes, settings and the first pixel of each image.
std::string Picture(TcxImageList& list)
{
    std::string out = std::to_string(list.GetWidth()) + "x" + std::to_string(list.GetHeight()) + " ds" +
                      std::to_string(list.GetDrawingStyle()) + " it" + std::to_string(list.GetImageType()) +
                      " share" + std::to_string(list.GetShareImages()) + " n" + std::to_string(list.Count()) + "/" +
                      std::to_string(list.ImageInfoCollection()->Count());
    for (int i = 0; i < list.Count(); ++i) {
        TBitmap b;
        list.GetImage(i, &b);
        char text[16];
        std::snprintf(text, sizeof text, " %06X", b.Surface().Pixel(0, 0) & 0xFFFFFFu);
        out += text;
    }
    return out;
}

} // namespace

TEST(cxHostileStreams, ImageListValuesOutsideTheirRangeRaiseAndLeaveTheListAsItWas)
{
    ListFixture source;
    const std::vector<Byte> good = source.Stream();
    struct Case {
        const char* name;
        std::int32_t value;
    };
    const Case cases[] = {
        {"Height", 0x7FFFFFFF}, {"Width", 0x7FFFFFFF}, {"Height", 4097}, {"Width", -5},
        {"DrawingStyle", 4},    {"DrawingStyle", -1},  {"ImageType", 2}, {"ImageType", 0x40000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.value));
        TcxImageList target(nullptr);
        target.SetWidth(4);
        target.SetHeight(4);
        target.SetDrawingStyle(dsTransparent);
        target.Add(Solid(4, 4, G).get(), nullptr);
        const std::string before = Picture(target);
        EXPECT_THROW(ReadInto(target, Patched(good, c.name, c.value)), rtl::EReadError);
        EXPECT_EQ(Picture(target), before);
    }
    // A Boolean where an enumeration or a size is stored is refused too.
    for (const char* name : {"DrawingStyle", "ImageType", "Width"}) {
        SCOPED_TRACE(name);
        TMemoryStream stream;
        {
            rtl::TWriter writer(&stream, 4096);
            writer.WriteString(name);
            writer.WriteBoolean(true);
            writer.WriteString("");
        }
        TcxImageList target(nullptr);
        target.SetDrawingStyle(dsTransparent);
        const std::string before = Picture(target);
        EXPECT_THROW(ReadInto(target, stream.Bytes()), rtl::EReadError);
        EXPECT_EQ(Picture(target), before);
    }
    // The untouched stream reads, and the largest side the list holds is accepted.
    TcxImageList target(nullptr);
    ReadInto(target, good);
    EXPECT_EQ(Picture(target), "8x8 ds2 it0 share0 n2/2 FF0000 00FF00");
    TcxImageList big(nullptr);
    ReadInto(big, Patched(Patched(ListFixture().Stream(), "Height", MaxImageSide), "Width", 1));
    EXPECT_EQ(big.GetHeight(), MaxImageSide);
}

TEST(cxHostileStreams, ImageSizesBeyondTheLimitAreRefusedBeforeAnythingChanges)
{
    TcxImageList list(nullptr);
    list.Add(Solid(16, 16, R).get(), nullptr);
    EXPECT_THROW(list.SetHeight(0x7FFFFFFF), rtl::EInvalidOperation);
    EXPECT_THROW(list.SetWidth(MaxImageSide + 1), rtl::EInvalidOperation);
    EXPECT_EQ(Picture(list), "16x16 ds2 it0 share0 n1/1 FF0000");
    EXPECT_EQ(ImageList_Create(16, 0x7FFFFFFF, ILC_COLOR32, 4, 4), nullptr);
}

// ShareImages read from a stream must not keep the list from freeing its own handle (run this
// test in the sanitized tree with ASAN_OPTIONS=detect_leaks=1 to see the lost handle).
TEST(cxHostileStreams, SharedImagesFromAStreamStillFreeTheListsOwnHandle)
{
    ListFixture source;
    const auto shared = Patched(source.Stream(), "ShareImages", 1);
    {
        TcxImageList list(nullptr);
        ReadInto(list, shared);
        EXPECT_TRUE(list.GetShareImages());
        ReadInto(list, shared); // the second read replaces a handle made by the first
        EXPECT_EQ(list.Count(), 2);
    }
    // A handle given from outside stays its owner's while ShareImages is set.
    HIMAGELIST outside = ImageList_Create(8, 8, ILC_COLOR32, 4, 4);
    {
        TImageList list(nullptr);
        list.SetShareImages(true);
        list.SetHandle(outside);
    }
    EXPECT_EQ(ImageList_GetImageCount(outside), 0);
    EXPECT_TRUE(ImageList_Destroy(outside));
}

namespace {

// A compressed bitmap property: the "XDBM" header, method 2 with 255-byte blocks and `runs`
// repeat runs of 127 blocks each.
std::vector<Byte> Bomb(int runs)
{
    std::vector<Byte> bytes(10);
    std::vector<Byte> body{255, 0};
    for (int i = 0; i < runs; ++i) {
        body.push_back(0x7F);
        body.insert(body.end(), 255, Byte(i));
    }
    const std::uint32_t size = std::uint32_t(body.size());
    std::memcpy(&bytes[0], &size, 4);
    std::memcpy(&bytes[4], "XDBM", 4);
    bytes[8] = 2;
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

} // namespace

TEST(cxHostileStreams, CompressedBitmapThatExpandsBeyondAnyBitmapIsRefusedUnread)
{
    // About 9 MB of runs stand for more than a gigabyte of bitmap.
    const auto bomb = Bomb(35'000);
    TcxBitmap target(3, 2, pf24bit);
    target.ScanLine(1)[2] = 0x123456;
    TMemoryStream stream(bomb);
    EXPECT_THROW(target.ReadData(&stream), EInvalidGraphic);
    EXPECT_EQ(target.GetWidth(), 3);
    EXPECT_EQ(target.GetHeight(), 2);
    EXPECT_EQ(target.ScanLine(1)[2], 0x123456u);
    // The counting pass agrees with what the runs really expand to.
    TMemoryStream small(Bomb(3)), out;
    small.SetPosition(10);
    EXPECT_EQ(TcxBitmap::Decompress2(&small, nullptr, int(small.Size() - 10)), 3 * 127 * 255);
    small.SetPosition(10);
    const std::int64_t produced = TcxBitmap::Decompress2(&small, &out, int(small.Size() - 10));
    EXPECT_EQ(produced, out.Size());
}


TEST(cxHostileStreams, PlainBitmapHeadersAreCheckedBeforeTheBitmapChanges)
{
    struct Case {
        std::int32_t w, h;
        int bits, data;
        bool loads;
    };
    const Case cases[] = {
        {0, 5, 24, 0, true},          // no columns: nothing to index
        {5, 0, 24, 0, true},
        {0, INT_MIN, 32, 0, false},   // top-down beyond any height
        {32767, 32767, 32, 64, false}, // claims 4 GB, holds 64 bytes
        {-1, 1, 24, 4, false},
        {2, 2, 24, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        TcxBitmap target(3, 2, pf24bit);
        TMemoryStream stream(BitmapFile(c.w, c.h, c.bits, c.data));
        if (c.loads) {
            LoadBitmapFromStream(&target, &stream);
            EXPECT_EQ(target.GetWidth(), c.w);
            EXPECT_EQ(target.GetHeight(), c.h);
        } else {
            EXPECT_THROW(LoadBitmapFromStream(&target, &stream), EInvalidGraphic);
            EXPECT_EQ(target.GetWidth(), 3);
        }
    }
}

TEST(cxHostileStreams, BitmapTooLargeToStoreRaisesAndStaysAsItWas)
{
    TcxBitmap bitmap(8, 6, pf32bit);
    int changes = 0;
    bitmap.OnChange = [&](rtl::TObject*) { ++changes; };
    EXPECT_THROW(bitmap.SetSize(70000, 70000), rtl::EOutOfResources);
    EXPECT_EQ(bitmap.GetWidth(), 8);
    EXPECT_EQ(bitmap.GetHeight(), 6);
    EXPECT_EQ(changes, 0);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect({0, 0, 8, 6});
    EXPECT_EQ(bitmap.ScanLine(5)[7] & 0xFFFFFFu, 0xFF0000u);
    bitmap.SetSize(9, 6); // the update lock was left balanced
    EXPECT_EQ(changes, 1);
}

TEST(cxHostileStreams, RoundDivAtTheExtremes)
{
    struct Case {
        int a, b, expected;
    };
    const Case cases[] = {
        {7, 2, 4},           {-7, 2, -2},         {7, -2, -2},        {-7, -2, 4},      {6, 3, 2},
        {0, -5, 0},          {INT_MAX, 1, INT_MAX}, {INT_MIN, 1, INT_MIN}, {INT_MAX, -1, -INT_MAX},
        {INT_MIN, 2, INT_MIN / 2}, {INT_MIN, INT_MAX, 0}, {INT_MAX, INT_MIN, 1}, {INT_MIN + 1, -1, INT_MAX},
        {INT_MAX, 2, (INT_MAX / 2) + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cx::RoundDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
    EXPECT_THROW(cx::RoundDiv(INT_MIN, -1), rtl::EIntOverflow);
    EXPECT_THROW(cx::RoundDiv(1, 0), rtl::EDivByZero);
}

// Mutated streams from a fixed seed: each either loads or raises the designed exception.
TEST(cxHostileStreams, MutatedImageListAndBitmapStreamsLoadOrRaise)
{
    std::mt19937 random(34);
    ListFixture list;
    list.list.AddMasked(Solid(16, 8, R).get(), clLime);
    const std::vector<Byte> listStream = list.Stream();
    TcxBitmap bitmap(6, 5, pf32bit);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            bitmap.ScanLine(y)[x] = std::uint32_t(x * 40 + y);
    std::vector<Byte> bitmapStreams[2];
    for (bool compress : {false, true}) {
        bitmap.CompressData = compress;
        TMemoryStream s;
        bitmap.WriteData(&s);
        bitmapStreams[compress] = s.Bytes();
    }
    auto mutate = [&](std::vector<Byte> bytes) {
        const int edits = 1 + int(random() % 4);
        for (int i = 0; i < edits && !bytes.empty(); ++i) {
            const size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0: bytes[at] = Byte(random()); break;
            case 1: bytes[at] ^= Byte(1u << (random() % 8)); break;
            case 2: bytes.resize(at); break;
            default: {
                static const std::uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 4096, 4097, 65535};
                const std::uint32_t v = extremes[random() % 8];
                std::memcpy(&bytes[at], &v, std::min<size_t>(4, bytes.size() - at));
            }
            }
        }
        return bytes;
    };
    int loaded = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        TcxImageList target(nullptr);
        try {
            ReadInto(target, mutate(listStream));
            ++loaded;
        } catch (const rtl::EReadError&) {
            ++refused;
        }
        for (const auto& source : bitmapStreams) {
            TcxBitmap image;
            TMemoryStream stream(mutate(source));
            try {
                image.ReadData(&stream);
                ++loaded;
            } catch (const EInvalidGraphic&) {
                ++refused;
            } catch (const rtl::EReadError&) {
                ++refused;
            }
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}


TEST(cxHostileStreams, CompressedPicturesAreBoundedByTheLargestListImage)
{
    struct Case {
        int w, h;
        bool loads;
    };
    // 17 KB of runs once stood for a 16384 x 16384 picture (a gigabyte of surface).
    const Case cases[] = {{16384, 16384, false}, {MaxImageSide + 1, MaxImageSide, false}, {2048, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        TcxBitmap target(3, 2, pf24bit);
        TMemoryStream stream(CompressedMonochrome(c.w, c.h));
        if (c.loads) {
            target.ReadData(&stream);
            EXPECT_EQ(target.GetWidth(), c.w);
            EXPECT_EQ(target.GetHeight(), c.h);
        } else {
            EXPECT_THROW(target.ReadData(&stream), EInvalidGraphic);
            EXPECT_EQ(target.GetWidth(), 3);
        }
    }
}

// 17 KB of runs stand for a 4096 x 4096 picture, and each such item for two 64 MB surfaces (the
// picture and its list image); about 8 KB for a 2048 x 2048 picture cut into four million 1 x 1
// images. Such streams are refused before any picture is expanded, however the list cuts them,
// while a stream whose pictures are about its size reads.
TEST(cxHostileStreams, ManyItemsCannotExpandFarBeyondTheStream)
{
    struct Case {
        int side, items, w, h;
        int images;   // -1: refused
    };
    const Case cases[] = {
        {MaxImageSide, 4, MaxImageSide, MaxImageSide, -1},    // 68 KB for 134 million pixels
        {MaxImageSide, 64, MaxImageSide, MaxImageSide, -1},   // 1.1 MB, once an escaping bad_alloc
        {16, 4, MaxImageSide, MaxImageSide, -1},              // the same pictures cut into 16 x 16 images
        {MaxImageSide, 4, MaxImageSide, 1, -1},               // one row still fills a whole list image
        {1, 1, 2048, 2048, -1},                               // four million images
        {64, 3, 64, 64, 3},
        {16, 2, 64, 64, 32},
        {1, 1, 4, 4, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " x " + std::to_string(c.w) + "x" + std::to_string(c.h) + " in " +
                     std::to_string(c.side));
        TcxImageList target(nullptr);
        target.SetWidth(4);
        target.SetHeight(4);
        target.Add(Solid(4, 4, G).get(), nullptr);
        const std::string before = Picture(target);
        const std::vector<Byte> stream = ListOfPictures(c.side, c.items, c.w, c.h);
        if (c.images >= 0) {
            ReadInto(target, stream);
            EXPECT_EQ(target.Count(), c.images);
        } else {
            EXPECT_THROW(ReadInto(target, stream), rtl::EReadError);
            EXPECT_EQ(Picture(target), before);
        }
    }
}

// What a list may become is judged on its own bytes, not on what follows it in a larger stream,
// and each list image is charged what it costs to keep (its bookkeeping), not one pixel. Once a
// 1 x 1 list read four million images (484 MB) from an 8 KB picture followed by 300 KB of other
// bytes, and two million (250 MB) from a plain 1-bit picture of 256 KB.
TEST(cxHostileStreams, AListIsJudgedOnItsOwnBytesAndWhatEachImageCosts)
{
    struct Case {
        const char* name;
        std::vector<Byte> stream;
        int images;   // -1: refused
    } cases[] = {
        {"1 x 1 images of a compressed 2048 x 2048 picture, 300 KB after the list",
         Padded(ListOfPictures(1, 1, 2048, 2048), 300000), -1},
        {"1 x 1 images of a plain 2048 x 1024 1-bit picture", ListOfPictureData(1, 1, PlainMonochrome(2048, 1024)), -1},
        {"16 x 16 images of a plain 512 x 512 1-bit picture", ListOfPictureData(16, 1, PlainMonochrome(512, 512)), 1024},
        {"16 x 16 images of a 64 x 64 picture, 1 MB after the list", Padded(ListOfPictures(16, 2, 64, 64), 1000000), 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TcxImageList target(nullptr);
        target.SetWidth(4);
        target.SetHeight(4);
        target.Add(Solid(4, 4, G).get(), nullptr);
        const std::string before = Picture(target);
        bool refused = false;
        try {
            ReadInto(target, c.stream);
        } catch (const rtl::EReadError&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.images < 0);
        if (!refused)
            EXPECT_EQ(target.Count(), c.images);   // millions, when one is read wrongly: not drawn
        else
            EXPECT_EQ(Picture(target), before);
    }
}

namespace {

// Four lists read one after another from one stream (a form's file with four lists), each of one
// compressed 4096 x 4096 picture: 132 KB in all, more than a four-item list of the same pictures
// that is refused above. The stream keeps to the budget of its bytes however many lists it holds:
// the first list takes the one largest picture a stream is allowed, and a later one is refused,
// while the first read again from the rewound stream is the same bytes, charged once.
TEST(cxHostileStreams, ManyListsInOneStreamKeepToTheBudgetOfItsBytes)
{
    const std::vector<Byte> one = ListOfPictures(MaxImageSide, 1, MaxImageSide, MaxImageSide);
    std::vector<Byte> bytes;
    for (int i = 0; i < 4; ++i)
        bytes.insert(bytes.end(), one.begin(), one.end());
    TMemoryStream stream(bytes);
    rtl::TReader reader(&stream, 4096);
    std::vector<std::unique_ptr<TcxImageList>> lists;
    int read = 0;
    bool refused = false;
    for (int i = 0; i < 4 && !refused; ++i) {
        lists.push_back(std::make_unique<TcxImageList>(nullptr));
        try {
            lists.back()->ReadState(&reader);
            ++read;
        } catch (const rtl::EReadError&) {
            refused = true;
        }
    }
    EXPECT_TRUE(refused) << read << " lists of a largest picture each read from " << bytes.size() << " bytes";
    EXPECT_EQ(read, 1);
    // The same bytes read again (the stream rewound) are charged once, not once a reading.
    stream.SetPosition(0);
    rtl::TReader again(&stream, 4096);
    TcxImageList reread(nullptr);
    EXPECT_NO_THROW(reread.ReadState(&again));
    EXPECT_EQ(reread.Count(), 1);
}

} // namespace
