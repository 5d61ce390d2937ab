/*
 * Turns the locale's date, time and currency settings into edit masks, regular expressions and
 * display formats, and tells listeners when they change. A format string is first broken into
 * typed items, and the mask builders and zone lookups then walk that item list, so their widths
 * have to agree. One shared controller holds the results. Setters, system broadcasts and
 * construction lead to GetFormats, which recalculates what the caller has not assigned, after
 * which listeners are notified. Broadcasts are followed while at least one listener is registered.
 */
#include "toolkit/core/cxFormats.h"

#include <algorithm>
#include <cctype>

#include "platform/rtl/Unicode.h"
#include "platform/vcl/Alive.h"

namespace cx {

namespace {
// The shared controller. GetFormats fills it in for the first controller built, and the destructor
// clears it if it still points to the object being destroyed.
TcxFormatController* instance = nullptr;

// Settings are fetched again on each call rather than cached here, so a recalculation picks up the
// current locale values.
const TFormatSettings& FS() { return rtl::FormatSettings(); }

// --- format description ---------------------------------------------------------------------------
struct Describer {
    TcxDateTimeFormatInfo& info;
    // Set by a 'G' in the format. It ends the parsing loops at both nesting levels, and
    // DescribeFormat then discards whatever was collected.
    bool failed = false;

    void Append(TcxDateTimeFormatItemKind kind, const std::string& data)
    {
        // Neighbouring literals are merged into one item: in "d 'de' M" the space, the quoted word
        // and the next space become the single string " de ".
        if (kind == dtikString) {
            if (!info.Items.empty() && info.Items.back().Kind == dtikString)
                info.Items.back().Data += data;
            else
                info.Items.push_back({kind, data});
        } else if (kind == dtikDateSeparator || kind == dtikTimeSeparator || !info.DefinedKinds[kind]) {
            // Separators may repeat, but of the other kinds only the first occurrence is kept.
            // "dddd, dd" therefore yields the day item DDDD and the literal ", ", and the second
            // day is dropped.
            info.Items.push_back({kind, data});
        }
        info.DefinedKinds[kind] = true;
    }

    void Describe(const std::string& format, int level)
    {
        // Level 1 is the caller's format and level 2 a locale format it refers to. Stopping there
        // keeps a locale format that itself contains C, T or a long D run from recursing without
        // end.
        if (level > 2 || failed)
            return;
        // An empty format means the same as "C": short date, a space, long time.
        const std::string f = format.empty() ? "C" : format;
        char previous = 0;
        for (std::size_t i = 0; i < f.size() && !failed;) {
            unsigned char raw = static_cast<unsigned char>(f[i]);
            if (raw >= 0x80) {
                // A multibyte character is taken whole as literal text. The lower bound of 1
                // guarantees that the loop advances whatever length is reported.
                int len = std::max(1, Utf8CharLength(f, i));
                Append(dtikString, f.substr(i, len));
                i += len;
                continue;
            }
            char c = static_cast<char>(std::toupper(raw));
            std::size_t run = 1;
            // Runs are counted without regard to case, so "Dd" is a run of two.
            while (i + run < f.size() && std::toupper(static_cast<unsigned char>(f[i + run])) == c)
                ++run;
            // An M run whose last preceding letter was H means minutes. In "hh:mm MM" the first
            // run becomes N, which is then the previous letter, so the second run is read as the
            // month.
            if (c == 'M' && previous == 'H')
                c = 'N';
            std::size_t used = run;
            switch (c) {
            case 'D':
                if (run <= 4) Append(dtikDay, std::string(run, 'D'));
                else Describe(run == 5 ? FS().ShortDateFormat : FS().LongDateFormat, level + 1);
                break;
            case 'E': case 'Y': Append(dtikYear, run > 2 ? "YYYY" : "YY"); break;
            case 'M': Append(dtikMonth, std::string(std::min<std::size_t>(run, 4), 'M')); break;
            case 'H': Append(dtikHour, std::string(std::min<std::size_t>(run, 2), 'H')); break;
            case 'N': Append(dtikMin, std::string(std::min<std::size_t>(run, 2), 'N')); break;
            case 'S': Append(dtikSec, std::string(std::min<std::size_t>(run, 2), 'S')); break;
            case 'Z': Append(dtikMSec, std::string(std::min<std::size_t>(run, 3), 'Z')); break;
            case 'T': Describe(run == 1 ? FS().ShortTimeFormat : FS().LongTimeFormat, level + 1); break;
            case 'C':
                // Just one C is consumed, so the rest of a run is parsed again as further C's.
                used = 1;
                Describe(FS().ShortDateFormat, level + 1);
                // At level 2 both nested calls return at once, so the space between date and time
                // must be left out as well.
                if (level + 1 <= 2)
                    Append(dtikString, " ");
                Describe(FS().LongTimeFormat, level + 1);
                break;
            case 'A': used = DescribeA(f, i); break;
            case 'G': failed = true; break;
            case '/': used = 1; Append(dtikDateSeparator, "/"); break;
            case ':': used = 1; Append(dtikTimeSeparator, ":"); break;
            case '"': case '\'': {
                std::size_t e = f.find(f[i], i + 1);
                // An unclosed quote takes the rest of the format as literal text. An empty pair of
                // quotes adds nothing.
                if (e == std::string::npos)
                    e = f.size();
                if (e > i + 1)
                    Append(dtikString, f.substr(i + 1, e - i - 1));
                used = e + 1 - i;
                break;
            }
            default: used = 1; Append(dtikString, f.substr(i, 1)); break;
            }
            // Separators, quoted text and non-ASCII characters leave the previous letter alone;
            // that is how the H in "hh:mm" still reaches the M run across the colon.
            if (std::isalpha(static_cast<unsigned char>(c)))
                previous = c;
            // After an unclosed quote the used length is one past the end, so the step is clamped
            // to what remains.
            i += std::min(used, f.size() - i);
        }
    }

    std::size_t DescribeA(const std::string& f, std::size_t i)
    {
        // Compares without regard to case. The words passed in must be upper case, since only the
        // format's text is converted.
        auto starts = [&](const char* word) {
            std::size_t n = std::char_traits<char>::length(word);
            return f.size() - i >= n && UpperCase(f.substr(i, n)) == word;
        };
        // The suffix keeps the letter case of the format, which InternalGetMaskedDateEditFormat
        // later lowers and IsAP and IsAMPM ignore.
        if (starts("AM/PM")) { Append(dtikTimeSuffix, f.substr(i, 5)); return 5; }
        if (starts("A/P")) { Append(dtikTimeSuffix, f.substr(i, 3)); return 3; }
        if (starts("AMPM")) { Append(dtikTimeSuffix, "AMPM"); return 4; }
        // The longer word has to be tested first, or "AAAA" would be taken as "AAA" with an A left
        // over. Both are stored as day names in the D notation the mask builders measure.
        if (starts("AAAA")) { Append(dtikDay, "DDDD"); return 4; }
        if (starts("AAA")) { Append(dtikDay, "DDD"); return 3; }
        Append(dtikString, f.substr(i, 1));
        return 1;
    }
};

bool IsAP(const std::string& data) { return UpperCase(data) == "A/P"; }
// The slashless "AMPM" deliberately does not match here: the mask code treats it as a request for
// the locale's own AM and PM strings.
bool IsAMPM(const std::string& data) { return UpperCase(data) == "AM/PM"; }

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string MonthNamesAlternatives(bool longNames)
{
    std::string r;
    for (int i = 0; i < 12; ++i) {
        if (i)
            r += '|';
        r += Quote(longNames ? FS().LongMonthNames[i] : FS().ShortMonthNames[i]);
    }
    return r;
}

int AmPmLength()
{
    // The longer of the two strings sets the width, so the mask zone has room for either.
    return std::max(static_cast<int>(FS().TimeAMString.size()), static_cast<int>(FS().TimePMString.size()));
}
} // namespace

// --- description and masks ---------------------------------------------------------------------------
void TcxFormatController::DescribeFormat(const std::string& format, TcxDateTimeFormatInfo& info)
{
    info = TcxDateTimeFormatInfo{};
    Describer d{info};
    d.Describe(format, 1);
    if (d.failed) {
        // A failed parse leaves an empty description, not a partial one. The mask builders and
        // zone lookup treat that as having no mask.
        info = TcxDateTimeFormatInfo{};
        return;
    }
    auto hour = std::find_if(info.Items.begin(), info.Items.end(), [](const auto& it) { return it.Kind == dtikHour; });
    auto suffix = std::find_if(info.Items.begin(), info.Items.end(), [](const auto& it) { return it.Kind == dtikTimeSuffix; });
    // The hour item carries its clock in front: "h:mm AM/PM" gives "12H" and "HH:mm" gives "24HH".
    // The regular expression builder picks its hour range from this prefix.
    if (hour != info.Items.end())
        hour->Data = (suffix != info.Items.end() ? "12" : "24") + hour->Data;
    else if (suffix != info.Items.end()) {
        // A suffix without an hour has nothing to qualify, so it is removed and its kind is marked
        // undefined again.
        info.Items.erase(suffix);
        info.DefinedKinds[dtikTimeSuffix] = false;
    }
}

std::string TcxFormatController::InternalGetDateTimeEditRegExprMask(const TcxDateTimeFormatInfo& info,
                                                                    TcxDateTimeEditMaskKind kind)
{
    // A combined date and time expression is not built here; CalculateDateEditMasks joins a date
    // one and a time one instead.
    if (kind == dtmkDateTime || info.Items.empty())
        return "";
    const bool date = kind == dtmkDate;
    std::string r;
    for (const auto& item : info.Items) {
        switch (item.Kind) {
        case dtikString: r += Quote(item.Data); break;
        case dtikYear: if (date) r += item.Data.size() == 2 ? "\\d\\d" : "\\d\\d\\d\\d"; break;
        case dtikMonth:
            // A month may be typed as a number from 1 to 12, with an optional leading zero, or as
            // a name. Long names are accepted for MMMM and short names for any other width.
            if (date)
                r += "((0?[1-9]|1[012])|(" + MonthNamesAlternatives(item.Data == "MMMM") + "))";
            break;
        // The first branch covers 1 to 29 except 10 and 20, because its last digit cannot be 0.
        // The second adds 10, 20 and 30, and the third 31.
        case dtikDay: if (date) r += "([012]?[1-9]|[123]0|31)"; break;
        case dtikDateSeparator:
            if (date && FS().DateSeparator != '\0')
                r += FS().DateSeparator == ' ' ? "' '" : std::string("\\") + FS().DateSeparator;
            break;
        case dtikHour:
            // With the "12" prefix hours run from 1 to 12, otherwise from 0 to 23.
            if (!date)
                r += item.Data.rfind("12", 0) == 0 ? "(0?[1-9]|1[012])" : "([01]?\\d|2[0-3])";
            break;
        case dtikMin: case dtikSec: if (!date) r += "[0-5]?\\d"; break;
        case dtikTimeSuffix:
            if (date)
                break;
            if (IsAP(item.Data)) r += "(A|P)?";
            else if (IsAMPM(item.Data)) r += "(AM|PM)?";
            else {
                const std::string& am = FS().TimeAMString;
                const std::string& pm = FS().TimePMString;
                // When one locale string is empty only the other is offered, and when both are
                // empty no group is written. The group is optional, so the suffix may be left out
                // when typing.
                if (!am.empty() && !pm.empty()) r += "(" + Quote(am) + "|" + Quote(pm) + ")?";
                else if (!am.empty() || !pm.empty()) r += "(" + Quote(am.empty() ? pm : am) + ")?";
            }
            break;
        case dtikTimeSeparator:
            if (!date)
                r += FS().TimeSeparator == ' ' ? "' '" : std::string("\\") + FS().TimeSeparator;
            break;
        default: break;
        }
    }
    return r;
}

std::string TcxFormatController::InternalGetDateTimeEditStandardMask(const TcxDateTimeFormatInfo& info,
                                                                     TcxDateTimeEditMaskKind kind)
{
    if (info.Items.empty())
        return "";
    std::string r = kind == dtmkTime ? "" : "!";
    for (const auto& item : info.Items) {
        switch (item.Kind) {
        case dtikString: for (char c : item.Data) { r += '\\'; r += c; } break;
        case dtikYear: r += item.Data.size() == 2 ? "99" : "9999"; break;
        // Names get three letters even for MMMM or DDDD.
        // GetDateTimeFormatItemStandardMaskZoneLength and InternalGetMaskedDateEditFormat cap them
        // the same way, so the three must change together.
        case dtikMonth: case dtikDay: r += item.Data.size() > 2 ? "lll" : "99"; break;
        case dtikHour: case dtikMin: case dtikSec: r += kind == dtmkTime ? "00" : "99"; break;
        case dtikTimeSuffix:
            r += IsAP(item.Data) ? "c" : IsAMPM(item.Data) ? "cc" : std::string(AmPmLength(), 'c');
            break;
        case dtikDateSeparator: r += '/'; break;
        case dtikTimeSeparator: r += ':'; break;
        default: break;
        }
    }
    return r + (kind == dtmkTime ? ";1;0" : ";1; ");
}

std::string TcxFormatController::InternalGetMaskedDateEditFormat(const TcxDateTimeFormatInfo& info)
{
    std::string r;
    for (const auto& item : info.Items) {
        switch (item.Kind) {
        case dtikString: r += Quote(item.Data); break;
        case dtikYear: r += LowerCase(item.Data); break;
        case dtikMonth: r += item.Data.size() > 2 ? "mmm" : "mm"; break;
        case dtikDay: r += item.Data.size() > 2 ? "ddd" : "dd"; break;
        case dtikHour: r += "hh"; break;
        // Minutes are written as "nn", so they cannot be confused with the "mm" used for months.
        case dtikMin: r += "nn"; break;
        case dtikSec: r += "ss"; break;
        case dtikTimeSuffix: r += LowerCase(item.Data); break;
        case dtikDateSeparator: r += '/'; break;
        case dtikTimeSeparator: r += ':'; break;
        default: break;
        }
    }
    return r;
}

int TcxFormatController::GetDateTimeFormatItemStandardMaskZoneLength(const TcxDateTimeFormatItem& item)
{
    // Each width must equal the number of positions that InternalGetDateTimeEditStandardMask
    // writes for the same item, or the zones found by position would drift from the text.
    switch (item.Kind) {
    case dtikString: return static_cast<int>(item.Data.size());
    case dtikYear: return item.Data.size() == 2 ? 2 : 4;
    case dtikMonth: case dtikDay: return item.Data.size() > 2 ? 3 : 2;
    case dtikHour: case dtikMin: case dtikSec: return 2;
    case dtikTimeSuffix: return IsAP(item.Data) ? 1 : IsAMPM(item.Data) ? 2 : AmPmLength();
    case dtikDateSeparator: case dtikTimeSeparator: return 1;
    default: return 0;
    }
}

int TcxFormatController::GetDateTimeStandardMaskStringLength(const TcxDateTimeFormatInfo& info)
{
    int n = 0;
    for (const auto& item : info.Items)
        n += GetDateTimeFormatItemStandardMaskZoneLength(item);
    return n;
}

bool TcxFormatController::GetDateTimeFormatItemStandardMaskInfo(const TcxDateTimeFormatInfo& info, int position,
                                                                TcxDateTimeFormatItemInfo& itemInfo)
{
    // Positions count from 1. On a false result, here or past the last zone, itemInfo is left
    // untouched.
    if (position <= 0 || info.Items.empty())
        return false;
    int start = 1;
    for (const auto& item : info.Items) {
        int length = GetDateTimeFormatItemStandardMaskZoneLength(item);
        // For "dd/MM/yyyy" the zones start at 1, 3, 4, 6 and 7. Position 5 fails for the
        // separator, as 3 + 1 is not above 5, and matches the month, as 4 + 2 is. A zone of zero
        // length is never returned.
        if (start + length > position) {
            itemInfo.Kind = item.Kind;
            itemInfo.ZoneStart = start;
            itemInfo.ZoneLength = length;
            // TimeSuffixKind is written for a suffix zone alone; for other kinds it keeps the
            // value the caller had.
            if (item.Kind == dtikTimeSuffix)
                itemInfo.TimeSuffixKind = IsAP(item.Data) ? tskAP : IsAMPM(item.Data) ? tskAMPM : tskAMPMString;
            return true;
        }
        start += length;
    }
    return false;
}

std::string TcxFormatController::GetCurrencyFormat()
{
    const TFormatSettings& fs = FS();
    // Two decimals give ",0.00".
    std::string number = ",0." + std::string(fs.CurrencyDecimals, '0');
    std::string symbol;
    // Commas and points inside the currency symbol are quoted, because unquoted they would be read
    // as part of the number pattern.
    for (char c : fs.CurrencyString)
        symbol += c == ',' || c == '.' ? std::string("'") + c + "'" : std::string(1, c);
    const std::string& s = symbol;
    const std::string& n = number;
    std::string positive;
    switch (fs.CurrencyFormat) {
    case 0: positive = s + n; break;
    case 1: positive = n + s; break;
    case 2: positive = s + " " + n; break;
    default: positive = n + " " + s; break;
    }
    std::string negative;
    // The result is the positive and negative sections joined by a semicolon. With symbol "$", two
    // decimals, CurrencyFormat 0 and NegCurrFormat 1 it is "$,0.00;-$,0.00". A NegCurrFormat
    // outside 0 to 15 leaves the second section empty.
    switch (fs.NegCurrFormat) {
    case 0: negative = "(" + s + n + ")"; break;
    case 1: negative = "-" + s + n; break;
    case 2: negative = s + "-" + n; break;
    case 3: negative = s + n + "-"; break;
    case 4: negative = "(" + n + s + ")"; break;
    case 5: negative = "-" + n + s; break;
    case 6: negative = n + "-" + s; break;
    case 7: negative = n + s + "-"; break;
    case 8: negative = "-" + n + " " + s; break;
    case 9: negative = "-" + s + " " + n; break;
    case 10: negative = n + " " + s + "-"; break;
    case 11: negative = s + " " + n + "-"; break;
    case 12: negative = s + " " + "-" + n; break;
    case 13: negative = n + "-" + " " + s; break;
    case 14: negative = "(" + s + " " + n + ")"; break;
    case 15: negative = "(" + n + " " + s + ")"; break;
    default: break;
    }
    return positive + ";" + negative;
}

std::string TcxFormatController::GetDateEditFormat(bool masked)
{
    const std::string& f = FS().ShortDateFormat;
    std::string r;
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        // A d or M with no equal neighbour is doubled, so "d/M/yyyy" becomes "dd/MM/yyyy" while
        // longer runs stay as they are. The comparison is case sensitive.
        bool lone = (i == 0 || f[i - 1] != c) && (i + 1 >= f.size() || f[i + 1] != c);
        r += c;
        if ((c == 'd' || c == 'M') && lone)
            r += c;
    }
    if (masked) {
        std::size_t p = r.find("MMMM");
        if (p != std::string::npos) {
            // The first run of four or more M's is cut to three, dropping the full month name in
            // favour of the short one.
            std::size_t e = r.find_first_not_of('M', p);
            r.erase(p + 3, (e == std::string::npos ? r.size() : e) - p - 3);
        }
    }
    return r;
}

std::string TcxFormatController::GetDateTimeDisplayFormat(TcxDateTimeEditMaskKind kind)
{
    switch (kind) {
    case dtmkDate: return FS().ShortDateFormat;
    case dtmkTime: return FS().LongTimeFormat;
    default: return FS().ShortDateFormat + " " + FS().LongTimeFormat;
    }
}

// --- the controller -----------------------------------------------------------------------------------
TcxFormatController::TcxFormatController()
{
    // Also registers this object as the shared instance if there is none yet, so the values are
    // ready before any listener can be added.
    GetFormats();
    dxResourceStringsRepository()->AddListener(this);
}

TcxFormatController::~TcxFormatController()
{
    dxResourceStringsRepository()->RemoveListener(this);
    Follow(false);
    if (instance == this)
        instance = nullptr;
}

void TcxFormatController::Follow(bool on)
{
    if (on == following_)
        return;
    auto& b = rtl::SystemBroadcasts();
    // The same object and method pairs are built for subscribing and unsubscribing, so Remove
    // names the handlers that Add was given.
    Event<void(const std::string&)> setting(this, &TcxFormatController::SettingChange);
    Event<void()> time(this, &TcxFormatController::SystemTimeChanged);
    if (on) {
        b.SettingChange.Add(setting);
        b.TimeChange.Add(time);
    } else {
        b.SettingChange.Remove(setting);
        b.TimeChange.Remove(time);
    }
    following_ = on;
}

void TcxFormatController::AddListener(IcxFormatControllerListener* listener)
{
    // Null and already registered listeners are ignored. The vector keeps the order of
    // notification and the set answers membership quickly; both must hold the same pointers.
    if (!listener || listening_.count(listener) != 0)
        return;
    // The first listener starts the system broadcasts, and RemoveListener stops them after the
    // last one leaves.
    if (listeners_.empty())
        Follow(true);
    listeners_.push_back(listener);
    listening_.insert(listener);
}

// Thousands of editor properties may listen (a long filter's conditions); they mostly go last
// first, so the list is searched from its end.
void TcxFormatController::RemoveListener(IcxFormatControllerListener* listener)
{
    if (listening_.erase(listener) == 0)
        return;
    // The set has already shown that the listener is present, so the search succeeds. A reverse
    // iterator's base lies one element after the one it refers to, hence the step forward before
    // converting.
    listeners_.erase(std::next(std::find(listeners_.rbegin(), listeners_.rend(), listener)).base());
    if (listeners_.empty())
        Follow(false);
}

void TcxFormatController::EndUpdate()
{
    // A call without a matching lock does nothing. Leaving the outermost lock notifies the
    // listeners whether or not a setting changed meanwhile.
    if (lockCount_ > 0 && --lockCount_ == 0)
        NotifyListeners();
}

void TcxFormatController::FormatChanged()
{
    if (lockCount_ != 0)
        return;
    // Values are recalculated before anyone is told, so listeners read the new formats from inside
    // their callback.
    GetFormats();
    NotifyListeners();
}

void TcxFormatController::NotifyListeners()
{
    // A copy: a listener may remove itself while it is told.
    std::vector<IcxFormatControllerListener*> list = listeners_;
    // The set is checked again for each entry because a listener may have been removed, and
    // possibly destroyed, by one told earlier in this pass. Listeners added during the pass are
    // not in the copy and are not told.
    for (auto* l : list)
        if (listening_.count(l) != 0)
            l->FormatChanged();
}

void TcxFormatController::TimeChanged()
{
    std::vector<IcxFormatControllerListener*> list = listeners_;
    for (auto* l : list)
        if (auto* l2 = dynamic_cast<IcxFormatControllerListener2*>(l))
            l2->TimeChanged();
}

void TcxFormatController::SettingChange(const std::string& section)
{
    // Windows names "intl" as the section when regional settings change; other sections are
    // ignored, as is everything while UpdateFormatSettings is off.
    if (section != "intl" || !rtl::SystemBroadcasts().UpdateFormatSettings)
        return;
    try {
        // The format settings are read live from the locale service: nothing to reread here.
        GetFormats();
        NotifyListeners();
    } catch (const Exception& e) {
        // An exception from a listener ends the pass, so those after it are not told. It goes to
        // OnBroadcastException if a handler is assigned and otherwise continues to the caller.
        if (!OnBroadcastException.Assigned())
            throw;
        (void)vcl::Fire(this, OnBroadcastException, e);
    }
}

void TcxFormatController::SystemTimeChanged()
{
    try {
        TimeChanged();
    } catch (const Exception& e) {
        if (!OnBroadcastException.Assigned())
            throw;
        (void)vcl::Fire(this, OnBroadcastException, e);
    }
}

void TcxFormatController::GetFormats()
{
    // Done before the calculations, so a call to cxFormatController made while they run returns
    // this object instead of building another.
    if (!instance)
        instance = this;
    // A currency format or first day of the week assigned through its setter survives a locale
    // change; the edit format below always follows the locale.
    if (!assignedCurrencyFormat_)
        currencyFormat_ = GetCurrencyFormat();
    if (!assignedStartOfWeek_)
        startOfWeek_ = GetStartOfWeek();
    dateEditFormat_ = GetDateEditFormat(false);
    CalculateDateEditMasks(true);
}

void TcxFormatController::CalculateDateEditMasks(bool smartInput)
{
    // The three descriptions must be refreshed first, since the masks and masked formats below are
    // built from them.
    DescribeFormat(GetDateTimeDisplayFormat(dtmkDate), dateFormatInfo_);
    DescribeFormat(GetDateTimeDisplayFormat(dtmkTime), timeFormatInfo_);
    DescribeFormat(GetDateTimeDisplayFormat(dtmkDateTime), dateTimeFormatInfo_);
    dateEditMask_ = InternalGetDateTimeEditStandardMask(dateFormatInfo_, dtmkDate);
    // The unpinned copy in dateEditMask_ keeps following the locale even when the standard mask
    // has been assigned.
    if (!assignedStandardDateEditMask_)
        standardDateEditMask_ = dateEditMask_;
    if (!assignedRegExprDateEditMask_) {
        regExprDateEditMask_ = InternalGetDateTimeEditRegExprMask(dateFormatInfo_, dtmkDate);
        if (smartInput)
            AddDateRegExprMaskSmartInput(regExprDateEditMask_, false);
    }
    if (!assignedRegExprDateTimeEditMask_) {
        // The time part, with the space inside the date side of the group, is followed by "?", so
        // a date alone satisfies the expression.
        regExprDateTimeEditMask_ = InternalGetDateTimeEditRegExprMask(dateFormatInfo_, dtmkDate) + "' '(" +
                                   InternalGetDateTimeEditRegExprMask(timeFormatInfo_, dtmkTime) + ")?";
        if (smartInput)
            AddDateRegExprMaskSmartInput(regExprDateTimeEditMask_, true);
    }
    if (!assignedStandardDateTimeEditMask_)
        standardDateTimeEditMask_ = InternalGetDateTimeEditStandardMask(dateTimeFormatInfo_, dtmkDateTime);
    maskedDateEditFormat_ = InternalGetMaskedDateEditFormat(dateFormatInfo_);
    maskedDateTimeEditFormat_ = InternalGetMaskedDateEditFormat(dateTimeFormatInfo_);
}

void TcxFormatController::SetFlag(bool& flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    FormatChanged();
}

void TcxFormatController::SetPinned(bool& flag, std::string& field, const std::string& value)
{
    // The flag is set even when the value is unchanged. Assigning the current value thus still
    // pins it against later locale changes.
    flag = true;
    if (field == value)
        return;
    // Stored before FormatChanged, whose recalculation skips the field because its flag is already
    // set.
    field = value;
    FormatChanged();
}

// Flag and field must be passed as a matching pair: the flag is the one GetFormats or
// CalculateDateEditMasks tests before overwriting that field.
void TcxFormatController::SetCurrencyFormat(const std::string& v) { SetPinned(assignedCurrencyFormat_, currencyFormat_, v); }
void TcxFormatController::SetRegExprDateEditMask(const std::string& v) { SetPinned(assignedRegExprDateEditMask_, regExprDateEditMask_, v); }
void TcxFormatController::SetRegExprDateTimeEditMask(const std::string& v) { SetPinned(assignedRegExprDateTimeEditMask_, regExprDateTimeEditMask_, v); }
void TcxFormatController::SetStandardDateEditMask(const std::string& v) { SetPinned(assignedStandardDateEditMask_, standardDateEditMask_, v); }
void TcxFormatController::SetStandardDateTimeEditMask(const std::string& v) { SetPinned(assignedStandardDateTimeEditMask_, standardDateTimeEditMask_, v); }

void TcxFormatController::SetStartOfWeek(TDay value)
{
    // Pins the day in the same way as SetPinned, even if the value stays the same.
    assignedStartOfWeek_ = true;
    if (startOfWeek_ == value)
        return;
    startOfWeek_ = value;
    FormatChanged();
}

void TcxFormatController::SetFirstWeekOfYear(TcxFirstWeekOfYear value)
{
    // There is no assigned flag here because GetFormats does not recalculate this value.
    if (firstWeekOfYear_ == value)
        return;
    firstWeekOfYear_ = value;
    FormatChanged();
}

void TcxFormatController::SetUseDelphiDateTimeFormats(bool value) { SetFlag(useDelphiDateTimeFormats_, value); }

TcxFormatController* cxFormatController()
{
    // Created on first use. The unit keeps ownership and Finalize frees it, so callers must not
    // delete the result.
    if (!instance)
        new TcxFormatController;   // GetFormats sets the instance while it is constructed
    return instance;
}

namespace cxFormatsUnit {
namespace {
int startCount = 0;
}
void Initialize() { ++startCount; }
void Finalize()
{
    // Only the call that balances the first Initialize goes on to free the controller. A call with
    // the count already at zero also goes on, and does nothing if there is no instance.
    if (startCount > 0 && --startCount > 0)
        return;
    if (instance) {
        TcxFormatController* c = instance;
        // Cleared before the object is freed, so the global does not point to a controller under
        // destruction.
        instance = nullptr;
        c->Free();
    }
}
} // namespace cxFormatsUnit

} // namespace cx
