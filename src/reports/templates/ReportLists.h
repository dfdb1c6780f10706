// The kinds' report records as the till keeps them in the application cache: the branch's
// records of a kind, all records of a kind, the receipt logo the receipt's first record names,
// and the store and export of records. Load and store failures are shown as a tip; nothing is
// cached then, so the next call asks the report service again.
#pragma once

#include "model/reports.h"

#include <memory>
#include <string>

namespace core {
class IPrompt;
}

namespace reports {

//! The receipt logo in the program folder, refreshed when the receipt kind's records are read.
inline constexpr const char *kReceiptLogoFile = "BLOGO.bmp";
//! The key suffix of a kind's records of every scope.
inline constexpr const char *kAllReportsSuffix = "ALL";
//! The most a template may hold.
inline constexpr std::size_t kMaxTemplateBytes = 1048576;

//! The kind's records from the application cache; on a miss they are read with LoadReportSet
//! (the till's tenant and branch, the kind) and stored under the kind, and the receipt logo is
//! refreshed (RefreshReceiptLogo). A failure shows its text as a tip and answers null. The
//! records belong to the cache.
std::shared_ptr<const model::TReportArray> GetCacheReportList(const std::string &kind);

//! The records to print and list: with the report service's new-print check on for the kind,
//! GetCacheReportList; otherwise every record of the kind (LoadAllReport), cached under the kind
//! followed by "ALL". A failure shows its text as a tip and answers null.
std::shared_ptr<const model::TReportArray> GetCachePrintReportList(const std::string &kind);
//! The records the report-format manager lists for the receipt kind: the same rule.
inline std::shared_ptr<const model::TReportArray> GetCacheAllReportList(const std::string &kind)
{
    return GetCachePrintReportList(kind);
}

//! The last record of the list; null for a missing or empty list.
const model::TReport *GetLastReport(const model::TReportArray *records);

//! For the receipt kind with at least one record: "BLOGO.bmp" of the program folder is deleted
//! (a failure is logged, "BLOGO.bmp图片删除失败") and, when the first record names a picture
//! (ReportQRCode), that picture is downloaded into it. Any other kind: nothing.
void RefreshReceiptLogo(const std::string &kind, const model::TReportArray &records);

//! Stores the kind's records: a record with a template stream takes the stream's text as its
//! template, then the report service's SaveReportSet. A failure shows its text as a tip and
//! answers false. Either way the kind's cached records (both keys) are dropped, so the next
//! read asks the service.
bool SaveReportList(model::TReportArray &records, const std::string &kind);

//! The template export: a save dialog ("(*.fr3)|*.fr3", proposing `proposedName`); ".fr3" is
//! appended to the chosen name (always) and the template written in full or not at all; then
//! "数据导出成功！" ("导出提示"), or "数据导出失败:[%s]!" ("导出错误"). False when cancelled or
//! failed.
bool ExportReportFile(core::IPrompt &prompt, const std::string &templateText, const std::string &proposedName = {});

//! Writes a whole file through a temporary file: `chosen` with `extension` appended (always);
//! the export boxes as above. Shared by the template and the list exports.
bool ExportTextFile(core::IPrompt &prompt,
                    const std::string &filter,
                    const std::string &extension,
                    const std::string &proposedName,
                    const std::string &bytes);

} // namespace reports
