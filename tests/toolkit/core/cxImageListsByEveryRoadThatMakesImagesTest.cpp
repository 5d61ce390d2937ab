// Image lists made from bitmap files and resources (LoadImage, GetResource) whose few bytes cut
// into very many images: a plain one-bit bitmap one pixel high holds eight pixels a byte, and a
// list one pixel wide makes an image (and an item of two pictures) of each. A stream's images keep
// to a budget of its bytes; a file's are held by the widest bitmap the reader takes, so that the
// most a 4 KB file can make is the 32,767 images of its one row, within what a stream may always
// hold (one largest picture's worth), and a wider file is refused before the list changes.
#include "platform/vcl/BitmapStreams.h"
#include "tests/toolkit/core/ImageStreamSupport.h"
#include "platform/rtl/Filer.h"
#include "toolkit/core/cxGraphicsImages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A plain one-bit bitmap file `w` pixels wide and one high, all of colour 0.
std::vector<Byte> OneRowFile(int w)
{
    const int row = ((w + 31) / 32) * 4;
    return imagestreams::BitmapFile(w, 1, 1, row);
}

struct Road {
    const char* name;
    std::function<bool(TcxImageList&, const std::string& path)> load;
};

} // namespace

TEST(cxImageListsByEveryRoad, EveryRoadThatLoadsABitmapMakesNoMoreThanItsWidestRow)
{
    const std::string path = testing::TempDir() + "cxImageListsOneRow.bmp";
    const Road roads[] = {
        {"LoadImage from a file",
         [](TcxImageList& l, const std::string& p) { return l.LoadImage(nullptr, p, clNone, 1, TLoadResources{lrFromFile}); }},
        {"LoadImage from a resource",
         [](TcxImageList& l, const std::string&) { return l.LoadImage(HInstance, "ONEROW", clNone, 1); }},
        {"GetResource", [](TcxImageList& l, const std::string&) { return l.GetResource(rtBitmap, "ONEROW", 1, {}, clNone); }},
    };
    struct Case {
        int w;
        int images;   // -1: refused
    };
    for (const Case c : {Case{32767, 32767}, Case{32768, -1}}) {
        const std::vector<Byte> file = OneRowFile(c.w);
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        }
        RegisterBitmapResource(HInstance, "ONEROW", file);
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.name) + ", " + std::to_string(c.w) + " pixels wide");
            // A list of one-pixel images with one of its own (LoadImage adds, GetResource replaces).
            TcxImageList list(nullptr);
            list.SetWidth(1);
            list.SetHeight(1);
            TcxBitmap one(1, 1, pf24bit);
            list.Add(&one, nullptr);
            const bool loaded = road.load(list, path);
            EXPECT_EQ(loaded, c.images >= 0);
            const bool adds = std::string(road.name).rfind("LoadImage", 0) == 0;
            EXPECT_EQ(list.Count(), c.images < 0 ? 1 : c.images + (adds ? 1 : 0));
            EXPECT_EQ(list.Count(), list.ImageInfoCollection()->Count());
        }
        UnregisterBitmapResource(HInstance, "ONEROW");
    }
    std::remove(path.c_str());
}

namespace {

// An older stream of a list of `images` images of side `side`: the system list's own data
// ("Bitmap"), each image of colour i + 1.
std::vector<Byte> OlderStreamOf(int images, int side)
{
    TImageList plain(nullptr);
    plain.SetWidth(side);
    plain.SetHeight(side);
    for (int i = 0; i < images; ++i) {
        TcxBitmap b(side, side, pf24bit);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                b.ScanLine(y)[x] = std::uint32_t(i + 1);
        plain.Add(&b, nullptr);
    }
    rtl::TMemoryStream stream;
    {
        rtl::TWriter writer(&stream, 4096);
        plain.WriteState(&writer);
    }
    return stream.Bytes();
}

std::uint32_t FirstPixel(TcxImageList& list, int index)
{
    TBitmap b;
    list.GetImage(index, &b);
    return b.Surface().Pixel(0, 0) & 0xFFFFFFu;
}

} // namespace

// A list read from an older stream hands its images on by every road that copies images (Assign,
// AddImages, AddImage, CopyImages, and LoadImage's road through SetHandle): the copy holds the
// same images in the same order, its system list and its collection alike.
TEST(cxImageListsByEveryRoad, AListReadFromAnOlderStreamHandsItsImagesOnByEveryRoad)
{
    rtl::TMemoryStream stream(OlderStreamOf(3, 8));
    rtl::TReader reader(&stream, 4096);
    TcxImageList read(nullptr);
    read.ReadState(&reader);
    ASSERT_EQ(read.Count(), 3);
    struct Road {
        const char* name;
        std::function<void(TcxImageList&)> copy;
        std::vector<std::uint32_t> firsts;
    };
    const Road roads[] = {
        {"Assign", [&](TcxImageList& l) { l.Assign(&read); }, {1, 2, 3}},
        {"AddImages", [&](TcxImageList& l) { l.AddImages(&read); }, {1, 2, 3}},
        {"AddImage of the last", [&](TcxImageList& l) { l.AddImage(&read, 2); }, {3}},
        {"CopyImages of 1 .. 9", [&](TcxImageList& l) { l.CopyImages(&read, 1, 9); }, {2, 3}},
        {"SetHandle of a copy of its system list", [&](TcxImageList& l) {
             rtl::TMemoryStream data;
             ImageList_Write(read.GetHandle(), &data);
             data.SetPosition(0);
             l.SetHandle(ImageList_Read(&data));
         }, {1, 2, 3}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        TcxImageList copy(nullptr);
        copy.SetWidth(8);
        copy.SetHeight(8);
        road.copy(copy);
        ASSERT_EQ(copy.Count(), int(road.firsts.size()));
        EXPECT_EQ(copy.ImageInfoCollection()->Count(), copy.Count());
        for (int i = 0; i < copy.Count(); ++i) {
            EXPECT_EQ(FirstPixel(copy, i), road.firsts[std::size_t(i)]) << "image " << i;
        }
    }
}
