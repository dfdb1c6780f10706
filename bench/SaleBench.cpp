// The sale screen over 100,000 cached items (TILL_SALE_BENCH_ITEMS sets another count): a
// scanned barcode found through the barcode index against the walk of every item the search
// would otherwise make, and the preparation of the tile list against std::sort of the same items
// by category code, sequence and number.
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
#include "sale/BarcodeSearch.h"
#include "sale/SaleScreenModel.h"
#include "services/context/NamedCacheContext.h"
#include "services/positem.h"
#include "services/itemcatalog.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

//! The cached items: 100,000, or TILL_SALE_BENCH_ITEMS of them (a catalogue of a million).
int ItemCount()
{
    static const int count = [] {
        const char *items = std::getenv("TILL_SALE_BENCH_ITEMS");
        const int asked = items ? std::atoi(items) : 0;
        return asked > 0 ? asked : 100000;
    }();
    return count;
}

class BenchMatrices final : public services::TLocalStoreMatrixServiceBase
{
public:
    std::unique_ptr<model::TStoreMatrixArray> FindBranchArray(const std::string &, std::int32_t) override
    {
        return std::make_unique<model::TStoreMatrixArray>();
    }
};

class BenchSources final : public params::IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return nullptr; }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override
    {
        return {std::shared_ptr<void>(), &Matrices};
    }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
    BenchMatrices Matrices;
};

struct TTill : benchsupport::TBenchSession<BenchSources>
{
    TTill()
    {
        state.Book = "4020";
        state.Branch = 5;
        std::mt19937 random(42);
        auto items = std::make_unique<model::TPosItemArray>();
        for (int i = 0; i < ItemCount(); ++i) {
            model::TPosItem *item = items->Add();
            item->ItemNum = 100000 + i;
            item->SystemBookCode = "4020";
            item->ItemCode = "C" + std::to_string(100000 + i);
            item->ItemName = "商品" + std::to_string(i);
            item->ItemCategoryCode = std::to_string(random() % 60);
            item->ItemSequence = static_cast<int>(random() % 100);
            item->ItemType = 1;
            item->ItemUnit = "个";
            // Three-letter initials over a 30-letter alphabet of runs: "KXM" for one item in 30.
            item->StoreItemPinyin = std::string("KX") + static_cast<char>('A' + i % 30 % 26) + "Q";
            auto bars = std::make_unique<model::TItemBarArray>();
            bars->Add()->ItemBarCode = "69" + std::to_string(1000000000 + i);
            item->SetItemBarList(std::move(bars));
        }
        context.AddCache2("FILTER", "POS_ITEM", std::move(items), -1, -1);
        context.AddCache(params::cachekey::ItemSortParam, std::make_unique<model::TPosItemArray>(), -1, -1);
        context.AddCache(params::cachekey::StoreMatrix, std::make_unique<model::TStoreMatrixArray>(), -1, -1);
    }
};

TTill &Till()
{
    static TTill till;
    return till;
}

//! Barcodes spread over the list, the last item's among them.
std::vector<std::string> Codes()
{
    std::vector<std::string> codes;
    for (int i = 0; i < 64; ++i)
        codes.push_back("69" + std::to_string(1000000000 + (i * 1543) % ItemCount()));
    codes.push_back("69" + std::to_string(1000000000 + ItemCount() - 1));
    return codes;
}

void BM_FindPosItemByBarcodeIndexed(benchmark::State &state)
{
    params::TScopedSession scoped(Till().state);
    const std::vector<std::string> codes = Codes();
    std::size_t i = 0;
    for (auto _ : state) {
        const sale::TItemSearchResult found = sale::FindPosItemByBarcode(codes[i++ % codes.size()], false, nullptr);
        benchmark::DoNotOptimize(found.Item);
    }
}

//! The baseline: the walk of every item over the same list.
void BM_FindPosItemByBarcodeLinearWalk(benchmark::State &state)
{
    params::TScopedSession scoped(Till().state);
    const auto list = params::GetCacheFilterPosItems();
    const std::vector<std::string> codes = Codes();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto found = sale::WalkBarcodeCandidates(*list, params::UpperAscii(codes[i++ % codes.size()]));
        benchmark::DoNotOptimize(found.data());
    }
}

//! The first scan after a new item list (a download, the start): the list is put into the cache
//! and its look-ups built with it, as the screen does when it takes a list (untimed); then the
//! scan (timed). With `prepared` 0 the look-ups are left to the scan, as they were before. Goal:
//! no slower than any other scan (BM_FindPosItemByBarcodeIndexed).
void BM_FirstBarcodeAfterNewList(benchmark::State &state)
{
    params::TScopedSession scoped(Till().state);
    const std::unique_ptr<model::TPosItemArray> fresh = model::CloneOf(*params::GetCacheFilterPosItems());
    const std::string code = Codes().back();
    for (auto _ : state) {
        Till().context.RemoveCache2("FILTER", "POS_ITEM");
        Till().context.AddCache2("FILTER", "POS_ITEM", model::CloneOf(*fresh), -1, -1);
        if (state.range(0) != 0)
            sale::PrepareItemLookups(params::GetCacheFilterPosItems());
        const auto start = std::chrono::steady_clock::now();
        const sale::TItemSearchResult found = sale::FindPosItemByBarcode(code, false, nullptr);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (found.Result != 1) {
            state.SkipWithError("the scan found nothing");
            break;
        }
    }
}

//! The baseline of the first scan: the same scan over the same list after the processor's
//! caches were filled with other memory (256 MB walked between two scans, untimed), as after
//! any pause at the till. The first scan after a new list costs what this one does: nothing is
//! left to it to build, it only finds the list, its index and the item cold.
void BM_BarcodeAfterCachesEvicted(benchmark::State &state)
{
    params::TScopedSession scoped(Till().state);
    const std::string code = Codes().back();
    std::vector<char> other(std::size_t{256} << 20, 1);
    for (auto _ : state) {
        sale::FindPosItemByBarcode(code, false, nullptr);
        long sum = 0;
        for (std::size_t i = 0; i < other.size(); i += 64) {
            other[i] = static_cast<char>(other[i] + 1);
            sum += other[i];
        }
        benchmark::DoNotOptimize(sum);
        const auto start = std::chrono::steady_clock::now();
        const sale::TItemSearchResult found = sale::FindPosItemByBarcode(code, false, nullptr);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(found.Item);
    }
}

//! The baseline of the look-up: a bare hash find of the same codes, each to its item.
void BM_FindBarcodeBareHashFind(benchmark::State &state)
{
    params::TScopedSession scoped(Till().state);
    const auto list = params::GetCacheFilterPosItems();
    std::unordered_map<std::string, const model::TPosItem *> bare;
    for (int i = 0; i < list->Count(); ++i)
        bare.emplace(list->GetItems(i)->PeekItemBarList()->GetItems(0)->ItemBarCode, list->GetItems(i));
    const std::vector<std::string> codes = Codes();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto hit = bare.find(codes[i++ % codes.size()]);
        benchmark::DoNotOptimize(hit->second);
    }
}

//! With the function keys on, the same codes through the code and pinyin search, and a pinyin
//! text typed (three letters, one item in thirty holds them).
void BM_FindPosItemByCodeOrPinyinIndexed(benchmark::State &state)
{
    params::TScopedSession scoped(Till().state);
    std::vector<std::string> codes = Codes();
    if (state.range(0) != 0)
        codes = {"KXM"};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto found = sale::CodeOrPinyinCandidates(params::GetCacheFilterPosItems(), codes[i++ % codes.size()], true);
        benchmark::DoNotOptimize(found.data());
    }
}

//! The baseline: the walk of every item the code and pinyin search made.
void BM_FindPosItemByCodeOrPinyinLinearWalk(benchmark::State &state)
{
    params::TScopedSession scoped(Till().state);
    const auto list = params::GetCacheFilterPosItems();
    std::vector<std::string> codes = Codes();
    if (state.range(0) != 0)
        codes = {"KXM"};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto found = sale::WalkCodeOrPinyinCandidates(*list, codes[i++ % codes.size()], true);
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_PrepareItemList(benchmark::State &state)
{
    params::TScopedSession scoped(Till().state);
    sale::TSaleEnv env;
    env.Session = &Till().state;
    sale::TSaleScreenModel model(env);
    model.Items = params::GetCacheFilterPosItems();
    for (auto _ : state) {
        model.PrepareItemList();
        benchmark::DoNotOptimize(model.TileItems.data());
    }
    state.counters["kept"] = static_cast<double>(model.TileItems.size());
}

//! The baseline: std::sort of the same items by category code, sequence and number.
void BM_SortByCategorySequenceNumber(benchmark::State &state)
{
    params::TScopedSession scoped(Till().state);
    const auto list = params::GetCacheFilterPosItems();
    std::vector<const model::TPosItem *> items;
    for (auto _ : state) {
        items.clear();
        for (int i = 0; i < list->Count(); ++i)
            items.push_back(list->GetItems(i));
        std::sort(items.begin(), items.end(), [](const model::TPosItem *a, const model::TPosItem *b) {
            if (const int c = a->ItemCategoryCode.compare(b->ItemCategoryCode); c != 0)
                return c < 0;
            if (a->ItemSequence != b->ItemSequence)
                return a->ItemSequence < b->ItemSequence;
            return a->ItemNum < b->ItemNum;
        });
        benchmark::DoNotOptimize(items.data());
    }
}

} // namespace

BENCHMARK(BM_FindPosItemByBarcodeIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPosItemByBarcodeLinearWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindBarcodeBareHashFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstBarcodeAfterNewList)
    ->ArgName("prepared")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarcodeAfterCachesEvicted)->Iterations(8)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPosItemByCodeOrPinyinIndexed)->ArgName("pinyin")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPosItemByCodeOrPinyinLinearWalk)->ArgName("pinyin")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareItemList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByCategorySequenceNumber)->Unit(benchmark::kMillisecond);
