// The checkout's promotion pass on the 200-line order of the calculation benchmark (about 50
// items, weighed and kit lines, a card member) under 500 active promotions: 200 special
// prices, 60 over-quantity prices (10 of them range-even), 60 time slots, 50 packages of item,
// category and whole-store scope, 40 money rewards, 30 order discounts and 60 presents. One
// pass: the money reward, the over-quantity prices, the packages, the order discounts and the
// buy-N presents, with choosers that answer at once, ending in the order's recalculation: goal
// under 1 ms. The order is restored from its prepared copy outside the timed part; the restore
// is measured on its own. Also: the pass with the indexes off, and the plain sum of the lines'
// payment money as the baseline.
#include "CalcOrderBench.h"
#include "calc/AtOnceChoosers.h"
#include "calc/BenchPromotionLists.h"
#include "calc/promotions/OrderPromotions.h"
#include "calc/promotions/PromotionChoosers.h"
#include "core/TDateTime.h"

#include <random>

namespace {

// The models keep their weekdays as seven separate flags with differing names, so the caller
// passes pointers to them; their order is irrelevant because all are set. The start time is not
// touched and keeps the model's default. After the end of 2035 the promotions would be out of date
// and the benchmark would no longer measure active ones.
void RunsAlways(core::TDateTime &from, core::TDateTime &to, core::TDateTime &timeTo, bool *days[7])
{
    from = core::EncodeDate(2020, 1, 1);
    to = core::EncodeDate(2035, 12, 31);
    timeTo = core::EncodeTime(23, 59, 59, 0);
    for (int d = 0; d < 7; ++d)
        *days[d] = true;
}

// The builders share one generator with a fixed seed, so the lists are the same in every run but
// depend on the order in which the builders are called. An extra Pick in one builder shifts the
// numbers of those called after it, and timings from before and after such a change no longer
// compare like with like.
struct TLists
{
    std::mt19937 random{65};
    // Gives 0 to n - 1, so n must be above zero. The plain remainder is used with mt19937, whose
    // sequence the standard fixes; the results of the standard distributions may differ between
    // libraries.
    int Pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    std::unique_ptr<model::TPolicyPromotionQuantityArray> Quantities()
    {
        auto list = calc::benchlists::MakeQuantityPromotions();
        // These 20 come on top of the shared list; the first ten are of the range-even type.
        for (int p = 0; p < 20; ++p) {
            model::TPolicyPromotionQuantity *q = list->Add();
            q->PromotionQuantityNo = "QE" + std::to_string(p);
            q->PromotionQuantityType = p < 10 ? "范围偶数特价" : "单品超量特价";
            bool *days[] = {&q->PromotionQuantityMonActived, &q->PromotionQuantityTuesActived,
                            &q->PromotionQuantityWedActived, &q->PromotionQuantityThursActived,
                            &q->PromotionQuantityFridayActived, &q->PromotionQuantitySatActived,
                            &q->PromotionQuantitySunActived};
            RunsAlways(q->PromotionQuantityDateFrom, q->PromotionQuantityDateTo, q->PromotionQuantityTimeTo, days);
            for (int d = 0; d < 6; ++d) {
                auto *detail = q->GetPromotionQuantityDetailArray()->Add();
                detail->PromotionQuantityNo = q->PromotionQuantityNo;
                detail->PromotionQuantityDetailNum = d + 1;
                // Items are drawn independently, so one promotion can name the same item twice.
                detail->ItemNum = 1 + Pick(300);
                detail->PromotionQuantityDetailMinAmount = 2;
                // Prices run from 1 to 5.5 in steps of 0.5: a draw of 9 gives 1 + 4.5.
                detail->PromotionQuantityDetailSpecialPrice = 1 + Pick(10) * 0.5;
            }
        }
        return list;
    }
    std::unique_ptr<model::TPolicyPackageArray> Packages()
    {
        auto list = std::make_unique<model::TPolicyPackageArray>();
        for (int p = 0; p < 50; ++p) {
            model::TPolicyPackage *k = list->Add();
            k->PolicyPackageNo = "K" + std::to_string(p);
            bool *days[] = {&k->PolicyPackageMonActived, &k->PolicyPackageTuesActived, &k->PolicyPackageWedActived,
                            &k->PolicyPackageThursActived, &k->PolicyPackageFridayActived, &k->PolicyPackageSatActived,
                            &k->PolicyPackageSunActived};
            RunsAlways(k->PolicyPackageDateFrom, k->PolicyPackageDateTo, k->PolicyPackageTimeTo, days);
            // The test for 9 has to come first, because 9 % 5 is 4 as well. Of the 50 packages, 5
            // become WHOLE (9, 19 and so on), 5 CATEGORY (4, 14 and so on) and 40 ITEM.
            k->PolicyPackageAssignedType = p % 10 == 9 ? "WHOLE" : p % 5 == 4 ? "CATEGORY" : "ITEM";
            // Set whatever the scope. The CATEGORY packages have p ending in 4, so they all get
            // code 94.
            k->PolicyPackageAssignedCategory = "9" + std::to_string(p % 10);
            k->PolicyPackageChooseAmount = 2 + Pick(3);
            k->PolicyPackagePaymentMoney = 5 + Pick(20);
            k->PolicyPackageType = p % 7 == 6 ? "PACKAGE_MONEY" : "";
            k->PolicyPackageCardOnly = p % 9 == 0;
            // The whole-store packages are for members of a level nobody has.
            if (k->PolicyPackageAssignedType == "WHOLE") {
                // Overrides the p % 9 rule above: package 19 would otherwise be open to customers
                // without a card. The bench's order has customer level 3, which does not match 99.
                k->PolicyPackageCardOnly = true;
                k->PolicyPackageLevelIds = "99";
            }
            for (int d = 0; d < 8; ++d) {
                auto *detail = k->GetPolicyPackageDetails()->Add();
                detail->PolicyPackageNo = k->PolicyPackageNo;
                detail->PolicyPackageDetailNum = d + 1;
                detail->ItemNum = 1 + Pick(600);
            }
        }
        return list;
    }
    std::unique_ptr<model::TPolicyPromotionMoneyArray> Rewards()
    {
        auto list = std::make_unique<model::TPolicyPromotionMoneyArray>();
        for (int p = 0; p < 40; ++p) {
            model::TPolicyPromotionMoney *r = list->Add();
            r->PromotionMoneyNo = "M" + std::to_string(p);
            bool *days[] = {&r->PromotionMoneyMonActived, &r->PromotionMoneyTuesActived, &r->PromotionMoneyWedActived,
                            &r->PromotionMoneyThursActived, &r->PromotionMoneyFriDayActived,
                            &r->PromotionMoneySatActived, &r->PromotionMoneySunActived};
            RunsAlways(r->PromotionMoneyDateFrom, r->PromotionMoneyDateTo, r->PromotionMoneyTimeTo, days);
            // Gives ten whole-store, ten category and twenty item rewards. The last one, p = 39,
            // has remainder 3 and so is an item reward: its threshold of 100 concerns its drawn
            // items.
            r->PromotionMoneyAssignedType = p % 4 == 0 ? "全场" : p % 4 == 1 ? "指定类别" : "指定商品";
            r->PromotionMoneyAssignedCategory = "0" + std::to_string(p % 5);
            for (int i = 0; i < 10; ++i)
                r->GetPosItemArray()->Add()->ItemNum = 1 + Pick(600);
            // Most thresholds are out of reach; the last reward is taken.
            r->PromotionMoneyBillMoney = p == 39 ? 100 : 100000;
            auto *detail = r->GetPromotionMoneyDetailArray()->Add();
            detail->PromotionMoneyNo = r->PromotionMoneyNo;
            detail->PromotionMoneyDetailNum = 1;
            // Reward items are drawn from 1 to 40, a narrower range than the 600 used for the
            // qualifying items above.
            detail->ItemNum = 1 + Pick(40);
            detail->PromotionMoneyDetailSpecialPrice = 1;
            detail->PromotionMoneyDetailAmountLimit = 1;
        }
        return list;
    }
    std::unique_ptr<model::TPolicyDiscountArray> Discounts()
    {
        auto list = std::make_unique<model::TPolicyDiscountArray>();
        for (int p = 0; p < 30; ++p) {
            model::TPolicyDiscount *d = list->Add();
            d->PolicyDiscountNo = "D" + std::to_string(p);
            bool *days[] = {&d->PolicyDiscountMonActived, &d->PolicyDiscountTuesActived, &d->PolicyDiscountWedActived,
                            &d->PolicyDiscountThursActived, &d->PolicyDiscountFridayActived,
                            &d->PolicyDiscountSatActived, &d->PolicyDiscountSunActived};
            RunsAlways(d->PolicyDiscountDateFrom, d->PolicyDiscountDateTo, d->PolicyDiscountTimeTo, days);
            // Ten discounts of each type, interleaved through the list.
            d->PolicyDiscountType = p % 3 == 0 ? "超额折扣" : p % 3 == 1 ? "阶梯超额减免" : "满额减免";
            d->PolicyDiscountAssignedType = "指定商品";
            for (int i = 0; i < 6; ++i) {
                auto *detail = d->GetPolicyDiscountDetailArray()->Add();
                detail->ItemNum = 1 + Pick(600);
            }
            d->PolicyDiscountBillMoney = 50 + Pick(100);
            // Rate, money amount and ladder step are filled in for every discount whatever its
            // type, so changing how the types are dealt out needs no change here.
            d->PolicyDiscountDiscount = 0.9;
            d->PolicyDiscountDiscountMoney = 5;
            auto *step = d->GetLadderArray()->Add();
            step->ConsumeMoney = 100;
            step->DiscountMoney = 5;
        }
        return list;
    }
    std::unique_ptr<model::TPolicyPresentArray> Presents()
    {
        auto list = std::make_unique<model::TPolicyPresentArray>();
        // Indexed by p % 4, which gives 15 presents of each type, the empty one included.
        const char *types[] = {"", "买1赠1", "买1赠N", "买N赠1"};
        for (int p = 0; p < 60; ++p) {
            model::TPolicyPresent *g = list->Add();
            g->PolicyPresentNo = "G" + std::to_string(p);
            bool *days[] = {&g->PolicyPresentMonActived, &g->PolicyPresentTuesActived, &g->PolicyPresentWedActived,
                            &g->PolicyPresentThursActived, &g->PolicyPresentFridayActived,
                            &g->PolicyPresentSatActived, &g->PolicyPresentSunActived};
            RunsAlways(g->PolicyPresentDateFrom, g->PolicyPresentDateTo, g->PolicyPresentTimeTo, days);
            g->PolicyPresentType = types[p % 4];
            g->ItemNum = 1 + Pick(600);
            // The sale amount lies between 2 and 61.
            g->PolicyPresentSaleAmount = 2 + Pick(60);
            for (int b = 0; b < 4; ++b) {
                auto *buy = g->GetPolicyPresentBuyDetailArray()->Add();
                buy->PolicyPresentNo = g->PolicyPresentNo;
                buy->ItemNum = 1 + Pick(600);
                buy->ItemCount = 1;
            }
            auto *detail = g->GetPolicyPresentDetailArray()->Add();
            detail->PolicyPresentNo = g->PolicyPresentNo;
            detail->PolicyPresentDetailNum = 1;
            detail->ItemNum = 1 + Pick(40);
        }
        return list;
    }
};

// Puts the promotion lists, the card setup and the choosers on top of the shared order bench. Each
// benchmark function builds its own, outside its timed loop.
struct TCheckoutBench : calcbench::TOrderBench
{
    TCheckoutBench()
    {
        TLists made;
        auto specials = calc::benchlists::MakeSpecialPrices();
        // Trims from the end, so the first 200 special prices stay in their order. A shorter list
        // would be left as it is.
        while (specials->Count() > 200)
            specials->Delete(specials->Count() - 1);
        // The list's ownership moves into the call, so specials must not be used after this line.
        host.AddCache(params::cachekey::PromotionSpecialPrices, std::move(specials), -1, -1);
        host.AddCache(params::cachekey::QuantityPromotions, made.Quantities(), -1, -1);
        host.AddCache(params::cachekey::TimeslotPromotions, std::make_unique<model::TPolicyTimeslotArray>(), -1, -1);
        host.AddCache(params::cachekey::PackagePromotions, made.Packages(), -1, -1);
        host.AddCache(params::cachekey::MoneyPromotions, made.Rewards(), -1, -1);
        host.AddCache(params::cachekey::PolicyDiscounts, made.Discounts(), -1, -1);
        host.AddCache(params::cachekey::PresentPromotions, made.Presents(), -1, -1);
        auto card = std::make_unique<model::TCardParameterArray>();
        card->Add()->CardConsumeDiscountType = "储值卡类型";
        host.AddCache(params::cachekey::CardParameter, std::move(card), -1, -1);
        auto types = std::make_unique<model::TCardTypeArray>();
        // The code has to equal the order's OrderCardType set below, so that the order's card type
        // can be found in this list.
        types->Add()->CardTypeCode = 2;
        host.AddCache(params::cachekey::CardTypes, std::move(types), -1, -1);
        host.AddCache(params::cachekey::VipLevelOffices, std::make_unique<model::TVipLevelOfflineArray>(), -1, -1);
        // The member is declared further down but has its initializer run before the constructor
        // body, so it is not null here. One object serves both choices.
        calcSession.RewardChooser = chooser;
        calcSession.PresentChooser = chooser;
        order.OrderCardType = 2;
        order.OrderCardUserNum = 77;
        order.CustomerId = "1";
        order.CustomerLevel = 3;
    }
    std::shared_ptr<calc::testing::AtOnceChooser> chooser = std::make_shared<calc::testing::AtOnceChooser>();
    calc::TOrderPromotions promotions;
};

void BM_SumPaymentMoneyBaseline(benchmark::State &state)
{
    TCheckoutBench bench;
    // Peek gives read access to the order's own lines, so the sum works on live data without a
    // copy.
    const model::TPosOrderDetailArray &lines = *bench.order.PeekPosOrderDetailArray();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < lines.Count(); ++i)
            sum += lines[i]->OrderDetailPaymentMoney;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SumPaymentMoneyBaseline);

void BM_RestoreOrderCopy(benchmark::State &state)
{
    TCheckoutBench bench;
    // Clone returns the base type, which is also what Assign takes, so no cast is needed.
    const std::unique_ptr<model::TROComplexType> before = bench.order.Clone();
    for (auto _ : state) {
        // The order still equals its copy here, so this times overwriting an order with equal
        // content. After a checkout pass the order may hold other lines, and its restore can cost
        // differently.
        bench.order.Assign(before.get());
        benchmark::DoNotOptimize(bench.order.OrderPaymentMoney);
    }
}
BENCHMARK(BM_RestoreOrderCopy)->Unit(benchmark::kMicrosecond);

void CheckoutPass(benchmark::State &state, bool indexed)
{
    TCheckoutBench bench;
    // Both switches are set before the first pass, so one run never mixes indexed and plain
    // look-ups.
    bench.calcSession.UsePromotionIndexes = indexed;
    bench.calcSession.UseSpecialPriceIndex = indexed;
    int lines = 0;
    calcbench::RunOnFreshOrders(state, bench, [&] {
        calc::ApplyCheckoutPromotions(bench.promotions, bench.order, bench.order.OrderCardType);
        // Overwritten by each pass, so the counter reports the last one. As every pass starts from
        // the same restored order, the value should not vary between iterations; a difference
        // between the indexed and the plain benchmark would mean that they did different work.
        lines = calc::LineCount(bench.order);
    });
    state.counters["lines_after"] = lines;
}
void BM_CheckoutPromotions(benchmark::State &state) { CheckoutPass(state, true); }
BENCHMARK(BM_CheckoutPromotions)->Unit(benchmark::kMicrosecond);
void BM_CheckoutPromotionsNoIndex(benchmark::State &state) { CheckoutPass(state, false); }
BENCHMARK(BM_CheckoutPromotionsNoIndex)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Each kind of the pass on its own (indexes on), to show where the pass spends its time.
void BM_CheckoutKind(benchmark::State &state)
{
    // The index switches are left as the session has them by default.
    TCheckoutBench bench;
    const int kind = static_cast<int>(state.range(0));
    // Each kind meets the restored order, while in the full pass a later kind sees what the
    // earlier ones changed. The single times therefore need not add up to the time of the whole
    // pass.
    calcbench::RunOnFreshOrders(state, bench, [&] {
        switch (kind) {
        case 0: bench.promotions.ApplyMoneyReward(bench.order, bench.order.OrderCardType); break;
        case 1: bench.promotions.ApplyPolicyQuantity(bench.order); break;
        case 2: bench.promotions.ApplyPackagePromotions(bench.order); break;
        case 3: bench.promotions.ApplyPolicyDiscount(bench.order); break;
        case 4: bench.promotions.ApplyBuyNPresentsOfOrder(bench.order, false); break;
        // Number 5 ends here: the recalculation alone, as a measure of what the kinds that end in
        // one spend on it.
        default: calc::RecalcPosOrder(bench.order, true, 0); break;
        }
    });
}
// Both bounds are included, giving six runs. A new kind needs its own case and a higher upper
// bound, otherwise its number falls into the default.
BENCHMARK(BM_CheckoutKind)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace
