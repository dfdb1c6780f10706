// The sale's payment code on both payment services: the code sent under the order's number, a
// reply that is lost asked of the cashier and read back by the appeal, a payment given up
// reversed (or, its reversal unanswered, kept as money to give back and reversed by the login,
// never sold; on the older service, which has no reversal, read back and refunded by hand), and
// the pending online payment read back by the login's one resolve until both
// sides agree.
#include "SaleOnlinePayRoad.h"

#include "calc/OrderTotals.h"

namespace conformance {
namespace {

using EService = EPayService;
//! The till's process ending at a point of the flow (no error the flow could catch).
struct TillKilled
{};
//! What the cashier does with a payment whose outcome is unknown.
enum class ECashier { Confirms, GivesUp, GivesUpReversalUnanswered };

class PayCodeRoad final : public SaleOnlinePayRoad
{
public:
    PayCodeRoad(EService service, ECashier cashier)
        : SaleOnlinePayRoad(service, {})
        , m_reversalUnanswered(cashier == ECashier::GivesUpReversalUnanswered)
    {
        m_cashier.OrderConfirms = cashier == ECashier::Confirms;
    }

    std::string MoneyMethod() const override
    {
        return m_service == EService::Legacy ? "BizJsonRPC.barCodePayByTypeV2" : "payRpc.payByBarcode";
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
        if (m_service == EService::Legacy)
            return c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::LostAfterBooking
                   || c.Kind == ECaseKind::ReadBackCannotAnswer;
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
        m_flow->PayOnline(std::move(sale), "", services::allpay::testing::kPayCode, false,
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
            // stored with its payment, killed before its snapshot, entries and appeal went: the
            // records as they were written before the code went out
            Run();
            const std::string no = m_orderNos.back();
            const std::unique_ptr<model::TPosOrder> stored = orders.Read(no);
            ASSERT_TRUE(stored && checkout::IsSettledOrder(*stored));
            std::string error;
            ASSERT_TRUE(snapshots.AddPayNo(no, no, kMoney, error)) << error;
            ASSERT_TRUE(snapshots.Write(no, *stored, error)) << error;
            ASSERT_TRUE(registry.SetPendingAppealOrderNo(no));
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
    std::string AmountText() const override { return "12.50"; }
    std::string NumberText() const override { return "100107240610020001"; }

private:
    static constexpr double kMoney = 12.5;

    std::unique_ptr<checkout::OnlinePaymentFlow> MakeFlow()
    {
        checkout::OnlinePaymentFlowParts parts = FlowParts();
        parts.Reached = [this](const std::string &point, const std::string &) {
            if (point == m_stopAt)
                throw TillKilled{};
        };
        return std::make_unique<checkout::OnlinePaymentFlow>(std::move(parts));
    }

    bool m_reversalUnanswered;
    //! The point of the flow a kill stops it at (empty: none), and whether the run is killed.
    std::string m_stopAt;
    bool m_killed = false;
    std::unique_ptr<checkout::OnlinePaymentFlow> m_flow = MakeFlow();
};

//! The older service refuses a payment it never booked: its read-back cannot prove that (its
//! reply carries no flag for a payment not made), so the refusal is never believed. The payment
//! stays open and is named with its number and amount at every login, never settled as a sale,
//! until the cashier settles it.
TEST(LegacyPayCodeRow, ARefusalItsReadBackCannotCheckStaysOpenAndNamed)
{
    for (const ECashier cashier : {ECashier::Confirms, ECashier::GivesUp}) {
        SCOPED_TRACE(cashier == ECashier::Confirms ? "confirmed" : "given up");
        PayCodeRoad road(EService::Legacy, cashier);
        fakecenter::TenantFault refused{fakecenter::TenantFault::Kind::ErrorWithCode};
        refused.Code = 3;
        refused.Message = "余额不足";
        road.Centre().PlanFault(road.MoneyMethod(), refused);
        road.Run();
        for (int login = 0; login < 2; ++login) {
            const std::size_t told = road.Told().size();
            road.Login();
            const TRoadFacts facts = road.Facts();
            EXPECT_EQ(facts.Open, 1) << "login " << login;
            EXPECT_EQ(facts.CentreBookings, 0);
            EXPECT_EQ(facts.TillRecords, 0) << "never a sale";
            bool named = false;
            for (std::size_t i = told; i < road.Told().size(); ++i)
                named = named || road.Told()[i].find(road.AmountText()) != std::string::npos;
            EXPECT_TRUE(named) << "login " << login << ": " << ::testing::PrintToString(road.Told());
        }
    }
}

const int kPayCodeRow = AddRow({"payCode",
                                {params::moneyroad::kOnlinePayments},
                                [] { return std::make_unique<PayCodeRoad>(EService::Aggregated, ECashier::Confirms); }});
const int kPayCodeGivenUpRow = AddRow({"payCodeGivenUpReversed",
                                       {params::moneyroad::kOnlinePayments},
                                       [] { return std::make_unique<PayCodeRoad>(EService::Aggregated, ECashier::GivesUp); }});
const int kPayCodeGivenUpUnreversedRow =
    AddRow({"payCodeGivenUpReversalUnanswered",
            {params::moneyroad::kOnlinePayments},
            [] { return std::make_unique<PayCodeRoad>(EService::Aggregated, ECashier::GivesUpReversalUnanswered); }});
const int kLegacyPayCodeRow = AddRow({"legacyPayCode",
                                      {params::moneyroad::kOnlinePayments},
                                      [] { return std::make_unique<PayCodeRoad>(EService::Legacy, ECashier::Confirms); }});
// the older service has no reversal: a payment given up is read back and, when it went through,
// refunded by hand
const int kLegacyPayCodeGivenUpRow =
    AddRow({"legacyPayCodeGivenUp",
            {params::moneyroad::kOnlinePayments},
            [] { return std::make_unique<PayCodeRoad>(EService::Legacy, ECashier::GivesUp); }});

} // namespace
} // namespace conformance
