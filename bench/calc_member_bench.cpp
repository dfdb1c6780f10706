// Member pricing on the 200-line order under 500 special prices (a third members-only) and 100
// time slots of one to six details, for a card member of price level 3 and rate 0.9.
// Case 1: member prices over all lines, ending in the order's recalculation: goal under 1 ms.
// Case 2: the card-payment discount of every line, then applied for a card amount covering
// about 150 lines: goal under 1 ms. Case 3, per scan: one line's amount changes, its time slot
// is looked up, the line and the order recalculated: goal within 1.5x of the plain step.
// Cases 1 and 3 also run with the indexes off. Baseline: the plain sum of the lines' payment
// money.
#include "CalcOrderBench.h"
#include "calc/BenchPromotionLists.h"
#include "calc/members/CardPayDiscount.h"
#include "calc/members/MemberPrices.h"
#include "calc/promotions/Timeslots.h"
#include "core/TDateTime.h"

#include <random>

namespace {

std::unique_ptr<model::TPolicyTimeslotArray> MakeTimeslots()
{
    std::mt19937 random(100);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto list = std::make_unique<model::TPolicyTimeslotArray>();
    for (int p = 0; p < 100; ++p) {
        model::TPolicyTimeslot *slot = list->Add();
        slot->PolicyTimeslotNo = "T" + std::to_string(p);
        slot->PolicyTimeslotDateFrom = core::EncodeDate(2020, 1, 1);
        slot->PolicyTimeslotDateTo = core::EncodeDate(2035, 12, 31);
        slot->PolicyTimeslotCardOnly = p % 4 == 0;
        for (int d = 1 + pick(6); d > 0; --d) {
            model::TPolicyTimeslotDetail *detail = slot->GetPolicyTimeslotDetails()->Add();
            detail->PolicyTimeslotNo = slot->PolicyTimeslotNo;
            detail->PolicyTimeslotDetailNum = slot->GetPolicyTimeslotDetails()->Count();
            detail->ItemNum = 1 + pick(600);
            detail->PolicyTimeslotDetailTimeFrom = core::EncodeTime(pick(12), 0, 0, 0);
            detail->PolicyTimeslotDetailTimeTo = core::EncodeTime(12 + pick(12), 0, 0, 0);
            detail->PolicyTimeslotDetailPolicyPrice = 1 + pick(20);
        }
    }
    // Every line's item has one slot late in the list, so the look-up walks to it.
    model::TPolicyTimeslot *late = list->Add();
    late->PolicyTimeslotNo = "TL";
    late->PolicyTimeslotDateFrom = core::EncodeDate(2020, 1, 1);
    late->PolicyTimeslotDateTo = core::EncodeDate(2035, 12, 31);
    for (int n = 1; n <= 50; ++n) {
        model::TPolicyTimeslotDetail *detail = late->GetPolicyTimeslotDetails()->Add();
        detail->PolicyTimeslotNo = "TL";
        detail->PolicyTimeslotDetailNum = n;
        detail->ItemNum = n;
        detail->PolicyTimeslotDetailTimeTo = core::EncodeTime(23, 59, 59, 0);
        detail->PolicyTimeslotDetailPolicyPrice = 0.5;
    }
    return list;
}

struct TMemberBench : calcbench::TOrderBench
{
    TMemberBench()
    {
        host.AddCache(params::cachekey::PromotionSpecialPrices, calc::benchlists::MakeSpecialPrices(), -1, -1);
        host.AddCache(params::cachekey::TimeslotPromotions, MakeTimeslots(), -1, -1);
        auto card = std::make_unique<model::TCardParameterArray>();
        card->Add()->CardConsumeDiscountType = "储值卡类型";
        host.AddCache(params::cachekey::CardParameter, std::move(card), -1, -1);
        auto types = std::make_unique<model::TCardTypeArray>();
        model::TCardType *type = types->Add();
        type->CardTypeCode = 2;
        type->ConsumePriceLevel = 3;
        type->ConsumeDiscount = 0.9;
        host.AddCache(params::cachekey::CardTypes, std::move(types), -1, -1);
        host.AddCache(params::cachekey::VipLevelOffices, std::make_unique<model::TVipLevelOfflineArray>(), -1, -1);
        cardUser.CardUserNum = 77;
        cardUser.CardUserCardType = 2;
        order.OrderCardType = 2;
        order.OrderCardUserNum = 77;
        order.CustomerId = "1";
        order.CustomerLevel = 3;
        member.CustomerId = 1;
        member.Level = 3;
    }
    model::TCardUser cardUser;
    params::TCustomerDTO member;
};

void BM_SumPaymentMoneyBaseline(benchmark::State &state)
{
    TMemberBench bench;
    const model::TPosOrderDetailArray &lines = *bench.order.PeekPosOrderDetailArray();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < lines.Count(); ++i)
            sum += lines[i]->OrderDetailPaymentMoney;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SumPaymentMoneyBaseline);

void ApplyMemberPricesCase(benchmark::State &state, bool indexed)
{
    TMemberBench bench;
    bench.calcSession.UseSpecialPriceIndex = indexed;
    calcbench::RunOnFreshOrders(state, bench, [&] { calc::ApplyMemberPrices(bench.order, &bench.cardUser, &bench.member); });
}
void BM_ApplyMemberPrices(benchmark::State &state) { ApplyMemberPricesCase(state, true); }
BENCHMARK(BM_ApplyMemberPrices)->Unit(benchmark::kMicrosecond);
void BM_ApplyMemberPricesNoIndex(benchmark::State &state) { ApplyMemberPricesCase(state, false); }
BENCHMARK(BM_ApplyMemberPricesNoIndex)->Unit(benchmark::kMicrosecond);

void BM_CardPayDiscount(benchmark::State &state)
{
    TMemberBench bench;
    // About three quarters of the order's money.
    const double cardAmount = bench.order.OrderPaymentMoney * 0.75;
    calcbench::RunOnFreshOrders(state, bench, [&] {
        calc::CalcOrderPayDiscount(bench.order, bench.cardUser);
        calc::ApplyPayDiscounts(bench.order, bench.cardUser, cardAmount);
    });
}
BENCHMARK(BM_CardPayDiscount)->Unit(benchmark::kMicrosecond);

void BM_ScanPlainStep(benchmark::State &state)
{
    TMemberBench bench;
    calcbench::ChangeLineAndRecalc(state, bench, [](model::TPosOrderDetail &) {});
}
BENCHMARK(BM_ScanPlainStep);

void ScanWithTimeslot(benchmark::State &state, bool indexed)
{
    TMemberBench bench;
    bench.calcSession.UseTimeslotIndex = indexed;
    calcbench::ChangeLineAndRecalc(state, bench, [&](model::TPosOrderDetail &line) {
        line.OrderDetailPolicyFlag = 0;
        calc::ApplyTimeslotPolicy(bench.order, line);
    });
}
void BM_ScanWithTimeslot(benchmark::State &state) { ScanWithTimeslot(state, true); }
BENCHMARK(BM_ScanWithTimeslot);
void BM_ScanWithTimeslotNoIndex(benchmark::State &state) { ScanWithTimeslot(state, false); }
BENCHMARK(BM_ScanWithTimeslotNoIndex);

} // namespace
