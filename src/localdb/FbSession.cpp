/*
 * Supplies the Firebird operations that go beneath SOCI: it finds a session's engine handles,
 * cancels a running call, and lets statements, transactions and sessions go without raising.
 * Teardown runs from the inside out, statements first, then the transaction, then the connection;
 * a statement or transaction handle the engine refuses to free is set to zero, so that SOCI does
 * not offer it to the engine again. Sessions are opened through a guard that saves the process's
 * signal handlers around the first successful engine call and puts them back afterwards.
 */
#include "localdb/FbSession.h"

#include "core/Logging.h"

#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

#include <atomic>
#include <csignal>
#include <exception>
#include <iterator>
#include <mutex>

namespace localdb {

namespace {

soci::firebird_session_backend *FirebirdBackend(soci::session &session)
{
    soci::details::session_backend *base = session.get_backend();
    // The backend name is checked because static_cast verifies nothing; a session without a
    // backend, or with another one, gives null, which both handle functions pass on.
    if (!base || base->get_backend_name() != "firebird")
        return nullptr;
    return static_cast<soci::firebird_session_backend *>(base);
}

// The backend exports no member functions for its transaction handle, so it is reached
// through the one legal way to name a private member: an explicit instantiation that hands
// out its pointer-to-member.
struct TTransactionHandleTag
{
    using type = isc_tr_handle soci::firebird_session_backend::*;
    friend type HandleMember(TTransactionHandleTag);
};
template <class Tag, typename Tag::type Member>
struct TExposeMember
{
    // Defined as a friend inside the template, this function is found only through its tag
    // argument, and it exists because the explicit instantiation below generates it; without that
    // line the call in TransactionHandleOf would not link.
    friend typename Tag::type HandleMember(Tag) { return Member; }
};
template struct TExposeMember<TTransactionHandleTag, &soci::firebird_session_backend::trhp_>;

isc_tr_handle &TransactionHandleOf(soci::firebird_session_backend &backend)
{
    return backend.*HandleMember(TTransactionHandleTag{});
}

void LogLetGo(const std::string &what, const std::string &why)
{
    core::LogError("数据库连接已断开，" + what + "无法由数据库释放，已放弃: " + why);
}

constexpr int kEngineSignals[] = {SIGINT, SIGTERM};
std::mutex g_firstEntryLock;
//! A call through KeepingSignalHandlers succeeded: the engine has installed what it installs.
std::atomic<bool> g_engineEntered{false};

bool SameHandling(const struct sigaction &a, const struct sigaction &b)
{
    // The two handler fields may share storage, and SA_SIGINFO tells which one is valid, so the
    // flags must agree before the matching field is compared.
    const bool info = (a.sa_flags & SA_SIGINFO) != 0;
    if (info != ((b.sa_flags & SA_SIGINFO) != 0))
        return false;
    return info ? a.sa_sigaction == b.sa_sigaction : a.sa_handler == b.sa_handler;
}

} // namespace

isc_tr_handle *SessionTransactionHandle(soci::session &session)
{
    soci::firebird_session_backend *backend = FirebirdBackend(session);
    return backend ? &TransactionHandleOf(*backend) : nullptr;
}

isc_db_handle *SessionDatabaseHandle(soci::session &session)
{
    soci::firebird_session_backend *backend = FirebirdBackend(session);
    return backend ? &backend->dbhp_ : nullptr;
}

bool CancelRunningStatement(soci::session &session) noexcept
{
    isc_db_handle *handle = SessionDatabaseHandle(session);
    if (!handle || !*handle)
        return false;
    ISC_STATUS_ARRAY status{};
    return fb_cancel_operation(status, handle, fb_cancel_raise) == 0;
}

std::string FirebirdStatusText(const ISC_STATUS *status)
{
    std::string text;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    // fb_interpret moves the cursor to the next message and returns 0 when none is left.
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.empty())
            text += "\n";
        text += buffer;
    }
    return text.empty() ? std::string("unknown database error") : text;
}

std::unique_ptr<soci::session> OpenFirebirdSession(const std::string &connectString)
{
    std::unique_ptr<soci::session> session;
    KeepingSignalHandlers(
        [&] { session = std::make_unique<soci::session>(soci::firebird, connectString); });
    return session;
}

void ReleaseStatement(soci::statement &statement, soci::session &session) noexcept
{
    try {
        statement.clean_up();
        return;
    } catch (const std::exception &e) {
        LogLetGo("语句", e.what());
    } catch (...) {
        LogLetGo("语句", "unknown error");
    }
    // The engine keeps nothing of a statement on a connection it ended: what is left is the
    // descriptors, which the second pass frees without asking the engine.
    if (soci::details::statement_backend *backend = statement.get_backend())
        if (session.get_backend() && session.get_backend_name() == "firebird")
            static_cast<soci::firebird_statement_backend *>(backend)->stmtp_ = 0;
    try {
        statement.clean_up();
    } catch (const std::exception &e) {
        LogLetGo("语句", e.what());
    }
}

void RollBackOrLetGo(soci::session &session) noexcept
{
    try {
        session.rollback();
    } catch (const std::exception &e) {
        if (isc_tr_handle *transaction = SessionTransactionHandle(session)) {
            *transaction = 0;
            LogLetGo("事务", e.what());
        }
    }
}

bool CloseSession(soci::session &session) noexcept
{
    isc_tr_handle *transaction = SessionTransactionHandle(session);
    if (transaction && *transaction) {
        ISC_STATUS_ARRAY status{};
        // Called directly rather than through SOCI so that the status can be read; on success the
        // engine zeroes the handle, and session.close() then finds no transaction left to end.
        if (isc_commit_transaction(status, transaction)) {
            // The commit's message is taken before the rollback, since both outcomes below report
            // why the commit failed.
            const std::string why = FirebirdStatusText(status);
            ISC_STATUS_ARRAY rollbackStatus{};
            if (isc_rollback_transaction(rollbackStatus, transaction)) {
                *transaction = 0;
                LogLetGo("未提交的事务", why);
            } else {
                core::LogError("数据库连接关闭时事务提交失败，已回滚: " + why);
            }
        }
    }
    // The engine grants the detach also for a connection it ended; one it no longer knows at
    // all cannot be detached, and the backend would raise that from its destructor.
    if (isc_db_handle *database = SessionDatabaseHandle(session)) {
        ISC_STATUS_ARRAY status{};
        // A minimal query serves as a probe: its answer is ignored, and only a bad-handle code in
        // status[1] stops the close; other errors still go on to it.
        char items[] = {isc_info_ods_version, isc_info_end};
        char answer[32];
        if (isc_database_info(status, database, sizeof items, items, sizeof answer, answer)
            && status[1] == isc_bad_db_handle) {
            LogLetGo("连接", FirebirdStatusText(status));
            return false;
        }
    }
    session.close();
    return true;
}

void KeepingSignalHandlers(const std::function<void()> &enter)
{
    if (g_engineEntered.load(std::memory_order_acquire)) {
        enter();
        return;
    }
    // The mutex is not recursive, so `enter` must not call KeepingSignalHandlers itself before the
    // first success.
    const std::lock_guard<std::mutex> lock(g_firstEntryLock);
    struct sigaction before[std::size(kEngineSignals)];
    for (std::size_t i = 0; i < std::size(kEngineSignals); ++i)
        ::sigaction(kEngineSignals[i], nullptr, &before[i]);
    const auto putBack = [&] {
        for (std::size_t i = 0; i < std::size(kEngineSignals); ++i) {
            struct sigaction now{};
            ::sigaction(kEngineSignals[i], nullptr, &now);
            if (!SameHandling(now, before[i]))
                ::sigaction(kEngineSignals[i], &before[i], nullptr);
        }
    };
    // On failure the handlers are put back as well, but the flag stays false, so the next call
    // saves and restores again.
    try {
        enter();
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
    g_engineEntered.store(true, std::memory_order_release);
}

} // namespace localdb
