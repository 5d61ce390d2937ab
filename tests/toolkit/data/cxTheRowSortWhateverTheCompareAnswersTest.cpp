// The row sort (QuickSortList) given a compare whose answers are no order: it stays inside its
// list, gives back every item once, ends, and keeps its stack to some frames a doubling of the
// list, whatever the answers (always "less", always "greater", drawn at random, by turns, by the
// number of the call, in a circle, a failure part-way). Given an order, it gives what it gave
// before it took the larger part by a loop, ties included.
#include "toolkit/data/cxCustomData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace cx;

namespace rowsortanswers {

struct Probe {
    std::function<int(int a, int b, long call)> answer;
    std::uintptr_t top = 0, deepest = 0;
    long calls = 0;
    int size = 0;
    bool outside = false;
};

int Compare(void* info, int a, int b)
{
    auto* p = static_cast<Probe*>(info);
    volatile char here = 0;
    p->deepest = std::max(p->deepest, p->top - reinterpret_cast<std::uintptr_t>(&here));
    // The items are the numbers 0 .. size - 1: anything else was read from outside the list.
    if (a < 0 || a >= p->size || b < 0 || b >= p->size)
        p->outside = true;
    return p->answer(a, b, p->calls++);
}

struct Sorted {
    std::vector<int> list;
    std::uintptr_t stack = 0;
    bool outside = false;
    bool failed = false;
};

Sorted Sort(int n, const std::function<int(int, int, long)>& answer, unsigned shuffle = 1)
{
    Sorted s;
    s.list.resize(static_cast<std::size_t>(n));
    std::iota(s.list.begin(), s.list.end(), 0);
    std::shuffle(s.list.begin(), s.list.end(), std::mt19937(shuffle));
    // Guards around the list: a read past either end meets them.
    std::vector<int> guarded(std::size_t(n) + 2, -1);
    std::copy(s.list.begin(), s.list.end(), guarded.begin() + 1);
    Probe p;
    p.answer = answer;
    p.size = n;
    volatile char top = 0;
    p.top = reinterpret_cast<std::uintptr_t>(&top);
    try {
        QuickSortList(guarded.data() + 1, 0, n - 1, &Compare, &p);
    } catch (const std::runtime_error&) {
        s.failed = true;
    }
    EXPECT_EQ(guarded.front(), -1);
    EXPECT_EQ(guarded.back(), -1);
    std::copy(guarded.begin() + 1, guarded.end() - 1, s.list.begin());
    s.stack = p.deepest;
    s.outside = p.outside;
    return s;
}

struct Answers {
    const char* name;
    std::function<int(int, int, long)> answer;
};

std::vector<Answers> NoOrders()
{
    auto random = std::make_shared<std::mt19937>(84);
    return {
        {"always less", [](int, int, long) { return -1; }},
        {"always greater", [](int, int, long) { return 1; }},
        {"always equal", [](int, int, long) { return 0; }},
        {"drawn at random", [random](int, int, long) { return int((*random)() % 3) - 1; }},
        {"less and greater by turns", [](int, int, long call) { return call % 2 ? 1 : -1; }},
        {"the order, upside down every third call", [](int a, int b, long call) { return (a < b ? -1 : a > b) * (call % 3 ? 1 : -1); }},
        {"in a circle (a < b < c < a)", [](int a, int b, long) { return a == b ? 0 : ((b - a + 3000) % 3 == 1 ? -1 : 1); }},
        {"greater until the 500th call, then less", [](int, int, long call) { return call < 500 ? 1 : -1; }},
    };
}

// Every answer: the list stays whole and inside its bounds, and the stack of 4,000 items is no
// more than some frames deeper than that of 64 (a frame a doubling), not one frame an item.
TEST(TheRowSort, AnyAnswersStayInsideTheListAndKeepTheStackLogarithmic)
{
    for (const Answers& a : NoOrders())
        for (const int n : {0, 1, 2, 3, 17, 64, 4000}) {
            SCOPED_TRACE(std::string(a.name) + ", " + std::to_string(n) + " items");
            const Sorted s = Sort(n, a.answer);
            EXPECT_FALSE(s.outside);
            std::vector<int> items = s.list;
            std::sort(items.begin(), items.end());
            std::vector<int> all(static_cast<std::size_t>(n));
            std::iota(all.begin(), all.end(), 0);
            EXPECT_EQ(items, all);
        }
    for (const Answers& a : NoOrders()) {
        SCOPED_TRACE(a.name);
        const std::uintptr_t small = Sort(64, a.answer).stack, large = Sort(4000, a.answer).stack;
        // log2(4000 / 64) is 6 doublings; a frame is some hundreds of bytes under the sanitizers.
        EXPECT_LE(large, small + 6 * std::max<std::uintptr_t>(small, 512) + 4096)
            << large << " bytes of stack for 4,000 items against " << small << " for 64";
    }
}

// A compare that fails part-way leaves every item once in the list, in whatever order.
TEST(TheRowSort, ACompareThatFailsLeavesEveryItemOnce)
{
    for (const long failAt : {0L, 1L, 7L, 500L, 5000L}) {
        SCOPED_TRACE(failAt);
        const Sorted s = Sort(1000, [failAt](int a, int b, long call) {
            if (call == failAt)
                throw std::runtime_error("the compare failed");
            return a < b ? -1 : a > b;
        });
        EXPECT_TRUE(s.failed);
        EXPECT_FALSE(s.outside);
        std::vector<int> items = s.list;
        std::sort(items.begin(), items.end());
        std::vector<int> all(1000);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(items, all);
    }
}

// The sort as it was before the larger part became a loop: the left part recursed into, the right
// one looped over.
void EarlierSort(int* list, int l, int r, int (*compare)(void*, int, int), void* info)
{
    if (l > r)
        return;
    int i, j;
    do {
        i = l;
        j = r;
        const int pivot = list[(l + r) >> 1];
        do {
            while (i < r && compare(info, list[i], pivot) < 0)
                ++i;
            while (j > l && compare(info, list[j], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(list[i], list[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j)
            EarlierSort(list, l, j, compare, info);
        l = i;
    } while (i < r);
}

int ByKey(void* info, int a, int b)
{
    const auto& keys = *static_cast<const std::vector<int>*>(info);
    return keys[std::size_t(a)] < keys[std::size_t(b)] ? -1 : keys[std::size_t(a)] > keys[std::size_t(b)];
}

// An order with ties (items of equal keys, which the sort may interchange): the same list in the
// same order as before, so that rows of equal values stand where they stood.
TEST(TheRowSort, AnOrderWithTiesComesOutAsBefore)
{
    std::mt19937 random(1984);
    for (const int n : {2, 5, 31, 200, 3000})
        for (const int distinct : {1, 2, 7, 1000}) {
            SCOPED_TRACE(std::to_string(n) + " items of " + std::to_string(distinct) + " keys");
            std::vector<int> keys(static_cast<std::size_t>(n));
            for (int& k : keys)
                k = int(random() % unsigned(distinct));
            std::vector<int> now(static_cast<std::size_t>(n));
            std::iota(now.begin(), now.end(), 0);
            std::shuffle(now.begin(), now.end(), random);
            std::vector<int> before = now;
            QuickSortList(now.data(), 0, n - 1, &ByKey, &keys);
            EarlierSort(before.data(), 0, n - 1, &ByKey, &keys);
            EXPECT_EQ(now, before);
            EXPECT_TRUE(std::is_sorted(now.begin(), now.end(), [&keys](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; }));
        }
}

} // namespace rowsortanswers
