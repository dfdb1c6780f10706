// INI files of the program folder (FBRepair.ini, Database.ini): sections and keys kept in file
// order with every other line as it was; a key is written in place, or appended to its
// section (a missing section is appended to the file). Section and key names match without
// regard to ASCII letter case. Booleans are "1"/"0". The whole file is written at once through
// the atomic write, so a crash leaves the old or the new file, never a half-written one. A
// missing file reads empty.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace core {

class TIniFile
{
public:
    //! Reads the file; a missing or unreadable file gives an empty one.
    explicit TIniFile(std::filesystem::path file);

    const std::filesystem::path &FileName() const { return m_file; }

    //! The value (blanks and control characters around it dropped), or nothing.
    std::optional<std::string> Find(const std::string &section, const std::string &key) const;
    std::string ReadString(const std::string &section,
                           const std::string &key,
                           const std::string &fallback) const;
    //! A decimal integer; the fallback when the key is missing or holds no whole number.
    int ReadInteger(const std::string &section, const std::string &key, int fallback) const;
    //! "0" reads false, any other number true; the fallback when missing or not a number.
    bool ReadBool(const std::string &section, const std::string &key, bool fallback) const;

    void WriteString(const std::string &section, const std::string &key, const std::string &value);
    void WriteInteger(const std::string &section, const std::string &key, int value);
    void WriteBool(const std::string &section, const std::string &key, bool value);

    //! The content as it would be written: every line ended with CR LF.
    std::string Text() const;
    //! Writes the whole file; with `permissions` the new file gets exactly those. Raises
    //! core::EInOutError with the system's reason (the old file is then untouched).
    void Save(std::optional<std::filesystem::perms> permissions = std::nullopt) const;

private:
    std::filesystem::path m_file;
    std::vector<std::string> m_lines;
};

} // namespace core
