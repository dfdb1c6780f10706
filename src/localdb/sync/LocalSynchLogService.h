// The local log of master-data downloads: the download engines save one row per run and ask
// it, before they download, from which time the servers must send each kind's changes.
#pragma once

#include "core/TDateTime.h"
#include "services/shifts.h"

#include <string>
#include <vector>

namespace localdb {

class TShopDBPool;

//! A kind whose mark is the newest edit time its own table holds.
struct TSynchKindMark
{
    const char *Kind;   //!< the kind text, compared exactly
    const char *Table;  //!< the kind's local table
    const char *Column; //!< its edit-time column
    bool PerTenant;     //!< only the tenant's rows count
};

//! The kinds with a table of their own, in the order they are matched.
const std::vector<TSynchKindMark> &SynchKindMarks();

class TLocalSynchLogService final : public services::TLocalSynchLogServiceBase
{
public:
    //! Works with the given pool (the process-wide one when null) and asks the given clock
    //! for today (the wall clock when null).
    explicit TLocalSynchLogService(TShopDBPool *pool = nullptr,
                                   const core::IClock *clock = nullptr);

    static const char *ClassName() { return "TLocalSynchLogService"; }

    //! The tenant's runs of every branch, from the first day through the last.
    std::unique_ptr<model::TSynchLogArray> FindLogByDate(const std::string &SystemBookCode,
                                                         std::int32_t ABranchNum,
                                                         core::TDateTime AStartDate,
                                                         core::TDateTime AStartEnd) override;
    //! Inserts (numbering a record of number 0) or updates the row in one transaction; the
    //! copy handed back carries the number.
    std::unique_ptr<model::TSynchLog> Save(const model::TSynchLog *ASynchLog) override;
    //! The newest edit time of the kind's own table, or, for any other text (the till's
    //! terminal identifier), the start of the branch's last successful base-data download.
    core::TDateTime FindLastDownloadDate(const std::string &ASystemBookCode,
                                         std::int32_t ABranchNum,
                                         const std::string &ATerimalId) override;
    //! A successful base-data download of the branch since 06:00 yesterday.
    bool CheckSynchLog(const std::string &ASystemBookCode,
                       std::int32_t ABranchNum,
                       const std::string &ATerimalId) override;

private:
    TShopDBPool *m_pool;
    const core::IClock *m_clock;
};

} // namespace localdb
