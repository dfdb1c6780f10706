/*
 * Puts the rows of a column settings model into a grid and writes changed ticks and widths back as
 * they happen. The constructor builds and connects the widgets, then calls Fill to copy the model
 * into the grid, while CellChanged carries edits the other way. A flag set during Fill keeps the
 * program's own changes from returning as edits. The OK and restore buttons ask the model first
 * and close the dialog only when it agrees. The model is held by reference, so it has to outlive
 * the dialog.
 */
#include "ui/ColumnSettingsView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

QString ColumnText(const char *text)
{
    return QString::fromUtf8(text);
}

// Left leaves the switch and shares the final return. Left and right name vertical centring as
// well, which AlignCenter already includes.
Qt::Alignment ColumnAlignment(int row, int column)
{
    switch (params::TColumnSettingsModel::Alignment(row, column)) {
    case params::TColumnAlignment::Centre:
        return Qt::AlignCenter;
    case params::TColumnAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case params::TColumnAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

TFrmSetupColVisable::TFrmSetupColVisable(params::TColumnSettingsModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    namespace texts = params::columntexts;
    setObjectName(QStringLiteral("FrmSetupColVisable"));
    setWindowTitle(ColumnText(texts::Caption));
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("asgColSetting"));
    m_grid->setHorizontalHeaderLabels({ColumnText(texts::Shown), ColumnText(texts::Name), ColumnText(texts::Width)});
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(21);
    m_grid->setColumnWidth(0, 45);
    m_grid->setColumnWidth(1, 170);
    m_grid->setColumnWidth(2, 125);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // 340 pixels for the three start widths, plus the frame on both sides.
    m_grid->setMinimumWidth(45 + 170 + 125 + 2 * m_grid->frameWidth());

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    m_restore = new QPushButton(ColumnText(texts::Restore), this);
    m_restore->setObjectName(QStringLiteral("btnRestore"));
    m_restore->setVisible(m_model.RestoreOffered());
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // An editor still open hands its text over first.
        m_grid->setCurrentItem(nullptr);
        if (m_model.Ok())
            accept();
    });
    // Rejecting calls nothing on the model, which still holds the edits CellChanged has already
    // forwarded.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A successful restore also ends as Accepted, so ShowColumnSettingsDialog returns true for it
    // just as for OK.
    connect(m_restore, &QPushButton::clicked, this, [this] {
        if (m_model.Restore())
            accept();
    });
    // Connected before Fill runs, so Fill depends on m_filling to keep its own cell changes out of
    // the model.
    connect(m_grid, &QTableWidget::cellChanged, this, &TFrmSetupColVisable::CellChanged);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    Fill();
}

// Grid row r stands for model row r. CellChanged uses the row number as the model index, so
// sorting the grid would break the match.
void TFrmSetupColVisable::Fill()
{
    m_filling = true;
    const auto &rows = m_model.Rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const params::TColumnSettingRow &row = rows[static_cast<std::size_t>(r)];
        auto *tick = new QTableWidgetItem;
        auto *name = new QTableWidgetItem(row.HasEntry ? QString::fromStdString(row.Name) : QString());
        auto *width = new QTableWidgetItem(row.HasEntry ? QString::fromStdString(row.Width) : QString());
        QTableWidgetItem *cells[] = {tick, name, width};
        for (int c = 0; c < 3; ++c) {
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // The first column is edited by ticking, the others by typing, so a permitted cell
            // gets only the flag that suits its column.
            if (m_model.CanEdit(static_cast<std::size_t>(r), c))
                flags |= c == 0 ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
            cells[c]->setFlags(flags);
            cells[c]->setTextAlignment(ColumnAlignment(r, c));
            m_grid->setItem(r, c, cells[c]);
        }
        // A row without an entry gets no check state at all, so it shows no box rather than an
        // unticked one.
        if (row.HasEntry)
            tick->setCheckState(row.Shown ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void TFrmSetupColVisable::CellChanged(int row, int column)
{
    if (m_filling || row < 0)
        return;
    const auto r = static_cast<std::size_t>(row);
    QTableWidgetItem *item = m_grid->item(row, column);
    if (!item)
        return;
    // Changes in the name column (1) are not forwarded. The width goes over as the typed text,
    // without any conversion here.
    if (column == 0)
        m_model.SetShown(r, item->checkState() == Qt::Checked);
    else if (column == 2)
        m_model.SetWidth(r, item->text().toStdString());
}

// Blocks until the dialog closes; edits land in the caller's model while it is still open.
bool ShowColumnSettingsDialog(params::TColumnSettingsModel &model)
{
    TFrmSetupColVisable dialog(model);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ui
