// The top-level windows in the order they were made, whatever their addresses: widgets freed and
// made again in the places of the freed ones come after every older one.
#include "tests/common/TopWindows.h"
#include "VclTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

TEST(TopWindows, TheWindowsComeInTheOrderTheyWereMade)
{
    EnsureVclApp();
    std::vector<std::unique_ptr<QWidget>> made;
    for (int i = 0; i < 24; ++i)
        made.push_back(std::make_unique<QWidget>());
    // Freed, and as many made again: the heap is likely to give them the places just freed.
    for (int i : {20, 11, 3})
        made.erase(made.begin() + i);
    for (int i = 0; i < 3; ++i)
        made.push_back(std::make_unique<QWidget>());
    std::vector<QWidget*> expected, ours;
    for (const auto& w : made)
        expected.push_back(w.get());
    for (QWidget* w : testwindows::TopLevelsInOrder())
        if (std::any_of(made.begin(), made.end(), [w](const auto& m) { return m.get() == w; }))
            ours.push_back(w);
    EXPECT_EQ(ours, expected);
}
