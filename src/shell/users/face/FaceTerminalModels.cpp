#include "shell/users/face/FaceTerminalModels.h"

#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/voice_access/AccessTerminal.h"
#include "services/json/JsonValueForms.h"
#include "services/json/face/FaceTerminalJson.h"
#include "services/json/face/FaceTerminalRequests.h"
#include "shell/downloads/RemoteAssistance.h"
#include "shell/wiring/VoiceWiring.h"

#include <algorithm>
#include <system_error>

namespace shell {
namespace {

namespace facejson = services::json::face;
using services::json::TAccessResponseJson;

//! The users text's items, split at ";" only.
std::vector<std::string> FaceUserItems(const std::string &text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(';', start);
        items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return items;
}

//! The answer read as a record; null for no answer or one that cannot be read.
std::unique_ptr<TAccessResponseJson> FaceAnswer(const std::string &text)
{
    if (text.empty())
        return nullptr;
    try {
        return TAccessResponseJson::FromJsonText(text);
    } catch (const std::exception &) {
        return nullptr;
    }
}

bool FaceSucceeded(const TAccessResponseJson *answer)
{
    return answer && answer->StatusCode == "1";
}

//! Closes the progress window on every way out.
struct FaceProgressGuard
{
    std::unique_ptr<core::IProgress> window;
    ~FaceProgressGuard()
    {
        if (window)
            window->close();
    }
    void Set(int position, const std::string &text)
    {
        if (window)
            window->set(position, text);
    }
};

} // namespace

bool LoadFaceLibrary(devices::voice::IAccessTerminal &terminal)
{
    if (FaceLibraryLoaded())
        return true;
    if (!terminal.LoadAccessControlLibrary()) {
        core::LogInfo("加载人脸识别dll失败");
        return false;
    }
    core::LogInfo("加载dll成功");
    SetFaceLibraryLoaded(true);
    return true;
}

// --- the settings dialog ----------------------------------------------------------------------

TFaceConfigModel::TFaceConfigModel(TFaceEnvironment environment)
    : m_env(std::move(environment))
{}

void TFaceConfigModel::Show()
{
    const auto settings = m_env.Settings();
    Url = settings->FaceParam.FaceUrl;
    User = settings->FaceParam.FaceUser;
    Pass = settings->FaceParam.FacePass;
}

void TFaceConfigModel::Save()
{
    using services::json::TrimText;
    config::TRetailPosConfig changed = *m_env.Settings();
    changed.FaceParam.FaceUrl = TrimText(Url);
    changed.FaceParam.FaceUser = TrimText(User);
    changed.FaceParam.FacePass = TrimText(Pass);
    try {
        m_env.SaveAndReload(changed);
    } catch (const std::exception &e) {
        m_env.Prompt->systemBox("提示", core::Format("配置文件保存异常[%s]", e.what()),
                                core::SystemIcon::Error);
        return;
    }
    m_env.Prompt->systemBox("提示", "配置文件保存成功！", core::SystemIcon::Information);
    Result = LoginResult::Ok;
}

void TFaceConfigModel::Download()
{
    // The terminal's libraries are Windows libraries that no server can supply for this
    // system: nothing is fetched, and a library that does not load is said so.
    const bool wasLoaded = FaceLibraryLoaded();
    if (!LoadFaceLibrary(*m_env.Terminal)) {
        m_env.Prompt->message("加载人脸识别dll失败");
        return;
    }
    m_env.Prompt->message("下载dll成功！");
    if (wasLoaded)
        return;
    using services::json::TrimText;
    if (TrimText(User).empty() || TrimText(Pass).empty())
        return;
    // The saved values, not the edits: what is typed counts only once it is saved.
    const auto settings = m_env.Settings();
    m_env.Terminal->dev_init(settings->FaceParam.FaceUser, settings->FaceParam.FacePass);
    m_env.Prompt->message("初始化dll成功！");
}

bool ShowConfigDialog(TFaceEnvironment environment, const std::function<bool(TFaceConfigModel &)> &run)
{
    TFaceConfigModel model(std::move(environment));
    model.Show();
    return run(model) && model.Result == LoginResult::Ok;
}

// --- the employee upload ----------------------------------------------------------------------

std::string SyncFaceEmployees(const TFaceEnvironment &env, const std::string &usersText)
{
    devices::voice::IAccessTerminal &terminal = *env.Terminal;
    const std::string url = env.Settings()->FaceParam.FaceUrl;
    FaceProgressGuard progress{env.Prompt->progress("正在进行员工处理", 100)};

    const std::vector<std::string> items = FaceUserItems(usersText);
    // Numbers stand at the even places, each followed by its user's name.
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < items.size(); i += 2)
        if (!items[i].empty())
            numbers.push_back(items[i]);
    const auto nameOf = [&](const std::string &number) -> std::string {
        for (std::size_t i = 0; i < items.size(); i += 2)
            if (items[i] == number)
                return i + 1 < items.size() ? items[i + 1] : number;
        return {};
    };

    if (!numbers.empty()) {
        progress.Set(5, "正在进行删除员工");
        const std::string request = facejson::UserInfoDeleteBody(numbers);
        core::LogInfo("Star_User：" + request);
        const std::string answer = terminal.userInfo_delete(
            facejson::FaceRequestAddress(url, facejson::kUserInfoDeletePath), request);
        core::LogInfo("Del_User:" + answer);
    }

    const std::filesystem::path folder = env.ProgramDir / "appuserPhone";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::vector<std::string> names;
    const std::vector<std::string> files = downloads::ListDirFiles(folder, names);
    const std::size_t n = files.size();
    progress.Set(10, "");

    int successes = 0;
    int failures = 0;
    std::string errors;
    for (std::size_t k = 1; k <= n; ++k) {
        const std::string &name = names[k - 1];
        const std::string number = name.substr(0, name.find('.'));
        if (number.empty()
            || std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            continue;
        const std::string userName = nameOf(number);
        progress.Set(static_cast<int>(k * 90 / n + 10), "正在进行下发员工");
        const std::string request =
            facejson::UserInfoRecordBody(number, userName, *env.Clock);
        core::LogInfo(number + " Input-User; " + request);
        const std::string recordText = terminal.userInfo_record(
            facejson::FaceRequestAddress(url, facejson::kUserInfoRecordPath), request);
        core::LogInfo(number + " End-User:" + recordText);
        const auto record = FaceAnswer(recordText);
        if (!FaceSucceeded(record.get())) {
            ++failures;
            if (!record)
                errors += core::Format("用户[%s]下发错误", userName) + "\r\n";
            else
                errors += core::Format("用户[%s]下发失败,原因：%s", userName,
                                       record->StatusString.empty() ? std::string("账号和密码不合法！")
                                                                    : record->StatusString)
                          + "\r\n";
        } else {
            const std::string &photo = files[k - 1];
            core::LogInfo(number + " Start-Image:" + photo);
            const std::string photoText = terminal.faceDataRecord(
                facejson::FaceRequestAddress(url, facejson::kFaceDataRecordPath), photo,
                facejson::FaceDataRecordBody(number));
            core::LogInfo(number + " End-Image:" + photoText);
            const auto answer = FaceAnswer(photoText);
            if (FaceSucceeded(answer.get())) {
                ++successes;
            } else {
                ++failures;
                if (!answer)
                    errors += core::Format("用户[%s]图片下发错误", userName) + "\r\n";
                else
                    errors += core::Format("用户[%s]图片下发失败,原因：%s", userName,
                                           answer->StatusString == "Invalid Content"
                                               ? std::string("图片不符合要求！")
                                               : answer->StatusString)
                              + "\r\n";
            }
        }
        progress.Set(static_cast<int>(k * 90 / n + 10), "完成下发员工");
    }
    progress.Set(100, "");
    if (failures == 0 && successes >= 2)
        return {};
    if (failures == 0 && successes == 0)
        return "无有效员工！";
    return core::Format("下发成功数量[%d], 失败数量[%d]", successes, failures) + "\r\n\r\n" + errors;
}

void UploadFaceEmployees(const TFaceEnvironment &env, const std::function<void()> &download)
{
    if (env.IsOnline && env.IsOnline() && download)
        download();
    const auto settings = env.Settings();
    if (settings->FaceParam.FaceUrl.empty())
        return;
    const std::string users = env.UsersText ? env.UsersText() : std::string();
    if (users.empty())
        return;
    if (!FaceLibraryLoaded()) {
        env.Prompt->message("配置错误，请重启程序！");
        return;
    }
    if (!settings->FaceParam.FaceUser.empty() && !settings->FaceParam.FacePass.empty())
        env.Terminal->dev_init(settings->FaceParam.FaceUser, settings->FaceParam.FacePass);
    const std::string summary = SyncFaceEmployees(env, users);
    if (!summary.empty())
        env.Prompt->systemBox("提示", summary, core::SystemIcon::Information);
    else
        env.Prompt->message("同步数据成功！");
}

} // namespace shell
