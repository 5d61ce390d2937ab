#pragma once
// What the filter builder's dialog leaves after its Open was given a file it cannot read, and
// what the program's own LoadFromFile of the same path does: for the tests of the files a user
// may pick by mistake.
#include "FilterBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fbtest {

// The dialog's Open, just given `path`, refused it with one message (of those `shown`), its two
// rows of conditions and its `title` as they were; the program's LoadFromFile of the path then
// raises and keeps the rows too.
inline void ExpectOpenRefused(TfmFilterControlDialog* d, const std::string& path, const std::string& title,
                              const std::vector<std::string>& shown)
{
    EXPECT_EQ(shown.size(), 1u) << (shown.empty() ? std::string("no message") : shown[0]);
    EXPECT_EQ(d->FilterControl->RowCount(), 2);
    EXPECT_EQ(d->Caption(), title);
    bool raised = false;
    try {
        d->FilterControl->LoadFromFile(path);
    } catch (const Exception&) {
        raised = true;
    }
    EXPECT_TRUE(raised) << "the program's LoadFromFile took it";
    EXPECT_EQ(d->FilterControl->RowCount(), 2);
}

} // namespace fbtest
