/*
 * Closes a cashier's shift in two ways: RunShiftClose asks the cashier along the way, and
 * AutoCloseShift runs unattended. The attended run checks the stock, settles payments and coupons
 * still open, reads the shift row, goes through its questions, the cash count and the bank
 * terminal, and only then writes the close. A step that returns false ends the run with the shift
 * still open, while errors after the write are told and no longer stop it. The steps share one
 * Close record and reach the outside through TShiftClosePorts, whose pointers may be null. Cash
 * paid in online is tracked by a journal entry, so a repeated close reads the earlier payment back
 * before it considers a new one.
 */
#include "reports/shift/ShiftCloseSequence.h"

#include "calc/Apportion.h"
#include "calc/LineKinds.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "config/PosConfig.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/prompt/IDispatcher.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/SystemQuestion.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "reports/shift/ShiftIncomeJournal.h"
#include "reports/shift/ShiftRecords.h"
#include "reports/shift/print/ShiftPrinting.h"
#include "services/allpay/PayAppeal.h"
#include "services/context/HostContext.h"
#include "services/json/order/PosOrderJson.h"
#include "services/posorder.h"
#include "services/retailshift.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace reports {

namespace {

// Time differences come in days, so this factor turns them into seconds: 0.5 of a day is 43200
// seconds.
constexpr double kSecondsPerDay = 86400.0;

// The number the payment is queried and shown under: the entry's own payment reference when it has
// one, otherwise its document number. An entry with DocumentNum "A1" and an empty PaymentRef gives
// "A1".
std::string PayNumberOf(const params::TMoneyEntry &entry)
{
    return entry.PaymentRef.empty() ? entry.DocumentNum : entry.PaymentRef;
}

// The member pointer lets one helper read any boolean sale parameter. When no parameter record is
// loaded the answer is false, so each caller must treat false as its default behaviour.
bool SaleFlag(bool model::TPosSaleParam::*flag)
{
    const auto param = params::GetPosSaleParam();
    return param && (*param).*flag;
}

// Empty when nobody is logged in, so callers can store the result without a check of their own.
std::string UserName()
{
    const auto user = params::Session().ActiveUser();
    return user ? user->AppUserName : std::string();
}

//! Posts the sale's points when it has any (the port checks the point rule in force).
void PostPoints(model::TPosOrder &order, const TShiftClosePorts &ports)
{
    // The absolute value lets negative points through as well; anything within 0.001 of zero
    // counts as no points.
    if (std::fabs(order.OrderPoint) > 0.001 && ports.OrderServices != nullptr)
        ports.OrderServices->PostOrderPointsToCustomer(order);
}

// The peeked array can be null, which counts as zero lines.
int LineCount(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    return lines ? lines->Count() : 0;
}

//! Every item line of the sale is in the return state.
bool AllItemLinesReturned(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    // Stays false for a sale without item lines. Such a sale is not taken for a return, so
    // AppealOneSidedPayments asks about its payment and not about a refund.
    bool any = false;
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        // Lines that are not items have no say: one of them outside the return state does not turn
        // a return into a sale.
        if (!calc::IsItemLine(line))
            continue;
        any = true;
        if (!calc::HasState(line, model::PosOrderDetailStateReturn().Code))
            return false;
    }
    return any;
}

//! The held sales' voiding. `authoriser` names who allowed it (empty: nobody was asked);
//! `setPayee` books the logged-in cashier as the one who cancelled. A held sale with stored
//! payments is never voided: `refused` gets its text and the loop stops (manual) or goes on
//! (automatic, logged).
bool VoidHeldSales(model::TPosOrderArray &held,
                   const std::string &authoriser,
                   bool setPayee,
                   bool stopOnRefusal,
                   std::string &refused)
{
    // Each sale is handled on its own, so sales voided before a failure stay voided whatever
    // happens to the later ones.
    auto service = localdb::GetPOSOrderService(false);
    for (int i = 0; i < held.Count(); ++i) {
        model::TPosOrder &sale = *held.GetItems(i);
        try {
            // Asked again directly before each voiding, although HandleHeldSales has already
            // looked: the automatic close comes here without that earlier pass.
            const auto stored = service->RefreshPayments(&sale);
            if (stored && stored->Count() > 0) {
                refused = core::Format(kHeldPaidFormat, sale.OrderNo);
                core::LogWarn(refused);
                if (stopOnRefusal)
                    return false;
                // When the loop goes on, a later refusal overwrites the text, so at the end
                // refused holds the last one and the earlier ones are found in the log.
                continue;
            }
            // A held sale with no lines has nothing to list and is voided without an entry in the
            // operation log.
            if (LineCount(sale) > 0)
                params::WriteRetailPosLog("整单取消", 0, calc::GetOrderItemsText(sale),
                                          sale.OrderPaymentMoney, kHeldVoidMemo, authoriser,
                                          sale.OrderNo, 0, 0, 0);
            // Set before DoVoidV2, which receives the sale as it stands here. The automatic close
            // passes false, so the payee already on the sale is kept.
            if (setPayee)
                sale.OrderPayee = UserName();
            service->DoVoidV2(&sale);
        } catch (const std::exception &error) {
            refused = error.what();
            core::LogError(refused);
            if (stopOnRefusal)
                return false;
        }
    }
    // True does not prove that each sale was voided: with stopOnRefusal false, refusals and errors
    // show only in refused and in the log.
    return true;
}

//! A one-sided payment's sale made whole from the channel's answer; false when the answer
//! does not fit the sale (logged).
bool ApplyAppeal(model::TPosOrder &q,
                 const model::TPosOrder &o,
                 const TOnlinePayAppeal &appeal,
                 bool fromTemp,
                 const std::string &paymentMode)
{
    model::TPaymentArray *payments = q.GetPaymentArray();
    for (int i = 0; i < payments->Count(); ++i) {
        model::TPayment &payment = *payments->GetItems(i);
        payment.PaymentNo.clear();
        // The payment from the temporary record is the one being asked about, so its type is not
        // checked. In a sale restored from its snapshot only the online payments are adjusted, and
        // cash or card payments beside them keep their amounts and types.
        if (!fromTemp && !core::IsOnlinePaymentType(payment.PaymentPayBy))
            continue;
        // A Paid of zero is treated as no amount given and is not compared. Otherwise the amounts
        // must agree within 0.001: a payment of 50.00 against an answer of 45.00 rejects the sale.
        if (std::fabs(appeal.Paid) > 0.0 && std::fabs(payment.PaymentMoney - appeal.Paid) > 0.001) {
            core::LogWarn(core::Format("申述账单金额%.2f和实际账单金额%.2f元不一致。",
                                       payment.PaymentMoney, appeal.Paid));
            // Payments handled earlier in the loop may already be changed. The caller then drops
            // the whole sale object without saving it, so nothing half applied reaches the
            // database.
            return false;
        }
        if (appeal.Received > 0.001) {
            // The channel's name replaces the stored pay type in the 如意支付 mode, or in any mode
            // when the channel itself is 建行龙支付. An empty name never overwrites the stored type.
            if (!fromTemp && (paymentMode == "如意支付" || appeal.Channel == "建行龙支付")
                && !appeal.Channel.empty())
                payment.PaymentPayBy = appeal.Channel;
            payment.PaymentAcctNO = "POS消费";
            // The bill number is the order number followed directly by the pay number: order
            // "1001" with pay number "02" gives "100102". Without a snapshot both parts come from
            // the stored sale.
            payment.PaymentBillNo = fromTemp ? o.OrderNo + o.OrderPayNo : q.OrderNo + q.OrderPayNo;
            // What the customer paid beyond what the merchant received is booked as online
            // discount: 100.00 paid and 98.50 received adds 1.50. The sum is added to the existing
            // discount, not put in its place.
            if (std::fabs(appeal.Paid - appeal.Received) > 0.001)
                q.OrderOnlineDiscount += appeal.Paid - appeal.Received;
        }
    }
    return true;
}

} // namespace

// ---- the wait for the online payment ---------------------------------------------------------

ShiftIncomeWait::ShiftIncomeWait(core::IProgress *window, core::TDateTime start)
    : m_window(window)
    , m_start(start)
{}

// Works out the state from the start time and not from the number of calls, so late or missed
// ticks do not stretch the countdown. Once the wait is done further ticks change nothing.
void ShiftIncomeWait::tick(core::TDateTime now)
{
    if (Done())
        return;
    // A difference of day fractions can fall a hair short of a whole second. Five seconds may come
    // out as 4.9999999, which floor would cut to 4; the added 0.001 brings it back to 5.
    const int elapsed = static_cast<int>(std::floor((now - m_start) * kSecondsPerDay + 1e-3));
    if (elapsed <= kCountdownSeconds) {
        // A clock set back makes elapsed negative. It then counts as zero, so the remaining time
        // never exceeds kCountdownSeconds.
        m_remaining = kCountdownSeconds - (elapsed < 0 ? 0 : elapsed);
        // The bar is filled from the seconds left, so a remaining value of 30 stands at position
        // 70. The window may be null, in which case only the state is kept.
        if (m_window != nullptr)
            m_window->set(100 - m_remaining, core::Format(kWaitCountdownFormat, m_remaining));
        return;
    }
    // After the countdown the wait goes on for kExtraSeconds more with the window left as it is,
    // so a late answer can still be taken. Only beyond that time does it count as timed out.
    m_remaining = 0;
    if (elapsed > kCountdownSeconds + kExtraSeconds)
        m_timedOut = true;
}

// The first answer stays and a later one is ignored. No lock guards the result: PayInShiftIncome
// posts the channel's answer through the dispatcher and otherwise completes the wait on its own
// thread.
void ShiftIncomeWait::complete(TOnlinePayResult result)
{
    if (!m_result)
        m_result = std::move(result);
}

// ---- settling what is still open -------------------------------------------------------------

bool AppealOneSidedPayments(const model::TShiftTable &shift, const TShiftClosePorts &ports)
{
    auto service = localdb::GetPOSOrderService(false);
    std::unique_ptr<model::TPosOrderArray> open = service->FindCheckPayOrder(
        shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum);
    // Tells the callers that their totals are out of date: SettleOpenSales refreshes the screen's
    // model for it and AutoCloseShift counts the shift again.
    bool adjusted = false;
    for (int i = 0; open && i < open->Count(); ++i) {
        model::TPosOrder &o = *open->GetItems(i);
        // One try per sale, so a sale that fails is logged and the next one still gets its turn.
        // An error of the search above is not caught here and reaches the caller.
        try {
            std::unique_ptr<model::TPaymentArray> temp = service->GetTempPayment(o.OrderNo);
            // The channel answers with a single amount, which can be matched to one temporary
            // payment only. A sale with none or with several is left as it is.
            if (!temp || temp->Count() != 1)
                continue;
            std::unique_ptr<model::TPosOrder> q;
            // The sale's text kept with the temporary payment comes first and the snapshot file
            // second. When neither gives a text, q stays null and is built from the stored sale
            // further down.
            std::string text = temp->GetItems(0)->PaymentPosOrder;
            if (text.empty() && ports.Snapshots != nullptr) {
                // A snapshot that cannot be read counts as none, so the sale is still appealed
                // from its stored data.
                try {
                    text = ports.Snapshots->ReadSnapshot(o.OrderNo);
                } catch (const std::exception &) {
                    text.clear();
                }
            }
            if (!text.empty())
                q = services::json::TPosOrderJson::FromJsonText(text);

            std::string payNo = o.OrderNo;
            // A pay number shorter than six bytes is only a suffix and is put behind the order
            // number: "03" of order "S100" gives "S10003". A longer one is complete and used
            // alone, and without any pay number the order number itself is asked for.
            if (q && !q->OrderPayNo.empty())
                payNo = q->OrderPayNo.size() < 6 ? o.OrderNo + q->OrderPayNo : q->OrderPayNo;

            TOnlinePayAppeal appeal;
            // A sale whose item lines are all returned has paid money out, so the question is
            // whether its refund went through. Any other sale, including one without a snapshot,
            // is asked about as a payment.
            if (q && AllItemLinesReturned(*q)) {
                // Without a query port the refund counts as not completed and the sale stays open.
                if (ports.PayQuery == nullptr || !ports.PayQuery->QueryOnlinePayOrder(*q, q->LayawayOrderNo)) {
                    core::LogInfo(core::Format("单据号[%s]未退款完成", o.OrderNo));
                    continue;
                }
                core::LogInfo(core::Format("单据号[%s]退款完成", o.OrderNo));
                // An original bill that already has its refund sale must not get this one
                // completed as a second refund.
                if (!q->OrderRefBillNo.empty()
                    && service->CheckByRefBill(q->SystemBookCode, q->BranchNum, q->OrderRefBillNo)) {
                    core::LogInfo(core::Format("单据号[%s]已有对应退款单，不能申述成功", o.OrderNo));
                    continue;
                }
            } else {
                core::LogInfo(core::Format("单据号[%s][%s]开始校验单边账", o.OrderNo, payNo));
                // by the mode the payment was made in, as its entry keeps it (none kept: the
                // customer may still hold a code to pay), whatever the till's mode is now
                const std::optional<std::string> madeIn =
                    ports.Journal ? params::SalePayModeOf(*ports.Journal, payNo) : std::nullopt;
                if (ports.PayQuery != nullptr)
                    appeal = ports.PayQuery->QueryOnlinePayAppealMadeIn(payNo, o, o.OrderOperator, madeIn);
                else
                    appeal.Outcome = services::TPeerOutcome::Unknown("支付结果查询异常[线上支付查询不可用]");
                // Only a proven payment goes on. An unknown outcome is skipped just like a refused
                // one, so the sale stays open and is not completed on a guess.
                if (!appeal.Outcome.IsDone()) {
                    core::LogInfo(core::Format("单据号[%s]校验单边账不通过[%s]", o.OrderNo, appeal.Outcome.Reason));
                    continue;
                }
                core::LogInfo(core::Format("单据号[%s]校验单边账通过", o.OrderNo));
                const std::string mode = ports.PayQuery ? ports.PayQuery->PaymentMode() : std::string();
                if (q) {
                    // Must come before ApplyAppeal, which builds the bill number from q's order
                    // number.
                    q->OrderNo = o.OrderNo;
                    if (!ApplyAppeal(*q, o, appeal, false, mode))
                        continue;
                } else {
                    // Without a snapshot the stored sale is copied and given the temporary payment
                    // as its payments. The move empties temp, so it must not be used after this.
                    q = model::CloneOf(o);
                    q->SetPaymentArray(std::move(temp));
                    if (!ApplyAppeal(*q, o, appeal, true, mode))
                        continue;
                }
            }
            // On each path that gets here q is set: the refund branch requires it and the payment
            // branch fills it. The items are put on the lines before the recalculation, and each
            // line gets its own copy so the item found by the lookup is not shared.
            if (SaleFlag(&model::TPosSaleParam::IntegerOnlyForNormalItem))
                if (model::TPosOrderDetailArray *lines = q->PeekPosOrderDetailArray())
                    for (int k = 0; k < lines->Count(); ++k)
                        if (const auto item = params::FindPosItemByNum(lines->GetItems(k)->ItemNum))
                            lines->GetItems(k)->SetPosItem(model::CloneOf(*item));
            q->TransactionNo = appeal.TransactionNo;
            calc::RecalcPosOrder(*q, false, 0.0);

            try {
                model::TState &state = *q->GetOrderState();
                // The cancelled state goes before the completed one is added, so the sale does not
                // carry both.
                model::RemoveState(state, model::PosOrderStateCancelled());
                model::AddState(state, model::PosOrderStateCompleted());
                core::LogInfo(core::Format("单据号[%s]交班重新确认为支付成功。", o.OrderNo));
                // An existing memo is kept and the confirmation is put behind it after a
                // semicolon, so "A" becomes "A; 由收银员确认为支付成功".
                const std::string memo = q->OrderMemo.empty()
                                             ? std::string("由收银员确认为支付成功")
                                             : q->OrderMemo + "; 由收银员确认为支付成功";
                // cut at a character boundary, never inside a two-byte character
                q->OrderMemo = core::GbkHead(memo, 200, 200);
                params::WriteRetailPosLog("支付结果调整", 0, "", q->OrderPaymentMoney,
                                          "收银员交班确认调整为支付成功", "", q->OrderNo, 0, 0, 0);
                calc::RecalcOrderShareDiscount(*q, false);
                // the sale stays in the shift being closed
                q->ShiftTableNum = shift.ShiftTableNum;
                q->ShiftTableBizDay = shift.ShiftTableBizday;
                // All changes to state, memo, discount shares and shift have to be made by now,
                // because q is handed over for saving here.
                std::unique_ptr<model::TPosOrder> saved = service->DoPayment(q.get());
                // Deleted only after DoPayment has returned. If the saving throws, the snapshot
                // remains and a later close can restore the sale from it.
                if (ports.Snapshots != nullptr)
                    ports.Snapshots->DeleteSnapshot(o.OrderNo);
                // Coupons and points work on the sale that DoPayment returned and not on q; when
                // it returns nothing, both are skipped.
                if (saved) {
                    if (ports.OrderServices != nullptr)
                        ports.OrderServices->WriteOffOrderCoupons(*saved);
                    PostPoints(*saved, ports);
                }
            } catch (const std::exception &error) {
                core::LogError(std::string("交班调整支付失败：") + error.what());
                continue;
            }
            adjusted = true;
        } catch (const std::exception &error) {
            core::LogError(std::string("交班调整支付失败：") + error.what());
        }
    }
    return adjusted;
}

// Compares each open stored-value payment with the card system's own record. When the amounts
// match, the debit has already happened and only the local payment is brought up to date;
// otherwise the cashier is asked whether to debit the card now. The result tells whether the
// shift's figures have to be read again.
bool RedeductCardPayments(const model::TShiftTable &shift,
                          core::IPrompt &prompt,
                          const TShiftClosePorts &ports)
{
    auto service = localdb::GetPOSOrderService(false);
    std::unique_ptr<model::TPaymentArray> unpaid = service->FindShiftUnPaidPayments(
        shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum);
    bool changed = false;
    for (int i = 0; unpaid && i < unpaid->Count(); ++i) {
        model::TPayment &payment = *unpaid->GetItems(i);
        // Passes only stored-value payments with an open balance whose account text is 磁条卡 or 电子卡.
        // A balance within 0.001 of zero has nothing left to debit.
        if (payment.PaymentPayBy != "储值卡" || std::fabs(payment.PaymentBalance) <= 0.001
            || (payment.PaymentAcctNO != "磁条卡" && payment.PaymentAcctNO != "电子卡"))
            continue;
        std::optional<TCardConsumeRecord> consume;
        if (ports.CardRededuct != nullptr)
            consume = ports.CardRededuct->ReadRemoteCardConsume(shift.BookCode, payment.PaymentNo,
                                                                payment.PaymentCustNum);
        std::unique_ptr<model::TPosOrder> sale = service->Read(payment.OrderNo);
        // A record of 30.00 for a payment of 30.00 proves the debit, and debiting once more would
        // charge the customer twice. A missing record or another amount leads to the question
        // below.
        if (consume && std::fabs(consume->ConsumeMoney - payment.PaymentMoney) < 0.001) {
            payment.ConsumeWinningFlag = consume->WinningFlag;
            payment.PaymentPaid = consume->ConsumeMoney;
            payment.PaymentBalance = 0.0;
            // ConsumeBalance is the balance before the debit, so the card's new balance is the
            // difference: 200.00 before and 30.00 consumed leaves 170.00.
            payment.PaymentCardBalance = consume->ConsumeBalance - consume->ConsumeMoney;
            if (!payment.CardAntiPaymentFlag) {
                payment.PaymentMachine = platform::MachineId();
                payment.PaymentConsumeCount = consume->ConsumeCount;
                payment.PaymentPoint = consume->ConsumePoint;
                try {
                    service->UpdatePayment(&payment);
                } catch (const std::exception &error) {
                    core::LogError(core::Format(
                        "补扣ID消费卡扣款完成，但更新对应的支付明细时发生错误[支付单编号=%s]：%s",
                        payment.PaymentNo, std::string(error.what())));
                    // Leaves the whole loop and not only this payment: the payments after it are
                    // untouched, and changed keeps what the earlier ones set.
                    break;
                }
            }
            changed = true;
            if (sale)
                PostPoints(*sale, ports);
            continue;
        }
        // A refusal leaves the payment open and moves to the next one. It does not stop the close
        // here, because ConfirmPendingDebits asks about the undebited payments again.
        if (!prompt.confirm(core::Format(kRedeductQuestionFormat, payment.OrderNo)))
            continue;
        // The card screen may change the sale it is given, so it gets one read after the cashier
        // has answered.
        std::unique_ptr<model::TPosOrder> again = service->Read(payment.OrderNo);
        if (again && ports.CardRededuct != nullptr && ports.CardRededuct->ShowCardConsumeForm(*again)) {
            changed = true;
            PostPoints(*again, ports);
        }
    }
    return changed;
}

// Works line by line, so a sale listed with two coupon lines is read and handed over twice. The
// write-off gives no result, which is why changed means that a sale was handed over and not that
// its coupons were accepted.
bool RetryCouponWriteOff(const model::TShiftTable &shift, const TShiftClosePorts &ports)
{
    auto service = localdb::GetPOSOrderService(false);
    std::unique_ptr<model::TPosOrderDetailArray> lines = service->FindCouponCheckPayOrder(
        shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum);
    bool changed = false;
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        // Only lines in the plain sale state are retried, and lines whose memo mentions 美团 are
        // left out.
        if (calc::StateCode(line) != model::PosOrderDetailStateSale().Code
            || line.OrderDetailMemo.find("美团") != std::string::npos)
            continue;
        if (std::unique_ptr<model::TPosOrder> sale = service->Read(line.OrderNo)) {
            if (ports.OrderServices != nullptr) {
                ports.OrderServices->WriteOffOrderCoupons(*sale);
                changed = true;
            }
        }
    }
    return changed;
}

// ---- the close ---------------------------------------------------------------------------------

//! One run of the close over the screen's model.
struct ShiftCloseSequence::Close
{
    // The model and the prompt are borrowed references. Close lives on the stack of RunShiftClose,
    // so both only need to outlast that call.
    CloseCashModel &Model;
    core::IPrompt &Prompt;
    // Null until RunShiftClose has read the shift after the settling. The steps from
    // ConfirmPendingDebits on use it without a check and must not be called earlier.
    std::unique_ptr<model::TShiftTable> S;
    // Starts empty and is handed to CheckPrivilege when the cashier lacks a right. The operation
    // log entries written later in the same run take the name from here.
    std::string Authoriser;
    // May be null when no branch is loaded, so each branch setting is read only after a test of
    // the pointer.
    std::shared_ptr<model::TBranch> Branch;
};

namespace {

//! Holds the screen's busy flag for the whole close.
class BusyGuard
{
public:
    explicit BusyGuard(CloseCashModel &model)
        : m_model(model)
    {
        m_model.SetBusy(true);
    }
    // Runs on each early return and on exceptions too, so the screen does not stay locked after a
    // close that stopped halfway.
    ~BusyGuard() { m_model.SetBusy(false); }
    // A copy would clear the busy flag when it is destroyed, while the close is still running.
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    CloseCashModel &m_model;
};

} // namespace

// The struct is copied but its pointers are only borrowed, so the port objects must outlive this
// sequence.
ShiftCloseSequence::ShiftCloseSequence(TShiftClosePorts ports)
    : m_ports(ports)
{}

void ShiftCloseSequence::RunShiftClose(CloseCashModel &model)
{
    Close c{model, model.Prompt(), nullptr, {}, params::CurrentBranch()};
    if (!CheckNegativeStock(c))
        return;
    // Tested before the guard is made: a nested guard would clear the flag of the run still in
    // progress when it goes out of scope.
    if (model.Busy())
        return;
    const BusyGuard busy(model);
    if (!SettleOpenSales(c))
        return;
    try {
        // Fetched only after the settling, so the row is not one read before the sales were
        // adjusted.
        const model::TShiftTable &shift = model.Shift();
        c.S = localdb::GetRetailShiftTableService()->ReadShiftTable(
            shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum);
    } catch (const std::exception &error) {
        c.Prompt.message(error.what());
        return;
    }
    // With no stored row the screen's own shift is copied, so c.S is not null for any later step.
    if (!c.S)
        c.S = model::CloneOf(model.Shift());
    if (!c.Prompt.confirm(kCloseQuestion))
        return;
    // The order counts, since each step runs only when the one before agreed. If the terminal
    // stops the close after CountCash has paid the cash in online, the shift stays open, and the
    // journal entry keeps the next attempt from paying the same cash again.
    if (!ConfirmPendingDebits(c) || !HandleHeldSales(c) || !CountCash(c) || !SettleBankTerminal(c))
        return;
    if (!CloseShift(c))
        return;
    // Allowed only once the close is written, because until then this entry is what prevents a
    // second payment.
    ForgetPaidIncome(*c.S);
    AfterClose(c);
}

// Asks the server only when the branch forbids closing with negative stock and the port exists;
// otherwise the step passes. An error counts as a refusal, because the stock is then not known to
// be in order.
bool ShiftCloseSequence::CheckNegativeStock(Close &c)
{
    if (!c.Branch || !c.Branch->NegativeInventoryNoShiftClosed || m_ports.NegativeStock == nullptr)
        return true;
    try {
        const model::TShiftTable &shift = c.Model.Shift();
        const int storehouse = services::Host().RoContext().GetStorehouseNum();
        if (m_ports.NegativeStock->HasNegativeStock(shift.BookCode, shift.BranchNum, storehouse)) {
            c.Prompt.message(kNegativeStockRefusal);
            return false;
        }
    } catch (const std::exception &error) {
        c.Prompt.message(error.what());
        return false;
    }
    return true;
}

bool ShiftCloseSequence::SettleOpenSales(Close &c)
{
    const model::TShiftTable &shift = c.Model.Shift();
    bool changed = false;
    try {
        // The call stands before the "|| changed" in all three lines on purpose. The other way
        // round, a change made by one step would short-circuit the next and its open payments or
        // coupons would be skipped.
        changed = AppealOneSidedPayments(shift, m_ports) || changed;
        changed = RedeductCardPayments(shift, c.Prompt, m_ports) || changed;
        changed = RetryCouponWriteOff(shift, m_ports) || changed;
    } catch (const std::exception &error) {
        // An error ends the close, but sales settled before it stay settled and are not rolled
        // back.
        core::LogError(error.what());
        c.Prompt.message(error.what());
        return false;
    }
    // The figures the close books are those with the sales just settled.
    if (changed) {
        c.Model.refresh();
        // CloseShift books totals taken from this model, so the close must not go on with a count
        // that did not complete.
        if (!c.Model.CountCompleted())
            return false;
    }
    return true;
}

// Asks up to two questions, one about open online payments and one about card payments not yet
// debited. Neither blocks the close by itself: the cashier's yes lets it go on, and even a failed
// search for card payments becomes a question showing the error.
bool ShiftCloseSequence::ConfirmPendingDebits(Close &c)
{
    // A payment the till never learnt the outcome of may have taken the customer's money: the
    // close names each one with its amount before it goes on.
    if (m_ports.Snapshots) {
        const std::string open = m_ports.Snapshots->OpenOnlinePaymentsText();
        if (!open.empty()
            && !core::AskSystemQuestion(c.Prompt, "提示", core::Format(kOpenOnlinePaymentsFormat, open),
                                        core::QuestionIcon::Question))
            return false;
    }
    std::string text;
    try {
        text = localdb::GetPOSOrderService(false)->FindShiftCardUnPaid(
            c.S->BookCode, c.S->BranchNum, c.S->ShiftTableBizday, c.S->ShiftTableNum);
    } catch (const std::exception &error) {
        core::LogError(std::string("查询未扣款记录失败：") + error.what());
        return core::AskSystemQuestion(
            c.Prompt, "提示", core::Format(kPendingDebitsFailedFormat, std::string(error.what())),
            core::QuestionIcon::Question);
    }
    if (text.empty())
        return true;
    return core::AskSystemQuestion(c.Prompt, "提示", core::Format(kPendingDebitsFormat, text),
                                   core::QuestionIcon::Question);
}

// When the shop allows held sales to outlast the shift, one confirmation is enough and nothing is
// voided. Otherwise all of them have to be voided, either by the cashier's own right or by that of
// someone who authorises it.
bool ShiftCloseSequence::HandleHeldSales(Close &c)
{
    std::unique_ptr<model::TPosOrderArray> held;
    try {
        held = localdb::GetPOSOrderService(false)->FindInitOrderOfShiftTable(
            c.S->BookCode, c.S->BranchNum, c.S->ShiftTableBizday, c.S->ShiftTableNum, true);
    } catch (const std::exception &error) {
        c.Prompt.message(error.what());
        return false;
    }
    if (!held || held->Count() == 0)
        return true;
    const int count = held->Count();
    if (SaleFlag(&model::TPosSaleParam::PosCloseAllowPlaceOrder))
        return c.Prompt.confirm(core::Format(kHeldKeptFormat, count));
    // A held sale that already took money is settled first, before any of them is voided.
    try {
        auto service = localdb::GetPOSOrderService(false);
        // A pass of its own, because voiding cannot be taken back here: with three held sales of
        // which the third has a payment, the first two would otherwise be gone before the refusal.
        for (int i = 0; i < count; ++i) {
            const auto stored = service->RefreshPayments(held->GetItems(i));
            if (stored && stored->Count() > 0) {
                c.Prompt.message(core::Format(kHeldPaidFormat, held->GetItems(i)->OrderNo));
                return false;
            }
        }
    } catch (const std::exception &error) {
        c.Prompt.message(error.what());
        return false;
    }
    // A cashier with the right only confirms. Without it c.Authoriser is passed to the privilege
    // check, and a refused check stops the close.
    if (params::Session().HasPrivilege("整单删除", "查询")) {
        if (!c.Prompt.confirm(core::Format(kHeldVoidFormat, count)))
            return false;
    } else {
        c.Prompt.message(core::Format(kHeldNeedsRightFormat, count));
        if (!params::CheckPrivilege("整单删除", c.Authoriser, "查询"))
            return false;
    }
    // Voiding stops at the first refusal here, so this text names the sale or the error that
    // caused it.
    std::string refused;
    if (!VoidHeldSales(*held, c.Authoriser, true, true, refused)) {
        c.Prompt.message(refused);
        return false;
    }
    return true;
}

// Opens the drawer, lets the cashier enter the counted cash when the settings ask for it, and pays
// it in online when the branch wants that. False means that the count was cancelled or the payment
// is not settled, and the shift stays open.
bool ShiftCloseSequence::CountCash(Close &c)
{
    const TPaymentTotal &totals = *c.Model.Totals();
    double expected = 0.0;
    // The amount offered to the cash entry: 500.00 in cash and 100.00 of wallet deposits give
    // 600.00. Without the branch setting it stays 0.
    if (c.Branch && c.Branch->PosShiftAutomaticallyCash)
        expected = totals.CashTotal + totals.WalletDeposit;
    // A drawer that does not open is only logged, because the count does not depend on it.
    if (m_ports.Drawer != nullptr) {
        try {
            m_ports.Drawer->OpenCashDrawer();
        } catch (const std::exception &error) {
            core::LogError(error.what());
        }
    }
    // Any one of these conditions skips the cash entry, and with it the online payment below,
    // which relies on the amount entered there.
    if (!SaleFlag(&model::TPosSaleParam::ShiftEndNeedInputActualCash) || !c.S->ShiftTableNeedCarry
        || !totals.HasCashOrUnionPay())
        return true;
    // An InputClosedCash that is not set counts as cancelled. The drawer may already be open at
    // this point, so the cancelled count is recorded in the operation log.
    if (!InputClosedCash || !InputClosedCash(c.Prompt, *c.S, expected)) {
        params::WriteRetailPosLog("打开钱箱", 0, "", 0, kDrawerCancelMemo, c.Authoriser, "", 0, 0, 0);
        return false;
    }
    // Nothing is paid in for a count of zero; the amount tested is the one the entry has just left
    // in c.S.
    if (c.Branch && c.S->ShiftTableActualMoney > 0.0001 && c.Branch->PosShiftEnableOnlineCash)
        return PayInShiftIncome(c);
    return true;
}

// Lets the close go on over a payment that was not confirmed in the normal way, provided the shift
// could be marked for it. The flag is set first because the port receives the shift with it.
bool ShiftCloseSequence::FlagOpenOutcome(Close &c)
{
    c.S->ShiftTableErrorFlag = true;
    try {
        // Thrown so that a missing port takes the same path as a failed mark: the cashier is told
        // and the close stops.
        if (m_ports.ErrorMark == nullptr)
            throw std::runtime_error(kNoIncomeChannelText);
        m_ports.ErrorMark->MarkShiftErrorFlag(*c.S);
    } catch (const std::exception &error) {
        c.Prompt.message(error.what());
        return false;
    }
    return true;
}

// Without a query port the answer is unknown and not refused, since a refusal would make
// SettleOpenIncome remove the entry of a payment that may have been taken.
services::TPeerOutcome ShiftCloseSequence::ReadBackIncome(const params::TMoneyEntry &entry)
{
    if (m_ports.PayQuery == nullptr)
        return services::TPeerOutcome::Unknown(kNoIncomeChannelText);
    // by the mode the payment was made in: a code the customer may still pay is closed first
    return m_ports.PayQuery->ReadBackPaymentMadeIn(PayNumberOf(entry), params::PayModeOf(entry));
}

// Turns the read-back of a journaled payment into one of three answers. True lets the close go on,
// false stops it, and nothing means the payment is proven unpaid, its entry is gone and the caller
// may pay anew. The last comes only with tellRefusal false; otherwise the cashier is told of the
// refusal and the answer is false.
std::optional<bool> ShiftCloseSequence::SettleOpenIncome(Close &c,
                                                         params::TMoneyEntry &entry,
                                                         bool tellRefusal,
                                                         bool stillPaying,
                                                         const std::string &failure)
{
    const params::TMoneyJournal &journal = *m_ports.Journal;
    services::TPeerOutcome paid = ReadBackIncome(entry);
    // a payment the customer may still be confirming is not proven unpaid by a log that does
    // not hold it paid yet; one whose code the read-back closed is
    if (paid.IsRefused() && stillPaying && paid.Code != services::kPayReversedCode)
        paid = services::TPeerOutcome::Unknown(paid.Reason);
    if (paid.IsDone()) {
        core::LogInfo(core::Format("交班现金收入[%s]核实已支付", entry.DocumentNum));
        // Marked as done before the shift is flagged. If the flagging fails, the next attempt
        // still finds a paid entry and does not pay again.
        journal.Mark(entry, params::TMoneyStage::Done);
        return FlagOpenOutcome(c);
    }
    if (paid.IsRefused()) {
        // proven not paid: nothing moved under the number, and the cashier is told so
        core::LogInfo(core::Format("交班现金收入[%s]核实未支付：%s", entry.DocumentNum, paid.Reason));
        journal.Remove(entry);
        if (!tellRefusal)
            return std::nullopt;
        // The text of the failed payment itself is preferred, and the read-back's reason is shown
        // only when there is none.
        c.Prompt.message(kPayFailedPrefix + (failure.empty() ? paid.Reason : failure));
        return false;
    }
    // the read-back cannot tell: the payment stays open under its number, and only the cashier's
    // word lets the close go on over it
    journal.Mark(entry, params::TMoneyStage::Unknown);
    journal.Note(entry, paid.Reason);
    const std::string number = PayNumberOf(entry);
    // The question names the amount sent under this number, which can differ from the present
    // count: an entry over 500.00 is asked about as 500.00 even when 520.00 is counted now. The
    // count serves only when the entry holds no amount.
    const double amount = entry.Amount.value_or(c.S->ShiftTableActualMoney);
    // (the order's question box: the one that holds a payment's number and amount whole)
    if (!c.Prompt.orderConfirm(core::Format(kPayOpenQuestionFormat, number, amount))) {
        // The entry stays marked as unknown, so the next attempt starts with another read-back of
        // the same number.
        c.Prompt.message(core::Format(kPayOpenKeptFormat, number, amount));
        return false;
    }
    // the cashier's word is a finding like a manager's: kept with the name, logged, and checked by
    // the payment's later read-backs, which the shift's cash follows
    KeepShiftIncomePaidOnWord(journal, entry, UserName());
    return FlagOpenOutcome(c);
}

// Pays the counted cash in through the online channel. An earlier entry of this shift is settled
// first; then the code is entered, the sale built, the entry written, the payment started and its
// result judged. True lets the close go on, while false leaves the shift open for another attempt.
// Without a journal no payment is made, because a lost reply could not be followed up.
bool ShiftCloseSequence::PayInShiftIncome(Close &c)
{
    if (m_ports.Journal == nullptr) {
        c.Prompt.message(std::string(kPayFailedPrefix) + kNoIncomeChannelText);
        return false;
    }
    const params::TMoneyJournal &journal = *m_ports.Journal;
    try {
        // The shift's cash is paid under one number, whatever happened to an earlier attempt: an
        // earlier payment proven is the shift's, one whose outcome is open is read back first.
        if (std::optional<params::TMoneyEntry> earlier = FindShiftIncomeEntry(journal, *c.S)) {
            switch (earlier->Stage) {
            case params::TMoneyStage::Numbered:
            case params::TMoneyStage::Refused:
                // No money moved in these two stages, so the entry is dropped and a new payment
                // may start.
                journal.Remove(*earlier);
                break;
            case params::TMoneyStage::InFlight:
            case params::TMoneyStage::Unknown:
                // A value ends the method with that answer. Nothing means the earlier payment is
                // proven unpaid and a new one follows below; the cashier is not told of it,
                // because tellRefusal is false.
                if (const std::optional<bool> settled = SettleOpenIncome(c, *earlier, false, false, std::string()))
                    return *settled;
                break;
            default:
                core::LogInfo(core::Format("交班现金收入[%s]已支付，不再重复支付", earlier->DocumentNum));
                // The remaining stages count as paid, so no second payment is made even when the
                // amounts differ. With 500.00 paid and 520.00 counted the cashier sees both
                // figures and the close goes on.
                if (earlier->Amount && std::fabs(*earlier->Amount - c.S->ShiftTableActualMoney) > 0.001)
                    c.Prompt.message(core::Format(kIncomePaidOtherAmountFormat, earlier->DocumentNum,
                                                  *earlier->Amount, c.S->ShiftTableActualMoney));
                return true;
            }
        }
    } catch (const std::exception &error) {
        // When the journal cannot be read, nobody knows whether an earlier payment exists, so no
        // new one is started.
        core::LogError(error.what());
        c.Prompt.message(std::string(kPayFailedPrefix) + kIncomeRecordFailedText);
        return false;
    }
    // Tested only now because a shift whose cash is already paid does not need the payment channel
    // any more.
    if (m_ports.ShiftIncome == nullptr) {
        c.Prompt.message(std::string(kPayFailedPrefix) + kNoIncomeChannelText);
        return false;
    }
    const auto code = m_ports.ShiftIncome->InputOnlinePayCode(c.S->ShiftTableActualMoney);
    // A cancelled entry stops the close, and since nothing has been journaled yet there is nothing
    // to clean up.
    if (!code)
        return false;
    std::string payType = code->PayType;
    // Longer names that contain this one are cut down to it, so the sale, the journal entry and
    // the channel all get the same pay type.
    if (payType.find("银联一码付") != std::string::npos)
        payType = "银联一码付";
    std::unique_ptr<model::TPosOrder> sale;
    try {
        sale = m_ports.ShiftIncome->BuildShiftIncomeOrder(*c.S, payType, code->Code);
    } catch (const std::exception &error) {
        c.Prompt.message(std::string(kPayFailedPrefix) + error.what());
        return false;
    }
    if (!sale) {
        c.Prompt.message(std::string(kPayFailedPrefix) + kNoIncomeChannelText);
        return false;
    }
    // the number is kept before the first byte goes out
    params::TMoneyEntry entry = NewShiftIncomeEntry(
        *c.S, sale->OrderNo, c.S->ShiftTableActualMoney, payType,
        core::FormatDateTime("yyyy-mm-dd hh:nn:ss", params::Session().Now()));
    // its read-back goes by the mode it is paid in, whatever the till's mode is by then; none
    // kept when the mode cannot be read (read back as a code the customer may still pay)
    if (m_ports.PayQuery)
        params::KeepPayModeRead(entry, [this] { return m_ports.PayQuery->PaymentMode(); });
    // If the entry cannot be written the payment is not started: once the request is out, only the
    // stored number allows its outcome to be read back.
    try {
        journal.Write(entry);
    } catch (const std::exception &error) {
        core::LogError(error.what());
        c.Prompt.message(std::string(kPayFailedPrefix) + kIncomeNotJournaledText);
        return false;
    }

    std::unique_ptr<core::IProgress> window = c.Prompt.progress(kWaitTitle, 100);
    // Shared with the callback, because an answer may arrive after a timeout when this method has
    // already returned. complete() touches only the result and not the window, which is gone by
    // then.
    auto wait = std::make_shared<ShiftIncomeWait>(window.get(), params::Session().Now());
    core::IDispatcher *dispatcher = m_ports.Dispatcher;
    std::string startError;
    // The answer comes on the payment's thread: it reaches the wait on this thread only.
    const bool started = m_ports.ShiftIncome->Start(
        *sale, payType,
        [wait, dispatcher](TOnlinePayResult result) {
            if (dispatcher != nullptr)
                dispatcher->Post([wait, result] { wait->complete(result); });
        },
        startError);
    // A payment that did not start gets its reason as the result at once, and the wait loop is not
    // run.
    if (!started)
        wait->complete({false, startError, {}});
    else if (RunWait)
        RunWait(*wait);
    if (window)
        window->close();

    // Without an answer the result keeps its defaults, neither a success nor marked as not sent,
    // so it falls through to the read-back below.
    TOnlinePayResult result;
    if (wait->Result())
        result = *wait->Result();
    try {
        if (!started) {
            journal.Remove(entry); // nothing went out
            c.Prompt.message(kPayFailedPrefix + result.Message);
            return false;
        }
        if (result.Success) {
            journal.Mark(entry, params::TMoneyStage::Done);
            return true;
        }
        core::LogError(core::Format("交班现金支付失败[%s]", result.Message));
        // Has to be tested before the read-back, which would otherwise report an unknown outcome
        // and ask the cashier about a payment that cannot exist.
        if (result.NotSent) {
            // the request never left the till: nothing was taken under the number, and a
            // read-back would meet the same closed door; the next payment may draw a new number
            journal.Remove(entry);
            c.Prompt.message(std::string(kPayFailedPrefix) + services::kNotSentText);
            return false;
        }
        // An open outcome (no answer, a lost or unproven reply, the codes that leave it open) and a
        // refusal alike are read back under the number before anything is believed: a service
        // that booked the payment and answered a code in place of its record has taken the money.
        const bool stillPaying = wait->TimedOut() || result.Code == "12003" || result.Code == "12004";
        const std::optional<bool> settled = SettleOpenIncome(c, entry, true, stillPaying, result.Message);
        // With tellRefusal true SettleOpenIncome gives a value on each of its paths, so the false
        // is only a fallback that keeps the shift open.
        return settled ? *settled : false;
    } catch (const std::exception &error) {
        // the entry stays as last written: the next attempt and the login read it back
        core::LogError(error.what());
        c.Prompt.message(std::string(kPayFailedPrefix) + kIncomeRecordFailedText);
        return false;
    }
}

// Both kinds of close call this after the shift is written. An error is therefore only logged,
// since it can no longer change the close.
void ShiftCloseSequence::ForgetPaidIncome(const model::TShiftTable &shift)
{
    if (m_ports.Journal == nullptr)
        return;
    try {
        // the closed shift holds the cash its payment took: the entry has done its work, unless
        // the payment is paid only on a manager's word, which the service's answer still checks
        if (const std::optional<params::TMoneyEntry> paid = FindShiftIncomeEntry(*m_ports.Journal, shift))
            if (!params::MayHaveMoved(paid->Stage) && paid->Stage != params::TMoneyStage::Refused
                && !ShiftIncomePaidOnAWordUnconfirmed(*paid))
                m_ports.Journal->Remove(*paid);
    } catch (const std::exception &error) {
        // left for the login's resolve, which settles it once it finds the shift closed
        core::LogError(error.what());
    }
}

// Runs a transaction on the bank terminal before the shift is closed. The step passes at once when
// the terminal is not enabled or its type is one of the two named below.
bool ShiftCloseSequence::SettleBankTerminal(Close &c)
{
    const auto settings = params::Session().PosConfig();
    if (!settings || !settings->MisAllinPay.Enabled)
        return true;
    const std::string &bankType = settings->MisAllinPay.PayType;
    if (bankType == "浙江农信" || bankType == "触联天下")
        return true;
    // The loop has three ways out. A missing or unreachable terminal stops the close, a successful
    // transaction lets it go on, and after a refused one the cashier either tries again or answers
    // no and goes on without it.
    for (;;) {
        std::string error;
        bool done = false;
        try {
            // Raised as an exception so that a till without this port shows the same warning as
            // one whose terminal cannot be reached.
            if (m_ports.BankTerminal == nullptr)
                throw std::runtime_error(bankType);
            done = m_ports.BankTerminal->PayAmountByBankTerminal("01", 14, 0.01, bankType, error);
        } catch (const std::exception &failure) {
            c.Prompt.systemBox("提示", core::Format(kBankDeviceFormat, std::string(failure.what())),
                               core::SystemIcon::Warning);
            return false;
        }
        if (done)
            return true;
        if (!core::AskSystemQuestion(c.Prompt, "提示", core::Format(kBankRetryFormat, error),
                                     core::QuestionIcon::Warning))
            return true;
    }
}

// Closes c.S and not the screen's shift, because c.S carries the counted cash and the error flag.
// The shift the service returns is put into the totals, which are what AfterClose prints.
bool ShiftCloseSequence::CloseShift(Close &c)
{
    TPaymentTotal &totals = *c.Model.Totals();
    try {
        core::LogInfo("开始班次交班");
        totals.ShiftTable =
            localdb::GetRetailShiftTableService()->CloseShiftTable(c.S.get(), &totals.BankSummaries);
        core::LogInfo("完成班次交班");
    } catch (const std::exception &error) {
        // nothing was written: the shift stays open and "交班" may try again
        core::LogError(error.what());
        c.Prompt.message(error.what());
        return false;
    }
    return true;
}

// Each block catches its own errors, so a failed print does not keep the upload, the closed mark
// or the exit from being reached.
void ShiftCloseSequence::AfterClose(Close &c)
{
    // The shift is closed: from here every error is told and the sequence still reaches the
    // end, so that no second close can start from this screen.
    TPaymentTotal &totals = *c.Model.Totals();
    auto told = [&](const std::exception &error) {
        core::LogError(error.what());
        c.Prompt.message(error.what());
    };
    try {
        // When remote data could not be read the figures may be incomplete, so the cashier decides
        // whether they are printed at all.
        if (!totals.RemoteReadFailed || AskPrintDespiteReadFailure(c.Prompt)) {
            params::ISessionState &session = params::Session();
            // Someone else may authorise the print when the cashier lacks the right; if that is
            // refused too, the shift is closed without a printout.
            if (session.HasPrivilege("交班打印", "查询")
                || params::CheckPrivilege("交班打印", c.Authoriser, "查询"))
                PrintShiftTable(&totals);
        }
    } catch (const std::exception &error) {
        told(error);
    }
    try {
        if (ClearRunningMark)
            ClearRunningMark();
    } catch (const std::exception &error) {
        told(error);
    }
    params::ISessionState &session = params::Session();
    if (session.IsLocalDataMode()) {
        if (session.IsOnline()) {
            bool uploaded = false;
            try {
                // The second call runs only when the first returns false, which gives the upload
                // one more try. An exception skips that try and counts as not uploaded.
                if (m_ports.Sync != nullptr)
                    uploaded = m_ports.Sync->SyncData(true) || m_ports.Sync->SyncData(true);
            } catch (const std::exception &error) {
                core::LogError(error.what());
            }
            if (!uploaded)
                c.Prompt.message(kOfflineUploadText);
            // only data that reached the server is removed
            c.Model.deleteOldSalesNow();
            c.Prompt.message(kRestartText);
        } else {
            // Without a connection nothing can be uploaded, so this branch only tells the cashier
            // and removes no data.
            c.Prompt.message(kOfflineUploadText);
            c.Prompt.message(kRestartText);
        }
    } else {
        c.Prompt.message(kRemoteCloseDoneText);
    }
    // Set before the exit is called, so the screen counts as closed even when the exit is missing
    // or fails.
    c.Model.SetClosed();
    try {
        if (m_ports.Exit != nullptr)
            m_ports.Exit->ExitAfterShiftClose();
    } catch (const std::exception &error) {
        told(error);
    }
}

// ---- the automatic close ---------------------------------------------------------------------

namespace {

// Passes the steps of reading the records on to a progress window. A text is only remembered when
// it is logged and appears with the next position. The window is borrowed and may be null.
class TWindowSteps final : public IShiftProgress
{
public:
    explicit TWindowSteps(core::IProgress *window)
        : m_window(window)
    {}
    void StepLog(const std::string &line) override { m_text = line; }
    void StepPosition(int position) override
    {
        if (m_window != nullptr)
            m_window->set(position, m_text);
    }

private:
    core::IProgress *m_window;
    std::string m_text;
};

// Reads the records and card counts anew on each call and builds fresh totals, so AutoCloseShift
// can simply replace its old ones after the appeal has changed a sale.
std::unique_ptr<TPaymentTotal> CountClosingShift(const model::TShiftTable &shift, TWindowSteps &steps)
{
    TShiftRecords records =
        ReadShiftRecords(TShiftRecordsProfile::AutomaticClose, shift, false, &steps);
    std::unique_ptr<TPaymentTotal> totals = BuildTotals(TShiftRecordsProfile::AutomaticClose, records);
    const TIssuedAndRecycled cards = IssuedAndRecycledCounts(shift);
    totals->IssuedCardCount = cards.Issued;
    totals->RecycledCardCount = cards.Recycled;
    return totals;
}

} // namespace

// Closes a shift without asking anything: the prompt serves only for the progress window, and
// standard exceptions are logged and not passed on. Card payments are not debited again, coupons
// are not retried, no cash is counted and the bank terminal is not used.
void ShiftCloseSequence::AutoCloseShift(const model::TShiftTable &shift, core::IPrompt &prompt)
{
    const std::string who = core::Format("收银[%s]班次[%s-%d]", shift.ShiftTableUserName,
                                         shift.ShiftTableBizday, shift.ShiftTableNum);
    std::unique_ptr<core::IProgress> window =
        prompt.progress(core::Format("正在执行%s自动交班", who), 100);
    core::LogInfo(core::Format("开始%s自动交班", who));
    TWindowSteps steps(window.get());
    try {
        std::unique_ptr<TPaymentTotal> totals = CountClosingShift(shift, steps);

        // The same setting as in the attended close decides whether held sales may outlast the
        // shift.
        if (!SaleFlag(&model::TPosSaleParam::PosCloseAllowPlaceOrder)) {
            std::unique_ptr<model::TPosOrderArray> held =
                localdb::GetPOSOrderService(false)->FindInitOrderOfShiftTable(
                    shift.BookCode, shift.BranchNum, shift.ShiftTableBizday, shift.ShiftTableNum,
                    false);
            std::string refused;
            // No authoriser is named and the payee is left alone, because no cashier is acting
            // here. A sale that cannot be voided is only logged and the close goes on.
            if (held)
                VoidHeldSales(*held, std::string(), false, false, refused);
        }

        core::LogInfo("开始单边账申述流程");
        bool adjusted = false;
        // Has a try of its own, so a failed appeal does not keep the shift from being closed.
        try {
            adjusted = AppealOneSidedPayments(shift, m_ports);
        } catch (const std::exception &error) {
            core::LogError(std::string("单边账申述：") + error.what());
        }
        core::LogInfo("完成单边账申述流程");
        // the closed figures hold the sales the appeal settled
        if (adjusted)
            totals = CountClosingShift(shift, steps);

        // The order matters: the journal entry is dropped only after the close is written, and
        // printing comes last so that a printer error cannot prevent either.
        try {
            totals->ShiftTable =
                localdb::GetRetailShiftTableService()->CloseShiftTable(&shift, &totals->BankSummaries);
            ForgetPaidIncome(shift);
            PrintShiftTable(totals.get());
        } catch (const std::exception &error) {
            core::LogError(std::string("自动交班失败") + error.what());
        }
    } catch (const std::exception &error) {
        core::LogError(std::string("自动交班失败") + error.what());
    }
    // Reached after a failure as well, so the window does not stay open; a null window is skipped.
    if (window) {
        window->set(100, std::string());
        window->close();
    }
    core::LogInfo(core::Format("完成%s自动交班", who));
}

} // namespace reports
