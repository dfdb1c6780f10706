/*
 * Joins the synchronisation engines to the running till: one class shows the till's session,
 * settings and terminal values to the engines, and the adapter builds and runs the engines over
 * the server clients. A parts maker supplies a fresh set of host and clients each time; the
 * adapter keeps one set for its own run, and each separate job owns another. The retail engine and
 * the data process of the kept run share that set, so they are dropped before it is replaced or
 * released. A set without a host, retail or synch service gives no engine, which the callers turn
 * into an exception or a false or null answer.
 */
#include "shell/wiring/SyncWiring.h"

#include "config/Config.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/cards.h"
#include "model/organisation.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/session/CachedLists.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberPoints.h"
#include "platform/MachineIdentity.h"
#include "platform/SettingsFile.h"
#include "reports/templates/ReportKinds.h"
#include "reports/templates/ReportPrinting.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/ro/ROErrors.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "services/shifts.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/HostServices.h"
#include "shell/ShellStartupSteps.h"
#include "shell/Versions.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <charconv>

namespace shell {

namespace {

// One value for the whole process, 0 until a download sets it. It is atomic so that reading it on
// one thread while another sets it is well defined.
std::atomic<int> g_negativeStockMode{0};

// Cuts blanks and line ends from both sides and raises a to z: " 0a-1b\r\n" becomes "0A-1B". Other
// bytes stay as they are, whatever the locale.
std::string UpperTrimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // A blank text must end here, since substr raises when it is given npos as its start.
    if (first == std::string::npos)
        return {};
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return text;
}

//! A page limit of TillSettings.ini: a whole positive number, else the default.
int PageLimitSetting(const std::filesystem::path &programDir, const char *key, int fallback)
{
    // The settings file is asked at each call. A missing or empty value takes the default without
    // a warning; only a value that is there but unusable is logged.
    const auto text = platform::SettingsFile::InProgramDir(programDir).Read(key);
    if (!text || text->empty())
        return fallback;
    int value = 0;
    const char *end = text->data() + text->size();
    const auto [at, error] = std::from_chars(text->data(), end, value);
    // The whole text must be a number: "200" gives 200, while "200x" stops before the end, " 200"
    // fails at the blank, a number too large for an int reports an error, and "0" or "-5" is not
    // positive. All of these take the default.
    if (error != std::errc() || at != end || value <= 0) {
        core::LogWarn(std::string(key) + "的值无效[" + *text + "]，使用"
                      + std::to_string(fallback));
        return fallback;
    }
    return value;
}

//! A switch of TillSettings.ini: "1", "-1" or "true" (any case) is on; anything else, or none, off.
bool SwitchSetting(const std::filesystem::path &programDir, const char *key)
{
    auto text = platform::SettingsFile::InProgramDir(programDir).Read(key);
    if (!text)
        return false;
    std::string value = *text;
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) {
        return static_cast<char>(std::tolower(c));
    });
    // A value of blanks only comes out empty here: the first erase gets npos as its count and
    // removes everything, and in the second npos + 1 wraps to 0. " True " becomes "true" and
    // counts as on.
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t") + 1);
    return value == "1" || value == "-1" || value == "true";
}

//! The started till as the download engine sees it.
class TShellSyncHost final : public synch::ISyncHost
{
public:
    // Copies the till's identity, versions and limits once, so a host shows the settings as they
    // were when its run began; a changed setting is seen by the next run's host. The steps and the
    // context are kept by reference and must outlive it.
    TShellSyncHost(TShellStartupSteps &steps, TAppContext &context, ISyncEngines::Progress progress)
        : m_steps(steps)
        , m_context(context)
        , m_progress(std::move(progress))
        , m_clock(steps.Clock ? steps.Clock : std::make_shared<core::SystemClock>())
    {
        const config::TTillIdentity &identity = context.Identity();
        m_till.BookCode = identity.BookCode;
        m_till.BranchNum = identity.BranchNumber();
        m_till.MachineId = platform::MachineId(steps.NetRoot);
        m_till.TerminalId = m_till.MachineId;
        m_till.ClientVersion = steps.ProgramVersion();
        const std::filesystem::path dir = context.Paths().ProgramDir();
        m_till.SynchVersion = GetSyncTillVersion(dir);
        m_till.FirebirdVersion = GetDatabaseClientVersion(dir);
        if (const auto config = context.Config())
            m_till.SyncAddress = config->ClientBizServer.SynchIP;
        // The branch name comes from the cached lists, so it stays empty when the session has none
        // yet.
        if (params::TCachedLists *lists = context.Session().CachedLists())
            m_till.BranchName = lists->GetBranchName(m_till.BookCode, m_till.BranchNum);
        m_till.PosSystemType = context.Session().PosSystemType();
        m_till.PosMachineName = context.Session().PosMachineName();
        // A default-made till supplies the fallback limits, so they are defined in one place and
        // not repeated here.
        const synch::TSyncTill defaults;
        m_till.DownloadPageLimit = PageLimitSetting(dir, kDownloadPageLimitKey, defaults.DownloadPageLimit);
        m_till.CommandPageLimit = PageLimitSetting(dir, kCommandPageLimitKey, defaults.CommandPageLimit);
        m_till.AllItemPageLimit = PageLimitSetting(dir, kAllItemPageLimitKey, defaults.AllItemPageLimit);
        m_till.IcCardEnabled = SwitchSetting(dir, kIcCardEnabledKey);
        m_till.IdCardEnabled = SwitchSetting(dir, kIdCardEnabledKey);
        m_till.CardPageLimit = PageLimitSetting(dir, kCardPageLimitKey, defaults.CardPageLimit);
        m_till.ProgramDir = dir;
    }

    void Progress(int position, const std::string &text) override
    {
        if (m_progress)
            m_progress(position, text);
    }
    void PumpMessages() override
    {
        // Keeps the windows alive during a long download, but only where a Qt application exists.
        // Timers and input handlers can run inside this call, so the engine's caller must expect
        // them in the middle of a run.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    const core::IClock &Clock() const override { return *m_clock; }
    std::string ActiveUserCode() override
    {
        const auto user = m_context.Session().ActiveUser();
        return user ? user->AppUserCode : std::string();
    }
    const synch::TSyncTill &Till() const override { return m_till; }
    const config::TTenantLists &TenantLists() const override
    {
        // Asked of the context each time, unlike the values copied into m_till.
        return m_context.TenantSwitches().Lists();
    }
    double DepositUnSettlementLimit() override
    {
        params::TCachedLists *lists = m_context.Session().CachedLists();
        const auto card = lists ? lists->GetBranchCardParam() : nullptr;
        // Without cached lists or a card parameter the limit is 0.
        return card ? card->DepositUnSettlementLimit : 0;
    }
    // The qualified name is needed: a bare SetNegativeStockMode would find this method itself and
    // recurse without end.
    void SetNegativeStockMode(int mode) override { shell::SetNegativeStockMode(mode); }
    // the current branch's copy and the cached branch list: both are read from the stored
    // rows on their next use
    void DropCurrentBranch() override
    {
        if (params::TCachedLists *lists = m_context.Session().CachedLists()) {
            // Both steps are needed, since the current branch is kept apart from the branch list;
            // dropping only one would leave the other with the old row.
            lists->DropCurrentBranch();
            lists->Cache().RemoveCache(params::cachekey::Branch);
        }
    }
    std::shared_ptr<const model::TBranch> FindCachedBranch(int branchNum) override
    {
        params::TCachedLists *lists = m_context.Session().CachedLists();
        const model::TBranch *branch = lists ? lists->FindCacheBranch(m_till.BookCode, branchNum) : nullptr;
        // The engine gets a copy of its own, because the cached branch can vanish with the list
        // when DropCurrentBranch runs.
        return branch ? std::shared_ptr<const model::TBranch>(model::CloneOf(*branch)) : nullptr;
    }
    // The values of `which` build on one another: UpToF ends after f, UpToI runs through to i, and
    // any other value stops after h. Each step only forgets an answer, which is then worked out
    // again when next asked for.
    void MarkCachedAnswersUnread(synch::TCachedAnswers which) override
    {
        // a to d: the report formats the download may have brought or removed
        for (const char *kind : {reports::kind::PosOrder, reports::kind::CardConsume,
                                 reports::kind::CardDeposit, reports::kind::OmsOrder})
            reports::ForgetReportPrintSwitch(kind);
        // e: the tenant's user centre
        if (m_context.CalcSession().ForgetNewUserCentrePort)
            m_context.CalcSession().ForgetNewUserCentrePort();
        // f: the maximum point multiple
        params::ResetMaxPointMagnification();
        // The lowest level ends here and leaves the point-exchange and order-label formats as
        // remembered.
        if (which == synch::TCachedAnswers::UpToF)
            return;
        // g and h
        for (const char *kind : {reports::kind::PointExchange, reports::kind::OrderLabel})
            reports::ForgetReportPrintSwitch(kind);
        // i: the aggregated-payment check
        if (which == synch::TCachedAnswers::UpToI)
            ConstValues().AggregatedPayInitialised = false;
    }
    bool CardChangeMigrateToCustomer() override { return params::IsCardChangeMigrateToCustomer(); }
    bool EnableIcOnline() override
    {
        params::TCachedLists *lists = m_context.Session().CachedLists();
        return lists && lists->GetEnableIcOnline();
    }
    // the payment input reads its aggregated-payment and card parameters again
    void DropPaymentParams() override { ConstValues().AggregatedPayInitialised = false; }
    synch::TTillMachine TillMachine() override
    {
        synch::TTillMachine machine;
        // The host is asked for at each call, since it can be missing; the machine then keeps its
        // default values.
        if (THostServices *host = m_steps.Host()) {
            const TTerminalValues values = host->TerminalValues();
            machine.PosMachineNum = values.PosMachineNum;
            machine.MachineIndex = values.PosMachineIndex;
            machine.PosMachineSequence = values.PosMachineSequence;
            machine.StorehouseNum = values.StorehouseNum;
        }
        return machine;
    }
    void SetTillMachine(const synch::TTillMachine &machine) override
    {
        if (THostServices *host = m_steps.Host()) {
            // Starts from the host's present values so that those not set here survive. That
            // includes the storehouse: TillMachine reports it, but it is not taken back from
            // `machine`.
            TTerminalValues values = host->TerminalValues();
            values.PosMachineNum = machine.PosMachineNum;
            values.PosMachineIndex = machine.MachineIndex;
            values.PosMachineSequence = machine.PosMachineSequence;
            host->SetTerminalValues(values);
        }
    }
    std::shared_ptr<const model::TPosItem> FindCachedPosItem(int itemNum) override
    {
        return params::FindCachedPosItemByNum(itemNum);
    }
    std::shared_ptr<const model::TBranch> CurrentBranch() override
    {
        params::TCachedLists *lists = m_context.Session().CachedLists();
        return lists ? lists->GetCurrentBranch() : nullptr;
    }
    std::shared_ptr<const model::TBranchRegionArray> CachedBranchRegions() override
    {
        params::TCachedLists *lists = m_context.Session().CachedLists();
        return lists ? lists->GetCacheBranchRegionList() : nullptr;
    }
    synch::TScreenSize MainScreenSize() override
    {
        // a till that cannot tell its screen asks the largest picture size
        synch::TScreenSize size;
        if (m_steps.ScreenSize) {
            const auto [width, height] = m_steps.ScreenSize();
            // Both measures must be positive: an answer of 0 by 1080 keeps the default size as a
            // whole, so that no half-known size is asked for.
            if (width > 0 && height > 0)
                size = {width, height};
        }
        return size;
    }
    // Only raises a flag in the session; whoever shows the pictures reads it later.
    void ScreenImagesChanged() override { m_context.Session().Memos().ScreenImagesChanged = true; }
    std::vector<std::string> LocalMachineIds() override
    {
        std::vector<std::string> ids;
        // The addresses are brought to one form, so that they can be compared without regard to
        // letter case or stray blanks.
        for (const std::string &id : platform::MacAddressList(m_steps.NetRoot))
            ids.push_back(UpperTrimmed(id));
        return ids;
    }

private:
    TShellStartupSteps &m_steps;
    TAppContext &m_context;
    ISyncEngines::Progress m_progress;
    std::shared_ptr<const core::IClock> m_clock;
    synch::TSyncTill m_till;
};

} // namespace

int NegativeStockMode()
{
    return g_negativeStockMode;
}

void SetNegativeStockMode(int mode)
{
    g_negativeStockMode = mode;
}

// Defaulted in this file, where the service types are complete, as the smart pointers among the
// parts need for their destruction. The moves are spelled out because a declared destructor would
// otherwise suppress them.
TSyncRunParts::TSyncRunParts() = default;
TSyncRunParts::TSyncRunParts(TSyncRunParts &&) noexcept = default;
TSyncRunParts &TSyncRunParts::operator=(TSyncRunParts &&) noexcept = default;
TSyncRunParts::~TSyncRunParts() = default;

TSyncEnginesAdapter::TSyncEnginesAdapter(PartsMaker makeParts)
    : m_makeParts(std::move(makeParts))
{}

TSyncEnginesAdapter::~TSyncEnginesAdapter() = default;

core::TDateTime TSyncEnginesAdapter::LastDownload(const std::string &bookCode,
                                                  int branchNum,
                                                  const std::string &machineId)
{
    // Read from the local log service, so the date can be asked without starting an engine or
    // reaching a server.
    return localdb::NewLocalService<services::ISynchLogService>()->FindLastDownloadDate(
        bookCode, branchNum, machineId);
}

// Begins a new kept run and throws away the previous one, if there is any. On false no engine is
// left, and the next call that needs one tries to start again.
bool TSyncEnginesAdapter::Start(Progress progress)
{
    // The data process and the engine point into the present parts, so they must go before the
    // next assignment frees those parts.
    m_dataProcess.reset();
    m_engine.reset();
    // Noted before the move below, after which `progress` can no longer be tested. DataProcess
    // uses it when it is made later.
    m_hasProgress = static_cast<bool>(progress);
    m_parts = m_makeParts(std::move(progress));
    if (!m_parts.Host || !m_parts.Retail || !m_parts.Synch)
        return false;
    // The engine gets bare pointers, so m_parts must stay as it is while the engine lives. The
    // member service and its uploads may be null, when the till has no member centre.
    m_engine = std::make_unique<synch::TLocalRetailDataProcess>(
        *m_parts.Host,
        synch::TRetailDataServices{m_parts.Retail.get(),
                                   m_parts.Synch.get(),
                                   nullptr,
                                   nullptr,
                                   m_parts.Member.get(),
                                   m_parts.Biz.get(),
                                   {},
                                   m_parts.Upload.get(),
                                   m_parts.MemberUploads.get(),
                                   {}});
    return true;
}

void TSyncEnginesAdapter::Finish()
{
    // the end of a data-sync run: nothing is held on the server side
    if (m_dataProcess)
        m_dataProcess->EndSync();
    m_dataProcess.reset();
    m_engine.reset();
    // Frees the host and the clients last. The adapter stays usable: the next call that needs an
    // engine starts a new run.
    m_parts = TSyncRunParts{};
}

synch::TLocalRetailDataProcess &TSyncEnginesAdapter::Engine()
{
    // Starts a run without progress reports when none is going, so single calls work without a
    // Start before them. A run already going is used as it is.
    if (!m_engine && !Start(nullptr))
        throw core::Exception("同步引擎无法启动");
    return *m_engine;
}

// Answers true only for a closed shift whose upload has been checked as complete. The shift row
// goes first, then its business data.
bool TSyncEnginesAdapter::UploadShift(const model::TShiftTable &shift)
{
    synch::TLocalRetailDataProcess &engine = Engine();
    engine.SendShiftTable(shift);
    // An open shift can still gain records, so what it has so far is sent and the answer is false
    // without a check for completeness.
    if (!shift.ShiftTableClosed) {
        engine.UploadShiftBizData(shift, false);
        return false;
    }
    engine.UploadShiftBizData(shift, true);
    return engine.CheckShiftUploadComplete(shift);
}

void TSyncEnginesAdapter::MarkForReupload(const model::TShiftTable &shift)
{
    Engine().ReopenShiftUpload(shift, true);
}

// Makes a job with its own host and clients, apart from the kept run, so neither disturbs the
// other. The answer is null when a required part is missing, and callers must test it.
std::unique_ptr<TSyncEnginesAdapter::TDataJob> TSyncEnginesAdapter::NewDataJob(Progress progress)
{
    // Taken before the move on the way into the parts maker, for the same reason as in Start.
    const bool reports = static_cast<bool>(progress);
    auto job = std::make_unique<TDataJob>();
    job->Parts = m_makeParts(std::move(progress));
    if (!job->Parts.Host || !job->Parts.Retail || !job->Parts.Synch)
        return nullptr;
    job->Process = std::make_unique<synch::TLocalSyncDataProcess>(
        *job->Parts.Host,
        synch::TSyncDataServices{job->Parts.Retail.get(), job->Parts.Synch.get(), job->Parts.Card.get()});
    job->Process->SetReportsProgress(reports);
    return job;
}

// The retail counterpart of NewDataJob: the caller gets an engine that does not share the
// adapter's kept parts, or null when it cannot be made.
std::shared_ptr<synch::TLocalRetailDataProcess> TSyncEnginesAdapter::NewRetailJob(Progress progress)
{
    // The engine stands after the parts it points into, so it is destroyed before them.
    struct TRetailJob
    {
        TSyncRunParts Parts;
        std::unique_ptr<synch::TLocalRetailDataProcess> Engine;
    };
    auto job = std::make_shared<TRetailJob>();
    job->Parts = m_makeParts(std::move(progress));
    if (!job->Parts.Host || !job->Parts.Retail || !job->Parts.Synch)
        return nullptr;
    job->Engine = std::make_unique<synch::TLocalRetailDataProcess>(
        *job->Parts.Host,
        synch::TRetailDataServices{job->Parts.Retail.get(), job->Parts.Synch.get(), nullptr, nullptr,
                                   job->Parts.Member.get(), job->Parts.Biz.get(), {}, job->Parts.Upload.get(),
                                   job->Parts.MemberUploads.get(), {}});
    // The returned pointer leads to the engine but shares ownership of the whole job, so the parts
    // live until the caller's last copy is gone.
    return std::shared_ptr<synch::TLocalRetailDataProcess>(job, job->Engine.get());
}

bool TSyncEnginesAdapter::DownloadItemPictures(Progress progress)
{
    // A job of its own, so the pictures can be fetched without touching the kept run; the job and
    // its clients are gone on return.
    const std::unique_ptr<TDataJob> job = NewDataJob(std::move(progress));
    if (!job)
        throw core::Exception("同步引擎无法启动");
    job->Process->RemoteLogin();
    const bool done = job->Process->DownloadItemPictures();
    job->Process->EndSync();
    return done;
}

// Makes the data process of the kept run at its first use; later calls get the same one until
// Start or Finish drops it, so a login holds for the downloads after it.
synch::TLocalSyncDataProcess &TSyncEnginesAdapter::DataProcess()
{
    if (!m_dataProcess) {
        // An existing engine means that the parts are in place. Without one a run is started
        // first, since the process is built from those same parts.
        if (!m_engine && !Start(nullptr))
            throw core::Exception("同步引擎无法启动");
        m_dataProcess = std::make_unique<synch::TLocalSyncDataProcess>(
            *m_parts.Host,
            synch::TSyncDataServices{m_parts.Retail.get(), m_parts.Synch.get(), m_parts.Card.get()});
        // Tells the process whether somebody is listening, as noted by Start.
        m_dataProcess->SetReportsProgress(m_hasProgress);
    }
    return *m_dataProcess;
}

bool TSyncEnginesAdapter::RemoteLogin()
{
    return DataProcess().RemoteLogin();
}

std::unique_ptr<model::TSynchBasic> TSyncEnginesAdapter::DownloadByCommand(const std::string &command)
{
    return DataProcess().DownloadByCommand(command);
}

void TSyncEnginesAdapter::DownloadUnsettledCardDeposits()
{
    Engine().DownloadUnSettlementDeposit();
}

void TSyncEnginesAdapter::DownloadMaxKeys()
{
    Engine().DownloadMaxShiftKeys(false);
}

void TSyncEnginesAdapter::DownloadBaseData(bool newDay)
{
    Engine().DownloadBaseData(newDay);
}

bool TSyncEnginesAdapter::NegativeStockBranch()
{
    // Mode 1 alone counts; 0, the value before a download has set it, answers false.
    return NegativeStockMode() == 1;
}

void TSyncEnginesAdapter::DownloadBusinessSummaries()
{
    Engine().DownloadPosCollect();
}

void TSyncEnginesAdapter::DownloadNegativeStockInventories()
{
    Engine().DownloadNegativeInventories();
}

void TSyncEnginesAdapter::DownloadSecondScreenPictures(bool branchImages)
{
    Engine().DownloadAssistScreenImages(branchImages);
}

namespace {

//! One data job from the first call to EndSync.
class TSaleSyncProcess final : public sale::ISyncProcess
{
public:
    explicit TSaleSyncProcess(std::shared_ptr<TSyncEnginesAdapter> engines)
        : m_engines(std::move(engines))
    {}
    // The callback is copied into a job when that job is made, so it must be set before the first
    // call; one set later works from the next job on.
    void SetProgress(Progress progress) override { m_progress = std::move(progress); }
    bool RemoteLogin() override { return Process().RemoteLogin(); }
    void DownloadCardExceptions() override { Process().DownloadCardData(); }
    std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &command) override
    {
        return Process().DownloadByCommand(command);
    }
    void EndSync() override
    {
        // Without a job there is nothing to end, so a second call does no harm. Dropping the job
        // frees its clients, and the next call makes a new one.
        if (m_job)
            m_job->Process->EndSync();
        m_job.reset();
    }

private:
    synch::TLocalSyncDataProcess &Process()
    {
        // Made at the first call and kept, so the login and the downloads after it run on one
        // session.
        if (!m_job)
            m_job = m_engines->NewDataJob(m_progress);
        if (!m_job)
            throw core::Exception("同步引擎无法启动");
        return *m_job->Process;
    }
    std::shared_ptr<TSyncEnginesAdapter> m_engines;
    std::unique_ptr<TSyncEnginesAdapter::TDataJob> m_job;
    Progress m_progress;
};

class TCardRecordUpload final : public params::ICardRecordUpload
{
public:
    TCardRecordUpload(std::shared_ptr<TSyncEnginesAdapter> engines, TAppContext &context)
        : m_engines(std::move(engines))
        , m_context(context)
    {}
    void UploadCardData(int cardUserNum) override
    {
        // Checked before a client is made, because the records are uploaded under the current
        // shift. The local pointer keeps that shift alive until the upload ends.
        const std::shared_ptr<const model::TShiftTable> shift = m_context.Session().ActiveShift();
        if (!shift)
            throw core::Exception("当前没有班次，无法上传会员卡数据");
        // A job for this one upload, without progress reports; it is released on return.
        auto job = m_engines->NewDataJob(nullptr);
        if (!job)
            throw core::Exception("同步引擎无法启动");
        job->Process->UploadCardUserRecords(*shift, cardUserNum);
    }

private:
    std::shared_ptr<TSyncEnginesAdapter> m_engines;
    TAppContext &m_context;
};

} // namespace

// The result shares the engines, so they live at least as long as the screen that uses it. No job
// is made until its first call.
std::unique_ptr<sale::ISyncProcess> MakeSaleSyncProcess(std::shared_ptr<TSyncEnginesAdapter> engines)
{
    return std::make_unique<TSaleSyncProcess>(std::move(engines));
}

std::unique_ptr<params::ICardRecordUpload> MakeCardRecordUpload(std::shared_ptr<TSyncEnginesAdapter> engines,
                                                               TAppContext &context)
{
    return std::make_unique<TCardRecordUpload>(std::move(engines), context);
}

std::unique_ptr<synch::ISyncHost>
MakeShellSyncHost(TShellStartupSteps &steps, TAppContext &context, ISyncEngines::Progress progress)
{
    return std::make_unique<TShellSyncHost>(steps, context, std::move(progress));
}

std::shared_ptr<TSyncEnginesAdapter> MakeShellSyncEngines(TShellStartupSteps &steps,
                                                          TAppContext &context)
{
    // The steps and the context are captured by reference and must outlive the engines. The maker
    // runs for the kept run and for each separate job, so no two runs share a client.
    return std::make_shared<TSyncEnginesAdapter>([&steps, &context](ISyncEngines::Progress progress) {
        TSyncRunParts parts;
        // Looked up at each making, so engines made before the host exists work once it does.
        // Until then the parts are empty, and Start answers false.
        THostServices *host = steps.Host();
        if (!host)
            return parts;
        parts.Host = MakeShellSyncHost(steps, context, std::move(progress));
        parts.Retail = services::CoRetailPosRpcService::Create(*host);
        parts.Synch = services::rpc::CoSynchRpcService::Create(*host);
        // Without a member-centre address in Config.xml there is no member centre to ask: the
        // engine then skips the member centre's sets instead of failing on each of them.
        if (!host->GetCrmJsonCaller().Settings.Host.empty()) {
            parts.Member = services::rpc::CoMemberRpcService::Create(*host);
            // Refers to the member service itself, not to the parts, so the reference holds when
            // the parts are moved out. The service must be made first.
            parts.MemberUploads = std::make_unique<synch::TMemberCentreUploads>(*parts.Member);
        }
        parts.Biz = services::CoBizJsonRpcService::Create(*host);
        parts.Upload = services::rpc::CoKivRetailRpcService::Create(*host);
        parts.Card = services::rpc::CoCardRemoteRpcService::Create(*host);
        return parts;
    });
}

bool TillReadsIcCards(const std::filesystem::path &programDir)
{
    // Reads the same setting that fills IcCardEnabled, but straight from the file, so it answers
    // without a synchronisation host and sees a change before the next run does.
    return SwitchSetting(programDir, kIcCardEnabledKey);
}

bool TillReadsIdCards(const std::filesystem::path &programDir)
{
    return SwitchSetting(programDir, kIdCardEnabledKey);
}

} // namespace shell
