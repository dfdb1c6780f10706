// What the data-sync screen and the network test need of the running till, without any widget:
// who this till is and who is logged in, the engines of one action (each made with the screen's
// progress handler and the remote clients of the started till), the caches a download makes
// stale, the main window's exit and report download, and the tools reached from the screen.
// The shell fills it; tests fill it with real engines on the tenant server.
#pragma once

#include "core/TDateTime.h"

#include <functional>
#include <memory>
#include <string>

namespace model {
class TAppUser;
class TShiftTable;
} // namespace model

namespace synch {

class TLocalRetailDataProcess;
class TLocalSyncDataProcess;

namespace screens {

class IDataSyncHost
{
public:
    //! The progress of an engine: percent and text.
    using Progress = std::function<void(int percent, const std::string &text)>;

    virtual ~IDataSyncHost() = default;

    // --- the till and its session ------------------------------------------------------------
    virtual const core::IClock &Clock() const = 0;
    //! The till's tenant code and branch number, as its identity says.
    virtual std::string BookCode() const = 0;
    virtual int BranchNum() const = 0;
    //! Null when nobody is logged in.
    virtual std::shared_ptr<const model::TAppUser> ActiveUser() = 0;
    virtual void SetActiveUser(std::unique_ptr<model::TAppUser> user) = 0;
    //! The local record of the user of that number; null when there is none.
    virtual std::unique_ptr<model::TAppUser> ReadAppUser(int appUserNum) = 0;
    //! Null when no shift is open.
    virtual std::shared_ptr<const model::TShiftTable> ActiveShift() = 0;

    // --- options -------------------------------------------------------------------------------
    //! The front-end option that puts the keys into the captions.
    virtual bool IsShortcutEnabled() = 0;
    //! The DBServer option DownLoadPosCollect of Config.xml.
    virtual bool DownLoadPosCollect() = 0;
    //! The sale parameter AssistScreanShowBranchImage.
    virtual bool AssistScreenShowBranchImage() = 0;
    //! The process-wide negative-stock mode the last branch extension set.
    virtual int NegativeStockMode() = 0;
    //! The branch checks its stock, and the counts too.
    virtual bool BranchChecksInventory() = 0;
    virtual bool BranchChecksInventoryCount() = 0;
    //! The AllInPayIP attribute of ClientBizServer in Config.xml (the ping lines name it).
    virtual std::string AllInPayIP() = 0;

    // --- the engines of one action -------------------------------------------------------------
    //! A new engine reporting to `progress`; null when the till cannot reach its servers.
    virtual std::shared_ptr<TLocalRetailDataProcess> NewRetailEngine(Progress progress) = 0;
    virtual std::shared_ptr<TLocalSyncDataProcess> NewSyncDataProcess(Progress progress) = 0;
    //! The item pictures of the branch through the sync data process; false when the download
    //! stopped early.
    virtual bool DownloadItemPictures(TLocalSyncDataProcess &process) = 0;
    //! The second screen's pictures through the engine.
    virtual void DownloadAssistScreenImages(TLocalRetailDataProcess &engine, bool showBranchImages) = 0;
    //! The second screen reloads its pictures.
    virtual void SetAssistScreenImagesChanged() = 0;

    // --- the caches a download makes stale -------------------------------------------------------
    //! The application cache (ClearAppCache).
    virtual void ResetCache() = 0;
    //! The cached record of the till's branch is read again on next use.
    virtual void DropCurrentBranch() = 0;
    //! The sellable item list and the branch's item attributes of the cache are built again.
    virtual void ReloadItemCache() = 0;
    virtual void ReloadStoreMatrix() = 0;
    //! The supervisor authorisation reads its users again.
    virtual void DropAuthoriserUsers() = 0;
    //! The branches sharing stored-value cards with this one are read again on next use.
    virtual void ClearCardShareBranches() = 0;
    //! The main window's mark that a price broadcast is being applied.
    virtual void ClearBroadcastRunning() = 0;
    //! The items to the label scales.
    virtual void AutoDownloadScalePlu() = 0;
    //! The product-recognition data of the cloud.
    virtual void DownloadAiData() = 0;

    // --- the main window and the tools -----------------------------------------------------------
    //! The main window's exit: the program ends.
    virtual void ExitProgram() = 0;
    //! The main window's report-format download: why it failed, empty when it did not.
    virtual std::string DownloadReportFormats() = 0;
    virtual void StartRemoteAssistance() = 0;
    //! The network test screen, modally.
    virtual void ShowRpcPing() = 0;
    //! One echo of the retail server ("PosEchoRPC.echoTime", 3,000 ms); raises on any failure.
    virtual void EchoTime() = 0;
    //! Lets the screen repaint.
    virtual void PumpMessages() = 0;
};

} // namespace screens
} // namespace synch
