/*
 * Reads an item's serials from the local serial table and writes downloaded ones into it, each
 * call making its own DAO on the pool's connection. For a download, the row writing is passed as a
 * callback to the shared digest routine, which surrounds it with the digest handling.
 */
#include "localdb/items/LocalStoreItemSerialService.h"

#include "localdb/LocalService.h"
#include "localdb/basedata/DigestSynch.h"
#include "localdb/stock/StoreItemSerialFBDao.h"
#include "model/runtime/CloneOf.h"
#include "model/sync.h"

namespace localdb {

TLocalStoreItemSerialService::TLocalStoreItemSerialService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TStoreItemSerialArray>
TLocalStoreItemSerialService::FindByBranchAndItem(const std::string &ASystemBookCode,
                                                  std::int32_t ABranchNum,
                                                  std::int32_t AItemNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    auto serials = CoStoreItemSerialFBDao::Create(pool.GetConnection(), pool.GetDBType())
                       ->FindByBranchAndItem(ASystemBookCode, ABranchNum, AItemNum);
    // A null result from the DAO becomes an empty array here, so callers can loop without a null
    // check.
    return serials ? std::move(serials) : std::make_unique<model::TStoreItemSerialArray>();
}

void TLocalStoreItemSerialService::Synchronize(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    auto dao = CoStoreItemSerialFBDao::Create(session, pool.GetDBType());
    const model::TStoreItemSerialArray *serials = ASynchBasic->PeekStoreItemSerialList();
    // A set without a serial list counts as 0, so the loop below never dereferences the null
    // pointer.
    const int count = serials ? serials->Count() : 0;
    // The lambda captures locals by reference, so it may only run during this call.
    SynchronizeReplacing(session, *ASynchBasic, count, TSynchTexts{}, [&] {
        for (int i = 0; i < count; ++i) {
            // The set is const, so the DAO works on a copy instead of the caller's record.
            auto copy = model::CloneOf(*serials->GetItems(i));
            dao->SaveOrUpdate(*copy);
        }
    });
}

} // namespace localdb
