// The tenant's server set, taken at every start before the login: the tenant proxy's hotline and
// QR-code picture, then the hosts of every service, which overwrite Config.xml's server section,
// and the update clients' files. A set is applied only when whole (every host a host name or
// address with an optional port, the gateway addresses without blanks or "..", sound ports);
// otherwise nothing changes. When the proxy cannot be reached the till starts with the
// Config.xml it has.
#pragma once

#include "config/Config.h"
#include "services/json/proxy/SystemBookProxy.h"
#include "services/proxy/TenantProxy.h"

#include <functional>
#include <string>

namespace shell {
class TAppContext;
struct TConstValues;
} // namespace shell

namespace shell::serverset {

inline constexpr const char *kServerSetError = "GetSystemBookProxy 错误：";

//! The JSON member of the first part of the set that may not be applied; "" for a whole set.
std::string FirstUnsoundMember(const services::json::TSystemBookProxy &set);

//! Removes the first "https://" and then the first "http://".
std::string StripScheme(std::string address);

//! The server section after the set: production takes the deployment's production hosts and
//! the set's gateways and pay servers, the test environment the test hosts and "TEST".
config::TClientBizServer CopyServerSet(const config::TClientBizServer &current,
                                       const services::json::TSystemBookProxy &set,
                                       const config::TConfigDefaults &defaults,
                                       bool test);

struct TServerSetEnv
{
    TAppContext &Context;
    TConstValues &Values;
    const services::proxy::TTenantProxy &Proxy;
    config::TConfigDefaults Defaults;
    //! The hotline of the settings, for an error or an empty phone.
    std::string DefaultHotline;
    //! The server-set switch: off, only the test flag and the hotline are taken.
    bool ServerSet = true;
    //! The update clients after the set (production) ...
    std::function<void(const services::json::TSystemBookProxy &set)> PrepareUpdateClient;
    //! ... and the sibling updater in the test environment.
    std::function<void(const std::string &channel, const services::json::TSystemBookProxy &set)>
        UpdateNimbusConfig;
};

//! The test flag, the hotline, the server set with the log level and the QR-code picture, the
//! saved Config.xml (only when it changed) swapped in, and the update clients. Errors are
//! logged kServerSetError + the message; start-up goes on.
void LoadServerSet(const TServerSetEnv &env);

} // namespace shell::serverset
