// The small start-up pieces: version texts, the screen class, the splash's texts and picture.
#include "shell/ScreenClass.h"
#include "shell/SplashModel.h"
#include "shell/Versions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace shell {
namespace {

TEST(VersionsTest, CompareVersionAndTheSummary)
{
    struct Row
    {
        const char *a;
        const char *b;
        int expected;
    };
    for (const Row &row : {Row{"1.2.3", "1.2", 1},
                           Row{"1.10", "1.9", 1},
                           Row{"1.2", "1.2.0", -1},
                           Row{"", "1", -1},
                           Row{"1", "", 1},
                           Row{"2.0.1", "2.0.1", 0},
                           Row{"1.9", "1.10", -1}})
        EXPECT_EQ(CompareVersion(row.a, row.b), row.expected) << row.a << " vs " << row.b;

    testsupport::TempDir dir;
    // Companion files copied beside the till are Windows files: still "missing".
    std::ofstream(dir / "SyncTill.exe") << "MZ";
    EXPECT_EQ(GetVersionSummary("/opt/till/FrontTill", dir.Path()),
              std::string(GetExeVersion()) + ",9.9.9.9,9.9.9.9");
    EXPECT_EQ(GetClientVersion("/opt/till/RetailPos"), "8.8.8.8");
    EXPECT_EQ(GetClientVersion("/opt/till/other"), "9.9.9.9");
    EXPECT_EQ(GetFileVersion(dir / "SyncTill.exe"), "0.0.0.0");
}

TEST(ScreenClassTest, SizesMapToTheirLayoutClass)
{
    struct Row
    {
        int w, h, cw, ch;
    };
    for (const Row &row : {Row{800, 600, 800, 600},
                           Row{1024, 600, 1024, 600},
                           Row{1024, 768, 1024, 768},
                           Row{1360, 768, 1366, 768},
                           Row{1366, 768, 1366, 768},
                           Row{1280, 720, 1280, 720},
                           Row{1536, 864, 1536, 864},
                           Row{1280, 800, 1280, 800},
                           Row{1921, 1079, 1920, 1080},
                           Row{2560, 1440, 1024, 768}}) {
        EXPECT_EQ(ChooseScreenClass(row.w, row.h), (TScreenClass{row.cw, row.ch}))
            << row.w << "x" << row.h;
    }
}

TEST(SplashModelTest, PercentTextHotlineAndPicture)
{
    EXPECT_EQ(SplashPercentText(25, 100), "25 %");
    EXPECT_EQ(SplashPercentText(5, 100), "5  %");
    EXPECT_EQ(SplashPercentText(100, 100), "100%");
    // Halves go to the even neighbour.
    EXPECT_EQ(SplashPercentText(1, 8), "12 %");  // 12.5
    EXPECT_EQ(SplashPercentText(3, 8), "38 %");  // 37.5

    testsupport::TempDir dir;
    TSplashModel model(dir.Path());
    model.SetStatus("ignored", "400");
    EXPECT_FALSE(model.Shown());
    model.Show("启动中", 100, "400-000");
    EXPECT_EQ(model.PercentText(), "    ");
    EXPECT_EQ(model.HotlineLine(), "客服热线：400-000");
    EXPECT_FALSE(model.Picture());
    model.SetStatus("正在读取配置文件", "400-111");
    model.SetPosition(10);
    EXPECT_EQ(model.Status(), "正在读取配置文件");
    EXPECT_EQ(model.HotlineLine(), "客服热线：400-111");
    EXPECT_EQ(model.PercentText(), "10 %");

    std::filesystem::create_directories(dir / "LOGO");
    std::ofstream(dir / "LOGO" / "Splash.BMP") << "BM";
    EXPECT_FALSE(FindSplashPicture(dir.Path())) << "a BMP is not a splash picture";
    std::ofstream(dir / "LOGO" / "Splash.JPG") << "jpg";
    EXPECT_EQ(FindSplashPicture(dir.Path()), dir / "LOGO" / "Splash.JPG");
    std::ofstream(dir / "LOGO" / "Splash.PNG") << "png";
    EXPECT_EQ(FindSplashPicture(dir.Path()), dir / "LOGO" / "Splash.PNG");
}

} // namespace
} // namespace shell
