// The password dialog: the picture password.png (a plain panel when it is missing), the prompt
// lblPassword, the masked box edtPassword and the PIN pad with "CE". The pad works from 200 ms
// after showing. OK (F2, Enter) refuses a blank entry and returns the text as typed.
#pragma once

#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

#include <string>

class QLineEdit;

namespace ui {

class TouchKeypad;

class TFrmPassword : public TouchDialog
{
public:
    static constexpr int kKeypadDelayMs = 200;

    TFrmPassword(const std::string &prompt,
                 const DialogContext &context,
                 QWidget *parent = nullptr);

    std::string Password() const;
    QLineEdit *Box() const noexcept { return m_box; }
    TouchKeypad *Keypad() const noexcept { return m_keypad; }
    void PressOk();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnTick() override;
    void OnShown() override;

private:
    core::InputGuard m_keypadGuard;
    QLineEdit *m_box;
    TouchKeypad *m_keypad;
};

} // namespace ui
