// The login dialog over Qt: a full-screen, frameless, top-most window that shows the login
// model and hands the cashier's keys to it. The layout follows the screen class (small, the
// design size, large); the controls carry the object names the till's screens use.
#pragma once

#include "shell/LoginModel.h"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;
class QToolButton;

namespace shell {

class TLoginView final : public QDialog
{
public:
    //! The screen size picks the layout; the view does not own the model.
    TLoginView(TLoginModel &model, int screenWidth, int screenHeight, QWidget *parent = nullptr);

    //! The title picture's name for the screen size.
    static std::string TitlePicture(int width, int height);
    //! The background picture's name for the screen size.
    static std::string BackgroundPicture(int width, int height);

    //! Shows the model's state again.
    void Refresh();
    //! Work to run once the window is on the screen, before the model is shown (it reads the
    //! database that work checks and opens): the cashier's keys typed meanwhile wait, in their
    //! order, for the login. Its false closes the window (not OK).
    void SetBehind(std::function<bool()> behind) { m_behind = std::move(behind); }

protected:
    void showEvent(QShowEvent *event) override;
    //! Enter in the user code moves to the password; Enter in the password logs in. Either
    //! key ends there: handed on, the window's login key would log in again.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! Puts what the cashier typed and chose into the model.
    void Pull();
    void ApplyFocus();
    void Run(void (TLoginModel::*action)());
    void DigitKey(char digit);
    void Layout(int width, int height);
    //! Shows the model (once the work behind the window is done).
    void ShowModel();
    //! Waits for the window to be on the screen, then runs the work behind it and shows the
    //! model.
    void RunBehind();

    TLoginModel &m_model;
    bool m_shown = false;
    std::function<bool()> m_behind;
    QLabel *m_background = nullptr;
    QLabel *m_title = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QRadioButton *m_newDay = nullptr;
    QRadioButton *m_activeDay = nullptr;
    QDateEdit *m_newDate = nullptr;
    QComboBox *m_days = nullptr;
    QToolButton *m_settings = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_footer = nullptr;
    QLabel *m_userLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QPushButton *m_login = nullptr;
    QPushButton *m_close = nullptr;
};

//! Runs the dialog modally over its model; true when it closed with OK. Without a screen
//! (the offscreen platform) nothing shows and the login counts as cancelled.
bool ShowLoginDialog(TLoginEnvironment environment, int screenWidth, int screenHeight);
//! The same with work run behind the window once it shows (TLoginView::SetBehind).
bool ShowLoginDialog(TLoginEnvironment environment, int screenWidth, int screenHeight,
                     std::function<bool()> behind);

} // namespace shell
