// TShopDBPool: the one owner of the till's local Firebird database (embedded
// engine, no server process). Creating it settles the database file (creating
// a new one from the built-in schema script when missing), the administrator
// password and its two stores, and tests the connection once; the tested session
// becomes the shared one that GetConnection hands out, kept for the run.
//
// All local data work runs on the user-interface thread over the shared
// session; the pool takes no lock. A worker that reads beside it (the item cache's fill) holds
// a TThreadConnection: on that thread GetConnection answers a session of the worker's own.
#pragma once

#include "localdb/PasswordStores.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace soci {
class session;
}

namespace localdb {

class TShopDBPool;

//! What a session asked for while the database is handed over to the server's tools answers.
inline constexpr const char *kHeldForTools = "数据库正在检测或修复，请稍候再试";
//! Why the database cannot be handed over to the tools.
inline constexpr const char *kInUseByOthers = "数据库正在被其他任务使用，请稍候再试";

//! What the pool takes from the configuration and the till's identity; the shell fills it.
struct TShopDBSettings
{
    //! Tenant code and branch number of the till.
    std::string TenantCode;
    int BranchNum = 0;
    //! Tenants whose database is per branch (tenant + "00" + branch).
    std::vector<std::string> PerBranchTenants{"94"};
    //! AutoSynch of the database-server settings: reach the database through the server
    //! ("localhost:" + program folder + file) instead of the bare file name.
    bool AutoSynch = true;
    //! The program's folder (Database.ini; the server path).
    std::filesystem::path ProgramDir;
    //! Where the bare file name lives; empty means the current working directory.
    std::filesystem::path WorkingDir;
    //! The administrator password the server ships with.
    std::string FactoryPassword = "masterkey";
    //! The key of the password stores: 32 hexadecimal digits.
    std::string PasswordStoreKey;
    //! The schema a new database gets; empty means the built-in script "mysqlfile".
    std::string SchemaScript;
    //! The build's fully upgraded empty database, copied when the till has no database yet;
    //! empty means a new database is always made from the schema script. A template that
    //! cannot be copied gets one WARN line and the database is made from the script.
    std::filesystem::path TemplateDatabase;
};

//! dbExpress's transaction descriptor, as local services take one per transaction.
struct TTransactionDesc
{
    enum class TIsolation { DirtyRead, ReadCommitted, RepeatableRead, Custom };
    int TransactionID = 1;
    int GlobalID = 0;
    TIsolation IsolationLevel = TIsolation::ReadCommitted;
    int CustomIsolation = 0;
    //! Seconds a statement waits for a row another transaction holds before it fails; 0 keeps
    //! the session's own transaction (which waits without limit). With a wait the transaction
    //! reads committed rows, so that it goes on with a row once its holder commits.
    int LockWaitSeconds = 0;
};

//! Sets the administrator password on the database. The embedded engine checks no password,
//! so its variant does nothing; the server variant runs ALTER USER.
class IPasswordChange
{
public:
    virtual ~IPasswordChange() = default;
    //! True when the password was set.
    virtual bool ChangePassword(TShopDBPool &pool, const std::string &password) = 0;
};

class TEmbeddedPasswordChange final : public IPasswordChange
{
public:
    bool ChangePassword(TShopDBPool &pool, const std::string &password) override;
};

class TServerPasswordChange final : public IPasswordChange
{
public:
    bool ChangePassword(TShopDBPool &pool, const std::string &password) override;
};

class TShopDBPool
{
public:
    //! Runs the whole start-up (file, password, connection test). Errors of creation are
    //! logged and leave the pool unconfigured (GetConnection then raises the engine's error);
    //! a refused login that the factory password cannot repair raises.
    TShopDBPool(TShopDBSettings settings,
                std::unique_ptr<IBookInfoStore> bookInfo,
                std::unique_ptr<IPasswordChange> passwordChange =
                    std::make_unique<TEmbeddedPasswordChange>());
    //! Waits for the workers' own sessions (TThreadConnection) on other threads to close, and
    //! cancels what they run until they do: a long read (the item cache's fill of a large
    //! catalogue) does not hold the end of the program, and no worker goes on with a pool that
    //! is gone.
    ~TShopDBPool();
    TShopDBPool(const TShopDBPool &) = delete;
    TShopDBPool &operator=(const TShopDBPool &) = delete;

    //! The database name: the tenant code, or tenant + "00" + branch for a per-branch tenant.
    static std::string DBNameFor(const TShopDBSettings &settings);
    //! "SHOPDATA_" + name + ".FDB".
    static std::string DatabaseFileNameFor(const TShopDBSettings &settings);
    //! The bare file name, or "localhost:" + program folder (with separator) + file name.
    static std::string ConnectionPathFor(const TShopDBSettings &settings);

    //! The settings the pool was made with (the till's tenant and branch among them).
    const TShopDBSettings &Settings() const { return m_settings; }
    const std::string &FDBName() const { return m_dbName; }
    const std::string &DatabaseFileName() const { return m_fileName; }
    //! The path in use this run (a newly created database keeps the bare name).
    const std::string &ConnectionPath() const { return m_connectionPath; }
    //! The file the bare name means (working folder + file name).
    std::filesystem::path DatabaseFile() const;
    //! The connection settles on the factory password (a password change did not hold).
    bool UsesFactoryPassword() const;

    //! The shared session, opened on first use; stays owned by the pool. On a thread that holds
    //! a TThreadConnection of this pool, that thread's own session.
    soci::session &GetConnection();
    //! A new session on the same database, for work outside the shared session's
    //! transaction; the caller owns it.
    std::unique_ptr<soci::session> CloneConnection();
    //! Runs `work` on the session the pool keeps for the marks that workers make outside the
    //! shared session (an upload's marks after each accepted order): opened at its first use,
    //! its statements cached, closed with the pool, when the database goes to the tools or
    //! after work that raised. One caller at a time: while another holds it, `work` runs on a
    //! new session of its own (CloneConnection) so that no caller waits for another's marks.
    void WithKeptConnection(const std::function<void(soci::session &)> &work);
    static std::string GetDBType() { return "Firebird"; }
    static TTransactionDesc NewTransactionDesc() { return {}; }
    //! The script runner works on the shared session; kept for the callers that open it first.
    void ConnectFIBDatabase();

    //! Hands the database file over to the server's tools (programs of their own, which want
    //! the file to themselves): the shared session's work is committed and the session ended,
    //! and until ResumeAfterTools no session is handed out (GetConnection, CloneConnection and
    //! a TThreadConnection raise kHeldForTools). Refused, with the reason in the cashier's
    //! words, while another session on the database is open (a worker's, a clone).
    bool HoldForTools(std::string &why);
    //! The next GetConnection opens the shared session again.
    void ResumeAfterTools();
    bool HeldForTools() const { return m_heldForTools.load(); }

    //! Catalogue checks: names upper-cased and bound; true exactly when one row matches.
    //! Failures of the query are raised.
    static bool TableExists(soci::session &connection, const std::string &tableName);
    static bool FieldExists(soci::session &connection,
                            const std::string &tableName,
                            const std::string &fieldName);
    static bool FieldIsNullable(soci::session &connection,
                                const std::string &tableName,
                                const std::string &fieldName);
    static bool FieldHasDomain(soci::session &connection,
                               const std::string &tableName,
                               const std::string &fieldName,
                               const std::string &domainName);
    static bool ForeignKeyExists(soci::session &connection,
                                 const std::string &tableName,
                                 const std::string &constraintName);
    //! A constraint of any kind (key, foreign key, unique, check) of the table.
    static bool ConstraintExists(soci::session &connection,
                                 const std::string &tableName,
                                 const std::string &constraintName);
    static bool IndexExists(soci::session &connection, const std::string &indexName);

    //! Runs one statement on the shared session; a failure is logged and swallowed.
    void ExecuteScriptSQL(const std::string &sql, bool logSuccess);
    //! The same, answering whether it succeeded.
    bool ExecuteSQL(const std::string &sql, bool logSuccess);
    //! As ExecuteSQL, but logging `logText` in place of the statement (for statements that
    //! carry a secret).
    bool ExecuteSQLLogged(const std::string &sql, const std::string &logText, bool logSuccess);

    //! Runs a script statement by statement on the given session, committing after each (DDL
    //! must be committed before later statements see it). Raises on the first failure.
    static void RunScript(soci::session &session, std::string_view script);

    //! DataProject of [Configuration] in Database.ini of the program folder; empty when missing.
    std::string ReadStoredPassword() const;
    //! Creates Database.ini (with the enciphered factory password) when missing, then stores
    //! value unless it is already there.
    void WriteStoredPassword(const std::string &value) const;

    static void LogError(std::string_view text);
    static void LogWarn(std::string_view text);
    static void LogInfo(std::string_view text);

private:
    void Start();
    bool CreateDatabase();
    enum class TTemplateCopy {
        Copied,   //!< the database file is a copy of the template
        Appeared, //!< another start made the file meanwhile; it is kept
        Unusable, //!< no template, or one that cannot be copied (WARN logged when named)
    };
    TTemplateCopy CopyTemplate();
    friend class TThreadConnection;
    //! An existing file wider than 0600 is narrowed, with one WARN line.
    void NarrowDatabaseFileMode();
    void TestConnection();
    bool RunPasswordChange(const std::string &password);
    void StorePasswordAfterChange(bool logReadBackFailure);
    std::string ConnectString(const std::string &password) const;
    std::string Encipher(const std::string &plain) const;
    std::filesystem::path IniFile() const;

    TShopDBSettings m_settings;
    std::unique_ptr<IBookInfoStore> m_bookInfo;
    std::unique_ptr<IPasswordChange> m_passwordChange;
    std::string m_dbName;
    std::string m_fileName;
    std::string m_connectionPath;
    std::string m_password;
    std::string m_sessionPassword; // the password the shared session connects with
    bool m_newPassword = false;
    std::unique_ptr<soci::session> m_session;
    std::atomic<bool> m_heldForTools{false};
    //! The shared session was closed for the tools: the next GetConnection opens it again.
    bool m_reconnect = false;
    //! The workers' kept session (WithKeptConnection) and who holds it.
    std::mutex m_keptLock;
    std::unique_ptr<soci::session> m_kept;
    void CloseKept();
    //! The workers' own sessions (TThreadConnection) while they are open, with their threads.
    struct TWorkerSession
    {
        soci::session *Session;
        std::thread::id Thread;
    };
    std::mutex m_workersLock;
    std::condition_variable m_workerClosed;
    std::vector<TWorkerSession> m_workers;
    //! Cancels what the workers' sessions run until those of other threads are closed.
    void EndWorkersReads();
};

//! While alive, the pool's GetConnection on this thread answers a session of its own on the
//! same database, closed with it; the other threads keep the shared one. One per thread at a
//! time; made and ended on the same thread.
class TThreadConnection
{
public:
    explicit TThreadConnection(TShopDBPool &pool);
    ~TThreadConnection();
    TThreadConnection(const TThreadConnection &) = delete;
    TThreadConnection &operator=(const TThreadConnection &) = delete;

    soci::session &Session() { return *m_session; }

private:
    TShopDBPool &m_pool;
    std::unique_ptr<soci::session> m_session;
    std::atomic<bool> m_heldForTools{false};
    //! The shared session was closed for the tools: the next GetConnection opens it again.
    bool m_reconnect = false;
};

//! The process-wide pool (the shell installs it after the main window); null before.
TShopDBPool *ShopDBPool();
//! Installs the process-wide pool (not owned); tests install their own.
void SetShopDBPool(TShopDBPool *pool);

} // namespace localdb
