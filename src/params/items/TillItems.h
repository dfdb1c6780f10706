// What this till sells of its own: its item choice, its category choice for local orders
// (kept as an item category document in the book resource "LOCALORDER_POS_MACHINE_CATEGORY"),
// the active categories in display order, and the customised packages valid now.
#pragma once

#include "core/TDateTime.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"
#include "params/layout/ItemCategories.h"

#include <memory>

namespace params {

//! Stores the till's item choice through the item service, then drops "POS_MACHINE_ITEM" so
//! that the till's own item list is read again.
void SavePosMachineItems(const model::TPosItemArray &items);

//! Writes the categories as an item category document into the tenant's book resource with
//! SaveOrUpdate, then drops the cached copy.
void SavePosMachineCategories(const model::TPosItemCategoryArray &categories);
//! The stored categories (cached as read; an empty list without a stored resource) that are
//! active, known to the cached category list and active there, in stored order. The records
//! handed out are the cached category list's own.
CategoryList GetPosMachineCategories();
//! The active categories ordered by PosItemCategorySequence, then PosItemCategoryCode.
CategoryList GetActiveCategoriesSorted(const CategoryList &categories);

//! The tenant's customised packages, cached under "CUSTOMIZE_PACKAGE"; on a miss
//! FindCustomizePackage of the item service. The list belongs to the cache.
std::shared_ptr<const model::TCustomizePackageArray> GetCacheCustomizePackages();
//! Copies of the cached packages whose date window holds today, whose time window holds the
//! time of day and whose weekday flag is set for today, all read from one reading of the
//! session clock.
std::unique_ptr<model::TCustomizePackageArray> GetActiveCustomizePackages();
//! Whether the package is valid at that moment: the day within DateFrom .. DateTo (whole days,
//! both inclusive), the time of day within TimeFrom .. TimeTo and, when asked, today's weekday
//! flag set.
bool IsCustomizePackageValidAt(const model::TCustomizePackage &package, core::TDateTime now, bool checkWeekday = true);

} // namespace params
