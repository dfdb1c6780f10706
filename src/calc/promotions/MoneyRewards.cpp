/*
 * Finds the money rewards an order has earned, lets the reward chooser pick items from them and
 * appends those items as new order lines. ApplyMoneyReward drives it: cheap guards on the order
 * come first, then each listed reward goes through the member, period, once-per-member and
 * usage-limit tests, and last the bill threshold. By the TRewardChoice, qualifying rewards are
 * either offered one by one until a choice is made, or collected and offered together.
 * AddRewardLines turns a chosen detail into lines priced by MoneyRewardPrice. An order that
 * already carries a reward line gets no second round, and totals are recalculated after the last
 * line is added.
 */
#include "calc/promotions/MoneyRewards.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/OrderUtils.h"
#include "calc/PolicyLookups.h"
#include "calc/TenantSwitch.h"
#include "calc/members/MemberRepricing.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/LimitedPromotions.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "calc/promotions/OrderDiscounts.h"
#include "calc/promotions/PromotionChoosers.h"
#include "calc/promotions/PromotionLines.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/members/MemberCentre.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"

#include <memory>
#include <optional>

namespace calc {

namespace {

constexpr int kMatrixItemType = 2;

// Applies only to rewards that are both members-only and once-only. The member id is looked up
// when the reward lists levels and the order has a customer; otherwise the card number is, when
// the reward lists card types and the order has a card. With neither key the reward counts as
// unused.
bool IsOnceUsed(const model::TPolicyPromotionMoney &p, const model::TPosOrder &order)
{
    if (!p.PromotionMoneyCardOnly || !p.PromotionMoneyCardOnce)
        return false;
    TMemberOncePromotions &once = CalcSession().MemberOnce();
    const char *kind = OnceKindOf(TPolicyFamily::Money);
    if (!p.PromotionMoneyLevelIds.empty() && !order.CustomerId.empty())
        return once.IsMemberOncePromotionUsed(kind, p.PromotionMoneyNo, {}, order.CustomerId);
    const model::TCardTypeArray *types = p.PeekCardTypeArray();
    if (types && types->Count() > 0 && order.OrderCardUserNum != 0)
        return once.IsMemberOncePromotionUsed(kind, p.PromotionMoneyNo, std::to_string(order.OrderCardUserNum), {});
    return false;
}

// Only one limit is tested: a total limit of 1 or more hides the branch limit. With total 100 and
// branch 5, the limit passed on is 100; with total 0 and branch 5, it is 5. With neither set, the
// reward is unlimited.
bool IsLimitReached(const model::TPolicyPromotionMoney &p)
{
    TLimitedPromotions &limited = CalcSession().Limited();
    if (p.PromotionMoneyTotalLimit >= 1)
        return limited.IsPromotionLimitReached(p.PromotionMoneyNo, kLimitedMoneyReward, p.PromotionMoneyTotalLimit);
    if (p.PromotionMoneyBranchLimit > 0)
        return limited.IsPromotionLimitReached(p.PromotionMoneyNo, kLimitedMoneyReward, p.PromotionMoneyBranchLimit);
    return false;
}

// What CalcMemberUserPrice needs to price an excess line; ApplyMoneyReward fills it once from the
// order and passes it along for each chosen detail.
struct TExcessMember
{
    model::TCustomerDTO Member;
    model::TCardUser CardUser;
};

//! Adds the reward line of a chosen detail and its excess line. False when the detail gives none.
bool AddRewardLines(model::TPosOrder &order,
                    const model::TPolicyPromotionMoney &reward,
                    const model::TPolicyPromotionMoneyDetail &detail,
                    const TExcessMember &excessMember,
                    IRewardChooser *chooser)
{
    if (detail.PromotionConfirmAmount <= 0.0001)
        return false;
    const auto item = params::FindPosItemByNum(detail.ItemNum);
    if (!item)
        return false;
    int matrixNum = 0;
    // A matrix item needs a variant picked at the till, so without a chooser, or when the
    // selection is refused, the detail adds no line.
    if (item->ItemType == kMatrixItemType && (!chooser || !chooser->SelectItemMatrix(*item, matrixNum)))
        return false;
    auto line = NewItemLine(*item, detail.ItemGradeNum, detail.PromotionConfirmAmount);
    line->OrderDetailItemMatrixNum = matrixNum;
    line->OrderDetailPrice = MoneyRewardPrice(reward, detail, *item);
    line->OrderDetailPolicyPromotionFlag = false;
    line->OrderDetailPolicyPromotionQuantityFlag = false;
    line->OrderDetailPolicyPresentFlag = false;
    line->OrderDetailPolicyPromotionMoneyFlag = true;
    line->OrderDetailPolicyFid = reward.PromotionMoneyNo;
    line->OrderDetailPolicyDetailNum = detail.PromotionMoneyDetailNum;
    BuildKitDetails(*line);
    RecalcPosOrderDetail(*line, true);
    const double excess = detail.PromotionLimitConfirmAmount - detail.PromotionConfirmAmount;
    std::unique_ptr<model::TPosOrderDetail> extra;
    if (excess > 0.001) {
        // The copy inherits the reward's marks and price, so quantity, price and marks are all
        // replaced before it is recalculated. It has to be made before the first line is moved
        // into the order, because the pointer is empty after that.
        extra = CopyOrderLine(*line);
        extra->OrderDetailAmount = excess;
        extra->OrderDetailPrice =
            order.UsedTicketNoDiscount
                ? extra->OrderDetailStdPrice
                : CalcMemberUserPrice(*item, detail.ItemGradeNum, &excessMember.Member, &excessMember.CardUser);
        extra->OrderDetailPolicyPromotionMoneyFlag = false;
        extra->OrderDetailPolicyFid.clear();
        extra->OrderDetailPolicyDetailNum = 0;
        RebuildKitLines(*extra);
        RecalcPosOrderDetail(*extra, true);
    }
    order.GetPosOrderDetailArray()->Add(std::move(line));
    if (extra)
        order.GetPosOrderDetailArray()->Add(std::move(extra));
    return true;
}

} // namespace

bool PassesPolicyMemberTest(const model::TPosOrder &order,
                            int cardTypeCode,
                            const std::string &levelIds,
                            const model::TCardTypeArray *cardTypes)
{
    TPolicyTerms terms;
    terms.CardOnly = true;
    terms.LevelIds = &levelIds;
    terms.CardTypes = cardTypes;
    TOrderMember member = TOrderMember::Of(order);
    // The caller's card type replaces the one read from the order, so a type can be tested that
    // the order does not carry.
    member.CardType = cardTypeCode;
    return PassesMemberMatrix(terms, member);
}

double MoneyRewardPrice(const model::TPolicyPromotionMoney &reward,
                        const model::TPolicyPromotionMoneyDetail &detail,
                        const model::TPosItem &item)
{
    const double regular = params::GetItemLevelPrice(item, 1, detail.ItemGradeNum);
    // A non-zero price type means a rate on the regular price: 50 at a rate of 0.8 gives 40, while
    // a rate of 0 or 1, or an item not open to discounts, stays at 50. Type 0 takes the detail's
    // special price unless the item is closed to discounts.
    if (reward.PromotionMoneyPriceType != 0) {
        if (reward.PromotionMoneyDiscount > 0 && reward.PromotionMoneyDiscount < 1 &&
            IsDiscountOpenForItem(item, detail.ItemGradeNum))
            return regular * reward.PromotionMoneyDiscount;
        return regular;
    }
    if (!IsDiscountClosedForItem(item, detail.ItemGradeNum))
        return detail.PromotionMoneyDetailSpecialPrice;
    return regular;
}

TRewardChoice RewardChoiceOf(int rule, bool combined)
{
    // Rule 2 offers several rewards whatever the tenant. Otherwise a combined tenant gets a single
    // activity for rule 1 and several for the rest, while other tenants go in turn for rules up to
    // 1 and get no offer from 3 on.
    if (rule == 2)
        return TRewardChoice::SeveralRewards;
    if (!combined)
        return rule <= 1 ? TRewardChoice::EachInTurn : TRewardChoice::None;
    return rule == 1 ? TRewardChoice::SingleActivity : TRewardChoice::SeveralRewards;
}

bool ApplyMoneyReward(model::TPosOrder &order, int cardTypeCode)
{
    if (order.OrderPaymentMoney <= 0 || order.CancleNoPolcy)
        return false;
    // The list first: without rewards a long order is not walked at all.
    const auto rewards = params::GetMoneyPromotions();
    if (!rewards || rewards->Count() == 0)
        return false;
    for (int i = 0; i < LineCount(order); ++i)
        if (const model::TPosOrderDetail *line = OrderLineAt(order, i); line && line->OrderDetailPolicyPromotionMoneyFlag)
            return false;

    TExcessMember excessMember;
    excessMember.Member.Level = order.CustomerLevel;
    excessMember.Member.Birth = order.BirthDate;
    excessMember.CardUser.CardUserCardType = cardTypeCode;
    excessMember.CardUser.CardUserBirth = order.BirthDate;

    const auto sale = params::GetPosSaleParam();
    const TRewardChoice choice = RewardChoiceOf(sale ? sale->PolicyMoneyApplyRule : 0, IsTenantIn(kCombinedRewardTenants));
    IRewardChooser *chooser = CalcSession().RewardChooser.get();
    const TPolicyNow now = TPolicyNow::Take();

    // Summing the lines once serves all rewards in the loop. The sums stay valid because the loop
    // adds lines only right before it returns.
    std::optional<TRewardBases> bases;
    if (CalcSession().UsePromotionIndexes)
        bases.emplace(order);
    TMoneyRewardList candidates;
    for (int i = 0; i < rewards->Count(); ++i) {
        const model::TPolicyPromotionMoney *p = rewards->GetItems(i);
        if (!p)
            continue;
        if (p->PromotionMoneyCardOnly &&
            !PassesPolicyMemberTest(order, cardTypeCode, p->PromotionMoneyLevelIds, p->PeekCardTypeArray()))
            continue;
        if (!IsPolicyRunning(TermsOf(*p), now) || IsOnceUsed(*p, order) || IsLimitReached(*p))
            continue;
        double qualifying = 0;
        if (!(bases ? bases->Reaches(order, *p, qualifying) : ReachesMoneyPolicyThreshold(order, *p, qualifying)))
            continue;
        if (choice != TRewardChoice::EachInTurn) {
            // A reward listed twice (a branch admitted twice) is offered once.
            bool listed = false;
            for (const auto &c : candidates)
                listed = listed || c->PromotionMoneyNo == p->PromotionMoneyNo;
            if (!listed)
                candidates.emplace_back(rewards, p);
            continue;
        }
        model::TPolicyPromotionMoneyDetailArray chosen;
        // Turning down one reward moves on to the next qualifying one; the first accepted
        // selection ends the search, so at most one reward is applied in this mode.
        if (!chooser || !chooser->SelectMoneyRewardItems(order, *p, qualifying, chosen))
            continue;
        for (int d = 0; d < chosen.Count(); ++d)
            if (chosen[d])
                AddRewardLines(order, *p, *chosen[d], excessMember, chooser);
        RecalcOrderAfterPromotion(order);
        return true;
    }
    if (candidates.empty() || choice == TRewardChoice::None || choice == TRewardChoice::EachInTurn)
        return false;
    CalcLogInfo("开始选择超额奖励活动：" + std::to_string(candidates.size()));
    model::TPolicyPromotionMoneyDetailArray chosen;
    if (!chooser ||
        !chooser->SelectMoneyRewardsOfPromotions(order, candidates, choice == TRewardChoice::SingleActivity, chosen))
        return false;
    CalcLogInfo("完成选择超额奖励商品明细：" + std::to_string(chosen.Count()));
    for (int d = 0; d < chosen.Count(); ++d) {
        const model::TPolicyPromotionMoneyDetail *detail = chosen[d];
        if (!detail)
            continue;
        // Details chosen in the combined dialog can belong to different rewards, so each one's own
        // reward is looked up by number for its price and marks.
        if (const auto reward = FindMoneyPromotionByNo(detail->PromotionMoneyNo))
            AddRewardLines(order, *reward, *detail, excessMember, chooser);
    }
    RecalcOrderAfterPromotion(order);
    return true;
}

} // namespace calc
