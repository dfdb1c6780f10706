#include "cards/debit/CardDebitViews.h"

#include "core/Format.h"
#include "ui/LayoutHelpers.h"
#include "ui/TouchDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

using ui::Q;

QLineEdit *ReadOnlyBox(const std::string &text)
{
    auto *box = new QLineEdit(Q(text));
    box->setReadOnly(true);
    return box;
}

QTableWidget *MakeGrid(const QStringList &headers)
{
    auto *grid = new QTableWidget(0, headers.size());
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(35);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QTableWidgetItem *MoneyItem(double money)
{
    auto *item = new QTableWidgetItem(Q(core::Format("%.2f", money)));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// --- the debit dialog ------------------------------------------------------------------------

TFrmTouchCardConsume::TFrmTouchCardConsume(CardDebitModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setWindowTitle(QStringLiteral("消费卡消费"));
    auto *form = new QGridLayout;
    int row = 0;
    auto add = [&](const char *label, QWidget *box) {
        form->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        form->addWidget(box, row++, 1);
    };
    add("表面卡号：", ReadOnlyBox(model.PrintedNum()));
    add("会员姓名：", ReadOnlyBox(model.HolderName()));
    add("卡 类 型：", ReadOnlyBox(model.CardTypeName()));
    add("状    态：", ReadOnlyBox(model.StateName()));
    add("卡内余额：", ReadOnlyBox(core::Format("%.2f", model.Balance())));
    m_money = new QLineEdit(Q(core::Format("%.2f", model.ConsumeMoney())));
    m_money->setReadOnly(model.AmountLocked());
    add("消费金额：", m_money);
    m_invoice = new QLineEdit(Q(model.InvoiceText()));
    m_invoice->setMaxLength(6);
    add("发票金额：", m_invoice);

    auto *keypad = new QGridLayout;
    const char *keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "←", "清除"};
    const int codes[] = {7, 8, 9, 4, 5, 6, 1, 2, 3, 0, 10, 11, 12};
    for (int i = 0; i < 13; ++i) {
        auto *key = new QPushButton(QString::fromUtf8(keys[i]));
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QPushButton::clicked, this, [this, code = codes[i]] { Keypad(code); });
        keypad->addWidget(key, i / 3, i % 3);
    }

    m_consume = new QPushButton(QStringLiteral("扣款(F2)"));
    m_query = new QPushButton(QStringLiteral("消费卡查询(F5)"));
    m_query->setVisible(model.QueryAvailable());
    auto *close = new QPushButton(QStringLiteral("关闭(F12)"));
    connect(m_consume, &QPushButton::clicked, this, [this] { Consume(); });
    connect(m_query, &QPushButton::clicked, this, [this] { m_model.Query(); });
    connect(close, &QPushButton::clicked, this, [this] { Finish(m_model.Cancel()); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_consume);
    buttons->addWidget(m_query);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(keypad);
    layout->addLayout(buttons);
    (model.AmountLocked() ? m_invoice : m_money)->setFocus();
    if (!model.AmountLocked())
        m_money->selectAll();
}

void TFrmTouchCardConsume::Keypad(int key)
{
    QLineEdit *box = m_money->hasFocus() && !m_money->isReadOnly() ? m_money : m_invoice;
    if (key == 12)
        box->clear();
    else if (key == 11)
        box->backspace();
    else if (key == 10)
        box->insert(QStringLiteral("."));
    else
        box->insert(QString::number(key));
}

void TFrmTouchCardConsume::Consume()
{
    if (!m_model.AmountLocked())
        m_model.SetConsumeMoney(m_money->text().toDouble());
    m_model.SetInvoiceText(m_invoice->text().toStdString());
    const auto result = m_model.Consume();
    m_consume->setEnabled(m_model.ConsumeEnabled());
    if (result) {
        Finish(*result);
        return;
    }
    (m_model.FocusBox() == "money" ? m_money : m_invoice)->setFocus();
}

void TFrmTouchCardConsume::Finish(DebitResult result)
{
    m_result = result;
    done(static_cast<int>(result));
}

void TFrmTouchCardConsume::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_consume->isEnabled())
            Consume();
        return;
    case Qt::Key_F5:
        if (m_query->isVisible())
            m_model.Query();
        return;
    case Qt::Key_F12:
    case Qt::Key_Escape:
        Finish(m_model.Cancel());
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// --- the debit list --------------------------------------------------------------------------

TFrmTouchCardConsumeList::TFrmTouchCardConsumeList(CardDebitListModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setWindowTitle(QStringLiteral("消费卡扣款列表"));
    m_grid = MakeGrid({QStringLiteral("表面卡号"), QStringLiteral("扣款金额"), QStringLiteral("状态")});
    m_notPaidOnly = new QCheckBox(QStringLiteral("只显示未扣款(F3)"));
    connect(m_notPaidOnly, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetNotPaidOnly(on);
        Refresh();
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { m_model.Select(row); });
    auto *debit = new QPushButton(QStringLiteral("消费卡扣款(F2)"));
    auto *refresh = new QPushButton(QStringLiteral("刷新(F5)"));
    auto *close = new QPushButton(QStringLiteral("关闭(F12)"));
    connect(debit, &QPushButton::clicked, this, [this] { Debit(); });
    connect(refresh, &QPushButton::clicked, this, [this] {
        m_model.Refresh();
        Refresh();
    });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_notPaidOnly);
    buttons->addWidget(debit);
    buttons->addWidget(refresh);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    Refresh();
}

void TFrmTouchCardConsumeList::Refresh()
{
    const auto rows = m_model.Rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto &row = rows[static_cast<std::size_t>(i)];
        m_grid->setItem(i, 0, new QTableWidgetItem(Q(row.PrintedNum)));
        m_grid->setItem(i, 1, MoneyItem(row.Money));
        m_grid->setItem(i, 2, new QTableWidgetItem(Q(row.State)));
    }
    ui::FitGridToContents(*m_grid, 0);
    if (!rows.empty())
        m_grid->selectRow(m_model.Selected());
}

void TFrmTouchCardConsumeList::Debit()
{
    if (m_model.Debiting())
        return;
    const bool close = m_model.Debit();
    Refresh();
    if (close)
        accept();
}

void TFrmTouchCardConsumeList::reject()
{
    if (m_model.TryClose())
        QDialog::reject();
}

void TFrmTouchCardConsumeList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        Debit();
        return;
    case Qt::Key_F3:
        m_notPaidOnly->toggle();
        return;
    case Qt::Key_F5:
        m_model.Refresh();
        Refresh();
        return;
    case Qt::Key_Up:
        m_model.Up();
        Refresh();
        return;
    case Qt::Key_Down:
        m_model.Down();
        Refresh();
        return;
    case Qt::Key_F12:
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// --- the lines left open ---------------------------------------------------------------------

TFrmTouchCardUnpay::TFrmTouchCardUnpay(UnpaidCardLinesModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setWindowTitle(QStringLiteral("未扣款记录"));
    m_grid = MakeGrid({QStringLiteral("单据号"), QStringLiteral("表面卡号"), QStringLiteral("未扣款金额")});
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { m_model.Select(row); });
    auto *paid = new QPushButton(QStringLiteral("补扣(F2)"));
    auto *view = new QPushButton(QStringLiteral("查看明细(F3)"));
    auto *cancel = new QPushButton(QStringLiteral("取消(F12)"));
    connect(paid, &QPushButton::clicked, this, [this] {
        if (m_model.SupplementaryDebit())
            accept();
    });
    connect(view, &QPushButton::clicked, this, [this] { m_model.ViewDetails(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(paid);
    buttons->addWidget(view);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    Refresh();
}

void TFrmTouchCardUnpay::Refresh()
{
    const auto &lines = m_model.Lines();
    // at least one data row, empty when there are no lines
    m_grid->setRowCount(std::max(1, static_cast<int>(lines.size())));
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const model::TPayment &line = *lines[static_cast<std::size_t>(i)];
        m_grid->setItem(i, 0, new QTableWidgetItem(Q(line.OrderNo)));
        m_grid->setItem(i, 1, new QTableWidgetItem(Q(line.PaymentBillNo)));
        m_grid->setItem(i, 2, MoneyItem(line.PaymentBalance));
    }
    // order numbers, card numbers and amounts whole, none behind a scroll bar
    ui::FitGridToContents(*m_grid, 0);
    m_grid->selectRow(m_model.Selected());
}

void TFrmTouchCardUnpay::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        if (m_model.SupplementaryDebit())
            accept();
        return;
    case Qt::Key_F3:
        m_model.ViewDetails();
        return;
    case Qt::Key_F12:
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

DebitResult RunCardConsumeDialog(CardDebitModel &model)
{
    TFrmTouchCardConsume dialog(model);
    dialog.exec();
    return dialog.Result();
}

void RunCardConsumeList(CardDebitListModel &model)
{
    TFrmTouchCardConsumeList dialog(model);
    dialog.exec();
}

void RunCardUnpayDialog(UnpaidCardLinesModel &model)
{
    TFrmTouchCardUnpay dialog(model);
    dialog.exec();
}

} // namespace cards
