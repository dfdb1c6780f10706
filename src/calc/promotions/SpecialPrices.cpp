/*
 * Finds the price of an item from the cached special-price policies and answers other screens'
 * questions about these and the over-quantity policies. A TSpecialPriceLookup takes the list, the
 * time and the card settings once; Price adds the item and member in a TQuery and runs Indexed or
 * Walk. Both use the same tests and stop at the first policy in list order that gives a price,
 * else return the regular price. The other look-ups also use an index when the session allows it
 * and walk the list otherwise. The last functions sum an order's sale lines and find a line's
 * over-quantity detail.
 */
#include "calc/promotions/SpecialPrices.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/MemberPredicates.h"
#include "calc/TenantSwitch.h"
#include "calc/members/ConsumeDiscount.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/LimitedPromotions.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardLookups.h"
#include "params/promotions/PromotionLists.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"

#include <algorithm>

namespace calc {

namespace {

// Up to this many rows an over-quantity policy's detail of a line is found by walking them:
// cheaper than fetching the cached list and its index.
constexpr int kWalkedDetailRows = 16;

// Everything one special-price query needs, taken once.
struct TQuery
{
    // Item, CustomerId and Level are references, so the arguments they come from must outlive the
    // query. Price keeps the query as a local, which satisfies this.
    const model::TPosItem &Item;
    std::int64_t Grade;
    int CardType;
    const std::string &CustomerId;
    const std::string &Level;
    int CardUserNum;
    // Either key makes a member: a customer id without a card, or a non-zero card number without a
    // customer id.
    bool Member;
    TPolicyNow Now;
    bool CardPay;
    std::string ConsumeType;
    bool TenantCardPay;
    // The level 1 price: the result when no policy applies and the base of the percentage prices.
    // Minimum, the level -1 price, is a floor for whole-store and category policies only.
    double Regular;
    double Minimum;
    bool DiscountAllowed;
    TOrderMember Once;

    TQuery(const TSpecialPriceLookup::TShared &shared,
           const model::TPosItem &item,
           std::int64_t grade,
           const std::string &customerId,
           const std::string &level,
           int cardUserNum)
        : Item(item)
        , Grade(grade)
        , CardType(shared.CardType)
        , CustomerId(customerId)
        , Level(level)
        , CardUserNum(cardUserNum)
        , Member(!customerId.empty() || cardUserNum != 0)
        , Now(shared.Now)
        , CardPay(shared.CardPay)
        , ConsumeType(shared.ConsumeType)
        , TenantCardPay(shared.TenantCardPay)
        , Regular(params::GetItemLevelPrice(item, 1, grade))
        , Minimum(params::GetItemLevelPrice(item, -1, grade))
        , DiscountAllowed(params::IsItemDiscountAllowed(item, grade))
    {
        // OnceUsed gets its card key from these fields through CardUserText(), so they have to be
        // filled before a policy is tested.
        Once.CardType = shared.CardType;
        Once.CardUserNum = cardUserNum;
        Once.CustomerId = customerId;
    }
};

// The member step of this look-up (its own matrix) for a members-only policy.
bool PassesSpecialPriceMatrix(const model::TPolicyPromotion &p, const TPolicyTerms &t, const TQuery &q)
{
    // A policy open to everybody has no member condition. On a member's order such policies were
    // already dropped by PassesFirstSteps.
    if (!p.PolicyPromotionCardOnly)
        return true;
    // A members-only price needs a member on the order under every discount type.
    if (!q.Member)
        return false;
    // Card payment discount takes precedence over the configured discount type. An empty level
    // fails a policy with level ids here, and a policy naming both levels and card types needs
    // both to match.
    if (q.CardPay) {
        if (t.HasLevelIds() && (q.Level.empty() || !LevelIdsContain(*t.LevelIds, q.Level)))
            return false;
        if (t.HasCardTypes() && !CardTypesContain(t.CardTypes, q.CardType))
            return false;
        // Customer-only policies are refused in this branch and the two below; only the final
        // return, for other discount types, lets them through.
        return !p.PolicyPromotionCustomerOnly;
    }
    // By level, a policy with card types is refused outright unless the tenant is on the card
    // payment list, where the type must match. An empty member level passes the level test, unlike
    // in the branch above.
    if (q.ConsumeType == kDiscountByLevel) {
        if (q.TenantCardPay) {
            if (t.HasCardTypes() && !CardTypesContain(t.CardTypes, q.CardType))
                return false;
        } else if (t.HasCardTypes())
            return false;
        if (t.HasLevelIds() && !q.Level.empty() && !LevelIdsContain(*t.LevelIds, q.Level))
            return false;
        return !p.PolicyPromotionCustomerOnly;
    }
    // By card type the roles turn round: level ids rule a policy out whatever the member's level,
    // and card types must match when the policy names some.
    if (q.ConsumeType == kDiscountByCardType) {
        if (t.HasLevelIds())
            return false;
        if (t.HasCardTypes() && !CardTypesContain(t.CardTypes, q.CardType))
            return false;
        return !p.PolicyPromotionCustomerOnly;
    }
    // Under any other discount type, being a member is enough.
    return true;
}

// The once-per-member test of this look-up: by the customer key for a policy with level ids,
// else by the card key for one with card types.
bool OnceUsed(const TPolicyTerms &t, const TQuery &q)
{
    // Both marks are needed: without them the policy counts as unused and the once-per-member
    // records are not asked.
    if (!t.CardOnly || !t.CardOnce)
        return false;
    TMemberOncePromotions &once = CalcSession().MemberOnce();
    // Level ids win when a policy has both kinds of condition, so its use is then looked up by
    // customer id and not by card.
    if (t.HasLevelIds())
        return once.IsMemberOncePromotionUsed("PolicyPromotion", *t.No, {}, q.CustomerId);
    if (t.HasCardTypes())
        return once.IsMemberOncePromotionUsed("PolicyPromotion", *t.No, q.Once.CardUserText(), {});
    // With neither level ids nor card types there is no key to ask by, so the once mark has no
    // effect here.
    return false;
}

// Steps 1 and 2, which need no more than two fields.
bool PassesFirstSteps(const model::TPolicyPromotion &p, const TQuery &q)
{
    // An order with a member takes members-only policies alone, so an open policy is passed over
    // even if its price is lower. Both callers run this before TermsOf to drop policies early.
    return !(q.Member && !p.PolicyPromotionCardOnly) &&
           !params::IsNonRetailSpecialPriceCategory(p.PolicyPromotionCategory);
}

// Steps 3 to 5: whether the policy may price anything for this query.
bool PolicyQualifies(const model::TPolicyPromotion &p, const TPolicyTerms &t, const TQuery &q)
{
    // The order matters for cost: the limit test, which may ask the limited-promotion records,
    // runs only for a policy that fits the member and is running.
    if (!PassesSpecialPriceMatrix(p, t, q))
        return false;
    if (!IsPolicyRunning(t, q.Now))
        return false;
    return !IsSpecialPriceExhausted(p);
}

// Strictly between 0 and 1: 0.8 is a rate, while 0 and 1 are not and leave a detail row to its own
// special price.
bool HasDiscountRate(double rate)
{
    return rate > 0 && rate < 1;
}

// A whole-store or category policy: the price, or false to go on.
bool PriceStoreWide(const model::TPolicyPromotion &p, const TPolicyTerms &t, const TQuery &q, double &price)
{
    // The item tests come before OnceUsed, so the once-per-member records are asked only about a
    // policy that would otherwise set the price.
    if (IsItemInPolicyItems(t.ExceptItems, *t.TemplateNos, q.Item.ItemNum, q.Grade) || !q.DiscountAllowed)
        return false;
    // The index already offers only policies that cover the category, but Walk does not, so the
    // shared function has to test it.
    if (!p.PolicyPromotionAll && !CommaListContains(p.PolicyPromotionItemCategory, q.Item.ItemCategoryCode))
        return false;
    if (OnceUsed(t, q))
        return false;
    // Never below the minimum price: regular 10 at 0.8 gives 8, but with a minimum of 8.5 the
    // result is 8.5.
    price = std::max(q.Regular * p.PolicyPromotionDiscount, q.Minimum);
    return true;
}

// One detail of a detail policy (already known to name the item and grade).
bool PriceDetail(const model::TPolicyPromotion &p,
                 const model::TPolicyPromotionDetail &d,
                 const TPolicyTerms &t,
                 const TQuery &q,
                 bool &onceChecked,
                 double &price)
{
    // The once-per-member look-up waits until a row names the item and is done once per policy. A
    // false return has two meanings, told apart by onceChecked: still false means the member has
    // used the policy, so the caller leaves it; true means the item takes no discount, so the
    // caller may try the next row.
    if (!onceChecked) {
        if (OnceUsed(t, q))
            return false;
        onceChecked = true;
    }
    // The policy's rate goes before the row's own price and, unlike in PriceStoreWide, has no
    // floor: regular 10 at 0.8 gives 8 even with a minimum of 8.5.
    if (HasDiscountRate(p.PolicyPromotionDiscount)) {
        if (!q.DiscountAllowed)
            return false;
        price = q.Regular * p.PolicyPromotionDiscount;
        return true;
    }
    price = d.PolicyPromotionDetailSpecialPrice;
    return true;
}

// The grade must be equal: a row with grade 0 does not stand for all grades, so it does not match
// a query for grade 5. Null rows are accepted and never match.
bool DetailNames(const model::TPolicyPromotionDetail *d, int itemNum, std::int64_t grade)
{
    return d && !d->PolicyPromotionDetailCancel && d->ItemNum == itemNum && d->ItemGradeNum == grade;
}

// The path without an index: it tests every policy until one gives a price. Any change in the
// order of tests here must be made in Indexed too, or the two paths will choose different
// policies.
double Walk(const model::TPolicyPromotionArray &list, const TQuery &q, std::string &policyNo)
{
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPolicyPromotion *p = list.GetItems(i);
        if (!p || !PassesFirstSteps(*p, q))
            continue;
        const TPolicyTerms t = TermsOf(*p);
        if (!PolicyQualifies(*p, t, q))
            continue;
        double price = 0;
        // With the whole-store flag or a category list the policy is priced as a whole. Its detail
        // rows are not read, even when PriceStoreWide refuses the item.
        if (p->PolicyPromotionAll || !p->PolicyPromotionItemCategory.empty()) {
            if (PriceStoreWide(*p, t, q, price)) {
                policyNo = p->PolicyPromotionNo;
                return price;
            }
            continue;
        }
        const model::TPolicyPromotionDetailArray *details = p->PeekPolicyPromotionDetailArray();
        bool onceChecked = false;
        for (int d = 0; details && d < details->Count(); ++d) {
            const model::TPolicyPromotionDetail *detail = details->GetItems(d);
            if (!DetailNames(detail, q.Item.ItemNum, q.Grade))
                continue;
            if (PriceDetail(*p, *detail, t, q, onceChecked, price)) {
                policyNo = p->PolicyPromotionNo;
                return price;
            }
            if (!onceChecked)
                break; // the member has used it: the next policy
        }
    }
    return q.Regular;
}

// Does the work of Walk on the candidates alone. The list must be the object the index was built
// from, because the positions are used without a range or null test.
double Indexed(const model::TPolicyPromotionArray &list,
               const TSpecialPriceIndex &index,
               const TQuery &q,
               std::string &policyNo)
{
    auto cursor = index.Candidates(q.Item.ItemNum, q.Grade, q.Item.ItemCategoryCode);
    TSpecialPriceCandidate c;
    int skipped = -1; // a policy that failed its tests: its further details are passed over
    // The policy whose tests have run, so that its second and later rows do not repeat them.
    int checkedPolicy = -1;
    bool onceChecked = false;
    while (cursor.Next(c)) {
        if (c.Policy == skipped)
            continue;
        const model::TPolicyPromotion *p = list.GetItems(c.Policy);
        if (!PassesFirstSteps(*p, q)) {
            skipped = c.Policy;
            continue;
        }
        const TPolicyTerms t = TermsOf(*p);
        // Rows of one policy arrive together. For candidates (2,0), (2,3), (5,-1), policy 2 is
        // tested at its first row; if it fails, (2,3) is passed over and policy 5 comes next. If
        // it qualifies, (2,3) keeps the onceChecked state of the first row.
        if (c.Policy != checkedPolicy) {
            checkedPolicy = c.Policy;
            onceChecked = false;
            if (!PolicyQualifies(*p, t, q)) {
                skipped = c.Policy;
                continue;
            }
        }
        double price = 0;
        // A detail position of -1 marks a whole-store or category policy, which has no row to
        // read.
        if (c.Detail < 0) {
            if (PriceStoreWide(*p, t, q, price)) {
                policyNo = p->PolicyPromotionNo;
                return price;
            }
            continue;
        }
        // No null tests are needed: a candidate with a detail position stands for a row that was
        // there when the index was built, and the records are not changed afterwards.
        const model::TPolicyPromotionDetail *detail = p->PeekPolicyPromotionDetailArray()->GetItems(c.Detail);
        if (PriceDetail(*p, *detail, t, q, onceChecked, price)) {
            policyNo = p->PolicyPromotionNo;
            return price;
        }
        // Only a used once-per-member policy leaves onceChecked false here. Without the skip, each
        // further row would ask the once-per-member records again.
        if (!onceChecked)
            skipped = c.Policy;
    }
    return q.Regular;
}

// Calls IsPolicyRunningAnyDay where the pricing paths call IsPolicyRunning, so
// HasRunningSpecialPrice need not agree with the price found at the same moment.
bool RunsWithoutExceptionDays(const model::TPolicyPromotion &p, const TPolicyNow &now)
{
    return IsPolicyRunningAnyDay(TermsOf(p), now);
}

// Serves both special-price and over-quantity policies, through the TermsOf overload of each.
template <class T>
bool Runs(const T &p, const TPolicyNow &now)
{
    return IsPolicyRunning(TermsOf(p), now);
}

// The types that QuantityBillLimitHit leaves out. The text must match exactly, so a type not named
// here is treated as one that can have a per-bill limit. The last one is also the type
// EvenPriceHit asks for.
bool IsRangeQuantityType(const std::string &type)
{
    return type == "范围超量特价" || type == "范围偶数特价" || type == "阶梯范围超量特价" || type == "偶数特价";
}

// The index of a cached list, or null when the session walks the lists.
std::shared_ptr<const TSpecialPriceIndex>
IndexOf(const std::shared_ptr<const model::TPolicyPromotionArray> &list)
{
    // The index does not keep the list alive, so a caller must hold its own pointer to the list
    // for as long as it uses positions. A null list gives a null index.
    return CalcSession().UseSpecialPriceIndex ? CalcSession().SpecialPriceIndexes().IndexOf(list) : nullptr;
}

// The same for the over-quantity list; one session switch governs both.
std::shared_ptr<const TQuantityPriceIndex>
IndexOf(const std::shared_ptr<const model::TPolicyPromotionQuantityArray> &list)
{
    return CalcSession().UseSpecialPriceIndex ? CalcSession().QuantityPriceIndexes().IndexOf(list) : nullptr;
}

// Whether any row of the policy passes `names`.
template <class TDetails, class F>
bool AnyRow(const TDetails *details, F &&names)
{
    // A missing detail array counts as having no rows. The rows themselves are passed on
    // unchecked, so `names` has to test for null.
    for (int d = 0; details && d < details->Count(); ++d)
        if (names(details->GetItems(d)))
            return true;
    return false;
}

// Whether a whole-store or category policy covers the item (and grade) it does not except; a
// category policy covers nothing of an item missing from the catalogue.
bool StoreWideCovers(const model::TPolicyPromotion &p, int itemNum, std::int64_t gradeNum, const model::TPosItem *item)
{
    // A whole-store policy needs no catalogue record, but a category policy does, since the
    // category is read from it.
    if (!p.PolicyPromotionAll && !(item && CommaListContains(p.PolicyPromotionItemCategory, item->ItemCategoryCode)))
        return false;
    return !IsItemInPolicyItems(p.PeekExceptItemNums(), p.PosItemPolicyTemplateNos, itemNum, gradeNum);
}

// Walk and GetPluSpecialPrice spell out this same condition, so a change to it belongs in all
// three places.
bool IsStoreWide(const model::TPolicyPromotion &p)
{
    return p.PolicyPromotionAll || !p.PolicyPromotionItemCategory.empty();
}

// The tests of one look-up on one policy. `rowKnown` tells that the index found a row the
// look-up asks for, so the rows need not be walked again.
bool RunningSpecialPriceHit(const model::TPolicyPromotion &p,
                            int itemNum,
                            const model::TPosItem *item,
                            const TPolicyNow &now,
                            bool rowKnown)
{
    // These tests run even when the index has found the row: it knows positions, not the time or
    // the policy category.
    if (params::IsNonRetailSpecialPriceCategory(p.PolicyPromotionCategory) || !RunsWithoutExceptionDays(p, now))
        return false;
    // The look-up is for an item in any grade, so the exception test gets grade 0.
    if (IsStoreWide(p))
        return StoreWideCovers(p, itemNum, 0, item);
    return rowKnown || AnyRow(p.PeekPolicyPromotionDetailArray(), [&](const model::TPolicyPromotionDetail *d) {
               return d && !d->PolicyPromotionDetailCancel && d->ItemNum == itemNum;
           });
}

// Unlike the price query, this has no member at hand: it looks at the card type only and tests
// neither once-per-member use nor limits.
bool CardOnlySpecialPriceHit(const model::TPolicyPromotion &p,
                             int itemNum,
                             std::int64_t gradeNum,
                             int cardTypeCode,
                             const model::TPosItem *item,
                             const TPolicyNow &now,
                             bool rowKnown)
{
    // A policy with level ids is left out altogether, because no level is given to compare.
    if (!p.PolicyPromotionCardOnly || !p.PolicyPromotionLevelIds.empty() ||
        params::IsNonRetailSpecialPriceCategory(p.PolicyPromotionCategory))
        return false;
    // A missing or empty card type list means the policy is open to every card type.
    const auto *types = p.PeekCardTypeArray();
    if (types && types->Count() > 0 && !CardTypesContain(types, cardTypeCode))
        return false;
    if (!Runs(p, now))
        return false;
    if (IsStoreWide(p))
        return StoreWideCovers(p, itemNum, gradeNum, item);
    return rowKnown || AnyRow(p.PeekPolicyPromotionDetailArray(), [&](const model::TPolicyPromotionDetail *d) {
               return DetailNames(d, itemNum, gradeNum);
           });
}

// There is no branch for whole-store or category policies: one of these counts only if a row of
// its own carries a limit for the item. Cancelled rows count, as in the index's BillLimitPolicies,
// so both paths look for the same rows. A limit of 0.0001 or less means none.
bool SpecialPriceBillLimitHit(const model::TPolicyPromotion &p, int itemNum, const TPolicyNow &now, bool rowKnown)
{
    if (params::IsNonRetailSpecialPriceCategory(p.PolicyPromotionCategory) || !Runs(p, now))
        return false;
    return rowKnown || AnyRow(p.PeekPolicyPromotionDetailArray(), [&](const model::TPolicyPromotionDetail *d) {
               return d && d->ItemNum == itemNum && d->PolicyPromotionDetailBillLimit > 0.0001;
           });
}

// The type and the running test are repeated for index hits, because PoliciesOfItem lists policies
// of every type, running or not.
bool EvenPriceHit(const model::TPolicyPromotionQuantity &p, int itemNum, const TPolicyNow &now, bool rowKnown)
{
    if (p.PromotionQuantityType != "偶数特价" || !Runs(p, now))
        return false;
    return rowKnown || AnyRow(p.PeekPromotionQuantityDetailArray(), [&](const model::TPolicyPromotionQuantityDetail *d) {
               return d && !d->PromotionQuantityDetailCancel && d->ItemNum == itemNum;
           });
}

// Differs from the special-price test in two ways: cancelled rows do not count, and policies of
// the range types are refused before their rows are looked at.
bool QuantityBillLimitHit(const model::TPolicyPromotionQuantity &p, int itemNum, const TPolicyNow &now, bool rowKnown)
{
    if (IsRangeQuantityType(p.PromotionQuantityType) || !Runs(p, now))
        return false;
    return rowKnown || AnyRow(p.PeekPromotionQuantityDetailArray(), [&](const model::TPolicyPromotionQuantityDetail *d) {
               return d && !d->PromotionQuantityDetailCancel && d->ItemNum == itemNum &&
                      d->PromotionQuantityDetailBillLimit > 0.0001;
           });
}

// Whether `hit` holds for a policy of the list: every policy in list order, or with the index
// only those at the positions it names (each known to have the row asked for).
template <class TList, class F>
bool AnyPolicy(const TList &list, const std::vector<int> *positions, bool indexed, F &&hit)
{
    // `indexed` is separate from `positions` because a null list of positions is an answer too:
    // with an index it means that no policy has such a row, and must not start a walk.
    if (indexed) {
        for (std::size_t i = 0; positions && i < positions->size(); ++i)
            if (hit(*list.GetItems((*positions)[i]), true))
                return true;
        return false;
    }
    // Null records are possible on this path and are skipped; rowKnown is false, so the test walks
    // the rows itself.
    for (int i = 0; i < list.Count(); ++i) {
        const auto *p = list.GetItems(i);
        if (p && hit(*p, false))
            return true;
    }
    return false;
}

// The per-bill limit of the item and grade in the policy of that number (no running test).
template <class TList, class TPolicy, class TDetails, class TDetail>
double BillLimitOf(const std::shared_ptr<const TList> &list,
                   const std::string &policyNo,
                   int itemNum,
                   std::int64_t gradeNum,
                   std::string TPolicy::*number,
                   TDetails *(TPolicy::*details)() const,
                   double TDetail::*limit)
{
    if (!list)
        return 0;
    if (const auto index = IndexOf(list))
        return index->BillLimits().Limit(policyNo, itemNum, gradeNum);
    // The first record with the number decides. If it has no row with a limit, the result is 0 and
    // a later record with the same number is not tried, which matches the index.
    for (int i = 0; i < list->Count(); ++i) {
        const TPolicy *p = list->GetItems(i);
        if (!p || p->*number != policyNo)
            continue;
        const TDetails *rows = (p->*details)();
        for (int d = 0; rows && d < rows->Count(); ++d) {
            // A row without a limit does not end the search: for two rows of the item and grade
            // with limits 0 and 5, the result is 5.
            const TDetail *detail = rows->GetItems(d);
            if (detail && detail->ItemNum == itemNum && detail->ItemGradeNum == gradeNum &&
                detail->*limit > 0.0001)
                return detail->*limit;
        }
        return 0;
    }
    return 0;
}

} // namespace

// Follows the session's switch; the other constructor lets a caller choose the path itself.
TSpecialPriceLookup::TSpecialPriceLookup(int cardTypeCode)
    : TSpecialPriceLookup(cardTypeCode, CalcSession().UseSpecialPriceIndex)
{}

// Everything that does not depend on the item or member is taken here, so all prices from one
// object use the same time, list and card settings, even if the list is reloaded meanwhile.
// Holding m_list also keeps the records alive for the index.
TSpecialPriceLookup::TSpecialPriceLookup(int cardTypeCode, bool useIndex)
{
    m_shared.CardType = cardTypeCode;
    m_shared.Now = TPolicyNow::Take();
    m_shared.CardPay = IsEnableCardPayDiscount(cardTypeCode);
    m_shared.TenantCardPay = IsTenantIn(config::tenantlist::CardPayDiscount);
    const auto card = params::GetCardParameter();
    m_shared.ConsumeType = card ? card->CardConsumeDiscountType : std::string();
    m_list = params::GetPromotionSpecialPrices();
    // Goes to the memo directly and not through IndexOf, so that useIndex decides here and not the
    // session's switch.
    if (m_list && useIndex)
        m_index = CalcSession().SpecialPriceIndexes().IndexOf(m_list);
}

// policyNo tells the caller whether a policy applied: it is cleared first and set only with a
// policy's price, so it stays empty when the regular price is returned. That includes the case of
// no list at all.
double TSpecialPriceLookup::Price(const model::TPosItem &item,
                                  std::int64_t gradeNum,
                                  const std::string &customerId,
                                  const std::string &customerLevel,
                                  int cardUserNum,
                                  std::string &policyNo) const
{
    policyNo.clear();
    const TQuery q(m_shared, item, gradeNum, customerId, customerLevel, cardUserNum);
    if (!m_list)
        return q.Regular;
    return m_index ? Indexed(*m_list, *m_index, q, policyNo) : Walk(*m_list, q, policyNo);
}

// Builds a new lookup on every call, which fetches the list, time and card settings again. To
// price many items, keep one TSpecialPriceLookup and call Price on it.
double GetItemSpecialPrice(const model::TPosItem &item,
                           int cardTypeCode,
                           std::int64_t gradeNum,
                           const std::string &customerId,
                           const std::string &customerLevel,
                           int cardUserNum,
                           std::string &policyNo)
{
    return TSpecialPriceLookup(cardTypeCode).Price(item, gradeNum, customerId, customerLevel, cardUserNum, policyNo);
}

// The same query with the index turned off whatever the session says, so its result can be
// compared with that of the indexed path.
double GetItemSpecialPriceByWalk(const model::TPosItem &item,
                                 int cardTypeCode,
                                 std::int64_t gradeNum,
                                 const std::string &customerId,
                                 const std::string &customerLevel,
                                 int cardUserNum,
                                 std::string &policyNo)
{
    return TSpecialPriceLookup(cardTypeCode, false)
        .Price(item, gradeNum, customerId, customerLevel, cardUserNum, policyNo);
}

// Two separate grounds. A total limit above 0 is checked against the recorded use; with 0 no
// record is read. A members-only policy with a per-customer item limit, say 2, counts as exhausted
// without looking at any use, so it never sets a price here.
bool IsSpecialPriceExhausted(const model::TPolicyPromotion &p)
{
    return (p.PolicyPromotionTotalLimit > 0 &&
            CalcSession().Limited().IsPromotionLimitReached(p.PolicyPromotionNo, kLimitedSpecialPrice,
                                                            p.PolicyPromotionTotalLimit)) ||
           (p.PolicyPromotionCardOnly && p.PolicyPromotionCustomerItemLimit > 0.001);
}

// Tells whether any grade of the item has a running price. It tests no member, once-per-member or
// limit condition, so a true answer does not promise that a given order gets the price.
bool HasRunningSpecialPrice(int itemNum)
{
    const auto list = params::GetPromotionSpecialPrices();
    if (!list)
        return false;
    const TPolicyNow now = TPolicyNow::Take();
    const auto item = params::FindPosItemByNum(itemNum);
    const auto hit = [&](const model::TPolicyPromotion &p, bool rowKnown) {
        return RunningSpecialPriceHit(p, itemNum, item.get(), now, rowKnown);
    };
    const auto index = IndexOf(list);
    if (!index)
        return AnyPolicy(*list, nullptr, false, hit);
    // An item missing from the catalogue passes a null category, which leaves its detail rows and
    // the whole-store policies as candidates.
    auto cursor = index->CandidatesAnyGrade(itemNum, item ? &item->ItemCategoryCode.str() : nullptr);
    for (TSpecialPriceCandidate c; cursor.Next(c);)
        if (hit(*list->GetItems(c.Policy), c.Detail >= 0))
            return true;
    return false;
}

// Returns the number of the first fitting policy in list order, or an empty string when none fits.
std::string FindCardOnlySpecialPromotion(int itemNum, std::int64_t gradeNum, int cardTypeCode)
{
    const auto list = params::GetPromotionSpecialPrices();
    if (!list)
        return {};
    const TPolicyNow now = TPolicyNow::Take();
    const auto item = params::FindPosItemByNum(itemNum);
    const auto hit = [&](const model::TPolicyPromotion &p, bool rowKnown) {
        return CardOnlySpecialPriceHit(p, itemNum, gradeNum, cardTypeCode, item.get(), now, rowKnown);
    };
    if (const auto index = IndexOf(list)) {
        auto cursor = index->Candidates(itemNum, gradeNum, item ? &item->ItemCategoryCode.str() : nullptr);
        int tried = -1; // the rows of one policy follow each other: one test per policy
        for (TSpecialPriceCandidate c; cursor.Next(c);) {
            if (c.Policy == tried)
                continue;
            tried = c.Policy;
            const model::TPolicyPromotion &p = *list->GetItems(c.Policy);
            if (hit(p, c.Detail >= 0))
                return p.PolicyPromotionNo;
        }
        return {};
    }
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPolicyPromotion *p = list->GetItems(i);
        if (p && hit(*p, false))
            return p->PolicyPromotionNo;
    }
    return {};
}

// Works on the list it is given, not the cached one, and skips the member, policy category and
// limit tests of the price query. It returns 0 and not the regular price when nothing applies, so
// the caller has to treat 0 as no special price.
double GetPluSpecialPrice(const model::TPolicyPromotionArray *policies,
                          const model::TPosItem &item,
                          std::int64_t gradeNum)
{
    if (!policies)
        return 0;
    const TPolicyNow now = TPolicyNow::Take();
    const double regular = params::GetItemLevelPrice(item, 1, gradeNum);
    const bool allowed = params::IsItemDiscountAllowed(item, gradeNum);
    for (int i = 0; i < policies->Count(); ++i) {
        const model::TPolicyPromotion *p = policies->GetItems(i);
        if (!p || !Runs(*p, now))
            continue;
        if (p->PolicyPromotionAll || !p->PolicyPromotionItemCategory.empty()) {
            if (IsItemInPolicyItems(p->PeekExceptItemNums(), p->PosItemPolicyTemplateNos, item.ItemNum, gradeNum) ||
                !allowed)
                continue;
            if (!p->PolicyPromotionAll && !CommaListContains(p->PolicyPromotionItemCategory, item.ItemCategoryCode))
                continue;
            // The first fitting policy ends the search. As in PriceStoreWide, the minimum price is
            // the floor here, while the detail prices below have none.
            return std::max(regular * p->PolicyPromotionDiscount, params::GetItemLevelPrice(item, -1, gradeNum));
        }
        const auto *details = p->PeekPolicyPromotionDetailArray();
        for (int d = 0; details && d < details->Count(); ++d) {
            const auto *detail = details->GetItems(d);
            if (!DetailNames(detail, item.ItemNum, gradeNum))
                continue;
            if (HasDiscountRate(p->PolicyPromotionDiscount)) {
                if (!allowed)
                    continue;
                return regular * p->PolicyPromotionDiscount;
            }
            return detail->PolicyPromotionDetailSpecialPrice;
        }
    }
    return 0;
}

// The local `index` must live until AnyPolicy returns, because the positions point into it. The
// same holds for the two per-bill limit checks below.
bool IsEvenPriceItem(int itemNum)
{
    const auto list = params::GetQuantityPromotions();
    if (!list)
        return false;
    const TPolicyNow now = TPolicyNow::Take();
    const auto index = IndexOf(list);
    return AnyPolicy(*list, index ? index->PoliciesOfItem(itemNum) : nullptr, index != nullptr,
                     [&](const model::TPolicyPromotionQuantity &p, bool rowKnown) {
                         return EvenPriceHit(p, itemNum, now, rowKnown);
                     });
}

// Only tells that some running policy limits the item in some grade; GetSpecialPriceBillLimit
// gives the amount for one policy and grade.
bool HasSpecialPriceBillLimit(int itemNum)
{
    const auto list = params::GetPromotionSpecialPrices();
    if (!list)
        return false;
    const TPolicyNow now = TPolicyNow::Take();
    const auto index = IndexOf(list);
    return AnyPolicy(*list, index ? index->BillLimitPolicies(itemNum) : nullptr, index != nullptr,
                     [&](const model::TPolicyPromotion &p, bool rowKnown) {
                         return SpecialPriceBillLimitHit(p, itemNum, now, rowKnown);
                     });
}

// Does not test whether the policy is running, so it also answers for one that has ended since the
// line was priced. 0 means no limit or an unknown number.
double GetSpecialPriceBillLimit(int itemNum, const std::string &policyNo, std::int64_t gradeNum)
{
    return BillLimitOf(params::GetPromotionSpecialPrices(), policyNo, itemNum, gradeNum,
                       &model::TPolicyPromotion::PolicyPromotionNo,
                       &model::TPolicyPromotion::PeekPolicyPromotionDetailArray,
                       &model::TPolicyPromotionDetail::PolicyPromotionDetailBillLimit);
}

// As HasSpecialPriceBillLimit, but on the over-quantity list, where the policy type also counts.
bool HasQuantityBillLimit(int itemNum)
{
    const auto list = params::GetQuantityPromotions();
    if (!list)
        return false;
    const TPolicyNow now = TPolicyNow::Take();
    const auto index = IndexOf(list);
    return AnyPolicy(*list, index ? index->BillLimitPolicies(itemNum) : nullptr, index != nullptr,
                     [&](const model::TPolicyPromotionQuantity &p, bool rowKnown) {
                         return QuantityBillLimitHit(p, itemNum, now, rowKnown);
                     });
}

// Unlike HasQuantityBillLimit, this looks at neither the policy type nor the cancel mark of the
// row, so it can return a limit where that function says false.
double GetQuantityBillLimit(int itemNum, const std::string &policyNo, std::int64_t gradeNum)
{
    return BillLimitOf(params::GetQuantityPromotions(), policyNo, itemNum, gradeNum,
                       &model::TPolicyPromotionQuantity::PromotionQuantityNo,
                       &model::TPolicyPromotionQuantity::PeekPromotionQuantityDetailArray,
                       &model::TPolicyPromotionQuantityDetail::PromotionQuantityDetailBillLimit);
}

namespace {

//! Each sale line of the item (and grade; 0 any grade). In a long order most lines are of other
//! items: the item is tested before the dearer state.
template <typename F> void ForItemSaleLines(const model::TPosOrder &order, int itemNum, std::int64_t gradeNum, F f)
{
    // An order without a detail array has no lines, so the sums built on this come out as 0.
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    const int count = lines ? lines->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const model::TPosOrderDetail *line = lines->GetItems(i);
        if (line && line->ItemNum == itemNum && (gradeNum == 0 || line->ItemGradeNum == gradeNum) &&
            HasState(*line, linestate::kSale))
            f(*line);
    }
}

} // namespace

// QuantityPromoted is a part of Total, not an addition to it: lines of 3 and 2, the second with an
// over-quantity price, give a Total of 5 and a QuantityPromoted of 2.
TItemSaleAmounts SumItemSaleAmounts(const model::TPosOrder &order, int itemNum, std::int64_t gradeNum)
{
    TItemSaleAmounts sums;
    ForItemSaleLines(order, itemNum, gradeNum, [&sums](const model::TPosOrderDetail &line) {
        sums.Total += line.OrderDetailAmount;
        if (line.OrderDetailPolicyPromotionQuantityFlag)
            sums.QuantityPromoted += line.OrderDetailAmount;
    });
    return sums;
}

// `kind` chooses which sale lines count, and policyNo matters for kind 1 only, where an empty
// number accepts every policy. An unlisted kind, 3 for example, gives 0.
double SumItemAmountByPromotion(const model::TPosOrder &order,
                                int itemNum,
                                std::int64_t gradeNum,
                                int kind,
                                const std::string &policyNo)
{
    double sum = 0;
    ForItemSaleLines(order, itemNum, gradeNum, [&](const model::TPosOrderDetail &detail) {
            const model::TPosOrderDetail *line = &detail;
            const bool special = line->OrderDetailPolicyPromotionFlag;
            const bool quantity = line->OrderDetailPolicyPromotionQuantityFlag;
            const bool present = line->OrderDetailPolicyPresentFlag;
            const bool money = line->OrderDetailPolicyPromotionMoneyFlag;
            // None of the four promotion flags is set. Kinds 5, 6 and 7 start from such lines,
            // while a line with two flags counts under the kind of each.
            const bool plain = !special && !quantity && !present && !money;
            switch (kind) {
            case 0: sum += line->OrderDetailAmount; break;
            case 1:
                if (special && (policyNo.empty() || line->OrderDetailPolicyFid == policyNo))
                    sum += line->OrderDetailAmount;
                break;
            case 2:
                if (quantity)
                    sum += line->OrderDetailAmount;
                break;
            case 4:
                if (present)
                    sum += line->OrderDetailAmount;
                break;
            case 5:
                if (plain)
                    sum += line->OrderDetailAmount;
                break;
            case 6:
                // Narrower than kind 5: it also leaves out lines changed by hand, lines to which
                // policies may not be applied and lines with the present item flag.
                if (plain && !line->OrderDetailManualChanged && params::CanApplyPolicyToDetail(*line) &&
                    !line->OrderDetailPolicyPresentItemFlag)
                    sum += line->OrderDetailAmount;
                break;
            case 7:
                // Takes off the part given as a present: an amount of 5 with a present count of 1
                // adds 4.
                if (plain)
                    sum += line->OrderDetailAmount - line->OrderDetailPresentCount;
                break;
            default: break;
            }
    });
    return sum;
}

// Returns a pointer into the policy's own rows, or null when none fits, so it must not be used
// after the policy is gone.
const model::TPolicyPromotionQuantityDetail *
FindQuantityPolicyDetail(const model::TPolicyPromotionQuantity &policy, const model::TPosOrderDetail &line)
{
    const auto *details = policy.PeekPromotionQuantityDetailArray();
    if (!details)
        return nullptr;
    // A short list is walked; a long one (a range over a whole department) is looked up in
    // the index when the policy is one of the cached list's. Without the sessions (a record
    // read on its own) the rows are walked.
    if (details->Count() > kWalkedDetailRows && HasCalcSession() && params::HasSession()) {
        // The threshold is exclusive: 16 rows are still walked, 17 go to the index. With the index
        // switched off or no cached list, the walk below takes over.
        if (const auto index = IndexOf(params::GetQuantityPromotions())) {
            const int position = index->PositionOf(&policy);
            // Records are recognised by address, so a copy, or a policy from a list since
            // reloaded, gives -1 and falls through to the walk.
            if (position >= 0) {
                const int row = index->DetailOf(position, line.ItemNum, line.ItemGradeNum);
                // Once the policy is known to the index its answer is final: -1 means that no row
                // fits, and walking the rows would find nothing more.
                return row < 0 ? nullptr : details->GetItems(row);
            }
        }
    }
    for (int d = 0; d < details->Count(); ++d) {
        const auto *detail = details->GetItems(d);
        if (detail && !detail->PromotionQuantityDetailCancel && detail->ItemNum == line.ItemNum &&
            detail->ItemGradeNum == line.ItemGradeNum)
            return detail;
    }
    return nullptr;
}

} // namespace calc
