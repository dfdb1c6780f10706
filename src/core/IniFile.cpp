#include "core/IniFile.h"

#include "core/AtomicFile.h"
#include "core/Codec.h"

#include <charconv>
#include <cstddef>

namespace core {

namespace {

std::string Trimmed(const std::string &text)
{
    return std::string(TrimControl(text));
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

//! The section name of a "[name]" line.
bool SectionOf(const std::string &line, std::string &name)
{
    const std::string t = Trimmed(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    name = Trimmed(t.substr(1, t.size() - 2));
    return true;
}

bool KeyOf(const std::string &line, std::string &name, std::string &value)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    name = Trimmed(line.substr(0, eq));
    value = Trimmed(line.substr(eq + 1));
    return !name.empty();
}

} // namespace

TIniFile::TIniFile(std::filesystem::path file)
    : m_file(std::move(file))
{
    const std::optional<std::string> text = ReadWholeFile(m_file);
    if (!text)
        return;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        std::string line = text->substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_lines.push_back(std::move(line));
        start = end + 1;
    }
}

std::optional<std::string> TIniFile::Find(const std::string &section, const std::string &key) const
{
    std::string current;
    bool inSection = false;
    for (const std::string &line : m_lines) {
        if (SectionOf(line, current)) {
            inSection = SameNameNoCase(current, section);
            continue;
        }
        std::string name;
        std::string value;
        if (inSection && KeyOf(line, name, value) && SameNameNoCase(name, key))
            return value;
    }
    return std::nullopt;
}

std::string TIniFile::ReadString(const std::string &section,
                                 const std::string &key,
                                 const std::string &fallback) const
{
    return Find(section, key).value_or(fallback);
}

int TIniFile::ReadInteger(const std::string &section, const std::string &key, int fallback) const
{
    const std::optional<std::string> text = Find(section, key);
    if (!text || text->empty())
        return fallback;
    int value = 0;
    const char *first = text->data();
    const char *last = first + text->size();
    if (*first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last ? value : fallback;
}

bool TIniFile::ReadBool(const std::string &section, const std::string &key, bool fallback) const
{
    const std::optional<std::string> text = Find(section, key);
    if (!text)
        return fallback;
    constexpr int kNotNumber = -0x7fff'fff0;
    const int value = ReadInteger(section, key, kNotNumber);
    return value == kNotNumber ? fallback : value != 0;
}

void TIniFile::WriteString(const std::string &section,
                           const std::string &key,
                           const std::string &value)
{
    const std::string entry = key + "=" + value;
    std::string current;
    bool inSection = false;
    std::size_t sectionEnd = std::string::npos; // where a missing key goes
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (SectionOf(m_lines[i], current)) {
            if (inSection)
                break;
            inSection = SameNameNoCase(current, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        std::string name;
        std::string old;
        if (KeyOf(m_lines[i], name, old) && SameNameNoCase(name, key)) {
            m_lines[i] = entry;
            return;
        }
        if (!Trimmed(m_lines[i]).empty())
            sectionEnd = i + 1;
    }
    if (sectionEnd != std::string::npos) {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
    } else {
        m_lines.push_back("[" + section + "]");
        m_lines.push_back(entry);
    }
}

void TIniFile::WriteInteger(const std::string &section, const std::string &key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string &section, const std::string &key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::string TIniFile::Text() const
{
    std::string content;
    for (const std::string &line : m_lines)
        content += line + "\r\n";
    return content;
}

void TIniFile::Save(std::optional<std::filesystem::perms> permissions) const
{
    WriteFileAtomically(m_file, Text(), permissions);
}

} // namespace core
