// One till per machine: the first process holds a lock on a file named after the instance
// ("pos"), and a second start finds it taken. The lock goes with the process, so a crashed till
// never blocks the next start.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

class SingleInstance
{
public:
    //! Takes the lock on <lockDir>/<name>.lock (the folder is created).
    SingleInstance(const std::filesystem::path &lockDir, const std::string &name);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    //! False when another holder (another process, or an earlier object in this one) has it.
    bool IsFirst() const { return m_first; }

private:
    int m_fd = -1;
    bool m_first = false;
    std::string m_file;
};

//! The folder of the per-user lock files: $XDG_RUNTIME_DIR, else the temporary folder.
std::filesystem::path DefaultLockDir();

//! True unless the name is held already (by another process or by this one); a name this call
//! takes stays taken until the process ends.
bool IsFirstInstance(const std::string &name, const std::filesystem::path &lockDir);

} // namespace platform
