// Member pricing on the 200-line order under 500 special prices (a third members-only), 100
// time slots of one to six details, 60 point policies and 40 coupon parameters of item and
// category scopes, for a card member of price level 3 and rate 0.9 whose level earns points by
// consumption with category rules; the order holds three item coupons, so the points and the
// item-coupon value are computed at every recalculation.
// Case 1: member prices over all lines, ending in the order's recalculation: goal under 1 ms.
// Case 2: the card-payment discount of every line, then applied for a card amount covering
// about 150 lines: goal under 1 ms. Case 3, per scan: one line's amount changes, its time slot
// is looked up, the line and the order recalculated: goal within 1.5x of the calculation core's
// step (the same order with the points and the item coupons answered at once).
// Cases 1 and 3 also run with the indexes off. Baseline: the plain sum of the lines' payment
// money.
#include "CalcOrderBench.h"
#include "calc/BenchPromotionLists.h"
#include "calc/members/CardPayDiscount.h"
#include "calc/members/MemberPrices.h"
#include "calc/promotions/Timeslots.h"
#include "calc/points/OrderPoints.h"
#include "calc/points/PointPolicyIndex.h"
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

std::unique_ptr<model::TPointPolicyArray> MakePointPolicies()
{
    std::mt19937 random(60);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string_view types[] = {calc::pointpolicy::kItem, calc::pointpolicy::kItem, calc::pointpolicy::kItem,
                                      calc::pointpolicy::kStoredValue};
    auto list = std::make_unique<model::TPointPolicyArray>();
    for (int p = 0; p < 60; ++p) {
        model::TPointPolicy *policy = list->Add();
        policy->PointPolicyId = "PP" + std::to_string(p);
        policy->PointPolicyType = std::string(types[pick(4)]);
        policy->PointPolicyMultiple = 1.5 + pick(4) * 0.5;
        policy->PointPolicyDateFrom = core::EncodeDate(2020, 1, 1);
        policy->PointPolicyDateTo = core::EncodeDate(2035, 12, 31);
        policy->PointPolicyTimeFrom = core::EncodeTime(0, 0, 0, 0);
        policy->PointPolicyTimeTo = core::EncodeTime(23, 59, 59, 0);
        policy->PointPolicyMonActived = policy->PointPolicyTuesActived = policy->PointPolicyWedActived = true;
        policy->PointPolicyThursActived = policy->PointPolicyFridayActived = true;
        policy->PointPolicySatActived = policy->PointPolicySunActived = true;
        // Most promotions are for other levels or items outside the order, so a line's search
        // goes deep into the list.
        policy->PointPolicyLevelIds = p % 3 == 0 ? "3" : "4,5";
        if (p % 20 == 19)
            policy->PointPolicyItemCategory = "03";
        for (int d = 1 + pick(8); d > 0; --d)
            policy->GetPointPolicyDetails()->Add()->ItemNum = 1 + pick(600);
    }
    return list;
}

std::unique_ptr<model::TTicketParamArray> MakeCouponParams()
{
    auto list = std::make_unique<model::TTicketParamArray>();
    for (int t = 0; t < 40; ++t) {
        model::TTicketParam *param = list->Add();
        param->TicketName = t < 3 ? "商品券" + std::to_string(t) : "券" + std::to_string(t);
        param->TicketCode = "C" + std::to_string(t);
        if (t < 3) {
            param->TicketCategory = "商品券";
            param->TicketItemOffsetAmount = 1 + t;
        }
        if (t % 2 == 0) {
            param->SetPosItems(std::make_unique<model::TAppliedItemArray>());
            for (int n = 1; n <= 12; ++n)
                param->PeekPosItems()->Add()->ItemNum = (n * 3 + t) % 50 + 1;
        } else {
            param->SetPosItemCategories(std::make_unique<model::TPosItemCategoryArray>());
            param->PeekPosItemCategories()->Add()->PosItemCategoryCode = "0" + std::to_string(t % 5);
        }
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
        type->SupportPoint = true;
        host.AddCache(params::cachekey::CardTypes, std::move(types), -1, -1);
        // Level 3 earns by consumption: 10 per point, categories 01 and 02 by their own terms
        // under the top category 0.
        auto levels = std::make_unique<model::TVipLevelOfflineArray>();
        model::TVipLevelOffline *level = levels->Add();
        level->VipLevelOfflineId = 3;
        level->RuleId = 30;
        host.AddCache(params::cachekey::VipLevelOffices, std::move(levels), -1, -1);
        auto rules = std::make_unique<model::TVipPointRuleArray>();
        model::TVipPointRule *rule = rules->Add();
        rule->RuleId = 30;
        rule->RuleType = std::string(calc::pointrule::kConsumption);
        rule->RuleMoney = 10;
        rule->RuleValue = 1;
        for (const char *code : {"01", "02"}) {
            model::TPointRuleCategory *category = rule->GetPointRuleCategorys()->Add();
            category->PosItemCategoryCode = code;
            category->ConsumeMoney = 5;
            category->PointValue = 1;
        }
        host.AddCache(params::cachekey::VipPointRules, std::move(rules), -1, -1);
        auto categories = std::make_unique<model::TPosItemCategoryArray>();
        categories->Add()->PosItemCategoryCode = "0";
        for (int c = 0; c < 5; ++c) {
            model::TPosItemCategory *category = categories->Add();
            category->PosItemCategoryCode = "0" + std::to_string(c);
            category->ParentCategoryCode = "0";
        }
        host.AddCache(params::cachekey::PosItemCategories, std::move(categories), -1, -1);
        host.AddCache(params::cachekey::PointPolicies, MakePointPolicies(), -1, -1);
        host.RemoveCache(params::cachekey::TicketParams);
        host.AddCache(params::cachekey::TicketParams, MakeCouponParams(), -1, -1);
        for (int t = 0; t < 3; ++t) {
            model::TPosOrderDetail *coupon = order.GetPosOrderDetailArray()->Add();
            coupon->OrderDetailType = std::string(calc::linetype::kCoupon);
            coupon->OrderDetailItem = "商品券" + std::to_string(t);
            coupon->OrderDetailLotNumber = std::string(calc::couponkind::kItem);
            coupon->SetOrderDetailState(model::MakeState(calc::linestate::kSale, ""));
            coupon->OrderDetailAmount = 1;
        }
        // The points and the item coupons live; the member centre's rounding mode is read once.
        calcSession.OrderPointsPort = nullptr;
        calcSession.MemberCentrePointRulePort = [] {
            return std::make_unique<calc::TMemberCentrePointRule>(calc::TMemberCentrePointRule{"HALF_UP"});
        };
        calcSession.MaxPointMagnificationPort = [] { return 4.0; };
        cardUser.CardUserNum = 77;
        cardUser.CardUserCardType = 2;
        order.OrderCardType = 2;
        order.OrderCardUserNum = 77;
        order.CustomerId = "1";
        order.CustomerLevel = 3;
        member.CustomerId = 1;
        member.Level = 3;
        calc::RecalcPosOrder(order, true, 0);
    }
    //! The calculation core's own answers: no points, the item coupons as they stand.
    void CorePortsOnly()
    {
        calcSession.OrderPointsPort = [](const model::TPosOrder &) { return 0.0; };
        calcSession.ItemCouponValuePort = [](model::TPosOrder &, bool) { return 0.0; };
    }
    void UseIndexes(bool on)
    {
        calcSession.UseSpecialPriceIndex = on;
        calcSession.UseTimeslotIndex = on;
        calcSession.UsePointPolicyIndex = on;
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
    bench.UseIndexes(indexed);
    if (bench.order.OrderPoint < 1)
        state.SkipWithError("the order earns no points");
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

void BM_ScanCoreStep(benchmark::State &state)
{
    TMemberBench bench;
    bench.CorePortsOnly();
    calcbench::ChangeLineAndRecalc(state, bench, [](model::TPosOrderDetail &) {});
}
BENCHMARK(BM_ScanCoreStep);

void BM_ScanPlainStep(benchmark::State &state)
{
    TMemberBench bench;
    calcbench::ChangeLineAndRecalc(state, bench, [](model::TPosOrderDetail &) {});
}
BENCHMARK(BM_ScanPlainStep);

// The order's points alone, with and without the point-policy index.
void OrderPointsCase(benchmark::State &state, bool indexed)
{
    TMemberBench bench;
    bench.UseIndexes(indexed);
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::CalcOrderPoint(bench.order));
}
void BM_OrderPoints(benchmark::State &state) { OrderPointsCase(state, true); }
BENCHMARK(BM_OrderPoints);
void BM_OrderPointsNoIndex(benchmark::State &state) { OrderPointsCase(state, false); }
BENCHMARK(BM_OrderPointsNoIndex);

void ScanWithTimeslot(benchmark::State &state, bool indexed)
{
    TMemberBench bench;
    bench.UseIndexes(indexed);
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
