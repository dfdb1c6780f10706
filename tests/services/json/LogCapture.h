// A test fixture that sends the log to a folder of its own and reads it back,
// for the readers that warn about a bad record and read on.
#pragma once

#include "core/Logging.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace services::json::testing {

class LogCapture : public ::testing::Test
{
protected:
    LogCapture() { core::InitLogging(logDir.Path(), core::LogLevel::Info); }
    ~LogCapture() override { core::ShutdownLogging(); }

    std::string LogText() const
    {
        std::ifstream in(core::LogFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::size_t CountWarnings(const std::string &log)
    {
        std::size_t warnings = 0;
        for (std::size_t pos = log.find("[ WARN]"); pos != std::string::npos; pos = log.find("[ WARN]", pos + 1))
            ++warnings;
        return warnings;
    }

    testsupport::TempDir logDir;
};

} // namespace services::json::testing
