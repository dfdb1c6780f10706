#include "cards/detail/UnConsumePointRun.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "core/SecretMask.h"
#include "core/TDateTime.h"
#include "model/runtime/CloneOf.h"
#include "model/StateOps.h"
#include "params/members/CardOpResolvers.h"
#include "params/members/StoredValueSave.h"
#include "params/money/HandFindingEffects.h"
#include "params/payment/OnlineChannel.h"
#include "platform/Sleeper.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <cmath>
#include <exception>
#include <typeinfo>

namespace cards {

namespace {

constexpr double kUndoMoneyTolerance = 0.001;

bool UndoHasMoney(const model::TConsumePoint &record)
{
    return std::fabs(record.ConsumePointMoney) > kUndoMoneyTolerance && !record.ConsumePointRefBillNo.empty();
}

//! The resolver reads back at once: a login never waits out the screen's pauses.
class UndoNoPause final : public platform::ISleeper
{
public:
    void Sleep(std::chrono::milliseconds) override {}
};

//! The journal's record of a step, never raising: the undo goes on with the cashier told
//! whatever the journal's disk does.
void UndoJournalled(const params::TMoneyJournal *journal, const std::function<void()> &write)
{
    if (!journal)
        return;
    try {
        write();
    } catch (const std::exception &e) {
        core::LogError(std::string("积分退货记录失败：") + e.what());
    }
}

//! The entry at its next stage, the journal's file following when it can be written.
void UndoAdvance(params::TMoneyEntry &entry, const params::TMoneyJournal *journal, params::TMoneyStage stage)
{
    entry.Stage = stage;
    entry.LastError.clear();
    UndoJournalled(journal, [&] { journal->Write(entry); });
}

//! The reversing other-income record of `doc`, numbered `billNo`, booked now by the user.
std::unique_ptr<model::TOtherInout> ReversingOtherInout(const model::TOtherInout &doc, const std::string &billNo,
                                                        const UnConsumePointParts &p, core::TDateTime now)
{
    auto reversal = model::CloneOf(doc);
    reversal->OtherInoutBillNo = billNo;
    reversal->OtherInoutFlag = true;
    reversal->OtherInoutDate = now;
    reversal->OtherInoutCreateTime = now;
    reversal->OtherInoutOperator = p.OperatorName;
    reversal->OtherInoutCreator = p.OperatorName;
    reversal->OtherInoutAuditMan = p.OperatorName;
    reversal->OtherInoutMachine = p.MachineId;
    reversal->SetOtherInoutState(model::MakeState(1, "制单"));
    reversal->OtherInoutMoney = -doc.OtherInoutMoney;
    reversal->OtherInoutMemo = "退货积分换购" + doc.OtherInoutMemo;
    reversal->OtherInoutSyncFlag = false;
    return reversal;
}

//! Whether the centre holds the point record of that number; the records of a member without
//! a card are kept under the member, not under card user 0.
bool CentreHoldsPoint(const UnConsumePointCentre &centre, const model::TConsumePoint &point)
{
    const auto held = point.ConsumePointCustNum == 0 ? centre.ReadNoCardConsumePoints(point.CustomerId)
                                                     : centre.ReadConsumePoints(point.ConsumePointCustNum);
    for (int i = 0; held && i < held->Count(); ++i)
        if ((*held)[i]->ConsumePointFid == point.ConsumePointFid)
            return true;
    return false;
}

//! The log lines of the centre's save of one record of the undo ("积分退货", "积分退货费用单").
params::TStoredValueTexts UndoSaveTexts(const std::string &subject)
{
    return {subject + "远程保存失败", "远程校验" + subject + "成功", "开始第[%d]次" + subject + "远程保存",
            "第[%d]次" + subject + "远程保存失败：", "第[%d]次远程校验" + subject + "失败："};
}

//! The coupons of a coupon exchange still unused, invalidated for the undo.
void InvalidateExchangeCoupons(const UnConsumePointCentre &centre, const model::TTicketSendDetailArray &coupons,
                               const std::string &reversedFid)
{
    const auto kept = CouponsToInvalidate(coupons, "积分退券", reversedFid + "A");
    if (kept->Count() > 0 && centre.InvalidateCoupons)
        centre.InvalidateCoupons(*kept);
}

//! The steps after the refund, from the entry's stage on; raises what a call raised. `saved`
//! is told the other-income record the centre answered.
void CompleteUndoSteps(params::TMoneyEntry &entry, const params::TMoneyJournal *journal,
                   const UnConsumePointCentre &centre, platform::ISleeper *sleeper,
                   const model::TTicketSendDetailArray *coupons)
{
    auto *point = entry.RecordAs<model::TConsumePoint>(0);
    if (entry.Stage == params::TMoneyStage::Done) {
        if (auto *doc = entry.RecordAs<model::TOtherInout>(1)) {
            UndoNoPause noSleep;
            const model::TOtherInout &sent = *doc;
            auto saved = params::SaveWithReadBack<model::TOtherInout>(
                [&] { return centre.SaveAndAuditOtherInout(sent); },
                [&] { return centre.ReadOtherInout(sent.OtherInoutBillNo); },
                [&](const model::TOtherInout &held) { return held.OtherInoutBillNo == sent.OtherInoutBillNo; },
                sleeper ? *sleeper : noSleep, UndoSaveTexts("积分退货费用单"));
            if (!saved.Outcome.IsDone())
                throw std::runtime_error(saved.Outcome.Reason);
            std::unique_ptr<model::TOtherInout> held = std::move(saved.Record);
            if (!held)
                held = model::CloneOf(sent);
            if (centre.StoreOtherInoutLocally) {
                // the server holds it: the till's copy is never sent again
                held->OtherInoutSyncFlag = true;
                try {
                    centre.StoreOtherInoutLocally(*held);
                } catch (const std::exception &e) {
                    core::LogError(std::string("积分退货费用单本地保存失败：") + e.what());
                }
            }
            entry.Records[1] = std::move(held);
        }
        UndoAdvance(entry, journal, params::TMoneyStage::Central);
    }
    if (entry.Stage == params::TMoneyStage::Central) {
        UndoNoPause noSleep;
        const model::TConsumePoint &sent = *point;
        auto saved = params::SaveWithReadBack<model::TConsumePoint>(
            [&] {
                centre.SaveConsumePoint(sent, sent.CustomerId);
                return model::CloneOf(sent);
            },
            [&]() -> std::unique_ptr<model::TConsumePoint> {
                return CentreHoldsPoint(centre, sent) ? model::CloneOf(sent) : nullptr;
            },
            [](const model::TConsumePoint &) { return true; }, sleeper ? *sleeper : noSleep, UndoSaveTexts("积分退货"));
        if (!saved.Outcome.IsDone())
            throw std::runtime_error(saved.Outcome.Reason);
        if (point->ConsumePointType == kPointForCoupons) {
            std::unique_ptr<model::TTicketSendDetailArray> read;
            if (!coupons) {
                read = centre.FindExchangeCoupons(point->ConsumePointRefBillNo + "B");
                coupons = read.get();
            }
            if (coupons)
                InvalidateExchangeCoupons(centre, *coupons, point->ConsumePointRefBillNo);
        }
        UndoAdvance(entry, journal, params::TMoneyStage::Local);
    }
}

//! Why an undo's entry waits: its refund was sent (or may have been) and its result is not known.
constexpr const char *kUndoRefundUnconfirmed = "积分退货退款结果未确认，请到交易查询中确认结果";

//! The online refund numbered before anything is sent: the pseudo order of the other-income
//! record's payment and a refund number of its pay number, both written into the entry. False
//! (the cashier told) when either cannot be had: nothing was sent.
bool NumberUndoRefund(const UnConsumePointParts &p, const model::TOtherInout &income, params::TMoneyEntry &entry,
                      std::unique_ptr<model::TPosOrder> &order)
{
    std::string failure;
    try {
        order = p.BuildRefundOrder(income);
        if (order && p.NewRefundNo) {
            entry.RefundPayNo = params::OrderPayNumber(*order);
            entry.RefundNo = p.NewRefundNo(entry.RefundPayNo);
        }
    } catch (const std::exception &e) {
        failure = e.what();
    }
    if (order && !entry.RefundNo.empty() && p.RefundOnline)
        return true;
    p.Prompt->message(core::Format("积分退货失败[%s]！", failure.empty() ? std::string("生成退款单号失败") : failure));
    return false;
}

//! The channel's refund of the numbered order under the entry's refund number; a channel that
//! raised may have sent it (unknown).
params::TTerminalAnswer RefundUndoOnline(const UnConsumePointParts &p, const model::TOtherInout &income,
                                         model::TPosOrder &order, const params::TMoneyEntry &entry)
{
    params::TTerminalAnswer answer;
    try {
        answer = p.RefundOnline(order, income.OtherInoutPaymentType, entry.RefundNo);
    } catch (const std::exception &e) {
        answer.Outcome = services::TPeerOutcome::OfFailure(e);
        answer.Message = e.what();
    }
    return answer;
}

//! An undo whose refund went out unanswered, settled by the payment service's read-back under
//! the refund's own number: Done when refunded (the steps then follow), Refused when the service
//! holds no such refund (nothing moved), Unknown while it cannot tell.
services::EPeerOutcome ReadBackUndoRefund(const params::TMoneyEntry &entry, const UnConsumePointCentre &centre)
{
    services::TPeerOutcome seen = services::TPeerOutcome::Unknown(kUndoRefundUnconfirmed);
    if (centre.ReadBackRefund && !entry.RefundNo.empty()) {
        try {
            seen = centre.ReadBackRefund(entry.RefundPayNo, entry.RefundNo);
        } catch (const std::exception &e) {
            // a read that raised proves nothing either way
            seen = services::TPeerOutcome::Unknown(e.what());
        }
    }
    // (a manager's finding answers for a read-back that cannot tell: the closing by hand)
    return services::WithStandIn(std::move(seen)).Kind;
}

//! The journal's undo of the exchange of that number a failure left; false when none waits.
bool PendingUndoOf(const params::TMoneyJournal *journal, const std::string &exchangeFid, params::TMoneyEntry &entry)
{
    if (!journal)
        return false;
    for (const auto &file : journal->Files()) {
        try {
            params::TMoneyEntry read = params::TMoneyJournal::Read(file);
            const auto *point = read.RecordAs<model::TConsumePoint>(0);
            if (read.Kind == kUnConsumePointJournalKind && point && point->ConsumePointRefBillNo == exchangeFid) {
                entry = std::move(read);
                return true;
            }
        } catch (const std::exception &) {
            // an unreadable file is the resolver's to set aside
        }
    }
    return false;
}

} // namespace

UnConsumePointRun::UnConsumePointRun(const UnConsumePointParts &parts, const model::TCardUser &card,
                                     const model::TCustomerDTO *member)
    : m_parts(parts)
    , m_card(card)
    , m_member(member)
{}

bool UnConsumePointRun::Undo(const UnConsumePointModel &model)
{
    if (m_busy)
        return false;
    m_busy = true;
    struct Idle
    {
        bool &busy;
        ~Idle() { busy = false; }
    } idle{m_busy};
    const UnConsumePointParts &p = m_parts;
    core::IPrompt &prompt = *p.Prompt;
    if (p.CheckOnlineState && !p.CheckOnlineState())
        return false;
    const model::TConsumePoint &record = model.Current();
    if (const std::string refusal = model.Refusal(p.BranchNum, m_member != nullptr); !refusal.empty()) {
        prompt.message(refusal);
        return false;
    }
    // An undo a failure left is completed under its own numbers, never started again.
    if (params::TMoneyEntry pending; PendingUndoOf(p.Journal, record.ConsumePointFid, pending)) {
        const params::TMoneyResolution resolved = ResolveUnConsumePointEntry(pending, *p.Journal, p.Centre);
        if (!params::IsSettled(resolved)) {
            prompt.message(core::Format("该积分兑换的退货尚未完成[%s]，请稍后再试！", pending.LastError));
            return false;
        }
        UndoJournalled(p.Journal, [&] { p.Journal->Remove(pending); });
        if (resolved == params::TMoneyResolution::Done) {
            // the payment service holds no such refund: nothing moved, the undo may start anew
            prompt.message("该积分兑换的退货退款未成功，请重新退货！");
            return false;
        }
        if (p.PrintReceipt)
            p.PrintReceipt(*pending.RecordAs<model::TConsumePoint>(0));
        return true;
    }
    const core::TDateTime now = p.Clock->Now();
    const bool forCoupons = record.ConsumePointType == kPointForCoupons;

    // What the undo needs is read and checked before anything is numbered.
    std::unique_ptr<model::TTicketSendDetailArray> coupons;
    std::unique_ptr<model::TOtherInout> income;
    if (forCoupons) {
        try {
            coupons = p.Centre.FindExchangeCoupons(record.ConsumePointFid + "B");
        } catch (const std::exception &e) {
            prompt.systemBox("提示", core::Format("查询积分兑券失败[%s]", std::string(e.what())), core::SystemIcon::Error);
            return false;
        }
        if (!coupons)
            coupons = std::make_unique<model::TTicketSendDetailArray>();
        if (const std::string blocking = BlockingCouponsText(*coupons, now); !blocking.empty()) {
            prompt.message(blocking);
            return false;
        }
    } else if (UndoHasMoney(record)) {
        try {
            income = p.Centre.ReadOtherInout(record.ConsumePointRefBillNo);
        } catch (const std::exception &e) {
            core::LogError(std::string("查询积分换购费用记录失败：") + e.what());
        }
        if (!income) {
            prompt.message("查询不到对应费用记录，无法退货操作！");
            return false;
        }
        if (income->OtherInoutBizday != p.ShiftBizday || income->OtherInoutShiftTableNum != p.ShiftNum) {
            prompt.message("非本班次的积分兑换记录不允许退货操作！");
            return false;
        }
    }

    // Numbered before anything moves: a retry and the resolver use the same numbers.
    PointReversalContext context;
    context.Now = now;
    context.Operator = p.OperatorName;
    context.MemberPoint = m_member->Point;
    context.CustomerId = std::to_string(m_member->CustomerId);
    context.ShiftTableNum = p.ShiftNum;
    context.ShiftTableBizday = p.ShiftBizday;
    std::unique_ptr<model::TOtherInout> reversingIncome;
    try {
        context.Fid = p.NextBizdayKey("CONSUME_POINT", "CONSUME_POINT_FID", record.ShiftTableBizday);
        if (income)
            reversingIncome = ReversingOtherInout(
                *income, p.NextBizdayKey("OTHER_INOUT", "OTHER_INOUT_BILL_NO", p.ShiftBizday), p, now);
    } catch (const std::exception &e) {
        core::LogError(std::string("生成积分退货单据号失败") + core::ErrorClassName(e) + ":" + e.what());
        prompt.systemBox("错误", core::Format("生成积分退货单据号失败！:%s", std::string(e.what())),
                         core::SystemIcon::Error);
        return false;
    }
    std::unique_ptr<model::TConsumePoint> reversal = PointReversal(record, context);
    const bool refundOnline = income && p.IsOnlinePaymentType && p.IsOnlinePaymentType(income->OtherInoutPaymentType);

    params::TMoneyEntry entry;
    entry.Kind = kUnConsumePointJournalKind;
    entry.DocumentNum = reversal->ConsumePointFid;
    entry.CardUserNum = m_card.CardUserNum;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
    if (refundOnline)
        entry.PaymentRef = income->OtherInoutBillNo;
    entry.Records.push_back(model::CloneOf(*reversal));
    if (reversingIncome)
        entry.Records.push_back(model::CloneOf(*reversingIncome));
    entry.Stage = refundOnline ? params::TMoneyStage::Numbered : params::TMoneyStage::Done;
    std::unique_ptr<model::TPosOrder> refundOrder;
    if (refundOnline) {
        if (!NumberUndoRefund(p, *income, entry, refundOrder))
            return false;
        entry.Peer = params::cardpeer::kOnlinePayment;
        entry.Amount = std::fabs(income->OtherInoutMoney);
    }
    if (p.Journal) {
        try {
            p.Journal->Write(entry);
        } catch (const std::exception &e) {
            // without its journal entry nothing may move
            prompt.systemBox("错误", core::Format("积分退货失败[%s]！", std::string(e.what())), core::SystemIcon::Error);
            return false;
        }
    }

    if (refundOnline) {
        // in flight before the first byte: a till stopped inside the call leaves the refund
        // number the login asks the payment service for
        entry.Stage = params::TMoneyStage::InFlight;
        if (p.Journal) {
            try {
                p.Journal->Write(entry);
            } catch (const std::exception &e) {
                UndoJournalled(p.Journal, [&] { p.Journal->Remove(entry); });
                prompt.systemBox("错误", core::Format("积分退货失败[%s]！", std::string(e.what())),
                                 core::SystemIcon::Error);
                return false;
            }
        }
        params::TTerminalAnswer refund = RefundUndoOnline(p, *income, *refundOrder, entry);
        if (refund.Outcome.IsRefused() && !refund.Outcome.NotSent) {
            // a refusal is read back before it is believed: the service may hold the refund, and
            // a read-back that cannot tell leaves it unknown (one that never left the till gave
            // nothing back)
            const services::EPeerOutcome seen = ReadBackUndoRefund(entry, p.Centre);
            if (seen == services::EPeerOutcome::Done) {
                core::LogInfo(core::Format("积分退货[%s]退款[%s]回查已退款", entry.DocumentNum, entry.RefundNo));
                refund.Outcome = services::TPeerOutcome::Done({entry.RefundNo, std::nullopt, {}});
            } else if (seen == services::EPeerOutcome::Unknown) {
                refund.Outcome = services::TPeerOutcome::Unknown(refund.Message);
            }
        }
        if (refund.Outcome.IsUnknown()) {
            // The refund went out and its result is not known: the entry stays with the refund
            // and its number, so neither a second F2 nor the resolver sends it again; both ask
            // the payment service under that number.
            core::LogError(core::Format("积分退货[%s]退款[%s]结果未确认：%s", entry.DocumentNum, entry.RefundNo,
                                        refund.Message));
            entry.Stage = params::TMoneyStage::Unknown;
            UndoJournalled(p.Journal, [&] { p.Journal->Note(entry, kUndoRefundUnconfirmed); });
            prompt.message(core::Format("积分退货退款[%s]金额[%.2f]结果获取异常，请到交易查询中确认结果！",
                                        entry.RefundNo, std::fabs(income->OtherInoutMoney)));
            return false;
        }
        if (!refund.Paid()) {
            UndoJournalled(p.Journal, [&] { p.Journal->Remove(entry); });
            prompt.message(core::Format("积分退货失败[%s]！", refund.Message));
            return false;
        }
        UndoAdvance(entry, p.Journal, params::TMoneyStage::Done);
    }

    try {
        CompleteUndoSteps(entry, p.Journal, p.Centre, p.Sleeper, coupons.get());
    } catch (const std::exception &e) {
        // the first record the undo books: the reversing income, else the points
        const bool nothingBooked = entry.Stage == params::TMoneyStage::Done
                                   || (entry.Stage == params::TMoneyStage::Central
                                       && !entry.RecordAs<model::TOtherInout>(1));
        if (!refundOnline && nothingBooked && services::TPeerOutcome::OfFailure(e).IsRefused()) {
            // the centre refused it: nothing moved, the undo is over
            core::LogError(core::Format("积分退货[%s]被拒绝：%s", entry.DocumentNum, std::string(e.what())));
            UndoJournalled(p.Journal, [&] { p.Journal->Remove(entry); });
            prompt.message(core::Format("积分退货失败[%s]！", std::string(e.what())));
            return false;
        }
        // what is done stays done: the journal completes the rest under the same numbers
        core::LogError(core::Format("积分退货[%s]卡号[%s]未完成：%s", entry.DocumentNum,
                                    core::MaskPaymentCode(m_card.CardUserPrintedNum), std::string(e.what())));
        UndoJournalled(p.Journal, [&] { p.Journal->Note(entry, e.what()); });
        prompt.systemBox("提示",
                         core::Format("积分退货未完成[%s]，系统将自动补做未完成的步骤！", std::string(e.what())),
                         core::SystemIcon::Error);
        return false;
    }
    UndoJournalled(p.Journal, [&] { p.Journal->Remove(entry); });
    if (p.PrintReceipt) {
        try {
            p.PrintReceipt(*entry.RecordAs<model::TConsumePoint>(0));
        } catch (const std::exception &e) {
            core::LogError(std::string("打印积分退货凭证失败：") + e.what());
        }
    }
    return true;
}

params::TMoneyResolution ResolveUnConsumePointEntry(params::TMoneyEntry &entry,
                                                     const params::TMoneyJournal &journal,
                                                     const UnConsumePointCentre &centre)
{
    if (!entry.RecordAs<model::TConsumePoint>(0)) {
        params::NoteCheckedByHand(entry, journal, "卡操作日志没有积分记录");
        return params::TMoneyResolution::Pending;
    }
    if (entry.Stage == params::TMoneyStage::Numbered || params::MayHaveMoved(entry.Stage)) {
        // the refund may have gone out unanswered: the payment service's read-back settles it
        const services::EPeerOutcome seen = ReadBackUndoRefund(entry, centre);
        // the income and the points booked on a person's word that the refund went back: only
        // the refund is owed
        if (const std::optional<params::TMoneyResolution> owed =
                params::RefundFoundGivenAnswered(services::HeldOf(seen), entry, journal, centre.RefundAgain,
                                                 core::Format("积分退货[%s]退款[%s]", entry.DocumentNum, entry.RefundNo)))
            return *owed;
        switch (seen) {
        case services::EPeerOutcome::Done:
            core::LogInfo(core::Format("积分退货[%s]退款[%s]回查已退款", entry.DocumentNum, entry.RefundNo));
            journal.Mark(entry, params::TMoneyStage::Done);
            break;
        case services::EPeerOutcome::Refused:
            // nothing went back and nothing else moved: the undo is over, to be started anew
            core::LogWarn(core::Format("积分退货[%s]退款[%s]回查未退款，撤销该退货", entry.DocumentNum, entry.RefundNo));
            return params::TMoneyResolution::Done;
        case services::EPeerOutcome::Unknown:
            journal.Note(entry, kUndoRefundUnconfirmed);
            return params::TMoneyResolution::Pending;
        }
    }
    try {
        CompleteUndoSteps(entry, &journal, centre, nullptr, nullptr);
    } catch (const std::exception &e) {
        journal.Note(entry, e.what());
        return params::TMoneyResolution::Pending;
    }
    return params::TMoneyResolution::Completed;
}

} // namespace cards

namespace cards {

bool ShowUnConsumePointForm(const model::TConsumePoint &record, const model::TCardUser &card,
                            const model::TConsumePointArray &records, const std::string &customerId,
                            const UnConsumePointParts &parts)
{
    // The member of the id given, else the card user's, read when the record is first shown.
    std::unique_ptr<model::TCustomerDTO> member;
    try {
        if (!customerId.empty() && parts.ReadMemberById)
            member = parts.ReadMemberById(customerId);
        else if (parts.ReadMemberByCardUserNum)
            member = parts.ReadMemberByCardUserNum(card.CardUserNum);
    } catch (const std::exception &e) {
        core::LogError(std::string("读取会员失败：") + e.what());
    }
    UnConsumePointModel model(record, card, records);
    UnConsumePointRun run(parts, card, member.get());
    return parts.RunScreen && parts.RunScreen(model, run) == 1;
}

} // namespace cards

namespace cards {
namespace {

//! A refund given through the payment channel cannot be taken back: a finding that it was not
//! given waits for the channel's own read-back of the refund.
const bool kUnConsumePointWaitsRegistered = [] {
    params::RegisterNotMovedWaitsForItsReadBack(kUnConsumePointJournalKind,
                                                [](const params::TMoneyEntry &entry) { return !entry.RefundNo.empty(); });
    return true;
}();

} // namespace
} // namespace cards
