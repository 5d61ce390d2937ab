#include "toolkit/data/cxTextSearch.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "toolkit/data/cxCustomData.h"

namespace cx {
TcxTextMatcher::TcxTextMatcher(std::string_view text, bool partial) : upper_(AnsiUpperCase(text)), partial_(partial)
{
    if constexpr (std::endian::native != std::endian::little)
        return;
    while (headSize_ < sizeof head_ && headSize_ < upper_.size() && static_cast<unsigned char>(upper_[headSize_]) < 0x80) {
        head_ |= std::uint64_t(static_cast<unsigned char>(upper_[headSize_])) << (8 * headSize_);
        headMask_ |= std::uint64_t(0xFF) << (8 * headSize_);
        ++headSize_;
    }
}

// Whether upper_ from position at on agrees with upperTail, the upper case of the candidate's rest.
bool TcxTextMatcher::MatchesTail(std::string_view upperTail, std::size_t at) const
{
    std::string_view want = std::string_view(upper_).substr(at);
    if (partial_)
        return upperTail.size() >= want.size() && upperTail.compare(0, want.size(), want) == 0;
    return upperTail == want;
}

// The test of s whose first `at` bytes, all ASCII, agree with the text.
bool TcxTextMatcher::MatchesFrom(std::string_view s, std::size_t at) const
{
    if (upper_.empty())
        return s.empty();
    // Upper case maps each code point on its own, so the candidate is upper-cased piece by piece
    // and compared as it goes; the first difference ends the test.
    std::size_t j = at;
    for (std::size_t i = at; i < s.size();) {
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
TcxDisplayTextReader::TcxDisplayTextReader(const TcxValueDef* def)
{
    if (!def)
        return;
    type_ = def->ValueTypeClass();
    offset_ = def->Offset();
    if (def->TextStored())
        textSlot_ = def->Offset() + 1 + def->DataSize();
    // A plain string keeps the very text its display shows; a wide one, or a type derived from
    // the string type, makes it.
    holdsText_ = type_ == TcxStringValueType::Class();
}

// ---------------------------------------------------------------------------------------------
TcxDisplayTextScan::TcxDisplayTextScan(TcxCustomDataController* controller, int itemIndex, TSource source)
    : controller_(controller), itemIndex_(itemIndex), source_(source)
{
    if (itemIndex < 0 || itemIndex >= controller->GetItemCount())
        return;
    TcxCustomDataField* field = controller->Fields(itemIndex);
    // A provider's texts and grid mode's external ones are the data source's to give.
    if (controller->IsDataField(field) && (controller->IsProviderMode() || controller->IsGridMode()))
        return;
    storage_ = controller->DataStorage();
    TcxValueDef* def = field->ValueDef();
    // The storage reads a definition whose bytes the main records do not keep as empty.
    bool kept = def && (def->Owner() == storage_->InternalValueDefs() || def->Stored());
    reader_ = TcxDisplayTextReader(kept ? def : nullptr);
    inPlaceCount_ = storage_->RecordCount();
    // GetDisplayText, under the incremental search text, checks the record against the
    // controller's count.
    if (source == TSource::IncrementalSearchText)
        inPlaceCount_ = std::min(inPlaceCount_, controller->GetRecordCount());
}

std::string_view TcxDisplayTextScan::Ask(int recordIndex)
{
    if (source_ == TSource::IncrementalSearchText)
        scratch_ = controller_->GetIncrementalSearchText(recordIndex, itemIndex_);
    else
        scratch_ = controller_->GetInternalDisplayText(recordIndex, controller_->Fields(itemIndex_));
    return scratch_;
}

} // namespace cx
