#include "checkout/views/PartnerPayDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace checkout {

TFrmPartnerPayInput::TFrmPartnerPayInput(PartnerPayInputModel &model,
                                         const ui::DialogContext &context,
                                         QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_model(model)
    , m_title(new QLabel(ui::Q(model.Texts().Title), this))
    , m_due(new QLabel(this))
    , m_cardBalance(new QLabel(this))
    , m_companies(new QComboBox(this))
    , m_payCode(new QLineEdit(this))
    , m_amount(new QLineEdit(this))
    , m_ok(new QPushButton(ui::Q(PartnerPayInputModel::kOkCaption), this))
    , m_cancel(new QPushButton(ui::Q("取消(F12)"), this))
{
    setObjectName("TFrmPartnerPayInput");
    setWindowTitle(ui::Q(model.Texts().Caption));
    m_title->setObjectName("lblTitle");
    m_due->setObjectName("fsBalanceMoney");
    m_cardBalance->setObjectName("fsCardBalance");
    m_companies->setObjectName("cbbComPany");
    m_payCode->setObjectName("edtPayCode");
    m_amount->setObjectName("bedtBankCardMoney");
    m_amount->setAlignment(Qt::AlignRight);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(ui::Q("应付金额"), this), 0, 0);
    grid->addWidget(m_due, 0, 1);
    grid->addWidget(new QLabel(ui::Q(model.Texts().BalanceLabel), this), 1, 0);
    grid->addWidget(m_cardBalance, 1, 1);
    auto *companyLabel = new QLabel(ui::Q(PartnerPayInputModel::kCompanyLabel), this);
    grid->addWidget(companyLabel, 2, 0);
    grid->addWidget(m_companies, 2, 1);
    grid->addWidget(new QLabel(ui::Q(PartnerPayInputModel::kPayCodeLabel), this), 3, 0);
    grid->addWidget(m_payCode, 3, 1);
    grid->addWidget(m_amount, 4, 1);
    layout->addLayout(grid);
    auto *keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(m_ok);
    keys->addWidget(m_cancel);
    layout->addLayout(keys);
    companyLabel->setVisible(model.CompanyVisible());
    m_companies->setVisible(model.CompanyVisible());
    m_model.Show();
    m_companies->setPlaceholderText(ui::Q(PartnerPayInputModel::kCompanyText));
    for (const std::string &name : m_model.CompanyNames())
        m_companies->addItem(ui::Q(name));
    m_companies->setCurrentIndex(m_model.SelectedCompany());
    m_amount->setText(ui::Q(m_model.AmountText()));
    connect(m_companies, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model.ChooseCompany(index);
        ShowModel();
    });
    connect(m_payCode, &QLineEdit::returnPressed, this, [this] { LookUp(); });
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { Ok(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    if (model.CompanyVisible())
        connect(new QShortcut(QKeySequence(Qt::Key_F4), this), &QShortcut::activated, this, [this] {
            m_companies->showPopup();
        });
    ShowModel();
    InstallKeyRouting();
}

TFrmPartnerPayInput::~TFrmPartnerPayInput() = default;

void TFrmPartnerPayInput::OnShown()
{
    m_payCode->setFocus();
}

void TFrmPartnerPayInput::ShowModel()
{
    m_due->setText(ui::Q(m_model.DueText()));
    m_cardBalance->setText(ui::Q(m_model.CardBalanceText()));
    m_cardBalance->setStyleSheet(m_model.CardBalanceRed() ? "color: red;" : "color: black;");
    m_companies->setStyleSheet(m_model.CompanyRed() ? "color: red;" : QString());
}

void TFrmPartnerPayInput::LookUp()
{
    m_model.LookUp(ui::S(m_payCode->text()));
    ShowModel();
    m_payCode->selectAll();
    m_payCode->setFocus();
}

void TFrmPartnerPayInput::Ok()
{
    if (m_model.Ok(ui::S(m_amount->text())) == AmountOk::Closed) {
        accept();
        return;
    }
    ShowModel();
    m_amount->selectAll();
    m_amount->setFocus();
}

bool TFrmPartnerPayInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    if (key == core::PromptKey::F2) {
        Ok();
        return true;
    }
    return false;
}

bool RunPartnerPayDialog(PartnerPayInputModel &model,
                         const ui::DialogContext &context,
                         QWidget *parent)
{
    TFrmPartnerPayInput dialog(model, context, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace checkout
