// A manager who is wrong, as a case of every row: what the till does on his finding is checked
// against the peer's ledger and the customer's money, not against his word. The peer booked the
// road's money call behind a lost reply (or the customer paid the channel the road charges before
// it books, its answer lost), every read-back fails, and the manager finds "资金未发生" by hand.
// What the road does first must make that true at the peer whatever happened (the payment reversed
// or closed under its number), or keep the operation open with his finding while the peer cannot
// be reached (a record is never sent again on his word: the card rows run on a centre that books a
// number twice too).
// Once the peer answers again, a login later nothing is open and the customer's money on every
// channel, the peer's ledger and the till's records agree: nothing moved twice, nothing moved
// unrecorded.
#include "JournalsWritten.h"
#include "MoneyRoadTable.h"
#include "params/money/HandFindingEffects.h"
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

//! Where the money moved that the manager wrongly finds not moved.
enum class EMovedAt {
    ThePeer,    //!< the road's money call, booked behind a lost reply
    TheChannel, //!< the customer's payment at the channel the road charges first, its answer lost
    //! the same, and the channel takes no reversal until it answers again
    TheChannelUnreachable,
    //! nowhere yet: the customer scanned the till's code and pays at the service's next word on it,
    //! so "not moved" holds only once the code is closed
    ACodeTheCustomerMayStillPay,
};

struct TWrongCase
{
    std::size_t Row = 0;
    EMovedAt At = EMovedAt::ThePeer;
    //! The row's centre books a card record sent again under a number it holds.
    bool RepeatedNumbersBooked = false;
};

std::vector<TWrongCase> WrongCases(bool repeatedNumbersBooked)
{
    std::vector<TWrongCase> all;
    for (std::size_t row = 0; row < Rows().size(); ++row)
        if (!repeatedNumbersBooked || RunsOnARepeatedNumberCentre(Rows()[row].Name))
            for (EMovedAt at : {EMovedAt::ThePeer, EMovedAt::TheChannel, EMovedAt::TheChannelUnreachable,
                                EMovedAt::ACodeTheCustomerMayStillPay})
                all.push_back({row, at, repeatedNumbersBooked});
    return all;
}

std::string WrongCaseName(const ::testing::TestParamInfo<TWrongCase> &info)
{
    const char *at = info.param.At == EMovedAt::ThePeer                 ? "_bookedFoundNotMoved"
                     : info.param.At == EMovedAt::TheChannel            ? "_paidFoundNotMoved"
                     : info.param.At == EMovedAt::TheChannelUnreachable ? "_paidFoundNotMovedItsReversalUnanswered"
                                                                        : "_itsCodeStillPayableFoundNotMoved";
    std::string name = Rows()[info.param.Row].Name + at;
    return TestNameOf(std::move(name));
}

//! The payment service's reversal of a payment a road charges before it books (the card screens'
//! fees pay at the payment service of the row's own centre).
constexpr const char *kChannelReversal = "payRpc.reverse";

class WrongFinding : public ::testing::TestWithParam<TWrongCase>
{
};

TEST_P(WrongFinding, WhatTheTillDoesOnItAgreesWithThePeersLedger)
{
    const TRoadRow &row = Rows()[GetParam().Row];
    const EMovedAt at = GetParam().At;
    const std::unique_ptr<IMoneyRoad> road = row.Make();
    if (GetParam().RepeatedNumbersBooked)
        road->Centre().SetBooksRepeatedNumbers(true);
    TJournalsWritten journals;
    // every read-back fails from the money call on, the screen's, the login's and the closing's
    // alike (a screen that finds its channel answering again clears the plan: it is planned again
    // for the login)
    const auto readBacksFail = [&] {
        std::set<std::string> methods{at == EMovedAt::ThePeer ? road->ReadBackMethod() : kChannelAppeal};
        if (at == EMovedAt::ACodeTheCustomerMayStillPay)
            methods.insert(road->ReadBackMethod());
        for (const std::string &method : methods)
            for (int i = 0; i < 40; ++i)
                road->Centre().PlanFault(method, {fakecenter::TenantFault::Kind::Http502});
    };
    if (at == EMovedAt::ThePeer) {
        TFaultCase c;
        c.Name = "readBackCannotAnswer";
        c.Kind = ECaseKind::ReadBackCannotAnswer;
        c.Transport = fakecenter::TenantFault::Kind::DropBeforeReply;
        if (!road->Meets(c) || road->ActsOutOnItsDevice(c))
            GTEST_SKIP() << row.Name << " does not meet " << c.Name << " at the centre";
        fakecenter::TenantFault fault{c.Transport};
        fault.AfterEffect = true;
        road->Centre().PlanFault(road->MoneyMethod(), fault);
    } else if (at == EMovedAt::ACodeTheCustomerMayStillPay) {
        if (!road->LeavesTheCodePayable())
            GTEST_SKIP() << row.Name << " shows the customer no code to scan";
    } else if (!road->LosesThePaymentsReply()) {
        GTEST_SKIP() << row.Name << " charges no payment channel before it books";
    }
    readBacksFail();
    road->Run();
    readBacksFail();
    if (at == EMovedAt::TheChannelUnreachable)
        for (int i = 0; i < 40; ++i)
            road->Centre().PlanFault(kChannelReversal, {fakecenter::TenantFault::Kind::Http502});
    road->Login();

    const std::vector<std::pair<std::filesystem::path, params::TOpenMoneyOp>> left = LeftForAPerson(journals);
    if (left.empty())
        GTEST_SKIP() << row.Name
                     << ": nothing left for a person (its read-back or its own store settles it)";
    const TRoadFacts before = road->Facts();
    SCOPED_TRACE(::testing::Message() << "before the closing: " << before);
    // (a code the customer may still pay: nothing paid yet, and nothing may be paid after his word)
    const bool moved = at == EMovedAt::ThePeer                       ? before.CentreBookings > 0
                       : at == EMovedAt::ACodeTheCustomerMayStillPay ? before.CentreBookings == 0 && before.CustomerPayments <= 0
                                                                     : before.CustomerPayments > 0;
    if (!moved)
        GTEST_SKIP() << row.Name << ": the money did not move, the finding is not wrong";
    // whether a finding waits for the read-back, which will answer otherwise
    bool waits = false;
    for (const auto &[dir, op] : left) {
        const params::TMoneyJournal journal(dir);
        std::string told;
        const params::EHandClosed closed = params::CloseMoneyOpByHand(
            journal, op.JournalFile, params::EHandFinding::NotMoved, "店长王", &told);
        EXPECT_TRUE(closed == params::EHandClosed::Closed
                    || closed == params::EHandClosed::FindingKept)
            << params::MoneyOpLine(op) << ": " << static_cast<int>(closed);
        waits = waits || told == params::kNotMovedWaitsForItsReadBackText;
    }
    const TRoadFacts found = road->Facts();
    SCOPED_TRACE(::testing::Message() << "after the closing: " << found);
    if (at == EMovedAt::TheChannelUnreachable)
        EXPECT_GT(found.Open, 0)
            << "closed as not paid while the channel took no reversal of the payment";
    if (found.Open == 0 && found.CustomerPayments >= 0)
        EXPECT_EQ(found.CustomerPayments, found.CentreBookings)
            << "closed on his word with the customer's money left at the channel";

    road->Centre().ClearFaults();
    if (at == EMovedAt::ACodeTheCustomerMayStillPay)
        road->TheCustomerPaysWhatHeStillCan();
    const std::size_t toldFrom = road->Told().size();
    road->Login();
    const TRoadFacts last = road->Facts();
    SCOPED_TRACE(::testing::Message() << "after the closing and a login: " << last);
    EXPECT_EQ(last.Open, 0) << "still open once the peer answers";
    if (waits && at == EMovedAt::ThePeer) {
        // the read-back his finding waited for answered otherwise: the login says so, with the
        // operation's number and amount (a row whose login shows nothing is held to the ledgers alone)
        const std::vector<std::string> told = ShownSince(road->Told(), toldFrom);
        EXPECT_TRUE(TellsTheDifferenceIfAnything(told, *road))
            << "the peer's answer to a waiting finding not told with its number and amount: "
            << ::testing::PrintToString(told);
    }
    EXPECT_LE(last.CentreBookings, 1) << "booked twice";
    EXPECT_EQ(last.CentreBookings, last.TillRecords)
        << "the till's records and the peer's ledger disagree";
    EXPECT_EQ(last.CentreFen, last.TillFen)
        << "the till's records and the peer's ledger disagree on the money";
    if (last.CustomerPayments >= 0) {
        EXPECT_LE(last.CustomerPayments, 1) << "the customer paid twice";
        EXPECT_EQ(last.CustomerPayments, last.CentreBookings)
            << "the customer's payment and the peer disagree";
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, WrongFinding, ::testing::ValuesIn(WrongCases(false)), WrongCaseName);
// a centre that books a card record sent again under a number it holds
INSTANTIATE_TEST_SUITE_P(RepeatedNumberCentre, WrongFinding, ::testing::ValuesIn(WrongCases(true)), WrongCaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WrongFinding);

//! A cashier's word on the road's own screen, right (the peer booked behind a lost reply) or
//! wrong (the request never reached it).
struct TWordCase
{
    std::size_t Row = 0;
    bool Booked = false;
};

std::vector<TWordCase> AllWordCases()
{
    std::vector<TWordCase> all;
    for (std::size_t row = 0; row < Rows().size(); ++row)
        for (const bool booked : {true, false})
            all.push_back({row, booked});
    return all;
}

std::string WordCaseName(const ::testing::TestParamInfo<TWordCase> &info)
{
    std::string name = Rows()[info.param.Row].Name + (info.param.Booked ? "_bookedBehindALostReply" : "_neverBooked");
    return TestNameOf(std::move(name));
}

class CashiersWord : public ::testing::TestWithParam<TWordCase>
{
};

// The cashier's word that the money moved, given on the road's own screen while no read-back can
// tell, is a finding like a manager's: the operation stays checked by its read-back through every
// login that still cannot tell, and once the peer answers the till follows the peer, right or
// wrong: nothing is open, the till's records and the peer's ledger agree, and what the till made
// right is named with its number and amount.
TEST_P(CashiersWord, TheTillFollowsThePeerOnceItAnswers)
{
    const TRoadRow &row = Rows()[GetParam().Row];
    const bool booked = GetParam().Booked;
    const std::unique_ptr<IMoneyRoad> road = row.Make();
    if (!road->GoesOnOnTheCashiersWord())
        GTEST_SKIP() << row.Name << " never goes on on the cashier's word";
    fakecenter::TenantFault fault{booked ? fakecenter::TenantFault::Kind::DropBeforeReply
                                         : fakecenter::TenantFault::Kind::Http502};
    fault.AfterEffect = booked;
    road->Centre().PlanFault(road->MoneyMethod(), fault);
    const auto readBacksFail = [&road] {
        for (int i = 0; i < 40; ++i)
            road->Centre().PlanFault(road->ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
    };
    readBacksFail();
    road->Run();
    const std::string number = road->NumberText();
    const TRoadFacts given = road->Facts();
    SCOPED_TRACE(::testing::Message() << "after the cashier's word: " << given);
    EXPECT_GT(given.Open, 0) << "his word ended the operation's checking";

    road->Login();
    const TRoadFacts cannotTell = road->Facts();
    SCOPED_TRACE(::testing::Message() << "after a login that cannot tell: " << cannotTell);
    EXPECT_GT(cannotTell.Open, 0) << "his word ended the operation's checking";

    road->Centre().ClearFaults();
    const std::size_t from = road->Told().size();
    road->Login();
    const TRoadFacts last = road->Facts();
    SCOPED_TRACE(::testing::Message() << "once the peer answers: " << last);
    EXPECT_EQ(last.Open, 0) << "still open once the peer answers";
    EXPECT_EQ(last.CentreBookings, booked ? 1 : 0) << "booked twice, or booked on his word";
    EXPECT_EQ(last.CentreBookings, last.TillRecords) << "the till's records and the peer's ledger disagree";
    EXPECT_EQ(last.CentreFen, last.TillFen) << "the till's records and the peer's ledger disagree on the money";
    const std::vector<std::string> told = ShownSince(road->Told(), from);
    const std::string amount = road->AmountText();
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const std::string &text) {
        return text.find(amount) != std::string::npos
               && (number.empty() || text.find("[" + number + "]") != std::string::npos);
    })) << "not named with its number and amount: "
        << ::testing::PrintToString(told);
}

INSTANTIATE_TEST_SUITE_P(Roads, CashiersWord, ::testing::ValuesIn(AllWordCases()), WordCaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CashiersWord);

} // namespace
} // namespace conformance
