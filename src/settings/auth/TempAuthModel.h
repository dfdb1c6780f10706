// The settings screen's authorisation dialog (no Qt): when the logged-in user lacks a right for
// one operation, another user who holds it grants it by user name and password, by an
// authorisation code, or by an authorisation card. The granting user must exist, be neither
// deleted nor disabled, hold the right, and for some modules belong to the management centre.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
class IScheduler;
} // namespace core

namespace model {
class TAppUser;
}

namespace settings {

//! What the dialog reaches beyond itself.
struct TTempAuthEnvironment
{
    core::IPrompt *Prompt = nullptr;
    //! Runs the keypad's enabling timer.
    core::IScheduler *Scheduler = nullptr;
    //! The sale parameter: only codes and cards may grant.
    bool NotAllowedUseAccPwdAuth = false;
    //! The logged-in user's name, for the grant line.
    std::string ActiveUserName;
    //! The retail server's user of an authorisation code; null when none; raises on failure.
    std::function<std::unique_ptr<model::TAppUser>(const std::string &code)> FindByAuthorizeCode;
    //! The user centre's user for an account and password; null when none; raises on failure.
    std::function<std::unique_ptr<model::TAppUser>(const std::string &account,
                                                   const std::string &password)>
        UserCenterLogin;
    //! The serial number of the card on the member-card reader; raises when none can be read.
    std::function<std::uint32_t()> ReadCardSerial;
    //! The local user whose authorisation card this is; null when none.
    std::function<std::unique_ptr<model::TAppUser>(const std::string &card)> ReadAuthorizeCard;
    //! The user centre's copy of a card user when the new user centre is on and the till is
    //! online; null otherwise.
    std::function<std::unique_ptr<model::TAppUser>(const model::TAppUser &cardUser)> CardUserCentreCopy;
    //! Whether the user holds the right [module][operation].
    std::function<bool(model::TAppUser &user, const std::string &module, const std::string &operation)>
        HasPrivilege;
};

enum class TempAuthResult { None, Ok, Cancel };
enum class TempAuthField { None, Account, Password };

//! The module that only management-centre users may grant.
inline constexpr const char *kAiUploadModule = "AI学习结果上传";

class TTempAuthModel
{
public:
    static constexpr int kWidth = 363;
    static constexpr int kHeight = 512;
    //! The keypad's 14 keys in their numbering.
    static constexpr int kCardKey = 10;
    static constexpr int kBackspaceKey = 11;
    static constexpr int kOkKey = 12;
    static constexpr int kCancelKey = 13;

    TTempAuthModel(TTempAuthEnvironment environment, std::string module, std::string operation);
    ~TTempAuthModel();

    std::string Caption = "用户授权";
    //! 0: user name and password; 1: authorisation code.
    int Mode = 0;
    bool UserPanelVisible = true;
    bool UserPanelSelected = true;
    bool PasswordVisible = true;
    std::string AccountLabel = "【请输入账号：】";
    std::string PasswordLabel = "【请输入密码：】";
    std::string Account;
    std::string Password;
    //! Touches are ignored until the keypad is enabled, 500 ms after the dialog shows.
    bool KeypadEnabled = false;
    TempAuthResult Result = TempAuthResult::None;

    //! The focus and account-selection requests since the last call.
    std::vector<TempAuthField> TakeFocusRequests();
    bool TakeSelectAccount();
    std::function<void()> Changed;

    void Show();
    void SelectUserPanel();
    void SelectCodePanel();
    //! Typing into the account box: only Backspace, Enter, digits, "=" and Latin letters pass.
    static bool AccountCharAllowed(char c);
    void TypeAccount(const std::string &text);
    //! A keypad key by its number, with the box that has the focus.
    void Key(int index, TempAuthField focused);
    void Ok();
    void Cancel();
    void CardCheck();

    //! The user who granted; null until a check succeeded.
    const model::TAppUser *GrantingUser() const { return m_granting.get(); }

private:
    void Notify();
    void Focus(TempAuthField f) { m_focus.push_back(f); }
    void CodeCheck();
    void UserNameCheck();
    //! The checks every way shares: the user's state and branch; false (said) when refused.
    bool UserMayGrant(const model::TAppUser &user);
    void CommonChecks(std::unique_ptr<model::TAppUser> user);
    void Grant(std::unique_ptr<model::TAppUser> user);

    TTempAuthEnvironment m_env;
    std::string m_module;
    std::string m_operation;
    std::unique_ptr<model::TAppUser> m_granting;
    std::vector<TempAuthField> m_focus;
    bool m_selectAccount = false;
    std::uint64_t m_timer = 0;
    //! Cleared when the model goes, so a late timer does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

//! Runs the dialog over `run` (the view; true when it closed with OK); `grantingUserName` is
//! emptied first and set to the granting user's name when one granted.
bool ShowTempAuth(TTempAuthEnvironment environment,
                  const std::string &module,
                  std::string &grantingUserName,
                  const std::string &operation,
                  const std::function<bool(TTempAuthModel &)> &run);

//! A card number for the log: only its last four characters shown.
std::string MaskedCardNumber(const std::string &card);

} // namespace settings
