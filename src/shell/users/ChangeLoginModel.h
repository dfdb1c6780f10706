// The re-login dialog's model (no Qt): after the shift close the next cashier, or the same
// one, logs in and gets a new shift for today without the program starting again. The user
// checks are the login's; the business day is always today.
#pragma once

#include "shell/LoginModel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell {

//! The field that has the focus when a key is pressed.
enum class ChangeLoginField { None, User, Password };

class TChangeLoginModel
{
public:
    //! `user`: the user the dialog opens with (the active one); may be null.
    TChangeLoginModel(TLoginEnvironment environment, const model::TAppUser *user);
    ~TChangeLoginModel();

    std::string Caption = "重新登陆";
    std::string UserText;
    std::string PasswordText;
    LoginResult Result = LoginResult::None;

    //! The focus and selection requests since the last call (the view applies them in order).
    std::vector<LoginFocus> TakeFocusRequests();
    std::function<void()> Changed;

    //! The user's code in the user field and the focus on the password.
    void Show();
    //! A digit key on the focused field: every occurrence of the selected text goes first.
    void Digit(char digit, ChangeLoginField focused, const std::string &selected);
    void Clear();
    //! F2 and the login picture.
    void Ok();
    //! F12.
    void Cancel();

private:
    core::TDateTime Now() const;
    void Notify();
    void Refuse(const std::string &text);

    TLoginEnvironment m_env;
    std::string m_userCode;
    std::vector<LoginFocus> m_focus;
};

//! Runs the dialog over `run` (the view; true when it closed with OK) and tells the cashier
//! the new shift is open; false when the dialog did not succeed.
bool ShowChangeLoginDialog(TLoginEnvironment environment,
                           const model::TAppUser *user,
                           const std::function<bool(TChangeLoginModel &)> &run);

} // namespace shell
