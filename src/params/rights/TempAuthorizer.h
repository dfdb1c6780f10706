// The supervisor's temporary authorisation over the till's prompt: the branch's users who hold
// the right are offered by name, and the chosen user's password grants the right for the one
// operation that asked. The grant is written to the log; nothing of it is kept.
#pragma once

#include "params/rights/RightsChecks.h"

#include <memory>
#include <string>

namespace core {
class IPrompt;
}

namespace params {

class TCachedLists;
class TPrivileges;

class TTempAuthorizer final : public IAuthorizer
{
public:
    //! The lists and rights must outlive the authoriser.
    TTempAuthorizer(core::IPrompt &prompt, TCachedLists &lists, TPrivileges &rights);

    //! The chosen user once the password matched; null when cancelled, when nobody may
    //! authorise, or when the sale parameters refuse authorisation by password
    //! (NotAllowedUseAccPwdAuth). A wrong password is said and asked again.
    std::shared_ptr<const model::TAppUser> RequestTempAuthorization(const std::string &resourceName,
                                                                    const std::string &action) override;

private:
    //! The branch's users, read once from the user service; null after a failed read (shown).
    const model::TAppUserArray *Users();

    core::IPrompt &m_prompt;
    TCachedLists &m_lists;
    TPrivileges &m_rights;
    std::unique_ptr<model::TAppUserArray> m_users;
};

} // namespace params
