// Whether the logged-in cashier (or a given user) may perform an action on a privilege
// resource. A right is a resource name and an action; the user's roles carry one row per
// resource with one flag per action. The user code "admin" has every right and "插件查看" is
// open to everyone.
#pragma once

#include "params/session/CachedLists.h"

#include <functional>
#include <memory>
#include <string>

namespace params {

class TPrivileges
{
public:
    //! Reads a user with roles from the centre (book, user number); null when it knows none.
    //! The shell hands in its common JSON-RPC service's look-up.
    using RemoteUserLookup =
        std::function<std::unique_ptr<model::TAppUser>(const std::string &bookCode, int appUserNum)>;

    //! recheckCatalogue: the tenant stores the catalogue only when the key is still absent
    //! after the load.
    TPrivileges(TCachedLists &lists, RemoteUserLookup remoteUser, bool recheckCatalogue);
    bool RechecksCatalogue() const { return m_recheck; }

    //! The row rule: the first row named as the resource decides by the action's flag.
    bool CheckRolePrivileges(model::TRolePrivilegeNewArray *rows,
                             const std::string &resourceName,
                             const std::string &action);
    //! The role rule (admin, "插件查看", one role, several roles of "WEB用户角色").
    bool CheckUserPrivilege(model::TAppUser &user,
                            const std::string &resourceName,
                            const std::string &action);
    //! The logged-in user when none is given; a user without roles is checked with a fresh
    //! copy of that same user.
    bool HasPrivilege(const std::string &resourceName,
                      const std::string &action,
                      model::TAppUser *user = nullptr);
    //! HasPrivilege; when refused, the tip "当前用户没有[<resource>][<action>]权限！".
    bool CheckPrivilegeWithTip(const std::string &resourceName,
                               const std::string &action,
                               model::TAppUser *user = nullptr);
    //! Raises EClientHint "当前用户没有[<resource>]权限!" when not permitted.
    void CheckPrivilegeOrRaise(const std::string &resourceName, const std::string &action);
    bool AppUserHasPrivilege(model::TAppUser &user,
                             const std::string &resourceName,
                             const std::string &action);

    //! The tenant's privilege catalogue (cached); a load error reaches the caller.
    std::shared_ptr<model::TPrivilegeResourceNewArray> GetCachePrivilegeResourceList();
    model::TPrivilegeResourceNew *FindPrivilegeResource(int key);
    //! A copy of the user that carries roles, cached per user number; null when neither the
    //! local service nor the server knows the user.
    std::shared_ptr<model::TAppUser> GetActiveCloneAppUser(int appUserNum);

private:
    TCachedLists &m_lists;
    RemoteUserLookup m_remoteUser;
    bool m_recheck;
};

} // namespace params
