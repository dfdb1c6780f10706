#include "settings/recognition/RecognitionSettings.h"

#include "config/TenantLists.h"
#include "core/IniFile.h"
#include "core/Logging.h"
#include "core/prompt/FileDialogs.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "params/session/RecognitionState.h"
#include "params/session/SessionState.h"
#include "platform/recognition/ErrorTexts.h"
#include "platform/recognition/LibraryGrade.h"
#include "config/Config.h"
#include "settings/TouchSetupModel.h"
#include "settings/TouchSetupSave.h"

#include <system_error>

namespace settings::recognition {

namespace {

using platform::recognition::EngineCode;

constexpr std::chrono::milliseconds kCameraWait{1000};
constexpr std::chrono::milliseconds kPictureWait{2000};

//! The camera index of the chosen item ("1" is camera 0); -1 when none is chosen.
int CameraIndex(const TSetupControls &c)
{
    const std::string camera = c.Value("cbbCamera");
    if (camera.empty())
        return -1;
    try {
        return std::stoi(camera) - 1;
    } catch (const std::exception &) {
        return -1;
    }
}

bool IsFile(const std::filesystem::path &path)
{
    std::error_code ignored;
    return !path.empty() && std::filesystem::is_regular_file(path, ignored);
}

} // namespace

bool UsesDataLevel3(const TTouchSetupModel &model)
{
    const params::ISessionState &session = *model.Environment().Session;
    return session.TenantLists().Contains(config::tenantlist::AiDataLevelTenants, session.BookCode())
           || (model.AiDllLevel() >= 2 && model.Controls().Value("cbbAiType") == kProviderPellow);
}

void UpdateDevIni(const std::filesystem::path &programDir,
                  const std::vector<std::pair<std::string, std::string>> &values)
{
    const std::filesystem::path file = programDir / "dev.ini";
    if (!std::filesystem::exists(file))
        return;
    core::TIniFile ini(file);
    for (const auto &[key, value] : values)
        ini.WriteString("default", key, value);
    ini.UpdateFile();
}

TRecognitionSettings::TRecognitionSettings(TTouchSetupModel &model)
    : m_model(model)
{}

TRecognitionSettings::~TRecognitionSettings()
{
    if (m_timer != 0 && m_model.Environment().Recognition.Scheduler != nullptr)
        m_model.Environment().Recognition.Scheduler->Cancel(m_timer);
}

platform::recognition::IWmAceEngine *TRecognitionSettings::Engine() const
{
    return m_model.Environment().Recognition.WmAce;
}

bool TRecognitionSettings::Succeeded(const EngineCode &code)
{
    if (code && *code == 0)
        return true;
    m_model.Environment().Prompt->message(code ? platform::recognition::WmAceKGErrorText(*code)
                                               : std::string(kCallNotDone));
    return false;
}

bool TRecognitionSettings::EnsureAiEngineReady()
{
    if (Engine() == nullptr)
        return false;
    if (params::Recognition().AiReady)
        return true;
    const TRecognitionPorts &ports = m_model.Environment().Recognition;
    if (!ports.LoadWmAceKG || !ports.LoadWmAceKG())
        return false;
    if (m_model.AiDllLevel() < 2)
        return true;
    const EngineCode code = Engine()->Init();
    if (code && *code == 0)
        return true;
    m_model.Environment().Prompt->message(
        std::string(kInitFailed)
        + (code ? platform::recognition::WmAceKGErrorText(*code) : std::string(kCallNotDone)));
    return false;
}

void TRecognitionSettings::AiTypeChanged()
{
    TSetupControls &c = m_model.Controls();
    const std::string provider = c.Value("cbbAiType");
    c.SetVisible("tabAIType", false);
    if (provider == kProviderPellow || provider == kProviderAlipay || provider == kProviderFourth)
        c.SetVisible("tabAIType", true);
    if (provider == kProviderAlipay)
        c.SetVisible("edtAIServerUrl", false);
}

void TRecognitionSettings::After(std::chrono::milliseconds delay, void (TRecognitionSettings::*step)())
{
    core::IScheduler *scheduler = m_model.Environment().Recognition.Scheduler;
    if (scheduler == nullptr) {
        (this->*step)();
        return;
    }
    if (m_timer != 0)
        scheduler->Cancel(m_timer);
    m_timer = scheduler->After(delay, [this, step] {
        m_timer = 0;
        try {
            (this->*step)();
        } catch (const std::exception &e) {
            m_model.Environment().Prompt->message(e.what());
        }
    });
}

void TRecognitionSettings::SetCameraAndRegion()
{
    if (Waiting())
        return;
    if (!EnsureAiEngineReady())
        return;
    const int camera = CameraIndex(m_model.Controls());
    if (camera < 0) {
        m_model.Environment().Prompt->message(kChooseCamera);
        return;
    }
    if (!Succeeded(Engine()->SetCameraId(camera)))
        return;
    After(kCameraWait, &TRecognitionSettings::CheckAndStoreRegion);
}

void TRecognitionSettings::CheckAndStoreRegion()
{
    const TSetupControls &c = m_model.Controls();
    const long long x = c.Number("edtAIX");
    const long long y = c.Number("edtAIY");
    const long long width = c.Number("edtAIWidth");
    const long long height = c.Number("edtAIHeight");
    const long long weight = c.Number("edtWeight");
    const long long repeat = c.Number("edtReatWeigh");
    const struct
    {
        bool Passes;
        const char *Text;
    } checks[] = {
        {x > 0, "坐标X要大于0"},
        {y > 0, "坐标Y要大于0"},
        {width > 0, "宽度要大于0"},
        {height > 0, "高度要大于0"},
        {weight > 0, "AI重量识别大于0"},
        {repeat > 0, "AI重新识别重量大于0"},
        {x + width <= kPictureWidth, "坐标X+宽度 要小于等于640"},
        {y + height <= kPictureHeight, "坐标Y+高度 要小于等于480"},
        {weight >= repeat, "发起识别重量必须大于重新发起识别重量！"},
    };
    for (const auto &check : checks)
        if (!check.Passes) {
            m_model.Environment().Prompt->message(check.Text);
            return;
        }
    platform::recognition::IWmAceEngine &engine = *Engine();
    if (!Succeeded(engine.SaveScaleSetting(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                           static_cast<std::int32_t>(width), static_cast<std::int32_t>(height))))
        return;
    std::int32_t readX = 0, readY = 0, readWidth = 0, readHeight = 0;
    if (!Succeeded(engine.GetScaleSetting(readX, readY, readWidth, readHeight)))
        return;
    m_first.clear();
    m_second.clear();
    if (!Succeeded(engine.GetScaleBitmap(m_first, m_second)))
        return;
    if (m_first.empty()) {
        m_model.Environment().Prompt->message(kCheckCamera);
        return;
    }
    After(kPictureWait, &TRecognitionSettings::ShowCameraPicture);
}

std::string TRecognitionSettings::LogPictureNames() const
{
    // the program folder as the log names it, with its separator
    const std::string folder = (m_model.ProgramDir() / "").string();
    core::LogInfo(folder + m_first);
    core::LogInfo(folder + m_second);
    return folder;
}

void TRecognitionSettings::ShowCameraPicture()
{
    const std::filesystem::path dir = m_model.ProgramDir();
    LogPictureNames();
    TSetupControls &c = m_model.Controls();
    c.SetVisible("btnCutImage", false);
    m_model.SetCameraPicture({});
    std::string picture;
    if (IsFile(dir / m_first))
        picture = (dir / m_first).string();
    else if (IsFile(m_first))
        picture = m_first;
    if (picture.empty())
        core::LogInfo(kPictureMissing);
    else {
        m_model.SetCameraPicture(picture);
        // the preview reads the picture; one it cannot read leaves the old one
        c.SetText("imgNext", picture);
    }
    c.SetVisible("btnCutImage", true);

    if (UsesDataLevel3(m_model))
        UpdateDevIni(dir, {{"mode", "WM_MODE_50"}, {"dataLevel", "3"}});
    else
        UpdateDevIni(dir, {{"mode", "WM_MODE_50"}});
    m_model.Environment().Prompt->message(kSetDone);
}

void TRecognitionSettings::CutImage()
{
    if (Waiting())
        return;
    const std::string picture = m_model.CameraPicture();
    if (picture.empty()) {
        m_model.Environment().Prompt->message(kSetPictureFirst);
        return;
    }
    const TRecognitionPorts &ports = m_model.Environment().Recognition;
    if (!ports.CutImage)
        return;
    TSetupControls &c = m_model.Controls();
    int x = static_cast<int>(c.Number("edtAIX"));
    int y = static_cast<int>(c.Number("edtAIY"));
    int width = static_cast<int>(c.Number("edtAIWidth"));
    int height = static_cast<int>(c.Number("edtAIHeight"));
    // The dialog has stored the region in the library itself; a dialog left changes nothing.
    if (!ports.CutImage(picture, x, y, width, height))
        return;
    c.SetNumber("edtAIX", x);
    c.SetNumber("edtAIY", y);
    c.SetNumber("edtAIWidth", width);
    c.SetNumber("edtAIHeight", height);
    if (Engine() == nullptr)
        return;
    // The library's new pictures; it tells nothing when it has none.
    m_first.clear();
    m_second.clear();
    const EngineCode code = Engine()->GetScaleBitmap(m_first, m_second);
    if (!code || *code != 0 || m_first.empty())
        return;
    After(kCameraWait, &TRecognitionSettings::ShowCroppedPicture);
}

void TRecognitionSettings::ShowCroppedPicture()
{
    const std::string folder = LogPictureNames();
    TSetupControls &c = m_model.Controls();
    c.SetVisible("btnCutImage", true);
    m_model.SetCameraPicture({});
    // The camera picture stays the one to crop next; the preview shows the cropped one. The
    // names are joined to the folder as text: a full path after it names no file.
    if (IsFile(folder + m_second)) {
        m_model.SetCameraPicture(folder + m_first);
        c.SetText("imgNext", folder + m_second);
    } else if (IsFile(m_second)) {
        m_model.SetCameraPicture(m_first);
        c.SetText("imgNext", m_second);
    } else {
        core::LogInfo(kPictureMissing);
    }
}

void TRecognitionSettings::ExportData()
{
    if (!EnsureAiEngineReady())
        return;
    std::string file;
    // A failed export is told with the library's text: silence would leave the support
    // person believing the data was written.
    if (Succeeded(Engine()->ExportData(file)))
        m_model.Environment().Prompt->message(kExported + file);
}

void TRecognitionSettings::ImportData()
{
    if (!EnsureAiEngineReady())
        return;
    const std::optional<std::string> file = core::ChooseOpenFile(*m_model.Environment().Prompt, "");
    if (!file)
        return;
    if (Succeeded(Engine()->ImportData(*file)))
        m_model.Environment().Prompt->message(kImported);
}

bool TRecognitionSettings::HasLibraryFile() const
{
    return IsFile(m_model.ProgramDir() / platform::recognition::kWmAceKGLibrary);
}

void TRecognitionSettings::ReconnectCamera()
{
    const TSetupControls &c = m_model.Controls();
    core::IPrompt &prompt = *m_model.Environment().Prompt;
    if (c.Value("cbbAiType") != kProviderPellow) {
        prompt.message(kNotSupported);
        return;
    }
    const int camera = CameraIndex(c);
    if (camera < 0) {
        prompt.message(kChooseCamera);
        return;
    }
    if (!HasLibraryFile() || !EnsureAiEngineReady())
        return;
    if (Succeeded(Engine()->ReopenCamera(camera)))
        prompt.message(kCameraReopened);
}

void TRecognitionSettings::RepairData()
{
    core::IPrompt &prompt = *m_model.Environment().Prompt;
    if (m_model.Controls().Value("cbbAiType") != kProviderPellow) {
        prompt.message(kNotSupported);
        return;
    }
    if (!HasLibraryFile() || !EnsureAiEngineReady())
        return;
    if (Succeeded(Engine()->ClearEmptyData()))
        prompt.message(kDataRepaired);
}

void TRecognitionSettings::DownloadLibrary()
{
    const TRecognitionPorts &ports = m_model.Environment().Recognition;
    core::IPrompt &prompt = *m_model.Environment().Prompt;
    const std::string provider = m_model.Controls().Value("cbbAiType");
    const std::filesystem::path dir = m_model.ProgramDir();
    const auto removeFiles = [&dir](std::initializer_list<const char *> names) {
        std::error_code ignored;
        for (const char *name : names)
            std::filesystem::remove(dir / name, ignored);
    };
    if (provider == kProviderFourth)
        return;
    const bool loaded = params::Recognition().AiLibraryLoaded;
    if (provider == kProviderAlipay) {
        if (loaded) {
            prompt.message(kAlipayLibraryInUse);
            return;
        }
        removeFiles({"property-60506V2.json", "property_ai_ali.json"});
        const bool done = ports.DownloadAlipayLibraries && ports.DownloadAlipayLibraries();
        prompt.message(done ? kLibraryDownloaded : kAlipayDownloadFailed);
        return;
    }
    if (loaded) {
        prompt.message(kWmLibraryInUse);
        return;
    }
    if (m_model.AiDllLevel() >= 2) {
        removeFiles({"property_wm.json", "property_wm_remote.json"});
        const int installed = ports.DownloadWmAiPackage ? ports.DownloadWmAiPackage() : 0;
        prompt.message(installed > 0 ? kLibraryDownloaded : kWmDownloadFailed);
        return;
    }
    // The library is replaced only by a fetched one the manifest vouches for: a failed fetch
    // keeps the old one, so the till is never left without its library.
    if (!ports.FetchWmAceLibrary || !ports.FetchWmAceLibrary()) {
        prompt.message(kWmDownloadFailed);
        return;
    }
    const params::ISessionState &session = *m_model.Environment().Session;
    if (session.TenantLists().Contains(config::tenantlist::AiDataLevelTenants, session.BookCode()))
        UpdateDevIni(dir, {{"filterScore", "0"}, {"dataLevel", "3"}});
    else
        UpdateDevIni(dir, {{"filterScore", "0"}});
    prompt.message(kLibraryDownloaded);
}

void TRecognitionSettings::PellowV3Ticked()
{
    const std::shared_ptr<const config::TConfig> running = m_model.RunningConfig();
    if (running && running->DBServer.AINewVersion == 1)
        return;
    if (m_model.AiDllLevel() >= 2)
        return;
    if (!m_model.Environment().Prompt->confirm(kPellowV3Question))
        return;
    if (!SavePellowV3Switch(m_model))
        return;
    core::LogInfo("启用AIPellowV3，程序退出");
    if (m_model.Environment().ExitProgram)
        m_model.Environment().ExitProgram();
}

} // namespace settings::recognition
