/*
 * Holds low-level helpers shared by the toolkit: platform flags, character sets and classes, hex
 * and code page conversion, raw memory access, stream reading and writing, and a registry of
 * translatable resource strings. Text in the default code page is treated as UTF-8, and
 * conversions between byte and wide strings pass through UTF-8. The registry is a lazily created
 * repository that owns products, and each product keeps a sorted list of names. Translating walks
 * the products and fires the repository's OnTranslateString once per name. Listeners are told
 * separately through NotifyListeners, and Finalize frees the repository with its products.
 */
#include "toolkit/core/dxCore.h"

#include <QChar>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Profile.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Alive.h"

namespace cx {

namespace {
// Platform 1 is the Windows 9x line and 2 the NT line, as in the Win32 platform ids. The flags
// below all come from the profile's values, not from asking the running system.
constexpr bool kWin9X = profile::Win32Platform == 1;
constexpr bool kWinNT = profile::Win32Platform == 2;
constexpr int kMajor = profile::Win32MajorVersion;
constexpr int kMinor = profile::Win32MinorVersion;
} // namespace

bool IsWin9X = kWin9X;
bool IsWin95 = kWin9X && kMinor == 0;
bool IsWin98 = kWin9X && kMinor == 10;
bool IsWinMe = kWin9X && kMinor == 90;
bool IsWinNT = kWinNT;
bool IsWin2K = kWinNT && kMajor == 5 && kMinor == 0;
bool IsWin2KOrLater = kWinNT && kMajor >= 5;
// Version 5 with any minor above 0 counts here, so 5.1 and 5.2 both set it, while 5.0 sets IsWin2K
// instead.
bool IsWinXP = kWinNT && kMajor == 5 && kMinor > 0;
// Only 5.0 has to be cut out of "5 or later"; major 6 and up pass whatever their minor is.
bool IsWinXPOrLater = kWinNT && kMajor >= 5 && !(kMajor == 5 && kMinor == 0);
// Reads two flags defined above. Globals in one source file are initialised in order, so this line
// must stay below them.
bool IsWin2KOrXP = IsWin2K || IsWinXP;
// Every 6.x version sets this, so 6.1 counts too. From major 7 on, only IsWinVistaOrLater remains
// true.
bool IsWinVista = kWinNT && kMajor == 6;
bool IsWinVistaOrLater = kWinNT && kMajor >= 6;
bool IsWOW64 = profile::IsWow64Process;

// ---------------------------------------------------------------------------------------------
TdxAnsiCharSet::TdxAnsiCharSet(std::initializer_list<char> chars)
{
    // Where char is signed, a character from 0x80 up is negative; the cast turns it into its byte
    // value 128 to 255 before it picks a bit.
    for (char c : chars)
        Include(static_cast<unsigned char>(c));
}

TdxAnsiCharSet TdxAnsiCharSet::Range(unsigned char first, unsigned char last)
{
    TdxAnsiCharSet s;
    // The counter is wider than a byte on purpose: with last = 255 an unsigned char would wrap to
    // 0 and the loop would never end. If first is greater than last, the set stays empty.
    for (unsigned c = first; c <= last; ++c)
        s.Include(static_cast<unsigned char>(c));
    return s;
}

TdxAnsiCharSet TdxAnsiCharSet::operator+(const TdxAnsiCharSet& o) const
{
    TdxAnsiCharSet r;
    // The set is 32 bytes of 8 bits, one bit for each of the 256 byte values, so a union is a
    // bytewise OR.
    for (int i = 0; i < 32; ++i)
        r.bits[i] = bits[i] | o.bits[i];
    return r;
}

bool dxCharInSet(char c, const TdxAnsiCharSet& set)
{
    unsigned char u = static_cast<unsigned char>(c);
    // The byte index is the value divided by 8 and the bit is the remainder: 'A' is 65, so it is
    // bit 1 of byte 8.
    return (set.bits[u / 8] & (1u << (u % 8))) != 0;
}

// ---------------------------------------------------------------------------------------------
Cardinal dxElfHash(std::u16string_view text, Cardinal locale)
{
    // Upper-casing first makes the hash ignore case. Stored hashes depend on this step, so
    // changing it changes the value of any text with lower-case letters.
    std::u16string upper = WideUpperCase(text);
    Cardinal h = 0;
    for (char16_t c : upper) {
        // Hashing stops at the first zero character, so text after an embedded terminator has no
        // effect.
        if (c == 0)
            break;
        // Each character shifts the sum by four bits. "AB" gives 0x41, then 0x410 + 0x42 = 0x452.
        h = (h << 4) + c;
        // Bits that reach the top four places are folded back into bits 4 to 7 and then cleared.
        // The result therefore fits in 28 bits, and the next shift loses none of them.
        Cardinal g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

Cardinal dxElfHash(std::string_view text, Cardinal locale)
{
    // Here locale serves as the code page for widening the bytes, so the same text gives the same
    // hash in both overloads when the page matches its encoding.
    return dxElfHash(dxAnsiStringToWideString(text, static_cast<int>(locale)), locale);
}

std::string dxBinToHex(const void* buffer, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    const Byte* p = static_cast<const Byte*>(buffer);
    std::string s;
    s.reserve(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        // High half first: the byte 0x4A becomes "4A". dxHexToBin reads the pairs in the same
        // order.
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string dxBinToHex(std::string_view bytes) { return dxBinToHex(bytes.data(), static_cast<int>(bytes.size())); }

namespace {
// Returns 0 to 15, or -1 for a character that is no hex digit; both cases of A to F are accepted.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

std::string dxHexToBin(std::string_view text)
{
    // Two digits make one byte, and a single digit left at the end is ignored: "4A4" gives just
    // the byte 0x4A. Empty text gives an empty result.
    std::string out(text.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        // The error quotes only the offending pair, not the whole text, and nothing is returned of
        // the bytes already decoded.
        if (hi < 0 || lo < 0)
            throw EConvertError(Format("'%s' is not a valid hexadecimal value", std::string(text.substr(2 * i, 2))));
        out[i] = static_cast<char>(hi * 16 + lo);
    }
    return out;
}

int dxStringSize(std::string_view s) { return static_cast<int>(s.size()); }

Word dxGetAnsiCharCType1(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    // A byte from 0x80 up gets no class bits at all, so the alpha and numeric tests built on this
    // answer false for it. Only ASCII is classified bytewise.
    if (u >= 0x80)
        return 0;
    return dxGetWideCharCType1(static_cast<char16_t>(u));
}

bool dxGetStringTypeA(Cardinal, Cardinal infoType, const char* text, int count, Word* types)
{
    // Only CT_CTYPE1 is served. A count of 0 or below -1 is refused before anything is written to
    // types.
    if (infoType != CT_CTYPE1 || !text || !types || count == 0 || count < -1)
        return false;
    // A count of -1 means zero-terminated text. The caller's types array must then have one more
    // entry than the text has characters: "ab" fills three.
    if (count == -1)
        count = int(std::char_traits<char>::length(text)) + 1;   // the terminator is typed too
    for (int i = 0; i < count; ++i)
        types[i] = dxGetAnsiCharCType1(text[i]);
    return true;
}

bool dxGetStringTypeW(Cardinal infoType, const char16_t* text, int count, Word* types)
{
    if (infoType != CT_CTYPE1 || !text || !types || count == 0 || count < -1)
        return false;
    // As in dxGetStringTypeA, -1 includes the terminator, so types needs room for the length plus
    // one.
    if (count == -1)
        count = int(std::char_traits<char16_t>::length(text)) + 1;
    for (int i = 0; i < count; ++i)
        types[i] = dxGetWideCharCType1(text[i]);
    return true;
}

Word dxGetWideCharCType1(char16_t c)
{
    QChar q(c);
    Word f = 0;
    if (q.isUpper()) f |= C1_UPPER;
    if (q.isLower()) f |= C1_LOWER;
    if (q.isDigit()) f |= C1_DIGIT;
    if (q.isSpace()) f |= C1_SPACE;
    // Symbols such as '+' and '$' are separate from punctuation in Unicode categories, but both
    // are reported as C1_PUNCT here.
    if (q.isPunct() || q.isSymbol()) f |= C1_PUNCT;
    if (q.category() == QChar::Other_Control) f |= C1_CNTRL;
    if (c == u' ' || c == u'\t') f |= C1_BLANK;
    // Characters beyond ASCII are replaced by 'x', which is no hex digit. Without that, narrowing
    // would drop the high byte and U+0141 would pass as 'A' (0x41).
    if (HexDigit(c < 0x80 ? static_cast<char>(c) : 'x') >= 0) f |= C1_XDIGIT;
    if (q.isLetter()) f |= C1_ALPHA;
    // Every assigned character is defined; a lone half of a surrogate pair is no character.
    if (q.category() != QChar::Other_NotAssigned && q.category() != QChar::Other_Surrogate) f |= C1_DEFINED;
    return f;
}

bool dxAnsiIsAlpha(char c) { return (dxGetAnsiCharCType1(c) & C1_ALPHA) != 0; }
bool dxCharIsAlpha(char c) { return dxAnsiIsAlpha(c); }
bool dxAnsiIsNumeric(char c) { return (dxGetAnsiCharCType1(c) & C1_DIGIT) != 0; }
bool dxCharIsNumeric(char c) { return dxAnsiIsNumeric(c); }
bool dxWideIsAlpha(char16_t c) { return (dxGetWideCharCType1(c) & C1_ALPHA) != 0; }
bool dxWideIsNumeric(char16_t c) { return (dxGetWideCharCType1(c) & C1_DIGIT) != 0; }

int dxGetCodePageFromCharset(int charset)
{
    // Maps a Windows font charset to its code page, for example 204 to 1251. A charset not listed
    // gives 0, which the conversions below treat as the default page, meaning UTF-8.
    switch (charset) {
    case 128: return 932;
    case 129: case 130: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

namespace {
// Page 0, the explicit UTF-8 page and the profile's own ANSI page all mean that the bytes are
// already UTF-8.
bool IsUtf8Page(int codePage) { return codePage == 0 || codePage == 65001 || codePage == profile::AnsiCodePage; }

} // namespace

std::u16string dxAnsiStringToWideString(std::string_view bytes, int codePage, int count)
{
    // count is in bytes here; a negative count, or one beyond the end, takes the whole string.
    if (count >= 0 && static_cast<std::size_t>(count) < bytes.size())
        bytes = bytes.substr(0, count);
    if (bytes.empty())
        return {};
    if (IsUtf8Page(codePage))
        return Utf8ToUtf16(bytes);
    // Page 936 has its own GBK converter; the remaining pages go to the general converter by the
    // name "CP" plus the number, such as "CP1251".
    if (codePage == 936)
        return Utf8ToUtf16(GbkToUtf8(bytes));
    return Utf8ToUtf16(ConvertEncoding("UTF-8", "CP" + std::to_string(codePage), bytes));
}

std::string dxWideStringToAnsiString(std::u16string_view text, int codePage, int count)
{
    // count is in UTF-16 units of the source, not in bytes of the result, so the returned string
    // can be longer than count.
    if (count >= 0 && static_cast<std::size_t>(count) < text.size())
        text = text.substr(0, count);
    std::string utf8 = Utf16ToUtf8(text);
    if (IsUtf8Page(codePage))
        return utf8;
    if (codePage == 936)
        return Utf8ToGbk(utf8);
    return ConvertEncoding("CP" + std::to_string(codePage), "UTF-8", utf8);
}

std::u16string dxStringToWideString(std::string_view s, int codePage) { return dxAnsiStringToWideString(s, codePage); }
std::string dxWideStringToString(std::u16string_view s, int codePage) { return dxWideStringToAnsiString(s, codePage); }
std::string dxUTF8StringToAnsiString(std::string_view s) { return dxWideStringToAnsiString(Utf8ToUtf16(s), 0); }
std::u16string dxUTF8StringToWideString(std::string_view s) { return Utf8ToUtf16(s); }
std::string dxAnsiStringToUTF8String(std::string_view s) { return Utf16ToUtf8(dxAnsiStringToWideString(s, 0)); }
std::string dxWideStringToUTF8String(std::u16string_view s) { return Utf16ToUtf8(s); }

void dxConcatenateStrings(const char* const* texts, int count, std::string& result)
{
    for (int i = 0; i < count; ++i)
        if (texts[i])
            result += texts[i];
}

void dxStringToBytes(std::string_view s, void* buffer)
{
    // Copies the bytes without a terminator; the buffer must hold at least s.size() bytes.
    if (!s.empty())
        std::memcpy(buffer, s.data(), s.size());
}

std::string dxShortStringToString(const TdxShortString& s)
{
    // Byte 0 holds the length and the text starts at byte 1, so zero bytes within the text are
    // kept.
    return std::string(reinterpret_cast<const char*>(s.data() + 1), s[0]);
}

TdxShortString dxStringToShortString(std::string_view s)
{
    TdxShortString r{};
    // The length must fit in the single byte at index 0, so a text of 300 bytes is cut to 255. The
    // unused tail stays zero.
    std::size_t n = std::min<std::size_t>(s.size(), 255);
    r[0] = static_cast<Byte>(n);
    std::memcpy(r.data() + 1, s.data(), n);
    return r;
}

std::string dxVariantToAnsiString(const Variant& v)
{
    // An array is read as raw bytes, one per element from its low to its high bound; only the low
    // 8 bits of each value are kept.
    if (v.IsArray()) {
        std::string out;
        for (int i = v.LowBound(); i <= v.HighBound(); ++i)
            out += static_cast<char>(static_cast<Byte>(v[i].ToInt64()));
        return out;
    }
    if (v.VType() == varString)
        return v.ToString();
    return VarToStr(v);
}

std::string dxVariantToString(const Variant& v) { return dxVariantToAnsiString(v); }

bool dxVarIsBlob(const Variant& v) { return v.VType() == varString || (v.IsArray() && v.DimCount() == 1); }

Cardinal dxColorToRGBQuad(TColor color, Byte reserved)
{
    Cardinal rgb = static_cast<Cardinal>(profile::ColorToRGB(color));
    // A TColor has red in the low byte, while the result has blue there, so the two swap places:
    // 0x00332211 becomes 0x00112233 when reserved is 0.
    Cardinal r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    return b | (g << 8) | (r << 16) | (static_cast<Cardinal>(reserved) << 24);
}

// ---------------------------------------------------------------------------------------------
void* cxAllocMem(std::size_t size) { return std::calloc(size ? size : 1, 1); }
void cxFreeMem(void* p) { std::free(p); }
void cxZeroMemory(void* p, std::size_t count) { std::memset(p, 0, count); }
void dxFillChar(void* p, std::size_t count, Byte value) { std::memset(p, value, count); }
// memmove rather than memcpy, so source and dest may overlap.
void cxCopyData(const void* source, void* dest, std::size_t count) { std::memmove(dest, source, count); }

void cxCopyData(const void* source, void* dest, std::ptrdiff_t sourceOffset, std::ptrdiff_t destOffset, std::size_t count)
{
    // A negative offset counts as 0, so the copy does not start before either pointer.
    const Byte* s = static_cast<const Byte*>(source) + (sourceOffset > 0 ? sourceOffset : 0);
    Byte* d = static_cast<Byte*>(dest) + (destOffset > 0 ? destOffset : 0);
    std::memmove(d, s, count);
}

namespace {
template <class T>
T Load(const void* p, std::ptrdiff_t offset)
{
    T v;
    // Copying through memcpy allows any offset, aligned or not, and avoids reading memory through
    // a pointer of the wrong type. The bytes keep the machine's own order.
    std::memcpy(&v, static_cast<const Byte*>(p) + offset, sizeof v);
    return v;
}
template <class T>
void Store(void* p, T v, std::ptrdiff_t offset)
{
    std::memcpy(static_cast<Byte*>(p) + offset, &v, sizeof v);
}
} // namespace

Byte ReadByte(const void* s, std::ptrdiff_t o) { return Load<Byte>(s, o); }
Word ReadWord(const void* s, std::ptrdiff_t o) { return Load<Word>(s, o); }
std::int32_t ReadInteger(const void* s, std::ptrdiff_t o) { return Load<std::int32_t>(s, o); }
// A boolean takes two bytes in these buffers, matching WriteBoolean. Any non-zero word reads as
// true, and WriteBoolean stores 1 or 0.
bool ReadBoolean(const void* s, std::ptrdiff_t o) { return Load<Word>(s, o) != 0; }
void WriteByte(void* d, Byte v, std::ptrdiff_t o) { Store(d, v, o); }
void WriteWord(void* d, Word v, std::ptrdiff_t o) { Store(d, v, o); }
void WriteInteger(void* d, std::int32_t v, std::ptrdiff_t o) { Store(d, v, o); }
void WriteBoolean(void* d, bool v, std::ptrdiff_t o) { Store<Word>(d, v ? 1 : 0, o); }
void* ReadPointer(const void* s) { return Load<void*>(s, 0); }
void WritePointer(void* d, const void* v) { Store(d, const_cast<void*>(v), 0); }
void ExchangeLongWords(LongWord& a, LongWord& b) { std::swap(a, b); }

// ---------------------------------------------------------------------------------------------
bool ReadBufferFromStream(TStream* stream, void* buffer, std::int64_t count)
{
    // False means that fewer bytes arrived than were asked for; the buffer may then be partly
    // filled.
    return stream->Read(buffer, count) == count;
}

std::int64_t ReadStringFromStream(TStream* stream, std::string& s)
{
    std::int64_t size = stream->Size();
    std::string buf(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
    // Asks for the full stream size but reads from the current position, so the string is then cut
    // to the count really read. With 10 bytes in the stream and the position at 4, 6 remain.
    std::int64_t n = stream->Read(buf.data(), size);
    buf.resize(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    s = std::move(buf);
    return n;
}

std::int64_t WriteBufferToStream(TStream* stream, const void* buffer, std::int64_t count)
{
    // The copy starts as zeros, so a null buffer writes count zero bytes. count must not be
    // negative, because it sizes the vector.
    std::vector<Byte> copy(static_cast<std::size_t>(count), 0);
    if (buffer && count > 0)
        std::memcpy(copy.data(), buffer, static_cast<std::size_t>(count));
    return stream->Write(copy.data(), count);
}

void WriteCharToStream(TStream* stream, char value) { WriteLE<std::uint8_t>(stream, static_cast<std::uint8_t>(value)); }
void WriteSmallIntToStream(TStream* stream, std::int16_t value) { WriteLE(stream, value); }
void WriteIntegerToStream(TStream* stream, std::int32_t value) { WriteLE(stream, value); }
void WriteDoubleToStream(TStream* stream, double value) { WriteLE(stream, value); }
// Writes the bare bytes without a length, unlike dxWriteStr; the reader must know by other means
// where the text ends.
void WriteStringToStream(TStream* stream, std::string_view s) { stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size())); }

bool dxIsUnicodeStream(TStream* stream)
{
    // More than the signature must remain: exactly six bytes is not a signed stream.
    if (stream->Size() - stream->Position() <= 6)
        return false;
    char sig[6];
    stream->ReadBuffer(sig, 6);
    // A recognised signature, Unicode or ANSI, stays consumed, so the stream then stands at the
    // first byte of the data.
    if (std::memcmp(sig, dxUnicodeStreamSignature, 6) == 0)
        return true;
    if (std::memcmp(sig, dxAnsiStreamSignature, 6) == 0)
        return false;
    // No signature: the six bytes are data, so step back and let the caller read them as an
    // unsigned ANSI stream.
    stream->Seek(-6, soCurrent);
    return false;
}

void dxWriteStreamType(TStream* stream) { stream->WriteBuffer(dxAnsiStreamSignature, 6); }

void dxReadStr(TStream* stream, bool isUnicode, std::string& target)
{
    // The length word counts characters, not bytes: 5 means 10 bytes to read in a Unicode stream
    // and 5 in an ANSI one.
    Word n = ReadLE<Word>(stream);
    if (isUnicode) {
        std::u16string w(n, u'\0');
        stream->ReadBuffer(w.data(), 2 * static_cast<std::int64_t>(n));
        target = dxWideStringToAnsiString(w, 0);
    } else {
        std::string s(n, '\0');
        stream->ReadBuffer(s.data(), n);
        // target is set only after the whole text has been read, so a ReadBuffer that throws
        // leaves the caller's string as it was.
        target = std::move(s);
    }
}

std::string dxReadStr(TStream* stream, bool isUnicode)
{
    std::string s;
    dxReadStr(stream, isUnicode, s);
    return s;
}

void dxWriteStr(TStream* stream, std::string_view s)
{
    // The length is stored in one word, so text is cut at 65535 bytes. The result is the form
    // dxReadStr reads with isUnicode false.
    Word n = static_cast<Word>(std::min<std::size_t>(s.size(), 0xFFFF));
    WriteLE(stream, n);
    stream->WriteBuffer(s.data(), n);
}

// Building the wrapper moves the stream past a signature if there is one, so it must be built
// while the stream still stands where the signature would be.
TdxStream::TdxStream(TStream* stream) : isUnicode_(false), stream_(stream) { isUnicode_ = dxIsUnicodeStream(stream); }

// ---------------------------------------------------------------------------------------------
TdxProductResourceStrings::TdxProductResourceStrings(const std::string& name, TdxAddResourceStringsProcedure addProc)
    : name_(name), addProc_(addProc)
{
    // The callback runs inside the constructor, before RegisterProduct has set repository_.
    InitializeResStringNames();
}

TdxProductResourceStrings::~TdxProductResourceStrings() { addProc_ = nullptr; }

void TdxProductResourceStrings::InitializeResStringNames()
{
    if (addProc_)
        addProc_(this);
}

bool TdxProductResourceStrings::Find(const std::string& name, int& index) const
{
    // Binary search over names_, which Add keeps sorted by AnsiCompareText, so case is ignored. In
    // "A", "C", "E" a search for "D" moves l to 2, then h to 1, and ends with index 2.
    int l = 0, h = GetResStringsCount() - 1;
    while (l <= h) {
        int i = (l + h) / 2;
        int c = AnsiCompareText(names_[i].name, name);
        if (c < 0)
            l = i + 1;
        else if (c > 0)
            h = i - 1;
        else {
            index = i;
            return true;
        }
    }
    // On a miss, index is where the name would have to be inserted to keep the order; for an empty
    // list that is 0.
    index = l;
    return false;
}

void TdxProductResourceStrings::Add(const std::string& name, const TResStringRec* resString)
{
    int i;
    // A name already present is left alone, so the first registration wins. Inserting at the place
    // Find gave keeps the list sorted, which Find relies on.
    if (!Find(name, i))
        names_.insert(names_.begin() + i, Entry{name, resString});
}

void TdxProductResourceStrings::Clear() { names_.clear(); }

int TdxProductResourceStrings::GetIndexByName(const std::string& name) const
{
    int i;
    return Find(name, i) ? i : -1;
}

void TdxProductResourceStrings::SetTranslation(int index)
{
    // A product without a repository of its own uses the global one, which this call creates if it
    // does not exist yet.
    TdxResourceStringsRepository* repo = repository_ ? repository_ : dxResourceStringsRepository();
    (void)vcl::Fire(this, repo->OnTranslateString, names_.at(index).name, names_.at(index).resString);
}

void TdxProductResourceStrings::Translate()
{
    for (int i = 0; i < GetResStringsCount(); ++i)
        SetTranslation(i);
}

TdxResourceStringsRepository::~TdxResourceStringsRepository()
{
    // The repository owns its products, so pointers to them must not be used after it is gone.
    for (TdxProductResourceStrings* p : products_)
        p->Free();
}

void TdxResourceStringsRepository::RegisterProduct(const std::string& name, TdxAddResourceStringsProcedure addProc)
{
    auto* product = new TdxProductResourceStrings(name, addProc);
    product->repository_ = this;
    // Names are not checked for duplicates: a second product with the same name is added too, and
    // lookups by name find the earlier one.
    products_.push_back(product);
}

void TdxResourceStringsRepository::UnRegisterProduct(const std::string& name)
{
    int i = GetProductIndexByName(name);
    if (i < 0)
        return;
    TdxProductResourceStrings* p = products_[i];
    // The product leaves the list before it is freed, so the list does not hold a dead pointer
    // while the destructor runs.
    products_.erase(products_.begin() + i);
    p->Free();
}

int TdxResourceStringsRepository::GetProductIndexByName(const std::string& name) const
{
    for (int i = 0; i < GetProductsCount(); ++i)
        if (products_[i]->Name() == name)
            return i;
    return -1;
}

std::string TdxResourceStringsRepository::GetOriginalValue(const std::string& name) const
{
    // Products are searched in the order they were registered, so the first one that has the name
    // decides. An unknown name gives an empty string.
    for (TdxProductResourceStrings* p : products_) {
        int i = p->GetIndexByName(name);
        if (i >= 0)
            return p->GetValues(i);
    }
    return {};
}

void TdxResourceStringsRepository::Translate()
{
    // Without a handler there is nobody to ask, so the walk is skipped. This method does not tell
    // the listeners; NotifyListeners is a separate call.
    if (!OnTranslateString.Assigned())
        return;
    for (TdxProductResourceStrings* p : products_)
        p->Translate();
}

void TdxResourceStringsRepository::AddListener(IdxLocalizerListener* listener)
{
    // Null and repeated listeners are ignored, which is why removing one occurrence is enough. The
    // list does not own them, so they must remove themselves before they die.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TdxResourceStringsRepository::RemoveListener(IdxLocalizerListener* listener)
{
    // From the end: listeners mostly leave in the reverse order they came, each listed once.
    rtl::EraseLast(listeners_, listener);
}

void TdxResourceStringsRepository::NotifyListeners()
{
    // A listener may leave the list while it is told; copy first.
    std::vector<IdxLocalizerListener*> copy = listeners_;
    // The copy keeps the loop valid, and the lookup in the live list skips a listener that an
    // earlier one removed, perhaps because it was destroyed. One added during the round waits for
    // the next.
    for (IdxLocalizerListener* l : copy)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->TranslationChanged();
}

namespace {
TdxResourceStringsRepository*& RepositorySlot()
{
    // A static inside a function is ready on first use, even when called from the initialiser of a
    // global in another source file.
    static TdxResourceStringsRepository* repository = nullptr;
    return repository;
}
} // namespace

TdxResourceStringsRepository* dxResourceStringsRepository()
{
    // Created on first use. After Finalize the slot is null again, so a later call would build a
    // new repository without the earlier products and listeners.
    if (!RepositorySlot())
        RepositorySlot() = new TdxResourceStringsRepository();
    return RepositorySlot();
}

namespace dxCoreUnit {
void Initialize() {}

void Finalize()
{
    // Frees the repository and with it the registered products; if none was ever created, there is
    // nothing to free.
    FreeAndNil(RepositorySlot());
}
} // namespace dxCoreUnit

} // namespace cx
