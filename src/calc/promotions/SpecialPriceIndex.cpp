#include "calc/promotions/SpecialPriceIndex.h"

#include "calc/promotions/Applicability.h"

namespace calc {

TSpecialPriceIndex::TSpecialPriceIndex(const model::TPolicyPromotionArray &list)
{
    m_isWide.assign(static_cast<std::size_t>(list.Count()), false);
    for (int p = 0; p < list.Count(); ++p) {
        const model::TPolicyPromotion *policy = list.GetItems(p);
        if (!policy)
            continue;
        if (policy->PolicyPromotionAll || !policy->PolicyPromotionItemCategory.empty()) {
            TWide wide{p, policy->PolicyPromotionAll, {}};
            if (!wide.All) {
                std::string_view text = policy->PolicyPromotionItemCategory;
                std::size_t start = 0;
                while (start <= text.size()) {
                    std::size_t comma = text.find(',', start);
                    if (comma == std::string_view::npos)
                        comma = text.size();
                    wide.Categories.emplace(text.substr(start, comma - start));
                    start = comma + 1;
                }
            }
            m_wide.push_back(std::move(wide));
            m_isWide[static_cast<std::size_t>(p)] = true;
            continue;
        }
        const model::TPolicyPromotionDetailArray *details = policy->PeekPolicyPromotionDetailArray();
        if (!details)
            continue;
        for (int d = 0; d < details->Count(); ++d) {
            const model::TPolicyPromotionDetail *detail = details->GetItems(d);
            if (detail && !detail->PolicyPromotionDetailCancel)
                m_details[Key(detail->ItemNum, detail->ItemGradeNum)].push_back({p, d});
        }
    }
}

bool TSpecialPriceIndex::IsStoreWide(int policy) const
{
    return policy >= 0 && static_cast<std::size_t>(policy) < m_isWide.size() &&
           m_isWide[static_cast<std::size_t>(policy)];
}

bool TSpecialPriceIndex::WideMatches(const TWide &wide, const std::string &category) const
{
    return wide.All || wide.Categories.count(category) != 0;
}

TSpecialPriceIndex::TCursor
TSpecialPriceIndex::Candidates(int itemNum, std::int64_t gradeNum, const std::string &category) const
{
    TCursor cursor;
    cursor.m_index = this;
    cursor.m_category = category;
    const auto it = m_details.find(Key(itemNum, gradeNum));
    if (it != m_details.end())
        cursor.m_details = &it->second;
    return cursor;
}

bool TSpecialPriceIndex::TCursor::Next(TSpecialPriceCandidate &candidate)
{
    // The next whole-store or category policy that covers the category.
    while (m_wide < m_index->m_wide.size() &&
           !m_index->WideMatches(m_index->m_wide[m_wide], m_category))
        ++m_wide;
    const bool haveWide = m_wide < m_index->m_wide.size();
    const bool haveDetail = m_details && m_detail < m_details->size();
    if (!haveWide && !haveDetail)
        return false;
    if (haveDetail && (!haveWide || (*m_details)[m_detail].Policy < m_index->m_wide[m_wide].Policy)) {
        candidate = (*m_details)[m_detail++];
        return true;
    }
    candidate = {m_index->m_wide[m_wide++].Policy, -1};
    return true;
}

std::shared_ptr<const TSpecialPriceIndex>
TSpecialPriceIndexMemo::IndexOf(const std::shared_ptr<const model::TPolicyPromotionArray> &list)
{
    if (!list)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_index && m_address == list.get() && !m_list.expired())
        return m_index;
    m_index = std::make_shared<const TSpecialPriceIndex>(*list);
    m_list = list;
    m_address = list.get();
    ++m_builds;
    return m_index;
}

} // namespace calc
