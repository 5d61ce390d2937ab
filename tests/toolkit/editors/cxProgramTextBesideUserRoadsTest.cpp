// The program's Text (and WM_SETTEXT) beside a user's paste, over the kinds and texts the paste
// tables leave: a text of two lines or with a tab given to one-line editors and to memos with and
// without WantTabs, a lone tab, dates of the first century, grouped and full-width numbers, a time
// written with its half of the day; set on the shown form, on the focused editor, before the window
// is made and by the message. And the program's Text after a user's own edit: the user's undo then
// never mixes the two texts.
#include "tests/toolkit/editors/EditorKindMakers.h"
#include "tests/toolkit/editors/ProgramTextRoads.h"

#include <QApplication>

using namespace cx;

namespace program_text_beside_user_roads {

using namespace programtext;

std::vector<Kind> Kinds()
{
    const auto memo = [](bool wantTabs) {
        return [wantTabs](TComponent* o) -> TcxCustomTextEdit* {
            auto* e = new TcxMemo(o);
            e->Properties()->SetWantTabs(wantTabs);
            return e;
        };
    };
    const Variant day = Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
    const Variant text = Variant(std::string("原"));
    return {
        {"text", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTextEdit(o); }, text},
        {"button", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxButtonEdit(o); }, text},
        {"memo", memo(false), text},
        {"memo wanting tabs", memo(true), text},
        {"mask [0-9]{4}",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxMaskEdit(o);
             e->Properties()->SetMaskKind(emkRegExpr);
             e->Properties()->SetEditMask("[0-9]{4}");
             return e;
         },
         Variant(std::string("1999"))},
        {"date", editorkinds::DateWithoutTime(ikRegExpr), day},
        {"date mask", editorkinds::DateWithoutTime(ikMask), day},
        {"date standard", editorkinds::DateWithoutTime(ikStandard), day},
        {"currency", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); }, Variant(7.0)},
        {"integer spin", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxSpinEdit(o); }, Variant(7)},
        {"time", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTimeEdit(o); },
         Variant::FromDate(rtl::EncodeTime(10, 30, 0, 0))},
    };
}

const char* const kTexts[] = {"甲\r\n乙", "甲\t乙", "\t", "0099-12-31", "0050-1-1", "１２，３４５", "下午1:30", "1234\r\n5678"};

using ProgramTextRoadsTest = ProgramTextRoads<TextInputTest>;

// The kinds that take any text (and the integer spin, which reads a number whole): every text of
// the table by each of the program's roads gives the value a user's Ctrl+V over the whole text
// gives: a one-line editor keeps the first line, a memo without WantTabs drops a tab, one wanting
// tabs keeps it, a lone tab a kind drops leaves the value.
TEST_F(ProgramTextRoadsTest, ATextTheProgramSetsIsTheValueAPasteGivesForTheKindsTakingAnyText)
{
    const std::vector<Kind> kinds = Kinds();
    for (const char* name : {"text", "button", "memo", "memo wanting tabs", "integer spin"})
        for (const char* given : kTexts) {
            const Kind& kind = KindNamed(kinds, name);
            const std::string reference = ValueBy(kind, given, ByCtrlV);
            for (Road road : kProgramRoads)
                EXPECT_EQ(ValueBy(kind, given, road), reference)
                    << kind.name << " given \"" << Escaped(given) << "\" by " << ProgramRoadName(road);
        }
}

// The kinds that read a text (dates, amounts, masks, times) given one they refuse or do not read
// whole: the program's Text by each of its roads gives the value a user's Ctrl+V over the whole
// text gives; where the paste is refused on leaving with a word ("Invalid Date", "The edit value
// is invalid"), the program's text is refused and the value kept, without a word (a program's
// call has no box to answer). A date before the year 100 given as a text is refused as a paste
// of it is.
TEST_F(ProgramTextRoadsTest, ATextTheProgramSetsThatTheKindRefusesLeavesTheValueAsAPasteDoes)
{
    struct Row {
        const char* kind;
        const char* given;
    };
    const Row rows[] = {
        {"date", "甲\t乙"},          {"date", "１２，３４５"},          {"date", "0099-12-31"},
        {"date mask", "1234\r\n5678"}, {"date mask", "0050-1-1"},       {"date standard", "0099-12-31"},
        {"date standard", "下午1:30"}, {"currency", "甲\r\n乙"},     {"currency", "下午1:30"},
        {"currency", "0050-1-1"},     {"mask [0-9]{4}", "甲\t乙"},    {"mask [0-9]{4}", "下午1:30"},
        {"time", "0099-12-31"},       {"time", "１２，３４５"},          {"time", "1234\r\n5678"},
    };
    const std::vector<Kind> kinds = Kinds();
    for (const Row& row : rows) {
        const Kind& kind = KindNamed(kinds, row.kind);
        const std::string reference = ValueOnly(ValueBy(kind, row.given, ByCtrlV));
        for (Road road : kProgramRoads)
            EXPECT_EQ(ValueBy(kind, row.given, road), reference)
                << kind.name << " given \"" << Escaped(row.given) << "\" by " << ProgramRoadName(road);
    }
}

// The user edits the field, then the program sets its Text: the program's text stands, not modified
// by the user, and the user's undo (Ctrl+Z, the menu's 撤消) then never leaves a text that is
// neither the program's nor the one before it.
TEST_F(ProgramTextRoadsTest, AProgramTextAfterAUsersEditLeavesNoUndoThatMixesTheTwo)
{
    struct Row {
        const char* kind;
        const char* typed;
        const char* given;
    };
    const Row rows[] = {
        {"text", "电表", "甲乙丙丁"},      {"memo", "电表", "甲\r\n乙"},
        {"memo wanting tabs", "电表", "甲\t乙"}, {"mask [0-9]{4}", "2", "3456"},
        {"date", "5", "2024-3-5"},        {"currency", "5", "1,234.5"},
        {"integer spin", "5", "12,345"},
    };
    const std::vector<Kind> kinds = Kinds();
    for (const Row& row : rows)
        for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
            const Kind& kind = KindNamed(kinds, row.kind);
            const std::string name = std::string(row.kind) + ", then " + UndoName(undo);
            TcxCustomTextEdit* e = kind.make(form);
            e->SetEditValue(kind.value);
            Place(e, 10, dynamic_cast<TcxMemo*>(e) ? 80 : 24);
            Focus(e);
            Key(e, Qt::Key_End, Qt::ControlModifier);
            const std::string before = FieldText(e);
            Give(e, QString::fromUtf8(row.typed), ByKeys);
            const std::string typed = FieldText(e);
            e->SetText(row.given);
            const std::string set = FieldText(e);
            EXPECT_NE(set, typed) << name << ": the program's Text was not taken";
            EXPECT_FALSE(e->ModifiedAfterEnter() && set == typed) << name;
            // Nothing to undo may grey the menu's 撤消 out: then there is nothing to choose.
            if (undo == ByCtrlZ)
                Key(e, Qt::Key_Z, Qt::ControlModifier);
            else
                ChooseInFieldMenu(e, "撤消(&U)");
            const std::string undone = FieldText(e);
            EXPECT_TRUE(undone == set || undone == typed)
                << name << ": before \"" << Escaped(before) << "\", typed \"" << Escaped(typed) << "\", set \""
                << Escaped(set) << "\", undone to \"" << Escaped(undone) << "\"";
            Focus(other);
            shown.clear();
            e->Free();
        }
}

} // namespace program_text_beside_user_roads
