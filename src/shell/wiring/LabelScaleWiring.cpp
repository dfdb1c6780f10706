/*
 * Connects the label-scale download to its callers: a feature entry, the start-up steps' automatic
 * download and a process-wide function for the sale screen. Each run builds a new environment and
 * looks up the branch at that moment, so a device module made after the wiring is still found. The
 * wired lambdas hold references to the steps and the context, so both must outlive them.
 */
#include "shell/wiring/LabelScaleWiring.h"

#include "config/Config.h"
#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/prompt/IPrompt.h"
#include "model/organisation.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "shell/AppContext.h"
#include "shell/DeviceModule.h"
#include "shell/FeatureEntry.h"
#include "shell/MainTimers.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/MessageLoopWait.h"

#include <QApplication>

#include <mutex>

namespace shell {
namespace {

// Guards g_saleScaleDownload while it is set or copied; it is not held during a download.
std::mutex g_labelScaleLock;
std::function<std::string(const std::string &, int)> g_saleScaleDownload;

// Throws when the session has no lists or no current branch, so callers may dereference the result
// unchecked.
std::shared_ptr<model::TBranch> LabelScaleCurrentBranch(TAppContext &context)
{
    params::TCachedLists *lists = context.Session().CachedLists();
    std::shared_ptr<model::TBranch> branch = lists ? lists->GetCurrentBranch() : nullptr;
    if (!branch)
        throw core::Exception("读取当前门店失败");
    return branch;
}

} // namespace

devices::label_scales::TPluDownloadEnv MakePluDownloadEnv(TShellStartupSteps &steps, TAppContext &context)
{
    devices::label_scales::TPluDownloadEnv env(context.Paths());
    env.Prompt = steps.Prompt;
    // The environment borrows these from the device module and must not outlive it; without a
    // module both are null.
    env.Libraries = steps.Devices() ? &steps.Devices()->Libraries() : nullptr;
    env.Launcher = steps.Devices() ? &steps.Devices()->Launcher() : nullptr;
    // Every environment points at the same process flag, so separate runs see each other's state.
    env.Downloading = &MainFlags().LabelScaleDownloadInProgress;
    env.Clock = steps.Clock;
    // Pending messages run between the steps; a pause keeps the message loop running.
    env.Wait = [](std::chrono::milliseconds delay) {
        if (!QCoreApplication::instance())
            return;
        // A zero delay handles the events already pending and returns; a delay of 200 ms goes to
        // WaitWithMessageLoop.
        if (delay.count() <= 0)
            QCoreApplication::processEvents();
        else
            WaitWithMessageLoop(delay);
    };
    env.BusyCursor = [](bool on) {
        // Override cursors need a QApplication, so this does nothing without one. Qt stacks them:
        // each call with true needs one with false.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    return env;
}

devices::label_scales::TPluAutoResult RunAutoDownloadScalePlu(TShellStartupSteps &steps,
                                                              TAppContext &context)
{
    devices::label_scales::TPluDownloadEnv env = MakePluDownloadEnv(steps, context);
    const std::shared_ptr<const config::TRetailPosConfig> pos = config::GetRetailPosConfig();
    const std::shared_ptr<const config::TConfig> cfg = context.Config();
    const config::THandyTerminal handy = cfg ? cfg->HandyTerminal : config::THandyTerminal{};
    // The temporary shared pointer keeps the branch alive until the call returns.
    return devices::label_scales::AutoDownloadScalePlu(env, *LabelScaleCurrentBranch(context),
                                                       pos->PluConfig, handy);
}

std::string DownloadScalePluAtSale(const std::string &family, int group)
{
    std::function<std::string(const std::string &, int)> download;
    {
        std::lock_guard lock(g_labelScaleLock);
        // Copied so that the download runs unlocked: it can process events, and a second call from
        // one of them would otherwise block on this non-recursive mutex.
        download = g_saleScaleDownload;
    }
    if (!download)
        return NotImplementedText("下传条码秤");
    return download(family, group);
}

void WireLabelScales(TShellStartupSteps &steps, TAppContext &context)
{
    RegisterFeatureEntry(feature::kPluDownload, [&steps, &context](const FeatureCall &) {
        const devices::label_scales::TPluAutoResult result = RunAutoDownloadScalePlu(steps, context);
        if (result.AllSent)
            return 1;
        // An incomplete download without a text answers 0 silently.
        if (steps.Prompt && !result.Text.empty())
            steps.Prompt->message(result.Text);
        return 0;
    });
    steps.AutoDownloadScalePlu = [&steps, &context] { RunAutoDownloadScalePlu(steps, context); };
    std::lock_guard lock(g_labelScaleLock);
    g_saleScaleDownload = [&steps, &context](const std::string &family, int group) {
        devices::label_scales::TPluDownloadEnv env = MakePluDownloadEnv(steps, context);
        return devices::label_scales::TransScale(env, *LabelScaleCurrentBranch(context), family, group);
    };
}

} // namespace shell
