/*
 * Shows the rows of a coupon model in a touch dialog and replaces the caller's coupon array with
 * the coupons picked there. Each entry builds a model for its mode and hands it to
 * RunSentCouponPick; all but the number-range entry fill it from the caller's array first, because
 * the dialog draws the rows while it is constructed. Inside the dialog, clicks and keys change the
 * model and Refill then redraws the grid from it, so the model, not the grid, holds ticks and
 * totals. The picked array passes from the model to the dialog and from there to the runner.
 */
#include "sale/views/SentCouponPickView.h"

#include "params/session/SessionState.h"
#include "sale/views/ItemPickerViews.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sale {

TFrmTouchSelectSendTicket::TFrmTouchSelectSendTicket(TSentCouponPickModel &model, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_model(model)
{
    setObjectName("FrmTouchSelectSendTicket");
    setWindowTitle(QString::fromUtf8(TSentCouponPickModel::kCaption));
    resize(760, 480);
    auto *layout = new QVBoxLayout(this);
    auto *head = new QWidget(this);
    head->setObjectName("pnlHead");
    auto *range = new QHBoxLayout(head);
    m_start = new QLineEdit(head);
    m_start->setObjectName("edtStart");
    m_end = new QLineEdit(head);
    m_end->setObjectName("edtEnd");
    auto *query = new QPushButton(QStringLiteral("查询"), head);
    range->addWidget(new QLabel(QStringLiteral("起始编号"), head));
    range->addWidget(m_start);
    range->addWidget(new QLabel(QStringLiteral("终止编号"), head));
    range->addWidget(m_end);
    range->addWidget(query);
    // The range fields are built in every mode and only hidden outside Range, so Query and the
    // Enter handler can use m_start and m_end without a null check.
    head->setVisible(m_model.Mode() == TSentCouponMode::Range);
    layout->addWidget(head);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName("asgTicket");
    m_grid->setColumnCount(8);
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("表面编号"), QStringLiteral("面值"),
                                       QStringLiteral("条码"), QStringLiteral("生效日期"), QStringLiteral("到期日期"),
                                       QStringLiteral("消费券名称"), QStringLiteral("状态")});
    // One width for each of the eight columns; the column count, the header labels and the loop
    // bound have to change together with this array.
    const int widths[] = {30, 104, 69, 108, 90, 90, 138, 77};
    for (int c = 0; c < 8; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->verticalHeader()->setDefaultSectionSize(35);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    m_total = new QLabel(this);
    m_total->setObjectName("lblTotal");
    // The total takes no part in Range mode. Refill still writes its text there, which is harmless
    // while the label is hidden.
    m_total->setVisible(m_model.Mode() != TSentCouponMode::Range);
    bottom->addWidget(m_total, 1);
    m_showAll = new QPushButton(QString::fromStdString(m_model.ShowAllCaption()), this);
    m_showAll->setVisible(m_model.ShowAllAllowed);
    auto *ok = new QPushButton(QStringLiteral("确定(F2)"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消(F12)"), this);
    // A QDialog presses an auto-default button on Enter, which would compete with the Enter
    // shortcuts below. Without focus of their own, these buttons also leave it in the field or
    // grid, and the Enter handler decides by that focus.
    for (QPushButton *button : {m_showAll, ok, cancel}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        bottom->addWidget(button);
    }
    layout->addLayout(bottom);

    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    // Both texts go to the model before LeaveStart, because End is written back afterwards:
    // without copying it first, a typed end number would be overwritten by the model's older one.
    // The signal also fires when Enter moves the focus on to the end field.
    connect(m_start, &QLineEdit::editingFinished, this, [this] {
        m_model.Start = m_start->text().toStdString();
        m_model.End = m_end->text().toStdString();
        m_model.LeaveStart();
        m_end->setText(QString::fromStdString(m_model.End));
    });
    connect(m_showAll, &QPushButton::clicked, this, [this] {
        m_model.ToggleShowAll();
        m_showAll->setText(QString::fromStdString(m_model.ShowAllCaption()));
        Refill();
    });
    // A click in any column toggles the row, not just one on the tick. Refill rebuilds the check
    // items, so the tick shown is the model's answer and not the one the grid set by itself.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) {
        m_model.Toggle(row);
        Refill();
    });
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Shortcuts work wherever the focus is in the dialog, so F2 and F12 need no key handling in
    // the fields or the grid.
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { PressOk(); });
    new QShortcut(QKeySequence(Qt::Key_F12), this, [this] { reject(); });
    // Qt reports the main Enter key and the one on the number pad as two different keys, so each
    // gets its own shortcut.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
        new QShortcut(QKeySequence(key), this, [this] {
            // Enter moves on in the range fields: from the start to the end, from the end to the
            // query.
            if (m_model.Mode() == TSentCouponMode::Range && m_start->hasFocus()) {
                m_end->setFocus();
                return;
            }
            if (m_model.Mode() == TSentCouponMode::Range && m_end->hasFocus()) {
                Query();
                return;
            }
            m_grid->setFocus();
            // currentRow() is -1 while no row is current, and the first row is taken then: -1
            // toggles row 0, while 3 toggles row 3.
            m_model.Toggle(m_grid->currentRow() < 0 ? 0 : m_grid->currentRow());
            Refill();
        });
    Refill();
    if (m_model.Mode() == TSentCouponMode::Range)
        m_start->setFocus();
}

void TFrmTouchSelectSendTicket::Query()
{
    // Both fields are read again here because only leaving the start field copies them to the
    // model; an end number typed after that would otherwise be missed by the query.
    m_model.Start = m_start->text().toStdString();
    m_model.End = m_end->text().toStdString();
    m_model.Query();
    Refill();
}

void TFrmTouchSelectSendTicket::Refill()
{
    const auto &rows = m_model.Rows();
    const int current = m_model.Current;
    // An empty list still shows one blank line: 0 coupons give 1 row, 5 give 5. The loop below
    // runs over the model's rows, so that blank line gets no items.
    m_grid->setRowCount(std::max(1, static_cast<int>(rows.size())));
    m_grid->clearContents();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TSentCouponRow &row = rows[static_cast<std::size_t>(r)];
        // An item without a check state draws no box. Even setting Unchecked would draw one, so
        // rows without HasCheck keep a bare cell.
        auto *check = new QTableWidgetItem;
        if (row.HasCheck)
            check->setCheckState(row.Ticked ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(r, 0, check);
        // Column 0 holds the tick, so the seven texts move one to the right: Cells[1], the face
        // value, lands in column 2 and is the one aligned right.
        for (int c = 0; c < 7; ++c) {
            auto *item = new QTableWidgetItem(QString::fromStdString(row.Cells[static_cast<std::size_t>(c)]));
            if (row.Grey)
                item->setForeground(Qt::gray);
            if (c == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c + 1, item);
        }
    }
    // The highlight is set again from the model after the rebuild. Current may lie outside the
    // list: with 3 rows, both -1 and 3 select nothing.
    if (current >= 0 && current < static_cast<int>(rows.size()))
        m_grid->selectRow(current);
    m_total->setText(QString::fromStdString(m_model.TotalText()));
}

void TFrmTouchSelectSendTicket::PressOk()
{
    // With a single choice the highlighted row is the answer. The arrow keys move it in the grid
    // without telling the model, so it is handed over just before Ok.
    if (!m_model.MultipleChoice())
        m_model.Current = m_grid->currentRow();
    // An empty result leaves the dialog open with its rows and ticks as they were. Otherwise the
    // array moves into the dialog, which owns it until TakeChosen.
    if (auto chosen = m_model.Ok()) {
        m_chosen = std::move(*chosen);
        accept();
    }
}

TSentCouponEnv SessionSentCouponEnv(core::IPrompt &prompt)
{
    TSentCouponEnv env;
    env.Prompt = &prompt;
    // Without a session the book code and branch number keep the defaults of TSentCouponEnv. The
    // prompt is held by address, so it has to outlive the environment.
    if (params::HasSession()) {
        env.BookCode = params::Session().BookCode();
        env.BranchNum = params::Session().BranchNum();
    }
    return env;
}

bool RunSentCouponPick(TSentCouponPickModel &model, model::TTicketSendDetailArray &coupons, QWidget *parent)
{
    TFrmTouchSelectSendTicket dialog(model, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    std::unique_ptr<model::TTicketSendDetailArray> chosen = dialog.TakeChosen();
    // The caller's array is emptied only after OK; a cancel has already returned above. If the
    // chosen array is null, the result is an empty list and still true.
    coupons.Clear();
    // A released item leaves its slot empty: each slot is taken once.
    for (int i = 0; chosen && i < chosen->Count(); ++i)
        coupons.Add(chosen->ReleaseItem(i));
    return true;
}

bool SelectOrderTickets(core::IPrompt &prompt,
                        model::TTicketSendDetailArray &coupons,
                        const model::TPosOrder &order,
                        QWidget *parent)
{
    TSentCouponPickModel model(SessionSentCouponEnv(prompt), TSentCouponMode::Order, &order);
    model.Fill(coupons);
    return RunSentCouponPick(model, coupons, parent);
}

bool TTouchSaleDialogs::SelectTicketsByNumberRange(model::TTicketSendDetailArray &coupons)
{
    // Nothing is filled from the caller's array here: the rows come from the query inside the
    // dialog, and on OK the picked ones replace whatever the array held.
    TSentCouponPickModel model(SessionSentCouponEnv(m_prompt), TSentCouponMode::Range);
    return RunSentCouponPick(model, coupons, m_parent);
}

bool TTouchSaleDialogs::SelectMemberTickets(model::TTicketSendDetailArray &coupons,
                                            int cardUserNum,
                                            const std::string &customerId,
                                            bool showAllAllowed)
{
    TSentCouponPickModel model(SessionSentCouponEnv(m_prompt), TSentCouponMode::Member);
    model.CardUserNum = cardUserNum;
    model.CustomerId = customerId;
    // This has to be set before the dialog is built, as its constructor reads the flag once to
    // show or hide the button.
    model.ShowAllAllowed = showAllAllowed;
    model.Fill(coupons);
    return RunSentCouponPick(model, coupons, m_parent);
}

bool TTouchSaleDialogs::SelectOrderTickets(model::TTicketSendDetailArray &coupons, const model::TPosOrder &order)
{
    // The namespace is needed: inside the class the plain name finds this method, which hides the
    // free function.
    return sale::SelectOrderTickets(m_prompt, coupons, order, m_parent);
}

bool TTouchSaleDialogs::SelectOneTicket(model::TTicketSendDetailArray &coupons)
{
    TSentCouponPickModel model(SessionSentCouponEnv(m_prompt), TSentCouponMode::One);
    model.Fill(coupons);
    return RunSentCouponPick(model, coupons, m_parent);
}

} // namespace sale
