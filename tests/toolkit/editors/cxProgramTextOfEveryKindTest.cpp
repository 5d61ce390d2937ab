// The program's Text (on the shown form, on the focused editor, before the window is made, and
// WM_SETTEXT) over the editor kinds the earlier tables leave: masks of the standard and the
// extended expression kinds, the float spin, the calculator, the combo boxes (edit list, fixed
// list, MRU, image combo), the hyperlink, the popup and the BLOB editors. A text the program sets
// gives the value a user's paste over the whole text gives, or leaves the value where the paste is
// refused. Beside it the user's paste roads (Shift+Insert, the middle button, the menu's 粘贴, an
// input method's commit) give the value Ctrl+V gives, and the program's EditValue or Text set
// while the user is editing leaves no undo that mixes the two texts.
#include "tests/toolkit/editors/EditorKindMakers.h"
#include "tests/toolkit/editors/ProgramTextRoads.h"

#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMRUEdit.h"

#include <QApplication>
#include <algorithm>
#include <functional>

using namespace cx;

namespace program_text_of_every_kind {

using namespace programtext;

std::vector<Kind> Kinds()
{
    const auto combo = [](TcxEditDropDownListStyle style) {
        return [style](TComponent* o) -> TcxCustomTextEdit* {
            auto* e = new TcxComboBox(o);
            e->Properties()->SetItems({"旧值", "电表读数", "A相电压"});
            e->Properties()->SetDropDownListStyle(style);
            return e;
        };
    };
    const Variant old = Variant(std::string("旧值"));
    return {
        {"standard mask 0000", editorkinds::Mask(emkStandard, "0000;1;_"), Variant(std::string("1999"))},
        {"standard mask 9999", editorkinds::Mask(emkStandard, "9999;1;_"), Variant(std::string("1999"))},
        {"extended expression mask [0-9]{4}", editorkinds::Mask(emkRegExprEx, "[0-9]{4}"), Variant(std::string("1999"))},
        {"float spin",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxSpinEdit(o);
             e->Properties()->SetValueType(vtFloat);
             return e;
         },
         Variant(7.5)},
        {"calculator", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCalcEdit(o); }, Variant(7.0)},
        {"combo", combo(lsEditList), old},
        {"combo of a fixed list", combo(lsFixedList), old},
        {"combo of an edit fixed list", combo(lsEditFixedList), old},
        {"MRU",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxMRUEdit(o);
             e->Properties()->SetItems({"旧值", "电表读数"});
             return e;
         },
         old},
        {"image combo",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxImageComboBox(o);
             int value = 1;
             for (const char* text : {"旧值", "电表读数", "A相电压"}) {
                 TcxImageComboBoxItem* item = e->Properties()->Items()->Add();
                 item->SetValue(Variant(value++));
                 item->SetDescription(text);
             }
             return e;
         },
         Variant(1)},
        {"hyperlink", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxHyperLinkEdit(o); }, old},
        {"popup", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxPopupEdit(o); }, old},
        {"BLOB memo",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxBlobEdit(o);
             e->Properties()->SetBlobEditKind(bekMemo);
             return e;
         },
         old},
    };
}

const char* const kTexts[] = {"甲\t乙", "电表读数", "１２，３４５", "下午1:30", "1234\r\n5678"};

class ProgramTextOfEveryKindTest : public ProgramTextRoads<FixedLocaleTextTest<TextFamilyTest>> {
protected:
    ProgramTextOfEveryKindTest()
        : ProgramTextRoads({cxMaskEditUnit::Initialize, cxSpinEditUnit::Initialize, cxTimeEditUnit::Initialize,
                            cxCurrencyEditUnit::Initialize, cxDropDownEditUnit::Initialize, cxDateEditUnit::Initialize,
                            cxMemoUnit::Initialize, cxHyperLinkEditUnit::Initialize, cxButtonEditUnit::Initialize,
                            cxCalcEditUnit::Initialize, cxImageUnit::Initialize, cxImageComboBoxUnit::Initialize,
                            cxMRUEditUnit::Initialize, cxBlobEditUnit::Initialize})
    {
    }
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
    }
};

// Every kind, every text: the program's Text by each of its roads gives the value a user's Ctrl+V
// over the whole text gives (the program's roads silent), or leaves the value where the paste is
// refused. (The BLOB editor's Text reaches only its open popup memo, and the hyperlink's prefix is
// added to a user's edit only: neither is here.)
TEST_F(ProgramTextOfEveryKindTest, ATextTheProgramSetsIsTheValueAPasteGivesForEveryKind)
{
    for (const Kind& kind : Kinds()) {
        const std::string name = kind.name;
        if (name == "BLOB memo" || name == "hyperlink" || name == "calculator")
            continue;
        for (const char* given : kTexts) {
            const std::string reference = ValueOnly(ValueBy(kind, given, ByCtrlV));
            for (Road road : kProgramRoads)
                EXPECT_EQ(ValueBy(kind, given, road), reference)
                    << kind.name << " given \"" << Escaped(given) << "\" by " << ProgramRoadName(road);
        }
    }
}

// The calculator given a text that is no number: Ctrl+V of it is refused as the user types it (the
// field keeps 7), and the program's Text by every road is refused alike, the value 7 kept, nothing
// said (it once took the text, and the value became Null on leaving).
TEST_F(ProgramTextOfEveryKindTest, ATextTheProgramSetsThatTheCalculatorRefusesLeavesItsValue)
{
    const std::vector<Kind> kinds = Kinds();
    const Kind& kind = KindNamed(kinds, "calculator");
    for (const char* given : {"甲\t乙", "电表读数", "下午1:30", "0050-1-1", "甲\r\n乙"}) {
        const std::string reference = ValueOnly(ValueBy(kind, given, ByCtrlV));
        EXPECT_EQ(reference, "7") << "the paste of \"" << Escaped(given) << "\"";
        for (Road road : kProgramRoads)
            EXPECT_EQ(ValueBy(kind, given, road), reference)
                << kind.name << " given \"" << Escaped(given) << "\" by " << ProgramRoadName(road);
    }
}

// Every kind, every text: the user's paste roads beside Ctrl+V, and an input method's commit of
// the same text whole, give the value Ctrl+V gives. (The fixed lists are below.)
TEST_F(ProgramTextOfEveryKindTest, AUsersPasteRoadsAndACommitGiveTheValueCtrlVGivesForEveryKind)
{
    for (const Kind& kind : Kinds()) {
        const std::string name = kind.name;
        if (name == "BLOB memo" || name == "combo of a fixed list" || name == "combo of an edit fixed list" ||
            name == "image combo")
            continue;   // the BLOB editor's paste goes to the popup memo it opens
        for (const char* given : kTexts) {
            const std::string reference = ValueOnly(ValueBy(kind, given, ByCtrlV));
            for (TextInputTest::TextRoad road : {TextInputTest::ByShiftInsert, TextInputTest::ByMiddleButton,
                                                 TextInputTest::ByMenuPaste, TextInputTest::ByOneCommit})
                EXPECT_EQ(ValueOnly(ValueBy(kind, given, ByUserRoad, road)), reference)
                    << kind.name << " given \"" << Escaped(given) << "\" by " << TextInputTest::RoadName(road);
        }
    }
}

// The fixed lists (the combo box of a fixed list or of an edit fixed list, the image combo box)
// given a text over the whole field. A text given at once (Ctrl+V, Shift+Insert, the middle
// button, the field menu's 粘贴, the program's Text) is read whole: an item's text picks that item,
// in the item's own letter case, and so does the start of an item's name, as typing it completes
// it (by the program's Text too, the editor focused or not, before its window or after); a text
// that is no item's leaves the old item (the lists match letter case but not the width of letters,
// so an item's text in full-width letters is no item's).
// An input method's commit, of the text whole or word by word, is a step of the list's search of
// its whole words, and picks what the paste picks. Typed keys and words of one character are the
// list's search as typed too: they pick the same, except that a character no item continues starts
// the search anew, so "Ａ相电压" typed finds 电表读数 by its 电. The middle button and the menu reach
// the field of a list that paints its text itself. One Ctrl+Z or 撤消 after a user's road that
// picked an item gives the text before back, and the old item with it.
TEST_F(ProgramTextOfEveryKindTest, AFixedListGivenAnItemsTextPicksItAlikeByEveryRoad)
{
    struct Row {
        const char* given;
        const char* picks;   // the item's text, or null: the old item stays
        const char* typed;   // the same given a character at a time
    };
    const Row rows[] = {{"电表读数", "电表读数", "电表读数"},
                        {"a相电压", "A相电压", "A相电压"},
                        {"甲乙", nullptr, nullptr},
                        {"电表", "电表读数", "电表读数"},
                        {"a相", "A相电压", "A相电压"},
                        {"Ａ相电压", nullptr, "电表读数"}};
    const std::vector<Kind> kinds = Kinds();
    for (const char* name : {"combo of a fixed list", "combo of an edit fixed list", "image combo"}) {
        const Kind& kind = KindNamed(kinds, name);
        const bool image = name == std::string("image combo");
        const auto valueOf = [&](const char* item) {
            return !item ? TextInputTest::ValueShown(kind.value)
                   : image ? (item == std::string("电表读数") ? "2" : "3")
                           : std::string("\"") + item + "\"";
        };
        for (const Row& row : rows) {
            const std::string expected = valueOf(row.picks);
            const std::string trace = std::string(name) + " given \"" + row.given + "\" by ";
            for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad) {
                const bool typed = road == TextInputTest::ByKeys || road == TextInputTest::ByCommitEach;
                EXPECT_EQ(ValueOnly(ValueBy(kind, row.given, ByUserRoad, road)), typed ? valueOf(row.typed) : expected)
                    << trace << TextInputTest::RoadName(road);
            }
            for (Road road : kProgramRoads)
                EXPECT_EQ(ValueBy(kind, row.given, road), expected) << trace << ProgramRoadName(road);
            if (!row.picks)
                continue;
            for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad)
                for (TextInputTest::UndoRoad undo : {TextInputTest::ByCtrlZ, TextInputTest::ByMenuUndo}) {
                    TcxCustomTextEdit* e = kind.make(form);
                    e->SetEditValue(kind.value);
                    Place(e, 10);
                    Focus(e);
                    Key(e, Qt::Key_A, Qt::ControlModifier);
                    TextInputTest::Give(e, QString::fromUtf8(row.given), road);
                    if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(e); dropDown && dropDown->DroppedDown())
                        dropDown->SetDroppedDown(false);
                    EXPECT_EQ(FieldText(e), row.picks) << trace << TextInputTest::RoadName(road);
                    TextInputTest::UndoBy(e, undo);
                    EXPECT_EQ(FieldText(e), "旧值") << trace << TextInputTest::RoadName(road) << ", then "
                                                    << TextInputTest::UndoName(undo);
                    Focus(other);
                    EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()), TextInputTest::ValueShown(kind.value))
                        << trace << TextInputTest::RoadName(road) << ", then " << TextInputTest::UndoName(undo);
                    shown.clear();
                    e->Free();
                }
        }
    }
}

// The fixed lists emptied: the empty text is the one text of no item a list takes, alike by the
// program's Text and WM_SETTEXT and by the user's cut (Ctrl+X, the menu's 剪切) and the menu's
// 删除: the combo boxes hold the empty text, the image combo box Null (it kept its item while the
// combo box was emptied). After a user's road one Ctrl+Z gives the item back.
TEST_F(ProgramTextOfEveryKindTest, AFixedListEmptiedHoldsNoItemAlikeByEveryRoad)
{
    enum EmptyRoad { ByText, BySetText, ByCtrlX, ByMenuCut, ByMenuDelete };
    const char* const roadNames[] = {"Text", "WM_SETTEXT", "Ctrl+X", "the menu's 剪切", "the menu's 删除"};
    const std::vector<Kind> kinds = Kinds();
    for (const char* name : {"combo of a fixed list", "combo of an edit fixed list", "image combo"}) {
        const Kind& kind = KindNamed(kinds, name);
        const std::string none = name == std::string("image combo") ? "(null)" : "\"\"";
        for (EmptyRoad road : {ByText, BySetText, ByCtrlX, ByMenuCut, ByMenuDelete}) {
            const std::string trace = std::string(name) + " emptied by " + roadNames[road];
            const bool users = road != ByText && road != BySetText;
            for (bool undone : {false, true}) {
                if (undone && !users)
                    continue;
                TcxCustomTextEdit* e = kind.make(form);
                e->SetEditValue(kind.value);
                Place(e, 10);
                Focus(e);
                Key(e, Qt::Key_A, Qt::ControlModifier);
                switch (road) {
                case ByText: e->SetText(""); break;
                case BySetText: e->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("")); break;
                case ByCtrlX: Key(e, Qt::Key_X, Qt::ControlModifier); break;
                case ByMenuCut: EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(e, "剪切(&T)")) << trace; break;
                case ByMenuDelete: EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(e, "删除(&D)")) << trace; break;
                }
                EXPECT_EQ(FieldText(e), "") << trace;
                if (undone) {
                    Key(e, Qt::Key_Z, Qt::ControlModifier);
                    EXPECT_EQ(FieldText(e), "旧值") << trace << ", then Ctrl+Z";
                }
                Focus(other);
                EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()), undone ? TextInputTest::ValueShown(kind.value) : none)
                    << trace << (undone ? ", then Ctrl+Z" : "");
                shown.clear();
                e->Free();
            }
        }
    }
}

// The user types into the field, then the program sets its EditValue or its Text while the field
// has the focus: the program's text stands, and the user's undo (Ctrl+Z, the menu's 撤消) then
// never leaves a text that is neither the program's nor the one the user typed.
TEST_F(ProgramTextOfEveryKindTest, AProgramValueWhileTheUserEditsLeavesNoUndoThatMixesTheTwo)
{
    struct Row {
        const char* kind;
        const char* typed;
        Variant value;
        const char* text;
    };
    const Row rows[] = {
        {"standard mask 0000", "2", Variant(std::string("3456")), "3456"},
        {"extended expression mask [0-9]{4}", "2", Variant(std::string("3456")), "3456"},
        {"float spin", "5", Variant(12.25), "12.25"},
        {"calculator", "5", Variant(12.25), "12.25"},
        {"combo", "甲", Variant(std::string("电表读数")), "电表读数"},
        {"MRU", "甲", Variant(std::string("电表读数")), "电表读数"},
        {"hyperlink", "甲", Variant(std::string("电表读数")), "电表读数"},
        {"popup", "甲", Variant(std::string("电表读数")), "电表读数"},
    };
    const std::vector<Kind> kinds = Kinds();
    for (const Row& row : rows)
        for (bool byText : {false, true})
            for (TextInputTest::UndoRoad undo : {TextInputTest::ByCtrlZ, TextInputTest::ByMenuUndo}) {
                const Kind& kind = KindNamed(kinds, row.kind);
                const std::string name = std::string(row.kind) + (byText ? ", Text" : ", EditValue") + ", then " +
                                         TextInputTest::UndoName(undo);
                if (undo == TextInputTest::ByMenuUndo && (row.kind == std::string("combo") || row.kind == std::string("MRU")))
                    continue;   // below
                TcxCustomTextEdit* e = kind.make(form);
                e->SetEditValue(kind.value);
                Place(e, 10);
                Focus(e);
                Key(e, Qt::Key_End);
                TextInputTest::Give(e, QString::fromUtf8(row.typed), TextInputTest::ByKeys);
                const std::string typed = FieldText(e);
                if (byText)
                    e->SetText(row.text);
                else
                    e->SetEditValue(row.value);
                const std::string set = FieldText(e);
                EXPECT_NE(set, typed) << name << ": the program's value was not shown";
                if (undo == TextInputTest::ByCtrlZ)
                    Key(e, Qt::Key_Z, Qt::ControlModifier);
                else
                    TextInputTest::ChooseInFieldMenu(e, "撤消(&U)");
                const std::string undone = FieldText(e);
                EXPECT_TRUE(undone == set || undone == typed)
                    << name << ": typed \"" << Escaped(typed) << "\", set \"" << Escaped(set) << "\", undone to \""
                    << Escaped(undone) << "\"";
                Focus(other);
                shown.clear();
                e->Free();
            }
}

// The combo box and the MRU editor: the user types "甲" after "旧值" (the typing opens the list),
// the program sets "电表读数" (EditValue or Text) while the field has the focus; the field menu's
// 撤消 (its right press closes the list) does what Ctrl+Z does, and never gives back "旧值", the
// text before the user's typing, dropping the program's value.
TEST_F(ProgramTextOfEveryKindTest, TheMenusUndoAfterAProgramValueInAComboIsCtrlZs)
{
    const std::vector<Kind> kinds = Kinds();
    for (const char* name : {"combo", "MRU"})
        for (bool byText : {false, true}) {
            const Kind& kind = KindNamed(kinds, name);
            std::string undone[2];
            for (TextInputTest::UndoRoad undo : {TextInputTest::ByCtrlZ, TextInputTest::ByMenuUndo}) {
                TcxCustomTextEdit* e = kind.make(form);
                e->SetEditValue(kind.value);
                Place(e, 10);
                Focus(e);
                Key(e, Qt::Key_End);
                TextInputTest::Give(e, QStringLiteral("甲"), TextInputTest::ByKeys);
                if (byText)
                    e->SetText("电表读数");
                else
                    e->SetEditValue(Variant(std::string("电表读数")));
                if (undo == TextInputTest::ByCtrlZ)
                    Key(e, Qt::Key_Z, Qt::ControlModifier);
                else
                    TextInputTest::ChooseInFieldMenu(e, "撤消(&U)");
                undone[undo] = FieldText(e);
                Focus(other);
                shown.clear();
                e->Free();
            }
            EXPECT_EQ(undone[1], undone[0]) << name << (byText ? ", Text" : ", EditValue") << ": the menu's 撤消 beside Ctrl+Z";
        }
}

} // namespace program_text_of_every_kind
