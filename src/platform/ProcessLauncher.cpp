#include "platform/ProcessLauncher.h"

#include "core/Logging.h"

#include <cerrno>
#include <cstring>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform {

bool IsInsideProgramDir(const std::filesystem::path &program,
                        const std::filesystem::path &programDir)
{
    if (!program.is_absolute())
        return false;
    std::error_code ec;
    const auto file = std::filesystem::weakly_canonical(program, ec);
    if (ec)
        return false;
    const auto dir = std::filesystem::weakly_canonical(programDir, ec);
    if (ec)
        return false;
    auto f = file.begin();
    for (auto d = dir.begin(); d != dir.end(); ++d, ++f) {
        if (d->empty())
            continue;
        if (f == file.end() || *f != *d)
            return false;
    }
    return f != file.end();
}

PosixProcessLauncher::PosixProcessLauncher(std::filesystem::path programDir)
    : m_programDir(std::move(programDir))
{}

PosixProcessLauncher::~PosixProcessLauncher()
{
    ReapFinished();
}

void PosixProcessLauncher::ReapFinished()
{
    std::erase_if(m_children, [](int pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

bool PosixProcessLauncher::Start(const ProcessRequest &request)
{
    ReapFinished();
    const std::string program = request.Program.string();
    if (!IsInsideProgramDir(request.Program, m_programDir)) {
        core::LogError("程序不在程序目录中，不予启动: " + program);
        return false;
    }
    if (::access(program.c_str(), X_OK) != 0) {
        core::LogError("程序不存在: " + program);
        return false;
    }
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), request.Args.begin(), request.Args.end());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::filesystem::path dir =
        request.WorkingDir.empty() ? request.Program.parent_path() : request.WorkingDir;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // Only the standard streams go to the program: the embedded engine keeps its lock on the
    // database file's descriptor (and clears its close-on-exec), so a program holding a copy
    // would keep the database locked for as long as it runs, the till's own next start included.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        core::LogError("程序启动失败: " + program + ": " + std::strerror(rc));
        return false;
    }
    m_children.push_back(pid);
    core::LogInfo("已启动程序: " + program);
    return true;
}

} // namespace platform
