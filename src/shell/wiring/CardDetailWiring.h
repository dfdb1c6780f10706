// The member detail screen's undos in the running till: the card journal's resolver of the
// point-exchange undos over the till's member-centre and business-server clients, and the
// deposit refund's online channel.
#pragma once

#include "cards/detail/DepositRefundRun.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/payment/TerminalAnswer.h"

#include <string>

namespace devices::bankterm {
class TBankTerminalDispatch;
}

namespace shell {

//! The online channel's refund (operation 50) of an order through the till's dispatch: refunded,
//! refused, or unknown when the channel could not learn the result ("12003", "12004", a lost
//! reply), which is then to be confirmed in the transaction query and never sent again.
params::TTerminalAnswer RefundOrderOnline(devices::bankterm::TBankTerminalDispatch &terminal, model::TPosOrder &order,
                                          const std::string &payType);

//! The online channel's refund (operation 50) of a refunded deposit's pseudo order under the
//! refund number the deposit refund drew and journaled before the call, for the member detail
//! screen's refund: refunded, refused, or unknown when the channel could not learn the result
//! (the reversal then waits, open in the journal and as a temporary deposit).
params::TTerminalAnswer RefundDepositOnline(params::OnlinePayQueries &queries, model::TPosOrder &order,
                                            const std::string &payType, const std::string &refundNo);

//! Registers the resolver of the point-exchange undos the journal holds.
void RegisterUnConsumePointRecovery();

} // namespace shell
