// Indexes over the cached order-level promotion lists, built on first use and dropped with the
// list: packages by the (item, grade) of their details with the category and whole-store ones
// beside them, presents by the (item, grade) of their buy details, and range even-number prices by the "item|grade" keys of their details. A line's
// candidates come in list order, so the first applicable promotion is the one a walk over the
// whole list finds. A promotion listed twice (a branch admitted twice) is one entry, by number.
#pragma once

#include "model/promotions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace calc {

class TPackageIndex
{
public:
    explicit TPackageIndex(const model::TPolicyPackageArray &list);
    //! The positions of the packages a line of the item and grade may find, ascending: the item
    //! packages naming it and every package of another scope.
    const std::vector<int> &CandidatesFor(int itemNum, std::int64_t gradeNum) const;

private:
    std::unordered_map<std::string, std::vector<int>> m_byItem;
    std::vector<int> m_others;
};

class TRangeEvenIndex
{
public:
    explicit TRangeEvenIndex(const model::TPolicyPromotionQuantityArray &list);
    //! The positions of the range-even promotions with a detail (not cancelled) of the item and
    //! grade, ascending.
    const std::vector<int> &CandidatesFor(int itemNum, std::int64_t gradeNum) const;

private:
    std::unordered_map<std::string, std::vector<int>> m_byKey;
};

class TPresentBuyIndex
{
public:
    explicit TPresentBuyIndex(const model::TPolicyPresentArray &list);
    //! The positions of the presents with a buy detail (not cancelled) of the item and grade,
    //! ascending.
    const std::vector<int> &CandidatesFor(int itemNum, std::int64_t gradeNum) const;

private:
    std::unordered_map<std::string, std::vector<int>> m_byKey;
};

//! The index of the list, or null when the session's switch is off.
std::shared_ptr<const TPackageIndex> PackageIndexOf(const std::shared_ptr<const model::TPolicyPackageArray> &list);
std::shared_ptr<const TRangeEvenIndex>
RangeEvenIndexOf(const std::shared_ptr<const model::TPolicyPromotionQuantityArray> &list);

std::shared_ptr<const TPresentBuyIndex> PresentBuyIndexOf(const std::shared_ptr<const model::TPolicyPresentArray> &list);

} // namespace calc
