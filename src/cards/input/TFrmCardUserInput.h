// The card-user input dialog's view: 367 x 425 (the large layout 487 x 605), the four medium
// buttons (F5 to F8; the selected one yellow and lowered), the prompt, the right-aligned edit
// without input method and the keypad, which works 100 ms after the dialog shows. Every key
// goes to the model; the edit only shows the model's text.
#pragma once

#include "cards/input/CardUserInputModel.h"
#include "cards/input/MediumInputView.h"

#include <array>

namespace cards {

class TFrmCardUserInput : public MediumInputView
{
public:
    TFrmCardUserInput(CardUserInputModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    TFrmCardUserInput(const TFrmCardUserInput &) = delete;
    TFrmCardUserInput &operator=(const TFrmCardUserInput &) = delete;

    QPushButton *MediumButtonOf(InputMedium medium) const { return m_media[static_cast<int>(medium)]; }
    void Refresh() override;

protected:
    void TouchKey(const std::string &key) override { m_model.TouchKey(key); }
    void KeyPress(int code) override { m_model.KeyPress(code); }
    void Cancel() override { m_model.Cancel(); }
    bool SelectByKey(int qtKey) override;

private:
    CardUserInputModel &m_model;
    std::array<QPushButton *, 4> m_media{};
};

//! Runs the dialog modally over the model (the `run` of InputCardUser).
void RunCardUserInputDialog(CardUserInputModel &model, const ui::DialogContext &context);

} // namespace cards
