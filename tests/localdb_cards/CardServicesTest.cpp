// The local card services on a real database: a presented card read from the loss reports and
// replacements, issuing, renewing and reporting cards, points and paid-member logs, the card
// user queries and logs, and deposits and pending deposits with their shift checks.
#include "CardTest.h"
#include "core/Exception.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/CardExceptionTables.h"
#include "localdb/cards/CardUserFBDao.h"
#include "localdb/cards/CardUserLogFBDao.h"
#include "localdb/cards/ClientPointFBDao.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "localdb/cards/LocalCardUserService.h"
#include "model/state.h"

#include <functional>
#include <utility>
#include <vector>

namespace retailtest {
namespace {

constexpr const char kClosedShift[] = "当前班次已关闭，不允许业务操作，请开启新的班次！";

//! The text of the core::Exception the call raises; "" when it raises none.
std::string ErrorOf(const std::function<void()> &call)
{
    // The core handler comes first so that its Text() is what gets returned; other standard
    // exceptions give their what(). An exception with a blank text would look like success, since
    // blank also stands for no exception.
    try {
        call();
    } catch (const core::Exception &e) {
        return e.Text();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "";
}

// Holds the three services over one pool, so a test can write through one and read through
// another. The card user and deposit services also take the fixture's clock, which lets tests
// compare stamped times with clock->Now() exactly; the query service takes none.
class CardServicesTest : public CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        users = std::make_unique<localdb::TLocalCardUserService>(pool.get(), clock);
        queries = std::make_unique<localdb::TLocalCardUserQueryService>(pool.get());
        deposits = std::make_unique<localdb::TLocalCardDepositService>(pool.get(), clock);
    }

    // Builds a loss report for book 1001 without storing it. The number and the two card numbers
    // have to match those the card is later presented with.
    static std::unique_ptr<model::TCardLoss> Loss(int cardUserNum, const char *printed,
                                                  const char *physical)
    {
        auto loss = std::make_unique<model::TCardLoss>();
        loss->CardUserNum = cardUserNum;
        loss->CardLossPrintedNum = printed;
        loss->CardLossPhysicalNum = physical;
        loss->CardLossCustName = "张三";
        loss->SystemBookCode = "1001";
        return loss;
    }
    // Counts the whole table with no filter by book or branch, so expected values include every
    // row the test has stored so far.
    long long Count(const std::string &table) { return Scalar("SELECT COUNT(*) FROM " + table); }

    std::unique_ptr<localdb::TLocalCardUserService> users;
    std::unique_ptr<localdb::TLocalCardUserQueryService> queries;
    std::unique_ptr<localdb::TLocalCardDepositService> deposits;
};

TEST_F(CardServicesTest, APresentedCardReadsItsLossReportsAndReplacements)
{
    // Presents the same three numbers each time, so any difference between two reads comes from
    // the stored reports and replacements.
    auto read = [&] { return users->LoadCardUser(7, "P7", "X7"); };
    auto plain = read();
    EXPECT_EQ(plain->CardUserNum, 7);
    EXPECT_EQ(plain->CardUserPrintedNum, "P7");
    EXPECT_EQ(plain->CardUserPhysicalNum, "X7");
    ASSERT_NE(plain->PeekCardUserState(), nullptr);
    EXPECT_EQ(plain->PeekCardUserState()->Code, 3);
    EXPECT_EQ(plain->PeekCardUserState()->Name, "初始化|启用");
    EXPECT_FALSE(plain->CardUserLocked);
    EXPECT_EQ(plain->CardUserTips, "");

    const auto lossOwned = Loss(7, "P7", "X7");
    const model::TCardLoss &loss = *lossOwned;
    // Cancelling a report that does not exist must neither raise nor leave a row.
    users->CancelLossCard(&loss);
    EXPECT_EQ(Count("card_user_exception"), 0) << "nothing to cancel, nothing changed";

    // Stores one row in card_user_exception. On the next read that row adds 4 to the state, 3 + 4
    // = 7, and 挂失 to its name.
    users->LossCard(&loss);
    auto lost = read();
    EXPECT_EQ(lost->PeekCardUserState()->Code, 7);
    EXPECT_EQ(lost->PeekCardUserState()->Name, "初始化|启用|挂失");
    EXPECT_NE(ErrorOf([&] { users->LossCard(&loss); }), "") << "a second report fails on the key";
    EXPECT_EQ(Count("card_user_exception"), 1) << "and keeps the first";

    model::TReplaceCard replacement;
    replacement.ReplaceCardFid = "R1";
    replacement.SystemBookCode = "1001";
    replacement.BranchNum = 7;
    replacement.ReplaceCardCustNum = 7;
    replacement.ReplaceCardOldPrintedNum = "P7";
    replacement.ReplaceCardOldPhysicalNum = "X7";
    replacement.ReplaceCardNewPrintedNum = "P8";
    replacement.ReplaceCardNewPhysicalNum = "X8";
    replacement.ReplaceCardOperateTime = clock->Now();
    // Works on a card that is still reported lost. Besides recording the new numbers it removes
    // the report's row, which is why the state falls from 7 back to 3 while the card is still
    // presented as P7 and X7.
    users->ReplaceCard(&replacement);
    auto replaced = read();
    EXPECT_EQ(replaced->CardUserPrintedNum, "P8") << "the old card presented gives the new numbers";
    EXPECT_EQ(replaced->CardUserPhysicalNum, "X8");
    EXPECT_EQ(replaced->PeekCardUserState()->Code, 3) << "no exception row left";
    EXPECT_EQ(Count("card_user_exception"), 0);

    // The earlier report's row is gone, so the same report can be stored again without a key
    // conflict. Cancelling it then returns the state to 3.
    users->LossCard(&loss);
    users->CancelLossCard(&loss);
    EXPECT_EQ(read()->PeekCardUserState()->Code, 3);
}

TEST_F(CardServicesTest, IssuedAndRenewedCardsAreStoredAsTheTillRecordsThem)
{
    model::TCardUser card;
    card.CardUserNum = 21;
    card.SystemBookCode = "1001";
    card.CardUserPrintedNum = "P21";
    card.CardUserPhysicalNum = "X21";
    card.CardUserCustName = "李四";
    card.CardUserEnrollShop = 7;
    // A real edit time goes in so that the zero checked below shows that issuing clears it.
    card.CardUserLastEditTime = At("2024-02-01 08:00:00");
    auto issued = users->DeliverCardCenter(&card, nullptr);
    EXPECT_EQ(issued->CardUserLastEditTime, core::TDateTime(0));
    auto stored = users->GetCardUser(21);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->CardUserLastEditTime, core::TDateTime(0))
        << "a card issued here never moves the download's starting point";
    EXPECT_EQ(stored->CardUserCustName, "李四");
    // An unknown card number gives null and no exception, so callers have to test the result.
    EXPECT_EQ(users->GetCardUser(22), nullptr);
    // The book now holds a card, yet its latest edit time is still zero because the card was
    // stored with a zero time.
    EXPECT_EQ(users->FindMaxCardUserEditTime("1001", 0), core::TDateTime(0));

    model::TRelatCard renewal;
    renewal.RelatCardFid = "L1";
    renewal.SystemBookCode = "1001";
    renewal.BranchNum = 7;
    renewal.ShiftTableBizday = "20240301";
    renewal.ShiftTableNum = 1;
    renewal.RelatCardCustNum = 21;
    users->RelatCardCenter(&renewal);
    // Renewals are found by book, branch, business day and shift number together. The same day
    // with shift 2 gives an empty list, not null.
    EXPECT_EQ(queries->FindRelatCardByShiftTable("1001", 7, "20240301", 1)->Count(), 1);
    EXPECT_EQ(queries->FindRelatCardByShiftTable("1001", 7, "20240301", 2)->Count(), 0);

    // Answers false where the calls below raise, so a caller can't rely on an exception here.
    EXPECT_FALSE(users->ChangeCardStorage(21, "x"));
    // Each refusal carries the name of its own service class, so the three texts differ only in
    // that name.
    EXPECT_EQ(ErrorOf([&] { users->RevokeCard(&card); }), "TLocalCardUserService接口尚未实现！");
    EXPECT_EQ(ErrorOf([&] { queries->FindByState("1001", 3); }),
              "TLocalCardUserQueryService接口尚未实现！");
    EXPECT_EQ(ErrorOf([&] { deposits->FindByBizDate("1001", "7", clock->Now(), clock->Now()); }),
              "TLocalCardDepositService接口尚未实现！");
}

TEST_F(CardServicesTest, PointsNotYetDeliveredAndTheirDeliveryCheck)
{
    EXPECT_DOUBLE_EQ(users->GetCardUserPoint(11), 0);
    EXPECT_DOUBLE_EQ(users->GetCardUserTotalPoint(11), 0);
    // Saves one point record for card 11 and returns what the service hands back. The 2020 date is
    // there to be overwritten on saving.
    auto point = [&](const char *fid, double balance, const char *type, bool synchronised) {
        model::TClientPoint p;
        p.ClientPointFid = fid;
        p.CardUserNum = 11;
        p.SystemBookCode = "1001";
        p.BranchNum = 7;
        p.ClientPointBalance = balance;
        p.ClientPointOperateType = type;
        p.ClientPointSync = synchronised;
        p.ClientPointDate = At("2020-01-01 00:00:00");
        return users->SaveClientPoint(&p);
    };
    auto saved = point("C1", 30, "消费积分", false);
    EXPECT_EQ(saved->ClientPointDate, clock->Now()) << "a point record is dated now";
    point("C2", 20, "积分调整", false);
    // Already marked as delivered, so its 500 stays out of both sums: 30 + 20 = 50.
    point("C3", 500, "消费积分", true);
    EXPECT_DOUBLE_EQ(users->GetCardUserPoint(11), 50);
    EXPECT_DOUBLE_EQ(users->GetCardUserTotalPoint(11), 50) << "no exchanges: both sums agree";
    // An exchange has a negative balance. The current points count it, 50 - 15 = 35; the total
    // skips records of type 积分兑换 and stays at 50.
    point("C4", -15, "积分兑换", false);
    EXPECT_DOUBLE_EQ(users->GetCardUserPoint(11), 35);
    EXPECT_DOUBLE_EQ(users->GetCardUserTotalPoint(11), 50) << "the exchange is left out";

    EXPECT_FALSE(users->CheckClientPointSynch(saved.get()));
    // Carries nothing but the key, so the true answer has to come from the stored row of C3 and
    // not from the object passed in.
    model::TClientPoint delivered;
    delivered.ClientPointFid = "C3";
    EXPECT_TRUE(users->CheckClientPointSynch(&delivered));
    // A key without a row is answered with false and a log line, not with an exception.
    model::TClientPoint missing;
    missing.ClientPointFid = "NONE";
    EXPECT_FALSE(users->CheckClientPointSynch(&missing));
    EXPECT_NE(LogText().find("NONE"), std::string::npos) << "one WARN line with its key";
}

TEST_F(CardServicesTest, PaidMemberLogsNeedAnOpenShiftAndAreMarkedOnceDelivered)
{
    // Two shifts of the same branch and day, one open and one closed, so the shift number alone
    // decides whether a log is accepted.
    StoreShift(7, 1, "20240301");
    StoreShift(7, 2, "20240301", /*closed=*/true);
    // Builds a log without storing it. It returns ownership, so the result can be saved through a
    // pointer or handed over to a list.
    auto log = [&](const char *fid, int shift, const char *type) {
        auto l = std::make_unique<model::TVipCardUserLog>();
        l->VipCardUserLogFid = fid;
        l->SystemBookCode = "1001";
        l->BranchNum = 7;
        l->ShiftTableBizday = "20240301";
        l->ShiftTableNum = shift;
        l->VipCardUserType = type;
        l->VipCardUserPhone = "13800000000";
        return l;
    };
    const auto closed = log("V0", 2, "续卡");
    EXPECT_EQ(ErrorOf([&] { users->SaveVipCardUserLog(closed.get()); }), kClosedShift);
    EXPECT_EQ(Count("vip_card_user_log"), 0) << "the refused log leaves nothing";

    const auto renewal = log("V1", 1, "续卡");
    const auto countCard = log("V2", 1, "次卡购买");
    // The log was built without a date; saving stamps it with the clock's time.
    EXPECT_EQ(users->SaveVipCardUserLog(renewal.get())->VipCardUserDate, clock->Now());
    users->SaveVipCardUserLog(countCard.get());
    EXPECT_EQ(users->FindCardUserLogByShift("1001", 7, "20240301", 1)->Count(), 2);
    // Both logs are stored, but V2 has the type 次卡购买 and is left out of the unsent list, so 2
    // stored logs give 1 to send.
    auto unsent = users->FindUnSyncCardUserLogByShift("1001", 7, "20240301", 1);
    ASSERT_EQ(unsent->Count(), 1) << "a count-card purchase never uploads";
    EXPECT_EQ(unsent->GetItems(0)->VipCardUserLogFid, "V1");

    // An empty list has to be accepted without an error.
    model::TVipCardUserLogArray none;
    users->UpdateVipCardUserLogFlag(&none);
    model::TVipCardUserLogArray delivered;
    // New objects with the same keys are enough, because the stored rows are found by key. GONE
    // matches no row and must not keep V1 from being marked.
    delivered.Add(log("V1", 1, "续卡"));
    delivered.Add(log("GONE", 1, "续卡"));
    users->UpdateVipCardUserLogFlag(&delivered);
    EXPECT_EQ(users->FindUnSyncCardUserLogByShift("1001", 7, "20240301", 1)->Count(), 0);
    EXPECT_FALSE(delivered.GetItems(0)->VipCardUserSyncFlag) << "the caller's list stays as given";

    localdb::retail::TRetailState practice;
    practice.PracticeMode = true;
    SetState(practice);
    // The very log that was refused for its closed shift is now accepted, which brings the table
    // to 2 + 1 = 3 rows.
    users->SaveVipCardUserLog(closed.get());
    EXPECT_EQ(Count("vip_card_user_log"), 3) << "practice mode stores without the check";
}

TEST_F(CardServicesTest, CardUserQueriesAndLogs)
{
    localdb::TCardUserFBDao cards(Session(), "Firebird");
    // Card 2 shares the beginning of card 1's printed number, and card 3 has the same number in
    // another book. A prefix search would find cards 1 and 2, and a search without the book cards
    // 1 and 3; the expected answer is card 1 alone.
    for (const auto &[num, printed, book] : std::vector<std::tuple<int, const char *, const char *>>{
             {1, "P100", "1001"}, {2, "P1000", "1001"}, {3, "P100", "2002"}}) {
        model::TCardUser card;
        card.CardUserNum = num;
        card.CardUserPrintedNum = printed;
        card.SystemBookCode = book;
        card.CardUserPhone = "139";
        card.CardUserCustName = "王五";
        cards.Insert(card);
    }
    auto exact = queries->FindByPrintedNum("1001", "P100", /*AEqual=*/false);
    ASSERT_EQ(exact->Count(), 1) << "always the exact printed number of the book";
    EXPECT_EQ(exact->GetItems(0)->CardUserNum, 1);
    // All three cards have this phone number; the book leaves cards 1 and 2.
    EXPECT_EQ(queries->FindByPhone("1001", "139")->Count(), 2);
    // For names the last argument does count: false finds 王五 by its first character, while true
    // compares the whole name and finds nothing.
    EXPECT_EQ(queries->FindByName("1001", "王", false)->Count(), 2);
    EXPECT_EQ(queries->FindByName("1001", "王", true)->Count(), 0);

    localdb::TCardConsumeFBDao consumes(Session(), "Firebird");
    // Each row differs in one respect that matters: 0001 is unsent and of book 1001, 0002 is
    // unsent but of book 2002, and 0003 is already delivered and belongs to the next day.
    for (const auto &[fid, book, bizday] : std::vector<std::tuple<const char *, const char *, const char *>>{
             {"0001", "1001", "20240301"}, {"0002", "2002", "20240301"}, {"0003", "1001", "20240302"}}) {
        auto c = Consume(8, 1, bizday, fid);
        c->SystemBookCode = book;
        c->ConsumeSynchFlag = std::string(bizday) != "20240301"; // delivered, of another day
        consumes.Insert(*c);
    }
    // The count of 2 is made up of 0001 and 0002, so this load does not filter by book, unlike the
    // query by business day below.
    auto open = users->LoadCardUserData(11, "");
    ASSERT_NE(open->PeekCardConsumeList(), nullptr);
    EXPECT_EQ(open->PeekCardConsumeList()->Count(), 2) << "unsent or of today, not 0003";
    ASSERT_NE(open->PeekCardDepositList(), nullptr);
    // The deposit list exists but is empty, while the point list was never created. Code that
    // reads the result has to handle both an empty list and null.
    EXPECT_EQ(open->PeekCardDepositList()->Count(), 0);
    EXPECT_EQ(open->PeekConsumePointList(), nullptr) << "the other lists stay empty";
    // The time of day is ignored: 17:45 still selects business day 20240301. Of that day's two
    // rows, 0002 drops out because of its book.
    auto day = queries->FindConsumeListByBizDate("1001", At("2024-03-01 17:45:00"));
    ASSERT_EQ(day->Count(), 1) << "the book's consumptions of that day, every branch";
    EXPECT_EQ(day->GetItems(0)->ConsumeFid, "0001");
    EXPECT_EQ(queries->FindConsumeListByBizDate("1001", At("2024-03-05 00:00:00"))->Count(), 0);
    EXPECT_EQ(queries->FindPointListByBizDate("1001", At("2024-03-01 00:00:00"))->Count(), 0);
    EXPECT_EQ(queries->FindReplaceCardByShiftTable("1001", 7, "20240301", 1)->Count(), 0);

    model::TCardUserLog log;
    log.CardUserLogFid = "LOG1";
    log.CardUserNum = 1;
    log.SystemBookCode = "1001";
    log.BranchNum = 7;
    log.CardUserLogType = "发卡";
    log.ShiftTableBizday = "20240301";
    log.ShiftTableNum = 1;
    queries->SaveCardUserLog(&log);
    EXPECT_NE(ErrorOf([&] { queries->SaveCardUserLog(&log); }), "") << "the same log twice";
    EXPECT_EQ(Count("card_user_log"), 1) << "the second stores nothing";
    // The type is part of the filter, so the same shift gives 1 for 发卡 and 0 for 回收.
    EXPECT_EQ(queries->CountCardUserLogByShiftTable("1001", 7, "20240301", 1, "发卡"), 1);
    EXPECT_EQ(queries->CountCardUserLogByShiftTable("1001", 7, "20240301", 1, "回收"), 0);
    // With a blank key the service makes one of 32 characters, so the otherwise identical log is
    // stored as a new row. LOG1 has 4 characters and is not counted by the length test.
    log.CardUserLogFid.clear();
    queries->SaveCardUserLog(&log);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_user_log WHERE CHAR_LENGTH(card_user_log_fid) = 32"), 1);
}

} // namespace
} // namespace retailtest
