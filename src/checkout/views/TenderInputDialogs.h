// The amount dialogs of the cash and bank-card tenders: the due amount, the amount edit and the
// shared 14-key touch pad ("7" … "0" "." "Backspace" "确定" "取消"), enabled 200 ms after the
// dialog shows. The edit takes digits, ".", "-", backspace and Enter; OK is "确定(F8)" with F8
// and Enter for cash, "确定(F2)" with F2 and Enter for bank card; F12 and Esc cancel.
#pragma once

#include "checkout/payment/PaymentScreenModel.h"
#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class TouchKeypad;
}

namespace checkout {

class TAmountInputDialog : public ui::TouchDialog
{
public:
    QLineEdit *Edit() const noexcept { return m_edit; }
    QLabel *Due() const noexcept { return m_due; }
    QPushButton *OkButton() const noexcept { return m_ok; }
    ui::TouchKeypad *Keypad() const noexcept { return m_keypad; }
    //! The 14 keys of the pad, in order.
    static std::vector<QString> KeypadCaptions();

protected:
    TAmountInputDialog(const char *objectName, const char *caption, const char *title, const char *okCaption,
                       int okKey, const ui::DialogContext &context, QWidget *parent);
    //! Fills the texts once the model has run its show step.
    void ShowTexts(const std::string &due, const std::string &edit);
    //! The model's OK on the edit's text.
    virtual AmountOk RunOk(const std::string &text) = 0;

    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    //! The cash dialog's F8, which is no dialog key.
    void keyPressEvent(QKeyEvent *event) override;
    void OnShown() override;
    void OnTick() override;

private:
    void PressOk();

    int m_okKey;
    core::InputGuard m_keypadGuard;
    QLabel *m_title;
    QLabel *m_due;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    ui::TouchKeypad *m_keypad;
};

//! "现金付款".
class TCashInputDlg final : public TAmountInputDialog
{
public:
    TCashInputDlg(CashInputModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

protected:
    AmountOk RunOk(const std::string &text) override { return m_model.Ok(text); }

private:
    CashInputModel &m_model;
};

//! "银行卡".
class TBankCardInputDlg final : public TAmountInputDialog
{
public:
    TBankCardInputDlg(BankCardInputModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

protected:
    AmountOk RunOk(const std::string &text) override { return m_model.Ok(text); }

private:
    BankCardInputModel &m_model;
};

//! The tender dialogs shown modally over `parent`.
class QtTenderDialogs final : public ITenderDialogs
{
public:
    QtTenderDialogs(ui::DialogContext context, QWidget *parent = nullptr);
    bool ShowCashInput(CashInputModel &model) override;
    bool ShowBankCardInput(BankCardInputModel &model) override;
    void SetParent(QWidget *parent) noexcept { m_parent = parent; }

private:
    ui::DialogContext m_context;
    QWidget *m_parent;
};

} // namespace checkout
