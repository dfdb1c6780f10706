// The number dialog: lblTitle, the number box edtValue (or, in text mode, edtStr) and the
// keypad TouchKey with delete, "确定", "取消" and the doubling key. The keypad works from
// 100 ms after showing. The rules live in core::NumberInputModel.
#pragma once

#include "core/prompt/InputGuard.h"
#include "core/prompt/NumberInputModel.h"
#include "ui/TouchDialog.h"

#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace ui {

class TouchKeypad;

class TFrmNumberInput : public TouchDialog
{
public:
    static constexpr int kKeypadDelayMs = 100;

    //! `title` replaces the prompt when not empty; `red` draws it in red (weights).
    TFrmNumberInput(const core::NumberInputModel &model,
                    double initial,
                    const std::string &initialText,
                    const std::string &title,
                    bool red,
                    const DialogContext &context,
                    QWidget *parent = nullptr);

    //! The value (number mode) after OK.
    double Value() const noexcept { return m_value; }
    //! The text (text mode) after OK.
    std::string Text() const;
    QLineEdit *Box() const noexcept { return m_box; }
    TouchKeypad *Keypad() const noexcept { return m_keypad; }
    QLabel *Title() const noexcept { return m_title; }
    void PressOk();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnTick() override;
    void OnShown() override;

private:
    core::NumberInputModel m_model;
    core::InputGuard m_keypadGuard;
    QLabel *m_title;
    QLineEdit *m_box;
    TouchKeypad *m_keypad;
    double m_value = 0;
};

} // namespace ui
