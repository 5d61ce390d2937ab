#include "tree/TreeScan.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include "tests/common/TestPaths.h"

// A seeded walk of the tests takes its seeds through the one harness (tests/common/SeededWalk.h:
// NAME_SEEDS, NAME_SECONDS, NAME_TRACE), so that scripts/walk finds it and a failure replays one
// way; a test reading a seed of its own from the environment is a walk the script cannot run.
TEST(WalkSeeds, NoTestReadsASeedOfItsOwnFromTheEnvironment)
{
    const tree::fs::path root = tree::fs::path(testpaths::TestsDir()).parent_path();
    const std::regex own(R"((getenv|qEnvironmentVariable\w*|qgetenv)\s*\(\s*"(\w*SEEDS?\w*)\")");
    std::string found;
    for (const tree::CodeFile& f : tree::CodeFiles(root, {"tests"})) {
        if (f.path.rfind("tests/common/SeededWalk", 0) == 0)
            continue;
        for (std::sregex_iterator it(f.text.begin(), f.text.end(), own), end; it != end; ++it)
            found += f.path + ":" + std::to_string(tree::LineOf(f.text, std::size_t(it->position()))) + " reads " + (*it)[2].str() + "\n";
    }
    EXPECT_TRUE(found.empty()) << "seeded walks outside the harness:\n" << found;
}

// The build page's table of walks names every walk of the tests, and only those: a walk without a
// row is one nobody knows to run for minutes with fresh seeds.
TEST(WalkSeeds, TheBuildPageListsEveryWalk)
{
    const tree::fs::path root = tree::fs::path(testpaths::TestsDir()).parent_path();
    const std::regex made(R"(walk::Walk\s+\w+\s*\(\s*"(\w+)\")");
    std::set<std::string> walks;
    for (const tree::CodeFile& f : tree::CodeFiles(root, {"tests"})) {
        if (f.path.rfind("tests/common/SeededWalk", 0) == 0)
            continue;   // the harness's own tests' walks
        for (std::sregex_iterator it(f.text.begin(), f.text.end(), made), end; it != end; ++it)
            walks.insert((*it)[1].str());
    }
    ASSERT_GE(walks.size(), 5u) << "the walks of the tests were not found";
    std::set<std::string> rows;
    for (const auto& cells : tree::SectionTable(tree::ReadText(root / "docs" / "build.md"), "## Seeded walks"))
        if (!cells.empty())
            for (const std::string& name : tree::BacktickSpans(cells[0]))
                rows.insert(name);
    std::string missing, stale;
    for (const std::string& w : walks)
        if (!rows.count(w))
            missing += " " + w;
    for (const std::string& r : rows)
        if (!walks.count(r))
            stale += " " + r;
    EXPECT_TRUE(missing.empty()) << "walks with no row in docs/build.md (\"Seeded walks\"):" << missing;
    EXPECT_TRUE(stale.empty()) << "rows of docs/build.md (\"Seeded walks\") that name no walk:" << stale;
}
