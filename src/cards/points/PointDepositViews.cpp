/*
 * Lays out two touch dialogs over models that hold the state: one turns points into stored value,
 * the other books goods for points and hands them out later. An entry goes to the model first, and
 * ShowModel then writes the model's state back into the widgets. The m_filling flag is up while
 * widgets are written, so handlers that test it ignore changes the window makes itself. F2 runs
 * the main action, and F12 or Escape closes the dialog. The dialogs hold references to their
 * models, which must outlive them.
 */
#include "cards/points/PointDepositViews.h"

#include "core/FormatFloat.h"
#include "core/prompt/PromptKeys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

// The captions are UTF-8 literals, so they are converted explicitly.
QString T(const char *text)
{
    return QString::fromUtf8(text);
}

//! A disabled box of one member fact, with its label, in the grid.
QLineEdit *FactEdit(QWidget *parent, QGridLayout *grid, int row, int column, const char *label, const char *name,
                    const std::string &value)
{
    // Each fact takes two grid cells, so column 1 puts its label in cell 2 and its box in cell 3.
    grid->addWidget(new QLabel(T(label), parent), row, column * 2);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setText(ui::Q(value));
    edit->setEnabled(false);
    grid->addWidget(edit, row, column * 2 + 1);
    return edit;
}

QPushButton *ActionButton(QWidget *parent, const char *caption, const char *name)
{
    auto *button = new QPushButton(T(caption), parent);
    button->setObjectName(name);
    // Without this, Enter in an edit of the dialog could press the button and start the action.
    button->setAutoDefault(false);
    button->setMinimumSize(120, 44);
    return button;
}

} // namespace

// --- points into stored value -------------------------------------------------------------

TFrmTouchPointToDeposit::TFrmTouchPointToDeposit(PointsToDepositModel &model, const ui::DialogContext &context,
                                                 QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    setWindowTitle(T("积分转储值"));
    auto *facts = new QGridLayout;
    FactEdit(this, facts, 0, 0, "表面卡号：", "edtPrintNum", m_model.PrintedNum());
    FactEdit(this, facts, 0, 1, "客户姓名：", "edtCustName", m_model.HolderName());
    FactEdit(this, facts, 1, 0, "证件类型：", "edtCustIdType", m_model.IdType());
    FactEdit(this, facts, 1, 1, "证件编号：", "edtCustIdCode", m_model.IdNumber());
    FactEdit(this, facts, 2, 0, "可用积分：", "edtPoint", std::to_string(m_model.Available()));

    facts->addWidget(new QLabel(T("兑换积分："), this), 3, 0);
    m_points = new QLineEdit(this);
    m_points->setObjectName("edtChangePoint");
    // The range runs below zero, so a minus sign can be typed.
    m_points->setValidator(new QIntValidator(-1000000000, 1000000000, m_points));
    facts->addWidget(m_points, 3, 1);
    auto *pad = new QPushButton(T("..."), this);
    pad->setObjectName("btnNum");
    pad->setAutoDefault(false);
    facts->addWidget(pad, 3, 2);
    facts->addWidget(new QLabel(T("储值金额："), this), 4, 0);
    m_deposit = new QLineEdit(this);
    m_deposit->setObjectName("edtChangeDeposit");
    m_deposit->setReadOnly(true);
    facts->addWidget(m_deposit, 4, 1);
    auto *rule = new QLabel(ui::Q(m_model.RuleText()), this);
    rule->setObjectName("lblRole");
    facts->addWidget(rule, 5, 0, 1, 4);

    m_exchange = ActionButton(this, "兑换(F2)", "btnExchange");
    QPushButton *cancel = ActionButton(this, "取消(F12)", "btnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_exchange);
    buttons->addWidget(cancel);

    // textEdited comes from the cashier's typing and not from setText, so ShowModel does not feed
    // its own text back into the model.
    connect(m_points, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_filling)
            return;
        // Text that is no number yet, such as an empty box or a lone minus, becomes 0.
        m_model.SetPoints(text.toDouble());
        m_filling = true;
        // Only the amount is rewritten; putting the points text back while the cashier types would
        // move the cursor.
        m_deposit->setText(ui::Q(m_model.DepositText()));
        m_filling = false;
    });
    // The pad changes the model and not the box, so the window is redrawn when it reports an
    // entry.
    connect(pad, &QPushButton::clicked, this, [this] {
        if (m_model.InputPoints())
            ShowModel();
    });
    connect(m_exchange, &QPushButton::clicked, this, [this] { Exchange(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(facts);
    layout->addLayout(buttons);
    // Comes after the widgets are made, because ShowModel writes through m_points, m_deposit and
    // m_exchange.
    ShowModel();
    InstallKeyRouting();
}

// Copies the model into the window, including whether the exchange button may be pressed.
void TFrmTouchPointToDeposit::ShowModel()
{
    m_filling = true;
    m_points->setText(ui::Q(core::FormatFloat("0", m_model.Points())));
    m_deposit->setText(ui::Q(m_model.DepositText()));
    m_exchange->setEnabled(m_model.ExchangeEnabled());
    m_filling = false;
}

void TFrmTouchPointToDeposit::Exchange()
{
    // The button stays off while the model works, and ShowModel then sets it back from the model's
    // own answer.
    m_exchange->setEnabled(false);
    const bool done = m_model.Exchange();
    ShowModel();
    // Success closes the dialog with Accepted, which RunPointToDepositScreen returns as true.
    // After a failure the cursor goes back to the points, provided another try is allowed.
    if (done)
        accept();
    else if (m_model.ExchangeEnabled())
        m_points->setFocus();
}

// Returns true for a key the dialog has used up and false for one it leaves alone.
bool TFrmTouchPointToDeposit::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F2) {
        Exchange();
        return true;
    }
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    return false;
}

bool RunPointToDepositScreen(PointsToDepositModel &model, const ui::DialogContext &context)
{
    TFrmTouchPointToDeposit screen(model, context);
    return screen.exec() == QDialog::Accepted;
}

// --- the pre-exchange and its pick-up page ---------------------------------------------------

TFrmTouchPreConsumePoint::TFrmTouchPreConsumePoint(PreConsumePointModel &model, const ui::DialogContext &context,
                                                   QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    setWindowTitle(T("积分预兑换"));
    auto *pages = new QHBoxLayout;
    const char *pageCaptions[] = {"积分预兑换", "预兑换核销"};
    const char *pageNames[] = {"pnlPre", "pnlAuditPre"};
    // The captions, the button names, the stack's pages and the PreConsumePage values must keep
    // one order, since a single index serves them all.
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton(T(pageCaptions[i]), this);
        button->setObjectName(pageNames[i]);
        button->setAutoDefault(false);
        // The index is captured by value, because the loop variable is gone by the time of the
        // click.
        connect(button, &QPushButton::clicked, this, [this, i] { ShowPage(static_cast<PreConsumePage>(i)); });
        pages->addWidget(button);
        m_pages[static_cast<std::size_t>(i)] = button;
    }

    // The booking page is added first and the pick-up grid second, which gives them stack indexes
    // 0 and 1.
    m_stack = new QStackedWidget(this);
    auto *booking = new QWidget(m_stack);
    auto *grid = new QGridLayout(booking);
    FactEdit(booking, grid, 0, 0, "表面卡号：", "edtPrintNum", m_model.Card().PrintedNum());
    FactEdit(booking, grid, 0, 1, "客户姓名：", "edtCustName", m_model.HolderName());
    FactEdit(booking, grid, 1, 0, "证件类型：", "edtCustIdType", m_model.IdType());
    FactEdit(booking, grid, 1, 1, "证件编号：", "edtCustIdCode", m_model.IdNumber());
    FactEdit(booking, grid, 2, 0, "可用积分：", "edtPoint", m_model.AvailableText());
    for (int r = 0; r < 3; ++r) {
        const std::size_t i = static_cast<std::size_t>(r);
        // The first line's widgets carry no number and the later ones do: cbbGoods, cbbGoods2,
        // cbbGoods3.
        const QString n = r == 0 ? QString() : QString::number(r + 1);
        // The member facts fill grid rows 0 to 2, so the goods lines take rows 3 to 5 and the
        // total row 6.
        const int row = 3 + r;
        grid->addWidget(new QLabel(T("兑换物品%1：").arg(r + 1), booking), row, 0);
        auto *list = new QComboBox(booking);
        list->setObjectName("cbbGoods" + n);
        // The entries keep the order of the model's goods, so the list index can go straight to
        // ChooseGoods.
        for (const TSortPoitObject &goods : m_model.Goods())
            list->addItem(ui::Q(PreConsumePointModel::Caption(goods)));
        // A combo box selects its first entry when it is filled; this sets it back to nothing
        // chosen.
        list->setCurrentIndex(-1);
        // activated reports the cashier's choice and not a setCurrentIndex from ShowModel.
        connect(list, qOverload<int>(&QComboBox::activated), this, [this, r](int index) {
            if (m_filling)
                return;
            m_model.ChooseGoods(r, index);
            ShowModel();
        });
        m_goods[i] = list;
        grid->addWidget(list, row, 1);
        auto *pick = new QPushButton(T("..."), booking);
        pick->setObjectName("btnSelect" + n);
        pick->setAutoDefault(false);
        connect(pick, &QPushButton::clicked, this, [this, r] {
            // The result is not looked at; the redraw shows whatever the model holds after the
            // picker closes.
            m_model.PickGoods(r);
            ShowModel();
        });
        grid->addWidget(pick, row, 2);
        grid->addWidget(new QLabel(T("数量："), booking), row, 3);
        auto *count = new QLineEdit(booking);
        count->setObjectName("edtNum" + n);
        // The quantity is entered through the pad beside it, so the model sees each change.
        count->setReadOnly(true);
        m_counts[i] = count;
        grid->addWidget(count, row, 4);
        auto *countPad = new QPushButton(T("..."), booking);
        countPad->setObjectName("btnNum" + n);
        countPad->setAutoDefault(false);
        connect(countPad, &QPushButton::clicked, this, [this, r] {
            if (m_model.InputCount(r))
                ShowModel();
        });
        grid->addWidget(countPad, row, 5);
        grid->addWidget(new QLabel(T("积分："), booking), row, 6);
        auto *points = new QLineEdit(booking);
        points->setObjectName("edtChangePoint" + n);
        points->setEnabled(false); // the points follow from goods and quantity
        m_points[i] = points;
        grid->addWidget(points, row, 7);
    }
    grid->addWidget(new QLabel(T("本次兑换积分："), booking), 6, 0);
    m_total = new QLineEdit(booking);
    m_total->setObjectName("edtTotalPoint");
    m_total->setReadOnly(true);
    grid->addWidget(m_total, 6, 1);
    m_stack->addWidget(booking);

    m_grid = new QTableWidget(0, 5, m_stack);
    m_grid->setObjectName("asgPreConsumePoint");
    m_grid->setHorizontalHeaderLabels({QString(), T("兑换流水号"), T("兑换商品名称"), T("兑换份数"), T("取货核销")});
    // Column 0 has no caption and stays hidden; FillGrid fills columns 1 to 4.
    m_grid->setColumnHidden(0, true);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stack->addWidget(m_grid);

    m_exchange = ActionButton(this, "预兑换(F2)", "btnExchange");
    QPushButton *cancel = ActionButton(this, "取消(F12)", "btnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_exchange);
    buttons->addWidget(cancel);
    connect(m_exchange, &QPushButton::clicked, this, [this] { Book(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pages);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);
    ShowModel();
    InstallKeyRouting();
}

void TFrmTouchPreConsumePoint::ShowPage(PreConsumePage page)
{
    // The model changes page first, because FillGrid reads the open records from it.
    m_model.ShowPage(page);
    if (page == PreConsumePage::PickUp)
        FillGrid();
    ShowModel();
}

void TFrmTouchPreConsumePoint::FillGrid()
{
    // Going through zero rows drops the old items and buttons, so no button of an earlier list is
    // left behind.
    m_grid->setRowCount(0);
    m_grid->setRowCount(m_model.GridRows());
    for (std::size_t r = 0; r < m_model.Open().size(); ++r) {
        const model::TConsumePoint &record = *m_model.Open()[r];
        const int row = static_cast<int>(r);
        m_grid->setItem(row, 1, new QTableWidgetItem(ui::Q(record.ConsumePointFid)));
        m_grid->setItem(row, 2, new QTableWidgetItem(ui::Q(record.ConsumePointItemName)));
        auto *amount = new QTableWidgetItem(ui::Q(core::FormatFloat("0.00", record.ConsumePointAmount)));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, 3, amount);
        auto *pickUp = new QPushButton(T("取货"), m_grid);
        pickUp->setAutoDefault(false);
        // The button remembers its row as a position in Open(). A pick-up can shift the records
        // behind it, so the grid is filled again after each success. With three rows, picking up
        // row 0 makes the former row 1 the new row 0.
        connect(pickUp, &QPushButton::clicked, this, [this, row] {
            if (m_model.PickUp(row))
                FillGrid();
        });
        m_grid->setCellWidget(row, 4, pickUp);
    }
}

void TFrmTouchPreConsumePoint::ShowModel()
{
    // Held up until all widgets are written, so that the goods handler does not take the refill
    // for a choice.
    m_filling = true;
    const int page = static_cast<int>(m_model.Page());
    m_stack->setCurrentIndex(page);
    for (int i = 0; i < 2; ++i)
        m_pages[static_cast<std::size_t>(i)]->setStyleSheet(i == page ? "background-color: yellow;" : "");
    // The pick-up page works through the button in each row, so the booking button is hidden
    // there.
    m_exchange->setVisible(m_model.Page() == PreConsumePage::Booking);
    m_exchange->setEnabled(m_model.BookingEnabled());
    for (std::size_t r = 0; r < 3; ++r) {
        const PreConsumeLine &line = m_model.Lines()[r];
        // An index of -1 shows the list with nothing chosen.
        m_goods[r]->setCurrentIndex(line.Goods);
        m_counts[r]->setText(QString::number(line.Count));
        m_points[r]->setText(ui::Q(PreConsumePointModel::PointsText(line.Points)));
    }
    m_total->setText(ui::Q(PreConsumePointModel::PointsText(m_model.Total())));
    m_filling = false;
}

// The window is redrawn before it closes or stays, so after a failed booking the cashier sees the
// model's present state.
void TFrmTouchPreConsumePoint::Book()
{
    const bool done = m_model.Book();
    ShowModel();
    if (done)
        accept();
}

bool TFrmTouchPreConsumePoint::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F2) {
        // On the pick-up page F2 does nothing but still counts as handled.
        if (m_model.Page() == PreConsumePage::Booking)
            Book();
        return true;
    }
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    return false;
}

void RunPreConsumePointScreen(PreConsumePointModel &model, const ui::DialogContext &context)
{
    TFrmTouchPreConsumePoint screen(model, context);
    // The dialog's result is dropped; the caller learns nothing from it about a booking.
    screen.exec();
}

} // namespace cards
