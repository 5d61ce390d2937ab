/*
 * Moves bytes between callers and memory or a C FILE, and converts doubles to and from ten-byte
 * extended floats. The base stream builds its size query, all-or-nothing transfers and copying on
 * the virtual Read, Write and Seek. Memory streams keep a byte vector and a position, while file
 * streams leave the position to the FILE. Writes and size changes tell the decode ledger which
 * range is about to change before they touch the bytes, so charges judged on the old bytes are
 * dropped.
 */
#include "platform/rtl/Streams.h"

#include "platform/rtl/FileSave.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace rtl {

std::int64_t TStream::Size()
{
    // The size is where a seek to the end lands; the old position is put back, so the caller sees
    // no movement.
    std::int64_t pos = Seek(0, soCurrent);
    std::int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count)
{
    // Only a zero count rewinds the source; any other count copies on from where the source
    // stands.
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    std::int64_t result = count;
    // At most 0xF000 (61440) bytes are held at once: 100000 bytes go as 61440 and then 38560. A
    // source that runs short raises in ReadBuffer, with the earlier chunks already written.
    std::vector<Byte> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 0xF000)));
    while (count > 0) {
        std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(buf.size()));
        source->ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        count -= n;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count)
{
    if (position_ < 0 || count <= 0)
        return 0;
    // Seek does not clamp, so the position may lie past the end; n is then negative and nothing is
    // read.
    std::int64_t n = std::min<std::int64_t>(count, Size() - position_);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = Size() + offset; break;
    }
    return position_;
}

void TCustomMemoryStream::SaveToStream(TStream* stream) { stream->WriteBuffer(data_.data(), Size()); }

void TCustomMemoryStream::SaveToFile(const std::string& fileName)
{
    ReplaceFileWith(fileName, {reinterpret_cast<const char*>(data_.data()), data_.size()});
}

TDecodeCharge TDecodeLedger::Others(std::int64_t start) const
{
    TDecodeCharge sum;
    for (const auto& [at, charge] : parts_) {
        if (at == start)
            continue;
        sum.bytes += charge.bytes;
        sum.units += charge.units;
        sum.items += charge.items;
    }
    return sum;
}

void TDecodeLedger::Forget(std::int64_t from, std::int64_t to)
{
    for (auto it = parts_.begin(); it != parts_.end();) {
        // A part judged on no bytes still stands for the byte where it starts.
        const std::int64_t end = it->first + std::max<std::int64_t>(it->second.bytes, 1);
        // Both ranges are half-open: a part at 10 judged on 5 bytes survives a change of [15, 20)
        // and is dropped by one of [14, 15).
        if (it->first < to && from < end)
            it = parts_.erase(it);
        else
            ++it;
    }
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (position_ < 0 || count <= 0)
        return 0;
    BytesChanged(position_, position_ + count);
    std::int64_t end = position_ + count;
    // A position past the end leaves a gap that resize fills with zeros: with 4 bytes held,
    // writing 2 at position 10 gives 12 bytes, of which 4 to 9 are zero.
    if (end > Size())
        data_.resize(static_cast<std::size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    // Bytes added beyond the end were judged by no one; those cut were.
    BytesChanged(std::max<std::int64_t>(size, 0), std::numeric_limits<std::int64_t>::max());
    data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    if (position_ > size)
        position_ = size;
}

void TMemoryStream::Clear()
{
    AllBytesChanged();
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream)
{
    stream->SetPosition(0);
    std::int64_t n = stream->Size();
    SetSize(n);
    AllBytesChanged();   // every byte kept is overwritten below
    if (n != 0)
        stream->ReadBuffer(data_.data(), n);
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

// ---------------------------------------------------------------------------------------------
TFileStream::TFileStream(const std::string& fileName, Word mode) : fileName_(fileName)
{
    // The high byte alone decides, so fmCreate combined with share bits also creates. "w+b"
    // empties a file that already exists.
    if (mode == fmCreate || (mode & 0xFF00) == fmCreate) {
        file_ = std::fopen(fileName.c_str(), "w+b");
        if (!file_)
            throw EFCreateError(Format("Cannot create file \"%s\"", fileName));
        return;
    }
    // The low two bits are the access. Write-only opens as "r+b" too, because "wb" would empty the
    // file.
    const char* how = (mode & 3) == fmOpenRead ? "rb" : "r+b";
    file_ = std::fopen(fileName.c_str(), how);
    if (!file_)
        throw EFOpenError(Format("Cannot open file \"%s\"", fileName));
}

TFileStream::~TFileStream()
{
    if (file_)
        std::fclose(file_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    return static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), file_));
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // The FILE holds the position, so it is asked before the write moves it. When it cannot tell,
    // the changed range is unknown and every charge goes.
    const std::int64_t at = ftello(file_);
    if (at < 0)
        AllBytesChanged();
    else
        BytesChanged(at, at + count);
    return static_cast<std::int64_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), file_));
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    if (fseeko(file_, offset, whence) != 0)
        return -1;
    return ftello(file_);
}

void TFileStream::SetSize(std::int64_t size)
{
    BytesChanged(std::max<std::int64_t>(size, 0), std::numeric_limits<std::int64_t>::max());
    // ftruncate works on the descriptor beneath the FILE's buffer, so buffered writes must land
    // first; a later flush could otherwise put bytes back past the cut.
    std::fflush(file_);
    std::int64_t pos = Position();
    if (ftruncate(fileno(file_), size) != 0)
        throw EStreamError(Format("Cannot set the size of \"%s\"", fileName_));
    // Truncating does not move the position; left past the new end, the next write would leave a
    // gap of zeros.
    if (pos > size)
        Seek(size, soBeginning);
}

// ---------------------------------------------------------------------------------------------
void DoubleToExtended(double value, Byte out[10])
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    std::uint16_t sign = static_cast<std::uint16_t>((bits >> 63) << 15);
    int exp = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t frac = bits & 0xFFFFFFFFFFFFFULL;
    std::uint64_t mant;
    std::uint16_t e;
    if (exp == 0 && frac == 0) {
        mant = 0;
        e = 0;
    } else if (exp == 0x7FF) {
        // Infinity and NaN take the largest exponent; the fraction is carried over, so zero stays
        // infinity and anything else stays NaN.
        e = 0x7FFF;
        mant = 0x8000000000000000ULL | (frac << 11);
    } else if (exp == 0) {
        // Subnormal double: normalise, the extended format has room for it.
        int shift = 0;
        // Shifts until the leading one reaches bit 52. The smallest subnormal, fraction 1, takes
        // 52 shifts and gets exponent 1 - 1023 - 52 + 16383 = 15309, which stands for 2 to the
        // power -1074.
        while ((frac & (1ULL << 52)) == 0) {
            frac <<= 1;
            ++shift;
        }
        e = static_cast<std::uint16_t>(1 - 1023 - shift + 16383);
        mant = frac << 11;
    } else {
        e = static_cast<std::uint16_t>(exp - 1023 + 16383);
        // The integer bit that a double implies is written out as bit 63. For 1.5 the exponent is
        // 16383 and the mantissa 0xC000000000000000.
        mant = 0x8000000000000000ULL | (frac << 11);
    }
    e |= sign;
    // Taking the bytes by shifts, lowest first, gives the same layout on hosts of either byte
    // order.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<Byte>(mant >> (8 * i));
    out[8] = static_cast<Byte>(e);
    out[9] = static_cast<Byte>(e >> 8);
}

double ExtendedToDouble(const Byte in[10])
{
    std::uint64_t mant = 0;
    for (int i = 0; i < 8; ++i)
        mant |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    std::uint16_t se = static_cast<std::uint16_t>(in[8] | (in[9] << 8));
    bool negative = (se & 0x8000) != 0;
    int exp = se & 0x7FFF;
    double result;
    if (exp == 0x7FFF) {
        // The shift drops the explicit integer bit; only the fraction below it tells infinity from
        // NaN.
        result = (mant << 1) == 0 ? INFINITY : NAN;
    } else if (mant == 0) {
        result = 0.0;
    } else {
        // ldexp rounds the 64-bit mantissa into the double once.
        long double m = static_cast<long double>(mant);
        // The mantissa is read as a whole number, hence the extra 63: for 1.0 it is 2 to the power
        // 63, scaled by 16383 - 16383 - 63 = -63.
        result = static_cast<double>(std::ldexp(m, exp - 16383 - 63));
    }
    // Negating at the end keeps the sign of zero as well.
    return negative ? -result : result;
}

void WriteExtended(TStream* stream, double value)
{
    Byte b[10];
    DoubleToExtended(value, b);
    stream->WriteBuffer(b, 10);
}

double ReadExtended(TStream* stream)
{
    Byte b[10];
    stream->ReadBuffer(b, 10);
    return ExtendedToDouble(b);
}

} // namespace rtl
