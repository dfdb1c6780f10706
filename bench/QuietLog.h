// A log context that drops every line, for benchmarks whose getters log on each load.
#pragma once

#include "services/context/HostContext.h"

namespace benchsupport {

class TQuietLog : public services::ILogContext
{
public:
    void LogFatal(std::string_view) override {}
    void LogError(std::string_view) override {}
    void LogWarn(std::string_view) override {}
    void LogInfo(std::string_view) override {}
    void LogDebug(std::string_view) override {}
    void LogTrace(std::string_view) override {}
    void LogSecond(std::string_view) override {}
};

} // namespace benchsupport
