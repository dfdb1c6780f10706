// The partner payment dialogs ("礼品公司消费", "餐卡消费", "抖音惠享卡消费") over their one
// model: the balance due, the code's balance, the pay-code edit (Enter or the look-up button
// looks it up), the amount with its clear button, and for a gift company the company box (F4
// or its button open the companies as a touch list). F2 is OK, F12 or Esc cancels. The touch
// keypad (digits, ".", backspace, "确定" and "取消") types into the focused edit from 200 ms
// after the dialog showed; keys typed on the keyboard count at once.
#pragma once

#include "checkout/partners/PartnerPayInputModel.h"
#include "core/prompt/IScheduler.h"
#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class TouchKeypad;
}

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
    ui::TouchKeypad *Keypad() const noexcept { return m_keypad; }
    QPushButton *LookUpButton() const noexcept { return m_lookUp; }
    QPushButton *CompanyButton() const noexcept { return m_company; }
    QPushButton *ClearButton() const noexcept { return m_clear; }
    void LookUp();
    void Ok();
    //! The edit the keypad types into: the focused one of the two; the pay code when neither is.
    QLineEdit *FocusedEdit() const;

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    //! F4 opens the company list before the focused control sees it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void OnShown() override;
    void OnTick() override;

private:
    void ShowModel();
    void PickCompany();
    void ClearAmount();

    PartnerPayInputModel &m_model;
    core::InputGuard m_keypadGuard;
    //! The timer that switches the pad on, on the context's scheduler (0: none there).
    core::IScheduler::TimerId m_padTimer = 0;
    QLabel *m_title;
    QLabel *m_due;
    QLabel *m_cardBalance;
    QComboBox *m_companies;
    QPushButton *m_company;
    QLineEdit *m_payCode;
    QPushButton *m_lookUp;
    QLineEdit *m_amount;
    QPushButton *m_clear;
    ui::TouchKeypad *m_keypad;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

//! Runs the dialog modally over the parent; true when it closed with OK (the tender charged).
bool RunPartnerPayDialog(PartnerPayInputModel &model,
                         const ui::DialogContext &context,
                         QWidget *parent);

} // namespace checkout
