// A small key/value file beside the program (TundraConfig.xml, GBK): the application context
// keeps the running mark "RUNNING" there. Pairs keep the order and the repeats the file held;
// look-ups take the first match. Saving replaces the file whole, so a failed write never loses
// what was there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace config {

class TDefaultValueConfig
{
public:
    //! <programDir>/<fileName> ("DefaultValueConfig.xml" when empty); an existing file is
    //! loaded, a missing one is written at once with no pairs (a write error reaches the caller).
    TDefaultValueConfig(const std::filesystem::path &programDir, std::string_view fileName);

    const std::filesystem::path &FileName() const { return m_fileName; }

    //! The value of the first pair whose key is exactly `key`; empty when there is none.
    std::string GetValue(std::string_view key) const;
    //! Changes the first pair of that key, or appends one; only memory changes.
    void SetValue(std::string_view key, std::string_view value);
    void Save() const;

    //! Appends the pairs of the file; a file that cannot be read or parsed adds nothing.
    void LoadFromFile(const std::filesystem::path &file);
    //! Appends the pairs of a GBK document; raises on a malformed one.
    void LoadFromBytes(std::string_view gbkBytes);
    void SaveToFile(const std::filesystem::path &file) const;
    std::string SaveToBytes() const;

    const std::vector<std::pair<std::string, std::string>> &Pairs() const { return m_pairs; }

private:
    std::filesystem::path m_fileName;
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

} // namespace config
