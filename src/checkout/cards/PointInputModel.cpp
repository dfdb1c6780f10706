/*
 * Lets a member pay part of an order with points, exchanged in whole units at the rate of a
 * deposit rule. Prepare loads the rule, identifies the card and member along one of three paths
 * and takes over the member's point balance. Only after it returns Ready may Show, SetMoneyMode,
 * EditChanged and Ok run, because they use the rule without testing it. Show proposes an amount,
 * EditChanged converts what is typed, and Ok checks the entry again from its text and fills the
 * payment. ShowPointInput drives this sequence and starts over when a chip card hands over to an
 * electronic card.
 */
#include "checkout/cards/PointInputModel.h"

#include "checkout/tender/TenderGate.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/sales.h"
#include "model/settings.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberPoints.h"
#include "params/members/MemberReads.h"
#include "params/session/SessionState.h"
#include "platform/cards/CardCodecs.h"

#include <cmath>
#include <cstdlib>

namespace checkout {

namespace {

//! Whole units of a quotient; a quotient a hair below a whole number (0.3 / 0.1) counts whole.
long long WholeUnits(double value)
{
    // The conversion truncates, so without the added 1e-9 a quotient stored as 2.9999999999999996
    // would lose a whole unit.
    return static_cast<long long>(std::trunc(value + 1e-9));
}

//! The end of the deadline's day lies before now.
bool Expired(int cardType, core::TDateTime deadline)
{
    // Card types without a deadline never expire here, whatever date the card carries.
    if (!params::IsCardTypeWithDeadline(cardType))
        return false;
    // Dates count in days, so the floor drops the time and the result is the last millisecond of
    // that day. A deadline of the 5th at noon therefore holds until 23:59:59.999 on the 5th, and
    // the card is refused from midnight on.
    const double endOfDay = std::floor(deadline.Value()) + 1 - 1.0 / 86400000.0;
    return endOfDay < CardTenderNow().Value();
}

} // namespace

PointInputModel::PointInputModel(const CardTenderParts &parts,
                                 model::TPosOrder &order,
                                 model::TPayment &payment)
    : m_parts(parts)
    , m_order(order)
    , m_payment(payment)
{}

PointInputModel::~PointInputModel() = default;

double PointInputModel::Rate() const
{
    // Missing card parameters give 0, which the callers treat as no limit, as they do any rate up
    // to 0.001.
    auto parameter = params::GetCardParameter();
    return parameter ? parameter->OrderMaxPointPayRate : 0;
}

// The most money that the proposal may cover. With 200 due and a rate of 0.3 it is 60; without a
// usable rate, or when the product comes out below 0.0001, the whole amount due is the cap.
double PointInputModel::Cap() const
{
    const double due = m_order.OrderPaymentMoney - m_order.OrderMgrDiscountMoney;
    const double rate = Rate();
    const double cap = rate * due;
    return rate > 0.001 && cap >= 0.0001 ? cap : due;
}

// Shows its own message for each refusal, so callers just return Refused. The deadline, type and
// issuing branch come in as arguments.
bool PointInputModel::CardUsable(const model::TCardUser &card,
                                 core::TDateTime deadline,
                                 int cardType,
                                 int issuingBranch)
{
    core::IPrompt &prompt = m_parts.Prompt;
    if (Expired(cardType, deadline)) {
        prompt.message("当前消费卡用户已过有效期，不能继续使用！");
        return false;
    }
    (void)card;
    if (!params::IsCardUsableInBranch(issuingBranch, cardType)) {
        prompt.message("当前消费卡不允许在本店使用！");
        return false;
    }
    return true;
}

// Last step of the two paths that start from a card number or the reader; the flag for the reader
// only picks the wording. The printed number must be set before a call with that flag, since the
// message for a missing member quotes it.
PointInputModel::Prepared PointInputModel::ReadMember(int cardUserNum, bool reader)
{
    core::IPrompt &prompt = m_parts.Prompt;
    if (!ReadShowingError(
            prompt, [&] { m_member = params::ReadMemberByCardUserNum(cardUserNum, "积分兑换"); }))
        return Prepared::Refused;
    if (!m_member) {
        prompt.message(reader ? core::Format("会员卡号[%s]没有身份，无法使用！", m_printedNum)
                              : std::string("当前会员卡未绑定身份， 不能使用！"));
        return Prepared::Refused;
    }
    if (m_member->Level == 0) {
        prompt.message(reader ? "当前会员卡未设置等级，无法录入！"
                              : "当前会员卡未设置等级，无法积分兑换！");
        return Prepared::Refused;
    }
    // The balance is a snapshot: the proposal and the check in Ok both use this value, and the
    // member is not read again.
    m_pointBalance = m_member->Point;
    return Prepared::Ready;
}

PointInputModel::Prepared PointInputModel::Prepare(const std::string &medium,
                                                   const std::string &physicalNum,
                                                   const std::string &printedNum)
{
    core::IPrompt &prompt = m_parts.Prompt;
    const std::string work = WorkMediumOf(m_parts, medium);
    m_rule = params::GetPointDepositRule();
    // a rule without points or money per unit would divide by zero below
    if (!m_rule || m_rule->PointValue <= 0 || m_rule->MoneyValue < 0.0001) {
        prompt.message("当前没有设置兑换规则！");
        return Prepared::Refused;
    }
    // A magnetic card whose number is already known is looked up directly. State, deadline and
    // branch are checked before the member is read, so an unusable card is refused with its own
    // reason.
    if (work == "磁条卡" && !printedNum.empty()) {
        if (!ReadShowingError(prompt, [&] {
                m_cardUser = params::ReadCardUserByPrintedNum(printedNum, physicalNum, "");
            }))
            return Prepared::Refused;
        if (!m_cardUser) {
            prompt.message("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
            return Prepared::Refused;
        }
        std::string message;
        if (!params::CheckCardUserState(m_cardUser.get(), "积分兑换", message)) {
            prompt.message(message);
            return Prepared::Refused;
        }
        if (!CardUsable(*m_cardUser,
                        m_cardUser->CardUserDeadline,
                        m_cardUser->CardUserCardType,
                        m_cardUser->CardUserEnrollShop))
            return Prepared::Refused;
        m_printedNum = m_cardUser->CardUserPrintedNum;
        m_password = m_cardUser->CardUserPassword;
        return ReadMember(m_cardUser->CardUserNum, false);
    }
    // Without a number the port asks for the member and fills both the card user and the member.
    // The card user may stay empty here, which is why it is tested before each use, while a member
    // is required.
    if (work == "磁条卡") {
        if (!m_parts.Ports.InputVipCustomer
            || !m_parts.Ports.InputVipCustomer(m_cardUser, m_member, "会员卡积分兑换"))
            return Prepared::Refused;
        if (!m_member) {
            prompt.message(
                core::Format("会员卡号[%s]没有身份，无法使用！",
                             m_cardUser ? m_cardUser->CardUserPrintedNum : std::string()));
            return Prepared::Refused;
        }
        if (m_member->Level == 0) {
            prompt.message("当前会员卡未设置等级，无法录入！");
            return Prepared::Refused;
        }
        m_pointBalance = m_member->Point;
        if (m_cardUser) {
            m_printedNum = m_cardUser->CardUserPrintedNum;
            m_password = m_cardUser->CardUserPassword;
        }
        return Prepared::Ready;
    }
    // Any other medium ends here without a message.
    if (work != "IC卡")
        return Prepared::Refused;
    platform::TCardData data;
    try {
        // A missing reader is thrown as an error so that it is logged and reported in the same way
        // as a failed read.
        if (!m_parts.ReadCardData)
            throw std::runtime_error("读卡器不可用");
        data = m_parts.ReadCardData(true);
    } catch (const std::exception &e) {
        core::LogError(std::string("读卡失败：") + e.what());
        prompt.message("读卡失败，请检查卡片是否放置正确！");
        return Prepared::Refused;
    }
    const int state = data.IssueData.State;
    // Must come before the test for state 2, which would refuse this card instead of handing it
    // over. The printed number is kept for the second run.
    if (state == 8) {
        m_restartPrintedNum = data.CenterData.PrintedNum;
        return Prepared::HandedOver;
    }
    if (state != 2) {
        prompt.message(
            core::Format("消费卡处于[%s]状态，不能继续操作", platform::CardStateName(state)));
        return Prepared::Refused;
    }
    // Without a session the text is empty and can't equal a number's digits, so every chip card is
    // refused then.
    const std::string book = params::HasSession() ? params::Session().BookCode() : std::string();
    if (std::to_string(data.CenterData.BookCode) != book) {
        prompt.message(core::Format("会员卡号[%s]为非本帐套发售的卡号，不允许使用！",
                                    data.CenterData.PrintedNum));
        return Prepared::Refused;
    }
    if (!ReadShowingError(prompt, [&] {
            m_cardUser = params::RemoteReadCardUser(data.CenterData.CardUserNum, "积分兑换");
        }))
        return Prepared::Refused;
    // On this path the deadline, card type and issuing branch are taken from the chip, while state
    // and lock come from the card user's record.
    if (Expired(data.CenterData.CardType, data.IssueData.Deadline)) {
        prompt.message("当前消费卡用户已过有效期，不能继续使用！");
        return Prepared::Refused;
    }
    if (!m_cardUser) {
        prompt.message("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
        return Prepared::Refused;
    }
    // A record without a state counts as code 0 and is refused like every code other than 3, with
    // an empty state name in the message.
    const model::TState *cardState = m_cardUser->PeekCardUserState();
    const int code = cardState ? cardState->Code : 0;
    if (code != 3) {
        prompt.message(
            core::Format("当前消费卡状态为[%s]，不能消费！", cardState ? cardState->Name : ""));
        return Prepared::Refused;
    }
    if (m_cardUser->CardUserLocked) {
        prompt.message(core::Format("消费卡[%s]存在异常意外:[此卡已被中心锁定]",
                                    m_cardUser->CardUserPrintedNum));
        return Prepared::Refused;
    }
    // Both the printed number and the chip's serial number must match the record. A replaced card
    // differs in at least one of them, even if its chip still reads as state 2.
    if (m_cardUser->CardUserPrintedNum != data.CenterData.PrintedNum
        || m_cardUser->CardUserPhysicalNum != std::to_string(data.SerialNo)) {
        prompt.message("该用户已换新卡，旧卡不允许使用！");
        return Prepared::Refused;
    }
    if (!params::IsCardUsableInBranch(data.IssueData.BranchNum, data.CenterData.CardType)) {
        prompt.message("当前消费卡不允许在本店使用！");
        return Prepared::Refused;
    }
    m_cardUser->CardUserCardType = data.CenterData.CardType;
    m_printedNum = data.CenterData.PrintedNum;
    // the chip keeps no password of its own here: the card user's is asked
    m_password = m_cardUser->CardUserPassword;
    return ReadMember(m_cardUser->CardUserNum, true);
}

void PointInputModel::Show()
{
    m_moneyMode = false;
    SuggestPointPayment();
}

// Switching the mode drops what was typed and proposes the amount afresh, so a number entered as
// points is never taken for money.
void PointInputModel::SetMoneyMode(bool money)
{
    m_moneyMode = money;
    m_editText.clear();
    m_otherSide.clear();
    SuggestPointPayment();
}

// Proposes the largest number of whole units that the point balance, the order balance and the cap
// allow. With 50 points worth 0.5, a balance of 1230 points, 10.30 to pay and a cap of 5.15, the
// limits are 24, 20 and 10 units, so 500 points for 5.00 are proposed.
void PointInputModel::SuggestPointPayment()
{
    const int pointValue = m_rule->PointValue;
    const double moneyValue = m_rule->MoneyValue;
    const double cap = Cap();
    // Points are cut to an integer first, so this is an integer division and a started unit
    // doesn't count.
    long long units = std::min(static_cast<long long>(std::trunc(m_pointBalance)) / pointValue,
                               WholeUnits(m_order.OrderBalance / moneyValue));
    if (units < 0)
        units = 0;
    const long long capUnits = WholeUnits(cap / moneyValue);
    if (units * moneyValue - capUnits * moneyValue > 0.0001)
        units = capUnits;
    if (m_moneyMode) {
        m_editText = FenText(units * moneyValue);
        m_otherSide = FenText(static_cast<double>(units * pointValue));
    } else {
        m_editText = FenText(static_cast<double>(units * pointValue));
        m_otherSide = FenText(units * moneyValue);
    }
    m_capVisible = Rate() > 0.001;
    m_capText = m_capVisible ? FenText(capUnits * moneyValue) : std::string();
}

// Text that is no amount leaves the other side as it was. Points are cut to whole units, so at 50
// points for 0.5 an entry of 120 shows 1.00. Money is converted without cutting: 0.7 shows 70
// points, which Ok then refuses as no multiple of 50.
void PointInputModel::EditChanged(const std::string &text)
{
    m_editText = text;
    const std::optional<double> input = ParseAmount(text);
    if (!input)
        return;
    if (m_moneyMode)
        m_otherSide = FenText(*input / m_rule->MoneyValue * m_rule->PointValue);
    else
        m_otherSide = FenText(
            static_cast<double>(static_cast<long long>(std::trunc(*input)) / m_rule->PointValue)
            * m_rule->MoneyValue);
}

// Writes to the payment and the order only after every check has passed, so an answer of FocusBack
// leaves both unchanged and the cashier can correct the entry.
AmountOk PointInputModel::Ok(const std::string &text)
{
    core::IPrompt &prompt = m_parts.Prompt;
    m_editText = text;
    const std::optional<double> input = ParseAmount(text);
    if (!input)
        return AmountOk::FocusBack;
    const int pointValue = m_rule->PointValue;
    const double moneyValue = m_rule->MoneyValue;
    double points = 0;
    if (m_moneyMode) {
        if (*input < 0.001) {
            prompt.message("抵扣金额输入不合法，请重新输入！");
            return AmountOk::FocusBack;
        }
        // once through its decimal text, so that 1.5 / 0.5 * 50 is 150 and not a hair off it
        points =
            std::strtod(core::Format("%.6f", *input / moneyValue * pointValue).c_str(), nullptr);
    } else {
        if (*input < 0.001) {
            prompt.message("积分值输入不合法，请重新输入！");
            return AmountOk::FocusBack;
        }
        points = *input;
    }
    if (points > m_pointBalance + 0.001) {
        prompt.message("本次使用积分不能超过积分余额，请重新输入！");
        return AmountOk::FocusBack;
    }
    // Points must be a whole number and a multiple of the unit. At 50 points per unit, 150 passes
    // and 120 is refused, since 20 are left over.
    const long long whole = static_cast<long long>(std::trunc(std::fabs(points)));
    if (std::fabs(points - std::round(points)) > 0.001 || whole % pointValue != 0) {
        prompt.message(core::Format("消费积分必须是[%d]的倍数！", pointValue));
        return AmountOk::FocusBack;
    }
    if (!ConfirmCardPassword(m_parts.Ports, m_password, m_rule->CheckPsw))
        return AmountOk::FocusBack;
    const double money =
        static_cast<double>(static_cast<long long>(std::trunc(points)) / pointValue) * moneyValue;
    // A tiny entry such as 0.001 points passes the tests above because it counts as zero units. It
    // is worth nothing and is turned back here without a message.
    if (std::fabs(money) < 0.0001)
        return AmountOk::FocusBack;
    const double rate = Rate();
    // Unlike Cap, this applies no limit when the rate is unset or the product is not above 0.0001;
    // it does not fall back to the amount due.
    if (rate > 0.001) {
        const double max = rate * (m_order.OrderPaymentMoney - m_order.OrderMgrDiscountMoney);
        if (max > 0.0001 && money > max + 0.0001) {
            prompt.message(core::Format("本单据最多支持抵扣金额[%s]！", FenText(max)));
            return AmountOk::FocusBack;
        }
    }
    m_payment.PaymentTime = CardTenderNow();
    m_payment.PaymentPayBy = "积分消费";
    m_payment.PaymentReceive = money;
    // Units can't be split, so they may be worth more than is still to pay. With 1.20 open and 150
    // points worth 1.50, the payment receives 1.50, covers 1.20 and records 0.30 as change.
    if (std::fabs(money) > std::fabs(m_order.OrderBalance)) {
        m_payment.PaymentMoney = m_order.OrderBalance;
        m_payment.PaymentChange = money - m_order.OrderBalance;
    } else {
        m_payment.PaymentMoney = money;
        m_payment.PaymentChange = 0;
    }
    m_payment.PaymentPaid = m_payment.PaymentMoney;
    m_payment.PaymentBalance = 0;
    m_payment.PaymentMachine = CardTenderMachine(m_parts.MachineId);
    m_payment.AccountBankNum = 0;
    // The card is written first and the member second, so the member's id and name replace the
    // card's number and name. PaymentCustNum keeps the card user's number.
    if (m_cardUser) {
        m_payment.PaymentCustNum = m_cardUser->CardUserNum;
        m_payment.PaymentBillNo = m_cardUser->CardUserPrintedNum;
        m_order.OrderCardUser = m_cardUser->CardUserCustName;
    }
    if (m_member) {
        m_payment.PaymentBillNo = std::to_string(m_member->CustomerId);
        m_order.OrderCardUser = m_member->Name;
    }
    // Stored as a negative number because the points are spent: 150 points become -150.
    m_payment.PaymentPoint = -static_cast<double>(static_cast<long long>(std::trunc(points)));
    return AmountOk::Closed;
}

std::string PointInputModel::DueText() const
{
    return FenText(m_order.OrderBalance);
}

std::string PointInputModel::PointBalanceText() const
{
    return FenText(m_pointBalance);
}

std::string PointInputModel::RuleText() const
{
    return m_rule ? core::Format("每%d积分值可抵%f元", m_rule->PointValue, m_rule->MoneyValue)
                  : std::string();
}

// Returns true only when the dialog was confirmed. The card number is handed back in that case
// alone, and callers that don't need it may pass null.
bool ShowPointInput(const CardTenderParts &parts,
                    ICardTenderDialogs &dialogs,
                    model::TPosOrder &order,
                    model::TPayment &payment,
                    const std::string &medium,
                    const std::string &physicalNum,
                    const std::string &printedNum,
                    std::string *cardShown)
{
    PointInputModel dialog(parts, order, payment);
    switch (dialog.Prepare(medium, physicalNum, printedNum)) {
    case PointInputModel::Prepared::Refused:
        return false;
    case PointInputModel::Prepared::HandedOver:
        // The second run uses a new dialog with its own state on the same order and payment, and
        // its result is the answer. The printed number serves as both numbers, since it is all
        // that was kept from the chip.
        return ShowPointInput(parts,
                              dialogs,
                              order,
                              payment,
                              "电子卡",
                              dialog.RestartPrintedNum(),
                              dialog.RestartPrintedNum(),
                              cardShown);
    case PointInputModel::Prepared::Ready:
        break;
    }
    // Must run before the dialog opens, as it sets points mode and fills the texts that the dialog
    // reads.
    dialog.Show();
    const bool ok = dialogs.ShowPointInput(dialog);
    if (ok && cardShown)
        *cardShown = dialog.PrintedNumText();
    return ok;
}

} // namespace checkout
