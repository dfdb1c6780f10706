/*
 * Holds the state shared by the running till: configuration, identity, session, cache, frames and
 * the links to the remote services. LoadConfiguration reads the settings and CopyIdentityToSession
 * passes them on to the session and the calculation, as SetIdentity does for a changed identity. A
 * cache reset empties the shared lists, after which RefillAfterReset puts the active user and
 * shift back from the session. The running mark in the default values tells the next start whether
 * the last one ended normally. The context registers itself nowhere; SetAppContext does that, and
 * the destructor withdraws it.
 */
#include "shell/AppContext.h"
#include "shell/SaleScreenPreload.h"

#include "calc/promotions/RemotePorts.h"
#include "config/LocalSecret.h"
#include "core/Format.h"
#include "core/LogProperties.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "params/items/RemoteStock.h"
#include "params/members/MemberPoints.h"
#include "platform/SettingsFile.h"
#include "platform/fetch/UrlDownloads.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/RpcRows.h"
#include "services/retail/RemoteRoutines.h"
#include "shell/ConstValue.h"
#include "shell/wiring/FrameWiring.h"

#include <chrono>

namespace shell {

namespace {

// A plain pointer without ownership, null until SetAppContext is called. Being atomic protects the
// pointer's value across threads, not the lifetime of the context behind it.
std::atomic<TAppContext *> g_context{nullptr};

} // namespace

TBaseFrame::~TBaseFrame() = default;

TConstValues &ConstValues()
{
    // Made on the first call and shared by all callers; C++ guarantees that simultaneous first
    // calls create it once.
    static TConstValues values;
    return values;
}

TAppContext *AppContext()
{
    return g_context.load();
}

void SetAppContext(TAppContext *context)
{
    g_context.store(context);
}

// The callbacks capture this context and read its members when called. The switches therefore see
// a book code loaded later, and RefillAfterReset must not run before m_session exists.
TAppContext::TAppContext(config::AppPaths paths,
                         std::shared_ptr<const core::IClock> clock,
                         std::chrono::milliseconds cacheSweep)
    : m_paths(std::move(paths))
    , m_cache(std::move(clock), cacheSweep)
    , m_cacheContext(m_cache, [this] { RefillAfterReset(); })
    , m_switches(std::make_unique<TTenantSwitches>(config::TTenantLists(),
                                                   [this] { return m_identity.BookCode; }))
    , m_session(std::make_unique<params::TSessionState>(
          m_cacheContext, m_logContext, m_sources, m_switches->Lists()))
{}

TAppContext::~TAppContext()
{
    // The background jobs end first: their calls may still read the session and the cache.
    m_backgroundJobs.Stop();
    // Takes the store away from the registry while it still exists; the members are destroyed only
    // after this body ends.
    m_checkoutRegistry.KeepPendingAppealIn(nullptr);
    // Each global is cleared only if it still points to this context's object, so destroying an
    // old context does not unhook one set after it.
    if (AppContext() == this)
        SetAppContext(nullptr);
    ForgetFramesOf(*this);
    if (params::HasSession() && &params::Session() == m_session.get())
        params::SetSession(nullptr);
    if (calc::HasCalcSession() && &calc::CalcSession() == &m_calcSession)
        calc::SetCalcSession(nullptr);
}

void TAppContext::KeepPendingAppealsIn(const std::filesystem::path &programDir)
{
    // The registry is given a bare pointer, so it must let go of the old store before the
    // assignment below destroys it.
    m_checkoutRegistry.KeepPendingAppealIn(nullptr);
    m_pendingAppeals = std::make_unique<checkout::PendingAppealStore>(programDir);
    m_checkoutRegistry.KeepPendingAppealIn(m_pendingAppeals.get());
}

std::shared_ptr<const config::TConfig> TAppContext::Config() const
{
    // The lock covers only the copying of the pointer. The caller's copy keeps its configuration
    // alive even if ReplaceConfig swaps in another meanwhile.
    std::lock_guard guard(m_configLock);
    return m_config;
}

void TAppContext::ReplaceConfig(std::shared_ptr<const config::TConfig> config)
{
    std::lock_guard guard(m_configLock);
    m_config = std::move(config);
}

void TAppContext::LoadConfiguration(config::TConfigDefaults defaults)
{
    // Until the new configuration is in place Config() answers null, and it stays null if making
    // the secret or the configuration throws.
    ReplaceConfig(nullptr);
    auto secret = std::make_shared<const config::LocalSecret>(m_paths.LocalKeyFile());
    ReplaceConfig(
        config::TConfig::Create(m_paths.ConfigXml(), std::move(defaults), std::move(secret)));
    m_defaultValues = std::make_unique<config::TDefaultValueConfig>(
        m_paths.ProgramDir(), m_paths.DefaultValuesXml().filename().string());
    m_identity =
        config::ReadTillIdentity(platform::SettingsFile::InProgramDir(m_paths.ProgramDir()));
    // Assigned in place: the session holds a reference to the lists.
    *m_switches = TTenantSwitches(config::TTenantLists::Load(m_paths.TenantListsFile()),
                                  [this] { return m_identity.BookCode; });
    // Comes last because it needs both the identity and the configuration read above.
    CopyIdentityToSession();
}

void TAppContext::SetIdentity(config::TTillIdentity identity)
{
    m_identity = std::move(identity);
    CopyIdentityToSession();
}

// Must run after each change of identity: the remote routines and the coupon port below hold the
// book code by value and would go on using the old one.
void TAppContext::CopyIdentityToSession()
{
    m_session->Book = m_identity.BookCode;
    m_session->Branch = m_identity.BranchNumber();
    const auto running = Config();
    // Without a loaded configuration the till counts as working on local data.
    m_session->LocalData = running ? running->DBServer.LocalDataMode : true;
    // The calculation reaches the central servers' cache and counters with this identity; a
    // service is made over the host's callers for each use.
    calc::ConnectRemoteRoutines(m_calcSession,
                                std::make_shared<services::TRemoteRoutines>(
                                    m_identity.BookCode,
                                    m_identity.BranchNumber(),
                                    [] { return services::CoRetailPosRpcService::Create(); },
                                    [] { return services::CoBizJsonRpcService::Create(); }));
    // An empty result means that no inventory was read, which keeps it distinct from a stock of 0.
    m_calcSession.ServerItemStockPort = [](int storehouseNum, int itemNum) -> std::optional<double> {
        const auto biz = services::CoBizJsonRpcService::Create();
        if (const auto inventory = params::RemoteStock(*biz).ReadItemInventory(storehouseNum, itemNum))
            return inventory->InventoryAmount;
        return std::nullopt;
    };
    m_calcSession.CouponConsumeIncrementPort = [book = m_identity.BookCode](const std::string &customerId,
                                                                          const std::string &typeId, int count) {
        auto provider = services::rpc::HostCallerProvider();
        return services::rpc::CoCouponIssuers::Create(*provider)->CouponConsumeIncrement(book, customerId, typeId,
                                                                                         count);
    };
}

void TAppContext::SetActiveAppUser(std::unique_ptr<model::TAppUser> user)
{
    // Changes the session only; the "ActiveAppUser" cache entry is written by RefillAfterReset.
    m_session->User = std::move(user);
}

void TAppContext::SetActiveShiftTable(std::unique_ptr<model::TShiftTable> shift)
{
    m_session->Shift = std::move(shift);
}

void TAppContext::SetPrivilegeResources(std::unique_ptr<model::TPrivilegeResourceArray> resources)
{
    m_privileges = std::move(resources);
}

void TAppContext::RegisterFrame(TBaseFrame *frame)
{
    // A null frame is ignored. Others are kept as bare pointers that FindFrame dereferences, so a
    // frame must stay alive while it is registered.
    if (!frame)
        return;
    m_frames.emplace(frame->FrameClassName(), frame);
}

TBaseFrame &TAppContext::FindFrame(std::string_view className) const
{
    const auto it = m_frames.find(className);
    // A missing frame is a programming error and throws, so callers get a reference and need no
    // null check.
    if (it == m_frames.end())
        throw core::Exception("Assertion failed: frame " + std::string(className)
                              + " is not registered");
    return *it->second;
}

void TAppContext::AddCached(const std::string &name,
                            std::unique_ptr<model::TROArray> &&list,
                            int hitLimit,
                            int lifetimeMinutes)
{
    m_cacheContext.AddCache(name, std::move(list), hitLimit, lifetimeMinutes);
}

void TAppContext::AddCachedPair(const std::string &keyA,
                                const std::string &keyB,
                                std::unique_ptr<model::TROArray> &&list,
                                int hitLimit,
                                int lifetimeMinutes)
{
    m_cacheContext.AddCache2(keyA, keyB, std::move(list), hitLimit, lifetimeMinutes);
}

std::shared_ptr<ICacheEntry> TAppContext::GetCached(const std::string &name)
{
    return m_cacheContext.GetCache(name);
}

std::shared_ptr<ICacheEntry> TAppContext::GetCachedPair(const std::string &keyA,
                                                        const std::string &keyB)
{
    return m_cacheContext.GetCache2(keyA, keyB);
}

void TAppContext::RemoveCached(const std::string &name)
{
    m_cacheContext.RemoveCache(name);
}

void TAppContext::RemoveCachedPair(const std::string &keyA, const std::string &keyB)
{
    m_cacheContext.RemoveCache2(keyA, keyB);
}

void TAppContext::ResetCache()
{
    // a preload of the sale screen's lists under way ends first: nothing it read before the
    // reset stays after it
    WaitForSaleScreenPreload();
    m_cacheContext.ResetCache();
    // The member centre's maximum point multiple is read again with the new parameters.
    params::ResetMaxPointMagnification();
}

// The cache gets copies made with Assign, so the cached lists own their objects apart from the
// session's. With no active user or shift, that entry is simply not added.
void TAppContext::RefillAfterReset()
{
    ConstValues().AggregatedPayInitialised = false;
    if (const auto user = m_session->ActiveUser()) {
        auto users = std::make_unique<model::TAppUserArray>();
        auto copy = std::make_unique<model::TAppUser>();
        copy->Assign(user.get());
        users->Add(std::move(copy));
        m_cache.Add("ActiveAppUser", std::unique_ptr<model::TROArray>(std::move(users)), -1, -1);
    }
    if (const auto shift = m_session->ActiveShift()) {
        auto shifts = std::make_unique<model::TShiftTableArray>();
        auto copy = std::make_unique<model::TShiftTable>();
        copy->Assign(shift.get());
        shifts->Add(std::move(copy));
        m_cache.Add(
            "ActiveShiftTable", std::unique_ptr<model::TROArray>(std::move(shifts)), -1, -1);
    }
}

config::TDefaultValueConfig &TAppContext::RequireDefaultValues() const
{
    // The values exist only after LoadConfiguration; the methods for the running mark throw before
    // that.
    if (!m_defaultValues)
        throw core::Exception("TundraConfig.xml is not open");
    return *m_defaultValues;
}

void TAppContext::MarkRunning()
{
    auto &values = RequireDefaultValues();
    values.SetValue(kRunningKey, "TRUE");
    // Saved at once, so the mark is on disk if the program ends without reaching ClearRunning.
    values.Save();
}

void TAppContext::ClearRunning()
{
    auto &values = RequireDefaultValues();
    values.SetValue(kRunningKey, "");
    values.Save();
}

bool TAppContext::WasClosedNormally() const
{
    // An empty value means that ClearRunning was the last to write. Ask before MarkRunning, or the
    // answer describes the present run.
    return RequireDefaultValues().GetValue(kRunningKey).empty();
}

void TAppContext::LogToLogger2(std::string_view text)
{
    core::LogToLogger("Logger2", core::LogLevel::Info, text);
}

bool TAppContext::WriteLogProperties(std::string_view levelText) const
{
    return core::WriteLogProperties(m_paths.ProgramDir(), m_paths.Executable(), levelText);
}

bool TAppContext::UrlToFile(const std::string &url, const std::string &baseName) const
{
    // the name is the caller's own; only the extension comes from the address
    if (baseName.empty() || baseName.find_first_of("/\\") != std::string::npos || baseName.find("..") != std::string::npos) {
        // Refused before any download: an empty name, one with a slash or backslash, or one with
        // two dots in a row, such as "a..b".
        LogError(core::Format("UrlToFile商品图片[%s]读取错误[%s]", url, "文件名不安全：" + baseName));
        return false;
    }
    const std::string extension = platform::fetch::PictureExtensionOfUrl(url);
    platform::fetch::TFetchOptions options = platform::fetch::PictureOptions();
    // Replaces the picture defaults with 30 seconds to connect and 10 seconds to read.
    options.ConnectTimeout = std::chrono::milliseconds(30000);
    options.ReadTimeout = std::chrono::milliseconds(10000);
    // The file lands in the program folder under the caller's name: "1001" with the extension
    // "png" becomes 1001.png. The fetch result is reduced to true or false.
    return platform::fetch::UrlToFileWith(url, "." + extension, m_paths.ProgramDir() / (baseName + "." + extension),
                                          options, false)
        .Ok();
}

} // namespace shell
