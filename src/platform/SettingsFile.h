// The till's own settings beside the program, in place of the Windows registry: one "Key=Value"
// line per setting (UTF-8). It holds the database password in its stored form ("BookInfo") and
// the till identity (book code, branch, installation id, signing key), so the file is readable by
// the till's user only and is replaced whole on every write.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform {

inline constexpr const char *kSettingsFileName = "TillSettings.ini";

class SettingsFile
{
public:
    explicit SettingsFile(std::filesystem::path file);

    //! The file in the given program folder.
    static SettingsFile InProgramDir(const std::filesystem::path &programDir);

    const std::filesystem::path &Path() const { return m_file; }
    //! The value as stored, nothing when the key or the file is missing (keys count case).
    std::optional<std::string> Read(const std::string &key) const;
    //! Sets one key and rewrites the file (mode 0600); EInOutError when it cannot be written.
    //! Keys and values are single lines; a line break in either raises EClientHint.
    void Write(const std::string &key, const std::string &value) const;
    //! Every key, for tools that list the settings.
    std::map<std::string, std::string> ReadAll() const;

private:
    std::filesystem::path m_file;
};

//! The stored database password (the "BookInfo" value); empty when missing. Reading creates
//! nothing.
std::string ReadBookInfo(const SettingsFile &settings);
void WriteBookInfo(const SettingsFile &settings, const std::string &value);

} // namespace platform
