// The member choice of a phone suffix ("会员卡客户选择") without widgets: a title row, then one
// row per member with its row number, name, phone, sex and member level; the current row moves
// within the data rows; F2 or Enter takes it, F12 or Esc cancels.
#pragma once

#include "model/memberdto.h"
#include "params/members/CardUserChoice.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace cards {

class CustomerChoiceModel
{
public:
    enum class Key { Up, Down, Enter, F2, F12, Esc };
    enum class Outcome { Open, Ok, Cancelled };
    struct Row
    {
        std::array<std::string, 5> Cells;
        const model::TCustomerDTO *Member = nullptr;
    };

    explicit CustomerChoiceModel(const std::vector<std::unique_ptr<model::TCustomerDTO>> &members);

    static const std::array<std::string, 5> &Titles();
    const std::vector<Row> &Rows() const { return m_rows; }
    int Current() const { return m_current; }
    void SetCurrent(int row);
    void Press(Key key);
    Outcome State() const { return m_outcome; }
    const model::TCustomerDTO *Result() const { return m_result; }

private:
    std::vector<Row> m_rows;
    int m_current = 0;
    Outcome m_outcome = Outcome::Open;
    const model::TCustomerDTO *m_result = nullptr;
};

//! The chooser the shell registers: the modal dialog over a model of the members.
class TQtCustomerChooser final : public params::ICustomerChooser
{
public:
    const model::TCustomerDTO *Choose(const std::vector<std::unique_ptr<model::TCustomerDTO>> &members) override;
};

} // namespace cards
