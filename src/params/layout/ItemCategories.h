// The item categories of the sale screen's category panel: the active ones in display order,
// roots, children, a category's subtree, and look-ups by code. They work on the category list
// they are given (the cached list, or a list made from it) and never copy a record.
#pragma once

#include "model/itemdata.h"
#include "params/cache/SharedList.h"

#include <memory>
#include <string_view>

namespace params {

using CategoryList = SharedList<model::TPosItemCategory>;

//! PosItemCategorySequence ascending, then PosItemCategoryCode ascending byte by byte:
//! negative when a comes first, positive when b does, 0 when equal.
int CompareCategorySequence(const model::TPosItemCategory &a, const model::TPosItemCategory &b);

//! The active categories of the list, ordered by CompareCategorySequence (equal ones keep
//! their list order).
CategoryList GetActivePosItemCategories(const std::shared_ptr<const model::TPosItemCategoryArray> &list);
//! The categories whose trimmed ParentCategoryCode is empty, in list order.
CategoryList GetRootItemCategories(const CategoryList &list);
//! The categories whose trimmed ParentCategoryCode equals the trimmed code, in list order.
CategoryList GetChildItemCategories(const CategoryList &list, std::string_view code);
//! Appends the category, then depth first each of its descendants in list order. A chain of
//! parents that comes back to a category already collected is not followed again.
void CollectItemCategoryTree(const CategoryList &list,
                             const std::shared_ptr<const model::TPosItemCategory> &category,
                             CategoryList &tree);
//! The first category with that code; null for an empty code or none.
std::shared_ptr<const model::TPosItemCategory> FindPosItemCategoryByCode(const CategoryList &list,
                                                                         std::string_view code);
//! The category of the code when it has no parent, else the top of its parent's chain; null
//! when a code on the way is not found or the chain of parents runs in a circle.
std::shared_ptr<const model::TPosItemCategory> FindTopItemCategory(const CategoryList &list,
                                                                   std::string_view code);

} // namespace params
