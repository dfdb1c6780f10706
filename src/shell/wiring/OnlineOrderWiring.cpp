#include "shell/wiring/OnlineOrderWiring.h"

#include "config/LocalSecret.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/grids/ColumnSettings.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/layout/TouchLayout.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"
#include "platform/FreeHeap.h"
#include "platform/MachineIdentity.h"
#include "platform/SettingsFile.h"
#include "platform/fetch/UrlDownloads.h"
#include "reports/receipt/ReceiptPrinting.h"
#include "sale/online/OmsCompletionWait.h"
#include "sale/online/OmsOrderActions.h"
#include "sale/views/OmsCompletionWaitView.h"
#include "sale/views/OnlineOrderView.h"
#include "services/oms/OMSRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "shell/AppContext.h"
#include "shell/CommonRpcService.h"
#include "shell/HostServices.h"
#include "shell/MainTimers.h"
#include "shell/MainWindowModel.h"
#include "shell/SaleFrameAdapter.h"
#include "ui/QtScheduler.h"

#include <QObject>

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

//! What lives as long as one showing of the screen.
struct TScreenParts
{
    std::unique_ptr<services::oms::IOMSRpcService> Oms;
    std::unique_ptr<sale::online::TOnlineOrderQueries> Queries;
    std::unique_ptr<params::PendingDocumentStore> Pending;
    std::unique_ptr<sale::online::TOmsOrderActions> Actions;
};

//! The order actions over the program: the receipt through the receipt printing, the
//! salesperson list of the sale screen's dialogs, the pending acceptances beside the program.
std::unique_ptr<sale::online::TOmsOrderActions> OrderActions(const TOnlineOrderParts &parts, TScreenParts &screen)
{
    TAppContext &context = *parts.Context;
    params::TSessionState &session = context.Session();
    static const core::SystemClock clock;
    screen.Pending = std::make_unique<params::PendingDocumentStore>(context.Paths(), clock);
    sale::online::TOmsActionsEnv env;
    env.Queries = screen.Queries.get();
    env.Prompt = parts.Prompt;
    env.Pending = screen.Pending.get();
    THostServices *host = parts.Host;
    env.Till = [&session, host] {
        sale::online::TOmsReceiptTill till;
        till.BookCode = session.Book;
        till.BranchNum = session.Branch;
        till.StorehouseNum = host->GetStorehouseNum();
        const auto user = session.ActiveUser();
        till.UserName = user ? user->AppUserName : std::string();
        try {
            if (const auto sale = params::GetPosSaleParam())
                till.OperatorAsDefaultSaleman = sale->OperatorAsDefaultSaleman;
        } catch (const std::exception &e) {
            core::LogWarn(std::string("销售参数读取失败：") + e.what());
        }
        till.Shift = session.ActiveShift();
        till.MachineId = platform::MachineId();
        till.Now = clock.Now();
        till.FindItem = [](int itemNum) -> std::shared_ptr<const model::TPosItem> {
            return params::FindPosItemByNum(itemNum);
        };
        return till;
    };
    env.PrintReceipt = parts.PrintReceipt;
    if (!env.PrintReceipt)
        env.PrintReceipt = [](const model::TPosOrder &order, const sale::online::TOmsReceiptDiscounts &discounts) {
            reports::PrintOmsOrderReceipt(&order, discounts);
        };
    sale::ISaleDialogs *dialogs = parts.Dialogs;
    env.SelectWaiter = [&session, dialogs]() -> std::optional<sale::online::TOmsPicker> {
        params::TCachedLists *lists = session.CachedLists();
        const auto salesmen = lists ? lists->GetBranchSalesmen() : params::TRecordView<model::TEmployee>{};
        const model::TEmployee *chosen = dialogs ? dialogs->SelectWaiter(salesmen.Items) : nullptr;
        if (!chosen)
            return std::nullopt;
        return sale::online::TOmsPicker{chosen->EmployeeName, chosen->EmployeeLinkTel};
    };
    env.CheckOnline = [host, prompt = parts.Prompt] { return params::CheckOnlineState(*host, *prompt); };
    // What a large online order freed goes back to the system once it is taken over.
    env.ReturnFreeHeap = [] { platform::ReturnFreeHeap(); };
    if (const auto user = session.ActiveUser()) {
        env.UserName = user->AppUserName;
        env.UserPhone = user->AppUserPhone;
    }
    try {
        if (const auto sale = params::GetPosSaleParam()) {
            env.FetchOrderOnlyScanConsume = sale->FetchOrderOnlyScanConsume;
            env.PosFetchOrderCheckPickOperator = sale->PosFetchOrderCheckPickOperator;
            env.ShowPrintTips = sale->ShowPrintTips;
            env.OnlineOrderTesvarAddItemWeightFlag = sale->OnlineOrderTesvarAddItemWeightFlag;
        }
    } catch (const std::exception &e) {
        core::LogWarn(std::string("销售参数读取失败：") + e.what());
    }
    env.AnyCardTypeTenant = session.TenantLists().Contains(config::tenantlist::AnyCardType, session.Book);
    env.Now = [] { return clock.Now(); };
    env.ReadScaleWeight = [dialogs](double price) -> std::optional<double> {
        return dialogs ? dialogs->ReadScaleWeight(price) : std::nullopt;
    };
    env.LevelPrice = [](const model::TPosItem &item) { return params::GetItemLevelPrice(item, 1, 0); };
    env.UnitName = [](const model::TPosItem &item) { return params::GetItemUnitName(item); };
    sale::online::TOnlineOrderQueries *queries = screen.Queries.get();
    env.WaitComplete = [queries, prompt = parts.Prompt](const std::string &text, const std::string &number) {
        // The wait's timers live as long as the wait.
        QObject owner;
        ui::QtScheduler scheduler(&owner);
        return sale::online::WaitOnlineOrderComplete(*queries, prompt, scheduler, text, number,
                                                     [](sale::online::TOmsCompletionWaitModel &model) {
                                                         return sale::RunOmsCompletionWait(model);
                                                     });
    };
    return std::make_unique<sale::online::TOmsOrderActions>(std::move(env));
}

//! The screen's parts over the program; they live in `screen` as long as the screen.
sale::online::TOnlineOrderScreenEnv ScreenEnv(const TOnlineOrderParts &parts, TScreenParts &screen)
{
    std::unique_ptr<services::oms::IOMSRpcService> &oms = screen.Oms;
    std::unique_ptr<sale::online::TOnlineOrderQueries> &queries = screen.Queries;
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
    env.EditGridColumnSettings = [prompt = parts.Prompt](model::TGridCustomSetting &setting) {
        // The order grid's columns are kept on the server too, so the dialog offers the restore.
        try {
            return params::EditGridColumnSettings(setting, true);
        } catch (const std::exception &e) {
            if (prompt)
                prompt->message(e.what());
            return false;
        }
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
        services::CoRetailPosRpcService::Create()->SaveBranchResource(
            *params::CentralLayoutResource(session.Book, session.Branch, style));
    };
    screen.Actions = OrderActions(parts, screen);
    sale::online::TOmsOrderActions *actions = screen.Actions.get();
    env.OrderAction = [actions](sale::online::TOnlineOrderScreenModel &model, const std::string &action) {
        return actions->Run(model, action);
    };
    env.OrderShown = [actions](sale::online::TOnlineOrderScreenModel &model) { actions->OrderShown(model); };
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
        , m_defaults(*parts.Prompt)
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
    bool ShowAssembleSplitForm(model::TAssembleSplit &record) override
    {
        return Before().ShowAssembleSplitForm(record);
    }
    bool ShowOtherInOutForm() override { return Before().ShowOtherInOutForm(); }
    bool ShowCurrentShift() override { return Before().ShowCurrentShift(); }
    bool OpenOnlineOrders(bool loadPending) override { return OpenOnlineOrderScreen(m_parts, loadPending); }
    bool OpenOnlineOrderByCode(const std::string &code) override
    {
        return OpenOnlineOrderScreenByCode(m_parts, code);
    }

private:
    sale::IBackOfficeScreens &Before() { return m_before ? *m_before : m_defaults; }

    sale::IBackOfficeScreens *m_before;
    TOnlineOrderParts m_parts;
    sale::TBackOfficeDefaults m_defaults;
};

} // namespace

bool OpenOnlineOrderScreen(const TOnlineOrderParts &parts, bool loadPending)
{
    TScreenParts screen;
    return sale::online::OpenOnlineOrders(ScreenEnv(parts, screen), loadPending, RunScreen);
}

bool OpenOnlineOrderScreenByCode(const TOnlineOrderParts &parts, const std::string &code)
{
    TScreenParts screen;
    THostServices *host = parts.Host;
    core::IPrompt *prompt = parts.Prompt;
    return sale::online::OpenOnlineOrderByCode(
        ScreenEnv(parts, screen),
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
    TOnlineOrderParts withDialogs = parts;
    if (!withDialogs.Dialogs)
        withDialogs.Dialogs = env.Dialogs;
    auto screens = std::make_unique<TOnlineOrderBackOffice>(env.BackOffice, withDialogs);
    env.BackOffice = screens.get();
    return screens;
}

} // namespace shell
