// The bank-card terminal of the configured integration. Until the terminal integrations are
// built the till has none: every call fails with the loader's text of the integration, so a
// checkout with the terminal switched on offers the retry box and never charges anything.
#pragma once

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
    //! 3 void, 50 refund); false with the reason in `message`.
    virtual bool PayOrderByBankTerminal(model::TPosOrder &order,
                                        int transType,
                                        std::string &message,
                                        const std::string &payType) = 0;
};

//! The terminal of a till without terminal libraries: fails with the loader's text.
class TAbsentBankTerminal final : public IBankTerminalDispatch
{
public:
    bool PayOrderByBankTerminal(model::TPosOrder &order,
                                int transType,
                                std::string &message,
                                const std::string &payType) override;

    //! "bankpos.dll加载失败[...]" and the like for the integration named.
    static std::string LoaderFailureText(const std::string &payType);
};

} // namespace checkout
