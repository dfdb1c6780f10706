// Deposits and pending deposits on a real database: their numbers and dates, the shift check of
// the till's own branch, the shift and day finders, the unsent sum and the change wallet.
#include "CardTest.h"
#include "core/Exception.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/LocalCardDepositService.h"

namespace retailtest {
namespace {

using localdb::TCardDepositFBDao;

class CardDepositTest : public CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        service = std::make_unique<localdb::TLocalCardDepositService>(pool.get(), clock);
    }
    TCardDepositFBDao Dao() { return TCardDepositFBDao(Session(), "Firebird", clock); }
    long long Posted() { return Scalar("SELECT COUNT(*) FROM card_deposit"); }
    long long Pending() { return Scalar("SELECT COUNT(*) FROM tmp_card_deposit"); }
    //! The keys of shift `num` of branch 7 on 1 March 2024.
    static std::unique_ptr<model::TShiftTable> ShiftOf(int num)
    {
        auto shift = std::make_unique<model::TShiftTable>();
        shift->BookCode = "1001";
        shift->BranchNum = 7;
        shift->ShiftTableNum = num;
        shift->ShiftTableBizday = "20240301";
        return shift;
    }

    std::unique_ptr<localdb::TLocalCardDepositService> service;
};

TEST_F(CardDepositTest, PostedAndPendingDepositsAreNumberedAndDated)
{
    StoreShift(7, 1, "20240301");
    using Post = std::function<std::unique_ptr<model::TCardDeposit>(const model::TCardDeposit *)>;
    for (const auto &[name, post, rows] : std::vector<std::tuple<const char *, Post, std::function<long long()>>>{
             {"posted", [&](const model::TCardDeposit *d) { return service->DepositCenter(d); },
              [&] { return Posted(); }},
             {"pending", [&](const model::TCardDeposit *d) { return service->SaveTmpDeposit(d); },
              [&] { return Pending(); }}}) {
        SCOPED_TRACE(name);
        const std::string expected = "A" + localdb::TPKFBGenerator::PeekBizdayNo(
                                               Session(), "CARD_DEPOSIT", "1001", 7, "20240301");
        auto given = Deposit(7, 1, "20240301");
        given->DepositDate = core::TDateTime(0);
        auto numbered = post(given.get());
        EXPECT_EQ(numbered->DepositFid, expected);
        EXPECT_EQ(numbered->DepositDate, clock->Now()) << "a date of 0 becomes now";

        auto dated = Deposit(7, 1, "20240301", std::string("N-") + name);
        dated->DepositGiftedJson = " {\"赠送\": 5} ";
        auto kept = post(dated.get());
        EXPECT_EQ(kept->DepositFid, std::string("N-") + name) << "a set number is kept";
        EXPECT_EQ(kept->DepositDate, At("2024-03-01 09:05:00")) << "a set date is kept";
        EXPECT_THROW(post(dated.get()), std::exception) << "the same number twice";
        EXPECT_EQ(rows(), 2);
    }
    auto pending = service->FindTmpByShiftTable("1001", 7, "20240301", 1);
    ASSERT_EQ(pending->Count(), 2);
    EXPECT_EQ(pending->GetItems(1)->DepositGiftedJson, "{\"赠送\": 5}") << "read trimmed";
    EXPECT_EQ(Scalar("SELECT OCTET_LENGTH(deposit_gifed_json) FROM tmp_card_deposit WHERE "
                     "deposit_fid = 'N-pending'"),
              static_cast<long long>(std::string(" {\"赠送\": 5} ").size()))
        << "written as given";
    EXPECT_TRUE(service->CheckTmpDepositFid("N-posted"));
    EXPECT_FALSE(service->CheckTmpDepositFid("N-pending")) << "only pending, not yet posted";
    service->DeleteTmpDeposit("N-pending");
    EXPECT_EQ(Pending(), 1);
    EXPECT_FALSE(Dao().ExistsTmp("N-pending"));
}

TEST_F(CardDepositTest, OnlyTheTillsOwnBranchIsCheckedForAnOpenShift)
{
    StoreShift(7, 2, "20240301", /*closed=*/true);
    for (const auto &[name, shift] : std::vector<std::pair<const char *, int>>{
             {"a closed shift of this branch", 2}, {"a shift without its row", 9}}) {
        SCOPED_TRACE(name);
        auto d = Deposit(7, shift, "20240301");
        try {
            service->DepositCenter(d.get());
            ADD_FAILURE() << "posted";
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.Text(), "当前班次已关闭，不允许业务操作，请开启新的班次！");
        }
        EXPECT_THROW(service->SaveTmpDeposit(d.get()), core::Exception);
        EXPECT_EQ(Posted() + Pending(), 0) << "the refused deposit leaves no row";
    }
    auto elsewhere = Deposit(8, 5, "20240301");
    EXPECT_FALSE(service->DepositCenter(elsewhere.get())->DepositFid.empty())
        << "another branch's deposit skips the check";
    EXPECT_EQ(Posted(), 1);
}

TEST_F(CardDepositTest, FindersSumsAndWhatUpdateWrites)
{
    auto dao = Dao();
    StoreShift(7, 1, "20240301");
    EXPECT_DOUBLE_EQ(service->SumUnSynchDeposit("1001", 7), 0) << "no rows";
    auto open = Deposit(7, 1, "20240301", "D1");
    open->DepositOpenId = "open-1";
    open->DepositMachine = " T-1 ";
    dao.Insert(*open);
    auto sent = Deposit(7, 1, "20240301", "D2");
    sent->DepositSynchFlag = true;
    dao.Insert(*sent);
    auto orphan = Deposit(7, 3, "20240301", "D3"); // no shift row
    dao.Insert(*orphan);
    auto otherDay = Deposit(7, 1, "20240229", "D4");
    otherDay->DepositCustNum = 12;
    dao.Insert(*otherDay);

    EXPECT_EQ(service->FindByShiftTable("1001", 7, "20240301", 1)->Count(), 2)
        << "delivered and undelivered alike";
    EXPECT_EQ(dao.FindByShiftTable("1001", 7, "20240301", 1, true)->Count(), 1);
    EXPECT_DOUBLE_EQ(service->SumUnSynchDeposit("1001", 7), 100)
        << "D1 only: D2 is delivered, D3 has no shift row, D4's shift row is missing too";
    EXPECT_DOUBLE_EQ(service->SumUnSynchDeposit("1001", 8), 0);
    EXPECT_EQ(dao.FindByBizday("1001", At("2024-03-01 23:00:00"))->Count(), 3);
    EXPECT_EQ(dao.FindByCustNum(11)->Count(), 3) << "today's and the unsent";
    EXPECT_EQ(dao.FindByCustNum(12)->Count(), 1) << "unsent of another day";

    auto stored = dao.Read("D1");
    EXPECT_EQ(stored->DepositMachine, "T-1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_machine = ' T-1 '"), 1);
    stored->DepositOpenId = "open-2";
    stored->DepositMoney = 50;
    dao.Update(*stored);
    EXPECT_EQ(dao.Read("D1")->DepositOpenId, "open-1") << "Update keeps the open id";
    EXPECT_DOUBLE_EQ(dao.Read("D1")->DepositMoney, 50);

    stored->DepositSynchFlag = true;
    dao.UpdateSynchFlag(*stored);
    EXPECT_DOUBLE_EQ(service->SumUnSynchDeposit("1001", 7), 0);
    dao.ResetShiftSynchFlag(*ShiftOf(1));
    EXPECT_EQ(dao.FindByShiftTable("1001", 7, "20240301", 1, true)->Count(), 2);

    // SaveOrUpdate: a number without a row is inserted (numbered when empty), one with a row
    // updated
    auto fresh = Deposit(7, 1, "20240301");
    dao.SaveOrUpdate(*fresh);
    EXPECT_EQ(fresh->DepositFid.substr(0, 1), "A");
    EXPECT_TRUE(dao.Exists(fresh->DepositFid));
    fresh->DepositMemo = "改";
    dao.SaveOrUpdate(*fresh);
    EXPECT_EQ(dao.Read(fresh->DepositFid)->DepositMemo, "改");
    EXPECT_EQ(dao.FindAll()->Count(), 5);
}

TEST_F(CardDepositTest, UnsettledAmountAndChangeWallet)
{
    EXPECT_DOUBLE_EQ(service->SumUnSettlementDeposit("1001", 7), 0) << "no resource";
    Exec("INSERT INTO book_resource (system_book_code, book_resource_name, book_resource_param) "
         "VALUES ('1001', 'UN_SETTLEMENT_DEPOSIT', '1234.5')");
    EXPECT_DOUBLE_EQ(service->SumUnSettlementDeposit("1001", 7), 1234.5);
    Exec("UPDATE book_resource SET book_resource_param = '12.5' WHERE book_resource_name = "
         "'UN_SETTLEMENT_DEPOSIT'");
    EXPECT_DOUBLE_EQ(service->SumUnSettlementDeposit("1001", 7), 12.5);
    // Read as 0 it would lift the limit every deposit check compares with: refused instead.
    for (const char *unreadable : {"许多", "abc"}) {
        Exec(std::string("UPDATE book_resource SET book_resource_param = '") + unreadable
             + "' WHERE book_resource_name = 'UN_SETTLEMENT_DEPOSIT'");
        try {
            service->SumUnSettlementDeposit("1001", 7);
            ADD_FAILURE() << unreadable << " was read";
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), "未结算存款额度读取失败");
        }
    }
    EXPECT_NE(LogText().find("UN_SETTLEMENT_DEPOSIT"), std::string::npos);

    auto change = [&](const char *fid, bool sent) {
        model::TCardChange c;
        c.CardChangeFid = fid;
        c.SystemBookCode = "1001";
        c.BranchNum = 7;
        c.ShiftTableNum = 1;
        c.ShiftTableBizday = "20240301";
        c.CardChangeSynchFlag = sent;
        localdb::TCardChangeFBDao(Session(), "Firebird").Insert(c);
    };
    change("C1", false);
    change("C2", true);
    auto unsent = service->FindChangeByShiftTable("1001", 7, "20240301", 1);
    ASSERT_EQ(unsent->Count(), 1) << "only the movements still to upload";
    EXPECT_EQ(unsent->GetItems(0)->CardChangeFid, "C1");

    localdb::TCardChangeFBDao changes(Session(), "Firebird");
    unsent->GetItems(0)->CardChangeSynchFlag = true;
    changes.UpdateSynchFlag(*unsent->GetItems(0));
    EXPECT_EQ(service->FindChangeByShiftTable("1001", 7, "20240301", 1)->Count(), 0);
    changes.ResetShiftSynchFlag(*ShiftOf(1));
    EXPECT_EQ(service->FindChangeByShiftTable("1001", 7, "20240301", 1)->Count(), 2)
        << "the whole shift is to be delivered again";
    changes.UpdateSynchFlag(*unsent->GetItems(0));
    changes.ResetShiftSynchFlag(*ShiftOf(2));
    EXPECT_EQ(service->FindChangeByShiftTable("1001", 7, "20240301", 1)->Count(), 1)
        << "another shift's reset leaves this one";
}

} // namespace
} // namespace retailtest
