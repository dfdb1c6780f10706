#include "shell/Startup.h"

#include "core/Exception.h"
#include "shell/ConstValue.h"
#include "shell/ShellStartupSteps.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Everything the sequence shows, asks and ends with, in order.
struct Journal
{
    std::vector<std::string> events;
    std::vector<int> percents;
    void Add(std::string e) { events.push_back(std::move(e)); }
    bool Has(const std::string &e) const
    {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    std::size_t IndexOf(const std::string &e) const
    {
        return static_cast<std::size_t>(std::find(events.begin(), events.end(), e)
                                        - events.begin());
    }
};

class RecordingSplash final : public IStartupSplash
{
public:
    explicit RecordingSplash(Journal &j)
        : m_j(j)
    {}
    void Show(const std::string &title, int maximum) override
    {
        m_j.Add("splash:" + title + "/" + std::to_string(maximum));
    }
    void SetStatus(const std::string &text) override { m_j.Add("status:" + text); }
    void SetPercent(int percent) override { m_j.percents.push_back(percent); }
    void Hide() override { m_j.Add("splash:hide"); }

private:
    Journal &m_j;
};

class RecordingBoxes final : public IStartupBoxes
{
public:
    explicit RecordingBoxes(Journal &j)
        : m_j(j)
    {}
    void SystemBox(const std::string &caption,
                   const std::string &text,
                   StartupIcon icon,
                   bool topmost) override
    {
        const char *iconName = icon == StartupIcon::Error     ? "error"
                               : icon == StartupIcon::Warning ? "warning"
                                                              : "info";
        m_j.Add("box:" + caption + "|" + iconName + (topmost ? "|top|" : "|") + text);
    }

private:
    Journal &m_j;
};

class RecordingProcess final : public IProcessControl
{
public:
    explicit RecordingProcess(Journal &j)
        : m_j(j)
    {}
    void Terminate() override { m_j.Add("terminate"); }
    void ExitNow(int code) override { m_j.Add("exit:" + std::to_string(code)); }
    bool
    StartProgram(const std::string &program, const std::string &parameter, bool hidden) override
    {
        m_j.Add("start:" + program + " " + parameter + (hidden ? " hidden" : ""));
        return true;
    }
    bool FileExists(const std::string &name) const override { return files.count(name) > 0; }
    void DeleteFile(const std::string &name) override { m_j.Add("delete:" + name); }
    void Wait(int milliseconds) override { m_j.Add("wait:" + std::to_string(milliseconds)); }
    std::string ProgramFileName() const override { return "/opt/till/FrontTill"; }

    std::set<std::string> files;

private:
    Journal &m_j;
};

// Steps that record their calls; a test makes one throw or answer otherwise.
class ScriptedSteps final : public IStartupSteps
{
public:
    explicit ScriptedSteps(Journal &j)
        : m_j(j)
    {}

    bool IsFirstInstance() override { return Call("IsFirstInstance"), first; }
    void ConfigureLogging() override { Call("ConfigureLogging"); }
    void InitializeContext() override { Call("InitializeContext"); }
    bool AutoSynchEnabled() const override { return autoSynch; }
    void SwitchOnAutoSynch() override { Call("SwitchOnAutoSynch"); }
    void CreateDeviceSettings() override { Call("CreateDeviceSettings"); }
    int ShowJinUnit() const override { return jinUnit; }
    void DeleteConfigFile() override { Call("DeleteConfigFile"); }
    std::string UpdateChannel() const override { return channel; }
    void RestoreUpdaterBackup() override { Call("RestoreUpdaterBackup"); }
    bool NeedClientUpdate(const std::string &, const std::string &) override
    {
        return Call("NeedClientUpdate"), needClientUpdate;
    }
    void DownloadUpdaterPackage() override { Call("DownloadUpdaterPackage"); }
    bool CheckForUpdate() override { return Call("CheckForUpdate"), updateOffered; }
    void SwapUpdatedClient() override { Call("SwapUpdatedClient"); }
    void CheckAndRepairDatabase() override { Call("CheckAndRepairDatabase"); }
    void CreateMainWindow() override { Call("CreateMainWindow"); }
    void CreateDatabasePool() override { Call("CreateDatabasePool"); }
    void OpenLocalDatabase() override { Call("OpenLocalDatabase"); }
    std::string DatabaseServiceState() override { return "已停止"; }
    bool StartDatabaseServiceScript() override { return Call("StartDatabaseServiceScript"), false; }
    void CloseMainWindow() override { Call("CloseMainWindow"); }
    int CheckServerAtStartup() override { return Call("CheckServerAtStartup"), serverCheck; }
    RecognitionSettings Recognition() const override { return recognition; }
    void UpgradeWmAceData() override { Call("UpgradeWmAceData"); }
    void SyncData() override { Call("SyncData"); }
    void LookUpTerminal() override { Call("LookUpTerminal"); }
    std::string DatabaseClientVersion() const override { return clientVersion; }
    bool PosMachineFBFlag() const override { return fbFlag; }
    std::string TenantCode() const override { return "4020"; }
    int BranchNumber() const override { return 12; }
    int PosMachineNumber() const override { return 3; }
    bool UsageStatsExcluded() const override { return usageExcluded; }
    bool LoadUsageStatsLibrary(std::string &error) override
    {
        Call("LoadUsageStatsLibrary");
        error = "not ready";
        return usageReady;
    }
    void StartUsageStats(const UsageStatsArgs &args) override
    {
        Call("StartUsageStats");
        usageArgs = args;
    }
    bool IsWmGreyBranch() override { return Call("IsWmGreyBranch"), true; }
    void DownloadWmAiGreyBundle() override { Call("DownloadWmAiGreyBundle"); }
    void ChooseScreenClass() override { Call("ChooseScreenClass"); }
    bool ShowLoginDialog() override { return Call("ShowLoginDialog"), loginOk; }
    bool LoginWindowFirst() const override { return loginFirst; }
    bool ShowLoginDialogOver(const std::function<bool()> &behind) override
    {
        // the window on the screen, then the start behind it, then the cashier's login
        Call("ShowLoginDialogOver");
        return behind() && ShowLoginDialog();
    }
    void StartAfterLogin() override { Call("StartAfterLogin"); }
    void MarkRunning() override { Call("MarkRunning"); }
    void StartSyncTill(const std::string &arg) override { Call("StartSyncTill:" + arg); }
    int RunMessageLoop() override { return Call("RunMessageLoop"), 0; }

    bool first = true;
    bool autoSynch = true;
    int jinUnit = 0;
    std::string channel;
    bool needClientUpdate = false;
    bool updateOffered = false;
    int serverCheck = 1;
    RecognitionSettings recognition;
    std::string clientVersion;
    bool fbFlag = false;
    bool usageExcluded = false;
    bool usageReady = true;
    UsageStatsArgs usageArgs;
    bool loginOk = true;
    bool loginFirst = false;
    //! Step name -> the exception it raises.
    std::map<std::string, std::function<void()>> failures;

private:
    void Call(const std::string &name) const
    {
        m_j.Add("step:" + name);
        if (const auto it = failures.find(name); it != failures.end())
            it->second();
    }
    Journal &m_j;
};

// The steps of an online start with the recognition engine's upgrade, in their order: up to the
// database's check, from the database pool to the recognition engines, and after the login.
const std::vector<std::string> kConfigurationSteps{"IsFirstInstance", "ConfigureLogging", "InitializeContext",
                                                   "CreateDeviceSettings", "CheckForUpdate"};
const std::vector<std::string> kDatabaseAndServerSteps{
    "CreateDatabasePool", "OpenLocalDatabase",     "CheckServerAtStartup", "UpgradeWmAceData",      "SyncData",
    "LookUpTerminal",     "LoadUsageStatsLibrary", "StartUsageStats",      "IsWmGreyBranch",        "DownloadWmAiGreyBundle"};
const std::vector<std::string> kRunningSteps{"StartAfterLogin", "MarkRunning", "StartSyncTill:12345",
                                             "RunMessageLoop"};

std::vector<std::string> Joined(const std::vector<std::vector<std::string>> &parts)
{
    std::vector<std::string> all;
    for (const std::vector<std::string> &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class StartupTest : public ::testing::Test
{
protected:
    StartupResult Run(std::vector<std::string> args = {})
    {
        TStartup startup(steps, splash, boxes, process, values);
        for (const auto &step : databaseSteps)
            startup.AddDatabaseStep(step);
        return startup.Run(args);
    }
    //! Steps plugged in after the database step.
    std::vector<std::function<void()>> databaseSteps;
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> out;
        for (const auto &e : journal.events)
            if (e.rfind("step:", 0) == 0)
                out.push_back(e.substr(5));
        return out;
    }

    Journal journal;
    RecordingSplash splash{journal};
    RecordingBoxes boxes{journal};
    RecordingProcess process{journal};
    ScriptedSteps steps{journal};
    TConstValues values;
};

TEST_F(StartupTest, OnlineStartRunsEveryStepInOrderWithItsStatuses)
{
    steps.recognition = {true, "PellowAI", 1, 0};
    const StartupResult result = Run({"12345"});
    EXPECT_EQ(result.Outcome, StartupOutcome::Ran);
    EXPECT_THAT(journal.percents, ElementsAre(5, 10, 20, 25, 40, 50, 65, 70, 80, 82));
    EXPECT_THAT(Steps(), ::testing::ElementsAreArray(Joined({kConfigurationSteps,
                                                             {"CheckAndRepairDatabase", "CreateMainWindow"},
                                                             kDatabaseAndServerSteps,
                                                             {"ChooseScreenClass", "ShowLoginDialog"},
                                                             kRunningSteps})));
    std::vector<std::string> statuses;
    for (const auto &e : journal.events)
        if (e.rfind("status:", 0) == 0)
            statuses.push_back(e.substr(7));
    EXPECT_THAT(statuses,
                ElementsAre("正在记录启动日志",
                            "正在读取配置文件",
                            "正在检测新版本...",
                            "正在初始化窗体...",
                            "正在检测本地数据库...",
                            "正在检测服务器网络...",
                            "正在进行数据同步...",
                            "正在检查FB版本号",
                            "正在初始化[消息服务]"));
    EXPECT_LT(journal.IndexOf("step:ConfigureLogging"),
              journal.IndexOf(std::string("splash:") + kSplashTitle + "/100"));
    EXPECT_LT(journal.IndexOf("splash:hide"), journal.IndexOf("step:LoadUsageStatsLibrary"));
    // MD5 of "4020" + "00012" + "0003", upper case.
    EXPECT_EQ(steps.usageArgs.DeviceId, "72C7E4D1ED6F70C706D2BC24D0F1CCD6");
    EXPECT_EQ(steps.usageArgs.ClientKind, "Bramble");
    EXPECT_EQ(values.WeightUnit, "斤");
}

TEST_F(StartupTest, SecondInstanceIsRefusedBeforeAnythingElse)
{
    steps.first = false;
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ended);
    EXPECT_THAT(journal.events,
                ElementsAre("step:IsFirstInstance",
                            std::string("box:警告|warning|") + kSecondInstanceText,
                            "terminate"));
}

TEST_F(StartupTest, ConfigurationFailuresEndWithTheirTextsAndCleanUpOnlyParserErrors)
{
    struct Case
    {
        const char *step;
        std::string message;
        std::string box;
        bool deleted;
    };
    const std::string parser = "配置文件(Config.xml)出错，请重新配置!在文本内容中发现无效字符。";
    const std::string noRoot = "配置文件(Config.xml)出错，请重新配置!文档必须有一个顶层元素。";
    const std::string value =
        "配置文件(Config.xml)出错，请重新配置!'x' is not a valid integer value";
    const Case cases[] = {
        {"InitializeContext", parser, "box:提示|warning|top|系统初始化失败 Error：" + parser, true},
        {"InitializeContext", noRoot, "box:提示|warning|top|系统初始化失败 Error：" + noRoot, true},
        {"InitializeContext", value, "box:提示|warning|top|系统初始化失败 Error：" + value, false},
        {"CreateDeviceSettings",
         "PosConfig.xml 无效字符",
         "box:提示|warning|top|系统初始化失败：PosConfig.xml 无效字符",
         false},
        {"CreateDeviceSettings", parser, "box:提示|warning|top|系统初始化失败：" + parser, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        journal = {};
        steps.failures = {{c.step, [m = c.message] { throw core::EClientHint(m); }}};
        EXPECT_EQ(Run().Outcome, StartupOutcome::Ended);
        EXPECT_TRUE(journal.Has(c.box));
        EXPECT_EQ(journal.Has("step:DeleteConfigFile"), c.deleted);
        EXPECT_TRUE(journal.Has("terminate"));
        EXPECT_TRUE(journal.Has("splash:hide"));
        EXPECT_FALSE(journal.Has("step:CheckForUpdate"));
        EXPECT_EQ(std::count(journal.events.begin(), journal.events.end(), "step:ConfigureLogging"),
                  2)
            << "logging is configured again";
    }
}

TEST_F(StartupTest, AutoSynchOffIsSwitchedOnAndJinUnitSetsTheWeightText)
{
    steps.autoSynch = false;
    steps.jinUnit = 1;
    Run();
    EXPECT_TRUE(journal.Has("step:SwitchOnAutoSynch"));
    EXPECT_EQ(values.WeightUnit, "500g");
}

TEST_F(StartupTest, UpdateCheckFailureWarnsAndGoesOnButAFailedStartEnds)
{
    values.ServiceHotline = "400-000-0000";
    steps.failures = {{"CheckForUpdate", [] { throw std::runtime_error("timeout"); }}};
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ran);
    EXPECT_TRUE(journal.Has("box:提示|warning|top|自动更新检测失败：timeout\r\n"
                            "【确定】后系统可继续运行，若再次发生请联系 400-000-0000”"));

    journal = {};
    steps.failures = {{"SwapUpdatedClient", [] { throw core::Exception("locked"); }}};
    steps.updateOffered = true;
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ended);
    EXPECT_TRUE(journal.Has("box:提示|warning|top|自动更新失败：locked"));
    EXPECT_FALSE(journal.Has("step:CheckAndRepairDatabase"));
}

TEST_F(StartupTest, OfferedUpdateWithoutUpdateClientGoesOnAndWithOneHandsOver)
{
    steps.updateOffered = true;
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ran);
    journal = {};
    process.files = {"AutoUpdateClient.exe"};
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ended);
    EXPECT_TRUE(journal.Has("start:AutoUpdateClient.exe /opt/till/FrontTill"));
    EXPECT_FALSE(journal.Has("step:CheckAndRepairDatabase"));
}

TEST_F(StartupTest, SiblingUpdaterOnlyForBrambleChannels)
{
    steps.channel = "STABLE";
    Run();
    EXPECT_FALSE(journal.Has("step:DownloadUpdaterPackage"));

    journal = {};
    steps.channel = "BRAMBLE-1";
    Run();
    EXPECT_TRUE(journal.Has("step:DownloadUpdaterPackage")) << "the updater's files are absent";
    EXPECT_TRUE(journal.Has("step:CheckForUpdate"));

    journal = {};
    process.files = {
        "Nimbus/uconfig.ini", "Nimbus/updater.exe", "Nimbus/api-ms-win-core-console-l1-1-0.dll"};
    TStartup startup(steps, splash, boxes, process, values);
    startup.Run({"handed-over"});
    EXPECT_TRUE(startup.UpdaterHandled());
    EXPECT_TRUE(journal.Has("step:RestoreUpdaterBackup"));
    EXPECT_FALSE(journal.Has("step:CheckForUpdate"));

    journal = {};
    steps.needClientUpdate = true;
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ended);
    EXPECT_TRUE(journal.Has("delete:property_windows.json"));
    EXPECT_TRUE(journal.Has("start:Nimbus/updater.exe /opt/till/FrontTill"));
}

// The updaters are Windows programs: this till's process control never starts them, so an
// offered update leaves one WARN line and start-up goes on to the login.
TEST_F(StartupTest, AnUpdaterThatCannotStartLetsStartUpGoOnToTheLogin)
{
    testsupport::TempDir dir;
    for (const char *file : {"Nimbus/uconfig.ini", "Nimbus/updater.exe", "Nimbus/api-ms-win-core-console-l1-1-0.dll"}) {
        std::filesystem::create_directories((dir / file).parent_path());
        std::ofstream(dir / file) << "x";
    }
    TPosixProcessControl control(config::AppPaths(dir.Path()));
    steps.channel = "BRAMBLE-1";
    steps.needClientUpdate = true;
    testsupport::LogCapture logs;
    TStartup startup(steps, splash, boxes, control, values);
    const StartupResult result = startup.Run({});
    EXPECT_EQ(result.Outcome, StartupOutcome::Ran);
    EXPECT_TRUE(journal.Has("step:ShowLoginDialog"));
    EXPECT_FALSE(control.Terminated());
    EXPECT_EQ(logs.Count("[ WARN]"), 1u) << logs.Text();
    EXPECT_TRUE(logs.Contains("无法启动 Nimbus/updater.exe"));
}

TEST_F(StartupTest, DatabaseFailureTriesTheServiceAndEnds)
{
    values.ServiceHotline = "400";
    steps.failures = {{"OpenLocalDatabase", [] { throw core::Exception("I/O error"); }}};
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ended);
    EXPECT_LT(journal.IndexOf("splash:hide"), journal.IndexOf("step:StartDatabaseServiceScript"));
    EXPECT_TRUE(journal.Has("wait:3000"));
    EXPECT_TRUE(journal.Has("box:提示|info|top|数据库无法正常使用，系统已尝试重启服务，请退出后再次"
                            "启动核实，如仍存在问题，请联系管理员或咨询客户热线400！"));
    EXPECT_LT(journal.IndexOf("step:CloseMainWindow"), journal.IndexOf("terminate"));
    EXPECT_FALSE(journal.Has("step:CheckServerAtStartup"));
}

TEST_F(StartupTest, ServerCheckResults)
{
    steps.serverCheck = 2;
    steps.recognition = {true, "PellowAI", 1, 0};
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ran);
    EXPECT_FALSE(journal.Has("step:SyncData"));
    EXPECT_FALSE(journal.Has("step:UpgradeWmAceData"));
    EXPECT_TRUE(journal.Has("step:ShowLoginDialog"));

    journal = {};
    steps.serverCheck = -1;
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ran);
    EXPECT_FALSE(journal.Has("step:SyncData"));

    journal = {};
    steps.serverCheck = -2;
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ended);
    EXPECT_TRUE(journal.Has("box:提示|info|top|当前电脑时间和实际时间不一致，请调整电脑时间！"));
    EXPECT_FALSE(journal.Has("step:LookUpTerminal"));
}

TEST_F(StartupTest, DatabaseClientVersionGate)
{
    steps.clientVersion = "WI-V2.5.0.26074";
    steps.fbFlag = true;
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ran) << "no FB.exe beside the program";
    journal = {};
    process.files = {"FB.exe"};
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ended);
    EXPECT_TRUE(journal.Has("start:FB.exe /opt/till/FrontTill"));
    journal = {};
    steps.clientVersion = "";
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ran);
}

TEST_F(StartupTest, AnyOtherFailureEndsWithTheGeneralText)
{
    steps.failures = {{"LookUpTerminal", [] { throw core::EROException("token refused"); }}};
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ended);
    EXPECT_TRUE(journal.Has("box:错误|error|top|门店终端应用程序启动失败：token refused"));
    EXPECT_FALSE(journal.Has("step:ShowLoginDialog"));
    EXPECT_TRUE(journal.Has("splash:hide"));
}

TEST_F(StartupTest, PluggedStepsRunAfterTheDatabaseInOrderUnderTheGeneralGuard)
{
    databaseSteps = {[this] { journal.Add("plugged:first"); },
                     [this] { journal.Add("plugged:second"); }};
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ran);
    EXPECT_LT(journal.IndexOf("step:OpenLocalDatabase"), journal.IndexOf("plugged:first"));
    EXPECT_LT(journal.IndexOf("plugged:first"), journal.IndexOf("plugged:second"));
    EXPECT_LT(journal.IndexOf("plugged:second"), journal.IndexOf("step:CheckServerAtStartup"));

    journal = {};
    databaseSteps = {[] { throw core::Exception("结算日志无法恢复"); }};
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ended);
    EXPECT_TRUE(journal.Has("box:错误|error|top|门店终端应用程序启动失败：结算日志无法恢复"));
    EXPECT_FALSE(journal.Has("step:CheckServerAtStartup"));
}

TEST_F(StartupTest, UsageStatsAndRecognitionNeverStopTheTill)
{
    steps.usageExcluded = true;
    Run();
    EXPECT_FALSE(journal.Has("step:LoadUsageStatsLibrary"));

    journal = {};
    steps.usageExcluded = false;
    steps.recognition = {true, "PellowAI", 0, 0};
    steps.failures = {{"LoadUsageStatsLibrary", [] { throw std::runtime_error("x"); }},
                      {"DownloadWmAiGreyBundle", [] { throw std::runtime_error("y"); }}};
    EXPECT_EQ(Run().Outcome, StartupOutcome::Ran);
    EXPECT_TRUE(journal.Has("step:ShowLoginDialog"));
}

TEST_F(StartupTest, WithTheLoginWindowFirstTheDatabaseAndTheServerAreCheckedBehindIt)
{
    steps.loginFirst = true;
    steps.recognition = {true, "PellowAI", 1, 0};
    const StartupResult result = Run({"12345"});
    EXPECT_EQ(result.Outcome, StartupOutcome::Ran);
    // nothing touches the database before the window shows, and the login waits for its check
    EXPECT_THAT(Steps(), ::testing::ElementsAreArray(Joined({kConfigurationSteps,
                                                             {"CreateMainWindow", "ChooseScreenClass",
                                                              "ShowLoginDialogOver", "CheckAndRepairDatabase"},
                                                             kDatabaseAndServerSteps,
                                                             {"ShowLoginDialog"},
                                                             kRunningSteps})));
    EXPECT_LT(journal.IndexOf("splash:hide"), journal.IndexOf("step:ShowLoginDialogOver"));
    EXPECT_EQ(steps.usageArgs.DeviceId, "72C7E4D1ED6F70C706D2BC24D0F1CCD6");
}

TEST_F(StartupTest, AStartThatEndsBehindTheLoginWindowEndsWithItsMessageAndNoLogin)
{
    struct TCase
    {
        const char *name;
        std::function<void(ScriptedSteps &)> arrange;
        const char *box;
    };
    const std::vector<TCase> cases{
        {"the database cannot be opened",
         [](ScriptedSteps &s) { s.failures = {{"OpenLocalDatabase", [] { throw core::Exception("I/O error"); }}}; },
         "box:提示|info|top|数据库无法正常使用，系统已尝试重启服务，请退出后再次启动核实，如仍存在问题，请联系管理员或"
         "咨询客户热线400！"},
        {"the clock differs", [](ScriptedSteps &s) { s.serverCheck = -2; },
         "box:提示|info|top|当前电脑时间和实际时间不一致，请调整电脑时间！"},
        {"another failure",
         [](ScriptedSteps &s) { s.failures = {{"LookUpTerminal", [] { throw core::EROException("token refused"); }}}; },
         "box:错误|error|top|门店终端应用程序启动失败：token refused"},
    };
    values.ServiceHotline = "400";
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        journal = {};
        steps.failures.clear();
        steps.serverCheck = 1;
        steps.loginFirst = true;
        c.arrange(steps);
        EXPECT_EQ(Run().Outcome, StartupOutcome::Ended);
        EXPECT_TRUE(journal.Has(c.box));
        EXPECT_TRUE(journal.Has("terminate"));
        // the window closes: no login, and no cancel of one
        EXPECT_FALSE(journal.Has("step:ShowLoginDialog"));
        EXPECT_FALSE(journal.Has("exit:0"));
        EXPECT_FALSE(journal.Has("step:MarkRunning"));
    }
}

TEST_F(StartupTest, CancelledLoginEndsAtOnceWithoutTheRunningMark)
{
    steps.loginOk = false;
    const StartupResult result = Run();
    EXPECT_EQ(result.Outcome, StartupOutcome::LoginCancelled);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(journal.Has("exit:0"));
    EXPECT_FALSE(journal.Has("step:MarkRunning"));
    EXPECT_FALSE(journal.Has("step:StartAfterLogin"));
}

} // namespace
} // namespace shell
