// The discount number dialog of the manager discount (TFrmDiscountNumberInput, "请输入", on top):
// the two mode panels "折扣金额" and "折扣率", the edit with its unit, and the 15-key touch pad,
// enabled 200 ms after the dialog shows. The edit takes digits, ".", "-", backspace and Enter.
#pragma once

#include "checkout/tender/DiscountNumberDialogModel.h"
#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class TouchKeypad;
}

namespace checkout {

class TFrmDiscountNumberInput final : public ui::TouchDialog
{
public:
    TFrmDiscountNumberInput(DiscountNumberDialogModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit() const noexcept { return m_edit; }
    QLabel *UnitLabel() const noexcept { return m_unit; }
    QPushButton *MoneyPanel() const noexcept { return m_money; }
    QPushButton *RatePanel() const noexcept { return m_rate; }
    ui::TouchKeypad *Keypad() const noexcept { return m_keypad; }
    //! The 15 keys of the pad, in order, as captioned.
    std::vector<QString> KeypadCaptions() const;

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    void OnTick() override;

private:
    //! The panels, unit and edit as the model's mode has them; the edit selected and focused.
    void ShowMode();
    void PressOk();

    DiscountNumberDialogModel &m_model;
    core::InputGuard m_keypadGuard;
    QPushButton *m_money;
    QPushButton *m_rate;
    QLineEdit *m_edit;
    QLabel *m_unit;
    ui::TouchKeypad *m_keypad;
};

//! Shows the dialog modally: true on OK with `value` and `isRate` as the dialog's OK set them.
bool InputDiscountNumber(double &value,
                         bool &isRate,
                         const std::string &defaultType,
                         bool shortcuts,
                         core::IPrompt &prompt,
                         const ui::DialogContext &context,
                         QWidget *parent = nullptr);

} // namespace checkout
