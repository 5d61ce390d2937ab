// The filter builder's keyboard and mouse: focus movement, adding and removing rows and values,
// drop-down lists, the row menu and the value editors, driven by real Qt keys and clicks.
#include "FilterBuilderTestSupport.h"

#include "platform/vcl/Menus.h"
#include "toolkit/editors/cxButtonEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxMaskEdit.h"
#include "toolkit/editors/cxSpinEdit.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

using namespace fbtest;

// Drives the builder through its Qt peer. AddReading builds a condition directly in the row
// objects, Focus places the keyboard focus, and Click sends a real mouse press. A test can so
// reach its starting state without depending on the keys it is about to check.
class FilterInputTest : public FilterBuilderTest {
protected:
    // A condition on the integer row (or the item given) with the operator and values given.
    TcxConditionViewInfo* AddReading(TcxFilterControlOperator op, std::vector<int> values, int item = 1)
    {
        // Adding a condition also moves the focus to it, which is how the new row is found on the
        // next line. The downcast is used without a null check, so this helper relies on that
        // focus move.
        builder->AddCondition(nullptr);
        TcxConditionViewInfo* c = dynamic_cast<TcxConditionViewInfo*>(builder->FocusedRow());
        c->SetItem(item);
        c->SetOperator(op);
        c->InitValues(false);
        // InitValues has already made the values that suit the operator, so this loop adds just
        // the missing ones. It never removes any: values beyond those given keep what InitValues
        // put there.
        while (c->Values()->Count() < int(values.size()))
            c->Values()->AddValue();
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The value and its text are stored separately and no editor runs here to derive one
            // from the other, so both are set.
            c->Values()->Items(int(i))->Value = Variant(values[i]);
            c->Values()->Items(int(i))->ValueText = std::to_string(values[i]);
        }
        // The values were written straight into the row. A new layout is needed before a test
        // reads a rectangle such as ValueRect to click on it.
        builder->LayoutChanged();
        return c;
    }
    void Focus(TcxFilterRowViewInfo* row, TcxFilterControlHitTest part, int value = -1)
    {
        // The row comes first, because RowNavigate takes just a part and a value index and works
        // on the focused row. The index stays -1 for parts that are not values.
        builder->SetFocusedRow(row);
        builder->RowNavigate(part, value);
    }
    void Click(const TRect& r)
    {
        // The point lies 2 pixels inside the left edge at half height: a rectangle with Left 10,
        // Top 20 and Height 16 is clicked at (12, 28). Draining the posted messages afterwards
        // lets reactions that were queued by the click finish before the test looks at the result.
        QTest::mouseClick(builder->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Left + 2, r.Top + r.Height() / 2));
        vcl::DrainPostedMessages();
    }
};

TEST_F(FilterInputTest, WithoutALinkKeysAndClicksDoNothing)
{
    // False creates the builder without its link. The single row expected below is the root, and
    // the row count, state and focus together would show whether a key or click had added a row,
    // opened something or moved.
    NewBuilder(false);
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Return, Qt::Key_Space, Qt::Key_Down})
        Key(key);
    Click(builder->ViewInfo()->AddConditionRect);
    EXPECT_EQ(builder->RowCount(), 1);
    EXPECT_EQ(builder->State(), fcsNormal);
    EXPECT_EQ(builder->FocusedRow(), builder->Root());
}

TEST_F(FilterInputTest, InsertAddsToTheRowsGroupAndFocusesTheItem)
{
    NewBuilder();
    Key(Qt::Key_Insert);   // on the root
    ASSERT_EQ(builder->RowCount(), 2);
    // The call adds two rows, the group and its condition. The order is now root 0, condition 1,
    // group 2, condition 3.
    builder->AddGroup();   // a group with one condition under the root
    ASSERT_EQ(builder->RowCount(), 4);
    TcxGroupViewInfo* group = Group(2);
    ASSERT_TRUE(group);
    struct Case {
        TcxFilterRowViewInfo* row;
        TcxGroupViewInfo* expectedGroup;
    };
    // The list collects its row pointers before the first Insert. Looking rows up by number inside
    // the loop would go wrong, since each inserted row shifts those below it.
    for (const Case& c : {Case{Condition(3), group}, Case{group, group}, Case{Condition(1), builder->Root()}}) {
        const int before = c.expectedGroup->ChildCount();
        // A group row has no comparison operator, so its Boolean operator takes the focus instead.
        Focus(c.row, c.row->IsGroup() ? fhtBoolOperator : fhtOperator);
        Key(Qt::Key_Insert);
        EXPECT_EQ(c.expectedGroup->ChildCount(), before + 1);
        // The index of the last child before the key is pressed plus one is `before`, so the new
        // row must be appended at the end. For Condition(1) the root holds two children, and the
        // new one becomes child 2, behind the group and not directly behind the focused row.
        EXPECT_EQ(builder->FocusedRow(), c.expectedGroup->Children(before));
        EXPECT_EQ(builder->FocusedPart(), fhtItem);
    }
}

TEST_F(FilterInputTest, RemovingTheOnlyConditionOfANestedGroupRemovesTheGroup)
{
    NewBuilder();
    builder->AddCondition(nullptr);
    builder->AddGroup();
    ASSERT_EQ(builder->RowCount(), 4);
    // Row 3 is the sole condition of the group in row 2. Deleting it takes both rows away, 4 down
    // to 2, and the focus falls back to the condition in row 1.
    Focus(Condition(3), fhtItem);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(builder->RowCount(), 2);
    EXPECT_EQ(builder->FocusedRow(), builder->Rows(1));
    EXPECT_EQ(builder->FocusedPart(), fhtItem);
    Key(Qt::Key_Delete, Qt::ControlModifier);   // the root's only condition: the root stays
    EXPECT_EQ(builder->RowCount(), 1);
    EXPECT_EQ(builder->FocusedRow(), builder->Root());
    // With just the root left there is nothing to remove, and the key must leave the count at 1.
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(builder->RowCount(), 1);
}

TEST_F(FilterInputTest, RightAndTabWalkThePartsToTheAddButtons)
{
    NewBuilder();
    // Tab is used below to move between parts, so the builder has to be told to take that key for
    // itself.
    builder->SetWantTabs(true);
    TcxConditionViewInfo* in = AddReading(fcoInList, {1, 2});
    TcxConditionViewInfo* last = AddReading(fcoEqual, {5});
    // Index 1 is the second and last value of the list, so one step to the right leaves the values
    // and reaches the button that adds another.
    Focus(in, fhtValue, 1);
    Key(Qt::Key_Right);
    EXPECT_EQ(builder->FocusedPart(), fhtAddValue);
    // Tab from the last part of a row goes on to the first part of the next one, its button.
    Key(Qt::Key_Tab);
    EXPECT_EQ(builder->FocusedRow(), last);
    EXPECT_EQ(builder->FocusedPart(), fhtButton);
    // The add-condition part stands here twice on purpose: the first Tab reaches it from the
    // value, and the second finds nothing further and must stay.
    const std::vector<TcxFilterControlHitTest> walk = {fhtItem, fhtOperator, fhtValue, fhtAddCondition, fhtAddCondition};
    for (TcxFilterControlHitTest part : walk) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(builder->FocusedPart(), part);
    }
    Key(Qt::Key_Tab, Qt::ShiftModifier);   // back up to the last row's last part
    EXPECT_EQ(builder->FocusedRow(), last);
    EXPECT_EQ(builder->FocusedPart(), fhtValue);
    // Up changes the row and does not keep the part: the focus was on a value and arrives on the
    // item of the row above.
    Key(Qt::Key_Up);
    EXPECT_EQ(builder->FocusedRow(), in);
    EXPECT_EQ(builder->FocusedPart(), fhtItem);
}

TEST_F(FilterInputTest, CtrlDeleteOnAValueOfAListRemovesOnlyThatValue)
{
    NewBuilder();
    TcxConditionViewInfo* in = AddReading(fcoInList, {1, 2, 3});
    Focus(in, fhtValue, 1);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(builder->RowCount(), 2);
    ASSERT_EQ(in->Values()->Count(), 2);
    // Removing index 1 from 1, 2, 3 closes the gap, so "3" moves from index 2 to index 1. The
    // focus goes to the value before the removed one, index 0.
    EXPECT_EQ(in->Values()->Items(1)->ValueText, "3");
    EXPECT_EQ(builder->FocusedValueIndex(), 0);
    TcxConditionViewInfo* single = AddReading(fcoEqual, {7});
    Focus(single, fhtValue, 0);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    // A comparison with a single value has no list entry to give up, so the key removes the whole
    // condition. The second AddReading had raised the count to 3, and it is back at 2.
    EXPECT_EQ(builder->RowCount(), 2);
}

TEST_F(FilterInputTest, TypingOnAValueOpensItsEditorEscKeepsTheOldValue)
{
    NewBuilder();
    TcxConditionViewInfo* c = AddReading(fcoEqual, {5});
    Focus(c, fhtValue, 0);
    // The typed character opens the editor and replaces the old text: the editor holds "7", not
    // "57" or "75".
    Type("7");
    ASSERT_TRUE(builder->ValueEditor());
    EXPECT_EQ(builder->State(), fcsSelectingValue);
    EXPECT_EQ(dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor())->Text(), "7");
    // Keys for an open editor go to its inner field, which holds the keyboard focus, and not to
    // the builder.
    Key(Qt::Key_Escape, Qt::NoModifier, Field(builder->ValueEditor()));
    EXPECT_FALSE(builder->ValueEditor());
    EXPECT_EQ(c->Values()->Items(0)->ValueText, "5");
    // The builder must have the focus again, otherwise the next typed character would not reach it
    // and no second editor would open.
    EXPECT_TRUE(builder->Focused());

    Type("8");
    Key(Qt::Key_Return, Qt::NoModifier, Field(builder->ValueEditor()));
    EXPECT_FALSE(builder->ValueEditor());
    EXPECT_EQ(c->Values()->Items(0)->ValueText, "8");
    // Enter has to store the new value as well as its text, so both are compared.
    EXPECT_EQ(c->Values()->Items(0)->Value.ToString(), "8");
}

TEST_F(FilterInputTest, AnInvalidValueIsReportedOnceAndItsEditorStays)
{
    NewBuilder();
    TcxConditionViewInfo* c = AddReading(fcoEqual, {5});
    Focus(c, fhtValue, 0);
    // The row takes integers, so "x" opens the editor like any other character and is refused when
    // Enter tries to accept it.
    Type("x");
    ASSERT_TRUE(builder->ValueEditor());
    TcxCustomEdit* editor = builder->ValueEditor();
    Key(Qt::Key_Return, Qt::NoModifier, Field(editor));
    // Comparing the whole list of messages also proves the count: a second report, for instance
    // from a focus change, would make it two entries long.
    EXPECT_EQ(shown, std::vector<std::string>{"Invalid value."});
    // The same pointer shows that the editor stayed open, rather than being closed and created
    // afresh with the typed text lost.
    EXPECT_EQ(builder->ValueEditor(), editor);
    EXPECT_TRUE(builder->ValueRejected());
    EXPECT_TRUE(editor->IsFocused());
    // Meanwhile clicks on the builder are ignored.
    const int rows = builder->RowCount();
    // This click would normally add a row. While the value is rejected, the row count must stay as
    // it was and the condition must keep its "5".
    Click(builder->ViewInfo()->AddConditionRect);
    EXPECT_EQ(builder->RowCount(), rows);
    EXPECT_EQ(c->Values()->Items(0)->ValueText, "5");
}

// A value type whose check fails with an error of its own kind.
class TcxOutOfRangeValueType : public TcxIntegerValueType {
    RTL_CLASS(TcxOutOfRangeValueType, TcxIntegerValueType)
    static TcxValueTypeClass Class() { return TcxValueType::Of<TcxOutOfRangeValueType>(); }
    // The check throws a standard library exception instead of returning false, so the builder has
    // to treat an unexpected error in the check like a plain refusal.
    bool IsValueValid(Variant&) const override { throw std::out_of_range("no such reading"); }
};

// Whatever the value check throws, the user is told "Invalid value" and the editor stays open.
TEST_F(FilterInputTest, AValueCheckThatFailsInAnyWayReportsAnInvalidValue)
{
    // Row 1 is the integer row that AddReading uses by default. Its value type is replaced before
    // the builder exists, so the conditions made later are built on the throwing type.
    static_cast<TcxEditorRow*>(host->Rows()->GetRow(1))
        ->Properties()
        ->DataBinding()
        ->SetValueTypeClass(TcxOutOfRangeValueType::Class());
    NewBuilder();
    TcxConditionViewInfo* c = AddReading(fcoEqual, {5});
    Focus(c, fhtValue, 0);
    // "7" is a proper integer, so a refusal can come from the throwing check alone.
    Type("7");
    TcxCustomEdit* editor = builder->ValueEditor();
    ASSERT_TRUE(editor);
    Key(Qt::Key_Return, Qt::NoModifier, Field(editor));
    EXPECT_EQ(shown, std::vector<std::string>{"Invalid value."});
    EXPECT_EQ(builder->ValueEditor(), editor);
    EXPECT_EQ(c->Values()->Items(0)->ValueText, "5");
    // Esc must still get the user out after a rejected value, without another check holding the
    // editor open.
    Key(Qt::Key_Escape, Qt::NoModifier, Field(editor));
    EXPECT_FALSE(builder->ValueEditor());
}

TEST_F(FilterInputTest, ChoosingAStringItemSetsLikeAndSpaceActsAsEnter)
{
    NewBuilder();
    AddReading(fcoEqual, {5});
    TcxConditionViewInfo* c = Condition(1);
    Focus(c, fhtItem);
    Key(Qt::Key_Return);
    ASSERT_EQ(builder->State(), fcsSelectingItem);
    TcxComboBox* combo = builder->ComboBox();
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->Properties()->Items(), (std::vector<std::string>{"Meter", "Reading"}));
    // The list opens on the current item "Reading" at index 1, so one step up selects "Meter" at
    // index 0. Space then accepts it, as Enter would.
    Key(Qt::Key_Up, Qt::NoModifier, Field(combo));
    Key(Qt::Key_Space, Qt::NoModifier, Field(combo));
    EXPECT_FALSE(combo->Visible());
    EXPECT_EQ(builder->State(), fcsNormal);
    EXPECT_EQ(c->ItemText(), "Meter");
    // The condition was built with fcoEqual. Changing to the string item replaces the operator
    // too, and the focus moves on to it as the next part to choose.
    EXPECT_EQ(c->Operator(), fcoLike);
    EXPECT_EQ(builder->FocusedPart(), fhtOperator);
}

TEST_F(FilterInputTest, EscAndAnOutsideClickCloseADropDownUnchanged)
{
    NewBuilder();
    TcxConditionViewInfo* c = AddReading(fcoEqual, {5});
    for (bool byClick : {false, true}) {
        Focus(c, fhtOperator);
        Click(c->OperatorRect);
        TcxComboBox* combo = builder->ComboBox();
        ASSERT_TRUE(combo->DroppedDown()) << byClick;
        // Moving the selection first gives the closing something to discard. Without this step an
        // unchanged operator would prove nothing.
        Key(Qt::Key_Down, Qt::NoModifier, Field(combo));
        if (byClick) {
            // The click goes to the form's own peer, outside the builder, and its posted messages
            // are drained as Click does.
            QTest::mouseClick(form->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(490, 290));
            vcl::DrainPostedMessages();
        } else
            Key(Qt::Key_Escape, Qt::NoModifier, Field(combo));
        EXPECT_FALSE(combo->DroppedDown()) << byClick;
        EXPECT_EQ(c->Operator(), fcoEqual) << byClick;
    }
}

TEST_F(FilterInputTest, TheRowMenuAddsAGroupAndClearsAll)
{
    NewBuilder();
    std::vector<std::vector<std::string>> offered;
    int choice = 1;
    // The presenter stands in for showing the menu: it records the visible captions and returns
    // the entry to choose. It holds references to the local variables, so changing `choice` later
    // steers the next menu.
    TMenuPresenter old = SetMenuPresenter([&](TPopupMenu* menu, TPoint) -> TMenuItem* {
        std::vector<std::string> captions;
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (menu->Items()->Items(i)->Visible)
                captions.push_back(menu->Items()->Items(i)->Caption);
        offered.push_back(captions);
        // `choice` counts hidden entries as well, unlike the recorded captions. Index 1 is Add
        // Group and index 3 is Clear All, with the separator at 2.
        return menu->Items()->Items(choice);
    });
    Focus(builder->Root(), fhtButton);
    Key(Qt::Key_Return);   // Add Group
    // The root, the new group and the group's first condition make 3 rows.
    EXPECT_EQ(builder->RowCount(), 3);
    choice = 3;
    Focus(builder->Root(), fhtButton);
    Key(Qt::Key_Space);    // Clear All
    EXPECT_EQ(builder->RowCount(), 1);
    // A translation reaches the menu at once.
    cxSetResourceString(&cxSFilterAddCondition, "添加条件(&C)");
    builder->TranslationChanged();
    choice = 0;
    Focus(builder->Root(), fhtButton);
    Key(Qt::Key_Return);   // Add Condition on the root
    EXPECT_EQ(builder->RowCount(), 2);
    // The old presenter is put back before the ASSERT below, which would leave the function on
    // failure and keep a presenter that refers to dead local variables.
    SetMenuPresenter(old);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0], (std::vector<std::string>{"Add &Condition", "Add &Group"}));
    // The separator and Clear All are offered just when the root has something to clear. The first
    // and third menus open on an empty root and lack them.
    EXPECT_EQ(offered[1], (std::vector<std::string>{"Add &Condition", "Add &Group", "-", "Clear &All"}));
    EXPECT_EQ(offered[2], (std::vector<std::string>{"添加条件(&C)", "Add &Group"}));
    EXPECT_EQ(builder->State(), fcsNormal);
}

TEST_F(FilterInputTest, HotPartsShowTheHandCursorAndFontsFollowTheControl)
{
    NewBuilder();
    AddReading(fcoEqual, {5});
    const TRect r = Condition(1)->ItemRect;
    // A window system tells the pointer's move in its own time: the part lights once it has.
    ASSERT_TRUE(PointerTo(builder->Peer(), QPoint(r.Left + 2, r.Top + r.Height() / 2)));
    EXPECT_TRUE(SpinUntil([&] { return builder->HotTrackInfo().HitTest == fhtItem; })) << "the item never lit";
    EXPECT_EQ(builder->Cursor(), crHandPoint);
    ASSERT_TRUE(PointerTo(builder->Peer(), QPoint(470, 250)));
    EXPECT_TRUE(SpinUntil([&] { return builder->Cursor() == crDefault; })) << "the hand stayed away from the items";

    // Name and height set on the control must reach the fonts of the parts, while the item font
    // keeps its own green colour.
    builder->Font()->SetName("Noto Sans");
    builder->Font()->SetHeight(-15);
    EXPECT_EQ(builder->FontItem()->GetName(), "Noto Sans");
    EXPECT_EQ(builder->FontValue()->GetHeight(), -15);
    EXPECT_EQ(builder->FontItem()->GetColor(), clGreen);
    // The clickable parts read as links: underlined, never italic; values stay plain.
    EXPECT_EQ(builder->FontItem()->GetStyle(), FontStyle(fsUnderline));
    EXPECT_EQ(builder->FontBoolOperator()->GetStyle(), FontStyle(fsUnderline));
    EXPECT_EQ(builder->FontValue()->GetStyle(), 0u);
    // A value font that just follows the control need not be stored. Giving it a colour of its own
    // makes it differ, and then it must be.
    EXPECT_FALSE(builder->IsFontStored(fcfValue));
    builder->FontValue()->SetColor(clNavy);
    EXPECT_TRUE(builder->IsFontStored(fcfValue));
}

TEST_F(FilterInputTest, TheFocusedRowIsScrolledIntoView)
{
    NewBuilder();
    // The small size cannot hold the root and twelve conditions, so adding rows has to scroll.
    builder->SetBounds(0, 0, 200, 120);
    for (int i = 0; i < 12; ++i)
        AddReading(fcoEqual, {i});
    const int rowHeight = builder->ViewInfo()->RowHeight();
    ASSERT_GT(rowHeight, 0);
    EXPECT_GT(builder->TopVisibleRow(), 0);   // adding keeps the add-condition button in view
    EXPECT_LE(builder->ViewInfo()->AddConditionRect.Bottom, builder->ClientHeight());
    EXPECT_TRUE(builder->VScrollBarVisible());
    Focus(builder->Rows(1), fhtItem);
    // Eleven presses lead from row 1 to row 12, and the twelfth goes on to the add-condition
    // button.
    for (int i = 0; i < 12; ++i)
        Key(Qt::Key_Down);
    EXPECT_EQ(builder->FocusedPart(), fhtAddCondition);   // below the last row
    EXPECT_LE(builder->ViewInfo()->AddConditionRect.Bottom, builder->ClientHeight());
    // One press returns from the button to row 12 and twelve more reach the root in row 0,
    // thirteen in all.
    for (int i = 0; i < 13; ++i)
        Key(Qt::Key_Up);
    EXPECT_EQ(builder->FocusedRow(), builder->Root());
    EXPECT_EQ(builder->TopVisibleRow(), 0);
    // A value far to the right pulls the view along.
    builder->SetBounds(0, 0, 100, 120);
    Focus(builder->Rows(1), fhtOperator);
    Key(Qt::Key_Right);
    EXPECT_EQ(builder->FocusedPart(), fhtValue);
    EXPECT_GT(builder->LeftOffset(), 0);
    EXPECT_LE(Condition(1)->Values()->Items(0)->ValueRect.Right, builder->ClientWidth());
}

// Far jumps scroll in one step to exactly where scrolling a row at a time would stop: Insert
// after the top of a long filter shows the new row with the add-condition button at the bottom,
// and removing rows brings back the rows above while there is room.
TEST_F(FilterInputTest, FarJumpsScrollExactlyAsFarAsNeeded)
{
    NewBuilder();
    builder->SetBounds(0, 0, 300, 160);
    for (int i = 0; i < 60; ++i)
        AddReading(fcoEqual, {i});
    const int rowHeight = builder->ViewInfo()->RowHeight();
    const int clientHeight = builder->ClientHeight();
    Focus(builder->Rows(1), fhtItem);
    // Scrolling up stops as soon as row 1 is at the top. The root stays hidden above it, because
    // showing it is not needed.
    EXPECT_EQ(builder->TopVisibleRow(), 1);
    Key(Qt::Key_Insert);   // the new row at the end
    ASSERT_EQ(builder->RowCount(), 62);
    const int bottom = builder->ViewInfo()->AddConditionRect.Bottom;
    EXPECT_LE(bottom, clientHeight);
    // Together with the line above, this pins the scroll position to one row. With a client height
    // of 156 and rows of 20, the button's bottom must lie from 137 to 156.
    EXPECT_GT(bottom + rowHeight, clientHeight);   // one row less scrolled would hide it
    for (int i = 0; i < 40; ++i)
        Key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(builder->RowCount(), 22);
    const int room = clientHeight - builder->ViewInfo()->AddConditionRect.Bottom;
    // After forty removals the view either reaches the top or leaves a gap at the bottom too small
    // for another row, with 2 pixels of tolerance.
    EXPECT_TRUE(builder->TopVisibleRow() == 0 || room < rowHeight + 2) << room;
    EXPECT_GE(room, 0);
}

TEST_F(FilterInputTest, FreedWithAnEditorOrAListOpen)
{
    for (bool list : {false, true}) {
        NewBuilder();
        TcxConditionViewInfo* c = AddReading(fcoEqual, {5});
        Focus(c, list ? fhtOperator : fhtValue, 0);
        if (list)
            Key(Qt::Key_Return);
        else
            Type("9");
        // Proves that an editor or a list really is open in this pass, so that the builder is
        // freed in the middle of an edit.
        EXPECT_NE(builder->State(), fcsNormal) << list;
        builder->Free();
        builder = nullptr;
        // Messages posted before the builder was freed are delivered now, and none of them may
        // still act on it. The typed "9" must not cause a report either.
        vcl::DrainPostedMessages();
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(FilterInputTest, ClicksActOnThePartUnderThePointer)
{
    NewBuilder();
    TcxConditionViewInfo* in = AddReading(fcoInList, {1});
    Click(in->Values()->AddButtonRect);   // "+"
    ASSERT_EQ(in->Values()->Count(), 2);
    // The new value takes the focus at index 1, behind the existing value 1.
    EXPECT_EQ(builder->FocusedPart(), fhtValue);
    EXPECT_EQ(builder->FocusedValueIndex(), 1);
    Click(builder->ViewInfo()->AddConditionRect);
    EXPECT_EQ(builder->RowCount(), 3);
    EXPECT_EQ(builder->FocusedPart(), fhtItem);
    Click(in->Values()->Items(0)->ValueRect);
    ASSERT_TRUE(builder->ValueEditor());
    EXPECT_EQ(builder->State(), fcsSelectingValue);
    // A single click on a value opens its editor, which must cover exactly the rectangle the value
    // was drawn in.
    EXPECT_EQ(builder->ValueEditor()->BoundsRect(), in->Values()->Items(0)->ValueRect);
    Key(Qt::Key_Escape, Qt::NoModifier, Field(builder->ValueEditor()));
    EXPECT_FALSE(builder->ValueEditor());
    EXPECT_EQ(in->Values()->Items(0)->ValueText, "1");
}

} // namespace

namespace {
// The columns of a rectangle of a control's surface that hold ink: a pixel other than the
// rectangle's most frequent colour.
std::vector<int> InkColumns(TWinControl* c, const TRect& r)
{
    // Pending painting is carried out first, so the pixels read below show the current state.
    c->Update();
    std::map<TColor, int> counts;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            ++counts[TColor(gdi::PixelToColor(c->Surface().Pixel(x, y)))];
    TColor background = clNone;
    int most = 0;
    // On a tie the colour that sorts first in the map wins. An empty rectangle yields no colours
    // at all, and the result is an empty list.
    for (auto [color, n] : counts)
        if (n > most)
            most = n, background = color;
    std::vector<int> columns;
    for (int x = r.Left; x < r.Right; ++x)
        for (int y = r.Top; y < r.Bottom; ++y)
            if (TColor(gdi::PixelToColor(c->Surface().Pixel(x, y))) != background) {
                // One differing pixel is enough, and the break keeps a column from being listed
                // twice. The columns come out in rising order and in the control's own
                // coordinates, which makes two lists directly comparable.
                columns.push_back(x);
                break;
            }
    return columns;
}
} // namespace

// A part's drop-down shows its text where the part drew it, every column of it: the combo box's
// frame and margins go around the text instead of pushing its first character out of sight.
TEST_F(FilterInputTest, ADropDownShowsThePartsTextWhereThePartDrewIt)
{
    NewBuilder();
    TcxConditionViewInfo* c = AddReading(fcoEqual, {5});
    builder->Update();
    for (TcxFilterControlHitTest part : {fhtItem, fhtOperator}) {
        SCOPED_TRACE(part);
        // The text itself, drawn one pixel into the part's rectangle.
        const TRect area = part == fhtItem ? c->ItemRect : c->OperatorRect;
        const TRect r = cxRectInflate(area, -1, -1);
        // The builder's pixels are read before the click, since the combo box will cover this
        // spot.
        const std::vector<int> drawn = InkColumns(builder, r);
        // Two empty lists would compare as equal, so the part must first be shown to contain real
        // text.
        ASSERT_GT(drawn.size(), 10u);
        Click(area);
        TcxComboBox* combo = builder->ComboBox();
        ASSERT_TRUE(combo->DroppedDown());
        // The combo box has its own origin. If it stands at Left 20, column 21 of the builder is
        // column 1 of the combo box, and the loop below adds the 20 back.
        const TRect inCombo = cxRectOffset(r, -combo->Left(), -combo->Top());
        std::vector<int> shown = InkColumns(combo, inCombo);
        for (int& x : shown)
            x += combo->Left();
        EXPECT_EQ(shown, drawn);
        Key(Qt::Key_Escape, Qt::NoModifier, Field(combo));
        ASSERT_FALSE(combo->DroppedDown());
    }
}

// A value of an editor kind whose filter editor has no buttons is drawn without them, also when
// it is focused; a kind that edits with its buttons (spin) shows them there.
TEST_F(FilterInputTest, AValueShowsEditorButtonsOnlyForKindsThatEditWithThem)
{
    // These editor kinds are set up for this test alone, and Finalize at its end undoes that.
    const GridUnits kinds{cxMaskEditUnit::Initialize, cxSpinEditUnit::Initialize, cxButtonEditUnit::Initialize};
    kinds.Initialize();
    struct Case {
        const char* caption;
        TcxCustomEditPropertiesClass kind;
        bool buttons;
    };
    const Case cases[] = {
        {"Button", TcxCustomEditPropertiesClass::Of<TcxButtonEditProperties>(), false},
        {"Spin", TcxCustomEditPropertiesClass::Of<TcxSpinEditProperties>(), true},
    };
    // The rows are added to the host before the builder is created. They follow "Meter" and
    // "Reading", which is why the item numbers below start at 2.
    for (const Case& k : cases) {
        auto* row = host->Add<TcxEditorRow>();
        row->Properties()->SetCaption(k.caption);
        row->Properties()->DataBinding()->SetValueType("Integer");
        row->Properties()->SetEditPropertiesClass(k.kind);
    }
    NewBuilder();
    int item = 2;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.caption);
        TcxConditionViewInfo* c = AddReading(fcoEqual, {5}, item++);
        // Both kinds do have visible buttons in their properties, so a missing button in the drawn
        // value is a choice of the builder.
        ASSERT_GT(c->EditorProperties()->Buttons()->VisibleCount(), 0);
        Focus(c, fhtValue, 0);
        builder->Update();
        TcxValueInfo* value = c->Values()->Items(0);
        EXPECT_EQ(value->ValueViewInfo()->ButtonCount() > 0, k.buttons);
        // Right of the text "5": the buttons' pixels, or nothing but the value's background.
        const TRect r = value->ValueRect;
        // Starting 16 pixels in skips the digit "5", and the inset of 1 leaves out the edges. In a
        // value at Left 100, ink is searched from column 116 on.
        const std::vector<int> ink = InkColumns(builder, TRect{r.Left + 16, r.Top + 1, r.Right - 1, r.Bottom - 1});
        EXPECT_EQ(!ink.empty(), k.buttons) << ink.size();
    }
    kinds.Finalize();
}
