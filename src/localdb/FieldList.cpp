/*
 * Turns a row's column names into a sorted index and reads values through it. Loading pairs each
 * name with its position and sorts by model::CompareNames; lookups search with the same
 * comparison, and TRowValues uses the position found to fetch from the SOCI row. TRowValues holds
 * references only, so the row and the field list must outlive it.
 */
#include "localdb/FieldList.h"

#include "localdb/DaoEngine.h"
#include "model/runtime/TROClassInfo.h"

#include <soci/soci.h>

#include <algorithm>
#include <ctime>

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
    // A stable sort keeps equal names in column order, so the search finds the first of them: with
    // ID, NAME, id, looking up "Id" gives 0.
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

// --- row values ------------------------------------------------------------------------------

bool TRowValues::IsNull(std::string_view name) const
{
    return m_row.get_indicator(static_cast<std::size_t>(m_fields.FieldByName(name)))
           == soci::i_null;
}

std::string TRowValues::Text(std::string_view name, bool trim) const
{
    const auto i = static_cast<std::size_t>(m_fields.FieldByName(name));
    // SOCI's get raises on a NULL when no default is given, so the indicator is tested first.
    if (m_row.get_indicator(i) == soci::i_null)
        return {};
    std::string text = m_row.get<std::string>(i);
    return trim ? TrimBlanks(text) : text;
}

double TRowValues::Number(std::string_view name) const
{
    const auto i = static_cast<std::size_t>(m_fields.FieldByName(name));
    if (m_row.get_indicator(i) == soci::i_null)
        return 0;
    // SOCI's get accepts only the C++ type that matches the column's type, hence the separate
    // branches; text goes through std::stod, which raises when it does not start with a number.
    switch (m_row.get_properties(i).get_data_type()) {
    case soci::dt_double:
        return m_row.get<double>(i);
    case soci::dt_integer:
        return m_row.get<int>(i);
    case soci::dt_long_long:
        return static_cast<double>(m_row.get<long long>(i));
    case soci::dt_unsigned_long_long:
        return static_cast<double>(m_row.get<unsigned long long>(i));
    case soci::dt_string:
        return std::stod(m_row.get<std::string>(i));
    default:
        throw EDatabaseError("Field '" + std::string(name) + "' is no number");
    }
}

int TRowValues::Integer(std::string_view name) const
{
    // The conversion drops the fraction: 2.9 gives 2, and -2.9 gives -2.
    return static_cast<int>(Number(name));
}

bool TRowValues::Boolean(std::string_view name, bool whenNull) const
{
    // Tested first because Number reads a NULL as 0, which would hide `whenNull`.
    if (IsNull(name))
        return whenNull;
    return Number(name) != 0;
}

core::TDateTime TRowValues::DateTime(std::string_view name) const
{
    const auto i = static_cast<std::size_t>(m_fields.FieldByName(name));
    if (m_row.get_indicator(i) == soci::i_null)
        return {};
    const std::tm tm = m_row.get<std::tm>(i);
    // std::tm counts years from 1900 and months from 0, so 124 and 1 become 2024 and February.
    return core::EncodeDateTime(
        tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
}

} // namespace localdb
