// A QTableWidget as the grid of a core::TPageTurner: page buttons of a touch list call the
// turner, which moves the table's top row and current row.
#pragma once

#include "core/prompt/TPageTurner.h"

class QTableWidget;

namespace ui {

class TableWidgetPages final : public core::IPagedGrid
{
public:
    //! `table` is not owned and must outlive the adapter.
    explicit TableWidgetPages(QTableWidget &table)
        : m_table(table)
    {}

    int RowCount() const override;
    void SetGridVisible(bool visible) override;
    void SetTopRow(int row) override;
    void SetCurrentRow(int row) override;

private:
    QTableWidget &m_table;
};

} // namespace ui
