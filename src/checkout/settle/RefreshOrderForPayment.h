// The refresh of an order in checkout, run by every tender after it adds a payment and by the
// settle step: the totals recalculated, the rounding remainder taken into the amount due (and,
// once cash took over the remainder, the configured rounding again), the order's route source
// and drawer flag from its payments, the change shown to the customer, and the customer
// second screen.
#pragma once

namespace core {
class IPrompt;
}
namespace model {
class TPosOrder;
}

namespace checkout {

class CheckoutSession;
class ICheckoutDevices;

void RefreshOrderForPayment(CheckoutSession &session, ICheckoutDevices &devices, core::IPrompt &prompt);

//! Whether the change wallet takes part of this order's change (held by the member or by the
//! card, and switched on for the card user).
bool IsChangeWalletActive(const model::TPosOrder &order, core::IPrompt &prompt);

} // namespace checkout
