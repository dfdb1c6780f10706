// Every row of the money-road table through every case: the road run as the cashier does (or left
// as a kill at a journal stage leaves it), the login's resolve with the centre still faulted, then
// again once the centre answers; after each, what the centre booked and what the till holds.
#include "MoneyRoadTable.h"

#include "services/jsonrpc/HttpPost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace conformance {
namespace {

struct TRowCase
{
    std::size_t Row = 0;
    TFaultCase Case;
    //! The row's centre books a card record sent again under a number it holds.
    bool RepeatedNumbersBooked = false;
};

std::vector<TRowCase> AllRowCases()
{
    std::vector<TRowCase> all;
    for (std::size_t row = 0; row < Rows().size(); ++row)
        for (const TFaultCase &c : AllCases())
            all.push_back({row, c});
    return all;
}

//! Every case of the rows that send a card deposit or payment, on a centre that books one sent
//! again under its number.
std::vector<TRowCase> RowCasesOnARepeatedNumberCentre()
{
    std::vector<TRowCase> all;
    for (std::size_t row = 0; row < Rows().size(); ++row)
        if (RunsOnARepeatedNumberCentre(Rows()[row].Name))
            for (const TFaultCase &c : AllCases())
                all.push_back({row, c, true});
    return all;
}

std::string CaseName(const ::testing::TestParamInfo<TRowCase> &info)
{
    std::string name = Rows()[info.param.Row].Name + "_" + info.param.Case.Name;
    return TestNameOf(std::move(name));
}

//! The centre's money call faulted as the case says.
void PlanCase(IMoneyRoad &road, const TFaultCase &c)
{
    using K = fakecenter::TenantFault::Kind;
    if (c.Kind == ECaseKind::PaymentReplyLost || c.Kind == ECaseKind::PaymentNotSent
        || c.Kind == ECaseKind::PaymentReplyCut || c.Kind == ECaseKind::SecondKeyAfterItsReadBack
        || c.Kind == ECaseKind::CustomerPaysLate || road.ActsOutOnItsDevice(c))
        return;
    fakecenter::TenantFault fault;
    switch (c.Kind) {
    case ECaseKind::Clean:
    case ECaseKind::Stopped:
    case ECaseKind::PaymentReplyLost:
    case ECaseKind::PaymentNotSent:
    case ECaseKind::PaymentReplyCut:
    case ECaseKind::SecondKeyAfterItsReadBack:
    case ECaseKind::CustomerPaysLate:
        return;
    case ECaseKind::LostAfterBooking:
    case ECaseKind::ReadBackCannotAnswer:
        fault.What = c.Transport;
        fault.AfterEffect = true;
        break;
    case ECaseKind::LostBeforeBooking:
        fault.What = c.Transport;
        break;
    case ECaseKind::Refused:
    case ECaseKind::RefusedAfterItsSideMoved:
        fault.What = K::ErrorWithCode;
        fault.Code = 3;
        fault.Message = "拒绝";
        break;
    case ECaseKind::DuplicateNumberToAFirstSend:
    case ECaseKind::GiveBackOfAnOpenWriteOff:
        return;
    case ECaseKind::TurnedToAnotherTender:
        // booked and the reply lost, its immediate read-backs failing too
        fault.What = K::DropBeforeReply;
        fault.AfterEffect = true;
        road.Centre().PlanFault(road.MoneyMethod(), fault);
        for (int i = 0; i < 4; ++i)
            road.Centre().PlanFault(road.ReadBackMethod(), {K::Http502});
        return;
    case ECaseKind::ResendNeverLeaves:
        if (c.LeftAtStage)
            return;
        // booked and the reply lost, then the road's own read-backs (or resends) fail too
        fault.What = c.Transport;
        fault.AfterEffect = true;
        road.Centre().PlanFault(road.MoneyMethod(), fault);
        for (int i = 0; i < 4; ++i)
            road.Centre().PlanFault(road.ReadBackMethod(), {K::Http502});
        return;
    case ECaseKind::BookedBehindCode:
        fault.What = K::ResultCode;
        fault.Code = 1;
        fault.AfterEffect = true;
        break;
    case ECaseKind::RefusedAndTheReadBackCannotAnswer:
        // the error object a centre answers when its own call to the ledger timed out after booking
        fault.What = K::ErrorWithCode;
        fault.Code = 500;
        fault.Message = "Read Timeout";
        fault.AfterEffect = true;
        for (int i = 0; i < 4; ++i)
            road.Centre().PlanFault(road.ReadBackMethod(), {K::Http502});
        break;
    }
    road.Centre().PlanFault(road.MoneyMethod(), fault);
}

//! The rows whose road still believes a refusal its read-back could not check (a booking the
//! centre made behind an error object is then lost to the till): each is to be mended and taken
//! off this list, as the gate's list of roads without a row is. What keeps each here:
//! - the mall's points and the gold beans keep nothing the till can ask: a refusal that booked
//!   and one that did not answer alike, and keeping every refusal open would have the reopened
//!   refund send a refused one again on the cashier's word (and the sale's gold beans a plain
//!   refusal named at every login until a person closed it)
//!   (the mall answers only its payment and its refund of an order's points, the gift service only
//!   the beans' payment and refund: neither has a read of what it booked);
//! - the change wallet: the member centre answers only the post of a movement, never a read of
//!   one, so its refusal is all the till has to go by;
//! - the partner programme's points deduction and its refund: the programme answers only the
//!   deduction and the refund themselves, never a read of what it booked, and keeps no check of
//!   the number, so its refusal is all the till has to go by (sent again, a refused request that
//!   had booked would be deducted twice); and, for the same reasons, an IC card conversion's
//!   point movement at the member centre, whose centre answers only the save of a movement;
//! - an older till's consume and reverse deposit: the older till itself dropped its file on the
//!   refusal, so nothing is left for this till to read back.
const std::vector<std::string> kBelievesAnUncheckedRefusal = {
    "coinWallet", "goldBeanRefund", "mallPointsRefund", "olderTillConsume", "olderTillReverseDeposit", "goldBeanPay",
    "partnerPointsDeduct", "partnerPointsRefund", "pointToDepositIc",
};

//! Whether the login settled what was open before it, with the money held by the peer (or paid
//! by the customer): an operation whose money had moved, completed by the login's read-back,
//! which the cashier is told of as of one left open.
bool CompletedAfterTheMoneyMoved(const TRoadFacts &before, const TRoadFacts &after)
{
    return after.Open < before.Open && (after.CentreBookings > 0 || after.CustomerPayments > 0);
}

class MoneyRoadConformance : public ::testing::TestWithParam<TRowCase>
{};

TEST_P(MoneyRoadConformance, TheLedgerAndTheTillAgreeAndNothingMovesTwice)
{
    const TRoadRow &row = Rows()[GetParam().Row];
    const TFaultCase &c = GetParam().Case;
    const std::unique_ptr<IMoneyRoad> road = row.Make();
    if (!road->Meets(c))
        GTEST_SKIP() << row.Name << " does not meet " << c.Name;
    if (GetParam().RepeatedNumbersBooked)
        road->Centre().SetBooksRepeatedNumbers(true);
    if (c.Kind == ECaseKind::RefusedAndTheReadBackCannotAnswer
        && std::find(kBelievesAnUncheckedRefusal.begin(), kBelievesAnUncheckedRefusal.end(), row.Name)
               != kBelievesAnUncheckedRefusal.end())
        GTEST_SKIP() << row.Name << " still believes a refusal its read-back could not check";

    if (c.Kind == ECaseKind::PaymentReplyLost && !road->LosesThePaymentsReply())
        GTEST_SKIP() << row.Name << " charges no payment channel before it books";
    if (c.Kind == ECaseKind::SecondKeyAfterItsReadBack && !road->PressesAgainAfterItsReadBack())
        GTEST_SKIP() << row.Name << " has no screen key pressed again after its read-back";
    const bool cutsOff = c.Kind == ECaseKind::ResendNeverLeaves;
    TFaultCase stopped{c.Name, ECaseKind::Stopped};
    stopped.Stage = c.Stage;
    stopped.Booked = c.Booked;
    if (cutsOff && !road->CutsOffItsPeer(false))
        GTEST_SKIP() << row.Name << " cannot take its peer out of the till's reach";
    if (cutsOff && c.LeftAtStage && !road->Meets(stopped))
        GTEST_SKIP() << row.Name << " never leaves the stage of " << c.Name;
    if (c.Kind == ECaseKind::DuplicateNumberToAFirstSend && !road->BooksAnotherUnderItsNumber())
        GTEST_SKIP() << row.Name << "'s peer keeps no number of the till's to answer a duplicate";
    if (c.Kind == ECaseKind::GiveBackOfAnOpenWriteOff && !road->LeavesItsWriteOffOpen())
        GTEST_SKIP() << row.Name << " gives no coupon back whose write-off it can leave open";
    if (c.Kind == ECaseKind::RefusedAfterItsSideMoved && !road->ItsSideMovedBeforeTheCall())
        GTEST_SKIP() << row.Name << " moves nothing at the till before its peer is called";
    if (c.Kind == ECaseKind::Refused && road->ItsSideMovedBeforeTheCall())
        GTEST_SKIP() << row.Name << " moved its side before the call: its refusal is the case RefusedAfterTheTillsSideMoved";
    // a refusal of what the till took already stays open for a person; a duplicate answer to a
    // first send is such a refusal where the till's side moved
    const bool keptForAPerson =
        (c.Kind == ECaseKind::RefusedAfterItsSideMoved || c.Kind == ECaseKind::DuplicateNumberToAFirstSend)
        && road->ItsSideMovedBeforeTheCall();
    if (c.Kind == ECaseKind::CustomerPaysLate && !road->LetsTheCustomerPayLate())
        GTEST_SKIP() << row.Name << " shows the customer no code to scan";
    if (c.Kind == ECaseKind::TurnedToAnotherTender && !road->TurnsToAnotherTender())
        GTEST_SKIP() << row.Name << "'s screen offers no other tender";
    const bool faultsThePayment = c.Kind == ECaseKind::PaymentNotSent || c.Kind == ECaseKind::PaymentReplyCut;
    if (faultsThePayment && !road->FaultsItsPayment(c))
        GTEST_SKIP() << row.Name << " charges no payment channel it can fault so";
    PlanCase(*road, c);
    if (c.Kind == ECaseKind::Stopped)
        road->LeaveStopped(c);
    else if (cutsOff && c.LeftAtStage)
        road->LeaveStopped(stopped);
    else
        road->Run();
    const std::size_t sentByTheRun = road->Centre().JournalOf(road->MoneyMethod()).size();
    if (c.Kind == ECaseKind::GiveBackOfAnOpenWriteOff)
        EXPECT_EQ(road->Facts().Open, 0)
            << "the coupon's write-off left open behind its give-back: it is read back before the give-back goes";
    if (c.Kind == ECaseKind::TurnedToAnotherTender) {
        // still open, or completed on the peer's channel: never settled in the other tender
        const TRoadFacts afterTheSwitch = road->Facts();
        EXPECT_TRUE(afterTheSwitch.Open > 0
                    || (afterTheSwitch.TillRecords == afterTheSwitch.CentreBookings
                        && afterTheSwitch.TillFen == afterTheSwitch.CentreFen))
            << "turned into another tender while its money may have moved: " << afterTheSwitch;
    }
    if (cutsOff)
        EXPECT_TRUE(road->CutsOffItsPeer(true));
    if (faultsThePayment) {
        const TRoadFacts afterTheRun = road->Facts();
        SCOPED_TRACE(::testing::Message() << "after the run: " << afterTheRun);
        if (c.Kind == ECaseKind::PaymentReplyCut && afterTheRun.CustomerPayments > 0)
            EXPECT_TRUE(afterTheRun.Open > 0 || afterTheRun.CentreBookings > 0)
                << "the customer's money taken behind a cut reply was dropped as refused";
        if (c.Kind == ECaseKind::PaymentNotSent) {
            EXPECT_EQ(afterTheRun.CentreBookings, 0) << "booked though its payment never left the till";
            EXPECT_LE(afterTheRun.CustomerPayments, 0) << "the customer was charged";
            EXPECT_EQ(afterTheRun.Open, 0) << "a request that never left the till was kept open";
            // told in the till's words that the centre was not reached, never in the transport's
            const std::vector<std::string> shown = road->ShownByItsScreens();
            const auto says = [&shown](const char *part) {
                return std::any_of(shown.begin(), shown.end(),
                                   [part](const std::string &text) { return text.find(part) != std::string::npos; });
            };
            EXPECT_TRUE(says(services::kNotSentText)) << ::testing::PrintToString(shown);
            EXPECT_FALSE(says("Socket Error") || says("Failed to connect") || says("Couldn't connect"))
                << ::testing::PrintToString(shown);
        }
    }
    if (c.Kind == ECaseKind::ReadBackCannotAnswer)
        for (int i = 0; i < 4; ++i)
            road->Centre().PlanFault(road->ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});

    // A login while the centre may still be faulted: whatever is still open is named by that
    // login with its number and amount, and nothing is booked twice.
    // what the login itself shows, not what the road's own screen said before it
    const TRoadFacts beforeTheLogin = road->Facts();
    const std::size_t toldBeforeTheLogin = road->Told().size();
    road->Login();
    const std::vector<std::string> toldAtTheLogin = ShownSince(road->Told(), toldBeforeTheLogin);
    const TRoadFacts first = road->Facts();
    SCOPED_TRACE(::testing::Message() << "before the first login: " << beforeTheLogin);
    SCOPED_TRACE(::testing::Message() << "after the first login: " << first);
    EXPECT_LE(first.CentreBookings, 1) << "booked twice";
    EXPECT_LE(first.CustomerPayments, 1) << "the customer paid twice";
    if (first.Open > 0)
        EXPECT_TRUE(NamesTheOperation(toldAtTheLogin, *road))
            << "an open operation not named by the login with its number [" << road->NumberText() << "] and amount ["
            << road->AmountText() << "]: " << ::testing::PrintToString(toldAtTheLogin);
    else if (keptForAPerson)
        ADD_FAILURE() << "a refusal of what the till's side had moved was closed: nobody is told what is owed";
    else if (CompletedAfterTheMoneyMoved(beforeTheLogin, first))
        EXPECT_TRUE(NamesTheOperation(toldAtTheLogin, *road))
            << "the first login completed an operation whose money had moved (open " << beforeTheLogin.Open << " -> "
            << first.Open << ", the peer holding " << first.CentreBookings
            << " booking(s)) without its own message naming it with its number [" << road->NumberText()
            << "] and amount [" << road->AmountText()
            << "] in one text (a completed line, \"以下操作已核实完成：\" or the road's own): "
            << ::testing::PrintToString(toldAtTheLogin);

    if (cutsOff) {
        // nothing the login sent reached the peer: what it closed it completed from what it knew
        // (the till's record of a booking proven before), never by a resend that never left
        if (first.Open < beforeTheLogin.Open)
            EXPECT_TRUE(first.CentreBookings > 0 && first.TillRecords == first.CentreBookings)
                << "closed while its peer was out of reach, without the till's record of it: a resend that never "
                   "left proves nothing of the earlier send";
        EXPECT_TRUE(road->CutsOffItsPeer(false));
    }

    // Once the centre answers, the next login settles everything and both sides agree.
    road->Centre().ClearFaults();
    const std::size_t toldBeforeTheLastLogin = road->Told().size();
    road->Login();
    const TRoadFacts last = road->Facts();
    SCOPED_TRACE(::testing::Message() << "after the centre answered: " << last);
    EXPECT_LE(last.CentreBookings, 1) << "booked twice";
    if (keptForAPerson) {
        // kept for a person, named at every login, never sent again by itself
        const std::vector<std::string> toldAtTheLastLogin = ShownSince(road->Told(), toldBeforeTheLastLogin);
        EXPECT_GT(last.Open, 0) << "a refusal of what the till's side had moved was closed";
        EXPECT_TRUE(NamesTheOperation(toldAtTheLastLogin, *road))
            << "a refusal kept for a person not named with its number [" << road->NumberText() << "] and amount ["
            << road->AmountText() << "]: " << ::testing::PrintToString(toldAtTheLastLogin);
        EXPECT_EQ(road->Centre().JournalOf(road->MoneyMethod()).size(), sentByTheRun) << "sent again by itself";
    } else {
        EXPECT_EQ(last.Open, 0) << "still open once the centre answers";
    }
    EXPECT_EQ(last.CentreBookings, last.TillRecords) << "the centre and the till disagree";
    EXPECT_EQ(last.CentreFen, last.TillFen) << "the centre and the till disagree on the money";
    if (last.CustomerPayments >= 0) {
        // the customer paid once for what the till and the centre hold, and never for nothing
        EXPECT_LE(last.CustomerPayments, 1) << "the customer paid twice";
        EXPECT_EQ(last.CustomerPayments, last.CentreBookings) << "the customer's payment and the centre disagree";
        EXPECT_EQ(last.CustomerFen, last.CentreFen) << "the customer's money and the centre disagree";
    }
    if (c.Kind == ECaseKind::Refused || c.Kind == ECaseKind::PaymentNotSent
        || c.Kind == ECaseKind::RefusedAfterItsSideMoved || c.Kind == ECaseKind::DuplicateNumberToAFirstSend
        || (c.Kind == ECaseKind::Stopped && c.Stage == params::TMoneyStage::Numbered))
        EXPECT_EQ(last.CentreBookings, 0) << "a refused or unsent operation booked";
    if (c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::GiveBackOfAnOpenWriteOff)
        EXPECT_EQ(last.CentreBookings, 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, MoneyRoadConformance, ::testing::ValuesIn(AllRowCases()), CaseName);
// a centre that books what the till sends again under a number it holds: nothing the till sends
// again may rest on a refusal the centre never promised
INSTANTIATE_TEST_SUITE_P(RepeatedNumberCentre, MoneyRoadConformance, ::testing::ValuesIn(RowCasesOnARepeatedNumberCentre()),
                         CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MoneyRoadConformance);

} // namespace
} // namespace conformance
