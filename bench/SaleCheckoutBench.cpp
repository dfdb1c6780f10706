// The sale screen's checkout of a 300-line cash order up to the hand-off to the cash screen
// (the checks, the recalculation, the kit lines, the saved copy, the order-level promotion
// kinds, the coupon settlement check) against the baseline, one deep copy of the same order and
// one RecalcPosOrder of it. The cash screen takes the order itself, so the hand-off costs no
// copy of its own.
// The order is restored from its prepared copy outside the timed part; the port that takes the
// hand-off ends the routine there.
#include "CalcOrderBench.h"
#include "calc/promotions/OrderPromotions.h"
#include "params/items/ItemCache.h"
#include "sale/SaleScreenModel.h"
#include "support/ScriptedPrompt.h"

#include <stdexcept>

namespace {

struct THandOff
{
};

//! Ends the checkout at the hand-off to the cash screen.
class HandOffScreens final : public sale::IPaymentScreens
{
public:
    bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &) override { throw THandOff{}; }
    bool ShowTouchPayment(std::unique_ptr<model::TPosOrder> &, const std::string &) override { throw THandOff{}; }
    bool PayByCardWithTouchPayment(std::unique_ptr<model::TPosOrder> &, const std::string &) override
    {
        throw THandOff{};
    }
    int PayOnlineWithTouchPayment(std::unique_ptr<model::TPosOrder> &, int &, const std::string &,
                                  const std::string &, int) override
    {
        throw THandOff{};
    }
    void ShowChangeWindow(const model::TPosOrder &) override {}
    int AskOrderEvaluation(const std::string &) override { return 0; }
    std::optional<std::string> ChooseCardStorage() override { return std::nullopt; }
};

struct TCheckoutBench
{
    TCheckoutBench()
    {
        // 300 item lines: the bench order's lines without its coupons and payments, and its
        // first hundred item lines again.
        model::TPosOrderDetailArray &lines = *bench.order.GetPosOrderDetailArray();
        while (lines.Count() > 0 && lines.GetItems(lines.Count() - 1)->OrderDetailType != calc::linetype::kItem)
            lines.Delete(lines.Count() - 1);
        for (int i = 0; lines.Count() < 300; ++i)
            lines.Add(model::CloneOf(*lines.GetItems(i)));
        bench.order.SetPaymentArray(std::make_unique<model::TPaymentArray>());
        bench.order.StorehouseNum = 1;
        calc::RecalcPosOrder(bench.order, true, 0);

        // The lists the screen and the promotion kinds read, empty.
        auto put = [this](const char *key, std::unique_ptr<model::TROArray> list) {
            bench.host.RemoveCache(key);
            bench.host.AddCache(key, std::move(list), -1, -1);
        };
        put(params::cachekey::PosMachineItems, std::make_unique<model::TPosItemArray>());
        put(params::cachekey::ItemSpecs, std::make_unique<model::TItemSpecArray>());
        put(params::cachekey::QuantityPromotions, std::make_unique<model::TPolicyPromotionQuantityArray>());
        put(params::cachekey::TimeslotPromotions, std::make_unique<model::TPolicyTimeslotArray>());
        put(params::cachekey::MoneyPromotions, std::make_unique<model::TPolicyPromotionMoneyArray>());
        put(params::cachekey::PackagePromotions, std::make_unique<model::TPolicyPackageArray>());
        put(params::cachekey::PresentPromotions, std::make_unique<model::TPolicyPresentArray>());
        put(params::cachekey::PolicyDiscounts, std::make_unique<model::TPolicyDiscountArray>());
        put(params::cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>());
        put(params::cachekey::CardTypes, std::make_unique<model::TCardTypeArray>());
        auto tenders = std::make_unique<model::TPosPaymentTypeParamArray>();
        model::TPosPaymentTypeParam *cash = tenders->Add();
        cash->PaymentTypeName = "现金";
        cash->POSPaymentType = cash->POSOrderPaymentType = true;
        put(params::cachekey::PosPaymentTypeParams, std::move(tenders));
        auto crm = std::make_unique<model::TPosPersistenceParamArray>();
        crm->Add();
        put(params::cachekey::CrmMemberParam, std::move(crm));

        env.Session = &bench.state;
        env.Prompt = &prompt;
        env.Payments = &screens;
        env.OrderPromotions = &promotions;
        model = std::make_unique<sale::TSaleScreenModel>(env);
        model::TPosMachine machine;
        machine.StorehouseNum = 1;
        model->SetPosMachine(machine);
        model->CanSell = true;
    }

    calcbench::TOrderBench bench;
    testsupport::ScriptedPrompt prompt;
    HandOffScreens screens;
    calc::TOrderPromotions promotions;
    sale::TSaleEnv env;
    std::unique_ptr<sale::TSaleScreenModel> model;
};

TCheckoutBench &Bench()
{
    static TCheckoutBench bench;
    return bench;
}

void BM_RecalcPosOrder(benchmark::State &state)
{
    TCheckoutBench &b = Bench();
    for (auto _ : state) {
        calc::RecalcPosOrder(b.bench.order, true, 0);
        benchmark::DoNotOptimize(b.bench.order.OrderPaymentMoney);
    }
}
BENCHMARK(BM_RecalcPosOrder);

void BM_CheckoutToCashScreen(benchmark::State &state)
{
    TCheckoutBench &b = Bench();
    int handOffs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.model->ReplaceCurrentOrder(model::CloneOf(b.bench.order));
        state.ResumeTiming();
        try {
            b.model->Checkout(1);
        } catch (const THandOff &) {
            ++handOffs;
        }
    }
    if (handOffs != static_cast<int>(state.iterations()))
        state.SkipWithError("the checkout stopped before the cash screen");
}
BENCHMARK(BM_CheckoutToCashScreen);

//! The baseline: one deep copy of the order and one recalculation.
void BM_CopyAndRecalc(benchmark::State &state)
{
    TCheckoutBench &b = Bench();
    for (auto _ : state) {
        benchmark::DoNotOptimize(model::CloneOf(b.bench.order));
        calc::RecalcPosOrder(b.bench.order, true, 0);
        benchmark::DoNotOptimize(b.bench.order.OrderPaymentMoney);
    }
}
BENCHMARK(BM_CopyAndRecalc);

//! The deep copy the checkout saves of the order, on its own.
void BM_SavedCopy(benchmark::State &state)
{
    TCheckoutBench &b = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(model::CloneOf(b.bench.order));
}
BENCHMARK(BM_SavedCopy);

} // namespace
