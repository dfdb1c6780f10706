#include "shell/wiring/OnlineOrderWiring.h"

#include "config/LocalSecret.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "paramdocs/retail/TouchFormStyleXMLSerializable.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/layout/TouchLayout.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "platform/fetch/UrlDownloads.h"
#include "sale/views/OnlineOrderView.h"
#include "services/oms/OMSRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "shell/AppContext.h"
#include "shell/CommonRpcService.h"
#include "shell/HostServices.h"
#include "shell/MainTimers.h"
#include "shell/MainWindowModel.h"
#include "shell/SaleFrameAdapter.h"

#include <memory>
#include <optional>

namespace shell {

namespace {

//! The signing key shared with the platform: a secret of the settings file beside the program,
//! stored protected with the installation's local key (tillconfig --oms-key writes it).
std::string OmsSigningKey(TAppContext &context)
{
    const std::optional<std::string> stored =
        platform::SettingsFile::InProgramDir(context.Paths().ProgramDir()).Read(services::oms::kOmsSigningKeySetting);
    if (!stored || stored->empty())
        return {};
    try {
        return config::LocalSecret(context.Paths().LocalKeyFile()).Unprotect(*stored);
    } catch (const std::exception &e) {
        core::LogError(std::string("在线订单平台签名密钥读取失败：") + e.what());
        return {};
    }
}

//! The screen's parts over the program; `oms` and `queries` live as long as the screen.
sale::online::TOnlineOrderScreenEnv ScreenEnv(const TOnlineOrderParts &parts,
                                              std::unique_ptr<services::oms::IOMSRpcService> &oms,
                                              std::unique_ptr<sale::online::TOnlineOrderQueries> &queries)
{
    TAppContext &context = *parts.Context;
    params::TSessionState &session = context.Session();
    const std::shared_ptr<const config::TConfig> config = context.Config();

    services::oms::TOmsContext signing;
    signing.SigningKey = OmsSigningKey(context);
    signing.GatewayConfigured = config && !config->ClientBizServer.PosGatewayUrl.empty();
    oms = services::oms::CoOMSRpcService::Create(static_cast<services::IROContext &>(*parts.Host), signing);

    sale::online::TOnlineOrderEnv look;
    look.BookCode = session.Book;
    look.BranchNum = session.Branch;
    look.Oms = oms.get();
    look.Signing = signing;
    look.Prompt = parts.Prompt;
    look.IsTenantBranch = [&session](int store) {
        params::TCachedLists *lists = session.CachedLists();
        return lists && lists->FindCacheBranch(session.Book, store) != nullptr;
    };
    look.BranchName = [&session](int store) {
        params::TCachedLists *lists = session.CachedLists();
        return lists ? lists->GetBranchName(session.Book, store) : std::to_string(store);
    };
    look.UserName = [&session] {
        const auto user = session.ActiveUser();
        return user ? user->AppUserName : std::string();
    };
    queries = std::make_unique<sale::online::TOnlineOrderQueries>(std::move(look));

    sale::online::TOnlineOrderScreenEnv env;
    env.Queries = queries.get();
    env.Prompt = parts.Prompt;
    env.CustomerScreen = parts.CustomerScreen;
    if (TMainTimers *timers = parts.Timers) {
        env.StopVoiceReminder = [timers] { timers->StopVoiceReminder(); };
        env.ResetOrderCounts = [timers] { timers->ResetOrderCounts(); };
    }
    try {
        if (const auto pos = config::GetRetailPosConfig())
            env.VoiceEnable = pos->PosOption.VoiceEnable;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("PosConfig.xml: ") + e.what());
    }
    THostServices *host = parts.Host;
    env.ClearOrder = [host, &session] {
        CoCommonRpcService::Create(static_cast<services::IJsonCallerProvider &>(*host))
            ->ClearOrder(session.Book, session.Branch, 0);
    };
    try {
        if (const auto sale = params::GetPosSaleParam())
            env.FetchOrderOnlyScanConsume = sale->FetchOrderOnlyScanConsume;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("销售参数读取失败：") + e.what());
    }
    env.MoreRefundAnyItem = session.TenantLists().Contains(config::tenantlist::TenantsMoreRefundAnyItem, session.Book);
    env.FindItem = [](int itemNum) -> std::shared_ptr<const model::TPosItem> { return params::FindPosItemByNum(itemNum); };
    env.UnitName = [](const model::TPosItem &item) { return params::GetItemUnitName(item); };
    // The pay code of a difference payment: only over verified TLS, at most 2 MB.
    env.FetchFile = [](const std::string &url, const std::filesystem::path &file) {
        platform::fetch::TFetchOptions options = platform::fetch::PictureOptions();
        options.HttpsOnly = true;
        options.MaxBytes = static_cast<long long>(sale::online::kOnlineOrderQrLimit);
        return platform::fetch::UrlToFileWith(url, ".jpeg", file, options).Ok();
    };
    env.ProgramDir = context.Paths().ProgramDir();
    env.TouchFormStyle = []() -> std::shared_ptr<model::TTouchFormStyle> {
        try {
            const auto cached = params::GetTouchFormStyle();
            if (!cached)
                return nullptr;
            auto copy = std::make_shared<model::TTouchFormStyle>();
            copy->Assign(cached.get());
            return copy;
        } catch (const std::exception &e) {
            core::LogWarn(std::string("触摸屏界面布局读取失败：") + e.what());
            return nullptr;
        }
    };
    env.EditGridColumnSettings = [prompt = parts.Prompt](model::TGridCustomSetting &) {
        if (prompt)
            prompt->message("EditGridColumnSettings接口尚未实现！");
        return false;
    };
    env.SaveLayoutLocally = [&session, &context](const model::TTouchFormStyle &style) {
        const auto local = session.Sources().RetailParamService();
        if (!local)
            throw core::Exception("本地数据库不可用");
        auto stored = std::make_unique<model::TTouchFormStyle>();
        stored->Assign(&style);
        local->SaveTouchFormStyle(session.Book, session.Branch, stored.get());
        context.RemoveCached(params::cachekey::TouchFormStyle);
    };
    env.SaveLayoutCentrally = [&session] {
        return sale::online::OnlineLayoutGoesToCentre(session.Branch, session.IsOnline(), session.TenantLists(),
                                                      session.Book);
    };
    env.SendLayoutToCentre = [&session](const model::TTouchFormStyle &style) {
        model::TBranchResource resource;
        resource.SystemBookCode = session.Book;
        resource.BranchNum = session.Branch;
        resource.BranchResourceName = "触摸屏界面布局";
        resource.BranchResourceParam = paramdocs::TTouchFormStyleXMLSerializable::Serialize(style);
        services::CoRetailPosRpcService::Create()->SaveBranchResource(resource);
    };
    return env;
}

int RunScreen(sale::online::TOnlineOrderScreenModel &model)
{
    return sale::RunOnlineOrderScreen(model);
}

//! The sale screen's back-office screens with the online-order rows; the others go on to the
//! screens set before.
class TOnlineOrderBackOffice final : public sale::IBackOfficeScreens
{
public:
    TOnlineOrderBackOffice(sale::IBackOfficeScreens *before, TOnlineOrderParts parts)
        : m_before(before)
        , m_parts(parts)
        , m_notBuilt(*parts.Prompt)
    {}

    bool ShowChangeStorehouseForm(int &storehouseNum) override
    {
        return Before().ShowChangeStorehouseForm(storehouseNum);
    }
    void ShowInventoryQueryForm(int storehouseNum) override { Before().ShowInventoryQueryForm(storehouseNum); }
    bool SelectTerminalItems(model::TPosItemArray &items) override { return Before().SelectTerminalItems(items); }
    bool ShowElementPriceAdjustment(model::TElementPriceAdjustment &order) override
    {
        return Before().ShowElementPriceAdjustment(order);
    }
    bool OpenOnlineOrders(bool loadPending) override { return OpenOnlineOrderScreen(m_parts, loadPending); }
    bool OpenOnlineOrderByCode(const std::string &code) override
    {
        return OpenOnlineOrderScreenByCode(m_parts, code);
    }

private:
    sale::IBackOfficeScreens &Before() { return m_before ? *m_before : m_notBuilt; }

    sale::IBackOfficeScreens *m_before;
    TOnlineOrderParts m_parts;
    sale::TNotBuiltBackOfficeScreens m_notBuilt;
};

} // namespace

bool OpenOnlineOrderScreen(const TOnlineOrderParts &parts, bool loadPending)
{
    std::unique_ptr<services::oms::IOMSRpcService> oms;
    std::unique_ptr<sale::online::TOnlineOrderQueries> queries;
    return sale::online::OpenOnlineOrders(ScreenEnv(parts, oms, queries), loadPending, RunScreen);
}

bool OpenOnlineOrderScreenByCode(const TOnlineOrderParts &parts, const std::string &code)
{
    std::unique_ptr<services::oms::IOMSRpcService> oms;
    std::unique_ptr<sale::online::TOnlineOrderQueries> queries;
    THostServices *host = parts.Host;
    core::IPrompt *prompt = parts.Prompt;
    return sale::online::OpenOnlineOrderByCode(
        ScreenEnv(parts, oms, queries),
        code,
        [host, prompt] { return params::CheckOnlineState(*host, *prompt); },
        RunScreen);
}

std::unique_ptr<sale::IBackOfficeScreens> WireOnlineOrders(TMainWindowModel &window, const TOnlineOrderParts &parts)
{
    if (!parts.Host || !parts.Context || !parts.Prompt)
        return nullptr;
    auto *sale = dynamic_cast<TSaleFrameAdapter *>(window.SaleFrame());
    if (!sale)
        return nullptr;
    sale::TSaleEnv &env = sale->Model().Env();
    auto screens = std::make_unique<TOnlineOrderBackOffice>(env.BackOffice, parts);
    env.BackOffice = screens.get();
    return screens;
}

} // namespace shell
