// The daily synchronisation's engines over the till's download engine: each run makes one
// engine with the remote clients of the started till, and the operations of the daily
// synchronisation reach it. The shift upload joins here with the upload engine.
#pragma once

#include "params/members/CardRecordUpload.h"
#include "sale/SyncProcess.h"
#include "shell/SyncEngines.h"
#include "sync/LocalRetailDataProcess.h"
#include "sync/LocalSyncDataProcess.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace services {
class IRetailPosRpcService;
class IBizJsonRpcService;
namespace rpc {
class ISynchRpcService;
class IMemberRpcService;
class IKivRetailRpcService;
class ICardRemoteRpcService;
} // namespace rpc
} // namespace services

namespace shell {

class TAppContext;
class TShellStartupSteps;

//! What one run of the engines works with; the adapter owns it for the run.
struct TSyncRunParts
{
    std::unique_ptr<synch::ISyncHost> Host;
    std::unique_ptr<services::IRetailPosRpcService> Retail;
    std::unique_ptr<services::rpc::ISynchRpcService> Synch;
    std::unique_ptr<services::rpc::IMemberRpcService> Member;
    std::unique_ptr<services::IBizJsonRpcService> Biz;
    std::unique_ptr<services::rpc::IKivRetailRpcService> Upload;
    //! Over Member.
    std::unique_ptr<synch::IShiftMemberUploads> MemberUploads;
    //! The card records' uploads of the sync data process.
    std::unique_ptr<services::rpc::ICardRemoteRpcService> Card;
    TSyncRunParts();
    TSyncRunParts(TSyncRunParts &&) noexcept;
    TSyncRunParts &operator=(TSyncRunParts &&) noexcept;
    ~TSyncRunParts();
};

class TSyncEnginesAdapter final : public ISyncEngines
{
public:
    //! Makes the parts of a run, its host reporting to the progress given.
    using PartsMaker = std::function<TSyncRunParts(Progress progress)>;

    explicit TSyncEnginesAdapter(PartsMaker makeParts);
    ~TSyncEnginesAdapter() override;

    core::TDateTime LastDownload(const std::string &bookCode,
                                 int branchNum,
                                 const std::string &machineId) override;
    bool Start(Progress progress) override;
    void Finish() override;
    bool UploadShift(const model::TShiftTable &shift) override;
    void MarkForReupload(const model::TShiftTable &shift) override;
    void DownloadUnsettledCardDeposits() override;
    void DownloadMaxKeys() override;
    void DownloadBaseData(bool newDay) override;
    bool NegativeStockBranch() override;
    void DownloadBusinessSummaries() override;
    void DownloadNegativeStockInventories() override;
    void DownloadSecondScreenPictures(bool branchImages) override;
    bool RemoteLogin() override;
    std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &command) override;

    //! A sync data process for one job with remote clients of its own; its progress goes to
    //! `progress` (none when null). The job's parts live as long as it.
    struct TDataJob
    {
        TSyncRunParts Parts;
        std::unique_ptr<synch::TLocalSyncDataProcess> Process;
    };
    //! Null when the till is not started far enough to call the servers.
    std::unique_ptr<TDataJob> NewDataJob(Progress progress);
    //! A download engine for one job with remote clients of its own, reporting to `progress`;
    //! the engine and its parts go together. Null as NewDataJob.
    std::shared_ptr<synch::TLocalRetailDataProcess> NewRetailJob(Progress progress);

    //! The item pictures of the data-sync screen in a data job of their own: the login at the
    //! sync server, the download and the job's end, reporting to `progress` (none when null).
    //! What the download answers; raises what the login or the download raises.
    bool DownloadItemPictures(Progress progress);

    //! The sync data process of the run (started without progress when no run is): the
    //! broadcast downloads, the card lists, the promotions through the sync server, the last
    //! keys and the repair upload.
    synch::TLocalSyncDataProcess &DataProcess();

private:
    //! The engine of the run, started without progress when no run is.
    synch::TLocalRetailDataProcess &Engine();

    PartsMaker m_makeParts;
    TSyncRunParts m_parts;
    std::unique_ptr<synch::TLocalRetailDataProcess> m_engine;
    std::unique_ptr<synch::TLocalSyncDataProcess> m_dataProcess;
    bool m_hasProgress = false;
};

//! The sale screen's synchronisation over the engines: one data job from the login to its end.
std::unique_ptr<sale::ISyncProcess> MakeSaleSyncProcess(std::shared_ptr<TSyncEnginesAdapter> engines);
//! The card switch's upload of a card user's records, under the session's active shift.
std::unique_ptr<params::ICardRecordUpload> MakeCardRecordUpload(std::shared_ptr<TSyncEnginesAdapter> engines,
                                                               TAppContext &context);

//! The setting of TillSettings.ini that bounds the pages of a paged download.
inline constexpr const char *kDownloadPageLimitKey = "DownloadPageLimit";
//! The settings that bound the pages of a download by command (items and branch prices) and of
//! the download of every item and of the member-card lists.
inline constexpr const char *kCommandPageLimitKey = "CommandPageLimit";
inline constexpr const char *kAllItemPageLimitKey = "AllItemPageLimit";
//! The setting that bounds the pages of the exception card users and of the replaced cards.
inline constexpr const char *kCardPageLimitKey = "CardPageLimit";
//! The setting of TillSettings.ini that says the shop's member cards are ID cards served by the
//! member centre (as kIcCardEnabledKey): the till keeps no card lists then.
inline constexpr const char *kIdCardEnabledKey = "IdCardEnabled";
//! The setting of TillSettings.ini that says the shop's member cards are IC chip cards ("1",
//! "-1" or "true"); any other value, or none, means magnetic cards.
inline constexpr const char *kIcCardEnabledKey = "IcCardEnabled";
//! What that setting says for the program folder.
bool TillReadsIcCards(const std::filesystem::path &programDir);
//! What the ID-card setting says for the program folder.
bool TillReadsIdCards(const std::filesystem::path &programDir);

//! The process-wide negative-stock mode the last branch extension set: 0 before the first,
//! 1 when the branch refuses logins on negative stock, else 2.
int NegativeStockMode();
void SetNegativeStockMode(int mode);

//! The download engine's host over the started till: its identity, settings and session, and
//! the cached lists it keeps current (the branch record, the cached answers), reporting to
//! `progress`.
std::unique_ptr<synch::ISyncHost> MakeShellSyncHost(TShellStartupSteps &steps,
                                                    TAppContext &context,
                                                    ISyncEngines::Progress progress = nullptr);

//! The adapter over the started till: its host services' callers, identity, settings and
//! cached lists.
std::shared_ptr<TSyncEnginesAdapter> MakeShellSyncEngines(TShellStartupSteps &steps,
                                                          TAppContext &context);

} // namespace shell
