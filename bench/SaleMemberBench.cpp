// A member applied to a 300-line order while 5,000 special-price detail rows are cached (a
// tenth of them members-only): the whole application (the member's fields, the line promotions
// again at the member's prices, the reprice, the label and the summary), against the reprice of
// the same order alone. Goal: the application at most twice the reprice. The till session, the
// cache and the ports are those of the sale screen's tests.
#include "SaleSpecialsBench.h"

#include "model/CustomerDefaults.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

struct TMemberBench : benchsupport::TSaleSpecialsBench
{
    TMemberBench()
    {
        PutCardParameter("身份等级");
        // the member's level and the member centre's settings as the till keeps them
        auto levels = std::make_unique<model::TCustomerLevelArray>();
        model::TCustomerLevel *level = levels->Add();
        level->CustomerLevelId = 1;
        level->CustomerLevelName = "银卡会员";
        PutList(params::cachekey::CustomerLevels, std::move(levels));
        auto analysis = std::make_unique<model::TBookResourceArray>();
        analysis->Add()->BookResourceParam = "FALSE";
        PutList(params::cachekey::CustomerAnalysis, std::move(analysis));
        PutList(params::cachekey::VipPointRules, std::make_unique<model::TVipPointRuleArray>());
        auto crm = std::make_unique<model::TPosPersistenceParamArray>();
        crm->Add();
        PutList(params::cachekey::CrmMemberParam, std::move(crm));
        Sale().PosSameItemMerge = false;
        for (int i = 0; i < 300; ++i)
            Enter(1 + i % 60);
        Model().Customer = model::NewCustomerDTO();
        Model().Customer->CustomerId = 41;
        Model().Customer->Level = 1;
        Model().Customer->Name = "会员41";
        Model().Customer->Point = 230;
    }
    void TestBody() override {}
    using SaleTest::Model;
    using SaleTest::log;
    int Lines() { return Model().CurrentOrder().GetPosOrderDetailArray()->Count(); }
};

[[gnu::noinline]] void ApplyMember(sale::TSaleScreenModel &model)
{
    model.FillCRMCard(true);
}

[[gnu::noinline]] void Reprice(sale::TSaleScreenModel &model)
{
    model.RepriceOrderLines(false);
}

// The member stays on the order: each round applies it again over the same 300 lines. The
// session's log lines are let go out of the timed call.
void BM_FillCRMCardOn300Lines(benchmark::State &state)
{
    TMemberBench bench;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ApplyMember(bench.Model());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(bench.Model().CurrentOrder().OrderPaymentMoney);
        if (bench.Lines() != 300 || bench.Model().CurrentOrder().CustomerId != "41") {
            state.SkipWithError("the member did not go onto the 300 lines");
            break;
        }
        bench.log.Lines.clear();
    }
}
BENCHMARK(BM_FillCRMCardOn300Lines)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RepriceOrderLinesBaseline(benchmark::State &state)
{
    TMemberBench bench;
    bench.Model().FillCRMCard(true);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Reprice(bench.Model());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(bench.Model().CurrentOrder().OrderPaymentMoney);
        bench.log.Lines.clear();
    }
}
BENCHMARK(BM_RepriceOrderLinesBaseline)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
