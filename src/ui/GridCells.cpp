/*
 * Draws and places the current-row arrow of a grid, and supplies a cell editor that joins a line
 * edit with a button. MarkCurrentRow takes its picture from the cache in RowMarkerPicture. The
 * delegate's createEditor names the two child widgets, and its other methods find them again by
 * those names. A tap on the button commits the text, closes the editor and leaves the callback to
 * a later turn of the event loop.
 */
#include "ui/GridCells.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace ui {

namespace {

constexpr const char *kCellEditName = "cellEdit";
constexpr const char *kCellButtonName = "cellButton";
//! The digits an open editor keeps in sight, and the pixels around them.
constexpr int kEditorDigits = 10;
constexpr int kEditorMargin = 8;

// Gives null for a null editor or one without the named line edit; the callers then leave the text
// alone.
QLineEdit *EditOf(QWidget *editor)
{
    return editor ? editor->findChild<QLineEdit *>(QLatin1String(kCellEditName)) : nullptr;
}

} // namespace

QPixmap RowMarkerPicture(int size)
{
    static std::map<int, QPixmap> drawn; // the views run on the UI thread only
    if (const auto it = drawn.find(size); it != drawn.end())
        return it->second;
    QPixmap picture(size, size);
    // A new pixmap has undefined contents, so it must be cleared before the arrow is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // At size 16 the corners are (4, 2.4), (12.8, 8) and (4, 13.6): an arrow pointing right.
    arrow.moveTo(size * 0.25, size * 0.15);
    arrow.lineTo(size * 0.8, size * 0.5);
    arrow.lineTo(size * 0.25, size * 0.85);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(0, 0, 160));
    // Painting has to end before the picture is copied into the cache.
    painter.end();
    drawn.emplace(size, picture);
    return picture;
}

// A column outside the grid changes nothing. Setting the decoration makes the table emit
// cellChanged, so handlers of that signal run during this call.
void MarkCurrentRow(QTableWidget &grid, int row, int column)
{
    if (column < 0 || column >= grid.columnCount())
        return;
    const QPixmap marker = RowMarkerPicture();
    for (int r = 0; r < grid.rowCount(); ++r) {
        QTableWidgetItem *cell = grid.item(r, column);
        if (!cell) {
            // Only the marked row gets a missing cell created; in other rows there is no marker to
            // remove.
            if (r != row)
                continue;
            cell = new QTableWidgetItem;
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            grid.setItem(r, column, cell);
        }
        cell->setData(Qt::DecorationRole, r == row ? QVariant(marker) : QVariant());
    }
}

ButtonCellDelegate::ButtonCellDelegate(std::function<void(int, int)> onButton, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_onButton(std::move(onButton))
{}

// The container is what the view places and closes; the line edit inside holds the text.
QWidget *ButtonCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *editor = new QWidget(parent);
    editor->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(editor);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *edit = new QLineEdit(editor);
    edit->setObjectName(QLatin1String(kCellEditName));
    edit->setFrame(false);
    auto *button = new QToolButton(editor);
    button->setObjectName(QLatin1String(kCellButtonName));
    button->setText(QStringLiteral("..."));
    // A tap must not take the keyboard focus from the line edit.
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(edit, 1);
    row->addWidget(button);
    // The view gives focus to the container, so without the proxy typing would not reach the line
    // edit.
    editor->setFocusProxy(edit);
    // Plain numbers are kept because a QModelIndex should not be stored. They name the cell as it
    // was when the editor opened.
    const int cellRow = index.row();
    const int cellColumn = index.column();
    // createEditor is const, but emitting the signals and queuing the call need a non-const
    // delegate.
    auto *self = const_cast<ButtonCellDelegate *>(this);
    connect(button, &QToolButton::clicked, editor, [self, editor, cellRow, cellColumn] {
        // The commit comes first, as closing lets the view discard the editor along with its text.
        emit self->commitData(editor);
        emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
        // After the grid's own handling of the typed text, which the views queue as well.
        QPointer<ButtonCellDelegate> alive(self);
        QMetaObject::invokeMethod(
            self,
            [alive, cellRow, cellColumn] {
                if (alive && alive->m_onButton)
                    alive->m_onButton(cellRow, cellColumn);
            },
            Qt::QueuedConnection);
    });
    return editor;
}

void ButtonCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (QLineEdit *edit = EditOf(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void ButtonCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Unchanged text is not written, so opening and leaving a cell causes no change signal. The
    // comparison is on text: a stored 2 equals "2", while "2.0" is written.
    if (QLineEdit *edit = EditOf(editor))
        if (edit->text() != index.data(Qt::EditRole).toString())
            model->setData(index, edit->text(), Qt::EditRole);
}

void ButtonCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // A narrow column would leave the typed figure a few pixels beside the button: the open
    // editor takes the room of ten digits (or of its text) and its button, over the next cells,
    // and opens leftwards where the view ends.
    QRect place = option.rect;
    const QLineEdit *edit = EditOf(editor);
    const auto *button = editor->findChild<QToolButton *>(QLatin1String(kCellButtonName));
    if (edit && button) {
        const QFontMetrics metrics(edit->font());
        const int typed = std::max(metrics.horizontalAdvance(QString(kEditorDigits, QLatin1Char('0'))),
                                   metrics.horizontalAdvance(edit->text()));
        // With 80 pixels of digits and a 20-pixel button, 80 + 8 + 20 = 108 are needed. A narrower
        // cell starting at 240 in a view 300 wide would end at 347, so the right edge moves to 299
        // and the left to 192. In a view only 90 wide the right edge becomes 107, which keeps the
        // left edge at 0.
        const int needed = typed + kEditorMargin + button->sizeHint().width();
        if (place.width() < needed) {
            place.setWidth(needed);
            if (const QWidget *view = editor->parentWidget(); view && place.right() >= view->width())
                place.moveRight(std::max(view->width() - 1, needed - 1));
        }
    }
    editor->setGeometry(place);
}

} // namespace ui
