// The text, code and memo input: prompt lblTitle, box edtStr, the input-method panel pnlIme
// (grid asgIme), the 43-key touch keyboard and, for memos, btnSelect "快捷备注". The rules live
// in core::StringInputModel; OK (Enter, F2) keeps the dialog open when the model refuses.
#pragma once

#include "core/prompt/StringInputModel.h"
#include "ui/TouchDialog.h"

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ui {

class TouchKeyboard;

class TFrmStringInput : public TouchDialog
{
public:
    //! imeOff keeps input methods away from the box (codes always do).
    TFrmStringInput(const core::StringInputModel &model,
                    const std::string &initial,
                    bool imeOff,
                    const DialogContext &context,
                    QWidget *parent = nullptr);

    std::string Text() const;
    QLineEdit *Edit() const noexcept { return m_edit; }
    TouchKeyboard *Keyboard() const noexcept { return m_keyboard; }
    //! Presses OK as the button does.
    void PressOk();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    void BuildImeGrid();
    void ChooseIme(int row, int column);
    void PickQuickMemo();

    core::StringInputModel m_model;
    QLabel *m_title;
    QLineEdit *m_edit;
    QTableWidget *m_ime = nullptr;
    TouchKeyboard *m_keyboard;
    QPushButton *m_select;
};

} // namespace ui
