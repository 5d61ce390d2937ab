#include "tree/FakeTree.h"
#include "tree/HandBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/common/TestPaths.h"

namespace {

tree::fs::path ProjectRoot() { return tree::fs::path(testpaths::TestsDir()).parent_path(); }

// The one block the check leaves: rtl::ChangeInUpdate, the helper itself (it stands below the
// scopes that watch an object). Add none.
const std::vector<std::string> helpers = {"platform/rtl/Updates.h: end();"};

} // namespace

TEST(HandBlocks, NoUndoIsWrittenOutOnBothWaysOutOfABlock)
{
    const auto problems = tree::HandWrittenUndoBlocks(ProjectRoot(), helpers);
    std::string text;
    for (const std::string& p : problems)
        text += p + "\n";
    EXPECT_TRUE(text.empty()) << "a step undone by hand on both ways out of a block: write it once with "
                                 "vcl::UndoScope (given vcl::Unwatched() for a step on no object a handler can free), cx::FlagScope, "
                                 "rtl::ChangeInUpdate, rtl::FirstFailure or vcl::CanvasScope "
                                 "(docs/platform.md, \"Lifetime\"):\n"
                              << text;
}

// Which blocks of a small file the check finds.
TEST(HandBlocks, FindsTheUndoWrittenTwice)
{
    struct Case {
        const char* code;
        const char* undo;   // "" when the block is no hand-written undo
    } cases[] = {
        {"try { Work(); } catch (...) { EndUpdate(); throw; } EndUpdate();", "EndUpdate();"},
        {"try {\n  Work();\n} catch (...) {\n  --lock_;\n  busy_ = false;\n  throw;\n}\n--lock_;\nbusy_ = false;\n",
         "--lock_; busy_ = false;"},
        {"try { Work(); } catch ( ... ) { if (grid) grid->EndUpdate(); throw; }\nif (grid)\n  grid->EndUpdate();",
         "if (grid) grid->EndUpdate();"},
        // Undone only when the work fails, or differently afterwards.
        {"try { Work(); } catch (...) { Rollback(); throw; } Commit();", ""},
        {"try { Work(); } catch (...) { throw; } EndUpdate();", ""},
        {"try { Work(); } catch (const E&) { EndUpdate(); throw; } EndUpdate();", ""},
        {"try { Work(); } catch (...) { EndUpdate(); } EndUpdate();", ""},
        // In a comment, or left out by #if 0.
        {"// try { Work(); } catch (...) { EndUpdate(); throw; } EndUpdate();\n", ""},
        {"#if 0\ntry { Work(); } catch (...) { EndUpdate(); throw; } EndUpdate();\n#endif\n", ""},
    };
    for (const Case& c : cases) {
        const auto found = tree::HandBlocksIn({"toolkit/core/A.cpp", c.code});
        if (std::string(c.undo).empty()) {
            EXPECT_TRUE(found.empty()) << c.code;
        } else {
            ASSERT_EQ(found.size(), 1u) << c.code;
            EXPECT_EQ(found[0].undo, c.undo) << c.code;
        }
    }
    // On a tree: the message names the file, the line and the step; a listed block is left out.
    FakeTree t;
    t.Write("docs/architecture.md", FakeMap());
    t.Write("toolkit/core/A.cpp", "void F()\n{\n    try { Work(); } catch (...) { EndUpdate(); throw; }\n    EndUpdate();\n}\n");
    t.Write("tests/toolkit/core/ATest.cpp", "try { Work(); } catch (...) { EndUpdate(); throw; } EndUpdate();");
    EXPECT_EQ(tree::HandWrittenUndoBlocks(t.Root(), {}),
              std::vector<std::string>{"toolkit/core/A.cpp:3: catch (...) { EndUpdate(); throw; } EndUpdate(); written by hand"});
    EXPECT_TRUE(tree::HandWrittenUndoBlocks(t.Root(), {"toolkit/core/A.cpp: EndUpdate();"}).empty());
}

// The same undo written on both ways out of a block, with code between or in another order, or a
// loop's counter taken back after the loop: each is still a step undone by hand.
TEST(HandBlocks, FindsTheUndoWrittenTwiceWithCodeBetween)
{
    const char* cases[] = {
        "try { Work(); } catch (...) { EndUpdate(); throw; }\nInvalidate();\nEndUpdate();",
        "try { Work(); } catch (...) { allowed_ = true; refresh_ = false; throw; }\nallowed_ = true;\nCheck();\nrefresh_ = false;",
        "try { Work(); } catch (...) { a_ = false; EndUpdate(); throw; }\nEndUpdate();\na_ = false;",
        "for (int pass = 1; pass < 3; ++pass) {\n  try { Pass(); } catch (...) { --walks_; throw; }\n}\n--walks_;",
    };
    for (const char* code : cases)
        EXPECT_EQ(tree::HandBlocksIn({"toolkit/grid/A.cpp", code}).size(), 1u) << code;
}
