// A partner programme's points deduction ("积分抵扣") of a settled sale, and its refund on a
// return: the request under its POS order number ("5-0300", "5-0300C" for the refund), journaled
// in flight with its money before its job may send it. The programme's side is its ledger of the
// member's points taken or given back under that number; the till's is what it logged as done.
// The programme answers no read of what it booked and keeps no check of the number, so the till
// believes its refusal and never sends again a request that may have reached it: one whose outcome
// was not learnt stays open, named at every login as one a person checks, and is closed by hand
// (the test below, for every form a reply is lost in and a kill inside the call).
#include "MoneyRoadTable.h"

#include "KillAfterWrite.h"
#include "OkPrompt.h"
#include "PostingFixture.h"
#include "params/money/MoneyClosing.h"

#include <gtest/gtest.h>

#include <algorithm>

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
        params::RegisterPartnerPointsRecovery();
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
               || c.Kind == ECaseKind::RefusedAndTheReadBackCannotAnswer;
    }

    void Run() override
    {
        Post(Ports());
        Finish();
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RunKilledAfterItWrote(
            params::kPartnerPointsJournalKind, c, pointFolder.Path() / "killed", [this] { Run(); },
            [this](bool booked) {
                // the call goes out, and the till dies before its reply
                fakecenter::TenantFault fault{booked ? K::DropBeforeReply : K::Http502};
                fault.AfterEffect = booked;
                server.PlanFault(MoneyMethod(), fault);
            }))
            << "the road never wrote " << c.Name;
        server.ClearFaults();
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

//! One text names the request by its bracketed number and its money, as one a person checks.
bool NamedForAPerson(const std::vector<std::string> &shown, const std::string &number)
{
    return std::any_of(shown.begin(), shown.end(), [&](const std::string &text) {
        return text.find(number) != std::string::npos && text.find("3.00") != std::string::npos
               && text.find("（系统无法自动核实，请核实后处理）") != std::string::npos;
    });
}

//! A deduction or refund whose outcome the till did not learn, in every form a reply is lost (after
//! the programme booked, or before), behind a code in place of the answer, and with the till killed
//! inside the call: never sent a second time (the programme would take the points twice), open
//! after every login and named there with its number and money as one a person checks, until a
//! manager closes it by hand with what he found; then nothing is open and no login names it.
TEST(PartnerPointRow, ADeductionWhoseOutcomeWasNotLearntIsNeverSentAgainAndIsClosedByAPerson)
{
    for (const bool refund : {false, true}) {
        for (const TFaultCase &c : AllCases()) {
            const bool lost = c.Kind == ECaseKind::LostAfterBooking || c.Kind == ECaseKind::LostBeforeBooking
                              || c.Kind == ECaseKind::BookedBehindCode || c.Kind == ECaseKind::ReadBackCannotAnswer;
            const bool killedInside = c.Kind == ECaseKind::Stopped && c.Stage == params::TMoneyStage::InFlight;
            if (!lost && !killedInside)
                continue;
            SCOPED_TRACE(std::string(refund ? "refund " : "deduction ") + c.Name);
            PartnerPointRoad road(refund);
            if (killedInside) {
                road.LeaveStopped(c);
            } else {
                fakecenter::TenantFault fault{c.Transport};
                if (c.Kind == ECaseKind::BookedBehindCode)
                    fault = {K::ResultCode, 1, "处理中"};
                fault.AfterEffect = c.Kind != ECaseKind::LostBeforeBooking;
                road.Centre().PlanFault(road.MoneyMethod(), fault);
                road.Run();
            }
            road.Centre().ClearFaults();
            // what the programme holds: a reply cut in the middle comes after its booking
            const bool booked = road.Facts().CentreBookings == 1;
            if (c.Kind == ECaseKind::LostAfterBooking || c.Kind == ECaseKind::BookedBehindCode || c.Booked)
                EXPECT_TRUE(booked);
            const std::string line = "[" + road.NumberText() + "]";
            for (int login = 0; login < 2; ++login) {
                const std::size_t told = road.Told().size();
                road.Login();
                const TRoadFacts facts = road.Facts();
                EXPECT_EQ(facts.Open, 1) << "login " << login;
                EXPECT_EQ(facts.CentreBookings, booked ? 1 : 0) << "login " << login;
                const std::vector<std::string> shown = ShownSince(road.Told(), told);
                EXPECT_TRUE(NamedForAPerson(shown, line))
                    << "login " << login << ": " << ::testing::PrintToString(shown);
            }
            EXPECT_EQ(road.Centre().JournalOf(road.MoneyMethod()).size(), 1u) << "never sent again by itself";

            const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(road.Journal());
            ASSERT_EQ(open.size(), 1u);
            EXPECT_EQ(params::CloseMoneyOpByHand(road.Journal(), open.front().JournalFile,
                                                 booked ? params::EHandFinding::Moved : params::EHandFinding::NotMoved,
                                                 "店长王"),
                      params::EHandClosed::Closed);
            const std::size_t told = road.Told().size();
            road.Login();
            EXPECT_EQ(road.Facts().Open, 0);
            const std::vector<std::string> shown = ShownSince(road.Told(), told);
            EXPECT_FALSE(std::any_of(shown.begin(), shown.end(),
                                     [&](const std::string &text) { return text.find(line) != std::string::npos; }))
                << ::testing::PrintToString(shown);
            EXPECT_EQ(road.Centre().JournalOf(road.MoneyMethod()).size(), 1u);
        }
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
