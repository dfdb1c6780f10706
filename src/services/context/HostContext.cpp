#include "services/context/HostContext.h"

#include "core/Exception.h"

#include <atomic>

namespace services {

namespace {
std::atomic<IHost *> g_host{nullptr};
}

IHost &Host()
{
    IHost *host = g_host.load();
    if (!host)
        throw core::Exception("主窗口尚未创建");
    return *host;
}

bool HasHost()
{
    return g_host.load() != nullptr;
}

void SetHost(IHost *host)
{
    g_host.store(host);
}

} // namespace services
