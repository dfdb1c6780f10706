// The amount dialogs of the tenders: the due amount, the amount edit and the shared 14-key touch
// pad ("7" … "0" "." "Backspace" "确定" "取消"), enabled a moment after the dialog shows (200 ms,
// 100 ms on account). The edit takes digits, ".", "-", backspace and Enter; OK is "确定(F8)"
// with F8 and Enter for cash, "确定(F2)" with F2 and Enter for the others; F12 and Esc cancel.
// The other-payment dialog adds the type choice with its "...(F4)" list, the on-account
// dialog the client, its credit and the payment date.
#pragma once

#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/tender/OtherPayInputModel.h"
#include "checkout/tender/SignInputModel.h"
#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

#include <functional>

class QComboBox;
class QGridLayout;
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
    QLabel *Title() const noexcept { return m_title; }
    ui::TouchKeypad *Keypad() const noexcept { return m_keypad; }
    //! The 14 keys of the pad, in order.
    static std::vector<QString> KeypadCaptions();

protected:
    struct Look
    {
        const char *objectName;
        const char *caption;
        const char *title;
        const char *dueLabel;
        const char *okCaption;
        int okKey;
        std::int64_t padDelayMs = 200;
    };
    TAmountInputDialog(const Look &look, const ui::DialogContext &context, QWidget *parent);
    //! Fills the texts once the model has run its show step.
    void ShowTexts(const std::string &due, const std::string &edit);
    //! One more captioned field below the due amount; its caption label.
    QLabel *AddField(const char *caption, QWidget *field);
    //! The title, in red for a refusal.
    void SetTitle(const std::string &text, bool red);
    //! The edit's text as the model put it, selected.
    void SetEditText(const std::string &text);
    //! The model's OK on the edit's text.
    virtual AmountOk RunOk(const std::string &text) = 0;
    //! After an OK the model refused: the dialog shows what the model changed.
    virtual void AfterRefusal() {}
    void PressOk();

    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    //! The cash dialog's F8, which is no dialog key.
    void keyPressEvent(QKeyEvent *event) override;
    void OnShown() override;
    void OnTick() override;

private:
    int m_okKey;
    core::InputGuard m_keypadGuard;
    QLabel *m_title;
    QLabel *m_due;
    QGridLayout *m_fields;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    ui::TouchKeypad *m_keypad;
};

//! "现金付款".
class TCashInputDlg final : public TAmountInputDialog
{
public:
    TCashInputDlg(CashInputModel &model,
                  const ui::DialogContext &context,
                  QWidget *parent = nullptr);

protected:
    AmountOk RunOk(const std::string &text) override { return m_model.Ok(text); }

private:
    CashInputModel &m_model;
};

//! "银行卡".
class TBankCardInputDlg final : public TAmountInputDialog
{
public:
    TBankCardInputDlg(BankCardInputModel &model,
                      const ui::DialogContext &context,
                      QWidget *parent = nullptr);

protected:
    AmountOk RunOk(const std::string &text) override { return m_model.Ok(text); }

private:
    BankCardInputModel &m_model;
};

//! "其他付款方式": the type choice cbbOtherPay, hidden for a fixed name.
class TOtherPayInputDlg final : public TAmountInputDialog
{
public:
    TOtherPayInputDlg(OtherPayInputModel &model,
                      const ui::DialogContext &context,
                      QWidget *parent = nullptr);
    QComboBox *Choice() const noexcept { return m_choice; }
    QPushButton *ChooseButton() const noexcept { return m_choose; }
    //! The choice shows the red of a missing type.
    bool ChoiceRed() const;

protected:
    AmountOk RunOk(const std::string &text) override { return m_model.Ok(text); }
    void AfterRefusal() override { ShowChoice(); }
    //! F4, which is no dialog key: it reaches the dialog from the focused edit.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowChoice();
    void ChooseFromList();

    OtherPayInputModel &m_model;
    QComboBox *m_choice;
    QPushButton *m_choose;
};

//! "签单": the client, its credit and accumulated on-account total, and the payment date, which
//! a click changes when the client's settlement is "临时指定".
class TTouchSignInputDlg final : public TAmountInputDialog
{
public:
    TTouchSignInputDlg(SignInputModel &model,
                       const ui::DialogContext &context,
                       QWidget *parent = nullptr);
    QPushButton *PaymentDate() const noexcept { return m_date; }
    QLabel *Credit() const noexcept { return m_credit; }
    QLabel *ClientName() const noexcept { return m_client; }
    QLabel *SignTotal() const noexcept { return m_total; }

protected:
    AmountOk RunOk(const std::string &text) override { return m_model.Ok(text); }

private:
    void ShowDate();

    SignInputModel &m_model;
    QPushButton *m_date;
    QLabel *m_credit;
    QLabel *m_client;
    QLabel *m_total;
};

//! The tender dialogs shown modally over `parent`.
class QtTenderDialogs final : public ITenderDialogs
{
public:
    QtTenderDialogs(ui::DialogContext context, QWidget *parent = nullptr);
    bool ShowCashInput(CashInputModel &model) override;
    bool ShowBankCardInput(BankCardInputModel &model) override;
    bool ShowOtherPayInput(OtherPayInputModel &model) override;
    bool ShowSignInput(SignInputModel &model) override;
    void SetParent(QWidget *parent) noexcept { m_parent = parent; }

private:
    template <class Dialog, class Model>
    bool RunModal(Model &model)
    {
        Dialog dialog(model, m_context, m_parent);
        return dialog.exec() == QDialog::Accepted;
    }

    ui::DialogContext m_context;
    QWidget *m_parent;
};

} // namespace checkout
