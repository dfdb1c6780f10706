// The till's stock as the business server keeps it: the record the cost and amount functions
// read when their caller has none, and the sale screen's refresh of an item's local stock rows.
#pragma once

#include "model/items.h"

#include <functional>
#include <memory>

namespace services {
class IBizJsonRpcService;
namespace rpc {
class ISynchRpcService;
}
} // namespace services

namespace shell {

//! Points the cost and amount functions' stock-record reader at the business server
//! (over the host's callers, or `biz` when given; it must then outlive the reader's use).
void ConnectStockRecordReader(services::IBizJsonRpcService *biz = nullptr);

//! The kit components of an item, read from the server.
using TKitReader = std::function<std::unique_ptr<model::TPosItemKitArray>(int itemNum)>;

//! Refreshes the local stock rows of the item, and of a kit's components, from the
//! synchronisation service's valid stock of this till's branch: the rows answered are saved
//! by their key; an answer without rows removes the items' rows of the storehouse. A kit
//! without its list reads it through `readKits` (else the calculation session's kit port).
//! Errors are logged and answer false; nothing raises.
bool SyncItemStockFromServer(const model::TPosItem &item,
                             int storehouseNum,
                             services::rpc::ISynchRpcService *synch = nullptr,
                             const TKitReader &readKits = {});

} // namespace shell
