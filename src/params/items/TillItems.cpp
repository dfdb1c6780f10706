/*
 * Keeps the till's own choice of items and categories and picks the categories and customised
 * packages it can offer at the moment. Saving writes to the store first and then drops the
 * matching cache entry, so the next read loads the new data. Reading goes through the session's
 * cache, and the results are filtered on each call because active flags, dates and times decide
 * what is shown. The stored category choice supplies only codes, order and an active flag, while
 * the records handed out come from the general category list.
 */
#include "params/items/TillItems.h"

#include "core/TDateTime.h"
#include "localdb/factory/ServiceFactories.h"
#include "paramdocs/doc/DocReader.h"
#include "paramdocs/retail/PosItemXMLSerializable.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace params {

namespace {

// Uses the cache key that SavePosMachineCategories removes; the two must stay the same or a saved
// choice would not show. A missing resource or a blank text becomes an empty list, so the document
// reader is never given blank text.
std::shared_ptr<const model::TPosItemCategoryArray> StoredPosMachineCategories()
{
    static cache::TKeyMemo memo{cachekey::PosMachineCategories};
    ISessionState &session = Session();
    return cache::GetList<model::TPosItemCategoryArray>(session.Cache(), memo, [&session] {
        auto resource = localdb::GetBookResourceService(false)->Read(
            session.BookCode(), cachekey::PosMachineCategories);
        if (!resource || paramdocs::Trimmed(resource->BookResourceParam).empty())
            return std::make_unique<model::TPosItemCategoryArray>();
        return paramdocs::TPOSItemCategoryXMLSerializable::Deserialize(resource->BookResourceParam);
    });
}

//! Milliseconds into the day, as decoding rounds them.
std::int64_t MillisecondOfDay(core::TDateTime value)
{
    // A time is a fraction of a day and a day has 86,400,000 milliseconds, so 0.75 becomes
    // 64,800,000, which is 18:00. Comparing whole milliseconds keeps tiny floating-point
    // differences from shutting out a time that lies exactly on a limit.
    return std::llround(core::TimeOf(value).Value() * 86'400'000.0);
}

// Takes 1 for Monday to 6 for Saturday; 7 and every other value read the Sunday flag.
bool ActiveOnWeekday(const model::TCustomizePackage &package, int isoWeekday)
{
    switch (isoWeekday) {
    case 1:
        return package.MonActived;
    case 2:
        return package.TueActived;
    case 3:
        return package.WedActived;
    case 4:
        return package.ThuActived;
    case 5:
        return package.FriActived;
    case 6:
        return package.SatActived;
    default:
        return package.SunActived;
    }
}

} // namespace

void SavePosMachineItems(const model::TPosItemArray &items)
{
    ISessionState &session = Session();
    session.Sources().PosItemService()->SavePosMachineItems(session.BookCode(), &items);
    // Dropped only after the save: the other way round, a read in between could cache the old list
    // again. If the save throws, the cached list stays.
    session.Cache().RemoveCache(cachekey::PosMachineItems);
}

void SavePosMachineCategories(const model::TPosItemCategoryArray &categories)
{
    ISessionState &session = Session();
    model::TBookResource resource;
    resource.BookCode = session.BookCode();
    // The same constant names the stored resource and the cache entry, so the read, the write and
    // the removal all meet on it.
    resource.BookResourceName = cachekey::PosMachineCategories;
    resource.BookResourceParam = paramdocs::TPOSItemCategoryXMLSerializable::Serialize(categories);
    localdb::GetBookResourceService(false)->SaveOrUpdate(&resource);
    session.Cache().RemoveCache(cachekey::PosMachineCategories);
}

CategoryList GetPosMachineCategories()
{
    const auto stored = StoredPosMachineCategories();
    // Shares the cached records instead of copying them, so callers must treat them as read-only.
    const CategoryList cached = ShareItems(GetPosItemCategories());
    CategoryList result;
    if (!stored)
        return result;
    for (int i = 0; i < stored->Count(); ++i) {
        const model::TPosItemCategory *entry = stored->GetItems(i);
        if (!entry || !entry->PosItemCategoryActived)
            continue;
        // A category must be active in both lists, and a code that the general list no longer has
        // is dropped silently. A code stored twice appears twice in the result.
        auto category = FindPosItemCategoryByCode(cached, entry->PosItemCategoryCode);
        if (category && category->PosItemCategoryActived)
            result.push_back(std::move(category));
    }
    return result;
}

CategoryList GetActiveCategoriesSorted(const CategoryList &categories)
{
    // Null entries are left out here, which the comparison below relies on as it dereferences both
    // sides.
    CategoryList active;
    for (const auto &category : categories)
        if (category && category->PosItemCategoryActived)
            active.push_back(category);
    // Stable, so categories equal in both sequence and code keep the order they came in.
    std::stable_sort(active.begin(), active.end(), [](const auto &a, const auto &b) {
        return CompareCategorySequence(*a, *b) < 0;
    });
    return active;
}

std::shared_ptr<const model::TCustomizePackageArray> GetCacheCustomizePackages()
{
    static cache::TKeyMemo memo{cachekey::CustomizePackages};
    ISessionState &session = Session();
    return cache::GetList<model::TCustomizePackageArray>(session.Cache(), memo, [&session] {
        auto loaded = session.Sources().PosItemService()->FindCustomizePackage(session.BookCode());
        // A null answer from the service is turned into an empty list.
        return loaded ? std::move(loaded) : std::make_unique<model::TCustomizePackageArray>();
    });
}

bool IsCustomizePackageValidAt(const model::TCustomizePackage &package, core::TDateTime now, bool checkWeekday)
{
    const core::TDateTime today = core::DateOf(now);
    const std::int64_t timeOfDay = MillisecondOfDay(now);
    // Both limits are cut to their date, so a time part in DateTo does not end the last day early.
    if (core::DateOf(package.DateFrom) > today || core::DateOf(package.DateTo) < today)
        return false;
    // Both ends count: with TimeTo at 14:00, a sale at exactly 14:00:00.000 is still inside and
    // one a millisecond later is not.
    if (MillisecondOfDay(package.TimeFrom) > timeOfDay || MillisecondOfDay(package.TimeTo) < timeOfDay)
        return false;
    // DayOfWeek counts from Sunday as 1, while the flags are chosen with Monday as 1 and Sunday as
    // 7. Sunday turns from 1 into 7 and Saturday from 7 into 6.
    const int weekday = core::DayOfWeek(now) == 1 ? 7 : core::DayOfWeek(now) - 1;
    return !checkWeekday || ActiveOnWeekday(package, weekday);
}

std::unique_ptr<model::TCustomizePackageArray> GetActiveCustomizePackages()
{
    // One reading of the clock, so that a call at midnight never mixes two days.
    const core::TDateTime now = Session().Now();
    auto active = std::make_unique<model::TCustomizePackageArray>();
    const auto packages = GetCacheCustomizePackages();
    for (int i = 0; packages && i < packages->Count(); ++i) {
        const model::TCustomizePackage *package = packages->GetItems(i);
        if (!package || !IsCustomizePackageValidAt(*package, now))
            continue;
        // Clone answers with a base-class pointer, so ownership is released, cast to the package
        // type and wrapped again at once. The cached list is shared and const, hence the copies.
        active->Add(std::unique_ptr<model::TCustomizePackage>(
            static_cast<model::TCustomizePackage *>(package->Clone().release())));
    }
    return active;
}

} // namespace params
