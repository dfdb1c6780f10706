// The date dialog: the masked box edtDate ("yyyy-mm-dd") and its keypad. OK and cancel have no
// keyboard keys here, only the keypad's "确定" and "取消". The rules live in
// core::DateInputModel.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

class QLineEdit;

namespace ui {

class TouchKeypad;

class TFrmDateInput : public TouchDialog
{
public:
    //! A date of 0 starts the box at today (by the context's clock).
    TFrmDateInput(core::TDateTime initial, const DialogContext &context, QWidget *parent = nullptr);

    core::TDateTime Date() const noexcept { return m_date; }
    QLineEdit *Box() const noexcept { return m_box; }
    TouchKeypad *Keypad() const noexcept { return m_keypad; }
    void PressOk();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    core::InputGuard m_keypadGuard;
    QLineEdit *m_box;
    TouchKeypad *m_keypad;
    core::TDateTime m_date;
};

} // namespace ui
