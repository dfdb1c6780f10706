// The salesperson chooser of checkout: the branch's salespeople as large buttons, six a row,
// each reading the employee's code and name on lines of their own.
#pragma once

#include "model/organisation.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sale {

class TWaiterChoiceModel
{
public:
    static constexpr int kColumns = 6;

    //! Keeps the employees whose kind is "销售员", in list order; the records stay the caller's.
    explicit TWaiterChoiceModel(const std::vector<model::TEmployee *> &employees);

    const std::vector<const model::TEmployee *> &Salesmen() const { return m_salesmen; }
    //! The cell texts in order: code, a line break, name.
    std::vector<std::string> CellTexts() const;
    //! The salesperson at a list index; null outside the list.
    const model::TEmployee *At(std::size_t index) const;

private:
    std::vector<const model::TEmployee *> m_salesmen;
};

} // namespace sale
