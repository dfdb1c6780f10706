#include "localdb/items/CachedItemIndex.h"

#include "core/RetailRules.h"
#include "model/itemdata.h"
#include "model/items.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace localdb::items {

namespace {

class TItemIndex
{
public:
    const model::TPosItem *Find(const std::shared_ptr<services::TCacheEntry> &entry, int itemNum)
    {
        std::lock_guard lock(m_mutex);
        if (!Check(entry))
            return nullptr;
        const auto it = m_first.find(itemNum);
        return it == m_first.end() ? nullptr : it->second;
    }

    const model::TPosItemGrade *
    FindGrade(const std::shared_ptr<services::TCacheEntry> &entry, int itemNum, std::int64_t gradeNum)
    {
        std::lock_guard lock(m_mutex);
        if (!Check(entry))
            return nullptr;
        const auto it = m_graded.find(itemNum);
        if (it == m_graded.end())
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

    int Builds() const
    {
        std::lock_guard lock(m_mutex);
        return m_builds;
    }

private:
    //! True when the entry has a list; the index is then the list's.
    bool Check(const std::shared_ptr<services::TCacheEntry> &entry)
    {
        const model::TROArray *list = entry ? entry->GetData() : nullptr;
        if (!list)
            return false;
        // The weak reference keeps the entry's control block, so another entry can never pass
        // for the indexed one, even at the same address.
        const bool sameEntry = !m_entry.owner_before(entry) && !entry.owner_before(m_entry)
                               && !m_entry.expired();
        if (!sameEntry || list != m_list || list->Count() != m_count)
            Build(entry, *list);
        return true;
    }

    void Build(const std::shared_ptr<services::TCacheEntry> &entry, const model::TROArray &list)
    {
        m_first.clear();
        m_graded.clear();
        m_first.reserve(static_cast<std::size_t>(list.Count()));
        for (int i = 0; i < list.Count(); ++i) {
            const auto *item = static_cast<const model::TPosItem *>(list.GetItemRef(i));
            if (!item)
                continue;
            m_first.emplace(item->ItemNum, item); // the first of a number stays
            if (core::IsGradedItemType(item->ItemType))
                m_graded[item->ItemNum].push_back(item);
        }
        m_entry = entry;
        m_list = &list;
        m_count = list.Count();
        ++m_builds;
    }

    mutable std::mutex m_mutex;
    std::weak_ptr<services::TCacheEntry> m_entry;
    const model::TROArray *m_list = nullptr;
    int m_count = 0;
    int m_builds = 0;
    std::unordered_map<int, const model::TPosItem *> m_first;
    std::unordered_map<int, std::vector<const model::TPosItem *>> m_graded;
};

TItemIndex &Index()
{
    static TItemIndex index;
    return index;
}

} // namespace

const model::TPosItem *FindCachedItem(const std::shared_ptr<services::TCacheEntry> &entry,
                                      int itemNum)
{
    return Index().Find(entry, itemNum);
}

const model::TPosItemGrade *
FindCachedItemGrade(const std::shared_ptr<services::TCacheEntry> &entry,
                    int itemNum,
                    std::int64_t gradeNum)
{
    return Index().FindGrade(entry, itemNum, gradeNum);
}

int CachedItemIndexBuilds()
{
    return Index().Builds();
}

} // namespace localdb::items
