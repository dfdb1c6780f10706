// The schema upgrade on the embedded engine: the kinds of column change, the
// step mechanism (one transaction per step, unchecked statements, the record in
// batch_sql_log, routine errors) and the end state of the three routines.
#include "localdb/upgrade/SchemaUpgrade.h"

#include "CatalogueQueries.h"
#include "LocalDbFixture.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "localdb/SchemaScript.h"
#include "localdb/items/ItemDownload.h"
#include "localdb/items/PosItemFBDao.h"
#include "model/items.h"
#include "platform/ProgramDir.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace localdbtest {
namespace {

namespace fs = std::filesystem;
using localdb::upgrade::TStepResult;
using localdb::upgrade::TUpgradeAction;
using C = localdb::upgrade::TUpgradeCheck;
using K = localdb::upgrade::TUpgradeStatement;

// The pool finds its database under this name in the folder of its settings. Open therefore puts a
// copy there before it makes the pool.
const char kDatabaseFile[] = "SHOPDATA_1001.FDB";

//! What identifies this build of the test binary and its schema script: the shared
//! databases below are made again when either changes.
std::string BinaryKey()
{
    // With the error_code forms, a file whose size or time cannot be read gives a fixed value
    // instead of an exception, and a key is still formed.
    std::error_code ec;
    const fs::path exe = platform::ExecutablePath();
    const auto size = fs::file_size(exe, ec);
    const auto stamp = fs::last_write_time(exe, ec).time_since_epoch().count();
    // The path is part of the key so that equal binaries in different folders do not share
    // databases, and the time stamp makes a rebuild of the same size count as new. The multipliers
    // keep the path and the size from entering the XOR unchanged.
    const std::size_t hash = std::hash<std::string_view>{}(localdb::BuiltInScript("mysqlfile"))
                             ^ (std::hash<std::string>{}(exe.string()) * 31)
                             ^ (static_cast<std::size_t>(size) * 131)
                             ^ static_cast<std::size_t>(stamp);
    std::ostringstream text;
    text << std::hex << hash;
    return text.str();
}

//! A database made by the pool from the base script alone, and the same after a first
//! start's upgrade: made once per build of this binary for all its test processes (each
//! case runs in a process of its own), which copy them.
struct TDatabases
{
    // The schema before any step has run. It has no batch_sql_log table yet.
    fs::path base;
    // The same file after the three routines, with each step recorded.
    fs::path upgraded;
    std::string freshLog; // the log of the first start's upgrade

    TDatabases()
    {
        // The databases are built in a scratch folder and their files copied into the shared one,
        // so log files and other by-products of the pool stay behind.
        const fs::path shared = SharedFolder("upgrade", BinaryKey(), [](const fs::path &into) {
            testsupport::TempDir scratch;
            const fs::path make = scratch / "make";
            fs::create_directories(make);
            // The upgrade's log goes to the scratch folder, because its text is one of the results
            // kept for the tests.
            core::InitLogging(make);
            {
                // Making the pool creates the database from the base script. The block ends the
                // pool before the file is copied, since a copy of an open database could miss
                // pages not yet written.
                localdb::TShopDBPool pool(SettingsIn(make),
                                          std::make_unique<localdb::TBookInfoFile>(make / "BookInfo"));
            }
            fs::copy_file(make / kDatabaseFile, into / "base.FDB");
            {
                // The second pool opens the file that the first one left, as a program start on an
                // existing database does, and the upgrade runs on it.
                localdb::TShopDBPool pool(SettingsIn(make),
                                          std::make_unique<localdb::TBookInfoFile>(make / "BookInfo"));
                localdb::UpgradeSchema1(pool, Settings());
            }
            // Logging ends before the log is read, so that the text kept is that of the whole run.
            core::ShutdownLogging();
            std::ofstream(into / "fresh.log", std::ios::binary) << ReadLog(make);
            fs::copy_file(make / kDatabaseFile, into / "upgraded.FDB");
        });
        base = shared / "base.FDB";
        upgraded = shared / "upgraded.FDB";
        // The log is read back from the shared file even by the process that has just written it,
        // so each test process gets it the same way.
        std::ifstream in(shared / "fresh.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        freshLog = text.str();
    }

    static localdb::TUpgradeSettings Settings()
    {
        // Tenant 1001 is not in the temporary payment key list, so the steps made for listed
        // tenants leave its tables alone. A test that needs a listed tenant changes the code in
        // its own copy of the settings.
        localdb::TUpgradeSettings s;
        s.TenantCode = "1001";
        return s;
    }
};

const TDatabases &Databases()
{
    // The static is built at the first call and then kept for the life of the process. An
    // exception in the constructor would leave it unbuilt, and the next call would try again.
    static const TDatabases databases;
    return databases;
}

class SchemaUpgrade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Building the databases starts and shuts down logging itself. A first call after the line
        // below would end this test's log.
        Databases(); // made before this test's log starts
        core::InitLogging(dir.Path());
        upgrade = TDatabases::Settings();
    }
    void TearDown() override
    {
        // The pool goes first, while there is still a log to write to and before the temporary
        // folder, declared ahead of it, is destroyed with the database file.
        pool.reset();
        core::ShutdownLogging();
    }

    // Replaces the test's database with a fresh copy and opens it; it may be called more than once
    // in a test. The log goes on, so counts taken afterwards include what was logged before.
    void Open(const fs::path &from)
    {
        // The old pool must let go of the file before it is overwritten.
        pool.reset();
        fs::copy_file(from, dir / kDatabaseFile, fs::copy_options::overwrite_existing);
        pool = std::make_unique<localdb::TShopDBPool>(
            SettingsIn(dir.Path()), std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
    }
    void OpenBase() { Open(Databases().base); }
    void OpenUpgraded() { Open(Databases().upgraded); }

    // The session belongs to the current pool. A reference to it must not be kept over Open or a
    // reset of the pool.
    soci::session &Session() { return pool->GetConnection(); }
    std::string LogText() const { return ReadLog(dir.Path()); }
    //! How often text occurs in the log.
    std::size_t LogCount(const std::string &text) const
    {
        // The file is read anew for each count, so the result is a total since SetUp and not since
        // the last call.
        const std::string log = LogText();
        std::size_t n = 0;
        // The search resumes one character after each hit, so overlapping occurrences count too.
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

    // Runs a query that gives one number. The commit after a mere read ends the transaction: the
    // next query gets a new snapshot, and no open transaction holds the tables against a later
    // schema change.
    int Count(const std::string &sql)
    {
        int n = -1;
        Session() << sql, soci::into(n);
        Session().commit();
        return n;
    }
    // Each call is a transaction of its own. Firebird completes schema changes at commit, so a
    // table created by one call is ready for the next.
    void Exec(const std::string &sql)
    {
        Session() << sql;
        Session().commit();
    }
    // Returns the domain of a column, or an empty text if there is no such column. The catalogue
    // holds unquoted names in upper case and the comparison is exact, so both arguments must be
    // upper case; TRIM removes the padding of catalogue names.
    std::string DomainOf(const std::string &table, const std::string &field)
    {
        std::string domain;
        soci::indicator ind = soci::i_null;
        Session() << "SELECT TRIM(RDB$FIELD_SOURCE) FROM RDB$RELATION_FIELDS WHERE "
                     "RDB$RELATION_NAME = :t AND RDB$FIELD_NAME = :f",
            soci::into(domain, ind), soci::use(table), soci::use(field);
        Session().commit();
        return ind == soci::i_ok ? domain : "";
    }
    // Removes the record of a step but none of its changes. The next upgrade runs the step again
    // on a database that already has its result.
    void Forget(const std::string &stepId)
    {
        Session() << "DELETE FROM batch_sql_log WHERE sql_log_id = :id", soci::use(stepId);
        Session().commit();
    }

    //! Every user column (table, position, name, domain, nullability, default) and every
    //! constraint with its columns and rules: two databases with the same text have the
    //! same schema.
    std::string Schema()
    {
        std::ostringstream text;
        // In SQL one NULL makes the whole concatenated text NULL, so the null flag and the default
        // each get a substitute. A column code of domain dm_code, second in the table upg_ref,
        // nullable and without a default, gives "UPG_REF.CODE #1 DM_CODE 0 -". The position is
        // part of the line, so the order of columns counts in a comparison.
        soci::rowset<soci::row> columns = (Session().prepare << R"(
            SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' #'
                   || RF.RDB$FIELD_POSITION || ' ' || TRIM(RF.RDB$FIELD_SOURCE) || ' '
                   || COALESCE(RF.RDB$NULL_FLAG, 0) || ' '
                   || COALESCE(CAST(RF.RDB$DEFAULT_SOURCE AS VARCHAR(200)), '-')
            FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R
              ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME
            WHERE R.RDB$SYSTEM_FLAG = 0
            ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION)");
        for (const soci::row &row : columns)
            text << row.get<std::string>(0) << '\n';
        // The keys follow in a fixed order by constraint name and place in the key, so equal
        // schemas give equal text whatever order they were built in.
        soci::rowset<soci::row> keys = (Session().prepare << kKeysQuery);
        for (const soci::row &row : keys)
            text << row.get<std::string>(0) << '\n';
        Session().commit();
        return text.str();
    }

    std::set<std::string> AllStepIds() const
    {
        // A set merges equal ids. If its size equals the sum of the three step counts, no id
        // occurs twice, within a routine or across them.
        std::set<std::string> ids;
        for (const auto &routine : {localdb::upgrade::Routine1(),
                                    localdb::upgrade::Routine2(),
                                    localdb::upgrade::Routine3()})
            for (const auto &step : routine.Steps)
                ids.insert(step.Id);
        return ids;
    }

    testsupport::TempDir dir;
    localdb::TUpgradeSettings upgrade;
    std::unique_ptr<localdb::TShopDBPool> pool;
};

// --- the kinds of column change on the engine ---

TEST_F(SchemaUpgrade, DomainChangesKeepValuesPositionNullabilityAndDefault)
{
    OpenBase();
    // Positions count from 0, so shrink is column 4 and memo column 5, the numbers checked below.
    // The column tail stands behind both to show that columns after a rebuilt one keep their
    // values.
    Exec("CREATE TABLE upg_kinds (k INTEGER NOT NULL, wide dm_code, num dm_num, dat dm_date, "
         "shrink dm_bill_no DEFAULT 'x' NOT NULL, memo dm_memo, tail dm_num, "
         "CONSTRAINT PK_UPG_KINDS PRIMARY KEY (k))");
    Exec("INSERT INTO upg_kinds VALUES (1, 'abc', 42, '2024-05-01', '12345678901234567890', "
         "'长文本', 7)");
    const struct
    {
        const char *field;
        const char *domain;
    } cases[] = {
        {"WIDE", "DM_NAME"},    // longer text: in place
        {"NUM", "DM_CODE"},     // number to text: in place
        {"DAT", "DM_DATETIME"}, // date to date-time: in place
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        // This callback commits nothing, as a change in place is a single alteration. The commit
        // that completes it is the test's own, right after.
        EXPECT_TRUE(localdb::upgrade::ChangeColumnDomain(
            *pool, "upg_kinds", c.field, c.domain, [] { return true; }));
        Session().commit();
        EXPECT_EQ(DomainOf("UPG_KINDS", c.field), c.domain);
    }
    // shorter text and text to BLOB go through a new column, committing on the way
    int commits = 0;
    // A new column can be used by data statements only once its creation is committed, so a change
    // that copies values needs commits on the way. The caller supplies them, and the count shows
    // that this path was taken.
    auto commit = [&] {
        Session().commit();
        ++commits;
        return true;
    };
    ASSERT_TRUE(
        localdb::upgrade::ChangeColumnDomain(*pool, "upg_kinds", "SHRINK", "DM_CODE", commit));
    ASSERT_TRUE(
        localdb::upgrade::ChangeColumnDomain(*pool, "upg_kinds", "MEMO", "DM_TEXT", commit));
    Session().commit();
    // More than none is all that is asked; the exact number of commits is left to
    // ChangeColumnDomain.
    EXPECT_GT(commits, 0);
    EXPECT_EQ(DomainOf("UPG_KINDS", "SHRINK"), "DM_CODE");
    EXPECT_EQ(DomainOf("UPG_KINDS", "MEMO"), "DM_TEXT");
    EXPECT_FALSE(localdb::TShopDBPool::FieldIsNullable(Session(), "upg_kinds", "shrink"));
    // The column was made anew, so its place and its default had to be restored. A column simply
    // added to the table would stand last.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                    "'UPG_KINDS' AND RDB$FIELD_NAME = 'SHRINK' AND RDB$FIELD_POSITION = 4 AND "
                    "RDB$DEFAULT_SOURCE IS NOT NULL"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                    "'UPG_KINDS' AND RDB$FIELD_NAME = 'MEMO' AND RDB$FIELD_POSITION = 5"),
              1);
    // The values are compared in their new types: the number 42 is now the text '42', and the date
    // has become midnight of the same day. The 20 characters of shrink fit DM_CODE, unlike the 25
    // tried at the end of this test.
    for (const char *check : {"wide = 'abc'",
                              "num = '42'",
                              "dat = TIMESTAMP '2024-05-01 00:00:00'",
                              "shrink = '12345678901234567890'",
                              "tail = 7"})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM upg_kinds WHERE ") + check), 1) << check;
    {
        // dm_text is a binary BLOB: the copied bytes are the text's bytes
        soci::blob memo(Session());
        Session() << "SELECT memo FROM upg_kinds", soci::into(memo);
        // The length is in bytes, not characters, and the comparison below is made byte by byte.
        std::string bytes(memo.get_len(), '\0');
        if (!bytes.empty())
            memo.read(0, bytes.data(), bytes.size());
        EXPECT_EQ(bytes, "长文本");
    }
    // The blob object is gone by now, its block having ended, so the transaction it was read in
    // can be closed.
    Session().commit();

    // a key column keeps its key and the keys that refer to it, and its place among the
    // columns even where a dropped column left a gap in the positions
    Exec("CREATE TABLE upg_key (a INTEGER, gone INTEGER, code dm_bill_no NOT NULL, b INTEGER, "
         "CONSTRAINT PK_UPG_KEY PRIMARY KEY (code))");
    // The reference names no column and so points to the primary key of upg_key. Rebuilding code
    // means taking this key off and putting it back with the same delete rule.
    Exec("CREATE TABLE upg_ref (k INTEGER NOT NULL PRIMARY KEY, code dm_code, CONSTRAINT "
         "FK_UPG_REF FOREIGN KEY (code) REFERENCES upg_key ON DELETE CASCADE)");
    // The remaining columns are a, code and b, with a gap where gone was.
    Exec("ALTER TABLE upg_key DROP gone");
    Exec("INSERT INTO upg_key VALUES (1, 'K1', 2)");
    Exec("INSERT INTO upg_ref VALUES (1, 'K1')");
    ASSERT_TRUE(localdb::upgrade::ChangeColumnDomain(*pool, "upg_key", "CODE", "DM_CODE", commit));
    Session().commit();
    EXPECT_EQ(DomainOf("UPG_KEY", "CODE"), "DM_CODE");
    // Counts the columns in front of code instead of comparing its position number, since the gap
    // makes the number uncertain. One column, a, must come first.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                    "'UPG_KEY' AND RDB$FIELD_POSITION < (SELECT RDB$FIELD_POSITION FROM "
                    "RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'UPG_KEY' AND "
                    "RDB$FIELD_NAME = 'CODE')"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS S JOIN RDB$RELATION_CONSTRAINTS C "
                    "ON C.RDB$INDEX_NAME = S.RDB$INDEX_NAME WHERE C.RDB$CONSTRAINT_NAME = "
                    "'PK_UPG_KEY' AND S.RDB$FIELD_NAME = 'CODE'"),
              1);
    // The foreign key must again refer to PK_UPG_KEY and still cascade; a key restored without its
    // rule would fail here.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$REF_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = "
                    "'FK_UPG_REF' AND RDB$CONST_NAME_UQ = 'PK_UPG_KEY' AND RDB$DELETE_RULE = "
                    "'CASCADE'"),
              1);
    // Deleting the parent row shows the cascade at work, beyond what the catalogue says about it.
    Exec("DELETE FROM upg_key");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM upg_ref"), 0);

    // a value that does not fit the shorter domain stops the change and keeps the column
    Exec("CREATE TABLE upg_long (k INTEGER NOT NULL PRIMARY KEY, v dm_bill_no)");
    // At 25 characters the value is too long for DM_CODE, so the copy into the shorter column
    // cannot succeed.
    Exec("INSERT INTO upg_long VALUES (1, '1234567890123456789012345')");
    EXPECT_FALSE(localdb::upgrade::ChangeColumnDomain(*pool, "upg_long", "V", "DM_CODE", commit));
    Session().commit();
    EXPECT_EQ(DomainOf("UPG_LONG", "V"), "DM_BILL_NO");
    // UPGRADE$COLUMN is the name of the interim column. It must not be left behind, or the failed
    // change would alter the table's schema.
    EXPECT_FALSE(localdb::TShopDBPool::FieldExists(Session(), "upg_long", "UPGRADE$COLUMN"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM upg_long WHERE v = '1234567890123456789012345'"), 1);
}

// --- the mechanism ---

TEST_F(SchemaUpgrade, AFailedCheckedStatementRollsItsStepBackAndLeavesItUnrecorded)
{
    OpenUpgraded();
    // The first number of an action is its depth: a check governs the deeper actions that follow
    // it. The last value marks a statement as unchecked, so that its failure does not stop the
    // step. Here the last statement fails because pos_item already has item_num, and two good
    // statements come before it so that there is something to roll back.
    const TUpgradeAction failing[] = {
        {0, C::FieldMissing, K::None, "pos_item", "upg_new", "", false},
        {1,
         C::None,
         K::Sql,
         "pos_item",
         "upg_new",
         "ALTER TABLE pos_item ADD upg_new dm_num",
         false},
        {0, C::None, K::Sql, "", "", "CREATE TABLE upg_table (k INTEGER)", false},
        {0, C::None, K::Sql, "", "", "ALTER TABLE pos_item ADD item_num INTEGER", false},
    };
    // The invented ids begin with 2999 and do not meet those of the real lists, so an earlier
    // record cannot make RunStep skip the step.
    EXPECT_EQ(localdb::upgrade::RunStep(*pool, "299901010001", failing, upgrade),
              TStepResult::Failed);
    // Both the column and the table had been made without error. They are gone because the whole
    // step is one transaction.
    EXPECT_FALSE(localdb::TShopDBPool::FieldExists(Session(), "pos_item", "upg_new"));
    EXPECT_FALSE(localdb::TShopDBPool::TableExists(Session(), "upg_table"));
    // Without a record the step is tried again at the next run, which is what the second half of
    // this test does under the same id.
    EXPECT_FALSE(localdb::StepApplied(*pool, "299901010001"));
    EXPECT_EQ(LogCount("[ExecuteSQL][ALTER TABLE pos_item ADD item_num INTEGER]执行失败。"), 1u);

    // the same failure in an unchecked statement is logged and the step counts as applied
    const TUpgradeAction unchecked[] = {
        {0, C::FieldMissing, K::None, "pos_item", "upg_new", "", false},
        {1,
         C::None,
         K::Sql,
         "pos_item",
         "upg_new",
         "ALTER TABLE pos_item ADD upg_new dm_num",
         false},
        {0, C::None, K::Sql, "", "", "ALTER TABLE pos_item ADD item_num INTEGER", true},
    };
    // The column upg_new is added again, as the first run's addition was undone and its check
    // finds it missing once more.
    EXPECT_EQ(localdb::upgrade::RunStep(*pool, "299901010001", unchecked, upgrade),
              TStepResult::Applied);
    EXPECT_TRUE(localdb::TShopDBPool::FieldExists(Session(), "pos_item", "upg_new"));
    EXPECT_TRUE(localdb::StepApplied(*pool, "299901010001"));
    // Both counts are totals of the two runs. The first run's success line for upg_new stays in
    // the log although the change itself was rolled back.
    EXPECT_EQ(LogCount("[ExecuteSQL][ALTER TABLE pos_item ADD item_num INTEGER]执行失败。"), 2u);
    EXPECT_EQ(LogCount("[ExecuteSQL][ALTER TABLE pos_item ADD upg_new dm_num]成功结束。"), 2u);
    // The record alone decides: the step is skipped before its actions are looked at, so nothing
    // is logged or tried again.
    EXPECT_EQ(localdb::upgrade::RunStep(*pool, "299901010001", unchecked, upgrade),
              TStepResult::Skipped);
}

TEST_F(SchemaUpgrade, AnUncheckedDropOfAnAbsentObjectIsSkippedWithoutAnError)
{
    OpenUpgraded();
    Exec("CREATE TABLE upg_parent (k INTEGER NOT NULL, CONSTRAINT PK_UPG_PARENT PRIMARY KEY (k))");
    // The child gives the step one foreign key and one index that exist, next to the absent names,
    // so that skipping cannot be mistaken for ignoring every drop.
    Exec("CREATE TABLE upg_child (k INTEGER NOT NULL, p INTEGER, "
         "CONSTRAINT FK_UPG_CHILD FOREIGN KEY (p) REFERENCES upg_parent (k))");
    Exec("CREATE INDEX IX_UPG_CHILD ON upg_child (k)");
    const TUpgradeAction absent[] = {
        {0, C::None, K::Sql, "", "", "ALTER TABLE upg_child DROP CONSTRAINT FK_UPG_NONE", true},
        {0, C::None, K::Sql, "", "", "ALTER TABLE upg_child DROP upg_no_column", true},
        {0, C::None, K::Sql, "", "", "DROP INDEX IX_UPG_NONE", true},
        // present objects are still dropped
        {0, C::None, K::Sql, "", "", "ALTER TABLE upg_child DROP CONSTRAINT FK_UPG_CHILD", true},
        {0, C::None, K::Sql, "", "", "DROP INDEX IX_UPG_CHILD", true},
    };
    EXPECT_EQ(localdb::upgrade::RunStep(*pool, "299901010002", absent, upgrade),
              TStepResult::Applied);
    // The note gives the name in upper case, also for upg_no_column, which the statement writes in
    // lower case.
    for (const char *name : {"FK_UPG_NONE", "UPG_NO_COLUMN", "IX_UPG_NONE"})
        EXPECT_EQ(LogCount(std::string(name) + " 不存在，跳过"), 1u) << name;
    EXPECT_EQ(LogCount("执行失败"), 0u);
    // Letting the engine refuse the drops would put error lines into the log of a healthy start.
    // The absent object must be noticed before the statement is sent.
    EXPECT_EQ(LogCount("[ERROR]"), 0u);
    EXPECT_FALSE(localdb::TShopDBPool::ConstraintExists(Session(), "upg_child", "FK_UPG_CHILD"));
    EXPECT_FALSE(localdb::TShopDBPool::IndexExists(Session(), "IX_UPG_CHILD"));

    // an object that is there and cannot go still shows as the failure it is
    Exec("ALTER TABLE upg_child ADD CONSTRAINT FK_UPG_CHILD2 FOREIGN KEY (p) "
         "REFERENCES upg_parent (k)");
    // PK_UPG_PARENT exists, but FK_UPG_CHILD2 refers to it, so the engine refuses the drop. Here
    // the skip for absent objects must not hide a real refusal.
    const TUpgradeAction refused[] = {
        {0, C::None, K::Sql, "", "", "ALTER TABLE upg_parent DROP CONSTRAINT PK_UPG_PARENT", true},
    };
    // The statement is unchecked, so the step counts as applied and is recorded even though its
    // one statement failed. It will not be tried again.
    EXPECT_EQ(localdb::upgrade::RunStep(*pool, "299901010003", refused, upgrade),
              TStepResult::Applied);
    EXPECT_EQ(
        LogCount("[ExecuteSQL][ALTER TABLE upg_parent DROP CONSTRAINT PK_UPG_PARENT]执行失败。"), 1u);
    EXPECT_EQ(LogCount("[ERROR]"), 1u);
    EXPECT_TRUE(localdb::TShopDBPool::ConstraintExists(Session(), "upg_parent", "PK_UPG_PARENT"));
}

TEST_F(SchemaUpgrade, ChecksGovernTheirNestedBlocksOnly)
{
    OpenUpgraded();
    Exec("CREATE TABLE upg_t (k INTEGER NOT NULL, a INTEGER)");
    Exec("INSERT INTO upg_t VALUES (1, NULL)");
    // A false check skips everything deeper until the depth returns to its own level: never2 is
    // not added although its own check would hold, because the block around it is off. A false
    // check inside a true block ends that inner block alone, so never3 is skipped and the UPDATE
    // after it still runs. For a column that does not exist, FieldNotNullable is false, which
    // keeps the alteration of nosuch from being sent.
    const TUpgradeAction actions[] = {
        {0, C::FieldPresent, K::None, "upg_t", "missing", "", false},
        {1, C::None, K::Sql, "", "", "ALTER TABLE upg_t ADD never1 INTEGER", false},
        {1, C::FieldMissing, K::None, "upg_t", "never2", "", false},
        {2, C::None, K::Sql, "", "", "ALTER TABLE upg_t ADD never2 INTEGER", false},
        {0, C::FieldMissing, K::None, "upg_t", "b", "", false},
        {1, C::None, K::Sql, "", "", "ALTER TABLE upg_t ADD b INTEGER", false},
        {1, C::FieldPresent, K::None, "upg_t", "missing", "", false},
        {2, C::None, K::Sql, "", "", "ALTER TABLE upg_t ADD never3 INTEGER", false},
        {1, C::None, K::Run, "", "", "UPDATE upg_t SET b = 5 WHERE b IS NULL", false},
        {0, C::FieldNotNullable, K::None, "upg_t", "k", "", false},
        {1, C::None, K::Sql, "", "", "ALTER TABLE upg_t ALTER k DROP NOT NULL", false},
        {0, C::FieldNotNullable, K::None, "upg_t", "nosuch", "", false},
        {1, C::None, K::Sql, "", "", "ALTER TABLE upg_t ALTER nosuch DROP NOT NULL", false},
        {0, C::TenantInTempPaymentKeyList, K::None, "", "", "", false},
        {1, C::None, K::Sql, "", "", "ALTER TABLE upg_t ADD tenant INTEGER", false},
    };
    // Each statement here is checked, so one sent by mistake for a missing column would turn the
    // result into Failed.
    ASSERT_EQ(localdb::upgrade::RunStep(*pool, "299901010002", actions, upgrade),
              TStepResult::Applied);
    // The column named tenant is missing because the settings carry 1001, which is not a listed
    // tenant.
    for (const char *absent : {"NEVER1", "NEVER2", "NEVER3", "TENANT"})
        EXPECT_FALSE(localdb::TShopDBPool::FieldExists(Session(), "upg_t", absent)) << absent;
    // the data statement saw the column its own step had just added
    EXPECT_EQ(Count("SELECT COUNT(*) FROM upg_t WHERE b = 5"), 1);
    // The check on k was true, as the table was made with NOT NULL, and its nested statement
    // removed the constraint.
    EXPECT_TRUE(localdb::TShopDBPool::FieldIsNullable(Session(), "upg_t", "k"));
}

TEST_F(SchemaUpgrade, StepRecordsHoldTheIdOneBlankAndTheTime)
{
    OpenUpgraded();
    // The fixed clock makes the recorded time a known value, so it can be compared exactly.
    core::FixedClock clock(core::StrToDateTime("2024-05-01 09:30:00"));
    EXPECT_FALSE(localdb::StepApplied(*pool, "299912310001"));
    // The text passed has two blanks, and the row holds one. The empty text of the last call never
    // reaches the table, as the id is refused.
    EXPECT_TRUE(localdb::MarkStepApplied(*pool, "299912310001", "  ", &clock));
    EXPECT_TRUE(localdb::StepApplied(*pool, "299912310001"));
    EXPECT_FALSE(localdb::StepApplied(*pool, "29991231000")); // no prefix matches
    EXPECT_EQ(Count("SELECT COUNT(*) FROM batch_sql_log WHERE sql_log_id = '299912310001' "
                    "AND CAST(sql_log_text AS VARCHAR(10)) = ' ' "
                    "AND sql_log_time = TIMESTAMP '2024-05-01 09:30:00'"),
              1);
    // a second record of the same id is refused, and answered as such
    EXPECT_FALSE(localdb::MarkStepApplied(*pool, "299912310001", "", &clock));
}

TEST_F(SchemaUpgrade, AnUnreadableStepLogEndsTheRunForThisStartWithoutRaising)
{
    OpenBase();
    // The table has the expected name but not the columns of a step log, so the question whether a
    // step has been applied raises an error in the database.
    Exec("CREATE TABLE batch_sql_log (other INTEGER)");
    // Taken after the odd table was made, so that the comparison at the end shows what the upgrade
    // did and nothing of the test's own change.
    const std::string before = Schema();
    // The error is logged and swallowed, so a program start goes on with the schema as it is.
    // Steps must not run while it is unknown which of them have been applied.
    EXPECT_NO_THROW(localdb::UpgradeSchema1(*pool, upgrade));
    EXPECT_EQ(LogCount("[同步模式]数据库补丁执行错误"), 1u);
    EXPECT_EQ(LogCount("[ExecuteSQL]"), 0u); // none of the later routines ran either
    EXPECT_EQ(Schema(), before);
}

// --- the three routines ---

TEST_F(SchemaUpgrade, StepListsHoldTheirIdsOnceInListedOrder)
{
    EXPECT_EQ(localdb::upgrade::Routine1().Steps.size(), 29u);
    EXPECT_EQ(localdb::upgrade::Routine2().Steps.size(), 87u);
    EXPECT_EQ(localdb::upgrade::Routine3().Steps.size(), 75u);
    // 29 + 87 + 75 = 191, so the set lost nothing to equal ids. A new step changes this number,
    // the count of its routine and the counts of records in the tests below.
    EXPECT_EQ(AllStepIds().size(), 191u);
    EXPECT_STREQ(localdb::upgrade::Routine1().Steps.front().Id, "201408190102");
    EXPECT_STREQ(localdb::upgrade::Routine2().Steps.front().Id, "201901100003");
    EXPECT_STREQ(localdb::upgrade::Routine3().Steps.back().Id, "202612300002");
    // Ids are matched as whole texts and do not share one form: one of these has 13 characters and
    // the other two have 12. They must stay as written, since databases in use hold them in their
    // step records.
    for (const char *id : {"202200825001", "2025031410001", "202200706001"})
        EXPECT_EQ(AllStepIds().count(id), 1u) << id;
}

TEST_F(SchemaUpgrade, AFreshDatabaseReachesTheFullSchema)
{
    OpenUpgraded();
    // Views are listed in the same catalogue table and are left out by the condition on their
    // source.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                    "AND RDB$VIEW_SOURCE IS NULL"),
              180);
    // Firebird makes domains of its own, with names starting with RDB$, for columns declared with
    // a plain type. Leaving them out counts the named domains alone.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$SYSTEM_FLAG = 0 "
                    "AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'"),
              51);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM batch_sql_log"), 191);
    std::set<std::string> recorded;
    // The ids themselves are compared as well, since a count of 191 could also be reached with a
    // wrong id among them.
    soci::rowset<std::string> ids = (Session().prepare << "SELECT sql_log_id FROM batch_sql_log");
    for (const std::string &id : ids)
        recorded.insert(id);
    // The rows are fetched while the loop runs, so the transaction may end only after it.
    Session().commit();
    EXPECT_EQ(recorded, AllStepIds());
    // a healthy first start logs no ERROR: the one key the base script never had is
    // skipped with a note, and no step stays behind
    std::istringstream log(Databases().freshLog);
    // The lines are collected instead of counted, so a failing test prints the very statements
    // that went wrong.
    std::vector<std::string> failed;
    for (std::string line; std::getline(log, line);)
        if (line.find("执行失败") != std::string::npos || line.find("数据库补丁") != std::string::npos
            || line.find("[ERROR]") != std::string::npos)
            failed.push_back(line);
    EXPECT_EQ(failed, std::vector<std::string>{});
    // This drop finds no key in a database made from the base script, so the note must be there.
    // Its line has none of the three marks searched for above.
    EXPECT_NE(Databases().freshLog.find("FK_BRANCH_G_RELATIONS_BRANCH2 不存在，跳过"),
              std::string::npos);

    const struct
    {
        const char *table, *field, *domain;
    } domains[] = {
        {"CARD_USER", "CARD_USER_PHYSICAL_NUM", "DM_GUID"},
        {"CLIENT_POINT", "CLIENT_POINT_FID", "DM_GUID"},
        {"CARD_DEPOSIT", "DEPOSIT_FID", "DM_BILL_NO"},                    // its check wants DM_FID
        {"CARD_USER_EXCEPTION", "EXCEPTION_CARD_PRINTED_NUM", "DM_GUID"}, // a key column
        {"CONSUME_POINT", "CONSUME_POINT_DATE", "DM_DATETIME"},
        {"TICKET_SEND_DETAIL", "TICKET_SEND_DETAIL_ORDER_NO", "DM_CODE"},
        {"POLICY_PROMOTION_QUANTITY", "QUANTITY_EXCEPT_ITEM", "DM_TEXT"},
        {"POS_ITEM", "ITEM_NOTE_INFO", "DM_LONG_LONG_MEMO"},
        {"APP_USER", "APP_USER_DEPARTMENT", "DM_LONG_LONG_MEMO"},
        {"POS_ITEM", "ITEM_EN_NAME", "DM_FILENAME"},
        {"MANAGEMENT_TEMPLATE", "MANAGEMENT_TEMPLATE_NUM", "DM_BIGINT"},
        {"BRANCH", "MANAGEMENT_TEMPLATE_NUMS", "DM_LONG_LONG_MEMO"},
    };
    // The names in this table are upper case because DomainOf compares them with the catalogue as
    // they stand.
    for (const auto &d : domains)
        EXPECT_EQ(DomainOf(d.table, d.field), d.domain) << d.table << "." << d.field;

    const struct
    {
        const char *table, *field;
        bool exists;
    } fields[] = {
        {"pos_item", "item_level2_break_point", false},
        {"pos_item", "STORE_ITEM_PACK", false},
        {"branch", "branch_off_locked", true},
        {"pos_order_detail", "employee_name", true},
        {"point_order", "except_branch", true},
        {"DISCOUNT_CODE_DETAIL", "ITEM_GRADE_NUM", true},
    };
    // FieldExists takes names in either case, as the mixed spelling of the table shows. The two
    // columns expected to be absent are checked so that a lost removal is noticed too.
    for (const auto &f : fields)
        EXPECT_EQ(localdb::TShopDBPool::FieldExists(Session(), f.table, f.field), f.exists)
            << f.table << "." << f.field;
    EXPECT_TRUE(localdb::TShopDBPool::FieldIsNullable(
        Session(), "STORE_MATRIX", "STORE_MATRIX_BASE_STOCK"));
    EXPECT_TRUE(localdb::TShopDBPool::FieldIsNullable(Session(), "POS_MACHINE", "STOREHOUSE_NUM"));
    // The absence of these two foreign keys is part of the end state, like the columns that are
    // gone.
    EXPECT_FALSE(localdb::TShopDBPool::ForeignKeyExists(
        Session(), "POLICY_PROMOTION_DETAIL", "FK_POLICY_P_RELATIONS_POS_ITEM2"));
    EXPECT_FALSE(localdb::TShopDBPool::ForeignKeyExists(
        Session(), "allinpay_log", "FK_ALLINPAY_RELATIONS_BRANCH_A"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$REF_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = "
                    "'FK_PAYMENT_RELATIONS_POS_ORDE' AND RDB$DELETE_RULE = 'CASCADE'"),
              1);
    // keys named by their steps, and the key of discount_code_detail over four columns
    for (const char *key : {"PK_VIP_SALE_ITEM",
                            "PK_ITEM_SPEC_KEY",
                            "PK_ITEM_RETAIL_REPORT",
                            "PK_BATCH_SQL_LOG",
                            "PK_POLICY_TIMESLOT",
                            "PK_CLIENT_POINT"})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                    "RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND "
                                    "RDB$CONSTRAINT_NAME = '")
                        + key + "'"),
                  1)
            << key;
    // The index has one segment row for each column of the key, so four rows mean four columns.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = "
                    "'PK_DISCOUNT_CODE_DETAIL'"),
              4);
}

TEST_F(SchemaUpgrade, ASecondRunAppliesNothing)
{
    OpenUpgraded();
    const std::string before = Schema();
    localdb::UpgradeSchema1(*pool, upgrade);
    // The log of this test starts empty; the first start's log is kept apart in Databases(). No
    // statement line at all means that the records alone stopped the steps.
    EXPECT_EQ(LogCount("[ExecuteSQL]"), 0u);
    EXPECT_EQ(LogCount("数据库补丁"), 0u);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM batch_sql_log"), 191);
    EXPECT_EQ(Schema(), before);
}

TEST_F(SchemaUpgrade, APartlyUpgradedDatabaseReachesTheSameEndState)
{
    OpenUpgraded();
    // Kept as text because the next Open replaces the file it was read from.
    const std::string full = Schema();

    OpenBase();
    // The base database has no step log, and RunStep, called directly here, needs one to look up
    // and record its step.
    Exec(localdb::kCreateBatchSqlLog);
    const auto first = localdb::upgrade::Routine1();
    const auto second = localdb::upgrade::Routine2();
    for (const auto &step : first.Steps)
        localdb::upgrade::RunStep(*pool, step.Id, first.ActionsOf(step), upgrade);
    // Half of the 87 steps is 43 by integer division, so the upgrade is cut off in the middle of
    // the second routine.
    for (std::size_t i = 0; i < second.Steps.size() / 2; ++i)
        localdb::upgrade::RunStep(
            *pool, second.Steps[i].Id, second.ActionsOf(second.Steps[i]), upgrade);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM batch_sql_log"), 29 + 43);
    // 72 steps are recorded by now, so this run has the other 119 to do and must pass over the
    // first ones by their records.
    localdb::UpgradeSchema1(*pool, upgrade);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM batch_sql_log"), 191);
    // Column positions and defaults are part of the text. A step that depended on running in the
    // same start as an earlier one would show here.
    EXPECT_EQ(Schema(), full);
}

TEST_F(SchemaUpgrade, SingleStepsOnAnUpgradedDatabase)
{
    OpenUpgraded();
    // unchecked additions of columns that exist: one failure line each, step still recorded
    Forget("201808080001");
    // no action at all: the id only
    Forget("201808010002");
    // the drop of a missing key is skipped with a note, and the key is added again
    Exec("ALTER TABLE DISCOUNT_CODE_DETAIL DROP CONSTRAINT PK_DISCOUNT_CODE_DETAIL");
    Forget("202405220001");
    // Three steps lack their record, so 188 remain in the log and just these three run.
    localdb::UpgradeSchema1(*pool, upgrade);

    // All three are recorded again, including the one without actions and the one whose two
    // additions fail.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM batch_sql_log"), 191);
    EXPECT_EQ(
        LogCount("[ExecuteSQL][ALTER TABLE pos_item ADD item_transfer_gross dm_price]执行失败。"),
        1u);
    EXPECT_EQ(LogCount("[ExecuteSQL][ALTER TABLE pos_item ADD item_transfer_fixed_gross dm_bool "
                       "default 0 NOT NULL]执行失败。"),
              1u);
    EXPECT_EQ(LogCount("PK_DISCOUNT_CODE_DETAIL 不存在，跳过"), 1u);
    // The key is back with its four columns, so skipping the drop did not skip the addition that
    // follows it in the step.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = "
                    "'PK_DISCOUNT_CODE_DETAIL'"),
              4);
    // The two additions named above account for both failure lines, so the other two steps ran
    // without one.
    EXPECT_EQ(LogCount("执行失败。"), 2u);
}

// The customised packages' groups and item rows take the tenant into their keys: the rows of
// a database with the old keys stay, and another tenant's package of the same number fits.
TEST_F(SchemaUpgrade, ThePackageGroupKeysTakeTheTenantAndKeepTheRows)
{
    OpenUpgraded();
    // The upgraded keys are taken off so that the old ones, which lack the tenant, can be put in
    // their place under the same names.
    for (const char *statement : {
             "ALTER TABLE customize_package_group_detail DROP CONSTRAINT PK_CUSTOMIZE_PACKAGE_DETAIL",
             "ALTER TABLE customize_package_group DROP CONSTRAINT PK_CUSTOMIZE_PACKAGE_GROUP"})
        Exec(statement);
    Exec("ALTER TABLE customize_package_group_detail ADD CONSTRAINT PK_CUSTOMIZE_PACKAGE_DETAIL "
         "PRIMARY KEY (customize_package_no, group_num, detail_num)");
    Exec("ALTER TABLE customize_package_group ADD CONSTRAINT PK_CUSTOMIZE_PACKAGE_GROUP "
         "PRIMARY KEY (customize_package_no, group_num)");
    // Adds one group and one item row that differ between calls in nothing but the tenant. Under
    // the old keys a second call with another tenant would be a duplicate.
    auto addRows = [this](const char *book) {
        Exec(std::string("INSERT INTO customize_package_group (customize_package_no, system_book_code, "
                         "group_name, group_num) VALUES ('P1', '") + book + "', '主食', 1)");
        Exec(std::string("INSERT INTO customize_package_group_detail (customize_package_no, "
                         "system_book_code, item_num, detail_num, group_num) VALUES ('P1', '")
             + book + "', 100, 1, 1)");
    };
    // The rows go in before the step runs, so the new keys have to be built over existing data.
    addRows("1001");
    Forget("202612190012");
    localdb::UpgradeSchema1(*pool, upgrade);
    EXPECT_TRUE(localdb::StepApplied(*pool, "202612190012"));
    // The row counts show that the tables were not emptied to change their keys.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM customize_package_group"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM customize_package_group_detail"), 1);
    // This insertion is the real proof: package P1, group 1, detail 1 is there already for tenant
    // 1001, and the tenant in the key makes room for the second.
    addRows("2002");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM customize_package_group_detail WHERE customize_package_no = 'P1'"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = "
                    "'PK_CUSTOMIZE_PACKAGE_GROUP' AND RDB$FIELD_NAME = 'SYSTEM_BOOK_CODE'"),
              1);
}

// A tenant without an item cache looks each scanned barcode up in the database: the barcode
// and grade indexes reach a database made before them once, and the look-up then reads a few
// rows instead of every item (the attachment's record reads, as the engine counts them).
TEST_F(SchemaUpgrade, TheBarcodeIndexesComeOnceAndServeTheBarcodeLookUp)
{
    constexpr const char *kStep = "202612300001";
    const char *const indexes[] = {"IX_ITEM_BAR_CODE", "IX_POS_ITEM_GRADE_BARCODE", "IX_POS_ITEM_GRADE_ITEM"};
    OpenUpgraded();
    // Dropping the indexes and forgetting the step gives the state of a database made before them.
    for (const char *index : indexes)
        Exec(std::string("DROP INDEX ") + index);
    Forget(kStep);

    // There must be far more items than the limit of 50 reads used below, or a walk through the
    // whole table could stay under it.
    constexpr int kItems = 3000;
    model::TPosItemArray items;
    for (int num = 1; num <= kItems; ++num) {
        // Every hundredth item is graded, 30 in all. Item 2000 is one of them, and items 42 and
        // 1500 are looked up as well.
        const bool graded = num % 100 == 0;
        model::TPosItem *item = items.Add();
        item->ItemNum = num;
        item->SystemBookCode = "1001";
        item->ItemCode = "C" + std::to_string(num);
        item->ItemName = "商品" + std::to_string(num);
        item->ItemType = graded ? 10 : 1;
        item->ItemUnit = "个";
        item->ItemDepartment = "食品";
        item->ItemRegularPrice = 10.5;
        // item 42 has three barcodes
        for (int bar = 1; bar <= (num == 42 ? 3 : 1); ++bar) {
            model::TItemBar *row = item->GetItemBarList()->Add();
            row->ItemNum = num;
            row->ItemBarNum = bar;
            row->SystemBookCode = "1001";
            // The code is the barcode's number, then 69, then seven digits: item 1500 has
            // "1691001500" and the third barcode of item 42 is "3691000042". No two items share a
            // code, so a look-up has one right answer.
            row->ItemBarCode = std::to_string(bar) + "69" + std::to_string(1000000 + num);
            row->ItemBarRate = 1;
        }
        if (graded) {
            model::TPosItemGrade *grade = item->GetPosItemGradeList()->Add();
            grade->ItemGradeNum = num;
            grade->ItemNum = num;
            grade->SystemBookCode = "1001";
            grade->ItemGradeCode = "G" + std::to_string(num);
            grade->ItemGradeBarcode = "GB" + std::to_string(num);
            grade->ItemGradeName = "大";
            grade->ItemGradeType = 1;
        }
    }
    localdb::items::StoreItemDownload(Session(), "1001", &items);
    Session().commit();

    // Gives the number of records this connection has read so far, by walking a table or through
    // an index. Firebird fixes the monitoring values once per transaction, so without the first
    // commit two calls could return the same old figure.
    const auto recordReads = [this] {
        long long reads = -1;
        Session().commit(); // a new transaction: a new snapshot of the counters
        Session() << "SELECT R.MON$RECORD_SEQ_READS + R.MON$RECORD_IDX_READS FROM MON$ATTACHMENTS A "
                     "JOIN MON$RECORD_STATS R "
                     "ON R.MON$STAT_ID = A.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION",
            soci::into(reads);
        Session().commit();
        return reads;
    };
    // the look-up of one code: the item numbers found and the rows it read
    const auto lookUp = [&](const std::string &code) {
        // The counter belongs to the whole connection and may take in more than the look-up's own
        // rows. The tests therefore compare the difference with a bound and not with an exact
        // number.
        const long long before = recordReads();
        localdb::TPosItemFBDao dao(Session(), "Firebird");
        const auto found = dao.FindByBarcode("1001", code);
        std::vector<int> nums;
        for (int i = 0; i < found->Count(); ++i)
            nums.push_back(found->GetItems(i)->ItemNum);
        return std::make_pair(nums, recordReads() - before);
    };
    // The first look-up runs before the step, on purpose: it shows that the answer is right
    // without the index, and that the counter does notice a full walk.
    const auto [withoutIndex, fullReads] = lookUp("169" + std::to_string(1000000 + 1500));
    EXPECT_EQ(withoutIndex, std::vector<int>{1500});
    EXPECT_GE(fullReads, kItems) << "without the index every item is read";

    localdb::UpgradeSchema1(*pool, upgrade);
    EXPECT_TRUE(localdb::StepApplied(*pool, kStep));
    for (const char *index : indexes)
        EXPECT_TRUE(localdb::TShopDBPool::IndexExists(Session(), index)) << index;
    // Each of the three barcodes of item 42 must lead to it, and once. The code starting with 469
    // belongs to no barcode and must give an empty list, at the same low cost.
    const struct
    {
        std::string code;
        std::vector<int> nums;
    } cases[] = {
        {"169" + std::to_string(1000000 + 1500), {1500}},
        {"169" + std::to_string(1000000 + 42), {42}},
        {"269" + std::to_string(1000000 + 42), {42}},
        {"369" + std::to_string(1000000 + 42), {42}},
        {"169" + std::to_string(1000000 + 2000), {2000}}, // graded: its grades come by item
        {"469" + std::to_string(1000000 + 42), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const auto [nums, reads] = lookUp(c.code);
        EXPECT_EQ(nums, c.nums);
        // The bound leaves room for the few side reads and is still far below the 3000 items.
        EXPECT_LT(reads, 50) << "a few rows, not every item";
    }
    localdb::TPosItemFBDao dao(Session(), "Firebird");
    const auto graded = dao.FindByBarcode("1001", "169" + std::to_string(1000000 + 2000));
    ASSERT_EQ(graded->Count(), 1);
    // The list can be null for an item without grades, so it is checked before it is used.
    ASSERT_NE(graded->GetItems(0)->PeekPosItemGradeList(), nullptr);
    EXPECT_EQ(graded->GetItems(0)->PeekPosItemGradeList()->Count(), 1);

    // the engine's plan of the look-up's own statement (as the session keeps it prepared): the
    // code's index, then a sort of the few rows, never a walk of a whole key in order
    std::string lookUpSql;
    {
        soci::indicator ind = soci::i_null;
        // This query contains the searched column name in its own text and would find itself; the
        // last condition keeps it out.
        Session() << "SELECT FIRST 1 CAST(MON$SQL_TEXT AS VARCHAR(8000)) FROM MON$STATEMENTS "
                     "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING "
                     "'ITEM_BAR.ITEM_BAR_CODE' AND MON$SQL_TEXT NOT CONTAINING 'MON$STATEMENTS'",
            soci::into(lookUpSql, ind);
        Session().commit();
    }
    // An empty text would make isql print no plan, and the failure would then point at the index
    // instead of the missing statement.
    ASSERT_FALSE(lookUpSql.empty());
    std::string why;
    ASSERT_TRUE(pool->HoldForTools(why)) << why; // isql wants the file to itself
    // PLANONLY has isql prepare the statement and print its plan without executing it.
    const std::string plan = RunIsql(dir / kDatabaseFile, "SET PLANONLY ON;\n" + lookUpSql + ";\n");
    // The pool is given back before the plan is judged, so the rest of the test has a working
    // connection whatever the outcome.
    pool->ResumeAfterTools();
    // ITEM_BAR comes first, through the index on the code, and each row found leads to its item by
    // primary key. The reverse order would start from the items and read many of them.
    EXPECT_NE(plan.find("PLAN SORT (JOIN (ITEM_BAR INDEX (IX_ITEM_BAR_CODE), POS_ITEM INDEX (PK_POS_ITEM)))"),
              std::string::npos)
        << lookUpSql << "\n" << plan;

    // a second run does nothing; a step left unrecorded with an index already made (or one
    // missing) runs again without an error and completes the set
    const std::size_t statements = LogCount("[ExecuteSQL]");
    localdb::UpgradeSchema1(*pool, upgrade);
    EXPECT_EQ(LogCount("[ExecuteSQL]"), statements);
    // a new pool: the look-ups' prepared statements hold the index
    pool.reset();
    // The new pool opens the same file, with the rows and step records as they were; Open would
    // have replaced it with a fresh copy.
    pool = std::make_unique<localdb::TShopDBPool>(
        SettingsIn(dir.Path()), std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
    // One index is missing and the other two exist, so the step must make the first without
    // failing on the others.
    Exec("DROP INDEX IX_POS_ITEM_GRADE_ITEM");
    Forget(kStep);
    localdb::UpgradeSchema1(*pool, upgrade);
    EXPECT_TRUE(localdb::StepApplied(*pool, kStep));
    for (const char *index : indexes)
        EXPECT_TRUE(localdb::TShopDBPool::IndexExists(Session(), index)) << index;
    // This covers each upgrade run of the test, as the log is one from start to end.
    EXPECT_EQ(LogCount("执行失败"), 0u);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM batch_sql_log"), 191);
}

TEST_F(SchemaUpgrade, TicketTablesAreEmptiedOnlyWhenMarketActionDetailIsCreated)
{
    // The first pass runs the step with market_action_detail in place, the second with the table
    // dropped. Each pass opens a fresh copy, so the row and the dropped table of one do not reach
    // the other.
    for (const bool created : {false, true}) {
        SCOPED_TRACE(created);
        OpenUpgraded();
        Exec("INSERT INTO ticket_send (ticket_send_fid, system_book_code, branch_num, "
             "ticket_send_date, ticket_send_man, ticket_send_start_num, ticket_send_end_num, "
             "ticket_send_sync_flag, ticket_send_uuid) "
             "VALUES ('T1', '1001', 7, '2024-05-01 00:00:00', 'm', '1', '2', 0, 'u1')");
        if (created)
            Exec("DROP TABLE market_action_detail");
        // The database is fully upgraded, so without this the recorded step would be skipped in
        // both passes.
        Forget("201504130101");
        localdb::UpgradeSchema1(*pool, upgrade);
        EXPECT_TRUE(localdb::StepApplied(*pool, "201504130101"));
        EXPECT_TRUE(localdb::TShopDBPool::TableExists(Session(), "market_action_detail"));
        // The row survives when the table was there and goes when the step had to create it. An
        // unconditional deletion would lose tickets whenever the step ran again.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ticket_send"), created ? 0 : 1);
    }
}

TEST_F(SchemaUpgrade, TemporaryPaymentsAreKeyedByBillNumberOnlyForListedTenants)
{
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed);
        OpenUpgraded();
        // the key changes only from DM_CODE, which temp_payment of older versions had
        Exec("DROP TABLE temp_payment");
        // The domain of payment_no is what the step looks at, so it has to be DM_CODE here in both
        // passes; the tenant is then the one difference between them.
        Exec("CREATE TABLE temp_payment (payment_no dm_code NOT NULL, payment_memo dm_memo, "
             "CONSTRAINT PK_TEMP_PAYMENT PRIMARY KEY (payment_no))");
        Forget("202200813001");
        // Set in each pass, because the settings belong to the fixture and would keep the value of
        // the pass before. The tenant comes from these settings and not from the database file,
        // whose name stays that of 1001.
        upgrade.TenantCode = listed ? "60506" : "1001";
        localdb::UpgradeSchema2(*pool, upgrade);
        // The step is recorded for the unlisted tenant too, although its check kept the change
        // out. A tenant listed later would not get the change on such a database, as the record
        // makes the step be skipped.
        EXPECT_TRUE(localdb::StepApplied(*pool, "202200813001"));
        EXPECT_EQ(DomainOf("TEMP_PAYMENT", "PAYMENT_NO"), listed ? "DM_BILL_NO" : "DM_CODE");
        // The primary key must be there in both passes: untouched for one tenant, and for the
        // other put back after the column was rebuilt.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                        "RDB$CONSTRAINT_NAME = 'PK_TEMP_PAYMENT'"),
                  1);
    }
}

} // namespace
} // namespace localdbtest
