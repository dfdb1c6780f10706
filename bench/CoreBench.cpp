// Money rounding runs for every line of every recalculation, and GBK
// conversion for every string on the binary wire: both sit on hot paths.
#include "core/Gbk.h"
#include "core/MoneyRound.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RoundMoneyHalfUpFen(benchmark::State &state)
{
    double x = 8.3584;
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::RoundMoney("四舍五入", "分", x));
        x += 0.0001;
    }
}
BENCHMARK(BM_RoundMoneyHalfUpFen);

void BM_RoundMoneyTruncateFen(benchmark::State &state)
{
    double x = 8.3584;
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::RoundMoney("舍零", "分", x));
        x += 0.0001;
    }
}
BENCHMARK(BM_RoundMoneyTruncateFen);

void BM_Utf8ToGbkItemName(benchmark::State &state)
{
    const std::string name = "农夫山泉饮用天然水550ml";
    for (auto _ : state)
        benchmark::DoNotOptimize(core::Utf8ToGbk(name, core::GbkMode::Lenient));
}
BENCHMARK(BM_Utf8ToGbkItemName);

void BM_GbkToUtf8ItemName(benchmark::State &state)
{
    const std::string gbk = core::Utf8ToGbk("农夫山泉饮用天然水550ml");
    for (auto _ : state)
        benchmark::DoNotOptimize(core::GbkToUtf8(gbk, core::GbkMode::Lenient));
}
BENCHMARK(BM_GbkToUtf8ItemName);

} // namespace
