#include "platform/SettingsFile.h"

#include "core/AtomicFile.h"
#include "core/Exception.h"

#include <sstream>

namespace platform {

namespace {

std::map<std::string, std::string> Parse(const std::string &text)
{
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        keys.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    return keys;
}

bool HasLineBreak(const std::string &text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

SettingsFile::SettingsFile(std::filesystem::path file)
    : m_file(std::move(file))
{}

SettingsFile SettingsFile::InProgramDir(const std::filesystem::path &programDir)
{
    return SettingsFile(programDir / kSettingsFileName);
}

std::map<std::string, std::string> SettingsFile::ReadAll() const
{
    const auto text = core::ReadWholeFile(m_file);
    return text ? Parse(*text) : std::map<std::string, std::string>{};
}

std::optional<std::string> SettingsFile::Read(const std::string &key) const
{
    const auto keys = ReadAll();
    const auto it = keys.find(key);
    if (it == keys.end())
        return std::nullopt;
    return it->second;
}

void SettingsFile::Write(const std::string &key, const std::string &value) const
{
    if (key.empty() || key.find('=') != std::string::npos || HasLineBreak(key)
        || HasLineBreak(value))
        throw core::EClientHint("设置项 " + key + " 的内容无效");
    auto keys = ReadAll();
    keys[key] = value;
    std::string text;
    for (const auto &[k, v] : keys)
        text += k + "=" + v + "\n";
    core::WriteFileAtomically(
        m_file, text, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::string ReadBookInfo(const SettingsFile &settings)
{
    return settings.Read("BookInfo").value_or(std::string());
}

void WriteBookInfo(const SettingsFile &settings, const std::string &value)
{
    settings.Write("BookInfo", value);
}

} // namespace platform
