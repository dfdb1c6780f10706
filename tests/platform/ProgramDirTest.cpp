#include "platform/ProgramDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ProgramDirTest, IsTheExecutablesFolderUnlessOverridden)
{
    ::unsetenv("FRONTTILL_HOME");
    EXPECT_EQ(platform::ProgramDir(), platform::ExecutablePath().parent_path());
    EXPECT_TRUE(platform::ProgramDir().is_absolute());

    ::setenv("FRONTTILL_HOME", "/tmp/till-home/../till-home", 1);
    EXPECT_EQ(platform::ProgramDir(), std::filesystem::path("/tmp/till-home"));
    ::unsetenv("FRONTTILL_HOME");
}

} // namespace
