#include "core/IniFile.h"

#include "core/AtomicFile.h"
#include "core/Codec.h"

#include <charconv>
#include <system_error>

namespace core {

namespace {

std::string Trimmed(std::string_view text)
{
    return std::string(TrimControl(text));
}

bool SameName(std::string_view a, std::string_view b)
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

//! The section name of a "[name]" line, or nothing.
std::optional<std::string> SectionHeaderOf(std::string_view line)
{
    const std::string t = Trimmed(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return std::nullopt;
    return Trimmed(std::string_view(t).substr(1, t.size() - 2));
}

bool IsComment(std::string_view line)
{
    const std::string t = Trimmed(line);
    return !t.empty() && (t.front() == ';' || t.front() == '#');
}

std::optional<int> WholeNumber(const std::string &text)
{
    const std::string t = Trimmed(text);
    int value = 0;
    const char *begin = t.data();
    const char *end = t.data() + t.size();
    if (!t.empty() && *begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (t.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

TIniFile::TIniFile(std::filesystem::path file, std::optional<std::filesystem::perms> permissions)
    : m_file(std::move(file))
    , m_permissions(permissions)
{
    m_sections.push_back(TSection{});
    const std::optional<std::string> content = ReadWholeFile(m_file);
    if (!content)
        return;
    m_existed = true;
    const std::string &text = *content;
    const std::size_t firstEnd = text.find('\n');
    if (firstEnd != std::string::npos && (firstEnd == 0 || text[firstEnd - 1] != '\r'))
        m_bareLineEnds = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        start = next;
        if (const std::optional<std::string> name = SectionHeaderOf(raw)) {
            m_sections.push_back(TSection{*name, raw, {}});
            continue;
        }
        TLine line{raw, {}, {}, false};
        const std::size_t eq = raw.find('=');
        if (eq != std::string::npos && !IsComment(raw) && m_sections.size() > 1) {
            line.Key = Trimmed(std::string_view(raw).substr(0, eq));
            line.Value = Trimmed(std::string_view(raw).substr(eq + 1));
            line.Entry = !line.Key.empty();
        }
        m_sections.back().Lines.push_back(std::move(line));
    }
}

TIniFile::TSection *TIniFile::FindSection(const std::string &section)
{
    for (std::size_t i = 1; i < m_sections.size(); ++i)
        if (SameName(m_sections[i].Name, section))
            return &m_sections[i];
    return nullptr;
}

const TIniFile::TSection *TIniFile::FindSection(const std::string &section) const
{
    return const_cast<TIniFile *>(this)->FindSection(section);
}

bool TIniFile::SectionExists(const std::string &section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const std::string &section, const std::string &key) const
{
    if (const TSection *s = FindSection(section))
        for (const TLine &line : s->Lines)
            if (line.Entry && SameName(line.Key, key))
                return true;
    return false;
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (std::size_t i = 1; i < m_sections.size(); ++i)
        names.push_back(m_sections[i].Name);
    return names;
}

std::vector<std::string> TIniFile::ReadSection(const std::string &section) const
{
    std::vector<std::string> keys;
    if (const TSection *s = FindSection(section))
        for (const TLine &line : s->Lines)
            if (line.Entry)
                keys.push_back(line.Key);
    return keys;
}

std::string TIniFile::ReadString(const std::string &section,
                                 const std::string &key,
                                 const std::string &defaultValue) const
{
    if (const TSection *s = FindSection(section))
        for (const TLine &line : s->Lines)
            if (line.Entry && SameName(line.Key, key))
                return line.Value;
    return defaultValue;
}

int TIniFile::ReadInteger(const std::string &section,
                          const std::string &key,
                          int defaultValue) const
{
    if (!ValueExists(section, key))
        return defaultValue;
    return WholeNumber(ReadString(section, key)).value_or(defaultValue);
}

bool TIniFile::ReadBool(const std::string &section, const std::string &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string &section,
                           const std::string &key,
                           const std::string &value)
{
    const std::string stored = Trimmed(value);
    TSection *s = FindSection(section);
    if (s == nullptr) {
        m_sections.push_back(TSection{section, "[" + section + "]", {}});
        s = &m_sections.back();
    }
    for (TLine &line : s->Lines) {
        if (!line.Entry || !SameName(line.Key, key))
            continue;
        if (line.Value == stored)
            return;
        line.Value = stored;
        line.Raw = line.Key + "=" + stored;
        m_modified = true;
        return;
    }
    // after the last line of the section that is not blank, so a blank line before the next
    // section stays where it is
    std::size_t at = s->Lines.size();
    while (at > 0 && Trimmed(s->Lines[at - 1].Raw).empty())
        --at;
    s->Lines.insert(s->Lines.begin() + static_cast<std::ptrdiff_t>(at),
                    TLine{key + "=" + stored, key, stored, true});
    m_modified = true;
}

void TIniFile::WriteInteger(const std::string &section, const std::string &key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string &section, const std::string &key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string &section, const std::string &key)
{
    TSection *s = FindSection(section);
    if (s == nullptr)
        return;
    for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it) {
        if (it->Entry && SameName(it->Key, key)) {
            s->Lines.erase(it);
            m_modified = true;
            return;
        }
    }
}

void TIniFile::EraseSection(const std::string &section)
{
    for (std::size_t i = 1; i < m_sections.size(); ++i) {
        if (SameName(m_sections[i].Name, section)) {
            m_sections.erase(m_sections.begin() + static_cast<std::ptrdiff_t>(i));
            m_modified = true;
            return;
        }
    }
}

std::string TIniFile::Text() const
{
    const char *lineEnd = m_bareLineEnds ? "\n" : "\r\n";
    std::string text;
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (i > 0)
            text += m_sections[i].Header + lineEnd;
        for (const TLine &line : m_sections[i].Lines)
            text += line.Raw + lineEnd;
    }
    return text;
}

void TIniFile::UpdateFile()
{
    if (!m_modified)
        return;
    WriteFileAtomically(m_file, Text(), m_permissions);
    m_modified = false;
    m_existed = true;
}

} // namespace core
