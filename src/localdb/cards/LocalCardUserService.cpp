#include "localdb/cards/LocalCardUserService.h"

#include "core/Exception.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/cards/CardDownloadStore.h"

#include <utility>

namespace localdb {

namespace {

//! The bulk saves run on the pool's script session.
TCardDownloadStore DownloadStore(TShopDBPool &pool, std::shared_ptr<const core::IClock> clock,
                                 const std::string &machineId)
{
    pool.ConnectFIBDatabase();
    return TCardDownloadStore(pool.GetConnection(), std::move(clock), machineId);
}

} // namespace

TLocalCardUserService::TLocalCardUserService(TShopDBPool *pool,
                                             std::shared_ptr<const core::IClock> clock,
                                             std::string machineId)
    : m_pool(pool)
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
    , m_machineId(std::move(machineId))
{}

std::unique_ptr<model::TObjectSyncLogArray>
TLocalCardUserService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return std::make_unique<model::TObjectSyncLogArray>();
    return DownloadStore(PoolOrDefault(m_pool), m_clock, m_machineId).Synchronize(*SynchBasic);
}

void TLocalCardUserService::UpdateFlagList(const model::TCardUserArray *ACardUserList)
{
    if (!ACardUserList)
        return;
    DownloadStore(PoolOrDefault(m_pool), m_clock, m_machineId).UpdateFlagList(*ACardUserList);
}

std::unique_ptr<model::TObjectSyncLogArray>
TLocalCardUserService::SynchronizeArray(const model::TCardUserArray *ACardUserArray,
                                        std::int32_t /*ABranchNum*/)
{
    const model::TCardUserArray empty;
    DownloadStore(PoolOrDefault(m_pool), m_clock, m_machineId)
        .SynchronizeArray(ACardUserArray ? *ACardUserArray : empty);
    return nullptr;
}

TLocalCardUserQueryService::TLocalCardUserQueryService(TShopDBPool *pool)
    : m_pool(pool)
{}

void TLocalCardUserQueryService::ImportReplaceCard(const model::TReplaceCardArray *AImportData)
{
    if (!AImportData)
        return;
    DownloadStore(PoolOrDefault(m_pool), nullptr, {}).ImportReplaceCard(*AImportData);
}

} // namespace localdb
