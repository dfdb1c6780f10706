#include "checkout/settle/SettleRecovery.h"

#include "checkout/partners/PartnerPayInputModel.h"

#include "checkout/ports/IBankTerminalDispatch.h"
#include "checkout/refund/RefundJournal.h"
#include "checkout/settle/TerminalCharges.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/sales.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/retail/ShiftTableFBDao.h"
#include "services/posorder.h"

#include <soci/soci.h>

#include <algorithm>
#include <cmath>

namespace checkout {

namespace fs = std::filesystem;

namespace {

bool IsCompleted(const model::TPosOrder &order)
{
    const model::TState *state = order.PeekOrderState();
    return state && model::StateContains(*state, model::PosOrderStateCompleted());
}

//! True when the order's shift was closed since (or is not stored at all).
bool ShiftClosedSince(localdb::TShopDBPool *pool, const model::TPosOrder &order)
{
    return localdb::ShiftClosedOrNotHeld(localdb::PoolOrDefault(pool), order.SystemBookCode, order.BranchNum,
                                         order.ShiftTableBizDay, order.ShiftTableNum);
}

std::string TrimmedText(const std::string &text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

//! True when the stored order is the journaled sale itself (stored under another number):
//! the external number alone does not tell, as it is only the second of the sale and two
//! random letters.
bool IsSameSale(const model::TPosOrder &journaled, const model::TPosOrder &stored)
{
    auto lineCount = [](const model::TPosOrder &order) {
        const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
        return lines ? lines->Count() : 0;
    };
    constexpr double kSecond = 1.0 / 86400;
    return TrimmedText(journaled.OrderMachine) == TrimmedText(stored.OrderMachine)
           && journaled.ShiftTableNum == stored.ShiftTableNum
           && journaled.ShiftTableBizDay == stored.ShiftTableBizDay
           && journaled.OrderMemo == stored.OrderMemo
           && std::fabs(journaled.OrderPaymentMoney - stored.OrderPaymentMoney) < 0.005
           && std::fabs(journaled.OrderDate.Value() - stored.OrderDate.Value()) < kSecond
           && lineCount(journaled) == lineCount(stored);
}

//! The recovery's terminal when the till has none joined to it: a charged sale can still be
//! completed, but nothing can be voided.
class TRecoveryWithoutTerminal final : public IBankTerminalDispatch
{
public:
    params::TTerminalAnswer RunOrder(model::TPosOrder &, int, const std::string &, params::ITerminalRunHook *) override
    {
        params::TTerminalAnswer answer;
        answer.Message = "本机没有可用的银行卡终端";
        return answer;
    }
};

} // namespace

SettleRecovery::SettleRecovery(const SettleJournal &journal,
                               services::IPOSOrderService &orders,
                               localdb::TShopDBPool *pool)
    : m_journal(journal)
    , m_orders(orders)
    , m_pool(pool)
{}

std::unique_ptr<model::TPosOrder> SettleRecovery::FindStoredCompleted(const SettleJournalEntry &entry)
{
    std::unique_ptr<model::TPosOrder> stored = m_orders.Read(entry.OrderNo);
    if (stored && IsCompleted(*stored))
        return stored;
    if (!entry.ExternalNo.empty() && entry.Order) {
        std::unique_ptr<model::TPosOrderArray> found =
            m_orders.FindByExternalNo(entry.Order->SystemBookCode, entry.Order->BranchNum, entry.ExternalNo);
        if (found)
            for (int i = 0; i < found->Count(); ++i) {
                const model::TPosOrder &candidate = *found->GetItems(i);
                if (candidate.OrderNo == entry.OrderNo || !IsCompleted(candidate))
                    continue;
                std::unique_ptr<model::TPosOrder> other = m_orders.Read(candidate.OrderNo);
                if (other && IsSameSale(*entry.Order, *other))
                    return other;
            }
    }
    return nullptr;
}

bool SettleRecovery::CommitJournaled(SettleJournalEntry &entry, RecoveryReport &report, bool markFailed)
{
    try {
        if (FindStoredCompleted(entry))
            return true;
        model::TPosOrder &order = *entry.Order;
        if (ShiftClosedSince(m_pool, order)) {
            order.OrderFlag = true;
            order.OrderSynchFlag = false;
        }
        m_orders.DoPayment(&order);
        core::LogInfo(core::Format("单据[%s]结账已恢复保存", entry.OrderNo));
        report.Committed.push_back(entry.OrderNo);
        return true;
    } catch (const std::exception &e) {
        // stored completed after all? then it stays an intent to be finished
        try {
            if (FindStoredCompleted(entry))
                return true;
        } catch (...) {
        }
        core::LogError(core::Format("单据[%s]结账恢复失败：%s", entry.OrderNo, e.what()));
        entry.Error = SettleFailureReason(e);
        if (markFailed)
            entry.Stage = JournalStage::Failed;
        try {
            m_journal.Write(entry);
        } catch (const std::exception &writeError) {
            core::LogError(std::string("结账日志写入失败：") + writeError.what());
        }
        report.Failed.push_back(entry.OrderNo);
        return false;
    }
}

RecoveryReport SettleRecovery::RetryTakenPayments(SettlementParts parts,
                                                  const std::function<void(const std::string &orderNo)> &stored)
{
    RecoveryReport report;
    SettlementCommit commit(parts);
    for (const fs::path &file : m_journal.Files()) {
        SettleJournalEntry entry;
        try {
            entry = SettleJournal::Read(file);
        } catch (const std::exception &) {
            continue; // left to the start-up's recovery, which puts it aside
        }
        // only a commit that failed after the money was taken; a settle under way is not touched
        if (entry.Stage != JournalStage::Intent || !entry.MoneyTaken)
            continue;
        if (!CommitJournaled(entry, report, false))
            continue; // kept for the next idle moment, the next sale or the next start
        std::unique_ptr<model::TPosOrder> saved;
        try {
            saved = FindStoredCompleted(entry);
        } catch (const std::exception &e) {
            core::LogError(core::Format("单据[%s]读取失败：%s", entry.OrderNo, e.what()));
        }
        if (!saved)
            continue;
        const std::string storedNo = saved->OrderNo;
        entry.MoneyTaken = false;
        SettleRequest request;
        request.StoreChangeToWallet = entry.StoreChangeToWallet;
        commit.FinishStored(entry, std::move(saved), request);
        core::LogInfo(core::Format("单据[%s]支付后补结账完成", storedNo));
        report.Finished.push_back(storedNo);
        if (stored)
            stored(entry.OrderNo);
    }
    return report;
}

RecoveryReport SettleRecovery::RunPhaseA()
{
    RecoveryReport report;
    try {
        report.UnknownTerminalCalls = MarkPendingTerminalCallsUnknown(m_pool);
    } catch (const std::exception &e) {
        core::LogError(std::string("银联支付日志恢复失败：") + e.what());
    }
    for (const fs::path &temporary : m_journal.TemporaryFiles()) {
        std::error_code error;
        if (fs::remove(temporary, error))
            ++report.TemporaryFilesDeleted;
    }
    for (const fs::path &file : m_journal.Files()) {
        SettleJournalEntry entry;
        try {
            entry = SettleJournal::Read(file);
        } catch (const std::exception &e) {
            core::LogError(core::Format("结账日志[%s]无法读取，已移到bad：%s", file.filename().string(), e.what()));
            try {
                report.Bad.push_back(m_journal.MoveTo(file, "bad"));
            } catch (const std::exception &moveError) {
                core::LogError(std::string("结账日志移动失败：") + moveError.what());
            }
            continue;
        }
        if (entry.Stage != JournalStage::Intent)
            continue;
        CommitJournaled(entry, report, true);
    }
    return report;
}

RecoveryReport SettleRecovery::RunPhaseB(SettlementParts parts)
{
    RecoveryReport report = RunPhaseA();
    core::IPrompt &prompt = parts.Prompt;
    SettlementCommit commit(parts);
    // the files phase A put aside are named to the cashier once each
    report.Bad.clear();
    std::error_code error;
    std::vector<fs::path> unnamed;
    for (fs::directory_iterator it(m_journal.SubFolder("bad"), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() != ".named")
            unnamed.push_back(it->path());
    std::sort(unnamed.begin(), unnamed.end());
    for (const fs::path &bad : unnamed) {
        prompt.message(core::Format("结账日志[%s]无法读取，已移到[%s]，请联系管理员核对。", bad.filename().string(),
                                    bad.parent_path().string()));
        std::error_code renameError;
        fs::rename(bad, bad.string() + ".named", renameError);
        report.Bad.push_back(bad);
    }
    for (const fs::path &file : m_journal.Files()) {
        SettleJournalEntry entry;
        try {
            entry = SettleJournal::Read(file);
        } catch (const std::exception &e) {
            // unreadable since phase A ran: moved and named the same way
            const fs::path moved = m_journal.MoveTo(file, "bad");
            core::LogError(core::Format("结账日志[%s]无法读取，已移到bad：%s", file.filename().string(), e.what()));
            prompt.message(core::Format("结账日志[%s]无法读取，已移到[%s]，请联系管理员核对。", moved.filename().string(),
                                        moved.parent_path().string()));
            std::error_code renameError;
            fs::rename(moved, moved.string() + ".named", renameError);
            report.Bad.push_back(moved);
            continue;
        }
        if (entry.Stage == JournalStage::Failed) {
            const model::TPosOrder &order = *entry.Order;
            core::LogError(core::Format("[单据结账失败]单据号：%s，金额：%.2f，原因：%s", entry.OrderNo,
                                        order.OrderPaymentMoney, entry.Error));
            prompt.message(core::Format("[单据结账失败]原因：%s", entry.Error));
            m_journal.MoveTo(file, "failed");
            report.Failed.push_back(entry.OrderNo);
            continue;
        }
        if (entry.Stage == JournalStage::Terminal) {
            FinishTerminal(file, entry, parts, report);
            continue;
        }
        if (entry.Stage == JournalStage::Partner) {
            ResolvePartnerCharges(file, entry, prompt, report);
            continue;
        }
        std::unique_ptr<model::TPosOrder> stored;
        try {
            stored = FindStoredCompleted(entry);
        } catch (const std::exception &e) {
            core::LogError(core::Format("单据[%s]读取失败：%s", entry.OrderNo, e.what()));
            continue;
        }
        if (!stored)
            continue; // phase A could not commit it and kept it as it was
        stored->OrderRePrintFlag = true;
        // the number the sale is stored under (the journal's, unless a clash renumbered it)
        const std::string storedNo = stored->OrderNo;
        SettleRequest request;
        request.StoreChangeToWallet = entry.StoreChangeToWallet;
        commit.FinishStored(entry, std::move(stored), request);
        prompt.message(core::Format("单据[%s]已调整为已收款。", storedNo));
        report.Finished.push_back(storedNo);
    }
    if (!m_refundsByTheirRoad)
        ResolveRefunds(prompt, report);
    return report;
}

namespace {

void TellRefund(core::IPrompt *prompt, const std::string &text)
{
    if (prompt)
        prompt->message(text);
    else
        core::LogWarn(text);
}

//! A refund whose refund order was stored before the till stopped: the steps after its save are
//! finished by the refund's own road; the cashier is told whether they were (`prompt` null: only
//! logged, the one resolve's message naming the refund, finished or still open).
bool FinishStoredRefund(const RefundJournalEntry &refund,
                        const std::function<bool(const RefundJournalEntry &entry)> &finish,
                        core::IPrompt *prompt)
{
    bool finished = false;
    if (finish) {
        try {
            finished = finish(refund);
        } catch (const std::exception &e) {
            core::LogError(core::Format("原单[%s]退款后续处理失败：%s", refund.OriginalOrderNo, e.what()));
        }
    }
    TellRefund(prompt, core::Format(finished ? "原单[%s]的退款单[%s]已保存，退款后续处理已完成。"
                                             : "原单[%s]的退款单[%s]已保存，退款后续处理未完成，请核对。",
                                    refund.OriginalOrderNo, refund.RefundOrderNo));
    return finished;
}

//! Channel refunds whose money may have moved (sent and cut short, or never answered): asked
//! under their own numbers before anything else touches them, and every one the read-back does
//! not settle is named to the cashier with its number and amount. Whether a step's money may
//! have moved or was given back after it (false: the refund moved nothing).
//! A step's read-back: under its refund number at the payment service, a 触联 terminal's by its
//! refund order's number in the terminal's log, a partner programme's from its pay log by the
//! order reference the refund went under; a step no peer can show is unknown.
struct TRefundReadBacks
{
    const TRefundReadBack &Online;
    const TTerminalRefundReadBack &Terminal;
    const TPartnerRefundReadBack &Partner;
};

services::TPeerOutcome OfHeld(services::EHeld held, const RefundChannelStep &step, const char *notHeld)
{
    switch (held) {
    case services::EHeld::Held:
        return services::TPeerOutcome::Done({step.RefundNo, std::fabs(step.Amount), {}});
    case services::EHeld::NotHeld:
        return services::TPeerOutcome::Refused(notHeld);
    case services::EHeld::CannotTell:
        break;
    }
    return services::TPeerOutcome::Unknown("退款结果未知");
}

services::TPeerOutcome ReadBackRefundStep(const RefundChannelStep &step, const TRefundReadBacks &readBacks)
{
    const TRefundReadBack &readBack = readBacks.Online;
    const TTerminalRefundReadBack &terminalReadBack = readBacks.Terminal;
    if (const std::optional<PartnerProgramme> programme = PartnerProgrammeOf(step)) {
        if (!readBacks.Partner || step.RefundNo.empty())
            return services::TPeerOutcome::Unknown("退款无法回查");
        return OfHeld(readBacks.Partner(*programme, step.RefundNo), step, "第三方未退款");
    }
    if (step.Channel == kChulianRefundChannel) {
        if (!terminalReadBack || step.RefundNo.empty())
            return services::TPeerOutcome::Unknown("退款无法回查");
        return OfHeld(terminalReadBack(step.RefundNo), step, "终端未退款");
    }
    if (readBack && !step.RefundNo.empty() && !step.PayNo.empty())
        return readBack(step.PayNo, step.RefundNo);
    return services::TPeerOutcome::Unknown("退款无法回查");
}

//! `prompt` tells the cashier what the read-back found; `byTheOneMessage`: the one resolve's
//! message names every step left open (with its number, amount and time), so only a step found
//! not refunded, which that message does not name, is told of here.
bool ReadBackRefundSteps(RefundJournalEntry &refund,
                         const RefundJournal &refunds,
                         const TRefundReadBacks &readBacks,
                         core::IPrompt *prompt,
                         bool byTheOneMessage)
{
    const TTerminalRefundReadBack &terminalReadBack = readBacks.Terminal;
    bool changed = false;
    bool open = false;
    for (RefundChannelStep &step : refund.Channels) {
        if (!RefundStepMayHaveMoved(step)) {
            open = open || step.Stage == params::TMoneyStage::Done;
            continue;
        }
        // a manager's finding (the closing by hand) answers for a read-back that cannot tell (a
        // 触联 refund's slip takes it inside its own read-back): the step goes as that answer
        // takes it, and what is left of the refund is kept as his note; a step its own peer
        // settled is no part of it
        // (the finding of this step and of no other)
        const services::TStandInStep asked(RefundStepKey(step));
        const bool findingToAnswer = services::TStandInAnswer::Answering();
        const services::TPeerOutcome seen = services::WithStandIn(ReadBackRefundStep(step, readBacks));
        const bool byTheFinding = findingToAnswer && !services::TStandInAnswer::Answering();
        // a 触联 refund read from the terminal's log is met once: by its slip's question, or as
        // the one resolve's line while it stays open; never also in a message of its own (only
        // logged). Any other step still open (unknown, or refunded with its refund order not
        // stored) is met as its line of the one message.
        const bool bySlip = step.Channel == kChulianRefundChannel && terminalReadBack;
        core::IPrompt *tell = bySlip ? nullptr : prompt;
        core::IPrompt *tellOpen = byTheOneMessage ? nullptr : tell;
        if (seen.IsUnknown()) {
            TellRefund(tellOpen, UnknownRefundText(step, refund.OriginalOrderNo));
            open = true;
            continue;
        }
        const bool refunded = seen.IsDone();
        if (byTheFinding && !refunded && !RefundStepReadBackByItself(step)) {
            // no call reads this step back, and its peer answers no proof of an earlier refund:
            // "not given back" is a person's word alone, which may be wrong. The step stays open
            // for the refund opened again, which puts it to the cashier against the peer's own
            // records before anything is sent (the peer refuses a second refund of the order)
            const std::string found =
                core::Format("%s退款[%s]金额[%.2f]元已按[资金未发生]核实，系统无法向对方确认：请在【交易查询】中打开原单"
                             "再次【退货】，核对对方记录后完成。",
                             step.Tender, step.RefundNo.empty() ? refund.OriginalOrderNo : step.RefundNo,
                             std::fabs(step.Amount));
            core::LogWarn(core::Format("原单[%s]%s", refund.OriginalOrderNo, found));
            refund.CompletedNote += (refund.CompletedNote.empty() ? "" : "；") + found;
            open = true;
            continue;
        }
        // not booked: nothing moved, and the number is kept for the next opening
        const params::TMoneyStage stage = refunded ? params::TMoneyStage::Done : params::TMoneyStage::Refused;
        changed = changed || step.Stage != stage;
        step.Stage = stage;
        open = open || refunded;
        core::LogInfo(core::Format("原单[%s]%s退款[%s]回查%s", refund.OriginalOrderNo, step.Tender, step.RefundNo,
                                   std::string(refunded ? "已退款" : "未退款")));
        // a refund given back is finished from the original, the number the transaction query opens
        const std::string found =
            refunded ? core::Format("原单[%s]的%s退款[%s]金额[%.2f]元已退回顾客，退款单未保存，请在【交易查询】中打开原单"
                                    "再次【退货】完成（不会重复退款）。",
                                    refund.OriginalOrderNo, step.Tender, step.RefundNo, std::fabs(step.Amount))
                     : core::Format("%s退款[%s]金额[%.2f]元未退款，再次打开原单退款时将重新退款。", step.Tender,
                                    step.RefundNo, std::fabs(step.Amount));
        TellRefund(refunded ? tellOpen : tell, found);
        if (byTheFinding)
            refund.CompletedNote += (refund.CompletedNote.empty() ? "" : "；") + found;
    }
    if (changed) {
        try {
            refunds.Write(refund);
        } catch (const std::exception &e) {
            // the step stays as it was in the journal: the next resolve reads it back again
            core::LogError(core::Format("原单[%s]退款日志写入失败：%s", refund.OriginalOrderNo, e.what()));
            return true;
        }
    }
    return open;
}

} // namespace

void SettleRecovery::ResolveRefunds(core::IPrompt &prompt, RecoveryReport &report)
{
    const RefundJournal refunds(m_journal.Folder().parent_path());
    for (const RefundJournalEntry &refund : refunds.SavedEntries())
        (FinishStoredRefund(refund, m_finishRefund, &prompt) ? report.FinishedRefunds : report.SavedRefunds)
            .push_back(refund.OriginalOrderNo);
    // a refund journal file that cannot be read may hold a refund that moved money: named at
    // every login until someone looks at it
    for (const fs::path &bad : refunds.UnreadableFiles())
        prompt.message(core::Format("退款日志[%s]无法读取，请联系管理员核对。", bad.filename().string()));
    const TTerminalRefundReadBack noTerminal;
    const TPartnerRefundReadBack noPartner;
    for (RefundJournalEntry &refund : refunds.Entries())
        if (!refund.Saved)
            (void)ReadBackRefundSteps(refund, refunds, {m_readBackRefund, noTerminal, noPartner}, &prompt, false);
}

params::TMoneyResolver RefundResolver(std::function<core::IPrompt *()> prompt,
                                      std::function<bool(const RefundJournalEntry &entry)> finish,
                                      TRefundReadBack readBack,
                                      TTerminalRefundReadBack terminalReadBack,
                                      TPartnerRefundReadBack partnerReadBack)
{
    return [prompt = std::move(prompt), finish = std::move(finish), readBack = std::move(readBack),
            terminalReadBack = std::move(terminalReadBack),
            partnerReadBack = std::move(partnerReadBack)](params::TMoneyEntry &entry,
                                                             const params::TMoneyJournal &journal) {
        const RefundJournal refunds(journal.Folder().parent_path());
        RefundJournalEntry refund = RefundJournal::FromMoneyEntry(entry);
        core::IPrompt *shown = prompt ? prompt() : nullptr;
        // the money went back before the stop and the refund order is stored: finishing its last
        // steps completes the refund; the one resolve's message names it, completed or still open
        if (refund.Saved)
            return FinishStoredRefund(refund, finish, nullptr) ? params::TMoneyResolution::Completed
                                                               : params::TMoneyResolution::Pending;
        // nothing went back (nothing sent, or every step certainly refused): the original is as
        // it was, and a new refund of it starts from its checks
        const bool open =
            ReadBackRefundSteps(refund, refunds, {readBack, terminalReadBack, partnerReadBack}, shown, true);
        // the entry as its steps now leave it (each step as read back, a manager's note of what his
        // finding left to do): what a finding's check puts back into the journal is that entry, so a
        // step the peer proved given back is named given back, never as a result still to learn
        params::TMoneyEntry now = RefundJournal::ToMoneyEntry(refund);
        entry.Records = std::move(now.Records);
        entry.Stage = now.Stage;
        entry.Amount = now.Amount;
        entry.Details = std::move(now.Details);
        return open ? params::TMoneyResolution::Pending : params::TMoneyResolution::Done;
    };
}

params::TMoneyRoad RefundsRoad(fs::path programDir)
{
    params::TMoneyRoad road;
    road.Resolve = [programDir] {
        const RefundJournal refunds(programDir);
        for (const std::string &originalNo : refunds.AdoptOlderFiles()) {
            try {
                params::TMoneyEntry entry = params::TMoneyJournal::Read(refunds.FileOf(originalNo));
                (void)params::ResolveMoneyOp(entry, refunds.Journal());
            } catch (const std::exception &e) {
                core::LogError(core::Format("原单[%s]退款日志无法读取：%s", originalNo, e.what()));
            }
        }
    };
    road.Open = [programDir] { return OpenRefunds(RefundJournal(programDir)); };
    return road;
}

void SettleRecovery::FinishTerminal(const fs::path &file,
                                    SettleJournalEntry &entry,
                                    SettlementParts &parts,
                                    RecoveryReport &report)
{
    core::IPrompt &prompt = parts.Prompt;
    try {
        if (FindStoredCompleted(entry)) {
            // settled after all: the charge belongs to the stored sale
            m_journal.RemoveFile(file);
            return;
        }
        if (entry.ChargedLines.empty() && entry.UnansweredLines.empty()) {
            // every call sent was refused: nothing was charged
            core::LogWarn(core::Format("单据[%s]银行卡未扣款，结账未完成，已删除结账日志", entry.OrderNo));
            m_journal.RemoveFile(file);
            return;
        }
    } catch (const std::exception &e) {
        core::LogError(core::Format("单据[%s]读取失败：%s", entry.OrderNo, e.what()));
        return;
    }
    TRecoveryWithoutTerminal absent;
    IBankTerminalDispatch &terminal = m_terminal ? *m_terminal : absent;
    model::TPosOrder &order = *entry.Order;
    if (!entry.UnansweredLines.empty()) {
        // a call the till never heard the end of may have charged the card: the slip decides
        // before the sale is settled, charged again or dropped
        TerminalJournal journal(m_journal, entry.OrderNo, entry.TerminalPayType, entry.PreSaved);
        SlipAnswer answer = SlipAnswer::Later;
        try {
            answer = AskUnansweredLines(prompt, order, entry.OrderNo, journal, m_pool);
        } catch (const std::exception &e) {
            core::LogError(core::Format("单据[%s]结账日志写入失败：%s", entry.OrderNo, e.what()));
        }
        if (answer == SlipAnswer::Later) {
            report.UnknownCharges.push_back(entry.OrderNo);
            return;
        }
        entry.ChargedLines = journal.Charged();
        entry.UnansweredLines.clear();
        if (entry.ChargedLines.empty()) {
            m_journal.RemoveFile(file);
            if (entry.PreSaved)
                if (std::unique_ptr<model::TPosOrder> stored = m_orders.Read(entry.OrderNo))
                    VoidPreSavedOrder(m_orders, *stored, entry.OrderNo);
            core::LogInfo(core::Format("单据[%s]银行卡未扣款，结账未完成，已删除结账日志", entry.OrderNo));
            prompt.message(core::Format("单据[%s]银行卡未扣款，未结账。", entry.OrderNo));
            return;
        }
    }
    const int choice = prompt.confirmThreeAnswers(core::Format(
        "单据[%s]银行卡已扣款[%.2f]元，尚未结账。\r\n按【确定】完成结账，按【取消】稍后处理，按【-】撤销银行卡交易。",
        entry.OrderNo, entry.ChargedMoney()));
    if (choice == 1) {
        if (HasUnchargedLines(order, entry.ChargedLines)) {
            // the rest of the sale's card lines is charged first, under the same journal
            TerminalJournal journal(m_journal, entry.OrderNo, entry.TerminalPayType, entry.PreSaved);
            const params::TTerminalAnswer answer = terminal.RunOrder(order, 2, entry.TerminalPayType, &journal);
            if (answer.Unknown()) {
                core::LogError(core::Format("单据[%s]银行卡交易结果未知：%s", entry.OrderNo, answer.Message));
                prompt.message(core::Format("单据[%s]银行卡交易结果未知，请核对终端签购单，重新登录后处理。", entry.OrderNo));
                report.UnknownCharges.push_back(entry.OrderNo);
                return;
            }
            if (!answer.Paid()) {
                prompt.message(core::Format("银行卡支付失败[%s]", answer.Message));
                return;
            }
        }
        SettleRequest request;
        request.StoreChangeToWallet = entry.StoreChangeToWallet;
        const CommitResult result = SettlementCommit(parts).Run(order, request);
        if (result.Status == CommitStatus::Settled || result.Status == CommitStatus::SettledWithWarning) {
            prompt.message(core::Format("单据[%s]已调整为已收款。", result.Saved->OrderNo));
            report.Finished.push_back(result.Saved->OrderNo);
        } else if (result.Status != CommitStatus::Reversed) {
            report.Failed.push_back(entry.OrderNo);
        }
        return;
    }
    if (choice != 3)
        return;
    const params::TTerminalAnswer voided =
        VoidChargedLines(terminal, order, entry.TerminalPayType, TracesOf(entry.ChargedLines));
    if (!voided.Paid()) {
        // the lines voided are off the entry; the others stay for the next answer
        TerminalJournal journal(m_journal, entry.OrderNo, entry.TerminalPayType, entry.PreSaved);
        try {
            journal.Write(order);
        } catch (const std::exception &e) {
            core::LogError(std::string("结账日志写入失败：") + e.what());
        }
        core::LogError(core::Format("单据[%s]银行卡撤销失败：%s", entry.OrderNo, voided.Message));
        prompt.message(core::Format("银行卡撤销失败[%s]，请在终端处理后重新登录再撤销", voided.Message));
        return;
    }
    m_journal.RemoveFile(file);
    if (entry.PreSaved)
        if (std::unique_ptr<model::TPosOrder> stored = m_orders.Read(entry.OrderNo))
            VoidPreSavedOrder(m_orders, *stored, entry.OrderNo);
    core::LogInfo(core::Format("单据[%s]银行卡交易已撤销", entry.OrderNo));
    prompt.message(core::Format("单据[%s]银行卡交易已撤销，未结账。", entry.OrderNo));
    report.Voided.push_back(entry.OrderNo);
}

} // namespace checkout

namespace checkout {

void SettleRecovery::ResolvePartnerCharges(const fs::path &file,
                                           SettleJournalEntry &entry,
                                           core::IPrompt &prompt,
                                           RecoveryReport &report)
{
    // a charge whose answer never came is read back by its programme's pay log first
    const PartnerReadBack read = ReadBackOpenCharges(entry, m_readPartnerPayLog);
    if (!read.Taken.empty() || !read.Dropped.empty()) {
        try {
            if (entry.PartnerCharges.empty())
                m_journal.RemoveFile(file);
            else
                m_journal.Write(entry);
        } catch (const std::exception &e) {
            // the file keeps the charges as they were: read back again at the next login
            core::LogError(core::Format("结账日志[%s]无法写入：%s", file.filename().string(), e.what()));
        }
    }
    for (const JournalPartnerCharge &charge : read.Dropped) {
        core::LogInfo(core::Format("单据[%s]的%s[%.2f]支付查询确认为未扣款，已取消。", entry.OrderNo, charge.Tender,
                                   charge.Amount));
        prompt.message(core::Format("单据[%s]的%s[%.2f]未扣款，已取消。", entry.OrderNo, charge.Tender, charge.Amount));
    }
    if (entry.PartnerCharges.empty())
        return;
    // the money is with the partner and the order is not settled: the file stays, the order's
    // next checkout puts the taken tenders back and its cancel refunds them
    for (const JournalPartnerCharge &charge : entry.PartnerCharges) {
        if (!charge.MayHaveMoved())
            prompt.message(core::Format("单据[%s]的%s[%.2f]已扣款但未结账，再次结账时自动带回，取消结账时退款。",
                                        entry.OrderNo, charge.Tender, charge.Amount));
        else if (PartnerKindOfTender(charge.Tender) == PartnerPayKind::DouyinCard)
            prompt.message(core::Format("单据[%s]的%s[%.2f]支付结果未知，请核实后再操作！", entry.OrderNo,
                                        charge.Tender, charge.Amount));
        else
            prompt.message(core::Format("单据[%s]的%s[%.2f]支付结果未知，暂无法查询，下次登录时再次查询，请勿重复收款！",
                                        entry.OrderNo, charge.Tender, charge.Amount));
    }
    report.PartnerHeld.push_back(entry.OrderNo);
}

std::vector<params::TOpenMoneyOp> OpenSettlements(const SettleJournal &journal)
{
    std::vector<params::TOpenMoneyOp> open;
    for (const fs::path &file : journal.Files()) {
        SettleJournalEntry entry;
        try {
            entry = SettleJournal::Read(file);
        } catch (const std::exception &) {
            continue; // put aside and named by phase B
        }
        params::TOpenMoneyOp op;
        op.DocumentNum = entry.OrderNo;
        op.Time = entry.Time;
        op.LastError = entry.Error;
        switch (entry.Stage) {
        case JournalStage::Terminal: {
            double money = entry.ChargedMoney();
            for (const JournalUnansweredLine &line : entry.UnansweredLines)
                money += line.Amount;
            op.KindText = entry.UnansweredLines.empty() ? "银行卡已扣款未结账" : "银行卡交易结果未知";
            op.Stage = entry.UnansweredLines.empty() ? params::TMoneyStage::Done : params::TMoneyStage::Unknown;
            op.Money = money;
            break;
        }
        case JournalStage::Partner: {
            double money = 0;
            bool unknown = false;
            bool inFlight = false;
            for (const JournalPartnerCharge &charge : entry.PartnerCharges) {
                money += charge.Amount;
                unknown = unknown || charge.Unknown;
                inFlight = inFlight || charge.InFlight;
                // a programme without a pay log is read back by nobody but the cashier
                if (charge.MayHaveMoved() && PartnerKindOfTender(charge.Tender) == PartnerPayKind::DouyinCard)
                    op.ReadBackByItself = false;
            }
            op.KindText = unknown || inFlight ? "第三方支付结果未知" : "第三方支付已扣款未结账";
            op.Stage = inFlight  ? params::TMoneyStage::InFlight
                       : unknown ? params::TMoneyStage::Unknown
                                 : params::TMoneyStage::Done;
            op.Money = money;
            break;
        }
        case JournalStage::Intent:
            // a settle under way is the sale screen's own; only one whose customer paid is open
            if (!entry.MoneyTaken)
                continue;
            op.KindText = "已收款未结账";
            op.Stage = params::TMoneyStage::Done;
            op.Money = entry.Order ? std::optional<double>(entry.Order->OrderPaymentMoney) : std::nullopt;
            break;
        case JournalStage::Failed:
            continue; // shown with its reason and put aside by phase B
        }
        open.push_back(std::move(op));
    }
    return open;
}

std::vector<params::TOpenMoneyOp> OpenRefunds(const RefundJournal &refunds)
{
    // the refunds' entries are named by the money journal itself
    std::vector<params::TOpenMoneyOp> open;
    for (const fs::path &bad : refunds.UnreadableFiles()) {
        params::TOpenMoneyOp op;
        op.KindText = "退款日志无法读取";
        op.DocumentNum = bad.filename().string();
        op.Stage = params::TMoneyStage::Unknown;
        open.push_back(std::move(op));
    }
    return open;
}

} // namespace checkout
