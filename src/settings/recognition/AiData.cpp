#include "settings/recognition/AiData.h"

#include "config/Config.h"
#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "params/session/RecognitionState.h"
#include "params/session/TillRuntime.h"
#include "platform/fetch/Fetch.h"
#include "platform/recognition/ErrorTexts.h"
#include "settings/recognition/RecognitionSettings.h"

#include <charconv>
#include <system_error>
#include <vector>

namespace settings::recognition {

namespace {

using platform::recognition::EngineCode;

constexpr const char *kNoDownloadAtGradeOne = "当前dll版本无法支持下载云端ai数据！";
constexpr const char *kNoUploadAtGradeOne = "当前dll版本无法支持上传云端ai数据！";
constexpr const char *kDatabaseDownloaded = "AI数据库已经下载，进入收银正常使用！";
constexpr const char *kDatabaseFailed = "下载ai数据库失败, 请重试！";
constexpr const char *kDatabaseFailedLog = "下载ai数据库 失败！";
constexpr const char *kVendorFailedBox = "元芒数据下载失败，错误原因：：%s";
constexpr const char *kNewItemsFailed = "AI新品下载失败，错误原因：";

//! The text of a library's answer: its error text, or that the call could not be made.
std::string AiCodeText(const EngineCode &code)
{
    return code ? platform::recognition::WmAceKGErrorText(*code) : std::string(kCallNotDone);
}

bool AiCallOk(const EngineCode &code)
{
    return code && *code == 0;
}

//! The status for the log lines: the library's code, -1 when the call could not be made.
std::int32_t AiStatusOf(const EngineCode &code)
{
    return code ? *code : -1;
}

int AiGradeOfLibrary(const TAiDataEnvironment &env)
{
    const std::string version = env.FileVersion
                                    ? env.FileVersion(env.ProgramDir / platform::recognition::kWmAceKGLibrary)
                                    : std::string("0.0.0.0");
    const int level = platform::recognition::GradeWmAceKGLevel(version);
    params::TillRuntime().SetAiDllLevel(level);
    return level;
}

std::optional<int> AiRegionOf(const TAiDataEnvironment &env)
{
    try {
        return env.Ports.BranchRegion ? env.Ports.BranchRegion() : std::nullopt;
    } catch (const std::exception &e) {
        core::LogError(e.what());
        return std::nullopt;
    }
}

//! The progress window of one download, closed however the download ends.
class TAiProgressWindow
{
public:
    TAiProgressWindow(core::IPrompt &prompt, const std::string &title, int position)
        : m_progress(prompt.progress(title, 100))
    {
        Set(position, title);
    }
    ~TAiProgressWindow() { Close(); }
    void Set(int position, const std::string &text)
    {
        if (m_progress)
            m_progress->set(position, text);
    }
    void Close()
    {
        if (m_progress)
            m_progress->close();
        m_progress.reset();
    }

private:
    std::unique_ptr<core::IProgress> m_progress;
};

//! The new items of the customer code, as the automatic and the incremental downloads fetch
//! them; `tell` shows a failure.
void AiDownloadNewItems(const TAiDataEnvironment &env, int region, bool tell)
{
    TAiProgressWindow window(*env.Prompt, "开始下载AI新品商品数据", 50);
    core::LogInfo("开始下载AI新品数据:" + env.BookCode + std::to_string(region));
    try {
        if (tell)
            core::LogInfo("开始下载云端学习数据");
        const EngineCode code = env.WmAce->DownloadNewDataByCustomerCode(AiCustomerCode(env.BookCode, region));
        if (tell)
            core::LogInfo("完成下载云端学习数据：" + std::to_string(AiStatusOf(code)));
        if (AiCallOk(code))
            core::LogInfo("AI新品下载成功");
        else {
            core::LogError(kNewItemsFailed + AiCodeText(code) + "; 错误代码：" + std::to_string(AiStatusOf(code)));
            if (tell)
                env.Prompt->message(code && *code == kAiNoCloudData ? std::string(kNewItemsFailed) + "云端无新品数据"
                                                                    : kNewItemsFailed + AiCodeText(code));
        }
    } catch (const std::exception &e) {
        // the new items are a convenience: their failure leaves the till as it was
        core::LogError(kNewItemsFailed + std::string(e.what()));
    }
    core::LogInfo("完成下载AI新品数据");
    window.Set(100, "完成下载AI新品数据");
}

//! The item numbers of one answer of FindItemByNum; stops at the first that is no number.
std::vector<int> AiItemNumbers(const std::string &answer)
{
    std::vector<int> numbers;
    std::size_t start = 0;
    while (start < answer.size()) {
        std::size_t end = answer.find(',', start);
        if (end == std::string::npos)
            end = answer.size();
        int value = 0;
        const auto [ptr, ec] = std::from_chars(answer.data() + start, answer.data() + end, value);
        if (ec != std::errc() || ptr != answer.data() + end)
            throw core::Exception("商品编号不合法：" + answer.substr(start, end - start));
        numbers.push_back(value);
        start = end + 1;
    }
    return numbers;
}

} // namespace

std::string AiCustomerCode(const std::string &book, int region)
{
    return book + std::to_string(region);
}

int AiDownloadMinutes(int count)
{
    if (count < 300)
        return 1;
    if (count < 3000)
        return count / 300;
    return 10;
}

void DownloadAiData(const TAiDataEnvironment &env)
{
    if (env.TenantLists.Contains(config::tenantlist::AiAutoDownloadSkipTenants, env.BookCode))
        return;
    if (!env.Config || !env.Config->DBServer.EnableAI || env.Config->DBServer.AIType != kProviderPellow)
        return;
    const int level = AiGradeOfLibrary(env);
    core::LogInfo("ai-version:" + std::to_string(level));
    if (level <= 1) {
        core::LogInfo("无需下载AI数据");
        return;
    }
    if (env.WmAce == nullptr)
        return;
    if (!params::Recognition().AiLibraryLoaded && (!env.LoadWmAceKG || !env.LoadWmAceKG()))
        return;
    const EngineCode init = env.WmAce->Init();
    if (!AiCallOk(init)) {
        core::LogError(kInitFailed + AiCodeText(init));
        return;
    }
    if (level >= 4 && env.TenantLists.Contains(config::tenantlist::AiCustomerCodeTenants, env.BookCode)) {
        const int region = AiRegionOf(env).value_or(0);
        if (region != 0)
            AiDownloadNewItems(env, region, false);
        return;
    }
    std::int32_t count = 0;
    const EngineCode sized = env.WmAce->GetDownloadDatabaseSize(env.BookCode, count);
    if (!AiCallOk(sized)) {
        core::LogError("AI获取云端商品数量异常，错误原因：" + AiCodeText(sized));
        return;
    }
    if (count <= 0) {
        core::LogInfo("没有需要AI更新数据！");
        return;
    }
    if (count > kAiAutoDownloadLimit) {
        core::LogInfo("AI更新数据超过100，另外方法处理， 数量量：" + std::to_string(count));
        return;
    }
    TAiProgressWindow window(*env.Prompt, "开始下载AI商品数据", 50);
    try {
        const EngineCode code = env.WmAce->DownloadDatabaseAuto(env.BookCode);
        if (AiCallOk(code))
            core::LogInfo("AI增量下载成功");
        else {
            const std::string text = "AI增量下载失败，错误原因：" + AiCodeText(code);
            core::LogError(text);
            env.Prompt->message(text);
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("AI增量下载失败，错误原因：") + e.what());
    }
    core::LogInfo("完成下载AI数据");
    window.Set(100, "完成下载AI数据");
}

TAiDataTools::TAiDataTools(TAiDataEnvironment env, std::function<bool()> ensureReady, std::function<int()> level)
    : m_env(std::move(env))
    , m_ensureReady(std::move(ensureReady))
    , m_level(std::move(level))
{}

int TAiDataTools::Region() const
{
    return AiRegionOf(m_env).value_or(0);
}

bool TAiDataTools::UsesCustomerCode(const char *list) const
{
    return m_level() >= 4 && Region() != 0 && m_env.TenantLists.Contains(list, m_env.BookCode);
}

void TAiDataTools::DownloadByCustomerCode()
{
    core::IPrompt &prompt = *m_env.Prompt;
    try {
        core::LogInfo("开始下载云端全部学习数据");
        const EngineCode code = Engine()->DownloadDataByCustomerCode(AiCustomerCode(m_env.BookCode, Region()));
        core::LogInfo("完成下载云端全部学习数据：" + std::to_string(AiStatusOf(code)));
        if (AiCallOk(code))
            prompt.message(kDatabaseDownloaded);
        else if (code && *code == kAiNoCloudData)
            prompt.message("未下载到云端数据！");
        else
            prompt.message("AI数据库错误：错误代码：" + std::to_string(AiStatusOf(code)) + ", 错误信息：" + AiCodeText(code));
    } catch (const std::exception &e) {
        core::LogError(kDatabaseFailedLog);
        core::LogError(e.what());
        prompt.systemBox("提示", kDatabaseFailed, core::SystemIcon::Error);
    }
}

void TAiDataTools::DownloadAll()
{
    if (Engine() == nullptr || !m_ensureReady())
        return;
    if (m_level() <= 1) {
        m_env.Prompt->message(kNoDownloadAtGradeOne);
        return;
    }
    if (UsesCustomerCode(config::tenantlist::AiCustomerCodeTenants)) {
        DownloadByCustomerCode();
        return;
    }
    DownloadBatches();
}

void TAiDataTools::DownloadBatches()
{
    core::IPrompt &prompt = *m_env.Prompt;
    const std::filesystem::path folder = m_env.ProgramDir / kAiBatchFolder;
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> batches;
    int start = 0;
    for (int batch = 1; m_env.Ports.FindItemByNum; ++batch) {
        core::LogInfo("max_itemnum:" + std::to_string(start));
        const std::string answer = m_env.Ports.FindItemByNum(m_env.BookCode, start);
        if (answer.empty())
            break;
        const std::vector<int> numbers = AiItemNumbers(answer);
        const std::filesystem::path file = folder / ("ItemNum" + std::to_string(batch));
        std::error_code ignored;
        if (!std::filesystem::exists(file, ignored))
            core::WriteFileAtomically(file, answer);
        core::LogInfo("itemNum:" + file.string());
        batches.push_back(file);
        // a full batch goes on from its last number, which the next one lists again; an answer
        // that does not move on would never end
        if (static_cast<int>(numbers.size()) < kAiBatchSize || numbers.back() <= start)
            break;
        start = numbers.back();
    }
    if (batches.empty()) {
        prompt.message("没有需要下载的商品！");
        return;
    }
    TAiProgressWindow window(prompt, "开始下载AI商品数据", 10);
    const int n = static_cast<int>(batches.size());
    bool partial = false;
    for (int i = 0; i < n; ++i) {
        window.Set(i * 100 / n, core::Format("开始第[%d]批次下载AI商品", i + 1));
        try {
            const EngineCode code = Engine()->DownloadDatabase(m_env.BookCode, batches[i].string());
            if (!AiCallOk(code)) {
                partial = true;
                const std::string text = "AI商品下载异常：" + std::to_string(AiStatusOf(code)) + "|" + AiCodeText(code);
                core::LogError(text);
                prompt.message(text);
                continue;
            }
        } catch (const std::exception &e) {
            partial = true;
            prompt.systemBox("错误", core::Format(kVendorFailedBox, std::string(e.what())), core::SystemIcon::Error);
            continue;
        }
        window.Set(i == n - 1 ? i * 100 / n : i * 100 / n + 5, core::Format("完成第[%d]批次下载AI商品", i + 1));
    }
    prompt.message(partial ? "AI商品部分下载成功,请重试！" : "AI全部商品下载成功");
    window.Set(100, "完成下载AI商品数据");
}

void TAiDataTools::DownloadNew()
{
    if (Engine() == nullptr || !m_ensureReady())
        return;
    core::IPrompt &prompt = *m_env.Prompt;
    core::LogInfo("auto_ai-version:" + std::to_string(m_level()));
    if (m_level() >= 4 && m_env.TenantLists.Contains(config::tenantlist::AiCustomerCodeTenants, m_env.BookCode)) {
        // an unreadable branch counts as region 0, as on the other paths
        AiDownloadNewItems(m_env, Region(), true);
        return;
    }
    if (m_level() <= 1) {
        prompt.message(kNoDownloadAtGradeOne);
        return;
    }
    std::int32_t count = 0;
    const EngineCode sized = Engine()->GetDownloadDatabaseSize(m_env.BookCode, count);
    if (!AiCallOk(sized)) {
        prompt.message("AI获取云端商品数量异常，错误原因：" + AiCodeText(sized));
        return;
    }
    if (count <= 0) {
        prompt.message("没有需要AI更新数据！");
        return;
    }
    if (!prompt.confirm(core::Format("预计耗时%d分钟，确定现在下载吗？", AiDownloadMinutes(count))))
        return;
    try {
        const EngineCode code = Engine()->DownloadDatabaseAuto(m_env.BookCode);
        prompt.message(AiCallOk(code) ? std::string("AI增量下载成功") : "AI增量下载失败，错误原因：" + AiCodeText(code));
    } catch (const std::exception &e) {
        prompt.systemBox("错误", core::Format(kVendorFailedBox, std::string(e.what())), core::SystemIcon::Error);
    }
}

void TAiDataTools::Upload()
{
    core::IPrompt &prompt = *m_env.Prompt;
    if (!m_env.HasPrivilege || !m_env.HasPrivilege(kAiUploadModule, kAiUploadOperation)) {
        const bool authorise = m_env.Ports.EnableUserAuthorization && m_env.Ports.EnableUserAuthorization();
        if (!authorise) {
            prompt.message(core::Format("当前用户没有[%s][%s]权限", std::string(kAiUploadModule),
                                        std::string(kAiUploadOperation)));
            return;
        }
        if (!m_env.Ports.ShowTempAuth || !m_env.Ports.ShowTempAuth(kAiUploadModule, kAiUploadOperation))
            return;
    }
    if (Engine() == nullptr || !m_ensureReady())
        return;
    core::LogInfo("ai-version1:" + std::to_string(m_level()));
    if (m_level() <= 1) {
        prompt.message(kNoUploadAtGradeOne);
        return;
    }
    core::LogInfo("上传ai数据库");
    const EngineCode code = Engine()->UploadDatabase(m_env.BookCode);
    if (!AiCallOk(code)) {
        prompt.message("AI数据上传失败，错误原因：" + AiCodeText(code));
        return;
    }
    core::LogInfo("完成ai数据库");
    prompt.message("AI数据库上传成功！");
}

void TAiDataTools::InitDatabase()
{
    core::IPrompt &prompt = *m_env.Prompt;
    if (params::Recognition().AiReady) {
        prompt.message("AI数据库已经加载，请退出程序重新先下载数据库文件！");
        return;
    }
    if (!prompt.confirm("下载AI数据库，本地AI数据库会移除，是否要继续初始化操作？"))
        return;
    if (UsesCustomerCode(config::tenantlist::AiDataInitTenants)) {
        if (Engine() == nullptr)
            return;
        // the library answers only once it is loaded
        if (!params::Recognition().AiLibraryLoaded && (!m_env.LoadWmAceKG || !m_env.LoadWmAceKG()))
            return;
        DownloadByCustomerCode();
        return;
    }
    DownloadDatabaseFile();
}

void TAiDataTools::DownloadDatabaseFile()
{
    core::IPrompt &prompt = *m_env.Prompt;
    const std::filesystem::path live = m_env.ProgramDir / kAiDatabaseFile;
    // The new file arrives beside the live one and replaces it only once complete: a failed
    // download leaves the library its data.
    const std::filesystem::path fetched = m_env.ProgramDir / (std::string(kAiDatabaseFile) + ".download");
    TAiProgressWindow window(prompt, "开始下载AI数据库", 10);
    const auto fail = [&](const std::string &reason) {
        std::error_code ignored;
        std::filesystem::remove(fetched, ignored);
        window.Close();
        core::LogError(kDatabaseFailedLog);
        core::LogError(reason);
        prompt.systemBox("提示", kDatabaseFailed, core::SystemIcon::Error);
    };
    const std::string url =
        m_env.Ports.DownloadUrl ? m_env.Ports.DownloadUrl("/Bramble/" + m_env.BookCode + "/" + kAiDatabaseFile) : "";
    if (url.empty()) {
        fail("未配置下载地址");
        return;
    }
    const platform::fetch::TFetchResult result = platform::fetch::FetchToFile(url, fetched);
    if (!result.Ok()) {
        fail(result.Message);
        return;
    }
    window.Set(50, "开始下载AI数据库");
    std::error_code ec;
    std::filesystem::path backup;
    if (std::filesystem::exists(live, ec)) {
        const core::TDateTime now = m_env.Ports.Clock ? m_env.Ports.Clock->Now() : core::SystemClock().Now();
        backup = m_env.ProgramDir / ("featurexYz_" + core::FormatDateTime("yyyymmddhhnnss", now) + ".db");
        std::filesystem::rename(live, backup, ec);
        if (ec || std::filesystem::exists(live)) {
            core::LogInfo("重命名文件失败");
            std::error_code copied;
            if (!std::filesystem::exists(backup)
                && std::filesystem::copy_file(live, backup, copied) && !copied)
                core::LogInfo("复制文件成功");
            std::error_code removed;
            if (std::filesystem::remove(live, removed) && !removed)
                core::LogInfo("删除featurexYz.db文件成功");
        }
    }
    std::filesystem::rename(fetched, live, ec);
    if (ec) {
        // the old data goes back in place rather than leaving the library without any
        std::error_code ignored;
        if (!backup.empty() && !std::filesystem::exists(live, ignored))
            std::filesystem::rename(backup, live, ignored);
        fail(ec.message());
        return;
    }
    prompt.message(kDatabaseDownloaded);
    window.Set(100, "完成下载AI数据库");
}

} // namespace settings::recognition
