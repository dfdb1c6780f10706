/*
 * Reads storehouses and their branch links from the local tables and merges downloaded ones into
 * them. Synchronize first asks the digest whether the download is new, then writes storehouses,
 * links and digest through one session in one transaction. The register functions at the end bind
 * the class to its service interface.
 */
#include "localdb/stock/LocalStoreHouseService.h"

#include "localdb/LocalService.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/stock/StorehouseFBDao.h"
#include "model/sync.h"

namespace localdb {

TLocalStoreHouseService::TLocalStoreHouseService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TBranchStorehouseArray>
TLocalStoreHouseService::FindAllBranchStorehouse(const std::string &)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoBranchStorehouseFBDao::Create(pool.GetConnection(), pool.GetDBType())->FindAll();
}

std::unique_ptr<model::TStorehouseArray>
TLocalStoreHouseService::FindAllStorehouse(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoStorehouseFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByBook(ASystemBookCode);
}

void TLocalStoreHouseService::Synchronize(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    TSynchDigest digest(session, *ASynchBasic);
    if (digest.Unchanged())
        return;
    auto storehouses = CoStorehouseFBDao::Create(session, pool.GetDBType());
    auto links = CoBranchStorehouseFBDao::Create(session, pool.GetDBType());
    const model::TStorehouseArray *elements = ASynchBasic->PeekStorehouseList();
    const int count = elements ? elements->Count() : 0;
    WithTransaction(session, [&] {
        for (int i = 0; i < count; ++i) {
            // The download is const, so a copy is handed to the DAO.
            model::TStorehouse storehouse;
            storehouse.Assign(elements->GetItems(i));
            // The storehouse number alone decides. A number that occurs twice in one download is
            // inserted the first time and updated the second.
            if (storehouses->Exists(storehouse.StorehouseNum)) {
                storehouses->Update(storehouse);
                // Skips the link inserts below, so link changes in the download do not reach a
                // storehouse that is already known.
                continue;
            }
            storehouses->Insert(storehouse);
            const model::TBranchStorehouseArray *list =
                elements->GetItems(i)->PeekBranchStorehouseList();
            const int linkCount = list ? list->Count() : 0;
            for (int j = 0; j < linkCount; ++j) {
                model::TBranchStorehouse link;
                link.Assign(list->GetItems(j));
                links->Insert(link);
            }
        }
        // Stored inside the transaction, after all rows: if a row fails, the digest is not kept
        // either, and the same download is not taken for unchanged next time.
        digest.Store();
    });
}

void RegisterLocalStoreHouseService()
{
    RegisterLocalClass<services::IStorehouseService, TLocalStoreHouseService>();
}

void UnregisterLocalStoreHouseService()
{
    // The interface alone identifies the registration, so it must be the one used when
    // registering.
    UnregisterLocalService<services::IStorehouseService>();
}

} // namespace localdb
