// The real program, started as a child process in a folder of its own.
#include "core/AtomicFile.h"
#include "core/Base64.h"
#include "core/Gbk.h"
#include "fakecenter/TenantServerProcess.h"
#include "localdb/AutoCommit.h"
#include "localdb/FbDatabase.h"
#include "localdb/retail/PosMachineFBDao.h"
#include "platform/MachineIdentity.h"
#include "platform/SingleInstance.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// What one run of the program left behind. An exitCode of -1 means that the command could not be
// started or did not end normally; output holds standard output and standard error together.
struct RunResult
{
    int exitCode = -1;
    std::string output;
};

// Gives a test its own home folder and its own lock folder, so neither files nor the
// single-instance lock are shared with another test or an installed till. Within one test the
// folders stay, and several tests depend on that: a second RunTill finds the configuration,
// database and log of the first.
class ProgramStartTest : public ::testing::Test
{
protected:
    //! `environment`: more "NAME=value" words for the program's environment.
    RunResult RunTill(const std::string &environment = {})
    {
        // The assignments stand in front of the program's name, so the shell sets them for that
        // command and the test process keeps its own environment. Standard error is merged in
        // because the tests search one text for the program's messages.
        const std::string command = environment + " FRONTTILL_HOME='" + home.Path().string()
                                    + "' XDG_RUNTIME_DIR='" + locks.Path().string()
                                    + "' '" + testsupport::InBuild(FRONTTILL_BIN) + "' 2>&1";
        RunResult result;
        FILE *pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return result;
        char buffer[4096];
        // Reads until the pipe is closed, so RunTill returns after the program has ended and its
        // files can be examined. The length n is passed on because the buffer has no terminating
        // zero.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            result.output.append(buffer, n);
        const int status = ::pclose(pipe);
        // The status from pclose is an encoded wait status, not the exit code itself. The code is
        // taken out of it after a normal end; otherwise -1 is reported.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
    std::filesystem::path ConfigXml() const { return home / "Config.xml"; }
    //! The centre and the retail server of Config.xml become the tenant server on the port,
    //! over plain HTTP. False when Config.xml does not hold the default addresses.
    bool PointAtTenantServer(int port);

    testsupport::TempDir home;
    testsupport::TempDir locks;
};

// The test process itself plays the first instance: it takes the lock under the folder and name
// the program uses, then starts the program against it.
TEST_F(ProgramStartTest, SecondInstanceIsRefusedWhileTheFirstRuns)
{
    platform::SingleInstance first(locks.Path(), "pos");
    ASSERT_TRUE(first.IsFirst());
    const RunResult second = RunTill();
    // A refused start also ends with 0, so the warning text, not the exit code, tells the refusal
    // from an ordinary run.
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.output.find("警告: 当前程序进程已存在，请先重启电脑，再打开收银程序！"),
              std::string::npos)
        << second.output;
    EXPECT_FALSE(std::filesystem::exists(ConfigXml())) << "the second instance did nothing";
    // The lock belongs to a name within the folder: "pos" is still held by first, yet "pos2" can
    // be taken.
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
    // A missing log becomes an empty text, which fails the match below and does not break the test
    // by reading an empty optional.
    const std::string log = core::ReadWholeFile(home / "Logs" / "FrontTill.log").value_or("");
    // The pattern wants milliseconds after a third colon and a space before INFO, as in
    // "2024-03-01 09:00:00:123 [ INFO] " followed by the message.
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \[ INFO\] 读取配置文件\.\.\.)")))
        << log;
}

// The first run must remove the malformed file, since otherwise the next start would stop at the
// same place. The second run then finds no file and writes a new one.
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

// Unlike a malformed Config.xml, a malformed PosConfig.xml is left byte for byte as it was. The
// home folder began without a Config.xml, so finding one shows that this run wrote it although the
// start failed.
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

// Well-formed XML with a value of the wrong type is treated differently from broken XML: the start
// fails, but the file is kept unchanged.
TEST_F(ProgramStartTest, WrongValueEndsButKeepsTheFileAndAutoSynchIsSwitchedOn)
{
    // The bytes must agree with the GBK encoding named in the header. This text is plain ASCII,
    // which is the same in GBK, so the literal further down is written without conversion.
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
    // The file went in with AutoSynch="0", so finding "1" shows that the start changed the setting
    // and saved it.
    EXPECT_NE(core::ReadWholeFile(ConfigXml())->find("AutoSynch=\"1\""), std::string::npos);
}

// Two starts on one home folder: the first creates the database, the store key and the install
// identifier, the second must reuse them.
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
    // Cuts out the whole "name=value" text up to the line end. On a last line without a newline,
    // find returns npos and substr stops at the end of the text.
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
    // Searching for name and value together means that a key made anew on the second start would
    // fail here.
    EXPECT_NE(again.find(key), std::string::npos) << "the key is made once and kept";
    EXPECT_NE(again.find(installId), std::string::npos) << "the identifier is made once";
    const std::string log = core::ReadWholeFile(home / "Logs" / "FrontTill.log").value_or("");
    // The 19 characters of "DbPasswordStoreKey=" are cut off, so the search is for the value alone
    // and a log line that merely mentions the name does no harm.
    EXPECT_EQ(log.find(key.substr(std::string("DbPasswordStoreKey=").size())), std::string::npos)
        << "the key never reaches the log";
    // the database check: nothing to check on the first start, the validation on the second,
    // both before the database opens
    const std::size_t firstCheck = firstLog.find("开始检测数据库...");
    ASSERT_NE(firstCheck, std::string::npos) << firstLog;
    // The comparison also proves that the first message is there: a failed find gives npos, the
    // largest possible position, which is less than nothing.
    EXPECT_LT(firstLog.find("数据库不存在", firstCheck), firstLog.find("完成检测数据库...", firstCheck));
    // The log is appended to, so the text of the first run is the beginning of the longer log.
    // Starting at its length skips that part and finds the check of the second start.
    const std::size_t secondCheck = log.find("开始检测数据库...", firstLog.size());
    ASSERT_NE(secondCheck, std::string::npos) << log;
    EXPECT_LT(log.find("FB NO ERROR: ", secondCheck), log.find("完成检测数据库...", secondCheck))
        << log;
    EXPECT_NE(core::ReadWholeFile(home / "FBRepair.ini").value_or("").find("AutoBak=0"),
              std::string::npos);
}

// The HTTP client library and Qt Multimedia (with the two dozen libraries each brings) are opened
// at the first request or sound, not at the start: a start to the login makes neither. The
// dynamic loader's own account of the files it loaded (LD_DEBUG=files) says which it mapped.
TEST_F(ProgramStartTest, TheStartToTheLoginLoadsNeitherTheHttpNorTheMediaLibraries)
{
    core::WriteFileAtomically(home / "TillSettings.ini", "TillBookCode=1001\nTillBranchNum=3\n");
    // This untraced run creates the database and settings, so the traced run below is an ordinary
    // start of a till already set up.
    const RunResult first = RunTill();
    ASSERT_EQ(first.exitCode, 0) << first.output;
    testsupport::TempDir trace;
    // The loader adds the process number to the given file name and may write several files, one
    // per process. They go to a folder of their own, and the loop below joins them all.
    const RunResult warm = RunTill("LD_DEBUG=files LD_DEBUG_OUTPUT='" + (trace / "ld").string() + "'");
    ASSERT_EQ(warm.exitCode, 0) << warm.output;
    EXPECT_NE(core::ReadWholeFile(home / "Logs" / "FrontTill.log").value_or("").rfind("用户退出系统"),
              std::string::npos);
    std::string loaded;
    for (const auto &entry : std::filesystem::directory_iterator(trace.Path()))
        loaded += core::ReadWholeFile(entry.path()).value_or("");
    // Guards the negative checks that follow: with an empty trace they would all pass without
    // proving anything. The widgets library is one the program must load.
    ASSERT_NE(loaded.find("file=libQt6Widgets.so.6"), std::string::npos)
        << "the loader's account names what it loaded";
    for (const char *library : {"libcurl.so.4", "libQt6Multimedia.so.6", "libQt6MultimediaWidgets.so.6",
                                "libFrontTillMedia.so", "libpulse.so.0"})
        EXPECT_EQ(loaded.find(library), std::string::npos)
            << library << " was loaded by the start";
}

// With no TillSettings.ini written beforehand the tenant code is missing. The program must name
// the missing key and leave no .FDB file in the home folder.
TEST_F(ProgramStartTest, AnUnregisteredTillSaysWhatIsMissingAndMakesNoDatabase)
{
    const RunResult run = RunTill();
    EXPECT_NE(run.output.find("门店终端尚未登记租户编码(TillBookCode)"), std::string::npos)
        << run.output;
    for (const auto &entry : std::filesystem::directory_iterator(home.Path()))
        EXPECT_NE(entry.path().extension(), ".FDB") << entry.path();
}

using fakecenter::Accepts;
using fakecenter::FreePort;

// Replaces the first occurrence and returns the text unchanged when there is none. The text is
// taken by value, so the caller's string is untouched until the result is assigned.
std::string Replaced(std::string text, const std::string &from, const std::string &to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Needs a Config.xml written by an earlier start. Without one the text is empty, no replacement
// takes effect, and the result is false with nothing written.
bool ProgramStartTest::PointAtTenantServer(int port)
{
    std::string config = core::ReadWholeFile(ConfigXml()).value_or("");
    const std::string at = std::to_string(port);
    config = Replaced(config, "TargetUrl=\"http://localhost:30000/Bin\"",
                      "TargetUrl=\"http://127.0.0.1:" + at + "/Bin\"");
    config = Replaced(config, "PayPort=\"80\"", "PayPort=\"" + at + "\"");
    config = Replaced(config, "KivRetailIp=\"\"", "KivRetailIp=\"127.0.0.1:" + at + "\"");
    // The closing quote makes this match the KivRetailIp value; in TargetUrl the port is followed
    // by /Bin. The check stands before both writes, so a false result leaves the files as they
    // were.
    if (config.find("127.0.0.1:" + at + "\"") == std::string::npos)
        return false;
    core::WriteFileAtomically(ConfigXml(), config);
    std::string settings = core::ReadWholeFile(home / "TillSettings.ini").value_or("");
    // Appended to what is there, so the registration lines survive. The existing text must end in
    // a newline, or the new key would run into the last line.
    core::WriteFileAtomically(home / "TillSettings.ini", settings + "TillCentreHttps=0\n");
    return true;
}

// The first start creates configuration and database, then the test enters this PC as a machine in
// the database and in the server's data. The second start can then recognise itself, fetch a token
// and run the daily download.
TEST_F(ProgramStartTest, ASeededTillFetchesItsTokenFromTheTenantServerAndKeepsItEncoded)
{
    core::WriteFileAtomically(home / "TillSettings.ini", "TillBookCode=1001\nTillBranchNum=3\n");
    const RunResult first = RunTill();
    ASSERT_EQ(first.exitCode, 0) << first.output;

    // This PC becomes machine 2 of the book, in the till's database and at the tenant server.
    const std::string terminal = platform::MachineId();
    {
        // The session lives in an inner block so that its connection is closed before the program
        // opens the same database file.
        soci::session session(soci::firebird,
                              localdb::FirebirdConnectString(
                                  (home / "SHOPDATA_1001.FDB").string(), "SYSDBA", "masterkey"));
        model::TPosMachine machine;
        machine.SystemBookCode = "1001";
        machine.BranchNum = 3;
        machine.PosMachineNum = 2;
        machine.PosMachineName = "收银机2";
        // Must equal the identifier of this PC, and the same value goes into posMachines.json
        // below: it ties the stored machine, the server's machine and the running program
        // together.
        machine.PosMachineTerminalId = terminal;
        machine.PosMachineSequence = 2;
        machine.PosMachineEnabled = true;
        machine.StorehouseNum = 4;
        localdb::TPosMachineFBDao(session, "Firebird").Save(machine);
        // a shift of an earlier day, closed and sent: the till numbers on from its own keys,
        // so the download asks the servers for none (this tenant has no member centre)
        session << "INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', '测试')";
        session << "INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
                   "branch_actived, branch_rdc) VALUES ('1001', 3, 'B3', '三店', -1, 0)";
        // In the flag columns -1 means yes and 0 means no: the shift is closed and synchronised,
        // with nothing to carry.
        session << "INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, "
                   "shift_table_bizday, shift_table_biz_date, shift_table_start, "
                   "shift_table_user_num, shift_table_user_code, shift_table_user_name, "
                   "shift_table_closed, shift_table_synchronized, shift_table_need_carry, "
                   "shift_table_carried, shift_table_terminal_id) VALUES ('1001', 3, 1, "
                   "'20240101', '2024-01-01', '2024-01-01 08:00:00', 1, 'U1', '收银员', -1, -1, "
                   "0, 0, '"
                       + terminal + "')";
        localdb::FinishAutoStatement(session, true);
    }
    testsupport::TempDir data;
    // The stream is a temporary that is destroyed at the end of the statement, so the file is
    // complete and closed before the server process reads the folder.
    std::ofstream(data / "posMachines.json")
        << R"([{"systemBookCode":"1001","branchNum":3,"posMachineNum":2,"posMachineName":"POS2",)"
        << R"("storehouseNum":4,"posMachineSequence":2,"posMachineTerminalId":")" << terminal
        << R"("}])";
    // the master data of the first download of the day: the tenant and its branch
    std::ofstream(data / "systemBook.json") << R"({"systemBookCode":"1001","bookName":"测试"})";
    std::ofstream(data / "branchs.json")
        << R"([{"systemBookCode":"1001","branchNum":3,"branchCode":"B3","branchName":"三店",)"
        << R"("branchActived":true}])";
    const int port = FreePort();
    // Stays in scope to the end of the test, so the server object outlives the second run.
    const fakecenter::TTenantServerProcess server(testsupport::InBuild(FAKECENTER_BIN), "1001", data.Path(), port);
    // Waits for the server to take connections, so a slow or failed server start is reported here
    // and not as a puzzling failure of the till.
    ASSERT_TRUE(Accepts(port)) << "the tenant server did not start";

    ASSERT_TRUE(PointAtTenantServer(port));

    const RunResult second = RunTill();
    EXPECT_EQ(second.exitCode, 0) << second.output;
    const std::string log = core::ReadWholeFile(home / "Logs" / "FrontTill.log").value_or("");
    EXPECT_NE(log.find("用户退出系统"), std::string::npos) << log;
    // First and last position are equal when the message does not occur a second time. The log
    // spans both runs, so a repeat by the second start would move the last position.
    EXPECT_EQ(log.find("服务器检测结果[-1]"), log.rfind("服务器检测结果[-1]"))
        << "only the first start found no machine";

    // The token expected from the tenant server: for a terminal named ABC it would be
    // "tk-1001-ABC-1". The database must hold its Base64 form, while the plain form must appear in
    // neither the log nor the output.
    const std::string token = "tk-1001-" + terminal + "-1";
    // Opened after the second run has ended, so it reads what the program left in the database.
    soci::session session(soci::firebird,
                          localdb::FirebirdConnectString(
                              (home / "SHOPDATA_1001.FDB").string(), "SYSDBA", "masterkey"));
    const auto stored = localdb::TPosMachineFBDao(session, "Firebird").Read("1001", 3, 2);
    int downloads = 0;
    session << "SELECT COUNT(*) FROM synch_log WHERE synch_log_summary = '本地分店基础资料下载'",
        soci::into(downloads);
    localdb::FinishAutoStatement(session, true);
    EXPECT_NE(log.find("基础资料备份完毕"), std::string::npos) << "the daily download ran";
    EXPECT_EQ(downloads, 1) << log;
    // Stops the test when the machine row was not found, because the next check reads through the
    // pointer.
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->PosMachineToken, core::Base64EncodeStr(token)) << log;
    EXPECT_EQ(log.find(token), std::string::npos) << "the token never reaches the log";
    EXPECT_EQ(second.output.find(token), std::string::npos);
}

// Here the server is ready before the registered till starts for the first time, so the database
// is created in the same run that goes on to the login.
TEST_F(ProgramStartTest, AFreshTillCopiesTheTemplateBesideTheProgramAndReachesTheLogin)
{
    // An unregistered start writes the configuration and makes no database.
    RunTill();
    ASSERT_TRUE(std::filesystem::exists(ConfigXml()));
    const std::filesystem::path database = home / "SHOPDATA_1001.FDB";
    // Proves that the database examined at the end was created by the second run and not by the
    // unregistered one.
    ASSERT_FALSE(std::filesystem::exists(database));

    testsupport::TempDir data;
    std::ofstream(data / "posMachines.json")
        << R"([{"systemBookCode":"1001","branchNum":3,"posMachineNum":2,"posMachineName":"POS2",)"
        << R"("storehouseNum":4,"posMachineSequence":2,"posMachineTerminalId":")"
        << platform::MachineId() << R"("}])";
    const int port = FreePort();
    const fakecenter::TTenantServerProcess server(testsupport::InBuild(FAKECENTER_BIN), "1001", data.Path(), port);
    ASSERT_TRUE(Accepts(port)) << "the tenant server did not start";
    // Must come before PointAtTenantServer, which appends its own line to this file; written
    // afterwards, it would wipe out the plain HTTP setting.
    core::WriteFileAtomically(home / "TillSettings.ini", "TillBookCode=1001\nTillBranchNum=3\n");
    ASSERT_TRUE(PointAtTenantServer(port));

    const RunResult run = RunTill();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string log = core::ReadWholeFile(home / "Logs" / "FrontTill.log").value_or("");
    // The template is looked for in the folder of the built program, not in the home folder, so
    // the build must place it there.
    const std::filesystem::path templatePath =
        std::filesystem::path(testsupport::InBuild(FRONTTILL_BIN)).parent_path() / "FrontTill.template.fdb";
    EXPECT_NE(log.find("已由数据库模板创建数据库: " + templatePath.string()), std::string::npos)
        << log;
    EXPECT_EQ(log.find("[ExecuteSQL]"), std::string::npos) << "no upgrade statement ran";
    EXPECT_EQ(log.find("数据库补丁"), std::string::npos);
    EXPECT_NE(log.find("开始检测服务器"), std::string::npos) << log;
    EXPECT_NE(log.find("用户退出系统"), std::string::npos) << log;
    // The mask strips everything but the permission bits. What remains must be exactly read and
    // write for the owner (0600), whatever mode the template file has.
    EXPECT_EQ(std::filesystem::status(database).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    soci::session session(soci::firebird, localdb::FirebirdConnectString(database.string(),
                                                                         "SYSDBA", "masterkey"));
    int steps = 0;
    session << "SELECT COUNT(*) FROM batch_sql_log", soci::into(steps);
    // The rows come with the template, since the log above shows that no upgrade statement ran.
    // The number must follow the template when the steps recorded in it change.
    EXPECT_EQ(steps, 191);
}

} // namespace
