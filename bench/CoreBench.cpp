// Money rounding runs for every line of every recalculation, and GBK
// conversion for every string on the binary wire: both sit on hot paths.
#include "core/Gbk.h"
#include "core/MoneyRound.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

namespace {

// Line amounts as the calculation rounds them: prices times weights and sums of cents,
// cycled so that no single value is measured.
const std::vector<double> &RoundingAmounts()
{
    static const std::vector<double> amounts = [] {
        std::vector<double> v;
        double price = 3.33;
        double weight = 0.653;
        for (int i = 0; i < 1024; ++i) {
            v.push_back(price * weight);
            price += 0.17;
            weight += 0.011;
            if (price > 200)
                price = 1.05;
            if (weight > 5)
                weight = 0.107;
        }
        return v;
    }();
    return amounts;
}

void BM_RoundMoney(benchmark::State &state, const char *mode, const char *unit)
{
    const std::vector<double> &amounts = RoundingAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::RoundMoney(mode, unit, amounts[i]));
        i = (i + 1) & 1023;
    }
}
BENCHMARK_CAPTURE(BM_RoundMoney, HalfUpFen, "四舍五入", "分");
BENCHMARK_CAPTURE(BM_RoundMoney, HalfUpJiao, "四舍五入", "角");
BENCHMARK_CAPTURE(BM_RoundMoney, TruncateFen, "舍零", "分");
BENCHMARK_CAPTURE(BM_RoundMoney, TruncateJiao, "舍零", "角");
BENCHMARK_CAPTURE(BM_RoundMoney, CeilingFen, "舍入", "分");
BENCHMARK_CAPTURE(BM_RoundMoney, CeilingJiao, "舍入", "角");
BENCHMARK_CAPTURE(BM_RoundMoney, HalfYuanFen, "四舍五入到5角", "分");
BENCHMARK_CAPTURE(BM_RoundMoney, HalfYuanJiao, "四舍五入到5角", "角");

void BM_RoundByModeHalfUp(benchmark::State &state)
{
    const std::vector<double> &amounts = RoundingAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::RoundByMode("HALF_UP", amounts[i]));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_RoundByModeHalfUp);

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
