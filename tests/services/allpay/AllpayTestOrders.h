// The merchant, the till and the orders the aggregated-payment tests share.
#pragma once

#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "model/sales.h"
#include "model/state.h"
#include "services/allpay/AllpayContext.h"
#include "services/allpay/RefundNumbers.h"

#include <memory>
#include <string>

namespace services::allpay::testing {

// Also written out in the parameters that VxoaSettingsNeedTheirFlag expects, so change both
// together.
inline constexpr const char *kAppId = "2021000000000777";
// Sixteen characters long; the service tests show a secret of ten being refused before a request
// is sent.
inline constexpr const char *kSecret = "fedcba9876543210";
inline constexpr const char *kRandom = "FEDCBA9876543210FEDCBA9876543210";
inline constexpr const char *kPayCode = "287654321098765432";

//! A fixed clock, a fixed random text and fresh refund numbers for each test.
struct AllpayTestTill
{
    // The context points at members of this same object, so a till must stay where it was built:
    // the context of a copy would still point at the first till's lists, clock and refund numbers.
    AllpayTestTill()
        : clock(core::EncodeDateTime(2025, 3, 11, 9, 15, 2, 0))
    {
        context.TillBookCode = "4021";
        context.TillBranchNum = 12;
        context.TenantLists = &lists;
        context.Clock = &clock;
        context.NewRandom = [] { return std::string(kRandom); };
        context.RefundNumbers = &refunds;
    }

    config::TTenantLists lists;
    core::FixedClock clock;
    TRefundNumbers refunds;
    // Declared after the members it points to, so it is destroyed before them.
    TAllpayContext context;
};

// Returns the line inside the order, so a caller can set further fields on it. Price 2.5 and
// amount 4 give a payment money of 10.
inline model::TPosOrderDetail &AddLine(
    model::TPosOrder &order, int itemNum, const std::string &name, double price, double amount = 1)
{
    model::TPosOrderDetail &line = *order.GetPosOrderDetailArray()->Add();
    line.ItemNum = itemNum;
    line.OrderDetailItem = name;
    line.OrderDetailPrice = price;
    line.OrderDetailAmount = amount;
    line.OrderDetailPaymentMoney = price * amount;
    line.GetOrderDetailState()->Code = 1;
    return line;
}

// A refund is a payment with negative money, such as -23.45 in the refund tests.
inline model::TPayment &AddPayment(model::TPosOrder &order, const std::string &payBy, double money)
{
    model::TPayment &payment = *order.GetPaymentArray()->Add();
    payment.PaymentPayBy = payBy;
    payment.PaymentMoney = money;
    return payment;
}

//! Order B77 of tenant 4021, branch 12, one line and one payment of the money.
inline std::unique_ptr<model::TPosOrder> PayOrder(double money = 12.34)
{
    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = "B77";
    order->SystemBookCode = "4021";
    order->BranchNum = 12;
    order->OrderMachine = "POS-1";
    order->OrderOperator = "张三";
    order->OrderMemo = "memo";
    // The line and the payment get the same money, so the order balances.
    AddLine(*order, 1001, "可乐", money);
    AddPayment(*order, "支付宝", money);
    return order;
}

} // namespace services::allpay::testing
