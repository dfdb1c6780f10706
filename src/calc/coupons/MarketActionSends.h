// The rewards of the market actions at the till: coupons for a paid order, a card deposit or a
// new card, lottery draws for a paid order, and their revocation when the order is returned or
// reversed. The first action that applies grants; its grants are counted against the action's
// branch and total limits at the business server, and an action found exhausted is skipped
// for the rest of the run. Every routine shows and logs its own failures and never changes
// the order, deposit or card beyond the copy of the coupons sent. User-interface thread.
#pragma once

#include "calc/coupons/ExchangeCoupons.h"
#include "model/cards.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "params/cache/ParamCacheKeys.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace localdb {
class IRandomSource;
}
namespace services::rpc {
class IMarketActionRemote;
}

namespace calc {
class IRemotePosCache;
class TValueMap;
} // namespace calc

namespace calc::coupons {

//! The cache name of the branch's market actions (a parameter key: a download drops it).
inline constexpr const char *kMarketActionCache = params::cachekey::MarketActions;

struct MarketActionContext
{
    //! The local coupon service, the day counter, the prompt, the clock, the till and its
    //! coupon numbering, shared with the exchange coupons.
    ExchangeCouponContext &Coupons;
    services::rpc::IMarketActionRemote &Remote;
    //! Random coupon values.
    localdb::IRandomSource &Random;
    //! The once-only keys and the members' draw counters; none: those actions never grant.
    IRemotePosCache *PosCache = nullptr;
    //! The actions found at a limit in this run (the calculation session's list).
    TValueMap &Exhausted;
    //! Starts the background upload of a stored send.
    std::function<void(const model::TTicketSend &send)> UploadSend;
    //! Starts the background upload of coupons voided here.
    std::function<void(const model::TTicketSendDetailArray &coupons)> UploadCoupons;
    //! Starts the background invalidation of coupons at the business server.
    std::function<void(const model::TTicketSendDetailArray &coupons)> InvalidateCoupons;
    //! Tops the coupon number store up after a new card's coupons used it (none: not done).
    std::function<void()> RefillStore;
};

//! The cached market actions of the till's branch (the local coupon service's effective ones,
//! cached without expiry on the first call); never null.
std::shared_ptr<const model::TMarketActionArray> GetMarketActions(MarketActionContext &context);

//! The details of the action that apply to the spend: the highest grade reached (below an
//! upper bound when it has one), the other unbounded details of that grade with it; without
//! any, the details without grade. The list shares nothing with the action.
std::unique_ptr<model::TMarketActionDetailArray> SelectMarketActionDetails(const model::TMarketAction &action,
                                                                          double spend);

//! The line is priced below its standard price for a known customer (a client, a card or a
//! member on the order).
bool IsLineBelowStdPriceForCustomer(const model::TPosOrder &order, const model::TPosOrderDetail &line);

//! Lottery draws for a paid order of a member ("POS消费赠抽奖次数").
void SendConsumeLotteryTimes(const model::TPosOrder &order, MarketActionContext &context);
//! The lottery draws first, then coupons for the paid order ("POS消费赠券"); the order's
//! PresendTicketSendDetails get a copy of the coupons sent.
void SendConsumeMarketTickets(model::TPosOrder &order, MarketActionContext &context);
//! Coupons for a stored card deposit ("卡存款赠券").
void SendDepositMarketTickets(model::TCardDeposit &deposit, MarketActionContext &context);
//! Coupons for an issued card ("开卡赠券").
void SendOpenCardMarketTickets(model::TCardUser &card, MarketActionContext &context);

//! Takes back the draws and coupons granted with the order `orderNo` (empty: the order's own).
void RevokeOrderMarketTickets(const model::TPosOrder &order, const std::string &orderNo, MarketActionContext &context);

//! Copies of the coupons still usable (state 1), marked invalid for the reason and the order
//! number, for the invalidation upload; the coupons given stay as they are.
std::unique_ptr<model::TTicketSendDetailArray> CouponsToInvalidate(const model::TTicketSendDetailArray &coupons,
                                                                   const std::string &reason,
                                                                   const std::string &orderNo);

//! The coupons granted with the refunded order `refundedNo`, still usable, invalidated at the
//! business server for the refund `order` ("原单退货") in the background. Failures are logged;
//! the refund stands.
void InvalidateRefundedOrderTickets(const model::TPosOrder &order, const std::string &refundedNo,
                                    MarketActionContext &context);

} // namespace calc::coupons
