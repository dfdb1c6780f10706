/*
 * Maps download runs to rows of synch_log and computes the two marks that decide what the next
 * download asks for. The column table drives the generic reads and writes of the base class, while
 * this class adds the numbering of new records. Both marks share one condition and one parameter
 * list, so they count the same rows: successful base-data runs of one branch. The date limits are
 * built as text in the form yyyy-mm-dd hh:mm:ss and bound as strings.
 */
#include "localdb/sync/SynchLogFBDao.h"

#include "localdb/FieldList.h"
#include "localdb/PKFBGenerator.h"

#include <soci/soci.h>

namespace localdb {

namespace {

//! The status a successful run is stored with, as the marks bind it.
constexpr int kSucceeded = -1;

// The placeholder names must stay in step with BaseDataRunParams, which supplies a value for each
// of the four.
constexpr const char *kBaseDataRunWhere =
    "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM AND "
    "SYNCH_LOG_SUMMARY = :SYNCH_LOG_SUMMARY AND SYNCH_LOG_STATUS = :SYNCH_LOG_STATUS";

// The status is compared for equality with -1, so a row counts for the marks only when it holds
// exactly that value.
std::vector<TSqlParam> BaseDataRunParams(const std::string &bookCode, int branchNum)
{
    return {
        TextParam("SYSTEM_BOOK_CODE", bookCode),
        IntegerParam("BRANCH_NUM", branchNum),
        TextParam("SYNCH_LOG_SUMMARY", TSynchLogFBDao::kBaseDataSummary),
        IntegerParam("SYNCH_LOG_STATUS", kSucceeded),
    };
}

} // namespace

const TDaoTable &TSynchLogFBDao::Table()
{
    // times are bound to the second: milliseconds never reach the table
    static const TDaoTable table(
        "synch_log",
        model::TSynchLog::kClassInfo,
        {
            {"synch_log_num", "SynchLogNum", TParamKind::Integer, col::Key},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"branch_num", "BranchNum", TParamKind::Integer},
            {"synch_log_direction", "SynchLogDirection", TParamKind::String},
            {"synch_log_summary", "SynchLogSummary", TParamKind::String},
            {"synch_log_ip", "SynchLogIp", TParamKind::String},
            {"synch_log_user", "SynchLogUser", TParamKind::String},
            {"synch_log_start_time", "SynchLogStartTime", TParamKind::DateTime},
            {"synch_log_end_time", "SynchLogEndTime", TParamKind::DateTime},
            {"synch_log_status", "SynchLogStatus", TParamKind::Boolean},
            {"synch_log_memo", "SynchLogMemo", TParamKind::String},
        });
    return table;
}

model::TSynchLog &TSynchLogFBDao::Insert(model::TSynchLog &record)
{
    // Number 0 means not numbered yet; a record that brings its own number keeps it.
    if (record.SynchLogNum == 0)
        record.SynchLogNum = TPKFBGenerator::NextNum(Connection(), "SYNCH_LOG", "SYNCH_LOG_NUM");
    // The base version is named because this class's own Save hands unnumbered records back to
    // Insert.
    Base::Save(record);
    return record;
}

const model::TSynchLog &TSynchLogFBDao::Save(const model::TSynchLog &record)
{
    if (record.SynchLogNum != 0)
        return Base::Save(record);
    // A const record cannot take the number, so a copy is numbered and stored while the caller's
    // record still shows 0. Callers who need the number use Insert or Store.
    model::TSynchLog numbered;
    numbered.Assign(&record);
    Insert(numbered);
    return record;
}

void TSynchLogFBDao::Store(model::TSynchLog &record)
{
    // Number 0 skips the look-up. Number 7 with a row is updated; number 7 without one is inserted
    // as 7.
    if (record.SynchLogNum != 0 && Exists(record.SynchLogNum))
        Update(record);
    else
        Insert(record);
}

void TSynchLogFBDao::SaveOrUpdate(const model::TSynchLog &record)
{
    // Unlike Store this asks for the row even when the number is 0, and a new number never reaches
    // the caller, since Save works on a copy.
    if (Exists(record.SynchLogNum)) {
        TUpdateMustFindRow mustFind(Connection());
        Update(record);
    } else {
        Save(record);
    }
}

std::unique_ptr<model::TSynchLogArray> TSynchLogFBDao::FindLogByDate(const std::string &bookCode,
                                                                     core::TDateTime firstDay,
                                                                     core::TDateTime lastDay)
{
    // The time of day in both arguments is dropped, so the same day given twice covers that whole
    // day. The filter looks at the start and the order at the end: a run from 23:50 to 00:10
    // belongs to the day it began.
    return Rows(
        Table().FindWhere(Connection(),
                          "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND SYNCH_LOG_START_TIME "
                          ">= :SYNCH_LOG_START_TIME AND SYNCH_LOG_START_TIME <= "
                          ":SYNCH_LOG_END_TIME ORDER BY SYNCH_LOG_END_TIME",
                          {
                              TextParam("SYSTEM_BOOK_CODE", bookCode),
                              TextParam("SYNCH_LOG_START_TIME",
                                        core::FormatDateTime("yyyy-mm-dd", firstDay) + " 00:00:00"),
                              TextParam("SYNCH_LOG_END_TIME",
                                        core::FormatDateTime("yyyy-mm-dd", lastDay) + " 23:59:59"),
                          }));
}

core::TDateTime TSynchLogFBDao::FindLastDownloadDate(const std::string &bookCode, int branchNum)
{
    // Stays at its default when the query returns no row, which callers read as no download yet.
    core::TDateTime mark;
    ForEachRow(Connection(),
               std::string("SELECT FIRST 1 SYNCH_LOG_START_TIME FROM SYNCH_LOG WHERE ")
                   + kBaseDataRunWhere + " ORDER BY SYNCH_LOG_START_TIME DESC",
               BaseDataRunParams(bookCode, branchNum),
               [&](const soci::row &row) {
                   TFieldList fields(row);
                   mark = TRowValues(row, fields).DateTime("SYNCH_LOG_START_TIME");
               });
    return mark;
}

bool TSynchLogFBDao::CheckSynchLog(const std::string &bookCode,
                                   int branchNum,
                                   core::TDateTime today)
{
    // With today at 2024-03-05 10:15, DateOf cuts the time, one day is taken off, and the limit
    // becomes 2024-03-04 06:00:00.
    const std::string since =
        core::FormatDateTime("yyyy-mm-dd", core::IncDay(core::DateOf(today), -1)) + " 06:00:00";
    std::vector<TSqlParam> params = BaseDataRunParams(bookCode, branchNum);
    params.push_back(TextParam("SYNCH_LOG_START_TIME", since));
    return Table().CountWhere(Connection(),
                              std::string(kBaseDataRunWhere)
                                  + " AND SYNCH_LOG_START_TIME >= :SYNCH_LOG_START_TIME",
                              params)
           > 0;
}

} // namespace localdb
