// What the main window's close does to the configured scale, as a table: by the scale's model
// (CalcType) or the till model chosen on the settings screen (SystemType), its timers stop and
// its stop command goes out. Every error is ignored: the window closes whatever the scale does.
#pragma once

#include "config/PosConfig.h"

#include <functional>

namespace devices {

class TClientDataModule;
class VendorLibraryRegistry;

//! Stops the scale `scale` names; `stopTimers` stops the sale screen's scale timers. The scales
//! read through their own libraries close them through `libs` (none: only their timers stop).
void StopConfiguredScale(const config::TSCalc &scale,
                         TClientDataModule &module,
                         const std::function<void()> &stopTimers,
                         VendorLibraryRegistry *libs = nullptr);

} // namespace devices
