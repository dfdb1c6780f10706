#include "ui/TableWidgetPages.h"

#include <QScrollBar>
#include <QTableWidget>

namespace ui {

int TableWidgetPages::RowCount() const
{
    return m_table.rowCount();
}

void TableWidgetPages::SetGridVisible(bool visible)
{
    m_table.setVisible(visible);
}

void TableWidgetPages::SetTopRow(int row)
{
    if (row < 0 || row >= m_table.rowCount())
        return;
    // Scrolling by whole rows makes the scroll bar's value the top row.
    m_table.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_table.verticalScrollBar()->setValue(row);
}

void TableWidgetPages::SetCurrentRow(int row)
{
    if (row < 0 || row >= m_table.rowCount())
        return;
    m_table.setCurrentCell(row, m_table.currentColumn() < 0 ? 0 : m_table.currentColumn());
}

} // namespace ui
