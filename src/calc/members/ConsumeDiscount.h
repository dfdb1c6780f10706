// How the card parameters price a member, which the calculation's member prices and the sale
// screen's entry pricing both read.
#pragma once

#include "params/members/CardLookups.h"

#include <string>
#include <string_view>

namespace calc {

//! The consume discount follows the member's level.
inline constexpr std::string_view kDiscountByLevel = "身份等级";
//! The consume discount follows the stored-value card's type.
inline constexpr std::string_view kDiscountByCardType = "储值卡类型";
//! The stock mark of a line whose stock the settlement deducts: never overwritten.
inline constexpr std::string_view kInventoryMark = "Inventory";

//! The card parameters' consume discount type; empty without card parameters.
inline std::string ConsumeDiscountType()
{
    const auto card = params::GetCardParameter();
    return card ? card->CardConsumeDiscountType : std::string();
}

} // namespace calc
