// The payment service's appeal query: was the order's online payment taken after all? The shell
// answers it through the online-pay queries; an answer with an error never settles an order.
#pragma once

#include <string>

namespace model {
class TPosOrder;
}

namespace checkout {

struct OnlinePayAppealAnswer
{
    double PaidMoney = 0;
    double ReceivedMoney = 0;
    //! Not empty: the payment could not be confirmed.
    std::string Error;
    std::string TransactionNo;
    std::string Channel;
};

class IOnlinePayAppeal
{
public:
    virtual ~IOnlinePayAppeal() = default;
    //! The appeal of the pay number; `expectedOperator` is the order's operator.
    virtual OnlinePayAppealAnswer QueryOnlinePayAppeal(const std::string &payNo, const std::string &expectedOperator) = 0;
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
