// The Firebird handles of a SOCI session, for the few things the backend does not do itself
// (start a transaction with parameters of its own, run a statement in another transaction).
#pragma once

#include <ibase.h>

namespace soci {
class session;
}

namespace localdb {

//! The session's current transaction handle, which its statements run in (the backend keeps
//! it private); null for a session of another backend.
isc_tr_handle *SessionTransactionHandle(soci::session &session);
//! The session's database handle; null for a session of another backend.
isc_db_handle *SessionDatabaseHandle(soci::session &session);

} // namespace localdb
