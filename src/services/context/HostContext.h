// The three host interfaces of the running till and the one process-wide reference to them.
// The main window's host services implement all three; service factories, shared utilities
// and worker threads that do not hold the main window reach it through Host().
//
// A JSON-RPC hand-out is a value: the shared caller to post through and the settings of this
// one call, prepared for it. Nothing a caller of one thread prepares can reach the call of
// another thread.
#pragma once

#include "core/TkCache.h"
#include "model/runtime/TROArray.h"
#include "services/jsonrpc/TJsonCaller.h"

#include <memory>
#include <string>
#include <string_view>

namespace config {
class TConfig;
}

namespace model {
class TReceiveMessageBoard;
}

namespace services {

class IROMessage;
class ITransportChannel;

//! One prepared JSON-RPC call: post with Caller->Call(request, Settings).
struct TJsonHandOut
{
    TJsonCaller *Caller = nullptr;
    TJsonCallerSettings Settings;
};

//! The kinds of GetChannelOfKind.
enum class TChannelKind { Normal = 0, Echo = 1, Short = 2 };

class IROContext
{
public:
    virtual ~IROContext() = default;

    //! Services are made locally first (always true).
    virtual bool IsLocalDataMode() const = 0;
    virtual bool IsOnline() const = 0;
    //! Sets the online flag and nothing else.
    virtual void SetOnline(bool value) = 0;

    //! The binary message of all synchronous remote calls.
    virtual IROMessage &GetMessage() = 0;
    //! The normal channel.
    virtual ITransportChannel &GetChannel() = 0;
    //! 0: the normal channel; 1: the echo channel; any other value: the short channel.
    virtual ITransportChannel &GetChannelOfKind(int kind) = 0;
    virtual ITransportChannel &GetAsyncChannel() = 0;

    static constexpr bool IsTouchClient() { return true; }
    static constexpr bool IsPosClient() { return true; }
    virtual bool IsShortcutEnabled() const = 0;

    //! Hosts the message centre with the board; false when the till is offline.
    virtual bool ShowMessageBoard(const model::TReceiveMessageBoard &board) = 0;

    // --- The terminal values of the till ----------------------------------------------------
    virtual int GetPosMachineNum() const = 0;
    virtual int GetStorehouseNum() const = 0;
    virtual std::string GetPosMachineName() const = 0;
    //! The till's 1-based position among the book's machines.
    virtual int GetPosMachineIndex() const = 0;
    virtual bool GetPosMachineRpcFlag() const = 0;

    virtual bool CheckServer() = 0;
    virtual bool SyncData(bool noDownload, bool forceDownload) = 0;
    //! The running configuration's snapshot; null before the configuration is loaded. A change
    //! is made on a copy that replaces it, so a holder never sees a half-changed one.
    virtual std::shared_ptr<const config::TConfig> GetConfig() const = 0;

    // --- JSON-RPC hand-outs ------------------------------------------------------------------
    virtual TJsonHandOut GetCenterJsonCaller() = 0;
    //! For another tenant's book the till's token is left out and the call is signed for it.
    virtual TJsonHandOut GetCenterJsonCallerForBook(const std::string &bookCode) = 0;
    virtual TJsonHandOut GetSyncJsonCallerForBook(const std::string &bookCode, bool noToken) = 0;
    virtual TJsonHandOut GetSyncJsonCaller() = 0;
    virtual TJsonHandOut GetAllpayJsonCaller() = 0;
    //! The mini-pay caller when its host is configured, else the all-pay caller.
    virtual TJsonHandOut GetMiniPayJsonCaller() = 0;
    virtual TJsonHandOut GetJsonCallerOfChannel(int channel) = 0;
    virtual TJsonHandOut GetRetailJsonCaller() = 0;
    virtual TJsonHandOut GetCrmJsonCaller() = 0;
    virtual TJsonHandOut GetOnlineOrderJsonCaller() = 0;
};

//! The named cache of result lists; a two-part key is the two texts joined by "|".
using TCacheEntry = core::TTkCacheEntry<model::TROArray>;

class ICacheContext
{
public:
    virtual ~ICacheContext() = default;

    //! Raises "Duplicated name " + name when the name is taken (the list is then dropped).
    virtual void AddCache(const std::string &name,
                          std::unique_ptr<model::TROArray> list,
                          int hitLimit,
                          int lifeMinutes) = 0;
    virtual void AddCache2(const std::string &name1,
                           const std::string &name2,
                           std::unique_ptr<model::TROArray> list,
                           int hitLimit,
                           int lifeMinutes) = 0;
    //! The live entry, or null.
    virtual std::shared_ptr<TCacheEntry> GetCache(const std::string &name) = 0;
    virtual std::shared_ptr<TCacheEntry> GetCache2(const std::string &name1,
                                                   const std::string &name2) = 0;
    virtual void RemoveCache(const std::string &name) = 0;
    virtual void RemoveCache2(const std::string &name1, const std::string &name2) = 0;
    //! Empties the cache and stores the logged-in user and the active shift again.
    virtual void ResetCache() = 0;
};

class ILogContext
{
public:
    virtual ~ILogContext() = default;
    virtual void LogFatal(std::string_view text) = 0;
    virtual void LogError(std::string_view text) = 0;
    virtual void LogWarn(std::string_view text) = 0;
    virtual void LogInfo(std::string_view text) = 0;
    virtual void LogDebug(std::string_view text) = 0;
    virtual void LogTrace(std::string_view text) = 0;
    //! INFO on the second logger "Logger2".
    virtual void LogSecond(std::string_view text) = 0;
};

//! What the process-wide host reference gives.
class IHost
{
public:
    virtual ~IHost() = default;
    virtual IROContext &RoContext() = 0;
    virtual ICacheContext &CacheContext() = 0;
    virtual ILogContext &LogContext() = 0;
};

//! The host of this process; core::Exception "主窗口尚未创建" before one is stored.
IHost &Host();
//! True once a host is stored.
bool HasHost();
//! Stores the host (the main window's host services at creation, a test's host in tests);
//! null clears it. The host must outlive every call made through it.
void SetHost(IHost *host);

} // namespace services
