#include "localdb/FieldList.h"

#include "model/runtime/TROClassInfo.h"

#include <soci/soci.h>

#include <algorithm>

namespace localdb {

TFieldList::TFieldList(const soci::row &row)
{
    LoadFields(row);
}

void TFieldList::LoadFields(const soci::row &row)
{
    std::vector<std::string> names;
    names.reserve(row.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        names.push_back(row.get_properties(i).get_name());
    LoadNames(names);
}

void TFieldList::LoadNames(const std::vector<std::string> &names)
{
    m_entries.clear();
    m_entries.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        m_entries.emplace_back(names[i], static_cast<int>(i));
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const auto &a, const auto &b) {
        return model::CompareNames(a.first, b.first) < 0;
    });
}

int TFieldList::FindField(std::string_view name) const
{
    auto it = std::lower_bound(
        m_entries.begin(), m_entries.end(), name, [](const auto &entry, std::string_view key) {
            return model::CompareNames(entry.first, key) < 0;
        });
    if (it == m_entries.end() || model::CompareNames(it->first, name) != 0)
        return -1;
    return it->second;
}

int TFieldList::FieldByName(std::string_view name) const
{
    const int index = FindField(name);
    if (index < 0)
        throw EDatabaseError("Field '" + std::string(name) + "' not found");
    return index;
}

} // namespace localdb
