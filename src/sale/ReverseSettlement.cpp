// Reverse settlement ("反结账"): a settled order of the current shift is undone and may be sold
// again. One use-case in three phases, holding the checkout flag for its whole run:
//  - the checks: everything that can refuse runs before any money moves (the shift, the right,
//    the refusals, the confirmation and the IC card reader);
//  - the money: every channel that took money gives it back, in a fixed order, each a step of
//    the order's reversal entry in the money journal (in flight before its call, done after its
//    success; an answer that proves nothing leaves it unknown). A later run skips what is done
//    and asks a channel whose money may have moved for its own state before it is called again,
//    so nothing is refunded twice;
//  - the record: the anti-settlement stores the reversal, then the entry goes (an entry whose
//    order is stored reversed is finished by whoever finds it), the steps after it each run on
//    their own, and the cashier may sell the order again.
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/coupons/RefundOrder.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "localdb/orders/OrderNumberReservation.h"
#include "core/ErrorTexts.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "params/money/CompletionShift.h"
#include "params/money/ReversalJournal.h"
#include "platform/ProgramDir.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/lines/OrderLines.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/payment/PaymentRules.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "sale/SaleScreenModel.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/posorder.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace sale {

namespace {

constexpr const char *kNotThisShift = "不是本班次的订单，不能反结账！";
constexpr const char *kUnfinishedReversal = "单据[%s]反结账未完成，请先完成反结账！";
constexpr const char *kIcCardMissing = "当前账单存在会员卡支付，请核实原结账的会员卡是否放置正确！";
constexpr const char *kReverseDone = "完成反结账功能";
constexpr int kHeadOfficeBranch = 99;

// The journal's channel names of the steps that are not online tenders.
constexpr const char *kBankChannel = "银行卡";
constexpr const char *kExchangeChannel = "次卡兑换";
constexpr const char *kYorrelChannel = "Yorrel支付";
constexpr const char *kMealCardChannel = "餐卡";
constexpr const char *kCardDebitChannel = "储值卡";
constexpr const char *kQzqzChannel = "Zinnow储值卡";
constexpr const char *kPointChannel = "积分";
constexpr const char *kWalletChannel = "零钱包";
constexpr const char *kGiftCardChannel = "礼品卡";

//! One online channel of the reversal, in the order they are refunded.
struct TOnlineReverseChannel
{
    const char *Tender;
    const char *ErrorLog;
    const char *ErrorBox;
};

constexpr TOnlineReverseChannel kOnlineReverseChannels[] = {
    {"支付宝", "支付宝反结账撤销失败[%s]！", "支付宝反结账撤销失败[%s]"},
    {"移动和包支付", "移动和包反结账撤销失败[%s]！", "移动和包反结账撤销失败[%s]"},
    {"微信支付", "微信支付反结账撤销失败[%s]！", "微信支付反结账撤销失败[%s]"},
    {"云闪付", "银联支付反结账撤销失败[%s]！", "银联支付反结账撤销失败[%s]"},
    {"大众闪惠", "大众闪惠反结账撤销失败[%s]！", "大众闪惠撤销失败[%s]"},
    {"翼支付", "翼支付反结账撤销失败[%s]！", "翼支付反结账撤销失败[%s]"},
    {"掌上生活", "掌上生活反结账撤销失败[%s]！", "掌上生活反结账撤销失败[%s]"},
    {"数字人民币", "数字人民币反结账撤销失败[%s]！", "数字人民币反结账撤销失败[%s]"},
    {"建行龙支付", "建行龙支付反结账撤销失败[%s]！", "建行龙支付反结账撤销失败[%s]"},
    {"银联一码付", "银联一码付反结账撤销失败[%s]！", "银联一码付反结账撤销失败[%s]"},
};

std::string UpperReversedNumber(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(std::toupper(c));
    });
    return text;
}

bool OrderInState(const model::TPosOrder &order, const model::TState &member)
{
    const model::TState *state = order.PeekOrderState();
    return state && model::StateContains(*state, member);
}

model::TPayment *FindPayment(model::TPosOrder &order,
                             const std::function<bool(const model::TPayment &)> &match)
{
    model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i)
        if (model::TPayment *payment = payments->GetItems(i); payment && match(*payment))
            return payment;
    return nullptr;
}

model::TPayment *FindPaymentBy(model::TPosOrder &order, const std::string &type)
{
    return FindPayment(order, [&](const model::TPayment &p) { return p.PaymentPayBy == type; });
}

double PaymentMoneyOf(model::TPosOrder &order, const std::string &type)
{
    return calc::SumPaymentMoneyOfType(order, type);
}

//! The reversals' entries of the money journal of the till's folder.
params::TReversalJournal ReversalJournalOf(const TSaleEnv &env)
{
    return params::TReversalJournal(env.ReversePorts.JournalDir.empty() ? platform::ProgramDir()
                                                                          : env.ReversePorts.JournalDir);
}

//! Whether the order's reversal is open: an entry whose order is stored reversed already (the
//! till stopped between the anti-settlement and the entry's removal) is finished here.
bool ReversalUnfinished(const TSaleEnv &env, services::IPOSOrderService *orders, const std::string &orderNo)
{
    const params::TReversalJournal journal = ReversalJournalOf(env);
    if (!journal.IsOpen(orderNo))
        return false;
    if (orders && params::OrderStoredReversed(*orders, orderNo)) {
        journal.Finish(orderNo);
        return false;
    }
    return true;
}

//! Sets the checkout flag for the whole reversal and clears it on every way out.
class TReversalFlag
{
public:
    explicit TReversalFlag(params::TSaleSharedFlags &flags)
        : m_flags(flags)
    {
        m_flags.CheckoutRunning = true;
    }
    ~TReversalFlag() { m_flags.CheckoutRunning = false; }
    TReversalFlag(const TReversalFlag &) = delete;
    TReversalFlag &operator=(const TReversalFlag &) = delete;

private:
    params::TSaleSharedFlags &m_flags;
};

//! The trace numbers of the bank-card payments made at the terminal, comma-separated.
std::string UnionPayCardTraces(const model::TPaymentArray *payments)
{
    std::string traces;
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &payment = *payments->GetItems(i);
        if (!payment.PaymentBillNo.empty()
            && (payment.PaymentPayBy == "银联卡" || payment.PaymentPayBy == "万商通联"))
            traces += (traces.empty() ? "" : ",") + payment.PaymentBillNo;
    }
    return traces;
}

} // namespace

//! Bank-card payments made at the terminal ("银联卡" or "万商通联" with a bill number).
bool HasUnionPayCardPayment(const model::TPaymentArray *payments)
{
    return !UnionPayCardTraces(payments).empty();
}

std::string FindNonRefundableMeituanCoupon(const model::TPosOrder &order,
                                           services::rpc::IPlatformCoupons &platforms,
                                           core::TDateTime now,
                                           const std::string &bookCode,
                                           int branchNum)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        if (!params::IsPlatformCouponLine(&line)
            || params::GetPlatformNameFromMemo(line.OrderDetailMemo) != "美团")
            continue;
        if (services::rpc::IsMeituanRetailAuthWay(platforms)) {
            // the retail way lets a write-off be taken back for ten minutes only
            const core::TDateTime at = line.OrderDetailCouponDate.Value() > 0
                                           ? line.OrderDetailCouponDate
                                           : order.OrderTime;
            if (core::MillisecondsBetween(now, at) >= 10 * 60 * 1000LL)
                return line.OrderDetailTicketUuid;
        } else if (!platforms.QueryConsumedTicket(
                       bookCode, branchNum, line.OrderDetailTicketUuid, "美团")) {
            return line.OrderDetailTicketUuid;
        }
    }
    return {};
}

namespace {

//! The money phase of one reversal over the order's journal.
class TReversalMoney
{
public:
    TReversalMoney(TSaleEnv &env, model::TPosOrder &order)
        : m_env(env)
        , m_session(*env.Session)
        , m_prompt(*env.Prompt)
        , m_log(env.Session->Log())
        , m_order(order)
        , m_journal(ReversalJournalOf(env))
    {
        m_steps = m_journal.Find(order.OrderNo);
    }

    //! Every money step; false when one stopped the reversal (the cashier was told).
    bool Run();
    bool Refunded() const { return m_refunded; }
    //! What the journal holds refunded and not refunded, for the cashier.
    std::string Summary();

private:
    //! The channel's step in the journal; null when none.
    const params::TReversalStep *StepOf(const std::string &channel) const
    {
        return params::FindReversalStep(m_steps, channel);
    }
    bool IsDone(const std::string &channel) const
    {
        const params::TReversalStep *step = StepOf(channel);
        return step && step->Stage == params::TMoneyStage::Done;
    }
    //! Marks the channel's step (in flight before its call; unknown or refused as its answer
    //! ended).
    void Sent(const std::string &channel,
              const std::string &tender,
              double amount,
              const std::string &payNo = {},
              const std::string &refundNo = {},
              params::TMoneyStage stage = params::TMoneyStage::InFlight)
    {
        m_journal.Mark(m_order.OrderNo, {channel, tender, payNo, refundNo, amount, stage});
        m_steps = m_journal.Find(m_order.OrderNo);
    }
    //! The answer that did not give the money back, as the step's stage: a refund the payment
    //! service can be asked for under its own number stays in flight after a refusal (a result
    //! code may stand in place of a refund it booked) until its read-back settles it.
    void Ended(const std::string &channel, const services::TPeerOutcome &answer)
    {
        const params::TReversalStep *step = StepOf(channel);
        if (!step)
            return;
        params::TReversalStep ended = *step;
        const bool readable = !step->PayNo.empty() && !step->RefundRef.empty();
        ended.Stage = !answer.IsRefused() ? params::TMoneyStage::Unknown
                      : readable          ? params::TMoneyStage::InFlight
                                          : params::TMoneyStage::Refused;
        m_journal.Mark(m_order.OrderNo, ended);
        m_steps = m_journal.Find(m_order.OrderNo);
    }
    void Done(const std::string &channel)
    {
        m_journal.MarkDone(m_order.OrderNo, channel);
        m_steps = m_journal.Find(m_order.OrderNo);
        if (m_env.ReversePorts.Reached)
            m_env.ReversePorts.Reached("reverse-done " + channel);
    }
    //! A step the journal has done is skipped; a step stopped by an unknown answer stays unknown.
    //! `payNo`: what the channel is asked to give back, kept in the journal with the answer's
    //! own reference.
    bool Step(const std::string &channel,
              const std::string &tender,
              double amount,
              const std::function<services::TPeerOutcome()> &call,
              const std::function<bool(const services::TPeerOutcome &)> &failed,
              const std::string &payNo = {});
    bool BankCard();
    bool ExchangeCard();
    bool Online();
    bool Partner(const std::string &channel,
                 model::TPayment &payment,
                 EReversePartner kind,
                 const char *start,
                 const char *refused,
                 const char *finish);
    bool CardDebits();
    //! Whether the payment service's log holds the whole payment given back; a query that cannot
    //! answer proves nothing (false).
    bool PaymentShownRefunded(const std::string &payNo);
    bool Booking(const char *channel,
                 const std::function<bool(model::TPosOrder &)> &run,
                 bool stopOnFailure);
    void Stop(const std::string &text);

    TSaleEnv &m_env;
    params::ISessionState &m_session;
    core::IPrompt &m_prompt;
    services::ILogContext &m_log;
    model::TPosOrder &m_order;
    params::TReversalJournal m_journal;
    std::vector<params::TReversalStep> m_steps;
    bool m_refunded = false;
};

std::string TReversalMoney::Summary()
{
    std::string text = core::Format("单据[%s]反结账未完成。", m_order.OrderNo);
    try {
        const params::TReversalGivenBack given = m_journal.GivenBack(m_order.OrderNo);
        text += "\r\n已退回：" + (given.Proven.empty() ? std::string("无") : given.Proven);
        // held given back on a manager's word alone: not given back until its channel proves it
        if (!given.OnAPersonsWord.empty())
            text += "\r\n" + std::string(params::kGivenBackOnAPersonsWordText) + given.OnAPersonsWord;
        text += "\r\n未确认退回：" + (given.NotKnown.empty() ? std::string("无") : given.NotKnown);
    } catch (const std::exception &e) {
        // what went back is the journal's to say: the login names it once it can be read
        m_log.LogError(core::Format("单据[%s]反结账记录读取失败：%s", m_order.OrderNo, std::string(e.what())));
    }
    return text;
}

void TReversalMoney::Stop(const std::string &text)
{
    if (!text.empty())
        m_prompt.message(text);
}

bool TReversalMoney::Step(const std::string &channel,
                          const std::string &tender,
                          double amount,
                          const std::function<services::TPeerOutcome()> &call,
                          const std::function<bool(const services::TPeerOutcome &)> &failed,
                          const std::string &payNo)
{
    if (IsDone(channel)) {
        m_log.LogInfo(core::Format("单据[%s]%s已退回，不再重复退款", m_order.OrderNo, channel));
        return true;
    }
    Sent(channel, tender, amount, payNo);
    const services::TPeerOutcome answer = call();
    if (answer.IsDone()) {
        // the payment rows go with the anti-settlement: the journal keeps what was given back
        if (!answer.Proof.Number.empty())
            Sent(channel, tender, amount, payNo, answer.Proof.Number);
        Done(channel);
        return true;
    }
    if (answer.IsUnknown())
        m_log.LogWarn(core::Format(
            "单据[%s]%s退款结果未知，待查询后再处理：%s", m_order.OrderNo, channel, answer.Reason));
    Ended(channel, answer);
    return failed(answer);
}

bool TReversalMoney::BankCard()
{
    const auto pos = m_session.PosConfig();
    if (!pos || !pos->MisAllinPay.Enabled || !HasUnionPayCardPayment(m_order.PeekPaymentArray()))
        return true;
    IReverseChannels &channels = *m_env.Reverse;
    // a reversal sent before whose answer never came: the terminal's log says whether it went
    // through
    const params::TReversalStep *sent = StepOf(kBankChannel);
    if (sent && params::MayHaveMoved(sent->Stage) && channels.BankCardReversed(m_order)) {
        Done(kBankChannel);
        return true;
    }
    double amount = PaymentMoneyOf(m_order, "银联卡") + PaymentMoneyOf(m_order, "万商通联");
    // the slips being voided: the void empties them on the order
    const std::string traces = UnionPayCardTraces(m_order.PeekPaymentArray());
    const std::string bankType = pos->MisAllinPay.PayType;
    return Step(
        kBankChannel,
        "银联卡",
        amount,
        [&] { return channels.ReverseBankCard(m_order, bankType); },
        [&](const services::TPeerOutcome &answer) {
            m_log.LogError(core::Format("银行卡反结账失败[%s]！", answer.Reason));
            m_prompt.message(core::Format("银行卡操作失败[%s]！", answer.Reason));
            return false;
        },
        traces);
}

bool TReversalMoney::ExchangeCard()
{
    if (m_order.OrderSaleType != 10)
        return true;
    const params::TReversalStep *earlier = StepOf(kExchangeChannel);
    const bool sentBefore = earlier && params::MayHaveMoved(earlier->Stage);
    const bool ok = Step(
        kExchangeChannel,
        kExchangeChannel,
        m_order.OrderPaymentMoney,
        [&] { return m_env.Reverse->RefundExchangeCard(m_order, sentBefore); },
        [&](const services::TPeerOutcome &answer) {
            Stop(answer.Reason);
            return false;
        });
    if (ok)
        m_order.OrderMemo = "次卡兑换退货";
    return ok;
}

bool TReversalMoney::Online()
{
    if (!params::OrderHasOnlinePayment(m_order))
        return true;
    IReverseChannels &channels = *m_env.Reverse;
    const std::string payNo = params::OrderPayNumber(m_order);
    bool anyJournaled = false;
    for (const TOnlineReverseChannel &row : kOnlineReverseChannels)
        anyJournaled = anyJournaled || StepOf(row.Tender);
    // refunded at the payment service already (and not by this reversal): nothing is sent
    if (!anyJournaled && channels.IsOnlinePaymentRefunded(m_order, payNo)) {
        m_refunded = true;
        m_log.LogInfo(core::Format("原单据[%s]已退款", m_order.OrderNo));
        return true;
    }
    for (const TOnlineReverseChannel &row : kOnlineReverseChannels) {
        if (!calc::HasPaymentType(m_order, row.Tender))
            continue;
        const double amount = PaymentMoneyOf(m_order, row.Tender);
        const params::TReversalStep *journaled = StepOf(row.Tender);
        TReverseOnlineRefund refund{row.Tender, amount, payNo, {}};
        if (journaled && journaled->Stage == params::TMoneyStage::Done) {
            if (journaled->RefundRef.empty() || !m_journal.GivenBackOnAPersonsWord(m_order.OrderNo, row.Tender)) {
                m_refunded = true;
                continue;
            }
            // Given back on a manager's word alone: he may be wrong, and the sale reversed on it
            // would leave the customer's money at the service while he pays the sale again. The
            // service is asked under the refund's number, and while it does not show it given
            // back the refund goes again under that number, which the service takes once: its
            // answer proves the first, or gives the customer his money now.
            refund.RefundNo = journaled->RefundRef;
            const services::TPeerOutcome seen = channels.ReadBackOnlineRefund(refund);
            // (while the refund's own check cannot answer, the payment's log proves it where it
            // holds the whole payment given back)
            if (seen.IsDone() || (seen.IsUnknown() && PaymentShownRefunded(payNo))) {
                m_log.LogInfo(core::Format("原单据[%s]%s退款[%s]回查已退款", m_order.OrderNo, std::string(row.Tender),
                                           refund.RefundNo));
                m_refunded = true;
                continue;
            }
            m_log.LogInfo(core::Format("原单据[%s]%s退款[%s]为人工核实已退款，按原退款单号再次退款", m_order.OrderNo,
                                       std::string(row.Tender), refund.RefundNo));
        } else if (journaled) {
            // sent before: it goes again only under its own number, and one whose answer never
            // came is asked of the payment service under that number first
            refund.RefundNo = journaled->RefundRef;
            const services::TPeerOutcome seen = !refund.RefundNo.empty() && params::MayHaveMoved(journaled->Stage)
                                                    ? channels.ReadBackOnlineRefund(refund)
                                                    : services::TPeerOutcome::Refused({});
            if (seen.IsDone()) {
                m_log.LogInfo(core::Format("原单据[%s]%s退款[%s]已完成",
                                           m_order.OrderNo,
                                           std::string(row.Tender),
                                           refund.RefundNo));
                Done(row.Tender);
                m_refunded = true;
                continue;
            }
            if (seen.IsUnknown() && channels.SendingAgainSettlesOnlineRefund()) {
                // the service takes this refund once and answers it sent again as the first
                m_log.LogInfo(core::Format("单据[%s]%s退款[%s]回查无法确认，按原支付单号[%s]再次撤销", m_order.OrderNo,
                                           std::string(row.Tender), refund.RefundNo, payNo));
            } else if (seen.IsUnknown()) {
                // neither proven: never sent again unread; the login and the next reversal ask
                // the service again under the same number
                m_log.LogWarn(core::Format("单据[%s]%s退款[%s]回查无法确认：%s", m_order.OrderNo,
                                           std::string(row.Tender), refund.RefundNo, seen.Reason));
                m_prompt.message(core::Format("%s退款[%s]金额[%.2f]元结果未知，请勿重复退款，系统将再次核实。",
                                              std::string(row.Tender), refund.RefundNo, amount));
                return false;
            }
        } else if (!m_prompt.confirm(core::Format(
                       "退款金额[%.2f]\r\n原账单使用[%s]完成付款，系统将原路退回，是否继续？",
                       amount,
                       std::string(row.Tender)))) {
            return false;
        }
        m_refunded = true;
        if (refund.RefundNo.empty())
            refund.RefundNo = channels.NewRefundNo(payNo);
        Sent(row.Tender, row.Tender, amount, payNo, refund.RefundNo);
        const services::TPeerOutcome answer = channels.RefundOnline(m_order, refund);
        if (answer.IsDone()) {
            Done(row.Tender);
            continue;
        }
        Ended(row.Tender, answer);
        m_log.LogError(core::Format(row.ErrorLog, answer.Reason));
        if (answer.IsUnknown())
            m_log.LogWarn(core::Format("单据[%s]%s退款结果未知，待查询后再处理",
                                       m_order.OrderNo,
                                       std::string(row.Tender)));
        m_prompt.message(core::Format(row.ErrorBox, answer.Reason));
        return false;
    }
    return true;
}

bool TReversalMoney::PaymentShownRefunded(const std::string &payNo)
{
    try {
        return m_env.Reverse->IsOnlinePaymentRefunded(m_order, payNo);
    } catch (const std::exception &e) {
        m_log.LogWarn(core::Format("原单据[%s]支付记录查询失败：%s", m_order.OrderNo, std::string(e.what())));
        return false;
    }
}

bool TReversalMoney::Partner(const std::string &channel,
                             model::TPayment &payment,
                             EReversePartner kind,
                             const char *start,
                             const char *refused,
                             const char *finish)
{
    if (!IsDone(channel))
        m_log.LogInfo(start);
    const bool ok = Step(
        channel,
        payment.PaymentPayBy,
        payment.PaymentMoney,
        [&] { return m_env.Reverse->RefundPartner(m_order, payment, kind); },
        [&](const services::TPeerOutcome &answer) {
            m_log.LogError(core::Format("退款失败：%s", answer.Reason));
            m_prompt.message(std::string(refused) + answer.Reason);
            return false;
        });
    if (ok)
        m_log.LogInfo(finish);
    return ok;
}

bool TReversalMoney::CardDebits()
{
    if (!calc::HasPaymentType(m_order, "储值卡"))
        return true;
    const bool ok = Step(
        kCardDebitChannel,
        "储值卡",
        PaymentMoneyOf(m_order, "储值卡"),
        // the card-debit dialog reads its own debits back: a refund it cannot tell of keeps the
        // step open (unknown), never refused
        [&] { return m_env.Reverse->ReverseCardDebits(m_order); },
        [&](const services::TPeerOutcome &answer) {
            m_log.LogInfo(core::Format("反结账单据[%s]卡扣款异常，结束本次操作", m_order.OrderNo));
            // the card may have its money back: the reversal stays open, to be finished by itself
            if (answer.IsUnknown())
                m_prompt.longMessage(Summary());
            return false;
        });
    if (ok && m_env.ReversePorts.StartPosOrderUpload) {
        try {
            m_env.ReversePorts.StartPosOrderUpload(m_order);
        } catch (const std::exception &e) {
            m_log.LogError(std::string("反结账单据上传失败：") + e.what());
        }
    }
    return ok;
}

bool TReversalMoney::Booking(const char *channel,
                             const std::function<bool(model::TPosOrder &)> &run,
                             bool stopOnFailure)
{
    if (!run)
        return true;
    return Step(
        channel,
        channel,
        0,
        [&] {
            try {
                return run(m_order) ? services::TPeerOutcome::Done({}) : services::TPeerOutcome::Refused({});
            } catch (const std::exception &e) {
                return services::TPeerOutcome::OfFailure(e);
            }
        },
        [&](const services::TPeerOutcome &answer) {
            m_log.LogError(core::Format("反结账单据[%s]%s冲回失败：%s",
                                        m_order.OrderNo,
                                        std::string(channel),
                                        answer.Reason));
            return !stopOnFailure;
        });
}

bool TReversalMoney::Run()
{
    m_journal.Open(m_order.OrderNo, core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_session.Now()),
                   PaymentMoneyOf(m_order, "现金"));
    m_steps = m_journal.Find(m_order.OrderNo);
    m_log.LogInfo(core::Format("操作反结账单据[%s]", m_order.OrderNo));
    if (!BankCard() || !ExchangeCard() || !Online())
        return false;
    // the partner programmes
    if (model::TPayment *yorrel = FindPaymentBy(m_order, m_order.OrderSource + "-" + "第三方支付"))
        if (!Partner(kYorrelChannel,
                     *yorrel,
                     EReversePartner::Yorrel,
                     "单据退款，开始退款Yorrel支付",
                     "Yorrel支付退款失败：",
                     "单据退款，完成退款Yorrel支付"))
            return false;
    if (model::TPayment *meal = FindPaymentBy(m_order, "餐卡"))
        if (!Partner(kMealCardChannel,
                     *meal,
                     EReversePartner::MealCard,
                     "单据退款，开始退款餐卡支付",
                     "餐卡支付退款失败：",
                     "单据退款，完成退款餐卡支付"))
            return false;
    if (!CardDebits())
        return false;
    const TReversePorts &ports = m_env.ReversePorts;
    if (params::OrderHasPartnerStoredCardPayment(m_order)
        && !Booking(kQzqzChannel, ports.CancelQzqzCardConsumes, false))
        return false;
    if (!Booking(kPointChannel, ports.ReversePointPayments, false)
        || !Booking(kWalletChannel, ports.ReverseCoinWallet, false))
        return false;
    if (calc::HasPaymentType(m_order, "礼品卡")
        && !Booking(kGiftCardChannel, ports.RefundGiftCards, true)) {
        m_prompt.longMessage(Summary());
        return false;
    }
    return true;
}

//! Whether the order's reversal entry was begun with money that may have gone back (a step given
//! back, sent or unknown): one begun in a shift closed since is finished into the shift open now.
//! An entry that cannot be read is taken as such: the money phase reads it again and stops on it,
//! moving nothing.
bool ReversalBegunWithMoneyBack(const TSaleEnv &env, const std::string &orderNo)
{
    const params::TReversalJournal journal = ReversalJournalOf(env);
    if (!journal.IsOpen(orderNo))
        return false;
    try {
        for (const params::TReversalStep &step : journal.Find(orderNo))
            if (step.Stage == params::TMoneyStage::Done || params::MayHaveMoved(step.Stage))
                return true;
        return false;
    } catch (const std::exception &e) {
        env.Session->Log().LogError(
            core::Format("单据[%s]反结账记录读取失败：%s", orderNo, std::string(e.what())));
        return true;
    }
}

//! The steps after the record, each on its own: a failure is logged and the next step runs.
//! `upload` sends the record; the points the sale earned (`earned`, as it was settled) are taken
//! back as the reversal's own movement, as a return's order holds it (below zero).
void StepsAfterTheRecord(TSaleEnv &env, model::TPosOrder &order, double earned, const std::function<void()> &upload)
{
    const TReversePorts &ports = env.ReversePorts;
    services::ILogContext &log = env.Session->Log();
    const std::string number = order.OrderNo;
    auto postStep = [&](const char *name, const std::function<void()> &run) {
        try {
            run();
        } catch (const std::exception &e) {
            log.LogError(core::Format(
                "反结账单据[%s]%s失败：%s", number, std::string(name), std::string(e.what())));
        }
    };
    postStep("上传", upload);
    if (ports.CancelCoupons)
        postStep("消费券反核销", [&] { ports.CancelCoupons(order); });
    if (ports.RevokeOrderMarketTickets)
        postStep("营销活动券撤销", [&] { ports.RevokeOrderMarketTickets(order); });
    if (ports.DeleteMemberOncePromotionKeys)
        postStep("限购促销删除", [&] { ports.DeleteMemberOncePromotionKeys(order); });
    if (ports.RedFlushEInvoice) {
        params::TCachedLists *lists = env.Session->CachedLists();
        postStep("电子发票红冲", [&] {
            if (lists && lists->GetEnableNewInvoice())
                ports.RedFlushEInvoice(order);
        });
    }
    if (ports.ReversePointsToCustomer && std::fabs(earned) > 0.001)
        postStep("积分冲回", [&] {
            order.OrderPoint = -earned;
            ports.ReversePointsToCustomer(order);
        });
}

//! The record of a reversal begun in a shift closed since. That shift was uploaded with the sale
//! paid, and a closed shift never changes: the order stays as that shift holds it, and what the
//! reversal gave back is booked into the shift open now as the order's refund of the whole (the
//! silent refund of a reversal: its tenders given back, under a number of its own), which is the
//! record of the reversal (OrderStoredReversed): stored once, in one transaction. Null when it
//! could not be stored (the cashier was told, the entry stays open).
std::unique_ptr<model::TPosOrder> BookReversalIntoTheOpenShift(TSaleEnv &env,
                                                               services::IPOSOrderService &service,
                                                               const model::TPosOrder &order,
                                                               double earned,
                                                               TReversalMoney &money)
{
    params::ISessionState &session = *env.Session;
    try {
        // the sale as it was settled and uploaded with its shift
        const std::unique_ptr<model::TPosOrder> settled = service.Read(order.OrderNo);
        std::unique_ptr<model::TPosOrder> refund = calc::coupons::MakeRefundOrder(settled ? *settled : order, nullptr);
        refund->OrderRefBillNo = order.OrderNo;
        refund->OrderPoint = -earned;
        refund->OrderTime = session.Now();
        refund->OrderMachine = env.ReversePorts.MachineId ? env.ReversePorts.MachineId() : session.TerminalId();
        if (const auto user = session.ActiveUser())
            refund->OrderPayee = user->AppUserName;
        refund->OrderTransactionType = 6;
        if (model::TPaymentArray *tenders = refund->PeekPaymentArray())
            for (int i = 0; i < tenders->Count(); ++i) {
                model::TPayment &tender = *tenders->GetItems(i);
                tender.PaymentNo.clear();
                if (core::IsOnlinePaymentType(tender.PaymentPayBy))
                    tender.PaymentAcctNO = "POS消费";
                // every channel gave its money back in the reversal's money phase
                tender.PaymentPaid = tender.PaymentMoney;
                tender.PaymentBalance = 0;
            }
        std::unique_ptr<model::TState> state = model::CopyState(model::PosOrderStateMade());
        model::AddState(*state, model::PosOrderStateCompleted());
        refund->SetOrderState(std::move(state));
        localdb::ReserveOrderNumbers(*refund);
        std::unique_ptr<model::TPosOrder> stored = service.DoPayment(refund.get());
        if (!stored)
            throw core::Exception("SavedOrder 为空");
        session.Log().LogInfo(core::Format("反结账单据[%s]原班次已交班，退款单[%s]计入当前班次[%s-%d]", order.OrderNo,
                                           stored->OrderNo, refund->ShiftTableBizDay, refund->ShiftTableNum));
        return stored;
    } catch (const std::exception &e) {
        session.Log().LogError(core::Format("反结账数据库保存失败[%s]！", std::string(e.what())));
        env.Prompt->longMessage(core::Format("反结账数据库保存失败[%s]！", services::CashierFailureText(e)) + "\r\n"
                                + money.Summary());
        return nullptr;
    }
}

} // namespace

bool TSaleScreenModel::RefuseUnfinishedReversal(const model::TPosOrder &order)
{
    if (order.OrderNo.empty())
        return false;
    try {
        const std::shared_ptr<services::IPOSOrderService> service = StoredOrders();
        if (!ReversalUnfinished(m_env, service.get(), order.OrderNo))
            return false;
    } catch (const std::exception &e) {
        // without a readable journal the order service decides on its own stored state
        m_env.Session->Log().LogWarn(
            core::Format("单据[%s]反结账记录读取失败：%s", order.OrderNo, std::string(e.what())));
        return false;
    }
    m_env.Prompt->message(core::Format(kUnfinishedReversal, order.OrderNo));
    if (&order != m_current.get())
        return true;
    if (m_env.Prompt->confirm("是否继续反结账？")) {
        ActUnPayment();
        return true;
    }
    // Not now: the stored order stays as it is and its reversal open, named at every login; only
    // the screen lets it go, so that the cashier can go on selling (it is opened again from the
    // transaction query).
    ReleaseCurrentOrder();
    return true;
}

void TSaleScreenModel::ActUnPayment()
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    services::ILogContext &log = session.Log();
    TFocusInputGuard focus(*this);
    // after the order's copy below is gone
    const TLargeOrderEndGuard largeOrder(*this);

    // 1.
    if (session.Memos().SaleFlags.CheckoutRunning.load())
        return;
    TReversalFlag flag(session.Memos().SaleFlags);
    if (RefuseInMode(kModeStockCheck | kModeReturn))
        return;
    // 2. An empty new order (what a refused transaction look-up leaves) is no order either.
    const model::TPosOrderDetailArray *lines = m_current ? m_current->PeekPosOrderDetailArray() : nullptr;
    const bool emptyNew = m_current && !OrderInState(*m_current, model::PosOrderStateCompleted())
                          && (!lines || lines->Count() == 0);
    if (!m_current || emptyNew) {
        prompt.message("请先使用【交易查询】定位已完成的单据，然后再操作【反结账】。");
        return;
    }
    std::unique_ptr<model::TPosOrder> copy = model::CloneOf(*m_current);
    model::TPosOrder &order = *copy;
    if (!OrderInState(order, model::PosOrderStateCompleted()))
        return;
    // 3.
    const auto shift = session.ActiveShift();
    const bool sameBook =
        shift
        && (order.SystemBookCode == shift->BookCode
            || session.TenantLists().Contains(config::tenantlist::CrossBookReverse, order.SystemBookCode));
    if (!shift || !sameBook || (order.BranchNum != shift->BranchNum && order.BranchNum != kHeadOfficeBranch)) {
        ShowTip(kNotThisShift);
        return;
    }
    // A reversal begun in a shift closed since, whose money may have gone back: it is finished
    // here, booked into the shift open now (the login names it for this key), never stranded.
    const bool earlierShift =
        order.ShiftTableBizDay != shift->ShiftTableBizday || order.ShiftTableNum != shift->ShiftTableNum;
    if (earlierShift && !ReversalBegunWithMoneyBack(m_env, order.OrderNo)) {
        ShowTip(kNotThisShift);
        return;
    }
    // 4.
    std::string authoriser;
    if (!params::CheckPrivilege("反结帐", authoriser, "查询"))
        return;
    const std::shared_ptr<services::IPOSOrderService> service = StoredOrders();
    if (!service) {
        prompt.message(std::string("IPOSOrderService") + kNotBuiltText);
        return;
    }
    const TReversePorts &ports = m_env.ReversePorts;
    // A reversal whose money went back in part is finished rather than checked again: its
    // refusals would leave the order completed with money returned.
    const bool continuing = ReversalUnfinished(m_env, service.get(), order.OrderNo);
    if (continuing) {
        log.LogInfo(core::Format("单据[%s]反结账未完成，继续反结账", order.OrderNo));
    } else {
        // 5.
        if (service->CheckByRefBill(order.SystemBookCode, order.BranchNum, order.OrderNo)) {
            ShowTip("该单据已退货，不允许反结账操作！");
            return;
        }
        if (ports.RemoteReadPosOrder) {
            const std::unique_ptr<model::TPosOrder> remote = ports.RemoteReadPosOrder(order);
            if (remote && OrderInState(*remote, model::PosOrderStateReversed())) {
                ShowTip("该单据已反结账，不允许反结账操作！");
                return;
            }
        }
        if (const model::TPayment *gift = FindPaymentBy(order, "礼品卡")) {
            if (ports.IsGiftCardUsable && !ports.IsGiftCardUsable(*gift)) {
                prompt.message("当前礼品卡已锁定，不允许反结账操作！");
                return;
            }
            if (ports.HasGiftCardConsumeRecords && !ports.HasGiftCardConsumeRecords(order)) {
                prompt.message("单据对应的礼品卡，未找到消费记录，不允许反结账操作！");
                return;
            }
        }
        if (FindPaymentBy(order, "抖音惠享卡")) {
            prompt.message("当前单据存在抖音惠享卡，不允许反结账操作！");
            return;
        }
        if (params::OrderHasPlatformCoupon(&order)) {
            const core::TDateTime now = session.Now();
            log.LogInfo("当前时间：" + core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now)
                        + ";单据时间"
                        + core::FormatDateTime("yyyy-mm-dd hh:nn:ss", order.OrderTime));
            if (core::MillisecondsBetween(now, order.OrderTime) >= 3600 * 1000LL) {
                ShowTip("该单据已超时无法反核销券，不允许退款！");
                return;
            }
        }
        if (params::OrderHasOnlinePayment(order)
            && session.TenantLists().Contains(config::tenantlist::NoOnlineReverse, order.SystemBookCode)) {
            ShowTip("该单据存在线上支付，不允许反结账操作！");
            return;
        }
        if (order.OrderPaymentMoney < -0.001) {
            ShowTip("该单据已退款，不允许反结账操作！");
            return;
        }
        if (const std::string coupon = NonRefundableMeituanCoupon(order); !coupon.empty()) {
            ShowTip(core::Format("美团：电子券[%s]不允许撤销！", coupon));
            return;
        }
    }
    // 6.
    if (!prompt.confirm("是否反结账当前订单？"))
        return;
    // 13, asked before any money moves: the card of an IC stored-value payment on the reader.
    if (FindPayment(order,
                    [](const model::TPayment &p) {
                        return p.PaymentPayBy == "储值卡" && p.PaymentAcctNO == "IC卡";
                    })
        && (!ports.CardReaderAnswers || !ports.CardReaderAnswers())) {
        prompt.message(kIcCardMissing);
        log.LogInfo(kIcCardMissing);
        return;
    }
    if (!m_env.Reverse) {
        prompt.message(std::string("IReverseChannels") + kNotBuiltText);
        return;
    }
    IReverseChannels &channels = *m_env.Reverse;

    // 7. The reversal as a whole refund.
    const auto saleParam = params::GetPosSaleParam();
    if (saleParam && saleParam->ReverseAsRefund && !continuing) {
        log.LogInfo(core::Format("操作反结账单据1:[%s]", order.OrderNo));
        std::unique_ptr<model::TPosOrder> refund = calc::coupons::MakeRefundOrder(order, nullptr);
        refund->OrderRefBillNo = order.OrderNo;
        int cardState = 0;
        const bool stored = channels.RunRefund(order, *refund, cardState);
        if (params::OrderHasPartnerStoredCardPayment(order) && ports.CancelQzqzCardConsumes) {
            try {
                ports.CancelQzqzCardConsumes(order);
            } catch (const std::exception &e) {
                log.LogError(std::string("反结账取消储值卡消费失败：") + e.what());
            }
        }
        if (stored) {
            const char *question = cardState > 1 ? "反结账成功，卡消费扣款失败，是否重新结账？"
                                                 : "反结账成功，是否重新结账？";
            if (prompt.confirm(question)) {
                ReopenStoredOrder(UpperReversedNumber(order.OrderNo), true);
            } else {
                ReleaseCurrentOrder();
                ShowTip("单据已反结账，继续开始新的交易。");
            }
        }
        log.LogInfo(kReverseDone);
        return;
    }

    // The points the sale earned as it was settled: a channel's step may rewrite the copy's (the
    // card debits' reversal leaves its own figure there), and the reversal takes back exactly what
    // the sale gave.
    const double earned = order.OrderPoint;

    // 8 to 14.
    TReversalMoney money(m_env, order);
    try {
        if (!money.Run())
            return;
    } catch (const std::exception &e) {
        // the journal could not be written or a channel raised: nothing further moves (the
        // cashier is told it in the till's words, and what went back, in the box for long texts)
        log.LogError(
            core::Format("反结账单据[%s]退款失败：%s", order.OrderNo, std::string(e.what())));
        prompt.longMessage(services::CashierFailureText(e) + "\r\n" + money.Summary());
        return;
    }

    // 15.
    model::TInvoiceChange change;
    change.ShiftTableNum = shift->ShiftTableNum;
    change.ShiftTableBizday = shift->ShiftTableBizday;
    change.SystemBookCode = shift->BookCode;
    change.BranchNum = shift->BranchNum;
    change.OrderNo = order.OrderNo;
    change.InvoiceChangeDate = session.Now();
    const auto user = session.ActiveUser();
    change.InvoiceChangeAuditor =
        !authoriser.empty() ? authoriser : (user ? user->AppUserName : std::string());
    change.InvoiceChangeMachine = ports.MachineId ? ports.MachineId() : session.TerminalId();
    change.InvoiceChangeMoney = order.OrderPaymentMoney;
    const bool openDrawer = params::AnyPaymentTypeControlsCashDrawer()
                                ? calc::HasCashDrawerPayment(order)
                                : calc::HasPaymentType(order, "现金");
    if (openDrawer && m_env.OpenCashDrawer)
        m_env.OpenCashDrawer();
    // 16.
    try {
        params::WriteRetailPosLog("反结账",
                                  0,
                                  calc::GetOrderItemsText(order),
                                  order.OrderPaymentMoney,
                                  order.OrderMemo,
                                  authoriser,
                                  order.OrderNo,
                                  0,
                                  0,
                                  0);
    } catch (const std::exception &e) {
        log.LogError(std::string("反结账日志保存失败：") + e.what());
    }
    if (earlierShift) {
        // its own shift was closed and uploaded: the reversal is booked into the open one
        const std::unique_ptr<model::TPosOrder> booked =
            BookReversalIntoTheOpenShift(m_env, *service, order, earned, money);
        if (!booked)
            return;
        try {
            ReversalJournalOf(m_env).Finish(order.OrderNo);
        } catch (const std::exception &e) {
            // the entry of an order whose refund is stored is finished by the next one that reads it
            log.LogError(core::Format("单据[%s]反结账日志删除失败：%s", order.OrderNo, std::string(e.what())));
        }
        StepsAfterTheRecord(m_env, order, earned, [&] {
            if (ports.StartPosOrderUpload)
                ports.StartPosOrderUpload(*booked);
        });
        prompt.message(core::Format("单据[%s]反结账已完成，退回金额[%.2f]元，%s", order.OrderNo, order.OrderPaymentMoney,
                                    params::BookedIntoOpenShiftText({shift->ShiftTableBizday, shift->ShiftTableNum})));
        ReleaseCurrentOrder();
        ShowTip("单据已反结账，继续开始新的交易。");
        log.LogInfo(kReverseDone);
        return;
    }
    std::unique_ptr<model::TPosOrder> reversed;
    order.OrderPoint = earned;
    try {
        reversed = service->AntiPay(&order, &change);
    } catch (const std::exception &e) {
        log.LogError(core::Format("反结账数据库保存失败[%s]！", std::string(e.what())));
        prompt.longMessage(core::Format("反结账数据库保存失败[%s]！", std::string(e.what())) + "\r\n"
                           + money.Summary());
        return;
    }
    try {
        ReversalJournalOf(m_env).Finish(order.OrderNo);
    } catch (const std::exception &e) {
        // the entry of an order stored reversed is finished by the next one that reads it
        log.LogError(core::Format("单据[%s]反结账日志删除失败：%s", order.OrderNo, std::string(e.what())));
    }
    // 17.
    const std::string number = order.OrderNo;
    StepsAfterTheRecord(m_env, order, earned, [&] {
        if (ports.StartAntiPosOrderUpload)
            ports.StartAntiPosOrderUpload(reversed ? *reversed : order);
    });
    // 18.
    order.SetOrderState(model::CopyState(*order.GetOrderState()));
    model::RemoveState(*order.GetOrderState(), model::PosOrderStateCompleted());
    model::AddState(*order.GetOrderState(), model::PosOrderStateReversed());
    // 19.
    const char *question = money.Refunded() ? "账单已取消，线上支付款项已退回，是否重新结账？"
                                            : "反结账成功，是否重新结账？";
    if (!prompt.confirm(question)) {
        ReleaseCurrentOrder();
        ShowTip("单据已反结账，继续开始新的交易。");
        log.LogInfo(kReverseDone);
        return;
    }
    log.LogInfo("反结账单据：" + number);
    std::unique_ptr<model::TPosOrder> again = service->Refresh(&order);
    if (!again) {
        ReleaseCurrentOrder();
        ShowTip("单据已反结账，继续开始新的交易。");
        log.LogInfo(kReverseDone);
        return;
    }
    again->OrderRefBillNo = again->OrderNo;
    again->OrderNo.clear();
    again->OrderPayNo.clear();
    again->OrderExternalNo.clear();
    if (!again->PeekPosOrderDetailArray())
        again->SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
    again->SetPaymentArray(std::make_unique<model::TPaymentArray>());
    CardUser.reset();
    Customer.reset();
    PendingDiscountCode.reset();
    OriginalOrder = nullptr;
    m_view.CardLabel.clear();
    m_current = std::move(again);
    model::TPosOrder &current = *m_current;
    if (session.TenantLists().Contains(config::tenantlist::ThirdPartyPayment, session.BookCode()))
        params::RemoveAllCouponLines(current);
    else
        params::RemoveItemlessLines(current);
    // The reversal gave the lines back their prices (a card's payment discount, a promotion);
    // the stored totals are still the settled sale's: the new sale's come from its lines.
    calc::RecalcPosOrder(current, true, 0);
    RefreshOrderView(&current);
    log.LogInfo("反结账PosOrder 读取会员："
                + core::MaskPaymentCode(current.OrderPrintedNum.empty()
                                            ? std::to_string(current.OrderCardUserNum)
                                            : current.OrderPrintedNum));
    ReadRecalledMember(current, false, true);
    log.LogInfo(kReverseDone);
}

} // namespace sale
