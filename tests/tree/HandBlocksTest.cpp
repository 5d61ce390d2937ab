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
        // Repeated only on the other way a failure takes.
        {"try { Work(); } catch (...) { Abandon(); throw; }\nif (failed) { Abandon(); std::rethrow_exception(failed); }", ""},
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

// The spellings of one hand-written undo that the check reads as the same step: the exception
// handed on by std::rethrow_exception, the step through this-> or (*this)., a step as an if's or a
// return's, the try inside a do loop, a step after a nested block of the code after it.
TEST(HandBlocks, FindsTheUndoWhateverItsSpelling)
{
    const char* cases[] = {
        "try { Work(); } catch (...) { EndUpdate(); std::rethrow_exception(std::current_exception()); } EndUpdate();",
        "try { Work(); } catch (...) { this->EndUpdate(); throw; } EndUpdate();",
        "try { Work(); } catch (...) { EndUpdate(); throw; } (*this).EndUpdate();",
        "try { Work(); } catch (...) { if (grid_) grid_->EndUpdate(); throw; }\nif (grid_) grid_->EndUpdate();",
        "bool F() {\n  try { Work(); } catch (...) { Unlock(); throw; }\n  return Unlock();\n}",
        "do {\n  try { Pass(); } catch (...) { --depth_; throw; }\n} while (More());\n--depth_;",
        "try { Work(); } catch (...) { busy_ = false; throw; }\nif (ok) {\n  busy_ = false;\n}",
    };
    for (const char* code : cases)
        EXPECT_EQ(tree::HandBlocksIn({"toolkit/grid/A.cpp", code}).size(), 1u) << code;
}

// A step undone by hand on both ways out, beside what only a failure does or written where the
// check does not look: a failure's own step (putting back what was read, a row index) before the
// repeated one, the repeat after the plain block that holds the try, the repeat as the try's last
// statement, the repeat checked after the block. Each still ends an update or a state twice by hand.
TEST(HandBlocks, FindsTheUndoBesideAFailuresOwnStepsAndOutsideTheTrysBlock)
{
    const char* cases[] = {
        "try { Read(stream); } catch (...) {\n  Restore(saved);\n  EndUpdate();\n  throw;\n}\nEndUpdate();",
        "try { Sort(); } catch (...) { keys_.Clear(); EndHandleCache(); Unprepare(); throw; }\nEndHandleCache();\nUnprepare();",
        "{\n  const Hidden hidden;\n  try { Hide(); } catch (...) { if (wasActive) ActivateBack(); throw; }\n}\nif (wasActive) ActivateBack();",
        "try {\n  Remove(item);\n  EndUpdate();\n} catch (...) {\n  EndUpdate();\n  throw;\n}",
        "try { fill(graphics); } catch (...) { DeleteGraphics(graphics); throw; }\nCheck(DeleteGraphics(graphics));",
    };
    for (const char* code : cases)
        EXPECT_EQ(tree::HandBlocksIn({"toolkit/grid/A.cpp", code}).size(), 1u) << code;
}
