// The idle lock as the program wires it: the countdown overlay behind the main timers, and the
// lock screen registered as the main window's "lock screen" feature, over the session, the
// face terminal, the customer screen and the main window's exit.
#pragma once

#include "shell/lock/LockScreenModel.h"

#include <functional>
#include <memory>

namespace core {
class IClock;
class IPrompt;
class IScheduler;
} // namespace core

namespace config {
class TRetailPosConfig;
}

namespace platform::display {
class ICustomerScreenOperations;
}

namespace shell {

class TAppContext;
class TMainWindowModel;
struct TMainTimersEnv;

struct TLockScreenParts
{
    TAppContext *Context = nullptr;
    TMainWindowModel *Window = nullptr;
    core::IPrompt *Prompt = nullptr;
    core::IScheduler *Scheduler = nullptr;
    std::shared_ptr<const core::IClock> Clock;
    //! The customer screen; it takes the pause notice only when the display is one of the
    //! second-screen kinds.
    platform::display::ICustomerScreenOperations *CustomerScreen = nullptr;
    //! The tenant's name of the branch line.
    std::string TenantName;
};

//! The lock screen's environment for this till now (the settings and user as they stand).
lock::TLockScreenEnv MakeLockScreenEnv(const TLockScreenParts &parts, const config::TRetailPosConfig *settings);

//! The main timers' countdown outside the sale screen: the process's overlay.
void WireIdleCountdown(TMainTimersEnv &timers);

//! Registers the lock screen under feature::kLockScreen (1 when unlocked, 0 otherwise); `run`
//! shows the form (default: the modal form over the screen). The parts must outlive the entry.
void WireLockScreen(TLockScreenParts parts,
                    std::function<bool(lock::TLockScreenEnv)> run = {});
void UnwireLockScreen();

} // namespace shell
