/*
 * Routes log lines through log4cplus to one rolling file, with a single mutex-guarded state
 * holding the level, the file and whether set-up has run. InitLogging and InitLoggingWith replace
 * the root logger's appender and then fill that state. Log and LogToLogger check the state first,
 * pass the text through WithoutBoundValues and append outside the lock. Until set-up, and again
 * after ShutdownLogging, Log uses stderr for warnings and worse.
 */
#include "core/Logging.h"

#include <log4cplus/fileappender.h>
#include <log4cplus/helpers/property.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <mutex>

namespace core {

namespace {

constexpr long kRollSize = 5L * 1024 * 1024;
constexpr int kBackups = 30;
// Used from DEBUG upwards, so for TRACE as well.
constexpr int kBackupsAtDebug = 60;
// Writes "2026-12-15 09:30:01:123 [ INFO] text": local time, milliseconds after a colon.
constexpr const char *kPattern = "%D{%Y-%m-%d %H:%M:%S:%q} [%5p] %m%n";

struct LogState
{
    std::mutex mutex;
    bool initialised = false;
    LogLevel level = LogLevel::Info;
    std::filesystem::path file;
};

// Built on first use, so code that logs during static initialisation already finds a valid state.
LogState &State()
{
    static LogState state;
    return state;
}

// The two scales run in opposite directions: LogLevel grows with detail, log4cplus values grow
// with severity. Compare levels within one scale only. The final return covers a value outside the
// enumeration.
log4cplus::LogLevel ToLog4cplus(LogLevel level)
{
    switch (level) {
    case LogLevel::Fatal: return log4cplus::FATAL_LOG_LEVEL;
    case LogLevel::Error: return log4cplus::ERROR_LOG_LEVEL;
    case LogLevel::Warn: return log4cplus::WARN_LOG_LEVEL;
    case LogLevel::Info: return log4cplus::INFO_LOG_LEVEL;
    case LogLevel::Debug: return log4cplus::DEBUG_LOG_LEVEL;
    case LogLevel::Trace: return log4cplus::TRACE_LOG_LEVEL;
    }
    return log4cplus::INFO_LOG_LEVEL;
}

// Constructed once, however often set-up runs. It must come before the first use of a log4cplus
// logger, which is why the other functions reach the library only when initialised is set.
void EnsureLibraryInitialised()
{
    static log4cplus::Initializer initializer;
}

} // namespace

std::optional<LogLevel> ParseLogLevel(std::string_view name)
{
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front())))
        name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.remove_suffix(1);
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) {
        return static_cast<char>(std::toupper(c));
    });
    // Compares with LogLevelName, so the two stay in step. The whole name must match: " warn "
    // gives Warn, "warning" gives nothing.
    for (LogLevel level : {LogLevel::Fatal, LogLevel::Error, LogLevel::Warn, LogLevel::Info,
                           LogLevel::Debug, LogLevel::Trace}) {
        if (upper == LogLevelName(level))
            return level;
    }
    return std::nullopt;
}

const char *LogLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Fatal: return "FATAL";
    case LogLevel::Error: return "ERROR";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Info: return "INFO";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Trace: return "TRACE";
    }
    return "INFO";
}

void InitLogging(const std::filesystem::path &programDir, LogLevel level)
{
    EnsureLibraryInitialised();
    LogState &state = State();
    std::lock_guard lock(state.mutex);

    const std::filesystem::path file = programDir / "Logs" / "FrontTill.log";
    // Throws when the folder cannot be made, which happens before the old appenders are removed,
    // so the earlier log keeps running.
    std::filesystem::create_directories(file.parent_path());

    log4cplus::Logger root = log4cplus::Logger::getRoot();
    root.removeAllAppenders();
    const int backups = level >= LogLevel::Debug ? kBackupsAtDebug : kBackups;
    // The last two arguments turn on flushing after each line and the creation of missing folders.
    log4cplus::SharedAppenderPtr appender(
        new log4cplus::RollingFileAppender(file.string(), kRollSize, backups, true, true));
    appender->setName("FrontTill");
    appender->setLayout(std::make_unique<log4cplus::PatternLayout>(kPattern));
    root.addAppender(appender);
    root.setLogLevel(ToLog4cplus(level));

    state.level = level;
    state.file = file;
    state.initialised = true;
}

void InitLoggingWith(const LogSetup &setup)
{
    EnsureLibraryInitialised();
    LogState &state = State();
    std::lock_guard lock(state.mutex);

    // A bare file name has no folder to create.
    if (setup.file.has_parent_path())
        std::filesystem::create_directories(setup.file.parent_path());
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    root.removeAllAppenders();
    log4cplus::helpers::Properties props;
    props.setProperty("File", setup.file.string());
    // Small values are raised to a floor: 100 KB becomes 204800 bytes, and a backup count of 0
    // becomes 1.
    props.setProperty("MaxFileSize", std::to_string(std::max(setup.maxFileSize, 200L * 1024)));
    props.setProperty("MaxBackupIndex", std::to_string(std::max(setup.maxBackups, 1)));
    props.setProperty("Append", setup.append ? "true" : "false");
    props.setProperty("ImmediateFlush", "true");
    props.setProperty("CreateDirs", "true");
    log4cplus::SharedAppenderPtr appender(new log4cplus::RollingFileAppender(props));
    appender->setName("FrontTill");
    appender->setLayout(std::make_unique<log4cplus::PatternLayout>(setup.pattern));
    root.addAppender(appender);
    root.setLogLevel(ToLog4cplus(setup.level));

    state.level = setup.level;
    state.file = setup.file;
    state.initialised = true;
}

void LogToLogger(std::string_view loggerName, LogLevel level, std::string_view text)
{
    LogState &state = State();
    {
        std::lock_guard lock(state.mutex);
        // Unlike Log, a line sent before set-up is dropped whatever its level, with no output to
        // stderr.
        if (level > state.level || !state.initialised)
            return;
    }
    // forcedLog skips the logger's own level test, as the check above has already decided.
    log4cplus::Logger::getInstance(std::string(loggerName))
        .forcedLog(ToLog4cplus(level), WithoutBoundValues(text));
}

void SetLogLevel(LogLevel level)
{
    LogState &state = State();
    std::lock_guard lock(state.mutex);
    state.level = level;
    // Before set-up the level is only stored. It already filters what Log sends to stderr, and a
    // later InitLogging overwrites it.
    if (state.initialised)
        log4cplus::Logger::getRoot().setLogLevel(ToLog4cplus(level));
}

LogLevel CurrentLogLevel()
{
    LogState &state = State();
    std::lock_guard lock(state.mutex);
    return state.level;
}

void ShutdownLogging()
{
    LogState &state = State();
    std::lock_guard lock(state.mutex);
    // Makes a second call harmless. The level outlives the shutdown and goes on filtering the
    // stderr output.
    if (!state.initialised)
        return;
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    root.closeNestedAppenders();
    root.removeAllAppenders();
    state.initialised = false;
    state.file.clear();
}

std::filesystem::path LogFilePath()
{
    LogState &state = State();
    std::lock_guard lock(state.mutex);
    return state.file;
}

bool IsLogEnabled(LogLevel level)
{
    // Compares levels only and does not ask whether set-up has run. CurrentLogLevel takes the
    // mutex, which is not recursive, so this must not be called with it held.
    return level <= CurrentLogLevel();
}

// `"UPDATE t" with :id="5"` becomes `"UPDATE t" with (bound values not logged)`. Text without the
// marker comes back unchanged, and each further line holding one is treated the same way.
std::string WithoutBoundValues(std::string_view text)
{
    static constexpr std::string_view kValues = "\" with :";
    std::size_t at = text.find(kValues);
    if (at == std::string_view::npos)
        return std::string(text);
    std::string out;
    std::size_t from = 0;
    while (at != std::string_view::npos) {
        out.append(text.substr(from, at + 1 - from)); // up to the statement's closing quote
        out.append(" with (bound values not logged)");
        // the values run to the end of their line
        from = text.find('\n', at);
        // No line end follows, so the values reach the end of the text and nothing is left to
        // copy.
        if (from == std::string_view::npos)
            return out;
        // Searching on from the line end skips any marker inside the dropped values, and the line
        // end itself is kept by the next append.
        at = text.find(kValues, from);
    }
    out.append(text.substr(from));
    return out;
}

void Log(LogLevel level, std::string_view text)
{
    LogState &state = State();
    {
        std::lock_guard lock(state.mutex);
        if (level > state.level)
            return;
        if (!state.initialised) {
            // Written under the lock, so lines from several threads do not mix. Smaller levels are
            // more severe, so this lets Fatal, Error and Warn through.
            if (level <= LogLevel::Warn)
                std::cerr << '[' << LogLevelName(level) << "] " << WithoutBoundValues(text) << '\n';
            return;
        }
    }
    // log4cplus serialises appends itself; the lock above only guards our state.
    log4cplus::Logger::getRoot().forcedLog(ToLog4cplus(level), WithoutBoundValues(text));
}

} // namespace core
