// The promotion panel of the running till: the payment platform's hosts from the settings file
// beside the program, the registration through the host's payment client, the QR address through
// the tenant proxy and the picture fetched beside the program.
#pragma once

#include "services/proxy/TenantProxy.h"
#include "shell/promote/PromotePanelModel.h"

namespace shell {

class TAppContext;
class THostServices;

//! The panel's parts for this till; `scheduler` runs the page timer.
promote::TPromotePanelEnv MakePromotePanelEnv(TAppContext &context, THostServices *host,
                                             services::proxy::TTenantProxySettings proxy, bool testEnvironment,
                                             core::IScheduler *scheduler);

} // namespace shell
