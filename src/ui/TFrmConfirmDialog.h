// The one message and confirm box of the till, and the order tip box with its help button
// (TFrmConfirmOrderDialog). The rules live in core::ConfirmBoxModel; this view shows the text
// in pnlTips, offers btnOK / btnClose (/ btnHelp) as the variant says, and closes with
// Accepted for OK and Rejected for every other ending, the automatic close included.
#pragma once

#include "core/prompt/ConfirmBoxModel.h"
#include "ui/TouchDialog.h"

#include <QPointer>

#include <string>

class QLabel;
class QPushButton;

namespace ui {

class TFrmConfirmDialog : public TouchDialog
{
public:
    TFrmConfirmDialog(core::ConfirmVariant variant,
                      const std::string &text,
                      bool autoClose,
                      const DialogContext &context,
                      QWidget *parent = nullptr);
    ~TFrmConfirmDialog() override;

    const core::ConfirmBoxModel &Model() const noexcept { return m_model; }
    QPushButton *OkButton() const noexcept { return m_ok; }
    QPushButton *CloseButton() const noexcept { return m_close; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnTick() override;
    void OnShown() override;
    void OnTypedKey() override;
    bool TakesKeysTypedAhead() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Apply(core::DialogResult result);
    void Refresh();
    void ShowHelp();
    //! Grows the box to hold its text, and scrolls what a screen cannot.
    void FitText(int width, int height, int tipsWidth, int buttonsRow);

    core::ConfirmBoxModel m_model;
    //! The dialog the box opened over, when one was on the screen: the box keeps off its fields.
    QPointer<QWidget> m_behind;
    QLabel *m_tips;
    QPushButton *m_ok;
    QPushButton *m_close;
    QPushButton *m_help = nullptr;
};

//! The order question (question = true) or order tip box, caption "提示框", 579 x 173.
class TFrmConfirmOrderDialog : public TFrmConfirmDialog
{
public:
    TFrmConfirmOrderDialog(bool question,
                           const std::string &text,
                           const DialogContext &context,
                           QWidget *parent = nullptr);
};

} // namespace ui
