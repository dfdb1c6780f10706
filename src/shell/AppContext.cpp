#include "shell/AppContext.h"

#include "config/LocalSecret.h"
#include "core/LogProperties.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "platform/SettingsFile.h"
#include "shell/ConstValue.h"

namespace shell {

namespace {

std::atomic<TAppContext *> g_context{nullptr};

std::string PairName(const std::string &keyA, const std::string &keyB)
{
    return keyA + "|" + keyB;
}

} // namespace

TBaseFrame::~TBaseFrame() = default;

TConstValues &ConstValues()
{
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

TAppContext::TAppContext(config::AppPaths paths,
                         std::shared_ptr<const core::IClock> clock,
                         std::chrono::milliseconds cacheSweep)
    : m_paths(std::move(paths))
    , m_cache(std::move(clock), cacheSweep)
    , m_switches(std::make_unique<TTenantSwitches>(config::TTenantLists(),
                                                   [this] { return m_identity.BookCode; }))
{}

TAppContext::~TAppContext()
{
    if (AppContext() == this)
        SetAppContext(nullptr);
}

void TAppContext::LoadConfiguration(config::TConfigDefaults defaults)
{
    m_config.reset();
    auto secret = std::make_shared<const config::LocalSecret>(m_paths.LocalKeyFile());
    m_config = config::TConfig::Create(m_paths.ConfigXml(), std::move(defaults), std::move(secret));
    m_defaultValues = std::make_unique<config::TDefaultValueConfig>(
        m_paths.ProgramDir(), m_paths.DefaultValuesXml().filename().string());
    m_identity =
        config::ReadTillIdentity(platform::SettingsFile::InProgramDir(m_paths.ProgramDir()));
    m_switches =
        std::make_unique<TTenantSwitches>(config::TTenantLists::Load(m_paths.TenantListsFile()),
                                          [this] { return m_identity.BookCode; });
}

void TAppContext::SetActiveAppUser(std::unique_ptr<model::TAppUser> user)
{
    m_activeAppUser = std::move(user);
}

void TAppContext::SetActiveShiftTable(std::unique_ptr<model::TShiftTable> shift)
{
    m_activeShiftTable = std::move(shift);
}

void TAppContext::SetPrivilegeResources(std::unique_ptr<model::TPrivilegeResourceArray> resources)
{
    m_privileges = std::move(resources);
}

void TAppContext::RegisterFrame(TBaseFrame *frame)
{
    if (!frame)
        return;
    m_frames.emplace(frame->FrameClassName(), frame);
}

TBaseFrame &TAppContext::FindFrame(std::string_view className) const
{
    const auto it = m_frames.find(className);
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
    m_cache.Add(name, std::move(list), hitLimit, lifetimeMinutes);
}

void TAppContext::AddCachedPair(const std::string &keyA,
                                const std::string &keyB,
                                std::unique_ptr<model::TROArray> &&list,
                                int hitLimit,
                                int lifetimeMinutes)
{
    m_cache.Add(PairName(keyA, keyB), std::move(list), hitLimit, lifetimeMinutes);
}

std::shared_ptr<ICacheEntry> TAppContext::GetCached(const std::string &name)
{
    return m_cache.Get(name);
}

std::shared_ptr<ICacheEntry> TAppContext::GetCachedPair(const std::string &keyA,
                                                        const std::string &keyB)
{
    return m_cache.Get(PairName(keyA, keyB));
}

void TAppContext::RemoveCached(const std::string &name)
{
    m_cache.Remove(name);
}

void TAppContext::RemoveCachedPair(const std::string &keyA, const std::string &keyB)
{
    m_cache.Remove(PairName(keyA, keyB));
}

void TAppContext::ResetCache()
{
    m_cache.Clear();
    ConstValues().AggregatedPayInitialised = false;
    if (m_activeAppUser) {
        auto users = std::make_unique<model::TAppUserArray>();
        auto copy = std::make_unique<model::TAppUser>();
        copy->Assign(m_activeAppUser.get());
        users->Add(std::move(copy));
        m_cache.Add("ActiveAppUser", std::unique_ptr<model::TROArray>(std::move(users)), -1, -1);
    }
    if (m_activeShiftTable) {
        auto shifts = std::make_unique<model::TShiftTableArray>();
        auto copy = std::make_unique<model::TShiftTable>();
        copy->Assign(m_activeShiftTable.get());
        shifts->Add(std::move(copy));
        m_cache.Add(
            "ActiveShiftTable", std::unique_ptr<model::TROArray>(std::move(shifts)), -1, -1);
    }
}

config::TDefaultValueConfig &TAppContext::RequireDefaultValues() const
{
    if (!m_defaultValues)
        throw core::Exception("TundraConfig.xml is not open");
    return *m_defaultValues;
}

void TAppContext::MarkRunning()
{
    auto &values = RequireDefaultValues();
    values.SetValue(kRunningKey, "TRUE");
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

} // namespace shell
