// One grid of the layout pages over Qt: a table with a fixed header row and a fixed order
// column, drawn from the pages' rows (bold and red rows, centred cells), with the key column's
// drop-down editor offering only the keys the pages allow. The user's choices go back to the
// pages; every change of the pages redraws the table.
#pragma once

#include "settings/layout/LayoutPages.h"

#include <QTableWidget>

namespace settings {

class TActionGridView final : public QTableWidget
{
public:
    TActionGridView(layout::TLayoutPages &pages, layout::TGridId grid, QWidget *parent = nullptr);

    //! Redraws the rows, the current row and the key column from the pages.
    void Reload();
    layout::TLayoutPages &Pages() const { return m_pages; }
    layout::TGridId GridId() const { return m_grid; }

private:
    layout::TLayoutPages &m_pages;
    layout::TGridId m_grid;
    bool m_loading = false;
};

} // namespace settings
