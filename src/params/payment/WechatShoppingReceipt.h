// The WeChat shopping receipt of a printed order paid with WeChat Pay: the customer's WeChat
// shows the order with a link to its page in the merchant's mini-program. The post runs as a
// background job so that printing never waits for the network; nothing reaches the cashier,
// the outcome is only logged.
#pragma once

#include "params/payment/OnlinePayQueries.h"

#include <string>

namespace core {
class BackgroundJobs;
}

namespace params {

//! One posted receipt: the order, the payment number the payment service knows and "PAY" or
//! "REFUND". Runs once on a background worker with its own copies.
class TAllpayOnlineTicket
{
public:
    TAllpayOnlineTicket(std::string orderNo, std::string payNo, std::string orderType);

    //! Queues the post on the jobs; false when they take no job (logged by the pool).
    bool Start(core::BackgroundJobs &jobs, const OnlinePayQueries &queries) const;
    //! The post itself: every failure ends in the log.
    void Execute(const OnlinePayQueries &queries) const;

    const std::string &OrderNo() const { return m_orderNo; }
    const std::string &PayNo() const { return m_payNo; }
    const std::string &OrderType() const { return m_orderType; }

private:
    std::string m_orderNo;
    std::string m_payNo;
    std::string m_orderType;
};

//! The ticket of an order: a "微信支付" refund payment posts "REFUND" with the refunded
//! payment's number (its PaymentPaycode), a paid one "PAY" with its PaymentBillNo; an order
//! without one posts "PAY" with its pay number.
TAllpayOnlineTicket WechatShoppingTicket(const model::TPosOrder &order);

//! Decides the ticket and starts it on the jobs.
void PostWechatShoppingReceipt(core::BackgroundJobs &jobs,
                               const OnlinePayQueries &queries,
                               const model::TPosOrder &order);

} // namespace params
