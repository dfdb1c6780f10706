// The card screens' online payments over the payment service of a row's centre, on loopback: the
// customer's code, the payment through the till's own channel call and the appeal, the service's
// ledger as the customer's money, and a till stopped inside the payment call.
#pragma once

#include "MoneyRoadTable.h"
#include "OnlinePayFixture.h"
#include "cards/common/OnlineFeePayment.h"
#include "cards/ports/ICardOnlinePayments.h"
#include "fakecenter/FakeCenter.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardOpResolvers.h"
#include "params/payment/OnlineChannel.h"
#include "support/DeviceFakes.h"

#include <chrono>
#include <functional>
#include <string>

namespace conformance {

//! The till stops where it is: nothing after the point of the kill runs.
struct TStopped
{
};

//! The card screens' online payments over the payment service of the row's centre: the
//! customer's code, the payment through the till's own channel call (answered at once, through
//! the dispatcher as from the worker's thread) and the appeal.
class ServicePayments final : public cards::ICardOnlinePayments
{
public:
    explicit ServicePayments(params::testing::OnlinePayTill &till)
        : m_till(till)
    {}
    std::optional<cards::TCardOnlinePayCode> InputOnlinePayCode(double) override
    {
        return cards::TCardOnlinePayCode{params::testing::kPayCode, "支付宝"};
    }
    bool PaymentBoxConfigured() override { return false; }
    void ClosePaymentBoxPages() override {}
    std::string PaymentMode() override { return {}; }
    bool CreateCustomerScanCode(model::TPosOrder &, const std::string &) override { return true; }
    bool PayPseudoOrderOnline(const model::TPosOrder &order, const std::string &type,
                              std::function<void(cards::TCardOnlinePayAnswer)> done, std::string &) override
    {
        auto paying = model::CloneOf(order);
        params::OnlinePayQueries queries = m_till.Queries();
        cards::TCardOnlinePayAnswer answer;
        if (Stop && !StopBooked)
            throw TStopped{};
        const services::TPeerOutcome outcome = params::OnlineChannelOutcome(queries, *paying, params::kOnlineChannelPay, type);
        answer.Outcome = outcome.Kind;
        answer.Message = outcome.IsDone() ? std::string() : outcome.Reason;
        answer.NotSent = outcome.NeverSent();
        if (Stop)
            throw TStopped{}; // the service booked it, the till never learnt it
        answer.Paid = answer.Outcome == services::EPeerOutcome::Done;
        if (answer.Paid && paying->GetPaymentArray()->Count() > 0) {
            const model::TPayment &paid = *paying->GetPaymentArray()->GetItems(0);
            answer.HasReceived = true;
            answer.Received = paid.PaymentReceiptMoney != 0 ? paid.PaymentReceiptMoney : paid.PaymentMoney;
            answer.PayBy = paid.PaymentPayBy;
        }
        done(answer);
        return true;
    }
    cards::TCardOnlinePayAppeal QueryOnlinePayAppeal(const std::string &payNo, const std::string &operatorName) override
    {
        const params::TOnlinePayAppealResult found = m_till.Queries().QueryOnlinePayAppeal(payNo, operatorName, false, "");
        cards::TCardOnlinePayAppeal appeal;
        appeal.Outcome = found.Outcome;
        appeal.Channel = found.ChannelName;
        appeal.TransactionNo = found.TransactionNo;
        appeal.Received = found.Amount();
        return appeal;
    }

    //! The till stops inside the payment call, after the service booked it or before.
    bool Stop = false;
    bool StopBooked = false;

private:
    params::testing::OnlinePayTill &m_till;
};

//! A card screen's online fee paid at the payment service of the row's own centre and tenant
//! (`book`, the merchant of the payment tests), read back by the till's own appeal.
class ServiceFeeChannel
{
public:
    //! The payment service's charge of the customer's code, the call that takes the fee's money.
    static constexpr const char *kPaymentMethod = "payRpc.payByBarcode";

    ServiceFeeChannel(fakecenter::FakeCenter &center, fakecenter::TenantServer &server, std::string book)
        : m_server(server)
        , m_book(std::move(book))
        , m_service(m_pay)
    {
        m_server.Tenant(m_book).SetDataSet("allpayParam", {{"AppID", params::testing::kAppId},
                                                           {"Secret", params::testing::kSecret},
                                                           {"levelSign", false}});
        m_pay.PointAt(center.Port());
        // the service's tenant by its book code, whichever tenant the centre met first
        m_pay.identity->SetCurrentBookCode(m_book);
        for (services::TJsonCaller *caller : {&m_pay.allpay, &m_pay.miniPay, &m_pay.centre, &m_pay.sync})
            caller->Update([this](services::TJsonCallerSettings &s) { s.BookCode = m_book; });
    }

    //! The screen's parts pay through the service.
    template <typename Parts>
    void Lend(Parts &parts)
    {
        parts.OnlinePayments = &m_service;
        parts.Scheduler = &m_scheduler;
        parts.Dispatcher = &m_dispatcher;
        parts.RunUntil = [this](const std::function<bool()> &done) { RunUntil(done); };
    }
    //! The fee payment's parts over the service, the cashier's prompt `prompt`.
    cards::TOnlineFeeParts FeeParts(core::IPrompt &prompt)
    {
        cards::TOnlineFeeParts parts;
        parts.Payments = &m_service;
        parts.Prompt = &prompt;
        parts.Scheduler = &m_scheduler;
        parts.Dispatcher = &m_dispatcher;
        parts.RunUntil = [this](const std::function<bool()> &done) { RunUntil(done); };
        return parts;
    }
    //! The screen's wait, in one-second steps of the manual clock, at most 300.
    void RunUntil(const std::function<bool()> &done)
    {
        for (int second = 0; !done() && second < 300; ++second) {
            m_dispatcher.RunPending();
            if (!done())
                m_scheduler.Advance(std::chrono::seconds(1));
        }
    }
    //! The pseudo order a fee is paid under: its number, its money, the customer's code.
    static std::unique_ptr<model::TPosOrder> PayOrder(const std::string &orderNo, double money,
                                                      const std::string &payCode)
    {
        auto order = services::allpay::testing::PayOrder(money);
        order->OrderNo = orderNo;
        order->GetPaymentArray()->GetItems(0)->PaymentBillNo = payCode;
        return order;
    }
    //! The customer pays `money` under the pay number at the service, as a till's payment call
    //! does (an older till's, whose entry this till adopts).
    void CustomerPays(const std::string &payNo, double money)
    {
        std::string error;
        const auto order = PayOrder(payNo, money, params::testing::kPayCode);
        ASSERT_TRUE(m_service.PayPseudoOrderOnline(*order, "支付宝", [](cards::TCardOnlinePayAnswer) {}, error))
            << error;
    }
    //! The service cannot answer the next appeals, until the centre's faults are cleared.
    void AppealsCannotAnswer(int count)
    {
        for (int i = 0; i < count; ++i)
            m_server.PlanFault("payRpc.appeal", {fakecenter::TenantFault::Kind::Http502});
    }
    //! The resolvers' read-back of a fee's payment: the till's own appeal at the service.
    params::TPaymentReadBack ReadBack()
    {
        return [this](params::TMoneyEntry &entry, std::string &why) {
            params::OnlinePayQueries queries = m_pay.Queries();
            return params::ReadBackCardOpPayment(queries, entry, why);
        };
    }
    //! The customer pays and the service's answer is lost; the appeals cannot tell either until
    //! the centre's faults are cleared.
    void LoseTheReply()
    {
        fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
        lost.AfterEffect = true;
        m_server.PlanFault(kPaymentMethod, lost);
        AppealsCannotAnswer(8);
    }
    //! The customer's charge is lost on its way to the service (a 502: nothing paid); the appeals
    //! cannot tell either until the centre's faults are cleared.
    void LoseTheCharge()
    {
        m_server.PlanFault(kPaymentMethod, {fakecenter::TenantFault::Kind::Http502});
        AppealsCannotAnswer(8);
    }
    //! Nothing listens where the till sends its payments: no request of the fee's payment (nor
    //! its appeal) leaves the till.
    void Unreachable() { m_pay.PointAt(services::testing::ClosedLoopbackPort()); }
    //! The service charges the customer and its answer is cut while it is sent.
    void CutTheReply() { m_server.PlanFault(kPaymentMethod, {fakecenter::TenantFault::Kind::DropConnection}); }
    //! The payment channel faulted as the case says; false for a case of another kind.
    bool Fault(const TFaultCase &c)
    {
        if (c.Kind == ECaseKind::PaymentNotSent)
            Unreachable();
        else if (c.Kind == ECaseKind::PaymentReplyCut)
            CutTheReply();
        else
            return false;
        return true;
    }
    //! The customer's money: what the payment service holds paid.
    void CountTheCustomersMoney(TRoadFacts &facts)
    {
        facts.CustomerPayments = 0;
        facts.CustomerFen = 0;
        for (const fakecenter::PeerLedgerEntry &entry : m_server.Tenant(m_book).Ledger("allpay").EntriesOf("payment"))
            if (entry.State == "paid") {
                ++facts.CustomerPayments;
                facts.CustomerFen += entry.Fen;
            }
    }

private:
    fakecenter::TenantServer &m_server;
    std::string m_book;
    params::testing::OnlinePayTill m_pay;
    ServicePayments m_service;
    testsupport::ManualScheduler m_scheduler;
    testsupport::QueueDispatcher m_dispatcher;
};

} // namespace conformance
