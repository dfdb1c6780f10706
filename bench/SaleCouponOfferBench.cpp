// The offer of a member's coupons at checkout, on a 100-line order with 200 coupons of the
// member: the branch and threshold filter and the shared coupon rules for every coupon left,
// against the baseline of the threshold spend (CalcTicketDoorsillMoney) worked out once per
// coupon in the same run. Goal: the filter and checks at most three times the baseline. The till
// session, the cache and the ports are those of the sale screen's tests.
#include "sale/SaleFixture.h"

#include "calc/coupons/CouponRules.h"
#include "params/coupons/TicketParams.h"
#include "sale/coupons/CouponRules.h"
#include "sale/coupons/MemberCouponOffer.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 100;
constexpr int kCoupons = 200;

struct TOfferBench : sale::testing::SaleTest
{
    TOfferBench()
    {
        for (int n = 1; n <= kLines; ++n)
            FreeItem(n, 2 + n * 0.5);
        PutCatalogue();
        model::TTicketParam &type = Ticket("满百券");
        type.TicketCategory = "购物抵用券";
        type.TicketValue = 10;
        type.TicketLimitMoney = 100;
        type.AllItem = true;
        PutTickets();
        Sale().PosSameItemMerge = false;
        for (int n = 1; n <= kLines; ++n)
            Enter(n);
        Model().CurrentOrder().CustomerId = "88";
        Model().CurrentOrder().OrderCardUserNum = 501;
        for (int i = 0; i < kCoupons; ++i) {
            model::TTicketSendDetail *coupon = coupons.Add();
            coupon->TicketSendDetailPrintNum = "B" + std::to_string(i);
            coupon->TicketSendDetailType = "满百券";
            coupon->TicketSendDetailValue = 10;
            coupon->TicketSendDetailUuid = "U" + std::to_string(i);
        }
        typeRef = params::FindTicketParamByName("满百券");
    }
    void TestBody() override {}
    using SaleTest::Model;
    model::TTicketSendDetailArray coupons;
    params::TicketParamPtr typeRef;
};

[[gnu::noinline]] int FilterAndCheck(TOfferBench &bench, model::TTicketSendDetailArray &offered,
                                     const sale::coupons::TCouponCheckEnv &checks)
{
    model::TPosOrder &order = bench.Model().CurrentOrder();
    sale::FilterOfferableCoupons(order, offered, 5);
    int passed = 0;
    for (int i = 0; i < offered.Count(); ++i) {
        const params::TicketParamPtr type = params::FindTicketParamByName(offered.GetItems(i)->TicketSendDetailType);
        passed += sale::coupons::CheckCouponForOrder(checks, order, *type, sale::coupons::ECouponPath::Offer)
                          == sale::coupons::ECouponVerdict::Pass
                      ? 1
                      : 0;
    }
    return passed;
}

void BM_OfferFilterAndChecks200CouponsOn100Lines(benchmark::State &state)
{
    TOfferBench bench;
    const sale::coupons::TCouponCheckEnv checks = bench.Model().CouponCheckEnv();
    for (auto _ : state) {
        state.PauseTiming();
        model::TTicketSendDetailArray offered;
        offered.Assign(&bench.coupons);
        state.ResumeTiming();
        benchmark::DoNotOptimize(FilterAndCheck(bench, offered, checks));
    }
}
BENCHMARK(BM_OfferFilterAndChecks200CouponsOn100Lines)->Unit(benchmark::kMicrosecond);

void BM_DoorsillOncePerCoupon200On100Lines(benchmark::State &state)
{
    TOfferBench bench;
    const model::TPosOrder &order = bench.Model().CurrentOrder();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kCoupons; ++i)
            sum += calc::CalcTicketDoorsillMoney(order, bench.typeRef);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DoorsillOncePerCoupon200On100Lines)->Unit(benchmark::kMicrosecond);

} // namespace
