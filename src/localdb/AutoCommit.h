// dbExpress committed every statement run outside an explicit transaction; the
// SOCI Firebird backend instead opens a transaction on first use and keeps it
// open (stale snapshot, uncommitted writes). The local database code restores
// the old rule: a statement outside an explicit transaction is committed (or,
// when it failed, rolled back) right after it ran.
#pragma once

namespace soci {
class session;
}

namespace localdb {

//! True while a TLocalTransaction is open on the session.
bool InExplicitTransaction(const soci::session &session);

//! After a statement: commits (or, when it failed, rolls back) the session's automatic
//! transaction unless an explicit one is open. Never raises from the rollback.
void FinishAutoStatement(soci::session &session, bool succeeded);

namespace detail {
//! Kept by TLocalTransaction; counts nesting.
void EnterExplicitTransaction(const soci::session &session);
void LeaveExplicitTransaction(const soci::session &session);
} // namespace detail

} // namespace localdb
