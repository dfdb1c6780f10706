// The sale screen in real windows on a plain X server: Xvfb with a screen of 1366 x 768 (the
// size at which the screen was once seen wider than the screen) and the sale screen's size
// cases run against it through Qt's xcb platform. Skipped where Xvfb is not installed
// (scripts/setup.sh installs it).
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

namespace {

using testsupport::EnvironmentWith;
using testsupport::FindOnPath;
using testsupport::ReadText;
using testsupport::SpawnWithOutput;
using testsupport::XServer;

TEST(XvfbSmokeTest, TheSaleScreenFitsARealWindowOfA1366By768Screen)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs the package xvfb)";
    testsupport::TempDir dir;
    const XServer server(xvfb, "1366x768x24", (dir / "xvfb.log").string());
    ASSERT_FALSE(server.Display().empty()) << ReadText((dir / "xvfb.log").string());

    const std::string output = (dir / "sale-screen.out").string();
    const pid_t child = SpawnWithOutput({testsupport::InBuild(SALE_TEST_BIN), "--gtest_filter=SaleScreenSizeTest.*"},
                                        EnvironmentWith({"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.Display()}),
                                        output);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string text = ReadText(output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_NE(text.find("[  PASSED  ]"), std::string::npos) << text;
    EXPECT_EQ(text.find("[  PASSED  ] 0 tests"), std::string::npos) << "no case ran: " << text;
}

} // namespace
