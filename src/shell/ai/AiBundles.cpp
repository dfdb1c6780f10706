/*
 * Keeps recognition engine files in the program folder equal to published lists. Every public
 * download fills in a Road and hands it to Refresh, which fetches the list, compares it with the
 * one kept from the last installation, brings files with a differing digest in through
 * FetchVerified and finally renames the fetched list over the kept one. That last rename is the
 * commit: a run that stops earlier leaves the kept list as it was, so the next run goes through
 * the files again. The gates combine a local library version or digest with a short text from the
 * resource host. UpgradeWmAceData moves the feature database away before it calls the same
 * download.
 */
#include "shell/ai/AiBundles.h"

#include "core/Digest.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "platform/SettingsFile.h"
#include "platform/fetch/Fetch.h"
#include "services/json/ai/AiRecordJson.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace shell::ai {

namespace fs = std::filesystem;

namespace {

//! A bundle's list is a text fetched as a file.
platform::fetch::TFetchOptions AiBundlesListOptions()
{
    // Starts from the file options and replaces only the size limit, so a list may be no larger
    // than a text.
    platform::fetch::TFetchOptions options = platform::fetch::FileOptions();
    options.MaxBytes = platform::fetch::kTextLimit;
    return options;
}

constexpr const char *kWmAceLibrary = "WmAceKG-x86.dll";
constexpr const char *kSnackDetectLibrary = "SnackDetectSolution.dll";
constexpr const char *kIotLinkLibrary = "IoTLinkSdk.dll";
constexpr const char *kFeatureDatabase = "featurexYz.db";

// NoList and Unchanged both mean that no file was touched; they stay apart because the two forms
// of bundle answer them differently in Refresh.
enum class TBundleOutcome { NoList, Unchanged, Installed, Failed };

// A file that cannot be opened gives the same empty text as an empty file. For the fetched list
// Refresh takes that as no list; for the kept list it simply differs from any fetched text.
std::string BundleFileText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    return text.str();
}

//! A name that stays in its folder: no separators, no drive, no parent step.
bool BundleNameSafe(const std::string &name)
{
    // The name is joined to a folder and then written to, so a separator, a colon or ".." would
    // let a list entry reach outside it. "a.dll" passes; "../a.dll" and "C:a.dll" do not. An empty
    // name is refused too, as it would point at the folder itself.
    return !name.empty() && name.find('\\') == std::string::npos && name.find('/') == std::string::npos
           && name.find(':') == std::string::npos && name.find("..") == std::string::npos;
}

//! The file fetched to a work name beside the target, checked against the digest and renamed
//! over the target; false with the reason, the target unchanged.
bool FetchVerified(const std::string &url, const fs::path &target, const std::string &md5, std::string &reason)
{
    // The work name is the target's full name plus ".download", in the same folder, so the closing
    // rename stays within one directory.
    fs::path work = target;
    work += ".download";
    std::error_code error;
    if (!platform::fetch::FetchFileOrLog(url, work)) {
        reason = "下载失败：" + url;
        return false;
    }
    const std::string digest = core::FileMd5Text(work);
    // The digests are compared as plain text, so the list must write them in the same letter case
    // and form as FileMd5Text.
    if (digest != md5) {
        fs::remove(work, error);
        reason = "文件校验失败：" + digest + " 应为 " + md5;
        return false;
    }
    // Only a file whose digest matched gets here; until this step the old target is still in place
    // under its name.
    fs::rename(work, target, error);
    if (error) {
        fs::remove(work, error);
        reason = "无法替换文件：" + error.message();
        return false;
    }
    return true;
}

//! One file of a bundle whichever its form.
struct TBundleEntry
{
    // Checked by BundleNameSafe before Target is read or written, although Target has already been
    // put together from it.
    std::string Name;
    fs::path Target;
    std::string Url;
    std::string Md5;
};

} // namespace

// What sets one bundle apart from another. LocalList and RemoteList are names inside the program
// folder, and bundles that share a LocalList also share the memory of what was installed last.
struct TAiBundles::Road
{
    // Chooses both the parser of the list and the meaning of Refresh's result.
    bool Wm = false;
    std::string Title;
    std::string ListUrl;
    std::string LocalList;
    std::string RemoteList;
    //! WM form: where the files are fetched (base + name).
    std::string FileBase;
};

TAiBundles::TAiBundles(TAiBundleEnv env)
    : m_env(std::move(env))
{
    // Only an empty folder gets the default; a folder set by the caller is kept as given.
    if (m_env.ImageDir.empty())
        m_env.ImageDir = m_env.ProgramDir / "ai_img";
}

std::string TAiBundles::Version(const std::string &library) const
{
    if (!fs::exists(m_env.ProgramDir / library))
        return {};
    const std::string version = m_env.LibraryVersion ? m_env.LibraryVersion(library) : std::string();
    return version.empty() ? std::string("0.0.0.0") : version;
}

// Does one whole update pass and returns the number the road's form expects. Files replaced before
// a later one fails stay replaced; the next pass finds their digests equal and fetches only the
// rest.
int TAiBundles::Refresh(const Road &road)
{
    // Without a prompt the pointer stays null, and step and close then do nothing.
    std::unique_ptr<core::IProgress> progress =
        m_env.Prompt ? m_env.Prompt->progress(road.Title, 100) : nullptr;
    const auto step = [&progress, &road](int position) {
        if (progress)
            progress->set(position, road.Title);
    };
    const auto close = [&progress] {
        if (progress)
            progress->close();
        progress.reset();
    };
    // For the WM form, Installed is 1, Unchanged is 2, and NoList and Failed are 0. For the other
    // form only Failed is 0, so a list that cannot be fetched counts as success there.
    const auto answer = [&road](TBundleOutcome outcome) {
        if (road.Wm)
            return outcome == TBundleOutcome::Installed ? 1 : outcome == TBundleOutcome::Unchanged ? 2 : 0;
        return outcome == TBundleOutcome::Failed ? 0 : 1;
    };
    step(10);

    const fs::path local = m_env.ProgramDir / road.LocalList;
    const fs::path remote = m_env.ProgramDir / road.RemoteList;
    const bool installed = fs::exists(local);
    const std::string localText = installed ? BundleFileText(local) : std::string();
    std::error_code error;
    // Drops the copy that an earlier unfinished or unchanged run left under this name.
    fs::remove(remote, error);
    const std::string remoteText = platform::fetch::FetchFileOrLog(road.ListUrl, remote, AiBundlesListOptions()) ? BundleFileText(remote) : std::string();
    if (remoteText.empty()) {
        core::LogInfo("AI组件清单为空或无法下载：" + road.ListUrl);
        close();
        return answer(TBundleOutcome::NoList);
    }
    // The whole text is compared, so a mere change of spacing in the list also starts a pass; the
    // digests then keep equal files from being fetched. The files themselves are not looked at
    // when the texts are equal.
    if (installed && remoteText == localText) {
        core::LogInfo("AI组件清单未变化：" + road.LocalList);
        close();
        return answer(TBundleOutcome::Unchanged);
    }
    core::LogInfo(installed ? "AI组件清单已变化：" + road.LocalList : "AI组件首次安装：" + road.LocalList);

    std::vector<TBundleEntry> entries;
    // WM entries carry no address of their own: base "…/ai_wm/" and name "x.dll" give
    // "…/ai_wm/x.dll", and all go to the program folder. Entries of the other form bring their own
    // Url, and their Type picks the folder.
    if (road.Wm) {
        for (const auto &file : services::json::TAiYmDllJson::ListFromJsonText(remoteText))
            entries.push_back({file.Name, m_env.ProgramDir / file.Name, road.FileBase + file.Name, file.Md5});
    } else {
        fs::create_directories(m_env.ImageDir, error);
        for (const auto &file : services::json::TAiDllJson::ListFromJsonText(remoteText))
            entries.push_back({file.Id, (file.Type == "dll" ? m_env.ProgramDir : m_env.ImageDir) / file.Id,
                               file.Url, file.Md5});
    }
    step(10);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TBundleEntry &entry = entries[i];
        if (!BundleNameSafe(entry.Name)) {
            core::LogWarn("AI组件文件名不合法，已跳过：" + entry.Name);
            // A refused name is passed over without failing the run, so the remaining entries are
            // still handled.
            continue;
        }
        // A missing file has an empty digest, which differs from any real one and so leads to a
        // fetch.
        const std::string digest = fs::exists(entry.Target) ? core::FileMd5Text(entry.Target) : std::string();
        core::LogInfo(entry.Name + " : md5" + entry.Md5 + "; ord:" + digest);
        if (digest == entry.Md5)
            continue;
        core::LogInfo("开始下载AI组件：" + entry.Target.string());
        std::string reason;
        if (!FetchVerified(entry.Url, entry.Target, entry.Md5, reason)) {
            core::LogError(entry.Target.string() + " AI组件下载失败：" + reason);
            // Returning here skips the rename of the list, which is what makes the next run try
            // again.
            close();
            return answer(TBundleOutcome::Failed);
        }
        core::LogInfo("AI组件下载完成：" + entry.Target.string());
        step(static_cast<int>(i) * 10 + 10);
    }
    step(90);
    // Every file is there: the fresh list becomes the installed one.
    fs::rename(remote, local, error);
    // A list that could not be saved does not change the answer, since the files are in place. The
    // next run sees the lists differ, finds equal digests and tries the rename again.
    if (error)
        core::LogError("AI组件清单无法保存：" + local.string() + " " + error.message());
    core::LogInfo("AI组件更新完成：" + road.LocalList);
    step(100);
    close();
    return answer(TBundleOutcome::Installed);
}

bool TAiBundles::DownloadAlipayAiBundle()
{
    return Refresh({false, "正在更新支付宝AI组件...", m_env.Hosts.ResourceUrl("/ai_ali/property_ai_ali.json"),
                    "property_ai_ali.json", "property_remote_ali.json", {}})
           != 0;
}

bool TAiBundles::DownloadAlipayAiBetaBundle()
{
    // Uses the same two list names as DownloadAlipayAiBundle, so after a change of track the kept
    // list comes from the other track, and differing texts bring the files over.
    return Refresh({false, "正在更新支付宝AI组件...",
                    m_env.Hosts.ResourceUrl("/ai_ali_beta/property_ai_ali.json"), "property_ai_ali.json",
                    "property_remote_ali.json", {}})
           != 0;
}

bool TAiBundles::DownloadAlipayAiV2Bundle()
{
    // Comes from the update host and keeps its list under its own name, so it does not disturb the
    // kept list of the other two tracks.
    return Refresh({false, "正在更新支付宝AI组件...", m_env.Hosts.UpdateUrl("/AliAIdll/property-60506V2.json"),
                    "property-60506V2.json", "property-remoteV2.json", {}})
           != 0;
}

int TAiBundles::DownloadWmAiBundle(const std::string &listUrl)
{
    // A given listUrl replaces only the list; the files still come from the default "/ai_wm/"
    // folder.
    return Refresh({true, "正在更新AI组件...",
                    listUrl.empty() ? m_env.Hosts.ResourceUrl("/ai_wm/property_wm") : listUrl,
                    "property_wm.json", "property_wm_remote.json", m_env.Hosts.ResourceUrl("/ai_wm/")});
}

void TAiBundles::DownloadWmAiGreyBundle()
{
    // Has its own kept list but writes to the same program folder as DownloadWmAiBundle. The
    // result is dropped, so a caller learns of a failure only from the log.
    Refresh({true, "正在更新AI组件...", m_env.Hosts.ResourceUrl("/ai_wm_beta/property_wm.json"),
             "property_grey_wm.json", "property_grey_wm_remote.json", m_env.Hosts.ResourceUrl("/ai_wm_beta/")});
}

bool TAiBundles::BranchListed(const std::string &tenant, int branch)
{
    const std::string text = platform::fetch::FetchTextOrLog(m_env.Hosts.ResourceUrl("/Bramble/" + tenant + "/branch_ai_ali.txt"));
    // The whole text must be "-99" to mean every branch; "-99" inside a longer list is just
    // another field.
    if (text == "-99") {
        core::LogInfo("need_update_all_dll");
        return true;
    }
    const std::string number = std::to_string(branch);
    std::size_t start = 0;
    // Walks the fields between commas. With "12,7" and branch 7, the first field is "12" and start
    // moves to 3; the second runs from 3 to the end and matches. Fields are not trimmed, and 7
    // does not match "17".
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (text.compare(start, comma - start, number) == 0 && comma - start == number.size()) {
            core::LogInfo("need_update_dll");
            return true;
        }
        start = comma + 1;
    }
    return false;
}

bool TAiBundles::IsAlipayAiGreyBranch(const std::string &tenant, int branch)
{
    try {
        const std::string version = Version(kSnackDetectLibrary);
        if (version.empty() || version < std::string("2.0.0.0"))
            return false;
        return BranchListed(tenant, branch);
    } catch (...) {
        return false;
    }
}

bool TAiBundles::IsWmGreyBranch(const std::string &tenant, int branch)
{
    try {
        // The local version is tested first, so the branch list is fetched only for a till that
        // has the newer library.
        return IsWmAceNew() && BranchListed(tenant, branch);
    } catch (...) {
        return false;
    }
}

bool TAiBundles::IsWmAceNew()
{
    const std::string version = Version(kWmAceLibrary);
    return !version.empty() && version > std::string("3.0.2.1");
}

bool TAiBundles::IsWmChannelEnabled(const std::string &channel)
{
    try {
        const std::string text = platform::fetch::FetchTextOrLog(m_env.Hosts.ResourceUrl("/Bramble/" + channel + "/property_wm"));
        core::LogInfo("ai:" + text);
        // Any non-empty text counts; its content is only logged.
        return !text.empty();
    } catch (...) {
        return false;
    }
}

bool TAiBundles::IsIotSdkOutdated()
{
    try {
        // The list is asked for first: when it is empty or cannot be had, the answer is false even
        // if the library is missing.
        const std::string text = platform::fetch::FetchTextOrLog(m_env.Hosts.ResourceUrl("/Bramble/zaduru/property_zaduru"));
        if (text.empty())
            return false;
        const fs::path library = m_env.ProgramDir / kIotLinkLibrary;
        if (!fs::exists(library))
            return true;
        const std::string local = core::FileMd5Text(library);
        for (const auto &entry : services::json::TAiYmDllJson::ListFromJsonText(text))
            if (entry.Name == kIotLinkLibrary && entry.Md5 != local) {
                core::LogInfo("local:" + local + "; remote:" + entry.Md5);
                return true;
            }
        // Also reached when the list does not name this library, which therefore counts as up to
        // date.
        return false;
    } catch (...) {
        return false;
    }
}

void TAiBundles::UpgradeWmAceData()
{
    if (IsWmAceNew())
        return;
    const fs::path database = m_env.ProgramDir / kFeatureDatabase;
    if (fs::exists(database)) {
        const core::TDateTime now = m_env.Clock ? m_env.Clock->Now() : core::SystemClock().Now();
        const fs::path backup =
            m_env.ProgramDir / ("featurexYz_V1_" + core::FormatDateTime("yyyymmddhhnnss", now) + ".db");
        core::LogInfo("AI特征库备份：" + backup.string());
        std::error_code error;
        fs::rename(database, backup, error);
        // Checks the outcome on disk as well as the error. Going on with the old database still in
        // place would install the new bundle beside data that was not set aside.
        if (error || fs::exists(database) || !fs::exists(backup)) {
            core::LogError("AI特征库备份失败：" + database.string() + " " + error.message());
            if (m_env.Prompt)
                m_env.Prompt->message("AI特征库文件备份失败，请关闭程序后重试！");
            return;
        }
        core::LogInfo("AI特征库已备份：" + backup.string());
    }
    std::error_code error;
    // Without its kept list Refresh cannot answer Unchanged, so the following download goes
    // through every file.
    fs::remove(m_env.ProgramDir / "property_wm.json", error);
    fs::remove(m_env.ProgramDir / "property_wm_remote.json", error);
    // On failure neither the settings nor the version number is touched. A later call finds the
    // database already moved away and goes straight to the download.
    if (DownloadWmAiBundle({}) <= 0)
        return;
    if (!platform::fetch::FetchFileOrLog(m_env.Hosts.ResourceUrl("/ai_wm/dev.ini"), m_env.ProgramDir / "dev.ini"))
        core::LogError("AI配置文件下载失败：dev.ini");
    // Reached even when dev.ini could not be fetched; that failure is only logged.
    if (m_env.SaveAiNewVersion)
        m_env.SaveAiNewVersion(2);
}

TAiBundleEnv AiBundleEnvFor(const std::filesystem::path &programDir)
{
    const platform::SettingsFile settings = platform::SettingsFile::InProgramDir(programDir);
    TAiBundleEnv env;
    env.ProgramDir = programDir;
    env.Hosts = config::ReadFileHosts(settings);
    const std::string images = settings.Read(kAiImageFolderKey).value_or("");
    env.ImageDir = images.empty() ? programDir / "ai_img" : fs::path(images);
    // A relative setting such as "pics" is taken from the program folder, not from the working
    // directory.
    if (env.ImageDir.is_relative())
        env.ImageDir = programDir / env.ImageDir;
    return env;
}

} // namespace shell::ai
