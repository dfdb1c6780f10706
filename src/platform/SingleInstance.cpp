#include "platform/SingleInstance.h"

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// flock() on a second descriptor of this process would succeed where the named mutex said
// "exists"; the set keeps the in-process answer the same as the cross-process one.
std::mutex g_heldMutex;
std::set<std::string> g_held;

} // namespace

SingleInstance::SingleInstance(const std::filesystem::path &lockDir, const std::string &name)
{
    std::error_code ec;
    std::filesystem::create_directories(lockDir, ec);
    const std::filesystem::path file = lockDir / (name + ".lock");
    {
        std::lock_guard lock(g_heldMutex);
        if (g_held.count(file.string()))
            return;
    }
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // No lock file can be made (a read-only folder): nothing tells of another till, and
        // refusing every start would be worse.
        m_first = true;
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_first = true;
    m_file = file.string();
    std::lock_guard lock(g_heldMutex);
    g_held.insert(m_file);
}

SingleInstance::~SingleInstance()
{
    if (m_fd < 0)
        return;
    {
        std::lock_guard lock(g_heldMutex);
        g_held.erase(m_file);
    }
    ::close(m_fd);
}

bool IsFirstInstance(const std::string &name, const std::filesystem::path &lockDir)
{
    auto instance = std::make_unique<SingleInstance>(lockDir, name);
    if (!instance->IsFirst())
        return false;
    // Held for the life of the process, as the named mutex was.
    static_cast<void>(instance.release());
    return true;
}

std::filesystem::path DefaultLockDir()
{
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return runtime;
    return std::filesystem::temp_directory_path();
}

} // namespace platform
