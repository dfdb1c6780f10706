/*
 * Puts the touch authorisation dialog behind a callback that takes a module and an operation and
 * gives back the dialog's answer. Each request fills a new environment from the session, the
 * cached lists and the host, so a login or a loss of the connection counts from the next request
 * on. What needs a session is left unset when there is none.
 */
#include "shell/wiring/TempAuthorizeWiring.h"

#include "config/TenantLists.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/cards/ISmartCardService.h"
#include "sale/views/TempAuthorizeView.h"
#include "services/context/HostContext.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/CardRemoteRpcService.h"

namespace shell {

std::shared_ptr<params::IAuthorizer>
MakeTempAuthorizer(core::IPrompt &prompt, params::TCachedLists &lists, params::TPrivileges &rights)
{
    // The prompt is captured by reference like the lists and rights, so it too must outlive the
    // authoriser.
    return std::make_shared<sale::TTouchTempAuthorizer>(
        [&prompt, &lists, &rights](const std::string &module, const std::string &operation) {
            sale::TTempAuthorizeEnv env;
            env.Prompt = &prompt;
            env.Lists = &lists;
            env.Rights = &rights;
            // Read once and tested before each use of the session below, so a request made before
            // the login still opens the dialog.
            const bool session = params::HasSession();
            env.LightUserList = session
                                && params::Session().TenantLists().Contains(config::tenantlist::LightUserListTenants,
                                                                            lists.BookCode());
            // Evaluated when the dialog asks; without sale parameters the answer is false.
            env.NoPasswords = [] {
                const auto sale = params::GetPosSaleParam();
                return sale && sale->NotAllowedUseAccPwdAuth;
            };
            // Null when no card service factory is registered.
            env.CardService = []() -> std::unique_ptr<platform::ISmartCardService> {
                if (!platform::HasCardServiceFactory())
                    return nullptr;
                return platform::CardServiceFactory().CreateCardService();
            };
            env.FindUserByCode = [](const std::string &code) {
                return services::CoRetailPosRpcService::Create()->FindAppUserByAuthorizeCode(code);
            };
            // Set only with the new user centre enabled and the session online. Book and branch
            // are captured by value, so the login uses those read when the request came in.
            if (lists.GetEnableNewUserCenter() && session && params::Session().IsOnline()) {
                const std::string book = lists.BookCode();
                const int branch = lists.BranchNum();
                env.UserCenterLogin = [book, branch](const std::string &code, const std::string &password) {
                    return services::rpc::CoCardRemoteRpcService::Create()->UserCenterLogin(book, branch, code,
                                                                                            password);
                };
            }
            if (session)
                if (auto user = params::Session().ActiveUser())
                    env.ActiveUserName = user->AppUserName;
            // The host is tested first because its context can be read only when there is one;
            // without it shortcuts are off.
            const bool shortcuts = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
            return sale::ShowTempAuthorize(std::move(env), module, operation, shortcuts, nullptr);
        });
}

} // namespace shell
