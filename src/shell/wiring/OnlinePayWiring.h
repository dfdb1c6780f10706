// The online-pay queries joined to the running till: the services over the session and the
// host's callers, the appeal the abnormal-order recovery asks, the queries of the shift close
// and the WeChat shopping receipt that follows a printed receipt.
#pragma once

#include "cards/ports/ICardOnlinePayments.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "params/payment/OnlinePayQueries.h"
#include "platform/printing/IReceiptPrintedHook.h"
#include "reports/shift/ShiftClosePorts.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class BackgroundJobs;
class IDispatcher;
} // namespace core
namespace checkout {
class ICheckoutEntry;
class OnlinePaymentWorker;
} // namespace checkout

namespace shell {

//! The services of the running till, made when asked (the session must be set).
using OnlinePayServicesMaker = std::function<params::TOnlinePayServices()>;
//! Over the session, the host's callers and the application's refund numbers.
OnlinePayServicesMaker TillOnlinePayServicesMaker(services::allpay::TRefundNumbers &refundNumbers);

class TTillOnlinePayAppeal final : public checkout::IOnlinePayAppeal
{
public:
    explicit TTillOnlinePayAppeal(OnlinePayServicesMaker services);
    checkout::OnlinePayAppealAnswer QueryOnlinePayAppeal(const std::string &payNo,
                                                         const std::string &expectedOperator) override;

private:
    OnlinePayServicesMaker m_services;
};

class TTillOnlinePayQuery final : public reports::IOnlinePayQuery
{
public:
    explicit TTillOnlinePayQuery(OnlinePayServicesMaker services);
    reports::TOnlinePayAppeal QueryOnlinePayAppeal(const std::string &payNo,
                                                   const model::TPosOrder &order,
                                                   const std::string &operatorName) override;
    bool QueryOnlinePayOrder(const model::TPosOrder &order, const std::string &layawayNo) override;
    services::TPeerOutcome CheckOnlinePayResult(const std::string &payNo) override;
    services::TPeerOutcome ReadBackPaymentMadeIn(const std::string &payNo,
                                                 const std::optional<std::string> &mode) override;
    std::string PaymentMode() override;

private:
    OnlinePayServicesMaker m_services;
};

//! Posts the WeChat shopping receipt on the application's background jobs.
class TWechatReceiptPost final : public platform::printing::IReceiptPrintedHook
{
public:
    TWechatReceiptPost(core::BackgroundJobs &jobs, OnlinePayServicesMaker services);
    void WechatReceiptPrinted(const model::TPosOrder &order) override;

private:
    core::BackgroundJobs &m_jobs;
    OnlinePayServicesMaker m_services;
};

//! The shift close's online cash income: the code through the checkout's pay-code dialog, the
//! shift's pseudo order, and the payment worker, whose answer comes on its own thread.
class TTillShiftIncomePayment final : public reports::IShiftIncomePayment
{
public:
    //! `entry` answers the checkout entry of the moment (null: none yet).
    TTillShiftIncomePayment(std::function<checkout::ICheckoutEntry *()> entry,
                            OnlinePayServicesMaker services,
                            core::IDispatcher &dispatcher,
                            std::atomic<bool> *aggregatedPayInitialised);
    ~TTillShiftIncomePayment() override;

    std::optional<PayCode> InputOnlinePayCode(double amount) override;
    std::unique_ptr<model::TPosOrder> BuildShiftIncomeOrder(const model::TShiftTable &shift,
                                                            const std::string &payType,
                                                            const std::string &code) override;
    bool Start(const model::TPosOrder &order,
               const std::string &payType,
               std::function<void(reports::TOnlinePayResult)> done,
               std::string &error) override;

private:
    std::function<checkout::ICheckoutEntry *()> m_entry;
    OnlinePayServicesMaker m_services;
    core::IDispatcher &m_dispatcher;
    std::atomic<bool> *m_initialised;
    std::unique_ptr<checkout::OnlinePaymentWorker> m_worker;
};

//! The card screens' online payments: the code through the checkout's pay-code dialog, the QR
//! code of customer-scan mode, the payment worker (answering on its own thread) and the appeal.
class TTillCardOnlinePayments final : public cards::ICardOnlinePayments
{
public:
    struct Box
    {
        //! A payment box is configured and connected.
        std::function<bool()> Configured;
        //! Asks it to close all its pages.
        std::function<void()> CloseAllPages;
    };
    TTillCardOnlinePayments(std::function<checkout::ICheckoutEntry *()> entry,
                            OnlinePayServicesMaker services,
                            core::IDispatcher &dispatcher,
                            std::atomic<bool> *aggregatedPayInitialised,
                            Box box);
    ~TTillCardOnlinePayments() override;

    std::optional<cards::TCardOnlinePayCode> InputOnlinePayCode(double amount) override;
    bool PaymentBoxConfigured() override;
    void ClosePaymentBoxPages() override;
    std::string PaymentMode() override;
    bool CreateCustomerScanCode(model::TPosOrder &order, const std::string &payTypeName) override;
    bool PayPseudoOrderOnline(const model::TPosOrder &order,
                              const std::string &payTypeName,
                              std::function<void(cards::TCardOnlinePayAnswer)> done,
                              std::string &error) override;
    cards::TCardOnlinePayAppeal QueryOnlinePayAppeal(const std::string &payNo, const std::string &operatorName) override;

private:
    std::function<checkout::ICheckoutEntry *()> m_entry;
    OnlinePayServicesMaker m_services;
    core::IDispatcher &m_dispatcher;
    std::atomic<bool> *m_initialised;
    Box m_box;
    std::unique_ptr<checkout::OnlinePaymentWorker> m_worker;
};

} // namespace shell
