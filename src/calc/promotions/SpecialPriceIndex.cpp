/*
 * Builds look-up tables over a promotion list once, so that pricing a line need not scan every
 * policy. Everything is stored as positions in that list, in ascending order, and the look-ups
 * rely on this order to keep the list's own precedence. The special-price index keeps store-wide
 * and category policies apart from those with item rows, and a cursor merges the two on demand.
 * The quantity index has item rows only and finds a policy's row by binary search. Positions mean
 * something only for the list the index was built from.
 */
#include "calc/promotions/SpecialPriceIndex.h"

#include <algorithm>
#include <string_view>

namespace calc {

namespace {

// A per-bill limit at or below this counts as no limit.
constexpr double kBillLimitFloor = 0.0001;

// Comparing with the last entry is enough because policies are added in ascending position: a
// policy 3 that lists the item twice still gives a single 3. Adding out of order would let
// duplicates in.
void AddUnique(std::vector<int> &positions, int policy)
{
    if (positions.empty() || positions.back() != policy)
        positions.push_back(policy);
}

const std::vector<int> *FindPositions(const TPoliciesOfItem &map, int itemNum)
{
    const auto it = map.find(itemNum);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

// The first row with a real limit wins for an item and grade; later rows do not overwrite it, and
// rows without a limit leave the place open.
void TBillLimitsByNumber::AddRow(int itemNum, std::int64_t gradeNum, double limit)
{
    if (m_current && limit > kBillLimitFloor)
        m_current->try_emplace(TItemGrade{itemNum, gradeNum}, limit);
}

// Returns 0 both for an unknown policy number and for an item without a limit, so 0 means
// unlimited.
double TBillLimitsByNumber::Limit(const std::string &number, int itemNum, std::int64_t gradeNum) const
{
    const auto policy = m_byNumber.find(number);
    if (policy == m_byNumber.end())
        return 0;
    const auto row = policy->second.find(TItemGrade{itemNum, gradeNum});
    return row == policy->second.end() ? 0 : row->second;
}

// Each policy passes through two steps: its limits are collected first, then it is filed either as
// wide or by its item rows. A policy never lands in both, so the cursor cannot meet it twice by
// different routes. Null policies keep their position but add nothing.
TSpecialPriceIndex::TSpecialPriceIndex(const model::TPolicyPromotionArray &list)
{
    m_isWide.assign(static_cast<std::size_t>(list.Count()), false);
    for (int p = 0; p < list.Count(); ++p) {
        const model::TPolicyPromotion *policy = list.GetItems(p);
        if (!policy)
            continue;
        const model::TPolicyPromotionDetailArray *details = policy->PeekPolicyPromotionDetailArray();
        // Per-bill limits are read from every policy's rows, whole-store ones too.
        const bool firstOfNumber = !m_billLimits.IsKnown(policy->PolicyPromotionNo);
        // When several policies share a number, only the first one supplies the limits looked up
        // by that number.
        if (firstOfNumber)
            m_billLimits.AddPolicy(policy->PolicyPromotionNo);
        for (int d = 0; details && d < details->Count(); ++d) {
            const model::TPolicyPromotionDetail *detail = details->GetItems(d);
            if (!detail)
                continue;
            // Cancelled rows are included here; they are dropped only when the item rows are filed
            // below.
            if (firstOfNumber)
                m_billLimits.AddRow(detail->ItemNum, detail->ItemGradeNum, detail->PolicyPromotionDetailBillLimit);
            if (detail->PolicyPromotionDetailBillLimit > kBillLimitFloor)
                AddUnique(m_billLimitPolicies[detail->ItemNum], p);
        }
        if (policy->PolicyPromotionAll || !policy->PolicyPromotionItemCategory.empty()) {
            TWide wide{p, policy->PolicyPromotionAll, {}};
            if (!wide.All) {
                std::string_view text = policy->PolicyPromotionItemCategory;
                std::size_t start = 0;
                // Splits at commas without trimming: "12,15" gives "12" and "15", then start
                // becomes 6, past the length of 5, and the loop ends. A trailing comma adds an
                // empty category, which matches an item whose known category is empty.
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
        for (int d = 0; details && d < details->Count(); ++d) {
            const model::TPolicyPromotionDetail *detail = details->GetItems(d);
            if (!detail || detail->PolicyPromotionDetailCancel)
                continue;
            // Several rows of one policy for the same item and grade are all kept, in row order,
            // so a cursor can offer that policy more than once.
            m_details[TItemGrade{detail->ItemNum, detail->ItemGradeNum}].push_back({p, d});
            auto &anyGrade = m_anyGrade[detail->ItemNum];
            // Across grades only the policy's first uncancelled row for the item is kept.
            if (anyGrade.empty() || anyGrade.back().Policy != p)
                anyGrade.push_back({p, d});
        }
    }
}

bool TSpecialPriceIndex::IsStoreWide(int policy) const
{
    return policy >= 0 && static_cast<std::size_t>(policy) < m_isWide.size() &&
           m_isWide[static_cast<std::size_t>(policy)];
}

const std::vector<int> *TSpecialPriceIndex::BillLimitPolicies(int itemNum) const
{
    return FindPositions(m_billLimitPolicies, itemNum);
}

// With an unknown category only whole-store policies match; unknown is not the same as an empty
// category.
bool TSpecialPriceIndex::WideMatches(const TWide &wide, bool categoryKnown, const std::string &category) const
{
    return wide.All || (categoryKnown && wide.Categories.count(category) != 0);
}

TSpecialPriceIndex::TCursor
TSpecialPriceIndex::Candidates(int itemNum, std::int64_t gradeNum, const std::string &category) const
{
    return Candidates(itemNum, gradeNum, &category);
}

// A null category means unknown. The cursor copies the category but points into the index, so the
// index must outlive it.
TSpecialPriceIndex::TCursor
TSpecialPriceIndex::Candidates(int itemNum, std::int64_t gradeNum, const std::string *category) const
{
    TCursor cursor;
    cursor.m_index = this;
    cursor.m_categoryKnown = category != nullptr;
    if (category)
        cursor.m_category = *category;
    const auto it = m_details.find(TItemGrade{itemNum, gradeNum});
    if (it != m_details.end())
        cursor.m_details = &it->second;
    return cursor;
}

TSpecialPriceIndex::TCursor TSpecialPriceIndex::CandidatesAnyGrade(int itemNum, const std::string *category) const
{
    TCursor cursor;
    cursor.m_index = this;
    cursor.m_categoryKnown = category != nullptr;
    if (category)
        cursor.m_category = *category;
    const auto it = m_anyGrade.find(itemNum);
    if (it != m_anyGrade.end())
        cursor.m_details = &it->second;
    return cursor;
}

// Merges two ascending lists by policy position. With item rows at policies 2 and 5 and a matching
// wide policy at 3, successive calls give 2, 3 and 5. A detail of -1 marks a wide policy, which
// has no row to read a price from. False means both lists are used up, and the candidate is then
// left untouched.
bool TSpecialPriceIndex::TCursor::Next(TSpecialPriceCandidate &candidate)
{
    // The next whole-store or category policy that covers the category.
    while (m_wide < m_index->m_wide.size() &&
           !m_index->WideMatches(m_index->m_wide[m_wide], m_categoryKnown, m_category))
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

// Limits by number take cancelled rows too, while the item tables below take only uncancelled
// ones.
TQuantityPriceIndex::TQuantityPriceIndex(const model::TPolicyPromotionQuantityArray &list)
{
    for (int p = 0; p < list.Count(); ++p) {
        const model::TPolicyPromotionQuantity *policy = list.GetItems(p);
        if (!policy)
            continue;
        // Keyed by address, so only policy objects of this very list are found later; an equal
        // copy from another list is not.
        m_positions.emplace(policy, p);
        const bool firstOfNumber = !m_billLimits.IsKnown(policy->PromotionQuantityNo);
        if (firstOfNumber)
            m_billLimits.AddPolicy(policy->PromotionQuantityNo);
        const model::TPolicyPromotionQuantityDetailArray *details = policy->PeekPromotionQuantityDetailArray();
        for (int d = 0; details && d < details->Count(); ++d) {
            const model::TPolicyPromotionQuantityDetail *detail = details->GetItems(d);
            if (!detail)
                continue;
            if (firstOfNumber)
                m_billLimits.AddRow(detail->ItemNum, detail->ItemGradeNum, detail->PromotionQuantityDetailBillLimit);
            if (detail->PromotionQuantityDetailCancel)
                continue;
            m_details[TItemGrade{detail->ItemNum, detail->ItemGradeNum}].push_back({p, d});
            AddUnique(m_policiesOfItem[detail->ItemNum], p);
            if (detail->PromotionQuantityDetailBillLimit > kBillLimitFloor)
                AddUnique(m_billLimitPolicies[detail->ItemNum], p);
        }
    }
}

int TQuantityPriceIndex::PositionOf(const model::TPolicyPromotionQuantity *policy) const
{
    const auto it = m_positions.find(policy);
    return it == m_positions.end() ? -1 : it->second;
}

// The binary search needs the rows sorted by policy, which the constructor guarantees by filing
// policies in list order. Of several rows of one policy, the lower bound gives the first. Returns
// -1 when the policy has no uncancelled row for the item and grade.
int TQuantityPriceIndex::DetailOf(int policy, int itemNum, std::int64_t gradeNum) const
{
    const auto it = m_details.find(TItemGrade{itemNum, gradeNum});
    if (it == m_details.end())
        return -1;
    const auto row = std::lower_bound(it->second.begin(), it->second.end(), policy,
                                      [](const TSpecialPriceCandidate &c, int p) { return c.Policy < p; });
    return row != it->second.end() && row->Policy == policy ? row->Detail : -1;
}

const std::vector<int> *TQuantityPriceIndex::PoliciesOfItem(int itemNum) const
{
    return FindPositions(m_policiesOfItem, itemNum);
}

const std::vector<int> *TQuantityPriceIndex::BillLimitPolicies(int itemNum) const
{
    return FindPositions(m_billLimitPolicies, itemNum);
}

} // namespace calc
