#include "shell/dbrepair/FirebirdTools.h"

#include "platform/SettingsFile.h"

#include <cstdlib>
#include <unistd.h>

namespace shell::dbrepair {

namespace {

bool IsExecutableFile(const std::filesystem::path &file)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

std::chrono::milliseconds
Minutes(const platform::SettingsFile &settings, const char *key, std::chrono::milliseconds fallback)
{
    const std::optional<std::string> text = settings.Read(key);
    if (!text)
        return fallback;
    char *end = nullptr;
    const long minutes = std::strtol(text->c_str(), &end, 10);
    if (end == text->c_str() || *end != '\0' || minutes <= 0 || minutes > 24 * 60)
        return fallback;
    return std::chrono::minutes(minutes);
}

} // namespace

TToolTimeouts ReadToolTimeouts(const std::filesystem::path &programDir)
{
    const platform::SettingsFile settings = platform::SettingsFile::InProgramDir(programDir);
    TToolTimeouts timeouts;
    timeouts.Validate = Minutes(settings, kValidateTimeoutKey, timeouts.Validate);
    timeouts.Backup = Minutes(settings, kBackupTimeoutKey, timeouts.Backup);
    return timeouts;
}

std::optional<std::filesystem::path> FindTool(const std::string &name,
                                              const std::filesystem::path &programDir)
{
    if (const char *path = std::getenv("PATH")) {
        const std::string folders = path;
        std::size_t start = 0;
        while (start <= folders.size()) {
            std::size_t end = folders.find(':', start);
            if (end == std::string::npos)
                end = folders.size();
            const std::filesystem::path folder = folders.substr(start, end - start);
            // Only absolute folders: a relative PATH entry would make the tool depend on the
            // current folder.
            if (folder.is_absolute() && IsExecutableFile(folder / name))
                return folder / name;
            start = end + 1;
        }
    }
    const std::filesystem::path beside = programDir / "xiufu" / name;
    if (beside.is_absolute() && IsExecutableFile(beside))
        return beside;
    return std::nullopt;
}

GbakGfixTools::GbakGfixTools(const std::filesystem::path &programDir,
                             std::string password,
                             TToolTimeouts timeouts)
    : m_programDir(std::filesystem::absolute(programDir))
    , m_password(std::move(password))
    , m_timeouts(timeouts)
    , m_gbak(FindTool("gbak", m_programDir))
    , m_gfix(FindTool("gfix", m_programDir))
{}

bool GbakGfixTools::ToolsFound() const
{
    return m_gbak && m_gfix;
}

TToolRun GbakGfixTools::Run(const std::optional<std::filesystem::path> &tool,
                            std::vector<std::string> args,
                            std::chrono::milliseconds timeout) const
{
    if (!tool)
        return {};
    platform::TCaptureRequest request;
    request.Program = *tool;
    request.Args = std::move(args);
    request.Environment = platform::EnvironmentWith(
        {"ISC_USER", "ISC_PASSWORD"}, {"ISC_USER=sysdba", "ISC_PASSWORD=" + m_password});
    request.WorkingDir = m_programDir;
    request.Timeout = timeout;
    return platform::RunAndCapture(request);
}

TToolRun GbakGfixTools::Validate(const std::filesystem::path &database)
{
    return Run(m_gfix, {"-v", "-full", database.string()}, m_timeouts.Validate);
}

TToolRun GbakGfixTools::QuickValidate(const std::filesystem::path &database)
{
    return Run(m_gfix, {"-v", database.string()}, m_timeouts.Validate);
}

TToolRun GbakGfixTools::Backup(const std::filesystem::path &database,
                               const std::filesystem::path &backup)
{
    return Run(
        m_gbak,
        {"-backup", "-v", "-ignore", "-garbage", "-limbo", database.string(), backup.string()},
        m_timeouts.Backup);
}

TToolRun GbakGfixTools::Restore(const std::filesystem::path &backup,
                                const std::filesystem::path &database)
{
    return Run(m_gbak, {"-create", "-v", backup.string(), database.string()}, m_timeouts.Backup);
}

TToolRun GbakGfixTools::Mend(const std::filesystem::path &database)
{
    return Run(m_gfix, {"-mend", "-full", "-ignore", database.string()}, m_timeouts.Validate);
}

TToolRun GbakGfixTools::Online(const std::filesystem::path &database)
{
    return Run(m_gfix, {"-online", database.string()}, m_timeouts.Validate);
}

} // namespace shell::dbrepair
