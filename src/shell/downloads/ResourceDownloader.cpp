#include "shell/downloads/ResourceDownloader.h"

#include "core/Codec.h"
#include "core/Digest.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/voice_access/PromptSoundPlayer.h"
#include "platform/SettingsFile.h"
#include "platform/fetch/Archive.h"
#include "platform/fetch/Fetch.h"
#include "services/json/ai/AiRecordJson.h"
#include "shell/ai/AiBundles.h"
#include "shell/downloads/DownloadsManifest.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace shell::downloads {

namespace fs = std::filesystem;

namespace {

//! The tenant lists of the channel files and the code of each file.
constexpr std::array<std::pair<const char *, const char *>, 3> kChannelFileLists = {{
    {config::tenantlist::ChannelFile60506Tenants, "60506"},
    {config::tenantlist::ChannelFile66600Tenants, "66600"},
    {config::tenantlist::ChannelFile4173Tenants, "4173"},
}};

bool DownloaderStartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string DownloaderLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

//! A name that stays in the program folder.
bool DownloaderNameSafe(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

//! Libraries, programs and packages: never fetched as data.
bool DownloaderIsCode(const std::string &name)
{
    const std::string ext = DownloaderLower(fs::path(name).extension().string());
    static const std::array<const char *, 9> code = {".dll", ".exe", ".so", ".bat", ".cmd", ".com", ".msi", ".zip", ".7z"};
    return std::any_of(code.begin(), code.end(), [&ext](const char *c) { return ext == c; });
}

//! A sound file opens as one: an MP3 (ID3 tag or frame sync) or a RIFF wave; other data as is.
bool DownloaderSoundLooksRight(const fs::path &file, const std::string &name)
{
    const std::string ext = DownloaderLower(fs::path(name).extension().string());
    if (ext != ".mp3" && ext != ".wav")
        return true;
    std::ifstream in(file, std::ios::binary);
    std::array<char, 4> head{};
    in.read(head.data(), head.size());
    if (in.gcount() < 4)
        return false;
    const auto b0 = static_cast<unsigned char>(head[0]);
    const auto b1 = static_cast<unsigned char>(head[1]);
    const std::string_view start(head.data(), head.size());
    return start.substr(0, 3) == "ID3" || (b0 == 0xFF && (b1 & 0xE0) == 0xE0) || start == "RIFF";
}

bool DownloaderListHas(std::string_view list, const std::string &number)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        if (core::TrimControl(list.substr(start, end - start)) == number)
            return true;
        start = end + 1;
    }
    return false;
}

void DownloaderRemove(const fs::path &file)
{
    std::error_code ec;
    fs::remove(file, ec);
}

bool DownloaderExists(const fs::path &file)
{
    std::error_code ec;
    return fs::exists(file, ec);
}

fs::path DownloaderWorkFile(const fs::path &target, const char *suffix)
{
    fs::path work = target;
    work += suffix;
    return work;
}

} // namespace

// The one place where the downloader meets the network of the running till.
TDownloadTransport DefaultDownloadTransport()
{
    TDownloadTransport transport;
    transport.FetchFile = [](const std::string &url, const fs::path &target, std::string &error) {
        const platform::fetch::TFetchResult fetched = platform::fetch::FetchToFile(url, target);
        if (fetched.Ok())
            return true;
        error = fetched.Message;
        return false;
    };
    transport.FetchText = [](const std::string &url, std::string &error) -> std::optional<std::string> {
        platform::fetch::TFetchResult fetched = platform::fetch::FetchText(url);
        if (fetched.Ok())
            return std::move(fetched.Body);
        error = fetched.Message;
        return std::nullopt;
    };
    transport.UnpackAll = [](const fs::path &archive, const fs::path &folder, std::string &error) {
        // The archive step replaces the folder it unpacks into, and the target may be the
        // program folder itself: the package is unpacked whole into a work folder first, then
        // its files move in beside what the folder already holds.
        std::error_code ec;
        fs::create_directories(folder, ec);
        const fs::path work = folder / ".package-unpack";
        fs::remove_all(work, ec);
        if (!platform::fetch::UnpackArchive(archive, work, platform::fetch::TArchiveEntries::AnyRegularFile, error,
                                            platform::fetch::FetchedPackageLimits())) {
            fs::remove_all(work, ec);
            return false;
        }
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(work, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec))
                files.push_back(it->path());
        for (const fs::path &file : files) {
            const fs::path target = folder / fs::relative(file, work, ec);
            fs::create_directories(target.parent_path(), ec);
            fs::rename(file, target, ec);
            if (ec) {
                error = "解压文件失败：" + target.string() + "：" + ec.message();
                fs::remove_all(work, ec);
                return false;
            }
        }
        fs::remove_all(work, ec);
        return true;
    };
    return transport;
}

const std::vector<TFaceLibrary> kFaceLibraries = {
    {"AccessControl.dll", "/Bramble/resources/AccessControl.dll", TFileServer::Update, "/pos/win7/AccessControl.dll"},
    {"IEShims.dll", "/Bramble/resources/IEShims.dll", TFileServer::Update, nullptr},
    {"libeay32.dll", "/Bramble/resources/libeay32.dll", TFileServer::Update, "/pos/win7/libeay32.dll"},
    {"libcurl.dll", "/Bramble/resources/libcurl.dll", TFileServer::Update, "/pos/win7/libcurl.dll"},
    {"msvcr120.dll", "/Bramble/resources/msvcr120.dll", TFileServer::Update, "/pos/win7/msvcr120.dll"},
    {"ssleay32.dll", "/Bramble/resources/ssleay32.dll", TFileServer::Update, "/pos/win7/ssleay32.dll"},
    {"wer.dll", "/Bramble/resources/wer.dll", TFileServer::Update, nullptr},
    {"zlibwapi.dll", "/Bramble/resources/zlibwapi.dll", TFileServer::Resource, "/Bramble/resources/zlibwapi.dll"},
};

std::vector<std::string> VoiceStepFiles()
{
    std::vector<std::string> files = {"bass.dll"};
    for (const char *sound : devices::voice::kPromptFiles)
        if (std::string_view(sound) != "refundOrder.mp3")
            files.emplace_back(sound);
    return files;
}

std::string UsageStatsDeviceKey(const std::string &tenant, int branch, int terminal)
{
    return core::StrToMd5(tenant + core::Format("%.5d", branch) + core::Format("%.4d", terminal));
}

std::string ChannelOfBranch(const fs::path &file, int branch)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw core::EInOutError("无法打开文件 " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().empty())
        return {};
    const std::string number = std::to_string(branch);
    for (const services::json::TUpdateChannelJson &entry :
         services::json::TUpdateChannelJson::ListFromJsonText(text.str())) {
        if (!entry.Branches.empty()) {
            if (DownloaderListHas(entry.Branches, number))
                return entry.Name;
            continue;
        }
        if (entry.StartBranch <= branch && branch <= entry.EndBranch)
            return entry.ExceptBranch.empty() || !DownloaderListHas(entry.ExceptBranch, number) ? entry.Name : "";
    }
    return {};
}

TDownloaderEnv DownloaderEnvFor(const fs::path &programDir, config::TTenantLists lists)
{
    TDownloaderEnv env;
    env.ProgramDir = programDir;
    env.Hosts = config::ReadFileHosts(platform::SettingsFile::InProgramDir(programDir));
    env.Lists = std::move(lists);
    env.Transport = DefaultDownloadTransport();
    return env;
}

TResourceDownloader::TResourceDownloader(TDownloaderEnv env)
    : m_env(std::move(env))
{}

std::string TResourceDownloader::Url(const TDownloadPath &path) const
{
    return path.Server == TFileServer::Resource ? m_env.Hosts.ResourceUrl(path.Path) : m_env.Hosts.UpdateUrl(path.Path);
}

bool TResourceDownloader::FetchData(const std::string &url, const fs::path &target)
{
    if (url.empty() || !m_env.Transport.FetchFile) {
        core::LogInfo("未配置下载地址：" + target.filename().string());
        return false;
    }
    std::string error;
    if (m_env.Transport.FetchFile(url, target, error))
        return true;
    core::LogInfo("下载失败：" + url + "：" + error);
    return false;
}

std::string TResourceDownloader::ChannelFileCode(const std::string &tenant) const
{
    // a tenant in two lists reads the file of the later one
    std::string found;
    for (const auto &[list, code] : kChannelFileLists)
        if (m_env.Lists.Contains(list, tenant))
            found = code;
    return found;
}

std::string TResourceDownloader::LookupTenantChannel(const std::string &tenant, int branch)
{
    const std::string code = ChannelFileCode(tenant);
    if (code.empty())
        return {};
    const fs::path local = File("local_channel_" + code + ".json");
    const fs::path remote = File("remote_channel_" + code + ".json");
    const std::string url = m_env.Hosts.ResourceUrl("/Bramble/" + code + "/channel_" + code + ".json");
    try {
        if (!DownloaderExists(local) && FetchData(url, local))
            return ChannelOfBranch(local, branch);
        if (FetchData(url, remote)) {
            if (core::FileMd5Text(remote) != core::FileMd5Text(local)) {
                fs::copy_file(remote, DownloaderWorkFile(local, ".copy"), fs::copy_options::overwrite_existing);
                fs::rename(DownloaderWorkFile(local, ".copy"), local);
                return ChannelOfBranch(remote, branch);
            }
        }
        if (!DownloaderExists(local)) {
            core::LogInfo("没有更新渠道文件：" + local.string());
            return {};
        }
        return ChannelOfBranch(local, branch);
    } catch (const std::exception &e) {
        DownloaderRemove(DownloaderWorkFile(local, ".copy"));
        core::LogError("读取更新渠道失败：" + local.string() + "：" + e.what());
        return {};
    }
}

bool TResourceDownloader::LoadUsageStatsLibrary(std::string &error)
{
    m_usageStatsReady = false;
    error = kUsageStatsUnavailable;
    return false;
}

void TResourceDownloader::StartUsageStats(const UsageStatsArgs &args)
{
    // The library is never ready here, so nothing is started (and the key is never sent).
    if (!m_usageStatsReady)
        return;
    static_cast<void>(args);
}

bool TResourceDownloader::Verify(const fs::path &file, const std::string &name, std::string &reason)
{
    if (!m_manifest) {
        if (m_env.Hosts.DownloadsPublicKey.empty()) {
            reason = "未配置下载公钥";
            return false;
        }
        const std::string url = m_env.Hosts.UpdateUrl(kDownloadsManifestPath);
        if (!DownloaderStartsWith(url, "https://")) {
            reason = "清单地址不是https：" + url;
            return false;
        }
        if (!m_env.Transport.FetchText) {
            reason = "无法取得清单";
            return false;
        }
        std::string error;
        const auto text = m_env.Transport.FetchText(url, error);
        const auto signature = text ? m_env.Transport.FetchText(url + kDownloadsSignatureSuffix, error) : std::nullopt;
        if (!text || !signature) {
            reason = "无法取得清单：" + error;
            return false;
        }
        if (!VerifyDetachedSignature(m_env.Hosts.DownloadsPublicKey, *text, *signature, error)) {
            reason = "清单" + error;
            return false;
        }
        m_manifest = ParseDownloadsManifest(*text);
    }
    const auto entry = m_manifest->find(name);
    if (entry == m_manifest->end()) {
        reason = "清单中没有" + name;
        return false;
    }
    if (FileSha256Text(file) != entry->second) {
        reason = "校验值不符";
        return false;
    }
    return true;
}

bool TResourceDownloader::FetchVerified(const std::string &url, const fs::path &target, const std::string &name)
{
    const fs::path work = DownloaderWorkFile(target, ".download");
    DownloaderRemove(work);
    if (!DownloaderStartsWith(url, "https://")) {
        core::LogError(target.string() + kUntrustedText + "：下载地址不是https：" + url);
        return false;
    }
    if (!FetchData(url, work))
        return false;
    std::string reason;
    if (!Verify(work, name, reason)) {
        DownloaderRemove(work);
        core::LogError(target.string() + kUntrustedText + "：" + reason);
        return false;
    }
    std::error_code ec;
    fs::rename(work, target, ec);
    if (ec) {
        DownloaderRemove(work);
        core::LogError("无法替换文件：" + target.string() + "：" + ec.message());
        return false;
    }
    return true;
}

void TResourceDownloader::DownloadPaymentBoxLibrary()
{
    if (FetchVerified(Url(kPaymentBoxLibraryPath), File(kPaymentBoxLibraryPath.File), kPaymentBoxLibraryPath.File))
        core::LogInfo("下载bpaas_api.dll完成");
}

void TResourceDownloader::DownloadFaceLibraries()
{
    for (const TFaceLibrary &library : kFaceLibraries)
        if (library.ResourcePath && !DownloaderExists(File(library.File)))
            FetchVerified(m_env.Hosts.ResourceUrl(library.ResourcePath), File(library.File), library.File);
}

void TResourceDownloader::DownloadFaceLibrariesWin7()
{
    for (const TFaceLibrary &library : kFaceLibraries) {
        if (!library.Win7Path || DownloaderExists(File(library.File)))
            continue;
        const TDownloadPath path = {library.File, library.Win7Server, library.Win7Path};
        FetchVerified(Url(path), File(library.File), library.File);
    }
}

void TResourceDownloader::Download7zLibrary()
{
    core::LogInfo("解包不需要7z.dll，不下载");
}

void TResourceDownloader::UnpackPackage(const fs::path &package, const fs::path &folder, bool deleteOnFailure)
{
    std::string reason;
    if (!Verify(package, package.filename().string(), reason)) {
        DownloaderRemove(package);
        core::LogError(package.string() + kUntrustedText + "：" + reason);
        return;
    }
    if (!m_env.Transport.UnpackAll) {
        core::LogWarn(package.string() + "暂不能解包：解包通道未就绪");
        return;
    }
    core::LogInfo("开始解包：" + package.string() + "; path:" + folder.string());
    std::string error;
    if (!m_env.Transport.UnpackAll(package, folder, error)) {
        core::LogError(package.string() + ";error:" + error);
        if (deleteOnFailure) {
            DownloaderRemove(package);
            core::LogInfo("已删除：" + package.string());
        }
        return;
    }
    core::LogInfo("完成解包：" + package.string() + "; path:" + folder.string());
}

void TResourceDownloader::DownloadVcPlatform()
{
    if (DownloaderExists(File("opencv_world3413.dll")) && DownloaderExists(File("api-ms-win-crt-private-l1-1-0.dll")))
        return;
    const fs::path package = File(kVcPlatformPath.File);
    core::LogInfo("开始下载：" + package.string());
    FetchVerified(Url(kVcPlatformPath), package, kVcPlatformPath.File);
    core::LogInfo("完成下载：" + package.string());
    if (DownloaderExists(package))
        UnpackPackage(package, m_env.ProgramDir, false);
}

void TResourceDownloader::DownloadIotSdk()
{
    const fs::path folder = File(kIotSdkFolder);
    if (DownloaderExists(folder / "iot_monitor.exe"))
        return;
    const fs::path package = File(kIotSdkPath.File);
    core::LogInfo("开始下载：" + package.string());
    FetchVerified(Url(kIotSdkPath), package, kIotSdkPath.File);
    core::LogInfo("完成下载：" + package.string());
    if (!DownloaderExists(package))
        return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    UnpackPackage(package, folder, false);
}

void TResourceDownloader::DownloadProgramPackage(const TDownloadPath &path, bool fetch)
{
    const fs::path package = File(path.File);
    if (fetch && !DownloaderExists(package))
        FetchVerified(Url(path), package, path.File);
    if (!DownloaderExists(package))
        return;
    UnpackPackage(package, m_env.ProgramDir, true);
}

void TResourceDownloader::DownloadRepairTools()
{
    DownloadProgramPackage(kRepairToolsPath, !DownloaderExists(File("xiufu/gfix.exe")));
}

void TResourceDownloader::DownloadUpdaterPackage()
{
    DownloadProgramPackage(IsNotWindowsXp() ? kUpdaterPackagePath : kUpdaterPackageXpPath, true);
}

void TResourceDownloader::RestoreUpdaterBackup()
{
    const fs::path backup = File("updater_bak.exe");
    core::LogInfo("updater备份：" + backup.string());
    if (!DownloaderExists(backup))
        return;
    const fs::path updater = File("Nimbus/updater.exe");
    const std::string updaterMd5 = core::FileMd5Text(updater);
    const std::string backupMd5 = core::FileMd5Text(backup);
    if (updaterMd5 == backupMd5)
        return;
    core::LogInfo("update:" + updaterMd5 + "; bak:" + backupMd5);
    // The copy goes beside the updater first, so a failed copy leaves the old updater in place.
    const fs::path work = DownloaderWorkFile(updater, ".restore");
    std::error_code ec;
    fs::create_directories(updater.parent_path(), ec);
    if (!ec)
        fs::copy_file(backup, work, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(work, updater, ec);
    if (ec) {
        DownloaderRemove(work);
        core::LogError("恢复updater失败：" + ec.message());
        return;
    }
    core::LogInfo("已恢复updater：" + updater.string());
    DownloaderRemove(backup);
}

bool TResourceDownloader::NeedClientUpdate(const std::string &channel, const std::string &server)
{
    const std::string path = "/Bramble/" + channel + "/property_Windows";
    std::string url;
    if (server.size() < 10)
        url = m_env.Hosts.ResourceUrl(path);
    else if (DownloaderStartsWith(server, "https://") || DownloaderStartsWith(server, "http://"))
        url = server + path;
    else
        url = (m_env.Hosts.Https ? "https://" : "http://") + server + path;
    const fs::path installed = File("Nimbus/property_Windows");
    if (!DownloaderExists(installed))
        return true;
    const fs::path fetched = File("property_windows.json");
    core::LogInfo(url);
    if (!FetchData(url, fetched)) {
        core::LogError("下载版本文件失败：" + url);
        return false;
    }
    const std::string remote = core::FileMd5Text(fetched);
    const std::string local = core::FileMd5Text(installed);
    core::LogInfo("remote:" + remote + "; local:" + local);
    return remote != local;
}

int TResourceDownloader::FetchMissingResourceFiles(const std::vector<std::string> &names)
{
    int fetched = 0;
    for (const std::string &name : names) {
        if (!DownloaderNameSafe(name) || DownloaderIsCode(name) || DownloaderExists(File(name)))
            continue;
        const fs::path target = File(name);
        const fs::path work = DownloaderWorkFile(target, ".download");
        if (!FetchData(m_env.Hosts.ResourceUrl("/Bramble/resources/" + name), work))
            continue;
        std::error_code ec;
        if (!DownloaderSoundLooksRight(work, name)) {
            core::LogError("下载的文件不是声音文件：" + name);
        } else {
            fs::rename(work, target, ec);
            if (!ec) {
                ++fetched;
                continue;
            }
        }
        DownloaderRemove(work);
    }
    return fetched;
}

} // namespace shell::downloads

namespace shell {

namespace {

struct TTenantChannelState
{
    std::mutex Lock;
    std::function<std::string()> Lookup;
    std::string Answer;
};

TTenantChannelState &TenantChannelState()
{
    static TTenantChannelState state;
    return state;
}

} // namespace

void SetTenantChannelLookup(std::function<std::string()> lookup)
{
    TTenantChannelState &state = TenantChannelState();
    std::lock_guard lock(state.Lock);
    state.Lookup = std::move(lookup);
    state.Answer.clear();
}

std::string TenantUpdateChannel()
{
    TTenantChannelState &state = TenantChannelState();
    std::lock_guard lock(state.Lock);
    // An empty answer (no network yet, or no file) is asked again at the next call.
    if (state.Answer.empty() && state.Lookup)
        state.Answer = state.Lookup();
    return state.Answer;
}

} // namespace shell
