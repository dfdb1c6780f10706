#include "model/AppUserRules.h"

#include "model/StateOps.h"

namespace model {

bool IsAppUserEnabled(const TAppUser &user)
{
    if (user.AppUserDelTag)
        return false;
    const TState *state = user.PeekAppUserState();
    return !state || !StateContains(*state, AppUserStateDisabled());
}

bool IsAppUserActive(const TAppUser &user)
{
    const TState *state = user.PeekAppUserState();
    return state && state->Code == 1;
}

} // namespace model
