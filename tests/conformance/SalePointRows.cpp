// A member's points of a settled sale at the member centre: the points earned, and the points
// turned into money at the payment, each under its bill number, journaled in flight before its job
// may send it, sent again under the same number while its outcome is not known (the centre's
// duplicate answer proves an earlier send) and read back that way by the login. The member's side
// is the centre's ledger of points; the till's is what it logged as proven held ("已入账"). The
// centre's own refusal is believed: nothing it keeps can be asked of a movement, and the same number
// sent again after a refusal would book what the centre refused (the booking behind an error
// object meets its read-back's failures first here, since the read-back is the same call); it
// closes points earned and keeps points paid with, money the sale took, for a person. A resend
// that never leaves the till, or the centre's duplicate answer to a first send, proves nothing.
#include "MoneyRoadTable.h"

#include "OkPrompt.h"
#include "PointPostingStops.h"
#include "PostingFixture.h"
#include "services/jsonrpc/LoopbackHelpers.h"
#include "services/rpc/MemberRpcService.h"

#include <chrono>

namespace conformance {
namespace {

//! The state of the centre's booking of another movement under the sale's number.
constexpr const char *kAnotherMovement = "anotherMovement";

//! Member 41's sale 5-0300: 30 points earned, or 300 points paid with under "5-0300C".
class SalePointRoad final : public calc::testing::PostingTest, public IMoneyRoad
{
public:
    explicit SalePointRoad(bool earned)
        : m_earned(earned)
    {
        params::RegisterSalePointsRecovery([this] { return services::rpc::CoMemberRpcService::Create(*callers); });
        m_order.OrderNo = "5-0300";
        m_order.CustomerId = "41";
        m_order.ShiftTableBizDay = "20260302";
        if (earned) {
            m_order.OrderPoint = 30;
        } else {
            Pay(m_order, "积分消费", 3, 300);
            Pay(m_order, "现金", 7);
        }
    }
    ~SalePointRoad() override { params::UnregisterSalePointsRecovery(); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "CustomerRPC.addPoint"; }
    //! The centre keeps nothing the till can ask of a movement: the same number sent again, its
    //! duplicate answer, is the read-back.
    std::string ReadBackMethod() const override { return "CustomerRPC.addPoint"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the movement is journaled in flight at once (the sale owes it) and its entry goes when
        // it is proven: no other stage is ever left
        return c.Kind != ECaseKind::Stopped || c.Stage == params::TMoneyStage::InFlight;
    }

    void Run() override
    {
        Post(Ports());
        Finish();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        PostStoppedMidPosting(server, MoneyMethod(), c.Booked, [this](core::BackgroundJobs &closing) {
            Post(params::PointPostingPorts{closing, clients, &pointJournal});
        });
    }
    void Login() override { (void)params::ResolveAllMoneyRoads(pointJournal, &cashier); }
    //! The member centre's address as the till's jobs and its login know it.
    bool CutsOffItsPeer(bool off) override
    {
        const int port = off ? services::testing::ClosedLoopbackPort() : center.Port();
        callers->caller.Update([port](services::TJsonCallerSettings &settings) { settings.Port = port; });
        return true;
    }
    //! The centre holds the movement's number already: an order settled again after its reversal.
    bool BooksAnotherUnderItsNumber() override
    {
        fakecenter::PeerLedgerEntry other;
        other.Kind = m_earned ? "earned" : "spent";
        other.Key = NumberText();
        other.Fen = 1200;
        other.State = kAnotherMovement;
        return Tenant().Ledger("points").Add(other);
    }
    //! Points paid with are money the sale took: its tender is stored paid before they are posted.
    bool ItsSideMovedBeforeTheCall() const override { return !m_earned; }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry :
             Tenant().Ledger("points").EntriesOf(m_earned ? "earned" : "spent")) {
            if (entry.State == kAnotherMovement)
                continue;
            ++facts.CentreBookings;
            facts.CentreFen += entry.Fen;
        }
        const std::string held = "积分单据[" + NumberText() + "]已入账：积分[" + (m_earned ? "30" : "300") + "]";
        facts.TillRecords = static_cast<int>(coreLog.Count(held));
        facts.TillFen = facts.TillRecords * (m_earned ? 3000 : 30000);
        facts.Open = static_cast<int>(pointJournal.Files().size());
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return m_earned ? "30.00" : "300.00"; }
    std::string NumberText() const override { return m_earned ? "5-0300" : "5-0300C"; }

private:
    void Post(const params::PointPostingPorts &ports)
    {
        if (m_earned)
            params::PostOrderPointsToCustomer(m_order, false, "", ports);
        else
            params::PostOrderPointPayments(m_order, false, ports);
    }

    const bool m_earned;
    model::TPosOrder m_order;
    checkouttest::OkPrompt cashier;
};

const int kSalePointsEarnedRow = AddRow({"salePointsEarned",
                                         {params::kSalePointsJournalKind},
                                         [] { return std::make_unique<SalePointRoad>(true); }});
const int kSalePointsSpentRow = AddRow({"salePointsSpent",
                                        {params::kSalePointsJournalKind},
                                        [] { return std::make_unique<SalePointRoad>(false); }});

} // namespace
} // namespace conformance
