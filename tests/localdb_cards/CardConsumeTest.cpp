// Card consumption on a real database: posting with its shift check in one transaction, the
// document numbers, the lucky-customer counts and the shift finders, and how the rows are bound.
#include "CardTest.h"
#include "core/Exception.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/cards/LocalCardConsumeService.h"
#include "localdb/retail/ShiftTableFBDao.h"

namespace retailtest {
namespace {

using localdb::TCardConsumeFBDao;

class CardConsumeTest : public CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        service = std::make_unique<localdb::TLocalCardConsumeService>(pool.get(), clock);
    }

    TCardConsumeFBDao Dao() { return TCardConsumeFBDao(Session(), "Firebird"); }
    long long Rows() { return Scalar("SELECT COUNT(*) FROM card_consume"); }

    std::unique_ptr<localdb::TLocalCardConsumeService> service;
};

TEST_F(CardConsumeTest, APostedConsumptionGetsThePlainNumberAndMarksItsShift)
{
    StoreShift(7, 1, "20240301");
    const std::string expected =
        localdb::TPKFBGenerator::PeekBizdayNo(Session(), "CARD_CONSUME", "1001", 7, "20240301");
    auto given = Consume(7, 1, "20240301");
    given->ConsumeDate = core::TDateTime(0);

    auto posted = service->ConsumeCenter(given.get());
    EXPECT_EQ(posted->ConsumeFid, expected);
    EXPECT_NE(posted->ConsumeFid.front(), 'A') << "deposits carry the letter, consumptions not";
    EXPECT_EQ(posted->ConsumeDate, clock->Now()) << "a consumption without a date is dated now";

    auto stored = Dao().Read(expected);
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(stored->ConsumeMoney, 12.5);
    EXPECT_EQ(stored->ConsumeDate, clock->Now());
    EXPECT_TRUE(Shifts().Read("1001", 7, 1, "20240301")->ShiftTableNeedCarry);

    auto second = Consume(7, 1, "20240301");
    EXPECT_NE(service->ConsumeCenter(second.get())->ConsumeFid, expected)
        << "the counter moved on";
}

TEST_F(CardConsumeTest, TheShiftCheckRefusesAndLeavesNothingOutsidePracticeMode)
{
    StoreShift(7, 2, "20240301", /*closed=*/true);
    struct Case
    {
        const char *name;
        int branch;
        int shift;
    };
    for (const Case &c : {Case{"another branch without its shift row", 8, 1},
                          Case{"a closed shift of this branch", 7, 2},
                          Case{"a shift that does not exist", 7, 9}}) {
        SCOPED_TRACE(c.name);
        auto given = Consume(c.branch, c.shift, "20240301");
        try {
            service->ConsumeCenter(given.get());
            ADD_FAILURE() << "posted";
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.Text(), "当前班次已关闭，不允许业务操作，请开启新的班次！");
        }
        EXPECT_EQ(Rows(), 0) << "the insert made before the check is rolled back";
    }

    localdb::retail::TRetailState practice;
    practice.PracticeMode = true;
    SetState(practice);
    auto other = Consume(8, 1, "20240301");
    EXPECT_FALSE(service->ConsumeCenter(other.get())->ConsumeFid.empty());
    EXPECT_EQ(Rows(), 1) << "practice mode posts without the check";
}

TEST_F(CardConsumeTest, LuckyCountsOfThePeriod)
{
    auto dao = Dao();
    // 0001 is lucky but before the start day; 0002 to 0005 are the period's consumptions.
    auto early = Consume(7, 1, "20240229", "0001");
    early->ConsumeWinningFlag = true;
    dao.Insert(*early);
    std::vector<std::unique_ptr<model::TCardConsume>> period;
    for (const char *fid : {"0002", "0003", "0004", "0005"}) {
        period.push_back(Consume(7, 1, "20240301", fid));
        dao.Insert(*period.back());
    }
    dao.Insert(*Consume(8, 1, "20240301", "0009"));
    const core::TDateTime start = At("2024-03-01 00:00:00");

    EXPECT_EQ(service->FindTotalCount("1001", 7, start), 4);
    EXPECT_EQ(service->FindLastWinningNo("1001", 7, start), 0)
        << "none lucky in the period: the lucky one before the start day is ignored";

    auto mark = [&](model::TCardConsume &c, bool lucky) {
        c.ConsumeWinningFlag = lucky;
        dao.UpdateWinningFlag(c);
    };
    mark(*period[1], true); // 0003
    EXPECT_EQ(service->FindLastWinningNo("1001", 7, start), 2);
    mark(*period[3], true); // 0005, the greatest number
    EXPECT_EQ(service->FindLastWinningNo("1001", 7, start),
              service->FindTotalCount("1001", 7, start));
    EXPECT_EQ(dao.CountToConsume("1001", 7, start, "0004"), 3);
    EXPECT_EQ(dao.CountSince("1001", 7, At("2024-02-29 00:00:00")), 5);
}

TEST_F(CardConsumeTest, ShiftFindersAndWhatUpdateWrites)
{
    auto dao = Dao();
    auto plain = Consume(7, 1, "20240301", "0001");
    plain->ConsumeOpenId = "open-1";
    plain->CustomerId = " c-1 ";
    plain->ConsumeMemo = "  备注 ";
    dao.Insert(*plain);
    auto redebit = Consume(7, 1, "20240301", "0002");
    redebit->ConsumeReCardFlag = true;
    redebit->ConsumeSynchFlag = true;
    dao.Insert(*redebit);
    dao.Insert(*Consume(7, 2, "20240301", "0003"));

    EXPECT_EQ(service->FindByShiftTable("1001", 7, "20240301", 1)->Count(), 2);
    auto redebits = service->FindReCardByShift("1001", 7, "20240301", 1);
    ASSERT_EQ(redebits->Count(), 1);
    EXPECT_EQ(redebits->GetItems(0)->ConsumeFid, "0002");
    EXPECT_EQ(dao.FindByShiftTable("1001", 7, "20240301", 1, true)->Count(), 1)
        << "only the consumption not yet uploaded";

    auto stored = dao.Read("0001");
    EXPECT_EQ(stored->ConsumeMemo, "备注");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_consume WHERE customer_id = ' c-1 '"), 1)
        << "the customer id is written as it comes";
    stored->ConsumeOpenId = "open-2";
    stored->ConsumeMoney = 3;
    dao.Update(*stored);
    auto updated = dao.Read("0001");
    EXPECT_EQ(updated->ConsumeOpenId, "open-1") << "Update never writes the open id";
    EXPECT_DOUBLE_EQ(updated->ConsumeMoney, 3);

    model::TShiftTable shift;
    shift.BookCode = "1001";
    shift.BranchNum = 7;
    shift.ShiftTableNum = 1;
    shift.ShiftTableBizday = "20240301";
    dao.ResetShiftSynchFlag(shift);
    EXPECT_FALSE(dao.Read("0002")->ConsumeSynchFlag);
    EXPECT_EQ(dao.FindByBizday("1001", At("2024-03-01 00:00:00"))->Count(), 3);
}

TEST_F(CardConsumeTest, RemoteOnlyOperationsAreRefused)
{
    try {
        service->FindReCard("1001", "7", "20240301", "20240302");
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "TLocalCardConsumeService接口尚未实现！");
    }
}

} // namespace
} // namespace retailtest
