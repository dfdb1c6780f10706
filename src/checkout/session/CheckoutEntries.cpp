/*
 * Forwards each request of the sale screen to a replaceable callable held in m_roads, and answers
 * with a refusal when that callable is empty. The callable is tested at each call, so one filled
 * in later through Roads() takes effect without a new object. Arguments passed by reference reach
 * the callable unchanged, which lets it fill or replace the caller's objects. The partner refunds
 * go through a plain pointer instead, and one shared refund callable serves both the shown and the
 * silent refund.
 */
#include "checkout/session/CheckoutEntries.h"

#include "checkout/ports/IPartnerRefunds.h"
#include "checkout/refund/RefundRoute.h"
#include "model/sales.h"

#include <utility>

namespace checkout {

CheckoutEntries::CheckoutEntries(CheckoutEntryRoads roads)
    : m_roads(std::move(roads))
{}

// The tests run left to right and stop at the first failure: a null order never reaches the
// payment screen, and an empty std::function is never called, which would throw
// std::bad_function_call.
bool CheckoutEntries::ShowTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &startTender)
{
    return order && m_roads.TouchPayment && m_roads.TouchPayment(order, startTender);
}

bool CheckoutEntries::ShowCouponItemInputForm()
{
    return m_roads.CouponItemInput && m_roads.CouponItemInput();
}

bool CheckoutEntries::ShowOtherInOutForm()
{
    return m_roads.OtherInOut && m_roads.OtherInOut();
}

bool CheckoutEntries::ShowFindPosHistory(std::unique_ptr<model::TPosOrder> &order, int &kind, std::string &orderNo)
{
    // Cleared before the road is tested, so a false answer from an unfilled road leaves the caller
    // with no order rather than the one it passed in.
    order.reset();
    return m_roads.FindPosHistory && m_roads.FindPosHistory(order, kind, orderNo);
}

bool CheckoutEntries::ShowCashPayment(std::unique_ptr<model::TPosOrder> &order)
{
    return order && m_roads.CashPayment && m_roads.CashPayment(order);
}

void CheckoutEntries::ShowChangeWindow(const model::TPosOrder &order)
{
    if (m_roads.ChangeWindow)
        m_roads.ChangeWindow(order);
}

// An unfilled road has to give an int, so it answers the same value as a cashier who cancels;
// callers need no separate case.
int CheckoutEntries::AskOrderEvaluation(const std::string &text)
{
    return m_roads.Evaluation ? m_roads.Evaluation(text) : EvaluationCancelled;
}

bool CheckoutEntries::RecoverAbnormalOrder(model::TPosOrder &order,
                                           bool showDialogs,
                                           const std::string &appealNo,
                                           bool paymentFlag)
{
    return m_roads.Recovery && m_roads.Recovery(order, showDialogs, appealNo, paymentFlag);
}

bool CheckoutEntries::InputOnlinePayCode(std::string &code,
                                         std::string &payTypeName,
                                         bool checkMemberPay,
                                         bool acceptDeviceCodes,
                                         double amount)
{
    return m_roads.PayCode && m_roads.PayCode(code, payTypeName, checkMemberPay, acceptDeviceCodes, amount);
}

bool CheckoutEntries::ShowBankInputForDeposit(model::TCardDeposit &deposit)
{
    return m_roads.BankInput && m_roads.BankInput(deposit);
}

bool CheckoutEntries::CreateCustomerScanCode(model::TPosOrder &order, const std::string &payTypeName)
{
    return m_roads.CustomerScanCode && m_roads.CustomerScanCode(order, payTypeName);
}

// Takes ownership of the order: with a road filled, order and callback are both moved on and the
// road becomes responsible for calling done. Without one, the order is destroyed when this method
// returns.
bool CheckoutEntries::PayPseudoOrderOnline(std::unique_ptr<model::TPosOrder> order,
                                           const std::string &payTypeName,
                                           std::function<void(TPseudoPayResult)> done)
{
    if (m_roads.PseudoOrderPay)
        return m_roads.PseudoOrderPay(std::move(order), payTypeName, std::move(done));
    // The refusal also goes through the callback, before this method returns, so a caller that
    // waits only for done is not left hanging. The callback is called untested and must not be
    // empty.
    TPseudoPayResult refused;
    refused.Code = refused.Message = "在线支付尚未接入";
    done(std::move(refused));
    return false;
}

int CheckoutEntries::PayOnlineWithTouchPayment(std::unique_ptr<model::TPosOrder> &order,
                                               int &step,
                                               const std::string &payType,
                                               const std::string &payCode,
                                               bool fromSaleScreen)
{
    // This road answers an int, not a bool, so an unfilled one is reported as 2, with order and
    // step left as they were.
    if (!m_roads.OnlineSettlement)
        return 2;
    return m_roads.OnlineSettlement(order, step, payType, payCode, fromSaleScreen);
}

services::TPeerOutcome CheckoutEntries::ShowChulianDepositPay(model::TCardDeposit &deposit,
                                                              const TTerminalCallStarting &starting)
{
    // When refused here, neither the deposit nor the starting callback is touched.
    return m_roads.ChulianDeposit ? m_roads.ChulianDeposit(deposit, starting) : services::TPeerOutcome::Refused("");
}

bool CheckoutEntries::PayByCardWithTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &medium)
{
    return order && m_roads.CardSettlement && m_roads.CardSettlement(order, medium);
}

std::optional<std::string> CheckoutEntries::ChooseCardStorage()
{
    // An empty optional stands for no choice made, which keeps it distinct from a chosen medium
    // whose text is empty.
    return m_roads.CardStorage ? m_roads.CardStorage() : std::nullopt;
}

bool CheckoutEntries::ShowRefund(const model::TPosOrder &original,
                                 model::TPosOrder &refund,
                                 const model::TPosOrderDetailArray *couponLines,
                                 bool returnCoupons)
{
    // The road needs somewhere to write the card refund state, but this interface does not hand it
    // on; a caller that needs it uses RunRefund.
    int cardRefundState = 0;
    return m_roads.Refund && m_roads.Refund(original, refund, couponLines, returnCoupons, true, cardRefundState);
}

bool CheckoutEntries::RunRefund(const model::TPosOrder &original,
                                model::TPosOrder &refund,
                                const model::TPosOrderDetailArray *couponLines,
                                int &cardRefundState,
                                bool returnCoupons)
{
    // Set before the road is tested, so the caller reads 0 and not a leftover value when no refund
    // road is filled.
    cardRefundState = 0;
    return m_roads.Refund && m_roads.Refund(original, refund, couponLines, returnCoupons, false, cardRefundState);
}

bool CheckoutEntries::CanRefundToOriginal(const model::TPosOrder &original, const model::TPosOrder &refund)
{
    // The namespace is required: an unqualified name would find this method first and call itself
    // without end.
    return checkout::CanRefundToOriginal(original, refund);
}

// With no partner refunds set, the answer is false and message keeps whatever the caller had in
// it; the two refunds below behave the same way.
bool CheckoutEntries::RefundRwMemberPayment(model::TPayment &payment, std::string &message)
{
    return m_roads.PartnerRefunds
           && m_roads.PartnerRefunds->RefundRwMemberPayment(payment, message);
}

bool CheckoutEntries::RefundQxnMealCardPayment(model::TPayment &payment, std::string &message)
{
    return m_roads.PartnerRefunds
           && m_roads.PartnerRefunds->RefundQxnMealCardPayment(payment, message);
}

bool CheckoutEntries::RefundQelPayment(const std::string &billNo,
                                       model::TPayment &payment,
                                       std::string &message)
{
    return m_roads.PartnerRefunds
           && m_roads.PartnerRefunds->RefundQelPayment(billNo, payment, message);
}

} // namespace checkout
