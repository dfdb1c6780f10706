// The input-method chooser panel ("TFrmImeMode"): English first, then the toolkit's configured
// input methods, three cells a row; the touched cell becomes the choice.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ui {

class ImeChooserModel
{
public:
    static constexpr int kWidth = 567;
    static constexpr int kHeight = 178;
    static constexpr int kColumnWidth = 180;
    static constexpr int kRowHeight = 50;
    static constexpr int kCellsPerRow = 3;
    //! The text of the English cell; its caption is a line break and "英文(美国)".
    static constexpr const char *kEnglish = "English";

    explicit ImeChooserModel(std::vector<std::string> inputMethods);

    //! Whether anything beside English is offered.
    bool HasInputMethods() const { return m_cells.size() > 1; }
    //! The rows used (at least 1); with one row the columns are the cells used.
    int RowCount() const;
    int ColumnCount() const;
    //! The cell's text; empty for a cell without entry.
    std::string CellText(int row, int column) const;
    //! The touch caption of a cell: a line break and the name ("英文(美国)" for English).
    std::string CellCaption(int row, int column) const;
    //! Only cells with text can be entered.
    bool IsEnterable(int row, int column) const { return !CellText(row, column).empty(); }

    //! A touch on a cell: true (and the cell chosen) for one with text.
    bool Touch(int row, int column);
    //! The chosen cell's text; nothing before a choice.
    std::optional<std::string> Chosen() const;
    //! Whether the chosen entry is English (input methods off).
    bool EnglishChosen() const { return m_chosen == 0; }
    //! The chosen cell is drawn bold in blue, all others plain in black.
    bool IsChosen(int row, int column) const { return m_chosen >= 0 && Index(row, column) == m_chosen; }

private:
    int Index(int row, int column) const { return row * kCellsPerRow + column; }

    std::vector<std::string> m_cells;
    int m_chosen = -1;
};

} // namespace ui
