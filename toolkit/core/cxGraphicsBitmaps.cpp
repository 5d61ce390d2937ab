/*
 * Packs bitmaps into run-length property data, unpacks them, and recolours 32-bit bitmaps pixel by
 * pixel. WriteData puts a ten-byte header before the runs; ReadData and DataPictureSize share one
 * header reader, which judges a picture from its first bytes and a count of its runs. Changes are
 * bracketed by a nested update lock, so the notice sent by Changed waits until the outermost lock
 * ends. Pixel operations copy the colours out, alter the array and write it back; TransformBitmap
 * does so for the operation its mode selects, and TransparentBackground, TransparentColors and
 * HatchParams must be set before it runs.
 */
#include "toolkit/core/cxGraphicsBitmaps.h"

#include "platform/rtl/Updates.h"
#include "platform/vcl/BitmapStreams.h"
#include "platform/vcl/ImgList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using rtl::ReadLE;
using rtl::TMemoryStream;
using rtl::TStream;
using rtl::WriteLE;

constexpr std::uint32_t kSignature = 0x4D424458; // "XDBM"
// Four bytes of run size, four of signature and two of method, in that order.
constexpr int kHeaderSize = 10;
// A count shares its byte with kLiteralBit, so it must stay within seven bits, that is at most
// 127.
constexpr int kMaxRun = 125;
constexpr Byte kLiteralBit = 0x80;
// The compressed form is what the toolkit writes for glyphs and image-list images, whose sides
// an image list bounds: a larger picture was never written by it. Runs of a 1-bit picture stand
// for 32 times their bytes once the picture is a surface, so the bound is on pixels, not bytes.
constexpr std::int64_t kMaxCompressedPixels = std::int64_t(MaxImageSide) * MaxImageSide;
// The most the runs may expand to: the property data (length and file) of such a picture.
constexpr std::int64_t kMaxPlainSize = 4 + 14 + 40 + 256 * 4 + 4 * kMaxCompressedPixels;
// Where the expanded property data holds the picture's width and height.
constexpr std::int64_t kPlainWidthAt = 4 + 14 + 4;

// RGBQUAD lies in memory as blue, green, red, reserved, so on a little-endian machine alpha is the
// top byte: blue 1, green 2, red 3, alpha 4 give 0x04030201. Masking with 0xFFFFFF therefore drops
// alpha alone.
inline std::uint32_t AsWord(const RGBQUAD& q)
{
    std::uint32_t v;
    std::memcpy(&v, &q, 4);
    return v;
}
inline RGBQUAD AsQuad(std::uint32_t v)
{
    RGBQUAD q;
    std::memcpy(&q, &v, 4);
    return q;
}
inline Byte Clamp255(int v) { return Byte(std::clamp(v, 0, 255)); }

// Reads a block when it lies wholly before the end.
bool ReadBlock(TStream* s, std::int64_t end, std::vector<Byte>& block)
{
    // A block that does not fit is refused before reading, which leaves the stream where it stood.
    if (s->Position() + std::int64_t(block.size()) > end)
        return false;
    return s->Read(block.data(), std::int64_t(block.size())) == std::int64_t(block.size());
}

// What property data holds, learnt without expanding its pixels: whether it is compressed, what
// its runs expand to, and the picture's width and height from the bitmap header.
struct TDataHeader {
    bool compressed = false;
    // Bytes that follow the header, as the stream claims; they are checked against the real stream
    // length only while expanding.
    std::uint32_t size = 0;
    Word method = 0;
    // Stays 0 for uncompressed data.
    std::int64_t plainSize = 0;
    // Magnitudes without sign; both stay 0 when the data is too short to hold them or the bitmap
    // is empty.
    std::int64_t width = 0, height = 0;
};

// Expands the runs after the header (the source stands there) into dest, or only counts them.
std::int64_t Expand(const TDataHeader& d, TStream* source, TStream* dest, std::int64_t destLimit = INT64_MAX)
{
    if (d.method == 1)
        return TcxBitmap::Decompress1(source, dest, int(d.size), destLimit);
    if (d.method == 2)
        return TcxBitmap::Decompress2(source, dest, int(d.size), destLimit);
    // An unknown method expands to nothing, so the reader is then handed an empty plain stream.
    return 0;
}

// Reads the header of property data; the stream's position stays where it was.
TDataHeader ReadDataHeader(TStream* stream)
{
    TDataHeader d;
    const std::int64_t start = stream->Position();
    // Data shorter than a header cannot be compressed and is treated as plain.
    if (stream->Size() - start >= kHeaderSize) {
        d.size = ReadLE<std::uint32_t>(stream);
        d.compressed = ReadLE<std::uint32_t>(stream) == kSignature;
        d.method = ReadLE<Word>(stream);
    }
    // The plain data's first bytes: the property's length and the file header up to the size.
    TMemoryStream head;
    if (d.compressed) {
        // Only the first 30 bytes are kept, just enough to reach the end of the height, while the
        // return value still counts everything the runs stand for.
        d.plainSize = Expand(d, stream, &head, kPlainWidthAt + 8);
    } else {
        stream->SetPosition(start);
        const std::int64_t bytes = std::min<std::int64_t>(kPlainWidthAt + 8, stream->Size() - start);
        if (bytes > 0)
            head.CopyFrom(stream, bytes);
    }
    if (head.Size() >= kPlainWidthAt + 8) {
        head.SetPosition(0);
        if (ReadLE<std::uint32_t>(&head) > 0) {   // a length of 0 is an empty bitmap
            head.SetPosition(kPlainWidthAt);
            // Widened before abs, because -2147483648 has no positive 32-bit counterpart. Two
            // sides of 2^31 multiply to 2^62, which still fits the 64-bit product ReadData tests.
            // A negative height is how a bitmap header marks top-down rows.
            d.width = std::abs(std::int64_t(ReadLE<std::int32_t>(&head)));
            d.height = std::abs(std::int64_t(ReadLE<std::int32_t>(&head)));
        }
    }
    // Callers rely on this: ReadData skips the header itself, or reads plain data from its first
    // byte.
    stream->SetPosition(start);
    return d;
}

} // namespace

// ---- TcxBitmap ----

TcxBitmap::TcxBitmap() : TcxBitmap(0, 0) {}
TcxBitmap::TcxBitmap(const TRect& r) : TcxBitmap(r.Width(), r.Height()) {}
TcxBitmap::TcxBitmap(int width, int height) : TcxBitmap(width, height, pf24bit) {}
TcxBitmap::TcxBitmap(const TRect& r, TPixelFormat format) : TcxBitmap(r.Width(), r.Height(), format) {}
TcxBitmap::TcxBitmap(int width, int height, TPixelFormat format) { Initialize(width, height, format); }
TcxBitmap::~TcxBitmap() = default;

void TcxBitmap::Initialize(int width, int height, TPixelFormat format)
{
    toolkitCanvas_ = std::make_unique<TcxCanvas>(Canvas());
    // The lock folds the format and size changes into one notice. The forced EndUpdate sends it
    // even for a 0 by 0 bitmap, where SetSize returns early.
    BeginUpdate();
    SetPixelFormat(format);
    SetSize(width, height);
    EndUpdate(true);
}

void TcxBitmap::EndUpdate(bool forceUpdate)
{
    // Only the call that brings the count to zero can notify; forceUpdate on an inner call has no
    // effect of its own. Without force, the notice depends on a Changed call having been recorded
    // under the lock.
    if (--updateLockCount_ == 0 && (forceUpdate || changedWhileLocked_))
        Changed(this);
}

void TcxBitmap::Changed(rtl::TObject*)
{
    // Under a lock the change is only remembered, and the last EndUpdate calls back here once the
    // lock is open.
    if (ChangeLocked()) {
        changedWhileLocked_ = true;
        return;
    }
    (void)vcl::Fire(this, OnChange, this);
    Update();
    changedWhileLocked_ = false;
}

void TcxBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == GetWidth() && height == GetHeight())
        return;
    // Both sides at once: a size that cannot be stored raises with the bitmap as it was (one
    // side at a time would leave it half resized).
    TBitmap::SetSize(width, height);
    // Changed is called inside a lock so that it just sets the flag. EndUpdate then notifies once,
    // or leaves that to an outer lock if there is one.
    BeginUpdate();
    Changed(this);
    EndUpdate(false);
}

void TcxBitmap::SetFormatLocked(TPixelFormat format)
{
    BeginUpdate();
    SetPixelFormat(format);
    Changed(this);
    EndUpdate(false);
}

void TcxBitmap::CopyBitmap(TBitmap* source, DWORD rop) { CopyBitmap(source, GetClientRect(), {0, 0}, rop); }

void TcxBitmap::CopyBitmap(TBitmap* source, const TRect& destRect, const TPoint& sourceTopLeft, DWORD rop)
{
    cxBitBlt(Canvas()->GetHandle(), source->Canvas()->GetHandle(), destRect, sourceTopLeft, rop);
}

void TcxBitmap::Rotate(TcxRotationAngle angle, bool flipVertically)
{
    BeginUpdate();
    toolkitCanvas_->RotateBitmap(this, angle, flipVertically);
    EndUpdate(true);
}

void TcxBitmap::WriteData(TStream* stream)
{
    if (!CompressData) {
        WriteBitmapData(this, stream);
        return;
    }
    TMemoryStream plain;
    WriteBitmapData(this, &plain);
    plain.SetPosition(0);
    // The run size is known only after compressing, so ten zero bytes hold the header's place and
    // are overwritten afterwards. The stream must therefore allow seeking back. With the header at
    // 100 and the runs ending at 400, the stored size is 290.
    const std::int64_t header = stream->Position();
    const Byte zeros[kHeaderSize] = {};
    stream->WriteBuffer(zeros, kHeaderSize);
    Compress(&plain, stream, int(plain.Size()));
    const std::int64_t end = stream->Position();
    stream->SetPosition(header);
    WriteLE<std::uint32_t>(stream, std::uint32_t(end - header - kHeaderSize));
    WriteLE<std::uint32_t>(stream, kSignature);
    WriteLE<Word>(stream, 2);
    // Back behind the runs, or whatever is written next would overwrite them.
    stream->SetPosition(end);
}

void TcxBitmap::ReadData(TStream* stream)
{
    rtl::ChangeInUpdate(
        *this,
        [&] {
            const TDataHeader d = ReadDataHeader(stream);
            if (!d.compressed) {
                ReadBitmapData(this, stream);
            } else {
                // A few bytes of runs can stand for gigabytes: what they expand to and the
                // picture's size are judged from the counted runs and the header, before anything
                // is allocated.
                if (d.plainSize > kMaxPlainSize || d.width * d.height > kMaxCompressedPixels)
                    throw EInvalidGraphic("Bitmap image is not valid");
                stream->Seek(kHeaderSize, rtl::soCurrent);
                TMemoryStream plain;
                Expand(d, stream, &plain);
                plain.SetPosition(0);
                ReadBitmapData(this, &plain);
            }
            // Recorded only when reading succeeded; the forced EndUpdate below notifies in any
            // case.
            Changed(this);
        },
        [this] { EndUpdate(true); });
}

TSize TcxBitmap::DataPictureSize(TStream* stream)
{
    const TDataHeader d = ReadDataHeader(stream);
    // A side of 2^31 would not fit an int and is reported as 2147483647.
    return TSize{int(std::min<std::int64_t>(d.width, INT32_MAX)), int(std::min<std::int64_t>(d.height, INT32_MAX))};
}

void TcxBitmap::Compress(TStream* source, TStream* dest, int size)
{
    // The block is one pixel for whole-byte formats, 3 bytes at 24 bits and 4 at 32, so equal
    // neighbours form runs. Formats under 8 bits give 0 here and fall back to single bytes.
    const int n = std::max(cxGetBitmapPixelFormat(this) / 8, 1);
    const int r = size % n;
    WriteLE<Byte>(dest, Byte(n));
    WriteLE<Byte>(dest, Byte(r));
    // The odd bytes go first and uncompressed, which leaves a whole number of blocks and can line
    // these up with the pixels. With 58 bytes ahead of 32-bit pixels, r is 2 and the other 56
    // bytes fill 14 blocks, so the first pixel starts a block.
    if (r > 0)
        dest->CopyFrom(source, r);
    CompressByBlock(source, dest, n, size - r);
}

void TcxBitmap::CompressByBlock(TStream* source, TStream* dest, int blockSize, int size)
{
    // Cuts the source into repeat runs (count, one block) and literal runs (count with the top bit
    // set, then that many blocks). With one-byte blocks, A B B B becomes 0x81 A 0x03 B. The size
    // must be a multiple of blockSize, since a partial block at the end would not be written.
    const std::int64_t end = source->Position() + size;
    const auto bytes = static_cast<size_t>(blockSize);
    std::vector<Byte> a(bytes), b(bytes), prev(bytes);
    while (true) {
        const std::int64_t start = source->Position();
        if (!ReadBlock(source, end, a))
            break;
        int count = 1;
        bool repeat = false;
        if (ReadBlock(source, end, b)) {
            repeat = a == b;
            // The second block is read again by the loop. As prev is the first block, that pass
            // always agrees with repeat, so count reaches 2 before either break can happen.
            source->SetPosition(start + blockSize);
            prev = a;
            while (count < kMaxRun && ReadBlock(source, end, b)) {
                const bool same = b == prev;
                if (repeat && !same)
                    break;
                if (!repeat && same) {
                    --count; // the predecessor starts the next run, a repeat run
                    break;
                }
                ++count;
                prev = b;
            }
        }
        if (repeat) {
            WriteLE<Byte>(dest, Byte(count));
            dest->WriteBuffer(a.data(), blockSize);
        } else {
            // A single last block also lands here, as a literal run of one.
            WriteLE<Byte>(dest, Byte(count | kLiteralBit));
            source->SetPosition(start);
            dest->CopyFrom(source, std::int64_t(count) * blockSize);
        }
        // Look-ahead may have read one block beyond the run, so the position is worked out from
        // the count.
        source->SetPosition(start + std::int64_t(count) * blockSize);
    }
    source->SetPosition(end);
}

std::int64_t TcxBitmap::DecompressByBlock(TStream* source, TStream* dest, int blockSize, int size,
                                          std::int64_t destLimit)
{
    // The block size comes from the data in Decompress2 and may be 0.
    if (blockSize <= 0)
        return 0;
    // A size that claims more than the stream holds stops at the stream's end.
    const std::int64_t end = std::min(source->Position() + std::int64_t(std::max(size, 0)), source->Size());
    std::vector<Byte> block(static_cast<size_t>(blockSize));
    std::int64_t produced = 0;
    while (source->Position() < end) {
        const Byte k = ReadLE<Byte>(source);
        const int count = k & 0x7F;
        if (k & kLiteralBit) {
            const std::int64_t bytes = std::min<std::int64_t>(std::int64_t(count) * blockSize, end - source->Position());
            // The limit restrains only what is written; produced goes on counting in full. With a
            // null dest nothing is kept and the run is merely skipped, so the same loop serves for
            // counting.
            const std::int64_t kept = dest ? std::clamp<std::int64_t>(destLimit - produced, 0, bytes) : 0;
            if (kept > 0)
                dest->CopyFrom(source, kept);
            if (bytes > kept)
                source->Seek(bytes - kept, rtl::soCurrent);
            produced += bytes;
        } else {
            // A repeat run whose block is cut off ends the expansion, and what came before it
            // still counts.
            if (!ReadBlock(source, end, block))
                break;
            for (int i = 0; dest && i < count; ++i) {
                const std::int64_t at = produced + std::int64_t(i) * blockSize;
                if (at >= destLimit)
                    break;
                // The block that crosses the limit is written in part: with 4-byte blocks and a
                // limit of 30, the one at 28 gives 2 bytes.
                dest->WriteBuffer(block.data(), std::min<std::int64_t>(blockSize, destLimit - at));
            }
            produced += std::int64_t(count) * blockSize;
        }
    }
    return produced;
}

std::int64_t TcxBitmap::Decompress1(TStream* source, TStream* dest, int size, std::int64_t destLimit)
{
    return DecompressByBlock(source, dest, 1, size, destLimit);
}

std::int64_t TcxBitmap::Decompress2(TStream* source, TStream* dest, int size, std::int64_t destLimit)
{
    // The block size and remainder bytes must both be there, within the claimed size and within
    // the stream.
    if (size < 2 || source->Size() - source->Position() < 2)
        return 0;
    const int n = ReadLE<Byte>(source);
    const int r = ReadLE<Byte>(source);
    const std::int64_t copied = std::min<std::int64_t>(r, source->Size() - source->Position());
    const std::int64_t kept = dest ? std::clamp<std::int64_t>(destLimit, 0, copied) : 0;
    if (kept > 0)
        dest->CopyFrom(source, kept);
    if (copied > kept)
        source->Seek(copied - kept, rtl::soCurrent);
    // The claimed size covers the two leading bytes and the remainder, so both come off it. The
    // limit passed on may turn negative, which the callee treats as no room left.
    return copied + DecompressByBlock(source, dest, n, size - r - 2, destLimit - copied);
}

// ---- TcxBitmap32 ----

TcxBitmap32::TcxBitmap32(int width, int height) : TcxBitmap(width, height, pf32bit) {}

TcxBitmap32::TcxBitmap32(int width, int height, bool clear) : TcxBitmap32(width, height)
{
    if (clear)
        Clear();
}

bool TcxBitmap32::GetBitmapColors(TRGBColors& colors) { return GetBitmapBits(this, false, colors); }
void TcxBitmap32::SetBitmapColors(TRGBColors colors) { SetBitmapBits(this, colors, false); }

void TcxBitmap32::Clear()
{
    for (int y = 0; y < GetHeight(); ++y)
        std::fill_n(ScanLine(y), GetWidth(), 0u);
}

void TcxBitmap32::AlphaBlend(TcxBitmap32* dest, const TRect& r, bool smooth, unsigned char constantAlpha)
{
    cxAlphaBlend(dest, this, r, GetClientRect(), smooth, constantAlpha);
}

void TcxBitmap32::Filter(TcxBitmap32* mask) { CopyBitmap(mask, 0x00220326); }
// The bitmap is its own source, so every pixel is replaced by its complement in place.
void TcxBitmap32::Invert() { CopyBitmap(this, NOTSRCCOPY); }

void TcxBitmap32::LoadFromStream(TStream* stream)
{
    // Whatever the stream held, or if it failed part-way, the bitmap stays 32-bit.
    rtl::ChangeInUpdate(
        *this, [&] { LoadBitmapFromStream(this, stream); },
        [this] {
            // Must precede EndUpdate, whose notice runs Update, and that throws for any format but
            // 32-bit.
            SetPixelFormat(pf32bit);
            EndUpdate(true);
        });
}

void TcxBitmap32::SetAlphaChannel(unsigned char alpha)
{
    TRGBColors colors;
    if (!GetBitmapColors(colors))
        return;
    for (RGBQUAD& p : colors)
        p.rgbReserved = alpha;
    SetBitmapColors(std::move(colors));
}

void TcxBitmap32::RecoverTransparency(TColor transparentColor)
{
    TRGBColors colors;
    if (!GetBitmapColors(colors))
        return;
    // Alpha 0 in t makes it comparable with a pixel whose alpha is masked off. Matches become all
    // zero, other pixels with alpha 0 become opaque, and partial alpha is kept.
    const std::uint32_t t = cx::dxColorToRGBQuad(transparentColor, 0);
    for (RGBQUAD& p : colors) {
        if ((AsWord(p) & 0xFFFFFFu) == t)
            p = AsQuad(0);
        else if (p.rgbReserved == 0)
            p.rgbReserved = 255;
    }
    SetBitmapColors(std::move(colors));
}

bool TcxBitmap32::GetIsAlphaUsed()
{
    TRGBColors colors;
    GetBitmapColors(colors);
    return std::any_of(colors.begin(), colors.end(), [](const RGBQUAD& p) { return p.rgbReserved != 0; });
}

void TcxBitmap32::Update()
{
    if (GetPixelFormat() != pf32bit)
        throw cx::EdxException("Wrong PixelFormat");
}

// ---- TcxColorList ----

void TcxColorList::Add(TColor color) { items_.push_back(cx::dxColorToRGBQuad(color, 0) & 0xFFFFFFu); }

// Alpha is stripped here as it is in Add, so a pixel matches whatever its alpha.
bool TcxColorList::Contains(std::uint32_t rgb) const
{
    return std::find(items_.begin(), items_.end(), rgb & 0xFFFFFFu) != items_.end();
}

// ---- TcxAlphaBitmap ----

const TcxColorTransitionMap DisableMap{0.0729f, 0.7146f, 0.2125f, 105, 151};
const TcxColorTransitionMap FadeMap{0.299f, 0.587f, 0.114f, 192, 64};
const TcxColorTransitionMap GrayMap{0.299f, 0.587f, 0.114f, 255, 255};

TcxAlphaBitmap::TcxAlphaBitmap(int width, int height, RGBQUAD transparentBackground)
    : TcxBitmap32(width, height)
{
    TransparentBackground = transparentBackground;
}

void TcxAlphaBitmap::Clear()
{
    // The test is on alpha alone: a background with a colour but alpha 0, as RecoverAlphaChannel
    // leaves it, clears to zeros and not to that colour.
    if (TransparentBackground.rgbReserved != 0)
        TransformBitmap(btmClear);
    else
        TcxBitmap32::Clear();
}

void TcxAlphaBitmap::RefreshImage(int width, int height)
{
    SetSize(width, height);
    TransparentColors.Clear();
    Clear();
}

void TcxAlphaBitmap::TransformBitmap(TcxBitmapTransformationMode mode)
{
    using Op = void (TcxAlphaBitmap::*)(RGBQUAD&);
    // Indexed directly by the mode, so this order must follow the values of
    // TcxBitmapTransformationMode; an entry added or moved in one must be matched in the other.
    static constexpr Op kOps[] = {
        &TcxAlphaBitmap::Dingy, &TcxAlphaBitmap::Dirty, &TcxAlphaBitmap::GrayScale,
        &TcxAlphaBitmap::SetOpaque, &TcxAlphaBitmap::MakeMask, &TcxAlphaBitmap::Fade,
        &TcxAlphaBitmap::Disable, &TcxAlphaBitmap::CorrectBlend, &TcxAlphaBitmap::Hatch,
        &TcxAlphaBitmap::ClearColor, &TcxAlphaBitmap::ResetAlpha};
    TRGBColors colors;
    if (!GetBitmapColors(colors))
        return;
    const Op op = kOps[mode];
    const int w = GetWidth(), h = GetHeight();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            // Set before each call because Hatch needs to know where its pixel lies.
            PixelPosition = {x, y};
            (this->*op)(colors[size_t(y) * w + x]);
        }
    SetBitmapColors(std::move(colors));
    Changed(this);
}

bool TcxAlphaBitmap::IsColorTransparent(const RGBQUAD& p) const
{
    return p == TransparentBackground || TransparentColors.Contains(AsWord(p));
}

void TcxAlphaBitmap::RecoverAlphaChannel(TColor transparentColor)
{
    // The given colour replaces earlier transparent colours. Matching pixels keep their values,
    // unlike in RecoverTransparency, which zeroes them.
    TransparentColors.Clear();
    TransparentColors.Add(transparentColor);
    TransparentBackground = AsQuad(cx::dxColorToRGBQuad(transparentColor, 0));
    TransformBitmap(btmCorrectBlend);
}

void TcxAlphaBitmap::DrawHatch(const TcxHatchData& data)
{
    HatchParams = data;
    TransformBitmap(btmHatch);
}

void TcxAlphaBitmap::DrawHatch(TColor color1, TColor color2, unsigned char cellSize,
                               unsigned char alpha1, unsigned char alpha2)
{
    TcxHatchData data{};
    data.FirstColor = AsQuad(cx::dxColorToRGBQuad(color1, 255));
    data.FirstAlpha = alpha1;
    data.SecondColor = AsQuad(cx::dxColorToRGBQuad(color2, 255));
    data.SecondAlpha = alpha2;
    data.CellSize = cellSize;
    DrawHatch(data);
}

void TcxAlphaBitmap::CorrectBlend(RGBQUAD& p)
{
    // GDI drawing commonly leaves alpha at 0, which would make drawn pixels vanish when blended;
    // those that are not transparent become opaque.
    if (!IsColorTransparent(p) && p.rgbReserved == 0)
        p.rgbReserved = 255;
}

// White marks transparent pixels and zero the rest.
void TcxAlphaBitmap::MakeMask(RGBQUAD& p) { p = AsQuad(IsColorTransparent(p) ? 0xFFFFFFFFu : 0u); }

void TcxAlphaBitmap::GrayScale(RGBQUAD& p)
{
    if (IsColorTransparent(p))
        return;
    const Byte v = Byte((p.rgbRed + p.rgbGreen + p.rgbBlue) / 3);
    p.rgbRed = p.rgbGreen = p.rgbBlue = v;
}

void TcxAlphaBitmap::Scale(RGBQUAD& p, const TcxColorTransitionMap& map)
{
    const long double v = p.rgbRed * (long double)map.RedWeight + p.rgbGreen * (long double)map.GreenWeight +
                          p.rgbBlue * (long double)map.BlueWeight;
    // The weights of each map add up to 1, so a grey of 100 stays 100. Rounding to nearest absorbs
    // the small error of float weights, which truncation could turn into 99.
    const Byte c = Clamp255(int(std::nearbyintl(v)));
    p.rgbRed = p.rgbGreen = p.rgbBlue = c;
}

void TcxAlphaBitmap::Disable(RGBQUAD& p)
{
    if (!IsColorTransparent(p))
        Scale(p, DisableMap);
}

void TcxAlphaBitmap::Fade(RGBQUAD& p)
{
    if (!IsColorTransparent(p))
        Scale(p, FadeMap);
}

void TcxAlphaBitmap::Dingy(RGBQUAD& p)
{
    if (IsColorTransparent(p))
        return;
    // Moves a channel three tenths of the way to white: 55 has 200 to go, gains 60 and becomes
    // 115.
    auto lighten = [](Byte& v) { v = Clamp255(v + rtl::MulDiv(255 - v, 3, 10)); };
    auto darken = [](Byte& v) { v = Clamp255(rtl::MulDiv(v, 200, 255)); };
    if (p.rgbReserved == 255) {
        lighten(p.rgbRed);
        lighten(p.rgbGreen);
        lighten(p.rgbBlue);
    } else {
        // Alpha shrinks by the same 200/255 as the colours, which keeps their proportion: 51
        // becomes 40 and 102 becomes 80.
        darken(p.rgbRed);
        darken(p.rgbGreen);
        darken(p.rgbBlue);
        darken(p.rgbReserved);
    }
}

void TcxAlphaBitmap::Dirty(RGBQUAD& p)
{
    if (IsColorTransparent(p))
        return;
    // Greying comes first, so the shadow colour is blended over a neutral tone.
    Scale(p, GrayMap);
    cxBlendFunction(AsQuad(cx::dxColorToRGBQuad(clBtnShadow, 0xC0)), p, 238);
}

void TcxAlphaBitmap::Hatch(RGBQUAD& p)
{
    // A cell size of 0 would divide by zero: it is taken as 1.
    const int s = std::max<int>(HatchParams.CellSize, 1);
    // Cells alternate like a chessboard. With s = 4, pixel (5, 2) is in cell (1, 0), an odd sum,
    // and takes the second colour; (5, 6) is in cell (1, 1) and takes the first.
    if ((PixelPosition.X / s + PixelPosition.Y / s) % 2 != 0)
        cxBlendFunction(HatchParams.SecondColor, p, HatchParams.SecondAlpha);
    else
        cxBlendFunction(HatchParams.FirstColor, p, HatchParams.FirstAlpha);
}

void TcxAlphaBitmap::DrawShadow(TcxAlphaBitmap* mask, int size, TColor shadowColor, bool grow)
{
    const int w = GetWidth(), h = GetHeight(), s = size;
    // A margin of s on every side leaves room to draw the mask again, shifted by s. For w = 16 and
    // s = 2 this is 20 wide.
    TcxAlphaBitmap shadow(w + 2 * s, h + 2 * s, AsQuad(0xFFFFFFFFu));
    shadow.Clear();
    shadow.CopyBitmap(mask, {s, s, s + mask->GetWidth(), s + mask->GetHeight()}, {0, 0}, SRCCOPY);
    shadow.Canvas()->Brush()->SetColor(shadowColor);
    shadow.Canvas()->CopyMode = 0x00200F09;
    shadow.Canvas()->Draw(s, s, &shadow);
    // The background becomes zero before CorrectBlend, so zero pixels stay clear and the others
    // with alpha 0 turn opaque.
    shadow.TransparentBackground = AsQuad(0);
    shadow.TransformBitmap(btmCorrectBlend);

    TcxAlphaBitmap temp(w + s, h + s);
    temp.Clear();
    temp.CopyBitmap(this, {0, 0, w, h}, {0, 0}, SRCCOPY);
    // Reading from (s, s) skips the left and top margin, so shadow column 2 falls on image column
    // 0 in the example above. SRCPAINT combines by OR, so zero pixels on one side let the other
    // through.
    temp.CopyBitmap(&shadow, temp.GetClientRect(), {s, s}, SRCPAINT);
    // The picture is already held in temp, so resizing cannot lose it. Without grow, the part of
    // the shadow beyond the old size is cut off by the copy below.
    if (grow)
        SetSize(w + s, h + s);
    CopyBitmap(&temp, SRCCOPY);
    Changed(this);
}

void TcxAlphaBitmap::Shade(TcxAlphaBitmap* mask)
{
    // The mask is drawn onto itself, so the caller's mask is changed, and its canvas keeps this
    // copy mode.
    mask->Canvas()->CopyMode = PATINVERT;
    mask->Canvas()->Draw(0, 0, mask);
    Canvas()->CopyMode = SRCCOPY;
    Canvas()->Draw(1, 1, mask);
    Canvas()->CopyMode = 0x00E20746;
    Canvas()->Brush()->SetColor(clBtnShadow);
    Canvas()->Draw(0, 0, mask);
    Canvas()->CopyMode = SRCCOPY;
    TransformBitmap(btmCorrectBlend);
}

// ---- procedures on alpha bitmaps ----

void cxMakeTrueColorBitmap(TBitmap* source, TBitmap* dest)
{
    const int w = source->GetWidth(), h = source->GetHeight();
    TcxAlphaBitmap image(w, h);
    // Image and mask need separate copies, since MakeMask overwrites the very colours that Filter
    // has to work on.
    image.CopyBitmap(source);
    image.TransformBitmap(btmSetOpaque);
    TcxAlphaBitmap mask(w, h);
    mask.CopyBitmap(source);
    mask.TransparentColors.Add(source->GetTransparentColor());
    mask.TransformBitmap(btmMakeMask);
    image.Filter(&mask);
    dest->Assign(&image);
}

void cxMakeMaskBitmap(TBitmap* source, TBitmap* mask)
{
    const int w = source->GetWidth(), h = source->GetHeight();
    TcxAlphaBitmap copy(w, h);
    copy.CopyBitmap(source);
    // Asked before RecoverAlphaChannel, which sets alpha itself. A source that already uses alpha
    // keeps its own, and its transparent colour is not consulted.
    if (!copy.GetIsAlphaUsed())
        copy.RecoverAlphaChannel(source->GetTransparentColor());
    copy.TransformBitmap(btmMakeMask);
    // Only draws into mask and never resizes it, so the caller must give it the source's size
    // beforehand.
    cxBitBlt(mask->Canvas()->GetHandle(), copy.Canvas()->GetHandle(), copy.GetClientRect(), {0, 0}, SRCCOPY);
}

void cxDrawHatch(HDC dc, const TRect& r, TColor color1, TColor color2, unsigned char step,
                 unsigned char alpha1, unsigned char alpha2)
{
    if (!dc || r.Width() <= 0 || r.Height() <= 0)
        return;
    TcxAlphaBitmap temp(r.Width(), r.Height());
    // The present content of dc is fetched first because the hatch is blended over it. Cells are
    // counted from the rectangle's corner: with Left = 10 and step 4, the first spans x 10 to 13.
    cxBitBlt(temp.Canvas()->GetHandle(), dc, temp.GetClientRect(), {r.Left, r.Top}, SRCCOPY);
    temp.DrawHatch(color1, color2, step, alpha1, alpha2);
    cxBitBlt(dc, temp.Canvas()->GetHandle(), r, {0, 0}, SRCCOPY);
}
