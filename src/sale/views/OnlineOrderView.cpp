/*
 * Shows the online orders at the till as a list with tabs, the chosen order's header and its
 * items, all drawn from one screen model. Clicks, keys and scans are passed to the model, and the
 * widgets are then filled again from its public fields, mostly through Refresh, so nothing shown
 * here is a second source of truth. Order actions go through RunAction as text names, whose
 * non-zero result ends the dialog. Filling the items raises the same signals as the cashier's
 * hand, so m_fillingItems mutes the handlers meanwhile.
 */
#include "sale/views/OnlineOrderView.h"

#include "ui/GridColumns.h"
#include "ui/LayoutHelpers.h"
#include "ui/ime/ImeWatcher.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace sale {

namespace {

using online::EOnlineColour;

//! The cell's text is the screen's markup: drawn as its small HTML.
class TOnlineMarkupDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the cell without its text, that is background, selection and tick box,
    // and then lays the HTML over the text's place. The markup comes from Qt::UserRole; a cell
    // without it is drawn the ordinary way.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString markup = index.data(Qt::UserRole).toString();
        if (markup.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyle *style = item.widget->style();
        // the markup goes where the cell's text would: beside a tick box, never over it
        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QTextDocument document;
        document.setDefaultFont(item.font);
        document.setHtml(QString::fromStdString(online::OnlineMarkupToHtml(markup.toStdString())));
        // a long name or remark goes on in the row's next line, as a plain cell's does
        document.setTextWidth(room.width());
        // The view paints its other cells with the same painter, so the shift to this cell's
        // corner has to be undone.
        painter->save();
        painter->translate(room.topLeft());
        document.drawContents(painter, QRectF(0, 0, room.width(), room.height()));
        painter->restore();
    }
};

QColor ColourOf(EOnlineColour colour)
{
    switch (colour) {
    case EOnlineColour::Red:
        return Qt::red;
    case EOnlineColour::Blue:
        return Qt::blue;
    default:
        return Qt::black;
    }
}

// Stores the text twice: the plain form as the cell's display text, the markup under Qt::UserRole,
// where TOnlineMarkupDelegate looks for it.
QTableWidgetItem *MarkupCell(const std::string &markup)
{
    auto *cell = new QTableWidgetItem(QString::fromStdString(online::OnlineMarkupToPlain(markup)));
    cell->setData(Qt::UserRole, QString::fromStdString(markup));
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    return cell;
}

//! A text of the platform, drawn as it is.
QTableWidgetItem *PlainCell(const std::string &text)
{
    auto *cell = new QTableWidgetItem(QString::fromStdString(text));
    // The delegate reads this role as markup, so the text is escaped first; otherwise characters
    // in a customer's or item's text could be taken for formatting.
    cell->setData(Qt::UserRole, QString::fromStdString(online::EscapeOnlineMarkup(text)));
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    return cell;
}

//! The input box shows a pick-up code or an order number of this many digits whole.
constexpr int kInputCodeDigits = 24;

// The position is the tab number given to the model's ClickTab and compared with MarkedTab: 2 is
// pnlUnReceive, "待自提". Names and captions must stay in step, and the loops over the tabs count to
// 5.
const char *const kTabNames[] = {"pnlAll", "pnlUnSend", "pnlUnReceive", "pnlSend", "pnlReceive"};
const char *const kTabCaptions[] = {"全部", "待发货", "待自提", "已发货", "已自提"};

} // namespace

TFrmOMSOnlineOrder::TFrmOMSOnlineOrder(online::TOnlineOrderScreenModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmOMSOnlineOrder"));
    setWindowTitle(QString::fromUtf8(online::kOnlineOrderCaption));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    layout->addLayout(body);

    // Left: the tabs, the order list and the 待自提 filters.
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("在线订单列表"), this));
    auto *tabRow = new QHBoxLayout;
    for (int tab = 0; tab < 5; ++tab) {
        auto *button = new QPushButton(QString::fromUtf8(kTabCaptions[tab]), this);
        button->setObjectName(QString::fromUtf8(kTabNames[tab]));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, tab] { ClickTab(tab); });
        tabRow->addWidget(button);
        m_tabs[static_cast<std::size_t>(tab)] = button;
    }
    left->addLayout(tabRow);
    m_list = new QTableWidget(1, 5, this);
    m_list->setObjectName(QStringLiteral("asgOnlineOrder"));
    m_list->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("单据"), QStringLiteral("客户"), QStringLiteral("订单日期/金额"), QStringLiteral("备注")});
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(45);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not take ownership of its delegate; the table as parent deletes it.
    m_list->setItemDelegate(new TOnlineMarkupDelegate(m_list));
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { ClickRow(row); });
    // the columns follow the room the screen gives the grid
    m_list->installEventFilter(this);
    left->addWidget(m_list, 1);
    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto *bottomRow = new QHBoxLayout(m_bottom);
    m_noticeOnly = new QCheckBox(QStringLiteral("仅显示未打包订单"), m_bottom);
    m_noticeOnly->setObjectName(QStringLiteral("chkDeliveryNotice"));
    m_notPresale = new QCheckBox(QStringLiteral("仅显示非预售订单"), m_bottom);
    m_notPresale->setObjectName(QStringLiteral("chkNotPresale"));
    bottomRow->addWidget(m_noticeOnly);
    bottomRow->addWidget(m_notPresale);
    connect(m_noticeOnly, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetDeliveryNoticeOnly(on);
        Refresh();
    });
    connect(m_notPresale, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetNotPresaleOnly(on);
        Refresh();
    });
    left->addWidget(m_bottom);
    body->addLayout(left, 1);

    // Right: the order header and its items.
    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    AddField(this, "edtOrderNo", "订单号", form);
    AddField(this, "edtState", "单据状态", form);
    AddField(this, "edtOrderTotalMoney", "帐单合计", form);
    AddField(this, "edtName", "客  户", form);
    AddField(this, "edtPhone", "电话", form);
    AddField(this, "edtDeliver", "配送方式", form);
    AddField(this, "edtFee", "运费", form);
    AddField(this, "edtPackFee", "包装费", form);
    AddField(this, "edtAddress", "收货地址", form);
    AddField(this, "edtTransfer", "物流方式", form);
    AddField(this, "edtDelivertyTime", "送达时间", form);
    AddField(this, "edtMemo", "备注", form);
    auto *waiterRow = new QHBoxLayout;
    auto *waiter = new QLineEdit(this);
    waiter->setObjectName(QStringLiteral("edtWaiter"));
    waiter->setReadOnly(true);
    // This field shares its row with a button and so is not made by AddField; it is entered by
    // hand because FillHeader looks it up by name.
    m_fields["edtWaiter"] = waiter;
    waiterRow->addWidget(waiter, 1);
    auto *employee = new QPushButton(QStringLiteral("..."), this);
    employee->setObjectName(QStringLiteral("btnEmployee"));
    m_buttons["btnEmployee"] = employee;
    connect(employee, &QPushButton::clicked, this, [this] { RunAction("btnEmployee"); });
    waiterRow->addWidget(employee);
    form->addRow(QStringLiteral("核销员"), waiterRow);
    right->addLayout(form);
    m_items = new QTableWidget(2, 5, this);
    m_items->setObjectName(QStringLiteral("asgOnlineOrderDetail"));
    m_items->setHorizontalHeaderLabels({QString(), QStringLiteral("项目"), QStringLiteral("线上数量*规格*额外服务"),
                                        QStringLiteral("数量"), QStringLiteral("金额")});
    m_items->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_items->verticalHeader()->hide();
    m_items->setItemDelegate(new TOnlineMarkupDelegate(m_items));
    // the item's name takes the room its figures leave
    ui::KeepGridFittedToRoom(*m_items, 1, true);
    right->addWidget(m_items, 1);
    // A tick of the cashier marks the item as picked up; the model draws the tick again.
    connect(m_items, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *cell) {
        // Lets through only a change in the tick column of a row that has a tick box, and none
        // made by FillItems itself.
        if (m_fillingItems || !cell || cell->column() != 0 || !(cell->flags() & Qt::ItemIsUserCheckable))
            return;
        const int row = cell->row();
        // Running the action refills the table and deletes the very cell whose signal is being
        // handled, so it waits until the event loop is back. The row number is captured, not the
        // cell, for the same reason.
        QTimer::singleShot(0, this, [this, row] { RunAction("tick:" + std::to_string(row)); });
    });
    // The weighing takes the selected item row; a click in "数量" types its quantity.
    connect(m_items, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // Clearing the table reports row -1 and a refill may move the current cell; neither may
        // overwrite the row the model has selected for weighing.
        if (!m_fillingItems && row >= 0)
            m_model.SelectedItemRow = row;
    });
    connect(m_items, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Column 3 is "数量". A click there in the third row sends "quantity:2", as rows count from
        // 0.
        if (column == 3)
            RunAction("quantity:" + std::to_string(row));
    });
    body->addLayout(right, 1);

    // Bottom: the input box with its look-ups, and under it the order's buttons, so that the box
    // keeps room for a whole pick-up code whichever buttons the order shows.
    auto *find = new QHBoxLayout;
    auto *bar = new QHBoxLayout;
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("edtInput"));
    // Keeps the input method away from this box, so that typed or scanned characters arrive as
    // they are and not as a composition.
    m_input->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        // Enter on an empty or blank box does nothing, while F9 and btnRead call Find whatever the
        // box holds.
        if (!m_input->text().trimmed().isEmpty())
            Find();
    });
    // Measured in the box's own font, with 12 pixels added for the frame: if a zero is 8 pixels
    // wide, the minimum is 24 * 8 + 12 = 204.
    m_input->setMinimumWidth(m_input->fontMetrics().horizontalAdvance(QString(kInputCodeDigits, QLatin1Char('0'))) + 12);
    find->addWidget(m_input, 1);
    connect(AddButton(this, "btnName", "...", find), &QPushButton::clicked, this, [this] {
        // The pad starts from the text in the box, and what the model returns replaces it.
        m_input->setText(QString::fromStdString(m_model.FindByPad(m_input->text().toStdString())));
        Refresh();
    });
    connect(AddButton(this, "btnRead", "查询订单(F9)", find), &QPushButton::clicked, this, [this] { Find(); });
    connect(AddButton(this, "btnPrint", "打印订单(F8)", bar), &QPushButton::clicked, this, [this] { RunAction("actPrint"); });
    connect(AddButton(this, "btnCalc", "称重(F3)", bar), &QPushButton::clicked, this, [this] { RunAction("actCalc"); });
    connect(AddButton(this, "btnCalc1", "累加(F4)", bar), &QPushButton::clicked, this, [this] { RunAction("actCalc1"); });
    connect(AddButton(this, "btnPack", "打包完成", bar), &QPushButton::clicked, this, [this] { RunAction("actPack"); });
    connect(AddButton(this, "btnMoreRefound", "多退少补", bar), &QPushButton::clicked, this,
            [this] { RunAction("actMoreRefound"); });
    connect(AddButton(this, "btnPayment", "取货结算(F2)", bar), &QPushButton::clicked, this,
            [this] { RunAction("actPayment"); });
    connect(AddButton(this, "RzBitBtn2", "取消\r\n(F12)", bar), &QPushButton::clicked, this, [this] { Leave(); });
    bar->addStretch();
    layout->addLayout(find);
    layout->addLayout(bar);

    // Owned by the screen, not a child: it lets go of the widgets before they are destroyed.
    m_ime = std::make_unique<ui::ImeWatcher>();
    m_ime->Attach(this);
    // No button is the dialog's default: the Enter that ends a scan in the input box looks the
    // code up, and must not also click the first button (the "..." of the number pad).
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Must come after all fields and buttons are made, since the fill methods use them without a
    // null check.
    Refresh();
}

TFrmOMSOnlineOrder::~TFrmOMSOnlineOrder()
{
    // The input watcher is released before the window flag changes, and both happen before
    // QDialog's destructor deletes the child widgets.
    m_ime.reset();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
}

// Adds a read-only line to the form and enters it in m_fields under its object name. That name is
// the key FillHeader uses, so renaming a field means changing both places.
QLineEdit *TFrmOMSOnlineOrder::AddField(QWidget *parent, const char *name, const char *label, QFormLayout *form)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::fromUtf8(name));
    field->setReadOnly(true);
    form->addRow(QString::fromUtf8(label), field);
    m_fields[name] = field;
    return field;
}

QPushButton *TFrmOMSOnlineOrder::AddButton(QWidget *parent, const char *name, const char *text, QHBoxLayout *row)
{
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromUtf8(name));
    row->addWidget(button);
    m_buttons[name] = button;
    return button;
}

// Gives null for a name that was not registered. FillHeader dereferences the result at once, so a
// name used there must have been added in the constructor.
QLineEdit *TFrmOMSOnlineOrder::Field(const char *name) const
{
    const auto it = m_fields.find(name);
    return it == m_fields.end() ? nullptr : it->second;
}

QPushButton *TFrmOMSOnlineOrder::Button(const char *name) const
{
    const auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

void TFrmOMSOnlineOrder::SizeToScreen(QSize screen)
{
    resize(screen);
    move(0, 0);
}

// Fits the grid first and then puts the saved widths over the result; the other order would lose
// them. It runs after a list fill and on a resize of the list. A saved column is found by its
// header text: "客户" with a width of 120 sets column 2 to 120 pixels, while a width of 0 or less
// leaves the fitted one.
void TFrmOMSOnlineOrder::FitListColumns()
{
    // The remark takes the room the number, the customer and the date with the amount leave.
    ui::FitGridToRoom(*m_list, 4, false);
    // A width the cashier saved stays the column's.
    const model::TColumnCustomSettingArray *saved = m_appliedColumns ? m_appliedColumns->PeekColSettings() : nullptr;
    for (int i = 0; saved && i < saved->Count(); ++i) {
        const model::TColumnCustomSetting *column = saved->GetItems(i);
        if (!column || column->ColWidth <= 0)
            continue;
        for (int c = 0; c < m_list->columnCount(); ++c)
            if (const QTableWidgetItem *title = m_list->horizontalHeaderItem(c);
                title && title->text().toStdString() == column->ColName)
                m_list->setColumnWidth(c, column->ColWidth);
    }
}

void TFrmOMSOnlineOrder::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again when the dialog is hidden and shown once more; the model's Show
    // and the first focus belong to the first time only.
    if (m_shown)
        return;
    m_shown = true;
    m_model.Show();
    Refresh();
    m_input->setFocus();
}

// Redraws the whole screen from the model's present state. Handlers that change more than the
// chosen order call it after the model has returned, never before.
void TFrmOMSOnlineOrder::Refresh()
{
    for (int tab = 0; tab < 5; ++tab) {
        QPushButton *button = m_tabs[static_cast<std::size_t>(tab)];
        const bool chosen = tab == m_model.MarkedTab;
        button->setChecked(chosen);
        button->setStyleSheet(chosen ? QStringLiteral("background-color: yellow; border-style: inset;") : QString());
    }
    m_bottom->setVisible(m_model.BottomVisible);
    FillList();
    FillHeader();
    FillItems();
}

void TFrmOMSOnlineOrder::FillList()
{
    const auto &rows = m_model.ListRows;
    m_list->clearContents();
    // An empty list keeps one blank row, whose cells were removed by clearContents; the header
    // titles stay.
    m_list->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const online::TOnlineListRow &row = rows[static_cast<std::size_t>(r)];
        // The order follows the header titles set in the constructor; a column added there needs
        // its text here and a higher count in the loop.
        const std::string texts[] = {row.Number, row.Document, row.Customer, row.DateMoney, row.Memo};
        for (int c = 0; c < 5; ++c) {
            QTableWidgetItem *cell = MarkupCell(texts[c]);
            if (row.HandedOut)
                cell->setBackground(QColor(0xFF, 0xBB, 0xFF));
            m_list->setItem(r, c, cell);
        }
    }
    // The saved columns go onto the grid once per setting: applying again would log and redo
    // the same work on every refresh.
    if (const model::TGridCustomSetting *setting = m_model.GridSetting.get(); setting != m_appliedColumns) {
        m_appliedColumns = setting;
        ui::ApplyGridCustomSetting(*m_list, setting, m_list->currentRow());
    }
    FitListColumns();
}

void TFrmOMSOnlineOrder::FillHeader()
{
    const online::TOnlineOrderHeader &h = m_model.Header;
    auto set = [this](const char *name, const std::string &text) { Field(name)->setText(QString::fromStdString(text)); };
    set("edtOrderNo", h.OrderNo);
    set("edtState", h.State);
    set("edtOrderTotalMoney", h.TotalMoney);
    // Works on a copy of the field's palette, so that only the text colour changes and the rest of
    // its look stays.
    QPalette palette = Field("edtOrderTotalMoney")->palette();
    palette.setColor(QPalette::Text, ColourOf(h.TotalColour));
    Field("edtOrderTotalMoney")->setPalette(palette);
    set("edtName", h.Name);
    set("edtPhone", h.Phone);
    set("edtDeliver", h.Deliver);
    set("edtFee", h.Fee);
    set("edtPackFee", h.PackFee);
    set("edtAddress", h.Address);
    set("edtTransfer", h.Transfer);
    Field("edtTransfer")->setToolTip(QString::fromStdString(h.TransferHint));
    set("edtDelivertyTime", h.DeliveryTime);
    set("edtMemo", h.Memo);
    set("edtWaiter", h.Waiter);
    Button("btnEmployee")->setEnabled(h.EmployeeEnabled);
    Button("btnPack")->setVisible(h.PackVisible);
    // The visibility set here also governs F2, which asks the button before it runs the payment.
    Button("btnPayment")->setVisible(h.PaymentVisible);
    Button("btnMoreRefound")->setVisible(h.MoreRefundVisible);
}

void TFrmOMSOnlineOrder::FillItems()
{
    const auto &rows = m_model.ItemRows;
    // Setting a cell raises itemChanged, and clearing can raise currentCellChanged. Without this
    // flag a mere redraw would run tick actions, each of which redraws again.
    m_fillingItems = true;
    m_items->clearContents();
    m_items->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const online::TOnlineItemRow &row = rows[static_cast<std::size_t>(r)];
        // A row with a negative Item shows no number in the first column.
        const std::string texts[] = {row.Item < 0 ? std::string() : row.Number, row.Title, row.OnlineQuantity,
                                     row.Quantity, row.Money};
        for (int c = 0; c < 5; ++c) {
            // Columns 1 and 2, the title and the online quantity, are shown literally; the others
            // may carry the screen's markup.
            QTableWidgetItem *cell = c == 1 || c == 2 ? PlainCell(texts[c]) : MarkupCell(texts[c]);
            cell->setForeground(ColourOf(row.Colour));
            if (c >= 3)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The checkable flag marks a row as one the cashier can tick; the itemChanged handler
            // tests the same flag.
            if (c == 0 && row.HasTickBox) {
                cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
                cell->setCheckState(row.Ticked ? Qt::Checked : Qt::Unchecked);
            }
            m_items->setItem(r, c, cell);
        }
    }
    ui::FitGridToRoom(*m_items, 1, true);
    m_fillingItems = false;
}

// The tab is disabled while the model works, so it takes no second click if events are handled in
// between.
void TFrmOMSOnlineOrder::ClickTab(int tab)
{
    m_tabs[static_cast<std::size_t>(tab)]->setEnabled(false);
    m_model.ClickTab(tab);
    m_tabs[static_cast<std::size_t>(tab)]->setEnabled(true);
    Refresh();
}

// The model returns what is to remain in the box. Empty text clears it; anything else is selected
// whole and focused, so the next scan replaces it instead of being appended.
void TFrmOMSOnlineOrder::Find()
{
    const std::string left = m_model.Find(m_input->text().toStdString());
    m_input->setText(QString::fromStdString(left));
    Refresh();
    if (!left.empty()) {
        m_input->selectAll();
        m_input->setFocus();
    }
}

// Redraws only the header and the items, which leaves the list's selection and scroll position
// alone. With no orders, a click on the blank row still arrives as row 0, so the model must cope
// with a row beyond ListRows.
void TFrmOMSOnlineOrder::ClickRow(int row)
{
    m_model.ClickRow(row);
    FillHeader();
    FillItems();
}

// The model may refuse, and then the screen stays open. Otherwise it ends with 2, the code for
// leaving without an action's result.
void TFrmOMSOnlineOrder::Leave()
{
    if (m_model.Leave())
        done(2);
}

// A window close or another default rejection asks the model too, and never ends the dialog with
// Qt's own code 0.
void TFrmOMSOnlineOrder::reject()
{
    Leave();
}

// Takes a plain name such as "actPrint" or one with a row such as "tick:3". The screen is redrawn
// in either case; a result of 0 keeps it open, and any other ends it and becomes the value of
// exec.
void TFrmOMSOnlineOrder::RunAction(const std::string &action)
{
    const int result = m_model.RunOrderAction(action);
    Refresh();
    if (result != 0)
        done(result);
}

void TFrmOMSOnlineOrder::keyPressEvent(QKeyEvent *event)
{
    // Both modifiers must be held; a plain D goes on to the switch and from there to QDialog.
    const bool ctrlAlt = (event->modifiers() & Qt::ControlModifier) && (event->modifiers() & Qt::AltModifier);
    if (ctrlAlt && event->key() == Qt::Key_D) {
        m_model.CustomiseColumns();
        Refresh();
        return;
    }
    switch (event->key()) {
    case Qt::Key_F2:
        // F2 is used up even while the payment button is hidden. The other action keys run without
        // such a test and leave it to the model to judge the order.
        if (Button("btnPayment")->isVisible())
            RunAction("actPayment");
        return;
    case Qt::Key_F3:
        RunAction("actCalc");
        return;
    case Qt::Key_F4:
        RunAction("actCalc1");
        return;
    case Qt::Key_F8:
        RunAction("actPrint");
        return;
    case Qt::Key_F9:
        Find();
        return;
    case Qt::Key_F12:
    case Qt::Key_Escape:
        Leave();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TFrmOMSOnlineOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_list)
        FitListColumns();
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The arrow only moves the focus from the input box to the list; being consumed, it does
        // not yet change the row, which takes the next press.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            m_list->setFocus();
            return true;
        }
    }
    if (watched == m_input && event->type() == QEvent::MouseButtonRelease)
        m_input->selectAll();
    return QDialog::eventFilter(watched, event);
}

int RunOnlineOrderScreen(online::TOnlineOrderScreenModel &model, QWidget *parent)
{
    TFrmOMSOnlineOrder screen(model, parent);
    // Takes the screen the parent is on, or the primary one without a parent. If there is none,
    // the dialog keeps the size its layout gives.
    if (const QScreen *shown = parent ? parent->screen() : QGuiApplication::primaryScreen())
        screen.SizeToScreen(shown->availableGeometry().size());
    const int result = screen.exec();
    // An exec that ends without done(), for instance because the dialog was hidden, yields 0;
    // callers get 2 for it, the same as for leaving.
    return result == QDialog::Rejected ? 2 : result;
}

} // namespace sale
