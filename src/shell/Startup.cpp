#include "shell/Startup.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "shell/ConstValue.h"
#include "shell/downloads/ResourceDownloader.h"

#include <cctype>
#include <exception>

namespace shell {

namespace {

constexpr const char *kCaptionTip = "提示";
constexpr const char *kCaptionError = "错误";
constexpr const char *kCaptionWarning = "警告";

struct Failure
{
    std::string className;
    std::string message;
};

// The class name and message of the exception being handled.
Failure CurrentFailure()
{
    try {
        throw;
    } catch (const core::Exception &e) {
        return {e.ClassName(), e.Text()};
    } catch (const std::exception &e) {
        return {"Exception", e.what()};
    } catch (...) {
        return {"Exception", "Unknown exception"};
    }
}

bool TextHas(const std::string &text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

// "Config.xml" as a file name of its own: PosConfig.xml and ICCardConfig.xml errors must not
// cost the till its Config.xml.
bool NamesConfigXml(const std::string &text)
{
    constexpr std::string_view name = "Config.xml";
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        if (at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1])))
            return true;
    }
    return false;
}

} // namespace

TStartup::TStartup(IStartupSteps &steps,
                   IStartupSplash &splash,
                   IStartupBoxes &boxes,
                   IProcessControl &process,
                   TConstValues &values)
    : m_steps(steps)
    , m_splash(splash)
    , m_boxes(boxes)
    , m_process(process)
    , m_values(values)
{}

void TStartup::End()
{
    m_process.Terminate();
    throw Ended{};
}

void TStartup::Status(const std::string &text, int percent)
{
    if (!m_splashShown)
        return;
    m_splash.SetStep(text, percent);
}

void TStartup::HideSplash()
{
    if (m_splashShown) {
        m_splashShown = false;
        m_splash.Hide();
    }
}

void TStartup::Box(const std::string &caption, const std::string &text, StartupIcon icon)
{
    m_boxes.SystemBox(caption, text, icon, true);
}

void TStartup::CleanUpConfig(const std::string &message)
{
    // A file the parser cannot read at all is deleted, so the next start writes a fresh default.
    if (NamesConfigXml(message)
        && (TextHas(message, "无效字符") || TextHas(message, "文档必须有一个顶层元素")))
        m_steps.DeleteConfigFile();
}

StartupResult TStartup::Run(const std::vector<std::string> &args)
{
    StartupResult result;
    try {
        m_steps.InitApplication(kAppTitle);
        if (!m_steps.IsFirstInstance()) {
            m_boxes.SystemBox(kCaptionWarning, kSecondInstanceText, StartupIcon::Warning, false);
            End();
        }
        m_startArgument = args.empty() ? std::string() : args.front();
        m_steps.ConfigureLogging();

        // Where a window shows, the login's window comes up once the configuration is read and
        // the database is checked and opened behind it: nothing reads or writes the database
        // before its check, and the login waits for both.
        const bool loginFirst = m_steps.LoginWindowFirst();
        m_splash.Show(kSplashTitle, 100);
        m_splashShown = true;
        try {
            Status("正在记录启动日志", 5);
            core::LogInfo("【Vanterra商业管理软件 - FrontTILL】开始启动...." + m_startArgument);
            UnderStartGuard([this, loginFirst] {
                ReadConfiguration();
                SiblingUpdater();
                UpdateCheck();
                if (loginFirst) {
                    // what the login window needs besides the database
                    Status("正在初始化窗体...", 25);
                    core::LogInfo("创建应用程序主窗体...");
                    m_steps.CreateMainWindow();
                } else {
                    DatabaseAndServer(false);
                }
            });
        } catch (...) {
            HideSplash();
            throw;
        }
        HideSplash();

        if (!loginFirst) {
            UsageStats();
            RecognitionEngines();
        }
        m_steps.ChooseScreenClass();
        const bool loggedIn = loginFirst ? m_steps.ShowLoginDialogOver([this] { return BehindLogin(); })
                                         : m_steps.ShowLoginDialog();
        if (m_endedBehindLogin)
            throw Ended{};
        if (!loggedIn) {
            core::LogInfo("用户退出系统");
            m_process.ExitNow(0);
            result.Outcome = StartupOutcome::LoginCancelled;
            result.ExitCode = 0;
            return result;
        }
        m_steps.StartAfterLogin();
        core::LogInfo("FrontTILL进入主页面.");
        m_steps.MarkRunning();
        m_steps.StartSyncTill(m_startArgument);
        result.ExitCode = m_steps.RunMessageLoop();
        result.Outcome = StartupOutcome::Ran;
        return result;
    } catch (const Ended &) {
        result.Outcome = StartupOutcome::Ended;
        result.ExitCode = 0;
        return result;
    }
}

void TStartup::UnderStartGuard(const std::function<void()> &steps)
{
    try {
        steps();
    } catch (const Ended &) {
        throw;
    } catch (...) {
        const Failure f = CurrentFailure();
        core::LogError("门店终端应用程序启动失败" + f.className + f.message);
        Box(kCaptionError, core::Format("门店终端应用程序启动失败：%s", f.message), StartupIcon::Error);
        End();
    }
}

void TStartup::DatabaseAndServer(bool mainWindowMade)
{
    core::LogInfo("开始检测数据库...");
    m_steps.CheckAndRepairDatabase();
    core::LogInfo("完成检测数据库...");

    Status("正在初始化窗体...", 25);
    if (!mainWindowMade) {
        core::LogInfo("创建应用程序主窗体...");
        m_steps.CreateMainWindow();
    }
    core::LogInfo("创建ShopDBPool窗体单元...");
    m_steps.CreateDatabasePool();
    core::LogInfo("创建DataModule单元...");
    m_steps.CreateDeviceModule();
    core::LogInfo("创建rvActionsResource单元...");
    m_steps.CreateRichTextActions();
    core::LogInfo("开始启动客户端程序");

    OpenDatabase();
    for (const std::function<void()> &step : m_databaseSteps)
        step();
    ServerCheck();
    Status("", 70);
    m_steps.LookUpTerminal();
    DatabaseClientGate();
    Status("正在检查FB版本号", 80);
    Status("正在初始化[消息服务]", 82);
}

bool TStartup::BehindLogin()
{
    try {
        UnderStartGuard([this] { DatabaseAndServer(true); });
    } catch (const Ended &) {
        m_endedBehindLogin = true;
        return false;
    } catch (...) {
        // a box that could not be shown: the start ends all the same
        m_endedBehindLogin = true;
        m_process.Terminate();
        return false;
    }
    UsageStats();
    RecognitionEngines();
    return true;
}

void TStartup::ReadConfiguration()
{
    Status("正在读取配置文件", 10);
    try {
        core::LogInfo("读取配置文件...");
        try {
            m_steps.InitializeContext();
        } catch (const Ended &) {
            throw;
        } catch (...) {
            const Failure f = CurrentFailure();
            Box(kCaptionTip,
                core::Format("系统初始化失败 Error：%s", f.message),
                StartupIcon::Warning);
            CleanUpConfig(f.message);
            m_steps.ConfigureLogging();
            End();
        }
        if (!m_steps.AutoSynchEnabled())
            m_steps.SwitchOnAutoSynch();
        m_steps.CreateDeviceSettings();
        if (m_steps.ShowJinUnit() > 0)
            m_values.WeightUnit = "500g";
    } catch (const Ended &) {
        throw;
    } catch (...) {
        const Failure f = CurrentFailure();
        m_steps.ConfigureLogging();
        core::LogFatal("[初始化失败: 读取配置文件]" + f.message);
        Box(kCaptionTip, core::Format("系统初始化失败：%s", f.message), StartupIcon::Warning);
        CleanUpConfig(f.message);
        End();
    }
}

void TStartup::SiblingUpdater()
{
    const std::string channel = m_steps.UpdateChannel();
    if (!TextHas(channel, "BRAMBLE"))
        return;
    try {
        const bool config = m_process.FileExists("Nimbus/uconfig.ini");
        const bool updater = m_process.FileExists("Nimbus/updater.exe");
        const bool console = m_process.FileExists("Nimbus/api-ms-win-core-console-l1-1-0.dll");
        if (config && updater && console) {
            m_steps.RestoreUpdaterBackup();
            if (!m_startArgument.empty()) {
                m_updaterHandled = true;
                core::LogInfo("【FrontTILL】...." + m_startArgument + channel);
                return;
            }
            core::LogInfo("检测客户端程序是否需要版本更新...");
            if (m_steps.NeedClientUpdate(channel, m_steps.UpdateServer())) {
                m_process.DeleteFile("property_windows.json");
                core::LogInfo("检测到新版本程序，开始下载更新程序...");
                // Start-up ends only when the updater really runs; otherwise the till goes on.
                if (m_process.StartProgram("Nimbus/updater.exe", m_process.ProgramFileName(), false))
                    End();
            }
            core::LogInfo("【FrontTILL】...." + m_startArgument + channel);
            m_updaterHandled = true;
            return;
        }
        if (config && updater && !console)
            m_process.DeleteFile("Nimbus.zip");
        m_steps.DownloadUpdaterPackage();
    } catch (const Ended &) {
        throw;
    } catch (...) {
        // The sibling updater is optional; the normal update check follows.
    }
}

void TStartup::UpdateCheck()
{
    Status("正在检测新版本...", 20);
    if (m_updaterHandled)
        return;
    bool offered = false;
    try {
        core::LogInfo("检测客户端程序是否需要版本更新...");
        offered = m_steps.CheckForUpdate();
    } catch (const Ended &) {
        throw;
    } catch (...) {
        const Failure f = CurrentFailure();
        core::LogFatal("[自动更新检测失败]" + f.message);
        Box(kCaptionTip,
            core::Format("自动更新检测失败：%s\r\n【确定】后系统可继续运行，若再次发生请联系 %s”",
                         f.message,
                         m_values.ServiceHotline),
            StartupIcon::Warning);
        return;
    }
    if (!offered)
        return;
    try {
        core::LogInfo("检测到新版本程序，开始下载更新程序...");
        m_steps.SwapUpdatedClient();
        if (m_process.FileExists("AutoUpdateClient.exe")
            && m_process.StartProgram("AutoUpdateClient.exe", m_process.ProgramFileName(), false))
            End();
    } catch (const Ended &) {
        throw;
    } catch (...) {
        const Failure f = CurrentFailure();
        core::LogFatal("[自动更新失败]" + f.message);
        Box(kCaptionTip, core::Format("自动更新失败：%s", f.message), StartupIcon::Warning);
        End();
    }
}

void TStartup::OpenDatabase()
{
    Status("正在检测本地数据库...", 40);
    try {
        m_steps.OpenLocalDatabase();
    } catch (const Ended &) {
        throw;
    } catch (...) {
        const Failure f = CurrentFailure();
        HideSplash();
        std::string state;
        try {
            state = m_steps.DatabaseServiceState();
        } catch (...) {
            // The state is only for the log line.
        }
        core::LogError(core::Format(
            "[本地数据库连接失败]Firebird服务状态[%s][%s]，系统尝试启动服务", state, f.message));
        bool started = false;
        try {
            started = m_steps.StartDatabaseServiceScript();
        } catch (...) {
            started = false;
        }
        if (!started)
            m_process.Wait(3000);
        Box(kCaptionTip,
            core::Format("数据库无法正常使用，系统已尝试重启服务，请退出后再次启动核实，"
                         "如仍存在问题，请联系管理员或咨询客户热线%s！",
                         m_values.ServiceHotline),
            StartupIcon::Information);
        m_steps.CloseMainWindow();
        End();
    }
}

void TStartup::ServerCheck()
{
    Status("正在检测服务器网络...", 50);
    const int result = m_steps.CheckServerAtStartup();
    if (result == 1) {
        Status("正在进行数据同步...", 65);
        try {
            const RecognitionSettings ai = m_steps.Recognition();
            if (ai.EnableAI && ai.AIType == "PellowAI" && ai.AINewVersion == 1)
                m_steps.UpgradeWmAceData();
        } catch (const Ended &) {
            throw;
        } catch (...) {
            // The recognition engine's data is refreshed at the next start.
        }
        m_steps.SyncData();
    } else if (result == -2) {
        Box(kCaptionTip,
            "当前电脑时间和实际时间不一致，请调整电脑时间！",
            StartupIcon::Information);
        End();
    } else if (result < 0) {
        // No usable terminal record or a refused token: the login's own terminal look-up
        // refuses an unknown till, so start-up goes on without synchronising.
        core::LogWarn(core::Format("服务器检测结果[%d]，不进行数据同步", result));
    }
}

void TStartup::DatabaseClientGate()
{
    const std::string version = m_steps.DatabaseClientVersion();
    if (version.empty() || !(version < std::string("WI-V2.5.2.26540")))
        return;
    if (!m_steps.PosMachineFBFlag() || !m_process.FileExists("FB.exe"))
        return;
    Box(kCaptionTip,
        "当前系统数据库版本偏低，请【确定】后在弹出窗口中点击【安装】！",
        StartupIcon::Information);
    m_process.StartProgram("FB.exe", m_process.ProgramFileName(), false);
    m_steps.CloseMainWindow();
    End();
}

void TStartup::UsageStats()
{
    try {
        if (m_steps.UsageStatsExcluded())
            return;
        std::string error;
        if (!m_steps.LoadUsageStatsLibrary(error)) {
            core::LogInfo(error);
            return;
        }
        UsageStatsArgs args;
        args.WindowsVersion = m_steps.WindowsVersionName();
        args.Resolution = m_steps.ScreenResolution();
        args.DeviceId = downloads::UsageStatsDeviceKey(m_steps.TenantCode(), m_steps.BranchNumber(),
                                                       m_steps.PosMachineNumber());
        args.ProgramVersion = m_steps.ProgramVersion();
        args.ClientKind = "Bramble";
        args.ScaleType = m_steps.ScaleType();
        m_steps.StartUsageStats(args);
    } catch (...) {
        // Usage statistics never stop the till.
    }
}

void TStartup::RecognitionEngines()
{
    RecognitionSettings ai;
    try {
        ai = m_steps.Recognition();
    } catch (...) {
        return;
    }
    if (ai.EnableAI && ai.AIType == "支付宝AI") {
        try {
            if (m_steps.IsAlipayAiGreyBranch())
                m_steps.DownloadAlipayAiBetaBundle();
        } catch (...) {
            // A bundle that cannot be fetched is tried again at the next start.
        }
    }
    if (ai.EnableAI && ai.AIType == "PellowAI") {
        try {
            if (m_steps.IsWmGreyBranch())
                m_steps.DownloadWmAiGreyBundle();
        } catch (...) {
            // As above.
        }
    }
    if (ai.WeixinType > 0) {
        try {
            static_cast<void>(m_steps.IsIotSdkOutdated());
        } catch (...) {
            // The answer is not used here.
        }
    }
}

} // namespace shell
