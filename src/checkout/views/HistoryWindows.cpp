/*
 * Builds two touch dialogs over their models: a browser of bills and deposits, and a repair list
 * for one business day. A click or key calls the model, and Refresh then writes the model's state
 * back over the controls, so the controls are a picture of the model rather than a second store.
 * The typed order number goes the other way through TakeTypedText, which has to run before a model
 * call that needs it, because the next Refresh overwrites the box. The history window also lends
 * the model a listener and withdraws it in its destructor. Closing with accept or reject decides
 * what the history's modal entry point reports.
 */
#include "checkout/views/HistoryWindows.h"

#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "ui/LayoutHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace checkout {

namespace {

// Starts with one empty row and allows no editing; a touch selects the whole row. The indexes in
// `rightAligned` are zero-based and count the blank first column, so {2} on the payment grid means
// 收款金额.
QTableWidget *HistoryGrid(QWidget *parent, const char *name, const QStringList &headers,
                          const std::vector<int> &rightAligned)
{
    auto *grid = new QTableWidget(1, headers.size(), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The column list travels with the grid as a dynamic property, so FillHistoryGrid needs no
    // knowledge of which grid it fills. The property name must stay the same in both functions.
    grid->setProperty("rightAligned", QVariant::fromValue(QList<int>(rightAligned.begin(), rightAligned.end())));
    return grid;
}

// Replaces the whole content with `rows`, one string per cell from column 0. Empty `rows` leave
// the grid with its header only.
void FillHistoryGrid(QTableWidget &grid, const std::vector<std::vector<std::string>> &rows)
{
    const QList<int> right = grid.property("rightAligned").value<QList<int>>();
    // clearContents deletes the old items but keeps the header captions; the row count is set
    // separately afterwards.
    grid.clearContents();
    grid.setRowCount(static_cast<int>(rows.size()));
    // Cells beyond the last column are dropped, and a short row leaves its remaining cells without
    // an item: five strings in a nine-column grid fill columns 0 to 4.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size() && static_cast<int>(c) < grid.columnCount(); ++c) {
            auto *item = new QTableWidgetItem(ui::Q(rows[r][c]));
            if (right.contains(static_cast<int>(c)))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item, so nothing here deletes it.
            grid.setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
}

// Thousands separators and two decimals: 1234.5 becomes "1,234.50" and 0 becomes "0.00".
QString Amount(double value) { return ui::Q(core::FormatFloat("#,##0.00", value)); }

// Pixels: the history window aims at this width but keeps the margin free on both sides of the
// screen.
constexpr int kHistoryWidest = 1100;
constexpr int kHistoryMargin = 12;
constexpr int kPaymentRowsInSight = 3;
constexpr int kLineRowsInSight = 6;
//! The room a grid's column keeps beside its widest text.
constexpr int kCellRoom = 8;

//! A grid's height with its header, this many rows and a scroll bar under them.
int GridHeightFor(const QTableWidget &grid, int rows)
{
    // With a header of 25, rows of 30, a scroll bar of 15 and a frame of 1, three rows need 25 +
    // 90 + 15 + 2 = 132 pixels. The scroll bar is counted even while it is hidden, so its
    // appearance doesn't cover a row.
    return grid.horizontalHeader()->sizeHint().height() + rows * grid.verticalHeader()->defaultSectionSize()
           + grid.horizontalScrollBar()->sizeHint().height() + 2 * grid.frameWidth();
}

} // namespace

// --- the transaction history -------------------------------------------------------------------

TFrmTouchFindPosHistory::TFrmTouchFindPosHistory(HistoryModel &model, const ui::DialogContext &context,
                                                 QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchFindPosHistory"));
    setWindowTitle(ui::Q(HistoryModel::kCaption));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnl3"));
    auto *topRow = new QHBoxLayout(top);
    // The order here is only the order on screen. It differs from the order of the modes in
    // Refresh, so each name is paired with its mode instead of relying on position.
    const std::pair<const char *, HistoryModel::ListMode> panels[] = {{"pnlPre", HistoryModel::AllBills},
                                                                      {"pnlAuditPre", HistoryModel::AllDeposits},
                                                                      {"pnlCancle", HistoryModel::AbnormalBills},
                                                                      {"pnlDeposit", HistoryModel::AbnormalDeposits}};
    for (const auto &[name, mode] : panels) {
        QPushButton *panel = Button(name, QString(), top);
        // A click toggles the check mark by itself, but the Refresh in the handler sets it again
        // from the model's mode, so touching the active panel doesn't leave it unchecked.
        panel->setCheckable(true);
        topRow->addWidget(panel);
        // The init-capture copies the mode: a structured binding can't be captured directly in
        // C++17, and the handler runs long after the loop has ended.
        connect(panel, &QPushButton::clicked, this, [this, listMode = mode] {
            m_model.ChooseList(listMode);
            Refresh();
        });
    }
    QPushButton *history = Button("pnlHistory", QStringLiteral("历史异常  账单"), top);
    topRow->addWidget(history);
    connect(history, &QPushButton::clicked, this, [this] { m_model.OpenRepair(); });
    layout->addWidget(top);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcCenter"));
    // the bill page
    auto *bills = new QWidget(m_pages);
    bills->setObjectName(QStringLiteral("tabOrder"));
    auto *billLayout = new QVBoxLayout(bills);
    auto *fields = new QGridLayout();
    m_orderNoLabel = new QLabel(bills);
    m_orderNoLabel->setObjectName(QStringLiteral("lblOrderNO"));
    fields->addWidget(m_orderNoLabel, 0, 0);
    QLineEdit *orderNo = Field("edtPosOrder", bills);
    // Field makes its edits read-only; this one is opened again and is the window's only edit for
    // typing.
    orderNo->setReadOnly(false);
    fields->addWidget(orderNo, 0, 1);
    QPushButton *input = Button("btn1", QStringLiteral("..."), bills);
    fields->addWidget(input, 0, 2);
    // The typed text is handed over first, so the model starts from what the box shows and the
    // following Refresh doesn't bring back an older number.
    connect(input, &QPushButton::clicked, this, [this] {
        TakeTypedText();
        m_model.InputOrderNo();
        Refresh();
    });
    connect(orderNo, &QLineEdit::returnPressed, this, [this] {
        TakeTypedText();
        m_model.SearchTyped();
        Refresh();
    });
    const std::pair<const char *, const char *> billFields[] = {
        {"edtMoney", "交易金额"},   {"edtState", "单据状态"},       {"edtOrderExternalNo", "外部流水号"},
        {"edtPaid", "实收金额"},    {"edtCharge", "找零金额"},      {"edtOrderTime", "交易时间"},
        {"edtCardChangeMoney", "存入零钱"}, {"edtPhone", "手机号码"}};
    // Row 0 holds the order number, so the eight fields take rows 1 to 8.
    int row = 1;
    for (const auto &[name, caption] : billFields) {
        auto *label = new QLabel(QString::fromUtf8(caption), bills);
        // This label is kept because Refresh replaces its caption with the model's; the other
        // captions in the list stay fixed. The comparison goes through std::string, as == on two
        // char pointers would compare addresses.
        if (std::string(name) == "edtOrderExternalNo") {
            m_externalNoLabel = label;
            label->setObjectName(QStringLiteral("lblOrderExternalNo"));
        }
        fields->addWidget(label, row, 0);
        fields->addWidget(Field(name, bills), row, 1);
        ++row;
    }
    billLayout->addLayout(fields);
    m_payments = HistoryGrid(bills, "asgPayment", {QString(), "收款方式", "收款金额", "参考单据号", "备注"}, {2});
    m_lines = HistoryGrid(bills, "asgOrderDetail",
                          {QString(), "项目", "数量", "单价", "金额", "折扣", "实际应收", "积分", "备注"},
                          {2, 3, 4, 5, 6});
    // The grids come from a free function that doesn't register them, so they are entered here for
    // Control to find.
    m_controls["asgPayment"] = m_payments;
    m_controls["asgOrderDetail"] = m_lines;
    // Every figure whole: the item's name and the payment's remark take the room left. The
    // payments keep three rows in sight, the order's lines six and what room is left.
    ui::KeepGridFittedToRoom(*m_payments, 4, false);
    ui::KeepGridFittedToRoom(*m_lines, 1, true);
    m_payments->setFixedHeight(GridHeightFor(*m_payments, kPaymentRowsInSight));
    m_lines->setMinimumHeight(GridHeightFor(*m_lines, kLineRowsInSight));
    billLayout->addWidget(m_payments);
    billLayout->addWidget(m_lines, 1);
    // The bill page must be added before the deposit page: Refresh switches by index, 0 for bills
    // and 1 for deposits.
    m_pages->addWidget(bills);

    // the deposit page
    auto *depositPage = new QWidget(m_pages);
    depositPage->setObjectName(QStringLiteral("tabDeposit"));
    auto *depositFields = new QGridLayout(depositPage);
    const std::pair<const char *, const char *> deposits[] = {
        {"edtDepositFid", "存款编号："},  {"edtPrintedNum", "存款卡号："},   {"edtCardName", "会员姓名："},
        {"edtType", "存款状态："},        {"edtEmploeeName", "操作员："},    {"edtPaymentType", "收款方式："},
        {"edtDepositCash", "付款金额："}, {"edtDepositMoney", "存款金额："}, {"edtInvoice", "发票金额："},
        {"edtDepositDate", "存款时间："}, {"edtDepositPhone", "手机号码："}};
    // The counter starts again for the second grid. After eleven fields it stands at 11, which
    // puts btnDepositPay in the row below the last of them.
    row = 0;
    for (const auto &[name, caption] : deposits) {
        depositFields->addWidget(new QLabel(QString::fromUtf8(caption), depositPage), row, 0);
        depositFields->addWidget(Field(name, depositPage), row, 1);
        ++row;
    }
    QPushButton *depositQuery = Button("btnDepositQuery", QStringLiteral("..."), depositPage);
    depositFields->addWidget(depositQuery, 0, 2);
    connect(depositQuery, &QPushButton::clicked, this, [this] {
        m_model.InputDepositFid();
        Refresh();
    });
    QPushButton *depositPay = Button("btnDepositPay", QStringLiteral("已收款"), depositPage);
    depositFields->addWidget(depositPay, row, 1);
    connect(depositPay, &QPushButton::clicked, this, [this] {
        m_model.DepositPay();
        Refresh();
    });
    m_pages->addWidget(depositPage);
    layout->addWidget(m_pages);

    auto *bottom = new QHBoxLayout();
    const std::pair<const char *, const char *> buttons[] = {
        {"RzBitBtn3", "上一单(F4)"}, {"RzBitBtn4", "下一单(F5)"},    {"btn2", "取消(F12)"},
        {"btn3", "确定(F2)"},        {"btn4", "重打账单(F3)"},       {"btnInvocie", "单据开票(F6)"},
        {"btnPrintInvoice", "退货(F7)"}, {"RzBitBtn1", "电子券反核销(F8)"}, {"btnCopy", "复制(F9)"},
        {"btnPaid", "已收款"}};
    for (const auto &[name, caption] : buttons)
        bottom->addWidget(Button(name, QString::fromUtf8(caption), this));
    layout->addLayout(bottom);
    // Connects a button by its name. The name must already be registered through Button: at()
    // throws on an unknown one, and the cast is unchecked, so the name of an edit or grid would be
    // undefined behaviour.
    const auto on = [this](const char *name, auto action) {
        connect(static_cast<QPushButton *>(m_controls.at(name)), &QPushButton::clicked, this, action);
    };
    // Set after the buttons exist, because ShowBrowsing looks three of them up by name and would
    // throw if the model called back earlier.
    m_model.SetBrowsingListener([this] { ShowBrowsing(); });
    on("RzBitBtn3", [this] {
        m_model.Up();
        Refresh();
    });
    on("RzBitBtn4", [this] {
        m_model.Down();
        Refresh();
    });
    on("btn2", [this] { reject(); });
    on("btn3", [this] { Select(HistoryModel::ResultView); });
    // Reprinting takes the number in the box as it stands, even when it was typed without pressing
    // Enter.
    on("btn4", [this] {
        TakeTypedText();
        m_model.Reprint();
    });
    on("btnInvocie", [this] {
        TakeTypedText();
        m_model.PrintInvoice();
    });
    on("btnPrintInvoice", [this] { Select(HistoryModel::ResultReturn); });
    on("RzBitBtn1", [this] {
        m_model.ReversePlatformCoupons();
        Refresh();
    });
    on("btnCopy", [this] { Select(HistoryModel::ResultCopy); });
    // as wide as the till's screen leaves room for (the order's lines have nine columns)
    resize(std::max(sizeHint().width(), std::min(kHistoryWidest, context.ScreenWidth() - 2 * kHistoryMargin)),
           sizeHint().height());
    // a settled order closes the screen with cancel: the caller gets no order back
    on("btnPaid", [this] {
        if (m_model.Paid())
            reject();
        else
            Refresh();
    });
    InstallKeyRouting();
}

// Creates a button and registers it under its name, which must be unique in the window because a
// second one would replace the first in the map. Without a focus policy, a touch leaves the focus
// in the order number box, so typing can go on.
QPushButton *TFrmTouchFindPosHistory::Button(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    m_controls[name] = button;
    return button;
}

// Creates a read-only edit and registers it in the same map as the buttons, so both kinds share
// one set of names.
QLineEdit *TFrmTouchFindPosHistory::Field(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    m_controls[name] = edit;
    return edit;
}

// Returns null for an unknown name, unlike the at() lookups inside the class, which throw.
QWidget *TFrmTouchFindPosHistory::Control(const std::string &name) const
{
    const auto it = m_controls.find(name);
    return it == m_controls.end() ? nullptr : it->second;
}

// Copies the box into the model. Up, down and the list panels don't call it, so a number typed
// just before one of them is replaced by the model's on Refresh.
void TFrmTouchFindPosHistory::TakeTypedText()
{
    m_model.SetOrderNoText(ui::S(static_cast<QLineEdit *>(m_controls.at("edtPosOrder"))->text()));
}

// The listener captures `this` while the model is only referenced and can outlive the window, so
// it is cleared before the window is gone.
TFrmTouchFindPosHistory::~TFrmTouchFindPosHistory()
{
    m_model.SetBrowsingListener({});
}

// Runs both from the model's listener and from Refresh. It touches only the enabled state of the
// three buttons, so the model can switch browsing off and on without the fields being rewritten or
// the typed text being lost.
void TFrmTouchFindPosHistory::ShowBrowsing()
{
    for (const char *name : {"RzBitBtn3", "RzBitBtn4", "btnDepositPay"})
        m_controls.at(name)->setEnabled(m_model.BrowsingEnabled());
}

// Writes everything for both pages, including the one out of sight, so a page switch needs no
// separate filling. It overwrites the order number box, hence TakeTypedText before the model calls
// that use the text.
void TFrmTouchFindPosHistory::Refresh()
{
    const auto text = [this](const char *name, const std::string &value) {
        static_cast<QLineEdit *>(m_controls.at(name))->setText(ui::Q(value));
    };
    const HistoryModel::BillFields &bill = m_model.Bill();
    text("edtPosOrder", bill.PosOrder);
    text("edtOrderExternalNo", bill.ExternalNo);
    text("edtMoney", bill.Money);
    text("edtState", bill.State);
    text("edtPaid", bill.Paid);
    text("edtCharge", bill.Charge);
    text("edtCardChangeMoney", bill.CardChange);
    text("edtOrderTime", bill.OrderTime);
    text("edtPhone", bill.Phone);
    // The empty style sheet matters as much as the red one: without it the colour would stay on
    // for the next bill.
    static_cast<QLineEdit *>(m_controls.at("edtMoney"))
        ->setStyleSheet(bill.MoneyRed ? QStringLiteral("color: red;") : QString());
    m_orderNoLabel->setText(ui::Q(m_model.OrderNoLabel()));
    m_externalNoLabel->setText(ui::Q(m_model.ExternalNoLabel()));
    FillHistoryGrid(*m_lines, m_model.LineRows());
    FillHistoryGrid(*m_payments, m_model.PaymentRows());
    // Fitted after filling, since the column widths depend on the new texts. The column numbers
    // must match those given to KeepGridFittedToRoom in the constructor: the item name and the
    // payment remark.
    ui::FitGridToRoom(*m_lines, 1, true);
    ui::FitGridToRoom(*m_payments, 4, false);

    const HistoryModel::DepositFields &d = m_model.Deposit();
    text("edtDepositFid", d.Fid);
    text("edtPrintedNum", d.PrintedNum);
    text("edtCardName", d.CardName);
    text("edtType", d.State);
    text("edtEmploeeName", d.Operator);
    text("edtPaymentType", d.PaymentType);
    static_cast<QLineEdit *>(m_controls.at("edtDepositCash"))->setText(Amount(d.Cash));
    static_cast<QLineEdit *>(m_controls.at("edtDepositMoney"))->setText(Amount(d.Money));
    static_cast<QLineEdit *>(m_controls.at("edtInvoice"))->setText(Amount(d.Invoice));
    text("edtDepositDate", d.Date);
    text("edtDepositPhone", d.Phone);

    const bool deposits = m_model.CurrentPage() == HistoryModel::Page::Deposits;
    m_pages->setCurrentIndex(deposits ? 1 : 0);
    // Indexed by mode - 1, so this order must follow the enumerators from AllBills to
    // AbnormalDeposits. Mode 2, for example, reads entry 1, pnlCancle. A changed enumerator order
    // would light the wrong panel.
    const char *panelOf[] = {"pnlPre", "pnlCancle", "pnlAuditPre", "pnlDeposit"};
    for (int mode = HistoryModel::AllBills; mode <= HistoryModel::AbnormalDeposits; ++mode) {
        auto *panel = static_cast<QPushButton *>(m_controls.at(panelOf[mode - 1]));
        const bool active = m_model.Mode() == mode;
        panel->setChecked(active);
        panel->setStyleSheet(active ? QStringLiteral("background: yellow;") : QString());
    }
    static_cast<QPushButton *>(m_controls.at("pnlPre"))->setText(QStringLiteral("账单查询"));
    static_cast<QPushButton *>(m_controls.at("pnlAuditPre"))->setText(QStringLiteral("存款查询"));
    static_cast<QPushButton *>(m_controls.at("pnlCancle"))->setText(ui::Q(m_model.AbnormalBillsCaption()));
    static_cast<QPushButton *>(m_controls.at("pnlDeposit"))->setText(ui::Q(m_model.AbnormalDepositsCaption()));
    // Hiding a button also turns off its function key, because keyPressEvent passes over hidden
    // buttons.
    m_controls.at("btnInvocie")->setVisible(m_model.InvoiceVisible());
    m_controls.at("btnInvocie")->setEnabled(m_model.InvoiceVisible());
    m_controls.at("btnPrintInvoice")->setVisible(m_model.ReturnVisible());
    m_controls.at("btnCopy")->setVisible(m_model.CopyVisible());
    m_controls.at("RzBitBtn1")->setVisible(m_model.ReverseVisible());
    m_controls.at("btnDepositPay")->setVisible(m_model.DepositPayVisible());
    ShowBrowsing();
    // Read once, so that visibility and caption come from the same state. A hidden button keeps
    // its old caption.
    const PaidButtonState paid = m_model.PaidButton();
    m_controls.at("btnPaid")->setVisible(paid.Visible);
    if (paid.Visible)
        static_cast<QPushButton *>(m_controls.at("btnPaid"))->setText(ui::Q(paid.Caption));
    // On the bill page the number is selected and focused, so the next typed or scanned number
    // replaces it instead of being appended. The deposit page leaves the focus alone, as the box
    // isn't on it.
    auto *orderNo = static_cast<QLineEdit *>(m_controls.at("edtPosOrder"));
    if (!deposits) {
        orderNo->selectAll();
        orderNo->setFocus();
    }
}

// The constructor leaves the fields empty and the list panels without captions; this first Refresh
// fills them once the dialog is up.
void TFrmTouchFindPosHistory::OnShown() { Refresh(); }

// Asks the model to settle the choice of view, return or copy. Only its consent closes the window
// with accept; on a refusal the window stays open and shows the model's current state.
void TFrmTouchFindPosHistory::Select(HistoryModel::ResultKind kind)
{
    TakeTypedText();
    if (m_model.Select(kind))
        accept();
    else
        Refresh();
}

// Handles the keys that can end the dialog. False passes the key on, which is how F3 to F9 can
// still reach keyPressEvent.
bool TFrmTouchFindPosHistory::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F2) {
        Select(HistoryModel::ResultView);
        return true;
    }
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    return false;
}

// Function keys go through the buttons rather than straight to the model, so key and touch share
// one handler and the same conditions.
void TFrmTouchFindPosHistory::keyPressEvent(QKeyEvent *event)
{
    const auto click = [this](const char *name) {
        auto *button = static_cast<QPushButton *>(m_controls.at(name));
        // A hidden button is passed over here, and click() itself does nothing on a disabled one.
        // With browsing switched off, F4 and F5 therefore have no effect.
        if (!button->isHidden())
            button->click();
    };
    switch (event->key()) {
    case Qt::Key_F1: {
        // The cursor goes to the end without a selection, so typing extends the number, whereas
        // after Refresh it replaces it.
        auto *orderNo = static_cast<QLineEdit *>(m_controls.at("edtPosOrder"));
        orderNo->setFocus();
        orderNo->end(false);
        return;
    }
    case Qt::Key_F3: click("btn4"); return;
    case Qt::Key_F4: click("RzBitBtn3"); return;
    case Qt::Key_F5: click("RzBitBtn4"); return;
    case Qt::Key_F6: click("btnInvocie"); return;
    case Qt::Key_F7: click("btnPrintInvoice"); return;
    case Qt::Key_F8: click("RzBitBtn1"); return;
    case Qt::Key_F9: click("btnCopy"); return;
    default: TouchDialog::keyPressEvent(event);
    }
}

// --- the repair of a business day's abnormal orders -------------------------------------------

TFrmTouchShiftTableOrder::TFrmTouchShiftTableOrder(AbnormalRepairModel &model, const ui::DialogContext &context,
                                                   QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchShiftTableOrder"));
    setWindowTitle(ui::Q(AbnormalRepairModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *head = new QGridLayout();
    head->addWidget(new QLabel(QStringLiteral("营业日"), this), 0, 0);
    m_day = new QLineEdit(this);
    m_day->setObjectName(QStringLiteral("dedtBizday"));
    m_day->setReadOnly(true);
    head->addWidget(m_day, 0, 1);
    auto *chooseDay = new QPushButton(QStringLiteral("选择营业日"), this);
    head->addWidget(chooseDay, 0, 2);
    head->addWidget(new QLabel(QStringLiteral("单据号"), this), 1, 0);
    m_orderNo = new QLineEdit(this);
    m_orderNo->setObjectName(QStringLiteral("edtPosOrder"));
    // Day and order number are read-only; they change only through the two choose buttons, which
    // leave the choice to the model.
    m_orderNo->setReadOnly(true);
    head->addWidget(m_orderNo, 1, 1);
    auto *chooseOrder = new QPushButton(QStringLiteral("..."), this);
    chooseOrder->setObjectName(QStringLiteral("btn2"));
    head->addWidget(chooseOrder, 1, 2);
    layout->addLayout(head);
    m_grid = HistoryGrid(this, "asgOrder", {QString(), "单据号", "单据类型", "单据金额", "单据时间"}, {3});
    layout->addWidget(m_grid);
    auto *bottom = new QHBoxLayout();
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("lblTotal"));
    bottom->addWidget(m_total);
    auto *hint = new QLabel(ui::Q(AbnormalRepairModel::kHint), this);
    hint->setObjectName(QStringLiteral("lblItem"));
    bottom->addWidget(hint);
    m_repair = new QPushButton(QStringLiteral("检测修复"), this);
    m_repair->setObjectName(QStringLiteral("btnCheckOrder"));
    bottom->addWidget(m_repair);
    auto *close = new QPushButton(QStringLiteral("关闭(F12)"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(chooseDay, &QPushButton::clicked, this, [this] {
        m_model.ChooseBizday();
        Refresh();
    });
    connect(chooseOrder, &QPushButton::clicked, this, [this] {
        m_model.InputOrder();
        Refresh();
    });
    connect(m_repair, &QPushButton::clicked, this, [this] {
        m_model.Repair();
        Refresh();
    });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // The grid's row index is used as the index into the model's rows. That holds because Refresh
    // fills the grid in the order of Rows() and sorting isn't turned on.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int gridRow, int) { m_model.OpenRow(static_cast<std::size_t>(gridRow)); });
    InstallKeyRouting();
    // Called at the end of the constructor, when the controls it writes to exist.
    Refresh();
}

void TFrmTouchShiftTableOrder::Refresh()
{
    m_day->setText(m_model.HasBizday() ? ui::Q(core::FormatDateTime("yyyy-mm-dd", m_model.Bizday())) : QString());
    m_orderNo->setText(ui::Q(m_model.OrderNoText()));
    std::vector<std::vector<std::string>> rows;
    // The leading empty string fills the blank first column; without it each value would sit one
    // column too far left and the amount would lose its right alignment.
    for (const AbnormalRepairModel::Row &r : m_model.Rows())
        rows.push_back({std::string(), r.OrderNo, r.Type, r.Money, r.Time});
    FillHistoryGrid(*m_grid, rows);
    // every column in sight, as wide as its caption and its longest entry (an order number, a
    // time), and the window as wide as they are
    m_grid->resizeColumnsToContents();
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnWidth(c, m_grid->columnWidth(c) + kCellRoom);
    // Columns of 600 in all, a frame of 1 and a scroll bar of 15 give 617 pixels, so the last
    // column stays clear of the vertical scroll bar.
    m_grid->setMinimumWidth(m_grid->horizontalHeader()->length() + 2 * m_grid->frameWidth()
                            + m_grid->verticalScrollBar()->sizeHint().width());
    m_total->setText(ui::Q(m_model.TotalText()));
    m_repair->setEnabled(m_model.RepairEnabled());
}

// F12 and Escape close the dialog with reject; RunShiftTableOrderRepair ignores the result, so
// this undoes no repair.
bool TFrmTouchShiftTableOrder::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    return false;
}

// RunFindPosHistory supplies the model and calls back for the window; `order`, `kind` and
// `orderNo` are passed straight through to it. `parts` is moved from and can't be used afterwards.
bool ShowFindPosHistoryWindow(HistoryParts parts,
                              const ui::DialogContext &context,
                              QWidget *parent,
                              std::unique_ptr<model::TPosOrder> &order,
                              int &kind,
                              std::string &orderNo)
{
    return RunFindPosHistory(
        std::move(parts),
        [&](HistoryModel &model) {
            // The window lives only inside the callback, so it has withdrawn its listener before
            // control returns to the owner of the model.
            TFrmTouchFindPosHistory window(model, context, parent);
            return window.exec() == QDialog::Accepted;
        },
        order, kind, orderNo);
}

// Blocks until the dialog closes. The caller keeps the model and can read its state afterwards.
void RunShiftTableOrderRepair(AbnormalRepairModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmTouchShiftTableOrder dialog(model, context, parent);
    dialog.exec();
}

} // namespace checkout
