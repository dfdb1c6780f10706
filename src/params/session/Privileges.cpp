#include "params/session/Privileges.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"

namespace params {

namespace {

constexpr const char *kOpenResource = "插件查看";
constexpr const char *kAdmin = "admin";
constexpr const char *kWebRole = "WEB用户角色";

std::string TrimBlanks(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool ActionFlag(const model::TRolePrivilegeNew &row, const std::string &action)
{
    if (action == "查询")
        return row.RoleQuery;
    if (action == "编辑")
        return row.RoleEdit;
    if (action == "删除")
        return row.RoleDelete;
    if (action == "审核")
        return row.RoleAudit;
    if (action == "作废")
        return row.RoleInvalid;
    if (action == "调价")
        return row.RoleChangePrice;
    if (action == "打印")
        return row.RolePrint;
    if (action == "导出")
        return row.RoleExport;
    return false;
}

int RoleCount(model::TAppUser &user)
{
    const model::TSystemRoleArray *roles = user.PeekSystemRoleList();
    return roles ? roles->Count() : 0;
}

} // namespace

TPrivileges::TPrivileges(TCachedLists &lists, RemoteUserLookup remoteUser, bool recheckCatalogue)
    : m_lists(lists)
    , m_remoteUser(std::move(remoteUser))
    , m_recheck(recheckCatalogue)
{}

bool TPrivileges::CheckRolePrivileges(model::TRolePrivilegeNewArray *rows,
                                      const std::string &resourceName,
                                      const std::string &action)
{
    if (!rows)
        return false;
    const std::string wanted = TrimBlanks(resourceName);
    for (int i = 0; i < rows->Count(); ++i) {
        model::TRolePrivilegeNew *row = rows->GetItems(i);
        if (!row)
            continue;
        if (row->PrivilegeResourceName.empty() || row->PrivilegeResourceName == "库存查询") {
            if (const model::TPrivilegeResourceNew *found =
                    FindPrivilegeResource(row->PrivilegeResourceKey)) {
                row->PrivilegeResourceName = found->PrivilegeResourceName;
                if (found->PrivilegeResourceCategory == "WMS"
                    || found->PrivilegeResourceCategory == "Pellow零售APP")
                    continue;
            }
        }
        if (TrimBlanks(row->PrivilegeResourceName) != wanted)
            continue;
        return ActionFlag(*row, action);
    }
    return false;
}

bool TPrivileges::CheckUserPrivilege(model::TAppUser &user,
                                     const std::string &resourceName,
                                     const std::string &action)
{
    if (user.AppUserCode == kAdmin || resourceName == kOpenResource)
        return true;
    model::TSystemRoleArray *roles = user.PeekSystemRoleList();
    const int count = roles ? roles->Count() : 0;
    if (count == 0)
        return false;
    if (count == 1) {
        model::TSystemRole *role = roles->GetItems(0);
        return role && CheckRolePrivileges(role->GetRolePrivilegeNews(), resourceName, action);
    }
    const bool newUserCentre = m_lists.GetEnableNewUserCenter();
    for (int i = 0; i < count; ++i) {
        model::TSystemRole *role = roles->GetItems(i);
        if (!role || role->SystemRoleCategory != kWebRole)
            continue;
        const bool granted =
            CheckRolePrivileges(role->GetRolePrivilegeNews(), resourceName, action);
        if (!newUserCentre)
            return granted; // only the first web role counts
        if (granted)
            return true;
    }
    return false;
}

bool TPrivileges::HasPrivilege(const std::string &resourceName,
                               const std::string &action,
                               model::TAppUser *user)
{
    if (resourceName == kOpenResource)
        return true;
    std::shared_ptr<model::TAppUser> keep;
    if (!user) {
        keep = m_lists.GetActiveAppUser();
        user = keep.get();
    }
    if (!user)
        return false;
    if (user->AppUserCode == kAdmin)
        return true;
    if (RoleCount(*user) == 0) {
        if (auto copy = GetActiveCloneAppUser(user->AppUserNum)) {
            keep = copy;
            user = copy.get();
        }
    }
    return CheckUserPrivilege(*user, resourceName, action);
}

bool TPrivileges::CheckPrivilegeWithTip(const std::string &resourceName,
                                        const std::string &action,
                                        model::TAppUser *user)
{
    if (HasPrivilege(resourceName, action, user))
        return true;
    m_lists.Prompt().tip(core::Format("当前用户没有[%s][%s]权限！", resourceName, action));
    return false;
}

void TPrivileges::CheckPrivilegeOrRaise(const std::string &resourceName, const std::string &action)
{
    if (resourceName == kOpenResource)
        return;
    std::shared_ptr<model::TAppUser> user = m_lists.GetActiveAppUser();
    if (user && user->AppUserCode != kAdmin && RoleCount(*user) == 0)
        if (auto copy = GetActiveCloneAppUser(user->AppUserNum))
            user = copy;
    if (user && (user->AppUserCode == kAdmin || CheckUserPrivilege(*user, resourceName, action)))
        return;
    throw core::EClientHint("当前用户没有[" + resourceName + "]权限!");
}

bool TPrivileges::AppUserHasPrivilege(model::TAppUser &user,
                                      const std::string &resourceName,
                                      const std::string &action)
{
    if (resourceName == kOpenResource || user.AppUserCode == kAdmin)
        return true;
    return CheckUserPrivilege(user, resourceName, action);
}

std::shared_ptr<model::TPrivilegeResourceNewArray> TPrivileges::GetCachePrivilegeResourceList()
{
    services::ICacheContext &cache = m_lists.Cache();
    if (auto hit = CachedList<model::TPrivilegeResourceNewArray>(
            cache.GetCache(cachekey::PrivilegeResource)))
        return hit;
    auto list = m_lists.Factory().PrivilegeResourceService()->FindNewAll();
    if (!list)
        list = std::make_unique<model::TPrivilegeResourceNewArray>();
    if (m_recheck) {
        if (auto again = CachedList<model::TPrivilegeResourceNewArray>(
                cache.GetCache(cachekey::PrivilegeResource)))
            return again;
    }
    cache.AddCache(cachekey::PrivilegeResource, std::move(list), -1, -1);
    return CachedList<model::TPrivilegeResourceNewArray>(
        cache.GetCache(cachekey::PrivilegeResource));
}

model::TPrivilegeResourceNew *TPrivileges::FindPrivilegeResource(int key)
{
    auto list = GetCachePrivilegeResourceList();
    if (!list)
        return nullptr;
    for (int i = 0; i < list->Count(); ++i)
        if (model::TPrivilegeResourceNew *row = list->GetItems(i);
            row && row->PrivilegeResourceKey == key)
            return row;
    return nullptr;
}

std::shared_ptr<model::TAppUser> TPrivileges::GetActiveCloneAppUser(int appUserNum)
{
    // Keyed by the user: one user's rights are never checked with another user's roles.
    services::ICacheContext &cache = m_lists.Cache();
    const std::string number = std::to_string(appUserNum);
    auto first = [](const std::shared_ptr<model::TAppUserArray> &list) {
        if (list->Count() < 1 || !list->GetItems(0))
            throw core::Exception("Assertion failed: ActiveCloneAppUser");
        return std::shared_ptr<model::TAppUser>(list, list->GetItems(0));
    };
    if (auto hit =
            CachedList<model::TAppUserArray>(cache.GetCache2(cachekey::ActiveCloneAppUser, number)))
        return first(hit);

    std::unique_ptr<model::TAppUser> user =
        m_lists.Factory().AppUserService()->ReadAppUser(appUserNum);
    if (!user || RoleCount(*user) == 0) {
        user = m_remoteUser ? m_remoteUser(m_lists.BookCode(), appUserNum) : nullptr;
        if (!user)
            return nullptr;
    }
    auto list = std::make_unique<model::TAppUserArray>();
    list->Add(std::move(user));
    cache.AddCache2(cachekey::ActiveCloneAppUser, number, std::move(list), -1, -1);
    return first(
        CachedList<model::TAppUserArray>(cache.GetCache2(cachekey::ActiveCloneAppUser, number)));
}

} // namespace params
