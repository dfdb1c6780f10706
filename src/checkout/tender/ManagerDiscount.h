// The payment screen's manager discount (F3): an amount or a rate taken off what the order has
// due, within the cashier's or an authorising user's largest discount.
#pragma once

#include <functional>

namespace core {
class IPrompt;
}
namespace model {
class TPosOrder;
}
namespace params {
class IAuthorizer;
}

namespace checkout {

//! The discount number dialog: `value` in (0 to start) and out, `isRate` out (a rate as a
//! fraction: 85% is 0.85); false when cancelled.
using InputDiscountNumberFn = std::function<bool(double &value, bool &isRate)>;

//! Runs the manager discount on the order: the right, the bonus-money refusal, the number, the
//! direction and the limits; on acceptance OrderMgrDiscountMoney is set (and logged when not
//! zero). True when the discount was set; the caller refreshes the screen. `authorizer` null:
//! the process's registered one.
bool RunManagerDiscount(model::TPosOrder &order,
                        core::IPrompt &prompt,
                        params::IAuthorizer *authorizer,
                        const InputDiscountNumberFn &input);

} // namespace checkout
