// Where to look for the point promotion of an item without walking every cached point policy.
//
// A point promotion decides for an item when it runs and either covers every item, names a
// category list (the item's category decides between its multiple and 1), or names the item
// among its details. The index keeps, for one cached list object, the detail policies of each
// item and the whole-item and category policies (their categories as sets), both as ascending
// positions, so a query merges them and runs the running test on the candidates alone, and
// the first one in list order still decides. Stored-value consumption promotions never decide
// for an item and are left out.
#pragma once

#include "calc/promotions/SpecialPriceIndex.h"
#include "model/promotions.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace calc {

//! The point-policy types.
namespace pointpolicy {
inline constexpr std::string_view kMemberDay = "积分促销";
inline constexpr std::string_view kItem = "商品积分促销";
inline constexpr std::string_view kStoredValue = "储值消费积分促销";
} // namespace pointpolicy

class TPointPolicyIndex
{
public:
    explicit TPointPolicyIndex(const model::TPointPolicyArray &list);

    //! One candidate: its position and whether it decides by category (else it gives its
    //! multiple outright).
    struct TCandidate
    {
        int Policy = -1;
        bool ByCategory = false;
    };
    //! The candidates of an item ascending by position.
    class TCursor
    {
    public:
        bool Next(TCandidate &candidate);

    private:
        friend class TPointPolicyIndex;
        const std::vector<int> *m_details = nullptr;
        std::size_t m_detail = 0;
        const TPointPolicyIndex *m_index = nullptr;
        std::size_t m_wide = 0;
    };
    TCursor Candidates(int itemNum) const;
    //! Whether the category list of a category policy holds the code.
    bool CategoryListHolds(int policy, const std::string &code) const;
    //! The positions of the member point days, ascending.
    const std::vector<int> &MemberDays() const { return m_memberDays; }
    //! Where a time of day lies among the times the running test compares against (the
    //! policies' hours and the times of day of their dates): two instants of one day at the
    //! same place get the same answer from every policy of the list.
    std::pair<int, int> TimePlace(double timeOfDay) const;

private:
    struct TWide
    {
        int Policy;
        bool ByCategory;
    };
    std::unordered_map<int, std::vector<int>> m_details;
    std::vector<TWide> m_wide;
    std::unordered_map<int, std::unordered_set<std::string>> m_categories;
    std::vector<int> m_memberDays;
    //! Ascending, without repeats.
    std::vector<double> m_times;
};

class TPointPolicyIndexMemo : public TListIndexMemo<model::TPointPolicyArray, TPointPolicyIndex>
{};

} // namespace calc
