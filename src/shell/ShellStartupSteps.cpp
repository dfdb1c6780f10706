#include "shell/ShellStartupSteps.h"

#include "config/TenantLists.h"

#include "params/money/MoneyJournal.h"
#include "params/retail/BranchMatrix.h"
#include "params/session/CachedLists.h"
#include "params/session/OrgServiceFactory.h"
#include "params/session/Privileges.h"
#include "shell/CommonRpcService.h"

#include "devices/second_screen/views/CustomerScreen.h"
#include "localdb/retail/LocalSystemImageService.h"
#include "shell/wiring/CardWiring.h"
#include "shell/wiring/CheckoutWiring.h"
#include "shell/wiring/MemberPointsWiring.h"
#include "shell/wiring/PaymentWiring.h"
#include "shell/wiring/StockWiring.h"
#include "shell/wiring/TempAuthorizeWiring.h"
#include "shell/wiring/VoiceWiring.h"

#include "config/ICCardConfig.h"
#include "config/PosConfig.h"
#include "config/TillIdentity.h"
#include "core/Exception.h"
#include "core/LogProperties.h"
#include "localdb/basedata/BaseDataCommon.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "params/items/ItemCache.h"
#include "platform/MachineIdentity.h"
#include "platform/SettingsFile.h"
#include "platform/SingleInstance.h"
#include "core/Version.h"
#include "shell/CommonRpcService.h"
#include "platform/printing/CupsSpooler.h"
#include "reports/fr3/Fr3TemplateReader.h"
#include "core/prompt/IPrompt.h"
#include "shell/ConstValue.h"
#include "shell/DailySync.h"
#include "shell/LocalDatabase.h"
#include "shell/QuitOnSignal.h"
#include "shell/TenantSwitches.h"
#include "shell/TerminalIdentity.h"
#include "shell/dbrepair/StartupDatabaseCheck.h"
#include "shell/ai/AiOrderItemJob.h"
#include "devices/PrintDeviceStarts.h"
#include "params/session/SessionState.h"
#include "params/session/TillRuntime.h"

#include <QApplication>
#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace shell {

TShellStartupSteps::TShellStartupSteps(TAppContext &context, TConstValues &values)
    : LockDir(platform::DefaultLockDir())
    , m_context(context)
    , m_values(values)
{}

bool TShellStartupSteps::IsFirstInstance()
{
    return platform::IsFirstInstance("pos", LockDir);
}

void TShellStartupSteps::ConfigureLogging()
{
    const config::AppPaths &paths = m_context.Paths();
    const auto properties = core::FindLogProperties(paths.ProgramDir());
    if (properties && core::ConfigureLoggingFromProperties(*properties, paths.ProgramDir()))
        return;
    try {
        core::InitLogging(paths.ProgramDir());
    } catch (const std::exception &) {
        // A log that cannot be opened must not stop the till.
    }
}

void TShellStartupSteps::InitializeContext()
{
    const auto settings = platform::SettingsFile::InProgramDir(m_context.Paths().ProgramDir());
    m_configDefaults = config::ReadConfigDefaults(settings.Path());
    m_context.LoadConfiguration(m_configDefaults);
    // The installation gets its identifier once, at its first start.
    if (m_context.Identity().InstallId.empty()) {
        config::TTillIdentity identity = m_context.Identity();
        identity.InstallId = platform::NewGuidText();
        settings.Write(config::kTillInstallId, identity.InstallId);
        m_context.SetIdentity(std::move(identity));
    }
    if (const auto hotline = settings.Read("ServiceHotline"))
        m_values.ServiceHotline = *hotline;
    // The tenants' stored report documents are read unless the till is told not to.
    reports::fr3::RegisterStoredTemplateReader(settings);
    m_values.ImagesDir = m_context.Paths().ImagesDir();
    // The tenant's update channel, from its channel file once the tenant is known (a new
    // configuration makes a new downloader).
    m_downloader.reset();
    SetTenantChannelLookup([this] { return Downloader().LookupTenantChannel(TenantCode(), BranchNumber()); });
    // the tenant's server set rewrites Config.xml's servers and the update clients' files
    RunServerSet(m_configDefaults);
    m_values.TestEnvironment =
        m_context.Config()->ClientBizServer.TargetUrl.find(":8099") != std::string::npos;
    params::SetSession(&m_context.Session());
    // The session's cached organisation lists and the cashier's rights over them: every
    // rights check of the till (the right to sell among them) reads these.
    if (Prompt) {
        params::TSessionState &session = m_context.Session();
        session.Rights = nullptr;
        session.Lists = nullptr;
        m_orgFactory = std::make_unique<params::TLocalFirstOrgFactory>();
        m_lists = std::make_unique<params::TCachedLists>(m_context.CacheContext(), *m_orgFactory, *Prompt,
                                                         m_context.Identity().BookCode,
                                                         m_context.Identity().BranchNumber());
        const bool recheckCatalogue = session.TenantLists().Contains(
            config::tenantlist::PrivilegeCatalogueRecheck, m_context.Identity().BookCode);
        m_rights = std::make_unique<params::TPrivileges>(*m_lists, RemoteAppUserLookup(), recheckCatalogue);
        session.Lists = m_lists.get();
        session.Rights = m_rights.get();
        // The old wiring withdraws its registrations before the new one makes its own.
        m_cards.reset();
        m_cards = std::make_unique<TCardWiring>(*Prompt);
        // a supervisor grants a right the cashier lacks, by password, card or code
        params::RegisterAuthorizer(MakeTempAuthorizer(*Prompt, *m_lists, *m_rights));
    }
    // The calculation reads the item cache's specifications and policy templates.
    calc::TCalcSession &calculation = m_context.CalcSession();
    calculation.ItemSpecNumPort = [](int itemNum, std::int64_t gradeNum) {
        return params::GetItemSpecNum(itemNum, gradeNum);
    };
    calculation.ItemPolicyTemplatePort = [](const std::string &templateNo) {
        return params::FindItemPolicyTemplate(templateNo);
    };
    // The member centre's point rule and maximum multiple, and the point promotions of the card
    // screens.
    ConnectMemberPoints(calculation);
    // The cost and amount functions read the business server's stock record when online.
    ConnectStockRecordReader();
    calc::SetCalcSession(&calculation);
}

bool TShellStartupSteps::AutoSynchEnabled() const
{
    return m_context.Config() && m_context.Config()->DBServer.AutoSynch;
}

void TShellStartupSteps::SwitchOnAutoSynch()
{
    const auto running = m_context.Config();
    if (!running)
        return;
    auto changed = std::make_shared<config::TConfig>(*running);
    changed->DBServer.AutoSynch = true;
    changed->Save();
    m_context.ReplaceConfig(std::move(changed));
}

void TShellStartupSteps::CreateDeviceSettings()
{
    config::SetDeviceSettingsContext(config::TDeviceSettingsContext::ForProgram(m_context.Paths()));
    const auto device = config::GetRetailPosConfig();
    auto card = std::make_shared<config::TICCardConfig>(*config::GetICCardConfig());
    card->Printer = device->Printer.Clone();
    card->Reader = device->Reader.Clone();
    config::SetICCardConfig(std::move(card));
}

int TShellStartupSteps::ShowJinUnit() const
{
    return config::GetRetailPosConfig()->PosOption.ShowJinUnit;
}

void TShellStartupSteps::DeleteConfigFile()
{
    std::error_code ec;
    std::filesystem::remove(m_context.Paths().ConfigXml(), ec);
}

RecognitionSettings TShellStartupSteps::Recognition() const
{
    RecognitionSettings ai;
    if (const auto config = m_context.Config()) {
        ai.EnableAI = config->DBServer.EnableAI;
        ai.AIType = config->DBServer.AIType;
        ai.AINewVersion = config->DBServer.AINewVersion;
        ai.WeixinType = config->DBServer.WeixinType;
    }
    return ai;
}

std::string TShellStartupSteps::TenantCode() const
{
    return m_context.Identity().BookCode;
}

int TShellStartupSteps::BranchNumber() const
{
    return m_context.Identity().BranchNumber();
}

bool TShellStartupSteps::UsageStatsExcluded() const
{
    return m_context.TenantSwitches().IsUsageStatsExcludedTenant();
}

void TShellStartupSteps::CreateCustomerScreenSoon()
{
    // The customer's screen is first shown by the sale screen, after the login: it is made in
    // the login window's own message loop, once the window shows, instead of before it (it
    // was a share of the start to the login window).
    if (Scheduler && !m_customerScreen && !m_customerScreenTimer && !m_screensShutDown)
        m_customerScreenTimer = Scheduler->After(std::chrono::milliseconds(1), [this] {
            m_customerScreenTimer = 0;
            try {
                CreateCustomerScreen();
            } catch (const std::exception &e) {
                core::LogError(std::string("客显副屏创建失败：") + e.what());
            }
        });
}

bool TShellStartupSteps::ShowLoginDialog()
{
    CreateCustomerScreenSoon();
    return LoginDialog ? LoginDialog() : false;
}

bool TShellStartupSteps::LoginWindowFirst() const
{
    return LoginDialogOver && qobject_cast<QApplication *>(QCoreApplication::instance())
           && QGuiApplication::platformName() != QLatin1String("offscreen");
}

bool TShellStartupSteps::ShowLoginDialogOver(const std::function<bool()> &behind)
{
    if (!LoginDialogOver)
        return IStartupSteps::ShowLoginDialogOver(behind);
    // the customer's screen reads the database: it is made once the rest of the start is done
    return LoginDialogOver([this, &behind] {
        if (!behind())
            return false;
        CreateCustomerScreenSoon();
        return true;
    });
}

void TShellStartupSteps::StartAfterLogin()
{
    if (AfterLogin)
        AfterLogin();
}

int TShellStartupSteps::RunMessageLoop()
{
    return MessageLoop ? MessageLoop() : 0;
}

void TShellStartupSteps::MarkRunning()
{
    m_context.MarkRunning();
}

TPosixProcessControl::TPosixProcessControl(config::AppPaths paths)
    : m_paths(std::move(paths))
{}

void TPosixProcessControl::ExitNow(int code)
{
    core::ShutdownLogging();
    std::_Exit(code);
}

bool TPosixProcessControl::StartProgram(const std::string &program,
                                        const std::string &parameter,
                                        bool hidden)
{
    static_cast<void>(parameter);
    static_cast<void>(hidden);
    // The updaters, the database installer and the service script are Windows programs; this
    // till never runs a fetched program.
    core::LogWarn("无法启动 " + program + "：此系统不运行该程序");
    return false;
}

bool TPosixProcessControl::FileExists(const std::string &name) const
{
    std::error_code ec;
    return std::filesystem::exists(m_paths.File(name), ec);
}

void TPosixProcessControl::DeleteFile(const std::string &name)
{
    std::error_code ec;
    std::filesystem::remove(m_paths.File(name), ec);
}

void TPosixProcessControl::Wait(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string TPosixProcessControl::ProgramFileName() const
{
    return m_paths.Executable().string();
}

TShellStartupSteps::~TShellStartupSteps()
{
    // The main window's parts unhook themselves from the host services when they go: they go
    // first, not with the hooks that hold them after the host is gone.
    if (ReleaseMainWindow)
        ReleaseMainWindow();
    // the money roads the wiring registered over these steps (their prompt, pool, devices and
    // context) go with them
    for (const char *road : {params::moneyroad::kOnlinePayments, params::moneyroad::kSettlement,
                             params::moneyroad::kRefunds, params::moneyroad::kAllinpay})
        params::UnregisterMoneyRoad(road);
    // and the refunds' resolver (it finishes a stored refund through these steps' checkout)
    params::UnregisterMoneyResolver(params::moneykind::kRefund);
    ShutDown();
    SetTenantChannelLookup({});
    m_cards.reset();
    if (m_rights)
        params::RegisterAuthorizer(nullptr);
    if (m_context.Session().Lists == m_lists.get()) {
        m_context.Session().Rights = nullptr;
        m_context.Session().Lists = nullptr;
    }
    m_sync.reset();
    m_terminal.reset();
    m_host.reset();
    if (m_pool && localdb::ShopDBPool() == m_pool.get()) {
        localdb::SetShopDBPool(nullptr);
    }
}

bool TShellStartupSteps::LastRunEndedCleanly() const
{
    try {
        return m_context.WasClosedNormally();
    } catch (const std::exception &e) {
        core::LogWarn(std::string("运行标记读取失败：") + e.what());
        return false;
    }
}

void TShellStartupSteps::CheckAndRepairDatabase()
{
    try {
        WithRepairParts([this](dbrepair::TRepairParts parts) {
            // The page-level check on a normal start; the full validation after a run that did
            // not end cleanly (its running mark is still set), or one whose end cannot be read.
            parts.QuickCheck = true;
            parts.FullValidation = !LastRunEndedCleanly();
            dbrepair::TStartupDatabaseCheck(std::move(parts)).Run();
        });
    } catch (const std::exception &e) {
        core::LogError(std::string("每日备份失败...") + e.what());
    }
}

std::string TShellStartupSteps::ValidateDatabaseOnRequest()
{
    std::string answer = dbrepair::kNoDatabase;
    try {
        WithRepairParts([this, &answer](dbrepair::TRepairParts parts) {
            answer = dbrepair::ValidateOpenDatabase(m_pool.get(), std::move(parts));
        });
    } catch (const std::exception &e) {
        core::LogError(std::string("数据库完整检测失败：") + e.what());
        answer = dbrepair::kValidationNoVerdict + std::string(e.what());
    }
    return answer;
}

void TShellStartupSteps::WithRepairParts(const std::function<void(dbrepair::TRepairParts)> &run)
{
    const config::TTillIdentity &identity = m_context.Identity();
    // A till without its tenant has no database of its own yet; the pool's step says so.
    if (identity.BookCode.empty())
        return;
    const localdb::TShopDBSettings settings = LocalDatabaseSettings(m_context.Paths(), identity);
    dbrepair::GbakGfixTools tools(settings.ProgramDir,
                                  dbrepair::GetDatabasePassword(settings),
                                  dbrepair::ReadToolTimeouts(settings.ProgramDir));
    const core::SystemClock systemClock;
    dbrepair::TRepairParts parts;
    parts.ProgramDir = settings.ProgramDir;
    parts.DbName = localdb::TShopDBPool::DBNameFor(settings);
    parts.Tools = &tools;
    parts.Clock = Clock ? Clock.get() : &systemClock;
    parts.Prompt = Prompt;
    parts.Scheduler = Scheduler;
    parts.Hotline = m_values.ServiceHotline;
    if (WaitUntil) {
        if (!m_repairJobs)
            m_repairJobs = std::make_unique<platform::ThreadJobRunner>();
        parts.Jobs = m_repairJobs.get();
        parts.WaitUntil = WaitUntil;
    }
    run(std::move(parts));
}

void TShellStartupSteps::CreateDatabasePool()
{
    const config::TTillIdentity &identity = m_context.Identity();
    if (identity.BookCode.empty())
        throw core::EClientHint("门店终端尚未登记租户编码(" + std::string(config::kTillBookCode)
                                + ")，请先完成终端登记！");
    if (identity.BranchNum.empty() || identity.BranchNumber() <= 0
        || std::to_string(identity.BranchNumber()) != identity.BranchNum)
        throw core::EClientHint("门店终端尚未登记分店编号(" + std::string(config::kTillBranchNum)
                                + ")，请先完成终端登记！");
    m_pool = CreateLocalDatabasePool(m_context.Paths(), identity);
    localdb::SetShopDBPool(m_pool.get());
    // The local services read which branch this till is (they reach the application's cache
    // through the host).
    localdb::SetTillBranchNum(identity.BranchNumber());
    // The till's own POS machine is the one named by this machine's id; the access token
    // arrives with the terminal look-up.
    localdb::retail::TRetailState retail;
    retail.MachineId = platform::MachineId();
    localdb::retail::ConfigureRetailState(std::move(retail));
}

void TShellStartupSteps::CreateDeviceModule()
{
    if (!m_devices) {
        m_devices = std::make_unique<TDeviceModule>(m_context.Paths(), Prompt);
        // The order-item report of the payment platform's engine, with the engine it asks.
        ai::WireAiOrderItems(m_context, *m_devices);
        // The face terminal of the login and lock screens: absent unless the simulators are on.
        m_accessScript = RegisterTillAccessTerminal(m_devices->Libraries(), m_devices->Backends());
        if (const auto posConfig = params::HasSession() ? params::Session().PosConfig() : nullptr)
            devices::RunPrintStarts(devices::PrintStartPoint::ProgramStart,
                                    m_devices->Libraries(), *posConfig);
    }
    if (!m_receipts) {
        m_spooler = std::make_unique<platform::CupsSpooler>();
        const std::filesystem::path programDir = m_context.Paths().ProgramDir();
        m_receipts = std::make_unique<TReceiptPrinting>(
            TReceiptPrinting::Parts{m_devices->Connector().ReceiptPrinterSerial(), *m_spooler,
                                    m_sleeper, programDir,
                                    [this](const std::string &message) {
                                        if (Dispatcher && Prompt)
                                            Dispatcher->Post([prompt = Prompt, message] {
                                                prompt->timedMessage(message, true);
                                            });
                                    },
                                    &m_context.BackgroundJobs(), &m_context.RefundNumbers(),
                                    &m_devices->Libraries(), &m_devices->Connector(),
                                    &m_devices->Backends(),
                                    [this](const std::string &text) {
                                        if (Dispatcher && Prompt)
                                            Dispatcher->Post([prompt = Prompt, text] {
                                                prompt->tip(text);
                                            });
                                    }},
            platform::SettingsFile::InProgramDir(programDir));
        // The shell's test environment (a test centre) never sets up the two-colour SDK.
        if (m_values.TestEnvironment)
            m_receipts->TwoColour().TestEnvironment = true;
        const config::TTillIdentity &identity = m_context.Identity();
        m_reports = std::make_unique<TTillReports>(
            TTillReports::Parts{m_context.CacheContext(), Prompt, identity.BookCode,
                                identity.BranchNumber(), programDir},
            *m_receipts);
        m_priceTags = std::make_unique<TPriceTagPrintingWiring>(
            programDir, platform::SettingsFile::InProgramDir(programDir), m_values.TestEnvironment,
            *m_spooler, Prompt);
    }
}

TTillCheckout *TShellStartupSteps::Checkout()
{
    if (!m_checkout && m_devices && m_spooler && Prompt) {
        const auto size = ScreenSize ? ScreenSize() : std::pair<int, int>{1024, 768};
        TillCheckoutParts parts{*m_devices,
                                *m_spooler,
                                m_context.Paths().ProgramDir(),
                                *Prompt,
                                m_context.CheckoutRegistry(),
                                m_context.AfterCommitServices(),
                                m_context.LogContext(),
                                [this] { return m_context.Config(); }};
        parts.ScreenWidth = size.first;
        parts.RefundNumbers = &m_context.RefundNumbers();
        parts.BankTerminal = BankTerminal();
        parts.ShortcutsEnabled = [this] { return m_host && m_host->IsShortcutEnabled(); };
        // the branch's switch, asked of the retail POS server once per run
        parts.ForceEvaluation = [] { return params::HasSession() && params::IsEvaluationForced(); };
        parts.PayCodeDevices = [this] { return PayCodeDevices ? PayCodeDevices() : checkout::TPayCodeDevices{}; };
        parts.PaymentDevices = [this] { return PaymentDevices ? PaymentDevices() : nullptr; };
        parts.Jobs = &m_context.BackgroundJobs();
        TVoiceDevices &voice = Voice();
        parts.Voice = &voice.Player();
        parts.Speech = &voice.Speech();
        parts.Player = &voice.Player();
        parts.SpeechReady = [&voice] { return voice.SpeechReady(); };
        parts.CardPorts = &m_context.CardTenderPorts();
        parts.CustomerScreen = &CustomerScreen();
        // the partner payment and the meal card keys of their tenant lists
        parts.ThirdPartyTenant = [this] { return m_context.TenantSwitches().IsTenantThirdPartyPayment(); };
        parts.MealCardTenant = [this] { return m_context.TenantSwitches().IsTenantMealCard(); };
        m_checkout = std::make_unique<TTillCheckout>(std::move(parts));
    }
    return m_checkout.get();
}

devices::bankterm::TBankTerminalDispatch *TShellStartupSteps::BankTerminal()
{
    if (!m_bankTerminal && m_devices)
        m_bankTerminal = MakeTillBankTerminal(*m_devices, m_context.Paths().ProgramDir(), Prompt, m_pool.get(),
                                              m_context.RefundNumbers());
    return m_bankTerminal.get();
}

TVoiceDevices &TShellStartupSteps::Voice()
{
    if (!m_voice)
        m_voice = std::make_unique<TVoiceDevices>(m_context.Paths().ProgramDir(), Prompt);
    return *m_voice;
}

bool TShellStartupSteps::CustomerScreenPossible() const
{
    // widgets need the widget application; a start-up without one (a service run, a test of
    // the steps) has no second screen
    return qobject_cast<QApplication *>(QCoreApplication::instance()) && Prompt && Scheduler
           && Dispatcher;
}

void TShellStartupSteps::CreateCustomerScreen()
{
    if (m_customerScreen)
        return;
    if (!CustomerScreenPossible()) {
        core::LogInfo("客显副屏未创建：界面尚未就绪");
        return;
    }
    core::LogInfo("创建ScreenSplash单元...");
    devices::second_screen::TSecondScreenParts parts;
    parts.ProgramDir = m_context.Paths().ProgramDir();
    parts.Scheduler = Scheduler;
    parts.Prompt = Prompt;
    parts.FindRecent = [this](const std::string &book, int rows) {
        localdb::TShopDBPool *pool = m_pool ? m_pool.get() : localdb::ShopDBPool();
        if (!pool)
            return std::make_unique<model::TSystemImageArray>();
        return localdb::TLocalSystemImageService(pool).FindRecent(book, rows);
    };
    if (const auto config = m_context.Config())
        parts.PayHide = config->ClientBizServer.PayHide;
    m_customerScreen = std::make_unique<devices::second_screen::TCustomerScreen>(
        std::move(parts), devices::second_screen::TFrmShowScreen::TVendor{}, *Dispatcher);
}

platform::display::ICustomerScreenOperations &TShellStartupSteps::CustomerScreen()
{
    if (!m_customerScreen && !m_screensShutDown && CustomerScreenPossible())
        CreateCustomerScreen();
    if (m_customerScreen)
        return m_customerScreen->Operations();
    return m_noCustomerScreen;
}

void TShellStartupSteps::ShutDown()
{
    m_screensShutDown = true;
    if (m_customerScreenTimer && Scheduler)
        Scheduler->Cancel(m_customerScreenTimer);
    m_customerScreenTimer = 0;
    // the screen's picture fetches end before the dispatcher they report to
    m_customerScreen.reset();
    if (m_voice)
        m_voice->Free();
    m_reports.reset();
    m_receipts.reset();
    if (m_devices)
        m_devices->ShutDown();
}

void TShellStartupSteps::OpenLocalDatabase()
{
    if (!m_pool)
        throw core::Exception("ShopDBPool is not created");
    m_pool->GetConnection();
    TQuitOnSignal::TakeBackSignals();
    localdb::TUpgradeSettings upgrade;
    upgrade.TenantCode = m_context.Identity().BookCode;
    localdb::UpgradeSchema1(*m_pool, upgrade);
    // sales a stopped till left half-settled are stored before anyone logs in
    RecoverSettlementsBeforeLogin(m_context.Paths().ProgramDir(), *m_pool);
}

void TShellStartupSteps::CloseMainWindow()
{
    if (CloseMainWindowNow)
        CloseMainWindowNow();
}

void TShellStartupSteps::CreateMainWindow()
{
    const auto config = m_context.Config();
    if (!config)
        throw core::Exception("Config.xml is not loaded");
    const config::TTillIdentity &identity = m_context.Identity();
    const auto settingsFile = platform::SettingsFile::InProgramDir(m_context.Paths().ProgramDir());
    THostSettings settings;
    settings.TestEnvironment = m_values.TestEnvironment;
    const auto https = settingsFile.Read("TillCentreHttps");
    settings.UseHttps = !(https && *https == "0");
    // the partner services' hosts are the deployment's, kept in the till's settings ("host" or
    // "host:port"); without one a partner's caller has no host to reach
    for (const auto &[key, host] : {std::pair{"ThirdPartHost", &settings.ThirdPartHost},
                                    std::pair{"ThirdPartTestHost", &settings.ThirdPartTestHost},
                                    std::pair{"GlacierPosHost", &settings.GlacierPosHost},
                                    std::pair{"GlacierPosTestHost", &settings.GlacierPosTestHost},
                                    std::pair{"QzqzCardHost", &settings.QzqzCardHost},
                                    std::pair{"QzqzCardTestHost", &settings.QzqzCardTestHost}})
        *host = settingsFile.Read(key).value_or("");
    if (AdjustHostSettings)
        AdjustHostSettings(settings);
    params::TillRuntime().SetPayCenterBaseUrl(PayCenterBaseUrlOf(config->ClientBizServer, settings.UseHttps));
    THostHooks hooks;
    hooks.Prompt = Prompt;
    hooks.CloseMainWindow = [this] { CloseMainWindow(); };
    auto rpcIdentity = std::make_shared<services::TJsonRpcIdentity>();
    rpcIdentity->SetCurrentBookCode(identity.BookCode);
    m_host = std::make_unique<THostServices>(m_context,
                                             config->ClientBizServer,
                                             identity.BookCode,
                                             m_context.TenantSwitches().IsTenantOmsRefundDiff(),
                                             std::move(settings),
                                             std::move(hooks),
                                             rpcIdentity);

    TTerminalSettings terminal;
    terminal.BookCode = identity.BookCode;
    terminal.BranchNum = identity.BranchNumber();
    terminal.NetRoot = NetRoot;
    terminal.Clock = Clock;
    terminal.Prompt = Prompt;
    m_terminal = std::make_unique<TTerminalIdentity>(m_context, *m_host, std::move(terminal), rpcIdentity);

    TDailySyncSettings sync;
    sync.BookCode = identity.BookCode;
    sync.BranchNum = identity.BranchNumber();
    sync.MachineId = platform::MachineId(NetRoot);
    sync.DownLoadRate = config->DBServer.DownLoadRate;
    sync.DownLoadPosCollect = config->DBServer.DownLoadPosCollect;
    sync.ClosedNormally = m_context.WasClosedNormally();
    sync.Clock = Clock;
    m_sync = std::make_unique<TDailySync>(std::move(sync), m_context.TenantSwitches().Lists(), Prompt);
    THostServices *host = m_host.get();
    m_sync->DeleteBroadcastCommand = [host](const std::string &command) {
        CoCommonRpcService::Create(*host)->DeleteBroadcastCommand(command);
    };
    m_sync->AutoDownloadScalePlu = [this] {
        if (AutoDownloadScalePlu)
            AutoDownloadScalePlu();
    };
    m_sync->DownloadAiData = [this] {
        if (DownloadAiData)
            DownloadAiData();
    };
    TTerminalIdentity *identityOfTill = m_terminal.get();
    TDailySync *daily = m_sync.get();
    m_host->SetServerHooks([identityOfTill] { return identityOfTill->CheckServer(); },
                           [daily](bool noDownload, bool forceDownload) {
                               return daily->SyncData(noDownload, forceDownload);
                           });
}

int TShellStartupSteps::CheckServerAtStartup()
{
    return m_terminal ? m_terminal->CheckServerAtStartup() : kServerUnusable;
}

void TShellStartupSteps::SyncData()
{
    // No recognition engine is installed here, so its data upgrade has nothing to do.
    if (m_sync)
        m_sync->SyncData(false, false);
}

void TShellStartupSteps::LookUpTerminal()
{
    if (m_terminal)
        m_terminal->LookUpTerminal();
}

int TShellStartupSteps::PosMachineNumber() const
{
    return m_host ? m_host->TerminalValues().PosMachineNum : 0;
}

std::string TShellStartupSteps::ProgramVersion() const
{
    return core::kVersion;
}

std::string TShellStartupSteps::ScreenResolution() const
{
    const auto size = ScreenSize ? ScreenSize() : std::pair<int, int>{1024, 768};
    return std::to_string(size.first) + "x" + std::to_string(size.second);
}

void TShellStartupSteps::ChooseScreenClass()
{
    const auto size = ScreenSize ? ScreenSize() : std::pair<int, int>{1024, 768};
    m_screenClass = shell::ChooseScreenClass(size.first, size.second);
}

ai::TAiBundles TShellStartupSteps::AiBundles()
{
    ai::TAiBundleEnv env = ai::AiBundleEnvFor(m_context.Paths().ProgramDir());
    env.Prompt = Prompt;
    env.Clock = Clock;
    TDeviceModule *devices = m_devices.get();
    env.LibraryVersion = [devices](const std::string &library) {
        return devices ? devices->Recognition().FileVersion(library) : std::string("0.0.0.0");
    };
    env.SaveAiNewVersion = [this](int version) {
        const auto running = m_context.Config();
        if (!running)
            return;
        auto changed = std::make_shared<config::TConfig>(*running);
        changed->DBServer.AINewVersion = version;
        changed->Save();
        m_context.ReplaceConfig(std::move(changed));
    };
    return ai::TAiBundles(std::move(env));
}

downloads::TResourceDownloader &TShellStartupSteps::Downloader()
{
    if (!m_downloader)
        m_downloader = std::make_unique<downloads::TResourceDownloader>(
            downloads::DownloaderEnvFor(m_context.Paths().ProgramDir(), m_context.TenantSwitches().Lists()));
    return *m_downloader;
}

void TShellStartupSteps::RestoreUpdaterBackup()
{
    Downloader().RestoreUpdaterBackup();
}

bool TShellStartupSteps::NeedClientUpdate(const std::string &channel, const std::string &server)
{
    return Downloader().NeedClientUpdate(channel, server);
}

void TShellStartupSteps::DownloadUpdaterPackage()
{
    Downloader().DownloadUpdaterPackage();
}

bool TShellStartupSteps::LoadUsageStatsLibrary(std::string &error)
{
    return Downloader().LoadUsageStatsLibrary(error);
}

void TShellStartupSteps::StartUsageStats(const UsageStatsArgs &args)
{
    Downloader().StartUsageStats(args);
}

void TShellStartupSteps::UpgradeWmAceData()
{
    ai::TAiBundles bundles = AiBundles();
    const std::string channel = TenantUpdateChannel();
    if (bundles.IsWmAceNew() && !channel.empty() && bundles.IsWmChannelEnabled(channel)) {
        bundles.DownloadWmAiBundle({});
        return;
    }
    bundles.UpgradeWmAceData();
}

bool TShellStartupSteps::IsAlipayAiGreyBranch()
{
    return AiBundles().IsAlipayAiGreyBranch(TenantCode(), BranchNumber());
}

void TShellStartupSteps::DownloadAlipayAiBetaBundle()
{
    AiBundles().DownloadAlipayAiBetaBundle();
}

bool TShellStartupSteps::IsWmGreyBranch()
{
    return AiBundles().IsWmGreyBranch(TenantCode(), BranchNumber());
}

void TShellStartupSteps::DownloadWmAiGreyBundle()
{
    AiBundles().DownloadWmAiGreyBundle();
}

bool TShellStartupSteps::IsIotSdkOutdated()
{
    return AiBundles().IsIotSdkOutdated();
}

} // namespace shell
