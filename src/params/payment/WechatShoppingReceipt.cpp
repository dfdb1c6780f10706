/*
 * Turns an order into a small ticket of three strings and posts it to the payment service from a
 * background job. The order is read completely before the job is queued, so the worker needs only
 * the ticket and its copy of the queries.
 */
#include "params/payment/WechatShoppingReceipt.h"

#include "core/BackgroundJobs.h"
#include "core/Logging.h"
#include "services/allpay/AllpayRpcService.h"

#include <exception>
#include <utility>

namespace params {

TAllpayOnlineTicket::TAllpayOnlineTicket(std::string orderNo, std::string payNo, std::string orderType)
    : m_orderNo(std::move(orderNo))
    , m_payNo(std::move(payNo))
    , m_orderType(std::move(orderType))
{}

bool TAllpayOnlineTicket::Start(core::BackgroundJobs &jobs, const OnlinePayQueries &queries) const
{
    // The job owns copies: the order and the caller's queries may be gone when it runs.
    return jobs.Submit("微信电子小票", [ticket = *this, queries](core::JobContext &) {
        ticket.Execute(queries);
    });
}

void TAllpayOnlineTicket::Execute(const OnlinePayQueries &queries) const
{
    // The queries are called inside the try as well, so a std::exception from looking up the
    // service, app id or key is logged just like a failed post.
    try {
        queries.Allpay()->WechatShoppingReceipt(queries.AppId(), queries.Key(),
                                                queries.Services().BookCode,
                                                queries.Services().BranchNum, m_orderNo, m_payNo,
                                                m_orderType);
    } catch (const std::exception &error) {
        core::LogError(std::string("支付聚合电子小票异常[") + error.what() + "]");
    }
}

TAllpayOnlineTicket WechatShoppingTicket(const model::TPosOrder &order)
{
    std::string payNo = OrderPayNumber(order);
    std::string orderType = "PAY";
    if (const model::TPaymentArray *payments = order.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i) {
            const model::TPayment *payment = payments->GetItems(i);
            if (payment == nullptr || payment->PaymentPayBy != "微信支付")
                continue;
            // The sign of the first "微信支付" line decides: 12.50 or 0 stays "PAY" with
            // PaymentBillNo, while -12.50 becomes "REFUND" with PaymentPaycode. Later lines are
            // not looked at.
            if (payment->PaymentMoney >= 0) {
                payNo = payment->PaymentBillNo;
            } else {
                orderType = "REFUND";
                payNo = payment->PaymentPaycode;
            }
            break;
        }
    return TAllpayOnlineTicket(order.OrderNo, payNo, orderType);
}

void PostWechatShoppingReceipt(core::BackgroundJobs &jobs,
                               const OnlinePayQueries &queries,
                               const model::TPosOrder &order)
{
    // The result of Start is dropped, so the caller is not told when no job was taken.
    WechatShoppingTicket(order).Start(jobs, queries);
}

} // namespace params
