/*
 * Lists coupon types in a sortable table and returns the position of the chosen one in the
 * caller's list. Each data cell carries that position, so the result stays right when the header
 * reorders the rows. The table normally has the focus, so an event filter sends its key presses to
 * HandleKey first, and keys that reach the dialog itself take the same path. Choosing ends in
 * PressOk, which stores the position before it accepts.
 */
#include "ui/TFrmTouchThirdCoupon.h"

#include "ui/TouchDialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

constexpr int kRowHeight = 35;
// Item data role for a row's position in the input; display and sorting do not use it.
constexpr int kIndexRole = Qt::UserRole + 1;

} // namespace

TFrmTouchThirdCoupon::TFrmTouchThirdCoupon(const std::vector<std::array<std::string, 3>> &rows, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The window flags above ask for a title bar but no close button, in line with leaving by
    // choice only.
    setObjectName("FrmTouchThirdCoupon");
    setWindowTitle(Q(kCaption));
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(static_cast<int>(rows.size()), 4, this);
    m_grid->setObjectName("asgCoupon");
    m_grid->setHorizontalHeaderLabels({"", Q("消费券类型"), Q("售价"), Q("面值")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {20, 246, 140, 153};
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        auto *marker = new QTableWidgetItem();
        marker->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(row, 0, marker);
        for (int c = 0; c < 3; ++c) {
            auto *cell = new QTableWidgetItem(Q(rows[r][static_cast<std::size_t>(c)]));
            cell->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            cell->setData(kIndexRole, static_cast<qulonglong>(r));
            m_grid->setItem(row, c + 1, cell);
        }
    }
    // Switched on only after the filling: with sorting active, setItem could move a row and the
    // next cell would land in another one.
    m_grid->setSortingEnabled(true);
    // Enabling sorting shows the arrow, so it is hidden afterwards.
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid);
    m_ok = new QPushButton(Q("确定（F2）"), this);
    m_ok->setObjectName("btnOK");
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { PressOk(); });
    layout->addWidget(m_ok);
    resize(600, 360);
    // selectRow also makes the row current, which is what PressOk reads, so OK works without a
    // prior tap.
    if (!rows.empty())
        m_grid->selectRow(0);
    m_grid->setFocus();
}

void TFrmTouchThirdCoupon::PressOk()
{
    // The current row is a place on screen. If row 0 shows the caller's third entry after sorting,
    // the stored result is 2.
    const int row = m_grid->currentRow();
    const QTableWidgetItem *cell = row >= 0 ? m_grid->item(row, 1) : nullptr;
    if (!cell)
        return;
    m_chosen = static_cast<std::size_t>(cell->data(kIndexRole).toULongLong());
    accept();
}

bool TFrmTouchThirdCoupon::HandleKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int rows = m_grid->rowCount();
        if (rows > 0) {
            const int step = event->key() == Qt::Key_Up ? -1 : 1;
            // Stops at the ends instead of wrapping: Down on the last of 3 rows gives 3, clamped
            // to 2. With no current row (-1) either key lands on row 0.
            const int row = std::clamp(m_grid->currentRow() + step, 0, rows - 1);
            m_grid->selectRow(row);
        }
        // Reported as handled even with no rows or no movement, so the table does not act on the
        // key as well.
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        PressOk();
        return true;
    case Qt::Key_Escape:
        return true; // left by choosing only
    default:
        return false;
    }
}

void TFrmTouchThirdCoupon::keyPressEvent(QKeyEvent *event)
{
    if (!HandleKey(event))
        QDialog::keyPressEvent(event);
}

bool TFrmTouchThirdCoupon::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, as only key events may be treated as QKeyEvent.
    // Returning true keeps the key from the table.
    if (watched == m_grid && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

std::optional<std::size_t> RunThirdCouponPick(const std::vector<std::array<std::string, 3>> &rows, QWidget *parent)
{
    // With no rows PressOk could never accept and Esc is swallowed, so the dialog is not opened at
    // all.
    if (rows.empty())
        return std::nullopt;
    TFrmTouchThirdCoupon dialog(rows, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}

} // namespace ui
