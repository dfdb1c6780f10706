// An operation whose money moved while one shift was open and that completes at a login after
// the cashier closed that shift: the closed shift was uploaded without it, so it is booked into
// the shift open at the login, and the cashier is told so, once. Every road whose resolver books
// money into a shift is run through it: its till stopped at a write its road passes with the
// money moved and the till's copy not kept (the money taken and the centre's booking not made;
// or, for the cash refund of a paid membership, whose cash goes back only once the centre has
// cancelled, the centre's cancel made), the shift closed and the next one opened, then the login.
#include "JournalsWritten.h"
#include "MoneyRoadTable.h"

#include "localdb/ShopDBPool.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "localdb/cards/LocalCardUserService.h"
#include "localdb/inout/LocalOtherInoutService.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "params/money/CompletionShift.h"
#include "params/money/MoneyClosing.h"
#include "params/session/SessionState.h"
#include "reports/shift/PaymentTotal.h"
#include "reports/shift/ShiftRecords.h"
#include "services/cards.h"
#include "services/cardusers.h"
#include "services/posorder.h"

#include <cmath>

#include <gtest/gtest.h>

#include <regex>

namespace conformance {
namespace {

//! A row whose completion books the money into a shift of the till, and the stop its road is
//! left at.
struct TShiftRoad
{
    std::string Row;
    params::TMoneyStage Stage = params::TMoneyStage::Done;
    //! Whether the centre held the booking at the stop (else the login makes it).
    bool Booked = false;
    //! The centre's call the login books it with; empty: the row's money call.
    std::string Booking = {};
};

//! The money taken (or, for an online refund, paid back) and the centre's booking failed on its
//! way; the cash refund of a paid membership never stops there (its entry is never done: the cash
//! goes back after the centre's cancel), so it stops with the centre's cancel made and its copy
//! not kept.
const std::vector<TShiftRoad> kShiftRoads = {
    {"cardCashDeposit"},
    {"cashPaidMember"},
    {"onlinePaidMember"},
    {"cashPaidMemberRefund", params::TMoneyStage::Central, true},
    {"onlinePaidMemberRefund", params::TMoneyStage::Done, false, "CustomerRPC.refundPurchase"},
    {"cashTimesCard"},
    {"onlineTimesCard"},
    // the refund given back at the payment service, the reversal not recorded yet: the cashier's
    // reversal of the order again (the login's word) records it
    {"reversal", params::TMoneyStage::Done, true},
};

std::unique_ptr<IMoneyRoad> MakeRow(const std::string &name)
{
    for (const TRoadRow &row : Rows())
        if (row.Name == name)
            return row.Make();
    return nullptr;
}

//! How often the text stands in what was shown.
int Occurrences(const std::vector<std::string> &shown, const std::string &text)
{
    int count = 0;
    for (const std::string &one : shown)
        for (std::size_t at = one.find(text); at != std::string::npos; at = one.find(text, at + text.size()))
            ++count;
    return count;
}

//! The shift fields of a request as sent (any member named for the shift's number or its
//! business day, at any depth), each as text.
void ShiftFieldsOf(const nlohmann::json &value, std::vector<std::string> &nums, std::vector<std::string> &days)
{
    static const std::regex num("shift_?table_?num", std::regex::icase);
    static const std::regex day("(shift_?table_?)?biz_?day", std::regex::icase);
    if (value.is_array())
        for (const nlohmann::json &one : value)
            ShiftFieldsOf(one, nums, days);
    if (!value.is_object())
        return;
    for (const auto &[key, member] : value.items()) {
        const std::string text = member.is_string() ? member.get<std::string>() : member.dump();
        if (std::regex_search(key, num) && !member.is_structured())
            nums.push_back(text);
        else if (std::regex_search(key, day) && !member.is_structured())
            days.push_back(text);
        else
            ShiftFieldsOf(member, nums, days);
    }
}

//! The local database the row's till keeps its shifts in; null where it keeps none.
std::shared_ptr<localdb::IShiftTableFBDao> LocalShifts()
{
    localdb::TShopDBPool *pool = localdb::ShopDBPool();
    if (!pool)
        return nullptr;
    return localdb::CoShiftTableFBDao::Create(pool->GetConnection(), localdb::TShopDBPool::GetDBType());
}

//! The shift close's takings of a shift, every channel summed, in fen: its figures as the close
//! reads them from the till's database (its sales where the till stores orders, the deposits,
//! renewals, other income, replacements and paid memberships of the shift).
long long TakingsFen(const model::TShiftTable &shift)
{
    const std::string &book = shift.BookCode;
    const int branch = shift.BranchNum;
    const std::string &day = shift.ShiftTableBizday;
    const int num = shift.ShiftTableNum;
    reports::TShiftRecords records;
    records.Shift = model::CloneOf(shift);
    localdb::TShopDBPool *pool = localdb::ShopDBPool();
    records.Deposits = localdb::TLocalCardDepositService(pool).FindByShiftTable(book, branch, day, num);
    records.Renewals = localdb::TLocalCardUserQueryService(pool).FindRelatCardByShiftTable(book, branch, day, num);
    records.OtherInouts = localdb::TLocalOtherInoutService(pool).FindByShiftTable(book, branch, day, num);
    records.ReplaceCards = localdb::TLocalCardUserQueryService(pool).FindReplaceCardByShiftTable(book, branch, day, num);
    records.PaidMemberLogs = localdb::TLocalCardUserService(pool).FindCardUserLogByShift(book, branch, day, num);
    // the sales of the shift, where the row's till stores orders
    try {
        records.Orders = localdb::GetPOSOrderService(false)->FindPartOrderByShiftTable(book, branch, day, num, false);
    } catch (const std::exception &) {
        records.Orders = nullptr; // a till of the row that keeps no orders
    }
    const std::unique_ptr<reports::TPaymentTotal> total =
        reports::BuildTotals(reports::TShiftRecordsProfile::CloseScreen, records, nullptr);
    double sum = 0;
    for (const reports::TPaymentSum &one : total->MergedPayments())
        sum += one.Amount;
    return std::llround(sum * 100);
}

long long FenOf(const std::string &amount)
{
    return std::llround(std::fabs(std::stod(amount)) * 100);
}

//! The shift the row's till had open, closed by the cashier, and the next one the login opens.
struct TShiftsClosed
{
    std::shared_ptr<const model::TShiftTable> Was;
    std::shared_ptr<model::TShiftTable> Next;
    //! The closed one as the till's database holds it (null where the till keeps no shifts), and
    //! its takings when it was closed.
    std::unique_ptr<model::TShiftTable> Closed;
    long long ClosedFen = 0;
};

//! The cashier closes the open shift; the next login opens the next one (in the session, and in
//! the till's database where the row's till keeps one).
TShiftsClosed CloseTheShift()
{
    TShiftsClosed shifts;
    auto *session = dynamic_cast<params::TSessionState *>(&params::Session());
    if (!session)
        return shifts;
    shifts.Was = session->ActiveShift();
    if (!shifts.Was || shifts.Was->ShiftTableNum == 0)
        return shifts;
    shifts.Next = model::CloneOf(*shifts.Was);
    shifts.Next->ShiftTableNum = shifts.Was->ShiftTableNum + 1;
    shifts.Next->ShiftTableClosed = false;
    session->Shift = shifts.Next;
    const std::shared_ptr<localdb::IShiftTableFBDao> dao = LocalShifts();
    shifts.Closed = dao ? dao->Read(shifts.Was->BookCode, shifts.Was->BranchNum, shifts.Was->ShiftTableNum,
                                    shifts.Was->ShiftTableBizday)
                        : nullptr;
    if (shifts.Closed) {
        shifts.Closed->ShiftTableClosed = true;
        dao->Update(*shifts.Closed);
        dao->Save(*shifts.Next);
        shifts.ClosedFen = TakingsFen(*shifts.Closed);
    }
    return shifts;
}

class CompletionShiftTest : public ::testing::TestWithParam<TShiftRoad>
{};

TEST_P(CompletionShiftTest, AnOperationCompletedAfterItsShiftClosedIsBookedIntoTheOpenShiftAndToldOnce)
{
    const TShiftRoad &shiftRoad = GetParam();
    const std::unique_ptr<IMoneyRoad> road = MakeRow(shiftRoad.Row);
    ASSERT_TRUE(road) << "no row " << shiftRoad.Row;
    // the money moved (the cash in the drawer, or the customer's online payment proven; or the
    // centre's cancel made), and the till is stopped there before its copy was kept
    TFaultCase stopped{"Stopped", ECaseKind::Stopped};
    stopped.Stage = shiftRoad.Stage;
    stopped.Booked = shiftRoad.Booked;
    ASSERT_TRUE(road->Meets(stopped)) << "the row's road never writes the stop's stage";
    road->LeaveStopped(stopped);

    // the cashier closes that shift; the next login opens the next one
    TShiftsClosed shifts = CloseTheShift();
    ASSERT_TRUE(shifts.Next) << "the row's till runs a session of its own with a shift open";
    const std::shared_ptr<model::TShiftTable> next = shifts.Next;
    const std::unique_ptr<model::TShiftTable> &closed = shifts.Closed;
    const long long closedFen = shifts.ClosedFen;
    if (closed)
        EXPECT_EQ(TakingsFen(*next), 0);
    const std::string booking = shiftRoad.Booking.empty() ? road->MoneyMethod() : shiftRoad.Booking;
    const std::size_t before = road->Centre().JournalOf(booking).size();
    const std::size_t shown = road->Told().size();

    road->Login();

    const std::string told =
        params::BookedIntoOpenShiftText({next->ShiftTableBizday, next->ShiftTableNum});
    const std::vector<std::string> login = ShownSince(road->Told(), shown);
    EXPECT_EQ(Occurrences(login, told), 1) << ::testing::PrintToString(login);
    for (const std::string &line : login)
        if (line.find(told) != std::string::npos) {
            EXPECT_NE(line.find(road->AmountText() + "]"), std::string::npos) << line;
            if (!road->NumberText().empty())
                EXPECT_NE(line.find(road->NumberText()), std::string::npos) << line;
        }
    if (closed) {
        // the shift close's figures: the money is the open shift's, and the closed one is as it
        // was uploaded
        EXPECT_EQ(std::llabs(TakingsFen(*next)), FenOf(road->AmountText())) << "a refund counts as paid out";
        EXPECT_EQ(TakingsFen(*closed), closedFen);
    }
    EXPECT_EQ(road->Facts().Open, 0) << road->Facts() << ::testing::PrintToString(login);
    // what the centre was sent at the login books the money into the open shift; a booking the
    // centre held already is not sent again
    const std::vector<fakecenter::TenantJournalEntry> sent = road->Centre().JournalOf(booking);
    if (shiftRoad.Booked) {
        EXPECT_EQ(sent.size(), before) << "the centre held it: nothing is sent again";
    } else {
        ASSERT_GT(sent.size(), before) << "the login books it";
        std::vector<std::string> nums;
        std::vector<std::string> days;
        ShiftFieldsOf(sent.back().Params, nums, days);
        for (const std::string &num : nums)
            EXPECT_EQ(num, std::to_string(next->ShiftTableNum)) << sent.back().ParamsText;
        for (const std::string &day : days)
            EXPECT_EQ(day, next->ShiftTableBizday) << sent.back().ParamsText;
    }

    // told once: the next login says nothing more of it
    const std::size_t after = road->Told().size();
    road->Login();
    EXPECT_EQ(Occurrences(ShownSince(road->Told(), after), told), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, CompletionShiftTest, ::testing::ValuesIn(kShiftRoads),
                         [](const ::testing::TestParamInfo<TShiftRoad> &info) { return info.param.Row; });

//! A row whose centre booked the money behind a lost reply while its shift was open, and the
//! finding a manager gives of it after the cashier closed that shift.
struct TFoundAfterItsShift
{
    std::string Row;
    params::EHandFinding Finding = params::EHandFinding::Moved;
};

//! The roads whose record the centre keeps under the shift it was first sent in, whatever shift
//! the till books its own copy into.
const std::vector<TFoundAfterItsShift> kFoundAfterItsShift = {
    {"cardCashDeposit", params::EHandFinding::Moved},
    {"cardCashDeposit", params::EHandFinding::NotMoved},
    // the refund the payment service made behind a lost reply: its sale counted paid in the shift
    // closed over it, the reversal finished once the service answers, booked into the open shift
    {"reversal", params::EHandFinding::Moved},
    {"reversal", params::EHandFinding::NotMoved},
};

class FoundAfterItsShiftTest : public ::testing::TestWithParam<TFoundAfterItsShift>
{};

//! Every read-back fails until the shift is closed and the manager has given his finding (right
//! or wrong): nothing goes out again on it, and once the centre answers the login completes the
//! operation from the centre's record, which names the shift it was first sent in: booked once,
//! the till's copy once, in the shift open now, the closed shift as it was uploaded.
TEST_P(FoundAfterItsShiftTest, ItCompletesOnceTheCentreAnswersIntoTheOpenShift)
{
    const TFoundAfterItsShift &found = GetParam();
    const std::unique_ptr<IMoneyRoad> road = MakeRow(found.Row);
    ASSERT_TRUE(road) << "no row " << found.Row;
    TJournalsWritten journals;
    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    lost.AfterEffect = true;
    road->Centre().PlanFault(road->MoneyMethod(), lost);
    const auto cannotTell = [&road] {
        for (int i = 0; i < 40; ++i)
            road->Centre().PlanFault(road->ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
    };
    cannotTell();
    road->Run();
    road->Login();
    ASSERT_EQ(road->Facts().CentreBookings, 1) << road->Facts();
    ASSERT_GT(road->Facts().Open, 0) << road->Facts();
    const std::size_t sent = road->Centre().JournalOf(road->MoneyMethod()).size();

    const TShiftsClosed shifts = CloseTheShift();
    ASSERT_TRUE(shifts.Next) << "the row's till runs a session of its own with a shift open";
    const std::vector<std::pair<std::filesystem::path, params::TOpenMoneyOp>> left = LeftForAPerson(journals);
    ASSERT_FALSE(left.empty()) << "nothing left for a person";
    for (const auto &[dir, op] : left)
        EXPECT_EQ(params::CloseMoneyOpByHand(params::TMoneyJournal(dir), op, found.Finding, "店长王"),
                  params::EHandClosed::FindingKept)
            << params::MoneyOpLine(op);
    EXPECT_EQ(road->Centre().JournalOf(road->MoneyMethod()).size(), sent) << "sent again on his word";

    road->Centre().ClearFaults();
    road->Login();
    const TRoadFacts last = road->Facts();
    EXPECT_EQ(last.Open, 0) << "never completes: " << last;
    EXPECT_EQ(last.CentreBookings, 1) << last;
    EXPECT_EQ(last.TillRecords, 1) << last;
    EXPECT_EQ(last.CentreFen, last.TillFen) << last;
    EXPECT_EQ(road->Centre().JournalOf(road->MoneyMethod()).size(), sent) << "the centre held it: nothing sent again";
    if (shifts.Closed) {
        EXPECT_EQ(std::llabs(TakingsFen(*shifts.Next)), FenOf(road->AmountText())) << "counted in the shift open now";
        EXPECT_EQ(TakingsFen(*shifts.Closed), shifts.ClosedFen) << "the closed shift as it was uploaded";
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, FoundAfterItsShiftTest, ::testing::ValuesIn(kFoundAfterItsShift),
                         [](const ::testing::TestParamInfo<TFoundAfterItsShift> &info) {
                             return info.param.Row
                                    + (info.param.Finding == params::EHandFinding::Moved ? "_foundMoved"
                                                                                        : "_foundNotMoved");
                         });

} // namespace
} // namespace conformance
