#include "tree/FakeTree.h"
#include "tree/LayerRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

tree::fs::path ProjectRoot() { return tree::fs::path(AMMERLIN_TESTS_DIR).parent_path(); }

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

TEST(LayerRule, NoIncludeReachesALayerAbove)
{
    ASSERT_GE(tree::Layers(ProjectRoot()).size(), 10u) << "the map's table of layers was not read";
    const auto problems = tree::UpwardIncludes(ProjectRoot());
    EXPECT_TRUE(problems.empty()) << "includes that reach a layer above their own (docs/architecture.md, "
                                     "\"Layers, bottom up\"):\n"
                                  << Lines(problems);
}

TEST(LayerRule, OnlyTheUnitsOfTheMapsQtTableIncludeQt)
{
    const auto problems = tree::UnmappedQtIncludes(ProjectRoot());
    EXPECT_TRUE(problems.empty()) << "toolkit units that include Qt but are not in docs/architecture.md's "
                                     "\"Qt in the toolkit\":\n"
                                  << Lines(problems);
}

// Which includes of a small tree the check finds, and what it says of them.
TEST(LayerRule, FindsTheIncludesThatReachUp)
{
    FakeTree t;
    t.Write("docs/architecture.md", FakeMap());
    t.Write("toolkit/core/Base.h", "#pragma once\n// #include \"toolkit/grid/Grid.h\" in a comment\n"
                                   "const char* s = R\"(\n#include \"toolkit/grid/Grid.h\"\n)\";\n");
    t.Write("toolkit/core/Up.cpp", "#include \"toolkit/core/Base.h\"\n#include \"toolkit/grid/Grid.h\"\n");
    t.Write("toolkit/core/Angled.cpp", "#include <Base.h>\n#include <toolkit/grid/Grid.h>\n#include \"../grid/Local.h\"\n");
    t.Write("toolkit/grid/Grid.h", "#pragma once\n#include \"toolkit/core/Base.h\"\n#include \"Local.h\"\n");
    t.Write("toolkit/grid/Local.h", "#pragma once\n");
    t.Write("toolkit/core/Tested.cpp", "#  include \"tests/toolkit/core/Support.h\"\n");
    t.Write("tests/toolkit/core/Support.h", "#include \"toolkit/core/Base.h\"\n");
    t.Write("tests/toolkit/core/CoreTest.cpp", "#include \"common/Shared.h\"\n#include \"tests/common/Plain.h\"\n");
    t.Write("tests/toolkit/grid/GridTest.cpp", "#include \"common/Shared.h\"\n#include \"tests/toolkit/core/Support.h\"\n");
    t.Write("tests/common/Shared.h", "#include \"tests/common/Deeper.h\"\n");
    t.Write("tests/common/Deeper.h", "#include \"toolkit/grid/Local.h\"\n");
    t.Write("tests/common/Plain.h", "#include <vector>\n");
    t.Write("bench/grid_bench.cpp", "#include \"toolkit/grid/Grid.h\"\n#include \"tests/toolkit/grid/Support.h\"\n");

    EXPECT_EQ(tree::UpwardIncludes(t.Root()),
              (std::vector<std::string>{
                  "tests/toolkit/core/CoreTest.cpp:1 (the tests of toolkit/core) includes tests/common/Shared.h, "
                  "which reaches toolkit/grid through toolkit/grid/Local.h: a layer above it",
                  "toolkit/core/Angled.cpp:2 (toolkit/core) includes toolkit/grid/Grid.h (toolkit/grid): a layer above it",
                  "toolkit/core/Angled.cpp:3 (toolkit/core) includes toolkit/grid/Local.h (toolkit/grid): a layer above it",
                  "toolkit/core/Tested.cpp:1 (toolkit/core) includes tests/toolkit/core/Support.h (the tests of "
                  "toolkit/core): a layer above it",
                  "toolkit/core/Up.cpp:2 (toolkit/core) includes toolkit/grid/Grid.h (toolkit/grid): a layer above it"}));
}

TEST(LayerRule, FindsQtIncludedByAUnitTheMapDoesNotName)
{
    FakeTree t;
    t.Write("docs/architecture.md", FakeMap());
    t.Write("toolkit/core/cxQt.cpp", "#include <QImage>\n");
    t.Write("toolkit/core/cxQt.h", "#include <QtGui/QImage>\n");
    t.Write("toolkit/grid/cxGrid.cpp", "#include <vector>\n\n#include <QUrl>\n");

    EXPECT_EQ(tree::UnmappedQtIncludes(t.Root()),
              (std::vector<std::string>{"toolkit/grid/cxGrid.cpp:3 includes <QUrl>, and docs/architecture.md (\"Qt in "
                                        "the toolkit\") names no unit cxGrid"}));
}
