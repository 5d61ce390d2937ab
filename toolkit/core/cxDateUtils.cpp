// Calendar tables: the common rules, Gregorian and the era calendars (Japanese, Taiwan, Korean,
// Thai), Hijri. The Hebrew table is in cxDateUtilsHebrew.cpp, the date text in cxDateUtilsText.cpp.
#include "toolkit/core/cxDateUtils.h"

#include <cmath>

namespace cx {

// Converts between TDateTime values and the era, year, month and day of several calendars, and
// does date arithmetic and week numbering on them. The base table builds its validation, adding
// and week rules on the month lengths, year limits and conversions that the concrete tables
// supply. FromDateTime turns a TDateTime into fields and ToDateTime goes back, with invalid fields
// giving the smallest supported date. An era travels as a zero-based index into the table's era
// list, or -1 for the default era; it is not the Era number stored in the item. Tables made by
// cxGetCalendar belong to the caller.
TDateTime cxComposeDateTime(TDateTime date, TDateTime time)
{
    // A TDateTime before day zero keeps its time as a magnitude after the point, so the time has
    // to move away from zero: day -2 at 6:00 is -2.25, not -1.75.
    return date < 0 ? date - time : date + time;
}

namespace {
TDateTime TimeOfFields(const TcxDateTime& d)
{
    // Gives the time as a fraction of a day without range checks: 6:00 is 21600 seconds, and 21600
    // * 1000 / 86400000 = 0.25.
    return ((d.Hours * 60.0 + d.Minutes) * 60.0 + d.Seconds) * 1000.0 / MSecsPerDay + d.Milliseconds / MSecsPerDay;
}

void SetTimeFields(TcxDateTime& d, TDateTime value)
{
    int h, m, s, ms;
    DecodeTime(value, h, m, s, ms);
    d.Hours = Byte(h);
    d.Minutes = Byte(m);
    d.Seconds = Byte(s);
    d.Milliseconds = Word(ms);
}

TDateTime SafeEncodeDate(int year, int month, int day)
{
    TDateTime r;
    // An impossible date becomes NullDate instead of an exception, so the FromDateTime overloads
    // taking separate fields do not fail on bad input.
    return TryEncodeDate(year, month, day, r) ? r : NullDate;
}
} // namespace

// --- TcxEra -------------------------------------------------------------------------------------
TcxEra::TcxEra(int era, TDateTime startDate, int yearOffset, int minEraYear, int maxEraYear)
    : Era(era), MaxEraYear(maxEraYear), MinEraYear(minEraYear), StartDate(startDate), YearOffset(yearOffset)
{
}

void TcxEra::Assign(TPersistent* source)
{
    // Copying an era is what Assign is for; only other kinds go to the inherited rule (which
    // raises), so setting an item of an era list works.
    if (auto* era = dynamic_cast<TcxEra*>(source)) {
        Era = era->Era;
        MaxEraYear = era->MaxEraYear;
        MinEraYear = era->MinEraYear;
        StartDate = era->StartDate;
        YearOffset = era->YearOffset;
        return;
    }
    TPersistent::Assign(source);
}

// --- TcxCustomCalendarTable ---------------------------------------------------------------------
TcxCustomCalendarTable::TcxCustomCalendarTable() : eras_(new TcxEras) {}

TcxCustomCalendarTable::~TcxCustomCalendarTable()
{
    eras_->Clear();
    eras_->Free();
}

void TcxCustomCalendarTable::YearToGregorianYear(int& year, int era) const
{
    // With no default era, or an index outside the list, the year stays as it was. In the Japanese
    // table, year 6 of index 3 becomes 6 + 1988 = 1994.
    if (era == -1) {
        if (TcxEra* def = GetDefaultEra())
            year += def->YearOffset;
    } else if (era >= 0 && era < eras_->Count()) {
        year += eras_->Items(era)->YearOffset;
    }
}

void TcxCustomCalendarTable::AdjustYear(int& year, int& era, int month, int day)
{
    // The year is first made Gregorian with the era passed in, because only then can the date be
    // looked up among the eras. Japanese year 65 of index 2 is 65 + 1925 = 1990, which falls into
    // index 3 and comes back as year 2. A table without eras keeps its year and gets era -1.
    int g = year;
    YearToGregorianYear(g, era);
    int found = GetEra(g, month, day);
    era = found;
    // Every era the date falls into re-expresses the year, the first of a list too (a Japanese
    // year moved into Meiji must count from Meiji); a date before every era counts from the
    // default era, as FromDateTime does.
    if (found >= 0)
        year = g - eras_->Items(found)->YearOffset;
    else if (eras_->Count() > 0 && GetDefaultEra())
        year = g - GetDefaultEra()->YearOffset;
}

int TcxCustomCalendarTable::GetEra(int year, int month, int day) const
{
    if (eras_->Count() == 0)
        return -1;
    TDateTime date;
    if (!TryEncodeDate(year, month, day, date))
        return -1;
    int result = -1;
    // The last era that has started wins, so the list must be in ascending order of StartDate. For
    // the Japanese table 7 January 1989 gives index 2 and 8 January gives index 3. A date before
    // the first era gives -1, as does one that cannot be encoded.
    for (int i = 0; i < eras_->Count(); ++i)
        if (eras_->Items(i)->StartDate <= date)
            result = i;
    return result;
}

void TcxCustomCalendarTable::CheckDateTime(TDateTime& value) const
{
    if (value < GetMinSupportedDate())
        value = GetMinSupportedDate();
    if (value > GetMaxSupportedDate())
        value = GetMaxSupportedDate();
}

bool TcxCustomCalendarTable::IsNotValid(const TcxDateTime& date, TDateTime& result) const
{
    // The result is written only when the fields are invalid; callers return it at once in that
    // case and otherwise compute their own.
    if (IsValidDay(date.Era, date.Year, date.Month, date.Day))
        return false;
    result = GetMinSupportedDate();
    return true;
}

bool TcxCustomCalendarTable::IsValidYear(int, int year) const
{
    return year >= GetMinSupportedYear() && year <= GetMaxSupportedYear();
}

bool TcxCustomCalendarTable::IsValidMonth(int era, int year, int month) const
{
    // The year is tested first, so GetMonthsInYear is asked only about supported years; IsValidDay
    // relies on the same order before it asks for a month length.
    return IsValidYear(era, year) && month >= 1 && month <= GetMonthsInYear(era, year);
}

bool TcxCustomCalendarTable::IsValidDay(int era, int year, int month, int day) const
{
    return IsValidMonth(era, year, month) && day >= 1 && day <= GetDaysInMonth(era, year, month);
}

bool TcxCustomCalendarTable::IsValidDate(TDateTime date) const
{
    TcxDateTime d = FromDateTime(date);
    return IsValidDay(-1, d.Year, d.Month, d.Day);
}

TDateTime TcxCustomCalendarTable::AddDays(const TcxDateTime& date, int days) const
{
    TDateTime r = ToDateTime(date);
    // Day and time are split and joined again so that the time of day survives a change of sign:
    // -1.25 plus 2 days gives 1.25, still 6:00, where plain addition would give 0.75.
    r = cxComposeDateTime(std::trunc(r) + days, std::fabs(r - std::trunc(r)));
    CheckDateTime(r);
    return r;
}

TDateTime TcxCustomCalendarTable::AddWeeks(const TcxDateTime& date, int weeks) const
{
    TDateTime r = AddDays(date, 7 * weeks);
    CheckDateTime(r);
    return r;
}

TDateTime TcxCustomCalendarTable::AddMonths(const TcxDateTime& date, int months) const
{
    TDateTime result;
    // A failed addition cannot be told from a real result here, since both are plain dates;
    // callers that need to know use TryAddMonths.
    return TryAddMonths(date, months, result) ? result : GetMinSupportedDate();
}

bool TcxCustomCalendarTable::TryAddMonths(const TcxDateTime& date, int months, TDateTime& result) const
{
    if (!IsValidDay(date.Era, date.Year, date.Month, date.Day))
        return false;
    TcxDateTime d = date;
    int m = d.Month + months;
    // Carries one year at a time because the number of months may differ between years. With 12
    // months, month 11 plus 3 is 14, which becomes month 2 of the next year; month 2 minus 3 is
    // -1, which becomes month 11 of the year before.
    while (m > GetMonthsInYear(d.Era, d.Year) || m <= 0) {
        if (m > 0) {
            m -= GetMonthsInYear(d.Era, d.Year);
            ++d.Year;
        } else {
            // Going back, the year is lowered before its months are added, since the months
            // borrowed are those of the earlier year.
            --d.Year;
            m += GetMonthsInYear(d.Era, d.Year);
        }
        // Leaving the supported years ends the loop, so a very large month count stops at the
        // limit; result is then left untouched.
        if (!IsValidYear(d.Era, d.Year))
            return false;
    }
    d.Month = m;
    // A day the target month lacks becomes its last day: 31 January plus one month is 28 or 29
    // February in the Gregorian table.
    if (d.Day > GetDaysInMonth(d.Era, d.Year, d.Month))
        d.Day = GetDaysInMonth(d.Era, d.Year, d.Month);
    // The new date may lie in another era, so year and era are re-expressed before the last
    // validity test. This works on the copy d; the cast is there because AdjustYear is not const.
    const_cast<TcxCustomCalendarTable*>(this)->AdjustYear(d.Year, d.Era, d.Month, d.Day);
    if (!IsValidDay(d.Era, d.Year, d.Month, d.Day))
        return false;
    result = ToDateTime(d);
    CheckDateTime(result);
    return true;
}

TDateTime TcxCustomCalendarTable::AddYears(const TcxDateTime& date, int years) const
{
    TDateTime result;
    return TryAddYears(date, years, result) ? result : GetMinSupportedDate();
}

bool TcxCustomCalendarTable::TryAddYears(const TcxDateTime& date, int years, TDateTime& result) const
{
    if (!IsValidDay(date.Era, date.Year, date.Month, date.Day))
        return false;
    TcxDateTime d = date;
    d.Year += years;
    auto* self = const_cast<TcxCustomCalendarTable*>(this);
    // The year is normalised to its era before the month and day limits are looked up, as those
    // lookups take both era and year.
    self->AdjustYear(d.Year, d.Era);
    if (!IsValidYear(d.Era, d.Year))
        return false;
    if (d.Month > GetMonthsInYear(d.Era, d.Year))
        d.Month = GetMonthsInYear(d.Era, d.Year);
    // Moving 29 February 2020 one year on gives 28 February 2021.
    if (d.Day > GetDaysInMonth(d.Era, d.Year, d.Month))
        d.Day = GetDaysInMonth(d.Era, d.Year, d.Month);
    // Eras can begin in mid-year, so the era is settled again once the final month and day are
    // known.
    self->AdjustYear(d.Year, d.Era, d.Month, d.Day);
    result = ToDateTime(d);
    CheckDateTime(result);
    return true;
}

TcxDateTime TcxCustomCalendarTable::FromDateTime(int year, int month, int day) const
{
    return FromDateTime(SafeEncodeDate(year, month, day));
}

TcxDateTime TcxCustomCalendarTable::FromDateTime(int year, int month, int day, int hours, int minutes,
                                                 int seconds, int msec) const
{
    TDateTime t = 0;
    // The outcome of the encoding is not tested; t starts at 0, which is midnight.
    TryEncodeTime(hours, minutes, seconds, msec, t);
    return FromDateTime(cxComposeDateTime(SafeEncodeDate(year, month, day), t));
}

int TcxCustomCalendarTable::GetDayOfYear(const TcxDateTime& date) const
{
    // Counts from 1 and uses the table's own month lengths: 1 March of a Gregorian leap year is 31
    // + 29 + 1 = 61. The Hijri ToDateTime builds its day count on this.
    int result = date.Day;
    for (int m = 1; m < date.Month; ++m)
        result += GetDaysInMonth(date.Era, date.Year, m);
    return result;
}

// DayOfWeek counts from 1 for Sunday, so this gives 0 for Sunday to 6 for Saturday, the numbering
// the week calculations compare with TDay.
int TcxCustomCalendarTable::GetWeekDay(TDateTime date) const { return DayOfWeek(date) - 1; }

TDateTime TcxCustomCalendarTable::GetFirstDayOfWeek(TDateTime date, TDay startDay) const
{
    int w = GetWeekDay(date);
    int d = startDay;
    // The shift runs from -6 to 0, so the result is never after the date. With Monday (1) as
    // start, Wednesday (3) moves by 1 - 3 = -2 and Sunday (0) by 1 - 0 - 7 = -6.
    int shift = w >= d ? d - w : d - w - 7;
    return cxComposeDateTime(std::trunc(date) + shift, std::fabs(date - std::trunc(date)));
}

TcxDateTime TcxCustomCalendarTable::GetFirstDayOfWeek(const TcxDateTime& date, TDay startDay) const
{
    int w = GetWeekDay(date);
    int d = startDay;
    // Goes through AddDays, so unlike the TDateTime overload the result is held within the table's
    // supported range.
    return FromDateTime(AddDays(date, w >= d ? d - w : d - w - 7));
}

TDateTime TcxCustomCalendarTable::ToDateTime(const TcxDate& date) const
{
    TcxDateTime d;
    d.Era = date.Era;
    d.Year = date.Year;
    d.Month = date.Month;
    d.Day = date.Day;
    return ToDateTime(d);
}

TDateTime TcxCustomCalendarTable::ToDateTime(int year, int month, int day) const
{
    // Era -1 makes the year count from the table's default era.
    return ToDateTime(TcxDate{-1, year, month, day});
}

TDateTime TcxCustomCalendarTable::ToDateTime(int year, int month, int day, int hours, int minutes, int seconds,
                                             int msec) const
{
    TcxDateTime d{-1, year, month, day, Byte(hours), Byte(minutes), Byte(seconds), Word(msec)};
    return ToDateTime(d);
}

int TcxCustomCalendarTable::GetDayNumber(const std::string& text) const { return StrToInt(text); }

int TcxCustomCalendarTable::GetMonthNumber(int, const std::string& text) const
{
    const TFormatSettings& fs = rtl::FormatSettings();
    // Long and short month names are tried before the text is read as a number; StrToInt raises if
    // it is neither.
    for (int i = 0; i < 12; ++i)
        if (AnsiCompareText(fs.LongMonthNames[i], text) == 0 || AnsiCompareText(fs.ShortMonthNames[i], text) == 0)
            return i + 1;
    return StrToInt(text);
}

int TcxCustomCalendarTable::GetYearNumber(const std::string& text) const
{
    int n = StrToInt(text);
    // The length of the text decides, not its value, so "0030" stays year 30 while "30" is placed
    // in a century.
    if (text.size() > 2)
        return n;
    Cardinal limit = 0;
    cxGetCalendarInfo(LocaleService().ThreadLocale(), GetCalendarID(), CAL_ITWODIGITYEARMAX | CAL_RETURN_NUMBER,
                      &limit, 0, nullptr);
    int l = static_cast<int>(limit);
    // The limit is the last year a two-digit year may mean. With a limit of 2029, 29 gives 2029,
    // while 30 first gives 2030 and then drops to 1930 because 29 < 30.
    int result = n + (l / 100) * 100;
    if (l % 100 < n)
        result -= 100;
    return result;
}

int TcxCustomCalendarTable::LunarWeekNumber(const TcxDateTime& date, TDay startDay, TcxFirstWeekOfYear rule) const
{
    // The locale answers with a digit from 0, and adding 1 skips fwySystem, so this depends on the
    // order of the TcxFirstWeekOfYear values.
    if (rule == fwySystem)
        rule = TcxFirstWeekOfYear(StrToInt(cxGetLocaleInfo(LocaleService().ThreadLocale(), rtl::LOCALE_IFIRSTWEEKOFYEAR, "0")) + 1);
    // s is the start of the week that holds the first day of the year, and may lie in the year
    // before; the two rules below decide whether week 1 starts there or seven days later.
    TDateTime s = GetFirstDayOfWeek(ToDateTime(date.Year, 1, 1), startDay);
    if (rule == fwyFirstFullWeek && FromDateTime(s).Year < date.Year)
        s += 7;
    // The fourth day of the week shows whether at least four of its days are in this year. With
    // weeks from Monday and 1 January on a Friday, s is 28 December and s + 3 is 31 December, so
    // week 1 starts on 4 January.
    if (rule == fwyFirstFourDays && FromDateTime(s + 3).Year < date.Year)
        s += 7;
    int week = static_cast<int>(std::trunc(std::trunc(ToDateTime(date)) - s)) / 7 + 1;
    // The last days of a year can share a week with the next one. Under fwyJan1 that week is week
    // 1 if its last day is in month 1, under fwyFirstFourDays if its fourth day is.
    if (date.Month == GetMonthsInYear(date.Era, date.Year)) {
        TDateTime r = ToDateTime(GetFirstDayOfWeek(date, startDay));
        if (rule == fwyJan1 && FromDateTime(r + 6).Month == 1)
            week = 1;
        if (rule == fwyFirstFourDays && FromDateTime(r + 3).Month == 1)
            week = 1;
    }
    return week;
}

// --- Gregorian ------------------------------------------------------------------------------------
TcxGregorianCalendarTable::TcxGregorianCalendarTable() : defaultEra_(new TcxEra(-1, NullDate, 0, 1, 9999)) {}

TcxGregorianCalendarTable::~TcxGregorianCalendarTable()
{
    if (defaultEra_)
        defaultEra_->Free();
}

TDateTime TcxGregorianCalendarTable::GetMaxSupportedDate() const { return cxMaxDateTime; }
TDateTime TcxGregorianCalendarTable::GetMinSupportedDate() const { return -657434.0; }
int TcxGregorianCalendarTable::GetMaxSupportedYear() const { return MaxYear; }
int TcxGregorianCalendarTable::GetMinSupportedYear() const { return MinYear; }

TcxDateTime TcxGregorianCalendarTable::FromDateTime(TDateTime value) const
{
    TcxDateTime d;
    int y, m, day;
    DecodeDate(value, y, m, day);
    d.Year = y;
    d.Month = m;
    d.Day = day;
    SetTimeFields(d, value);
    return d;
}

TDateTime TcxGregorianCalendarTable::ToDateTime(const TcxDateTime& date) const
{
    TDateTime result;
    // The fields are tested in the table's own year count, before the era offset is added;
    // EncodeDate, which raises on a bad date, comes after that.
    if (IsNotValid(date, result))
        return result;
    int g = date.Year;
    YearToGregorianYear(g, date.Era);
    return cxComposeDateTime(EncodeDate(g, date.Month, date.Day), TimeOfFields(date));
}

bool TcxGregorianCalendarTable::IsLeapYear(int era, int year) const
{
    // The leap rule holds for Gregorian years, so the offset is applied first: Thai year 2567 is
    // 2567 - 543 = 2024, a leap year. The parameter is a copy, so the caller's year does not
    // change.
    YearToGregorianYear(year, era);
    return rtl::IsLeapYear(year);
}

bool TcxGregorianCalendarTable::IsLeapMonth(int era, int year, int month) const
{
    return IsLeapYear(era, year) && month == 2;
}

bool TcxGregorianCalendarTable::IsLeapDay(int era, int year, int month, int day) const
{
    return IsLeapMonth(era, year, month) && day == 29;
}

int TcxGregorianCalendarTable::GetDaysInMonth(int era, int year, int month) const
{
    if (month == 2)
        return IsLeapYear(era, year) ? 29 : 28;
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

int TcxGregorianCalendarTable::GetDaysInYear(int era, int year) const { return IsLeapYear(era, year) ? 366 : 365; }

Byte TcxGregorianCalendarTable::GetFirstWeekDay() const
{
    switch (calendarType_) {
    case 9: case 11: case 12: return dMonday;
    case 10: return dSaturday;
    default: return dSunday;
    }
}

int TcxGregorianCalendarTable::GetFullWeeksInYear(int year) const
{
    // w is the number of days from the start of the week to 1 January, 0 to 6 after the
    // correction.
    int w = GetWeekDay(ToDateTime(year, 1, 1)) - GetFirstWeekDay();
    if (w < 0)
        w += 7;
    // Equals (w + days in the year) / 7 rounded down, the weeks that end within the year: 53 needs
    // w = 6, or w = 5 in a leap year, as (5 + 366) / 7 = 53.
    return (IsLeapYear(year) && w > 4) || w > 5 ? 53 : 52;
}

int TcxGregorianCalendarTable::GetWeekNumber(const TcxDateTime& date, TDay startDay, TcxFirstWeekOfYear rule) const
{
    // The cx:: prefix is needed to reach the free function; the bare name would find this member.
    return cx::GetWeekNumber(ToDateTime(date), startDay, rule);
}

// --- Japanese family --------------------------------------------------------------------------------
TcxJapaneseCalendarTable::TcxJapaneseCalendarTable() : TcxGregorianCalendarTable(NoDefaultEra{})
{
    // The offset is the start year less 1, so the start year is year 1: 1868 - 1867 = 1. Eras are
    // added in order of start date because GetEra takes the last match. A changeover year belongs
    // to two eras: 1912 is year 45 of the first and year 1 of the second.
    Eras()->Add(new TcxEra(1, EncodeDate(1868, 9, 8), 1867, 1, 45));
    Eras()->Add(new TcxEra(2, EncodeDate(1912, 7, 30), 1911, 1, 15));
    Eras()->Add(new TcxEra(3, EncodeDate(1926, 12, 25), 1925, 1, 64));
    Eras()->Add(new TcxEra(4, EncodeDate(1989, 1, 8), 1988, 1, 8011));
}

TDateTime TcxJapaneseCalendarTable::GetMaxSupportedDate() const { return EncodeDate(9999, 12, 31); }
TDateTime TcxJapaneseCalendarTable::GetMinSupportedDate() const { return EncodeDate(1868, 9, 8); }

TcxDateTime TcxJapaneseCalendarTable::FromDateTime(TDateTime value) const
{
    TcxDateTime d = TcxGregorianCalendarTable::FromDateTime(value);
    // Stores the list index, which is one less than the Era number of the item. 1 May 1990 gets
    // index 3 and year 1990 - 1988 = 2.
    d.Era = GetEra(d.Year, d.Month, d.Day);
    TcxEra* era = d.Era >= 0 ? Eras()->Items(d.Era) : GetDefaultEra();
    d.Year -= era->YearOffset;
    return d;
}

TDateTime TcxJapaneseCalendarTable::ToDateTime(const TcxDateTime& date) const
{
    TDateTime result;
    if (IsNotValid(date, result))
        return result;
    int g = date.Year;
    YearToGregorianYear(g, date.Era);
    // The validity test saw the year as counted in its era; with the offset added it may still be
    // beyond what can be encoded, which gives the smallest date instead of an exception.
    if (!TryEncodeDate(g, date.Month, date.Day, result))
        return GetMinSupportedDate();
    return cxComposeDateTime(result, TimeOfFields(date));
}

TcxSingleEraCalendarTable::TcxSingleEraCalendarTable(int era, TDateTime start, int offset, int minYear, int maxYear)
    : TcxJapaneseCalendarTable(EraList{})
{
    Eras()->Add(new TcxEra(era, start, offset, minYear, maxYear));
}

TcxTaiwanCalendarTable::TcxTaiwanCalendarTable()
    : TcxSingleEraCalendarTable(1, EncodeDate(1912, 1, 1), 1911, 1, 8088) {}
// A negative offset means the calendar's years run ahead of the Gregorian ones: 2024 is 2024 +
// 2333 = 4357. The year limits 2334 and 12332 match Gregorian 1 and 9999.
TcxKoreanCalendarTable::TcxKoreanCalendarTable()
    : TcxSingleEraCalendarTable(0, EncodeDate(1, 1, 1), -2333, 2334, 12332) {}
TcxThaiCalendarTable::TcxThaiCalendarTable()
    : TcxSingleEraCalendarTable(0, EncodeDate(1, 1, 1), -543, 544, 10542) {}

// --- Hijri ------------------------------------------------------------------------------------------
TcxLunarCalendarTableBase::TcxLunarCalendarTableBase() : defaultEra_(new TcxEra(-1, NullDate, 0, 1, 9999)) {}
TcxLunarCalendarTableBase::~TcxLunarCalendarTableBase() { defaultEra_->Free(); }

TDateTime TcxHijriCalendarTable::GetMinSupportedDate() const { return EncodeDate(622, 7, 16); }
TDateTime TcxHijriCalendarTable::GetMaxSupportedDate() const { return EncodeDate(9666, 4, 3); }

bool TcxHijriCalendarTable::IsLeapYear(int, int year) const
{
    // Eleven years of each 30-year cycle are leap years. The second addition and remainder keep
    // the value within 0 to 29 for negative years too: -1 gives 29.
    switch (((year % 30) + 30) % 30) {
    case 2: case 5: case 7: case 10: case 13: case 15: case 18: case 21: case 24: case 26: case 29: return true;
    default: return false;
    }
}

bool TcxHijriCalendarTable::IsLeapMonth(int era, int year, int month) const { return IsLeapYear(era, year) && month == 12; }

bool TcxHijriCalendarTable::IsLeapDay(int era, int year, int month, int day) const
{
    return IsLeapMonth(era, year, month) && day == 30;
}

int TcxHijriCalendarTable::GetDaysInMonth(int era, int year, int month) const
{
    if (IsLeapMonth(era, year, month))
        return 30;
    // Odd months have 30 days and even ones 29, 354 in all; the leap day handled above lengthens
    // month 12 only.
    return month % 2 == 0 ? 29 : 30;
}

namespace {
// Days of the Hijri years before year n + 1.
long long HijriDaysBefore(const TcxHijriCalendarTable& t, long long n)
{
    // Whole 30-year cycles add 11 leap days each, and the loop counts those of the years left
    // over. For n = 5 it is 5 * 354 = 1770 plus leap years 2 and 5, so 1772. The 11 must agree
    // with the number of cases in IsLeapYear.
    long long days = n * 354 + (n / 30) * 11;
    for (long long k = 1; k <= n % 30; ++k)
        if (t.IsLeapYear(static_cast<int>(k)))
            ++days;
    return days;
}
} // namespace

TcxDateTime TcxHijriCalendarTable::FromDateTime(TDateTime value) const
{
    TDateTime x = value;
    CheckDateTime(x);
    TcxDateTime r;
    SetTimeFields(r, x);
    // Numbers the days so that 1 is the first day of Hijri year 1. ToDateTime adds the same 227013
    // back, so the two must change together.
    long long d = static_cast<long long>(std::trunc(x - EncodeDate(1, 1, 1) + 1)) - 227013;
    // Estimates the full years elapsed, as 30 years have 30 * 354 + 11 = 10631 days. Day 355 gives
    // 10650 / 10631 = 1, hence year 2, day 1. Day 709 gives n = 2 although it is the last day of
    // year 2; it leaves d = 0, which the loop below turns into day 355 of year 2.
    long long n = d * 30 / 10631;
    int year = static_cast<int>(n + 1);
    d -= HijriDaysBefore(*this, n);
    // The estimate of the year can be one too far; a day count of 0 or less is in a year before.
    while (d <= 0) {
        --year;
        d += GetDaysInYear(year);
    }
    int month = 1;
    while (d > GetDaysInMonth(year, month)) {
        d -= GetDaysInMonth(year, month);
        // Running past month 12 moves on to the next year, which covers an estimate that was one
        // too low.
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    r.Year = year;
    r.Month = month;
    r.Day = static_cast<int>(d);
    return r;
}

TDateTime TcxHijriCalendarTable::ToDateTime(const TcxDateTime& date) const
{
    TDateTime result;
    if (IsNotValid(date, result))
        return result;
    // Adds the full years before this one, the epoch offset and the day within the year.
    long long t = HijriDaysBefore(*this, date.Year - 1) + 227013 + GetDayOfYear(date);
    // EncodeDate(1, 1, 1) is itself day 1 of the count, hence the - 1.
    return cxComposeDateTime(EncodeDate(1, 1, 1) + static_cast<double>(t) - 1, TimeOfFields(date));
}

int TcxHijriCalendarTable::GetMonthNumber(int year, const std::string& text) const
{
    // The names of this table's months come first; the inherited method then tries the names in
    // the format settings and finally a number.
    for (int m = 1; m <= 12; ++m)
        if (AnsiCompareText(cxGetLocalMonthName(year, m, this), text) == 0)
            return m;
    return TcxCustomCalendarTable::GetMonthNumber(year, text);
}

// --- calendar functions -------------------------------------------------------------------------
TcxCustomCalendarTable* cxGetCalendar(TcxCalendarID id)
{
    // Each call creates a new table that the caller must release with Free. An id without a case,
    // such as the 0 from cxGetLocalCalendarID, gives a Gregorian table.
    switch (id) {
    case 3: return new TcxJapaneseCalendarTable;
    case 4: return new TcxTaiwanCalendarTable;
    case 5: return new TcxKoreanCalendarTable;
    case 6: return new TcxHijriCalendarTable;
    case 7: return new TcxThaiCalendarTable;
    case 8: return new TcxHebrewCalendarTable;
    default: {
        auto* t = new TcxGregorianCalendarTable;
        // Only these ids are stored as the calendar type, which GetFirstWeekDay later reads to
        // choose the start of the week.
        if (id == 1 || id == 2 || (id >= 9 && id <= 12))
            t->SetCalendarType(Byte(id));
        return t;
    }
    }
}

TcxCalendarID cxGetLocalCalendarID()
{
    int id = 0;
    std::string s = LocaleService().LocaleInfo(LocaleService().ThreadLocale(),
                                               rtl::LOCALE_ICALENDARTYPE | rtl::LOCALE_RETURN_NUMBER);
    return TryStrToInt(s, id) ? static_cast<TcxCalendarID>(id) : 0;
}

TcxCustomCalendarTable* cxGetLocalCalendar() { return cxGetCalendar(cxGetLocalCalendarID()); }

bool cxIsGregorianCalendar(const TcxCustomCalendarTable* table)
{
    TcxCalendarID id;
    if (table) {
        id = table->GetCalendarID();
    } else {
        // Null stands for the calendar of the current locale. The temporary table is owned here,
        // and its id is read before it is freed.
        TcxCustomCalendarTable* local = cxGetLocalCalendar();
        id = local->GetCalendarID();
        local->Free();
    }
    return id == 1 || id == 2 || (id >= 9 && id <= 12);
}

int cxGetCalendarInfo(Cardinal locale, TcxCalendarID calendar, Cardinal calType, Cardinal* value, int bufferLength,
                      std::string* buffer)
{
    // Answers 0 for failure: no information, text that is not a number when one is wanted, or a
    // buffer that is too small. value and buffer may be null, and are written only on success.
    std::string info = LocaleService().CalendarInfo(locale, calendar, calType);
    if (info.empty())
        return 0;
    if (calType & rtl::CAL_RETURN_NUMBER) {
        int n = 0;
        if (!TryStrToInt(info, n))
            return 0;
        if (value)
            *value = static_cast<Cardinal>(n);
        return 4;
    }
    if (buffer) {
        // The length must leave room for a terminator: a text of 4 characters needs a bufferLength
        // of 5. A length of 0 or less switches the test off.
        if (bufferLength > 0 && static_cast<int>(info.size()) >= bufferLength)
            return 0;   // the buffer is too small, as the system answers
        *buffer = info;
    }
    // The count includes the terminator, so even without a buffer the caller learns the size to
    // provide.
    return static_cast<int>(info.size()) + 1;
}

} // namespace cx
