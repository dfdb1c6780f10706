// What the daily synchronisation asks of the upload and download engines. The download part
// of the till registers the real adapter; until one is registered a run cannot start.
#pragma once

#include "core/Exception.h"
#include "core/TDateTime.h"
#include "model/sales.h"
#include "model/sync.h"

#include <functional>
#include <memory>
#include <string>

namespace shell {

class ISyncEngines
{
public:
    //! The progress of a run: percent (0: unchanged) and text.
    using Progress = std::function<void(int percent, const std::string &text)>;

    virtual ~ISyncEngines() = default;

    //! When this till last downloaded; the zero date when never.
    virtual core::TDateTime LastDownload(const std::string &bookCode,
                                         int branchNum,
                                         const std::string &machineId) = 0;
    //! Starts a run with its progress callback; false when the engines cannot start.
    virtual bool Start(Progress progress) = 0;
    //! Ends a run (errors are the engines' own); called after every successful Start.
    virtual void Finish() = 0;
    //! Generates and uploads one shift's data; a closed shift with its close step. True when
    //! the server confirms the upload complete.
    virtual bool UploadShift(const model::TShiftTable &shift) = 0;
    //! Flags a shift whose upload was not complete for a new upload.
    virtual void MarkForReupload(const model::TShiftTable &shift) = 0;
    //! The card deposits' unsettled amounts.
    virtual void DownloadUnsettledCardDeposits() = 0;
    virtual void DownloadMaxKeys() = 0;
    //! The base data; newDay when no download was made today yet.
    virtual void DownloadBaseData(bool newDay) = 0;
    //! True when the last base-data download found the branch refusing logins on negative stock.
    virtual bool NegativeStockBranch() = 0;
    virtual void DownloadBusinessSummaries() = 0;
    virtual void DownloadNegativeStockInventories() = 0;
    virtual void DownloadSecondScreenPictures(bool branchImages) = 0;

    // --- broadcast commands (a data set named by a server command) --------------------------
    //! Logs the data-sync process in at the sync server; false when the server refuses.
    virtual bool RemoteLogin() = 0;
    //! Downloads and stores the sets the command names; the items and branch prices as stored,
    //! for the sale screen's item cache.
    virtual std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &command) = 0;
};

//! The registered engines; null when none is registered.
std::shared_ptr<ISyncEngines> SyncEngines();
void RegisterSyncEngines(std::shared_ptr<ISyncEngines> engines);

} // namespace shell
