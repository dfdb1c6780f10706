#include "services/ro/ServiceCatalogue.h"

#include "model/runtime/TROClassInfo.h"

namespace services {

const TServiceInfo *FindService(std::span<const TServiceInfo *const> catalogue,
                                std::string_view serviceName)
{
    for (const TServiceInfo *s : catalogue) {
        if (model::SameName(s->ServiceName, serviceName))
            return s;
    }
    return nullptr;
}

const TServiceMethodInfo *FindMethod(const TServiceInfo &service, std::string_view method)
{
    for (const TServiceMethodInfo &m : service.Methods) {
        if (model::SameName(m.Name, method))
            return &m;
    }
    return nullptr;
}

void RegisterServiceProxies(std::span<const TServiceInfo *const> catalogue)
{
    for (const TServiceInfo *s : catalogue)
        RegisterProxyClass(s->Guid, *s->Proxy);
}

void UnregisterServiceProxies(std::span<const TServiceInfo *const> catalogue)
{
    for (const TServiceInfo *s : catalogue)
        UnregisterProxyClass(s->Guid);
}

void RegisterServiceProxies()
{
    RegisterServiceProxies(ServiceCatalogue());
}
void UnregisterServiceProxies()
{
    UnregisterServiceProxies(ServiceCatalogue());
}

} // namespace services
