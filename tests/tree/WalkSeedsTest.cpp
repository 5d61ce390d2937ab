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

// docs/build.md's table of walks is where a developer finds the walks to run fresh seeds of; a
// walk missing there is one nobody runs (the harness's own tests' walks are not walks of the system).
TEST(WalkSeeds, EveryWalkHasARowInTheBuildDocument)
{
    const tree::fs::path root = tree::fs::path(testpaths::TestsDir()).parent_path();
    const std::string doc = tree::ReadText(root / "docs" / "build.md");
    const std::regex walk(R"(walk::Walk\s+\w+\s*\(\s*"(\w+)\")");
    std::string missing;
    for (const tree::CodeFile& f : tree::CodeFiles(root, {"tests"})) {
        for (std::sregex_iterator it(f.text.begin(), f.text.end(), walk), end; it != end; ++it) {
            const std::string name = (*it)[1].str();
            if (name.rfind("WALKTEST_", 0) != 0 && doc.find("| `" + name + "` |") == std::string::npos)
                missing += f.path + ":" + std::to_string(tree::LineOf(f.text, std::size_t(it->position()))) + " " + name + "\n";
        }
    }
    EXPECT_TRUE(missing.empty()) << "walks without a row in docs/build.md:\n" << missing;
}
