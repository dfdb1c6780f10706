// GetPosSaleParam on a hit, the getter every line of every recalculation asks, against the
// baseline of a plain std::unordered_map find of the same key in the same run, and the named
// cache's own look-up for comparison. A replacement operator new counts the heap allocations
// per call ("allocs"). Goal: the getter within 4x of the baseline and 0 allocations per hit.
#include "config/TenantLists.h"
#include "core/TkCache.h"
#include "params/cache/ParamCacheKeys.h"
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
class BenchHost final : public services::ICacheContext, public services::ILogContext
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

    void LogFatal(std::string_view) override {}
    void LogError(std::string_view) override {}
    void LogWarn(std::string_view) override {}
    void LogInfo(std::string_view) override {}
    void LogDebug(std::string_view) override {}
    void LogTrace(std::string_view) override {}
    void LogSecond(std::string_view) override {}

    core::TTkCacheT<model::TROArray> Cache;
};

class SaleParams final : public services::TLocalRetailParamServiceBase
{
public:
    std::unique_ptr<model::TPosSaleParam> LoadPosSaleParam(const std::string &) override
    {
        auto p = std::make_unique<model::TPosSaleParam>();
        p->RoundType = "四舍五入";
        p->RoundTo = "角";
        return p;
    }
};

class Sources final : public params::IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override
    {
        return {std::shared_ptr<void>(), &Retail};
    }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return nullptr; }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
    SaleParams Retail;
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
    Sources sources;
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

} // namespace
