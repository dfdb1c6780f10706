/*
 * Keeps one backend per library name, made on first request and shared by later callers. The flag
 * fixed at construction picks the kind made, while Use overrides a single entry.
 */
#include "devices/vendor/DeviceBackendRegistry.h"

#include "core/Logging.h"

namespace devices {

DeviceBackendRegistry::DeviceBackendRegistry(bool simulateAll)
    : m_simulateAll(simulateAll)
{}

DeviceBackendRegistry DeviceBackendRegistry::FromSettings(const platform::SettingsFile &settings)
{
    // Only the exact text "1" turns simulation on; a missing key or "true" leaves it off.
    const bool simulate = settings.Read(kSimulateDevicesKey).value_or("") == "1";
    if (simulate)
        core::LogInfo("设备库使用模拟设备");
    return DeviceBackendRegistry(simulate);
}

std::shared_ptr<IVendorBackend> DeviceBackendRegistry::For(std::string_view library)
{
    if (const auto it = m_backends.find(library); it != m_backends.end())
        return it->second;
    std::shared_ptr<IVendorBackend> backend;
    if (m_simulateAll)
        backend = std::make_shared<SimulatedBackend>();
    else
        backend = std::make_shared<AbsentBackend>();
    m_backends.emplace(std::string(library), backend);
    return backend;
}

void DeviceBackendRegistry::Use(std::string_view library, std::shared_ptr<IVendorBackend> backend)
{
    // Callers that already hold the earlier backend keep using it.
    m_backends[std::string(library)] = std::move(backend);
}

std::shared_ptr<SimulatedBackend> DeviceBackendRegistry::Simulator(std::string_view library)
{
    // Creates nothing: even when simulating all, the result is null until For or Use has filled
    // the entry.
    const auto it = m_backends.find(library);
    return it == m_backends.end() ? nullptr
                                  : std::dynamic_pointer_cast<SimulatedBackend>(it->second);
}

} // namespace devices
