#include "sale/views/AssembleSplitView.h"

#include "core/FormatFloat.h"
#include "core/TDateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace sale {

namespace {

constexpr int kColumns = 13;

QString Text3(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return QString::fromLatin1(text);
}

QString DateText(core::TDateTime value)
{
    return value.Value() == 0 ? QString() : QString::fromStdString(core::FormatDateTime("yyyy-mm-dd", value));
}

QLineEdit *AddField(QGridLayout *grid, QWidget *parent, int row, int column, const char *label, const char *name)
{
    grid->addWidget(new QLabel(QString::fromUtf8(label), parent), row, column * 2);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    grid->addWidget(edit, row, column * 2 + 1);
    return edit;
}

} // namespace

TAssembleSplitDialog::TAssembleSplitDialog(TAssembleSplitModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchAssembleSplit"));
    setWindowTitle(QString::fromUtf8(TAssembleSplitModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QGridLayout;
    m_fid = AddField(header, this, 0, 0, "单据流水号", "edtFid");
    m_fid->setEnabled(false);
    m_item = AddField(header, this, 0, 1, "商品项目", "edtItemName");
    m_item->setReadOnly(true);
    m_item->installEventFilter(this);
    header->addWidget(new QLabel(QStringLiteral("仓库"), this), 0, 4);
    m_storehouse = new QComboBox(this);
    m_storehouse->setObjectName(QStringLiteral("cbbStorehouseNum"));
    for (const auto &storehouse : model.Storehouses())
        m_storehouse->addItem(QString::fromStdString(storehouse->StorehouseName));
    header->addWidget(m_storehouse, 0, 5);
    m_date = AddField(header, this, 1, 0, "操作日期", "dedtDate");
    m_date->setEnabled(false);
    header->addWidget(new QLabel(QStringLiteral("方式"), this), 1, 2);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("cbbType"));
    for (const std::string &mode : TAssembleSplitModel::Modes())
        m_mode->addItem(QString::fromStdString(mode));
    m_mode->installEventFilter(this);
    header->addWidget(m_mode, 1, 3);
    m_memo = AddField(header, this, 1, 2, "备注", "edtMemo");
    m_state = AddField(header, this, 2, 0, "状态", "edtStateName");
    m_state->setEnabled(false);
    m_amount = AddField(header, this, 2, 1, "数量", "edtAmount");
    m_amount->installEventFilter(this);
    m_price = AddField(header, this, 2, 2, "单价", "edtPrice");
    m_price->setEnabled(false);
    m_lot = AddField(header, this, 3, 0, "批次", "edtLotNum");
    m_lot->setReadOnly(true);
    m_lot->installEventFilter(this);
    m_produce = AddField(header, this, 3, 1, "生产日期", "dedtProduce");
    m_assist = AddField(header, this, 3, 2, "数量(辅)", "edtAssistAmount");
    m_assist->installEventFilter(this);
    m_stock = AddField(header, this, 4, 0, "库存", "edtStory");
    m_stock->setEnabled(false);
    layout->addLayout(header);

    m_grid = new QTableWidget(1, kColumns, this);
    m_grid->setObjectName(QStringLiteral("asgDetail"));
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                                       QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("数量(辅)"),
                                       QStringLiteral("库存"), QStringLiteral("库存(辅)"), QStringLiteral("单价"),
                                       QStringLiteral("金额"), QStringLiteral("备注"), QStringLiteral("批次"),
                                       QStringLiteral("生产日期")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(35);
    m_grid->setColumnWidth(0, 25);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid);

    auto *footer = new QHBoxLayout;
    m_scale = new QCheckBox(QStringLiteral("启用电子秤"), this);
    m_scale->setObjectName(QStringLiteral("chkEnableCalc"));
    footer->addWidget(m_scale);
    footer->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setEnabled(model.OkEnabled());
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    footer->addWidget(ok);
    footer->addWidget(cancel);
    layout->addLayout(footer);

    if (model.ReadOnly()) {
        m_mode->setEnabled(false);
        m_amount->setReadOnly(true);
        m_storehouse->setEnabled(false);
        m_memo->setReadOnly(true);
    }
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_scale, &QCheckBox::toggled, this, [this](bool on) { m_model.ScaleEnabled = on; });
    connect(m_storehouse, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        m_model.ChooseStorehouse(index);
        Refresh();
    });
    connect(m_mode, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        m_model.Mode = TAssembleSplitModel::Modes()[static_cast<std::size_t>(index)];
    });
    connect(m_amount, &QLineEdit::editingFinished, this, [this] {
        if (m_filling)
            return;
        ReadHeader();
        m_model.QuantityLeft();
        Refresh();
        FocusAfterRefusal();
    });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) {
        m_model.ClickRow(row);
        Refresh();
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        m_model.LineDoubleClick(row);
        Refresh();
    });
    Refresh();
}

void TAssembleSplitDialog::ReadHeader()
{
    bool ok = false;
    const double amount = m_amount->text().toDouble(&ok);
    if (ok)
        m_model.Quantity = amount;
    const double assist = m_assist->text().toDouble(&ok);
    if (ok)
        m_model.AssistQuantity = assist;
    m_model.Memo = m_memo->text().toStdString();
}

void TAssembleSplitDialog::Refresh()
{
    m_filling = true;
    m_fid->setText(QString::fromStdString(m_model.Fid));
    m_item->setText(QString::fromStdString(m_model.ItemName));
    m_storehouse->setCurrentIndex(m_model.StorehouseIndex);
    m_date->setText(DateText(m_model.Date));
    const auto &modes = TAssembleSplitModel::Modes();
    for (std::size_t i = 0; i < modes.size(); ++i)
        if (modes[i] == m_model.Mode)
            m_mode->setCurrentIndex(static_cast<int>(i));
    m_memo->setText(QString::fromStdString(m_model.Memo));
    m_state->setText(QString::fromStdString(m_model.StateName));
    m_amount->setText(Text3(m_model.Quantity));
    m_price->setText(QString::fromStdString(m_model.PriceText()));
    m_lot->setText(QString::fromStdString(m_model.LotNumber));
    m_produce->setText(DateText(m_model.ProducingDate));
    m_assist->setText(Text3(m_model.AssistQuantity));
    m_stock->setText(Text3(m_model.Stock));
    const auto &rows = m_model.Rows();
    m_grid->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    m_grid->clearContents();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        m_grid->setItem(row, 0, new QTableWidgetItem(row == m_model.MarkedRow ? QStringLiteral("▶") : QString()));
        for (int column = 1; column < kColumns; ++column) {
            const QString text = QString::fromStdString(m_model.CellText(row, column));
            if (column == TAssembleSplitModel::kColQuantity || column == TAssembleSplitModel::kColAssistQuantity) {
                auto *button = new QPushButton(text, m_grid);
                connect(button, &QPushButton::clicked, this, [this, row, column] {
                    m_model.LineButton(row, column);
                    Refresh();
                });
                m_grid->setCellWidget(row, column, button);
                continue;
            }
            auto *item = new QTableWidgetItem(text);
            if (column >= 4 && column <= 9)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(row, column, item);
        }
    }
    m_filling = false;
}

void TAssembleSplitDialog::FocusAfterRefusal()
{
    using Focus = TAssembleSplitModel::Focus;
    switch (m_model.FocusTo) {
    case Focus::Item: m_item->setFocus(); break;
    case Focus::Storehouse: m_storehouse->setFocus(); break;
    case Focus::Mode: m_mode->setFocus(); break;
    case Focus::Quantity:
        m_amount->setFocus();
        m_amount->selectAll();
        break;
    case Focus::Lot: m_lot->setFocus(); break;
    case Focus::Line:
        if (m_model.FocusRow >= 0)
            m_grid->selectRow(m_model.FocusRow);
        break;
    case Focus::None: break;
    }
}

void TAssembleSplitDialog::PressOk()
{
    ReadHeader();
    if (m_model.Ok()) {
        accept();
        return;
    }
    Refresh();
    FocusAfterRefusal();
}

bool TAssembleSplitDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_item) {
            m_model.SelectItem();
            Refresh();
            FocusAfterRefusal();
            return true;
        }
        if (watched == m_amount && !m_model.ReadOnly()) {
            m_model.QuantityClick();
            Refresh();
            FocusAfterRefusal();
            return true;
        }
        if (watched == m_assist) {
            m_model.AssistQuantityClick();
            Refresh();
            return true;
        }
        if (watched == m_lot) {
            m_model.LotClick();
            Refresh();
            FocusAfterRefusal();
            return true;
        }
        if (watched == m_mode && !m_model.OpenModeBox())
            return true;
    }
    if (event->type() == QEvent::KeyPress && watched == m_amount) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ReadHeader();
            m_model.QuantityEnter();
            Refresh();
            FocusAfterRefusal();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAssembleSplitDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2 && m_model.OkEnabled())
        PressOk();
    else if (event->key() == Qt::Key_F12)
        reject();
    else
        QDialog::keyPressEvent(event);
}

bool ShowAssembleSplitView(TAssembleSplitModel &model, QWidget *parent)
{
    TAssembleSplitDialog dialog(model, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace sale
