#include "reports/views/ClosedShiftListDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

const int kColumnWidths[] = {21, 137, 108, 90, 90, 90};
const char *const kColumnTitles[] = {"", "收银员", "班次", "接班时间", "交班时间", "重新打印"};
constexpr int kReprintColumn = 5;

} // namespace

TFrmTouchPrintShiftTable::TFrmTouchPrintShiftTable(const ui::DialogContext &context,
                                                   ClosedShiftListModel &model,
                                                   QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
    , m_day(new QLineEdit(this))
    , m_grid(new QTableWidget(this))
    , m_selectDay(new QPushButton(ui::Q("选择营业日"), this))
    , m_printCollect(new QPushButton(ui::Q("打印交班汇总报表(F2)"), this))
    , m_close(new QPushButton(ui::Q("关闭(F12)"), this))
{
    setObjectName("TFrmTouchPrintShiftTable");
    setWindowTitle(ui::Q(kClosedShiftListCaption));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *dayLabel = new QLabel(ui::Q("营业日"), this);
    dayLabel->setObjectName("lblBizday");
    m_day->setObjectName("dedtBizday");
    m_day->setReadOnly(true);
    m_selectDay->setObjectName("btn1");
    top->addWidget(dayLabel);
    top->addWidget(m_day, 1);
    top->addWidget(m_selectDay);
    layout->addLayout(top);

    m_grid->setObjectName("asgShiftTable");
    m_grid->setColumnCount(6);
    QStringList titles;
    for (const char *title : kColumnTitles)
        titles << ui::Q(title);
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int c = 0; c < 6; ++c)
        m_grid->setColumnWidth(c, kColumnWidths[c]);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid, 1);

    auto *keys = new QHBoxLayout;
    m_printCollect->setObjectName("btnPrintCollect");
    m_close->setObjectName("btnClose");
    keys->addStretch(1);
    keys->addWidget(m_printCollect);
    keys->addWidget(m_close);
    layout->addLayout(keys);

    connect(m_selectDay, &QPushButton::clicked, this, [this] { SelectDay(); });
    connect(m_printCollect, &QPushButton::clicked, this, [this] { m_model.PrintCollect(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    resize(580, 420);
    Reload();
    InstallKeyRouting();
}

void TFrmTouchPrintShiftTable::Reload()
{
    m_day->setText(ui::Q(core::FormatDateTime("yyyy-mm-dd", m_model.Day())));
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->removeCellWidget(r, kReprintColumn);
    m_grid->clearContents();
    m_grid->setRowCount(m_model.GridRowCount());
    const auto &rows = m_model.Rows();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ClosedShiftListModel::Row &row = rows[static_cast<std::size_t>(r)];
        const std::string texts[] = {"", row.Cashier, row.ShiftText, row.StartText, row.EndText};
        for (int c = 0; c < 5; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(ui::Q(texts[c])));
        if (row.ReprintButton) {
            auto *button = new QPushButton(ui::Q(kReprintButtonText), m_grid);
            button->setObjectName(QString("btnReprint%1").arg(r));
            connect(button, &QPushButton::clicked, this, [this, r] { m_model.Reprint(r); });
            m_grid->setCellWidget(r, kReprintColumn, button);
        } else {
            auto *item = new QTableWidgetItem(ui::Q(kOpenShiftText));
            item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(r, kReprintColumn, item);
        }
    }
    if (!rows.empty())
        m_grid->setCurrentCell(0, 1);
    // Cell buttons made now are routed like the rest of the dialog.
    InstallKeyRouting();
}

void TFrmTouchPrintShiftTable::OnShown()
{
    m_model.Show();
    Reload();
    m_grid->setFocus();
}

int TFrmTouchPrintShiftTable::CurrentRow() const
{
    const int row = m_grid->currentRow();
    return row < static_cast<int>(m_model.Rows().size()) ? row : -1;
}

void TFrmTouchPrintShiftTable::SelectDay()
{
    m_model.SelectDay();
    Reload();
}

bool TFrmTouchPrintShiftTable::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    switch (key) {
    case core::PromptKey::F2:
        m_model.PrintCollect();
        return true;
    case core::PromptKey::Enter:
        m_model.Reprint(CurrentRow());
        return true;
    case core::PromptKey::F12:
    case core::PromptKey::Escape:
        reject();
        return true;
    default:
        return false;
    }
}

bool TFrmTouchPrintShiftTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier;
        if (key.key() == Qt::Key_D && (key.modifiers() & chord) == chord) {
            SelectDay();
            return true;
        }
    }
    return ui::TouchDialog::eventFilter(watched, event);
}

void ShowClosedShiftList(const ui::DialogContext &context, core::IPrompt &prompt, QWidget *parent)
{
    ClosedShiftListModel model(prompt);
    TFrmTouchPrintShiftTable dialog(context, model, parent);
    dialog.exec();
}

} // namespace reports
