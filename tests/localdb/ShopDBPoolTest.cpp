// The database pool: names and paths, creation, the password and its stores,
// the catalogue checks, the statement runner, and its end while workers read.
#include "LocalDbFixture.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "core/Codec.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace localdbtest {
namespace {

using localdb::TShopDBPool;
using localdb::TShopDBSettings;

// Both functions work from the settings alone: nothing is opened, and the program folder need not
// exist.
TEST(ShopDBPoolNames, FileNameAndConnectionPathFollowTenantBranchAndAutoSynch)
{
    // A tenant named in perBranch gets "00" and the branch behind its code. The branch is not
    // padded to a width: 3 gives 94003, but 12 gives 940012. With autoSynch the path names the
    // server and the program folder, without it the bare file name.
    const struct
    {
        std::string tenant;
        int branch;
        std::vector<std::string> perBranch;
        bool autoSynch;
        std::string file;
        std::string path;
    } cases[] = {
        {"94", 3, {"94"}, false, "SHOPDATA_94003.FDB", "SHOPDATA_94003.FDB"},
        {"94", 12, {"94"}, false, "SHOPDATA_940012.FDB", "SHOPDATA_940012.FDB"},
        {"94", 7, {"94"}, true, "SHOPDATA_94007.FDB", "localhost:/opt/till/SHOPDATA_94007.FDB"},
        {"1001", 3, {"94"}, true, "SHOPDATA_1001.FDB", "localhost:/opt/till/SHOPDATA_1001.FDB"},
        {"1001", 3, {"94"}, false, "SHOPDATA_1001.FDB", "SHOPDATA_1001.FDB"},
        {"1001", 3, {"94", "1001"}, false, "SHOPDATA_1001003.FDB", "SHOPDATA_1001003.FDB"},
        {"94", 3, {}, false, "SHOPDATA_94.FDB", "SHOPDATA_94.FDB"},
    };
    for (const auto &c : cases) {
        TShopDBSettings s;
        s.TenantCode = c.tenant;
        s.BranchNum = c.branch;
        s.PerBranchTenants = c.perBranch;
        s.AutoSynch = c.autoSynch;
        s.ProgramDir = "/opt/till";
        EXPECT_EQ(TShopDBPool::DatabaseFileNameFor(s), c.file) << c.tenant << "/" << c.branch;
        EXPECT_EQ(TShopDBPool::ConnectionPathFor(s), c.path) << c.tenant << "/" << c.branch;
    }
    EXPECT_EQ(TShopDBPool::GetDBType(), "Firebird");
    const localdb::TTransactionDesc desc = TShopDBPool::NewTransactionDesc();
    EXPECT_EQ(desc.TransactionID, 1);
    EXPECT_EQ(desc.GlobalID, 0);
    EXPECT_EQ(desc.IsolationLevel, localdb::TTransactionDesc::TIsolation::ReadCommitted);
}

//! A password change whose answers the test sets (the embedded engine has none to refuse).
class ScriptedPasswordChange final : public localdb::IPasswordChange
{
public:
    // The answers are used from the front, one for each change; once they have run out, or with an
    // empty list, each change succeeds.
    explicit ScriptedPasswordChange(std::vector<bool> answers)
        : m_answers(std::move(answers))
    {}
    // Notes the password and touches neither the pool nor the database, so the tests can see which
    // passwords were asked for and in what order.
    bool ChangePassword(TShopDBPool &, const std::string &password) override
    {
        passwords.push_back(password);
        const bool answer = m_answers.empty() ? true : m_answers.front();
        if (!m_answers.empty())
            m_answers.erase(m_answers.begin());
        return answer;
    }
    std::vector<std::string> passwords;

private:
    std::vector<bool> m_answers;
};

//! A BookInfo store that loses what it is given.
class ForgetfulBookInfo final : public localdb::IBookInfoStore
{
public:
    std::string ReadBookInfo() override { return {}; }
    void WriteBookInfo(const std::string &) override {}
};

// The permission bits alone, without the file type. The structure starts zeroed, so a file that
// does not exist gives 0 and fails the comparison with 0600.
unsigned ModeOf(const std::filesystem::path &file)
{
    struct stat st
    {
    };
    ::stat(file.c_str(), &st);
    return st.st_mode & 0777;
}

// Unlike LocalDbTest it opens no pool: the database is ready in the folder, and each test starts
// the pool itself with the stores and the password change it wants to examine.
class ShopDBPoolStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::InitLogging(dir.Path());
        settings = SettingsIn(dir.Path());
        // The name has to be the one the pool derives for tenant 1001; otherwise the pool would
        // find no database and create one.
        std::filesystem::copy_file(TemplateDatabase(), dir / "SHOPDATA_1001.FDB");
    }
    // Runs before the members are destroyed, so the log is closed before its folder goes away.
    void TearDown() override { core::ShutdownLogging(); }
    std::string LogText() const { return ReadLog(dir.Path()); }

    testsupport::TempDir dir;
    TShopDBSettings settings;
};

TEST_F(ShopDBPoolStart, WithoutStoredPasswordSetsARandomOneAndKeepsItInBothStoresEnciphered)
{
    auto change = std::make_unique<ScriptedPasswordChange>(std::vector<bool>{true});
    // The pool takes over the object, so a plain pointer is kept to look at it. It is valid as
    // long as the pool lives.
    ScriptedPasswordChange *changes = change.get();
    auto pool = std::make_unique<TShopDBPool>(
        settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"), std::move(change));

    // Has to be an ASSERT: the next line reads the first entry.
    ASSERT_EQ(changes->passwords.size(), 1u);
    const std::string password = changes->passwords[0];
    // 32 upper-case hex digits. They contain nothing that would need quoting in a statement or a
    // connection string.
    EXPECT_EQ(password.size(), 32u);
    EXPECT_EQ(password.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_FALSE(pool->UsesFactoryPassword());

    const std::string bookInfo = localdb::TBookInfoFile(dir / "BookInfo").ReadBookInfo();
    EXPECT_EQ(core::DecryptWithHexKey(bookInfo, kStoreKey, false), password);
    // ReadStoredPassword gives the enciphered text, not the password, and both stores hold the
    // same one.
    EXPECT_EQ(pool->ReadStoredPassword(), bookInfo);
    EXPECT_EQ(ModeOf(dir / "BookInfo"), 0600u);
    EXPECT_EQ(ModeOf(dir / "Database.ini"), 0600u);

    const std::string log = LogText();
    EXPECT_NE(log.find("[同步模式]完成注册表写入"), std::string::npos) << log;
    EXPECT_NE(log.find("[同步模式]完成链接数据库"), std::string::npos) << log;
    // Neither the new nor the factory password may appear in the log, although the start reports
    // its steps there.
    EXPECT_EQ(log.find(password), std::string::npos);
    EXPECT_EQ(log.find(settings.FactoryPassword), std::string::npos);

    // the next start takes the stored one and changes nothing
    pool.reset();
    auto again = std::make_unique<ScriptedPasswordChange>(std::vector<bool>{});
    ScriptedPasswordChange *againChanges = again.get();
    TShopDBPool second(
        settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"), std::move(again));
    // The empty list would have agreed to a change, so this shows that none was asked for.
    EXPECT_TRUE(againChanges->passwords.empty());
    EXPECT_NO_THROW(second.GetConnection());
}

// A store text of another key decrypts to bytes that are no password: it is refused with the
// system's error, never put into the connection string, and the stores are set afresh.
TEST_F(ShopDBPoolStart, AStoredPasswordThatDoesNotDecryptIsRefusedAndSetAfresh)
{
    const std::string otherKey = "ffeeddccbbaa99887766554433221100";
    // Three ways to fail: enciphered under another key, hex of the right length (16 bytes, one
    // cipher block) that was never enciphered, and text that is not hex.
    for (const std::string &stored : {core::EncryptWithHexKey("ABCDEF0123456789", otherKey),
                                      std::string("0123456789abcdef0123456789abcdef"),
                                      std::string("not hex at all")}) {
        SCOPED_TRACE(stored);
        // Only BookInfo is spoiled. After the first round Database.ini is there too, with the
        // password set in that round, and still a new one is expected: what BookInfo holds goes
        // first.
        localdb::TBookInfoFile(dir / "BookInfo").WriteBookInfo(stored);
        auto change = std::make_unique<ScriptedPasswordChange>(std::vector<bool>{true});
        ScriptedPasswordChange *changes = change.get();
        TShopDBPool pool(settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"),
                         std::move(change));
        ASSERT_EQ(changes->passwords.size(), 1u) << "a new password, as for a till without one";
        EXPECT_EQ(changes->passwords[0].size(), 32u);
        // The unusable text has been replaced by the new password under this installation's own
        // key.
        EXPECT_EQ(core::DecryptWithHexKey(localdb::TBookInfoFile(dir / "BookInfo").ReadBookInfo(),
                                          kStoreKey, false),
                  changes->passwords[0]);
        EXPECT_NE(LogText().find("[ReadPassword ERROR]存储的数据库密码无法用本机密钥解密，不予使用"),
                  std::string::npos);
        EXPECT_NO_THROW(pool.GetConnection());
    }
}

TEST_F(ShopDBPoolStart, BookInfoWithoutDatabaseIniCreatesTheIni)
{
    // Any password does here, as the embedded engine does not check it; what counts is that the
    // enciphered text reaches the other store unchanged.
    const std::string enciphered = core::EncryptWithHexKey("ABCDEF0123", kStoreKey);
    localdb::TBookInfoFile(dir / "BookInfo").WriteBookInfo(enciphered);
    TShopDBPool pool(settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
    EXPECT_EQ(pool.ReadStoredPassword(), enciphered);
    EXPECT_EQ(ModeOf(dir / "Database.ini"), 0600u);
}

TEST_F(ShopDBPoolStart, DatabaseIniWithoutBookInfoFillsBookInfo)
{
    const std::string enciphered = core::EncryptWithHexKey("ABCDEF0123", kStoreKey);
    // The opposite case: only the ini file has the password, under the key DataProject in the
    // section Configuration.
    localdb::WriteIniValue(dir / "Database.ini", "Configuration", "DataProject", enciphered);
    auto change = std::make_unique<ScriptedPasswordChange>(std::vector<bool>{});
    ScriptedPasswordChange *changes = change.get();
    TShopDBPool pool(
        settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"), std::move(change));
    EXPECT_EQ(localdb::TBookInfoFile(dir / "BookInfo").ReadBookInfo(), enciphered);
    // A password found in one store is enough, so no new one is set.
    EXPECT_TRUE(changes->passwords.empty());
}

// Storing the new password although the change failed would lock the till out at the next start,
// so the stores are written only for a password that the change accepted.
TEST_F(ShopDBPoolStart, FailedPasswordChangeKeepsThePasswordThatWorkedAndStoresNothing)
{
    TShopDBPool pool(settings,
                     std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"),
                     std::make_unique<ScriptedPasswordChange>(std::vector<bool>{false}));
    EXPECT_TRUE(pool.UsesFactoryPassword());
    // With both stores empty, the next start finds no password and tries again.
    EXPECT_TRUE(pool.ReadStoredPassword().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "BookInfo"));
    EXPECT_NE(LogText().find("[同步模式]执行sql失败"), std::string::npos);
    EXPECT_NO_THROW(pool.GetConnection());
}

// Once the password is changed the pool reads BookInfo back. This store answers with nothing, so
// the random password could not be found again, and a second change returns to the factory one.
TEST_F(ShopDBPoolStart, LostBookInfoSetsTheFactoryPasswordBack)
{
    auto change = std::make_unique<ScriptedPasswordChange>(std::vector<bool>{true, true});
    ScriptedPasswordChange *changes = change.get();
    TShopDBPool pool(settings, std::make_unique<ForgetfulBookInfo>(), std::move(change));
    // Two changes in order: first the random password, then the factory password.
    ASSERT_EQ(changes->passwords.size(), 2u);
    EXPECT_EQ(changes->passwords[1], settings.FactoryPassword);
    EXPECT_TRUE(pool.UsesFactoryPassword());
    // Database.ini must follow the second change; with the random password left in it, the next
    // start would use one that is no longer valid.
    EXPECT_EQ(core::DecryptWithHexKey(pool.ReadStoredPassword(), kStoreKey, false),
              settings.FactoryPassword);
    EXPECT_NE(LogText().find("更改密码失败：使用原密码处理链接"), std::string::npos);
}

TEST_F(ShopDBPoolStart, ExistingDatabaseWithAutoSynchUsesTheServerPath)
{
    settings.AutoSynch = true;
    // Neither a store nor a password change is given, and only the path is looked at; the test
    // asks for no connection, so it needs no running server.
    TShopDBPool pool(settings, nullptr, nullptr);
    EXPECT_EQ(pool.ConnectionPath(), "localhost:" + dir.Path().string() + "/SHOPDATA_1001.FDB");
}

TEST(ShopDBPoolCreate, NewDatabaseIsReachedByTheBareNameForTheRestOfTheRun)
{
    testsupport::TempDir folder;
    core::InitLogging(folder.Path());
    TShopDBSettings s = SettingsIn(folder.Path());
    // The same setting that gives the server path for an existing database. Here the folder is
    // empty, so the pool creates the file and keeps the bare name it was created under.
    s.AutoSynch = true;
    {
        TShopDBPool pool(s, std::make_unique<localdb::TBookInfoFile>(folder / "BookInfo"));
        EXPECT_EQ(pool.ConnectionPath(), "SHOPDATA_1001.FDB");
        EXPECT_TRUE(TShopDBPool::TableExists(pool.GetConnection(), "system_book"));
    }
    core::ShutdownLogging();
}

// Three starts on one file: the first creates it, the second finds it widened, the third finds it
// right again. Only the second may warn.
TEST(ShopDBPoolCreate, TheDatabaseFileIsTheTillUsersAlone)
{
    testsupport::TempDir folder;
    core::InitLogging(folder.Path());
    const TShopDBSettings s = SettingsIn(folder.Path());
    const auto file = folder / "SHOPDATA_1001.FDB";
    {
        TShopDBPool pool(s, std::make_unique<localdb::TBookInfoFile>(folder / "BookInfo"));
        pool.GetConnection();
    }
    EXPECT_EQ(ModeOf(file), 0600u);
    // The mode is right from the creation on, so the first start has nothing to report.
    EXPECT_EQ(ReadLog(folder.Path()).find("[ WARN]"), std::string::npos);

    // widened by hand: the next start narrows it again and says so once
    std::filesystem::permissions(file, std::filesystem::perms(0664),
                                 std::filesystem::perm_options::replace);
    {
        TShopDBPool pool(s, std::make_unique<localdb::TBookInfoFile>(folder / "BookInfo"));
        pool.GetConnection();
    }
    EXPECT_EQ(ModeOf(file), 0600u);
    {
        // This start finds 0600 and has to stay silent; a warning here would make the count below
        // 2.
        TShopDBPool pool(s, std::make_unique<localdb::TBookInfoFile>(folder / "BookInfo"));
    }
    core::ShutdownLogging();
    const std::string log = ReadLog(folder.Path());
    std::size_t warnings = 0;
    for (auto at = log.find("[ WARN]"); at != std::string::npos; at = log.find("[ WARN]", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << log;
    // Cuts out the warning's own line, so that the file name and the old mode have to stand in the
    // warning itself and not somewhere else in the log.
    const auto warn = log.substr(log.find("[ WARN]"));
    const std::string line = warn.substr(0, warn.find('\n'));
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find("0664"), std::string::npos) << line;
}

TEST(ShopDBPoolCreate, FailingSchemaScriptRemovesTheNewFile)
{
    testsupport::TempDir folder;
    core::InitLogging(folder.Path());
    TShopDBSettings s = SettingsIn(folder.Path());
    // The first statement succeeds and the second does not, so at the failure there is a database
    // with part of its tables.
    s.SchemaScript = "CREATE TABLE fine (x INTEGER); CREATE TABLE broken (;";
    TShopDBPool pool(s, std::make_unique<localdb::TBookInfoFile>(folder / "BookInfo"));
    // A half-built file left behind would be taken for a finished database by the next start, so
    // it is removed.
    EXPECT_FALSE(std::filesystem::exists(folder / "SHOPDATA_1001.FDB"));
    EXPECT_NE(ReadLog(folder.Path()).find("[同步模式][ExecuteScript ERROR]"), std::string::npos);
    // The constructor logs the failure and returns; the error reaches the caller on the first use
    // of a connection.
    EXPECT_THROW(pool.GetConnection(), std::exception);
    core::ShutdownLogging();
}

TEST(ShopDBPoolCreate, UncreatableDatabaseIsLoggedAndReportedOnFirstUse)
{
    testsupport::TempDir folder;
    core::InitLogging(folder.Path());
    TShopDBSettings s = SettingsIn(folder.Path());
    // The parent folder does not exist, so the file cannot be made. BookInfo stays in the existing
    // folder, which limits the failure to the database.
    s.WorkingDir = folder / "missing" / "folder";
    TShopDBPool pool(s, std::make_unique<localdb::TBookInfoFile>(folder / "BookInfo"));
    const std::string log = ReadLog(folder.Path());
    // The failure is logged twice under different headings, and both are expected.
    EXPECT_NE(log.find("[同步模式][CreateDatabase ERROR]"), std::string::npos) << log;
    EXPECT_NE(log.find("[同步模式][ResourceDB CreateDatabase ERROR]"), std::string::npos);
    EXPECT_THROW(pool.GetConnection(), std::exception);
    core::ShutdownLogging();
}

using ShopDBPoolCatalogue = LocalDbTest;

TEST_F(ShopDBPoolCatalogue, ChecksAnswerTrueExactlyForOneMatch)
{
    soci::session &s = Session();
    EXPECT_TRUE(TShopDBPool::TableExists(s, "system_book"));
    // Names are found in either case, although the catalogue holds them in capitals.
    EXPECT_TRUE(TShopDBPool::TableExists(s, "SYSTEM_BOOK"));
    EXPECT_FALSE(TShopDBPool::TableExists(s, "no_such_table"));
    EXPECT_TRUE(TShopDBPool::FieldExists(s, "system_book", "book_actived"));
    EXPECT_FALSE(TShopDBPool::FieldExists(s, "system_book", "book_missing"));
    EXPECT_TRUE(TShopDBPool::FieldIsNullable(s, "system_book", "book_actived"));
    EXPECT_FALSE(TShopDBPool::FieldIsNullable(s, "system_book", "book_name"));
    // A field that does not exist also answers false, so false alone does not mean that the field
    // is NOT NULL.
    EXPECT_FALSE(TShopDBPool::FieldIsNullable(s, "system_book", "book_missing"));
    EXPECT_TRUE(TShopDBPool::FieldHasDomain(s, "system_book", "book_name", "dm_name"));
    // The field exists, but with another domain: both have to match.
    EXPECT_FALSE(TShopDBPool::FieldHasDomain(s, "system_book", "book_name", "dm_code"));
    EXPECT_TRUE(TShopDBPool::ForeignKeyExists(s, "app_user", "FK_APP_USER_RELATIONS_SYSTEM_B"));
    // The foreign key exists, but on app_user; the table is part of the question.
    EXPECT_FALSE(TShopDBPool::ForeignKeyExists(s, "system_book", "FK_APP_USER_RELATIONS_SYSTEM_B"));
    // A primary key is a constraint of this table too, but of another type.
    EXPECT_FALSE(TShopDBPool::ForeignKeyExists(s, "app_user", "PK_APP_USER"));
}

TEST_F(ShopDBPoolCatalogue, StatementsLogAndSwallowTheirFailures)
{
    // A failing schema statement leaves only a log line: the function neither raises nor returns a
    // result.
    EXPECT_NO_THROW(pool->ExecuteScriptSQL("alter table no_such_table add x integer", false));
    // book_name is missing and must not be null, so the engine refuses the row. The caller learns
    // it from the false.
    EXPECT_FALSE(
        pool->ExecuteSQL("insert into system_book (system_book_code) values ('x')", false));
    EXPECT_TRUE(pool->ExecuteSQL(
        "insert into system_book (system_book_code, book_name) values ('9', 'Nine')", true));
    // A closing semicolon and line break are accepted.
    EXPECT_TRUE(pool->ExecuteSQL(
        "insert into system_book (system_book_code, book_name) values ('8', 'Eight');\n", false));
    const std::string log = LogText();
    EXPECT_NE(log.find("[同步模式][ExecuteSQL][alter table no_such_table add x integer]执行失败。"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[同步模式][ExecuteSQL][insert into system_book (system_book_code, "
                       "book_name) values ('9', 'Nine')]成功结束。"),
              std::string::npos);
    EXPECT_EQ(log.find("Dynamic SQL Error"),
              std::string::npos); // the engine's message is not logged

    // committed: another session sees the row
    std::unique_ptr<soci::session> other = pool->CloneConnection();
    int count = 0;
    *other << "select count(*) from system_book where system_book_code in ('8', '9')",
        soci::into(count);
    EXPECT_EQ(count, 2);
}

TEST_F(ShopDBPoolCatalogue, SecretStatementsAreLoggedWithoutTheSecret)
{
    // The first text is run and the second is the one that goes into the log. The table does not
    // exist, so this checks the path of a failure, where the statement is quoted.
    EXPECT_FALSE(pool->ExecuteSQLLogged("insert into no_such_table values ('Secret123')",
                                        "insert into no_such_table values ('***')",
                                        true));
    // a password that could change the statement is never put into it
    localdb::TServerPasswordChange server;
    // The quote would end the password inside the ALTER USER statement. The change answers false,
    // and the log shows the masked statement without the refused text.
    EXPECT_FALSE(server.ChangePassword(*pool, "x' or 1=1 --"));
    const std::string log = LogText();
    EXPECT_EQ(log.find("Secret123"), std::string::npos);
    EXPECT_EQ(log.find("or 1=1"), std::string::npos);
    EXPECT_NE(log.find("[ExecuteSQL][insert into no_such_table values ('***')]执行失败。"),
              std::string::npos);
    EXPECT_NE(log.find("[ExecuteSQL][alter user SYSDBA password '***';]执行失败。"),
              std::string::npos);
}

TEST(PasswordStoreForm, IsAesEcbUnderTheHexKeyWrittenAsLowerCaseHex)
{
    // expected values from `openssl enc -aes-128-ecb -K <key> -nosalt`
    EXPECT_EQ(core::EncryptWithHexKey(" ABCDEF0123 ", kStoreKey),
              "074292911224639119fa34007d1fc100");
    EXPECT_EQ(core::EncryptWithHexKey("", kStoreKey), "00657ea140655a44782747705d422fad");
    // Hex in capitals is read as well, although it is written in small letters.
    EXPECT_EQ(core::DecryptWithHexKey("074292911224639119FA34007D1FC100", kStoreKey, false),
              "ABCDEF0123");
    // With true as the last argument the deciphered text is returned in lower case.
    EXPECT_EQ(core::DecryptWithHexKey("074292911224639119fa34007d1fc100", kStoreKey, true),
              "abcdef0123");
    // Two bytes are not a whole 16-byte block, so the text cannot be deciphered.
    EXPECT_THROW(core::DecryptWithHexKey("0742", kStoreKey, false), core::Exception);
    // AES-128 needs a key of 16 bytes, 32 hex digits; this one has 2.
    EXPECT_THROW(core::EncryptWithHexKey("x", "0011"), core::Exception);
}

TEST(DatabaseIni, WritingAKeyKeepsEveryOtherLine)
{
    testsupport::TempDir folder;
    const std::filesystem::path ini = folder / "Database.ini";
    // A missing file reads as an empty value, not as an error, which is the state of a till before
    // its first start.
    EXPECT_EQ(localdb::ReadIniValue(ini, "Configuration", "DataProject"), "");
    // The key stands in two sections, and the wanted section and key are written in small letters.
    // This shows that names are matched without regard to case and that only the right section is
    // changed.
    localdb::WritePrivateFile(ini,
                              "; kept\r\n[Other]\r\nDataProject=other\r\n[configuration]\r\n"
                              "Keep=1\r\ndataproject=old\r\n\r\n[Last]\r\nX=2\r\n");
    localdb::WriteIniValue(ini, "Configuration", "DataProject", "new");
    EXPECT_EQ(localdb::ReadIniValue(ini, "Configuration", "DataProject"), "new");
    EXPECT_EQ(localdb::ReadIniValue(ini, "Other", "DataProject"), "other");
    EXPECT_EQ(localdb::ReadIniValue(ini, "Configuration", "Keep"), "1");
    EXPECT_EQ(localdb::ReadIniValue(ini, "Last", "X"), "2");

    // A new key in an existing section, then a new section at the next line; the value written
    // before has to survive both.
    localdb::WriteIniValue(ini, "Last", "Y", "3");
    localdb::WriteIniValue(ini, "Fresh", "Z", "4");
    EXPECT_EQ(localdb::ReadIniValue(ini, "Last", "Y"), "3");
    EXPECT_EQ(localdb::ReadIniValue(ini, "Fresh", "Z"), "4");
    EXPECT_EQ(localdb::ReadIniValue(ini, "Configuration", "DataProject"), "new");
    EXPECT_EQ(ModeOf(ini), 0600u);
    // No temporary file may stay beside the ini, since it would hold the enciphered password as
    // well.
    EXPECT_FALSE(std::filesystem::exists(folder / "Database.ini.tmp"));
}

//! Rows of the engine's catalogue joined with themselves: far more than any read here lets run.
constexpr const char *kEndlessRows = "select 1 as one from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d";
//! More than a read runs before a pool that cancels it has ended.
constexpr long long kRowsOfAnUncancelledRead = 20'000'000;

// One way of reading long; the test below runs each of them against a pool that is being ended.
struct TLongReadCase
{
    const char *name;
    //! Reads on the worker's own session; tells `running` once the read runs; answers the rows.
    std::function<long long(soci::session &, const std::function<void()> &running)> read;
};

class ShopDBPoolEnd : public LocalDbTest
{};

// The program's end closes the pool while a worker's own session reads long (the item cache's
// fill of a large catalogue, which fetches its rows one by one and builds its records between
// two fetches): the pool's end cancels the read, waits for the worker's session to close, and
// the worker goes on with the failure as with any other.
TEST_F(ShopDBPoolEnd, AWorkersLongReadIsCancelledAndItsSessionClosedBeforeThePoolEnds)
{
    const TLongReadCase cases[] = {
        {"one statement that runs long",
         [](soci::session &session, const std::function<void()> &running) {
             long long rows = 0;
             // Told before the statement, because the call comes back only when the read has
             // ended.
             running();
             // The rows are counted inside the engine, so the worker spends the whole read in a
             // single call and the cancel has to reach it there.
             session << "select count(*) from (" + std::string(kEndlessRows) + " rows "
                            + std::to_string(kRowsOfAnUncancelledRead * 5) + ")",
                 soci::into(rows);
             return rows;
         }},
        {"many rows fetched one by one, with the worker's work between",
         [](soci::session &session, const std::function<void()> &running) {
             long long rows = 0;
             std::string built;
             // The rowset fetches while it is walked, so the cancel may come during a fetch or
             // between two of them.
             const soci::rowset<int> read = session.prepare << kEndlessRows;
             for (const int value : read) {
                 // After the first row the read is surely under way. It is told just once, since a
                 // promise that is set twice raises.
                 if (rows++ == 0)
                     running();
                 // Work outside the engine: a cancel that arrives now has no running call to stop
                 // and must still show at a later fetch.
                 built = std::to_string(value + rows);
                 if (rows == kRowsOfAnUncancelledRead)
                     break;
             }
             return rows;
         }},
    };
    for (const TLongReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the fixture's pool. Each round ends its pool, so the next one opens
        // another on the same file.
        if (!pool) {
            pool = std::make_unique<localdb::TShopDBPool>(
                settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
            localdb::SetShopDBPool(pool.get());
        }
        std::promise<void> running;
        // Written by the worker and read by the test only after join(), so neither variable needs
        // a lock.
        std::string ended;
        long long rows = 0;
        // The worker gets its own copies of the read and of the plain pool pointer: `pool` itself
        // is reset by the test's thread while the worker still runs.
        std::thread worker([&, read = c.read, owner = pool.get()] {
            try {
                // Declared inside the try block, so the exception closes this session before the
                // handler runs. The end of the pool waits for just that.
                localdb::TThreadConnection own(*owner);
                rows = read(own.Session(), [&] { running.set_value(); });
                ended = "the read ran to its end";
            } catch (const std::exception &e) {
                ended = e.what();
            }
        });
        // Without this wait the pool could end before the worker has opened its session, and there
        // would be no read to cancel.
        running.get_future().wait();
        // The shared pointer is withdrawn first, so that nobody picks up a pool that is about to
        // end.
        localdb::SetShopDBPool(nullptr);
        // Cancels the read and returns only when the worker's session is closed.
        pool.reset();
        worker.join();
        EXPECT_NE(ended.find("cancelled"), std::string::npos) << ended;
        // When the read raises, the assignment in the worker does not happen and rows stays 0; a
        // read that ran to its own limit would fail here.
        EXPECT_LT(rows, kRowsOfAnUncancelledRead);
    }
    // nothing of the workers is left behind: the database opens again and answers
    pool = std::make_unique<localdb::TShopDBPool>(settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
    // The pool is set again as the current one, as it was when the test began.
    localdb::SetShopDBPool(pool.get());
    int one = 0;
    // rdb$database holds exactly one row, which makes this a simple question with a known answer.
    Session() << "select count(*) from rdb$database", soci::into(one);
    EXPECT_EQ(one, 1);
}

} // namespace
} // namespace localdbtest
