#include "tree/FakeTree.h"
#include "tree/HandBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

tree::fs::path ProjectRoot() { return tree::fs::path(AMMERLIN_TESTS_DIR).parent_path(); }

// The hand-written blocks still in the tree, "file: undo". Fold one into vcl::UndoScope,
// cx::FlagScope, rtl::ChangeInUpdate or vcl::CanvasScope and take it off; add none.
const std::vector<std::string> notYetFolded = {
    // The helper itself.
    "platform/rtl/Updates.h: end();",
    // Still to fold (the vertical grid's layout is being changed on another branch).
    "toolkit/grid/cxVGrid.cpp: --calcLock_;",
    "platform/rtl/Filer.cpp: propPath_ = outer;",
    "platform/vcl/Dialogs.cpp: dialog->Free();",
    "platform/vcl/Input.cpp: s.deliveringIme = wasDelivering;",
    "platform/vcl/Input.cpp: s.finishing = false;",
    "platform/vcl/MessageQueue.cpp: --s.collectingInput;",
    "toolkit/controls/cxContainerPopup.cpp: LockCMActivateMessages(false);",
    "toolkit/controls/cxContainerPopup.cpp: cxRemoveObjectLink(link);",
    "toolkit/controls/cxControls.cpp: lookers.pop_back(); endFlags.pop_back(); if (lookers.empty()) ReleaseHook(loopHook);",
    "toolkit/controls/cxControls.cpp: release();",
    "toolkit/controls/cxControlsScroll.cpp: restore();",
    "toolkit/controls/cxControlsTimers.cpp: modifying_ = false;",
    "toolkit/core/cxClasses.cpp: state_.Exclude(cisSorting);",
    "toolkit/core/cxClasses.cpp: state_.Exclude(cisUpdating);",
    "toolkit/core/cxClassesDialogs.cpp: exception_ = nullptr;",
    "toolkit/core/cxGraphicsShared.cpp: control->ControlState.Exclude(csPaintCopy); RestoreDC(*dc, saved);",
    "toolkit/core/cxGraphicsShared.cpp: wrapped->Unlock();",
    "toolkit/core/cxLookAndFeelPaintersContent.cpp: canvas->RestoreClipRegion();",
    "toolkit/core/cxStorage.cpp: reader->EndRead();",
    "toolkit/core/cxStorage.cpp: writer->EndWrite();",
    "toolkit/data/cxCustomDataEdit.cpp: if (link->Ref) provider_->InsertedRecordIndex = -1; RemoveListenerLink(link);",
    "toolkit/data/cxCustomDataSource.cpp: reader->Free();",
    "toolkit/data/cxCustomDataSource.cpp: reader->Free();",
    "toolkit/data/cxFilter.cpp: source->version_ = sourceVersion;",
    "toolkit/editors/cxCalendarDateEdit.cpp: LockUpdate(false); buildingMask_ = false;",
    "toolkit/editors/cxEditControl.cpp: LockClick(false); LockChangeEvents(false, false);",
    "toolkit/editors/cxEditControl.cpp: LockClick(false);",
    "toolkit/editors/cxEditControl.cpp: SetModifiedAfterEnterValue(false);",
    "toolkit/editors/cxEditControl.cpp: properties->EndUpdate(false);",
    "toolkit/editors/cxEditControlView.cpp: handleCreating_ = false;",
    "toolkit/editors/cxEditProperties.cpp: --changingCount_;",
    "toolkit/editors/cxEditViewInfo.cpp: canvas->SetWindowOrg(origin);",
    "toolkit/editors/cxGroupBoxButtons.cpp: ItemChanged = false;",
    "toolkit/editors/cxMaskEditControl.cpp: p->LockUpdate(false); modeUpdating_ = false;",
    "toolkit/editors/cxSpinEditControl.cpp: LockChangeEvents(false);",
    "toolkit/grid/cxFilterControl.cpp: EndUpdate();",
    "toolkit/grid/cxFilterControl.cpp: EndUpdate();",
    "toolkit/grid/cxFilterControl.cpp: RebuildRowList();",
    "toolkit/grid/cxFilterControl.cpp: criteria_->EndUpdate();",
    "toolkit/grid/cxFilterControl.cpp: reset();",
    "toolkit/grid/cxFilterControl.cpp: reset();",
    "toolkit/grid/cxFilterControlInput.cpp: --lockCount_;",
    "toolkit/grid/cxInplaceContainer.cpp: properties->LockUpdate(false);",
    "toolkit/grid/cxInplaceControl.cpp: Controller()->AfterPaint();",
    "toolkit/grid/cxInplaceControl.cpp: LayoutChanged();",
    "toolkit/grid/cxInplaceControl.cpp: ViewInfo()->IsDirty = false; CancelUpdate();",
    "toolkit/grid/cxInplaceControllers.cpp: canvas->Dormant();",
    "toolkit/grid/cxInplaceDragDrop.cpp: painter->SetCanvas(savedCanvas); cxSetCanvasOrg(imageCanvas->WrappedCanvas(), org);",
    "toolkit/grid/cxInplacePainter.cpp: PaintCanvas = saved;",
    "toolkit/grid/cxVGridCustomizing.cpp: canvas->SetWindowOrg(savedOrigin);",
    "toolkit/grid/cxVGridPainter.cpp: canvas_->RestoreClipRegion();",
    "toolkit/grid/cxVGridPainter.cpp: restore();",
    "toolkit/grid/cxVGridRows.cpp: if (owner) owner->EditorsLocked = locked;",
};

} // namespace

TEST(HandBlocks, NoUndoIsWrittenOutOnBothWaysOutOfABlock)
{
    const auto problems = tree::HandWrittenUndoBlocks(ProjectRoot(), notYetFolded);
    std::string text;
    for (const std::string& p : problems)
        text += p + "\n";
    EXPECT_TRUE(text.empty()) << "a step undone by hand on both ways out of a block: write it once with "
                                 "vcl::UndoScope, cx::FlagScope, rtl::ChangeInUpdate or vcl::CanvasScope "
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
