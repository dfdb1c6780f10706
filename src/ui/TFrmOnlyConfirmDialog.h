// The checkout's three-answer question ("提示窗体"): the question in pnlTips, and three picture
// buttons: close (answer 2, Esc), OK (answer 1, Enter) and the third answer (answer 3, the "-"
// of the main keyboard or of the number pad). Borderless and top-most; on a screen wider than
// 1100 pixels the question is set in 14-point type.
#pragma once

#include "ui/TouchDialog.h"

#include <string>

class QLabel;
class QPushButton;

namespace ui {

class TFrmOnlyConfirmDialog : public TouchDialog
{
public:
    TFrmOnlyConfirmDialog(const std::string &question, const DialogContext &context, QWidget *parent = nullptr);

    //! 1, 2 or 3 once closed; 2 while open.
    int Answer() const noexcept { return m_answer; }
    QLabel *Tips() const noexcept { return m_tips; }
    QPushButton *OkButton() const noexcept { return m_ok; }
    QPushButton *CloseButton() const noexcept { return m_close; }
    QPushButton *ThirdButton() const noexcept { return m_third; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Close(int answer);

    int m_answer = 2;
    QLabel *m_tips;
    QPushButton *m_ok;
    QPushButton *m_close;
    QPushButton *m_third;
};

//! Shows the dialog modally; its answer.
int ShowThreeAnswerDialog(const std::string &question, const DialogContext &context, QWidget *parent = nullptr);

} // namespace ui
