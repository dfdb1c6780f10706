#include "shell/wiring/CardDetailWiring.h"

#include "cards/detail/UnConsumePointRun.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlineChannel.h"

namespace shell {

void RegisterUnConsumePointRecovery()
{
    params::RegisterMoneyResolver(cards::kUnConsumePointJournalKind,
                                   [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       return cards::ResolveUnConsumePointEntry(entry, journal,
                                                                                cards::UnConsumePointCentreOfTill());
                                   });
}

params::TTerminalAnswer RefundOrderOnline(devices::bankterm::TBankTerminalDispatch &terminal, model::TPosOrder &order,
                                          const std::string &payType)
{
    // A refund whose outcome the channel could not learn comes back unknown: it waits for the
    // transaction query, never taken as refused and refunded again.
    return terminal.RunOrder(order, 50, payType, nullptr);
}

cards::DepositOnlineRefundAnswer RefundDepositOnline(devices::bankterm::TBankTerminalDispatch &terminal,
                                                     model::TPosOrder &order,
                                                     const std::string &payType)
{
    const params::TTerminalAnswer answer = RefundOrderOnline(terminal, order, payType);
    cards::DepositOnlineRefundAnswer refund;
    refund.Refunded = answer.Paid();
    refund.Message = answer.Message;
    if (answer.Outcome.IsUnknown())
        refund.Code = "12003";
    return refund;
}

} // namespace shell
