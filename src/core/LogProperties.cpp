/*
 * Turns the text of a properties file into a LogSetup for InitLoggingWith, and produces such a
 * text for a chosen level. When reading, ConfigureLoggingFromProperties loads the bytes,
 * ParseLogProperties looks up lower-cased keys and TranslateLogPattern converts the layout. When
 * writing, WriteLogProperties picks the file by the program's name and replaces its contents with
 * LogPropertiesText, leaving the running log alone. No state is kept between calls.
 */
#include "core/LogProperties.h"

#include "core/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace core {

namespace {

std::string Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(std::tolower(c));
    });
    return text;
}

// Keys are lower-cased while values keep their case, so lookups must use lower-case names. The
// first '=' splits a line, a line without one is skipped, and of duplicate keys the last wins.
// Trim also drops the CR that getline leaves on a CR LF line.
std::map<std::string, std::string> ReadKeys(std::string_view text)
{
    std::map<std::string, std::string> keys;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == '!')
            continue;
        const std::size_t eq = trimmed.find('=');
        if (eq == std::string::npos)
            continue;
        keys[Lower(Trim(trimmed.substr(0, eq)))] = Trim(trimmed.substr(eq + 1));
    }
    return keys;
}

// "5M" reads as 5 with the unit "m" and gives 5 * 1024 * 1024 = 5242880. Blanks before the unit
// are accepted, a bare number counts bytes, and text without leading digits or with an unknown
// unit gives the fallback.
long ParseSize(const std::string &text, long fallback)
{
    if (text.empty())
        return fallback;
    long value = 0;
    std::size_t i = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Tested before another digit is added, so an endless run of digits ends in the fallback.
        if (value > 1024L * 1024 * 1024)
            return fallback;
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (i == 0)
        return fallback;
    const std::string unit = Lower(Trim(text.substr(i)));
    if (unit == "k" || unit == "kb")
        return value * 1024;
    if (unit == "m" || unit == "mb")
        return value * 1024 * 1024;
    if (unit.empty())
        return value;
    return fallback;
}

// A case-sensitive search for a part of the file name, so an extension after it makes no
// difference.
bool ProgramIs(const std::filesystem::path &executable, std::string_view name)
{
    // The Windows build was FrontTill.exe; here the program is FrontTill.
    return executable.filename().string().find(name) != std::string::npos;
}

// lowerName must already be lower case, because only the entry's own name is converted. A folder
// that cannot be opened reports through ec and yields no entries, so the answer is then empty.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path &dir,
                                                  std::string_view lowerName)
{
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file(ec) && Lower(entry.path().filename().string()) == lowerName)
            return entry.path();
    }
    return std::nullopt;
}

} // namespace

std::optional<std::filesystem::path> FindLogProperties(const std::filesystem::path &programDir)
{
    return FindInFolder(programDir, "logkit_touch.properties");
}

std::string TranslateLogPattern(std::string_view pattern)
{
    auto translateDate = [](std::string_view date) {
        std::string out;
        bool afterHour = false;
        std::size_t i = 0;
        while (i < date.size()) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(date[i])));
            // A run of one letter in either case is one field: "zzz" becomes a single "%q".
            std::size_t run = 1;
            while (i + run < date.size()
                   && std::tolower(static_cast<unsigned char>(date[i + run])) == c)
                ++run;
            if (c == 'y') {
                out += run >= 4 ? "%Y" : "%y";
            } else if (c == 'm') {
                // After an hour the letter means minutes: "hh:mm" gives "%H:%M", while "yyyy-mm"
                // gives "%Y-%m". Separators leave the flag set, and the minutes clear it, so a
                // later 'm' is a month again.
                out += afterHour ? "%M" : "%m";
                afterHour = false;
            } else if (c == 'd') {
                out += "%d";
            } else if (c == 'h') {
                out += "%H";
                afterHour = true;
            } else if (c == 'n') {
                out += "%M";
                afterHour = false;
            } else if (c == 's') {
                out += "%S";
            } else if (c == 'z') {
                out += "%q";
            } else {
                out.append(date.substr(i, run));
            }
            i += run;
        }
        return out;
    };

    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // log4cplus prints UTC for %d and local time for %D, hence the capital letter in both
        // replacements.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
            if (i + 2 < pattern.size() && pattern[i + 2] == '{') {
                const std::size_t close = pattern.find('}', i + 3);
                if (close != std::string_view::npos) {
                    out += "%D{" + translateDate(pattern.substr(i + 3, close - i - 3)) + "}";
                    // The loop's own increment then steps past the closing brace.
                    i = close;
                    continue;
                }
            }
            // Reached for a %d without braces or with an unclosed one; in the latter case the text
            // from the brace on is copied as it stands.
            out += "%D{%Y-%m-%d %H:%M:%S:%q}";
            ++i;
            continue;
        }
        out.push_back(pattern[i]);
    }
    return out;
}

std::optional<LogSetup> ParseLogProperties(std::string_view text,
                                           const std::filesystem::path &programDir)
{
    const auto keys = ReadKeys(text);
    const auto root = keys.find("logkit.rootlogger");
    if (root == keys.end())
        return std::nullopt;
    std::vector<std::string> parts;
    {
        std::istringstream in(root->second);
        for (std::string part; std::getline(in, part, ',');)
            parts.push_back(Trim(part));
    }
    // "debug, fileAppender" splits into a level and an appender name. Both are needed, and names
    // after the second are ignored.
    if (parts.size() < 2 || parts[1].empty())
        return std::nullopt;

    LogSetup setup;
    setup.level = ParseLogLevel(parts[0]).value_or(LogLevel::Info);
    // The name is lower-cased to match the keys as ReadKeys stores them.
    const std::string prefix = "logkit.appender." + Lower(parts[1]);
    auto value = [&](const std::string &key) -> std::string {
        const auto it = keys.find(prefix + "." + key);
        return it == keys.end() ? std::string() : it->second;
    };
    std::string file = value("file");
    if (file.empty())
        return std::nullopt;
    std::replace(file.begin(), file.end(), '\\', '/');
    // Anything but "false" counts as true, a missing key included.
    const bool appDir = Lower(value("appdir")) != "false";
    // relative_path drops a leading root, since joining an absolute path would discard programDir.
    // "/x/a.log" thus lands in programDir/x/a.log, and is used unchanged only when AppDir is
    // false.
    setup.file = appDir || std::filesystem::path(file).is_relative()
                     ? programDir / std::filesystem::path(file).relative_path()
                     : std::filesystem::path(file);
    setup.maxFileSize = ParseSize(value("maxfilesize"), setup.maxFileSize);
    const std::string backups = value("maxbackupindex");
    // At most five digits, so the largest value is 99999 and stoi can neither overflow nor throw.
    if (!backups.empty() && backups.size() < 6
        && std::all_of(
            backups.begin(), backups.end(), [](unsigned char c) { return std::isdigit(c); }))
        setup.maxBackups = std::stoi(backups);
    setup.append = Lower(value("append")) != "false";
    const std::string pattern = value("layout.pattern");
    if (!pattern.empty())
        setup.pattern = TranslateLogPattern(pattern);
    return setup;
}

bool ConfigureLoggingFromProperties(const std::filesystem::path &file,
                                    const std::filesystem::path &programDir)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    const auto setup = ParseLogProperties(text.str(), programDir);
    if (!setup)
        return false;
    // InitLoggingWith creates folders and can throw when that fails; the caller then gets false,
    // just as for a file that names no appender.
    try {
        InitLoggingWith(*setup);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// The result can be read back by ParseLogProperties: the appender name in the root line must match
// the one in the keys below it, and the date letters are those TranslateLogPattern knows.
std::string LogPropertiesText(std::string_view levelText, std::string_view logFileName)
{
    const bool debug = levelText == "Debug";
    std::string text;
    auto line = [&](std::string_view l) {
        text.append(l);
        text.append("\r\n");
    };
    line("logkit.debug=false");
    line(debug ? "logkit.rootLogger=debug, fileAppender" : "logkit.rootLogger=info, fileAppender");
    line("logkit.appender.fileAppender=TRollingFileAppender");
    line(debug ? "logkit.appender.fileAppender.MaxBackupIndex=60"
               : "logkit.appender.fileAppender.MaxBackupIndex=30");
    line("logkit.appender.fileAppender.MaxFileSize=5M");
    line("logkit.appender.fileAppender.File=Logs\\" + std::string(logFileName));
    line("logkit.appender.fileAppender.AppDir=true");
    line("logkit.appender.fileAppender.Append=true");
    line("logkit.appender.fileAppender.layout=TPatternLayout");
    line("logkit.appender.fileAppender.layout.Pattern=%d{yyyy-mm-dd hh:nn:ss:zzz} [%5p] %m%n");
    return text;
}

bool WriteLogProperties(const std::filesystem::path &programDir,
                        const std::filesystem::path &executable,
                        std::string_view levelText)
{
    std::optional<std::filesystem::path> file;
    std::string logName;
    // The second program is tried only while no file has been found, and logName is set together
    // with the file it belongs to.
    if (ProgramIs(executable, "GroveTill")) {
        file = FindInFolder(programDir, "logkit_fruit.properties");
        logName = "GroveTill.log";
    }
    if (!file && ProgramIs(executable, "FrontTill")) {
        file = FindInFolder(programDir, "logkit_touch.properties");
        logName = "FrontTill.log";
    }
    if (!file)
        return false;
    // Writes to the path as found, so the file keeps the letter case of its name.
    WriteFileAtomically(*file, LogPropertiesText(levelText, logName));
    return true;
}

} // namespace core
