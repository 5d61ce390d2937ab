// The multi-record grid: its defaults and layout classes, the filter items it offers, the
// navigator actions and notices, the focused-record event and the filter dialog hook.
#include "HostCriteriaTestSupport.h"
#include "tests/common/ControlKeys.h"
#include "MultiRecordGridTestSupport.h"

#include "platform/rtl/Streams.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/data/cxCustomData.h"
#include "toolkit/editors/cxNavigator.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace vgtest;

// A navigator that only counts how often its buttons were told to refresh.
class CountingNavigator : public IcxNavigatorOwner {
public:
    void NavigatorChanged(TcxNavigatorChangeType) override {}
    TRect GetNavigatorBounds() override { return {}; }
    TcxCustomNavigatorButtons* GetNavigatorButtons() override { return nullptr; }
    TCanvas* GetNavigatorCanvas() override { return nullptr; }
    TWinControl* GetNavigatorControl() override { return nullptr; }
    bool GetNavigatorFocused() override { return false; }
    TcxLookAndFeel* GetNavigatorLookAndFeel() override { return nullptr; }
    TComponent* GetNavigatorOwner() override { return nullptr; }
    bool GetNavigatorShowHint() override { return false; }
    bool GetNavigatorTabStop() override { return false; }
    void NavigatorButtonsStateChanged() override { ++refreshes; }
    void RefreshNavigator() override {}
    int refreshes = 0;
};

using fctest::HostCriteria;

class VirtualVGridTest : public MultiRecordGridTest {
protected:
    VirtualVGridTest() : MultiRecordGridTest({cxTextEditUnit::Initialize}) {}
    void SetUp() override
    {
        MultiRecordGridTest::SetUp();
        NewMultiRecordGrid(50);
    }
    void TearDown() override
    {
        cxVGridFilterDialogHook() = nullptr;
        MultiRecordGridTest::TearDown();
    }
    void ShowGrid(int records, int width)
    {
        vgrid->DataController()->SetRecordCount(records);
        vgrid->SetBounds(0, 0, width, 200);
        vgrid->SetParent(form);
        vgrid->HandleNeeded();
        vgrid->LayoutChanged();
    }
    TcxEditorRow* AddRow(const std::string& caption)
    {
        auto* row = vgrid->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->SetEditPropertiesClass(TextKind());
        return row;
    }
    static TcxCustomEditPropertiesClass TextKind() { return TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>(); }
};

TEST_F(VirtualVGridTest, NewGridHasNoRecordAndItsDefaults)
{
    EXPECT_EQ(vgrid->GetRecordCount(), 0);
    EXPECT_EQ(vgrid->LayoutStyle(), lsSingleRecordView);
    EXPECT_EQ(vgrid->OptionsView()->RecordsInterval(), 0);
    EXPECT_TRUE(vgrid->OptionsBehavior()->AllowChangeRecord());
    EXPECT_TRUE(vgrid->OptionsData()->Appending());
    EXPECT_TRUE(vgrid->OptionsData()->Deleting());
    EXPECT_TRUE(vgrid->OptionsData()->DeletingConfirmation);
    EXPECT_TRUE(vgrid->OptionsData()->Inserting());
    EXPECT_NE(dynamic_cast<TcxvgMultiRecordsController*>(vgrid->GridController()), nullptr);
    vgrid->OptionsView()->SetRecordsInterval(-4);
    EXPECT_EQ(vgrid->OptionsView()->RecordsInterval(), 0);
    vgrid->OptionsView()->SetRecordsInterval(5);
    EXPECT_EQ(vgrid->GetRecordsInterval(), 5);
    vgrid->OptionsView()->RestoreDefaults();
    EXPECT_EQ(vgrid->OptionsView()->RecordsInterval(), 0);
}

TEST_F(VirtualVGridTest, LayoutStyleChoosesLayoutScrollingAndBandSizing)
{
    ShowGrid(5, 300);
    struct Case {
        TcxvgLayoutStyle style;
        const TClassMeta* viewInfo;
        const TClassMeta* strategy;
        bool bandSizingAutoScaled, bandSizingFixed;
    };
    const Case cases[] = {
        {lsBandsView, &TcxBandsViewInfo::StaticClass(), &TcxvgBandsScrollStrategy::StaticClass(), false, true},
        {lsMultiRecordView, &TcxMultiRecordViewInfo::StaticClass(), &TcxvgMultiRecordsScrollStrategy::StaticClass(),
         true, true},
        {lsSingleRecordView, &TcxInspectorViewInfo::StaticClass(), &TcxvgSingleRecordScrollStrategy::StaticClass(),
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        vgrid->SetLayoutStyle(c.style);
        EXPECT_EQ(&vgrid->ViewInfo()->ClassType(), c.viewInfo);
        EXPECT_EQ(&vgrid->Scroller()->Strategy()->ClassType(), c.strategy);
        vgrid->OptionsView()->SetAutoScaleBands(true);
        EXPECT_EQ(vgrid->CanBandSizing(), c.bandSizingAutoScaled);
        vgrid->OptionsView()->SetAutoScaleBands(false);
        EXPECT_EQ(vgrid->CanBandSizing(), c.bandSizingFixed);
        vgrid->OptionsBehavior()->BandSizing = false;
        EXPECT_FALSE(vgrid->CanBandSizing());
        vgrid->OptionsBehavior()->BandSizing = true;
    }
    // Scrolling starts over with a new layout style.
    vgrid->SetLayoutStyle(lsMultiRecordView);
    vgrid->SetLeftVisibleRecord(1);
    ASSERT_EQ(vgrid->GetLeftVisibleRecord(), 1);
    vgrid->SetLayoutStyle(lsBandsView);
    EXPECT_EQ(vgrid->GetLeftVisibleRecord(), 0);
    EXPECT_EQ(vgrid->GetTopVisibleRowIndex(), 0);
    vgrid->OptionsView()->SetCellAutoHeight(true);
    EXPECT_TRUE(vgrid->GetCellAutoHeight());
    vgrid->SetLayoutStyle(lsMultiRecordView);
    EXPECT_FALSE(vgrid->GetCellAutoHeight());
}

TEST_F(VirtualVGridTest, FilterItemsAreTheFilteringContainersInRowOrder)
{
    TcxEditorRow* first = AddRow("Meter");
    TcxEditorRow* skipped = AddRow("Hidden from filters");
    skipped->Properties()->Options()->SetFiltering(false);
    auto* multi = vgrid->Add<TcxMultiEditorRow>();
    for (const char* caption : {"Phase A", "Phase B"}) {
        TcxEditorRowItemProperties* editor = multi->Properties()->Editors()->Add();
        editor->SetCaption(caption);
        editor->SetEditPropertiesClass(TextKind());
    }
    TcxEditorRow* last = AddRow("Tariff");

    ASSERT_EQ(vgrid->GetFilterCount(), 4);
    const std::vector<std::string> captions = {"Meter", "Phase A", "Phase B", "Tariff"};
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vgrid->GetFilterCaption(i), captions[std::size_t(i)]);
        auto* item = static_cast<TcxCellEdit*>(vgrid->GetFilterItemLink(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(vgrid->GetFilterItemLinkID(i), item->DataItemIndex());
        EXPECT_EQ(vgrid->GetFilterProperties(i), item->GetPropertiesValue());
        EXPECT_EQ(vgrid->GetFilterValueType(i), item->GetEditDataValueTypeClass());
        EXPECT_EQ(vgrid->GetFilterFieldName(i), "");
        names.push_back(vgrid->GetItemLinkName(i));
    }
    EXPECT_EQ(vgrid->GetFilterItemLink(0), first->Properties()->EditContainer());
    EXPECT_EQ(vgrid->GetFilterItemLink(3), last->Properties()->EditContainer());
    // Two editor rows never share a name: a stored condition finds its own row again.
    EXPECT_EQ(names[0], "Item" + std::to_string(first->Properties()->EditContainer()->DataItemIndex()));
    EXPECT_NE(names[0], names[3]);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // Out of range: nothing.
    EXPECT_EQ(vgrid->GetFilterItemLink(4), nullptr);
    EXPECT_EQ(vgrid->GetFilterItemLinkID(-1), -1);
    EXPECT_EQ(vgrid->GetItemLinkName(4), "");
    EXPECT_EQ(vgrid->GetFilterCaption(4), "");
    EXPECT_EQ(vgrid->GetFilterCriteria(), vgrid->DataController()->Filter());
}

TEST_F(VirtualVGridTest, StoredConditionsOnTwoEditorRowsComeBackOnBoth)
{
    AddRow("Meter");
    AddRow("Tariff");
    HostCriteria saved(vgrid);
    saved.AddItem(saved.Root(), vgrid->GetFilterItemLink(0), foEqual, Variant("A"), "A");
    saved.AddItem(saved.Root(), vgrid->GetFilterItemLink(1), foEqual, Variant("B"), "B");
    TMemoryStream stream;
    saved.WriteData(&stream);
    stream.Seek(0, soBeginning);
    HostCriteria loaded(vgrid);
    loaded.ReadData(&stream);
    ASSERT_EQ(loaded.Root()->Count(), 2);
    EXPECT_EQ(static_cast<TcxFilterCriteriaItem*>(loaded.Root()->Items(0))->ItemLink(), vgrid->GetFilterItemLink(0));
    EXPECT_EQ(static_cast<TcxFilterCriteriaItem*>(loaded.Root()->Items(1))->ItemLink(), vgrid->GetFilterItemLink(1));
}

TEST_F(VirtualVGridTest, NavigatorMovesByTheVisibleRecordsOnlyInMultiRecordView)
{
    AddRow("Value");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    ShowGrid(10, 60 + 1 + 3 * 51 + 10);
    ASSERT_EQ(vgrid->Scroller()->GetVisibleValueCount(), 3);
    struct Step {
        int action, expected;
    };
    // First, next page, previous, previous page, last, and the page forward stops at the end.
    for (const Step s : {Step{0, 0}, Step{4, 3}, Step{3, 4}, Step{2, 3}, Step{1, 0}, Step{5, 9}, Step{4, 9},
                         Step{16, 9}, Step{-1, 9}}) {
        SCOPED_TRACE(s.action);
        vgrid->NavigatorDoAction(s.action);
        EXPECT_EQ(Focused(), s.expected);
    }
    vgrid->SetLayoutStyle(lsSingleRecordView);
    vgrid->NavigatorDoAction(0);
    vgrid->NavigatorDoAction(4);
    EXPECT_EQ(Focused(), 1);
    vgrid->NavigatorDoAction(1);
    EXPECT_EQ(Focused(), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(vgrid->NavigatorIsActionSupported(i));
    EXPECT_FALSE(vgrid->NavigatorIsActionSupported(16));
    EXPECT_FALSE(vgrid->NavigatorIsActionSupported(-1));
}

TEST_F(VirtualVGridTest, NavigatorEditsRecordsThroughTheDataOptions)
{
    TcxEditorRow* value = AddRow("Value");
    ShowGrid(3, 300);
    std::vector<std::string> asked;
    static_cast<TcxvgMultiRecordsController*>(vgrid->GridController())->ConfirmDelete =
        [&](const std::string& text, const std::string&) {
            asked.push_back(text);
            return true;
        };
    EXPECT_TRUE(vgrid->NavigatorCanAppend());
    EXPECT_TRUE(vgrid->NavigatorCanInsert());
    EXPECT_TRUE(vgrid->NavigatorCanDelete());
    EXPECT_TRUE(vgrid->NavigatorCanEdit());
    vgrid->NavigatorDoAction(7);   // append
    EXPECT_TRUE(vgrid->NavigatorIsEditing());
    vgrid->DataController()->SetEditValue(value->Properties()->GetItemIndex(), Variant("new"), evsValue);
    vgrid->NavigatorDoAction(10);   // post
    EXPECT_FALSE(vgrid->NavigatorIsEditing());
    EXPECT_EQ(vgrid->GetRecordCount(), 4);
    vgrid->NavigatorDoAction(8);   // delete, asked first
    EXPECT_EQ(vgrid->GetRecordCount(), 3);
    EXPECT_EQ(asked.size(), 1u);
    vgrid->OptionsData()->DeletingConfirmation = false;
    vgrid->NavigatorDoAction(8);
    EXPECT_EQ(vgrid->GetRecordCount(), 2);
    EXPECT_EQ(asked.size(), 1u);

    vgrid->OptionsData()->SetAppending(false);
    vgrid->OptionsData()->SetDeleting(false);
    vgrid->OptionsData()->SetInserting(false);
    vgrid->OptionsData()->SetEditing(false);
    EXPECT_FALSE(vgrid->NavigatorCanAppend());
    EXPECT_FALSE(vgrid->NavigatorCanDelete());
    EXPECT_FALSE(vgrid->NavigatorCanInsert());
    EXPECT_FALSE(vgrid->NavigatorCanEdit());

    // Bookmarks.
    vgrid->NavigatorDoAction(0);
    vgrid->NavigatorDoAction(13);
    EXPECT_TRUE(vgrid->NavigatorIsBookmarkAvailable());
    vgrid->NavigatorDoAction(5);
    vgrid->NavigatorDoAction(14);
    EXPECT_EQ(Focused(), 0);
    vgrid->NavigatorClearBookmark();
    EXPECT_FALSE(vgrid->NavigatorIsBookmarkAvailable());
}

TEST_F(VirtualVGridTest, NavigatorsAreRefreshedOnDataChangesAndDataOptions)
{
    AddRow("Value");
    ShowGrid(3, 300);
    CountingNavigator navigator;
    vgrid->NavigatorGetNotifier()->AddNavigator(&navigator);
    vgrid->DataController()->SetRecordCount(5);
    const int afterData = navigator.refreshes;
    EXPECT_GT(afterData, 0);
    vgrid->NavigatorDoAction(3);   // a focus change is a data notice too
    EXPECT_GT(navigator.refreshes, afterData);
    const int afterFocus = navigator.refreshes;
    vgrid->OptionsData()->SetDeleting(false);
    EXPECT_EQ(navigator.refreshes, afterFocus + 1);
    vgrid->OptionsData()->SetDeleting(false);   // unchanged: no notice
    EXPECT_EQ(navigator.refreshes, afterFocus + 1);
    vgrid->NavigatorGetNotifier()->RemoveNavigator(&navigator);
}

TEST_F(VirtualVGridTest, FocusedRecordChangeIsReported)
{
    AddRow("Value");
    ShowGrid(4, 300);
    vgrid->SetFocusedRecordIndex(0);
    std::vector<std::pair<int, int>> changes;
    vgrid->OnFocusedRecordChanged = [&](TcxVirtualVerticalGrid* sender, int prev, int now) {
        EXPECT_EQ(sender, vgrid);
        changes.emplace_back(prev, now);
    };
    vgrid->SetFocusedRecordIndex(2);
    vgrid->NavigatorDoAction(5);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 2}, {2, 3}}));
    EXPECT_EQ(vgrid->GetFocusedRecordIndex(), 3);
}

TEST_F(VirtualVGridTest, FilterDialogGoesThroughTheHookAndAppliesTheFilter)
{
    AddRow("Value");
    ShowGrid(2, 300);
    EXPECT_FALSE(vgrid->DoFilterDialog());   // no builder registered: nothing opens
    int shows = 0;
    vgrid->OnFilterControlDialogShow = [&](TObject*) { ++shows; };
    TcxVirtualVerticalGrid* asked = nullptr;
    cxVGridFilterDialogHook() = [&](TcxVirtualVerticalGrid* grid, const TNotifyEvent& onShow,
                                    const std::function<void()>& apply) {
        asked = grid;
        onShow(grid);
        apply();
        return true;
    };
    vgrid->DataController()->Filter()->SetActive(false);
    vgrid->NavigatorDoAction(15);
    EXPECT_EQ(asked, vgrid);
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(vgrid->DataController()->Filter()->Active());
}

TEST_F(VirtualVGridTest, AssignFromAnotherGridTakesLayoutAndOptions)
{
    ShowGrid(2, 300);
    ASSERT_FALSE(vgrid->IsLocked());
    auto* other = new MultiRecordTestGrid(form);
    other->SetLayoutStyle(lsMultiRecordView);
    other->OptionsView()->SetRecordsInterval(7);
    other->OptionsBehavior()->SetAllowChangeRecord(false);
    other->OptionsData()->SetAppending(false);
    other->OptionsData()->DeletingConfirmation = false;
    vgrid->Assign(other);
    EXPECT_EQ(vgrid->LayoutStyle(), lsMultiRecordView);
    EXPECT_EQ(vgrid->OptionsView()->RecordsInterval(), 7);
    EXPECT_FALSE(vgrid->OptionsBehavior()->AllowChangeRecord());
    EXPECT_FALSE(vgrid->OptionsData()->Appending());
    EXPECT_FALSE(vgrid->OptionsData()->DeletingConfirmation);
    EXPECT_FALSE(vgrid->IsLocked());
}

TEST_F(VirtualVGridTest, IncSearchItemIsTheEditorRow)
{
    TcxEditorRow* row = AddRow("Serial");
    vgrid->OptionsBehavior()->SetIncSearchItem(row);
    EXPECT_EQ(vgrid->OptionsBehavior()->IncSearchItem(), row);
    EXPECT_EQ(static_cast<TcxvgOptionsBehavior*>(vgrid->OptionsBehavior())->TcxvgOptionsBehavior::IncSearchItem(),
              row->Properties()->EditContainer());
    vgrid->OptionsBehavior()->SetIncSearchItem(nullptr);
    EXPECT_EQ(vgrid->OptionsBehavior()->IncSearchItem(), nullptr);
}

} // namespace

// --- keys on records ------------------------------------------------------------------------------
namespace {

class VirtualVGridKeysTest : public VirtualVGridTest {
protected:
    void FocusGrid()
    {
        Activate(form);
        vgrid->SetFocus();
        vcl::DrainPostedMessages();
    }
    TcxvgController* C() { return vgrid->GridController(); }
};

} // namespace

// Where records may change (always side by side, elsewhere with AllowChangeRecord), Left and
// Right move to the same value of the previous or next record and stop at the ends; where they
// may not, the keys change nothing.
TEST_F(VirtualVGridKeysTest, LeftRightChangeTheRecordWhereRecordsMayChange)
{
    AddRow("Name");
    TcxEditorRow* serial = AddRow("Serial");
    struct Case {
        TcxvgLayoutStyle style;
        bool allow;
        std::vector<int> afterRightRightRightLeft;
    };
    const Case cases[] = {
        {lsMultiRecordView, false, {1, 2, 2, 1}},
        {lsSingleRecordView, true, {1, 2, 2, 1}},
        {lsSingleRecordView, false, {0, 0, 0, 0}},
        {lsBandsView, false, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.style << " allow " << k.allow);
        vgrid->SetLayoutStyle(k.style);
        vgrid->OptionsBehavior()->SetAllowChangeRecord(k.allow);
        ShowGrid(3, 400);
        FocusGrid();
        vgrid->SetFocusedRecordIndex(0);
        C()->SetFocusedRowAndCell(serial, 0);
        std::vector<int> seen;
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}) {
            KeyToControl(vgrid, key);
            seen.push_back(Focused());
            EXPECT_EQ(vgrid->GetFocusedRow(), serial);
        }
        EXPECT_EQ(seen, k.afterRightRightRightLeft);
    }
    EXPECT_FALSE(vgrid->GetIsEditing());
}

// Side by side, a press on a value of another record focuses that record and the row pressed,
// as Left and Right reach it; a press on the focused record's value changes the row only.
TEST_F(VirtualVGridKeysTest, APressOnAnotherRecordsValueFocusesThatRecord)
{
    AddRow("Name");
    TcxEditorRow* serial = AddRow("Serial");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    vgrid->OptionsBehavior()->SetImmediateEditor(false);
    ShowGrid(3, 400);
    FocusGrid();
    vgrid->SetFocusedRecordIndex(0);
    const auto valueOf = [&](int record) {
        TcxCustomRowViewInfo* info = vgrid->ViewInfo()->GetRowViewInfo(serial);
        for (int i = 0; info && i < info->ValueCount(); ++i)
            if (info->ValuesInfo(i)->RecordIndex == record) {
                const TRect r = info->ValuesInfo(i)->Bounds;
                return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            }
        ADD_FAILURE() << "record " << record << " shows no value";
        return QPoint();
    };
    for (int record : {2, 1, 1}) {
        QTest::mouseClick(vgrid->Peer(), Qt::LeftButton, Qt::NoModifier, valueOf(record));
        vcl::DrainPostedMessages();
        EXPECT_EQ(Focused(), record);
        EXPECT_EQ(vgrid->GetFocusedRow(), serial);
    }
}

// Where records may change, the single-record view shows a records bar whose right arrow shows
// the next record; with AllowChangeRecord off there is no bar, and a press where its arrow was
// shows no other record than the focused one.
TEST_F(VirtualVGridKeysTest, WithoutAllowChangeRecordNoRecordsBarScrolls)
{
    AddRow("Name");
    QPoint arrow;   // the bar's right arrow, where records may change
    for (bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        vgrid->OptionsBehavior()->SetAllowChangeRecord(allow);
        ShowGrid(3, 300);
        vgrid->SetLeftVisibleRecord(0);
        FocusGrid();
        vgrid->SetFocusedRecordIndex(0);
        vcl::DrainPostedMessages();
        EXPECT_EQ(vgrid->HScrollBarVisible(), allow);
        if (allow) {
            const TRect bar = vgrid->GetHScrollBarBounds();
            arrow = QPoint(bar.Right - 5, (bar.Top + bar.Bottom) / 2);
        }
        QTest::mouseClick(vgrid->Peer(), Qt::LeftButton, Qt::NoModifier, arrow);
        vcl::DrainPostedMessages();
        EXPECT_EQ(vgrid->GetLeftVisibleRecord(), allow ? 1 : 0);
        EXPECT_EQ(Focused(), 0);
    }
}

// A value typed into one record is posted when Right takes the focus to the next record; a move
// to another row of the same record leaves the record open (the multi-record grid posts a record
// when it is left, not every value).
TEST_F(VirtualVGridKeysTest, ARecordIsPostedWhenItIsLeftNotOnEveryValue)
{
    TcxEditorRow* name = AddRow("Name");
    TcxEditorRow* serial = AddRow("Serial");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    ShowGrid(3, 400);
    FocusGrid();
    vgrid->SetFocusedRecordIndex(0);
    C()->SetFocusedRowAndCell(name, 0);
    TypeToControl(vgrid, "ab");
    ASSERT_TRUE(vgrid->GetIsEditing());
    KeyToControl(vgrid->GetInplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(vgrid->GetFocusedRow(), serial);
    EXPECT_FALSE(vgrid->GetIsEditing());
    EXPECT_TRUE(vgrid->DataController()->GetEditState().Contains(dceEdit)) << "the record stays open";
    KeyToControl(vgrid, Qt::Key_Right);
    EXPECT_EQ(Focused(), 1);
    EXPECT_FALSE(vgrid->DataController()->GetEditState().Contains(dceEdit));
    EXPECT_EQ(Text(name, 0), "ab");
}

// A record appended and left untouched is dropped when the focus leaves the grid; one that got a
// value stays.
TEST_F(VirtualVGridKeysTest, AnUntouchedNewRecordIsDroppedOnExit)
{
    AddRow("Name");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    ShowGrid(2, 400);
    auto* other = new TcxVerticalGrid(form);
    other->SetBounds(0, 250, 100, 50);
    other->SetParent(form);
    FocusGrid();
    vgrid->NavigatorDoAction(7);   // append
    ASSERT_EQ(vgrid->DataController()->GetRecordCount(), 3);
    ASSERT_TRUE(vgrid->DataController()->GetEditState().Contains(dceInsert));
    other->SetFocus();
    vcl::DrainPostedMessages();
    EXPECT_EQ(vgrid->DataController()->GetRecordCount(), 2);

    FocusGrid();
    vgrid->NavigatorDoAction(7);
    TypeToControl(vgrid, "new");
    ASSERT_TRUE(vgrid->GetIsEditing());
    other->SetFocus();
    vcl::DrainPostedMessages();
    EXPECT_EQ(vgrid->DataController()->GetRecordCount(), 3);
}

// Esc cancels the open record: what was typed into it since it was entered goes back (also
// after the editor closed on a move within the record), and a record just inserted and left
// untouched is dropped. With nothing to cancel Esc goes on to the form's Cancel button.
TEST_F(VirtualVGridKeysTest, EscCancelsTheOpenRecord)
{
    TcxEditorRow* name = AddRow("Name");
    TcxEditorRow* serial = AddRow("Serial");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    ShowGrid(3, 400);
    int cancels = 0;
    auto* cancel = new TButton(form);
    cancel->SetParent(form);
    cancel->SetBounds(0, 250, 60, 20);
    cancel->Cancel = true;
    cancel->OnClick = [&](TObject*) { ++cancels; };
    SetText(name, 0, "old");
    FocusGrid();
    vgrid->SetFocusedRecordIndex(0);
    C()->SetFocusedRowAndCell(name, 0);
    TypeToControl(vgrid, "new");
    ASSERT_TRUE(vgrid->GetIsEditing());
    KeyToControl(vgrid->GetInplaceEditor(), Qt::Key_Down);
    ASSERT_EQ(vgrid->GetFocusedRow(), serial);
    ASSERT_TRUE(vgrid->DataController()->GetEditState().Contains(dceEdit));
    KeyToControl(vgrid, Qt::Key_Escape);
    EXPECT_TRUE(vgrid->DataController()->GetEditState().Empty());
    EXPECT_EQ(cancels, 0);
    KeyToControl(vgrid, Qt::Key_Right);
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(Text(name, 0), "old");

    KeyToControl(vgrid, Qt::Key_Insert);
    ASSERT_EQ(vgrid->GetRecordCount(), 4);
    ASSERT_TRUE(vgrid->DataController()->GetEditState().Contains(dceInsert));
    KeyToControl(vgrid, Qt::Key_Escape);
    EXPECT_EQ(vgrid->GetRecordCount(), 3);
    EXPECT_TRUE(vgrid->DataController()->GetEditState().Empty());
    EXPECT_EQ(cancels, 0);

    KeyToControl(vgrid, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(vgrid->GetRecordCount(), 3);
}

// Esc on the grid drops every pending edit of the open record, whatever was done in its other rows
// after the first value went in: an editor opened and closed unchanged (F2, Esc), a value typed and
// dropped (Esc), a value typed and stored (Enter).
TEST_F(VirtualVGridKeysTest, EscDropsEveryPendingEditWhateverWasDoneInTheOtherRows)
{
    struct Step {
        const char* name;
        const char* typed;   // into the second row, after F2
        Qt::Key closing;
    } steps[] = {
        {"nothing on the second row", nullptr, Qt::Key_unknown},
        {"F2 then Esc", "", Qt::Key_Escape},
        {"typed then Esc", "zz", Qt::Key_Escape},
        {"typed then Enter", "zz", Qt::Key_Return},
    };
    TcxEditorRow* name = AddRow("Name");
    TcxEditorRow* other = AddRow("Other");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    ShowGrid(3, 400);
    FocusGrid();
    for (const Step& v : steps) {
        SCOPED_TRACE(v.name);
        SetText(name, 0, "a");
        SetText(other, 0, "keep");
        vgrid->SetFocusedRecordIndex(0);
        C()->SetFocusedRowAndCell(name, 0);
        TypeToControl(vgrid, "new");
        ASSERT_TRUE(vgrid->GetIsEditing());
        KeyToControl(vgrid->GetInplaceEditor(), Qt::Key_Down);
        ASSERT_EQ(vgrid->GetFocusedRow(), other);
        if (v.typed) {
            KeyToControl(vgrid, Qt::Key_F2);
            ASSERT_TRUE(vgrid->GetIsEditing());
            TypeToControl(vgrid->GetInplaceEditor(), v.typed);
            testkeys::Key(v.closing);
            vcl::DrainPostedMessages();
            if (vgrid->GetIsEditing())   // a changed editor's first Esc only gives its value back
                KeyToControl(vgrid->GetInplaceEditor(), Qt::Key_Escape);
            ASSERT_FALSE(vgrid->GetIsEditing());
        }
        KeyToControl(vgrid, Qt::Key_Escape);
        EXPECT_TRUE(vgrid->DataController()->GetEditState().Empty());
        KeyToControl(vgrid, Qt::Key_Right);
        EXPECT_EQ(Focused(), 1);
        EXPECT_EQ(Text(name, 0), "a");
        EXPECT_EQ(Text(other, 0), "keep");
    }
}

// With FocusFirstCellOnNewRecord a new record is typed from its top: Insert on the grid and the
// navigator's Append button focus the first visible row (a hidden one is passed over); without
// the option the focus stays.
TEST_F(VirtualVGridKeysTest, ANewRecordFocusesTheFirstRowWhenTheOptionAsks)
{
    AddRow("Hidden")->SetVisible(false);
    TcxEditorRow* name = AddRow("Name");
    TcxEditorRow* other = AddRow("Other");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    ShowGrid(2, 400);
    auto* nav = new TcxNavigator(form);
    nav->SetParent(form);
    nav->SetBounds(0, 210, 400, 25);
    nav->Buttons()->Append()->SetVisible(true);
    nav->SetControl(vgrid);
    auto clickAppend = [&] {
        nav->ViewInfo()->Calculate();
        const TRect r = nav->ViewInfo()->GetButtonViewInfoByButton(nav->Buttons()->Append())->ButtonBounds;
        QTest::mouseClick(nav->Peer(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        vcl::DrainPostedMessages();
    };
    struct Case {
        bool option;
        bool byNavigator;
        TcxEditorRow* focused;
    } cases[] = {{true, false, name}, {true, true, name}, {false, false, other}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " navigator " << c.byNavigator);
        vgrid->OptionsBehavior()->SetFocusFirstCellOnNewRecord(c.option);
        FocusGrid();
        C()->SetFocusedRowAndCell(other, 0);
        const int records = vgrid->GetRecordCount();
        if (c.byNavigator)
            clickAppend();
        else
            KeyToControl(vgrid, Qt::Key_Insert);
        ASSERT_EQ(vgrid->GetRecordCount(), records + 1);
        EXPECT_EQ(vgrid->GetFocusedRow(), c.focused);
        vgrid->SetFocus();
        vcl::DrainPostedMessages();
        KeyToControl(vgrid, Qt::Key_Escape);   // the untouched record goes again
        EXPECT_EQ(vgrid->GetRecordCount(), records);
    }
}

// Ctrl+Delete in an open editor deletes the record as Delete does on the grid: after the
// confirmation when DeletingConfirmation is on (nothing when it is refused), at once otherwise.
TEST_F(VirtualVGridKeysTest, CtrlDeleteInAnOpenEditorDeletesTheRecord)
{
    TcxEditorRow* name = AddRow("Name");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    ShowGrid(4, 400);
    int asked = 0;
    bool answer = false;
    auto* controller = static_cast<TcxvgMultiRecordsController*>(C());
    controller->ConfirmDelete = [&](const std::string&, const std::string&) {
        ++asked;
        return answer;
    };
    FocusGrid();
    struct Case {
        bool confirmation, answer;
        int asked, records;
    };
    const Case cases[] = {{true, false, 1, 4}, {true, true, 1, 3}, {false, false, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "confirmation " << c.confirmation << " answer " << c.answer);
        vgrid->OptionsData()->DeletingConfirmation = c.confirmation;
        answer = c.answer;
        asked = 0;
        vgrid->SetFocusedRecordIndex(1);
        C()->SetFocusedRowAndCell(name, 0);
        KeyToControl(vgrid, Qt::Key_F2);
        ASSERT_TRUE(vgrid->GetIsEditing());
        testkeys::Key(Qt::Key_Delete, Qt::ControlModifier);
        vcl::DrainPostedMessages();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(vgrid->GetRecordCount(), c.records);
        if (vgrid->GetIsEditing())
            vgrid->CancelEdit();
    }
}

// With incremental search on, typed letters find the first record whose searched value starts
// with them and focus that value (no editor opens); Ctrl+Right/Left find the next and previous
// match, Backspace shortens the text, a plain Left ends the search and moves as usual.
TEST_F(VirtualVGridKeysTest, TypedLettersSearchTheRecords)
{
    TcxEditorRow* other = AddRow("Other");
    TcxEditorRow* fruit = AddRow("Fruit");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    ShowGrid(4, 400);
    const char* fruits[] = {"apple", "cherry", "banana", "cranberry"};
    for (int i = 0; i < 4; ++i)
        SetText(fruit, i, fruits[i]);
    vgrid->OptionsBehavior()->SetIncSearch(true);
    vgrid->OptionsBehavior()->SetIncSearchItem(fruit);
    FocusGrid();
    vgrid->SetFocusedRecordIndex(0);
    C()->SetFocusedRowAndCell(other, 0);
    TypeToControl(vgrid, "c");
    EXPECT_FALSE(vgrid->GetIsEditing());
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(vgrid->GetFocusedRow(), fruit);
    EXPECT_EQ(vgrid->Controller()->GetIncSearchingText(), "c");
    TypeToControl(vgrid, "r");
    EXPECT_EQ(Focused(), 3);
    KeyToControl(vgrid, Qt::Key_Backspace);
    EXPECT_EQ(vgrid->Controller()->GetIncSearchingText(), "c");
    KeyToControl(vgrid, Qt::Key_Left, Qt::ControlModifier);   // the previous "c…"
    EXPECT_EQ(Focused(), 1);
    KeyToControl(vgrid, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Focused(), 3);
    EXPECT_TRUE(vgrid->Controller()->IsIncSearching());
    KeyToControl(vgrid, Qt::Key_Left);   // ends the search, then moves
    EXPECT_FALSE(vgrid->Controller()->IsIncSearching());
    EXPECT_EQ(Focused(), 2);
    // Without incremental search a letter opens the editor with it, as before.
    vgrid->OptionsBehavior()->SetIncSearch(false);
    TypeToControl(vgrid, "x");
    EXPECT_TRUE(vgrid->GetIsEditing());
}

// Text an input method commits searches as typed keys do, each character added to the search
// text (one beyond the basic plane whole), and no editor opens; a commit that matches nothing more
// leaves the focus. Where nothing searches, a commit opens the editor with its text, as a typed
// letter does.
TEST_F(VirtualVGridKeysTest, AnInputMethodCommitSearchesAsTypedKeysDo)
{
    TcxEditorRow* other = AddRow("Other");
    TcxEditorRow* name = AddRow("Name");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    ShowGrid(4, 400);
    const char* names[] = {"Meter", "电表二号", "𠮷野家", "电表一号"};
    for (int i = 0; i < 4; ++i)
        SetText(name, i, names[i]);
    vgrid->OptionsBehavior()->SetIncSearch(true);
    vgrid->OptionsBehavior()->SetIncSearchItem(name);
    FocusGrid();
    vgrid->SetFocusedRecordIndex(0);
    C()->SetFocusedRowAndCell(other, 0);
    auto commit = [&](const char* text) {
        QInputMethodEvent e;
        e.setCommitString(QString::fromUtf8(text));
        QCoreApplication::sendEvent(vgrid->Peer(), &e);
        vcl::DrainPostedMessages();
    };
    commit("电表");
    EXPECT_FALSE(vgrid->GetIsEditing());
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(vgrid->GetFocusedRow(), name);
    EXPECT_EQ(vgrid->Controller()->GetIncSearchingText(), "电表");
    commit("一");
    EXPECT_EQ(Focused(), 3);
    EXPECT_EQ(vgrid->Controller()->GetIncSearchingText(), "电表一");
    commit("九");
    EXPECT_FALSE(vgrid->GetIsEditing());
    EXPECT_EQ(Focused(), 3);
    EXPECT_EQ(Text(name, 3), "电表一号");
    // A character beyond the basic plane is searched whole, and Backspace takes it whole.
    KeyToControl(vgrid, Qt::Key_Escape);
    commit("𠮷");
    EXPECT_EQ(Focused(), 2);
    EXPECT_EQ(vgrid->Controller()->GetIncSearchingText(), "𠮷");
    commit("野");
    EXPECT_EQ(vgrid->Controller()->GetIncSearchingText(), "𠮷野");
    KeyToControl(vgrid, Qt::Key_Backspace);
    KeyToControl(vgrid, Qt::Key_Backspace);
    EXPECT_EQ(vgrid->Controller()->GetIncSearchingText(), "");
    EXPECT_FALSE(vgrid->GetIsEditing());
    // Without incremental search the commit goes into the editor it opens; leaving the record
    // posts it.
    KeyToControl(vgrid, Qt::Key_Escape);
    vgrid->OptionsBehavior()->SetIncSearch(false);
    C()->SetFocusedRowAndCell(other, 0);
    ASSERT_EQ(Focused(), 2);
    commit("电表");
    ASSERT_TRUE(vgrid->GetIsEditing());
    KeyToControl(vgrid->GetInplaceEditor(), Qt::Key_Down);
    EXPECT_FALSE(vgrid->GetIsEditing());
    KeyToControl(vgrid, Qt::Key_Left);
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(Text(other, 2), "电表");
}

// What a user types finds records without regard to case in any script, but full-width letters
// stay other letters than ASCII ones and each Chinese character counts; a text that matches
// nothing more leaves the focus where it was.
TEST_F(VirtualVGridKeysTest, TypedTextFindsRecordsWithoutRegardToCaseInAnyScript)
{
    TcxEditorRow* other = AddRow("Other");
    TcxEditorRow* name = AddRow("Name");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    const char* names[] = {"Zero", "Ärger", "电表二号", "电表一号", "ａｂｃ", "abc", "Straße", "Meter"};
    ShowGrid(8, 400);
    for (int i = 0; i < 8; ++i)
        SetText(name, i, names[i]);
    vgrid->OptionsBehavior()->SetIncSearch(true);
    vgrid->OptionsBehavior()->SetIncSearchItem(name);
    FocusGrid();
    struct Case {
        const char* typed;
        int found;
    } cases[] = {
        {"ärg", 1}, {"ÄRG", 1}, {"电表", 2}, {"电表一", 3}, {"abc", 5},
        {"ＡＢ", 4}, {"ａｂＣ", 4}, {"STRASS", 6}, {"meTER", 7}, {"zq", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        KeyToControl(vgrid, Qt::Key_Escape);   // ends the previous search
        vgrid->SetFocusedRecordIndex(0);
        C()->SetFocusedRowAndCell(other, 0);
        // Each character as its key types it, the way a keyboard of its script sends it.
        for (QChar ch : QString::fromUtf8(c.typed)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(vgrid->Peer(), &press);
            QCoreApplication::sendEvent(vgrid->Peer(), &release);
            vcl::DrainPostedMessages();
        }
        EXPECT_FALSE(vgrid->GetIsEditing());
        EXPECT_EQ(Focused(), c.found);
        EXPECT_EQ(vgrid->GetFocusedRow(), name);
    }
}

// Side by side, the first record column's right edge sizes the value width by mouse: every record
// column takes the new width, so the second record's value moves right by the distance dragged.
TEST_F(VirtualVGridKeysTest, TheFirstRecordColumnsEdgeSizesTheValueWidthByMouse)
{
    TcxEditorRow* name = AddRow("Name");
    vgrid->SetLayoutStyle(lsMultiRecordView);
    ShowGrid(3, 400);
    FocusGrid();
    auto valueOf = [&](int record) { return vgrid->ViewInfo()->GetRowViewInfo(name)->GetRowValueInfo(record, 0)->Bounds; };
    const TRect first = valueOf(0);
    const int secondLeft = valueOf(1).Left;
    const int before = vgrid->OptionsView()->ValueWidth();
    const int x = first.Right, y = first.Top + 3;
    vgrid->GridController()->HitTest()->ReCalculate(TPoint{x, y});
    ASSERT_TRUE(vgrid->GridController()->HitTest()->HitAtBandSizing());
    EXPECT_EQ(C()->GetCursor(x, y), crHSplit);
    QTest::mousePress(vgrid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    vcl::DrainPostedMessages();
    ASSERT_EQ(C()->ResizeKind(), rkBandSizing);
    QTest::mouseMove(vgrid->Peer(), QPoint(x + 25, y));
    vcl::DrainPostedMessages();
    QTest::mouseRelease(vgrid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(x + 25, y));
    vcl::DrainPostedMessages();
    EXPECT_EQ(vgrid->OptionsView()->ValueWidth(), before + 25);
    EXPECT_EQ(valueOf(0).Width(), first.Width() + 25);
    EXPECT_EQ(valueOf(1).Left, secondLeft + 25);
    // Band sizing switched off: the edge is only a value.
    vgrid->OptionsBehavior()->BandSizing = false;
    vgrid->GridController()->HitTest()->ReCalculate(TPoint{x + 25, y});
    EXPECT_FALSE(vgrid->GridController()->HitTest()->HitAtBandSizing());
}
