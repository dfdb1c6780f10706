// The online-order look-ups of the till: the signed order queries by state, by the code the
// cashier types or scans, by order number and by order id, the pick-up admission checks with
// the store switch, and the test that tells an online-order code from an item code. The orders
// live on the online-order platform; nothing here is stored locally.
#pragma once

#include "services/json/oms/OmsJson.h"
#include "services/oms/OMSRpcService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace sale::online {

using services::json::TOMSOrderJson;
using TOnlineOrderList = std::vector<TOMSOrderJson>;

//! The text with its ASCII letters lower-cased.
std::string LowerAscii(const std::string &text);
//! The number of characters of a UTF-8 text.
std::size_t Utf8Length(const std::string &text);

//! True when the lower-cased code holds "cobalt", "me", "oms" or "we"; or it starts with "93"
//! and is 16 characters long; or it starts with an upper-case "N" and has at most 20 characters.
bool IsOnlineOrderCode(const std::string &code);

//! The tabs of the online-order screen, in their order.
enum class EOnlineTab { All = 0, UnSend = 1, UnReceive = 2, Send = 3, Receive = 4 };
//! The query state of a tab: none for 全部, 2 待发货, 1 待自提, 4 已发货, 5 已自提.
int OnlineTabState(int tab);

//! A pick-up in the shop.
inline bool IsPickupOrder(const TOMSOrderJson &order)
{
    return order.ShippingType == 2;
}

struct TOnlineOrderEnv
{
    //! The till's tenant code and branch.
    std::string BookCode;
    int BranchNum = 0;
    services::oms::IOMSRpcService *Oms = nullptr;
    //! The signing key and the clock of the queries (the clock's date is the till's today).
    services::oms::TOmsContext Signing;
    core::IPrompt *Prompt = nullptr;
    //! The store is a branch of the tenant in the cached branch list.
    std::function<bool(int storeNum)> IsTenantBranch;
    //! The branch number, a vertical bar and its name.
    std::function<std::string(int storeNum)> BranchName;
    //! The logged-in user's name (the operator of a store switch).
    std::function<std::string()> UserName;
};

class TOnlineOrderQueries
{
public:
    explicit TOnlineOrderQueries(TOnlineOrderEnv env);

    const TOnlineOrderEnv &Env() const { return m_env; }

    //! A listing by state (0: every state) over the last `days` days; raises on failure.
    TOnlineOrderList QueryOnlineOrders(int state, int page, int pageSize, int days);
    //! By order number over 336 hours; raises on failure.
    TOnlineOrderList FindOnlineOrdersByNumber(const std::string &number);
    //! The find of the screen's input box on a tab: the kept orders, admitted by their first;
    //! empty on a refusal or a failure (shown in a box titled "提示").
    TOnlineOrderList FindOnlineOrdersByCode(const std::string &code, int tab);
    //! The look-up of a scanned code: the first order and every pick-up order, admitted by the
    //! first; none on a refusal, when nothing is found or on a failure.
    std::optional<TOnlineOrderList> FindOnlineOrderForPickup(const std::string &code);
    //! One order by its id; null when none is found or on a failure (shown in a box "提示").
    std::unique_ptr<TOMSOrderJson> ReadOnlineOrder(const std::string &orderId, int platform);
    //! The same read without a box: null when none is found, raises on a failure.
    std::unique_ptr<TOMSOrderJson> ReadOnlineOrderOrThrow(const std::string &orderId, int platform);
    //! The allowed-branch test of a take-over.
    bool AllowedAtThisBranch(const TOMSOrderJson &order) const { return AllowedHere(order); }
    //! The deadline and pick-up window checks (logged, refusals shown).
    bool PickupWindowOpen(const TOMSOrderJson &order, bool byNumber);
    //! An order of another shop: the known-branch and platform checks and the store switch;
    //! true when the order is (now) this branch's.
    bool SwitchStoreIfAllowed(TOMSOrderJson &order);

    //! The pick-up admission checks on one order, the store switch included (the order's store
    //! becomes this branch). byNumber: the look-up by number, which logs "订单..." texts.
    bool AdmitForPickup(TOMSOrderJson &order, bool byNumber);
    //! The row-click rule: this branch's order, or a switch to it where the platform allows.
    bool AdmitRowClick(TOMSOrderJson &order);
    //! The store switch after its confirmation; false on no or a failure (shown).
    bool SwitchToThisBranch(TOMSOrderJson &order);

    //! The till's today.
    core::TDateTime Today() const;
    //! A signed query of the platforms "1,2,3,4".
    services::json::TOmsNewQueryJson NewQuery() const;

private:
    void Info(const std::string &text) const;
    //! Shows the refusal; false.
    bool Refuse(const std::string &text) const;
    bool AllowedHere(const TOMSOrderJson &order) const;

    TOnlineOrderEnv m_env;
};

} // namespace sale::online
