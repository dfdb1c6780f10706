/*
 * The constructor walks one list of point policies and sorts their positions into per-item
 * details, whole-item or category policies, and member point days, and also gathers the times of
 * day they mention. Candidates then gives a cursor for an item, whose Next merges the detail and
 * wide positions so that the caller meets them in list order. The results are positions, so they
 * only mean something for the list the index was built from, and a cursor points into the index
 * and must not outlive it.
 */
#include "calc/points/PointPolicyIndex.h"

#include "core/TDateTime.h"

#include <algorithm>

namespace calc {

namespace {

// Parts are not trimmed, and an empty list still gives one empty part.
template <class F>
void ForEachListPart(std::string_view list, F &&f)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos)
            comma = list.size();
        f(list.substr(start, comma - start));
        start = comma + 1;
    }
}

} // namespace

TPointPolicyIndex::TPointPolicyIndex(const model::TPointPolicyArray &list)
{
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPointPolicy &policy = *list[i];
        // Gathered before the skips below, so the times of stored-value policies count in
        // TimePlace too.
        for (core::TDateTime t : {policy.PointPolicyTimeFrom, policy.PointPolicyTimeTo, policy.PointPolicyDateFrom,
                                  policy.PointPolicyDateTo, policy.PointPolicyRepeatEnd})
            m_times.push_back(core::TimeOf(t).Value());
        if (policy.PointPolicyType == pointpolicy::kMemberDay)
            m_memberDays.push_back(i);
        if (policy.PointPolicyType == pointpolicy::kStoredValue)
            continue;
        if (policy.PointPolicyAllItem) {
            m_wide.push_back({i, false});
            continue;
        }
        // A category list wins over the details, which are then not read.
        if (!policy.PointPolicyItemCategory.empty()) {
            m_wide.push_back({i, true});
            auto &codes = m_categories[i];
            ForEachListPart(policy.PointPolicyItemCategory,
                            [&](std::string_view code) { codes.emplace(code); });
            continue;
        }
        const model::TPointPolicyDetailArray *details = policy.PeekPointPolicyDetails();
        if (!details)
            continue;
        for (int d = 0; d < details->Count(); ++d) {
            std::vector<int> &positions = m_details[(*details)[d]->ItemNum];
            // Positions only grow, so looking at the last one is enough to keep an item named
            // twice by one policy from being entered twice.
            if (positions.empty() || positions.back() != i)
                positions.push_back(i);
        }
    }
    std::sort(m_times.begin(), m_times.end());
    m_times.erase(std::unique(m_times.begin(), m_times.end()), m_times.end());
}

std::pair<int, int> TPointPolicyIndex::TimePlace(double timeOfDay) const
{
    // With times 0.25 and 0.5, the time 0.3 gives {1, 1}, 0.5 gives {1, 2} and 0.6 gives {2, 2},
    // so standing exactly on a boundary is a place of its own.
    const auto below = std::lower_bound(m_times.begin(), m_times.end(), timeOfDay);
    const auto upTo = std::upper_bound(below, m_times.end(), timeOfDay);
    return {static_cast<int>(below - m_times.begin()), static_cast<int>(upTo - m_times.begin())};
}

TPointPolicyIndex::TCursor TPointPolicyIndex::Candidates(int itemNum) const
{
    TCursor cursor;
    cursor.m_index = this;
    if (const auto it = m_details.find(itemNum); it != m_details.end())
        cursor.m_details = &it->second;
    return cursor;
}

bool TPointPolicyIndex::TCursor::Next(TCandidate &candidate)
{
    const bool haveDetail = m_details && m_detail < m_details->size();
    const bool haveWide = m_wide < m_index->m_wide.size();
    if (!haveDetail && !haveWide)
        return false;
    // Details {1, 4} and wide {2} come out as 1, 2, 4. The constructor puts a policy in one of the
    // two lists at most, so equal positions do not arise.
    if (haveDetail && (!haveWide || (*m_details)[m_detail] < m_index->m_wide[m_wide].Policy)) {
        candidate = {(*m_details)[m_detail++], false};
        return true;
    }
    const TWide &wide = m_index->m_wide[m_wide++];
    candidate = {wide.Policy, wide.ByCategory};
    return true;
}

bool TPointPolicyIndex::CategoryListHolds(int policy, const std::string &code) const
{
    const auto it = m_categories.find(policy);
    return it != m_categories.end() && it->second.count(code) != 0;
}

} // namespace calc
