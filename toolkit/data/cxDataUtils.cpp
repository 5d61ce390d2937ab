#include "toolkit/data/cxDataUtils.h"

#include <cmath>

#include "platform/rtl/Locale.h"

namespace cx {

std::string DefaultCurrencyDisplayFormat()
{
    const TFormatSettings& fs = FormatSettings();
    std::string number = ",0." + std::string(fs.CurrencyDecimals, '0');
    std::string symbol;
    for (char c : fs.CurrencyString) {
        if (c == ',' || c == '.')
            symbol += std::string("'") + c + "'";
        else
            symbol += c;
    }
    if (symbol.empty())
        return number;
    switch (fs.CurrencyFormat) {
    case 0: return symbol + number;
    case 1: return number + symbol;
    case 2: return symbol + " " + number;
    case 3: return number + " " + symbol;
    default: return number;
    }
}

TDateTime GetStartDateOfWeek(TDateTime date)
{
    int s = GetStartOfWeek();
    int d = DayOfWeek(date) - 1;
    return s > d ? DateOf(date) - 7 + (s - d) : DateOf(date) - (d - s);
}

bool DataCompareText(const std::string& s1, const std::string& s2, bool partial)
{
    return TcxTextMatcher(s2, partial).Matches(s1);
}

namespace {
// Code points of scripts without case: their upper case is themselves.
bool IsCaseless(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x312F) ||   // CJK radicals, symbols and punctuation, kana, bopomofo
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
           (c >= 0xFF01 && c <= 0xFF20) ||   // full-width punctuation and digits
           (c >= 0x20000 && c <= 0x3FFFF);   // ideographs beyond the basic plane
}

// The length of the well-formed UTF-8 sequence at the start of s and its code point; 0 when it is
// not well formed (the general conversion then decides what it stands for).
std::size_t DecodeUtf8(std::string_view s, char32_t& c)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    unsigned char lead = b(0);
    if (lead >= 0xC2 && lead <= 0xDF && cont(1)) {
        c = (char32_t(lead & 0x1F) << 6) | (b(1) & 0x3F);
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF && cont(1) && cont(2)) {
        c = (char32_t(lead & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        return c >= 0x800 && (c < 0xD800 || c > 0xDFFF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        c = (char32_t(lead & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) | (char32_t(b(2) & 0x3F) << 6) |
            (b(3) & 0x3F);
        return c >= 0x10000 && c <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}
} // namespace

TcxTextMatcher::TcxTextMatcher(std::string_view text, bool partial) : upper_(AnsiUpperCase(text)), partial_(partial)
{
}

// Whether upper_ from position at on agrees with upperTail, the upper case of the candidate's rest.
bool TcxTextMatcher::MatchesTail(std::string_view upperTail, std::size_t at) const
{
    std::string_view want = std::string_view(upper_).substr(at);
    if (partial_)
        return upperTail.size() >= want.size() && upperTail.compare(0, want.size(), want) == 0;
    return upperTail == want;
}

bool TcxTextMatcher::Matches(std::string_view s) const
{
    if (upper_.empty())
        return s.empty();
    // Upper case maps each code point on its own, so the candidate is upper-cased piece by piece
    // and compared as it goes; the first difference ends the test.
    std::size_t j = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (partial_ && j == upper_.size())
            return true;
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            char u = b >= 'a' && b <= 'z' ? static_cast<char>(b - ('a' - 'A')) : static_cast<char>(b);
            if (j == upper_.size() || upper_[j] != u)
                return false;
            ++i;
            ++j;
            continue;
        }
        char32_t c = 0;
        std::size_t len = DecodeUtf8(s.substr(i), c);
        if (len == 0)
            return MatchesTail(AnsiUpperCase(s.substr(i)), j);
        std::string cased;
        std::string_view piece = s.substr(i, len);
        // A byte order mark is dropped by the conversion at the start of a text only.
        if (c == 0xFEFF)
            piece = i == 0 ? std::string_view() : piece;
        else if (!IsCaseless(c)) {
            cased = AnsiUpperCase(piece);
            piece = cased;
        }
        std::size_t room = upper_.size() - j;
        if (piece.size() >= room)
            return (partial_ || piece.size() == room) && upper_.compare(j, room, piece.substr(0, room)) == 0 &&
                   (partial_ || i + len == s.size());
        if (upper_.compare(j, piece.size(), piece) != 0)
            return false;
        i += len;
        j += piece.size();
    }
    return j == upper_.size();
}

// ---------------------------------------------------------------------------------------------
TcxCustomDataBinding::TcxCustomDataBinding(TComponent* owner, TComponent* dataComponent)
    : dataComponent_(dataComponent), owner_(owner)
{
}

void TcxCustomDataBinding::SetReadOnly(bool value)
{
    if (readOnly_ != value) {
        readOnly_ = value;
        DataSetChange();
    }
}

void TcxCustomDataBinding::SetVisualControl(TComponent* value)
{
    if (visualControl_ != value) {
        visualControl_ = value;
        VisualControlChanged();
    }
}

} // namespace cx
