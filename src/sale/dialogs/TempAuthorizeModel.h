// The supervisor's temporary authorisation ("用户授权"): for one operation the cashier lacks the
// right for, a user of the branch who holds it identifies himself by password (a button of the
// grid and the password), by the authorisation card on the reader, or by a 16-character code the
// server issued. The grant is logged and not kept. The users are read afresh on every opening,
// so a supervisor disabled or stripped of the right since start-up authorises nothing.
#pragma once

#include "core/TDateTime.h"
#include "model/organisation.h"
#include "params/rights/RightsChecks.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
}
namespace params {
class TCachedLists;
class TPrivileges;
}
namespace platform {
class ISmartCardService;
}

namespace sale {

struct TTempAuthorizeEnv
{
    core::IPrompt *Prompt = nullptr;
    //! The clock of the keypad rule; null: the wall clock.
    const core::IClock *Clock = nullptr;
    //! The user service, tenant and branch. Must outlive the model.
    params::TCachedLists *Lists = nullptr;
    params::TPrivileges *Rights = nullptr;
    //! The tenant reads its users without their roles (LightUserListTenants).
    bool LightUserList = false;
    //! Passwords are refused (the sale parameter NotAllowedUseAccPwdAuth); read at each OK.
    std::function<bool()> NoPasswords;
    //! The card service of the till's reader; null (or unset) when there is none.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! The user of an authorisation code with its roles; null for an unknown code; raises on a
    //! failed call.
    std::function<std::unique_ptr<model::TAppUser>(const std::string &code)> FindUserByCode;
    //! The user-centre login (user code, password); unset when the new user centre is off or
    //! the till is offline. Null or a raise: no user.
    std::function<std::unique_ptr<model::TAppUser>(const std::string &code, const std::string &password)>
        UserCenterLogin;
    //! The logged-in user's name, for the grant line.
    std::string ActiveUserName;
};

class TTempAuthorizeModel
{
public:
    static constexpr const char *kCaption = "用户授权";
    static constexpr int kColumns = 3;
    static constexpr int kCodeLength = 16;
    //! Keypad clicks this soon after showing type nothing (a touch still under way).
    static constexpr int kKeypadGuardMs = 150;

    TTempAuthorizeModel(TTempAuthorizeEnv env, std::string module, std::string operation);
    ~TTempAuthorizeModel();

    //! Reads the branch's users and keeps as buttons those not deleted, not disabled, without a
    //! company id and holding the right; empties the box and notes the time of showing. A failed
    //! read is said and leaves no buttons.
    void Open();

    //! The buttons in order, three a row.
    const std::vector<const model::TAppUser *> &Buttons() const { return m_buttons; }
    int Rows() const;
    //! The current button; -1 when there is none.
    int Current = 0;
    //! Moves the current cell by a row or column while one exists on that side.
    void Move(int rows, int columns);

    //! The password box.
    std::string Password;
    //! The keypad: '0'..'9' type, 'C' empties ("CE"); a click within 150 ms of showing empties
    //! the box instead.
    void Keypad(char key);
    //! Whether the box accepts a typed character: backspace, digits and ASCII letters.
    static bool Accepts(char ch);

    //! OK: a code of 16 characters, else the password of the current button. True when granted.
    bool Ok();
    //! The card on the reader. True when granted.
    bool AuthByCard();

    //! The user who authorised; null before a grant.
    const std::shared_ptr<const model::TAppUser> &Authoriser() const { return m_authoriser; }

private:
    bool ByPassword(const std::string &text);
    bool ByCode(const std::string &code);
    bool Grant(const model::TAppUser &user);
    void Refuse(const std::string &text);
    bool MayAct(model::TAppUser &user);
    std::unique_ptr<model::TAppUser> Refreshed(const model::TAppUser &user);
    const core::IClock &Clock() const;

    TTempAuthorizeEnv m_env;
    std::string m_module;
    std::string m_operation;
    std::unique_ptr<model::TAppUserArray> m_users;
    std::vector<const model::TAppUser *> m_buttons;
    core::TDateTime m_shown{};
    std::shared_ptr<const model::TAppUser> m_authoriser;
};

//! The authoriser of the rights check: the dialog shown for each request.
class TTouchTempAuthorizer final : public params::IAuthorizer
{
public:
    using Show = std::function<std::shared_ptr<const model::TAppUser>(const std::string &module,
                                                                      const std::string &operation)>;
    explicit TTouchTempAuthorizer(Show show) : m_show(std::move(show)) {}
    std::shared_ptr<const model::TAppUser> RequestTempAuthorization(const std::string &resourceName,
                                                                    const std::string &action) override
    {
        return m_show ? m_show(resourceName, action) : nullptr;
    }

private:
    Show m_show;
};

//! The registered authorisation for one operation: true with the authorising user's name (emptied
//! first) when a supervisor granted it; false when cancelled or when no authoriser is registered.
bool RequestTempAuthorization(const std::string &module, std::string &authoriser, const std::string &operation);
//! As RequestTempAuthorization, giving the user record (null first, and when not granted).
bool RequestTempAuthorizationUser(const std::string &module,
                                  std::shared_ptr<const model::TAppUser> &authoriser,
                                  const std::string &operation);

//! The number of a card as the log may carry it: all but its last four characters masked.
std::string MaskedCardNumber(const std::string &number);

} // namespace sale
