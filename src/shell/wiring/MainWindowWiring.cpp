#include "shell/wiring/MainWindowWiring.h"

#include "checkout/session/CheckoutRegistry.h"
#include "config/Config.h"
#include "devices/second_screen/CustomerScreenOperations.h"
#include "shell/wiring/OnlineOrderWiring.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Logging.h"
#include "devices/DeviceStarts.h"
#include "devices/DeviceStops.h"
#include "devices/drawer_display/PoleDisplay.h"
#include "devices/printing/vendor/LabelPaths.h"
#include "devices/weighing/live/LiveWeighing.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/SystemBookFBDao.h"
#include "model/organisation.h"
#include "params/items/ItemCache.h"
#include "params/session/CachedLists.h"
#include "platform/SettingsFile.h"
#include "shell/FeatureEntry.h"
#include "platform/ports/PortMap.h"
#include "platform/sound/IVoicePrompt.h"
#include "services/retail/RetailPosRpcService.h"
#include "shell/AppContext.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/ConstValue.h"
#include "shell/DeviceModule.h"
#include "shell/HostServices.h"
#include "shell/MainTimers.h"
#include "shell/QuitOnSignal.h"
#include "shell/wiring/CardDebitWiring.h"
#include "shell/wiring/DataSyncWiring.h"
#include "shell/wiring/PaymentWiring.h"
#include "shell/wiring/ReverseWiring.h"
#include "shell/wiring/PayBoxWiring.h"
#include "shell/wiring/RecognitionWiring.h"
#include "shell/wiring/StockCheckWiring.h"
#include "shell/wiring/PriceTagScreensWiring.h"
#include "shell/wiring/VoiceWiring.h"
#include "devices/PrintDeviceStarts.h"
#include "checkout/box/WeixinPaySettings.h"
#include "localdb/retail/LocalBookResourceService.h"
#include "paramdocs/retail/POSShowCollectXMLSerializable.h"
#include "params/payment/OnlinePayQueries.h"
#include "services/allpay/AllpayRpcService.h"
#include "shell/Versions.h"
#include "shell/FeatureEntry.h"
#include "shell/downloads/RemoteAssistance.h"
#include "shell/downloads/ResourceDownloader.h"
#include "platform/ProcessLauncher.h"
#include "shell/MainWindowModel.h"
#include "shell/PostLoginStart.h"
#include "params/members/CardRemote.h"
#include "params/members/CardScreens.h"
#include "reports/twocolour/MasfStartup.h"
#include "shell/RetailRpcWrappers.h"
#include "shell/ShellStartupSteps.h"
#include "shell/TenantSwitches.h"
#include "shell/TerminalIdentity.h"
#include "shell/views/MainWindowView.h"
#include "shell/wiring/MessageCentreWiring.h"
#include "shell/wiring/PromoteWiring.h"
#include "shell/wiring/UserCenterWiring.h"
#include "shell/wiring/LockScreenWiring.h"
#include "shell/lock/views/IdleCountdownView.h"
#include "shell/promote/views/PromotePanelView.h"
#include "shell/wiring/MessageLoopWait.h"
#include "shell/wiring/MessageWiring.h"
#include "settings/paybox/PayBoxSetup.h"
#include "ui/ItemPictures.h"
#include "ui/KeysAhead.h"
#include "ui/QtDispatcher.h"
#include "ui/QtScheduler.h"
#include "ui/WindowExposure.h"

#include <QApplication>
#include <QGuiApplication>

#include <chrono>
#include <memory>

namespace shell {
namespace {

//! How many rounds of layout requests a screen's show sets off before it settles: a box laid
//! out asks the box that holds it again when its least size changed (the sale screen: its item
//! panel, the screen, its page).
constexpr int kLayoutDepth = 4;

//! The online-order count is off for these tenants (default 4040).
constexpr const char *kOnlineOrderOffTenants = "OnlineOrderOffTenants";
//! How long the main window's show waits for the window system's exposure (the keys typed
//! ahead wait with it): a screen that takes longer is painted when it comes, as before.
constexpr std::chrono::milliseconds kMainWindowExposure{200};

struct TMainWindowParts
{
    TMainWindowParts(TAppContext &context)
        : scheduler(&owner)
        , dispatcher(std::make_shared<ui::QtDispatcher>(&owner))
        , process(context.Paths())
        , launcher(context.Paths().ProgramDir())
    {
    }

    ~TMainWindowParts()
    {
        if (model && model->Env().Context)
            UnwireMessageCentre(*model->Env().Context, host);
        RegisterFeatureEntry(feature::kPromotePanel, {});
        UnwireDataSync();
        RegisterFeatureEntry(feature::kExitProgram, {});
        UnwireLockScreen();
        lock::FreeIdleCountdownOverlay();
        if (assistance)
            RegisterFeatureEntry(feature::kRemoteAssistance, {});
        // The sale frame outlives the window: it keeps no pointer to the scale or the payment
        // box that go here.
        if (model)
            if (auto *sale = dynamic_cast<TSaleFrameAdapter *>(model->SaleFrame())) {
                sale->SetScale(nullptr);
                sale->SetDevicePorts(TSaleDevicePorts{});
                sale->SetOnEnter({});
            }
    }

    QObject owner;
    //! The host whose message board the window fills.
    THostServices *host = nullptr;
    ui::QtScheduler scheduler;
    std::shared_ptr<ui::QtDispatcher> dispatcher;
    //! The record of the recognition engine's version (set once the recognition is wired).
    std::shared_ptr<std::function<void(const std::string &)>> aiVersionRecord =
        std::make_shared<std::function<void(const std::string &)>>();
    //! The run's prompt player (the startup steps own it).
    platform::IVoicePrompt *voice = nullptr;
    std::unique_ptr<TSaleSpeech> saleSpeech;
    TPosixProcessControl process;
    platform::PosixProcessLauncher launcher;
    std::unique_ptr<downloads::TRemoteAssistance> assistance;
    //! The payment box, the palm-pay device and the trade report (after the dispatcher they post
    //! to, before the model whose screens use them).
    std::shared_ptr<TPaymentDevices> payment;
    std::unique_ptr<TMainWindowModel> model;
    std::unique_ptr<TMainTimers> timers;
    std::unique_ptr<TPostLoginStart> start;
    std::unique_ptr<TMainWindowView> view;
    platform::ConsoleBeeper beeper;
    std::shared_ptr<const core::IClock> clock;
    //! The sale screen's scale over the shared serial port of the device module.
    std::unique_ptr<devices::TLiveWeighing> scale;
    //! The sale screen's back-office screens with the online-order screen.
    std::unique_ptr<sale::IBackOfficeScreens> onlineOrders;
};

//! The close event's stop of the configured scale; every error is ignored.
void StopScaleOnClose(TDeviceModule *devices, devices::TLiveWeighing *scale)
{
    try {
        const auto pos = config::GetRetailPosConfig();
        if (!pos || !pos->SCalc.Enabled || !devices)
            return;
        devices::StopConfiguredScale(
            pos->SCalc, devices->Connector(),
            [scale] {
                if (scale)
                    scale->StopTimers();
            },
            &devices->Libraries());
    } catch (...) {
        // the window closes whatever the scale answers
    }
}

//! The branch and tenant names of the logged-in till, for the window's bottom line: the
//! branch as the till's local data holds it, the tenant from its own record (or the branch's).
void FillTillNames(params::TSessionState &session, TMainWindowOptions &options)
{
    try {
        params::TCachedLists *lists = session.CachedLists();
        const std::shared_ptr<model::TBranch> branch = lists ? lists->GetCurrentBranch() : nullptr;
        if (branch && session.BranchNameText.empty())
            session.BranchNameText = branch->BranchName;
        localdb::TShopDBPool &pool = localdb::PoolOrDefault(nullptr);
        const std::unique_ptr<model::TSystemBook> book =
            localdb::TSystemBookFBDao(pool.GetConnection(), pool.GetDBType()).Read(session.Book);
        if (book)
            options.TenantName = book->BookName;
        else if (branch && branch->PeekSystemBook())
            options.TenantName = branch->PeekSystemBook()->BookName;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("门店名称读取失败：") + e.what());
    }
}

//! The payment devices of this till: absent devices, the settings beside the program, the
//! tenant's palm-pay certificate through the payment service and the local resource.
std::shared_ptr<TPaymentDevices> MakeTillPaymentDevices(TMainWindowParts &p, TShellStartupSteps &steps,
                                                        TAppContext &context)
{
    const std::shared_ptr<const config::TConfig> cfg = context.Config();
    params::TSessionState &session = context.Session();
    const platform::SettingsFile file = platform::SettingsFile::InProgramDir(context.Paths().ProgramDir());
    TPaymentDevicesEnv env;
    env.AlipayBCType = cfg ? cfg->DBServer.AlipayBCType : 0;
    env.WeixinType = cfg ? cfg->DBServer.WeixinType : 0;
    env.WeixinPort = cfg ? cfg->DBServer.WeixinPort : std::string();
    env.ProgramDir = context.Paths().ProgramDir();
    env.Flags = &session.Memos().SaleFlags;
    env.Dispatcher = p.dispatcher.get();
    env.Prompt = steps.Prompt;
    env.Context.Settings = ReadPayBoxSettings(file);
    if (steps.PaymentBoxDevice)
        env.Box = steps.PaymentBoxDevice();
    env.Context.ClientVersion = GetExeVersion();
    env.Context.TenantName = p.model ? p.model->Env().Options.TenantName : std::string();
    env.Context.BranchName = session.BranchNameText;
    if (const auto program = file.Read(payboxkey::kIotServiceProgram); program && !program->empty())
        env.IotServiceProgram = *program;
    env.TellCashier = [prompt = steps.Prompt](const std::string &text) {
        if (prompt)
            prompt->message(text);
    };
    env.Certificate = [&context]() -> std::unique_ptr<services::json::TWeixinLicResponse> {
        params::TSessionState &s = context.Session();
        const params::TOnlinePayServices services = params::TillOnlinePayServices(context.RefundNumbers());
        checkout::box::TWeixinPaySource source;
        source.Cache = &s.Cache();
        source.BookCode = s.Book;
        source.ReadRemote = [services, &s]() -> std::unique_ptr<services::json::TWeixinLicResponse> {
            const auto param = services.AllpayParam ? services.AllpayParam() : nullptr;
            if (!param || !services.Allpay)
                return nullptr;
            return services.Allpay()->ReadVxSettingsPos(param->AppID, param->Secret, s.Book, s.Branch);
        };
        source.ReadLocal = [book = s.Book] {
            return localdb::TLocalBookResourceService().Read(book, checkout::box::kWeixinPayResource);
        };
        source.SaveLocal = [](const model::TBookResource &resource) {
            localdb::TLocalBookResourceService().SaveOrUpdate(&resource);
        };
        return checkout::box::GetWeixinPaySettings(source);
    };
    return MakePaymentDevices(std::move(env));
}

//! The settings-file key of the client-resource server's address.
constexpr const char *kClientResourceServerKey = "ClientResourceServer";

void Build(TMainWindowParts &p, TShellStartupSteps &steps, TAppContext &context)
{
    THostServices *host = steps.Host();
    p.host = host;
    const auto pos = config::GetRetailPosConfig();
    const std::shared_ptr<const config::TConfig> cfg = context.Config();
    params::TSessionState &session = context.Session();
    const TTenantSwitches &tenants = context.TenantSwitches();

    TMainWindowEnv env;
    env.Context = &context;
    env.Session = &session;
    env.Prompt = steps.Prompt;
    env.Process = &p.process;
    env.Clock = steps.Clock;
    env.Options.CardMode = cfg && cfg->ViewStyle.CenterCardMode;
    env.Options.EnableShortcut = pos->PosOption.EnableShortcut;
    env.Options.PluMode = pos->PosOption.PluMode;
    env.Options.ShowJinUnit = pos->PosOption.ShowJinUnit;
    env.Options.Screen = steps.ScreenClass();
    FillTillNames(session, env.Options);
    params::SetOuterOrderTenantName(env.Options.TenantName);
    env.StartCouponSdk = [](bool withTemplates) { return reports::twocolour::StartMasfPosSdk(withTemplates); };
    if (host)
        env.SaveMachineRemote = [host](const model::TPosMachine &machine) {
            services::CoRetailPosRpcService::Create(*host)->UpdatePosMachine(machine);
        };
    env.LoadBankTerminalLibrary = [&steps] {
        devices::bankterm::TBankTerminalDispatch *terminal = steps.BankTerminal();
        return terminal == nullptr || terminal->LoadBankTerminalLibrary();
    };
    // the second screen shows when the sale screen is first prepared, for the display types
    // that are shown from the start
    env.PrepareCustomerScreen = [&steps] {
        const auto settings = config::GetRetailPosConfig();
        if (settings && devices::second_screen::ShowsSecondScreenAtSale(settings->PoleDisplay))
            steps.CustomerScreen().CustomerScreenShow();
    };
    env.CloseWindow = [&p] {
        if (p.view)
            p.view->close();
    };
    env.StopIdleTimer = [&p] {
        if (p.timers)
            p.timers->StopIdle();
    };
    env.Changed = [&p] {
        if (p.view)
            p.view->Refresh();
    };
    env.FeatureAvailable = [](const std::string &name) { return HasFeatureEntry(name); };
    p.model = std::make_unique<TMainWindowModel>(std::move(env));
    p.payment = MakeTillPaymentDevices(p, steps, context);
    // The head office's deposit list lies on the client-resource server (a setting beside the
    // program, "http://host:port"); without one the list is never read.
    if (const auto server =
            platform::SettingsFile::InProgramDir(context.Paths().ProgramDir()).Read(kClientResourceServerKey);
        server && !server->empty())
        session.Memos().DepositList.Configure(*server + params::kBranchDepositListPath);
    steps.PayCodeDevices = [devices = std::weak_ptr<TPaymentDevices>(p.payment), &context]() {
        const std::shared_ptr<TPaymentDevices> alive = devices.lock();
        if (!alive)
            return checkout::TPayCodeDevices{};
        const std::shared_ptr<const config::TConfig> config = context.Config();
        return TillPayCodeDevices(*alive, config ? config->ClientBizServer.PosGatewayUrl : std::string(),
                                  context.RefundNumbers());
    };
    steps.PaymentDevices = [devices = std::weak_ptr<TPaymentDevices>(p.payment)] { return devices.lock(); };
    WireStockCheck(*p.model, host, context, steps.Prompt);
    WirePriceTagScreens(*p.model, host, context, steps.Prompt);
    WireMessageCentre(*p.model, host, context, steps.Prompt, steps.Clock);
    WireDataSync(*p.model, steps, context);
    RegisterFeatureEntry(feature::kExitProgram, [&p](const FeatureCall &) {
        p.model->ExitTile();
        return 1;
    });
    RegisterFeatureEntry(feature::kPromotePanel, [&p, &steps, &context](const FeatureCall &) {
        return promote::ShowPromotePanel(MakePromotePanelEnv(context, p.host, steps.TenantProxySettings(),
                                                             ConstValues().TestEnvironment, &p.scheduler))
                   ? 1
                   : 0;
    });
    // Leaving the sale screen brings the tile page back.
    if (auto *sale = dynamic_cast<TSaleFrameAdapter *>(p.model->SaleFrame())) {
        sale->SetReturnToTiles([&p] { p.model->LeaveFrame(kTilePage); });
        sale->SetRunReturnTile([&p] { p.model->ReturnTile(); });
        // the sale screen painted as it opens, before what it reads once shown
        sale->SetShowNow([&p] {
            if (!p.view)
                return;
            // the layouts the screen's show asked for are done before its first paint, with
            // those they ask in turn of the boxes that hold them (a panel whose least size
            // changed): the screen is laid out once, and painted as it stays
            for (int depth = 0; depth < kLayoutDepth; ++depth)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            p.view->repaint();
        });
        sale->SetShowPosCardQueryForm([] { params::CardScreens().ShowPosCardQueryForm({}); });
        sale->SetShowCardUnpayForm([] { RunFeatureEntry(feature::kCardUnpay); });
        // the same screen as the main window's tile, by the till's card data
        sale->SetShowCardInitForm([] { RunFeatureEntry(feature::kCardInit); });
        // the more-actions panel's user centre: the tenant proxy's address for the tenant of
        // the moment, asked when the cashier opens it
        sale->SetUserCenterUrl([&steps] { return MakeUserCenterLookup(steps.TenantProxySettings())(); });
        if (TDeviceModule *devices = steps.Devices())
            sale->SetPoleDisplay(MakeSalePoleDisplay(devices->PoleDisplay()));
        TSaleRecognitionDevices recognition;
        if (TDeviceModule *devices = steps.Devices()) {
            recognition.Libraries = &devices->Recognition();
            recognition.Jobs = &devices->Jobs();
        }
        recognition.Ui = p.dispatcher.get();
        recognition.ProgramDir = context.Paths().ProgramDir();
        recognition.CameraService = devices::recognition::TCameraServiceSettings::FromProgramDir(recognition.ProgramDir);
        recognition.BranchNum = [&session] { return session.BranchNum(); };
        recognition.UpdateAiTerminalInfo = [updater = p.aiVersionRecord](const std::string &version) {
            if (*updater)
                (*updater)(version);
        };
        recognition.Prompt = steps.Prompt;
        recognition.Scheduler = &p.scheduler;
        recognition.TenantCode = context.Identity().BookCode;
        std::function<void(bool)> switchPrinterMode;
        if (TDeviceModule *devices = steps.Devices())
            switchPrinterMode = [devices, dir = context.Paths().ProgramDir()](bool labels) {
                devices::SwitchBizerbaPrinterMode(devices->Libraries(), dir, labels);
            };
        sale->SetDevicePorts(MakeSaleDevicePorts(context.Config().get(), pos.get(), p.payment->BoxLink.get(),
                                                 &recognition, std::move(switchPrinterMode),
                                                 &steps.CustomerScreen()));
        // A scan on the box while no payment dialog listens is the sale screen's input.
        p.payment->BoxLink->SetIdleListener([&p](const checkout::box::TBoxEvent &event) {
            if (auto *frame = dynamic_cast<TSaleFrameAdapter *>(p.model->SaleFrame()))
                frame->OnPaymentBoxScan(event.Code, event.BarCode, event.AlipayUid, event.TypedByBox);
        });
        sale->SetOnEnter([&p] {
            p.payment->PalmLink->StartAtSaleEntry();
            p.payment->BoxLink->ShowFacade();
        });
        if (TDeviceModule *devices = steps.Devices(); devices && steps.Prompt) {
            p.clock = steps.Clock;
            if (!p.clock)
                p.clock = std::make_shared<core::SystemClock>();
            p.scale = std::make_unique<devices::TLiveWeighing>(
                devices::TLiveWeighingDevices{devices->Connector().Comm1(), session, *steps.Prompt, p.beeper,
                                              p.scheduler, *p.dispatcher, *p.clock, &WaitWithMessageLoop,
                                              &devices->Connector(), &devices->Libraries()},
                devices::TWeighingRules::FromSession());
            sale->SetScale(p.scale.get());
        }
    }

    TMainTimersEnv timers;
    timers.Scheduler = &p.scheduler;
    timers.Dispatcher = p.dispatcher;
    timers.Clock = steps.Clock;
    p.voice = &steps.Voice().Player();
    timers.Voice = p.voice;
    TTerminalIdentity *terminal = steps.Terminal();
    timers.RenewToken = [terminal] {
        if (terminal)
            terminal->RenewToken();
    };
    timers.DatabaseBusy = [] { return params::ItemCacheFilling(); };
    timers.InstallAlipayIotClient = [](int mode) { settings::paybox::InstallAlipayIotClient(mode); };
    if (host)
        timers.DeliveryConfiguration = [host, &context] {
            return GetDeliveryConfiguration(*host, context.Identity().BookCode);
        };
    timers.Config = [&context] { return context.Config(); };
    timers.ReplaceConfig = [&context](std::shared_ptr<const config::TConfig> changed) {
        context.ReplaceConfig(std::move(changed));
    };
    timers.PosConfig = [] { return config::GetRetailPosConfig(); };
    timers.SavePosConfig = [](const config::TRetailPosConfig &copy) { copy.SaveAndReload(); };
    timers.WindowVisible = [&p] { return p.view && p.view->isVisible(); };
    timers.BranchFaceLock = [&session]() -> std::pair<bool, int> {
        params::TCachedLists *lists = session.CachedLists();
        const auto branch = lists ? lists->GetCurrentBranch() : nullptr;
        if (!branch)
            return {false, 0};
        return {branch->EnablePosFaceRec, branch->PosFaceRecIdleMinute};
    };
    timers.OmsOffTenant = session.TenantLists().Contains(kOnlineOrderOffTenants, session.Book);
    timers.ShortOmsInterval = tenants.IsTenantMealCard();
    timers.EnableScreenSaver = pos->PosOption.EnableScreenSaver;
    timers.IdleMinute = pos->PosOption.IdleMinute;
    timers.ScreenSaver = [fallback = std::pair<bool, int>{pos->PosOption.EnableScreenSaver, pos->PosOption.IdleMinute}] {
        try {
            if (const auto saved = config::GetRetailPosConfig())
                return std::pair<bool, int>{saved->PosOption.EnableScreenSaver, saved->PosOption.IdleMinute};
        } catch (const std::exception &e) {
            core::LogWarn(std::string("锁屏时间读取失败：") + e.what());
        }
        return fallback;
    };
    timers.VoiceEnable = pos->PosOption.VoiceEnable;
    WireIdleCountdown(timers);
    timers.VoiceOptions = {pos->PosOption.VoiceSoundType, pos->PosOption.VoiceCount,
                           pos->PosOption.SelfCount,      pos->PosOption.ReturnCount,
                           pos->PosOption.TrainCount,     pos->PosOption.ForceShowPos};
    // The card programme's box (kind 3) answers its start-up through its service; until it has,
    // each online-order count asks the cashier to start that service.
    if (cfg && cfg->DBServer.AlipayBCType == 3)
        timers.AbcpServiceMissing = [&session] { return !session.Memos().SaleFlags.PayBoxConnected.load(); };
    p.timers = std::make_unique<TMainTimers>(*p.model, std::move(timers));
    p.model->SetAfterSettings([&p] {
        if (p.timers)
            p.timers->ArmIdleTimer();
    });
    // The sale screen's checkout: the payment screens of this till, and the broadcast
    // commands after a settled sale.
    if (auto *sale = dynamic_cast<TSaleFrameAdapter *>(p.model->SaleFrame())) {
        sale->SetCheckoutEntry([&steps]() -> checkout::ICheckoutEntry * {
            TTillCheckout *till = steps.Checkout();
            if (!till)
                return nullptr;
            return &till->Entry();
        });
        // "打开钱箱" opens the drawer of the till's device settings.
        sale->SetOpenCashDrawer([&steps] {
            TTillCheckout *till = steps.Checkout();
            OpenSaleCashDrawer(till ? &till->Drawer() : nullptr, config::GetRetailPosConfig().get());
        });
        // A sale put aside or voided leaves its pending online payment listed: only its appeal,
        // its reversal or its settlement resolves it.
        // "反结账": the money goes back through the checkout's channels and the card screens
        auto tillCheckout = [&steps]() -> TTillCheckout * { return steps.Checkout(); };
        if (steps.Prompt)
            sale->SetReverseSettlement(
                MakeTillReverseChannels(tillCheckout,
                                        [&steps, &context](model::TPosOrder &order) {
                                            return ReverseTillOrderCardDebits(
                                                steps, context, order);
                                        },
                                        *steps.Prompt),
                TillReversePorts(tillCheckout, *steps.Prompt));
        p.saleSpeech = std::make_unique<TSaleSpeech>([&steps] { return steps.Voice().SpeechReady(); },
                                                     [&steps]() -> cards::TVoiceThreads * {
                                                         TTillCheckout *till = steps.Checkout();
                                                         return till ? &till->VoiceThreads() : nullptr;
                                                     });
        sale->SetSpeech(p.saleSpeech.get());
        sale->SetVoicePrompt(&steps.Voice().Player());
        sale->SetRunBroadcastCommands([&p] {
            if (p.timers)
                p.timers->ApplyBroadcastCommands();
        });
        sale->SetShowUnreadMessages([&p, &session, host, prompt = steps.Prompt, clock = steps.Clock] {
            TUnreadMessagesPorts ports;
            ports.Session = &session;
            ports.Callers = host;
            ports.Prompt = prompt;
            ports.Clock = clock;
            if (host)
                ports.ShowMessageBoard = [host](const model::TReceiveMessageBoard &board) {
                    return host->ShowMessageBoard(board);
                };
            ports.ShowCount = [&p](int count) {
                if (ISaleFrame *frame = p.model ? p.model->SaleFrame() : nullptr)
                    frame->ShowUnreadCount(count);
            };
            ShowUnreadMessagesOfUser(ports);
        });
    }
    TOnlineOrderParts onlineParts;
    onlineParts.Host = host;
    onlineParts.Context = &context;
    onlineParts.Prompt = steps.Prompt;
    onlineParts.CustomerScreen = &steps.CustomerScreen();
    onlineParts.Timers = p.timers.get();
    p.onlineOrders = WireOnlineOrders(*p.model, onlineParts);

    TPostLoginEnv start;
    start.Window = p.model.get();
    start.Timers = p.timers.get();
    start.ProgramDir = context.Paths().ProgramDir();
    start.Clock = steps.Clock;
    start.DownLoadPosCollect = cfg && cfg->DBServer.DownLoadPosCollect;
    start.AnyCardTypeTenant = tenants.IsTenantAnyCardType();
    start.WeixinType = cfg ? cfg->DBServer.WeixinType : 0;
    start.AlipayBCType = cfg ? cfg->DBServer.AlipayBCType : 0;
    start.VoiceSoundType = pos->PosOption.VoiceSoundType;
    start.LoadSoundPlayer = [&steps] { return steps.Voice().Player().LoadBassLibrary(); };
    start.FetchMissingSoundFiles = [&steps] {
        steps.Downloader().FetchMissingResourceFiles(downloads::VoiceStepFiles());
    };
    // A prompt still missing when it is played (the refund reminder, which the window show
    // leaves out) is fetched from the resource host then.
    steps.Voice().Player().SetFetchMissing(
        [&steps](const std::string &name) { return steps.Downloader().FetchMissingResourceFiles({name}) == 1; });
    start.BranchFaceLock = [&session] {
        params::TCachedLists *lists = session.CachedLists();
        const auto branch = lists ? lists->GetCurrentBranch() : nullptr;
        return branch && branch->EnablePosFaceRec;
    };
    start.ReadSummary = [&context](const std::string &resource) -> std::optional<TBusinessSummary> {
        try {
            const auto stored = localdb::TLocalBookResourceService().Read(context.Session().Book, resource);
            if (!stored || stored->BookResourceParam.empty())
                return std::nullopt;
            const auto collect = paramdocs::TPOSShowCollectXMLSerializable::Deserialize(stored->BookResourceParam);
            return TBusinessSummary{collect->CurrentMoney, collect->LastMoney, collect->CurrentMonthMoney,
                                    collect->LastMonthMoney};
        } catch (const std::exception &e) {
            // a damaged summary only hides the banner
            core::LogError(std::string("营业汇总数据读取错误：") + e.what());
            return std::nullopt;
        }
    };
    start.ShowBanner = [&p](const std::string &html) {
        if (p.view)
            p.view->ShowBanner(html);
    };
    start.StartPalm = [&p] { p.payment->PalmLink->StartAfterLogin(); };
    start.StartPaymentBox = [&p] { return p.payment->BoxLink->StartUp(); };
    start.StartCouponSdk = [](bool withTemplates) { reports::twocolour::StartMasfPosSdk(withTemplates); };
    start.StartDevices = [devices = steps.Devices(), prompt = steps.Prompt] {
        const auto settings = config::GetRetailPosConfig();
        if (devices && settings)
            devices::StartDevicesAfterLogin(settings->SCalc, devices->Libraries(), prompt, ConstValues().ServiceHotline);
        if (const auto posConfig = params::HasSession() ? params::Session().PosConfig() : nullptr;
            devices && posConfig)
            devices::RunPrintStarts(devices::PrintStartPoint::Login, devices->Libraries(), *posConfig);
    };
    p.start = std::make_unique<TPostLoginStart>(std::move(start));
    // The remote-assistance tile: the program the settings name, from the program folder only.
    if (steps.Prompt) {
        downloads::TRemoteAssistanceEnv assist;
        assist.ProgramDir = context.Paths().ProgramDir();
        assist.Program = platform::SettingsFile::InProgramDir(assist.ProgramDir)
                             .Read(downloads::kTillRemoteAssistanceProgram)
                             .value_or("");
        assist.Downloader = &steps.Downloader();
        assist.Launcher = &p.launcher;
        assist.Prompt = steps.Prompt;
        assist.Scheduler = &p.scheduler;
        assist.Clock = steps.Clock;
        p.assistance = std::make_unique<downloads::TRemoteAssistance>(std::move(assist));
        RegisterFeatureEntry(feature::kRemoteAssistance, [&p](const FeatureCall &) {
            p.assistance->StartRemoteAssistance();
            return 1;
        });
    }
    p.model->Env().RefreshSummaryBanner = [&p] { p.start->RefreshSummaryBanner(); };
    TLockScreenParts lockParts;
    lockParts.Context = &context;
    lockParts.Window = p.model.get();
    lockParts.Prompt = steps.Prompt;
    lockParts.Scheduler = &p.scheduler;
    lockParts.Clock = steps.Clock;
    lockParts.CustomerScreen = &steps.CustomerScreen();
    lockParts.TenantName = p.model->Env().Options.TenantName;
    WireLockScreen(std::move(lockParts));
    p.model->Env().StartPalmPayment = [&p] { p.payment->PalmLink->StartAtSaleEntry(); };
    p.model->Env().ShowPaymentBoxFacade = [&p] { p.payment->BoxLink->ShowFacade(); };
    p.model->Env().StartSaleDevices = [devices = steps.Devices(), &voice = steps.Voice()] {
        const auto settings = config::GetRetailPosConfig();
        if (devices && settings)
            devices::StartSaleDevices(*settings, devices->Libraries());
        // the speech is loaded with the sale tile's devices, when PosConfig asks for it
        if (settings)
            StartSaleSpeech(voice, settings->PosOption.VoiceSpeak);
        // the vendor printers' start calls of the sale tile, on the session's settings
        if (const auto posConfig = params::HasSession() ? params::Session().PosConfig() : nullptr;
            devices && posConfig)
            devices::RunPrintStarts(devices::PrintStartPoint::SaleTile, devices->Libraries(), *posConfig);
    };
    RegisterPaymentBoxReport(context.AfterCommitServices(), p.payment, session.Branch, session.BranchNameText);

    *p.aiVersionRecord = WireRecognition(p.model->Env(), steps, context, p.dispatcher.get(), [&p] {
        if (ISaleFrame *sale = p.model->SaleFrame())
            sale->StartRecognition();
    });

    if (TDeviceModule *devices = steps.Devices()) {
        TMainWindowEnv &printEnv = p.model->Env();
        printEnv.CloseExitDevices = [devices] {
            if (const auto posConfig =
                    params::HasSession() ? params::Session().PosConfig() : nullptr)
                devices::RunPrintStarts(devices::PrintStartPoint::ExitTile, devices->Libraries(),
                                        *posConfig);
        };
    }

    p.view = std::make_unique<TMainWindowView>(*p.model, p.timers.get());
    p.view->StopScale = [&p, devices = steps.Devices()] { StopScaleOnClose(devices, p.scale.get()); };
}

} // namespace

void WireMainWindow(TShellStartupSteps &steps, TAppContext &context, TConstValues &values)
{
    static_cast<void>(values);
    auto parts = std::make_shared<std::unique_ptr<TMainWindowParts>>();
    steps.AfterLogin = [parts, &steps, &context] {
        // The keys typed from the login's last answer on, while the window is built, go to it
        // once it has shown, in order: tile 1 then the barcode, never a tile by accident.
        struct THandOver
        {
            ui::TKeysAhead *Keys = ui::TKeysAhead::HandOver();
            bool Given = false;
            ~THandOver()
            {
                if (!Given)
                    Keys->Close();
            }
        } handOver;
        *parts = std::make_unique<TMainWindowParts>(context);
        TMainWindowParts &p = **parts;
        Build(p, steps, context);
        // The lists the sale screen reads as it opens are read from now on, while the window is
        // shown and exposed (this thread then waits for the window system): a tile typed ahead
        // finds more of them read. The post-login step finds the worker under way.
        if (auto *sale = dynamic_cast<TSaleFrameAdapter *>(p.model->SaleFrame()))
            sale->PreloadScreenLists();
        p.model->WindowShow();
        p.view->resize(p.model->Env().Options.Screen.Width, p.model->Env().Options.Screen.Height);
        p.view->showFullScreen();
        // the sale screen's widgets made (and the picture readers its first paint loads) while
        // the window system maps the window, and the window painted before the keys typed ahead
        // are served: tile 1 then only switches to the screen and paints it
        p.view->PrepareFrame(kSaleFrameClass);
        ui::LoadPictureReaders();
        ui::WaitUntilExposed(*p.view, kMainWindowExposure);
        handOver.Keys->GoTo(p.view.get());
        handOver.Given = true;
        p.start->WindowShowEngines();
        p.start->StartAfterLogin();
        // what tile 1 reads on this thread and builds is ready at the first idle moment after
        // the login (its lists are read ahead on a worker meanwhile)
        p.view->PrepareFrameWhenIdle(kSaleFrameClass, [&p] { p.model->ReadAheadForSaleScreen(); });
    };
    // Posted to the user-interface thread: the centre's answer may reach a worker's call.
    steps.CloseMainWindowNow = [parts] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [parts] {
                if (*parts && (*parts)->view)
                    (*parts)->view->close();
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    };
    steps.MessageLoop = [parts] {
        if (!*parts || !(*parts)->view)
            return 0;
        // a signal taken before this loop ran (it ended the login's last box) ends the till
        // here: an exit asked while no loop ran ends none that starts after it
        const int code = TQuitOnSignal::Received() ? 0 : QApplication::exec();
        (*parts)->timers->StopAll();
        return code;
    };
    // A close still queued on the event loop then finds no window.
    steps.ReleaseMainWindow = [parts] { parts->reset(); };
}

} // namespace shell
