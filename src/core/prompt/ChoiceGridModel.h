// The touch text chooser without widgets: texts laid out as buttons, five a row, a current cell
// (drawn red), a tap or OK choosing a cell that holds a text, and the combo rules (empty items
// never offered; the first item equal to the chosen text wins).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace core {

class ChoiceGridModel
{
public:
    static constexpr int kColumns = 5;

    explicit ChoiceGridModel(std::vector<std::string> items, int columns = kColumns)
        : m_items(std::move(items))
        , m_columns(columns > 0 ? columns : 1)
    {}

    int Columns() const noexcept { return m_columns; }
    int Rows() const noexcept
    {
        const int count = static_cast<int>(m_items.size());
        return count / m_columns + (count % m_columns > 0 ? 1 : 0);
    }
    //! The text of a cell; empty for the cells after the last item.
    std::string CellText(int row, int column) const
    {
        const std::size_t index = Index(row, column);
        return index < m_items.size() ? m_items[index] : std::string();
    }

    int CurrentRow() const noexcept { return m_row; }
    int CurrentColumn() const noexcept { return m_column; }
    bool IsCurrent(int row, int column) const noexcept
    {
        return row == m_row && column == m_column;
    }
    void SetCurrent(int row, int column) noexcept
    {
        if (row >= 0 && row < Rows() && column >= 0 && column < m_columns) {
            m_row = row;
            m_column = column;
        }
    }

    //! A tap on a cell: it becomes current and, when it holds a text, that text is chosen.
    std::optional<std::string> Tap(int row, int column)
    {
        SetCurrent(row, column);
        return Chosen(row, column);
    }
    //! OK (Enter): the current cell's text when it is not empty.
    std::optional<std::string> Ok() const { return Chosen(m_row, m_column); }
    //! The list index of the current cell; nothing when the cell holds no item.
    std::optional<std::size_t> CurrentIndex() const
    {
        const std::size_t index = Index(m_row, m_column);
        if (index >= m_items.size())
            return std::nullopt;
        return index;
    }

    //! The texts a combo box offers: its items that are not empty, in order.
    static std::vector<std::string> ComboChoices(const std::vector<std::string> &items)
    {
        std::vector<std::string> choices;
        for (const std::string &item : items) {
            if (!item.empty())
                choices.push_back(item);
        }
        return choices;
    }
    //! The combo's new item index: the first item equal to the chosen text.
    static std::optional<std::size_t> ComboIndex(const std::vector<std::string> &items,
                                                 const std::string &chosen)
    {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] == chosen)
                return i;
        }
        return std::nullopt;
    }

private:
    std::size_t Index(int row, int column) const noexcept
    {
        if (row < 0 || column < 0 || column >= m_columns)
            return m_items.size();
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns)
               + static_cast<std::size_t>(column);
    }
    std::optional<std::string> Chosen(int row, int column) const
    {
        std::string text = CellText(row, column);
        if (text.empty())
            return std::nullopt;
        return text;
    }

    std::vector<std::string> m_items;
    int m_columns;
    int m_row = 0;
    int m_column = 0;
};

} // namespace core
