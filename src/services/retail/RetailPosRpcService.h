// The till's client of the retail POS server's JSON-RPC methods. Every method is one call in
// the operation frame on the retail POS caller; the service keeps no state of its own, so a
// caller makes one for each use and drops it.
#pragma once

#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace services {

class IRetailPosRpcService
{
public:
    static constexpr const char *kGuid = "{9D41E253-5151-1111-BEF9-3FBD011ACAC6}";

    virtual ~IRetailPosRpcService() = default;

    // --- the POS cache: never raise; a failure is logged with its label -----------------------
    virtual void DeleteCache(const std::string &bookCode, const std::string &key) = 0;
    //! The value stored under the key (empty when the server has none); left as passed when
    //! the call fails.
    virtual void GetCache(const std::string &bookCode, const std::string &key, std::string &value) = 0;
    //! The expiry is passed to the server unchanged.
    virtual void SetCache(const std::string &bookCode,
                          const std::string &key,
                          const std::string &value,
                          int expireTime) = 0;
};

namespace CoRetailPosRpcService {
//! A new service over the host's callers.
std::unique_ptr<IRetailPosRpcService> Create();
//! A new service over the given callers; the provider must outlive the service.
std::unique_ptr<IRetailPosRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoRetailPosRpcService

} // namespace services
