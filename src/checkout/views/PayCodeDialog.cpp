/*
 * Keeps the pay-code window in step with its model. Buttons, keys and shortcuts act on the model
 * first, and CloseAsModel then turns its State() into accept, reject or another try. A code from a
 * device enters through the model instead and reaches the same method by the SetChanged callback.
 * The caller gets no return value and reads the outcome from the model.
 */
#include "checkout/views/PayCodeDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace checkout {

// m_edit is copied out of m_widgets, so m_widgets must stay declared before it in the class.
TFrmAlipayInput::TFrmAlipayInput(PayCodeModel &model, const ui::DialogContext &context, QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
    , m_widgets(BuildPayCodeLayout(*this, "TFrmAlipayInput", model.AmountText(), model.AlipayPanelText(),
                                   model.WeixinPanelText(), model.CustomerScans()))
    , m_edit(m_widgets.Edit)
{
    connect(m_widgets.Ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(m_widgets.Cancel, &QPushButton::clicked, this, [this] {
        m_model.Cancel();
        reject();
    });
    connect(m_widgets.Alipay, &QPushButton::clicked, this, [this] { Choose("支付宝"); });
    connect(m_widgets.Weixin, &QPushButton::clicked, this, [this] { Choose("微信支付"); });
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] { Choose("支付宝"); });
    connect(new QShortcut(QKeySequence(Qt::Key_F6), this), &QShortcut::activated, this,
            [this] { Choose("微信支付"); });
    InstallKeyRouting();
    // A device's code runs OK in the model: the dialog follows it.
    m_model.SetChanged([this] { CloseAsModel(); });
}

TFrmAlipayInput::~TFrmAlipayInput()
{
    // The callback captures this dialog and the model outlives it, so it is removed here.
    m_model.SetChanged({});
}

void TFrmAlipayInput::OnShown()
{
    // In customer-scan mode the edit is hidden and needs no focus.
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
    // If the choice leaves the model open, this refills the edit from the model's text.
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
        // After a refusal the text is selected, so the next scan overwrites it.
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
    // A dialog closed without the model hearing of it, as by the window's close box, leaves the
    // state Open; it is settled as a cancel.
    if (model.State() == PayCodeModel::Closed::Open)
        model.Cancel();
}

} // namespace checkout
