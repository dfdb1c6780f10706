/*
 * Puts a refund flow on screen and turns buttons and keys into calls on it; the flow decides what
 * is allowed. The constructor builds the widgets and reads the tender view for the wallet label
 * and the cash button. A click, F2 and Enter all end in Ok, which confirms, redraws, and closes
 * according to what the flow then reports. Enter alone must first pass the guard stamped when the
 * dialog was shown.
 */
#include "checkout/views/RefundDialog.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "ui/InputStamps.h"
#include "ui/LayoutHelpers.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace checkout {

namespace {

//! A control whose Enter means something of its own (an edit ends its entry with it).
bool TakesItsOwnEnter(const QWidget *widget)
{
    // A null widget fails all four casts, so with no focused widget Enter counts as the dialog's
    // own key. Subclasses of these inputs match too.
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

} // namespace

TFrmRefund::TFrmRefund(RefundFlow &flow,
                       std::function<bool()> mayTurnToCash,
                       const ui::DialogContext &context,
                       QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_flow(flow)
    , m_mayTurnToCash(std::move(mayTurnToCash))
    , m_note(new QLabel(ui::Q("【注意】线上支付方式将原路退回"), this))
    , m_wallet(new QLabel(ui::Q("包含退回零钱包金额"), this))
    , m_grid(new QTableWidget(this))
    , m_ok(new QPushButton(ui::Q("确认退款(F2)"), this))
    , m_close(new QPushButton(ui::Q("取消(F12)"), this))
    , m_toCash(new QPushButton(ui::Q("转全现金退款"), this))
{
    setObjectName("TFrmRefund");
    setWindowTitle(ui::Q("原单退款"));
    m_note->setObjectName("lbl1");
    m_wallet->setObjectName("lblCardChange");
    m_grid->setObjectName("asgPaymentDetail");
    m_ok->setObjectName("btn1");
    m_close->setObjectName("btn2");
    m_toCash->setObjectName("btn3");
    m_grid->setColumnCount(5);
    m_grid->setHorizontalHeaderLabels(
        {QString(), ui::Q("退款方式"), ui::Q("金额"), ui::Q("参考单据号"), ui::Q("备注")});
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(m_note);
    top->addStretch();
    top->addWidget(m_wallet);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    auto *keys = new QHBoxLayout;
    keys->addWidget(m_toCash);
    keys->addStretch();
    keys->addWidget(m_ok);
    keys->addWidget(m_close);
    layout->addLayout(keys);

    const RefundTenderView &view = m_flow.TenderView();
    m_wallet->setVisible(view.WalletAmount.has_value());
    // The optional is read only when it holds a value; otherwise the label is hidden with its
    // starting text. An amount of 12.5 shows as 【12.50】.
    if (view.WalletAmount)
        m_wallet->setText(ui::Q(core::Format("包含退回零钱包金额【%.2f】", *view.WalletAmount)));
    m_toCash->setVisible(view.ToCashAllowed);
    m_toCash->setEnabled(view.ToCashAllowed);

    connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
    // Asks the flow at the click, because the button's enabled state is only brought up to date by
    // ShowKeys, after a confirm.
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_flow.CloseEnabled())
            reject();
    });
    connect(m_toCash, &QPushButton::clicked, this, [this] { ToCash(); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), this), &QShortcut::activated, this,
            [this] { m_flow.AskReferenceNo(); });
    ShowRows();
    InstallKeyRouting();
}

TFrmRefund::~TFrmRefund() = default;

// Rebuilds the grid from the flow's current rows. It can be called repeatedly: setRowCount drops
// surplus rows, and setItem deletes the item it replaces.
void TFrmRefund::ShowRows()
{
    const std::vector<RefundGridRow> rows = m_flow.Rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RefundGridRow &row = rows[i];
        const int r = static_cast<int>(i);
        m_grid->setItem(r, 0, new QTableWidgetItem(QString::number(row.Number)));
        m_grid->setItem(r, 1, new QTableWidgetItem(ui::Q(row.PayBy)));
        auto *money = new QTableWidgetItem(ui::Q(core::Format("%.2f", row.Money)));
        money->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(r, 2, money);
        m_grid->setItem(r, 3, new QTableWidgetItem(ui::Q(row.BillNo)));
        m_grid->setItem(r, 4, new QTableWidgetItem(ui::Q(row.Memo)));
    }
    // The way and the amount of each refund always show whole; the memo takes what is left.
    ui::FitGridToContents(*m_grid, 4);
}

void TFrmRefund::ShowKeys()
{
    m_ok->setEnabled(m_flow.OkEnabled());
    m_close->setEnabled(m_flow.CloseEnabled());
}

void TFrmRefund::Ok()
{
    // F2 and Enter come here without passing through the button, so a disabled button alone would
    // not stop them.
    if (!m_flow.OkEnabled())
        return;
    const bool ok = m_flow.Confirm();
    // Redrawn whatever Confirm returned, so a dialog that stays open shows the flow as the attempt
    // left it.
    ShowRows();
    ShowKeys();
    // Three outcomes: success accepts; a failure after the order was saved rejects, so it cannot
    // be confirmed again from here; a failure with nothing saved leaves the dialog open. A caller
    // that gets false therefore cannot conclude that no refund was saved.
    if (ok)
        accept();
    else if (m_flow.Saved())
        reject(); // the refund order stands; what failed after it was told

}

void TFrmRefund::ToCash()
{
    // An empty callback counts as no right. The flow is called either way and gets the answer as
    // its argument; the grid is redrawn only when it reports a change to cash.
    if (m_flow.TurnToCash(m_mayTurnToCash && m_mayTurnToCash()))
        ShowRows();
}

void TFrmRefund::OnShown()
{
    m_keys.Shown(ui::LastInputMark());
}

bool TFrmRefund::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    // Reported as handled even when closing is forbidden, so that QDialog's own Escape handling
    // cannot reject the dialog behind the flow's back.
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        if (m_flow.CloseEnabled())
            reject();
        return true;
    }
    if (key == core::PromptKey::F2) {
        Ok();
        return true;
    }
    if (key == core::PromptKey::Enter) {
        if (TakesItsOwnEnter(focusWidget()))
            return false;
        // Enter moves money here: the Enter that answered the window before (delivered late, or
        // still held down and repeating) must not confirm the refund the cashier has not seen.
        if (!m_keys.Takes(event.key(), event.timestamp(), event.isAutoRepeat())) {
            core::LogInfo("原单退款窗口刚打开，确认键未生效");
            return true;
        }
        Ok();
        return true;
    }
    return false;
}

bool RunRefundDialog(RefundFlow &flow,
                     std::function<bool()> mayTurnToCash,
                     const ui::DialogContext &context,
                     QWidget *parent)
{
    TFrmRefund dialog(flow, std::move(mayTurnToCash), context, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace checkout
