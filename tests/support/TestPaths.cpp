#include "support/TestPaths.h"

namespace testsupport {

std::string InBuild(std::string_view relative)
{
    return std::string(TILL_BUILD_ROOT "/").append(relative);
}

std::string InSource(std::string_view relative)
{
    return std::string(TILL_SOURCE_ROOT "/").append(relative);
}

} // namespace testsupport
