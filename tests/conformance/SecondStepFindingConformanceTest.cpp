// A manager's finding given for the second step of an entry of two, the first left unchecked, on
// every row whose operation leaves two of its steps open at once: each step sent (booked at the
// peer behind a lost reply, or lost on its way there) and every read-back failing, so the login
// offers each step as a line of its own. He closes the second with what the peer's ledger holds
// of it; the finding settles that step and no other: the first stays open with its own
// read-back, is still offered, and answers none of his word at the next login that still cannot
// tell; once the peer answers, nothing is open and the customer's money, the till's records and
// the peer's ledger agree.
#include "JournalsWritten.h"
#include "MoneyRoadTable.h"

#include "params/money/MoneyClosing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace conformance {
namespace {

struct TSecondStepCase
{
    std::size_t Row = 0;
    bool Booked = true; //!< each step booked behind a lost reply; false: lost on its way out
};

std::vector<TSecondStepCase> AllSecondStepCases()
{
    std::vector<TSecondStepCase> all;
    for (std::size_t row = 0; row < Rows().size(); ++row)
        for (const bool booked : {true, false})
            all.push_back({row, booked});
    return all;
}

std::string SecondStepCaseName(const ::testing::TestParamInfo<TSecondStepCase> &info)
{
    std::string name = Rows()[info.param.Row].Name + (info.param.Booked ? "_bookedBehindLostReplies" : "_lostOnTheirWayOut");
    return TestNameOf(std::move(name));
}

class SecondStepFinding : public ::testing::TestWithParam<TSecondStepCase>
{};

//! The steps offered for a finding, by the journal file of their entry.
std::map<std::filesystem::path, std::vector<params::TOpenMoneyOp>> OfferedByEntry(TJournalsWritten &journals)
{
    std::map<std::filesystem::path, std::vector<params::TOpenMoneyOp>> offered;
    for (auto &[dir, op] : LeftForAPerson(journals))
        offered[op.JournalFile].push_back(op);
    return offered;
}

//! The program folder whose journal holds the file.
std::filesystem::path DirOf(TJournalsWritten &journals, const std::filesystem::path &file)
{
    for (const auto &[dir, op] : LeftForAPerson(journals))
        if (op.JournalFile == file)
            return dir;
    return {};
}

//! Whether the step of the entry is offered for a finding now, read back by its own road.
bool Offered(TJournalsWritten &journals, const params::TOpenMoneyOp &step)
{
    for (const auto &[dir, op] : LeftForAPerson(journals))
        if (op.JournalFile == step.JournalFile && op.Step == step.Step)
            return true;
    return false;
}

TEST_P(SecondStepFinding, TheFindingSettlesThatStepAndNoOther)
{
    const TRoadRow &row = Rows()[GetParam().Row];
    const bool booked = GetParam().Booked;
    const std::unique_ptr<IMoneyRoad> road = row.Make();
    TJournalsWritten journals;
    const auto readBacksFail = [&road] {
        for (int i = 0; i < 40; ++i)
            road->Centre().PlanFault(road->ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
    };
    if (!road->LeavesTwoStepsOpen(booked))
        GTEST_SKIP() << row.Name << " never leaves two steps of its operation open at once";
    readBacksFail();
    road->Login();

    const auto offered = OfferedByEntry(journals);
    const auto ofTwo = std::find_if(offered.begin(), offered.end(), [](const auto &entry) { return entry.second.size() >= 2; });
    ASSERT_NE(ofTwo, offered.end()) << "the login offers each open step of the entry as a line of its own";
    const params::TOpenMoneyOp first = ofTwo->second[0];
    const params::TOpenMoneyOp second = ofTwo->second[1];
    ASSERT_NE(first.Step, second.Step);
    const TRoadFacts before = road->Facts();
    SCOPED_TRACE(::testing::Message() << "before the closing: " << before);
    EXPECT_EQ(before.CentreBookings > 0, booked);

    // he checked the second step only, and finds what the peer's ledger holds of it
    const params::TMoneyJournal journal(DirOf(journals, second.JournalFile));
    std::string told;
    const params::EHandClosed closed = params::CloseMoneyOpByHand(
        journal, second, booked ? params::EHandFinding::Moved : params::EHandFinding::NotMoved, "店长王", &told);
    EXPECT_EQ(closed, params::EHandClosed::FindingKept)
        << params::MoneyOpLine(second) << ": the entry is not closed while its first step is open";
    if (first.DocumentNum != second.DocumentNum)
        EXPECT_EQ(told.find("[" + first.DocumentNum + "]"), std::string::npos)
            << "what he is told of his finding names the step he left unchecked: " << told;
    // that step is settled by his word, the first is as it was: open, read back by its own road
    EXPECT_FALSE(Offered(journals, second)) << params::MoneyOpLine(second) << " offered again";
    EXPECT_TRUE(Offered(journals, first)) << params::MoneyOpLine(first) << " no longer offered";
    for (const auto &[file, steps] : OfferedByEntry(journals))
        for (const params::TOpenMoneyOp &step : steps)
            if (step.JournalFile == first.JournalFile && step.Step == first.Step) {
                EXPECT_TRUE(step.ReadBackByItself) << "the first step lost its own read-back";
                EXPECT_FALSE(params::HandFindingOf(params::TMoneyJournal::Read(step.JournalFile), first.Step))
                    << "a finding kept for the step he left unchecked";
            }
    const TRoadFacts found = road->Facts();
    SCOPED_TRACE(::testing::Message() << "after the closing: " << found);
    EXPECT_EQ(found.CentreBookings, before.CentreBookings) << "the peer's ledger moved on his finding";
    EXPECT_GT(found.Open, 0) << "the first step is open still";

    // a login whose read-backs still cannot tell gives the first step nothing of his word: it
    // stays offered, or its own peer settled it meanwhile (the cashier's return done again asks
    // the service by other means), and then the till records only what the peer holds
    road->Centre().ClearFaults();
    readBacksFail();
    road->Login();
    const TRoadFacts between = road->Facts();
    SCOPED_TRACE(::testing::Message() << "after a login that still cannot tell: " << between);
    EXPECT_TRUE(Offered(journals, first) || (between.TillRecords == between.CentreBookings && between.TillFen == between.CentreFen))
        << "the first step settled by the finding of the second";
    EXPECT_FALSE(Offered(journals, second));
    EXPECT_LE(between.CentreBookings, 1) << "booked twice";
    EXPECT_LE(between.TillRecords, 1) << "recorded twice";

    road->Centre().ClearFaults();
    road->Login();
    const TRoadFacts last = road->Facts();
    SCOPED_TRACE(::testing::Message() << "after the peer answered: " << last);
    EXPECT_EQ(last.Open, 0) << "still open once the peer answers";
    EXPECT_LE(last.CentreBookings, 1) << "booked twice";
    EXPECT_EQ(last.CentreBookings, last.TillRecords) << "the till's records and the peer's ledger disagree";
    EXPECT_EQ(last.CentreFen, last.TillFen) << "the till's records and the peer's ledger disagree on the money";
    if (last.CustomerPayments >= 0)
        EXPECT_EQ(last.CustomerPayments, last.CentreBookings) << "the customer's payment and the peer disagree";
}

INSTANTIATE_TEST_SUITE_P(Roads, SecondStepFinding, ::testing::ValuesIn(AllSecondStepCases()), SecondStepCaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SecondStepFinding);

} // namespace
} // namespace conformance
