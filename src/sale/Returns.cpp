// Returns on the sale screen: the return action marks the current line as taken back (or puts it
// back), or, without a line or when the tenant wants every return tied to an order, looks up the
// paid order the goods came from.
#include "sale/SaleScreenModel.h"
#include "sale/LineEditSupport.h"

#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ParamGetters.h"
#include "params/retail/ReasonLists.h"
#include "params/rights/RightsChecks.h"
#include "params/items/ItemRules.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/TDateTime.h"
#include "services/posorder.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace sale {

namespace {

constexpr const char *kReturnItemLine = "商品项目";
//! The memo a quantity promotion's even-price half carries; putting the line back undoes it.
constexpr const char *kEvenPriceMemo = "偶数特价";
//! A times-card exchange keeps its memo; the return reason is appended to it.
constexpr const char *kTimesCardExchangeMemo = "次卡兑换商品";
//! Paid orders are looked up at the server over the days before now.
constexpr double kReturnWindowDays = 30;
//! Made and reverse-settled: an order sold again after its anti-settlement.
constexpr int kReversedMadeState = 9;
constexpr const char *kReturnNotFound = "提示：找不到此笔交易。-- ";
//! The right a return needs, which a supervisor's authorisation also lends.
constexpr const char *kReturnRight = "退货";
constexpr const char *kReturnAction = "查询";
constexpr const char *kUncheckedReturnText = "无法在服务器核对单据[%s]是否已在其他终端退货，需授权后才能退货！";
constexpr const char *kUncheckedRefusedText = "单据[%s]未经授权，不能退货！";
constexpr const char *kNotUploadedQuestion = "订单未上传，无法分摊抹零，四舍五入以及经理折扣到商品，是否继续退货?";

// A line without a state has none of the states asked about, so the answer is false.
bool ReturnLineHas(const model::TPosOrderDetail &line, const model::TState &state)
{
    const model::TState *own = line.PeekOrderDetailState();
    return own && model::StateContains(*own, state);
}

// One flag of the five is enough to make the line a promotion line for the return rule.
bool HasPromotionFlag(const model::TPosOrderDetail &line)
{
    return line.OrderDetailPolicyPromotionQuantityFlag || line.OrderDetailPolicyPromotionFlag ||
           line.OrderDetailPolicyPromotionMoneyFlag || line.OrderDetailPolicyPresentFlag ||
           line.OrderDetailPolicyPresentItemFlag;
}

// Empty text counts as blank too, because the search then finds no other character either.
bool BlankText(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

// Chooses between the two kinds of return. A current line is returned directly unless the sale
// parameter demands an order number; in the other cases the paid order is looked up. A return
// already in progress, a stock check, a closed order, a running checkout or a loss report stops
// the action first.
void TSaleScreenModel::ActReturnOrderDetail()
{
    params::ISessionState &session = *m_env.Session;
    if (RefuseInMode(kModeStockCheck | kModeReturn))
        return;
    model::TPosOrder *order = m_current.get();
    if ((order && params::IsPosOrderClosed(order)) || session.Memos().SaleFlags.CheckoutRunning ||
        session.LossReportEnabled())
        return;
    const auto sale = params::GetPosSaleParam();
    // Without a sale parameter no order number is demanded.
    const bool needOrderNo = sale && sale->ReturnNeedOrderNo;
    if (!needOrderNo && CurrentLine())
        ReturnCurrentLine();
    else
        ReturnPaidOrder();
}

// Works as a switch: a line already marked as returned goes back to a sale line, another one is
// taken back. The current order must exist, since it is dereferenced at once; the caller ensures
// this by finding a current line first. All refusals come before the line is changed.
void TSaleScreenModel::ReturnCurrentLine()
{
    core::IPrompt &prompt = *m_env.Prompt;
    model::TPosOrder &order = *m_current;
    model::TPosOrderDetail *line = CurrentLine();
    if (!line || line->OrderDetailType != kReturnItemLine) {
        FocusInput();
        return;
    }
    // A line belonging to a numbered package group cannot be returned by itself.
    if (!line->CustomizePackageNo.empty() && line->CustomizePackageGroupNum != 0) {
        ShowTip("套餐商品，不允许退货");
        prompt.message("套餐商品，不允许退货");
        return;
    }
    const auto sale = params::GetPosSaleParam();
    // Promotion lines need the parameter's permission, and a null parameter gives none. The test
    // also stands before the branch that puts a line back.
    if (!(sale && sale->CanReturnPolicyItem) && HasPromotionFlag(*line)) {
        ShowTip("促销政策应用商品不能退货");
        return;
    }
    std::string authoriser;
    // The name of whoever lent the right arrives in `authoriser` and is written to the line at the
    // end, if there is one.
    if (!params::CheckPrivilege(kReturnRight, authoriser, kReturnAction)) {
        FocusInput();
        return;
    }
    if (ReturnLineHas(*line, model::PosOrderDetailStateReturn())) {
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        line->OrderDetailAuditor.clear();
        // An even-price line gets its standard price back along with its sale state. The flag and
        // memo are cleared before the line is recalculated, so no trace of the promotion is left
        // for that calculation.
        if (line->OrderDetailPolicyPromotionQuantityFlag && line->OrderDetailMemo == kEvenPriceMemo) {
            line->OrderDetailPolicyPromotionQuantityFlag = false;
            line->OrderDetailMemo.clear();
            line->OrderDetailPrice = line->OrderDetailStdPrice;
            calc::RecalcPosOrderDetail(*line, true);
        }
    } else {
        // The reason is settled before the quantity or state changes, so a blank or cancelled
        // answer leaves the line as it was.
        if (sale && sale->CancelItemNeedNote) {
            // Without configured reasons the cashier types a text, with the line's memo passed to
            // the prompt. With reasons, one is chosen in the dialog.
            const params::TReasonView reasons = params::GetEnabledReturnReasons();
            if (reasons.empty()) {
                const std::optional<std::string> text = prompt.inputText(
                    core::Format("请输入商品[%s]退货说明：", line->OrderDetailItem), line->OrderDetailMemo, false);
                // A cancelled prompt leaves no explanation either.
                const std::string memo = text ? *text : std::string();
                if (BlankText(memo)) {
                    ShowTip("备注说明不能为空，退货失败");
                    return;
                }
                line->OrderDetailMemo = memo;
            } else {
                std::vector<std::string> names;
                for (const model::TPosReason *r : reasons)
                    names.push_back(r->ReasonName);
                // Without a dialog there is no reason, which the blank test below turns into a
                // refused return.
                const std::optional<std::string> reason =
                    m_env.Dialogs ? m_env.Dialogs->InputReason("前台退货原因", names) : std::nullopt;
                const std::string chosen = reason ? *reason : std::string();
                if (BlankText(chosen)) {
                    ShowTip("备注说明不能为空，退货失败");
                    return;
                }
                // For an exchange line, a reason such as 质量问题 gives 次卡兑换商品,质量问题. On other lines
                // the reason replaces the memo.
                if (line->OrderDetailMemo.find(kTimesCardExchangeMemo) != std::string::npos)
                    line->OrderDetailMemo += "," + chosen;
                else
                    line->OrderDetailMemo = chosen;
            }
        }
        if (ReturnLineHas(*line, model::PosOrderDetailStatePresent())) {
            // A present taken back stays a present: nothing is paid back for it.
            line->OrderDetailAmount = -line->OrderDetailAmount;
            // The discount must be taken from the payment money before the next statement clears
            // it. With 5.00 there, the discount becomes -5.00 and the payment 0.
            line->OrderDetailDiscount = -line->OrderDetailPaymentMoney;
            line->OrderDetailPaymentMoney = 0;
            line->OrderDetailMoney = 0;
        } else if (line->OrderDetailAmount < -0.0001) {
            // A line with a negative quantity is turned positive instead of being given the return
            // state: -2 becomes 2 and its money is recalculated.
            line->OrderDetailAmount = -line->OrderDetailAmount;
            calc::RecalcPosOrderDetail(*line, true);
        } else {
            line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
        }
        if (!authoriser.empty())
            line->OrderDetailAuditor = authoriser;
    }
    // The row is filled from the changed line, and the order is recalculated before its summary is
    // shown, so the totals include the change.
    FillOrderDetailRow(*line, IndexOfLine(order, line));
    calc::RecalcPosOrder(order, true, 0);
    ShowOrderSummary(&order);
    FocusInput();
}

// Runs lookup, server copy, checks and loading in that order. The current order must have no
// lines, because loading the return replaces its list.
void TSaleScreenModel::ReturnPaidOrder()
{
    model::TPosOrder &order = CurrentOrder();
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (lines && lines->Count() > 0) {
        ShowTip("提示：当前已有业务发生，不能进行退货操作。");
        return;
    }
    std::string orderNo;
    std::string authoriser;
    if (!m_env.Dialogs || !m_env.Dialogs->InputReturnOrderNo(orderNo, authoriser))
        return;
    std::unique_ptr<model::TPosOrder> paid = FindReturnSource(orderNo);
    if (!paid) {
        ShowTip(kReturnNotFound + orderNo);
        return;
    }
    // The server copy may replace `paid`, so it is fetched before the checks, which then judge the
    // same order that is loaded.
    if (!UseServerCopyForReturn(paid, true) || !PassesReturnChecks(*paid, false))
        return;
    LoadReturnSourceOrder(std::move(paid));
}

// The form of the typed text selects the search: a phone number, an external number ending in two
// letters, an order number beginning with the book code, or else a transfer number. The tests run
// in that order and the first match decides. The result is owned by the caller and null when
// nothing was found.
std::unique_ptr<model::TPosOrder> TSaleScreenModel::FindReturnSource(const std::string &typed)
{
    params::ISessionState &session = *m_env.Session;
    const std::shared_ptr<services::IPOSOrderService> service = m_env.OrderService ? m_env.OrderService() : nullptr;
    const std::string number = params::UpperAscii(typed);
    const std::string bookCode = session.BookCode();
    const int branchNum = session.BranchNum();
    const core::TDateTime to = session.Now();
    const core::TDateTime from = to - kReturnWindowDays;
    const TReturnLookups &server = m_env.ReturnLookups;
    // The test looks at the length and the first character, not at the remaining ones.
    const bool isPhone = typed.size() == 11 && typed[0] == '1';
    // Any failure of a look-up is a number not found; the number is logged masked when it is
    // a customer's phone.
    auto attempt = [&](const char *what, auto &&lookUp) -> std::unique_ptr<model::TPosOrder> {
        try {
            return lookUp();
        } catch (const std::exception &e) {
            session.Log().LogWarn(core::Format("退货单据查询[%s][%s]失败：%s", std::string(what),
                                               isPhone ? core::MaskPaymentCode(typed) : typed, std::string(e.what())));
            return nullptr;
        }
    };
    // The chosen order is released from the array, so it survives when the array is destroyed on
    // return. `last` selects the end of the list, otherwise the first entry is taken.
    auto pick = [](std::unique_ptr<model::TPosOrderArray> found, bool last) -> std::unique_ptr<model::TPosOrder> {
        if (!found || found->Count() == 0)
            return nullptr;
        return found->ReleaseItem(last ? found->Count() - 1 : 0);
    };
    // Phone searches go to the server lookup without trying the stored orders, and they use the
    // text as typed.
    if (isPhone) {
        if (!server.FindOrderByPhone)
            return nullptr;
        return attempt("FindOrderByPhone", [&] {
            return pick(server.FindOrderByPhone(bookCode, branchNum, typed, from, to), false);
        });
    }
    // Stored orders are searched first. The server is asked when they give nothing, the till is
    // online and the lookup is set.
    if (params::EndsWithTwoLetters(typed)) {
        std::unique_ptr<model::TPosOrder> found;
        if (service)
            found = attempt("FindByExternalNo",
                            [&] { return pick(service->FindByExternalNo(bookCode, branchNum, number), true); });
        if (!found && session.IsOnline() && server.FindOrderByExternalNoV2)
            found = attempt("FindOrderByExternalNoV2", [&] {
                return pick(server.FindOrderByExternalNoV2(bookCode, branchNum, number, from, to), true);
            });
        return found;
    }
    // An empty book code is excluded because every number would begin with it. With book code
    // ab12, the typed ab120007 becomes AB120007 and matches the prefix AB12.
    if (!bookCode.empty() && number.rfind(params::UpperAscii(bookCode), 0) == 0) {
        std::unique_ptr<model::TPosOrder> found;
        if (service)
            found = attempt("Read", [&] { return service->Read(number); });
        if (!found && session.IsOnline())
            found = RemoteReturnCopy(number);
        return found;
    }
    if (!service)
        return nullptr;
    // Other numbers are taken as transfer numbers and read from the order service, with no server
    // lookup behind it.
    return attempt("ReadTransferNo", [&] { return service->ReadTransferNo(number); });
}

// Gives null when the lookup is unset, fails or finds nothing, so callers treat these alike as
// having no server copy. A failure is logged here and does not reach them.
std::unique_ptr<model::TPosOrder> TSaleScreenModel::RemoteReturnCopy(const std::string &orderNo)
{
    params::ISessionState &session = *m_env.Session;
    if (!m_env.ReturnLookups.RemoteReadPosOrder)
        return nullptr;
    try {
        return m_env.ReturnLookups.RemoteReadPosOrder(session.BookCode(), params::UpperAscii(orderNo));
    } catch (const std::exception &e) {
        session.Log().LogWarn(core::Format("读取服务器单据[%s]失败：%s", orderNo, std::string(e.what())));
        return nullptr;
    }
}

// The answer is the coupon that blocks the return, or empty text when none is known to.
std::string TSaleScreenModel::NonRefundableMeituanCoupon(const model::TPosOrder &order)
{
    params::ISessionState &session = *m_env.Session;
    // This port takes precedence when set. Its call is outside the try block, so an exception from
    // it reaches PassesReturnChecks and refuses the return there.
    if (m_env.ReversePorts.FindNonRefundableMeituanCoupon)
        return m_env.ReversePorts.FindNonRefundableMeituanCoupon(order);
    if (!m_env.PlatformCoupons)
        return {};
    const auto platforms = m_env.PlatformCoupons();
    if (!platforms)
        return {};
    try {
        return FindNonRefundableMeituanCoupon(order, *platforms, session.Now(), session.BookCode(),
                                              session.BranchNum());
    } catch (const std::exception &e) {
        // The platform cannot say: the coupon's own cancellation reports it later.
        session.Log().LogWarn(std::string("美团券撤销查询失败：") + e.what());
        return {};
    }
}

// Collects the checks in a table, keeps those that apply to the return action or to the query,
// sorts them by their place and stops at the first refusal. A server check that could not be made
// does not refuse at once; it is remembered in `unchecked` and needs an authorisation at the end.
bool TSaleScreenModel::PassesReturnChecks(const model::TPosOrder &paid, bool query)
{
    // an order whose reversal is open is finished by that reversal (its money may be back with
    // the customer already), never returned besides it
    if (RefuseUnfinishedReversal(paid))
        return false;
    params::ISessionState &session = *m_env.Session;
    const std::shared_ptr<services::IPOSOrderService> service = StoredOrders();
    const std::string bookCode = session.BookCode();
    const int branchNum = session.BranchNum();
    bool unchecked = false;
    // Clears the name left by an earlier authorisation, so this return carries a lender only if
    // one is given below.
    m_returnLentBy.clear();
    //! One check: its place in the return action and in the query (0: not applied there), and
    //! whether its refusal is a message rather than a tip; the refusal is empty when it passes.
    struct TReturnCheck
    {
        int InReturn;
        int InQuery;
        bool Message;
        // The checks capture this call's locals by reference, so they must not be kept beyond it.
        std::function<std::string()> Refusal;
    };
    const std::vector<TReturnCheck> checks = {
        {1, 1, false,
         [&]() -> std::string {
             // An order without a state is refused as well, with an empty name in the message.
             const model::TState *state = paid.PeekOrderState();
             if (state && model::StateContains(*state, model::PosOrderStateCompleted()))
                 return {};
             return core::Format("当前单据状态为[%s]，不允许退款！", state ? state->Name : std::string());
         }},
        {2, 2, false,
         [&]() -> std::string {
             // Both the branch and the book code must match; an order from another branch under
             // the same book is refused.
             return paid.BranchNum == branchNum && paid.SystemBookCode == bookCode ? "" : "非本店单据，不允许退款！";
         }},
        {3, 3, false, [&]() -> std::string { return calc::HasReturnLine(paid) ? "退货单不允许再次退货！" : ""; }},
        // A settled refund, and a refund only made, already refer to the order.
        {4, 4, false,
         [&]() -> std::string {
             // This check and the next ask the stored orders, and pass when there is no order
             // service.
             return service && service->CheckByRefBill(bookCode, branchNum, paid.OrderNo)
                        ? "该单据已退货，不能重复退货！"
                        : "";
         }},
        {5, 5, false,
         [&]() -> std::string {
             return service && service->CheckInitByRefBill(bookCode, branchNum, paid.OrderNo)
                        ? "该单据正在退货，请到交易查询中处理！"
                        : "";
         }},
        {6, 0, false,
         [&]() -> std::string {
             // A reference alone does not refuse the return. The order it names must also be found
             // among the stored orders.
             if (paid.OrderRefBillNo.empty() || !service || !service->Read(paid.OrderRefBillNo))
                 return {};
             return core::Format("当前单据已关联单据号[%s]不允许退款！", paid.OrderRefBillNo);
         }},
        {7, 8, true,
         [&]() -> std::string {
             return calc::IsPlatformOrder(paid) ? "线上订单不允许在前台退货，请联系总部处理或让顾客线上申请退款！" : "";
         }},
        {8, 6, false,
         [&]() -> std::string {
             if (!params::OrderHasPlatformCoupon(&paid))
                 return {};
             const core::TDateTime now = session.Now();
             if (query)
                 session.Log().LogInfo("当前时间：" + core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now) + ";单据时间" +
                                       core::FormatDateTime("yyyy-mm-dd hh:nn:ss", paid.OrderTime));
             // The return action allows two hours, 7200000 milliseconds, and the query one hour,
             // 3600000. Reaching the limit exactly already refuses.
             const std::int64_t limit = (query ? 1 : 2) * 3600 * 1000LL;
             return core::MillisecondsBetween(now, paid.OrderTime) >= limit ? "该单据已超时无法反核销券，不允许退款！"
                                                                              : "";
         }},
        {9, 7, false,
         [&]() -> std::string {
             const std::string coupon = NonRefundableMeituanCoupon(paid);
             return coupon.empty() ? "" : core::Format("美团：电子券[%s]不允许退款！", coupon);
         }},
        // Only the server knows the refunds made at other tills: when it cannot say, the return
        // waits for a supervisor below, after every other check has passed.
        {10, 0, false,
         [&]() -> std::string {
             if (!m_env.ReturnLookups.CheckPosOrderByRefBillNo)
                 return {};
             // Offline, the check reports no refusal but sets `unchecked`, so the remaining
             // decision falls to the supervisor.
             if (!session.IsOnline()) {
                 session.Log().LogWarn(core::Format("服务器退货查询[%s]未做：离线", paid.OrderNo));
                 unchecked = true;
                 return {};
             }
             try {
                 return m_env.ReturnLookups.CheckPosOrderByRefBillNo(bookCode, paid.OrderNo)
                            ? "该单据终端已退货，不能重复退货！"
                            : "";
             } catch (const std::exception &e) {
                 session.Log().LogWarn(core::Format("服务器退货查询[%s]失败：%s", paid.OrderNo, std::string(e.what())));
                 // A failed request is treated like being offline. It is caught here because the
                 // loop's own handler would refuse the return outright.
                 unchecked = true;
                 return {};
             }
         }},
    };
    std::vector<const TReturnCheck *> order;
    // Place 0 leaves a check out. The query therefore skips the linked-order check and the server
    // check.
    for (const TReturnCheck &check : checks)
        if ((query ? check.InQuery : check.InReturn) > 0)
            order.push_back(&check);
    // The order differs between the two uses: the return action tests for an online order at place
    // 7 and the coupon time limit at 8, while the query tests the time limit at 6 and the online
    // order at 8. This decides which refusal is shown when several apply.
    std::sort(order.begin(), order.end(), [query](const TReturnCheck *a, const TReturnCheck *b) {
        return query ? a->InQuery < b->InQuery : a->InReturn < b->InReturn;
    });
    for (const TReturnCheck *check : order) {
        std::string refusal;
        try {
            refusal = check->Refusal();
        } catch (const std::exception &e) {
            // A check that cannot be made never lets the return through.
            m_env.Prompt->message(e.what());
            return false;
        }
        if (refusal.empty())
            continue;
        if (check->Message)
            m_env.Prompt->message(refusal);
        else
            ShowTip(refusal);
        return false;
    }
    // The authorisation is requested when the server check was not made and nothing else refused,
    // so a supervisor is not called for a return that would fail anyway.
    return !unchecked || AuthoriseUncheckedReturn(paid.OrderNo);
}

// Shows why the check is open, then asks for a temporary authorisation. True means a named user
// took responsibility for the return.
bool TSaleScreenModel::AuthoriseUncheckedReturn(const std::string &orderNo)
{
    params::ISessionState &session = *m_env.Session;
    m_env.Prompt->message(core::Format(kUncheckedReturnText, orderNo));
    const std::shared_ptr<params::IAuthorizer> authorizer = params::GetAuthorizer();
    // Without an authorizer the user stays null, so the return is refused; the log line below
    // tells that case apart from a declined request.
    const std::shared_ptr<const model::TAppUser> user =
        authorizer ? authorizer->RequestTempAuthorization(kReturnRight, kReturnAction) : nullptr;
    if (!user) {
        if (!authorizer)
            session.Log().LogWarn(core::Format("没有可用的临时授权，单据[%s]不能退货", orderNo));
        ShowTip(core::Format(kUncheckedRefusedText, orderNo));
        return false;
    }
    session.Log().LogWarn(
        core::Format("单据[%s]未能在服务器核对是否已退货，由[%s]授权退货", orderNo, user->AppUserName));
    // Kept for LoadReturnSourceOrder, which passes the name to the line selection and clears it.
    m_returnLentBy = user->AppUserName;
    return true;
}

// Replaces `paid` with the server's copy when discounts are shared over the lines. False means the
// cashier chose not to continue without that copy; true may leave the stored order in place.
bool TSaleScreenModel::UseServerCopyForReturn(std::unique_ptr<model::TPosOrder> &paid, bool needOnline)
{
    ReturnWithoutApportioning = false;
    const auto sale = params::GetPosSaleParam();
    // Without discount sharing the stored order is enough. With `needOnline`, an offline till also
    // keeps it without a question; otherwise the server is tried regardless of the online state.
    if (!(sale && sale->EnableDiscountShare) || (needOnline && !m_env.Session->IsOnline()))
        return true;
    if (std::unique_ptr<model::TPosOrder> remote = RemoteReturnCopy(paid->OrderNo)) {
        paid = std::move(remote);
        return true;
    }
    if (!m_env.Prompt->confirm(kNotUploadedQuestion))
        return false;
    // Remembers that the cashier accepted the return without apportioned amounts. The settlement
    // reads this flag when it restores the sale's prices.
    ReturnWithoutApportioning = true;
    return true;
}

// The history dialog returns an order and the use the cashier chose: 2 loads it as a paid order, 1
// starts a return, and another value takes it over as the current order. The screen must have no
// lines, since each route fills it anew.
void TSaleScreenModel::ActQueryPaidOrder()
{
    if (RefuseInMode(kModeStockCheck))
        return;
    model::TPosOrder &order = CurrentOrder();
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (lines && lines->Count() > 0) {
        ShowTip("提示：当前已有业务发生，不能进行历史交易查询操作。");
        return;
    }
    if (!m_env.Payments) {
        m_env.Prompt->message(std::string("ShowFindPosHistory") + kNotBuiltText);
        return;
    }
    std::unique_ptr<model::TPosOrder> found;
    int use = 0;
    std::string typed;
    if (!m_env.Payments->ShowFindPosHistory(found, use, typed))
        return;
    // The dialog was confirmed but gave no order, so the typed number is reported as not found. A
    // cancelled dialog ended silently above.
    if (!found) {
        ShowTip(kReturnNotFound + typed);
        return;
    }
    ReturnWithoutApportioning = false;
    if (use == 2) {
        LoadPaidOrder(params::UpperAscii(found->OrderNo), true);
        return;
    }
    if (use == 1) {
        // The query's return tries the server copy even when offline and applies the query's own
        // set and order of checks.
        if (!UseServerCopyForReturn(found, false) || !PassesReturnChecks(*found, true))
            return;
        LoadReturnSourceOrder(std::move(found));
        return;
    }
    // Taken over: an order reverse-settled and sold again gets a new number when settled.
    const std::string number = found->OrderNo;
    // The number was copied above because it may be cleared here, and the tip still has to name
    // the order. The time is copied for the same reason: `found` is null after the move.
    const model::TState *state = found->PeekOrderState();
    if (state && state->Code == kReversedMadeState)
        found->OrderNo.clear();
    const core::TDateTime time = found->OrderTime;
    CardUser.reset();
    Customer.reset();
    // The link to an earlier sale is cut, so the order taken over is not settled against it.
    OriginalOrder = nullptr;
    m_current = std::move(found);
    RefreshOrderView(m_current.get());
    ShowTip("提示：单据号：" + number + " 交易时间：" + core::FormatDateTime("yyyy-mm-dd hh:nn", time));
}

// Opens a stored order of the client selected on the current order. Rights, an empty order and a
// selected client are checked in turn, and the current order is replaced only after an order has
// been chosen.
void TSaleScreenModel::ActClientOrder()
{
    params::ISessionState &session = *m_env.Session;
    if (!CheckNotPracticeMode())
        return;
    if (!session.HasPrivilege("客户订单查看", "查询")) {
        ShowTip("当前用户没有[客户订单]查看权限， 请和管理员联系。");
        return;
    }
    if (m_current && m_current->PeekPosOrderDetailArray() && m_current->PeekPosOrderDetailArray()->Count() > 0) {
        ShowTip("当前已有业务发生，不能处理客户订单。");
        return;
    }
    model::TPosOrder &order = CurrentOrder();
    // The client belongs to the current order, so this pointer is valid until m_current is
    // replaced further down. Its uses all come before that.
    const model::TPosClient *client = order.PeekPosClient();
    if (!client || client->ClientFid.empty()) {
        ShowTip("请先选择客户，然后客查看客户订单。");
        return;
    }
    const std::shared_ptr<services::IPOSOrderService> service = StoredOrders();
    if (!service) {
        m_env.Prompt->message(std::string("IPOSOrderService") + kNotBuiltText);
        return;
    }
    std::unique_ptr<model::TPosOrderArray> orders;
    try {
        orders = service->FindClientOrderWithDetail(session.BookCode(), session.BranchNum(), client->ClientFid);
    } catch (const std::exception &e) {
        // The empty order stays; the service says why it cannot answer.
        m_env.Prompt->message(e.what());
        return;
    }
    std::unique_ptr<model::TPosOrder> chosen;
    if (!orders || orders->Count() == 0) {
        ShowTip(core::Format("当前没有客户[%s]的订单。", client->ClientName));
        return;
    }
    // A single order is opened without asking. With several, the dialog chooses, and without a
    // dialog or a choice the current order stays.
    if (orders->Count() == 1)
        chosen = orders->ReleaseItem(0);
    else if (m_env.Dialogs)
        chosen = m_env.Dialogs->SelectClientOrder(*orders);
    if (!chosen)
        return;
    // The number is copied for the tip because `chosen` is null once it has been moved.
    const std::string number = chosen->OrderNo;
    m_current = std::move(chosen);
    RefreshOrderView(m_current.get());
    ShowTip(core::Format("选择客户订单[%s]。", number));
}

} // namespace sale
