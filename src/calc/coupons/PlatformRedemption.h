// Redemption of the coupons bought on outside platforms (group-buying, short video, the payment
// wallet) at the member centre, before the order is paid, so that no coupon is spent twice.
// Coupons of one platform order go in one request; payment-wallet coupons one request each.
// Each redeemed line is rewritten (state 0, the entered code kept as its serial number, the
// platform's code as its ticket number, the memo "<platform>[<code>]") and is left out of a
// later run, so a failed run can simply be repeated.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace params {
class PendingDocumentStore;
}
namespace services::rpc {
class IPlatformCoupons;
}

namespace calc::coupons {

//! What a redemption talks to.
struct PlatformRedemptionContext
{
    services::rpc::IPlatformCoupons &Remote;
    core::IPrompt &Prompt;
    const core::IClock &Clock;
    std::string BookCode;
    int BranchNum = 0;
    //! False while the main window applies broadcast commands or the card-payment discount of
    //! the tenant is on: no progress window then (deposit coupons always show it).
    bool ShowProgress = true;
    //! The operation log of a redeemed coupon (type, item text, order number, memo); empty:
    //! the till's operation log.
    std::function<void(const std::string &type,
                       const std::string &itemText,
                       const std::string &orderNo,
                       const std::string &memo)>
        OperationLog;
    //! Where each coupon is traced while its request is out (see PlatformCouponTrace.h); null:
    //! nothing outlives the call.
    params::PendingDocumentStore *Trace = nullptr;
};

//! Redeems the order's platform coupons. True when every platform coupon of its valid coupon
//! lines is redeemed (also when they hold none); false when the order has no valid coupon line,
//! or a coupon failed: `message` then says why (empty after the five-minute rule, which shows
//! its message itself) and `refusedCodes` collects, comma-joined, the codes the centre refused.
bool RedeemOrderCoupons(model::TPosOrder &order,
                        std::string &message,
                        std::string &refusedCodes,
                        bool share,
                        PlatformRedemptionContext &context);

//! Redeems the coupons that pay a card deposit or a card issue (the deposit screen's entries:
//! platform in TicketKind, batch key in TicketOrderId, code in TicketRefNo, count in
//! TicketAmount). A redeemed coupon is written on the deposit: DepositMemo "储值券[<platform>|
//! <code>]" and DepositBillref the code. False with `message` when a coupon failed.
bool RedeemDepositCoupons(model::TTicketParamArray &coupons,
                          model::TCardDeposit &deposit,
                          std::string &message,
                          PlatformRedemptionContext &context);

//! Copies of the entries whose TicketOrderId is the key, in order.
std::unique_ptr<model::TTicketParamArray> FindTicketParamsByOrderId(const model::TTicketParamArray &coupons,
                                                                    const std::string &orderId);

//! Whether the redemption of an order's coupons shows its progress window: not while the main
//! window applies broadcast commands (`broadcastRunning`), nor for a tenant of the card-payment
//! discount (a deposit's coupons always show it).
bool ShowsOrderRedemptionProgress(bool broadcastRunning);

//! The channel code of a platform name: "口碑" 2, "美团"/"美团到综" 3, "抖音V2"/"抖音" 4,
//! "快手" 5, "支付宝" 6, any other 1.
int PlatformChannelCode(const std::string &platformName);

} // namespace calc::coupons
