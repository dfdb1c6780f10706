// The data-access object of synch_log: one row per master-data download run, and the two
// questions every incremental download asks of it (from when must the servers send the
// changes, and did a download succeed since yesterday morning).
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableDao.h"
#include "model/settings.h"

#include <memory>
#include <string>

namespace localdb {

class ISynchLogDao : public IDaoCore<model::TSynchLog, model::TSynchLogArray, TKey<int>>
{
public:
    //! The tenant's rows (every branch) started from firstDay 00:00:00 through lastDay
    //! 23:59:59, by end time.
    virtual std::unique_ptr<model::TSynchLogArray> FindLogByDate(const std::string &bookCode,
                                                                 core::TDateTime firstDay,
                                                                 core::TDateTime lastDay) = 0;
    //! The start of the newest successful base-data download of the branch; 0 when none.
    virtual core::TDateTime FindLastDownloadDate(const std::string &bookCode, int branchNum) = 0;
    //! A successful base-data download of the branch started at or after 06:00:00 of the day
    //! before `today`.
    virtual bool
    CheckSynchLog(const std::string &bookCode, int branchNum, core::TDateTime today) = 0;
    //! Save of a record numbered 0 first numbers it (the table's largest number plus one) and
    //! leaves the number in the record.
    virtual model::TSynchLog &Insert(model::TSynchLog &record) = 0;
    //! Update when a row has the record's number, else Insert.
    virtual void Store(model::TSynchLog &record) = 0;
};

//! Texts are trimmed both ways; the two times are stored to the second; the status is
//! written -1/0 and any non-zero number reads as true. The terminal and OSS fields are not
//! stored and read back empty.
class TSynchLogFBDao final : public TDaoOf<ISynchLogDao, TSynchLogFBDao>
{
public:
    using Base = TDaoOf<ISynchLogDao, TSynchLogFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    //! The summary and status of the rows the download engines write, which the marks count.
    static constexpr const char *kBaseDataSummary = "本地分店基础资料下载";

    using ISynchLogDao::Save;
    const model::TSynchLog &Save(const model::TSynchLog &record) override;
    void SaveOrUpdate(const model::TSynchLog &record) override;
    model::TSynchLog &Insert(model::TSynchLog &record) override;
    void Store(model::TSynchLog &record) override;
    std::unique_ptr<model::TSynchLogArray> FindLogByDate(const std::string &bookCode,
                                                         core::TDateTime firstDay,
                                                         core::TDateTime lastDay) override;
    core::TDateTime FindLastDownloadDate(const std::string &bookCode, int branchNum) override;
    bool CheckSynchLog(const std::string &bookCode, int branchNum, core::TDateTime today) override;
};

using CoSynchLogFBDao = TDaoFactory<ISynchLogDao, TSynchLogFBDao>;

} // namespace localdb
