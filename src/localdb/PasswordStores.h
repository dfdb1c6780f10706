// The two places the database password is kept, enciphered: the "BookInfo"
// value (a settings value of the till user; the shell decides where it lives)
// and the key DataProject of section Configuration of Database.ini in the
// program's folder. Both files are written whole through a temporary file and
// readable by the till user only (mode 0600).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace localdb {

//! The "BookInfo" value; empty text when it is not there.
class IBookInfoStore
{
public:
    virtual ~IBookInfoStore() = default;
    virtual std::string ReadBookInfo() = 0;
    //! Failing to write is no error here: a read back then answers empty.
    virtual void WriteBookInfo(const std::string &value) = 0;
};

//! BookInfo kept as the whole content of one file.
class TBookInfoFile final : public IBookInfoStore
{
public:
    explicit TBookInfoFile(std::filesystem::path path);
    std::string ReadBookInfo() override;
    void WriteBookInfo(const std::string &value) override;
    const std::filesystem::path &Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

//! The database password of a store's text under the store key; nothing when it does not
//! decrypt (another key, a damaged store): such a text is no password, and passed on it would
//! break the connection string.
std::optional<std::string> DecipherDatabasePassword(const std::string &enciphered,
                                                    const std::string &storeKey);

//! The value of key in [section] of an INI file; empty when the file, section or key is missing.
std::string
ReadIniValue(const std::filesystem::path &file, const std::string &section, const std::string &key);
//! Sets key in [section], keeping every other line; creates the file (mode 0600) when missing.
//! Raises core::EWriteError when the file cannot be written.
void WriteIniValue(const std::filesystem::path &file,
                   const std::string &section,
                   const std::string &key,
                   const std::string &value);

//! Replaces the file's content at once (temporary file in the same folder, then renamed),
//! mode 0600. Raises core::EWriteError.
void WritePrivateFile(const std::filesystem::path &file, const std::string &content);

} // namespace localdb
