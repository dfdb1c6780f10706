/*
 * Stores a paid order and then clears up after the payment. Run restores the order's own number,
 * hands the order to SettlementCommit and maps the commit's status to a result and a step.
 * AfterStored runs only when the commit returned a saved order; on every other path the pending
 * appeal and the snapshot are left untouched here. Its clean-up and display errors are logged, not
 * raised, because the sale is already stored.
 */
#include "checkout/online/OnlineSettlement.h"

#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/session/CheckoutOperations.h"
#include "checkout/session/CheckoutRegistry.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

// Amounts and points up to this size count as zero.
constexpr double kOnlineSettleTolerance = 0.001;

} // namespace

std::string OnlinePaidSpeech(const std::string &payType, double amount, double points)
{
    const std::string paid = payType + "到账" + core::Format("%.2f", amount) + "元";
    // Points are tested by absolute value, so negative ones are spoken too, and they are rounded
    // to whole numbers: 12.6 is spoken as 13.
    if (std::fabs(points) <= kOnlineSettleTolerance)
        return paid;
    return paid + "," + "积分" + core::Format("%.f", points);
}

OnlineSettlement::OnlineSettlement(OnlineSettlementParts parts)
    : m_parts(std::move(parts))
{}

OnlineSettleOutcome OnlineSettlement::Run(const OnlineSettleInput &input)
{
    OnlineSettleOutcome outcome;
    // The input is const but holds a reference, so the caller's order itself is renumbered and
    // changed here.
    model::TPosOrder &order = input.Order;
    if (!input.OrigOrderNo.empty())
        order.OrderNo = input.OrigOrderNo;
    core::LogInfo(core::Format("开始调整账单信息：%s;AStep:%d", order.OrderNo, outcome.Step));
    order.TransactionNo = input.TransactionNo.empty() ? order.TransactionNo : input.TransactionNo;

    SettleRequest request;
    request.OpenDrawer = OpensDrawerBeforeCommit(order);
    request.Received = order.OrderPaymentMoney;
    request.CheckoutOrder = &order;
    request.AskBeforePrinting = m_parts.Options.ShowPrintTips;
    // An order paid entirely by what it already held has Amount 0 and is committed as no money
    // taken.
    request.MoneyTaken = input.Amount > kOnlineSettleTolerance;
    core::LogInfo("开始本地结账：" + order.OrderNo);
    SettlementCommit commit(m_parts.Commit);
    CommitResult result = commit.Run(order, request);
    switch (result.Status) {
    case CommitStatus::Settled:
    case CommitStatus::SettledWithWarning:
        break;
    case CommitStatus::Reversed:
        // the card debit was cancelled and reversed the stored sale
        outcome.Result = 2;
        outcome.Step = 9;
        outcome.Settled = std::move(result.Saved);
        return outcome;
    // The outcome keeps its defaults: result 1, step 7 and no settled order.
    case CommitStatus::Refused:
        // stored settled before (the retry came first): the commit said so, nothing is left
        return outcome;
    case CommitStatus::Failed:
    case CommitStatus::FailedRemote:
        // The money is taken: the snapshot and the pending appeal stay, the journal keeps the
        // sale for the retry; the cashier must not take the money again.
        outcome.KeptForRetry = result.KeptForRetry;
        m_parts.Commit.Prompt.message(core::Format(
            "支付后结账失败：%s\r\n顾客已付款，系统将自动补结账，请勿重复收款！",
            result.Warnings.empty() ? std::string() : result.Warnings.back()));
        if (result.KeptForRetry && m_parts.KeptForRetry)
            m_parts.KeptForRetry(order.OrderNo);
        return outcome;
    }
    outcome.Step = 8;
    core::LogInfo(core::Format("完成本地结账：%s;AStep:%d", order.OrderNo, outcome.Step));
    // The result stays 1 with step 8 and a null order, so callers must check Settled even on
    // result 1.
    if (!result.Saved) {
        core::LogError("结账返回NewPosOrder 为空。");
        return outcome;
    }
    // The saved order is a separate object and gets the transaction number explicitly.
    result.Saved->TransactionNo = order.TransactionNo;
    AfterStored(input, *result.Saved);
    outcome.Step = 16;
    outcome.Settled = std::move(result.Saved);
    return outcome;
}

void OnlineSettlement::AfterStored(const OnlineSettleInput &input, const model::TPosOrder &settled)
{
    const std::string &snapshotNo = input.OrigOrderNo.empty() ? settled.OrderNo : input.OrigOrderNo;
    m_parts.Registry.ClearPendingAppealOrderNo(snapshotNo);
    // The settled order may carry another number than the snapshot, so the pending appeal is
    // cleared under both.
    m_parts.Registry.ClearPendingAppealOrderNo(settled.OrderNo);
    // The snapshot and the screen have separate handlers, so a failed delete does not keep the
    // success message from showing.
    try {
        m_parts.Snapshots.Delete(snapshotNo);
    } catch (const std::exception &e) {
        core::LogError(std::string("删除单据快照失败：") + e.what());
    }
    try {
        m_parts.Commit.Devices.ShowCustomerScreenPayState("支付成功！");
        if (m_parts.CloseBoxPages)
            m_parts.CloseBoxPages();
    } catch (const std::exception &e) {
        core::LogError(std::string("客显显示失败：") + e.what());
    }
    core::LogInfo(core::Format("onlinepay_result：1; AStep:%d", 14));
    // The sound needs a payment code, so an order settled without one stays silent here; the
    // spoken amount below depends on the money instead.
    if (m_parts.Options.OnlineEnable && !input.PayCode.empty() && m_parts.Voice)
        PlayPaymentVoice(*m_parts.Voice, "settleSuccess.mp3");
    if (m_parts.Options.VoiceSpeak && m_parts.Speech && m_parts.Speech->IsSpeechAvailable()
        && input.Amount > kOnlineSettleTolerance)
        m_parts.Speech->Speak(OnlinePaidSpeech(input.PayType, input.Amount, settled.OrderPoint));
}

} // namespace checkout
