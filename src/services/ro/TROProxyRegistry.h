// The process-wide registry of proxy classes by interface GUID. The first class
// registered for a GUID stays; later registrations of it change nothing.
// Written while the program starts and ends; read from any thread.
#pragma once

#include "services/ro/TGuid.h"

#include <memory>
#include <string>

namespace services {

class IROMessage;
class ITransportChannel;
class TROProxy;

struct TROProxyClass
{
    const char *Name;
    //! A new proxy on that message and channel; `interfaceName` overrides the
    //! service name it sends when not empty.
    std::shared_ptr<TROProxy> (*Create)(std::shared_ptr<IROMessage> message,
                                        std::shared_ptr<ITransportChannel> channel,
                                        const std::string &interfaceName);
};

void RegisterProxyClass(const TGuid &guid, const TROProxyClass &cls);
//! Nothing happens for a GUID that is not registered.
void UnregisterProxyClass(const TGuid &guid);
//! The registered class; for an unknown GUID null when `silent`, else EROException
//! "Unknown proxy interface "<guid>"".
const TROProxyClass *FindProxyClass(const TGuid &guid, bool silent = true);

} // namespace services
