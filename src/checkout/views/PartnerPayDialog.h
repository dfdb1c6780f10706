// The partner payment dialogs ("礼品公司消费", "餐卡消费", "抖音惠享卡消费") over their one
// model: the balance due, the code's balance, the pay-code edit (Enter looks it up), the
// amount, and for a gift company the company box (F4). F2 is OK, F12 or Esc cancels.
#pragma once

#include "checkout/partners/PartnerPayInputModel.h"
#include "ui/TouchDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace checkout {

class TFrmPartnerPayInput final : public ui::TouchDialog
{
public:
    TFrmPartnerPayInput(PartnerPayInputModel &model,
                        const ui::DialogContext &context,
                        QWidget *parent = nullptr);
    ~TFrmPartnerPayInput() override;

    QLineEdit *PayCode() const noexcept { return m_payCode; }
    QLineEdit *Amount() const noexcept { return m_amount; }
    QComboBox *Companies() const noexcept { return m_companies; }
    QLabel *CardBalance() const noexcept { return m_cardBalance; }
    void LookUp();
    void Ok();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    void ShowModel();

    PartnerPayInputModel &m_model;
    QLabel *m_title;
    QLabel *m_due;
    QLabel *m_cardBalance;
    QComboBox *m_companies;
    QLineEdit *m_payCode;
    QLineEdit *m_amount;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

//! Runs the dialog modally over the parent; true when it closed with OK (the tender charged).
bool RunPartnerPayDialog(PartnerPayInputModel &model,
                         const ui::DialogContext &context,
                         QWidget *parent);

} // namespace checkout
