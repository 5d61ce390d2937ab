// Date and time text: locale readers, formatters, parsers, smart input and the date utilities.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "platform/rtl/Unicode.h"
#include "toolkit/core/cxDateUtils.h"
#include "toolkit/core/cxFormats.h"
#include "toolkit/core/cxLibraryStrs.h"

namespace cx {

// SmartTextToDate falls back on this hook when no built-in word starts the text. The hook gets the
// caller's text untrimmed; while it is unset, such text is simply not a smart date.
TcxSmartTextToDateFunc SmartTextToDateFunc;
// The average month is the average year divided by twelve: 365.25 / 12 = 30.4375.
double ApproxDaysPerMonth = 30.4375;
double ApproxDaysPerYear = 365.25;
// ValidParsedDate and cxMinDateTime read this at each call, so a change takes effect at once. The
// upper limit is held twice, as MaxYear for parsed text and as cxMaxDateTime for cxIsDateValid,
// and the two must be changed together.
int MinYear = 100;
int MaxYear = 9999;
// Day 2958465 is 31 December 9999; the fraction puts the limit a little under a second before
// midnight.
TDateTime cxMaxDateTime = 2958465.99999;
// While true, cxGetDayOfWeekName cuts each name to one character.
bool cxUseSingleCharWeekNames = true;

namespace {
using rtl::LocaleService;

// Asks for the thread's locale on each call and caches nothing, so a locale change shows in the
// next text produced.
std::string Info(Cardinal key, const std::string& def = "")
{
    return cxGetLocaleInfo(LocaleService().ThreadLocale(), key, def);
}

// Borrows the caller's table, or creates the local calendar and frees it at the end of the scope.
// The order of the fields matters: t is initialised from owned, so owned must be declared first.
// Keep it a plain local and do not copy it, as each copy would free the owned table.
struct TableHolder {
    explicit TableHolder(const TcxCustomCalendarTable* table)
        : owned(table ? nullptr : cxGetLocalCalendar()), t(table ? table : owned) {}
    ~TableHolder() { if (owned) owned->Free(); }
    TcxCustomCalendarTable* owned;
    const TcxCustomCalendarTable* t;
};

// Both conditions are needed: under any other calendar the texts come from the locale service even
// when the library's formats are asked for.
bool LibraryFormats()
{
    return cxIsGregorianCalendar() && cxFormatController()->UseDelphiDateTimeFormats();
}

// Works byte by byte and keeps the length, so a position found in the lowered copy of a format is
// also valid in the original. The cast to unsigned char is needed because tolower is undefined for
// negative values.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Pads with zeros up to the width but never cuts: Digits(7, 2) is "07" and Digits(2024, 2) is
// "2024". Meant for values of zero or more, since a minus sign would end up behind the zeros.
std::string Digits(int value, int width)
{
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

// The toolkit's own date formatter: elements in format order, joined by the fixed separator when
// one is given, else by the literal text read since the previous element.
std::string FormatDate(const std::string& format, char fixedSeparator, TDateTime date, const TFormatSettings& fs)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    if (y < 1)
        return "";   // the null date, or no date the platform can name
    // DayOfWeek counts from 1 for Sunday, while the name arrays start at 0.
    int dow = DayOfWeek(date) - 1;
    std::string f = Lower(format), out, literal;
    // Anything before the first element is skipped, and a format without d, m or y gives an empty
    // text.
    std::size_t i = f.find_first_of("dmy");
    while (i != std::string::npos && i < f.size()) {
        char c = f[i];
        if (c == 'd' || c == 'm' || c == 'y') {
            // A run of the same letter is one element, and its length picks the form. With
            // "dd/mm/yyyy" and '/' as the separator, 5 March 2024 becomes "05", "03", "2024",
            // joined to "05/03/2024".
            std::size_t n = 1;
            while (i + n < f.size() && f[i + n] == c)
                ++n;
            std::string element;
            // Three or four letters give the short or long day name, two a padded number, and any
            // other length the plain number.
            if (c == 'd')
                element = n == 3 ? fs.ShortDayNames[dow] : n == 4 ? fs.LongDayNames[dow] : n == 2 ? Digits(d, 2) : std::to_string(d);
            else if (c == 'm')
                element = n == 4 ? fs.LongMonthNames[m - 1] : Digits(m, 2);
            else {
                // Padding to four digits first means the cuts below always find enough characters:
                // the year 2024 gives "24" for "yy", and the year 805 gives "05".
                std::string year = Digits(y, 4);
                element = n == 4 ? year.substr(year.size() - 4) : year.substr(year.size() - 2);
            }
            // Collected literal text is written only when another element follows it, and a fixed
            // separator replaces it altogether.
            if (!out.empty())
                out += fixedSeparator ? std::string(1, fixedSeparator) : literal;
            literal.clear();
            out += element;
            i += n;
        } else if (c == 'e') {
            // An era mark prints nothing: the scan jumps to the next day, month or year letter,
            // and reaching npos ends the loop.
            i = f.find_first_of("dmy", i);
        } else {
            // Taken from the original format, not from the lowered copy, so literal text keeps its
            // case.
            literal += format[i];
            ++i;
        }
    }
    return out;
}

// The run-time library's time formatting under given settings (h hh n nn s ss z zzz am/pm a/p
// ampm, ":" as the separator, quoted literals; "m" right after an hour means minutes).
std::string FormatTime(const std::string& format, TDateTime time, const TFormatSettings& fs)
{
    int h, mi, s, ms;
    DecodeTime(time, h, mi, s, ms);
    std::string lf = Lower(format), out;
    // Settled before the loop because the hour usually comes before the AM/PM mark that decides
    // how it is written.
    bool twelve = lf.find("am/pm") != std::string::npos || lf.find("a/p") != std::string::npos ||
                  lf.find("ampm") != std::string::npos;
    bool afterHour = false;
    for (std::size_t i = 0; i < format.size();) {
        char c = lf[i];
        // Quoted text is copied without its quotes. If the closing quote is missing, the rest of
        // the format counts as quoted and the loop ends.
        if (c == '"' || c == '\'') {
            std::size_t e = format.find(format[i], i + 1);
            if (e == std::string::npos)
                e = format.size();
            out += format.substr(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        // The AM/PM marks are tested before runs of letters are counted; otherwise their "a" would
        // be copied as text and their "m" could be taken for minutes.
        if (lf.compare(i, 5, "am/pm") == 0) { out += h < 12 ? fs.TimeAMString : fs.TimePMString; i += 5; continue; }
        if (lf.compare(i, 4, "ampm") == 0) { out += h < 12 ? fs.TimeAMString : fs.TimePMString; i += 4; continue; }
        if (lf.compare(i, 3, "a/p") == 0) { out += h < 12 ? "a" : "p"; i += 3; continue; }
        std::size_t n = 1;
        while (i + n < lf.size() && lf[i + n] == c)
            ++n;
        switch (c) {
        // In twelve-hour form the remainder 0 is written as 12, so hour 0 and hour 12 both show 12
        // and hour 13 shows 1.
        case 'h': out += n > 1 ? Digits(twelve ? (h % 12 ? h % 12 : 12) : h, 2) : std::to_string(twelve ? (h % 12 ? h % 12 : 12) : h); break;
        case 'n': out += n > 1 ? Digits(mi, 2) : std::to_string(mi); break;
        case 'm':
            // An "m" that does not follow an hour is copied as it stands, since this formatter has
            // no date to take a month from.
            if (!afterHour) { out += format.substr(i, n); break; }
            out += n > 1 ? Digits(mi, 2) : std::to_string(mi);
            break;
        case 's': out += n > 1 ? Digits(s, 2) : std::to_string(s); break;
        case 'z': out += n >= 3 ? Digits(ms, 3) : std::to_string(ms); break;
        case ':': out += std::string(n, fs.TimeSeparator); break;
        default: out += format.substr(i, n); break;
        }
        // Only letters change the flag, so the colon in "hh:mm" leaves it set and "mm" is read as
        // minutes, while in "ss:mm" the "s" has cleared it.
        if (std::isalpha(static_cast<unsigned char>(c)))
            afterHour = c == 'h';
        i += n;
    }
    return out;
}

std::string TrimUpper(const std::string& s) { return AnsiUpperCase(Trim(s)); }

// Replaces every occurrence of `what` (ignoring case) by as many spaces.
void BlankOut(std::string& text, const std::string& what)
{
    std::string up = AnsiUpperCase(text), key = AnsiUpperCase(what);
    // Positions are found in the upper-case copy and applied to the text itself. If changing case
    // altered the byte length they would no longer match, so the text is then left alone.
    if (key.empty() || up.size() != text.size())
        return;
    // The blanks are as long as the word they replace, so later positions in the upper-case copy
    // stay valid without searching anew.
    for (std::size_t p = up.find(key); p != std::string::npos; p = up.find(key, p + key.size()))
        text.replace(p, key.size(), std::string(key.size(), ' '));
}

// Drops literal text of the display formats that would stop the parser; the separators and the
// AM/PM strings stay.
std::string CleanInput(const std::string& text, bool locale)
{
    const TFormatSettings& fs = rtl::FormatSettings();
    // These texts carry meaning for the parser, so they survive even when a display format lists
    // them as literal items. They are compared trimmed and in upper case, like the items.
    std::vector<std::string> kept;
    if (locale)
        kept = {std::string(1, cxGetDateSeparator()), std::string(1, cxGetLocalTimeSeparator()),
                Info(rtl::LOCALE_S1159, "am"), Info(rtl::LOCALE_S2359, "pm")};
    else
        kept = {std::string(1, fs.DateSeparator), std::string(1, fs.TimeSeparator), fs.TimeAMString, fs.TimePMString};
    for (auto& k : kept)
        k = TrimUpper(k);
    std::string s = text;
    // Blanks out each literal item of one format description, except empty ones and those in the
    // kept list.
    auto blank = [&](const TcxDateTimeFormatInfo& info) {
        for (const auto& item : info.Items) {
            std::string t = TrimUpper(item.Data);
            if (item.Kind == dtikString && !t.empty() && std::find(kept.begin(), kept.end(), t) == kept.end())
                BlankOut(s, Trim(item.Data));
        }
    };
    blank(cxFormatController()->DateFormatInfo());
    blank(cxFormatController()->TimeFormatInfo());
    // The long date format's words too ("2024年3月5日"): the editors fall back to that form, and
    // it must read back as the date it shows.
    TcxDateTimeFormatInfo longDate;
    TcxFormatController::DescribeFormat(locale ? cxGetLocalLongDateFormat() : fs.LongDateFormat, longDate);
    blank(longDate);
    s = Trim(s);
    std::string collapsed;
    // Blanking leaves runs of spaces; a space followed by more white space is dropped, so one
    // blank remains between parts.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ' ' && i + 1 < s.size() && std::isspace(static_cast<unsigned char>(s[i + 1])))
            continue;
        collapsed += s[i];
    }
    // The locale path goes on to ParseVariantDate, which accepts blanks between the parts and puts
    // the library's own separator back: "2024-03-05" passes through as "2024 03 05" when '-' is
    // the locale's separator.
    if (locale) {
        char sep = cxGetDateSeparator();
        std::replace(collapsed.begin(), collapsed.end(), sep, ' ');
    }
    return collapsed;
}

bool ValidParsedDate(TDateTime value)
{
    // Limits the value to the range of a 32-bit day number before it is decoded. Written as a
    // negated test so that NaN, which fails every comparison, is refused too.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return false;
    int y, m, d;
    DecodeDate(value, y, m, d);
    // A date the calendar table cannot hold (before the year 100, "0099-12-31" typed) is no date
    // for the editors either: they could neither show it in the calendar nor step from it.
    return d != 0 && y >= MinYear && y <= MaxYear;
}

// The system's text-to-date conversion of a string variant: like the run-time library's, but
// blanks, "/", "." and the locale's separator all separate the parts of the date, and a number
// alone is no date (the variant conversion would count it as days since 30 December 1899, so
// that "2024" typed alone became 16 July 1905).
TDateTime ParseVariantDate(const std::string& text)
{
    const char sep = rtl::FormatSettings().DateSeparator;
    std::string s = Trim(text), normal;
    std::size_t i = 0;
    int groups = 0;
    // Collects up to three groups of digits and rejoins them with the library's separator. With
    // '-' as that separator, "2024/3/5 10:30" becomes "2024-3-5", and " 10:30" is added unchanged
    // after the loop.
    while (i < s.size() && groups < 3 && std::isdigit(static_cast<unsigned char>(s[i]))) {
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            normal += s[i++];
        ++groups;
        std::size_t j = i;
        while (j < s.size() && (s[j] == ' ' || s[j] == sep || s[j] == '/' || s[j] == '.'))
            ++j;
        // The gap counts as a date separator only if a digit follows it, the third group is not
        // yet reached and the gap does not begin with the time separator. Without that last test,
        // hours and minutes could be joined as parts of a date.
        if (groups < 3 && j > i && j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])) &&
            s.find_first_of(rtl::FormatSettings().TimeSeparator, i) != i) {
            normal += sep;
            i = j;
        } else {
            break;
        }
    }
    // The rebuilt text is used only when all three groups were found; anything else, such as a
    // date with a month name, goes to the library as typed.
    const std::string candidate = groups == 3 ? normal + s.substr(i) : s;
    TDateTime result;
    // Failure is reported by exception; cxTextToDateTime and cxStrToDateTime turn it into their
    // own results.
    if (!rtl::TryStrToDateTime(candidate, result))
        throw EConvertError(Format("'%s' is not a valid date", candidate));
    return result;
}

int TruncDiv(int a, int b) { return a / b; }   // C++ division truncates toward zero
} // namespace

// --- locale readers ----------------------------------------------------------------------------------
char cxGetDateSeparator() { std::string s = Info(rtl::LOCALE_SDATE); return s.empty() ? '\0' : s[0]; }
// As with the date separator, only the first byte of the locale's text is kept, and an empty one
// becomes '\0'.
char cxGetLocalTimeSeparator() { std::string s = Info(rtl::LOCALE_STIME); return s.empty() ? '\0' : s[0]; }
std::string cxGetLocalShortDateFormat() { return Info(rtl::LOCALE_SSHORTDATE); }
std::string cxGetLocalLongDateFormat() { return Info(rtl::LOCALE_SLONGDATE); }
std::string cxGetLocalLongTimeFormat() { return Info(rtl::LOCALE_STIMEFORMAT); }
std::string cxGetLocalTimeAMString() { return Info(rtl::LOCALE_S1159); }
std::string cxGetLocalTimePMString() { return Info(rtl::LOCALE_S2359); }

// Overwrites only the fields named here. Day and month names stay as the caller had them, which is
// why callers start from a copy of the library's settings.
void cxGetLocalFormatSettings(TFormatSettings& settings)
{
    settings.DateSeparator = cxGetDateSeparator();
    settings.ShortDateFormat = cxGetLocalShortDateFormat();
    settings.LongDateFormat = cxGetLocalLongDateFormat();
    settings.TimeSeparator = cxGetLocalTimeSeparator();
    settings.LongTimeFormat = cxGetLocalLongTimeFormat();
    settings.TimeAMString = cxGetLocalTimeAMString();
    settings.TimePMString = cxGetLocalTimePMString();
    // The list separator is the library's, not the locale's.
    settings.ListSeparator = rtl::FormatSettings().ListSeparator;
}

namespace {
int pinnedStartOfWeek = 10;  // 10: the locale decides
}

// Accepts 0 (Sunday) to 6, or 10 to hand the choice back to the locale. Other values are ignored
// and the previous setting stays.
void SetStartOfWeek(int value)
{
    if ((value >= 0 && value <= 6) || value == 10)
        pinnedStartOfWeek = value;
}

TDay GetStartOfWeek()
{
    if (pinnedStartOfWeek != 10)
        return TDay(pinnedStartOfWeek);
    int day = 0;
    if (!TryStrToInt(Info(rtl::LOCALE_IFIRSTDAYOFWEEK, "0"), day))
        day = 0;
    // The locale counts from 0 for Monday, TDay from 0 for Sunday. Adding one maps Monday to 1,
    // and Sunday's 6 becomes 7, which wraps to 0 below.
    ++day;
    return TDay(day > 6 || day < 0 ? 0 : day);
}

// --- text from dates ------------------------------------------------------------------------------------
std::string cxDateToStr(TDateTime date) { return cxDateToStr(date, rtl::FormatSettings()); }

// The settings' separator stands between all elements, whatever characters the short format has
// there.
std::string cxDateToStr(TDateTime date, const TFormatSettings& settings)
{
    return FormatDate(settings.ShortDateFormat, settings.DateSeparator, date, settings);
}

// With library formats the flags are ignored, an empty format means the long date, and the result
// is always true, even for a date that formats to nothing. Otherwise false means the locale
// service failed, and callers supply their own fallback.
bool cxGetDateFormat(TDateTime date, std::string& text, Cardinal flags, const std::string& format)
{
    if (LibraryFormats()) {
        const TFormatSettings& fs = rtl::FormatSettings();
        text = FormatDate(format.empty() ? fs.LongDateFormat : format, '\0', date, fs);
        return true;
    }
    text.clear();
    return LocaleService().GetDateFormat(LocaleService().ThreadLocale(), flags, date, format, text);
}

std::string cxDateToLocalFormatStr(TDateTime date)
{
    std::string text;
    cxGetDateFormat(date, text, 0, cxGetLocalShortDateFormat());
    // The time is added only when it is not midnight, and is written in the library's format even
    // if the date came from the locale.
    if (TimeOf(date) > 0)
        text += " " + rtl::TimeToStr(date);
    return text;
}

std::string DateToLongDateStr(TDateTime date)
{
    std::string text;
    // The fallback "dddddd" is the library's code for its long date format.
    if (!cxGetDateFormat(date, text, rtl::DATE_LONGDATE, ""))
        text = rtl::FormatDateTime("dddddd", date);
    return text;
}

std::string cxDayNumberToLocalFormatStr(TDateTime date)
{
    std::string text;
    if (!cxGetDateFormat(date, text, 0, "d"))
        text = rtl::FormatDateTime("d", date);
    return text;
}

std::string cxDayNumberToLocalFormatStr(int day, const TcxCustomCalendarTable* table)
{
    TableHolder h(table);
    // Only the day number is printed, so any date with that day will do; this one lies in the
    // first month of the calendar's first supported year. The day must exist in that month.
    return cxDayNumberToLocalFormatStr(h.t->ToDateTime(h.t->GetMinSupportedYear(), 1, day));
}

std::string cxGetLocalMonthName(TDateTime date, const TcxCustomCalendarTable* table)
{
    const TFormatSettings& fs = rtl::FormatSettings();
    TableHolder h(table);
    // Tests the calendar of the table in use, not the locale's as LibraryFormats does, because the
    // caller may ask about another calendar.
    if (cxIsGregorianCalendar(h.t) && cxFormatController()->UseDelphiDateTimeFormats()) {
        int y, m, d;
        DecodeDate(date, y, m, d);
        return m >= 1 && m <= 12 ? fs.LongMonthNames[m - 1] : "";
    }
    // The date is converted to the table's own year and month and moved to day 1, so the fallback
    // below also uses that calendar's month number. A month beyond 12 has no library name and
    // gives an empty text.
    TcxDateTime d = h.t->FromDateTime(date);
    d.Day = 1;
    std::string text;
    if (cxGetDateFormat(h.t->ToDateTime(d), text, 0, "MMMM"))
        return text;
    return d.Month >= 1 && d.Month <= 12 ? fs.LongMonthNames[d.Month - 1] : "";
}

std::string cxGetLocalMonthName(int year, int month, const TcxCustomCalendarTable* table)
{
    TableHolder h(table);
    if (cxIsGregorianCalendar(h.t) && cxFormatController()->UseDelphiDateTimeFormats())
        return month >= 1 && month <= 12 ? rtl::FormatSettings().LongMonthNames[month - 1] : "";
    // Checked first because the month must exist before it can be turned into a date.
    if (!h.t->IsValidMonth(year, month))
        return "";
    // Passes the held table on, so the other overload does not create a second calendar.
    return cxGetLocalMonthName(h.t->ToDateTime(year, month, 1), h.t);
}

std::string cxGetLocalYear(TDateTime date, const TcxCustomCalendarTable* table)
{
    TableHolder h(table);
    TcxDateTime d = h.t->FromDateTime(date);
    d.Day = 1;
    std::string text;
    if (cxGetDateFormat(h.t->ToDateTime(d), text, 0, "yyyy"))
        return text;
    return std::to_string(d.Year);
}

std::string cxGetLocalMonthYear(TDateTime date, const TcxCustomCalendarTable* table)
{
    TableHolder h(table);
    if (cxIsGregorianCalendar(h.t) && cxFormatController()->UseDelphiDateTimeFormats())
        return FormatDate("mmmm yyyy", ' ', date, rtl::FormatSettings());
    TcxDateTime d = h.t->FromDateTime(date);
    d.Day = 1;
    std::string pattern, text;
    // Asks the calendar for its own year-month pattern, which sets the order of the two parts. If
    // there is none, or formatting with it fails, month name and year are joined with a blank.
    if (cxGetCalendarInfo(LocaleService().ThreadLocale(), h.t->GetCalendarID(), rtl::CAL_SYEARMONTH, nullptr, 256,
                          &pattern) > 0 &&
        !pattern.empty() && cxGetDateFormat(h.t->ToDateTime(d), text, 0, pattern))
        return text;
    return cxGetLocalMonthName(date, h.t) + " " + cxGetLocalYear(date, h.t);
}

namespace {

// Gives the short name of day 1 (Monday) to 7 (Sunday). The library's array starts with Sunday, so
// day % 7 sends 7 to index 0; the locale's keys run from Monday, hence day - 1.
std::string DayOfWeekFullName(int day)
{
    if (LibraryFormats())
        return rtl::FormatSettings().ShortDayNames[day % 7];
    return Info((IsWinVista ? rtl::LOCALE_SSHORTESTDAYNAME1 : rtl::LOCALE_SABBREVDAYNAME1) + day - 1);
}

// Chinese short names ("周一" .. "周日", "星期一" ..) share their first character, so the
// usual one-character cut would head every column with the same glyph; there the last
// character is the one that tells the days apart.
bool WeekNamesShareFirstChar()
{
    std::u16string first;
    for (int d = 1; d <= 7; ++d) {
        const std::u16string wide = Utf8ToUtf16(DayOfWeekFullName(d));
        // A name of one character has no other character to fall back on, so the usual cut stays.
        if (wide.empty() || wide.size() < 2)
            return false;
        if (first.empty())
            first = wide.substr(0, 1);
        else if (wide.front() != first.front())
            return false;
    }
    return true;
}

} // namespace

std::string cxGetDayOfWeekName(int day, int fontCharset)
{
    if (day < 1 || day > 7)
        return "";
    std::string name = DayOfWeekFullName(day);
    if (cxUseSingleCharWeekNames && !name.empty()) {
        std::u16string wide = Utf8ToUtf16(name);
        // For these two charsets the last character is taken, whatever the names look like.
        bool rightToLeft = (fontCharset == 177 || fontCharset == 178) && !wide.empty();
        bool fromEnd = rightToLeft || WeekNamesShareFirstChar();
        name = Utf16ToUtf8(std::u16string(1, fromEnd ? wide.back() : wide.front()));
    }
    return name;
}

std::string cxTimeToStr(TDateTime time)
{
    TFormatSettings fs = rtl::FormatSettings();
    cxGetLocalFormatSettings(fs);
    return cxTimeToStr(time, fs);
}

std::string cxTimeToStr(TDateTime time, const std::string& format)
{
    TFormatSettings fs = rtl::FormatSettings();
    cxGetLocalFormatSettings(fs);
    fs.LongTimeFormat = format;
    // A ":" in the caller's format prints the library's separator, while the AM/PM texts remain
    // the locale's.
    fs.TimeSeparator = rtl::FormatSettings().TimeSeparator;
    return cxTimeToStr(time, fs);
}

std::string cxTimeToStr(TDateTime time, const TFormatSettings& settings)
{
    return FormatTime(settings.LongTimeFormat, TimeOf(time), settings);
}

// Uses the library's formats or the locale service, and a plain variant conversion if the service
// fails. The null date gives an empty text, and a time of midnight is left out.
std::string cxDateTimeToText(TDateTime date, bool fourDigitYear, bool libraryFormats)
{
    if (date == NullDate)
        return "";
    // Turns a two-digit year into four by doubling the letters: "d/m/yy" becomes "d/m/yyyy".
    // Formats with three or more are left alone, and repeating the letter found keeps its case.
    auto widenYear = [&](std::string format) {
        std::string lf = Lower(format);
        std::size_t p = lf.find("yy");
        if (fourDigitYear && p != std::string::npos && lf.find("yyy") == std::string::npos)
            format.insert(p + 2, std::string(2, format[p]));
        return format;
    };
    if (libraryFormats) {
        const TFormatSettings& fs = rtl::FormatSettings();
        std::string format = widenYear(fs.ShortDateFormat);
        if (TimeOf(date) != 0)
            format += " " + fs.LongTimeFormat;
        return rtl::FormatDateTime(format, date);
    }
    const auto& service = LocaleService();
    std::string text;
    if (service.GetDateFormat(service.ThreadLocale(), 0, date, widenYear(cxGetLocalShortDateFormat()), text)) {
        std::string time;
        if (TimeOf(date) != 0 && service.GetTimeFormat(service.ThreadLocale(), 0, date, "", time))
            text += " " + time;
        return text;
    }
    try {
        return Variant::FromDate(date).ToString();
    } catch (const EVariantError&) {
        return "";
    }
}

std::string DateTimeToText(TDateTime date, bool fourDigitYear)
{
    return cxDateTimeToText(date, fourDigitYear, cxFormatController()->UseDelphiDateTimeFormats());
}

// The order of the tests sets the priority: another calendar overrides the mask, and fourDigitYear
// counts only when neither applies.
std::string DateTimeToTextEx(TDateTime date, bool masked, bool dateTimeEdit, bool fourDigitYear)
{
    if (date == NullDate)
        return "";
    if (!cxIsGregorianCalendar())
        return cxDateToLocalFormatStr(date);
    if (masked)
        return dateTimeEdit ? rtl::FormatDateTime(cxFormatController()->MaskedDateTimeEditFormat(), date)
                            : rtl::FormatDateTime(cxFormatController()->MaskedDateEditFormat(), DateOf(date));
    return DateTimeToText(date, fourDigitYear);
}

// --- dates from text ----------------------------------------------------------------------------------
TcxDateTime cxStrToDate(const std::string& text, const TFormatSettings& settings, const TcxCustomCalendarTable* table)
{
    TableHolder h(table);
    // The platform's run-time library names no eras, so an era name in the text offsets nothing.
    const int yearOffset = 0;
    const char sep = settings.DateSeparator;
    std::size_t pos = 0;
    // Returns the text up to the stop character, or to the end if there is none. It moves past a
    // separator but stays on a blank.
    auto readTo = [&](char stop) {
        std::size_t e = text.find(stop, pos);
        if (e == std::string::npos)
            e = text.size();
        std::string token = text.substr(pos, e - pos);
        pos = e < text.size() && stop != ' ' ? e + 1 : e;
        return token;
    };
    std::string tokens[3];
    tokens[0] = readTo(sep);
    tokens[1] = readTo(sep);
    std::size_t thirdStart = pos;
    tokens[2] = readTo(' ');
    std::string f = Lower(settings.ShortDateFormat);
    // Only the element that comes first decides the order: "dd.mm.yyyy" reads day, month, year,
    // and "yyyy-mm-dd" year, month, day. Anything else, including a format with none of the
    // letters, reads month, day, year.
    std::size_t pd = f.find('d'), py = f.find_first_of("ye"), pm = f.find('m');
    enum { MDY, DMY, YMD } order = MDY;
    std::size_t first = std::min({pd, py, pm});
    if (first != std::string::npos && first == pd)
        order = DMY;
    else if (first != std::string::npos && first == py)
        order = YMD;
    if (sep == ' ') {
        std::size_t p = pos;
        while (p < text.size() && text[p] == ' ')
            ++p;
        if (p < text.size() && !std::isdigit(static_cast<unsigned char>(text[p]))) {
            // A month name of two words.
            if (order == MDY) {
                tokens[0] += " " + tokens[1];
                tokens[1] = tokens[2];
            } else {
                tokens[1] += " " + tokens[2];
            }
            pos = p;
            tokens[2] = readTo(' ');
        }
    }
    (void)thirdStart;
    const std::string& yearText = order == YMD ? tokens[0] : tokens[2];
    const std::string& monthText = order == MDY ? tokens[0] : tokens[1];
    const std::string& dayText = order == DMY ? tokens[0] : order == MDY ? tokens[1] : tokens[2];
    TcxDateTime r;
    // The year must be read first, because the month lookup takes it as an argument. The result is
    // not checked here; ValidToDateTime does that for the callers that return a date.
    r.Year = h.t->GetYearNumber(Trim(yearText));
    r.Month = h.t->GetMonthNumber(r.Year, Trim(monthText));
    r.Day = h.t->GetDayNumber(Trim(dayText));
    r.Era = h.t->GetEra(yearOffset + 1);
    // What follows the date is read as a time, and text the library cannot read raises an
    // exception. Without it the time fields are not set here.
    std::string rest = pos < text.size() ? Trim(text.substr(pos)) : "";
    if (!rest.empty()) {
        TDateTime t = rtl::StrToDateTime(rest);
        int hh, mi, ss, ms;
        DecodeTime(t, hh, mi, ss, ms);
        r.Hours = Byte(hh);
        r.Minutes = Byte(mi);
        r.Seconds = Byte(ss);
        r.Milliseconds = Word(ms);
    }
    return r;
}

TcxDateTime cxStrToDate(const std::string& text, const TcxCustomCalendarTable* table)
{
    TFormatSettings fs = rtl::FormatSettings();
    cxGetLocalFormatSettings(fs);
    return cxStrToDate(text, fs, table);
}

namespace {
TDateTime ValidToDateTime(const TcxCustomCalendarTable* t, const TcxDateTime& d)
{
    // An impossible date (30 February) is no date, not the calendar's first supported day.
    return t->IsValidDay(d.Era, d.Year, d.Month, d.Day) ? t->ToDateTime(d) : NullDate;
}
} // namespace

TDateTime cxStrToDate(const std::string& text, const TFormatSettings& settings, TcxCalendarID calendar)
{
    // The deleter frees the calendar even when parsing throws. The parser only borrows the table
    // it is given.
    std::unique_ptr<TcxCustomCalendarTable, void (*)(TcxCustomCalendarTable*)> t(cxGetCalendar(calendar),
                                                                                 [](TcxCustomCalendarTable* p) { p->Free(); });
    return ValidToDateTime(t.get(), cxStrToDate(text, settings, t.get()));
}

TDateTime cxLocalFormatStrToDate(const std::string& text)
{
    TcxCalendarID id = cxGetLocalCalendarID();
    // Calendars with these ids are parsed by their own table, and an impossible date gives
    // NullDate; the rest go through TextToDateEx.
    if (id >= 3 && id <= 8) {
        TableHolder h(nullptr);
        return ValidToDateTime(h.t, cxStrToDate(text, h.t));
    }
    TDateTime date = NullDate;
    TextToDateEx(text, date);
    return date;
}

namespace {
// The positions are a contract: SmartTextToDate picks its calculation by index (0 to 2 around
// today, 3 to 9 weekdays from Sunday, 10 to 16 days of the week, 17 and 18 month ends, 19 now),
// and the mask builder leaves out 19. Keep the order when editing.
std::vector<std::string> SmartWords()
{
    static const TResStringRec* const recs[20] = {
        &cxSDateToday, &cxSDateYesterday, &cxSDateTomorrow, &cxSDateSunday, &cxSDateMonday, &cxSDateTuesday,
        &cxSDateWednesday, &cxSDateThursday, &cxSDateFriday, &cxSDateSaturday, &cxSDateFirst, &cxSDateSecond,
        &cxSDateThird, &cxSDateFourth, &cxSDateFifth, &cxSDateSixth, &cxSDateSeventh, &cxSDateBOM, &cxSDateEOM,
        &cxSDateNow};
    std::vector<std::string> words;
    for (const auto* r : recs)
        words.push_back(cxGetResourceString(r));
    return words;
}
} // namespace

bool SmartTextToDate(const std::string& text, TDateTime& date)
{
    std::vector<std::string> words = SmartWords();
    std::vector<int> order(words.size());
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        order[i] = i;
    // Longer words come first, so a word that begins with a shorter one is not mistaken for it.
    // The sort works on indexes because the original positions carry the meaning.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (words[a].size() != words[b].size())
            return words[a].size() > words[b].size();
        return AnsiCompareText(words[a], words[b]) > 0;
    });
    const std::string s = Trim(text);
    int index = -1;
    for (int i : order)
        if (!words[i].empty() && AnsiStartsText(words[i], s)) {
            index = i;
            break;
        }
    if (index < 0)
        return SmartTextToDateFunc ? SmartTextToDateFunc(text, date) : false;
    const TDateTime today = rtl::Date();
    // Indexes 10 to 16 count from the start of the current week: if weeks begin on Monday and
    // today is Wednesday, index 10 gives today - 2 + 0, the Monday.
    TDateTime result;
    if (index == 0) result = today;
    else if (index == 1) result = today - 1;
    else if (index == 2) result = today + 1;
    else if (index <= 9) {
        // A weekday means its next occurrence, today included. On a Wednesday (4), Monday has
        // index 4: 4 - 2 - 4 = -2, plus 7 gives five days ahead.
        int shift = index - 2 - DayOfWeek(today);
        result = today + (shift < 0 ? shift + 7 : shift);
    } else if (index <= 16) result = today - DayOfWeekOffset(today) + index - 10;
    else if (index == 17) result = GetStartDateOfMonth(today);
    else if (index == 18) result = GetEndDateOfMonth(today, true);
    else result = rtl::Now();
    // The count after the word is read from the trimmed text, so leading blanks do not shift it.
    std::string rest = Trim(s.substr(words[index].size()));
    // A signed whole number after the word moves the result by that many days, so "+3" adds three.
    // Any other trailing text is ignored.
    if (rest.size() >= 2 && (rest[0] == '+' || rest[0] == '-')) {
        int n = 0;
        if (TryStrToInt(Trim(rest.substr(1)), n))
            result += rest[0] == '+' ? n : -n;
    }
    // The caller's variable is written only on a match, unless the hook changes it.
    date = result;
    return true;
}

char16_t cxNarrowDateChar(char16_t ch)
{
    // The two blocks have the same order and differ by a fixed offset: U+FF11, the full-width 1,
    // minus 0xFEE0 is U+0031.
    if (ch >= u'\uFF01' && ch <= u'\uFF5E')
        return char16_t(ch - 0xFEE0);   // the full-width forms of ASCII
    if (ch == u'\u3000')
        return u' ';   // the ideographic space
    if (ch == u'\u3002')
        return u'.';   // 。, the "." key of a Chinese input method
    return ch;
}

std::string cxNarrowDateText(const std::string& text)
{
    std::u16string wide = Utf8ToUtf16(text);
    bool changed = false;
    for (char16_t& ch : wide) {
        const char16_t narrow = cxNarrowDateChar(ch);
        changed = changed || narrow != ch;
        ch = narrow;
    }
    // Unchanged text is returned as it came, not converted back, so its bytes stay exactly the
    // same.
    return changed ? Utf16ToUtf8(wide) : text;
}

// The date is overwritten even on failure, with NullDate, which is also what makes the result
// false.
bool TextToDateEx(const std::string& text, TDateTime& date)
{
    date = cxTextToDateTime(text, cxFormatController()->UseDelphiDateTimeFormats());
    return date != NullDate;
}

TDateTime cxTextToDateTime(const std::string& text, bool libraryFormats)
{
    std::string s = Trim(cxNarrowDateText(text));
    if (s.empty())
        return NullDate;
    try {
        if (!cxIsGregorianCalendar())
            return cxLocalFormatStrToDate(s);
        TDateTime result;
        // Smart words are tried before cleaning, which could blank out parts of them, and their
        // result skips the year check below.
        if (SmartTextToDate(s, result))
            return result;
        // Cleaning and parsing must use the same mode, since each parser expects the separators
        // that its own cleaning leaves.
        std::string cleaned = CleanInput(s, !libraryFormats);
        result = libraryFormats ? rtl::StrToDateTime(cleaned) : ParseVariantDate(cleaned);
        return ValidParsedDate(result) ? result : NullDate;
    } catch (...) {
        // Any failure ends here, so callers see NullDate and no exception.
        return NullDate;
    }
}

// Stricter about input than cxTextToDateTime, as it takes no smart words, but it does not check
// the year range. True means that no exception was raised; under another calendar an impossible
// date can still come back as NullDate.
bool cxStrToDateTime(const std::string& text, bool oleConversion, TDateTime& date)
{
    date = NullDate;
    try {
        const std::string narrow = cxNarrowDateText(text);
        if (cxIsGregorianCalendar()) {
            std::string cleaned = CleanInput(narrow, oleConversion);
            date = oleConversion ? ParseVariantDate(cleaned) : rtl::StrToDateTime(cleaned);
        } else {
            date = cxLocalFormatStrToDate(narrow);
        }
        return true;
    } catch (const Exception&) {
        date = NullDate;
        return false;
    }
}

// Hands the text to the library as it is, without narrowing or cleaning.
TDateTime StrToDateDef(const std::string& text, TDateTime defaultValue)
{
    TDateTime v;
    return rtl::TryStrToDateTime(text, v) ? v : defaultValue;
}

void AddDateRegExprMaskSmartInput(std::string& mask, bool timeAllowed)
{
    std::vector<std::string> words = SmartWords();
    std::string alternatives;
    for (int i = 0; i < static_cast<int>(words.size()); ++i) {
        // Index 19 is the word for the current moment, which makes sense only where a time may be
        // entered.
        if (i == 19 && !timeAllowed)
            continue;
        std::string quoted;
        bool open = false;
        for (char c : words[i]) {
            // Words are put in single quotes so that their characters count as literals, and an
            // apostrophe is escaped outside the quotes: o'clock becomes 'o'\''clock'.
            if (c == '\'') {
                if (open) { quoted += '\''; open = false; }
                quoted += "\\'";
            } else {
                if (!open) { quoted += '\''; open = true; }
                quoted += c;
            }
        }
        if (open)
            quoted += '\'';
        if (!alternatives.empty())
            alternatives += '|';
        alternatives += quoted;
    }
    // The optional tail allows a sign and one to four digits, the day count that SmartTextToDate
    // reads after a word.
    mask = "(" + mask + ")|(" + alternatives + ")((\\+|-)\\d(\\d(\\d\\d?)?)?)?";
}

// --- date utilities ------------------------------------------------------------------------------------
int DaysPerMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// Brings a day into the month: 31 in April becomes 30, and zero or less becomes 1. The month must
// be 1 to 12, otherwise DaysPerMonth gives 0 and so does this.
int CheckDay(int year, int month, int day)
{
    if (day <= 0)
        return 1;
    return std::min(day, DaysPerMonth(year, month));
}

void IncMonth(Word& year, Word& month)
{
    if (++month > 12) { month = 1; ++year; }
}

void DecMonth(Word& year, Word& month)
{
    if (month <= 1) { month = 12; --year; } else --month;
}

void ChangeMonth(Word& year, Word& month, int delta)
{
    // Quotient and remainder both keep the sign of delta, so one correction of 12 is enough for a
    // month of 1 to 12. From March 2024 with -5, the month is -2, which becomes October 2023.
    int y = year + TruncDiv(delta, 12);
    int m = month + delta % 12;
    if (m < 1) { --y; m += 12; }
    if (m > 12) { ++y; m -= 12; }
    year = Word(y);
    month = Word(m);
}

int GetMonthNumber(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    // Numbers months without gaps, so a difference is a count of months: December 2023 is 24276
    // and January 2024 is 24277.
    return y * 12 + m - 12;
}

int GetDateElement(TDateTime date, TcxDateElement element, const TcxCustomCalendarTable* table)
{
    int y, m, d;
    if (table) {
        TcxDateTime t = table->FromDateTime(date);
        y = t.Year; m = t.Month; d = t.Day;
    } else {
        DecodeDate(date, y, m, d);
    }
    return element == deYear ? y : element == deMonth ? m : d;
}

TDateTime TimeOf(TDateTime date)
{
    // The fraction counts forward from midnight even in negative dates, so -1.25 is 06:00, hence
    // the absolute value. It is rounded to whole milliseconds, and the remainder turns a value
    // rounded up to a full day into 0.
    return static_cast<double>(std::llround(std::fabs(date - std::trunc(date)) * MSecsPerDay) % 86400000) / MSecsPerDay;
}

// Truncating toward zero matches that rule: -1.25 belongs to day -1, where rounding down would
// give -2.
TDateTime DateOf(TDateTime date) { return std::trunc(date); }

int DayOfWeekOffset(TDateTime date)
{
    // Days since the start of the week, 0 to 6. With Monday as the start, a Sunday gives 1 - 1 - 1
    // = -1, which becomes 6.
    int r = DayOfWeek(date) - cxFormatController()->StartOfWeek() - 1;
    return r < 0 ? r + 7 : r;
}

TDateTime GetStartDateOfMonth(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime GetStartDateOfYear(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return EncodeDate(y, 1, 1);
}

TDateTime GetEndDateOfMonth(TDateTime date, bool dateOnly)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    TDateTime r = EncodeDate(y, m, DaysPerMonth(y, m));
    // With dateOnly false the result is the last millisecond of the day, so a range up to it takes
    // in the whole day.
    return dateOnly ? r : cxComposeDateTime(r, EncodeTime(23, 59, 59, 999));
}

TDateTime GetEndDateOfYear(TDateTime date, bool dateOnly)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    TDateTime r = EncodeDate(y, 12, 31);
    return dateOnly ? r : cxComposeDateTime(r, EncodeTime(23, 59, 59, 999));
}

TDateTime cxMinDateTime() { return EncodeDate(MinYear, 1, 1); }

bool cxIsDateValid(TDateTime value)
{
    // The null date passes as valid because it stands for an empty value.
    return value == NullDate || (value >= cxMinDateTime() && value <= cxMaxDateTime);
}

namespace {
int WeekStart(int date, int startDay)
{
    // The remainder can be negative; adding 7 and reducing again brings it to 0 to 6, so the
    // result is never after the given day.
    int shift = ((DayOfWeek(date) - 1 - startDay) % 7 + 7) % 7;
    return date - shift;
}
} // namespace

int GetWeekNumber(TDateTime date, TDay startDay, TcxFirstWeekOfYear rule)
{
    if (rule == fwySystem) {
        int n = 0;
        TryStrToInt(Info(rtl::LOCALE_IFIRSTWEEKOFYEAR, "0"), n);
        // The locale's 0, 1 and 2 become rules 1 to 3, so the enumerators must keep that order;
        // clamping holds odd values inside it.
        rule = TcxFirstWeekOfYear(std::clamp(n + 1, 1, 3));
    }
    int day = static_cast<int>(std::trunc(date));
    int y, m, d;
    DecodeDate(day, y, m, d);
    int jan1 = static_cast<int>(EncodeDate(y, 1, 1));
    // The start of the week holding 1 January, often a day in December. The rules below decide
    // whether that week counts as the first.
    int s = WeekStart(jan1, startDay);
    if (rule == fwyFirstFullWeek && s < jan1)
        s += 7;
    // s + 3 is the week's fourth day; if it falls before 1 January, fewer than four days lie in
    // the new year. In 2021, with Monday weeks, s is 28 December and s + 3 is the 31st, so week 1
    // starts on 4 January.
    if (rule == fwyFirstFourDays && s + 3 < jan1)
        s += 7;
    // Days before the first week divide to 0 (the division truncates toward zero), so they count
    // as week 1 of their own year.
    int week = (day - s) / 7 + 1;
    // The last days of December may already belong to week 1 of the next year. The 1 January rule
    // looks at the week's last day, the four-day rule at its fourth: 30 December 2024 is a Monday,
    // its week's fourth day is 2 January, so the answer is 1. The full-week rule needs no such
    // step.
    if (m == 12) {
        int w = WeekStart(day, startDay);
        int y2, m2, d2;
        DecodeDate(w + 6, y2, m2, d2);
        if (rule == fwyJan1 && m2 == 1)
            week = 1;
        DecodeDate(w + 3, y2, m2, d2);
        if (rule == fwyFirstFourDays && m2 == 1)
            week = 1;
    }
    return week;
}

} // namespace cx
