#include "tree/FakeTree.h"
#include "tree/HandBlocks.h"
#include "tree/ProjectTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using treetest::ProjectRoot;

// The blocks the check leaves, each with why no helper holds it. Add none without a reason.
const std::vector<std::string> helpers = {
    // rtl::ChangeInUpdate, the helper itself (it stands below the scopes that watch an object).
    "platform/rtl/Updates.h: end();",
    // A modal run's end (TCustomForm::ShowModal): the modal level and the forms it disabled are
    // put back on both ways, then the run is abandoned (the form hidden, the activation given
    // back) on an exception or when putting back failed. While the run's own exception leaves,
    // a failure to put back is dropped, not told through the application's handler as
    // vcl::UndoScope tells it: that would open a box over a run half ended, before the form is
    // hidden, and the exception the caller gets stays the run's own.
    "platform/vcl/Forms.cpp: (void)restore();",
};

// A function whose line 3 undoes a step by hand on both ways out of its block, and what the check
// says of it in a file.
constexpr const char* kBlockOnLine3 = "void F()\n{\n    try { Work(); } catch (...) { EndUpdate(); throw; }\n    EndUpdate();\n}\n";
std::string BlockOnLine3In(const std::string& path)
{
    return path + ":3: catch (...) { EndUpdate(); throw; } EndUpdate(); written by hand";
}

// A block in a layer's file, named by its shape, and the undo the check finds written twice in it.
struct UndoCase {
    const char* shape;
    const char* code;
    const char* undo;   // "" when the block is no hand-written undo
};

// What the check finds in each case's block: no block, or the one with the case's undo.
template <std::size_t N>
void ExpectTheUndos(const UndoCase (&cases)[N])
{
    for (const UndoCase& c : cases) {
        const auto found = tree::HandBlocksIn({"toolkit/grid/A.cpp", c.code});
        if (std::string(c.undo).empty()) {
            EXPECT_TRUE(found.empty()) << c.shape << ":\n" << c.code;
        } else {
            ASSERT_EQ(found.size(), 1u) << c.shape << ":\n" << c.code;
            EXPECT_EQ(found[0].undo, c.undo) << c.shape;
        }
    }
}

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
    t.Write("toolkit/core/A.cpp", kBlockOnLine3);
    t.Write("tests/toolkit/core/ATest.cpp", kBlockOnLine3);
    EXPECT_EQ(tree::HandWrittenUndoBlocks(t.Root(), {}), std::vector<std::string>{BlockOnLine3In("toolkit/core/A.cpp")});
    EXPECT_TRUE(tree::HandWrittenUndoBlocks(t.Root(), {"toolkit/core/A.cpp: EndUpdate();"}).empty());
}

// A typed handler that hands its exception on after the undo is the same block by hand: it undoes
// the step on its own type's way out and on the way that did not fail, and on no other exception.
// A later handler of the same try is another failure's way, not the code after the try.
TEST(HandBlocks, FindsTheUndoInATypedHandler)
{
    const UndoCase cases[] = {
        {"a handler of the standard library's exceptions",
         "try { Work(); } catch (const std::exception&) { EndUpdate(); throw; } EndUpdate();", "EndUpdate();"},
        {"a named exception, handed on by rethrow_exception",
         "try { Work(); } catch (const rtl::Exception& e) {\n  Log(e);\n  --lock_;\n  std::rethrow_exception(std::current_exception());\n}\n"
         "--lock_;",
         "--lock_;"},
        {"a typed handler in a loop, the counter taken back after it",
         "for (auto* r : rows) {\n  try { Paint(r); } catch (std::bad_alloc&) { --depth_; throw; }\n}\n--depth_;", "--depth_;"},
        {"a typed handler and the one for everything, both by hand: one block",
         "try { Work(); } catch (const EReadError&) { EndUpdate(); throw; } catch (...) { EndUpdate(); throw; }\nEndUpdate();",
         "EndUpdate();"},
        {"a typed handler that hands on nothing but the exception",
         "try { Work(); } catch (const EReadError&) { throw; } EndUpdate();", ""},
        {"a typed handler that keeps the exception", "try { Work(); } catch (const EAbort&) { EndUpdate(); } EndUpdate();", ""},
        {"the repeat only in the try's next handler, which keeps its exception",
         "try { Work(); } catch (const EReadError&) { EndUpdate(); throw; } catch (...) { EndUpdate(); }", ""},
        {"the repeat only where another failure is handed on",
         "try { Work(); } catch (const E&) { Abandon(); throw; }\nif (failed) { Abandon(); std::rethrow_exception(failed); }", ""},
    };
    ExpectTheUndos(cases);
    // On a tree, the message names the handler as written.
    FakeTree t;
    t.Write("docs/architecture.md", FakeMap());
    t.Write("toolkit/core/A.cpp",
            "void F()\n{\n    try { Work(); } catch (const std::exception &) { EndUpdate(); throw; }\n    EndUpdate();\n}\n");
    EXPECT_EQ(tree::HandWrittenUndoBlocks(t.Root(), {}),
              std::vector<std::string>{"toolkit/core/A.cpp:3: catch (const std::exception &) { EndUpdate(); throw; } EndUpdate(); "
                                       "written by hand"});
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

// The shapes the folded blocks had before they were written once: the undo kept in a lambda and
// called on both ways, a handler that first tries to put back what was read, a typed handler before
// the one for everything, a text with braces among the handler's steps.
TEST(HandBlocks, FindsTheUndoInTheShapesTheFoldedBlocksHad)
{
    const char* cases[] = {
        "void F() {\n  auto finish = [&] { focusing_ = false; Changed(); };\n  try { Move(); } catch (...) {\n"
        "    index_ = -1;\n    finish();\n    throw;\n  }\n  finish();\n}",
        "void F(TStream* s) {\n  BeginUpdate();\n  try { Read(s); } catch (...) {\n    try { Restore(saved); } catch (...) {\n    }\n"
        "    EndUpdate();\n    throw;\n  }\n  EndUpdate();\n}",
        "void F() {\n  try { Work(); } catch (const rtl::Exception&) { EndUpdate(); throw; } catch (...) { EndUpdate(); throw; }\n"
        "  EndUpdate();\n}",
        "void F() {\n  try { Work(); } catch (...) { Log(\"{ the read failed }\"); EndUpdate(); throw; }\n  EndUpdate();\n}",
    };
    for (const char* code : cases)
        EXPECT_GE(tree::HandBlocksIn({"toolkit/data/A.cpp", code}).size(), 1u) << code;
}

// The same undo on both ways out, as a developer writes it when the try hands a value back or the
// count is tested as it is taken back: the repeat inside the try before its return or the work
// after it, the count's decrement or the undo's failure looked at in the condition after the block, the step braced on one way
// and not on the other, and the try inside an if whose repeat stands after the if.
TEST(HandBlocks, FindsTheUndoRepeatedBeforeTheTrysReturnInAConditionOrAcrossBraces)
{
    const struct {
        const char* shape;
        const char* code;
    } cases[] = {
        {"the repeat inside the try, before the value it hands back",
         "int F() {\n  BeginUpdate();\n  try {\n    const int n = Work();\n    EndUpdate();\n    return n;\n  } catch (...) {\n"
         "    EndUpdate();\n    throw;\n  }\n}"},
        {"the repeat inside the try, before the work after it",
         "void F() {\n  BeginUpdate();\n  try {\n    Work();\n    EndUpdate();\n    Changed();\n  } catch (...) {\n"
         "    EndUpdate();\n    throw;\n  }\n}"},
        {"the decrement in the condition after the block",
         "void F() {\n  ++lock_;\n  try { Work(); } catch (...) { --lock_; throw; }\n  if (--lock_ == 0)\n    Changed();\n}"},
        {"the undo whose failure the code after the block looks at, a modal run's restore",
         "void F() {\n  try { Run(); } catch (...) {\n    (void)restore();\n    abandon();\n    throw;\n  }\n"
         "  if (const std::exception_ptr failed = restore()) {\n    abandon();\n    std::rethrow_exception(failed);\n  }\n}"},
        {"braced in the handler, not after the block",
         "void F() {\n  try { Work(); } catch (...) {\n    if (grid_) {\n      grid_->EndUpdate();\n    }\n    throw;\n  }\n"
         "  if (grid_)\n    grid_->EndUpdate();\n}"},
        {"not braced in the handler, braced after the block",
         "void F() {\n  try { Work(); } catch (...) {\n    if (grid_)\n      grid_->EndUpdate();\n    throw;\n  }\n"
         "  if (grid_) {\n    grid_->EndUpdate();\n  }\n}"},
        {"the try inside an if, the repeat after the if",
         "void F(TStream* stream) {\n  BeginUpdate();\n  if (stream) {\n    try { Read(stream); } catch (...) { EndUpdate(); throw; }\n  }\n"
         "  EndUpdate();\n}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tree::HandBlocksIn({"toolkit/grid/A.cpp", c.code}).size(), 1u) << c.shape << ":\n" << c.code;
}

// More spellings of the same undo on both ways out: the handler's undo guarded by a try of its
// own, the decrement written postfix on one way, the repeat as what the try returns, the repeat
// after an outer try whose typed handler hands its exception on, the exception handed on through
// the global namespace, and the whole block in a macro whose lines are spliced.
TEST(HandBlocks, FindsTheUndoGuardedReturnedRethrownOrSpliced)
{
    const UndoCase cases[] = {
        {"the handler's undo in a try of its own",
         "try { Work(); } catch (...) {\n  try { EndUpdate(); } catch (...) {\n  }\n  throw;\n}\nEndUpdate();", "EndUpdate();"},
        {"a failure's own step in a try of its own", "try { Work(); } catch (...) { try { Rollback(); } catch (...) {} throw; }\nCommit();", ""},
        {"the decrement prefix on one way, postfix on the other", "try { Work(); } catch (...) { --lock_; throw; }\nlock_--;", "--lock_;"},
        {"the decrement postfix in the handler", "try { Work(); } catch (...) { this->lock_--; throw; }\n--lock_;", "this->lock_--;"},
        {"the repeat as what the try returns",
         "bool F() {\n  try {\n    Work();\n    return Unlock();\n  } catch (...) {\n    Unlock();\n    throw;\n  }\n}", "Unlock();"},
        {"the repeat after an outer try whose typed handler hands its exception on",
         "void F() {\n  try {\n    try { Work(); } catch (...) { EndUpdate(); throw; }\n  } catch (const rtl::Exception&) {\n"
         "    throw;\n  }\n  EndUpdate();\n}",
         "EndUpdate();"},
        {"the exception handed on through the global namespace",
         "try { Work(); } catch (...) { EndUpdate(); ::std::rethrow_exception(std::current_exception()); } EndUpdate();",
         "EndUpdate();"},
        {"a macro's block, its lines spliced",
         "#define GUARDED(work) \\\n  try { work; } catch (...) { \\\n    EndUpdate(); \\\n    throw; \\\n  } \\\n  EndUpdate();\n",
         "EndUpdate();"},
    };
    ExpectTheUndos(cases);
}

// A block in a fragment a layer's source includes, whatever the fragment's extension, is the
// layer's code: the message names the fragment and its line.
TEST(HandBlocks, ReadsTheFragmentsALayersSourceIncludes)
{
    FakeTree t;
    t.Write("docs/architecture.md", FakeMap());
    t.Write("toolkit/grid/A.cpp", "#include \"ARows.part\"\n");
    t.Write("toolkit/grid/ARows.part", kBlockOnLine3);
    EXPECT_EQ(tree::HandWrittenUndoBlocks(t.Root(), {}), std::vector<std::string>{BlockOnLine3In("toolkit/grid/ARows.part")});
}
