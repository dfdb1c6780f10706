/*
 * Maps rows of retail_report to report records through one static column table, which the reads,
 * saves and counts share. Rows that become records pass through FinishReport, which fills in the
 * print mode, a field without a column. Templates can be gone in two ways: Delete and DeleteAll
 * remove rows, while a row with report_delete_flag set stays stored and is left out only by
 * FindByType and HasType.
 */
#include "localdb/retail/RetailReportFBDao.h"

#include "localdb/SystemBookFBDao.h"
#include "localdb/retail/RetailCommon.h"

namespace localdb {

namespace {

// Carried by each String and Memo column below, so report texts are written without trimming.
constexpr unsigned kReportRaw = col::NoTrimWrite;

// The print mode is worked out on each read from ReportConfig: exactly kPrintAsImage gives image
// printing, anything else, an empty text included, gives text printing. Since Table() has no
// column for it, changing ReportPrintMode on a record doesn't survive a save; ReportConfig has to
// change.
std::unique_ptr<model::TRetailReport> FinishReport(std::unique_ptr<model::TROComplexType> row)
{
    auto report = CastRecord<model::TRetailReport>(std::move(row));
    if (report)
        report->ReportPrintMode =
            report->ReportConfig == kPrintAsImage ? kPrintAsImage : kPrintAsText;
    return report;
}

// Keeps the row order and moves each record into the array. No rows give an empty array, not null.
std::unique_ptr<model::TRetailReportArray> FinishReports(TRecordList rows)
{
    auto array = std::make_unique<model::TRetailReportArray>();
    for (auto &row : rows)
        array->Add(FinishReport(std::move(row)));
    return array;
}

// Shared by FindByType and HasType so that both apply the same filter. The names must match the
// placeholders in their conditions.
std::vector<TSqlParam> TypeParams(const std::string &reportType)
{
    return {TSqlParam{"report_type", reportType, TParamKind::String, false},
            TSqlParam{"report_delete_flag", false, TParamKind::Boolean}};
}

} // namespace

// Built on the first call and then shared by all DAO objects. Each entry pairs a column with a
// record property and its kind, so a new column has to be added here to be loaded and saved.
// report_id is the key.
const TDaoTable &TRetailReportFBDao::Table()
{
    static const TDaoTable table(
        "retail_report",
        model::TRetailReport::kClassInfo,
        {
            {"report_id", "ReportId", TParamKind::String, col::Key | kReportRaw},
            {"report_name", "ReportName", TParamKind::String, kReportRaw},
            {"report_default", "ReportDefault", TParamKind::Boolean},
            {"report_memo", "ReportMemo", TParamKind::Memo, kReportRaw},
            {"report_type", "ReportType", TParamKind::String, kReportRaw},
            {"report_version", "ReportVersion", TParamKind::String, kReportRaw},
            {"report_content", "ReportContent", TParamKind::Memo, kReportRaw},
            {"report_oss_url", "ReportOssUrl", TParamKind::String, kReportRaw},
            {"report_config", "ReportConfig", TParamKind::Memo, kReportRaw},
            {"file_name", "FileName", TParamKind::String, kReportRaw},
            {"file_type", "FileType", TParamKind::String, kReportRaw},
            {"create_time", "CreateTime", TParamKind::DateTime},
            {"update_time", "UpdateTime", TParamKind::DateTime},
            {"create_by", "CreateBy", TParamKind::String, kReportRaw},
            {"update_by", "UpdateBy", TParamKind::String, kReportRaw},
            {"branch_nums", "BranchNums", TParamKind::Memo, kReportRaw},
            {"branch_region_nums", "BranchRegionNums", TParamKind::Memo, kReportRaw},
            {"report_delete_flag", "ReportDeleteFlag", TParamKind::Boolean},
        });
    return table;
}

// The session is held by reference and must outlive the DAO.
TRetailReportFBDao::TRetailReportFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

// Looks the id up without regard to the delete flag, so a template marked as deleted is still
// returned; an unknown id gives null.
std::unique_ptr<model::TRetailReport> TRetailReportFBDao::Read(const std::string &reportId)
{
    TRecordList rows =
        Table().FindWhere(m_connection,
                          "report_id = :report_id",
                          {TSqlParam{"report_id", reportId, TParamKind::String, false}});
    if (rows.empty())
        return nullptr;
    return FinishReport(std::move(rows.front()));
}

// Returns the caller's own object, not a stored copy, so the reference lives only as long as the
// argument.
const model::TRetailReport &TRetailReportFBDao::Save(const model::TRetailReport &record)
{
    Table().Save(m_connection, record);
    return record;
}

void TRetailReportFBDao::Update(const model::TRetailReport &record)
{
    Table().Update(m_connection, record);
}

void TRetailReportFBDao::SaveOrUpdate(const model::TRetailReport &record)
{
    if (Exists(record.ReportId)) {
        // The guard lasts to the end of this branch, so it covers this one Update; a direct call
        // of Update runs without it.
        TUpdateMustFindRow mustFind(m_connection);
        Update(record);
    } else {
        Save(record);
    }
}

void TRetailReportFBDao::Delete(const model::TRetailReport &record)
{
    Table().DeleteWhere(m_connection,
                        "report_id = :report_id",
                        {TSqlParam{"report_id", record.ReportId, TParamKind::String, false}});
}

// The record is replaced by a newly read object, so pointers into the old one become invalid, and
// it turns null when the row is gone. Read finishes before the assignment frees the old record,
// which keeps the id passed by reference valid.
void TRetailReportFBDao::Refresh(std::unique_ptr<model::TRetailReport> &record)
{
    if (!record)
        return;
    record = Read(record->ReportId);
}

bool TRetailReportFBDao::Exists(const std::string &reportId)
{
    return Table().CountWhere(m_connection,
                              "report_id = :report_id",
                              {TSqlParam{"report_id", reportId, TParamKind::String, false}})
           == 1;
}

// Passes no condition on the delete flag, unlike FindByType.
std::unique_ptr<model::TRetailReportArray> TRetailReportFBDao::FindAll()
{
    return FinishReports(Table().FindAll(m_connection));
}

std::unique_ptr<model::TRetailReportArray>
TRetailReportFBDao::FindByType(const std::string &reportType)
{
    return FinishReports(
        Table().FindWhere(m_connection,
                          "report_type = :report_type AND report_delete_flag = :report_delete_flag",
                          TypeParams(reportType)));
}

void TRetailReportFBDao::DeleteAll()
{
    retail::ExecuteSql(m_connection, "DELETE FROM retail_report", {});
}

// The tenant code is not used; the type alone selects. With a live template updated at 09:00 and a
// deleted one at 10:00 the result is 10:00, so a deletion also moves this time forward.
core::TDateTime TRetailReportFBDao::GetLastEditTime(const std::string &,
                                                    const std::string &reportType)
{
    return retail::QueryTime(m_connection,
                             "SELECT MAX(update_time) FROM retail_report WHERE report_type = "
                             ":report_type",
                             {TSqlParam{"report_type", reportType, TParamKind::String, false}});
}

// Counts with the filter of FindByType. It can be false while GetLastEditTime gives a real time,
// when only deleted templates of the type remain.
bool TRetailReportFBDao::HasType(const std::string &, const std::string &reportType)
{
    return Table().CountWhere(m_connection,
                              "report_type = :report_type AND report_delete_flag = "
                              ":report_delete_flag",
                              TypeParams(reportType))
           > 0;
}

std::shared_ptr<IRetailReportDao> CoRetailReportDao::Create(soci::session &connection,
                                                            const std::string &dbType)
{
    // The comparison is case-sensitive: "firebird" gives null.
    if (dbType == "Firebird")
        return std::make_shared<TRetailReportFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
