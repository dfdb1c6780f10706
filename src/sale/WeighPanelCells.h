// How the weighing panel's grid (asgCalc) shows its cells: header row 0, the values in row 1
// (weight, unit price, total), every cell centred, row 1 in a larger font, the weight cell red
// for a word or a negative weight and blue otherwise; and the grid's default column widths.
#pragma once

#include "platform/scale/IScale.h"

#include <array>
#include <cstdint>
#include <string>

namespace model {
class TGridCustomSetting;
}

namespace sale {

struct TWeighCell
{
    std::string Text;
    //! Point size; 0 keeps the grid's font.
    int FontSize = 0;
    //! Text colour as 0xRRGGBB.
    std::uint32_t Colour = 0x000000;
};

inline constexpr std::uint32_t kWeighRed = 0xFF0000;
inline constexpr std::uint32_t kWeighBlue = 0x3A8ECA; // RGB(58, 142, 202)
inline constexpr std::uint32_t kIndicatorDark = 0x000000;

//! The headers of the three columns.
inline constexpr const char *kWeighHeaders[3] = {"重量(kg)", "单价(元/kg)", "金额(元)"};

//! A number cell's text: row 1 column 0 "%.3f", row 1 columns 1 and 2 "%.2f", any other "%.0f".
std::string WeighNumberText(int row, int col, double value);
//! Row 1's cell of the panel.
TWeighCell WeighValueCell(int col, const platform::scale::TWeighPanel &panel);
//! The weight cell's colour for its text.
std::uint32_t WeighTextColour(const std::string &text);
//! An indicator's colour: red when on, black when off.
inline std::uint32_t IndicatorColour(bool on)
{
    return on ? kWeighRed : kIndicatorDark;
}
//! Column widths when the layout saved none: a third, a third, the rest.
std::array<int, 3> WeighGridColumns(int gridWidth);

//! The width of each column by the layout's saved setting (by its column index; 0: hidden); a
//! column the setting leaves out, or gives no width, keeps `defaults`. Nothing saved (no
//! setting, or one without columns): `defaults`.
std::array<int, 3> WeighGridColumns(const std::array<int, 3> &defaults, const model::TGridCustomSetting *saved);

} // namespace sale
