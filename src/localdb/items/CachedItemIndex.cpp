#include "localdb/items/CachedItemIndex.h"

#include "core/RetailRules.h"
#include "model/itemdata.h"
#include "model/items.h"

#include <mutex>
#include <utility>
#include <unordered_map>
#include <vector>

namespace localdb::items {

namespace {

//! The index of one state of one cached list: built once, never changed, shared by threads.
struct TItemIndex
{
    std::weak_ptr<services::TCacheEntry> Entry;
    const model::TROArray *List = nullptr;
    int Count = 0;
    std::unordered_map<int, const model::TPosItem *> First;
    std::unordered_map<int, std::vector<const model::TPosItem *>> Graded;

    //! True when the index is the one of the entry's list as it stands. The weak reference
    //! keeps the indexed entry's control block, so another entry can never pass for it, even at
    //! the same address; the entry given is alive (the caller holds it).
    bool Fits(const std::shared_ptr<services::TCacheEntry> &entry,
              const model::TROArray &list) const
    {
        return !Entry.owner_before(entry) && !entry.owner_before(Entry) && &list == List
               && list.Count() == Count;
    }
};

std::shared_ptr<TItemIndex> Build(const std::shared_ptr<services::TCacheEntry> &entry,
                                  const model::TROArray &list)
{
    auto index = std::make_shared<TItemIndex>();
    index->Entry = entry;
    index->List = &list;
    index->Count = list.Count();
    index->First.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        const auto *item = static_cast<const model::TPosItem *>(list.GetItemRef(i));
        if (!item)
            continue;
        index->First.emplace(item->ItemNum, item); // the first of a number stays
        if (core::IsGradedItemType(item->ItemType))
            index->Graded[item->ItemNum].push_back(item);
    }
    return index;
}

std::mutex g_mutex;
std::shared_ptr<const TItemIndex> g_index; // the last index built, under g_mutex
int g_builds = 0;

//! The index this thread used last.
std::shared_ptr<const TItemIndex> &Mine()
{
    thread_local std::shared_ptr<const TItemIndex> mine;
    return mine;
}

//! The index of the entry's list, or null for an entry without a list. Each thread keeps the
//! index it used last, so a look-up takes no lock while the list stays as it was.
const TItemIndex *IndexOf(const std::shared_ptr<services::TCacheEntry> &entry)
{
    const model::TROArray *list = entry ? entry->GetData() : nullptr;
    if (!list)
        return nullptr;
    std::shared_ptr<const TItemIndex> &mine = Mine();
    if (mine && mine->Fits(entry, *list))
        return mine.get();
    std::lock_guard lock(g_mutex);
    if (!g_index || !g_index->Fits(entry, *list)) {
        g_index = Build(entry, *list);
        ++g_builds;
    }
    mine = g_index;
    return mine.get();
}

} // namespace

const model::TPosItem *FindCachedItem(const std::shared_ptr<services::TCacheEntry> &entry,
                                      int itemNum)
{
    const TItemIndex *index = IndexOf(entry);
    if (!index)
        return nullptr;
    const auto it = index->First.find(itemNum);
    return it == index->First.end() ? nullptr : it->second;
}

const model::TPosItemGrade *FindCachedItemGrade(const std::shared_ptr<services::TCacheEntry> &entry,
                                                int itemNum,
                                                std::int64_t gradeNum)
{
    const TItemIndex *index = IndexOf(entry);
    if (!index)
        return nullptr;
    const auto it = index->Graded.find(itemNum);
    if (it == index->Graded.end())
        return nullptr;
    // the last graded item of the number that holds the grade wins
    for (auto item = it->second.rbegin(); item != it->second.rend(); ++item) {
        const model::TPosItemGradeArray *grades = (*item)->PeekPosItemGradeList();
        if (!grades)
            continue;
        for (int i = 0; i < grades->Count(); ++i) {
            const model::TPosItemGrade *grade = grades->GetItems(i);
            if (grade && grade->ItemGradeNum == gradeNum)
                return grade;
        }
    }
    return nullptr;
}

std::shared_ptr<void> PrepareCachedItemIndex(const model::TROArray &list)
{
    return Build(nullptr, list);
}

std::shared_ptr<const void> AdoptCachedItemIndex(const std::shared_ptr<services::TCacheEntry> &entry,
                                                 std::shared_ptr<void> prepared)
{
    const model::TROArray *list = entry ? entry->GetData() : nullptr;
    const auto index = std::static_pointer_cast<TItemIndex>(prepared);
    if (!list || !index || index->List != list || index->Count != list->Count())
        return nullptr;
    // not yet shared with any other thread: the entry is set before it is published
    index->Entry = entry;
    std::shared_ptr<const TItemIndex> replaced;
    {
        std::lock_guard lock(g_mutex);
        replaced = std::exchange(g_index, index);
        ++g_builds;
    }
    // this thread's share of the replaced index goes with the one answered
    Mine() = index;
    return replaced;
}

int CachedItemIndexBuilds()
{
    std::lock_guard lock(g_mutex);
    return g_builds;
}

} // namespace localdb::items
