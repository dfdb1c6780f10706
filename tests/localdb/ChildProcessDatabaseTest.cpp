// A program the till starts while its database is open holds none of the till's descriptors:
// the embedded engine keeps its lock on the database file's open descriptor, so a program that
// inherited it would keep the database locked after the till closed it (a till restarted while
// remote assistance still runs could not open its database). Each way of starting a program
// runs one that waits for the test's word; meanwhile the till closes its database and another
// process opens it.
#include "LocalDbFixture.h"
#include "platform/ProcessLauncher.h"
#include "platform/process/RunAndCapture.h"
#include "support/ReportingChild.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace localdbtest {
namespace {

//! A program that says it runs on the fifo "up", then waits for a line on the fifo "go".
std::filesystem::path WritePatientProgram(const std::filesystem::path &folder)
{
    const std::filesystem::path program = folder / "patient.sh";
    {
        std::ofstream out(program);
        out << "#!/bin/sh\n"
               "echo up > '"
            << (folder / "up").string() << "'\nread word < '" << (folder / "go").string()
            << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    for (const char *name : {"up", "go"})
        if (::mkfifo((folder / name).c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo");
    return program;
}

struct TStartCase
{
    const char *name;
    //! Starts `program` and returns what waits for its end (may be empty).
    std::function<std::thread(const std::filesystem::path &program)> start;
};

class ChildProcessDatabase : public LocalDbTest
{
protected:
    //! Reaps what it started when the test ends.
    std::unique_ptr<platform::PosixProcessLauncher> launcher;
};

TEST_F(ChildProcessDatabase, AProgramStartedWhileTheDatabaseIsOpenLeavesItFreeForAnotherProcess)
{
    const TStartCase cases[] = {
        {"the program launcher",
         [this](const std::filesystem::path &program) {
             launcher = std::make_unique<platform::PosixProcessLauncher>(program.parent_path());
             EXPECT_TRUE(launcher->Start({program, {}, {}}));
             return std::thread();
         }},
        {"the run that captures the output",
         [](const std::filesystem::path &program) {
             return std::thread([program] {
                 platform::TCaptureRequest request;
                 request.Program = program;
                 request.Environment = platform::EnvironmentWith({}, {});
                 EXPECT_TRUE(platform::RunAndCapture(request).Succeeded());
             });
         }},
        {"the tests' reporting child",
         [](const std::filesystem::path &program) {
             return std::thread([program] {
                 const auto run = testsupport::RunReportingChild(
                     {"/bin/sh", program.string()}, testsupport::EnvironmentWithout({}));
                 EXPECT_EQ(run.Status, 0);
             });
         }},
    };
    for (const TStartCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (!pool) {
            pool = std::make_unique<localdb::TShopDBPool>(
                settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
            localdb::SetShopDBPool(pool.get());
        }
        int branches = -1;
        Session() << "select count(*) from rdb$database", soci::into(branches);
        ASSERT_EQ(branches, 1);

        const testsupport::TempDir programDir;
        const std::filesystem::path program = WritePatientProgram(programDir.Path());
        std::thread waiter = c.start(program);
        {
            // Opening the fifo waits until the program opened it: it runs from here on.
            std::ifstream up(programDir / "up");
            std::string word;
            std::getline(up, word);
            ASSERT_EQ(word, "up");
        }

        localdb::SetShopDBPool(nullptr);
        pool.reset();
        const std::string answer =
            RunIsql(dir / "SHOPDATA_1001.FDB", "SET LIST ON;\nselect 'open' as STATE from rdb$database;\n");

        std::ofstream(programDir / "go") << "done\n";
        if (waiter.joinable())
            waiter.join();
        EXPECT_NE(answer.find("STATE"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("Statement failed"), std::string::npos) << answer;
    }
}

} // namespace
} // namespace localdbtest
