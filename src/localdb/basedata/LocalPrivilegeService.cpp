/*
 * Lists the two catalogues of rights and merges a downloaded catalogue into the current one. The
 * download is skipped when its digest is unchanged; otherwise each right is looked up by key and
 * updated or inserted, and the digest is stored in the same transaction.
 */
#include "localdb/basedata/LocalPrivilegeService.h"

#include "localdb/LocalService.h"
#include "localdb/basedata/BaseDataCommon.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/basedata/PrivilegeFBDaos.h"

namespace localdb {

TLocalPrivilegeService::TLocalPrivilegeService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TPrivilegeResourceArray> TLocalPrivilegeService::FindAll()
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPrivilegeResourceFBDao::Create(pool.GetConnection(), pool.GetDBType())->FindAll();
}

void TLocalPrivilegeService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    TSynchDigest digest(connection, *SynchBasic);
    if (digest.Unchanged())
        return;
    std::shared_ptr<IPrivilegeResourceNewDao> dao =
        CoPrivilegeResourceNewDao::Create(connection, pool.GetDBType());
    const model::TPrivilegeResourceNewArray *rights = SynchBasic->PeekPrivilegeResourceNewList();
    WithTransaction(connection, [&] {
        // A download without a rights list writes no rows but still reaches the digest, so the
        // same download is skipped the next time.
        for (int i = 0; rights && i < rights->Count(); ++i) {
            const model::TPrivilegeResourceNew *right = rights->GetItems(i);
            if (!right)
                continue;
            // The lookup runs inside the transaction, so a key that occurs twice in the download
            // is inserted first and then updated.
            if (dao->Exists(right->PrivilegeResourceKey))
                dao->Update(*right);
            else
                dao->Save(*right);
        }
        digest.Store();
    });
}

std::unique_ptr<model::TPrivilegeResourceNewArray> TLocalPrivilegeService::FindNewAll()
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoPrivilegeResourceNewDao::Create(pool.GetConnection(), pool.GetDBType())->FindAll();
}

} // namespace localdb
