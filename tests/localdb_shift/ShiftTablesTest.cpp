// The summary and payment-total tables: numbering, encodings, the shift lists and the totals
// of a shift.
#include "ShiftTest.h"

namespace shifttest {
namespace {

class ShiftTablesTest : public ShiftTest
{
};

TEST_F(ShiftTablesTest, SummaryNumbersEncodingsAndUpdates)
{
    const model::TShiftTable &shift = AddShift("20240105", 1);
    const model::TShiftTable &other = AddShift("20240106", 2);
    auto dao = Summaries();

    // Insert writes the number it assigns into the object passed in, so the line is held by a
    // non-const reference and checked afterwards.
    model::TShiftTableSummary &first = Summary(shift, 0, 0, 12.3456, "  张三  ");
    dao->Insert(first);
    EXPECT_EQ(first.ShiftTableSummaryNum, 1) << "the first summary of an empty table";

    // rows 1, 2 and 7 present, of any shift: the next one gets 8
    dao->Save(Summary(other, 2, 3, 1));
    dao->Save(Summary(other, 7, 3, 1));
    model::TShiftTableSummary &next = Summary(shift, 0, 5, 20);
    // The number is the highest in the whole table plus one, 7 + 1. Counting rows would give 4,
    // and looking at this shift alone would give 2.
    EXPECT_EQ(dao->Insert(next).ShiftTableSummaryNum, 8);
    EXPECT_EQ(next.ShiftTableSummaryNum, 8);

    // account 0 is stored NULL and reads back 0; money keeps four decimals; cashier trimmed
    EXPECT_EQ(Count("shift_table_summary", "account_bank_num IS NULL"), 1);
    // The blanks around book and day are trimmed before the lookup, so the row is found all the
    // same.
    auto read = dao->Read(" 1001 ", 7, 1, "20240105 ", 1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->AccountBankNum, 0);
    EXPECT_DOUBLE_EQ(read->ShiftTableSummaryMoney, 12.3456);
    EXPECT_EQ(read->ShiftTableSummaryCashier, "张三");
    EXPECT_FALSE(read->ShiftTableSummarySyncFlag);
    EXPECT_TRUE(dao->Exists("1001", 7, 1, "20240105", 8));
    // Number 2 is in the table but belongs to the other shift: a summary is found by its full key,
    // not by its number.
    EXPECT_FALSE(dao->Exists("1001", 7, 1, "20240105", 2));
    EXPECT_FALSE(dao->Read("1001", 7, 1, "20240105", 2));

    // SaveOrUpdate of a stored key changes account, money, flag and cashier only
    model::TShiftTableSummary &changed = Summary(shift, 8, 9, 99.5, "李四");
    changed.ShiftTableSummarySyncFlag = true;
    changed.TotalPaymentCount = 4; // not a column
    dao->SaveOrUpdate(changed);
    auto updated = dao->Read("1001", 7, 1, "20240105", 8);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->AccountBankNum, 9);
    EXPECT_DOUBLE_EQ(updated->ShiftTableSummaryMoney, 99.5);
    EXPECT_TRUE(updated->ShiftTableSummarySyncFlag);
    EXPECT_EQ(updated->ShiftTableSummaryCashier, "李四");
    EXPECT_EQ(updated->TotalPaymentCount, 0);
    // Rows 1, 2, 7 and 8: the stored key was updated in place and no fifth row appeared.
    EXPECT_EQ(dao->FindAll()->Count(), 4);
    // SaveOrUpdate of an absent key with number 0 inserts and numbers it
    dao->SaveOrUpdate(Summary(shift, 0, 1, 1));
    // The highest number is 8 by now, so the new row gets 9.
    EXPECT_TRUE(dao->Exists("1001", 7, 1, "20240105", 9));

    // the shift lists
    EXPECT_EQ(dao->FindByShiftTable(shift)->Count(), 3);
    EXPECT_EQ(dao->FindByShiftTableKey("1001", 7, "20240106", 2)->Count(), 2);
    EXPECT_EQ(dao->FindByShiftTableKey("1001", 7, "20240106", 1)->Count(), 0);

    // Refresh and Delete
    auto again = dao->Read("1001", 7, 2, "20240106", 7);
    dao->Delete(*again);
    // Refresh reads the row again by its key and, as it is gone, resets the caller's pointer to
    // null.
    dao->Refresh(again);
    EXPECT_FALSE(again);
    // The first insert left number 1 in this object. A number other than 0 is kept as given, so
    // the key meets the stored row.
    EXPECT_THROW(dao->Insert(first), std::exception) << "a stored key fails on the primary key";

    // the Booleans stand in the table as -1 and 0
    const std::filesystem::path file = pool->DatabaseFile();
    localdb::SetShopDBPool(nullptr);
    pool.reset();
    const std::string output = localdbtest::RunIsql(
        file,
        "select 'FLAG', shift_table_summary_num, shift_table_summary_sync_flag from "
        "shift_table_summary where shift_table_summary_num in (1, 8) order by 2;\n");
    std::string words; // the output with every run of blanks made one
    // Leading blanks go and line breaks stay, so "FLAG    8   -1" becomes "FLAG 8 -1" and the
    // searches do not depend on the column widths of isql.
    for (char c : output)
        if (c != ' ' || (!words.empty() && words.back() != ' '))
            words += c;
    EXPECT_NE(words.find("FLAG 1 0"), std::string::npos) << output;
    EXPECT_NE(words.find("FLAG 8 -1"), std::string::npos) << output;
}

TEST_F(ShiftTablesTest, PaymentTotalsRowsOfAShift)
{
    AddShift("20240105", 1);
    auto dao = Payments();
    // Gives numbers 10, 20 and 30 with money 1.5, 3.0 and 4.5; row 20 alone carries the flag, so
    // the read below can check it as set.
    for (int n = 1; n <= 3; ++n) {
        model::TShiftTablePayment p;
        p.SystemBookCode = "1001";
        p.BranchNum = 7;
        p.ShiftTableBizday = "20240105";
        p.ShiftTableNum = 1;
        p.ShiftTablePaymentNum = n * 10; // stored as given
        p.ShiftTablePaymentType = " 现金 ";
        p.ShiftTablePaymentMoney = n * 1.5;
        p.ShiftTablePaymentSyncFlag = n == 2;
        dao->Insert(p);
    }
    // a row of another shift
    model::TShiftTablePayment other;
    other.SystemBookCode = "1001";
    other.BranchNum = 7;
    other.ShiftTableBizday = "20240106";
    other.ShiftTableNum = 1;
    other.ShiftTablePaymentNum = 1;
    dao->Insert(other);

    auto rows = dao->FindByShiftTable("1001", 7, "20240105", 1);
    ASSERT_EQ(rows->Count(), 3);
    // Read takes the shift number before the business day, FindByShiftTable the day before the
    // number.
    auto second = dao->Read("1001", 7, 1, "20240105", 20);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->ShiftTablePaymentType, "现金");
    EXPECT_DOUBLE_EQ(second->ShiftTablePaymentMoney, 3.0);
    EXPECT_TRUE(second->ShiftTablePaymentSyncFlag);
    second->ShiftTablePaymentType = "银行卡";
    second->ShiftTablePaymentSyncFlag = false;
    dao->SaveOrUpdate(*second);
    EXPECT_EQ(dao->Read("1001", 7, 1, "20240105", 20)->ShiftTablePaymentType, "银行卡");
    EXPECT_FALSE(dao->Read("1001", 7, 1, "20240105", 20)->ShiftTablePaymentSyncFlag);

    // a NULL flag reads false
    dao->Update(*dao->Read("1001", 7, 1, "20240106", 1));
    Exec("UPDATE shift_table_payment SET shift_table_payment_sync_flag = NULL WHERE "
         "shift_table_bizday = '20240106'");
    EXPECT_FALSE(dao->Read("1001", 7, 1, "20240106", 1)->ShiftTablePaymentSyncFlag);

    // The row of 20240106 has the same shift number, so its survival shows that the day limits the
    // delete.
    dao->DeleteByShiftTable("1001", 7, "20240105", 1);
    EXPECT_EQ(dao->FindByShiftTable("1001", 7, "20240105", 1)->Count(), 0);
    EXPECT_TRUE(dao->Exists("1001", 7, 1, "20240106", 1));
}

TEST_F(ShiftTablesTest, ShiftTotalsCountOnlyTheShiftAndCategoryThree)
{
    const model::TShiftTable &shift = AddShift("20240105", 1);
    const model::TShiftTable &other = AddShift("20240105", 2);
    AddOrder("O1", shift, "2024-01-05 10:00:00");
    AddPayment("P1", "O1", shift, 10.5);
    AddPayment("P2", "O1", shift, 4.25);
    // P3 belongs to order O1 of the first shift but was paid in the second: the payment's own
    // shift decides, so the sum is 10.5 + 4.25 = 14.75.
    AddPayment("P3", "O1", other, 100); // another shift
    AddCardDeposit("D1", shift, 3, 50);
    AddCardDeposit("D2", shift, 3, 25.5);
    // The amounts of 1000 are far above the rest, so a row of the wrong category would be plain in
    // the totals.
    AddCardDeposit("D3", shift, 1, 1000); // another category
    AddCardConsume("C1", shift, 3, 8);
    AddCardConsume("C2", shift, 2, 1000);

    auto totals = Summaries()->CalcShiftTotals(shift);
    EXPECT_EQ(totals->TotalPaymentCount, 2);
    EXPECT_DOUBLE_EQ(totals->TotalPaymentMoney, 14.75);
    EXPECT_EQ(totals->TotalCardDepositCount, 2);
    EXPECT_DOUBLE_EQ(totals->TotalCardDepositMoney, 75.5);
    EXPECT_EQ(totals->TotalCardConsumeCount, 1);
    EXPECT_DOUBLE_EQ(totals->TotalCardConsumeMoney, 8);
    // The DAO returns sums only and leaves the key blank; CalcShiftTableSummary of the service
    // fills it in.
    EXPECT_EQ(totals->SystemBookCode, "");
    EXPECT_EQ(totals->ShiftTableNum, 0);

    const model::TShiftTable &empty = AddShift("20240107", 1);
    // In SQL a sum over no rows is NULL; the totals must turn that into 0.
    auto none = Summaries()->CalcShiftTotals(empty);
    EXPECT_EQ(none->TotalPaymentCount, 0);
    EXPECT_EQ(none->TotalPaymentMoney, 0);
    EXPECT_EQ(none->TotalCardDepositCount, 0);
    EXPECT_EQ(none->TotalCardDepositMoney, 0);
    EXPECT_EQ(none->TotalCardConsumeCount, 0);
    EXPECT_EQ(none->TotalCardConsumeMoney, 0);

    // A database type without an implementation gives a null DAO, so a caller has to test the
    // result.
    EXPECT_FALSE(localdb::CoShiftTableSummaryFBDao::Create(Session(), "MSSQL"));
    EXPECT_FALSE(localdb::CoShiftTablePaymentDao::Create(Session(), "MSSQL"));
}

} // namespace
} // namespace shifttest
