// One item download page (5,000 items, each with two barcodes, one grade and a
// matrix; about 10 MB of text) converted from its text to a TPosItemArray,
// against nlohmann::ordered_json::parse of the same text alone, in the same
// run. Goal: the conversion within 2x of the bare parse. A replacement operator
// new tracks the bytes alive, so each case also reports the peak heap above
// its start ("peak_MB") and that peak over the page's text size ("peak_x_text").
#include "model/items.h"
#include "services/json/JsonValueForms.h"
#include "services/json/item/ItemJson.h"
#include "services/jsonrpc/JsonUtils.h"

#include "ItemPageGenerator.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void Note(std::int64_t delta)
{
    const std::int64_t now = g_live.fetch_add(delta, std::memory_order_relaxed) + delta;
    std::int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
} // namespace

// The replacements below pair malloc with free themselves; GCC cannot see that once it inlines
// them into callers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(std::size_t size)
{
    if (void *p = std::malloc(size ? size : 1)) {
        Note(static_cast<std::int64_t>(malloc_usable_size(p)));
        return p;
    }
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void *p) noexcept
{
    if (p != nullptr)
        Note(-static_cast<std::int64_t>(malloc_usable_size(p)));
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    operator delete(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    operator delete(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

const std::string &Page()
{
    static const std::string page = bench::MakeItemPage(5000, 20240501);
    return page;
}

template <typename Work>
void Measure(benchmark::State &state, Work work)
{
    const std::string &page = Page();
    std::int64_t peak = 0;
    for (auto _ : state) {
        const std::int64_t start = g_live.load();
        g_peak.store(start);
        work(page);
        peak = std::max(peak, g_peak.load() - start);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["text_MB"] = static_cast<double>(page.size()) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_x_text"] = static_cast<double>(peak) / static_cast<double>(page.size());
}

void BM_ParseOnly(benchmark::State &state)
{
    Measure(state, [](const std::string &page) {
        auto value = nlohmann::ordered_json::parse(page);
        benchmark::DoNotOptimize(value);
    });
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_PageToItems(benchmark::State &state)
{
    // as the download reads a page: the whole reply, then the inner result's list
    Measure(state, [](const std::string &page) {
        const auto reply = services::ParseJsonLenient(page);
        auto items = services::json::TPosItemJson::FromJsonListResult(
            services::json::Member(reply.get(), "result"));
        if (items->Count() != 5000)
            std::abort();
        benchmark::DoNotOptimize(items);
    });
}
BENCHMARK(BM_PageToItems)->Unit(benchmark::kMillisecond);

} // namespace
