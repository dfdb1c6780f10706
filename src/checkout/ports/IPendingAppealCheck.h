// The appeal of an order whose earlier online payment may have gone through: every settle of
// the order asks it first, so the customer never pays twice. Paid: the order is settled as
// paid online and no other tender is taken; not paid: the settle goes on; no answer: the
// cashier must confirm that the customer's phone shows no payment before taking the money, and
// the payment stays open until the service is read back.
#pragma once

#include "services/jsonrpc/HttpPost.h"

#include <memory>
#include <optional>

namespace core {
class IPrompt;
}
namespace model {
class TPosOrder;
}

namespace checkout {

struct PendingAppealOutcome
{
    //! None: the order's number waits for no appeal. Done: the payment went through and the
    //! order is settled; Refused: the service proved nothing stays taken under any of the
    //! order's numbers; Unknown: no answer settles it either way.
    std::optional<services::EPeerOutcome> Appeal;
    //! The settled order on Done.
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
