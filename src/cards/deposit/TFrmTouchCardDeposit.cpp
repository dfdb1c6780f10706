#include "cards/deposit/TFrmTouchCardDeposit.h"

#include "core/FormatFloat.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace cards {

namespace {

using ui::Q;
using ui::S;

QLineEdit *DepositField(const std::string &text, QWidget *parent, const char *name)
{
    auto *field = new QLineEdit(Q(text), parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

QString DepositMoneyText(double value)
{
    return Q(core::FormatFloat("#,##0.00", value));
}

void Fill(QComboBox *combo, const std::vector<std::string> &items, int selected)
{
    combo->clear();
    for (const std::string &item : items)
        combo->addItem(Q(item));
    combo->setCurrentIndex(selected);
}

} // namespace

TFrmTouchCardDeposit::TFrmTouchCardDeposit(CardDepositModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_payment(new QLineEdit(this))
    , m_credited(new QLineEdit(this))
    , m_invoice(new QLineEdit(this))
    , m_billRef(new QLineEdit(this))
    , m_balance(DepositField("", this, "edtBalance"))
    , m_principal(DepositField("", this, "edtBalanceMoney"))
    , m_present(DepositField("", this, "edtPresentMoney"))
    , m_state(DepositField(model.StateText(), this, "edtState"))
    , m_types(new QComboBox(this))
    , m_accounts(new QComboBox(this))
    , m_branches(new QComboBox(this))
    , m_seller(DepositField("", this, "bedtSeller"))
    , m_client(DepositField("", this, "bedtClient"))
    , m_clientPick(new QPushButton(Q("..."), this))
    , m_sellerPick(new QPushButton(Q("..."), this))
    , m_clientLabel(new QLabel(Q("签单客户"), this))
    , m_transfer(new QGroupBox(Q("老会员转卡"), this))
    , m_ori(new QLineEdit(this))
    , m_deposit(new QPushButton(Q("存款(F2)"), this))
    , m_oriToggle(new QPushButton(Q("老会员转卡"), this))
{
    setObjectName("FrmTouchCardDeposit");
    setWindowTitle(Q("消费卡存款"));
    auto *card = new QFormLayout;
    m_card = card;
    card->addRow(Q("表面卡号："), DepositField(model.PrintedNum(), this, "edtPrintedNum"));
    card->addRow(Q("会员姓名："), DepositField(model.HolderName(), this, "edtName"));
    card->addRow(Q("卡 类 型："), DepositField(model.CardTypeName(), this, "edtType"));
    card->addRow(Q("状    态："), m_state);
    card->addRow(Q("卡内余额："), m_balance);
    card->addRow(Q("手机号码："), DepositField(model.Phone(), this, "edtPhone"));
    card->addRow(Q("本金："), m_principal);
    card->addRow(Q("赠金："), m_present);
    m_payment->setObjectName("edtDepositCash");
    m_payment->setMaxLength(9);
    m_credited->setObjectName("edtDepositMoney");
    m_credited->setMaxLength(9);
    m_invoice->setObjectName("edtInvoice");
    m_invoice->setMaxLength(6);
    m_billRef->setObjectName("edtBillRef");
    m_billRef->setMaxLength(20);
    m_types->setObjectName("cbbPaymentType");
    m_accounts->setObjectName("cbbAccoutBank");
    m_branches->setObjectName("cbbBranch");
    card->addRow(Q("付款金额："), m_payment);
    card->addRow(Q("存款金额："), m_credited);
    card->addRow(Q("发票金额："), m_invoice);
    card->addRow(Q("收款方式："), m_types);
    auto *refRow = new QHBoxLayout;
    auto *f6 = new QPushButton(Q("F6"), this);
    auto *f5 = new QPushButton(Q("F5"), this);
    refRow->addWidget(m_billRef, 1);
    refRow->addWidget(f6);
    refRow->addWidget(f5);
    card->addRow(Q("参考单据："), refRow);
    card->addRow(Q("现金银行："), m_accounts);
    card->addRow(Q("存款门店："), m_branches);
    // a list opened from its "..." disables the keypad until the timer's first tick
    const auto pickRow = [this](QLineEdit *field, QPushButton *pick, std::function<void()> choose) {
        auto *row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(pick);
        pick->setAutoDefault(false);
        pick->setFocusPolicy(Qt::NoFocus);
        connect(pick, &QPushButton::clicked, this, [this, choose = std::move(choose)] {
            choose();
            Refresh();
        });
        return row;
    };
    m_sellerRow = pickRow(m_seller, m_sellerPick, [this] { m_model.ChooseSeller(); });
    card->addRow(Q("推卡人"), m_sellerRow);
    m_clientRow = pickRow(m_client, m_clientPick, [this] { m_model.ChooseClient(); });
    card->addRow(m_clientLabel, m_clientRow);

    auto *keys = new QGridLayout;
    // the keypad's layout by key index
    const int place[depositkey::Count][2] = {{0, 3}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2},
                                             {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {1, 3}, {2, 3},
                                             {3, 2}, {3, 3}, {0, 4}, {1, 4}, {2, 4}};
    for (int i = 0; i < depositkey::Count; ++i) {
        auto *key = new QPushButton(Q(model.KeyLabel(i)), this);
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
        keys->addWidget(key, place[i][0], place[i][1]);
        connect(key, &QPushButton::clicked, this, [this, i] {
            m_model.KeyClick(i);
            Refresh();
        });
        m_keys.push_back(key);
    }
    auto *close = new QPushButton(Q("关闭(F12)"), this);
    for (QPushButton *b : {m_deposit, close, m_oriToggle, f5, f6})
        b->setAutoDefault(false);
    connect(m_deposit, &QPushButton::clicked, this, [this] { Deposit(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_oriToggle, &QPushButton::clicked, this, [this] {
        m_model.ToggleTransfer();
        Refresh();
    });

    auto *ori = new QHBoxLayout(m_transfer);
    m_ori->setObjectName("edtOri");
    m_ori->setMaxLength(50);
    auto *query = new QPushButton(Q("读取卡信息"), m_transfer);
    ori->addWidget(new QLabel(Q("原始卡号"), m_transfer));
    ori->addWidget(m_ori, 1);
    ori->addWidget(query);
    connect(query, &QPushButton::clicked, this, [this] {
        m_model.SetOriNumber(S(m_ori->text()));
        m_model.QueryOriCard();
        Refresh();
    });

    connect(m_payment, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.SetFocus(depositfield::Payment);
        m_model.SetPaymentText(S(text));
        Refresh();
    });
    connect(m_credited, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetCreditedText(S(text)); });
    connect(m_invoice, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetInvoiceText(S(text)); });
    connect(m_billRef, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetBillRef(S(text)); });
    connect(m_types, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (!m_refreshing) {
            m_model.SelectPaymentType(S(text));
            Refresh();
        }
    });
    connect(m_branches, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_refreshing) {
            m_model.SelectBranch(index);
            Refresh();
        }
    });
    auto *design = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(design, &QShortcut::activated, this, [this] { DesignReceipt(); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_oriToggle);
    buttons->addStretch(1);
    buttons->addWidget(m_deposit);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(card);
    layout->addWidget(m_transfer);
    layout->addLayout(keys, 1);
    layout->addLayout(buttons);
    Fill(m_accounts, model.Accounts(), model.SelectedAccount());
    Fill(m_branches, model.Branches(), model.SelectedBranch());
    InstallKeyRouting();
    Refresh();
    m_payment->setFocus();
}

void TFrmTouchCardDeposit::DesignReceipt()
{
    m_model.Parts().Prompt->message("报表设计器不可用");
}

void TFrmTouchCardDeposit::Refresh()
{
    m_refreshing = true;
    Fill(m_types, m_model.PaymentTypes(), [&] {
        const auto &types = m_model.PaymentTypes();
        for (std::size_t i = 0; i < types.size(); ++i)
            if (types[i] == m_model.PaymentType())
                return static_cast<int>(i);
        return -1;
    }());
    m_types->setEnabled(!m_model.TransferOpen());
    m_card->setRowVisible(m_branches, m_model.BranchShown());
    m_branches->setEnabled(m_model.BranchEditable());
    m_refreshing = false;
    if (m_payment->text() != Q(m_model.PaymentText()))
        m_payment->setText(Q(m_model.PaymentText()));
    m_credited->setText(Q(m_model.CreditedText()));
    m_invoice->setText(Q(m_model.InvoiceText()));
    m_billRef->setText(Q(m_model.BillRef()));
    m_credited->setReadOnly(!m_model.CreditedEditable());
    m_payment->setEnabled(m_model.AmountsEnabled());
    m_credited->setEnabled(m_model.AmountsEnabled());
    m_balance->setText(DepositMoneyText(m_model.ShownBalance()));
    m_principal->setText(DepositMoneyText(m_model.Principal()));
    m_present->setText(DepositMoneyText(m_model.PresentBalance()));
    m_card->setRowVisible(m_principal, m_model.PrincipalShown());
    m_card->setRowVisible(m_present, m_model.PrincipalShown());
    m_card->setRowVisible(m_state, !m_model.PrincipalShown());
    m_seller->setText(Q(m_model.Seller()));
    m_card->setRowVisible(m_sellerRow, m_model.SellerShown());
    m_client->setText(Q(m_model.ClientName()));
    m_card->setRowVisible(m_clientRow, m_model.ClientShown());
    m_transfer->setVisible(m_model.TransferOpen());
    m_oriToggle->setVisible(m_model.TransferShown());
    m_deposit->setEnabled(m_model.DepositEnabled());
    for (QPushButton *key : m_keys)
        key->setEnabled(m_model.KeypadEnabled());
    if (m_model.EnableTimerRunning())
        QTimer::singleShot(1000, this, [this] {
            m_model.EnableTimerTick();
            Refresh();
        });
    if (m_model.Result() == 1)
        accept();
    else if (m_model.Result() == 2)
        reject();
}

void TFrmTouchCardDeposit::Deposit()
{
    if (!m_model.DepositEnabled())
        return;
    m_model.Deposit();
    Refresh();
}

bool TFrmTouchCardDeposit::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    if (key == core::PromptKey::Enter)
        return false;
    if (key == core::PromptKey::Other && event.key() == Qt::Key_D && (event.modifiers() & Qt::ControlModifier)) {
        DesignReceipt();
        return true;
    }
    return RouteOkCancel(key, [this] { Deposit(); });
}

int RunCardDepositScreen(CardDepositModel &model, const ui::DialogContext &context)
{
    TFrmTouchCardDeposit screen(model, context);
    const int result = screen.exec() == QDialog::Accepted ? 1 : 2;
    return model.Result() == 1 ? 1 : result == 1 ? 1 : 2;
}

} // namespace cards
