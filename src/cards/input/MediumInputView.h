// What the two card-entry dialogs' views share: the prompt label, the right-aligned field
// without input method that only shows the model's text, the keypad that works 100 ms after
// the dialog shows, and the keys: every key of the field goes to the model (Escape cancels, the
// function keys choose a medium), and Enter and Escape anywhere in the dialog do the same.
#pragma once

#include "core/prompt/InputGuard.h"
#include "ui/TouchDialog.h"

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cards {

class MediumInputView : public ui::TouchDialog
{
public:
    QLineEdit *Edit() const { return m_edit; }
    QLabel *Tips() const { return m_tips; }
    //! The keypad key of that caption ("0".."9", "00", "←", "确定", "取消").
    QPushButton *Key(const QString &caption) const;
    //! Shows the model's state; closes when the model has decided.
    virtual void Refresh() = 0;

protected:
    MediumInputView(const ui::DialogContext &context, QWidget *parent);

    //! A keypad key on `pad`, off until the keypad guard has passed; a tap goes to the model.
    QPushButton *AddKey(const char *caption, QWidget *pad);
    //! The prompt and the field as the model has them.
    void ShowText(const std::string &prompt, const std::string &edit, bool selected, bool menuAllowed);

    // the model's side
    virtual void TouchKey(const std::string &key) = 0;
    virtual void KeyPress(int code) = 0;
    virtual void Cancel() = 0;
    //! A function key that chooses a medium: true when it did.
    virtual bool SelectByKey(int qtKey) = 0;

    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnTick() override;
    void OnShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QLabel *m_tips;
    QLineEdit *m_edit;

private:
    void Forward(const QKeyEvent &event);

    core::InputGuard m_keypadGuard;
    std::vector<QPushButton *> m_keys;
};

} // namespace cards
