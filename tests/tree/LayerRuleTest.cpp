#include "tree/FakeTree.h"
#include "tree/LayerRule.h"
#include "tree/ProjectTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using treetest::ProjectRoot;

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Whether one of a check's messages begins with `head` (a file, or a file and its line).
::testing::AssertionResult Names(const std::vector<std::string>& messages, const std::string& head)
{
    if (std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.rfind(head, 0) == 0; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no message names " << head << ":\n" << Lines(messages);
}

// A file of a fake tree that makes one include, and whether the layer rule refuses it.
struct IncludeCase {
    const char* file;
    const char* include;
    bool refused;
};

// Writes each case's file into the tree and runs the rule over it: each case is refused, or not,
// as it says. The rule's messages, for what a test checks besides.
std::vector<std::string> ExpectRefusedAsTheCasesSay(const FakeTree& t, std::initializer_list<IncludeCase> cases)
{
    for (const IncludeCase& c : cases)
        t.Write(c.file, std::string("#include \"") + c.include + "\"\n");
    const std::vector<std::string> problems = tree::UpwardIncludes(t.Root());
    for (const IncludeCase& c : cases)
        EXPECT_EQ(bool(Names(problems, std::string(c.file) + ":1 ")), c.refused) << c.file << " including " << c.include << "\n"
                                                                               << Lines(problems);
    return problems;
}

} // namespace

TEST(LayerRule, NoIncludeReachesALayerItDoesNotDependOn)
{
    ASSERT_GE(tree::Layers(ProjectRoot()).size(), 10u) << "the map's table of layers was not read";
    const auto problems = tree::UpwardIncludes(ProjectRoot());
    EXPECT_TRUE(problems.empty()) << "includes of layers their own does not depend on (docs/architecture.md, "
                                     "\"Layers, bottom up\", the column \"depends on\"):\n"
                                  << Lines(problems);
}

TEST(LayerRule, EverySourceStandsInAFolderOfTheMap)
{
    const auto problems = tree::SourcesOffTheMap(ProjectRoot());
    EXPECT_TRUE(problems.empty()) << "sources the layer rule does not read (add their folder to the map's table, or "
                                     "move them):\n"
                                  << Lines(problems);
}

TEST(LayerRule, OnlyWhatTheMapAllowsIncludesQt)
{
    const auto problems = tree::UnmappedQtIncludes(ProjectRoot());
    EXPECT_TRUE(problems.empty()) << "Qt includes the map does not allow (docs/architecture.md: \"Qt in the toolkit\" "
                                     "for a toolkit unit, the column \"depends on\" for any other folder):\n"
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
                  "which reaches toolkit/grid through toolkit/grid/Local.h: a layer it does not depend on",
                  "toolkit/core/Angled.cpp:2 (toolkit/core) includes toolkit/grid/Grid.h (toolkit/grid): a layer it does not depend on",
                  "toolkit/core/Angled.cpp:3 (toolkit/core) includes toolkit/grid/Local.h (toolkit/grid): a layer it does not depend on",
                  "toolkit/core/Tested.cpp:1 (toolkit/core) includes tests/toolkit/core/Support.h (the tests of "
                  "toolkit/core): a layer it does not depend on",
                  "toolkit/core/Up.cpp:2 (toolkit/core) includes toolkit/grid/Grid.h (toolkit/grid): a layer it does not depend on"}));
}

// Every spelling of a directive the compilers build as an include counts: the digraph of #, GCC's
// include_next and import.
TEST(LayerRule, ReadsEverySpellingOfAnInclude)
{
    FakeTree t;
    t.Write("docs/architecture.md", FakeMap());
    t.Write("toolkit/grid/Grid.h", "#pragma once\n");
    t.Write("toolkit/core/Up.cpp", "%:include \"toolkit/grid/Grid.h\"\n%: include <QUrl>\n#include_next \"toolkit/grid/Grid.h\"\n"
                                   "# import \"toolkit/grid/Grid.h\"\nint x = 5 % 2;\n#includes \"toolkit/grid/Grid.h\"\n");

    EXPECT_EQ(tree::UpwardIncludes(t.Root()),
              (std::vector<std::string>{"toolkit/core/Up.cpp:1 (toolkit/core) includes toolkit/grid/Grid.h (toolkit/grid): a layer it does not depend on",
                                        "toolkit/core/Up.cpp:3 (toolkit/core) includes toolkit/grid/Grid.h (toolkit/grid): a layer it does not depend on",
                                        "toolkit/core/Up.cpp:4 (toolkit/core) includes toolkit/grid/Grid.h (toolkit/grid): a layer it does not depend on"}));
    EXPECT_EQ(tree::UnmappedQtIncludes(t.Root()),
              (std::vector<std::string>{"toolkit/core/Up.cpp:2 includes <QUrl>, and docs/architecture.md (\"Qt in the toolkit\") names no unit Up"}));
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

// A map with layers side by side and an engine that stands on nothing of the project.
const char* GraphMap()
{
    return R"(# Architecture

## Layers, bottom up

| folder | owns | depends on | page |
|---|---|---|---|
| `platform/rtl` | run-time library | Qt Core | [p.md](p.md) |
| `toolkit/core` | the foundation | rtl | [c.md](c.md) |
| `toolkit/data` | records | core | [d.md](d.md) |
| `toolkit/controls` | controls | core | [k.md](k.md) |
| `meter` | the engine; plain C++, no Qt | mdbtools | [m.md](m.md) |
| `console` | the program | meter, Qt Widgets, the toolkit (`console/Units.cpp`) | [o.md](o.md) |

### Qt in the toolkit

| units | Qt | why |
|---|---|---|
)";
}

// Each case: a file, the include it makes, and whether the rule refuses it.
TEST(LayerRule, ReadsTheMapsDependsOnAsAGraph)
{
    FakeTree t;
    t.Write("docs/architecture.md", GraphMap());
    for (const char* header : {"platform/rtl/R.h", "toolkit/core/C.h", "toolkit/data/D.h", "toolkit/controls/K.h", "meter/M.h",
                               "console/O.h", "tests/toolkit/data/DSupport.h", "tests/toolkit/lifetime/LSupport.h"})
        t.Write(header, "#pragma once\n");
    // Includes an #if 0 leaves out do not count; those of its #else do.
    t.Write("meter/M3.cpp", "#if 0\n#include \"console/O.h\"\n#if X\n#endif\n#elif 1\n#include \"toolkit/core/C.h\"\n#endif\n"
                            "#if 0 // not built\n#include \"console/O.h\"\n#endif\n");
    const std::vector<std::string> problems = ExpectRefusedAsTheCasesSay(t, {
        {"toolkit/data/D1.cpp", "platform/rtl/R.h", false},              // through core
        {"toolkit/controls/K1.cpp", "toolkit/data/D.h", true},           // side by side
        {"meter/M1.cpp", "toolkit/core/C.h", true},                      // the engine stands on nothing
        {"meter/M2.cpp", "platform/rtl/R.h", true},
        {"console/O1.cpp", "toolkit/data/D.h", false},                   // "the toolkit"
        {"console/O2.cpp", "meter/M.h", false},
        {"tests/meter/MTest.cpp", "toolkit/core/C.h", true},             // a layer's tests stand on what it does
        {"tests/toolkit/lifetime/L1.cpp", "toolkit/controls/K.h", false},  // tests of the whole toolkit
        {"tests/toolkit/lifetime/L2.cpp", "console/O.h", true},
        {"tests/toolkit/lifetime/L3.cpp", "tests/toolkit/data/DSupport.h", false},
        {"tests/toolkit/data/D2Test.cpp", "tests/toolkit/lifetime/LSupport.h", true},
        {"tests/gallery/G.cpp", "console/O.h", false},                   // mirrors no layer: above all
    });
    EXPECT_EQ(std::count_if(problems.begin(), problems.end(), [](const std::string& p) { return p.rfind("meter/M3.cpp:", 0) == 0; }), 1)
        << Lines(problems);
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "meter/M3.cpp:6 (meter) includes toolkit/core/C.h (toolkit/core): a layer it does not depend on"),
              problems.end())
        << Lines(problems);
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "tests/toolkit/data/D2Test.cpp:1 (the tests of toolkit/data) includes tests/toolkit/lifetime/LSupport.h "
                        "(the tests of toolkit/data and toolkit/controls): a layer it does not depend on"),
              problems.end())
        << Lines(problems);
}

TEST(LayerRule, FindsQtWhereNoRowOnTheWayNamesIt)
{
    FakeTree t;
    t.Write("docs/architecture.md", GraphMap());
    t.Write("meter/FMeter.cpp", "#include <string>\n#include <QString>\n");
    t.Write("tests/meter/FMeterTest.cpp", "#include <QtCore/QByteArray>\n");
    t.Write("console/Main.cpp", "#include <QWidget>\n");
    t.Write("platform/rtl/Strings.cpp", "#include <QString>\n");
    t.Write("tests/toolkit/data/DTest.cpp", "#include <QTest>\n");

    EXPECT_EQ(tree::UnmappedQtIncludes(t.Root()),
              (std::vector<std::string>{
                  "meter/FMeter.cpp:2 includes <QString>, and the map's \"depends on\" of meter names no Qt",
                  "tests/meter/FMeterTest.cpp:1 includes <QtCore/QByteArray>, and the map's \"depends on\" of the tests of meter "
                  "names no Qt"}));
}

// A source in a folder the map does not name would escape the rule; build trees and git's own
// store are no sources.
TEST(LayerRule, NamesSourcesInNoFolderOfTheMap)
{
    FakeTree t;
    t.Write("docs/architecture.md", GraphMap());
    t.Write("toolkit/core/cxGeometry.cpp", "#include \"toolkit/util/Helper.h\"\n");
    t.Write("toolkit/util/Helper.h", "#include \"console/O.h\"\n");
    t.Write("meter/demo/meter_demo.cpp", "");
    t.Write("scripts/tool.cpp", "");
    t.Write("bench/b.cpp", "");
    t.Write("build-x/CMakeCache.txt", "");
    t.Write("build-x/moc_x.cpp", "");
    t.Write("elsewhere/b/CMakeCache.txt", "");
    t.Write("elsewhere/b/gen.cpp", "");
    t.Write(".git/hooks/pre-commit.c", "");
    t.Write(".ci/x.cpp", "");

    EXPECT_EQ(tree::SourcesOffTheMap(t.Root()),
              (std::vector<std::string>{
                  ".ci/x.cpp: in no folder of docs/architecture.md's table of layers, nor under tests, bench or fuzz",
                  "scripts/tool.cpp: in no folder of docs/architecture.md's table of layers, nor under tests, bench or fuzz",
                  "toolkit/util/Helper.h: in no folder of docs/architecture.md's table of layers, nor under tests, bench or fuzz"}));
}

// The project's own map, read as the rule reads it, at the boundaries it exists to hold: the
// meter stands on nothing of the project, the names' reader on the meter alone, the toolkit and
// its tests below the console; the console stands on all of them.
TEST(LayerRule, TheProjectsMapHoldsTheMeterAndTheToolkitBelowTheConsole)
{
    FakeTree t;
    t.Write("docs/architecture.md", tree::ReadText(ProjectRoot() / "docs" / "architecture.md"));
    for (const char* header : {"platform/rtl/R.h", "toolkit/core/C.h", "toolkit/grid/G.h", "meter/M.h", "idnames/I.h",
                               "console/O.h", "tests/toolkit/lifetime/LSupport.h"})
        t.Write(header, "#pragma once\n");
    ExpectRefusedAsTheCasesSay(t, {
        {"meter/M1.cpp", "platform/rtl/R.h", true},
        {"meter/M2.cpp", "toolkit/grid/G.h", true},
        {"meter/M3.cpp", "idnames/I.h", true},
        {"meter/M4.cpp", "console/O.h", true},
        {"idnames/I1.cpp", "meter/M.h", false},
        {"idnames/I2.cpp", "platform/rtl/R.h", true},
        {"idnames/I3.cpp", "console/O.h", true},
        {"toolkit/core/C1.cpp", "meter/M.h", true},
        {"toolkit/grid/G1.cpp", "console/O.h", true},
        {"toolkit/grid/G2.cpp", "idnames/I.h", true},
        {"toolkit/grid/G3.cpp", "tests/toolkit/lifetime/LSupport.h", true},
        {"console/O1.cpp", "meter/M.h", false},
        {"console/O2.cpp", "idnames/I.h", false},
        {"console/O3.cpp", "toolkit/grid/G.h", false},
        {"console/O4.cpp", "platform/rtl/R.h", false},
        {"tests/meter/MTest.cpp", "idnames/I.h", true},
        {"tests/meter/M2Test.cpp", "platform/rtl/R.h", true},
        {"tests/toolkit/lifetime/L1.cpp", "console/O.h", true},
        {"tests/toolkit/grid/GTest.cpp", "console/O.h", true},
        {"tests/toolkit/grid/G2Test.cpp", "tests/toolkit/lifetime/LSupport.h", false},
        {"tests/toolkit/core/CTest.cpp", "tests/toolkit/lifetime/LSupport.h", true},
        {"tests/console/OTest.cpp", "tests/toolkit/lifetime/LSupport.h", false},
        {"tests/console/O2Test.cpp", "idnames/I.h", false},
    });
    // Qt: the meter, the names' reader and the meter's tests include none; the console may.
    t.Write("meter/Q.cpp", "#include <QString>\n");
    t.Write("idnames/Q.cpp", "#include <QtCore/QString>\n");
    t.Write("tests/meter/QTest.cpp", "#include <QByteArray>\n");
    t.Write("console/Q.cpp", "#include <QWidget>\n");
    const std::vector<std::string> qt = tree::UnmappedQtIncludes(t.Root());
    for (const char* file : {"meter/Q.cpp:1 ", "idnames/Q.cpp:1 ", "tests/meter/QTest.cpp:1 "})
        EXPECT_TRUE(Names(qt, file));
    EXPECT_FALSE(Names(qt, "console/")) << Lines(qt);
}

// Roads to the same includes the rule should see: Qt by its lower-case headers, a production
// source that includes the shared test headers, and sources the scan of the tree passes over
// (another extension, a folder whose name begins like a build tree's, a folder whose name begins
// with a dot, at the top or inside a layer).
TEST(LayerRule, SeesQtAndTestHeadersByEveryNameAndEverySourceOffTheMap)
{
    FakeTree t;
    t.Write("docs/architecture.md", GraphMap());
    t.Write("meter/FMeter.cpp", "#include <qstring.h>\n");
    t.Write("toolkit/core/cxUtils.cpp", "#include <qglobal.h>\n");
    t.Write("meter/FVersioned.cpp", "#include <qt6/QtCore/QString>\n");
    t.Write("toolkit/core/cxVersioned.cpp", "#include \"qt6/QtCore/qstring.h\"\n");
    const std::vector<std::string> qt = tree::UnmappedQtIncludes(t.Root());
    for (const char* file : {"meter/FMeter.cpp:1 ", "toolkit/core/cxUtils.cpp:1 "})
        EXPECT_TRUE(Names(qt, file)) << "a Qt header included by its lower-case name";
    for (const char* file : {"meter/FVersioned.cpp:1 ", "toolkit/core/cxVersioned.cpp:1 "})
        EXPECT_TRUE(Names(qt, file)) << "a Qt header included under the folder of Qt's version";

    t.Write("tests/common/Plain.h", "#pragma once\n#include <string>\n");
    t.Write("toolkit/core/cxPaths.cpp", "#include \"tests/common/Plain.h\"\n");
    t.Write("meter/FPaths.cpp", "#include \"tests/common/Plain.h\"\n");
    const std::vector<std::string> up = tree::UpwardIncludes(t.Root());
    for (const char* file : {"toolkit/core/cxPaths.cpp:1 ", "meter/FPaths.cpp:1 "})
        EXPECT_TRUE(Names(up, file)) << "a source of a layer includes a test header";

    t.Write("toolkit/util/Helper.hpp", "#pragma once\n#include \"console/O.h\"\n");
    t.Write("buildinfo/Version.h", "#pragma once\n");
    t.Write("toolkit/util/Upper.CPP", "#include \"console/O.h\"\n");
    t.Write(".ci/Probe.cpp", "#include \"console/O.h\"\n");
    t.Write(".tools/gen/Table.h", "#pragma once\n");
    const std::vector<std::string> off = tree::SourcesOffTheMap(t.Root());
    for (const char* file : {"toolkit/util/Helper.hpp:", "buildinfo/Version.h:", "toolkit/util/Upper.CPP:", ".ci/Probe.cpp:",
                             ".tools/gen/Table.h:"})
        EXPECT_TRUE(Names(off, file)) << "a file of code in no folder of the map";

    // Inside a layer a folder whose name begins with a dot is the layer's.
    t.Write("console/O.h", "#pragma once\n");
    t.Write("toolkit/core/.generated/cxTable.cpp", "#include \"console/O.h\"\n");
    EXPECT_TRUE(Names(tree::UpwardIncludes(t.Root()), "toolkit/core/.generated/cxTable.cpp:1 "))
        << "a source of a layer in a folder whose name begins with a dot";
}

// Includes the compiler follows by other spellings: Qt by a quoted name (found through the same
// include path), a header named by a macro, an include split over a line splice, and a file of
// another extension (.inl, .def) that a source includes and that includes a layer above.
TEST(LayerRule, SeesIncludesTheCompilerFollowsByEverySpelling)
{
    FakeTree t;
    t.Write("docs/architecture.md", FakeMap());
    t.Write("toolkit/grid/Grid.h", "#pragma once\n");
    t.Write("toolkit/grid/cxGrid.cpp", "#include \"QUrl\"\n");
    t.Write("toolkit/core/Macro.cpp", "#define GRID_HEADER \"toolkit/grid/Grid.h\"\n#include GRID_HEADER\n");
    t.Write("toolkit/core/Splice.cpp", "#include \\\n  \"toolkit/grid/Grid.h\"\n");
    t.Write("toolkit/core/Inline.inl", "#include \"toolkit/grid/Grid.h\"\n");
    t.Write("toolkit/core/Inline.cpp", "#include \"toolkit/core/Inline.inl\"\n");
    t.Write("toolkit/core/Table.def", "#include \"toolkit/grid/Grid.h\"\n");
    t.Write("toolkit/core/Table.cpp", "#include \"Table.def\"\n");

    const std::vector<std::string> qt = tree::UnmappedQtIncludes(t.Root());
    EXPECT_TRUE(Names(qt, "toolkit/grid/cxGrid.cpp:1 ")) << "Qt included by a quoted name";
    const std::vector<std::string> up = tree::UpwardIncludes(t.Root());
    for (const char* file : {"toolkit/core/Macro.cpp:", "toolkit/core/Splice.cpp:", "toolkit/core/Inline.", "toolkit/core/Table."})
        EXPECT_TRUE(Names(up, file)) << file << " reaches toolkit/grid, a layer above";
}

// The meter's tests stand on the meter alone: Qt reached through a shared test header counts as
// Qt included (the layer rule follows the same header to the layers it reaches), and the sources
// of tests/common that every test program links, the meter's among them, stand on no layer above.
TEST(LayerRule, TheMetersTestsReachNoQtNorLayerThroughTheSharedTestCode)
{
    FakeTree t;
    t.Write("docs/architecture.md", tree::ReadText(ProjectRoot() / "docs" / "architecture.md"));
    t.Write("meter/FMeter.h", "#pragma once\n");
    t.Write("platform/rtl/Event.h", "#pragma once\n");
    t.Write("tests/common/Waits.h", "#pragma once\n#include <QCoreApplication>\n");
    t.Write("tests/meter/FMeterWaitTest.cpp", "#include \"meter/FMeter.h\"\n#include \"common/Waits.h\"\n");
    t.Write("tests/common/SeededWalk.cpp", "#include \"platform/rtl/Event.h\"\n");

    const std::vector<std::string> qt = tree::UnmappedQtIncludes(t.Root());
    EXPECT_TRUE(Names(qt, "tests/meter/FMeterWaitTest.cpp:2")) << "the meter's test includes Qt through tests/common/Waits.h";
    const std::vector<std::string> up = tree::UpwardIncludes(t.Root());
    EXPECT_TRUE(Names(up, "tests/common/SeededWalk.cpp:1"))
        << "a source every test program links, meter_tests among them, includes the platform";
}
