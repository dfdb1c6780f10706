// The whole-store lines of a stock-check order over 50,000 cached items and 50,000 inventory
// rows of the storehouse, against one pass over the same items with a hash look-up of each
// item's row (each side takes its own copy of the rows, as the server's reply would be).
#include "BenchSaleSources.h"
#include "BenchSession.h"
#include "QuietLog.h"
#include "config/TenantLists.h"
#include "core/TkCache.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemCache.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "sale/stockcheck/CheckLines.h"
#include "services/context/NamedCacheContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace {

constexpr int kItems = 50000;

struct TCheckLinesTill : benchsupport::TBenchSession<>
{
    TCheckLinesTill()
    {
        state.Book = "4020";
        state.Branch = 5;
        state.LocalData = true;
        state.Online = false;
        auto items = std::make_unique<model::TPosItemArray>();
        for (int i = 0; i < kItems; ++i) {
            model::TPosItem *item = items->Add();
            item->ItemNum = 100000 + i;
            item->SystemBookCode = "4020";
            item->ItemCode = "C" + std::to_string(100000 + i);
            item->ItemName = "商品" + std::to_string(i);
            item->ItemType = 1;
            item->ItemUnit = "个";
            item->ItemCostMode = "加权平均法";
            // the rows come in the reverse order of the items
            model::TInventory *row = Rows.Add();
            row->StorehouseNum = 1;
            row->ItemNum = 100000 + kItems - 1 - i;
            row->InventoryAmount = 1 + i % 7;
            row->InventoryMoney = 10 + i % 13;
        }
        context.AddCache2("FILTER", "POS_ITEM", std::move(items), -1, -1);
        context.AddCache(params::cachekey::StoreMatrix, std::make_unique<model::TStoreMatrixArray>(), -1, -1);
        context.AddCache(params::cachekey::BranchItemGrades, std::make_unique<model::TBranchItemGradeArray>(), -1,
                         -1);
    }

    model::TInventoryArray Rows;
};

TCheckLinesTill &Till()
{
    static TCheckLinesTill till;
    return till;
}

void BM_WholeStoreCheckLines(benchmark::State &state)
{
    params::TScopedSession scoped(Till().state);
    model::TCheckOrder order;
    order.SystemBookCode = "4020";
    order.BranchNum = 5;
    order.StorehouseNum = 1;
    order.CheckOrderScope = sale::kScopeWhole;
    order.CheckOrderUnit = sale::kCheckUnitBase;
    order.CheckOrderSnapshot = true;
    sale::TScopeSources sources;
    sources.Inventories = [] { return model::CloneOf(Till().Rows); };
    std::size_t lines = 0;
    for (auto _ : state) {
        const sale::TScopeLines built = sale::BuildScopeCheckLines(sale::TScopeProfile::NewOrderDialog(), order, sources);
        lines = static_cast<std::size_t>(built.Lines->Count());
        benchmark::DoNotOptimize(built.Lines.get());
    }
    state.counters["lines"] = static_cast<double>(lines);
}

//! The baseline: the rows copied, hashed by storehouse and item, and each item's row looked up.
void BM_OnePassWithAHashLookUp(benchmark::State &state)
{
    params::TScopedSession scoped(Till().state);
    const auto items = params::GetCacheFilterPosItems();
    for (auto _ : state) {
        const auto rows = model::CloneOf(Till().Rows);
        std::unordered_map<long long, const model::TInventory *> index;
        index.reserve(static_cast<std::size_t>(rows->Count()));
        for (int i = 0; i < rows->Count(); ++i)
            index.emplace((static_cast<long long>((*rows)[i]->StorehouseNum) << 32) | (*rows)[i]->ItemNum, (*rows)[i]);
        double found = 0;
        for (int i = 0; i < items->Count(); ++i) {
            const auto it = index.find((1LL << 32) | (*items)[i]->ItemNum);
            if (it != index.end())
                found += it->second->InventoryAmount;
        }
        benchmark::DoNotOptimize(found);
    }
}

} // namespace

BENCHMARK(BM_WholeStoreCheckLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePassWithAHashLookUp)->Unit(benchmark::kMillisecond);
