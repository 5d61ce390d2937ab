/*
 * Holds the docs to the code twice: on the project itself, where one missing name fails the test,
 * and on a small temporary tree that mixes names present and absent. Both take their pages from
 * MapPages and pass them to MissingNames with the same root. The second compares the full list, so
 * a false alarm fails it as surely as a miss.
 */
#include "tree/DocsMap.h"
#include "tree/FakeTree.h"
#include "tree/ProjectTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using treetest::ProjectRoot;

TEST(DocsMap, EveryNameTheMapAndItsLayerPagesGiveIsInTheCode)
{
    const auto pages = tree::MapPages(ProjectRoot());
    // Stops here on a short list: with no pages the loop below would find no problem and the test
    // would pass.
    ASSERT_GE(pages.size(), 8u) << "the map's table of layers was not read";
    std::string missing;
    for (const std::string& problem : tree::MissingNames(ProjectRoot(), pages))
        missing += problem + "\n";
    EXPECT_TRUE(missing.empty()) << "names in backticks that the code lacks (mend the page, or the code):\n"
                                 << missing;
}

// What the check finds on the pages of a small tree.
TEST(DocsMap, FindsTheNamesTheCodeLacks)
{
    FakeTree t;
    t.Write("docs/architecture.md", std::string(FakeMap()) + R"(
1. `TA::Run` and `TB::Run` (inherited) → `cx::TA::Walk` → `OnBurst(bytes)` → `SaveFile`; `TPeer::update`.
2. `toolkit/core/cxQt.cpp`, `toolkit/core/cxQt` and `toolkit/grid/cxNone.h/.cpp`; `QImage::save`,
   `QImage::toAce`, `Unit::Initialize`, `TPeer::repaint` and `/dev/ttyS0`.

```
`InAFence::Nothing`
```
)");
    // NotBuiltHere draws no message on a layer page, while cxMissing, shaped like a unit name,
    // does.
    t.Write("docs/core.md", "`cxQt.h/.cpp`, `Grid.h`, `cxQt`, `cxQtPart`, `cxPicture`, `cxMissing`, `NotBuiltHere`, "
                         "`TA::Gone()`\n");
    // Walk stands only in a comment, so it counts as missing; TB::Run is found through the base
    // TA.
    t.Write("toolkit/core/cxQt.h", "namespace cx {\nclass TA {\n    void Run();\n    // Walk\n};\n"
                                   "class TB final : public TA {};\n}\nclass TPeer : public QWidget {};\n");
    t.Write("toolkit/core/cxQt.cpp", "// SaveFile\nvoid Save() { QImage().save(\"cxPicture\"); }\nvoid OnBurst(int);\n"
                                     "void Show(TPeer& p) { p.update(); }\n"
                                     "namespace cxQtPartUnit {}\n");
    t.Write("toolkit/grid/cxNone.h", "#pragma once\n");

    const auto problems = tree::MissingNames(t.Root(), tree::MapPages(t.Root()));
    // grid.md was never written, hence a message without a line number.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "docs/architecture.md:18: `cx::TA::Walk`: TA has no Walk in the code",
                            "docs/architecture.md:18: `SaveFile`: no unit, file or name SaveFile in the code",
                            "docs/architecture.md:19: `toolkit/grid/cxNone.h/.cpp`: no file or folder toolkit/grid/cxNone.cpp",
                            "docs/architecture.md:20: `QImage::toAce`: the code uses no toAce",
                            "docs/architecture.md:20: `TPeer::repaint`: TPeer has no repaint in the code",
                            "docs/core.md:1: `Grid.h`: no file of that name",
                            "docs/core.md:1: `cxMissing`: no unit, file or name cxMissing in the code",
                            "docs/core.md:1: `TA::Gone()`: TA has no Gone in the code",
                            "docs/grid.md: the page is missing"}));
}
