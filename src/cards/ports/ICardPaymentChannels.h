// The payment channels the card screens take fees and deposits through: the bank-card terminal,
// the rural-credit terminal and the 触联 terminal, and the pay-code dialogs of the 触联 and
// rural-credit online channels. The terminals answer paid (the amount was taken), failed (it was
// not; `error` says why) or unknown (the call went out and its answer proves nothing: the card
// may be charged, the terminal's slip decides, and nothing sends the amount again by itself); the
// dialogs answer true when the amount was taken.
#pragma once

#include "model/cards.h"
#include "params/payment/TerminalAnswer.h"

#include <functional>
#include <string>

namespace cards {

//! Hears the log row's id of a terminal call before the row and the call go out: the card
//! operation's journal names the call under it, so that a till stopped inside the call reads it
//! back from the terminal's log. A raise stops the call before anything is sent.
using TTerminalCallStarting = std::function<void(const std::string &logId)>;

class ICardPaymentChannels
{
public:
    virtual ~ICardPaymentChannels() = default;
    //! kind 2 pays, kind 3 reverses the payment of `voucher`; `traceNo` gets the terminal's
    //! trace number.
    virtual services::TPeerOutcome PayAmountByBankTerminal(const std::string &transaction,
                                         int kind,
                                         const std::string &voucher,
                                         const std::string &payType,
                                         const std::string &documentNo,
                                         double amount,
                                         std::string &traceNo,
                                         std::string &error,
                                         const TTerminalCallStarting &starting) = 0;
    virtual services::TPeerOutcome PayAmountByRuralBankTerminal(const std::string &transaction,
                                              int kind,
                                              const std::string &payTypeName,
                                              double amount,
                                              std::string &traceNo,
                                              std::string &error,
                                              const TTerminalCallStarting &starting) = 0;
    //! The 触联 terminal with a pay-type name of the card screens, `documentNo` as its reference.
    virtual services::TPeerOutcome PayAmountByChulianTerminal(const std::string &transaction,
                                            int kind,
                                            const std::string &payTypeName,
                                            const std::string &documentNo,
                                            double amount,
                                            std::string &traceNo,
                                            std::string &error,
                                            const TTerminalCallStarting &starting) = 0;
    //! The 触联 pay-code dialog of the numbered deposit: paid (the deposit then carries the
    //! channel in DepositPaymentTypeName), failed (nothing charged, or cancelled) or unknown
    //! (the terminal must be checked before the deposit is charged again). The code is charged
    //! at the 触联 terminal: `starting` hears its call's log row id as an amount call's does.
    virtual services::TPeerOutcome PayDepositByChulianCode(model::TCardDeposit &deposit,
                                                           const TTerminalCallStarting &starting) = 0;
    //! The rural-credit pay dialog of the numbered deposit ("农信线上结算"): true when its
    //! DepositCash was taken (the deposit then carries the channel in DepositPaymentTypeName
    //! and the trace number in DepositBillref); on false `error` says why.
    virtual bool PayDepositByRuralBankCode(model::TCardDeposit &deposit, std::string &error,
                                           const TTerminalCallStarting &starting) = 0;
    //! The cashier's reading of the terminal's slip for the last terminal call, whose answer
    //! proved nothing: charged under the slip's trace number, or nothing charged (empty). The
    //! call's log row takes that answer, as a sale's settle marks its own, so that no login asks
    //! of the same call again.
    virtual void AnswerLastCallBySlip(const std::string &traceNo) = 0;
};

} // namespace cards
