#include "platform/ports/DeviceFile.h"

#include "core/Exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

DeviceFile::DeviceFile(const std::filesystem::path &path)
    : m_path(path)
{
    // No O_CREAT: a device that is not there must fail, not become a file. O_APPEND: a port
    // mapped to a file (the demo's receipts) keeps every job after the one before, whole;
    // a device has no position, so nothing changes for it.
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0)
        throw core::EInOutError("无法打开设备 " + path.string() + ": " + std::strerror(errno));
}

DeviceFile::~DeviceFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void DeviceFile::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw core::EInOutError("写入设备失败 " + m_path.string() + ": "
                                    + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace platform
