/*
 * Turns each cached promotion list into a map from an item and grade key to positions in that
 * list, so a line's candidates come from one hash lookup instead of a walk over every promotion
 * and its details. The constructors do all the work in one pass and CandidatesFor only reads. The
 * functions at the end hand out the index kept for a list object, or null when indexing is
 * switched off, so callers must be able to search without one. A position has meaning only
 * together with the list the index was built from.
 */
#include "calc/promotions/PromotionIndexes.h"

#include "calc/CalcSession.h"
#include "calc/promotions/QuantityPrices.h"
#include "calc/promotions/SpecialPriceIndex.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace calc {

namespace {

// The bar keeps number pairs apart: item 12 with grade 3 gives "12|3", item 1 with grade 23 gives
// "1|23". Grade 0 is written out too, unlike in ItemGradeKey, so the two kinds of key cannot be
// mixed.
std::string KeyOf(int itemNum, std::int64_t gradeNum)
{
    return std::to_string(itemNum) + "|" + std::to_string(gradeNum);
}

// CandidatesFor returns this by reference for an unknown key, so it has to outlive the call.
const std::vector<int> kNone;

// Looking at the last entry is enough because the constructors walk their lists upwards: two
// details of one item in the promotion at position 4 leave a single 4.
void AddOnce(std::vector<int> &positions, int position)
{
    if (positions.empty() || positions.back() != position)
        positions.push_back(position);
}

// The lists live in the named cache, which the calculation session does not own; the memos
// follow the list objects and rebuild when the cache holds a new one.
TListIndexMemo<model::TPolicyPackageArray, TPackageIndex> g_packageIndexes;
TListIndexMemo<model::TPolicyPromotionQuantityArray, TRangeEvenIndex> g_rangeEvenIndexes;
TListIndexMemo<model::TPolicyPresentArray, TPresentBuyIndex> g_presentBuyIndexes;

} // namespace

TPackageIndex::TPackageIndex(const model::TPolicyPackageArray &list)
{
    std::set<std::string> seen;
    std::vector<int> items;
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPolicyPackage *p = list.GetItems(i);
        if (!p || !seen.insert(p->PolicyPackageNo).second)
            continue;
        // A package of another scope is kept for all items, and its details are not read.
        if (p->PolicyPackageAssignedType != "ITEM") {
            m_others.push_back(i);
            continue;
        }
        const model::TPolicyPackageDetailArray *details = p->PeekPolicyPackageDetails();
        for (int d = 0; details && d < details->Count(); ++d)
            if (const model::TPolicyPackageDetail *detail = details->GetItems(d); detail && !detail->PolicyPackageDetailCancle)
                AddOnce(m_byItem[KeyOf(detail->ItemNum, detail->ItemGradeNum)], i);
    }
    // Each item's candidates with the other scopes merged in, in list order.
    for (auto &[key, positions] : m_byItem) {
        // Both inputs are ascending and share no position, as a package goes either to its items
        // or to the others. So {1, 4} and {2} merge to {1, 2, 4}, and the first applicable package
        // stays first.
        std::vector<int> merged;
        std::merge(positions.begin(), positions.end(), m_others.begin(), m_others.end(), std::back_inserter(merged));
        positions = std::move(merged);
    }
}

const std::vector<int> &TPackageIndex::CandidatesFor(int itemNum, std::int64_t gradeNum) const
{
    const auto it = m_byItem.find(KeyOf(itemNum, gradeNum));
    // An item that no package names can still fall under the other scopes, so the fallback is that
    // list and not an empty one.
    return it == m_byItem.end() ? m_others : it->second;
}

TRangeEvenIndex::TRangeEvenIndex(const model::TPolicyPromotionQuantityArray &list)
{
    std::set<std::string> seen;
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPolicyPromotionQuantity *p = list.GetItems(i);
        // The type is tested before the number is recorded, so a record of another type does not
        // use up its number.
        if (!p || p->PromotionQuantityType != quantitytype::kRangeEven || !seen.insert(p->PromotionQuantityNo).second)
            continue;
        const model::TPolicyPromotionQuantityDetailArray *details = p->PeekPromotionQuantityDetailArray();
        for (int d = 0; details && d < details->Count(); ++d)
            if (const auto *detail = details->GetItems(d); detail && !detail->PromotionQuantityDetailCancel)
                AddOnce(m_byKey[KeyOf(detail->ItemNum, detail->ItemGradeNum)], i);
    }
}

const std::vector<int> &TRangeEvenIndex::CandidatesFor(int itemNum, std::int64_t gradeNum) const
{
    const auto it = m_byKey.find(KeyOf(itemNum, gradeNum));
    return it == m_byKey.end() ? kNone : it->second;
}

TPresentBuyIndex::TPresentBuyIndex(const model::TPolicyPresentArray &list)
{
    std::set<std::string> seen;
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPolicyPresent *p = list.GetItems(i);
        if (!p || !seen.insert(p->PolicyPresentNo).second)
            continue;
        const model::TPolicyPresentBuyDetailArray *buys = p->PeekPolicyPresentBuyDetailArray();
        for (int b = 0; buys && b < buys->Count(); ++b)
            if (const auto *buy = buys->GetItems(b); buy && !buy->BuyDetailCancel)
                AddOnce(m_byKey[KeyOf(buy->ItemNum, buy->ItemGradeNum)], i);
    }
}

const std::vector<int> &TPresentBuyIndex::CandidatesFor(int itemNum, std::int64_t gradeNum) const
{
    const auto it = m_byKey.find(KeyOf(itemNum, gradeNum));
    return it == m_byKey.end() ? kNone : it->second;
}

std::shared_ptr<const TPresentBuyIndex> PresentBuyIndexOf(const std::shared_ptr<const model::TPolicyPresentArray> &list)
{
    if (!CalcSession().UsePromotionIndexes)
        return nullptr;
    return g_presentBuyIndexes.IndexOf(list);
}

std::shared_ptr<const TPackageIndex> PackageIndexOf(const std::shared_ptr<const model::TPolicyPackageArray> &list)
{
    if (!CalcSession().UsePromotionIndexes)
        return nullptr;
    return g_packageIndexes.IndexOf(list);
}

std::shared_ptr<const TRangeEvenIndex>
RangeEvenIndexOf(const std::shared_ptr<const model::TPolicyPromotionQuantityArray> &list)
{
    if (!CalcSession().UsePromotionIndexes)
        return nullptr;
    return g_rangeEvenIndexes.IndexOf(list);
}

} // namespace calc
