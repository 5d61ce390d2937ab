// Esc, one press at a time, on a grid beside a form's menu holding Esc (取消) and a Cancel button,
// where more than one thing stands to be ended: a drop-down editor's list over a record to cancel,
// an unchanged editor over a record just inserted (in every layout), an unchanged editor opened by
// a key or by the mouse, a search the focus left and came back to. Each Esc ends the innermost
// thing and the form hears only the Esc after the last of them.
#include "GridBesideFormHearers.h"
#include "tests/common/Waits.h"

#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/data/cxCustomData.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace escpopups {

using namespace vgtest;

// A key to the focused widget; a popup that took the activation gives it back once the window
// system has said so, and the key waits for that.
void Press(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    kindtest::Turn();
    SpinUntil([] { return FocusedWidget() != nullptr; });
    kindtest::KeyToFocus(key, m);
}

// What stands on the form to hear Esc, and which of them hears it.
struct FormHearers {
    const char* name;
    bool menu;
    bool cancel;
};
const FormHearers kHearers[] = {
    {"the menu and the Cancel button", true, true},
    {"the Cancel button alone", false, true},
    {"the menu alone", true, false},
};
std::string FormsOne(const FormHearers& h)
{
    return h.menu ? "取消" : "Cancel";
}

// The grid's layouts, by name.
const std::pair<const char*, TcxvgLayoutStyle> kEveryLayout[] = {
    {"one record", lsSingleRecordView},
    {"bands", lsBandsView},
    {"records side by side", lsMultiRecordView},
};

class GridEscLayersTest : public GridBesideFormHearersTest {
protected:
    void SetUp() override
    {
        GridBesideFormHearersTest::SetUp();
        form->SetBounds(100, 100, 560, 360);
        MakeHearers({{"取消", ShortCut(VK_ESCAPE, TShiftState{})}}, 450);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(450, 50, 80, 24);
        valueWidth = 90;
        gridBounds = TRect{0, 0, 440, 240};
    }
    // The focused record's value of the row clicked at its centre, as a user does.
    void ClickValue(TcxEditorRow* row, int record, bool twice = false)
    {
        TcxCustomRowViewInfo* info = vgrid->ViewInfo()->GetRowViewInfo(row);
        ASSERT_NE(info, nullptr);
        for (int i = 0; i < info->ValueCount(); ++i)
            if (info->ValuesInfo(i)->RecordIndex == record && info->ValuesInfo(i)->Visible) {
                const TRect b = info->ValuesInfo(i)->Bounds;
                const QPoint at((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
                if (twice)
                    QTest::mouseDClick(vgrid->Peer(), Qt::LeftButton, Qt::NoModifier, at);
                else
                    QTest::mouseClick(vgrid->Peer(), Qt::LeftButton, Qt::NoModifier, at);
                kindtest::Turn();
                return;
            }
        FAIL() << "no value of record " << record << " shown";
    }
    TcxCustomDropDownEdit* DropDown()
    {
        return vgrid->GetIsEditing() ? dynamic_cast<TcxCustomDropDownEdit*>(vgrid->GetInplaceEditor()) : nullptr;
    }

    // The Escs a case gives the grid, one after another, each followed by its checks of what it
    // ended; the form hears none of them. Then one Esc more, which the form hears once (the menu's
    // 取消 where the menu stands, else the Cancel button). A record left to cancel is cancelled.
    void EscsThenTheForms(const FormHearers& h, std::initializer_list<std::function<void()>> afterEachOfTheGrids)
    {
        TakeHeard();
        int n = 0;
        for (const std::function<void()>& after : afterEachOfTheGrids) {
            SCOPED_TRACE(testing::Message() << "Esc " << ++n);
            Press(Qt::Key_Escape);
            after();
            EXPECT_EQ(TakeHeard(), Heard{});
        }
        Press(Qt::Key_Escape);
        EXPECT_EQ(TakeHeard(), (Heard{{FormsOne(h), 1}})) << "Esc " << n + 1 << ", the form's";
        if (!State().Empty())
            vgrid->DataController()->Cancel();
    }

    TEdit* other = nullptr;  // the form's text field
};

// A record holding a change from another row (Name typed, then Down to the kind's row), and an
// editor of every drop-down kind opened there with its list down (Alt+Down; the blob drops as
// F2 opens it), nothing picked: the first Esc closes the list and leaves the editor, the second
// closes the editor, the third cancels the record (Name back to "n0"), and only the fourth is the
// form's (the menu's where it holds Esc, else the Cancel button).
TEST_F(GridEscLayersTest, EscsOverADroppedListOverARecordToCancelEndTheListTheEditorTheRecordThenTheForm)
{
    std::vector<std::string> dropDowns;
    for (const kindtest::Kind& k : kindtest::InplaceKinds())
        for (const FormHearers& h : kHearers) {
            Hearers(h.menu, h.cancel);
            ASSERT_NO_FATAL_FAILURE(ShowGrid(lsMultiRecordView, &k));
            kindtest::TypeToFocus("x");
            Press(Qt::Key_Down);
            Press(Qt::Key_Down);
            ASSERT_EQ(vgrid->GetFocusedRow(), rows[2]);
            Press(Qt::Key_F2);
            if (!DropDown()) {
                if (vgrid->GetIsEditing())
                    Press(Qt::Key_Escape);
                vgrid->DataController()->Cancel();
                break;   // not a drop-down kind
            }
            SCOPED_TRACE(testing::Message() << k.name << ", " << h.name);
            if (dropDowns.empty() || dropDowns.back() != k.name)
                dropDowns.push_back(k.name);
            if (!k.dropsAtOnce)
                Press(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(SpinUntil([this] { return DropDown() && DropDown()->DroppedDown(); })) << "the list is not down";
            ASSERT_TRUE(State().Contains(dceModified));
            EscsThenTheForms(h, {[this] {
                                     SpinUntil([this] { return !DropDown() || !DropDown()->DroppedDown(); });
                                     kindtest::Turn();
                                     EXPECT_TRUE(vgrid->GetIsEditing() && DropDown() && !DropDown()->DroppedDown())
                                         << "the list only";
                                 },
                                 [this] {
                                     EXPECT_FALSE(vgrid->GetIsEditing()) << "the editor";
                                     EXPECT_TRUE(State().Contains(dceModified)) << "the record kept its change";
                                 },
                                 [this] {
                                     EXPECT_TRUE(State().Empty()) << "the record is not cancelled";
                                     EXPECT_EQ(Text(rows[0], 0), "n0");
                                 }});
        }
    // date, calc, combo, fixed list, mru, image combo, blob
    EXPECT_EQ(dropDowns.size(), 7u) << testing::PrintToString(dropDowns);
}

// A record inserted by Insert in every layout (one record, bands, records side by side) and an
// editor opened on it by F2 and left unchanged: the first Esc closes the editor (the record stays
// inserted), the second drops the record, and the third is the form's.
TEST_F(GridEscLayersTest, EscsOverAnUnchangedEditorOnAnInsertedRecordEndTheEditorTheRecordThenTheForm)
{
    for (const auto& [layout, style] : kEveryLayout)
        for (const FormHearers& h : kHearers) {
            SCOPED_TRACE(testing::Message() << layout << ", " << h.name);
            Hearers(h.menu, h.cancel);
            ASSERT_NO_FATAL_FAILURE(ShowGrid(style));
            Press(Qt::Key_Insert);
            ASSERT_EQ(vgrid->GetRecordCount(), 4);
            ASSERT_TRUE(State().Contains(dceInsert));
            Press(Qt::Key_F2);
            ASSERT_TRUE(vgrid->GetIsEditing());
            EscsThenTheForms(h, {[this] {
                                     EXPECT_FALSE(vgrid->GetIsEditing());
                                     EXPECT_EQ(vgrid->GetRecordCount(), 4) << "the inserted record went with the editor";
                                 },
                                 [this] {
                                     EXPECT_EQ(vgrid->GetRecordCount(), 3) << "the inserted record stays";
                                     EXPECT_TRUE(State().Empty());
                                 }});
        }
}

// An unchanged editor over a record holding a change from another row, opened by each road a user
// takes (F2, a click on the focused value, a double click, a click on another record's
// value): the first Esc closes the editor, the second cancels the record, the third is the form's.
TEST_F(GridEscLayersTest, AnUnchangedEditorOpenedByEveryRoadOverARecordToCancelTakesOneEscTheRecordTheNext)
{
    struct Road {
        const char* name;
        std::function<void()> open;
        int record;   // the record the editor opened on
    };
    const Road roads[] = {
        {"F2", [] { Press(Qt::Key_F2); }, 0},
        {"a click on the focused value", [this] { ClickValue(rows[1], 0); }, 0},
        {"a double click on the focused value", [this] { ClickValue(rows[1], 0, true); }, 0},
        {"a click on the first record's value, twice", [this] { ClickValue(rows[1], 0); ClickValue(rows[1], 0); }, 0},
    };
    for (const Road& road : roads)
        for (const FormHearers& h : kHearers) {
            SCOPED_TRACE(testing::Message() << road.name << ", " << h.name);
            Hearers(h.menu, h.cancel);
            ASSERT_NO_FATAL_FAILURE(ShowGrid(lsMultiRecordView));
            kindtest::TypeToFocus("x");
            Press(Qt::Key_Down);
            ASSERT_EQ(vgrid->GetFocusedRow(), rows[1]);
            ASSERT_TRUE(State().Contains(dceModified));
            road.open();
            if (!vgrid->GetIsEditing()) {
                ADD_FAILURE() << "no editor opened";
                vgrid->DataController()->Cancel();
                continue;
            }
            ASSERT_FALSE(vgrid->GetInplaceEditor()->ModifiedAfterEnter());
            EscsThenTheForms(h, {[this] { EXPECT_FALSE(vgrid->GetIsEditing()); },
                                 [this] {
                                     EXPECT_TRUE(State().Empty()) << "the record is not cancelled";
                                     EXPECT_EQ(Text(rows[0], 0), "n0");
                                 }});
        }
}

// A search running in the focused grid ("n2" typed, the search on Name), in every layout, and the
// focus taken away and given back by each road (Tab and Shift+Tab, a click on the form's field and
// the program's SetFocus back, the program's SetFocus both ways): whatever the search is then, the
// first Esc is the grid's exactly when a search still runs, and ends it; the form hears the Esc
// that finds nothing to end, once.
TEST_F(GridEscLayersTest, EscAfterTheFocusLeftARunningSearchEndsTheSearchIfItRunsElseIsTheForms)
{
    struct Road {
        const char* name;
        std::function<void()> awayAndBack;
    };
    const Road roads[] = {
        {"nothing", [] {}},
        {"Tab, Shift+Tab", [] { Press(Qt::Key_Tab); Press(Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"a click on the field, the program back",
         [this] {
             QTest::mouseClick(other->Box()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
             kindtest::Turn();
             vgrid->SetFocus();
             kindtest::Turn();
         }},
        {"the program both ways",
         [this] {
             other->SetFocus();
             kindtest::Turn();
             vgrid->SetFocus();
             kindtest::Turn();
         }},
    };
    for (const auto& [layout, style] : kEveryLayout)
        for (const Road& road : roads) {
            SCOPED_TRACE(testing::Message() << layout << ", " << road.name);
            Hearers(true, true);
            ASSERT_NO_FATAL_FAILURE(ShowGrid(style));
            vgrid->OptionsBehavior()->SetIncSearch(true);
            vgrid->OptionsBehavior()->SetIncSearchItem(rows[0]);
            kindtest::TypeToFocus("n2");
            ASSERT_TRUE(vgrid->Controller()->IsIncSearching());
            ASSERT_EQ(Focused(), 2);
            road.awayAndBack();
            ASSERT_TRUE(vgrid->Focused()) << "the focus did not come back";
            const bool searching = vgrid->Controller()->IsIncSearching();
            TakeHeard();
            Press(Qt::Key_Escape);
            EXPECT_FALSE(vgrid->Controller()->IsIncSearching());
            const Heard expected = searching ? Heard{} : Heard{{"取消", 1}};
            EXPECT_EQ(TakeHeard(), expected) << "1st Esc, searching " << searching;
            if (searching) {
                Press(Qt::Key_Escape);
                EXPECT_EQ(TakeHeard(), (Heard{{"取消", 1}})) << "2nd Esc";
            }
            EXPECT_EQ(Focused(), 2) << "the record the search found";
        }
}

// A value its row refuses ("999" in Serial), open in the middle record's editor, and the focus
// asked elsewhere by each road a user or the program takes, in every layout: the refusal is told
// once, the editor stays open on "999" over the same row and record (the move that asked for the
// hide does not happen), and the record keeps what it held. Ctrl+Home and Ctrl+End (the editor's
// own keys) and the wheel ask no move and tell nothing.
TEST_F(GridEscLayersTest, ARefusedValueKeepsItsRowAndRecordOnEveryRoadThatAsksToLeave)
{
    const kindtest::Kind third = kindtest::InplaceKinds().front();   // a text row below Serial
    struct Road {
        const char* name;
        std::function<void()> leave;
        bool asks = true;   // false: the editor's own key, or a scroll, which asks no move
    };
    const Road roads[] = {
        {"Down", [] { Press(Qt::Key_Down); }},
        {"Up", [] { Press(Qt::Key_Up); }},
        {"Tab", [] { Press(Qt::Key_Tab); }},
        {"Shift+Tab", [] { Press(Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"Enter", [] { Press(Qt::Key_Return); }},
        {"PageDown", [] { Press(Qt::Key_PageDown); }},
        {"Ctrl+Home", [] { Press(Qt::Key_Home, Qt::ControlModifier); }, false},
        {"Ctrl+End", [] { Press(Qt::Key_End, Qt::ControlModifier); }, false},
        {"the wheel down over the grid",
         [this] {
             const QPoint at(vgrid->Width() / 2, vgrid->Height() / 2);
             QWheelEvent wheel(at, vgrid->Peer()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(vgrid->Peer(), &wheel);
             kindtest::Turn();
         },
         false},
        {"a click on the row below", [this] { ClickValue(rows[2], 1); }},
        {"a click on the row above", [this] { ClickValue(rows[0], 1); }},
        {"a click on the form's field",
         [this] {
             QTest::mouseClick(other->Box()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
             kindtest::Turn();
         }},
        {"the program's FocusRow",
         [this] {
             try {
                 vgrid->FocusRow(rows[2], 1);
             } catch (const Exception& e) {
                 shown.push_back(e.what());
             }
             kindtest::Turn();
         }},
    };
    for (const auto& [layout, style] : kEveryLayout)
        for (const Road& road : roads) {
            SCOPED_TRACE(testing::Message() << layout << ", " << road.name);
            Hearers(false, false);
            ASSERT_NO_FATAL_FAILURE(ShowGrid(style, &third));
            rows[1]->Properties()->EditProperties()->OnValidate = [](TObject*, Variant& value, std::string& text,
                                                                     bool& error) {
                if (VarToStr(value) == "999") {
                    error = true;
                    text = "refused";
                }
            };
            SetText(rows[1], 1, "s1");
            vgrid->SetFocusedRecordIndex(1);
            vgrid->GridController()->SetFocusedRowAndCell(rows[1], 0);
            kindtest::Turn();
            ASSERT_EQ(Focused(), 1);
            Press(Qt::Key_F2);
            ASSERT_TRUE(vgrid->GetIsEditing());
            kindtest::TypeToFocus("999");
            shown.clear();
            road.leave();
            kindtest::Turn();
            EXPECT_EQ(shown.size(), road.asks ? 1u : 0u) << testing::PrintToString(shown);
            EXPECT_TRUE(vgrid->GetIsEditing()) << "the editor closed";
            if (vgrid->GetIsEditing()) {
                EXPECT_EQ(VarToStr(vgrid->GetInplaceEditor()->GetEditingValue()), "999");
                EXPECT_TRUE(vgrid->GetInplaceEditor()->IsFocused()) << "the editor lost the focus";
            }
            EXPECT_EQ(vgrid->GetFocusedRow(), rows[1]) << "the focused row moved";
            EXPECT_EQ(Focused(), 1) << "the focused record moved";
            EXPECT_EQ(Text(rows[1], 1), "s1");
            if (vgrid->GetIsEditing())
                vgrid->CancelEdit();
            if (!State().Empty())
                vgrid->DataController()->Cancel();
            rows[1]->Properties()->EditProperties()->OnValidate = nullptr;
        }
}

// A cell's list or popup down (every drop-down kind, over a record holding a change) and the user
// clicks the form's text field at pixels: the popup closes, the cell's edit ends, the field holds
// the focus with the grid's form active, and a key typed next goes into the field; Esc then is the
// form's (the field claims nothing) and the grid's record is left as the click left it.
TEST_F(GridEscLayersTest, AClickOnTheFormsFieldWhileACellsListIsDownGivesTheFieldTheKeys)
{
    std::vector<std::string> tried;
    for (const kindtest::Kind& k : kindtest::InplaceKinds()) {
        Hearers(true, false);
        ASSERT_NO_FATAL_FAILURE(ShowGrid(lsMultiRecordView, &k));
        other->SetText("");
        kindtest::TypeToFocus("x");
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        Press(Qt::Key_F2);
        if (!DropDown()) {
            if (vgrid->GetIsEditing())
                Press(Qt::Key_Escape);
            vgrid->DataController()->Cancel();
            continue;
        }
        SCOPED_TRACE(k.name);
        tried.push_back(k.name);
        if (!k.dropsAtOnce)
            Press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(SpinUntil([this] { return DropDown() && DropDown()->DroppedDown(); })) << "the list is not down";
        QTest::mouseClick(other->Box()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        kindtest::Turn();
        testwait::SpinAtMost([] { return cxPopupWindowCount() == 0; }, std::chrono::milliseconds(3000));
        kindtest::Turn();
        if (QApplication::focusWidget() != other->Box()->Widget()) {
            // A click that only closed the popup: the user's next click reaches the field.
            QTest::mouseClick(other->Box()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            kindtest::Turn();
        }
        EXPECT_EQ(cxPopupWindowCount(), 0);
        EXPECT_FALSE(vgrid->GetIsEditing());
        EXPECT_TRUE(form->Active());
        EXPECT_EQ(QApplication::activeWindow(), form->Peer());
        EXPECT_EQ(QApplication::focusWidget(), other->Box()->Widget());
        kindtest::TypeToFocus("k");
        EXPECT_EQ(other->Text(), "k");
        TakeHeard();
        Press(Qt::Key_Escape);
        EXPECT_EQ(TakeHeard(), (Heard{{"取消", 1}}));
        if (!State().Empty())
            vgrid->DataController()->Cancel();
    }
    EXPECT_EQ(tried.size(), 7u) << testing::PrintToString(tried);
}

} // namespace escpopups
