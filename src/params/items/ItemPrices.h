// An item's price by level: 1 the regular price (0 and every positive level other than 2, 3 and
// 4 read as 1), 2 to 4 the level prices, -1 the minimum and -2 the maximum price. A price comes
// from the item, from the branch's attributes when the branch keeps its own prices, from a grade
// of a graded item, or from the branch's price of that grade. A price counts as set above 0.001,
// a grade rate above 0.0001.
#pragma once

#include "model/items.h"

#include <cstdint>
#include <string>

namespace params {

//! The price at the till's branch; grade number 0 means no grade.
double GetItemLevelPrice(const model::TPosItem &item, int level, std::int64_t gradeNum);
//! The price at a branch; takeZero makes the item's and the branch attributes' level and
//! minimum prices count even when they are not set. No grade rate applies here.
double GetItemLevelPriceAtBranch(const std::string &bookCode,
                                 int branchNum,
                                 const model::TPosItem &item,
                                 std::int64_t gradeNum,
                                 bool takeZero,
                                 int level);

} // namespace params
