/*
 * Finds out what became of an order's open online payment before more money is taken for it, and
 * turns the answer into going on, stopping or finishing with the sale already paid. The step
 * function asks through the interface and talks to the cashier; the class below answers by running
 * the recovery on a copy of the order. A paid or refused answer takes the order off the registry's
 * pending list, an unknown one leaves it there.
 */
#include "checkout/snapshot/PendingAppealCheck.h"

#include "checkout/session/CheckoutRegistry.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"

#include <utility>

namespace checkout {

PendingAppealStep RunPendingAppealStep(IPendingAppealCheck *check,
                                       const model::TPosOrder &order,
                                       core::IPrompt &prompt,
                                       std::unique_ptr<model::TPosOrder> &settled)
{
    if (!check)
        return PendingAppealStep::GoOn;
    PendingAppealOutcome outcome = check->AppealBeforeSettle(order);
    // No value means that nothing was pending, which is different from an appeal that ended as
    // Unknown.
    if (!outcome.Appeal)
        return PendingAppealStep::GoOn;
    if (*outcome.Appeal == services::EPeerOutcome::Refused) {
        core::LogInfo("单边账申述未支付，继续结账:" + order.OrderNo);
        return PendingAppealStep::GoOn;
    }
    // Done without a settled order does not pass here: it falls through to the cashier's question
    // like an unknown result.
    if (*outcome.Appeal == services::EPeerOutcome::Done && outcome.Settled) {
        prompt.message("该订单已有支付交易成功，无需继续支付, 并完成订单结算");
        settled = std::move(outcome.Settled);
        return PendingAppealStep::Settled;
    }
    core::LogWarn("单边账申述无结果:" + order.OrderNo);
    return prompt.confirm("线上支付结果未知，请确认顾客手机未付款后再收款！") ? PendingAppealStep::GoOn
                                                                              : PendingAppealStep::Stop;
}

RecoveryPendingAppeal::RecoveryPendingAppeal(std::function<RecoveryParts()> parts)
    : m_parts(std::move(parts))
{}

PendingAppealOutcome RecoveryPendingAppeal::AppealBeforeSettle(const model::TPosOrder &order)
{
    PendingAppealOutcome outcome;
    RecoveryParts parts = m_parts();
    // only the order's own pending payment: another order's stays listed for its own appeal
    const std::string pending = order.OrderNo;
    if (!parts.Registry.IsPendingAppeal(pending))
        return outcome;
    core::LogInfo("开始单边账申述:" + pending);
    // Taken before `parts` is moved into the recovery, since the pending mark is cleared through
    // it afterwards.
    CheckoutRegistry &registry = parts.Registry;
    AbnormalOrderRecovery recovery(std::move(parts));
    // The recovery needs an order it may change, while the caller's is const, so it works on a
    // clone.
    std::unique_ptr<model::TPosOrder> copy(static_cast<model::TPosOrder *>(order.Clone().release()));
    if (recovery.RecoverAbnormalOrder(*copy, false, pending, true) && recovery.Settled()) {
        core::LogInfo("完成单边账申述历程:" + pending);
        registry.ClearPendingAppealOrderNo(pending);
        outcome.Appeal = services::EPeerOutcome::Done;
        // Cloned because `recovery` is local and the caller keeps the settled order after it is
        // gone.
        outcome.Settled.reset(static_cast<model::TPosOrder *>(recovery.Settled()->Clone().release()));
        return outcome;
    }
    // Also reached when the recovery succeeded but holds no settled order; unless the appeal was
    // denied, that ends as Unknown.
    if (recovery.AppealDenied()) {
        // the service holds nothing taken under the order's numbers
        registry.ClearPendingAppealOrderNo(pending);
        outcome.Appeal = services::EPeerOutcome::Refused;
        return outcome;
    }
    // it stays open, whatever the cashier takes now, until the service is read back
    outcome.Appeal = services::EPeerOutcome::Unknown;
    return outcome;
}

} // namespace checkout
