/*
 * Finds the item lines of an order that a stored-value card type or a gift card type may not pay
 * for. Both checks look the type up, turn its scope into a refusal rule and pass that rule to one
 * shared walk, which collects the refused names. The rule holds raw pointers to the type's lists,
 * so the type found must stay alive until the walk ends. An unknown type passes at once and leaves
 * the names untouched.
 */
#include "params/members/CardItemScope.h"

#include "model/StateOps.h"
#include "params/items/ItemLookup.h"
#include "params/members/CardLookups.h"
#include "params/members/RecordLists.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace params {

namespace {

//! What a scope rule sees of one item line.
struct TScopeLine
{
    const model::TPosOrderDetail &Line;
    //! Null when the item is neither on the line nor in the item list.
    const model::TPosItem *Item;
};

using TRefuses = std::function<bool(const TScopeLine &line)>;

// A line without a state counts as not cancelled and is therefore checked.
bool IsCancelled(const model::TPosOrderDetail &line)
{
    const model::TState *state = line.PeekOrderDetailState();
    return state && model::StateContains(*state, model::PosOrderDetailStateCancel());
}

//! Walks every checked line; refused lines' names are collected once each. A name is left
//! out only when that same name is listed already (not when it is part of a longer one).
bool WalkItemLines(const model::TPosOrder &order, std::string &names, const TRefuses &refuses)
{
    names.clear();
    std::vector<std::string> refused;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail *line = lines->GetItems(i);
        if (!line || line->OrderDetailType != "商品项目" || IsCancelled(*line))
            continue;
        // Declared outside the branch because it owns the looked-up item; the raw pointer below
        // would dangle if it ended earlier.
        TPosItemPtr found;
        const model::TPosItem *item = line->PeekPosItem();
        // An item with number 0 on the line is treated as missing, and the item list is asked by
        // the line's own item number.
        if (!item || item->ItemNum == 0) {
            found = FindPosItemByNum(line->ItemNum);
            item = found.get();
        }
        if (!refuses({*line, item}))
            continue;
        if (std::find(refused.begin(), refused.end(), line->OrderDetailItem) == refused.end())
            refused.push_back(line->OrderDetailItem);
    }
    for (const std::string &name : refused)
        names += (names.empty() ? "" : ",") + name;
    return refused.empty();
}

using detail::HasEntries;
using detail::Holds;

bool HoldsItem(const model::TPosItemArray *items, int itemNum)
{
    return Holds(items, [&](const model::TPosItem &i) { return i.ItemNum == itemNum; });
}

bool HoldsGrade(const model::TPosItemGradeArray *grades, std::int64_t gradeNum)
{
    return Holds(grades, [&](const model::TPosItemGrade &g) { return g.ItemGradeNum == gradeNum; });
}

bool HoldsCategory(const model::TPosItemCategoryArray *categories, const std::string &code)
{
    return Holds(categories, [&](const model::TPosItemCategory &c) { return c.PosItemCategoryCode == code; });
}

} // namespace

bool CheckCardTypeItemScope(const model::TPosOrder &order, int cardTypeCode, std::string &names)
{
    const auto type = FindCardType(cardTypeCode);
    if (!type)
        return true;
    const model::TPosItemArray *items = type->PeekAppliedPosItems();
    const model::TPosItemCategoryArray *categories = type->PeekPosItemCategories();
    const int applyType = type->ApplyItemType;
    return WalkItemLines(order, names, [&](const TScopeLine &l) {
        switch (applyType) {
        // The list names the excluded items; an empty list refuses nothing.
        case 1:
            return HasEntries(items) && HoldsItem(items, l.Line.ItemNum);
        // The list names the only items allowed, yet an empty list again refuses nothing.
        case 2:
            return HasEntries(items) && !HoldsItem(items, l.Line.ItemNum);
        // Categories are allowed and single items excluded from them. With category A and item 7
        // listed, item 7 is refused, item 8 of category A passes and item 9 of category B is
        // refused. A line whose item is not found passes.
        case 3:
            return HasEntries(categories) && l.Item
                   && ((HasEntries(items) && HoldsItem(items, l.Line.ItemNum))
                       || !HoldsCategory(categories, l.Item->ItemCategoryCode));
        default:
            return false;
        }
    });
}

bool CheckGiftCardItemScope(const model::TPosOrder &order, const std::string &giftCardTypeId, std::string &names)
{
    const auto type = FindGiftCardType(giftCardTypeId);
    if (!type)
        return true;
    const model::TPosItemArray *items = type->PeekPosItems();
    const model::TPosItemGradeArray *grades = type->PeekPosItemGrades();
    const model::TPosItemCategoryArray *categories = type->PeekPosItemCategories();
    const std::string scope = type->ItemScope;
    return WalkItemLines(order, names, [&](const TScopeLine &l) {
        // A line with a grade is keyed by its grade, in the grade list only.
        const bool graded = l.Line.ItemGradeNum != 0;
        // These two answers replace the item test for a graded line: grade 5 is looked for among
        // the grades, and its item number is not tried even when the item list holds it.
        const bool keyListed = graded ? HasEntries(grades) : HasEntries(items);
        const bool keyHeld = graded ? HoldsGrade(grades, l.Line.ItemGradeNum) : HoldsItem(items, l.Line.ItemNum);
        // The listed items or grades are the exceptions to an otherwise open scope.
        if (scope == "ALL_ITEM")
            return keyListed && keyHeld;
        // Refuses what lies outside the listed categories, and inside them the items or grades
        // listed as exceptions. A line without a known item, or an empty category list, refuses
        // nothing.
        if (scope == "ONLY_CATEGORY")
            return l.Item && HasEntries(categories)
                   && (!HoldsCategory(categories, l.Item->ItemCategoryCode) || (keyListed && keyHeld));
        if (scope == "EXCEPT_CATEGORY")
            return l.Item && HasEntries(categories) && HoldsCategory(categories, l.Item->ItemCategoryCode);
        // Here an empty list refuses the line, unlike in the other scopes: nothing listed means
        // nothing may be paid for.
        if (scope == "ONLY_ITEM")
            return !keyListed || !keyHeld;
        return false;
    });
}

} // namespace params
