/*
 * Starts and stops the recognition engine that the AIType setting names, and records its version
 * in the terminal's machine data. StartRecognition picks one of three starters, which may be
 * called again: members and the shared recognition state remember how far an earlier call came.
 * The first kind loads in a background job and needs a later call to record the version and run
 * the second initialisation, while the other two finish within the call. UpdateAiTerminalInfo and
 * the camera starter both go through ReadMachine and SaveMachine, and they catch standard
 * exceptions from these so that recognition goes on without the record.
 */
#include "shell/ai/RecognitionStart.h"

#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/recognition/workers/RecognitionWorkers.h"
#include "params/session/RecognitionState.h"
#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "platform/recognition/LibraryGrade.h"
#include "services/json/JsonValueForms.h"
#include "services/json/org/TerminalSettingsJson.h"
#include "services/posmachine.h"
#include "services/retail/BizJsonRpcService.h"

namespace shell::ai {

namespace {

// These texts are compared with AIType exactly, so they must stay as the settings write them. The
// camera one is also stored as the AiVersion of its terminal.
constexpr const char *kPellowAi = "PellowAI";
constexpr const char *kCameraService = "第四范式";
constexpr const char *kAlipayAi = "支付宝AI";

std::unique_ptr<core::IProgress> RecognitionProgress(core::IPrompt *prompt, const char *title)
{
    // The returned window lives as long as the caller's variable, so each starter keeps it in a
    // local until it returns.
    return prompt ? prompt->progress(title, 100) : nullptr;
}

std::string RecognitionMachineInfo(const services::json::TAiInfoParam &info)
{
    return services::json::TAiInfoParam::ToJson(info, false).dump();
}

} // namespace

TRecognitionStart::TRecognitionStart(TRecognitionStartEnv env)
    : m_env(std::move(env))
{
    // Callbacks given by the caller win; only missing ones fall back to the program's own
    // configuration.
    if (!m_env.PosConfig)
        m_env.PosConfig = [] { return config::GetRetailPosConfig(); };
    if (!m_env.SavePosConfig)
        m_env.SavePosConfig = [](const config::TRetailPosConfig &settings) {
            settings.SaveAndReload();
        };
}

void TRecognitionStart::StartRecognition()
{
    if (!m_env.Server.EnableAI || !m_env.Libraries)
        return;
    const std::string &kind = m_env.Server.AIType;
    // An AIType that matches none of the three starts nothing and logs nothing.
    if (kind == kPellowAi)
        StartPellowAi();
    else if (kind == kCameraService)
        StartCameraService();
    else if (kind == kAlipayAi)
        StartAlipayAi();
}

void TRecognitionStart::StartPellowAi()
{
    auto &state = params::Recognition();
    const auto progress = RecognitionProgress(m_env.Prompt, "正在加载AI");
    const std::string version =
        m_env.Libraries->FileVersion(platform::recognition::kWmAceKGLibrary);
    core::LogInfo("确认AI-dll:" + version);
    const int generation = platform::recognition::GradeWmAceKGLevel(version);
    // Set on every call, before it is known whether the library is loaded, so the shared state has
    // the generation even while the job is still to run.
    state.SetAiEngineGeneration(generation);
    if (generation >= 2) {
        // the newer engines recognise products (spu): their items are shown as such
        const auto settings = m_env.PosConfig();
        // Saved only when the option is still off, so repeated starts do not write the settings
        // again. The change is made on a copy, and the running settings stay untouched until
        // SavePosConfig.
        if (settings && !settings->PosOption.YmShowSpuItem) {
            config::TRetailPosConfig changed = *settings;
            changed.PosOption.YmShowSpuItem = true;
            m_env.SavePosConfig(changed);
        }
    }
    // This is the second phase, taken by a call made after the background job has loaded the
    // library. It always returns, so a loaded library is never started twice.
    if (state.AiLibraryLoaded) {
        // Moving the state on from Done makes the version go out once; further calls skip it.
        if (state.AiInitState == params::aiinit::Done) {
            UpdateAiTerminalInfo(version);
            state.AiInitState = params::aiinit::VersionRecorded;
        }
        if (state.AiReady && generation > 1) {
            core::LogInfo("开始initV2");
            // A call that gives no code at all is treated like a failing one through the -1.
            if (m_env.Libraries->WmAce().Init().value_or(-1) != 0)
                core::LogError("initV2失败，请重试！");
            core::LogInfo("完成initV2");
        }
        return;
    }
    // exchange returns the old value: the first call gets false and goes on, a second one during
    // the start gets true and leaves. Jobs is tested first, because otherwise the flag would be
    // set with no job to clear it.
    if (!m_env.Jobs || m_initRunning->exchange(true))
        return; // a start is under way
    // Everything the job needs is read here on the calling thread, so the job does not reach into
    // the environment or the session.
    devices::recognition::TAiInitWmAceKG::Inputs inputs;
    inputs.Generation = generation;
    inputs.Camera = {m_env.Server.AICamera, m_env.Server.AIX, m_env.Server.AIY,
                     m_env.Server.AIWidth, m_env.Server.AIHeight};
    inputs.Role = platform::SettingsFile::InProgramDir(m_env.ProgramDir)
                      .Read(kAiTerminalRoleKey)
                      .value_or("");
    inputs.BranchRegionNum = m_env.BranchRegionNum ? m_env.BranchRegionNum() : 0;
    // Without a session the tenant code and the learning flag keep their defaults.
    if (m_env.Session) {
        inputs.TenantCode = m_env.Session->BookCode();
        inputs.LearningTenant = m_env.Session->TenantLists().Contains(
            config::tenantlist::AiLearningTerminalTenants, inputs.TenantCode);
    }
    // The captures are copies and do not include `this`. The flag is cleared when Run has
    // returned, so another start is possible if the library did not get loaded.
    m_env.Jobs->Start("TAiInitWmAceKG", [libraries = m_env.Libraries, ui = m_env.Ui,
                                         running = m_initRunning, inputs] {
        devices::recognition::TAiInitWmAceKG::Run(*libraries, ui, inputs);
        *running = false;
    });
}

void TRecognitionStart::StartCameraService()
{
    const auto progress = RecognitionProgress(m_env.Prompt, "正在加载AIDLL");
    // The flag only keeps these log lines from repeating; the terminal data below is looked at on
    // every call.
    if (!m_cameraServiceStarted) {
        // The service is an outside program expected on its port: nothing is started here.
        core::LogInfo("开始初始化AI-dll:" +
                      (m_env.ProgramDir / "ai_plugin" / "CamerAiApiTool.exe").string());
        core::LogInfo("完成初始化AI-dll");
        m_cameraServiceStarted = true;
    }
    try {
        auto machine = ReadMachine();
        // Writes only when the machine has no readable recognition data. Existing data is left
        // alone, even if it names another version, unlike in UpdateAiTerminalInfo.
        if (machine && !services::json::TAiInfoParam::FromJsonText(machine->PosMachineInfo)) {
            services::json::TAiInfoParam info;
            info.AiVersion = kCameraService;
            info.AiNo = services::json::TrimText(m_env.Server.AIClient);
            info.BranchNum = machine->BranchNum;
            machine->PosMachineInfo = RecognitionMachineInfo(info);
            SaveMachine(*machine);
        }
    } catch (const std::exception &e) {
        core::LogDebug(std::string("AI终端信息未保存：") + e.what());
    }
}

void TRecognitionStart::StartAlipayAi()
{
    const std::string version =
        m_env.Libraries->FileVersion(platform::recognition::kSnackDetectLibrary);
    // The generation is graded and shared before the check for an earlier start, so a repeated
    // call refreshes it too.
    const int generation = platform::recognition::GradeSnackDetectLevel(version);
    params::Recognition().SetAiEngineGeneration(generation);
    const auto progress = RecognitionProgress(m_env.Prompt, "正在加支付宝AI");
    if (m_alipayStarted)
        return;
    core::LogInfo("开始初始化AI-dll:" + version);
    // The IoT library is tried only after the first one loaded. On failure m_alipayStarted stays
    // false, so the next call tries both again.
    if (!m_env.Libraries->LoadSnackDetectSolution() || !m_env.Libraries->LoadIotSdk()) {
        core::LogError("加载dll失败，请重试！");
        if (m_env.Prompt)
            m_env.Prompt->message("加载dll失败，请重试！");
        return;
    }
    core::LogInfo("ai-version:" + std::to_string(generation));
    UpdateAiTerminalInfo(version);
    // Set before the sale frame's callback, so a start requested from within it returns early.
    m_alipayStarted = true;
    if (m_env.SaleFrameStartRecognition)
        m_env.SaleFrameStartRecognition();
}

std::unique_ptr<model::TPosMachine> TRecognitionStart::ReadMachine()
{
    // Null stands both for a missing service or session and for a machine that was not found;
    // callers then skip the record. The lookup may throw, so they call it inside a try.
    if (!m_env.Machines || !m_env.Session)
        return nullptr;
    return m_env.Machines()->FindMachineByTerminalId(
        m_env.Session->BookCode(), m_env.Session->BranchNum(), m_env.Session->TerminalId());
}

void TRecognitionStart::SaveMachine(const model::TPosMachine &machine)
{
    // The Biz service is optional and goes first; if it throws, the update through Machines does
    // not take place. Machines is used unchecked because a machine to save can only have come from
    // ReadMachine, which tested it.
    if (m_env.Biz)
        m_env.Biz()->UpdatePosMachineV2(machine);
    m_env.Machines()->UpdatePosMachine(&machine);
}

void TRecognitionStart::UpdateAiTerminalInfo(const std::string &version)
{
    std::unique_ptr<model::TPosMachine> machine;
    try {
        machine = ReadMachine();
    } catch (const std::exception &e) {
        core::LogError(std::string("查询终端AI信息失败：") + e.what());
        // A failed lookup ends here with its own message, apart from a failed save below.
        return;
    }
    if (!machine)
        return;
    try {
        core::LogInfo("开始更新AI终端信息：" + machine->PosMachineName + "; version:" + version);
        // The shortened text is what gets compared and stored. Comparing the full version instead
        // would find a difference on every start and save each time.
        std::string kept = version;
        if (kept.size() > kMaxAiVersionLength) {
            kept.resize(kMaxAiVersionLength);
            core::LogError("异常AI version");
        }
        auto info = services::json::TAiInfoParam::FromJsonText(machine->PosMachineInfo);
        bool changed = false;
        // Fresh data takes the client number from the settings and the branch from the machine.
        // With existing data only AiVersion is replaced, and the other fields are written back as
        // read.
        if (!info) {
            info = std::make_unique<services::json::TAiInfoParam>();
            info->AiNo = services::json::TrimText(m_env.Server.AIClient);
            info->BranchNum = machine->BranchNum;
            info->AiVersion = kept;
            changed = true;
        } else if (info->AiVersion != kept) {
            info->AiVersion = kept;
            changed = true;
        }
        // An unchanged version causes no service call at all.
        if (changed) {
            machine->PosMachineInfo = RecognitionMachineInfo(*info);
            SaveMachine(*machine);
        }
        core::LogInfo("完成更新AI终端信息：" + machine->PosMachineName + "; version:" + version);
    } catch (const std::exception &e) {
        core::LogError(std::string("保存终端AI信息失败：") + e.what());
    }
}

void TRecognitionStart::StopRecognition()
{
    if (!m_env.Server.EnableAI || !m_env.Libraries)
        return;
    // Closed only if the library was really loaded; a start still running in the background has
    // not set that state yet. The camera kind has no branch here, since its starter launches
    // nothing.
    if (m_env.Server.AIType == kPellowAi && params::Recognition().AiLibraryLoaded) {
        core::LogInfo("开始释放元芒dll");
        const auto code = m_env.Libraries->WmAce().Close();
        core::LogInfo("完成释放元芒dll:" + std::to_string(code.value_or(-1)));
    } else if (m_env.Server.AIType == kAlipayAi) {
        m_env.Libraries->SnackDetect().Release();
    }
}

} // namespace shell::ai
