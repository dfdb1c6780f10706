// The payment screen as the sale screen's road to checkout (one road of CheckoutEntries): the
// screen model over the caller's order itself, shown by the view runner until it closes. The
// order goes back settled, or as the screen left it.
#pragma once

#include "checkout/payment/PaymentScreenModel.h"

#include <functional>
#include <memory>
#include <string>

namespace checkout {

class TouchPaymentEntry final
{
public:
    //! The parts of one screen, made per checkout.
    using PartsSource = std::function<PaymentScreenParts()>;
    //! Shows the screen modally until the model's result is no longer open (the Qt view; a
    //! test's scripted cashier).
    using ScreenRunner = std::function<void(PaymentScreenModel &)>;

    TouchPaymentEntry(PartsSource parts, ScreenRunner runner);

    bool ShowTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &startTender);

private:
    PartsSource m_parts;
    ScreenRunner m_runner;
};

} // namespace checkout
