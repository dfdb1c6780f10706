// The start-up sequence: from process start to the message loop. It refuses a second instance,
// sets up the log, shows the splash, loads the configuration, hands over to an updater when one
// is offered, checks the local database, creates the long-lived objects, checks the server and
// synchronises, shows the login and runs the message loop. Every step reports its status and
// percentage on the splash; every failure ends the till with its message or is logged and
// skipped. The steps themselves sit behind IStartupSteps, the splash, boxes and process behind
// their own small interfaces, so the sequence runs the same in the till and in tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace shell {

struct TConstValues;

enum class StartupIcon { Information, Warning, Error };

//! The splash window. Calls after Hide do nothing.
class IStartupSplash
{
public:
    virtual ~IStartupSplash() = default;
    virtual void Show(const std::string &title, int maximum) = 0;
    virtual void SetStatus(const std::string &text) = 0;
    virtual void SetPercent(int percent) = 0;
    //! A step: its text (none keeps the last one) and its percent, shown together.
    virtual void SetStep(const std::string &text, int percent)
    {
        if (!text.empty())
            SetStatus(text);
        SetPercent(percent);
    }
    virtual void Hide() = 0;
};

//! The system message box (caption "提示", "错误" or "警告").
class IStartupBoxes
{
public:
    virtual ~IStartupBoxes() = default;
    virtual void SystemBox(const std::string &caption,
                           const std::string &text,
                           StartupIcon icon,
                           bool topmost) = 0;
};

//! Ending the program and starting the outside programs.
class IProcessControl
{
public:
    virtual ~IProcessControl() = default;
    //! Ends the program normally once the sequence returns (the message loop is not run).
    virtual void Terminate() = 0;
    //! Ends the process at once with the code; no further clean-up runs.
    virtual void ExitNow(int code) = 0;
    //! Starts a program beside the till with one parameter; false when it cannot be started.
    virtual bool
    StartProgram(const std::string &program, const std::string &parameter, bool hidden) = 0;
    //! True when the file exists beside the program.
    virtual bool FileExists(const std::string &name) const = 0;
    //! Deletes the file beside the program when it is there.
    virtual void DeleteFile(const std::string &name) = 0;
    //! Waits; a test's control returns at once.
    virtual void Wait(int milliseconds) = 0;
    //! The till's own full file name.
    virtual std::string ProgramFileName() const = 0;
};

//! The recognition settings of Config.xml the sequence looks at.
struct RecognitionSettings
{
    bool EnableAI = false;
    std::string AIType;
    int AINewVersion = 0;
    int WeixinType = 0;
};

//! What the usage statistics are started with.
struct UsageStatsArgs
{
    std::string WindowsVersion;
    std::string Resolution;
    std::string DeviceId;
    std::string ProgramVersion;
    std::string ClientKind;
    std::string ScaleType;
};

//! The work of each step. Steps that have nothing to do on this till keep the defaults here:
//! the Windows-only programs are absent, so their steps take the "file does not exist" paths.
class IStartupSteps
{
public:
    virtual ~IStartupSteps() = default;

    virtual void InitApplication(const std::string &title) { (void)title; }
    virtual bool IsFirstInstance() = 0;
    //! Sets the log up from logKit_touch.properties (a missing file leaves it unconfigured).
    virtual void ConfigureLogging() = 0;

    // Configuration (step 7).
    //! Loads Config.xml, TundraConfig.xml and the tenant's server set.
    virtual void InitializeContext() = 0;
    virtual bool AutoSynchEnabled() const = 0;
    //! Switches AutoSynch on and saves Config.xml.
    virtual void SwitchOnAutoSynch() = 0;
    //! Creates the device settings (PosConfig.xml, ICCardConfig.xml) sharing printer and reader.
    virtual void CreateDeviceSettings() {}
    //! The device settings' ShowJinUnit option.
    virtual int ShowJinUnit() const { return 0; }
    virtual void DeleteConfigFile() = 0;

    // Updates (steps 8, 9).
    virtual std::string UpdateChannel() const { return {}; }
    virtual std::string UpdateServer() const { return {}; }
    virtual void RestoreUpdaterBackup() {}
    virtual bool NeedClientUpdate(const std::string &channel, const std::string &server)
    {
        (void)channel;
        (void)server;
        return false;
    }
    virtual void DownloadUpdaterPackage() {}
    //! Creates the update client data and asks whether an update is offered.
    virtual bool CheckForUpdate() { return false; }
    virtual void SwapUpdatedClient() {}

    // Database and long-lived objects (steps 10 to 12).
    virtual void CheckAndRepairDatabase() {}
    virtual void CreateMainWindow() {}
    virtual void CreateDatabasePool() {}
    virtual void CreateDeviceModule() {}
    virtual void CreateRichTextActions() {}
    //! Opens the local database and upgrades its schema.
    virtual void OpenLocalDatabase() {}
    //! The state of the database service; "未安装" where there is none (embedded database).
    virtual std::string DatabaseServiceState() { return "未安装"; }
    //! Writes and starts the script that starts the database service; false when it cannot.
    virtual bool StartDatabaseServiceScript() { return false; }
    virtual void CloseMainWindow() {}

    // Server, synchronisation and terminal (steps 13 to 15).
    //! 1 online, 2 (or another value of 0 or above) offline, -2 clock differs, -1 no terminal.
    virtual int CheckServerAtStartup() { return 2; }
    virtual RecognitionSettings Recognition() const { return {}; }
    virtual void UpgradeWmAceData() {}
    virtual void SyncData() {}
    virtual void LookUpTerminal() {}
    //! The database client's version text; empty on this till (no Windows client library).
    virtual std::string DatabaseClientVersion() const { return {}; }
    virtual bool PosMachineFBFlag() const { return false; }

    // Usage statistics and recognition engines (steps 18, 19).
    virtual std::string TenantCode() const { return {}; }
    virtual int BranchNumber() const { return 0; }
    virtual int PosMachineNumber() const { return 0; }
    virtual bool UsageStatsExcluded() const { return false; }
    //! False with the downloader's error text when the library is not ready.
    virtual bool LoadUsageStatsLibrary(std::string &error)
    {
        error = "CountlyDll.dll 不存在";
        return false;
    }
    virtual std::string WindowsVersionName() const { return "WinNone"; }
    virtual std::string ScreenResolution() const { return {}; }
    virtual std::string ProgramVersion() const { return {}; }
    virtual std::string ScaleType() const { return {}; }
    virtual void StartUsageStats(const UsageStatsArgs &args) { (void)args; }
    virtual bool IsAlipayAiGreyBranch() { return false; }
    virtual void DownloadAlipayAiBetaBundle() {}
    virtual bool IsWmGreyBranch() { return false; }
    virtual void DownloadWmAiGreyBundle() {}
    virtual bool IsIotSdkOutdated() { return false; }

    // Login and running (steps 20 to 24).
    virtual void ChooseScreenClass() {}
    //! True on OK.
    virtual bool ShowLoginDialog() = 0;
    //! The login window can show as soon as the configuration is read: the database's check,
    //! its opening and the server's check then run behind it (ShowLoginDialogOver). Off where
    //! no window shows (a session without a screen, the tests of the sequence).
    virtual bool LoginWindowFirst() const { return false; }
    //! Shows the login window and, once it is on the screen, runs `behind` (the rest of the
    //! start); the login takes the cashier's keys only after it, those typed meanwhile in
    //! the order they were typed. When `behind` answers false the window closes (not OK).
    //! True on OK.
    virtual bool ShowLoginDialogOver(const std::function<bool()> &behind)
    {
        return behind() && ShowLoginDialog();
    }
    virtual void StartAfterLogin() {}
    virtual void MarkRunning() = 0;
    virtual void StartSyncTill(const std::string &startArgument) { (void)startArgument; }
    //! Runs the message loop until the main window closes; its exit code.
    virtual int RunMessageLoop() { return 0; }
};

enum class StartupOutcome {
    //! The message loop ran and returned.
    Ran,
    //! Ended after a message, or handed over to an updater or installer.
    Ended,
    //! The login was cancelled: the process ends at once.
    LoginCancelled,
};

struct StartupResult
{
    StartupOutcome Outcome = StartupOutcome::Ended;
    int ExitCode = 0;
};

inline constexpr const char *kAppTitle = "Vanterra商业管理系统V3.0触摸屏";
inline constexpr const char *kSplashTitle = "【Vanterra商业管理软件 - FrontTILL】启动中....";
inline constexpr const char *kSecondInstanceText =
    "当前程序进程已存在，请先重启电脑，再打开收银程序！";

class TStartup
{
public:
    TStartup(IStartupSteps &steps,
             IStartupSplash &splash,
             IStartupBoxes &boxes,
             IProcessControl &process,
             TConstValues &values);

    //! Runs the whole sequence; args are the command-line arguments after the program name.
    StartupResult Run(const std::vector<std::string> &args);

    //! A step of another part of the till that runs once the local database is open, before
    //! the server check, in the order of adding, under the general start-up guard (a failure
    //! ends start-up with its message).
    void AddDatabaseStep(std::function<void()> step) { m_databaseSteps.push_back(std::move(step)); }

    const std::string &StartArgument() const { return m_startArgument; }
    bool UpdaterHandled() const { return m_updaterHandled; }

private:
    struct Ended
    {
    };

    [[noreturn]] void End();
    void Status(const std::string &text, int percent);
    void Box(const std::string &caption, const std::string &text, StartupIcon icon);
    void CleanUpConfig(const std::string &message);
    void ReadConfiguration();
    //! Runs `steps` under the general start-up guard: a failure ends the start with its message.
    void UnderStartGuard(const std::function<void()> &steps);
    //! Steps 10 to 17: the database's check, the long-lived objects (the main window's only
    //! when `mainWindowMade` is false), the database, the server and the terminal.
    void DatabaseAndServer(bool mainWindowMade);
    //! The same behind the login window, with the usage statistics and the recognition
    //! engines; false when the start ended (its message told).
    bool BehindLogin();
    void SiblingUpdater();
    void UpdateCheck();
    void OpenDatabase();
    void ServerCheck();
    void DatabaseClientGate();
    void UsageStats();
    void RecognitionEngines();
    void HideSplash();

    IStartupSteps &m_steps;
    IStartupSplash &m_splash;
    IStartupBoxes &m_boxes;
    IProcessControl &m_process;
    TConstValues &m_values;
    std::string m_startArgument;
    bool m_updaterHandled = false;
    bool m_splashShown = false;
    //! The start ended behind the login window: the login's end is no cancel.
    bool m_endedBehindLogin = false;
    std::vector<std::function<void()>> m_databaseSteps;
};

} // namespace shell
