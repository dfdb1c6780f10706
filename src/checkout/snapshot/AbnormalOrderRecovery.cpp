/*
 * Asks the online payment service whether an order left open was in fact paid and, if so, settles
 * it as a sale. RecoverAbnormalOrder clears the last result, turns exceptions into a false return
 * and hands over to Recover. That one gathers the pending payment and the snapshot, queries the
 * candidate payment numbers, writes the confirmed payment onto a copy of the order, recalculates
 * it and passes it to SettlementCommit. The caller's order is read but not changed; the settled
 * one is left in m_settled, and m_appealDenied records that the numbers were refused. The snapshot
 * is deleted after the commit, so a recovery that stops earlier leaves it in place.
 */
#include "checkout/snapshot/AbnormalOrderRecovery.h"

#include "calc/OrderTotals.h"
#include "config/TenantLists.h"
#include "checkout/online/OnlinePaymentWorker.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "params/items/ItemLookup.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "services/json/order/PosOrderJson.h"
#include "services/posorder.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <string_view>
#include <utility>

namespace checkout {

namespace {

// The letter O is left out, so the letter before P is N. PreviousSuffixLetter relies on this
// order.
constexpr std::string_view kOrderNoSuffixLetters = "ABCDEFGHIJKLMNPQRSTUVWXYZ";

} // namespace

// Checks the amount before it writes anything, so a refusal leaves both the payment and
// onlineDiscount as they were. onlineDiscount is added to, not set, so the caller passes in the
// running total.
bool CompleteOnlinePayment(model::TPayment &payment, const OnlinePayAppealAnswer &answer, const std::string &payNo,
                           double &onlineDiscount, std::string &refusal, const OnlinePaymentRules &rules)
{
    // A paid amount of zero skips the comparison. Otherwise a difference of a single cent refuses:
    // 50.00 on the payment against 49.99 paid is over the 0.001 tolerance.
    if (std::fabs(answer.PaidMoney) > 0.0001 && std::fabs(answer.PaidMoney - payment.PaymentMoney) > 0.001) {
        refusal = core::Format("申述账单金额%.2f，实际账单金额%.2f元。", payment.PaymentMoney, answer.PaidMoney);
        return false;
    }
    payment.PaymentAcctNO = "POS消费";
    payment.PaymentBillNo = payNo;
    // a channel the service left unnamed never empties the payment's type
    if (!answer.Channel.empty() && (rules.ChannelAsPayBy || answer.Channel == "建行龙支付"))
        payment.PaymentPayBy = answer.Channel;
    // What the customer paid beyond what was received counts as online discount: paid 50.00 and
    // received 48.00 adds 2.00. A received amount of zero adds nothing.
    if (answer.ReceivedMoney > 0.001 && std::fabs(answer.ReceivedMoney - answer.PaidMoney) > 0.001) {
        onlineDiscount += answer.PaidMoney - answer.ReceivedMoney;
        if (rules.DiscountReceived)
            payment.PaymentReceive = payment.PaymentMoney;
    }
    return true;
}

OnlinePaymentRules AppealPaymentRules(const std::string &bookCode, const std::string &alipayType)
{
    OnlinePaymentRules rules;
    rules.ChannelAsPayBy = alipayType == kRuyiMode;
    // Without a session the tenant list cannot be read, and the rule stays off.
    rules.DiscountReceived = params::HasSession()
                             && params::Session().TenantLists().Contains(
                                 config::tenantlist::TenantsOnlineDiscountReceived, bookCode);
    return rules;
}

// The same answer is applied to every online payment of the order, so each of them must match the
// paid amount. A false return can leave earlier payments already rewritten; the order passed in
// must then be thrown away, as Recover does with its snapshot.
bool CompleteAppealedOrder(model::TPosOrder &order, const OnlinePayAppealAnswer &answer, const std::string &payNo,
                           const OnlinePaymentRules &rules, std::string &refusal)
{
    model::TPaymentArray *payments = order.GetPaymentArray();
    for (int i = 0; i < payments->Count(); ++i) {
        model::TPayment &payment = *payments->GetItems(i);
        payment.PaymentNo.clear();
        if (core::IsOnlinePaymentType(payment.PaymentPayBy)
            && !CompleteOnlinePayment(payment, answer, payNo, order.OrderOnlineDiscount, refusal, rules))
            return false;
    }
    // the lines take the cached items again where the sale prices by whole units only
    const std::shared_ptr<const model::TPosSaleParam> sale = params::GetPosSaleParam();
    // A line whose item is not found by number keeps the item data it came with.
    if (sale && sale->IntegerOnlyForNormalItem) {
        model::TPosOrderDetailArray *lines = order.GetPosOrderDetailArray();
        for (int i = 0; i < lines->Count(); ++i) {
            model::TPosOrderDetail &line = *lines->GetItems(i);
            if (const params::TPosItemPtr item = params::FindPosItemByNum(line.ItemNum))
                (void)line.SetPosItem(model::CloneOf(*item));
        }
    }
    return true;
}

// Gives the letter one step back: "C" gives "B" and "P" gives "N". "A", a letter outside the list,
// and text that is not exactly one character long give an empty string, which leaves the caller
// with the bare order number.
std::string PreviousSuffixLetter(const std::string &letter)
{
    if (letter.size() != 1)
        return {};
    const std::size_t at = kOrderNoSuffixLetters.find(letter[0]);
    if (at == std::string_view::npos || at == 0)
        return {};
    return std::string(1, kOrderNoSuffixLetters[at - 1]);
}

AbnormalOrderRecovery::AbnormalOrderRecovery(RecoveryParts parts)
    : m_parts(std::move(parts))
{}

void AbnormalOrderRecovery::Show(bool showDialogs, const std::string &text)
{
    // the silent callers leave only the log to say why an order stays unsettled
    core::LogInfo("异常单确认未完成：" + text);
    if (showDialogs)
        m_parts.Prompt.message(text);
}

bool AbnormalOrderRecovery::RecoverAbnormalOrder(model::TPosOrder &order, bool showDialogs, const std::string &appealNo,
                                                 bool paymentFlag)
{
    // Both results are cleared first, so after a failed call the caller cannot read the order or
    // the denial of an earlier one.
    m_settled.reset();
    m_appealDenied = false;
    // A payment is recovered for its own order only: an order without a number (a new sale) is
    // never given a pending payment's number, so it can never be settled with another sale's
    // money.
    bool recovered = false;
    try {
        recovered = Recover(order, showDialogs, appealNo, paymentFlag);
    } catch (const std::exception &e) {
        core::LogError(std::string("异常单确认失败：") + e.what());
        Show(showDialogs, e.what());
    }
    return recovered;
}

// With showDialogs the cashier is asked first and sees the reasons; without it an order stored as
// voided is refused. paymentFlag adds the comparison of the snapshot's amount with the order's,
// and turns printing on even without dialogs.
bool AbnormalOrderRecovery::Recover(model::TPosOrder &order, bool showDialogs, const std::string &appealNo,
                                    bool paymentFlag)
{
    core::IPrompt &prompt = m_parts.Prompt;
    const std::string orderNo = order.OrderNo;
    if (orderNo.empty())
        return false;
    std::unique_ptr<model::TPaymentArray> temps = m_parts.Orders.GetTempPayment(orderNo);
    const int tempCount = temps ? temps->Count() : 0;
    // Two or more pending payments, or no snapshot under this number, end the recovery without a
    // message. From here on tempCount is 0 or 1.
    if (tempCount >= 2 || !m_parts.Snapshots.Exists(orderNo))
        return false;
    // An order voided while its payment stayed open went on as another sale: only the cashier's
    // own confirmation settles it, never a recovery without a word.
    if (!showDialogs) {
        const std::unique_ptr<model::TPosOrder> stored = m_parts.Orders.Read(orderNo);
        if (stored && IsVoidedOrder(*stored)) {
            Show(showDialogs, core::Format("单据[%s]已作废", orderNo));
            return false;
        }
    }
    if (showDialogs
        && !prompt.orderConfirm(core::Format("单号：%s 金额%.2f元 可能存在线上结算结账成功，是否进行结账成功？", orderNo,
                                             order.OrderPaymentMoney)))
        return false;

    // the order as it was sent to payment
    std::string text;
    // The order text kept with the pending payment wins over the stored snapshot, which is read
    // when that text is empty or there is no pending payment.
    if (tempCount == 1 && !(*temps)[0]->PaymentPosOrder.empty()) {
        text = (*temps)[0]->PaymentPosOrder;
    } else {
        text = m_parts.Snapshots.ReadText(orderNo);
        core::LogInfo((tempCount == 1 ? "读取本地PosOrder:" : "读取本地PosOrder1:") + orderNo);
    }
    std::unique_ptr<model::TPosOrder> snapshot;
    if (!text.empty())
        snapshot = services::json::TPosOrderJson::FromSnapshotText(text);
    if (!snapshot)
        core::LogInfo("未找到对应的本地PosOrder");

    std::string payNo = orderNo;
    // A pay number shorter than six characters is a suffix to the order number: order 1001 with
    // "B" is asked as "1001B". A longer one is already the whole number. An appealNo replaces
    // either.
    if (snapshot && !snapshot->OrderPayNo.empty())
        payNo = snapshot->OrderPayNo.size() < 6 ? orderNo + snapshot->OrderPayNo : snapshot->OrderPayNo;
    if (!appealNo.empty())
        payNo = appealNo;

    // Every number the payment went out under is asked, the latest first: a payment sent two
    // letters back may be the one the customer paid.
    std::vector<std::string> candidates{payNo};
    // With suffix "C" this adds the number ending in "B". When OrderPayNo is a whole number there
    // is no previous letter, and the plain order number is added.
    if (snapshot && !snapshot->OrderPayNo.empty())
        candidates.push_back(snapshot->OrderNo + PreviousSuffixLetter(snapshot->OrderPayNo));
    const std::vector<std::string> recorded = m_parts.Snapshots.PayNos(orderNo);
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it)
        candidates.push_back(*it);
    OnlinePayAppealAnswer answer;
    std::string firstError;
    std::vector<std::string> asked;
    // Starts true and is cleared by one answer that is neither done nor refused: a refusal for
    // "1001C" followed by an unclear answer for "1001B" leaves the order not denied.
    bool denied = true;
    const OnlinePayJournal &onlinePays = m_parts.Snapshots.Payments();
    bool givenUpSkipped = false;
    for (const std::string &candidate : candidates) {
        if (candidate.empty() || std::find(asked.begin(), asked.end(), candidate) != asked.end())
            continue;
        // a payment the cashier gave up is money to give back, never this sale's
        if (onlinePays.IsGivenUp(candidate)) {
            givenUpSkipped = true;
            continue;
        }
        asked.push_back(candidate);
        // by the mode the payment was made in, as its entry keeps it (nothing kept: the customer
        // may still hold a code to pay), whatever the till's mode is now
        answer = m_parts.Appeal.QueryOnlinePayAppealMadeIn(candidate, order.OrderOperator,
                                                           onlinePays.PayModeOf(candidate));
        if (answer.Outcome.IsDone()) {
            // The number that was confirmed, not the first one tried, goes on as the payment's
            // bill number.
            payNo = candidate;
            break;
        }
        if (firstError.empty())
            firstError = answer.Outcome.Reason;
        // only the service's proof that nothing stays taken under this number
        if (!answer.Outcome.IsRefused())
            denied = false;
    }
    if (!answer.Outcome.IsDone()) {
        // every number asked refused, or none left that is the order's own
        m_appealDenied = (!asked.empty() || givenUpSkipped) && denied;
        Show(showDialogs, core::Format("[单据结账失败]原因：%s", firstError));
        return false;
    }

    // Absolute values are compared, so a difference in sign alone does not stop the recovery. This
    // exit writes to the log and shows no dialog.
    if (paymentFlag && snapshot
        && std::fabs(std::fabs(snapshot->OrderPaymentMoney) - std::fabs(order.OrderPaymentMoney)) > 0.0001) {
        core::LogInfo(core::Format("当前单据金额[%.2f]跟申述单据金额[%.2f], 无法申述成功！", snapshot->OrderPaymentMoney,
                                   order.OrderPaymentMoney));
        return false;
    }

    // the payments as the payment service confirmed them
    const OnlinePaymentRules rules =
        AppealPaymentRules(order.SystemBookCode, m_parts.AlipayType ? m_parts.AlipayType() : std::string());
    std::unique_ptr<model::TPosOrder> owned;
    model::TPosOrder *settle = &order;
    std::string refusal;
    if (snapshot) {
        snapshot->OrderNo = orderNo;
        if (!CompleteAppealedOrder(*snapshot, answer, payNo, rules, refusal)) {
            core::LogInfo(refusal);
            Show(showDialogs, refusal);
            return false;
        }
        owned = std::move(snapshot);
        settle = owned.get();
    } else {
        if (!temps || tempCount == 0)
            return false;
        // The discount is summed in a local and set on the clone below, which keeps the caller's
        // order unchanged if the payment is refused. There is exactly one pending payment here.
        double discount = order.OrderOnlineDiscount;
        for (int i = 0; i < temps->Count(); ++i) {
            model::TPayment &payment = *temps->GetItems(i);
            payment.PaymentNo.clear();
            if (!CompleteOnlinePayment(payment, answer, payNo, discount, refusal, rules)) {
                core::LogInfo(refusal);
                Show(showDialogs, refusal);
                return false;
            }
        }
        owned.reset(static_cast<model::TPosOrder *>(order.Clone().release()));
        owned->OrderOnlineDiscount = discount;
        // The clone's own payments are replaced by the confirmed pending one; temps is empty
        // afterwards.
        owned->SetPaymentArray(std::move(temps));
        settle = owned.get();
    }

    settle->TransactionNo = answer.TransactionNo;
    // Must come after the payments and the online discount are set, because the balance test below
    // decides on the recalculated order.
    calc::RecalcPosOrder(*settle, true, 0);
    if (params::OrderHasPlatformCoupon(settle)) {
        if (!m_parts.Coupons) {
            Show(showDialogs, "单据包含[平台券]，当前版本暂不支持结算！");
            return false;
        }
        try {
            std::string message;
            if (!m_parts.Coupons->RedeemOrderCoupons(*settle, message)) {
                Show(showDialogs, message);
                return false;
            }
        } catch (const std::exception &e) {
            Show(showDialogs, core::Format("[单据收款失败]原因：%s", std::string("券校验异常") + e.what()));
            return false;
        }
    }
    // The balance may be off by up to 0.009 either way; a whole cent, 0.01, stops the settlement.
    if (settle->OrderBalance < -0.009 - 1e-9 || settle->OrderBalance > 0.009 + 1e-9) {
        Show(showDialogs, core::Format("如果用现金支付，还需%.2f元。", settle->OrderBalance));
        return false;
    }

    // settled as the cashier confirmed it, or as found at the next online settlement
    std::unique_ptr<model::TState> state =
        settle->PeekOrderState() ? model::CopyState(*settle->PeekOrderState()) : model::CopyState(model::PosOrderStateMade());
    // An order the cashier confirms may carry the cancelled state; it is taken off a copy of the
    // state, which then replaces the order's own.
    model::RemoveState(*state, model::PosOrderStateCancelled());
    settle->SetOrderState(std::move(state));
    core::LogInfo(core::Format("单据号[%s]收银重新确认为支付成功1。", orderNo));
    std::string note = showDialogs ? std::string("由收银员确认为支付成功")
                                   : "异常单确认" + core::FormatDateTime("yyyymmdd", params::HasSession()
                                                                                          ? params::Session().Now()
                                                                                          : core::Now());
    // The note goes behind the existing memo, so when the two exceed the limit it is the note that
    // is cut.
    settle->OrderMemo = FirstCharacters(settle->OrderMemo.empty() ? note : settle->OrderMemo + "; " + note, 200);
    params::WriteRetailPosLog("支付结果调整", 0, "", settle->OrderPaymentMoney, "收银员确认调整为支付成功", "", orderNo, 0,
                              0, 0);
    if (!showDialogs) {
        settle->OrderSynchFlag = false;
        settle->OrderFlag = true;
    }
    settle->OrderRePrintFlag = paymentFlag || showDialogs;

    SettleRequest request;
    request.OpenDrawer = false;
    request.KeepOrderShift = !showDialogs;
    request.Print = paymentFlag || showDialogs;
    request.Reprint = request.Print;
    // The members are filled by position, so this list must follow the order in which
    // SettlementParts declares them.
    SettlementParts parts{m_parts.Orders,   m_parts.Journal, m_parts.Devices,  m_parts.Receipts,
                          m_parts.Services, prompt,          m_parts.Observer, &m_parts.Registry,
                          m_parts.ReserveNumbers, m_parts.MachineId};
    SettlementCommit commit(std::move(parts));
    CommitResult result = commit.Run(*settle, request);
    // The two failed outcomes have their leftovers discarded under the order's number; a reversed
    // or refused commit returns without that step. In all four cases the snapshot stays.
    if (result.Status == CommitStatus::Failed || result.Status == CommitStatus::FailedRemote) {
        commit.DiscardFailed(settle->OrderNo);
        return false;
    }
    if (result.Status == CommitStatus::Reversed || result.Status == CommitStatus::Refused)
        return false;

    // Deleted once the commit has gone through, because Exists on this snapshot is what lets a
    // later recovery start.
    m_parts.Snapshots.Delete(orderNo);
    m_settled = std::move(result.Saved);
    Show(showDialogs, core::Format("单据[%s]已调整为已收款。", orderNo));
    return true;
}

} // namespace checkout
