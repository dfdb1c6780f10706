// The cashier operation log on the real database: the insert's id and binding rules, and the
// sums of a shift per type through the local payment service.
#include "RetailTest.h"
#include "localdb/DaoEngine.h"
#include "localdb/payments/LocalPaymentService.h"
#include "localdb/payments/RetailPosLogFBDao.h"

#include <gtest/gtest.h>

namespace retailtest {
namespace {

class RetailPosLogTest : public RetailTest
{
protected:
    void Log(const std::string &type, double money, int shiftNum, const std::string &bizday = "20240301",
             const std::string &id = {})
    {
        model::TRetailPosLog log;
        log.RetailPosLogId = id;
        log.SystemBookCode = "1001";
        log.BranchNum = 7;
        log.RetailPosLogBizday = bizday;
        log.RetailPosLogShiftNum = shiftNum;
        log.RetailPosLogType = type;
        log.RetailPosLogMoney = money;
        log.RetailPosLogOperator = " 收银员 ";
        log.RetailPosLogMachine = " 收银机1 ";
        log.RetailPosLogTime = core::StrToDateTime("2024-03-01 09:31:02");
        service.SaveRetailPosLog(&log);
        EXPECT_EQ(log.RetailPosLogId, id) << "the caller's record stays as it was";
    }

    localdb::TLocalPaymentService service;
};

TEST_F(RetailPosLogTest, ShiftSumsPerTypeAndTheRowsAsStored)
{
    Log("删除", 12.5, 1);
    Log("删除", 2.5, 1);
    Log("整单取消", 30, 1);
    Log("删除", 100, 2);              // the next shift
    Log("删除", 100, 1, "20240229");  // same number, the day before

    model::TShiftTable shift;
    shift.BookCode = "1001";
    shift.BranchNum = 7;
    shift.ShiftTableNum = 1;
    shift.ShiftTableBizday = "20240301";
    struct TCase
    {
        const char *Type;
        int Count;
        double Money;
    };
    for (const TCase &c : {TCase{"删除", 2, 15}, TCase{"整单取消", 1, 30}, TCase{"", 3, 45},
                           TCase{"打开钱箱", 0, 0}}) {
        auto sum = service.SumShiftPosLogs(&shift, c.Type);
        EXPECT_EQ(sum->RetailPosLogItemNum, c.Count) << c.Type;
        EXPECT_DOUBLE_EQ(sum->RetailPosLogMoney, c.Money) << c.Type;
        EXPECT_EQ(sum->RetailPosLogType, "");
    }

    // a new id of 32 hex digits; the operator trimmed, the machine as given
    int rows = 0;
    localdb::ForEachRow(Session(),
                        "SELECT retail_pos_log_id, retail_pos_log_operator, retail_pos_log_machine "
                        "FROM retail_pos_log",
                        {}, [&](const soci::row &row) {
                            const std::string id = localdb::TrimBlanks(row.get<std::string>(0));
                            EXPECT_EQ(id.size(), 32u);
                            EXPECT_EQ(id.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos);
                            EXPECT_EQ(row.get<std::string>(1), "收银员");
                            EXPECT_EQ(row.get<std::string>(2), " 收银机1 ");
                            ++rows;
                        });
    EXPECT_EQ(rows, 5);

    // a given id is kept, and a second row under it is refused whole
    Log("打开钱箱", 0, 1, "20240301", "ID-1");
    EXPECT_ANY_THROW(Log("打开钱箱", 0, 1, "20240301", "ID-1"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM retail_pos_log WHERE retail_pos_log_id = 'ID-1'"), 1);
    EXPECT_EQ(localdb::CoRetailPosLogDao::Create(Session(), "MSSQL"), nullptr);
}

} // namespace
} // namespace retailtest
