/*
 * Gives two tenders back through remote peers and folds each result into a TPeerOutcome. Both
 * calls run inside one wrapper, where returning normally means done and a std::exception is logged
 * and then turned into a failure outcome.
 */
#include "checkout/refund/UnreadRefunds.h"

#include "core/Logging.h"
#include "model/sales.h"
#include "params/members/GoldBeans.h"
#include "services/rpc/CardSystemRpc.h"
#include "services/rpc/GiftRpcService.h"

namespace checkout {

namespace {

// The template takes the callable as it is, so each refund passes a lambda that captures its own
// arguments by reference; it runs before the function returns. An exception not derived from
// std::exception passes through to the caller.
template <typename Call>
services::TPeerOutcome UnreadRefundOutcome(const char *what, const std::string &number, Call &&call)
{
    try {
        call();
        return services::TPeerOutcome::Done({number, std::nullopt, {}});
    } catch (const std::exception &e) {
        core::LogError(std::string(what) + e.what());
        return services::TPeerOutcome::OfFailure(e);
    }
}

} // namespace

services::TPeerOutcome RefundMallPoints(services::rpc::ICardSystems &cards,
                                        const std::string &bookCode,
                                        const std::string &originalNo)
{
    return UnreadRefundOutcome("商城积分退款失败：", originalNo, [&] { cards.MvkdRefund(bookCode, originalNo); });
}

services::TPeerOutcome RefundGoldBeanTender(services::rpc::IGiftRpcService &gift,
                                            const model::TPosOrder &original,
                                            const model::TPayment &tender)
{
    return UnreadRefundOutcome("金豆退款失败：", original.OrderNo, [&] {
        std::string result;
        params::RefundJinDou(gift, original, tender.PaymentAcctNO, tender.PaymentBillNo, result, tender.PaymentPoint);
    });
}

} // namespace checkout
