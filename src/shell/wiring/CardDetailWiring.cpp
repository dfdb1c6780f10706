/*
 * Sends online refunds of pseudo orders under a number that exists before the call, and registers
 * the journal's resolver for undone point exchanges. Two function makers wrap
 * RefundOnlineUnderNumber: one keeps the till's refund numbers by reference, the other makes its
 * own for a refund that is sent again. A new number comes from TillRefundNumbers and has to be
 * drawn before the refund goes out.
 */
#include "shell/wiring/CardDetailWiring.h"

#include "cards/detail/UnConsumePointRun.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlineChannel.h"
#include "services/allpay/RefundNumbers.h"
#include "shell/wiring/OnlinePayWiring.h"

namespace shell {

void RegisterUnConsumePointRecovery()
{
    params::RegisterMoneyResolver(cards::kUnConsumePointJournalKind,
                                   [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       // The centre is asked for when an entry is resolved, not at
                                       // registration.
                                       return cards::ResolveUnConsumePointEntry(entry, journal,
                                                                                cards::UnConsumePointCentreOfTill());
                                   });
}

params::TTerminalAnswer RefundOnlineUnderNumber(params::OnlinePayQueries &queries, model::TPosOrder &order,
                                            const std::string &payType, const std::string &refundNo)
{
    params::TTerminalAnswer answer;
    answer.Outcome = params::OnlineChannelOutcome(queries, order, params::kOnlineChannelRefundKeepingRecords, payType,
                                                  refundNo);
    // Message stays empty for a finished refund; otherwise it carries the outcome's reason.
    if (!answer.Outcome.IsDone())
        answer.Message = answer.Outcome.Reason;
    if (answer.Outcome.NeverSent()) {
        // the transport's own text stays in the log; the cashier is told the centre was not reached
        core::LogError(core::Format("退款[%s]请求未发出：%s", refundNo, answer.Message));
        // Overwritten after the log line above, which still needs the transport's text.
        answer.Message = services::kNotSentText;
        answer.Outcome.Reason = answer.Message;
    }
    return answer;
}

std::function<std::string(const std::string &payNo)> TillRefundNumbers(services::allpay::TRefundNumbers &numbers)
{
    // `numbers` is held by reference and must outlive the returned function.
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

std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &payType, const std::string &refundNo)>
TillRefundUnderItsOwnNumber()
{
    return [](model::TPosOrder &order, const std::string &payType, const std::string &refundNo) {
        // A local source is enough, since refundNo comes from the caller. It is declared before
        // `queries`, whose services are built over it, and so is destroyed after them.
        services::allpay::TRefundNumbers numbers;
        params::OnlinePayQueries queries(params::TillOnlinePayServices(numbers));
        return RefundOnlineUnderNumber(queries, order, payType, refundNo);
    };
}

} // namespace shell
