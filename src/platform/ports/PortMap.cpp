#include "platform/ports/PortMap.h"

#include "core/Logging.h"
#include "platform/ports/PortName.h"

namespace platform {

namespace {

std::optional<PortTarget> FromValue(std::string_view value)
{
    if (value.starts_with("cups:") && value.size() > 5)
        return PortTarget{PortTarget::Kind::PrinterQueue, std::string(value.substr(5))};
    // A mapped value may name any absolute path (a udev link such as /run/till/scale).
    if (value.starts_with("/"))
        return PortTarget{PortTarget::Kind::Device, std::string(value)};
    return std::nullopt;
}

} // namespace

PortMap::PortMap(const SettingsFile &settings)
{
    for (const auto &[key, value] : settings.ReadAll())
        if (key.starts_with(kPortsKeyPrefix))
            m_entries.emplace(key.substr(std::string_view(kPortsKeyPrefix).size()), value);
}

PortMap::PortMap(std::map<std::string, std::string, std::less<>> entries)
    : m_entries(std::move(entries))
{}

std::optional<PortTarget> PortMap::Resolve(std::string_view portName) const
{
    if (portName.starts_with("/dev/"))
        return PortTarget{PortTarget::Kind::Device, std::string(portName)};
    if (const auto it = m_entries.find(portName); it != m_entries.end()) {
        if (auto target = FromValue(it->second))
            return target;
        core::LogWarn("端口设置无效: " + std::string(portName) + "=" + it->second);
        return std::nullopt;
    }
    const auto number = PortNumber(portName);
    if (!number || *number < 1)
        return std::nullopt;
    const std::string index = std::to_string(*number - 1);
    if (portName.starts_with("COM"))
        return PortTarget{PortTarget::Kind::Device, "/dev/ttyS" + index};
    return PortTarget{PortTarget::Kind::Device, "/dev/lp" + index};
}

} // namespace platform
