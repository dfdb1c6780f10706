/*
 * Reads and writes the rows of shift_table through soci, with the statements built from shared
 * WHERE fragments and named parameters. A row is identified by book code, branch, shift number and
 * business day together, and the day is kept as text. Save numbers and inserts a shift,
 * UpdateNeedCarry marks it while it is open, and the two CloseOpen methods end it; need_carry and
 * synchronized then decide whether the queries for shifts awaiting upload find it. Single-row
 * lookups go through First and most list queries through Find. All methods of a DAO work on the
 * one session it was given.
 */
#include "localdb/retail/ShiftTableFBDao.h"

#include "core/Exception.h"
#include "localdb/AutoCommit.h"
#include "localdb/ShopDBPool.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/SystemBookFBDao.h"
#include "localdb/retail/RetailCommon.h"

#include <soci/soci.h>

namespace localdb {

namespace {

using retail::BizdayText;
using retail::RetailNow;

// The placeholder names must match those KeyParams binds. The shift number alone does not identify
// a row, because the same number may stand under another branch or day.
constexpr const char *kShiftKeyWhere = "system_book_code = :system_book_code AND branch_num = "
                                       ":branch_num AND shift_table_num = :shift_table_num AND "
                                       "shift_table_bizday = :shift_table_bizday";
// Callers append further conditions with AND, so this has to remain a plain AND chain; an OR in
// here would change how the whole clause groups.
constexpr const char *kBranchWhere =
    "system_book_code = :system_book_code AND branch_num = :branch_num";

// The trim choice is explicit because callers differ: Read, Exists and Delete pass true for the
// business day, while IsOpen, UpdateNeedCarry and ClearSynchronized pass false.
TSqlParam Text(const char *name, const std::string &value, bool trim)
{
    return TSqlParam{name, value, TParamKind::String, trim};
}

TSqlParam Int(const char *name, std::int64_t value)
{
    return TSqlParam{name, value, TParamKind::Integer};
}

TSqlParam Flag(const char *name, bool value)
{
    return TSqlParam{name, value, TParamKind::Boolean};
}

TSqlParam Time(const char *name, core::TDateTime value)
{
    return TSqlParam{name, value, TParamKind::DateTime};
}

// Binds the four names used in kShiftKeyWhere. trimBizday affects the day only; the book code has
// its trim flag set in either case.
std::vector<TSqlParam> KeyParams(const std::string &bookCode,
                                 int branchNum,
                                 int shiftTableNum,
                                 const std::string &bizday,
                                 bool trimBizday)
{
    return {Text("system_book_code", bookCode, true),
            Int("branch_num", branchNum),
            Int("shift_table_num", shiftTableNum),
            Text("shift_table_bizday", bizday, trimBizday)};
}

// Returns a fresh vector, so callers can push further parameters onto it. The names also serve the
// conditions that test branch_num with != instead of =.
std::vector<TSqlParam> BranchParams(const std::string &bookCode, int branchNum, bool trim)
{
    return {Text("system_book_code", bookCode, trim), Int("branch_num", branchNum)};
}

// Takes the list by value and moves its front row out, dropping the rest. Where several rows can
// match, the query's ORDER BY therefore decides which shift the caller gets.
std::unique_ptr<model::TShiftTable> First(TRecordList rows)
{
    // front() on an empty list is undefined, so no match has to become null before it is reached.
    if (rows.empty())
        return nullptr;
    return CastRecord<model::TShiftTable>(std::move(rows.front()));
}

} // namespace

// Ties each column to a property name and a parameter kind. The four columns marked col::Key are
// the same four that kShiftKeyWhere tests, so a change of key has to be made in both places and in
// KeyParams. The memo is the one column flagged against trimming in both directions.
const TDaoTable &TShiftTableFBDao::Table()
{
    // Built once, on the first call, and then shared by all DAO instances; the language makes this
    // initialisation thread-safe.
    static const TDaoTable table(
        "shift_table",
        model::TShiftTable::kClassInfo,
        {
            {"system_book_code", "BookCode", TParamKind::String, col::Key},
            {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
            {"shift_table_num", "ShiftTableNum", TParamKind::Integer, col::Key},
            {"shift_table_bizday", "ShiftTableBizday", TParamKind::String, col::Key},
            {"shift_table_biz_date", "ShiftTableBizDate", TParamKind::DateTime},
            {"shift_table_start", "ShiftTableStart", TParamKind::DateTime},
            // an open shift keeps the zero date (30 December 1899) as its end
            {"shift_table_end", "ShiftTableEnd", TParamKind::DateTime},
            {"shift_table_user_num", "ShiftTableUserNum", TParamKind::Integer},
            {"shift_table_user_code", "ShiftTableUserCode", TParamKind::String},
            {"shift_table_user_name", "ShiftTableUserName", TParamKind::String},
            {"shift_table_closed", "ShiftTableClosed", TParamKind::Boolean},
            {"shift_table_synchronized", "ShiftTableSynchronized", TParamKind::Boolean},
            {"shift_table_need_carry", "ShiftTableNeedCarry", TParamKind::Boolean},
            {"shift_table_carried", "ShiftTableCarried", TParamKind::Boolean},
            {"shift_table_terminal_id", "ShiftTableTerminalId", TParamKind::String},
            {"shift_table_actual_money", "ShiftTableActualMoney", TParamKind::Bcd},
            {"shift_table_actual_bank_money", "ShiftTableActualBankMoney", TParamKind::Bcd},
            {"shift_table_status", "ShiftTableStatus", TParamKind::Integer},
            {"shift_table_memo",
             "ShiftTableMemo",
             TParamKind::String,
             col::NoTrimWrite | col::NoTrimRead},
            {"shift_table_error_flag", "ShiftTableErrorFlag", TParamKind::Boolean},
        });
    return table;
}

// The session is held by reference and not owned, so it must outlive the DAO.
TShiftTableFBDao::TShiftTableFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

// Common path of the list queries. The condition text may end in an ORDER BY, as
// FindNotSynchronized does; values belong in params, under the names the text uses.
std::unique_ptr<model::TShiftTableArray>
TShiftTableFBDao::Find(const std::string &where, const std::vector<TSqlParam> &params)
{
    return retail::ToArray<model::TShiftTableArray, model::TShiftTable>(
        Table().FindWhere(m_connection, where, params));
}

// Tests the full key, so at most one shift is expected; the result is null when the row does not
// exist.
std::unique_ptr<model::TShiftTable> TShiftTableFBDao::Read(const std::string &bookCode,
                                                           int branchNum,
                                                           int shiftTableNum,
                                                           const std::string &bizday)
{
    return First(Table().FindWhere(
        m_connection, kShiftKeyWhere, KeyParams(bookCode, branchNum, shiftTableNum, bizday, true)));
}

// The date is turned into business-day text first, because the column holds text. Should the
// cashier have several open shifts on that day, First hands back just one of them.
std::unique_ptr<model::TShiftTable> TShiftTableFBDao::FindOpenByUserAndDay(int userNum,
                                                                           core::TDateTime bizDate)
{
    return First(Table().FindWhere(
        m_connection,
        "shift_table_user_num = :shift_table_user_num AND shift_table_bizday = "
        ":shift_table_bizday AND shift_table_closed = :shift_table_closed ORDER BY "
        "shift_table_bizday DESC",
        {Int("shift_table_user_num", userNum),
         Text("shift_table_bizday", BizdayText(bizDate), false),
         Flag("shift_table_closed", false)}));
}

model::TShiftTable &TShiftTableFBDao::Save(model::TShiftTable &record)
{
    // Zero means not yet numbered. Book code, branch and business day are passed to the generator
    // as the group to number in, so they must be set before Save. A number other than zero is
    // kept. The new number is stored in the record before the insert, so it stays there even if
    // the insert throws.
    if (record.ShiftTableNum == 0)
        record.ShiftTableNum = TPKFBGenerator::NextBlockNum(m_connection,
                                                            "SHIFT_TABLE",
                                                            "SHIFT_TABLE_NUM",
                                                            "SYSTEM_BOOK_CODE",
                                                            record.BookCode,
                                                            "BRANCH_NUM",
                                                            record.BranchNum,
                                                            "SHIFT_TABLE_BIZDAY",
                                                            record.ShiftTableBizday);
    Table().Save(m_connection, record);
    return record;
}

// Writes without the guard that SaveOrUpdate places around this call.
void TShiftTableFBDao::Update(const model::TShiftTable &record)
{
    Table().Update(m_connection, record);
}

// Looks the key up first and then picks the write. A record still numbered 0 normally finds no
// row, so it goes to Save and receives its number there.
void TShiftTableFBDao::SaveOrUpdate(model::TShiftTable &record)
{
    if (Exists(record.BookCode, record.BranchNum, record.ShiftTableNum, record.ShiftTableBizday)) {
        // A scope object that has to be alive while Update runs. As an unnamed temporary it would
        // be destroyed before the next statement.
        TUpdateMustFindRow mustFind(m_connection);
        Update(record);
    } else {
        Save(record);
    }
}

// Only the four key fields of the record matter here; its other fields may be out of date.
void TShiftTableFBDao::Delete(const model::TShiftTable &record)
{
    Table().DeleteWhere(m_connection,
                        kShiftKeyWhere,
                        KeyParams(record.BookCode,
                                  record.BranchNum,
                                  record.ShiftTableNum,
                                  record.ShiftTableBizday,
                                  true));
}

// Swaps in a newly read object instead of filling the old one, so raw pointers or references to
// the previous record dangle afterwards. If the row has gone, the caller's pointer becomes null.
void TShiftTableFBDao::Refresh(std::unique_ptr<model::TShiftTable> &record)
{
    if (!record)
        return;
    // Read finishes before the assignment destroys the old record, which is why that record's own
    // strings can be passed by reference.
    record =
        Read(record->BookCode, record->BranchNum, record->ShiftTableNum, record->ShiftTableBizday);
}

// Covers all books and branches and sets no order.
std::unique_ptr<model::TShiftTableArray> TShiftTableFBDao::FindAll()
{
    return retail::ToArray<model::TShiftTableArray, model::TShiftTable>(
        Table().FindAll(m_connection));
}

bool TShiftTableFBDao::Exists(const std::string &bookCode,
                              int branchNum,
                              int shiftTableNum,
                              const std::string &bizday)
{
    return Table().CountWhere(m_connection,
                              kShiftKeyWhere,
                              KeyParams(bookCode, branchNum, shiftTableNum, bizday, true))
           == 1;
}

std::unique_ptr<model::TShiftTableArray>
TShiftTableFBDao::FindByBranch(const model::TBranch &branch)
{
    return Find(kBranchWhere, BranchParams(branch.BookCode, branch.BranchNum, false));
}

// Shifts dated after today are passed over. Both the <= and the sort compare text, so they need a
// day format whose text order is date order, as with zero-padded year, month and day: 20240309
// sorts before 20240310.
std::unique_ptr<model::TShiftTable> TShiftTableFBDao::FindLatest(const std::string &bookCode,
                                                                 int branchNum)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, false);
    params.push_back(Text("shift_table_bizday", BizdayText(RetailNow()), false));
    return First(Table().FindWhere(m_connection,
                                   std::string(kBranchWhere)
                                       + " AND shift_table_bizday <= :shift_table_bizday ORDER "
                                         "BY shift_table_bizday DESC",
                                   params));
}

// One UPDATE covers the cashier's open shifts of any day. With two shifts open and one already
// closed, the two get the same end time and the third keeps its own. The WHERE tests closed
// against a literal 0 because the parameter of that name carries the new value, true.
void TShiftTableFBDao::CloseOpenByUser(const std::string &bookCode, int branchNum, int userNum)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, false);
    params.push_back(Int("shift_table_user_num", userNum));
    params.push_back(Time("shift_table_end", RetailNow()));
    params.push_back(Flag("shift_table_closed", true));
    params.push_back(Flag("shift_table_carried", true));
    params.push_back(Flag("shift_table_need_carry", true));
    retail::ExecuteSql(
        m_connection,
        "UPDATE shift_table SET shift_table_end = :shift_table_end, shift_table_closed = "
        ":shift_table_closed, shift_table_carried = :shift_table_carried, shift_table_need_carry = "
        ":shift_table_need_carry WHERE "
        "shift_table_closed = 0 AND system_book_code = :system_book_code AND branch_num = "
        ":branch_num AND shift_table_user_num = :shift_table_user_num",
        params);
}

// The day comparison is strict, so shifts of the given day stay open. For bizday 20240310, an open
// shift of 20240309 with need_carry 0 is closed, while one of the same day with need_carry 1 is
// left alone. Both old flag values are literals in the WHERE, since the parameters of those names
// hold the new ones. A second run finds nothing more to close among these rows.
void TShiftTableFBDao::CloseOpenBefore(const std::string &bookCode,
                                       int branchNum,
                                       const std::string &bizday)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, false);
    params.push_back(Text("shift_table_bizday", bizday, false));
    params.push_back(Time("shift_table_end", RetailNow()));
    params.push_back(Flag("shift_table_closed", true));
    params.push_back(Flag("shift_table_carried", true));
    params.push_back(Flag("shift_table_need_carry", true));
    retail::ExecuteSql(
        m_connection,
        "UPDATE shift_table SET shift_table_end = :shift_table_end, shift_table_closed = "
        ":shift_table_closed, shift_table_carried = :shift_table_carried, shift_table_need_carry = "
        ":shift_table_need_carry WHERE "
        "shift_table_closed = 0 AND system_book_code = :system_book_code AND branch_num = "
        ":branch_num AND shift_table_need_carry = 0 AND shift_table_bizday < "
        ":shift_table_bizday",
        params);
}

// Selects by the same conditions as CloseOpenByUser, so it lists what that call would close.
std::unique_ptr<model::TShiftTableArray>
TShiftTableFBDao::FindOpenByUser(const std::string &bookCode, int branchNum, int userNum)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, false);
    params.push_back(Int("shift_table_user_num", userNum));
    return Find(std::string("shift_table_closed = 0 AND ") + kBranchWhere
                    + " AND shift_table_user_num = :shift_table_user_num",
                params);
}

void TShiftTableFBDao::UpdateNeedCarry(const std::string &bookCode,
                                       int branchNum,
                                       int shiftTableNum,
                                       const std::string &bizday)
{
    // Comes before the open check, so practice mode does not refuse a closed or missing shift
    // either.
    if (retail::RetailState().PracticeMode)
        return;
    // IsOpen is false both for a closed shift and for a key with no row, so both get the same
    // message. The check has to precede the write, because the UPDATE below tests the key alone
    // and would mark a closed shift too.
    if (!IsOpen(bookCode, branchNum, shiftTableNum, bizday))
        throw core::Exception(kShiftClosedText);
    std::vector<TSqlParam> params = KeyParams(bookCode, branchNum, shiftTableNum, bizday, false);
    params.push_back(Flag("shift_table_need_carry", true));
    // every settlement marks its shift: the session's prepared statement is run again
    RunWrite(m_connection,
             std::string("UPDATE shift_table SET shift_table_need_carry = :shift_table_need_carry WHERE ")
                 + kShiftKeyWhere,
             params);
}

// Makes the shift count as not uploaded again. FindNotSynchronized and FindFirstUnsyncStart pick
// it up only if need_carry is also set, and the former only within its 90 days.
void TShiftTableFBDao::ClearSynchronized(const std::string &bookCode,
                                         int branchNum,
                                         int shiftTableNum,
                                         const std::string &bizday)
{
    std::vector<TSqlParam> params = KeyParams(bookCode, branchNum, shiftTableNum, bizday, false);
    params.push_back(Flag("shift_table_synchronized", false));
    retail::ExecuteSql(m_connection,
                       std::string("UPDATE shift_table SET shift_table_synchronized = "
                                   ":shift_table_synchronized WHERE ")
                           + kShiftKeyWhere,
                       params);
}

// Counts rows matching the key and the open flag together, so one query answers both questions;
// false does not tell a closed shift from a missing one.
bool TShiftTableFBDao::IsOpen(const std::string &bookCode,
                              int branchNum,
                              int shiftTableNum,
                              const std::string &bizday)
{
    std::vector<TSqlParam> params = KeyParams(bookCode, branchNum, shiftTableNum, bizday, false);
    params.push_back(Flag("shift_table_closed", false));
    return Table().CountWhere(m_connection,
                              std::string(kShiftKeyWhere)
                                  + " AND shift_table_closed = :shift_table_closed",
                              params)
           == 1;
}

// The closed flag is not tested, so a shift that is still open appears here once UpdateNeedCarry
// has marked it.
std::unique_ptr<model::TShiftTableArray>
TShiftTableFBDao::FindNotSynchronized(const std::string &bookCode, int branchNum)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, false);
    params.push_back(Flag("shift_table_synchronized", false));
    params.push_back(Flag("shift_table_need_carry", true));
    // The bound is inclusive: on 31 March 2024 it is 1 January 2024, and a shift of that day is
    // still returned.
    params.push_back(Text("shift_table_bizday", BizdayText(core::IncDay(RetailNow(), -90)), false));
    return Find(std::string(kBranchWhere)
                    + " AND shift_table_synchronized = :shift_table_synchronized AND "
                      "shift_table_bizday >= :shift_table_bizday AND shift_table_need_carry = "
                      ":shift_table_need_carry ORDER BY shift_table_bizday DESC",
                params);
}

// BETWEEN includes both ends, so passing the same date twice selects that single day, and a start
// after the end selects nothing. The bounds have names of their own because one column name could
// not carry two values.
std::unique_ptr<model::TShiftTableArray> TShiftTableFBDao::FindByBizdayScope(
    const std::string &bookCode, int branchNum, core::TDateTime startDate, core::TDateTime endDate)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, false);
    params.push_back(Text("StartDate", BizdayText(startDate), false));
    params.push_back(Text("EndDate", BizdayText(endDate), false));
    return Find(std::string(kBranchWhere)
                    + " AND shift_table_bizday BETWEEN :StartDate AND :EndDate",
                params);
}

// Counts open and closed shifts alike.
int TShiftTableFBDao::CountByBranch(const std::string &bookCode, int branchNum)
{
    return static_cast<int>(
        Table().CountWhere(m_connection, kBranchWhere, BranchParams(bookCode, branchNum, false)));
}

// Unlike FindNotSynchronized this has no 90-day limit, so the time returned may belong to a shift
// that the other query leaves out. With pending shifts started on 1 March at 08:00 and 2 March at
// 09:00, the result is the first.
core::TDateTime TShiftTableFBDao::FindFirstUnsyncStart(const std::string &bookCode, int branchNum)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, false);
    params.push_back(Flag("shift_table_need_carry", true));
    params.push_back(Flag("shift_table_synchronized", false));
    return retail::QueryTime(m_connection,
                             std::string("SELECT MIN(shift_table_start) FROM shift_table WHERE ")
                                 + kBranchWhere
                                 + " AND shift_table_need_carry = :shift_table_need_carry AND "
                                   "shift_table_synchronized = :shift_table_synchronized",
                             params);
}

// Spans all cashiers and business days of the branch.
std::unique_ptr<model::TShiftTableArray> TShiftTableFBDao::FindOpen(const std::string &bookCode,
                                                                    int branchNum)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, false);
    params.push_back(Flag("shift_table_closed", false));
    return Find(std::string(kBranchWhere) + " AND shift_table_closed = :shift_table_closed",
                params);
}

// The day is compared as given, so the caller must supply it in the same text form as the stored
// column.
std::unique_ptr<model::TShiftTableArray> TShiftTableFBDao::FindByBizday(const std::string &bookCode,
                                                                        int branchNum,
                                                                        const std::string &bizday)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, false);
    params.push_back(Text("shift_table_bizday", bizday, false));
    return Find(std::string(kBranchWhere) + " AND shift_table_bizday = :shift_table_bizday",
                params);
}

// The given day itself is included, and the closed flag plays no part.
std::unique_ptr<model::TShiftTableArray> TShiftTableFBDao::FindStatusZeroSince(
    const std::string &bookCode, int branchNum, const std::string &bizday)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, false);
    params.push_back(Text("shift_table_bizday", bizday, false));
    return Find(std::string(kBranchWhere)
                    + " AND shift_table_bizday >= :shift_table_bizday AND shift_table_status = 0",
                params);
}

bool TShiftTableFBDao::HasShifts(const std::string &bookCode, int branchNum)
{
    return Table().CountWhere(m_connection, kBranchWhere, BranchParams(bookCode, branchNum, true))
           > 0;
}

// Narrows the HasShifts test to one terminal, whose id is bound with the trim flag off.
bool TShiftTableFBDao::HasTerminalShifts(const std::string &bookCode,
                                         int branchNum,
                                         const std::string &terminalId)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, true);
    params.push_back(Text("shift_table_terminal_id", terminalId, false));
    return Table().CountWhere(m_connection,
                              std::string(kBranchWhere)
                                  + " AND shift_table_terminal_id = :shift_table_terminal_id",
                              params)
           > 0;
}

// Stays within the same book code; only the branch test is reversed.
bool TShiftTableFBDao::HasOtherBranchShifts(const std::string &bookCode, int branchNum)
{
    return Table().CountWhere(m_connection,
                              "system_book_code = :system_book_code AND branch_num != :branch_num",
                              BranchParams(bookCode, branchNum, true))
           > 0;
}

bool TShiftTableFBDao::HasBranchShifts(const std::string &bookCode, int branchNum)
{
    return HasShifts(bookCode, branchNum);
}

// The given day counts as well, by the same text comparison as in FindLatest.
bool TShiftTableFBDao::HasOtherBranchShiftsSince(const std::string &bookCode,
                                                 int branchNum,
                                                 const std::string &bizday)
{
    std::vector<TSqlParam> params = BranchParams(bookCode, branchNum, true);
    params.push_back(Text("shift_table_bizday", bizday, false));
    return Table().CountWhere(m_connection,
                              "system_book_code = :system_book_code AND branch_num != :branch_num "
                              "AND shift_table_bizday >= :shift_table_bizday",
                              params)
           > 0;
}

// The comparison is case-sensitive, so "firebird" yields null and callers must test the result.
// Shared ownership covers the DAO only; it does not keep the session alive.
std::shared_ptr<IShiftTableFBDao> CoShiftTableFBDao::Create(soci::session &connection,
                                                            const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TShiftTableFBDao>(connection, dbType);
    return nullptr;
}

// Answers true in three cases: no DAO for this kind of database, no row under the key, or a row
// marked closed. False therefore means that the shift was found here and is not closed.
bool ShiftClosedOrNotHeld(TShopDBPool &pool, const std::string &book, int branch, const std::string &bizday,
                          int num)
{
    soci::session &session = pool.GetConnection();
    const std::shared_ptr<IShiftTableFBDao> shifts = CoShiftTableFBDao::Create(session, TShopDBPool::GetDBType());
    if (!shifts)
        return true;
    const std::unique_ptr<model::TShiftTable> shift = shifts->Read(book, branch, num, bizday);
    // Runs after the read whether or not a row was found. The shift is an object of its own by
    // then, so the test below needs nothing more from the session.
    FinishAutoStatement(session, true);
    // The null test must come first, as it keeps a missing shift from being dereferenced.
    return !shift || shift->ShiftTableClosed;
}

} // namespace localdb
