#include "cards/init/TFrmCardInit.h"

#include "core/FormatFloat.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cards {
namespace {

using ui::Q;
using ui::S;

QPushButton *InitButton(const char *caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(Q(caption), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLineEdit *InitEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QHBoxLayout *WithButton(QWidget *field, QPushButton *button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(button);
    return row;
}

} // namespace

CardInitView::CardInitView(CardInitScreenModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    const bool touch = model.Variant() == CardInitVariant::Touch;
    setWindowTitle(Q("初始化会员卡"));
    auto *layout = new QVBoxLayout(this);
    if (touch) {
        m_medium = new QGroupBox(Q("卡介质"), this);
        m_medium->setObjectName("grpCard");
        auto *row = new QHBoxLayout(m_medium);
        m_magnetic = new QRadioButton(Q("磁条卡"), m_medium);
        m_icCard = new QRadioButton(Q("IC卡"), m_medium);
        row->addWidget(m_magnetic);
        row->addWidget(m_icCard);
        (model.IcMedium() ? m_icCard : m_magnetic)->setChecked(true);
        connect(m_icCard, &QRadioButton::toggled, this, [this](bool on) {
            m_model.SetIcMedium(on);
            Refresh();
        });
        layout->addWidget(m_medium);
    }
    auto *form = new QFormLayout;
    m_cardType = new QComboBox(this);
    m_cardType->setObjectName("CmbCardtype");
    for (const InitCardType &type : model.CardTypes())
        m_cardType->addItem(Q(type.Name));
    m_cardType->setCurrentIndex(model.SelectedCardType());
    connect(m_cardType, &QComboBox::currentIndexChanged, this, [this](int index) { m_model.SelectCardType(index); });
    auto *typeButton = InitButton("...", "btnCardType", this);
    connect(typeButton, &QPushButton::clicked, this, [this] {
        m_model.ChooseCardType();
        m_cardType->setCurrentIndex(m_model.SelectedCardType());
    });
    form->addRow(Q("卡类型"), WithButton(m_cardType, typeButton));
    m_memo = new QLineEdit(this);
    m_memo->setObjectName("mmCardUserMemo");
    m_memo->setMaxLength(50);
    form->addRow(Q("备注"), m_memo);
    m_startLabel = new QLabel(this);
    m_printed = InitEdit("edtPrintedNum", this);
    m_printed->setMaxLength(static_cast<int>(model.PrintedNumMaxLength()));
    m_printedButton = InitButton("...", "btnPrintedNum", this);
    connect(m_printedButton, &QPushButton::clicked, this, [this] {
        TakeFields();
        m_model.EnterPrintedNum();
        Refresh();
    });
    connect(m_printed, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetPrintedNum(S(text)); });
    form->addRow(m_startLabel, WithButton(m_printed, m_printedButton));
    m_endLabel = new QLabel(Q("结束表面卡号"), this);
    m_end = InitEdit("edtEndPrintNum", this);
    m_end->setMaxLength(static_cast<int>(model.PrintedNumMaxLength()));
    m_endButton = InitButton("...", "btnEndPrintNum", this);
    connect(m_endButton, &QPushButton::clicked, this, [this] {
        TakeFields();
        m_model.EnterEndPrintedNum();
        Refresh();
    });
    connect(m_end, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.EndPrintedNum = S(text); });
    form->addRow(m_endLabel, WithButton(m_end, m_endButton));
    layout->addLayout(form);

    m_deliver = new QCheckBox(Q("初始化过程直接发卡"), this);
    m_deliver->setObjectName("chkDeliver");
    connect(m_deliver, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetDeliver(on);
        Refresh();
    });
    layout->addWidget(m_deliver);
    m_deposit = new QGroupBox(Q("初始卡存款"), this);
    m_deposit->setObjectName("grpDeposit");
    auto *deposit = new QFormLayout(m_deposit);
    m_money = InitEdit("edtDepositMoney", m_deposit);
    m_money->setText(Q(model.DepositMoneyText()));
    m_money->setReadOnly(model.DepositMoneyReadOnly());
    deposit->addRow(Q("每张卡存款金额"), m_money);
    m_cash = InitEdit("edtDepositCash", m_deposit);
    m_cash->setText(Q(model.DepositCashText()));
    connect(m_cash, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.SetDepositCashText(S(text));
        m_money->setText(Q(m_model.DepositMoneyText()));
        if (m_account)
            m_account->setCurrentIndex(m_model.SelectedAccount());
    });
    deposit->addRow(Q("每张卡付款金额"), m_cash);
    m_paymentType = new QComboBox(m_deposit);
    m_paymentType->setObjectName("cbbPaymentType");
    for (const std::string &name : model.PaymentTypes())
        m_paymentType->addItem(Q(name));
    connect(m_paymentType, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        m_model.SelectPaymentType(S(text));
        Refresh();
    });
    deposit->addRow(Q("付款方式"), m_paymentType);
    m_clientLabel = new QLabel(Q("签单客户"), m_deposit);
    m_client = InitEdit("bedtClient", m_deposit);
    m_client->setReadOnly(true);
    auto *clientButton = InitButton("...", "btnClient", m_deposit);
    connect(clientButton, &QPushButton::clicked, this, [this] {
        m_model.ChooseClient();
        Refresh();
    });
    deposit->addRow(m_clientLabel, WithButton(m_client, clientButton));
    if (!touch) {
        m_holderName = InitEdit("edtCardUserName", m_deposit);
        deposit->addRow(Q("持卡人"), m_holderName);
        m_holderPhone = InitEdit("edtCardUserPhone", m_deposit);
        deposit->addRow(Q("手机号码"), m_holderPhone);
        m_account = new QComboBox(m_deposit);
        m_account->setObjectName("cbbAccoutBank");
        for (const InitAccount &account : model.Accounts())
            m_account->addItem(Q(account.Name));
        m_account->setCurrentIndex(model.SelectedAccount());
        connect(m_account, &QComboBox::currentIndexChanged, this, [this](int index) { m_model.SelectAccount(index); });
        deposit->addRow(Q("现金银行"), m_account);
    }
    layout->addWidget(m_deposit);

    auto *skip = new QHBoxLayout;
    m_filter = new QCheckBox(Q("自动过号"), this);
    m_filter->setObjectName("chkFilter");
    m_filterText = InitEdit("edtFilter", this);
    m_filterText->setPlaceholderText(Q("多个号码逗号隔开"));
    m_filterEnd = new QRadioButton(Q("尾号"), this);
    m_filterEnd->setObjectName("rdoEnd");
    m_filterEnd->setChecked(true);
    m_filterContain = new QRadioButton(Q("包含"), this);
    m_filterContain->setObjectName("rdoContain");
    auto *modes = new QButtonGroup(this);
    modes->addButton(m_filterEnd);
    modes->addButton(m_filterContain);
    m_filterButton = InitButton("...", "btnFilter", this);
    connect(m_filter, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SkipOn = on;
        Refresh();
    });
    connect(m_filterButton, &QPushButton::clicked, this, [this] {
        TakeFields();
        m_model.EnterSkipText();
        m_filterText->setText(Q(m_model.SkipText));
    });
    for (QWidget *w : std::initializer_list<QWidget *>{m_filter, m_filterText, m_filterEnd, m_filterContain, m_filterButton})
        skip->addWidget(w);
    layout->addLayout(skip);

    m_tipPanel = new QWidget(this);
    m_tipPanel->setObjectName("pnl1");
    auto *tips = new QHBoxLayout(m_tipPanel);
    m_tip = new QLabel(m_tipPanel);
    m_tip->setObjectName("lblInitTips");
    m_okPicture = new QLabel(Q("✔"), m_tipPanel);
    m_okPicture->setObjectName("imgOk");
    m_failPicture = new QLabel(Q("✘"), m_tipPanel);
    m_failPicture->setObjectName("imgFail");
    tips->addWidget(m_okPicture);
    tips->addWidget(m_failPicture);
    tips->addWidget(m_tip, 1);
    layout->addWidget(m_tipPanel);

    auto *buttons = new QHBoxLayout;
    m_ok = InitButton("确定(F2)", "actInit", this);
    m_jump = InitButton("过号(F3)", "actJump", this);
    auto *cancel = InitButton("取消(F12)", "actCancel", this);
    connect(m_ok, &QPushButton::clicked, this, &CardInitView::PressOk);
    connect(m_jump, &QPushButton::clicked, this, &CardInitView::PressJump);
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_model.Cancel();
        reject();
    });
    buttons->addWidget(m_ok);
    buttons->addWidget(m_jump);
    if (touch) {
        m_decrypt = InitButton("会员卡解密", "actDecrypt", this);
        connect(m_decrypt, &QPushButton::clicked, this, [this] { m_model.Decrypt(); });
        buttons->addWidget(m_decrypt);
    }
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    InstallKeyRouting();
    m_printed->installEventFilter(this);
    m_end->installEventFilter(this);
    Refresh();
}

void CardInitView::TakeFields()
{
    m_model.Memo = S(m_memo->text());
    m_model.SetPrintedNum(S(m_printed->text()));
    m_model.EndPrintedNum = S(m_end->text());
    m_model.SetDepositMoneyText(S(m_money->text()));
    if (m_holderName)
        m_model.HolderName = S(m_holderName->text());
    if (m_holderPhone)
        m_model.HolderPhone = S(m_holderPhone->text());
    m_model.SkipText = S(m_filterText->text());
    m_model.SkipContains = m_filterContain->isChecked();
}

void CardInitView::Refresh()
{
    m_startLabel->setText(Q(m_model.StartLabel()));
    for (QWidget *w : std::initializer_list<QWidget *>{m_endLabel, m_end})
        w->setVisible(m_model.EndShown());
    m_endButton->setVisible(m_model.EndShown() && !m_model.SwipeOnly());
    m_printedButton->setVisible(!m_model.SwipeOnly());
    m_tipPanel->setVisible(m_model.TipPanelShown());
    m_jump->setVisible(m_model.JumpShown());
    m_jump->setEnabled(m_model.JumpShown());
    m_ok->setText(Q(m_model.OkCaption()));
    m_deliver->setVisible(m_model.DeliverShown());
    m_deliver->setChecked(m_model.Deliver());
    m_deposit->setVisible(m_model.DeliverShown());
    m_deposit->setEnabled(m_model.DepositEnabled());
    m_clientLabel->setVisible(m_model.ClientShown());
    m_client->setVisible(m_model.ClientShown());
    m_client->setText(Q(m_model.Client() ? m_model.Client()->ClientName : std::string()));
    if (m_holderName) {
        m_holderName->setVisible(m_model.HolderShown());
        m_holderPhone->setVisible(m_model.HolderShown());
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_filter, m_filterText, m_filterEnd, m_filterContain, m_filterButton})
        w->setVisible(m_model.SkipShown());
    for (QWidget *w : std::initializer_list<QWidget *>{m_filterText, m_filterEnd, m_filterContain, m_filterButton})
        w->setEnabled(m_model.SkipOn);
    if (S(m_printed->text()) != m_model.PrintedNum())
        m_printed->setText(Q(m_model.PrintedNum()));
    if (S(m_end->text()) != m_model.EndPrintedNum)
        m_end->setText(Q(m_model.EndPrintedNum));
    m_tip->setText(Q(m_model.Tip()));
    m_okPicture->setVisible(m_model.OkPicture());
    m_failPicture->setVisible(m_model.FailPicture());
    if (m_model.Variant() == CardInitVariant::Touch)
        setFixedWidth(m_model.ScreenWidth());
    const std::string &focus = m_model.Focus();
    if (!focus.empty()) {
        if (QWidget *target = findChild<QWidget *>(Q(focus)))
            target->setFocus();
        m_model.ClearFocus();
    }
}

void CardInitView::CloseIfDone()
{
    if (m_model.Result() == 1)
        accept();
    else if (m_model.Result() == 2)
        reject();
}

void CardInitView::PressOk()
{
    TakeFields();
    m_model.Ok();
    Refresh();
    CloseIfDone();
}

void CardInitView::PressJump()
{
    TakeFields();
    m_model.Jump();
    Refresh();
}

bool CardInitView::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    switch (key) {
    case core::PromptKey::F2:
        PressOk();
        return true;
    case core::PromptKey::Escape:
    case core::PromptKey::F12:
        m_model.Cancel();
        reject();
        return true;
    default:
        return true;
    }
}

bool CardInitView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_end && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_model.SetEndBoxFocused(event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::KeyPress) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (key.key() == Qt::Key_F3) {
            PressJump();
            return true;
        }
        if (watched == m_printed || watched == m_end) {
            const bool endBox = watched == m_end;
            if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
                TakeFields();
                m_model.NumberEnter(endBox);
                Refresh();
                return true;
            }
            const QString text = key.text();
            if (key.key() == Qt::Key_Backspace || text.size() == 1) {
                const char c = key.key() == Qt::Key_Backspace ? '\b' : static_cast<char>(text.at(0).toLatin1());
                const std::int64_t ms = key.timestamp() ? static_cast<std::int64_t>(key.timestamp())
                                                        : QDateTime::currentMSecsSinceEpoch();
                if (!m_model.NumberKey(endBox, c, ms))
                    return true;
            }
        }
    }
    return TouchDialog::eventFilter(watched, event);
}

TFrmCardInit::TFrmCardInit(CardInitScreenModel &model, const ui::DialogContext &context, QWidget *parent)
    : CardInitView(model, context, parent)
{
    setObjectName("FrmCardInit");
}

TFrmTouchCardInit::TFrmTouchCardInit(CardInitScreenModel &model, const ui::DialogContext &context, QWidget *parent)
    : CardInitView(model, context, parent)
{
    setObjectName("FrmTouchCardInit");
}

int RunCardInitScreen(CardInitScreenModel &model, const ui::DialogContext &context)
{
    int result = 2;
    if (model.Variant() == CardInitVariant::Touch) {
        TFrmTouchCardInit dialog(model, context);
        result = dialog.exec() == QDialog::Accepted ? 1 : 2;
    } else {
        TFrmCardInit dialog(model, context);
        result = dialog.exec() == QDialog::Accepted ? 1 : 2;
    }
    // closing the screen ends a running IC loop with its timer
    if (model.Running())
        model.Loop().Stop();
    return result;
}

} // namespace cards
