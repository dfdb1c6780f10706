// Small rules of the retail data that every layer asks: which item types carry kit rows and
// which carry grades.
#pragma once

namespace core {

//! The kit types (4, 6, 7 and 8): the item is sold as a set of component items.
constexpr bool IsKitItemType(int itemType)
{
    return itemType == 4 || itemType == 6 || itemType == 7 || itemType == 8;
}

//! The graded types (10 and 12): the item is sold in grades of its own code, barcode and price.
constexpr bool IsGradedItemType(int itemType)
{
    return itemType == 10 || itemType == 12;
}

} // namespace core
