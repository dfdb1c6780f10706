#include "platform/FirebirdScript.h"

#include "core/AtomicFile.h"

#include <array>
#include <string_view>

namespace platform {

std::string FirebirdBatText()
{
    static constexpr std::array<std::string_view, 10> kLines = {
        "@echo off",
        R"(if exist "%SystemRoot%\SysWOW64" path %path%;%windir%\SysNative;%SystemRoot%\SysWOW64;%~dp0)",
        "bcdedit >nul",
        R"(if "%errorlevel%" NEQ "0" (goto UACPrompt) else (goto UACAdmin))",
        ":UACPrompt",
        R"(%1 start "" mshta vbscript:createobject("shell.application").shellexecute("""%~0""","::",,"runas",1)(window.close)&exit)",
        "exit /B",
        ":UACAdmin",
        "net start FirebirdGuardianDefaultInstance",
        "exit",
    };
    std::string text;
    for (std::string_view line : kLines) {
        text.append(line);
        text.append("\r\n");
    }
    return text;
}

bool WriteFirebirdBat(const std::filesystem::path &programDir)
{
    const std::filesystem::path file = programDir / "firebird.BAT";
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        return false;
    core::WriteFileAtomically(file, FirebirdBatText());
    return true;
}

} // namespace platform
