// The Firebird handles of a SOCI session, for the few things the backend does not do itself
// (start a transaction with parameters of its own, run a statement in another transaction),
// and the opening of the sessions the local database works on.
#pragma once

#include <ibase.h>

#include <functional>
#include <memory>
#include <string>

namespace soci {
class session;
class statement;
} // namespace soci

namespace localdb {

//! The session's current transaction handle, which its statements run in (the backend keeps
//! it private); null for a session of another backend.
isc_tr_handle *SessionTransactionHandle(soci::session &session);
//! The session's database handle; null for a session of another backend.
isc_db_handle *SessionDatabaseHandle(soci::session &session);

//! Asks the engine, from another thread, to cancel the call the session runs now (a statement's
//! execution, one fetch of its rows): that call raises "operation was cancelled" on its thread.
//! False when no call was running (the engine keeps nothing for a later one) or for a session
//! of another backend.
bool CancelRunningStatement(soci::session &session) noexcept;

//! The engine's message of a failed call, its lines joined.
std::string FirebirdStatusText(const ISC_STATUS *status);

//! Opens a session on the database the SOCI connect string names (raises what SOCI raises),
//! keeping the program's signal handling as KeepingSignalHandlers says.
std::unique_ptr<soci::session> OpenFirebirdSession(const std::string &connectString);

// SOCI's Firebird backend frees a statement and closes a connection from its destructors and
// raises when the engine refuses, as it does for every handle of a connection it ended under
// the till (an administrator's kill, a shutdown of the database or of the engine); raised from
// a destructor, that ends the program. The owners of statements and sessions let them go
// through these instead, before their destructors run.

//! Frees the statement of the session (which must still be open), so that its destructor
//! has nothing left to do. A statement the engine can no longer free (it ended the connection)
//! is let go with the engine's message logged as an error.
void ReleaseStatement(soci::statement &statement, soci::session &session) noexcept;

//! Frees a statement as ReleaseStatement does when it goes: declared right after the statement,
//! it goes before it.
class TStatementRelease
{
public:
    TStatementRelease(soci::statement &statement, soci::session &session)
        : m_statement(statement), m_session(session)
    {
    }
    ~TStatementRelease() { ReleaseStatement(m_statement, m_session); }
    TStatementRelease(const TStatementRelease &) = delete;
    TStatementRelease &operator=(const TStatementRelease &) = delete;

private:
    soci::statement &m_statement;
    soci::session &m_session;
};

//! Rolls back the session's transaction; one the engine can no longer roll back it ended with
//! the connection, and its handle is let go, so that closing the session does not commit it.
//! Never raises.
void RollBackOrLetGo(soci::session &session) noexcept;

//! Closes the session (its statements already released): a transaction still open is
//! committed, as SOCI's own close does, rolled back when that fails, let go when the engine
//! ended it. False when the engine no longer knows the connection at all (it shut down): the
//! session cannot be closed then, and its owner lets go of it without destroying it.
bool CloseSession(soci::session &session) noexcept;

//! Runs `enter`, a call that may be the process's first into the engine, so that SIGINT and
//! SIGTERM keep the handling the program gave them: on its first call the engine installs
//! handlers that end every connection of the process on either signal and leave it running,
//! its work then failing wherever it is.
void KeepingSignalHandlers(const std::function<void()> &enter);

} // namespace localdb
