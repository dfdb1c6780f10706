/*
 * Shows a payment model's amounts, tender rows and buttons, and hands clicks and mapped keys back
 * to it as PaymentKey values. Press is the common path: the model acts, ShowState redraws
 * everything, and a result other than Open ends the dialog. The point value goes its own way,
 * through the check box and the event filter. One table drives the making and placing of the
 * buttons, while KeyFor holds the keyboard map separately.
 */
#include "checkout/views/TFrmTouchPayment.h"

#include "checkout/views/ViewTexts.h"
#include "core/prompt/PromptKeys.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace checkout {

namespace {

// One button: the key it sends, its object name and the panel it sits in. Within a panel the
// buttons run from left to right in table order.
struct ButtonRow
{
    PaymentKey key;
    const char *name;
    int panel; //!< 0 the tender panel, 1 the settle panel
};

// F5 lives on btnOtherPayment2 and F6 on btnOtherPayment1, as the cashiers know them.
constexpr ButtonRow kButtons[] = {
    {PaymentKey::Cash, "btnCash", 0},
    {PaymentKey::BankCard, "btnVisaCard", 0},
    {PaymentKey::Sign, "btnSign", 0},
    {PaymentKey::OtherPaymentType, "btnOtherPaymentType", 0},
    {PaymentKey::MgrDiscount, "btnMgrDiscount", 0},
    {PaymentKey::ICCard, "btnICCard", 0},
    {PaymentKey::QueryIcCard, "btnQueryIcCard", 1},
    {PaymentKey::Point, "btnPoint", 1},
    {PaymentKey::OnlinePay, "btnOnlinePay", 1},
    {PaymentKey::CardChange, "btnCardChange", 1},
    {PaymentKey::OtherPayment2, "btnOtherPayment1", 1},
    {PaymentKey::OtherPayment1, "btnOtherPayment2", 1},
    {PaymentKey::PriceQuote, "btnPriceQuote", 1},
    {PaymentKey::Pay, "btnPay", 1},
    {PaymentKey::Close, "btnClose", 1},
};

QLineEdit *ReadOnlyEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    // Keeps clicks and Tab from moving the focus here. A setFocus call from code still works, and
    // that is how the point edit gets the focus.
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QLabel *Amount(const char *name, int size, QWidget *parent)
{
    return AmountLabel(name, size, Qt::AlignRight | Qt::AlignBottom, parent);
}

} // namespace

// Keeps a reference to the model, which must outlive the window. The model's state is already read
// here, by the closing ShowState.
TFrmTouchPayment::TFrmTouchPayment(PaymentScreenModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_totalMoney(Amount("lblTotalMoney", 28, this))
    , m_totalMoneyRound(Amount("lblTotalMoneyRound", 14, this))
    , m_payMoney(Amount("lblPayMoney", 28, this))
    , m_payMoneyRound(Amount("lblPayMoneyRound", 14, this))
    , m_cancelMoney(ReadOnlyEdit("edtCancelMoney", this))
    , m_discountMoney(ReadOnlyEdit("edtDiscountMoney", this))
    , m_round(ReadOnlyEdit("edtRound", this))
    , m_change(ReadOnlyEdit("edtChange", this))
    , m_mgrDiscount(new QLabel(this))
    , m_clientName(ReadOnlyEdit("edtClientName", this))
    , m_point(ReadOnlyEdit("edtPoint", this))
    , m_pointCheck(new QCheckBox(ui::Q("积分值"), this))
    , m_grid(new QTableWidget(this))
{
    setObjectName("FrmTouchPayment");
    setWindowTitle(ui::Q(PaymentScreenModel::kCaption));
    m_mgrDiscount->setObjectName("lblMgrDiscount");
    const bool wide = Context().ScreenWidth() > core::kWideScreenWidth;
    resize(wide ? 1024 : 860, 640);

    auto *top = new QGridLayout;
    auto amountCell = [&](int row, const char *caption, QLabel *big, QLabel *small) {
        top->addWidget(new QLabel(ui::Q(caption), this), row, 0);
        auto *cell = new QHBoxLayout;
        cell->addWidget(big, 1);
        cell->addWidget(small);
        top->addLayout(cell, row, 1);
    };
    amountCell(0, "帐单合计", m_totalMoney, m_totalMoneyRound);
    amountCell(1, "应    收", m_payMoney, m_payMoneyRound);
    // The order sets the place: four to a column, each with a caption cell and a value cell. Index
    // 5, the client name, goes to row 1, with its caption in column 4 and its value in column 5.
    const std::pair<const char *, QWidget *> fields[] = {
        {"赠退合计", m_cancelMoney}, {"订单折扣", m_discountMoney}, {"四舍五入", m_round},
        {"找    零", m_change},      {"经理折扣", m_mgrDiscount},   {"客   户", m_clientName},
        {"积分值", m_point},
    };
    m_pointCheck->setObjectName("chkPoint");
    m_pointCheck->setFocusPolicy(Qt::NoFocus);
    // Listens to clicked, not toggled: setChecked in ShowState does not emit clicked, so a redraw
    // cannot come back as a choice by the cashier. ShowState runs before the focus moves because
    // it is what makes the point edit writable.
    connect(m_pointCheck, &QCheckBox::clicked, this, [this](bool checked) {
        m_model.CheckPoint(checked);
        ShowState();
        if (checked) {
            m_point->setFocus();
            m_point->selectAll();
        }
    });
    m_point->installEventFilter(this);
    int row = 0;
    for (const auto &[caption, widget] : fields) {
        // The point value has no label of its own; the check box takes the caption's cell.
        QWidget *label = widget == m_point ? static_cast<QWidget *>(m_pointCheck) : new QLabel(ui::Q(caption), this);
        top->addWidget(label, row % 4, 2 + 2 * (row / 4));
        top->addWidget(widget, row % 4, 3 + 2 * (row / 4));
        ++row;
    }

    m_grid->setObjectName("asgPaymentDetail");
    m_grid->setColumnCount(7);
    m_grid->setHorizontalHeaderLabels({"", ui::Q("收款方式"), ui::Q("付款金额"), ui::Q("收款金额"),
                                       ui::Q("四舍五入"), ui::Q("参考单据号"), ui::Q("备注")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A table with the focus would use Home, End, PageUp and PageDown to move about in its rows,
    // and here those keys choose tenders.
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    for (const ButtonRow &b : kButtons) {
        auto *button = new QPushButton(this);
        button->setObjectName(b.name);
        button->setFocusPolicy(Qt::NoFocus);
        const PaymentKey key = b.key;
        connect(button, &QPushButton::clicked, this, [this, key] { Press(key); });
        m_buttons[b.key] = button;
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    for (int panel = 0; panel < 2; ++panel) {
        auto *keys = new QHBoxLayout;
        for (const ButtonRow &b : kButtons)
            if (b.panel == panel)
                keys->addWidget(m_buttons[b.key]);
        keys->addStretch();
        layout->addLayout(keys);
    }
    // Must come before ShowState, which fits the buttons to their captions starting from the
    // m_keyWidth set here.
    LayOutButtons(wide);
    InstallKeyRouting();
    ShowState();
}

void TFrmTouchPayment::LayOutButtons(bool wide)
{
    // wide screens get the larger buttons of both panels
    m_keyWidth = wide ? 80 : 72;
    for (auto &[key, button] : m_buttons)
        button->setFixedSize(m_keyWidth, wide ? 50 : 44);
}

// Widens a button when its caption needs it, starting again from m_keyWidth so that it shrinks
// back when the caption gets shorter. With a base of 72, a widest line of 70 pixels gives 84,
// while one of 50 would need only 64 and leaves the button at 72.
void TFrmTouchPayment::FitKeysToCaptions()
{
    for (auto &[key, button] : m_buttons) {
        const QFontMetrics metrics(button->font());
        int widest = 0;
        // Captions can have several lines, and only the longest one counts for the width.
        for (const QString &line : button->text().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // the style's frame and a little air on each side of the caption
        button->setFixedWidth(std::max(m_keyWidth, widest + 14));
    }
}

// Copies the model's whole state into the widgets. It runs after each action on the model, so
// nothing set on these widgets elsewhere outlasts the next one unless the model holds it too.
void TFrmTouchPayment::ShowState()
{
    const PaymentScreenState &state = m_model.State();
    m_totalMoney->setText(ui::Q(state.TotalMoney));
    m_payMoney->setText(ui::Q(state.PayMoney));
    m_totalMoneyRound->setVisible(state.SplitDecimals);
    m_payMoneyRound->setVisible(state.SplitDecimals);
    m_totalMoneyRound->setText(ui::Q(state.TotalMoneyRound));
    m_payMoneyRound->setText(ui::Q(state.PayMoneyRound));
    // without the split labels the big amounts sit 16 pixels further right
    const int indent = state.SplitDecimals ? 0 : 16;
    m_totalMoney->setContentsMargins(indent, 0, 0, 0);
    m_payMoney->setContentsMargins(indent, 0, 0, 0);
    m_cancelMoney->setText(ui::Q(state.CancelMoney));
    m_discountMoney->setText(ui::Q(state.DiscountMoney));
    m_round->setText(ui::Q(state.Round));
    m_change->setText(ui::Q(state.Change));
    m_mgrDiscount->setText(ui::Q(state.MgrDiscount));
    m_clientName->setText(ui::Q(state.ClientName));
    m_point->setText(ui::Q(state.Point));
    m_pointCheck->setEnabled(state.PointEditable);
    m_pointCheck->setChecked(state.PointChecked);
    // The edit accepts typing only while the box is checked.
    m_point->setReadOnly(!state.PointChecked);

    // At least two rows stay visible, so an order with no tender yet shows two blank ones.
    // clearContents removes the old cells but keeps the headers.
    const int rows = std::max<int>(2, static_cast<int>(state.Rows.size()));
    m_grid->clearContents();
    m_grid->setRowCount(rows);
    // A state row must have at least the grid's seven columns, since the cells are read by index.
    for (int r = 0; r < static_cast<int>(state.Rows.size()); ++r)
        for (int c = 0; c < 7; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(ui::Q(state.Rows[r][c])));

    // Goes through the buttons, not the state, so the model is asked for the state of every key in
    // kButtons.
    for (auto &[key, button] : m_buttons) {
        const PaymentKeyState &k = state.Key(key);
        button->setText(ButtonCaption(k.Caption));
        button->setVisible(k.Shown());
        button->setEnabled(k.Usable());
    }
    // Comes after the loop because the widths are measured from the new captions.
    FitKeysToCaptions();
}

// Maps a Qt key to a payment key, with Count standing for no match. PriceQuote has no key and is
// reached by its button only. Enter is not mapped either, so it does not pay; F8 does.
PaymentKey TFrmTouchPayment::KeyFor(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_F8:
        return PaymentKey::Pay;
    case Qt::Key_F12:
    case Qt::Key_Escape:
        return PaymentKey::Close;
    case Qt::Key_Home:
        return PaymentKey::Cash;
    case Qt::Key_PageUp:
        return PaymentKey::BankCard;
    case Qt::Key_PageDown:
        return PaymentKey::Sign;
    case Qt::Key_End:
        return PaymentKey::ICCard;
    case Qt::Key_F11:
        return PaymentKey::OtherPaymentType;
    case Qt::Key_F2:
        return PaymentKey::QueryIcCard;
    case Qt::Key_F3:
        return PaymentKey::MgrDiscount;
    case Qt::Key_F4:
        return PaymentKey::OnlinePay;
    case Qt::Key_F5:
        return PaymentKey::OtherPayment1;
    case Qt::Key_F6:
        return PaymentKey::OtherPayment2;
    case Qt::Key_F7:
        return PaymentKey::Point;
    case Qt::Key_F9:
        return PaymentKey::CardChange;
    default:
        return PaymentKey::Count;
    }
}

// Works from the raw Qt key and ignores the PromptKey, so that this path and keyPressEvent share
// one map.
bool TFrmTouchPayment::OnDialogKey(core::PromptKey, const QKeyEvent &event)
{
    const PaymentKey key = KeyFor(event.key());
    if (key == PaymentKey::Count)
        return false;
    Press(key);
    return true;
}

// Handles mapped keys that reach the window as ordinary key events. The base class sees only
// unmapped ones, so Escape goes to the model as Close instead of making QDialog reject by itself.
void TFrmTouchPayment::keyPressEvent(QKeyEvent *event)
{
    const PaymentKey key = KeyFor(event->key());
    if (key == PaymentKey::Count) {
        TouchDialog::keyPressEvent(event);
        return;
    }
    Press(key);
}

// Redraws before looking at the result, so a dialog that stays open already shows what the press
// changed. Only the model's result closes it: a Close press that leaves the model Open keeps the
// window up.
void TFrmTouchPayment::Press(PaymentKey key)
{
    m_model.Press(key);
    ShowState();
    switch (m_model.Result()) {
    case PaymentScreenResult::Ok:
        done(QDialog::Accepted);
        break;
    case PaymentScreenResult::Cancel:
        done(QDialog::Rejected);
        break;
    case PaymentScreenResult::Open:
        break;
    }
}

bool TFrmTouchPayment::eventFilter(QObject *watched, QEvent *event)
{
    // Touching the point value matters only while its box is checked. The focus is set by hand
    // because the edit's NoFocus policy keeps a click from doing it. The event is still passed to
    // the base class afterwards.
    if (watched == m_point && event->type() == QEvent::MouseButtonPress && m_model.State().PointChecked) {
        m_model.ClickPointValue();
        ShowState();
        m_point->setFocus();
    }
    return TouchDialog::eventFilter(watched, event);
}

// Blocks until the dialog ends. The return value of exec is dropped, so a caller learns the
// outcome from the model.
void RunTouchPayment(PaymentScreenModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmTouchPayment screen(model, context, parent);
    screen.exec();
}

} // namespace checkout
