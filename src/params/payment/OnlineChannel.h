// One payment operation of an order through the online payment channel: pay its online
// payment, refund it, or refund it keeping abnormal records. The bank-terminal dispatch calls
// it when the configured bank integration is an online payment, and the points-return screen
// to refund a points exchange. A refund whose outcome did not arrive is asked again under the
// same refund number before anything else, so that no refund is sent twice.
#pragma once

#include "params/payment/OnlinePayQueries.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <string>

namespace params {

enum OnlineChannelOperation : int {
    kOnlineChannelPay = 2,
    kOnlineChannelRefund = 3,
    //! A refund that stores the order's payments as temporary payments of a new order when the
    //! refund is refused or its outcome is lost, so the one-sided transaction can be settled
    //! later in the transaction query screen. A refund sent under a number its caller drew and
    //! journaled (and a card deposit's refund) is kept by the caller's own records instead.
    kOnlineChannelRefundKeepingRecords = 50,
};

inline constexpr const char *kOnlineRefundTimeoutText =
    "退款超时，请到交易查询的单边账中处理退款数据!";

//! How the operation ended: Done when the service's reply proves it, Refused when the service
//! certainly did nothing (its refusal code, or a request that never left), Unknown when the money
//! may have moved (a lost or unreadable reply, one without its proof, a "paid" its own query does
//! not confirm, a repeated refund number the service does not confirm as refunded). `errorText`
//! and `info` are cleared first; `errorText` is the reason when not done; `info` is the refund's
//! channel name (code 50 on the aggregated service). `refundNo` repeats an earlier refund under
//! its number; empty: a new refund gets a new number. The order is changed in place.
services::EPeerOutcome PayOrderByOnlineChannel(OnlinePayQueries &queries,
                             model::TPosOrder &order,
                             int operation,
                             const std::string &payTypeName,
                             std::string &errorText,
                             std::string &info,
                             const std::string &refundNo = {});

//! PayOrderByOnlineChannel as the one outcome: Done (its proof's number the refund number, for
//! a refund under one), Refused with the reason and NotSent set where the request never left the
//! till (no connection could be made), or Unknown with the reason; `info` (may be null) gets the
//! refund's channel name.
services::TPeerOutcome OnlineChannelOutcome(OnlinePayQueries &queries, model::TPosOrder &order, int operation,
                                            const std::string &payTypeName, const std::string &refundNo = {},
                                            std::string *info = nullptr);

//! The refund (operation kOnlineChannelRefundKeepingRecords) of a pseudo order under the refund
//! number its caller keeps, over the running till's payment services (sent again by a road whose
//! refund the service proved it never gave): as OnlineChannelOutcome.
services::TPeerOutcome TillRefundUnderItsNumber(model::TPosOrder &order, const std::string &payTypeName,
                                                const std::string &refundNo);

//! The code of an Unknown refund outcome whose peer answered that the refund number is booked
//! already ("退款交易重复") and whose read-back under that number did not confirm it yet: proof
//! that a refund under the number reached the service, so it is read back (and may be sent
//! again under the same number), never taken as a failure.
inline constexpr int kRefundNumberBooked = 1;

//! The refund of the order's payment of that type (operation kOnlineChannelRefund) as the one
//! outcome: Done with the refund number as its proof, Refused with the peer's reason, Unknown
//! with the reason (its Code kRefundNumberBooked for a duplicate number). The order is changed
//! in place as PayOrderByOnlineChannel changes it.
services::TPeerOutcome RefundOrderByOnlineChannel(OnlinePayQueries &queries,
                                                  model::TPosOrder &order,
                                                  const std::string &payTypeName,
                                                  const std::string &refundNo);

//! Whether the outcome is the service's answer that the refund number is booked already.
inline bool IsRefundNumberBooked(const services::TPeerOutcome &outcome)
{
    return outcome.IsUnknown() && outcome.Code == kRefundNumberBooked;
}

//! The refund number an aggregated refund of the order gave its payment of that type (the
//! number it went out under, lost reply or not); empty when none was sent that way.
std::string OnlineRefundNoOf(const model::TPosOrder &order, const std::string &payTypeName);

} // namespace params
