// The views of the two password dialogs ("密码键盘输入"), borderless and centred: the PIN pad's
// status labels, closed by the model's timers, and the keypad's password field with OK (F2,
// Enter), cancel (F12, Esc), the keypad wake-up and "清空密码".
#pragma once

#include "cards/pinpad/PasswordPads.h"
#include "ui/TouchDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace cards {

class TFrmYLE900 : public ui::TouchDialog
{
public:
    TFrmYLE900(PinPadDialogModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    PinPadDialogModel &m_model;
    QLabel *m_result;
};

class TFrmFIVERSTAR : public ui::TouchDialog
{
public:
    TFrmFIVERSTAR(KeypadPasswordModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    QLineEdit *Field() const { return m_field; }
    QPushButton *ActiveKey() const { return m_active; }
    QPushButton *ClearButton() const { return m_clear; }
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    void Run(void (KeypadPasswordModel::*step)());

    KeypadPasswordModel &m_model;
    QLabel *m_length;
    QLineEdit *m_field;
    QPushButton *m_active;
    QPushButton *m_clear;
};

void RunPinPadDialog(PinPadDialogModel &model, const ui::DialogContext &context);
void RunKeypadDialog(KeypadPasswordModel &model, const ui::DialogContext &context);

} // namespace cards
