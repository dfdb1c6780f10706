// The special prices a line can meet at entry, by item. A long list is mostly promotions of
// listed items, and a line meets only the few that list its item: the walk reads those and the
// promotions of the whole store or of categories, in the list's order, instead of every row.
// The index is built once per cached list and built again when the cache holds another one.
#pragma once

#include "model/promotions.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace sale {

class TSpecialPriceIndex
{
public:
    //! The positions in `list`, ascending, of the promotions that can concern the item and
    //! grade: those of the whole store or of categories, and those with a row (not cancelled)
    //! for the item and grade. The wholesale, delivery and purchase special prices are never
    //! among them. The positions stay valid until a call with another list.
    const std::vector<int> &Candidates(const std::shared_ptr<const model::TPolicyPromotionArray> &list,
                                int itemNum,
                                std::int64_t grade);
    //! Builds the index of `list` now, unless it is the one built: the screen's opening
    //! prepares it so that the first line priced only reads it.
    void Prepare(const std::shared_ptr<const model::TPolicyPromotionArray> &list);

private:
    struct TItemKey
    {
        int ItemNum;
        std::int64_t Grade;
        bool operator==(const TItemKey &) const = default;
    };
    struct TItemKeyHash
    {
        std::size_t operator()(const TItemKey &key) const noexcept
        {
            return std::hash<std::int64_t>()(key.Grade * 1000003 + key.ItemNum);
        }
    };

    void Build();

    // Held, not only compared: a list loaded later can never take the address of this one.
    std::shared_ptr<const model::TPolicyPromotionArray> m_list;
    std::vector<int> m_general;
    //! By item and grade: its own positions merged with the general ones.
    std::unordered_map<TItemKey, std::vector<int>, TItemKeyHash> m_byItem;
};

} // namespace sale
