#include "shell/wiring/CardDetailWiring.h"

#include "cards/detail/UnConsumePointRun.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "params/members/CardOpJournal.h"
#include "params/payment/OnlineChannel.h"

namespace shell {

void RegisterUnConsumePointRecovery()
{
    params::RegisterCardOpResolver(cards::kUnConsumePointJournalKind,
                                   [](params::TCardOpEntry &entry, const params::TCardOpJournal &journal) {
                                       return cards::ResolveUnConsumePointEntry(entry, journal,
                                                                                cards::UnConsumePointCentreOfTill());
                                   });
}

params::TTerminalAnswer RefundOrderOnline(devices::bankterm::TBankTerminalDispatch &terminal, model::TPosOrder &order,
                                          const std::string &payType)
{
    params::TTerminalAnswer answer = terminal.RunOrder(order, 50, payType, nullptr);
    // The online channel answers a refund whose outcome it could not learn as a failure that
    // names it ("12003" for a deposit's order, the timeout text of a lost reply): it must wait
    // for the transaction query, never be taken as refused and refunded again.
    if (answer.Outcome == params::TerminalOutcome::Failed
        && (answer.Message == "12003" || answer.Message == "12004" || answer.Message == params::kOnlineRefundTimeoutText))
        answer.Outcome = params::TerminalOutcome::Unknown;
    return answer;
}

cards::DepositOnlineRefundAnswer RefundDepositOnline(devices::bankterm::TBankTerminalDispatch &terminal,
                                                     model::TPosOrder &order,
                                                     const std::string &payType)
{
    const params::TTerminalAnswer answer = RefundOrderOnline(terminal, order, payType);
    cards::DepositOnlineRefundAnswer refund;
    refund.Refunded = answer.Paid();
    refund.Message = answer.Message;
    if (answer.Outcome == params::TerminalOutcome::Unknown)
        refund.Code = "12003";
    return refund;
}

} // namespace shell
