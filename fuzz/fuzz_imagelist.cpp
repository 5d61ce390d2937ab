// The image-list reader. Any bytes either read or are refused with EReadError (nothing else may
// leave the reader); a list that was read draws its images, and the stream it writes reads back
// to a list of as many images (items without a picture make no image and are not written).
#include "platform/rtl/Filer.h"
#include "toolkit/core/cxGraphicsImages.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TcxImageList list(nullptr);
    rtl::TMemoryStream in(std::vector<Byte>(data, data + size));
    try {
        rtl::TReader reader(&in, 4096);
        list.ReadState(&reader);
    } catch (const rtl::EReadError&) {
        return 0;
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
    back.ReadState(&reader);   // what the list wrote must read
    if (back.Count() != list.Count())
        std::abort();
    return 0;
}
