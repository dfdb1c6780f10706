// What the stock-check order screens share: the till, the business server, the user and the
// clock, the pending store that lets a new order be saved once, and the readers of the
// storehouse's stock.
#pragma once

#include "core/TDateTime.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/logistics.h"
#include "model/organisation.h"
#include "sale/stockcheck/BatchPickerModel.h"
#include "sale/stockcheck/CheckLines.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace params {
class PendingDocumentStore;
}
namespace services {
class IBizJsonRpcService;
}

namespace sale {

struct TCheckOrderEnv
{
    std::string BookCode;
    int BranchNum = 0;
    //! The till's storehouse (its POS machine record's; 0 when not known).
    int StorehouseNum = 0;
    core::IPrompt *Prompt = nullptr;
    services::IBizJsonRpcService *Biz = nullptr;
    //! The logged-in user.
    std::function<std::shared_ptr<const model::TAppUser>()> User;
    std::function<core::TDateTime()> Now;
    //! Where a new order waits while its save is out; null saves without that guard.
    params::PendingDocumentStore *Pending = nullptr;
    //! The batch picker's dialog.
    TBatchPickerView BatchPickerView;
};

//! The storehouse's rows and an item's batches from the business server, for the builders.
TScopeSources ServerScopeSources(const TCheckOrderEnv &env, int storehouseNum);
//! SelectInventoryBatch on the business server with the env's dialog.
std::unique_ptr<model::TInventoryLnDetail> PickInventoryBatch(const TCheckOrderEnv &env, int storehouseNum, int itemNum);

//! Saves the order with "BizJsonRPC.saveOrUpdateCheckOrderV2": an order with a number is
//! saved by it; a new one is saved once (identified by its storehouse, scope, creator and
//! CheckOrderDate), a lost reply being settled by finding the order on the server. The order
//! as stored. Raises the failure (the unknown-outcome text when it cannot be settled).
std::unique_ptr<model::TCheckOrder> SaveCheckOrderOnce(const TCheckOrderEnv &env, const model::TCheckOrder &order);

//! The text of a failure for the cashier: a server error's AddonMessage, else its message.
std::string CheckOrderErrorText(const std::exception &error);

} // namespace sale
