// The change-password dialog's model (no Qt): the logged-in cashier changes their own password.
// The change goes to the server first and only then, where the till keeps its data, to the
// local database; the user record in memory follows so that later checks in this run use it.
#pragma once

#include "shell/LoginModel.h"

#include <functional>
#include <string>
#include <vector>

namespace shell {

enum class PasswordField { None, UserPass, NewPass, NewPassAgain };

class TChangePasswordModel
{
public:
    //! The new passwords' length limit.
    static constexpr std::size_t kNewPasswordMax = 15;

    //! Works on `user` (kept by the caller); its stored password is remembered as it is now.
    TChangePasswordModel(model::TAppUser &user, core::IPrompt &prompt);

    std::string Caption = "修改密码";
    std::string UserCode;
    std::string UserPass;
    std::string NewPass;
    std::string NewPassAgain;
    LoginResult Result = LoginResult::None;

    std::vector<PasswordField> TakeFocusRequests();
    std::function<void()> Changed;

    void Show();
    //! A keypad digit typed into the focused field (the new ones stop at their limit).
    void Key(char digit, PasswordField focused);
    //! "CE": empties only the focused field.
    void ClearKey(PasswordField focused);
    //! The checks; on success the record holds the trimmed new password in plain.
    void Ok();
    void Cancel();

    //! The stored password as it was when the dialog opened.
    const std::string &OpenedPassword() const { return m_opened; }

private:
    void Refuse(const std::string &text, PasswordField focus);
    void Notify();

    model::TAppUser &m_user;
    core::IPrompt &m_prompt;
    std::string m_opened;
    std::vector<PasswordField> m_focus;
};

//! Where a change goes.
struct TPasswordChangePorts
{
    //! The server's change; raises when it is refused or cannot be reached.
    std::function<void(int appUserNum, const std::string &oldPassword, const std::string &newPassword)>
        Remote;
    //! The local database's change; empty when the till does not keep its data locally.
    std::function<void(const model::TAppUser &user)> Local;
};

//! Saves the change of `user` (whose password is the new one in plain): the server, then the
//! local database, then the record back in its stored form. Raises on the first failure.
void SavePasswordChange(model::TAppUser &user,
                        const std::string &openedPassword,
                        const TPasswordChangePorts &ports);

//! Runs the dialog over `run` (the view; true when it closed with OK) and saves the change;
//! true when it was saved. A failed save puts the record's old password back.
bool ShowChangePasswordDialog(model::TAppUser &user,
                              core::IPrompt &prompt,
                              const TPasswordChangePorts &ports,
                              const std::function<bool(TChangePasswordModel &)> &run);

} // namespace shell
