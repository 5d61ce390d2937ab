// The cell kinds the in-place road tables leave out (the hyperlink editor with and without its
// prefix, the button editor, the combo box, expression masks holding ideographs) given the texts a
// Chinese user writes by every road a user has: keys, an input method's commit whole, a character
// at a time and a word at a time, Ctrl+V, Shift+Insert, the middle button and the field menu's
// 粘贴. Enter stores the value Ctrl+V of the same text stores; one Ctrl+Z or one 撤消 gives the
// text before back.
#include "tests/toolkit/grid/TextByEveryRoadInPlace.h"
#include "tests/common/ModalAnswer.h"

#include "platform/vcl/Clipbrd.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QInputMethodEvent>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace other_kinds_in_place {

using namespace everyroadinplace;

std::vector<CellKind> CellKinds()
{
    const auto mask = [](TcxEditMaskKind kind, const char* editMask) {
        return [kind, editMask](TcxCustomVerticalGrid* g) {
            TcxEditorRow* row = AddKindRow<TcxMaskEditProperties>(g, "mask");
            PropertiesOf<TcxMaskEditProperties>(row)->SetMaskKind(kind);
            PropertiesOf<TcxMaskEditProperties>(row)->SetEditMask(editMask);
            return row;
        };
    };
    return {
        {"hyperlink",
         [](TcxCustomVerticalGrid* g) {
             TcxEditorRow* row = AddKindRow<TcxHyperLinkEditProperties>(g, "link");
             PropertiesOf<TcxHyperLinkEditProperties>(row)->SetUsePrefix(upNever);
             return row;
         },
         Variant(std::string("旧值"))},
        {"hyperlink adding its prefix", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxHyperLinkEditProperties>(g, "link"); },
         Variant(std::string("www.旧值.cn"))},
        {"button editor", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxButtonEditProperties>(g, "button"); },
         Variant(std::string("旧值"))},
        {"combo box",
         [](TcxCustomVerticalGrid* g) {
             TcxEditorRow* row = AddKindRow<TcxComboBoxProperties>(g, "combo");
             PropertiesOf<TcxComboBoxProperties>(row)->SetItems({"电表", "水表", "1,234.50"});
             return row;
         },
         Variant(std::string("旧值"))},
        {"expression (电|水)表\\d{2}", mask(emkRegExpr, "(电|水)表\\d{2}"), Variant(std::string("电表01"))},
        {"completing expression 电表\\d{3}", mask(emkRegExprEx, "电表\\d{3}"), Variant(std::string("电表999"))},
    };
}

const char* const kTexts[] = {"1,234.50", "１，２３４．５０", "0001-01-01", "9999-12-31", "24年3月5日",
                              "电表读数", "水表12",          "电表123",    "www.电表.cn", "12\00134",
                              "电"};

class OtherKindsInPlaceTest : public TextByEveryRoadInPlaceTest {};

// Every kind, every text, every road: Enter stores what Ctrl+V of the text stores.
TEST_F(OtherKindsInPlaceTest, EveryRoadStoresInTheCellWhatTheWholeTextGives)
{
    EveryRoadStoresWhatCtrlVStores(CellKinds(), kTexts);
}

// A word by word commit that a completing expression takes in part, ending at the text it started
// from.
bool EndsWhereItStarted(const CellKind& kind, const char* text, Road road)
{
    return std::string(kind.name).rfind("completing", 0) == 0 && std::string(text) == "9999-12-31" &&
           road == Road::CommitWords;
}

// Every kind, every text, every road: one Ctrl+Z, or one 撤消, in the open cell gives back the
// text before.
TEST_F(OtherKindsInPlaceTest, OneUndoOfEitherKindInTheCellGivesTheTextBack)
{
    for (const CellKind& kind : CellKinds())
        for (const char* text : kTexts)
            for (Road road : kRoads)
                for (bool menu : {false, true}) {
                    if (EndsWhereItStarted(kind, text, road))
                        continue;   // the fault below
                    const std::optional<Given> given = OpenAndGive(kind, text, road);
                    if (!given)
                        continue;
                    const std::string& before = given->before;
                    const std::string& after = given->after;
                    if (menu) {
                        if (TcxCustomTextEdit* e = Editor(); e && after != before) {
                            EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(e, "撤消(&U)"))
                                << kind.name << " cell given \"" << text << "\" by " << kRoadNames[int(road)] << ": no 撤消";
                        }
                        Turn();
                    } else {
                        KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
                    }
                    EXPECT_EQ(FieldText(Editor()), before) << kind.name << " cell given \"" << text << "\" by "
                                                           << kRoadNames[int(road)] << " (it showed \"" << after
                                                           << "\"), then " << (menu ? "撤消" : "Ctrl+Z");
                    grid->CancelEdit();
                    shown.clear();
                }
}

// "9999-12-31" committed two characters at a time into a cell of the completing expression
// 电表\d{3} holding "电表999" (the third 9 fits, the rest does not: the field ends as it started) is
// undone by one Ctrl+Z, or one 撤消, to "电表999", not to the "电表99" it had half way.
TEST_F(OtherKindsInPlaceTest, ACommitThatEndsWhereItStartedIsUndoneToTheSameText)
{
    const CellKind kind = CellKinds()[5];
    for (bool menu : {false, true}) {
        ASSERT_TRUE(Open(kind)) << kind.name;
        const std::string before = FieldText(Editor());
        Give(QStringLiteral("9999-12-31"), Road::CommitWords);
        const std::string after = FieldText(Editor());
        if (menu && after != before) {
            EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(Editor(), "撤消(&U)"));
        } else if (menu) {
            TextInputTest::ChooseInFieldMenu(Editor(), "撤消(&U)");   // greyed when there is nothing to undo
        } else {
            KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
        }
        Turn();
        EXPECT_EQ(FieldText(Editor()), before) << "it showed \"" << after << "\", then " << (menu ? "撤消" : "Ctrl+Z");
        grid->CancelEdit();
        shown.clear();
    }
}

// A cell's open editor, all of its text selected, given that same text again by any road is undone
// by one Ctrl+Z to that text, as on a form (the memo, the mask, the time and the date mask cells).
TEST_F(OtherKindsInPlaceTest, ACellsTextGivenOverItselfIsUndoneToItself)
{
    const Variant day = Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
    const CellKind kinds[] = {
        {"text", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxTextEditProperties>(g, "text"); }, Variant(std::string("旧值"))},
        {"memo", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxMemoProperties>(g, "memo"); }, Variant(std::string("旧值"))},
        {"mask 0000",
         [](TcxCustomVerticalGrid* g) {
             TcxEditorRow* row = AddKindRow<TcxMaskEditProperties>(g, "mask");
             PropertiesOf<TcxMaskEditProperties>(row)->SetEditMask("0000;1;_");
             return row;
         },
         Variant(std::string("1999"))},
        {"time", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxTimeEditProperties>(g, "time"); }, Variant::FromDate(10.5 / 24)},
        {"date mask",
         [](TcxCustomVerticalGrid* g) {
             TcxEditorRow* row = AddKindRow<TcxDateEditProperties>(g, "date");
             PropertiesOf<TcxDateEditProperties>(row)->SetInputKind(ikMask);
             return row;
         },
         day},
    };
    for (const CellKind& kind : kinds)
        for (Road road : {Road::Keys, Road::OneCommit, Road::CtrlV}) {
            if (!Open(kind)) {
                ADD_FAILURE() << kind.name << ": no editor opened";
                continue;
            }
            const std::string before = FieldText(Editor());
            Give(QString::fromStdString(before), road);
            const std::string after = FieldText(Editor());
            KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(FieldText(Editor()), before) << kind.name << " cell given its own \"" << before << "\" by "
                                                   << kRoadNames[int(road)] << " (it showed \"" << after << "\"), then Ctrl+Z";
            grid->CancelEdit();
            shown.clear();
        }
}

} // namespace other_kinds_in_place
