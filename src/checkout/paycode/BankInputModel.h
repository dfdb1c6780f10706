// The rural-credit pay-code input of a card deposit paid with "农信线上结算" ("支付宝支付"): the
// cashier scans the customer's code; WeChat Pay codes ("10" to "15") and Alipay codes pay
// through the rural-credit bank's channels, whose name the deposit carries afterwards.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/cards.h"

#include <functional>
#include <string>

namespace checkout {

class BankInputModel
{
public:
    enum class Closed { Open, Ok, Cancelled };

    //! `customerScans`: the AlipayType setting is "顾客扫码".
    BankInputModel(core::IPrompt &prompt, model::TCardDeposit &deposit, bool customerScans, bool shortcuts);

    std::string BalanceText() const;
    bool CustomerScans() const { return m_customerScans; }
    std::string AlipayPanelText() const { return m_shortcuts ? "支付宝(F5)" : "支付宝"; }
    std::string WeixinPanelText() const { return m_shortcuts ? "微信支付(F6)" : "微信支付"; }
    const std::string &Wallet() const { return m_wallet; }

    void SetText(std::string text) { m_text = std::move(text); }
    const std::string &Text() const { return m_text; }
    //! OK (Enter): a blank text does nothing; a refused code keeps the dialog.
    void Ok();
    void Cancel() { m_closed = Closed::Cancelled; }
    //! The wallet panels (F5, F6): in customer-scan mode they close with OK.
    void ChooseWallet(const std::string &wallet);
    Closed State() const { return m_closed; }
    //! Shown when a code passed: "正在进行…支付".
    const std::string &ProgressTitle() const { return m_progressTitle; }

private:
    core::IPrompt &m_prompt;
    model::TCardDeposit &m_deposit;
    bool m_customerScans;
    bool m_shortcuts;
    std::string m_wallet = "支付宝";
    std::string m_text;
    std::string m_progressTitle;
    Closed m_closed = Closed::Open;
};

//! Shows the model's dialog modally (the Qt view in the till, a script in tests).
using BankInputRunner = std::function<void(BankInputModel &)>;

//! True on OK: the deposit then carries the channel in DepositPaymentTypeName. False on cancel,
//! the deposit unchanged.
bool ShowBankInputForDeposit(const BankInputRunner &run,
                             core::IPrompt &prompt,
                             model::TCardDeposit &deposit,
                             bool customerScans,
                             bool shortcuts);

} // namespace checkout
