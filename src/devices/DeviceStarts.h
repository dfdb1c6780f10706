// What the till starts for its configured scale, as tables: after login the scale libraries its
// model loads (and the Bizerba initialisation), and at the sale tile the libraries the sale
// screen needs. A start that fails is reported and the till goes on.
#pragma once

#include "config/PosConfig.h"
#include "core/prompt/IPrompt.h"

#include <string>

namespace devices {

class VendorLibraryRegistry;

//! After login: the loaders of the configured `CalcType`; for "BIZERBA" then InitScale, and
//! InitPrinter and InitCashDrawer unless the till model is "BIZERBA_XCA", each result logged. A
//! non-zero result is shown in a box "提示" naming the device and the result, the restart advice
//! and the service `hotline` (`prompt` may be null).
void StartDevicesAfterLogin(const config::TSCalc &scale, VendorLibraryRegistry &libs, core::IPrompt *prompt,
                            const std::string &hotline);

//! Settings saved anew: the loaders that run again on them (the LONGFLY_NEW library, which a
//! second load finds loaded).
void StartDevicesAfterNewSettings(const config::TSCalc &scale, VendorLibraryRegistry &libs);
//! The sale tile: the libraries of the till model and the scale model, then the INFO line of
//! the configured devices.
void StartSaleDevices(const config::TRetailPosConfig &pos, VendorLibraryRegistry &libs);

} // namespace devices
