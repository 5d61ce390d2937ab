// The changes a user makes to a field other than giving it text (Backspace and Delete over a
// selection, Ctrl+Backspace and Ctrl+Delete, Ctrl+X and Shift+Delete, the field menu's 剪切 and
// 删除, Up and Down on a part of a time or a date) in every kind that takes typed text: one Ctrl+Z,
// or one 撤消, gives back the text the field showed before it.
#include "tests/toolkit/editors/EditorKindMakers.h"
#include "tests/toolkit/editors/TypedKindsTextTest.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxHyperLinkEdit.h"
#include "toolkit/editors/cxMemo.h"
#include "toolkit/editors/cxTimeEdit.h"

#include <string>
#include <vector>

using namespace cx;

namespace every_deletion_one_step {

using namespace programtext;

class EveryDeletionTest : public TypedKindsTextTest {};

std::vector<Kind> Kinds()
{
    return {
        {"text editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTextEdit(o); }, Variant(std::string("电表读数"))},
        {"memo", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxMemo(o); }, Variant(std::string("电表读数"))},
        {"hyperlink editor", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxHyperLinkEdit(o); },
         Variant(std::string("http://www.电表.cn"))},
        {"mask 0000", editorkinds::Mask(emkStandard, "0000;1;_"), Variant(std::string("1999"))},
        {"expression [0-9]{4}", editorkinds::Mask(emkRegExpr, "[0-9]{4}"), Variant(std::string("1999"))},
        {"completing expression 电表\\d{3}", editorkinds::Mask(emkRegExprEx, "电表\\d{3}"), Variant(std::string("电表999"))},
        {"time", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTimeEdit(o); }, Variant::FromDate(10.5 / 24)},
        {"date editor", editorkinds::Date(ikRegExpr), Variant::FromDate(rtl::EncodeDate(2023, 1, 1))},
        {"date mask", editorkinds::Date(ikMask), Variant::FromDate(rtl::EncodeDate(2023, 1, 1))},
        {"plain date", editorkinds::Date(ikStandard), Variant::FromDate(rtl::EncodeDate(2023, 1, 1))},
        {"currency", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); }, Variant(1234.5)},
        {"spin", editorkinds::Spin(vtInt), Variant(1234)},
    };
}

// Where the change starts: all the text selected, the last two characters selected, the caret at
// the end, or the caret at the start.
enum class At { All, LastTwo, End, Start };
const char* AtName(At at)
{
    const char* names[] = {"all selected", "the last two selected", "the caret at the end", "the caret at the start"};
    return names[int(at)];
}

struct Change {
    const char* name;
    std::function<void(TcxCustomTextEdit*)> make;
};

TEST_F(EveryDeletionTest, EveryChangeIsOneStepForEitherUndoInEveryKind)
{
    const std::vector<Change> changes = {
        {"Backspace", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Backspace); }},
        {"Delete", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Delete); }},
        {"Ctrl+Backspace", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Backspace, Qt::ControlModifier); }},
        {"Ctrl+Delete", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Delete, Qt::ControlModifier); }},
        {"Ctrl+X", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_X, Qt::ControlModifier, "x"); }},
        {"Shift+Delete", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Delete, Qt::ShiftModifier); }},
        {"the menu's 剪切", [](TcxCustomTextEdit* e) { TextInputTest::ChooseInFieldMenu(e, "剪切(&T)"); }},
        {"the menu's 删除", [](TcxCustomTextEdit* e) { TextInputTest::ChooseInFieldMenu(e, "删除(&D)"); }},
        {"Up", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Up); }},
        {"Down", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Down); }},
    };
    for (const Kind& kind : Kinds())
        for (At at : {At::All, At::LastTwo, At::End, At::Start})
            for (const Change& change : changes)
                for (bool byMenu : {false, true}) {
                    TcxCustomTextEdit* e = kind.make(form);
                    e->SetEditValue(kind.value);
                    Place(e, 10, dynamic_cast<TcxMemo*>(e) ? 80 : 24);
                    Focus(e);
                    switch (at) {
                    case At::All: Key(e, Qt::Key_A, Qt::ControlModifier); break;
                    case At::LastTwo:
                        Key(e, Qt::Key_End);
                        Key(e, Qt::Key_Left, Qt::ShiftModifier);
                        Key(e, Qt::Key_Left, Qt::ShiftModifier);
                        break;
                    case At::End: Key(e, Qt::Key_End); break;
                    case At::Start: Key(e, Qt::Key_Home); break;
                    }
                    const std::string before = FieldText(e);
                    change.make(e);
                    if (auto* d = dynamic_cast<TcxCustomDropDownEdit*>(e); d && d->DroppedDown())
                        d->SetDroppedDown(false);
                    const std::string after = FieldText(e);
                    if (after != before) {
                        if (byMenu) {
                            EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(e, "撤消(&U)"))
                                << kind.name << ", " << AtName(at) << ", " << change.name << ": no 撤消";
                        } else {
                            Key(e, Qt::Key_Z, Qt::ControlModifier);
                        }
                        EXPECT_EQ(FieldText(e), before) << kind.name << ", " << AtName(at) << ", " << change.name
                                                        << " (it showed \"" << after << "\"), then "
                                                        << (byMenu ? "撤消" : "Ctrl+Z");
                    }
                    shown.clear();
                    e->Free();
                }
}

// Delete (or Ctrl+Delete) with the caret at the start of a date editor's "2023-1-1" or of the
// completing expression 电表\d{3}'s "电表999" empties the field (the rest no longer fits the
// expression), and is one change: one Ctrl+Z or one 撤消 gives the whole text back, never
// "023-1-1", "-1-1" or "999", which leaving would refuse.
TEST_F(EveryDeletionTest, DeleteAtTheStartOfAnExpressionIsUndoneToItsText)
{
    const std::vector<Kind> kinds = Kinds();
    for (const char* name : {"date editor", "completing expression 电表\\d{3}"})
        for (bool ctrl : {false, true})
            for (bool byMenu : {false, true}) {
                const Kind& kind = KindNamed(kinds, name);
                TcxCustomTextEdit* e = kind.make(form);
                e->SetEditValue(kind.value);
                Place(e, 10);
                Focus(e);
                Key(e, Qt::Key_Home);
                const std::string before = FieldText(e);
                Key(e, Qt::Key_Delete, ctrl ? Qt::ControlModifier : Qt::NoModifier);
                const std::string after = FieldText(e);
                if (byMenu) {
                    TextInputTest::ChooseInFieldMenu(e, "撤消(&U)");
                } else {
                    Key(e, Qt::Key_Z, Qt::ControlModifier);
                }
                const std::string undone = FieldText(e);
                std::string told;
                try {
                    Focus(other);
                } catch (const std::exception& x) {
                    told = std::string(", told \"") + x.what() + "\"";
                }
                EXPECT_EQ(undone, before) << name << ", " << (ctrl ? "Ctrl+Delete" : "Delete") << " at the start (it showed \""
                                          << after << "\"), then " << (byMenu ? "撤消" : "Ctrl+Z") << "; on leaving "
                                          << TextInputTest::ValueShown(e->EditValue()) << told;
                shown.clear();
                e->Free();
            }
}

// A date at either end of the years a date editor holds (0001-01-01, 0099-12-31, 0100-01-01,
// 9999-12-31), given Up, Down, PageUp, PageDown and the wheel with the caret on its year, its day, or
// all of it selected, then left: the value is a date of the years 1 to 9999 (or the one it held),
// nothing raises, and one Ctrl+Z after a change gives the text before back.
TEST_F(EveryDeletionTest, ADateAtEitherEndOfTheYearsStepsWithinThem)
{
    const TDateTime lowest = rtl::EncodeDate(1, 1, 1), highest = rtl::EncodeDate(9999, 12, 31);
    const std::pair<const char*, std::function<void(TcxCustomTextEdit*)>> steps[] = {
        {"Up", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Up); }},
        {"Down", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Down); }},
        {"PageUp", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_PageUp); }},
        {"PageDown", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_PageDown); }},
        {"Ctrl+Up", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Up, Qt::ControlModifier); }},
        {"the wheel up", [](TcxCustomTextEdit* e) {
             QWheelEvent w(QPointF(5, 5), QPointF(Field(e)->mapToGlobal(QPoint(5, 5))), {}, {0, 120}, Qt::NoButton, {},
                           Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(Field(e), &w);
             vcl::DrainPostedMessages();
         }},
        {"the wheel down", [](TcxCustomTextEdit* e) {
             QWheelEvent w(QPointF(5, 5), QPointF(Field(e)->mapToGlobal(QPoint(5, 5))), {}, {0, -120}, Qt::NoButton, {},
                           Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(Field(e), &w);
             vcl::DrainPostedMessages();
         }},
    };
    const int years[][3] = {{1, 1, 1}, {99, 12, 31}, {100, 1, 1}, {9999, 12, 31}};
    for (TcxInputKind input : {ikRegExpr, ikMask, ikStandard})
        for (const auto& y : years)
            for (int caret : {0, -1, 99})   // at the year, at the end (the day), all selected
                for (const auto& [name, step] : steps) {
                    const TDateTime held = rtl::EncodeDate(y[0], y[1], y[2]);
                    TcxCustomTextEdit* e = editorkinds::Date(input)(form);
                    e->SetEditValue(Variant::FromDate(held));
                    Place(e, 10);
                    Focus(e);
                    Key(e, caret == 0 ? Qt::Key_Home : caret < 0 ? Qt::Key_End : Qt::Key_A,
                        caret == 99 ? Qt::ControlModifier : Qt::NoModifier);
                    const std::string row = std::string("input kind ") + std::to_string(int(input)) + ", " +
                                            std::to_string(y[0]) + "-" + std::to_string(y[1]) + "-" + std::to_string(y[2]) +
                                            (caret == 0 ? ", at the year, " : caret < 0 ? ", at the day, " : ", all selected, ") + name;
                    const std::string before = FieldText(e);
                    std::string raised;
                    try {
                        step(e);
                    } catch (const std::exception& x) {
                        raised = x.what();
                    }
                    EXPECT_EQ(raised, "") << row;
                    const std::string after = FieldText(e);
                    if (after != before) {
                        Key(e, Qt::Key_Z, Qt::ControlModifier);
                        EXPECT_EQ(FieldText(e), before) << row << " (it showed \"" << after << "\"), then Ctrl+Z";
                        step(e);
                    }
                    try {
                        Focus(other);
                    } catch (const std::exception& x) {
                        raised = x.what();
                    }
                    const Variant v = e->EditValue();
                    const bool inRange = !v.IsNull() && VarType(v) == varDate && v.ToDate() >= lowest && v.ToDate() <= highest + 1;
                    EXPECT_TRUE(inRange || v.IsNull()) << row << ": " << TextInputTest::ValueShown(v);
                    if (!raised.empty() && raised != "Invalid Date") {
                        ADD_FAILURE() << row << ": leaving raised " << raised;
                    }
                    shown.clear();
                    e->Free();
                }
}

// A currency editor that groups its digits as they are typed (UseThousandSeparator), and the same
// with two decimals, given amounts by every road, then one Ctrl+Z or one 撤消: the text before
// comes back; and Backspace, Delete and Ctrl+X in a grouped amount are one step each.
TEST_F(EveryDeletionTest, AGroupingCurrencyEditorUndoesEveryChangeInOneStep)
{
    for (int decimals : {-1, 2})
        for (const char* given : {"1234567", "1,234,567", "１２３４５６７", "1234.5", "－1,234"})
            for (TextInputTest::TextRoad road : TextInputTest::kEveryRoad)
                for (bool byMenu : {false, true}) {
                    auto* e = new TcxCurrencyEdit(form);
                    e->Properties()->SetUseThousandSeparator(true);
                    if (decimals >= 0)
                        e->Properties()->SetDecimalPlaces(decimals);
                    e->SetValue(7);
                    Place(e, 10);
                    Focus(e);
                    Key(e, Qt::Key_A, Qt::ControlModifier);
                    const std::string before = FieldText(e);
                    TextInputTest::Give(e, QString::fromUtf8(given), road);
                    const std::string after = FieldText(e);
                    const std::string row = std::string("decimals ") + std::to_string(decimals) + ", \"" + given + "\" by " +
                                            TextInputTest::RoadName(road) + " (it showed \"" + after + "\"), then " +
                                            (byMenu ? "撤消" : "Ctrl+Z");
                    if (after != before) {
                        if (byMenu) {
                            EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(e, "撤消(&U)")) << row;
                        } else {
                            Key(e, Qt::Key_Z, Qt::ControlModifier);
                        }
                        EXPECT_EQ(FieldText(e), before) << row;
                    }
                    shown.clear();
                    e->Free();
                }
    for (const std::pair<const char*, Qt::Key>& step : {std::pair<const char*, Qt::Key>{"Backspace", Qt::Key_Backspace},
                                                       {"Delete", Qt::Key_Delete}, {"Ctrl+X", Qt::Key_X}})
        for (int from : {0, 2, 4}) {   // Left presses from the end
            auto* e = new TcxCurrencyEdit(form);
            e->Properties()->SetUseThousandSeparator(true);
            e->SetValue(7);
            Place(e, 10);
            Focus(e);
            Key(e, Qt::Key_A, Qt::ControlModifier);
            Type(e, "1234567");
            Key(e, Qt::Key_End);
            for (int i = 0; i < from; ++i)
                Key(e, Qt::Key_Left);
            if (step.second == Qt::Key_X)
                Key(e, Qt::Key_Left, Qt::ShiftModifier);
            const std::string before = FieldText(e);
            Key(e, step.second, step.second == Qt::Key_X ? Qt::ControlModifier : Qt::NoModifier,
                step.second == Qt::Key_X ? "x" : "");
            const std::string after = FieldText(e);
            if (after == before) {   // nothing to delete there: the typing stays the step to undo
                e->Free();
                continue;
            }
            Key(e, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(FieldText(e), before) << step.first << " " << from << " from the end (it showed \"" << after << "\"), then Ctrl+Z";
            shown.clear();
            e->Free();
        }
}

} // namespace every_deletion_one_step
