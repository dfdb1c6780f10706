#include "shell/wiring/StockWiring.h"

#include "localdb/stock/LocalInventoryService.h"
#include "model/sync.h"
#include "params/items/RemoteStock.h"
#include "params/items/StockFigures.h"
#include "params/session/SessionState.h"
#include "services/retail/BizJsonRpcService.h"

#include <memory>

namespace shell {

namespace {

//! The service given, else one over the host's callers kept in `owned`.
services::IBizJsonRpcService &ServiceOr(services::IBizJsonRpcService *biz,
                                        std::unique_ptr<services::IBizJsonRpcService> &owned)
{
    if (biz)
        return *biz;
    owned = services::CoBizJsonRpcService::Create();
    return *owned;
}

} // namespace

void ConnectStockRecordReader(services::IBizJsonRpcService *biz)
{
    params::SetStockRecordReader([biz](int storehouseNum, int itemNum) {
        std::unique_ptr<services::IBizJsonRpcService> owned;
        params::RemoteStock stock(ServiceOr(biz, owned));
        return stock.ReadInventoryRemote(storehouseNum, itemNum);
    });
}

void SyncItemStockFromServer(const model::TPosItem &item, int storehouseNum, services::IBizJsonRpcService *biz)
{
    std::unique_ptr<services::IBizJsonRpcService> owned;
    params::RemoteStock stock(ServiceOr(biz, owned));
    model::TSynchBasic rows;
    rows.SetInventoryList(
        stock.FindInventoriesRemote(params::Session().BookCode(), std::nullopt, storehouseNum, item.ItemNum));
    localdb::TLocalInventoryService().SynchronizePartInventorys(&rows);
}

} // namespace shell
