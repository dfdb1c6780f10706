/*
 * Makes the program's folder and file absolute at construction; the folder goes first because an
 * empty executable path falls back to a name inside it.
 */
#include "config/AppPaths.h"

#include "platform/ProgramDir.h"

namespace config {

AppPaths::AppPaths(std::filesystem::path programDir, std::filesystem::path executable)
    : m_programDir(std::filesystem::absolute(programDir))
    , m_executable(executable.empty() ? m_programDir / "FrontTill"
                                      : std::filesystem::absolute(executable))
{}

AppPaths AppPaths::ForRunningProgram()
{
    return AppPaths(platform::ProgramDir(), platform::ExecutablePath());
}

} // namespace config
