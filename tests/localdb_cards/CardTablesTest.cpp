// The card tables on a real database: how card users, abnormal cards, replacements, renewals,
// deposits, card changes and point consumptions are bound and found.
#include "CardTestSupport.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/CardExceptionTables.h"
#include "localdb/cards/CardUserFBDao.h"
#include "localdb/cards/ConsumePointFBDao.h"

namespace cardtest {
namespace {

// Exercises the card DAOs by building records in code, writing them through a DAO on the fixture's
// session and reading them back two ways. Reading through the DAO shows what callers get, while
// Text and Scalar run raw SQL to show what the column really holds; the two differ where a value
// is trimmed on reading but not on writing. Expected counts and the SQL without a WHERE clause
// rely on the tables holding just the rows that the test itself inserted. Steps within a test
// build on each other, so moving an insert or a delete changes the numbers expected further down.
class CardTablesTest : public CardTest
{
protected:
    localdb::TCardUserFBDao Users() { return localdb::TCardUserFBDao(Session(), "Firebird"); }
};

TEST_F(CardTablesTest, ACardUserRoundTripsTrimmedWithItsStateAndFlags)
{
    // Blanks surround the name and one sits inside it. Trimming has to drop the outer ones and
    // keep the inner one, so the name reads back as two parts with a single blank between them.
    auto user = MakeCardUser(41, "  王 小明 ");
    // Zero is a real date here, 1899-12-30, and not a missing one. The raw SELECT below proves
    // that a date is stored, which reading back 0 alone would not, since a NULL might read the
    // same.
    user->CardUserBirth = core::TDateTime(0);
    user->CardUserTotalCash = 12.3456;
    user->CardUserLocked = true;
    // The apostrophe would end a string literal if the text were pasted into the SQL, so this
    // value also checks that it is passed intact.
    user->CardUserTips = " it's ";
    user->CardUserInitTime = At("2024-03-01 09:10:11");
    Users().Insert(*user);

    auto read = Users().Read(41);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CardUserCustName, "王 小明");
    EXPECT_EQ(read->CardUserTips, "it's");
    EXPECT_EQ(read->CardUserPassword, "pw-secret-41") << "stored as the server sent it";
    EXPECT_EQ(read->CardUserBirth, core::TDateTime(0)) << "1899-12-30 reads back as 0";
    EXPECT_EQ(Text("SELECT CAST(card_user_birth AS VARCHAR(20)) FROM card_user"), "1899-12-30");
    EXPECT_DOUBLE_EQ(read->CardUserTotalCash, 12.3456);
    EXPECT_TRUE(read->CardUserLocked);
    EXPECT_FALSE(read->CardUserFlag);
    EXPECT_EQ(read->CardUserInitTime, At("2024-03-01 09:10:11"));
    ASSERT_NE(read->PeekCardUserState(), nullptr);
    EXPECT_EQ(read->PeekCardUserState()->Code, 3);
    EXPECT_EQ(read->PeekCardUserState()->Name, "初始化|启用");
    // True is stored as -1, not 1. SQL written by hand against this column has to compare with -1
    // or with "not 0".
    EXPECT_EQ(Scalar("SELECT card_user_locked FROM card_user"), -1);

    EXPECT_TRUE(Users().Exists(41));
    EXPECT_FALSE(Users().Exists(42));
    EXPECT_EQ(Users().Read(42), nullptr);
    read->CardUserPhone = "139";
    // Row 41 exists, so this call has to take the update path; a second insert would collide with
    // the stored number.
    Users().SaveOrUpdate(*read);
    EXPECT_EQ(Users().Read(41)->CardUserPhone, "139");
    Users().Delete(*read);
    // Refresh works on the owning pointer so that it can replace or clear the record. After the
    // move `read` is null and must not be used again; with the row deleted, Refresh leaves `gone`
    // null.
    std::unique_ptr<model::TCardUser> gone = std::move(read);
    Users().Refresh(gone);
    EXPECT_EQ(gone, nullptr);
}

TEST_F(CardTablesTest, CardUserFindersBindTheirArgumentsAsGiven)
{
    auto dao = Users();
    // Three users belong to book 1001 and one to 2002, and shops 7 and 8 both occur within 1001.
    // Each finder below therefore has at least one row that it must leave out.
    for (auto &[num, name, book, shop] :
         std::vector<std::tuple<int, std::string, std::string, int>>{
             {1, "O'Brien", "1001", 7}, {2, "李四", "1001", 8}, {3, "李四光", "1001", 7},
             {4, "别的账套", "2002", 7}}) {
        auto user = MakeCardUser(num, name);
        user->SystemBookCode = book;
        user->CardUserEnrollShop = shop;
        // Adding an integer to a TDateTime adds whole days, so users 1 to 4 are last edited on 2
        // to 5 February. The newest edit of all belongs to book 2002.
        user->CardUserLastEditTime = At("2024-02-01 10:00:00") + num;
        dao.Insert(*user);
    }
    // One name search in book 1001: the text looked for, whether the whole name must match, and
    // how many users are expected.
    struct Case
    {
        const char *name;
        bool exact;
        int found;
    };
    // An empty text matches all three users of the book. A partial search for 李四 also finds 李四光,
    // while an exact one does not. The lone quote finds O'Brien, so it is treated as data. The
    // last case expects nothing although Firebird's plain = ignores trailing blanks; a finder that
    // relied on = alone would return one user here.
    for (const Case &c : {Case{"", false, 3}, Case{"李四", false, 2}, Case{"李四", true, 1},
                          Case{"O'Brien", true, 1}, Case{"'", false, 1}, Case{"李四 ", true, 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dao.FindByName("1001", c.name, c.exact)->Count(), c.found);
    }
    EXPECT_EQ(dao.FindByPrintedNum("1001", "P1")->Count(), 1);
    EXPECT_EQ(dao.FindByPrintedNum("1001", "P1 ")->Count(), 0) << "a trailing blank finds nothing";
    // MakeCardUser appends the number to 1380000, so this is the phone of user 2. The same phone
    // under book 2002 finds nothing, because the search is limited to one book.
    EXPECT_EQ(dao.FindByPhone("1001", "13800002")->Count(), 1);
    EXPECT_EQ(dao.FindByPhone("2002", "13800002")->Count(), 0);
    EXPECT_EQ(dao.CountByBook("1001"), 3);
    // Book codes follow the same rule as names and printed numbers: a trailing blank makes a
    // different code, and the argument is not trimmed for the caller.
    EXPECT_EQ(dao.CountByBook("1001 "), 0);

    // Shop 0 lifts the shop limit but not the book limit. The answer is user 3's 4 February and
    // not user 4's 5 February, which belongs to book 2002.
    EXPECT_EQ(dao.FindMaxLastEditTime("1001", 0), At("2024-02-04 10:00:00")) << "every shop";
    EXPECT_EQ(dao.FindMaxLastEditTime("1001", 8), At("2024-02-03 10:00:00"));
    // A book without users gives the zero date, not an error, so a caller has to treat 0 as
    // "nothing stored yet".
    EXPECT_EQ(dao.FindMaxLastEditTime("3003", 0), core::TDateTime(0));

    // Both ends of the range are included. The search takes no book, so the wide range on the next
    // line returns all four users, the one of 2002 among them, and a reversed range gives an empty
    // set.
    EXPECT_EQ(dao.FindNumsInRange(2, 3), (localdb::TCardUserNumSet{2, 3}));
    EXPECT_EQ(dao.FindNumsInRange(0, 100).size(), 4u);
    EXPECT_TRUE(dao.FindNumsInRange(3, 2).empty());
}

TEST_F(CardTablesTest, AbnormalCardsAreKeyedByBothNumbersAndTheCardUser)
{
    localdb::TCardUserExceptionFBDao dao(Session(), "Firebird");
    // Builds an abnormal-card row in which nothing but the three key values varies, so a lookup
    // that finds the wrong row can be blamed on the key alone.
    auto row = [](const std::string &physical, const std::string &printed, int user) {
        auto e = std::make_unique<model::TCardUserException>();
        e->ExceptionCardPhysicalNum = physical;
        e->ExceptionCardPrintedNum = printed;
        e->ExceptionCardUserNum = user;
        e->ExceptionCardUserName = "张三";
        e->ExceptionMessage = "挂失卡";
        e->ExceptionCardUserLocked = true;
        e->GetExceptionCardUserState()->Code = 4;
        e->GetExceptionCardUserState()->Name = "挂失";
        e->ExceptionCardUserBookCode = "1001";
        return e;
    };
    // Card user 1 gets two rows and card user 2 gets one, so that the delete by card user further
    // down has several rows to remove and one to spare.
    dao.Insert(*row("PH1", "P1", 1));
    dao.Insert(*row("PH1b", "P1b", 1));
    dao.Insert(*row("PH2", "P2", 2));
    EXPECT_ANY_THROW(dao.Insert(*row("PH1", "P1", 1))) << "the three key values exist";

    auto read = dao.Read("PH1", "P1", 1);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->ExceptionCardUserLocked);
    EXPECT_EQ(read->PeekExceptionCardUserState()->Name, "挂失");
    // PH1 and P1b are both stored, but on different rows. Reading by the pair has to return null,
    // which would fail if one of the numbers were left out of the lookup.
    EXPECT_EQ(dao.Read("PH1", "P1b", 1), nullptr) << "another printed number is another row";
    EXPECT_EQ(dao.Read("PH1", "P1", 2), nullptr);
    EXPECT_TRUE(dao.Exists("PH1b", "P1b", 1));

    // Needs the card user alone and clears both of his rows, whatever their card numbers are.
    dao.DeleteByCardUserNum(1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_user_exception WHERE exception_card_user_num = 1"), 0);
    EXPECT_EQ(dao.FindAll()->Count(), 1) << "the other card user's row stays";
}

TEST_F(CardTablesTest, ReplacementsAreNeverOverwrittenAndTheNewestIsFound)
{
    localdb::TReplaceCardFBDao dao(Session(), "Firebird");
    // On an empty table the newest time is the zero date and the last replacement is null; neither
    // call throws.
    EXPECT_EQ(dao.FindMaxOperateTime("1001"), core::TDateTime(0));
    EXPECT_EQ(dao.FindLastByCustNum(5), nullptr);

    auto first = MakeReplacement("R1", 5, "2024-03-01 10:00:00");
    auto later = MakeReplacement("R2", 5, "2024-03-02 10:00:00");
    auto other = MakeReplacement("R3", 6, "2024-03-03 10:00:00");
    other->ShiftTableNum = 2;
    // The later replacement goes in first, so taking the row inserted last would give R1 instead
    // of R2. R3 is newer still but belongs to card user 6, so it must not be returned for card
    // user 5.
    dao.Insert(*later);
    dao.Insert(*first);
    dao.Insert(*other);

    auto last = dao.FindLastByCustNum(5);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->ReplaceCardFid, "R2");
    EXPECT_EQ(last->ReplaceCardPayNo, "PAY-R2");
    EXPECT_EQ(last->ReplaceCardNewDeadline, At("2027-01-01 00:00:00"));

    // Reuses the number R1 with another card user and a memo. SaveIfAbsent decides by the number
    // alone, so none of these values may reach the stored row.
    auto changed = MakeReplacement("R1", 9, "2024-04-01 10:00:00");
    changed->ReplaceCardMemo = "改过";
    dao.SaveIfAbsent(*changed);
    EXPECT_EQ(dao.Read("R1")->ReplaceCardCustNum, 5) << "the stored row is left as it was";
    // R4 is not stored yet, so the same call inserts it this time. Its operate time then becomes
    // the newest of the book.
    dao.SaveIfAbsent(*MakeReplacement("R4", 9, "2024-04-01 10:00:00"));

    EXPECT_EQ(dao.FindAllFids(), (localdb::TReplaceCardFidSet{"R1", "R2", "R3", "R4"}));
    EXPECT_EQ(dao.FindMaxOperateTime("1001"), At("2024-04-01 10:00:00"));
    // R1, R2 and R4 are found, and R3 is missing because it was moved to shift 2. The stored
    // business day decides, not the operate time: R4 was operated on 1 April but carries 20240301.
    EXPECT_EQ(dao.FindByShiftTable("1001", 7, "20240301", 1)->Count(), 3);
    EXPECT_EQ(dao.FindAll()->Count(), 4);
}

TEST_F(CardTablesTest, RenewalsOfAShiftAreFoundWithTheDayTrimmed)
{
    localdb::TRelatCardFBDao dao(Session(), "Firebird");
    model::TRelatCard r;
    r.RelatCardFid = "RC1";
    r.SystemBookCode = "1001";
    r.BranchNum = 7;
    r.ShiftTableNum = 1;
    r.ShiftTableBizday = "20240301";
    r.RelatCardCustNum = 5;
    r.RelatCardPrintedNum = "P5";
    r.RelatCardPhysicalNum = "PH5";
    r.RelatCardOldDeadline = At("2024-01-01 00:00:00");
    r.RelatCardNewDeadline = At("2025-01-01 00:00:00");
    r.RelatCardOperator = "店长";
    r.RelatCardPaymentTypeName = "现金";
    r.RelatCardOperateTime = At("2024-03-01 11:00:00");
    r.RelatCardBranchName = "七店";
    r.RelatCardCustName = "张三";
    r.RelatCardMachine = "T-1";
    r.RelatCardPayNo = "PN1";
    dao.Insert(r);
    // The row was stored with a clean day, so the blanks have to be removed from the argument for
    // it to match.
    auto found = dao.FindByShiftTable("1001", 7, " 20240301 ", 1);
    ASSERT_EQ(found->Count(), 1);
    EXPECT_EQ(found->GetItems(0)->RelatCardMachine, "T-1");
    EXPECT_EQ(found->GetItems(0)->RelatCardPayNo, "PN1");
    r.RelatCardMemo = "续卡";
    // Goes by the same RelatCardFid, so the record that was inserted can be changed and passed
    // again.
    dao.Update(r);
    EXPECT_EQ(dao.Read("RC1")->RelatCardMemo, "续卡");
}

TEST_F(CardTablesTest, DepositsAreNumberedAndCardChangesKeepTheCallersNumber)
{
    localdb::TCardDepositFBDao deposits(Session(), "Firebird");
    model::TCardDeposit d;
    d.SystemBookCode = "1001";
    d.BranchNum = 7;
    d.ShiftTableNum = 1;
    d.ShiftTableBizday = "20240301";
    d.DepositCustNum = 5;
    // The blanks here and on the machine name separate two rules: the printed number is trimmed on
    // writing, the machine name not until it is read.
    d.DepositPrintedNum = " P5 ";
    d.DepositType = "存款";
    d.DepositMoney = 100;
    d.DepositDate = At("2024-03-01 09:00:00");
    d.DepositOperator = "收银员";
    d.DepositPaymentTypeName = "现金";
    d.DepositPhysicalNum = "PH5";
    d.DepositCustName = "张三";
    d.DepositBranchName = "七店";
    d.DepositMachine = " T-1 ";
    // Peeking shows the next number without using it up, and it has to happen before the insert,
    // which takes that number. Deposits put an A in front of it.
    const std::string next = "A" + localdb::TPKFBGenerator::PeekBizdayNo(Session(), "CARD_DEPOSIT",
                                                                         "1001", 7, "20240301");
    deposits.Insert(d);
    EXPECT_EQ(d.DepositFid, next) << "written back into the record";
    EXPECT_EQ(Text("SELECT deposit_printed_num FROM card_deposit"), "P5");
    EXPECT_EQ(Text("SELECT deposit_machine FROM card_deposit"), " T-1 ") << "written as it is";
    auto read = deposits.Read(next);
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->DepositMoney, 100);
    EXPECT_EQ(read->DepositMachine, "T-1");
    EXPECT_FALSE(read->DepositGifted);
    // The first insert left the number in the record. A filled number is kept and not replaced by
    // a new one, so inserting the same record again runs into the existing key.
    EXPECT_ANY_THROW(deposits.Insert(d)) << "the number exists";

    localdb::TCardChangeFBDao changes(Session(), "Firebird");
    model::TCardChange c;
    // Card changes are not numbered by the DAO: the caller's number is stored, merely trimmed. The
    // type and the machine name are trimmed on writing too, unlike the machine name of a deposit.
    c.CardChangeFid = " CH-1 ";
    c.CardUserNum = 5;
    c.SystemBookCode = "1001";
    c.CardChangeType = " 找零 ";
    c.CardChangeMoney = 1.5;
    c.CardChangeMachine = " T-1 ";
    changes.Insert(c);
    EXPECT_EQ(Text("SELECT card_change_fid || '|' || card_change_type || '|' || card_change_machine "
                   "FROM card_change"),
              "CH-1|找零|T-1");
}

TEST_F(CardTablesTest, PointConsumptionsKeepWideGradesAndTrimOnlyTheirFirstColumns)
{
    localdb::TConsumePointFBDao dao(Session(), "Firebird");
    model::TConsumePoint p;
    p.SystemBookCode = "1001";
    p.BranchNum = 7;
    p.ShiftTableNum = 1;
    p.ShiftTableBizday = "20240301";
    p.ConsumePointCustNum = 5;
    // Blanks are put on the printed number, the bill reference and the item name. The first two
    // are stored trimmed; the item name keeps its blanks in the column and loses them on reading,
    // so comparing it in SQL needs the blanks.
    p.ConsumePointPrintedNum = " P5 ";
    p.ConsumePointPhysicalNum = "PH5";
    p.ConsumePointDate = At("2024-03-01 09:00:00");
    p.ConsumePointPoint = 100;
    p.ConsumePointOperator = "收银员";
    p.ConsumePointBranchName = "七店";
    p.ConsumePointCustName = "张三";
    p.ConsumePointRefBillNo = " R1 ";
    p.ConsumePointItemName = " 毛巾 ";
    p.ConsumePointItemGradeNum = 2000000000; // the record holds an Integer, the column 64 bits
    // Peeked before the insert for the same reason as with deposits, but the number is used here
    // without a letter in front.
    const std::string next = localdb::TPKFBGenerator::PeekBizdayNo(Session(), "CONSUME_POINT",
                                                                   "1001", 7, "20240301");
    dao.Insert(p);
    EXPECT_EQ(p.ConsumePointFid, next) << "no prefix";
    EXPECT_EQ(Text("SELECT consume_point_printed_num || '|' || consume_point_ref_bill_no || '|' || "
                   "consume_point_item_name FROM consume_point"),
              "P5|R1| 毛巾 ");
    auto read = dao.Read(p.ConsumePointFid);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ConsumePointItemGradeNum, 2000000000);
    EXPECT_EQ(read->ConsumePointItemName, "毛巾");
    EXPECT_EQ(dao.FindByShiftTable("1001", 7, "20240301", 1)->Count(), 1);
    // The day is passed as a date here, not as the yyyymmdd text that the shift finder takes. The
    // next day finds nothing, so the search covers a single day.
    EXPECT_EQ(dao.FindByBizday("1001", At("2024-03-01 00:00:00"))->Count(), 1);
    EXPECT_EQ(dao.FindByBizday("1001", At("2024-03-02 00:00:00"))->Count(), 0);
}

} // namespace
} // namespace cardtest
