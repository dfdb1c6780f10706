/*
 * Joins the data-synchronisation screen to the running till. WireDataSync prepares the dialog
 * context and registers a maker under feature::kDataSync; each run of that entry makes a fresh
 * host and shows the form over it. The host answers the form's questions from the session, the
 * configuration and the cached parameters, and passes its actions on to the main window, the
 * startup hooks and the sync engines. It holds references to the window, the steps and the
 * context, so all three must stay alive while the entry is registered.
 */
#include "shell/wiring/DataSyncWiring.h"

#include "config/Config.h"
#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "localdb/basedata/LocalAppUserService.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemRules.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "shell/AppContext.h"
#include "shell/CommonRpcService.h"
#include "shell/FeatureEntry.h"
#include "shell/MainTimers.h"
#include "shell/MainWindowModel.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/SyncWiring.h"
#include "sync/LocalRetailDataProcess.h"
#include "sync/LocalSyncDataProcess.h"
#include "sync/screens/views/DataSyncView.h"
#include "sync/screens/views/RpcPingView.h"

#include <QApplication>
#include <QCoreApplication>

namespace shell {

namespace {

//! The started till as the data-sync screen sees it.
class TShellDataSyncHost final : public synch::screens::IDataSyncHost
{
public:
    // The clock is shared with the startup steps when they have one; otherwise the host makes a
    // system clock, so Clock() can dereference m_clock without a check.
    TShellDataSyncHost(TMainWindowModel &window,
                       TShellStartupSteps &steps,
                       TAppContext &context,
                       ui::DialogContext dialogs)
        : m_window(window)
        , m_steps(steps)
        , m_context(context)
        , m_dialogs(std::move(dialogs))
        , m_clock(steps.Clock ? steps.Clock : std::make_shared<core::SystemClock>())
    {
        // The till's registered engines are reused when they are of the adapter type, because
        // NewRetailJob and NewDataJob are called on that type. A null pointer or another
        // implementation fails the cast, and the host then makes engines of its own.
        if (auto engines = std::dynamic_pointer_cast<TSyncEnginesAdapter>(SyncEngines()))
            m_engines = std::move(engines);
        else
            m_engines = MakeShellSyncEngines(steps, context);
    }

    const core::IClock &Clock() const override { return *m_clock; }
    std::string BookCode() const override { return m_context.Identity().BookCode; }
    int BranchNum() const override { return m_context.Identity().BranchNumber(); }
    std::shared_ptr<const model::TAppUser> ActiveUser() override { return m_context.Session().ActiveUser(); }
    void SetActiveUser(std::unique_ptr<model::TAppUser> user) override
    {
        m_context.SetActiveAppUser(std::move(user));
    }
    std::unique_ptr<model::TAppUser> ReadAppUser(int appUserNum) override
    {
        return localdb::TLocalAppUserService().ReadAppUser(appUserNum);
    }
    std::shared_ptr<const model::TShiftTable> ActiveShift() override { return m_context.Session().ActiveShift(); }

    bool IsShortcutEnabled() override
    {
        // The configuration is asked at each call, and a missing one reads as switched off.
        const auto pos = config::GetRetailPosConfig();
        return pos && pos->PosOption.EnableShortcut;
    }
    bool DownLoadPosCollect() override
    {
        const auto config = m_context.Config();
        return config && config->DBServer.DownLoadPosCollect;
    }
    bool AssistScreenShowBranchImage() override
    {
        const auto param = params::GetPosSaleParam();
        return param && param->AssistScreanShowBranchImage;
    }
    int NegativeStockMode() override { return shell::NegativeStockMode(); }
    bool BranchChecksInventory() override { return params::BranchChecksInventory(); }
    bool BranchChecksInventoryCount() override { return params::BranchChecksInventoryCount(); }
    std::string AllInPayIP() override
    {
        // Without a configuration the address is empty, not an error.
        const auto config = m_context.Config();
        return config ? config->ClientBizServer.AllInPayIP : std::string();
    }

    std::shared_ptr<synch::TLocalRetailDataProcess> NewRetailEngine(Progress progress) override
    {
        return m_engines->NewRetailJob(std::move(progress));
    }
    std::shared_ptr<synch::TLocalSyncDataProcess> NewSyncDataProcess(Progress progress) override
    {
        // The job owns the process that the screen wants to work with. A null job has to be caught
        // before its Process is read.
        std::shared_ptr<TSyncEnginesAdapter::TDataJob> job = m_engines->NewDataJob(std::move(progress));
        if (!job)
            return nullptr;
        // The returned pointer aims at the process but shares ownership of the whole job. The job
        // and whatever else it holds therefore stay alive until the screen drops the process; a
        // pointer that owned nothing would dangle as soon as this method returned.
        return std::shared_ptr<synch::TLocalSyncDataProcess>(job, job->Process.get());
    }
    bool DownloadItemPictures(synch::TLocalSyncDataProcess &process) override
    {
        return process.DownloadItemPictures();
    }
    void DownloadAssistScreenImages(synch::TLocalRetailDataProcess &engine, bool showBranchImages) override
    {
        engine.DownloadAssistScreenImages(showBranchImages);
    }
    void SetAssistScreenImagesChanged() override { m_context.Session().Memos().ScreenImagesChanged = true; }

    void ResetCache() override { m_context.ResetCache(); }
    void DropCurrentBranch() override
    {
        // The current branch is held apart from the cached branch list, so both are dropped;
        // clearing one alone would leave the other with the data from before the download. Without
        // cached lists there is nothing to drop.
        if (params::TCachedLists *lists = m_context.Session().CachedLists()) {
            lists->DropCurrentBranch();
            lists->Cache().RemoveCache(params::cachekey::Branch);
        }
    }
    // the cache was emptied before: reading the lists builds them again
    void ReloadItemCache() override { params::GetCacheFilterPosItems(); }
    void ReloadStoreMatrix() override { params::GetCacheStoreMatrix(); }
    // the authorisation reads the branch's users at each request; the cached user list that
    // other look-ups share goes too
    void DropAuthoriserUsers() override
    {
        if (params::TCachedLists *lists = m_context.Session().CachedLists())
            lists->Cache().RemoveCache(params::cachekey::AppUser);
    }
    void ClearCardShareBranches() override
    {
        if (params::TCachedLists *lists = m_context.Session().CachedLists())
            lists->ClearCardShareBranches();
    }
    void ClearBroadcastRunning() override { MainFlags().PriceAdjustmentInProgress = false; }
    void AutoDownloadScalePlu() override
    {
        // The hook is optional, and calling an empty std::function would throw.
        if (m_steps.AutoDownloadScalePlu)
            m_steps.AutoDownloadScalePlu();
    }
    void DownloadAiData() override
    {
        if (m_steps.DownloadAiData)
            m_steps.DownloadAiData();
    }

    void ExitProgram() override { m_window.ExitTile(); }
    std::string DownloadReportFormats() override { return m_window.ReportAction(); }
    void StartRemoteAssistance() override { RunFeatureEntry(feature::kRemoteAssistance); }
    // The ping form works over this same host, so the host must stay alive while that form is
    // open.
    void ShowRpcPing() override { synch::screens::ShowRpcPingForm(m_dialogs, *this, QApplication::activeWindow()); }
    void EchoTime() override { CoCommonRpcService::Create()->EchoTime(); }
    void PumpMessages() override
    {
        // Lets the windows repaint and react during long work. Event handlers can run inside this
        // call, so a caller must be ready for state to change across it. Without an application
        // object it does nothing.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }

private:
    TMainWindowModel &m_window;
    TShellStartupSteps &m_steps;
    TAppContext &m_context;
    ui::DialogContext m_dialogs;
    std::shared_ptr<const core::IClock> m_clock;
    std::shared_ptr<TSyncEnginesAdapter> m_engines;
};

} // namespace

void RegisterDataSyncScreen(DataSyncHostMaker makeHost, core::IPrompt &prompt, ui::DialogContext dialogs)
{
    // The entry owns the maker and the dialog context but keeps the prompt by reference, so the
    // prompt must outlive the registration.
    RegisterFeatureEntry(feature::kDataSync, [makeHost = std::move(makeHost), &prompt,
                                              dialogs = std::move(dialogs)](const FeatureCall &) {
        // The local pointer keeps the host alive for the whole showing, as the form is given a
        // plain reference.
        const std::shared_ptr<synch::screens::IDataSyncHost> host = makeHost();
        synch::screens::ShowDataSyncForm(dialogs, *host, prompt, QApplication::activeWindow());
        return 1;
    });
}

void WireDataSync(TMainWindowModel &window, TShellStartupSteps &steps, TAppContext &context)
{
    // Leaving here changes no registration: an entry made earlier stays as it was.
    if (!steps.Prompt)
        return;
    ui::DialogContext dialogs;
    // A plain pointer that owns nothing: the steps must keep their clock for as long as the entry
    // can run. It is null when they have none.
    dialogs.clock = steps.Clock.get();
    // Read once at wiring and then carried by each showing, whereas the host's IsShortcutEnabled
    // asks the configuration again each time.
    if (const auto pos = config::GetRetailPosConfig())
        dialogs.shortcutsShown = pos->PosOption.EnableShortcut;
    dialogs.showMessage = [prompt = steps.Prompt](const std::string &text) { prompt->message(text); };
    RegisterDataSyncScreen(
        [&window, &steps, &context, dialogs]() -> std::shared_ptr<synch::screens::IDataSyncHost> {
            // The dialog context is copied into each host, while the window, steps and context are
            // passed on by reference.
            return std::make_shared<TShellDataSyncHost>(window, steps, context, dialogs);
        },
        *steps.Prompt, dialogs);
}

void UnwireDataSync()
{
    // An empty handler takes the place of the one that refers to the window, the steps and the
    // context.
    RegisterFeatureEntry(feature::kDataSync, {});
}

} // namespace shell
