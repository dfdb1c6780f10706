#include "shell/wiring/StockCheckWiring.h"

#include "config/PosConfig.h"
#include "core/Logging.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "shell/AppContext.h"
#include "shell/FeatureEntry.h"
#include "shell/HostServices.h"
#include "shell/MainWindowModel.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/StockCheckFlow.h"

#include <memory>

namespace shell {

void WireStockCheck(TMainWindowModel &window, THostServices *host, TAppContext &context, core::IPrompt *prompt)
{
    if (!host || !prompt)
        return;
    params::TSessionState &session = context.Session();
    struct TParts
    {
        std::unique_ptr<TPromptStockCheckDialogs> Dialogs;
        std::unique_ptr<TStockCheckFlow> Flow;
    };
    auto parts = std::make_shared<TParts>();
    parts->Dialogs = std::make_unique<TPromptStockCheckDialogs>(*prompt);

    TStockCheckEnv env;
    env.Session = &session;
    env.Prompt = prompt;
    env.Window = &window;
    env.Dialogs = parts->Dialogs.get();
    env.Biz = [host] { return services::CoBizJsonRpcService::Create(*host); };
    try {
        if (const auto pos = config::GetRetailPosConfig())
            env.CheckOrderType = pos->PosOption.CheckOrderType;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("PosConfig.xml: ") + e.what());
    }
    env.UserCenterLogin = [host, &session](const std::string &code, const std::string &password) {
        return services::rpc::CoCardRemoteRpcService::Create(*host)->UserCenterLogin(
            session.Book, session.Branch, code, password);
    };
    parts->Flow = std::make_unique<TStockCheckFlow>(std::move(env));

    RegisterFeatureEntry(feature::kStockCheck, [parts](const FeatureCall &) {
        parts->Flow->Run();
        return 1;
    });
    window.Env().UnlockCheckOrder = [parts](const std::string &fid) { parts->Flow->Unlock(fid); };

    // The sale screen reads an order by its number and sends every count.
    if (auto *sale = dynamic_cast<TSaleFrameAdapter *>(window.SaleFrame())) {
        sale->SetCheckOrderReader([host, &session](const std::string &fid) {
            return services::CoBizJsonRpcService::Create(*host)->ReadCheckOrder(session.Book, fid);
        });
        sale->Model().SynchCheckOrderDetailPort = [host, &session](const model::TCheckOrderDetail &detail) {
            return services::CoBizJsonRpcService::Create(*host)->SynchCheckOrderDetail(session.Book, detail);
        };
    }
}

} // namespace shell
