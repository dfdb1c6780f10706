/*
 * Sorts, searches and walks item categories that refer to their parent by code. The tree exists
 * only through these codes, so children and ancestors are found by scanning the flat list on each
 * call. Lists hold shared pointers to const records, so results share the records instead of
 * copying them. Both the walk down and the walk up are bounded, because stored parent codes may
 * form a loop.
 */
#include "params/layout/ItemCategories.h"

#include "core/Codec.h"

#include <algorithm>
#include <set>

namespace params {

// Answers -1, 0 or 1, by sequence first and by code only when the sequences are equal. Codes
// compare as text, so "10" comes before "9".
int CompareCategorySequence(const model::TPosItemCategory &a, const model::TPosItemCategory &b)
{
    if (a.PosItemCategorySequence != b.PosItemCategorySequence)
        return a.PosItemCategorySequence < b.PosItemCategorySequence ? -1 : 1;
    const int byCode = a.PosItemCategoryCode.compare(b.PosItemCategoryCode);
    return byCode < 0 ? -1 : (byCode > 0 ? 1 : 0);
}

CategoryList GetActivePosItemCategories(const std::shared_ptr<const model::TPosItemCategoryArray> &list)
{
    CategoryList active = ShareItemsIf(
        list, [](const model::TPosItemCategory &c) { return c.PosItemCategoryActived; });
    std::stable_sort(active.begin(), active.end(), [](const auto &a, const auto &b) {
        return CompareCategorySequence(*a, *b) < 0;
    });
    return active;
}

CategoryList GetRootItemCategories(const CategoryList &list)
{
    // A root is a category whose parent code is empty once trimmed.
    return GetChildItemCategories(list, "");
}

CategoryList GetChildItemCategories(const CategoryList &list, std::string_view code)
{
    // Both sides are trimmed the same way, so padding around a stored parent code does not hide a
    // child.
    const std::string_view parent = core::TrimControl(code);
    CategoryList children;
    for (const auto &c : list)
        if (c && core::TrimControl(c->ParentCategoryCode) == parent)
            children.push_back(c);
    return children;
}

namespace {

void CollectTree(const CategoryList &list,
                 const std::shared_ptr<const model::TPosItemCategory> &category,
                 CategoryList &tree,
                 std::set<const model::TPosItemCategory *> &seen)
{
    // Categories are remembered by address and marked before their children are visited, which
    // ends the recursion on a loop. With A under B and B under A, starting at A collects A, then
    // B, and stops.
    if (!category || !seen.insert(category.get()).second)
        return;
    // Added before its children, so each parent stands ahead of its whole branch.
    tree.push_back(category);
    for (const auto &child : GetChildItemCategories(list, category->PosItemCategoryCode))
        CollectTree(list, child, tree, seen);
}

} // namespace

void CollectItemCategoryTree(const CategoryList &list,
                             const std::shared_ptr<const model::TPosItemCategory> &category,
                             CategoryList &tree)
{
    // Starts empty for each call. The tree is appended to and not cleared, and what it already
    // holds is not checked for duplicates.
    std::set<const model::TPosItemCategory *> seen;
    CollectTree(list, category, tree, seen);
}

std::shared_ptr<const model::TPosItemCategory> FindPosItemCategoryByCode(const CategoryList &list,
                                                                         std::string_view code)
{
    // An empty code means no category, even if a record with an empty code is in the list. Other
    // codes must match exactly, without trimming, and the first match wins.
    if (code.empty())
        return nullptr;
    for (const auto &c : list)
        if (c && c->PosItemCategoryCode == code)
            return c;
    return nullptr;
}

std::shared_ptr<const model::TPosItemCategory> FindTopItemCategory(const CategoryList &list,
                                                                   std::string_view code)
{
    auto category = FindPosItemCategoryByCode(list, code);
    // A chain longer than the list has come round to a category it passed already.
    for (std::size_t steps = 0; category && steps <= list.size(); ++steps) {
        // Two categories that name each other as parent get three passes here, one more than the
        // list has entries, and then the loop gives up.
        const std::string_view parent = core::TrimControl(category->ParentCategoryCode);
        if (parent.empty())
            return category;
        category = FindPosItemCategoryByCode(list, parent);
    }
    // Reached for an unknown code, for a parent that is not in the list and for a loop of parents.
    return nullptr;
}

} // namespace params
