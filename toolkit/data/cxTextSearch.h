#pragma once
// cxTextSearch: what searches that test every record's text need to stay close to a plain scan:
// a case-blind text test made once and tried on many texts, and the records' display texts of
// one item read where the storage keeps them instead of copied out one by one.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "toolkit/data/cxDataStorage.h"

namespace cx {

class TcxCustomDataController;

// DataCompareText's test against one text many times: the text is upper-cased once, and each
// candidate only as far as the comparison needs, ASCII and caseless scripts (CJK, kana, Hangul)
// byte for byte, so a scan over many records makes no UTF-16 copy of each. Results are exactly
// those of upper-casing both texts whole.
class TcxTextMatcher {
public:
    TcxTextMatcher(std::string_view text, bool partial);
    bool Matches(std::string_view candidate) const
    {
        // Most candidates of a search differ within their first bytes; those in ASCII are told
        // here without a call, the first eight bytes at once.
        const std::size_t n = std::min(candidate.size(), upper_.size());
        std::size_t i = 0;
        if (candidate.size() >= 8 && headMask_ != 0) {
            std::uint64_t x;
            std::memcpy(&x, candidate.data(), sizeof x);
            if ((x & headMask_ & kHighBits) == 0) {   // ASCII as far as the head of the text goes
                if ((AsciiUpper(x) ^ head_) & headMask_)
                    return false;
                i = headSize_;
            }
        }
        for (; i < n; ++i) {
            unsigned char b = static_cast<unsigned char>(candidate[i]);
            if (b >= 0x80) {
                // A caseless character (CJK above all) is its own upper case, so a first byte
                // unlike the text's ends the test.
                char32_t c = 0;
                if (static_cast<unsigned char>(upper_[i]) != b && DecodeUtf8(candidate.substr(i), c) != 0 && IsCaseless(c))
                    return false;
                break;
            }
            char u = b >= 'a' && b <= 'z' ? static_cast<char>(b - ('a' - 'A')) : static_cast<char>(b);
            if (upper_[i] != u)
                return false;
        }
        return MatchesFrom(candidate, i);
    }

private:
    // Code points of scripts without case: their upper case is themselves.
    static bool IsCaseless(char32_t c)
    {
        return (c >= 0x2E80 && c <= 0x312F) ||   // CJK radicals, symbols and punctuation, kana, bopomofo
               (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
               (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
               (c >= 0xFF01 && c <= 0xFF20) ||   // full-width punctuation and digits
               (c >= 0x20000 && c <= 0x3FFFF);   // ideographs beyond the basic plane
    }

    // The length of the well-formed UTF-8 sequence at the start of s and its code point; 0 when it is
    // not well formed (the general conversion then decides what it stands for).
    static std::size_t DecodeUtf8(std::string_view s, char32_t& c)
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
    static constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    // Eight ASCII bytes (little-endian, the first in the low byte) with a to z made upper case;
    // no byte carries into the next.
    static std::uint64_t AsciiUpper(std::uint64_t x)
    {
        const std::uint64_t low7 = x & ~kHighBits;
        const std::uint64_t fromA = low7 + 0x1F1F1F1F1F1F1F1Full;   // high bit set from 'a' (0x61) on
        const std::uint64_t pastZ = low7 + 0x0505050505050505ull;   // high bit set from '{' (0x7B) on
        return x ^ ((fromA & ~pastZ & kHighBits) >> 2);
    }
    bool MatchesFrom(std::string_view s, std::size_t at) const;
    bool MatchesTail(std::string_view upperTail, std::size_t at) const;
    std::string upper_;
    bool partial_;
    // The text's first bytes up to eight, all ASCII, for the comparison of eight bytes at once
    // (headMask_ is zero where the text does not start so, or the platform is big-endian).
    std::uint64_t head_ = 0;
    std::uint64_t headMask_ = 0;
    std::size_t headSize_ = 0;
};

// A definition's display text (TcxValueDef::GetDisplayText) in many record buffers: what holds for
// all of them (whether the text is stored, where the slots lie, the value type) is read once, and
// a text the buffer keeps as text is viewed in place instead of copied.
class TcxDisplayTextReader {
public:
    explicit TcxDisplayTextReader(const TcxValueDef* def);   // null: every text is empty
    // The view lives as long as the record's value, or, where the value had to be converted,
    // until scratch changes.
    std::string_view Read(const void* buffer, std::string& scratch) const
    {
        if (!type_ || !buffer)
            return {};
        const Byte* b = static_cast<const Byte*>(buffer);
        if (textSlot_ >= 0)
            return StringAt(b + textSlot_);
        if (b[offset_] == 0)   // null
            return {};
        if (holdsText_)
            return StringAt(b + offset_ + 1);
        scratch = type_->GetDefaultDisplayText(const_cast<Byte*>(b) + offset_ + 1);
        return scratch;
    }

private:
    // A display-text slot, and the value slot of a string, hold a pointer to the text (or null).
    static std::string_view StringAt(const Byte* slot)
    {
        const std::string* s;
        std::memcpy(&s, slot, sizeof s);
        return s ? std::string_view(*s) : std::string_view();
    }
    TcxValueTypeClass type_ = nullptr;
    int offset_ = 0;        // the null flag; the value's slot follows it
    int textSlot_ = -1;     // the stored display text's slot, or -1 when the text is made of the value
    bool holdsText_ = false;
};

// One item's display texts over many records, as the controller's own routine gives them
// (GetInternalDisplayText of the item's field, or GetIncrementalSearchText of the item), for
// searches that test every record: the controller's mode and the field's layout are read once, and
// a text the storage keeps as text is viewed in place. Texts of a provider, of grid mode's
// external data, and of records the storage does not hold are asked for one by one, so are all
// texts of a bad item (the routine reports it as it always does). A controller class that makes
// those routines give other texts than the stored ones searches with its own loop.
class TcxDisplayTextScan {
public:
    enum class TSource { InternalDisplayText, IncrementalSearchText };
    TcxDisplayTextScan(TcxCustomDataController* controller, int itemIndex, TSource source);
    // Valid until the next call, or until the record changes.
    std::string_view Text(int recordIndex)
    {
        if (recordIndex >= 0 && recordIndex < inPlaceCount_)
            return reader_.Read(storage_->RecordBuffer(recordIndex), scratch_);
        return Ask(recordIndex);
    }

private:
    std::string_view Ask(int recordIndex);
    TcxCustomDataController* controller_;
    int itemIndex_;
    TSource source_;
    TcxDataStorage* storage_ = nullptr;
    int inPlaceCount_ = 0;   // records below it are read in place
    TcxDisplayTextReader reader_{nullptr};
    std::string scratch_;
};

} // namespace cx
