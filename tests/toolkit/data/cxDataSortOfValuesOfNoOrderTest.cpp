// A sort whose comparison has no order without any handler of the program: a variant field that
// holds numbers, texts of numbers and other texts side by side (texts compare as texts, a text of
// a number with a number as numbers, so three values may go round in a circle: "10" < "9" < 9.5
// < "10"), and not-a-number. The program sorts by it, sorts by two fields, groups by it, and
// sorts again after an edit. The sort stays inside its list (the sanitized tree) and every record
// comes out once.
#include "tests/toolkit/data/DataControllerTestHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace cxtest {
namespace {

std::vector<Variant> Circling(int n, unsigned seed, bool withNaN)
{
    std::mt19937 rng(seed);
    std::vector<Variant> values;
    for (int i = 0; i < n; ++i) {
        switch (rng() % (withNaN ? 5 : 4)) {
        case 0:
            values.emplace_back(std::to_string(rng() % 200));   // a text of a number
            break;
        case 1:
            values.emplace_back(double(rng() % 2000) / 10.0);   // a number
            break;
        case 2:
            values.emplace_back(int(rng() % 200));
            break;
        case 3:
            values.emplace_back(std::string(1 + rng() % 3, char('a' + rng() % 5)));   // another text
            break;
        default:
            values.emplace_back(std::numeric_limits<double>::quiet_NaN());
            break;
        }
    }
    return values;
}

// The data rows (at the level below the groups) in row order.
void ExpectEachRecordOnce(TTestDataController& dc, int n, int groupLevels)
{
    std::vector<int> rows;
    for (int i = 0; i < dc.GetRowCount(); ++i) {
        const TcxRowInfo info = dc.GetRowInfo(i);
        if (info.Level == groupLevels)
            rows.push_back(info.RecordIndex);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<int> all(n);
    for (int i = 0; i < n; ++i)
        all[i] = i;
    EXPECT_EQ(rows, all) << "a record was lost or listed twice";
}

TEST(cxDataSortOfValuesOfNoOrder, EveryRoadStaysInsideItsListAndListsEachRecordOnce)
{
    enum class Road { SortedByIt, SortedByItThenAnother, GroupedByIt, SortedAgainAfterAnEdit };
    const std::pair<Road, const char*> roads[] = {{Road::SortedByIt, "sorted by it"},
                                                  {Road::SortedByItThenAnother, "sorted by it, then by another field"},
                                                  {Road::GroupedByIt, "grouped by it"},
                                                  {Road::SortedAgainAfterAnEdit, "sorted again after an edit"}};
    for (const auto& [road, how] : roads) {
        for (int n : {40, 200, 300, 1200}) {
            for (bool withNaN : {false, true}) {
                for (unsigned seed = 1; seed <= 6; ++seed) {
                    SCOPED_TRACE(std::string(how) + ", " + std::to_string(n) + " records" +
                                 (withNaN ? ", with not-a-number" : "") + ", seed " + std::to_string(seed));
                    TTestDataController dc;
                    const int v = dc.AddColumn(TcxVariantValueType::Class());
                    const int other = dc.AddColumn(TcxVariantValueType::Class());
                    Fill(dc, v, Circling(n, seed, withNaN));
                    Fill(dc, other, Circling(n, seed + 100, withNaN));
                    switch (road) {
                    case Road::SortedByIt:
                        dc.ChangeSorting(v, soAscending);
                        break;
                    case Road::SortedByItThenAnother:
                        dc.ChangeSorting(v, soDescending);
                        dc.ChangeSorting(other, soAscending);
                        break;
                    case Road::GroupedByIt:
                        dc.Groups()->ChangeGrouping(v, 0);
                        dc.ChangeSorting(other, soAscending);
                        break;
                    case Road::SortedAgainAfterAnEdit:
                        dc.ChangeSorting(v, soAscending);
                        for (int e = 0; e < 5; ++e)
                            dc.SetValue((e * 37) % n, v, Variant(std::to_string(e * 13)));
                        dc.SetValue(n / 2, v, Variant(9.5));
                        break;
                    }
                    if (road == Road::GroupedByIt) {
                        dc.Groups()->FullExpand();
                    }
                    ExpectEachRecordOnce(dc, n, road == Road::GroupedByIt ? 1 : 0);
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

} // namespace
} // namespace cxtest
