// The on-account dialog ("签单", "请输入签单金额") without widgets: the client read from the
// business server, its credit limit, due date and accumulated total, and the checks of OK (the
// right, the credit rules, two decimals, the client's card password) before OK fills the
// payment. Without its client record OK is refused: there is no credit check without it.
#pragma once

#include "checkout/tender/AmountInputModels.h"
#include "core/TDateTime.h"
#include "core/prompt/IScheduler.h"

#include <memory>
#include <string>

namespace model {
class TPosClient;
}

namespace checkout {

class IPosClientReader;

class SignInputModel
{
public:
    static constexpr const char *kCaption = "签单";
    static constexpr const char *kTitle = "请输入签单金额";
    static constexpr const char *kDueLabel = "应付金额";
    static constexpr const char *kOkCaption = "确定(F2)";
    //! The touch pad is enabled this long after the dialog shows.
    static constexpr std::chrono::milliseconds kPadDelay{100};

    SignInputModel(model::TPosOrder &order, model::TPayment &payment, core::IPrompt &prompt,
                   IPosClientReader &clients, core::IScheduler &scheduler, MachineIdSource machineId = {});
    ~SignInputModel();
    SignInputModel(const SignInputModel &) = delete;
    SignInputModel &operator=(const SignInputModel &) = delete;

    //! The due date of an on-account payment by the client's settlement type.
    static core::TDateTime SettlementDueDate(const model::TPosClient &client, core::TDateTime today);

    void Show();
    //! A click on the payment date: the date input, only for "临时指定".
    void EditPaymentDate();
    AmountOk Ok(const std::string &text);

    bool PadEnabled() const noexcept { return m_padEnabled; }
    const std::string &DueText() const noexcept { return m_dueText; }
    const std::string &EditText() const noexcept { return m_editText; }
    core::TDateTime PaymentDate() const noexcept { return m_paymentDate; }
    bool PaymentDateEditable() const noexcept { return m_dateEditable; }
    const std::string &CreditText() const noexcept { return m_creditText; }
    const std::string &ClientName() const noexcept { return m_clientName; }
    const std::string &SignTotalText() const noexcept { return m_signTotalText; }
    const model::TPosClient *Client() const noexcept { return m_client.get(); }

private:
    //! The credit rules; false when OK stops here.
    bool CheckCredit(double amount);

    model::TPosOrder &m_order;
    model::TPayment &m_payment;
    core::IPrompt &m_prompt;
    IPosClientReader &m_clients;
    core::IScheduler &m_scheduler;
    MachineIdSource m_machineId;
    core::IScheduler::TimerId m_padTimer = 0;
    bool m_padEnabled = false;
    std::unique_ptr<model::TPosClient> m_client;
    core::TDateTime m_paymentDate;
    bool m_dateEditable = false;
    std::string m_dueText;
    std::string m_editText;
    std::string m_creditText;
    std::string m_clientName;
    std::string m_signTotalText;
};

} // namespace checkout
