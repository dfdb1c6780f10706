// The by-number index of the till's cached item list (the application cache's entry "FILTER" /
// "POS_ITEM", a TPosItemArray): every item read of the order side and of settlement asks it, so
// a look-up costs one hash probe instead of a walk of the whole list.
//
// The index answers exactly as a walk of the list does: an item number gives the first item of
// the list with that number; a grade is the match in the last graded item (types 10 and 12)
// with that number that holds the grade number. It is built once per cached list and rebuilt
// when the entry changes: another entry, or the same entry whose list changed its count. The
// index is built under a mutex and then never changed; each thread keeps the one it used last,
// so look-ups on the user-interface thread and on upload threads take no lock while the list
// stays as it was.
#pragma once

#include "model/runtime/TROArray.h"
#include "services/context/HostContext.h"

#include <cstdint>
#include <memory>

namespace model {
class TPosItem;
class TPosItemGrade;
} // namespace model

namespace localdb::items {

//! The first item of the entry's list with the number, or null (also for an entry without a
//! list). The item belongs to the entry's list: it lives as long as the caller holds the entry.
const model::TPosItem *FindCachedItem(const std::shared_ptr<services::TCacheEntry> &entry,
                                      int itemNum);

//! The grade of that number in the last graded item of the entry's list with the item number,
//! or null. It belongs to the entry's list, as FindCachedItem's item does.
const model::TPosItemGrade *FindCachedItemGrade(const std::shared_ptr<services::TCacheEntry> &entry,
                                                int itemNum,
                                                std::int64_t gradeNum);

//! The index of a list not yet cached, built on any thread (a refresh prepared off the screen
//! thread); untyped, for AdoptCachedItemIndex.
std::shared_ptr<void> PrepareCachedItemIndex(const model::TROArray &list);
//! Makes the prepared index that of `entry`, which now holds the very list it was built over
//! (counted as a build), and the calling thread's. Answers the index it replaces, to be let go
//! where its freeing holds nobody up; null, and nothing changed, when the index does not fit.
std::shared_ptr<const void> AdoptCachedItemIndex(const std::shared_ptr<services::TCacheEntry> &entry,
                                                 std::shared_ptr<void> prepared);

//! How many times the index was built (for tests of its validity rule).
int CachedItemIndexBuilds();

} // namespace localdb::items
