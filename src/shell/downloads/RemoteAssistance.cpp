#include "shell/downloads/RemoteAssistance.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "platform/ProcessLauncher.h"
#include "shell/PostLoginStart.h"
#include "shell/downloads/ResourceDownloader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace shell::downloads {

namespace fs = std::filesystem;

namespace {

constexpr double kAssistGuardDays = 20.0 / 86400.0;
constexpr int kAssistTicks = 20;

//! A path inside a desktop entry's Exec key, quoted as the desktop entry rules ask.
std::string AssistExecQuoted(const std::string &path)
{
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

//! A value on one line of a desktop entry.
std::string AssistOneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](unsigned char c) { return c < 0x20; }, ' ');
    return text;
}

} // namespace

TRemoteAssistance::TRemoteAssistance(TRemoteAssistanceEnv env)
    : m_env(std::move(env))
{}

TRemoteAssistance::~TRemoteAssistance()
{
    if (m_timer != 0 && m_env.Scheduler)
        m_env.Scheduler->Cancel(m_timer);
}

void TRemoteAssistance::StartRemoteAssistance()
{
    const core::TDateTime now = m_env.Clock ? m_env.Clock->Now() : core::SystemClock().Now();
    if (m_lastStart && now - *m_lastStart <= kAssistGuardDays) {
        m_env.Prompt->tip(kRemoteAssistanceBusyText);
        return;
    }
    const std::string &name = m_env.Program;
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos
        || !m_env.Downloader) {
        m_env.Prompt->tip(kRemoteAssistanceMissingText);
        return;
    }
    const fs::path program = m_env.ProgramDir / name;
    std::error_code ec;
    if (!fs::exists(program, ec)
        && !m_env.Downloader->FetchData(m_env.Downloader->Env().Hosts.ResourceUrl("/Bramble/resources/" + name),
                                        program)) {
        m_env.Prompt->tip(kRemoteAssistanceFetchFailedText);
        return;
    }
    // Whatever lies there, fetched now or earlier, runs only when the manifest vouches for it.
    std::string reason;
    if (!m_env.Downloader->Verify(program, name, reason)) {
        fs::remove(program, ec);
        core::LogError(program.string() + kUntrustedText + "：" + reason);
        m_env.Prompt->tip(kRemoteAssistanceUnverifiedText);
        return;
    }
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add, ec);
    if (!m_env.Launcher || !m_env.Launcher->Start({program, {}, m_env.ProgramDir})) {
        core::LogError(kRemoteAssistanceStartFailedText + std::string("：") + program.string());
        m_env.Prompt->tip(kRemoteAssistanceStartFailedText);
        return;
    }
    m_lastStart = now;
    m_progress = m_env.Prompt->progress(kRemoteAssistanceProgressText, 100);
    CreateShortcut(program, {}, m_env.Desktop);
    m_ticks = 0;
    if (m_timer != 0)
        m_env.Scheduler->Cancel(m_timer);
    m_timer = m_env.Scheduler->Every(std::chrono::milliseconds(500), [this] { Tick(); });
}

void TRemoteAssistance::Tick()
{
    ++m_ticks;
    if (m_progress)
        m_progress->set(m_ticks * 5, kRemoteAssistanceProgressText);
    if (m_ticks < kAssistTicks)
        return;
    m_env.Scheduler->Cancel(m_timer);
    m_timer = 0;
    if (m_progress)
        m_progress->close();
    m_progress.reset();
}

fs::path DesktopFolder()
{
    if (const char *desktop = std::getenv("XDG_DESKTOP_DIR"); desktop && *desktop)
        return desktop;
    const char *home = std::getenv("HOME");
    return fs::path(home ? home : "") / "Desktop";
}

bool CreateShortcut(const fs::path &target, std::string name, const fs::path &folder)
{
    std::error_code ec;
    if (!fs::is_regular_file(target, ec))
        return false;
    const fs::path where = folder.empty() ? DesktopFolder() : folder;
    if (!fs::is_directory(where, ec))
        return false;
    if (name.empty())
        name = target.stem().string();
    name = AssistOneLine(name);
    if (name.empty() || name.find_first_of("/\\") != std::string::npos)
        return false;
    const fs::path absolute = fs::absolute(target, ec);
    std::ostringstream entry;
    entry << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << AssistExecQuoted(absolute.string())
          << "\nPath=" << AssistOneLine(absolute.parent_path().string()) << "\nTerminal=false\n";
    const fs::path file = where / (name + ".desktop");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << entry.str();
    out.close();
    if (!out) {
        fs::remove(file, ec);
        return false;
    }
    fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add, ec);
    return true;
}

std::string GetBIOS_UUID(const fs::path &uuidFile, const fs::path &netRoot)
{
    try {
        std::string text;
        if (std::ifstream in(uuidFile, std::ios::binary); in) {
            std::ostringstream read;
            read << in.rdbuf();
            text = read.str();
        }
        for (std::size_t at; (at = text.find("UUID")) != std::string::npos;)
            text.erase(at, 4);
        text.erase(std::remove_if(text.begin(), text.end(),
                                  [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
                   text.end());
        std::string upper = text;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (text.empty() || upper.find("FFFFFFFF") != std::string::npos)
            return platform::MachineId(netRoot);
        return text;
    } catch (const std::exception &e) {
        core::LogError(std::string("GetBIOS_UUID") + e.what());
        return {};
    }
}

void DeleteAllFiles(const fs::path &folder)
{
    DeleteFolderFiles(folder);
}

} // namespace shell::downloads
