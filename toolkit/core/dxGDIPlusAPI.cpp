/*
 * Moves pictures between TBitmap and encoded streams through QImage, fills rectangles on device
 * contexts, and runs the start and end procedures of registered units. Encoding copies the bitmap
 * into a QImage and writes that as PNG; decoding takes the opposite path, except that Windows
 * bitmaps are loaded directly. Fills on a device context borrow a graphics for one call and pass
 * the work to the overloads that draw on a graphics. Failed checks go through GdipCheck, which
 * turns them into EAssertionFailed.
 */
#include "toolkit/core/dxGDIPlusAPI.h"

#include "toolkit/core/cxGraphicsPixels.h"
#include "platform/vcl/BitmapStreams.h"
#include "platform/vcl/Unwatched.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "platform/gdi/Dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace cx {

TGUIDValue PNGCodec;

namespace {
// The encoder's class id as the library publishes it.
constexpr TGUIDValue kPngEncoder{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
} // namespace

namespace gp {

QImage ImageFromBitmap(TBitmap* bitmap, bool hasAlpha)
{
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* dst = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        const std::uint32_t* src = bitmap->ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Without alpha the fourth byte carries no meaning, so it is forced to 255; left at 0,
            // the pixel would come out transparent.
            std::uint32_t p = hasAlpha ? src[x] : (src[x] | 0xFF000000u);
            // Premultiplied colour bytes cannot exceed their alpha.
            const std::uint32_t a = p >> 24;
            // Clamps one channel to the alpha and puts it back in place: 0x80FF4020 has alpha
            // 0x80, so red FF drops to 80 and the result is 0x80804020. With alpha 0 the whole
            // pixel becomes 0.
            auto ch = [&](int shift) { return std::min((p >> shift) & 0xFF, a) << shift; };
            dst[x] = (a << 24) | ch(16) | ch(8) | ch(0);
        }
    }
    return image;
}

void ImageToBitmap(const QImage& image, TBitmap* bitmap)
{
    const QImage pre = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(pre.width(), pre.height());
    // Copied row by row through both scan-line accessors, so neither side's row order or padding
    // matters.
    for (int y = 0; y < pre.height(); ++y)
        std::memcpy(bitmap->ScanLine(y), pre.constScanLine(y), size_t(pre.width()) * 4);
}

QImage DecodeStream(rtl::TStream* stream)
{
    // Counts from the current position, so a caller that has already read part of the stream must
    // seek back first. With nothing left the array stays empty and the image null.
    const std::int64_t size = stream->Size() - stream->Position();
    QByteArray bytes(qsizetype(std::max<std::int64_t>(size, 0)), Qt::Uninitialized);
    if (size > 0)
        stream->ReadBuffer(bytes.data(), size);
    QImage image;
    image.loadFromData(bytes);
    return image;
}

void SaveAsPng(const QImage& image, rtl::TStream* stream)
{
    // Encoded in memory first: if the encoder fails, the check raises before a byte reaches the
    // stream.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    GdipCheck(image.save(&buffer, "PNG"));
    stream->WriteBuffer(bytes.constData(), bytes.size());
}

} // namespace gp

bool CheckGdiPlus() { return true; }

// The comparison is needed because Ok is 0: a Status converted straight to bool would count
// success as failure.
void GdipCheck(Status status) { GdipCheck(status == Ok); }

void GdipCheck(bool ok)
{
    if (!ok)
        throw rtl::EAssertionFailed("Invalid operation in GDI+ (dxGDIPlusAPI, line 1075)");
}

// Only PNG is known, matched without regard to case; on failure clsid keeps its old value.
Status GetCodecID(const std::string& mimeType, TGUIDValue& clsid)
{
    if (!CheckGdiPlus() || !rtl::SameText(mimeType, "image/png"))
        return GenericError;
    clsid = kPngEncoder;
    return Ok;
}

void CheckPngCodec()
{
    if (PNGCodec.D1 == 0 && PNGCodec.D2 == 0 && PNGCodec.D3 == 0)
        GetCodecID("image/png", PNGCodec);
}

void Bitmap2PNG(TBitmap* bitmap, rtl::TStream* stream)
{
    CheckPngCodec();
    // The null test must come first, since it keeps GetEmpty from being called on a null pointer.
    GdipCheck(bitmap && !bitmap->GetEmpty());
    const QImage image = gp::ImageFromBitmap(bitmap, bitmap->GetPixelFormat() == pf32bit);
    gp::SaveAsPng(image, stream);
}

void Bitmap2PNG(TBitmap* bitmap, const std::string& fileName)
{
    // The file is written only after encoding has succeeded, so a bitmap that fails the check
    // leaves an existing file alone.
    rtl::TMemoryStream bytes;
    Bitmap2PNG(bitmap, &bytes);
    bytes.SaveToFile(fileName);
}

TBitmap* DifferentImage2Bitmap(rtl::TStream* stream)
{
    auto* bitmap = new TBitmap;
    try {
        if (stream->Size() > 14) {
            Byte header[14];
            stream->ReadBuffer(header, 14);
            if (header[0] == 'B' && header[1] == 'M') {
                // The signature test has consumed 14 bytes, so this path and the decoder path
                // below both rewind before reading.
                stream->SetPosition(0);
                LoadBitmapFromStream(bitmap, stream);
                // Gives this path the same 32-bit format that ImageToBitmap sets on the other.
                bitmap->SetPixelFormat(pf32bit);
                return bitmap;
            }
        }
        if (CheckGdiPlus()) {
            stream->SetPosition(0);
            const QImage image = gp::DecodeStream(stream);
            GdipCheck(!image.isNull());
            gp::ImageToBitmap(image, bitmap);
        }
    } catch (...) {
        // The bitmap belongs to this function until it is returned, so any failure must free it
        // before going on to the caller.
        delete bitmap;
        throw;
    }
    return bitmap;
}

TBitmap* DifferentImage2Bitmap(const std::string& fileName)
{
    rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
    return DifferentImage2Bitmap(&file);
}

ARGB dxGpColorToARGB(TColor color, Byte alpha)
{
    return color == clNone ? 0 : dxColorToRGBQuad(color, alpha);
}

ARGB dxGpMakeARGBColor(Byte a, Byte r, Byte g, Byte b)
{
    // Each byte is widened before shifting; as a promoted int, an alpha of 0x80 or more would not
    // fit at bit 24. Bytes 80, 10, 20, 30 (hex) give 0x80102030.
    return ARGB(a) << 24 | ARGB(r) << 16 | ARGB(g) << 8 | ARGB(b);
}

TdxGPPoint MakePoint(int x, int y) { return {x, y}; }
TdxGPSize MakeSize(int width, int height) { return {width, height}; }
TdxGPRect MakeRect(int x, int y, int width, int height) { return {x, y, width, height}; }
TdxGPRect MakeRect(const TRect& r) { return {r.Left, r.Top, r.Width(), r.Height()}; }
TdxGPPointF MakePoint(float x, float y) { return {x, y}; }
TdxGPSizeF MakeSize(float width, float height) { return {width, height}; }
TdxGPRectF MakeRect(float x, float y, float width, float height) { return {x, y, width, height}; }

namespace {

// A graphics on the device context for one call; deleted (checked) afterwards.
template <class Fill>
void WithGraphics(HDC dc, Fill fill)
{
    GpGraphics* graphics = nullptr;
    GdipCheck(GdipCreateFromHDC(dc, &graphics));
    // Deleted whichever way the fill ends; its status is checked only after a fill that went
    // well, since a fill's own failure is the one to go on.
    const vcl::UndoScope deleted(vcl::Unwatched(), [graphics, failures = std::uncaught_exceptions()] {
        // The exception count is compared with the one at entry, not with zero, so this also works
        // when called during unwinding: entered at 1, a count of 1 still means the fill went well
        // and 2 that it raised.
        const Status status = GdipDeleteGraphics(graphics);
        if (std::uncaught_exceptions() == failures)
            GdipCheck(status);
    });
    fill(graphics);
}

} // namespace

void dxGpFillRect(HDC dc, const TRect& r, ARGB color)
{
    WithGraphics(dc, [&](GpGraphics* graphics) { dxGpFillRect(graphics, r, color); });
}

void dxGpFillRect(HDC dc, const TRect& r, TColor color, Byte alpha)
{
    // The converted colour is an ARGB, which selects the three-argument overload above.
    dxGpFillRect(dc, r, dxGpColorToARGB(color, alpha));
}

void dxGpFillRectByGradient(HDC dc, const TRect& r, ARGB color1, ARGB color2, LinearGradientMode mode)
{
    WithGraphics(dc, [&](GpGraphics* graphics) { dxGpFillRectByGradient(graphics, r, color1, color2, mode); });
}

void dxGpFillRectByGradient(HDC dc, const TRect& r, TColor color1, TColor color2, LinearGradientMode mode,
                            Byte alpha1, Byte alpha2)
{
    dxGpFillRectByGradient(dc, r, dxGpColorToARGB(color1, alpha1), dxGpColorToARGB(color2, alpha2), mode);
}

// ---- units loader ----

void TdxUnitsLoader::AddUnit(TdxUnitProc start, TdxUnitProc end)
{
    if (start) {
        if (deferStart_) {
            starts_.push_back(start);
        } else {
            // Set before the call, so the loader counts as started even if the procedure raises;
            // in that case its end procedure is never listed.
            started_ = true;
            start();
        }
    }
    if (end)
        ends_.push_back(end);
}

void TdxUnitsLoader::RemoveUnit(TdxUnitProc end)
{
    auto it = std::find(ends_.begin(), ends_.end(), end);
    if (it == ends_.end())
        return;
    // Erased before it runs, so Finalize cannot run it again. A procedure listed twice loses only
    // its first entry.
    ends_.erase(it);
    end();
}

void TdxUnitsLoader::Initialize()
{
    // The list is taken out before the loop, so a start procedure may add further units without
    // disturbing the iteration, and a second call does not repeat those already run.
    const auto starts = std::move(starts_);
    starts_.clear();
    for (TdxUnitProc start : starts)
        start();
    started_ = true;
}

void TdxUnitsLoader::Finalize()
{
    // Units added as A, B, C end as C, B, A, so a unit can still rely on those added before it.
    // End procedures must not add or remove units here, as the loop walks ends_ itself.
    if (started_)
        for (auto it = ends_.rbegin(); it != ends_.rend(); ++it)
            (*it)();
    started_ = false;
    // Cleared even when nothing was started, which makes a repeated call, such as the
    // destructor's, do nothing.
    ends_.clear();
}

TdxUnitsLoader* dxUnitsLoader()
{
    // Never destroyed: a program that exits with the units still started must not run their end
    // procedures from a static destructor, after the class records they touch are gone.
    static TdxUnitsLoader* const loader = new TdxUnitsLoader();
    return loader;
}

// The shared loader does not defer, so its start procedures have already run when added; this call
// then only marks it as started.
void dxInitializeGDIPlus() { dxUnitsLoader()->Initialize(); }
void dxFinalizeGDIPlus() { dxUnitsLoader()->Finalize(); }

} // namespace cx
