// The sale screen's step after every change of a line: the line recomputed, then its order,
// on a 200-line order (about 50 items, 20 weighed lines, 10 kit lines of three components,
// three coupon lines of different scopes, two payments). The baseline in the same run is a
// copy of the same order, the copy the checkout takes before its promotions. Goal: the
// recalculation at most a quarter of the copy.
#include "CalcOrderBench.h"
#include "calc/BenchPromotionLists.h"
#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/members/MemberRepricing.h"
#include "calc/promotions/SpecialPrices.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "support/TestHost.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using calcbench::ChangeLineAndRecalc;
using calcbench::TOrderBench;

void BM_RecalcChangedLineAndOrder(benchmark::State &state)
{
    TOrderBench bench;
    ChangeLineAndRecalc(state, bench, [](model::TPosOrderDetail &) {});
}
BENCHMARK(BM_RecalcChangedLineAndOrder);

void BM_CloneOrderBaseline(benchmark::State &state)
{
    TOrderBench bench;
    for (auto _ : state) {
        std::unique_ptr<model::TROComplexType> copy = bench.order.Clone();
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_CloneOrderBaseline);

} // namespace

namespace {

// The same order with 500 running special prices and a member on it: 20 whole-store or
// category policies and 480 detail policies of one to twelve details (about 3,100 detail
// rows over a catalogue of 600 item numbers), a third of them members-only, and 40 running
// over-quantity prices (BenchPromotionLists.h). The per-scan step
// looks the changed line's special price up again for the member before the recalculation; a
// member found after the items reprices all 200 lines. Goals: the scan at most 1.5x the plain
// recalculation, the repricing with the index at most a tenth of the walk over the list.
struct TSpecialPriceBench : TOrderBench
{
    TSpecialPriceBench()
    {
        host.AddCache(params::cachekey::PromotionSpecialPrices, calc::benchlists::MakeSpecialPrices(), -1, -1);
        host.AddCache(params::cachekey::QuantityPromotions, calc::benchlists::MakeQuantityPromotions(), -1, -1);
        auto card = std::make_unique<model::TCardParameterArray>();
        card->Add()->CardConsumeDiscountType = "身份等级";
        host.AddCache(params::cachekey::CardParameter, std::move(card), -1, -1);
        host.AddCache(params::cachekey::CardTypes, std::make_unique<model::TCardTypeArray>(), -1, -1);
        host.AddCache(params::cachekey::VipLevelOffices, std::make_unique<model::TVipLevelOfflineArray>(), -1, -1);
        order.CustomerId = "1";
        order.CustomerLevel = 2;
        member.CustomerId = 1;
        member.Level = 2;
    }
    params::TCustomerDTO member;
};

void ScanWithSpecialPrice(benchmark::State &state, bool indexed)
{
    TSpecialPriceBench bench;
    bench.calcSession.UseSpecialPriceIndex = indexed;
    std::string policyNo;
    ChangeLineAndRecalc(state, bench, [&](model::TPosOrderDetail &line) {
        line.OrderDetailPrice = calc::GetItemSpecialPrice(*line.PeekPosItem(), 0, 0, "1", "2", 0, policyNo);
    });
}

void BM_ScanBaseline(benchmark::State &state)
{
    TSpecialPriceBench bench;
    ChangeLineAndRecalc(state, bench, [](model::TPosOrderDetail &) {});
}
BENCHMARK(BM_ScanBaseline);

void BM_ScanWithSpecialPrice(benchmark::State &state) { ScanWithSpecialPrice(state, true); }
BENCHMARK(BM_ScanWithSpecialPrice);

void BM_ScanWithSpecialPriceNoIndex(benchmark::State &state) { ScanWithSpecialPrice(state, false); }
BENCHMARK(BM_ScanWithSpecialPriceNoIndex);

void RepriceForMember(benchmark::State &state, bool indexed)
{
    TSpecialPriceBench bench;
    bench.calcSession.UseSpecialPriceIndex = indexed;
    calcbench::RunOnFreshOrders(state, bench, [&] { calc::RepriceOrderForMember(bench.order, nullptr, &bench.member); });
}

void BM_RepriceForMember(benchmark::State &state) { RepriceForMember(state, true); }
BENCHMARK(BM_RepriceForMember);

void BM_RepriceForMemberNoIndex(benchmark::State &state) { RepriceForMember(state, false); }
BENCHMARK(BM_RepriceForMemberNoIndex);

} // namespace

namespace {

// The look-ups other screens make for a line, asked for each of the order's 197 item lines,
// by the indexes (argument 1) and by walking the lists (argument 0).
template <class LookUp>
void LookUpEveryLine(benchmark::State &state, LookUp lookUp)
{
    TSpecialPriceBench bench;
    bench.calcSession.UseSpecialPriceIndex = state.range(0) != 0;
    const model::TPosOrderDetailArray &lines = *bench.order.PeekPosOrderDetailArray();
    for (auto _ : state)
        for (int i = 0; i < 197; ++i)
            benchmark::DoNotOptimize(lookUp(*lines[i]));
}

BENCHMARK_CAPTURE(LookUpEveryLine, HasRunningSpecialPrice, [](const model::TPosOrderDetail &line) {
    return calc::HasRunningSpecialPrice(line.ItemNum);
})->Arg(1)->Arg(0);
BENCHMARK_CAPTURE(LookUpEveryLine, FindCardOnlySpecialPromotion, [](const model::TPosOrderDetail &line) {
    return calc::FindCardOnlySpecialPromotion(line.ItemNum, line.ItemGradeNum, 2).size();
})->Arg(1)->Arg(0);
BENCHMARK_CAPTURE(LookUpEveryLine, IsEvenPriceItem, [](const model::TPosOrderDetail &line) {
    return calc::IsEvenPriceItem(line.ItemNum);
})->Arg(1)->Arg(0);
BENCHMARK_CAPTURE(LookUpEveryLine, HasSpecialPriceBillLimit, [](const model::TPosOrderDetail &line) {
    return calc::HasSpecialPriceBillLimit(line.ItemNum);
})->Arg(1)->Arg(0);
BENCHMARK_CAPTURE(LookUpEveryLine, GetSpecialPriceBillLimit, [](const model::TPosOrderDetail &line) {
    return calc::GetSpecialPriceBillLimit(line.ItemNum, "P499", line.ItemGradeNum);
})->Arg(1)->Arg(0);
BENCHMARK_CAPTURE(LookUpEveryLine, HasQuantityBillLimit, [](const model::TPosOrderDetail &line) {
    return calc::HasQuantityBillLimit(line.ItemNum);
})->Arg(1)->Arg(0);
BENCHMARK_CAPTURE(LookUpEveryLine, GetQuantityBillLimit, [](const model::TPosOrderDetail &line) {
    return calc::GetQuantityBillLimit(line.ItemNum, "Q38", line.ItemGradeNum);
})->Arg(1)->Arg(0);

// The detail of each line in one over-quantity policy of the cached list: Q39, a range of 300
// rows, and Q0, a short one.
void BM_FindQuantityPolicyDetail(benchmark::State &state)
{
    TSpecialPriceBench bench;
    bench.calcSession.UseSpecialPriceIndex = state.range(0) != 0;
    const auto list = params::GetQuantityPromotions();
    const model::TPolicyPromotionQuantity &policy = *list->GetItems(static_cast<int>(state.range(1)));
    const model::TPosOrderDetailArray &lines = *bench.order.PeekPosOrderDetailArray();
    for (auto _ : state)
        for (int i = 0; i < 197; ++i)
            benchmark::DoNotOptimize(calc::FindQuantityPolicyDetail(policy, *lines[i]));
}
BENCHMARK(BM_FindQuantityPolicyDetail)->Args({1, 39})->Args({0, 39})->Args({1, 0})->Args({0, 0});

} // namespace
