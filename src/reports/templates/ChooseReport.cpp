/*
 * Holds the choice of a report record apart from any window. The selection is an index into the
 * caller's array and the result a pointer obtained from it, so the array must outlive the model
 * and stay unchanged while it is in use.
 */
#include "reports/templates/ChooseReport.h"

namespace reports {

const model::TReport *GetDefaultReport(const model::TReportArray &records)
{
    for (int i = 0; i < records.Count(); ++i) {
        const model::TReport *record = records.GetItems(i);
        if (record != nullptr && record->ReportDefault)
            return record;
    }
    return nullptr;
}

ChooseReportModel::ChooseReportModel(const model::TReportArray &records)
    : m_records(records)
{
    const model::TReport *preset = GetDefaultReport(records);
    // Compares pointers, not names, so a record that shares the default's name is not selected in
    // its place.
    for (int i = 0; i < records.Count(); ++i)
        if (preset != nullptr && records.GetItems(i) == preset)
            m_selected = i;
}

std::vector<std::string> ChooseReportModel::Names() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_records.Count(); ++i) {
        // A null record still gets an empty name, which keeps the list positions equal to the
        // record indices.
        const model::TReport *record = m_records.GetItems(i);
        names.push_back(record != nullptr ? record->ReportName : std::string());
    }
    return names;
}

void ChooseReportModel::Select(int index)
{
    // An index outside the records clears the selection: with 5 records, 5 gives -1.
    m_selected = index >= 0 && index < m_records.Count() ? index : -1;
}

int ChooseReportModel::Columns() const
{
    return Count() > 15 ? 2 : 1;
}

bool ChooseReportModel::Confirm(core::IPrompt &prompt)
{
    if (m_selected < 0) {
        prompt.systemBox("提示", kNoReportChosenText, core::SystemIcon::Information);
        return false;
    }
    // The result is fixed at this moment; a later Select changes it only after another Confirm.
    m_result = m_records.GetItems(m_selected);
    return true;
}

int BarReportColumns(int count)
{
    if (count <= 13)
        return 1;
    if (count <= 26)
        return 2;
    if (count <= 39)
        return 3;
    // The fourth column is the last, so from here on the columns grow longer: 60 entries need 15
    // rows.
    return 4;
}

int ChooseBarReportModel::Columns() const
{
    return BarReportColumns(Count());
}

} // namespace reports
