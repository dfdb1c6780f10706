// The box "提示框" of the weight-difference payment wait: borderless, on top, 579 x 88, the
// tips on the left and the close button (F12, Esc); the OK button stays hidden.
#pragma once

#include "sale/online/OmsCompletionWait.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace sale {

class TFrmConfirmOmsDialog final : public QDialog
{
public:
    TFrmConfirmOmsDialog(online::TOmsCompletionWaitModel &model, int screenWidth, QWidget *parent = nullptr);

    QLabel *Tips() const { return m_tips; }
    QPushButton *OkButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    online::TOmsCompletionWaitModel &m_model;
    QLabel *m_tips;
    QPushButton *m_ok;
};

//! Runs the box modally; the model's result.
int RunOmsCompletionWait(online::TOmsCompletionWaitModel &model, QWidget *parent = nullptr);

} // namespace sale
