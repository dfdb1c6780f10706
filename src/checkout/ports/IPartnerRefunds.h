// The refunds the payment screen offers when the cashier leaves with a partner payment that
// has taken money already: the meal card and the partner payment. Until the partner programmes
// are joined, TAbsentPartnerRefunds fails every refund, so such a screen can be left after
// three attempts.
#pragma once

#include <string>

namespace model {
class TPayment;
}

namespace checkout {

class IPartnerRefunds
{
public:
    virtual ~IPartnerRefunds() = default;
    //! True when refunded; false with `message` when the programme refused. Raises on failure.
    virtual bool RefundQxnMealCardPayment(model::TPayment &payment, std::string &message) = 0;
    virtual bool RefundQelPayment(const std::string &billNo, model::TPayment &payment, std::string &message) = 0;
};

class TAbsentPartnerRefunds final : public IPartnerRefunds
{
public:
    //! The failure every refund raises: "当前版本暂不支持[%s]退款".
    static std::string FailureText(const std::string &tender);

    bool RefundQxnMealCardPayment(model::TPayment &payment, std::string &message) override;
    bool RefundQelPayment(const std::string &billNo, model::TPayment &payment, std::string &message) override;
};

} // namespace checkout
