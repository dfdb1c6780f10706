// The stock figures the till reads from the business server: one item in one storehouse, the
// stock rows of a branch, storehouse or item, and an item's batches. The till's book code and
// branch come from the session.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "services/retail/BizJsonRpcService.h"

#include <memory>
#include <optional>
#include <string>

namespace params {

class RemoteStock
{
public:
    //! The service must outlive this object.
    explicit RemoteStock(services::IBizJsonRpcService &biz);

    //! The server's record when the item and the storehouse are known to the till; null for an
    //! unknown item or storehouse, a record the server does not have, and any failure (logged).
    std::unique_ptr<model::TInventory> ReadItemInventory(int storehouseNum, int itemNum);
    //! The server's record (null when it has none). Raises the translated text on failure.
    std::unique_ptr<model::TInventory> ReadInventoryRemote(int storehouseNum, int itemNum);
    //! As ReadInventoryRemote: what the stock screens call.
    std::unique_ptr<model::TInventory> ReadRemoteItemInventory(int storehouseNum, int itemNum);
    //! The stock rows of the branch (this till's when none is given), the storehouse and the
    //! item (0 for none). Raises on failure.
    std::unique_ptr<model::TInventoryArray> FindInventoriesRemote(const std::string &bookCode,
                                                                  std::optional<int> branchNum,
                                                                  std::optional<int> storehouseNum,
                                                                  std::optional<int> itemNum);
    //! As FindInventoriesRemote: what the stock-check screens call.
    std::unique_ptr<model::TInventoryArray> FindStorehouseInventories(const std::string &bookCode,
                                                                      std::optional<int> branchNum,
                                                                      std::optional<int> storehouseNum,
                                                                      std::optional<int> itemNum);
    //! The item's batches in the storehouse. Raises on failure.
    std::unique_ptr<model::TInventoryLnDetailArray>
    FindStoreItemBatches(const std::string &bookCode, int storehouseNum, int itemNum);

private:
    services::IBizJsonRpcService &m_biz;
};

} // namespace params
