// The card user logs and the paid-member logs on a real database: the numbers and contexts
// Insert fills in, the texts written as they stand, 64-bit category and level, what Update
// leaves alone, and which logs of a shift are still to upload.
#include "RetailTest.h"
#include "localdb/cards/CardUserLogFBDao.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace retailtest {
namespace {

using localdb::TCardUserLogFBDao;
using localdb::TVipCardUserLogFBDao;

// Writes card user logs and paid-member logs through their DAOs, then compares the record, the raw
// column and the record read back. CardLog and VipLog build the input, and the fixture's Logs and
// VipLogs supply DAOs on the test's session. Card logs start without a number because Insert gives
// them one, while member logs bring their own. Blanks are put around many texts on purpose, since
// the two tables differ in which texts they trim and when. Tests change rows by SQL where a NULL
// column is needed.
std::unique_ptr<model::TCardUserLog> CardLog(const std::string &type)
{
    auto log = std::make_unique<model::TCardUserLog>();
    log->CardUserNum = 11;
    log->SystemBookCode = "1001";
    log->BranchNum = 7;
    log->CardUserLogType = type;
    log->CardUserLogOperator = " 收银员 ";
    log->CardUserLogTime = At("2024-03-01 09:10:11");
    log->CardUserLogBranchName = "七店";
    log->ShiftTableBizday = "20240301";
    log->ShiftTableNum = 1;
    log->CardUserRevokeMoney = 12.5;
    return log;
}

// The caller chooses the number, so tests can name the expected rows. `synchronised` is the mark
// that keeps a log out of the list still to upload.
std::unique_ptr<model::TVipCardUserLog> VipLog(const std::string &fid, const std::string &type,
                                               bool synchronised)
{
    auto log = std::make_unique<model::TVipCardUserLog>();
    log->VipCardUserLogFid = fid;
    log->SystemBookCode = "1001";
    log->BranchNum = 7;
    log->ShiftTableBizday = "20240301";
    log->ShiftTableNum = 1;
    log->VipCardUserDate = At("2024-03-01 09:00:00");
    log->VipCardUserType = type;
    log->VipCardUserPhone = "13800000000";
    log->VipCardUserMoney = 99;
    log->VipCardUserSyncFlag = synchronised;
    return log;
}

class CardUserLogTest : public RetailTest
{
protected:
    TCardUserLogFBDao Logs() { return TCardUserLogFBDao(Session(), "Firebird"); }
    TVipCardUserLogFBDao VipLogs() { return TVipCardUserLogFBDao(Session(), "Firebird"); }

    // Sorts the numbers so that a comparison does not depend on the order in which the finder
    // returns the rows.
    std::vector<std::string> Fids(const model::TVipCardUserLogArray &logs)
    {
        std::vector<std::string> fids;
        for (int i = 0; i < logs.Count(); ++i)
            fids.push_back(logs.GetItems(i)->VipCardUserLogFid);
        std::sort(fids.begin(), fids.end());
        return fids;
    }
};

TEST_F(CardUserLogTest, InsertNumbersTheLogAndKeepsItsContextAsItStands)
{
    auto dao = Logs();
    // Both logs have the same content, so a number derived from the content alone would collide;
    // the test expects two different ones.
    auto firstLog = CardLog("发卡");
    auto secondLog = CardLog("发卡");
    model::TCardUserLog &first = *firstLog;
    model::TCardUserLog &second = *secondLog;
    dao.Insert(first);
    dao.Insert(second);
    for (const model::TCardUserLog *log : {&first, &second}) {
        // The number made by Insert is 32 hexadecimal digits, and it is written back into the
        // caller's record. The cast below is needed because isxdigit is undefined for a negative
        // char.
        ASSERT_EQ(log->CardUserLogFid.size(), 32u);
        for (char c : log->CardUserLogFid)
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << log->CardUserLogFid;
        EXPECT_EQ(log->CardUserLogContext, " ") << "an empty context is a blank, in the record too";
    }
    EXPECT_NE(first.CardUserLogFid, second.CardUserLogFid);

    auto stored = dao.Read(first.CardUserLogFid);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->CardUserLogOperator, "收银员");
    EXPECT_EQ(stored->CardUserLogTime, At("2024-03-01 09:10:11"));
    EXPECT_DOUBLE_EQ(stored->CardUserRevokeMoney, 12.5);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_user_log WHERE card_user_log_context = ' '"), 2);

    auto indentedLog = CardLog("回收");
    model::TCardUserLog &indented = *indentedLog;
    indented.CardUserLogFid = "LOG-1";
    // The leading blanks and the closing line break would be lost if the context were trimmed. The
    // SQL below spells the line break as ASCII_CHAR(10) to compare the whole text.
    indented.CardUserLogContext = "  原卡 P7\n";
    dao.Insert(indented);
    EXPECT_EQ(indented.CardUserLogFid, "LOG-1") << "a given number is kept";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_user_log WHERE card_user_log_fid = 'LOG-1' AND "
                     "card_user_log_context = '  原卡 P7' || ASCII_CHAR(10)"),
              1)
        << "the context is written untrimmed";
    EXPECT_THROW(dao.Insert(indented), std::exception) << "the same number twice";

    // Two logs were issued and one was a return. The rejected second insert of LOG-1 must not add
    // to the count of 回收, which stays 1.
    EXPECT_EQ(dao.CountByShiftAndType("1001", 7, "20240301", 1, "发卡"), 2);
    EXPECT_EQ(dao.CountByShiftAndType("1001", 7, "20240301", 1, "回收"), 1);
    EXPECT_EQ(dao.CountByShiftAndType("1001", 7, "20240301", 1, "换卡"), 0) << "never logged";
    EXPECT_EQ(dao.CountByShiftAndType("1001", 7, "20240301", 2, "发卡"), 0) << "another shift";

    dao.Delete(first);
    EXPECT_EQ(dao.Read(first.CardUserLogFid), nullptr);
    EXPECT_EQ(dao.CountByShiftAndType("1001", 7, "20240301", 1, "发卡"), 1);
}

TEST_F(CardUserLogTest, VipLogKeepsItsTextsAndBigLevelsAndUpdateLeavesTheSaleDates)
{
    auto dao = VipLogs();
    auto log = VipLog("V1", "升级", false);
    // The blanks put around these texts tell the two rules apart: seven columns keep them in the
    // database, while the member's name is stored without them.
    log->VipCardUserPrintNum = " P7 ";
    log->VipCardUserOperator = " 收银员 ";
    log->VipCardUserRefBill = " B-1 ";
    log->VipCardUserMemo = " 备注 ";
    log->VipCardUserPayment = " 现金 ";
    log->VipCardUserLevelName = " 金卡会员 ";
    log->VipCardUserPayNo = " PAY9 ";
    log->VipCardUserName = " 张三 ";
    // Both values lie beyond the 32-bit limit of 2147483647. The level is 4294967301, and cutting
    // it to 32 bits would leave 5, so a narrowing on writing or reading shows up as a wrong
    // number.
    log->VipCardUserCategory = 6000000000LL;
    log->VipCardUserLevel = (1LL << 32) + 5;
    log->VipCardUserBirthday = At("1990-05-06 00:00:00");
    log->VipCardUserOldDate = At("2024-02-01 00:00:00");
    log->VipCardUserValidDate = At("2025-02-01 00:00:00");
    log->AccountBankNum = 3;
    dao.Insert(*log);

    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM vip_card_user_log WHERE vip_card_user_print_num = ' P7 ' "
                     "AND vip_card_user_operator = ' 收银员 ' AND vip_card_user_ref_bill = ' B-1 ' "
                     "AND vip_card_user_memo = ' 备注 ' AND vip_card_user_payment = ' 现金 ' AND "
                     "vip_card_user_level_name = ' 金卡会员 ' AND vip_card_user_pay_no = ' PAY9 ' "
                     "AND vip_card_user_name = '张三'"),
              1)
        << "seven texts written as they stand, the others trimmed";
    auto stored = dao.Read("V1");
    ASSERT_NE(stored, nullptr);
    // Of the texts stored with blanks, the level name also keeps them on reading, whereas the
    // printed number comes back trimmed.
    EXPECT_EQ(stored->VipCardUserLevelName, " 金卡会员 ") << "the level name is read as it stands";
    EXPECT_EQ(stored->VipCardUserPrintNum, "P7") << "the others are read trimmed";
    EXPECT_EQ(stored->VipCardUserCategory, 6000000000LL);
    EXPECT_EQ(stored->VipCardUserLevel, (1LL << 32) + 5);
    EXPECT_EQ(stored->VipCardUserBirthday, At("1990-05-06 00:00:00"));
    EXPECT_EQ(stored->VipCardUserValidDate, At("2025-02-01 00:00:00"));

    // Five fields are changed before one Update. The level name, the valid date and the old date
    // have to stay as inserted; the money and the level have to change. Code that needs to alter
    // those first three cannot rely on Update.
    stored->VipCardUserLevelName = "银卡会员";
    stored->VipCardUserValidDate = At("2030-01-01 00:00:00");
    stored->VipCardUserOldDate = At("2029-01-01 00:00:00");
    stored->VipCardUserMoney = 120;
    stored->VipCardUserLevel = 0;
    dao.Update(*stored);
    auto updated = dao.Read("V1");
    EXPECT_EQ(updated->VipCardUserLevelName, " 金卡会员 ");
    EXPECT_EQ(updated->VipCardUserValidDate, At("2025-02-01 00:00:00"));
    EXPECT_EQ(updated->VipCardUserOldDate, At("2024-02-01 00:00:00"));
    EXPECT_DOUBLE_EQ(updated->VipCardUserMoney, 120);
    EXPECT_EQ(updated->VipCardUserLevel, 0);

    // The column is cleared by SQL to get a row without a category, which the DAO must read as 0
    // and not refuse.
    Exec("UPDATE vip_card_user_log SET vip_card_user_category = NULL WHERE vip_card_user_log_fid = 'V1'");
    EXPECT_EQ(dao.Read("V1")->VipCardUserCategory, 0) << "a missing category reads 0";
    EXPECT_TRUE(dao.Exists("V1"));
    EXPECT_FALSE(dao.Exists("V2"));
}

TEST_F(CardUserLogTest, OnlyUnsentLogsOfTheShiftAreToUploadAndCountCardPurchasesNever)
{
    auto dao = VipLogs();
    // Among the five logs V1 alone meets all the conditions for upload. V2 is a count-card
    // purchase, V3 is already delivered, V4 loses its flag below and V5 belongs to shift 2.
    dao.Insert(*VipLog("V1", "续卡", false));
    dao.Insert(*VipLog("V2", "次卡购买", false));
    dao.Insert(*VipLog("V3", "升级", true));
    dao.Insert(*VipLog("V4", "退款", false));
    auto other = VipLog("V5", "续卡", false);
    other->ShiftTableNum = 2;
    dao.Insert(*other);
    // A NULL flag counts as neither sent nor unsent: in SQL a comparison with NULL is not true, so
    // the row drops out of the upload list but still appears among all logs of the shift.
    Exec("UPDATE vip_card_user_log SET vip_card_user_sync_flag = NULL WHERE vip_card_user_log_fid = 'V4'");

    // The last argument chooses between all logs of the shift and those still to upload. Without
    // the restriction even the delivered V3 is returned, and V5 alone is missing.
    EXPECT_EQ(Fids(*dao.FindByShiftTable("1001", 7, "20240301", 1, false)),
              (std::vector<std::string>{"V1", "V2", "V3", "V4"}));
    EXPECT_EQ(Fids(*dao.FindByShiftTable("1001", 7, "20240301", 1, true)),
              (std::vector<std::string>{"V1"}))
        << "not the count-card purchase, the delivered log or the row older than the flag";

    auto delivered = dao.Read("V1");
    delivered->VipCardUserSyncFlag = true;
    // Stores the mark for the record passed in. V1 was the last log waiting, so the upload list is
    // empty afterwards.
    dao.UpdateSyncFlag(*delivered);
    EXPECT_EQ(dao.FindByShiftTable("1001", 7, "20240301", 1, true)->Count(), 0);
    EXPECT_TRUE(dao.Read("V1")->VipCardUserSyncFlag);
}

} // namespace
} // namespace retailtest
