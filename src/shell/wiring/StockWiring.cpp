/*
 * Connects the till's stock figures to the business server and refreshes an item's local stock
 * rows from it. Both functions work with a service handed in by the caller or make one for the
 * length of a call. The refresh first gathers the item numbers, then asks the server, and touches
 * the local rows only once a usable answer is there.
 */
#include "shell/wiring/StockWiring.h"

#include "calc/CalcSession.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/stock/LocalInventoryService.h"
#include "model/sync.h"
#include "params/items/RemoteStock.h"
#include "params/items/StockFigures.h"
#include "params/session/SessionState.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/SynchRpcService.h"

#include <memory>

namespace shell {

namespace {

//! The service given, else one over the host's callers kept in `owned`.
services::IBizJsonRpcService &ServiceOr(services::IBizJsonRpcService *biz,
                                        std::unique_ptr<services::IBizJsonRpcService> &owned)
{
    // A given service is only borrowed. One made here belongs to `owned`, which the caller must
    // keep for as long as it uses the reference.
    if (biz)
        return *biz;
    owned = services::CoBizJsonRpcService::Create();
    return *owned;
}

} // namespace

void ConnectStockRecordReader(services::IBizJsonRpcService *biz)
{
    params::SetStockRecordReader([biz](int storehouseNum, int itemNum) {
        // Declared inside the reader, so without a given service each read makes its own client
        // and drops it afterwards.
        std::unique_ptr<services::IBizJsonRpcService> owned;
        params::RemoteStock stock(ServiceOr(biz, owned));
        return stock.ReadInventoryRemote(storehouseNum, itemNum);
    });
}

bool SyncItemStockFromServer(const model::TPosItem &item,
                             int storehouseNum,
                             services::rpc::ISynchRpcService *synch,
                             const TKitReader &readKits)
{
    try {
        core::LogInfo("开始远程同步商品库存：" + item.ItemName);
        // A kit is sold from its components' stock, so their rows are refreshed with it.
        std::string itemNums = std::to_string(item.ItemNum);
        if (item.ItemType == 4) {
            // Owns a list read here while `kits` merely points into it, so it must live until the
            // loop below is done.
            std::unique_ptr<model::TPosItemKitArray> read;
            const model::TPosItemKitArray *kits = item.PeekPOSItemKitList();
            if (!kits || kits->Count() == 0) {
                // The caller's reader goes before the session's port. With neither, or with a null
                // answer, `kits` is null, the loop does not run and the kit's own number is asked
                // alone.
                if (readKits)
                    read = readKits(item.ItemNum);
                else if (calc::HasCalcSession() && calc::CalcSession().ItemKitsPort)
                    read = calc::CalcSession().ItemKitsPort(item.ItemNum);
                kits = read.get();
            }
            // For a kit 100 with the components 7 and 9 the text becomes "100,7,9".
            for (int i = 0; kits && i < kits->Count(); ++i)
                itemNums += "," + std::to_string(kits->GetItems(i)->KitItemNum);
        }
        std::unique_ptr<services::rpc::ISynchRpcService> owned;
        if (!synch) {
            owned = services::rpc::CoSynchRpcService::Create();
            synch = owned.get();
        }
        const params::ISessionState &session = params::Session();
        // The question covers the whole branch; `storehouseNum` matters only for the removal
        // below.
        std::unique_ptr<model::TInventoryArray> rows =
            synch->FindValidItemInventoriesV2(session.BookCode(), session.BranchNum(), itemNums);
        // An answer that does not say its set is empty is no reason to drop the till's rows.
        if (!rows)
            throw core::Exception("服务器未返回库存数据");
        localdb::TLocalInventoryService stock;
        if (rows->Count() > 0) {
            model::TSynchBasic set;
            set.SetInventoryList(std::move(rows));
            stock.SynchronizePartInventorys(&set);
            core::LogInfo("完成远程同步商品库存：" + item.ItemName);
        } else {
            // An empty set, unlike a missing one, says that the server has no valid stock for
            // these items, so the old local rows must go or the till would go on counting them.
            stock.DeleteInventorys(session.BookCode(), storehouseNum, itemNums);
            core::LogInfo("删除同步商品库存数据");
        }
        return true;
    } catch (const std::exception &error) {
        // Failures of the server, of the local database and the missing answer raised above all
        // end here, so a caller has only the result to test.
        core::LogError(std::string("下载零库存错误") + error.what());
        return false;
    }
}

} // namespace shell
