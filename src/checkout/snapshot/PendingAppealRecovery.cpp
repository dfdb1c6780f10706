#include "checkout/snapshot/PendingAppealRecovery.h"

#include "checkout/online/OnlinePaymentFlow.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "checkout/session/CheckoutRegistry.h"
#include "checkout/settle/SettlementCommit.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"
#include "checkout/snapshot/OnlinePayJournal.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "services/posorder.h"

#include <algorithm>

namespace checkout {

namespace {

//! A pending online payment the login found paid: its sale is stored as paid.
constexpr const char *kPaidAtTheLoginText = "线上支付已到账，单据已调整为已收款";
//! A sale taken another way whose online payment went through and was given back.
constexpr const char *kPaidOtherWayGivenBackText = "该单已用其他方式收款，其线上支付已确认到账，已撤销退回顾客";

//! A sale stored and taken another way while its online payment stayed open: the payment is
//! appealed under every number it went out under; one that went through is given back.
services::TPeerOutcome GiveBackOpenPayment(const RecoveryParts &parts,
                                           IOnlinePayReversal *reversal,
                                           const model::TPosOrder &stored,
                                           const std::string &appealNo)
{
    const std::string orderNo = stored.OrderNo;
    const double amount = parts.Snapshots.OnlineMoney(orderNo).value_or(0);
    std::vector<std::string> numbers{appealNo};
    const std::vector<std::string> recorded = parts.Snapshots.PayNos(orderNo);
    numbers.insert(numbers.end(), recorded.rbegin(), recorded.rend());
    std::vector<std::string> asked;
    bool allRefused = true;
    bool givenUpSkipped = false;
    std::string reason;
    for (const std::string &payNo : numbers) {
        if (payNo.empty() || std::find(asked.begin(), asked.end(), payNo) != asked.end())
            continue;
        // a given-up payment is given back under its own entry
        if (parts.Snapshots.Payments().IsGivenUp(payNo)) {
            givenUpSkipped = true;
            continue;
        }
        asked.push_back(payNo);
        const OnlinePayAppealAnswer answer = parts.Appeal.QueryOnlinePayAppealMadeIn(
            payNo, stored.OrderOperator, parts.Snapshots.Payments().PayModeOf(payNo));
        if (answer.Outcome.IsRefused())
            continue;
        allRefused = false;
        if (!answer.Outcome.IsDone()) {
            reason = answer.Outcome.Reason;
            continue;
        }
        // taken twice: the customer paid online and the other way
        std::string error;
        if (!reversal || !reversal->CanReverse()) {
            // nothing can send it back: the payment is given up under its own number, and the
            // given-up payments' read-back names it for a refund by hand
            if (!parts.Snapshots.Payments().GiveUp(stored, orderNo, payNo, amount, error, false))
                return services::TPeerOutcome::Unknown(error);
            core::LogWarn(core::Format("单据%s已用其他方式收款，线上支付%s已到账，无法自动撤销", orderNo, payNo));
            parts.Snapshots.Delete(orderNo);
            return services::TPeerOutcome::Refused({});
        }
        if (!reversal->Reverse(stored, payNo, error)) {
            core::LogWarn(core::Format("单据%s已用其他方式收款，线上支付%s已到账但撤销未完成：%s", orderNo, payNo, error));
            return services::TPeerOutcome::Unknown("线上支付已到账，撤销未完成");
        }
        core::LogInfo(core::Format("单据%s已用其他方式收款，线上支付%s已撤销", orderNo, payNo));
        // named once: with what the one resolve completed, else in the road's own message
        params::TOpenMoneyOp givenBack;
        givenBack.Kind = params::moneyroad::kOnlinePayments;
        givenBack.KindText = kPaidOtherWayGivenBackText;
        givenBack.DocumentNum = orderNo;
        givenBack.Stage = params::TMoneyStage::Done;
        givenBack.Time = parts.Snapshots.Payments().SentAt(payNo);
        givenBack.Money = amount;
        parts.Snapshots.Delete(orderNo);
        if (params::CompletedOnTheRoad(givenBack))
            return services::TPeerOutcome::Refused({});
        return services::TPeerOutcome::Refused(
            core::Format("单号：%s 金额%.2f元 %s。", orderNo, amount, kPaidOtherWayGivenBackText));
    }
    if (!allRefused || (asked.empty() && !givenUpSkipped))
        return services::TPeerOutcome::Unknown(reason);
    parts.Snapshots.Delete(orderNo);
    return services::TPeerOutcome::Refused({});
}

//! An order stored voided while its online payment stayed open (the sale went on under another
//! number): the payment is never this order's sale. Every number it went out under is kept as
//! a payment given up, read back by the given-up payments' road: given back where a reversal
//! can be sent, else named for a refund by hand once it is found paid.
services::TPeerOutcome GiveUpPaymentsOfVoided(const RecoveryParts &parts,
                                              IOnlinePayReversal *reversal,
                                              const model::TPosOrder &stored,
                                              const std::string &appealNo)
{
    const std::string orderNo = stored.OrderNo;
    const double amount = parts.Snapshots.OnlineMoney(orderNo).value_or(0);
    const bool reversible = reversal && reversal->CanReverse();
    std::vector<std::string> numbers = parts.Snapshots.PayNos(orderNo);
    if (std::find(numbers.begin(), numbers.end(), appealNo) == numbers.end())
        numbers.push_back(appealNo);
    for (const std::string &payNo : numbers) {
        if (payNo.empty() || parts.Snapshots.Payments().IsGivenUp(payNo))
            continue;
        std::string error;
        if (!parts.Snapshots.Payments().GiveUp(stored, orderNo, payNo, amount, error, reversible))
            return services::TPeerOutcome::Unknown(error);
        core::LogWarn(core::Format("单据%s已作废，其线上支付%s未确认，转为已放弃的线上支付", orderNo, payNo));
    }
    parts.Snapshots.Delete(orderNo);
    return services::TPeerOutcome::Refused({});
}

} // namespace

std::vector<OpenOnlinePayment> OpenOnlinePayments(const CheckoutRegistry &registry,
                                                  const OrderSnapshotStore &snapshots)
{
    std::vector<OpenOnlinePayment> open;
    for (const std::string &orderNo : registry.PendingAppealOrderNos()) {
        open.push_back({orderNo, snapshots.OnlineMoney(orderNo).value_or(0), snapshots.Payments().OtherAmount(orderNo)});
    }
    return open;
}

std::string OpenOnlinePaymentsText(const std::vector<OpenOnlinePayment> &open)
{
    if (open.empty())
        return {};
    std::string text = "以下线上支付结果未确认，顾客可能已付款，请核实顾客手机的支付记录后到交易查询中处理：";
    for (const OpenOnlinePayment &payment : open) {
        text += core::Format("\r\n单号：%s 金额%.2f元", payment.OrderNo, payment.Amount);
        if (payment.PaidOtherAmount)
            text += core::Format(" 到账金额%.2f元与应付金额不符", *payment.PaidOtherAmount);
    }
    return text;
}

std::vector<std::string> RecoverPendingAppealsAtLogin(CheckoutRegistry &registry,
                                                      const OrderSnapshotStore &snapshots,
                                                      const TPendingPaymentRecover &recover)
{
    std::vector<std::string> told;
    for (const std::string &orderNo : registry.PendingAppealOrderNos()) {
        if (!recover)
            break;
        std::unique_ptr<model::TPosOrder> order = snapshots.Read(orderNo);
        if (!order) {
            // nothing to settle it from: it stays listed and is named to the cashier
            core::LogWarn("待申述单据无快照，登录时未处理：" + orderNo);
            continue;
        }
        core::LogInfo("开始单边账申述:" + orderNo);
        services::TPeerOutcome outcome = services::TPeerOutcome::Unknown({});
        try {
            outcome = recover(*order, orderNo);
        } catch (const std::exception &e) {
            // it stays listed and is named
            outcome = services::TPeerOutcome::Unknown(e.what());
        }
        if (outcome.IsUnknown()) {
            core::LogInfo("单边账申述失败:" + orderNo + " " + outcome.Reason);
            continue;
        }
        core::LogInfo((outcome.IsDone() ? "完成单边账申述历程:" : "单边账申述未支付:") + orderNo);
        registry.ClearPendingAppealOrderNo(orderNo);
        if (!outcome.Reason.empty())
            told.push_back(outcome.Reason);
    }
    return told;
}

namespace {

//! A pending payment the login found paid, its sale stored with it: as the one resolve names
//! what it completed.
params::TOpenMoneyOp PaidAtTheLoginOp(const RecoveryParts &parts, const model::TPosOrder &snapshot,
                                      const std::string &appealNo)
{
    params::TOpenMoneyOp op;
    op.Kind = params::moneyroad::kOnlinePayments;
    op.KindText = kPaidAtTheLoginText;
    op.DocumentNum = snapshot.OrderNo;
    op.Stage = params::TMoneyStage::Done;
    op.Time = parts.Snapshots.Payments().SentAt(appealNo);
    double money = 0;
    if (const model::TPaymentArray *payments = snapshot.PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if (core::IsOnlinePaymentType(payments->GetItems(i)->PaymentPayBy))
                money += payments->GetItems(i)->PaymentMoney;
    op.Money = money;
    return op;
}

} // namespace

services::TPeerOutcome RecoverPendingPayment(const RecoveryParts &parts,
                                             IOnlinePayReversal *reversal,
                                             model::TPosOrder &order,
                                             const std::string &appealNo)
{
    const std::unique_ptr<model::TPosOrder> stored = parts.Orders.Read(order.OrderNo);
    if (stored && IsSettledOrder(*stored)) {
        if (HoldsConfirmedOnlinePayment(*stored)) {
            // settled with its online payment already (the retry, a late success, a stop after
            // the store): the login only closes it, and says so inside the one resolve
            const params::TOpenMoneyOp paid = PaidAtTheLoginOp(parts, order, appealNo);
            parts.Snapshots.Delete(order.OrderNo);
            (void)params::CompletedOnTheRoad(paid);
            return services::TPeerOutcome::Done({});
        }
        return GiveBackOpenPayment(parts, reversal, *stored, appealNo);
    }
    if (stored && IsVoidedOrder(*stored))
        return GiveUpPaymentsOfVoided(parts, reversal, *stored, appealNo);
    const params::TOpenMoneyOp paid = PaidAtTheLoginOp(parts, order, appealNo);
    AbnormalOrderRecovery recovery(parts);
    if (recovery.RecoverAbnormalOrder(order, false, appealNo, true)) {
        // the login stored and printed it: the cashier is told once, with its number and amount
        // among what the one resolve completed, else by the road's own message
        services::TPeerOutcome done = services::TPeerOutcome::Done({appealNo, {}, {}});
        if (!params::CompletedOnTheRoad(paid))
            done.Reason = core::Format("单据[%s]已调整为已收款。", order.OrderNo);
        return done;
    }
    return recovery.AppealDenied() ? services::TPeerOutcome::Refused({}) : services::TPeerOutcome::Unknown({});
}

services::TPeerOutcome GiveBackGivenUpPayment(IOnlinePayAppeal &appeal,
                                              IOnlinePayReversal *reversal,
                                              const GivenUpOnlinePayment &payment)
{
    const OnlinePayAppealAnswer answer =
        appeal.QueryOnlinePayAppealMadeIn(payment.PayNo, payment.Operator, payment.PayMode);
    if (answer.Outcome.IsRefused()) {
        core::LogInfo(core::Format("已放弃的线上支付%s未到账或已撤销，记录关闭", payment.PayNo));
        return services::TPeerOutcome::Refused({});
    }
    if (!answer.Outcome.IsDone())
        return services::TPeerOutcome::Unknown(answer.Outcome.Reason);
    if (!payment.Reversible || !reversal || !reversal->CanReverse()) {
        // taken after all, and nothing can send it back: the cashier refunds it by hand
        core::LogWarn(core::Format("已放弃的线上支付%s已到账，无法自动撤销，需人工退款", payment.PayNo));
        services::TPeerOutcome taken = services::TPeerOutcome::Done({payment.PayNo, {}, {}});
        taken.Code = kGivenUpRefundByHand;
        taken.Reason = core::Format("单号[%s]金额[%.2f]已放弃的线上支付已到账，系统无法自动撤销，请为顾客办理退款",
                                    payment.PayNo, payment.Amount);
        return taken;
    }
    // taken after all: sent back under the same number
    std::string error;
    if (!reversal || !reversal->Reverse(*OrderOfGivenUp(payment), payment.PayNo, error)) {
        core::LogWarn(core::Format("已放弃的线上支付%s已到账，撤销未完成：%s", payment.PayNo, error));
        return services::TPeerOutcome::Unknown(error.empty() ? std::string("撤销未完成") : error);
    }
    core::LogInfo(core::Format("已放弃的线上支付%s已撤销", payment.PayNo));
    services::TPeerOutcome done = services::TPeerOutcome::Done({payment.PayNo, {}, {}});
    done.Reason = core::Format("单号：%s 金额%.2f元 已放弃的线上支付已确认到账，已撤销退回顾客。", payment.PayNo,
                               payment.Amount);
    return done;
}

namespace {

//! A payment given up that the login gave back, as the one resolve names what it completed.
params::TOpenMoneyOp GivenBackOp(const GivenUpOnlinePayment &payment)
{
    params::TOpenMoneyOp op;
    op.Kind = params::moneyroad::kOnlinePayments;
    op.KindText = std::string(OnlinePayJournal::kGivenUpText) + "已到账，已撤销退回顾客";
    op.DocumentNum = payment.PayNo;
    op.Stage = params::TMoneyStage::Done;
    op.Time = payment.Time;
    op.Money = payment.Amount;
    return op;
}

//! Each given-up payment read back once: given back or proven untaken, it is closed; one to be
//! refunded by hand is put in `refundByHand` (with what the cashier is told), closed once told.
std::vector<std::string> GiveBackGivenUpAtLogin(const OnlinePayJournal &payments, const TGivenUpGiveBack &giveBack,
                                                std::vector<std::pair<std::string, std::string>> &refundByHand)
{
    std::vector<std::string> told;
    for (const GivenUpOnlinePayment &payment : payments.GivenUp()) {
        services::TPeerOutcome outcome = services::TPeerOutcome::Unknown({});
        try {
            outcome = giveBack(payment);
        } catch (const std::exception &e) {
            outcome = services::TPeerOutcome::Unknown(e.what());
        }
        if (outcome.IsUnknown()) {
            payments.Note(payment.PayNo, outcome.Reason);
            continue;
        }
        if (outcome.IsDone() && outcome.Code == kGivenUpRefundByHand) {
            refundByHand.emplace_back(payment.PayNo, outcome.Reason);
            told.push_back(outcome.Reason);
            continue;
        }
        payments.Close(payment.PayNo);
        // given back: named once, with what the one resolve completed
        if (outcome.IsDone() && params::CompletedOnTheRoad(GivenBackOp(payment)))
            continue;
        if (!outcome.Reason.empty())
            told.push_back(outcome.Reason);
    }
    return told;
}

//! Each payment left in flight by a stopped till, its order waiting for no appeal: nothing tells
//! whether its code went out, so it is read back as a payment given up (a sale stored with its
//! payment keeps it: the entry is that sale's).
void TakeUpLeftInFlight(const OrderSnapshotStore &snapshots, const TSoldWithItsPayment &sold)
{
    const OnlinePayJournal &payments = snapshots.Payments();
    for (const GivenUpOnlinePayment &left : payments.LeftInFlight()) {
        std::optional<bool> isSale;
        try {
            isSale = sold(left.OrderNo);
        } catch (const std::exception &e) {
            core::LogError(core::Format("线上支付%s的单据%s无法查询：%s", left.PayNo, left.OrderNo, e.what()));
        }
        if (!isSale)
            continue; // named as it is, taken at the next resolve
        if (*isSale) {
            core::LogInfo(core::Format("线上支付%s的单据%s已结账，记录关闭", left.PayNo, left.OrderNo));
            snapshots.Delete(left.OrderNo);
            continue;
        }
        std::unique_ptr<model::TPosOrder> order;
        try {
            order = snapshots.Read(left.OrderNo);
        } catch (const std::exception &e) {
            core::LogError(core::Format("单据快照%s无法读取：%s", left.OrderNo, e.what()));
        }
        if (!order) {
            order = std::make_unique<model::TPosOrder>();
            order->OrderNo = left.OrderNo;
        }
        std::string error;
        if (payments.GiveUp(*order, left.OrderNo, left.PayNo, left.Amount, error))
            core::LogWarn(core::Format("线上支付%s（单据%s）中断于发出前后，转为已放弃的线上支付", left.PayNo,
                                       left.OrderNo));
    }
}

//! An online payment still open as the login names it, under its order's or its own number.
params::TOpenMoneyOp OpenPaymentOp(const std::string &number, params::TMoneyStage stage, double money,
                                   const char *why)
{
    params::TOpenMoneyOp op;
    op.Kind = params::moneyroad::kOnlinePayments;
    op.KindText = "线上支付";
    op.DocumentNum = number;
    op.Stage = stage;
    op.Money = money;
    op.LastError = why;
    return op;
}

} // namespace

params::TMoneyRoad OnlinePaymentsRoad(std::function<CheckoutRegistry *()> registry,
                                      std::shared_ptr<const OrderSnapshotStore> snapshots,
                                      TPendingPaymentRecover recover,
                                      core::IPrompt *prompt,
                                      TGivenUpGiveBack giveBack,
                                      TSoldWithItsPayment sold)
{
    params::TMoneyRoad road;
    road.Resolve = [registry, snapshots, recover = std::move(recover), prompt, giveBack = std::move(giveBack),
                    sold = std::move(sold)] {
        std::vector<std::string> told;
        CheckoutRegistry *pending = registry();
        if (pending && !pending->PendingAppealOrderNos().empty())
            told = RecoverPendingAppealsAtLogin(*pending, *snapshots, recover);
        std::vector<std::pair<std::string, std::string>> refundByHand;
        if (giveBack && sold)
            TakeUpLeftInFlight(*snapshots, sold);
        if (giveBack) {
            const std::vector<std::string> givenBack =
                GiveBackGivenUpAtLogin(snapshots->Payments(), giveBack, refundByHand);
            told.insert(told.end(), givenBack.begin(), givenBack.end());
        }
        std::string text;
        for (const std::string &line : told)
            text += (text.empty() ? "" : "\n") + line;
        if (text.empty())
            return;
        core::LogInfo(text);
        if (prompt)
            prompt->longMessage(text);
        // told once: the payment to refund by hand is closed only now, with what was told
        for (const auto &[payNo, what] : refundByHand)
            (void)snapshots->Payments().CloseForRefundByHand(payNo, what);
    };
    road.Open = [registry, snapshots] {
        std::vector<params::TOpenMoneyOp> open;
        if (CheckoutRegistry *pending = registry()) {
            for (const OpenOnlinePayment &payment : OpenOnlinePayments(*pending, *snapshots)) {
                params::TOpenMoneyOp op = OpenPaymentOp(payment.OrderNo, params::TMoneyStage::Unknown, payment.Amount,
                                                        "线上支付结果未确认，顾客可能已付款");
                if (payment.PaidOtherAmount)
                    op.Note = core::Format("到账金额[%.2f]与应付金额不符，请核实后处理", *payment.PaidOtherAmount);
                open.push_back(std::move(op));
            }
        }
        const OnlinePayJournal &payments = snapshots->Payments();
        for (const GivenUpOnlinePayment &payment : payments.GivenUp()) {
            params::TOpenMoneyOp op;
            op.Kind = params::moneyroad::kOnlinePayments;
            op.KindText = OnlinePayJournal::kGivenUpText;
            op.DocumentNum = payment.PayNo;
            op.Stage = params::TMoneyStage::Unknown;
            op.Time = payment.Time;
            op.Money = payment.Amount;
            if (payment.Reversible) {
                op.Note = "撤销未完成，系统将自动撤销";
                op.LastError = "已放弃的线上支付撤销未完成";
            } else {
                // read back at every login, but only a person can give it back: named as such
                op.LastError = "已放弃的线上支付无法自动撤销";
                op.ReadBackByItself = false;
            }
            open.push_back(std::move(op));
        }
        // left in flight by a stopped till and not taken yet (its order could not be looked up)
        for (const GivenUpOnlinePayment &payment : payments.LeftInFlight()) {
            params::TOpenMoneyOp op = OpenPaymentOp(payment.PayNo, params::TMoneyStage::InFlight, payment.Amount,
                                                    "线上支付中断，结果未确认，顾客可能已付款");
            op.Time = payment.Time;
            open.push_back(std::move(op));
        }
        for (const std::string &bad : payments.BadFiles()) {
            params::TOpenMoneyOp op;
            op.Kind = params::moneyroad::kOnlinePayments;
            op.KindText = "线上支付记录无法读取";
            op.DocumentNum = bad;
            op.Stage = params::TMoneyStage::Unknown;
            op.LastError = "线上支付记录无法读取";
            op.ReadBackByItself = false;
            open.push_back(std::move(op));
        }
        return open;
    };
    return road;
}

} // namespace checkout
