// What the till does after a person's finding once the peer answers otherwise, as a case of every
// row: a finding stands only until the peer can answer, and what the peer proves is carried out.
// Three ways it is met:
// - a "资金已发生" for what the peer never booked, checked at a later login where the peer answers
//   but every send under the operation's number is lost: the difference is told at that login with
//   the operation's number and amount, and what is still owed is an open operation named at every
//   later login, with a way to settle, until the peer takes the send; then nothing is open and the
//   till's records and the peer's ledger agree;
// - a "资金未发生" for what the peer booked, waiting for a read-back that cannot tell past its day,
//   closed for good by a manager: once the peer answers, the till follows it (its records made what
//   the peer holds), and says so once;
// - the till killed inside the closing of a wrong "资金已发生" (right after the finding is written
//   on the entry, before its road acts; right after the settled entry is removed): the next login
//   takes the finding and the check is kept wherever it was taken, and a stop at the removal loses
//   neither the closed record nor the check; once the peer answers the till holds what it holds.
#include "JournalsWritten.h"
#include "KillAfterWrite.h"
#include "MoneyRoadTable.h"

#include "params/money/MoneyClosing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <set>

namespace conformance {
namespace {

constexpr const char *kDifferenceNotice = "以下操作经对方核实与人工核实结果不符";

enum class ECheckCase {
    ResendStaysUnknown,  //!< a wrong "资金已发生" checked where every send under its number is lost
    ClosedForGood,       //!< a wrong "资金未发生" past its day, closed for good, then the peer answers
    StopAfterTheFinding, //!< the till killed right after the closing wrote the finding on the entry
    StopAtTheRemoval,    //!< the till killed right after the settled entry left the journal
};

struct TCheckCase
{
    std::size_t Row = 0;
    ECheckCase Case = ECheckCase::ResendStaysUnknown;
};

std::vector<TCheckCase> CheckCases()
{
    std::vector<TCheckCase> all;
    for (std::size_t row = 0; row < Rows().size(); ++row)
        for (ECheckCase c : {ECheckCase::ResendStaysUnknown, ECheckCase::ClosedForGood, ECheckCase::StopAfterTheFinding,
                             ECheckCase::StopAtTheRemoval})
            all.push_back({row, c});
    return all;
}

std::string CheckCaseName(const ::testing::TestParamInfo<TCheckCase> &info)
{
    const char *c = info.param.Case == ECheckCase::ResendStaysUnknown    ? "_foundMovedItsResendUnknown"
                    : info.param.Case == ECheckCase::ClosedForGood       ? "_foundNotMovedClosedForGood"
                    : info.param.Case == ECheckCase::StopAfterTheFinding ? "_killedAfterTheFindingWasWritten"
                                                                         : "_killedAtTheSettledEntrysRemoval";
    std::string name = Rows()[info.param.Row].Name + c;
    return TestNameOf(std::move(name));
}

bool Says(const std::vector<std::string> &texts, const std::string &what)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string &text) { return text.find(what) != std::string::npos; });
}

//! Whether one of the texts names the operation (its number and amount) among what the login
//! proved completed.
bool NamedAsProven(const std::vector<std::string> &texts, const IMoneyRoad &road)
{
    constexpr const char *kProven = "以下操作已核实完成：";
    return std::any_of(texts.begin(), texts.end(), [&](const std::string &text) {
        const std::size_t at = text.find(kProven);
        if (at == std::string::npos)
            return false;
        // up to the next heading
        const std::size_t end = text.find("以下", at + std::string(kProven).size());
        return NamesTheOperation({text.substr(at, end == std::string::npos ? std::string::npos : end - at)}, road);
    });
}

//! The rows whose road, on the peer's answer to a finding, still leaves the customer's money with
//! a person once, in place of the open operation it owes: named here until each is mended.
const std::vector<std::string> kLeavesThePeersAnswerToAPersonOnce = {};

class FindingCheck : public ::testing::TestWithParam<TCheckCase>
{};

TEST_P(FindingCheck, ThePeersAnswerIsCarriedOutAndWhatIsOwedStaysNamed)
{
    const TRoadRow &row = Rows()[GetParam().Row];
    const ECheckCase kind = GetParam().Case;
    const bool booked = kind == ECheckCase::ClosedForGood;
    if (std::find(kLeavesThePeersAnswerToAPersonOnce.begin(), kLeavesThePeersAnswerToAPersonOnce.end(), row.Name)
        != kLeavesThePeersAnswerToAPersonOnce.end())
        GTEST_SKIP() << row.Name << " still leaves the peer's answer to a person once";
    const std::unique_ptr<IMoneyRoad> road = row.Make();
    TFaultCase c;
    c.Name = booked ? "readBackCannotAnswer" : "lostBeforeBooking";
    c.Kind = booked ? ECaseKind::ReadBackCannotAnswer : ECaseKind::LostBeforeBooking;
    c.Transport = booked ? fakecenter::TenantFault::Kind::DropBeforeReply : fakecenter::TenantFault::Kind::Http502;
    if (!road->Meets(c))
        GTEST_SKIP() << row.Name << " does not meet " << c.Name;
    if (kind == ECheckCase::ResendStaysUnknown && road->ReadBackMethod() == road->MoneyMethod())
        GTEST_SKIP() << row.Name << " reads back by sending its money call again";
    TJournalsWritten journals;
    if (!road->ActsOutOnItsDevice(c)) {
        fakecenter::TenantFault fault{c.Transport};
        fault.AfterEffect = booked;
        road->Centre().PlanFault(road->MoneyMethod(), fault);
    }
    const auto readBacksFail = [&road] {
        for (int i = 0; i < 40; ++i)
            road->Centre().PlanFault(road->ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
    };
    readBacksFail();
    road->Run();
    road->Login();
    const std::vector<std::pair<std::filesystem::path, params::TOpenMoneyOp>> left = LeftForAPerson(journals);
    if (left.empty())
        GTEST_SKIP() << row.Name << ": nothing left for a person";
    const TRoadFacts before = road->Facts();
    SCOPED_TRACE(::testing::Message() << "before the closing: " << before);
    if ((before.CentreBookings > 0) != booked)
        GTEST_SKIP() << row.Name << ": the peer's ledger does not hold what the case needs";

    if (kind == ECheckCase::ResendStaysUnknown) {
        // the manager wrongly finds it moved, and is told his finding is checked once the peer answers
        bool checked = false;
        for (const auto &[dir, op] : left) {
            std::string told;
            (void)params::CloseMoneyOpByHand(params::TMoneyJournal(dir), op, params::EHandFinding::Moved, "店长王", &told);
            checked = checked || told.find(params::kCheckedOnceThePeerAnswersText) != std::string::npos;
        }
        if (!checked)
            GTEST_SKIP() << row.Name << ": no finding of it is checked against its peer";
        // the peer answers its read-back, and every send under the operation's number is lost
        road->Centre().ClearFaults();
        const auto sendsLost = [&road] {
            for (int i = 0; i < 40; ++i)
                road->Centre().PlanFault(road->MoneyMethod(), {fakecenter::TenantFault::Kind::Http502});
        };
        sendsLost();
        std::size_t from = road->Told().size();
        road->Login();
        const TRoadFacts first = road->Facts();
        SCOPED_TRACE(::testing::Message() << "after the login the peer answered at: " << first);
        EXPECT_TRUE(TellsTheDifferenceIfAnything(ShownSince(road->Told(), from), *road))
            << "the peer's answer not told with the number and amount: "
            << ::testing::PrintToString(ShownSince(road->Told(), from));
        EXPECT_LE(first.CentreBookings, 1) << "booked twice";
        if (first.Open > 0) {
            // still owed: named at the next login too, once as the difference, and closable
            for (int login = 0; login < 2; ++login) {
                sendsLost();
                from = road->Told().size();
                road->Login();
                const std::vector<std::string> told = ShownSince(road->Told(), from);
                EXPECT_TRUE(NamesTheOperation(told, *road))
                    << "what is still owed is not named at a later login: " << ::testing::PrintToString(told);
                EXPECT_FALSE(Says(told, kDifferenceNotice)) << "the difference told again";
                ExpectEveryOpenOpHasAWayToSettle(journals.ProgramDirs(), "while the send's outcome is unknown", true);
            }
        } else {
            EXPECT_EQ(first.CentreBookings, first.TillRecords) << "settled, the till and the peer disagree";
        }
    } else if (kind == ECheckCase::ClosedForGood) {
        // the manager wrongly finds nothing moved; a finding that waits for the read-back is ended
        // for good once its day is over
        for (const auto &[dir, op] : left)
            (void)params::CloseMoneyOpByHand(params::TMoneyJournal(dir), op, params::EHandFinding::NotMoved, "店长王");
        ADayPasses(journals.ProgramDirs());
        readBacksFail();
        road->Login();
        int endedForGood = 0;
        for (const std::filesystem::path &dir : journals.ProgramDirs()) {
            const params::TMoneyJournal journal(dir);
            for (const params::TOpenMoneyOp &op : params::HandClosableMoneyOps(journal)) {
                if (!op.ClosesForGood)
                    continue;
                EXPECT_EQ(params::CloseMoneyOpByHand(journal, op, params::EHandFinding::NotMoved, "店长王"),
                          params::EHandClosed::Closed)
                    << params::MoneyOpLine(op);
                ++endedForGood;
            }
        }
        if (endedForGood == 0)
            GTEST_SKIP() << row.Name << ": no finding of it waits for its read-back";
        road->Centre().ClearFaults();
        const std::size_t from = road->Told().size();
        road->Login();
        const TRoadFacts answered = road->Facts();
        SCOPED_TRACE(::testing::Message() << "after the login the peer answered at: " << answered);
        EXPECT_TRUE(TellsTheDifferenceIfAnything(ShownSince(road->Told(), from), *road))
            << "the peer's answer not told with the number and amount: "
            << ::testing::PrintToString(ShownSince(road->Told(), from));
        ExpectEveryOpenOpHasAWayToSettle(journals.ProgramDirs(), "after the peer answered", true);
        const std::size_t again = road->Told().size();
        road->Login();
        EXPECT_FALSE(Says(ShownSince(road->Told(), again), "对方核实为资金已发生")) << "named more than once";
    } else {
        // the manager wrongly finds it moved, and the till is killed inside his closing
        const bool atRemoval = kind == ECheckCase::StopAtTheRemoval;
        const std::filesystem::path keep =
            std::filesystem::temp_directory_path()
            / ("till-kill-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam().Row));
        int killed = 0;
        for (const auto &[dir, op] : left) {
            // (a finding no read-back can check is final: no check to keep)
            if (!op.ReadBackByItself)
                continue;
            const params::TMoneyJournal journal(dir);
            const TKillAfterWrite kill(
                [](const params::TMoneyEntry &entry) {
                    const std::vector<params::THandFinding> findings = params::HandFindingsOf(entry);
                    return std::any_of(findings.begin(), findings.end(),
                                       [](const params::THandFinding &f) { return !f.Answered; });
                },
                keep, {}, true, atRemoval);
            try {
                (void)params::CloseMoneyOpByHand(journal, op, params::EHandFinding::Moved, "店长王");
            } catch (const TTillKilled &) {
            }
            if (kill.LeaveTheFiles())
                ++killed;
            if (atRemoval && killed > 0)
                EXPECT_FALSE(params::ClosedByHandEntries(journal).empty()) << "the closed record lost by the stop";
        }
        std::filesystem::remove_all(keep);
        if (killed == 0)
            GTEST_SKIP() << row.Name << ": its closing never passes that point";
        // the next login takes the finding while the peer still cannot tell: what it completes on
        // his word is never named as proven
        readBacksFail();
        const std::size_t from = road->Told().size();
        road->Login();
        EXPECT_FALSE(NamedAsProven(ShownSince(road->Told(), from), *road))
            << "completed on a person's word, named as proven: " << ::testing::PrintToString(ShownSince(road->Told(), from));
    }

    road->Centre().ClearFaults();
    road->Login();
    // (a road that learns a send's outcome at the login after it went finishes there)
    if (road->Facts().Open > 0)
        road->Login();
    const TRoadFacts last = road->Facts();
    std::string openText;
    for (const std::filesystem::path &dir : journals.ProgramDirs())
        openText += params::OpenMoneyOpsText(params::OpenMoneyOpsOfAllRoads(params::TMoneyJournal(dir)));
    SCOPED_TRACE(::testing::Message() << "once the peer answers: " << last << " " << openText);
    EXPECT_LE(last.CentreBookings, 1) << "booked twice";
    if (last.Open > 0) {
        // what its road still owes after the peer's answer has its way to settle
        ExpectEveryOpenOpHasAWayToSettle(journals.ProgramDirs(), "once the peer answers");
        return;
    }
    EXPECT_EQ(last.CentreBookings, last.TillRecords) << "the till's records and the peer's ledger disagree";
    EXPECT_EQ(last.CentreFen, last.TillFen) << "the till's records and the peer's ledger disagree on the money";
    if (last.CustomerPayments >= 0)
        EXPECT_EQ(last.CustomerPayments, last.CentreBookings) << "the customer's payment and the peer disagree";
}

INSTANTIATE_TEST_SUITE_P(Roads, FindingCheck, ::testing::ValuesIn(CheckCases()), CheckCaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FindingCheck);

} // namespace
} // namespace conformance
