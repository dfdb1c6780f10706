/*
 * Implements the cursor moves and lookups behind the data sets and variables that templates name.
 * A data set keeps only a row index. The row count and the values come from the caller's functions
 * at the moment they are asked for, so a list that grows or shrinks is noticed on the next call.
 */
#include "reports/engine/DataSet.h"

namespace reports {

namespace {

// Folds ASCII letters alone, whatever the locale; bytes of multi-byte characters pass through
// unchanged.
char Fold(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool IsTruthy(const ReportValue &value)
{
    struct Visitor
    {
        bool operator()(std::monostate) const { return false; }
        // Only emptiness counts for a text, so "0" and "False" are both true.
        bool operator()(const std::string &text) const { return !text.empty(); }
        bool operator()(double number) const { return number != 0; }
        bool operator()(std::int64_t number) const { return number != 0; }
        bool operator()(bool flag) const { return flag; }
        bool operator()(core::TDateTime time) const { return time.Value() != 0; }
    };
    return std::visit(Visitor{}, value);
}

bool NamesMatch(NameRule rule, std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (rule == NameRule::Exact)
        return a == b;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

FieldDataSet::FieldDataSet(std::string name, std::function<int()> rowCount, NameRule rule)
    : m_name(std::move(name))
    , m_rowCount(std::move(rowCount))
    , m_rule(rule)
{}

FieldDataSet &FieldDataSet::Field(std::string name, Getter getter, bool declared)
{
    m_fields.push_back(FieldEntry{std::move(name), std::move(getter), declared});
    return *this;
}

void FieldDataSet::Next()
{
    // The cursor stops one past the last row, so a Prior from the end lands on the last row again.
    if (!Eof())
        ++m_row;
}

void FieldDataSet::Prior()
{
    if (m_row > 0)
        --m_row;
}

ReportValue FieldDataSet::Value(const std::string &field) const
{
    // Keeps the getter from being called with a row index that does not exist.
    if (Eof())
        return {};
    // With two fields of the same name, the one added first answers.
    for (const FieldEntry &entry : m_fields)
        if (NamesMatch(m_rule, entry.name, field))
            return entry.getter(m_row);
    return {};
}

std::vector<std::string> FieldDataSet::DeclaredFields() const
{
    std::vector<std::string> names;
    for (const FieldEntry &entry : m_fields)
        if (entry.declared)
            names.push_back(entry.name);
    return names;
}

ReportValue ReportVariables::Get(const std::string &name) const
{
    const auto found = m_values.find(name);
    return found != m_values.end() ? found->second : ReportValue{};
}

} // namespace reports
