// The payment service's appeal query: was the order's online payment taken after all? The shell
// answers it through the online-pay queries; only a done outcome settles an order, and only a
// refused one clears it.
#pragma once

#include "services/jsonrpc/PeerOutcome.h"

#include <optional>
#include <string>

namespace model {
class TPosOrder;
}

namespace checkout {

struct OnlinePayAppealAnswer
{
    //! Done: paid (with the booked amount in PaidMoney); Refused: the service proves nothing
    //! stays taken; Unknown: neither. Its Reason is the cashier's text.
    services::TPeerOutcome Outcome;
    //! The booked amount of a done payment (yuan; 0 where the service names none).
    double PaidMoney = 0;
    //! What the merchant received, within the booked amount (0: the booked amount).
    double ReceivedMoney = 0;
    std::string TransactionNo;
    std::string Channel;
};

class IOnlinePayAppeal
{
public:
    virtual ~IOnlinePayAppeal() = default;
    //! The appeal of the pay number; `expectedOperator` is the order's operator.
    virtual OnlinePayAppealAnswer QueryOnlinePayAppeal(const std::string &payNo, const std::string &expectedOperator) = 0;
    //! The same of a payment made in `payMode` (as its entry keeps it; nothing: an entry that
    //! kept none), whatever the till's mode is now: where the customer may still pay its code,
    //! the code is closed before "not paid" is believed. An appeal that knows no modes answers
    //! as QueryOnlinePayAppeal does.
    virtual OnlinePayAppealAnswer QueryOnlinePayAppealMadeIn(const std::string &payNo,
                                                             const std::string &expectedOperator,
                                                             const std::optional<std::string> &payMode)
    {
        (void)payMode;
        return QueryOnlinePayAppeal(payNo, expectedOperator);
    }
};

//! The platform coupons of an order redeemed at their issuers before it is settled.
class IPlatformCouponRedemption
{
public:
    virtual ~IPlatformCouponRedemption() = default;
    //! False with the issuer's words in `message`; raises when the issuer cannot be reached.
    virtual bool RedeemOrderCoupons(model::TPosOrder &order, std::string &message) = 0;
};

} // namespace checkout
