// The bank-card terminal of the configured integration as the settle drives it; the devices
// build it and the shell joins it in.
#pragma once

#include "params/payment/TerminalAnswer.h"

#include <string>

namespace model {
class TPosOrder;
}

namespace checkout {

class IBankTerminalDispatch
{
public:
    virtual ~IBankTerminalDispatch() = default;

    //! Runs the order's bank-card lines through the terminal with the transaction kind (2 pay,
    //! 3 void, 50 refund). `hook` (may be null) hears of the run before its first call and after
    //! every charged line, so the caller can journal what was charged.
    virtual params::TTerminalAnswer RunOrder(model::TPosOrder &order,
                                             int transType,
                                             const std::string &payType,
                                             params::ITerminalRunHook *hook) = 0;

    //! `RunOrder` without a hook: paid, failed (nothing was done) or unknown (the terminal's slip
    //! decides; never sent again by itself); the reason in `message`.
    services::TPeerOutcome PayOrderByBankTerminal(model::TPosOrder &order,
                                int transType,
                                std::string &message,
                                const std::string &payType);
};

} // namespace checkout
