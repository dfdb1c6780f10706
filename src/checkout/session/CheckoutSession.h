// One checkout of one order: the order being paid (owned while the checkout runs, handed back
// when it is settled) and the state the settle step and the tender steps share. The payment
// screens keep one per checkout; it never outlives the screen.
#pragma once

#include "model/sales.h"

#include <memory>
#include <string>

namespace checkout {

class CheckoutSession
{
public:
    explicit CheckoutSession(std::unique_ptr<model::TPosOrder> order, std::string startTender = {});

    model::TPosOrder &Order() { return *m_order; }
    const model::TPosOrder &Order() const { return *m_order; }
    //! Replaces the order (a step that returns a new order object: a pre-saved order).
    void ReplaceOrder(std::unique_ptr<model::TPosOrder> order);
    //! Hands the order back (to the sale screen once settled); the session is empty after it.
    std::unique_ptr<model::TPosOrder> TakeOrder();
    bool HasOrder() const { return m_order != nullptr; }

    //! The order number sent to a payment channel.
    std::string FPayOrderNo;
    //! The order number before a suffix letter was added for a payment channel; the settle
    //! step restores the order number from it.
    std::string FOrigOrderNo;
    //! The tender given by the caller ("零钱包" opens the wallet tender at once).
    std::string FStartTender;
    //! A settle, card, points, online or configured-key step is under way.
    bool FBusy = false;
    //! The cash tender took over the rounding remainder.
    bool FCashRounded = false;
    //! The points value the cashier may change (shown as the order's points at first).
    double PointValue = 0;
    //! The change shown to the customer: the change less what goes into the wallet.
    double ShownChange = 0;
    //! The settle and cancel keys; the settle step disables them while it stores the order.
    bool SettleEnabled = true;
    bool CancelEnabled = true;

private:
    std::unique_ptr<model::TPosOrder> m_order;
};

} // namespace checkout
