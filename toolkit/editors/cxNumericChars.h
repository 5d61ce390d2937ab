#pragma once
// What a character typed where digits are taken stands for. A Chinese input method types the
// full-width digits ０ to ９ and the signs － and ＋ in its full-width mode, and the full stop 。
// for the "." key (the comma ， for ",") in its Chinese punctuation mode: where a field takes
// digits, and a decimal or group separator, these mean their ASCII forms, so that 12。5 typed into
// an amount is 12.5 and not 125 with the stop refused, and －5 is -5, not 5.
#include <string>

namespace cx {

// A full-width digit as its ASCII digit; any other character as it is.
constexpr char16_t NarrowDigit(char16_t ch)
{
    return ch >= u'\uFF10' && ch <= u'\uFF19' ? char16_t(u'0' + (ch - u'\uFF10')) : ch;
}

// A character typed into a number: full-width digits, the ideographic and the full-width full
// stop ("."), the full-width comma (","), the full-width signs (the "-" and "+" keys in an input
// method's full-width mode, lest -12.5 go in as 12.5) and the full-width exponent letters as their
// ASCII forms; any other character as it is.
constexpr char16_t NumericTypedChar(char16_t ch)
{
    switch (ch) {
    case u'\u3002':   // 。
    case u'\uFF0E':   // ．
        return u'.';
    case u'\uFF0C':   // ，
        return u',';
    case u'\uFF0D':   // －
        return u'-';
    case u'\uFF0B':   // ＋
        return u'+';
    case u'\uFF45':   // ｅ
        return u'e';
    case u'\uFF25':   // Ｅ
        return u'E';
    default:
        return NarrowDigit(ch);
    }
}

// A number given as a whole text (pasted, committed, dropped), as a number is read whole: the
// full-width forms as their ASCII ones, the group separators left out (1,234.50 is 1234.50, never
// 1.23 nor 1.234.50), and the blanks around it dropped.
inline std::u16string NumericEnteredText(const std::u16string& text, char16_t groupSeparator, char16_t decimalSeparator)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t ch : text) {
        const char16_t c = NumericTypedChar(ch);
        if (c == groupSeparator && c != decimalSeparator)
            continue;
        out.push_back(c);
    }
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000' || c == u'\u00A0'; };
    std::size_t first = 0, last = out.size();
    while (first < last && blank(out[first]))
        ++first;
    while (last > first && blank(out[last - 1]))
        --last;
    return out.substr(first, last - first);
}

// A number the user is still writing: its exponent's letter given (and the exponent's sign), its
// digits to come, as "1e" and "2.5E-" on the way to 1e3 and 2.5E-2. It is such a text when the
// kind's reader reads it once a digit follows; a letter where no number stands ("e", "-e"), or
// after an exponent already whole ("1e5e"), is none.
template <class Reads>
bool AwaitsExponentDigits(const std::u16string& text, Reads reads)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\u3000'))
        --end;
    std::size_t letter = end;
    if (letter > 0 && (text[letter - 1] == u'+' || text[letter - 1] == u'-'))
        --letter;
    if (letter == 0 || (text[letter - 1] != u'e' && text[letter - 1] != u'E'))
        return false;
    return reads(text.substr(0, end) + u"0");
}

} // namespace cx
