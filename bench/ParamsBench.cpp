// GetPosSaleParam on a hit, the getter every line of every recalculation asks, against the
// baseline of a plain std::unordered_map find of the same key in the same run, and the named
// cache's own look-up for comparison. A replacement operator new counts the heap allocations
// per call ("allocs"). Goal: the getter within 4x of the baseline and 0 allocations per hit.
// Below them, the scanned-code look-ups over the cached item list (see their own comment).
#include "BenchSaleSources.h"
#include "QuietLog.h"
#include "config/TenantLists.h"
#include "core/RetailRules.h"
#include "core/TkCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>

namespace {
std::atomic<std::uint64_t> g_allocations{0};
} // namespace

// The replacements below pair malloc with free themselves; GCC cannot see that once it inlines
// them into callers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

//! The named cache as the main window keeps it, and a log that writes nothing.
class BenchHost final : public services::ICacheContext, public benchsupport::TQuietLog
{
public:
    void AddCache(const std::string &name,
                  std::unique_ptr<model::TROArray> list,
                  int hitLimit,
                  int lifeMinutes) override
    {
        Cache.Add(name, std::move(list), hitLimit, lifeMinutes);
    }
    void AddCache2(const std::string &a,
                   const std::string &b,
                   std::unique_ptr<model::TROArray> list,
                   int hitLimit,
                   int lifeMinutes) override
    {
        Cache.Add(a + "|" + b, std::move(list), hitLimit, lifeMinutes);
    }
    std::shared_ptr<services::TCacheEntry> GetCache(const std::string &name) override
    {
        return Cache.Get(name);
    }
    std::shared_ptr<services::TCacheEntry> GetCache2(const std::string &a,
                                                     const std::string &b) override
    {
        return Cache.Get(a + "|" + b);
    }
    void RemoveCache(const std::string &name) override { Cache.Remove(name); }
    void RemoveCache2(const std::string &a, const std::string &b) override
    {
        Cache.Remove(a + "|" + b);
    }
    void ResetCache() override { Cache.Clear(); }

    core::TTkCacheT<model::TROArray> Cache;
};

//! A till's session with the sale parameters and forty other entries in the cache.
struct TBenchSession
{
    TBenchSession()
    {
        state.Book = "1001";
        state.Branch = 7;
        params::SetSession(&state);
        for (int i = 0; i < 40; ++i)
            host.AddCache("LIST_" + std::to_string(i), std::make_unique<model::TROArray>(), -1, -1);
        params::GetPosSaleParam();
    }
    ~TBenchSession() { params::SetSession(nullptr); }

    BenchHost host;
    benchsupport::BenchSaleSources sources;
    config::TTenantLists lists;
    params::TSessionState state{host, host, sources, lists};
};

void CountAllocations(benchmark::State &state, std::uint64_t before)
{
    const double allocs = static_cast<double>(g_allocations.load() - before);
    state.counters["allocs"] = benchmark::Counter(allocs, benchmark::Counter::kAvgIterations);
}

void BM_GetPosSaleParamHit(benchmark::State &state)
{
    TBenchSession session;
    const std::uint64_t before = g_allocations.load();
    for (auto _ : state) {
        auto sale = params::GetPosSaleParam();
        benchmark::DoNotOptimize(sale.get());
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_GetPosSaleParamHit);

void BM_UnorderedMapFindBaseline(benchmark::State &state)
{
    std::unordered_map<std::string, std::shared_ptr<const model::TPosSaleParamArray>> map;
    for (int i = 0; i < 40; ++i)
        map.emplace("LIST_" + std::to_string(i), nullptr);
    auto list = std::make_shared<model::TPosSaleParamArray>();
    list->Add();
    map.emplace(params::cachekey::PosSaleParam, list);
    const std::string key = params::cachekey::PosSaleParam;
    const std::uint64_t before = g_allocations.load();
    for (auto _ : state) {
        auto it = map.find(key);
        benchmark::DoNotOptimize(it->second.get());
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_UnorderedMapFindBaseline);

//! What a hit would cost without the getter's memo: the named cache's own search.
void BM_NamedCacheGetHit(benchmark::State &state)
{
    TBenchSession session;
    const std::string key = params::cachekey::PosSaleParam;
    const std::uint64_t before = g_allocations.load();
    for (auto _ : state) {
        auto entry = session.host.GetCache(key);
        benchmark::DoNotOptimize(entry.get());
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_NamedCacheGetHit);


// --- Scanned codes over the cached item list ------------------------------------------------
// 50,000 items, one in ten graded with three grades: FindPosItemOrGradeByBarcode and
// FindPosItemByCode for the last item and for a code no item has, against the plain walk of the
// same list in the same run. Goal: each look-up at most 1/100 of its walk.

constexpr int kBenchItems = 50000;

std::unique_ptr<model::TPosItemArray> MakeItemList()
{
    auto list = std::make_unique<model::TPosItemArray>();
    for (int i = 1; i <= kBenchItems; ++i) {
        model::TPosItem *item = list->Add();
        item->ItemNum = i;
        item->ItemCode = "C" + std::to_string(i);
        auto bars = std::make_unique<model::TItemBarArray>();
        bars->Add()->ItemBarCode = "690" + std::to_string(10000000 + i);
        item->SetItemBarList(std::move(bars));
        item->ItemType = i % 10 == 0 ? 10 : 1;
        if (item->ItemType == 10) {
            auto grades = std::make_unique<model::TPosItemGradeArray>();
            for (int g = 1; g <= 3; ++g) {
                model::TPosItemGrade *grade = grades->Add();
                grade->ItemGradeNum = i * 10 + g;
                grade->ItemGradeBarcode = "G" + std::to_string(i) + "-" + std::to_string(g);
            }
            item->SetPosItemGradeList(std::move(grades));
        }
    }
    return list;
}

struct TItemBenchSession : TBenchSession
{
    TItemBenchSession() { host.AddCache2("FILTER", "POS_ITEM", MakeItemList(), -1, -1); }
};

//! The walk of the list as a scan is described: grade barcodes of graded items, the barcodes of
//! every other item, first match.
const model::TPosItem *WalkForBarcode(const model::TPosItemArray &list, const std::string &code)
{
    const std::string upper = params::UpperAscii(code);
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPosItem *item = list.GetItems(i);
        if (core::IsGradedItemType(item->ItemType)) {
            if (const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList())
                for (int g = 0; g < grades->Count(); ++g)
                    if (params::UpperAscii(grades->GetItems(g)->ItemGradeBarcode) == upper)
                        return item;
        } else if (params::ItemHasBarcode(code, *item, true)) {
            return item;
        }
    }
    return nullptr;
}

const model::TPosItem *WalkForCode(const model::TPosItemArray &list, const std::string &code)
{
    const std::string upper = params::UpperAscii(code);
    for (int i = 0; i < list.Count(); ++i)
        if (params::UpperAscii(list.GetItems(i)->ItemCode) == upper)
            return list.GetItems(i);
    return nullptr;
}

const char *const kLastGradeBarcode = "g50000-3";
const char *const kLastCode = "c50000";
const char *const kMissing = "NO-SUCH-CODE";

void BM_FindPosItemOrGradeByBarcode(benchmark::State &state, const char *code)
{
    TItemBenchSession session;
    params::FindPosItemOrGradeByBarcode(code); // the index is built once, outside the timing
    for (auto _ : state) {
        auto found = params::FindPosItemOrGradeByBarcode(code);
        benchmark::DoNotOptimize(found.Item.get());
    }
}
BENCHMARK_CAPTURE(BM_FindPosItemOrGradeByBarcode, last, kLastGradeBarcode);
BENCHMARK_CAPTURE(BM_FindPosItemOrGradeByBarcode, missing, kMissing);

void BM_WalkForBarcodeBaseline(benchmark::State &state, const char *code)
{
    auto list = MakeItemList();
    for (auto _ : state)
        benchmark::DoNotOptimize(WalkForBarcode(*list, code));
}
BENCHMARK_CAPTURE(BM_WalkForBarcodeBaseline, last, kLastGradeBarcode);
BENCHMARK_CAPTURE(BM_WalkForBarcodeBaseline, missing, kMissing);

void BM_FindPosItemByCode(benchmark::State &state, const char *code)
{
    TItemBenchSession session;
    params::FindPosItemByCode(code);
    for (auto _ : state) {
        auto found = params::FindPosItemByCode(code);
        benchmark::DoNotOptimize(found.get());
    }
}
BENCHMARK_CAPTURE(BM_FindPosItemByCode, last, kLastCode);
BENCHMARK_CAPTURE(BM_FindPosItemByCode, missing, kMissing);

void BM_WalkForCodeBaseline(benchmark::State &state, const char *code)
{
    auto list = MakeItemList();
    for (auto _ : state)
        benchmark::DoNotOptimize(WalkForCode(*list, code));
}
BENCHMARK_CAPTURE(BM_WalkForCodeBaseline, last, kLastCode);
BENCHMARK_CAPTURE(BM_WalkForCodeBaseline, missing, kMissing);

//! The one-off cost of the first scan after the list was replaced: the index build.
void BM_ItemIndexBuild(benchmark::State &state)
{
    TItemBenchSession session;
    for (auto _ : state) {
        state.PauseTiming();
        session.host.RemoveCache2("FILTER", "POS_ITEM");
        session.host.AddCache2("FILTER", "POS_ITEM", MakeItemList(), -1, -1);
        state.ResumeTiming();
        auto found = params::FindPosItemByCode(kLastCode);
        benchmark::DoNotOptimize(found.get());
    }
}
BENCHMARK(BM_ItemIndexBuild)->Unit(benchmark::kMillisecond);

} // namespace
