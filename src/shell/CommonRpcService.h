// The till's client for the few JSON-RPC methods the shell itself needs: the heartbeat echo, the
// server clock, broadcast commands, one user read from the server and the online-order counts.
// It keeps no state; every call runs on the calling thread with its own time-out, so calls of
// several threads on one endpoint never share one.
#pragma once

#include "core/TDateTime.h"
#include "params/session/Privileges.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace model {
class TAppUser;
}

namespace shell {

//! The online-order counts of one branch; a missing member reads 0.
struct TOrderCount
{
    int NewOrderCount = 0;
    int RefundOrderCount = 0;
    int ExceptionOrderCount = 0;
    int SelfOrderCount = 0;
};

//! The heartbeat text of a reply without a result.
inline constexpr const char *kEmptyEchoText = "0;NULL;;true;true";

//! The five-field echo text of a heartbeat reply's "result" ("messageCount";"NULL";the
//! commands joined by ",";"posEnabled";"notDelete"); kEmptyEchoText for no result. A result
//! without the two switches as booleans is malformed and raises: the switches close the till
//! and delete its terminal record, so only a reply that states them may decide.
std::string EchoTextOf(const services::TJsonValue *result);

class ICommonRpcService
{
public:
    virtual ~ICommonRpcService() = default;
    virtual int CountUserUnReadMessages(const std::string &bookCode, int a, int b) = 0;
    virtual void EchoServer(int appUserNum, const std::string &command, std::string &echoText) = 0;
    virtual void FinishBroadcastCommand(const std::string &command, const std::string &bizNo) = 0;
    virtual void FinishCommand(const std::string &bookCode,
                               int a,
                               const std::string &s1,
                               const std::string &s2,
                               const std::string &s3) = 0;
    virtual core::TDateTime EchoTime() = 0;
    virtual void
    Login(const std::string &bookCode, int a, const std::string &s1, const std::string &s2) = 0;
    virtual int CountNewOrder(const std::string &bookCode, int branchNum) = 0;
    virtual void ClearNewOrder(const std::string &bookCode, int branchNum) = 0;
    //! Null when the reply has no result object.
    virtual std::unique_ptr<model::TAppUser> ReadRemoteAppUser(const std::string &bookCode,
                                                               int appUserNum) = 0;
    //! Null when the reply has no result object.
    virtual std::unique_ptr<TOrderCount> CountOrder(const std::string &bookCode, int branchNum) = 0;
    virtual void ClearOrder(const std::string &bookCode, int branchNum, int kind) = 0;
    virtual void DeleteBroadcastCommand(const std::string &command) = 0;
};

namespace CoCommonRpcService {
//! A new service over the host's callers.
std::unique_ptr<ICommonRpcService> Create();
//! A new service over the given callers (tests, a host that is not the process's).
std::unique_ptr<ICommonRpcService> Create(services::IJsonCallerProvider &provider);
} // namespace CoCommonRpcService

//! The centre look-up of a user with roles that the rights checks use when the till's own
//! copy has none: ReadRemoteAppUser of a new common service over the host's callers.
params::TPrivileges::RemoteUserLookup RemoteAppUserLookup();

} // namespace shell
