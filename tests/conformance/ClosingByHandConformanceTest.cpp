// The closing by hand as a case of every row: the road's money call lost (after the peer booked,
// or before it) and every read-back of it failing, so that what is left open is left for a
// person; a manager closes it with what he found (what the peer's ledger holds: "资金已发生" where
// it holds the booking, "资金未发生" where it does not), the read-back still failing; once the peer answers, the next login finds nothing open, and the
// till's records, the peer's ledger and the customer's payment hold what the finding says
// (moved: the peer's booking, recorded by the till once; not moved: nothing recorded that the
// peer does not hold). A row whose read-back or own store settles the case leaves nothing for a
// person, and skips it.
#include "JournalsWritten.h"
#include "MoneyRoadTable.h"

#include "params/money/MoneyClosing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>

namespace conformance {
namespace {

struct TClosingCase
{
    std::size_t Row = 0;
    params::EHandFinding Finding = params::EHandFinding::Moved;
};

std::vector<TClosingCase> AllClosingCases()
{
    std::vector<TClosingCase> all;
    for (std::size_t row = 0; row < Rows().size(); ++row)
        for (params::EHandFinding finding : {params::EHandFinding::Moved, params::EHandFinding::NotMoved})
            all.push_back({row, finding});
    return all;
}

std::string ClosingCaseName(const ::testing::TestParamInfo<TClosingCase> &info)
{
    std::string name = Rows()[info.param.Row].Name
                       + (info.param.Finding == params::EHandFinding::Moved ? "_bookedBehindALostReply"
                                                                            : "_lostBeforeTheBooking");
    std::replace_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

class ClosingByHand : public ::testing::TestWithParam<TClosingCase>
{};

TEST_P(ClosingByHand, TheRoadDoesWhatTheManagerFound)
{
    const TRoadRow &row = Rows()[GetParam().Row];
    const bool booked = GetParam().Finding == params::EHandFinding::Moved;
    const std::unique_ptr<IMoneyRoad> road = row.Make();
    TFaultCase c;
    c.Name = booked ? "readBackCannotAnswer" : "lostBeforeBooking";
    c.Kind = booked ? ECaseKind::ReadBackCannotAnswer : ECaseKind::LostBeforeBooking;
    // booked and its reply lost on the way back, or lost on its way out (a 502 carries nothing out)
    c.Transport = booked ? fakecenter::TenantFault::Kind::DropBeforeReply : fakecenter::TenantFault::Kind::Http502;
    if (!road->Meets(c))
        GTEST_SKIP() << row.Name << " does not meet " << c.Name;
    TJournalsWritten journals;
    if (!road->ActsOutOnItsDevice(c)) {
        fakecenter::TenantFault fault{c.Transport};
        fault.AfterEffect = booked;
        road->Centre().PlanFault(road->MoneyMethod(), fault);
    }
    // every read-back fails from the money call on, the screen's own, the login's and the
    // closing's alike (a road whose read-back is its money call sent again meets its fault first)
    for (int i = 0; i < 40; ++i)
        road->Centre().PlanFault(road->ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
    road->Run();
    road->Login();

    const std::vector<std::pair<std::filesystem::path, params::TOpenMoneyOp>> left = LeftForAPerson(journals);
    if (left.empty())
        GTEST_SKIP() << row.Name << ": nothing left for a person (its read-back or its own store settles it)";
    const TRoadFacts before = road->Facts();
    SCOPED_TRACE(::testing::Message() << "before the closing: " << before);
    EXPECT_GT(before.Open, 0);
    // what the manager finds in the peer's statement, of what its read-back could not tell (the
    // customer's payment at a channel is read back by the channel itself, which answers here)
    const bool moved = before.CentreBookings > 0;
    for (const auto &[dir, op] : left) {
        const params::TMoneyJournal journal(dir);
        std::string told;
        const params::EHandClosed closed = params::CloseMoneyOpByHand(
            journal, op.JournalFile, moved ? params::EHandFinding::Moved : params::EHandFinding::NotMoved, "店长王",
            &told);
        EXPECT_TRUE(closed == params::EHandClosed::Closed || closed == params::EHandClosed::FindingKept)
            << params::MoneyOpLine(op) << ": " << static_cast<int>(closed);
    }

    road->Centre().ClearFaults();
    road->Login();
    const TRoadFacts last = road->Facts();
    SCOPED_TRACE(::testing::Message() << "after the closing and a login: " << last);
    EXPECT_EQ(last.Open, 0) << "still open after the manager's finding";
    EXPECT_LE(last.CentreBookings, 1) << "booked twice";
    EXPECT_EQ(last.CentreBookings, last.TillRecords) << "the till's records and the peer's ledger disagree";
    EXPECT_EQ(last.CentreFen, last.TillFen) << "the till's records and the peer's ledger disagree on the money";
    if (moved && road->GivesBackWhatNoRecordHolds())
        EXPECT_EQ(last.CentreBookings, 0) << "found moved for nothing the till holds, it was not given back";
    else if (moved)
        EXPECT_EQ(last.TillRecords, 1) << "found moved, the operation was not completed as its read-back would have";
    if (last.CustomerPayments >= 0) {
        EXPECT_LE(last.CustomerPayments, 1) << "the customer paid twice";
        EXPECT_EQ(last.CustomerPayments, last.CentreBookings) << "the customer's payment and the peer disagree";
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ClosingByHand, ::testing::ValuesIn(AllClosingCases()), ClosingCaseName);

//! A partner programme's deduction and its refund keep nothing the till can read back: every
//! request whose reply was lost is left for a person. Found taken, the sale's tender stands as the
//! programme's booking; found not taken, the closing names the tender to collect from the
//! customer (the refund: the points to give back), with its number and amount.
TEST(ClosingByHandOfPartnerPoints, TakenTheTenderStandsNotTakenItIsNamedToBeCollected)
{
    struct Case
    {
        const char *row;
        bool booked;
        const char *told; //!< what the manager is left to settle; empty: nothing
    };
    const Case cases[] = {
        {"partnerPointsDeduct", true, ""},
        {"partnerPointsDeduct", false, "销售单[5-0300]的积分抵扣[3.00]合作方未扣除，请向顾客另行收取3.00元"},
        {"partnerPointsRefund", true, ""},
        {"partnerPointsRefund", false, "退货单[5-0300C]的积分抵扣退款[3.00]合作方未退回，请向合作方核实后为顾客处理"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.booked ? " booked" : " not booked"));
        const auto row = std::find_if(Rows().begin(), Rows().end(), [&](const TRoadRow &r) { return r.Name == c.row; });
        ASSERT_NE(row, Rows().end());
        const std::unique_ptr<IMoneyRoad> road = row->Make();
        TJournalsWritten journals;
        // booked and its reply lost on the way back, or lost on its way out (a 502 carries nothing out)
        fakecenter::TenantFault lost{c.booked ? fakecenter::TenantFault::Kind::DropBeforeReply
                                              : fakecenter::TenantFault::Kind::Http502};
        lost.AfterEffect = c.booked;
        road->Centre().PlanFault(road->MoneyMethod(), lost);
        road->Run();
        road->Login();
        ASSERT_EQ(road->Facts().Open, 1);
        std::vector<std::string> told;
        for (const std::filesystem::path &dir : journals.ProgramDirs()) {
            const params::TMoneyJournal journal(dir);
            for (const params::TOpenMoneyOp &op : params::HandClosableMoneyOps(journal)) {
                std::string left;
                EXPECT_EQ(params::CloseMoneyOpByHand(journal, op.JournalFile,
                                                     c.booked ? params::EHandFinding::Moved
                                                              : params::EHandFinding::NotMoved,
                                                     "店长王", &left),
                          params::EHandClosed::Closed);
                told.push_back(left);
            }
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.front(), c.booked ? "系统已按核实结果完成该操作的记录。" : c.told);
        road->Login();
        const TRoadFacts last = road->Facts();
        EXPECT_EQ(last.Open, 0) << last;
        EXPECT_EQ(last.CentreBookings, c.booked ? 1 : 0) << last;
        EXPECT_EQ(last.TillRecords, last.CentreBookings) << "the till holds the deduction as the programme does: " << last;
        EXPECT_EQ(road->Centre().JournalOf(road->MoneyMethod()).size(), 1u) << "never sent again";
    }
}
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ClosingByHand);

} // namespace
} // namespace conformance
