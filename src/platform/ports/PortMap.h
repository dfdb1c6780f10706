// Where a port name of the settings leads on this machine. The settings file beside the program
// may map a name to a device (any absolute path) or a printer queue, one key per port in the
// "Ports." group:
//   Ports.COM3=/dev/ttyUSB0    Ports.LPT1=/dev/usb/lp0    Ports.LPT1=cups:Receipt80
// Without a key, COMn is /dev/ttyS(n-1) and LPTn is /dev/lp(n-1); a name that is already an
// absolute "/dev/..." path is used as it is.
#pragma once

#include "platform/SettingsFile.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct PortTarget
{
    enum class Kind { Device, PrinterQueue };
    Kind kind = Kind::Device;
    //! The device path, or the queue name of a printer queue that takes raw data.
    std::string path;

    bool operator==(const PortTarget &) const = default;
};

class PortMap
{
public:
    //! The defaults only.
    PortMap() = default;
    //! The "Ports." keys of the settings file over the defaults.
    explicit PortMap(const SettingsFile &settings);
    //! Port name -> mapped value ("/dev/...", "cups:<queue>").
    explicit PortMap(std::map<std::string, std::string, std::less<>> entries);

    //! Nothing for a name that is no port ("COMX", "COM0", "OPOS") and no device path, or whose
    //! mapped value is neither a device path nor a queue.
    std::optional<PortTarget> Resolve(std::string_view portName) const;

private:
    std::map<std::string, std::string, std::less<>> m_entries;
};

inline constexpr const char *kPortsKeyPrefix = "Ports.";

} // namespace platform
