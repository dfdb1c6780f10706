// The start-up steps this till can already do itself (single instance, the log, Config.xml and
// TundraConfig.xml, the session state, the device settings and the device module, the running
// mark) and the process control of a Linux till. Steps of parts
// that come later (database pool, server check, login, main window) are hooks set by the
// program; until one is set its step keeps the default of IStartupSteps.
#pragma once

#include "config/TenantLists.h"
#include "localdb/ShopDBPool.h"
#include "shell/AppContext.h"
#include "shell/DeviceModule.h"
#include "shell/HostServices.h"
#include "shell/ScreenClass.h"
#include "shell/ai/AiBundles.h"
#include "shell/dbrepair/StartupDatabaseCheck.h"
#include "shell/downloads/ResourceDownloader.h"
#include "shell/Startup.h"
#include "shell/wiring/BankTerminalWiring.h"
#include "shell/wiring/PriceTagWiring.h"
#include "shell/wiring/ReceiptWiring.h"
#include "services/proxy/TenantProxy.h"
#include "shell/update/UpdateHandover.h"
#include "core/prompt/IDispatcher.h"
#include "core/prompt/IScheduler.h"
#include "platform/JobRunner.h"
#include "platform/display/CustomerScreen.h"
#include "platform/printing/ISpooler.h"

#include "checkout/paycode/PayCodeModel.h"

#include <functional>
#include <memory>

namespace params {
class IOrgServiceFactory;
class TCachedLists;
class TPrivileges;
} // namespace params

namespace devices::voice {
class TAccessTerminalScript;
}
namespace devices::second_screen {
class TCustomerScreen;
}
namespace platform::paybox {
class IPaymentBox;
}

namespace shell {

class TCardWiring;
class TDailySync;
class TTerminalIdentity;
class TTillCheckout;
class TVoiceDevices;
struct TPaymentDevices;

class TShellStartupSteps : public IStartupSteps
{
public:
    TShellStartupSteps(TAppContext &context, TConstValues &values);
    ~TShellStartupSteps() override;

    bool IsFirstInstance() override;
    //! From logKit_touch.properties; without the file, the log's standard set-up (the lines the
    //! installation's file holds), so a fresh till still writes Logs/FrontTill.log.
    void ConfigureLogging() override;
    //! Loads the configuration and stores the context's session state as the process's session.
    void InitializeContext() override;
    bool AutoSynchEnabled() const override;
    void SwitchOnAutoSynch() override;
    //! PosConfig.xml and ICCardConfig.xml from the program folder (written with their defaults
    //! when missing); the member-card settings then use the device settings' printer and reader.
    void CreateDeviceSettings() override;
    int ShowJinUnit() const override;
    void DeleteConfigFile() override;
    RecognitionSettings Recognition() const override;
    std::string TenantCode() const override;
    int BranchNumber() const override;
    bool UsageStatsExcluded() const override;
    bool ShowLoginDialog() override;
    //! With a screen and the program's own login window (LoginDialogOver).
    bool LoginWindowFirst() const override;
    bool ShowLoginDialogOver(const std::function<bool()> &behind) override;
    void MarkRunning() override;
    //! Validates the till's database file and backs it up, restores or repairs it as
    //! FBRepair.ini says (the progress window on Prompt, animated by Scheduler, the tools on a
    //! worker while WaitUntil keeps the message loop running). Never raises.
    void CheckAndRepairDatabase() override;
    //! The full validation of the open database on request (the settings screen's repair
    //! tools), its repair offered when it finds damage, as the start's check runs it; answers
    //! what the cashier is told. Never raises.
    std::string ValidateDatabaseOnRequest();
    //! The last run cleared its running mark (false when the mark cannot be read).
    bool LastRunEndedCleanly() const;
    //! The pool of the till's own database; the file is created on a first start.
    void CreateDatabasePool() override;
    //! The device module, built once.
    void CreateDeviceModule() override;
    //! The customer second screen, made once and hidden (its operations test the display
    //! settings at each call). Without a widget application, or before the prompt, scheduler
    //! and dispatcher are set, the till has none. The start makes it while the login window
    //! waits for the cashier (ShowLoginDialog); CustomerScreen() makes it when asked first.
    void CreateCustomerScreen();
    //! Connects and brings the schema up to date.
    void OpenLocalDatabase() override;
    //! The host services (from Config.xml's server section; https unless the settings key
    //! TillCentreHttps is "0"), the terminal identity and the daily synchronisation.
    void CreateMainWindow() override;
    int CheckServerAtStartup() override;
    //! The daily synchronisation, downloading neither suppressed nor forced.
    void SyncData() override;
    void LookUpTerminal() override;
    int PosMachineNumber() const override;
    std::string ProgramVersion() const override;
    std::string ScreenResolution() const override;
    //! The layout class of the primary screen (ScreenSize), logged.
    void ChooseScreenClass() override;
    //! The post-login start of the main window (AfterLogin); nothing without one.
    void StartAfterLogin() override;
    //! The recognition engines' files: the built-in engine's bundle when its library is new and
    //! the tenant's update channel publishes one, else the set-aside of its old feature data.
    void UpgradeWmAceData() override;
    bool IsAlipayAiGreyBranch() override;
    void DownloadAlipayAiBetaBundle() override;
    bool IsWmGreyBranch() override;
    void DownloadWmAiGreyBundle() override;
    bool IsIotSdkOutdated() override;
    // The sibling updater's files and the usage statistics, through the downloader.
    void RestoreUpdaterBackup() override;
    bool NeedClientUpdate(const std::string &channel, const std::string &server) override;
    void DownloadUpdaterPackage() override;
    bool LoadUsageStatsLibrary(std::string &error) override;
    void StartUsageStats(const UsageStatsArgs &args) override;
    void CloseMainWindow() override;
    // The tenant's server set and the update hand-over (StartupServerSet.cpp).
    //! The update channel and server the server set gave.
    std::string UpdateChannel() const override;
    std::string UpdateServer() const override;
    //! The update client's data over UpdateService (absent: no update, one INFO line).
    bool CheckForUpdate() override;
    //! A downloaded update client is installed only when the downloads manifest lists it.
    void SwapUpdatedClient() override;
    //! The tenant proxy of this till (hosts of TillSettings.ini, the signing key of its
    //! identity, https unless TillCentreHttps is "0"), adjusted by AdjustTenantProxy.
    services::proxy::TTenantProxySettings TenantProxySettings() const;
    //! The downloader of the program folder (hosts of TillSettings.ini, the tenant lists), made
    //! on first use.
    downloads::TResourceDownloader &Downloader();
    //! The bundles of this till: its program folder and hosts, the engines' versions of the
    //! device module ("0.0.0.0" without one), the clock, the prompt and Config.xml.
    ai::TAiBundles AiBundles();
    //! The main window's message loop (MessageLoop); 0 at once without one.
    int RunMessageLoop() override;

    //! Null before CreateMainWindow.
    THostServices *Host() const { return m_host.get(); }
    TTerminalIdentity *Terminal() const { return m_terminal.get(); }
    TDailySync *Sync() const { return m_sync.get(); }
    const TScreenClass &ScreenClass() const { return m_screenClass; }

    localdb::TShopDBPool *DatabasePool() const { return m_pool.get(); }
    //! Null before CreateDeviceModule.
    TDeviceModule *Devices() const { return m_devices.get(); }
    //! The second-screen operations, the screen made now if it can be and is not yet; ones
    //! doing nothing without a screen (or after ShutDown).
    platform::display::ICustomerScreenOperations &CustomerScreen();
    //! The screen itself; null before CreateCustomerScreen or without one.
    devices::second_screen::TCustomerScreen *CustomerScreenWindow() const { return m_customerScreen.get(); }
    //! The print system's queues; null before CreateDeviceModule.
    platform::ISpooler *Spooler() const { return m_spooler.get(); }
    //! The receipt output, made with the device module; the report layer's environment takes
    //! its dispatch (TReceiptPrinting::Install).
    TReceiptPrinting *ReceiptPrinting() const { return m_receipts.get(); }
    //! The report layer's environment of the process, made with the receipt output.
    TTillReports *Reports() const { return m_reports.get(); }
    TPriceTagPrintingWiring *PriceTags() const { return m_priceTags.get(); }
    //! The card screens' chooser, number dialog and readers, registered with the session state
    //! (InitializeContext, once there is a prompt); null before.
    TCardWiring *Cards() const { return m_cards.get(); }
    //! The payment screen with the drawer and pole display dispatch, made on first use once the
    //! device module and the prompt are there; null before.
    TTillCheckout *Checkout();
    //! The bank-card terminal of the process, made on first use once the device module is
    //! there; null before.
    devices::bankterm::TBankTerminalDispatch *BankTerminal();
    //! The run's prompt sounds and speech, made on first use (on the user-interface thread).
    TVoiceDevices &Voice();
    //! The end of the program: the device module's worker jobs get their bounded time (one
    //! ERROR line per job left). The destructor does it when the program did not.
    void ShutDown();

    //! The login dialog; without one the login counts as cancelled.
    std::function<bool()> LoginDialog;
    //! The same window shown first, the rest of the start run behind it once it is on the
    //! screen (IStartupSteps::ShowLoginDialogOver); none (a test's own LoginDialog): the start
    //! runs to its end before LoginDialog.
    std::function<bool(const std::function<bool()> &behind)> LoginDialogOver;
    //! The main window's post-login start and its message loop.
    std::function<void()> AfterLogin;
    std::function<int()> MessageLoop;
    //! Closes the main window and ends the message loop, from any thread (the main window
    //! wiring fills it); the outdated-client answer of the centre and the start-up's dead ends
    //! call it.
    std::function<void()> CloseMainWindowNow;
    //! Lets the main window's parts go while the host services they unhook from still live
    //! (the main window wiring fills it; the steps' destructor calls it first).
    std::function<void()> ReleaseMainWindow;
    //! Where the single-instance lock lives (the user's runtime folder by default).
    std::filesystem::path LockDir;
    //! Where the device loaders show their messages; null until the touch dialogs are wired in.
    core::IPrompt *Prompt = nullptr;
    //! The primary screen's size; none: 1024 x 768.
    std::function<std::pair<int, int>()> ScreenSize;
    //! What the host is built with beyond Config.xml (tests point it at the loopback centre).
    std::function<void(THostSettings &)> AdjustHostSettings;
    //! The clock of tokens, the clock check and the synchronisation; the system's when null.
    std::shared_ptr<const core::IClock> Clock;
    //! Where this PC's network adapters are listed (tests lay out their own).
    std::filesystem::path NetRoot = "/sys/class/net";
    //! Carries the receipt failure message from the print queue to the user-interface thread.
    core::IDispatcher *Dispatcher = nullptr;
    //! The user-interface thread's timers (the database check's progress animation); none:
    //! no animation.
    core::IScheduler *Scheduler = nullptr;
    //! Returns once `done` answers true, the message loop running meanwhile; none: the
    //! database check's tools run on the user-interface thread itself.
    std::function<void(const std::function<bool()> &done)> WaitUntil;
    //! The automatic label-scale download, run by the daily synchronisation after the master
    //! data (the label-scale wiring fills it); null: none.
    std::function<void()> AutoDownloadScalePlu;
    //! The automatic download of the recognition data, run by the daily synchronisation and
    //! the data-sync screen after the master data (the recognition data wiring fills it);
    //! null: none.
    std::function<void()> DownloadAiData;
    //! The pay-code dialog's payment box and palm device (the main window fills it once the
    //! devices are made); null: none.
    std::function<checkout::TPayCodeDevices()> PayCodeDevices;
    //! The till's payment box and palm device for the online settlement (null: none).
    std::function<std::shared_ptr<TPaymentDevices>()> PaymentDevices;
    //! The payment box the devices are made with; null: this platform's absent one (tests and
    //! the demo give a simulated box).
    std::function<std::unique_ptr<platform::paybox::IPaymentBox>()> PaymentBoxDevice;
    // The tenant's server set and the update hand-over.
    //! The server-set switch of InitializeContext (on for every start of the till).
    bool ServerSet = true;
    //! What the tenant proxy is called with beyond TillSettings.ini (tests trust their
    //! certificate and fix the clock and the nonce).
    std::function<void(services::proxy::TTenantProxySettings &)> AdjustTenantProxy;
    //! The update client's service; null: absent (no update platform on this system).
    std::shared_ptr<update::IUpdateService> UpdateService;

private:
    TAppContext &m_context;
    TConstValues &m_values;
    // The session's organisation lists and rights (InitializeContext), kept for the run.
    std::unique_ptr<params::IOrgServiceFactory> m_orgFactory;
    std::unique_ptr<params::TCachedLists> m_lists;
    std::unique_ptr<params::TPrivileges> m_rights;
    // What the card screens reach, registered for the run.
    std::unique_ptr<TCardWiring> m_cards;
    std::unique_ptr<localdb::TShopDBPool> m_pool;
    std::unique_ptr<TDeviceModule> m_devices;
    std::unique_ptr<devices::second_screen::TCustomerScreen> m_customerScreen;
    // The making of the screen in the login window's message loop, until it ran.
    core::IScheduler::TimerId m_customerScreenTimer = 0;
    // After ShutDown no screen is made again.
    bool m_screensShutDown = false;
    //! The customer screen made in the message loop that runs next (the login window's).
    void CreateCustomerScreenSoon();
    //! The widget application and the prompt, scheduler and dispatcher a screen needs are there.
    bool CustomerScreenPossible() const;
    platform::display::TNoCustomerScreen m_noCustomerScreen;
    std::unique_ptr<THostServices> m_host;
    std::unique_ptr<TTerminalIdentity> m_terminal;
    std::unique_ptr<TDailySync> m_sync;
    std::unique_ptr<downloads::TResourceDownloader> m_downloader;
    TScreenClass m_screenClass;
    std::unique_ptr<platform::ISpooler> m_spooler;
    platform::RealSleeper m_sleeper;
    // After the devices it prints on, so that it goes first.
    std::unique_ptr<TReceiptPrinting> m_receipts;
    std::unique_ptr<TTillReports> m_reports;
    std::unique_ptr<TPriceTagPrintingWiring> m_priceTags;
    // Before the devices it drives, so that it goes first; the checkout uses it.
    std::unique_ptr<devices::bankterm::TBankTerminalDispatch> m_bankTerminal;
    // After the checkout whose voice threads speak and play through it.
    std::unique_ptr<TVoiceDevices> m_voice;
    std::shared_ptr<devices::voice::TAccessTerminalScript> m_accessScript;
    // Before the devices it drives, so that it goes first.
    std::unique_ptr<TTillCheckout> m_checkout;
    // The database check's tool steps, while the user-interface thread waits.
    std::unique_ptr<platform::ThreadJobRunner> m_repairJobs;
    //! Runs `run` with the parts of a check of the till's database over the machine's tools (the
    //! worker and the wait when WaitUntil is set); nothing runs for a till without its tenant.
    void WithRepairParts(const std::function<void(dbrepair::TRepairParts)> &run);
    // The tenant's server set and the update hand-over.
    void RunServerSet(const config::TConfigDefaults &defaults);
    config::TConfigDefaults m_configDefaults;
    std::unique_ptr<update::TAutoUpdateClientData> m_updateClient;
};

//! Ends the process for real; starts no Windows programs (they do not exist on this till).
class TPosixProcessControl : public IProcessControl
{
public:
    explicit TPosixProcessControl(config::AppPaths paths);

    void Terminate() override { m_terminated = true; }
    void ExitNow(int code) override;
    bool
    StartProgram(const std::string &program, const std::string &parameter, bool hidden) override;
    bool FileExists(const std::string &name) const override;
    void DeleteFile(const std::string &name) override;
    void Wait(int milliseconds) override;
    std::string ProgramFileName() const override;

    bool Terminated() const { return m_terminated; }

private:
    config::AppPaths m_paths;
    bool m_terminated = false;
};

} // namespace shell
