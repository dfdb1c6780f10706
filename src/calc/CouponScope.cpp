/*
 * Decides whether an order line lies in the scope of a coupon parameter. BuildCouponScopeSets
 * turns the parameter's lists into hash sets, and TCouponScopeMemo keeps them per parameter record
 * under its lock, so that later questions about a living record find them ready. The test has two
 * halves and both must pass: no excluded promotion kind may be on the line, and the item rules
 * must accept its item, grade or category. The overload that takes a shared pointer goes through
 * the session's memo and so needs a session to be set; the one that takes the sets does not.
 */
#include "calc/CouponScope.h"

#include "calc/CalcSession.h"

#include <iterator>
#include <string_view>

namespace calc {

namespace {

// Adds the numbers of a comma-separated text to the set; blanks around an entry and empty entries
// are skipped, so "12,, 7 ,x3" adds 12 and 7.
void AddGrades(const std::string &text, std::unordered_set<std::int64_t> &grades)
{
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view entry = rest.substr(0, comma);
        // The last entry has to be handled apart: npos + 1 wraps to 0, so substr would return the
        // same text again and the loop would not end.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        while (!entry.empty() && entry.front() == ' ')
            entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ')
            entry.remove_suffix(1);
        if (entry.empty())
            continue;
        std::int64_t value = 0;
        bool digits = true;
        bool negative = false;
        std::size_t i = 0;
        if (entry.front() == '-') {
            negative = true;
            i = 1;
        }
        for (; i < entry.size(); ++i) {
            if (entry[i] < '0' || entry[i] > '9') {
                digits = false;
                break;
            }
            value = value * 10 + (entry[i] - '0');
        }
        // A word that is no number matches no grade.
        if (digits)
            grades.insert(negative ? -value : value);
    }
}

// A missing list adds nothing, so it ends up like an empty one: an empty set, which the item rules
// take as "no such rule".
void AddCategories(const model::TPosItemCategoryArray *list, std::unordered_set<std::string> &to)
{
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i)
        to.insert((*list)[i]->PosItemCategoryCode);
}

// A switch of the parameter counts only together with its own flag on the line.
// ExcludesCouponPromotions names the same switches, so a new kind has to go into both.
bool ExcludedByPromotion(const model::TTicketParam &p, const model::TPosOrderDetail &line)
{
    return (p.TicketExceptPolicy && line.OrderDetailPolicyPromotionFlag)
           || (p.TicketExceptPolicyPromotionQuantity && line.OrderDetailPolicyPromotionQuantityFlag)
           || (p.TicketExceptPolicyPromotionMoney && line.OrderDetailPolicyPromotionMoneyFlag)
           || (p.TicketExceptPolicyPresent && line.OrderDetailPolicyPresentFlag)
           || (p.TicketExceptPolicyDiscount && line.OrderDetailPolicyDiscountFlag);
}

} // namespace

std::shared_ptr<const TCouponScopeSets> BuildCouponScopeSets(const model::TTicketParam &param)
{
    auto sets = std::make_shared<TCouponScopeSets>();
    if (const model::TAppliedItemArray *items = param.PeekPosItems())
        for (int i = 0; i < items->Count(); ++i)
            sets->Items.insert((*items)[i]->ItemNum);
    AddGrades(param.PosItemGradeNums, sets->Grades);
    AddCategories(param.PeekPosItemCategories(), sets->Categories);
    AddCategories(param.PeekExceptPosItemCategories(), sets->ExceptCategories);
    if (const model::TDiscountCategoryArray *applied = param.PeekAppliedCategories())
        for (int i = 0; i < applied->Count(); ++i) {
            const model::TDiscountCategory &entry = *(*applied)[i];
            const model::TPosItemCategory *category = entry.PeekPosItemCategory();
            // Entries with the same category code are merged into one record; an entry without a
            // category is filed under the empty code.
            TCouponScopeSets::TApplied &to =
                sets->Applied[category ? category->PosItemCategoryCode : std::string()];
            const model::TPosItemArray *listed = entry.PeekAppliedPosItems();
            // Once one entry of a category lists no items, AllItems stays set, even if another
            // entry of that category names single items.
            if (!listed || listed->Count() == 0)
                to.AllItems = true;
            else
                for (int k = 0; k < listed->Count(); ++k)
                    to.Items.insert((*listed)[k]->ItemNum);
        }
    // The threshold sets are only filled here; IsLineInCouponItemRules does not look at them.
    if (const model::TAppliedItemArray *items = param.PeekDoorsillItemNums())
        for (int i = 0; i < items->Count(); ++i)
            sets->DoorsillItems.insert((*items)[i]->ItemNum);
    AddGrades(param.DoorsillItemGradeNums, sets->DoorsillGrades);
    AddCategories(param.PeekDoorsillCategoryCodes(), sets->DoorsillCategories);
    AddCategories(param.PeekDoorsillExceptCategoryCodes(), sets->DoorsillExceptCategories);
    return sets;
}

// The parameter must not be null, as it is dereferenced when no entry matches. Building under the
// lock means that two threads asking for one record cause a single build. A record changed in
// place keeps its old sets, so a change has to come as a new record.
std::shared_ptr<const TCouponScopeSets>
TCouponScopeMemo::SetsOf(const std::shared_ptr<const model::TTicketParam> &param)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(param.get());
    if (it != m_entries.end()) {
        // The address alone proves nothing, because a new record may be allocated where a freed
        // one lay. Only when the weak pointer still locks to the very record asked about do the
        // sets belong to it.
        if (auto held = it->second.Param.lock(); held == param)
            return it->second.Sets;
    }
    // Forget the records that left the cache, so the memo does not grow with every download.
    for (auto e = m_entries.begin(); e != m_entries.end();)
        e = e->second.Param.expired() ? m_entries.erase(e) : std::next(e);
    auto sets = BuildCouponScopeSets(*param);
    ++m_builds;
    // The record is held weakly, so the memo does not prolong its life and the sweep above can see
    // it expire. This also overwrites a stale entry at the same address.
    m_entries[param.get()] = TEntry{param, sets};
    return sets;
}

bool IsLineInCouponScope(const model::TTicketParam &param,
                         const TCouponScopeSets &sets,
                         const model::TPosOrderDetail &line,
                         const model::TPosItem &item)
{
    return !IsLineExcludedByCouponPromotions(param, line)
           && IsLineInCouponItemRules(param, sets, line, item);
}

bool IsLineExcludedByCouponPromotions(const model::TTicketParam &param,
                                      const model::TPosOrderDetail &line)
{
    return ExcludedByPromotion(param, line);
}

bool ExcludesCouponPromotions(const model::TTicketParam &p)
{
    return p.TicketExceptPolicy || p.TicketExceptPolicyPromotionQuantity || p.TicketExceptPolicyPromotionMoney ||
           p.TicketExceptPolicyPresent || p.TicketExceptPolicyDiscount;
}

// True exactly when IsLineInCouponItemRules would reach its applied-category branch, so the two
// have to change together.
bool IsAppliedCategoryRule(const model::TTicketParam &param, const TCouponScopeSets &sets)
{
    return !param.AllItem && sets.ExceptCategories.empty() && sets.Categories.empty()
           && sets.Items.empty() && sets.Grades.empty() && !sets.Applied.empty();
}

bool IsLineInCouponItemRules(const model::TTicketParam &param,
                             const TCouponScopeSets &sets,
                             const model::TPosOrderDetail &line,
                             const model::TPosItem &item)
{
    // Grades decide only if the parameter lists some and the line has one; otherwise the item
    // number does. With AllItem, Items {100} and Grades {5}, item 100 is in scope in grade 7, but
    // out in grade 5 or without a grade.
    const bool graded = !sets.Grades.empty() && line.ItemGradeNum != 0;
    const bool gradeListed = graded && sets.Grades.count(line.ItemGradeNum) != 0;
    const bool itemListed = sets.Items.count(item.ItemNum) != 0;
    if (param.AllItem)
        return graded ? !gradeListed : !itemListed;
    // Excepted categories settle the answer alone: the category, item, grade and applied lists are
    // not consulted after them.
    if (!sets.ExceptCategories.empty())
        return sets.ExceptCategories.count(item.ItemCategoryCode) == 0;
    if (sets.Categories.empty()) {
        if (!sets.Items.empty() || !sets.Grades.empty())
            return graded ? gradeListed : itemListed;
        if (!sets.Applied.empty()) {
            const auto it = sets.Applied.find(item.ItemCategoryCode);
            return it != sets.Applied.end()
                   && (it->second.AllItems || it->second.Items.count(item.ItemNum) != 0);
        }
        return true;
    }
    if (sets.Categories.count(item.ItemCategoryCode) == 0)
        return false;
    // Inside a listed category the item and grade lists are exceptions, the reverse of their
    // meaning without categories. With Categories {A} and Items {100}, item 100 of A is out and
    // item 101 of A is in.
    return graded ? !gradeListed : !itemListed;
}

bool IsLineInCouponScope(const std::shared_ptr<const model::TTicketParam> &param,
                         const model::TPosOrderDetail &line,
                         const model::TPosItem &item)
{
    const auto sets = CalcSession().CouponScopes().SetsOf(param);
    return IsLineInCouponScope(*param, *sets, line, item);
}

} // namespace calc
