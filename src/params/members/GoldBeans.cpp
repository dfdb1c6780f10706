#include "params/members/GoldBeans.h"

#include "core/Exception.h"
#include "params/session/SessionState.h"

#include <string>

namespace params {

namespace {

std::string GoldBeanUserCode()
{
    const auto user = Session().ActiveUser();
    return user ? user->AppUserCode : std::string();
}

//! The till's branch and user of a bean movement on the order's business day.
void FillShopKeys(services::rpc::TJdShopKeys &keys, const model::TPosOrder &order, const std::string &buyerId)
{
    keys.BuyerId = buyerId;
    keys.ShopName = Session().BranchName();
    keys.ShopCode = Session().BranchNum();
    keys.UserCode = GoldBeanUserCode();
    keys.ShiftTableBizDay = order.ShiftTableBizDay;
}

std::string BookOf(const model::TPosOrder &order)
{
    return order.SystemBookCode.empty() ? Session().BookCode() : order.SystemBookCode;
}

} // namespace

void PayByJinDou(services::rpc::IGiftRpcService &gift, const model::TPosOrder &order, const std::string &buyerId,
                 std::string &result, double amount)
{
    services::rpc::TJdCardPayResponse payment;
    payment.PayIntegral = amount;
    FillShopKeys(payment, order, buyerId);
    payment.OrderId = order.OrderNo;
    try {
        gift.PayJinDou(BookOf(order), payment, result);
    } catch (const std::exception &e) {
        throw core::Exception(e.what());
    }
}

void RefundJinDou(services::rpc::IGiftRpcService &gift, const model::TPosOrder &order, const std::string &buyerId,
                  const std::string &refundedSaleId, std::string &result, double amount)
{
    services::rpc::TJdCardRefundResponse refund;
    refund.ChangeIntegral = amount;
    FillShopKeys(refund, order, buyerId);
    refund.OrderId = refundedSaleId;
    refund.ReturnNo = order.OrderNo;
    // raised as the call raised it: its kind tells a refusal from a reply that never came
    gift.RefundJinDou(BookOf(order), refund, result);
}

void PayJdBeans(services::rpc::IGiftRpcService &gift, services::IPOSOrderService &orders, model::TPosOrder &order)
{
    model::TPaymentArray *payments = order.GetPaymentArray();
    for (int i = 0; i < payments->Count(); ++i) {
        model::TPayment &payment = *payments->GetItems(i);
        if (payment.PaymentPayBy != "金豆" || payment.PaymentBalance <= 0.0001)
            continue;
        std::string bill;
        PayByJinDou(gift, order, payment.PaymentAcctNO, bill, payment.PaymentPoint);
        payment.PaymentBillNo = bill;
        // the balance is what is still to take: a repeat after this finds nothing to pay
        payment.PaymentBalance = 0;
        orders.UpdatePayment(&payment);
    }
}

std::unique_ptr<services::rpc::TVqbPointResponse> QueryVqdQualifications(services::rpc::IGiftRpcService &gift,
                                                                         const model::TPosOrder &order,
                                                                         const std::string &customerId, double amount)
{
    model::TVqdPointRequest request;
    request.CustomerId = customerId;
    request.Money = amount;
    request.ShiftBizDay = order.ShiftTableBizDay;
    return gift.Qualifications(BookOf(order), request);
}

} // namespace params
