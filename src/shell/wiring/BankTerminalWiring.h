// The till's bank-card terminal joined to the screens: one dispatch for the process over the
// device module's libraries, the transaction log of the till's database and the online channel
// of the running till; the checkout's port and the shift close's settlement over it.
#pragma once

#include "cards/ports/ICardPaymentChannels.h"
#include "checkout/ports/IBankTerminalDispatch.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "reports/shift/ShiftClosePorts.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace core {
class IPrompt;
}
namespace checkout {
class ICheckoutEntry;
}
namespace localdb {
class TShopDBPool;
}
namespace services::allpay {
class TRefundNumbers;
}

namespace shell {

class TDeviceModule;

//! The dispatch of the running till: the loaders' boxes and the progress window on `prompt`
//! (null shows none), the log on `pool` (null: the process-wide one), online pay types through
//! the online channel with the application's refund numbers.
std::unique_ptr<devices::bankterm::TBankTerminalDispatch>
MakeTillBankTerminal(TDeviceModule &devices,
                     const std::filesystem::path &programDir,
                     core::IPrompt *prompt,
                     localdb::TShopDBPool *pool,
                     services::allpay::TRefundNumbers &refundNumbers);

//! The settle's terminal.
class TCheckoutBankTerminal final : public checkout::IBankTerminalDispatch
{
public:
    explicit TCheckoutBankTerminal(devices::bankterm::TBankTerminalDispatch &dispatch)
        : m_dispatch(dispatch)
    {}
    params::TTerminalAnswer RunOrder(model::TPosOrder &order,
                                     int transType,
                                     const std::string &payType,
                                     params::ITerminalRunHook *hook) override
    {
        return m_dispatch.RunOrder(order, transType, payType, hook);
    }

private:
    devices::bankterm::TBankTerminalDispatch &m_dispatch;
};

//! The shift close's settlement of the terminal's batch.
class TShiftCloseBankTerminal final : public reports::IBankTerminal
{
public:
    explicit TShiftCloseBankTerminal(std::function<devices::bankterm::TBankTerminalDispatch *()> dispatch)
        : m_dispatch(std::move(dispatch))
    {}
    bool PayAmountByBankTerminal(const std::string &cardType,
                                 int kind,
                                 double amount,
                                 const std::string &bankType,
                                 std::string &error) override;

private:
    std::function<devices::bankterm::TBankTerminalDispatch *()> m_dispatch;
};

//! The card screens' bank-card, rural-credit and 触联 terminals; a till without a terminal answers
//! failed with "银行卡终端尚未就绪".
class TCardScreensBankTerminal final : public cards::ICardPaymentChannels
{
public:
    //! `entry` gives the checkout's pay-code dialogs (null while there is no checkout).
    TCardScreensBankTerminal(std::function<devices::bankterm::TBankTerminalDispatch *()> dispatch,
                             std::function<checkout::ICheckoutEntry *()> entry)
        : m_dispatch(std::move(dispatch))
        , m_entry(std::move(entry))
    {}
    services::TPeerOutcome PayAmountByBankTerminal(const std::string &transaction,
                                 int kind,
                                 const std::string &voucher,
                                 const std::string &payType,
                                 const std::string &documentNo,
                                 double amount,
                                 std::string &traceNo,
                                 std::string &error,
                                 const cards::TTerminalCallStarting &starting) override;
    services::TPeerOutcome PayAmountByRuralBankTerminal(const std::string &transaction,
                                      int kind,
                                      const std::string &payTypeName,
                                      double amount,
                                      std::string &traceNo,
                                      std::string &error,
                                      const cards::TTerminalCallStarting &starting) override;
    services::TPeerOutcome PayAmountByChulianTerminal(const std::string &transaction,
                                    int kind,
                                    const std::string &payTypeName,
                                    const std::string &documentNo,
                                    double amount,
                                    std::string &traceNo,
                                    std::string &error,
                                    const cards::TTerminalCallStarting &starting) override;
    //! Without a checkout nothing is charged: failed.
    services::TPeerOutcome PayDepositByChulianCode(model::TCardDeposit &deposit,
                                                   const cards::TTerminalCallStarting &starting) override;
    //! The checkout's rural-credit pay-code dialog names the channel of the customer's code;
    //! the amount is then taken through the rural-credit channel under that name.
    bool PayDepositByRuralBankCode(model::TCardDeposit &deposit, std::string &error,
                                   const cards::TTerminalCallStarting &starting) override;
    void AnswerLastCallBySlip(const std::string &traceNo) override;

private:
    //! The till's dispatch with `traceNo` emptied; null with `error` said when there is none.
    devices::bankterm::TBankTerminalDispatch *Ready(std::string &traceNo, std::string &error);

    std::function<devices::bankterm::TBankTerminalDispatch *()> m_dispatch;
    std::function<checkout::ICheckoutEntry *()> m_entry;
};

} // namespace shell
