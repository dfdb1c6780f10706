// What every local service shares: one transaction per write operation (start,
// work, commit; on any exception roll back and raise the same exception again)
// and the error of an operation the local side does not offer.
#pragma once

#include "core/Exception.h"
#include "core/TDateTime.h"
#include "localdb/ShopDBPool.h"

#include <ctime>
#include <string>
#include <type_traits>
#include <utility>

namespace soci {
class session;
}

namespace localdb {

//! A time as SOCI binds it to a date-time column (to the second).
std::tm ToSociTime(core::TDateTime value);

//! An explicit transaction on a session: begun by the constructor, rolled back by the
//! destructor unless committed. Opened inside another one on the same session, it joins it
//! (the outer one commits).
class TLocalTransaction
{
public:
    explicit TLocalTransaction(soci::session &session,
                               TTransactionDesc desc = TShopDBPool::NewTransactionDesc());
    ~TLocalTransaction();
    TLocalTransaction(const TLocalTransaction &) = delete;
    TLocalTransaction &operator=(const TLocalTransaction &) = delete;

    void Commit();
    void Rollback();
    const TTransactionDesc &Desc() const { return m_desc; }

private:
    soci::session &m_session;
    TTransactionDesc m_desc;
    bool m_outer;
    bool m_open = true;
};

//! Runs work in one transaction with the settings given (such as how long it waits for a held
//! row): all of it is stored, or none of it and the error goes on.
template <class Work>
decltype(auto) WithTransaction(soci::session &session, const TTransactionDesc &desc, Work &&work)
{
    TLocalTransaction transaction(session, desc);
    if constexpr (std::is_void_v<std::invoke_result_t<Work &>>) {
        work();
        transaction.Commit();
    } else {
        auto result = work();
        transaction.Commit();
        return result;
    }
}

//! Runs work in one transaction: all of it is stored, or none of it and the error goes on.
template <class Work>
decltype(auto) WithTransaction(soci::session &session, Work &&work)
{
    return WithTransaction(session, TShopDBPool::NewTransactionDesc(), std::forward<Work>(work));
}

//! The pool a local service works with: the one given, else the process-wide one; raises
//! core::Exception when neither exists.
TShopDBPool &PoolOrDefault(TShopDBPool *pool);

} // namespace localdb
