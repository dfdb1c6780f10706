#include "ui/ime/ImeChooserModel.h"

#include "core/prompt/PromptTexts.h"

#include <algorithm>

namespace ui {

ImeChooserModel::ImeChooserModel(std::vector<std::string> inputMethods)
{
    m_cells.push_back(kEnglish);
    for (std::string &name : inputMethods)
        m_cells.push_back(std::move(name));
}

int ImeChooserModel::RowCount() const
{
    const int count = static_cast<int>(m_cells.size());
    return std::max(1, (count + kCellsPerRow - 1) / kCellsPerRow);
}

int ImeChooserModel::ColumnCount() const
{
    if (RowCount() == 1)
        return std::max(1, static_cast<int>(m_cells.size()));
    return kCellsPerRow;
}

std::string ImeChooserModel::CellText(int row, int column) const
{
    if (row < 0 || column < 0 || column >= kCellsPerRow)
        return {};
    const int index = Index(row, column);
    return index < static_cast<int>(m_cells.size()) ? m_cells[static_cast<std::size_t>(index)] : std::string();
}

std::string ImeChooserModel::CellCaption(int row, int column) const
{
    const std::string text = CellText(row, column);
    if (text.empty())
        return {};
    return "\r\n" + (Index(row, column) == 0 ? std::string(core::prompt_texts::kEnglishIme) : text);
}

bool ImeChooserModel::Touch(int row, int column)
{
    if (!IsEnterable(row, column))
        return false;
    m_chosen = Index(row, column);
    return true;
}

std::optional<std::string> ImeChooserModel::Chosen() const
{
    if (m_chosen < 0)
        return std::nullopt;
    return m_cells[static_cast<std::size_t>(m_chosen)];
}

} // namespace ui
