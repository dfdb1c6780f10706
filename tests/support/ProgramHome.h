// FRONTTILL_HOME set to a folder while one lives (the program folder of the till's own code: its
// money journal, its logs), and what it was given back after.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

class TProgramHome
{
public:
    explicit TProgramHome(const std::filesystem::path &home)
    {
        if (const char *was = std::getenv("FRONTTILL_HOME"))
            m_was = was;
        ::setenv("FRONTTILL_HOME", home.c_str(), 1);
    }
    ~TProgramHome()
    {
        if (m_was)
            ::setenv("FRONTTILL_HOME", m_was->c_str(), 1);
        else
            ::unsetenv("FRONTTILL_HOME");
    }
    TProgramHome(const TProgramHome &) = delete;
    TProgramHome &operator=(const TProgramHome &) = delete;

private:
    std::optional<std::string> m_was;
};

} // namespace testsupport
