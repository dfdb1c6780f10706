// The other-payment dialog ("其他付款方式", "请输入其他方式付款金额") without widgets: the list
// of the configured types a cashier may take here, or one fixed type for the configured keys,
// the checks of OK and how OK fills the payment. The key checks the chosen type's coupons
// after OK and drops the payment when they refuse it.
#pragma once

#include "checkout/tender/AmountInputModels.h"
#include "model/settings.h"

#include <string>
#include <vector>

namespace checkout {

class OtherPayInputModel
{
public:
    static constexpr const char *kCaption = "其他付款方式";
    static constexpr const char *kTitle = "请输入其他方式付款金额";
    static constexpr const char *kDueLabel = "应付现金";
    static constexpr const char *kOkCaption = "确定(F2)";
    static constexpr const char *kChooseCaption = "...\r\r\n(F4)";
    static constexpr const char *kChoiceHint = "请选择支付方式";

    //! `fixedName` empty: the cashier chooses the type from the list.
    OtherPayInputModel(model::TPosOrder &order, model::TPayment &payment, core::IPrompt &prompt,
                       std::string fixedName = {}, MachineIdSource machineId = {});

    //! The configured types this dialog offers for the order, in the order of the list.
    static std::vector<std::string> PaymentTypeChoices(const model::TPosOrder &order);

    void Show();
    //! The choice's drop-down or a row of it (-1: none).
    void Choose(int index);
    //! "...(F4)": the touch selection list of the choice.
    void ChooseFromList();
    AmountOk Ok(const std::string &text);

    const std::string &DueText() const noexcept { return m_dueText; }
    const std::string &EditText() const noexcept { return m_editText; }
    bool ChoiceVisible() const noexcept { return m_fixedName.empty(); }
    //! The tender the dialog was opened for, where the cashier does not choose one.
    const std::string &FixedName() const noexcept { return m_fixedName; }
    const std::vector<std::string> &Choices() const noexcept { return m_choices; }
    int Selected() const noexcept { return m_selected; }
    //! OK found no type chosen.
    bool ChoiceRed() const noexcept { return m_choiceRed; }

private:
    model::TPosOrder &m_order;
    model::TPayment &m_payment;
    core::IPrompt &m_prompt;
    std::string m_fixedName;
    MachineIdSource m_machineId;
    std::vector<std::string> m_choices;
    int m_selected = -1;
    bool m_choiceRed = false;
    std::string m_dueText;
    std::string m_editText;
};

//! A configured tender of the till's own (no built-in name) that the order may take here: for
//! the till and sale orders, among the order's supported tenders, at this branch.
bool IsConfiguredTenderFor(const model::TPosOrder &order, const model::TPosPaymentTypeParam &type);

//! The other-payment key after OK: the chosen type's coupon check; false when the payment is to
//! be dropped.
bool OtherPaymentAllowedByCoupons(const model::TPosOrder &order, const model::TPayment &payment, core::IPrompt &prompt);

} // namespace checkout
