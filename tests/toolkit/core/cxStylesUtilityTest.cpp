/*
 * Exercises small helpers apart from any control: a most-recently-used list, an alignment object,
 * a width distributor and a search in sorted data. The list and alignment tests are a series of
 * calls that build on each other, so their order matters. The widths come from a table of cases,
 * and the search is compared with the standard library on random runs.
 */
#include <gtest/gtest.h>

#include "toolkit/core/cxClasses.h"
#include "toolkit/core/cxSortedSearch.h"

#include <algorithm>
#include <random>
#include <vector>

using namespace cx;

namespace {
class TTextItem : public TcxMRUItem {
    RTL_CLASS(TTextItem, TcxMRUItem)
    explicit TTextItem(std::string text) : Text(std::move(text)) {}
    // The cast is unchecked, so a list used here must hold TTextItem objects and no others.
    bool Equals(TcxMRUItem* item) override { return static_cast<TTextItem*>(item)->Text == Text; }
    std::string Text;
};

std::string Texts(const TcxMRUItems& items)
{
    std::string s;
    for (int i = 0; i < items.Count(); ++i)
        s += static_cast<TTextItem*>(items.Items(i))->Text;
    return s;
}
} // namespace

TEST(CxUtilityClasses, MostRecentlyUsedList)
{
    TcxMRUItems items;
    items.SetMaxCount(3);
    for (const char* t : {"a", "b", "c"})
        items.Add(new TTextItem(t));
    EXPECT_EQ(Texts(items), "cba");
    items.Add(new TTextItem("a"));   // the equal one moves to the front
    EXPECT_EQ(Texts(items), "acb");
    items.Add(new TTextItem("d"));   // the oldest goes
    EXPECT_EQ(Texts(items), "dac");
    // A negative limit becomes 0, and lowering the limit does not cut the three items already
    // there. SetCount does cut, from the oldest end, and a count above the present one changes
    // nothing.
    items.SetMaxCount(-5);
    EXPECT_EQ(items.MaxCount(), 0);
    EXPECT_EQ(items.Count(), 3);
    items.SetCount(1);
    EXPECT_EQ(Texts(items), "d");
    items.SetCount(5);
    EXPECT_EQ(items.Count(), 1);
}

TEST(CxUtilityClasses, AlignmentMarksAssignedValues)
{
    int changes = 0;
    TcxAlignment alignment(nullptr, true, taCenter, vaCenter);
    alignment.OnChange = [&](TObject*) { ++changes; };
    EXPECT_FALSE(alignment.IsHorzStored());
    alignment.SetHorz(taCenter);   // the present value: assigned, stored, no notice
    EXPECT_TRUE(alignment.IsHorzAssigned());
    EXPECT_TRUE(alignment.IsHorzStored());
    EXPECT_EQ(changes, 0);
    alignment.SetVert(vaBottom);
    EXPECT_EQ(changes, 1);
    // Reset puts the bottom alignment back to centre and clears its mark, with a single notice.
    alignment.Reset();
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(alignment.IsVertAssigned());
    EXPECT_EQ(alignment.Vert(), vaCenter);

    TcxAlignment plain(nullptr, false, taLeftJustify, vaTop);
    plain.SetHorz(taLeftJustify);
    EXPECT_FALSE(plain.IsHorzStored());   // stored only when it differs from the default
    // alignment was reset above, so plain takes over its centre value and gets no assigned mark.
    plain.Assign(&alignment);
    EXPECT_EQ(plain.Horz(), taCenter);
    EXPECT_FALSE(plain.IsHorzAssigned());
}

TEST(CxUtilityClasses, AutoWidthSharesInProportion)
{
    struct Case {
        int available;
        std::vector<std::pair<int, int>> items;   // wanted width, minimum width
        std::vector<int> expected;
    } cases[] = {
        {100, {{1, 0}, {1, 0}}, {50, 50}},
        {100, {{1, 0}, {2, 0}}, {33, 67}},
        {100, {{1, 60}, {1, 0}}, {60, 40}},
        {100, {{0, 5}, {0, 0}}, {5, 0}},   // nothing wanted: minimum widths, never -1
        {10, {{1, 0}, {1, 0}, {1, 0}}, {3, 4, 3}},
    };
    for (const auto& c : cases) {
        TcxAutoWidthObject object(4);
        object.AvailableWidth = c.available;
        for (auto [wanted, minimum] : c.items) {
            TcxAutoWidthItem* item = object.AddItem();
            item->Width = wanted;
            item->MinWidth = minimum;
        }
        // The wanted widths act as weights: 1 and 2 share 100 as 33.3 and 66.7, rounded to 33 and
        // 67. A minimum goes before the share: 60 is kept against an even 50, leaving 40. Rounding
        // loses no pixel, as in 3 + 4 + 3 = 10.
        object.Calculate();
        std::vector<int> widths;
        for (int i = 0; i < object.Count(); ++i)
            widths.push_back(object.Items(i)->AutoWidth);
        EXPECT_EQ(widths, c.expected) << c.available;
    }
    TcxAutoWidthObject fixed;
    fixed.AvailableWidth = 100;
    TcxAutoWidthItem* f = fixed.AddItem();
    f->Width = 30;
    // A fixed item keeps its 30; the other takes the remaining 70 although it asks for 10.
    f->Fixed = true;
    fixed.AddItem()->Width = 10;
    fixed.Calculate();
    EXPECT_EQ(fixed.Items(0)->AutoWidth, 30);
    EXPECT_EQ(fixed.Items(1)->AutoWidth, 70);
}

// The halving search against the standard library's, over seeded random sorted runs with
// duplicates, the empty run and runs that start past position 0 (the filter value list searches
// after its fixed entries): a found position holds an equal item; a missed one is where the item
// would go, the ends included.
TEST(CxUtilityClasses, HalvingSearchFindsOrPlacesAsTheStandardSearchDoes)
{
    std::mt19937 random(20261212);
    for (int round = 0; round < 2000; ++round) {
        // Up to 8 even values from 0 to 10 make duplicates common. Sought values run from -1 to
        // 12, so odd ones are always missing and both ends are passed.
        std::vector<int> v(random() % 9);
        for (int& x : v)
            x = static_cast<int>(random() % 6) * 2;
        std::sort(v.begin(), v.end());
        const int first = v.empty() ? 0 : static_cast<int>(random() % (v.size() + 1));
        const int sought = static_cast<int>(random() % 14) - 1;
        // No valid result is -7, so a search that leaves index unset is caught.
        int index = -7;
        const bool found = HalvingSearch(first, static_cast<int>(v.size()) - 1,
                                         [&](int i) { return v[i] < sought ? -1 : v[i] > sought ? 1 : 0; }, index);
        const auto lower = std::lower_bound(v.begin() + first, v.end(), sought);
        const auto upper = std::upper_bound(v.begin() + first, v.end(), sought);
        ASSERT_EQ(found, lower != upper) << "round " << round;
        if (found) {
            ASSERT_GE(index, lower - v.begin()) << "round " << round;
            ASSERT_LT(index, upper - v.begin()) << "round " << round;
        } else {
            ASSERT_EQ(index, lower - v.begin()) << "round " << round;
        }
    }
}
