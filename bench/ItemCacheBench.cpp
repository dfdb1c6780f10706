// The build of the till's sellable item list when the sale screen opens: 100,000 items, 20,000
// store-matrix rows the branch does not deal in, 50,000 tenant and 10,000 branch label
// assignments. Against the floor of that work: copying the same 100,000-item array and probing
// one hash set per item. "Cold" reads the side lists too (a reset cache); "warm" only the items.
#include "ItemCacheTill.h"

#include <benchmark/benchmark.h>

namespace {

using benchitems::Till;
using benchitems::TTill;
using model::CloneOf;

void Build(benchmark::State &state, bool cold)
{
    TTill &till = Till();
    params::TScopedSession scoped(till.state);
    int kept = 0;
    for (auto _ : state) {
        if (cold)
            till.context.ResetCache();
        else
            till.context.RemoveCache2("FILTER", "POS_ITEM");
        auto list = params::GetCacheFilterPosItems();
        benchmark::DoNotOptimize(list->Count());
        kept = list->Count();
    }
    state.counters["kept"] = kept;
    till.context.ResetCache();
}

void BM_GetCacheFilterPosItemsWarm(benchmark::State &state)
{
    Build(state, false);
}

void BM_GetCacheFilterPosItemsCold(benchmark::State &state)
{
    Build(state, true);
}

//! The floor: copy the same array and probe the out-of-scope set once per item.
void BM_CopyAndProbeBaseline(benchmark::State &state)
{
    TTill &till = Till();
    std::unique_ptr<model::TPosItemArray> held;
    for (auto _ : state) {
        held.reset(); // the previous result is freed inside the loop, as the cache frees its list
        held = CloneOf(till.sources.Items.Items);
        int kept = 0;
        for (int i = 0; i < held->Count(); ++i)
            kept += till.outOfScope.count(held->GetItems(i)->ItemNum) == 0;
        benchmark::DoNotOptimize(kept);
    }
}

} // namespace

BENCHMARK(BM_GetCacheFilterPosItemsWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetCacheFilterPosItemsCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndProbeBaseline)->Unit(benchmark::kMillisecond);
