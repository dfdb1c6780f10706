// The remote-assistance tool and the small file operations that go with the till's outside
// programs: the desktop entry of a program, the machine's BIOS UUID, and listing and emptying
// a folder. The tool is a program of the program folder named by a setting; it is fetched from
// the resource host when missing and started only once the downloads manifest vouches for it.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IScheduler.h"
#include "platform/FolderFiles.h"
#include "platform/MachineIdentity.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
class IProgress;
} // namespace core

namespace platform {
class IProcessLauncher;
}

namespace shell::downloads {

class TResourceDownloader;

//! The TillSettings key naming the remote-assistance program in the program folder.
inline constexpr const char *kTillRemoteAssistanceProgram = "TillRemoteAssistanceProgram";
inline constexpr const char *kRemoteAssistanceBusyText = "远程协助正在启动中，请稍候！";
inline constexpr const char *kRemoteAssistanceMissingText = "远程协助程序未配置";
inline constexpr const char *kRemoteAssistanceUnverifiedText = "远程协助程序校验失败";
inline constexpr const char *kRemoteAssistanceFetchFailedText = "远程协助程序下载失败";
inline constexpr const char *kRemoteAssistanceStartFailedText = "远程协助程序无法启动";
inline constexpr const char *kRemoteAssistanceProgressText = "正在启动远程协助";

struct TRemoteAssistanceEnv
{
    std::filesystem::path ProgramDir;
    //! The program's file name (the setting); empty: not configured.
    std::string Program;
    TResourceDownloader *Downloader = nullptr;
    platform::IProcessLauncher *Launcher = nullptr;
    core::IPrompt *Prompt = nullptr;
    core::IScheduler *Scheduler = nullptr;
    std::shared_ptr<const core::IClock> Clock;
    //! Where the desktop entry goes; empty: DesktopFolder().
    std::filesystem::path Desktop;
};

class TRemoteAssistance
{
public:
    explicit TRemoteAssistance(TRemoteAssistanceEnv env);
    ~TRemoteAssistance();

    //! Starts the tool (at most once in 20 seconds), shows the progress window for 10 seconds
    //! (20 steps of 500 ms) and puts a desktop entry to it.
    void StartRemoteAssistance();

private:
    void Tick();

    TRemoteAssistanceEnv m_env;
    std::optional<core::TDateTime> m_lastStart;
    std::unique_ptr<core::IProgress> m_progress;
    core::IScheduler::TimerId m_timer = 0;
    int m_ticks = 0;
};

//! The user's desktop: XDG_DESKTOP_DIR, else ~/Desktop.
std::filesystem::path DesktopFolder();

//! Writes "<name>.desktop" in `folder` (empty: the desktop) starting `target` in its own folder;
//! an empty name is the target's name without its extension. False when the target or the
//! folder is missing or the entry cannot be written.
bool CreateShortcut(const std::filesystem::path &target, std::string name, const std::filesystem::path &folder = {});

//! The BIOS UUID; MachineId when the file is unreadable, empty or all "F"; "" (ERROR
//! "GetBIOS_UUID" + message) when even that fails.
std::string GetBIOS_UUID(const std::filesystem::path &uuidFile = "/sys/class/dmi/id/product_uuid",
                         const std::filesystem::path &netRoot = platform::kSysClassNet);

//! The folder listing of the downloads (platform/FolderFiles.h).
using platform::ListDirFiles;

//! Deletes every file at the top of the folder; failures are ignored.
void DeleteAllFiles(const std::filesystem::path &folder);

} // namespace shell::downloads
