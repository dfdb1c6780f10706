/*
 * Maps the tables card_user_exception, replace_card and relat_card to their records and runs the
 * queries on them. Each DAO has one static table description that pairs a column with a record
 * field, a kind and flags, and its reads and writes go through that description. The replacement
 * DAO holds its own connection and spells out its operations, while the other two take the
 * connection from their base and add only their special queries. Replacements and relat_card rows
 * are found by shift through one shared condition and its parameter list.
 */
#include "localdb/cards/CardExceptionTables.h"

#include "localdb/FieldList.h"

#include <soci/soci.h>

#include <utility>

namespace localdb {

using K = TParamKind;

namespace {

// Works for a table that has these four columns under the same names, as replace_card and
// relat_card do. Together they identify one shift: book code, branch, business day and the shift's
// number.
const char kExceptionShiftWhere[] =
    "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM AND "
    "SHIFT_TABLE_BIZDAY = :SHIFT_TABLE_BIZDAY AND SHIFT_TABLE_NUM = "
    ":SHIFT_TABLE_NUM";

// The parameter names must match the placeholders of the condition above, so a change to one needs
// the same change in the other. The business day is bound as text because its column is described
// as a string.
std::vector<TSqlParam> ExceptionShiftParams(const std::string &bookCode, int branchNum,
                                            const std::string &bizday, int shiftTableNum)
{
    return {TextParam("SYSTEM_BOOK_CODE", bookCode), IntegerParam("BRANCH_NUM", branchNum),
            TextParam("SHIFT_TABLE_BIZDAY", bizday),
            IntegerParam("SHIFT_TABLE_NUM", shiftTableNum)};
}

// Passes ownership on under the concrete type. The cast is not checked at run time, so TRecord
// must be the class named in the table description that produced the row. A null pointer comes out
// as null.
template <class TRecord>
std::unique_ptr<TRecord> AsRecord(std::unique_ptr<model::TROComplexType> row)
{
    return std::unique_ptr<TRecord>(static_cast<TRecord *>(row.release()));
}

} // namespace

// ---- card_user_exception ---------------------------------------------------------------------

const TDaoTable &TCardUserExceptionFBDao::Table()
{
    // The key is made of three columns, so one card user number may appear in several rows with
    // different physical or printed card numbers. The abnormal-card download copies this column
    // list, so a column added here is written there too.
    static const TDaoTable table(
        "card_user_exception",
        model::TCardUserException::kClassInfo,
        {
            {"exception_card_physical_num", "ExceptionCardPhysicalNum", K::String, col::Key},
            {"exception_card_printed_num", "ExceptionCardPrintedNum", K::String, col::Key},
            {"exception_card_user_num", "ExceptionCardUserNum", K::Integer, col::Key},
            {"exception_card_user_name", "ExceptionCardUserName", K::String},
            {"exception_message", "ExceptionMessage", K::String},
            {"exception_card_user_locked", "ExceptionCardUserLocked", K::Boolean},
            {"exception_card_user", "ExceptionCardUserState", K::State},
            {"exception_card_user_book_code", "ExceptionCardUserBookCode", K::String},
            {"exception_card_user_level", "ExceptionCardUserLevel", K::Integer},
        });
    return table;
}

// Uses only the number out of the three key columns, so it removes every row of that card user,
// whatever card numbers the rows carry. No matching row means nothing is deleted.
void TCardUserExceptionFBDao::DeleteByCardUserNum(int cardUserNum)
{
    Table().DeleteWhere(Connection(), "exception_card_user_num = :exception_card_user_num",
                        {IntegerParam("exception_card_user_num", cardUserNum)});
}

// ---- replace_card ----------------------------------------------------------------------------

TReplaceCardFBDao::TReplaceCardFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

const TDaoTable &TReplaceCardFBDao::Table()
{
    // Two column names are spelled "repalce_"; the text must match the database, so it cannot be
    // corrected here alone. The replacement download copies this list, looks up some columns by
    // name and swaps the two shift columns, so names and order matter beyond this DAO.
    static const TDaoTable table(
        "replace_card",
        model::TReplaceCard::kClassInfo,
        {
            {"replace_card_fid", "ReplaceCardFid", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"replace_card_cust_num", "ReplaceCardCustNum", K::Integer},
            {"replace_card_old_printed_num", "ReplaceCardOldPrintedNum", K::String},
            {"replace_card_old_physical_num", "ReplaceCardOldPhysicalNum", K::String},
            {"replace_card_old_deadline", "ReplaceCardOldDeadline", K::Date},
            {"replace_card_new_printed_num", "ReplaceCardNewPrintedNum", K::String},
            {"replace_card_new_physical_num", "ReplaceCardNewPhysicalNum", K::String},
            {"replace_card_new_deadline", "ReplaceCardNewDeadline", K::Date},
            {"replace_card_operator", "ReplaceCardOperator", K::String},
            {"replace_card_payment_type", "ReplaceCardPaymentType", K::Integer},
            {"replace_card_payment_type_name", "ReplaceCardPaymentTypeName", K::String},
            {"replace_card_billref", "ReplaceCardBillref", K::String},
            {"repalce_card_bank_name", "ReplaceCardBankName", K::String},
            {"replace_card_money", "ReplaceCardMoney", K::Bcd},
            {"replace_card_memo", "ReplaceCardMemo", K::String},
            {"replace_card_operate_time", "ReplaceCardOperateTime", K::DateTime},
            {"replace_card_card_type", "ReplaceCardCardType", K::Integer},
            {"replace_card_branch_name", "ReplaceCardBranchName", K::String},
            {"repalce_card_cust_name", "ReplaceCardCustName", K::String},
            {"account_bank_num", "AccountBankNum", K::Integer},
            {"shift_table_bizday", "ShiftTableBizday", K::String},
            {"shift_table_num", "ShiftTableNum", K::Integer},
            {"replace_card_pay_no", "ReplaceCardPayNo", K::String},
        });
    return table;
}

// The braces hold the key values in the order of the key columns; here that is the single
// replacement number.
std::unique_ptr<model::TReplaceCard> TReplaceCardFBDao::Read(const std::string &replaceCardFid)
{
    return AsRecord<model::TReplaceCard>(Table().Read(m_connection, {replaceCardFid}));
}

// A replacement whose number is already stored is left as it is, even when the other fields of the
// record differ from the stored row.
void TReplaceCardFBDao::SaveIfAbsent(model::TReplaceCard &replaceCard)
{
    if (!Exists(replaceCard.ReplaceCardFid))
        Insert(replaceCard);
}

// Returns the caller's own record, not a copy. No number is made up here, so the caller fills in
// ReplaceCardFid beforehand.
model::TReplaceCard &TReplaceCardFBDao::Insert(model::TReplaceCard &replaceCard)
{
    Table().Save(m_connection, replaceCard);
    return replaceCard;
}

void TReplaceCardFBDao::Delete(const model::TReplaceCard &replaceCard)
{
    Table().Delete(m_connection, replaceCard);
}

// Replaces the record by a newly read one. The old record lives until the read is done, which
// keeps the number passed to Read valid, and is destroyed by the assignment, so pointers to it
// must not be used afterwards. A null pointer stays null and causes no query.
void TReplaceCardFBDao::Refresh(std::unique_ptr<model::TReplaceCard> &replaceCard)
{
    if (replaceCard)
        replaceCard = Read(replaceCard->ReplaceCardFid);
}

// Loads the whole table into records. Where only the numbers are needed, FindAllFids is the
// cheaper way.
std::unique_ptr<model::TReplaceCardArray> TReplaceCardFBDao::FindAll()
{
    return ToArray<model::TReplaceCardArray, model::TReplaceCard>(Table().FindAll(m_connection));
}

bool TReplaceCardFBDao::Exists(const std::string &replaceCardFid)
{
    return Table().Exists(m_connection, {replaceCardFid});
}

// Gives the card user's latest replacement, or null when there is none. Of two replacements made
// at 09:00 and 14:30 it returns the one of 14:30.
std::unique_ptr<model::TReplaceCard> TReplaceCardFBDao::FindLastByCustNum(int cardUserNum)
{
    // The sort order and the Firebird row limit ride along at the end of the condition text. Both
    // are needed: the descending order puts the latest first, and "rows 1" keeps the older ones
    // from being loaded.
    TRecordList rows = Table().FindWhere(
        m_connection,
        "replace_card_cust_num = :replace_card_cust_num ORDER BY replace_card_operate_time DESC "
        "rows 1",
        {IntegerParam("replace_card_cust_num", cardUserNum)});
    // An empty list has no front element, so this check must come before the last line.
    if (rows.empty())
        return nullptr;
    return AsRecord<model::TReplaceCard>(std::move(rows.front()));
}

// No order is asked for, so callers must not rely on the sequence of the replacements.
std::unique_ptr<model::TReplaceCardArray>
TReplaceCardFBDao::FindByShiftTable(const std::string &bookCode, int branchNum,
                                    const std::string &bizday, int shiftTableNum)
{
    return ToArray<model::TReplaceCardArray, model::TReplaceCard>(
        Table().FindWhere(m_connection, kExceptionShiftWhere,
                          ExceptionShiftParams(bookCode, branchNum, bizday, shiftTableNum)));
}

// Reads one column instead of whole records, so that ImportReplaceCard can test many numbers in
// memory without a query for each.
TReplaceCardFidSet TReplaceCardFBDao::FindAllFids()
{
    TReplaceCardFidSet fids;
    // The blanks are trimmed because a number padded by the database would not equal the same
    // number without padding, and the replacement would then count as new.
    ForEachRow(m_connection, "SELECT replace_card_fid FROM replace_card", {},
               [&](const soci::row &row) { fids.insert(TrimBlanks(row.get<std::string>(0))); });
    return fids;
}

// Looks at the replacements of one book code across its branches.
core::TDateTime TReplaceCardFBDao::FindMaxOperateTime(const std::string &bookCode)
{
    core::TDateTime latest;
    // An aggregate without grouping gives exactly one row, holding null when no replacement
    // matches, so the callback runs even for an empty table. The alias gives the result the column
    // name under which the callback looks it up.
    ForEachRow(m_connection,
               "SELECT MAX(replace_card_operate_time) AS replace_card_operate_time FROM "
               "replace_card WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE",
               {TextParam("SYSTEM_BOOK_CODE", bookCode)}, [&](const soci::row &row) {
                   // The field list is built from the row itself, since the query's columns are
                   // not those of the table description.
                   TFieldList fields(row);
                   latest = TRowValues(row, fields).DateTime("replace_card_operate_time");
               });
    return latest;
}

// ---- relat_card ------------------------------------------------------------------------------

const TDaoTable &TRelatCardFBDao::Table()
{
    // The shift columns carry the same names as in replace_card, which lets both tables share the
    // shift condition. Unlike there, the number stands before the business day; the condition goes
    // by name, so this order does not affect it.
    static const TDaoTable table(
        "relat_card",
        model::TRelatCard::kClassInfo,
        {
            {"relat_card_fid", "RelatCardFid", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"shift_table_num", "ShiftTableNum", K::Integer},
            {"shift_table_bizday", "ShiftTableBizday", K::String},
            {"relat_card_cust_num", "RelatCardCustNum", K::Integer},
            {"relat_card_printed_num", "RelatCardPrintedNum", K::String},
            {"relat_card_physical_num", "RelatCardPhysicalNum", K::String},
            {"relat_card_old_deadline", "RelatCardOldDeadline", K::Date},
            {"relat_card_new_deadline", "RelatCardNewDeadline", K::Date},
            {"relat_card_operator", "RelatCardOperator", K::String},
            {"relat_card_payment_type", "RelatCardPaymentType", K::Integer},
            {"relat_card_payment_type_name", "RelatCardPaymentTypeName", K::String},
            {"relat_card_bank_name", "RelatCardBankName", K::String},
            {"relat_card_billref", "RelatCardBillref", K::String},
            {"relat_card_money", "RelatCardMoney", K::Bcd},
            {"relat_card_memo", "RelatCardMemo", K::String},
            {"relat_card_operate_time", "RelatCardOperateTime", K::DateTime},
            {"relat_card_branch_name", "RelatCardBranchName", K::String},
            {"relat_card_card_type", "RelatCardCardType", K::Integer},
            {"relat_card_cust_name", "RelatCardCustName", K::String},
            {"account_bank_num", "AccountBankNum", K::Integer},
            {"relat_card_machine", "RelatCardMachine", K::String},
            {"relat_card_pay_no", "RelatCardPayNo", K::String},
        });
    return table;
}

// Differs from the replacement's search by shift only in the table and in using the base's
// connection and array conversion.
std::unique_ptr<model::TRelatCardArray>
TRelatCardFBDao::FindByShiftTable(const std::string &bookCode, int branchNum,
                                  const std::string &bizday, int shiftTableNum)
{
    // bound texts are trimmed, the business day among them
    return Rows(
        Table().FindWhere(Connection(), kExceptionShiftWhere,
                          ExceptionShiftParams(bookCode, branchNum, bizday, shiftTableNum)));
}

} // namespace localdb
