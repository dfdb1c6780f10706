// One online payment of an order, made on a worker thread while the cashier waits: the
// customer's code through the aggregated payment service (or the business server's older
// calls when the tenant has no merchant there), the customer's scan of a shown QR code, or a
// Ruyi device. The worker pays a copy of the order with its own copy of the caller's services
// and hands the completed copy back through the dispatcher, tagged with the attempt it was
// started for; nothing else of the worker touches the caller's objects. A reply that never
// came, or came too late, is an unknown outcome, never a failure: the caller appeals it before
// anything else. The older service's "paid" (no signature, no amount) counts only once its
// payment query confirms that order number; else it is unknown.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "model/sales.h"
#include "params/payment/OnlinePayQueries.h"

#include <atomic>
#include <exception>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace checkout {

//! The AlipayType settings that change how the worker pays.
inline constexpr const char *kCustomerScanMode = params::kCustomerScanPayMode;
inline constexpr const char *kRuyiMode = "如意支付";

struct TOnlinePayRequest
{
    //! The worker's own copy of the order; its last payment is the online payment line.
    std::unique_ptr<model::TPosOrder> Order;
    //! The pay type of the online payment line.
    std::string PayTypeName;
    //! The AlipayType setting ("顾客扫码", "如意支付", anything else: the cashier scans).
    std::string Mode;
    //! The Ruyi device's serial (AlipaySn).
    std::string RuyiSerial;
    //! A TaoXianDa order reports the TaoXianDa transaction number.
    bool TaoXianDa = false;
    //! The tenant books the merchant's receipt as the payment's money (the discount is shared
    //! out to the lines).
    bool ReceiptIsPaymentMoney = false;
    std::uint64_t Attempt = 0;
};

struct TOnlinePayResult
{
    std::uint64_t Attempt = 0;
    //! Done: paid; Refused: the service refused; Unknown: the money may have been taken.
    services::EPeerOutcome Outcome = services::EPeerOutcome::Refused;
    //! For Refused: the transport proves the request never left the till (no connection could be
    //! made), so nothing can have been taken: the refusal needs no read-back.
    bool NotSent = false;
    bool Success() const { return Outcome == services::EPeerOutcome::Done; }
    std::string TransactionNo;
    std::string Code;
    std::string Message;
    //! The channel that paid (cashier-scan and Ruyi modes), else the pay type asked for.
    std::string ChannelName;
    //! The completed copy of the order (always set).
    std::unique_ptr<model::TPosOrder> Order;
};

//! The pay type of a Ruyi channel name: "支付宝", "微信支付", "云闪付", "翼支付", "移动和包支付";
//! an unknown one pays as "支付宝".
std::string RuyiPayTypeOf(const std::string &channelName);

//! The payment itself, on the calling thread. `aggregatedPayInitialised` (may be null) is
//! cleared when the failure says the payment library was not initialised. Never raises.
TOnlinePayResult RunOnlinePayment(const params::TOnlinePayServices &services,
                                  TOnlinePayRequest request,
                                  std::atomic<bool> *aggregatedPayInitialised);

//! Starts payments on worker threads and hands each result to the receiver on the
//! dispatcher's thread. The destructor waits for the payments still running (their calls are
//! bounded by their time-outs) and drops their results.
class OnlinePaymentWorker
{
public:
    using TReceiver = std::function<void(TOnlinePayResult)>;

    OnlinePaymentWorker(params::TOnlinePayServices services,
                        core::IDispatcher &dispatcher,
                        std::atomic<bool> *aggregatedPayInitialised = nullptr);
    ~OnlinePaymentWorker();
    OnlinePaymentWorker(const OnlinePaymentWorker &) = delete;
    OnlinePaymentWorker &operator=(const OnlinePaymentWorker &) = delete;

    //! Starts one payment; the receiver gets its result once.
    void Start(TOnlinePayRequest request, TReceiver receiver);
    //! The same, the result handed over on the worker's thread (for callers with their own
    //! hand-over).
    void StartUnposted(TOnlinePayRequest request, TReceiver receiver);

private:
    void Launch(TOnlinePayRequest request, TReceiver receiver, bool post);

    params::TOnlinePayServices m_services;
    core::IDispatcher &m_dispatcher;
    std::atomic<bool> *m_initialised;
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    std::mutex m_lock;
    std::vector<std::thread> m_threads;
};

} // namespace checkout
