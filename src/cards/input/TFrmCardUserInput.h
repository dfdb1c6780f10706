// The card-user input dialog's view: 367 x 425 (the large layout 487 x 605), the four medium
// buttons (F5 to F8; the selected one yellow and lowered), the prompt, the right-aligned edit
// without input method and the keypad, which works 100 ms after the dialog shows. Every key
// goes to the model; the edit only shows the model's text.
#pragma once

#include "cards/input/CardUserInputModel.h"
#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cards {

class TFrmCardUserInput : public ui::TouchDialog
{
public:
    TFrmCardUserInput(CardUserInputModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    TFrmCardUserInput(const TFrmCardUserInput &) = delete;
    TFrmCardUserInput &operator=(const TFrmCardUserInput &) = delete;

    QLineEdit *Edit() const { return m_edit; }
    QPushButton *MediumButtonOf(InputMedium medium) const { return m_media[static_cast<int>(medium)]; }
    //! The keypad key of that caption ("0".."9", "00", "←", "确定", "取消").
    QPushButton *Key(const QString &caption) const;
    //! Shows the model's state; closes when the model has decided.
    void Refresh();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnTick() override;
    void OnShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Forward(const QKeyEvent &event);

    CardUserInputModel &m_model;
    core::InputGuard m_keypadGuard;
    std::array<QPushButton *, 4> m_media{};
    QLabel *m_tips;
    QLineEdit *m_edit;
    std::vector<QPushButton *> m_keys;
};

//! Runs the dialog modally over the model (the `run` of InputCardUser).
void RunCardUserInputDialog(CardUserInputModel &model, const ui::DialogContext &context);

} // namespace cards
