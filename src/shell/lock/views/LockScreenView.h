// The lock screen's form "锁屏": borderless over the whole screen, two gradient backgrounds, the
// reminder header and list at the top, the service, branch and user lines, the "点击解锁" link
// and the settings picture near the bottom-right corner. It refuses to close until the model
// allows it.
#pragma once

#include "shell/lock/LockScreenModel.h"

#include <QDialog>

class QLabel;
class QWidget;

namespace shell::lock {

class TFrmLockScreen final : public QDialog
{
public:
    explicit TFrmLockScreen(TLockScreenModel &model, QWidget *parent = nullptr);
    ~TFrmLockScreen() override;

    void Refresh();
    //! Takes the screen's size; the model's show runs as the form first shows.
    void ShowOnScreen();

    QLabel *HeaderLabel() const { return m_header; }
    QLabel *ReminderLabel() const { return m_reminders; }
    QLabel *TitleLabel() const { return m_title; }
    QLabel *BranchLabel() const { return m_branch; }
    QLabel *UserLabel() const { return m_user; }
    QLabel *UnlockLink() const { return m_unlock; }
    QLabel *SettingsPicture() const { return m_settings; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LayOut();

    TLockScreenModel &m_model;
    QWidget *m_upper, *m_lower;
    QLabel *m_header, *m_reminders, *m_title, *m_branch, *m_user, *m_unlock, *m_settings;
    bool m_shown = false;
};

//! The lock screen as the program shows it: modal over the screen; true when it was unlocked.
bool ShowLockScreenForm(TLockScreenEnv env);

} // namespace shell::lock
