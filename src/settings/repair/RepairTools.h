// The support tools of the settings screen for a till whose local database or orders went
// wrong: the statement runner, the order repair (which also settles a one-sided payment: the
// payment platform took the money, the till never completed the order), the renumbering that
// sends an order again under a new number, the repairs of the day's key counters, the check
// for the database's repair tools and the database's full validation. They work on the local database and on the order upload, with
// no right beyond the one that opened the screen; every outcome is told through the prompt.
// No widgets.
#pragma once

#include "model/sales.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/retail/DayKeyRepair.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}

namespace localdb {
class TShopDBPool;
}

namespace params {
class ISessionState;
}

namespace services {
class IPOSOrderService;
}

namespace settings::repair {

inline constexpr const char *kStatementDone = "执行成功";
//! Followed by the database's message.
inline constexpr const char *kStatementFailed = "执行失败：";
inline constexpr const char *kRepairDone = "修复数据成功";
inline constexpr const char *kRepairFailed = "修复数据失败";
inline constexpr const char *kRepairInvalid = "修复数据失败， 数据不合法";
inline constexpr const char *kOrderMissing = "单据不存在，请重试！";
inline constexpr const char *kOrderAlreadyCompleted = "单据已完成，无需修复";
inline constexpr const char *kRenumberMissing = "修复数据失败， 数据不存在";
inline constexpr const char *kRenumberUploaded = "单据已完成并已上传，不能更改单号重新上传，否则总部会重复记账";
//! Followed by the new order number.
inline constexpr const char *kRenumbered = "修复数据为：";
inline constexpr const char *kConfirmedByCashier = "由收银员确认为支付成功";
inline constexpr const char *kRepairToolsFound = "数据库修复工具已安装";
inline constexpr const char *kRepairToolsMissing = "未找到数据库修复工具，请安装firebird3.0-utils";
inline constexpr const char *kValidationQuestion = "数据库完整检测期间不能收银，是否开始检测？";
inline constexpr const char *kValidationRefusedSale = "当前有未完成的销售，请先完成后再检测数据库";
inline constexpr const char *kValidationUnavailable = "数据库完整检测不可用";

//! Input of this many bytes (in the local code page) or more is an order in JSON form.
inline constexpr std::size_t kOrderJsonMinBytes = 30;
//! The longest order memo, in bytes of the local code page.
inline constexpr std::size_t kOrderMemoBytes = 200;

//! What the tools reach beyond the local order service (which is the one the factories hand
//! out for the local-data flag) and the session.
struct TRepairToolsPorts
{
    //! The pool the statement runner and the key repairs work on; null: the process-wide one.
    localdb::TShopDBPool *Pool = nullptr;
    //! The order service; null: the one the factories hand out (the local one while the
    //! local-data flag is on).
    std::function<std::shared_ptr<services::IPOSOrderService>()> Orders;
    //! The server's copy of an order (book code, order number); null when the server has none.
    //! Its errors reach the caller.
    std::function<std::unique_ptr<model::TPosOrder>(const std::string &bookCode, const std::string &orderNo)>
        RemoteReadPosOrder;
    //! Where the appeal and the refund query go.
    std::function<params::TOnlinePayServices()> OnlinePay;
    //! The background upload of an order (not reminder-only).
    std::function<void(model::TPosOrder &order)> StartPosOrderUpload;
    //! The saved order's coupons written off at their issuers.
    std::function<void(model::TPosOrder &order)> WriteOffOrderCoupons;
    //! The saved order's points posted to its member.
    std::function<void(model::TPosOrder &order)> PostOrderPointsToCustomer;
    //! The process-wide suffix letters that make a used order number new.
    std::function<std::string()> NextOrderNoSuffix;
    //! The database server's repair tools are installed.
    std::function<bool()> RepairToolsFound;
    //! The full validation of the local database, its repair offered when it finds damage;
    //! answers what the cashier is told. The tools run off the screen thread meanwhile.
    std::function<std::string()> ValidateDatabase;
    //! A sale is under way (or the item cache is being filled): the validation waits.
    std::function<bool()> SaleUnderWay;
    //! The machine identifier payments carry.
    std::function<std::string()> MachineId;
};

//! Every line of the type "商品项目" is in the return state (also true without such lines).
bool AllItemLinesReturned(const model::TPosOrder &order);

//! Appends the suffix to the order's number and to the order number of its lines, their kit
//! lines and its payments, and to each payment's number.
void AppendOrderNoSuffix(model::TPosOrder &order, const std::string &suffix);

//! The memo of an order the cashier confirmed as paid: the confirmation appended (or alone),
//! cut to kOrderMemoBytes without splitting a character.
std::string ConfirmedMemo(const std::string &memo);

class TRepairTools
{
public:
    TRepairTools(core::IPrompt &prompt, params::ISessionState &session, TRepairToolsPorts ports);

    //! "执行sql": the trimmed text as one statement, in a transaction of its own: committed on
    //! success, rolled back (and the database's message shown) on failure.
    void RunStatement(const std::string &text);
    //! "修复单据": an order in JSON form saved and sent, or an order number: sent again, or when
    //! cancelled its one-sided payment settled and the completed order sent under "Z".
    void RepairOrder(const std::string &text);
    //! "更改单据": the stored order sent again under its number with the next suffix letter;
    //! the local database keeps it as it is. A completed order already uploaded is refused.
    void RenumberOrder(const std::string &text);
    //! Ctrl+Alt+A and Ctrl+Alt+K.
    void RepairDayKeys(params::TDayKeyRepair which);
    //! Ctrl+Alt+D, and the tick of "启用自动修复数据库": whether the repair tools are there.
    void CheckRepairTools();
    bool RepairToolsFound() const;
    //! "数据库完整检测": the full validation of the local database (and its repair), refused
    //! while a sale is under way or without the repair tools; asks before it starts.
    void ValidateDatabase();

    //! Settles the one-sided payment of the cancelled order and stores it completed; the saved
    //! copy in `saved`. False when it is not confirmed (the reasons are logged).
    bool RepairOneSidedPayment(const model::TPosOrder &order, std::unique_ptr<model::TPosOrder> &saved);
    std::string NextOrderNoSuffix();

private:
    void Upload(model::TPosOrder &order);
    std::shared_ptr<services::IPOSOrderService> Orders() const;

    core::IPrompt &m_prompt;
    params::ISessionState &m_session;
    TRepairToolsPorts m_ports;
};

} // namespace settings::repair
