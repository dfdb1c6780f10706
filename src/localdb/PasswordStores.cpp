#include "localdb/PasswordStores.h"

#include "core/Codec.h"
#include "core/Exception.h"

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

bool SameNameNoCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

//! The section name of a "[name]" line, or nothing.
bool SectionOf(const std::string &line, std::string &name)
{
    const std::string t = TrimText(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    name = TrimText(t.substr(1, t.size() - 2));
    return true;
}

bool KeyOf(const std::string &line, std::string &name, std::string &value)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    name = TrimText(line.substr(0, eq));
    value = TrimText(line.substr(eq + 1));
    return true;
}

} // namespace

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
    std::string current;
    bool inSection = false;
    for (const std::string &line : Lines(ReadWholeFile(file))) {
        if (SectionOf(line, current)) {
            inSection = SameNameNoCase(current, section);
            continue;
        }
        std::string name;
        std::string value;
        if (inSection && KeyOf(line, name, value) && SameNameNoCase(name, key))
            return value;
    }
    return {};
}

void WriteIniValue(const std::filesystem::path &file,
                   const std::string &section,
                   const std::string &key,
                   const std::string &value)
{
    std::vector<std::string> lines = Lines(ReadWholeFile(file));
    const std::string entry = key + "=" + value;
    std::string current;
    bool inSection = false;
    bool replaced = false;
    std::size_t sectionEnd = std::string::npos; // where a missing key goes
    for (std::size_t i = 0; i < lines.size() && !replaced; ++i) {
        if (SectionOf(lines[i], current)) {
            if (inSection)
                break;
            inSection = SameNameNoCase(current, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        std::string name;
        std::string old;
        if (!inSection)
            continue;
        if (KeyOf(lines[i], name, old) && SameNameNoCase(name, key)) {
            lines[i] = entry;
            replaced = true;
        } else if (!TrimText(lines[i]).empty()) {
            sectionEnd = i + 1;
        }
    }
    if (!replaced) {
        if (sectionEnd != std::string::npos) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
        } else {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        }
    }
    std::string content;
    for (const std::string &line : lines)
        content += line + "\r\n";
    WritePrivateFile(file, content);
}

} // namespace localdb
