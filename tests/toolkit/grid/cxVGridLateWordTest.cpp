// A word an input method commits to a cell's field only after the edit ended (the focus left while
// the word was composed, and the input method answered the request to commit later) belongs to the
// cell it was composed in: the record it was typed for takes it, whichever record or row the user
// went on to, and even when the next row already reopened the same editor; a row or a record that
// went meanwhile takes nothing, and no other cell does.
#include "tests/toolkit/grid/MultiRecordGridTestSupport.h"
#include "tests/toolkit/editors/TextEditorsTestSupport.h"
#include "tests/common/FocusKeys.h"
#include "tests/toolkit/data/DataSourceTestHelpers.h"

#include "platform/rtl/Unicode.h"
#include "platform/vcl/EditBox.h"

#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxNavigator.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QPointer>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vgtest;

class VGridLateWordTest : public MultiRecordGridTest {
protected:
    VGridLateWordTest() : MultiRecordGridTest({cxTextEditUnit::Initialize, cxCurrencyEditUnit::Initialize, cxNavigatorUnit::Initialize}) {}
    void SetUp() override
    {
        MultiRecordGridTest::SetUp();
        form->SetBounds(100, 100, 520, 320);
        other = new TcxTextEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 280, 150, 24);
        navigator = new TcxNavigator(form);
        navigator->SetParent(form);
        navigator->SetBounds(10, 240, 400, 25);
    }
    // Two rows editing with one repository item (one editor for both), three records a0..a2 and
    // b0..b2, in the layout asked; the first row of record 1 focused.
    void ShowGrid(TcxvgLayoutStyle style, TcxEditRepositoryItem* (*makeItem)(TComponent*) = nullptr)
    {
        if (vgrid)
            vgrid->Free();
        NewMultiRecordGrid(80);
        TcxEditRepositoryItem* item = makeItem ? makeItem(vgrid) : new TcxEditRepositoryTextItem(vgrid);
        rows.clear();
        for (const char* caption : {"a", "b"}) {
            auto* row = vgrid->Add<TcxEditorRow>();
            row->Properties()->SetCaption(caption);
            row->Properties()->SetRepositoryItem(item);
            rows.push_back(row);
        }
        vgrid->SetLayoutStyle(style);
        vgrid->DataController()->SetRecordCount(3);
        for (int r = 0; r < 3; ++r) {
            SetText(rows[0], r, "a" + std::to_string(r));
            SetText(rows[1], r, "b" + std::to_string(r));
        }
        vgrid->SetBounds(0, 0, 60 + 1 + 3 * 81 + 2, 200);
        vgrid->SetParent(form);
        vgrid->HandleNeeded();
        navigator->SetControl(vgrid);
        ASSERT_TRUE(Activate(form));
        vgrid->LayoutChanged();
        vgrid->SetFocus();
        vgrid->FocusRow(rows[0], 0);
        vgrid->SetFocusedRecordIndex(1);
        vcl::DrainPostedMessages();
    }
    // The value of a row's cell in a record as laid out now (an empty rectangle when not shown).
    TRect ValueRect(TcxEditorRow* row, int record)
    {
        TcxCustomRowViewInfo* info = vgrid->ViewInfo()->GetRowViewInfo(row);
        for (int i = 0; info && i < info->ValueCount(); ++i)
            if (info->ValuesInfo(i)->RecordIndex == record && info->ValuesInfo(i)->Visible)
                return info->ValuesInfo(i)->Bounds;
        return {};
    }
    void ClickAt(TWinControl* control, const TRect& r)
    {
        ASSERT_FALSE(cxRectIsEmpty(r)) << "nothing to click";
        vcl::input::ResetClickCount();
        QTest::mouseClick(control->Peer(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        vcl::DrainPostedMessages();
    }
    void ClickNavigatorNext()
    {
        TcxNavigatorViewInfo* vi = navigator->ViewInfo();
        vi->Calculate();
        for (int i = 0; i < vi->Count(); ++i)
            if (vi->ButtonViewInfos(i)->NavButton->ButtonIndex() == 3)
                return ClickAt(navigator, vi->ButtonViewInfos(i)->ButtonBounds);
        ADD_FAILURE() << "no navigator button next";
    }
    static vcl::EditBox* Box(TcxCustomTextEdit* e) { return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box(); }
    // The input method composes `word` in the field and answers the request to commit it later:
    // `meanwhile` runs (it ends the edit, and may go on), then the word is committed to the field.
    static void ComposeAndCommitLate(QWidget* widget, const char* word, const std::function<void()>& meanwhile)
    {
        const QPointer<QWidget> field = widget;
        TestInputMethod im(TestInputMethod::DropsLater);
        im.Compose(QString::fromUtf8(word));
        meanwhile();
        if (!::testing::Test::HasFatalFailure())
            im.CommitLate(field, QString::fromUtf8(word));
    }
    // The focused cell's editor opened with the caret at the end of its text, and "电表" composed
    // there and committed late around `meanwhile`.
    void ComposeInTheCellAndCommitLate(const std::function<void()>& meanwhile)
    {
        testkeys::Key(Qt::Key_F2);
        ASSERT_TRUE(vgrid->GetIsEditing());
        testkeys::Key(Qt::Key_End);
        auto* cell = dynamic_cast<TcxCustomTextEdit*>(vgrid->GetInplaceEditor());
        ASSERT_NE(cell, nullptr);
        ComposeAndCommitLate(Box(cell)->Widget(), "电表", meanwhile);
    }
    void ClickOther() { ClickAt(other, TRect{0, 0, other->Width(), other->Height()}); }

    TcxNavigator* navigator = nullptr;
    TcxTextEdit* other = nullptr;
    std::vector<TcxEditorRow*> rows;
};

TEST_F(VGridLateWordTest, ALateWordEndsInTheCellItWasComposedFor)
{
    using Cells = std::vector<std::string>;   // a0..a2 then b0..b2 afterwards ("" where gone)
    struct Case {
        const char* name;
        std::function<void()> road;   // ends the edit while the word is composed, and goes on
        Cells after;
        const char* editing;          // the text of an editor open afterwards (null: none open)
    };
    const std::vector<Case> cases = {
        {"Tab to another control", [&] { testkeys::Key(Qt::Key_Tab); },
         {"a0", "a1电表", "a2", "b0", "b1", "b2"}, nullptr},
        {"a click into another control", [&] { ClickOther(); },
         {"a0", "a1电表", "a2", "b0", "b1", "b2"}, nullptr},
        {"the navigator's next record", [&] { ClickNavigatorNext(); },
         {"a0", "a1电表", "a2", "b0", "b1", "b2"}, nullptr},
        {"the next record's editor opened", [&] {
             ClickNavigatorNext();
             vgrid->SetFocus();
             testkeys::Key(Qt::Key_F2);
         },
         {"a0", "a1电表", "a2", "b0", "b1", "b2"}, "a2"},
        {"the row removed", [&] {
             ClickOther();
             std::exchange(rows[0], nullptr)->Free();
         },
         {"", "", "", "b0", "b1", "b2"}, nullptr},
        {"the record deleted", [&] {
             ClickOther();
             vgrid->DataController()->DeleteRecord(1);
         },
         {"a0", "a2", "", "b0", "b2", ""}, nullptr},
        {"the next row's editor opened by a click", [&] {
             ClickAt(vgrid, ValueRect(rows[1], 1));
             if (!vgrid->GetIsEditing())
                 testkeys::Key(Qt::Key_F2);
         },
         {"a0", "a1电表", "a2", "b0", "b1", "b2"}, "b1"},
    };
    for (TcxvgLayoutStyle style : {lsSingleRecordView, lsBandsView, lsMultiRecordView})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "layout " << style << ", " << c.name);
            ASSERT_NO_FATAL_FAILURE(ShowGrid(style));
            ASSERT_NO_FATAL_FAILURE(ComposeInTheCellAndCommitLate(c.road));
            if (vgrid->GetIsEditing()) {
                auto* open = dynamic_cast<TcxCustomTextEdit*>(vgrid->GetInplaceEditor());
                EXPECT_EQ(c.editing ? std::string(c.editing) : "(none)", open ? Utf16ToUtf8(Box(open)->Text()) : "?");
                vgrid->CancelEdit();
            } else {
                EXPECT_EQ(c.editing, nullptr) << "no editor is open";
            }
            vgrid->DataController()->Post(false);
            Cells cells;
            const int records = vgrid->DataController()->GetRecordCount();
            for (TcxEditorRow* row : {rows[0], rows[1]})
                for (int r = 0; r < 3; ++r)
                    cells.push_back(row && r < records ? Text(row, r) : "");
            EXPECT_EQ(cells, c.after);
            EXPECT_EQ(VarToStr(other->EditValue()), "");
        }
}

// The late word is the cell's own change: an edit open meanwhile in another cell, with the user's
// text not yet accepted, is neither accepted nor dropped by it: Esc there still gives back what the
// cell held, and Enter stores the user's text.
TEST_F(VGridLateWordTest, ALateWordLeavesAnotherOpenEditAsItWas)
{
    struct Case {
        const char* name;
        int row, record;   // the cell edited meanwhile
        std::string held;  // what it holds
    };
    const Case cases[] = {
        {"the next row of the record", 1, 1, "b1"},
        {"the next record of the row", 0, 2, "a2"},
        {"the next row of the next record", 1, 2, "b2"},
    };
    for (TcxvgLayoutStyle style : {lsSingleRecordView, lsBandsView, lsMultiRecordView})
        for (const Case& c : cases)
            for (const bool accept : {false, true}) {
                SCOPED_TRACE(testing::Message() << "layout " << style << ", " << c.name << (accept ? ", Enter" : ", Esc"));
                ASSERT_NO_FATAL_FAILURE(ShowGrid(style));
                if (cxRectIsEmpty(ValueRect(rows[c.row], c.record)))
                    continue;   // one record shown: only the same record's cells
                // The other cell's edit opened meanwhile, the user's X typed there.
                ASSERT_NO_FATAL_FAILURE(ComposeInTheCellAndCommitLate([&] {
                    ClickAt(vgrid, ValueRect(rows[c.row], c.record));
                    if (!vgrid->GetIsEditing())
                        testkeys::Key(Qt::Key_F2);
                    ASSERT_TRUE(vgrid->GetIsEditing());
                    testkeys::Key(Qt::Key_End);
                    testkeys::Keys("X");
                }));
                EXPECT_EQ(Text(rows[0], 1), "a1电表");
                ASSERT_TRUE(vgrid->GetIsEditing()) << "the edit open meanwhile is still open";
                auto* open = dynamic_cast<TcxCustomTextEdit*>(vgrid->GetInplaceEditor());
                ASSERT_NE(open, nullptr);
                EXPECT_EQ(Utf16ToUtf8(Box(open)->Text()), c.held + "X");
                EXPECT_EQ(Text(rows[c.row], c.record), c.held) << "not accepted yet";
                testkeys::Key(accept ? Qt::Key_Return : Qt::Key_Escape);
                vcl::DrainPostedMessages();
                vgrid->DataController()->Post(false);
                EXPECT_EQ(Text(rows[c.row], c.record), accept ? c.held + "X" : c.held);
                EXPECT_EQ(Text(rows[0], 1), "a1电表");
            }
}

// A word committed late goes where the caret or the selection was when the focus left, as a word
// committed in time does, also in an editor whose field shows another text without the focus (a
// currency's symbol and decimals), in place and on a form.
TEST_F(VGridLateWordTest, ALateWordGoesWhereTheCaretWasInAFieldShownOtherwiseWithoutTheFocus)
{
    struct Case {
        const char* name;
        bool selectAll;     // the value's text selected, else the caret at its end
        const char* word;
        const char* value;  // the value 2 becomes
    };
    const Case cases[] = {
        {"at the end", false, "1,234.50", "21234.5"},
        {"over the selection", true, "1,234.50", "1234.5"},
        {"a short word over the selection", true, "12", "12"},
    };
    auto* standalone = new TcxCurrencyEdit(form);
    standalone->SetParent(form);
    standalone->SetBounds(200, 280, 150, 24);
    for (const bool inPlace : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (inPlace ? "in place, " : "on a form, ") << c.name);
            ASSERT_NO_FATAL_FAILURE(ShowGrid(lsSingleRecordView, [](TComponent* owner) -> TcxEditRepositoryItem* {
                return new TcxEditRepositoryCurrencyItem(owner);
            }));
            const int item = rows[0]->Properties()->EditContainer()->DataItemIndex();
            vgrid->DataController()->SetValue(1, item, Variant(2.0));
            TcxCustomTextEdit* edit = standalone;
            if (inPlace) {
                testkeys::Key(Qt::Key_F2);
                ASSERT_TRUE(vgrid->GetIsEditing());
                edit = dynamic_cast<TcxCustomTextEdit*>(vgrid->GetInplaceEditor());
                ASSERT_NE(edit, nullptr);
            } else {
                standalone->SetEditValue(Variant(2.0));
                standalone->SetFocus();
                vcl::DrainPostedMessages();
            }
            testkeys::Key(c.selectAll ? Qt::Key_Home : Qt::Key_End);
            if (c.selectAll)
                testkeys::Key(Qt::Key_End, Qt::ShiftModifier);
            ASSERT_NO_FATAL_FAILURE(ComposeAndCommitLate(Box(edit)->Widget(), c.word, [&] { ClickOther(); }));
            vgrid->DataController()->Post(false);
            EXPECT_EQ(VarToStr(inPlace ? vgrid->DataController()->GetValue(1, item) : standalone->EditValue()), c.value);
        }
}

} // namespace

namespace {

// A data source that tells of a change of its own ("every record may be another one") before the
// late word lands: the word still goes to the record it was composed for, found again by the key
// the source gives it, wherever the reload put it; a record that went takes nothing.
TEST_F(VGridLateWordTest, ALateWordFollowsItsRecordThroughTheDataSourcesReload)
{
    using Rows = std::vector<std::vector<std::string>>;   // the source's records: key (row a), row b
    struct Case {
        const char* name;
        std::function<void(cxtest::TTestDataSource&)> change;
        Rows after;
    };
    const auto row = [](const char* a, const char* b) { return std::vector<Variant>{Variant(std::string(a)), Variant(std::string(b))}; };
    const std::vector<Case> cases = {
        {"reloaded as it was", [](cxtest::TTestDataSource&) {}, {{"a0", "b0"}, {"a1", "b1电表"}, {"a2", "b2"}}},
        {"a record inserted before it",
         [&](cxtest::TTestDataSource& s) { s.Rows.insert(s.Rows.begin(), row("x", "y")); },
         {{"x", "y"}, {"a0", "b0"}, {"a1", "b1电表"}, {"a2", "b2"}}},
        {"the records in another order",
         [](cxtest::TTestDataSource& s) { std::reverse(s.Rows.begin(), s.Rows.end()); },
         {{"a2", "b2"}, {"a1", "b1电表"}, {"a0", "b0"}}},
        {"its record gone", [](cxtest::TTestDataSource& s) { s.Rows.erase(s.Rows.begin() + 1); },
         {{"a0", "b0"}, {"a2", "b2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowGrid(lsSingleRecordView));
        cxtest::TTestDataSource source(2);
        for (int r = 0; r < 3; ++r)
            source.Rows.push_back(row(("a" + std::to_string(r)).c_str(), ("b" + std::to_string(r)).c_str()));
        vgrid->DataController()->SetCustomDataSource(&source);
        vgrid->SetFocus();
        vgrid->FocusRow(rows[1], 0);
        vgrid->SetFocusedRecordIndex(1);
        vcl::DrainPostedMessages();
        testkeys::Key(Qt::Key_F2);
        ASSERT_TRUE(vgrid->GetIsEditing());
        testkeys::Key(Qt::Key_End);
        {
            TestInputMethod im(TestInputMethod::DropsLater);
            im.Compose(QString::fromUtf8("电表"));
            QPointer<QWidget> field = Box(dynamic_cast<TcxCustomTextEdit*>(vgrid->GetInplaceEditor()))->Widget();
            ClickOther();
            c.change(source);
            source.DataChanged();
            vcl::DrainPostedMessages();
            ASSERT_TRUE(field) << "the cell's field went";
            QInputMethodEvent ev;
            ev.setCommitString(QString::fromUtf8("电表"));
            QCoreApplication::sendEvent(field, &ev);
            vcl::DrainPostedMessages();
        }
        vgrid->DataController()->Post(false);
        Rows now;
        for (const std::vector<Variant>& r : source.Rows)
            now.push_back({VarToStr(r[0]), VarToStr(r[1])});
        EXPECT_EQ(now, c.after);
        vgrid->DataController()->SetCustomDataSource(nullptr);
    }
}

} // namespace
