/*
 * Turns the text typed in an amount dialog into a filled payment, or refuses it and leaves the
 * payment untouched. Show has to run before Ok: it sets the texts and, for cash, the rounding
 * remainder that Ok takes off the balance. Both dialogs share the same amount check and the same
 * split into money and change, and neither lowers the order's balance by what was paid.
 */
#include "checkout/tender/AmountInputModels.h"

#include "calc/Predicates.h"
#include "checkout/tender/TenderGate.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

core::TDateTime Now()
{
    // The session's clock is preferred; without a session the time comes from core::Now.
    return params::HasSession() ? params::Session().Now() : core::Now();
}

std::string MachineOf(const MachineIdSource &source)
{
    return source ? source() : platform::MachineId();
}

//! The money of a tender against what is due: all of it when it does not cover more, else
//! what is due with the rest as change.
void FillMoney(model::TPayment &payment, double amount, double due)
{
    payment.PaymentReceive = amount;
    // Compared by size without sign, so negative amounts split the same way. With 87.50 due, 100
    // typed gives money 87.50 and change 12.50; 50 typed gives money 50 and no change.
    if (std::fabs(amount) > std::fabs(due)) {
        payment.PaymentMoney = due;
        payment.PaymentChange = amount - due;
    } else {
        payment.PaymentMoney = amount;
        payment.PaymentChange = 0;
    }
    payment.PaymentPaid = payment.PaymentMoney;
    payment.PaymentBalance = 0;
}

//! The checks every amount dialog makes of a typed number: a zero amount is refused silently
//! (unless allowed), more than two decimals and more than the largest amount with a message.
bool CheckTypedAmount(double amount, bool zeroAllowed, core::IPrompt &prompt, const std::string &tooLarge)
{
    // The tolerance stands in for a comparison with zero, which is unreliable on doubles.
    if (std::fabs(amount) < 0.0001 && !zeroAllowed)
        return false;
    if (!HasAtMostTwoDecimals(amount)) {
        prompt.message("扣款金额只允许输入两位小数！");
        return false;
    }
    if (amount > kMaxTenderAmount) {
        prompt.message(tooLarge);
        return false;
    }
    return true;
}

} // namespace

CashInputModel::CashInputModel(model::TPosOrder &order, model::TPayment &payment, core::IPrompt &prompt,
                               MachineIdSource machineId)
    : m_order(order)
    , m_payment(payment)
    , m_prompt(prompt)
    , m_machineId(std::move(machineId))
{}

void CashInputModel::Show()
{
    m_dueText = core::FormatFloat("#,##0.00", m_order.OrderBalance);
    m_roundRemainder = 0;
    m_editText = core::FormatFloat("0.00", m_order.OrderBalance);
    auto sale = params::GetPosSaleParam();
    if (sale && sale->EnableCashRound) {
        // Rounding starts from what the payments already on the order and the manager discount
        // leave open, not from OrderBalance.
        const double due = m_order.OrderPaymentMoney - calc::SumPaymentMoney(m_order) - m_order.OrderMgrDiscountMoney;
        const double rounded = params::RoundPaymentMoney(false, due);
        m_editText = core::FormatFloat("0.00", rounded);
        m_dueText = core::FormatFloat("#,##0.00", rounded);
        m_roundRemainder = params::PaymentRoundingRemainder(false, due);
        // True when the open balance is nothing but the rounding remainder; the order's own
        // balance is then rounded here, before OK is pressed.
        if (std::fabs(m_order.OrderBalance - m_roundRemainder) < 0.001) {
            m_roundedDue = true;
            m_order.OrderBalance = params::RoundPaymentMoney(false, m_order.OrderBalance);
        }
    }
}

AmountOk CashInputModel::Ok(const std::string &text)
{
    const std::optional<double> amount = ParseAmount(text);
    if (!amount)
        return AmountOk::FocusBack;
    // Zero is accepted once rounding left a remainder, since the rounded due may itself be zero.
    if (!CheckTypedAmount(*amount, std::fabs(m_roundRemainder) >= 0.0001, m_prompt,
                          core::Format("请检查现金支付金额%.2f是否有误。", *amount)))
        return AmountOk::FocusBack;
    m_payment.PaymentTime = Now();
    m_payment.PaymentPayBy = "现金";
    m_payment.PaymentRound = m_roundRemainder;
    // The remainder is taken off first so that it is not collected as money: a balance of 87.53
    // with remainder 0.03 makes 87.50 due, and 0.03 stays in PaymentRound.
    FillMoney(m_payment, *amount, m_order.OrderBalance - m_roundRemainder);
    m_payment.PaymentMachine = MachineOf(m_machineId);
    core::LogDebug(core::Format("现金支付方式金额：%.2f, 找零：%.2f, 舍入：%.2f", m_payment.PaymentMoney,
                                m_payment.PaymentChange, m_payment.PaymentRound));
    return AmountOk::Closed;
}

BankCardInputModel::BankCardInputModel(model::TPosOrder &order, model::TPayment &payment, core::IPrompt &prompt,
                                       MachineIdSource machineId)
    : m_order(order)
    , m_payment(payment)
    , m_prompt(prompt)
    , m_machineId(std::move(machineId))
{}

void BankCardInputModel::Show()
{
    m_dueText = core::FormatFloat("#,##0.00", m_order.OrderBalance);
    m_editText = core::FormatFloat("0.00", m_order.OrderBalance);
}

AmountOk BankCardInputModel::Ok(const std::string &text)
{
    const std::optional<double> amount = ParseAmount(text);
    if (!amount)
        return AmountOk::FocusBack;
    // Checked before the typed amount, so a balance of zero gets its own message whatever number
    // was entered.
    if (std::fabs(m_order.OrderBalance) < 0.0001) {
        m_prompt.message("当前单据抵扣金额为0， 不允许录入。");
        return AmountOk::FocusBack;
    }
    if (!CheckTypedAmount(*amount, false, m_prompt, core::Format("请检查支付方式[%s]金额%.2f是否有误。", "银联卡", *amount)))
        return AmountOk::FocusBack;
    m_payment.PaymentTime = Now();
    m_payment.PaymentPayBy = "银联卡";
    // No rounding applies to cards: the full balance is due, and an amount above it is recorded
    // with the excess as change.
    FillMoney(m_payment, *amount, m_order.OrderBalance);
    m_payment.PaymentMachine = MachineOf(m_machineId);
    m_payment.AccountBankNum = params::GetBranchBankAccountNum();
    return AmountOk::Closed;
}

} // namespace checkout
