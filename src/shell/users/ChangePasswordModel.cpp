#include "shell/users/ChangePasswordModel.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/ERemoteException.h"
#include "model/organisation.h"
#include "services/json/JsonValueForms.h"

#include <utility>

namespace shell {
namespace {

constexpr const char *kPasswordFailed = "修改密码失败，请与[系统管理员]联系！\r\n";

//! Overwrites a password copy before it is freed.
void Forget(std::string &text)
{
    text.assign(text.size(), '\0');
    text.clear();
}

} // namespace

TChangePasswordModel::TChangePasswordModel(model::TAppUser &user, core::IPrompt &prompt)
    : m_user(user)
    , m_prompt(prompt)
    , m_opened(user.AppUserPassword)
{}

void TChangePasswordModel::Notify()
{
    if (Changed)
        Changed();
}

std::vector<PasswordField> TChangePasswordModel::TakeFocusRequests()
{
    return std::exchange(m_focus, {});
}

void TChangePasswordModel::Show()
{
    UserCode = m_user.AppUserCode;
    m_focus.push_back(PasswordField::UserPass);
    Notify();
}

void TChangePasswordModel::Key(char digit, PasswordField focused)
{
    switch (focused) {
    case PasswordField::UserPass: UserPass += digit; break;
    case PasswordField::NewPass:
        if (NewPass.size() < kNewPasswordMax)
            NewPass += digit;
        break;
    case PasswordField::NewPassAgain:
        if (NewPassAgain.size() < kNewPasswordMax)
            NewPassAgain += digit;
        break;
    case PasswordField::None: return;
    }
    Notify();
}

void TChangePasswordModel::ClearKey(PasswordField focused)
{
    switch (focused) {
    case PasswordField::UserPass: UserPass.clear(); break;
    case PasswordField::NewPass: NewPass.clear(); break;
    case PasswordField::NewPassAgain: NewPassAgain.clear(); break;
    case PasswordField::None: return;
    }
    Notify();
}

void TChangePasswordModel::Refuse(const std::string &text, PasswordField focus)
{
    m_prompt.message(text);
    m_focus.push_back(focus);
    Notify();
}

void TChangePasswordModel::Ok()
{
    using services::json::TrimText;
    const std::string current = TrimText(UserPass);
    const std::string fresh = TrimText(NewPass);
    if (!core::MatchesEncrypted(m_user.AppUserPassword, m_user.AppUserPwKey, current)) {
        Refuse("[密码]错误！请重试！", PasswordField::UserPass);
        return;
    }
    if (fresh.empty()) {
        Refuse("[新密码]不能为空！", PasswordField::NewPass);
        return;
    }
    if (fresh != TrimText(NewPassAgain)) {
        Refuse("两次输入的[新密码]不一致，请确认！", PasswordField::NewPass);
        return;
    }
    if (current == fresh) {
        Refuse("[新密码]和]原密码]不能相同！", PasswordField::NewPass);
        return;
    }
    m_user.AppUserPassword = fresh;
    Result = LoginResult::Ok;
    Notify();
}

void TChangePasswordModel::Cancel()
{
    Result = LoginResult::Cancel;
    Notify();
}

void SavePasswordChange(model::TAppUser &user,
                        const std::string &openedPassword,
                        const TPasswordChangePorts &ports)
{
    if (!ports.Remote)
        throw core::Exception("AppUserRPC.changePassword接口尚未实现！");
    ports.Remote(user.AppUserNum, openedPassword, user.AppUserPassword);
    if (ports.Local)
        ports.Local(user);
    if (!user.AppUserPwKey.empty())
        user.AppUserPassword = core::EncryptWithHexKey(user.AppUserPassword, user.AppUserPwKey);
}

bool ShowChangePasswordDialog(model::TAppUser &user,
                              core::IPrompt &prompt,
                              const TPasswordChangePorts &ports,
                              const std::function<bool(TChangePasswordModel &)> &run)
{
    TChangePasswordModel model(user, prompt);
    const bool ok = run(model) && model.Result == LoginResult::Ok;
    model.Changed = nullptr;
    Forget(model.UserPass);
    Forget(model.NewPass);
    Forget(model.NewPassAgain);
    if (!ok) {
        user.AppUserPassword = model.OpenedPassword();
        return false;
    }
    try {
        SavePasswordChange(user, model.OpenedPassword(), ports);
    } catch (const model::ERemoteException &e) {
        user.AppUserPassword = model.OpenedPassword();
        prompt.message(kPasswordFailed + e.AddonMessage());
        return false;
    } catch (const std::exception &e) {
        user.AppUserPassword = model.OpenedPassword();
        prompt.message(kPasswordFailed + std::string(e.what()));
        return false;
    }
    core::LogInfo("用户[" + user.AppUserCode + "]修改密码成功");
    prompt.message("修改密码成功！");
    return true;
}

} // namespace shell
