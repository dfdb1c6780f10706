#include "params/session/SessionState.h"

#include "config/PosConfig.h"
#include "core/Exception.h"
#include "params/session/Privileges.h"

#include <atomic>

namespace params {

std::string TSaleSharedFlags::PayBoxBizTid() const
{
    const std::lock_guard guard(m_lock);
    return m_payBoxBizTid;
}

void TSaleSharedFlags::SetPayBoxBizTid(std::string id)
{
    const std::lock_guard guard(m_lock);
    m_payBoxBizTid = std::move(id);
}

std::string TPayCodeMemos::LastMemberPayCode() const
{
    const std::lock_guard guard(m_lock);
    return m_lastMemberPayCode;
}

void TPayCodeMemos::SetLastMemberPayCode(std::string code)
{
    const std::lock_guard guard(m_lock);
    m_lastMemberPayCode = std::move(code);
}

std::string TPayCodeMemos::LastPalmOpenId() const
{
    const std::lock_guard guard(m_lock);
    return m_lastPalmOpenId;
}

void TPayCodeMemos::SetLastPalmOpenId(std::string openId)
{
    const std::lock_guard guard(m_lock);
    m_lastPalmOpenId = std::move(openId);
}

std::string TSessionMemos::BranchCloseTimeText() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_branchCloseTime;
}

void TSessionMemos::SetBranchCloseTimeText(std::string text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_branchCloseTime = std::move(text);
}

std::shared_ptr<const config::TRetailPosConfig> TSessionState::PosConfig() const
{
    return PosSettings ? PosSettings : config::GetRetailPosConfig();
}

core::TDateTime ISessionState::Today() const
{
    return core::DateOf(Now());
}

int ISessionState::IsoWeekday() const
{
    // DayOfWeek counts Sunday as 1.
    const int day = core::DayOfWeek(Now());
    return day == 1 ? 7 : day - 1;
}

TSessionState::TSessionState(services::ICacheContext &cache,
                             services::ILogContext &log,
                             IParamSources &sources,
                             const config::TTenantLists &tenantLists)
    : m_cache(cache)
    , m_log(log)
    , m_sources(sources)
    , m_tenantLists(tenantLists)
{}

bool TSessionState::HasPrivilege(const std::string &resourceName, const std::string &action)
{
    return Rights && Rights->HasPrivilege(resourceName, action);
}

bool TSessionState::CheckPrivilegeWithTip(const std::string &resourceName,
                                          const std::string &action)
{
    return Rights && Rights->CheckPrivilegeWithTip(resourceName, action);
}

void TSessionState::CheckPrivilegeOrRaise(const std::string &resourceName, const std::string &action)
{
    if (!Rights)
        throw core::EClientHint("当前用户没有[" + resourceName + "]权限!");
    Rights->CheckPrivilegeOrRaise(resourceName, action);
}

core::TDateTime TSessionState::Now() const
{
    return Clock ? Clock() : core::Now();
}

namespace {
std::atomic<ISessionState *> g_session{nullptr};
}

ISessionState &Session()
{
    ISessionState *session = g_session.load(std::memory_order_acquire);
    if (!session)
        throw core::Exception("会话状态尚未设置");
    return *session;
}

bool HasSession()
{
    return g_session.load(std::memory_order_acquire) != nullptr;
}

void SetSession(ISessionState *session)
{
    g_session.store(session, std::memory_order_release);
}

TScopedSession::TScopedSession(ISessionState &session)
    : m_previous(g_session.exchange(&session))
{}

TScopedSession::~TScopedSession()
{
    g_session.store(m_previous);
}

} // namespace params
