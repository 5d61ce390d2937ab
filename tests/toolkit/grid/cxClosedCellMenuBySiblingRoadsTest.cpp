// A closed cell of the vertical grid given its field's menu or the middle button's paste by the
// roads a user takes beside the tested ones: the real menu closed by Esc or by a click outside it,
// the menu key and Shift+F10, its 粘贴 chosen with the keyboard and taken back by Ctrl+Z; a middle
// click on a value of another record; a row that cannot be edited.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/common/MenuChoice.h"
#include "tests/toolkit/grid/CellMenuRoads.h"

#include "platform/vcl/Clipbrd.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QMenu>

#include <functional>

namespace closed_cell_menu_sibling_roads {

using namespace vgtest;
using namespace kindtest;

class ClosedCellMenuSiblingRoadsTest : public CellMenuRoadsTest {
protected:
    static void EscOn(QMenu* m) { QTest::keyClick(m, Qt::Key_Escape); }
    static void ClickOutside(QMenu* m) { QTest::mouseClick(m, Qt::LeftButton, {}, QPoint(-40, -40)); }

    static std::string TextOf(TcxCustomEdit* e)
    {
        auto* t = dynamic_cast<TcxCustomTextEdit*>(e);
        return t ? t->Text() : std::string("(no text editor)");
    }
};

// The real menu closed without a choice (Esc on it, a click outside it), asked for by each road:
// the cell's editor, opened for the menu, closes again and the value stands as it was, the grid
// keeping the focus: the window is not active when the editor closes (the real menu's loop; on a
// desktop, a click outside the menu on another program's window), and once the form is active
// again the focus is the grid's, not the next field's after the closed editor's.
TEST_F(ClosedCellMenuSiblingRoadsTest, TheRealMenuClosedWithoutAChoiceByEveryRoadLeavesTheCellClosed)
{
    const std::pair<const char*, void (*)(QMenu*)> closes[] = {{"Esc", &EscOn}, {"a click outside", &ClickOutside}};
    for (Ask ask : {Ask::RightClick, Ask::MenuKey, Ask::ShiftF10}) {
        for (const auto& [closeName, close] : closes) {
            const std::string name = std::string(kAskNames[int(ask)]) + ", " + closeName;
            TcxEditorRow* row = MakeRow<TcxTextEditProperties>(Variant(std::string("原")));
            auto answer = testmenus::OnNextRealMenu(close);
            AskForMenu(ask);
            EXPECT_TRUE(answer->acted) << name << ": no menu showed";
            EXPECT_FALSE(host->GetIsEditing()) << name << ": the editor stayed open";
            EXPECT_EQ(VarToStr(row->Properties()->GetValue()), "原") << name;
            EXPECT_TRUE(host->Focused()) << name << ": the grid lost the focus";
        }
    }
}

// 粘贴 chosen with the keyboard in the real menu, asked for by each road, pastes into the closed
// cell as Ctrl+V on it does (into the open editor as Ctrl+V in it does); one Ctrl+Z in the editor
// gives back the text before it, and Esc the value as it was. The real menu's loop takes the
// window's activation: the choice acting in a field without the focus would store the pasted text
// in the row at once, the editor still open.
TEST_F(ClosedCellMenuSiblingRoadsTest, ThePasteChosenInTheRealMenuByEveryRoadIsTakenBackByUndo)
{
    std::string reference, inTheOpenEditor, before;
    {
        TcxEditorRow* row = MakeRow<TcxTextEditProperties>(Variant(std::string("原")));
        KeyToFocus(Qt::Key_F2);
        before = TextOf(host->GetInplaceEditor());
        Clipboard()->SetAsText("电表");
        KeyToFocus(Qt::Key_V, Qt::ControlModifier);
        inTheOpenEditor = TextOf(host->GetInplaceEditor());
        KeyToFocus(Qt::Key_Escape);
        KeyToFocus(Qt::Key_Escape);
        ASSERT_FALSE(host->GetIsEditing());
        KeyToFocus(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(host->GetIsEditing()) << "Ctrl+V opened no editor";
        reference = TextOf(host->GetInplaceEditor());
        KeyToFocus(Qt::Key_Escape);
        KeyToFocus(Qt::Key_Escape);
        ASSERT_EQ(VarToStr(row->Properties()->GetValue()), "原") << "Esc after Ctrl+V";
    }
    for (Ask ask : {Ask::RightClick, Ask::MenuKey, Ask::ShiftF10, Ask::InTheOpenEditor}) {
        const char* name = kAskNames[int(ask)];
        TcxEditorRow* row = MakeRow<TcxTextEditProperties>(Variant(std::string("原")));
        Clipboard()->SetAsText("电表");
        if (ask == Ask::InTheOpenEditor) {
            KeyToFocus(Qt::Key_F2);
        }
        auto answer = testmenus::ChooseInNextRealMenu(QStringLiteral("粘贴(&P)"));
        AskForMenu(ask);
        EXPECT_TRUE(answer->acted) << name << ": no menu showed";
        EXPECT_TRUE(answer->enabled) << name << ": 粘贴 greyed";
        ASSERT_TRUE(host->GetIsEditing()) << name << ": the paste opened no editor";
        EXPECT_EQ(TextOf(host->GetInplaceEditor()), ask == Ask::InTheOpenEditor ? inTheOpenEditor : reference) << name;
        EXPECT_EQ(VarToStr(row->Properties()->GetValue()), "原") << name << ": stored before the edit ended";
        KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
        if (host->GetIsEditing()) {
            EXPECT_EQ(TextOf(host->GetInplaceEditor()), before) << name << ": Ctrl+Z";
        }
        KeyToFocus(Qt::Key_Escape);
        KeyToFocus(Qt::Key_Escape);
        EXPECT_EQ(VarToStr(row->Properties()->GetValue()), "原") << name;
    }
}

// A row whose value cannot be edited: a middle click or the menu's 粘贴 on its closed cell leaves
// the value, and a menu closed without a choice leaves no editor open.
TEST_F(ClosedCellMenuSiblingRoadsTest, ARowThatCannotBeEditedTakesNoPasteOnItsClosedCell)
{
    for (bool readOnlyProperties : {false, true}) {
        const char* name = readOnlyProperties ? "read-only properties" : "the row's editing off";
        TcxEditorRow* row = MakeRow<TcxTextEditProperties>(Variant(std::string("原")));
        if (readOnlyProperties) {
            row->Properties()->EditProperties()->SetReadOnly(true);
        } else {
            row->Properties()->Options()->SetEditing(false);
        }
        Clipboard()->SetAsText("电表");
        QTest::mouseClick(host->Peer(), Qt::MiddleButton, {}, OnTheValue());
        Turn();
        EXPECT_EQ(VarToStr(row->Properties()->GetValue()), "原") << name << ": the middle button";
        (void)TextInputTest::ChooseInMenuAt(host->Peer(), OnTheValue(), "粘贴(&P)");
        Turn();
        LeaveByAClick();
        EXPECT_EQ(VarToStr(row->Properties()->GetValue()), "原") << name << ": the menu's 粘贴";
        host->SetFocus();
        Turn();
        EXPECT_EQ(TextInputTest::DismissMenuAt(host->Peer(), OnTheValue()) >= 0, true);
        Turn();
        EXPECT_FALSE(host->GetIsEditing()) << name << ": a menu closed without a choice left an editor";
    }
}

// Two records side by side, all in view (a grid with somewhere to scroll pans with the middle
// button instead), the first focused: a middle click on the second record's value pastes
// there (as Shift+Insert on it, the text replaced) or nowhere; never into
// the focused record's value.
TEST_F(ClosedCellMenuSiblingRoadsTest, AMiddleClickOnAnotherRecordsValueNeverPastesIntoTheFocusedOne)
{
    if (host)
        host->Free();
    host = nullptr;
    auto* grid = new TcxVirtualVerticalGrid(form);
    grid->SetLayoutStyle(lsMultiRecordView);
    grid->Font()->SetHeight(-16);
    grid->OptionsView()->SetRowHeaderWidth(100);
    grid->OptionsView()->SetValueWidth(120);
    TcxEditorRow* row = AddKindRow<TcxTextEditProperties>(grid, "row");
    grid->DataController()->SetRecordCount(2);
    const int item = row->Properties()->EditContainer()->DataItemIndex();
    for (int r = 0; r < 2; ++r)
        grid->DataController()->SetValue(r, item, Variant(std::string(r == 0 ? "甲" : r == 1 ? "乙" : "丙")));
    grid->SetBounds(0, 0, 400, 300);
    grid->SetParent(form);
    grid->HandleNeeded();
    ASSERT_TRUE(Activate(form));
    grid->LayoutChanged();
    grid->SetFocus();
    Turn();
    grid->DataController()->ChangeFocusedRowIndex(0);
    grid->FocusRow(row, 0);
    Turn();
    Clipboard()->SetAsText("电表");
    // The second record's value: right of the header (100) and the first record's value (120).
    QTest::mouseClick(grid->Peer(), Qt::MiddleButton, {}, QPoint(100 + 120 + 60, 8));
    Turn();
    if (grid->GetIsEditing()) {
        ClickAt(elsewhere, TPoint{5, 5});
        Turn();
    }
    const auto text = [&](int r) { return VarToStr(grid->DataController()->GetValue(r, item)); };
    EXPECT_EQ(text(0), "甲") << "the focused record's value took the paste aimed at another";
    EXPECT_TRUE(text(1) == "乙" || text(1) == "电表") << text(1);
}

} // namespace closed_cell_menu_sibling_roads

#include "toolkit/editors/cxBlobEdit.h"

namespace closed_cell_menu_sibling_roads {

// A memo BLOB cell whose editor is open (the grid focused on it, its popup closed): a text dragged
// from a field beside the grid and dropped on it goes to its memo as Ctrl+V on it does, kept by the
// popup's OK; never emptied.
TEST_F(ClosedCellMenuSiblingRoadsTest, ATextDroppedOnAnOpenMemoBlobCellGoesToItsMemoAsItsPaste)
{
    std::string reference;
    for (bool drop : {false, true}) {
        TcxEditorRow* row = MakeRow<TcxBlobEditProperties>(Variant(std::string("原")));
        PropertiesOf<TcxBlobEditProperties>(row)->SetBlobEditKind(bekMemo);
        host->ShowEdit();
        Turn();
        ASSERT_TRUE(host->GetIsEditing()) << "the cell's editor did not open";
        auto* blob = dynamic_cast<TcxCustomBlobEdit*>(host->GetInplaceEditor());
        ASSERT_NE(blob, nullptr);
        if (blob->DroppedDown()) {
            blob->SetDroppedDown(false);
            Turn();
        }
        if (drop) {
            source->SetText("电表");
            source->SelectAll();
            QTest::mousePress(source->Box()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseMove(host->Peer(), OnTheValue() - QPoint(1, 0));
            QTest::mouseMove(host->Peer(), OnTheValue());
            QTest::mouseRelease(host->Peer(), Qt::LeftButton, {}, OnTheValue());
        } else {
            Clipboard()->SetAsText("电表");
            KeyToFocus(Qt::Key_V, Qt::ControlModifier);
        }
        Turn();
        if (host->GetIsEditing() && host->GetInplaceEditor() == blob && blob->DroppedDown()) {
            KeyToFocus(Qt::Key_Return, Qt::ControlModifier);   // the popup's OK
            Turn();
        }
        LeaveByAClick();
        const std::string value = VarToStr(row->Properties()->GetValue());
        EXPECT_FALSE(value.empty()) << (drop ? "the drop" : "Ctrl+V") << " emptied the value";
        if (!drop) {
            reference = value;
        } else {
            EXPECT_EQ(value, reference) << "the drop";
        }
    }
}

} // namespace closed_cell_menu_sibling_roads

#include "toolkit/editors/cxDropDownEdit.h"

namespace closed_cell_menu_sibling_roads {

// A closed combo cell whose list opens as the user types: a text given by a paste road opens its
// list as a typed character does.
TEST_F(ClosedCellMenuSiblingRoadsTest, APasteOnAClosedImmediateListCellOpensTheListAsTypingDoes)
{
    enum Road { Typed, CtrlV, ShiftInsert, Middle, MenuPaste };
    const char* names[] = {"a typed character", "Ctrl+V", "Shift+Insert", "the middle button", "the menu's 粘贴"};
    bool reference = false;
    for (Road road : {Typed, CtrlV, ShiftInsert, Middle, MenuPaste}) {
        TcxEditorRow* row = MakeRow<TcxComboBoxProperties>(Variant(std::string("原")));
        auto* p = PropertiesOf<TcxComboBoxProperties>(row);
        p->SetImmediateDropDown(true);
        p->SetItems({"电表甲", "电表乙"});
        Clipboard()->SetAsText("电");
        switch (road) {
        case Typed: KeyToFocus(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("电")); break;
        case CtrlV: KeyToFocus(Qt::Key_V, Qt::ControlModifier); break;
        case ShiftInsert: KeyToFocus(Qt::Key_Insert, Qt::ShiftModifier); break;
        case Middle: QTest::mouseClick(host->Peer(), Qt::MiddleButton, {}, OnTheValue()); break;
        case MenuPaste: (void)TextInputTest::ChooseInMenuAt(host->Peer(), OnTheValue(), "粘贴(&P)"); break;
        }
        Turn();
        auto* list = host->GetIsEditing() ? dynamic_cast<TcxCustomDropDownEdit*>(host->GetInplaceEditor()) : nullptr;
        const bool open = list && list->DroppedDown();
        if (road == Typed) {
            reference = open;
            EXPECT_TRUE(open) << "a typed character opened no list";
        } else {
            EXPECT_EQ(open, reference) << names[road];
        }
        if (list && list->DroppedDown())
            list->SetDroppedDown(false);
        if (host->GetIsEditing())
            host->CancelEdit();
    }
}

} // namespace closed_cell_menu_sibling_roads
