// Reading the identifier names of DIData.mdb once, as the console does for the meter it builds.
#include <benchmark/benchmark.h>

#include <vector>

#include "idnames/FDbId645.h"
#include "tests/common/TestPaths.h"

namespace {

void BM_LoadDataIdNames(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<_StIdRdHlj97> list;
        TDmId645 names(testpaths::FixturesDir() + "/DIData.mdb");
        names.LoadDataCodes(list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_LoadDataIdNames)->Unit(benchmark::kMillisecond);

}  // namespace
