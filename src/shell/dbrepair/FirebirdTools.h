// The database server's command-line tools as the check and repair use them: gfix validates,
// mends and brings a database online, gbak backs it up and restores it. They run as programs
// of their own (never inside the till), so that a tool that hangs is ended at its time-out
// without taking the till with it; the user and the password reach them only through their
// environment (ISC_USER, ISC_PASSWORD), never on a command line.
#pragma once

#include "platform/process/RunAndCapture.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace shell::dbrepair {

//! What one tool call gave: started, timed out, exit code and its whole output.
using TToolRun = platform::TCaptureResult;

class IFirebirdTools
{
public:
    virtual ~IFirebirdTools() = default;
    //! Both tools were found.
    virtual bool ToolsFound() const = 0;
    //! The full validation: every page, every record and index entry.
    virtual TToolRun Validate(const std::filesystem::path &database) = 0;
    //! The page-level check: the page inventory and the pages' own structure, without walking
    //! the records (a fraction of the full validation's time on a large file).
    virtual TToolRun QuickValidate(const std::filesystem::path &database) = 0;
    virtual TToolRun Backup(const std::filesystem::path &database,
                            const std::filesystem::path &backup) = 0;
    //! Restores into a new file (gbak refuses to replace one).
    virtual TToolRun Restore(const std::filesystem::path &backup,
                             const std::filesystem::path &database) = 0;
    virtual TToolRun Mend(const std::filesystem::path &database) = 0;
    virtual TToolRun Online(const std::filesystem::path &database) = 0;
};

//! TillSettings.ini keys of the tools' time-outs, in minutes.
inline constexpr const char *kValidateTimeoutKey = "DbValidateTimeoutMinutes";
inline constexpr const char *kBackupTimeoutKey = "DbBackupTimeoutMinutes";

struct TToolTimeouts
{
    //! Validation, mend and online.
    std::chrono::milliseconds Validate = std::chrono::minutes(10);
    //! Backup and restore.
    std::chrono::milliseconds Backup = std::chrono::minutes(30);
};

//! The time-outs of TillSettings.ini in the program folder; the defaults for missing or
//! unusable values.
TToolTimeouts ReadToolTimeouts(const std::filesystem::path &programDir);

//! Where a tool is: the PATH's (Debian's firebird3.0-utils) first, else "xiufu/" of the program
//! folder; nothing when neither has it as an executable file.
std::optional<std::filesystem::path> FindTool(const std::string &name,
                                              const std::filesystem::path &programDir);

class GbakGfixTools final : public IFirebirdTools
{
public:
    GbakGfixTools(const std::filesystem::path &programDir,
                  std::string password,
                  TToolTimeouts timeouts = {});

    bool ToolsFound() const override;
    TToolRun Validate(const std::filesystem::path &database) override;
    TToolRun QuickValidate(const std::filesystem::path &database) override;
    TToolRun Backup(const std::filesystem::path &database,
                    const std::filesystem::path &backup) override;
    TToolRun Restore(const std::filesystem::path &backup,
                     const std::filesystem::path &database) override;
    TToolRun Mend(const std::filesystem::path &database) override;
    TToolRun Online(const std::filesystem::path &database) override;

private:
    TToolRun Run(const std::optional<std::filesystem::path> &tool,
                 std::vector<std::string> args,
                 std::chrono::milliseconds timeout) const;

    std::filesystem::path m_programDir;
    std::string m_password;
    TToolTimeouts m_timeouts;
    std::optional<std::filesystem::path> m_gbak;
    std::optional<std::filesystem::path> m_gfix;
};

} // namespace shell::dbrepair
