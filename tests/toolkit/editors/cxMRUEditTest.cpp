// The most-recently-used editor: confirmed values to the top, the length limit with its notice,
// the ellipsis button, and a value typed and confirmed with Enter on the real field.
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"

#include "platform/vcl/EditBox.h"
#include "platform/vcl/Graphics.h"
#include "toolkit/core/cxLookAndFeelPainters.h"
#include "toolkit/core/cxLookAndFeels.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditUtils.h"
#include "toolkit/editors/cxMRUEdit.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace cx;

namespace {

using Items = std::vector<std::string>;

// Gives each test a fresh editor on a form. The units are initialised before the editor is created
// and finalised after it is gone.
class MRUEditTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        units.Initialize();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 320, 200);
        edit = new TcxMRUEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 160, 24);
    }
    void TearDown() override
    {
        // The form owns the editor and frees it too, so this must come before the units are
        // finalised.
        form->Free();
        units.Finalize();
    }
    // The text edit unit is listed before the MRU unit.
    const EditorUnits units{cxTextEditUnit::Initialize, cxMRUEditUnit::Initialize};
    TForm* form = nullptr;
    TcxMRUEdit* edit = nullptr;
};

TEST_F(MRUEditTest, ConfirmedValuesGoToTheTopAndTheListIsCut)
{
    TcxMRUEditProperties* p = edit->Properties();
    std::vector<int> deleted;
    std::vector<std::string> added;
    p->OnDeleteLookupItem = [&](TcxCustomMRUEditProperties*, int index) { deleted.push_back(index); };
    p->OnNewLookupDisplayText = [&](TObject*, const std::string& s) { added.push_back(s); };
    // In the first row "white" makes four items against a limit of 3, so index 3, "blue", is
    // dropped and reported. "GREEN" matches "green" without regard to case, and the spelling
    // already in the list is kept. An empty value changes nothing.
    struct Row {
        Items before;
        int max;
        std::string confirmed;
        Items after;
        std::vector<int> deleted;
    };
    const Row rows[] = {
        {{"red", "green", "blue"}, 3, "white", {"white", "red", "green"}, {3}},
        {{"white", "red", "green"}, 0, "green", {"green", "white", "red"}, {}},
        {{"white", "red", "green"}, 0, "white", {"white", "red", "green"}, {}},
        {{"white", "red", "green"}, 0, "GREEN", {"green", "white", "red"}, {}},
        {{"white", "red", "green"}, 0, "", {"white", "red", "green"}, {}},
    };
    for (const Row& r : rows) {
        // The limit is lifted before the list is filled, so the previous row's limit cannot cut
        // the new items.
        p->SetMaxItemCount(0);
        p->SetLookupItems(r.before);
        p->SetMaxItemCount(r.max);
        // Cleared after the setup, so that only notices from AddItem are counted.
        deleted.clear();
        added.clear();
        p->AddItem(r.confirmed);
        EXPECT_EQ(p->LookupItems(), r.after) << r.confirmed;
        EXPECT_EQ(deleted, r.deleted) << r.confirmed;
        // The new-text event is expected only for a value the list did not hold. That is the first
        // row; moving an existing item up does not raise it.
        const bool isNew = r.confirmed == "white" && r.before[0] != "white";
        EXPECT_EQ(added.size(), isNew ? 1u : 0u) << r.confirmed;
    }
    p->SetLookupItems({"a", "b", "c", "d"});
    // A negative limit is stored as 0, which means no limit, so all four items stay.
    p->SetMaxItemCount(-5);
    EXPECT_EQ(p->MaxItemCount(), 0);
    EXPECT_EQ(p->LookupItems().size(), 4u);
    // Lowering the limit cuts the list at once from the bottom, without waiting for the next
    // AddItem.
    p->SetMaxItemCount(2);
    EXPECT_EQ(p->LookupItems(), (Items{"a", "b"}));
}

TEST_F(MRUEditTest, TheEllipsisButtonAndTheGlyph)
{
    TcxMRUEditProperties* p = edit->Properties();
    ASSERT_EQ(p->Buttons()->Count(), 2);
    EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkDown);
    EXPECT_EQ(p->Buttons()->Items(1)->Kind(), bkEllipsis);
    EXPECT_TRUE(p->Buttons()->Items(1)->Default());
    TBitmap glyph;
    glyph.SetSize(8, 8);
    // The glyph goes to the ellipsis button while that one is shown, and the drop-down button
    // keeps its arrow.
    p->SetButtonGlyph(&glyph);
    EXPECT_EQ(p->Buttons()->Items(1)->Kind(), bkGlyph);
    EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkDown);
    p->SetShowEllipsis(false);
    EXPECT_FALSE(p->Buttons()->Items(1)->Visible());
    // With the ellipsis hidden, the glyph moves to the drop-down button. Clearing it brings back
    // the arrow.
    EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkGlyph);
    p->SetButtonGlyph(nullptr);
    EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkDown);
    p->SetShowEllipsis(true);
    EXPECT_EQ(p->Buttons()->Items(1)->Kind(), bkEllipsis);
}

TEST_F(MRUEditTest, EnterOnTheFieldAddsTheTypedValueAndTheEllipsisClicks)
{
    edit->Properties()->SetLookupItems({"one", "two"});
    ASSERT_TRUE(Activate(form));
    edit->InnerTextEditControl()->SetFocus();
    // The keys go to the inner field, so the test waits until the focus has really arrived there.
    ASSERT_TRUE(SpinUntil([&] { return edit->InnerTextEditControl()->Focused(); }));
    edit->Properties()->SetImmediateDropDown(false);
    QWidget* field = edit->InnerTextEditControl()->Box()->Widget();
    // Qt key codes for letters are those of the capitals, so the code is made from the upper-case
    // letter while the text keeps the typed case.
    for (QChar c : QString("three"))
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Return, QString(), Qt::NoModifier);
    Settle();
    EXPECT_EQ(edit->Properties()->LookupItems(), (Items{"three", "one", "two"}));

    int clicks = 0;
    edit->Properties()->OnButtonClick = [&](TObject* sender) {
        // The event reports the editor as its sender, not the button.
        EXPECT_EQ(sender, edit);
        ++clicks;
    };
    TcxCustomEditViewInfo* vi = edit->EditViewInfo();
    ASSERT_EQ(vi->ButtonCount(), 2);
    // Index 1 is the ellipsis. Its bounds are used as positions within the editor's own widget,
    // and the click goes to the middle.
    const TRect b = vi->ButtonsInfo[1]->Bounds;
    QTest::mouseClick(edit->Peer(), Qt::LeftButton, {}, QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    Settle();
    EXPECT_EQ(clicks, 1);
    // The ellipsis only raises the click event and must not open the list.
    EXPECT_FALSE(edit->DroppedDown());
}

// An editor that starts with no items records the first value confirmed on its field, once.
TEST_F(MRUEditTest, AnEmptyListRecordsTheFirstTypedValue)
{
    // The test depends on a list that starts empty, so this is checked before typing.
    ASSERT_TRUE(edit->Properties()->LookupItems().empty());
    ASSERT_TRUE(Activate(form));
    edit->Properties()->SetImmediateDropDown(false);
    edit->InnerTextEditControl()->SetFocus();
    ASSERT_TRUE(SpinUntil([&] { return edit->InnerTextEditControl()->Focused(); }));
    QWidget* field = edit->InnerTextEditControl()->Box()->Widget();
    for (QChar c : QString("COM3"))
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Return, QString(), Qt::NoModifier);
    Settle();
    // The capitals and the digit are recorded exactly as typed.
    EXPECT_EQ(edit->Properties()->LookupItems(), (Items{"COM3"}));
    // Confirmed again, the value is already the most recent: no second row.
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Return, QString(), Qt::NoModifier);
    Settle();
    EXPECT_EQ(edit->Properties()->LookupItems(), (Items{"COM3"}));
}

TEST_F(MRUEditTest, UpdateCopiesTheItemsAndTheUnitRegistersTheKind)
{
    TcxMRUEditProperties other(nullptr);
    edit->Properties()->SetLookupItems({"x", "y"});
    // The copy goes from the editor's properties into the argument, not the other way round.
    edit->Properties()->Update(&other);
    EXPECT_EQ(other.LookupItems(), (Items{"x", "y"}));
    // The registration comes from the units initialised in SetUp; the filter helper is the one for
    // text editors.
    EXPECT_EQ(GetRegisteredEditProperties()->GetDescriptionByClass(&TcxMRUEditProperties::StaticClass()), "MRUEdit");
    EXPECT_EQ(FilterEditsController()->FindHelper(&TcxMRUEditProperties::StaticClass()),
              TcxCustomFilterEditHelper::Of<TcxFilterTextEditHelper>());
}

} // namespace
