// The checkout's small questions: the stored-value card question (TFrmConfirmThree, "提示窗体"),
// the question that confirms itself after five seconds (TFrmAutoConfirmDialog, "提示窗体") and
// the question with a delayed OK and a voice prompt (TFrmConfirmFruitDialog, "提示框"). Each is
// borderless and top-most with its question in pnlTips, in 14-point type above 1100 pixels.
#pragma once

#include "core/prompt/CheckoutConfirmModels.h"
#include "ui/TouchDialog.h"

#include <memory>
#include <string>

class QLabel;
class QPushButton;

namespace ui {

class QtScheduler;

class TFrmConfirmThree : public TouchDialog
{
public:
    TFrmConfirmThree(const std::string &question, const std::string &modeText, const DialogContext &context,
                     QWidget *parent = nullptr);

    //! 1, 2 or 3 once closed; 2 while open.
    int Answer() const noexcept { return m_answer; }
    const core::ConfirmThreeModel &Model() const noexcept { return m_model; }
    QLabel *Tips() const noexcept { return m_tips; }
    QPushButton *OkButton() const noexcept { return m_ok; }
    QPushButton *CancelButton() const noexcept { return m_cancel; }
    QPushButton *ThirdButton() const noexcept { return m_third; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Close(int answer);

    core::ConfirmThreeModel m_model;
    int m_answer = 2;
    QLabel *m_tips;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_third;
};

class TFrmAutoConfirmDialog : public TouchDialog
{
public:
    TFrmAutoConfirmDialog(const std::string &question, const DialogContext &context, QWidget *parent = nullptr);
    ~TFrmAutoConfirmDialog() override;

    //! True once closed by OK or by the countdown.
    bool Confirmed() const noexcept { return m_confirmed; }
    QLabel *Tips() const noexcept { return m_tips; }
    QPushButton *OkButton() const noexcept { return m_ok; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;

private:
    void Close(bool ok);

    core::AutoConfirmModel m_model;
    std::unique_ptr<QtScheduler> m_ownScheduler;
    bool m_confirmed = false;
    QLabel *m_tips;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

class TFrmConfirmFruitDialog : public TouchDialog
{
public:
    TFrmConfirmFruitDialog(const std::string &question, const DialogContext &context, QWidget *parent = nullptr);

    bool Confirmed() const noexcept { return m_confirmed; }
    QLabel *Tips() const noexcept { return m_tips; }
    QPushButton *OkButton() const noexcept { return m_ok; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    void OnTick() override;

private:
    void Close(bool ok);

    core::ConfirmWithVoiceModel m_model;
    bool m_confirmed = false;
    QLabel *m_tips;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

int ShowConfirmThree(const std::string &question, const std::string &modeText, const DialogContext &context,
                     QWidget *parent = nullptr);
bool ShowAutoConfirm(const std::string &question, const DialogContext &context, QWidget *parent = nullptr);
bool ShowConfirmWithVoice(const std::string &question, const DialogContext &context, QWidget *parent = nullptr);

} // namespace ui
