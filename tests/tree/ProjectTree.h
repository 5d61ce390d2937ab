#pragma once
// What the tests of the tree checks share: the project's own root, the files of its tests read
// once for every check of the program that reads them, and the test of a check over a table of
// spellings it finds or leaves.
#include "tree/TreeScan.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>
#include "tests/common/TestPaths.h"

namespace treetest {

inline tree::fs::path ProjectRoot() { return tree::fs::path(testpaths::TestsDir()).parent_path(); }

// The files of code of the project's tests, read once for all the checks that read them.
inline const std::vector<tree::CodeFile>& TestFiles()
{
    static const std::vector<tree::CodeFile> files = tree::CodeFiles(ProjectRoot(), {"tests"});
    return files;
}

// What a check finds in the files of the tests that it reads (`reads`; every one when empty), one
// finding a line.
inline std::string FoundInTests(const std::function<std::string(const tree::CodeFile&)>& find,
                                const std::function<bool(const tree::CodeFile&)>& reads = {})
{
    std::string found;
    for (const tree::CodeFile& f : TestFiles())
        if (!reads || reads(f))
            found += find(f);
    return found;
}

// A text of code, and whether a check finds something in it.
struct Spelling {
    const char* code;
    bool found;
};
// The check run on each spelling as a file of the tests at `path`.
inline void ExpectFinds(const std::function<std::string(const tree::CodeFile&)>& find, std::initializer_list<Spelling> spellings,
                        const std::string& path = "tests/toolkit/ATest.cpp")
{
    for (const Spelling& s : spellings)
        EXPECT_EQ(find({path, s.code}).empty(), !s.found) << s.code;
}

} // namespace treetest
