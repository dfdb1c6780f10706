// The build's template database and a fresh till's copy of it, on the embedded engine:
// what the template holds, the copy in place of a new database (and the fall-back when
// the template cannot be used), the steps the till still runs, and the catalogue it ends
// with beside a database made from the script.
#include "localdb/upgrade/TemplateDatabase.h"

#include "CatalogueQueries.h"
#include "LocalDbFixture.h"
#include "core/Logging.h"
#include "localdb/FbDatabase.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

#include <fstream>
#include <sys/stat.h>

namespace localdbtest {
namespace {

namespace fs = std::filesystem;

const char kFile[] = "SHOPDATA_1001.FDB";
const char kTenantStep[] = "202200813001";
const char kLastStep[] = "202511040001";

//! The template the build made beside the program.
const fs::path kBuiltTemplate = testsupport::InBuild(BUILT_TEMPLATE_DATABASE);

//! Tables, domains, every column with its domain and nullability, the keys and foreign keys
//! with their rules, and the recorded steps, as isql-fb prints them: two databases with the
//! same text have the same catalogue.
std::string Catalogue(const fs::path &database)
{
    return RunIsql(database, R"(
SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
 WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_SOURCE IS NULL ORDER BY 1;
SELECT TRIM(RDB$FIELD_NAME) FROM RDB$FIELDS
 WHERE RDB$SYSTEM_FLAG = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$' ORDER BY 1;
SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' '
       || TRIM(RF.RDB$FIELD_SOURCE) || ' ' || COALESCE(RF.RDB$NULL_FLAG, 0)
  FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME
 WHERE R.RDB$SYSTEM_FLAG = 0 ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION;
)" + std::string(kKeysQuery) + R"(;
SELECT TRIM(sql_log_id) FROM batch_sql_log ORDER BY 1;
)");
}

//! The one value isql-fb prints for a query of one row and one column, trimmed.
std::string IsqlValue(const fs::path &database, const std::string &query)
{
    const std::string out = RunIsql(database, "SET LIST ON;\n" + query + ";\n");
    const std::size_t name = out.find_first_not_of(" \r\n");
    if (name == std::string::npos)
        return out;
    const std::size_t value = out.find_first_not_of(' ', out.find(' ', name));
    const std::size_t end = out.find_first_of("\r\n", value);
    return out.substr(value, end == std::string::npos ? std::string::npos : end - value);
}

int IsqlCount(const fs::path &database, const std::string &query)
{
    const std::string value = IsqlValue(database, "SELECT " + query + " AS N FROM RDB$DATABASE");
    return value.empty() || value.find_first_not_of("0123456789") != std::string::npos
               ? -1
               : std::stoi(value);
}

unsigned ModeOf(const fs::path &file)
{
    struct stat info{};
    ::stat(file.c_str(), &info);
    return info.st_mode & 0777;
}

std::size_t Occurrences(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

void Exec(const fs::path &database, const std::string &sql)
{
    soci::session session(soci::firebird,
                          localdb::FirebirdConnectString(database.string(), "SYSDBA", "masterkey"));
    session << sql;
    session.commit();
}

class TemplateDatabase : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fs::exists(kBuiltTemplate)) << kBuiltTemplate; }
    void TearDown() override { core::ShutdownLogging(); }

    //! A till of `tenant` starting in a folder of its own: the pool (with `templatePath`, none
    //! when empty) and the start's upgrade. Answers the folder's database file; the log of
    //! the start is in `log`.
    fs::path StartTill(const fs::path &folder,
                       const fs::path &templatePath,
                       const std::string &tenant,
                       std::string &log)
    {
        fs::create_directories(folder);
        core::InitLogging(folder);
        localdb::TShopDBSettings settings = SettingsIn(folder);
        settings.TemplateDatabase = templatePath;
        {
            localdb::TShopDBPool pool(settings,
                                      std::make_unique<localdb::TBookInfoFile>(folder / "BookInfo"));
            localdb::TUpgradeSettings upgrade;
            upgrade.TenantCode = tenant;
            pool.GetConnection();
            localdb::UpgradeSchema1(pool, upgrade);
        }
        core::ShutdownLogging();
        log = ReadLog(folder);
        return folder / kFile;
    }

    //! A copy of the built template that the statements are run on.
    fs::path TemplateCopy(const std::string &name, std::initializer_list<std::string> changes)
    {
        const fs::path copy = dir / name;
        fs::copy_file(kBuiltTemplate, copy);
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
        for (const std::string &change : changes)
            Exec(copy, change);
        return copy;
    }

    testsupport::TempDir dir;
};

TEST_F(TemplateDatabase, TheBuiltTemplateHoldsTheFullSchemaWithOnlyTheTenantStepsOpen)
{
    EXPECT_EQ(localdb::upgrade::TenantStepIds(), std::vector<std::string>{kTenantStep});
    // Read from a copy: an attachment writes to the file's header, and the build's template
    // is copied by other test processes meanwhile.
    const fs::path built = TemplateCopy("built.FDB", {});
    EXPECT_EQ(IsqlCount(built, "(SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                               "RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_SOURCE IS NULL)"),
              180);
    EXPECT_EQ(IsqlCount(built, "(SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$SYSTEM_FLAG = 0 "
                               "AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$')"),
              51);
    EXPECT_EQ(IsqlCount(built, "(SELECT COUNT(*) FROM batch_sql_log)"), 190);
    EXPECT_EQ(IsqlCount(built, std::string("(SELECT COUNT(*) FROM batch_sql_log WHERE "
                                           "sql_log_id = '")
                                   + kTenantStep + "')"),
              0);
    EXPECT_EQ(ModeOf(kBuiltTemplate), 0644u) << "a till of another user can copy it";

    // what the check finds in a template that is not sound
    const struct
    {
        const char *change;
        const char *fault;
    } cases[] = {
        {"UPDATE batch_sql_log SET sql_log_text = ' ' WHERE 1 = 0", nullptr},
        {"INSERT INTO batch_sql_log VALUES ('202200813001', ' ', CURRENT_TIMESTAMP)",
         "step 202200813001 tests the tenant but is recorded"},
        {"DELETE FROM batch_sql_log WHERE sql_log_id = '202511040001'",
         "step 202511040001 is not recorded"},
        {"INSERT INTO batch_sql_log VALUES ('209901010001', ' ', CURRENT_TIMESTAMP)",
         "recorded id 209901010001 is no upgrade step"},
        {"DROP TABLE retail_report", "179 tables, expected 180"},
        {"CREATE DOMAIN DM_EXTRA AS INTEGER", "52 domains, expected 51"},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        const fs::path copy = TemplateCopy("check" + std::to_string(round++) + ".fdb", {c.change});
        soci::session session(soci::firebird,
                              localdb::FirebirdConnectString(copy.string(), "SYSDBA", "masterkey"));
        const std::vector<std::string> faults = localdb::CheckTemplateDatabase(session);
        if (c.fault)
            EXPECT_EQ(faults, std::vector<std::string>{c.fault});
        else
            EXPECT_EQ(faults, std::vector<std::string>{});
    }
}

//! One tenant per case: each makes a database from the script too, which takes a while.
class TemplateDatabaseOfTenant : public TemplateDatabase,
                                 public ::testing::WithParamInterface<const char *>
{};

TEST_P(TemplateDatabaseOfTenant, AFreshTillFromTheTemplateEndsWithTheCatalogueOfACreatedDatabase)
{
    const std::string tenant = GetParam();
    std::string copiedLog, createdLog;
    const fs::path copied = StartTill(dir / "copied", kBuiltTemplate, tenant, copiedLog);
    // the old road: no template named, a database from the script and every step
    const fs::path created = StartTill(dir / "created", "", tenant, createdLog);

    EXPECT_EQ(ModeOf(copied), 0600u);
    EXPECT_EQ(Occurrences(copiedLog, "已由数据库模板创建数据库: " + kBuiltTemplate.string()), 1u)
        << copiedLog;
    // the till ran only the tenant's step, and found nothing of it left to do
    EXPECT_EQ(Occurrences(copiedLog, "[ExecuteSQL]"), 0u) << copiedLog;
    EXPECT_EQ(Occurrences(copiedLog, "ERROR"), 0u) << copiedLog;
    EXPECT_EQ(Occurrences(copiedLog, "WARN"), 0u) << copiedLog;
    EXPECT_GT(Occurrences(createdLog, "[ExecuteSQL]"), 100u);
    EXPECT_EQ(Occurrences(createdLog, "数据库模板"), 0u);

    EXPECT_EQ(IsqlCount(copied, "(SELECT COUNT(*) FROM batch_sql_log)"), 191);
    const std::string catalogue = Catalogue(copied);
    EXPECT_NE(catalogue.find("TEMP_PAYMENT.PAYMENT_NO"), std::string::npos) << catalogue;
    EXPECT_NE(catalogue.find(kTenantStep), std::string::npos);
    EXPECT_EQ(catalogue, Catalogue(created));
}

INSTANTIATE_TEST_SUITE_P(Tenants, TemplateDatabaseOfTenant, ::testing::Values("1001", "60506"));

TEST_F(TemplateDatabase, TheTenantStepRunsAtTheTillWithTheTillsTenant)
{
    // A template whose temporary payments are keyed by a code, as older versions had them:
    // only a tenant of the list gets the key by bill number.
    const fs::path older =
        TemplateCopy("older.fdb",
                     {"DROP TABLE temp_payment",
                      "CREATE TABLE temp_payment (payment_no dm_code NOT NULL, payment_memo "
                      "dm_memo, CONSTRAINT PK_TEMP_PAYMENT PRIMARY KEY (payment_no))"});
    for (const auto &[tenant, domain] : {std::pair{"60506", "DM_BILL_NO"}, {"1001", "DM_CODE"}}) {
        SCOPED_TRACE(tenant);
        std::string log;
        const fs::path database = StartTill(dir / tenant, older, tenant, log);
        EXPECT_EQ(IsqlValue(database, "SELECT TRIM(RDB$FIELD_SOURCE) AS D FROM RDB$RELATION_FIELDS "
                                      "WHERE RDB$RELATION_NAME = 'TEMP_PAYMENT' AND "
                                      "RDB$FIELD_NAME = 'PAYMENT_NO'"),
                  domain)
            << log;
        EXPECT_EQ(IsqlCount(database, "(SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS C JOIN "
                                      "RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                      "WHERE C.RDB$CONSTRAINT_NAME = 'PK_TEMP_PAYMENT' AND "
                                      "S.RDB$FIELD_NAME = 'PAYMENT_NO')"),
                  1);
        EXPECT_EQ(IsqlCount(database, "(SELECT COUNT(*) FROM batch_sql_log)"), 191);
        EXPECT_EQ(Occurrences(log, "[ExecuteSQL]") > 0, std::string(tenant) == "60506") << log;
    }
}

TEST_F(TemplateDatabase, AnUnusableTemplateWarnsOnceAndTheDatabaseIsMadeFromTheScript)
{
    const fs::path garbage = dir / "garbage.fdb";
    std::ofstream(garbage) << "not a database";
    const fs::path truncated = dir / "truncated.fdb";
    fs::copy_file(kBuiltTemplate, truncated);
    fs::resize_file(truncated, fs::file_size(kBuiltTemplate) / 3);
    const fs::path folder = dir / "folder.fdb";
    fs::create_directories(folder);
    int round = 0;
    for (const fs::path &unusable : {dir / "missing.fdb", garbage, truncated, folder}) {
        SCOPED_TRACE(unusable);
        const fs::path till = dir / ("till" + std::to_string(round++));
        fs::create_directories(till);
        core::InitLogging(till);
        localdb::TShopDBSettings settings = SettingsIn(till);
        settings.TemplateDatabase = unusable;
        settings.SchemaScript = "CREATE TABLE FROM_THE_SCRIPT (A INTEGER);"; // quick to make
        localdb::TShopDBPool pool(settings, std::make_unique<localdb::TBookInfoFile>(till / "BookInfo"));
        const std::string log = ReadLog(till);
        EXPECT_EQ(Occurrences(log, "WARN"), 1u) << log;
        EXPECT_EQ(Occurrences(log, "数据库模板无法使用，改由建库脚本创建数据库: " + unusable.string()), 1u)
            << log;
        // made from the script: the step log comes only with the upgrade
        EXPECT_TRUE(fs::exists(till / kFile));
        EXPECT_TRUE(localdb::TShopDBPool::TableExists(pool.GetConnection(), "FROM_THE_SCRIPT"));
        EXPECT_FALSE(localdb::TShopDBPool::TableExists(pool.GetConnection(), "batch_sql_log"));
        // nothing half-copied is left in the folder
        std::vector<std::string> left;
        for (const auto &entry : fs::directory_iterator(till))
            if (entry.path().filename().string().front() == '.')
                left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{});
        core::ShutdownLogging();
    }
}

TEST_F(TemplateDatabase, AnExistingDatabaseIsKeptAndAStepTheTemplateLacksRunsAtTheTill)
{
    // a till with a database of its own keeps it, however old it is
    const fs::path own = dir / "own";
    fs::create_directories(own);
    fs::copy_file(kBuiltTemplate, own / kFile);
    fs::permissions(own / kFile, fs::perms::owner_read | fs::perms::owner_write);
    Exec(own / kFile, "INSERT INTO batch_sql_log VALUES ('KEPT', ' ', CURRENT_TIMESTAMP)");
    fs::last_write_time(own / kFile, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    std::string log;
    StartTill(own, kBuiltTemplate, "1001", log);
    EXPECT_EQ(Occurrences(log, "数据库模板"), 0u) << log;
    EXPECT_EQ(IsqlCount(own / kFile, "(SELECT COUNT(*) FROM batch_sql_log WHERE sql_log_id = 'KEPT')"),
              1);

    // a template of an older build lacks the newest step: the till's upgrade runs it
    const fs::path older = TemplateCopy(
        "older.fdb", {std::string("DELETE FROM batch_sql_log WHERE sql_log_id = '") + kLastStep + "'"});
    const fs::path database = StartTill(dir / "fresh", older, "1001", log);
    EXPECT_EQ(Occurrences(log, "已由数据库模板创建数据库"), 1u) << log;
    EXPECT_EQ(IsqlCount(database, std::string("(SELECT COUNT(*) FROM batch_sql_log WHERE "
                                              "sql_log_id = '")
                                      + kLastStep + "')"),
              1);
    EXPECT_EQ(IsqlCount(database, "(SELECT COUNT(*) FROM batch_sql_log)"), 191);
}

TEST_F(TemplateDatabase, TheCopyNeverReplacesAFileAndLeavesNothingHalfWritten)
{
    const fs::path source = dir / "source.fdb";
    std::ofstream(source) << "template bytes";
    const auto leftovers = [&] {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir.Path()))
            if (entry.path().filename().string().front() == '.')
                names.push_back(entry.path().filename().string());
        return names;
    };

    // a file that appears meanwhile is kept
    std::ofstream(dir / "taken.fdb") << "the till's own";
    EXPECT_FALSE(localdb::CopyDatabaseFile(source, dir / "taken.fdb"));
    std::ifstream taken(dir / "taken.fdb");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "the till's own");

    // a copy its check refuses is removed
    EXPECT_THROW(localdb::CopyDatabaseFile(source, dir / "refused.fdb",
                                           [](const fs::path &) { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "refused.fdb"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    // a good copy: the bytes, mode 0600
    EXPECT_TRUE(localdb::CopyDatabaseFile(source, dir / "copy.fdb"));
    std::ifstream copy(dir / "copy.fdb");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "template bytes");
    EXPECT_EQ(ModeOf(dir / "copy.fdb"), 0600u);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

} // namespace
} // namespace localdbtest
