// Every image list read from one stream spends from one allowance derived from the stream's
// bytes, whichever form carries its images (the collection's ImageInfo or an older stream's
// system-list Bitmap), whichever stream object stands for the bytes, and however the host goes
// through the stream; a legitimate stream of many lists still loads.
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "toolkit/core/cxGraphicsImages.h"
#include "toolkit/core/dxCore.h"
#include "tests/toolkit/core/ImageStreamSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace listsofonestream {

using rtl::TMemoryStream;
using namespace imagestreams;

// An older stream's list: `images` images of side `side` in the system list's own data, as a
// plain image list writes them ("Bitmap"), each pixel 4 bytes of colour and a mask byte.
std::vector<Byte> OlderList(int images, int side = 1)
{
    TMemoryStream data;
    rtl::WriteLE<std::uint32_t>(&data, 0x314C4D49);
    for (const std::int32_t v : {side, side, 0, 0, images})
        rtl::WriteLE<std::int32_t>(&data, v);
    const std::vector<Byte> pixels(std::size_t(images) * std::size_t(side) * std::size_t(side) * 5, 1);
    data.WriteBuffer(pixels.data(), std::int64_t(pixels.size()));
    TMemoryStream stream;
    {
        rtl::TWriter writer(&stream, 4096);
        writer.WriteString("Bitmap");
        writer.WriteString(std::string(reinterpret_cast<const char*>(data.Memory()), std::size_t(data.Size())));
        writer.WriteString("");
    }
    return stream.Bytes();
}

// A list of one item, a picture of the largest side: what one list may hold on its own.
std::vector<Byte> LargestPictureList() { return ListOfPictures(MaxImageSide, 1, MaxImageSide, MaxImageSide); }

std::vector<Byte> Joined(const std::vector<std::vector<Byte>>& parts)
{
    std::vector<Byte> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Reads lists one after another, the i-th from streamFor(i) where the one before ended, until one
// is refused; how many were read.
int ReadListsUntilRefused(int lists, const std::function<rtl::TStream*(int)>& streamFor,
                          std::vector<std::unique_ptr<TcxImageList>>& kept)
{
    for (int i = 0; i < lists; ++i) {
        rtl::TReader reader(streamFor(i), 4096);
        kept.push_back(std::make_unique<TcxImageList>(nullptr));
        try {
            kept.back()->ReadState(&reader);
        } catch (const rtl::EReadError&) {
            return i;
        }
    }
    return lists;
}

// Lists that each keep to the allowance of their own bytes, one after another in one stream, in
// either form or both: once what they hold together is more than the stream's bytes stand for,
// the next is refused. Each would be read alone.
TEST(ImageListsOfOneStream, ListsInEitherFormSpendOneAllowance)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Byte>> lists;
    };
    // Only one-pixel images stand for more than their bytes in the older form (an image of 5
    // bytes becomes an item of some 680 pixels' worth): 70,000 of them come near the free item.
    const Case cases[] = {
        {"a largest picture, then an older list", {LargestPictureList(), OlderList(70000)}},
        {"an older list, then a largest picture", {OlderList(70000), LargestPictureList()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& list : c.lists) {
            TMemoryStream alone(list);
            rtl::TReader reader(&alone, 4096);
            TcxImageList one(nullptr);
            ASSERT_NO_THROW(one.ReadState(&reader)) << "a list of " << list.size() << " bytes alone";
        }
        TMemoryStream stream(Joined(c.lists));
        std::vector<std::unique_ptr<TcxImageList>> kept;
        const int read = ReadListsUntilRefused(int(c.lists.size()), [&](int) { return &stream; }, kept);
        EXPECT_LT(read, int(c.lists.size())) << "every list read from " << stream.Size() << " bytes";
        EXPECT_GE(read, 1);
    }
}

// The stream's bytes read through a stream standing for it (TdxStream) and through itself by
// turns: one allowance.
TEST(ImageListsOfOneStream, AStreamStandingForAnotherSpendsItsAllowance)
{
    TMemoryStream stream(Joined({LargestPictureList(), LargestPictureList()}));
    cx::TdxStream wrapper(&stream);
    std::vector<std::unique_ptr<TcxImageList>> kept;
    const int read = ReadListsUntilRefused(
        2, [&](int i) -> rtl::TStream* { return i == 0 ? static_cast<rtl::TStream*>(&wrapper) : &stream; }, kept);
    EXPECT_EQ(read, 1);
}

// A legitimate stream of many lists of ordinary icons (ten lists of 200 images of 16 x 16, in both
// forms) loads whole, read once and again after the stream is rewound.
TEST(ImageListsOfOneStream, ManyOrdinaryListsLoadAndLoadAgain)
{
    std::vector<std::vector<Byte>> lists;
    for (int i = 0; i < 10; ++i)
        lists.push_back(i % 2 ? OlderList(200, 16) : ListOfPictureData(16, 200, PlainMonochrome(16, 16)));
    TMemoryStream stream(Joined(lists));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "read again" : "read");
        stream.SetPosition(0);
        std::vector<std::unique_ptr<TcxImageList>> kept;
        EXPECT_EQ(ReadListsUntilRefused(10, [&](int) { return &stream; }, kept), 10);
        EXPECT_EQ(kept.back()->Count(), 200);
    }
}

// The host puts each list into its stream as it comes (a buffer it fills from a file or a line)
// and reads it there. A list appended leaves the lists read before standing as they were, so what
// they were charged still counts and a second largest picture is refused, as when both came at
// once (were every charge forgotten on any write, N lists of 33 KB appended one by one would hold
// N x some 300 MB). Bytes the host overwrites or cuts were not the ones judged: the list put over
// them, even a byte further on, reads with the whole allowance.
TEST(ImageListsOfOneStream, ListsPutBetweenReadsSpendOneAllowanceWhileTheirBytesStand)
{
    const std::vector<Byte> one = LargestPictureList();
    const auto n = std::int64_t(one.size());
    struct Case {
        const char* name;
        // Puts the second list into the stream, which holds the first one read; where it starts.
        std::function<std::int64_t(TMemoryStream&)> put;
        int read;
    };
    const Case cases[] = {
        {"appended", [](TMemoryStream& s) { return s.Size(); }, 1},
        {"written over the first a byte further on", [](TMemoryStream&) { return std::int64_t(1); }, 2},
        {"after the stream was cut to a byte", [](TMemoryStream& s) { s.SetSize(1); return std::int64_t(1); }, 2},
        {"after the stream was cleared", [](TMemoryStream& s) { s.Clear(); s.WriteBuffer("x", 1); return std::int64_t(1); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream;
        std::vector<std::unique_ptr<TcxImageList>> kept;
        int read = 0;
        for (int i = 0; i < 2; ++i) {
            const std::int64_t at = i == 0 ? 0 : c.put(stream);
            stream.SetPosition(at);
            stream.WriteBuffer(one.data(), n);
            stream.SetPosition(at);
            rtl::TReader reader(&stream, 4096);
            kept.push_back(std::make_unique<TcxImageList>(nullptr));
            try {
                kept.back()->ReadState(&reader);
                ++read;
            } catch (const rtl::EReadError&) {
                break;
            }
        }
        EXPECT_EQ(read, c.read) << "lists of a largest picture read from " << stream.Size() << " bytes";
    }
}

} // namespace listsofonestream
