#include "localdb/LocalService.h"

#include "localdb/AutoCommit.h"
#include "localdb/FbSession.h"

#include "core/Exception.h"

#include <ibase.h>
#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

#include <cstdint>
#include <string>

namespace localdb {

std::tm ToSociTime(core::TDateTime value)
{
    return core::ToTm(core::DecodeDateTime(value));
}

namespace {

std::string ServiceStatusText(const ISC_STATUS *status)
{
    std::string text;
    char buffer[512];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.empty())
            text += ' ';
        text += buffer;
    }
    return text;
}

//! Replaces the session's fresh transaction with a read-committed one whose statements wait
//! for a held row at most `seconds` (the backend starts its transactions with the engine's
//! defaults and takes no parameters for them).
void BeginWithLockWait(soci::session &session, int seconds)
{
    isc_tr_handle *handle = SessionTransactionHandle(session);
    isc_db_handle *database = SessionDatabaseHandle(session);
    if (!handle || !database)
        return;
    ISC_STATUS_ARRAY status;
    if (*handle && isc_commit_transaction(status, handle))
        throw core::Exception(ServiceStatusText(status));
    const auto wait = static_cast<std::uint32_t>(seconds);
    const char tpb[] = {isc_tpb_version3,
                        isc_tpb_write,
                        isc_tpb_read_committed,
                        isc_tpb_rec_version,
                        isc_tpb_wait,
                        isc_tpb_lock_timeout,
                        4,
                        static_cast<char>(wait & 0xff),
                        static_cast<char>((wait >> 8) & 0xff),
                        static_cast<char>((wait >> 16) & 0xff),
                        static_cast<char>((wait >> 24) & 0xff)};
    if (isc_start_transaction(status, handle, 1, database, static_cast<unsigned short>(sizeof tpb), tpb))
        throw core::Exception(ServiceStatusText(status));
}

} // namespace

TLocalTransaction::TLocalTransaction(soci::session &session, TTransactionDesc desc)
    : m_session(session)
    , m_desc(desc)
    , m_outer(!InExplicitTransaction(session))
{
    if (m_outer) {
        // SOCI may still hold the automatic transaction of an earlier read: end it, so that
        // this transaction starts with a fresh view and covers only its own work.
        m_session.commit();
        m_session.begin();
        if (m_desc.LockWaitSeconds > 0)
            BeginWithLockWait(m_session, m_desc.LockWaitSeconds);
    }
    detail::EnterExplicitTransaction(m_session);
}

TLocalTransaction::~TLocalTransaction()
{
    if (m_open)
        Rollback();
}

void TLocalTransaction::Commit()
{
    if (!m_open)
        return;
    m_open = false;
    detail::LeaveExplicitTransaction(m_session);
    if (m_outer)
        m_session.commit();
}

void TLocalTransaction::Rollback()
{
    if (!m_open)
        return;
    m_open = false;
    detail::LeaveExplicitTransaction(m_session);
    // the error that caused the rollback is the one the caller gets
    if (m_outer)
        RollBackOrLetGo(m_session);
}

TShopDBPool &PoolOrDefault(TShopDBPool *pool)
{
    if (pool)
        return *pool;
    if (TShopDBPool *global = ShopDBPool())
        return *global;
    throw core::Exception("ShopDBPool is not created");
}

} // namespace localdb
