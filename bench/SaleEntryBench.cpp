// One scanned item entered into a 300-line order while 5,000 special-price detail rows are
// cached: the whole entry (the guards, the new line and its entry price, the special price with
// its limits, the order's recalculation, the view rows and the tip), against the recalculation
// of the same order alone, the same entry into a 10-line order, and the entry of a line that a
// waiting discount code changes. Goal: each entry at most three times the recalculation and under
// 50 ms, and the entry into 300 lines within 1.36 times the entry into 10. The till session, the
// cache and the ports are those of the sale screen's tests.
#include "SaleSpecialsBench.h"

#include "calc/OrderTotals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// The till with its 5,000 special-price rows, so an entered item meets several that list it;
// the order's lines (300 unless told) entered one by one, without merging.
struct TEntryBench : benchsupport::TSaleSpecialsBench
{
    explicit TEntryBench(int lines = 300)
    {
        Sale().PosSameItemMerge = false;
        for (int i = 0; i < lines; ++i)
            Enter(1 + i % 60);
    }
    void TestBody() override {}
    using SaleTest::Model;
    using calc::testing::PromotionTest::Cached;
    int Lines() { return Model().CurrentOrder().GetPosOrderDetailArray()->Count(); }
};

// The measured calls stay out of line so that a profile can take exactly them (callgrind's
// --toggle-collect on these names), not the 300 entries that build the order.
[[gnu::noinline]] void EnterOne(sale::TSaleScreenModel &model, const sale::AddItemRequest &request)
{
    model.AddPosItem(request);
}

[[gnu::noinline]] void RecalcOnce(model::TPosOrder &order, bool lines)
{
    calc::RecalcPosOrder(order, lines, 0);
}

// The order back to its first lines and their totals after a scan. The lines move to an array
// grown as the order's own was: taking the new line off the array in place would shrink it to
// its count and make every entry pay for its growth.
void TakeOffNewLine(model::TPosOrder &order, int count = 300)
{
    model::TPosOrderDetailArray &lines = *order.GetPosOrderDetailArray();
    auto kept = std::make_unique<model::TPosOrderDetailArray>();
    for (int i = 0; i < count; ++i)
        kept->Add(lines.ReleaseItem(i));
    order.SetPosOrderDetailArray(std::move(kept));
    calc::RecalcPosOrder(order, false, 0);
}

// Each scan enters into the same order of the argument's lines (10 or 300): after the timed call
// its new line is taken off again and the totals put back. (Copying the whole order back before every scan cost a
// hundred times the entry and left the caches and the heap cold for it, which the baseline
// never meets.) The entry is timed by hand around the one call: pausing and resuming the
// benchmark's own timer costs about 2 us a scan here, a sixth of what it would measure. The
// CPU column therefore includes the reset; the time column is the entry's.
void BM_EnterItemIntoLines(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    TEntryBench bench(lines);
    if (bench.Lines() != lines)
        state.SkipWithError("the order did not get its lines");
    sale::AddItemRequest request;
    request.Item = &bench.Cached(17);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        EnterOne(bench.Model(), request);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        model::TPosOrder &order = bench.Model().CurrentOrder();
        benchmark::DoNotOptimize(order.OrderPaymentMoney);
        if (bench.Lines() != lines + 1) {
            state.SkipWithError("the entry did not add its line");
            break;
        }
        TakeOffNewLine(order, lines);
    }
}
BENCHMARK(BM_EnterItemIntoLines)->ArgName("lines")->Arg(10)->Arg(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same entry with a printed discount code of the item's category waiting for it: the code
// is kept again before each scan (the entry forgets it), and the line gets its rate.
void BM_EnterItemWithCategoryDiscountCode(benchmark::State &state)
{
    TEntryBench bench;
    auto code = std::make_shared<model::TDiscountCode>();
    code->DiscountCodeBarcode = "DC01";
    code->DiscountCodeDiscount = 0.9;
    code->DiscountCodeType = "按促销价参与";
    code->DiscountCodeAssignedType = "商品类别";
    code->DiscountCodeAssignedCategory = "05,01";
    sale::AddItemRequest request;
    request.Item = &bench.Cached(17);
    request.ScannedCode = "6917";
    for (auto _ : state) {
        bench.Model().PendingDiscountCode = code;
        const auto start = std::chrono::steady_clock::now();
        EnterOne(bench.Model(), request);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        model::TPosOrder &order = bench.Model().CurrentOrder();
        if (bench.Lines() != 301 || order.GetPosOrderDetailArray()->GetItems(300)->DiscountCodeBarcode != "DC01") {
            state.SkipWithError("the entry did not add its discounted line");
            break;
        }
        TakeOffNewLine(order);
    }
}
BENCHMARK(BM_EnterItemWithCategoryDiscountCode)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The order's recalculation as the entry runs it (the totals over the lines), and with every
// line recomputed too (argument 1), the step after a changed line.
void BM_RecalcPosOrderAloneBaseline(benchmark::State &state)
{
    TEntryBench bench;
    model::TPosOrder &order = bench.Model().CurrentOrder();
    const bool lines = state.range(0) != 0;
    for (auto _ : state) {
        RecalcOnce(order, lines);
        benchmark::DoNotOptimize(order.OrderPaymentMoney);
    }
}
BENCHMARK(BM_RecalcPosOrderAloneBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
