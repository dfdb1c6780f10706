// The local report service: which report templates a branch prints a kind with,
// whether printing of a kind is off at a branch, and the downloaded templates.
//
// Report sets are XML documents kept as tenant and branch resources; their reader and
// writer come with the parameter documents and reach this service through
// IReportSetDocument, registered at start-up (or given to the constructor).
#pragma once

#include "model/reports.h"
#include "services/shifts.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

//! The report-set document: a kind's template list as XML text and back.
class IReportSetDocument
{
public:
    virtual ~IReportSetDocument() = default;
    //! Raises the reader's error for a text that is not a report set.
    virtual std::unique_ptr<model::TReportArray> Read(const std::string &text) = 0;
    virtual std::string Write(const model::TReportArray &reports) = 0;
};

//! The process-wide report-set document; null until start-up registers one.
void SetReportSetDocument(std::shared_ptr<IReportSetDocument> document);
std::shared_ptr<IReportSetDocument> ReportSetDocument();

//! The tenant resource that switches printing of a kind off, and whether the kind is
//! decided by that setting alone; the empty name for a kind without one.
struct TNoPrintSetting
{
    std::string Name;
    bool SettingOnly = false;
};
TNoPrintSetting NoPrintSettingOf(const std::string &reportKind);

//! Whether a branch is in a scope: the branch list names it, the region list names its
//! region (a region of 0 is in none), or both lists are empty. Items are separated by
//! commas or blanks.
bool InReportScope(const std::string &branchList,
                   const std::string &regionList,
                   int branchNum,
                   int regionNum);

class TLocalReportService final : public services::TLocalReportServiceBase
{
public:
    //! Works with the given pool (the process-wide one when null) and report-set document
    //! (the registered one when null).
    explicit TLocalReportService(TShopDBPool *pool = nullptr,
                                 std::shared_ptr<IReportSetDocument> document = nullptr);

    static const char *ClassName() { return "TLocalReportService"; }

    std::unique_ptr<model::TReportArray> LoadReportSet(const std::string &ABookCode,
                                                       std::int32_t ABranchNum,
                                                       const std::string &AReportType) override;
    std::unique_ptr<model::TReportArray> LoadAllReport(const std::string &ABookCode,
                                                       std::int32_t ABranchNum,
                                                       const std::string &AReportType) override;
    void SaveReportSet(const model::TReportArray *AReportList,
                       const std::string &AReportType,
                       const std::string &ABookCode,
                       std::int32_t ABranchNum) override;
    bool CheckNotReport(const std::string &ABookCode,
                        std::int32_t ABranchNum,
                        const std::string &AReportType) override;
    void SynchRetailReports(const std::string &ABookCode,
                            const std::string &AReportType,
                            const model::TRetailReportArray *ARetailReports,
                            std::int32_t ABranchNum,
                            const std::string &FileMd5) override;
    bool CheckUpdateRetailReport(const std::string &ABookCode,
                                 std::int32_t ABranchNum,
                                 const std::string &AReportType,
                                 const std::string &FileMd5) override;
    core::TDateTime GetReportLastEditTime(const std::string &ASystemBookCode,
                                          const std::string &ReprotType) override;
    bool CheckNewPrint(const std::string &ABookCode, const std::string &AReportType) override;

private:
    IReportSetDocument &Document();
    int RegionOf(const std::string &bookCode, int branchNum);
    //! The entries of a tenant report set that apply to the branch.
    std::unique_ptr<model::TReportArray>
    TenantEntries(const model::TReportArray &set, int branchNum, int regionNum);

    TShopDBPool *m_pool;
    std::shared_ptr<IReportSetDocument> m_document;
};

} // namespace localdb
