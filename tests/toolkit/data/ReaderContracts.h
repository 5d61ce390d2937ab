#pragma once
// What the stream readers promise whatever bytes they are given, checked the same way by the fuzz
// targets (fuzz/) and by the tests: the bytes either read or are refused with EReadError, and
// what was read writes a stream that reads back alike. Each check answers how the reader broke
// its promise, or nothing. The reproducers are the inputs that once broke it, in the shapes they
// were found in (generated: the large ones are megabytes).
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "tests/toolkit/core/ImageStreamSupport.h"
#include "tests/toolkit/data/DataControllerTestHelpers.h"
#include "toolkit/core/cxGraphicsImages.h"

namespace readercontracts {

// An image list's ReadState; a list that was read draws its images, and the stream it writes
// reads back to a list of as many images (items without a picture make no image and are not
// written).
inline std::string ImageListStream(const std::vector<Byte>& bytes)
{
    try {
        TcxImageList list(nullptr);
        rtl::TMemoryStream in(bytes);
        try {
            rtl::TReader reader(&in, 4096);
            list.ReadState(&reader);
        } catch (const rtl::EReadError&) {
            return {};
        }
        TcxBitmap canvas(list.GetWidth(), list.GetHeight(), pf32bit);
        for (int i = 0; i < list.Count() && i < 64; ++i)
            list.Draw(canvas.Canvas(), canvas.GetClientRect(), i);
        rtl::TMemoryStream out;
        {
            rtl::TWriter writer(&out, 4096);
            list.WriteState(&writer);
        }
        out.SetPosition(0);
        TcxImageList back(nullptr);
        rtl::TReader reader(&out, 4096);
        back.ReadState(&reader);
        if (back.Count() != list.Count())
            return "the list read " + std::to_string(list.Count()) + " images and its own stream " +
                   std::to_string(back.Count());
    } catch (const std::exception& e) {
        return std::string("an error other than EReadError: ") + e.what();
    }
    return {};
}

using Controller = std::unique_ptr<cxtest::TTestDataController, void (*)(cxtest::TTestDataController*)>;

inline Controller FilteredController()
{
    auto* dc = new cxtest::TTestDataController();
    dc->AddColumn(cx::TcxIntegerValueType::Class());
    dc->AddColumn(cx::TcxStringValueType::Class());
    dc->AddColumn(cx::TcxFloatValueType::Class());
    cxtest::Fill(*dc, 0, {1, 2, 3});
    cxtest::Fill(*dc, 1, {"a", "B", "c%"});
    return {dc, [](cxtest::TTestDataController* p) { p->Free(); }};
}

inline std::vector<Byte> SavedFilter(cxtest::TTestDataController& dc)
{
    rtl::TMemoryStream stream;
    dc.Filter()->SaveToStream(&stream);
    return stream.Bytes();
}

// The component reader, through a data controller's filter (LoadFromStream reads a TFilterWrapper
// component); criteria that loaded save a stream that loads into another controller and saves
// the same bytes, with the same rows in view.
inline std::string FilterComponentStream(const std::vector<Byte>& bytes)
{
    try {
        Controller dc = FilteredController();
        rtl::TMemoryStream in(bytes);
        try {
            dc->Filter()->LoadFromStream(&in);
        } catch (const rtl::EReadError&) {
            return {};
        }
        const std::vector<Byte> first = SavedFilter(*dc);
        Controller other = FilteredController();
        rtl::TMemoryStream again(first);
        other->Filter()->LoadFromStream(&again);
        if (SavedFilter(*other) != first)
            return "the criteria saved a stream that loads into other criteria";
        if (other->RowRecords() != dc->RowRecords())
            return "the criteria loaded from their own stream show other rows";
    } catch (const std::exception& e) {
        return std::string("an error other than EReadError: ") + e.what();
    }
    return {};
}

enum class Reader { ImageList, Component };

struct TReproducer {
    std::string Name;   // starts with the reader's name: "imagelist-" or "component-"
    Reader Target;
    std::function<std::vector<Byte>()> Bytes;
    // Read, drawn and written whole it takes many seconds (a picture of the largest size): a run
    // that samples (the Release stage of CI) leaves it to the run that does not.
    bool Heavy = false;
};

inline std::vector<Byte> FilterComponent(const std::string& name, const std::function<void(rtl::TWriter&)>& properties)
{
    rtl::TMemoryStream stream;
    {
        rtl::TWriter writer(&stream, 4096);
        writer.WriteString("TFilterWrapper");
        writer.WriteString(name);
        properties(writer);
        writer.WriteListEnd();
    }
    return stream.Bytes();
}

inline std::vector<Byte> CompressedBlendedList()
{
    TcxImageList list(nullptr);
    list.SetCompressData(true);
    list.BlendColor = clRed;
    TcxBitmap image(16, 16, pf24bit);
    list.Add(&image, nullptr);
    rtl::TMemoryStream stream;
    {
        rtl::TWriter writer(&stream, 4096);
        list.WriteState(&writer);
    }
    return stream.Bytes();
}

// Image-list streams of many compressed 4096 x 4096 pictures, of pictures one row high, of
// pictures cut into 1 x 1 images with the rest of a larger stream after the list, of millions
// of empty items, a list with its published settings; filter components with a character
// setting given as an integer, with settings left at their defaults, with a name that is not
// an identifier.
inline std::vector<TReproducer> Reproducers()
{
    using namespace imagestreams;
    std::vector<TReproducer> r;
    const auto image = [&r](const std::string& name, std::function<std::vector<Byte>()> bytes, bool heavy = false) {
        r.push_back({"imagelist-" + name, Reader::ImageList, std::move(bytes), heavy});
    };
    const auto component = [&r](const std::string& name, std::function<std::vector<Byte>()> bytes) {
        r.push_back({"component-" + name, Reader::Component, std::move(bytes)});
    };
    // (Only the first is read whole: the budget refuses the others.)
    for (int items : {1, 4, 16, 64})
        image("many-items-" + std::to_string(items),
              [items] { return ListOfPictures(MaxImageSide, items, MaxImageSide, MaxImageSide); }, items == 1);
    image("many-items-16-cut", [] { return ListOfPictures(16, 16, MaxImageSide, MaxImageSide); });
    image("row-pictures-16", [] { return ListOfPictures(MaxImageSide, 16, MaxImageSide, 1); });
    image("cells-1x1-padded", [] { return Padded(ListOfPictures(1, 1, MaxImageSide, MaxImageSide), 1100000); });
    image("cells-1x1-plain", [] { return ListOfPictureData(1, 1, PlainMonochrome(2048, 1024)); });
    for (int items : {1000, 100000, 1000000})
        image("empty-items-" + std::to_string(items), [items] { return ListOfEmptyItems(items); });
    image("compress-blend", CompressedBlendedList);
    for (std::int32_t value : {298, -1, 42})
        component("char-integer-" + std::to_string(value), [value] {
            return FilterComponent("", [value](rtl::TWriter& w) {
                w.WriteString("Filter.PercentWildcard");
                w.WriteInteger(value);
            });
        });
    component("char-int64", [] {
        return FilterComponent("", [](rtl::TWriter& w) {
            w.WriteString("Filter.UnderscoreWildcard");
            w.WriteInt64(0x15F);
        });
    });
    component("defaults", [] { return FilterComponent("", [](rtl::TWriter&) {}); });
    component("name-not-identifier", [] { return FilterComponent("a b", [](rtl::TWriter&) {}); });
    return r;
}

} // namespace readercontracts
