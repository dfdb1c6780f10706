// The till's log: one root logger writing Logs/FrontTill.log beside the program,
// appended, rolled at 5 MB (30 backups, 60 at DEBUG), lines like
// "2026-12-15 09:30:01:123 [ INFO] text". Any library may call the level
// functions; before InitLogging runs, warnings and worse go to stderr and the
// rest is dropped. Never pass a secret (password, token, key, payment code).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace core {

enum class LogLevel { Fatal, Error, Warn, Info, Debug, Trace };

//! "FATAL", "ERROR", "WARN", "INFO", "DEBUG", "TRACE"; case-insensitive, blanks trimmed.
std::optional<LogLevel> ParseLogLevel(std::string_view name);
const char *LogLevelName(LogLevel level);

//! Points the root logger at <programDir>/Logs/FrontTill.log (the folder is
//! created). Calling it again replaces the earlier set-up.
void InitLogging(const std::filesystem::path &programDir, LogLevel level = LogLevel::Info);
//! Everything a properties file can say about the log.
struct LogSetup
{
    std::filesystem::path file;
    LogLevel level = LogLevel::Info;
    long maxFileSize = 5L * 1024 * 1024;
    int maxBackups = 30;
    bool append = true;
    //! A log4cplus pattern.
    std::string pattern = "%D{%Y-%m-%d %H:%M:%S:%q} [%5p] %m%n";
};
//! Points the root logger at setup.file (its folder is created) with the given rolling rules.
//! Calling it again replaces the earlier set-up.
void InitLoggingWith(const LogSetup &setup);
//! Writes one line through the named logger (created on first use; it shares the root's
//! appenders and level).
void LogToLogger(std::string_view loggerName, LogLevel level, std::string_view text);

//! Changes the level of the running log (the number of kept backups follows at the next start).
void SetLogLevel(LogLevel level);
LogLevel CurrentLogLevel();
//! Flushes and closes the log file; later calls fall back to stderr.
void ShutdownLogging();
//! The file InitLogging writes to, empty before it ran.
std::filesystem::path LogFilePath();

bool IsLogEnabled(LogLevel level);
//! Writes one line; the statement values of a database error in it are left out (see
//! WithoutBoundValues).
void Log(LogLevel level, std::string_view text);

//! The database library ends its error text with the statement and the values bound to it
//! (`while executing "UPDATE ..." with :order_printed_num="8800...", ...`): card numbers and
//! payment codes among them. The text with each such list of values replaced by a note; the
//! statement itself stays, so the log still tells what failed.
std::string WithoutBoundValues(std::string_view text);

inline void LogFatal(std::string_view text) { Log(LogLevel::Fatal, text); }
inline void LogError(std::string_view text) { Log(LogLevel::Error, text); }
inline void LogWarn(std::string_view text) { Log(LogLevel::Warn, text); }
inline void LogInfo(std::string_view text) { Log(LogLevel::Info, text); }
inline void LogDebug(std::string_view text) { Log(LogLevel::Debug, text); }
inline void LogTrace(std::string_view text) { Log(LogLevel::Trace, text); }

} // namespace core
