#include "localdb/FbSession.h"

#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

namespace localdb {

namespace {

soci::firebird_session_backend *FirebirdBackend(soci::session &session)
{
    soci::details::session_backend *base = session.get_backend();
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
    friend typename Tag::type HandleMember(Tag) { return Member; }
};
template struct TExposeMember<TTransactionHandleTag, &soci::firebird_session_backend::trhp_>;

} // namespace

isc_tr_handle *SessionTransactionHandle(soci::session &session)
{
    soci::firebird_session_backend *backend = FirebirdBackend(session);
    return backend ? &(backend->*HandleMember(TTransactionHandleTag{})) : nullptr;
}

isc_db_handle *SessionDatabaseHandle(soci::session &session)
{
    soci::firebird_session_backend *backend = FirebirdBackend(session);
    return backend ? &backend->dbhp_ : nullptr;
}

} // namespace localdb
