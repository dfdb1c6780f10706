// The settings feature: the entry the main window's "settings" tile opens, over the running
// configuration of the application context, the device settings and the print system's queues.
#pragma once

#include "settings/TouchSetupSave.h"
#include "settings/repair/RepairTools.h"
#include "settings/tests/DeviceTests.h"

#include <filesystem>
#include <functional>

namespace core {
class IPrompt;
}

namespace platform {
class ISpooler;
}

namespace devices {
class VendorLibraryRegistry;
}

namespace shell {

class TAppContext;
class TDeviceModule;
class TShellStartupSteps;
class TVoiceDevices;
struct TConstValues;

//! Opens the settings screen (after the right check); a save swaps the context's running
//! configuration and brings the process-wide weight unit in step.
std::function<void()>
MakeSettingsEntry(TShellStartupSteps &steps, TAppContext &context, TConstValues &values);

//! What a save of the settings screen does beyond its files: the context's running
//! configuration swapped, the weight unit brought in step, the layout stored through the local
//! retail-parameter service and shared from the head office through the retail POS server, and
//! the scale libraries the new settings need loaded from `libraries` (null: none).
settings::TTouchSetupSaveEnvironment
SetupSaveEnvironment(TAppContext &context, TConstValues &values,
                     std::function<devices::VendorLibraryRegistry *()> libraries = {});

//! The settings screen's device and sound tests over the till's own devices: the card readers,
//! the drawer dispatch of the device module (an OPOS drawer control left open is released
//! first, the Bizerba and Wintec libraries loaded for their ports), the voice devices (null: no
//! sound test) and the LPT receipts' text export. The module and the spooler are asked for at
//! each test: a till without them refuses the drawer test.
//! The settings screen's support tools over the running till: the retail server's copy of an
//! order, the till's online-pay services, the order upload, the settlement's coupon write-off
//! and point posting (raising their failure), the checkout's suffix letters and the database
//! server's repair tools.
settings::repair::TRepairToolsPorts SetupRepairPorts(TAppContext &context, core::IPrompt *prompt);

settings::TSetupDeviceTests SetupDeviceTests(std::function<TDeviceModule *()> module,
                                             std::function<platform::ISpooler *()> spooler,
                                             TVoiceDevices *voice,
                                             std::filesystem::path programDir);

} // namespace shell
