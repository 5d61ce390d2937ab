// A cell's editor in the vertical grid given the texts the road tables do not give it: a text over
// the cell's MaxLength by every road (typed, pasted, committed, dropped, or given to the closed
// cell), a memo cell that wants tabs given tabs and line breaks, a time written with its half of
// the day, and a date of the first centuries or of the last year opened and closed unchanged.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/OneCellGrid.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"

#include <sstream>

namespace inplace_limits_tabs_years {

using namespace vgtest;
using namespace kindtest;

std::string Escaped(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
    return out;
}

// How a text reaches the cell: into its open editor, all of it selected, or into the closed cell
// with the grid focused (the text opens the editor).
enum class Road {
    Keys, CtrlV, ShiftInsert, MenuPaste, OneCommit, CommitWords, Drop,
    ClosedKeys, ClosedCtrlV, ClosedCommit, ClosedMiddle, ClosedMenuPaste
};
const char* const kRoadNames[] = {"typed keys",      "Ctrl+V",          "Shift+Insert",
                                  "the menu's 粘贴", "one commit",      "a commit a word",
                                  "a drop",          "keys to the closed cell", "Ctrl+V to the closed cell",
                                  "a commit to the closed cell", "the middle button on the closed cell",
                                  "粘贴 in the menu of a right click on the closed cell"};
bool ToTheClosedCell(Road road)
{
    return road == Road::ClosedKeys || road == Road::ClosedCtrlV || road == Road::ClosedCommit ||
           road == Road::ClosedMiddle || road == Road::ClosedMenuPaste;
}
// A point on the value of the grid's one row.
const QPoint kOnTheValue(200, 8);

class InplaceLimitsTabsAndYearsTest : public OneCellGridTest {
protected:
    TcxCustomTextEdit* Editor()
    {
        return host->GetIsEditing() ? dynamic_cast<TcxCustomTextEdit*>(host->GetInplaceEditor()) : nullptr;
    }
    // F2 opens the focused cell's editor; Ctrl+A selects all of it.
    TcxCustomTextEdit* Open()
    {
        KeyToFocus(Qt::Key_F2);
        TcxCustomTextEdit* e = Editor();
        if (e)
            KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        return e;
    }
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
    }
    static void TypeEach(const QString& text)
    {
        for (QChar c : text)
            KeyToFocus(Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    }
    // The item of the menu a right click on the focused field opens, chosen as a user would.
    static bool ChooseInMenu(const std::string& caption)
    {
        QWidget* w = FocusOrFail();
        const bool chosen = w && TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), caption);
        Turn();
        return chosen;
    }
    // The text selected in the source field, dragged with the mouse and dropped at the start of
    // the focused field.
    void DropIntoFocus(const QString& text)
    {
        QWidget* field = FocusOrFail();
        if (!field)
            return;
        source->SetText(text.toStdString());
        source->SelectAll();
        const QPoint at(1, field->height() / 2);
        QTest::mousePress(source->Box()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(field, at - QPoint(1, 0));
        QTest::mouseMove(field, at);
        QTest::mouseRelease(field, Qt::LeftButton, {}, at);
        Turn();
    }
    // The text given by the road (the cell's editor open and all selected for the open roads).
    void Give(const QString& text, Road road)
    {
        switch (road) {
        case Road::Keys:
        case Road::ClosedKeys: TypeEach(text); break;
        case Road::CtrlV:
        case Road::ClosedCtrlV:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            break;
        case Road::ShiftInsert:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Road::MenuPaste:
            Clipboard()->SetAsText(text.toStdString());
            EXPECT_TRUE(ChooseInMenu("粘贴(&P)")) << "no 粘贴 to choose";
            break;
        case Road::ClosedMiddle:
            Clipboard()->SetAsText(text.toStdString());
            QTest::mouseClick(host->Peer(), Qt::MiddleButton, Qt::NoModifier, kOnTheValue);
            Turn();
            break;
        case Road::ClosedMenuPaste:
            Clipboard()->SetAsText(text.toStdString());
            EXPECT_TRUE(TextInputTest::ChooseInMenuAt(host->Peer(), kOnTheValue, "粘贴(&P)")) << "no 粘贴 to choose";
            Turn();
            break;
        case Road::OneCommit:
        case Road::ClosedCommit: Commit(text, road == Road::OneCommit ? QString() : QStringLiteral("x")); break;
        case Road::CommitWords:
            for (int i = 0; i < text.size(); i += 2)
                Commit(text.mid(i, 2), QStringLiteral("x"));
            break;
        case Road::Drop:
            KeyToFocus(Qt::Key_Delete);
            DropIntoFocus(text);
            break;
        }
    }
};

// A cell's text editor and memo limited to three characters keep the first three of a longer text
// by every road: typed (the fourth key refused), pasted, committed, dropped, or given to the
// closed cell; what is stored on leaving is what the field shows.
TEST_F(InplaceLimitsTabsAndYearsTest, ALimitedCellKeepsTheSameCharactersByEveryRoad)
{
    const QString given = QString::fromUtf8("电表读数");
    for (bool memo : {false, true})
        for (Road road : {Road::Keys, Road::CtrlV, Road::ShiftInsert, Road::MenuPaste, Road::OneCommit, Road::CommitWords,
                          Road::Drop, Road::ClosedKeys, Road::ClosedCtrlV, Road::ClosedCommit}) {
            // A memo's closed cell keeps its value after the text given (see
            // ATextGivenToAClosedCellThatSelectsNothingOnEntry...): there it starts empty.
            const std::string name = std::string(memo ? "memo" : "text") + " of 3, by " + kRoadNames[int(road)];
            const Variant value(std::string(memo && ToTheClosedCell(road) ? "" : "甲"));
            TcxEditorRow* row = memo ? MakeRow<TcxMemoProperties>(value, 60) : MakeRow<TcxTextEditProperties>(value);
            static_cast<TcxCustomTextEditProperties*>(row->Properties()->EditProperties())->SetMaxLength(3);
            if (!ToTheClosedCell(road)) {
                ASSERT_NE(Open(), nullptr) << name << ": no editor opened";
            }
            Give(given, road);
            TcxCustomTextEdit* e = Editor();
            ASSERT_NE(e, nullptr) << name << ": no editor open";
            const std::string entered = FieldText(e);
            EXPECT_EQ(entered, "电表读") << name;
            LeaveByAClick();
            EXPECT_FALSE(host->GetIsEditing()) << name;
            EXPECT_EQ(VarToStr(row->Properties()->GetValue()), entered) << name << ": stored otherwise than shown";
            shown.clear();
        }
}

// A text given to the closed cell of a kind that selects nothing on entry (AutoSelect False: the
// memo, the hyperlink editor) is stored alike by every road: the editor opens with the caret before
// the value and the text goes in there, by Ctrl+V as by typed keys and an input method's word, the
// value kept after it ("电表读数原"; the hyperlink's "http://电表读数原").
TEST_F(InplaceLimitsTabsAndYearsTest, ATextGivenToAClosedCellThatSelectsNothingOnEntryIsStoredAlikeByEveryRoad)
{
    for (bool memo : {true, false}) {
        for (Road road : {Road::ClosedCtrlV, Road::ShiftInsert, Road::ClosedKeys, Road::ClosedCommit}) {
            const std::string name = std::string(memo ? "memo" : "hyperlink") + " by " + kRoadNames[int(road)];
            TcxEditorRow* row = memo ? MakeRow<TcxMemoProperties>(Variant(std::string("原")), 60)
                                     : MakeRow<TcxHyperLinkEditProperties>(Variant(std::string("原")));
            Give(QString::fromUtf8("电表读数"), road);
            TcxCustomTextEdit* e = Editor();
            ASSERT_NE(e, nullptr) << name << ": no editor opened";
            const std::string entered = FieldText(e);
            LeaveByAClick();
            const std::string stored = VarToStr(row->Properties()->GetValue());
            EXPECT_EQ(stored, memo ? "电表读数原" : "http://电表读数原") << name << ": the field had \"" << entered << "\"";
            shown.clear();
        }
    }
}

// A text given to the closed cell of every kind that takes typed text and selects its value on entry
// (the memo and the hyperlink editor: above), the grid focused: typed keys, Shift+Insert, an input
// method's word (after a preedit), the middle button on the cell and 粘贴 in the menu a right click
// on it shows open the editor and store what Ctrl+V stores there; after each paste road one Ctrl+Z
// gives back the text the editor opened with.
TEST_F(InplaceLimitsTabsAndYearsTest, ATextGivenToAClosedCellOfEveryKindIsStoredAlikeByEveryRoad)
{
    struct Row {
        const char* kind;
        std::function<TcxEditorRow*()> make;
        const char* given;
        bool typeable = true;   // a user can type it by keys (no line break)
    };
    const Variant day = Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
    const auto dateRow = [&](TcxInputKind kind) {
        return [&, kind] {
            TcxEditorRow* row = MakeRow<TcxDateEditProperties>(day);
            PropertiesOf<TcxDateEditProperties>(row)->SetInputKind(kind);
            PropertiesOf<TcxDateEditProperties>(row)->SetSaveTime(false);
            return row;
        };
    };
    const Row rows[] = {
        {"text", [&] { return MakeRow<TcxTextEditProperties>(Variant(std::string("原"))); }, "电表读数"},
        {"button", [&] { return MakeRow<TcxButtonEditProperties>(Variant(std::string("原"))); }, "电表读数"},
        {"mru", [&] { return MakeRow<TcxMRUEditProperties>(Variant(std::string("原"))); }, "电表读数"},
        {"combo",
         [&] {
             TcxEditorRow* row = MakeRow<TcxComboBoxProperties>(Variant(std::string("原")));
             PropertiesOf<TcxComboBoxProperties>(row)->SetImmediateDropDown(false);
             return row;
         },
         "电表读数"},
        {"mask [0-9]{4}",
         [&] {
             TcxEditorRow* row = MakeRow<TcxMaskEditProperties>(Variant(std::string("1999")));
             PropertiesOf<TcxMaskEditProperties>(row)->SetMaskKind(emkRegExpr);
             PropertiesOf<TcxMaskEditProperties>(row)->SetEditMask("[0-9]{4}");
             return row;
         },
         "2025"},
        {"spin", [&] { return MakeRow<TcxSpinEditProperties>(Variant(7)); }, "1234"},
        {"currency", [&] { return MakeRow<TcxCurrencyEditProperties>(Variant(7.0)); }, "12.5"},
        {"calc", [&] { return MakeRow<TcxCalcEditProperties>(Variant(7.0)); }, "12.5"},
        {"time", [&] { return MakeRow<TcxTimeEditProperties>(Variant::FromDate(rtl::EncodeTime(10, 30, 0, 0))); }, "12:45"},
        {"date", [&] { return MakeRow<TcxDateEditProperties>(day); }, "2024-3-5"},
        {"date mask",
         [&] {
             TcxEditorRow* row = MakeRow<TcxDateEditProperties>(day);
             PropertiesOf<TcxDateEditProperties>(row)->SetInputKind(ikMask);
             return row;
         },
         "2024-03-05"},
        {"text", [&] { return MakeRow<TcxTextEditProperties>(Variant(std::string("原"))); }, "电表\r\n读数", false},
        {"date", dateRow(ikRegExpr), "0999-12-31"},
        {"date", dateRow(ikRegExpr), "9999-12-31"},
        {"date", dateRow(ikRegExpr), "0100-1-1"},
        {"date", dateRow(ikRegExpr), "0099-12-31"},
        {"date mask", dateRow(ikMask), "0999-12-31"},
        {"date mask", dateRow(ikMask), "1000-01-01"},
        {"date standard", dateRow(ikStandard), "0999-12-31"},
        {"date", dateRow(ikRegExpr), "24年3月5日"},
        {"currency", [&] { return MakeRow<TcxCurrencyEditProperties>(Variant(7.0)); }, "１２３４．５"},
    };
    for (const Row& r : rows) {
        std::string reference;
        for (Road road : {Road::ClosedCtrlV, Road::ShiftInsert, Road::ClosedKeys, Road::ClosedCommit, Road::ClosedMiddle,
                          Road::ClosedMenuPaste}) {
            if (road == Road::ClosedKeys && !r.typeable)
                continue;
            const std::string name = std::string(r.kind) + " \"" + r.given + "\" by " + kRoadNames[int(road)];
            TcxEditorRow* row = r.make();
            Give(QString::fromUtf8(r.given), road);
            TcxCustomTextEdit* e = Editor();
            const std::string entered = e ? FieldText(e) : "(no editor)";
            LeaveByAClick();
            const Variant v = row->Properties()->GetValue();
            const std::string stored = VarToStr(v) + (shown.empty() ? "" : ", told " + shown[0]);
            shown.clear();
            if (road == Road::ClosedCtrlV)
                reference = stored;
            else
                EXPECT_EQ(stored, reference) << name << ": the field had \"" << entered << "\"";
        }
        r.make();
        TcxCustomTextEdit* opened = Open();
        const std::string before = opened ? FieldText(opened) : "(no editor)";
        KeyToFocus(Qt::Key_Escape);
        for (Road road : {Road::ClosedCtrlV, Road::ShiftInsert, Road::ClosedMiddle, Road::ClosedMenuPaste}) {
            const std::string name = std::string(r.kind) + " \"" + r.given + "\" by " + kRoadNames[int(road)];
            r.make();
            Give(QString::fromUtf8(r.given), road);
            TcxCustomTextEdit* e = Editor();
            ASSERT_NE(e, nullptr) << name << ": no editor opened";
            KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(FieldText(e), before) << name << ", then Ctrl+Z";
            KeyToFocus(Qt::Key_Escape);
            shown.clear();
        }
    }
}

// A text given to the closed cell of a BLOB row of memo kind, the grid focused, is stored alike by
// Ctrl+V, Shift+Insert, typed keys and an input method's word (after a preedit), once the popup memo is closed by
// Ctrl+Enter and the user leaves the cell: typed, it goes into the popup memo as it opens (at its
// caret, MemoAutoReplace being off), and the paste and the word go there too; none is dropped.
TEST_F(InplaceLimitsTabsAndYearsTest, ATextGivenToAClosedBlobCellIsStoredAlikeByEveryRoad)
{
    for (Road road : {Road::ClosedKeys, Road::ClosedCtrlV, Road::ShiftInsert, Road::ClosedCommit}) {
        const std::string name = std::string("by ") + kRoadNames[int(road)];
        TcxEditorRow* row = MakeRow<TcxBlobEditProperties>(Variant(std::string("原")));
        PropertiesOf<TcxBlobEditProperties>(row)->SetBlobEditKind(bekMemo);
        Give(QString::fromUtf8("电表"), road);
        auto* blob = host->GetIsEditing() ? dynamic_cast<TcxCustomBlobEdit*>(host->GetInplaceEditor()) : nullptr;
        std::string seen = blob ? (blob->DroppedDown() ? "popup open" : "editor open, popup closed") : "no editor";
        if (blob && blob->DroppedDown()) {
            if (auto* memo = dynamic_cast<TcxCustomTextEdit*>(blob->PopupControl()))
                seen += ", the memo holding \"" + static_cast<TCustomEdit*>(memo->InnerEdit()->GetControl())->Text() + "\"";
            KeyToFocus(Qt::Key_Return, Qt::ControlModifier);
        }
        LeaveByAClick();
        const std::string stored = VarToStr(row->Properties()->GetValue()) + (shown.empty() ? "" : ", told " + shown[0]);
        shown.clear();
        EXPECT_EQ(stored, "电表原") << name << " (" << seen << ")";
    }
}

// A memo cell that wants tabs keeps the tabs and line breaks of a text given whole by every road, as
// a stand-alone memo wanting tabs does; one Ctrl+Z gives the text before it back.
TEST_F(InplaceLimitsTabsAndYearsTest, AMemoCellWantingTabsKeepsTheTabsAndBreaksItIsGiven)
{
    const char* given = "甲\t乙\r\n丙";
    for (Road road : {Road::CtrlV, Road::ShiftInsert, Road::MenuPaste, Road::OneCommit, Road::Drop, Road::ClosedCtrlV}) {
        const std::string name = std::string("by ") + kRoadNames[int(road)];
        TcxEditorRow* row = MakeRow<TcxMemoProperties>(Variant(std::string("原")), 60);
        static_cast<TcxMemoProperties*>(row->Properties()->EditProperties())->SetWantTabs(true);
        if (!ToTheClosedCell(road)) {
            ASSERT_NE(Open(), nullptr) << name << ": no editor opened";
        }
        Give(QString::fromUtf8(given), road);
        TcxCustomTextEdit* e = Editor();
        ASSERT_NE(e, nullptr) << name << ": no editor open";
        // Given to the closed cell, the text goes before the value (the memo selects nothing on entry).
        const std::string expected = std::string(given) + (ToTheClosedCell(road) ? "原" : "");
        EXPECT_EQ(Escaped(FieldText(e)), Escaped(expected)) << name;
        LeaveByAClick();
        EXPECT_EQ(Escaped(VarToStr(row->Properties()->GetValue())), Escaped(expected)) << name << ": stored";
        shown.clear();
    }
}

// The Tab key in a memo cell that wants tabs types a tab, as in the stand-alone memo; Shift+Tab
// leaves the cell, typing nothing.
TEST_F(InplaceLimitsTabsAndYearsTest, TheTabKeyInAMemoCellWantingTabsTypesATab)
{
    TcxEditorRow* row = MakeRow<TcxMemoProperties>(Variant(std::string("原")), 60);
    static_cast<TcxMemoProperties*>(row->Properties()->EditProperties())->SetWantTabs(true);
    ASSERT_NE(Open(), nullptr);
    KeyToFocus(Qt::Key_End, Qt::ControlModifier);
    TypeToFocus("ab");
    QWidget* field = FocusOrFail();
    KeyToFocus(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(FocusedWidget(), field) << "the Tab moved the focus";
    EXPECT_TRUE(host->GetIsEditing()) << "the Tab closed the cell's editor";
    TypeToFocus("cd");
    if (TcxCustomTextEdit* e = Editor()) {
        EXPECT_EQ(Escaped(FieldText(e)), Escaped("原ab\tcd"));
    }
    LeaveByAClick();
    EXPECT_EQ(Escaped(VarToStr(row->Properties()->GetValue())), Escaped("原ab\tcd"));
}

// A time written with its half of the day, pasted or committed into a time cell (open or closed),
// is that time.
TEST_F(InplaceLimitsTabsAndYearsTest, ATimeWithItsHalfOfTheDayInACellIsThatTime)
{
    for (const char* given : {"下午1:30", "1:30 下午"})
        for (Road road : {Road::CtrlV, Road::ShiftInsert, Road::MenuPaste, Road::OneCommit, Road::ClosedCtrlV, Road::ClosedCommit}) {
            const std::string name = std::string("\"") + given + "\" by " + kRoadNames[int(road)];
            TcxEditorRow* row = MakeRow<TcxTimeEditProperties>(Variant::FromDate(rtl::EncodeTime(10, 30, 0, 0)));
            if (!ToTheClosedCell(road)) {
                ASSERT_NE(Open(), nullptr) << name << ": no editor opened";
            }
            Give(QString::fromUtf8(given), road);
            TcxCustomTextEdit* e = Editor();
            const std::string entered = e ? FieldText(e) : "(no editor)";
            KeyToFocus(Qt::Key_Return);
            EXPECT_FALSE(host->GetIsEditing()) << name;
            const Variant v = row->Properties()->GetValue();
            EXPECT_NEAR(v.IsNull() ? -1 : v.ToDouble() * 86400, 13 * 3600 + 30 * 60, 0.5)
                << name << ": the field had \"" << entered << "\"";
            shown.clear();
        }
}

// A date of the first centuries or of the last year in a cell, its editor opened and closed by
// Enter unchanged, or given back its own text copied and pasted, keeps its value; from the year 100
// on nothing is said.
TEST_F(InplaceLimitsTabsAndYearsTest, ADateOfAnyYearInACellKeepsItsValueWhenGivenNothingOrItsOwnText)
{
    struct Row {
        int year, month, day;
    };
    const Row rows[] = {{1, 1, 1}, {99, 12, 31}, {100, 1, 1}, {999, 12, 31}, {1000, 1, 1}, {9999, 12, 31}};
    for (TcxInputKind kind : {ikRegExpr, ikMask, ikStandard})
        for (const Row& r : rows)
            for (bool pasteBack : {false, true}) {
                std::ostringstream name;
                name << "kind " << kind << ", " << r.year << "-" << r.month << "-" << r.day
                     << (pasteBack ? ", copied and pasted back" : ", unchanged");
                const TDateTime date = rtl::EncodeDate(r.year, r.month, r.day);
                TcxEditorRow* row = MakeRow<TcxDateEditProperties>(Variant::FromDate(date));
                auto* p = static_cast<TcxDateEditProperties*>(row->Properties()->EditProperties());
                p->SetInputKind(kind);
                p->SetSaveTime(false);
                TcxCustomTextEdit* e = Open();
                ASSERT_NE(e, nullptr) << name.str();
                const std::string focused = FieldText(e);
                if (pasteBack) {
                    KeyToFocus(Qt::Key_C, Qt::ControlModifier);
                    KeyToFocus(Qt::Key_V, Qt::ControlModifier);
                }
                KeyToFocus(Qt::Key_Return);
                if (host->GetIsEditing()) {
                    ADD_FAILURE() << name.str() << ": Enter left the editor open with \"" << FieldText(e) << "\"";
                    host->CancelEdit();
                }
                const Variant v = row->Properties()->GetValue();
                EXPECT_DOUBLE_EQ(v.IsNull() ? -1 : v.ToDouble(), date) << name.str() << ": the field had \"" << focused << "\"";
                if (r.year >= 100 || !pasteBack) {
                    EXPECT_EQ(shown, std::vector<std::string>{}) << name.str();
                }
                shown.clear();
            }
}

} // namespace inplace_limits_tabs_years
