// The data-sync screen of the running till: its host over the session, the configuration, the
// main window and the synchronisation engines, registered as the main window's data-sync entry.
#pragma once

#include "sync/screens/DataSyncHost.h"
#include "ui/DialogContext.h"

#include <functional>
#include <memory>

namespace core {
class IPrompt;
}

namespace shell {

class TAppContext;
class TMainWindowModel;
class TShellStartupSteps;

//! Makes the host of one showing of the screen.
using DataSyncHostMaker = std::function<std::shared_ptr<synch::screens::IDataSyncHost>()>;

//! Registers feature::kDataSync: each run shows the screen modally over a host of its own.
void RegisterDataSyncScreen(DataSyncHostMaker makeHost, core::IPrompt &prompt, ui::DialogContext dialogs);

//! The screen over the started till and its main window (whose exit and report download it
//! runs); the window must outlive the registration. Nothing without a prompt.
void WireDataSync(TMainWindowModel &window, TShellStartupSteps &steps, TAppContext &context);
//! Withdraws the entry.
void UnwireDataSync();

} // namespace shell
