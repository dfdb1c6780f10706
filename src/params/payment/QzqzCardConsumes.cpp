#include "params/payment/QzqzCardConsumes.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "model/runtime/CloneOf.h"
#include "params/money/HandFindingEffects.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <memory>
#include <optional>

namespace params {

namespace {

using services::rpc::TQzqzConsume;

constexpr int kQzqzCardUser = -2;

//! Why a payment held by a manager's finding is not stored paid yet.
constexpr const char *kQzqzHeldByFinding = "经人工核实Zinnow卡已扣款，待Zinnow卡支付记录可查询后完成";
//! Why a payment a manager found not taken is not yet given up.
constexpr const char *kQzqzNotTakenByFinding = "已按[资金未发生]核实，待Zinnow卡支付记录可查询确认未扣款后关闭";
constexpr int kQzqzAttempts = 3;

enum class QzqzCall { Pay, Refund };

//! What one tender asks of the chain, and the lines its attempts log.
struct QzqzJob
{
    QzqzCall Call = QzqzCall::Pay;
    TQzqzConsume Consume;
    //! A refund met during settlement (its own retry texts).
    bool SaleRefund = false;
};

//! The chain paid, and the tender could not be stored after it: the run ends there.
class EQzqzTenderNotStored : public core::Exception
{
public:
    using core::Exception::Exception;
};

std::string QzqzClassOf(const std::exception &e)
{
    const auto *own = dynamic_cast<const core::Exception *>(&e);
    return own ? own->ClassName() : "Exception";
}

std::string QzqzSaleMan()
{
    const auto user = Session().ActiveUser();
    return user ? user->AppUserName : std::string();
}

TQzqzConsume QzqzConsumeOf(const model::TPayment &tender, core::TDateTime payTime)
{
    TQzqzConsume consume;
    consume.BranchNum = Session().BranchNum();
    consume.Id = tender.PaymentBillNo;
    consume.PosOrderNo = tender.OrderNo;
    consume.PayTime = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", payTime);
    consume.SaleMan = QzqzSaleMan();
    consume.SystemBookCode = tender.SystemBookCode;
    consume.ShiftBizDay = tender.ShiftTableBizday;
    consume.UseMoney = std::fabs(tender.PaymentMoney);
    consume.PaymentLogId = tender.PaymentTransactionNo;
    return consume;
}

std::unique_ptr<TQzqzConsume> QzqzSend(const QzqzCardPorts &ports, const QzqzJob &job)
{
    const std::string &book = job.Consume.SystemBookCode;
    return job.Call == QzqzCall::Pay ? ports.Gift.QzqzCommonPay(book, job.Consume)
                                     : ports.Gift.QzqzCommonRefund(book, job.Consume);
}

bool QzqzDone(const std::unique_ptr<TQzqzConsume> &answer)
{
    return answer && answer->PayState == 1;
}

//! The chain's own record of the tender. A payment is looked up among payments, a refund among
//! refunds: asking for refunds only would never find a payment whose answer was lost, and
//! the payment would be taken a second time.
std::unique_ptr<TQzqzConsume> QzqzPayLog(const QzqzCardPorts &ports, const QzqzJob &job)
{
    return ports.Gift.QzqzReadPayLog(job.Consume.SystemBookCode, job.Consume.PosOrderNo,
                                     job.Call == QzqzCall::Refund);
}

//! Whether the chain holds the payment of the job's order, read from its pay log: held when it
//! holds it done with the tender's money (`found` then takes its record); not held when it
//! answers no payment of the order (or one not done); a record of another order or amount
//! proves nothing, and a read that fails cannot tell. A manager's finding may stand in for a read
//! that cannot tell: held then comes without the chain's record (`found` stays null), and the
//! tender can only be stored paid once the pay log gives that record (its log id, the balance).
services::EHeld QzqzPaymentHeld(const QzqzCardPorts &ports, const QzqzJob &job,
                                std::unique_ptr<TQzqzConsume> &found, std::string *why = nullptr)
{
    found.reset();
    return services::ReadBack(
        [&]() -> std::optional<bool> {
            auto log = QzqzPayLog(ports, job);
            if (!log || log->PayState != 1)
                return false;
            if (!log->PosOrderNo.empty() && log->PosOrderNo != job.Consume.PosOrderNo)
                return std::nullopt;
            if (std::fabs(log->UseMoney - job.Consume.UseMoney) > 0.005)
                return std::nullopt;
            found = std::move(log);
            return true;
        },
        why);
}

void QzqzWait(const QzqzCardPorts &ports)
{
    auto due = std::make_shared<bool>(false);
    const auto timer = ports.Scheduler.After(kQzqzRetryDelay, [due] { *due = true; });
    ports.RunUntil([due] { return *due; });
    ports.Scheduler.Cancel(timer);
}

//! The chain's answer once it booked a refund; null when three attempts did not get there.
std::unique_ptr<TQzqzConsume> QzqzRun(const QzqzCardPorts &ports, const QzqzJob &job)
{
    if (ports.AskIssuerFirst) {
        try {
            auto booked = QzqzPayLog(ports, job);
            if (QzqzDone(booked))
                return booked;
        } catch (const std::exception &e) {
            core::LogError(std::string("Zinnow卡支付查询失败：") + e.what());
        }
    }
    try {
        auto answer = QzqzSend(ports, job);
        if (!QzqzDone(answer))
            throw core::Exception("Zinnow卡 支付结果未知");
        return answer;
    } catch (const std::exception &e) {
        core::LogError("Zinnow卡远程保存失败" + QzqzClassOf(e) + ":" + e.what());
    }
    const char *retry = job.SaleRefund ? "开始第[%d]次卡消费退款远程保存" : "开始第[%d]次卡消费远程保存";
    const char *failed = job.SaleRefund ? "第[%d]次卡消费退款远程保存失败：" : "第[%d]次卡消费远程保存失败：";
    for (int attempt = 2; attempt <= kQzqzAttempts; ++attempt) {
        QzqzWait(ports);
        try {
            auto booked = QzqzPayLog(ports, job);
            if (QzqzDone(booked))
                return booked;
            core::LogInfo(core::Format(retry, attempt));
            auto answer = QzqzSend(ports, job);
            if (!QzqzDone(answer))
                throw core::Exception("Zinnow卡 支付结果未知");
            return answer;
        } catch (const std::exception &e) {
            core::LogError(core::Format(failed, attempt) + e.what());
        }
    }
    return nullptr;
}

//! The paid tender takes the chain's answer and is stored again where it lives: by the sale's
//! own run while its shift is the active one, always by the login's read-back (the stored
//! tender is the till's record that the card paid, whatever shift it belongs to).
void QzqzFillPaid(const QzqzCardPorts &ports, model::TPayment &tender, const TQzqzConsume &answer, bool storeAlways)
{
    tender.PaymentMachine = ports.MachineId;
    tender.PaymentPaid = answer.UseMoney;
    tender.PaymentBalance = 0;
    tender.PaymentTransactionNo = answer.PaymentLogId;
    tender.PaymentCardBalance = answer.Balance - answer.UseMoney;
    const auto shift = Session().ActiveShift();
    if (storeAlways
        || (shift && shift->ShiftTableBizday == tender.ShiftTableBizday && shift->ShiftTableNum == tender.ShiftTableNum))
        ports.Orders.UpdatePayment(&tender);
    if (!tender.OrderNo.empty() && ports.UpdateRemotePayment) {
        try {
            ports.UpdateRemotePayment(tender);
        } catch (const std::exception &e) {
            core::LogWarn(std::string("更新支付明细失败：") + e.what());
        }
    }
}

//! The number a chain-card payment goes out under: the sale's, which the chain keeps it by.
std::string QzqzPaymentNumber(const model::TPayment &tender)
{
    return tender.OrderNo.empty() ? tender.PaymentNo : tender.OrderNo;
}

//! One chain-card payment of a sale on the money journal: its entry in flight under the sale's
//! number before the first byte; each failed attempt read back in the chain's pay log before
//! anything is sent again (held: paid; proven not held: sent again under the same number, at
//! most three times in all; cannot tell: unknown, the entry kept and never sent again unread).
class QzqzPayment
{
public:
    QzqzPayment(const QzqzCardPorts &ports, model::TPayment &tender, QzqzJob job)
        : m_ports(ports)
        , m_tender(tender)
        , m_job(std::move(job))
    {}

    QzqzConsumeOutcome Run()
    {
        if (const std::optional<services::TPeerOutcome> earlier = EarlierOpen())
            return Told(*earlier);
        if (m_ports.AskIssuerFirst && !m_open) {
            // a repeat after the till stopped half way, from an older run without an entry
            std::unique_ptr<TQzqzConsume> found;
            if (QzqzPaymentHeld(m_ports, m_job, found) == services::EHeld::Held)
                return Told(Held(found));
        }
        if (!OpenEntry())
            return Told(services::TPeerOutcome::Refused("Zinnow卡支付日志无法写入，未扣款"));
        std::string reason;
        for (int attempt = 1; attempt <= kQzqzAttempts; ++attempt) {
            if (attempt > 1) {
                // the chain is given its time before its pay log is asked
                QzqzWait(m_ports);
                if (const std::optional<services::TPeerOutcome> read = ReadBackBeforeAnyResend(reason))
                    return Told(*read);
                core::LogInfo(core::Format("开始第[%d]次卡消费远程保存", attempt));
            }
            try {
                auto answer = QzqzSend(m_ports, m_job);
                if (QzqzDone(answer))
                    return Told(Paid(*answer));
                // the chain answered no record of the payment: its refusal, or a booking behind
                // a code; its pay log tells which
                throw core::Exception("Zinnow卡 支付结果未知");
            } catch (const EQzqzTenderNotStored &) {
                throw;
            } catch (const std::exception &e) {
                reason = e.what();
                if (attempt == 1)
                    core::LogError("Zinnow卡远程保存失败" + QzqzClassOf(e) + ":" + e.what());
                else
                    core::LogError(core::Format("第[%d]次卡消费远程保存失败：", attempt) + e.what());
            }
        }
        // the last refusal is believed only once the pay log proves nothing was taken
        if (const std::optional<services::TPeerOutcome> read = ReadBackBeforeAnyResend(reason))
            return Told(*read);
        Close();
        return Told(services::TPeerOutcome::Refused(reason));
    }

private:
    //! The pay log asked after a failed attempt: held, paid; cannot tell, unknown (nothing is sent
    //! again unread); proven not held, nullopt.
    std::optional<services::TPeerOutcome> ReadBackBeforeAnyResend(const std::string &reason)
    {
        std::unique_ptr<TQzqzConsume> found;
        const services::EHeld held = QzqzPaymentHeld(m_ports, m_job, found);
        if (held == services::EHeld::Held)
            return Held(found);
        if (held == services::EHeld::CannotTell)
            return LeaveUnknown(reason);
        return std::nullopt;
    }

    QzqzConsumeOutcome Told(services::TPeerOutcome outcome) const
    {
        return {QzqzPaymentNumber(m_tender), std::fabs(m_tender.PaymentMoney), std::move(outcome)};
    }

    //! An earlier run's entry of this payment whose outcome was never learnt: read back first
    //! (held: paid; cannot tell: unknown again, nothing sent); none, or proven not held: nullopt.
    std::optional<services::TPeerOutcome> EarlierOpen()
    {
        if (!m_ports.Journal)
            return std::nullopt;
        TMoneyEntry earlier;
        try {
            earlier = TMoneyJournal::Read(m_ports.Journal->FileOf(kQzqzCardPayJournalKind, QzqzPaymentNumber(m_tender)));
        } catch (const std::exception &) {
            return std::nullopt; // none (an unreadable one is moved and named by the login)
        }
        if (!MayHaveMoved(earlier.Stage) && earlier.Stage != TMoneyStage::Done)
            return std::nullopt;
        m_entry = std::move(earlier);
        m_open = true;
        std::unique_ptr<TQzqzConsume> found;
        std::string why;
        const services::EHeld held = QzqzPaymentHeld(m_ports, m_job, found, &why);
        if (held == services::EHeld::Held)
            return Held(found);
        // the chain answered this payment done before: a pay log without it proves nothing
        if (held == services::EHeld::CannotTell || m_entry.Stage == TMoneyStage::Done)
            return LeaveUnknown(m_entry.LastError.empty() ? why : m_entry.LastError);
        return std::nullopt;
    }

    bool OpenEntry()
    {
        if (!m_ports.Journal)
            return true;
        if (!m_open) {
            m_entry = QzqzPayEntry(m_tender, m_ports.Clock.Now());
            m_open = true;
        }
        m_entry.Stage = TMoneyStage::InFlight;
        m_entry.LastError.clear();
        try {
            m_ports.Journal->Write(m_entry);
            return true;
        } catch (const std::exception &e) {
            core::LogError(std::string("Zinnow卡支付日志写入失败：") + e.what());
            return false;
        }
    }

    void Close()
    {
        if (m_ports.Journal && m_open)
            m_ports.Journal->Remove(m_entry);
    }

    //! The chain holds the payment: the entry says so before the tender is stored, so a stop in
    //! between is completed by the login and never paid again.
    services::TPeerOutcome Paid(const TQzqzConsume &answer)
    {
        if (m_ports.Journal && m_open) {
            m_entry.PaymentRef = answer.PaymentLogId;
            try {
                m_ports.Journal->Mark(m_entry, TMoneyStage::Done);
            } catch (const std::exception &e) {
                core::LogError(std::string("Zinnow卡支付日志写入失败：") + e.what());
            }
        }
        try {
            QzqzFillPaid(m_ports, m_tender, answer, false);
        } catch (const std::exception &e) {
            // the card paid: the entry stays at done for the login to store the tender
            core::LogError(core::Format("ID消费卡扣款完成，但更新对应的支付明细时发生错误[支付单编号=%s]：%s",
                                        m_tender.PaymentNo, e.what()));
            throw EQzqzTenderNotStored(e.what());
        }
        Close();
        return services::TPeerOutcome::Done({answer.PaymentLogId, answer.UseMoney, {}});
    }

    //! The chain holds the payment: paid with its record; held by a manager's finding without it,
    //! the entry is kept as done (never paid again) for the login to store the tender once the
    //! pay log gives the record.
    services::TPeerOutcome Held(const std::unique_ptr<TQzqzConsume> &found)
    {
        if (found)
            return Paid(*found);
        if (!OpenEntry())
            return services::TPeerOutcome::Unknown(kQzqzHeldByFinding);
        return LeaveUnknown(kQzqzHeldByFinding, TMoneyStage::Done);
    }

    //! Kept unknown (or at `stage`), the reason noted; one the chain answered done keeps that
    //! stage: it is never taken as unpaid.
    services::TPeerOutcome LeaveUnknown(const std::string &reason, TMoneyStage stage = TMoneyStage::Unknown)
    {
        if (m_ports.Journal && m_open) {
            if (m_entry.Stage != TMoneyStage::Done)
                m_entry.Stage = stage;
            m_entry.LastError = reason;
            try {
                m_ports.Journal->Write(m_entry);
            } catch (const std::exception &e) {
                core::LogError(std::string("Zinnow卡支付日志写入失败：") + e.what());
            }
        }
        core::LogError(core::Format("Zinnow卡支付[%s]金额[%.2f]结果未知：%s", QzqzPaymentNumber(m_tender),
                                    std::fabs(m_tender.PaymentMoney), reason));
        return services::TPeerOutcome::Unknown(reason);
    }

    const QzqzCardPorts &m_ports;
    model::TPayment &m_tender;
    QzqzJob m_job;
    TMoneyEntry m_entry;
    bool m_open = false;
};

} // namespace

TMoneyEntry QzqzPayEntry(const model::TPayment &tender, core::TDateTime now)
{
    TMoneyEntry entry;
    entry.Kind = kQzqzCardPayJournalKind;
    entry.KindText = "Zinnow卡支付";
    entry.DocumentNum = QzqzPaymentNumber(tender);
    entry.Peer = "Zinnow卡";
    entry.Amount = std::fabs(tender.PaymentMoney);
    entry.Stage = TMoneyStage::Numbered;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
    entry.Records.push_back(model::CloneOf(tender));
    return entry;
}

bool SaveQzqzCardConsumes(model::TPaymentArray &tenders, bool cancel, const QzqzCardPorts &ports,
                          std::vector<QzqzConsumeOutcome> *outcomes)
{
    bool any = false;
    for (int i = 0; i < tenders.Count(); ++i) {
        model::TPayment &tender = *tenders.GetItems(i);
        if (tender.PaymentCustNum != kQzqzCardUser)
            continue;
        QzqzJob job;
        if (cancel) {
            if (tender.PaymentTransactionNo.empty())
                continue;
            job.Call = QzqzCall::Refund;
            job.Consume = QzqzConsumeOf(tender, tender.PaymentTime);
        } else if (tender.PaymentMoney < -0.0001) {
            if (tender.PaymentTransactionNo.empty())
                continue;
            job.Call = QzqzCall::Refund;
            job.SaleRefund = true;
            job.Consume = QzqzConsumeOf(tender, ports.Clock.Now());
        } else if (tender.PaymentMoney > 0.0001) {
            job.Call = QzqzCall::Pay;
            job.Consume = QzqzConsumeOf(tender, tender.PaymentTime);
        } else {
            continue;
        }
        if (job.Call != QzqzCall::Pay) {
            if (QzqzRun(ports, job))
                any = true;
            continue;
        }
        try {
            QzqzConsumeOutcome outcome = QzqzPayment(ports, tender, std::move(job)).Run();
            any = any || outcome.Outcome.IsDone();
            if (outcomes)
                outcomes->push_back(std::move(outcome));
        } catch (const EQzqzTenderNotStored &) {
            if (outcomes)
                outcomes->push_back({QzqzPaymentNumber(tender), std::fabs(tender.PaymentMoney),
                                     services::TPeerOutcome::Done({tender.PaymentTransactionNo, {}, {}})});
            return true;
        }
    }
    return any;
}

namespace {

//! What a manager's finding of a chain-card payment makes its read-back do, as he is told before
//! he confirms it: both wait for the chain's pay log, which alone gives the record a paid tender
//! is stored with and proves the card was not charged.
const bool kQzqzFindingEffectRegistered = [] {
    RegisterHandFindingEffect(kQzqzCardPayJournalKind, [](const TMoneyEntry &, EHandFinding finding) {
        return std::string(finding == EHandFinding::Moved
                               ? "系统将待Zinnow卡支付记录可查询后按已扣款保存该付款，不会再次扣款。"
                               : "系统将待Zinnow卡支付记录可查询、确认未扣款后再提示重新扣款或另行收款，不会按此结果直接收款。");
    });
    return true;
}();

} // namespace

TMoneyResolution ResolveQzqzCardPay(TMoneyEntry &entry, const TMoneyJournal &journal, const QzqzCardPorts &ports)
{
    const auto *kept = entry.RecordAs<model::TPayment>(0);
    if (!kept) {
        NoteCheckedByHand(entry, journal, "Zinnow卡支付记录不完整");
        return TMoneyResolution::Pending;
    }
    if (!MayHaveMoved(entry.Stage) && entry.Stage != TMoneyStage::Done)
        return TMoneyResolution::Done; // numbered or refused: the chain took nothing
    auto tender = model::CloneOf(*kept);
    QzqzJob job;
    job.Consume = QzqzConsumeOf(*tender, tender->PaymentTime);
    std::unique_ptr<TQzqzConsume> found;
    std::string why;
    const bool findingToAnswer = services::TStandInAnswer::Answering();
    const services::EHeld held = QzqzPaymentHeld(ports, job, found, &why);
    if (held == services::EHeld::CannotTell) {
        journal.Note(entry, "Zinnow卡支付结果暂无法查询：" + why);
        return TMoneyResolution::Pending;
    }
    if (held == services::EHeld::NotHeld && findingToAnswer && !services::TStandInAnswer::Answering()) {
        // "not taken" is a manager's word: the chain gives a payment back only by the log id its
        // pay log gives, and keeps no cancel under the sale's number, so nothing makes his word
        // true at the chain but its pay log. The cashier collects nothing again until that log
        // proves the card was not charged (a payment it holds is stored paid then)
        journal.Note(entry, kQzqzNotTakenByFinding);
        core::LogWarn(core::Format("Zinnow卡支付[%s]%s", entry.DocumentNum, kQzqzNotTakenByFinding));
        return TMoneyResolution::Pending;
    }
    if (held == services::EHeld::NotHeld && entry.Stage == TMoneyStage::Done) {
        // the chain answered it done before: a pay log without it proves nothing
        journal.Note(entry, "Zinnow卡支付记录暂未查到");
        return TMoneyResolution::Pending;
    }
    if (held == services::EHeld::NotHeld) {
        // the chain took nothing: the tender stays unpaid, for the unpaid card lines to take
        core::LogInfo(core::Format("Zinnow卡支付[%s]核实未扣款", entry.DocumentNum));
        const std::string collect =
            core::Format("销售单[%s]的Zinnow卡支付[%.2f]未扣款，请在补扣中重新扣款或向顾客另行收取%.2f元", entry.DocumentNum,
                         std::fabs(tender->PaymentMoney), std::fabs(tender->PaymentMoney));
        AddCompletedNote(entry, collect);
        // a login's read-back names it in its one message, as the closing names its note
        TOpenMoneyOp op = MoneyOpOf(entry);
        op.Stage = TMoneyStage::Refused;
        op.Note = "：" + collect;
        (void)CompletedOnTheRoad(op);
        return TMoneyResolution::Done;
    }
    if (!found) {
        // held by a manager's finding: the money moved, and the tender is stored paid only with
        // the chain's record (its log id for a refund, the card's balance for the receipt); kept
        // as done, a pay log without it never makes it unpaid
        entry.Stage = TMoneyStage::Done;
        journal.Note(entry, kQzqzHeldByFinding);
        core::LogWarn(core::Format("Zinnow卡支付[%s]%s", entry.DocumentNum, kQzqzHeldByFinding));
        return TMoneyResolution::Pending;
    }
    QzqzFillPaid(ports, *tender, *found, true);
    core::LogInfo(core::Format("Zinnow卡支付[%s]核实已扣款", entry.DocumentNum));
    return TMoneyResolution::Completed;
}

} // namespace params
