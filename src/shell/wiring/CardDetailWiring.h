// The member detail screen's undos in the running till: the card journal's resolver of the
// point-exchange undos over the till's member-centre and business-server clients, and the
// deposit refund's online channel.
#pragma once

#include "cards/detail/DepositRefundRun.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/payment/TerminalAnswer.h"

#include <functional>
#include <string>

namespace services::allpay {
class TRefundNumbers;
}

namespace shell {

//! The online channel's refund (operation 50) of a pseudo order under the refund number its
//! caller drew and journaled before the call (the member detail screen's deposit refund, the
//! point exchange's undo): refunded, refused, or unknown when the channel could not learn the
//! result; an unknown outcome is kept by the caller's journal entry alone.
params::TTerminalAnswer RefundOnlineUnderNumber(params::OnlinePayQueries &queries, model::TPosOrder &order,
                                            const std::string &payType, const std::string &refundNo);

//! A new refund number of a pay number from the application's refund numbers.
std::function<std::string(const std::string &payNo)> TillRefundNumbers(services::allpay::TRefundNumbers &numbers);
//! RefundOnlineUnderNumber over the running till's payment services.
std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &payType, const std::string &refundNo)>
TillRefundUnderNumber(services::allpay::TRefundNumbers &numbers);

//! RefundOnlineUnderNumber over the running till's payment services, for a resolver that sends a
//! refund again under the number its entry keeps (none is drawn).
std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &payType, const std::string &refundNo)>
TillRefundUnderItsOwnNumber();

//! Registers the resolver of the point-exchange undos the journal holds.
void RegisterUnConsumePointRecovery();

} // namespace shell
