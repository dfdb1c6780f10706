// The bank-card terminal of the configured integration. Until the terminal integrations are
// built the till has none: every call fails with the loader's text of the integration, so a
// checkout with the terminal switched on offers the retry box and never charges anything.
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

    //! `RunOrder` without a hook: true only when paid; otherwise the reason in `message`.
    bool PayOrderByBankTerminal(model::TPosOrder &order,
                                int transType,
                                std::string &message,
                                const std::string &payType);
};

//! The terminal of a till without terminal libraries: fails with the loader's text.
class TAbsentBankTerminal final : public IBankTerminalDispatch
{
public:
    params::TTerminalAnswer RunOrder(model::TPosOrder &order,
                                     int transType,
                                     const std::string &payType,
                                     params::ITerminalRunHook *hook) override;

    //! "bankpos.dll加载失败[...]" and the like for the integration named.
    static std::string LoaderFailureText(const std::string &payType);
};

} // namespace checkout
