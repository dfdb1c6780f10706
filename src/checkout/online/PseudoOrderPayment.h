// Paying an operation that is not a sale through its pseudo order: the customer's QR code when
// the customer scans, the payment worker, the progress window and its waits (60 seconds with a
// countdown, the abort key after 10, then up to 71 more), and the result copied back. A wait
// that runs out, an abort, a time-out of the pay or wait call, or a code the payment texts call
// unknown answers unknown: the caller appeals the payment (QueryOnlinePayAppeal) before
// anything else, and never pays again or cancels first.
#pragma once

#include "checkout/online/OnlinePaymentWorker.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace checkout {

class ICheckoutDevices;
class OnlinePayProgressModel;

struct TPseudoPayResult
{
    //! Done: paid; Refused: the service refused; Unknown: the money may have been taken.
    services::EPeerOutcome Answer = services::EPeerOutcome::Refused;
    //! For Refused: the request never left the till (TOnlinePayResult::NotSent).
    bool NotSent = false;
    std::string Code;
    std::string Message;
    std::string TransactionNo;
    //! The pseudo order's payment type after the payment ("建行龙支付", the Ruyi channel, ...).
    std::string PaymentPayBy;
    std::string ChannelName;
    //! The worker's completed copy (null when the payment never started or was given up).
    std::unique_ptr<model::TPosOrder> Order;
};

struct TPseudoPayParts
{
    core::IScheduler &Scheduler;
    OnlinePaymentWorker &Worker;
    OnlinePayProgressModel &Progress;
    core::IPrompt &Prompt;
    ICheckoutDevices &Devices;
    //! For the customer's QR code (the worker has its own copy).
    params::TOnlinePayServices Services;
    //! The Ruyi device's serial (AlipaySn).
    std::string RuyiSerial;
};

inline constexpr int kPseudoPayFirstWaitSeconds = 60;
inline constexpr int kPseudoPaySecondWaitSeconds = 71;
inline constexpr int kPseudoPayAbortAfterSeconds = 10;

//! One pseudo-order payment at a time, on the user-interface thread.
class PseudoOrderPayment
{
public:
    using TDone = std::function<void(TPseudoPayResult)>;
    //! Told the worker's result of this payment when it comes after the waits ended.
    using TLate = std::function<void(TOnlinePayResult)>;

    explicit PseudoOrderPayment(TPseudoPayParts parts);
    ~PseudoOrderPayment();
    PseudoOrderPayment(const PseudoOrderPayment &) = delete;
    PseudoOrderPayment &operator=(const PseudoOrderPayment &) = delete;

    //! Pays the pseudo order (its one payment carries the code) with the pay type; `done` gets
    //! the answer once, on this thread. False (with `done` already called: failed) when the
    //! customer's QR code could not be made or a payment still runs.
    //! `late` (may be empty) gets a result of this payment that arrives after `done` was
    //! called, until the next payment starts.
    bool PayPseudoOrderOnline(std::unique_ptr<model::TPosOrder> order,
                              const std::string &payTypeName,
                              TDone done,
                              TLate late = {});

    bool Running() const { return static_cast<bool>(m_done); }
    //! The till's payment device takes the money itself (the Ruyi mode): the payment goes out
    //! without a buyer's code, under the order's number.
    bool DeviceTakesPayment() const;

private:
    void Tick();
    void Received(TOnlinePayResult result);
    void Finish(TPseudoPayResult result);

    TPseudoPayParts m_parts;
    TDone m_done;
    std::string m_orderNo;
    std::uint64_t m_attempt = 0;
    std::uint64_t m_awaited = 0;
    TLate m_late;
    std::uint64_t m_lateAttempt = 0;
    int m_seconds = 0;
    core::IScheduler::TimerId m_timer = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace checkout
