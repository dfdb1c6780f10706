// The host of the local-database tests: an IHost whose cache context is a real named cache
// (core::TTkCacheT over record lists), whose RO context is a stub with a real binary message
// and HTTP channel (only the local-data flag and those two are of use), and whose log context
// writes to the program's log. A test stores it with services::SetHost for as long as it runs.
#pragma once

#include "core/TkCache.h"
#include "model/runtime/TROArray.h"
#include "services/context/HostContext.h"
#include "services/context/NamedCacheContext.h"
#include "services/ro/TROBinMessage.h"
#include "services/ro/TROHTTPChannel.h"

#include <memory>
#include <string>

namespace testsupport {

//! An RO context whose only real parts are the message, the channels and the local-data flag.
class TStubRoContext : public services::IROContext
{
public:
    bool LocalDataMode = true;
    bool Online = true;
    //! When set, the caller handed out for the member centre and the business server (a test's
    //! caller on loopback); otherwise none.
    services::TJsonCaller *RpcCaller = nullptr;

    bool IsLocalDataMode() const override { return LocalDataMode; }
    bool IsOnline() const override { return Online; }
    void SetOnline(bool value) override { Online = value; }
    services::IROMessage &GetMessage() override { return Message; }
    services::ITransportChannel &GetChannel() override { return Channel; }
    services::ITransportChannel &GetChannelOfKind(int) override { return Channel; }
    services::ITransportChannel &GetAsyncChannel() override { return Channel; }
    bool IsShortcutEnabled() const override { return false; }
    bool ShowMessageBoard(const model::TReceiveMessageBoard &) override { return false; }
    int GetPosMachineNum() const override { return 1; }
    int GetStorehouseNum() const override { return 1; }
    std::string GetPosMachineName() const override { return "POS1"; }
    int GetPosMachineIndex() const override { return 1; }
    bool GetPosMachineRpcFlag() const override { return false; }
    bool CheckServer() override { return true; }
    bool SyncData(bool, bool) override { return true; }
    std::shared_ptr<const config::TConfig> GetConfig() const override { return nullptr; }
    services::TJsonHandOut GetCenterJsonCaller() override { return HandOut(); }
    services::TJsonHandOut GetCenterJsonCallerForBook(const std::string &) override { return {}; }
    services::TJsonHandOut GetSyncJsonCallerForBook(const std::string &, bool) override
    {
        return {};
    }
    services::TJsonHandOut GetSyncJsonCaller() override { return {}; }
    services::TJsonHandOut GetAllpayJsonCaller() override { return {}; }
    services::TJsonHandOut GetMiniPayJsonCaller() override { return {}; }
    services::TJsonHandOut GetJsonCallerOfChannel(int) override { return {}; }
    services::TJsonHandOut GetRetailJsonCaller() override { return {}; }
    services::TJsonHandOut GetCrmJsonCaller() override { return HandOut(); }
    services::TJsonHandOut GetOnlineOrderJsonCaller() override { return {}; }

    services::TROBinMessage Message;
    services::TROHTTPChannel Channel;

private:
    services::TJsonHandOut HandOut() const
    {
        return RpcCaller ? services::TJsonHandOut{RpcCaller, RpcCaller->Settings()} : services::TJsonHandOut{};
    }
};

class TestHost final : public services::IHost,
                       public services::TNamedCacheContext,
                       public services::TCoreLogContext
{
public:
    TestHost();

    services::IROContext &RoContext() override { return Ro; }
    services::ICacheContext &CacheContext() override { return *this; }
    services::ILogContext &LogContext() override { return *this; }

    TStubRoContext Ro;
    //! The cache behind AddCache and the rest, as the main window's host keeps it (a pair is
    //! "name1|name2").
    core::TTkCacheT<model::TROArray> Cache;
};

//! Stores the host for the scope (services::SetHost) and clears it again.
class TScopedHost
{
public:
    explicit TScopedHost(services::IHost &host) { services::SetHost(&host); }
    ~TScopedHost() { services::SetHost(nullptr); }
    TScopedHost(const TScopedHost &) = delete;
    TScopedHost &operator=(const TScopedHost &) = delete;
};

} // namespace testsupport
