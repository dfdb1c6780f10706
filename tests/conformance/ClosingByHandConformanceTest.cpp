// The closing by hand as a case of every row: the road's money call lost (after the peer booked,
// or before it) and every read-back of it failing, so that what is left open is left for a
// person; a manager closes each step offered with what he found (what the peer's ledger holds:
// "资金已发生" where it holds the booking, "资金未发生" where it does not), the read-back still failing;
// once the peer answers, the next login finds nothing open, and the till's records, the peer's
// ledger and the customer's payment hold what the finding says (moved: the peer's booking,
// recorded by the till once; not moved: nothing recorded that the peer does not hold). Each row is
// closed three ways: by a manager who is right; by one who is wrong (each finding against the
// peer's ledger: nothing moves twice for it, what stays open still has a way to settle, and a
// "资金已发生" for what the peer never booked leaves the till holding what the peer holds once it
// answers); and
// by one who is right while the peer's calls keep failing through the closing and the next login,
// whose read-backs still cannot tell: a finding a road took answers none of them, sends nothing
// again and is never offered again. After each closing every open operation has one way to
// settle: its road's read-back, a person's finding of it, or the rule it names. A row whose
// read-back or own store settles the case leaves nothing for a person, and skips it.
#include "JournalsWritten.h"
#include "MoneyRoadTable.h"

#include "params/money/MoneyClosing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <set>

namespace conformance {
namespace {

//! How the manager's closing goes.
enum class EClosingVariant {
    Right,        //!< he finds what the peer's ledger holds, and the peer answers at the next login
    Wrong,        //!< he finds the opposite of what the peer's ledger holds
    LaterLoginCannotTell, //!< he is right, and the next login's read-backs still cannot tell
};

struct TClosingCase
{
    std::size_t Row = 0;
    params::EHandFinding Finding = params::EHandFinding::Moved;
    EClosingVariant Variant = EClosingVariant::Right;
    //! The row's centre books a card record sent again under a number it holds.
    bool RepeatedNumbersBooked = false;
    //! The call faulted is the customer's payment at the channel the road charges before it books
    //! (its appeals failing), not the road's money call.
    bool ThePayment = false;
};

std::vector<TClosingCase> ClosingCases(bool repeatedNumbersBooked)
{
    std::vector<TClosingCase> all;
    for (std::size_t row = 0; row < Rows().size(); ++row)
        if (!repeatedNumbersBooked || RunsOnARepeatedNumberCentre(Rows()[row].Name))
            for (const bool payment : {false, true})
                for (params::EHandFinding finding : {params::EHandFinding::Moved, params::EHandFinding::NotMoved})
                    for (EClosingVariant variant :
                         {EClosingVariant::Right, EClosingVariant::Wrong, EClosingVariant::LaterLoginCannotTell})
                        all.push_back({row, finding, variant, repeatedNumbersBooked, payment});
    return all;
}

std::string ClosingCaseName(const ::testing::TestParamInfo<TClosingCase> &info)
{
    std::string name = Rows()[info.param.Row].Name;
    if (info.param.ThePayment)
        name += info.param.Finding == params::EHandFinding::Moved ? "_paidBehindALostReply" : "_itsPaymentLostOnItsWay";
    else
        name += info.param.Finding == params::EHandFinding::Moved ? "_bookedBehindALostReply" : "_lostBeforeTheBooking";
    if (info.param.Variant == EClosingVariant::Wrong)
        name += "_theManagerWrong";
    if (info.param.Variant == EClosingVariant::LaterLoginCannotTell)
        name += "_theNextLoginStillCannotTell";
    return TestNameOf(std::move(name));
}

class ClosingByHand : public ::testing::TestWithParam<TClosingCase>
{};

//! The peer holds what the customer never paid (a card operation completed on a wrong finding that
//! he paid, which the centre keeps): what he owes is an open operation for a person, named with its
//! number and amount and the money to collect at every login, until a manager closes it (found
//! collected); then nothing is open and no login names it.
void ExpectOwedNamedUntilClosed(IMoneyRoad &road, TJournalsWritten &journals)
{
    const std::string number = road.NumberText().empty() ? std::string() : "[" + road.NumberText() + "]";
    const auto named = [&](const std::vector<std::string> &shown) {
        return std::any_of(shown.begin(), shown.end(), [&](const std::string &text) {
            return text.find("请向顾客收取" + road.AmountText()) != std::string::npos
                   && (number.empty() || text.find(number) != std::string::npos);
        });
    };
    EXPECT_GT(road.Facts().Open, 0) << "the peer holds what the customer never paid, and nothing is left to collect";
    for (int login = 0; login < 2; ++login) {
        const std::size_t from = road.Told().size();
        road.Login();
        const std::vector<std::string> shown = ShownSince(road.Told(), from);
        EXPECT_TRUE(named(shown)) << "login " << login << " does not name what is owed: " << ::testing::PrintToString(shown);
    }
    for (const auto &[dir, op] : LeftForAPerson(journals))
        EXPECT_EQ(params::CloseMoneyOpByHand(params::TMoneyJournal(dir), op, params::EHandFinding::Moved, "店长王"),
                  params::EHandClosed::Closed)
            << params::MoneyOpLine(op);
    const std::size_t from = road.Told().size();
    road.Login();
    EXPECT_EQ(road.Facts().Open, 0) << "still open once a manager closed what was owed";
    EXPECT_FALSE(named(ShownSince(road.Told(), from))) << "named again once closed";
}

//! The roads whose "资金已发生", given for an operation the peer never booked, records at the till
//! what the peer does not hold: named here until each is mended.
const std::vector<std::string> kRecordsWhatThePeerNeverBookedOnAWrongMoved = {
};
//! The roads whose settled operation, after a wrong finding and the peer's answer, still holds
//! what the manager found over what the peer holds: named here until each follows its peer.
const std::vector<std::string> kKeepsAWrongFindingOverThePeer = {
};

TEST_P(ClosingByHand, TheRoadDoesWhatTheManagerFound)
{
    const TRoadRow &row = Rows()[GetParam().Row];
    const bool booked = GetParam().Finding == params::EHandFinding::Moved;
    const EClosingVariant variant = GetParam().Variant;
    const auto named = [&row](const std::vector<std::string> &roads) {
        return std::find(roads.begin(), roads.end(), row.Name) != roads.end();
    };
    if (variant == EClosingVariant::Wrong && !booked && named(kRecordsWhatThePeerNeverBookedOnAWrongMoved))
        GTEST_SKIP() << row.Name << " still records what its peer never booked on a wrong finding that it moved";
    const std::unique_ptr<IMoneyRoad> road = row.Make();
    if (GetParam().RepeatedNumbersBooked)
        road->Centre().SetBooksRepeatedNumbers(true);
    TFaultCase c;
    c.Name = booked ? "readBackCannotAnswer" : "lostBeforeBooking";
    c.Kind = booked ? ECaseKind::ReadBackCannotAnswer : ECaseKind::LostBeforeBooking;
    // booked and its reply lost on the way back, or lost on its way out (a 502 carries nothing out)
    c.Transport = booked ? fakecenter::TenantFault::Kind::DropBeforeReply : fakecenter::TenantFault::Kind::Http502;
    if (!road->Meets(c))
        GTEST_SKIP() << row.Name << " does not meet " << c.Name;
    TJournalsWritten journals;
    // the customer's payment faulted: paid behind a lost answer, or lost on its way; its appeals
    // are the read-backs that fail
    const bool thePayment = GetParam().ThePayment;
    const std::string readBack = thePayment ? kChannelAppeal : road->ReadBackMethod();
    if (thePayment) {
        if (!(booked ? road->LosesThePaymentsReply() : road->LosesThePaymentOnItsWayOut()))
            GTEST_SKIP() << row.Name << " charges no payment channel before it books";
    } else if (!road->ActsOutOnItsDevice(c)) {
        fakecenter::TenantFault fault{c.Transport};
        fault.AfterEffect = booked;
        road->Centre().PlanFault(road->MoneyMethod(), fault);
    }
    // every read-back fails from the money call on, the screen's own, the login's and the
    // closing's alike (a road whose read-back is its money call sent again meets its fault first)
    for (int i = 0; i < 40; ++i)
        road->Centre().PlanFault(readBack, {fakecenter::TenantFault::Kind::Http502});
    road->Run();
    road->Login();

    const std::vector<std::pair<std::filesystem::path, params::TOpenMoneyOp>> left = LeftForAPerson(journals);
    if (left.empty())
        GTEST_SKIP() << row.Name << ": nothing left for a person (its read-back or its own store settles it)";
    const TRoadFacts before = road->Facts();
    SCOPED_TRACE(::testing::Message() << "before the closing: " << before);
    EXPECT_GT(before.Open, 0);
    // what the manager finds in the peer's statement, of what its read-back could not tell (the
    // customer's payment at a channel is read back by the channel itself, which answers here
    // unless it is the call faulted); a wrong manager finds the opposite
    const bool moved = thePayment ? before.CustomerPayments > 0 : before.CentreBookings > 0;
    const bool found = variant == EClosingVariant::Wrong ? !moved : moved;
    // (the peer's calls after the money, the centre's record of it, fail at the closing too: what
    // the road does after his finding waits for a later login)
    const auto cannotTell = [&road, &readBack] {
        for (int i = 0; i < 40; ++i) {
            for (const std::string &method : {readBack, road->ReadBackMethod(), road->MoneyMethod()})
                road->Centre().PlanFault(method, {fakecenter::TenantFault::Kind::Http502});
        }
    };
    if (variant == EClosingVariant::LaterLoginCannotTell)
        cannotTell();
    std::vector<params::TOpenMoneyOp> kept;
    // whether the manager was told that his finding is checked once the peer answers
    bool checked = false;
    for (const auto &[dir, op] : left) {
        const params::TMoneyJournal journal(dir);
        std::string told;
        const params::EHandClosed closed = params::CloseMoneyOpByHand(
            journal, op, found ? params::EHandFinding::Moved : params::EHandFinding::NotMoved, "店长王", &told);
        EXPECT_TRUE(closed == params::EHandClosed::Closed || closed == params::EHandClosed::FindingKept)
            << params::MoneyOpLine(op) << ": " << static_cast<int>(closed);
        if (closed == params::EHandClosed::FindingKept)
            kept.push_back(op);
        checked = checked || told.find(params::kCheckedOnceThePeerAnswersText) != std::string::npos;
    }
    ExpectEveryOpenOpHasAWayToSettle(journals.ProgramDirs(), "after the closing");

    if (variant == EClosingVariant::LaterLoginCannotTell) {
        // the next login's read-backs (and a money call sent again to read it) still cannot
        // tell: a finding a road took answers none of them, and is never offered again
        road->Centre().ClearFaults();
        cannotTell();
        // (a step of the operation never sent before goes out once, for the first time)
        const std::size_t sent =
            road->Centre().JournalOf(road->MoneyMethod()).size() + static_cast<std::size_t>(road->StepsNotSentYet());
        road->Login();
        // what the road sent on his finding is read back, never sent again on it (a road whose
        // read-back is its money call sent again excepted)
        // (a road that proves his word by the same number sent again, which its peer takes once,
        // excepted: that send is its read-back, and nothing books twice for it, checked below)
        if (road->ReadBackMethod() != road->MoneyMethod() && !road->ProvesAFindingBySendingUnderItsNumber())
            EXPECT_EQ(road->Centre().JournalOf(road->MoneyMethod()).size(), sent)
                << "sent again at a later login on the finding a road took";
        const TRoadFacts between = road->Facts();
        SCOPED_TRACE(::testing::Message() << "after a login that still cannot tell: " << between);
        EXPECT_LE(between.CentreBookings, 1) << "booked twice";
        EXPECT_LE(between.TillRecords, 1) << "recorded twice";
        // (asked again only where the road now leaves it to a person: a send after the finding
        // that no read-back can answer)
        for (const params::TOpenMoneyOp &op : kept)
            for (const std::filesystem::path &dir : journals.ProgramDirs())
                for (const params::TOpenMoneyOp &offered : params::HandClosableMoneyOps(params::TMoneyJournal(dir)))
                    EXPECT_FALSE(offered.JournalFile == op.JournalFile && offered.Step == op.Step
                                 && offered.ReadBackByItself)
                        << params::MoneyOpLine(op) << ": a finding a road took is offered again";
        ExpectEveryOpenOpHasAWayToSettle(journals.ProgramDirs(), "after a login that still cannot tell");
    }

    road->Centre().ClearFaults();
    const std::size_t toldFrom = road->Told().size();
    road->Login();
    const TRoadFacts last = road->Facts();
    SCOPED_TRACE(::testing::Message() << "after the closing and a login: " << last);
    // a wrong finding checked against the peer: the login that found the peer otherwise says so,
    // with the operation's number and amount (a row whose login shows nothing is held to the
    // ledgers alone)
    if (variant == EClosingVariant::Wrong && checked && !named(kKeepsAWrongFindingOverThePeer)) {
        const std::vector<std::string> told = ShownSince(road->Told(), toldFrom);
        EXPECT_TRUE(TellsTheDifferenceIfAnything(told, *road))
            << "the peer's answer to a wrong finding not told with its number and amount: "
            << ::testing::PrintToString(told);
    }
    EXPECT_LE(last.CentreBookings, 1) << "booked twice";
    EXPECT_LE(last.TillRecords, 1) << "recorded twice";
    if (last.CustomerPayments >= 0)
        EXPECT_LE(last.CustomerPayments, 1) << "the customer paid twice";
    if (variant == EClosingVariant::Wrong) {
        // nothing moved twice for a wrong finding, and what is still open has a way to settle
        // (his finding asked again, where only a person can)
        ExpectEveryOpenOpHasAWayToSettle(journals.ProgramDirs(), "after a wrong finding and a login");
        // once the peer answers, the till follows it: a settled operation's records agree with
        // the peer's ledger whichever way he was wrong
        if (last.Open == 0 && !named(kKeepsAWrongFindingOverThePeer)) {
            EXPECT_EQ(last.CentreBookings, last.TillRecords)
                << "a wrong finding kept over the peer's answer: the till's records and the peer's ledger disagree";
            EXPECT_EQ(last.CentreFen, last.TillFen)
                << "a wrong finding kept over the peer's answer: the till's records and the peer's ledger disagree "
                   "on the money";
            if (last.CustomerPayments >= 0)
                EXPECT_EQ(last.CustomerPayments, last.CentreBookings)
                    << "a wrong finding kept over the peer's answer: the customer's payment and the peer disagree";
        }
        if (last.CustomerPayments >= 0 && last.CustomerPayments < last.CentreBookings)
            ExpectOwedNamedUntilClosed(*road, journals);
        return;
    }
    EXPECT_EQ(last.Open, 0) << "still open after the manager's finding";
    EXPECT_EQ(last.CentreBookings, last.TillRecords) << "the till's records and the peer's ledger disagree";
    EXPECT_EQ(last.CentreFen, last.TillFen) << "the till's records and the peer's ledger disagree on the money";
    if (moved && road->GivesBackWhatNoRecordHolds())
        EXPECT_EQ(last.CentreBookings, 0) << "found moved for nothing the till holds, it was not given back";
    else if (moved)
        EXPECT_EQ(last.TillRecords, 1) << "found moved, the operation was not completed as its read-back would have";
    if (last.CustomerPayments >= 0)
        EXPECT_EQ(last.CustomerPayments, last.CentreBookings) << "the customer's payment and the peer disagree";
}

INSTANTIATE_TEST_SUITE_P(Roads, ClosingByHand, ::testing::ValuesIn(ClosingCases(false)), ClosingCaseName);
// a centre that books a card record sent again under a number it holds: a finding resends nothing
// the centre may hold already
INSTANTIATE_TEST_SUITE_P(RepeatedNumberCentre, ClosingByHand, ::testing::ValuesIn(ClosingCases(true)), ClosingCaseName);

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
