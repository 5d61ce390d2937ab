// Every item of the field menu as the window system shows it (the real menu in its own loop) for a
// vertical grid's cell of the text kinds, opened by a right click, the menu key or Shift+F10 on the
// closed cell and by a right click in the open editor, beside the key the item stands for given the
// same way: the editor, the clipboard and the value stored end alike.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/common/MenuChoice.h"
#include "tests/toolkit/grid/CellMenuRoads.h"

#include "platform/vcl/Clipbrd.h"

#include <functional>

namespace cell_real_menu_every_item {

using namespace vgtest;
using namespace kindtest;

class CellRealMenuTest : public CellMenuRoadsTest {
protected:
    // What a user sees: whether an editor is open and its text, and the clipboard.
    std::string Seen() const
    {
        auto* t = host->GetIsEditing() ? dynamic_cast<TcxCustomTextEdit*>(host->GetInplaceEditor()) : nullptr;
        return (t ? "editing \"" + t->Text() + "\"" : std::string("closed")) + ", clipboard \"" +
               Clipboard()->AsText() + "\"";
    }
};

// Each item beside its key, the key given by the same road (to the closed cell, or in the open
// editor): what the user sees after it, and the value stored once the cell is left.
TEST_F(CellRealMenuTest, EveryItemOfTheCellsRealMenuDoesWhatItsKeyDoes)
{
    struct Item {
        const char* caption;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } const items[] = {
        {"撤消(&U)", Qt::Key_Z, Qt::ControlModifier}, {"剪切(&T)", Qt::Key_X, Qt::ControlModifier},
        {"复制(&C)", Qt::Key_C, Qt::ControlModifier}, {"粘贴(&P)", Qt::Key_V, Qt::ControlModifier},
        {"删除(&D)", Qt::Key_Delete, Qt::NoModifier},  {"全选(&A)", Qt::Key_A, Qt::ControlModifier},
    };
    struct Kind {
        const char* name;
        std::function<TcxEditorRow*()> make;
        const char* typed;
    };
    const Kind kinds[] = {
        {"text", [this] { return MakeRow<TcxTextEditProperties>(Variant(std::string("电表读数"))); }, "甲"},
        {"spin", [this] { return MakeRow<TcxSpinEditProperties>(Variant(42)); }, "7"},
        {"currency", [this] { return MakeRow<TcxCurrencyEditProperties>(Variant(1234.5)); }, "7"},
        {"date", [this] { return MakeRow<TcxDateEditProperties>(Variant::FromDate(rtl::EncodeDate(2024, 3, 5))); }, ""},
    };
    for (const Kind& kind : kinds)
        for (const Item& item : items)
            for (Ask ask : {Ask::RightClick, Ask::MenuKey, Ask::ShiftF10, Ask::InTheOpenEditor}) {
                const std::string name = std::string(kind.name) + ", " + item.caption + " by " + kAskNames[int(ask)];
                std::string seen[2], stored[2];
                bool enabled = true;
                for (int byMenu = 0; byMenu < 2; ++byMenu) {
                    TcxEditorRow* row = kind.make();
                    // The menu on the closed cell is the field's own, in the editor it opens: its
                    // reference is the key in the editor F2 opens, all of its text selected.
                    if (ask == Ask::InTheOpenEditor || !byMenu) {
                        KeyToFocus(Qt::Key_F2);
                        if (auto* t = dynamic_cast<TcxCustomTextEdit*>(host->GetInplaceEditor()))
                            t->SelectAll();
                    }
                    if (ask == Ask::InTheOpenEditor) {
                        // A character typed at the end (a step), then all selected.
                        KeyToFocus(Qt::Key_End);
                        if (*kind.typed) {
                            KeyToFocus(Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(kind.typed));
                        } else {
                            KeyToFocus(Qt::Key_Backspace);
                        }
                        // (Not by Ctrl+A: a date's selects nothing, an open fault of its own test.)
                        if (item.key != Qt::Key_Z && item.key != Qt::Key_A)
                            if (auto* t = dynamic_cast<TcxCustomTextEdit*>(host->GetInplaceEditor()))
                                t->SelectAll();
                    }
                    Clipboard()->SetAsText("电表");
                    if (byMenu) {
                        auto answer = testmenus::ChooseInNextRealMenu(QString::fromUtf8(item.caption));
                        AskForMenu(ask);
                        EXPECT_TRUE(answer->acted) << name << ": no menu showed";
                        enabled = answer->enabled;
                    } else {
                        // The reference: the key given where the menu was asked for (the closed
                        // cell, or the open editor).
                        KeyToFocus(item.key, item.mods);
                    }
                    seen[byMenu] = Seen();
                    LeaveByAClick();
                    stored[byMenu] = TextInputTest::ValueShown(row->Properties()->GetValue());
                }
                if (!enabled && ask != Ask::InTheOpenEditor) {
                    // Greyed in the editor just opened for the menu (nothing to undo; all of it
                    // already selected): the value stays by either road.
                    EXPECT_EQ(stored[0], stored[1]) << name << ": greyed, yet its key stored another value";
                    continue;
                }
                if (kind.name == std::string("date") && item.key == Qt::Key_A)
                    continue;   // a date's Ctrl+A selects nothing: the open fault of its own test
                EXPECT_TRUE(enabled) << name << ": greyed in the open editor";
                EXPECT_EQ(seen[1], seen[0]) << name << ": the item (left) beside its key (right)";
                EXPECT_EQ(stored[1], stored[0]) << name << ": stored";
            }
}

} // namespace cell_real_menu_every_item
