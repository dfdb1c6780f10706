#include "shell/update/UpdateHandover.h"

#include "core/Format.h"
#include "core/IniFile.h"
#include "core/Logging.h"
#include "shell/ConstValue.h"
#include "shell/downloads/ResourceDownloader.h"

#include <system_error>

namespace shell::update {

namespace fs = std::filesystem;

const TChannelList kChannelLists[3] = {
    {config::tenantlist::ChannelFile60506Tenants, "60506_chanenl:"},
    {config::tenantlist::ChannelFile66600Tenants, "66600_channel:"},
    {config::tenantlist::ChannelFile4173Tenants, "4173_channel:"},
};

namespace {

constexpr const char *kDirectoryFiles[] = {"FrontTill.exe",
                                           "SyncTill.exe",
                                           "QorPOSObjModule.bpl",
                                           "QorPOSAppModule.bpl",
                                           "AutoUpdateClient.ini",
                                           "AutoUpdateClient.exe"};

std::string DirectoryEntry(const std::string &file)
{
    return "$APPLICATION\\" + file + "|$APPLICATION";
}

void WriteClientSections(core::TIniFile &ini, const std::string &project)
{
    ini.WriteString("Configuration", "LastUpdateID", "");
    ini.WriteBool("Configuration", "Interactive", true);
    ini.WriteBool("Configuration", "ForceDownload", true);
    ini.WriteString("Configuration", "Project", project);
}

void WriteServiceSections(core::TIniFile &ini, int bufferSize)
{
    ini.WriteInteger("AutoUpdateClient", "DownloadBufferSize", bufferSize);
    ini.WriteString("AutoUpdateClient", "ServiceName", "AutoUpdateTestService");
    ini.WriteString("Message", "Class", "TROBINMessage");
    ini.WriteBool("Message", "UseCompression", true);
}

void WriteChannelSection(core::TIniFile &ini, const std::string &targetUrl)
{
    ini.WriteString("Channel", "Class", "TROWinINETHTTPChannel");
    ini.WriteBool("Channel", "KeepConnection", true);
    ini.WriteString("Channel", "TargetURL", targetUrl);
}

//! "Servers" 1, 2, ... with the ports after the first; old keys go first, so a shorter range
//! leaves no server of the longer one behind.
void WriteServers(core::TIniFile &ini, const services::json::TSystemBookProxy &set)
{
    ini.EraseSection("Servers");
    for (int n = 1; n <= set.bookProxyUpdatePortEnd - set.bookProxyUpdatePortStart; ++n)
        ini.WriteString(
            "Servers",
            std::to_string(n),
            core::Format("%s:%d", set.bookProxyUpdateServer, set.bookProxyUpdatePortStart + n));
}

std::string FirstTargetUrl(const services::json::TSystemBookProxy &set)
{
    return core::Format(
        "http://%s:%d/Bin", set.bookProxyUpdateServer, set.bookProxyUpdatePortStart);
}

} // namespace

std::string GetTenantChannel(const TUpdateEnv &env, const std::string &tenant, int branch)
{
    return env.TenantChannel ? env.TenantChannel(tenant, branch) : std::string();
}

void PrepareUpdateClient(const TUpdateEnv &env, const services::json::TSystemBookProxy &set)
{
    if (set.bookProxyUpdateServer.empty() || set.bookProxyUpdateChannel.empty()
        || set.bookProxyUpdatePortStart == 0 || set.bookProxyUpdatePortEnd == 0)
        return;
    core::TIniFile ini(env.ProgramDir / kUpdateClientIni);
    if (!ini.Existed()) {
        WriteClientSections(ini, "POS");
        int n = 1;
        for (const char *file : kDirectoryFiles) {
            const std::string name = n == 1 ? env.ProgramFile : std::string(file);
            ini.WriteString("Directories", std::to_string(n++), DirectoryEntry(name));
        }
        WriteServiceSections(ini, 10240000);
        WriteChannelSection(ini, env.PlaceholderUrl);
    }
    const std::string project = ini.ReadString("Configuration", "Project", "POS");

    std::string channel = set.bookProxyUpdateChannel;
    for (const TChannelList &list : kChannelLists) {
        if (!env.Lists.Contains(list.List, env.TenantCode))
            continue;
        const std::string own = GetTenantChannel(env, env.TenantCode, env.Branch);
        channel = own.empty() ? set.bookProxyUpdateChannel : own;
        core::LogInfo(std::string(list.LogPrefix) + channel);
    }
    if (env.Values) {
        env.Values->UpdateChannel = channel;
        env.Values->UpdateServer = set.bookProxyUpdateServer;
    }
    if (project != channel) {
        ini.WriteString("Configuration", "Project", channel);
        ini.WriteString("Channel", "TargetURL", FirstTargetUrl(set));
        WriteServers(ini, set);
    }
    ini.UpdateFile();

    if (channel.find("BRAMBLE") != std::string::npos) {
        core::LogInfo("start_channel:" + channel);
        UpdateNimbusConfig(env, channel, set);
        core::LogInfo("end_channel:" + channel);
    } else {
        core::LogInfo("update_channel:" + channel);
    }
    if (env.ProgramFile == kFruitEditionFile)
        WriteUpdateClientConfig(env, set, false);
}

void UpdateNimbusConfig(const TUpdateEnv &env,
                        const std::string &channel,
                        const services::json::TSystemBookProxy &set)
{
    const fs::path file = env.ProgramDir / "Nimbus" / "uconfig.ini";
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;
    core::TIniFile ini(file);
    ini.WriteString("Updater", "main", env.ProgramFile);
    const std::string url = BuildNimbusUpdateUrl(channel, set, env.NimbusDownloadUrl);
    const std::string old = ini.ReadString("Updater", "updateurl");
    if (!url.empty() && url != old) {
        core::LogInfo("url:" + url + ";id_url:" + old);
        ini.WriteString("Updater", "updateurl", url);
    }
    ini.UpdateFile();
}

std::string BuildNimbusUpdateUrl(const std::string &channel,
                                 const services::json::TSystemBookProxy &set,
                                 const std::string &defaultDownloadUrl)
{
    const std::string &server = set.bookProxyNimbusUpdateServer;
    if (server.empty())
        return defaultDownloadUrl + channel + "/";
    std::string host;
    int port = 0;
    const std::size_t colon = server.find(':');
    if (colon != std::string::npos) {
        host = server.substr(0, colon);
        const std::size_t end = server.find(':', colon + 1);
        const std::string digits =
            server.substr(colon + 1, end == std::string::npos ? end : end - colon - 1);
        bool number = !digits.empty() && digits.size() <= 9;
        for (const char c : digits)
            number = number && c >= '0' && c <= '9';
        port = number ? std::stoi(digits) : 0;
    }
    return core::Format("http://%s:%d/Bramble/%s/", host, port, channel);
}

void WriteUpdateClientConfig(const TUpdateEnv &env,
                             const services::json::TSystemBookProxy &set,
                             bool test)
{
    if (env.SaveTarget)
        env.SaveTarget(core::Format(test ? "http://%s:8099/Bin" : "http://%s:30000/Bin",
                                    set.bookProxyRemoteServer),
                       80);
    core::TIniFile ini(env.ProgramDir / "AutoUpdateClientConfig.ini");
    WriteClientSections(ini, set.bookProxyUpdateChannel);
    WriteServiceSections(ini, 10240000);
    WriteServers(ini, set);
    WriteChannelSection(ini, FirstTargetUrl(set));
    ini.UpdateFile();
}

// --- the update client's data ---------------------------------------------------------------

std::unique_ptr<TUpdateInfo> TSimulatedUpdateService::UpdatesSince(const std::string &,
                                                                   const std::string &,
                                                                   const std::string &,
                                                                   int timeoutMs)
{
    ++Calls;
    LastTimeoutMs = timeoutMs;
    if (Failure)
        throw std::runtime_error(*Failure);
    auto info = std::make_unique<TUpdateInfo>();
    info->Updates = Offered;
    return info;
}

TAutoUpdateClientData::TAutoUpdateClientData(fs::path programDir,
                                             std::string placeholderUrl,
                                             std::shared_ptr<IUpdateService> service,
                                             std::string programFile)
    : m_programDir(std::move(programDir))
    , m_iniFile(m_programDir / kUpdateClientIni)
    , m_placeholderUrl(std::move(placeholderUrl))
    , m_service(service ? std::move(service) : std::make_shared<TAbsentUpdateService>())
    , m_programFile(std::move(programFile))
{
    PrepareIni();
}

void TAutoUpdateClientData::PrepareIni()
{
    core::TIniFile ini(m_iniFile);
    if (!ini.Existed()) {
        WriteClientSections(ini, "POS");
        ini.WriteString("Directories", "0", (m_programDir / m_programFile).string());
        WriteServiceSections(ini, 1024);
        WriteChannelSection(ini, m_placeholderUrl);
        ini.UpdateFile();
    }
    m_lastUpdateId = ini.ReadString("Configuration", "LastUpdateID", m_programDir.string());
    m_interactive = ini.ReadBool("Configuration", "Interactive", true);
    m_forceDownload = ini.ReadBool("Configuration", "ForceDownload", true);
    m_project = ini.ReadString("Configuration", "Project", "POS");
    m_directories.clear();
    for (const std::string &key : ini.ReadSection("Directories"))
        m_directories.push_back(ini.ReadString("Directories", key));
    m_targetUrl = ini.ReadString("Channel", "TargetURL");
}

bool TAutoUpdateClientData::CheckForUpdate()
{
    if (m_targetUrl.empty() || m_targetUrl == m_placeholderUrl)
        return false;
    m_flag = false;
    SetUpdateInfo(nullptr);
    const int oldTimeout = m_service->ChannelTimeout();
    m_service->SetChannelTimeout(10000);
    try {
        m_lastUpdateId.clear();
        SetUpdateInfo(m_service->UpdatesSince(m_targetUrl, m_project, m_lastUpdateId, 10000));
    } catch (const std::exception &) {
        SetUpdateInfo(nullptr);
    }
    if (oldTimeout > 0)
        m_service->SetChannelTimeout(oldTimeout);
    m_flag = m_info && !m_info->Updates.empty();
    return m_flag;
}

void TAutoUpdateClientData::SwapUpdatedClient(const TDigestCheck &check)
{
    const fs::path fresh = m_programDir / kNewUpdateClientExe;
    const fs::path current = m_programDir / kUpdateClientExe;
    std::error_code ec;
    if (!fs::exists(fresh, ec))
        return;
    std::string reason = "无法校验";
    if (!check || !check(fresh, kUpdateClientExe, reason)) {
        fs::remove(fresh, ec);
        core::LogError(fresh.string() + downloads::kUntrustedText + "：" + reason);
        return;
    }
    fs::rename(fresh, current, ec);
    if (ec) {
        core::LogError("无法替换文件：" + current.string() + "：" + ec.message());
        fs::remove(fresh, ec);
    }
}

void TAutoUpdateClientData::SetUpdateInfo(std::unique_ptr<TUpdateInfo> info)
{
    m_info = std::move(info);
    if (m_info && OnUpdateInfo)
        OnUpdateInfo(*m_info);
}

} // namespace shell::update
