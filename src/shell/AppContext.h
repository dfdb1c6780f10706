// The process-wide application context: the loaded Config.xml, the named cache, the default-value
// file with the running mark, the session state (the logged-in user and shift among it), the
// online flags and the registry of the frames the main window hosts. It also offers the logging
// calls every part of the till uses and rewrites the log configuration file.
#pragma once

#include "calc/CalcSession.h"
#include "checkout/session/CheckoutRegistry.h"
#include "services/allpay/RefundNumbers.h"
#include "checkout/ports/ICardTenderPorts.h"
#include "checkout/settle/AfterCommitServices.h"
#include "checkout/snapshot/PendingAppealStore.h"
#include "config/AppPaths.h"
#include "config/Config.h"
#include "config/DefaultValueConfig.h"
#include "config/TillIdentity.h"
#include "core/BackgroundJobs.h"
#include "core/Logging.h"
#include "core/TkCache.h"
#include "model/runtime/TROArray.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "services/context/NamedCacheContext.h"
#include "shell/BaseFrame.h"
#include "shell/TenantSwitches.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace model {
class TAppUser;
class TShiftTable;
class TPrivilegeResourceArray;
} // namespace model

namespace shell {

using TTkCache = core::TTkCacheT<model::TROArray>;
using ICacheEntry = TTkCache::Entry;

//! The key of the running mark in TundraConfig.xml.
inline constexpr const char *kRunningKey = "RUNNING";

class TAppContext
{
public:
    explicit TAppContext(config::AppPaths paths,
                         std::shared_ptr<const core::IClock> clock = nullptr,
                         std::chrono::milliseconds cacheSweep = core::TTkCacheStore::kSweepPeriod);
    ~TAppContext();
    TAppContext(const TAppContext &) = delete;
    TAppContext &operator=(const TAppContext &) = delete;

    const config::AppPaths &Paths() const { return m_paths; }

    // --- Configuration -------------------------------------------------------------------------
    //! Loads Config.xml (writing the defaults when it is missing) and opens TundraConfig.xml;
    //! a second call replaces the earlier configuration. Config.xml errors arrive as EClientHint.
    void LoadConfiguration(config::TConfigDefaults defaults = {});
    //! Null until LoadConfiguration ran.
    //! The running configuration's snapshot; null before LoadConfiguration. Whoever holds one
    //! keeps it unchanged: a change is made on a copy and swapped in with ReplaceConfig.
    std::shared_ptr<const config::TConfig> Config() const;
    //! Makes `config` the running configuration (the settings save, the start-up's switches).
    void ReplaceConfig(std::shared_ptr<const config::TConfig> config);
    config::TDefaultValueConfig *DefaultValues() const { return m_defaultValues.get(); }
    //! Book code, branch, installation and signing key from the settings file (read by
    //! LoadConfiguration; empty before).
    const config::TTillIdentity &Identity() const { return m_identity; }
    void SetIdentity(config::TTillIdentity identity);
    //! The tenant switches over TenantLists.ini (read by LoadConfiguration) and this till's book
    //! code. The object stays the same across loads, so references to its lists stay valid.
    const TTenantSwitches &TenantSwitches() const { return *m_switches; }

    // --- Session state -------------------------------------------------------------------------
    //! What the parameter getters, the calculation and the screens read of the till (the
    //! start-up stores it as the process's session). Its cache, log, sources and tenant lists are
    //! this context's; LoadConfiguration and SetIdentity copy the book code, the branch and the
    //! local-data flag into it.
    params::TSessionState &Session() { return *m_session; }
    const params::TSessionState &Session() const { return *m_session; }
    //! The order calculation's process-wide state (the program stores it as the process's
    //! calculation session).
    calc::TCalcSession &CalcSession() { return m_calcSession; }
    //! What every checkout of the process shares (used pay numbers, suffixes, the pending appeal).
    checkout::CheckoutRegistry &CheckoutRegistry() { return m_checkoutRegistry; }
    //! The refund numbers issued in this run (the aggregated-payment refunds and the TaoXianDa
    //! result report).
    services::allpay::TRefundNumbers &RefundNumbers() { return m_refundNumbers; }
    //! From now on the registry's pending appeal is kept in the money journal of the program
    //! folder too (read back at once, so an appeal of the last run is not lost).
    void KeepPendingAppealsIn(const std::filesystem::path &programDir);
    //! The services after a sale's commit; the owning subsystems register theirs in the wiring.
    checkout::AfterCommitServices &AfterCommitServices() { return m_afterCommitServices; }
    //! What the checkout's card tenders ask of the member-card screens; the card screens fill
    //! its rows as they are built (an empty row keeps its key hidden).
    checkout::TCardTenderPorts &CardTenderPorts() { return m_cardTenderPorts; }
    //! The pool every background job of the till runs on; stopped before the rest goes.
    core::BackgroundJobs &BackgroundJobs() { return m_backgroundJobs; }

    // --- Logged-in user, shift and privileges --------------------------------------------------
    //! The session's user and shift (the login sets them).
    const model::TAppUser *ActiveAppUser() const { return m_session->ActiveUser().get(); }
    void SetActiveAppUser(std::unique_ptr<model::TAppUser> user);
    const model::TShiftTable *ActiveShiftTable() const { return m_session->ActiveShift().get(); }
    void SetActiveShiftTable(std::unique_ptr<model::TShiftTable> shift);
    model::TPrivilegeResourceArray *PrivilegeResources() const { return m_privileges.get(); }
    void SetPrivilegeResources(std::unique_ptr<model::TPrivilegeResourceArray> resources);

    std::atomic<bool> IsOnline{false};
    std::atomic<bool> ServerOnline{false};
    //! The identifier under which the terminal look-up found this till's POS machine record.
    std::string TerminalMachineId;
    //! Taken by the main window's online switch.
    std::mutex &OnlineLock() { return m_onlineLock; }

    // --- Frames --------------------------------------------------------------------------------
    //! Adds the frame under its class name (the owner keeps it alive for the process's life).
    void RegisterFrame(TBaseFrame *frame);
    //! The registered frame of that class; core::Exception "Assertion failed" when none is (a
    //! programming error).
    TBaseFrame &FindFrame(std::string_view className) const;

    // --- Cache and log as services reach them ---------------------------------------------------
    services::ICacheContext &CacheContext() { return m_cacheContext; }
    services::ILogContext &LogContext() { return m_logContext; }

    // --- Cache ---------------------------------------------------------------------------------
    TTkCache &Cache() { return m_cache; }
    void AddCached(const std::string &name,
                   std::unique_ptr<model::TROArray> &&list,
                   int hitLimit,
                   int lifetimeMinutes);
    void AddCachedPair(const std::string &keyA,
                       const std::string &keyB,
                       std::unique_ptr<model::TROArray> &&list,
                       int hitLimit,
                       int lifetimeMinutes);
    std::shared_ptr<ICacheEntry> GetCached(const std::string &name);
    std::shared_ptr<ICacheEntry> GetCachedPair(const std::string &keyA, const std::string &keyB);
    void RemoveCached(const std::string &name);
    void RemoveCachedPair(const std::string &keyA, const std::string &keyB);
    //! Empties the cache, clears the aggregated-payment flag and puts back copies of the active
    //! user ("ActiveAppUser") and shift ("ActiveShiftTable").
    void ResetCache();

    // --- Pictures ------------------------------------------------------------------------------
    //! Downloads the picture behind `url` (the tenant's QR code) to "<baseName>.<extension>" in
    //! the program folder: the extension from the address's path (png, jpg, jpeg or bmp, else
    //! png), a PNG re-encoded; 30 s to connect, 10 s for each read. Logs "开始下载：" and
    //! "完成下载：", a failure "UrlToFile商品图片[%s]读取错误[%s]"; nothing is raised and a
    //! failure leaves the old file. True when the file was written.
    bool UrlToFile(const std::string &url, const std::string &baseName) const;

    // --- Running mark --------------------------------------------------------------------------
    void MarkRunning();
    void ClearRunning();
    //! True when the mark is empty or absent.
    bool WasClosedNormally() const;

    // --- Logging -------------------------------------------------------------------------------
    static void LogFatal(std::string_view text) { core::LogFatal(text); }
    static void LogError(std::string_view text) { core::LogError(text); }
    static void LogWarn(std::string_view text) { core::LogWarn(text); }
    static void LogInfo(std::string_view text) { core::LogInfo(text); }
    static void LogDebug(std::string_view text) { core::LogDebug(text); }
    static void LogTrace(std::string_view text) { core::LogTrace(text); }
    //! INFO through the logger "Logger2".
    static void LogToLogger2(std::string_view text);
    //! Rewrites the log configuration beside the program for the level the server set asks for;
    //! false when the program has no properties file.
    bool WriteLogProperties(std::string_view levelText) const;

private:
    config::TDefaultValueConfig &RequireDefaultValues() const;
    void RefillAfterReset();
    void CopyIdentityToSession();

    config::AppPaths m_paths;
    TTkCache m_cache;
    services::TNamedCacheContext m_cacheContext;
    services::TCoreLogContext m_logContext;
    config::TTillIdentity m_identity;
    std::unique_ptr<TTenantSwitches> m_switches;
    calc::TCalcSession m_calcSession;
    checkout::CheckoutRegistry m_checkoutRegistry;
    services::allpay::TRefundNumbers m_refundNumbers;
    std::unique_ptr<checkout::PendingAppealStore> m_pendingAppeals;
    checkout::AfterCommitServices m_afterCommitServices;
    checkout::TCardTenderPorts m_cardTenderPorts;
    mutable std::mutex m_configLock;
    std::shared_ptr<const config::TConfig> m_config;
    std::unique_ptr<config::TDefaultValueConfig> m_defaultValues;
    std::unique_ptr<model::TPrivilegeResourceArray> m_privileges;
    std::map<std::string, TBaseFrame *, std::less<>> m_frames;
    std::mutex m_onlineLock;
    params::TFactoryParamSources m_sources;
    std::unique_ptr<params::TSessionState> m_session;
    // Last, so that it stops (its jobs finish or are dropped) before what they use goes.
    core::BackgroundJobs m_backgroundJobs;
};

//! The context of the process; null before SetAppContext.
TAppContext *AppContext();
//! Makes `context` the process's context (null to clear); the caller keeps ownership.
void SetAppContext(TAppContext *context);

} // namespace shell
