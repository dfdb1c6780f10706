// The price dialog: caption and lblTitle from the caller, the box bedtItemPrice with its clear
// button, and a keypad that works from 200 ms after showing. The rules live in
// core::PriceInputModel: a text that is no number empties the box, values over 10,000,000 are
// refused.
#pragma once

#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

#include <string>

class QLineEdit;

namespace ui {

class TouchKeypad;

class TFrmInputNumberic : public TouchDialog
{
public:
    static constexpr int kKeypadDelayMs = 200;

    TFrmInputNumberic(const std::string &caption,
                      const std::string &prompt,
                      double initial,
                      const DialogContext &context,
                      QWidget *parent = nullptr);

    double Value() const noexcept { return m_value; }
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
    double m_value = 0;
};

} // namespace ui
