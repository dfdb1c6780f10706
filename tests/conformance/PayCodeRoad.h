// The sale's online settlement as a row of the table: the payment sent under the order's number
// (the buyer's code on either payment service, or the Ruyi device on the aggregated one), a reply
// that is lost asked of the cashier and read back by the appeal, a payment given up reversed
// (or, its reversal unanswered, kept as money to give back and reversed by the login, never
// sold; on the older service, which has no reversal, read back and refunded by hand), and the
// pending online payment read back by the login's one resolve until both sides agree.
#pragma once

#include "MoneyRoadTable.h"

#include "OkPrompt.h"
#include "OnlineFlowFixture.h"
#include "calc/OrderTotals.h"
#include "checkout/settle/SettlementCommit.h"
#include "checkout/snapshot/OnlinePayJournal.h"
#include "checkout/snapshot/PendingAppealRecovery.h"
#include "services/rpc/RemoteRpcService.h"

#include <cmath>

namespace conformance::salepay {

//! Where the sale's payment goes: the buyer's code at the aggregated service or at the older
//! one, or the Ruyi device through the aggregated service (no code: the device takes the money).
enum class EService { Aggregated, Legacy, Ruyi };
//! The till's process ending at a point of the flow (no error the flow could catch).
struct TillKilled
{};
//! What the cashier does with a payment whose outcome is unknown.
enum class ECashier { Confirms, GivesUp, GivesUpReversalUnanswered };

class PayCodeRoad final : public checkouttest::OnlineFlowTest, public IMoneyRoad
{
public:
    PayCodeRoad(EService service, ECashier cashier)
        : m_service(service)
        , m_reversalUnanswered(cashier == ECashier::GivesUpReversalUnanswered)
    {
        SetUp();
        m_cashier.OrderConfirms = cashier == ECashier::Confirms;
    }
    ~PayCodeRoad() override { TearDown(); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override
    {
        switch (m_service) {
        case EService::Legacy:
            return "BizJsonRPC.barCodePayByTypeV2";
        case EService::Ruyi:
            return "ruyiRpc.payByRuyi";
        case EService::Aggregated:
            break;
        }
        return "payRpc.payByBarcode";
    }
    std::string ReadBackMethod() const override
    {
        return m_service == EService::Legacy ? "BizJsonRPC.checkOnlinePay" : "payRpc.appeal";
    }
    //! The payment, and on the aggregated service the reversal of one the cashier gave up.
    std::vector<std::string> MoneyCalls() const override
    {
        if (m_service == EService::Legacy)
            return {MoneyMethod()};
        return {MoneyMethod(), "payRpc.reverse"};
    }
    bool Meets(const TFaultCase &c) const override
    {
        // A kill is met at each point of the road where the till's files change: the order
        // saved for the payment before its records (Numbered), the records written before the
        // code goes out (in flight, the centre then booking or not), the reply that the payment
        // is paid not yet acted on (Done: the road writes no stage of its own for it, a success
        // going straight to the commit, so a kill there leaves what a kill in flight leaves),
        // and the sale stored before its records went (Central). The older service's read-back
        // never proves a payment not made: its kill before the code went out is named until
        // the cashier settles it, as its payment lost before the booking is.
        if (c.Kind == ECaseKind::Stopped)
            return m_service != EService::Legacy || c.Stage != params::TMoneyStage::InFlight || c.Booked;
        // The older service never proves a payment not made (a reply without its flag is
        // unknown): a payment it never booked stays named until the cashier settles it in the
        // transaction history, and it answers no result codes. Its refusal is read back as
        // every refusal is, and that read-back never proves it either: a payment it refused
        // stays named as one lost before its booking does.
        // A payment that never left the till needs no proof of the service: it took nothing.
        if (m_service == EService::Legacy)
            return c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::LostAfterBooking
                   || c.Kind == ECaseKind::ReadBackCannotAnswer || c.Kind == ECaseKind::PaymentNotSent;
        return true;
    }

    //! Nothing listening where the till sends its payments: the code never leaves the till. (A
    //! reply cut while it is sent is this row's NotBookedClosedMidReply: its payment call is the
    //! row's money call.)
    bool FaultsItsPayment(const TFaultCase &c) override
    {
        if (c.Kind != ECaseKind::PaymentNotSent)
            return false;
        till.PointAt(services::testing::ClosedLoopbackPort());
        return true;
    }

    void Run() override
    {
        if (m_reversalUnanswered)
            for (int i = 0; i < checkout::AllpayOnlinePayReversal::kAttempts; ++i)
                server.PlanFault("payRpc.reverse", {fakecenter::TenantFault::Kind::Http502});
        auto sale = MakeOrder({{100, kMoney}});
        calc::RecalcPosOrder(*sale, false, 0);
        std::optional<checkout::OnlinePayOutcomeOfFlow> got;
        // the Ruyi device takes the money itself: the cashier scans no code
        const std::string code = m_service == EService::Ruyi ? std::string() : services::allpay::testing::kPayCode;
        m_flow->PayOnline(std::move(sale), "", code, false,
                          [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
        if (m_killed)
            return; // killed: nothing after the send is acted on
        EXPECT_TRUE(dispatcher.RunUntil([&got] { return got.has_value(); }, std::chrono::seconds(20)));
        m_orderNos.push_back(m_flow->OrigOrderNo());
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        using S = params::TMoneyStage;
        if (c.Stage == S::Central) {
            // stored with its payment, killed right after the commit, before its snapshot,
            // entries and appeal went: the records as they were written before the code went out
            m_killAtTheCommit = true;
            try {
                Run();
            } catch (const TillKilled &) {
            }
            m_killAtTheCommit = false;
            m_orderNos.push_back(m_flow->OrigOrderNo());
            m_flow.reset();
            const std::unique_ptr<model::TPosOrder> stored = orders.Read(m_orderNos.back());
            ASSERT_TRUE(stored && checkout::IsSettledOrder(*stored)) << "the kill came before the commit";
            EXPECT_GT(Facts().Open, 0) << "the kill came after the payment's records went";
            return;
        }
        const bool killedBeforeSending = c.Stage == S::Numbered || !c.Booked;
        m_killed = true;
        m_stopAt = c.Stage == S::Numbered ? "online-records" : killedBeforeSending ? "online-sending" : "";
        if (c.Stage == S::InFlight && c.Booked)
            server.PlanFault(MoneyMethod(), {fakecenter::TenantFault::Kind::DropBeforeReply});
        try {
            Run();
        } catch (const TillKilled &) {
        }
        m_orderNos.push_back(m_flow->OrigOrderNo());
        // the process ends here: nothing of the flow acts on what comes back
        m_flow.reset();
        if (!killedBeforeSending) {
            const std::string no = m_orderNos.back();
            EXPECT_TRUE(dispatcher.RunUntil([&] { return Ledger().Find("payment", no) && !m_payer.Running(); },
                                            std::chrono::seconds(20)));
        }
        server.ClearFaults();
    }
    void Login() override
    {
        // a restarted till: its pending payments as the store keeps them
        m_restarted = std::make_unique<checkout::CheckoutRegistry>();
        m_restarted->KeepPendingAppealIn(&appealStore);
        checkout::RecoveryParts parts{m_cashier, *m_restarted, devices, receipts, services, journal,
                                      orders,    snapshots,    appeal};
        params::RegisterMoneyRoad(params::moneyroad::kOnlinePayments,
                                  checkout::OnlinePaymentsRoad(
                                      [this] { return m_restarted.get(); },
                                      std::make_shared<const checkout::OrderSnapshotStore>(dir.Path()),
                                      [this, parts](model::TPosOrder &order, const std::string &appealNo) {
                                          return checkout::RecoverPendingPayment(parts, &m_reversal, order, appealNo);
                                      },
                                      &m_cashier,
                                      [this](const checkout::GivenUpOnlinePayment &payment) {
                                          return checkout::GiveBackGivenUpPayment(appeal, &m_reversal, payment);
                                      }));
        params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &m_cashier);
        params::UnregisterMoneyRoad(params::moneyroad::kOnlinePayments);
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : Ledger().Entries())
            if (entry.Kind == "payment" && entry.State == "paid") {
                ++facts.CentreBookings;
                facts.CentreFen += entry.Fen;
            }
        for (const std::string &no : m_orderNos) {
            const std::unique_ptr<model::TPosOrder> stored = orders.Read(no);
            if (!stored || !checkout::IsSettledOrder(*stored) || !checkout::HoldsConfirmedOnlinePayment(*stored))
                continue;
            ++facts.TillRecords;
            facts.TillFen += std::llround(stored->OrderPaymentMoney * 100);
        }
        // a payment given up that went through where nothing can send it back: the till's record
        // of that money is its entry, closed once the cashier was told to refund it by hand
        for (const checkout::GivenUpOnlinePayment &payment : snapshots.Payments().ClosedForRefundByHand()) {
            ++facts.TillRecords;
            facts.TillFen += std::llround(payment.Amount * 100);
        }
        // the pending appeals and the payments given up whose money may still be taken
        facts.Open = static_cast<int>(appealStore.OrderNos().size() + snapshots.Payments().GivenUp().size());
        return facts;
    }
    std::vector<std::string> Told() override { return m_cashier.Shown(); }
    std::string AmountText() const override { return "12.50"; }
    std::string NumberText() const override { return "100107240610020001"; }

private:
    static constexpr double kMoney = 12.5;

    checkout::SettlementParts CashierCommitParts()
    {
        checkout::SettlementParts parts{orders, journal, devices, receipts, services, m_cashier};
        parts.Registry = &registry;
        parts.MachineId = [] { return std::string("MAC-1"); };
        parts.Observer = &m_commitKill;
        return parts;
    }
    //! The till's process ending right after the sale's commit, when the case says so.
    class CommitKill final : public checkout::ISettleObserver
    {
    public:
        explicit CommitKill(const bool &armed)
            : m_armed(armed)
        {}
        void Reached(checkout::SettlePoint point, const std::string &, const std::string &) override
        {
            if (m_armed && point == checkout::SettlePoint::Committed)
                throw TillKilled{};
        }

    private:
        const bool &m_armed;
    };

    std::unique_ptr<checkout::OnlinePaymentFlow> MakeFlow()
    {
        checkout::OnlinePaymentFlowParts parts{m_cashier,  registry, screenDevices, orders, snapshots, m_payer,
                                               appeal,     CashierCommitParts(), [] { return true; }, nullptr,
                                               &m_recovery, &m_reversal, [] { return std::string("MAC-1"); }};
        parts.Reached = [this](const std::string &point, const std::string &) {
            if (point == m_stopAt)
                throw TillKilled{};
        };
        return std::make_unique<checkout::OnlinePaymentFlow>(std::move(parts));
    }

    //! The older service in place of the aggregated one (its calls over the till's callers), or
    //! the Ruyi device's payments through the aggregated one.
    bool UseService()
    {
        if (m_service == EService::Ruyi)
            till.alipayType = checkout::kRuyiMode;
        if (m_service == EService::Legacy) {
            till.WithoutAllpay();
            till.legacy = params::LegacyOnlinePayOver(
                [this] { return services::rpc::CoRemoteRpcService::Create(till.callers, till.till.lists); });
        }
        return true;
    }

    EService m_service;
    bool m_reversalUnanswered;
    bool m_serviceChosen = UseService();
    checkouttest::OkPrompt m_cashier;
    checkout::OnlinePaymentWorker m_worker{till.Services(), dispatcher};
    checkout::PseudoOrderPayment m_payer{{scheduler, m_worker, progress, m_cashier, screenDevices, till.Services(), "RY-1"}};
    checkout::RecoveryParts m_parts{m_cashier, registry, devices, receipts, services, journal, orders, snapshots, appeal};
    checkout::AbnormalOrderRecovery m_recovery{m_parts};
    checkout::AllpayOnlinePayReversal m_reversal{till.Services(), appeal};
    //! The point of the flow a kill stops it at (empty: none), and whether the run is killed.
    std::string m_stopAt;
    bool m_killed = false;
    bool m_killAtTheCommit = false;
    CommitKill m_commitKill{m_killAtTheCommit};
    std::unique_ptr<checkout::OnlinePaymentFlow> m_flow = MakeFlow();
    std::unique_ptr<checkout::CheckoutRegistry> m_restarted;
    std::vector<std::string> m_orderNos;
};

} // namespace conformance::salepay
