#include "tree/ProjectTree.h"
#include "tree/TreeScan.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// A variable a file reads from the environment by itself: where the read stands and the name.
struct EnvRead {
    int line;
    std::string name;
};

// The name a run of string literals side by side spells ("FIELD_" "UNDO_X" is FIELD_UNDO_X).
std::string Spelled(const std::string& literals)
{
    std::string name;
    for (char c : literals)
        if (tree::IsNameChar(c))
            name += c;
    return name;
}

// Every variable a file reads from the environment by its name, through getenv or Qt's calls (the
// name written out, in pieces side by side, by a named constant or by a macro) or from Qt's copy
// of the environment. Both checks below read the environment's reads through this one reading,
// so a spelling one of them sees the other sees too.
std::vector<EnvRead> EnvReads(const tree::CodeFile& f)
{
    // A read names one of these (qgetenv too) or Qt's copy of the environment: the patterns run
    // over the few files that do.
    if (f.text.find("getenv") == std::string::npos && f.text.find("qEnvironmentVariable") == std::string::npos &&
        f.text.find("QProcessEnvironment") == std::string::npos)
        return {};
    static const std::regex named(R"((getenv|qEnvironmentVariable\w*|qgetenv)\s*\(\s*((?:"\w*"\s*)+))");
    static const std::regex byConstant(R"((getenv|qEnvironmentVariable\w*|qgetenv)\s*\(\s*([A-Za-z_]\w*)\s*[,)])");
    static const std::regex fromQt(R"(\.\s*value\s*\(\s*((?:"\w*"\s*)+))");
    // Comments and what #if 0 leaves out say nothing; a macro stands for its text where it is used.
    const std::string code = tree::ExpandedMacros(tree::BlankDisabled(tree::Blank(tree::JoinedSplices(f.text), true)));
    std::vector<EnvRead> reads;
    for (std::sregex_iterator it(code.begin(), code.end(), named), end; it != end; ++it)
        reads.push_back({tree::LineOf(code, std::size_t(it->position())), Spelled((*it)[2].str())});
    for (std::sregex_iterator it(code.begin(), code.end(), byConstant), end; it != end; ++it) {
        const std::string constant = (*it)[2].str();
        const std::regex defined(R"re(\b)re" + constant + R"re(\b\s*(?:\[\s*\])?\s*(?:=|\{)\s*((?:"\w*"\s*)+))re");
        std::smatch text;
        if (std::regex_search(code, text, defined))
            reads.push_back({tree::LineOf(code, std::size_t(it->position())), Spelled(text[1].str())});
    }
    if (code.find("QProcessEnvironment") != std::string::npos)
        for (std::sregex_iterator it(code.begin(), code.end(), fromQt), end; it != end; ++it)
            reads.push_back({tree::LineOf(code, std::size_t(it->position())), Spelled((*it)[1].str())});
    return reads;
}

// The reads of a file whose name `wanted` takes, one "path:line reads NAME" a line.
std::string ReadsOf(const tree::CodeFile& f, const std::function<bool(const std::string&)>& wanted)
{
    std::string found;
    for (const EnvRead& r : EnvReads(f))
        if (wanted(r.name))
            found += f.path + ":" + std::to_string(r.line) + " reads " + r.name + "\n";
    return found;
}

// The seeds a file reads from the environment by itself.
std::string OwnSeedReads(const tree::CodeFile& f)
{
    return ReadsOf(f, [](const std::string& name) { return name.find("SEED") != std::string::npos; });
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
// through the walk (`Setting`).
std::string WalkVariablesReadByHand(const tree::CodeFile& f, const std::set<std::string>& walks)
{
    return ReadsOf(f, [&walks](const std::string& name) {
        for (const std::string& w : walks)
            if (name.rfind(w + "_", 0) == 0)
                return true;
        return false;
    });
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
                              {"constexpr const char* kRounds = \"FIELD_UNDO_ROUNDS\";\nconst char* n = std::getenv(kRounds);", true},
                              {"#define ACTIONS_VAR \"MONKEY_ACTIONS\"\nauto s = qgetenv(ACTIONS_VAR);", true},
                              {"#include <QProcessEnvironment>\nauto s = QProcessEnvironment::systemEnvironment().value(\"MONKEY_ACTIONS\");", true},
                              {"const char* n = std::getenv(\"MONKEY_\" \"ACTIONS\");", true},
                              {"// std::getenv(\"MONKEY_ACTIONS\") was read here once", false},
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
