// What the stock-check order screens share: the till, the business server, the user and the
// clock, the pending store that lets a new order be saved once, and the readers of the
// storehouse's stock.
#pragma once

#include "core/TDateTime.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/logistics.h"
#include "model/organisation.h"
#include "sale/SyncProcess.h"
#include "sale/stockcheck/BatchPickerModel.h"
#include "sale/stockcheck/CheckLines.h"

#include <functional>
#include <memory>
#include <optional>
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
    //! The number of the branch owning the storehouse, nothing when none does; null: the
    //! cached storehouse links (FindStorehouseBranch).
    std::function<std::optional<int>(int storehouseNum)> StorehouseBranch;

    // --- rights ---------------------------------------------------------------------------
    //! Whether the tenant uses the new user centre.
    std::function<bool()> NewUserCenter;
    std::function<bool()> Online;
    //! The user as the user centre has it (code, clear password); null when it has none.
    std::function<std::unique_ptr<model::TAppUser>(const std::string &code, const std::string &password)>
        UserCenterLogin;
    std::function<bool(model::TAppUser &user, const std::string &resource, const std::string &action)>
        AppUserHasPrivilege;
    //! The logged-in user's right, with the refusal tip, and without.
    std::function<bool(const std::string &resource, const std::string &action)> CheckPrivilegeWithTip;
    std::function<bool(const std::string &resource, const std::string &action)> HasPrivilege;

    // --- the entry form's services ---------------------------------------------------------
    //! Whether the till works on its local database (items can be downloaded again then).
    std::function<bool()> LocalDataMode;
    //! The data synchronisation that downloads the items again; null when there is none.
    ISyncProcess *Sync = nullptr;
    //! 打印 and Ctrl+D: the stock-check report form.
    std::function<void(const model::TCheckOrder &order)> PrintOrder;
    std::function<void()> DesignReport;
};

//! The user to test rights on: a copy of the logged-in user, or with the new user centre online
//! the user centre's record of the user (the copy when it has none). A failed login is logged
//! ("查询用户错误："), leaves the copy and answers false in `loggedIn`.
std::unique_ptr<model::TAppUser> UserCentreUser(const TCheckOrderEnv &env, bool &loggedIn);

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
