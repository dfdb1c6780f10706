// The amount dialogs of the cash and bank-card tenders, without widgets: what they show, the
// checks of OK and how OK fills the payment. The payment is the key's, filled in place and only
// on OK; the key appends it to the order.
#pragma once

#include <functional>
#include <string>

namespace core {
class IPrompt;
}
namespace model {
class TPayment;
class TPosOrder;
} // namespace model

namespace checkout {

//! What OK did: the dialog closed with OK (the payment is filled), or the edit takes the focus
//! back (with its message shown, or silently).
enum class AmountOk { Closed, FocusBack };

//! The machine identity written into payments; unset reads the till's.
using MachineIdSource = std::function<std::string()>;

//! The cash dialog ("现金付款", "请输入付款现金").
class CashInputModel
{
public:
    static constexpr const char *kCaption = "现金付款";
    static constexpr const char *kTitle = "请输入付款现金";
    static constexpr const char *kDueLabel = "应付现金";
    static constexpr const char *kOkCaption = "确定(F8)";

    CashInputModel(model::TPosOrder &order, model::TPayment &payment, core::IPrompt &prompt,
                   MachineIdSource machineId = {});

    //! At show: the amount due and the edit's first text, with the cash rounding applied.
    void Show();
    AmountOk Ok(const std::string &text);

    const std::string &DueText() const noexcept { return m_dueText; }
    const std::string &EditText() const noexcept { return m_editText; }
    bool RoundedDue() const noexcept { return m_roundedDue; }
    double RoundRemainder() const noexcept { return m_roundRemainder; }

private:
    model::TPosOrder &m_order;
    model::TPayment &m_payment;
    core::IPrompt &m_prompt;
    MachineIdSource m_machineId;
    std::string m_dueText;
    std::string m_editText;
    bool m_roundedDue = false;
    double m_roundRemainder = 0;
};

//! The bank-card dialog ("银行卡", "请输入银联卡付款金额"). OK checks the amount like the cash
//! dialog: a mistyped amount must not be stored against a card.
class BankCardInputModel
{
public:
    static constexpr const char *kCaption = "银行卡";
    static constexpr const char *kTitle = "请输入银联卡付款金额";
    static constexpr const char *kDueLabel = "应付现金";
    static constexpr const char *kOkCaption = "确定(F2)";

    BankCardInputModel(model::TPosOrder &order, model::TPayment &payment, core::IPrompt &prompt,
                       MachineIdSource machineId = {});

    void Show();
    AmountOk Ok(const std::string &text);

    const std::string &DueText() const noexcept { return m_dueText; }
    const std::string &EditText() const noexcept { return m_editText; }

private:
    model::TPosOrder &m_order;
    model::TPayment &m_payment;
    core::IPrompt &m_prompt;
    MachineIdSource m_machineId;
    std::string m_dueText;
    std::string m_editText;
};

//! Largest amount a cashier may type in a tender dialog.
inline constexpr double kMaxTenderAmount = 1000000;

} // namespace checkout
