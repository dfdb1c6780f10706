// The real program, started as a child process in a folder of its own.
#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "platform/SingleInstance.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult
{
    int exitCode = -1;
    std::string output;
};

class ProgramStartTest : public ::testing::Test
{
protected:
    RunResult RunTill()
    {
        const std::string command = "FRONTTILL_HOME='" + home.Path().string()
                                    + "' XDG_RUNTIME_DIR='" + locks.Path().string()
                                    + "' '" FRONTTILL_BIN "' 2>&1";
        RunResult result;
        FILE *pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return result;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            result.output.append(buffer, n);
        const int status = ::pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
    std::filesystem::path ConfigXml() const { return home / "Config.xml"; }

    testsupport::TempDir home;
    testsupport::TempDir locks;
};

TEST_F(ProgramStartTest, SecondInstanceIsRefusedWhileTheFirstRuns)
{
    platform::SingleInstance first(locks.Path(), "pos");
    ASSERT_TRUE(first.IsFirst());
    const RunResult second = RunTill();
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.output.find("警告: 当前程序进程已存在，请先重启电脑，再打开收银程序！"),
              std::string::npos)
        << second.output;
    EXPECT_FALSE(std::filesystem::exists(ConfigXml())) << "the second instance did nothing";
    platform::SingleInstance again(locks.Path(), "pos2");
    EXPECT_TRUE(again.IsFirst());
}

TEST_F(ProgramStartTest, FreshMachineWritesConfigAndLogsInThePattern)
{
    const RunResult run = RunTill();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(ConfigXml()));
    EXPECT_TRUE(std::filesystem::exists(home / "PosConfig.xml")) << "device settings beside it";
    EXPECT_TRUE(std::filesystem::exists(home / "ICCardConfig.xml"));
    const std::string log = core::ReadWholeFile(home / "Logs" / "FrontTill.log").value_or("");
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \[ INFO\] 读取配置文件\.\.\.)")))
        << log;
}

TEST_F(ProgramStartTest, UnreadableConfigIsDeletedAndTheNextStartGetsPastIt)
{
    core::WriteFileAtomically(ConfigXml(), "<Config><<");
    const RunResult broken = RunTill();
    EXPECT_EQ(broken.exitCode, 0);
    EXPECT_NE(
        broken.output.find("提示: 系统初始化失败 Error：配置文件(Config.xml)出错，请重新配置!"),
        std::string::npos)
        << broken.output;
    EXPECT_FALSE(std::filesystem::exists(ConfigXml()));

    const RunResult next = RunTill();
    EXPECT_EQ(next.output.find("系统初始化失败"), std::string::npos) << next.output;
    EXPECT_TRUE(std::filesystem::exists(ConfigXml()));
}

TEST_F(ProgramStartTest, UnreadableDeviceSettingsEndTheStartButCostNoConfigXml)
{
    core::WriteFileAtomically(home / "PosConfig.xml", "<PosConfig><<");
    const RunResult run = RunTill();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("提示: 系统初始化失败：配置文件(PosConfig.xml)出错，请重新配置!"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(std::filesystem::exists(ConfigXml()));
    EXPECT_EQ(core::ReadWholeFile(home / "PosConfig.xml"), "<PosConfig><<") << "left for repair";
}

TEST_F(ProgramStartTest, WrongValueEndsButKeepsTheFileAndAutoSynchIsSwitchedOn)
{
    const std::string wrong =
        core::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GBK\"?><Config>"
                        "<DBServer Path=\"\" AutoSynchMinutes=\"abc\"/></Config>");
    core::WriteFileAtomically(ConfigXml(), wrong);
    const RunResult run = RunTill();
    EXPECT_NE(run.output.find("系统初始化失败 Error："), std::string::npos) << run.output;
    EXPECT_EQ(core::ReadWholeFile(ConfigXml()), wrong);

    core::WriteFileAtomically(ConfigXml(),
                              "<?xml version=\"1.0\" encoding=\"GBK\"?><Config>"
                              "<DBServer Path=\"\" AutoSynch=\"0\"/></Config>");
    const RunResult fixed = RunTill();
    EXPECT_EQ(fixed.exitCode, 0);
    EXPECT_NE(core::ReadWholeFile(ConfigXml())->find("AutoSynch=\"1\""), std::string::npos);
}

TEST_F(ProgramStartTest, ARegisteredTillMakesItsDatabaseOnceAndOpensItAfterwards)
{
    core::WriteFileAtomically(home / "TillSettings.ini", "TillBookCode=1001\nTillBranchNum=3\n");
    const RunResult first = RunTill();
    EXPECT_EQ(first.exitCode, 0) << first.output;
    const std::filesystem::path database = home / "SHOPDATA_1001.FDB";
    ASSERT_TRUE(std::filesystem::exists(database)) << first.output;
    const auto settings = core::ReadWholeFile(home / "TillSettings.ini").value_or("");
    const std::size_t at = settings.find("DbPasswordStoreKey=");
    ASSERT_NE(at, std::string::npos) << "the password stores got their key";
    const std::string key = settings.substr(at, settings.find('\n', at) - at);
    const std::size_t install = settings.find("TillInstallId=");
    ASSERT_NE(install, std::string::npos) << "the installation got its identifier";
    const std::string installId = settings.substr(install, settings.find('\n', install) - install);
    // No POS machine of the book matches this PC yet: no synchronisation, on to the login,
    // whose cancel ends the program.
    const std::string firstLog = core::ReadWholeFile(home / "Logs" / "FrontTill.log").value_or("");
    EXPECT_NE(firstLog.find("开始检测服务器"), std::string::npos) << firstLog;
    EXPECT_NE(firstLog.find("用户退出系统"), std::string::npos) << firstLog;

    const RunResult second = RunTill();
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(second.output.find("数据库无法正常使用"), std::string::npos) << second.output;
    const auto again = core::ReadWholeFile(home / "TillSettings.ini").value_or("");
    EXPECT_NE(again.find(key), std::string::npos) << "the key is made once and kept";
    EXPECT_NE(again.find(installId), std::string::npos) << "the identifier is made once";
    const std::string log = core::ReadWholeFile(home / "Logs" / "FrontTill.log").value_or("");
    EXPECT_EQ(log.find(key.substr(std::string("DbPasswordStoreKey=").size())), std::string::npos)
        << "the key never reaches the log";
}

TEST_F(ProgramStartTest, AnUnregisteredTillSaysWhatIsMissingAndMakesNoDatabase)
{
    const RunResult run = RunTill();
    EXPECT_NE(run.output.find("门店终端尚未登记租户编码(TillBookCode)"), std::string::npos)
        << run.output;
    for (const auto &entry : std::filesystem::directory_iterator(home.Path()))
        EXPECT_NE(entry.path().extension(), ".FDB") << entry.path();
}

} // namespace
