/*
 * Stores the cashier operation log rows in retail_pos_log and answers the upload, shift and
 * clean-up questions about them. The column table in Table() ties record properties to columns,
 * and the finders and counters go through it, while the flag update, the shift sum and the purge
 * send their own SQL. Rows still to be uploaded are found by a false upload flag, which
 * UpdateSynchFlag later overwrites from the record. Values reach the SQL as named parameters, so a
 * placeholder and its parameter name have to change together.
 */
#include "localdb/payments/RetailPosLogFBDao.h"

#include "localdb/FieldList.h"
#include "platform/MachineIdentity.h"

#include <soci/soci.h>

namespace localdb {

using K = TParamKind;

// The table is built on the first call and lives until the program ends, so the returned reference
// can be kept.
const TDaoTable &TRetailPosLogFBDao::Table()
{
    // Used for texts that must reach the database with their blanks; the terminal id adds
    // col::NoTrimRead, so its blanks survive the way back too.
    constexpr unsigned AsGiven = col::NoTrimWrite;
    // The id is the only key column, so it alone decides which row an update hits. A property name
    // here has to match the record's class info, and a column name the one used in the SQL texts
    // below.
    static const TDaoTable table(
        "retail_pos_log",
        model::TRetailPosLog::kClassInfo,
        {
            {"retail_pos_log_id", "RetailPosLogId", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"retail_pos_log_bizday", "RetailPosLogBizday", K::String},
            {"retail_pos_log_operator", "RetailPosLogOperator", K::String},
            {"retail_pos_log_time", "RetailPosLogTime", K::DateTime},
            {"retail_pos_log_type", "RetailPosLogType", K::String},
            {"retail_pos_log_item_num", "RetailPosLogItemNum", K::Integer},
            {"retail_pos_log_item_name", "RetailPosLogItemName", K::String},
            {"retail_pos_log_memo", "RetailPosLogMemo", K::String},
            {"retail_pos_log_authorize", "RetailPosLogAuthorize", K::String},
            {"retail_pos_log_synch_flag", "RetailPosLogSynchFlag", K::Boolean},
            {"retail_pos_log_money", "RetailPosLogMoney", K::Bcd},
            {"retail_pos_log_shift_num", "RetailPosLogShiftNum", K::Integer},
            {"retail_pos_log_machine", "RetailPosLogMachine", K::String, AsGiven},
            {"retail_pos_log_order_no", "RetailPosLogOrderNo", K::String, AsGiven},
            {"retail_pos_log_std_price", "RetailPosLogStdPrice", K::Bcd},
            {"retail_pos_log_price", "RetailPosLogPrice", K::Bcd},
            {"retail_pos_log_amount", "RetailPosLogAmount", K::Bcd},
            {"retail_pos_log_price2", "RetailPosLogPrice2", K::Bcd},
            {"pos_item_package_num", "PosItemPackageNum", K::Integer},
            {"pos_machine_terminalid", "PosMachineTerminalId", K::String, AsGiven | col::NoTrimRead},
        });
    return table;
}

// Gives an insert its key. An id of blanks only, such as "   ", counts as missing and is replaced,
// while a given id is kept. An update is left alone, because a new id there would no longer point
// to the stored row.
void TRetailPosLogFBDao::BeforeWrite(model::TRetailPosLog &log, TWriteOp op)
{
    if (op == TWriteOp::Insert && TrimBlanks(log.RetailPosLogId).empty())
        log.RetailPosLogId = platform::NewGuidText();
}

// Writes the flag's value as the record holds it, so the caller sets it first; a false flag puts
// the row back among those FindUnsynchronized returns. Other changed fields of the record are not
// written.
void TRetailPosLogFBDao::UpdateSynchFlag(const model::TRetailPosLog &log)
{
    RunWrite(Connection(),
             "UPDATE retail_pos_log SET   retail_pos_log_synch_flag = :retail_pos_log_synch_flag "
             "WHERE retail_pos_log_id = :retail_pos_log_id",
             {TSqlParam{"retail_pos_log_synch_flag", log.RetailPosLogSynchFlag, TParamKind::Boolean},
              TextParam("retail_pos_log_id", log.RetailPosLogId)});
}

std::unique_ptr<model::TRetailPosLogArray>
TRetailPosLogFBDao::FindUnsynchronized(const std::string &bookCode, int branchNum)
{
    // The flag is compared with a bound false, so a row whose flag is NULL does not match. There
    // is no ORDER BY, so callers cannot rely on an order.
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code AND branch_num = :branch_num "
                                  "AND retail_pos_log_synch_flag = :retail_pos_log_synch_flag",
                                  {TextParam("system_book_code", bookCode),
                                   IntegerParam("branch_num", branchNum),
                                   TSqlParam{"retail_pos_log_synch_flag", false, TParamKind::Boolean}}));
}

// Adds up the shift's rows in the database and carries the result in an otherwise unfilled log
// record. Rows of 5.00, 2.50 and 1.00 give RetailPosLogItemNum 3 and RetailPosLogMoney 8.50.
std::unique_ptr<model::TRetailPosLog> TRetailPosLogFBDao::SumShift(const model::TShiftTable &shift,
                                                                   const std::string &logType)
{
    // An aggregate without GROUP BY returns one row even when nothing matches: the count is then 0
    // and the SUM is NULL.
    std::string sql =
        "SELECT Count(*) AS RECORD_COUNT, SUM(retail_pos_log_money) AS RECORD_MONEY FROM "
        "retail_pos_log WHERE system_book_code = :system_book_code AND branch_num = :branch_num "
        "AND retail_pos_log_bizday = :retail_pos_log_bizday AND retail_pos_log_shift_num = "
        ":retail_pos_log_shift_num";
    std::vector<TSqlParam> params = {TextParam("system_book_code", shift.BookCode),
                                     IntegerParam("branch_num", shift.BranchNum),
                                     TextParam("retail_pos_log_bizday", shift.ShiftTableBizday),
                                     IntegerParam("retail_pos_log_shift_num", shift.ShiftTableNum)};
    // The condition and its parameter are added together, since a placeholder without a value, or
    // a value without a placeholder, would not fit the statement. The leading blank keeps the
    // added text apart from the last placeholder.
    if (!logType.empty()) {
        sql += " and retail_pos_log_type = :retail_pos_log_type";
        params.push_back(TextParam("retail_pos_log_type", logType));
    }
    auto sum = std::make_unique<model::TRetailPosLog>();
    TFieldList fields;
    ForEachRow(Connection(), sql, params, [&](const soci::row &row) {
        // The column names are loaded from the first row only; TRowValues needs them to find the
        // values by alias.
        if (fields.Count() == 0)
            fields.LoadFields(row);
        const TRowValues values(row, fields);
        sum->RetailPosLogItemNum = values.Integer("RECORD_COUNT");
        sum->RetailPosLogMoney = values.Number("RECORD_MONEY");
    });
    return sum;
}

// A row goes only when three tests hold: its time is before the deadline, its business day is not
// the given one, and its day has an uploaded shift in the same tenant and branch. A row stamped
// exactly at the deadline stays, and so does one with a NULL time or day, as the comparison is
// then not true.
void TRetailPosLogFBDao::PurgeSynchronized(const std::string &bookCode,
                                           int branchNum,
                                           const std::string &bizday,
                                           core::TDateTime deadline)
{
    // Inside the subquery the log's columns carry the table name, because shift_table has columns
    // of the same names and an unqualified one would be taken from there, making the comparison
    // true for every shift.
    RunWrite(Connection(),
             "DELETE FROM retail_pos_log WHERE system_book_code = :SYSTEM_BOOK_CODE AND branch_num "
             "= :BRANCH_NUM AND retail_pos_log_time < :DEADLINE AND retail_pos_log_bizday <> "
             ":RETAIL_POS_LOG_BIZDAY AND EXISTS (SELECT 1 FROM shift_table s WHERE "
             "s.system_book_code = retail_pos_log.system_book_code AND s.branch_num = "
             "retail_pos_log.branch_num AND s.shift_table_bizday = retail_pos_log.retail_pos_log_bizday "
             "AND s.shift_table_synchronized = :SHIFT_TABLE_SYNCHRONIZED)",
             {TextParam("SYSTEM_BOOK_CODE", bookCode),
              IntegerParam("BRANCH_NUM", branchNum),
              TSqlParam{"DEADLINE", deadline, TParamKind::DateTime},
              TextParam("RETAIL_POS_LOG_BIZDAY", bizday),
              TSqlParam{"SHIFT_TABLE_SYNCHRONIZED", true, TParamKind::Boolean}});
}

bool TRetailPosLogFBDao::ExistsInShift(const std::string &bookCode,
                                       int branchNum,
                                       const std::string &bizday,
                                       int shiftNum,
                                       const std::string &logType)
{
    // The count is compared with 1, not with "more than 0": no row gives false, one gives true,
    // two give false again.
    return Table().CountWhere(Connection(),
                              "system_book_code = :system_book_code AND branch_num = :branch_num "
                              "AND retail_pos_log_bizday = :retail_pos_log_bizday AND "
                              "retail_pos_log_shift_num = :retail_pos_log_shift_num and "
                              "retail_pos_log_type = :retail_pos_log_type",
                              {TextParam("system_book_code", bookCode),
                               IntegerParam("branch_num", branchNum),
                               TextParam("retail_pos_log_bizday", bizday),
                               IntegerParam("retail_pos_log_shift_num", shiftNum),
                               TextParam("retail_pos_log_type", logType)})
           == 1;
}

} // namespace localdb
