// The look-up every order line and settlement line makes in the till's cached item list:
// the by-number index (its validity check included) against a bare hash map of the same
// items, and against a walk of the list from its first element.
#include "core/TkCache.h"
#include "localdb/items/CachedItemIndex.h"
#include "model/items.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Builds one cached list of 30,000 items on first use and has three benchmarks look up the same
// repeating sequence of 4,096 numbers in it. Each takes the shared fixture before its timed loop,
// so the building is not counted. The hash map and the list walk read the item objects held by the
// cache entry itself.
constexpr int kItems = 30000;

struct TCachedList
{
    TCachedList()
    {
        auto list = std::make_unique<model::TPosItemArray>();
        for (int i = 0; i < kItems; ++i) {
            model::TPosItem *item = list->Add();
            item->ItemNum = 100000 + i * 3; // sparse numbers, as downloads give them
            item->ItemType = 1;
        }
        cache.Add("FILTER|POS_ITEM", std::move(list), -1, -1);
        entry = cache.Get("FILTER|POS_ITEM");
        // Read back from the entry because the list was moved into the cache. The map keeps bare
        // pointers, which hold only while that list lives unchanged.
        const auto *items = static_cast<const model::TPosItemArray *>(entry->GetData());
        for (int i = 0; i < items->Count(); ++i)
            bare.emplace(items->GetItems(i)->ItemNum, items->GetItems(i));
        // The fixed seed repeats the same picks in each run. Pick 2 gives 100006, the third item:
        // the numbers all exist, so no look-up misses.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, kItems - 1);
        for (int i = 0; i < 4096; ++i)
            wanted.push_back(100000 + pick(random) * 3);
    }
    core::TTkCacheT<model::TROArray> cache;
    std::shared_ptr<services::TCacheEntry> entry;
    std::unordered_map<int, const model::TPosItem *> bare;
    std::vector<int> wanted;
};

TCachedList &List()
{
    static TCachedList list;
    return list;
}

void BM_IndexedLookup(benchmark::State &state)
{
    TCachedList &list = List();
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps 4096 back to 0; it must stay one below the size of `wanted`, a power of
        // two.
        const int num = list.wanted[i++ & 4095];
        benchmark::DoNotOptimize(localdb::items::FindCachedItem(list.entry, num));
    }
}

void BM_BareHashMap(benchmark::State &state)
{
    TCachedList &list = List();
    std::size_t i = 0;
    for (auto _ : state) {
        const int num = list.wanted[i++ & 4095];
        auto it = list.bare.find(num);
        benchmark::DoNotOptimize(it == list.bare.end() ? nullptr : it->second);
    }
}

void BM_LinearScan(benchmark::State &state)
{
    TCachedList &list = List();
    const auto *items = static_cast<const model::TPosItemArray *>(list.entry->GetData());
    std::size_t i = 0;
    for (auto _ : state) {
        const int num = list.wanted[i++ & 4095];
        const model::TPosItem *found = nullptr;
        // With evenly drawn numbers a walk compares about 15,000 items on average.
        for (int k = 0; k < items->Count(); ++k)
            if (items->GetItems(k)->ItemNum == num) {
                found = items->GetItems(k);
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

} // namespace

BENCHMARK(BM_BareHashMap);
BENCHMARK(BM_IndexedLookup);
BENCHMARK(BM_LinearScan);
