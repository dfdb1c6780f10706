#include "localdb/LocalService.h"

#include "localdb/AutoCommit.h"

#include <soci/soci.h>

namespace localdb {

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
    if (m_outer) {
        try {
            m_session.rollback();
        } catch (...) {
            // the error that caused the rollback is the one the caller gets
        }
    }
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
