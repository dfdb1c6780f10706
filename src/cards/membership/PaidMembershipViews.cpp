/*
 * Puts two modal dialogs over models that hold the state and do the work: one sells a paid
 * membership, the other lists a member's purchases and refunds the selected one. Both constructors
 * read the model at once, so its Show must have run before. A change in a box goes to the model
 * first, and Refresh then copies the model's state back into the widgets. An operation closes its
 * dialog only on the model's answer; otherwise the dialog stays open. The dialogs keep references,
 * so the models must outlive them.
 */
#include "cards/membership/PaidMembershipViews.h"

#include "core/Format.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

// Reads the bytes as UTF-8; model strings or literals in another encoding would come out garbled.
QString QPaid(const std::string &text)
{
    return QString::fromStdString(text);
}

// Refresh does not rewrite these fields, so they suit only facts that stay fixed while the screen
// is open.
QLineEdit *PaidField(const std::string &text, QWidget *parent)
{
    auto *field = new QLineEdit(QPaid(text), parent);
    field->setEnabled(false);
    return field;
}

//! A box with its "..." button that opens the list choice.
QHBoxLayout *WithList(QComboBox *box, QPushButton *button)
{
    // Created without a parent; the form layout that takes the row becomes its owner.
    auto *row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(button);
    // Push buttons in a dialog are auto-default, so Enter could click one. With that off and no
    // focus taken, the keyboard stays with the boxes.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return row;
}

} // namespace

TFrmTouchVipCustomerRelat::TFrmTouchVipCustomerRelat(PaidMembershipModel &model, const ui::DialogContext &context,
                                                     QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_levels(new QComboBox(this))
    , m_periods(new QComboBox(this))
    , m_tenders(new QComboBox(this))
    , m_money(new QLineEdit(this))
    , m_newDate(new QLineEdit(this))
    , m_seller(new QPushButton(this))
{
    setObjectName("FrmTouchVipCustomerRelat");
    setWindowTitle(QPaid(kPaidMemberOperation));
    const model::TCustomerDTO &member = model.Member();
    auto *memberBox = new QFormLayout;
    memberBox->addRow(QPaid("会员姓名"), PaidField(member.Name, this));
    memberBox->addRow(QPaid("手机号码"), PaidField(member.Phone, this));
    memberBox->addRow(QPaid("卡号"), PaidField(model.PrintedNum(), this));
    memberBox->addRow(QPaid("原有效期"), PaidField(model.OldExpiryText(), this));
    m_newDate->setObjectName("dedtNewDate");
    m_newDate->setEnabled(false);
    memberBox->addRow(QPaid("续卡期到"), m_newDate);

    m_levels->setObjectName("cbbLevel");
    m_periods->setObjectName("cbbPeriod");
    m_tenders->setObjectName("cbbPaymentType");
    m_money->setObjectName("edtDepositMoney");
    // Display only: the amount comes from the model, and nothing typed here would be read back.
    m_money->setEnabled(false);
    m_seller->setObjectName("btnSeller");
    auto *levelList = new QPushButton(QPaid("..."), this);
    auto *periodList = new QPushButton(QPaid("..."), this);
    auto *tenderList = new QPushButton(QPaid("..."), this);
    auto *choice = new QFormLayout;
    choice->addRow(QPaid("等    级"), WithList(m_levels, levelList));
    choice->addRow(QPaid("周    期"), WithList(m_periods, periodList));
    choice->addRow(QPaid("收款方式"), WithList(m_tenders, tenderList));
    choice->addRow(QPaid("收款金额"), m_money);
    choice->addRow(QPaid("推卡人"), m_seller);

    // Filled before the signals are connected: the first item added moves an empty box from -1 to
    // 0, which would otherwise reach the model as the cashier's choice of level 0.
    for (const PaidLevel &level : model.Levels())
        m_levels->addItem(QPaid(level.Name));
    for (const std::string &tender : model.Tenders())
        m_tenders->addItem(QPaid(tender));
    connect(m_levels, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Refresh moves the box indexes itself; without this check those moves would call the
        // model and Refresh again from inside Refresh.
        if (!m_refreshing) {
            m_model.SelectLevel(index);
            Refresh();
        }
    });
    connect(m_periods, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_refreshing) {
            m_model.SelectPeriod(index);
            Refresh();
        }
    });
    connect(m_tenders, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_refreshing) {
            m_model.SelectTender(index);
            Refresh();
        }
    });
    // The init capture copies the box pointer, which stays valid after the loop because the dialog
    // owns the boxes.
    for (auto [button, box] : {std::pair{levelList, m_levels}, std::pair{periodList, m_periods},
                               std::pair{tenderList, m_tenders}})
        connect(button, &QPushButton::clicked, this, [box = box] { box->showPopup(); });
    connect(m_seller, &QPushButton::clicked, this, [this] {
        m_model.ChooseSeller();
        Refresh();
    });

    auto *ok = new QPushButton(QPaid("确定(F2)"), this);
    auto *refund = new QPushButton(QPaid("会员退款(F5)"), this);
    auto *cancel = new QPushButton(QPaid("取消(F12)"), this);
    for (QPushButton *button : {ok, refund, cancel}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(ok, &QPushButton::clicked, this, [this] { Apply(m_model.Deliver()); });
    connect(refund, &QPushButton::clicked, this, [this] { Apply(m_model.ShowRefunds()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *actions = new QHBoxLayout;
    actions->addWidget(ok);
    actions->addWidget(refund);
    actions->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(memberBox);
    layout->addLayout(choice);
    layout->addLayout(actions);
    InstallKeyRouting();
    // Until this call the level and tender boxes stand on their first item, whatever the model has
    // selected.
    Refresh();
}

// The model sends no change signals, so this has to follow each call that may alter it.
void TFrmTouchVipCustomerRelat::Refresh()
{
    m_refreshing = true;
    // A current level that is not on sale has no item to select, so its name is shown as the
    // placeholder, which appears only at index -1.
    if (m_model.SelectedLevel() < 0 && !m_model.LevelText().empty()) {
        m_levels->setCurrentIndex(-1);
        m_levels->setPlaceholderText(QPaid(m_model.LevelText()));
    } else {
        m_levels->setCurrentIndex(m_model.SelectedLevel());
    }
    // The periods depend on the level, so they are rebuilt each time. With the second period
    // selected, the box passes through -1 and 0 before returning to 1; the flag keeps these steps
    // from the model.
    m_periods->clear();
    for (const PaidPeriod &period : m_model.Periods())
        m_periods->addItem(QPaid(period.Kind));
    m_periods->setCurrentIndex(m_model.SelectedPeriod());
    m_tenders->setCurrentIndex(m_model.SelectedTender());
    m_money->setText(QPaid(core::Format("%.2f", m_model.Money())));
    m_newDate->setText(QPaid(core::FormatDateTime("yyyy-mm-dd", m_model.NewExpiryDate())));
    m_seller->setText(QPaid(m_model.Seller()));
    m_refreshing = false;
}

// Stay matches neither branch: the values are redrawn and the dialog remains open for another try.
void TFrmTouchVipCustomerRelat::Apply(PaidMembershipModel::Outcome outcome)
{
    Refresh();
    if (outcome == PaidMembershipModel::Outcome::Ok)
        accept();
    else if (outcome == PaidMembershipModel::Outcome::Cancel)
        reject();
}

bool TFrmTouchVipCustomerRelat::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { Apply(m_model.Deliver()); });
}

void TFrmTouchVipCustomerRelat::keyPressEvent(QKeyEvent *event)
{
    // Takes the same path as the refund button, so a refund made there closes this screen with OK
    // too. The key is not passed on.
    if (event->key() == Qt::Key_F5) {
        Apply(m_model.ShowRefunds());
        return;
    }
    TouchDialog::keyPressEvent(event);
}

int RunPaidMembershipScreen(PaidMembershipModel &model, const ui::DialogContext &context)
{
    TFrmTouchVipCustomerRelat dialog(model, context);
    // Any end other than acceptance, closing the window included, counts as 2.
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

TFrmSelectRecords::TFrmSelectRecords(PurchaseRefundModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_grid(new QTableWidget(this))
{
    setObjectName("FrmSelectRecords");
    setWindowTitle(QPaid("付费会员退款明细"));
    m_grid->setObjectName("asgRecord");
    // Count and order must match RowTexts, which also returns seven empty texts for a row without
    // a purchase.
    m_grid->setColumnCount(7);
    m_grid->setHorizontalHeaderLabels({QPaid("会员等级"), QPaid("会员周期"), QPaid("购买时间"), QPaid("支付金额"),
                                       QPaid("支付方式"), QPaid("有效期开始"), QPaid("有效期截止")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Also fires when the code moves the cell, and with -1 when no cell is current; Select ignores
    // rows out of range.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { m_model.Select(row); });
    auto *ok = new QPushButton(QPaid("退款（F2）"), this);
    auto *cancel = new QPushButton(QPaid("取消(F12)"), this);
    for (QPushButton *button : {ok, cancel}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(ok, &QPushButton::clicked, this, [this] {
        // A failed or declined refund leaves the list open with its selection.
        if (m_model.Refund())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(ok);
    actions->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(actions);
    InstallKeyRouting();
    Fill();
    m_grid->setFocus();
}

// Without purchases the model still holds one blank row, which Refund turns down.
void TFrmSelectRecords::Fill()
{
    const int rows = static_cast<int>(m_model.Rows().size());
    m_grid->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const std::vector<std::string> texts = m_model.RowTexts(row);
        for (int column = 0; column < static_cast<int>(texts.size()); ++column) {
            auto *item = new QTableWidgetItem(QPaid(texts[column]));
            // Column 3 is the paid amount in RowTexts.
            if (column == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item.
            m_grid->setItem(row, column, item);
        }
    }
    m_grid->setCurrentCell(m_model.Selected(), 0);
}

void TFrmSelectRecords::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        // The model moves first and stops at the ends: with three rows and row 2 selected, Down
        // asks for row 3, which is ignored. The grid then follows the model.
        event->key() == Qt::Key_Down ? m_model.Down() : m_model.Up();
        m_grid->setCurrentCell(m_model.Selected(), 0);
        return;
    }
    TouchDialog::keyPressEvent(event);
}

bool TFrmSelectRecords::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] {
        if (m_model.Refund())
            accept();
    });
}

int RunPurchaseRecordsList(PurchaseRefundModel &model, const ui::DialogContext &context)
{
    TFrmSelectRecords dialog(model, context);
    // ShowPurchaseRecordsForm takes 1 to mean that a refund was made.
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

} // namespace cards
