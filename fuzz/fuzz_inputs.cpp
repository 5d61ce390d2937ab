// Writes the reproducers of the stream readers' faults into the folder given, in the shapes they
// were found with (none is kept as a file: the large ones would be megabytes): image-list streams
// of many compressed 4096 x 4096 pictures, of pictures one row high, of millions of empty items,
// a list with its published settings, and filter components with a character setting given as
// an integer and with settings left at their defaults.
#include "platform/rtl/Filer.h"
#include "tests/toolkit/core/ImageStreamSupport.h"
#include "toolkit/core/cxGraphicsImages.h"

#include <cstdio>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string folder;

void Put(const std::string& name, const std::vector<Byte>& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::printf("%s %zu\n", name.c_str(), bytes.size());
}

std::vector<Byte> FilterComponent(const std::function<void(rtl::TWriter&)>& properties)
{
    rtl::TMemoryStream stream;
    {
        rtl::TWriter writer(&stream, 4096);
        writer.WriteString("TFilterWrapper");
        writer.WriteString("");
        properties(writer);
        writer.WriteListEnd();
    }
    return stream.Bytes();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_inputs FOLDER\n");
        return 2;
    }
    folder = argv[1];
    using namespace imagestreams;
    for (int items : {1, 4, 16, 64})
        Put("imagelist-many-items-" + std::to_string(items), ListOfPictures(MaxImageSide, items, MaxImageSide, MaxImageSide));
    Put("imagelist-many-items-16-cut", ListOfPictures(16, 16, MaxImageSide, MaxImageSide));
    Put("imagelist-row-pictures-16", ListOfPictures(MaxImageSide, 16, MaxImageSide, 1));
    for (int items : {1000, 100000, 1000000})
        Put("imagelist-empty-items-" + std::to_string(items), ListOfEmptyItems(items));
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
        Put("imagelist-compress-blend", stream.Bytes());
    }
    for (std::int32_t value : {298, -1, 42})
        Put("component-char-integer-" + std::to_string(value), FilterComponent([value](rtl::TWriter& w) {
                w.WriteString("Filter.PercentWildcard");
                w.WriteInteger(value);
            }));
    Put("component-char-int64", FilterComponent([](rtl::TWriter& w) {
            w.WriteString("Filter.UnderscoreWildcard");
            w.WriteInt64(0x15F);
        }));
    Put("component-defaults", FilterComponent([](rtl::TWriter&) {}));
    return 0;
}
