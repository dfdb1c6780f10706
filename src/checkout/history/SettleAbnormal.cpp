/*
 * Settles an order whose online payment was confirmed late, or writes off the coupons of an order
 * already paid. Paid re-reads the order, checks its shift, then branches: coupon write-off, an
 * order with one temporary payment, or an order without any. Both settling branches ask the appeal
 * service what was really paid, rebuild an order carrying that payment and hand it to Finish.
 * Finish redeems platform coupons, runs the last checks and commits; the temporary payment or
 * snapshot the order came from is updated after redemption, so a repeat attempt starts from the
 * redeemed state. Settled() has an order only after a commit that succeeded.
 */
#include "checkout/history/SettleAbnormal.h"

#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/coupons/PlatformRedemption.h"
#include "checkout/ports/IReceiptPrinting.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/lines/OrderLines.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "services/json/order/PosOrderJson.h"
#include "services/posorder.h"

#include <cmath>
#include <utility>

namespace checkout {

namespace {

// A null state counts as not having the state, so callers can pass what the Peek getters return
// without checking it first.
bool SettleHasState(const model::TState *own, const model::TState &state)
{
    return own && model::StateContains(*own, state);
}

bool IsGoodsLine(const model::TPosOrderDetail &line) { return line.OrderDetailType == "商品项目"; }

bool IsReturnLine(const model::TPosOrderDetail &line)
{
    return SettleHasState(line.PeekOrderDetailState(), model::PosOrderDetailStateReturn());
}

//! Every goods line is a return line (false for an order without goods lines).
bool OnlyReturnLines(const model::TPosOrder &order)
{
    // Without a line array the loop never runs and the result stays false, the same as for an
    // order that has lines but no goods among them.
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    bool any = false;
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsGoodsLine(line))
            continue;
        // One goods line that is not a return settles the answer; coupon and other lines were
        // skipped above and have no say. Two return lines plus a coupon line still give true.
        if (!IsReturnLine(line))
            return false;
        any = true;
    }
    return any;
}

// Clone hands back its object under a more general type, so ownership is released and taken up
// again as TPosOrder. The caller owns the copy and can change it without touching the source
// order.
std::unique_ptr<model::TPosOrder> SettleCopy(const model::TPosOrder &order)
{
    return std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(order.Clone().release()));
}

// All four shift keys must match: book, branch, business day and shift number. With no active
// shift the answer is false, so nothing can be settled or written off then.
bool InActiveShift(const model::TPosOrder &order)
{
    const std::shared_ptr<const model::TShiftTable> shift = params::Session().ActiveShift();
    return shift && order.SystemBookCode == shift->BookCode && order.BranchNum == shift->BranchNum
           && order.ShiftTableBizDay == shift->ShiftTableBizday && order.ShiftTableNum == shift->ShiftTableNum;
}

} // namespace

bool OrderCouponRedemption::RedeemOrderCoupons(model::TPosOrder &order, std::string &message)
{
    // Receives the refusal detail the redemption call wants to report; it is dropped here, and
    // callers see only the message and the result.
    std::string refused;
    return calc::coupons::RedeemOrderCoupons(order, message, refused, true, m_context);
}

PaidButtonState PaidButtonFor(const model::TPosOrder *order)
{
    // Starts hidden; a null order or one that matches neither case below is returned this way.
    PaidButtonState button;
    if (!order)
        return button;
    const model::TState *state = order->PeekOrderState();
    // Cancelled only has to be contained in the state, while made must equal the whole code, so an
    // order that has gained a further state on top of made is not offered for settling. Paid
    // repeats the same test, and the two must stay in step.
    if (SettleHasState(state, model::PosOrderStateCancelled())
        || (state && state->Code == model::PosOrderStateMade().Code)) {
        button.Visible = true;
        button.Caption = "已收款";
        return button;
    }
    const model::TPosOrderDetailArray *lines = order->PeekPosOrderDetailArray();
    bool openCoupon = false;
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        // Coupon state 1 marks a line still open for write-off; WriteOffCoupons stores the lines
        // that stand at 0 afterwards.
        if (line.OrderDetailType == "消费券" && line.OrderDetailCouponState == 1)
            openCoupon = true;
    }
    if (openCoupon && !OnlyReturnLines(*order)) {
        button.Visible = true;
        button.Caption = "核销券";
        button.WriteOff = true;
    }
    return button;
}

SettleAbnormal::SettleAbnormal(SettleAbnormalParts parts)
    : m_parts(std::move(parts))
{}

OnlinePaymentRules SettleAbnormal::Rules(const model::TPosOrder &order) const
{
    // Without an AlipayType callback the rules are built from an empty kind.
    return AppealPaymentRules(order.SystemBookCode, m_parts.AlipayType ? m_parts.AlipayType() : std::string());
}

bool SettleAbnormal::Paid(const model::TPosOrder *shown, bool writeOff)
{
    // Dropped first, so that after a refused attempt Settled() cannot return the order of an
    // earlier success.
    m_settled.reset();
    if (!shown)
        return false;
    // The state test applies to settling only: a write-off is meant for a paid order, which would
    // fail it.
    if (!writeOff) {
        const model::TState *state = shown->PeekOrderState();
        if (!SettleHasState(state, model::PosOrderStateCancelled())
            && !(state && state->Code == model::PosOrderStateMade().Code))
            return false;
    }
    // From here on the stored order counts and the shown one only supplied the number, as the
    // display may be older than the store.
    std::unique_ptr<model::TPosOrder> stored = m_parts.Orders.Read(shown->OrderNo);
    if (!stored)
        return false;
    if (!InActiveShift(*stored)) {
        m_parts.Prompt.message("不是本班次的账单，不允许操作！");
        return false;
    }
    // Returns false even when the write-off succeeds, because true means the order was settled and
    // the screen closes.
    if (writeOff) {
        WriteOffCoupons(*stored);
        return false;
    }
    // A null array is treated like an empty one. Two or more temporary payments are refused,
    // exactly one leads to PendingOrder, and none leads to SnapshotOrder.
    std::unique_ptr<model::TPaymentArray> temps = m_parts.Orders.GetTempPayment(stored->OrderNo);
    const int count = temps ? temps->Count() : 0;
    if (count >= 2) {
        m_parts.Prompt.message("多支付方式，暂不支持！");
        return false;
    }
    if (count == 1)
        return PendingOrder(*stored, std::move(temps));
    return SnapshotOrder(*stored);
}

std::unique_ptr<model::TPayment> SettleAbnormal::AppealPayment(model::TPosOrder &order,
                                                               const OnlinePayAppealAnswer &answer,
                                                               const std::string &payNo) const
{
    auto payment = std::make_unique<model::TPayment>();
    // Without an active shift the payment keeps its default shift fields. Paid has already refused
    // that case, as InActiveShift needs a shift.
    if (const std::shared_ptr<const model::TShiftTable> shift = params::Session().ActiveShift()) {
        payment->SystemBookCode = shift->BookCode;
        payment->BranchNum = shift->BranchNum;
        payment->ShiftTableBizday = shift->ShiftTableBizday;
        payment->ShiftTableNum = shift->ShiftTableNum;
    }
    payment->PaymentPayBy = answer.Channel;
    payment->AccountBankNum = params::GetBranchBankAccountNum();
    payment->PaymentTime = params::Session().Now();
    payment->PaymentReceive = answer.PaidMoney;
    payment->PaymentPaid = answer.PaidMoney;
    // The payment covers the whole sum and the platform's part of it is the order's online
    // discount, as the payments completed from the pending order have it: booked at the buyer's
    // amount the order would keep that part as a balance and never settle, and booked at 0 (a
    // channel that reports no buyer amount) the sale would miss the shift's takings.
    const bool buyerKnown = answer.ReceivedMoney > 0.001;
    payment->PaymentMoney = answer.PaidMoney;
    payment->PaymentChange = 0;
    payment->PaymentBalance = 0;
    payment->PaymentMachine = m_parts.MachineId ? m_parts.MachineId() : std::string();
    payment->PaymentCustNum = 0;
    payment->PaymentAcctNO = "POS消费";
    payment->PaymentBillNo = payNo;
    // With 100 paid and 95 received, the order's online discount grows by 5, PaymentMoney stays
    // 100, and PaymentReceive drops to 95 only if the rules say so. With 0 received nothing is
    // added. The discount is accumulated on the order, so this method must run once per rebuilt
    // order.
    if (buyerKnown && std::fabs(answer.PaidMoney - answer.ReceivedMoney) > 0.001) {
        order.OrderOnlineDiscount += answer.PaidMoney - answer.ReceivedMoney;
        if (Rules(order).DiscountReceived)
            payment->PaymentReceive = answer.ReceivedMoney;
    }
    return payment;
}

void SettleAbnormal::StoreSnapshot(const std::string &orderNo, model::TPosOrder &order) const
{
    // A failed write is logged and not passed on: the coupons are already redeemed by then, and
    // the settlement goes on.
    std::string error;
    if (!m_parts.Snapshots.Write(orderNo, order, error))
        core::LogError("单据快照保存失败：" + error);
}

bool SettleAbnormal::SnapshotOrder(const model::TPosOrder &stored)
{
    const std::string orderNo = stored.OrderNo;
    const std::string payNo = params::OrderPayNumber(stored);
    const model::TPaymentArray *own = stored.PeekPaymentArray();
    // A stored payment means the order was not left waiting for an online one, so it is refused
    // before the payment service is asked.
    if (own && own->Count() > 0) {
        m_parts.Prompt.message("非线上支付单据，不允许操作！");
        return false;
    }
    const OnlinePayAppealAnswer answer = m_parts.Appeal.QueryOnlinePayAppeal(payNo, std::string());
    if (!answer.Outcome.IsDone()) {
        m_parts.Prompt.message(core::Format("[单据收款失败]原因：%s", answer.Outcome.Reason));
        return false;
    }
    // The stored order can be used directly when its sum less the manager's discount equals the
    // confirmed amount. A sum of 100 with a discount of 2 matches 98 paid; 95 paid does not, and
    // the order sent to payment must then come from the snapshot.
    if (std::fabs(stored.OrderPaymentMoney - stored.OrderMgrDiscountMoney - answer.PaidMoney) <= 0.0001) {
        std::unique_ptr<model::TPosOrder> order = SettleCopy(stored);
        order->GetPaymentArray()->Add(AppealPayment(*order, answer, payNo));
        return Finish(*order, answer, orderNo);
    }
    if (!m_parts.Snapshots.Exists(orderNo)) {
        m_parts.Prompt.message("单据跟聚合支付金额不一致，无法操作！");
        return false;
    }
    // Reading can still yield nothing although the snapshot exists, hence the second refusal with
    // its own text.
    std::unique_ptr<model::TPosOrder> snapshot = m_parts.Snapshots.Read(orderNo);
    if (!snapshot) {
        m_parts.Prompt.message("单据跟聚合支付金额不一致，无法申述操作！");
        return false;
    }
    // The rebuilt order must carry the stored number, since the commit and the messages refer to
    // that order.
    snapshot->OrderNo = orderNo;
    // Completion runs over the payments the snapshot already holds; the confirmed payment is added
    // afterwards and so does not go through it.
    if (!CompleteOnlinePayments(*snapshot, answer, payNo, Rules(stored)))
        return false;
    snapshot->GetPaymentArray()->Add(AppealPayment(*snapshot, answer, payNo));
    return Finish(*snapshot, answer, orderNo, [&](model::TPosOrder &order) { StoreSnapshot(orderNo, order); });
}

bool SettleAbnormal::CompleteOnlinePayments(model::TPosOrder &order, const OnlinePayAppealAnswer &answer,
                                            const std::string &payNo, const OnlinePaymentRules &rules)
{
    std::string refusal;
    // On refusal the same text goes to the log and to the cashier, and the caller must give up the
    // order, as it may be partly completed.
    if (CompleteAppealedOrder(order, answer, payNo, rules, refusal))
        return true;
    core::LogInfo(refusal);
    m_parts.Prompt.message(refusal);
    return false;
}

void SettleAbnormal::WriteOffCoupons(model::TPosOrder &order)
{
    bool done = false;
    // A missing redemption service, a refusal and an exception all end in the same retry message,
    // and no coupon line is stored.
    try {
        std::string message;
        done = m_parts.Coupons && m_parts.Coupons->RedeemOrderCoupons(order, message);
    } catch (const std::exception &e) {
        core::LogError(std::string("消费券核销失败：") + e.what());
    }
    if (!done) {
        m_parts.Prompt.message("消费券核销失败，请重试！");
        return;
    }
    // the coupons written off are stored, so that the order no longer offers the write-off
    model::TPosOrderDetailArray *lines = order.GetPosOrderDetailArray();
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (line.OrderDetailType == "消费券" && line.OrderDetailCouponState == 0)
            m_parts.Orders.UpdateCouponDetail(&line);
    }
    m_parts.Prompt.message("消费券核销成功！");
    PrintReprint(order);
}

void SettleAbnormal::PrintReprint(model::TPosOrder &order)
{
    const std::shared_ptr<const model::TPosSaleParam> sale = params::GetPosSaleParam();
    // The question is asked only when the sale parameters want it; without parameters the receipt
    // prints straight away.
    if (sale && sale->ShowPrintTips && !m_parts.Prompt.confirm("确实要打印单据么？"))
        return;
    order.OrderRePrintFlag = true;
    try {
        // The write-off is already done and stored, so a printing error is reported and changes
        // nothing else.
        m_parts.Receipts.PrintPosOrderReceipt(order);
    } catch (const std::exception &e) {
        m_parts.Prompt.message(core::Format("支付操作完成，打印单据时发生错误：%s", std::string(e.what())));
    }
}

bool SettleAbnormal::PendingOrder(model::TPosOrder &stored, std::unique_ptr<model::TPaymentArray> temps)
{
    const std::string orderNo = stored.OrderNo;
    // Copied now because the payment's number is cleared further down and the array is moved into
    // the order, while the write-back after redemption still needs the number.
    const std::string tempNo = (*temps)[0]->PaymentNo;
    std::string text = (*temps)[0]->PaymentPosOrder;
    // Remembers which source supplied the text, as redeemed coupons must be written back to that
    // same place.
    const bool fromTemp = !text.empty();
    // a missing snapshot leaves the stored order and its temporary payment to settle
    if (text.empty() && m_parts.Snapshots.Exists(orderNo))
        text = m_parts.Snapshots.ReadText(orderNo);
    std::unique_ptr<model::TPosOrder> pending;
    if (!text.empty())
        pending = services::json::TPosOrderJson::FromSnapshotText(text);
    // Falls back to the stored order number when there is no pending order or it has no pay number
    // of its own.
    const std::string payNo = pending && !pending->OrderPayNo.empty() ? params::OrderPayNumber(*pending) : orderNo;

    OnlinePayAppealAnswer answer;
    // An order of return lines only is a refund, so no payment is appealed. Without the query
    // callback, or while it answers no, the refund counts as still running.
    if (pending && OnlyReturnLines(*pending)) {
        if (!m_parts.QueryOnlinePayOrder || !m_parts.QueryOnlinePayOrder(*pending, pending->LayawayOrderNo)) {
            m_parts.Prompt.message("单据正在退款中！");
            return false;
        }
        // the refund went through: its payments stand as the pending order holds them
        pending->OrderNo = orderNo;
        // The answer is still empty here, so the order keeps its own transaction number. The
        // refund flag lets Finish invalidate the coupons granted with the refunded order.
        return Finish(*pending, answer, orderNo, {}, true);
    }

    std::string usedNo = payNo;
    answer = m_parts.Appeal.QueryOnlinePayAppeal(payNo, stored.OrderOperator);
    // A pending order may have been sent to payment more than once under different suffixes, so
    // the previous one is tried when the current number is not confirmed. It is built on the
    // pending order's own number, which is therefore replaced only later. usedNo keeps the number
    // asked last, and the payments are booked under it.
    if (!answer.Outcome.IsDone() && pending && !pending->OrderPayNo.empty()) {
        usedNo = pending->OrderNo + PreviousSuffixLetter(pending->OrderPayNo);
        answer = m_parts.Appeal.QueryOnlinePayAppeal(usedNo, stored.OrderOperator);
    }
    if (!answer.Outcome.IsDone()) {
        m_parts.Prompt.message(core::Format("[调整已收款失败]原因：%s", answer.Outcome.Reason));
        return false;
    }

    const OnlinePaymentRules rules = Rules(stored);
    std::string refusal;
    if (pending) {
        pending->OrderNo = orderNo;
        if (!CompleteOnlinePayments(*pending, answer, usedNo, rules))
            return false;
        // The callback runs inside Finish, between redemption and the balance check, so the locals
        // it captures by reference are still alive.
        return Finish(*pending, answer, orderNo, [&](model::TPosOrder &order) {
            if (fromTemp)
                m_parts.Orders.UpdateTempPayment(tempNo, services::json::TPosOrderJson::ToJson(order, true).dump());
            else
                StoreSnapshot(orderNo, order);
        });
    }

    // No readable pending order: the stored order is copied and settled with its temporary
    // payment. The copy keeps the stored order unchanged if a payment is refused.
    std::unique_ptr<model::TPosOrder> order = SettleCopy(stored);
    for (int i = 0; i < temps->Count(); ++i) {
        model::TPayment &payment = *temps->GetItems(i);
        payment.PaymentNo.clear();
        // The payment takes its pay number and channel also when the channel reports no buyer
        // amount (only the discount needs that amount): without them the settled payment could
        // not be found again for a refund to the original route.
        if (!CompleteOnlinePayment(payment, answer, usedNo, order->OrderOnlineDiscount, refusal, rules)) {
            core::LogInfo(refusal);
            m_parts.Prompt.message(refusal);
            return false;
        }
    }
    // Replaces whatever payments the copy had; temps is empty from here on.
    order->SetPaymentArray(std::move(temps));
    return Finish(*order, answer, orderNo, [&](model::TPosOrder &redeemed) {
        m_parts.Orders.UpdateTempPayment(tempNo, services::json::TPosOrderJson::ToJson(redeemed, true).dump());
    });
}

// The shared last stretch of both settling routes. The checks come before the commit, so every
// false returned up to that point leaves the stored order unsaved.
bool SettleAbnormal::Finish(model::TPosOrder &order, const OnlinePayAppealAnswer &answer, const std::string &orderNo,
                            const std::function<void(model::TPosOrder &)> &storeRedeemed, bool refund)
{
    core::IPrompt &prompt = m_parts.Prompt;
    if (!answer.TransactionNo.empty())
        order.TransactionNo = answer.TransactionNo;
    // The payments have just been put on the order, so totals and balance must be worked out again
    // before anything below reads them.
    calc::RecalcPosOrder(order, true, 0);
    if (params::OrderHasPlatformCoupon(&order)) {
        if (!m_parts.Coupons) {
            prompt.message("单据包含[平台券]，当前版本暂不支持结算！");
            return false;
        }
        try {
            std::string message;
            if (!m_parts.Coupons->RedeemOrderCoupons(order, message)) {
                prompt.message(message);
                return false;
            }
        } catch (const std::exception &e) {
            prompt.message(core::Format("[单据收款失败]原因：%s", std::string("券校验异常") + e.what()));
            return false;
        }
        // The coupons are spent at their platforms now: kept with the order as it was sent to
        // payment, a stop before the save and a second attempt redeem nothing again.
        if (storeRedeemed)
            storeRedeemed(order);
    }
    // Less than a cent either way counts as settled: 0.005 passes, 0.01 is refused. The extra 1e-9
    // keeps a balance of 0.009 from failing through floating-point rounding.
    if (order.OrderBalance < -0.009 - 1e-9 || order.OrderBalance > 0.009 + 1e-9) {
        prompt.message(core::Format("如果用现金支付，还需%.2f元。", order.OrderBalance));
        return false;
    }
    // The remote check is optional: when none is registered the order goes on. When it fails, the
    // method returns without a message of its own, having handed the check the prompt.
    if (calc::HasCouponLine(order)) {
        core::LogInfo("开始远程校验消费券状态");
        if (const PreCommitCheck *remote = m_parts.Services.FindCheck(precheck::CheckOrderCouponsRemote))
            if (!(*remote)(order, prompt))
                return false;
        core::LogInfo("完成远程校验消费券状态");
    }
    // a service the order needs and this till cannot run: refused before anything is stored
    const std::string missing = m_parts.Services.MissingServiceFor(order);
    if (!missing.empty()) {
        prompt.message(core::Format("单据包含[%s]，当前版本暂不支持结算！", missing));
        return false;
    }

    // The state is copied because it is edited and then put back in place of the one it came from.
    // An order without a state starts as made.
    std::unique_ptr<model::TState> state = order.PeekOrderState() ? model::CopyState(*order.PeekOrderState())
                                                                   : model::CopyState(model::PosOrderStateMade());
    // the store pays a made order and marks it 完成 itself
    model::RemoveState(*state, model::PosOrderStateCancelled());
    model::AddState(*state, model::PosOrderStateMade());
    order.SetOrderState(std::move(state));
    core::LogInfo(core::Format("单据号[%s]收银重新确认为支付成功。", orderNo));
    const std::string note = "由收银员确认为支付成功";
    // The note goes after the existing memo and the head of the text is kept, so with a memo near
    // the limit it is the note that gets cut.
    order.OrderMemo = core::GbkHead(order.OrderMemo.empty() ? note : order.OrderMemo + "; " + note, 200, 200);
    params::WriteRetailPosLog("支付结果调整", 0, "", order.OrderPaymentMoney, "收银员确认调整为支付成功", "", orderNo, 0,
                              0, 0);
    order.OrderRePrintFlag = true;

    const std::shared_ptr<const model::TPosSaleParam> sale = params::GetPosSaleParam();
    SettleRequest request;
    request.OpenDrawer = false;
    request.Print = true;
    request.Reprint = true;
    request.AskBeforePrinting = sale && sale->ShowPrintTips;
    // the cashier is there, and the points start from the member's points before this sale
    const std::unique_ptr<model::TPosOrder> before = SettleCopy(order);
    // A plain pointer to a copy taken before the commit changes the order; the copy must live
    // until Run has returned.
    request.CheckoutOrder = before.get();
    SettlementParts parts{m_parts.Orders,   m_parts.Journal, m_parts.Devices,  m_parts.Receipts,
                          m_parts.Services, prompt,          m_parts.Observer, &m_parts.Registry,
                          m_parts.ReserveNumbers, m_parts.MachineId};
    SettlementCommit commit(std::move(parts));
    CommitResult result = commit.Run(order, request);
    // Only the two failed outcomes need the attempt discarded; a reversed or refused one just ends
    // here. In all four the appeal and the snapshot remain, so the cashier can try again.
    if (result.Status == CommitStatus::Failed || result.Status == CommitStatus::FailedRemote) {
        commit.DiscardFailed(order.OrderNo);
        return false;
    }
    if (result.Status == CommitStatus::Reversed || result.Status == CommitStatus::Refused)
        return false;
    if (m_parts.ClearPendingAppeal)
        m_parts.ClearPendingAppeal(orderNo);
    // Removed only after a successful commit, as until then the snapshot is what the order can be
    // rebuilt from.
    m_parts.Snapshots.Delete(orderNo);
    m_settled = std::move(result.Saved);
    // Needs the saved refund and the number of the order it refers to; a refund without that
    // number invalidates nothing.
    if (refund && m_settled && !m_settled->OrderRefBillNo.empty() && m_parts.InvalidateRefundedOrderTickets)
        m_parts.InvalidateRefundedOrderTickets(*m_settled, m_settled->OrderRefBillNo);
    prompt.message(core::Format("单据[%s]已调整为已收款。", orderNo));
    return true;
}

} // namespace checkout
