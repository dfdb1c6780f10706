/*
 * Maps the shift_table_summary rows to the table object and adds what the generic operations lack:
 * numbering of new rows, lookup by shift, cleanup of uploaded shifts and the totals of a shift.
 * Both ways of storing a row end in Base::Save, and a row numbered 0 gets its number on the way
 * there. The totals are not read from this table: they come from three aggregate queries over
 * PAYMENT, CARD_DEPOSIT and CARD_CONSUME, which share one WHERE text and one list of bound values.
 * Nothing here opens a transaction.
 */
#include "localdb/shift/ShiftTableSummaryFBDao.h"

#include "localdb/FieldList.h"
#include "localdb/PKFBGenerator.h"

#include <soci/soci.h>

#include <cstdint>

namespace localdb {

namespace {

//! The shift's four key values as the totals queries bind them (texts trimmed).
std::vector<TSqlParam> SummaryShiftParams(const model::TShiftTable &shift)
{
    // The names must match the placeholders of kSummaryShiftWhere, as the two are used together in
    // each totals query.
    return {
        TextParam("system_book_code", shift.BookCode),
        IntegerParam("branch_num", shift.BranchNum),
        IntegerParam("shift_table_num", shift.ShiftTableNum),
        TextParam("shift_table_bizday", shift.ShiftTableBizday),
    };
}

// The result of one totals statement, starting at zero so that it is usable even if no row is
// delivered.
struct TCountAndSum
{
    int Count = 0;
    double Money = 0;
};

//! COUNT(*) AS RECORD_COUNT and SUM(...) AS RECORD_MONEY of one statement; a SUM over no
//! rows is NULL and reads 0.
TCountAndSum QueryCountAndSum(soci::session &session,
                              const std::string &sql,
                              const std::vector<TSqlParam> &params)
{
    TCountAndSum result;
    // An aggregate without GROUP BY yields exactly one row, so the callback assigns and does not
    // add up. The values are fetched by alias, so a query passed in must name its columns
    // RECORD_COUNT and RECORD_MONEY.
    ForEachRow(session, sql, params, [&](const soci::row &row) {
        TFieldList fields(row);
        TRowValues values(row, fields);
        result.Count = values.Integer("RECORD_COUNT");
        result.Money = values.Number("RECORD_MONEY");
    });
    return result;
}

// Starts with a blank because it is appended directly to a table name, as in "FROM PAYMENT" + "
// WHERE ...".
constexpr const char *kSummaryShiftWhere =
    " WHERE SYSTEM_BOOK_CODE = :system_book_code AND BRANCH_NUM = :branch_num AND "
    "SHIFT_TABLE_NUM = :shift_table_num AND SHIFT_TABLE_BIZDAY = :shift_table_bizday";

//! The one category of card deposits and consumptions a shift's totals count.
constexpr int kCountedCardCategory = 3;

} // namespace

const TDaoTable &TShiftTableSummaryFBDao::Table()
{
    // Built once, on the first call, and shared by every later one. The five key columns stand in
    // the same order as the TKey of IShiftTableSummaryDao; keep the two in step.
    static const TDaoTable table(
        "shift_table_summary",
        model::TShiftTableSummary::kClassInfo,
        {
            {"system_book_code", "SystemBookCode", TParamKind::String, col::Key},
            {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
            {"shift_table_num", "ShiftTableNum", TParamKind::Integer, col::Key},
            {"shift_table_bizday", "ShiftTableBizday", TParamKind::String, col::Key},
            {"shift_table_summary_num", "ShiftTableSummaryNum", TParamKind::Integer, col::Key},
            {"account_bank_num", "AccountBankNum", TParamKind::Integer, col::NullWhenNotPositive},
            {"shift_table_summary_money", "ShiftTableSummaryMoney", TParamKind::Bcd},
            {"shift_table_summary_sync_flag", "ShiftTableSummarySyncFlag", TParamKind::Boolean},
            {"shift_table_summary_cashier", "ShiftTableSummaryCashier", TParamKind::String},
        });
    return table;
}

int TShiftTableSummaryFBDao::NextSummaryNum()
{
    return TPKFBGenerator::NextNum(Connection(), "SHIFT_TABLE_SUMMARY", "SHIFT_TABLE_SUMMARY_NUM");
}

model::TShiftTableSummary &TShiftTableSummaryFBDao::Insert(model::TShiftTableSummary &summary)
{
    // With 41 as the largest stored number, a record at 0 becomes 42; a record that already has a
    // number keeps it.
    if (summary.ShiftTableSummaryNum == 0)
        summary.ShiftTableSummaryNum = NextSummaryNum();
    // The qualified call goes straight to the generic save and bypasses the override below, which
    // itself calls Insert for rows numbered 0.
    Base::Save(summary);
    return summary;
}

const model::TShiftTableSummary &
TShiftTableSummaryFBDao::Save(const model::TShiftTableSummary &summary)
{
    if (summary.ShiftTableSummaryNum != 0)
        return Base::Save(summary);
    // The record is const, so the number goes into a copy and the copy is stored. The caller gets
    // its own record back, still at 0, and must use Insert if it needs the number.
    model::TShiftTableSummary numbered;
    numbered.Assign(&summary);
    Insert(numbered);
    return summary;
}

std::unique_ptr<model::TShiftTableSummaryArray>
TShiftTableSummaryFBDao::FindByShiftTable(const model::TShiftTable &shift)
{
    // The business day comes before the shift number here, while the table's key has them the
    // other way round.
    return FindByShiftTableKey(
        shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum);
}

std::unique_ptr<model::TShiftTableSummaryArray>
TShiftTableSummaryFBDao::FindByShiftTableKey(const std::string &bookCode,
                                             int branchNum,
                                             const std::string &bizday,
                                             int shiftTableNum)
{
    // The false arguments bind both texts untrimmed, unlike the totals queries. The summary number
    // is left out of the condition, so all lines of the shift are found.
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code AND branch_num = "
                                  ":branch_num AND shift_table_num = :shift_table_num AND "
                                  "shift_table_bizday = :shift_table_bizday",
                                  {
                                      TextParam("system_book_code", bookCode, false),
                                      IntegerParam("branch_num", branchNum),
                                      IntegerParam("shift_table_num", shiftTableNum),
                                      TextParam("shift_table_bizday", bizday, false),
                                  }));
}

// The year-first text has a fixed width, so comparing texts orders them as days, and the
// deadline's time of day plays no part. The subquery ties each line to its own shift by all four
// key columns, so one uploaded shift does not release the lines of another on the same day.
// Uploaded is matched as -1, not 1. Run this before the shift rows themselves are removed: a line
// whose shift row is gone no longer matches and stays.
void TShiftTableSummaryFBDao::DeleteSynchronizedBefore(const std::string &bookCode,
                                                       int branchNum,
                                                       core::TDateTime deadline)
{
    // business days compared as "yyyymmdd" texts: the lines of the deadline's own day stay
    Table().DeleteWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM AND "
        "SHIFT_TABLE_BIZDAY < :DEADLINE AND exists(select 1 from SHIFT_TABLE WHERE "
        "SHIFT_TABLE.SYSTEM_BOOK_CODE = SHIFT_TABLE_SUMMARY.SYSTEM_BOOK_CODE AND "
        "SHIFT_TABLE.BRANCH_NUM = SHIFT_TABLE_SUMMARY.BRANCH_NUM AND SHIFT_TABLE.SHIFT_TABLE_BIZDAY "
        "= SHIFT_TABLE_SUMMARY.SHIFT_TABLE_BIZDAY AND SHIFT_TABLE.shift_table_num = "
        "SHIFT_TABLE_SUMMARY.shift_table_num AND SHIFT_TABLE_SYNCHRONIZED = "
        ":SHIFT_TABLE_SYNCHRONIZED)",
        {
            TextParam("SYSTEM_BOOK_CODE", bookCode),
            IntegerParam("BRANCH_NUM", branchNum),
            TextParam("DEADLINE", core::FormatDateTime("yyyymmdd", deadline)),
            IntegerParam("SHIFT_TABLE_SYNCHRONIZED", -1),
        });
}

std::unique_ptr<model::TShiftTableSummary>
TShiftTableSummaryFBDao::CalcShiftTotals(const model::TShiftTable &shift)
{
    // Only the totals are set below; the key fields are not filled from the shift.
    auto summary = std::make_unique<model::TShiftTableSummary>();
    const std::vector<TSqlParam> params = SummaryShiftParams(shift);

    const TCountAndSum payments = QueryCountAndSum(
        Connection(),
        std::string("SELECT COUNT(*) AS RECORD_COUNT, SUM(PAYMENT_MONEY) AS RECORD_MONEY FROM "
                    "PAYMENT")
            + kSummaryShiftWhere,
        params);
    summary->TotalPaymentCount = payments.Count;
    summary->TotalPaymentMoney = payments.Money;

    // card deposits and consumptions: category 3 only
    auto cardTotals = [&](const char *table, const char *money, const char *category) {
        // Each card query works on its own copy of the list, because it adds a value the others
        // have no placeholder for.
        std::vector<TSqlParam> cardParams = params;
        cardParams.push_back(IntegerParam(category, kCountedCardCategory));
        // Table and column names cannot be bound, so they are joined into the text; pass only
        // literals, as the two calls below do. The category name serves as both column and
        // placeholder: "deposit_category" gives " AND deposit_category = :deposit_category".
        return QueryCountAndSum(Connection(),
                                std::string("SELECT COUNT(*) AS RECORD_COUNT, SUM(") + money
                                    + ") AS RECORD_MONEY FROM " + table + kSummaryShiftWhere
                                    + " AND " + category + " = :" + category,
                                cardParams);
    };
    const TCountAndSum deposits = cardTotals("CARD_DEPOSIT", "DEPOSIT_MONEY", "deposit_category");
    summary->TotalCardDepositCount = deposits.Count;
    summary->TotalCardDepositMoney = deposits.Money;
    const TCountAndSum consumes = cardTotals("CARD_CONSUME", "CONSUME_MONEY", "consume_category");
    summary->TotalCardConsumeCount = consumes.Count;
    summary->TotalCardConsumeMoney = consumes.Money;
    return summary;
}

} // namespace localdb
