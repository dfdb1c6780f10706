// The demo till end to end as far as the program's window: a folder brought to the demo as the
// run command does it (the identity, plain HTTP, LPT1 to a file, Config.xml pointed at the
// centre by tillconfig), fakecenter --demo on a free loopback port, and the real program
// started offscreen. Its first start downloads the demo tenant into a fresh database and shows
// the login; the test ends the program by its process id, then the centre.
#include "core/AtomicFile.h"
#include "fakecenter/TenantServerProcess.h"
#include "localdb/AutoCommit.h"
#include "localdb/FbDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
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

//! Waits up to `seconds` for the text in the file while the process runs.
bool WaitFor(const std::filesystem::path &file, const std::string &text, Child &process, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (Read(file).find(text) != std::string::npos)
            return true;
        if (!process.Running())
            return Read(file).find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

long long Count(soci::session &session, const std::string &sql)
{
    long long n = 0;
    session << sql, soci::into(n);
    return n;
}

TEST(DemoTill, AFreshFolderDownloadsTheDemoTenantAndReachesTheLogin)
{
    testsupport::TempDir home;
    testsupport::TempDir locks;
    const int port = fakecenter::FreePort();
    core::WriteFileAtomically(home / "TillSettings.ini",
                              "TillBookCode=1001\nTillBranchNum=1\nTillSigningKey=00112233445566778899aabbccddeeff\n"
                              "TillCentreHttps=0\nPorts.LPT1="
                                  + (home / "receipts.prn").string() + "\n");
    ASSERT_EQ(std::system((std::string("'") + TILLCONFIG_BIN + "' '" + home.Path().string() + "' "
                           + std::to_string(port) + " >/dev/null")
                              .c_str()),
              0);
    const std::string config = Read(home / "Config.xml");
    EXPECT_NE(config.find("127.0.0.1:" + std::to_string(port) + "/meadow-pos-gateway"), std::string::npos) << config;

    const std::filesystem::path journal = home / "fakecenter-journal.log";
    Child centre({FAKECENTER_BIN, "--demo", "--port", std::to_string(port), "--journal", journal.string()}, {},
                 home / "fakecenter.out");
    for (int i = 0; i < 200 && !fakecenter::Accepts(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fakecenter::Accepts(port)) << Read(home / "fakecenter.out");

    const std::filesystem::path log = home / "Logs" / "FrontTill.log";
    {
        Child till({FRONTTILL_BIN},
                   {"FRONTTILL_HOME=" + home.Path().string(), "XDG_RUNTIME_DIR=" + locks.Path().string(),
                    "QT_QPA_PLATFORM=offscreen"},
                   home / "till.out");
        // The download of the day ends before the login shows.
        EXPECT_TRUE(WaitFor(log, "基础资料备份完毕", till, 240)) << Read(log) << Read(home / "till.out");
        EXPECT_TRUE(WaitFor(log, "屏幕", till, 30) || till.Running()) << Read(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(till.Running()) << "the login waits for the cashier\n" << Read(log) << Read(home / "till.out");
        till.Stop();
    }
    centre.Stop();

    EXPECT_EQ(Read(home / "fakecenter.out").find("method not found"), std::string::npos)
        << Read(home / "fakecenter.out");
    EXPECT_NE(Read(journal).find("PosMachineRPC.fetchToken"), std::string::npos) << "the till got its token";

    soci::session session(soci::firebird, localdb::FirebirdConnectString((home / "SHOPDATA_1001.FDB").string(),
                                                                         "SYSDBA", "masterkey"));
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM pos_item WHERE system_book_code = '1001'"), 300);
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM app_user WHERE system_book_code = '1001'"), 3);
    EXPECT_EQ(Count(session, "SELECT COUNT(*) FROM branch WHERE branch_name = '演示门店'"), 1);
    localdb::FinishAutoStatement(session, true);
}

} // namespace
