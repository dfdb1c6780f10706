/*
 * Fills a payment from a typed amount and a tender name, which is either fixed at construction or
 * picked from the tenders configured for the order. Without a fixed name Show must run first,
 * since it loads the list that m_selected points into; until then Ok finds no choice and refuses.
 * Ok answers FocusBack at the first check that fails and Closed once the payment is filled. The
 * coupon check is a separate step, to be made after Ok has set the name.
 */
#include "checkout/tender/OtherPayInputModel.h"

#include "calc/Predicates.h"
#include "checkout/tender/TenderGate.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "model/settings.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

// Compares whole items, so a name does not match as a part of a longer one. Items are not trimmed:
// in "A, B" the second item is " B" and does not equal "B".
bool ListedIn(const std::string &list, const std::string &name)
{
    std::size_t start = 0;
    // The start may equal the size: after a trailing separator substr still works there and yields
    // a last, empty item.
    while (start <= list.size()) {
        const std::size_t end = list.find_first_of(",;", start);
        const std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (item == name)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

} // namespace

OtherPayInputModel::OtherPayInputModel(model::TPosOrder &order, model::TPayment &payment, core::IPrompt &prompt,
                                       std::string fixedName, MachineIdSource machineId)
    : m_order(order)
    , m_payment(payment)
    , m_prompt(prompt)
    , m_fixedName(std::move(fixedName))
    , m_machineId(std::move(machineId))
{}

bool IsConfiguredTenderFor(const model::TPosOrder &order, const model::TPosPaymentTypeParam &type)
{
    const std::string &name = type.PaymentTypeName;
    if (params::IsBuiltinPaymentTypeName(name) || !type.POSPaymentType
        || !params::PaymentTypeSupportsPos(type) || !type.POSOrderPaymentType)
        return false;
    // An order with an empty SupportPaymentTypes puts no restriction on the tender.
    if (!order.SupportPaymentTypes.empty() && !ListedIn(order.SupportPaymentTypes, name))
        return false;
    return params::PaymentTypeAppliesToBranch(type);
}

std::vector<std::string> OtherPayInputModel::PaymentTypeChoices(const model::TPosOrder &order)
{
    std::vector<std::string> names;
    auto types = params::GetPosPaymentTypeParams();
    if (!types)
        return names;
    for (int i = 0; i < types->Count(); ++i) {
        const model::TPosPaymentTypeParam &type = *(*types)[i];
        const std::string &name = type.PaymentTypeName;
        // These two names are kept out of this list even where IsConfiguredTenderFor accepts them.
        if (!IsConfiguredTenderFor(order, type) || name == "第三方支付" || name == "餐卡")
            continue;
        names.push_back(name);
    }
    return names;
}

void OtherPayInputModel::Show()
{
    // The due text is grouped with two decimals, the edit text is plain without trailing zeros:
    // 1234.5 becomes 1,234.50 and 1234.5.
    m_dueText = core::FormatFloat("#,##0.00", m_order.OrderBalance);
    m_editText = core::FormatFloat("0.##########", m_order.OrderBalance);
    if (m_fixedName.empty()) {
        m_choices = PaymentTypeChoices(m_order);
        m_selected = m_choices.empty() ? -1 : 0;
    }
}

void OtherPayInputModel::Choose(int index)
{
    m_choiceRed = false;
    // Keeps m_selected either -1 or a valid index, which Ok relies on when it reads m_choices.
    m_selected = index >= 0 && index < static_cast<int>(m_choices.size()) ? index : -1;
}

void OtherPayInputModel::ChooseFromList()
{
    // Without a result the earlier choice stays.
    if (const std::optional<std::size_t> chosen = m_prompt.selectCombo(m_choices))
        Choose(static_cast<int>(*chosen));
}

AmountOk OtherPayInputModel::Ok(const std::string &text)
{
    const std::optional<double> amount = ParseAmount(text);
    if (!amount)
        return AmountOk::FocusBack;
    if (m_fixedName.empty() && m_selected < 0) {
        // The mark stays until Choose clears it.
        m_choiceRed = true;
        return AmountOk::FocusBack;
    }
    if (std::fabs(*amount) < 0.0001)
        return AmountOk::FocusBack;
    if (!HasAtMostTwoDecimals(*amount)) {
        m_prompt.message("扣款金额只允许输入两位小数！");
        return AmountOk::FocusBack;
    }
    const std::string name = m_fixedName.empty() ? m_choices[static_cast<std::size_t>(m_selected)] : m_fixedName;
    m_payment.PaymentPayBy = name;
    if (*amount > kMaxTenderAmount) {
        m_prompt.message(core::Format("请检查支付方式[%s]金额%.2f是否有误。", name, *amount));
        return AmountOk::FocusBack;
    }
    m_payment.PaymentTime = params::HasSession() ? params::Session().Now() : core::Now();
    const double due = m_order.OrderBalance;
    m_payment.PaymentReceive = *amount;
    // No more than the balance is booked and the rest is change: 100 on 80 due gives PaymentMoney
    // 80 and PaymentChange 20. Comparing without the sign makes refunds work alike: -100 on -80
    // gives -80 and -20.
    if (std::fabs(*amount) > std::fabs(due)) {
        m_payment.PaymentMoney = due;
        m_payment.PaymentChange = *amount - due;
    } else {
        m_payment.PaymentMoney = *amount;
        m_payment.PaymentChange = 0;
    }
    m_payment.PaymentPaid = m_payment.PaymentMoney;
    m_payment.PaymentBalance = 0;
    m_payment.PaymentMachine = m_machineId ? m_machineId() : platform::MachineId();
    m_payment.AccountBankNum = params::GetBranchBankAccountNum();
    return AmountOk::Closed;
}

bool OtherPaymentAllowedByCoupons(const model::TPosOrder &order, const model::TPayment &payment, core::IPrompt &prompt)
{
    // Depends on PaymentPayBy, so Ok must have run on this payment before.
    return calc::CheckCouponPaymentType(order, payment.PaymentPayBy, prompt);
}

} // namespace checkout
