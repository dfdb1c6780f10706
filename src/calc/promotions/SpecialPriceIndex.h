// Where to look for the special price of an item without walking every cached policy: for a
// cached special-price list, the (item, grade) pairs with the ascending (policy, detail)
// positions of their details that are not cancelled, and the whole-store and category
// policies in list order with their categories as sets. A query merges both by policy
// position, so the first applicable policy in list order still wins, and the running and
// member tests run only on the candidates. The index is built on first use for one cached
// list object and kept beside it: a reloaded list gets a new index.
#pragma once

#include "model/promotions.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace calc {

//! One candidate of a query: a policy position and, for a detail policy, the detail position
//! (-1 for a whole-store or category policy).
struct TSpecialPriceCandidate
{
    int Policy = -1;
    int Detail = -1;
};

class TSpecialPriceIndex
{
public:
    explicit TSpecialPriceIndex(const model::TPolicyPromotionArray &list);

    //! The candidates for an item and grade (exactly that grade) of the category, ascending by
    //! policy and, within a policy, by detail.
    class TCursor
    {
    public:
        bool Next(TSpecialPriceCandidate &candidate);

    private:
        friend class TSpecialPriceIndex;
        const std::vector<TSpecialPriceCandidate> *m_details = nullptr;
        std::size_t m_detail = 0;
        const TSpecialPriceIndex *m_index = nullptr;
        std::size_t m_wide = 0;
        std::string m_category;
    };
    TCursor Candidates(int itemNum, std::int64_t gradeNum, const std::string &category) const;

    //! Whether a policy position is a whole-store or category policy.
    bool IsStoreWide(int policy) const;

private:
    struct TWide
    {
        int Policy;
        bool All;
        std::unordered_set<std::string> Categories;
    };
    static std::uint64_t Key(int itemNum, std::int64_t gradeNum)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(itemNum)) << 32) ^
               static_cast<std::uint64_t>(gradeNum);
    }
    bool WideMatches(const TWide &wide, const std::string &category) const;

    std::unordered_map<std::uint64_t, std::vector<TSpecialPriceCandidate>> m_details;
    std::vector<TWide> m_wide;
    std::vector<bool> m_isWide;
};

//! The index of the cached list, built once per list object.
class TSpecialPriceIndexMemo
{
public:
    std::shared_ptr<const TSpecialPriceIndex>
    IndexOf(const std::shared_ptr<const model::TPolicyPromotionArray> &list);
    int Builds() const { return m_builds; }

private:
    std::mutex m_lock;
    std::weak_ptr<const model::TPolicyPromotionArray> m_list;
    const model::TPolicyPromotionArray *m_address = nullptr;
    std::shared_ptr<const TSpecialPriceIndex> m_index;
    int m_builds = 0;
};

} // namespace calc
