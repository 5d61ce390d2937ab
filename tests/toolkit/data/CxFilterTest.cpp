/*
 * Runs filter criteria over a small in-memory storage and checks which records pass, how the
 * condition tree prints, how it survives each stream version, and how a value list orders its
 * entries. A test adds fields, builds a tree of conditions on the fixture's criteria, then
 * filters, prints or streams it. The clock, the start of the week and the flag that counts today
 * are global state; the fixture pins or restores them, because the date operators depend on them.
 * One criteria is reused for many cases, so Clear must come between them, or the old conditions
 * would be combined with the new.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/rtl/Locale.h"
#include "tests/toolkit/data/FilterTestCriteria.h"
#include "toolkit/data/cxDataUtils.h"
#include "tests/common/TestPaths.h"

using namespace cx;
using namespace cxtest;
namespace fs = std::filesystem;

namespace {

const fs::path FixtureDir = fs::path(testpaths::TestsDir()) / "toolkit/data" / "fixtures";

// A file that cannot be opened gives an empty vector and no error, so callers should check the
// size. Binary mode keeps line-end translation from changing the bytes.
std::vector<Byte> FileBytes(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Today is Friday 2024-03-15, weeks start on Monday.
struct FilterFixture : ::testing::Test {
    void SetUp() override
    {
        // The time is 0.4 of a day, 09:36, and not midnight, so an operator that forgot to cut off
        // the time of day would give wrong limits.
        previous = SetLocaleService(std::make_unique<FixedLocaleService>(EncodeDate(2024, 3, 15) + 0.4));
        SetStartOfWeek(1);
    }
    void TearDown() override
    {
        SetStartOfWeek(10);
        // Restored here as well as in the test that changes it, so a test that ends early cannot
        // pass the changed flag on to later ones.
        cxFilterIncludeTodayInLastNextDaysList = true;
        SetLocaleService(std::move(previous));
    }
    std::unique_ptr<ILocaleService> previous;
    // Declared before criteria, which holds its address: members are destroyed in reverse order,
    // so the storage outlives the criteria.
    TcxDataStorage storage;
    TTestCriteria criteria{&storage};
};

Variant Between(const Variant& a, const Variant& b)
{
    Variant v;
    VarBetweenArrayCreate(v, a, b);
    return v;
}

// The first value creates the array and the later ones are appended to it. With no values the
// result stays an empty Variant, not an array of length zero.
Variant List(std::initializer_list<Variant> values)
{
    Variant v;
    for (const Variant& x : values) {
        if (v.IsEmpty())
            VarListArrayCreate(v, x);
        else
            VarListArrayAddValue(v, x);
    }
    return v;
}

} // namespace

TEST_F(FilterFixture, EveryOperatorOverOneValue)
{
    // A Variant field lets one column hold the numbers, texts, nulls and dates of the table
    // without converting them to a single type.
    TTestField* f = criteria.AddField(1, "F", TcxVariantValueType::Class());
    int r = storage.AppendRecord();
    TDateTime today = EncodeDate(2024, 3, 15);
    // Date rows add fractions for the time of day: today + 0.999 is still 15 March, while today +
    // 1 is midnight of the 16th and fails foToday. Weeks start on Monday, so this week is 11 to 17
    // March and the 18th fails. The last seven days include today, so the 9th passes and the 8th
    // fails.
    struct Case {
        TcxFilterOperatorKind kind;
        // data goes into the record and value is the operand of the condition. The date kinds take
        // Null, as their limits come from the clock. Both bounds of a between belong to the range:
        // 1 and 5 pass for 1 to 5, and 6 does not.
        Variant data, value;
        // Nulls have their own rules: a null matches the pattern % but not _%, which needs at
        // least one character; it equals a null operand, and it is not inside today's range.
        bool pass;
    } cases[] = {
        {foEqual, 5, 5, true},          {foEqual, 5, "5", true},        {foNotEqual, 5, 6, true},
        {foLess, 4, 5, true},           {foLess, 5, 5, false},          {foLessEqual, 5, 5, true},
        {foGreater, 6, 5, true},        {foGreaterEqual, 4, 5, false},  {foLike, "abc", "a%", true},
        {foLike, "abc", "A%", false},   {foNotLike, "abc", "%x%", true}, {foLike, Null, "%", true},
        {foLike, Null, "_%", false},    {foBetween, 1, Between(1, 5), true}, {foBetween, 5, Between(1, 5), true},
        {foBetween, 6, Between(1, 5), false}, {foNotBetween, 6, Between(1, 5), true},
        {foInList, 2, List({1, 2, 3}), true}, {foInList, 4, List({1, 2, 3}), false},
        {foNotInList, 4, List({1, 2, 3}), true}, {foEqual, Null, Null, true}, {foEqual, 1, Null, false},
        {foNotEqual, 1, Null, true},    {foNotEqual, Null, Null, false},
        {foToday, Variant::FromDate(today + 0.999), Null, true},
        {foToday, Variant::FromDate(today + 1), Null, false},
        {foYesterday, Variant::FromDate(today - 0.5), Null, true},
        {foTomorrow, Variant::FromDate(today + 1.5), Null, true},
        {foInPast, Variant::FromDate(today), Null, false}, {foInPast, Variant::FromDate(today - 0.1), Null, true},
        {foInFuture, Variant::FromDate(today + 0.9), Null, false}, {foInFuture, Variant::FromDate(today + 1), Null, true},
        {foThisWeek, Variant::FromDate(EncodeDate(2024, 3, 11)), Null, true},
        {foThisWeek, Variant::FromDate(EncodeDate(2024, 3, 18)), Null, false},
        {foLastWeek, Variant::FromDate(EncodeDate(2024, 3, 4)), Null, true},
        {foLastTwoWeeks, Variant::FromDate(EncodeDate(2024, 2, 26)), Null, true},
        {foNextWeek, Variant::FromDate(EncodeDate(2024, 3, 24)), Null, true},
        {foNextTwoWeeks, Variant::FromDate(EncodeDate(2024, 3, 31)), Null, true},
        {foLast7Days, Variant::FromDate(EncodeDate(2024, 3, 9)), Null, true},
        {foLast7Days, Variant::FromDate(EncodeDate(2024, 3, 8)), Null, false},
        {foLast14Days, Variant::FromDate(EncodeDate(2024, 3, 2)), Null, true},
        {foLast30Days, Variant::FromDate(EncodeDate(2024, 2, 15)), Null, true},
        {foNext7Days, Variant::FromDate(EncodeDate(2024, 3, 21)), Null, true},
        {foNext7Days, Variant::FromDate(EncodeDate(2024, 3, 22)), Null, false},
        {foNext14Days, Variant::FromDate(EncodeDate(2024, 3, 28)), Null, true},
        {foNext30Days, Variant::FromDate(EncodeDate(2024, 4, 13)), Null, true},
        {foLastMonth, Variant::FromDate(EncodeDate(2024, 2, 29)), Null, true},
        {foThisMonth, Variant::FromDate(EncodeDate(2024, 3, 31)), Null, true},
        {foNextMonth, Variant::FromDate(EncodeDate(2024, 4, 1)), Null, true},
        {foLastYear, Variant::FromDate(EncodeDate(2023, 12, 31)), Null, true},
        {foThisYear, Variant::FromDate(EncodeDate(2024, 1, 1)), Null, true},
        {foNextYear, Variant::FromDate(EncodeDate(2025, 6, 1)), Null, true},
        {foToday, Null, Null, false},
    };
    for (const Case& c : cases) {
        // Clear drops the conditions but keeps the fields, so f stays usable from case to case.
        criteria.Clear();
        criteria.AddItem(nullptr, f, c.kind, c.value, "");
        storage.SetValue(r, f->Def, c.data);
        EXPECT_EQ(criteria.Filter(r), c.pass) << "kind " << c.kind << " data " << VarToStr(c.data) << " value " << VarToStr(c.value);
    }
}

TEST_F(FilterFixture, DateRangesAcrossYearEnds)
{
    TTestField* f = criteria.AddField(1, "D", TcxDateTimeValueType::Class());
    // Builds a new condition on each call, so a clock or flag changed just before is seen whenever
    // the operator reads it. The cast holds only for date kinds; any other kind would be read as
    // the wrong type.
    auto range = [&](TcxFilterOperatorKind kind) {
        criteria.Clear();
        auto* op = static_cast<TcxFilterDateOperator*>(criteria.AddItem(nullptr, f, kind, Null, "")->Operator());
        // The limits are copied into the pair here, since the next call clears the item that owns
        // the operator.
        return std::make_pair(op->Start(), op->End());
    };
    // The end is exclusive: Friday 15 March lies in the week from Monday the 11th up to, but not
    // including, Monday the 18th.
    EXPECT_EQ(range(foThisWeek), std::make_pair(EncodeDate(2024, 3, 11), EncodeDate(2024, 3, 18)));
    // Two whole weeks before the current one, which is itself left out: 26 February up to 11
    // March.
    EXPECT_EQ(range(foLastTwoWeeks), std::make_pair(EncodeDate(2024, 2, 26), EncodeDate(2024, 3, 11)));
    EXPECT_EQ(range(foNextWeek), std::make_pair(EncodeDate(2024, 3, 18), EncodeDate(2024, 3, 25)));
    EXPECT_EQ(range(foLast7Days), std::make_pair(EncodeDate(2024, 3, 9), EncodeDate(2024, 3, 16)));
    cxFilterIncludeTodayInLastNextDaysList = false;
    // Without today the window keeps its seven days but moves back by one: 8 to 14 March instead
    // of 9 to 15.
    EXPECT_EQ(range(foLast7Days), std::make_pair(EncodeDate(2024, 3, 8), EncodeDate(2024, 3, 15)));
    cxFilterIncludeTodayInLastNextDaysList = true;
    // LocaleService gives a const reference, so the casts are needed to move the clock. They are
    // valid only because SetUp installed a FixedLocaleService.
    static_cast<FixedLocaleService&>(const_cast<ILocaleService&>(LocaleService())).SetNow(EncodeDate(2024, 11, 20));
    // From November only the end of the range crosses into the new year.
    EXPECT_EQ(range(foNextMonth), std::make_pair(EncodeDate(2024, 12, 1), EncodeDate(2025, 1, 1)));
    static_cast<FixedLocaleService&>(const_cast<ILocaleService&>(LocaleService())).SetNow(EncodeDate(2024, 12, 20));
    // From December both limits lie in the new year, while the current month still starts in the
    // old one.
    EXPECT_EQ(range(foNextMonth), std::make_pair(EncodeDate(2025, 1, 1), EncodeDate(2025, 2, 1)));
    EXPECT_EQ(range(foThisMonth), std::make_pair(EncodeDate(2024, 12, 1), EncodeDate(2025, 1, 1)));
    static_cast<FixedLocaleService&>(const_cast<ILocaleService&>(LocaleService())).SetNow(EncodeDate(2024, 1, 5));
    // Going back from January must lower the year of the start only.
    EXPECT_EQ(range(foLastMonth), std::make_pair(EncodeDate(2023, 12, 1), EncodeDate(2024, 1, 1)));
}

TEST_F(FilterFixture, TreesWithAndOrNot)
{
    TTestField* a = criteria.AddField(1, "A", TcxIntegerValueType::Class());
    int r = storage.AppendRecord();
    storage.SetValue(r, a->Def, 1);
    // The record holds A = 1, so foEqual 1 passes and foNotEqual 1 fails. Each leaf's outcome can
    // thus be chosen directly. A null list adds the leaf to the root.
    auto leaf = [&](TcxFilterCriteriaItemList* list, bool pass) { criteria.AddItem(list, a, pass ? foEqual : foNotEqual, 1, ""); };
    // An empty list passes even when its kind negates: fboNotAnd with no children is true, not the
    // opposite of fboAnd. With children, the combined result is negated, so fboNotOr over false
    // and false gives true.
    struct Case {
        TcxFilterBoolOperatorKind kind;
        std::vector<bool> children;
        bool result;
    } cases[] = {
        {fboAnd, {}, true},          {fboNotAnd, {}, true},          {fboAnd, {true, false}, false},
        {fboOr, {false, true}, true}, {fboNotOr, {true, false}, false}, {fboNotOr, {false, false}, true},
        {fboNotAnd, {true, false}, true}, {fboNotAnd, {true, true}, false}, {fboOr, {false}, false},
    };
    for (const Case& c : cases) {
        criteria.Clear();
        // The list under test is the root's only child, so the answer of the root is the answer of
        // this list.
        TcxFilterCriteriaItemList* list = criteria.Root()->AddItemList(c.kind);
        for (bool pass : c.children)
            leaf(list, pass);
        EXPECT_EQ(criteria.Filter(r), c.result) << c.kind << " with " << c.children.size();
    }
    // (A = 1) AND ((A <> 1) OR NOT ((A <> 1)))
    criteria.Clear();
    leaf(nullptr, true);
    TcxFilterCriteriaItemList* orList = criteria.Root()->AddItemList(fboOr);
    leaf(orList, false);
    leaf(orList->AddItemList(fboNotAnd), false);
    // Traced from the inside: the innermost leaf is false and its list negates it to true; false
    // or true is true; true and true is true.
    EXPECT_TRUE(criteria.Filter(r));
}

TEST_F(FilterFixture, SoftCompareIgnoreNullAndCase)
{
    TTestField* f = criteria.AddField(1, "F", TcxVariantValueType::Class());
    int r = storage.AppendRecord();
    storage.SetValue(r, f->Def, "abc");
    criteria.AddItem(nullptr, f, foToday, Null, "");
    // The text abc cannot be compared with the limits of a day, and by default that conversion
    // error reaches the caller.
    EXPECT_THROW(criteria.Filter(r), EVariantError);
    criteria.SetOptions({fcoSoftCompare});
    // The same condition, not rebuilt, now just fails: options take effect on items that already
    // exist.
    EXPECT_FALSE(criteria.Filter(r));

    criteria.Clear();
    criteria.AddItem(nullptr, f, foEqual, "ABC", "");
    EXPECT_FALSE(criteria.Filter(r));
    criteria.SetOptions({fcoCaseInsensitive});
    EXPECT_TRUE(criteria.Filter(r));

    criteria.Clear();
    storage.SetValue(r, f->Def, "");
    criteria.AddItem(nullptr, f, foLess, "z", "");
    // As plain text the empty string sorts before z, so the record passes while it does not count
    // as null.
    EXPECT_TRUE(criteria.Filter(r));
    criteria.SetOptions({fcoIgnoreNull, fcoSoftNull});
    // fcoSoftNull makes the empty string count as null and fcoIgnoreNull makes a null fail the
    // comparison, so the same record no longer passes.
    EXPECT_FALSE(criteria.Filter(r));
    criteria.Clear();
    criteria.AddItem(nullptr, f, foEqual, Null, "");   // a null operator still sees soft nulls
    EXPECT_TRUE(criteria.Filter(r));
}

TEST_F(FilterFixture, FilterTextAndCaption)
{
    TTestField* name = criteria.AddField(1, "Name", TcxStringValueType::Class(), "名称");
    TTestField* age = criteria.AddField(2, "Age", TcxIntegerValueType::Class());
    // Returns the filter text first and the caption second, for a tree with one condition. Options
    // and flags set on the criteria carry over between calls, so the order of the checks below
    // matters.
    auto text = [&](TcxFilterOperatorKind kind, TTestField* f, const Variant& v, const std::string& display = {}) {
        criteria.Clear();
        criteria.AddItem(nullptr, f, kind, v, display);
        return std::make_pair(criteria.GetFilterText(), criteria.GetFilterCaption());
    };
    EXPECT_EQ(criteria.GetFilterCaption(), "");
    criteria.AddItem(nullptr, name, foEqual, "abc", "abc");
    criteria.AddItem(nullptr, age, foGreater, 3, "3");
    // The text uses field names, quoted values and upper-case operators. The caption uses field
    // captions, the display text given with the item, and lower-case operators.
    EXPECT_EQ(criteria.GetFilterText(), "(Name = 'abc') AND (Age > 3)");
    EXPECT_EQ(criteria.GetFilterCaption(), "(名称 = abc) and (Age > 3)");

    criteria.Clear();
    criteria.Root()->SetBoolOperatorKind(fboOr);
    criteria.AddItem(nullptr, age, foEqual, 1, "1");
    TcxFilterCriteriaItemList* notList = criteria.Root()->AddItemList(fboNotAnd);
    criteria.AddItem(notList, age, foEqual, 2, "2");
    criteria.AddItem(notList, name, foEqual, "x", "x");
    // A negated list gets two pairs of brackets, one around NOT and one around the conditions it
    // covers.
    EXPECT_EQ(criteria.GetFilterText(), "(Age = 1) OR (NOT ((Age = 2) AND (Name = 'x')))");
    EXPECT_EQ(criteria.GetFilterCaption(), "(Age = 1) or (not ((Age = 2) and (名称 = x)))");

    // The caption takes its two bounds from the display text 1;5, split at the semicolon, while
    // the text prints the values themselves.
    EXPECT_EQ(text(foBetween, age, Between(1, 5), "1;5"), std::make_pair(std::string("(Age BETWEEN 1 AND 5)"), std::string("(Age between 1 and 5)")));
    EXPECT_EQ(text(foInList, age, List({1, 2, 3}), "1;2;3").first, "(Age IN (1, 2, 3))");
    EXPECT_EQ(criteria.GetFilterCaption(), "(Age in (1, 2, 3))");
    // A quote inside a value is doubled, so that it does not end the quoted text.
    EXPECT_EQ(text(foEqual, name, "O'Brien").first, "(Name = 'O''Brien')");
    EXPECT_EQ(text(foEqual, name, Null), std::make_pair(std::string("(Name = NULL)"), std::string("(名称 = blank)")));
    EXPECT_EQ(text(foLike, name, "abc%", "abc%").second, "(名称 LIKE abc%)");
    criteria.SetOptions({fcoShowOperatorDescription});
    EXPECT_EQ(text(foEqual, name, Null).second, "(名称 is blank)");
    // With descriptions on, the place of the percent sign picks the wording and the sign itself is
    // dropped: abc% begins with abc, and %c ends with c.
    EXPECT_EQ(text(foLike, name, "abc%", "abc%").second, "(名称 begins with abc)");
    EXPECT_EQ(text(foNotLike, name, "%c", "%c").second, "(名称 does not end with c)");
    criteria.SetOptions({});
    criteria.NotLikeAsNegation = true;
    // The blank after the opening bracket is part of the expected text.
    EXPECT_EQ(text(foNotLike, name, "x").first, "( NOT (Name LIKE 'x'))");
    criteria.BetweenAsComparisons = true;
    EXPECT_EQ(text(foBetween, age, Between(1, 5)).first, "((Age >= 1) AND (Age <= 5))");
    criteria.InListAsComparisons = true;
    // A negated list of values becomes one NOT around the OR of the equalities, not a chain of
    // separate inequalities.
    EXPECT_EQ(text(foNotInList, age, List({1, 2, 3})).first, "(NOT ((Age = 1) OR (Age = 2) OR (Age = 3)))");
    criteria.SetDateTimeFormat("yyyy-mm-dd");
    auto today = text(foToday, age, Null);
    // A date kind prints as a half-open pair, from the start of the 15th and below the start of
    // the 16th. Age is an integer field, which does no harm here because the condition is only
    // printed, never run.
    EXPECT_EQ(today.first, "((Age >= '2024-03-15') AND (Age < '2024-03-16'))");
    EXPECT_EQ(today.second, "(Age is today)");
    // A condition over two fields.
    TTestField both(9, "A;B", "A;B", nullptr);
    // A field with several names separated by semicolons takes an array with one value for each
    // name, and prints one comparison per pair.
    EXPECT_EQ(text(foEqual, &both, VarArrayOf({1, "x"})).first, "((A = 1) AND (B = 'x'))");
}

TEST_F(FilterFixture, StreamFixtureVersion3ReadAndWritten)
{
    criteria.AddField(1, "Name", TcxStringValueType::Class());
    criteria.AddField(2, "Age", TcxIntegerValueType::Class());
    std::vector<Byte> fixture = FileBytes(FixtureDir / "name_or_age_v3.flt");
    // Stops here if the file is absent or changed, as the reading, the byte comparison and the
    // size arithmetic below rest on it.
    ASSERT_EQ(fixture.size(), 67u);

    TMemoryStream in(fixture);
    criteria.ReadData(&in);
    EXPECT_EQ(criteria.LoadedVersion(), 3);
    EXPECT_EQ(criteria.Root()->BoolOperatorKind(), fboOr);
    ASSERT_EQ(criteria.Root()->Count(), 2);
    EXPECT_EQ(criteria.GetFilterText(), "(Name = 'abc') OR (Age > 3)");

    criteria.SetVersion(3);
    TMemoryStream out;
    criteria.WriteData(&out);
    // Reading and writing again must give the same bytes, so any change to the written form of
    // version 3 shows up here.
    EXPECT_EQ(out.Bytes(), fixture);

    // Written with highest version 2: marker FF FF FF FF and no names; read back by IDs.
    TMemoryStream v2;
    criteria.WriteData(&v2, 2);
    EXPECT_EQ(criteria.SavedVersion(), 2);
    EXPECT_EQ(std::vector<Byte>(v2.Bytes().begin(), v2.Bytes().begin() + 4), (std::vector<Byte>{0xFF, 0xFF, 0xFF, 0xFF}));
    // Each field name takes a four-byte length and its characters: 8 bytes for Name and 7 for Age,
    // which leaves 67 - 8 - 7 = 52.
    EXPECT_EQ(v2.Size(), 67 - (4 + 4) - (4 + 3));
    // Created without a storage: reading, printing and comparing conditions need only the fields.
    TTestCriteria other(nullptr);
    other.AddField(1, "Name", TcxStringValueType::Class());
    other.AddField(2, "Age", TcxIntegerValueType::Class());
    // Writing leaves the position at the end, so the stream must be rewound before it is read.
    v2.SetPosition(0);
    other.ReadData(&v2);
    EXPECT_EQ(other.GetFilterText(), criteria.GetFilterText());
    EXPECT_TRUE(other.EqualItems(&criteria, true));

    // A short stream raises; the criteria keeps what it held before, inside a closed update bracket.
    TMemoryStream cut(std::vector<Byte>(fixture.begin(), fixture.begin() + 50));   // inside the second leaf
    EXPECT_THROW(other.ReadData(&cut), EReadError);
    // The update bracket opened by the read must be closed on the error path too, or later changes
    // would stay locked.
    EXPECT_EQ(other.LockCount(), 0);
    EXPECT_EQ(other.GetFilterText(), criteria.GetFilterText());
}

TEST_F(FilterFixture, StreamVersion1AndLinkResolution)
{
    TTestField* name = criteria.AddField(1, "Name", TcxStringValueType::Class());
    TTestField* age = criteria.AddField(2, "Age", TcxIntegerValueType::Class());
    criteria.AddItem(nullptr, name, foEqual, "a", "a");
    criteria.AddItem(nullptr, age, foLess, 9, "9");
    criteria.AddItem(nullptr, age, foGreater, 1, "1");
    criteria.SetVersion(1);
    TMemoryStream v1;
    criteria.WriteData(&v1);
    // The first four bytes are a little-endian 3, matching the three conditions, where version 2
    // starts with its marker. The reader can tell the two forms apart by them.
    EXPECT_EQ(std::vector<Byte>(v1.Bytes().begin(), v1.Bytes().begin() + 4), (std::vector<Byte>{3, 0, 0, 0}));
    TTestCriteria other(nullptr);
    other.AddField(1, "Name", TcxStringValueType::Class());
    other.AddField(2, "Age", TcxIntegerValueType::Class());
    v1.SetPosition(0);
    other.ReadData(&v1);
    EXPECT_EQ(other.LoadedVersion(), 1);
    EXPECT_EQ(other.Root()->BoolOperatorKind(), fboAnd);
    EXPECT_EQ(other.Root()->Count(), 3);

    // Version 3: a stored name wins over the ID; a name no field bears is not matched by an ID
    // of a named field, so that condition is dropped.
    criteria.SetVersion(3);
    TMemoryStream v3;
    criteria.WriteData(&v3);
    TTestCriteria renamed(nullptr);
    // The IDs are swapped on purpose: Name now has 2, and 1 belongs to another field.
    renamed.AddField(2, "Name", TcxStringValueType::Class());
    renamed.AddField(1, "Other", TcxIntegerValueType::Class());
    v3.SetPosition(0);
    renamed.ReadData(&v3);
    // The condition on Name finds its field by name. Both conditions on Age carry ID 2, but that
    // ID belongs to the field called Name, so they are dropped and one of three remains.
    ASSERT_EQ(renamed.Root()->Count(), 1);
    EXPECT_EQ(static_cast<TTestCriteriaItem*>(renamed.Root()->Items(0))->Field()->ID, 2);
    EXPECT_FALSE(renamed.EqualItems(&criteria, false));
}

TEST_F(FilterFixture, RemovingALinkTidiesTheTree)
{
    TTestField* a = criteria.AddField(1, "A", TcxIntegerValueType::Class());
    TTestField* b = criteria.AddField(2, "B", TcxIntegerValueType::Class());
    TTestField* c = criteria.AddField(3, "C", TcxIntegerValueType::Class());
    int changes = 0;
    criteria.OnChanged = [&](TObject*) { ++changes; };
    criteria.AddItem(nullptr, a, foEqual, 1, "1");
    TcxFilterCriteriaItemList* orList = criteria.Root()->AddItemList(fboOr);
    criteria.AddItem(orList, b, foEqual, 2, "2");
    criteria.AddItem(orList, c, foEqual, 3, "3");
    // Building the tree also raises OnChanged, so the counter starts again just before the step
    // under test.
    changes = 0;
    criteria.RemoveItemByItemLink(b);
    EXPECT_EQ(changes, 1);
    // Removing B leaves the or-list with a single child, which moves up into the root. Otherwise
    // an extra pair of brackets would remain around C = 3. The whole step counts as one change.
    EXPECT_EQ(criteria.GetFilterText(), "(A = 1) AND (C = 3)");
    EXPECT_EQ(criteria.FindItemByItemLink(b), nullptr);
    criteria.RemoveItemByItemLink(b);
    // Nothing is linked to b any more, so the second removal must not report a change.
    EXPECT_EQ(changes, 1);

    // Assign copies settings and items; the copy equals the source.
    TTestCriteria copy(&storage);
    copy.Fields = {};
    for (TTestField* f : criteria.Fields)
        copy.Fields.push_back(new TTestField(f->ID, f->Name, f->Caption, f->Def));
    criteria.SetOptions({fcoCaseInsensitive});
    copy.Assign(&criteria);
    EXPECT_TRUE(copy.Options().Contains(fcoCaseInsensitive));
    EXPECT_EQ(copy.GetFilterText(), "(A = 1) AND (C = 3)");
    EXPECT_TRUE(copy.EqualItems(&criteria, false));
}

TEST_F(FilterFixture, ValueListOrderAndLookup)
{
    TcxFilterValueList list(&criteria);
    list.Add(fviAll, Null, "(All)");
    for (int v : {3, 1, 2, 2})
        list.Add(fviValue, v, std::to_string(v));
    list.Add(fviCustom, Null, "(Custom...)");
    list.Add(fviBlanks, Null, "(Blanks)");
    // The second 2 is not added again: one entry for all, three distinct values, custom and blanks
    // make six.
    ASSERT_EQ(list.Count(), 6);
    // The special entries stand before the values even when added after them, so the values 1, 2
    // and 3 take the indexes 3 to 5 in sorted order.
    EXPECT_EQ(list.GetStartValueIndex(), 3);
    EXPECT_EQ(list.Items(3)->Value.ToInteger(), 1);
    EXPECT_EQ(list.Items(5)->Value.ToInteger(), 3);
    EXPECT_EQ(list.FindItemByValue(2), 4);
    list.Add(fviMRU, 3, "3");
    EXPECT_EQ(list.Items(0)->Kind, fviMRU);
    // The list adds the separator by itself with the first recent entry, which moves the others
    // down by two.
    EXPECT_EQ(list.Items(1)->Kind, fviMRUSeparator);
    EXPECT_EQ(list.GetMRUSeparatorIndex(), 1);
    EXPECT_EQ(list.FindItemByValue(3), 0);   // the MRU entry is found first

    TTestField* f = criteria.AddField(1, "F", TcxVariantValueType::Class());
    // Expected positions are looked up by kind or value, since the recent entry and its separator
    // have shifted the fixed indexes.
    EXPECT_EQ(list.GetIndexByCriteriaItem(nullptr), list.FindItemByKind(fviAll));
    EXPECT_EQ(list.GetIndexByCriteriaItem(criteria.AddItem(nullptr, f, foGreater, 1, "1")), list.FindItemByKind(fviCustom));
    EXPECT_EQ(list.GetIndexByCriteriaItem(criteria.AddItem(nullptr, f, foEqual, Null, "")), list.FindItemByKind(fviBlanks));
    // A condition for not null has no entry to stand for it, not even the custom one, unlike
    // foGreater above.
    EXPECT_EQ(list.GetIndexByCriteriaItem(criteria.AddItem(nullptr, f, foNotEqual, Null, "")), -1);
    EXPECT_EQ(list.GetIndexByCriteriaItem(criteria.AddItem(nullptr, f, foEqual, 2, "2")), list.FindItemByValue(2));

    TcxFilterValueList full(&criteria);
    criteria.SetMaxValueListCount(2);
    full.Add(fviAll, Null, "(All)");
    full.Add(fviCustom, Null, "(Custom...)");
    full.Add(fviValue, 1, "1");
    // The limit counts the special entries too: with two of them present, the value 1 is left out.
    EXPECT_EQ(full.Count(), 2);
    // Lifts the limit again; the list below holds three entries and would otherwise be cut short.
    criteria.SetMaxValueListCount(0);

    TcxFilterValueList byText(&criteria);
    byText.SortByDisplayText = true;
    byText.Add(fviValue, 1, "b");
    byText.Add(fviValue, 2, "a");
    // Equal texts are ordered by value, so the a with 0 goes before the a with 2, and b comes last
    // although its value is 1.
    byText.Add(fviValue, 0, "a");
    EXPECT_EQ(byText.Items(0)->Value.ToInteger(), 0);
    EXPECT_EQ(byText.Items(1)->Value.ToInteger(), 2);
    EXPECT_EQ(byText.Items(2)->DisplayText, "b");

    TcxFilterValueList caseless(&criteria);
    criteria.SetOptions({fcoCaseInsensitive});
    caseless.Add(fviValue, "abc", "abc");
    caseless.Add(fviValue, "ABC", "ABC");
    // With case ignored, ABC counts as a repeat of abc and is not added.
    EXPECT_EQ(caseless.Count(), 1);
}
