// What the main window's close does to the configured scale, as a table: by the scale's model
// (CalcType) or the till model chosen on the settings screen (SystemType), its timers stop and
// its stop command goes out. Every error is ignored: the window closes whatever the scale does.
#pragma once

#include "config/PosConfig.h"

#include <functional>

namespace devices {

class TClientDataModule;

//! Stops the scale `scale` names; `stopTimers` stops the sale screen's scale timers.
void StopConfiguredScale(const config::TSCalc &scale,
                         TClientDataModule &module,
                         const std::function<void()> &stopTimers);

} // namespace devices
