#include "checkout/settle/TerminalCharges.h"

#include "checkout/ports/IBankTerminalDispatch.h"
#include "checkout/refund/ChulianRefundInputModel.h"
#include "checkout/refund/RefundJournal.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "localdb/AutoCommit.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/payments/AllinpayLogFBDao.h"
#include "localdb/payments/LocalPaymentService.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "params/members/CardOpResolvers.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "services/posorder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>

namespace checkout {

namespace {

std::string TerminalJournalTime()
{
    const core::TDateTime now = params::HasSession() ? params::Session().Now() : core::Now();
    return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
}

bool OrderHoldsTrace(const model::TPosOrder &order, const std::string &traceNo)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i)
        if (payments->GetItems(i)->PaymentBillNo == traceNo)
            return true;
    return false;
}

} // namespace

TerminalJournal::TerminalJournal(const SettleJournal &journal, std::string journalNo, std::string payType, bool preSaved)
    : m_journal(journal)
    , m_journalNo(std::move(journalNo))
    , m_payType(std::move(payType))
    , m_preSaved(preSaved)
{
    const auto file = m_journal.FileOf(m_journalNo);
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return;
    try {
        SettleJournalEntry earlier = SettleJournal::Read(file);
        if (earlier.Stage == JournalStage::Terminal) {
            m_charged = earlier.ChargedLines;
            m_unanswered = earlier.UnansweredLines;
            m_preSaved = m_preSaved || earlier.PreSaved;
        }
    } catch (const std::exception &e) {
        core::LogError(core::Format("结账日志[%s]无法读取：%s", m_journalNo, e.what()));
    }
}

void TerminalJournal::BeforeFirstCall(const model::TPosOrder &order)
{
    Write(order);
}

void TerminalJournal::CallStarting(const model::TPosOrder &order, const params::TTerminalLine &line)
{
    std::erase_if(m_unanswered, [&](const JournalUnansweredLine &u) { return u.PaymentIndex == line.PaymentIndex; });
    m_unanswered.push_back({line.PaymentIndex, line.Tender, line.Amount, line.LogId});
    Write(order);
}

void TerminalJournal::CallRefused(const model::TPosOrder &order, const params::TTerminalLine &line)
{
    LineUncharged(order, line.PaymentIndex);
}

void TerminalJournal::LineUncharged(const model::TPosOrder &order, int paymentIndex)
{
    std::erase_if(m_unanswered, [&](const JournalUnansweredLine &u) { return u.PaymentIndex == paymentIndex; });
    Write(order);
}

void TerminalJournal::LineCharged(const model::TPosOrder &order, const params::TTerminalLine &line)
{
    std::erase_if(m_unanswered, [&](const JournalUnansweredLine &u) { return u.PaymentIndex == line.PaymentIndex; });
    if (!line.TraceNo.empty() && std::none_of(m_charged.begin(), m_charged.end(),
                                              [&](const JournalChargedLine &c) { return c.TraceNo == line.TraceNo; }))
        m_charged.push_back({line.Tender, line.Amount, line.TraceNo});
    Write(order);
}

void TerminalJournal::Write(const model::TPosOrder &order)
{
    m_charged.erase(std::remove_if(m_charged.begin(), m_charged.end(),
                                   [&](const JournalChargedLine &c) { return !OrderHoldsTrace(order, c.TraceNo); }),
                    m_charged.end());
    SettleJournalEntry entry;
    entry.Stage = JournalStage::Terminal;
    entry.OrderNo = m_journalNo;
    entry.ExternalNo = order.OrderExternalNo;
    entry.ShiftNum = order.ShiftTableNum;
    entry.BizDay = order.ShiftTableBizDay;
    entry.Time = TerminalJournalTime();
    entry.TerminalPayType = m_payType;
    entry.ChargedLines = m_charged;
    entry.UnansweredLines = m_unanswered;
    entry.PreSaved = m_preSaved;
    entry.Order = model::CloneOf(order);
    // the CCB terminal saw the number with a letter; the sale keeps its own
    entry.Order->OrderNo = m_journalNo;
    m_journal.Write(entry);
}

void TerminalJournal::Remove()
{
    m_journal.Remove(m_journalNo);
    m_charged.clear();
    m_unanswered.clear();
}

SlipAnswer AskUnansweredLines(core::IPrompt &prompt,
                              model::TPosOrder &order,
                              const std::string &orderNo,
                              TerminalJournal &journal,
                              localdb::TShopDBPool *pool)
{
    model::TPaymentArray *payments = order.GetPaymentArray();
    while (!journal.Unanswered().empty()) {
        const JournalUnansweredLine line = journal.Unanswered().front();
        const int choice = prompt.confirmThreeAnswers(core::Format(
            "单据[%s]银行卡交易结果未知[%.2f]元，未结账。\r\n请核对终端签购单：已扣款按【确定】录入签购单流水号，"
            "未扣款按【-】，按【取消】稍后处理。",
            orderNo, line.Amount));
        if (choice == 3) {
            journal.LineUncharged(order, line.PaymentIndex);
            core::LogInfo(core::Format("单据[%s]银行卡交易结果未知[%.2f]，收银员按签购单确认未扣款", orderNo, line.Amount));
            try {
                MarkTerminalLogUnchargedByCashier(line.LogId, pool);
            } catch (const std::exception &e) {
                core::LogError(core::Format("银联支付日志[%s]更新失败：%s", line.LogId, e.what()));
            }
            continue;
        }
        if (choice != 1)
            return SlipAnswer::Later;
        const std::optional<std::string> typed =
            prompt.inputNumberString(core::Format("请输入签购单流水号[%.2f]", line.Amount), "", true);
        const std::string traceNo = typed ? std::string(core::TrimControl(*typed)) : std::string();
        if (traceNo.empty())
            return SlipAnswer::Later;
        if (line.PaymentIndex < 0 || line.PaymentIndex >= payments->Count())
            return SlipAnswer::Later; // the journal does not fit its order: left for the administrator
        payments->GetItems(line.PaymentIndex)->PaymentBillNo = traceNo;
        journal.LineCharged(order, {line.PaymentIndex, line.Tender, line.Amount, traceNo, line.LogId});
        try {
            MarkTerminalLogByCashier(line.LogId, traceNo, pool);
        } catch (const std::exception &e) {
            // the charge stands on the line and in the journal; the row keeps its answer
            core::LogError(core::Format("银联支付日志[%s]更新失败：%s", line.LogId, e.what()));
        }
    }
    return SlipAnswer::Resolved;
}

std::set<std::string> TerminalJournal::ChargedTraces() const
{
    return TracesOf(m_charged);
}

std::set<std::string> TracesOf(const std::vector<JournalChargedLine> &lines)
{
    std::set<std::string> traces;
    for (const JournalChargedLine &line : lines)
        if (!line.TraceNo.empty())
            traces.insert(line.TraceNo);
    return traces;
}

params::TTerminalAnswer VoidChargedLines(IBankTerminalDispatch &terminal,
                                         model::TPosOrder &order,
                                         const std::string &payType,
                                         const std::set<std::string> &traces)
{
    params::TTerminalAnswer answer;
    answer.Outcome = services::TPeerOutcome::Done({});
    model::TPaymentArray *payments = order.PeekPaymentArray();
    if (!payments || traces.empty())
        return answer;
    // the void runs on a copy that holds only this sale's trace numbers: a line paid by the
    // terminal before this settle (a deposit's amount form) is not this sale's to void
    std::unique_ptr<model::TPosOrder> copy = model::CloneOf(order);
    model::TPaymentArray &copied = *copy->GetPaymentArray();
    bool any = false;
    for (int i = 0; i < copied.Count(); ++i) {
        model::TPayment &payment = *copied.GetItems(i);
        if (traces.count(payment.PaymentBillNo))
            any = true;
        else
            payment.PaymentBillNo.clear();
    }
    if (!any)
        return answer;
    answer = terminal.RunOrder(*copy, 3, payType, nullptr);
    bool left = false;
    for (int i = 0; i < payments->Count() && i < copied.Count(); ++i) {
        model::TPayment &payment = *payments->GetItems(i);
        if (!traces.count(payment.PaymentBillNo))
            continue;
        if (copied.GetItems(i)->PaymentBillNo.empty())
            payment.PaymentBillNo.clear();
        else
            left = true;
    }
    if (answer.Paid() && left) {
        // a line the run left charged is not voided, whatever the run said
        answer.Outcome = services::TPeerOutcome::Refused("");
        if (answer.Message.empty())
            answer.Message = "银行卡撤销未完成";
    }
    return answer;
}

bool HasUnchargedLines(const model::TPosOrder &order, const std::vector<JournalChargedLine> &charged)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &payment = *payments->GetItems(i);
        if (payment.PaymentBillNo.empty()
            && std::any_of(charged.begin(), charged.end(),
                           [&](const JournalChargedLine &c) { return c.Tender == payment.PaymentPayBy; }))
            return true;
    }
    return false;
}

namespace {

//! Marks the log row (by id) "CASHIER" with what the cashier read on the slip (`traceNo`,
//! empty: nothing charged) and sends it up again; false when there is no such row.
bool MarkTerminalLogFromSlip(const std::string &logId, const std::string &traceNo, localdb::TShopDBPool *pool)
{
    localdb::TShopDBPool &shop = localdb::PoolOrDefault(pool);
    soci::session &connection = shop.GetConnection();
    std::unique_ptr<model::TAllinpayLog> log =
        localdb::CoAllinpayLogDao::Create(connection, localdb::TShopDBPool::GetDBType())->Read(logId);
    localdb::FinishAutoStatement(connection, true);
    if (!log)
        return false;
    log->RejCode = "CASHIER";
    log->PosTraceNumber = traceNo;
    if (traceNo.empty())
        log->RejCodeExplain = "收银员核对签购单：未扣款";
    log->SynchFlag = false;
    localdb::TLocalPaymentService(&shop).UpdateAllinpayLog(log.get());
    return true;
}

} // namespace

void MarkTerminalLogByCashier(const std::string &logId, const std::string &traceNo, localdb::TShopDBPool *pool)
{
    if (logId.empty()) {
        core::LogError(core::Format("银行卡交易结果未知，收银员录入流水号[%s]，无交易日志", traceNo));
        return;
    }
    if (!MarkTerminalLogFromSlip(logId, traceNo, pool)) {
        core::LogError(core::Format("银联支付日志[%s]不存在，收银员录入流水号[%s]", logId, traceNo));
        return;
    }
    core::LogInfo(core::Format("银联支付日志[%s]收银员按签购单录入流水号[%s]", logId, traceNo));
}

void MarkTerminalLogUnchargedByCashier(const std::string &logId, localdb::TShopDBPool *pool)
{
    if (logId.empty())
        return;
    if (!MarkTerminalLogFromSlip(logId, "", pool)) {
        // the till stopped before the row was stored: nothing was sent
        core::LogWarn(core::Format("银联支付日志[%s]不存在，收银员确认未扣款", logId));
        return;
    }
    core::LogInfo(core::Format("银联支付日志[%s]收银员按签购单确认未扣款", logId));
}

int MarkPendingTerminalCallsUnknown(localdb::TShopDBPool *pool)
{
    localdb::TShopDBPool &shop = localdb::PoolOrDefault(pool);
    localdb::TLocalPaymentService payments(&shop);
    std::unique_ptr<model::TAllinpayLogArray> pending =
        payments.FindPendingAllinpayLogs(shop.Settings().TenantCode, shop.Settings().BranchNum);
    int marked = 0;
    for (int i = 0; pending && i < pending->Count(); ++i) {
        model::TAllinpayLog &log = *pending->GetItems(i);
        log.RejCode = "UNKNOWN";
        log.RejCodeExplain = "交易结果未知，请核对终端签购单";
        log.SynchFlag = false;
        payments.UpdateAllinpayLog(&log);
        core::LogWarn(core::Format("银联支付日志[%s]交易结果未知[%s][%.2f]", log.AllinpayLogId, log.Memo,
                                   log.TransAmount));
        ++marked;
    }
    return marked;
}

namespace {

//! The log ids of the terminal calls the settlement journal holds with their sales.
std::set<std::string> JournaledTerminalCalls(const SettleJournal &journal)
{
    std::set<std::string> journaled;
    for (const std::filesystem::path &file : journal.Files()) {
        try {
            for (const JournalUnansweredLine &line : SettleJournal::Read(file).UnansweredLines)
                journaled.insert(line.LogId);
        } catch (const std::exception &) {
            // put aside and named by the settlement's own road
        }
    }
    return journaled;
}

//! The log ids of the terminal calls of the card operations the money journal holds open: each
//! is read back, and its slip asked, by its operation's resolver.
std::set<std::string> OpenCardOpTerminalCalls(const std::filesystem::path &programDir)
{
    std::set<std::string> calls;
    const params::TMoneyJournal journal(programDir);
    for (const std::filesystem::path &file : journal.Files()) {
        try {
            const params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            if (params::MayHaveMoved(entry.Stage) && entry.Peer == params::cardpeer::kTerminal)
                for (std::string &id : params::TerminalCallsOf(entry))
                    calls.insert(std::move(id));
        } catch (const std::exception &) {
            // put aside and named by the journal's own resolve
        }
    }
    return calls;
}

//! The terminal calls of unknown outcome of the last days that no journaled settle and no open
//! card operation holds: the calls made outside a sale (a refund's, an older till's deposit's)
//! and a sale's whose journal is gone.
std::vector<std::unique_ptr<model::TAllinpayLog>> UnknownCallsOutsideASettle(localdb::TShopDBPool &shop,
                                                            core::TDateTime today,
                                                            const std::filesystem::path &programDir)
{
    localdb::TLocalPaymentService payments(&shop);
    std::set<std::string> journaled;
    if (!programDir.empty()) {
        journaled = JournaledTerminalCalls(SettleJournal(programDir));
        journaled.merge(OpenCardOpTerminalCalls(programDir));
    }
    const std::string &book = shop.Settings().TenantCode;
    const int branch = shop.Settings().BranchNum;
    std::vector<std::unique_ptr<model::TAllinpayLog>> calls;
    std::unique_ptr<model::TAllinpayLogArray> found[] = {payments.FindPendingAllinpayLogs(book, branch),
                                                         payments.FindUnknownAllinpayLogs(book, branch)};
    for (const auto &rows : found)
        for (int i = 0; rows && i < rows->Count(); ++i) {
            const model::TAllinpayLog &log = *rows->GetItems(i);
            if (today - log.Transdate > kUnknownTerminalCallNamedDays || journaled.count(log.AllinpayLogId))
                continue;
            calls.push_back(model::CloneOf(log));
        }
    return calls;
}

std::string CallNumber(const model::TAllinpayLog &log)
{
    return log.Memo.empty() ? log.AllinpayLogId : log.Memo;
}

//! The cashier reads each call of unknown outcome from the terminal's slip: charged (its trace
//! number goes on the log row), uncharged, or later (left as it is, named again). A card
//! operation's calls carry no number of it: `number` names them (with the money they move),
//! else each call its own.
void AskUnknownCallsBySlip(core::IPrompt &prompt,
                           localdb::TShopDBPool &shop,
                           const std::vector<std::unique_ptr<model::TAllinpayLog>> &calls,
                           const std::string &number = {})
{
    for (const auto &call : calls) {
        const model::TAllinpayLog &log = *call;
        const int choice = prompt.confirmThreeAnswers(core::Format(
            "单据[%s]银行卡交易结果未知[%.2f]元。\r\n请核对终端签购单：已扣款按【确定】录入签购单流水号，"
            "未扣款按【-】，按【取消】稍后处理。",
            number.empty() ? CallNumber(log) : number, number.empty() ? log.TransAmount : std::fabs(log.TransAmount)));
        try {
            if (choice == 3) {
                MarkTerminalLogUnchargedByCashier(log.AllinpayLogId, &shop);
                continue;
            }
            if (choice != 1)
                continue;
            const std::optional<std::string> typed =
                prompt.inputNumberString(core::Format("请输入签购单流水号[%.2f]", log.TransAmount), "", true);
            const std::string traceNo = typed ? std::string(core::TrimControl(*typed)) : std::string();
            if (!traceNo.empty())
                MarkTerminalLogByCashier(log.AllinpayLogId, traceNo, &shop);
        } catch (const std::exception &e) {
            // the row keeps its answer and is named again
            core::LogError(core::Format("银联支付日志[%s]更新失败：%s", log.AllinpayLogId, e.what()));
        }
    }
}

} // namespace

namespace {

//! The refund numbers of the 触联 refunds the refund journal names as open: the terminal's call
//! of one is that refund step, named by the refunds with its refund number and amount.
std::set<std::string> OpenTerminalRefunds(const std::filesystem::path &programDir)
{
    std::set<std::string> numbers;
    if (programDir.empty())
        return numbers;
    for (const RefundJournalEntry &refund : RefundJournal(programDir).Entries())
        if (!refund.Saved)
            for (const RefundChannelStep &step : refund.Channels)
                if (step.Channel == kChulianRefundChannel && !step.RefundNo.empty()
                    && (step.Stage == params::TMoneyStage::Done || RefundStepMayHaveMoved(step)))
                    numbers.insert(step.RefundNo);
    return numbers;
}

} // namespace

namespace {

bool OfAnOpenTerminalRefund(const model::TAllinpayLog &log, const std::set<std::string> &refunds)
{
    return log.TransType == ChulianRefundInputModel::kRefundKind && refunds.count(log.Memo) > 0;
}

} // namespace

params::TMoneyRoad AllinpayLogRoad(std::function<localdb::TShopDBPool *()> pool,
                                   std::function<core::TDateTime()> now,
                                   std::filesystem::path programDir,
                                   std::function<core::IPrompt *()> prompt)
{
    const auto today = [now] { return now ? now() : core::Now(); };
    params::TMoneyRoad road;
    road.Resolve = [pool, today, programDir, prompt = std::move(prompt)] {
        localdb::TShopDBPool &shop = localdb::PoolOrDefault(pool ? pool() : nullptr);
        MarkPendingTerminalCallsUnknown(&shop);
        core::IPrompt *cashier = prompt ? prompt() : nullptr;
        if (!cashier)
            return;
        // the call of an open 触联 refund is the refund's own: its read-back asks its slip, once
        std::vector<std::unique_ptr<model::TAllinpayLog>> calls = UnknownCallsOutsideASettle(shop, today(), programDir);
        const std::set<std::string> refunds = OpenTerminalRefunds(programDir);
        std::erase_if(calls, [&refunds](const auto &call) { return OfAnOpenTerminalRefund(*call, refunds); });
        AskUnknownCallsBySlip(*cashier, shop, calls);
    };
    road.Open = [pool, today, programDir = std::move(programDir)] {
        std::vector<params::TOpenMoneyOp> open;
        localdb::TShopDBPool &shop = localdb::PoolOrDefault(pool ? pool() : nullptr);
        // the slip question still settles such a call; the list names it once, as the refund
        const std::set<std::string> refunds = OpenTerminalRefunds(programDir);
        for (const auto &call : UnknownCallsOutsideASettle(shop, today(), programDir)) {
            const model::TAllinpayLog &log = *call;
            if (OfAnOpenTerminalRefund(log, refunds))
                continue;
            params::TOpenMoneyOp op;
            op.Kind = params::moneyroad::kAllinpay;
            op.KindText = "银行卡交易";
            op.DocumentNum = CallNumber(log);
            op.Stage = params::TMoneyStage::Unknown;
            op.Money = log.TransAmount;
            op.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", log.Transdate);
            op.LastError = log.RejCodeExplain;
            open.push_back(std::move(op));
        }
        return open;
    };
    return road;
}

services::EHeld TerminalRefundHeld(localdb::TShopDBPool *pool, const std::string &refundOrderNo, int refundKind)
{
    if (refundOrderNo.empty())
        return services::EHeld::CannotTell;
    try {
        localdb::TShopDBPool &shop = localdb::PoolOrDefault(pool);
        const std::unique_ptr<model::TAllinpayLogArray> rows = localdb::TLocalPaymentService(&shop).FindAllinpayLogsOf(
            shop.Settings().TenantCode, shop.Settings().BranchNum, refundOrderNo);
        // no row proves nothing: the till may have stopped before it, and a terminal pay type that
        // is an online channel refunds without one
        bool read = false;
        bool unsure = false;
        bool held = false;
        for (int i = 0; rows && i < rows->Count(); ++i) {
            const model::TAllinpayLog &row = *rows->GetItems(i);
            if (row.TransType != refundKind)
                continue;
            // a call a manager found refunded (the closing by hand) has no trace number to read
            if (row.RejCode == kFoundByHandRejCode)
                held = true;
            else if (row.RejCode != "CASHIER")
                unsure = true;
            else if (!std::string(core::TrimControl(row.PosTraceNumber)).empty())
                held = true;
            else
                read = true;
        }
        if (held)
            return services::EHeld::Held;
        return read && !unsure ? services::EHeld::NotHeld : services::EHeld::CannotTell;
    } catch (const std::exception &e) {
        core::LogError(core::Format("退款单[%s]终端交易日志无法读取：%s", refundOrderNo, e.what()));
        return services::EHeld::CannotTell;
    }
}

namespace {

//! The calls of the refund order's refund (kind `refundKind`) whose answer never came.
std::vector<std::unique_ptr<model::TAllinpayLog>> UnansweredRefundCalls(localdb::TShopDBPool &shop,
                                                                        const std::string &refundOrderNo,
                                                                        int refundKind)
{
    std::vector<std::unique_ptr<model::TAllinpayLog>> unanswered;
    const std::unique_ptr<model::TAllinpayLogArray> rows = localdb::TLocalPaymentService(&shop).FindAllinpayLogsOf(
        shop.Settings().TenantCode, shop.Settings().BranchNum, refundOrderNo);
    for (int i = 0; rows && i < rows->Count(); ++i) {
        const model::TAllinpayLog &row = *rows->GetItems(i);
        if (row.TransType == refundKind && (row.RejCode == "PENDING" || row.RejCode == "UNKNOWN"))
            unanswered.push_back(model::CloneOf(row));
    }
    return unanswered;
}

//! A manager's finding (the closing by hand) in place of a slip that cannot tell: the refund's
//! calls still unanswered are answered as he found, as the slip's answer marks them (refunded:
//! marked by a person without a trace number; not refunded: as the slip's "未扣款"), so the
//! terminal's log names none of them again.
//! `unanswered`: those calls as just read (none: read here).
services::EHeld TakeFindingOnRefundCalls(localdb::TShopDBPool *pool,
                                         const std::string &refundOrderNo,
                                         int refundKind,
                                         const std::vector<std::unique_ptr<model::TAllinpayLog>> *unanswered = nullptr)
{
    const services::EHeld found = services::TStandInAnswer::For(services::EHeld::CannotTell);
    if (found == services::EHeld::CannotTell)
        return found;
    try {
        localdb::TShopDBPool &shop = localdb::PoolOrDefault(pool);
        std::vector<std::unique_ptr<model::TAllinpayLog>> read;
        if (!unanswered) {
            read = UnansweredRefundCalls(shop, refundOrderNo, refundKind);
            unanswered = &read;
        }
        for (const auto &call : *unanswered) {
            if (found == services::EHeld::NotHeld) {
                MarkTerminalLogUnchargedByCashier(call->AllinpayLogId, &shop);
                continue;
            }
            call->RejCode = kFoundByHandRejCode;
            call->RejCodeExplain = "人工核实：资金已发生";
            call->SynchFlag = false;
            localdb::TLocalPaymentService(&shop).UpdateAllinpayLog(call.get());
            core::LogInfo(core::Format("银联支付日志[%s]按人工核实结果记为已退款", call->AllinpayLogId));
        }
    } catch (const std::exception &e) {
        // the finding answers the refund; its calls stay named by the terminal's log
        core::LogError(core::Format("退款单[%s]终端交易日志更新失败：%s", refundOrderNo, e.what()));
    }
    return found;
}

} // namespace

services::EHeld TerminalRefundHeldBySlip(localdb::TShopDBPool *pool,
                                         const std::string &refundOrderNo,
                                         int refundKind,
                                         core::IPrompt *prompt)
{
    const services::EHeld held = TerminalRefundHeld(pool, refundOrderNo, refundKind);
    if (held != services::EHeld::CannotTell || refundOrderNo.empty())
        return held;
    if (!prompt)
        return TakeFindingOnRefundCalls(pool, refundOrderNo, refundKind);
    try {
        localdb::TShopDBPool &shop = localdb::PoolOrDefault(pool);
        const std::vector<std::unique_ptr<model::TAllinpayLog>> unanswered =
            UnansweredRefundCalls(shop, refundOrderNo, refundKind);
        if (unanswered.empty())
            return TakeFindingOnRefundCalls(pool, refundOrderNo, refundKind, &unanswered);
        AskUnknownCallsBySlip(*prompt, shop, unanswered);
    } catch (const std::exception &e) {
        core::LogError(core::Format("退款单[%s]终端交易日志无法读取：%s", refundOrderNo, e.what()));
        return held;
    }
    // the question named the refund with its number and amount: the one resolve's message does
    // not name it again, whatever the answer
    params::AskedOfTheCashier(params::moneykind::kRefund, refundOrderNo);
    const services::EHeld read = TerminalRefundHeld(pool, refundOrderNo, refundKind);
    return read == services::EHeld::CannotTell ? TakeFindingOnRefundCalls(pool, refundOrderNo, refundKind) : read;
}

namespace {

//! The rows of the log ids that the log holds.
std::vector<std::unique_ptr<model::TAllinpayLog>> RowsOfCalls(localdb::TShopDBPool &shop,
                                                              const std::vector<std::string> &logIds)
{
    std::vector<std::unique_ptr<model::TAllinpayLog>> rows;
    soci::session &connection = shop.GetConnection();
    const auto dao = localdb::CoAllinpayLogDao::Create(connection, localdb::TShopDBPool::GetDBType());
    for (const std::string &id : logIds)
        if (std::unique_ptr<model::TAllinpayLog> row = dao->Read(id))
            rows.push_back(std::move(row));
    localdb::FinishAutoStatement(connection, true);
    return rows;
}

bool Unanswered(const model::TAllinpayLog &row)
{
    return row.RejCode == "PENDING" || row.RejCode == "UNKNOWN";
}

} // namespace

services::EHeld TerminalCallsHeld(localdb::TShopDBPool *pool, const std::vector<std::string> &logIds,
                                  std::string &traceNo)
{
    traceNo.clear();
    try {
        const std::vector<std::unique_ptr<model::TAllinpayLog>> rows = RowsOfCalls(localdb::PoolOrDefault(pool), logIds);
        // no row proves nothing the till can stand on: the operation stays open and named
        bool unsure = rows.empty();
        for (const auto &row : rows) {
            const std::string trace(core::TrimControl(row->PosTraceNumber));
            const bool charged = (row->RejCode == "CASHIER" || row->RejCode == "00") && !trace.empty();
            if (charged) {
                traceNo = trace;
                return services::EHeld::Held;
            }
            // an answer that proves nothing: unanswered, a success without its trace number, or
            // the answer of another request; any other code is the terminal's decline
            if (Unanswered(*row) || row->RejCode == "00" || row->RejCode == "tarvik")
                unsure = true;
        }
        return unsure ? services::EHeld::CannotTell : services::EHeld::NotHeld;
    } catch (const std::exception &e) {
        core::LogError(std::string("银行卡终端交易日志无法读取：") + e.what());
        return services::EHeld::CannotTell;
    }
}

services::EHeld CardOpTerminalPaymentHeldBySlip(localdb::TShopDBPool *pool,
                                                params::TMoneyEntry &entry,
                                                core::IPrompt *prompt,
                                                std::string &why)
{
    const std::vector<std::string> calls = params::TerminalCallsOf(entry);
    std::string traceNo;
    services::EHeld held = TerminalCallsHeld(pool, calls, traceNo);
    if (held == services::EHeld::CannotTell && prompt) {
        try {
            localdb::TShopDBPool &shop = localdb::PoolOrDefault(pool);
            std::vector<std::unique_ptr<model::TAllinpayLog>> unanswered = RowsOfCalls(shop, calls);
            std::erase_if(unanswered, [](const auto &row) { return !Unanswered(*row); });
            if (!unanswered.empty()) {
                AskUnknownCallsBySlip(*prompt, shop, unanswered, entry.DocumentNum);
                // the question named the operation with its number and amount: the one resolve's
                // message does not name it again, whatever the answer
                params::AskedOfTheCashier(entry.Kind, entry.DocumentNum);
                held = TerminalCallsHeld(pool, calls, traceNo);
            }
        } catch (const std::exception &e) {
            core::LogError(core::Format("[%s][%s]银行卡终端交易日志无法读取：%s", entry.Kind, entry.DocumentNum, e.what()));
        }
    }
    if (held == services::EHeld::Held)
        entry.PaymentRef = traceNo;
    else if (held == services::EHeld::CannotTell)
        why = calls.empty() ? "无终端交易记录，请核对终端签购单" : "请核对终端签购单";
    return held;
}

void VoidPreSavedOrder(services::IPOSOrderService &orders, model::TPosOrder &order, const std::string &orderNo)
{
    if (model::TPaymentArray *payments = order.PeekPaymentArray())
        payments->Clear();
    if (params::HasSession())
        if (auto user = params::Session().ActiveUser())
            order.OrderPayee = user->AppUserName;
    order.OrderMemo = "银行卡支付失败，系统自动取消";
    try {
        orders.DoVoid(&order);
        params::WriteRetailPosLog("整单取消", 0, "", order.OrderTotalMoney, "银行卡付款失败，系统自动取消", "", orderNo, 0,
                                  0, 0);
    } catch (const std::exception &e) {
        core::LogError(std::string("银行卡付款失败，单据作废失败：") + e.what());
    }
}

} // namespace checkout
