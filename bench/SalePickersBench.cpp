// The touch item picker's load over 100,000 cached items with the branch's item order and the
// price-tag filters (stock only, non-discount only) against a plain copy of the same list, and
// the stock query's lines for a text matching 20,000 items in five storehouses against a plain
// copy of those items.
#include "BenchSession.h"
#include "QuietLog.h"
#include "config/TenantLists.h"
#include "core/TkCache.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemRules.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "sale/pickers/ItemPickerModel.h"
#include "sale/stockcheck/StockQueryModel.h"
#include "services/context/NamedCacheContext.h"
#include "services/itemcatalog.h"
#include "services/positem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

// Builds one in-memory till session, filled once and then shared by four benchmarks: two timed
// loads and the plain copies they are measured against. Each benchmark makes that session current
// before touching the item lists, prepares its model or source list outside the loop, and times
// only the repeated call. The till's lists and stock rows are read or cloned but not altered by
// the benchmark bodies, so a run does not depend on which benchmark came first.
constexpr int kItems = 100000;
// Must stay kItems / 5, the share of items whose code starts with "QX": 100000 / 5 = 20000.
constexpr int kMatching = 20000;

//! The branch checks stock; every other list the picker reads is cached.
class PickerBenchItems final : public services::TLocalPOSItemServiceBase
{
public:
    bool CheckInventory(const std::string &, std::int32_t) override { return true; }
};

// Four of the services are null, so a list that needs one of them has to be in the cache before a
// benchmark starts.
class PickerBenchSources final : public params::IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return nullptr; }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return nullptr; }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
    // The pointer shares no ownership: it is built over an empty owner, so releasing it never
    // deletes Items. It is valid only as long as this object lives.
    std::shared_ptr<services::IPOSItemService> PosItemService() override { return {std::shared_ptr<void>(), &Items}; }
    PickerBenchItems Items;
};

struct TPickerTill : benchsupport::TBenchSession<PickerBenchSources>
{
    TPickerTill()
    {
        state.Book = "4020";
        state.Branch = 5;
        // The fixed seed gives the same categories and sequences in each run. The draws share one
        // generator, so an added or removed draw shifts all later values.
        std::mt19937 random(7);
        auto items = std::make_unique<model::TPosItemArray>();
        auto order = std::make_unique<model::TPosItemArray>();
        for (int i = 0; i < kItems; ++i) {
            model::TPosItem *item = items->Add();
            item->ItemNum = 100000 + i;
            // The same book as the session's state.Book above; change both together.
            item->SystemBookCode = "4020";
            // every fifth item matches the stock query's text
            item->ItemCode = (i % 5 == 0 ? "QX" : "C") + std::to_string(100000 + i);
            item->ItemName = "商品" + std::to_string(i);
            item->StoreItemPinyin = "SP" + std::to_string(i);
            item->ItemCategoryCode = std::to_string(random() % 60);
            item->ItemType = 1;
            item->ItemUnit = "个";
            item->ItemPriceTagFlag = i % 3 != 0;
            auto bars = std::make_unique<model::TItemBarArray>();
            bars->Add()->ItemBarCode = "69" + std::to_string(1000000000 + i);
            item->SetItemBarList(std::move(bars));
            // Even items get a row in the order list, so 50,000 items have a sequence from 0 to
            // 99, with many ties, and the other half have none.
            if (i % 2 == 0) {
                model::TPosItem *sequenced = order->Add();
                sequenced->ItemNum = item->ItemNum;
                sequenced->ItemSequence = static_cast<int>(random() % 100);
            }
            // Every fourth item has no stock row, which leaves 75,000 rows. Amounts run from 1 to
            // 7 and are never zero: item 6 gets 7, item 7 gets 1, item 8 gets no row.
            if (i % 4 != 0) {
                model::TInventory *row = Rows.Add();
                row->ItemNum = item->ItemNum;
                row->InventoryAmount = 1 + i % 7;
            }
        }
        auto storehouses = std::make_unique<model::TStorehouseArray>();
        for (int s = 1; s <= 5; ++s) {
            model::TStorehouse *house = storehouses->Add();
            house->StorehouseNum = s;
            house->StorehouseName = "仓库" + std::to_string(s);
            house->StorehouseActived = true;
        }
        context.AddCache2("FILTER", "POS_ITEM", std::move(items), -1, -1);
        context.AddCache(params::cachekey::ItemSortParam, std::move(order), -1, -1);
        // Cached although empty, like the branch links and categories below, because the sources
        // offer no store matrix service to read it from.
        context.AddCache(params::cachekey::StoreMatrix, std::make_unique<model::TStoreMatrixArray>(), -1, -1);
        context.AddCache(params::cachekey::Storehouses, std::move(storehouses), -1, -1);
        context.AddCache(params::cachekey::BranchStorehouseLinks, std::make_unique<model::TBranchStorehouseArray>(),
                         -1, -1);
        context.AddCache(params::cachekey::PosItemCategories, std::make_unique<model::TPosItemCategoryArray>(), -1,
                         -1);
    }

    model::TInventoryArray Rows;
};

TPickerTill &PickerTill()
{
    // Built on the first call, which each benchmark makes before its loop, so filling 100,000
    // items is not timed.
    static TPickerTill till;
    return till;
}

void BM_PickerLoadPriceTags(benchmark::State &state)
{
    params::TScopedSession scoped(PickerTill().state);
    params::ResetBranchInventoryChecks();
    sale::TItemPickerEnv env;
    env.Mode = sale::TPickerMode::PriceTags;
    env.BranchNum = 5;
    // Hands out a fresh clone on each call and leaves the till's own rows intact. The clone's cost
    // falls within the load, which is why the baseline clones the rows too.
    env.StockRows = [] { return model::CloneOf(PickerTill().Rows); };
    // Declared before the model, which is given its address, so that it outlives the model.
    model::TPosItemArray chosen;
    sale::TItemPickerModel model(env, &chosen, nullptr);
    model.SetStockOnly(true);
    for (auto _ : state) {
        // The setter is the timed step: it is called again in each round, while the stock filter
        // is set once before the loop.
        model.SetNonDiscountOnly(false);
        benchmark::DoNotOptimize(model.Items().data());
    }
    state.counters["kept"] = static_cast<double>(model.Items().size());
}

//! The baseline: a plain copy of the cached list (and of the stock rows the load reads).
void BM_PlainCopyOfTheItemList(benchmark::State &state)
{
    params::TScopedSession scoped(PickerTill().state);
    const auto list = params::GetCacheFilterPosItems();
    for (auto _ : state) {
        auto copy = model::CloneOf(*list);
        auto rows = model::CloneOf(PickerTill().Rows);
        benchmark::DoNotOptimize(copy.get());
        benchmark::DoNotOptimize(rows.get());
    }
}

void BM_StockQueryFill(benchmark::State &state)
{
    params::TScopedSession scoped(PickerTill().state);
    sale::TStockQueryEnv env;
    sale::TStockQueryModel model(env);
    // Set once; each round queries the same text again.
    model.SearchText = "QX";
    for (auto _ : state) {
        model.Query();
        benchmark::DoNotOptimize(model.Lines().data());
    }
    state.counters["lines"] = static_cast<double>(model.Lines().size());
}

//! The baseline: a plain copy of the 20,000 matching items.
void BM_PlainCopyOfTheMatchingItems(benchmark::State &state)
{
    params::TScopedSession scoped(PickerTill().state);
    const auto list = params::GetCacheFilterPosItems();
    model::TPosItemArray matching;
    // Steps over the "QX" items directly: indexes 0, 5, 10 up to 99995 give exactly 20,000, so
    // both limits are reached together. This relies on the cached list keeping the order in which
    // the till filled it.
    for (int i = 0; i < list->Count() && matching.Count() < kMatching; i += 5)
        matching.Add(model::CloneOf(*(*list)[i]));
    for (auto _ : state) {
        auto copy = model::CloneOf(matching);
        benchmark::DoNotOptimize(copy.get());
    }
    state.counters["items"] = static_cast<double>(matching.Count());
}

} // namespace

// Each load is followed by its baseline in the same unit, so the figures compare directly. Any one
// can also run alone, as each fetches the till itself.
BENCHMARK(BM_PickerLoadPriceTags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyOfTheItemList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockQueryFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyOfTheMatchingItems)->Unit(benchmark::kMillisecond);
