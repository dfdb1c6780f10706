#include "checkout/views/BankInputDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace checkout {

TFrmBankInput::TFrmBankInput(BankInputModel &model, const ui::DialogContext &context, QWidget *parent)
    : ui::TouchDialog(context, parent, true)
    , m_model(model)
    , m_prompt(new QLabel(ui::Q("请扫描顾客手机屏幕上的付款码(支持：微信、支付宝等)"), this))
    , m_edit(new QLineEdit(this))
    , m_alipay(new QPushButton(ui::Q(model.AlipayPanelText()), this))
    , m_weixin(new QPushButton(ui::Q(model.WeixinPanelText()), this))
    , m_balance(new QLabel(ui::Q(model.BalanceText()), this))
    , m_ok(new QPushButton(ui::Q("确定(F2)"), this))
    , m_cancel(new QPushButton(ui::Q("取消(F12)"), this))
{
    setObjectName("TFrmBankInput");
    setWindowTitle(ui::Q("支付宝支付"));
    m_prompt->setObjectName("lblInput");
    m_edit->setObjectName("edtInput");
    m_edit->setMaxLength(32);
    m_edit->setAlignment(Qt::AlignRight);
    m_alipay->setObjectName("pnlAlipay");
    m_weixin->setObjectName("pnlWeChat");
    m_balance->setObjectName("lblBalance");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    auto *panels = new QHBoxLayout;
    panels->addWidget(m_alipay);
    panels->addWidget(m_weixin);
    layout->addLayout(panels);
    layout->addWidget(m_balance);
    auto *keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(m_ok);
    keys->addWidget(m_cancel);
    layout->addLayout(keys);
    const bool customerScans = model.CustomerScans();
    m_prompt->setVisible(!customerScans);
    m_edit->setVisible(!customerScans);
    m_alipay->setVisible(customerScans);
    m_weixin->setVisible(customerScans);
    connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_model.Cancel();
        reject();
    });
    connect(m_alipay, &QPushButton::clicked, this, [this] { Choose("支付宝"); });
    connect(m_weixin, &QPushButton::clicked, this, [this] { Choose("微信支付"); });
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] { Choose("支付宝"); });
    connect(new QShortcut(QKeySequence(Qt::Key_F6), this), &QShortcut::activated, this,
            [this] { Choose("微信支付"); });
    InstallKeyRouting();
}

TFrmBankInput::~TFrmBankInput() = default;

void TFrmBankInput::OnShown()
{
    if (!m_model.CustomerScans())
        m_edit->setFocus();
}

void TFrmBankInput::Ok()
{
    m_model.SetText(ui::S(m_edit->text()));
    m_model.Ok();
    CloseAsModel();
}

void TFrmBankInput::Choose(const std::string &wallet)
{
    m_model.ChooseWallet(wallet);
    m_edit->clear();
    m_edit->setFocus();
    CloseAsModel();
}

void TFrmBankInput::CloseAsModel()
{
    if (m_model.State() == BankInputModel::Closed::Ok) {
        accept();
        return;
    }
    m_edit->selectAll();
    m_edit->setFocus();
}

bool TFrmBankInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        m_model.Cancel();
        reject();
        return true;
    }
    if (key == core::PromptKey::F2 || key == core::PromptKey::Enter) {
        Ok();
        return true;
    }
    return false;
}

void RunBankInputDialog(BankInputModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmBankInput dialog(model, context, parent);
    dialog.exec();
    if (model.State() == BankInputModel::Closed::Open)
        model.Cancel();
}

} // namespace checkout
