// Where to look for the price promotions of an item without walking every cached policy.
//
// For a cached special-price list: the (item, grade) pairs with the ascending (policy, detail)
// positions of their details that are not cancelled, and the whole-store and category policies
// in list order with their categories as sets. A query merges both by policy position, so the
// first applicable policy in list order still wins, and the running and member tests run only
// on the candidates. Beside them the look-ups of other screens: the detail policies of an item
// in any grade, the policies with a per-bill limit on an item, and the per-bill limits of the
// first policy of each number.
//
// For a cached over-quantity list: the same (item, grade) positions, the policies of an item
// in any grade, those with a per-bill limit on it, the per-bill limits by number, and the
// position of each policy record, so the detail of a line is found without walking a long
// detail list.
//
// An index is built on first use for one cached list object and kept beside it (the records
// are never touched): a reloaded list gets a new index.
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

//! An item number with a grade number, as the detail rows name them.
struct TItemGrade
{
    int Item = 0;
    std::int64_t Grade = 0;
    bool operator==(const TItemGrade &) const = default;
};

struct TItemGradeHash
{
    std::size_t operator()(const TItemGrade &k) const noexcept
    {
        const std::uint64_t mixed =
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.Item)) * 0x9E3779B97F4A7C15ull ^
            static_cast<std::uint64_t>(k.Grade);
        return std::hash<std::uint64_t>()(mixed);
    }
};

//! The (policy, detail) positions of the rows of each item and grade, ascending.
using TDetailPositions = std::unordered_map<TItemGrade, std::vector<TSpecialPriceCandidate>, TItemGradeHash>;
//! Ascending policy positions by item number.
using TPoliciesOfItem = std::unordered_map<int, std::vector<int>>;

//! The per-bill limits of the first policy of each number: the limit of the first row of an
//! item and grade with one above 0.0001 (cancelled rows count too).
class TBillLimitsByNumber
{
public:
    void AddPolicy(const std::string &number) { m_current = &m_byNumber.try_emplace(number).first->second; }
    bool IsKnown(const std::string &number) const { return m_byNumber.count(number) != 0; }
    //! Rows of the policy added last.
    void AddRow(int itemNum, std::int64_t gradeNum, double limit);
    //! 0 when the number or the row is unknown.
    double Limit(const std::string &number, int itemNum, std::int64_t gradeNum) const;

private:
    using TLimits = std::unordered_map<TItemGrade, double, TItemGradeHash>;
    std::unordered_map<std::string, TLimits> m_byNumber;
    TLimits *m_current = nullptr;
};

class TSpecialPriceIndex
{
public:
    explicit TSpecialPriceIndex(const model::TPolicyPromotionArray &list);

    //! The candidates of a query ascending by policy and, within a policy, by detail: the
    //! detail rows of one key, merged with the whole-store and category policies that cover
    //! the category.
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
        bool m_categoryKnown = true;
        std::string m_category;
    };
    //! For an item and grade (exactly that grade) of the category.
    TCursor Candidates(int itemNum, std::int64_t gradeNum, const std::string &category) const;
    //! The same; without a category (the item is not in the catalogue) only whole-store
    //! policies join.
    TCursor Candidates(int itemNum, std::int64_t gradeNum, const std::string *category) const;
    //! For an item in any grade: one candidate per detail policy (its first row of the item).
    //! Without a category (the item is not in the catalogue) only whole-store policies join.
    TCursor CandidatesAnyGrade(int itemNum, const std::string *category) const;

    //! Whether a policy position is a whole-store or category policy.
    bool IsStoreWide(int policy) const;
    //! The policies, whole-store and category ones too, with a row of the item carrying a
    //! per-bill limit (cancelled rows count too); null when none.
    const std::vector<int> *BillLimitPolicies(int itemNum) const;
    const TBillLimitsByNumber &BillLimits() const { return m_billLimits; }

private:
    struct TWide
    {
        int Policy;
        bool All;
        std::unordered_set<std::string> Categories;
    };
    bool WideMatches(const TWide &wide, bool categoryKnown, const std::string &category) const;

    TDetailPositions m_details;
    std::unordered_map<int, std::vector<TSpecialPriceCandidate>> m_anyGrade;
    std::vector<TWide> m_wide;
    std::vector<bool> m_isWide;
    TPoliciesOfItem m_billLimitPolicies;
    TBillLimitsByNumber m_billLimits;
};

class TQuantityPriceIndex
{
public:
    explicit TQuantityPriceIndex(const model::TPolicyPromotionQuantityArray &list);

    //! The position of a policy record of the indexed list; -1 for a record of another list.
    int PositionOf(const model::TPolicyPromotionQuantity *policy) const;
    //! The first row of the policy at the position that is not cancelled and names the item and
    //! exactly the grade; -1 when none.
    int DetailOf(int policy, int itemNum, std::int64_t gradeNum) const;
    //! The policies with a row of the item (any grade) that is not cancelled; null when none.
    const std::vector<int> *PoliciesOfItem(int itemNum) const;
    //! The policies with a row of the item that is not cancelled and carries a per-bill limit.
    const std::vector<int> *BillLimitPolicies(int itemNum) const;
    const TBillLimitsByNumber &BillLimits() const { return m_billLimits; }

private:
    TDetailPositions m_details;
    TPoliciesOfItem m_policiesOfItem;
    TPoliciesOfItem m_billLimitPolicies;
    TBillLimitsByNumber m_billLimits;
    std::unordered_map<const model::TPolicyPromotionQuantity *, int> m_positions;
};

//! The index of a cached list, built once per list object.
template <class TList, class TIndex>
class TListIndexMemo
{
public:
    std::shared_ptr<const TIndex> IndexOf(const std::shared_ptr<const TList> &list)
    {
        if (!list)
            return nullptr;
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_index && m_address == list.get() && !m_list.expired())
            return m_index;
        m_index = std::make_shared<const TIndex>(*list);
        m_list = list;
        m_address = list.get();
        ++m_builds;
        return m_index;
    }
    int Builds() const { return m_builds; }

private:
    std::mutex m_lock;
    std::weak_ptr<const TList> m_list;
    const TList *m_address = nullptr;
    std::shared_ptr<const TIndex> m_index;
    int m_builds = 0;
};

class TSpecialPriceIndexMemo : public TListIndexMemo<model::TPolicyPromotionArray, TSpecialPriceIndex>
{};
class TQuantityPriceIndexMemo : public TListIndexMemo<model::TPolicyPromotionQuantityArray, TQuantityPriceIndex>
{};

} // namespace calc
