#pragma once
// What a character typed where digits are taken stands for. A Chinese input method types the
// full-width digits ０ to ９ in its full-width mode, and the full stop 。 for the "." key (the
// comma ， for ",") in its Chinese punctuation mode: where a field takes digits, and a decimal or
// group separator, these mean their ASCII forms, so that 12。5 typed into an amount is 12.5 and
// not 125 with the stop refused.

namespace cx {

// A full-width digit as its ASCII digit; any other character as it is.
constexpr char16_t NarrowDigit(char16_t ch)
{
    return ch >= u'\uFF10' && ch <= u'\uFF19' ? char16_t(u'0' + (ch - u'\uFF10')) : ch;
}

// A character typed into a number: full-width digits, the ideographic and the full-width full
// stop ("."), the full-width comma (",") as their ASCII forms; any other character as it is.
constexpr char16_t NumericTypedChar(char16_t ch)
{
    switch (ch) {
    case u'\u3002':   // 。
    case u'\uFF0E':   // ．
        return u'.';
    case u'\uFF0C':   // ，
        return u',';
    default:
        return NarrowDigit(ch);
    }
}

} // namespace cx
