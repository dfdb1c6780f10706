// The more-actions panel ("前台功能") of the sale screen's "其他": the sale actions of the
// layout's main action sequence that do not fit on the screen (its entries 13 to 32) on twenty
// picture buttons, and the fixed buttons to lock the till, minimise the program, leave it, open
// the back-office web page and close. A button closes the panel first and its action runs
// after; exit runs the sale screen's exit while the panel still shows and answers OK.
//
// The web page's address is chosen by seven rules over the back-office web settings (keys of
// the till's settings file, all empty as shipped) and the server address AllInPayIP; only an
// http or https address is ever opened.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace model {
class TActionSequenceArray;
}
namespace platform {
class SettingsFile;
}

namespace sale {

//! The back-office web settings: five server hosts, the address for host 1, host 2, hosts 3
//! and 4 together and host 5, the user-centre home, the default, and the own account page of
//! the tenants of TenantsOwnAccountPage.
struct TBackOfficeWebRules
{
    std::array<std::string, 5> Hosts;
    std::string Host1Url;
    std::string Host2Url;
    std::string Host34Url;
    std::string Host5Url;
    std::string UserCenterHome;
    std::string DefaultUrl;
    std::string OwnAccountUrl;
};

//! The keys of the settings file, "BackOfficeWebHost1" ... "BackOfficeWebDefaultUrl".
TBackOfficeWebRules ReadBackOfficeWebRules(const platform::SettingsFile &settings);

//! The till's facts the address rules read.
struct TWebAddressFacts
{
    std::string AllInPayIP;
    bool OwnAccountTenant = false;
    bool NewUserCenter = false;
    //! The tenant proxy's user-centre address of the tenant ("" when it has none).
    std::function<std::string()> UserCenterUrl;
};

//! The seven rules in their order.
std::string ChooseBackOfficeAddress(const TBackOfficeWebRules &rules, const TWebAddressFacts &facts);
//! An address the panel may open: http or https with a host.
bool IsWebAddress(const std::string &address);

inline constexpr int kMoreActionButtons = 20;
//! The first sequence entry on the panel (counting from 1).
inline constexpr int kFirstPanelEntry = 13;

struct TMoreActionsEnv
{
    //! Runs a sale action by name (an action not built yet says so).
    std::function<bool(const std::string &name)> RunAction;
    //! The layout's main action sequence; null: none.
    std::function<std::shared_ptr<const model::TActionSequenceArray>()> Sequence;
    //! The tenant is one of TenantsHideWebButton.
    bool HideWebButton = false;
    TBackOfficeWebRules Rules;
    TWebAddressFacts Facts;
    //! Opens an address with the system's handler.
    std::function<void(const std::string &address)> OpenUrl;
    //! Minimises the program (into the tray where there is one).
    std::function<void()> Minimise;
};

struct TMoreActionButton
{
    //! The sale action's name; empty: the button has none and does nothing.
    std::string ActionName;
    std::string Caption;
};

class MoreActionsModel
{
public:
    enum class Result { Open, Ok, Closed };

    //! Binds the buttons anew from the sequence.
    explicit MoreActionsModel(TMoreActionsEnv env);

    static const char *Caption() { return "前台功能"; }
    const std::array<TMoreActionButton, kMoreActionButtons> &Buttons() const { return m_buttons; }
    bool WebVisible() const { return !m_env.HideWebButton; }

    //! btn1 ... btn20 (index 0 to 19): closes; the action runs after.
    void Click(int index);
    void Lock();
    void Minimise();
    //! Runs the sale screen's exit at once, then closes with OK.
    void Exit();
    //! btnClose and Esc.
    void Close();
    void Web();

    Result State() const { return m_result; }
    //! After the panel closed: what its button asked for, once.
    void RunAfterClose();

private:
    void CloseThen(std::function<void()> after);

    TMoreActionsEnv m_env;
    std::array<TMoreActionButton, kMoreActionButtons> m_buttons;
    Result m_result = Result::Open;
    std::function<void()> m_after;
};

//! Makes the panel, shows it through `show` (modal) and runs what its button asked for after
//! it closed; 1 (OK) after the exit button, else 2.
int ShowMoreActions(TMoreActionsEnv env, const std::function<void(MoreActionsModel &)> &show);

//! The help centre ("帮助中心"): who and where the till is, the hotline and the QR picture of
//! the customer service beside the program, and the way to the password change.
struct TUserHelpEnv
{
    std::string TenantName;
    std::string BookCode;
    std::string BranchName;
    int BranchNum = 0;
    std::string UserCode;
    std::string MachineNumber;
    std::string MachineId;
    std::string Hotline;
    std::string Version;
    std::filesystem::path ProgramDir;
    //! The application context has a logged-in user.
    bool HasCurrentUser = false;
    //! The password change of that user.
    std::function<void()> ChangePassword;
};

class UserHelpModel
{
public:
    explicit UserHelpModel(TUserHelpEnv env);

    static const char *Caption() { return "帮助中心"; }
    //! Tenant name "-" code " | " branch name "-" number.
    std::string BookText() const;
    const std::string &UserCode() const { return m_env.UserCode; }
    const std::string &MachineNumber() const { return m_env.MachineNumber; }
    const std::string &MachineId() const { return m_env.MachineId; }
    const std::string &Hotline() const { return m_env.Hotline; }
    std::string VersionText() const { return "当前版本：" + m_env.Version; }
    //! The first of QrcodeUrl.png, .jpg, .jpeg beside the program; empty: the designed picture.
    std::filesystem::path QrPicture() const;
    //! "修改密码".
    void ChangePassword();

private:
    TUserHelpEnv m_env;
};

} // namespace sale
