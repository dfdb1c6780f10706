// Lists that pick records out of a cached list without copying them. Each element shares the
// cached list it came from, so a holder keeps its records valid across a Remove of the entry,
// and no caller frees what such a list names.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

namespace params {

template <class T>
using SharedList = std::vector<std::shared_ptr<const T>>;

//! The record at index of a cached list, sharing the list; null for an empty slot.
template <class TArray>
auto ShareItem(const std::shared_ptr<const TArray> &list, int index)
    -> std::shared_ptr<const std::remove_pointer_t<decltype(list->GetItems(0))>>
{
    using T = std::remove_pointer_t<decltype(list->GetItems(0))>;
    const T *record = list->GetItems(index);
    if (!record)
        return nullptr;
    return std::shared_ptr<const T>(list, record);
}

//! The records of a cached list that pass keep(record), in list order; empty for a null list.
//! Empty slots are left out.
template <class TArray, class Keep>
auto ShareItemsIf(const std::shared_ptr<const TArray> &list, Keep &&keep)
    -> SharedList<std::remove_pointer_t<decltype(list->GetItems(0))>>
{
    SharedList<std::remove_pointer_t<decltype(list->GetItems(0))>> items;
    if (!list)
        return items;
    for (int i = 0; i < list->Count(); ++i) {
        auto record = ShareItem(list, i);
        if (record && keep(*record))
            items.push_back(std::move(record));
    }
    return items;
}

//! Every record of a cached list, in list order.
template <class TArray>
auto ShareItems(const std::shared_ptr<const TArray> &list)
{
    return ShareItemsIf(list, [](const auto &) { return true; });
}

} // namespace params
