// The payment screen as the sale screen's checkout entry: the screen model over a copy of the
// caller's order, shown by the view runner until it closes. Only a settled order goes back.
#pragma once

#include "checkout/api/CheckoutEntry.h"
#include "checkout/payment/PaymentScreenModel.h"

#include <functional>

namespace checkout {

class TouchPaymentEntry final : public ICheckoutEntry
{
public:
    //! The parts of one screen, made per checkout.
    using PartsSource = std::function<PaymentScreenParts()>;
    //! Shows the screen modally until the model's result is no longer open (the Qt view; a
    //! test's scripted cashier).
    using ScreenRunner = std::function<void(PaymentScreenModel &)>;

    TouchPaymentEntry(PartsSource parts, ScreenRunner runner);

    bool ShowTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &startTender) override;

private:
    PartsSource m_parts;
    ScreenRunner m_runner;
};

} // namespace checkout
