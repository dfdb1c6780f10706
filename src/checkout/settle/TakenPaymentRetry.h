// The retry of sales whose commit failed after the customer's money was taken (an online
// payment): their journal stays "intent", and they are stored at the next idle moment of the
// user-interface thread, before the next sale is settled, and (by the start-up's recovery) at
// the next start, so the shift totals never miss them.
#pragma once

#include "checkout/settle/SettleRecovery.h"
#include "core/prompt/IScheduler.h"

#include <functional>
#include <string>

namespace checkout {

struct TakenPaymentRetryParts
{
    core::IScheduler &Scheduler;
    //! The settlement parts of the moment (the order service may have changed).
    std::function<SettlementParts()> Parts;
    //! Told every order stored: its snapshot and pending appeal go.
    std::function<void(const std::string &orderNo)> Stored = {};
};

class TakenPaymentRetry
{
public:
    explicit TakenPaymentRetry(TakenPaymentRetryParts parts);
    ~TakenPaymentRetry();
    TakenPaymentRetry(const TakenPaymentRetry &) = delete;
    TakenPaymentRetry &operator=(const TakenPaymentRetry &) = delete;

    //! A sale is kept for the retry: it runs at the next idle moment.
    void Arm();
    bool Armed() const { return m_timer != 0; }
    //! Runs the retry now (before the next sale); the number of sales stored.
    int RunNow();

private:
    TakenPaymentRetryParts m_parts;
    core::IScheduler::TimerId m_timer = 0;
    bool m_running = false;
};

} // namespace checkout
