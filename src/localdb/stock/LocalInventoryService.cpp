/*
 * Stores downloaded stock in the local inventory table and answers questions about it. A full
 * download empties the table and refills it through TBulkStore, while a partial download and the
 * removal of items go row by row through the inventory DAO inside WithTransaction. Each call
 * fetches the pool and its connection anew, so the service itself holds no state but the pool
 * pointer.
 */
#include "localdb/stock/LocalInventoryService.h"

#include "core/FormatFloat.h"
#include "localdb/BulkStore.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/items/InventoryFBDao.h"
#include "model/sync.h"
#include "paramdocs/doc/DocReader.h"

#include <soci/soci.h>

namespace localdb {

namespace {

// The comparison is strict: an amount of 0.0001 counts as no stock, 0.0002 as stock. A tiny
// rounding remainder therefore does not pass for stock.
constexpr double kSomeStock = 0.0001;

} // namespace

// A null pool is stored as it is and resolved by PoolOrDefault at each use, not here.
TLocalInventoryService::TLocalInventoryService(TShopDBPool *pool)
    : m_pool(pool)
{}

void TLocalInventoryService::Synchronize(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    // A missing list counts as 0 rows and still reaches the delete, which leaves the table empty.
    // Only a null ASynchBasic leaves the stock untouched.
    model::TInventoryArray *elements = ASynchBasic->PeekInventoryList();
    const int count = elements ? elements->Count() : 0;
    // the caller's records keep the numbers they are stored under
    for (int i = 0; i < count; ++i) {
        // Numbers 0, 7, 0 become 1, 7, 3. This happens before the transaction, so the records keep
        // their numbers even when storing fails.
        model::TInventory &element = *elements->GetItems(i);
        if (element.InventoryNum == 0)
            element.InventoryNum = i + 1;
    }
    TShopDBPool &pool = PoolOrDefault(m_pool);
    pool.ConnectFIBDatabase();
    soci::session &session = pool.GetConnection();
    // One transaction for the delete and every row: a failure leaves the previous stock.
    TBulkStore::Store(session, nullptr, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{{}, {}, {}, {}, "Inventory_Exception.SQL"});
        const TDaoTable &table = TInventoryFBDao::Table();
        // The condition holds for every row, whatever its storehouse. The delete has to come
        // before the inserts, or it would remove the new rows too.
        store.Delete(store.Deleter(table, "1 = 1", {}), {});
        TDaoTable::TWriter &inserts = store.Writer(table);
        for (int i = 0; i < count; ++i)
            store.Insert(inserts, *elements->GetItems(i));
    });
}

int TLocalInventoryService::CountInventories()
{
    int count = 0;
    PoolOrDefault(m_pool).GetConnection() << "select count(*) from inventory", soci::into(count);
    return count;
}

bool TLocalInventoryService::ExistInventory(const std::string &ASystemBookCode,
                                            std::int32_t ABranchNum,
                                            std::int32_t AStorehouseNum,
                                            std::int32_t AItemNum)
{
    // A missing row reads as amount 0 and a negative amount lies below the limit, so both give
    // false.
    return GetInventoryAmount(ASystemBookCode, ABranchNum, AStorehouseNum, AItemNum) > kSomeStock;
}

std::unique_ptr<model::TInventoryArray>
TLocalInventoryService::FindByStorehouseNum(const std::string &, std::int32_t,
                                            std::int32_t AStorehouseNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoInventoryDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindByStorehouseNum(AStorehouseNum);
}

double TLocalInventoryService::GetInventoryAmount(const std::string &, std::int32_t,
                                                  std::int32_t AStorehouseNum,
                                                  std::int32_t AItemNum)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoInventoryDao::Create(pool.GetConnection(), pool.GetDBType())
        ->FindAmountByStorehouseAndItem(AStorehouseNum, AItemNum);
}

void TLocalInventoryService::SynchronizePartInventorys(const model::TSynchBasic *ASynchBasic)
{
    if (!ASynchBasic)
        return;
    const model::TInventoryArray *elements = ASynchBasic->PeekInventoryList();
    const int count = elements ? elements->Count() : 0;
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    // The DAO works on the same session as the transaction below, which is what makes its saves
    // part of it.
    auto dao = CoInventoryDao::Create(session, pool.GetDBType());
    // Rows that the download does not mention stay as they are; nothing is deleted here.
    WithTransaction(session, [&] {
        for (int i = 0; i < count; ++i)
            dao->SaveOrUpdate(*elements->GetItems(i));
    });
}

void TLocalInventoryService::DeleteInventorys(const std::string &, std::int32_t StoreHouseNum,
                                              const std::string &AItemNums)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &session = pool.GetConnection();
    auto dao = CoInventoryDao::Create(session, pool.GetDBType());
    WithTransaction(session, [&] {
        for (const std::string &piece : paramdocs::SplitCommaText(AItemNums)) {
            std::int32_t itemNum = 0;
            // The list "12,x,0,15" deletes items 12 and 15: "x" fails the conversion, and 0
            // converts but is refused by the second test. An empty list deletes nothing.
            if (core::TryStrToInt(piece, itemNum) && itemNum != 0)
                dao->DeleteByStorehouseAndItem(StoreHouseNum, itemNum);
        }
    });
}

} // namespace localdb
