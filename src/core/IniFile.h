// An INI file held in memory: read once when the object is made, changed key by key, and
// written whole at once (through a temporary file renamed over the old one) when UpdateFile is
// called. Sections and keys keep the order they have in the file, comments and blank lines stay
// where they are; a changed key is rewritten in its own line, a new key goes after the last
// entry of its section and a new section at the end of the file. Names of sections and keys
// compare without regard to ASCII letter case, values are trimmed of blanks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace core {

class TIniFile
{
public:
    //! Reads the file; a missing or unreadable file reads as an empty one. With `permissions`,
    //! UpdateFile gives the written file exactly those (Database.ini: owner read and write).
    explicit TIniFile(std::filesystem::path file,
                      std::optional<std::filesystem::perms> permissions = std::nullopt);

    const std::filesystem::path &FileName() const { return m_file; }
    //! Whether the file was there when it was read.
    bool Existed() const { return m_existed; }

    bool SectionExists(const std::string &section) const;
    bool ValueExists(const std::string &section, const std::string &key) const;
    //! The section names in file order.
    std::vector<std::string> ReadSections() const;
    //! The key names of a section in file order; empty for a missing section.
    std::vector<std::string> ReadSection(const std::string &section) const;

    std::string ReadString(const std::string &section,
                           const std::string &key,
                           const std::string &defaultValue = {}) const;
    //! The value as a decimal integer; `defaultValue` when absent or not a whole number.
    int ReadInteger(const std::string &section, const std::string &key, int defaultValue) const;
    //! "0" is false, any other whole number true; `defaultValue` when absent or not a number.
    bool ReadBool(const std::string &section, const std::string &key, bool defaultValue) const;

    void WriteString(const std::string &section, const std::string &key, const std::string &value);
    void WriteInteger(const std::string &section, const std::string &key, int value);
    //! Written "1" or "0".
    void WriteBool(const std::string &section, const std::string &key, bool value);
    void DeleteKey(const std::string &section, const std::string &key);
    void EraseSection(const std::string &section);

    //! Whether anything differs from what was read or last written.
    bool Modified() const { return m_modified; }
    //! The whole file as UpdateFile writes it.
    std::string Text() const;
    //! Writes the whole file once when it was changed (nothing is written otherwise, so an
    //! unchanged file keeps its bytes and time, and a missing one is not made). EInOutError with
    //! the system's reason when it cannot be written; the old file is then untouched and the
    //! changes stay pending.
    void UpdateFile();

private:
    struct TLine
    {
        std::string Raw;   //!< the line as read or written, without its line end
        std::string Key;   //!< the key of an entry line, trimmed; empty for other lines
        std::string Value; //!< the value of an entry line, trimmed
        bool Entry = false;
    };
    struct TSection
    {
        std::string Name;
        std::string Header; //!< the "[name]" line as read; empty for the lines before any section
        std::vector<TLine> Lines;
    };

    TSection *FindSection(const std::string &section);
    const TSection *FindSection(const std::string &section) const;

    std::filesystem::path m_file;
    std::optional<std::filesystem::perms> m_permissions;
    std::vector<TSection> m_sections; //!< the first holds the lines before any section header
    bool m_bareLineEnds = false;      //!< lines end in "\n" alone rather than "\r\n"
    bool m_existed = false;
    bool m_modified = false;
};

} // namespace core
