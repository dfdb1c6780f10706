// The pay-code dialog ("支付宝支付"): the prompt, the amount, the supported channels, the edit
// the scanner types into, and the two pay panels of the customer-scan mode. F2 or Enter is OK
// (the model's OK; a refusal keeps the dialog with the edit selected), F12 or Esc cancels, F5
// and F6 pick Alipay and WeChat.
#pragma once

#include "checkout/paycode/PayCodeModel.h"
#include "checkout/views/PayCodeLayout.h"
#include "ui/TouchDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace checkout {

class TFrmAlipayInput final : public ui::TouchDialog
{
public:
    TFrmAlipayInput(PayCodeModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmAlipayInput() override;

    QLabel *Prompt() const noexcept { return m_widgets.Prompt; }
    QLabel *Balance() const noexcept { return m_widgets.Balance; }
    QLineEdit *Edit() const noexcept { return m_edit; }
    QPushButton *AlipayPanel() const noexcept { return m_widgets.Alipay; }
    QPushButton *WeixinPanel() const noexcept { return m_widgets.Weixin; }
    void Ok();
    void Choose(const std::string &payTypeName);

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    void CloseAsModel();

    PayCodeModel &m_model;
    TPayCodeLayout m_widgets;
    QLineEdit *m_edit;
};

//! Runs the dialog modally over the parent.
void RunPayCodeDialog(PayCodeModel &model, const ui::DialogContext &context, QWidget *parent);

} // namespace checkout
