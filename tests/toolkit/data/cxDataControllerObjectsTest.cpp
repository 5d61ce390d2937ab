// Objects held in Object columns: whatever a host does with the records (edits posted and
// cancelled, values put back, records copied, deleted, sorted, grouped, filtered, cleared, the
// new-item row), an object is freed exactly once, when no record and no copy kept for Cancel
// holds it any more.
//
// Seeded random sequences walk those operations (the walk OBJECT_OWNERSHIP, tests/common/SeededWalk.h);
// after every step no record holds a freed object and every object still alive is held by some
// record.
#include "tests/toolkit/data/CountedObjectsTestSupport.h"

#include "common/SeededWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "tests/toolkit/data/DataControllerTestHelpers.h"

using namespace cx;
using namespace cxtest;

namespace {

Variant AddressOf(const TCounted* o) { return Variant(o->Address()); }

std::int64_t HeldAddress(const Variant& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.ToInt64(); }

// One seeded sequence over a controller with two Object columns and an Integer one.
class TOwnershipRun {
public:
    TOwnershipRun(walk::Seed seed, walk::Log& log) : random_(std::uint32_t(seed)), log_(log) {}

    // Plays `steps` operations; false (with the reason in Failure) at the first broken rule.
    bool Play(int steps)
    {
        Build();
        for (step_ = 0; step_ < steps; ++step_) {
            Step();
            if (!Check())
                return Abandon();
        }
        dc_->Free();
        dc_ = nullptr;
        for (size_t i = 0; i < census_.freed.size(); ++i)
            if (census_.freed[i] != 1)
                return Fail("at the end object #" + std::to_string(i) + " was freed " +
                            std::to_string(census_.freed[i]) + " times");
        return true;
    }

    std::string Failure;

private:
    static constexpr int kColumns = 3;   // 0 and 1: Object, 2: Integer

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(int percent) { return Pick(100) < percent; }

    void Build()
    {
        dc_ = new TTestDataController();
        for (int c = 0; c < kColumns; ++c)
            dc_->AddColumn(c < 2 ? TcxObjectValueType::Class() : TcxIntegerValueType::Class());
        if (Chance(50))
            dc_->SetOptions(dc_->Options() + TcxDataControllerOptions{dcoInsertOnNewItemRowFocusing});
        const int records = 1 + Pick(5);
        dc_->SetRecordCount(records);
        for (int r = 0; r < records; ++r) {
            for (int c = 0; c < 2; ++c)
                if (!Chance(20))
                    dc_->SetValue(r, c, AddressOf(new TCounted(census_)));
            dc_->SetValue(r, 2, Pick(10));
        }
    }

    // A value for an Object column: a new object, one some record or copy holds now (the one an
    // edit replaced included), or Null. A new object that was not taken is freed here.
    struct TOffer {
        Variant Value;
        TCounted* Fresh = nullptr;   // not read once the controller may have freed it
        int Number = -1;
    };
    TOffer Offer()
    {
        const int kind = Pick(10);
        if (kind < 4) {
            auto* o = new TCounted(census_);
            return {AddressOf(o), o, o->Number()};
        }
        if (kind < 8) {
            const std::vector<std::int64_t> held = Held();
            if (!held.empty())
                return {Variant(held[size_t(Pick(int(held.size())))])};
        }
        return {Variant(Null)};
    }
    void Settle(const TOffer& offer, bool taken)
    {
        if (offer.Fresh && !taken)
            offer.Fresh->Free();
    }
    // After a refused operation: whether the controller took the object before it refused (it
    // holds it, or has already let it go).
    bool Taken(const TOffer& offer)
    {
        if (!offer.Fresh)
            return false;
        if (census_.freed[size_t(offer.Number)] > 0)
            return true;
        const std::vector<std::int64_t> held = Held();
        return std::find(held.begin(), held.end(), offer.Value.ToInt64()) != held.end();
    }

    int AnyRecord() { return dc_->GetRecordCount() ? Pick(dc_->GetRecordCount()) : -1; }

    void Step()
    {
        const int op = Pick(23);
        Log(op);
        try {
            Do(op);
        } catch (const rtl::Exception& e) {
            // A refused operation (no focused row, a record out of range) raises; the rules hold
            // all the same.
            log_.Note(std::string("  refused: ") + e.what());
        }
    }

    void Do(int op)
    {
        switch (op) {
        case 0:
        case 1:
            dc_->ChangeFocusedRowIndex(Pick(dc_->GetRowCount() + 1) - 1);
            break;
        case 2:
            dc_->Edit();
            break;
        case 3:
        case 4:
        case 5: {   // an editor stores into the edited record
            TOffer offer = Offer();
            bool taken = false;
            try {
                taken = dc_->SetEditValue(Pick(2), offer.Value, evsValue);
            } catch (...) {
                Settle(offer, Taken(offer));
                throw;
            }
            Settle(offer, taken);
            break;
        }
        case 6:
            dc_->SetEditValue(2, Pick(10), evsValue);
            break;
        case 7: {   // code stores into any record, edited or not
            const int r = AnyRecord();
            TOffer offer = Offer();
            try {
                if (r >= 0)
                    dc_->SetValue(r, Pick(2), offer.Value);
            } catch (...) {
                Settle(offer, Taken(offer));
                throw;
            }
            Settle(offer, r >= 0);
            break;
        }
        case 8:
            dc_->Post(Chance(30));
            break;
        case 9:
            dc_->Cancel();
            break;
        case 10:
            dc_->DeleteFocused();
            break;
        case 11:
            if (dc_->GetRecordCount() > 0) {
                const int from = AnyRecord(), to = AnyRecord();   // in this order with any compiler
                dc_->CopyRecord(from, to);
            }
            break;
        case 12:
            if (Chance(50))
                dc_->Append();
            else
                dc_->Insert();
            break;
        case 13:
            dc_->SetUseNewItemRowForEditing(Chance(70));
            dc_->SetNewItemRowFocused(Chance(80));
            break;
        case 14: {
            const int column = Pick(kColumns);
            dc_->ChangeSorting(column, TcxDataSortOrder(Pick(3)));
            break;
        }
        case 15:
            dc_->SetRecordCount(Pick(7));
            break;
        case 16:
            if (dc_->GetRecordCount() > 0)
                dc_->DeleteRecord(AnyRecord());
            break;
        case 17: {   // saved and loaded again: an Object column has no stream form, its objects stay
            rtl::TMemoryStream stream;
            dc_->SaveToStream(&stream);
            stream.SetPosition(0);
            dc_->LoadFromStream(&stream);
            break;
        }
        case 18: {   // the column's form changes: a text flag keeps the objects
            const int c = Pick(2);
            dc_->ChangeTextStored(c, !dc_->Fields(c)->TextStored());
            break;
        }
        case 19:   // another kind drops the objects; back to objects again, even when refused
            if (Chance(30)) {
                const int c = Pick(2);
                try {
                    dc_->ChangeValueTypeClass(c, TcxIntegerValueType::Class());
                } catch (...) {
                    dc_->ChangeValueTypeClass(c, TcxObjectValueType::Class());
                    throw;
                }
                dc_->ChangeValueTypeClass(c, TcxObjectValueType::Class());
            } else {
                dc_->PostEditingData();
            }
            break;
        case 20:   // grouped by the numbers (deleting a group row deletes its records) or not
            dc_->Groups()->ChangeGrouping(2, Chance(60) ? 0 : -1);
            break;
        case 21:   // the numbers filtered, or the filter off
            dc_->Filter()->Clear();
            if (Chance(60))
                dc_->Filter()->AddItem(nullptr, dc_->Items[2], foGreater, Pick(10), "");
            dc_->Filter()->SetActive(Chance(70));
            break;
        case 22:   // rows selected, and deleted
            dc_->SetMultiSelect(true);
            for (int row = 0; row < dc_->GetRowCount(); ++row)
                dc_->ChangeRowSelection(row, Chance(40));
            dc_->DeleteSelection();
            break;
        }
    }

    // The objects records and copies hold now: the real records, and the internal ones (the
    // values kept for Cancel, the new-item row).
    std::vector<std::int64_t> Held(std::vector<std::string>* holders = nullptr)
    {
        std::vector<std::int64_t> held;
        TcxDataStorage* storage = dc_->DataStorage();
        for (int c = 0; c < 2; ++c) {
            TcxValueDef* def = dc_->Fields(c)->ValueDef();
            if (def->ValueTypeClass() != TcxObjectValueType::Class())
                continue;
            for (int r = -storage->InternalRecordCount(); r < storage->RecordCount(); ++r)
                if (std::int64_t a = HeldAddress(storage->GetValue(r, def))) {
                    held.push_back(a);
                    if (holders)
                        holders->push_back("record " + std::to_string(r) + " column " + std::to_string(c));
                }
        }
        return held;
    }

    bool Check()
    {
        std::vector<std::string> holders;
        const std::vector<std::int64_t> held = Held(&holders);
        if (log_.Traced())
            for (size_t i = 0; i < held.size(); ++i)
                log_.Note("  " + holders[i] + ": #" +
                          std::to_string(census_.alive.count(held[i]) ? census_.alive[held[i]] : -1));
        for (size_t i = 0; i < held.size(); ++i)
            if (!census_.alive.count(held[i]))
                return Fail(holders[i] + " holds a freed object");
        const std::set<std::int64_t> heldSet(held.begin(), held.end());
        for (const auto& [address, number] : census_.alive)
            if (!heldSet.count(address))
                return Fail("object #" + std::to_string(number) + " is alive but nothing holds it");
        for (int c = 0; c < 2; ++c)
            if (dc_->Fields(c)->ValueDef()->ValueTypeClass() != TcxObjectValueType::Class())
                return Fail("column " + std::to_string(c) + " holds no objects any more");
        if (!dc_->Provider()->IsEditing() && dc_->Provider()->SavedRecordIndex() != 0)
            return Fail("the copy kept for Cancel outlived the edit");
        return RowsDescribeTheRecords();
    }

    // Between steps the rows are worked out from the records as they are: the record list holds
    // existing records only, and every group starts inside it (a list or groups kept from before a
    // change of the records is read past its end by the next sort or grouping).
    bool RowsDescribeTheRecords()
    {
        TcxCustomDataControllerInfo* info = dc_->DataControllerInfo();
        if (info->LockCount() != 0)
            return true;
        for (int r : info->RecordList())
            if (r < 0 || r >= dc_->GetRecordCount())
                return Fail("the rows show record " + std::to_string(r) + " of " +
                            std::to_string(dc_->GetRecordCount()));
        const TcxDataGroups* groups = info->DataGroups();
        for (int k = 0; k < groups->Count(); ++k)
            if (groups->GetFirstRecordListIndex(k) >= int(info->RecordList().size()))
                return Fail("group " + std::to_string(k) + " starts past the rows");
        return true;
    }

    void Log(int op)
    {
        static const char* const names[] = {
            "focus",        "focus",        "Edit",        "SetEditValue", "SetEditValue", "SetEditValue",
            "SetEditValue (number)", "SetValue", "Post", "Cancel", "DeleteFocused", "CopyRecord",
            "Append/Insert", "new-item row", "sorting", "SetRecordCount", "DeleteRecord", "save and load",
            "text flag", "value type / PostEditingData", "grouping", "filter", "DeleteSelection"};
        std::ostringstream line;
        TcxCustomDataProvider* p = dc_->Provider();
        line << "step " << step_ << ": " << names[op] << " (records " << dc_->GetRecordCount() << ", focused row "
             << dc_->GetFocusedRowIndex() << ", edited record "
             << (p->IsEditing() ? std::to_string(p->EditingRecordIndex()) : std::string("none")) << ", kept for Cancel "
             << p->SavedRecordIndex() << ")";
        log_.Step(line.str());
    }

    bool Fail(const std::string& what)
    {
        Failure = what;
        return false;
    }

    // A controller that broke the rule may free an object twice: it is left as it is.
    bool Abandon()
    {
        dc_ = nullptr;
        return false;
    }

    std::mt19937 random_;
    walk::Log& log_;
    int step_ = 0;
    TCensus census_;
    TTestDataController* dc_ = nullptr;
};

constexpr int kSteps = 200;

const walk::Walk kOwnership("OBJECT_OWNERSHIP", "DataControllerObjects.EveryObjectIsFreedOnceWhenNoRecordHoldsIt",
                            {.seedBits = 32});

TEST(DataControllerObjects, EveryObjectIsFreedOnceWhenNoRecordHoldsIt)
{
    // Seeds fresh runs found faults with, played before the fixed range:
    // 2825780712 leaves the focused row at -1 with an edit open, and a second Edit ends that edit;
    // 3607998056 changes the records while the rows are being worked out, and a later grouping
    // reads groups built for a longer record list.
    std::vector<walk::Seed> seeds = {2825780712u, 3607998056u};
    for (walk::Seed seed : walk::Range(1, 300))
        seeds.push_back(seed);
    kOwnership.Run(seeds, [](walk::Seed seed, walk::Log& log) {
        const TCountedRegion inOrder;   // the objects' references order as they were made, in every run
        TOwnershipRun run(seed, log);
        return run.Play(kSteps) ? std::string() : run.Failure;
    });
}

// The roads a host takes most: an edit that puts the record's object back, a record deleted
// while its edit holds another object, a record copied into another and one of them deleted.
TEST(DataControllerObjects, AnObjectStaysWhileARecordHoldsItAndGoesWithTheLast)
{
    enum Road { kBackThenPost, kNullBackThenPost, kBackThenFocus, kDeleteWhileEdited, kCopyThenDeleteCopy,
                kCopyThenDeleteOriginal };
    struct Case {
        const char* name;
        Road road;
        std::vector<int> freedBeforeEnd;   // per object: A (record 0's), B (put in by the edit), C (record 1's)
    } cases[] = {
        {"B then A again, Post", kBackThenPost, {0, 1, 0}},
        {"Null then A again, Post", kNullBackThenPost, {0, 0, 0}},
        {"B then A again, focus moves", kBackThenFocus, {0, 1, 0}},
        {"B, then the record deleted", kDeleteWhileEdited, {1, 1, 0}},
        {"record 0 copied over 1, 1 deleted", kCopyThenDeleteCopy, {0, 0, 1}},
        {"record 0 copied over 1, 0 deleted", kCopyThenDeleteOriginal, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCensus census;
        auto* a = new TCounted(census);
        auto* b = new TCounted(census);
        auto* other = new TCounted(census);
        auto* dc = new TTestDataController();
        const int o = dc->AddColumn(TcxObjectValueType::Class());
        Fill(*dc, o, {AddressOf(a), AddressOf(other)});
        dc->ChangeFocusedRowIndex(0);
        switch (c.road) {
        case kBackThenPost:
        case kNullBackThenPost:
        case kBackThenFocus:
            dc->Edit();
            dc->SetEditValue(o, c.road == kNullBackThenPost ? Variant(Null) : AddressOf(b), evsValue);
            dc->SetEditValue(o, AddressOf(a), evsValue);
            if (c.road == kBackThenFocus)
                dc->ChangeFocusedRowIndex(1);
            else
                dc->Post();
            EXPECT_EQ(HeldAddress(dc->GetValue(0, o)), a->Address());
            if (c.road == kNullBackThenPost)
                b->Free();   // never handed over
            break;
        case kDeleteWhileEdited:
            dc->Edit();
            dc->SetEditValue(o, AddressOf(b), evsValue);
            dc->DeleteFocused();
            EXPECT_EQ(HeldAddress(dc->GetValue(0, o)), other->Address());
            break;
        case kCopyThenDeleteCopy:
        case kCopyThenDeleteOriginal:
            dc->CopyRecord(0, 1);
            EXPECT_EQ(HeldAddress(dc->GetValue(1, o)), a->Address());
            dc->DeleteRecord(c.road == kCopyThenDeleteCopy ? 1 : 0);
            EXPECT_EQ(HeldAddress(dc->GetValue(0, o)), a->Address());
            b->Free();
            break;
        }
        std::vector<int> freed = census.freed;
        if (c.road == kNullBackThenPost || c.road == kCopyThenDeleteCopy || c.road == kCopyThenDeleteOriginal)
            freed[1] = 0;   // freed here, not by the controller
        EXPECT_EQ(freed, c.freedBeforeEnd);
        if (freed != c.freedBeforeEnd)
            continue;   // a controller that freed an object too early would free it again
        dc->Free();
        EXPECT_EQ(census.freed, std::vector<int>(3, 1));
    }
}

} // namespace
