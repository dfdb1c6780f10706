// The 触联 pay-code dialog of a card deposit ("支付宝支付"): the prompt, the amount, the
// supported channels, the edit the scanner types into, and (customer-scan mode) the two pay
// panels, which only show the channels. F2 or Enter is OK, F12 or Esc cancels.
#pragma once

#include "checkout/paycode/ChulianDepositPayModel.h"
#include "checkout/views/PayCodeLayout.h"
#include "ui/TouchDialog.h"


namespace checkout {

class TFrmChulianAllpay final : public ui::TouchDialog
{
public:
    TFrmChulianAllpay(ChulianDepositPayModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    ~TFrmChulianAllpay() override;

    QLineEdit *Edit() const noexcept { return m_edit; }
    QLabel *Balance() const noexcept { return m_widgets.Balance; }
    void Ok();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    ChulianDepositPayModel &m_model;
    TPayCodeLayout m_widgets;
    QLineEdit *m_edit;
};

//! Runs the dialog modally over the parent.
void RunChulianDepositDialog(ChulianDepositPayModel &model, const ui::DialogContext &context, QWidget *parent);

} // namespace checkout
