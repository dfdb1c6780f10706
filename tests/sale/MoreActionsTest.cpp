// The more-actions panel and the help centre: the sequence's entries 13 to 32 on the twenty
// buttons, a button that closes the panel before its action runs, exit run while the panel
// shows, the seven rules of the back-office address and the schemes that may open; the help
// centre's labels, its QR picture beside the program and the password change; both on the
// real widgets, offscreen.
#include "UiTestApp.h"
#include "model/settings.h"
#include "sale/MoreActionsModel.h"
#include "sale/SaleActions.h"
#include "sale/views/MoreActionsViews.h"
#include "platform/SettingsFile.h"
#include "support/TempDir.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace sale {
namespace {

//! The sale actions run, each with whether the panel still showed.
struct RecordingRunner
{
    // Each entry is the action name plus "@open" or "@closed", the panel's state at the moment the
    // action ran.
    std::vector<std::string> Runs;
    // Not owned. While it is null every run is noted as "@closed", so a test that cares about the
    // order of closing and running sets it before pressing anything.
    const MoreActionsModel *Panel = nullptr;
    // The returned function keeps `this`, so the recorder must outlive the environment and must
    // not be moved.
    std::function<bool(const std::string &)> Runner()
    {
        return [this](const std::string &name) {
            const bool open = Panel && Panel->State() == MoreActionsModel::Result::Open;
            Runs.push_back(name + (open ? "@open" : "@closed"));
            return true;
        };
    }
};

// Takes the first `entries` sale actions in their own order, numbered from 1. There is no bounds
// check, so the number must not exceed the size of `SaleActions()`.
std::shared_ptr<const model::TActionSequenceArray> SequenceOf(int entries)
{
    auto sequence = std::make_shared<model::TActionSequenceArray>();
    for (int i = 0; i < entries; ++i) {
        model::TActionSequence *entry = sequence->Add();
        entry->ActionName = SaleActions()[static_cast<std::size_t>(i)].Name;
        entry->ActionOrder = i + 1;
    }
    return sequence;
}

// Holds `runner` by reference through its function. What is not set here keeps its default, and
// tests add the one or two members they need.
TMoreActionsEnv PanelEnv(RecordingRunner &runner, int entries)
{
    TMoreActionsEnv env;
    env.RunAction = runner.Runner();
    env.Sequence = [entries] { return SequenceOf(entries); };
    return env;
}

TEST(MoreActions, FifteenEntriesFillTheFirstThreeButtons)
{
    RecordingRunner runner;
    MoreActionsModel panel(PanelEnv(runner, 15));
    // The first twelve entries are not the panel's, so 15 entries leave three: button 0 takes the
    // action at index 12, button 2 the one at index 14.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel.Buttons()[static_cast<std::size_t>(i)].ActionName, SaleActions()[static_cast<std::size_t>(12 + i)].Name);
    for (int i = 3; i < kMoreActionButtons; ++i)
        EXPECT_TRUE(panel.Buttons()[static_cast<std::size_t>(i)].ActionName.empty()) << i;
    runner.Panel = &panel;
    // Index 3 is the first button without an action.
    panel.Click(3);
    EXPECT_EQ(panel.State(), MoreActionsModel::Result::Open) << "a button without an action does nothing";
    panel.Click(1);
    EXPECT_EQ(panel.State(), MoreActionsModel::Result::Closed);
    EXPECT_TRUE(runner.Runs.empty()) << "nothing runs while the panel closes";
    // Called twice to show that the chosen action is used up by the first call; one run is
    // expected below.
    panel.RunAfterClose();
    panel.RunAfterClose();
    EXPECT_EQ(runner.Runs, std::vector<std::string>{std::string(SaleActions()[13].Name) + "@closed"});
}

// The stored layouts and the settings screen's layout page name the panel's entries as the
// screen's keys are named: each function name binds its action and caption, an unknown name
// leaves its button empty.
TEST(MoreActions, EntriesNamedByTheirFunctionNamesBindTheirActions)
{
    auto sequence = std::make_shared<model::TActionSequenceArray>();
    // Twelve names come before the panel's first, 其他收支. The unknown name is 15th and so falls on
    // button 2, and the last entry shows that an action's own name binds as well as its function
    // name.
    for (const char *name : {"结算", "现金结算", "卡结算", "挂单", "整单取消", "会员卡", "商品查询", "交易查询",
                             "反结帐", "消费券", "销售员", "其他", "其他收支", "修改会员信息", "没有这个功能",
                             "actOpenDrawer"})
        sequence->Add()->ActionName = name;
    RecordingRunner runner;
    TMoreActionsEnv env = PanelEnv(runner, 0);
    // Replaces the empty sequence from `PanelEnv`; the capture shares ownership of the list.
    env.Sequence = [sequence] { return sequence; };
    MoreActionsModel panel(std::move(env));
    const struct
    {
        std::size_t Button;
        const char *Action;
        const char *Caption;
    } cases[] = {{0, "actOtherInout", "其他收支"},
                 {1, "actModifyCardInfo", "修改会员信息"},
                 {2, "", ""},
                 {3, "actOpenDrawer", "打开钱箱"}};
    for (const auto &c : cases) {
        EXPECT_EQ(panel.Buttons()[c.Button].ActionName, c.Action) << c.Button;
        EXPECT_EQ(panel.Buttons()[c.Button].Caption, c.Caption) << c.Button;
    }
}

TEST(MoreActions, TheFixedButtons)
{
    struct Case
    {
        // A pointer to the button's method lets one loop press all four.
        void (MoreActionsModel::*Press)();
        std::vector<std::string> Runs;
        int Minimised;
        // What `ShowMoreActions` returns: 1 after exit, 2 for the other three buttons.
        int Result;
    };
    // Lock runs its action once the panel has closed, exit while it is still open. Minimise goes
    // through its own callback, and close does neither.
    const Case cases[] = {
        {&MoreActionsModel::Lock, {"actLockScreen@closed"}, 0, 2},
        {&MoreActionsModel::Minimise, {}, 1, 2},
        {&MoreActionsModel::Exit, {"actExit@open"}, 0, 1},
        {&MoreActionsModel::Close, {}, 0, 2},
    };
    for (const Case &c : cases) {
        RecordingRunner runner;
        int minimised = 0;
        TMoreActionsEnv env = PanelEnv(runner, 0);
        env.Minimise = [&] { ++minimised; };
        const int result = ShowMoreActions(std::move(env), [&](MoreActionsModel &panel) {
            // Set before the press, because exit runs its action during the press itself.
            runner.Panel = &panel;
            (panel.*c.Press)();
        });
        EXPECT_EQ(runner.Runs, c.Runs);
        EXPECT_EQ(minimised, c.Minimised);
        EXPECT_EQ(result, c.Result);
    }
}

TEST(MoreActions, TheBackOfficeAddressFollowsTheSevenRulesInOrder)
{
    TBackOfficeWebRules rules;
    rules.Hosts = {"h1", "h2", "h3", "h4", "h5"};
    rules.Host1Url = "https://one/";
    rules.Host2Url = "https://two/";
    rules.Host34Url = "https://three-four/";
    rules.Host5Url = "https://five/";
    rules.UserCenterHome = "https://uc-home/";
    rules.DefaultUrl = "https://default/";
    rules.OwnAccountUrl = "https://own/";
    struct Case
    {
        const char *ip;
        bool ownAccount;
        bool newUserCenter;
        std::string userCenter;
        const char *address;
    };
    // Facts for later rules are left true on purpose, so each row shows which rule wins. For h1
    // the own-account flag is set and still loses to the host; for h3 it beats the address shared
    // by h3 and h4. The last three rows match no host and go from the user centre's address to its
    // home page to the default.
    const Case cases[] = {
        {"h1", true, true, "https://uc/", "https://one/"},
        {"h2", true, true, "https://uc/", "https://two/"},
        {"h3", true, true, "https://uc/", "https://own/"},
        {"h3", false, true, "https://uc/", "https://three-four/"},
        {"h4", false, true, "https://uc/", "https://three-four/"},
        {"h5", false, true, "https://uc/", "https://five/"},
        {"other", false, true, "https://uc/", "https://uc/"},
        {"other", false, true, "", "https://uc-home/"},
        {"other", false, false, "https://uc/", "https://default/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        TWebAddressFacts facts;
        facts.AllInPayIP = c.ip;
        facts.OwnAccountTenant = c.ownAccount;
        facts.NewUserCenter = c.newUserCenter;
        // Supplied as a function, and an empty answer falls back to `UserCenterHome`. It refers to
        // `c`, so it is valid for this pass of the loop.
        facts.UserCenterUrl = [&] { return c.userCenter; };
        EXPECT_EQ(ChooseBackOfficeAddress(rules, facts), c.address);
    }
    // hosts left empty never match an empty server address
    TWebAddressFacts none;
    EXPECT_EQ(ChooseBackOfficeAddress(TBackOfficeWebRules{}, none), "");
}

TEST(MoreActions, OnlyWebAddressesOpen)
{
    for (const std::string address : {"javascript:alert(1)", "file://share/x", "", "https://", "ftp://x/"}) {
        RecordingRunner runner;
        std::vector<std::string> opened;
        TMoreActionsEnv env = PanelEnv(runner, 0);
        // With no host, own account or user centre set, the rules end at the default address,
        // which makes it the one under test.
        env.Rules.DefaultUrl = address;
        env.OpenUrl = [&](const std::string &url) { opened.push_back(url); };
        ShowMoreActions(std::move(env), [](MoreActionsModel &panel) { panel.Web(); });
        EXPECT_TRUE(opened.empty()) << address;
    }
    RecordingRunner runner;
    std::vector<std::string> opened;
    TMoreActionsEnv env = PanelEnv(runner, 0);
    // The scheme is compared without regard to case, and the address is handed on exactly as
    // written.
    env.Rules.DefaultUrl = "HTTPS://back.office/x";
    env.OpenUrl = [&](const std::string &url) { opened.push_back(url); };
    // Passed by copy, not moved, because `env` is used again below.
    ShowMoreActions(env, [](MoreActionsModel &panel) { panel.Web(); });
    EXPECT_EQ(opened, std::vector<std::string>{"HTTPS://back.office/x"});

    // Hiding the button also disarms its action: `Web()` is called directly and still opens
    // nothing.
    env.HideWebButton = true;
    opened.clear();
    ShowMoreActions(env, [](MoreActionsModel &panel) {
        EXPECT_FALSE(panel.WebVisible());
        panel.Web();
    });
    EXPECT_TRUE(opened.empty());
}

TEST(MoreActions, TheSettingsFileHoldsTheWebRules)
{
    testsupport::TempDir dir;
    const platform::SettingsFile settings = platform::SettingsFile::InProgramDir(dir.Path());
    EXPECT_EQ(ReadBackOfficeWebRules(settings).DefaultUrl, "") << "shipped empty";
    settings.Write("BackOfficeWebHost3", "10.0.0.3");
    settings.Write("BackOfficeWebHost34Url", "https://three-four/");
    settings.Write("BackOfficeWebOwnAccountUrl", "https://own/");
    // Read again after the writes, as the rules are a plain copy of the settings at the time of
    // reading.
    const TBackOfficeWebRules rules = ReadBackOfficeWebRules(settings);
    // The keys count hosts from 1 and the array from 0, so BackOfficeWebHost3 lands at index 2.
    EXPECT_EQ(rules.Hosts[2], "10.0.0.3");
    EXPECT_EQ(rules.Host34Url, "https://three-four/");
    EXPECT_EQ(rules.OwnAccountUrl, "https://own/");
}

TEST(MoreActions, ThePanelWidgetClosesBeforeItsActionRuns)
{
    // Qt needs its application object before the first widget is created.
    uitest::EnsureApp();
    RecordingRunner runner;
    // Fourteen entries fill buttons 0 and 1 and leave button 2 empty.
    ShowMoreActions(PanelEnv(runner, 14), [&](MoreActionsModel &panel) {
        runner.Panel = &panel;
        // The form lives inside the callback and is gone by the time `ShowMoreActions` returns.
        TFrmTouchMoreAction form(panel, ui::DialogContext{});
        form.show();
        EXPECT_EQ(form.ActionButton(0)->text().toStdString(), SaleActions()[12].Caption);
        EXPECT_EQ(form.ActionButton(2)->text().toStdString(), "");
        // An empty button must leave the form open, or the next click would have nothing to close.
        QTest::mouseClick(form.ActionButton(2), Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        QTest::mouseClick(form.ActionButton(1), Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        // The click has closed the form but the action is still waiting. It runs after the
        // callback returns, which is why the run is checked outside.
        EXPECT_TRUE(runner.Runs.empty());
    });
    EXPECT_EQ(runner.Runs, std::vector<std::string>{std::string(SaleActions()[13].Name) + "@closed"});
}

// --- the help centre -------------------------------------------------------------------------

TUserHelpEnv HelpEnv(const std::filesystem::path &dir)
{
    // `HasCurrentUser` and `ChangePassword` stay at their defaults; the password test sets them
    // itself.
    TUserHelpEnv env;
    env.TenantName = "测试";
    env.BookCode = "1001";
    env.BranchName = "分店";
    env.BranchNum = 7;
    env.UserCode = "c1";
    env.MachineNumber = "3";
    env.MachineId = "00:11:22:33:44:55";
    env.Hotline = "400-800";
    env.Version = "1.2.3";
    env.ProgramDir = dir;
    return env;
}

// Returns void because `ASSERT_TRUE` needs that. A failed save ends this helper but not the test
// that called it.
void WritePicture(const std::filesystem::path &file, const char *format)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format));
}

TEST(UserHelp, TheLabelsTellWhoAndWhereTheTillIs)
{
    testsupport::TempDir dir;
    UserHelpModel help(HelpEnv(dir.Path()));
    // Tenant name and book code, then branch name and number, each pair joined by a dash.
    EXPECT_EQ(help.BookText(), "测试-1001 | 分店-7");
    EXPECT_EQ(help.UserCode(), "c1");
    EXPECT_EQ(help.MachineNumber(), "3");
    EXPECT_EQ(help.Hotline(), "400-800");
    EXPECT_EQ(help.VersionText(), "当前版本：1.2.3");
}

TEST(UserHelp, TheFirstQrPictureBesideTheProgramShows)
{
    uitest::EnsureApp();
    testsupport::TempDir dir;
    {
        UserHelpModel none(HelpEnv(dir.Path()));
        EXPECT_TRUE(none.QrPicture().empty());
        TFrmUserHelp form(none, ui::DialogContext{});
        EXPECT_TRUE(form.PictureFile().isEmpty()) << "the designed picture stays";
    }
    WritePicture(dir / "QrcodeUrl.jpg", "JPG");
    {
        UserHelpModel jpg(HelpEnv(dir.Path()));
        EXPECT_EQ(jpg.QrPicture(), dir / "QrcodeUrl.jpg");
        TFrmUserHelp form(jpg, ui::DialogContext{});
        EXPECT_EQ(form.PictureFile().toStdString(), (dir / "QrcodeUrl.jpg").string());
        EXPECT_FALSE(form.Picture()->pixmap().isNull());
    }
    // The JPG is still there, so this shows that the PNG is preferred when both exist.
    WritePicture(dir / "QrcodeUrl.png", "PNG");
    EXPECT_EQ(UserHelpModel(HelpEnv(dir.Path())).QrPicture(), dir / "QrcodeUrl.png");
}

TEST(UserHelp, ThePasswordChangeNeedsTheCurrentUser)
{
    uitest::EnsureApp();
    testsupport::TempDir dir;
    int changes = 0;
    TUserHelpEnv env = HelpEnv(dir.Path());
    env.ChangePassword = [&] { ++changes; };
    // Built before the user is set, so the request must be dropped without reaching the callback.
    UserHelpModel nobody(env);
    nobody.ChangePassword();
    EXPECT_EQ(changes, 0);
    env.HasCurrentUser = true;
    UserHelpModel help(env);
    TFrmUserHelp form(help, ui::DialogContext{});
    form.show();
    // Found by its object name, so renaming the label in the form breaks this test.
    auto *link = form.findChild<QLabel *>("lblPassword");
    ASSERT_TRUE(link);
    // The link is a label, not a button, so the click has to be picked up by the form's own
    // handling.
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form.findChild<QLabel *>("lblBook")->text().toStdString(), "测试-1001 | 分店-7");
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
} // namespace sale
