// The field-by-name cache of the widest row readers: built once for an opened
// result, it answers a column name with a binary search over the names sorted
// with ASCII letters folded (no locale), so "item_num" finds ITEM_NUM.
#pragma once

#include "core/Exception.h"
#include "core/TDateTime.h"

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

//! One row's values by column name, as the widest readers take them: a NULL reads as 0, the
//! zero date or the empty text; numbers are read whatever numeric type the column has.
class TRowValues
{
public:
    TRowValues(const soci::row &row, const TFieldList &fields)
        : m_row(row)
        , m_fields(fields)
    {}

    //! Each raises EDatabaseError "Field '<name>' not found" for a column the row lacks.
    bool IsNull(std::string_view name) const;
    //! Trimmed of blanks unless `trim` is false.
    std::string Text(std::string_view name, bool trim = true) const;
    double Number(std::string_view name) const;
    int Integer(std::string_view name) const;
    //! A SMALLINT flag: any number but 0 is true; a NULL gives `whenNull`.
    bool Boolean(std::string_view name, bool whenNull = false) const;
    core::TDateTime DateTime(std::string_view name) const;

private:
    const soci::row &m_row;
    const TFieldList &m_fields;
};

} // namespace localdb
