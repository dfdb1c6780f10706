/*
 * Loads the special-price promotions through the session's cache and answers questions about that
 * one shared, read-only list. The order is settled while loading, so code that takes the first
 * match, such as FindPolicySpecialPriceText, depends on it. HasCustomerOnlyPromotion keeps its
 * answer tied to the list it was computed from. The comparison functions at the end are three-way
 * and put larger values first.
 */
#include "params/promotions/PromotionLists.h"

#include "core/Format.h"
#include "core/TDateTime.h"
#include "model/settings.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include <algorithm>
#include <mutex>
#include <numeric>
#include <vector>

namespace params {
namespace {

// The value of PolicyPromotionEffectiveOrder that asks for sorting; with any other value the
// service's order stays.
constexpr int kEffectiveOrderBySequence = 2;

// Three-way comparison with the larger value first: (5, 3) gives -1, (3, 5) gives 1. It needs only
// operator> of the type, and values of which neither is greater count as equal.
template <class T>
int Descending(const T &a, const T &b)
{
    if (a > b)
        return -1;
    if (b > a)
        return 1;
    return 0;
}

// The records of the service's list in the effective order, in a new list.
std::unique_ptr<model::TPolicyPromotionArray>
BySequenceThenAudit(std::unique_ptr<model::TPolicyPromotionArray> loaded)
{
    // Ownership moves out of the loaded list into this vector and then into the new list; the
    // emptied source is destroyed on return.
    std::vector<std::unique_ptr<model::TPolicyPromotion>> records;
    records.reserve(static_cast<std::size_t>(loaded->Count()));
    for (int i = 0; i < loaded->Count(); ++i)
        records.push_back(loaded->ReleaseItem(i));
    // Stable: promotions equal in both keys keep the service's order.
    std::stable_sort(records.begin(), records.end(), [](const auto &a, const auto &b) {
        // Empty records go last. Two empty ones compare as equal, which keeps this a valid strict
        // ordering and keeps the lines below from dereferencing null.
        if (!a || !b)
            return a && !b;
        // The higher sequence comes first: 3 before 1. Only at equal sequences does the later
        // audit time win.
        if (a->PolicyPromotionSequence != b->PolicyPromotionSequence)
            return a->PolicyPromotionSequence > b->PolicyPromotionSequence;
        return a->PolicyPromotionAuditTime > b->PolicyPromotionAuditTime;
    });
    auto sorted = std::make_unique<model::TPolicyPromotionArray>();
    for (auto &record : records)
        sorted->Add(std::move(record));
    return sorted;
}

bool AppliesToBranch(const model::TPolicyPromotion &p, int branchNum)
{
    // A missing or empty branch list means no restriction, so the promotion applies everywhere.
    const model::TAppliedBranchArray *branches = p.PeekAppliedBranchArray();
    if (!branches || branches->Count() == 0)
        return true;
    for (int i = 0; i < branches->Count(); ++i) {
        const model::TAppliedBranch *b = branches->GetItems(i);
        if (b && b->AppliedBranchNum == branchNum)
            return true;
    }
    return false;
}

// The first detail of the item, or null. The pointer belongs to the promotion, so the caller must
// keep the promotion's list alive while using it.
const model::TPolicyPromotionDetail *DetailOfItem(const model::TPolicyPromotion &p, int itemNum)
{
    const model::TPolicyPromotionDetailArray *details = p.PeekPolicyPromotionDetailArray();
    if (!details)
        return nullptr;
    for (int i = 0; i < details->Count(); ++i) {
        const model::TPolicyPromotionDetail *d = details->GetItems(i);
        if (d && d->ItemNum == itemNum)
            return d;
    }
    return nullptr;
}

// The answer of HasCustomerOnlyPromotion, and the cached list it was found in: a list loaded
// anew (after a download removed the entry) is asked again.
struct CustomerOnlyMemo
{
    std::mutex lock;
    // Weak, so the memo does not keep a dropped list's records alive. It also cannot mistake a new
    // list at a reused address for the old one, as a raw pointer could.
    std::weak_ptr<const model::TPolicyPromotionArray> list;
    bool answer = false;
};

CustomerOnlyMemo &Memo()
{
    // One instance per process, created on first use; its fields are to be touched only while
    // holding its lock.
    static CustomerOnlyMemo memo;
    return memo;
}

// An action without parameters counts as 0, so the comparisons below need no null check and sort
// it after positive amounts.
double ActionMoney(const model::TMarketAction &a)
{
    const model::TPosActionParam *p = a.PeekPosActionParam();
    return p ? p->ActionMoney : 0.0;
}

int CardInput(const model::TMarketAction &a)
{
    const model::TPosActionParam *p = a.PeekPosActionParam();
    return p ? p->CardInput : 0;
}

} // namespace

std::shared_ptr<const model::TPolicyPromotionArray> GetPromotionSpecialPrices()
{
    // Asked for every line priced: the entry is remembered rather than looked up by name.
    static cache::TKeyMemo memo{cachekey::PromotionSpecialPrices};
    ISessionState &session = Session();
    return cache::GetList<model::TPolicyPromotionArray>(
        session.Cache(), memo, [&] {
            // Runs as the cache's loader; sorting here, before the list is shared as const, means
            // readers never have to reorder it.
            auto loaded = session.Sources().PolicyPromotionService()->FindValidPolicy(
                session.BookCode(), session.BranchNum());
            // The null test has to come first, because the sort dereferences the list.
            if (loaded &&
                GetPosSaleParam()->PolicyPromotionEffectiveOrder == kEffectiveOrderBySequence)
                loaded = BySequenceThenAudit(std::move(loaded));
            return loaded;
        });
}

SharedList<model::TPolicyPromotion> GetTotalLimitedPromotions()
{
    // A limit of 0 means the promotion has no total limit and is left out.
    return ShareItemsIf(GetPromotionSpecialPrices(), [](const model::TPolicyPromotion &p) {
        return p.PolicyPromotionTotalLimit != 0;
    });
}

SharedList<model::TPolicyPromotionMoney>
GetLimitedMoneyPromotions(const std::shared_ptr<const model::TPolicyPromotionMoneyArray> &rewards)
{
    // Either limit is enough: a total of 0 with a branch limit of 5 is kept.
    return ShareItemsIf(rewards, [](const model::TPolicyPromotionMoney &p) {
        return p.PromotionMoneyTotalLimit != 0 || p.PromotionMoneyBranchLimit != 0;
    });
}

// Compares the whole text exactly, so any other category, an empty one included, counts as retail.
bool IsNonRetailSpecialPriceCategory(std::string_view category)
{
    return category == "批发促销特价" || category == "配送超量特价" || category == "采购促销特价";
}

std::string FindPolicySpecialPriceText(int itemNum, int branchNum)
{
    auto list = GetPromotionSpecialPrices();
    if (!list)
        return {};
    // The first match in list order supplies the text, so the effective order decides between two
    // promotions on the same item. One without the item is passed over and the search goes on.
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPolicyPromotion *p = list->GetItems(i);
        if (!p || !AppliesToBranch(*p, branchNum) ||
            IsNonRetailSpecialPriceCategory(p->PolicyPromotionCategory))
            continue;
        // The price is printed with two decimals, 6.3 as [6.30]; the dates are only printed, not
        // compared with the clock.
        if (const model::TPolicyPromotionDetail *d = DetailOfItem(*p, itemNum))
            return core::Format("促销特价[%.2f]起始日期[%s-%s]",
                                d->PolicyPromotionDetailSpecialPrice,
                                core::FormatDateTime("yyyy-mm-dd", p->PolicyPromotionDateFrom),
                                core::FormatDateTime("yyyy-mm-dd", p->PolicyPromotionDateTo));
    }
    return {};
}

bool HasCustomerOnlyPromotion()
{
    auto list = GetPromotionSpecialPrices();
    if (!list)
        return false;
    CustomerOnlyMemo &memo = Memo();
    // Held during the scan too, so callers arriving together wait for one result instead of each
    // walking the list.
    std::lock_guard<std::mutex> guard(memo.lock);
    // An expired memo locks to null, which cannot equal the list, already known to be non-null
    // here.
    if (memo.list.lock() == list)
        return memo.answer;
    bool answer = false;
    // Stops at the first customer-only promotion through the !answer condition.
    for (int i = 0; i < list->Count() && !answer; ++i) {
        const model::TPolicyPromotion *p = list->GetItems(i);
        answer = p && p->PolicyPromotionCustomerOnly;
    }
    // List and answer change together under the lock; storing one without the other would pair an
    // answer with the wrong list.
    memo.list = list;
    memo.answer = answer;
    return answer;
}

int CompareActionMoneyDesc(const model::TMarketAction &a, const model::TMarketAction &b)
{
    return Descending(ActionMoney(a), ActionMoney(b));
}

int CompareCardInputThenMoneyDesc(const model::TMarketAction &a, const model::TMarketAction &b)
{
    // A non-zero result decides at once; money matters only between equal card inputs. Card input
    // 1 with money 5 goes before card input 0 with money 9.
    if (const int byCard = Descending(CardInput(a), CardInput(b)))
        return byCard;
    return Descending(ActionMoney(a), ActionMoney(b));
}

int CompareCardInputAmountAuditDesc(const model::TMarketAction &a, const model::TMarketAction &b)
{
    if (const int byCard = Descending(CardInput(a), CardInput(b)))
        return byCard;
    // Reached only at equal card input: the higher minimum amount goes first, and the later audit
    // time breaks the remaining ties.
    if (const int byAmount = Descending(a.AmountMin, b.AmountMin))
        return byAmount;
    return Descending(a.ActionAuditTime, b.ActionAuditTime);
}

int CompareActionDetailGradeDesc(const model::TMarketActionDetail &a,
                                 const model::TMarketActionDetail &b)
{
    return Descending(a.MarketActionDetailGrade, b.MarketActionDetailGrade);
}

int CompareUnitRateDesc(const TItemUnitRate &a, const TItemUnitRate &b)
{
    // Larger rates first: 12 goes before 1.
    return Descending(a.Rate, b.Rate);
}

} // namespace params
