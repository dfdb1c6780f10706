// The payment channel's refund as the card screens' tests script it: the channel numbers the
// refund on the order's payment of its type before it sends it (as the aggregated service
// does), and answers with the outcome given.
#pragma once

#include "model/sales.h"
#include "params/payment/TerminalAnswer.h"

#include <string>

namespace cardstest {

inline params::TTerminalAnswer NumberedChannelRefund(model::TPosOrder &order, const std::string &payType,
                                                     services::TPeerOutcome outcome)
{
    model::TPayment *payment = order.GetPaymentArray()->Add();
    payment->PaymentPayBy = payType;
    payment->PaymentAcctNO = order.OrderNo + "A";
    params::TTerminalAnswer answer;
    answer.Outcome = outcome;
    return answer;
}

} // namespace cardstest
