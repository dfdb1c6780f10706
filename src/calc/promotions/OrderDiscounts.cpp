/*
 * Applies the order-level discount policies and answers the money questions behind them.
 * ApplyPolicyDiscount takes the running policies in list order, sums the money each may count,
 * tests its threshold and then lowers line prices through ApplyRate or ApplyReduction. Every
 * applied policy changes the lines the next one is measured on, so the sums cached in
 * TDiscountBases are dropped after each, while the order totals wait until the end. TRewardBases
 * and ReachesMoneyPolicyThreshold run the same kind of threshold test for money rewards, with and
 * without cached sums. The last two functions set a manager's discount and work out how much of an
 * order a further discount must leave alone.
 */
#include "calc/promotions/OrderDiscounts.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/TenantSwitch.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/PromotionLines.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemPrices.h"
#include "params/lines/OrderLines.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace calc {

namespace {

// Both texts are compared with the policy's type, so they must match the stored data exactly. An
// empty type is handled as a rate, and any other type as a reduction repeated for each full
// threshold.
constexpr std::string_view kRateType = "超额折扣";
constexpr std::string_view kLadderType = "阶梯超额减免";
constexpr int kPackageFlag = 6;

bool IsCustomisedPackageLine(const model::TPosOrderDetail &line)
{
    return !line.CustomizePackageNo.empty() && line.CustomizePackageGroupNum != 0;
}

//! Signed payment money of a counting line: item lines add, cash back and offset goods subtract.
double SignedLineMoney(const model::TPosOrderDetail &line)
{
    // The return state is tested before the line type, so returned item lines lower the base and
    // other returned lines count as nothing. An item sold for 80 and another returned for 30 leave
    // 50.
    if (HasState(line, linestate::kReturn))
        return IsItemLine(line) ? -line.OrderDetailPaymentMoney : 0;
    if (IsItemLine(line))
        return line.OrderDetailPaymentMoney;
    if (line.OrderDetailType == linetype::kCashBack || line.OrderDetailType == linetype::kGoodsInPayment)
        return -line.OrderDetailPaymentMoney;
    return 0;
}

bool CountsForBase(const model::TPosOrderDetail &line)
{
    // The state code is a bit mask, and one of these three bits is enough for the line to count.
    const int code = StateCode(line);
    return (code & (linestate::kOrdered | linestate::kSale | linestate::kReturn)) != 0;
}

//! Lines acting on promotion prices may still be special-priced, but no other kind.
bool FreeOfOtherPromotions(const model::TPosOrderDetail &line, bool onPromotionPrice)
{
    if (!onPromotionPrice)
        return !HasLinePromotion(line);
    // OrderDetailPolicyPromotionFlag is absent from this test, which is what lets special-priced
    // lines through. The discount flag is in it, so a line already cut by one policy is not cut
    // again by the next policy of this kind.
    return !line.OrderDetailPolicyPromotionQuantityFlag && !line.OrderDetailPolicyPromotionMoneyFlag &&
           !line.OrderDetailPolicyPresentFlag && !line.OrderDetailPolicyDiscountFlag &&
           line.OrderDetailPolicyFlag != kPackageFlag;
}

void MarkDiscounted(model::TPosOrderDetail &line, const std::string &no)
{
    // The policy takes the line over from its special price. Callers must read the promotion flag
    // and the old discount before this call, since the flag is cleared here.
    line.OrderDetailPolicyDiscountFlag = true;
    line.OrderDetailPolicyPromotionFlag = false;
    line.OrderDetailPolicyFid = no;
}

int CloseRule()
{
    const auto sale = params::GetPosSaleParam();
    return sale ? sale->CloseAllowPosDiscountRule : 0;
}

bool TakesPartInReduction(const model::TPosOrderDetail &line, const model::TPolicyDiscount &p, int closeRule)
{
    if (!IsItemLine(line) || !HasState(line, linestate::kSale) ||
        IsExcludedFromDiscount(p, line.ItemNum, line.ItemGradeNum) || !FreeOfOtherPromotions(line, p.OnPromotionPrice) ||
        !params::CanApplyPolicyToDetail(line))
        return false;
    // Below rule 1 an item must be known and allowed a discount. From rule 1 on the test is
    // looser: unknown items take part, and only items closed to discounts stay out.
    const auto item = FindLineItem(line);
    if (!item)
        return closeRule >= 1;
    if (closeRule < 1)
        return params::IsItemDiscountAllowed(*item, line.ItemGradeNum);
    return !IsDiscountClosedForItem(*item, line.ItemGradeNum);
}

//! The order's totals are recalculated once after the last policy: a policy's base and lines
//! read the lines only, never the totals.
void FinishPolicy(model::TPosOrder &order, double promotionTotal)
{
    // A policy that touched no special-priced line leaves the figure of an earlier policy standing
    // instead of writing zero over it.
    if (promotionTotal > 0.0001)
        order.OrderPolicyPromotionMoney = promotionTotal;
}

bool ApplyReduction(model::TPosOrder &order, const model::TPolicyDiscount &p, double base, double reduction,
                    TSkipLog &skips)
{
    const int closeRule = CloseRule();
    // Lines are collected first because each one's share depends on the money of all of them. The
    // base that reached the threshold may cover other lines than shareBase does.
    std::vector<model::TPosOrderDetail *> taking;
    double shareBase = 0;
    for (int i = 0; i < LineCount(order); ++i) {
        model::TPosOrderDetail *line = OrderLineAt(order, i);
        if (line && TakesPartInReduction(*line, p, closeRule)) {
            taking.push_back(line);
            shareBase += line->OrderDetailMoney;
        }
    }
    double total = reduction;
    // A ladder's reduction is already final; the other kind repeats for each full threshold. With
    // 10 off per 100, a base of 250 gives 2 × 10 = 20. The added 0.009 keeps a base of 299.995
    // from falling to two steps.
    if (p.PolicyDiscountType != kLadderType)
        total = std::trunc((base + 0.009) / p.PolicyDiscountBillMoney) * p.PolicyDiscountDiscountMoney;
    // The cap holds only when it is set above 0.001: a total of 50 with a cap of 30 becomes 30,
    // and with a cap of 0 stays 50.
    if (p.PolicyDiscountTotalDiscount > 0.001 && total - p.PolicyDiscountTotalDiscount > 0.001)
        total = p.PolicyDiscountTotalDiscount;
    // shareBase is the divisor of each line's share, so a zero sum, such as from free lines only,
    // has to stop here before any line is changed.
    if (!taking.empty() && std::fabs(shareBase) < 0.0001) {
        skips.Warn(p.PolicyDiscountNo, core::Format("满减活动[%s]参与商品金额为0，不参与计算", p.PolicyDiscountNo));
        return false;
    }
    double promotionTotal = 0;
    double rest = total;
    for (model::TPosOrderDetail *line : taking) {
        if (line->OrderDetailPolicyDiscountFlag)
            continue;
        // Read before the line is marked and recalculated, because both steps change what is added
        // here.
        if (p.OnPromotionPrice && line->OrderDetailPolicyPromotionFlag)
            promotionTotal += line->OrderDetailDiscount;
        // A line sold above its standard price gets the standard raised first: price 12 over
        // standard 10 makes the standard 12. After the cut below, the old price would be gone.
        if (line->OrderDetailPrice - line->OrderDetailStdPrice > 0.001)
            line->OrderDetailStdPrice = line->OrderDetailPrice;
        const double before = line->OrderDetailPaymentMoney;
        // Each price falls by the same factor. For lines of 60 and 40 and a total of 20 the factor
        // is 0.8, giving 48 and 32. A total above shareBase would turn prices negative, so they
        // stop at 0.
        double price = line->OrderDetailPrice * (shareBase - total) / shareBase;
        line->OrderDetailPrice = price < 0.0001 ? 0 : price;
        MarkDiscounted(*line, p.PolicyDiscountNo);
        RecalcPosOrderDetail(*line, true);
        rest -= before - line->OrderDetailPaymentMoney;
    }
    // What the shares did not take off, or took too much, goes to the last line. If three lines of
    // 10 share a total of 10 and each comes out at 6.67, only 9.99 is taken; the rest of 0.01
    // brings the last line to 6.66.
    if (!taking.empty() && std::fabs(rest) > 0.009) {
        model::TPosOrderDetail &last = *taking.back();
        double money = last.OrderDetailMoney - rest;
        last.OrderDetailMoney = money < 0.0001 ? 0 : money;
        const double price = last.OrderDetailAmount != 0 ? last.OrderDetailMoney / last.OrderDetailAmount : 0;
        last.OrderDetailPrice = price < 0.0001 ? 0 : price;
        MarkDiscounted(last, p.PolicyDiscountNo);
        RecalcPosOrderDetail(last, true);
    }
    FinishPolicy(order, promotionTotal);
    return true;
}

void ApplyRate(model::TPosOrder &order, const model::TPolicyDiscount &p)
{
    double promotionTotal = 0;
    for (int i = 0; i < LineCount(order); ++i) {
        model::TPosOrderDetail *line = OrderLineAt(order, i);
        if (!line || !IsItemLine(*line) || !HasState(*line, linestate::kSale) ||
            !FreeOfOtherPromotions(*line, p.OnPromotionPrice) ||
            IsExcludedFromDiscount(p, line->ItemNum, line->ItemGradeNum) || line->OrderDetailManualChanged ||
            !params::CanApplyPolicyToDetail(*line))
            continue;
        const auto item = FindLineItem(*line);
        // Unlike in a reduction, an unknown item cannot take part whatever the close rule, since
        // the prices compared below are read from the item.
        if (!item || !params::IsItemDiscountAllowed(*item, line->ItemGradeNum))
            continue;
        double candidate;
        // A special-priced line is discounted from its current price, and other lines from the
        // regular price rather than from any member price they already have.
        if (p.OnPromotionPrice && line->OrderDetailPolicyPromotionFlag) {
            promotionTotal += line->OrderDetailDiscount;
            candidate = p.PolicyDiscountDiscount * line->OrderDetailPrice;
        } else {
            candidate = p.PolicyDiscountDiscount * params::GetItemLevelPrice(*item, 1, line->ItemGradeNum);
        }
        // The level -1 price is the floor, and the new price is taken only if it is lower than the
        // present one. At 0.8 of a regular 100 with a floor of 70, a line at 90 drops to 80, while
        // a line at 75 keeps its price and its marks.
        candidate = std::max(candidate, params::GetItemLevelPrice(*item, -1, line->ItemGradeNum));
        if (candidate < line->OrderDetailPrice) {
            line->OrderDetailPrice = candidate;
            MarkDiscounted(*line, p.PolicyDiscountNo);
            RecalcPosOrderDetail(*line, true);
        }
    }
    FinishPolicy(order, promotionTotal);
}

//! The base money of the discount policies by item and grade, summed once per state of the
//! order's lines, so that each policy tests the order's items rather than its lines.
class TDiscountBases
{
public:
    explicit TDiscountBases(const model::TPosOrder &order)
    {
        std::unordered_map<std::string, std::size_t> positions;
        const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
        for (int i = 0; lines && i < lines->Count(); ++i) {
            const model::TPosOrderDetail *line = lines->GetItems(i);
            if (!line || !CountsForBase(*line) || IsCustomisedPackageLine(*line))
                continue;
            // Exclusions are decided by item and grade, so one sum per pair is enough. The map
            // holds positions in m_sums, which stay valid when the vector grows.
            const auto [it, added] =
                positions.emplace(std::to_string(line->ItemNum) + "|" + std::to_string(line->ItemGradeNum), m_sums.size());
            if (added)
                m_sums.push_back({line->ItemNum, line->ItemGradeNum, 0, 0});
            (HasLinePromotion(*line) ? m_sums[it->second].Promoted : m_sums[it->second].Free) += SignedLineMoney(*line);
        }
    }
    double Base(const model::TPosOrder &order, const model::TPolicyDiscount &p) const
    {
        if (order.CancleNoPolcy)
            return 0;
        double base = 0;
        for (const TSum &sum : m_sums)
            if (!IsExcludedFromDiscount(p, sum.ItemNum, sum.GradeNum))
                base += sum.Free + (p.PolicyDiscountItemIn ? sum.Promoted : 0);
        return base;
    }

private:
    // Money of lines with and without a promotion is kept apart because each policy decides
    // through PolicyDiscountItemIn whether the promoted part counts.
    struct TSum
    {
        int ItemNum;
        std::int64_t GradeNum;
        double Free;
        double Promoted;
    };
    std::vector<TSum> m_sums;
};

} // namespace

// Gives the same base as TDiscountBases::Base by walking the lines for one policy. A change to
// which lines count has to be made in both, or the result would depend on UsePromotionIndexes.
double SumPolicyDiscountBase(const model::TPosOrder &order, const model::TPolicyDiscount &p)
{
    if (order.CancleNoPolcy)
        return 0;
    double base = 0;
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
        if (!line || !CountsForBase(*line) || IsExcludedFromDiscount(p, line->ItemNum, line->ItemGradeNum) ||
            (HasLinePromotion(*line) && !p.PolicyDiscountItemIn) || IsCustomisedPackageLine(*line))
            continue;
        base += SignedLineMoney(*line);
    }
    return base;
}

double GetLadderReduction(const model::TPolicyDiscount &p, double amount)
{
    const model::TLadderArray *ladder = p.PeekLadderArray();
    if (!ladder || ladder->Count() == 0)
        return 0;
    std::vector<const model::TLadder *> steps;
    for (int i = 0; i < ladder->Count(); ++i)
        if (ladder->GetItems(i))
            steps.push_back(ladder->GetItems(i));
    // Sorted from the highest step down, so the first step reached is the best one, and steps are
    // not added up. With 10 off from 100 and 25 off from 200, an amount of 250 gives 25, 150 gives
    // 10 and 50 gives 0. Of two equal steps, the one listed first wins.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const model::TLadder *a, const model::TLadder *b) { return a->ConsumeMoney > b->ConsumeMoney; });
    // A step is reached within 0.0001: 199.9995 does not reach a step of 200.
    for (const model::TLadder *step : steps)
        if (amount - step->ConsumeMoney > -0.0001)
            return step->DiscountMoney;
    return 0;
}

bool ApplyPolicyDiscount(model::TPosOrder &order)
{
    if (ArePromotionsClosedByCoupon(order))
        return false;
    const auto policies = params::GetPolicyDiscounts();
    if (!policies)
        return false;
    const TPolicyNow now = TPolicyNow::Take();
    const TOrderMember member = TOrderMember::Of(order);
    TSkipLog skips;
    std::set<std::string> seen;
    const bool indexed = CalcSession().UsePromotionIndexes;
    std::optional<TDiscountBases> bases;
    bool applied = false;
    for (int i = 0; i < policies->Count(); ++i) {
        const model::TPolicyDiscount *p = policies->GetItems(i);
        // A policy listed twice (a branch admitted twice) is one policy.
        if (!p || !seen.insert(p->PolicyDiscountNo).second)
            continue;
        const TPolicyTerms terms = TermsOf(*p);
        if (!IsPolicyRunning(terms, now) || !IsOpenToMember(terms, member))
            continue;
        // Built only when a policy gets past the period and member tests, and built again after an
        // applied policy has emptied it.
        if (indexed && !bases)
            bases.emplace(order);
        const double base = indexed ? bases->Base(order, *p) : SumPolicyDiscountBase(order, *p);
        double reduction = p->PolicyDiscountDiscountMoney;
        if (p->PolicyDiscountType == kLadderType) {
            reduction = GetLadderReduction(*p, base);
            if (reduction < 0.001)
                continue;
        } else if (base - p->PolicyDiscountBillMoney < -0.001) {
            continue;
        }
        if (p->PolicyDiscountType.empty() || p->PolicyDiscountType == kRateType) {
            ApplyRate(order, *p);
            applied = true;
            bases.reset();
            continue;
        }
        if (reduction < 0.001)
            continue;
        // ApplyReduction divides by the threshold for this kind, so zero is turned away here. A
        // ladder does not use that field and is exempt.
        if (p->PolicyDiscountType != kLadderType && p->PolicyDiscountBillMoney < 0.001) {
            skips.Warn(p->PolicyDiscountNo, core::Format("满减活动[%s]门槛金额为0，不参与计算", p->PolicyDiscountNo));
            continue;
        }
        if (ApplyReduction(order, *p, base, reduction, skips)) {
            applied = true;
            // Line prices and promotion marks have just changed, so sums taken before would give
            // the next policy a wrong base.
            bases.reset();
        }
    }
    if (applied)
        RecalcOrderAfterPromotion(order);
    return applied;
}

TRewardBases::TRewardBases(const model::TPosOrder &order)
{
    std::unordered_map<std::string, std::size_t> positions;
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
        if (!line || !CountsForBase(*line))
            continue;
        const std::string key = std::to_string(line->ItemNum) + "|" + std::to_string(line->ItemGradeNum);
        const auto [it, added] = positions.emplace(key, m_sums.size());
        if (added)
            m_sums.push_back({line->ItemNum, line->ItemGradeNum, 0, 0, 0});
        TSum &sum = m_sums[it->second];
        const double money = SignedLineMoney(*line);
        // Returned money has its own sum because it counts for every reward, even one that leaves
        // promoted lines out; it is already negative here.
        if (HasState(*line, linestate::kReturn))
            sum.Returned += money;
        else if (HasLinePromotion(*line))
            sum.Promoted += money;
        else
            sum.Free += money;
    }
}

namespace {

//! The threshold test around the money of the reward's scope, which `scopedMoney` sums.
template <class F>
bool ReachesThreshold(const model::TPosOrder &order, const model::TPolicyPromotionMoney &p, double &base, F &&scopedMoney)
{
    const model::TPosItemArray *items = p.PeekPosItemArray();
    // Only a reward with no item list, no exclusion and no templates is measured on the order's
    // payment money. Any narrower scope is summed from the lines.
    const bool wholeOrder = p.PromotionMoneyAssignedType == "全场" && (!items || items->Count() == 0) &&
                            !p.PolicyItemNoIn && p.PosItemPolicyTemplateNos.empty();
    if (wholeOrder) {
        base = order.OrderPaymentMoney;
    } else {
        // The base is written to the caller even when the threshold is missed. With 320 in scope,
        // coupons of 30 and a threshold of 300, a reward that leaves coupons out gets 290 and
        // fails.
        base = scopedMoney();
        // the listed tenants' special rewards leave the coupons out of their scope's money
        if (p.PromotionMoneyMemo.find(kCouponOffRewardMemo) != std::string::npos && IsTenantIn(kCouponOffRewardTenants))
            base -= order.OrderCouponTotalMoney;
    }
    return base >= p.PromotionMoneyBillMoney;
}

} // namespace

bool TRewardBases::Reaches(const model::TPosOrder &order, const model::TPolicyPromotionMoney &p, double &base) const
{
    return ReachesThreshold(order, p, base, [&] {
        double money = 0;
        for (const TSum &sum : m_sums)
            if (IsItemInMoneyRewardScope(p, sum.ItemNum, sum.GradeNum))
                money += sum.Returned + sum.Free + (p.PolicyItemNoIn ? 0 : sum.Promoted);
        return money;
    });
}

// The line-by-line counterpart of TRewardBases::Reaches. Both must treat returns and promoted
// lines alike, as ApplyMoneyReward uses one or the other by the session's setting.
bool ReachesMoneyPolicyThreshold(const model::TPosOrder &order, const model::TPolicyPromotionMoney &p, double &base)
{
    return ReachesThreshold(order, p, base, [&] {
        double money = 0;
        for (int i = 0; i < LineCount(order); ++i) {
            const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
            if (!line || !CountsForBase(*line) || !IsItemInMoneyRewardScope(p, line->ItemNum, line->ItemGradeNum))
                continue;
            if (!HasState(*line, linestate::kReturn) && p.PolicyItemNoIn && HasLinePromotion(*line))
                continue;
            money += SignedLineMoney(*line);
        }
        return money;
    });
}

// Asks whether the given card type would open a members-only reward, without changing the order.
// Once-only use and usage limits are not looked at, so a yes does not promise that
// ApplyMoneyReward will offer one.
bool HasCardOnlyMoneyReward(const model::TPosOrder &order, int cardTypeCode)
{
    if (order.OrderPaymentMoney <= 0 || order.CancleNoPolcy)
        return false;
    const auto rewards = params::GetMoneyPromotions();
    if (!rewards)
        return false;
    const TPolicyNow now = TPolicyNow::Take();
    TOrderMember member = TOrderMember::Of(order);
    member.CardType = cardTypeCode;
    const TRewardBases bases(order);
    for (int i = 0; i < rewards->Count(); ++i) {
        const model::TPolicyPromotionMoney *p = rewards->GetItems(i);
        if (!p || !p->PromotionMoneyCardOnly)
            continue;
        const TPolicyTerms terms = TermsOf(*p);
        double base = 0;
        if (PassesMemberMatrix(terms, member) && IsPolicyRunning(terms, now) && bases.Reaches(order, *p, base))
            return true;
    }
    return false;
}

double ApplyManagerDiscountRate(model::TPosOrder &order, double rate)
{
    const double p = order.OrderPaymentMoney;
    const auto sale = params::GetPosSaleParam();
    // With cash rounding on, the rounding is booked on the cash payment, so the discounted amount
    // is kept to the fen; otherwise it follows the shop's own rounding rule.
    const bool cashRound = sale && sale->EnableCashRound;
    // The rate is the share still to be paid: 200 at 0.9 leaves 180, so 20 is booked as the
    // discount. The payable amount is rounded first and the difference then goes to the fen.
    order.OrderMgrDiscountMoney = core::RoundMoney("四舍五入", "分", p - params::RoundPaymentMoney(cashRound, p * rate));
    RecalcOrderAfterPromotion(order);
    return order.OrderMgrDiscountMoney;
}

// Returns the money a further discount must leave alone; the first case that applies decides. The
// result is either the whole order balance, the payment money of certain sale lines, or 0. With
// all three switches on, nothing is held back and the lines are not read.
double GetNoDiscountBalance(const model::TPosOrder &order, bool s1, bool s2, int rule, bool s3)
{
    if (s1 && s2 && s3)
        return 0;
    bool promoted = false;
    bool coupons = false;
    double promotedMoney = 0;
    double memberPricedMoney = 0;
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
        if (!line || !HasState(*line, linestate::kSale))
            continue;
        // A sale line without an item number is taken as a coupon. Unless s2 is on, one such line
        // holds back the whole balance, whatever the rule.
        if (line->ItemNum == 0)
            coupons = true;
        if (HasLinePromotion(*line)) {
            promoted = true;
            promotedMoney += line->OrderDetailPaymentMoney;
        } else if (!line->OrderDetailManualChanged && params::CanApplyPolicyToDetail(*line) &&
                   line->OrderDetailStdPrice - line->OrderDetailPrice > 0.0001) {
            memberPricedMoney += line->OrderDetailPaymentMoney;
        }
    }
    auto logged = [&](const char *text, double amount) {
        CalcLogInfo(core::Format(text, order.OrderNo, amount));
        return amount;
    };
    const bool cardUser = order.OrderCardUserNum != 0;
    if (coupons && !s2)
        return logged("单据[%s]券不参与折扣金额[%.2f]", order.OrderBalance);
    // Rule 1 is all or nothing: one promoted line, or a card without s1, holds back the whole
    // balance. The other rules hold back only the lines concerned, so a promoted line of 30 in an
    // order of 100 gives 30 instead of 100.
    if (rule == 1) {
        if (s1 || !cardUser)
            return promoted && !s3 ? logged("单据[%s]促销不参与折扣金额[%.2f]", order.OrderBalance) : 0;
        return logged("单据[%s]卡不参与折扣金额[%.2f]", order.OrderBalance);
    }
    if (promoted)
        return logged("单据[%s]部分促销不参与折扣金额[%.2f]", promotedMoney);
    if (cardUser)
        return logged("单据[%s]部分卡不参与折扣金额[%.2f]", memberPricedMoney);
    return 0;
}

} // namespace calc
