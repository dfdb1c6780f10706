// The field-by-name cache of the widest row readers: built once for an opened
// result, it answers a column name with a binary search over the names sorted
// with ASCII letters folded (no locale), so "item_num" finds ITEM_NUM.
#pragma once

#include "core/Exception.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace soci {
class row;
class column_properties;
} // namespace soci

namespace localdb {

using core::Exception;
//! The data-access layer's database error ("Field 'x' not found" and the like).
TILL_DECLARE_EXCEPTION(EDatabaseError, Exception);

class TFieldList
{
public:
    TFieldList() = default;
    //! Loads the columns of the row's description.
    explicit TFieldList(const soci::row &row);

    //! Replaces every entry with the columns of the row (in column order, then sorted).
    void LoadFields(const soci::row &row);
    //! Loads plain names; the index of each is its position in the list.
    void LoadNames(const std::vector<std::string> &names);

    //! The column's position, or -1.
    int FindField(std::string_view name) const;
    //! The column's position; raises EDatabaseError "Field '<name>' not found".
    int FieldByName(std::string_view name) const;
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    std::vector<std::pair<std::string, int>> m_entries; // sorted by folded name
};

} // namespace localdb
