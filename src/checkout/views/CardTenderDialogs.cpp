#include "checkout/views/CardTenderDialogs.h"

#include "ui/TouchKeyboard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace checkout {

namespace {

QLabel *Field(const char *name, const std::string &text, QWidget *parent)
{
    auto *label = new QLabel(ui::Q(text), parent);
    label->setObjectName(name);
    return label;
}

//! A mode panel: raised and yellow when selected, flat in the button colour otherwise.
void ShowPanel(QPushButton *panel, bool selected)
{
    panel->setFlat(!selected);
    panel->setStyleSheet(selected ? "background-color: yellow;" : "");
}

template <class Window, class Model>
bool RunModal(Model &model, const ui::DialogContext &context, QWidget *parent)
{
    Window dialog(model, context, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// --- the stored-value card ----------------------------------------------------------------------

TICCardInputWindow::TICCardInputWindow(TICCardInputDlg &model,
                                       const ui::DialogContext &context,
                                       QWidget *parent)
    : TAmountInputDialog({"ICCardInputDlg",
                          TICCardInputDlg::kCaption,
                          TICCardInputDlg::kTitle,
                          "应付金额",
                          TICCardInputDlg::kOkCaption,
                          Qt::Key_F8,
                          TICCardInputDlg::kKeyDelayMs},
                         context,
                         parent)
    , m_model(model)
    , m_balance(Field("fsCardBalance", model.CardBalanceText(), this))
    , m_principal(Field("flMoney", model.PrincipalText(), this))
    , m_present(Field("flPresent", model.PresentText(), this))
    , m_revoke(new QCheckBox(ui::Q(TICCardInputDlg::kRevokeCaption), this))
{
    Edit()->setClearButtonEnabled(true);
    Edit()->setToolTip(ui::Q("清除单价数值"));
    AddField("卡类型", Field("fsCardType", model.CardTypeText(), this));
    AddField("表面卡号", Field("fsPrintedNum", model.PrintedNumText(), this));
    AddField("卡内余额", m_balance);
    AddField("折扣金额", Field("fsDiscount", model.DiscountText(), this));
    AddField("会员姓名", Field("fsName", model.NameText(), this));
    AddField("最低余额", Field("fsLimit", model.LimitText(), this));
    QLabel *principalLabel = AddField("本金", m_principal);
    QLabel *presentLabel = AddField("赠金", m_present);
    for (QWidget *w : {static_cast<QWidget *>(principalLabel),
                       static_cast<QWidget *>(m_principal),
                       static_cast<QWidget *>(presentLabel),
                       static_cast<QWidget *>(m_present)})
        w->setVisible(model.PresentVisible());
    m_revoke->setObjectName("chkRevoke");
    m_revoke->setFocusPolicy(Qt::NoFocus);
    m_revoke->setVisible(model.RevokeVisible());
    AddField("", m_revoke);
    ShowTexts(model.DueText(), model.EditText());
    SetTitle(model.Title(), model.TitleRed());
    connect(m_revoke, &QCheckBox::toggled, this, [this](bool checked) {
        m_model.SetRevoke(checked);
        SetEditText(m_model.EditText());
    });
    connect(Edit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.EditChanged(ui::S(text));
        m_principal->setText(ui::Q(m_model.PrincipalText()));
        m_present->setText(ui::Q(m_model.PresentText()));
    });
    InstallKeyRouting();
}

void TICCardInputWindow::AfterRefusal()
{
    SetTitle(m_model.Title(), m_model.TitleRed());
    SetEditText(m_model.EditText());
    m_principal->setText(ui::Q(m_model.PrincipalText()));
    m_present->setText(ui::Q(m_model.PresentText()));
}

// --- the change wallets -------------------------------------------------------------------------

TWalletInputWindow::TWalletInputWindow(WalletInputBase &model,
                                       const char *nameLabel,
                                       const char *numberLabel,
                                       const ui::DialogContext &context,
                                       QWidget *parent)
    : TAmountInputDialog({"ChangeInputDlg",
                          WalletInputBase::kCaption,
                          WalletInputBase::kTitle,
                          "应付金额",
                          WalletInputBase::kOkCaption,
                          Qt::Key_F8},
                         context,
                         parent)
    , m_model(model)
    , m_wallet(Field("fsCardBalance", model.WalletText(), this))
{
    Edit()->setClearButtonEnabled(true);
    Edit()->setToolTip(ui::Q("清除单价数值"));
    AddField(nameLabel, Field("fsCardType", model.NameText(), this));
    AddField(numberLabel, Field("fsPrintedNum", model.NumberText(), this));
    AddField("零钱余额", m_wallet);
    ShowTexts(model.DueText(), model.EditText());
    InstallKeyRouting();
}

TWalletInputWindow::TWalletInputWindow(CardChangeInputModel &model,
                                       const ui::DialogContext &context,
                                       QWidget *parent)
    : TWalletInputWindow(model,
                         CardChangeInputModel::kNameLabel,
                         CardChangeInputModel::kNumberLabel,
                         context,
                         parent)
{}

TWalletInputWindow::TWalletInputWindow(CustomerChangeInputModel &model,
                                       const ui::DialogContext &context,
                                       QWidget *parent)
    : TWalletInputWindow(model,
                         CustomerChangeInputModel::kNameLabel,
                         CustomerChangeInputModel::kNumberLabel,
                         context,
                         parent)
{}

void TWalletInputWindow::AfterRefusal()
{
    SetTitle(m_model.Title(), m_model.TitleRed());
    SetEditText(m_model.EditText());
}

// --- the gift card ------------------------------------------------------------------------------

TFrmGiftCard::TFrmGiftCard(GiftCardInputModel &model,
                           const ui::DialogContext &context,
                           QWidget *parent)
    : TAmountInputDialog({"FrmGiftCard",
                          GiftCardInputModel::kCaption,
                          GiftCardInputModel::kLabel,
                          "余额",
                          GiftCardInputModel::kOkCaption,
                          Qt::Key_F8,
                          GiftCardInputModel::kKeyDelayMs},
                         context,
                         parent)
    , m_model(model)
{
    Edit()->setClearButtonEnabled(true);
    AddField("礼品卡类型", Field("fsCardType", model.CardTypeText(), this));
    AddField("礼品卡号", Field("fsPrintedNum", model.PrintedNumText(), this));
    ShowTexts(model.BalanceText(), model.EditText());
    InstallKeyRouting();
}

// --- points -------------------------------------------------------------------------------------

TFrmPointInput::TFrmPointInput(PointInputModel &model,
                               const ui::DialogContext &context,
                               QWidget *parent)
    : TAmountInputDialog({"FrmPointInput",
                          PointInputModel::kCaption,
                          PointInputModel::kPointsTitle,
                          "应付金额",
                          PointInputModel::kOkCaption,
                          Qt::Key_F2,
                          PointInputModel::kKeyDelayMs},
                         context,
                         parent)
    , m_model(model)
    , m_pointPanel(new QPushButton(ui::Q("积分值"), this))
    , m_moneyPanel(new QPushButton(ui::Q("抵用金额"), this))
    , m_otherSideLabel(nullptr)
    , m_otherSide(Field("fsPointMoney", model.OtherSideText(), this))
    , m_capLabel(nullptr)
    , m_cap(Field("flPoint", model.CapText(), this))
{
    m_pointPanel->setObjectName("pnlPoint");
    m_moneyPanel->setObjectName("pnlMoney");
    for (QPushButton *panel : {m_pointPanel, m_moneyPanel})
        panel->setFocusPolicy(Qt::NoFocus);
    auto *panels = new QWidget(this);
    auto *row = new QHBoxLayout(panels);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_pointPanel);
    row->addWidget(m_moneyPanel);
    AddField("", panels);
    AddField("当前积分", Field("fsPointBalance", model.PointBalanceText(), this));
    m_otherSideLabel = AddField("抵用金额", m_otherSide);
    AddField("表面卡号", Field("fsPrintedNum", model.PrintedNumText(), this));
    AddField("积分使用规则：", Field("fsRule", model.RuleText(), this));
    m_capLabel = AddField(PointInputModel::kCapLabel, m_cap);
    connect(m_pointPanel, &QPushButton::clicked, this, [this] {
        m_model.SetMoneyMode(false);
        ShowMode();
    });
    connect(m_moneyPanel, &QPushButton::clicked, this, [this] {
        m_model.SetMoneyMode(true);
        ShowMode();
        Edit()->setFocus();
    });
    connect(Edit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.EditChanged(ui::S(text));
        m_otherSide->setText(ui::Q(m_model.OtherSideText()));
    });
    ShowTexts(model.DueText(), model.EditText());
    ShowMode();
    InstallKeyRouting();
}

void TFrmPointInput::ShowMode()
{
    ShowPanel(m_pointPanel, !m_model.MoneyMode());
    ShowPanel(m_moneyPanel, m_model.MoneyMode());
    SetTitle(m_model.Title(), false);
    m_otherSideLabel->setText(ui::Q(m_model.OtherSideLabel()));
    m_otherSide->setText(ui::Q(m_model.OtherSideText()));
    m_capLabel->setVisible(m_model.CapVisible());
    m_cap->setVisible(m_model.CapVisible());
    m_cap->setText(ui::Q(m_model.CapText()));
    SetEditText(m_model.EditText());
}

// --- the dialogs --------------------------------------------------------------------------------

QtCardTenderDialogs::QtCardTenderDialogs(ui::DialogContext context, QWidget *parent)
    : m_context(std::move(context))
    , m_parent(parent)
{}

bool QtCardTenderDialogs::ShowICCardInput(TICCardInputDlg &model)
{
    return RunModal<TICCardInputWindow>(model, m_context, m_parent);
}

bool QtCardTenderDialogs::ShowCardChangeInput(CardChangeInputModel &model)
{
    return RunModal<TWalletInputWindow>(model, m_context, m_parent);
}

bool QtCardTenderDialogs::ShowCustomerChangeInput(CustomerChangeInputModel &model)
{
    return RunModal<TWalletInputWindow>(model, m_context, m_parent);
}

bool QtCardTenderDialogs::ShowGiftCardInput(GiftCardInputModel &model)
{
    return RunModal<TFrmGiftCard>(model, m_context, m_parent);
}

bool QtCardTenderDialogs::ShowPointInput(PointInputModel &model)
{
    return RunModal<TFrmPointInput>(model, m_context, m_parent);
}

} // namespace checkout
