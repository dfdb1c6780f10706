/*
 * Funnels the timed and the direct retry through RunNow, where m_timer keeps at most one run
 * pending and m_running stops nesting.
 */
#include "checkout/settle/TakenPaymentRetry.h"

#include "core/Logging.h"

#include <chrono>
#include <utility>

namespace checkout {

TakenPaymentRetry::TakenPaymentRetry(TakenPaymentRetryParts parts)
    : m_parts(std::move(parts))
{}

TakenPaymentRetry::~TakenPaymentRetry()
{
    // The pending callback captures this, so it must not outlive the object.
    if (m_timer)
        m_parts.Scheduler.Cancel(m_timer);
}

void TakenPaymentRetry::Arm()
{
    if (m_timer)
        return;
    // the shortest timer: it fires once the user-interface thread is back in its loop
    m_timer = m_parts.Scheduler.After(std::chrono::milliseconds(1), [this] {
        // Cleared first, so RunNow does not cancel the timer that is just firing.
        m_timer = 0;
        RunNow();
    });
}

int TakenPaymentRetry::RunNow()
{
    if (m_timer) {
        m_parts.Scheduler.Cancel(m_timer);
        m_timer = 0;
    }
    // A call made from within a running retry, such as from Stored, returns 0.
    if (m_running || !m_parts.Parts)
        return 0;
    m_running = true;
    int stored = 0;
    try {
        SettlementParts parts = m_parts.Parts();
        SettleRecovery recovery(parts.Journal, parts.Orders);
        stored = static_cast<int>(recovery.RetryTakenPayments(parts, m_parts.Stored).Finished.size());
    } catch (const std::exception &e) {
        // The count stays 0 here, even if some sales were stored before the error.
        core::LogError(std::string("支付后补结账失败：") + e.what());
    }
    m_running = false;
    return stored;
}

} // namespace checkout
