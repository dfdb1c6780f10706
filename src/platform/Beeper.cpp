#include "platform/Beeper.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

void ConsoleBeeper::Beep(int, std::chrono::milliseconds)
{
    const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t n = ::write(fd, "\a", 1);
    ::close(fd);
}

} // namespace platform
