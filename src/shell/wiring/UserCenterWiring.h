// The more-actions panel's user-centre look-up: the tenant proxy's address of the user-centre
// client page for this till's tenant. A failure is logged at WARN and answers "", so the panel
// opens its home address instead.
#pragma once

#include "services/proxy/TenantProxy.h"

#include <functional>
#include <string>

namespace shell {

//! GetUserCenterClientUrl(book code, false) on a proxy of these settings.
std::function<std::string()> MakeUserCenterLookup(services::proxy::TTenantProxySettings settings);

} // namespace shell
