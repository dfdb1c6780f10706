#include "checkout/views/PayCodeDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace checkout {

TFrmAlipayInput::TFrmAlipayInput(PayCodeModel &model, const ui::DialogContext &context, QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
    , m_prompt(new QLabel(ui::Q("请扫描顾客手机屏幕上的付款码"), this))
    , m_balance(new QLabel(ui::Q(model.AmountText()), this))
    , m_channels(new QLabel(ui::Q("(支持：微信、支付宝、云闪付等)"), this))
    , m_edit(new QLineEdit(this))
    , m_alipay(new QPushButton(ui::Q(model.AlipayPanelText()), this))
    , m_weixin(new QPushButton(ui::Q(model.WeixinPanelText()), this))
    , m_ok(new QPushButton(ui::Q("确定(F2)"), this))
    , m_cancel(new QPushButton(ui::Q("取消(F12)"), this))
{
    setObjectName("TFrmAlipayInput");
    setWindowTitle(ui::Q("支付宝支付"));
    m_prompt->setObjectName("lblInput");
    m_balance->setObjectName("lblBalance");
    m_channels->setObjectName("lblPaymentType");
    m_edit->setObjectName("edtInput");
    m_alipay->setObjectName("pnlAlipay");
    m_weixin->setObjectName("pnlWeChat");
    m_ok->setObjectName("btnOk");
    m_cancel->setObjectName("btnCancel");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_balance);
    layout->addWidget(m_channels);
    layout->addWidget(m_edit);
    auto *panels = new QHBoxLayout;
    panels->addWidget(m_alipay);
    panels->addWidget(m_weixin);
    layout->addLayout(panels);
    auto *keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(m_ok);
    keys->addWidget(m_cancel);
    layout->addLayout(keys);
    const bool customerScans = model.CustomerScans();
    for (QWidget *widget : {static_cast<QWidget *>(m_prompt), static_cast<QWidget *>(m_edit),
                            static_cast<QWidget *>(m_channels)})
        widget->setVisible(!customerScans);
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
    // A device's code runs OK in the model: the dialog follows it.
    m_model.SetChanged([this] { CloseAsModel(); });
}

TFrmAlipayInput::~TFrmAlipayInput()
{
    m_model.SetChanged({});
}

void TFrmAlipayInput::OnShown()
{
    if (!m_model.CustomerScans())
        m_edit->setFocus();
}

void TFrmAlipayInput::Ok()
{
    m_model.SetText(ui::S(m_edit->text()));
    m_model.Ok();
    CloseAsModel();
}

void TFrmAlipayInput::Choose(const std::string &payTypeName)
{
    m_model.ChoosePayType(payTypeName);
    m_edit->clear();
    m_edit->setFocus();
    CloseAsModel();
}

void TFrmAlipayInput::CloseAsModel()
{
    switch (m_model.State()) {
    case PayCodeModel::Closed::Ok:
        accept();
        break;
    case PayCodeModel::Closed::Cancelled:
        reject();
        break;
    case PayCodeModel::Closed::Open:
        m_edit->setText(ui::Q(m_model.Text()));
        m_edit->selectAll();
        m_edit->setFocus();
        break;
    }
}

bool TFrmAlipayInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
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

void RunPayCodeDialog(PayCodeModel &model, const ui::DialogContext &context, QWidget *parent)
{
    TFrmAlipayInput dialog(model, context, parent);
    dialog.exec();
    if (model.State() == PayCodeModel::Closed::Open)
        model.Cancel();
}

} // namespace checkout
