/*
 * Turns a reading of the weighing panel into the text, font size and colour of its value cells,
 * and works out the three column widths. WeighValueCell takes its number formats from
 * WeighNumberText and the weight's colour from WeighTextColour. Nothing here keeps state, so the
 * functions can be called in any order.
 */
#include "sale/WeighPanelCells.h"

#include "core/Format.h"
#include "model/settings.h"

namespace sale {

std::string WeighNumberText(int row, int col, double value)
{
    if (row == 1 && col == 0)
        return core::Format("%.3f", value);
    if (row == 1 && (col == 1 || col == 2))
        return core::Format("%.2f", value);
    return core::Format("%.0f", value);
}

std::uint32_t WeighTextColour(const std::string &text)
{
    // The minus sign counts wherever it stands in the text, so "-0.250" is red as well as the
    // three words.
    if (text == "超重" || text == "负载" || text == "超低" || text.find('-') != std::string::npos)
        return kWeighRed;
    return kWeighBlue;
}

TWeighCell WeighValueCell(int col, const platform::scale::TWeighPanel &panel)
{
    TWeighCell cell;
    cell.FontSize = 16;
    switch (col) {
    case 0:
        cell.Text = panel.WeightWord.empty() ? WeighNumberText(1, 0, panel.Weight) : panel.WeightWord;
        cell.Colour = WeighTextColour(cell.Text);
        break;
    case 1: cell.Text = WeighNumberText(1, 1, panel.UnitPrice); break;
    default: cell.Text = WeighNumberText(1, 2, panel.Total); break;
    }
    return cell;
}

std::array<int, 3> WeighGridColumns(int gridWidth)
{
    // Integer division can drop up to two pixels, which the last column takes back: 200 gives 66,
    // 66 and 68.
    const int third = gridWidth / 3;
    return {third, third, gridWidth - 2 * third};
}

std::array<int, 3> WeighGridColumns(const std::array<int, 3> &defaults, const model::TGridCustomSetting *saved)
{
    std::array<int, 3> widths = defaults;
    const model::TColumnCustomSettingArray *columns = saved ? saved->PeekColSettings() : nullptr;
    if (!columns)
        return widths;
    for (int i = 0; i < columns->Count(); ++i) {
        const model::TColumnCustomSetting &column = *columns->GetItems(i);
        if (column.ColIndex < 0 || column.ColIndex >= static_cast<int>(widths.size()))
            continue;
        int &width = widths[static_cast<std::size_t>(column.ColIndex)];
        // Hidden wins over a stored width. A second entry for the same column works on what the
        // first left.
        if (!column.ColVisable)
            width = 0;
        else if (column.ColWidth > 0)
            width = column.ColWidth;
    }
    return widths;
}

} // namespace sale
