// The focused record moved by every road, as a table: keys, a click, the wheel, a bound
// navigator's buttons clicked at their pixels, the program's own calls and changes of the data,
// in each layout of the grid. After each move the focused record is shown, and what the user
// types then opens its editor there and is stored in that record alone.
#include "tests/toolkit/grid/MultiRecordGridTestSupport.h"
#include "tests/toolkit/grid/NavigatorClicks.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/Waits.h"
#include "tests/toolkit/data/DataSourceTestHelpers.h"

#include "toolkit/editors/cxNavigator.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVGridViewInfo.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vgtest;

class VGridFocusRoadsTest : public MultiRecordGridTest {
protected:
    VGridFocusRoadsTest() : MultiRecordGridTest({cxTextEditUnit::Initialize, cxNavigatorUnit::Initialize}) {}
    void SetUp() override
    {
        MultiRecordGridTest::SetUp();
        form->SetBounds(100, 100, 520, 300);
        NewMultiRecordGrid(50);
        for (const char* caption : {"Name", "Serial"}) {
            auto* row = vgrid->Add<TcxEditorRow>();
            row->Properties()->SetCaption(caption);
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            rows.push_back(row);
        }
        vgrid->OptionsData()->DeletingConfirmation = false;
        navigator = new TcxNavigator(form);
        navigator->SetParent(form);
        navigator->SetBounds(10, 250, 400, 25);
        navigator->SetControl(vgrid);
        for (int i = 0; i <= 8; ++i)
            navigator->CustomButtons()->Buttons(i)->SetVisible(true);
        navigator->CustomButtons()->SetConfirmDelete(false);
    }
    void ShowGrid(TcxvgLayoutStyle style, int records)
    {
        vgrid->SetLayoutStyle(style);
        vgrid->DataController()->SetRecordCount(records);
        for (int r = 0; r < records; ++r)
            for (TcxEditorRow* row : rows)
                SetText(row, r, "");
        // Six records side by side: the header and six values of 51 pixels.
        vgrid->SetBounds(0, 0, 60 + 1 + 6 * 51 + 2, 200);
        vgrid->SetParent(form);
        vgrid->HandleNeeded();
        ASSERT_TRUE(Activate(form));
        vgrid->LayoutChanged();
        vgrid->SetFocus();
        vcl::DrainPostedMessages();
    }
    // The first row's text of record r: "n" and r in two digits.
    void NameRecords()
    {
        for (int r = 0; r < vgrid->DataController()->GetRecordCount(); ++r)
            SetText(rows[0], r, QString::asprintf("n%02d", r).toStdString().c_str());
    }
    // Ordered by the names backwards: record r stands at row 11 - r.
    void SortBackwards()
    {
        NameRecords();
        vgrid->DataController()->ChangeSorting(rows[0]->Properties()->EditContainer()->DataItemIndex(), soDescending);
    }
    // Every record but the one named `name` shown.
    void HideNamed(const char* name)
    {
        NameRecords();
        vgrid->DataController()->Filter()->AddItem(nullptr, rows[0]->Properties()->EditContainer(), foNotEqual,
                                                   Variant(name), name);
        vgrid->DataController()->Filter()->SetActive(true);
    }
    // The focused record deleted by each road a user or the program takes.
    void CtrlDelInTheEditor()
    {
        GridKey(Qt::Key_F2);
        ASSERT_TRUE(vgrid->GetIsEditing());
        testkeys::Key(Qt::Key_Delete, Qt::ControlModifier);
        vcl::DrainPostedMessages();
    }
    void DeleteByIndex() { vgrid->DataController()->DeleteRecord(vgrid->DataController()->GetFocusedRecordIndex()); }
    // Whether the focused record's value of the focused row is laid out on the screen.
    bool FocusedRecordShown()
    {
        TcxCustomRowViewInfo* info = vgrid->ViewInfo()->GetRowViewInfo(vgrid->GetFocusedRow());
        for (int i = 0; info && i < info->ValueCount(); ++i)
            if (info->ValuesInfo(i)->RecordIndex == Focused() && info->ValuesInfo(i)->Visible)
                return true;
        return false;
    }
    void ClickButton(int index) { ClickNavigatorButton(navigator, index); }
    // A click at the middle of a record's value in a row, where the grid draws it.
    void ClickValueOf(TcxEditorRow* row, int record)
    {
        TcxCustomRowViewInfo* info = vgrid->ViewInfo()->GetRowViewInfo(row);
        for (int i = 0; info && i < info->ValueCount(); ++i)
            if (info->ValuesInfo(i)->RecordIndex == record && info->ValuesInfo(i)->Visible) {
                const TRect b = info->ValuesInfo(i)->Bounds;
                QTest::mouseClick(vgrid->Peer(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
                vcl::DrainPostedMessages();
                return;
            }
        ADD_FAILURE() << "record " << record << " shows no value";
    }
    void GridKey(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        ASSERT_TRUE(vgrid->Focused());
        QTest::keyClick(vgrid->Peer(), key, m);
        vcl::DrainPostedMessages();
    }
    // Keys with moving on by Tab on, as a program sets it for them.
    void TabsOn(const std::function<void()>& keys)
    {
        vgrid->OptionsBehavior()->SetGoToNextCellOnTab(true);
        keys();
        vgrid->OptionsBehavior()->SetGoToNextCellOnTab(false);
    }
    void Wheel(int delta)
    {
        const QPoint at(120, 20);
        QWheelEvent e(QPointF(at), QPointF(vgrid->Peer()->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vgrid->Peer(), &e);
        vcl::DrainPostedMessages();
    }
    // The program's call outside any event: a refusal reaches the program, recorded as told.
    void OutsideAnEvent(const std::function<void()>& move)
    {
        try {
            move();
        } catch (const Exception& e) {
            shown.push_back(std::string(e.what()) + ".");
        }
    }
    // The program moves the focus from inside an event: a key handler of the form, for F5.
    void InsideAKeyHandler(const std::function<void()>& move)
    {
        form->KeyPreview = true;
        form->OnKeyDown = [move](TObject*, std::uint16_t& key, TShiftState) {
            if (key == VK_F5) {
                move();
                key = 0;
            }
        };
        GridKey(Qt::Key_F5);
        form->OnKeyDown = nullptr;
        form->KeyPreview = false;
    }
    // The grid shown afresh in the layout (no edit left open, no sorting, no filter), the record
    // `from` focused on the second row and shown.
    void ShowAfreshWithTheFocusOn(TcxvgLayoutStyle style, int from)
    {
        if (vgrid->DataController()->GetEditState().Contains(dceInsert) ||
            vgrid->DataController()->GetEditState().Contains(dceEdit))
            vgrid->DataController()->Cancel();
        vgrid->DataController()->ClearSorting(false);
        vgrid->DataController()->Filter()->Clear();
        ShowGrid(style, 12);
        vgrid->FocusRow(rows[1], 0);
        vgrid->SetFocusedRecordIndex(from);
        ASSERT_EQ(Focused(), from);
        ASSERT_TRUE(FocusedRecordShown());
    }
    // Typed into the grid: the focused record's editor opens with the keys, shown, and Enter
    // stores them in that record alone, in the focused row.
    void ExpectTypedKeysEndInTheFocusedRecord()
    {
        const int record = vgrid->DataController()->GetFocusedRecordIndex();
        auto* row = dynamic_cast<TcxEditorRow*>(vgrid->GetFocusedRow());
        ASSERT_NE(row, nullptr);
        std::vector<std::string> before;
        for (int r = 0; r < vgrid->DataController()->GetRecordCount(); ++r)
            before.push_back(Text(row, r));
        ASSERT_TRUE(vgrid->Focused());
        testkeys::Keys(QStringLiteral("new"));
        vcl::DrainPostedMessages();
        ASSERT_TRUE(vgrid->GetIsEditing());
        EXPECT_TRUE(FocusedRecordShown());
        testkeys::Key(Qt::Key_Return);
        vcl::DrainPostedMessages();
        vgrid->DataController()->Post(false);
        for (int r = 0; r < vgrid->DataController()->GetRecordCount(); ++r)
            EXPECT_EQ(Text(row, r), r == record ? "new" : before[std::size_t(r)]) << "record " << r;
    }
    // A road that moves the focused record: from the record `from`, to the record `to`.
    struct Road {
        const char* name;
        int from;                      // the focused record before the move
        std::function<void()> move;
        int to;                        // the focused record after it (-1: the last, -2: a page before `from`, -3: two pages on)
    };
    // The roads of the table. Navigator buttons: 0 first, 1 page back, 2 prior, 3 next, 4 page on,
    // 5 last, 6 insert, 7 append, 8 delete.
    std::vector<Road> Roads()
    {
        return {
            {"Right", 5, [&] { GridKey(Qt::Key_Right); }, 6},
            {"Left", 6, [&] { GridKey(Qt::Key_Left); }, 5},
            {"navigator next, six times", 0, [&] { for (int i = 0; i < 6; ++i) ClickButton(3); }, 6},
            {"navigator last", 0, [&] { ClickButton(5); }, -1},
            {"navigator page on, twice", 0, [&] { ClickButton(4); ClickButton(4); }, -3},
            {"navigator prior", 7, [&] { ClickButton(2); }, 6},
            {"navigator first", 11, [&] { ClickButton(0); }, 0},
            {"navigator page back", 11, [&] { ClickButton(1); }, -2},
            {"navigator append", 0, [&] { ClickButton(7); }, -1},
            {"navigator insert", 11, [&] { ClickButton(6); }, 11},
            {"navigator delete", 11, [&] { ClickButton(8); }, -1},
            {"the program's SetFocusedRecordIndex", 0, [&] { vgrid->SetFocusedRecordIndex(9); }, 9},
            {"the program's SetFocusedRecordIndex in a key handler", 0,
             [&] { InsideAKeyHandler([&] { vgrid->SetFocusedRecordIndex(9); }); }, 9},
            {"the program's SetFocusedRecordIndex from a timer", 0,
             [&] {
                 bool moved = false;
                 QTimer::singleShot(0, vgrid->Peer(), [&] {
                     vgrid->SetFocusedRecordIndex(9);
                     moved = true;
                 });
                 ASSERT_TRUE(SpinUntil([&] { return moved; })) << "the timer did not fire";
             }, 9},
            {"the data controller's focus in a key handler", 0,
             [&] { InsideAKeyHandler([&] { vgrid->DataController()->ChangeFocusedRowIndex(8); }); }, 8},
            {"the data controller's GotoNext past the shown ones", 5, [&] { vgrid->DataController()->GotoNext(); }, 6},
            {"the data controller's focus", 0, [&] { vgrid->DataController()->ChangeFocusedRowIndex(8); }, 8},
            {"the data controller's Last", 0, [&] { vgrid->DataController()->GotoLast(); }, -1},
            {"the program's append", 0, [&] { vgrid->DataController()->Append(); }, -1},
            {"the program deletes the focused record", 11, [&] { vgrid->DataController()->DeleteFocused(); }, -1},
            {"a record inserted before the shown ones", 11, [&] { vgrid->DataController()->InsertRecord(0); }, 11},
            {"the wheel, the focus left in place", 0, [&] { Wheel(-120); Wheel(-120); Wheel(-120); }, 0},
            // Tab moves between the rows of the focused record; past its last row (or before its
            // first) the focus stays where it is, with the editor open or not.
            {"Tab past the last row", 5, [&] { TabsOn([&] { GridKey(Qt::Key_Tab); GridKey(Qt::Key_Tab); }); }, 5},
            {"Tab past the last row from an open editor with a typed value", 5,
             [&] {
                 TabsOn([&] {
                     GridKey(Qt::Key_F2);
                     testkeys::Keys(QStringLiteral("t"));
                     testkeys::Key(Qt::Key_Tab);
                     testkeys::Key(Qt::Key_Tab);
                     vcl::DrainPostedMessages();
                 });
             }, 5},
            {"Shift+Tab before the first row", 6,
             [&] { TabsOn([&] { for (int i = 0; i < 3; ++i) GridKey(Qt::Key_Backtab, Qt::ShiftModifier); }); }, 6},
            // The data shrinks under the focused record: the focus stays within the records left.
            {"the data controller's record count cut below the focus", 11,
             [&] { vgrid->DataController()->SetRecordCount(4); }, -1},
            {"the records at the end deleted one by one", 11,
             [&] {
                 for (int r = 11; r >= 6; --r)
                     vgrid->DataController()->DeleteRecord(r);
             }, -1},
            {"every record gone, then one added", 11,
             [&] {
                 vgrid->DataController()->SetRecordCount(0);
                 vgrid->DataController()->AppendRecord();
             }, -1},
            // Sorted backwards the focused record 2 stands ninth, and filtered the record 6 third: it
            // stays focused where it went, and where it is deleted the nearest left in that order
            // takes the focus.
            {"the data sorted backwards", 2, [&] { SortBackwards(); }, 9},
            {"a filter hides the records before the focused one", 6,
             [&] {
                 NameRecords();
                 vgrid->DataController()->Filter()->AddItem(nullptr, rows[0]->Properties()->EditContainer(), foGreater,
                                                            Variant("n03"), "n03");
                 vgrid->DataController()->Filter()->SetActive(true);
             }, 2},
            {"sorted backwards, the navigator deletes the focused record", 2,
             [&] {
                 SortBackwards();
                 ClickButton(8);
             }, 9},
            // The last record, first when sorted backwards: the next there takes the focus.
            {"sorted backwards, the program deletes the focused record by its index", 11,
             [&] {
                 SortBackwards();
                 DeleteByIndex();
             }, 0},
            // Every road that deletes the focused record ends on the record next to it as shown (the
            // one before it at the end), sorted, filtered or both: record 6 stands sixth with record
            // 7 hidden, fifth when sorted backwards with record 5 hidden; the record after it is 8,
            // or 4. Hidden: the record 7 that takes the deleted one's index, or 5 at its place in
            // storage. A Post with nothing to post leaves the data controller to check the focus
            // after its next filtering, which a deletion must not take for a filter that hid the
            // focused record.
            {"filtered, the navigator deletes the focused record", 6, [&] { HideNamed("n07"); ClickButton(8); }, 6},
            {"filtered, Ctrl+Del in the open editor", 6, [&] { HideNamed("n07"); CtrlDelInTheEditor(); }, 6},
            {"filtered, the program's DeleteFocused", 6,
             [&] { HideNamed("n07"); vgrid->DataController()->DeleteFocused(); }, 6},
            {"filtered, the program deletes the focused record by its index", 6,
             [&] { HideNamed("n07"); DeleteByIndex(); }, 6},
            {"filtered, after the program's Post with nothing to post, it deletes by the index", 6,
             [&] { HideNamed("n07"); vgrid->DataController()->Post(false); DeleteByIndex(); }, 6},
            {"filtered, the last shown record deleted by its index", 11,
             [&] { HideNamed("n05"); vgrid->DataController()->Post(false); DeleteByIndex(); }, 9},
            {"sorted and filtered, the navigator deletes the focused record", 6,
             [&] { SortBackwards(); HideNamed("n05"); ClickButton(8); }, 5},
            {"sorted and filtered, Ctrl+Del in the open editor", 6,
             [&] { SortBackwards(); HideNamed("n05"); CtrlDelInTheEditor(); }, 5},
            {"sorted and filtered, the program's DeleteFocused", 6,
             [&] { SortBackwards(); HideNamed("n05"); vgrid->DataController()->DeleteFocused(); }, 5},
            {"sorted and filtered, the program deletes the focused record by its index", 6,
             [&] { SortBackwards(); HideNamed("n05"); DeleteByIndex(); }, 5},
            {"filtered, after the program's Post with nothing to post, the record count cut below the focus", 11,
             [&] { HideNamed("n01"); vgrid->DataController()->Post(false); vgrid->DataController()->SetRecordCount(4); },
             -1},
            {"sorted, the program deletes the focused record by its index", 6,
             [&] { SortBackwards(); vgrid->DataController()->Post(false); DeleteByIndex(); }, 5},
            // Another record deleted, shown before the focused one: the focus stays on its record,
            // one row up.
            {"sorted backwards, the program deletes a record shown before the focused one", 2,
             [&] { SortBackwards(); vgrid->DataController()->DeleteRecord(9); }, 8},
            {"sorted and filtered, the program deletes a record shown before the focused one", 6,
             [&] { SortBackwards(); HideNamed("n05"); vgrid->DataController()->DeleteRecord(10); }, 4},
    
        };
    }
    TcxNavigator* navigator = nullptr;
    std::vector<TcxEditorRow*> rows;
};

TEST_F(VGridFocusRoadsTest, TheFocusedRecordIsShownAndTakesTypedKeysWhateverMovedIt)
{
    const std::vector<Road> roads = Roads();
    for (TcxvgLayoutStyle style : {lsMultiRecordView, lsSingleRecordView, lsBandsView})
        for (const Road& road : roads) {
            SCOPED_TRACE(testing::Message() << "layout " << style << ", " << road.name);
            ASSERT_NO_FATAL_FAILURE(ShowAfreshWithTheFocusOn(style, road.from));
            // A page is as many records as stand side by side (one where one record is shown).
            const int page = style == lsMultiRecordView ? vgrid->Scroller()->GetVisibleValueCount() : 1;
            road.move();
            vgrid->SetFocus();
            vcl::DrainPostedMessages();
            const int last = vgrid->DataController()->GetRowCount() - 1;
            const int to = road.to >= 0 ? road.to : road.to == -1 ? last : road.to == -2 ? road.from - page : 2 * page;
            EXPECT_EQ(Focused(), to);
            EXPECT_TRUE(FocusedRecordShown());
            ASSERT_NO_FATAL_FAILURE(ExpectTypedKeysEndInTheFocusedRecord());
        }
}

// The same moves made while an editor holds a typed value: the value is stored in the record it
// was typed in and no other, the focused record after the move is shown with no editor left over
// another record, and the keys typed then are stored in the focused record.
TEST_F(VGridFocusRoadsTest, AValueTypedBeforeAMoveStaysInItsRecordWhateverMovedTheFocus)
{
    struct Move {
        const char* name;
        std::function<void()> move;
        int to;
    };
    const std::vector<Move> moves{
        {"a click on another record's value", [&] { ClickValueOf(rows[1], 3); }, 3},
        {"navigator next", [&] { ClickButton(3); }, 6},
        {"navigator last", [&] { ClickButton(5); }, 11},
        {"navigator first", [&] { ClickButton(0); }, 0},
        {"navigator page on", [&] { ClickButton(4); }, -3},
        {"navigator append", [&] { ClickButton(7); }, 12},
        {"navigator insert", [&] { ClickButton(6); }, 5},
        {"the program's SetFocusedRecordIndex", [&] { OutsideAnEvent([&] { vgrid->SetFocusedRecordIndex(9); }); }, 9},
        {"the program's SetFocusedRecordIndex from a timer",
         [&] {
             bool moved = false;
             QTimer::singleShot(0, vgrid->Peer(), [&] {
                 OutsideAnEvent([&] { vgrid->SetFocusedRecordIndex(9); });
                 moved = true;
             });
             ASSERT_TRUE(SpinUntil([&] { return moved; })) << "the timer did not fire";
         },
         9},
        {"the data controller's focus", [&] { OutsideAnEvent([&] { vgrid->DataController()->ChangeFocusedRowIndex(8); }); }, 8},
        {"the data controller's GotoNext", [&] { OutsideAnEvent([&] { vgrid->DataController()->GotoNext(); }); }, 6},
        {"the program's append", [&] { OutsideAnEvent([&] { vgrid->DataController()->Append(); }); }, 12},
        {"the wheel, then a click on a record shown", [&] { Wheel(-120); Wheel(-120); Wheel(-120); ClickValueOf(rows[1], 9); }, 9},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        ASSERT_NO_FATAL_FAILURE(ShowAfreshWithTheFocusOn(lsMultiRecordView, 5));
        shown.clear();
        const int page = vgrid->Scroller()->GetVisibleValueCount();
        GridKey(Qt::Key_F2);
        ASSERT_TRUE(vgrid->GetIsEditing());
        testkeys::Keys(QStringLiteral("typed"));
        vcl::DrainPostedMessages();
        m.move();
        vgrid->SetFocus();
        vcl::DrainPostedMessages();
        EXPECT_TRUE(shown.empty()) << shown.front();
        const int inserted = m.to == 5 ? 1 : 0;   // the navigator's insert puts a record before the focused one
        EXPECT_EQ(Text(rows[1], 5 + inserted), "typed") << "the typed value not in its own record";
        for (int r = 0; r < vgrid->DataController()->GetRecordCount(); ++r)
            if (r != 5 + inserted) {
                EXPECT_NE(Text(rows[1], r), "typed") << "record " << r;
            }
        EXPECT_EQ(Focused(), m.to >= 0 ? m.to : 2 * page);
        EXPECT_TRUE(FocusedRecordShown());
        if (vgrid->GetIsEditing()) {
            EXPECT_EQ(vgrid->DataController()->GetEditingRecordIndex(), Focused()) << "an editor left over another record";
            vgrid->CancelEdit();
        }
        ASSERT_NO_FATAL_FAILURE(ExpectTypedKeysEndInTheFocusedRecord());
    }
}

// With incremental search on the names (left on, as a program sets it), the user finds a record
// by typing its name, then opens the focused value by F2, types and presses Enter: the typed value
// is stored in the record found, in the row whose editor opened (the search puts the focus on the
// searched row), as it is when the program focused the record; no other record changes.
TEST_F(VGridFocusRoadsTest, AValueTypedAfterAnIncrementalSearchIsStoredInTheRecordFound)
{
    const std::pair<const char*, std::function<void()>> finds[] = {
        {"the program's focus, no search", [&] { vgrid->SetFocusedRecordIndex(10); }},
        {"incremental search", [&] { testkeys::Keys(QStringLiteral("n1")); }},
    };
    for (TcxvgLayoutStyle style : {lsMultiRecordView, lsSingleRecordView})
        for (const auto& find : finds) {
            SCOPED_TRACE(testing::Message() << "layout " << style << ", " << find.first);
            ASSERT_NO_FATAL_FAILURE(ShowAfreshWithTheFocusOn(style, 0));
            NameRecords();
            vgrid->OptionsBehavior()->SetIncSearch(true);
            vgrid->OptionsBehavior()->SetIncSearchItem(rows[0]);
            find.second();
            vcl::DrainPostedMessages();
            ASSERT_EQ(Focused(), 10);
            auto* edited = dynamic_cast<TcxEditorRow*>(vgrid->GetFocusedRow());
            ASSERT_NE(edited, nullptr);
            GridKey(Qt::Key_F2);
            ASSERT_TRUE(vgrid->GetIsEditing());
            testkeys::Keys(QStringLiteral("new"));
            testkeys::Key(Qt::Key_Return);
            vcl::DrainPostedMessages();
            vgrid->DataController()->Post(false);
            EXPECT_EQ(Text(edited, 10), "new") << "in " << edited->Properties()->GetCaption();
            for (int r = 0; r < vgrid->DataController()->GetRecordCount(); ++r) {
                if (r != 10) {
                    EXPECT_EQ(Text(rows[0], r), QString::asprintf("n%02d", r).toStdString()) << "record " << r;
                }
            }
            vgrid->OptionsBehavior()->SetIncSearchItem(nullptr);
            vgrid->OptionsBehavior()->SetIncSearch(false);
        }
}

// The program focuses a record at start-up, before the grid stands on its form or has a size
// (by the grid's call or the data controller's): once the form shows it, the focused record is
// shown and takes what the user types, in every layout.
TEST_F(VGridFocusRoadsTest, ARecordFocusedAtStartUpIsShownWhenTheGridIs)
{
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"the grid's SetFocusedRecordIndex", [&] { vgrid->SetFocusedRecordIndex(9); }},
        {"the data controller's focus", [&] { vgrid->DataController()->ChangeFocusedRowIndex(9); }},
    };
    for (TcxvgLayoutStyle style : {lsMultiRecordView, lsSingleRecordView, lsBandsView})
        for (const auto& call : calls) {
            SCOPED_TRACE(testing::Message() << "layout " << style << ", " << call.first);
            vgrid->Free();
            NewMultiRecordGrid(50);
            rows.clear();
            for (const char* caption : {"Name", "Serial"}) {
                auto* row = vgrid->Add<TcxEditorRow>();
                row->Properties()->SetCaption(caption);
                row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
                rows.push_back(row);
            }
            navigator->SetControl(vgrid);
            vgrid->SetLayoutStyle(style);
            vgrid->DataController()->SetRecordCount(12);
            vgrid->FocusRow(rows[1], 0);
            call.second();
            ASSERT_NO_FATAL_FAILURE(ShowGrid(style, 12));
            EXPECT_EQ(Focused(), 9);
            EXPECT_TRUE(FocusedRecordShown());
            ASSERT_NO_FATAL_FAILURE(ExpectTypedKeysEndInTheFocusedRecord());
        }
}

} // namespace

namespace {

// A value its row refuses, open in the multi-record grid, and the focused record moved by the
// keys, the navigator or the program: the refusal is told once, the editor stays open on the
// refused text and the record stays the edited one (one record drawn focused).
TEST_F(VGridFocusRoadsTest, ARefusedValueKeepsTheFocusedRecordOnEveryRoad)
{
    rows[1]->Properties()->EditProperties()->OnValidate = [](TObject*, Variant& value, std::string& text, bool& error) {
        if (VarToStr(value) == "999") {
            error = true;
            text = "refused";
        }
    };
    struct Road {
        const char* name;
        std::function<void()> move;
    };
    const Road roads[] = {
        {"Right", [&] { testkeys::Key(Qt::Key_Right); }},
        {"Left at the start of the text", [&] {
             testkeys::Key(Qt::Key_Home);
             testkeys::Key(Qt::Key_Left);
         }},
        {"Up", [&] { testkeys::Key(Qt::Key_Up); }},
        {"navigator next", [&] { ClickButton(3); }},
        {"navigator first", [&] { ClickButton(0); }},
        {"navigator last", [&] { ClickButton(5); }},
        {"navigator append", [&] { ClickButton(7); }},
        {"a click on the next record's value", [&] { ClickValueOf(rows[1], 5); }},
        {"a click on the first row of the record before", [&] { ClickValueOf(rows[0], 3); }},
        {"the program's SetFocusedRecordIndex", [&] { OutsideAnEvent([&] { vgrid->SetFocusedRecordIndex(9); }); }},
        {"the data controller's focus",
         [&] { OutsideAnEvent([&] { vgrid->DataController()->ChangeFocusedRowIndex(1); }); }},
        {"the program's SetFocusedRecordIndex in a key handler",
         [&] {
             form->KeyPreview = true;
             form->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
                 if (key == VK_F5) {
                     vgrid->SetFocusedRecordIndex(9);
                     key = 0;
                 }
             };
             testkeys::Key(Qt::Key_F5);
             form->OnKeyDown = nullptr;
             form->KeyPreview = false;
         }},
    };
    ShowGrid(lsMultiRecordView, 12);
    // The edit moves on with an accepted value: Right at the end of its text to the next record.
    vgrid->FocusRow(rows[1], 0);
    vgrid->SetFocusedRecordIndex(4);
    GridKey(Qt::Key_F2);
    ASSERT_TRUE(vgrid->GetIsEditing());
    testkeys::Keys(QStringLiteral("5"));
    shown.clear();
    testkeys::Key(Qt::Key_Right);
    vcl::DrainPostedMessages();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Focused(), 5);
    EXPECT_EQ(Text(rows[1], 4), "5");
    SetText(rows[1], 4, "");
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        if (vgrid->GetIsEditing())
            vgrid->CancelEdit();
        vgrid->DataController()->Cancel();
        vgrid->FocusRow(rows[1], 0);
        vgrid->SetFocusedRecordIndex(4);
        vgrid->SetFocus();
        vcl::DrainPostedMessages();
        ASSERT_EQ(Focused(), 4);
        GridKey(Qt::Key_F2);
        ASSERT_TRUE(vgrid->GetIsEditing());
        testkeys::Keys(QStringLiteral("999"));
        vcl::DrainPostedMessages();
        shown.clear();
        road.move();
        vcl::DrainPostedMessages();
        EXPECT_EQ(shown, std::vector<std::string>{"refused."});
        ASSERT_TRUE(vgrid->GetIsEditing());
        EXPECT_EQ(VarToStr(vgrid->GetInplaceEditor()->GetEditingValue()), "999");
        EXPECT_EQ(Focused(), 4);
        EXPECT_EQ(vgrid->GetFocusedRow(), rows[1]);
        EXPECT_EQ(Text(rows[1], 4), "");
    }
    vgrid->CancelEdit();
}

} // namespace

namespace {

// A record appended and left untouched, its editor opened with nothing typed. Esc in that editor
// closes it and leaves the record as it is (the record's own Cancel is the grid's, a second Esc);
// every road that cancels the record, or posts it (an untouched new record is dropped then), takes
// the record away and with it the editor that stood on it. Either way no editor stays open on a
// record that is not the focused one, and what the user types next goes into the focused record.
TEST_F(VGridFocusRoadsTest, AnUntouchedNewRecordKeptByOneEscAndGoneWithItsEditorByTheOtherRoads)
{
    for (int i = 9; i <= 11; ++i)
        navigator->CustomButtons()->Buttons(i)->SetVisible(true);
    struct Road {
        const char* name;
        std::function<void()> end;
        bool kept;   // the new record stays, focused and still being inserted
    };
    const Road roads[] = {
        {"Esc in the editor", [] { testkeys::Key(Qt::Key_Escape); }, true},
        {"Esc twice", [] { testkeys::Key(Qt::Key_Escape); vcl::DrainPostedMessages(); testkeys::Key(Qt::Key_Escape); },
         false},
        {"the navigator's Cancel", [&] { ClickButton(11); }, false},
        {"the navigator's Post", [&] { ClickButton(10); }, false},
        {"the program's Cancel", [&] { vgrid->DataController()->Cancel(); }, false},
        {"the program's Post", [&] { vgrid->DataController()->Post(false); }, false},
    };
    for (TcxvgLayoutStyle style : {lsMultiRecordView, lsSingleRecordView})
        for (const Road& road : roads) {
            SCOPED_TRACE(testing::Message() << "layout " << style << ", " << road.name);
            if (vgrid->DataController()->GetEditState().Contains(dceInsert))
                vgrid->DataController()->Cancel();
            ShowGrid(style, 12);
            vgrid->FocusRow(rows[1], 0);
            vgrid->SetFocusedRecordIndex(11);
            ClickButton(7);
            vgrid->SetFocus();
            vcl::DrainPostedMessages();
            ASSERT_EQ(vgrid->DataController()->GetRecordCount(), 13);
            GridKey(Qt::Key_F2);
            ASSERT_TRUE(vgrid->GetIsEditing());
            road.end();
            vcl::DrainPostedMessages();
            const int records = road.kept ? 13 : 12;
            EXPECT_EQ(vgrid->DataController()->GetRecordCount(), records);
            EXPECT_FALSE(vgrid->GetIsEditing());
            EXPECT_EQ(vgrid->DataController()->GetEditState().Contains(dceInsert), road.kept);
            EXPECT_EQ(Focused(), records - 1);
            EXPECT_TRUE(FocusedRecordShown());
            vgrid->SetFocus();
            vcl::DrainPostedMessages();
            testkeys::Keys(QStringLiteral("x"));
            vcl::DrainPostedMessages();
            ASSERT_TRUE(vgrid->GetIsEditing());
            testkeys::Key(Qt::Key_Return);
            vcl::DrainPostedMessages();
            vgrid->DataController()->Post(false);
            ASSERT_EQ(vgrid->DataController()->GetRecordCount(), records);
            EXPECT_EQ(Text(rows[1], records - 1), "x");
            SetText(rows[1], 11, "");
        }
}

} // namespace

namespace {

// The records of a data source, sorted backwards by their numbers, with or without a filter
// hiding the record beside the focused one: the focused record deleted through the grid (the
// navigator, Ctrl+Del, DeleteFocused, DeleteRecord by its index) gives the focus to the record
// that stood after it as shown, as in the grid's own records.
TEST_F(VGridFocusRoadsTest, TheFocusedRecordOfADataSourceDeletedByEveryRoadGivesTheFocusBesideIt)
{
    cxtest::TTestDataSource source(2);
    struct Road {
        const char* name;
        std::function<void()> remove;
    };
    const Road roads[] = {
        {"the navigator's Delete", [&] { ClickButton(8); }},
        {"Ctrl+Del in the open editor", [&] { CtrlDelInTheEditor(); }},
        {"the program's DeleteFocused", [&] { vgrid->DataController()->DeleteFocused(); }},
        {"the program's DeleteRecord by the index", [&] { DeleteByIndex(); }},
    };
    ShowGrid(lsMultiRecordView, 0);
    vgrid->DataController()->SetCustomDataSource(&source);
    for (bool filtered : {false, true})
        for (const Road& road : roads) {
            SCOPED_TRACE(testing::Message() << road.name << (filtered ? ", n05 filtered out" : ""));
            source.Rows.clear();
            for (int r = 0; r < 12; ++r)
                source.Rows.push_back({Variant(QString::asprintf("n%02d", r).toStdString()), Variant("")});
            source.DataChanged();
            vgrid->DataController()->ChangeSorting(rows[0]->Properties()->EditContainer()->DataItemIndex(), soDescending);
            vgrid->DataController()->Filter()->Clear();
            if (filtered) {
                vgrid->DataController()->Filter()->AddItem(nullptr, rows[0]->Properties()->EditContainer(), foNotEqual,
                                                           Variant("n05"), "n05");
                vgrid->DataController()->Filter()->SetActive(true);
            }
            vgrid->FocusRow(rows[1], 0);
            vgrid->DataController()->ChangeFocusedRecordIndex(6);   // n06, the sixth shown
            vgrid->SetFocus();
            vcl::DrainPostedMessages();
            ASSERT_EQ(Focused(), 5);
            road.remove();
            vgrid->SetFocus();
            vcl::DrainPostedMessages();
            ASSERT_EQ(source.Rows.size(), 11u);
            EXPECT_EQ(Focused(), 5);
            EXPECT_EQ(Text(rows[0], vgrid->DataController()->GetFocusedRecordIndex()), filtered ? "n04" : "n05");
            EXPECT_TRUE(FocusedRecordShown());
        }
    vgrid->DataController()->Filter()->Clear();
    vgrid->DataController()->ClearSorting(false);
    vgrid->DataController()->SetCustomDataSource(nullptr);
}

} // namespace

namespace {

// Roads the table above leaves out: the records scrolled away from the focused one by the records
// bar (its arrows and page area clicked at their pixels), a sideways wheel or the program, and the
// focused record moved by keys whose destination depends on the layout (Home, End, Tab past the
// last row, Ctrl with the arrows). Whatever stands after them, what the user types next opens the
// focused record's editor, shows that record and is stored there alone.
class VGridScrolledAwayTest : public VGridFocusRoadsTest {
protected:
    // Rows enough below the two of the table for the rows to scroll too.
    void SetUp() override
    {
        VGridFocusRoadsTest::SetUp();
        for (int i = 0; i < 12; ++i) {
            auto* row = vgrid->Add<TcxEditorRow>();
            row->Properties()->SetCaption(QString::asprintf("More %d", i).toStdString());
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        }
    }
    // The records bar clicked at a point `fromRight` pixels left of its right end (negative: right
    // of its left end).
    void ClickBar(int fromRight, int times = 1)
    {
        ASSERT_TRUE(vgrid->HScrollBarVisible());
        const TRect bar = vgrid->GetHScrollBarBounds();
        const QPoint at(fromRight >= 0 ? bar.Right - fromRight : bar.Left - fromRight, (bar.Top + bar.Bottom) / 2);
        for (int i = 0; i < times; ++i) {
            QTest::mouseClick(vgrid->Peer(), Qt::LeftButton, Qt::NoModifier, at);
            vcl::DrainPostedMessages();
        }
    }
    void SidewaysWheel(int delta, int times)
    {
        for (int i = 0; i < times; ++i) {
            const QPoint at(120, 20);
            QWheelEvent e(QPointF(at), QPointF(vgrid->Peer()->mapToGlobal(at)), QPoint(), QPoint(delta, 0),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(vgrid->Peer(), &e);
            vcl::DrainPostedMessages();
        }
    }
    struct Road {
        const char* name;
        int from;
        std::function<void()> move;
    };
    std::vector<Road> ScrollRoads()
    {
        return {
            {"the records bar's right arrow, eight clicks", 0, [&] { ClickBar(5, 8); }},
            {"the records bar's left arrow, eight clicks", 11, [&] { ClickBar(-5, 8); }},
            {"the records bar's page area, two clicks", 0, [&] { ClickBar(30, 2); }},
            {"the wheel sideways, deltas 15, 30, 60, 120, 240", 0,
             [&] { for (int d : {15, 30, 60, 120, 240}) SidewaysWheel(-d, 2); }},
            {"the program's SetLeftVisibleRecord", 0, [&] { vgrid->SetLeftVisibleRecord(8); }},
        };
    }
    // The rows scrolled away from the focused one, the focused record left in place.
    std::vector<Road> RowScrollRoads()
    {
        return {
            {"the wheel, deltas 15, 30, 60, 120, 240 down", 0, [&] { for (int d : {15, 30, 60, 120, 240}) Wheel(-d); }},
            {"the wheel, three notches down", 0, [&] { for (int i = 0; i < 3; ++i) Wheel(-120); }},
            {"the program's SetTopVisibleRowIndex", 0, [&] { vgrid->SetTopVisibleRowIndex(10); }},
        };
    }
    std::vector<Road> KeyRoads()
    {
        return {
            {"End", 0, [&] { GridKey(Qt::Key_End); }},
            {"Home", 11, [&] { GridKey(Qt::Key_Home); }},
            {"Ctrl+End", 0, [&] { GridKey(Qt::Key_End, Qt::ControlModifier); }},
            {"Ctrl+Home", 11, [&] { GridKey(Qt::Key_Home, Qt::ControlModifier); }},
            {"Ctrl+Right", 5, [&] { GridKey(Qt::Key_Right, Qt::ControlModifier); }},
            {"Ctrl+Left", 6, [&] { GridKey(Qt::Key_Left, Qt::ControlModifier); }},
            {"Tab past the last row", 5, [&] { GridKey(Qt::Key_Tab); GridKey(Qt::Key_Tab); }},
            {"Shift+Tab past the first row", 6,
             [&] { for (int i = 0; i < 3; ++i) GridKey(Qt::Key_Backtab, Qt::ShiftModifier); }},
            {"PageDown", 0, [&] { GridKey(Qt::Key_PageDown); }},
            {"PageUp", 11, [&] { GridKey(Qt::Key_PageUp); }},
        };
    }
    // Each road from its record in each layout, then typing; a scroll road is seen to take the
    // focused value out of view first.
    void Walk(const std::vector<Road>& roads, std::initializer_list<TcxvgLayoutStyle> styles, bool scrolls)
    {
        vgrid->OptionsBehavior()->SetGoToNextCellOnTab(true);
        for (TcxvgLayoutStyle style : styles)
            for (const Road& road : roads) {
                SCOPED_TRACE(testing::Message() << "layout " << style << ", " << road.name);
                ASSERT_NO_FATAL_FAILURE(ShowAfreshWithTheFocusOn(style, road.from));
                road.move();
                vgrid->SetFocus();
                vcl::DrainPostedMessages();
                if (scrolls) {
                    EXPECT_FALSE(FocusedRecordShown()) << "the road left the focused value in view";
                }
                EXPECT_NO_FATAL_FAILURE(ExpectTypedKeysEndInTheFocusedRecord());
                if (vgrid->GetIsEditing())
                    vgrid->CancelEdit();
            }
    }
};

// With records side by side and with one record: once the records bar (its arrows or its page
// area), the wheel or the program's SetLeftVisibleRecord has scrolled the focused record out of
// view, the typed keys bring it back and open its editor, as the rows scrolled away from the
// focused row (the next test) come back with the typed keys.
TEST_F(VGridScrolledAwayTest, KeysTypedAfterTheRecordsScrolledAwayOpenTheFocusedRecordShown)
{
    Walk(ScrollRoads(), {lsMultiRecordView, lsSingleRecordView}, true);
}

TEST_F(VGridScrolledAwayTest, KeysTypedAfterTheRowsScrolledAwayOpenTheFocusedRowShown)
{
    Walk(RowScrollRoads(), {lsMultiRecordView, lsSingleRecordView}, true);   // bands scroll sideways only
}

TEST_F(VGridScrolledAwayTest, KeysTypedAfterOtherKeysMovedTheFocusOpenTheFocusedRecordShown)
{
    Walk(KeyRoads(), {lsMultiRecordView, lsSingleRecordView, lsBandsView}, false);
}

} // namespace
