// The member detail screen's undos in the running till: the card journal's resolver of the
// point-exchange undos over the till's member-centre and business-server clients, and the
// deposit refund's online channel.
#pragma once

#include "cards/detail/DepositRefundRun.h"

#include <string>

namespace devices::bankterm {
class TBankTerminalDispatch;
}

namespace shell {

//! The online channel's refund (operation 50) of a refunded deposit's pseudo order through the
//! till's dispatch, for the member detail screen's refund: an outcome the channel could not
//! tell answers the code "12003", so the reversal waits as a temporary deposit.
cards::DepositOnlineRefundAnswer RefundDepositOnline(devices::bankterm::TBankTerminalDispatch &terminal,
                                                     model::TPosOrder &order,
                                                     const std::string &payType);

//! Registers the resolver of the point-exchange undos the journal holds.
void RegisterUnConsumePointRecovery();

} // namespace shell
