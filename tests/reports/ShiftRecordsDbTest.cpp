// The shift's records of each profile read through the service factories from the real local
// database: one shift with a row in every table, beside the same rows of the next shift, of
// another business day and of another branch; a read the profile catches fails into null and
// an incomplete total, one it does not catch reaches the caller.
#include "ShiftDbTest.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/CardExceptionTables.h"
#include "localdb/cards/CardUserLogFBDao.h"
#include "localdb/inout/OtherInoutFBDao.h"
#include "reports/shift/ShiftRecords.h"

#include <gtest/gtest.h>

namespace retailtest {
namespace {

const char kDay[] = "20240301";

class TRecordedProgress final : public reports::IShiftProgress
{
public:
    void StepLog(const std::string &line) override { Events += line + " "; }
    void StepPosition(int position) override { Events += std::to_string(position) + " "; }
    std::string Events;
};

class TAnyItem final : public reports::IItemLookup
{
public:
    bool HasItem(int) const override { return true; }
};

class ShiftRecordsDbTest : public ShiftDbTest
{
protected:
    void SetUp() override
    {
        ShiftDbTest::SetUp();
        // the shift, its neighbour, the same number a day before, and another branch
        Seed(7, 1, kDay, 1.0);
        Seed(7, 2, kDay, 100.0);
        Seed(7, 1, "20240229", 1000.0);
        Seed(8, 1, kDay, 10000.0);
        shift.BookCode = "1001";
        shift.BranchNum = 7;
        shift.ShiftTableNum = 1;
        shift.ShiftTableBizday = kDay;
    }
    //! One row of every table of the shift, its money `money` (the rows of other shifts carry
    //! other amounts, so a sum shows which were read).
    void Seed(int branch, int shiftNum, const std::string &bizday, double money)
    {
        const std::string key = SaleKey(branch, shiftNum, bizday);
        SeedSale(branch, shiftNum, bizday, money);

        auto deposit = Deposit(branch, shiftNum, bizday, "D" + key);
        deposit->DepositCash = money;
        localdb::CoCardDepositDao::Create(Session(), "Firebird")->Insert(*deposit);

        model::TReplaceCard replace;
        Stamp(replace, branch, shiftNum, bizday);
        replace.ReplaceCardFid = "R" + key;
        replace.ReplaceCardPaymentTypeName = "现金";
        replace.ReplaceCardMoney = money;
        localdb::CoReplaceCardDao::Create(Session(), "Firebird")->Insert(replace);

        model::TRelatCard renewal;
        Stamp(renewal, branch, shiftNum, bizday);
        renewal.RelatCardFid = "L" + key;
        renewal.RelatCardPaymentTypeName = "现金";
        renewal.RelatCardMoney = money;
        localdb::CoRelatCardDao::Create(Session(), "Firebird")->Insert(renewal);

        model::TOtherInout bill;
        bill.OtherInoutBillNo = "I" + key;
        bill.SystemBookCode = "1001";
        bill.BranchNum = branch;
        bill.OtherInoutFlag = true;
        bill.OtherInoutPaymentType = "现金";
        bill.OtherInoutMoney = money;
        bill.OtherInoutShiftTableNum = shiftNum;
        bill.OtherInoutBizday = bizday;
        localdb::CoOtherInoutDao::Create(Session(), "Firebird")->Insert(bill);

        model::TVipCardUserLog log;
        Stamp(log, branch, shiftNum, bizday);
        log.VipCardUserLogFid = "V" + key;
        log.VipCardUserType = "发卡";
        log.VipCardUserPayment = "现金";
        log.VipCardUserMoney = money;
        localdb::CoVipCardUserLogDao::Create(Session(), "Firebird")->Insert(log);
    }
    template <class T>
    static void Stamp(T &record, int branch, int shiftNum, const std::string &bizday)
    {
        record.SystemBookCode = "1001";
        record.BranchNum = branch;
        record.ShiftTableNum = shiftNum;
        record.ShiftTableBizday = bizday;
    }

    model::TShiftTable shift;
    TAnyItem items;
};

TEST_F(ShiftRecordsDbTest, EachProfileReadsTheShiftsOwnRowsInItsOrder)
{
    using P = reports::TShiftRecordsProfile;
    struct TCase
    {
        P Profile;
        const char *Events;
        bool PaidMembers;
        double Cash; // sales, deposit, renewal, replacement, other in/out, paid membership
    };
    const TCase cases[] = {
        {P::CloseScreen,
         "开始交班数据 10 20 统计营业数据 30 统计换卡数据 40 统计存款数据 50 统计续卡数据 60 "
         "统计其他收支 65 统计付费会员 70 统计卡售券 90 统计营业汇总数据 100 完成交班数据 ",
         true, 6},
        {P::Reprint, "", true, 6},
        {P::AutomaticClose, "10 20 30 40 50 60 70 90 100 ", false, 5},
    };
    for (const TCase &c : cases) {
        TRecordedProgress progress;
        reports::TShiftRecords records = reports::ReadShiftRecords(c.Profile, shift, false, &progress);
        auto totals = reports::BuildTotals(c.Profile, records, &items);
        reports::FinishShiftProgress(c.Profile, &progress);
        EXPECT_EQ(progress.Events, c.Events);
        ASSERT_NE(records.Orders, nullptr);
        ASSERT_EQ(records.Orders->Count(), 1);
        EXPECT_EQ((*records.Orders)[0]->OrderNo, "O7-1-20240301");
        for (int count : {records.Deposits->Count(), records.ReplaceCards->Count(),
                          records.Renewals->Count(), records.OtherInouts->Count()})
            EXPECT_EQ(count, 1);
        EXPECT_EQ(records.PaidMemberLogs != nullptr, c.PaidMembers);
        EXPECT_NE(records.CardCoupons, nullptr);
        EXPECT_EQ(records.CardCoupons->Count(), 0);
        EXPECT_DOUBLE_EQ(totals->CashTotal, c.Cash);
        EXPECT_FALSE(totals->RemoteReadFailed);
        EXPECT_EQ(totals->OrderCount, 1);
    }
    // the reprint reads whole orders with their items; the close screen asks for them
    auto reprint = reports::ReadShiftRecords(P::Reprint, shift);
    EXPECT_EQ((*reprint.Orders)[0]->OrderMachine, "T-1");
    EXPECT_TRUE(reprint.WithOrderDetail);
    EXPECT_FALSE(reports::ReadShiftRecords(P::CloseScreen, shift).WithOrderDetail);
    EXPECT_TRUE(reports::ReadShiftRecords(P::CloseScreen, shift, true).WithOrderDetail);

    // a type the shift never logged counts 0
    const reports::TIssuedAndRecycled cards = reports::IssuedAndRecycledCounts(shift);
    EXPECT_EQ(cards.Issued, 0);
    EXPECT_EQ(cards.Recycled, 0);
    const reports::TOperationLogSums logs = reports::OperationLogSums(shift);
    EXPECT_EQ(logs.DeleteCount, 0);
    EXPECT_DOUBLE_EQ(logs.CancelAmount, 0);
}

TEST_F(ShiftRecordsDbTest, ACaughtReadFailsIntoAnIncompleteTotalAnUncaughtOneRaises)
{
    using P = reports::TShiftRecordsProfile;
    Exec("DROP TABLE other_inout");
    for (P profile : {P::CloseScreen, P::AutomaticClose}) {
        reports::TShiftRecords records = reports::ReadShiftRecords(profile, shift);
        EXPECT_EQ(records.OtherInouts, nullptr);
        ASSERT_NE(records.Deposits, nullptr);
        EXPECT_TRUE(reports::BuildTotals(profile, records, &items)->RemoteReadFailed);
    }
    // the reprint catches only the coupons sold on cards
    EXPECT_ANY_THROW(reports::ReadShiftRecords(P::Reprint, shift));

    Exec("DROP TABLE replace_card");
    EXPECT_ANY_THROW(reports::ReadShiftRecords(P::CloseScreen, shift));
}

} // namespace
} // namespace retailtest
