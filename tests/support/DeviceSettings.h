// The device settings of a test: PosConfig.xml is read from and written to the settings'
// program folder, so a fixture that left it empty would write into the working directory.
#pragma once

#include "config/PosConfig.h"
#include "support/TempDir.h"

#include <memory>

namespace testsupport {

//! A device-settings context whose program folder is a temporary folder of its own, removed
//! with the last copy of the context.
inline std::shared_ptr<config::TDeviceSettingsContext> TempDeviceSettings()
{
    struct TOwned
    {
        TempDir Dir;
        config::TDeviceSettingsContext Context;
    };
    auto owned = std::make_shared<TOwned>();
    owned->Context.ProgramDir = owned->Dir.Path();
    return std::shared_ptr<config::TDeviceSettingsContext>(owned, &owned->Context);
}

} // namespace testsupport
