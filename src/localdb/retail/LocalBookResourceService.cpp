#include "localdb/retail/LocalBookResourceService.h"

#include "localdb/DaoEngine.h"
#include "localdb/LocalService.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/RetailCommon.h"
#include "model/sync.h"

namespace localdb {

namespace {

std::unique_ptr<model::TBookResource> Copy(const model::TBookResource &record)
{
    return std::unique_ptr<model::TBookResource>(
        static_cast<model::TBookResource *>(record.Clone().release()));
}

} // namespace

TLocalBookResourceService::TLocalBookResourceService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TBookResource>
TLocalBookResourceService::Save(const model::TBookResource *ABookResource)
{
    if (!ABookResource)
        return nullptr;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoBookResourceFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] { dao->Save(*ABookResource); });
    return Copy(*ABookResource);
}

std::unique_ptr<model::TBookResource>
TLocalBookResourceService::Update(const model::TBookResource *ABookResource)
{
    if (!ABookResource)
        return nullptr;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoBookResourceFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] { dao->Update(*ABookResource); });
    return Copy(*ABookResource);
}

void TLocalBookResourceService::Remove(const model::TBookResource *ABookResource)
{
    if (!ABookResource)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoBookResourceFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] { dao->Delete(*ABookResource); });
}

void TLocalBookResourceService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    const std::string digestName = retail::DigestName(SynchBasic->SynchBasicItemName);
    const retail::TDigestRow digest = retail::ReadDigest(
        connection, SynchBasic->SystemBookCode, SynchBasic->BranchNum, digestName);
    if (digest.Text == SynchBasic->SynchBasicDigest)
        return;
    auto dao = CoBookResourceFBDao::Create(connection, pool.GetDBType());
    const model::TBookResourceArray *resources = SynchBasic->PeekBookResouseList();
    TShopDBPool::LogInfo("开始插入账套资源数据");
    WithTransaction(connection, [&] {
        dao->DeleteForSynchronize(SynchBasic->SystemBookCode);
        for (int i = 0; resources && i < resources->Count(); ++i) {
            const model::TBookResource *resource = resources->GetItems(i);
            if (!resource || TrimBlanks(resource->BookResourceParam).empty()
                || TrimBlanks(resource->BookResourceName) == kSaleReceiptReport)
                continue;
            dao->Save(*resource);
        }
        TShopDBPool::LogInfo("完成插入账套资源数据");
        retail::WriteDigest(connection,
                            SynchBasic->SystemBookCode,
                            SynchBasic->BranchNum,
                            digestName,
                            SynchBasic->SynchBasicDigest);
    });
}

std::unique_ptr<model::TBookResource>
TLocalBookResourceService::SaveOrUpdate(const model::TBookResource *ABookResource)
{
    if (!ABookResource)
        return nullptr;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoBookResourceFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] { dao->SaveOrUpdate(*ABookResource); });
    return Copy(*ABookResource);
}

std::unique_ptr<model::TBookResource>
TLocalBookResourceService::Read(const std::string &ASystemBookCode, const std::string &AType)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoBookResourceFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->Read(ASystemBookCode, AType);
}

} // namespace localdb
