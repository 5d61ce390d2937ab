#include "tree/TreeScan.h"

#include <gtest/gtest.h>

#include <regex>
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
