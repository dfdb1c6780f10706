#include "platform/BackgroundThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void RunThisThreadInTheBackground()
{
    // On Linux a thread's niceness is its own (the process's id stands for the main thread
    // only): set on the thread's id. 10 leaves the screen thread about nine tenths of a shared
    // core while both want it.
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, thread, 10);
}

} // namespace platform
