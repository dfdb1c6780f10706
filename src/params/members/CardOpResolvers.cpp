#include "params/members/CardOpResolvers.h"

#include "core/ErrorTexts.h"
#include "model/cards.h"
#include "params/payment/PaymentRules.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/StoredValueSave.h"
#include "params/money/CompletionShift.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/OwedByTheCustomer.h"
#include "params/payment/OnlineChannel.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/payment/PseudoOrders.h"
#include "params/rights/CardUserLogs.h"
#include "params/session/SessionState.h"
#include "model/runtime/CloneOf.h"
#include "services/cards.h"
#include "services/cardusers.h"
#include "services/ticketsend.h"
#include "services/allpay/RefundNumbers.h"
#include "services/rpc/MemberRpcService.h"

#include <cmath>

namespace params {

namespace {

//! What the manager is told is not done when a card operation's payment went back to the customer.
const char *NotDoneText(const std::string &kind)
{
    if (kind == cardop::kRenewal)
        return "未续卡。";
    if (kind == cardop::kReplace)
        return "未换卡。";
    if (kind == cardop::kDeposit)
        return "未存款。";
    return "该操作未完成。";
}

//! How one kind reads its record back, posts it and stores it locally.
template <typename TRecord>
struct TCardOpSteps
{
    //! The payment's read-back of an entry whose payment call may have taken money; null:
    //! cannot tell.
    std::function<services::EHeld(TMoneyEntry &, std::string &)> ReadBackPayment;
    //! Gives the payment back again where the entry gives money back (a reversal whose platform
    //! coupon was being cancelled), a person found it given and its read-back then proves it was
    //! not; null: such a payment is not given back again here.
    TRefundAgain PaymentBackAgain;
    //! Takes the reference of a payment the read-back just found held at the terminal (the
    //! slip's trace number) onto the record; null: the record keeps none.
    std::function<void(TRecord &, const std::string &reference)> TakeTerminalReference;
    std::function<std::unique_ptr<TRecord>(const TRecord &)> ReadBack;
    std::function<std::unique_ptr<TRecord>(const TRecord &)> Post;
    std::function<bool(const TRecord &held, const TRecord &sent)> Same;
    std::function<void(TRecord &)> StoreLocally;
    //! Whether a manager's finding that the centre holds the record stands for the centre's
    //! read-back (the record taken as held as it was sent). Where it does not (a card deposit or
    //! payment, whose post is the money itself), his finding either way waits for a read-back
    //! that answers: no part of the centre's contract says it refuses a second record under the
    //! same number, so nothing goes out again on a person's word, and nothing is recorded that
    //! the centre may not hold. A record goes out again only after a read-back proved the centre
    //! holds none.
    bool RecordedOnAFindingOfItHeld = true;
    //! Whether the record's money counts in its shift's figures (a sale's card debit counts in
    //! its order's shift instead).
    bool CountsInItsShift = true;
};

constexpr const char *kResendWaitsForItsReadBack = "已按[资金未发生]核实，待中心可查询后确认未保存再补发";
constexpr const char *kHeldWaitsForItsReadBack = "已按[资金已发生]核实，待中心可查询后按中心记录完成";

//! A record posted or kept now whose shift was closed since its money moved goes into the shift
//! open now (the closed one was uploaded without it), and the cashier is told so.
template <typename TRecord>
bool RecordIntoOpenShift(TMoneyEntry &entry, TRecord &record, const TCardOpSteps<TRecord> &steps)
{
    return steps.CountsInItsShift
           && BookIntoOpenShift(entry, record.ShiftTableBizday, record.ShiftTableNum, OpenShiftOfTill(),
                                "卡操作[" + entry.Kind + "]");
}

template <typename TRecord>
TMoneyResolution ResolveSteps(TMoneyEntry &entry, const TMoneyJournal &journal, const TCardOpSteps<TRecord> &steps)
{
    services::ILogContext &log = Session().Log();
    TRecord *record = entry.template RecordAs<TRecord>();
    if (!record) {
        NoteCheckedByHand(entry, journal, "卡操作日志没有单据记录");
        return TMoneyResolution::Pending;
    }
    const std::string what = core::Format("卡操作[%s][%s]卡号[%s]", entry.Kind, entry.DocumentNum,
                                          core::MaskPaymentCode(entry.CardSerial));
    // A check of a person's finding that the money moved runs the road over what it did on his
    // word: the till's own record stands as his finding made it (kept, counted in its shift, its
    // voucher printed), so what the peer lacks goes out under its number and nothing of the till's
    // is made again. (His finding of nothing moved kept nothing: what the peer answers moved is
    // carried out in full.)
    const bool keptOnAFinding = services::TFindingCheck::KeptOnAFinding();
    // A post to the centre that is itself the money: in flight, it is read back under its own
    // number (and sent again under it only when the centre answers that it holds none).
    const bool postInFlight = MayHaveMoved(entry.Stage) && entry.Peer == cardpeer::kMemberCentre;
    if (!postInFlight) {
        const bool paymentInFlight = MayHaveMoved(entry.Stage);
        if (const std::optional<TMoneyResolution> settled =
                ReadBackPaymentFirst(entry, journal, steps.ReadBackPayment, steps.PaymentBackAgain))
            return *settled;
        if (paymentInFlight && entry.Peer == cardpeer::kTerminal && steps.TakeTerminalReference
            && !entry.PaymentRef.empty() && entry.PaymentRef != entry.DocumentNum) {
            // the charge read from the slip carries its trace number, as the screen's would
            steps.TakeTerminalReference(*record, entry.PaymentRef);
            journal.Write(entry);
        }
    }
    if (entry.Stage == TMoneyStage::Done || postInFlight) {
        std::unique_ptr<TRecord> held;
        const bool findingToAnswer = services::TStandInAnswer::Answering();
        bool foundHeld = false;
        try {
            // a person's finding answers for the read that cannot (the closing by hand): held, the
            // centre holds the record as sent, where the road records on that word; else it waits
            held = services::ReadBackRecord([&] { return steps.ReadBack(*record); },
                                            [&]() -> std::unique_ptr<TRecord> {
                                                if (steps.RecordedOnAFindingOfItHeld)
                                                    return model::CloneOf(*record);
                                                foundHeld = true;
                                                return nullptr;
                                            });
        } catch (const std::exception &e) {
            // Nothing is known of the record: it waits for a read that answers.
            journal.Note(entry, e.what());
            log.LogError(what + "远程校验失败：" + e.what());
            return TMoneyResolution::Pending;
        }
        if (held && steps.Same(*held, *record)) {
            log.LogInfo(what + "远程已保存");
        } else if (!held && findingToAnswer && !services::TStandInAnswer::Answering()) {
            // the answer is a person's word and the centre would book a second record under the
            // same number: nothing goes out (and nothing is recorded) until a read-back answers
            const char *waits = foundHeld ? kHeldWaitsForItsReadBack : kResendWaitsForItsReadBack;
            journal.Note(entry, waits);
            log.LogWarn(what + waits);
            return TMoneyResolution::Pending;
        } else {
            // not held: it goes out now, into the shift open now, kept so before the first byte
            // (a record the till holds on a person's word goes out as the till holds it)
            if (!keptOnAFinding && RecordIntoOpenShift(entry, *record, steps))
                journal.Write(entry);
            try {
                held = steps.Post(*record);
            } catch (const std::exception &e) {
                // refused or not answered: the centre's read-back settles it
                journal.Note(entry, e.what());
                log.LogError(what + "远程补保存失败：" + e.what());
                return TMoneyResolution::Pending;
            }
            if (!held) {
                // a reply without this record proves nothing: the next read-back settles it
                journal.Note(entry, kStoredValueNoRecord);
                log.LogError(what + "远程补保存未返回单据记录");
                return TMoneyResolution::Pending;
            }
            log.LogInfo(what + "远程补保存成功");
        }
        entry.Records[0] = std::move(held);
        journal.Mark(entry, TMoneyStage::Central);
        record = entry.template RecordAs<TRecord>();
    }
    if (entry.Stage == TMoneyStage::Central && keptOnAFinding) {
        log.LogInfo(what + "本地已按人工核实保存，不再重复保存");
        journal.Mark(entry, TMoneyStage::Local);
    }
    if (entry.Stage == TMoneyStage::Central) {
        // the till's copy is what its shift's figures count
        (void)RecordIntoOpenShift(entry, *record, steps);
        try {
            steps.StoreLocally(*record);
        } catch (const std::exception &e) {
            journal.Note(entry, e.what());
            log.LogError(what + "本地补保存失败：" + e.what());
            return TMoneyResolution::Pending;
        }
        log.LogInfo(what + "本地补保存成功");
        journal.Mark(entry, TMoneyStage::Local);
    }
    if (entry.Stage == TMoneyStage::Local && !entry.CardSerial.empty()) {
        log.LogWarn(what + "待写卡");
        return TMoneyResolution::Pending;
    }
    // booked at the centre and kept at the till by this read-back: the cashier is told
    return TMoneyResolution::Completed;
}

//! What the deposit screen had still to send after a deposit this resolve completed: its
//! coupons, and the issue log of a card that counts as issued only at its first deposit; each
//! once, the screen's marks in the entry counted.
void SendDepositFollowUps(TMoneyEntry &entry, const TMoneyJournal &journal, const TCardOpServices &services)
{
    model::TCardDeposit *deposit = entry.RecordAs<model::TCardDeposit>();
    if (!deposit || entry.Kind != cardop::kDeposit)
        return;
    const bool firstDeposit =
        deposit->DepositCount == 1 && deposit->DepositAntiFid.empty() && deposit->DepositMoney >= 0;
    // only the deposit screen sends the deposit's coupons (a card taken over, points turned into
    // a deposit or a deposit given back send none)
    const bool owesTickets = MoneyFollowUpOwed(entry, depositfollowup::kMarketTickets);
    std::vector<TMoneyFollowUp> steps = DepositFollowUps(
        *deposit, firstDeposit, owesTickets ? services.SendDepositMarketTickets : nullptr, services.WriteIssueUserLog);
    // the voucher of a screen that prints one, printed once
    if (services.PrintDeposit && MoneyFollowUpOwed(entry, depositfollowup::kVoucher))
        steps.push_back({depositfollowup::kVoucher, depositfollowup::kVoucherFailure,
                         [deposit, print = services.PrintDeposit] { print(*deposit); }});
    (void)RunMoneyFollowUps(entry, &journal, steps);
}

} // namespace

std::vector<TMoneyFollowUp> DepositFollowUps(model::TCardDeposit &deposit,
                                             bool issueLog,
                                             const std::function<void(model::TCardDeposit &)> &sendTickets,
                                             const std::function<void(const model::TCardDeposit &)> &writeIssueLog)
{
    std::vector<TMoneyFollowUp> steps;
    if (sendTickets)
        steps.push_back({depositfollowup::kMarketTickets, depositfollowup::kMarketTicketsFailure,
                         [&deposit, sendTickets] { sendTickets(deposit); }});
    if (issueLog && writeIssueLog)
        if (const auto parameter = GetCardParameter(); parameter && parameter->DeliverTimeNeedDeposit)
            steps.push_back({depositfollowup::kIssueLog, depositfollowup::kIssueLogFailure,
                             [&deposit, writeIssueLog] { writeIssueLog(deposit); }});
    return steps;
}

std::optional<TMoneyResolution> ReadBackPaymentFirst(TMoneyEntry &entry, const TMoneyJournal &journal,
                                                     const TPaymentReadBack &readBack, const TRefundAgain &again)
{
    // what the customer still owes for it is a person's to collect
    if (const std::optional<TMoneyResolution> owed = ResolveOwedByTheCustomer(entry))
        return owed;
    services::ILogContext &log = Session().Log();
    const std::string what = core::Format("[%s][%s]", entry.Kind, entry.DocumentNum);
    if (entry.Stage == TMoneyStage::Numbered || entry.Stage == TMoneyStage::Refused) {
        // nothing was paid or sent: no money moved
        log.LogInfo(what + "未付款，已取消");
        return TMoneyResolution::Done;
    }
    if (!MayHaveMoved(entry.Stage))
        return std::nullopt;
    // The payment's channel was called and its answer never came: the money may be taken. Only
    // the road's own read-back of that payment settles it; else it stays open and named.
    std::string why;
    const services::EHeld held =
        services::TStandInAnswer::For(readBack ? readBack(entry, why) : services::EHeld::CannotTell);
    // money given back on a person's word that the read-back then proves was not: given back again
    if (again)
        if (const std::optional<TMoneyResolution> owed = RefundFoundGivenAnswered(held, entry, journal, again, what))
            return owed;
    if (held == services::EHeld::NotHeld && services::TFindingCheck::Living()) {
        // completed on a person's word that the customer paid, and the service proves he never
        // did: the card keeps what it was given (the centre holds the operation, and his payment
        // code was for that one payment), so what he owes is a person's to collect
        const TOpenMoneyOp op = MoneyOpOf(entry);
        const double money = op.Money ? *op.Money : 0;
        const std::string &payNo = entry.PaymentRef.empty() ? entry.DocumentNum : entry.PaymentRef;
        KeepOwedByTheCustomer(entry, journal,
                              core::Format("支付单号[%s]金额[%.2f]顾客未支付，请向顾客收取%.2f元", payNo, money, money));
        return TMoneyResolution::Pending;
    }
    if (held == services::EHeld::NotHeld) {
        log.LogInfo(what + "回查未付款，已取消");
        return TMoneyResolution::Done;
    }
    if (held == services::EHeld::CannotTell) {
        const std::string note = why.empty() ? std::string("付款结果未知，待核实") : "付款结果未知，待核实：" + why;
        journal.Note(entry, note);
        log.LogWarn(what + note);
        return TMoneyResolution::Pending;
    }
    log.LogInfo(what + "回查已付款，继续完成");
    journal.Mark(entry, TMoneyStage::Done);
    return std::nullopt;
}

services::EHeld ReadBackEntryRefund(const TMoneyEntry &entry, const TCardOpServices &services, std::string &why)
{
    if (!services.ReadBackRefund) {
        why = "退款无法回查";
        return services::EHeld::CannotTell;
    }
    services::TPeerOutcome seen = services::TPeerOutcome::Unknown("退款无法回查");
    try {
        seen = services.ReadBackRefund(entry.RefundPayNo, entry.RefundNo);
    } catch (const std::exception &e) {
        // a read that raised proves nothing either way
        seen = services::TPeerOutcome::OfFailure(e);
        if (seen.IsRefused())
            seen = services::TPeerOutcome::Unknown(e.what());
    }
    // a manager's finding (the closing by hand) answers for a read-back that cannot tell
    seen = services::WithStandIn(std::move(seen));
    if (seen.IsDone())
        return services::EHeld::Held;
    why = seen.Reason;
    return seen.IsRefused() ? services::EHeld::NotHeld : services::EHeld::CannotTell;
}

namespace {

constexpr const char *kDepositRefundUnconfirmed = "存款退款结果未确认，待核实";

//! A reversal whose money went back through the payment channel, in flight or unknown: its refund
//! read back under its own number before anything of the card is booked. Nullopt when the
//! refund is proven (the entry marked Done, its bookkeeping to follow).
std::optional<TMoneyResolution> ReadBackDepositRefundFirst(TMoneyEntry &entry, const TMoneyJournal &journal,
                                                           const TCardOpServices &services)
{
    if (entry.RefundNo.empty() || !MayHaveMoved(entry.Stage))
        return std::nullopt;
    services::ILogContext &log = Session().Log();
    const std::string what = core::Format("存款退款[%s]退款单号[%s]", entry.DocumentNum, entry.RefundNo);
    std::string why;
    const services::EHeld seen = ReadBackEntryRefund(entry, services, why);
    // a reversal booked on a person's word that the refund went back: only the refund is owed
    if (const std::optional<TMoneyResolution> owed = RefundFoundGivenAnswered(seen, entry, journal, services.RefundAgain, what))
        return owed;
    switch (seen) {
    case services::EHeld::NotHeld:
        // nothing went back: the card keeps its deposit, the refund may be made anew
        log.LogWarn(what + "回查未退款，已关闭（款项未退回）");
        return TMoneyResolution::Done;
    case services::EHeld::CannotTell: {
        const std::string note = why.empty() ? std::string(kDepositRefundUnconfirmed)
                                             : std::string(kDepositRefundUnconfirmed) + "：" + why;
        journal.Note(entry, note);
        log.LogWarn(what + note);
        return TMoneyResolution::Pending;
    }
    case services::EHeld::Held:
        break;
    }
    log.LogInfo(what + "回查已退款，继续完成");
    journal.Mark(entry, TMoneyStage::Done);
    return std::nullopt;
}

} // namespace

TMoneyResolver CardDepositResolver(TCardOpServices services)
{
    return [services](TMoneyEntry &entry, const TMoneyJournal &journal) {
        if (const std::optional<TMoneyResolution> settled = ReadBackDepositRefundFirst(entry, journal, services))
            return *settled;
        // a deposit left while its payment was taken was journaled before its screen set its kind:
        // the centre and the till keep it with its kind all the same
        if (model::TCardDeposit *deposit = entry.RecordAs<model::TCardDeposit>(); deposit && deposit->DepositType.empty())
            deposit->DepositType = DepositTypeOf(*deposit);
        TCardOpSteps<model::TCardDeposit> steps;
        steps.ReadBackPayment = services.ReadBackPayment;
        // a deposit's refund whose platform coupon was found cancelled that the platform still
        // holds redeemed has it cancelled again under the coupon's code (the platform takes its
        // cancel once)
        if (entry.Peer == cardpeer::kPlatformCoupon)
            steps.PaymentBackAgain = services.RefundAgain;
        if (entry.Kind == cardop::kDeposit)
            steps.TakeTerminalReference = [](model::TCardDeposit &d, const std::string &trace) {
                d.DepositBillref = trace;
            };
        steps.ReadBack = [&](const model::TCardDeposit &d) {
            return services.Members()->ReadDeposit(d.SystemBookCode, d.DepositFid);
        };
        steps.Post = [&](const model::TCardDeposit &d) { return services.Members()->Deposit(d); };
        steps.RecordedOnAFindingOfItHeld = false;
        // the deposit as it was first sent: a deposit the till has booked into the shift open
        // since (its own closed meanwhile) is still the one the centre holds under the old shift
        steps.Same = [](const model::TCardDeposit &held, const model::TCardDeposit &sent) {
            return SameCardDepositInAnyShift(&held, &sent);
        };
        steps.StoreLocally = [&](model::TCardDeposit &d) {
            // The centre holds it already: the upload must not send it again. A copy the till
            // holds already (stored before a stop, or by the transaction query) is not stored twice.
            d.DepositSynchFlag = true;
            if (d.DepositType.empty())
                d.DepositType = DepositTypeOf(d);
            const auto deposits = services.Deposits();
            if (!deposits->CheckTmpDepositFid(d.DepositFid))
                deposits->DepositCenter(&d);
        };
        const TMoneyResolution resolved = ResolveSteps(entry, journal, steps);
        if (resolved == TMoneyResolution::Completed && !entry.RefundNo.empty()) {
            // the reversal is booked: the temporary deposit the transaction query would settle goes
            try {
                if (const model::TCardDeposit *reversal = entry.RecordAs<model::TCardDeposit>())
                    services.Deposits()->DeleteTmpDeposit(reversal->DepositFid);
            } catch (const std::exception &e) {
                Session().Log().LogError(core::Format("存款退款[%s]临时记录删除失败：%s", entry.DocumentNum,
                                                      std::string(e.what())));
            }
        }
        // (a deposit that never took its payment issues no coupon and no log)
        if (resolved != TMoneyResolution::Completed)
            return resolved;
        // the coupon of a balance exchange follows the deposit that paid for it
        if (const model::TTicketSend *coupon = entry.RecordAs<model::TTicketSend>(1); coupon && services.TicketSends) {
            try {
                (void)services.TicketSends()->MarketPresentTicket(coupon);
            } catch (const std::exception &e) {
                journal.Note(entry, e.what());
                Session().Log().LogError(std::string("充值券保存错误") + e.what());
                return TMoneyResolution::Pending;
            }
        }
        SendDepositFollowUps(entry, journal, services);
        return resolved;
    };
}

TMoneyResolver CardConsumeResolver(TCardOpServices services)
{
    return [services](TMoneyEntry &entry, const TMoneyJournal &journal) {
        TCardOpSteps<model::TCardConsume> steps;
        steps.CountsInItsShift = false;
        steps.ReadBack = [&](const model::TCardConsume &c) {
            return services.Members()->ReadByConsumeBillNumAndCardUserNum(c.SystemBookCode, c.ConsumeBillNum,
                                                                          c.ConsumeCustNum);
        };
        steps.Post = [&](const model::TCardConsume &c) { return services.Members()->Consume(c); };
        steps.RecordedOnAFindingOfItHeld = false;
        steps.Same = [](const model::TCardConsume &held, const model::TCardConsume &sent) {
            return SameCardConsume(&held, &sent);
        };
        steps.StoreLocally = [&](model::TCardConsume &c) {
            c.ConsumeSynchFlag = true;
            services.Consumes()->ConsumeCenter(&c);
        };
        return ResolveSteps(entry, journal, steps);
    };
}

namespace {

//! The centre's answers do not carry the online payment's number: the record kept keeps the
//! one it was sent with.
std::unique_ptr<model::TRelatCard> KeepingPayNo(std::unique_ptr<model::TRelatCard> held, const model::TRelatCard &sent)
{
    if (held && held->RelatCardPayNo.empty())
        held->RelatCardPayNo = sent.RelatCardPayNo;
    return held;
}

std::unique_ptr<model::TReplaceCard> KeepingPayNo(std::unique_ptr<model::TReplaceCard> held,
                                                  const model::TReplaceCard &sent)
{
    if (held && held->ReplaceCardPayNo.empty())
        held->ReplaceCardPayNo = sent.ReplaceCardPayNo;
    return held;
}

//! The voucher or receipt of an operation a resolve completed; a printer that fails is logged,
//! the operation stands.
template <typename TRecord>
void PrintCompleted(const std::function<void(const TRecord &)> &print, const TRecord &record, const char *failure)
{
    if (!print)
        return;
    try {
        print(record);
    } catch (const std::exception &e) {
        Session().Log().LogError(failure + std::string(e.what()));
    }
}

} // namespace

TMoneyResolver CardRenewalResolver(TCardOpServices services)
{
    return [services](TMoneyEntry &entry, const TMoneyJournal &journal) {
        TCardOpSteps<model::TRelatCard> steps;
        steps.ReadBackPayment = services.ReadBackPayment;
        steps.ReadBack = [&](const model::TRelatCard &r) -> std::unique_ptr<model::TRelatCard> {
            // the card user's whole history of renewals; a reply without its list raises (cannot tell)
            const auto held = services.Members()->ReadBackRelatCards(r.SystemBookCode, r.RelatCardCustNum);
            for (int i = 0; held && i < held->Count(); ++i)
                if (const model::TRelatCard *one = held->GetItems(i); one && one->RelatCardFid == r.RelatCardFid)
                    return KeepingPayNo(model::CloneOf(*one), r);
            return nullptr;
        };
        steps.Post = [&](const model::TRelatCard &r) { return KeepingPayNo(services.Members()->Relat(r), r); };
        steps.Same = [](const model::TRelatCard &held, const model::TRelatCard &sent) {
            return held.RelatCardFid == sent.RelatCardFid;
        };
        steps.StoreLocally = [&](model::TRelatCard &r) {
            if (services.StoreRenewal)
                services.StoreRenewal(r);
        };
        const TMoneyResolution resolved = ResolveSteps(entry, journal, steps);
        // (one the till kept on a person's word had its voucher then)
        if (resolved == TMoneyResolution::Completed && !services::TFindingCheck::KeptOnAFinding())
            if (const model::TRelatCard *renewal = entry.RecordAs<model::TRelatCard>())
                PrintCompleted(services.PrintRenewal, *renewal, "续卡凭证打印失败：");
        return resolved;
    };
}

TMoneyResolver CardReplaceResolver(TCardOpServices services)
{
    return [services](TMoneyEntry &entry, const TMoneyJournal &journal) {
        TCardOpSteps<model::TReplaceCard> steps;
        steps.ReadBackPayment = services.ReadBackPayment;
        steps.ReadBack = [&](const model::TReplaceCard &r) -> std::unique_ptr<model::TReplaceCard> {
            // the card user's whole history of replacements; a reply without its list raises
            const auto held = services.Members()->ReadBackReplaceCards(r.SystemBookCode, r.ReplaceCardCustNum);
            for (int i = 0; held && i < held->Count(); ++i)
                if (const model::TReplaceCard *one = held->GetItems(i); one && one->ReplaceCardFid == r.ReplaceCardFid)
                    return KeepingPayNo(model::CloneOf(*one), r);
            return nullptr;
        };
        steps.Post = [&](const model::TReplaceCard &r) { return KeepingPayNo(services.Members()->Replace(r), r); };
        steps.Same = [](const model::TReplaceCard &held, const model::TReplaceCard &sent) {
            return held.ReplaceCardFid == sent.ReplaceCardFid;
        };
        steps.StoreLocally = [&](model::TReplaceCard &r) {
            if (services.StoreReplacement)
                services.StoreReplacement(r);
        };
        const TMoneyResolution resolved = ResolveSteps(entry, journal, steps);
        // (one the till kept on a person's word had its receipt then)
        if (resolved == TMoneyResolution::Completed && !services::TFindingCheck::KeptOnAFinding())
            if (const model::TReplaceCard *replacement = entry.RecordAs<model::TReplaceCard>()) {
                // the card to use from now on, and the one the customer may still hold, voided
                if (!replacement->ReplaceCardNewPrintedNum.empty()
                    && replacement->ReplaceCardNewPrintedNum != replacement->ReplaceCardOldPrintedNum)
                    AddCompletedNote(entry, core::Format("新卡卡号[%s]，原卡号[%s]作废",
                                                         replacement->ReplaceCardNewPrintedNum,
                                                         replacement->ReplaceCardOldPrintedNum));
                PrintCompleted(services.PrintReplacement, *replacement, "换卡小票打印失败：");
            }
        return resolved;
    };
}

void CloseDepositRefundBookedElsewhere(const TMoneyJournal &journal, const std::string &reversalFid)
{
    const std::filesystem::path file = journal.FileOf(cardop::kDeposit, reversalFid);
    std::error_code missing;
    if (!std::filesystem::exists(file, missing))
        return;
    TMoneyEntry entry = TMoneyJournal::Read(file);
    if (entry.RefundNo.empty())
        return; // not a refund through the channel: its own road completes it
    journal.Remove(entry);
    Session().Log().LogInfo(core::Format("存款退款[%s]退款单号[%s]已在交易查询中确认，资金日志已关闭", entry.DocumentNum,
                                         entry.RefundNo));
}

std::string KeptDepositRefundPayNo(const TMoneyJournal &journal, const std::string &reversalFid,
                                   const std::string &refundNo)
{
    const std::filesystem::path file = journal.FileOf(cardop::kDeposit, reversalFid);
    std::error_code missing;
    if (!std::filesystem::exists(file, missing))
        return {};
    const TMoneyEntry entry = TMoneyJournal::Read(file);
    return entry.RefundNo == refundNo ? entry.RefundPayNo : std::string();
}

namespace {

//! What a manager's finding of a card operation makes its resolver do, as he is told before he
//! confirms it; empty where another road's read-back decides (a terminal's slip, a coupon, a
//! refund through the channel).
std::string CardOpFindingEffect(const TMoneyEntry &entry, EHandFinding finding)
{
    const bool moved = finding == EHandFinding::Moved;
    if (!entry.RefundNo.empty())
        return {};
    const bool postIsTheMoney = entry.Peer == cardpeer::kMemberCentre;
    if (MayHaveMoved(entry.Stage) && !postIsTheMoney) {
        if (entry.Peer == cardpeer::kOnlinePayment) {
            const std::string &payNo = entry.PaymentRef.empty() ? entry.DocumentNum : entry.PaymentRef;
            return moved ? std::string("系统将按顾客已付款完成该操作，并补记到会员中心。")
                         : PaymentReversedFirstText(payNo);
        }
        if (!entry.Peer.empty())
            return {};
        return moved ? "系统将按已付款完成该操作，并补记到会员中心。" : "系统将按未付款关闭该操作，不发送到会员中心。";
    }
    if (entry.Stage != TMoneyStage::Done && !(postIsTheMoney && MayHaveMoved(entry.Stage)))
        return {};
    // a deposit or card payment is the money itself at the centre, which may book a second one
    // under the same number: either finding waits for the centre's read-back, which decides
    const bool decidedByTheCentre =
        entry.Kind == cardop::kDeposit || entry.Kind == cardop::kReverseDeposit || entry.Kind == cardop::kConsume;
    if (moved)
        return decidedByTheCentre
                   ? core::Format("系统将待会员中心可查询、确认已保存后补记本机记录（未保存时按原单号[%s]补发），"
                                  "不会重复入账。",
                                  entry.DocumentNum)
                   : std::string("系统将按会员中心已保存补记本机记录，不再发送。");
    return decidedByTheCentre
               ? core::Format("系统将待会员中心可查询、确认未保存后按原单号[%s]补发（已保存时补记本机记录），不会重复入账。",
                              entry.DocumentNum)
               : std::string("系统将待会员中心可查询、确认未保存后再补发，不会重复发送。");
}

} // namespace

void RegisterCardOpResolvers(const TCardOpServices &services)
{
    for (const char *kind :
         {cardop::kDeposit, cardop::kReverseDeposit, cardop::kConsume, cardop::kRenewal, cardop::kReplace})
        RegisterHandFindingEffect(kind, CardOpFindingEffect);
    // a reversal whose money went back through the channel is named with its refund's number too,
    // under which the cashier finds it in the payment service's transaction query
    RegisterMoneyOpenNamer(cardop::kDeposit, [](const TMoneyEntry &entry) {
        TOpenMoneyOp op = MoneyOpOf(entry);
        if (!entry.RefundNo.empty())
            op.Note = "退款单号[" + entry.RefundNo + "]";
        return std::vector<TOpenMoneyOp>{op};
    });
    RegisterMoneyResolver(cardop::kReplace, CardReplaceResolver(services));
    RegisterMoneyResolver(cardop::kRenewal, CardRenewalResolver(services));
    RegisterMoneyResolver(cardop::kDeposit, CardDepositResolver(services));
    RegisterMoneyResolver(cardop::kReverseDeposit, CardDepositResolver(services));
    RegisterMoneyResolver(cardop::kConsume, CardConsumeResolver(services));
}

services::EHeld TillReadBackCardOpPayment(TMoneyEntry &entry, std::string &why)
{
    services::allpay::TRefundNumbers numbers;
    OnlinePayQueries queries(TillOnlinePayServices(numbers));
    return ReadBackCardOpPayment(queries, entry, why);
}

services::EHeld ReadBackCardOpPayment(OnlinePayQueries &queries, TMoneyEntry &entry, std::string &why)
{
    const std::string &payNo = entry.PaymentRef.empty() ? entry.DocumentNum : entry.PaymentRef;
    if (entry.Peer != cardpeer::kOnlinePayment) {
        // a terminal's slip is the proof: the cashier reads it
        why = "请核对终端签购单";
        return services::EHeld::CannotTell;
    }
    std::string status;
    const bool findingToAnswer = services::TStandInAnswer::Answering();
    const services::EHeld held = services::ReadBack(
        [&]() -> std::optional<bool> {
            // by the mode the fee was paid in, whatever the till's mode is now: a code the
            // customer may still pay is closed before "not paid" is believed
            const TOnlinePayAppealResult appeal =
                queries.QueryOnlinePayAppealMadeIn(payNo, PayModeOf(entry), "", false, "CARD_DEPOSIT");
            // the appeal proves paid (the merchant's own paid log) or not paid (its own refusal
            // by code); anything else leaves the deposit open
            if (appeal.Outcome.IsDone())
                return true;
            if (appeal.Outcome.IsRefused())
                return false;
            status = appeal.Outcome.Reason;
            return std::nullopt;
        },
        &why);
    if (!status.empty())
        why = status;
    if (held != services::EHeld::NotHeld || !findingToAnswer || services::TStandInAnswer::Answering())
        return held;
    // "not paid" is a manager's word here, not the service's: what the customer paid, or may
    // still pay with the code, is closed under the pay number first (a payment taken is given
    // back with it), and only a payment the service holds closed is not paid
    const services::TPeerOutcome closed = queries.CloseCustomerScanCode(payNo, "");
    if (closed.IsRefused()) {
        // what the customer had paid went back with the closing: the manager is told so, not
        // that nothing was paid
        if (closed.Proof.Amount && *closed.Proof.Amount > 0)
            AddCompletedNote(entry, core::Format("顾客已付的%.2f元已原路退回，%s", *closed.Proof.Amount,
                                                 NotDoneText(entry.Kind)));
        return services::EHeld::NotHeld;
    }
    why = core::Format("已按[资金未发生]核实，付款单号[%s]的付款撤销未确认，待撤销后关闭：%s", payNo, closed.Reason);
    core::LogWarn(core::Format("[%s][%s]%s", entry.Kind, entry.DocumentNum, why));
    return services::EHeld::CannotTell;
}

services::TPeerOutcome TillDepositRefundAgain(const TMoneyEntry &entry)
{
    const model::TCardDeposit *reversal = entry.RecordAs<model::TCardDeposit>();
    if (!reversal)
        return services::TPeerOutcome::Refused("存款退款记录不完整");
    // the refunded deposit's pseudo order as its refund first went out: its pay number, the money
    // the refund gives back
    auto refunded = model::CloneOf(*reversal);
    refunded->DepositFid = entry.RefundPayNo;
    refunded->DepositCash = entry.Amount ? *entry.Amount : std::fabs(reversal->DepositCash);
    auto order = BuildCardDepositPayOrder(TillPseudoOrderContext(), *refunded, "", "", "");
    return TillRefundUnderItsNumber(*order, reversal->DepositPaymentTypeName, entry.RefundNo);
}

TCardOpServices TillCardOpServices()
{
    TCardOpServices services;
    services.ReadBackPayment = TillReadBackCardOpPayment;
    services.ReadBackRefund = ReadBackTillRefund;
    services.RefundAgain = TillDepositRefundAgain;
    services.Members = [] { return services::rpc::CoMemberRpcService::Create(); };
    services.Deposits = [] { return localdb::CreateCardDepositService(false); };
    services.Consumes = [] { return localdb::CreateCardConsumeService(false); };
    services.TicketSends = [] { return localdb::GetTicketSendService(false); };
    services.WriteIssueUserLog = [](const model::TCardDeposit &deposit) { WriteCardDepositUserLog(deposit, "发卡"); };
    services.StoreReplacement = [](const model::TReplaceCard &replacement) {
        if (Session().IsLocalDataMode())
            (void)localdb::CreateCardUserService(false)->ReplaceCard(&replacement);
    };
    services.StoreRenewal = [](const model::TRelatCard &renewal) {
        if (Session().IsLocalDataMode())
            (void)localdb::CreateCardUserService(false)->RelatCardCenter(&renewal);
    };
    return services;
}

// --- an older till's card operations left at "intent" --------------------------------------

namespace {

//! The card screens' pay types charged at the bank terminal (the 触联 codes among the partner
//! types): the terminal's log, or its slip, shows whether the money was taken.
bool ChargedAtTheTerminal(const std::string &type)
{
    static const char *const kTerminalTypes[] = {"银联卡",       "农信支付宝",     "农信微信支付",   "农信云闪付",
                                                 "丰收互联",     "农信线上结算",   "触联预付卡支付", "触联一卡通支付"};
    return std::find(std::begin(kTerminalTypes), std::end(kTerminalTypes), type) != std::end(kTerminalTypes)
           || IsPartnerPaymentTypeName(type);
}

//! An older till's operation left at "intent": a deposit, renewal or replacement whose record
//! names a charge channel (an online payment, the bank terminal) may have stopped inside that
//! charge, which that till never marked, so it is in flight under the number the charge went out
//! under (an online payment's pay number, as the till builds it when the record holds none; a
//! terminal's, the operation's own) and read back; any other stays numbered: nothing went out.
void AdoptOlderCardIntent(TMoneyEntry &entry)
{
    const model::TROComplexType *record = entry.Records.empty() ? nullptr : entry.Records.front().get();
    std::string type;
    std::string payNo;
    if (const auto *deposit = dynamic_cast<const model::TCardDeposit *>(record)) {
        type = deposit->DepositPaymentTypeName;
        payNo = deposit->DepositPayNo.empty() ? deposit->DepositFid : deposit->DepositPayNo;
    } else if (const auto *renewal = dynamic_cast<const model::TRelatCard *>(record)) {
        type = renewal->RelatCardPaymentTypeName;
        payNo = renewal->RelatCardPayNo.empty() ? "C" + renewal->RelatCardFid : renewal->RelatCardPayNo;
    } else if (const auto *replacement = dynamic_cast<const model::TReplaceCard *>(record)) {
        type = replacement->ReplaceCardPaymentTypeName;
        payNo = replacement->ReplaceCardPayNo.empty() ? "B" + replacement->ReplaceCardFid : replacement->ReplaceCardPayNo;
    } else {
        return;
    }
    if (!entry.Peer.empty())
        return;
    if (core::IsOnlinePaymentType(type)) {
        entry.Peer = cardpeer::kOnlinePayment;
        if (entry.PaymentRef.empty())
            entry.PaymentRef = payNo;
    } else if (ChargedAtTheTerminal(type)) {
        entry.Peer = cardpeer::kTerminal;
        if (entry.PaymentRef.empty())
            entry.PaymentRef = entry.DocumentNum;
    } else {
        return;
    }
    entry.Stage = TMoneyStage::InFlight;
}

//! The card screens wrote the older till's "intent" files: their road places them.
const bool kOlderCardIntentRegistered = [] {
    RegisterOlderIntentAdoption(AdoptOlderCardIntent);
    return true;
}();

} // namespace

} // namespace params
