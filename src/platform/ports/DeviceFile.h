// A device opened for writing as a file (a parallel printer, a drawer on a port written "as a
// file"). Nothing is ever created: a path that does not exist is an error, so a misconfigured
// port can never turn into a regular file that silently swallows receipts. A serial device
// opened this way keeps the line settings the system has for it.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

class DeviceFile
{
public:
    //! Opens the path for writing; core::EInOutError "无法打开设备 <path>: <reason>".
    explicit DeviceFile(const std::filesystem::path &path);
    ~DeviceFile();
    DeviceFile(const DeviceFile &) = delete;
    DeviceFile &operator=(const DeviceFile &) = delete;

    //! Writes every byte; core::EInOutError when the device refuses.
    void Write(std::string_view bytes);

private:
    int m_fd = -1;
    std::filesystem::path m_path;
};

} // namespace platform
