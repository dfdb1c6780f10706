/*
 * Shows one grid of the layout pages as a table and hands the user's choices back to them. The
 * pages hold the data: Reload rebuilds the cells from them, a change of the current cell goes to
 * SetCurrent, and a key picked in the drop-down goes to SetKey. The editor does not write the key
 * into the cell, so it appears once Reload has run. While Reload runs, m_loading and a signal
 * blocker keep its own changes from going back as choices.
 */
#include "settings/views/ActionGridView.h"

#include "ui/ScreenRender.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace settings {

namespace {

using layout::TGridId;

//! The key column's editor: a list without free typing, built anew for each edit.
class TKeyDelegate final : public QStyledItemDelegate
{
public:
    // The view is the parent and so deletes the delegate; setItemDelegateForColumn does not take
    // ownership.
    explicit TKeyDelegate(TActionGridView &view) : QStyledItemDelegate(&view), m_view(view) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(false);
        for (const std::string &key : m_view.Pages().KeyChoices(m_view.GridId(), index.row()))
            combo->addItem(ui::Q(key));
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // findText gives -1 for a key that is not on offer, and std::max turns that into 0, the
        // first entry. Committing the editor unchanged then stores that first entry.
        combo->setCurrentIndex(std::max(0, combo->findText(index.data().toString().trimmed())));
    }
    // The table's model is left alone on purpose, as the pages decide what a key change does. The
    // row can be passed on as it is because table rows and page rows share one index.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        const QString key = static_cast<QComboBox *>(editor)->currentText();
        m_view.Pages().SetKey(m_view.GridId(), index.row(), ui::S(key));
    }

private:
    TActionGridView &m_view;
};

// KeyWidth also decides whether the table gets a third column, its header and its editor.
struct TColumns
{
    const char *NameCaption;
    int NameWidth;
    int KeyWidth; //!< 0: no key column
};

// Input and Card leave the switch and share the return at the end. With no default branch, a
// compiler can warn when a new grid id is not handled.
TColumns ColumnsOf(TGridId grid)
{
    switch (grid) {
    case TGridId::Action:
        return {"按钮名称", 201, 78};
    case TGridId::DetailAction:
        return {"按钮名称", 85, 64};
    case TGridId::OriDetail:
        return {"按钮名称", 140, 0};
    case TGridId::Input:
    case TGridId::Card:
        break;
    }
    return {"功能名称", 226, 0};
}

} // namespace

TActionGridView::TActionGridView(layout::TLayoutPages &pages, TGridId grid, QWidget *parent)
    : QTableWidget(parent), m_pages(pages), m_grid(grid)
{
    setObjectName(layout::GridName(grid));
    const TColumns columns = ColumnsOf(grid);
    setColumnCount(columns.KeyWidth > 0 ? 3 : 2);
    QStringList headers{QString(), ui::Q(columns.NameCaption)};
    if (columns.KeyWidth > 0)
        headers << ui::Q("快捷键");
    setHorizontalHeaderLabels(headers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(30);
    horizontalHeader()->setFixedHeight(30);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setColumnWidth(0, 28);
    setColumnWidth(1, columns.NameWidth);
    if (columns.KeyWidth > 0) {
        setColumnWidth(2, columns.KeyWidth);
        setItemDelegateForColumn(2, new TKeyDelegate(*this));
    }
    // Only the look of the selection differs: OriDetail marks the whole row, the other grids a
    // single cell.
    setSelectionBehavior(grid == TGridId::OriDetail ? QAbstractItemView::SelectRows
                                                    : QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    setMinimumHeight(240);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!m_loading)
            m_pages.SetCurrent(m_grid, row);
    });
    // Comes last because Reload loops over columnCount() and so needs the columns set up above.
    Reload();
}

void TActionGridView::Reload()
{
    m_loading = true;
    // Blocks this widget's signals until the function returns. The table's model is a separate
    // object and still signals, so the view keeps up with the new rows.
    const QSignalBlocker blocker(this);
    const layout::TActionGrid &grid = m_pages.Grid(m_grid);
    const int rows = static_cast<int>(grid.Rows.size());
    setRowCount(rows);
    const bool allCentred = m_grid == TGridId::Input || m_grid == TGridId::Card;
    for (int r = 0; r < rows; ++r) {
        const layout::TGridRow &row = grid.Rows[static_cast<std::size_t>(r)];
        const layout::TRowStyle style = layout::TLayoutPages::RowStyle(m_grid, r);
        // In column order. A grid with two columns stops before Key, and no grid has more than
        // three.
        const std::string texts[] = {row.Order, row.Name, row.Key};
        for (int col = 0; col < columnCount(); ++col) {
            auto *item = new QTableWidgetItem(ui::Q(texts[col]));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // The edit triggers apply to the whole table, so this flag alone decides which cells
            // open an editor.
            if (col == 2 && m_pages.CanEditKey(m_grid, r))
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            // Outside Input and Card, the name column is left-aligned and the others are centred.
            item->setTextAlignment(allCentred || col != 1 ? Qt::AlignCenter
                                                          : Qt::AlignVCenter | Qt::AlignLeft);
            QFont font = item->font();
            font.setBold(style.Bold);
            item->setFont(font);
            if (style.Red)
                item->setForeground(Qt::red);
            // The table takes ownership and deletes the item that was there, so no item pointer
            // may be kept across a Reload.
            setItem(r, col, item);
        }
    }
    // Hiding keeps the column's width and editor for when it is shown again. Grids without a key
    // column have no column 2 to hide.
    if (grid.HasKeyColumn)
        setColumnHidden(2, !grid.KeyColumnVisible);
    // Changing the row count can move the current cell, so it is set again from the pages while
    // m_loading is still on. Column 1 is the name, present in each grid.
    setCurrentCell(grid.Current, 1);
    m_loading = false;
}

} // namespace settings
