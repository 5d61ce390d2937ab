#include "tree/ProjectTree.h"
#include "tree/TreeScan.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

// The seeds a file reads from the environment by itself, one "path:line reads NAME" a line: by
// the variable's name written out, through a named constant whose text names a seed, or from Qt's
// copy of the environment.
std::string OwnSeedReads(const tree::CodeFile& f)
{
    static const std::regex named(R"((getenv|qEnvironmentVariable\w*|qgetenv)\s*\(\s*"(\w*SEEDS?\w*)\")");
    static const std::regex byConstant(R"((getenv|qEnvironmentVariable\w*|qgetenv)\s*\(\s*([A-Za-z_]\w*)\s*[,)])");
    static const std::regex fromQt(R"(\.\s*value\s*\(\s*"(\w*SEEDS?\w*)\")");
    // A read names one of these (qgetenv too) or Qt's copy of the environment: the patterns run
    // over the few files that do.
    if (f.text.find("getenv") == std::string::npos && f.text.find("qEnvironmentVariable") == std::string::npos &&
        f.text.find("QProcessEnvironment") == std::string::npos)
        return {};
    std::string found;
    const auto add = [&](std::ptrdiff_t at, const std::string& name) {
        found += f.path + ":" + std::to_string(tree::LineOf(f.text, std::size_t(at))) + " reads " + name + "\n";
    };
    for (std::sregex_iterator it(f.text.begin(), f.text.end(), named), end; it != end; ++it)
        add(it->position(), (*it)[2].str());
    for (std::sregex_iterator it(f.text.begin(), f.text.end(), byConstant), end; it != end; ++it) {
        const std::string constant = (*it)[2].str();
        const std::regex defined(R"re((?:\b)re" + constant + R"re(\b\s*(?:\[\s*\])?\s*(?:=|\{)\s*|#\s*define\s+)re" +
                                 constant + R"re(\s+)"([^"]*SEED[^"]*)")re");
        std::smatch text;
        if (std::regex_search(f.text, text, defined))
            add(it->position(), constant + " (\"" + text[1].str() + "\")");
    }
    if (f.text.find("QProcessEnvironment") != std::string::npos)
        for (std::sregex_iterator it(f.text.begin(), f.text.end(), fromQt), end; it != end; ++it)
            add(it->position(), (*it)[1].str());
    return found;
}

// The names of the walks the tests make (each `walk::Walk`'s first argument), the harness's own
// tests' left out.
std::set<std::string> WalkNames()
{
    static const std::regex made(R"(walk::Walk\s+\w+\s*\(\s*"(\w+)\")");
    std::set<std::string> walks;
    for (const tree::CodeFile& f : treetest::TestFiles()) {
        if (f.path.rfind("tests/common/SeededWalk", 0) == 0 || f.text.find("walk::Walk") == std::string::npos)
            continue;
        for (std::sregex_iterator it(f.text.begin(), f.text.end(), made), end; it != end; ++it)
            walks.insert((*it)[1].str());
    }
    return walks;
}

// The variables under a walk's prefix that a file reads from the environment by itself, not
// through the walk (`Setting`), one "path:line reads NAME" a line.
std::string WalkVariablesReadByHand(const tree::CodeFile& f, const std::set<std::string>& walks)
{
    static const std::regex named(R"((getenv|qEnvironmentVariable\w*|qgetenv)\s*\(\s*"(\w+)\")");
    if (f.text.find("getenv") == std::string::npos && f.text.find("qEnvironmentVariable") == std::string::npos)
        return {};
    std::string found;
    for (std::sregex_iterator it(f.text.begin(), f.text.end(), named), end; it != end; ++it) {
        const std::string name = (*it)[2].str();
        for (const std::string& w : walks)
            if (name.rfind(w + "_", 0) == 0) {
                found += f.path + ":" + std::to_string(tree::LineOf(f.text, std::size_t(it->position()))) + " reads " + name + "\n";
                break;
            }
    }
    return found;
}

} // namespace

// A seeded walk of the tests takes its seeds through the one harness (tests/common/SeededWalk.h:
// NAME_SEEDS, NAME_SECONDS, NAME_TRACE), so that scripts/walk finds it and a failure replays one
// way; a test reading a seed of its own from the environment is a walk the script cannot run.
TEST(WalkSeeds, NoTestReadsASeedOfItsOwnFromTheEnvironment)
{
    const std::string found =
        treetest::FoundInTests(OwnSeedReads, [](const tree::CodeFile& f) { return f.path.rfind("tests/common/SeededWalk", 0) != 0; });
    EXPECT_TRUE(found.empty()) << "seeded walks outside the harness:\n" << found;
}

// The spellings of a seed read by a test itself, and reads that are no seed's.
TEST(WalkSeeds, FindsASeedReadByEverySpelling)
{
    treetest::ExpectFinds(OwnSeedReads, {
        {"const char* s = std::getenv(\"MONKEY_SEEDS\");", true},
        {"const QString s = qEnvironmentVariable(\"GRID_SEED\", \"1\");", true},
        {"constexpr const char* kSeeds = \"MONKEY_SEEDS\";\nconst char* s = std::getenv(kSeeds);", true},
        {"#define SEEDS_VAR \"WALK_SEEDS\"\nauto s = qgetenv(SEEDS_VAR);", true},
        {"#include <QProcessEnvironment>\nauto s = QProcessEnvironment::systemEnvironment().value(\"ROWS_SEEDS\");", true},
        {"constexpr const char* kHome = \"HOME\";\nconst char* s = std::getenv(kHome);", false},
        {"const char* s = std::getenv(\"QT_QPA_PLATFORM\");", false},
        {"#include <QProcessEnvironment>\nauto s = QProcessEnvironment::systemEnvironment().value(\"PATH\");", false},
    });
}

// A walk's settings (every variable under its prefix) are read through the walk (`Setting`), the
// one reading of them: unset and set empty alike, the prefix spelled once, and each found where the
// walk is, as scripts/walk and the replay line treat them.
TEST(WalkSeeds, NoTestReadsAWalksVariableButThroughTheWalk)
{
    const std::set<std::string> walks = WalkNames();
    ASSERT_GE(walks.size(), 5u) << "the walks of the tests were not found";
    const std::string found = treetest::FoundInTests([&walks](const tree::CodeFile& f) { return WalkVariablesReadByHand(f, walks); },
                                                     [](const tree::CodeFile& f) { return f.path.rfind("tests/common/SeededWalk", 0) != 0; });
    EXPECT_TRUE(found.empty()) << "a walk's variables read by hand (read them with the walk's Setting):\n" << found;
}

TEST(WalkSeeds, FindsAWalksVariableReadByHand)
{
    const std::set<std::string> walks = {"FIELD", "FIELD_UNDO", "MONKEY"};
    treetest::ExpectFinds([&walks](const tree::CodeFile& f) { return WalkVariablesReadByHand(f, walks); },
                          {
                              {"const bool on = qEnvironmentVariableIsSet(\"FIELD_UNDO_NO_UNDO\");", true},
                              {"const char* n = std::getenv(\"MONKEY_ACTIONS\");", true},
                              {"auto s = qgetenv(\"FIELD_SCRIPT\");", true},
                              {"const bool on = !kFieldUndo.Setting(\"NO_UNDO\").empty();", false},
                              {"const char* s = std::getenv(\"LIFETIME_ROWS\");", false},
                              {"const char* s = std::getenv(\"MONKEYS\");", false},
                          });
}

// The build page's table of walks names every walk of the tests, and only those: a walk without a
// row is one nobody knows to run for minutes with fresh seeds.
TEST(WalkSeeds, TheBuildPageListsEveryWalk)
{
    const std::set<std::string> walks = WalkNames();
    ASSERT_GE(walks.size(), 5u) << "the walks of the tests were not found";
    std::set<std::string> rows;
    for (const auto& cells : tree::SectionTable(tree::ReadText(treetest::ProjectRoot() / "docs" / "build.md"), "## Seeded walks"))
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
