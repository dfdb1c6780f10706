/*
 * Joins the recognition start to the main window: it fills an environment from the till's devices,
 * configuration and session, then hangs one shared object behind the window's start and stop
 * hooks. The returned callback holds the same object, so it lives as long as any of the three is
 * kept. Devices and configuration must exist before the call; without either, the hooks in env
 * stay untouched and the returned function is empty, so test it before calling.
 */
#include "shell/wiring/RecognitionWiring.h"

#include "config/Config.h"
#include "localdb/retail/LocalPosMachineService.h"
#include "params/session/CachedLists.h"
#include "services/retail/BizJsonRpcService.h"
#include "shell/AppContext.h"
#include "shell/DeviceModule.h"
#include "shell/MainWindowModel.h"
#include "shell/ShellStartupSteps.h"
#include "shell/ai/RecognitionStart.h"

#include <memory>

namespace shell {

std::function<void(const std::string &)> WireRecognition(TMainWindowEnv &env, TShellStartupSteps &steps,
                                                         TAppContext &context, core::IDispatcher *ui,
                                                         std::function<void()> saleFrameStart)
{
    TDeviceModule *devices = steps.Devices();
    const std::shared_ptr<const config::TConfig> cfg = context.Config();
    if (!devices || !cfg)
        return {};
    ai::TRecognitionStartEnv start;
    start.Server = cfg->DBServer;
    start.ProgramDir = context.Paths().ProgramDir();
    start.Libraries = &devices->Recognition();
    start.Jobs = &devices->Jobs();
    start.Ui = ui;
    start.Prompt = steps.Prompt;
    params::TSessionState &session = context.Session();
    start.Session = &session;
    // Looked up at each call, so a branch list loaded later is still seen; no list or no current
    // branch gives 0. The session is captured by reference and must outlive the recognition
    // object.
    start.BranchRegionNum = [&session] {
        params::TCachedLists *lists = session.CachedLists();
        const auto branch = lists ? lists->GetCurrentBranch() : nullptr;
        return branch ? branch->BranchRegionNum : 0;
    };
    start.Machines = [] { return std::make_shared<localdb::TLocalPosMachineService>(); };
    start.Biz = [] { return services::CoBizJsonRpcService::Create(); };
    start.SaleFrameStartRecognition = std::move(saleFrameStart);
    auto recognition = std::make_shared<ai::TRecognitionStart>(std::move(start));
    env.StartRecognition = [recognition] { recognition->StartRecognition(); };
    env.StopRecognition = [recognition] { recognition->StopRecognition(); };
    return [recognition](const std::string &version) { recognition->UpdateAiTerminalInfo(version); };
}

} // namespace shell
