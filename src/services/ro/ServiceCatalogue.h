// What the till knows of the services of the central application module: per
// service its catalogue number, names, GUID, co-class, proxy class and its
// operations with their parameters. Generated from the service schemas; the
// fake server dispatches by it and the tests check it.
#pragma once

#include "services/ro/ROTypes.h"
#include "services/ro/TGuid.h"
#include "services/ro/TROProxyRegistry.h"

#include <span>

namespace services {

struct TServiceParamInfo
{
    const char *Name;
    TROParamType Type;
    TParamDirection Direction;
};

struct TServiceMethodInfo
{
    //! Position in the interface, from 1.
    int Number;
    const char *Name;
    std::span<const TServiceParamInfo> Params;
    bool HasResult;
    TROParamType Result;
    //! What the local implementation does: "yes", "refused" or another word.
    const char *Local;
};

struct TServiceInfo
{
    int Number;
    //! Sent as the interface name ("BranchResourceService").
    const char *ServiceName;
    const char *InterfaceName;
    TGuid Guid;
    bool HasCoClass;
    //! The count the catalogue gives.
    int MethodCount;
    //! The local class ("TLocalPosOrderService"); empty when there is none.
    const char *LocalClass;
    std::span<const TServiceMethodInfo> Methods;
    const TROProxyClass *Proxy;
};

//! The 63 services of the module in catalogue order.
std::span<const TServiceInfo *const> ServiceCatalogue();
const TServiceInfo *FindService(std::span<const TServiceInfo *const> catalogue,
                                std::string_view serviceName);
const TServiceMethodInfo *FindMethod(const TServiceInfo &service, std::string_view method);

//! Registers every proxy class of a catalogue under its GUID, in catalogue order.
void RegisterServiceProxies(std::span<const TServiceInfo *const> catalogue);
void UnregisterServiceProxies(std::span<const TServiceInfo *const> catalogue);
//! The same for the module's own catalogue, at start-up and shut-down.
void RegisterServiceProxies();
void UnregisterServiceProxies();

} // namespace services
