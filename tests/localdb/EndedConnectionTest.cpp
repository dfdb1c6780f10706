// A connection the engine ends under the till (an administrator's kill, a shutdown of the
// database or of the engine) leaves statements, BLOBs and a transaction the engine can no
// longer end: letting them go logs the engine's message and the till goes on with a connection
// of its own. And the engine's first connection of a process leaves SIGINT and SIGTERM as the
// program had them: the engine's own handlers would end every connection and keep the process
// running, its work then failing wherever it was.
#include "LocalDbFixture.h"
#include "localdb/DaoEngine.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace localdbtest {
namespace {

const char kCurrentConnection[] = "SELECT CURRENT_CONNECTION FROM RDB$DATABASE";
const char kLetGo[] = "数据库连接已断开";

std::size_t Occurrences(const std::string &text, const std::string &what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class EndedConnection : public LocalDbTest
{
protected:
    //! Ends the session's connection as the database's administrator does: another connection
    //! deletes its row of the monitoring table. The session's transaction stays open.
    void End(soci::session &victim)
    {
        long long id = 0;
        victim << kCurrentConnection, soci::into(id);
        const std::unique_ptr<soci::session> admin = pool->CloneConnection();
        *admin << "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + std::to_string(id);
        admin->commit();
    }
    //! The pool's shared connection answers.
    bool DatabaseAnswers()
    {
        return localdb::ReadOneNumber(Session(), "SELECT COUNT(*) FROM RDB$DATABASE", {}) == 1;
    }
};

struct TAliveCase
{
    const char *name;
    //! Leaves something alive on a connection, ends that connection under it, then lets it go.
    std::function<void()> run;
};

TEST_F(EndedConnection, WhatTheEngineCanNoLongerEndIsLetGoWithItsMessageLogged)
{
    const TAliveCase cases[] = {
        {"a worker's connection with its kept statements and its read transaction",
         [this] {
             localdb::TThreadConnection own(*pool);
             soci::session &worker = own.Session();
             const auto id = localdb::ReadTogether(
                 worker, [&] { return localdb::ReadOneNumber(worker, kCurrentConnection, {}); });
             ASSERT_TRUE(id);
             End(worker);
             // the kept statement fails and is dropped
             EXPECT_THROW(localdb::ReadOneNumber(worker, kCurrentConnection, {}), std::exception);
         }},
        {"a connection of its own whose read failed with its transaction open",
         [this] {
             const std::unique_ptr<soci::session> clone = pool->CloneConnection();
             End(*clone);
             EXPECT_THROW(localdb::ReadOneNumber(*clone, kCurrentConnection, {}), std::exception);
         }},
        {"a connection of its own whose local transaction failed",
         [this] {
             const std::unique_ptr<soci::session> clone = pool->CloneConnection();
             EXPECT_THROW(localdb::WithTransaction(*clone,
                                                   [&] {
                                                       End(*clone);
                                                       return localdb::ReadOneNumber(
                                                           *clone, kCurrentConnection, {});
                                                   }),
                          std::exception);
         }},
        {"the pool's shared connection with its kept statements",
         [this] {
             ASSERT_TRUE(localdb::ReadOneNumber(Session(), kCurrentConnection, {}));
             End(Session());
             localdb::SetShopDBPool(nullptr);
             pool.reset();
             pool = std::make_unique<localdb::TShopDBPool>(
                 settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
             localdb::SetShopDBPool(pool.get());
         }},
    };
    for (const TAliveCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = Occurrences(LogText(), kLetGo);
        c.run();
        EXPECT_GT(Occurrences(LogText(), kLetGo), before) << LogText();
        EXPECT_TRUE(DatabaseAnswers());
        // a worker's connection made afterwards works as before
        localdb::TThreadConnection own(*pool);
        EXPECT_TRUE(localdb::ReadOneNumber(own.Session(), kCurrentConnection, {}));
    }
}

TEST(EngineSignals, SigintAndSigtermEndAProcessWhoseConnectionIsOpen)
{
    // a child of its own (not a copy of this process), whose first connection is the one it
    // opens here
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path database = TemplateDatabase();
    const auto signalWithConnectionOpen = [&database](int signal) {
        // the program's handling of both: the default, which ends it
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        auto dir = std::make_unique<testsupport::TempDir>();
        std::filesystem::copy_file(database, *dir / "SHOPDATA_1001.FDB");
        localdb::TShopDBPool pool(SettingsIn(dir->Path()),
                                  std::make_unique<localdb::TBookInfoFile>(*dir / "BookInfo"));
        if (localdb::ReadOneNumber(pool.GetConnection(), kCurrentConnection, {}).value_or(0) <= 0)
            std::_Exit(2);
        // a process ended by a signal removes nothing: its files go first
        std::error_code ignored;
        std::filesystem::remove_all(dir->Path(), ignored);
        if (const char *lock = std::getenv("FIREBIRD_LOCK"))
            std::filesystem::remove_all(lock, ignored);
        std::raise(signal);
        std::_Exit(0);
    };
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(signalWithConnectionOpen(signal), ::testing::KilledBySignal(signal), "");
    }
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
} // namespace localdbtest
