// The 200-line order of the calculation benchmarks (about 50 items, 20 weighed lines, 10 kit
// lines of three components, three coupon lines of different scopes, two payments) in a till
// session of its own, and a step that changes one line and recalculates it and its order.
#pragma once

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/SessionState.h"
#include "BenchSaleSources.h"
#include "params/sources/ParamSources.h"
#include "support/TestHost.h"
#include "model/runtime/CloneOf.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace calcbench {

using model::CloneOf;

// Sets up a till session in memory with one fully calculated order, then times work on that order.
// The constructor installs the two sessions, fills the cache with items and coupon rules, and
// builds and totals the order; the destructor takes the sessions out again. Benches must not
// overlap, since a second one would replace the sessions of the first. Of the two templates below,
// one keeps changing the same order, while the other restores its starting content before each
// run.
struct TOrderBench
{
    TOrderBench()
    {
        sources.Retail.EnableWeighItemRound = true; // the order has 20 weighed lines
        state.Book = "1001";
        state.Branch = 7;
        state.PosSettings = std::make_shared<config::TRetailPosConfig>(
            std::make_shared<config::TDeviceSettingsContext>());
        // Both sessions are in place before the first line is calculated further down. They are
        // passed by address, so this object must stay where it is while they are set.
        params::SetSession(&state);
        calc::SetCalcSession(&calcSession);
        // Member points come out as 0 for whatever order is passed, so no points calculation is
        // part of the timing.
        calcSession.OrderPointsPort = [](const model::TPosOrder &) { return 0.0; };

        // 50 items in five categories; items 41 to 50 weighed, 46 to 50 kits of three of the
        // first items.
        model::TPosItemArray items;
        for (int n = 1; n <= 50; ++n) {
            model::TPosItem *item = items.Add();
            item->ItemNum = n;
            item->ItemName = "商品" + std::to_string(n);
            // Categories run from 00 to 04. The category coupon below names 02, which holds items
            // 2, 7, 12 and so on up to 47.
            item->ItemCategoryCode = "0" + std::to_string(n % 5);
            item->ItemRegularPrice = 1.5 + n * 0.37;
            item->ItemOutTax = 0.13;
            item->ItemWeightFlag = n > 40 && n <= 45;
            item->ItemType = 1;
            item->ItemPointActived = true; // every item earns member points
            if (n > 45) {
                item->ItemType = 4;
                auto kit = std::make_unique<model::TPosItemKitArray>();
                for (int c = 1; c <= 3; ++c) {
                    model::TPosItemKit *k = kit->Add();
                    // Item 46 gets components 7, 8 and 9, and item 50 gets 1, 2 and 3. The highest
                    // is 12, from item 49, so a kit never contains a weighed item or another kit.
                    k->KitItemNum = c + n % 10;
                    k->PosItemKitAmount = c;
                }
                item->SetPOSItemKitList(std::move(kit));
            }
        }
        // The cache gets a copy because the local list is still read below to build the lines.
        host.AddCache2("FILTER", "POS_ITEM", CloneOf(items), -1, -1);

        auto tickets = std::make_unique<model::TTicketParamArray>();
        model::TTicketParam *all = tickets->Add();
        all->TicketName = "全场券";
        all->AllItem = true;
        model::TTicketParam *category = tickets->Add();
        category->TicketName = "类别券";
        category->SetPosItemCategories(std::make_unique<model::TPosItemCategoryArray>());
        category->PeekPosItemCategories()->Add()->PosItemCategoryCode = "02";
        model::TTicketParam *listed = tickets->Add();
        listed->TicketName = "单品券";
        listed->SetPosItems(std::make_unique<model::TAppliedItemArray>());
        // The even numbers from 2 to 40: half of the plain items, and none of the weighed ones or
        // kits.
        for (int n = 1; n <= 20; ++n)
            listed->PeekPosItems()->Add()->ItemNum = n * 2;
        host.AddCache(params::cachekey::TicketParams, std::move(tickets), -1, -1);

        // 197 item lines: 20 weighed, 10 kits, the rest plain; then the three coupons.
        auto lines = std::make_unique<model::TPosOrderDetailArray>();
        for (int i = 0; i < 197; ++i) {
            // Plain lines cycle through items 1 to 40. The two tests below cannot both hold, as
            // one needs an index ending in 3 and the other one ending in 7: index 13 becomes
            // weighed item 42, index 47 becomes kit 48.
            int num = 1 + i % 40;
            if (i % 10 == 3)
                num = 41 + (i / 10) % 5; // weighed
            if (i % 20 == 7)
                num = 46 + (i / 20) % 5; // kit
            // Works because the items were added in number order, so item n sits at index n - 1.
            const model::TPosItem &item = *items[num - 1];
            model::TPosOrderDetail *line = lines->Add();
            line->OrderDetailType = std::string(calc::linetype::kItem);
            line->ItemNum = num;
            line->OrderDetailItem = item.ItemName;
            line->SetPosItem(CloneOf(item));
            line->SetOrderDetailState(model::MakeState(calc::linestate::kSale, ""));
            line->OrderDetailPrice = item.ItemRegularPrice * 0.95;
            line->OrderDetailStdPrice = item.ItemRegularPrice;
            // Weighed amounts have three decimals, from 0.683 at index 3 to 2.583 at index 193;
            // the other lines take 1, 2 or 3 pieces.
            line->OrderDetailAmount = item.ItemWeightFlag ? 0.653 + i * 0.01 : 1 + i % 3;
            line->OrderDetailCost = item.ItemRegularPrice * 0.6;
            calc::RecalcPosOrderDetail(*line, true);
            if (item.ItemType == 4) {
                // The component rows have to be built before they can be reapportioned, and both
                // steps follow the line's own recalculation.
                calc::BuildKitDetails(*line);
                calc::ReapportionKitDetails(*line);
            }
        }
        // These names must equal the ticket names cached above.
        for (const char *name : {"全场券", "类别券", "单品券"}) {
            model::TPosOrderDetail *coupon = lines->Add();
            coupon->OrderDetailType = std::string(calc::linetype::kCoupon);
            coupon->OrderDetailItem = name;
            coupon->OrderDetailLotNumber = "现金券";
            coupon->SetOrderDetailState(model::MakeState(calc::linestate::kSale, ""));
            coupon->OrderDetailAmount = 1;
            // Coupon lines do not go through the line recalculation here, so price, money and
            // payment money are all set by hand.
            coupon->OrderDetailPrice = coupon->OrderDetailMoney =
                coupon->OrderDetailPaymentMoney = 10;
        }
        order.SetPosOrderDetailArray(std::move(lines));
        model::TPayment *cash = order.GetPaymentArray()->Add();
        cash->PaymentPayBy = "现金";
        cash->PaymentMoney = 100;
        model::TPayment *card = order.GetPaymentArray()->Add();
        card->PaymentPayBy = "储值卡";
        card->PaymentMoney = 50;
        // Totals the order once lines and payments are complete, so a benchmark starts from a
        // calculated order.
        calc::RecalcPosOrder(order, true, 0);
    }
    ~TOrderBench()
    {
        // Runs before the members are destroyed, so neither setter is left with a pointer to a
        // dead session.
        calc::SetCalcSession(nullptr);
        params::SetSession(nullptr);
    }

    testsupport::TestHost host;
    benchsupport::BenchSaleSources sources;
    config::TTenantLists lists;
    // Built from the three members above, which must therefore stay declared before it. The host
    // serves twice, as cache context and as log.
    params::TSessionState state{host, host, sources, lists};
    calc::TCalcSession calcSession;
    model::TPosOrder order;
};

// Line 100's amount changes; `reprice` may price it again before the line and the order are
// recalculated.
template <class Reprice>
void ChangeLineAndRecalc(benchmark::State &state, TOrderBench &bench, Reprice &&reprice)
{
    // Index 99 is plain item 20 with a starting amount of 1. The reference is kept for the whole
    // loop, so `reprice` may change the line but must not replace the order's line list.
    model::TPosOrderDetail &line = *(*bench.order.PeekPosOrderDetailArray())[99];
    double amount = line.OrderDetailAmount;
    for (auto _ : state) {
        // The amount runs 2, 3, 4, 5, 6, 1 and round again, so it differs from the previous pass
        // each time.
        amount = amount > 5 ? 1 : amount + 1;
        line.OrderDetailAmount = amount;
        reprice(line);
        calc::RecalcPosOrderDetail(line, true);
        calc::RecalcPosOrder(bench.order, true, 0);
        benchmark::DoNotOptimize(bench.order.OrderPaymentMoney);
    }
}

// `run` on a fresh copy of the bench's order each time; the copying is not timed.
template <class Run>
void RunOnFreshOrders(benchmark::State &state, TOrderBench &bench, Run &&run)
{
    const std::unique_ptr<model::TROComplexType> before = bench.order.Clone();
    for (auto _ : state) {
        state.PauseTiming();
        // `run` alters the order, so without this each pass would work on the result of the one
        // before.
        bench.order.Assign(before.get());
        state.ResumeTiming();
        run();
        benchmark::DoNotOptimize(bench.order.OrderPaymentMoney);
    }
}

} // namespace calcbench
