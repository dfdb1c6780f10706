// A partner programme's points deduction ("积分抵扣") of a settled sale, and its refund on a
// return: the request under its POS order number ("5-0300", "5-0300C" for the refund), journaled
// in flight with its money before its job may send it. The programme's side is its ledger of the
// member's points taken or given back under that number; the till's is what it logged as done.
// The programme answers no read of what it booked and keeps no check of the number, so the till
// never sends again a request that may have reached it: one whose outcome was not learnt stays
// open, named at every login as one a person checks, and is closed by hand (the test below, for
// every form a reply is lost in and a kill inside the call); its own refusal, the sale holding the
// tender as paid, stays open as refused for a person (the table's refusal after the till's side
// moved).
#include "MoneyRoadTable.h"

#include "KeptForAPerson.h"
#include "OkPrompt.h"
#include "PostingFixture.h"

#include <gtest/gtest.h>

namespace conformance {
namespace {

using K = fakecenter::TenantFault::Kind;

//! Member 41's sale 5-0300 paid 3.00 by the partner's points, or its return giving them back.
class PartnerPointRoad final : public calc::testing::PostingTest, public IMoneyRoad
{
public:
    explicit PartnerPointRoad(bool refund)
        : m_refund(refund)
    {
        params::RegisterPartnerPointsRecovery(clients.Partner);
        m_order.OrderNo = "5-0300";
        m_order.CustomerId = "41";
        m_order.ShiftTableBizDay = "20260302";
        Pay(m_order, "积分抵扣", 3);
        Pay(m_order, "现金", 7);
    }
    ~PartnerPointRoad() override { params::UnregisterPartnerPointsRecovery(); }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return m_refund ? "refundPointV2" : "payPointV2"; }
    //! No call of the programme reads a deduction back: a person checks its records.
    std::string ReadBackMethod() const override { return "peerRecords.checkedByAPerson"; }
    bool Meets(const TFaultCase &c) const override
    {
        // a request whose outcome was not learnt (a reply lost in any form, a code in place of the
        // answer, a kill inside the call) stays open for a person, named at every login and never
        // sent again (the test below): nothing the till can settle; the request is journaled in
        // flight at once and goes when it ends, so no other stage is ever left
        return c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::Refused
               || c.Kind == ECaseKind::RefusedAndTheReadBackCannotAnswer || c.Kind == ECaseKind::RefusedAfterItsSideMoved;
    }
    //! The sale (or its return) is stored with its "积分抵扣" tender before the request goes.
    bool ItsSideMovedBeforeTheCall() const override { return true; }

    void Run() override
    {
        Post(Ports());
        Finish();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        KilledInsideTheCall(*this, params::kPartnerPointsJournalKind, c, pointFolder.Path() / "killed");
    }
    void Login() override { (void)params::ResolveAllMoneyRoads(pointJournal, &cashier); }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry :
             Tenant().Ledger("partnerPoints").EntriesOf(m_refund ? "refund" : "deduction"))
            if (entry.Key == NumberText()) {
                ++facts.CentreBookings;
                facts.CentreFen += entry.Fen;
            }
        const std::string done = (m_refund ? "积分抵扣退款[" : "积分抵扣[") + NumberText() + "]金额[3.00]已完成";
        facts.TillRecords = static_cast<int>(coreLog.Count(done));
        facts.TillFen = facts.TillRecords * 300;
        facts.Open = static_cast<int>(pointJournal.FilesOf(params::kPartnerPointsJournalKind).size());
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return "3.00"; }
    std::string NumberText() const override { return m_refund ? "5-0300C" : "5-0300"; }

    const params::TMoneyJournal &Journal() const { return pointJournal; }

private:
    void Post(const params::PointPostingPorts &ports) { params::PostOrderPointPayments(m_order, m_refund, ports); }

    const bool m_refund;
    model::TPosOrder m_order;
    checkouttest::OkPrompt cashier;
};

//! A deduction or refund whose outcome the till did not learn, in every form a reply is lost (after
//! the programme booked, or before), behind a code in place of the answer, and with the till killed
//! inside the call: kept for a person and closed by one, never sent a second time.
TEST(PartnerPointRow, ADeductionWhoseOutcomeWasNotLearntIsNeverSentAgainAndIsClosedByAPerson)
{
    for (const bool refund : {false, true})
        for (const TFaultCase &c : AllCases()) {
            if (!OutcomeNotLearnt(c))
                continue;
            SCOPED_TRACE(std::string(refund ? "refund " : "deduction ") + c.Name);
            PartnerPointRoad road(refund);
            ExpectKeptForAPerson(road, road.Journal(), params::kPartnerPointsJournalKind, c);
        }
}

//! A deduction posted again (the sale's after-commit steps run once more) while the first send of
//! its number is open: the programme would book it twice, so nothing goes.
TEST(PartnerPointRow, ADeductionPostedAgainWhileItsFirstSendIsOpenSendsNothing)
{
    PartnerPointRoad road(false);
    road.Centre().PlanFault(road.MoneyMethod(), [] {
        fakecenter::TenantFault fault{K::DropBeforeReply};
        fault.AfterEffect = true;
        return fault;
    }());
    road.Run();
    road.Centre().ClearFaults();
    road.Run();
    EXPECT_EQ(road.Centre().JournalOf(road.MoneyMethod()).size(), 1u);
    EXPECT_EQ(road.Facts().CentreBookings, 1);
    EXPECT_EQ(road.Facts().Open, 1);
}

const int kPartnerPointsDeductRow = AddRow({"partnerPointsDeduct",
                                            {params::kPartnerPointsJournalKind},
                                            [] { return std::make_unique<PartnerPointRoad>(false); }});
const int kPartnerPointsRefundRow = AddRow({"partnerPointsRefund",
                                            {params::kPartnerPointsJournalKind},
                                            [] { return std::make_unique<PartnerPointRoad>(true); }});

} // namespace
} // namespace conformance
