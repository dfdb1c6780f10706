// A stored order's card payments debited at the card systems that hold the money (the member
// centre's gift cards, the gift-card server, the farm-market and partner cards) through the
// real clients against the tenant server on loopback; debited payments stored by the real order
// service in an embedded database; the money journal in a folder of its own.
#pragma once

#include "StoredOrderFixture.h"
#include "calc/coupons/CardDebits.h"
#include "services/rpc/CardSystemRpc.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace calc::testing {

inline const std::string kCardSystemsSignKey(40, 'a');

class CardDebitsTest : public StoredOrderTest
{
protected:
    CardDebitsTest()
    {
        cards = services::rpc::CoCardSystems::Create(*callers, kCardSystemsSignKey, clock);
        order.SystemBookCode = "4020";
        order.OrderOperator = "张三";
    }

    model::TPayment &Pay(const std::string &payBy, const std::string &no, double money)
    {
        auto payment = std::make_unique<model::TPayment>();
        payment->SystemBookCode = "4020";
        payment->BranchNum = 5;
        payment->OrderNo = order.OrderNo;
        payment->PaymentNo = no;
        payment->PaymentPayBy = payBy;
        payment->PaymentMoney = money;
        payment->ShiftTableNum = 3;
        payment->ShiftTableBizday = "20260302";
        payment->PaymentMachine = "POS-5";
        model::TPayment &kept = *payment;
        order.GetPaymentArray()->Add(std::move(payment));
        return kept;
    }
    double StoredPaid(const std::string &paymentNo)
    {
        double paid = -1;
        pool->GetConnection() << "SELECT payment_paid FROM payment WHERE payment_no = :no", soci::use(paymentNo),
            soci::into(paid);
        localdb::FinishAutoStatement(pool->GetConnection(), true);
        return paid;
    }
    bool Run(bool reverse, std::vector<std::string> *givenUp = nullptr, bool recovery = false)
    {
        coupons::CardDebitContext ctx{*cards, *orders, prompt, clock, "4020", "五号店", "FRM", 9, "SHOP7", "POS9",
                                      recovery, &journal};
        return coupons::DeductGiftCardPayments(order, reverse, ctx, givenUp);
    }
    void ExpectBoxes(int count)
    {
        for (int i = 0; i < count; ++i)
            prompt.Expect(testsupport::PromptKind::SystemBox);
    }
    void FailNext(const std::string &method, int times, bool afterEffect = false)
    {
        for (int i = 0; i < times; ++i) {
            fakecenter::TenantFault fault;
            fault.Message = "卡系统繁忙";
            fault.AfterEffect = afterEffect;
            server.PlanFault(method, fault);
        }
    }

    std::unique_ptr<services::rpc::ICardSystems> cards;
    testsupport::TempDir programDir;
    params::TMoneyJournal journal{programDir.Path()};
};

} // namespace calc::testing
