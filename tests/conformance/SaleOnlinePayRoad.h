// What the rows of the sale's online payment share: the online settlement over the checkout
// tests' till and the tenant server's payment service (either service), the restarted till's
// login over the online payments' road, and the facts of the road: the customer's payments the
// service holds paid, against the orders the till stored with their online payment and the
// payments given up that the cashier was told to refund by hand.
#pragma once

#include "MoneyRoadTable.h"
#include "OkPrompt.h"
#include "OnlineFlowFixture.h"
#include "checkout/settle/SettlementCommit.h"
#include "checkout/snapshot/OnlinePayJournal.h"
#include "checkout/snapshot/PendingAppealRecovery.h"
#include "services/rpc/RemoteRpcService.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace conformance {

enum class EPayService { Aggregated, Legacy };

class SaleOnlinePayRoad : public checkouttest::OnlineFlowTest, public IMoneyRoad
{
public:
    //! `mode`: the till's online-pay kind (AlipayType; empty: the cashier scans the buyer's code).
    SaleOnlinePayRoad(EPayService service, std::string mode)
        : m_service(service)
        , m_serviceChosen(UseService(service, std::move(mode)))
    {
        SetUp();
    }
    ~SaleOnlinePayRoad() override { TearDown(); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }

    void Login() override
    {
        // a restarted till: its pending payments as its files keep them
        m_restarted = std::make_unique<checkout::CheckoutRegistry>();
        m_restartedAppeals = std::make_unique<checkout::PendingAppealStore>(dir.Path());
        m_restarted->KeepPendingAppealIn(m_restartedAppeals.get());
        checkout::RecoveryParts parts{m_cashier,
                                      *m_restarted,
                                      devices,
                                      receipts,
                                      services,
                                      journal,
                                      orders,
                                      snapshots,
                                      appeal};
        parts.AlipayType = [this] { return till.alipayType; };
        params::RegisterMoneyRoad(
            params::moneyroad::kOnlinePayments,
            checkout::OnlinePaymentsRoad(
                [this] { return m_restarted.get(); },
                std::make_shared<const checkout::OrderSnapshotStore>(dir.Path()),
                [this, parts](model::TPosOrder &order, const std::string &appealNo) {
                    return checkout::RecoverPendingPayment(parts, &m_reversal, order, appealNo);
                },
                &m_cashier,
                [this](const checkout::GivenUpOnlinePayment &payment) {
                    return checkout::GiveBackGivenUpPayment(appeal, &m_reversal, payment);
                },
                [this](const std::string &orderNo) -> std::optional<bool> {
                    const std::unique_ptr<model::TPosOrder> stored = orders.Read(orderNo);
                    return stored && checkout::IsSettledOrder(*stored) && checkout::HoldsConfirmedOnlinePayment(*stored);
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
            if (!stored || !checkout::IsSettledOrder(*stored)
                || !checkout::HoldsConfirmedOnlinePayment(*stored))
                continue;
            ++facts.TillRecords;
            facts.TillFen += std::llround(stored->OrderPaymentMoney * 100);
        }
        // a payment given up that went through where nothing can send it back: the till's record
        // of that money is its entry, closed once the cashier was told to refund it by hand
        for (const checkout::GivenUpOnlinePayment &payment :
             snapshots.Payments().ClosedForRefundByHand()) {
            ++facts.TillRecords;
            facts.TillFen += std::llround(payment.Amount * 100);
        }
        // the pending appeals, the payments given up whose money may still be taken and those a
        // stopped till left in flight
        const checkout::PendingAppealStore &appeals = m_restartedAppeals ? *m_restartedAppeals : appealStore;
        facts.Open = static_cast<int>(appeals.OrderNos().size() + snapshots.Payments().GivenUp().size()
                                      + snapshots.Payments().LeftInFlight().size());
        return facts;
    }
    std::vector<std::string> Told() override { return m_cashier.Shown(); }
    std::filesystem::path ProgramDir() const { return dir.Path(); }

protected:
    //! The tenant and branch the till's online-pay services name.
    static constexpr const char *kBook = "4021";
    static constexpr int kBranch = 12;

    checkout::SettlementParts CashierCommitParts()
    {
        checkout::SettlementParts parts{orders, journal, devices, receipts, services, m_cashier};
        parts.Registry = &registry;
        parts.MachineId = [] { return std::string("MAC-1"); };
        return parts;
    }
    //! The flow's parts over this road's cashier, payer, recovery and reversal.
    checkout::OnlinePaymentFlowParts FlowParts()
    {
        return {m_cashier, registry, screenDevices, orders, snapshots, m_payer, appeal, CashierCommitParts(),
                [] { return true; }, nullptr, &m_recovery, &m_reversal, [] { return std::string("MAC-1"); }};
    }

    EPayService m_service;

private:
    //! The till's mode (and, for the older service, its calls over the till's callers) before
    //! any part below takes its copy of the services.
    bool UseService(EPayService service, std::string mode)
    {
        till.alipayType = std::move(mode);
        if (service == EPayService::Legacy) {
            till.WithoutAllpay();
            till.legacy = params::LegacyOnlinePayOver([this] {
                return services::rpc::CoRemoteRpcService::Create(till.callers, till.till.lists);
            });
        }
        return true;
    }

    bool m_serviceChosen;

protected:
    checkouttest::OkPrompt m_cashier;
    checkout::OnlinePaymentWorker m_worker{till.Services(), dispatcher};
    checkout::PseudoOrderPayment m_payer{
        {scheduler, m_worker, progress, m_cashier, screenDevices, till.Services(), "RY-1"}};
    checkout::RecoveryParts m_parts{m_cashier, registry, devices, receipts, services, journal, orders, snapshots,
                                    appeal,    nullptr,  nullptr, {},       {},       [this] { return till.alipayType; }};
    checkout::AbnormalOrderRecovery m_recovery{m_parts};
    checkout::AllpayOnlinePayReversal m_reversal{till.Services(), appeal};
    std::unique_ptr<checkout::CheckoutRegistry> m_restarted;
    std::unique_ptr<checkout::PendingAppealStore> m_restartedAppeals;
    std::vector<std::string> m_orderNos;
};

} // namespace conformance
