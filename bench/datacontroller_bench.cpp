// Sorting, grouping and searching the records of the data controller, each beside a plain
// anchor over the same keys (ratios in one run are what counts, not absolute times).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "toolkit/data/cxData.h"

namespace {
using namespace cx;

class TBenchController : public TcxDataController {
public:
    TBenchController() : TcxDataController(nullptr) {}
    ~TBenchController() override
    {
        for (TObject* o : items)
            o->Free();
    }
    TObject* GetItem(int index) const override { return items.at(index); }
    int Add(TcxValueTypeClass type)
    {
        items.push_back(new TObject());
        TcxCustomDataField* f = AddItem(items.back());
        f->SetValueTypeClass(type);
        return f->Index();
    }
    std::vector<TObject*> items;
};

void Load(TBenchController& dc, int n)
{
    dc.Add(TcxIntegerValueType::Class());
    dc.Add(TcxStringValueType::Class());
    std::mt19937 rng(42);
    dc.BeginUpdate();
    dc.SetRecordCount(n);
    for (int i = 0; i < n; ++i) {
        dc.SetValue(i, 0, static_cast<int>(rng() % 1000));
        dc.SetValue(i, 1, "K" + std::to_string(rng() % 100));
    }
    dc.EndUpdate();
}

// A reload of 100,000 records grouped on two levels with every group expanded (some 60,000
// groups): each saved group is found again by its values, so the pass stays near a regrouping.
void BM_ReloadKeepsExpansion100k(benchmark::State& state)
{
    TBenchController dc;
    Load(dc, 100000);
    dc.BeginUpdate();
    dc.Groups()->ChangeGrouping(1, 0);
    dc.Groups()->ChangeGrouping(0, 1);
    dc.EndUpdate();
    dc.Groups()->FullExpand();
    const int rows = dc.GetRowCount();
    int v = 0;
    for (auto _ : state) {
        dc.SetValue(0, 1, "K" + std::to_string(v++ % 100));   // a reload
        if (dc.GetRowCount() < rows - 2)
            state.SkipWithError("the expansion was lost");
    }
}
BENCHMARK(BM_ReloadKeepsExpansion100k)->Unit(benchmark::kMillisecond);

// --- sorting, grouping and editing at 1k to 1M records, each beside std::stable_sort -----------
// The anchors sort the same keys held in a plain vector, with the record index carried along:
// the controller's times are read as ratios to them.
struct TAnchorKey {
    int value;
    std::string text;
    int record;
};

std::vector<TAnchorKey> AnchorKeys(int n)
{
    std::mt19937 rng(42);   // the values Load stores
    std::vector<TAnchorKey> keys(n);
    for (int i = 0; i < n; ++i) {
        keys[i].value = static_cast<int>(rng() % 1000);
        keys[i].text = "K" + std::to_string(rng() % 100);
        keys[i].record = i;
    }
    return keys;
}

void BM_SortAnchorStableSort(benchmark::State& state)
{
    const std::vector<TAnchorKey> keys = AnchorKeys(static_cast<int>(state.range(0)));
    std::vector<std::pair<int, int>> order(keys.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < keys.size(); ++i)
            order[i] = {keys[i].value, keys[i].record};
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(order.data());
    }
}

void BM_Sort(benchmark::State& state)
{
    TBenchController dc;
    Load(dc, static_cast<int>(state.range(0)));
    bool descending = false;
    for (auto _ : state) {
        dc.ChangeSorting(0, descending ? soDescending : soAscending);
        descending = !descending;
        benchmark::DoNotOptimize(dc.GetRowCount());
    }
}

// Grouping by the text, then by the number: the anchor sorts both keys and finds the group
// boundaries in one pass.
void BM_GroupAnchorStableSort(benchmark::State& state)
{
    const std::vector<TAnchorKey> keys = AnchorKeys(static_cast<int>(state.range(0)));
    std::vector<const TAnchorKey*> order(keys.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < keys.size(); ++i)
            order[i] = &keys[i];
        std::stable_sort(order.begin(), order.end(), [](const TAnchorKey* a, const TAnchorKey* b) {
            if (int c = a->text.compare(b->text))
                return c < 0;
            return a->value < b->value;
        });
        int groups = 0;
        for (std::size_t i = 1; i < order.size(); ++i)
            groups += order[i]->text != order[i - 1]->text || order[i]->value != order[i - 1]->value;
        benchmark::DoNotOptimize(groups);
    }
}

void BM_GroupTwoLevels(benchmark::State& state)
{
    TBenchController dc;
    Load(dc, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        dc.BeginUpdate();
        dc.Groups()->ChangeGrouping(1, 0);
        dc.Groups()->ChangeGrouping(0, 1);
        dc.EndUpdate();
        benchmark::DoNotOptimize(dc.GetRowCount());
        dc.Groups()->ClearGrouping();
    }
}

// One typed value with a sort active: the view shows the record at its new place.
void BM_EditSorted(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TBenchController dc;
    Load(dc, n);
    dc.ChangeSorting(0, soAscending);
    std::mt19937 rng(3);
    for (auto _ : state) {
        dc.SetValue(static_cast<int>(rng() % n), 0, static_cast<int>(rng() % 1000));
        benchmark::DoNotOptimize(dc.GetRowCount());
    }
}

// One typed value without sort, grouping or summary items.
void BM_EditUnsorted(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TBenchController dc;
    Load(dc, n);
    std::mt19937 rng(3);
    for (auto _ : state) {
        dc.SetValue(static_cast<int>(rng() % n), 0, static_cast<int>(rng() % 1000));
        benchmark::DoNotOptimize(dc.GetRowCount());
    }
}

#define SORT_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_SortAnchorStableSort) SORT_SIZES;
BENCHMARK(BM_Sort) SORT_SIZES;
BENCHMARK(BM_GroupAnchorStableSort) SORT_SIZES;
BENCHMARK(BM_GroupTwoLevels) SORT_SIZES;
BENCHMARK(BM_EditSorted) SORT_SIZES;
BENCHMARK(BM_EditUnsorted) SORT_SIZES;
#undef SORT_SIZES

// The same records in provider mode: an application source over plain vectors that compares
// natively through its own slots. Sorting and grouping should stay close to unbound mode.
class TBenchSource : public TcxCustomDataSource {
public:
    int GetRecordCount() override { return static_cast<int>(ints.size()); }
    Variant GetValue(TcxDataRecordHandle h, TcxDataItemHandle item) override
    {
        return item == 0 ? Variant(ints[h]) : Variant(strs[h]);
    }
    bool IsNativeCompare() override { return true; }
    bool GetInfoForCompare(TcxDataRecordHandle h, TcxDataItemHandle item, void*& buffer) override
    {
        buffer = item == 0 ? static_cast<void*>(&ints[h]) : static_cast<void*>(&strs[h]);
        return true;
    }
    std::vector<std::int32_t> ints;
    std::vector<std::string> strs;
};

struct TProviderBench {
    TBenchController dc;
    TBenchSource* source = new TBenchSource();
    explicit TProviderBench(int n)
    {
        dc.Add(TcxIntegerValueType::Class());
        dc.Add(TcxStringValueType::Class());
        std::mt19937 rng(42);
        for (int i = 0; i < n; ++i) {
            source->ints.push_back(static_cast<int>(rng() % 1000));
            source->strs.push_back("K" + std::to_string(rng() % 100));
        }
        dc.SetCustomDataSource(source);
    }
    ~TProviderBench()
    {
        dc.SetCustomDataSource(nullptr);
        source->Free();
    }
};

void BM_ProviderSort100k(benchmark::State& state)
{
    TProviderBench b(100000);
    bool descending = false;
    for (auto _ : state) {
        b.dc.ChangeSorting(0, descending ? soDescending : soAscending);
        descending = !descending;
        benchmark::DoNotOptimize(b.dc.GetRowCount());
    }
}
BENCHMARK(BM_ProviderSort100k)->Unit(benchmark::kMillisecond);

void BM_ProviderGroup100kTwoLevels(benchmark::State& state)
{
    TProviderBench b(100000);
    for (auto _ : state) {
        b.dc.BeginUpdate();
        b.dc.Groups()->ChangeGrouping(1, 0);
        b.dc.Groups()->ChangeGrouping(0, 1);
        b.dc.EndUpdate();
        benchmark::DoNotOptimize(b.dc.GetRowCount());
        b.dc.Groups()->ClearGrouping();
    }
}
BENCHMARK(BM_ProviderGroup100kTwoLevels)->Unit(benchmark::kMillisecond);

// --- incremental search and FindRecordIndexByText ---------------------------------------------
// Texts of a metering register list, half ASCII in mixed case, half Chinese; the search text
// matches none of them, so each search scans every record.
std::vector<std::string> SearchTexts(int n)
{
    std::mt19937 rng(7);
    std::vector<std::string> texts;
    texts.reserve(n);
    for (int i = 0; i < n; ++i)
        texts.push_back((i % 2 ? "Meter " : "电表 ") + std::to_string(rng() % 100000));
    return texts;
}

struct TSearchBench {
    TBenchController dc;
    explicit TSearchBench(int n)
    {
        dc.Add(TcxIntegerValueType::Class());
        dc.Add(TcxStringValueType::Class());
        std::vector<std::string> texts = SearchTexts(n);
        dc.BeginUpdate();
        dc.SetRecordCount(n);
        for (int i = 0; i < n; ++i)
            dc.SetValue(i, 1, texts[i]);
        dc.EndUpdate();
    }
};

// The anchor: a prefix test of each text, byte for byte, in a plain vector.
void BM_SearchAnchorPrefixScan(benchmark::State& state)
{
    const std::vector<std::string> texts = SearchTexts(static_cast<int>(state.range(0)));
    const std::string text = "METER X";
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i < static_cast<int>(texts.size()); ++i)
            if (texts[i].compare(0, text.size(), text) == 0) {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SearchAnchorPrefixScan)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_FindRecordIndexByText(benchmark::State& state)
{
    TSearchBench b(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (b.dc.FindRecordIndexByText(0, 1, "meter x", true, false, true) != -1)
            state.SkipWithError("found a record that does not match");
}
BENCHMARK(BM_FindRecordIndexByText)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_IncrementalSearchLocate(benchmark::State& state)
{
    TSearchBench b(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (b.dc.Search()->Locate(1, "meter x"))
            state.SkipWithError("found a record that does not match");
}
BENCHMARK(BM_IncrementalSearchLocate)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The incremental filter tests every record against the text (none passes); each run filters the
// records once more, as a changed filter text does.
void BM_IncrementalFilter(benchmark::State& state)
{
    TSearchBench b(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (b.dc.SetIncrementalFilter(1, "meter x") != -1)
            state.SkipWithError("kept a record that does not match");
}
BENCHMARK(BM_IncrementalFilter)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
