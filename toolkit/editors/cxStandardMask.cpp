/*
 * Turns a mask string into a row of items, one for each character position, and uses that row to
 * lay out, strip and validate text. Compile comes first: it resets the mask and reads the string
 * once, filling the items, the direction flag, the literal-saving flag and the blank character
 * that the later calls share. Format fits loose text into the positions, Format2 turns positioned
 * text into the stored form, and IsValid and IsFullValid check positioned text. The free functions
 * at the end compile a temporary mask for each call.
 */
#include "toolkit/editors/cxStandardMask.h"

#include <algorithm>

#include "platform/rtl/Locale.h"
#include "platform/rtl/Unicode.h"
#include "toolkit/editors/cxNumericChars.h"

namespace cx {

namespace {

bool IsAsciiLetter(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

char16_t LocaleSeparator(char separator)
{
    // Goes through unsigned char because plain char may be signed: byte 0xB7 would otherwise widen
    // to 0xFFB7 instead of 0x00B7.
    return char16_t(static_cast<unsigned char>(separator));
}

} // namespace

bool TcxStandardMaskManyItem::Check(char16_t& ch) const
{
    // A position holds one UTF-16 unit, and a character outside the basic plane needs two: it is
    // refused whole (each half on its own), never stored as half a pair.
    if (IsSurrogate(ch))
        return false;
    // A position that takes digits takes them full-width too, as the digits they stand for.
    const char16_t digit = NarrowDigit(ch);
    // Narrowing has to come before Accepts, whose digit ranges are ASCII only: a full-width 5
    // (U+FF15) is tested and stored as a plain 5.
    if (digit != ch && TakesDigits())
        ch = digit;
    if (!Accepts(ch))
        return false;
    // Case changes only after acceptance, and ccUserCase leaves the character as typed. A position
    // holds one unit, so only the first unit of the converted string is kept.
    if (caseControl_ == ccUpperCase)
        ch = WideUpperCase(std::u16string(1, ch))[0];
    else if (caseControl_ == ccLowerCase)
        ch = WideLowerCase(std::u16string(1, ch))[0];
    return true;
}

bool TcxStandardMaskAlphaItem::Accepts(char16_t ch) const
{
    return IsAsciiLetter(ch);
}

bool TcxStandardMaskAlphaNumericItem::Accepts(char16_t ch) const
{
    return IsAsciiLetter(ch) || (ch >= u'0' && ch <= u'9');
}

void TcxStandardMask::Clear()
{
    items_.clear();
    mask_.clear();
    leading_ = false;
    saveLiteralChars_ = true;
    blank_ = u'_';
}

void TcxStandardMask::Compile(const std::u16string& mask)
{
    // The reset also restores the default blank, so a SetBlank made before Compile is lost.
    Clear();
    mask_ = mask;
    std::u16string body = mask;
    if (!body.empty() && body[0] == u'!') {
        leading_ = true;
        body.erase(0, 1);
    }
    CompileBody(body);
}

void TcxStandardMask::CompileBody(const std::u16string& body)
{
    const auto& settings = LocaleService().FormatSettings();
    TcxCaseControl caseControl = ccUserCase;
    const std::size_t n = body.size();
    auto literal = [&](char16_t ch) { items_.push_back(std::make_unique<TcxStandardMaskLiteralItem>(ch)); };
    // The vector's unique_ptr takes ownership of the raw pointer.
    auto many = [&](auto* item) { items_.emplace_back(item); };
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t ch = body[i];
        switch (ch) {
        case u'L': many(new TcxStandardMaskAlphaItem(false, caseControl)); break;
        case u'l': many(new TcxStandardMaskAlphaItem(true, caseControl)); break;
        case u'A': many(new TcxStandardMaskAlphaNumericItem(false, caseControl)); break;
        case u'a': many(new TcxStandardMaskAlphaNumericItem(true, caseControl)); break;
        case u'C': many(new TcxStandardMaskASCIIItem(false, caseControl)); break;
        case u'c': many(new TcxStandardMaskASCIIItem(true, caseControl)); break;
        case u'0': many(new TcxStandardMaskNumericItem(false, caseControl)); break;
        case u'9': many(new TcxStandardMaskNumericItem(true, caseControl)); break;
        case u'#': many(new TcxStandardMaskNumericSymbolItem(caseControl)); break;
        case u'/': literal(LocaleSeparator(settings.DateSeparator)); break;
        case u':': literal(LocaleSeparator(settings.TimeSeparator)); break;
        // Case marks add no position and affect only the items after them: in >L<>L the first
        // letter is upper-cased and the second stays as typed.
        case u'>': caseControl = ccUpperCase; break;
        case u'<':
            if (i + 1 < n && body[i + 1] == u'>') {
                caseControl = ccUserCase;
                // Steps over the second half of the pair, which would otherwise be read as the
                // upper-case mark.
                ++i;
            } else
                caseControl = ccLowerCase;
            break;
        // The next character becomes a literal even if it is a mask code, so \0 is a fixed 0. A
        // backslash at the very end adds nothing.
        case u'\\':
            if (i + 1 < n)
                literal(body[++i]);
            break;
        // A semicolon starts the settings only when exactly ;f;b or ;f remains, with f being 0 or
        // 1. In 00;0;* three characters follow it, so literals are not saved and the blank is *.
        // In 0;5 it is an ordinary literal, and so is the 5.
        case u';': {
            const std::size_t rest = n - i - 1;
            const bool flag = rest > 0 && (body[i + 1] == u'0' || body[i + 1] == u'1');
            if (rest == 3 && flag && body[i + 2] == u';') {
                saveLiteralChars_ = body[i + 1] == u'1';
                blank_ = body[i + 3];
                i = n;
            } else if (rest == 1 && flag) {
                saveLiteralChars_ = body[i + 1] == u'1';
                i = n;
            } else
                literal(ch);
            break;
        }
        default: literal(ch); break;
        }
    }
}

// Gives the stored form of an untouched text, with spaces for the blanks: 00-00 gives two spaces,
// a hyphen and two spaces, or four spaces when literals are not saved.
std::u16string TcxStandardMask::GetEmptyString() const
{
    std::u16string result;
    for (const auto& item : items_) {
        if (!item->IsLiteral())
            result += u' ';
        else if (saveLiteralChars_)
            result += static_cast<TcxStandardMaskLiteralItem*>(item.get())->Literal();
    }
    return result;
}

// The result has exactly Count() units, which lets Format write into it by item index.
std::u16string TcxStandardMask::GetFullEmptyString() const
{
    std::u16string result;
    for (const auto& item : items_)
        result += item->IsLiteral() ? static_cast<TcxStandardMaskLiteralItem*>(item.get())->Literal() : blank_;
    return result;
}

bool TcxStandardMask::IsBlankAt(char16_t ch, int index) const
{
    return (ch == blank_ || ch == u' ') && !items_[index]->IsLiteral();
}

// Each character goes to the first position, from the current one on, that takes it; positions
// passed over keep their blank or literal, and a character that fits nowhere is dropped without
// moving the current position. With mask 00-00, 1234 gives 12-34, and 1-2 gives 1_-2_. A leading
// mask runs from the right end, so !0000 turns 12 into __12.
void TcxStandardMask::Format(std::u16string& text, bool useCheckedChars, bool ignoreSaveLiterals) const
{
    std::u16string result = GetFullEmptyString();
    const int count = Count();
    const int len = static_cast<int>(text.size());
    const int step = leading_ ? -1 : 1;
    int item = leading_ ? count - 1 : 0;
    for (int k = 0; k < len; ++k) {
        const char16_t original = text[leading_ ? len - 1 - k : k];
        for (int j = item; j >= 0 && j < count; j += step) {
            // Text stored without literals must not match them, or a data character equal to a
            // literal would be used up there. The literal is already in the result.
            if (items_[j]->IsLiteral() && !saveLiteralChars_ && !ignoreSaveLiterals)
                continue;
            char16_t ch = original;
            if (items_[j]->Check(ch)) {
                result[j] = useCheckedChars ? ch : original;
                item = j + step;
                break;
            }
            // A blank or space uses up its position without filling it, so gaps in the text keep
            // the later characters in place.
            if (IsBlankAt(original, j)) {
                item = j + step;
                break;
            }
        }
    }
    text = result;
}

// Expects text already aligned with the positions, and cuts what exceeds them. For mask 00-00,
// 12-3_ becomes 12-3 and a space, or 123 and a space when literals are not saved.
void TcxStandardMask::Format2(std::u16string& text) const
{
    std::u16string result;
    const int n = std::min(Count(), static_cast<int>(text.size()));
    for (int i = 0; i < n; ++i) {
        const bool literal = items_[i]->IsLiteral();
        if (literal && !saveLiteralChars_)
            continue;
        result += (!literal && text[i] == blank_) ? u' ' : text[i];
    }
    text = result;
}

// Accepts unfinished text: it may be short or empty, and even required positions may be blank.
// Check rewrites the text in place, and characters already converted stay so when a later one
// fails.
bool TcxStandardMask::IsValid(std::u16string& text) const
{
    if (static_cast<int>(text.size()) > Count())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!items_[i]->Check(text[i]) && !IsBlankAt(text[i], static_cast<int>(i)))
            return false;
    return true;
}

bool TcxStandardMask::IsFullValid(std::u16string& text) const
{
    if (static_cast<int>(text.size()) != Count())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (items_[i]->Check(text[i]))
            continue;
        // A literal gives null here, so a wrong character at a fixed position fails. A blank
        // passes only where the item is optional: with mask 09, 1_ is valid and _1 is not.
        auto* many = dynamic_cast<TcxStandardMaskManyItem*>(items_[i].get());
        if (!(many && many->Optional() && (text[i] == blank_ || text[i] == u' ')))
            return false;
    }
    return true;
}

namespace {

template <class Fn>
auto WithMask(const std::u16string& mask, char16_t blank, Fn fn)
{
    TcxStandardMask compiled;
    compiled.Compile(mask);
    // Must follow Compile, which sets the blank from the mask.
    if (blank != 0)
        compiled.SetBlank(blank);
    return fn(compiled);
}

} // namespace

std::u16string EmptyString(const std::u16string& mask, char16_t blank)
{
    return WithMask(mask, blank, [](TcxStandardMask& m) { return m.GetEmptyString(); });
}

std::u16string FormatText(const std::u16string& text, const std::u16string& mask, char16_t blank)
{
    return WithMask(mask, blank, [&](TcxStandardMask& m) {
        std::u16string result = text;
        // Literals are matched even when the mask does not save them, so with 00-00;0;_ both 1234
        // and 12-34 give 12-34.
        m.Format(result, true, true);
        return result;
    });
}

bool IsTextFullValid(const std::u16string& text, const std::u16string& mask)
{
    // The check may convert characters, and the copy keeps those changes from the caller.
    std::u16string copy = text;
    return WithMask(mask, 0, [&](TcxStandardMask& m) { return m.IsFullValid(copy); });
}

bool IsTextValid(const std::u16string& text, const std::u16string& mask)
{
    std::u16string copy = text;
    return WithMask(mask, 0, [&](TcxStandardMask& m) { return m.IsValid(copy); });
}

char16_t MaskBlank(const std::u16string& mask)
{
    return WithMask(mask, 0, [](TcxStandardMask& m) { return m.Blank(); });
}

bool SaveLiteralChars(const std::u16string& mask)
{
    return WithMask(mask, 0, [](TcxStandardMask& m) { return m.SaveLiteralCharacters(); });
}

} // namespace cx
