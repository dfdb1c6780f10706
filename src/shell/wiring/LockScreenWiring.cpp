/*
 * Assembles what the lock screen needs from the session, settings, devices and main window, and
 * registers the feature that shows it. The registered handler owns its copy of the parts and
 * rebuilds the environment on each call, so a changed user or setting takes effect at the next
 * lock. Context, window and settings may each be null, which leaves the fields that depend on them
 * at their defaults.
 */
#include "shell/wiring/LockScreenWiring.h"

#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Logging.h"
#include "devices/second_screen/CustomerScreenOperations.h"
#include "devices/voice_access/AccessTerminal.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/organisation.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/SettingsFile.h"
#include "services/users.h"
#include "shell/AppContext.h"
#include "shell/FeatureEntry.h"
#include "shell/MainTimers.h"
#include "shell/MainWindowModel.h"
#include "shell/lock/views/IdleCountdownView.h"
#include "shell/lock/views/LockScreenView.h"

#include <string>
#include <utility>

namespace shell {
namespace {

//! The settings-file key of the title line's service text.
constexpr const char *kLockScreenServiceTextKey = "LockScreenServiceText";

} // namespace

lock::TLockScreenEnv MakeLockScreenEnv(const TLockScreenParts &parts, const config::TRetailPosConfig *settings)
{
    lock::TLockScreenEnv env;
    env.Prompt = parts.Prompt;
    env.Scheduler = parts.Scheduler;
    env.Clock = parts.Clock;
    env.TenantName = parts.TenantName;
    TAppContext *context = parts.Context;
    // A null context also gives a null session, so the check below covers both.
    params::TSessionState *session = context ? &context->Session() : nullptr;
    if (session) {
        env.ActiveUser = [session] { return session->ActiveUser(); };
        env.BranchName = session->BranchNameText;
        // Tenants on this list get no reminders.
        env.ShowReminders = !session->TenantLists().Contains(lock::kLockScreenNoReminderTenants, session->Book);
        env.Reminders = lock::CachedReminderSources();
        // Has to follow the assignment of Reminders, which would overwrite the rule.
        env.Reminders.AlternativePeriodRule =
            session->TenantLists().Contains(config::tenantlist::PeriodWindowAlt, session->Book);
        // Looks the branch up when called, not now; without lists or a branch the answer is false.
        env.BranchFaceRecognition = [session] {
            params::TCachedLists *lists = session->CachedLists();
            const auto branch = lists ? lists->GetCurrentBranch() : nullptr;
            return branch && branch->EnablePosFaceRec;
        };
    }
    // Read again for each environment; a missing key gives an empty text.
    if (context)
        env.ServiceText = platform::SettingsFile::InProgramDir(context->Paths().ProgramDir())
                              .Read(kLockScreenServiceTextKey)
                              .value_or("");
    if (settings) {
        env.FaceUrl = settings->FaceParam.FaceUrl;
        if (devices::second_screen::SecondScreenEnabled(settings->PoleDisplay))
            env.CustomerScreen = parts.CustomerScreen;
    }
    env.Terminal = &devices::voice::AccessTerminal();
    env.ReadUser = [](int num) { return localdb::GetAppUserService()->ReadAppUser(num); };
    if (context)
        env.ClearRunning = [context] { context->ClearRunning(); };
    // The lambda keeps the raw window pointer, so the window must outlive the environment.
    if (TMainWindowModel *window = parts.Window)
        env.EndProcess = [window] { window->EndProcess(); };
    return env;
}

void WireIdleCountdown(TMainTimersEnv &timers)
{
    // The overlay takes text, so 5 is passed as "5".
    timers.PollIdleCountdown = [](int number) { return lock::PollIdleCountdown(std::to_string(number)); };
    timers.HideIdleCountdown = [] { lock::HideIdleCountdown(); };
}

void WireLockScreen(TLockScreenParts parts, std::function<bool(lock::TLockScreenEnv)> run)
{
    // An empty function, the default argument, selects the real form; a caller may pass its own
    // instead.
    if (!run)
        run = &lock::ShowLockScreenForm;
    RegisterFeatureEntry(feature::kLockScreen, [parts = std::move(parts), run = std::move(run)](const FeatureCall &) {
        std::shared_ptr<const config::TRetailPosConfig> settings;
        // Unreadable settings must not prevent locking: the failure is logged and the null pointer
        // yields a lock screen without face address or customer screen.
        try {
            settings = config::GetRetailPosConfig();
        } catch (const std::exception &e) {
            core::LogWarn(std::string("锁屏读取前台设置失败：") + e.what());
        }
        // The local shared pointer keeps the settings alive until the form returns, even if the
        // configuration is reloaded meanwhile.
        return run(MakeLockScreenEnv(parts, settings.get())) ? 1 : 0;
    });
}

void UnwireLockScreen()
{
    // Replacing the handler with an empty one also drops the parts it captured, whose raw pointers
    // would dangle once the window is gone.
    RegisterFeatureEntry(feature::kLockScreen, {});
}

} // namespace shell
