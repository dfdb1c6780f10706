/*
 * Turns a version text into a grade by testing thresholds from the newest down, so the first match
 * wins and anything below them gives 1.
 */
#include "platform/recognition/LibraryGrade.h"

#include "core/Version.h"

namespace platform::recognition {

int GradeWmAceKGLevel(const std::string &version)
{
    if (core::CompareVersion(version, "3.0.2.20") >= 0)
        return 4;
    if (core::CompareVersion(version, "3.0.2.10") >= 0)
        return 3;
    if (core::CompareVersion(version, "3.0.2.7") >= 0)
        return 2;
    return 1;
}

int GradeSnackDetectLevel(const std::string &version)
{
    if (core::CompareVersion(version, "2.0.0.10") >= 0)
        return 6;
    // The older grades compare the texts themselves, as the library's versions were once read.
    if (version >= "2.0.0.6")
        return 5;
    if (version >= "2.0.0.5")
        return 4;
    if (version >= "2.0.0.2")
        return 3;
    if (version >= "2.0.0.1")
        return 2;
    return 1;
}

std::string AiGradeLogLine(const std::string &version, int level)
{
    return "元芒Dll:" + version + ";version:" + std::to_string(level);
}

} // namespace platform::recognition
