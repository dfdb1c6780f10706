// Which backend stands behind each vendor library, chosen once at start-up: Absent everywhere,
// unless the settings ask for the simulators (the demo: "SimulateDevices=1" in the settings file
// beside the program). Tests put simulators in for the libraries they drive.
#pragma once

#include "devices/vendor/VendorBackend.h"
#include "platform/SettingsFile.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace devices {

inline constexpr const char *kSimulateDevicesKey = "SimulateDevices";

class DeviceBackendRegistry
{
public:
    //! Absent everywhere; with `simulateAll`, a fresh simulator for each library asked for.
    explicit DeviceBackendRegistry(bool simulateAll = false);
    static DeviceBackendRegistry FromSettings(const platform::SettingsFile &settings);

    //! The backend of a library file ("POS_SDK.dll") or control ("OPOS.CashDrawer"); the same
    //! object on every call.
    std::shared_ptr<IVendorBackend> For(std::string_view library);
    //! Puts a simulator behind one library.
    void Use(std::string_view library, std::shared_ptr<IVendorBackend> backend);
    //! A simulator put behind `library` (made when simulating all); null otherwise.
    std::shared_ptr<SimulatedBackend> Simulator(std::string_view library);

private:
    bool m_simulateAll;
    std::map<std::string, std::shared_ptr<IVendorBackend>, std::less<>> m_backends;
};

} // namespace devices
