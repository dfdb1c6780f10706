/*
 * Filters the given employees down to salespeople once, at construction; the cell texts and the
 * index lookup both read that list, so a cell's position is also its index.
 */
#include "sale/dialogs/WaiterChoiceModel.h"

#include "core/Codec.h"

namespace sale {

TWaiterChoiceModel::TWaiterChoiceModel(const std::vector<model::TEmployee *> &employees)
{
    for (const model::TEmployee *employee : employees) {
        // Null entries are dropped here, which lets CellTexts() dereference without a check.
        if (employee && std::string(core::TrimControl(employee->EmployeeKind)) == "销售员")
            m_salesmen.push_back(employee);
    }
}

std::vector<std::string> TWaiterChoiceModel::CellTexts() const
{
    std::vector<std::string> texts;
    texts.reserve(m_salesmen.size());
    for (const model::TEmployee *employee : m_salesmen)
        texts.push_back(employee->EmployeeCode + "\n" + employee->EmployeeName);
    return texts;
}

const model::TEmployee *TWaiterChoiceModel::At(std::size_t index) const
{
    return index < m_salesmen.size() ? m_salesmen[index] : nullptr;
}

} // namespace sale
