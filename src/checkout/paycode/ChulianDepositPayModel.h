// The 触联 pay-code dialog of a card deposit ("支付宝支付"): the cashier scans the customer's
// code (or, in customer-scan mode, the customer scans the terminal's) and the deposit's amount
// is paid at once at the 触联 terminal through the channel the code's prefix names. A refusal
// of the terminal ends the dialog with nothing charged; a call that raised or timed out leaves
// the payment unknown, and the deposit screen must check the terminal before it charges again.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "params/payment/TerminalAnswer.h"

#include <functional>
#include <string>

namespace params {
class TPayCodeMemos;
}

namespace checkout {

//! What the terminal answered a deposit's charge.
struct TChulianCharge
{
    services::TPeerOutcome Outcome = services::TPeerOutcome::Refused("");
    //! The terminal's text (a refusal's reason, or what made the outcome unknown).
    std::string Message;
};

//! Charges the deposit at the terminal: the pay type ("触联微信支付", "触联" in customer-scan
//! mode), the customer's code (empty in customer-scan mode), the deposit's DepositFid, the
//! amount. May raise: the outcome is then unknown.
using ChulianDepositCharge = std::function<TChulianCharge(const std::string &payTypeName, const std::string &payCode,
                                                          const std::string &depositFid, double amount)>;

struct TChulianDepositParts
{
    core::IPrompt &Prompt;
    params::TPayCodeMemos &Memos;
    ChulianDepositCharge Charge;
    //! The AlipayType setting is "顾客扫码".
    bool CustomerScans = false;
    //! PosOption EnableShortcut.
    bool EnableShortcut = false;
};

//! The 触联 channel of a code: "触联" and the channel its prefix names.
std::string ChulianPayTypeOfCode(const std::string &code);

class ChulianDepositPayModel
{
public:
    enum class Closed { Open, Ok, Cancelled };

    ChulianDepositPayModel(TChulianDepositParts parts, model::TCardDeposit &deposit);

    std::string AmountText() const;
    bool CustomerScans() const { return m_parts.CustomerScans; }
    std::string AlipayPanelText() const { return m_parts.EnableShortcut ? "支付宝(F5)" : "支付宝"; }
    std::string WeixinPanelText() const { return m_parts.EnableShortcut ? "微信支付(F6)" : "微信支付"; }

    void SetText(std::string text) { m_text = std::move(text); }
    const std::string &Text() const { return m_text; }
    //! OK (Enter): a refused code keeps the dialog open; a code that passed is charged and the
    //! dialog closes (OK when paid).
    void Ok();
    void Cancel();
    Closed State() const { return m_closed; }
    //! Paid, failed (refused, cancelled) or unknown.
    services::TPeerOutcome Outcome() const { return m_outcome; }

private:
    void Charge(const std::string &payTypeName, const std::string &code);

    TChulianDepositParts m_parts;
    model::TCardDeposit &m_deposit;
    std::string m_text;
    Closed m_closed = Closed::Open;
    services::TPeerOutcome m_outcome = services::TPeerOutcome::Refused("");
};

//! Shows the model's dialog modally (the Qt view in the till, a script in tests).
using ChulianDepositRunner = std::function<void(ChulianDepositPayModel &)>;

//! Paid: the deposit carries the 触联 channel in DepositPaymentTypeName. Failed: nothing was
//! charged. Unknown: the terminal must be checked before the deposit is charged again.
services::TPeerOutcome ShowChulianDepositPay(const ChulianDepositRunner &run,
                                              TChulianDepositParts parts,
                                              model::TCardDeposit &deposit);

} // namespace checkout
