// The tenant switches the calculation asks: true when the till's tenant code is in the named
// configured list.
#pragma once

#include "config/TenantLists.h"
#include "params/session/SessionState.h"

namespace calc {

inline bool IsTenantIn(const char *list)
{
    params::ISessionState &session = params::Session();
    return session.TenantLists().Contains(list, session.BookCode());
}

} // namespace calc
