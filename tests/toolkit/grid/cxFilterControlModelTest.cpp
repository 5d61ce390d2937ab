// The filter builder's model: criteria to rows and back, applying to the host, streams of every
// version, item resolution by name and ID, and loading and saving that never lose what was there.
#include "FilterControlTestSupport.h"

#include <filesystem>
#include <fstream>

#include "toolkit/data/cxCustomData.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <gtest/gtest.h>

namespace {

using namespace fctest;
namespace fs = std::filesystem;

// Binary mode keeps every byte as stored, so two saves can be compared exactly. A file that can't
// be opened gives an empty vector, not an error, so a caller has to check for emptiness before it
// relies on the result.
std::vector<char> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each case makes the whole trip: a condition row is built into the criteria, checked there, then
// turned back into rows and checked again. The item is numeric, and {10, 5} has to come out as
// "5;10"; compared as text, "10" would sort before "5", so a wrong order shows.
TEST_F(FilterControlTest, RowsBecomeCriteriaItemsAndComeBack)
{
    host->Add("Meter", TcxIntegerValueType::Class());
    host->Add("Tariff");
    control->SetLinkComponent(host);
    struct Case {
        const char* name;
        TcxFilterControlOperator op;
        std::vector<Variant> values;
        TcxFilterOperatorKind kind;
        const char* display;
        std::vector<std::string> texts;   // the values' texts after building again
    };
    const Case cases[] = {
        {"between reversed", fcoBetween, {10, 5}, foBetween, "5;10", {"5", "10"}},
        {"between ordered", fcoNotBetween, {5, 10}, foNotBetween, "5;10", {"5", "10"}},
        {"in list", fcoInList, {1, 2, 3}, foInList, "1;2;3", {"1", "2", "3"}},
        {"blanks", fcoBlanks, {Null}, foEqual, "blank", {}},
        {"equal null", fcoEqual, {Null}, foEqual, "blank", {}},
        {"less", fcoLess, {7}, foLess, "7", {"7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a bare root each time makes the case's condition child 0 of the criteria's
        // root and row 1 of the builder, which are the indexes used below.
        control->Clear();
        SetValues(NewCondition(), c.op, c.values);
        control->BuildFromRows();
        TcxFilterCriteriaItem* item = Condition(control->Criteria()->Root(), 0);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->OperatorKind(), c.kind);
        EXPECT_EQ(item->DisplayValue(), c.display);
        EXPECT_EQ(item->ItemLink(), host->GetFilterItemLink(0));
        // Both between operators must end up with the smaller value at the low bound, whichever
        // order the row held them in: {10, 5} and {5, 10} give the same array.
        if (c.op == fcoBetween || c.op == fcoNotBetween) {
            ASSERT_TRUE(item->Value().IsArray());
            EXPECT_EQ(VarToStr(item->Value()[item->Value().LowBound()]), "5");
            EXPECT_EQ(VarToStr(item->Value()[item->Value().HighBound()]), "10");
        }
        if (c.op == fcoInList) {
            // Counting from bound to bound gives the number of elements whatever index the array
            // starts at.
            EXPECT_EQ(item->Value().HighBound() - item->Value().LowBound() + 1, 3);
        }

        control->BuildFromCriteria();
        // Row 0 is the root group, so one condition makes two rows.
        ASSERT_EQ(control->RowCount(), 2);
        TcxConditionViewInfo* row = ConditionRow(1);
        // A row that equals Null and a blanks row both become foEqual with the display "blank".
        // The criteria can't tell them apart, so the way back gives fcoBlanks for both. Only the
        // null case here uses fcoEqual, which is why the expectation can switch on the operator
        // alone.
        EXPECT_EQ(row->Operator(), c.op == fcoEqual ? fcoBlanks : c.op);
        EXPECT_EQ(row->ItemText(), "Meter");
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(row->Values()->Items(int(i))->ValueText, c.texts[i]);
    }
}

// The tree is an "or" root holding a condition, a "not and" group with one condition, and a group
// with nothing in it. Saving keeps all three children; it is loading that leaves the empty group
// out.
TEST_F(FilterControlTest, GroupsKeepTheirOperatorsAndEmptyGroupsVanishThroughTheStream)
{
    host->Add("Meter");
    control->SetLinkComponent(host);
    control->Root()->SetBoolOperator(fboOr);
    NewCondition();
    auto* group = new TcxGroupViewInfo(control, control->Root(), nullptr);
    group->SetBoolOperator(fboNotAnd);
    NewCondition(group);
    new TcxGroupViewInfo(control, control->Root(), nullptr);   // no conditions
    // Two groups were constructed directly, so the flat row list is rebuilt before rows are looked
    // up by index.
    control->RebuildRowList();
    // Depth-first order: 0 the root, 1 its condition, 2 the group, 3 the group's condition, 4 the
    // empty group.
    ASSERT_EQ(control->RowCount(), 5);
    EXPECT_EQ(control->Rows(3), group->Children(0));

    std::vector<Byte> bytes = Save();
    EXPECT_EQ(control->Criteria()->Root()->Count(), 3);   // saved as an empty group
    control->Clear();
    Load(bytes);
    // The former row 4, the empty group, is gone; rows 0 to 3 keep their places, so the group is
    // still row 2.
    ASSERT_EQ(control->RowCount(), 4);
    EXPECT_EQ(control->Root()->BoolOperator(), fboOr);
    auto* loaded = dynamic_cast<TcxGroupViewInfo*>(control->Rows(2));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->BoolOperator(), fboNotAnd);
    EXPECT_EQ(loaded->ChildCount(), 1);
}

// The same host criteria is written in each of the three versions and loaded into a cleared
// builder. The condition sits on the second item, so a loader that merely fell back to the first
// item would be caught.
TEST_F(FilterControlTest, StreamsOfVersionsOneToThreeLoad)
{
    host->Add("Meter");
    host->Add("Tariff");
    host->criteria.AddItem(HostRoot(), host->GetFilterItemLink(1), foEqual, Variant("B"), "B");
    control->SetLinkComponent(host);
    for (Byte version : {Byte(1), Byte(2), Byte(3)}) {
        SCOPED_TRACE(int(version));
        std::vector<Byte> bytes = HostStream(version);
        control->Clear();
        Load(bytes);
        ASSERT_EQ(control->RowCount(), 2);
        EXPECT_EQ(ConditionRow(1)->ItemLink(), host->GetFilterItemLink(1));
        EXPECT_EQ(ConditionRow(1)->Values()->Items(0)->ValueText, "B");
        EXPECT_EQ(control->Criteria()->LoadedVersion(), 3);   // taken over from what was read
    }
    // What the builder writes is version 3, names included.
    std::vector<Byte> saved = Save();
    // This has to stop the test when the stream is too short, because the next line indexes into
    // it.
    ASSERT_GE(saved.size(), 4u);
    // The first byte of the version 3 marker, which the next test spells out in full.
    EXPECT_EQ(saved[0], 0xFE);
}

TEST_F(FilterControlTest, AnEmptyBuilderSavesAnEmptyCriteriaThatNeedsItemsToLoad)
{
    host->Add("Meter");
    control->SetLinkComponent(host);
    // Version 3 marker, "and", no children.
    EXPECT_EQ(Save(), (std::vector<Byte>{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}));
    // The bytes are taken while the host is still linked. The load below then fails for want of
    // items, not because of the stream, even though the stream names no item at all.
    std::vector<Byte> bytes = Save();
    control->SetLinkComponent(nullptr);
    EXPECT_THROW(Load(bytes), EcxFilterControlError);
}

TEST_F(FilterControlTest, ItemsResolveByNameFirstAndByIdOnlyWithoutAName)
{
    const std::string empty;
    // The last two arguments are the item's ID and a pointer to its filter name. Here the name is
    // present but empty, and that is what allows the match by ID.
    TObject* unnamed = host->Add("Unnamed", TcxStringValueType::Class(), 7, &empty);
    host->Add("Named", TcxStringValueType::Class(), 8);
    // Written by a host whose items had other names: the builder's host knows none of them.
    FakeFilterHost writer(nullptr);
    const std::string other1 = "Gone1", other2 = "Gone2", other3 = "Gone3";
    // IDs 7 and 8 also exist in the builder's host and 99 does not, while none of the three names
    // does. Any item that is found must therefore have been found by its ID.
    writer.Add("a", TcxStringValueType::Class(), 7, &other1);
    writer.Add("b", TcxStringValueType::Class(), 8, &other2);
    writer.Add("c", TcxStringValueType::Class(), 99, &other3);
    writer.criteria.AddItem(writer.criteria.Root(), writer.GetFilterItemLink(0), foEqual, Variant("x"), "x");
    writer.criteria.AddItem(writer.criteria.Root(), writer.GetFilterItemLink(1), foEqual, Variant("y"), "y");
    TcxFilterCriteriaItemList* group = writer.criteria.Root()->AddItemList(fboOr);
    writer.criteria.AddItem(group, writer.GetFilterItemLink(2), foEqual, Variant("z"), "z");
    TMemoryStream stream;
    writer.criteria.WriteData(&stream);

    control->SetLinkComponent(host);
    // Writing left the position at the end of the stream, so it goes back to the start before the
    // load.
    stream.Seek(0, soBeginning);
    control->LoadFromStream(&stream);
    // ID 7 has an empty name here: taken. ID 8 is named "Item8": dropped. The group of the
    // unknown item is dropped with it.
    ASSERT_EQ(control->RowCount(), 2);
    EXPECT_EQ(ConditionRow(1)->ItemLink(), unnamed);
}

// Each damaged stream must leave the four rows and the three criteria items as they were. That
// holds only if the current contents are not replaced until the whole stream has been read.
TEST_F(FilterControlTest, AFailedLoadKeepsRowsAndCriteria)
{
    host->Add("Meter");
    host->Add("Tariff");
    host->criteria.AddItem(HostRoot(), host->GetFilterItemLink(0), foEqual, Variant("A"), "A");
    host->criteria.AddItem(HostRoot(), host->GetFilterItemLink(1), foLike, Variant("B%"), "B%");
    // The Null condition goes last so that the stream's final byte is its value tag, the byte that
    // the "bad tag" case overwrites.
    host->criteria.AddItem(HostRoot(), host->GetFilterItemLink(1), foEqual, Null, "blank");
    control->SetLinkComponent(host);
    ASSERT_EQ(control->RowCount(), 4);
    std::vector<Byte> good = HostStream(3);
    ASSERT_EQ(good.back(), 0);   // the last value: the Null tag

    struct Case {
        const char* name;
        std::vector<Byte> bytes;
    };
    std::vector<Byte> badTag = good;
    badTag.back() = 0x7F;   // an unknown value tag
    std::vector<Byte> cut(good.begin(), good.begin() + good.size() / 2);
    // The three streams fail at different depths: before anything is read, halfway through, and on
    // the very last value, when the earlier conditions have already been read.
    const Case cases[] = {{"empty", {}}, {"cut", cut}, {"bad tag", badTag}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(Load(c.bytes));
        ASSERT_EQ(control->RowCount(), 4);
        EXPECT_EQ(ConditionRow(1)->ItemText(), "Meter");
        EXPECT_EQ(ConditionRow(2)->Operator(), fcoLike);
        EXPECT_EQ(control->Criteria()->Root()->Count(), 3);
    }
    // Without host items nothing is read and nothing changes.
    control->SetLinkComponent(nullptr);
    NewCondition();
    try {
        Load(good);
        FAIL() << "loaded without items";
    } catch (const EcxFilterControlError& e) {
        EXPECT_STREQ(e.what(), "Can't build filter from source");
    }
    // The root and the condition added after the host was unlinked: the refused load took neither
    // away.
    EXPECT_EQ(control->RowCount(), 2);
}

// A host keeps the filter inside a stream of its own: the filter loads from where the host's
// reading stands and leaves the stream right after it, whatever the host wrote before and after.
TEST_F(FilterControlTest, AFilterInTheMiddleOfAHostsStreamLoadsAndLeavesTheStreamAfterIt)
{
    host->Add("Meter");
    host->Add("Tariff");
    host->criteria.AddItem(HostRoot(), host->GetFilterItemLink(0), foEqual, Variant("A"), "A");
    host->criteria.AddItem(HostRoot(), host->GetFilterItemLink(1), foLike, Variant("B%"), "B%");
    control->SetLinkComponent(host);
    const std::vector<Byte> filter = Save();
    control->Clear();
    // Only the root is left, so the conditions found after the load can have come only from the
    // stream.
    ASSERT_EQ(control->RowCount(), 1);

    const std::vector<Byte> before{'H', 'O', 'S', 'T', 1, 2, 3};
    const std::vector<Byte> after{0xFF, 0xD8, 'm', 'o', 'r', 'e'};
    std::vector<Byte> bytes = before;
    bytes.insert(bytes.end(), filter.begin(), filter.end());
    bytes.insert(bytes.end(), after.begin(), after.end());
    TMemoryStream stream(bytes);
    // The load has to begin at byte 7, just past the host's own data, and not go back to 0.
    stream.SetPosition(static_cast<std::int64_t>(before.size()));
    control->LoadFromStream(&stream);
    // The position must be exactly 7 plus the filter's length: a loader that read ahead into the
    // trailing bytes would leave the host's next read in the wrong place.
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(before.size() + filter.size()));
    ASSERT_EQ(control->RowCount(), 3);
    EXPECT_EQ(ConditionRow(1)->ItemText(), "Meter");
    EXPECT_EQ(ConditionRow(2)->Operator(), fcoLike);
    EXPECT_EQ(VarToStr(ConditionRow(2)->Values()->Items(0)->Value), "B%");
}

// The same incomplete row is put to applying, saving and reading the filter text. Each must throw
// a message naming the row, with the handler never called and the host's one criteria item left
// alone.
TEST_F(FilterControlTest, AnIncompleteRowIsReportedAndNothingIsApplied)
{
    host->Add("Meter");
    host->Add("Tariff");
    host->criteria.AddItem(HostRoot(), host->GetFilterItemLink(0), foEqual, Variant("A"), "A");
    control->SetLinkComponent(host);
    NewCondition();
    SetValues(NewCondition(), fcoEqual, {Variant("T")});
    // Row 0 is the root, 1 the host's condition, 2 the plain new one and 3 the one moved to the
    // second item. The number in the message below is this row index.
    ConditionRow(3)->SetItem(1);
    ASSERT_TRUE(control->IsValid());
    // The second item goes away: the row that named it can no longer be applied.
    FakeFilterHost::Item gone = std::move(host->items.back());
    host->items.pop_back();
    EXPECT_FALSE(control->IsValid());
    int applied = 0;
    control->OnApplyFilter = [&](TObject*) { ++applied; };
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one braced list.
    for (auto action : {+[](TcxFilterControl* c) { c->ApplyFilter(); },
                        +[](TcxFilterControl* c) { TMemoryStream s; c->SaveToStream(&s); },
                        +[](TcxFilterControl* c) { c->GetFilterText(); }}) {
        try {
            action(control);
            FAIL() << "an incomplete row passed";
        } catch (const EcxFilterControlError& e) {
            EXPECT_STREQ(e.what(), "Row 3 is incomplete: choose an item and an operator");
        }
    }
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(HostRoot()->Count(), 1);
    EXPECT_EQ(control->RowCount(), 4);

    // A between condition missing its second value is incomplete too, not read past its end.
    host->items.push_back(std::move(gone));
    ASSERT_TRUE(control->IsValid());
    // The message says what such a row lacks.
    const std::pair<TcxFilterControlOperator, const char*> lacking[] = {
        {fcoBetween, "Row 2 is incomplete: enter both values"},
        {fcoInList, "Row 2 is incomplete: enter a value"},
    };
    for (auto [op, message] : lacking) {
        // Between gets one value of the two it needs, and the list operator gets none of the one
        // it needs.
        SetValues(ConditionRow(2), op, op == fcoBetween ? std::vector<Variant>{Variant(1)} : std::vector<Variant>{});
        EXPECT_FALSE(control->IsValid());
        try {
            control->ApplyFilter();
            // Unlike FAIL, this doesn't return from the test, so the second operator is still
            // tried after a failure on the first.
            ADD_FAILURE() << "an incomplete row passed";
        } catch (const EcxFilterControlError& e) {
            EXPECT_STREQ(e.what(), message);
        }
        EXPECT_EQ(HostRoot()->Count(), 1);
    }
}

TEST_F(FilterControlTest, ApplyFilterHandsTheRowsToTheHostAndShowsWhatItKept)
{
    host->Add("Meter", TcxIntegerValueType::Class());
    control->SetLinkComponent(host);
    SetValues(NewCondition(), fcoBetween, {9, 3});
    new TcxGroupViewInfo(control, control->Root(), nullptr);
    control->RebuildRowList();
    // One entry is added per call, so comparing with {1} checks two things at once: the handler
    // ran exactly once, and it ran while the host's criteria was locked for one update.
    std::vector<int> lockDuringEvent;
    control->OnApplyFilter = [&](TObject* sender) {
        EXPECT_EQ(sender, control);
        lockDuringEvent.push_back(host->criteria.LockCount());
    };
    control->ApplyFilter();
    EXPECT_EQ(lockDuringEvent, std::vector<int>{1});
    // The empty group does not survive the copy into the host, so the builder loses it too.
    ASSERT_EQ(HostRoot()->Count(), 1);
    EXPECT_EQ(Condition(HostRoot(), 0)->DisplayValue(), "3;9");
    // There were three rows before applying: the root, the condition and the empty group. The
    // builder is rebuilt from what the host kept, which leaves two.
    EXPECT_EQ(control->RowCount(), 2);

    // A raising handler still ends the host's update and rebuilds the rows, then propagates.
    control->OnApplyFilter = [](TObject*) { throw Exception("refused"); };
    EXPECT_THROW(control->ApplyFilter(), Exception);
    EXPECT_EQ(host->criteria.LockCount(), 0);
    EXPECT_EQ(control->RowCount(), 2);

    // Without a host criteria nothing happens.
    host->hasCriteria = false;
    int calls = 0;
    control->OnApplyFilter = [&](TObject*) { ++calls; };
    control->ApplyFilter();
    EXPECT_EQ(calls, 0);
}

TEST_F(FilterControlTest, NewConditionsTakeTheFirstItemAndItsFirstOperator)
{
    host->Add("Tariff", TcxIntegerValueType::Class());
    host->Add("Address");
    host->Add("Meter");
    control->SetLinkComponent(host);
    // Unsorted, the host's first item "Tariff" is taken, and as an integer it starts with
    // fcoEqual. Sorted by caption, "Address" comes first, and as a string it starts with fcoLike.
    TcxConditionViewInfo* first = NewCondition();
    EXPECT_EQ(first->ItemText(), "Tariff");
    EXPECT_EQ(first->Operator(), fcoEqual);
    EXPECT_EQ(first->Values()->Count(), 1);
    control->SetSortItems(true);
    TcxConditionViewInfo* sorted = NewCondition();
    EXPECT_EQ(sorted->ItemText(), "Address");
    EXPECT_EQ(sorted->Operator(), fcoLike);
    // Like operators go when the criteria does not support them.
    control->Criteria()->SupportsLike = false;
    // Choosing another item makes the row settle its operator again, so fcoLike gives way to
    // fcoEqual now that it isn't on offer.
    sorted->SetItem(2);
    EXPECT_EQ(sorted->Operator(), fcoEqual);
    EXPECT_FALSE(sorted->SupportedOperators().Contains(fcoNotLike));
}

TEST_F(FilterControlTest, FilteringSupportIsAskedOfAPropertiesInstance)
{
    // An empty class reference has no properties to ask, and the answer is false instead of an
    // exception.
    EXPECT_FALSE(IsSupportFiltering({}));
    EXPECT_TRUE(IsSupportFiltering(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>()));
}

// The operator sets the count: between needs exactly two values, a list at least one, equal
// exactly one. Surplus values are cut and lacking ones added, so between turns 3 into 2 and 1 into
// 2, while a list leaves 4 alone and turns 0 into 1.
TEST_F(FilterControlTest, InitValuesKeepsWhatTheOperatorCanUse)
{
    host->Add("Meter", TcxIntegerValueType::Class());
    control->SetLinkComponent(host);
    TcxConditionViewInfo* row = NewCondition();
    struct Case {
        TcxFilterControlOperator op;
        int before;
        bool keep;
        int after;
    };
    for (const Case c : {Case{fcoBetween, 3, true, 2}, Case{fcoBetween, 1, true, 2}, Case{fcoBetween, 0, true, 2},
                         Case{fcoInList, 4, true, 4}, Case{fcoInList, 0, true, 1}, Case{fcoEqual, 3, true, 1},
                         Case{fcoEqual, 3, false, 1}, Case{fcoBetween, 1, false, 2}}) {
        SCOPED_TRACE(int(c.op) * 100 + c.before);
        // Parentheses select the constructor taking a count and a value, giving that many copies
        // of 4; braces could be read as a list of elements.
        SetValues(row, c.op, std::vector<Variant>(std::size_t(c.before), Variant(4)));
        row->InitValues(c.keep);
        EXPECT_EQ(row->Values()->Count(), c.after);
        // The first value can have survived only if there was one and keeping was asked for; in
        // the other cases just the count is checked.
        if (c.keep && c.before > 0) {
            EXPECT_EQ(VarToStr(row->Values()->Items(0)->Value), "4");
        }
    }
}

TEST_F(FilterControlTest, SaveToFileReplacesTheFileOnlyWhenTheWriteCompletes)
{
    host->Add("Meter");
    control->SetLinkComponent(host);
    SetValues(NewCondition(), fcoEqual, {Variant("old")});
    // The process ID keeps test runs going on at the same time out of each other's folder, and the
    // removal below clears anything left under a reused ID.
    fs::path folder = fs::temp_directory_path() / ("fbmodel-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path file = folder / "meters.flt";
    control->SaveToFile(file.string());
    std::vector<char> before = FileBytes(file);
    ASSERT_FALSE(before.empty());

    SetValues(ConditionRow(1), fcoEqual, {Variant("new")});
    host->failNames = true;   // the write stops after the version marker and the root's header
    EXPECT_THROW(control->SaveToFile(file.string()), EWriteError);
    host->failNames = false;
    EXPECT_EQ(FileBytes(file), before);
    // One entry means that the failed save left no partial or temporary file beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // The mode is set to something particular so that a save which swaps in a new file has to
    // carry the old file's permissions over.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    control->SaveToFile(file.string());
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_ANY_THROW(control->SaveToFile((folder / "missing" / "x.flt").string()));
    control->SaveToFile(file.string());
    control->Clear();
    control->LoadFromFile(file.string());
    ASSERT_EQ(control->RowCount(), 2);
    EXPECT_EQ(ConditionRow(1)->Values()->Items(0)->ValueText, "new");
    fs::remove_all(folder);
}

TEST_F(FilterControlTest, LinkComponentMustBeAHostAndGoesWithIt)
{
    host->Add("Meter");
    host->criteria.AddItem(HostRoot(), host->GetFilterItemLink(0), foEqual, Variant("A"), "A");
    // A component that can't act as a filter host is not taken: the link stays null, with no
    // exception.
    auto* plain = new TComponent(form);
    control->SetLinkComponent(plain);
    EXPECT_EQ(control->LinkComponent(), nullptr);
    control->SetLinkComponent(host);
    // Linking a host shows its current criteria at once: the root and the host's one condition.
    EXPECT_EQ(control->RowCount(), 2);
    EXPECT_TRUE(control->HasItems());
    host->Free();
    // The pointer would otherwise go on naming a destroyed object. The checks below ask only the
    // builder, which must have dropped the link by itself when the host went.
    host = nullptr;
    EXPECT_EQ(control->LinkComponent(), nullptr);
    EXPECT_EQ(control->RowCount(), 1);
    EXPECT_FALSE(control->HasItems());
}

// The real vertical grid as host: a ".flt" with conditions on two editor rows reloads onto both.
TEST_F(FilterControlTest, AFileWithConditionsOnTwoGridRowsReloadsOntoBoth)
{
    auto* vgrid = new TcxVirtualVerticalGrid(form);
    for (const char* caption : {"Meter", "Tariff"}) {
        auto* row = vgrid->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
    }
    // Both grid rows must count as filter items, or the indexes 0 and 1 used below would not stand
    // for "Meter" and "Tariff".
    ASSERT_EQ(vgrid->GetFilterCount(), 2);
    control->SetLinkComponent(vgrid);
    SetValues(NewCondition(), fcoEqual, {Variant("A")});
    TcxConditionViewInfo* second = NewCondition();
    // A new condition starts on the first item, so the second one has to be moved; otherwise both
    // would sit on "Meter" and the test would prove nothing about two rows.
    second->SetItem(1);
    SetValues(second, fcoEqual, {Variant("B")});
    control->ApplyFilter();
    ASSERT_EQ(vgrid->DataController()->Filter()->Root()->Count(), 2);

    fs::path file = fs::temp_directory_path() / ("fbmodel-grid-" + std::to_string(::getpid()) + ".flt");
    control->SaveToFile(file.string());
    control->Clear();
    control->LoadFromFile(file.string());
    // Removed before the assertions, so a failing one doesn't leave the file in the temporary
    // folder.
    fs::remove(file);
    ASSERT_EQ(control->RowCount(), 3);
    EXPECT_EQ(ConditionRow(1)->ItemLink(), vgrid->GetFilterItemLink(0));
    EXPECT_EQ(ConditionRow(2)->ItemLink(), vgrid->GetFilterItemLink(1));
    EXPECT_EQ(ConditionRow(2)->ItemText(), "Tariff");
}

} // namespace
