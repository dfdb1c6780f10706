// The prices of an item and grade that bound every member and card price: the regular,
// minimum and maximum prices, and whether the item takes discounts; with the rate tests the
// member and card prices share.
#pragma once

#include "model/items.h"
#include "params/items/ItemPrices.h"
#include "params/items/BranchItemAttributes.h"

#include <algorithm>
#include <cstdint>

namespace calc {

//! A rate applies when it lies strictly between 0 and 1.
inline bool HasRate(double rate)
{
    return rate > 0 && rate < 1;
}

struct TItemPriceBounds
{
    double Regular;
    double Minimum;
    double Maximum;
    bool DiscountAllowed;

    TItemPriceBounds(const model::TPosItem &item, std::int64_t grade)
        : Regular(params::GetItemLevelPrice(item, 1, grade))
        , Minimum(params::GetItemLevelPrice(item, -1, grade))
        , Maximum(params::GetItemLevelPrice(item, -2, grade))
        , DiscountAllowed(params::IsItemDiscountAllowed(item, grade))
    {}

    //! Not above the regular price, at least the minimum, at most a maximum above 0.001.
    double Bound(double candidate) const
    {
        double price = std::min(Regular, candidate);
        if (price < Minimum)
            price = Minimum;
        if (Maximum > 0.001 && price > Maximum)
            price = Maximum;
        return price;
    }

    //! The rate applies when it is a rate and the item takes discounts.
    bool RateApplies(double rate) const { return HasRate(rate) && DiscountAllowed; }
};

//! The level price, times the rate when it applies.
inline double RateOnLevel(const model::TPosItem &item, std::int64_t grade, const TItemPriceBounds &prices, int level,
                          double rate)
{
    const double levelPrice = params::GetItemLevelPrice(item, level, grade);
    return prices.RateApplies(rate) ? levelPrice * rate : levelPrice;
}

//! The lower of the level price and the rated level price (the level price when no rate).
inline double LowerOfLevelAndRated(const model::TPosItem &item, std::int64_t grade, const TItemPriceBounds &prices,
                                   int level, double rate)
{
    const double levelPrice = params::GetItemLevelPrice(item, level, grade);
    return prices.RateApplies(rate) ? std::min(levelPrice, levelPrice * rate) : levelPrice;
}

} // namespace calc
