#include "shell/wiring/CardDetailWiring.h"

#include "cards/detail/UnConsumePointRun.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "params/members/CardOpJournal.h"

namespace shell {

void RegisterUnConsumePointRecovery()
{
    params::RegisterCardOpResolver(cards::kUnConsumePointJournalKind,
                                   [](params::TCardOpEntry &entry, const params::TCardOpJournal &journal) {
                                       return cards::ResolveUnConsumePointEntry(entry, journal,
                                                                                cards::UnConsumePointCentreOfTill());
                                   });
}

cards::DepositOnlineRefundAnswer RefundDepositOnline(devices::bankterm::TBankTerminalDispatch &terminal,
                                                     model::TPosOrder &order,
                                                     const std::string &payType)
{
    const params::TTerminalAnswer answer = terminal.RunOrder(order, 50, payType, nullptr);
    cards::DepositOnlineRefundAnswer refund;
    refund.Refunded = answer.Paid();
    refund.Message = answer.Message;
    if (answer.Outcome == params::TerminalOutcome::Unknown)
        refund.Code = "12003";
    return refund;
}

} // namespace shell
