// Cell helpers of the touch grids: the marker picture that shows in the fixed column of the row
// the cashier last clicked, and the in-place editor with a button ("...") that opens a pad on
// the cell's value instead of typing.
#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

class QTableWidget;

namespace ui {

//! The current-row marker: a small arrow of that height, drawn once per size.
QPixmap RowMarkerPicture(int size = 16);
//! Shows the marker in `column` of `row` and takes it off every other row (row -1: none).
//! Rows without a cell there get an empty, read-only one.
void MarkCurrentRow(QTableWidget &grid, int row, int column = 0);

//! The editor of a cell that may be typed into or filled through its button: a line edit with a
//! "..." button at its right. A tap on the button keeps what was typed, closes the editor and
//! then (once the grid has taken the typed text) calls onButton with the cell.
class ButtonCellDelegate : public QStyledItemDelegate
{
public:
    explicit ButtonCellDelegate(std::function<void(int row, int column)> onButton, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<void(int, int)> m_onButton;
};

} // namespace ui
