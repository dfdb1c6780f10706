// The data a print form hands to its templates: named data sets walked with a cursor, and
// named variables. Values are computed when the engine asks for them.
#pragma once

#include "core/TDateTime.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace reports {

//! A value of a field or a variable: empty, text, floating number, integer, Boolean, date-time.
using ReportValue =
    std::variant<std::monostate, std::string, double, std::int64_t, bool, core::TDateTime>;

//! Shown when true, not empty and not zero.
bool IsTruthy(const ReportValue &value);

//! How a data set matches the names a template uses for it and for its fields.
enum class NameRule { Exact, CaseInsensitive };
bool NamesMatch(NameRule rule, std::string_view a, std::string_view b);

class IReportDataSet
{
public:
    virtual ~IReportDataSet() = default;

    virtual const std::string &Name() const = 0;
    virtual NameRule Rule() const { return NameRule::Exact; }

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    //! True past the last row; an empty set is at its end at once.
    virtual bool Eof() const = 0;
    //! The field's value at the current row; empty for an unknown field or past the end.
    virtual ReportValue Value(const std::string &field) const = 0;
    //! The fields a template may use, in the order the print form lists them.
    virtual std::vector<std::string> DeclaredFields() const = 0;
};

//! A data set over rows counted by a function, each field a getter of the row index. Fields
//! may be answered without being declared (the print forms have a few of those).
class FieldDataSet : public IReportDataSet
{
public:
    using Getter = std::function<ReportValue(int row)>;

    FieldDataSet(std::string name, std::function<int()> rowCount, NameRule rule = NameRule::Exact);

    FieldDataSet &Field(std::string name, Getter getter, bool declared = true);

    const std::string &Name() const override { return m_name; }
    NameRule Rule() const override { return m_rule; }
    void First() override { m_row = 0; }
    void Next() override;
    void Prior() override;
    bool Eof() const override { return m_row >= m_rowCount(); }
    ReportValue Value(const std::string &field) const override;
    std::vector<std::string> DeclaredFields() const override;

    int CurrentRow() const noexcept { return m_row; }

private:
    struct FieldEntry
    {
        std::string name;
        Getter getter;
        bool declared;
    };

    std::string m_name;
    std::function<int()> m_rowCount;
    NameRule m_rule;
    std::vector<FieldEntry> m_fields;
    int m_row = 0;
};

//! A data set over a list of records the caller keeps alive.
template <typename Record>
class ListDataSet : public FieldDataSet
{
public:
    ListDataSet(std::string name, const std::vector<Record> &rows, NameRule rule = NameRule::Exact)
        : FieldDataSet(
            std::move(name), [&rows] { return static_cast<int>(rows.size()); }, rule)
        , m_rows(rows)
    {}
    //! The getters hold the set itself: it stays where it was made.
    ListDataSet(const ListDataSet &) = delete;
    ListDataSet &operator=(const ListDataSet &) = delete;

    ListDataSet &Column(std::string name,
                        std::function<ReportValue(const Record &)> getter,
                        bool declared = true)
    {
        Field(
            std::move(name),
            [this, getter = std::move(getter)](int row) { return getter(m_rows[row]); },
            declared);
        return *this;
    }

private:
    const std::vector<Record> &m_rows;
};

//! Name -> value; names match exactly.
class ReportVariables
{
public:
    void Set(const std::string &name, ReportValue value) { m_values[name] = std::move(value); }
    //! Empty for an unknown name.
    ReportValue Get(const std::string &name) const;
    bool Has(const std::string &name) const { return m_values.count(name) != 0; }
    void Clear() { m_values.clear(); }

private:
    std::map<std::string, ReportValue> m_values;
};

} // namespace reports
