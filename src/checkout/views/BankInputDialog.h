// The rural-credit pay-code input of a card deposit ("支付宝支付"): the prompt, the edit the
// scanner types into, the amount and the two wallet panels of the customer-scan mode. F2 or
// Enter is OK, F12 or Esc cancels, F5 and F6 pick the wallet.
#pragma once

#include "checkout/paycode/BankInputModel.h"
#include "ui/TouchDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace checkout {

class TFrmBankInput final : public ui::TouchDialog
{
public:
    TFrmBankInput(BankInputModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmBankInput() override;

    QLineEdit *Edit() const noexcept { return m_edit; }
    QLabel *Balance() const noexcept { return m_balance; }
    void Ok();
    void Choose(const std::string &wallet);

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    void CloseAsModel();

    BankInputModel &m_model;
    QLabel *m_prompt;
    QLineEdit *m_edit;
    QPushButton *m_alipay;
    QPushButton *m_weixin;
    QLabel *m_balance;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

//! Runs the dialog modally over the parent.
void RunBankInputDialog(BankInputModel &model, const ui::DialogContext &context, QWidget *parent);

} // namespace checkout
