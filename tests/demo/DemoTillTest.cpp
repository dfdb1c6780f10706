// The demo till end to end as far as the program's window: a folder brought to the demo as the
// run command does it (the identity, plain HTTP, LPT1 to a file, Config.xml pointed at the
// centre by tillconfig), fakecenter --demo on a free loopback port, and the real program
// started offscreen. Its first start downloads the demo tenant into a fresh database and shows
// the login; the test ends the program by its process id, then the centre.
#include "core/AtomicFile.h"
#include "fakecenter/TenantServerProcess.h"
#include "localdb/AutoCommit.h"
#include "localdb/FbDatabase.h"
#include "localdb/retail/PosMachineFBDao.h"
#include "platform/MachineIdentity.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

#include <chrono>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

//! A child process started with its environment, ended (SIGTERM, then SIGKILL) with the object.
class Child
{
public:
    Child(std::vector<std::string> args, std::vector<std::string> env, const std::filesystem::path &output)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            for (const std::string &e : env)
                ::putenv(const_cast<char *>(e.c_str()));
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            std::vector<char *> argv;
            for (std::string &a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Child() { Stop(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool Running()
    {
        if (m_pid <= 0)
            return false;
        if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        return true;
    }
    void Stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &m_status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_status = 0;
};

std::string Read(const std::filesystem::path &file)
{
    return core::ReadWholeFile(file).value_or("");
}

long long Count(soci::session &session, const std::string &sql)
{
    long long n = 0;
    session << sql, soci::into(n);
    return n;
}

//! The program run to its end in the folder, offscreen; its exit code.
int RunTill(const std::filesystem::path &home, const std::filesystem::path &locks)
{
    const std::string command = "FRONTTILL_HOME='" + home.string() + "' XDG_RUNTIME_DIR='" + locks.string()
                                + "' QT_QPA_PLATFORM=offscreen '" + testsupport::InBuild(FRONTTILL_BIN) + "' >>'" + (home / "till.out").string()
                                + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DemoTill, AFolderBroughtToTheDemoStartsAgainstTheDemoCentreAndGetsItsTenant)
{
    testsupport::TempDir home;
    testsupport::TempDir locks;
    const int port = fakecenter::FreePort();
    core::WriteFileAtomically(home / "TillSettings.ini",
                              "TillBookCode=1001\nTillBranchNum=1\nTillSigningKey=5a0c3e1f7b9d2846a1c3e5f7092b4d6f\n"
                              "TillCentreHttps=0\nPorts.LPT1="
                                  + (home / "receipts.prn").string() + "\n");
    const std::string tillconfig =
        "'" + testsupport::InBuild(TILLCONFIG_BIN) + "' '" + home.Path().string() + "' " + std::to_string(port) + " >/dev/null";
    ASSERT_EQ(std::system(tillconfig.c_str()), 0);
    const std::string config = Read(home / "Config.xml");
    EXPECT_NE(config.find("127.0.0.1:" + std::to_string(port) + "/meadow-pos-gateway"), std::string::npos) << config;
    // A folder of an earlier run is brought to the demo again, idempotently.
    ASSERT_EQ(std::system(tillconfig.c_str()), 0);
    EXPECT_EQ(Read(home / "Config.xml"), config);

    const std::filesystem::path journal = home / "fakecenter-journal.log";
    Child centre({testsupport::InBuild(FAKECENTER_BIN), "--demo", "--port", std::to_string(port), "--journal", journal.string()}, {},
                 home / "fakecenter.out");
    for (int i = 0; i < 200 && !fakecenter::Accepts(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fakecenter::Accepts(port)) << Read(home / "fakecenter.out");

    // The first start makes the database and reaches the login (offscreen it is not shown).
    const std::filesystem::path log = home / "Logs" / "FrontTill.log";
    EXPECT_EQ(RunTill(home.Path(), locks.Path()), 0) << Read(home / "till.out");
    EXPECT_NE(Read(log).find("无屏幕的会话不显示登录窗口"), std::string::npos) << Read(log);
    const std::filesystem::path database = home / "SHOPDATA_1001.FDB";
    ASSERT_TRUE(std::filesystem::exists(database));

    // This PC registered as the demo's machine 1 (as the download key would bring it), the
    // next start downloads the demo tenant before the login.
    {
        soci::session session(soci::firebird, localdb::FirebirdConnectString(database.string(), "SYSDBA", "masterkey"));
        model::TPosMachine machine;
        machine.SystemBookCode = "1001";
        machine.BranchNum = 1;
        machine.PosMachineNum = 1;
        machine.PosMachineName = "收银机1";
        machine.PosMachineTerminalId = platform::MachineId();
        machine.PosMachineSequence = 1;
        machine.PosMachineEnabled = true;
        machine.StorehouseNum = 1;
        localdb::TPosMachineFBDao(session, "Firebird").Save(machine);
        localdb::FinishAutoStatement(session, true);
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RunTill(home.Path(), locks.Path()), 0) << Read(home / "till.out");
    std::cout << "start with the first download of the demo tenant: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
              << " ms" << std::endl;
    centre.Stop();
    const std::string text = Read(log);
    EXPECT_NE(text.find("基础资料备份完毕"), std::string::npos) << text;
    EXPECT_EQ(Read(home / "fakecenter.out").find("method not found"), std::string::npos)
        << Read(home / "fakecenter.out");

    soci::session session(soci::firebird, localdb::FirebirdConnectString(database.string(), "SYSDBA", "masterkey"));
    // 300 items of the categories, the kit and the two items made by assemble/split
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM pos_item WHERE system_book_code = '1001'"), 303);
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM app_user WHERE system_book_code = '1001'"), 3);
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM branch WHERE branch_name = '演示门店'"), 1);
    // The demo's promotions and touch layout come down with the rest.
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM policy_promotion"), 4);
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM policy_promotion_detail"), 4);
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM policy_promotion_quantity"), 1);
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM policy_promotion_money"), 1);
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM branch_resource WHERE branch_resource_name = '触摸屏界面布局'"), 1);
    // The two item labels with their links to items, for the tenant and for the branch.
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM item_label WHERE system_book_code = '1001'"), 2);
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM item_label WHERE item_label_name = '热卖'"), 1);
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM item_label_item"), 5);
    EXPECT_GT(Count(session, "SELECT COUNT(*) FROM item_label_branch_item WHERE branch_num = 1"), 0);
    localdb::FinishAutoStatement(session, true);
}

} // namespace
