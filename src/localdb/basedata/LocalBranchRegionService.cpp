/*
 * Reads a book's regions and merges a region download into the local table. The merge is skipped
 * when the digest is unchanged; otherwise each region is updated or inserted by its number and the
 * digest is written last, all in one transaction. A null region list writes the digest alone.
 */
#include "localdb/basedata/LocalBranchRegionService.h"

#include "localdb/LocalService.h"
#include "localdb/basedata/BaseDataCommon.h"
#include "localdb/basedata/BranchGroupFBDao.h"
#include "localdb/basedata/BranchResourceFBDao.h"

namespace localdb {

TLocalBranchRegionService::TLocalBranchRegionService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TBranchRegionArray>
TLocalBranchRegionService::FindBySystemBook(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoBranchRegionFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindBySystemBook(ASystemBookCode);
}

void TLocalBranchRegionService::Synchronize(const model::TSynchBasic *AData)
{
    if (!AData)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    TSynchDigest digest(connection, *AData);
    if (digest.Unchanged())
        return;
    std::shared_ptr<IBranchRegionFBDao> dao =
        CoBranchRegionFBDao::Create(connection, pool.GetDBType());
    const model::TBranchRegionArray *regions = AData->PeekBranchRegions();
    WithTransaction(connection, [&] {
        for (int i = 0; regions && i < regions->Count(); ++i) {
            const model::TBranchRegion *region = regions->GetItems(i);
            if (!region)
                continue;
            // Asked anew for each element on the same connection, so a number that occurs twice is
            // inserted first and updated by the later element.
            if (dao->Exists(region->BranchRegionNum))
                dao->Update(*region);
            else
                dao->Save(*region);
        }
        // Caught inside the transaction's function so that the failure does not reach
        // WithTransaction, which would undo the regions.
        try {
            digest.Store();
        } catch (const std::exception &) {
            // the regions stay; without the digest row the next download is simply stored again
        }
    });
}

} // namespace localdb
