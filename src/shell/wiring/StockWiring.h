// The till's stock as the business server keeps it: the record the cost and amount functions
// read when their caller has none, and the sale screen's refresh of an item's local stock rows.
#pragma once

#include "model/items.h"

namespace services {
class IBizJsonRpcService;
}

namespace shell {

//! Points the cost and amount functions' stock-record reader at the business server
//! (over the host's callers, or `biz` when given; it must then outlive the reader's use).
void ConnectStockRecordReader(services::IBizJsonRpcService *biz = nullptr);

//! Stores the server's stock rows of the item in the storehouse (this till's branch) in the
//! local stock table. Raises the translated text when the server cannot be asked.
void SyncItemStockFromServer(const model::TPosItem &item,
                             int storehouseNum,
                             services::IBizJsonRpcService *biz = nullptr);

} // namespace shell
