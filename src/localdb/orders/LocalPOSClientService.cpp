/*
 * Looks up clients in the till's database and writes them there, singly or as a whole download.
 * The lookups build a DAO on the pool's connection for the call and pass on what it finds. The two
 * writers fetch the session themselves, because the DAO and the transaction around it must work on
 * the same one. Both write clones, so the caller's records stay untouched.
 */
#include "localdb/orders/LocalPOSClientService.h"

#include "localdb/LocalService.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/orders/PosClientFBDao.h"
#include "model/runtime/CloneOf.h"
#include "model/sync.h"

#include <optional>

namespace localdb {

namespace {

std::shared_ptr<IPosClientFBDao> ClientDao(TShopDBPool *given)
{
    TShopDBPool &pool = PoolOrDefault(given);
    return CoPosClientFBDao::Create(pool.GetConnection(), pool.GetDBType());
}

} // namespace

TLocalPOSClientService::TLocalPOSClientService(TShopDBPool *pool)
    : m_pool(pool)
{}

std::unique_ptr<model::TPosClient> TLocalPOSClientService::Read(const std::string &AClientFid)
{
    return ClientDao(m_pool)->Read(AClientFid);
}

std::unique_ptr<model::TPosClient> TLocalPOSClientService::Save(const model::TPosClient *APosClient,
                                                               const model::TPosClientRegister *)
{
    // Nothing to save gives a null result, without touching the pool.
    if (!APosClient)
        return nullptr;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    auto dao = CoPosClientFBDao::Create(session, pool.GetDBType());
    auto copy = model::CloneOf(*APosClient);
    // The DAO works on the clone, so whatever it fills in while saving shows in the returned
    // client and not in the caller's.
    WithTransaction(session, [&] { dao->SaveOrUpdate(*copy); });
    return copy;
}

std::unique_ptr<model::TPosClientArray> TLocalPOSClientService::FindBySystemBook(const std::string &ASystemBookCode)
{
    return ClientDao(m_pool)->FindByBook(ASystemBookCode);
}

void TLocalPOSClientService::Synchronize(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    TSynchDigest digest(session, *ASynchBasic);
    // An unchanged download ends here, before the stored fids are read or a transaction is opened.
    if (digest.Unchanged())
        return;
    auto dao = CoPosClientFBDao::Create(session, pool.GetDBType());
    // Read once before the loop, so that choosing between insert and update needs no query per
    // client.
    TClientFidSet fids = dao->FindClientFids();
    const model::TPosClientArray *clients = ASynchBasic->PeekPosClientList();
    const int count = clients ? clients->Count() : 0;
    std::optional<TLocalTransaction> transaction;
    transaction.emplace(session);
    for (int i = 0; i < count; ++i) {
        auto copy = model::CloneOf(*clients->GetItems(i));
        if (fids.count(copy->ClientFid) != 0) {
            dao->Update(*copy);
        } else {
            dao->Insert(*copy);
            // a fid the download carries twice updates its first row
            fids.insert(copy->ClientFid);
        }
        // Index 0 already meets the test, so the first client is committed alone. With 1200
        // clients the commits follow the indexes 0, 500 and 1000, and the last 199 clients go in
        // with the digest.
        if (i % kCommitEvery == 0) {
            transaction->Commit();
            transaction.reset();
            transaction.emplace(session);
        }
    }
    // Stored before the last commit, so the digest shares the transaction of the last rows and
    // cannot be kept without them. A null client list still gets here and stores the digest.
    digest.Store();
    transaction->Commit();
}

std::unique_ptr<model::TPosClientArray> TLocalPOSClientService::FindClientByCode(const std::string &ASystemBookCode,
                                                                                const std::string &ACode)
{
    return ClientDao(m_pool)->FindByCode(ASystemBookCode, ACode);
}

std::unique_ptr<model::TPosClientArray>
TLocalPOSClientService::FindClientByName(const std::string &ASystemBookCode, const std::string &AName, bool AExact)
{
    return ClientDao(m_pool)->FindByName(ASystemBookCode, AName, AExact);
}

std::unique_ptr<model::TPosClientArray> TLocalPOSClientService::FindClientByPhone(const std::string &ASystemBookCode,
                                                                                 const std::string &APhone)
{
    return ClientDao(m_pool)->FindByPhone(ASystemBookCode, APhone);
}

std::unique_ptr<model::TPosClientArray>
TLocalPOSClientService::FindClientByPinYin(const std::string &ASystemBookCode, const std::string &APinyin, bool AExact)
{
    return ClientDao(m_pool)->FindByPinyin(ASystemBookCode, APinyin, AExact);
}

void TLocalPOSClientService::UpdateClientGrade(const std::string &, std::int32_t, std::int32_t) {}

} // namespace localdb
