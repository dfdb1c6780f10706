// The till program. Until the shell lands it announces itself, writes its
// first log line and ends.
#include "core/Exception.h"
#include "core/Logging.h"
#include "core/Version.h"
#include "platform/ProgramDir.h"

#include <exception>
#include <iostream>
#include <string>

int main()
{
    std::cout << core::kProductName << ' ' << core::kVersion << " (" << core::kProductTitle << ')'
              << std::endl;
    try {
        core::InitLogging(platform::ProgramDir());
        core::LogInfo(std::string(core::kProductName) + ' ' + core::kVersion + " 启动");
        core::ShutdownLogging();
    } catch (const std::exception &e) {
        // A log that cannot be opened must not stop the till.
        std::cerr << "log: " << e.what() << std::endl;
    }
    return 0;
}
