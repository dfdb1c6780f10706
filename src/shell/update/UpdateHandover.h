// The hand-over to the two updater programs: the auto-update client beside the program (driven
// by AutoUpdateClient.ini and the update servers of the tenant's server set) and the sibling
// updater in "Nimbus" (driven by its "uconfig.ini"). The till writes and reads their files; it
// never starts an updater on this system, and the update client's own service is reached only
// through IUpdateService (absent here: it answers that there is no update).
#pragma once

#include "config/TenantLists.h"
#include "services/json/proxy/SystemBookProxy.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell {
struct TConstValues;
}

namespace shell::update {

//! The program file the updaters name: they read it from the ini texts.
inline constexpr const char *kProgramFile = "FrontTill.exe";
//! The sibling edition that also writes AutoUpdateClientConfig.ini.
inline constexpr const char *kFruitEditionFile = "PellowPos.exe";
inline constexpr const char *kUpdateClientIni = "AutoUpdateClient.ini";
inline constexpr const char *kUpdateClientExe = "AutoUpdateClient.exe";
inline constexpr const char *kNewUpdateClientExe = "$$AutoUpdateClient.exe";

//! The three tenant lists whose channel comes from their channel file, in the order of
//! evaluation, with the prefix of their log line.
struct TChannelList
{
    const char *List;
    const char *LogPrefix;
};
extern const TChannelList kChannelLists[3];

struct TUpdateEnv
{
    std::filesystem::path ProgramDir;
    std::string TenantCode;
    int Branch = 0;
    config::TTenantLists Lists;
    //! The tenant channel of the channel file (the downloader's look-up); "" when none.
    std::function<std::string(const std::string &tenant, int branch)> TenantChannel;
    //! The not-configured "TargetURL" and the sibling updater's default download address.
    std::string PlaceholderUrl;
    std::string NimbusDownloadUrl;
    //! The edition's program file.
    std::string ProgramFile = kProgramFile;
    //! The process-wide update channel and server text.
    TConstValues *Values = nullptr;
    //! Stores the business server's address and the pay port in Config.xml (the sibling fruit
    //! edition's AutoUpdateClientConfig.ini goes with it).
    std::function<void(const std::string &targetUrl, int payPort)> SaveTarget;
};

//! The channel from the tenant's channel file (GetTenantChannel).
std::string GetTenantChannel(const TUpdateEnv &env, const std::string &tenant, int branch);

//! Writes AutoUpdateClient.ini for the set (only when it has an update server, a channel and
//! both ports): created with its table when missing; "Project", "TargetURL" and "Servers" only
//! when the channel changed, so an unchanged set writes nothing. Then the process-wide channel
//! and server, and the sibling updater for a "BRAMBLE" channel. File errors propagate.
void PrepareUpdateClient(const TUpdateEnv &env, const services::json::TSystemBookProxy &set);
//! "Nimbus/uconfig.ini" (only when it exists): "main" and, when it changed, "updateurl".
void UpdateNimbusConfig(const TUpdateEnv &env,
                        const std::string &channel,
                        const services::json::TSystemBookProxy &set);
std::string BuildNimbusUpdateUrl(const std::string &channel,
                                 const services::json::TSystemBookProxy &set,
                                 const std::string &defaultDownloadUrl);
//! AutoUpdateClientConfig.ini of the sibling fruit edition, with the business server's address
//! and pay port 80 stored through the env's SaveTarget.
void WriteUpdateClientConfig(const TUpdateEnv &env,
                             const services::json::TSystemBookProxy &set,
                             bool test);

//! What the update client's service answered: the updates it offers.
struct TUpdateInfo
{
    std::vector<std::string> Updates;
};

//! The update client's remote service (an outside program of the update platform).
class IUpdateService
{
public:
    virtual ~IUpdateService() = default;
    //! The updates of `project` since `lastUpdateId`, asked at `targetUrl` within the time-out;
    //! raises on a service error.
    virtual std::unique_ptr<TUpdateInfo> UpdatesSince(const std::string &targetUrl,
                                                      const std::string &project,
                                                      const std::string &lastUpdateId,
                                                      int timeoutMs) = 0;
    //! The channel's own time-out (0: none); put back after a check.
    virtual int ChannelTimeout() const { return 0; }
    virtual void SetChannelTimeout(int) {}
};

//! No update platform on this system: never an update.
class TAbsentUpdateService final : public IUpdateService
{
public:
    std::unique_ptr<TUpdateInfo>
    UpdatesSince(const std::string &, const std::string &, const std::string &, int) override
    {
        return nullptr;
    }
};

//! A scripted service for tests: answers `Offered` (or raises `Failure`) and counts the calls.
class TSimulatedUpdateService final : public IUpdateService
{
public:
    std::vector<std::string> Offered;
    std::optional<std::string> Failure;
    int Calls = 0;
    int LastTimeoutMs = 0;
    int Timeout = 30000;

    std::unique_ptr<TUpdateInfo> UpdatesSince(const std::string &targetUrl,
                                              const std::string &project,
                                              const std::string &lastUpdateId,
                                              int timeoutMs) override;
    int ChannelTimeout() const override { return Timeout; }
    void SetChannelTimeout(int ms) override { Timeout = ms; }
};

//! Checks a downloaded file against the downloads manifest: true when it lists the file's
//! digest under `name`, else false with the reason.
using TDigestCheck = std::function<bool(
    const std::filesystem::path &file, const std::string &name, std::string &reason)>;

class TAutoUpdateClientData
{
public:
    //! Prepares AutoUpdateClient.ini in the program folder (PrepareIni).
    TAutoUpdateClientData(std::filesystem::path programDir,
                          std::string placeholderUrl,
                          std::shared_ptr<IUpdateService> service,
                          std::string programFile = kProgramFile);

    //! Creates the ini with its own defaults when missing, then reads it.
    void PrepareIni();
    //! False without a call while "TargetURL" is the not-configured address; a service error
    //! counts as no update. The channel's time-out is 10,000 ms during the check.
    bool CheckForUpdate();
    //! Installs "$$AutoUpdateClient.exe" of the program folder over "AutoUpdateClient.exe" only
    //! when `check` vouches for it; otherwise deletes it and logs the downloader's ERROR text.
    void SwapUpdatedClient(const TDigestCheck &check);
    //! Replaces the held information; the listener hears of a new one.
    void SetUpdateInfo(std::unique_ptr<TUpdateInfo> info);

    std::function<void(const TUpdateInfo &)> OnUpdateInfo;

    const std::filesystem::path &IniFile() const { return m_iniFile; }
    const std::string &LastUpdateID() const { return m_lastUpdateId; }
    bool Interactive() const { return m_interactive; }
    bool ForceDownload() const { return m_forceDownload; }
    const std::string &Project() const { return m_project; }
    const std::string &TargetURL() const { return m_targetUrl; }
    const std::vector<std::string> &Directories() const { return m_directories; }
    const TUpdateInfo *UpdateInfo() const { return m_info.get(); }
    bool Flag() const { return m_flag; }

private:
    std::filesystem::path m_programDir;
    std::filesystem::path m_iniFile;
    std::string m_placeholderUrl;
    std::shared_ptr<IUpdateService> m_service;
    std::string m_programFile;
    std::string m_lastUpdateId;
    bool m_interactive = true;
    bool m_forceDownload = true;
    std::string m_project = "POS";
    std::string m_targetUrl;
    std::vector<std::string> m_directories;
    std::unique_ptr<TUpdateInfo> m_info;
    bool m_flag = false;
};

} // namespace shell::update
