#include "localdb/ShopDBPool.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/AutoCommit.h"
#include "localdb/DaoEngine.h"
#include "localdb/FbDatabase.h"
#include "localdb/FbSession.h"
#include "core/Codec.h"
#include "localdb/SchemaScript.h"

#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

#include <algorithm>
#include <chrono>
#include <openssl/rand.h>
#include <system_error>

namespace localdb {

namespace {

const char kPrefix[] = "[同步模式]";
const char kUser[] = "SYSDBA";
const char kRefusedLogin[] = "Your user name and password are not defined. Ask your database "
                             "administrator to set up a Firebird login";

TShopDBPool *g_pool = nullptr;

std::string Upper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

//! A new administrator password: 128 random bits as hexadecimal digits, so it can never
//! change what the statement that sets it does.
std::string GeneratePassword()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw core::Exception("No random source for the database password");
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

bool CountIsOne(soci::session &connection,
                const std::string &sql,
                const std::vector<std::pair<std::string, std::string>> &params)
{
    int count = 0;
    soci::indicator countInd = soci::i_ok;
    try {
        std::vector<std::string> values;
        values.reserve(params.size());
        for (const auto &param : params)
            values.push_back(Upper(param.second));
        soci::statement st(connection);
        const TStatementRelease release(st, connection);
        st.exchange(soci::into(count, countInd));
        for (std::size_t i = 0; i < params.size(); ++i)
            st.exchange(soci::use(values[i], params[i].first));
        st.alloc();
        st.prepare(sql);
        st.define_and_bind();
        st.execute(true);
    } catch (...) {
        FinishAutoStatement(connection, false);
        throw;
    }
    FinishAutoStatement(connection, true);
    return countInd == soci::i_ok && count == 1;
}

//! The engine takes one statement without its closing ";" (script texts often carry one).
std::string WithoutTrailingSemicolons(std::string sql)
{
    while (!sql.empty() && (sql.back() == ';' || static_cast<unsigned char>(sql.back()) <= ' '))
        sql.pop_back();
    return sql;
}

const char kFieldJoin[] = "SELECT COUNT(*) AS RECORD_COUNT FROM RDB$RELATION_FIELDS RF "
                          "LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                          "LEFT JOIN RDB$TYPES T ON T.RDB$TYPE = F.RDB$FIELD_TYPE "
                          "AND T.RDB$FIELD_NAME = 'RDB$FIELD_TYPE' "
                          "WHERE RF.RDB$RELATION_NAME = :TABLE_NAME "
                          "AND RF.RDB$FIELD_NAME = :FIELD_NAME";

//! Closes a session of the pool's own (its statements released first) and lets it go; one the
//! engine no longer knows is let go undestroyed, as its destructor would raise.
void CloseAndLetGo(std::unique_ptr<soci::session> &session)
{
    if (CloseSession(*session))
        session.reset();
    else
        (void)session.release();
}

} // namespace

// --- password change ---------------------------------------------------------------------------

bool TEmbeddedPasswordChange::ChangePassword(TShopDBPool &, const std::string &)
{
    return true; // the embedded engine checks no password
}

bool TServerPasswordChange::ChangePassword(TShopDBPool &pool, const std::string &password)
{
    // ALTER USER takes no parameters: only a password of letters and digits is put in.
    const bool plain =
        !password.empty() && std::all_of(password.begin(), password.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
    if (!plain) {
        TShopDBPool::LogError("[ExecuteSQL][alter user SYSDBA password '***';]执行失败。");
        return false;
    }
    return pool.ExecuteSQLLogged("alter user SYSDBA password '" + password + "';",
                                 "alter user SYSDBA password '***';",
                                 false);
}

// --- names ------------------------------------------------------------------------------------

std::string TShopDBPool::DBNameFor(const TShopDBSettings &settings)
{
    const auto &list = settings.PerBranchTenants;
    if (std::find(list.begin(), list.end(), settings.TenantCode) != list.end())
        return settings.TenantCode + "00" + std::to_string(settings.BranchNum);
    return settings.TenantCode;
}

std::string TShopDBPool::DatabaseFileNameFor(const TShopDBSettings &settings)
{
    return "SHOPDATA_" + DBNameFor(settings) + ".FDB";
}

std::string TShopDBPool::ConnectionPathFor(const TShopDBSettings &settings)
{
    const std::string file = DatabaseFileNameFor(settings);
    if (!settings.AutoSynch)
        return file;
    std::string folder = settings.ProgramDir.string();
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return "localhost:" + folder + file;
}

// --- start ------------------------------------------------------------------------------------

TShopDBPool::TShopDBPool(TShopDBSettings settings,
                         std::unique_ptr<IBookInfoStore> bookInfo,
                         std::unique_ptr<IPasswordChange> passwordChange)
    : m_settings(std::move(settings))
    , m_bookInfo(std::move(bookInfo))
    , m_passwordChange(std::move(passwordChange))
{
    if (m_settings.WorkingDir.empty())
        m_settings.WorkingDir = std::filesystem::current_path();
    Start();
}

TShopDBPool::~TShopDBPool()
{
    EndWorkersReads();
    if (g_pool == this)
        g_pool = nullptr;
    CloseKept();
    if (m_session) {
        DisableStatementCache(*m_session);
        // its open work committed, as the data module's end: nothing is left half done
        CloseAndLetGo(m_session);
    }
}

std::filesystem::path TShopDBPool::DatabaseFile() const
{
    return m_settings.WorkingDir / m_fileName;
}

std::filesystem::path TShopDBPool::IniFile() const
{
    return m_settings.ProgramDir / "Database.ini";
}

bool TShopDBPool::UsesFactoryPassword() const
{
    return m_sessionPassword == m_settings.FactoryPassword;
}

std::string TShopDBPool::Encipher(const std::string &plain) const
{
    return core::EncryptWithHexKey(plain, m_settings.PasswordStoreKey);
}

std::string TShopDBPool::ConnectString(const std::string &password) const
{
    // The bare name means the file in the working folder; SOCI is given it whole.
    const std::string path =
        m_connectionPath == m_fileName ? DatabaseFile().string() : m_connectionPath;
    return FirebirdConnectString(path, kUser, password);
}

void TShopDBPool::Start()
{
    // 1. names
    m_dbName = DBNameFor(m_settings);
    m_fileName = DatabaseFileNameFor(m_settings);
    m_connectionPath = ConnectionPathFor(m_settings);

    // 2. the password, from whichever store holds it
    m_newPassword = false;
    const std::string bookInfo = m_bookInfo ? m_bookInfo->ReadBookInfo() : std::string();
    const std::string stored = ReadStoredPassword();
    std::string enciphered; // the store text the password came from
    if (!bookInfo.empty()) {
        enciphered = bookInfo;
    } else if (!stored.empty()) {
        enciphered = stored;
        if (m_bookInfo)
            m_bookInfo->WriteBookInfo(stored);
    }
    if (!enciphered.empty()) {
        // A text that does not decrypt under the store key is refused, never taken as the
        // password: the stores are then set afresh as for a till without one.
        m_password = DecipherDatabasePassword(enciphered, m_settings.PasswordStoreKey).value_or("");
        if (m_password.empty())
            LogError("[ReadPassword ERROR]存储的数据库密码无法用本机密钥解密，不予使用");
    }
    if (!bookInfo.empty() && !m_password.empty()) {
        try {
            WriteStoredPassword(Encipher(m_password));
        } catch (const core::Exception &e) {
            LogError("[WritePassword ERROR]" + e.Text());
        }
    }
    if (m_password.empty()) {
        m_password = GeneratePassword();
        m_newPassword = true;
    }

    // 3. the file
    std::error_code ec;
    if (std::filesystem::exists(DatabaseFile(), ec)) {
        NarrowDatabaseFileMode();
    } else {
        switch (CopyTemplate()) {
        case TTemplateCopy::Appeared:
            NarrowDatabaseFileMode();
            break;
        case TTemplateCopy::Unusable:
            if (!CreateDatabase())
                return; // logged; the first GetConnection reports the missing database
            [[fallthrough]];
        case TTemplateCopy::Copied:
            m_connectionPath = m_fileName; // a new database is reached by the bare name this run
            break;
        }
    }

    // 4. the connection's settings
    if (m_newPassword) {
        m_sessionPassword = m_settings.FactoryPassword;
        LogInfo("使用数据库出厂密码链接");
    } else {
        m_sessionPassword = m_password;
        LogInfo("开始链接新数据库");
    }

    // 5. test the connection and finish the password change
    TestConnection();
}

void TShopDBPool::NarrowDatabaseFileMode()
{
    const std::filesystem::path file = DatabaseFile();
    try {
        if (const auto was = RestrictDatabaseFileMode(file))
            LogWarn("数据库文件权限过宽，已改为0600: " + file.string() + " (原为" + ModeText(*was)
                    + ")");
    } catch (const core::Exception &e) {
        LogError("[DatabaseFileMode ERROR]" + e.Text());
    }
}

TShopDBPool::TTemplateCopy TShopDBPool::CopyTemplate()
{
    const std::filesystem::path &source = m_settings.TemplateDatabase;
    if (source.empty())
        return TTemplateCopy::Unusable;
    // The copy must open and hold the step log, or the till would be left with a database it
    // cannot use and that the next start would keep.
    const auto check = [this](const std::filesystem::path &copy) {
        const std::unique_ptr<soci::session> session = OpenFirebirdSession(
            FirebirdConnectString(copy.string(), kUser, m_settings.FactoryPassword));
        int steps = 0;
        *session << "SELECT COUNT(*) FROM batch_sql_log", soci::into(steps);
        session->commit();
        session->close();
    };
    try {
        if (!CopyDatabaseFile(source, DatabaseFile(), check))
            return TTemplateCopy::Appeared;
    } catch (const std::exception &e) {
        LogWarn("数据库模板无法使用，改由建库脚本创建数据库: " + source.string() + ": "
                + e.what());
        return TTemplateCopy::Unusable;
    }
    LogInfo("已由数据库模板创建数据库: " + source.string());
    return TTemplateCopy::Copied;
}

bool TShopDBPool::CreateDatabase()
{
    const std::string path = DatabaseFile().string();
    try {
        CreateFirebirdDatabase(path, kUser, m_settings.FactoryPassword, 8192);
    } catch (const core::Exception &e) {
        LogError("[CreateDatabase ERROR]" + e.Text());
        // The fallback copies a database carried by the program; this program carries none.
        LogError("[ResourceDB CreateDatabase ERROR]Resource SHOPDATA not found");
        return false;
    }
    try {
        const std::unique_ptr<soci::session> session =
            OpenFirebirdSession(FirebirdConnectString(path, kUser, m_settings.FactoryPassword));
        RunScript(*session,
                  m_settings.SchemaScript.empty() ? BuiltInScript("mysqlfile")
                                                  : std::string_view(m_settings.SchemaScript));
        session->close();
    } catch (const std::exception &e) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        LogError(std::string("[ExecuteScript ERROR]") + e.what());
        return false;
    }
    return true;
}

void TShopDBPool::RunScript(soci::session &session, std::string_view script)
{
    ClearStatementCache(session);
    for (const std::string &statement : SplitSqlScript(script)) {
        try {
            session << statement;
            session.commit();
        } catch (...) {
            try {
                session.rollback();
            } catch (...) {
            }
            throw;
        }
    }
}

bool TShopDBPool::RunPasswordChange(const std::string &password)
{
    if (!m_passwordChange)
        return true;
    return m_passwordChange->ChangePassword(*this, password);
}

void TShopDBPool::StorePasswordAfterChange(bool logReadBackFailure)
{
    LogInfo("执行注册表写入");
    const std::string enciphered = Encipher(m_password);
    if (m_bookInfo)
        m_bookInfo->WriteBookInfo(enciphered);
    const std::string readBack = m_bookInfo ? m_bookInfo->ReadBookInfo() : std::string();
    if (!readBack.empty()) {
        m_sessionPassword = m_password; // the database has it now, whatever the ini write does
        WriteStoredPassword(enciphered);
        LogInfo("完成注册表写入");
        return;
    }
    if (logReadBackFailure)
        LogInfo("执行注册表写入失败");
    // The new password could not be kept: set the factory one back, so that the next start,
    // which finds no stored password, can still log in.
    const std::string generated = m_password;
    m_password = m_settings.FactoryPassword;
    if (RunPasswordChange(m_password)) {
        WriteStoredPassword(Encipher(m_password));
        m_sessionPassword = m_password;
        LogInfo("更改密码失败：使用原密码处理链接");
    } else {
        m_password = generated; // the server still has the new one
        m_sessionPassword = generated;
        LogInfo("更改密码失败：使用新密码处理链接");
    }
}

void TShopDBPool::TestConnection()
{
    if (m_session) {
        DisableStatementCache(*m_session);
        CloseAndLetGo(m_session);
    }
    try {
        LogInfo("开始调整链接数据");
        LogInfo(m_newPassword ? "默认链接数据库" : "开始链接数据库");
        m_session = OpenFirebirdSession(ConnectString(m_sessionPassword));
        if (m_newPassword) {
            if (RunPasswordChange(m_password)) {
                StorePasswordAfterChange(false);
            } else {
                // keep the password this run logged in with; nothing is stored
                LogInfo("执行sql失败");
            }
        }
        LogInfo("完成链接数据库");
    } catch (const std::exception &e) {
        if (m_session)
            CloseAndLetGo(m_session);
        LogError(e.what());
        LogError(m_newPassword ? "程序使用默认密码连接失败" : "程序链接数据库失败");
        if (std::string(e.what()).find(kRefusedLogin) == std::string::npos)
            return;
        // The stored password was refused: log in with the factory password and set ours again.
        LogInfo("执行原密码链接数据库");
        m_sessionPassword = m_settings.FactoryPassword;
        m_session = OpenFirebirdSession(ConnectString(m_sessionPassword));
        if (RunPasswordChange(m_password)) {
            StorePasswordAfterChange(true);
            LogInfo("执行数据库链接处理");
        } else {
            LogInfo("执行sql失败1");
        }
    }
    // 5.5: the tested session is kept for the first GetConnection, with nothing open on it:
    // closing it and attaching again would cost the start another attach of the engine. It
    // keeps its prepared statements as a session GetConnection makes does (without, every
    // statement of a settlement would be prepared again for each line).
    if (m_session) {
        try {
            m_session->commit();
            EnableStatementCache(*m_session);
        } catch (const std::exception &e) {
            LogError(e.what());
            DisableStatementCache(*m_session);
            CloseAndLetGo(m_session);
        }
    }
}

// --- connections ------------------------------------------------------------------------------

namespace {

//! The pool and session of this thread's TThreadConnection, if it holds one.
thread_local const TShopDBPool *t_ownPool = nullptr;
thread_local soci::session *t_ownSession = nullptr;

} // namespace

TThreadConnection::TThreadConnection(TShopDBPool &pool)
    : m_pool(pool)
{
    if (t_ownSession)
        throw core::Exception("this thread already has a connection of its own");
    m_session = pool.CloneConnection();
    EnableStatementCache(*m_session);
    t_ownPool = &pool;
    t_ownSession = m_session.get();
    const std::lock_guard<std::mutex> guard(pool.m_workersLock);
    pool.m_workers.push_back({m_session.get(), std::this_thread::get_id()});
}

TThreadConnection::~TThreadConnection()
{
    {
        // Out of the list before it closes: no cancel reaches a session being closed, and a
        // pool that ends, which waits for this, is not touched after.
        const std::lock_guard<std::mutex> guard(m_pool.m_workersLock);
        std::erase_if(m_pool.m_workers,
                      [this](const TShopDBPool::TWorkerSession &w) { return w.Session == m_session.get(); });
        m_pool.m_workerClosed.notify_all();
    }
    t_ownPool = nullptr;
    t_ownSession = nullptr;
    // the statements go before the connection they were prepared on
    DisableStatementCache(*m_session);
    CloseAndLetGo(m_session);
}

void TShopDBPool::EndWorkersReads()
{
    // The engine cancels only a call that runs when the cancel comes ("nothing to cancel"
    // otherwise, and nothing is kept for the next one): a read of many rows, fetched one by one
    // with the worker's own work between, is cancelled by the first cancel that finds a fetch
    // running, so they come again until the worker has closed its session. A worker's session
    // on this thread is never waited for: it closes after this.
    constexpr auto kCancelRound = std::chrono::milliseconds(20);
    const std::thread::id here = std::this_thread::get_id();
    const auto othersOpen = [&] {
        return std::any_of(m_workers.begin(), m_workers.end(),
                           [&](const TWorkerSession &w) { return w.Thread != here; });
    };
    std::unique_lock<std::mutex> lock(m_workersLock);
    while (othersOpen()) {
        for (const TWorkerSession &worker : m_workers)
            if (worker.Thread != here)
                CancelRunningStatement(*worker.Session);
        m_workerClosed.wait_for(lock, kCancelRound);
    }
}

soci::session &TShopDBPool::GetConnection()
{
    if (t_ownSession && t_ownPool == this)
        return *t_ownSession;
    if (m_heldForTools)
        throw core::Exception(kHeldForTools);
    if (m_session && m_reconnect) {
        // the same session object: whoever keeps a reference to it goes on with it
        m_session->reconnect();
        m_reconnect = false;
        EnableStatementCache(*m_session);
    }
    if (!m_session) {
        const std::string password = m_sessionPassword.empty() ? m_password : m_sessionPassword;
        m_session = OpenFirebirdSession(ConnectString(password));
        EnableStatementCache(*m_session);
    }
    return *m_session;
}

std::unique_ptr<soci::session> TShopDBPool::CloneConnection()
{
    GetConnection();
    const std::string password = m_sessionPassword.empty() ? m_password : m_sessionPassword;
    return OpenFirebirdSession(ConnectString(password));
}

void TShopDBPool::WithKeptConnection(const std::function<void(soci::session &)> &work)
{
    std::unique_lock<std::mutex> kept(m_keptLock, std::try_to_lock);
    if (!kept.owns_lock()) {
        const std::unique_ptr<soci::session> own = CloneConnection();
        work(*own);
        return;
    }
    if (m_heldForTools)
        throw core::Exception(kHeldForTools);
    if (!m_kept) {
        m_kept = CloneConnection();
        EnableStatementCache(*m_kept);
    }
    try {
        work(*m_kept);
    } catch (...) {
        // a session that failed is not trusted with the next marks
        DisableStatementCache(*m_kept);
        CloseAndLetGo(m_kept);
        m_kept.reset();
        throw;
    }
}

void TShopDBPool::CloseKept()
{
    const std::lock_guard<std::mutex> kept(m_keptLock);
    if (!m_kept)
        return;
    DisableStatementCache(*m_kept);
    CloseAndLetGo(m_kept);
    m_kept.reset();
}

void TShopDBPool::ConnectFIBDatabase()
{
    GetConnection();
}

bool TShopDBPool::HoldForTools(std::string &why)
{
    if (m_heldForTools) {
        why = kHeldForTools;
        return false;
    }
    // the workers' kept session is no user of the database: it goes first
    CloseKept();
    soci::session &session = GetConnection();
    int others = 0;
    try {
        // the engine's own attachments (garbage collector, cache writer) end with the last user
        session << "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                   "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION",
            soci::into(others);
        session.commit();
    } catch (const std::exception &e) {
        try {
            session.rollback();
        } catch (...) {
        }
        LogError(std::string("数据库连接检查失败：") + e.what());
        why = kInUseByOthers;
        return false;
    }
    if (others > 0) {
        LogWarn("数据库另有" + std::to_string(others) + "个连接，不能交给数据库工具");
        why = kInUseByOthers;
        return false;
    }
    m_heldForTools = true;
    DisableStatementCache(*m_session);
    // the same session object opens again on the next GetConnection, unless it could not be
    // closed: a new one is opened then
    if (CloseSession(*m_session))
        m_reconnect = true;
    else
        (void)m_session.release(); // the engine holds nothing of it; its destructor would raise
    LogInfo("数据库连接已关闭，交给数据库工具");
    return true;
}

void TShopDBPool::ResumeAfterTools()
{
    if (m_heldForTools.exchange(false))
        LogInfo("数据库工具已结束，恢复数据库连接");
}

// --- catalogue --------------------------------------------------------------------------------

bool TShopDBPool::TableExists(soci::session &connection, const std::string &tableName)
{
    return CountIsOne(connection,
                      "SELECT COUNT(*) AS RECORD_COUNT FROM RDB$RELATIONS "
                      "WHERE RDB$RELATION_NAME = :TABLE_NAME AND RDB$VIEW_SOURCE IS NULL",
                      {{"TABLE_NAME", tableName}});
}

bool TShopDBPool::FieldExists(soci::session &connection,
                              const std::string &tableName,
                              const std::string &fieldName)
{
    return CountIsOne(
        connection, kFieldJoin, {{"TABLE_NAME", tableName}, {"FIELD_NAME", fieldName}});
}

bool TShopDBPool::FieldIsNullable(soci::session &connection,
                                  const std::string &tableName,
                                  const std::string &fieldName)
{
    return CountIsOne(connection,
                      std::string(kFieldJoin) + " AND RF.RDB$NULL_FLAG IS NULL",
                      {{"TABLE_NAME", tableName}, {"FIELD_NAME", fieldName}});
}

bool TShopDBPool::FieldHasDomain(soci::session &connection,
                                 const std::string &tableName,
                                 const std::string &fieldName,
                                 const std::string &domainName)
{
    return CountIsOne(
        connection,
        std::string(kFieldJoin) + " AND RF.RDB$FIELD_SOURCE = :DOMAIN_NAME",
        {{"TABLE_NAME", tableName}, {"FIELD_NAME", fieldName}, {"DOMAIN_NAME", domainName}});
}

bool TShopDBPool::ForeignKeyExists(soci::session &connection,
                                   const std::string &tableName,
                                   const std::string &constraintName)
{
    return CountIsOne(connection,
                      "SELECT COUNT(*) AS RECORD_COUNT FROM RDB$RELATION_CONSTRAINTS "
                      "WHERE RDB$RELATION_NAME = :TABLE_NAME "
                      "AND RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' "
                      "AND RDB$CONSTRAINT_NAME = :CONSTRAINT_NAME",
                      {{"TABLE_NAME", tableName}, {"CONSTRAINT_NAME", constraintName}});
}

bool TShopDBPool::ConstraintExists(soci::session &connection,
                                   const std::string &tableName,
                                   const std::string &constraintName)
{
    return CountIsOne(connection,
                      "SELECT COUNT(*) AS RECORD_COUNT FROM RDB$RELATION_CONSTRAINTS "
                      "WHERE RDB$RELATION_NAME = :TABLE_NAME "
                      "AND RDB$CONSTRAINT_NAME = :CONSTRAINT_NAME",
                      {{"TABLE_NAME", tableName}, {"CONSTRAINT_NAME", constraintName}});
}

bool TShopDBPool::IndexExists(soci::session &connection, const std::string &indexName)
{
    return CountIsOne(connection,
                      "SELECT COUNT(*) AS RECORD_COUNT FROM RDB$INDICES "
                      "WHERE RDB$INDEX_NAME = :INDEX_NAME",
                      {{"INDEX_NAME", indexName}});
}

// --- statements -------------------------------------------------------------------------------

void TShopDBPool::ExecuteScriptSQL(const std::string &sql, bool logSuccess)
{
    ExecuteSQLLogged(sql, sql, logSuccess);
}

bool TShopDBPool::ExecuteSQL(const std::string &sql, bool logSuccess)
{
    return ExecuteSQLLogged(sql, sql, logSuccess);
}

bool TShopDBPool::ExecuteSQLLogged(const std::string &sql,
                                   const std::string &logText,
                                   bool logSuccess)
{
    soci::session *session = nullptr;
    try {
        session = &GetConnection();
        ClearStatementCache(*session); // the statement may change a table
        {
            soci::statement st(*session);
            const TStatementRelease release(st, *session);
            st.alloc();
            st.prepare(WithoutTrailingSemicolons(sql));
            st.define_and_bind();
            st.execute(true);
        }
        FinishAutoStatement(*session, true);
    } catch (...) {
        // the engine's message may quote the statement's values: only the statement is logged
        if (session)
            FinishAutoStatement(*session, false);
        LogError("[ExecuteSQL][" + logText + "]执行失败。");
        return false;
    }
    if (logSuccess)
        LogInfo("[ExecuteSQL][" + logText + "]成功结束。");
    return true;
}

// --- password stores ----------------------------------------------------------------------------

std::string TShopDBPool::ReadStoredPassword() const
{
    return ReadIniValue(IniFile(), "Configuration", "DataProject");
}

void TShopDBPool::WriteStoredPassword(const std::string &value) const
{
    std::error_code ec;
    if (!std::filesystem::exists(IniFile(), ec))
        WriteIniValue(
            IniFile(), "Configuration", "DataProject", Encipher(m_settings.FactoryPassword));
    if (ReadStoredPassword() != value)
        WriteIniValue(IniFile(), "Configuration", "DataProject", value);
}

// --- log --------------------------------------------------------------------------------------

void TShopDBPool::LogError(std::string_view text)
{
    core::LogError(std::string(kPrefix) + std::string(text));
}

void TShopDBPool::LogWarn(std::string_view text)
{
    core::LogWarn(std::string(kPrefix) + std::string(text));
}

void TShopDBPool::LogInfo(std::string_view text)
{
    core::LogInfo(std::string(kPrefix) + std::string(text));
}

TShopDBPool *ShopDBPool()
{
    return g_pool;
}

void SetShopDBPool(TShopDBPool *pool)
{
    g_pool = pool;
}

} // namespace localdb
