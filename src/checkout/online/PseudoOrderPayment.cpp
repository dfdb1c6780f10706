/*
 * Runs one pseudo-order payment from its start to a single answer. PayPseudoOrderOnline keeps the
 * caller's callback, hands the order to the worker and starts a one-second timer; then either Tick
 * ends the wait or Received brings the worker's result, and both leave through Finish. A set
 * m_done marks a payment in progress, and the attempt number ties a result to the wait that asked
 * for it. A result that misses its wait goes to the late callback, if one was given and no newer
 * payment has started.
 */
#include "checkout/online/PseudoOrderPayment.h"

#include "checkout/online/CustomerScanCode.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "core/Format.h"
#include "core/Logging.h"

namespace checkout {

PseudoOrderPayment::PseudoOrderPayment(TPseudoPayParts parts)
    : m_parts(std::move(parts))
{}

// The worker may still hold the callback made in PayPseudoOrderOnline, so the shared flag is
// cleared for it to see; the timer's lambda has no such check and is cancelled instead.
PseudoOrderPayment::~PseudoOrderPayment()
{
    *m_alive = false;
    if (m_timer)
        m_parts.Scheduler.Cancel(m_timer);
}

bool PseudoOrderPayment::PayPseudoOrderOnline(std::unique_ptr<model::TPosOrder> order,
                                              const std::string &payTypeName,
                                              TDone done,
                                              TLate late)
{
    // A call during a running payment answers its own caller with the default Refused and leaves
    // the running one's callback, timer and window untouched.
    if (m_done || !order) {
        TPseudoPayResult refused;
        refused.Message = refused.Code = "在线支付正在进行中";
        done(std::move(refused));
        return false;
    }
    if (!CreateCustomerScanCode(m_parts.Services, m_parts.Prompt, m_parts.Devices, *order, payTypeName)) {
        TPseudoPayResult failed;
        failed.Message = failed.Code = "在线支付生成支付码失败";
        done(std::move(failed));
        return false;
    }
    m_done = std::move(done);
    m_orderNo = order->OrderNo;
    m_seconds = 0;
    // Counting starts at 1, so the 0 that Finish writes to m_awaited matches no attempt.
    m_awaited = ++m_attempt;
    m_late = std::move(late);
    m_lateAttempt = m_awaited;
    m_parts.Progress.Show(*order, payTypeName, core::Format("等待用户支付(剩余%d秒)", kPseudoPayFirstWaitSeconds),
                          100);
    TOnlinePayRequest request;
    request.Order = std::move(order);
    request.PayTypeName = payTypeName;
    request.Mode = m_parts.Services.AlipayType ? m_parts.Services.AlipayType() : std::string();
    request.RuyiSerial = m_parts.RuyiSerial;
    request.Attempt = m_awaited;
    m_parts.Worker.Start(std::move(request), [this, alive = m_alive](TOnlinePayResult result) {
        if (*alive)
            Received(std::move(result));
    });
    m_timer = m_parts.Scheduler.Every(std::chrono::seconds(1), [this] { Tick(); });
    return true;
}

void PseudoOrderPayment::Tick()
{
    ++m_seconds;
    if (m_parts.Progress.AbortRequested()) {
        TPseudoPayResult aborted;
        aborted.Answer = services::EPeerOutcome::Unknown;
        aborted.Message = aborted.Code = "用户中止等待，支付结果未知";
        Finish(std::move(aborted));
        return;
    }
    // At second 10, for example, 50 seconds are left, the position is 100 - 50 = 50 and the abort
    // key comes on.
    if (m_seconds < kPseudoPayFirstWaitSeconds) {
        m_parts.Progress.SetTitle(
            core::Format("等待用户支付(剩余%d秒)", kPseudoPayFirstWaitSeconds - m_seconds));
        m_parts.Progress.SetPosition(100 - (kPseudoPayFirstWaitSeconds - m_seconds));
        if (m_seconds == kPseudoPayAbortAfterSeconds)
            m_parts.Progress.EnableAbort();
        return;
    }
    if (m_seconds == kPseudoPayFirstWaitSeconds)
        m_parts.Progress.SetTitle("正在查询支付结果，请稍候...");
    // Nothing is answered here until 60 + 71 = 131 seconds have passed; the abort check above
    // still works meanwhile.
    if (m_seconds < kPseudoPayFirstWaitSeconds + kPseudoPaySecondWaitSeconds)
        return;
    core::LogWarn(core::Format("单据%s等待支付结果超时", m_orderNo));
    TPseudoPayResult late;
    late.Answer = services::EPeerOutcome::Unknown;
    late.Message = late.Code = "支付结果未知";
    Finish(std::move(late));
}

void PseudoOrderPayment::Received(TOnlinePayResult result)
{
    if (!m_done || result.Attempt != m_awaited) {
        // The waits ended or the cashier gave up before this result came: it changes nothing
        // here, the appeal of the payment finds it.
        core::LogWarn(core::Format("单据%s的在线支付结果[%s][%s]在等待结束后到达，未使用",
                                   result.Order ? result.Order->OrderNo : std::string(),
                                   result.Success() ? "True" : "False", result.Message));
        if (m_late && result.Attempt == m_lateAttempt) {
            // The copy keeps the function alive while it runs: it may start the next payment,
            // which overwrites m_late.
            TLate late = m_late;
            late(std::move(result));
        }
        return;
    }
    TPseudoPayResult answer;
    answer.Answer = result.Outcome;
    answer.NotSent = result.NotSent;
    answer.Code = result.Code;
    answer.Message = result.Message;
    answer.TransactionNo = result.TransactionNo;
    answer.ChannelName = result.ChannelName;
    if (result.Order && result.Order->GetPaymentArray()->Count() > 0)
        answer.PaymentPayBy = result.Order->GetPaymentArray()->GetItems(0)->PaymentPayBy;
    answer.Order = std::move(result.Order);
    Finish(std::move(answer));
}

void PseudoOrderPayment::Finish(TPseudoPayResult result)
{
    if (m_timer)
        m_parts.Scheduler.Cancel(m_timer);
    m_timer = 0;
    m_awaited = 0;
    m_parts.Progress.Close();
    // The callback is moved out and m_done cleared before the call, so the callback can start
    // another payment at once instead of being refused as still running.
    TDone done = std::move(m_done);
    m_done = nullptr;
    done(std::move(result));
}

} // namespace checkout
