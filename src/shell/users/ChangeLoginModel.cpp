#include "shell/users/ChangeLoginModel.h"

#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "services/shifts.h"
#include "shell/users/NewShift.h"

#include <utility>

namespace shell {

TChangeLoginModel::TChangeLoginModel(TLoginEnvironment environment, const model::TAppUser *user)
    : m_env(std::move(environment))
{
    if (user)
        m_userCode = user->AppUserCode;
}

TChangeLoginModel::~TChangeLoginModel() = default;

core::TDateTime TChangeLoginModel::Now() const
{
    return m_env.Clock ? m_env.Clock->Now() : core::Now();
}

void TChangeLoginModel::Notify()
{
    if (Changed)
        Changed();
}

std::vector<LoginFocus> TChangeLoginModel::TakeFocusRequests()
{
    return std::exchange(m_focus, {});
}

void TChangeLoginModel::Show()
{
    if (!m_userCode.empty()) {
        UserText = m_userCode;
        m_focus.push_back(LoginFocus::Password);
    }
    Notify();
}

void TChangeLoginModel::Digit(char digit, ChangeLoginField focused, const std::string &selected)
{
    std::string *text = nullptr;
    if (focused == ChangeLoginField::User)
        text = &UserText;
    else if (focused == ChangeLoginField::Password)
        text = &PasswordText;
    else
        return;
    if (!selected.empty())
        for (std::size_t at = text->find(selected); at != std::string::npos;
             at = text->find(selected, at))
            text->erase(at, selected.size());
    *text += digit;
    m_focus.push_back(focused == ChangeLoginField::User ? LoginFocus::User : LoginFocus::Password);
    Notify();
}

void TChangeLoginModel::Clear()
{
    UserText.clear();
    PasswordText.clear();
    m_focus.push_back(LoginFocus::User);
    Notify();
}

void TChangeLoginModel::Cancel()
{
    Result = LoginResult::Cancel;
    Notify();
}

void TChangeLoginModel::Refuse(const std::string &text)
{
    m_env.Prompt->message(text);
    PasswordText.clear();
    m_focus.push_back(LoginFocus::SelectUser);
    m_focus.push_back(LoginFocus::User);
    Notify();
}

void TChangeLoginModel::Ok()
{
    Result = LoginResult::None;
    core::IPrompt &prompt = *m_env.Prompt;
    auto login = localdb::NewLocalService<services::ILoginService>();
    std::string message;
    auto user = login->Login(m_env.BookCode, m_env.BranchNum, UserText, PasswordText,
                             m_env.MachineId, m_env.ClientVersion, message);
    if (!user) {
        Refuse("用户登录失败：" + message);
        return;
    }
    const model::TAppUserProperty *property = user->PeekUserProperty();
    if (!property || !property->FrontTILLUser) {
        Refuse(core::Format("用户[%s]不允许登录前台收银！", user->AppUserCode));
        return;
    }
    if (user->AppUserCashier == 2) {
        Refuse(core::Format("收银员[%s]不允许登录前台收银！", user->AppUserCode));
        return;
    }
    const core::TDateTime now = Now();
    const std::string today = core::FormatDateTime("yyyymmdd", now);
    if (login->GetShiftTable(user->AppUserNum, now)) {
        prompt.message(core::Format("[营业日=%s]已存在，请退出程序！", today));
        return;
    }
    auto param = m_env.SaleParam ? m_env.SaleParam() : nullptr;
    // Unlike the login's new day, the shift carries the time of this login.
    auto shift = BuildNewShift(m_env, *user, today, now);
    auto saved = SaveNewShift(
        *shift, param && param->EnableBranchCloseTime,
        [&](const std::string &text) { prompt.message(text); },
        [&] { prompt.message("保存营业日时发生错误，请尝试重新登录"); });
    if (!saved)
        return;
    EnterLoggedIn(*m_env.Context, *user, *saved);
    Result = LoginResult::Ok;
    Notify();
}

bool ShowChangeLoginDialog(TLoginEnvironment environment,
                           const model::TAppUser *user,
                           const std::function<bool(TChangeLoginModel &)> &run)
{
    core::IPrompt *prompt = environment.Prompt;
    TChangeLoginModel model(std::move(environment), user);
    const bool ok = run(model) && model.Result == LoginResult::Ok;
    model.Changed = nullptr;
    if (ok)
        prompt->message("创建新班次成功，可以继续收银！");
    return ok;
}

} // namespace shell
