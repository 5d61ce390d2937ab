#pragma once
// A date-only editor holding a date with its time of day, given a new day: the value is the day
// given at the time held, at the years 100, 999, 1000 and 9999 and today's; a date before the
// year 100 is refused and the value kept. Rows shared by the editor's tests on a form and in a
// grid's cell.
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <vector>

namespace daterows {

// A moment as the date kinds hold it: the day, and the time of day away from it (before 1899-12-30
// the day counts down, the time still counts forward into the day).
inline rtl::Variant Moment(int y, int m, int d, double hours)
{
    const double day = rtl::EncodeDate(y, m, d);
    return rtl::Variant::FromDate(day < 0 ? day - hours / 24 : day + hours / 24);
}

struct DayRow {
    rtl::Variant held;
    const char* given;
    rtl::Variant stored;
};

// The day given at the time held at each of the years; before the year 100 the value kept.
inline std::vector<DayRow> YearRows()
{
    return {
        {Moment(100, 1, 10, 18), "0100-2-3", Moment(100, 2, 3, 18)},
        {Moment(999, 6, 5, 8), "0999-12-1", Moment(999, 12, 1, 8)},
        {Moment(1000, 1, 1, 20.5), "1000-1-2", Moment(1000, 1, 2, 20.5)},
        {Moment(9999, 12, 31, 23.75), "9999-12-1", Moment(9999, 12, 1, 23.75)},
        {Moment(2023, 1, 1, 8), "2024-3-1", Moment(2024, 3, 1, 8)},
        {Moment(2023, 1, 1, 12.5), "0099-12-31", Moment(2023, 1, 1, 12.5)},
    };
}

} // namespace daterows
