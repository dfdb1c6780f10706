// One line of a 300-line order weighed again ("重称") while 20 lines of the same item share its
// quantity promotion, so every one of them goes back to the member price and is recalculated,
// against the recalculation of the same order with its lines. Goal: the re-weigh at most three
// times the recalculation. The till session, the cache and the ports are those of the sale
// screen's tests.
#include "sale/SaleFixture.h"

#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// 60 weighed items; 300 lines entered one by one without merging, of which the 20 lines of
// item 1 carry the quantity promotion Q1.
struct TReweighBench : sale::testing::SaleTest
{
    TReweighBench()
    {
        env.Promotions = &programRows;
        for (int n = 1; n <= 60; ++n) {
            model::TPosItem &item = FreeItem(n, 2 + n * 0.5);
            item.ItemWeightFlag = true;
        }
        PutCatalogue();
        Sale().PosSameItemMerge = false;
        for (int i = 0; i < 300; ++i)
            Enter(i < 20 ? 1 : 2 + i % 59, 0.5);
        MarkSiblings();
        Model().MutableView().SelectedRow = first;
        // The operation log goes to the payment service of the till, which the bench has not.
        Model().OperationLogPort = [](const std::string &, int, const std::string &, double, const std::string &,
                                      const std::string &, const std::string &, double, double) {};
    }
    void TestBody() override {}
    void MarkSiblings()
    {
        model::TPosOrderDetailArray &lines = *Model().CurrentOrder().GetPosOrderDetailArray();
        for (int i = 0; i < lines.Count(); ++i) {
            model::TPosOrderDetail &line = *lines.GetItems(i);
            if (line.ItemNum != 1)
                continue;
            if (first < 0)
                first = i;
            line.OrderDetailPolicyFid = "Q1";
            line.OrderDetailPolicyDetailNum = 1;
            line.OrderDetailPolicyPromotionQuantityFlag = true;
            line.OrderDetailPrice = 1;
            calc::RecalcPosOrderDetail(line, true);
        }
    }
    //! Out of the timed call: the siblings get their promotion back, and the lines the
    //! recorders of the tests keep (the session log, the dialogs, the pole, the beeper) are let
    //! go, so that a long run does not time their ever longer lists.
    void Restore()
    {
        MarkSiblings();
        log.Lines.clear();
        dialogs.Calls.clear();
        pole.Calls.clear();
        beeper.tones.clear();
    }
    using SaleTest::Model;
    using SaleTest::dialogs;
    //! The first line of item 1: the one re-weighed.
    int first = -1;
    sale::TCalcEntryPromotions programRows;
};

[[gnu::noinline]] void ReweighOne(sale::TSaleScreenModel &model)
{
    model.ActCalc();
}

[[gnu::noinline]] void RecalcWithLines(model::TPosOrder &order)
{
    calc::RecalcPosOrder(order, true, 0);
}

// Each round re-weighs the first line; the siblings get their promotion back afterwards, out of
// the timed call (Restore).
void BM_ReweighQuantityPromotionLineOf300(benchmark::State &state)
{
    TReweighBench bench;
    for (auto _ : state) {
        bench.dialogs.Weights.push_back(0.75);
        bench.Model().MutableView().SelectedRow = bench.first;
        const auto start = std::chrono::steady_clock::now();
        ReweighOne(bench.Model());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        model::TPosOrder &order = bench.Model().CurrentOrder();
        benchmark::DoNotOptimize(order.OrderPaymentMoney);
        if (order.GetPosOrderDetailArray()->Count() != 300 ||
            order.GetPosOrderDetailArray()->GetItems(bench.first + 1)->OrderDetailPolicyPromotionQuantityFlag) {
            state.SkipWithError("the re-weigh did not release the siblings");
            break;
        }
        bench.Restore();
    }
}
BENCHMARK(BM_ReweighQuantityPromotionLineOf300)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RecalcPosOrderWithLinesBaseline(benchmark::State &state)
{
    TReweighBench bench;
    model::TPosOrder &order = bench.Model().CurrentOrder();
    for (auto _ : state) {
        RecalcWithLines(order);
        benchmark::DoNotOptimize(order.OrderPaymentMoney);
    }
}
BENCHMARK(BM_RecalcPosOrderWithLinesBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
