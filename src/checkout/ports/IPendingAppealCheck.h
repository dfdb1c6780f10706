// The appeal of an order whose earlier online payment may have gone through: every settle of
// the order asks it first, so the customer never pays twice. Paid: the order is settled as
// paid online and no other tender is taken; not paid: the settle goes on; no answer: the
// cashier must confirm that the customer's phone shows no payment before taking the money.
#pragma once

#include <memory>

namespace core {
class IPrompt;
}
namespace model {
class TPosOrder;
}

namespace checkout {

enum class PendingAppealAnswer {
    //! The order's number waits for no appeal.
    None,
    //! The payment went through: the order is settled.
    Paid,
    //! Every pay number of the order answered "单据未支付" or "单据已撤销".
    NotPaid,
    //! The payment service gave no answer that settles it either way.
    Unknown,
};

struct PendingAppealOutcome
{
    PendingAppealAnswer Answer = PendingAppealAnswer::None;
    //! The settled order on Paid.
    std::unique_ptr<model::TPosOrder> Settled;
};

class IPendingAppealCheck
{
public:
    virtual ~IPendingAppealCheck() = default;
    //! Appeals every recorded pay number of `order` when its number waits for an appeal; on
    //! Paid the order is settled from what was sent to payment.
    virtual PendingAppealOutcome AppealBeforeSettle(const model::TPosOrder &order) = 0;
};

enum class PendingAppealStep {
    GoOn,    //!< the settle takes its tender
    Settled, //!< settled as paid online: `settled` holds the order
    Stop,    //!< the cashier would not take the money: nothing settled
};

//! The step every settle runs before it takes a tender (null `check`: none).
PendingAppealStep RunPendingAppealStep(IPendingAppealCheck *check,
                                       const model::TPosOrder &order,
                                       core::IPrompt &prompt,
                                       std::unique_ptr<model::TPosOrder> &settled);

} // namespace checkout
