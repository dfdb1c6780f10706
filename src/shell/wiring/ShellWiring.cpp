#include "shell/wiring/ShellWiring.h"

#include <mutex>

namespace shell {
namespace {

std::mutex g_lock;
std::shared_ptr<IShiftCloser> g_shiftCloser;

} // namespace

std::shared_ptr<IShiftCloser> ShiftCloser()
{
    std::lock_guard lock(g_lock);
    return g_shiftCloser;
}

void RegisterShiftCloser(std::shared_ptr<IShiftCloser> closer)
{
    std::lock_guard lock(g_lock);
    g_shiftCloser = std::move(closer);
}

} // namespace shell
