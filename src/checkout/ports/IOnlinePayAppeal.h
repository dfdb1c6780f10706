// The payment service's appeal query: was the order's online payment taken after all? Until
// the online-pay queries are joined, TAbsentOnlinePayAppeal answers every appeal with its
// error, so the recovery never settles an order it cannot confirm.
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

class TAbsentOnlinePayAppeal final : public IOnlinePayAppeal
{
public:
    static constexpr const char *kError = "支付结果查询异常[线上支付查询不可用]";
    OnlinePayAppealAnswer QueryOnlinePayAppeal(const std::string &, const std::string &) override
    {
        OnlinePayAppealAnswer answer;
        answer.Error = kError;
        return answer;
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
