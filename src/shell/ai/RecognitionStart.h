// The start of camera recognition when the cashier enters the sale screen (the main window's
// StartRecognition hook), by the configured kind (AIType): the "PellowAI" engine (its grade, the
// spu display option, its version report and its start worker), the local camera service
// ("第四范式": an outside program expected on its port; nothing is started from the program
// folder) and the payment platform's engine ("支付宝AI": its two libraries, the version report
// and the sale frame's own start). It also records the engine version in the till's machine
// record (UpdateAiTerminalInfo) and releases the engine at the exit tile.
#pragma once

#include "config/Config.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "platform/JobRunner.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace config {
class TRetailPosConfig;
}
namespace core {
class IDispatcher;
class IPrompt;
} // namespace core
namespace params {
class ISessionState;
}
namespace services {
class IBizJsonRpcService;
class IPosMachineService;
} // namespace services

namespace shell::ai {

//! The TillSettings key of the till's recognition role ("学习终端" marks a learning terminal).
inline constexpr const char *kAiTerminalRoleKey = "TillAiTerminalRole";
//! The longest version text the machine record keeps.
inline constexpr std::size_t kMaxAiVersionLength = 1000;

struct TRecognitionStartEnv
{
    //! The server section of Config.xml (EnableAI, AIType, AIClient, the camera and its crop).
    config::TDBServer Server;
    std::filesystem::path ProgramDir;
    devices::recognition::TRecognitionLibraries *Libraries = nullptr;
    platform::IJobRunner *Jobs = nullptr;
    //! Where the start worker shows the loader's boxes (the user-interface thread).
    core::IDispatcher *Ui = nullptr;
    core::IPrompt *Prompt = nullptr;
    //! Book code, branch, terminal id and tenant lists.
    params::ISessionState *Session = nullptr;
    //! The branch's region (BranchRegionNum of the branch record); 0 none.
    std::function<int()> BranchRegionNum;
    //! The device settings and their saving (default: the process-wide instance, SaveAndReload).
    std::function<std::shared_ptr<const config::TRetailPosConfig>()> PosConfig;
    std::function<void(const config::TRetailPosConfig &)> SavePosConfig;
    //! The local POS machine service and the business server.
    std::function<std::shared_ptr<services::IPosMachineService>()> Machines;
    std::function<std::unique_ptr<services::IBizJsonRpcService>()> Biz;
    //! The sale frame's start of the payment platform's engine.
    std::function<void()> SaleFrameStartRecognition;
};

class TRecognitionStart
{
public:
    explicit TRecognitionStart(TRecognitionStartEnv env);

    //! Nothing unless EnableAI is on; then by AIType.
    void StartRecognition();
    //! Records `version` as the machine's aiVersion (remotely and locally) when it differs.
    //! Never raises.
    void UpdateAiTerminalInfo(const std::string &version);
    //! The exit tile's release of the engine: Close ("PellowAI"), the release call ("支付宝AI").
    void StopRecognition();

private:
    void StartPellowAi();
    void StartCameraService();
    void StartAlipayAi();
    std::unique_ptr<model::TPosMachine> ReadMachine();
    void SaveMachine(const model::TPosMachine &machine);

    TRecognitionStartEnv m_env;
    bool m_cameraServiceStarted = false;
    bool m_alipayStarted = false;
    std::shared_ptr<std::atomic<bool>> m_initRunning = std::make_shared<std::atomic<bool>>(false);
};

} // namespace shell::ai
