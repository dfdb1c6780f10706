#include "services/ro/TROProxyRegistry.h"

#include "core/Exception.h"

#include <map>
#include <mutex>

namespace services {

namespace {

struct Registry
{
    std::mutex mutex;
    std::map<TGuid, const TROProxyClass *> classes;
};

Registry &TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

void RegisterProxyClass(const TGuid &guid, const TROProxyClass &cls)
{
    Registry &r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.classes.emplace(guid, &cls); // keeps the first
}

void UnregisterProxyClass(const TGuid &guid)
{
    Registry &r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.classes.erase(guid);
}

const TROProxyClass *FindProxyClass(const TGuid &guid, bool silent)
{
    Registry &r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.classes.find(guid);
    if (it != r.classes.end())
        return it->second;
    if (silent)
        return nullptr;
    throw core::EROException("Unknown proxy interface \"" + guid.ToString() + "\"");
}

} // namespace services
