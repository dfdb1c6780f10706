#include "localdb/AutoCommit.h"

#include "localdb/FbSession.h"

#include <soci/soci.h>

#include <map>
#include <mutex>

namespace localdb {

namespace {

std::mutex g_mutex;
std::map<const soci::session *, int> g_depth;

} // namespace

bool InExplicitTransaction(const soci::session &session)
{
    std::lock_guard lock(g_mutex);
    return g_depth.count(&session) != 0;
}

void FinishAutoStatement(soci::session &session, bool succeeded)
{
    if (InExplicitTransaction(session))
        return;
    if (succeeded) {
        session.commit();
        return;
    }
    // the statement's own error is the one the caller reports
    RollBackOrLetGo(session);
}

namespace detail {

void EnterExplicitTransaction(const soci::session &session)
{
    std::lock_guard lock(g_mutex);
    ++g_depth[&session];
}

void LeaveExplicitTransaction(const soci::session &session)
{
    std::lock_guard lock(g_mutex);
    auto it = g_depth.find(&session);
    if (it != g_depth.end() && --it->second <= 0)
        g_depth.erase(it);
}

} // namespace detail

} // namespace localdb
