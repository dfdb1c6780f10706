// The serial-number dialog of the sale screen: the rows of its model, F10 confirms and F2
// cancels (unlike the other dialogs).
#include "sale/views/SerialChoiceView.h"
#include "sale/views/ItemPickerViews.h"

#include "params/session/SessionState.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sale {

TSerialChoiceDialog::TSerialChoiceDialog(TSerialChoiceModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchSelectSerializeNumber"));
    setWindowTitle(QString::fromStdString(model.Caption()));
    resize(560, 360);
    auto *layout = new QVBoxLayout(this);
    const std::vector<TSerialRow> &rows = model.Rows();
    // An empty list keeps one blank row, which gets no cells from the loop below.
    m_grid = new QTableWidget(std::max<int>(1, static_cast<int>(rows.size())), 4, this);
    m_grid->setObjectName(QStringLiteral("asgStoreItemSerial"));
    m_grid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("序列号"), QStringLiteral("入库日期"), QStringLiteral("销售日期")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With the default triggers, F2 in the grid would try to open a cell editor; switched off, the
    // key passes on to the dialog, where it cancels.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // PressOk uses the grid row as an index into the model's rows, so the grid must keep their
    // order.
    m_grid->setSortingEnabled(false);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TSerialRow &row = rows[r];
        // The first column counts from 1 while the user data keeps the index from 0: the third row
        // shows 3 and carries 2.
        const QString cells[] = {QString::number(r + 1), QString::fromStdString(row.Number),
                                 QString::fromStdString(row.Received), QString::fromStdString(row.Sold)};
        for (int c = 0; c < 4; ++c) {
            auto *cell = new QTableWidgetItem(cells[c]);
            cell->setData(Qt::UserRole, static_cast<int>(r));
            if (row.Grey)
                cell->setForeground(Qt::gray);
            m_grid->setItem(static_cast<int>(r), c, cell);
        }
    }
    if (!rows.empty())
        m_grid->selectRow(0);
    layout->addWidget(m_grid);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定(F10)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消(F2)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_grid->setFocus();
}

void TSerialChoiceDialog::PressOk()
{
    const int row = m_grid->currentRow();
    // The blank row of an empty list can be current too, so the index is checked against the
    // model: with no rows, row 0 becomes -1; with 3 rows, row 2 stays 2.
    m_model.Selected = row >= 0 && row < static_cast<int>(m_model.Rows().size()) ? row : -1;
    if (auto chosen = m_model.Ok()) {
        m_chosen = *chosen;
        accept();
    }
}

void TSerialChoiceDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F10) {
        PressOk();
        return;
    }
    if (event->key() == Qt::Key_F2) {
        reject();
        return;
    }
    // Other keys keep the usual dialog handling, such as Escape closing it as a cancel.
    QDialog::keyPressEvent(event);
}

std::optional<std::string> TTouchSaleDialogs::ChooseSerialNumber(const model::TPosItem &item, int storehouseNum)
{
    params::ISessionState &session = params::Session();
    TSerialChoiceModel model(m_prompt, item, storehouseNum, session.BookCode(), session.BranchNum());
    // The rows have to be read before the dialog is built, because its constructor copies them
    // into the grid once and nothing refills it later.
    model.Show();
    TSerialChoiceDialog dialog(model, m_parent);
    // No value means that the dialog was cancelled. After OK the number is returned as a copy,
    // since Chosen() refers to a string inside the dialog, which ends with this function.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}

} // namespace sale
