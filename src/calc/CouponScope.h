// Which item lines a coupon type applies to: the exclusions by promotion kind, the all-items
// rule with its exception lists, the category, item and grade lists and the applied
// categories. The lists of a coupon parameter become hash sets the first time it is asked
// about and are kept as long as the cached parameter record lives, so that a recalculation is
// linear in lines times coupon lines.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace calc {

//! The lists of one coupon parameter as sets.
struct TCouponScopeSets
{
    std::unordered_set<int> Items;
    std::unordered_set<std::int64_t> Grades;
    std::unordered_set<std::string> Categories;
    std::unordered_set<std::string> ExceptCategories;
    struct TApplied
    {
        //! An entry of the category lists no items: every item of it applies.
        bool AllItems = false;
        std::unordered_set<int> Items;
    };
    //! Applied category code -> the items it applies to.
    std::unordered_map<std::string, TApplied> Applied;
    // The threshold scope of a threshold coupon.
    std::unordered_set<int> DoorsillItems;
    std::unordered_set<std::int64_t> DoorsillGrades;
    std::unordered_set<std::string> DoorsillCategories;
    std::unordered_set<std::string> DoorsillExceptCategories;
};

class TCouponScopeMemo
{
public:
    //! The sets of a parameter, built on first use; a parameter record that was replaced in
    //! the cache (a new address, or the old one expired) gets new sets.
    std::shared_ptr<const TCouponScopeSets>
    SetsOf(const std::shared_ptr<const model::TTicketParam> &param);
    //! Sets built so far (for the tests).
    int Builds() const { return m_builds; }

private:
    struct TEntry
    {
        std::weak_ptr<const model::TTicketParam> Param;
        std::shared_ptr<const TCouponScopeSets> Sets;
    };
    std::mutex m_lock;
    std::unordered_map<const model::TTicketParam *, TEntry> m_entries;
    int m_builds = 0;
};

//! The sets of a parameter, built directly (no memo).
std::shared_ptr<const TCouponScopeSets> BuildCouponScopeSets(const model::TTicketParam &param);

//! True when the item line `line` with item `item` lies in the scope of the coupon parameter.
bool IsLineInCouponScope(const model::TTicketParam &param,
                         const TCouponScopeSets &sets,
                         const model::TPosOrderDetail &line,
                         const model::TPosItem &item);
//! One of the five promotion kinds the coupon parameter leaves out is on the line.
bool IsLineExcludedByCouponPromotions(const model::TTicketParam &param,
                                      const model::TPosOrderDetail &line);
//! The coupon parameter leaves out some promotion kind (else no line is left out for one).
bool ExcludesCouponPromotions(const model::TTicketParam &param);
//! The item rules alone, first match wins: all items but the listed grades or items; all but
//! the excepted categories; only the listed grades or items; the applied categories with
//! their items; every line; inside the listed categories all but the listed grades or items.
bool IsLineInCouponItemRules(const model::TTicketParam &param,
                             const TCouponScopeSets &sets,
                             const model::TPosOrderDetail &line,
                             const model::TPosItem &item);
//! The parameter's scope is its applied categories alone (no category, item or grade list).
bool IsAppliedCategoryRule(const model::TTicketParam &param, const TCouponScopeSets &sets);
//! The same through the session's memo of sets.
bool IsLineInCouponScope(const std::shared_ptr<const model::TTicketParam> &param,
                         const model::TPosOrderDetail &line,
                         const model::TPosItem &item);

} // namespace calc
