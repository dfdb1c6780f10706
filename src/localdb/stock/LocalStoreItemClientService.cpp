/*
 * Reads one agreed price by its full key and replaces the whole price table from a download. The
 * replacement runs as a callback of SynchronizeReplacing, which handles the digest and the
 * transaction around it. Single reads go through the DAO, while the bulk insert uses a table
 * writer directly.
 */
#include "localdb/stock/LocalStoreItemClientService.h"

#include "localdb/LocalService.h"
#include "localdb/basedata/DigestSynch.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/stock/StoreItemClientFBDao.h"
#include "model/sync.h"

namespace localdb {

TLocalStoreItemClientService::TLocalStoreItemClientService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TStoreItemClient>
TLocalStoreItemClientService::Read(const std::string &ASystemBookCode,
                                   std::int32_t ABranchNum,
                                   const std::string &AClientFid,
                                   std::int32_t AItemNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // The DAO takes the key in table order: client, item, book, branch. Two texts and two numbers
    // change places against this method's arguments, and a mix-up would still compile.
    return CoStoreItemClientFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->Read(AClientFid, AItemNum, ASystemBookCode, ABranchNum);
}

void TLocalStoreItemClientService::Synchronize(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    auto dao = CoStoreItemClientFBDao::Create(session, pool.GetDBType());
    const model::TStoreItemClientArray *elements = ASynchBasic->PeekStoreItemClientList();
    const int count = elements ? elements->Count() : 0;
    SynchronizeReplacing(session, *ASynchBasic, count, TSynchTexts{}, [&] {
        // Has to precede the inserts, as it removes every row. With a count of 0 the callback does
        // nothing else.
        dao->DeleteAll();
        // one prepared insert for the whole download (10^5 rows on a daily synchronisation)
        TDaoTable::TWriter inserts(TStoreItemClientFBDao::Table(), session,
                                   TDaoTable::TWriter::TMode::Insert);
        for (int i = 0; i < count; ++i)
            inserts.Write(*elements->GetItems(i));
    });
}

void RegisterLocalStoreItemClientService()
{
    RegisterLocalClass<services::IStoreItemClientService, TLocalStoreItemClientService>();
}

void UnregisterLocalStoreItemClientService()
{
    UnregisterLocalService<services::IStoreItemClientService>();
}

} // namespace localdb
