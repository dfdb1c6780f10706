#include "shell/wiring/StockCheckWiring.h"

#include "config/PosConfig.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/weighing/ReadScaleWeight.h"
#include "params/items/RemoteStock.h"
#include "params/items/StockFigures.h"
#include "sale/SalePorts.h"
#include "sale/views/StockCheckViews.h"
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

namespace {

sale::TChangeStorehouseEnv ChangeStorehouseEnv(params::TSessionState &session, core::IPrompt &prompt)
{
    sale::TChangeStorehouseEnv env;
    env.BookCode = session.Book;
    env.BranchNum = session.Branch;
    env.Prompt = &prompt;
    return env;
}

//! The item-by-item count of an order, on a business-server client of its own for the run.
void CountItemByItem(THostServices &host, params::TSessionState &session, core::IPrompt &prompt,
                     model::TCheckOrder &order)
{
    std::shared_ptr<services::IBizJsonRpcService> biz = services::CoBizJsonRpcService::Create(host);
    sale::TSingleCheckEnv env;
    env.BookCode = session.Book;
    env.BranchNum = session.Branch;
    env.Prompt = &prompt;
    env.Biz = biz.get();
    env.User = [&session] { return session.ActiveUser(); };
    env.LocalData = session.LocalData;
    env.BookStock = [biz](const model::TCheckOrderDetail &line, int storehouse) {
        const auto record = params::RemoteStock(*biz).ReadItemInventory(storehouse, line.ItemNum);
        const auto abbr = params::GetItemInventoryAbbr(storehouse, line.ItemNum, line.CheckOrderDetailItemMatrixNum,
                                                       record.get(), line.CheckOrderDetailLotNumber);
        return abbr ? std::make_pair(abbr->Amount, abbr->AssistAmount) : std::make_pair(0.0, 0.0);
    };
    env.ReadWeight = [](double price) -> std::optional<double> {
        double weight = 0;
        if (!devices::ReadScaleWeight(weight, false, price))
            return std::nullopt;
        return weight;
    };
    env.PickItem = [&prompt](const model::TCheckOrder &) {
        prompt.message(std::string("PickCheckOrderItem") + sale::kNotBuiltText);
        return 0;
    };
    sale::ShowSingleCheckOrderForm(std::move(env), order);
}

//! The sale screen's back-office rows built so far; the others show their not-built text.
class TBackOfficeScreens final : public sale::TNotBuiltBackOfficeScreens
{
public:
    TBackOfficeScreens(THostServices &host, params::TSessionState &session, core::IPrompt &prompt)
        : TNotBuiltBackOfficeScreens(prompt)
        , m_host(host)
        , m_session(session)
    {}

    bool ShowChangeStorehouseForm(int &storehouseNum) override
    {
        return sale::ShowChangeStorehouseForm(ChangeStorehouseEnv(m_session, m_prompt), storehouseNum);
    }

    void ShowInventoryQueryForm(int storehouseNum) override
    {
        auto biz = std::shared_ptr<services::IBizJsonRpcService>(services::CoBizJsonRpcService::Create(m_host));
        sale::TStockQueryEnv env;
        env.Prompt = &m_prompt;
        env.ReadInventory = [biz](int storehouse, int item) {
            return params::RemoteStock(*biz).ReadRemoteItemInventory(storehouse, item);
        };
        sale::ShowInventoryQueryForm(std::move(env), storehouseNum);
    }

private:
    THostServices &m_host;
    params::TSessionState &m_session;
};

} // namespace

void WireStockCheck(TMainWindowModel &window, THostServices *host, TAppContext &context, core::IPrompt *prompt)
{
    if (!host || !prompt)
        return;
    params::TSessionState &session = context.Session();
    struct TParts
    {
        std::unique_ptr<TPromptStockCheckDialogs> Dialogs;
        std::unique_ptr<TStockCheckFlow> Flow;
        std::unique_ptr<TBackOfficeScreens> BackOffice;
    };
    auto parts = std::make_shared<TParts>();
    parts->Dialogs = std::make_unique<TPromptStockCheckDialogs>(
        *prompt, [host, &session, prompt](model::TCheckOrder &order) { CountItemByItem(*host, session, *prompt, order); });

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
    // The main window asks for another storehouse when the configured one is gone: the
    // chosen number, or 0 when the cashier cancels.
    RegisterFeatureEntry(feature::kStorehouseChoice, [&session, prompt](const FeatureCall &call) {
        int storehouse = call.Argument;
        return sale::ShowChangeStorehouseForm(ChangeStorehouseEnv(session, *prompt), storehouse) ? storehouse : 0;
    });

    // The sale screen reads an order by its number and sends every count.
    if (auto *sale = dynamic_cast<TSaleFrameAdapter *>(window.SaleFrame())) {
        parts->BackOffice = std::make_unique<TBackOfficeScreens>(*host, session, *prompt);
        sale->Model().Env().BackOffice = parts->BackOffice.get();
        sale->SetCheckOrderReader([host, &session](const std::string &fid) {
            return services::CoBizJsonRpcService::Create(*host)->ReadCheckOrder(session.Book, fid);
        });
        sale->Model().SynchCheckOrderDetailPort = [host, &session](const model::TCheckOrderDetail &detail) {
            return services::CoBizJsonRpcService::Create(*host)->SynchCheckOrderDetail(session.Book, detail);
        };
    }
}

} // namespace shell
