/*
 * Works out how many points an order earns, plus the point-policy multiples other code asks for.
 * An order goes from the rule of its customer level to one of two sums: points per item, or points
 * for money spent, which the card-type rule also uses with its own terms. The money sum runs
 * through a plan that groups lines by item and merges groups of equal terms; the plan and the item
 * look-ups are kept in a session memo and reused while their inputs stay the same. A TItemFacts
 * holds the memo's lock and starts a pass with Begin, so it must exist before the plan or an entry
 * is touched. Policy lists, rules and categories are shared cached objects that this code reads
 * and does not write.
 */
#include "calc/points/OrderPoints.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/OrderUtils.h"
#include "calc/points/PointPolicyIndex.h"
#include "core/DateUtils.h"
#include "core/MoneyRound.h"
#include "core/TDateTime.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/members/CardLookups.h"
#include "params/retail/ListGetters.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace calc {

namespace {

// Matched as order source plus this text, so a source "APP" looks for the payment "APP-第三方支付".
// These four texts are compared with stored payment names, so changing or translating them changes
// which payments are recognised.
constexpr std::string_view kThirdPartySuffix = "-第三方支付";
constexpr std::string_view kPointConsume = "积分消费";
constexpr std::string_view kPointDeduct = "积分抵扣";
constexpr std::string_view kGiftCardPayBy = "礼品卡";
//! A failed read of the member centre's point rule is asked again after this many days.
constexpr double kPointRuleRetryDays = 1.0 / (24 * 60);

// --- the running test ------------------------------------------------------------------------

bool IsWeekdayActive(const model::TPointPolicy &p, const TPolicyNow &now)
{
    // Monday comes first and Sunday last. The check receives bare positions, so the order of these
    // seven entries carries their meaning.
    const std::array<bool, 7> days{p.PointPolicyMonActived,
                                   p.PointPolicyTuesActived,
                                   p.PointPolicyWedActived,
                                   p.PointPolicyThursActived,
                                   p.PointPolicyFridayActived,
                                   p.PointPolicySatActived,
                                   p.PointPolicySunActived};
    return IsPolicyWeekdayActive(days, now);
}

//! The cached point policies; null, with an ERROR line, when they cannot be read: a point
//! promotion that cannot be read never stops a recalculation.
std::shared_ptr<const model::TPointPolicyArray> Policies()
{
    try {
        // The shared pointer keeps this list alive for the caller even if the cache loads a newer
        // one meanwhile.
        return params::GetPointPolicies();
    } catch (const std::exception &e) {
        CalcLogError(std::string("读取积分促销失败:") + e.what());
        return nullptr;
    }
}

// Null when the session has the index switched off; callers then walk the list. Positions taken
// from an index are used as subscripts into the list, so the two must be passed on as a pair.
std::shared_ptr<const TPointPolicyIndex> PointIndexOf(const std::shared_ptr<const model::TPointPolicyArray> &list)
{
    TCalcSession &session = CalcSession();
    if (!session.UsePointPolicyIndex)
        return nullptr;
    return session.PointPolicyIndexes().IndexOf(list);
}

//! The multiple of the first running policy of the list that the filter accepts; 1 when none.
template <class Accept>
double FirstRunningMultiple(const std::string &levelId, const TPolicyNow &now, Accept &&accept)
{
    const auto list = Policies();
    if (!list)
        return 1;
    // List order is priority: the search stops at the first match and does not look for the
    // largest multiple.
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPointPolicy &p = *(*list)[i];
        // The filter looks only at the policy's type and costs little, so it runs before the
        // level, weekday, time and period tests.
        if (accept(p) && IsPointPolicyRunning(p, levelId, now))
            return p.PointPolicyMultiple;
    }
    return 1;
}

// Matches by item number alone. A policy without a detail list names no item.
bool NamesItem(const model::TPointPolicy &p, int itemNum)
{
    const model::TPointPolicyDetailArray *details = p.PeekPointPolicyDetails();
    if (!details)
        return false;
    for (int d = 0; d < details->Count(); ++d)
        if ((*details)[d]->ItemNum == itemNum)
            return true;
    return false;
}

// An item that cannot be found yields an empty category code instead of an error.
std::string ItemCategory(int itemNum)
{
    const params::TPosItemPtr item = params::FindPosItemByNum(itemNum);
    return item ? item->ItemCategoryCode.str() : std::string();
}

// The first running policy that has something to say about the item decides. Stored-value policies
// are skipped; member-day policies need no test here, because callers come only after the
// member-day check has answered no.
double ItemMultipleByWalk(const model::TPointPolicyArray &list, int itemNum, const std::string &levelId,
                          const TPolicyNow &now)
{
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPointPolicy &p = *list[i];
        if (p.PointPolicyType == pointpolicy::kStoredValue || !IsPointPolicyRunning(p, levelId, now))
            continue;
        if (p.PointPolicyAllItem)
            return p.PointPolicyMultiple;
        // A policy without a category list applies to the items in its details. When it does not
        // name this item, the search goes on to later policies.
        if (p.PointPolicyItemCategory.empty()) {
            if (NamesItem(p, itemNum))
                return p.PointPolicyMultiple;
            continue;
        }
        // A running category policy ends the search even when the item is outside its categories.
        // With a ×2 policy for category A listed before a ×3 policy for all items, an item of
        // category B gets 1, not 3.
        return CommaListContains(p.PointPolicyItemCategory, ItemCategory(itemNum)) ? p.PointPolicyMultiple : 1;
    }
    return 1;
}

// Must give the same answer as the walk above. The index only narrows the list to candidate
// policies for the item; whether one is running depends on level and time, so that is still tested
// here.
double ItemMultipleByIndex(const model::TPointPolicyArray &list, const TPointPolicyIndex &index, int itemNum,
                           const std::string &levelId, const TPolicyNow &now)
{
    TPointPolicyIndex::TCursor cursor = index.Candidates(itemNum);
    TPointPolicyIndex::TCandidate c;
    while (cursor.Next(c)) {
        const model::TPointPolicy &p = *list[c.Policy];
        if (!IsPointPolicyRunning(p, levelId, now))
            continue;
        if (!c.ByCategory)
            return p.PointPolicyMultiple;
        // As in the walk, a running category candidate settles the matter, with 1 for an item
        // outside its categories.
        return index.CategoryListHolds(c.Policy, ItemCategory(itemNum)) ? p.PointPolicyMultiple : 1;
    }
    return 1;
}

//! The item's multiple on a day that is not a member point day; the walk without an index.
double ItemMultipleOffMemberDay(const model::TPointPolicyArray *list, const TPointPolicyIndex *index, int itemNum,
                                const std::string &levelId, const TPolicyNow &now)
{
    // Policies that could not be read leave the item at its normal multiple.
    if (!list)
        return 1;
    if (index)
        return ItemMultipleByIndex(*list, *index, itemNum, levelId, now);
    return ItemMultipleByWalk(*list, itemNum, levelId, now);
}

// --- the order -------------------------------------------------------------------------------

//! The terms of the rule in force: the level's rule, or for points by card type the rule with
//! the card type's money, value and discount-item flag (the cached rule is never written).
struct TRuleTerms
{
    // Shared ownership keeps the rule alive during the computation, and its address later tells
    // whether a kept plan was made for this same rule.
    std::shared_ptr<const model::TVipPointRule> Rule;
    // The money that earns RuleValue points: with RuleMoney 10 and RuleValue 1, an amount of 95
    // gives 9.5 raw points before multiples and rounding.
    double RuleMoney = 0;
    double RuleValue = 0;
    bool DiscountItemNoPoint = false;
};

struct TOrderContext
{
    // Order and Now are references, so a context must not outlive the call that was given them.
    const model::TPosOrder &Order;
    const TPolicyNow &Now;
    std::string Level;
    // The order's own multiple. It is combined with the multiple of an item, whereas Day is
    // applied once to the total in RoundPoints.
    double Multiple = 1;
    bool MemberDay = false;
    double Day = 1;
    //! The point policies and their index, read once for the order.
    std::shared_ptr<const model::TPointPolicyArray> Policies;
    // Null means no index: look-ups walk the policies, and the facts live in a table that ends
    // with the computation.
    std::shared_ptr<const TPointPolicyIndex> Index;
};

using TFacts = TPointItemMemo::TFacts;

//! The look-ups of one computation: through the session's memo when the point policies have
//! their index, else in a table of this computation alone.
class TItemFacts
{
public:
    // Members are initialised in their declared order: m_own exists before m_memo may point to it,
    // and m_memo is set before it is locked. The lock is held for the object's whole life, so
    // references to entries and to the plan stay exclusive to this computation. A second object on
    // the session's memo in the same thread would wait for the first.
    explicit TItemFacts(TOrderContext &c)
        : m_c(c)
        , m_memo(c.Index ? &CalcSession().PointItems() : &m_own)
        , m_lock(m_memo->Lock())
    {
        // The key gathers what the kept items and multiples depend on. A new input to the running
        // test or to the item look-up must be added here and compared in Begin, or stale multiples
        // would be reused.
        TPointItemMemo::TKey key;
        key.Items = params::PeekCacheFilterPosItems();
        key.Policies = c.Policies;
        key.Level = c.Level;
        // The clock's date and Today both enter because the period test receives both, and the two
        // can differ.
        key.Day = core::DateOf(c.Now.Now).Value();
        key.Today = c.Now.Today.Value();
        // The time of day enters as the index's place for it, so the kept multiples stay in use
        // for as long as that place does not change.
        if (c.Index)
            key.Place = c.Index->TimePlace(core::TimeOf(c.Now.Now).Value());
        key.AlternativePeriodRule = c.Now.AlternativePeriodRule;
        key.MemberDay = c.MemberDay;
        // Begin must run before the list is moved out of the key in the next step, since it
        // compares and remembers that list.
        m_pass = m_memo->Begin(key);
        m_items = std::move(key.Items);
    }

    // Changes with each computation, so a group number stored in an entry by an earlier one can be
    // recognised as stale.
    unsigned Pass() const { return m_pass; }
    TPointGroupPlan &Plan() { return m_memo->Plan(); }

    // Goes by line position first, then by item and grade. An entry is filled just once, when it
    // is added; later calls return it as it stands.
    TFacts &Of(int position, const model::TPosOrderDetail &line)
    {
        bool added = false;
        TFacts &f = m_memo->OfLine(position, line, added);
        if (added)
            Fill(f, line.ItemNum, line.ItemGradeNum);
        return f;
    }

    //! The entry of the item without a grade, which holds the item's group.
    TFacts &OfItem(int itemNum)
    {
        bool added = false;
        TFacts &f = m_memo->Of(itemNum, 0, added);
        if (added)
            Fill(f, itemNum, 0);
        return f;
    }

    // On a member day the item's multiple is 1, because the day's multiple is applied to the order
    // total instead. On other days the policy search runs at first need and its result stays in
    // the entry for later recalculations.
    double MultipleOf(TFacts &f, int itemNum)
    {
        if (m_c.MemberDay)
            return 1;
        if (!f.MultipleKnown) {
            f.Multiple = ItemMultipleOffMemberDay(m_c.Policies.get(), m_c.Index.get(), itemNum, m_c.Level, m_c.Now);
            f.MultipleKnown = true;
        }
        return f.Multiple;
    }

private:
    void Fill(TFacts &f, int itemNum, std::int64_t gradeNum)
    {
        params::TPosItemPtr item = params::FindCachedPosItemByNum(itemNum);
        // Neither pointer ordering before the other means both share one owner: the item belongs
        // to the very list the memo was keyed on. A plain pointer to it then stays valid while
        // that list lives, which Begin checks before reusing entries.
        const bool sameList = item && m_items && !item.owner_before(m_items) && !m_items.owner_before(item);
        if (!sameList) {
            // Read from the item service, or from a list loaded since the computation began:
            // kept for this computation only.
            if (!item)
                item = params::FindPosItemByNum(itemNum);
            // Nothing else is known to keep this item alive, so the entry owns it. The mark makes
            // the next Begin drop such entries, and the item is then read afresh.
            f.Held = item;
            m_memo->MarkHeld();
        }
        // Stays null when neither look-up finds the item. The grade is searched for only inside a
        // found item, so a set Grade implies a set Item.
        f.Item = item.get();
        f.Grade = f.Item && gradeNum != 0 ? params::FindItemGrade(*f.Item, gradeNum) : nullptr;
    }

    TOrderContext &m_c;
    TPointItemMemo m_own;
    TPointItemMemo *m_memo;
    // Declared after m_own so that it is destroyed first: the mutex must be released before the
    // table that holds it goes away.
    std::unique_lock<std::mutex> m_lock;
    // Holds the item list for the whole computation, so the plain item pointers in the entries
    // cannot dangle midway.
    std::shared_ptr<const model::TPosItemArray> m_items;
    unsigned m_pass = 0;
};

bool HasThirdPartyPayment(const model::TPosOrder &order)
{
    // The order source's third-party payment, matched in place: this runs at every
    // recalculation.
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const std::string_view payBy = (*payments)[i]->PaymentPayBy;
        // The length test comes first and rules out extra characters between source and suffix:
        // for the source "APP", "APP2-第三方支付" does not match.
        if (payBy.size() == order.OrderSource.size() + kThirdPartySuffix.size() &&
            payBy.starts_with(order.OrderSource) && payBy.ends_with(kThirdPartySuffix))
            return true;
    }
    return false;
}

bool CardTypeDeniesPoints(const model::TPosOrder &order)
{
    // Denial needs both a card type and a card user. An order without either is let through with
    // no look-up of the card type.
    return order.OrderCardType != 0 && order.OrderCardUserNum != 0 &&
           !params::IsCardTypeSupportPoint(order.OrderCardType);
}

bool IsRevokedGiftCard(const model::TPayment &p)
{
    return p.PaymentPayBy == kGiftCardPayBy && p.ConsumeRevokeFlag;
}

//! Sale lines count 1, return lines -1, any other line 0 (exact state codes).
int LineSign(const model::TPosOrderDetail &line)
{
    // Line states other than plain sale and return give 0 and so earn nothing and take nothing
    // away.
    const int code = StateCode(line);
    return code == linestate::kSale ? 1 : code == linestate::kReturn ? -1 : 0;
}

//! The grade's point flag when the line has a found grade whose flag is positive, else the item's.
bool IsPointActive(const TFacts &f)
{
    // A grade flag of 1 earns points and any other positive flag refuses them, whatever the item
    // says. Zero or a negative flag leaves the decision to the item, and an item that was not
    // found earns nothing.
    if (f.Grade && f.Grade->ItemGradePointActived > 0)
        return f.Grade->ItemGradePointActived == 1;
    return f.Item && f.Item->ItemPointActived;
}

//! A promoted or hand-changed line earns nothing when the rule's terms say so.
bool IsExcludedByTerms(const model::TPosOrderDetail &line, const TRuleTerms &terms)
{
    return (terms.DiscountItemNoPoint && params::HasPromotionFlag(line)) ||
           (terms.Rule->ManualChangedNoPoint && line.OrderDetailManualChanged);
}

//! The line's facts when the line counts for points under the terms; null otherwise.
TFacts *CountingFacts(int position, const model::TPosOrderDetail &line, const TRuleTerms &terms, TItemFacts &facts)
{
    // The tests on the line itself come before the item look-up, which may have to go to the item
    // service.
    if (line.ItemNum == 0 || IsExcludedByTerms(line, terms))
        return nullptr;
    TFacts &f = facts.Of(position, line);
    // A non-null answer implies that f.Item is set, because a grade exists only within a found
    // item. Callers rely on this and read f.Item without testing it.
    return IsPointActive(f) ? &f : nullptr;
}

//! Calls f(line, sign, facts) for each sale (sign 1) and return line (-1) that counts.
template <class F>
void ForEachCountingLine(const model::TPosOrder &order, const TRuleTerms &terms, TItemFacts &facts, F &&f)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        const int sign = LineSign(line);
        if (sign == 0)
            continue;
        if (TFacts *found = CountingFacts(i, line, terms, facts))
            f(line, sign, *found);
    }
}

//! The rounding of points: the member centre's mode, else the whole part (after the allowance), each
//! with the member day's multiple.
double RoundPoints(double p, bool allowance, const TOrderContext &c)
{
    // The day's multiple can only raise points: a value of 1 or below is ignored.
    const bool dayCounts = c.MemberDay && c.Day > 1 + 0.0001;
    const std::string mode = CalcSession().MemberCentrePointRoundingMode();
    // With a mode from the member centre, the day's multiple goes in first and rounding happens
    // once. Without one, the whole part is taken before and after it: 10.6 points on a ×1.5 day
    // become 10, then 15, while the first way rounds 15.9.
    if (!mode.empty()) {
        if (dayCounts)
            p *= c.Day;
        return core::RoundByMode(mode, p);
    }
    // Makes up for sums that fall just short of a whole number: 9.9995 becomes 10.0005 and gives
    // 10 instead of 9. Negative points get no allowance and are cut towards zero, so -2.7 becomes
    // -2.
    if (allowance && p > 0.001)
        p += 0.001;
    p = std::trunc(p);
    if (dayCounts)
        p = std::trunc(p * c.Day);
    return p;
}

double PerItemPoints(TOrderContext &c, const TRuleTerms &terms)
{
    const model::TPosOrder &order = c.Order;
    if (CardTypeDeniesPoints(order) || HasThirdPartyPayment(order))
        return 0;
    // Here a gift-card payment with the revoke flag cancels the points of the whole order. The
    // money-based sum merely subtracts such a payment.
    if (const model::TPayment *gift = FindPayment(order, std::string(kGiftCardPayBy)); gift && gift->ConsumeRevokeFlag)
        return 0;
    double p = 0;
    TItemFacts facts(c);
    ForEachCountingLine(order, terms, facts, [&](const model::TPosOrderDetail &line, int sign, TFacts &f) {
        const double multiple = CombinePointMultiples(c.Multiple, facts.MultipleOf(f, line.ItemNum));
        // A sale line with amount 3, an item value of 2 and a multiple of 1.5 adds 9; a return
        // line with amount 1 of the same item takes 3 away.
        p += sign * line.OrderDetailAmount * f.Item->ItemPointValue * multiple;
    });
    return RoundPoints(p, false, c);
}

//! a + b - 1 when either is within 0.001 of 1, else a + b; cut to `max` when that is above
//! 0.0001; below 0.001 gives 1.
double CombineMultiples(double a, double b, double max)
{
    // Multiples are added, not multiplied, and the 1 of a side without promotion must not count: 1
    // and 2 give 2, while 2 and 3 give 5. With a maximum of 4 that 5 becomes 4; a maximum of 0
    // means no limit.
    double d = std::fabs(a - 1) < 0.001 || std::fabs(b - 1) < 0.001 ? a + b - 1 : a + b;
    if (max > 0.0001 && d > max)
        d = max;
    // A result near zero or below falls back to the normal multiple: 1 and 0 add up to 0 and so
    // give 1.
    return d < 0.001 ? 1 : d;
}

//! The cached item categories; null, with an ERROR line, when they cannot be read (the rules
//! are then found by the item's own category only).
std::shared_ptr<const model::TPosItemCategoryArray> ItemCategories()
{
    try {
        return params::GetPosItemCategories();
    } catch (const std::exception &e) {
        CalcLogError(std::string("读取商品类别失败:") + e.what());
        return nullptr;
    }
}

//! The point rule category of a code or of its nearest parent that has one; null when none.
const model::TPointRuleCategory *FindRuleCategory(const model::TPointRuleCategoryArray &rules,
                                                  const model::TPosItemCategoryArray *categories, std::string code)
{
    // Remembers the codes already visited, so parent links that form a circle end the search
    // instead of looping for ever.
    std::unordered_set<std::string> seen;
    while (!code.empty() && seen.insert(code).second) {
        for (int i = 0; i < rules.Count(); ++i)
            if (rules[i]->PosItemCategoryCode == code)
                return rules[i];
        // Stays empty when the category list is missing or does not hold the code, and an empty
        // code ends the climb.
        std::string parent;
        for (int i = 0; categories && i < categories->Count(); ++i)
            if ((*categories)[i]->PosItemCategoryCode == code) {
                parent = (*categories)[i]->ParentCategoryCode;
                break;
            }
        code = parent;
    }
    return nullptr;
}

//! Cash-back and goods-in-payment lines without an item lower the order's own money.
bool AdjustsMoney(const model::TPosOrderDetail &line)
{
    // The item number must be 0: a line of these types that carries an item is handled like other
    // item lines.
    return line.ItemNum == 0 &&
           (line.OrderDetailType == linetype::kCashBack || line.OrderDetailType == linetype::kGoodsInPayment);
}

bool IsPointPayment(const model::TPayment &p)
{
    // Used in two places that must agree: these payments are subtracted from the money that earns
    // points, and they are left out when points are shared out by payment type.
    return p.PaymentPayBy == kPointConsume || p.PaymentPayBy == kPointDeduct || IsRevokedGiftCard(p);
}

//! Payments by points, a coupon total or a manager's discount lower the order's own money.
bool HasOrderAdjustments(const model::TPosOrder &order)
{
    // Tells only whether such amounts exist, so that the plan sets aside a group for them.
    // PlannedPoints subtracts the amounts with the same tests; if the two differed, an amount
    // could be left without a group and be ignored.
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i)
        if (IsPointPayment(*(*payments)[i]))
            return true;
    return order.OrderCouponTotalMoney > 0 || order.OrderMgrDiscountMoney > 0;
}

//! What a line answers for the grouping, without its group.
TPointGroupPlan::TLine PlanLine(const model::TPosOrderDetail &line, const TRuleTerms &terms)
{
    TPointGroupPlan::TLine k;
    k.Item = line.ItemNum;
    k.Grade = line.ItemGradeNum;
    k.Sign = static_cast<signed char>(LineSign(line));
    // Recorded only for lines that could count otherwise. SharesLine compares it under the same
    // conditions, so the two must change together.
    k.Excluded = k.Sign != 0 && line.ItemNum != 0 && IsExcludedByTerms(line, terms);
    k.Adjusts = AdjustsMoney(line);
    return k;
}

//! The consumption points' settings of this computation, which a kept plan must share.
struct TPlanTerms
{
    double MaxMagnification = 0;
    // True only when the caller asks for category terms and the rule has some, which lets MakePlan
    // read the rule's category list without a null test.
    bool Categories = false;
    std::shared_ptr<const model::TPosItemCategoryArray> CategoryList;
    // The order has payments, a coupon or a manager's discount to subtract, so a group for them is
    // needed even if no line adjusts the money.
    bool LateAdjustments = false;
};

bool SharesTerms(const TPointGroupPlan &plan, const TOrderContext &c, const TRuleTerms &terms,
                 const TPlanTerms &t)
{
    // An address alone proves nothing, since a new rule may be placed where a freed one was; the
    // unexpired weak pointer shows it is the same object. The numbers are compared exactly because
    // they are copies, not recomputed values. Item multiples are not compared here: Begin drops
    // the plan when their inputs change.
    return plan.Valid && plan.RuleAddress == terms.Rule.get() && !plan.Rule.expired() &&
           plan.RuleMoney == terms.RuleMoney && plan.RuleValue == terms.RuleValue &&
           plan.DiscountItemNoPoint == terms.DiscountItemNoPoint && plan.Categories == t.Categories &&
           plan.OrderMultiple == c.Multiple && plan.MaxMagnification == t.MaxMagnification &&
           plan.CategoryListAddress == t.CategoryList.get() &&
           (!t.CategoryList || !plan.CategoryList.expired()) && plan.LateAdjustments == t.LateAdjustments;
}

//! The groups by item of the consumption points (item 0 for the order's own adjustments), their
//! multiples combined with the order's, then their category terms and which of them add up
//! together: whatever the money.
void MakePlan(TPointGroupPlan &plan, TOrderContext &c, const TRuleTerms &terms, const TPlanTerms &t,
              TItemFacts &facts)
{
    const model::TPosOrder &order = c.Order;
    // Cleared first and set again as the last step, so a plan left half made by an exception is
    // not taken for a finished one.
    plan.Valid = false;
    plan.Lines.clear();
    plan.Groups.clear();
    plan.MergedOf.clear();
    plan.Merged.clear();
    plan.AdjustmentsAt = -1;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        // Every line gets an entry, even one that earns nothing, so entry i stands for line i in
        // later checks.
        plan.Lines.push_back(PlanLine(*(*lines)[i], terms));
        // The first adjusting line opens the shared adjustments group. No item group exists yet in
        // this loop, so its position is 0.
        if (plan.Lines.back().Adjusts && plan.AdjustmentsAt < 0) {
            plan.AdjustmentsAt = 0;
            plan.Groups.emplace_back();
        }
    }
    // An item's group is remembered for this computation by the item's entry without a grade.
    plan.Groups.reserve(64);
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        TPointGroupPlan::TLine &k = plan.Lines[static_cast<std::size_t>(i)];
        if (k.Sign == 0)
            continue;
        TFacts *f = CountingFacts(i, line, terms, facts);
        if (!f)
            continue;
        // Lines of one item in different grades share a group, so the group number is kept on the
        // entry without a grade. Whether a line counts is still decided by its own grade.
        TFacts &itemFacts = line.ItemGradeNum == 0 ? *f : facts.OfItem(line.ItemNum);
        // An older pass number means the stored group belongs to an earlier computation. Comparing
        // it saves clearing the marks of all entries beforehand.
        if (itemFacts.Pass != facts.Pass()) {
            itemFacts.Pass = facts.Pass();
            itemFacts.Group = plan.Groups.size();
            TPointMultipile &g = plan.Groups.emplace_back();
            g.ItemNum = line.ItemNum;
            g.Multiple = facts.MultipleOf(*f, line.ItemNum);
            // Holds the item's own category for now; the category step below replaces it with the
            // code of the rule category that was found, or with an empty text.
            g.CategoryCode = f->Item->ItemCategoryCode;
        }
        k.Group = static_cast<int>(itemFacts.Group);
    }
    // When no line adjusts the money, the group for payments, coupon and discount is appended
    // after the item groups.
    if (plan.AdjustmentsAt < 0 && t.LateAdjustments) {
        plan.AdjustmentsAt = static_cast<int>(plan.Groups.size());
        plan.Groups.emplace_back();
    }
    for (TPointMultipile &g : plan.Groups)
        g.Multiple = CombineMultiples(c.Multiple, g.Multiple, t.MaxMagnification);

    if (t.Categories) {
        const model::TPointRuleCategoryArray &rules = *terms.Rule->PeekPointRuleCategorys();
        std::unordered_map<std::string, const model::TPointRuleCategory *> byCategory;
        for (TPointMultipile &g : plan.Groups) {
            const model::TPointRuleCategory *rule = nullptr;
            if (g.ItemNum != 0) {
                // The result is remembered per category code, a null one too, so many items of one
                // category cost a single climb through the parents.
                const auto [it, added] = byCategory.try_emplace(g.CategoryCode, nullptr);
                if (added)
                    it->second = FindRuleCategory(rules, t.CategoryList.get(), g.CategoryCode);
                rule = it->second;
            }
            // Groups without a matching rule category, and the adjustments group with item 0, use
            // the rule's general terms.
            g.ConsumeMoney = rule ? rule->ConsumeMoney : terms.RuleMoney;
            g.PointValue = rule ? rule->PointValue : terms.RuleValue;
            g.CategoryCode = rule ? rule->PosItemCategoryCode : std::string();
        }
    } else {
        for (TPointMultipile &g : plan.Groups) {
            g.ConsumeMoney = terms.RuleMoney;
            g.PointValue = terms.RuleValue;
        }
    }
    // Groups of the same terms add up, into the first of them.
    for (const TPointMultipile &g : plan.Groups) {
        // Multiples less than 0.001 apart count as equal, so 2 and 2.0005 share a merged group and
        // both earn at the multiple of the first. Without category terms, money and value are the
        // same for all groups and need no comparison.
        auto same = std::find_if(plan.Merged.begin(), plan.Merged.end(), [&](const TPointMultipile &m) {
            if (std::fabs(m.Multiple - g.Multiple) >= 0.001)
                return false;
            return !t.Categories || (std::fabs(m.PointValue - g.PointValue) < 0.001 &&
                                     std::fabs(m.ConsumeMoney - g.ConsumeMoney) < 0.001);
        });
        if (same == plan.Merged.end()) {
            // MergedOf gets one entry per group, in group order. A new merged group takes the next
            // free number, which PlannedPoints depends on when it adds up the money.
            plan.MergedOf.push_back(static_cast<int>(plan.Merged.size()));
            plan.Merged.push_back(g);
        } else {
            plan.MergedOf.push_back(static_cast<int>(same - plan.Merged.begin()));
        }
    }

    plan.Rule = terms.Rule;
    plan.RuleAddress = terms.Rule.get();
    plan.RuleMoney = terms.RuleMoney;
    plan.RuleValue = terms.RuleValue;
    plan.DiscountItemNoPoint = terms.DiscountItemNoPoint;
    plan.Categories = t.Categories;
    plan.OrderMultiple = c.Multiple;
    plan.MaxMagnification = t.MaxMagnification;
    plan.CategoryList = t.CategoryList;
    plan.CategoryListAddress = t.CategoryList.get();
    plan.LateAdjustments = t.LateAdjustments;
    plan.Valid = true;
}

//! The line still answers as it did when the plan was made; `exclusions`: the terms exclude
//! some lines.
bool SharesLine(const TPointGroupPlan::TLine &k, const model::TPosOrderDetail &line, const TRuleTerms &terms,
                bool exclusions)
{
    if (k.Item != line.ItemNum || k.Grade != line.ItemGradeNum || k.Sign != LineSign(line))
        return false;
    // A line without an item matters only through its adjustment, so its exclusion flags need no
    // comparison.
    if (line.ItemNum == 0)
        return k.Adjusts == AdjustsMoney(line);
    // A line that is neither sale nor return earns nothing either way, so a change in its
    // exclusion does not spoil the plan.
    return k.Sign == 0 || k.Excluded == (exclusions && IsExcludedByTerms(line, terms));
}

//! The raw points of the plan's groups over the order's money now; with `check`, false as soon
//! as a line no longer answers as it did for the plan. Each group adds its lines' money in line
//! order, as a fresh grouping does.
bool PlannedPoints(TPointGroupPlan &plan, const model::TPosOrder &order, const TRuleTerms &terms, bool check,
                   double &points)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    const int n = lines ? lines->Count() : 0;
    // An added or removed line makes the plan useless, because entries are matched to lines by
    // position.
    if (static_cast<std::size_t>(n) != plan.Lines.size())
        return false;
    // Money is collected afresh on each call. The plan keeps only the grouping and terms, so a
    // change of price or payment alone does not force a new plan.
    plan.GroupMoney.assign(plan.Groups.size(), 0.0);
    double *adjustments =
        plan.AdjustmentsAt >= 0 ? &plan.GroupMoney[static_cast<std::size_t>(plan.AdjustmentsAt)] : nullptr;
    const bool exclusions = terms.DiscountItemNoPoint || terms.Rule->ManualChangedNoPoint;
    for (int i = 0; i < n; ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        const TPointGroupPlan::TLine &k = plan.Lines[static_cast<std::size_t>(i)];
        if (check && !SharesLine(k, line, terms, exclusions))
            return false;
        // An adjusting line implies that the adjustments group exists, since MakePlan opens it on
        // the first such line; the pointer therefore needs no test here.
        if (k.Adjusts)
            *adjustments -= line.OrderDetailPaymentMoney;
        else if (k.Group >= 0)
            plan.GroupMoney[static_cast<std::size_t>(k.Group)] += k.Sign * line.OrderDetailPaymentMoney;
    }
    // These amounts form a negative group of their own. A sale of 100 with a coupon of 10 gives
    // groups of 100 and -10; if their terms match they merge to 90, which earns 9 points at 1
    // point per 10.
    if (adjustments) {
        const model::TPaymentArray *payments = order.PeekPaymentArray();
        for (int i = 0; payments && i < payments->Count(); ++i)
            if (IsPointPayment(*(*payments)[i]))
                *adjustments -= (*payments)[i]->PaymentMoney;
        if (order.OrderCouponTotalMoney > 0)
            *adjustments -= order.OrderCouponTotalMoney;
        if (order.OrderMgrDiscountMoney > 0)
            *adjustments -= order.OrderMgrDiscountMoney;
    }
    // Merged groups are made in the order of their first groups, so a group starts one when it
    // names the next one not yet started.
    plan.MergedMoney.assign(plan.Merged.size(), 0.0);
    std::size_t started = 0;
    for (std::size_t g = 0; g < plan.Groups.size(); ++g) {
        const auto m = static_cast<std::size_t>(plan.MergedOf[g]);
        // With MergedOf 0, 1, 0, 2 the first, second and fourth groups each start a merged sum,
        // and the third is added to sum 0.
        if (m == started) {
            ++started;
            plan.MergedMoney[m] = plan.GroupMoney[g];
        } else {
            plan.MergedMoney[m] += plan.GroupMoney[g];
        }
    }
    double p = 0;
    for (std::size_t m = 0; m < plan.Merged.size(); ++m) {
        const TPointMultipile &g = plan.Merged[m];
        if (!plan.Categories) {
            // Needs no guard against division by zero: without category terms the divisor is the
            // rule's or card type's money, and CalcOrderPoint returns early when that is near
            // zero.
            p += plan.MergedMoney[m] / std::fabs(g.ConsumeMoney) * g.PointValue * g.Multiple;
            continue;
        }
        if (std::fabs(g.ConsumeMoney) < 0.0001) {
            // Money per point of nothing: the category earns nothing rather than a division by 0.
            if (CalcSession().PointRules().FirstWarning(g.CategoryCode))
                CalcLogWarn("积分规则类别[" + g.CategoryCode + "]的消费金额为0，该类别不积分");
            continue;
        }
        const double part = plan.MergedMoney[m] / std::fabs(g.ConsumeMoney) * g.PointValue * g.Multiple;
        // The division uses the absolute value, so the sign is applied here: a category with
        // ConsumeMoney -10 and value 1 turns 100 of money into 10 points taken away.
        p += g.ConsumeMoney <= 0.001 ? -part : part;
    }
    // Written only on success, so a failed check leaves the caller's value untouched.
    points = p;
    return true;
}

double LimitByPaymentTypes(double points, const model::TPosOrder &order, const std::string &paymentTypes)
{
    double all = 0;
    double mine = 0;
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &p = *(*payments)[i];
        if (IsPointPayment(p))
            continue;
        all += p.PaymentMoney;
        if (!p.PaymentPayBy.empty() && paymentTypes.find(p.PaymentPayBy) != std::string::npos)
            mine += p.PaymentMoney;
    }
    // With no money paid by the listed types, the order earns nothing.
    if (std::fabs(mine) <= 0.001)
        return 0;
    // Points shrink in proportion when other payment types took part: 100 points with 50 of 200
    // paid by listed types become 25. The small addition before the cut keeps a rounded whole
    // number from dropping by one.
    if (all - mine > 0.001) {
        // Payments can cancel out, for example -50 by a listed type and 50 by another, so the
        // total is tested before it divides.
        if (std::fabs(all) < 0.0001)
            return 0;
        return std::trunc(core::RoundMoney("四舍五入", "元", points * mine / all) + 0.001);
    }
    return points;
}

double ConsumptionPoints(TOrderContext &c, const TRuleTerms &terms, bool categories, bool paymentLimit)
{
    const model::TPointRuleCategoryArray *rules = terms.Rule->PeekPointRuleCategorys();
    TPlanTerms t;
    t.MaxMagnification = CalcSession().MaxPointMagnification();
    t.Categories = categories && rules && rules->Count() > 0;
    if (t.Categories)
        t.CategoryList = ItemCategories();
    t.LateAdjustments = HasOrderAdjustments(c.Order);
    // Must come before the plan is read: it takes the memo's lock and discards a plan whose items
    // or multiples are out of date.
    TItemFacts facts(c);
    TPointGroupPlan &plan = facts.Plan();
    // A category list that cannot be read is asked again next time.
    const bool keep = !t.Categories || t.CategoryList;
    double p = 0;
    // The tests run from cheap to costly and stop at the first failure. The kept plan is tried
    // with its line check on; when that fails, a new plan is made and used without the check,
    // since it comes from this same order.
    if (!keep || !SharesTerms(plan, c, terms, t) || !PlannedPoints(plan, c.Order, terms, true, p)) {
        MakePlan(plan, c, terms, t, facts);
        PlannedPoints(plan, c.Order, terms, false, p);
    }
    // Otherwise a plan built without the parent categories could be reused after the list has
    // become readable.
    if (!keep)
        plan.Valid = false;
    double points = RoundPoints(p, true, c);
    if (paymentLimit && !terms.Rule->PaymentTypes.empty())
        points = LimitByPaymentTypes(points, c.Order, terms.Rule->PaymentTypes);
    return points;
}
} // namespace

// --- multiples and the line ----------------------------------------------------------------

double CombinePointMultiples(double a, double b)
{
    // Applies the session's maximum, so callers outside the money sum get the same limit as the
    // plan's groups.
    return CombineMultiples(a, b, CalcSession().MaxPointMagnification());
}

// Follows the same grade-before-item rule as IsPointActive but looks the grade up itself, so it
// works without the memo. The two must stay in step.
bool IsDetailPointActive(const model::TPosOrderDetail &line, const model::TPosItem *item)
{
    if (line.ItemGradeNum != 0) {
        const params::TPosItemGradePtr grade = params::FindPosItemGrade(line.ItemNum, line.ItemGradeNum);
        if (grade && grade->ItemGradePointActived > 0)
            return grade->ItemGradePointActived == 1;
    }
    return item && item->ItemPointActived;
}

bool IsPointPolicyRunning(const model::TPointPolicy &p, const std::string &levelId, const TPolicyNow &now)
{
    // The cheap tests first: most policies of a long list are for other levels or days.
    if (!levelId.empty() && !p.PointPolicyLevelIds.empty() && !CommaListContains(p.PointPolicyLevelIds, levelId))
        return false;
    // Weekday, time of day and period must all hold. A policy for Mondays from 10:00 to 12:00 is
    // not running on a Monday at 13:00, even inside its dates.
    if (!IsWeekdayActive(p, now) || !core::IsTimeOfDayInRange(p.PointPolicyTimeFrom, p.PointPolicyTimeTo, now.Now))
        return false;
    core::PeriodWindow period;
    period.repeatType = p.PointPolicyRepeatType;
    period.dateFrom = p.PointPolicyDateFrom;
    period.dateTo = p.PointPolicyDateTo;
    period.repeatEnd = p.PointPolicyRepeatEnd;
    return core::IsInPeriodWindow(period, now.Today, now.Now, now.AlternativePeriodRule);
}

// --- the look-ups ----------------------------------------------------------------------------

namespace detail {

bool IsMemberPointDay(const std::string &levelId, const TPolicyNow &now)
{
    const auto list = Policies();
    if (!list)
        return false;
    // MemberDays gives positions in this same list, so only those policies need the running test.
    // The walk below answers the question when there is no index.
    if (const auto index = PointIndexOf(list)) {
        for (int i : index->MemberDays())
            if (IsPointPolicyRunning(*(*list)[i], levelId, now))
                return true;
        return false;
    }
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPointPolicy &p = *(*list)[i];
        if (p.PointPolicyType == pointpolicy::kMemberDay && IsPointPolicyRunning(p, levelId, now))
            return true;
    }
    return false;
}

// Unlike the yes-or-no test above, this needs the first running member-day policy, whose multiple
// wins over later ones. Without one the result is 1.
double GetMemberDayPointMultiple(const std::string &levelId, const TPolicyNow &now)
{
    const auto list = Policies();
    if (!list)
        return 1;
    if (const auto index = PointIndexOf(list)) {
        for (int i : index->MemberDays())
            if (IsPointPolicyRunning(*(*list)[i], levelId, now))
                return (*list)[i]->PointPolicyMultiple;
        return 1;
    }
    return FirstRunningMultiple(levelId, now, [](const model::TPointPolicy &p) {
        return p.PointPolicyType == pointpolicy::kMemberDay;
    });
}

double GetItemPointMultiple(int itemNum, const std::string &levelId, const TPolicyNow &now)
{
    // A member day replaces item promotions: its multiple belongs to the whole order, so the item
    // itself stays at 1.
    if (IsMemberPointDay(levelId, now))
        return 1;
    const auto list = Policies();
    return ItemMultipleOffMemberDay(list.get(), PointIndexOf(list).get(), itemNum, levelId, now);
}

double GetConsumePointPromotionMultiple(const std::string &levelId, const TPolicyNow &now)
{
    // Settled once before the search, because it changes the filter: on a member day stored-value
    // policies are passed over, on other days member-day policies are. Item policies are left out
    // either way.
    const bool memberDay = IsMemberPointDay(levelId, now);
    return FirstRunningMultiple(levelId, now, [&](const model::TPointPolicy &p) {
        if (p.PointPolicyType == pointpolicy::kItem)
            return false;
        return p.PointPolicyType != (memberDay ? pointpolicy::kStoredValue : pointpolicy::kMemberDay);
    });
}

double GetPointPolicyMultiple(const std::string &levelId, const TPolicyNow &now)
{
    return FirstRunningMultiple(levelId, now, [](const model::TPointPolicy &p) {
        return p.PointPolicyType != pointpolicy::kItem;
    });
}

double CalcOrderPoint(const model::TPosOrder &order, const TPolicyNow &now)
{
    // A walk-in customer earns nothing: no rule is looked up for them.
    if (order.CustomerId.empty() || order.CustomerId == "0")
        return 0;
    TOrderContext c{order, now, std::to_string(order.CustomerLevel), 1, false, 1, nullptr, nullptr};
    const auto rule = params::FindVipPointRuleByCustomerLevel(c.Level);
    if (!rule)
        return 0;
    // A multiple near 0 is taken as not set and becomes 1, so it does not wipe out the points.
    c.Multiple = std::fabs(order.DefaultPointMultiple) < 0.0001 ? 1 : order.DefaultPointMultiple;
    // Read once and kept in the context, so all lines of the order are judged by one list and its
    // matching index.
    c.Policies = Policies();
    c.Index = PointIndexOf(c.Policies);
    c.MemberDay = IsMemberPointDay(c.Level, now);
    c.Day = c.MemberDay ? GetMemberDayPointMultiple(c.Level, now) : 1;
    // With these settings a single manager's discount or coupon cancels all points of the order,
    // before any line is examined.
    if ((rule->MgrDiscountNoPoint && order.OrderMgrDiscountMoney != 0) ||
        (rule->CouponNoPoint && order.OrderCouponTotalMoney > 0.001))
        return 0;

    // Starts with the rule's own terms. The card-type branch overwrites this copy, which leaves
    // the cached rule as it was for other orders.
    TRuleTerms terms{rule, rule->RuleMoney, static_cast<double>(rule->RuleValue), rule->DiscountItemNoPoint};
    double points = 0;
    if (rule->RuleType == pointrule::kPerItem) {
        points = PerItemPoints(c, terms);
    } else if (rule->RuleType == pointrule::kConsumption) {
        // RuleMoney is a divisor in the sum that follows, so a value near zero has to end the
        // computation here.
        if (std::fabs(rule->RuleMoney) < 0.0001 || CardTypeDeniesPoints(order) || HasThirdPartyPayment(order))
            return 0;
        points = ConsumptionPoints(c, terms, true, true);
    } else if (rule->RuleType == pointrule::kByCardType) {
        const auto type = params::FindCardType(order.OrderCardType);
        // PointMoney is the divisor for this kind of rule. A card type with near-zero money or
        // value, or with CardConsumePoint set, earns nothing.
        if (!type || std::fabs(type->PointMoney) < 0.0001 || std::abs(type->PointValue) < 0.0001 ||
            type->CardConsumePoint || HasThirdPartyPayment(order))
            return 0;
        terms.RuleMoney = type->PointMoney;
        terms.RuleValue = type->PointValue;
        terms.DiscountItemNoPoint = type->DiscountItemNoPoint;
        // Card-type points use neither the rule's category terms nor its limit by payment types.
        points = ConsumptionPoints(c, terms, false, false);
    }
    // A member centre mode may leave decimals, and they are cut off here. A rule type that matches
    // no branch arrives with 0 points.
    points = std::trunc(points);
    // Negative points stand only when the order pays money back: -5 points stay with a payment of
    // -50 but become 0 with a payment of 0.
    if (points < 0 && order.OrderPaymentMoney > -0.001)
        return 0;
    return points;
}

} // namespace detail

bool IsMemberPointDay(const std::string &levelId)
{
    // The time is taken once and passed down, so the tests within one call cannot straddle
    // midnight or the edge of a policy's hours.
    return detail::IsMemberPointDay(levelId, TPolicyNow::Take());
}

double GetMemberDayPointMultiple(const std::string &levelId)
{
    return detail::GetMemberDayPointMultiple(levelId, TPolicyNow::Take());
}

double GetItemPointMultiple(int itemNum, const std::string &levelId, bool)
{
    return detail::GetItemPointMultiple(itemNum, levelId, TPolicyNow::Take());
}

double GetConsumePointPromotionMultiple(const std::string &levelId)
{
    return detail::GetConsumePointPromotionMultiple(levelId, TPolicyNow::Take());
}

double GetPointPolicyMultiple(const std::string &levelId)
{
    return detail::GetPointPolicyMultiple(levelId, TPolicyNow::Take());
}

double CalcOrderPoint(const model::TPosOrder &order)
{
    try {
        // Rule, policy, line and memo steps all share this single reading of the time.
        return detail::CalcOrderPoint(order, TPolicyNow::Take());
    } catch (const std::exception &e) {
        // The points are the last step of every recalculation: a failure costs the points of
        // this recalculation, never the sale.
        CalcLogError(std::string("计算订单积分失败:") + e.what());
        return 0;
    }
}

// --- what is kept per load of the rules ------------------------------------------------------

void TPointRulesMemo::Follow()
{
    // Callers must hold m_lock, since this may reset everything the memo keeps. The reset happens
    // when the rules have been loaded anew, so a new load also brings a fresh question to the
    // member centre and fresh warnings.
    const auto rules = params::GetVipPointRules();
    if (rules.get() == m_address && !m_rules.expired())
        return;
    m_rules = rules;
    m_address = rules.get();
    m_kept = false;
    m_mode.clear();
    m_failed = false;
    m_warned.clear();
}

std::string TPointRulesMemo::RoundingMode(TCalcSession &session)
{
    // The lock is held during the call to the member centre, so threads arriving together wait for
    // one answer instead of each asking.
    std::lock_guard<std::mutex> guard(m_lock);
    Follow();
    // A separate flag is needed because an empty mode is a valid answer and must not cause another
    // question.
    if (m_kept)
        return m_mode;
    if (!session.MemberCentrePointRulePort)
        return std::string();
    const core::TDateTime now = params::Session().Now();
    // One day divided by 24 * 60 is one minute. Until it has passed, callers get an empty mode at
    // once and round locally, so a failing member centre does not slow down each recalculation.
    if (m_failed && now - m_failedAt < kPointRuleRetryDays)
        return std::string();
    ++m_reads;
    std::unique_ptr<TMemberCentrePointRule> rule;
    try {
        rule = session.MemberCentrePointRulePort();
    } catch (const std::exception &e) {
        CalcLogError(std::string("读取会员中心积分规则失败:") + e.what());
    }
    // An exception and an empty answer are treated alike: the time is noted and the question is
    // put again later.
    if (!rule) {
        m_failed = true;
        m_failedAt = now;
        return std::string();
    }
    m_kept = true;
    m_failed = false;
    m_mode = rule->RoundingMode;
    return m_mode;
}

bool TPointRulesMemo::FirstWarning(const std::string &categoryCode)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Follow();
    // The insertion succeeds only for a code not seen since the last load of the rules, which
    // makes the answer true exactly once.
    return m_warned.insert(categoryCode).second;
}

// --- what is kept between recalculations ---------------------------------------------------

unsigned TPointItemMemo::Begin(const TKey &key)
{
    // An address together with an unexpired weak pointer identifies a list without keeping it
    // alive, so the memo does not hold old item or policy lists in memory.
    const bool same = key.Items.get() == m_itemsAddress && !m_items.expired() &&
                      key.Policies.get() == m_policiesAddress && !m_policies.expired() && key.Level == m_level &&
                      key.Day == m_day && key.Today == m_today && key.Place == m_place &&
                      key.AlternativePeriodRule == m_alternative && key.MemberDay == m_memberDay;
    if (!same) {
        // Entries, line slots and plan go together: slots point into the entries, and the plan's
        // groups carry multiples taken from them.
        m_facts.clear();
        m_lines.clear();
        m_plan.Valid = false;
        m_items = key.Items;
        m_itemsAddress = key.Items.get();
        m_policies = key.Policies;
        m_policiesAddress = key.Policies.get();
        m_level = key.Level;
        m_day = key.Day;
        m_today = key.Today;
        m_place = key.Place;
        m_alternative = key.AlternativePeriodRule;
        m_memberDay = key.MemberDay;
    } else if (m_hasHeld) {
        // The key is unchanged, so only entries that own their item are dropped, to be read again.
        // The rest still point into the living list.
        for (auto it = m_facts.begin(); it != m_facts.end();)
            it = it->second.Held ? m_facts.erase(it) : std::next(it);
        // A slot may point to an entry just erased, so the slots are emptied even though most
        // entries remain.
        m_lines.clear();
        m_plan.Valid = false;
    }
    m_hasHeld = false;
    // Raised even when everything is kept, because group numbers hold for one computation only.
    return ++m_pass;
}

TPointItemMemo::TFacts &TPointItemMemo::Of(int itemNum, std::int64_t gradeNum, bool &added)
{
    // The caller must fill an entry reported as added, since it starts with default values. Line
    // slots keep pointers to entries, so the container has to leave existing ones in place when
    // others are added.
    const auto [it, isNew] = m_facts.try_emplace(TItemGrade{itemNum, gradeNum});
    added = isNew;
    if (isNew)
        ++m_additions;
    return it->second;
}

TPointItemMemo::TFacts &TPointItemMemo::OfLine(int position, const model::TPosOrderDetail &line, bool &added)
{
    const auto at = static_cast<std::size_t>(position);
    if (at < m_lines.size()) {
        const TLineSlot &slot = m_lines[at];
        // Lines rarely move between recalculations, so the slot at the same position usually saves
        // the search. If position 2 held item 5 and now holds item 7, the slot fails this test and
        // is rewritten below.
        if (slot.Facts && slot.Item == line.ItemNum && slot.Grade == line.ItemGradeNum) {
            added = false;
            return *slot.Facts;
        }
    } else {
        m_lines.resize(at + 1);
    }
    TFacts &f = Of(line.ItemNum, line.ItemGradeNum, added);
    m_lines[at] = TLineSlot{line.ItemNum, line.ItemGradeNum, &f};
    return f;
}

} // namespace calc
