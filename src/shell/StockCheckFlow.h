// The stock-check tile's flow after its guards: the rights of the user (through the user centre
// when the tenant uses it), the branch's check orders of the last five days from the business
// server, the cashier's pick, the read and the one-hour lock, then the configured check kind
// (item by item in its dialog, counting on the sale screen, or the batch dialog and a save),
// and the unlock unless the sale screen keeps the order.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/logistics.h"
#include "model/organisation.h"
#include "sale/stockcheck/CheckOrderEntryModel.h"
#include "sale/stockcheck/CheckOrderListModel.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace params {
class TSessionState;
}
namespace services {
class IBizJsonRpcService;
}

namespace shell {

class TMainWindowModel;

//! The document type of a check order's lock on the business server.
inline constexpr const char *kCheckOrderDocType = "盘点单";
inline constexpr int kCheckOrderLockSeconds = 3600;
//! The PosConfig CheckOrderType values.
inline constexpr const char *kCheckItemByItem = "逐个商品盘点";
inline constexpr const char *kCheckOnSaleScreen = "批量逐个盘点";
inline constexpr const char *kCheckBatch = "批量商品盘点";

//! The flow's dialogs.
class IStockCheckDialogs
{
public:
    virtual ~IStockCheckDialogs() = default;
    //! The cashier's pick among the offered orders (orders created there are added to them):
    //! its index, or -1 when cancelled.
    virtual int ChooseCheckOrder(model::TCheckOrderArray &orders) = 0;
    //! The item-by-item check of the order.
    virtual void ShowItemStockCheck(model::TCheckOrder &order) = 0;
    //! The batch check of the order; true when the cashier confirmed it.
    virtual bool ShowBatchStockCheck(model::TCheckOrder &order) = 0;
    //! An order without lines gets its scope's lines, saved, before it is counted; false when
    //! that failed (its text shown).
    virtual bool PrepareCheckOrderLines(std::unique_ptr<model::TCheckOrder> &order) = 0;
};

//! The dialogs the cashier sees at the tile.
struct TStockCheckViews
{
    std::function<bool(sale::TCheckOrderListModel &)> List;
    sale::TCheckOrderApplyView Apply;
    sale::TCheckOrderEntryView Entry;
    //! The item-by-item check, given by the shell.
    std::function<void(model::TCheckOrder &)> ItemCheck;
};

//! The order list for the pick, the entry form for the batch check, the item-by-item check.
class TStockCheckDialogs final : public IStockCheckDialogs
{
public:
    //! `env` is asked anew for each dialog (the till's storehouse may change meanwhile).
    TStockCheckDialogs(std::function<sale::TCheckOrderEnv()> env, TStockCheckViews views)
        : m_env(std::move(env))
        , m_views(std::move(views))
    {}
    int ChooseCheckOrder(model::TCheckOrderArray &orders) override;
    void ShowItemStockCheck(model::TCheckOrder &order) override;
    bool ShowBatchStockCheck(model::TCheckOrder &order) override;
    bool PrepareCheckOrderLines(std::unique_ptr<model::TCheckOrder> &order) override;

private:
    std::function<sale::TCheckOrderEnv()> m_env;
    TStockCheckViews m_views;
};

struct TStockCheckEnv
{
    params::TSessionState *Session = nullptr;
    core::IPrompt *Prompt = nullptr;
    TMainWindowModel *Window = nullptr;
    IStockCheckDialogs *Dialogs = nullptr;
    //! A new business-server client per run.
    std::function<std::unique_ptr<services::IBizJsonRpcService>()> Biz;
    //! The check kind of this run; default: PosConfig CheckOrderType as the settings are now
    //! (a saved change is in force at the next run).
    std::function<std::string()> CheckOrderType;
    //! Whether the tenant uses the new user centre; default: the cached book resource.
    std::function<bool()> NewUserCenter;
    //! The user as the user centre has it (code, clear password); null when it has none.
    std::function<std::unique_ptr<model::TAppUser>(const std::string &code, const std::string &password)>
        UserCenterLogin;
    //! The rights of a given user; default: the session's rights checker.
    std::function<bool(model::TAppUser &user, const std::string &resource, const std::string &action)>
        AppUserHasPrivilege;
    //! The logged-in user's rights with the refusal tip; default: the session's.
    std::function<bool(const std::string &resource, const std::string &action)> CheckPrivilege;
    //! The tenant's storehouses and their branch links; default: the cached lists.
    std::function<std::shared_ptr<const model::TStorehouseArray>()> Storehouses;
    std::function<std::shared_ptr<const model::TBranchStorehouseArray>()> BranchStorehouses;
};

//! PosConfig CheckOrderType of the settings in force; kCheckBatch when they cannot be read.
std::string CurrentCheckOrderType();

class TStockCheckFlow
{
public:
    explicit TStockCheckFlow(TStockCheckEnv env);

    //! The tile's steps after its online and PLU-mode guards. Every refusal and failure is a
    //! message; the lock taken is released on every way out unless the sale screen keeps the
    //! order.
    void Run();
    //! Releases the logged-in user's lock of the order. Raises the server's failure.
    void Unlock(const std::string &orderFid);
    //! The orders of the search the branch may count: storehouse of this branch, not audited.
    std::unique_ptr<model::TCheckOrderArray> CountableOrders(const model::TCheckOrderArray &found);

private:
    bool CheckRights();
    //! Unlock that logs its failure ("盘点单释放错误") and goes on.
    void UnlockQuietly(const std::string &orderFid);

    TStockCheckEnv m_env;
};

} // namespace shell
