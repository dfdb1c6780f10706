// The refunds of the partner card programmes a checkout calls: the payment screen when the
// cashier leaves it with a meal-card or gift-company payment that has taken money already, the
// online payment when it fails after the meal card was charged, and the refund of a paid order
// (the Caltor member card as well). checkout::PartnerRefunds (partners/) is the till's.
#pragma once

#include "services/jsonrpc/PeerOutcome.h"

#include <string>

namespace model {
class TPayment;
}

namespace checkout {

enum class PartnerProgramme { CaltorMember, TenwickMealCard, YorrelGiftCompany };

//! The order reference a programme books a tender's refund under and keeps its pay log by
//! (`billNo` the order reference a gift company's payment was made under).
std::string PartnerRefundOrderRef(PartnerProgramme programme, const model::TPayment &payment, const std::string &billNo);

class IPartnerRefunds
{
public:
    virtual ~IPartnerRefunds() = default;
    //! True when refunded; false with `message` (the programme's refusal, empty when it never
    //! answered).
    virtual bool RefundRwMemberPayment(model::TPayment &payment, std::string &message) = 0;
    virtual bool RefundQxnMealCardPayment(model::TPayment &payment, std::string &message) = 0;
    //! `billNo` is the order reference the gift company was paid under.
    virtual bool RefundQelPayment(const std::string &billNo, model::TPayment &payment, std::string &message) = 0;
    //! The programme's pay log of the payment's refund: held (refunded), not held (the
    //! programme answered it has no such refund) or cannot tell (no answer). A refund sent
    //! before, whose outcome the till did not learn, is asked here before it is sent again.
    virtual services::EHeld RefundHeld(PartnerProgramme programme,
                                       const std::string &billNo,
                                       const model::TPayment &payment)
    {
        (void)programme;
        (void)billNo;
        (void)payment;
        return services::EHeld::CannotTell;
    }
};

} // namespace checkout
