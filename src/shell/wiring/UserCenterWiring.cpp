#include "shell/wiring/UserCenterWiring.h"

#include "core/Exception.h"
#include "core/Logging.h"

#include <memory>

namespace shell {

std::function<std::string()> MakeUserCenterLookup(services::proxy::TTenantProxySettings settings)
{
    auto proxy = std::make_shared<const services::proxy::TTenantProxy>(std::move(settings));
    return [proxy] {
        std::string address;
        try {
            proxy->GetUserCenterClientUrl(proxy->Settings().BookCode, false, address);
        } catch (const core::Exception &e) {
            core::LogWarn(e.Text());
            return std::string();
        }
        return address;
    };
}

} // namespace shell
