// The log configuration file beside the program (logKit_touch.properties): our own reader of
// its "logkit." keys, which sets up the log the way the file says, and the writer that puts in
// the level the tenant's server set asks for (it applies from the next start).
#pragma once

#include "core/Logging.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace core {

inline constexpr const char *kLogPropertiesFile = "logKit_touch.properties";

//! The till's properties file in the program folder, found whatever the letter case of its name
//! ("logKit_touch.properties" or "logkit_touch.properties").
std::optional<std::filesystem::path> FindLogProperties(const std::filesystem::path &programDir);

//! The set-up a properties text describes; nothing when it names no file appender.
//! "logkit.appender.<name>.File" is relative to programDir when AppDir is true (backslashes
//! become folder separators).
std::optional<LogSetup> ParseLogProperties(std::string_view text,
                                           const std::filesystem::path &programDir);
//! A Delphi-style layout pattern ("%d{yyyy-mm-dd hh:nn:ss:zzz} [%5p] %m%n") as log4cplus
//! writes it.
std::string TranslateLogPattern(std::string_view pattern);
//! Reads the file and sets up the log; false (and the log left as it was) when the file is
//! missing, unreadable or names no appender.
bool ConfigureLoggingFromProperties(const std::filesystem::path &file,
                                    const std::filesystem::path &programDir);

//! The ten lines of the properties file for a level text ("Debug" alone selects debug level)
//! and a log file name, each ending in CR LF.
std::string LogPropertiesText(std::string_view levelText, std::string_view logFileName);
//! Rewrites the properties file beside the program for the level text: "logkit_fruit.properties"
//! for GroveTill, "logkit_touch.properties" for FrontTill (either spelling of "logKit" counts).
//! Writes nothing and answers false when the file for this program is not there.
bool WriteLogProperties(const std::filesystem::path &programDir,
                        const std::filesystem::path &executable,
                        std::string_view levelText);

} // namespace core
