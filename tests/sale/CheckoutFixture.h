// The checkout routine's fixture over the real sale screen model, calculation and promotion
// kinds: recording payment screens (settle, cancel, hand back another order, raise at a step
// counter), a recording suspended-order count, and an order of two items.
#pragma once

#include "OrderPromotionFixture.h"
#include "SaleFixture.h"

#include "calc/promotions/OrderPromotions.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sale::testing {

inline std::unique_ptr<model::TState> StateOf(const model::TState &state)
{
    auto copy = std::make_unique<model::TState>();
    copy->Code = state.Code;
    copy->Name = state.Name;
    return copy;
}

//! Payment screens that answer as told and record what they were given.
class RecordingPayments final : public IPaymentScreens
{
public:
    enum class Answer { Settle, Cancel, AnotherOrder, Raise };
    Answer Next = Answer::Settle;
    //! The step counter an online payment raises at.
    int RaiseAtStep = 0;
    //! Cash received by a settle (the change is what exceeds the payable money).
    double Received = 0;
    std::vector<std::string> Calls;
    //! The order money and order discount the screen was handed.
    double SeenPayment = 0;
    double SeenDiscount = 0;
    std::string SeenTender = "-";
    //! Runs while the screen is open (a second press of the key).
    std::function<void()> WhileOpen;
    //! Given to the order while the screen is open (the cash screen numbers it).
    std::string NumberGiven;
    //! Edits the order while the screen is open.
    std::function<void(model::TPosOrder &)> EditWhileOpen;

    bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &order) override { return Show("cash", order); }
    bool ShowTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &tender) override
    {
        SeenTender = tender;
        return Show("touch", order);
    }
    bool PayByCardWithTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &medium) override
    {
        return Show("card:" + medium, order);
    }
    int PayOnlineWithTouchPayment(std::unique_ptr<model::TPosOrder> &order, int &step, const std::string &,
                                  const std::string &code, int) override
    {
        Calls.push_back("online:" + code);
        step = RaiseAtStep;
        if (Next == Answer::Raise)
            throw std::runtime_error("支付网关超时");
        return Show("online", order) ? 1 : 0;
    }
    void ShowChangeWindow(const model::TPosOrder &) override { Calls.push_back("change"); }
    int AskOrderEvaluation(const std::string &) override { return 5; }
    std::optional<std::string> ChooseCardStorage() override { return std::string("磁条卡"); }

private:
    bool Show(const std::string &name, std::unique_ptr<model::TPosOrder> &order)
    {
        Calls.push_back(name);
        SeenPayment = order->OrderPaymentMoney;
        SeenDiscount = order->OrderPolicyPromotionMoney;
        if (WhileOpen)
            WhileOpen();
        if (!NumberGiven.empty())
            order->OrderNo = NumberGiven;
        if (EditWhileOpen)
            EditWhileOpen(*order);
        switch (Next) {
        case Answer::Cancel:
            return false;
        case Answer::AnotherOrder: {
            auto other = model::CloneOf(*order);
            other->OrderNo = "HANDED-BACK";
            Settle(*other);
            order = std::move(other);
            return true;
        }
        default:
            Settle(*order);
            return true;
        }
    }
    void Settle(model::TPosOrder &order)
    {
        auto payments = std::make_unique<model::TPaymentArray>();
        model::TPayment *cash = payments->Add();
        cash->PaymentPayBy = "现金";
        cash->PaymentMoney = order.OrderPaymentMoney;
        cash->PaymentReceive = Received > 0 ? Received : order.OrderPaymentMoney;
        order.SetPaymentArray(std::move(payments));
        order.OrderChange = cash->PaymentReceive - order.OrderPaymentMoney;
        order.SetOrderState(StateOf(model::PosOrderStateCompleted()));
    }
};

class RecordingSuspend final : public ISuspendCount
{
public:
    int Refreshed = 0;
    void RefreshSuspendCount() override { ++Refreshed; }
};

class CheckoutTest : public SaleTest
{
protected:
    CheckoutTest()
    {
        for (const char *key : {params::cachekey::MoneyPromotions, params::cachekey::PackagePromotions,
                                params::cachekey::PresentPromotions})
            PutList(key, std::make_unique<model::TPolicyPromotionMoneyArray>());
        PutList(params::cachekey::PackagePromotions, std::make_unique<model::TPolicyPackageArray>());
        PutList(params::cachekey::PresentPromotions, std::make_unique<model::TPolicyPresentArray>());
        PutList(params::cachekey::PolicyDiscounts, std::make_unique<model::TPolicyDiscountArray>());
        Sale().PosSameItemMerge = true;
        auto crm = std::make_unique<model::TPosPersistenceParamArray>();
        crm->Add();
        PutList(params::cachekey::CrmMemberParam, std::move(crm));
        // Cash and one online tender.
        auto tenders = std::make_unique<model::TPosPaymentTypeParamArray>();
        for (const char *name : {"现金", "微信支付"}) {
            model::TPosPaymentTypeParam *t = tenders->Add();
            t->PaymentTypeName = name;
            t->POSPaymentType = t->POSOrderPaymentType = true;
        }
        PutList(params::cachekey::PosPaymentTypeParams, std::move(tenders));
        FreeItem(1, 12.50);
        FreeItem(2, 30.00);
        env.Payments = &payments;
        env.OrderPromotions = &orderPromotions;
        env.SuspendCount = &suspend;
        env.RunBroadcastCommands = [this] { ++broadcasts; };
    }
    //! An order of the two items: 2 x 12.50 + 30.00 = 55.00.
    void TwoLines()
    {
        Enter(1);
        Enter(1);
        Enter(2);
    }
    //! A real order discount in the cache: 20 % off from 50.
    void SeedOrderDiscount()
    {
        auto list = std::make_unique<model::TPolicyDiscountArray>();
        model::TPolicyDiscount *d = list->Add();
        d->PolicyDiscountNo = "D-80";
        d->PolicyDiscountType = "超额折扣";
        d->PolicyDiscountBillMoney = 50;
        d->PolicyDiscountDiscount = 0.8;
        calc::testing::RunAllMarch(d->PolicyDiscountDateFrom, d->PolicyDiscountDateTo, d->PolicyDiscountTimeFrom,
                                   d->PolicyDiscountTimeTo);
        d->PolicyDiscountMonActived = d->PolicyDiscountTuesActived = d->PolicyDiscountWedActived =
            d->PolicyDiscountThursActived = d->PolicyDiscountFridayActived = d->PolicyDiscountSatActived =
                d->PolicyDiscountSunActived = true;
        PutList(params::cachekey::PolicyDiscounts, std::move(list));
    }
    std::string Tip() { return Model().View().TipHtml; }

    RecordingPayments payments;
    calc::TOrderPromotions orderPromotions;
    RecordingSuspend suspend;
    int broadcasts = 0;
};

} // namespace sale::testing
