#include "localdb/PasswordStores.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/IniFile.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace localdb {

namespace {

std::string ReadWholeFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string TrimText(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

std::optional<std::string> DecipherDatabasePassword(const std::string &enciphered,
                                                    const std::string &storeKey)
{
    std::optional<std::string> bytes;
    try {
        bytes = core::TryDecryptBytesWithHexKey(enciphered, storeKey);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!bytes)
        return std::nullopt;
    // the stores keep the text as the old stores did: blanks around it dropped
    std::string password;
    for (const char c : *bytes) {
        if (c == ' ')
            continue;
        // a database password is printable ASCII; anything else is a text of another key
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
            return std::nullopt;
        password.push_back(c);
    }
    if (password.empty())
        return std::nullopt;
    return password;
}

void WritePrivateFile(const std::filesystem::path &file, const std::string &content)
{
    const std::filesystem::path temp = file.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw core::EWriteError("Cannot create file " + temp.string());
    ::fchmod(fd, 0600); // an older temporary file may have kept another mode
    std::size_t done = 0;
    bool ok = true;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw core::EWriteError("Cannot write file " + file.string());
    }
}

TBookInfoFile::TBookInfoFile(std::filesystem::path path)
    : m_path(std::move(path))
{}

std::string TBookInfoFile::ReadBookInfo()
{
    return TrimText(ReadWholeFile(m_path));
}

void TBookInfoFile::WriteBookInfo(const std::string &value)
{
    try {
        WritePrivateFile(m_path, value);
    } catch (const core::Exception &) {
        // as the registry write it stands for: nothing is written, the read back tells
    }
}

std::string
ReadIniValue(const std::filesystem::path &file, const std::string &section, const std::string &key)
{
    return core::TIniFile(file).ReadString(section, key);
}

void WriteIniValue(const std::filesystem::path &file,
                   const std::string &section,
                   const std::string &key,
                   const std::string &value)
{
    core::TIniFile ini(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ini.WriteString(section, key, value);
    try {
        ini.UpdateFile();
    } catch (const core::EInOutError &e) {
        throw core::EWriteError(e.Text());
    }
}

} // namespace localdb
