// The reverse settlement of a member's sale paid partly with points, on the sale screen over the
// real database, its point movements posted as the till's wiring posts them: the points deduction
// given back to the partner programme in the money phase (a row of its own elsewhere), and the
// points the sale earned taken back at the member centre under "R<number>" after the record,
// journaled in flight before its job may send it and read back by sending it again under its
// number. The member's side is the centre's ledger of points, the movement with the sign the till
// gave it; the till's side is its stored reversal's points (below zero), for a movement the till
// logged as held. A reversal that gives the points earned again books them above zero at the
// centre while its order holds them below.
#include "MoneyRoadTable.h"

#include "LoopbackCaller.h"
#include "OkPrompt.h"
#include "PointPostingStops.h"
#include "SettledOrderFixture.h"
#include "../services/jsonrpc/LoopbackHelpers.h"
#include "core/BackgroundJobs.h"
#include "params/members/PointPostings.h"
#include "core/Format.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "support/DeviceFakes.h"
#include "support/RecordedWaits.h"

#include <chrono>
#include <cmath>

namespace conformance {
namespace {

constexpr const char *kPointsTenant = "4020";
//! 李红, member 41: her sale of 50.00 paid 3.00 with points and the rest in cash, earning 48.
constexpr const char *kMember = "41";
constexpr int kPointsEarned = 48;
//! The state of the centre's booking of another movement under the reversal's number.
constexpr const char *kAnotherReversalMovement = "anotherMovement";

class PointsPaidReversalRoad final : public sale::testing::SettledOrderTest, public IMoneyRoad
{
public:
    PointsPaidReversalRoad()
        : server(center)
        , callers(center.Port())
    {
        server.Tenant(kPointsTenant);
        services::testing::StartServing(center);
        CutsOffItsPeer(false);
        core::BackgroundJobsOptions options;
        options.Sleeper = std::make_shared<testsupport::RecordedWaits>();
        jobs = std::make_unique<core::BackgroundJobs>(options);
        clients.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        clients.Partner = [this] { return services::rpc::CoGiftRpcService::Create(callers); };
        params::RegisterSalePointsRecovery(clients.Members);
        params::RegisterPartnerPointsRecovery(clients.Partner);
        env.Prompt = &cashier;
        // the sale is not settled again after its reversal
        cashier.Confirms = [](const std::string &text) { return text.find("重新结账") == std::string::npos; };
        // the till's wiring of the reversal's point movements, over this till's jobs and journal
        env.ReversePorts.ReversePointPayments = [this](model::TPosOrder &order) {
            params::PostOrderPointPayments(order, true, Ports());
            return true;
        };
        env.ReversePorts.ReversePointsToCustomer = [this](model::TPosOrder &order) {
            params::PostOrderPointsToCustomer(order, true, order.OrderNo, Ports());
        };
        model.reset(); // the screen over the cashier and ports of the row
        number = Settled({{"积分抵扣", 3}, {"现金", 47}}, [](model::TPosOrder &order) {
            order.CustomerId = kMember;
            order.OrderPoint = kPointsEarned;
            order.GetPaymentArray()->GetItems(0)->PaymentBillNo = kMember;
        });
        EXPECT_DOUBLE_EQ(Service()->Read(number)->OrderPoint, kPointsEarned);
    }
    ~PointsPaidReversalRoad() override
    {
        jobs->Stop();
        params::UnregisterPartnerPointsRecovery();
        params::UnregisterSalePointsRecovery();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "CustomerRPC.addPoint"; }
    //! The centre keeps nothing the till can ask of a movement: the same number sent again, its
    //! duplicate answer, is the read-back.
    std::string ReadBackMethod() const override { return "CustomerRPC.addPoint"; }
    //! The deduction given back to the partner programme too.
    std::vector<std::string> MoneyCalls() const override { return {MoneyMethod(), "refundPointV2"}; }
    bool Meets(const TFaultCase &c) const override
    {
        // each movement is journaled in flight at once and its entry goes when it is proven
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight;
    }

    void Run() override
    {
        Model().ReplaceCurrentOrder(Service()->Read(number));
        Model().ActUnPayment();
        Finish();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        PostStoppedMidPosting(server, MoneyMethod(), c.Booked, [this](core::BackgroundJobs &closing) {
            running = &closing;
            Run();
        });
        running = nullptr;
    }
    void Login() override { (void)params::ResolveAllMoneyRoads(Journal(), &cashier); }
    //! The member centre's address as the till's jobs and its login know it.
    bool CutsOffItsPeer(bool off) override
    {
        const int port = off ? services::testing::ClosedLoopbackPort() : center.Port();
        callers.caller.Update([port](services::TJsonCallerSettings &settings) { settings.Port = port; });
        return true;
    }
    //! The centre holds the movement's number already: an order settled again after a reversal of
    //! its own.
    bool BooksAnotherUnderItsNumber() override
    {
        fakecenter::PeerLedgerEntry other;
        other.Kind = "earned";
        other.Key = NumberText();
        other.Fen = 1200;
        other.State = kAnotherReversalMovement;
        return server.Tenant(kPointsTenant).Ledger("points").Add(other);
    }
    //! The points as signed, in hundredths, for the money.
    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : server.Tenant(kPointsTenant).Ledger("points").Entries()) {
            if (entry.State == kAnotherReversalMovement || entry.Key != NumberText())
                continue;
            ++facts.CentreBookings;
            facts.CentreFen += entry.Fen;
        }
        facts.TillRecords = static_cast<int>(coreLog.Count("积分单据[" + NumberText() + "]已入账"));
        facts.TillFen = facts.TillRecords * std::llround(Service()->Read(number)->OrderPoint * 100);
        facts.Open = static_cast<int>(Journal().Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return core::Format("%d.00", kPointsEarned); }
    std::string NumberText() const override { return "R" + number; }

private:
    const params::TMoneyJournal &Journal() const { return journal; }
    params::PointPostingPorts Ports() { return params::PointPostingPorts{running ? *running : *jobs, clients, &journal}; }
    void Finish() { EXPECT_TRUE((running ? *running : *jobs).WaitIdleFor(std::chrono::seconds(30))); }
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    params::testing::LoopbackCaller callers;
    testsupport::LogCapture coreLog;
    std::unique_ptr<core::BackgroundJobs> jobs;
    core::BackgroundJobs *running = nullptr;
    services::rpc::PointJobClients clients;
    params::TMoneyJournal journal{folder};
    checkouttest::OkPrompt cashier;
    std::string number;
};

const int kPointsPaidReversalRow = AddRow({"pointsPaidMemberSaleReversal",
                                           {params::moneykind::kReversal, params::kSalePointsJournalKind,
                                            params::kPartnerPointsJournalKind},
                                           [] { return std::make_unique<PointsPaidReversalRoad>(); }});

} // namespace
} // namespace conformance
