#include "platform/ProgramDir.h"

#include "core/Exception.h"

#include <cstdlib>
#include <system_error>

namespace platform {

std::filesystem::path ExecutablePath()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw core::EInOutError("无法确定程序所在目录: " + ec.message());
    return exe;
}

std::filesystem::path ProgramDir()
{
    if (const char *home = std::getenv("FRONTTILL_HOME"); home && *home)
        return std::filesystem::absolute(home).lexically_normal();
    return ExecutablePath().parent_path();
}

} // namespace platform
