// The cell kinds the in-place road tables leave out (the hyperlink editor with and without its
// prefix, the button editor, the combo box, expression masks holding ideographs) given the texts a
// Chinese user writes by every road a user has: keys, an input method's commit whole, a character
// at a time and a word at a time, Ctrl+V, Shift+Insert, the middle button and the field menu's
// 粘贴. Enter stores the value Ctrl+V of the same text stores; one Ctrl+Z or one 撤消 gives the
// text before back.
#include "tests/toolkit/grid/OneCellGrid.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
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

using namespace vgtest;
using namespace kindtest;

enum class Road { Keys, OneCommit, CommitEach, CommitWords, CtrlV, ShiftInsert, MiddleButton, MenuPaste };
constexpr Road kRoads[] = {Road::Keys,  Road::OneCommit,   Road::CommitEach,   Road::CommitWords,
                           Road::CtrlV, Road::ShiftInsert, Road::MiddleButton, Road::MenuPaste};
const char* const kRoadNames[] = {"keys", "one commit", "a commit each", "a commit a word",
                                  "Ctrl+V", "Shift+Insert", "the middle button", "the menu's 粘贴"};

// A cell kind: how its row is made and the value the cell holds first.
struct CellKind {
    const char* name;
    std::function<TcxEditorRow*(TcxCustomVerticalGrid*)> add;
    Variant value;
};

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


class OtherKindsInPlaceTest : public StillClockGridTest {
protected:
    OtherKindsInPlaceTest() : StillClockGridTest(INPLACE_KIND_UNITS) {}
    void SetUp() override
    {
        StillClockGridTest::SetUp();
        form->SetBounds(100, 100, 520, 400);
    }
    void TearDown() override
    {
        if (grid && grid->GetIsEditing())
            grid->CancelEdit();
        StillClockGridTest::TearDown();
    }

    // A one-record grid with one row of the kind, shown, its editor opened by F2 and all of it
    // selected; the row, or null when no editor opened.
    TcxEditorRow* Open(const CellKind& kind)
    {
        if (grid)
            grid->Free();
        TForm* const on = dialog_ ? dialog_ : form;
        grid = NewGridHost(on, host_);
        TcxEditorRow* row = kind.add(grid);
        TwoRecordsTheLastFocused(grid);
        row->Properties()->EditContainer()->SetValue(grid->DataController()->GetFocusedRowIndex(), kind.value);
        EXPECT_TRUE(ShowGridHost(on, grid, 200));
        grid->SetFocus();
        Turn();
        grid->FocusRow(row, 0);
        Turn();
        KeyToFocus(Qt::Key_F2);
        if (!grid->GetIsEditing())
            return nullptr;
        KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        return row;
    }
    TcxCustomTextEdit* Editor() const { return dynamic_cast<TcxCustomTextEdit*>(grid->GetInplaceEditor()); }
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return e ? static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text() : std::string("(no editor)");
    }
    static void Compose(QWidget* w, const QString& preedit, const QString& commit)
    {
        QInputMethodEvent ev(preedit, {});
        ev.setCommitString(commit);
        QCoreApplication::sendEvent(w, &ev);
        Turn();
    }
    static void Give(const QString& text, Road road)
    {
        QWidget* w = FocusOrFail();
        if (!w)
            return;
        switch (road) {
        case Road::Keys:
            for (QChar c : text) {
                if (QWidget* f = FocusOrFail())
                    QTest::sendKeyEvent(QTest::Click, f, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
                Turn();
            }
            break;
        case Road::OneCommit:
            Compose(w, "x", {});
            Compose(w, {}, text);
            break;
        case Road::CommitEach:
        case Road::CommitWords: {
            const int word = road == Road::CommitEach ? 1 : 2;
            for (int i = 0; i < text.size(); i += word) {
                QWidget* f = FocusOrFail();
                if (!f)
                    return;
                Compose(f, "x", {});
                Compose(f, {}, text.mid(i, word));
            }
            break;
        }
        case Road::CtrlV:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            break;
        case Road::ShiftInsert:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Road::MiddleButton:
            Clipboard()->SetAsText(text.toStdString());
            QTest::mouseClick(w, Qt::MiddleButton, Qt::NoModifier, QPoint(4, w->height() / 2));
            Turn();
            break;
        case Road::MenuPaste:
            Clipboard()->SetAsText(text.toStdString());
            EXPECT_TRUE(TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), "粘贴(&P)")) << "no 粘贴";
            Turn();
            break;
        }
    }
    // The value the cell holds once the text came by the road and Enter ended the edit; where
    // Enter refused the text (the plain date editor keeps a typed text to tell the user so) the
    // edit is cancelled and the value kept is the answer.
    std::string StoredBy(const CellKind& kind, const char* text, Road road)
    {
        TcxEditorRow* row = Open(kind);
        if (!row)
            return "(no editor)";
        Give(QString::fromUtf8(text), road);
        if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(Editor()); dropDown && dropDown->DroppedDown())
            dropDown->SetDroppedDown(false);
        KeyToFocus(Qt::Key_Return);
        if (grid->GetIsEditing())
            grid->CancelEdit();
        const std::string out = TextInputTest::ValueShown(row->Properties()->EditContainer()->GetValue(grid->DataController()->GetFocusedRowIndex()));
        shown.clear();
        return out;
    }

    TcxCustomVerticalGrid* grid = nullptr;
    GridHost host_ = GridHost::OneRecord;
    TForm* dialog_ = nullptr;   // the grid's form when it is a dialog shown modally
};

// Every kind, every text, every road: Enter stores what Ctrl+V of the text stores.

// Every kind, every text, every road: Enter stores what Ctrl+V of the text stores.
TEST_F(OtherKindsInPlaceTest, EveryRoadStoresInTheCellWhatTheWholeTextGives)
{
    for (const CellKind& kind : CellKinds())
        for (const char* text : kTexts) {
            const std::string reference = StoredBy(kind, text, Road::CtrlV);
            for (Road road : kRoads) {
                if (road == Road::CtrlV)
                    continue;
                EXPECT_EQ(StoredBy(kind, text, road), reference)
                    << kind.name << " cell given \"" << text << "\" by " << kRoadNames[int(road)];
            }
        }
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
                    if (!Open(kind)) {
                        ADD_FAILURE() << kind.name << ": no editor opened";
                        continue;
                    }
                    const std::string before = FieldText(Editor());
                    Give(QString::fromUtf8(text), road);
                    if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(Editor()); dropDown && dropDown->DroppedDown())
                        dropDown->SetDroppedDown(false);
                    const std::string after = FieldText(Editor());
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
