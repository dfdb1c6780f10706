#include "shell/wiring/CardDetailWiring.h"

#include "cards/detail/UnConsumePointRun.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlineChannel.h"
#include "services/allpay/RefundNumbers.h"
#include "shell/wiring/OnlinePayWiring.h"

namespace shell {

void RegisterUnConsumePointRecovery()
{
    params::RegisterMoneyResolver(cards::kUnConsumePointJournalKind,
                                   [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       return cards::ResolveUnConsumePointEntry(entry, journal,
                                                                                cards::UnConsumePointCentreOfTill());
                                   });
}

params::TTerminalAnswer RefundOnlineUnderNumber(params::OnlinePayQueries &queries, model::TPosOrder &order,
                                            const std::string &payType, const std::string &refundNo)
{
    params::TTerminalAnswer answer;
    std::string info;
    switch (params::PayOrderByOnlineChannel(queries, order, params::kOnlineChannelRefundKeepingRecords, payType,
                                            answer.Message, info, refundNo)) {
    case services::EPeerOutcome::Done: answer.Outcome = services::TPeerOutcome::Done({refundNo, std::nullopt, {}}); break;
    case services::EPeerOutcome::Refused: answer.Outcome = services::TPeerOutcome::Refused(answer.Message); break;
    case services::EPeerOutcome::Unknown: answer.Outcome = services::TPeerOutcome::Unknown(answer.Message); break;
    }
    return answer;
}

std::function<std::string(const std::string &payNo)> TillRefundNumbers(services::allpay::TRefundNumbers &numbers)
{
    return [&numbers](const std::string &payNo) { return numbers.IssueRefundNo(payNo); };
}

std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &payType, const std::string &refundNo)>
TillRefundUnderNumber(services::allpay::TRefundNumbers &numbers)
{
    return [services = TillOnlinePayServicesMaker(numbers)](model::TPosOrder &order, const std::string &payType,
                                                            const std::string &refundNo) {
        params::OnlinePayQueries queries(services());
        return RefundOnlineUnderNumber(queries, order, payType, refundNo);
    };
}

} // namespace shell
