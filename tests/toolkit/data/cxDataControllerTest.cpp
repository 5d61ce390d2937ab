#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "tests/toolkit/data/DataControllerTestHelpers.h"
#include "tests/toolkit/data/DataSourceTestHelpers.h"

using namespace cx;
using namespace cxtest;

namespace {

struct DC : ::testing::Test {
    TTestDataController* dc = new TTestDataController();
    void TearDown() override { dc->Free(); }
};

// --- core ------------------------------------------------------------------------------------------
TEST_F(DC, NewControllerDefaultsAndItemErrors)
{
    EXPECT_EQ(dc->GetItemCount(), 0);
    EXPECT_EQ(dc->GetRecordCount(), 0);
    TcxDataControllerOptions expected{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding};
    EXPECT_TRUE(dc->Options() == expected);
    EXPECT_FALSE(dc->MultiSelect());
    int i = dc->AddColumn(TcxIntegerValueType::Class());
    EXPECT_THROW(dc->AddItem(dc->Items[i]), EcxInvalidDataControllerOperation);
    dc->AddItem(nullptr);
    dc->AddItem(nullptr);
    EXPECT_EQ(dc->GetItemCount(), 3);
    TcxCustomDataField* internal = dc->AddInternalField();
    dc->AddItem(nullptr);
    EXPECT_EQ(dc->GetItemCount(), 4);
    EXPECT_EQ(internal->Index(), 4);   // internal fields stay behind visible ones
    try {
        dc->GetValue(0, 0);
        FAIL();
    } catch (const EcxInvalidDataControllerOperation& e) {
        EXPECT_STREQ(e.what(), "RecordIndex out of range");
    }

    // The data helper reaches a field's definition and writes its text-stored flag as it is:
    // the definition is not made again and nobody is told.
    TcxCustomDataField* field = dc->Fields(i);
    TcxValueDef* def = TcxCustomDataHelper::GetValueDef(field);
    EXPECT_EQ(def, field->ValueDef());
    dc->Notices.clear();
    TcxCustomDataHelper::SetTextStored(field, true);
    EXPECT_TRUE(field->TextStored());
    EXPECT_EQ(field->ValueDef(), def);
    EXPECT_FALSE(def->TextStored());
    EXPECT_TRUE(dc->Notices.empty());
}

TEST_F(DC, RecordCountInsertAndRanges)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    Fill(*dc, a, {1, 2, 3});
    dc->Notices.clear();
    dc->SetRecordCount(3);
    EXPECT_TRUE(dc->Notices.empty());
    EXPECT_EQ(dc->InsertRecord(3), 3);
    EXPECT_THROW(dc->InsertRecord(5), EcxInvalidDataControllerOperation);
    EXPECT_THROW(dc->GetValue(0, 7), EcxInvalidDataControllerOperation);
    EXPECT_TRUE(dc->GetValue(dc->GetNewItemRecordIndex(), a).IsNull());   // the new-item record passes
    EXPECT_THROW(dc->GetValue(-5, a), EcxInvalidDataControllerOperation);
    EXPECT_TRUE(dc->GetRecordId(0).IsNull());
    dc->Notices.clear();
    dc->SetRecordCount(-5);
    EXPECT_EQ(dc->GetRecordCount(), 0);
    ASSERT_EQ(dc->CountOf("TcxDataChangedInfo"), 1);
    // Told that the records go, then that they went.
    ASSERT_GE(dc->Notices.size(), 2u);
    EXPECT_EQ(dc->Notices[0].Kind, "TcxRecordsLeavingInfo");
    EXPECT_EQ(dc->Notices[1].A, dcDeleted);
}

// --- change notices --------------------------------------------------------------------------------
TEST_F(DC, OneCombinedNoticePerOutermostUpdate)
{
    for (int i = 0; i < 4; ++i)
        dc->AddColumn(TcxIntegerValueType::Class());
    dc->SetRecordCount(8);
    struct Case {
        std::vector<std::pair<int, int>> writes;   // (record, item)
        TcxDataChange kind;
        int item, record;
    } cases[] = {
        {{{5, 2}, {5, 3}}, dcRecord, -1, 5},
        {{{5, 2}, {6, 2}}, dcTotal, 2, 6},
        {{{5, 2}, {5, 2}}, dcField, 2, 5},
    };
    for (const Case& c : cases) {
        dc->Notices.clear();
        dc->BeginUpdate();
        dc->BeginUpdate();
        for (auto [r, i] : c.writes)
            dc->SetValue(r, i, 7);
        dc->EndUpdate();
        EXPECT_TRUE(dc->Notices.empty());   // nothing before the outermost end
        dc->EndUpdate();
        ASSERT_EQ(dc->CountOf("TcxDataChangedInfo"), 1);
        EXPECT_EQ(dc->CountOf("TcxLayoutChangedInfo"), 0);   // data and layout: only the data notice
        EXPECT_EQ(dc->Notices[0].A, c.kind);
        EXPECT_EQ(dc->Notices[0].B, c.item);
        EXPECT_EQ(dc->Notices[0].C, c.record);
    }
    dc->Notices.clear();
    dc->AppendRecord();
    ASSERT_EQ(dc->CountOf("TcxDataChangedInfo"), 1);
    EXPECT_EQ(dc->Notices[0].A, dcNew);
    EXPECT_EQ(dc->Notices[0].C, -1);
}

// --- sorting ---------------------------------------------------------------------------------------
TEST_F(DC, SortingOneAndTwoFieldsStableWithNulls)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    int b = dc->AddColumn(TcxIntegerValueType::Class());
    Fill(*dc, a, {3, Null, 1, 3, 1, Null});
    Fill(*dc, b, {1, 2, 9, 0, 8, 1});
    dc->ChangeSorting(a, soAscending);
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{1, 5, 2, 4, 0, 3}));   // Null first, ties by record index
    dc->ChangeSorting(a, soDescending);
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{0, 3, 2, 4, 1, 5}));   // ties stay ascending
    dc->ChangeSorting(b, soAscending);
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{3, 0, 4, 2, 5, 1}));
    EXPECT_EQ(dc->GetItemSortingIndex(b), 1);
    dc->ChangeItemSortingIndex(b, 0);
    EXPECT_EQ(dc->GetSortingItemIndex(0), b);
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{3, 0, 5, 1, 4, 2}));
    dc->ClearSorting(false);
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(DC, StringSortRulesAndCompareHandler)
{
    int s = dc->AddColumn(TcxStringValueType::Class());
    Fill(*dc, s, {"b", "B", "a", "Z"});
    dc->ChangeSorting(s, soAscending);
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{1, 3, 2, 0}));   // byte order
    dc->SetOptions(dc->Options() + TcxDataControllerOptions{dcoCaseInsensitive});
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{2, 0, 1, 3}));   // "b" and "B" equal: index order
    dc->OnCompare = [](TcxCustomDataController*, int r1, int r2, int, const Variant&, const Variant&, int& c) {
        c = r2 - r1;   // reverse record order
    };
    dc->Refresh();
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(DC, FocusFollowsTheRecordAcrossSortingAndSortingEventRuns)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    Fill(*dc, a, {5, 1, 3});
    int sortingChanged = 0;
    dc->OnSortingChanged = [&](TcxCustomDataController*) { ++sortingChanged; };
    dc->ChangeFocusedRecordIndex(0);
    EXPECT_EQ(dc->GetFocusedRowIndex(), 0);
    dc->Notices.clear();
    dc->ChangeSorting(a, soAscending);
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 0);
    EXPECT_EQ(dc->GetFocusedRowIndex(), 2);
    EXPECT_EQ(sortingChanged, 1);
    EXPECT_EQ(dc->CountOf("TcxLayoutChangedInfo"), 1);
    ASSERT_EQ(dc->CountOf("TcxFocusedRowChangedInfo"), 1);
    dc->ChangeSorting(a, soAscending);   // the same order again: nothing
    EXPECT_EQ(sortingChanged, 1);
}

// --- class factories -------------------------------------------------------------------------------
class TCountingSearch : public TcxDataControllerSearch {
    RTL_CLASS(TCountingSearch, TcxDataControllerSearch)
    using TcxDataControllerSearch::TcxDataControllerSearch;
    int Searches = 0;

protected:
    int DoSearch(int start, int end, bool forward, const std::string& text) override
    {
        ++Searches;
        return TcxDataControllerSearch::DoSearch(start, end, forward, text);
    }
};

class TCountingSummary : public TcxDataSummary {
    RTL_CLASS(TCountingSummary, TcxDataSummary)
    using TcxDataSummary::TcxDataSummary;
    int Finished = 0;

protected:
    void DoFinishSummaryValue(TcxDataSummaryItem* item, Variant& value, int count) override
    {
        ++Finished;
        TcxDataSummary::DoFinishSummaryValue(item, value, count);
    }
};

class TCountingSelection : public TcxDataSelection {
    RTL_CLASS(TCountingSelection, TcxDataSelection)
    using TcxDataSelection::TcxDataSelection;
    int Adds = 0;
    void InternalAdd(int position, int rowIndex, int level, int recordIndex) override
    {
        ++Adds;
        TcxDataSelection::InternalAdd(position, rowIndex, level, recordIndex);
    }
};

class TOwnCriteria : public TcxDataFilterCriteria {
    RTL_CLASS(TOwnCriteria, TcxDataFilterCriteria)
    using TcxDataFilterCriteria::TcxDataFilterCriteria;
};

// A controller whose factories name its own classes once OwnClasses is set.
class TOwnClassesController : public TTestDataController {
    RTL_CLASS(TOwnClassesController, TTestDataController)
    bool OwnClasses = false;
    TcxDataControllerSearchClass GetSearchClass() const override
    {
        return OwnClasses ? TcxDataControllerSearchClass::Of<TCountingSearch>() : TcxDataController::GetSearchClass();
    }
    TcxDataSummaryClass GetSummaryClass() const override
    {
        return OwnClasses ? TcxDataSummaryClass::Of<TCountingSummary>() : TcxDataController::GetSummaryClass();
    }
    TcxDataSelectionClass GetDataSelectionClass() const override
    {
        return OwnClasses ? TcxDataSelectionClass::Of<TCountingSelection>() : TcxDataController::GetDataSelectionClass();
    }
    TcxDataFilterCriteriaClass GetFilterCriteriaClass() const override
    {
        return OwnClasses ? TcxDataFilterCriteriaClass::Of<TOwnCriteria>() : TcxDataController::GetFilterCriteriaClass();
    }
};

// The constructor makes the base classes; RecreateClassObjects makes the descendant's own, and the
// filter, the summary items and the selection keep what they held.
TEST(DataControllerFactories, RecreatedObjectsAreOfTheFactoriesClassesAndKeepTheirState)
{
    TOwnClassesController dc;
    int s = dc.AddColumn(TcxStringValueType::Class());
    int v = dc.AddColumn(TcxIntegerValueType::Class());
    Fill(dc, s, {"abc", "xab", "abd", "q"});
    Fill(dc, v, {1, 2, 3, 4});
    dc.Filter()->AddItem(nullptr, dc.Items[v], foNotEqual, 4, "4");
    dc.Filter()->SetActive(true);
    dc.Summary()->FooterSummaryItems()->Add(dc.Items[v], spFooter, skSum);
    dc.SetMultiSelect(true);
    dc.ChangeRowSelection(1, true);
    dc.ChangeRowSelection(2, true);
    ASSERT_EQ(dc.Summary()->FooterSummaryValues(0).ToInteger(), 6);
    ASSERT_EQ(dc.GetSelectedCount(), 3);   // with the focused row

    dc.RecreateClassObjects();   // the factories still give the base classes: nothing changes
    EXPECT_TRUE(IsExactly<TcxDataSummary>(dc.Summary()));

    dc.OwnClasses = true;
    dc.RecreateClassObjects();
    EXPECT_TRUE(IsExactly<TOwnCriteria>(dc.Filter()));
    auto* search = dynamic_cast<TCountingSearch*>(dc.Search());
    auto* summary = dynamic_cast<TCountingSummary*>(dc.Summary());
    auto* selection = dynamic_cast<TCountingSelection*>(dc.DataControllerInfo()->Selection());
    ASSERT_TRUE(search && summary && selection);

    EXPECT_EQ(dc.Filter()->Root()->Count(), 1);
    EXPECT_TRUE(dc.Filter()->Active());
    EXPECT_EQ(dc.GetRowCount(), 3);
    EXPECT_EQ(dc.GetSelectedCount(), 3);
    EXPECT_EQ(dc.GetSelectedRowIndex(2), 2);
    ASSERT_EQ(summary->FooterSummaryItems()->Count(), 1);
    EXPECT_EQ(summary->FooterSummaryValues(0).ToInteger(), 6);
    EXPECT_GT(summary->Finished, 0);

    ASSERT_TRUE(search->Locate(s, "AB"));
    EXPECT_GT(search->Searches, 0);
    dc.ChangeRowSelection(2, false);
    const int adds = selection->Adds;
    dc.ChangeRowSelection(2, true);
    EXPECT_GT(selection->Adds, adds);
    EXPECT_TRUE(dc.DataControllerInfo()->IsRowSelected(2));
}

// --- grouping --------------------------------------------------------------------------------------
TEST_F(DC, GroupingOneLevelWithExpansion)
{
    int g = dc->AddColumn(TcxStringValueType::Class());
    int v = dc->AddColumn(TcxIntegerValueType::Class());
    Fill(*dc, g, {"B", "A", "A"});
    Fill(*dc, v, {1, 2, 3});
    dc->Groups()->ChangeGrouping(g, 0);
    ASSERT_EQ(dc->GetRowCount(), 2);
    TcxRowInfo ri = dc->GetRowInfo(0);
    EXPECT_EQ(ri.Level, 0);
    EXPECT_EQ(ri.RecordIndex, 1);   // a group row answers its first record
    EXPECT_FALSE(ri.Expanded);
    dc->Groups()->ChangeExpanding(0, true, false);
    ASSERT_EQ(dc->GetRowCount(), 4);
    EXPECT_EQ(dc->GetRowInfo(1).RecordIndex, 1);
    EXPECT_EQ(dc->GetRowInfo(2).RecordIndex, 2);
    EXPECT_EQ(dc->GetRowInfo(2).Level, 1);
    EXPECT_EQ(dc->GetRowInfo(3).Level, 0);
    EXPECT_EQ(dc->Groups()->GroupDisplayText(dc->Groups()->DataGroupIndexByRowIndex(3)), "B");
    // A reload keeps the expansion of groups whose values still exist.
    dc->SetValue(0, v, 10);
    EXPECT_EQ(dc->GetRowCount(), 4);
    // Collapsing the group of the focused data row moves the focus to the group row.
    dc->ChangeFocusedRowIndex(2);
    dc->Groups()->ChangeExpanding(0, false, false);
    EXPECT_EQ(dc->GetRowCount(), 2);
    EXPECT_EQ(dc->GetFocusedRowIndex(), 0);
    EXPECT_THROW(dc->GetRowInfo(2), EcxInvalidDataControllerOperation);
}

TEST_F(DC, GroupingTwoLevelsAndFullExpand)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    int b = dc->AddColumn(TcxIntegerValueType::Class());
    Fill(*dc, a, {1, 2, 1, 1, 2});
    Fill(*dc, b, {7, 7, 8, 7, 7});
    dc->Groups()->ChangeGrouping(a, 0);
    dc->Groups()->ChangeGrouping(b, 1);
    EXPECT_EQ(dc->GetRowCount(), 2);
    dc->Groups()->FullExpand();
    // 1 / 7 / r0 r3 / 8 / r2 / 2 / 7 / r1 r4
    std::vector<int> levels, records;
    for (int i = 0; i < dc->GetRowCount(); ++i) {
        levels.push_back(dc->GetRowInfo(i).Level);
        records.push_back(dc->GetRowInfo(i).RecordIndex);
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 2, 1, 2, 0, 1, 2, 2}));
    EXPECT_EQ(records, (std::vector<int>{0, 0, 0, 3, 2, 2, 1, 1, 1, 4}));
    EXPECT_EQ(dc->Groups()->ChildCount(-1), 2);
    EXPECT_EQ(dc->Groups()->ChildCount(0), 2);
    EXPECT_TRUE(dc->Groups()->HasAsParent(3, 0));
    EXPECT_TRUE(dc->Groups()->HasAsParent(5, 0));   // a grandchild lies within its grandparent
    EXPECT_FALSE(dc->Groups()->HasAsParent(8, 0));
    std::vector<int> list;
    dc->Groups()->LoadRecordIndexesByRowIndex(list, 0);
    EXPECT_EQ(list, (std::vector<int>{0, 3, 2}));
    dc->Groups()->FullCollapse();
    EXPECT_EQ(dc->GetRowCount(), 2);
    dc->Groups()->ClearGrouping();
    EXPECT_EQ(dc->GetRowCount(), 5);
}

// --- filtering -------------------------------------------------------------------------------------
TEST_F(DC, FilterCriteriaTreeAndFocusAfterFilter)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    int s = dc->AddColumn(TcxStringValueType::Class());
    Fill(*dc, a, {1, 5, 10, 15, Null});
    Fill(*dc, s, {"x", "y", "x", "y", "x"});
    dc->ChangeFocusedRecordIndex(0);
    TcxDataFilterCriteria* f = dc->Filter();
    f->BeginUpdate();
    TcxFilterCriteriaItemList* orList = f->Root()->AddItemList(fboOr);
    f->AddItem(orList, dc->Items[a], foGreater, 8, "8");
    f->AddItem(orList, dc->Items[s], foEqual, "y", "y");
    f->SetActive(true);
    f->EndUpdate();
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f->Root()->Items(0)->GetIsItemList(), true);
    // The item reports the controller's item, not its internal field.
    auto* item = static_cast<TcxFilterCriteriaItem*>(orList->Items(0));
    EXPECT_EQ(item->ItemLink(), dc->Items[a]);
    // The focused record was filtered out: the first row is focused.
    EXPECT_EQ(dc->GetFocusedRowIndex(), 0);
    f->Root()->SetBoolOperatorKind(fboNotAnd);
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{0, 4}));
    f->SetActive(false);
    EXPECT_EQ(dc->GetRowCount(), 5);
    dc->SetOnFilterRecord([](TcxCustomDataController*, int, bool& accept) { accept = false; });
    EXPECT_EQ(dc->GetRowCount(), 0);
    dc->Groups()->ChangeGrouping(s, 0);
    EXPECT_EQ(dc->GetRowCount(), 0);   // grouping without rows is a flat empty view
}

// The filter stores its conditions as the binary property "Criteria": the criteria stream, written
// when there is something to store, read back into a controller with the same items.
TEST(DataControllerFilter, CriteriaPropertyStreamsTheConditions)
{
    auto makeController = [] {
        auto* dc = new TTestDataController();
        dc->AddColumn(TcxIntegerValueType::Class());
        dc->AddColumn(TcxStringValueType::Class());
        Fill(*dc, 0, {1, 5, 10});
        Fill(*dc, 1, {"x", "y", "z"});
        return std::unique_ptr<TTestDataController, void (*)(TTestDataController*)>(
            dc, [](TTestDataController* p) { p->Free(); });
    };
    auto writeProps = [](TPersistent* obj) {
        TMemoryStream stream;
        {
            TWriter writer(&stream, 64);
            writer.WriteProperties(obj);
        }
        return stream.Bytes();
    };
    auto source = makeController();
    TcxDataFilterCriteria* f = source->Filter();
    // An empty AND root stores nothing; an empty OR root is stored.
    EXPECT_EQ(writeProps(f), std::vector<Byte>{vaNull});
    f->Root()->SetBoolOperatorKind(fboOr);
    f->AddItem(nullptr, source->Items[0], foGreater, 6, "6");
    f->AddItem(nullptr, source->Items[1], foEqual, "x", "x");
    std::vector<Byte> bytes = writeProps(f);
    TMemoryStream criteria;
    f->WriteData(&criteria);
    std::vector<Byte> expected = {vaString, 8, 0, 0, 0, 'C', 'r', 'i', 't', 'e', 'r', 'i', 'a', vaBinary};
    const auto n = static_cast<std::uint32_t>(criteria.Size());
    expected.insert(expected.end(), {Byte(n), Byte(n >> 8), Byte(n >> 16), Byte(n >> 24)});
    expected.insert(expected.end(), criteria.Bytes().begin(), criteria.Bytes().end());
    expected.push_back(vaNull);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(criteria.Bytes()[0], 0xFE);   // version 3, with the items' names

    auto target = makeController();
    TcxDataFilterCriteria* g = target->Filter();
    g->SetActive(true);
    TMemoryStream in(bytes);
    TReader reader(&in, 64);
    reader.ReadProperties(g);
    EXPECT_TRUE(g->EqualItems(f, false));
    EXPECT_EQ(g->GetFilterText(), f->GetFilterText());
    EXPECT_EQ(target->RowRecords(), (std::vector<int>{0, 2}));

    // A "Criteria" value whose criteria stream ends early is a read error, and the filter keeps
    // what it held.
    std::vector<Byte> damaged(expected.begin(), expected.begin() + 14);
    const std::uint32_t cut = n - 3;
    damaged.insert(damaged.end(), {Byte(cut), Byte(cut >> 8), Byte(cut >> 16), Byte(cut >> 24)});
    damaged.insert(damaged.end(), criteria.Bytes().begin(), criteria.Bytes().begin() + cut);
    damaged.push_back(vaNull);
    TMemoryStream bad(damaged);
    TReader badReader(&bad, 64);
    EXPECT_THROW(badReader.ReadProperties(g), EReadError);
    EXPECT_TRUE(g->EqualItems(f, false));
}

namespace {

// A stored form in miniature: a component whose published Filter is a controller's filter.
class TFilteredForm : public TComponent {
    RTL_CLASS(TFilteredForm, TComponent)
    TFilteredForm() : TComponent(nullptr) {}
    TTestDataController* Controller = nullptr;
    TcxDataFilterCriteria* Filter() const { return Controller->Filter(); }
};
const bool filteredFormRegistered = [] {
    RegisterPublishedProperties(TFilteredForm::StaticClass(),
                                {PublishedObjectProp<TFilteredForm, TcxDataFilterCriteria>("Filter", &TFilteredForm::Filter)});
    return true;
}();

} // namespace

// The filter's settings travel with its conditions: SaveToStream writes the criteria as a
// component property, and a form holding the filter keeps Active and Options.
TEST(DataControllerFilter, SettingsAndConditionsSurviveTheComponentStream)
{
    auto makeController = [] {
        auto* dc = new TTestDataController();
        dc->AddColumn(TcxStringValueType::Class());
        Fill(*dc, 0, {"ab", "AB", "x"});
        return std::unique_ptr<TTestDataController, void (*)(TTestDataController*)>(
            dc, [](TTestDataController* p) { p->Free(); });
    };
    auto source = makeController();
    TcxDataFilterCriteria* f = source->Filter();
    f->SetOptions({fcoCaseInsensitive, fcoSoftNull});
    f->SetMaxValueListCount(25);
    f->SetPercentWildcard('*');
    f->AddItem(nullptr, source->Items[0], foEqual, "ab", "ab");
    f->SetActive(true);
    ASSERT_EQ(source->RowRecords(), (std::vector<int>{0, 1}));

    for (bool viaForm : {false, true}) {
        SCOPED_TRACE(viaForm ? "form" : "SaveToStream");
        TMemoryStream stream;
        TFilteredForm sourceForm;
        sourceForm.Controller = source.get();
        if (viaForm)
            stream.WriteComponent(&sourceForm);
        else
            f->SaveToStream(&stream);
        stream.SetPosition(0);
        auto target = makeController();
        TcxDataFilterCriteria* g = target->Filter();
        TFilteredForm targetForm;
        targetForm.Controller = target.get();
        if (viaForm)
            stream.ReadComponent(&targetForm);
        else
            g->LoadFromStream(&stream);
        EXPECT_TRUE(g->Active());
        EXPECT_TRUE(g->Options() == (TcxFilterCriteriaOptions{fcoCaseInsensitive, fcoSoftNull}));
        EXPECT_EQ(g->MaxValueListCount(), 25);
        EXPECT_EQ(g->PercentWildcard(), '*');
        EXPECT_EQ(g->UnderscoreWildcard(), '_');
        EXPECT_TRUE(g->EqualItems(f, false));
        EXPECT_EQ(target->RowRecords(), (std::vector<int>{0, 1}));   // case-insensitive, active
    }

    // An empty criteria still writes its conditions while saving (IsStore), and reading it
    // back clears the target's; a stream of another component is refused.
    auto empty = makeController();
    TMemoryStream stream;
    empty->Filter()->SaveToStream(&stream);
    EXPECT_FALSE(empty->Filter()->IsStore());
    const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    EXPECT_NE(bytes.find("Filter.Criteria"), std::string::npos);
    stream.SetPosition(0);
    auto target = makeController();
    target->Filter()->AddItem(nullptr, target->Items[0], foEqual, "x", "x");
    target->Filter()->LoadFromStream(&stream);
    EXPECT_TRUE(target->Filter()->IsEmpty());
    TMemoryStream other;
    TFilteredForm form;
    form.Controller = source.get();
    other.WriteComponent(&form);
    other.SetPosition(0);
    EXPECT_THROW(target->Filter()->LoadFromStream(&other), EReadError);
}

// Loading replaces every stored setting: what the stream leaves out (a setting at its default)
// goes back to the default, so an inactive filter loaded over an active one is inactive.
TEST(DataControllerFilter, LoadingPutsTheSettingsTheStreamLeavesOutToTheirDefaults)
{
    auto makeController = [] {
        auto* dc = new TTestDataController();
        dc->AddColumn(TcxStringValueType::Class());
        Fill(*dc, 0, {"ab", "AB", "x", "a%", "a*"});
        return std::unique_ptr<TTestDataController, void (*)(TTestDataController*)>(
            dc, [](TTestDataController* p) { p->Free(); });
    };
    auto saved = makeController();
    saved->Filter()->AddItem(nullptr, saved->Items[0], foLike, "a%", "a%");   // inactive, case-sensitive
    TMemoryStream stream;
    saved->Filter()->SaveToStream(&stream);

    auto target = makeController();
    TcxDataFilterCriteria* g = target->Filter();
    g->SetOptions({fcoCaseInsensitive});
    g->SetPercentWildcard('*');
    g->SetUnderscoreWildcard('?');
    g->SetMaxValueListCount(7);
    g->AddItem(nullptr, target->Items[0], foEqual, "ab", "ab");
    g->SetActive(true);
    ASSERT_EQ(target->RowRecords(), (std::vector<int>{0, 1}));
    stream.SetPosition(0);
    g->LoadFromStream(&stream);
    EXPECT_FALSE(g->Active());
    EXPECT_TRUE(g->Options().Empty());
    EXPECT_EQ(g->PercentWildcard(), '%');
    EXPECT_EQ(g->UnderscoreWildcard(), '_');
    EXPECT_EQ(g->MaxValueListCount(), 0);
    EXPECT_TRUE(g->EqualItems(saved->Filter(), false));
    EXPECT_EQ(target->RowRecords(), (std::vector<int>{0, 1, 2, 3, 4}));   // not filtered
    g->SetActive(true);   // the loaded condition: 'a' then anything, case-sensitive, '%' the wildcard
    EXPECT_EQ(target->RowRecords(), (std::vector<int>{0, 3, 4}));
}

// What a stream does not name is at its default, the conditions too: the component writer stores
// none for an empty filter, so loading such a stream over a filter with conditions leaves none
// (they once stayed, read under the stream's wildcards, and hid every row). A damaged stream
// leaves the filter as it was.
TEST(DataControllerFilter, LoadingClearsTheConditionsTheStreamDoesNotName)
{
    struct Case {
        const char* name;
        std::function<void(TWriter&)> properties;
        bool refused;
    } cases[] = {
        {"nothing", [](TWriter&) {}, false},
        {"only Active", [](TWriter& w) { w.WriteString("Filter.Active"); w.WriteBoolean(true); }, false},
        {"only a wildcard", [](TWriter& w) { w.WriteString("Filter.PercentWildcard"); w.WriteChar('*'); }, false},
        {"damaged after a setting",
         [](TWriter& w) {
             w.WriteString("Filter.UnderscoreWildcard");
             w.WriteChar('_');
             w.WriteString("Filter.Nothing");
             w.WriteInteger(1);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestDataController dc;
        dc.AddColumn(TcxStringValueType::Class());
        Fill(dc, 0, {"东区a_", "东区AB", "x"});
        TcxDataFilterCriteria* f = dc.Filter();
        f->SetUnderscoreWildcard('?');
        f->SetOptions({fcoCaseInsensitive});
        f->AddItem(nullptr, dc.Items[0], foLike, "东区a?", "东区a?");
        f->SetActive(true);
        ASSERT_EQ(dc.RowRecords(), (std::vector<int>{0, 1}));
        TMemoryStream stream;
        {
            TWriter writer(&stream, 4096);
            writer.WriteString("TFilterWrapper");
            writer.WriteString("");
            c.properties(writer);
            writer.WriteListEnd();
        }
        stream.SetPosition(0);
        if (c.refused) {
            EXPECT_THROW(f->LoadFromStream(&stream), EReadError);
            EXPECT_EQ(f->Root()->Count(), 1);
            EXPECT_EQ(f->UnderscoreWildcard(), '?');
            EXPECT_TRUE(f->Options() == TcxFilterCriteriaOptions{fcoCaseInsensitive});
            EXPECT_TRUE(f->Active());
            EXPECT_EQ(dc.RowRecords(), (std::vector<int>{0, 1}));
        } else {
            f->LoadFromStream(&stream);
            EXPECT_TRUE(f->IsEmpty());
            EXPECT_EQ(f->UnderscoreWildcard(), '_');
            EXPECT_EQ(dc.RowRecords(), (std::vector<int>{0, 1, 2}));
        }
    }
}

// A character setting takes a character: an integer beyond a byte is refused with the stream's
// error, where the low byte was once kept (298 became '*').
TEST(DataControllerFilter, ACharacterSettingRefusesAnIntegerBeyondAByte)
{
    auto* dc = new TTestDataController();
    dc->AddColumn(TcxStringValueType::Class());
    struct Case {
        const char* name;
        std::function<void(TWriter&)> value;
        char expected;   // 0: refused
    } cases[] = {
        {"298", [](TWriter& w) { w.WriteInteger(298); }, 0},
        {"-1", [](TWriter& w) { w.WriteInteger(-1); }, 0},
        {"Int64 298", [](TWriter& w) { w.WriteInt64(298); }, 0},
        {"42", [](TWriter& w) { w.WriteInteger(42); }, '*'},
        {"char", [](TWriter& w) { w.WriteChar('#'); }, '#'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dc->Filter()->SetPercentWildcard('!');
        TMemoryStream stream;
        {
            TWriter writer(&stream, 4096);
            writer.WriteString("TFilterWrapper");
            writer.WriteString("");
            writer.WriteString("Filter.PercentWildcard");
            c.value(writer);
            writer.WriteListEnd();
        }
        stream.SetPosition(0);
        if (c.expected) {
            dc->Filter()->LoadFromStream(&stream);
            EXPECT_EQ(dc->Filter()->PercentWildcard(), c.expected);
        } else {
            EXPECT_THROW(dc->Filter()->LoadFromStream(&stream), EReadError);
            EXPECT_NE(dc->Filter()->PercentWildcard(), '*');
        }
    }
    dc->Free();
}

// --- focus, navigation, selection, bookmark --------------------------------------------------------
TEST_F(DC, NavigationAndBookmark)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    EXPECT_TRUE(dc->IsBOF());
    EXPECT_TRUE(dc->IsEOF());
    Fill(*dc, a, {1, 2, 3, 4, 5});
    dc->GotoFirst();
    dc->GotoPrev();
    EXPECT_EQ(dc->GetFocusedRowIndex(), 0);
    dc->MoveBy(3);
    dc->MoveBy(-10);
    EXPECT_EQ(dc->GetFocusedRowIndex(), 0);
    dc->GotoLast();
    EXPECT_TRUE(dc->IsEOF());
    dc->Notices.clear();
    dc->SaveBookmark();
    dc->SaveBookmark();
    EXPECT_EQ(dc->CountOf("TcxBookmarkChangedInfo"), 1);
    dc->GotoFirst();
    dc->GotoBookmark();
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 4);
    dc->Filter()->AddItem(dc->Filter()->Root(), dc->Items[a], foLess, 3, "3");
    dc->Filter()->SetActive(true);
    EXPECT_FALSE(dc->IsBookmarkAvailable());   // the bookmarked record was filtered out
    dc->Notices.clear();
    dc->ClearBookmark();
    EXPECT_EQ(dc->CountOf("TcxBookmarkChangedInfo"), 0);
}

TEST_F(DC, SelectionModesAndNotices)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    Fill(*dc, a, {1, 2, 3, 4, 5, 6});
    dc->ChangeFocusedRowIndex(1);
    EXPECT_EQ(dc->GetSelectedCount(), 1);   // focused-selected mode
    dc->SyncSelected(false);
    EXPECT_EQ(dc->GetSelectedCount(), 0);
    dc->SetMultiSelect(true);
    EXPECT_EQ(dc->GetSelectedCount(), 1);
    dc->ChangeRowSelection(3, true);
    dc->Notices.clear();
    dc->ChangeRowSelection(4, true);
    ASSERT_EQ(dc->CountOf("TcxSelectionChangedInfo"), 1);
    EXPECT_EQ(dc->Notices.back().A, 0);   // many rows changed
    dc->ClearSelection();
    dc->SelectRows(5, 2);
    EXPECT_EQ(dc->GetSelectedCount(), 4);
    EXPECT_EQ(dc->GetSelectedRowIndex(0), 2);
    EXPECT_THROW(dc->SetSelectionAnchor(9), EcxInvalidDataControllerOperation);
    // Sorting keeps the selected records selected.
    dc->ChangeSorting(a, soDescending);
    std::vector<int> selected;
    for (int i = 0; i < dc->GetSelectedCount(); ++i)
        selected.push_back(dc->GetRowInfo(dc->GetSelectedRowIndex(i)).RecordIndex);
    EXPECT_EQ(selected, (std::vector<int>{5, 4, 3, 2}));
}

// --- editing ---------------------------------------------------------------------------------------
TEST_F(DC, AppendInsertPostCancel)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    int posts = 0;
    dc->OnAfterPost = [&](TcxCustomDataController*) { ++posts; };
    dc->Append();   // no rows: appends, no neighbour
    EXPECT_EQ(dc->GetRecordCount(), 1);
    EXPECT_TRUE(dc->GetEditState().Contains(dceInsert));
    dc->Post();   // nobody typed: the insert is cancelled
    EXPECT_EQ(dc->GetRecordCount(), 0);
    EXPECT_EQ(posts, 0);
    dc->Append();
    EXPECT_TRUE(dc->SetEditValue(a, 42, evsValue));
    EXPECT_TRUE(dc->GetEditState().Contains(dceModified));
    dc->Post();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(dc->GetRecordCount(), 1);
    EXPECT_EQ(dc->GetValue(0, a).ToInteger(), 42);
    EXPECT_TRUE(dc->GetEditState().Empty());
    // Insert twice without typing reuses the first new record.
    dc->Insert();
    dc->Insert();
    EXPECT_EQ(dc->GetRecordCount(), 2);
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 0);
    dc->Cancel();
    EXPECT_EQ(dc->GetRecordCount(), 1);
    EXPECT_EQ(dc->GetValue(0, a).ToInteger(), 42);
    // Cancelling an edit restores the values it began with.
    dc->ChangeFocusedRowIndex(0);
    dc->Edit();
    dc->SetEditValue(a, 7, evsValue);
    dc->SetValue(0, a, 8);
    EXPECT_EQ(dc->GetEditValue(a, evsValue).ToInteger(), 8);
    dc->Cancel();
    EXPECT_EQ(dc->GetValue(0, a).ToInteger(), 42);
    // An empty text stores Null; immediate post posts at once.
    dc->SetOptions(dc->Options() + TcxDataControllerOptions{dcoImmediatePost});
    EXPECT_TRUE(dc->SetEditValue(a, "", evsText));
    EXPECT_TRUE(dc->GetValue(0, a).IsNull());
    EXPECT_FALSE(dc->IsEditing());
    EXPECT_EQ(posts, 2);
}

// An Object column's object belongs to its record. Editing the record keeps the object through
// Post and Cancel (the values kept for Cancel only refer to it); an object put in its place while
// editing, or the one it replaced, is freed once, when the edit ends without it.
TEST(DataControllerEditing, ARecordKeepsItsObjectsThroughPostAndCancel)
{
    struct Counted : TObject {
        explicit Counted(std::vector<int>& freed, int id) : freed_(freed), id_(id) {}
        ~Counted() override { ++freed_[size_t(id_)]; }
        std::vector<int>& freed_;
        int id_;
    };
    const auto addressOf = [](TObject* o) { return Variant(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(o))); };
    enum Change { kInteger, kNewObject, kTwoNewObjects, kNull };
    struct Case {
        const char* name;
        Change change;
        bool post;
        int kept;                    // the object record 0 holds afterwards: 0 its own, 1 or 2 a new one, -1 none
        std::vector<int> freedByEdit;   // per object (its own, new 1, new 2): freed when the edit ended
    } cases[] = {
        {"integer, Post", kInteger, true, 0, {0, 0, 0}},
        {"integer, Cancel", kInteger, false, 0, {0, 0, 0}},
        {"new object, Post", kNewObject, true, 1, {1, 0, 0}},
        {"new object, Cancel", kNewObject, false, 0, {0, 1, 0}},
        {"two new objects, Post", kTwoNewObjects, true, 2, {1, 1, 0}},
        {"two new objects, Cancel", kTwoNewObjects, false, 0, {0, 1, 1}},
        {"null, Post", kNull, true, -1, {1, 0, 0}},
        {"null, Cancel", kNull, false, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> freed(4, 0);
        std::vector<Counted*> objects;
        for (int id = 0; id < 4; ++id)
            objects.push_back(new Counted(freed, id));   // 0: record 0's, 1 and 2: new, 3: record 1's
        auto* dc = new TTestDataController();
        const int o = dc->AddColumn(TcxObjectValueType::Class());
        const int a = dc->AddColumn(TcxIntegerValueType::Class());
        Fill(*dc, o, {addressOf(objects[0]), addressOf(objects[3])});
        Fill(*dc, a, {1, 2});
        dc->ChangeFocusedRowIndex(0);
        dc->Edit();
        switch (c.change) {
        case kInteger: dc->SetEditValue(a, 10, evsValue); break;
        case kNewObject: dc->SetEditValue(o, addressOf(objects[1]), evsValue); break;
        case kTwoNewObjects:
            dc->SetEditValue(o, addressOf(objects[1]), evsValue);
            dc->SetEditValue(o, addressOf(objects[2]), evsValue);
            break;
        case kNull: dc->SetEditValue(o, Null, evsValue); break;
        }
        if (c.post)
            dc->Post();
        else
            dc->Cancel();
        const Variant held = dc->GetValue(0, o);
        if (c.kept < 0)
            EXPECT_TRUE(held.IsNull());
        else
            EXPECT_EQ(held.ToInt64(), addressOf(objects[size_t(c.kept)]).ToInt64());
        EXPECT_EQ(dc->GetValue(1, o).ToInt64(), addressOf(objects[3]).ToInt64());
        EXPECT_EQ(std::vector<int>(freed.begin(), freed.begin() + 3), c.freedByEdit);
        EXPECT_EQ(freed[3], 0);
        // Editing again and freeing the controller: every object is freed exactly once.
        if (c.change != kNewObject && c.change != kTwoNewObjects)
            objects[1]->Free();   // never handed to the controller
        if (c.change != kTwoNewObjects)
            objects[2]->Free();
        dc->Edit();
        dc->SetEditValue(a, 11, evsValue);
        dc->Cancel();
        dc->Free();
        EXPECT_EQ(freed, std::vector<int>(4, 1));
    }
}

// The new-item row's object goes to the record it posts, and stays with it.
TEST(DataControllerEditing, AnObjectPostedFromTheNewItemRowStaysWithItsRecord)
{
    int freed = 0;
    struct Counted : TObject {
        explicit Counted(int& freed) : freed_(freed) {}
        ~Counted() override { ++freed_; }
        int& freed_;
    };
    auto* object = new Counted(freed);
    auto* dc = new TTestDataController();
    const int o = dc->AddColumn(TcxObjectValueType::Class());
    dc->SetUseNewItemRowForEditing(true);
    dc->SetOptions(dc->Options() + TcxDataControllerOptions{dcoInsertOnNewItemRowFocusing});
    dc->SetNewItemRowFocused(true);
    dc->SetEditValue(o, Variant(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(object))), evsValue);
    dc->Post();
    ASSERT_EQ(dc->GetRecordCount(), 1);
    EXPECT_EQ(dc->GetValue(0, o).ToInt64(), reinterpret_cast<std::intptr_t>(object));
    EXPECT_EQ(freed, 0);
    dc->Free();
    EXPECT_EQ(freed, 1);
}

TEST_F(DC, EditedRecordKeepsItsRowWhileSortedValueChanges)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    Fill(*dc, a, {1, 2, 3});
    dc->ChangeSorting(a, soAscending);
    dc->ChangeFocusedRowIndex(0);
    dc->SetEditValue(a, 10, evsValue);
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{0, 1, 2}));
    dc->Post();
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 0);
}

// The edited record keeps its row by the record after it; records inserted or deleted after the
// edited one move that neighbour's index with it, and a neighbour deleted is forgotten. (A smaller
// record count once left it pointing past the records: every later pass raised a list error.)
TEST(DataControllerEditing, TheEditedRowsNeighbourFollowsInsertsAndDeletes)
{
    struct Case {
        const char* name;
        std::function<void(TTestDataController&)> change;
        std::vector<int> rows;
    } cases[] = {
        {"records cut to 2", [](TTestDataController& dc) { dc.SetRecordCount(2); }, {0, 1}},
        {"a record deleted before the neighbour", [](TTestDataController& dc) { dc.DeleteRecord(2); }, {4, 3, 1, 2, 0}},
        {"a record inserted before the neighbour", [](TTestDataController& dc) { dc.InsertRecord(2); }, {2, 6, 3, 5, 1, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestDataController dc;
        const int a = dc.AddColumn(TcxIntegerValueType::Class());
        Fill(dc, a, {5, 3, 1, 4, 2, 0});
        dc.ChangeSorting(a, soAscending);
        dc.ChangeFocusedRowIndex(3);   // record 1, before record 3 (4)
        dc.SetEditValue(a, 9, evsValue);
        ASSERT_EQ(dc.RowRecords(), (std::vector<int>{5, 2, 4, 1, 3, 0}));
        EXPECT_NO_THROW(c.change(dc));
        EXPECT_TRUE(dc.IsEditing());
        EXPECT_EQ(dc.RowRecords(), c.rows);
        dc.Post();
        EXPECT_EQ(dc.GetValue(1, a).ToInteger(), 9);
    }
}

// A kept record's index follows its record through the changes of the others, and is -1 once the
// record went, whatever took it: a holder never reads another record at its old index.
TEST(DataControllerEditing, AKeptRecordFollowsItsRecordOrIsGone)
{
    struct Case {
        const char* name;
        std::function<void(TTestDataController&)> change;
        int kept;   // the index of the record kept at 2 afterwards
    } cases[] = {
        {"a record inserted before it", [](TTestDataController& dc) { dc.InsertRecord(1); }, 3},
        {"a record inserted right at it", [](TTestDataController& dc) { dc.InsertRecord(2); }, 3},
        {"a record inserted after it", [](TTestDataController& dc) { dc.InsertRecord(3); }, 2},
        {"a record appended", [](TTestDataController& dc) { dc.AppendRecord(); }, 2},
        {"a record deleted before it", [](TTestDataController& dc) { dc.DeleteRecord(0); }, 1},
        {"a record deleted after it", [](TTestDataController& dc) { dc.DeleteRecord(3); }, 2},
        {"the record deleted", [](TTestDataController& dc) { dc.DeleteRecord(2); }, -1},
        {"the records cut before it", [](TTestDataController& dc) { dc.SetRecordCount(2); }, -1},
        {"the records cut after it", [](TTestDataController& dc) { dc.SetRecordCount(3); }, 2},
        {"all the data changed", [](TTestDataController& dc) { dc.DataChanged(dcTotal, -1, -1); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dc = std::make_unique<TTestDataController>();
        const int a = dc->AddColumn(TcxIntegerValueType::Class());
        Fill(*dc, a, {10, 11, 12, 13});
        const std::shared_ptr<const int> kept = dc->KeepRecord(2);
        c.change(*dc);
        EXPECT_EQ(*kept, c.kept);
        if (*kept >= 0) {
            EXPECT_EQ(dc->GetValue(*kept, a).ToInteger(), 12);
        }
        dc.reset();
        EXPECT_EQ(*kept, -1) << "the controller went";
    }
}

TEST_F(DC, NewItemRowPostsOneRealRecord)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    dc->SetUseNewItemRowForEditing(true);
    dc->SetOptions(dc->Options() + TcxDataControllerOptions{dcoInsertOnNewItemRowFocusing});
    dc->SetNewItemRowFocused(true);
    EXPECT_TRUE(dc->GetEditState().Contains(dceInsert));
    EXPECT_TRUE(dc->GetEditValue(a, evsValue).IsNull());
    dc->SetEditValue(a, 5, evsValue);
    dc->Post();
    EXPECT_EQ(dc->GetRecordCount(), 1);
    EXPECT_EQ(dc->GetValue(0, a).ToInteger(), 5);
    EXPECT_TRUE(dc->GetValue(dc->GetNewItemRecordIndex(), a).IsNull());
}

TEST_F(DC, DeleteFocusedAndGroupRows)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    Fill(*dc, a, {1, 2, 2, 3});
    dc->GotoLast();
    dc->DeleteFocused();
    EXPECT_EQ(dc->GetRecordCount(), 3);
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 2);
    std::vector<int> deleted;
    dc->OnBeforeDelete = [&](TcxCustomDataController*, int r) { deleted.push_back(r); };
    dc->Groups()->ChangeGrouping(a, 0);
    dc->ChangeFocusedRowIndex(1);   // the group of value 2
    dc->DeleteFocused();
    EXPECT_EQ(deleted, (std::vector<int>{2, 1}));
    EXPECT_EQ(dc->GetRecordCount(), 1);
}

// Every road that takes records away tells the control which ones go, once, before the first goes
// (all still there, no data notice yet), and whether the take drops their edit with them. What the
// control raises then passes on with nothing taken: the records and their rows stay as they were.
TEST_F(DC, TheControlHearsOfRecordsLeavingBeforeTheyGo)
{
    struct Road {
        const char* name;
        std::function<void(TTestDataController&, int item)> prepare;
        std::function<void(TTestDataController&, int item)> take;
        std::vector<int> leaving;
        bool editDropped;
    };
    const auto none = [](TTestDataController&, int) {};
    const Road roads[] = {
        {"DeleteRecord", none, [](auto& c, int) { c.DeleteRecord(3); }, {3}, false},
        {"DeleteFocused", [](auto& c, int) { c.ChangeFocusedRecordIndex(1); }, [](auto& c, int) { c.DeleteFocused(); }, {1}, false},
        {"DeleteSelection",
         [](auto& c, int) {
             c.SetMultiSelect(true);
             c.ClearSelection();
             c.ChangeRowSelection(1, true);
             c.ChangeRowSelection(4, true);
         },
         [](auto& c, int) { c.DeleteSelection(); }, {1, 4}, false},
        {"SetRecordCount cutting", none, [](auto& c, int) { c.SetRecordCount(2); }, {2, 3, 4}, false},
        {"the filter's criteria",
         [](auto& c, int item) { c.Filter()->AddItem(nullptr, c.Items[item], foLess, 30, "30"); },
         [](auto& c, int) { c.Filter()->SetActive(true); }, {3, 4}, false},
        {"the filter handler", none,
         [](auto& c, int item) {
             c.SetOnFilterRecord([item](TcxCustomDataController* d, int r, bool& accept) { accept = d->GetValue(r, item).ToInteger() != 20; });
         },
         {2}, false},
        {"an insert nobody typed in, posted", [](auto& c, int) { c.Append(); }, [](auto& c, int) { c.Post(); }, {5}, true},
        {"an insert cancelled", [](auto& c, int) { c.Append(); }, [](auto& c, int) { c.Cancel(); }, {5}, true},
    };
    for (bool refuse : {false, true})
        for (const Road& road : roads) {
            SCOPED_TRACE(testing::Message() << road.name << (refuse ? ", the control refusing" : ""));
            TearDown();
            dc = new TTestDataController();
            const int a = dc->AddColumn(TcxIntegerValueType::Class());
            Fill(*dc, a, {0, 10, 20, 30, 40});
            road.prepare(*dc, a);
            const int records = dc->GetRecordCount();
            const int rows = dc->GetRowCount();
            int told = 0;
            dc->OnUpdateControl = [&](TcxUpdateControlInfo* info) {
                auto* leaving = dynamic_cast<TcxRecordsLeavingInfo*>(info);
                if (!leaving)
                    return;
                ++told;
                EXPECT_EQ(dc->CountOf("TcxDataChangedInfo"), 0) << "told after the data changed";
                EXPECT_EQ(dc->GetRecordCount(), records) << "told after records went";
                EXPECT_EQ(dc->GetRowCount(), rows) << "told after rows went";
                std::vector<int> going;
                for (int r = 0; r < dc->GetRecordCount(); ++r)
                    if (leaving->Leaves(r))
                        going.push_back(r);
                EXPECT_EQ(going, road.leaving);
                EXPECT_EQ(leaving->EditDropped, road.editDropped);
                EXPECT_FALSE(leaving->Leaves(-1));
                if (refuse)
                    throw EAbort("");
            };
            dc->Notices.clear();
            if (refuse) {
                EXPECT_THROW(road.take(*dc, a), EAbort);
                EXPECT_EQ(dc->GetRecordCount(), records);
                EXPECT_EQ(dc->GetRowCount(), rows);
            } else {
                road.take(*dc, a);
                EXPECT_EQ(dc->GetRowCount(), rows - int(road.leaving.size()));
            }
            EXPECT_EQ(told, 1);
            dc->OnUpdateControl = nullptr;
        }
}

// A source's records go the same way: told before the source is asked to delete them.
TEST(DataControllerTakingRecords, ASourcesRecordIsToldBeforeTheSourceDeletesIt)
{
    TTestDataController* dc = new TTestDataController();
    TTestDataSource* ds = new TTestDataSource(1);
    for (int i = 0; i < 4; ++i)
        ds->Rows.push_back({Variant(i)});
    (void)dc->AddColumn(TcxIntegerValueType::Class());
    dc->SetCustomDataSource(ds);
    std::vector<std::string> told;
    dc->OnUpdateControl = [&](TcxUpdateControlInfo* info) {
        if (auto* leaving = dynamic_cast<TcxRecordsLeavingInfo*>(info)) {
            told.push_back(std::to_string(ds->Log.size()) + (leaving->Leaves(2) && !leaving->Leaves(1) ? " record 2" : " ?"));
        }
    };
    dc->DeleteRecord(2);
    EXPECT_EQ(told, std::vector<std::string>{"0 record 2"});
    EXPECT_EQ(ds->Log, std::vector<std::string>{"delete 2"});
    EXPECT_EQ(dc->GetRecordCount(), 3);
    dc->Free();
    ds->Free();
}

// --- stream ----------------------------------------------------------------------------------------
TEST_F(DC, StreamLayoutRoundTripAndErrors)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    Fill(*dc, a, {3, Null});
    TMemoryStream ms;
    dc->SaveToStream(&ms);
    const Byte* p = static_cast<const Byte*>(ms.Memory());
    std::vector<Byte> head(p, p + 4 + 15 + 4 + 4 + 19 + 4);
    std::vector<Byte> expected = {0x0F, 0, 0, 0};
    for (char c : std::string("DataController1"))
        expected.push_back(c);
    for (Byte b : {1, 0, 0, 0, 0x13, 0, 0, 0})
        expected.push_back(b);
    for (char c : std::string("TcxIntegerValueType"))
        expected.push_back(c);
    for (Byte b : {2, 0, 0, 0})
        expected.push_back(b);
    EXPECT_EQ(head, expected);

    TTestDataController other;
    int b = other.AddColumn(TcxIntegerValueType::Class());
    Fill(other, b, {9, 9, 9, 9, 9});
    ms.SetPosition(0);
    other.LoadFromStream(&ms);
    ASSERT_EQ(other.GetRecordCount(), 2);
    EXPECT_EQ(other.GetValue(0, b).ToInteger(), 3);
    EXPECT_TRUE(other.GetValue(1, b).IsNull());

    TTestDataController wrong;
    int c = wrong.AddColumn(TcxStringValueType::Class());
    Fill(wrong, c, {"keep"});
    ms.SetPosition(0);
    EXPECT_THROW(wrong.LoadFromStream(&ms), EcxInvalidDataControllerOperation);
    EXPECT_EQ(wrong.GetValue(0, c).ToString(), "keep");

    TMemoryStream bad;
    WriteAnsiStringProc(&bad, "dataController1");
    bad.SetPosition(0);
    EXPECT_THROW(wrong.LoadFromStream(&bad), EcxInvalidDataControllerOperation);
}

// --- search ----------------------------------------------------------------------------------------
TEST_F(DC, IncrementalSearchAndLocate)
{
    int s = dc->AddColumn(TcxStringValueType::Class());
    Fill(*dc, s, {"abc", "xab", "Abd", "zzz", "ab"});
    TcxDataControllerSearch* search = dc->Search();
    EXPECT_FALSE(search->Locate(s, ""));
    dc->ChangeFocusedRowIndex(3);
    dc->Notices.clear();
    ASSERT_TRUE(search->Locate(s, "AB"));   // from the focused row down
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 4);
    EXPECT_TRUE(search->Searching());
    EXPECT_EQ(search->SearchText(), "AB");
    EXPECT_EQ(dc->CountOf("TcxSearchChangedInfo"), 1);
    EXPECT_FALSE(search->LocateNext(true));   // never wraps
    EXPECT_TRUE(search->LocateNext(false));
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 2);
    dc->GotoFirst();   // any other focus change ends the search
    EXPECT_FALSE(search->Searching());
    dc->ChangeFocusedRowIndex(4);
    ASSERT_TRUE(search->Locate(s, "X"));   // nothing from the focused row down: wraps to the top once
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 1);
    EXPECT_FALSE(search->Locate(s, "Q"));
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 1);
    EXPECT_EQ(dc->FindRecordIndexByText(0, s, "ab", false, false, true), 4);
    EXPECT_EQ(dc->FindRecordIndexByText(0, s, "zz", true, true, false), -1);   // backward from 0 searches only 0
    EXPECT_EQ(dc->FindRecordIndexByText(9, s, "ab", true, true, true), -1);
    EXPECT_EQ(dc->SetIncrementalFilter(s, "ab"), 0);
    EXPECT_EQ(dc->RowRecords(), (std::vector<int>{0, 2, 4}));
    dc->ResetIncrementalFilter();
    EXPECT_EQ(dc->GetRowCount(), 5);
}

// Searches read a value in place where the storage keeps it as text and convert any other; either
// way the record they find is the first whose display text, upper-cased whole, matches: for every
// kind of value, nulls, records never written, and display texts stored beside their values.
TEST_F(DC, SearchesFindTheFirstRecordWhoseDisplayTextMatches)
{
    const int text = dc->AddColumn(TcxStringValueType::Class());
    const int wide = dc->AddColumn(TcxWideStringValueType::Class());
    const int number = dc->AddColumn(TcxIntegerValueType::Class());
    const int real = dc->AddColumn(TcxFloatValueType::Class());
    const int flag = dc->AddColumn(TcxBooleanValueType::Class());
    const int any = dc->AddColumn(TcxVariantValueType::Class());
    const int shown = dc->AddColumn(TcxStringValueType::Class());
    dc->ChangeTextStored(shown, true);
    Fill(*dc, text, {"Zähler", Null, "电表一号", "ab", "电表二号", "straße", "ａｂ"});
    Fill(*dc, wide, {"Zähler", "ZÄH", Null, "电表", "Ab", "", "Ä"});
    Fill(*dc, number, {12, -3, Null, 120, 7, 1, 0});
    Fill(*dc, real, {1.5, Null, 0.25, 15.0, -1.5, 2.0, 1.25});
    Fill(*dc, flag, {true, false, Null, true, false, true, false});
    Fill(*dc, any, {"电", 5, Null, "Tr", 2.5, true, "ä"});
    const char* labels[] = {"第一", "Nr. 1", "第二", "nr. 2", "", "ÄRA", "ära"};
    for (int r = 0; r < 7; ++r)
        dc->SetDisplayText(r, shown, labels[r]);
    dc->SetRecordCount(9);   // two records that were never written
    const std::vector<std::string> probes = {"", "x", "1", "-", "Z", "zä", "ZÄH", "zähler", "电", "电表二", "AB",
                                             "ａ", "ＡＢ", "STRASS", "straße", "T", "tru", "false", "第", "nr. 2", "äRA"};
    for (int item : {text, wide, number, real, flag, any, shown})
        for (const std::string& probe : probes)
            for (bool partial : {false, true}) {
                int expected = -1;
                for (int r = 0; r < dc->GetRecordCount() && expected == -1; ++r) {
                    std::string u1 = AnsiUpperCase(dc->GetDisplayText(r, item)), u2 = AnsiUpperCase(probe);
                    if (u2.empty() ? u1.empty() : partial ? u1.compare(0, u2.size(), u2) == 0 : u1 == u2)
                        expected = r;
                }
                SCOPED_TRACE("item " + std::to_string(item) + " probe " + probe + (partial ? " partial" : ""));
                EXPECT_EQ(dc->FindRecordIndexByText(0, item, probe, partial, false, true), expected);
                if (!partial || probe.empty())
                    continue;
                dc->ChangeFocusedRowIndex(0);
                EXPECT_EQ(dc->Search()->Locate(item, probe), expected != -1);
                EXPECT_EQ(dc->GetFocusedRecordIndex(), expected == -1 ? 0 : expected);
                dc->Search()->Cancel();
            }
}

// The incremental filter keeps the records whose display text starts with the text, upper-cased
// whole: mixed case in any script (ß upper-cases to SS), Chinese, full-width letters (other
// letters than ASCII ones); changing the text filters again with the new one.
TEST_F(DC, IncrementalFilterKeepsRecordsWhoseTextStartsWithItInAnyCase)
{
    const int s = dc->AddColumn(TcxStringValueType::Class());
    Fill(*dc, s, {"Zähler", "电表一号", "ab", "电表二号", "STRASSE", "ａｂ", "ZÄH", Null, "Ab"});
    struct Case {
        const char* text;
        std::vector<int> rows;
    } cases[] = {
        {"zä", {0, 6}}, {"ZÄHL", {0}}, {"电表", {1, 3}}, {"电表二", {3}}, {"aB", {2, 8}},
        {"Ａ", {5}},    {"ａＢ", {5}}, {"straße", {4}}, {"strasse", {4}}, {"q", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dc->SetIncrementalFilter(s, c.text);
        EXPECT_EQ(dc->RowRecords(), c.rows);
    }
    dc->ResetIncrementalFilter();
    EXPECT_EQ(dc->GetRowCount(), 9);
}

// The value list of a column's filter drop-down: special entries first, then distinct values.
TEST_F(DC, FilterValueListOffersSpecialEntriesThenDistinctValues)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    int n = dc->AddColumn(TcxIntegerValueType::Class());
    int full = dc->AddColumn(TcxIntegerValueType::Class());
    Fill(*dc, a, {3, Null, 1, 3, Null});
    Fill(*dc, n, {Null, Null, Null, Null, Null});
    Fill(*dc, full, {2, 1, 2, 1, 2});
    auto texts = [&](int item, bool filtered) {
        TcxDataFilterValueList* list = dc->Filter()->CreateValueList();
        list->Load(item, true, filtered);
        std::vector<std::string> t;
        for (int i = 0; i < list->Count(); ++i)
            t.push_back(list->Items(i)->DisplayText);
        list->Free();
        return t;
    };
    using V = std::vector<std::string>;
    struct Case {
        int item;
        bool filtered;
        V expected;
    } cases[] = {
        {a, false, V{"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)", "1", "3"}},
        {n, false, V{"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)"}},
        {full, false, V{"(All)", "(Custom...)", "1", "2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(c.item, c.filtered), c.expected) << c.item;

    // Filtered to "a is not blank": no blank record is left, yet (NonBlanks) stays on offer.
    dc->Filter()->AddItem(nullptr, dc->Items[a], foNotEqual, Null, "");
    dc->Filter()->SetActive(true);
    EXPECT_EQ(texts(a, true), (V{"(All)", "(Custom...)", "(NonBlanks)", "1", "3"}));
    int asked = -1;
    dc->Filter()->OnGetValueList = [&](TcxFilterCriteria*, int item, TcxDataFilterValueList* list) {
        asked = item;
        list->Delete(0);
    };
    EXPECT_EQ(texts(full, false), (V{"(Custom...)", "1", "2"}));
    EXPECT_EQ(asked, full);

    // Criteria made by CreateFilter are the controller's own: changing them filters nothing.
    int changes = 0;
    dc->OnDataChanged = [&](TcxCustomDataController*) { ++changes; };
    TcxDataFilterCriteria* extra = dc->CreateFilter();
    EXPECT_EQ(dc->FilterList()->Count(), 1);
    extra->AddItem(nullptr, dc->Items[full], foEqual, 2, "2");
    extra->SetActive(true);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(dc->GetRowCount(), 3);   // the records with a value in a
    // Conditions on a removed item go with it (they used to stay, holding the freed field).
    dc->RemoveItem(dc->Items[full]);
    EXPECT_TRUE(extra->IsEmpty());
    dc->RemoveItem(dc->Items[a]);
    EXPECT_TRUE(dc->Filter()->IsEmpty());
}

// Locate objects: values read into an internal record find the record (or the group) that
// carries them; nothing is found before values were read.
TEST_F(DC, KeyAndGroupLocateObjectsFindTheirRecords)
{
    int a = dc->AddColumn(TcxIntegerValueType::Class());
    int b = dc->AddColumn(TcxStringValueType::Class());
    Fill(*dc, a, {3, 1, 2, 1, 2});
    Fill(*dc, b, {"x", "p", "q", "r", "s"});
    TcxValueDefUnboundReader reader;
    reader.SetValue(dc->Fields(a)->ValueDef(), 2);
    reader.SetValue(dc->Fields(b)->ValueDef(), "s");

    auto* key = new TcxDataControllerKeyLocateObject(dc);
    key->AddField(dc->Fields(a));
    EXPECT_EQ(key->FindRecordIndex(), -1);
    key->ReadData(&reader);
    EXPECT_LT(key->RecordIndex(), 0);
    EXPECT_EQ(key->FindRecordIndex(), 2);   // the first record with a = 2
    key->AddField(dc->Fields(b));
    EXPECT_EQ(key->FindRecordIndex(), 4);
    const int held = key->RecordIndex();
    key->Free();   // its internal record goes with it
    EXPECT_EQ(dc->DataStorage()->RecordBuffer(held), nullptr);

    dc->Groups()->ChangeGrouping(a, 0);
    dc->Groups()->ChangeGrouping(b, 1);
    auto* group = new TcxDataControllerGroupLocateObject(dc);
    group->ReadData(&reader);
    int r = group->FindRecordIndex();   // a record of the group a = 2
    ASSERT_GE(r, 0);
    EXPECT_EQ(dc->GetValue(r, a).ToInteger(), 2);
    group->SetLevel(1);
    EXPECT_EQ(group->FindRecordIndex(), 4);
    reader.SetValue(dc->Fields(a)->ValueDef(), 7);
    group->ReadData(&reader);
    EXPECT_EQ(group->FindRecordIndex(), -1);
    group->Free();
}

// Group rows as "G<level>:<text>", data rows as "r<record>".
std::vector<std::string> RowTexts(TTestDataController& dc)
{
    std::vector<std::string> rows;
    for (int i = 0; i < dc.GetRowCount(); ++i) {
        TcxRowInfo ri = dc.GetRowInfo(i);
        if (ri.Level < dc.Groups()->GroupingItemCount())
            rows.push_back("G" + std::to_string(ri.Level) + ":" +
                           dc.Groups()->GroupDisplayText(dc.Groups()->DataGroupIndexByRowIndex(i)));
        else
            rows.push_back("r" + std::to_string(ri.RecordIndex));
    }
    return rows;
}

// A reload finds the expanded groups again by their values and their ancestors' (a group locate
// object): by the sorted view, or, when grouping sorts by display text, by a search of the records
// in view, so a filtered-out record that carries the values does not hide its group.
class TDisplayTextController : public TTestDataController {
    RTL_CLASS(TDisplayTextController, TTestDataController)
    bool GetItemSortByDisplayText(int, bool defaultValue) override { return defaultValue; }
};

TEST(DataControllerExpansion, ReloadRestoresExpandedGroupsByTheirValues)
{
    for (bool byDisplayText : {false, true}) {
        SCOPED_TRACE(byDisplayText ? "by display text" : "by value");
        TDisplayTextController dc;
        if (byDisplayText)
            dc.SetOptions(dc.Options() + TcxDataControllerOptions{dcoSortByDisplayText});
        int a = dc.AddColumn(TcxIntegerValueType::Class());
        int b = dc.AddColumn(TcxStringValueType::Class());
        int v = dc.AddColumn(TcxIntegerValueType::Class());
        Fill(dc, a, {1, 2, 1, 2, 3, 2});
        Fill(dc, b, {"p", "q", "r", "q", "p", "s"});
        Fill(dc, v, {0, 1, 2, 3, 4, 5});
        TcxDataFilterCriteria* f = dc.Filter();
        f->BeginUpdate();
        f->AddItem(nullptr, dc.Items[v], foNotEqual, 1, "1");   // record 1, the first of group 2 / q
        f->SetActive(true);
        f->EndUpdate();
        dc.Groups()->ChangeGrouping(a, 0);
        dc.Groups()->ChangeGrouping(b, 1);
        EXPECT_EQ(RowTexts(dc), (std::vector<std::string>{"G0:1", "G0:2", "G0:3"}));
        dc.Groups()->ChangeExpanding(1, true, false);
        dc.Groups()->ChangeExpanding(2, true, false);
        const std::vector<std::string> expanded{"G0:1", "G0:2", "G1:q", "r3", "G1:s", "G0:3"};
        ASSERT_EQ(RowTexts(dc), expanded);

        dc.SetValue(0, v, 10);   // a reload
        EXPECT_EQ(RowTexts(dc), expanded);
        dc.SetValue(4, a, 1);   // group 3 vanishes; record 4 joins 1 / p
        EXPECT_EQ(RowTexts(dc), (std::vector<std::string>{"G0:1", "G0:2", "G1:q", "r3", "G1:s"}));
    }
}


// Typed values posted one after the other into a sorted (or grouped) view: after each post the
// rows stand in the order a sort of all the records gives: the fields in turn, nulls first, a
// descending field reversed, records equal on every field by record index.
TEST(DCSortAfterEdit, EveryPostLeavesTheOrderOfAFullSort)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, TcxDataSortOrder>> sorting;   // item 0: integer, 1: text
        int groupedItem;
    };
    const std::vector<Case> cases = {
        {"integer ascending", {{0, soAscending}}, -1},
        {"integer descending", {{0, soDescending}}, -1},
        {"text ascending, then integer descending", {{1, soAscending}, {0, soDescending}}, -1},
        {"text descending", {{1, soDescending}}, -1},
        {"grouped by text, integer ascending", {{0, soAscending}}, 1},
    };
    const std::vector<Variant> ints = {Null, Variant(-3), Variant(0), Variant(2), Variant(2), Variant(7)};
    // Texts sharing their first eight bytes, a prefix of another, empty, and case differences.
    const std::vector<Variant> texts = {Null, Variant(""), Variant("B"), Variant("b"), Variant("meter-reading-1"),
                                        Variant("meter-reading-10"), Variant("meter-re"), Variant("meter-reading-2")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestDataController* dc = new TTestDataController();
        int a = dc->AddColumn(TcxIntegerValueType::Class());
        int s = dc->AddColumn(TcxStringValueType::Class());
        std::mt19937 rng(11);
        const int n = 60;
        std::vector<Variant> va, vs;
        for (int i = 0; i < n; ++i) {
            va.push_back(ints[rng() % ints.size()]);
            vs.push_back(texts[rng() % texts.size()]);
        }
        Fill(*dc, a, va);
        Fill(*dc, s, vs);
        if (c.groupedItem != -1)
            dc->Groups()->ChangeGrouping(c.groupedItem, 0);
        for (auto [item, order] : c.sorting)
            dc->ChangeSorting(item, order);
        dc->Groups()->FullExpand();
        auto expected = [&] {
            std::vector<std::pair<int, TcxDataSortOrder>> fields = c.sorting;
            if (c.groupedItem != -1)
                fields.insert(fields.begin(), {c.groupedItem, soAscending});
            std::vector<int> order(n);
            for (int i = 0; i < n; ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [&](int x, int y) {
                for (auto [item, dir] : fields) {
                    Variant v1 = dc->GetValue(x, item), v2 = dc->GetValue(y, item);
                    int r = v1.IsNull() || v2.IsNull() ? v2.IsNull() - v1.IsNull()
                            : item == a              ? (v1.ToInteger() > v2.ToInteger()) - (v1.ToInteger() < v2.ToInteger())
                                                     : VarToStr(v1).compare(VarToStr(v2));
                    r = (r > 0) - (r < 0);
                    if (r != 0)
                        return dir == soDescending ? r > 0 : r < 0;
                }
                return x < y;
            });
            return order;
        };
        auto shown = [&] {
            std::vector<int> order;
            for (int i = 0; i < dc->GetFilteredRecordCount(); ++i)
                order.push_back(dc->GetFilteredRecordIndex(i));
            return order;
        };
        ASSERT_EQ(shown(), expected());
        for (int edit = 0; edit < 40; ++edit) {
            int record = static_cast<int>(rng() % n);
            int item = rng() % 2 ? a : s;
            const Variant& value = item == a ? ints[rng() % ints.size()] : texts[rng() % texts.size()];
            dc->ChangeFocusedRecordIndex(record);
            dc->Edit();
            dc->SetEditValue(item, value, evsValue);
            dc->Post();
            ASSERT_EQ(shown(), expected()) << "after edit " << edit;
        }
        dc->Free();
    }
}

// Sorts over thousands of records whose keys span their types' whole ranges (several passes of
// the key sort), with many equal keys, nulls, a descending field, strings sharing their first
// eight bytes, a field equal in every record, several fields, and a filter leaving gaps between
// the records in view: the rows stand in the order a full sort of the values gives.
TEST(DCSortAfterEdit, LargeSortsGiveTheOrderOfAFullSort)
{
    enum Item { Int, Large, Float, Text, Same };
    struct Case {
        const char* name;
        std::vector<std::pair<Item, TcxDataSortOrder>> sorting;
        bool filtered;
    };
    const std::vector<Case> cases = {
        {"integer ascending", {{Int, soAscending}}, false},
        {"integer descending, filtered", {{Int, soDescending}}, true},
        {"large integer ascending", {{Large, soAscending}}, false},
        {"large integer descending, filtered", {{Large, soDescending}}, true},
        {"float ascending, integer descending", {{Float, soAscending}, {Int, soDescending}}, false},
        {"float descending, text ascending", {{Float, soDescending}, {Text, soAscending}}, false},
        {"text ascending, large integer ascending, filtered", {{Text, soAscending}, {Large, soAscending}}, true},
        {"text descending", {{Text, soDescending}}, false},
        {"one value everywhere, then integer ascending", {{Same, soAscending}, {Int, soAscending}}, false},
        {"one value everywhere, descending, filtered", {{Same, soDescending}}, true},
    };
    std::mt19937_64 rng(5);
    auto pool = [&](std::vector<Variant> values, int randomCount, auto make) {
        for (int i = 0; i < randomCount; ++i)
            values.push_back(make());
        return values;
    };
    const std::vector<Variant> ints = pool({Null, Variant(std::numeric_limits<std::int32_t>::min()),
                                            Variant(std::numeric_limits<std::int32_t>::max()), Variant(-1), Variant(0)},
                                           200, [&] { return Variant(static_cast<std::int32_t>(rng())); });
    const std::vector<Variant> larges = pool({Null, Variant(std::numeric_limits<std::int64_t>::min()),
                                              Variant(std::numeric_limits<std::int64_t>::max()), Variant(std::int64_t(-1))},
                                             200, [&] { return Variant(static_cast<std::int64_t>(rng())); });
    const std::vector<Variant> floats =
        pool({Null, Variant(-0.0), Variant(0.0), Variant(-1e300), Variant(1e300), Variant(-std::numeric_limits<double>::infinity()),
              Variant(std::numeric_limits<double>::infinity()), Variant(1.5), Variant(-1.5)},
             30, [&] { return Variant(std::ldexp(static_cast<double>(static_cast<std::int32_t>(rng())), static_cast<int>(rng() % 200) - 100)); });
    const std::vector<Variant> texts = {Null, Variant(""), Variant("B"), Variant("b"), Variant("meter-re"), Variant("meter-rf"),
                                        Variant("meter-reading-1"), Variant("meter-reading-10"), Variant("meter-reading-2"),
                                        Variant("meter-r"), Variant(std::string("meter-re\0", 9)), Variant("\xff\xfe"),
                                        Variant(std::string("B\0", 2))};
    const int n = 3000;
    std::vector<std::vector<Variant>> values(5);
    for (int i = 0; i < n; ++i) {
        values[Int].push_back(ints[rng() % ints.size()]);
        values[Large].push_back(larges[rng() % larges.size()]);
        values[Float].push_back(floats[rng() % floats.size()]);
        values[Text].push_back(texts[rng() % texts.size()]);
        values[Same].push_back(rng() % 10 ? Variant(5) : Variant(Null));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestDataController* dc = new TTestDataController();
        std::vector<int> item(5);
        item[Int] = dc->AddColumn(TcxIntegerValueType::Class());
        item[Large] = dc->AddColumn(TcxLargeIntValueType::Class());
        item[Float] = dc->AddColumn(TcxFloatValueType::Class());
        item[Text] = dc->AddColumn(TcxStringValueType::Class());
        item[Same] = dc->AddColumn(TcxIntegerValueType::Class());
        for (int k = 0; k < 5; ++k)
            Fill(*dc, item[k], values[k]);
        auto inView = [](int record) { return record % 3 != 1; };
        if (c.filtered)
            dc->SetOnFilterRecord([&](TcxCustomDataController*, int record, bool& accept) { accept = inView(record); });
        for (auto [k, order] : c.sorting)
            dc->ChangeSorting(item[k], order);
        std::vector<int> expected;
        for (int i = 0; i < n; ++i)
            if (!c.filtered || inView(i))
                expected.push_back(i);
        std::sort(expected.begin(), expected.end(), [&](int x, int y) {
            for (auto [k, dir] : c.sorting) {
                const Variant &v1 = values[k][x], &v2 = values[k][y];
                int r;
                if (v1.IsNull() || v2.IsNull())
                    r = v2.IsNull() - v1.IsNull();
                else if (k == Float)
                    r = (v1.ToDouble() > v2.ToDouble()) - (v1.ToDouble() < v2.ToDouble());
                else if (k == Text)
                    r = VarToStr(v1).compare(VarToStr(v2));
                else
                    r = (v1.ToInt64() > v2.ToInt64()) - (v1.ToInt64() < v2.ToInt64());
                r = (r > 0) - (r < 0);
                if (r != 0)
                    return dir == soDescending ? r > 0 : r < 0;
            }
            return x < y;
        });
        std::vector<int> shown;
        for (int i = 0; i < dc->GetFilteredRecordCount(); ++i)
            shown.push_back(dc->GetFilteredRecordIndex(i));
        EXPECT_EQ(shown, expected);
        dc->Free();
    }
}

} // namespace
