/*
 * Holds the logic behind the more-actions panel and the help centre, without any drawing; the
 * outside world is reached through callbacks in the environment structs. The constructor binds
 * buttons from the action sequence, and a click then records a closing state and a deferred
 * action. ShowMoreActions runs that action once the show callback has returned, so it does not run
 * under the open panel. Exit is the exception and runs its action at once. The web button also
 * defers its work, choosing and checking the address only after the panel is gone.
 */
#include "sale/MoreActionsModel.h"

#include "core/Logging.h"
#include "model/settings.h"
#include "platform/SettingsFile.h"
#include "sale/SaleActions.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace sale {

// A key absent from the settings reads as an empty string. The array counts from 0 and the keys
// from 1, so Hosts[0] comes from "BackOfficeWebHost1".
TBackOfficeWebRules ReadBackOfficeWebRules(const platform::SettingsFile &settings)
{
    const auto value = [&](const std::string &key) { return settings.Read(key).value_or(""); };
    TBackOfficeWebRules rules;
    for (std::size_t i = 0; i < rules.Hosts.size(); ++i)
        rules.Hosts[i] = value("BackOfficeWebHost" + std::to_string(i + 1));
    rules.Host1Url = value("BackOfficeWebHost1Url");
    rules.Host2Url = value("BackOfficeWebHost2Url");
    rules.Host34Url = value("BackOfficeWebHost34Url");
    rules.Host5Url = value("BackOfficeWebHost5Url");
    rules.UserCenterHome = value("BackOfficeWebUserCenterHome");
    rules.DefaultUrl = value("BackOfficeWebDefaultUrl");
    rules.OwnAccountUrl = value("BackOfficeWebOwnAccountUrl");
    return rules;
}

// The first match wins, so the order carries meaning: hosts 1 and 2 override the tenant's own
// account page, which in turn overrides hosts 3 to 5.
std::string ChooseBackOfficeAddress(const TBackOfficeWebRules &rules, const TWebAddressFacts &facts)
{
    // a host left empty in the settings never matches
    const auto is = [&](std::size_t host) {
        // Without the emptiness test, an empty AllInPayIP would equal an unset host and select
        // that host's address.
        return !rules.Hosts[host].empty() && facts.AllInPayIP == rules.Hosts[host];
    };
    if (is(0))
        return rules.Host1Url;
    if (is(1))
        return rules.Host2Url;
    if (facts.OwnAccountTenant)
        return rules.OwnAccountUrl;
    if (is(2) || is(3))
        return rules.Host34Url;
    if (is(4))
        return rules.Host5Url;
    // The user-centre callback is asked only when no earlier rule matched; a missing callback or
    // an empty answer falls back to the configured home.
    if (facts.NewUserCenter) {
        std::string address = facts.UserCenterUrl ? facts.UserCenterUrl() : std::string();
        return address.empty() ? rules.UserCenterHome : address;
    }
    return rules.DefaultUrl;
}

bool IsWebAddress(const std::string &address)
{
    std::string lower(address.size(), '\0');
    std::transform(address.begin(), address.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const std::string scheme : {"http://", "https://"})
        if (lower.rfind(scheme, 0) == 0 && lower.size() > scheme.size())
            return true;
    return false;
}

MoreActionsModel::MoreActionsModel(TMoreActionsEnv env)
    : m_env(std::move(env))
{
    const auto sequence = m_env.Sequence ? m_env.Sequence() : nullptr;
    if (!sequence)
        return;
    for (int i = 0; i < kMoreActionButtons; ++i) {
        // Turns the 1-based panel start into a 0-based index: button 0 takes index 12 (entry 13)
        // and button 19 takes index 31 (entry 32).
        const int entry = kFirstPanelEntry - 1 + i;
        if (entry >= sequence->Count())
            break;
        const model::TActionSequence *item = sequence->GetItems(entry);
        // A null or unknown entry leaves its button empty rather than moving later ones up, so
        // positions follow the sequence.
        if (!item)
            continue;
        // The stored layouts name an entry as the screen's own keys do, by its function name
        // ("其他收支"); an entry that names the action itself ("actOtherInout") binds as well.
        const TFunctionBinding bound = FindActionByFunctionName(item->ActionName);
        if (bound.Action)
            m_buttons[static_cast<std::size_t>(i)] = {bound.Action->Name,
                                                      bound.Caption.empty() ? bound.Action->Caption : bound.Caption};
        else if (const TSaleAction *action = FindSaleAction(item->ActionName))
            m_buttons[static_cast<std::size_t>(i)] = {action->Name, action->Caption};
    }
}

// Only the first request counts: once the panel has left Open, later clicks can neither replace
// the stored action nor change the result.
void MoreActionsModel::CloseThen(std::function<void()> after)
{
    if (m_result != Result::Open)
        return;
    m_result = Result::Closed;
    m_after = std::move(after);
}

void MoreActionsModel::Click(int index)
{
    if (index < 0 || index >= kMoreActionButtons)
        return;
    const std::string name = m_buttons[static_cast<std::size_t>(index)].ActionName;
    if (name.empty())
        return;
    // The deferred call captures this, so the model must outlive RunAfterClose.
    CloseThen([this, name] {
        if (m_env.RunAction)
            m_env.RunAction(name);
    });
}

void MoreActionsModel::Lock()
{
    CloseThen([this] {
        if (m_env.RunAction)
            m_env.RunAction("actLockScreen");
    });
}

void MoreActionsModel::Minimise()
{
    CloseThen([this] {
        if (m_env.Minimise)
            m_env.Minimise();
    });
}

// Leaves no deferred action, and the state becomes Ok whatever RunAction returns.
void MoreActionsModel::Exit()
{
    if (m_result != Result::Open)
        return;
    if (m_env.RunAction)
        m_env.RunAction("actExit");
    m_result = Result::Ok;
}

void MoreActionsModel::Close()
{
    CloseThen({});
}

void MoreActionsModel::Web()
{
    if (!WebVisible())
        return;
    CloseThen([this] {
        const std::string address = ChooseBackOfficeAddress(m_env.Rules, m_env.Facts);
        if (!IsWebAddress(address)) {
            core::LogWarn("后台网址不是http或https地址，未打开：" + address);
            return;
        }
        if (m_env.OpenUrl)
            m_env.OpenUrl(address);
    });
}

// The stored action is taken out and cleared before it runs, so a repeated or nested call finds
// nothing to do.
void MoreActionsModel::RunAfterClose()
{
    std::function<void()> after = std::move(m_after);
    m_after = nullptr;
    if (after)
        after();
}

// The show callback must block until the panel is closed. If it returns while the state is still
// Open, nothing runs and the answer is 2.
int ShowMoreActions(TMoreActionsEnv env, const std::function<void(MoreActionsModel &)> &show)
{
    MoreActionsModel panel(std::move(env));
    show(panel);
    panel.RunAfterClose();
    return panel.State() == MoreActionsModel::Result::Ok ? 1 : 2;
}

// --- the help centre -------------------------------------------------------------------------

UserHelpModel::UserHelpModel(TUserHelpEnv env)
    : m_env(std::move(env))
{}

std::string UserHelpModel::BookText() const
{
    return m_env.TenantName + "-" + m_env.BookCode + " | " + m_env.BranchName + "-" + std::to_string(m_env.BranchNum);
}

std::filesystem::path UserHelpModel::QrPicture() const
{
    for (const char *name : {"QrcodeUrl.png", "QrcodeUrl.jpg", "QrcodeUrl.jpeg"}) {
        std::error_code error;
        const std::filesystem::path file = m_env.ProgramDir / name;
        // The error_code overload makes an absent or unreadable file count as not found instead of
        // throwing, so the next name is tried.
        if (std::filesystem::is_regular_file(file, error))
            return file;
    }
    return {};
}

// Does nothing unless a user is logged in and a callback is set.
void UserHelpModel::ChangePassword()
{
    if (m_env.HasCurrentUser && m_env.ChangePassword)
        m_env.ChangePassword();
}

} // namespace sale
