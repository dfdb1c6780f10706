/*
 * Forwards stock questions to the business service and passes ownership of each answer to the
 * caller, keeping no result between calls. ReadItemInventory checks its numbers against the till's
 * own lists and turns a failed call into null; the other methods ask unchecked and let exceptions
 * through.
 */
#include "params/items/RemoteStock.h"

#include "core/Logging.h"
#include "params/items/ItemLookup.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"

namespace params {

namespace {

// A missing list counts as no storehouse known, and null entries are skipped.
bool StorehouseKnown(int storehouseNum)
{
    const auto storehouses = GetStorehouses();
    for (int i = 0; storehouses && i < storehouses->Count(); ++i)
        if (const model::TStorehouse *s = storehouses->GetItems(i); s && s->StorehouseNum == storehouseNum)
            return true;
    return false;
}

} // namespace

RemoteStock::RemoteStock(services::IBizJsonRpcService &biz)
    : m_biz(biz)
{}

std::unique_ptr<model::TInventory> RemoteStock::ReadItemInventory(int storehouseNum, int itemNum)
{
    // An unknown number ends here with no server call and no log line.
    if (!FindPosItemByNum(itemNum) || !StorehouseKnown(storehouseNum))
        return nullptr;
    try {
        return ReadInventoryRemote(storehouseNum, itemNum);
    } catch (const std::exception &error) {
        // The caller gets the same null as for a missing record, so this log line alone tells a
        // failure apart.
        core::LogError(std::string("读取商品库存失败：") + error.what());
        return nullptr;
    }
}

std::unique_ptr<model::TInventory> RemoteStock::ReadInventoryRemote(int storehouseNum, int itemNum)
{
    // The book code is read from the session on each call, whereas the row and batch searches take
    // it from their caller.
    return m_biz.ReadInventory(Session().BookCode(), storehouseNum, itemNum);
}

std::unique_ptr<model::TInventory> RemoteStock::ReadRemoteItemInventory(int storehouseNum, int itemNum)
{
    return ReadInventoryRemote(storehouseNum, itemNum);
}

std::unique_ptr<model::TInventoryArray> RemoteStock::FindInventoriesRemote(const std::string &bookCode,
                                                                           std::optional<int> branchNum,
                                                                           std::optional<int> storehouseNum,
                                                                           std::optional<int> itemNum)
{
    // Only an absent branch falls back to the session's; an explicit 0 is sent as 0. With just
    // storehouse 3 given, the service receives the session's branch, 3 and 0.
    return m_biz.FindInventoryByBranchAndItem(bookCode,
                                              branchNum.value_or(Session().BranchNum()),
                                              storehouseNum.value_or(0),
                                              itemNum.value_or(0));
}

std::unique_ptr<model::TInventoryArray> RemoteStock::FindStorehouseInventories(const std::string &bookCode,
                                                                               std::optional<int> branchNum,
                                                                               std::optional<int> storehouseNum,
                                                                               std::optional<int> itemNum)
{
    return FindInventoriesRemote(bookCode, branchNum, storehouseNum, itemNum);
}

std::unique_ptr<model::TInventoryLnDetailArray>
RemoteStock::FindStoreItemBatches(const std::string &bookCode, int storehouseNum, int itemNum)
{
    return m_biz.FindInventoryLnDetails(bookCode, storehouseNum, itemNum, true);
}

} // namespace params
