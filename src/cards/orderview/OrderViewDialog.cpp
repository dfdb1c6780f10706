/*
 * Shows one order in a modal, read-only dialog: labelled header boxes above tabs with grids and
 * memos. The constructor builds and fills everything once from the OrderViewModel, and nothing is
 * read again for display, so a later change in the model does not appear. Printing, opening a
 * history entry and designing the report are passed on to the model, which must outlive the
 * dialog. Rows are addressed by index, so the order of the model's lists has to match that of the
 * grids.
 */
#include "cards/orderview/OrderViewDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace cards {

namespace {

QString OrderViewText(const std::string &text)
{
    return QString::fromStdString(text);
}

//! The labels of the header boxes; a box without one shows its name's tail.
const std::map<std::string, const char *> &HeaderLabels()
{
    // The keys must equal the names the model gives its header boxes. The map is built on the
    // first call and shared by later ones.
    static const std::map<std::string, const char *> labels = {
        {"edtOrderNo", "单据号"},         {"edtClientName", "客户"},
        {"edtBizDay", "营业日"},          {"edtBranchName", "门店"},
        {"dedtOrderDate", "单据日期"},    {"edtOrderSoldBy", "营业员"},
        {"edtOrderOperator", "操作员"},   {"edtOperatorTime", "操作时间"},
        {"edtOrderPrintedNum", "卡号"},   {"edtOrderCardUser", "持卡人"},
        {"edtOrderCardTypeDesc", "卡类型"}, {"edtOrderDiscountMoney", "折扣金额"},
        {"edtOrderPaymentMoney", "实收金额"}, {"edtOrderStateName", "状态"},
        {"edtOrderCommission", "提成"},   {"edtOrderTotalMoney", "单据金额"},
        {"edtOrderRound", "抹零"},        {"edtOrderBalance", "未结金额"},
        {"edtOrderMgrDiscount", "经理折扣"}, {"edtPostFee", "运费"},
        {"edtPaymentTime", "结账时间"},   {"edtOrderMachine", "收款机"},
        {"edtOrderPayee", "收款员"},      {"edtOrderMemo", "备注"},
        {"edtPoint", "积分"},             {"edtGross", "毛利"},
    };
    return labels;
}

// Green leaves the switch and shares the final return, which also serves a value outside the
// enumeration.
QColor LineColourOf(LineColour colour)
{
    switch (colour) {
    case LineColour::Fuchsia:
        return QColor(255, 0, 255);
    case LineColour::Purple:
        return QColor(128, 0, 128);
    case LineColour::Red:
        return QColor(255, 0, 0);
    case LineColour::Green:
        break;
    }
    return QColor(0, 128, 0);
}

QTableWidget *OrderViewGrid(QStringList headers)
{
    // Column 0 gets a blank header for the row number, so the first header passed in stands over
    // column 1. The column numbers used by the callers count from there.
    headers.prepend(QString());
    auto *grid = new QTableWidget(0, static_cast<int>(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QStringList Headers(const std::vector<std::string> &headers)
{
    QStringList list;
    for (const std::string &header : headers)
        list << OrderViewText(header);
    return list;
}

//! Fills a grid with rows of cells (the row number first); the columns from `firstRight` to
//! `lastRight` are right-aligned. A grid keeps one empty row below its header when it has none.
void FillGrid(QTableWidget &grid, const std::vector<std::vector<std::string>> &rows, int firstRight, int lastRight)
{
    // The placeholder row gets no items, so item() returns null for its cells, and code that takes
    // a row number must compare it with the model's size rather than the grid's.
    grid.setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    // Cells beyond the last column are dropped, and a row shorter than the header leaves its
    // remaining cells without items.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()) && c < grid.columnCount(); ++c) {
            auto *item = new QTableWidgetItem(OrderViewText(rows[r][c]));
            if (c >= firstRight && c <= lastRight)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item.
            grid.setItem(r, c, item);
        }
}

} // namespace

TFrmViewPosOrder::TFrmViewPosOrder(OrderViewModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setWindowTitle(OrderViewText(model.Caption()));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    m_pages = new QTabWidget;
    m_pages->addTab(LinePage(), QStringLiteral("销售项目"));
    m_pages->addTab(PaymentPage(), QStringLiteral("收款信息"));
    // Optional pages are left out rather than hidden, so tab index 2 is the history or, without
    // one, the order information.
    if (model.HistoryPageShown())
        m_pages->addTab(HistoryPage(), QStringLiteral("反结帐历史"));
    if (model.ClientOrderPageShown())
        m_pages->addTab(ClientOrderPage(), QStringLiteral("订购信息"));

    auto *ok = new QPushButton(QStringLiteral("确定"));
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    m_print = new QPushButton(QStringLiteral("打印"));
    // Completing an order is not a step of this view: its button stays hidden and does nothing.
    m_complete = new QPushButton(QStringLiteral("完成订单"));
    m_complete->setVisible(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Printing leaves the dialog open.
    connect(m_print, &QPushButton::clicked, this, [this] { m_model.Print(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_complete);
    buttons->addWidget(m_print);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HeaderPanel());
    layout->addWidget(m_pages, 1);
    // The buttons were created without a parent; attaching their layout to the dialog's makes the
    // dialog their owner.
    layout->addLayout(buttons);
    resize(1000, 700);
}

QWidget *TFrmViewPosOrder::HeaderPanel()
{
    auto *panel = new QWidget;
    auto *grid = new QGridLayout(panel);
    constexpr int kPerRow = 4;
    int index = 0;
    // The boxes follow the order of the model's header list, filling the rows from left to right.
    for (const auto &[name, value] : m_model.Header()) {
        const auto label = HeaderLabels().find(name);
        auto *box = new QLineEdit(OrderViewText(value));
        box->setReadOnly(true);
        box->setObjectName(OrderViewText(name));
        if (name == "edtOrderNo")
            box->setToolTip(OrderViewText(m_model.OrderNoHint()));
        const int row = index / kPerRow;
        // Each entry takes two grid columns, label then box: index 5 gives row 5 / 4 = 1 and
        // column (5 % 4) * 2 = 2, with its box in column 3.
        const int column = (index % kPerRow) * 2;
        // A name without a label is shown in full and without the colon.
        grid->addWidget(new QLabel(label != HeaderLabels().end() ? QString::fromUtf8(label->second) + QStringLiteral("：")
                                                                 : OrderViewText(name)),
                        row, column);
        grid->addWidget(box, row, column + 1);
        m_boxes.emplace_back(name, box);
        ++index;
    }
    return panel;
}

QWidget *TFrmViewPosOrder::LinePage()
{
    m_lines = OrderViewGrid(Headers(OrderViewModel::LineHeaders()));
    std::vector<std::vector<std::string>> cells;
    for (const OrderViewModel::LineRow &row : m_model.Lines())
        cells.push_back(row.Cells);
    // The model's cells already begin with the row number, so the right-aligned range 3 to 9
    // counts that column.
    FillGrid(*m_lines, cells, 3, 9);
    // The loop runs over the model's lines and not the grid's rows, and the null check covers
    // cells that a short row left without an item.
    for (int r = 0; r < static_cast<int>(m_model.Lines().size()); ++r) {
        const QColor colour = LineColourOf(m_model.Lines()[r].Colour);
        for (int c = 0; c < m_lines->columnCount(); ++c)
            if (QTableWidgetItem *item = m_lines->item(r, c))
                item->setForeground(colour);
    }
    // "成本单价" and "毛利" follow the number column and the first seven headers.
    m_lines->setColumnHidden(8, !m_model.CostColumnsShown());
    // Hiding the columns instead of leaving them out keeps the other column numbers valid,
    // whatever CostColumnsShown returns.
    m_lines->setColumnHidden(9, !m_model.CostColumnsShown());
    return m_lines;
}

QWidget *TFrmViewPosOrder::PaymentPage()
{
    m_payments = OrderViewGrid(Headers(OrderViewModel::PaymentHeaders()));
    // The payment rows bring their own number in the first cell, unlike the history rows, which
    // get it here in the view.
    FillGrid(*m_payments, m_model.Payments(), 2, 4);
    return m_payments;
}

QWidget *TFrmViewPosOrder::HistoryPage()
{
    auto *page = new QWidget;
    m_history = OrderViewGrid({QStringLiteral("反结帐时间"), QStringLiteral("审核人"), QStringLiteral("收款机")});
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < m_model.History().size(); ++i) {
        // The shown number starts at 1 while OpenHistory takes the index from 0: the row numbered
        // "1" opens entry 0.
        std::vector<std::string> row{std::to_string(i + 1)};
        row.insert(row.end(), m_model.History()[i].begin(), m_model.History()[i].end());
        rows.push_back(std::move(row));
    }
    // The range -1 to -1 matches no column, so nothing is right-aligned.
    FillGrid(*m_history, rows, -1, -1);
    connect(m_history, &QTableWidget::cellClicked, this, [this](int row, int) {
        // With no history the empty placeholder row can still be clicked; row 0 is then not below
        // size 0 and nothing is opened.
        if (row < static_cast<int>(m_model.History().size()))
            m_model.OpenHistory(row);
    });
    auto *view = new QPushButton(QStringLiteral("反结帐内容"));
    connect(view, &QPushButton::clicked, this, [this] { ViewChangeContent(); });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_history, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(view);
    layout->addLayout(buttons);
    return page;
}

QWidget *TFrmViewPosOrder::ClientOrderPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // Adds a label and a read-only box below what the page already holds, so the order of the
    // calls is the order on the page.
    auto memo = [layout](const char *label, const std::string &text) {
        layout->addWidget(new QLabel(QString::fromUtf8(label)));
        auto *box = new QPlainTextEdit(OrderViewText(text));
        box->setReadOnly(true);
        layout->addWidget(box);
        return box;
    };
    memo("帐单地址：", m_model.BillTo());
    m_shipTo = memo("送货地址：", m_model.ShipTo());
    memo("注意事项：", m_model.ClientMemo());
    return page;
}

// Looks the box up by the model's name, not by its label; an unknown name gives null.
QLineEdit *TFrmViewPosOrder::HeaderBox(const std::string &name) const
{
    for (const auto &[boxName, box] : m_boxes)
        if (boxName == name)
            return box;
    return nullptr;
}

void TFrmViewPosOrder::ViewChangeContent()
{
    // The grid exists only when the model asked for the history page.
    if (!m_history)
        return;
    // currentRow is -1 while no cell is current, and it may be the placeholder row, so both ends
    // are checked.
    const int row = m_history->currentRow();
    if (row >= 0 && row < static_cast<int>(m_model.History().size()))
        m_model.OpenHistory(row);
}

void TFrmViewPosOrder::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+D goes on to QDialog, as do Enter and Esc
    // with their usual effect on a dialog.
    if (event->key() == Qt::Key_D && event->modifiers() == Qt::ControlModifier) {
        m_model.DesignReport();
        return;
    }
    QDialog::keyPressEvent(event);
}

// True only when the dialog was accepted; "取消" and Esc give false.
bool RunOrderViewDialog(OrderViewModel &model)
{
    TFrmViewPosOrder dialog(model);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace cards
