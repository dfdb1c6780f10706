// The settings self-check: every check's passed and failed lines against the tenant's server
// set, the alias pairs, the files read afresh and never written, and the dialog with its entry
// on the settings screen.
#include "SetupFixture.h"
#include "UiTestApp.h"
#include "core/AtomicFile.h"
#include "settings/selfcheck/ServiceDeskDialog.h"
#include "settings/views/TouchSetupDialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace settings::testing {
namespace {

namespace fs = std::filesystem;
using selfcheck::IsSameServerAddress;
using selfcheck::TServiceDeskEnvironment;
using selfcheck::TServiceDeskModel;

// Drives the self-check model and its dialog against a temporary program folder. The fixture
// writes a Config.xml and an AutoUpdateClient.ini that agree with the server set from Set(), so a
// test starts where the checks pass and then makes chosen values differ. The model gets the server
// set through a callback and finds the files through the folder path. Result lists are compared
// whole, blank separator lines included. The last suite turns to the settings screen and looks at
// the button that leads to the self-check.
constexpr const char *kSeven = "       ";

services::json::TSystemBookProxy Set()
{
    services::json::TSystemBookProxy set;
    // Must not be empty: a set without an id counts as a failed read, and no check is listed.
    set.bookProxyId = "77";
    set.bookProxyName = "华东一区";
    set.bookProxyRemoteServer = "biz.example.test";
    set.bookProxyPosPort = 18080;
    set.bookProxySynchRemoteServer = "sync.example.test";
    set.bookProxyCardRemoteServer = "card.example.test";
    set.bookProxyUpdateServer = "u.example.test";
    set.bookProxyUpdatePortStart = 8090;
    return set;
}

class ServiceDeskTest : public ::testing::Test
{
protected:
    ServiceDeskTest()
    {
        WriteOwn(
            "http://biz.example.test:30000/Bin", 18080, "sync.example.test", "card.example.test");
        // The capital U differs from the host in Set() on purpose: the update path is compared
        // without regard to case, unlike the synch server.
        core::WriteFileAtomically(dir / "AutoUpdateClient.ini",
                                  "[Channel]\r\nTargetURL=http://U.example.test:8090/Bin\r\n");
    }
    // Takes all four values on each call, so a test states the complete server section it wants
    // and inherits nothing from the constructor's.
    void WriteOwn(const std::string &target,
                  int payPort,
                  const std::string &synch,
                  const std::string &card)
    {
        config::TConfig config(dir / "Config.xml");
        config.ClientBizServer.TargetUrl = target;
        config.ClientBizServer.PayPort = payPort;
        config.ClientBizServer.SynchIP = synch;
        config.ClientBizServer.AllInPayIP = card;
        config.Save();
    }
    // Reads the aliases member at the moment of the call, so a test that needs pairs has to fill
    // it first.
    TServiceDeskEnvironment Environment(std::function<services::json::TSystemBookProxy()> set = Set)
    {
        TServiceDeskEnvironment env;
        // The callable is captured by value because the environment outlives this function's
        // parameter. Each read builds a new set, which the caller owns.
        env.ReadServerSet = [set] {
            return std::make_unique<services::json::TSystemBookProxy>(set());
        };
        env.ProgramDir = dir.Path();
        env.ServerAliases = aliases;
        return env;
    }
    testsupport::TempDir dir;
    selfcheck::TServerAliases aliases;
};

TEST_F(ServiceDeskTest, EveryCheckListsItsResultWithTheExpectedAndTheFoundValue)
{
    TServiceDeskModel model(Environment());
    EXPECT_EQ(model.Check(),
              (std::vector<std::string>{"归属服务器名称：华东一区",
                                        "",
                                        "【通过】校验服务器地址",
                                        "",
                                        "【通过】校验服务器支付端口",
                                        "",
                                        "【通过】校验同步服务器",
                                        "",
                                        "【通过】校验会员卡服务器",
                                        "",
                                        "【通过】自动更新路径",
                                        ""}))
        << "an update path that differs in case only passes";

    // Each value fails in its own way: an address with no alias pair, port 80 against 18080, a
    // synch server that differs in case only, and an empty card server.
    WriteOwn("http://10.0.0.5:30000/Bin", 80, "SYNC.example.test", "");
    // A missing file is no error for the check: the found value is listed as empty and the update
    // path fails.
    fs::remove(dir / "AutoUpdateClient.ini");
    // A failed check takes three lines and a blank one, with the expected value before the found
    // one. The first check also changes its title, from 校验服务器地址 when passed to 校验服务器端口 when
    // failed.
    const std::vector<std::string> failed = {
        "归属服务器名称：华东一区",
        "",
        "【不通过】校验服务器端口",
        std::string(kSeven) + "正确：http://biz.example.test:30000/Bin",
        std::string(kSeven) + "错误：http://10.0.0.5:30000/Bin",
        "",
        "【不通过】校验服务器支付端口",
        std::string(kSeven) + "正确：18080",
        std::string(kSeven) + "错误：80",
        "",
        "【不通过】校验同步服务器",
        std::string(kSeven) + "正确：sync.example.test",
        std::string(kSeven) + "错误：SYNC.example.test",
        "",
        "【不通过】校验会员卡服务器",
        std::string(kSeven) + "正确：card.example.test",
        std::string(kSeven) + "错误：",
        "",
        "【不通过】自动更新路径",
        std::string(kSeven) + "正确：http://u.example.test:8090/Bin",
        std::string(kSeven) + "错误：",
        "",
    };
    EXPECT_EQ(model.Check(), failed) << "the files are read afresh; twice shows one list";
    // The same model is asked again, so lines left over from the previous run would show up here.
    EXPECT_EQ(model.Check(), failed);
    EXPECT_FALSE(fs::exists(dir / "AutoUpdateClient.ini")) << "nothing is written";

    // An empty id and a null set are both treated as a failed read: one line replaces the whole
    // list, the server name included.
    TServiceDeskModel empty(Environment([] {
        auto set = Set();
        set.bookProxyId.clear();
        return set;
    }));
    EXPECT_EQ(empty.Check(), std::vector<std::string>{"读取云端系统配置失败！"});
    TServiceDeskEnvironment noSet = Environment();
    noSet.ReadServerSet = [] { return std::unique_ptr<services::json::TSystemBookProxy>(); };
    EXPECT_EQ(TServiceDeskModel(noSet).Check(), std::vector<std::string>{"读取云端系统配置失败！"});
}

TEST_F(ServiceDeskTest, AddressesOfOneServerPassOnlyThroughAnAliasPair)
{
    // The second pair differs only in case. It is needed for BIZ2 and biz2 to match, since plain
    // comparison of two addresses respects case.
    const selfcheck::TServerAliases pairs = {
        {"http://biz.example.test:30000/Bin", "http://10.0.0.5:30000/Bin"},
        {"http://BIZ2:30000/Bin", "http://biz2:30000/Bin"}};
    const struct
    {
        const char *a;
        const char *b;
        bool withPairs;
        bool withoutPairs;
    } cases[] = {
        {"http://x:30000/Bin", "http://x:30000/Bin", true, true},
        {"http://10.0.0.5:30000/Bin", "http://biz.example.test:30000/Bin", true, false},
        {"http://biz.example.test:30000/Bin", "http://10.0.0.5:30000/Bin", true, false},
        {"HTTP://10.0.0.5:30000/BIN", "http://biz.example.test:30000/Bin", true, false},
        {"http://X:30000/Bin", "http://x:30000/Bin", false, false},
        {"http://BIZ2:30000/Bin", "http://biz2:30000/Bin", true, false},
        {"http://10.0.0.6:30000/Bin", "http://biz.example.test:30000/Bin", false, false},
    };
    // Each row runs with the pairs and with none. Identical text passes either way; otherwise the
    // two addresses must be the two sides of one pair, in either order, and that lookup ignores
    // case.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(IsSameServerAddress(c.a, c.b, pairs), c.withPairs);
        EXPECT_EQ(IsSameServerAddress(c.a, c.b, {}), c.withoutPairs);
    }

    WriteOwn("http://10.0.0.5:30000/Bin", 18080, "sync.example.test", "card.example.test");
    aliases = pairs;
    // Index 2 is the first check's line, after the server name at 0 and the blank at 1.
    EXPECT_EQ(TServiceDeskModel(Environment()).Check().at(2), "【通过】校验服务器地址");
}

TEST_F(ServiceDeskTest, TheDialogChecksOnF2AndTheSettingsScreenOpensItOnlyWhenItCan)
{
    uitest::EnsureApp();
    // The bytes are taken before the dialog exists, so the comparison at the end covers opening,
    // checking and closing.
    const std::string config = core::ReadWholeFile(dir / "Config.xml").value_or("");
    selfcheck::TServiceDeskDialog dialog(Environment(), ui::DialogContext{});
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), QSize(470, 469));
    EXPECT_EQ(ui::S(dialog.windowTitle()), "系统检测");
    auto *repair = dialog.findChild<QPushButton *>("btnRepair");
    ASSERT_NE(repair, nullptr);
    EXPECT_FALSE(repair->isVisibleTo(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F2);
    QTest::keyClick(&dialog, Qt::Key_F2);
    const std::string shown = ui::S(dialog.Tips()->toPlainText());
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    // The next search begins at 1 and would find only a second list.
    EXPECT_EQ(shown.rfind("归属服务器名称：华东一区\n", 0), 0u);
    EXPECT_EQ(shown.find("归属服务器名称", 1), std::string::npos) << "one list";
    QTest::keyClick(&dialog, Qt::Key_F5);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_F12);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(core::ReadWholeFile(dir / "Config.xml").value_or(""), config);
}

// Opened from the settings window, the dialog lies over it down to its foot: the settings' own
// key row is under the dialog's, not a second row of keys below it.
TEST_F(ServiceDeskTest, TheDialogCoversTheKeyRowOfTheWindowItOpensOver)
{
    uitest::EnsureApp();
    QWidget settings;
    // Nothing hands this window to the dialog, so it has to be modal and on screen before the
    // dialog is made.
    settings.setWindowModality(Qt::ApplicationModal);
    settings.setGeometry(150, 50, 455, 495);
    settings.show();
    QApplication::processEvents();
    selfcheck::TServiceDeskDialog dialog(Environment(), ui::DialogContext{});
    dialog.show();
    QApplication::processEvents();
    // Leaving window frames aside, the window spans y 50 to 544 and the row y 494 to 543. The
    // dialog is 469 high, so with its top at 50 it would end at 518 and miss part of the row.
    const QRect keyRow(settings.frameGeometry().left(), settings.frameGeometry().bottom() - 50,
                       settings.frameGeometry().width(), 50);
    EXPECT_TRUE(dialog.frameGeometry().contains(keyRow))
        << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height();
    dialog.hide();
    settings.hide();
}

class ServiceDeskEntryTest : public SetupTest
{
};

TEST_F(ServiceDeskEntryTest, TheSettingsScreenShowsTheButtonOnlyWithTheSelfCheck)
{
    uitest::EnsureApp();
    {
        auto model = Open();
        TTouchSetupDialog dialog(*model, SaveEnvironment(), ui::DialogContext{});
        EXPECT_FALSE(dialog.Control("btnServiceDesk")->isVisibleTo(&dialog));
    }
    LoadRunning();
    // Open() builds its own environment, so the callback has to be added by hand here. That also
    // means loading the running configuration and calling Create() before the dialog is made.
    TTouchSetupEnvironment env = Environment();
    int opened = 0;
    env.ShowServiceDesk = [&opened] { ++opened; };
    TTouchSetupModel model(std::move(env));
    model.Create();
    TTouchSetupDialog dialog(model, SaveEnvironment(), ui::DialogContext{});
    auto *button = static_cast<QPushButton *>(dialog.Control("btnServiceDesk"));
    ASSERT_TRUE(button->isVisibleTo(&dialog));
    EXPECT_EQ(ui::S(button->text()), "系统设置检测");
    button->click();
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace settings::testing
