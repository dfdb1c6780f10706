/*
 * Books an amount to a client's account instead of taking money. Show loads the client and derives
 * the texts and the settlement date, EditPaymentDate may change that date, and Ok checks the
 * amount, the right, the credit and the password. These steps share m_client; while it is empty Ok
 * refuses. Ok writes to the payment only after its last check, so a refusal leaves the payment as
 * it was.
 */
#include "checkout/tender/SignInputModel.h"

#include "checkout/ports/IPosClientReader.h"
#include "checkout/tender/TenderGate.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

core::TDateTime Today()
{
    // Uses the same clock as PaymentTime in Ok: the session's when there is one, else the core
    // clock.
    return core::DateOf(params::HasSession() ? params::Session().Now() : core::Now());
}

} // namespace

SignInputModel::SignInputModel(model::TPosOrder &order, model::TPayment &payment, core::IPrompt &prompt,
                               IPosClientReader &clients, core::IScheduler &scheduler, MachineIdSource machineId)
    : m_order(order)
    , m_payment(payment)
    , m_prompt(prompt)
    , m_clients(clients)
    , m_scheduler(scheduler)
    , m_machineId(std::move(machineId))
{}

SignInputModel::~SignInputModel()
{
    // The callback holds a pointer to this object, so a pending timer must not outlive it. An id
    // of 0 means that none is pending.
    if (m_padTimer)
        m_scheduler.Cancel(m_padTimer);
}

core::TDateTime SignInputModel::SettlementDueDate(const model::TPosClient &client, core::TDateTime today)
{
    if (client.ClientSettlementType == "指定帐期")
        return core::IncDay(today, client.ClientSettlePeriod);
    if (client.ClientSettlementType == "指定日期" && client.ClientSettleDayOfMonth > 0) {
        const core::DateParts parts = core::DecodeDate(today);
        int year = parts.year;
        int month = parts.month;
        // A settlement day that has not passed stays in this month: with day 15, 15 March gives 15
        // March, 16 March gives 15 April and 16 December gives 15 January of the next year. The
        // month is raised only when the day has passed, because && stops at the first false test.
        if (parts.day > client.ClientSettleDayOfMonth && ++month > 12) {
            month = 1;
            ++year;
        }
        // Shortens the day to the length of the month: day 31 gives 30 April.
        const int day = std::min(client.ClientSettleDayOfMonth, core::DaysInMonth(year, month));
        return core::EncodeDate(year, month, day);
    }
    // Reached by the other settlement types, and by "指定日期" without a positive day.
    return today;
}

void SignInputModel::Show()
{
    m_padEnabled = false;
    m_padTimer = m_scheduler.After(kPadDelay, [this] {
        // Cleared when the timer fires, so the destructor does not cancel a finished one.
        m_padTimer = 0;
        m_padEnabled = true;
    });
    m_dueText = core::FormatFloat("#,##0.00", m_order.OrderBalance);
    m_paymentDate = Today();
    if (!m_payment.ClientFid.empty()) {
        try {
            m_client = m_clients.GetPosClient(m_payment.SystemBookCode, m_payment.BranchNum, m_payment.ClientFid);
        } catch (const std::exception &e) {
            // Drops a record from an earlier Show, so that Ok cannot check the amount against old
            // data.
            m_client.reset();
            m_prompt.closeOnly(std::string("远程客户读取失败") + e.what());
        }
    }
    if (m_client) {
        m_creditText = core::FormatFloat("0.00", m_client->ClientBalance);
        m_paymentDate = SettlementDueDate(*m_client, Today());
        // For this type SettlementDueDate gives today, which is then only the starting value for
        // EditPaymentDate.
        m_dateEditable = m_client->ClientSettlementType == "临时指定";
        m_clientName = m_client->ClientName;
        if (params::HasSession() && params::Session().IsOnline())
            m_signTotalText = core::FormatFloat("0.00", m_clients.GetClientSignTotal(*m_client, m_prompt));
    }
    m_editText = core::FormatFloat("0.##########", m_order.OrderBalance);
}

void SignInputModel::EditPaymentDate()
{
    if (!m_dateEditable)
        return;
    // Without a result the date stays as it is.
    if (const std::optional<core::TDateTime> date = m_prompt.inputDate(m_paymentDate))
        m_paymentDate = *date;
}

// Needs m_client to be set, which Ok makes sure of before the call. Amounts within ClientBalance
// pass, as does every amount when credit control is off for the client or the balance is about 0.
bool SignInputModel::CheckCredit(double amount)
{
    const model::TPosClient &client = *m_client;
    if (!client.ClientCreditEnable || std::fabs(client.ClientBalance) < 0.0001 || amount <= client.ClientBalance)
        return true;
    const std::string refusal =
        core::Format("签单总累计金额[%.2f]不能超过信用额度[%.2f]！", amount, client.ClientBalance);
    const std::string question =
        core::Format("签单总累计金额[%.2f]已超过信用额度[%.2f]，是否继续！", amount, client.ClientBalance);
    // The client's own setting comes first: 2 refuses, 1 asks, and any other value leaves the
    // decision to the shared client parameters below.
    switch (client.ClientCreditRemindType) {
    case 2:
        m_prompt.message(refusal);
        return false;
    case 1:
        return m_prompt.confirm(question);
    default:
        break;
    }
    auto param = params::GetPosClientParam();
    // Missing parameters become -1 and end in the default branch, which accepts. This is also why
    // case 2 can read param without a null test.
    switch (param ? param->CreditControlType : -1) {
    case 0:
        m_prompt.message(refusal);
        return false;
    case 1:
        return m_prompt.confirm(question);
    case 2: {
        const std::optional<std::string> password = m_prompt.inputPassword("请输入超额密码");
        if (!password)
            return false;
        if (*password != param->CreditControlPW) {
            m_prompt.message("密码错误！");
            return false;
        }
        return true;
    }
    default:
        return true;
    }
}

AmountOk SignInputModel::Ok(const std::string &text)
{
    const std::optional<double> amount = ParseAmount(text);
    if (!amount || std::fabs(*amount) < 0.0001)
        return AmountOk::FocusBack;
    if (!m_client) {
        // no credit check without the client's record
        m_prompt.closeOnly("远程客户读取失败");
        return AmountOk::FocusBack;
    }
    std::string authoriser;
    if (!params::CheckPrivilege("签单", authoriser, "查询"))
        return AmountOk::FocusBack;
    if (!CheckCredit(*amount))
        return AmountOk::FocusBack;
    // Compares with the amount rounded to the fen and leaves room for floating-point error: 12.34
    // passes, while 12.345 is about 0.005 off and is refused.
    if (std::fabs(params::RoundMoneyToFen(*amount) - *amount) > 0.0009) {
        m_prompt.message("签单金额只允许输入两位小数！");
        return AmountOk::FocusBack;
    }
    if (m_client->ClientCheckSign && !m_client->ClientPassword.empty()) {
        // no PIN pad in this build: the password input of the prompt
        const std::optional<std::string> password = m_prompt.inputPassword("请输入会员卡密码");
        if (!password)
            return AmountOk::FocusBack;
        if (*password != m_client->ClientPassword) {
            m_prompt.message("密码错误！");
            return AmountOk::FocusBack;
        }
    }
    m_payment.PaymentTime = params::HasSession() ? params::Session().Now() : core::Now();
    m_payment.PaymentPayBy = "签单";
    const double due = m_order.OrderBalance;
    m_payment.PaymentReceive = *amount;
    // At most the balance is booked, and there is no change: 100 on 80 due gives PaymentReceive
    // 100, PaymentMoney 80 and PaymentChange 0.
    m_payment.PaymentMoney = std::fabs(*amount) > std::fabs(due) ? due : *amount;
    m_payment.PaymentChange = 0;
    m_payment.PaymentPaid = 0;
    // Nothing counts as paid yet, so the whole booked amount stays open as the balance.
    m_payment.PaymentBalance = m_payment.PaymentMoney;
    m_payment.PaymentMachine = m_machineId ? m_machineId() : platform::MachineId();
    m_payment.AccountBankNum = 0;
    // A record without its own ClientFid must not erase the one the payment came with.
    m_payment.ClientFid = m_client->ClientFid.empty() ? m_payment.ClientFid : m_client->ClientFid;
    m_payment.PaymentDate = m_paymentDate;
    return AmountOk::Closed;
}

} // namespace checkout
