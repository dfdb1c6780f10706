/*
 * Judges whether the coupons on an order may be used and how much of the order counts towards
 * them. SumScopeSpend is the base: it adds up the goods in a coupon type's scope, and the
 * threshold, deduction and count rules work from that sum. The two order checks look at the valid
 * coupon lines first and then compare the order's stored coupon face value with its stored
 * deduction, so those totals must be current before the call. CheckOrderCoupons may remove coupon
 * lines and recalculate the order itself, while CheckOrderCouponsForPayment leaves the order alone
 * and returns a code for its caller to act on. Overloads without a prompt use the session's.
 */
#include "calc/coupons/CouponRules.h"

#include "calc/CalcSession.h"
#include "calc/CouponScope.h"
#include "calc/LineKinds.h"
#include "calc/MemberPredicates.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/TenantSwitch.h"
#include "calc/Tolerances.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "core/prompt/IPrompt.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace calc {

namespace {

constexpr std::string_view kShoppingVoucher = "购物抵用券";

core::IPrompt &SessionPrompt()
{
    // The overloads without a prompt need the session's cached lists to be set first. They raise
    // here otherwise, even when there would have been nothing to tell the cashier.
    params::TCachedLists *lists = params::Session().CachedLists();
    if (!lists)
        throw core::Exception("缓存列表尚未设置");
    return lists->Prompt();
}

bool IsPromoted(const model::TPosOrderDetail &line)
{
    // One flag is enough. OrderDetailPolicyFlag counts only at the value 6; other values of it do
    // not make a line promoted by themselves.
    return line.OrderDetailPolicyPromotionFlag || line.OrderDetailPolicyPromotionQuantityFlag
           || line.OrderDetailPolicyPromotionMoneyFlag || line.OrderDetailPolicyPresentFlag
           || line.OrderDetailPolicyDiscountFlag || line.OrderDetailPolicyFlag == 6;
}

// Which promotion exclusion SumScopeSpend applies: Threshold drops promoted lines only when the
// type has MoneyExceptPromotionItems set, while Deductible leaves the decision to
// IsLineExcludedByCouponPromotions.
enum class TSpendKind { Threshold, Deductible };

//! The payment money of the sale item lines in the type's scope after the kind's exclusions,
//! rounded by the sale parameters; under the applied-category rule a line outside every applied
//! category turns the rounding off.
double SumScopeSpend(const model::TPosOrder &order,
                     const model::TTicketParam &param,
                     const TCouponScopeSets &sets,
                     TSpendKind kind)
{
    const bool appliedRule = IsAppliedCategoryRule(param, sets);
    bool round = true;
    double sum = 0;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsItemLine(line) || StateCode(line) != linestate::kSale)
            continue;
        if (kind == TSpendKind::Threshold ? param.MoneyExceptPromotionItems && IsPromoted(line)
                                          : IsLineExcludedByCouponPromotions(param, line))
            continue;
        // Applies to both kinds: unless the type includes them, lines changed by hand count
        // neither towards the threshold nor towards what can be deducted.
        if (!param.ManualChangedIncludeMinMoney && line.OrderDetailManualChanged)
            continue;
        // A line whose item is not found is skipped before the scope test, so it adds nothing and
        // cannot turn the rounding off.
        const params::TPosItemPtr item = FindLineItem(line);
        if (!item)
            continue;
        if (!IsLineInCouponItemRules(param, sets, line, *item)) {
            // One line outside is enough: with 10.26 in scope and another line outside, the
            // applied-category rule returns 10.26 as it is, where other types get it rounded by
            // the sale parameters.
            if (appliedRule)
                round = false;
            continue;
        }
        sum += line.OrderDetailPaymentMoney;
    }
    if (!round)
        return sum;
    const auto sale = params::GetPosSaleParam();
    const std::string mode = sale ? sale->RoundType : std::string();
    const std::string unit = sale ? sale->RoundTo : std::string();
    // Round the magnitude and put the sign back: half up would move a negative sum toward 0.
    const double rounded = core::RoundMoney(mode, unit, std::fabs(sum));
    return sum < 0 ? -rounded : rounded;
}

bool IsCancelled(const model::TPosOrderDetail &line)
{
    // Tests one bit, so a code that carries kCancel together with other bits is cancelled too.
    // This is not the opposite of valid: GetOrderCouponLines wants the code to equal kSale
    // exactly.
    return (StateCode(line) & linestate::kCancel) != 0;
}

//! Every valid coupon line's type must be found and have something to deduct (the tenants of
//! the deduction-check list only).
bool CheckCouponDeductions(const model::TPosOrder &order, core::IPrompt &prompt)
{
    if (!IsTenantIn(config::tenantlist::CouponDeductionCheck))
        return true;
    // Stops at the first line that fails, so the cashier sees one message at a time.
    for (const model::TPosOrderDetail *line : GetOrderCouponLines(order)) {
        const auto param = FindCouponLineParam(*line);
        if (!param) {
            prompt.message(core::Format("消费券类型[%s]不存在，无法结账！", line->OrderDetailItem));
            return false;
        }
        if (CalcTicketDeductibleMoney(order, param) < kZeroTolerance) {
            prompt.message(core::Format("消费券类型[%s]无抵扣金额，请删除后，再重新结账处理！",
                                        param->TicketName));
            return false;
        }
    }
    return true;
}

// Takes out coupon lines in any state, cancelled ones included, and leaves the order recalculated.
// Line pointers collected before the call must not be used after it.
void RemoveEveryCouponLine(model::TPosOrder &order)
{
    // Goes from the end, since deleting a line moves the later ones down and a forward walk would
    // skip the next line.
    if (model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
        for (int i = lines->Count() - 1; i >= 0; --i)
            if (IsCouponLine(*(*lines)[i]))
                lines->Delete(i);
    RecalcPosOrder(order, false, 0);
    // Set after the recalculation, so that it is judged on the order without its coupons.
    order.UsedTicketNoDiscount = IsMemberPriceExcluded(order);
}

//! Coupons that deduct nothing: refused on the payment screen and with a platform coupon,
//! else removed with the cashier told.
bool SettleZeroDeduction(model::TPosOrder &order, bool allowAutoRemove, core::IPrompt &prompt)
{
    const double deducts = order.OrderCouponPaymentMoney;
    if (!allowAutoRemove) {
        prompt.message(core::Format(
            "当前单据消费券实际可抵用金额[%f]，请退出结算页面，移除消费券！", deducts));
        return false;
    }
    if (params::OrderHasPlatformCoupon(&order)) {
        prompt.message("当前单据消费券存在第三方券，券抵扣金额为0，请删除券处理！");
        return false;
    }
    // The cashier is told, not asked; the true that follows lets the checkout go on without
    // coupons.
    prompt.message(core::Format("当前单据消费券实际可抵用金额[%f]，系统将自动移除消费券！", deducts));
    RemoveEveryCouponLine(order);
    return true;
}

// Types outside the threshold categories, or with a limit money not above kMoneyTolerance, have no
// minimum and are never below it.
bool IsThresholdBelowLimit(const model::TTicketParam &param, double spend)
{
    return params::IsThresholdTicketCategory(param.TicketCategory)
           && param.TicketLimitMoney > kMoneyTolerance
           && spend - param.TicketLimitMoney < kNegativeLimit;
}

//! More coupons of the type than the spend allows: the refusal is shown.
bool RefuseOverCount(const model::TPosOrder &order, const model::TTicketParam &param, double spend,
                     core::IPrompt &prompt)
{
    // With 1 coupon allowed per 100 spent, a spend of 250 gives a limit of 2: two coupons pass and
    // a third is refused. A limit below 1 refuses nothing here.
    const int limit = GetTicketLimitAmount(param, spend);
    if (limit < 1 || limit >= CountOrderTickets(order, param))
        return false;
    prompt.message(core::Format("消费券类型[%s]本次消费仅可以使用[%d]张！", param.TicketName, limit));
    return true;
}

std::string BranchText(int branchNum)
{
    return std::to_string(branchNum);
}

// Compares whole entries as text with the spaces around them trimmed: "5, 12 ,7" holds 12, while
// "112" does not, nor does "012".
bool ListHoldsBranch(const std::string &list, int branchNum)
{
    const std::string branch = BranchText(branchNum);
    std::string_view rest = list;
    for (;;) {
        const std::size_t comma = rest.find(',');
        std::string_view entry = rest.substr(0, comma);
        while (!entry.empty() && entry.front() == ' ')
            entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ')
            entry.remove_suffix(1);
        if (entry == branch)
            return true;
        // Tested only after the entry was compared, so the last entry counts without a comma
        // behind it.
        if (comma == std::string_view::npos)
            return false;
        rest.remove_prefix(comma + 1);
    }
}

bool ArrayHoldsBranch(const model::TAppliedBranchArray *branches, int branchNum)
{
    // A null array holds no branch.
    for (int i = 0; branches && i < branches->Count(); ++i)
        if ((*branches)[i]->AppliedBranchNum == branchNum)
            return true;
    return false;
}

} // namespace

int GetTicketLimitAmount(const model::TTicketParam &param, double spend)
{
    const int n = param.TicketLimitAmount;
    // 0 means that the type sets no limit on the number of coupons.
    if (n == 0)
        return 0;
    // Without the loop, or without a limit money to divide by, the count is the same for any
    // spend.
    if (!param.TicketLimitAmountLoop || std::fabs(param.TicketLimitMoney) <= kMoneyTolerance)
        return n;
    // Whole steps of the limit money; the quotient is guarded against a spend far beyond it.
    const double steps = std::trunc(spend / param.TicketLimitMoney);
    // 2 coupons per 100 with a spend of 350 make 3 whole steps and a limit of 6. A spend of -250
    // gives -4, which RefuseOverCount treats as no limit.
    const double limit = n * steps;
    // Converting a double outside the range of int is undefined behaviour, so the limit is clamped
    // before the cast.
    if (limit >= 2147483647.0)
        return 2147483647;
    if (limit <= -2147483647.0)
        return -2147483647;
    return static_cast<int>(limit);
}

double CalcTicketDoorsillMoney(const model::TPosOrder &order, const TicketParamRef &param)
{
    if (!param)
        return 0;
    const auto sets = CalcSession().CouponScopes().SetsOf(param);
    double spend = SumScopeSpend(order, *param, *sets, TSpendKind::Threshold);
    // For this category a failed threshold check turns the whole spend to 0. Callers then see a
    // sum under 0.01 and treat the coupon as one that deducts nothing; the text in `message` is
    // not passed on.
    if (param->TicketCategory == couponkind::kThreshold && spend > kMoneyTolerance) {
        std::string message;
        if (!CheckCouponThreshold(param, order, message))
            spend = 0;
    }
    return spend;
}

// Uses the exclusions for deduction and does not run the threshold check, so the sum can be above
// 0 for a coupon whose CalcTicketDoorsillMoney is 0.
double CalcTicketDeductibleMoney(const model::TPosOrder &order, const TicketParamRef &param)
{
    if (!param)
        return 0;
    const auto sets = CalcSession().CouponScopes().SetsOf(param);
    return SumScopeSpend(order, *param, *sets, TSpendKind::Deductible);
}

int CountOrderTickets(const model::TPosOrder &order, const model::TTicketParam &param)
{
    int count = 0;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        // Lines are matched to the type by name, and each amount is cut to a whole number before
        // adding: two lines of 1.9 count as 2.
        if (IsCouponLine(line) && line.OrderDetailItem == param.TicketName && !IsCancelled(line))
            count += static_cast<int>(std::trunc(line.OrderDetailAmount));
    }
    return count;
}

// Tests `param` against the other coupon types on the order. Lines of the same type are passed
// over, so several coupons of one type never refuse each other here.
bool CheckTicketCombination(const model::TPosOrder &order,
                            const model::TTicketParam &param,
                            core::IPrompt &prompt)
{
    const auto refuse = [&prompt](const char *text, const std::string &name) {
        prompt.message(core::Format(text, name), true);
        return false;
    };
    bool others = false;
    bool itemCoupon = false;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        // A cancelled coupon line no longer stands on the order.
        if (!IsCouponLine(line) || IsCancelled(line) || line.OrderDetailItem == param.TicketName)
            continue;
        // A line whose type is not found has no rules to compare and is passed over; the order
        // checks are what report it.
        const auto other = FindCouponLineParam(line);
        if (!other)
            continue;
        others = true;
        // The category of a line already on the order is read from its lot number, that of the
        // tested type from TicketCategory.
        if (line.OrderDetailLotNumber == couponkind::kItem
            || line.OrderDetailLotNumber == couponkind::kThreshold)
            itemCoupon = true;
        // Exclusive use works both ways: either the tested type or the one already on the order
        // can forbid the pair.
        if (param.TicketUsedSelf)
            return refuse("消费券类型[%s]不允许和其他类型同时使用！", param.TicketName);
        if (other->TicketUsedSelf)
            return refuse("消费券类型[%s]不允许和其他类型同时使用！", other->TicketName);
    }
    const std::string &category = param.TicketCategory;
    if (category == couponkind::kDiscount && others)
        return refuse("消费折扣券[%s]不能和其他券同时使用！", param.TicketName);
    // An item or threshold coupon may join when at least one of the others is of these two kinds;
    // beside a discount coupon alone it is refused.
    if ((category == couponkind::kItem || category == couponkind::kThreshold) && others
        && !itemCoupon)
        return refuse("商品/指定门槛券[%s]不能和其他券同时使用！", param.TicketName);
    if (category == kShoppingVoucher && itemCoupon)
        return refuse("购物抵用券[%s]不能和其他券同时使用！", param.TicketName);
    return true;
}

bool CheckTicketCombination(const model::TPosOrder &order, const model::TTicketParam &param)
{
    return CheckTicketCombination(order, param, SessionPrompt());
}

namespace {

//! Why a valid coupon line cannot stay on the order as it stands (its type is gone, it deducts
//! nothing, its threshold is not met); empty when it can.
std::string CouponLineUnusable(const model::TPosOrder &order, const model::TPosOrderDetail &line,
                               TicketParamRef &param, double &spend)
{
    // `param` and `spend` are handed back to the caller: `param` is empty when the type is gone,
    // and `spend` is then left as the caller set it.
    param = FindCouponLineParam(line);
    if (!param)
        return core::Format("消费券类型[%s]不存在，无法结账！", line.OrderDetailItem);
    spend = CalcTicketDoorsillMoney(order, param);
    // The magnitude is compared, so a negative sum, say -50, is not mistaken for nothing to
    // deduct.
    if (std::fabs(spend) < 0.01)
        return core::Format("消费券类型[%s]当前单据抵扣金额为[%f]，请移除对应的消费券！", param->TicketName, spend);
    // With a limit of 100 and a spend of 80 the cashier reads that 20 is still missing.
    if (IsThresholdBelowLimit(*param, spend))
        return core::Format("消费券类型[%s]必须指定商品最低消费金额达到[%f],当前消费金额[%f]元,还差[%f]元！",
                            param->TicketName, param->TicketLimitMoney, spend, param->TicketLimitMoney - spend);
    return {};
}

bool CouponLinesOfCategoryMustGo(const model::TPosOrder &order, const std::string &category, core::IPrompt &prompt)
{
    for (const model::TPosOrderDetail *line : GetOrderCouponLines(order)) {
        TicketParamRef param;
        double spend = 0;
        const std::string why = CouponLineUnusable(order, *line, param, spend);
        // The category is known only once the type has been found, so the line is evaluated first
        // and a reason that belongs to another category is dropped here.
        if (param && param->TicketCategory != category)
            continue;
        if (!param) {
            // A line without a type cannot be told apart by its category; it goes whatever it was.
            prompt.message(why);
            return true;
        }
        if (!why.empty()) {
            prompt.message(why);
            return true;
        }
    }
    return false;
}

} // namespace

// True means that a coupon line must go and the cashier has been told why, the opposite sense of
// CheckOrderCoupons, where true lets the order pass.
bool CheckVoucherCouponLines(const model::TPosOrder &order, core::IPrompt &prompt)
{
    return CouponLinesOfCategoryMustGo(order, "购物抵用券", prompt);
}

bool CheckItemCouponLines(const model::TPosOrder &order, core::IPrompt &prompt)
{
    return CouponLinesOfCategoryMustGo(order, "商品券", prompt);
}

bool CheckOrderCoupons(model::TPosOrder &order, bool allowAutoRemove, core::IPrompt &prompt)
{
    for (const model::TPosOrderDetail *line : GetOrderCouponLines(std::as_const(order))) {
        TicketParamRef param;
        double spend = 0;
        const std::string why = CouponLineUnusable(order, *line, param, spend);
        if (!why.empty()) {
            prompt.message(why);
            return false;
        }
        // `param` can be dereferenced here because an empty `why` means the type was found.
        if (RefuseOverCount(order, *param, spend, prompt))
            return false;
    }
    const double faceValue = order.OrderCouponTotalValue;
    const double deducts = order.OrderCouponPaymentMoney;
    // Without any face value the order passes if it has no coupon line at all; otherwise its
    // coupons deduct nothing and are settled as such.
    if (faceValue <= kMoneyTolerance) {
        if (!OrderHasCouponLine(order))
            return true;
        return SettleZeroDeduction(order, allowAutoRemove, prompt);
    }
    // The coupons are used in full, for example 50 of 50, so there is no loss to confirm and only
    // the per-type deduction check remains.
    if (faceValue - deducts <= kZeroTolerance)
        return CheckCouponDeductions(order, prompt);
    if (std::fabs(deducts) < kMoneyTolerance)
        return SettleZeroDeduction(order, allowAutoRemove, prompt);
    // A partial use, say 30 of 50, passes here without a question; when removal is allowed, the
    // deductions are checked and the cashier confirms the loss.
    if (!allowAutoRemove)
        return true;
    if (!CheckCouponDeductions(order, prompt))
        return false;
    return prompt.confirm(core::Format("当前单据消费券使用总额[%f]，实际可抵用金额[%f]，确定要继续？",
                                       faceValue, deducts));
}

bool CheckOrderCoupons(model::TPosOrder &order, bool allowAutoRemove)
{
    return CheckOrderCoupons(order, allowAutoRemove, SessionPrompt());
}

// The first line with a problem decides the result. kRemove only asks for the removal: the order
// is const here, so the caller has to carry it out.
int CheckOrderCouponsForPayment(const model::TPosOrder &order, core::IPrompt &prompt)
{
    using namespace couponcheck;
    // A "no" to the removal ends as kRefuse, so the payment does not go on with a coupon that
    // cannot be used.
    const auto removeOrRefuse = [&prompt](const std::string &question) {
        return prompt.confirm(question) ? kRemove : kRefuse;
    };
    for (const model::TPosOrderDetail *line : GetOrderCouponLines(order)) {
        const auto param = FindCouponLineParam(*line);
        if (!param) {
            prompt.message(core::Format("消费券类型[%s]不存在，无法结账！", line->OrderDetailItem));
            return kRefuse;
        }
        const double spend = CalcTicketDoorsillMoney(order, param);
        // The same two tests, in the same order, as CouponLineUnusable, but the cashier is offered
        // the removal instead of being turned back.
        if (std::fabs(spend) < 0.01)
            return removeOrRefuse(core::Format(
                "消费券类型[%s]当前单据抵扣金额为[%f]，系统将自动移除消费券，确定要继续结算？",
                param->TicketName, spend));
        if (IsThresholdBelowLimit(*param, spend))
            return removeOrRefuse(core::Format(
                "消费券类型[%s]必须指定商品消费金额达到[%f]时使用，系统将自动移除消费券，确定要继续结算？",
                param->TicketName, param->TicketLimitMoney));
        // Too many coupons are refused outright: removing them all is not offered, since a smaller
        // number would still be valid.
        if (RefuseOverCount(order, *param, spend, prompt))
            return kRefuse;
    }
    const double faceValue = order.OrderCouponTotalValue;
    const double deducts = order.OrderCouponPaymentMoney;
    // Unlike removeOrRefuse this tells the cashier without asking, and the result is kRemove in
    // any case.
    const auto removal = [&]() {
        prompt.message(core::Format("当前单据消费券实际可抵用金额[%f]，系统将自动移除消费券！", deducts));
        return kRemove;
    };
    if (faceValue <= kMoneyTolerance)
        return OrderHasCouponLine(order) ? removal() : kPass;
    if (faceValue - deducts <= kZeroTolerance)
        return kPass;
    if (std::fabs(deducts) < kMoneyTolerance)
        return removal();
    // With 30 deducted of a face value of 50, "yes" gives kPartial, so the caller can tell it from
    // a full use, and "no" gives kRefuse.
    return prompt.confirm(core::Format("当前单据消费券使用总额[%f]，实际可抵用金额[%f]，确定要继续？",
                                       faceValue, deducts))
               ? kPartial
               : kRefuse;
}

int CheckOrderCouponsForPayment(const model::TPosOrder &order)
{
    return CheckOrderCouponsForPayment(order, SessionPrompt());
}

bool IsBranchNotInList(const std::string &list, int branchNum)
{
    // An empty list names no branch, so every branch is "not in it".
    if (list.empty())
        return true;
    return !ListHoldsBranch(list, branchNum);
}

bool IsBranchNotInList(const std::string &list)
{
    return IsBranchNotInList(list, params::Session().BranchNum());
}

// The sources are tried in a fixed order and the first one filled decides: the applied-branch
// array, then the text in ApplyBranchNums. Which exception list counts depends on the way taken.
bool IsTicketForThisBranch(const model::TTicketSendDetail &coupon, int branchNum)
{
    const auto notExcepted = [&]() {
        return coupon.ExceptionBranchIds.empty()
               || IsBranchNotInList(coupon.ExceptionBranchIds, branchNum);
    };
    const model::TAppliedBranchArray *applied = coupon.PeekAppliedBranchArray();
    if (applied && applied->Count() > 0) {
        // Branch 0 in the array stands for every branch and is answered before ExceptionBranchIds
        // is looked at.
        if (ArrayHoldsBranch(applied, 0))
            return true;
        return ArrayHoldsBranch(applied, branchNum) && notExcepted();
    }
    if (coupon.ApplyBranchNums.empty())
        return notExcepted();
    // With "3,5" applied and "5" excepted, branch 3 may use the coupon and branch 5 may not.
    if (coupon.ApplyBranchNums != "0")
        return ListHoldsBranch(coupon.ApplyBranchNums, branchNum) && notExcepted();
    // Reached only when the text is exactly "0": every branch may use the coupon except those in
    // the offline exception array, and ExceptionBranchIds is not consulted.
    return !ArrayHoldsBranch(coupon.PeekOfflineExceptionBranchIds(), branchNum);
}

bool IsTicketForThisBranch(const model::TTicketSendDetail &coupon)
{
    return IsTicketForThisBranch(coupon, params::Session().BranchNum());
}

// Valid means a state code equal to kSale. The pointers are borrowed from the order, so they must
// not be kept past a removal of its lines.
std::vector<model::TPosOrderDetail *> GetOrderCouponLines(model::TPosOrder &order)
{
    std::vector<model::TPosOrderDetail *> coupons;
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i)
        if (IsCouponLine(*(*lines)[i]) && StateCode(*(*lines)[i]) == linestate::kSale)
            coupons.push_back((*lines)[i]);
    return coupons;
}

std::vector<const model::TPosOrderDetail *> GetOrderCouponLines(const model::TPosOrder &order)
{
    std::vector<const model::TPosOrderDetail *> coupons;
    // The const is cast away only to reuse the overload above, which reads the order without
    // changing it; the lines go back out as const.
    for (model::TPosOrderDetail *line : GetOrderCouponLines(const_cast<model::TPosOrder &>(order)))
        coupons.push_back(line);
    return coupons;
}

double SumOrderCouponAmount(const model::TPosOrder &order)
{
    double sum = 0;
    // Amounts are added as they stand, fractions included, where CountOrderTickets cuts each one
    // to a whole number.
    for (const model::TPosOrderDetail *line : GetOrderCouponLines(order))
        sum += line->OrderDetailAmount;
    return sum;
}

double SumAnonymousCouponAmount(const model::TPosOrder &order)
{
    double sum = 0;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        // Any line that is not an item line and has no ticket uuid is added; its state is not
        // looked at.
        if (!IsItemLine(line) && line.OrderDetailTicketUuid.empty())
            sum += line.OrderDetailAmount;
    }
    return sum;
}

bool OrderHasCouponLine(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    // Cancelled coupon lines count here too, so this can be true while GetOrderCouponLines returns
    // nothing.
    for (int i = 0; lines && i < lines->Count(); ++i)
        if (const model::TPosOrderDetail *line = (*lines)[i]; line && IsCouponLine(*line))
            return true;
    return false;
}

bool IsOnlineMallSource(const std::string &source)
{
    // A source must equal an entry in full. The size has to follow the list: with room to spare,
    // the unused entries would be empty and match an empty source.
    static constexpr std::array<std::string_view, 10> kSources = {
        "微商店", "第三方商城", "Vane Crest微商城", "京东到家", "有赞",
        "美团外卖", "饿了么外卖", "Cobalt微商城", "Tessel微商城", "Tessel拼团"};
    for (std::string_view s : kSources)
        if (source == s)
            return true;
    return false;
}

} // namespace calc
