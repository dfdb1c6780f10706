// What the cashier does to a line already on the order: present it, remove or restore it,
// change its quantity or price, add a further weighed quantity; the line colours and the grid
// click. Every change ends in the line's and the order's recalculation and a redraw.
#include "sale/SaleScreenModel.h"
#include "sale/LineEditSupport.h"
#include "sale/innerorder/InnerOrderMode.h"

#include "calc/LineMoney.h"
#include "calc/LineMoneyRules.h"
#include "calc/MemberPredicates.h"
#include "calc/OrderTotals.h"
#include "calc/Predicates.h"
#include "calc/OrderUtils.h"
#include "calc/coupons/PlatformCouponTrace.h"
#include "calc/promotions/SpecialPrices.h"
#include "config/PosConfig.h"
#include "core/Format.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/StateOps.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/items/BranchItemAttributes.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/retail/ReasonLists.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/Beeper.h"
#include "services/payment.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace sale {

namespace {

// The line types as text, as OrderDetailType holds them. Presenting a line and the note on a grid
// click are for item lines alone, while coupon lines go through the platform cancel when they are
// removed.
constexpr const char *kItemLine = "商品项目";
constexpr const char *kCouponLine = "消费券";

// Tests whether the line's state contains the given one, not whether it equals it. A line without
// a state object has none of the states, so every such test is false for it.
bool Has(const model::TPosOrderDetail &line, const model::TState &state)
{
    const model::TState *own = line.PeekOrderDetailState();
    return own && model::StateContains(*own, state);
}

// Replaces the line's state instead of adding to it, so a caller that needs to know the earlier
// state has to test it first. The line gets its own copy; the shared constant is not handed over.
void SetState(model::TPosOrderDetail &line, const model::TState &state)
{
    line.SetOrderDetailState(model::CopyState(state));
}

// Both parts are needed. A package number alone does not make a package line: the coupon lines of
// a Douyin pick-up coupon carry one too and are matched by their own test in the removal.
bool IsPackageLine(const model::TPosOrderDetail &line)
{
    return !line.CustomizePackageNo.empty() && line.CustomizePackageGroupNum != 0;
}

bool MemoHas(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

//! The promotion number written after the kind in the memo ("促销特价:P01"), up to a ";".
std::string NumberAfter(const std::string &memo, const std::string &kind)
{
    // For the memo "试吃; 促销特价:P01" and the kind "促销特价" the search finds the kind with its colon,
    // start lands just behind the colon, and the result is "P01". Text before the kind, such as
    // the reason of a present, does not matter.
    const std::size_t at = memo.find(kind + ":");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + kind.size() + 1;
    const std::size_t end = memo.find(';', start);
    // Without a ";" behind the number the rest of the memo is taken. With one, the length is end -
    // start, so the ";" itself stays out.
    return memo.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A line whose OrderDetailAiInfo holds this mark keeps it while it is a present. On other lines
// the same field holds the promotion number for that time, so code that reads the field must first
// know which of the two it has.
constexpr const char *kInventoryMark = "Inventory";

//! The lines of the removed present-item line's ticket: its presents follow the line (a saved
//! one takes the line's state, an unsaved one goes), any other line of the ticket only loses the
//! ticket. True when a line was touched.
bool FollowPresentItemTicket(model::TPosOrderDetailArray &lines, const model::TPosOrderDetail *kept,
                             const std::string &ticketUuid, bool restoring)
{
    // A kept line has its new state already, and the presents copy it. With the line deleted there
    // is nothing to copy, so the state comes from the direction: sale when restoring, cancelled
    // otherwise. The reference may point into the kept line; the loop skips that line, so its
    // state is not replaced while it is being read.
    const model::TState &removedState =
        kept && kept->PeekOrderDetailState()
            ? *kept->PeekOrderDetailState()
            : (restoring ? model::PosOrderDetailStateSale() : model::PosOrderDetailStateCancel());
    bool touched = false;
    // Runs from the end because lines may be deleted on the way: a deletion then shifts only lines
    // that have been looked at already.
    for (int i = lines.Count() - 1; i >= 0; --i) {
        model::TPosOrderDetail *other = lines.GetItems(i);
        if (!other || other == kept || other->OrderDetailTicketUuid != ticketUuid)
            continue;
        touched = true;
        if (!other->OrderDetailPolicyPresentItemFlag) {
            other->OrderDetailTicketUuid.clear();
        } else if (other->OrderDetailNum != 0) {
            // A line with a number has been saved, so it stays in the order and only changes its
            // state. Each line gets its own copy of that state.
            other->SetOrderDetailState(model::CopyState(removedState));
        } else {
            other->OrderDetailPolicyFid.clear();
            other->OrderDetailPolicyPresentFlag = false;
            other->OrderDetailPolicyPresentItemFlag = false;
            other->OrderDetailPolicyDetailNum = 0;
            lines.Delete(i);
        }
    }
    return touched;
}

} // namespace

// Turns the selected row, counted from 0, into the order's own line. The pointer belongs to the
// order and must not be used after the line was deleted; callers that add or remove lines ask
// again afterwards.
model::TPosOrderDetail *TSaleScreenModel::CurrentLine()
{
    model::TPosOrder *order = m_current.get();
    if (!order || m_view.SelectedRow < 0)
        return nullptr;
    model::TPosOrderDetailArray *lines = order->PeekPosOrderDetailArray();
    // The selection can point past the end once lines have gone: with 3 lines the rows 0 to 2 are
    // valid, and row 3 gives null instead of a line.
    if (!lines || m_view.SelectedRow >= lines->Count())
        return nullptr;
    return lines->GetItems(m_view.SelectedRow);
}

// The first match wins, so the order of the tests is the priority: a line whose state contained
// both present and cancelled would show the present colour. A line with none of the three states
// gets the plain colour at the end.
unsigned TSaleScreenModel::GetLineColor(const model::TPosOrderDetail &line)
{
    if (Has(line, model::PosOrderDetailStatePresent()))
        return 0xFF00FF;
    if (Has(line, model::PosOrderDetailStateCancel()))
        return 0x800080;
    if (Has(line, model::PosOrderDetailStateReturn()))
        return 0xFF0000;
    return 0x000000;
}

namespace {

//! The order number of the logs: OrderNo, or the order's time before it has one.
std::string LogOrderNo(const model::TPosOrder &order)
{
    // Before the order has a number, its time down to the milliseconds keeps the log entries of
    // one order together. In this format "nn" is the minutes, since "mm" is the month.
    return !order.OrderNo.empty() ? order.OrderNo : core::FormatDateTime("yyyymmddhhnnsszzz", order.OrderDate);
}

// An item that cannot be found gives 0 and not an error, so the log entry is still written, with
// no level-2 price.
double LevelTwoPrice(const model::TPosOrderDetail &line)
{
    const auto item = params::FindPosItemByNum(line.ItemNum);
    return item ? params::GetItemLevelPrice(*item, 2, line.ItemGradeNum) : 0;
}

//! The minimum quantity of an over-quantity price's detail; 0 when the promotion is not known.
double QuantityDetailMinimum(const std::string &policyNo, int detailNum)
{
    // Finds the promotion by its number, then the detail within it. The removal of a line compares
    // the result with the quantity still promoted; with a result of 0 the difference cannot exceed
    // the tolerance, so an unknown promotion causes no release there.
    const auto policies = params::GetQuantityPromotions();
    for (int i = 0; policies && i < policies->Count(); ++i) {
        const model::TPolicyPromotionQuantity *p = policies->GetItems(i);
        const model::TPolicyPromotionQuantityDetailArray *details = p ? p->PeekPromotionQuantityDetailArray() : nullptr;
        if (!details || p->PromotionQuantityNo != policyNo)
            continue;
        for (int d = 0; d < details->Count(); ++d)
            if (const model::TPolicyPromotionQuantityDetail *detail = details->GetItems(d);
                detail && detail->PromotionQuantityDetailNum == detailNum)
                return detail->PromotionQuantityDetailMinAmount;
    }
    return 0;
}

} // namespace

void LineLog(const TOperationLog &port,
             params::ISessionState &session,
             const model::TPosOrder *order,
             const std::string &type,
             const model::TPosOrderDetail &line,
             double money,
             const std::string &memo,
             const std::string &authoriser,
             double quantity)
{
    const double price2 = LevelTwoPrice(line);
    // Callers may pass no order; the entry then has an empty order number.
    const std::string orderNo = order ? LogOrderNo(*order) : std::string();
    try {
        // A port that is set replaces the direct write, so an edit is logged through one way or
        // the other and not through both.
        if (port)
            port(type, line.ItemNum, line.OrderDetailItem, money, memo, authoriser, orderNo, price2, quantity);
        else
            params::WriteRetailPosLog(type, line.ItemNum, line.OrderDetailItem, money, memo, authoriser, orderNo,
                                      price2, 0, quantity);
    } catch (const std::exception &e) {
        // The failure is noted in the session log and goes no further: the calling edit carries on
        // with its recalculation and redraw as if the entry had been written.
        session.Log().LogError(std::string("operation log: ") + e.what());
    }
}

void LineLog(const TOperationLog &port,
             params::ISessionState &session,
             const model::TPosOrder *order,
             const std::string &type,
             const model::TPosOrderDetail &line,
             double money,
             const std::string &memo,
             const std::string &authoriser)
{
    // Takes the quantity the line has at the time of the call. An edit of the quantity therefore
    // logs first and writes the new amount afterwards, or the entry would show the new quantity as
    // the old one.
    LineLog(port, session, order, type, line, money, memo, authoriser, line.OrderDetailAmount);
}

void ShowOnPole(IPoleDisplay *pole, const model::TPosOrderDetail &line, const model::TPosOrder &order)
{
    if (!pole)
        return;
    try {
        // Kind 1 shows the line's price and quantity, kind 2 its payment money and quantity. Every
        // other kind shows the line's money with the order's total, so the order has to be
        // recalculated before this is called, or the customer reads the total from before the
        // change.
        switch (pole->DisplayKind()) {
        case 1: pole->ShowPriceWeight(line.OrderDetailPrice, line.OrderDetailAmount); break;
        case 2: pole->ShowMoneyWeight(line.OrderDetailPaymentMoney, line.OrderDetailAmount); break;
        default: pole->ShowPriceTotal(line.OrderDetailPaymentMoney, order.OrderPaymentMoney); break;
        }
    } catch (const std::exception &) {
        // A display that cannot be reached changes nothing on the order.
    }
}

// Compares addresses and not contents, so two lines of the same item are told apart. The pointer
// must be one of the order's own lines; a copy of a line is not found.
int IndexOfLine(const model::TPosOrder &order, const model::TPosOrderDetail *line)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i)
        if (lines->GetItems(i) == line)
            return i;
    return -1;
}

// Works as a switch: a sale line becomes a present, a present goes back to a sale. On the way in,
// the promotion's flags and number are taken off the line and parked in its memo and, without the
// stock mark, in OrderDetailAiInfo. On the way back the memo tells which flag to set again.
// Changing how one half writes the memo means changing the other.
void TSaleScreenModel::ActPresentOrderDetail()
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    if (RefuseInMode(kModeStockCheck | kModeReturn))
        return;
    model::TPosOrder *order = m_current.get();
    if (!order || params::IsPosOrderClosed(order) || session.LossReportEnabled() ||
        session.Memos().SaleFlags.CheckoutRunning) {
        FocusInput();
        return;
    }
    model::TPosOrderDetail *line = CurrentLine();
    if (!line || line->OrderDetailType != kItemLine) {
        FocusInput();
        return;
    }
    if (IsPackageLine(*line)) {
        ShowTip("套餐商品，不允许赠送");
        prompt.message("套餐商品，不允许赠送");
        FocusInput();
        return;
    }
    std::string authoriser;
    // Asked before anything on the line changes, so a refusal leaves it as it was. The authoriser
    // goes into the operation log of both directions.
    if (!params::CheckPrivilege("赠送", authoriser, "查询")) {
        FocusInput();
        return;
    }
    // Read once here because the field is overwritten or emptied further down, and both directions
    // have to decide by what it held at the start.
    const bool keepsMark = line->OrderDetailAiInfo == kInventoryMark;
    if (Has(*line, model::PosOrderDetailStatePresent())) {
        // Back to a sale line with the promotion it had.
        SetState(*line, model::PosOrderDetailStateSale());
        const std::string memo = line->OrderDetailMemo;
        // Puts one promotion back when the memo names its kind. With the memo "促销特价:P01" and no
        // stock mark, the flag is set, "P01" returns from OrderDetailAiInfo to
        // OrderDetailPolicyFid and the parking place is emptied. With the mark, the number is read
        // from the memo and the mark stays.
        auto restore = [&](const char *kind, bool &flag) {
            if (!MemoHas(memo, kind))
                return;
            flag = true;
            line->OrderDetailPolicyFid = keepsMark ? NumberAfter(memo, kind) : line->OrderDetailAiInfo;
            if (!keepsMark)
                line->OrderDetailAiInfo.clear();
        };
        restore("超量特价", line->OrderDetailPolicyPromotionQuantityFlag);
        restore("促销特价", line->OrderDetailPolicyPromotionFlag);
        restore("赠品促销", line->OrderDetailPolicyPresentFlag);
        if (line->OrderDetailPolicyPromotionQuantityFlag && memo == "偶数特价") {
            line->OrderDetailPolicyPromotionQuantityFlag = false;
            line->OrderDetailPrice = line->OrderDetailStdPrice;
        }
        // Done last, as everything above reads the memo. The reason given for the present goes
        // along with the promotion note.
        line->OrderDetailMemo.clear();
        // Logged under the same type as the giving, with the money's sign turned and a memo of its
        // own, so the two entries can be told apart.
        LineLog(OperationLogPort, session, m_current.get(), "赠送", *line, -line->OrderDetailPaymentMoney, "撤销赠送", authoriser);
    } else {
        const auto sale = params::GetPosSaleParam();
        const auto reasons = params::GetEnabledPresentReasons();
        std::vector<std::string> names;
        for (const model::TPosReason *r : reasons)
            names.push_back(r->ReasonName);
        const bool mustReason = sale && sale->PosGiveMustReason;
        // The reason is asked for when it is compulsory or when there are reasons to choose from.
        // If neither holds, the line becomes a present without a question.
        if (mustReason || !names.empty()) {
            // A compulsory reason with an empty list could not be given at all, so the present is
            // refused here, before the dialog opens.
            if (mustReason && names.empty()) {
                prompt.message("已启用强制选择赠送原因，请联系管理员处理。");
                FocusInput();
                return;
            }
            line->OrderDetailMemo.clear();
            // Without dialogs this counts as no reason given: a present that must have one is
            // refused just below, any other goes on with an empty memo.
            const std::optional<std::string> reason =
                m_env.Dialogs ? m_env.Dialogs->InputReason("前台赠送原因", names) : std::nullopt;
            if (!reason && mustReason) {
                prompt.message("已启用强制选择赠送原因，请联系管理员处理。");
                FocusInput();
                return;
            }
            if (reason)
                line->OrderDetailMemo = *reason;
        }
        if (!line->OrderDetailPolicyFid.empty()) {
            // Picks the first flag that is set, in this order, for the note the withdrawal later
            // searches for. A reason "试吃" and number P01 on an over-quantity price give the memo
            // "试吃; 超量特价:P01"; without a reason it is just "超量特价:P01". The kind texts must match
            // those of the withdrawal.
            const char *kind = line->OrderDetailPolicyPromotionFlag           ? "促销特价:"
                               : line->OrderDetailPolicyPromotionQuantityFlag ? "超量特价:"
                               : line->OrderDetailPolicyPresentFlag           ? "赠品促销:"
                                                                              : nullptr;
            if (kind)
                line->OrderDetailMemo = line->OrderDetailMemo.empty()
                                            ? kind + line->OrderDetailPolicyFid
                                            : line->OrderDetailMemo + "; " + kind + line->OrderDetailPolicyFid;
        }
        // Comes after the memo note, which is chosen by these very flags. From here on the line
        // counts as unpromoted for the recalculation below.
        line->OrderDetailPolicyPromotionFlag = line->OrderDetailPolicyPromotionQuantityFlag =
            line->OrderDetailPolicyPromotionMoneyFlag = line->OrderDetailPolicyPresentFlag =
                line->OrderDetailPolicyPresentItemFlag = false;
        // The stock mark stays; the promotion number is then kept in the memo alone.
        if (!keepsMark)
            line->OrderDetailAiInfo = line->OrderDetailPolicyFid;
        // The number may only be emptied now that it stands in the memo or in OrderDetailAiInfo;
        // any earlier and the withdrawal could not bring it back.
        line->OrderDetailPolicyFid.clear();
        SetState(*line, model::PosOrderDetailStatePresent());
        // Logged before the line is recalculated, so the money is what the line was to be paid
        // with before it became a present.
        LineLog(OperationLogPort, session, m_current.get(), "赠送", *line, line->OrderDetailPaymentMoney, "", authoriser);
    }
    // The line is settled and its row drawn first, then the order, so the totals shown below rest
    // on the line's new money.
    calc::RecalcPosOrderDetail(*line, true);
    FillOrderDetailRow(*line, IndexOfLine(*order, line));
    calc::RecalcPosOrder(*order, true, 0);
    // the tip of the entry before ("交易[…]个[…]商品") tells a sale the present has changed
    ShowDefaultTip();
    RefreshOrderView(order);
    ShowOrderSummary(order);
    FocusInput();
}

// Decides whether a coupon line may go: true lets the removal go on, false leaves the line as it
// is. It is called before the line is touched, because a refusal by the platform or the cashier
// must still be able to stop everything. askedPackage tells the caller that the question about the
// whole package was answered here and need not be put again.
bool TSaleScreenModel::CancelRemovedCoupon(model::TPosOrder &order, model::TPosOrderDetail &line, bool &askedPackage)
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    const std::string platform = params::GetPlatformNameFromMemo(line.OrderDetailMemo);
    const std::string &code = line.OrderDetailTicketUuid;
    // Nothing to take back: the memo names no platform, there is no code, or the coupon's state is
    // already set. The end of this method sets that state, so a coupon dealt with once is not sent
    // to the platform again.
    if (platform.empty() || code.empty() || line.OrderDetailCouponState != 0)
        return true;
    const bool douyinPackage = platform == "抖音V2" && !line.CustomizePackageNo.empty();
    if (douyinPackage) {
        // Asked before the platform is called, because a cashier who says no after the cancel
        // would be left with a line whose coupon is already given back.
        if (!prompt.confirm("同一提货券将一起删除，确定删除吗？"))
            return false;
        askedPackage = true;
    }
    const std::shared_ptr<services::rpc::IPlatformCoupons> platforms =
        m_env.PlatformCoupons ? m_env.PlatformCoupons() : nullptr;
    // Without the platform service the coupon cannot be given back, so the line has to stay.
    if (!platforms) {
        prompt.message(std::string("CancelConsumeTicket") + kNotBuiltText);
        return false;
    }
    const std::string refusedText = platform + "券反核销失败，请继续结账";
    try {
        if (platform == "美团") {
            // the retail way takes a redemption back for ten minutes only; the other way asks
            // the platform whether it still may
            if (services::rpc::IsMeituanRetailAuthWay(*platforms)) {
                // The redemption's own time counts. A line without one, its date value being 0,
                // falls back on the order's time.
                const core::TDateTime at =
                    line.OrderDetailCouponDate.Value() > 0 ? line.OrderDetailCouponDate : order.OrderTime;
                // The limit is 600,000 milliseconds and the bound itself is refused: a coupon
                // redeemed at 12:00:00 may still be taken back at 12:09:59, but no longer at
                // 12:10:00.
                if (core::MillisecondsBetween(session.Now(), at) >= 10 * 60 * 1000LL) {
                    prompt.message(platform + "券不允许撤销，已超过反核销时间！");
                    return false;
                }
            } else if (!platforms->QueryConsumedTicket(session.BookCode(), session.BranchNum(), code, platform)) {
                prompt.message(refusedText);
                return false;
            }
        }
    } catch (const std::exception &e) {
        // A check that fails counts as a refusal: nothing has been sent to take the coupon back
        // yet, so the line simply stays.
        session.Log().LogError(core::Format("【%s】券号【%s】反核销查询失败：%s", line.OrderDetailMemo, code, e.what()));
        prompt.message(refusedText);
        return false;
    }
    // The redemption is taken back at once under the order's number, traced while it is out: a
    // coupon left redeemed for a line the order no longer holds is the customer's money at the
    // platform. An unknown outcome still takes the line off (the sale never takes the value of a
    // coupon that may be given back); its trace stays named at the login, which reads it back and
    // sends the same cancel again while the platform still holds it redeemed.
    const services::TPeerOutcome cancelled = calc::coupons::CancelTracedRedemption(
        *platforms, m_env.CouponTrace, session.BookCode(), session.BranchNum(),
        {code, platform, 1, line.OrderDetailPaymentMoney}, order.OrderNo);
    if (cancelled.IsUnknown()) {
        session.Log().LogError(
            core::Format("【%s】券号【%s】反核销结果未知：%s", line.OrderDetailMemo, code, cancelled.Reason));
        prompt.message(core::Format("%s券[%s]金额[%.2f]撤销核销结果未知，请勿再用此券，系统将再次核实。", platform,
                                    calc::coupons::CouponTraceKey(order.OrderNo, code), line.OrderDetailPaymentMoney));
    } else if (cancelled.IsRefused()) {
        session.Log().LogError(core::Format("【%s】券号【%s】反核销失败：%s", line.OrderDetailMemo, code, cancelled.Reason));
        // What a refusal means depends on the platform. For 美团 it ends the removal, and so does a
        // 抖音V2 answer saying that cancelling is not supported. In all other cases the cashier
        // decides and may take the line off although the coupon stays redeemed. The 抖音V2 case is
        // recognised by the platform's wording alone.
        if (platform == "美团") {
            prompt.message(refusedText);
            return false;
        }
        if (platform == "抖音V2" && cancelled.Reason.find("不支持撤销核销") != std::string::npos) {
            prompt.message("券反核销失败:" + cancelled.Reason);
            return false;
        }
        if (!prompt.confirm(platform + "券反核销失败，是否继续"))
            return false;
    } else {
        // Reached only when the platform confirmed the cancel; the unknown and refused outcomes
        // have their entries in the session log. The entry is about the order as a whole, hence
        // item number 0 and the text of all its items. A failed write does not undo the cancel.
        try {
            const std::string orderNo = LogOrderNo(order);
            if (OperationLogPort)
                OperationLogPort("反核销电子券", 0, calc::GetOrderItemsText(order), 0, order.OrderMemo, "", orderNo, 0,
                                 0);
            else
                params::WriteRetailPosLog("反核销电子券", 0, calc::GetOrderItemsText(order), 0, order.OrderMemo, "",
                                          orderNo, 0, 0, 0);
        } catch (const std::exception &e) {
            session.Log().LogError(std::string("operation log: ") + e.what());
        }
    }
    // Set for a confirmed cancel, for an unknown outcome and for a refusal the cashier overruled.
    // The state keeps a second removal from sending the cancel again. The memo is cut down to the
    // platform's name, which the removal looks for when it refuses to restore a void coupon.
    line.OrderDetailCouponState = 1;
    line.OrderDetailMemo = platform;
    return true;
}

// A switch like the present: a cancelled line is restored, any other is removed, either by marking
// it cancelled or by deleting it. The lines that belong with it follow afterwards, then the
// order's totals and the redraw. The quantity change comes here as well when the cashier enters 0.
void TSaleScreenModel::ActRemoveOrderDetail()
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    if (StockCheckMode) {
        CheckOrderRemoveLine();
        return;
    }
    if (ReturnMode) {
        prompt.message("退货模式，不允许操作。");
        return;
    }
    model::TPosOrder *order = m_current.get();
    if (!order || params::IsPosOrderClosed(order) || session.Memos().SaleFlags.CheckoutRunning) {
        FocusInput();
        return;
    }
    model::TPosOrderDetail *line = CurrentLine();
    if (!line) {
        FocusInput();
        return;
    }
    std::string authoriser;
    if (!params::CheckPrivilege("删除", authoriser, "查询")) {
        FocusInput();
        return;
    }
    // The last normal line of an even-price pair stays while special lines remain.
    if (calc::IsEvenPriceItem(line->ItemNum) && !line->OrderDetailPolicyPromotionQuantityFlag) {
        // Kind 2 is the quantity at the special price; taken from the quantity of kind 0 it leaves
        // the normal one. With 1 special and 1 normal the difference is 0 and the removal is
        // refused. With 1 special and 2 normal it is 1, and the line may go.
        const double special = calc::SumItemAmountByPromotion(*order, line->ItemNum, line->ItemGradeNum, 2);
        const double normal = calc::SumItemAmountByPromotion(*order, line->ItemNum, line->ItemGradeNum, 0) - special;
        if (normal > 0 && normal - special < 0.001) {
            prompt.message("当前商品存在偶数特价促销，请先删除特价商品！");
            FocusInput();
            return;
        }
    }
    const auto sale = params::GetPosSaleParam();
    // A soft removal keeps the line and marks it cancelled. It is used when the line or the order
    // already has a number, or when the setting for creating the order at the first item is on
    // outside loss reporting. Only otherwise is the line really deleted.
    const bool soft = (sale && sale->AutoFirstItemCreateOrder && !session.LossReportEnabled()) ||
                      line->OrderDetailNum != 0 || !order->OrderNo.empty();
    const bool itemLine = line->OrderDetailType == kItemLine;
    const bool package = IsPackageLine(*line);
    const bool restoring = Has(*line, model::PosOrderDetailStateCancel());
    // Kept for the comparison at the end: lines are repriced only when this removal or restore has
    // changed the flag.
    const bool usedBefore = order->UsedTicketNoDiscount;
    model::TPosOrderDetailArray &lines = *order->GetPosOrderDetailArray();
    bool refill = false;
    // Stays the line while it is in the order and becomes null once it is deleted. All code below
    // the deletion must go by this pointer and the copies taken here, since the line itself can no
    // longer be read.
    model::TPosOrderDetail *kept = line;
    const std::string packageNo = line->CustomizePackageNo;
    const std::string packageUnit = line->OrderDetailOnlineUnit;
    // A line on an over-quantity price: the lines left may fall below the promotion's minimum.
    const bool quantityFollowUp = line->OrderDetailPolicyPromotionQuantityFlag && line->OrderDetailMemo != "偶数特价";
    // Carries just the fields by which ReleaseQuantityPromotion and the minimum's lookup find the
    // promotion, so both still work after the line was deleted. The flag has to be copied as well,
    // because the release does nothing without it.
    model::TPosOrderDetail quantityKey;
    quantityKey.ItemNum = line->ItemNum;
    quantityKey.ItemGradeNum = line->ItemGradeNum;
    quantityKey.OrderDetailPolicyFid = line->OrderDetailPolicyFid;
    quantityKey.OrderDetailPolicyDetailNum = line->OrderDetailPolicyDetailNum;
    quantityKey.OrderDetailPolicyPromotionQuantityFlag = quantityFollowUp;
    // the coupon lines of one Douyin pick-up coupon: its package number and the code shown
    const bool douyinPackage = line->OrderDetailType == kCouponLine && !line->OrderDetailTicketUuid.empty()
                               && !packageNo.empty() && MemoHas(line->OrderDetailMemo, "抖音V2");
    const std::string packageSerial = line->OrderDetailItemSerialNumber;
    // A removed present-item line takes the presents of its ticket with it.
    const std::string ticketUuid = line->OrderDetailTicketUuid;
    // The over-quantity price goes first, so at most one of the two follow-ups runs. A line that
    // is itself in the present state does not pull its ticket's other lines along, nor does one
    // without a ticket.
    const bool presentItemFollowUp = !quantityFollowUp && line->OrderDetailPolicyPresentItemFlag &&
                                     !Has(*line, model::PosOrderDetailStatePresent()) && !ticketUuid.empty();
    if (restoring) {
        if (line->OrderDetailType == kCouponLine && !line->OrderDetailTicketUuid.empty()) {
            // The memo of a cancelled platform coupon still holds the platform's name. Its
            // redemption was dealt with at the removal, so putting the line back would count a
            // coupon that may no longer be valid.
            for (const char *platform : {"抖音V2", "快手", "支付宝", "美团"})
                if (MemoHas(line->OrderDetailMemo, platform)) {
                    prompt.message("当前消费券已作废，无法撤销！");
                    FocusInput();
                    return;
                }
        }
        if (package && !prompt.confirm("同一套餐商品将一起恢复，确定恢复吗？")) {
            FocusInput();
            return;
        }
        if (itemLine) {
            session.Log().LogInfo(core::Format("删除商品[%s]", line->OrderDetailItem));
            // The restore is logged under the type of the removal, told apart by its memo and by
            // the turned sign of the money.
            LineLog(OperationLogPort, session, m_current.get(), "删除", *line, -line->OrderDetailPaymentMoney, "撤销删除", authoriser);
        }
        // A restored line comes back as a sale line, whatever state it had before it was
        // cancelled, because the cancelling replaced that state.
        SetState(*line, model::PosOrderDetailStateSale());
        FillOrderDetailRow(*line, IndexOfLine(*order, line));
    } else {
        // a platform coupon redeemed already is taken back at its platform first; a Douyin
        // pick-up package's coupon lines go with it
        bool askedPackage = false;
        // The platform is asked before the line changes. On false only the view is refreshed, and
        // the line stays on the order with its coupon.
        if (line->OrderDetailType == kCouponLine && !CancelRemovedCoupon(*order, *line, askedPackage)) {
            RefreshOrderView(order);
            FocusInput();
            return;
        }
        if (douyinPackage && !askedPackage && !prompt.confirm("同一提货券将一起删除，确定删除吗？")) {
            FocusInput();
            return;
        }
        if (package && !prompt.confirm("同一套餐商品将一起删除，确定删除吗？")) {
            FocusInput();
            return;
        }
        if (itemLine) {
            session.Log().LogInfo(core::Format("删除商品[%s]", line->OrderDetailItem));
            // Written while the line still exists: the entry takes its item, money and quantity,
            // and further down the line may be deleted.
            LineLog(OperationLogPort, session, m_current.get(), "删除", *line, line->OrderDetailPaymentMoney, "", authoriser);
        }
        if (soft) {
            // The present state has to be tested before SetState replaces it on the next step.
            if (Has(*line, model::PosOrderDetailStatePresent()))
                line->OrderDetailDiscount = 0;
            SetState(*line, model::PosOrderDetailStateCancel());
            FillOrderDetailRow(*line, IndexOfLine(*order, line));
        } else {
            // In continuous weighing the scale keeps a running weight, and a deleted line's share
            // must come off it: 1.250 with a line of 0.500 deleted leaves 0.750. It has to happen
            // before the deletion, which takes the amount away with the line.
            if (m_env.Scale && m_env.Scale->ContinuationWay() && calc::IsWeightOrderDetail(*line))
                m_env.Scale->SetContinuousWeight(m_env.Scale->ContinuousWeight() - line->OrderDetailAmount);
            lines.Delete(IndexOfLine(*order, line));
            kept = nullptr;
            refill = true;
        }
    }
    // Follow-ups on the other lines.
    if (douyinPackage && !restoring) {
        // From the end, so that a deletion does not move a line still to be looked at. Package
        // number and serial number must both match, so coupon lines of another pick-up coupon stay
        // untouched.
        for (int i = lines.Count() - 1; i >= 0; --i) {
            model::TPosOrderDetail *other = lines.GetItems(i);
            if (!other || other == kept || other->OrderDetailType != kCouponLine
                || other->CustomizePackageNo != packageNo || other->OrderDetailItemSerialNumber != packageSerial)
                continue;
            // The other coupon lines share the fate of the first: deleted if it was deleted,
            // otherwise given its state. They also get the coupon state and memo that
            // CancelRemovedCoupon gave the first one, so removing them later sends no second
            // cancel.
            if (!kept) {
                lines.Delete(i);
            } else {
                other->SetOrderDetailState(model::CopyState(*kept->PeekOrderDetailState()));
                other->OrderDetailCouponState = 1;
                other->OrderDetailMemo = "抖音V2";
            }
            refill = true;
        }
    }
    if (quantityFollowUp) {
        // With a minimum of 3 and 2 still at the promotion's price, 3 - 2 = 1 is above the
        // tolerance, and the remaining lines are released to the member price. With 3 left the
        // difference is 0 and they keep it. The sum is taken after the removal or restore, so it
        // reflects the lines as they now stand.
        const double minimum = QuantityDetailMinimum(quantityKey.OrderDetailPolicyFid,
                                                     quantityKey.OrderDetailPolicyDetailNum);
        const double promoted =
            calc::SumItemAmountByPromotion(*order, quantityKey.ItemNum, quantityKey.ItemGradeNum, 2);
        if (minimum - promoted > 0.0001 && !ReleaseQuantityPromotion(*order, quantityKey).empty())
            refill = true;
        // The deletion may have emptied the order, so the count is checked before the last line is
        // taken. That line is then tried for an over-quantity price, after the release has had its
        // turn.
        if (lines.Count() > 0 && ApplyLineQuantityPrice(*lines.GetItems(lines.Count() - 1)))
            refill = true;
    } else if (presentItemFollowUp) {
        // The call stands on the left of the || on purpose: the other way round it would be
        // skipped whenever refill was already true, and the presents would stay behind.
        refill = FollowPresentItemTicket(lines, kept, ticketUuid, restoring) || refill;
    } else if (package) {
        // The rest of the package follows in the same way, again from the end. A line belongs to
        // it only when both the package number and OrderDetailOnlineUnit agree.
        for (int i = lines.Count() - 1; i >= 0; --i) {
            model::TPosOrderDetail *other = lines.GetItems(i);
            if (!other || other == kept || other->CustomizePackageNo != packageNo ||
                other->OrderDetailOnlineUnit != packageUnit)
                continue;
            if (!kept) {
                lines.Delete(i);
            } else {
                other->SetOrderDetailState(model::CopyState(*kept->PeekOrderDetailState()));
            }
            refill = true;
        }
    } else if (restoring && kept) {
        // A restored line outside any group needs its own money worked out again before it is
        // tried for the over-quantity price.
        calc::RecalcPosOrderDetail(*kept, true);
        ApplyLineQuantityPrice(*kept);
    }
    // Drawn once after all follow-ups, because deletions have moved the rows and several lines may
    // have changed their state.
    if (refill)
        FillOrderDetailGrid(*order);
    // Photos of a saved requisition that the server has not taken yet stay for their upload.
    if (session.LossReportEnabled() && lines.Count() == 0 && !m_env.ProgramFolder.empty()
        && InnerOrder().PendingPhotoFid().empty()) {
        std::error_code error;
        // Runs when the last line of a loss report has been deleted. With the error code passed
        // in, a folder that does not exist gives an empty walk instead of an exception. Only plain
        // files are removed; subfolders stay.
        const std::filesystem::path folder = std::filesystem::path(m_env.ProgramFolder) / "InnerOrder";
        for (const auto &entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_regular_file(error))
                std::filesystem::remove(entry.path(), error);
    }
    calc::RecalcPosOrder(*order, true, 0);
    // Worked out again from the lines now left. Removing the coupon that excluded member prices,
    // or restoring it, flips the flag, and then the other lines need their prices anew.
    order->UsedTicketNoDiscount = calc::IsMemberPriceExcluded(*order);
    if (order->UsedTicketNoDiscount != usedBefore)
        RepriceOrderLines(restoring);
    // the tip of the entry before (the line's "商品[…]") speaks of a line that is gone
    ShowDefaultTip();
    RefreshOrderView(order);
    ShowOrderSummary(order);
    FocusInput();
}

// Refuses the lines whose quantity is fixed, works out what a bill limit still allows, and only
// then asks for the right and the new quantity. Afterwards the promotions are tried from scratch
// on the new quantity, the money is recalculated, and anything above a limit enters as a line of
// its own.
void TSaleScreenModel::ActChangeAmount()
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    if (StockCheckMode) {
        CheckOrderChangeAmount(false, false);
        return;
    }
    if (ReturnMode) {
        prompt.message("退货模式，不允许操作。");
        return;
    }
    model::TPosOrder *order = m_current.get();
    model::TPosOrderDetail *line = order && !params::IsPosOrderClosed(order) ? CurrentLine() : nullptr;
    if (!line) {
        FocusInput();
        return;
    }
    // The common way out of a refusal: a tip on the screen, a message to be confirmed, or both,
    // and then the focus goes back to the input. The line has not been changed at any point where
    // this is called.
    auto refuse = [&](const std::string &text, bool tip = true, bool message = true) {
        if (tip)
            ShowTip(text);
        if (message)
            prompt.message(text);
        FocusInput();
    };
    const bool weighed = calc::IsWeightOrderDetail(*line);
    if (Has(*line, model::PosOrderDetailStateReturn()))
        return refuse("退货的商品不允许更改数量", false);
    if (IsPackageLine(*line))
        return refuse("套餐商品，不允许修改数量");
    if (line->OrderDetailType == kCouponLine)
        return refuse("消费券不允许修改数量");
    if (calc::IsEvenPriceItem(line->ItemNum))
        return refuse("偶数特价促销商品，不允许修改数量");
    if (!line->DiscountCodeBarcode.empty())
        return refuse("享受折扣码商品，不允许修改数量");
    if (line->OrderDetailDiscountFlag == 9 && !weighed)
        return refuse("享受特惠折扣商品，不允许修改数量");
    if (line->OrderDetailDiscountFlag == 10 && !weighed)
        return refuse("享受限时促销条码商品，不允许修改数量");
    // The remaining per-bill limit R (0: none).
    double remaining = 0;
    if (calc::HasSpecialPriceBillLimit(line->ItemNum)) {
        const double limit = calc::GetSpecialPriceBillLimit(line->ItemNum, line->OrderDetailPolicyFid, line->ItemGradeNum);
        if (limit > 0.0001) {
            // The line's own quantity is inside the sum and is added back, since it is about to be
            // replaced. With a limit of 5, 4 sold at the special price and 2 of them on this line,
            // 5 - 4 + 2 = 3 is the most this line may get.
            remaining = limit -
                        calc::SumItemAmountByPromotion(*order, line->ItemNum, line->ItemGradeNum, 1,
                                                       line->OrderDetailPolicyFid) +
                        line->OrderDetailAmount;
            if (remaining < 0.0001)
                return refuse("限量促销商品，已超过限购数量");
            // Only after the refusal above: a line that is not at the special price itself may be
            // entered freely, and 0 tells the input that there is no limit.
            if (!line->OrderDetailPolicyPromotionFlag)
                remaining = 0;
        }
    } else if (calc::HasQuantityBillLimit(line->ItemNum)) {
        const double limit = calc::GetQuantityBillLimit(line->ItemNum, line->OrderDetailPolicyFid, line->ItemGradeNum);
        if (limit > 0.0001) {
            const bool quantityLine = !line->OrderDetailPolicyFid.empty() && line->OrderDetailPolicyPromotionQuantityFlag;
            // The line's quantity is added back only if it is part of the promoted sum. With a
            // limit of 6 and 4 promoted, a promoted line of 2 may go up to 4, because 6 - 4 + 2 =
            // 4.
            remaining = limit - calc::SumItemAmountByPromotion(*order, line->ItemNum, line->ItemGradeNum, 2) +
                        (quantityLine ? line->OrderDetailAmount : 0);
            if (remaining < 0.0001)
                return refuse("限量促销商品，已超过限购数量");
            if (!line->OrderDetailPolicyPromotionQuantityFlag)
                remaining = 0;
        }
    }
    const auto item = params::FindPosItemByNum(line->ItemNum);
    const auto sale = params::GetPosSaleParam();
    if (line->OrderDetailPolicyPresentFlag)
        return refuse("赠品促销商品，不允许修改数量");
    // One component of varying quantity is enough to refuse: such a component has its own weighed
    // amount, which a new number of kits would not match. Only the tip is shown, without a
    // message.
    if (item && item->ItemType == 4)
        if (const model::TPosItemKitArray *kits = item->PeekPOSItemKitList())
            for (int i = 0; i < kits->Count(); ++i)
                if (const model::TPosItemKit *kit = kits->GetItems(i); kit && kit->PosItemAmountUnFixed)
                    return refuse("组合中的明细包含称重类商品，不允许修改数量", true, false);
    // A grade of varying piece weight was weighed at entry; its quantity stands.
    if (item && line->ItemGradeNum != 0)
        if (const model::TPosItemGrade *grade = params::FindItemGrade(*item, line->ItemGradeNum);
            grade && grade->ItemGradeNonFixedWeight)
            return refuse("分级商品为非固定重量商品，不允许修改数量", true, false);
    if (line->ItemNum == 0 && sale && sale->ValidTicket)
        return refuse("消费券需要验证，不能直接修改数量", true, false);
    if (weighed && sale && sale->CanChangeAmountForWeightItem)
        return refuse("称重类商品不允许修改数量");
    std::string authoriser;
    if (!params::CheckPrivilege("修改数量", authoriser, "查询")) {
        FocusInput();
        return;
    }
    // The remaining limit goes into the input itself. Leaving the input without a value changes
    // nothing on the line.
    const std::optional<double> entered =
        prompt.inputLimitedQuantity(line->OrderDetailAmount, calc::GetOrderDetailUnit(*line), remaining);
    if (!entered) {
        FocusInput();
        return;
    }
    double value = *entered;
    if (value < -0.0001)
        return refuse("数量不允许输入负数！", true, false);
    // Catches the sliver the check above lets through: -0.00005 is not below -0.0001, but it is
    // still negative.
    if (value < 0)
        return refuse("输入的商品销售数量不能为负数，修改数量失败", true, false);
    // A quantity of 0 means removal, with its own right, questions and follow-ups, so nothing of
    // the quantity change may run after it.
    if (value == 0) {
        ActRemoveOrderDetail();
        return;
    }
    bool change = true;
    // For items sold by the piece 2.7 becomes 2. An entry of 0.6 becomes 0, which here does not
    // remove the line: the amount it had stays.
    if (sale && sale->IntegerOnlyForNormalItem && !weighed) {
        value = std::trunc(value);
        // Less than one whole unit leaves the amount; the promotions and totals still run.
        if (value <= 0.001)
            change = false;
    }
    if (change) {
        // The line's money in hundredths must fit a signed 32-bit number, so it may not pass
        // 21,474,836.47. A price of 300 with a quantity of 80,000 makes 24,000,000 and is refused.
        if (line->OrderDetailPrice * value * 100 > 2147483647.0)
            return refuse("输入的商品销售数量不能为超过最大值显示，修改数量失败", true, false);
        if (value - 100000 > 0.001)
            return refuse("输入的商品销售数量不能为超过100000个，修改数量失败", true, false);
        // Quantities above 10,000 and up to 100,000 need a confirmation; exactly 10,000 passes
        // without one.
        if (value - 10000 > 0.001 &&
            !prompt.confirm(core::Format("商品项目[%s]销售数量%.3f 个，是否继续？", line->OrderDetailItem, value))) {
            FocusInput();
            return;
        }
        // Entries are written only for a real change, and before the new amount is stored, because
        // both texts read the old one from the line.
        if (std::fabs(value - line->OrderDetailAmount) > 0.001) {
            LineLog(OperationLogPort, session, m_current.get(), "更改数量", *line, line->OrderDetailPaymentMoney,
                     core::Format("原数量%.3f修改为现数量%.3f", line->OrderDetailAmount, value), authoriser);
            session.Log().LogInfo(
                core::Format("商品[%s]原数量%.3f修改为现数量%.3f", line->OrderDetailItem, line->OrderDetailAmount, value));
        }
        line->OrderDetailAmount = value;
    }
    double excess = 0;
    try {
        // The old over-quantity price is taken off first, from all lines that share it, so the new
        // quantity is judged from a clean start. Since other lines may have changed, the whole
        // grid is drawn and not just this row.
        if (!ReleaseQuantityPromotion(*order, *line).empty())
            FillOrderDetailGrid(*order);
        line->OrderDetailPolicyPromotionFlag = false;
        bool tried = false;
        const bool applied = ApplyDetailPromotions(*line, tried, false, excess);
        // The member price is the fallback when no promotion applied. A price set by hand is left
        // alone, and so is a line that no policy may be applied to.
        if (!applied && !line->OrderDetailManualChanged && params::CanApplyPolicyToDetail(*line) && item)
            line->OrderDetailPrice = GetMemberPrice(*item, line->ItemGradeNum);
    } catch (const std::exception &e) {
        // A failing promotion does not undo the new quantity: the line keeps the price it has at
        // that point, and the recalculation below still runs.
        session.Log().LogError(std::string("更改数量: ") + e.what());
    }
    line->OrderDetailMemberFlag = 0;
    calc::RecalcPosOrderDetail(*line, true);
    FillOrderDetailRow(*line, IndexOfLine(*order, line));
    // Copied before the remainder is added: that can change the order's lines, and the tip at the
    // end is to speak of the line that was edited.
    const std::string name = line->OrderDetailItem;
    const double amount = line->OrderDetailAmount;
    if (item)
        AddRemainderLine(*line, *item, excess);
    calc::RecalcPosOrder(*order, true, 0);
    ShowOrderSummary(order);
    // The line is asked for again, because adding the remainder may have moved the selection; the
    // display shows whichever line is current now.
    if (model::TPosOrderDetail *shown = CurrentLine())
        ShowOnPole(m_env.Pole, *shown, *order);
    ShowTip(core::Format("修改商品[%s]销售数量为[%8.3f]", name, amount));
    FocusInput();
}

std::vector<int> TSaleScreenModel::ReleaseQuantityPromotion(model::TPosOrder &order, const model::TPosOrderDetail &line)
{
    // One set of rules for this call alone. A caller that recalculates further lines passes its
    // own set to the other overload instead.
    calc::TLineMoneyRules rules;
    return ReleaseQuantityPromotion(order, line, rules);
}

// Takes an over-quantity price off every line that shares the given line's item, promotion number
// and detail, and returns their row numbers in rising order. The numbers hold only until lines are
// added or deleted. The lines are recalculated here, the order is not: that is left to the caller.
std::vector<int> TSaleScreenModel::ReleaseQuantityPromotion(model::TPosOrder &order, const model::TPosOrderDetail &line,
                                                            calc::TLineMoneyRules &rules)
{
    std::vector<int> released;
    // A line without a promotion number, or whose promotion is of another kind, releases nothing,
    // and the empty result tells the caller so.
    if (line.OrderDetailPolicyFid.empty() || !line.OrderDetailPolicyPromotionQuantityFlag)
        return released;
    // Copies: the line itself is among those released.
    const int itemNum = line.ItemNum;
    const std::string policy = line.OrderDetailPolicyFid;
    const int detail = line.OrderDetailPolicyDetailNum;
    model::TPosOrderDetailArray &lines = *order.GetPosOrderDetailArray();
    // Every released line is of the same item: it is looked up once, and its member price once
    // for each grade among them (nothing the price depends on changes on the way).
    const auto item = params::FindPosItemByNum(itemNum);
    std::vector<std::pair<std::int64_t, double>> gradePrices;
    // Looks the grade up among those priced so far and asks for its price only the first time. It
    // uses the item without a check, so it may only be called when the item was found.
    const auto memberPrice = [&](std::int64_t grade) {
        for (const auto &[g, price] : gradePrices)
            if (g == grade)
                return price;
        gradePrices.emplace_back(grade, GetMemberPrice(*item, grade));
        return gradePrices.back().second;
    };
    released.reserve(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i) {
        model::TPosOrderDetail *other = lines.GetItems(i);
        if (!other || other->ItemNum != itemNum || other->OrderDetailPolicyDetailNum != detail ||
            other->OrderDetailPolicyFid != policy)
            continue;
        // With an unknown item the line keeps its price but still loses the promotion.
        if (item)
            other->OrderDetailPrice = memberPrice(other->ItemGradeNum);
        other->OrderDetailPolicyFid.clear();
        other->OrderDetailPolicyDetailNum = 0;
        other->OrderDetailPolicyPromotionQuantityFlag = false;
        calc::RecalcPosOrderDetail(*other, true, rules);
        released.push_back(i);
    }
    return released;
}

void TSaleScreenModel::AddRemainderLine(const model::TPosOrderDetail &line, const model::TPosItem &item, double remainder)
{
    AddRemainderLine(RemainderOf(line, item, remainder));
}

// Gathers what a remainder line needs, so that it can be added at a later point without the line
// itself. The item is held by pointer and must therefore outlive the result.
TSaleScreenModel::TLineRemainder TSaleScreenModel::RemainderOf(const model::TPosOrderDetail &line,
                                                               const model::TPosItem &item, double amount)
{
    return {&item, line.ItemGradeNum, line.OrderDetailItemMatrixNum, amount};
}

void TSaleScreenModel::AddRemainderLine(const TLineRemainder &remainder)
{
    // Quantities up to 0.001 count as rounding and make no line, so callers may pass what they
    // have without testing it.
    if (!remainder.Item || remainder.Amount <= 0.001)
        return;
    // The quantity above the limit enters as a line of its own at the entry price.
    const model::TPosItem &item = *remainder.Item;
    AddItemRequest request;
    request.Item = &item;
    request.Grade = params::FindItemGrade(item, remainder.GradeNum);
    // Looks for the matrix entry with the line's number. If none matches, the request keeps its
    // default and the item is added without one.
    if (const model::TItemMatrixArray *matrices = item.PeekItemMatrixArray())
        for (int i = 0; i < matrices->Count(); ++i)
            if (matrices->GetItems(i) && matrices->GetItems(i)->ItemMatrixNum == remainder.MatrixNum)
                request.Matrix = matrices->GetItems(i);
    request.Amount = remainder.Amount;
    AddPosItem(request);
}

// Checks that the item and the line allow a new price, then the right, then asks for the price and
// holds it against the item's bounds. Only a price that passed all of this is logged and written,
// so every refusal leaves the line unchanged.
void TSaleScreenModel::ActModifyPrice()
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    if (RefuseInMode(kModeStockCheck | kModeReturn))
        return;
    model::TPosOrder *order = m_current.get();
    model::TPosOrderDetail *line =
        order && !params::IsPosOrderClosed(order) && !session.LossReportEnabled() ? CurrentLine() : nullptr;
    if (!line) {
        FocusInput();
        return;
    }
    // The bounds and the standard price come from the item, so a line whose item cannot be found
    // cannot be repriced.
    const auto item = params::FindPosItemByNum(line->ItemNum);
    if (!item) {
        FocusInput();
        return;
    }
    const model::TPosItemGrade *grade = params::FindItemGrade(*item, line->ItemGradeNum);
    auto refuse = [&](const std::string &text, bool message) {
        ShowTip(text);
        if (message)
            prompt.message(text);
        FocusInput();
    };
    if (!params::CanChangeItemPrice(session.BookCode(), session.BranchNum(), *item, grade))
        return refuse(core::Format("商品项目[%s]，不允许改价！", item->ItemName), false);
    if (IsPackageLine(*line))
        return refuse("套餐商品，不允许改价", true);
    if (line->OrderDetailDiscountFlag == 9)
        return refuse("特惠折扣商品，不允许改价", true);
    if (line->OrderDetailDiscountFlag == 10)
        return refuse("限时促销折扣商品，不允许改价", true);
    std::shared_ptr<const model::TAppUser> authorising;
    if (!params::CheckPrivilegeUser("修改单价", authorising, "查询")) {
        FocusInput();
        return;
    }
    // The hand discount allowed in the dialog is that of the user who authorised the change or, if
    // nobody was named, of the active user. With neither it is 0.
    const auto user = authorising ? authorising : session.ActiveUser();
    const double maxHand = user ? user->AppUserMaxHandDiscount : 0;
    const std::optional<ISaleDialogs::TPriceChange> change =
        m_env.Dialogs ? m_env.Dialogs->ChangeLinePrice(calc::GetOrderDetailUnit(*line), line->OrderDetailPrice, maxHand,
                                                       line->OrderDetailAmount, line->OrderDetailStdPrice)
                      : std::nullopt;
    if (!change) {
        FocusInput();
        return;
    }
    const double price = change->Price;
    // A cut below the hand discount is the authorising supervisor's, whoever opened the dialog.
    const std::string authoriser = !change->Authoriser.empty() ? change->Authoriser
                                   : authorising               ? authorising->AppUserName
                                                               : std::string();
    const double minPrice = params::GetItemLevelPrice(*item, -1, line->ItemGradeNum);
    // Level -1 gives the lowest price allowed, level -2 the highest. A highest price up to 0.001
    // counts as not set. With 10 as the highest, 10.0005 still passes by the tolerance and 10.01
    // is refused; the lowest has no tolerance.
    const double maxPrice = params::GetItemLevelPrice(*item, -2, line->ItemGradeNum);
    if (price < minPrice)
        return refuse(core::Format("商品项目[%s]设置单价[%f]不能低于系统设置最低价[%f]！", item->ItemName, price, minPrice), false);
    if (maxPrice > 0.001 && price > maxPrice + 0.001)
        return refuse(core::Format("商品项目[%s]设置单价[%f]不能高于系统设置最高价[%f]！", item->ItemName, price, maxPrice), false);
    // The change is logged once it passed the bounds: a refused change is no change.
    LineLog(OperationLogPort, session, m_current.get(), "修改价格", *line, (price - line->OrderDetailStdPrice) * line->OrderDetailAmount,
             core::Format("原单价%f修改为现单价%f", line->OrderDetailStdPrice, price), authoriser);
    session.Log().LogInfo(core::Format("商品[%s]手工改价%.2f修改为现单价%.2f", item->ItemName, line->OrderDetailPrice, price));
    // Taken before the recalculation, for the record of a changed subtotal further down.
    const double oldMoney = line->OrderDetailPaymentMoney;
    // The mark keeps the later quantity edits from putting the member price back. Confirming the
    // same price does not set it.
    if (std::fabs(price - line->OrderDetailPrice) > 0.001)
        line->OrderDetailManualChanged = true;
    line->OrderDetailPrice = price;
    // The standard price is lifted along if needed, so it does not fall below the price: with a
    // level-1 price of 12, a new price of 15 makes it 15, while a new price of 9 leaves it at 12.
    line->OrderDetailStdPrice = std::max(params::GetItemLevelPrice(*item, 1, line->ItemGradeNum), price);
    line->DiscountCodeBarcode.clear();
    // Kind 2 is a change made through the line's subtotal. It gets a second, fuller record of its
    // own, which is left out in practice mode.
    if (change->Kind == 2 && !session.PracticeMode()) {
        model::TRetailPosLog record;
        record.SystemBookCode = session.BookCode();
        record.BranchNum = session.BranchNum();
        if (const auto shift = session.ActiveShift()) {
            record.RetailPosLogBizday = shift->ShiftTableBizday;
            record.RetailPosLogShiftNum = shift->ShiftTableNum;
        }
        if (const auto active = session.ActiveUser())
            record.RetailPosLogOperator = active->AppUserName;
        record.RetailPosLogTime = session.Now();
        record.RetailPosLogMachine = session.PosMachineName();
        record.PosMachineTerminalId = session.TerminalId();
        record.RetailPosLogOrderNo = LogOrderNo(*order);
        record.RetailPosLogType = "修改小计";
        record.RetailPosLogItemNum = line->ItemNum;
        record.RetailPosLogItemName = line->OrderDetailItem;
        record.RetailPosLogMemo = core::Format("原金额%f修改为现金额%f", oldMoney, price * line->OrderDetailAmount);
        // In this record the two price fields hold the line's money and not unit prices. From 30
        // to a price of 8 for 3 pieces they are 30 and 24, and the money field is the difference
        // without its sign, 6.
        record.RetailPosLogStdPrice = oldMoney;
        record.RetailPosLogPrice = price * line->OrderDetailAmount;
        record.RetailPosLogAmount = line->OrderDetailAmount;
        record.RetailPosLogMoney = std::fabs(price * line->OrderDetailAmount - oldMoney);
        record.RetailPosLogAuthorize = authoriser;
        record.RetailPosLogPrice2 = LevelTwoPrice(*line);
        try {
            if (SaveRetailPosLogPort)
                SaveRetailPosLogPort(record);
            else
                localdb::GetPaymentService(false)->SaveRetailPosLog(&record);
        } catch (const std::exception &e) {
            // A record that could not be saved is noted in the log; the new price stands all the
            // same.
            session.Log().LogError(std::string("修改小计: ") + e.what());
        }
    }
    line->OrderDetailMemberFlag = 0;
    calc::RecalcPosOrderDetail(*line, true);
    FillOrderDetailRow(*line, IndexOfLine(*order, line));
    calc::RecalcPosOrder(*order, true, 0);
    // the tip of the entry before names the line's old price
    ShowDefaultTip();
    ShowOrderSummary(order);
    ShowOnPole(m_env.Pole, *line, *order);
    FocusInput();
}

// Adds a further weighing to the current weighed line, then tries the promotions on the whole
// quantity and recalculates. While stock is being checked the scale's reading goes to the stock
// check's own lines instead.
void TSaleScreenModel::ActAmountAdd()
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    if (StockCheckMode) {
        CheckOrderChangeAmount(true, true);
        return;
    }
    if (RefuseInMode(kModeStockCheck | kModeReturn))
        return;
    model::TPosOrder *order = m_current.get();
    model::TPosOrderDetail *line = CurrentLine();
    if (!order || !line) {
        FocusInput();
        return;
    }
    if (calc::IsEvenPriceItem(line->ItemNum)) {
        ShowTip("偶数特价促销商品，不允许累加");
        return FocusInput();
    }
    if (line->ItemNum == 0) {
        ShowTip("消费券需要验证，不能累加");
        return FocusInput();
    }
    if (!calc::IsWeightOrderDetail(*line)) {
        ShowTip("非称重类商品不允许累加");
        return FocusInput();
    }
    std::string authoriser;
    if (!params::CheckPrivilege("修改数量", authoriser, "查询") || !m_env.Scale)
        return FocusInput();
    // The scale must have seen a change of weight since it was last used here. Without this, a
    // second press with the same goods on the platter would charge them twice.
    if (!m_env.Scale->WeightChanged()) {
        ShowTip("请先移开上一次称重的商品");
        prompt.message(core::Format("商品[%s]重量未发生变动，不允许累加(可能重复点击)！", line->OrderDetailItem));
        return FocusInput();
    }
    // Reset before the reading, so the next press needs a new change of weight, even if this
    // reading turns out too small.
    m_env.Scale->SetWeightChanged(false);
    const double weight = m_env.Scale->ReadWeightNow();
    if (weight < 0.002) {
        ShowTip("称重数量不正确");
        prompt.message(core::Format("商品[%s]未正确称重，请放置称重商品并保持稳定状态！", line->OrderDetailItem));
        return FocusInput();
    }
    // A line of 0.500 and a reading of 0.320 make 0.820, and the promotions below are judged on
    // that sum.
    line->OrderDetailAmount += weight;
    bool tried = false;
    double excess = 0;
    const bool applied = ApplyDetailPromotions(*line, tried, false, excess);
    // Without a promotion the line goes back to the member price, unless its price was set by
    // hand.
    if (!applied && !line->OrderDetailManualChanged)
        if (const auto item = params::FindPosItemByNum(line->ItemNum)) {
            line->OrderDetailPrice = GetMemberPrice(*item, line->ItemGradeNum);
            line->OrderDetailPolicyPromotionFlag = false;
        }
    line->OrderDetailMemberFlag = 0;
    calc::RecalcPosOrderDetail(*line, true);
    FillOrderDetailRow(*line, IndexOfLine(*order, line));
    calc::RecalcPosOrder(*order, true, 0);
    ShowOrderSummary(order);
    ShowOnPole(m_env.Pole, *line, *order);
    // The tip names the weight just added and not the line's new quantity, which stands in the
    // grid.
    ShowTip(core::Format("累加商品[%s]销售数量[%8.3f]", line->OrderDetailItem, weight));
    TouchBeep(session, m_env.Beeper, 2800);
    FocusInput();
}

// Lays the tiles out again for a new number of columns. The selection and whether the items are
// hidden are read first and put back afterwards, because filling the grids may change them.
void TSaleScreenModel::RelayTileGrids()
{
    if (CategoryGrid.Cells.empty() && ItemGrid.Cells.empty())
        return;
    // The same tiles for the new columns: the chosen category stays chosen and its items shown,
    // from their first page.
    const int chosen = CategoryGrid.Selected;
    const bool itemsHidden = ItemGrid.Hidden;
    try {
        FillCategoryGrid();
        // The choice is restored only if a cell with that number still exists after filling.
        if (chosen < static_cast<int>(CategoryGrid.Cells.size()))
            CategoryGrid.Selected = chosen;
        // the item cells depend on the columns only through their layout: a catalogue's are
        // not walked again for it
        if (!RelayItemCells())
            FillItemTiles(nullptr, false);
        ItemGrid.Hidden = itemsHidden;
    } catch (const std::exception &e) {
        m_env.Session->Log().LogError(std::string("tiles: ") + e.what());
    }
    Notify();
}

void TSaleScreenModel::OrderGridClick(int row, int)
{
    // Row 0 is the header: a click on it switches the detail panel between its two widths, any
    // width other than 485 going to 485. The tiles are filled again for the room that is left.
    // With a fixed width the click does nothing.
    if (row == 0) {
        if (FixedDetailWidth)
            return;
        DetailPanelWidth = DetailPanelWidth == 485 ? 200 : 485;
        FillCategoryGrid();
        FillItemTiles(nullptr, true);
        Notify();
        return;
    }
    m_view.SelectedRow = row - 1;
    model::TPosOrderDetail *line = CurrentLine();
    if (!line || line->OrderDetailType != kItemLine || !params::FindPosItemByNum(line->ItemNum)) {
        Notify();
        return;
    }
    // The scale gets the clicked line's price, so that it weighs at the price of the line now
    // selected.
    if (calc::IsWeightOrderDetail(*line) && m_env.Scale)
        m_env.Scale->SetUnitPrice(line->OrderDetailPrice);
    // The promotion's name and number; its kind and number alone when the promotion is no
    // longer among the cached ones.
    std::string text = line->OrderDetailPolicyFid.empty() ? std::string() : params::GetDetailPromotionNote(*line);
    if (text.empty() && !line->OrderDetailPolicyFid.empty()) {
        // The first flag set decides, so the order matters on a line with more than one. With no
        // flag set the text stays empty.
        const char *kind = line->OrderDetailPolicyPromotionQuantityFlag ? " 超量特价:"
                           : line->OrderDetailPolicyPromotionMoneyFlag  ? " 超额奖励:"
                           : line->OrderDetailPolicyPromotionFlag       ? " 促销特价:"
                           : line->OrderDetailPolicyDiscountFlag        ? " 超额折扣:"
                           : line->OrderDetailPolicyPresentFlag         ? " 赠品促销:"
                                                                        : nullptr;
        if (kind)
            text = kind + line->OrderDetailPolicyFid;
    }
    ShowTip(text);
}

} // namespace sale
