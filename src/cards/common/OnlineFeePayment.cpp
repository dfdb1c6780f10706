#include "cards/common/OnlineFeePayment.h"

#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IDispatcher.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "core/prompt/PromptTexts.h"
#include "model/sales.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlinePayQueries.h"

#include <cmath>
#include <mutex>
#include <optional>

namespace cards {
namespace {

constexpr double kFeeTolerance = 0.001;
constexpr const char *kOneCodePay = "银联一码付";

//! The length of the UTF-8 character that starts with `lead`.
std::size_t Utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

//! The worker's answer and whether the screen still waits for it: written by the worker's
//! completion on the screen's thread, read by the wait.
struct OnlineFeePayment::Shared
{
    std::mutex Lock;
    std::optional<TCardOnlinePayAnswer> Answer;
    bool Waiting = true;
    std::function<void(const TCardOnlinePayAnswer &)> Late;

    void Receive(TCardOnlinePayAnswer answer)
    {
        std::function<void(const TCardOnlinePayAnswer &)> late;
        {
            std::lock_guard lock(Lock);
            if (Waiting) {
                if (!Answer)
                    Answer = std::move(answer);
                return;
            }
            late = Late;
        }
        if (late)
            late(answer);
    }
};

std::string OnlinePaidTypeName(const std::string &mode, const std::string &payTypeName, const std::string &channel)
{
    if (channel.empty())
        return payTypeName;
    if (mode == "如意支付")
        return channel;
    if (channel == "建行龙支付")
        return channel;
    if (channel.find("数字人民币") != std::string::npos)
        return "数字人民币";
    return payTypeName;
}

OnlineFeePayment::OnlineFeePayment(TOnlineFeeParts parts, TOnlineFeeTexts texts)
    : m_parts(std::move(parts))
    , m_texts(std::move(texts))
{}

OnlineFeePayment::~OnlineFeePayment()
{
    if (m_shared) {
        std::lock_guard lock(m_shared->Lock);
        m_shared->Waiting = false;
    }
}

void KeepFeePayMode(params::TMoneyEntry &entry, ICardOnlinePayments *payments)
{
    if (payments)
        params::KeepPayModeRead(entry, [payments] { return payments->PaymentMode(); });
}

bool OnlineFeePayment::AskPayCode(double amount)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (amount < -kFeeTolerance) {
        prompt.message(m_texts.Reverse);
        return false;
    }
    if (std::fabs(amount) <= kFeeTolerance) {
        prompt.message(m_texts.Zero);
        return false;
    }
    if (!m_parts.Payments) {
        prompt.message("线上结算接口尚未配置！");
        return false;
    }
    m_amount = amount;
    const std::optional<TCardOnlinePayCode> code = m_parts.Payments->InputOnlinePayCode(amount);
    if (!code) {
        if (m_parts.Payments->PaymentBoxConfigured())
            m_parts.Payments->ClosePaymentBoxPages();
        return false;
    }
    m_code = code->Code;
    m_payType = code->PayTypeName;
    m_bankReference.clear();
    if (m_parts.Payments->PaymentMode() == "如意支付")
        m_payType = "支付宝";
    if (const std::size_t at = m_payType.find(kOneCodePay); at != std::string::npos) {
        // behind the name comes one separator, then the bank's reference
        std::size_t from = at + std::string(kOneCodePay).size();
        if (from < m_payType.size())
            from += Utf8Length(static_cast<unsigned char>(m_payType[from]));
        m_bankReference = from < m_payType.size() ? m_payType.substr(from) : std::string();
        m_payType = kOneCodePay;
    }
    return true;
}

services::TPeerOutcome OnlineFeePayment::Pay(std::unique_ptr<model::TPosOrder> order,
                                             const std::string &operatorName,
                                             std::function<void(const TCardOnlinePayAnswer &)> late)
{
    m_paidType = m_payType;
    m_transactionNo.clear();
    m_confirmed = false;
    if (m_running)
        return services::TPeerOutcome::Refused("当前支付正在进行中");
    // The worker pays the order's payment of the code's tender with the code: an order whose
    // one payment names its screen's tender ("线上结算") would send an empty code.
    if (model::TPaymentArray *payments = order->GetPaymentArray();
        payments->Count() == 1 && !m_payType.empty() && payments->GetItems(0)->PaymentPayBy != m_payType) {
        core::LogWarn(core::Format("支付单[%s]收款方式[%s]改为付款码的[%s]", order->OrderNo,
                                   payments->GetItems(0)->PaymentPayBy, m_payType));
        payments->GetItems(0)->PaymentPayBy = m_payType;
    }
    core::IPrompt &prompt = *m_parts.Prompt;
    ICardOnlinePayments &payments = *m_parts.Payments;
    const std::string mode = payments.PaymentMode();
    std::unique_ptr<core::IProgress> window = prompt.progress("等待用户支付", 100);
    auto close = [&window] {
        if (window)
            window->close();
    };
    if (mode == "顾客扫码" && !payments.CreateCustomerScanCode(*order, m_payType)) {
        close();
        return services::TPeerOutcome::Refused("生成顾客付款码失败");
    }
    if (m_shared) {
        std::lock_guard lock(m_shared->Lock);
        m_shared->Waiting = false;
    }
    auto shared = std::make_shared<Shared>();
    shared->Late = std::move(late);
    m_shared = shared;
    core::IDispatcher *dispatcher = m_parts.Dispatcher;
    std::string error;
    m_running = true;
    const bool started = payments.PayPseudoOrderOnline(
        *order, m_payType,
        [shared, dispatcher](TCardOnlinePayAnswer answer) {
            if (dispatcher)
                dispatcher->Post([shared, answer] { shared->Receive(answer); });
            else
                shared->Receive(std::move(answer));
        },
        error);
    if (!started) {
        m_running = false;
        {
            std::lock_guard lock(shared->Lock);
            shared->Waiting = false;
        }
        close();
        core::LogError(core::Format(m_texts.FailedLog, error));
        prompt.systemBox("提示", core::Format(m_texts.Failed, error), core::SystemIcon::Error);
        return services::TPeerOutcome::Refused(error);
    }
    // the countdown, then the further wait, one tick a second
    int seconds = 0;
    bool timedOut = false;
    const int countdown = m_parts.CountdownSeconds;
    const int extra = m_parts.ExtraSeconds;
    auto answered = [shared] {
        std::lock_guard lock(shared->Lock);
        return shared->Answer.has_value();
    };
    const core::IScheduler::TimerId timer = m_parts.Scheduler->Every(std::chrono::seconds(1), [&] {
        if (timedOut || answered())
            return;
        ++seconds;
        if (seconds <= countdown) {
            const int left = countdown - seconds;
            if (window)
                window->set(100 - left, core::Format("等待用户支付(剩余%d秒)", left));
        } else if (seconds >= countdown + extra) {
            timedOut = true;
        }
    });
    if (window)
        window->set(100 - countdown, core::Format("等待用户支付(剩余%d秒)", countdown));
    if (m_parts.RunUntil)
        m_parts.RunUntil([&] { return timedOut || answered(); });
    m_parts.Scheduler->Cancel(timer);
    close();
    TCardOnlinePayAnswer answer;
    bool known = false;
    {
        std::lock_guard lock(shared->Lock);
        shared->Waiting = false;
        if (shared->Answer) {
            answer = *shared->Answer;
            known = true;
        }
    }
    m_running = false;
    return Outcome(answer, known, *order, operatorName);
}

services::TPeerOutcome OnlineFeePayment::Outcome(const TCardOnlinePayAnswer &answer,
                                                 bool answered,
                                                 const model::TPosOrder &order,
                                                 const std::string &operatorName)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    ICardOnlinePayments &payments = *m_parts.Payments;
    const std::string mode = payments.PaymentMode();
    services::TPeerProof proof;
    proof.Number = order.OrderNo;
    if (answered && answer.Paid) {
        if (answer.HasReceived)
            proof.Amount = answer.Received;
        m_transactionNo = answer.TransactionNo;
        m_paidType = OnlinePaidTypeName(mode, m_payType, answer.PayBy);
        return services::TPeerOutcome::Done(proof);
    }
    const std::string message = answered ? answer.Message : std::string("等待支付结果超时");
    core::LogError(core::Format(m_texts.FailedLog, message));
    const std::string which = (m_texts.Operation.empty() ? core::Format("支付单[%s]", order.OrderNo) : m_texts.Operation)
                              + core::Format("金额[%.2f]", m_amount);
    // the log keeps the pay number the payment service knows it by, too
    const std::string logged = m_texts.Operation.empty() ? which : which + core::Format("支付单[%s]", order.OrderNo);
    if (answered && answer.Outcome == services::EPeerOutcome::Refused && answer.NotSent) {
        // the request never left the till: nothing was taken, and the appeal would meet the
        // same closed door and never tell; the cashier is told the centre was not reached
        core::LogWarn(core::Format("%s支付请求未发出，不需核实", logged));
        prompt.systemBox("提示", core::Format(m_texts.Failed, std::string(services::kNotSentText)),
                         core::SystemIcon::Error);
        return services::TPeerOutcome::NotSentRefusal(message);
    }
    // Only a proven refusal is told as one: anything else may have taken the money. A refusal
    // is read back first, as the sale's is: a service that booked the payment and answered a
    // code in place of its record has taken the money; a read-back that cannot tell leaves the
    // outcome unknown, put to the cashier as any unknown one.
    if (answered && answer.Outcome == services::EPeerOutcome::Refused) {
        TCardOnlinePayAppeal check;
        try {
            check = payments.QueryOnlinePayAppeal(order.OrderNo, operatorName);
        } catch (const std::exception &e) {
            // a read-back that failed proves nothing either way, whatever it raised
            check.Outcome = services::TPeerOutcome::Unknown(e.what());
        }
        if (check.Outcome.IsDone()) {
            core::LogWarn(core::Format("%s支付返回失败[%s]，但核实已支付", logged, message));
            // recorded as the appeal's adjustment, as the sale's refused payment found paid is
            m_confirmed = true;
            m_transactionNo = check.TransactionNo;
            m_paidType = OnlinePaidTypeName(mode, m_payType, check.Channel);
            return services::TPeerOutcome::Done(proof);
        }
        if (check.Outcome.IsRefused()) {
            prompt.systemBox("提示", core::Format(m_texts.Failed, message), core::SystemIcon::Error);
            return services::TPeerOutcome::Refused(message);
        }
        core::LogError(core::Format("%s支付返回失败，回查无法确认：%s", logged, check.Outcome.Reason));
    }
    if (!prompt.confirm(which + core::prompt_texts::kPayResultUnknownQuestion)) {
        if (!m_texts.LeftOpen.empty())
            prompt.message(which + m_texts.LeftOpen);
        return services::TPeerOutcome::Unknown(message);
    }
    TCardOnlinePayAppeal appeal;
    try {
        appeal = payments.QueryOnlinePayAppeal(order.OrderNo, operatorName);
    } catch (const std::exception &e) {
        appeal.Outcome = services::TPeerOutcome::OfFailure(e);
    }
    if (!appeal.Outcome.IsDone()) {
        // the channel's own words go to the log; the cashier is told the payment and its state
        core::LogError(core::Format("%s支付结果核实失败：%s", logged, appeal.Outcome.Reason));
        prompt.message(core::Format("[调整已收款失败]%s支付结果未知，系统将按此单号继续核实，请勿重复收款！", which));
        return services::TPeerOutcome::Unknown(appeal.Outcome.Reason);
    }
    m_confirmed = true;
    m_transactionNo = appeal.TransactionNo;
    m_paidType = OnlinePaidTypeName(mode, m_payType, appeal.Channel);
    return services::TPeerOutcome::Done(proof);
}

} // namespace cards
