/*
 * Asks a supervisor to stand in for a cashier who lacks a right, in two nested prompt loops. The
 * branch's users are read on the first request and kept, then filtered down to those who hold the
 * requested right. The outer loop offers their names, and the inner one asks for the chosen user's
 * password until it matches or is cancelled. Cancelling the password leads back to the names;
 * cancelling the names ends the request with null.
 */
#include "params/rights/TempAuthorizer.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "model/state.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/OrgServiceFactory.h"
#include "params/session/Privileges.h"
#include "params/session/SessionState.h"

#include <exception>
#include <vector>

namespace params {

namespace {

constexpr int kDisabledState = 2; // "不启用"

// A user without a state record passes the state test: only a state that is present with code 2
// excludes him. The rights are asked last, for users who passed the other tests.
bool MayAuthorise(model::TAppUser &user, TPrivileges &rights, const std::string &resource,
                  const std::string &action)
{
    if (user.AppUserDelTag || !user.CompanyUserId.empty())
        return false;
    if (const model::TState *state = user.PeekAppUserState(); state && state->Code == kDisabledState)
        return false;
    return rights.CheckUserPrivilege(user, resource, action);
}

std::string Trimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

TTempAuthorizer::TTempAuthorizer(core::IPrompt &prompt, TCachedLists &lists, TPrivileges &rights)
    : m_prompt(prompt)
    , m_lists(lists)
    , m_rights(rights)
{}

const model::TAppUserArray *TTempAuthorizer::Users()
{
    // A failed read leaves m_users null, so the next request asks the service again; after a
    // success the same list serves each later request.
    if (!m_users) {
        try {
            m_users = m_lists.Factory().AppUserService()->FindByBranch(m_lists.BookCode(), m_lists.BranchNum());
        } catch (const std::exception &e) {
            core::LogError(std::string("读取授权用户失败：") + e.what());
            m_prompt.message(std::string("读取授权用户失败：") + e.what());
            return nullptr;
        }
    }
    return m_users.get();
}

std::shared_ptr<const model::TAppUser> TTempAuthorizer::RequestTempAuthorization(const std::string &resourceName,
                                                                                 const std::string &action)
{
    const model::TAppUserArray *users = Users();
    if (!users)
        return nullptr;
    if (GetPosSaleParam()->NotAllowedUseAccPwdAuth) {
        m_prompt.message("不允许账号和密码授权！");
        return nullptr;
    }
    std::vector<model::TAppUser *> candidates;
    // Runs parallel to candidates: the index that selectCombo returns for a name picks the user,
    // so both must be filled together.
    std::vector<std::string> names;
    for (int i = 0; i < users->Count(); ++i) {
        model::TAppUser *user = const_cast<model::TAppUserArray *>(users)->GetItems(i);
        if (user && MayAuthorise(*user, m_rights, resourceName, action)) {
            candidates.push_back(user);
            names.push_back(user->AppUserName);
        }
    }
    if (candidates.empty()) {
        m_prompt.message("请选择授权用户！");
        return nullptr;
    }
    for (;;) {
        const std::optional<std::size_t> chosen = m_prompt.selectCombo(names);
        if (!chosen || *chosen >= candidates.size())
            return nullptr;
        const model::TAppUser &user = *candidates[*chosen];
        for (;;) {
            const std::optional<std::string> password = m_prompt.inputPassword("用户授权");
            if (!password)
                break; // back to the choice of user
            if (!core::MatchesEncrypted(user.AppUserPassword, user.AppUserPwKey, Trimmed(*password))) {
                m_prompt.message("密码错误，请重新输入！");
                continue;
            }
            std::string active;
            // Without a session or an active user the cashier's name in the log entry is simply
            // empty.
            if (HasSession())
                if (auto cashier = Session().ActiveUser())
                    active = cashier->AppUserName;
            core::LogInfo(core::Format("授权操作成功，[%s]成功授予[%s][%s][%s]操作权限！", user.AppUserName, active,
                                       resourceName, action));
            // A clone, because the user belongs to m_users and the caller may keep the result
            // longer than this object lives.
            return std::shared_ptr<const model::TAppUser>(model::CloneOf(user));
        }
    }
}

} // namespace params
