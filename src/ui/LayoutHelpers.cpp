#include "ui/LayoutHelpers.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace ui {

namespace {

template <class TButton>
void ResizeDirectChildren(QWidget *panel, int width, int height)
{
    if (!panel)
        return;
    for (TButton *button : panel->findChildren<TButton *>(Qt::FindDirectChildrenOnly))
        button->resize(width, height);
}

int Scaled(int value, int newSize, int oldSize)
{
    return static_cast<int>(static_cast<long long>(newSize) * value / oldSize);
}

//! A panel: a plain frame or a plain widget named as one ("pnl...").
bool IsPanel(const QWidget *widget)
{
    const char *kind = widget->metaObject()->className();
    return qstrcmp(kind, "QFrame") == 0
           || (qstrcmp(kind, "QWidget") == 0 && widget->objectName().startsWith(QLatin1String("pnl")));
}

void UseButtonFace(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

void ResizePanelBitBtns(QWidget *panel, int width, int height)
{
    ResizeDirectChildren<QPushButton>(panel, width, height);
}

void ResizePanelShapeButtons(QWidget *panel, int width, int height)
{
    ResizeDirectChildren<QToolButton>(panel, width, height);
}

void ScaleTouchKeyboard(QWidget *keyboard, int newWidth, int newHeight, int oldHeight, int oldWidth)
{
    if (!keyboard || oldWidth <= 0 || oldHeight <= 0)
        return;
    for (QAbstractButton *key : keyboard->findChildren<QAbstractButton *>()) {
        const QRect r = key->geometry();
        key->setGeometry(Scaled(r.x(), newWidth, oldWidth), Scaled(r.y(), newHeight, oldHeight),
                         Scaled(r.width(), newWidth, oldWidth), Scaled(r.height(), newHeight, oldHeight));
    }
}

void FitFormToScreen(QWidget *window, QSize screen)
{
    if (!window)
        return;
    if (screen.isEmpty() && window->screen())
        screen = window->screen()->size();
    if (screen.isEmpty())
        return;
    if (window->height() > screen.height())
        window->resize(window->width(), screen.height());
    if (window->width() > screen.width())
        window->resize(screen.width(), window->height());
}

void FitGridToContents(QTableWidget &grid, int stretchColumn)
{
    QHeaderView *header = grid.horizontalHeader();
    header->setStretchLastSection(false);
    int total = 0;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        grid.resizeColumnToContents(c);
        // The style's cell margins are not always in the contents' hint: a few pixels more.
        const int width = std::max(header->sectionSizeHint(c), grid.columnWidth(c)) + 8;
        grid.setColumnWidth(c, width);
        total += width;
    }
    const int frame = 2 * grid.frameWidth();
    const int bar = grid.verticalScrollBar()->sizeHint().width();
    const int vertical = grid.verticalHeader()->isVisible() ? grid.verticalHeader()->width() : 0;
    grid.setMinimumWidth(total + frame + bar + vertical);
    if (stretchColumn >= 0 && stretchColumn < grid.columnCount())
        header->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
}

namespace {

//! The widest text of a column, its header's included, with the style's cell margins.
int ContentsWidth(QTableWidget &grid, int column)
{
    grid.resizeColumnToContents(column);
    return std::max(grid.horizontalHeader()->sectionSizeHint(column), grid.columnWidth(column)) + 8;
}

//! The lines of a cell's text wrapped at `width`.
QRect Wrapped(const QTableWidgetItem &cell, int width)
{
    return QFontMetrics(cell.font()).boundingRect(QRect(0, 0, width - 8, 100000),
                                                  Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, cell.text());
}

//! Whether every cell of the column, wrapped at `width`, keeps within its row; rows grow to
//! their wrapped lines first when `growRows`.
bool WrapsWithinRows(QTableWidget &grid, int column, int width, bool growRows)
{
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QTableWidgetItem *cell = grid.item(r, column);
        if (!cell || cell->text().isEmpty() || grid.isRowHidden(r))
            continue;
        const QRect wrapped = Wrapped(*cell, width);
        if (wrapped.width() > width - 8)
            return false;
        if (growRows && grid.rowHeight(r) < wrapped.height() + 8)
            grid.setRowHeight(r, wrapped.height() + 8);
        if (wrapped.height() + 6 > grid.rowHeight(r))
            return false;
    }
    return true;
}

//! A column with neither a header nor a text in any cell.
bool IsBlankColumn(const QTableWidget &grid, int column)
{
    if (const QTableWidgetItem *title = grid.horizontalHeaderItem(column); title && !title->text().isEmpty())
        return false;
    for (int r = 0; r < grid.rowCount(); ++r)
        if (const QTableWidgetItem *cell = grid.item(r, column); cell && !cell->text().isEmpty())
            return false;
    return true;
}

//! Each row as tall as its contents, and never lower than the grid's own rows.
void RowsToContents(QTableWidget &grid)
{
    grid.resizeRowsToContents();
    const int least = grid.verticalHeader()->defaultSectionSize();
    for (int r = 0; r < grid.rowCount(); ++r)
        if (grid.rowHeight(r) < least)
            grid.setRowHeight(r, least);
}

} // namespace

void FitColumnsToContents(QTableWidget &grid)
{
    QHeaderView *header = grid.horizontalHeader();
    header->setStretchLastSection(false);
    for (int c = 0; c < grid.columnCount(); ++c) {
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        if (!grid.isColumnHidden(c))
            grid.setColumnWidth(c, ContentsWidth(grid, c));
    }
}

void FitGridToRoom(QTableWidget &grid, int freeColumn, bool growRows)
{
    QHeaderView *header = grid.horizontalHeader();
    header->setStretchLastSection(false);
    grid.setWordWrap(true);
    int others = 0;
    for (int c = 0; c < grid.columnCount(); ++c) {
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        if (grid.isColumnHidden(c) || c == freeColumn)
            continue;
        if (IsBlankColumn(grid, c)) {
            // a narrow column of its own (a mark, a picture) keeps its width
            others += grid.columnWidth(c);
            continue;
        }
        const int width = ContentsWidth(grid, c);
        grid.setColumnWidth(c, width);
        others += width;
    }
    const int frame = 2 * grid.frameWidth();
    const int bar = grid.verticalScrollBar()->sizeHint().width();
    const int vertical = grid.verticalHeader()->isVisible() ? grid.verticalHeader()->width() : 0;
    if (freeColumn < 0 || freeColumn >= grid.columnCount() || grid.isColumnHidden(freeColumn)) {
        grid.setMinimumWidth(others + frame + bar + vertical);
        return;
    }
    const int headerWidth = header->sectionSizeHint(freeColumn) + 8;
    grid.setMinimumWidth(others + headerWidth + frame + bar + vertical);
    const int whole = ContentsWidth(grid, freeColumn);
    const int room = std::max(headerWidth, grid.width() - frame - bar - vertical - others);
    int width = room;
    grid.setColumnWidth(freeColumn, width);
    if (growRows)
        RowsToContents(grid);
    if (width < whole && !WrapsWithinRows(grid, freeColumn, width, growRows)) {
        width = whole;
        grid.setColumnWidth(freeColumn, width);
        if (growRows)
            RowsToContents(grid);
    }
}

namespace {

//! Fits its grid again when the grid's width changes.
class TGridRoomWatcher final : public QObject
{
public:
    TGridRoomWatcher(QTableWidget &grid, int freeColumn, bool growRows)
        : QObject(&grid)
        , m_grid(grid)
        , m_freeColumn(freeColumn)
        , m_growRows(growRows)
    {
        grid.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_grid && event->type() == QEvent::Resize
            && static_cast<QResizeEvent *>(event)->oldSize().width() != m_grid.width())
            FitGridToRoom(m_grid, m_freeColumn, m_growRows);
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget &m_grid;
    const int m_freeColumn;
    const bool m_growRows;
};

} // namespace

void KeepGridFittedToRoom(QTableWidget &grid, int freeColumn, bool growRows)
{
    new TGridRoomWatcher(grid, freeColumn, growRows);
    FitGridToRoom(grid, freeColumn, growRows);
}

void FlattenFramePanels(QWidget *frame)
{
    if (!frame)
        return;
    for (QWidget *widget : frame->findChildren<QWidget *>()) {
        if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            group->setFlat(false);
            UseButtonFace(group);
        } else if (qobject_cast<QToolBar *>(widget) || qobject_cast<QTabWidget *>(widget) || IsPanel(widget)) {
            UseButtonFace(widget);
        }
    }
}

namespace {

//! Whether a box at `area` would hide an input field of `behind`.
bool HidesAField(const QRect &area, const QWidget &behind)
{
    for (const QWidget *field : behind.findChildren<QWidget *>()) {
        const bool input = qobject_cast<const QLineEdit *>(field) || qobject_cast<const QComboBox *>(field)
                           || qobject_cast<const QAbstractSpinBox *>(field)
                           || qobject_cast<const QPlainTextEdit *>(field) || qobject_cast<const QTextEdit *>(field);
        if (!input || !field->isVisible() || field->window() != &behind)
            continue;
        if (area.intersects(QRect(field->mapToGlobal(QPoint(0, 0)), field->size())))
            return true;
    }
    return false;
}

} // namespace

void KeepOffFieldsOf(QWidget &box, const QWidget *behind)
{
    if (!behind || behind == &box || !behind->isVisible() || !HidesAField(box.frameGeometry(), *behind))
        return;
    const QRect under = behind->frameGeometry();
    const int height = box.frameGeometry().height();
    QRect foot = box.frameGeometry();
    foot.moveTop(under.bottom() + 1 - height - 4);
    if (HidesAField(foot, *behind)) {
        QRect below = foot;
        below.moveTop(under.bottom() + 1);
        const QScreen *shown = behind->screen();
        if (shown && shown->availableGeometry().contains(below))
            foot = below;
    }
    box.move(foot.topLeft());
}

void CentreOverActiveWindow(QWidget &window)
{
    const QWidget *over = QApplication::activeModalWidget();
    if (!over || over == &window)
        over = QApplication::activeWindow();
    QRect area;
    if (over && over != &window && over->isVisible())
        area = over->frameGeometry();
    else if (const QScreen *shown = window.screen())
        area = shown->availableGeometry();
    if (area.isValid())
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

} // namespace ui
