#include "localdb/retail/LocalAccountBankService.h"

#include "localdb/LocalService.h"
#include "localdb/retail/AccountBankFBDao.h"
#include "localdb/retail/RetailCommon.h"
#include "model/sync.h"

namespace localdb {

TLocalAccountBankService::TLocalAccountBankService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TAccountBankArray>
TLocalAccountBankService::FindBySystemBookCode(const std::string &ASystemBookCode)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoAccountBankFBDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindBySystemBook(ASystemBookCode);
}

void TLocalAccountBankService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    if (!SynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    const std::string digestName = retail::DigestName(SynchBasic->SynchBasicItemName);
    if (retail::ReadDigest(
            connection, SynchBasic->SystemBookCode, SynchBasic->BranchNum, digestName)
            .Text
        == SynchBasic->SynchBasicDigest)
        return;
    auto dao = CoAccountBankFBDao::Create(connection, pool.GetDBType());
    const model::TAccountBankArray *accounts = SynchBasic->PeekAccountBankList();
    WithTransaction(connection, [&] {
        for (int i = 0; accounts && i < accounts->Count(); ++i)
            if (const model::TAccountBank *account = accounts->GetItems(i))
                dao->SaveOrUpdate(*account);
        retail::WriteDigest(connection,
                            SynchBasic->SystemBookCode,
                            SynchBasic->BranchNum,
                            digestName,
                            SynchBasic->SynchBasicDigest);
    });
}

} // namespace localdb
