// The daily synchronisation: uploads the shifts that are not yet sent, restores the maximum
// keys after an unclean end, downloads the base data once a day (or as configured), then the
// negative-stock inventories and the second-screen pictures. Every failure is logged and
// shown and ends the run; the run always answers True.
#pragma once

#include "core/TDateTime.h"
#include "shell/SyncEngines.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
class IProgress;
} // namespace core

namespace config {
class TTenantLists;
}

namespace services {
class IShiftTableService;
}

namespace shell {

//! Tenants whose shifts are not uploaded between 08:00 and 08:59.
inline constexpr const char *kNoMorningShiftUploadTenants = "NoMorningShiftUploadTenants";
//! What a whole download leaves for the cashier once its progress window has closed.
inline constexpr const char *kDownloadDoneText = "数据下载完成！";
//! Tenants whose price-adjustment broadcasts are cleared after the download.
inline constexpr const char *kPriceBroadcastCleanupTenants = "PriceBroadcastCleanupTenants";

struct TDailySyncSettings
{
    std::string BookCode;
    int BranchNum = 0;
    //! The till's terminal id under which its downloads are logged.
    std::string MachineId;
    //! DBServer DownLoadRate: 1 downloads at every run, else once a day.
    int DownLoadRate = 0;
    //! DBServer DownLoadPosCollect: also the business summaries.
    bool DownLoadPosCollect = false;
    //! The sale parameter AssistScreanShowBranchImage.
    bool AssistScreenShowBranchImage = false;
    //! The previous run of the till ended through its exit.
    bool ClosedNormally = true;
    std::shared_ptr<const core::IClock> Clock;
};

class TDailySync
{
public:
    TDailySync(TDailySyncSettings settings,
               const config::TTenantLists &tenants,
               core::IPrompt *prompt,
               std::shared_ptr<ISyncEngines> engines = nullptr);

    bool SyncData(bool noDownload, bool forceDownload);
    void ReportSyncProgress(int percent, const std::string &text);
    //! The download rate of the next runs (the login's download sets 1 for its run).
    void SetDownLoadRate(int rate) { m_settings.DownLoadRate = rate; }
    int DownLoadRate() const { return m_settings.DownLoadRate; }
    //! What the last run leaves the cashier to read once its progress window has closed: the
    //! last step it reported (a download ends with "基础资料备份完毕"), or that it could not start;
    //! empty when it told a failure itself or had nothing to do.
    const std::string &LastRunResult() const { return m_result; }

    //! The clean-up of price-adjustment broadcasts (the common service's delete).
    std::function<void(const std::string &command)> DeleteBroadcastCommand;
    //! The automatic label-scale download after the master data; null: no label scales. An
    //! exception is logged and the run goes on.
    std::function<void()> AutoDownloadScalePlu;
    //! The automatic download of the recognition data after the master data; null: none. What
    //! it raises is logged and the run goes on.
    std::function<void()> DownloadAiData;
    //! The shift-table service; the factory's local-first one by default.
    std::function<std::shared_ptr<services::IShiftTableService>()> ShiftTables;

private:
    core::TDateTime Now() const;
    void Show(const std::string &text);
    void RunSteps(ISyncEngines &engines,
                  const model::TShiftTableArray *shifts,
                  bool uploadShifts,
                  bool download,
                  bool newDay,
                  core::TDateTime last);

    TDailySyncSettings m_settings;
    const config::TTenantLists &m_tenants;
    core::IPrompt *m_prompt;
    std::shared_ptr<ISyncEngines> m_engines;
    std::unique_ptr<core::IProgress> m_progress;
    std::string m_lastText;
    int m_lastPercent = 0;
    //! The run showed the cashier a message of its own.
    bool m_told = false;
    std::string m_result;
};

} // namespace shell
