// The sale screen in real windows on a plain X server: Xvfb with a screen of 1366 x 768 (the
// size at which the screen was once seen wider than the screen) and the sale screen's size
// cases run against it through Qt's xcb platform. Skipped where Xvfb is not installed
// (scripts/setup.sh installs it).
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XvfbSmokeTest, TheSaleScreenFitsARealWindowOfA1366By768Screen)
{
    testsupport::TempDir dir;
    const testsupport::TXServerChild child = testsupport::RunOnXServer(
        testsupport::InBuild(SALE_TEST_BIN), "1366x768x24", dir.Path().string(), "SaleScreenSizeTest.*");
    if (!child.HasXvfb)
        GTEST_SKIP() << testsupport::kNoXvfb;
    // the server started, and the sale screen's cases ran on it
    ASSERT_TRUE(child.Ran) << child.Output;
    const std::string &text = child.Output;
    EXPECT_TRUE(child.Passed) << text;
    EXPECT_NE(text.find("[  PASSED  ]"), std::string::npos) << text;
    EXPECT_EQ(text.find("[  PASSED  ] 0 tests"), std::string::npos) << "no case ran: " << text;
}

} // namespace
