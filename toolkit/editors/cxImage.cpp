/*
 * Turns pictures into editor values and back, takes them from the clipboard and works out where
 * they are drawn. A value becomes bytes, loses an optional 8-byte header and is read by a graphic
 * of the caller's class; saving writes the graphic's bytes without that header or a class name, so
 * the caller must remember the class. The list of graphic classes is the one state shared here,
 * and loading and pasting do not consult it. The geometry functions depend on their arguments
 * alone.
 */
#include "toolkit/editors/cxImage.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Jpeg.h"
#include "toolkit/core/dxGDIPlusClasses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace cx {

namespace {

std::vector<TGraphicClass>& Registry()
{
    // Built on the first call, so code that registers a class during program start-up still finds
    // the standard entries in place.
    static std::vector<TGraphicClass> classes{
        TGraphicClass::Of<TBitmap>(),     TGraphicClass::Of<TIcon>(),      TGraphicClass::Of<TMetafile>(),
        TGraphicClass::Of<TdxPNGImage>(), TGraphicClass::Of<TJPEGImage>(),
    };
    return classes;
}

// The value's bytes, or false for a value that cannot hold a picture.
bool ValueBytes(const rtl::Variant& value, std::string& bytes)
{
    if (rtl::VarIsStr(value)) {
        bytes = value.ToString();
        return true;
    }
    if (!value.IsArray())
        return false;
    // Elements are appended below, so old content must go first. The loop follows the array's own
    // bounds, which need not start at 0, and keeps the low 8 bits of each element. An empty array
    // succeeds with no bytes.
    bytes.clear();
    for (int i = value.LowBound(); i <= value.HighBound(); ++i)
        bytes.push_back(char(std::uint8_t(value[i].ToInteger())));
    return true;
}

// The graphic header: count 1 (16 bits), type 0x0100 (16 bits), then the size of what follows.
std::size_t GraphicHeaderLength(const std::string& bytes)
{
    if (bytes.size() < 8)
        return 0;
    // Going through uint8_t stops a signed char from spreading its sign: 0xF0 must give 240, not
    // 0xFFFFFFF0, or the size would be wrong.
    auto b = [&](std::size_t i) { return std::uint32_t(std::uint8_t(bytes[i])); };
    const std::uint32_t size = b(4) | b(5) << 8 | b(6) << 16 | b(7) << 24;
    // The size must match exactly: a 108-byte value has a header only if bytes 4 to 7 say 100.
    // Data that merely starts with 1, 0, 0, 1 is therefore kept whole.
    const bool header = b(0) == 1 && b(1) == 0 && b(2) == 0 && b(3) == 1 && size == bytes.size() - 8;
    return header ? 8 : 0;
}

} // namespace

const std::vector<TGraphicClass>& GetRegisteredGraphicClasses() { return Registry(); }

void RegisterGraphicClass(TGraphicClass graphicClass)
{
    auto& list = Registry();
    // An empty class or a duplicate is ignored, so registering twice does not change the order.
    if (graphicClass && std::find(list.begin(), list.end(), graphicClass) == list.end())
        list.push_back(graphicClass);
}

void UnRegisterGraphicClass(TGraphicClass graphicClass)
{
    auto& list = Registry();
    // Does nothing for a class that is not listed. Removing the first entry moves the next one
    // into the default's place.
    list.erase(std::remove(list.begin(), list.end(), graphicClass), list.end());
}

TGraphicClass GetGraphicClassByName(const std::string& className)
{
    for (const auto& c : Registry())
        if (rtl::SameText(c.ClassName(), className))
            return c;
    return {};
}

void LoadPicture(TPicture* picture, TGraphicClass graphicClass, const rtl::Variant& value)
{
    std::string bytes;
    if (!ValueBytes(value, bytes) || bytes.size() <= 7) {
        picture->Assign(nullptr);
        return;
    }
    const std::size_t skip = GraphicHeaderLength(bytes);
    rtl::TMemoryStream stream(std::vector<Byte>(bytes.begin() + std::ptrdiff_t(skip), bytes.end()));
    try {
        if (graphicClass) {
            // The graphic stays owned here until its load succeeds; a throwing load frees it
            // before the picture has seen it.
            std::unique_ptr<TGraphic> graphic(graphicClass.Create());
            graphic->LoadFromStream(&stream);
            picture->SetGraphic(graphic.release());
        } else {
            // Read into a separate bitmap so that a damaged value leaves nothing half-read.
            auto bitmap = std::make_unique<TBitmap>();
            bitmap->LoadFromStream(&stream);
            picture->SetGraphic(bitmap.release());
        }
    } catch (const std::exception&) {
        picture->Assign(nullptr);
    }
}

std::string SavePicture(TPicture* picture)
{
    if (!picture || picture->IsEmpty())
        return {};
    rtl::TMemoryStream stream;
    picture->GetGraphic()->SaveToStream(&stream);
    // The length is passed explicitly because picture data may contain zero bytes.
    return std::string(reinterpret_cast<const char*>(stream.Memory()), std::size_t(stream.Size()));
}

void DefineGraphicClassNameEmpty(TFiler* filer, const std::string& name, TGraphicClass current,
                                 const std::function<void()>& clearClass)
{
    // The last argument decides whether anything is written. The reader holds its own copy of the
    // callback, and a stored false leaves the class alone.
    filer->DefineProperty(
        name,
        [clearClass](TReader* r) {
            if (r->ReadBoolean())
                clearClass();
        },
        [](TWriter* w) { w->WriteBoolean(true); }, !current);
}

bool CanPasteFromClipboard(TGraphicClass pastingGraphicClass)
{
    const TClipboard* clipboard = Clipboard();
    if (pastingGraphicClass == TGraphicClass::Of<TBitmap>() || pastingGraphicClass == TGraphicClass::Of<TJPEGImage>())
        return clipboard->HasFormat(CF_BITMAP);
    if (pastingGraphicClass == TGraphicClass::Of<TIcon>() || pastingGraphicClass == TGraphicClass::Of<TMetafile>())
        return false;
    return clipboard->HasFormat(CF_PICTURE);
}

bool PastePictureFromClipboard(TPicture* picture, TGraphicClass pastingGraphicClass)
{
    TClipboard* clipboard = Clipboard();
    // A bitmap wins when both formats are present. Without one, the picture takes the clipboard's
    // content directly and the requested class plays no part.
    if (!clipboard->HasFormat(CF_BITMAP)) {
        if (!clipboard->HasFormat(CF_PICTURE))
            return false;
        picture->Assign(clipboard);
        return true;
    }
    auto bitmap = std::make_unique<TBitmap>();
    if (!clipboard->GetBitmap(bitmap.get()))
        return false;
    if (pastingGraphicClass == TGraphicClass::Of<TJPEGImage>()) {
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->Assign(bitmap.get());
        // Compresses now, so that the picture receives a graphic that already has its JPEG data.
        jpeg->JPEGNeeded();
        picture->SetGraphic(jpeg.release());
    } else {
        picture->SetGraphic(bitmap.release());
    }
    return true;
}

bool cxImageGetRealStretch(const TSize& picture, const TSize& client, bool stretch, bool proportional)
{
    // Proportional alone only shrinks: a 40 x 30 picture in a 100 x 100 client keeps its size.
    return stretch || (proportional && (picture.cx > client.cx || picture.cy > client.cy));
}

TRect cxImageDrawRect(const TSize& picture, const TRect& client, bool stretch, bool proportional, bool center,
                      const TPoint& scrollOffset)
{
    const int cw = client.Right - client.Left, ch = client.Bottom - client.Top;
    int w = picture.cx, h = picture.cy;
    if (cxImageGetRealStretch(picture, {cw, ch}, stretch, proportional)) {
        // A picture without width or height has no ratio, and the divisions below would divide by
        // zero.
        if (!proportional || picture.cx <= 0 || picture.cy <= 0) {
            w = cw;
            // Comparing cross products avoids fractions, and 64 bits keep them from overflowing.
            // For a 200 x 100 picture in a 100 x 100 client, 10000 is less than 20000, so the
            // width limits: w = 100, h = 50, and centring puts the top 25 down.
            h = ch;
        } else if (std::int64_t(cw) * picture.cy >= std::int64_t(picture.cx) * ch) {
            // The client is relatively wider: the height limits.
            h = ch;
            w = int(std::int64_t(ch) * picture.cx / picture.cy);
        } else {
            w = cw;
            h = int(std::int64_t(cw) * picture.cy / picture.cx);
        }
    }
    TPoint origin{client.Left, client.Top};
    // Centring ignores the scroll offset; an unstretched picture larger than the client then
    // overhangs it on both sides.
    if (center)
        origin = {client.Left + (cw - w) / 2, client.Top + (ch - h) / 2};
    else
        origin = {client.Left - scrollOffset.X, client.Top - scrollOffset.Y};
    return {origin.X, origin.Y, origin.X + w, origin.Y + h};
}

int cxImageScaledSide(int pictureSide, int pictureOtherSide, int available)
{
    // With no other side there is no ratio to scale by. Otherwise sides 1 and 2 at 5 available
    // give 2.5, rounded to 2, while 7 available give 3.5, rounded to 4.
    if (pictureOtherSide <= 0)
        return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    return int(std::nearbyint(double(available) * pictureSide / pictureOtherSide));
}

} // namespace cx
