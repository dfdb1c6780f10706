/*
 * Narrows a promotion list to the positions worth checking for one item and grade, so that a
 * lookup need not scan the whole list. Candidates calls Prepare, which rebuilds the index only
 * when handed a different list object; Build then sorts retail promotions into general ones and
 * ones listed by item. Positions stay in ascending list order throughout.
 */
#include "sale/SpecialPriceIndex.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace sale {

namespace {

// Works by exclusion: a category other than these three counts as retail.
bool IsRetailSpecialPrice(const model::TPolicyPromotion &policy)
{
    const std::string &category = policy.PolicyPromotionCategory;
    return category != "批发促销特价" && category != "配送超量特价" && category != "采购促销特价";
}

} // namespace

const std::vector<int> &
TSpecialPriceIndex::Candidates(const std::shared_ptr<const model::TPolicyPromotionArray> &list,
                               int itemNum,
                               std::int64_t grade)
{
    Prepare(list);
    const auto listed = m_byItem.find(TItemKey{itemNum, grade});
    // An item's own entry already includes the general positions. The reference points into the
    // index and lasts only until a different list is prepared.
    return listed == m_byItem.end() ? m_general : listed->second;
}

void TSpecialPriceIndex::Prepare(const std::shared_ptr<const model::TPolicyPromotionArray> &list)
{
    // Compares the pointer, not the contents, so a list edited in place would keep its old index.
    if (list == m_list)
        return;
    m_list = list;
    Build();
}

void TSpecialPriceIndex::Build()
{
    m_general.clear();
    m_byItem.clear();
    for (int i = 0; m_list && i < m_list->Count(); ++i) {
        const model::TPolicyPromotion &policy = *m_list->GetItems(i);
        if (!IsRetailSpecialPrice(policy))
            continue;
        // Details of such a promotion are not read, which keeps a position from landing in both
        // lists and appearing twice after the merge.
        if (policy.PolicyPromotionAll || !policy.PolicyPromotionItemCategory.empty()) {
            m_general.push_back(i);
            continue;
        }
        const model::TPolicyPromotionDetailArray *details = policy.PeekPolicyPromotionDetailArray();
        for (int d = 0; details && d < details->Count(); ++d) {
            const model::TPolicyPromotionDetail &detail = *details->GetItems(d);
            if (detail.PolicyPromotionDetailCancel)
                continue;
            std::vector<int> &positions = m_byItem[TItemKey{detail.ItemNum, detail.ItemGradeNum}];
            // A promotion listing the item twice is read once.
            if (positions.empty() || positions.back() != i)
                positions.push_back(i);
        }
    }
    // Merged once here rather than on every line that meets the item.
    if (m_general.empty())
        return;
    // Both inputs are ascending because the scan runs by rising i, as std::merge requires: general
    // {0, 3} and item {1, 4} give {0, 1, 3, 4}.
    for (auto &entry : m_byItem) {
        std::vector<int> &positions = entry.second;
        std::vector<int> merged;
        merged.reserve(m_general.size() + positions.size());
        std::merge(m_general.begin(), m_general.end(), positions.begin(), positions.end(), std::back_inserter(merged));
        positions = std::move(merged);
    }
}

} // namespace sale
