// The sale screen's device and back-office actions on the model: barcode-scale mode with its
// right, the Bizerba printer following the mode (and its failure leaving the mode switched),
// the label-scale family chosen for the download from PosConfig.xml or Config.xml, the
// price-tag list behind its right and the member-card query behind its guards.
#include "SaleFixture.h"

#include "config/Config.h"
#include "config/PosConfig.h"

#include <gtest/gtest.h>

#include <optional>

namespace sale::testing {
namespace {

// Runs the sale model's actions against scripted prompts and checks what the model, the printer
// fake and the callbacks saw. A test sets the rights with LogIn, changes the settings, queues the
// prompts it expects and then calls the action, because the prompts are answered while the action
// runs. The constructor installs a focus callback that counts, so a test can also tell that a
// refused action gave the focus back to the input box. The helpers swap in new settings through
// the shared state and the model's environment, and AllAnswered at the end shows that no expected
// prompt was left over.
class ScaleActionsTest : public SaleTest
{
protected:
    ScaleActionsTest() { Model().FocusInputPort = [this] { ++focuses; }; }

    //! PosConfig.xml as the model reads it, changed by `change`.
    template <class F>
    void ChangePos(F change)
    {
        // Works on a copy and then swaps the pointer, so whoever still holds the old settings does
        // not see them change. Repeated calls build on each other, because the copy starts from
        // the settings in force.
        auto pos = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
        change(*pos);
        state.PosSettings = pos;
    }
    void UseRunningConfig(const std::string &first, const std::string &second)
    {
        // The callback below captures this shared pointer by value, so the configuration outlives
        // the helper and each call hands out the same object.
        auto running = std::make_shared<config::TConfig>(std::filesystem::path("Config.xml"));
        running->HandyTerminal.PluProvider = first;
        running->HandyTerminal.PluProvider2 = second;
        Model().Env().RunningConfig = [running] { return running; };
    }

    int focuses = 0;
};

TEST_F(ScaleActionsTest, BarcodeScaleModeNeedsTheRightAndTheSecondUseSwitchesBack)
{
    ChangePos([](config::TRetailPosConfig &pos) { pos.Printer.LabelWinName = "BIZERBA"; });
    // Without the right (and no authorisation) nothing changes.
    LogIn({});
    prompt.ExpectConfirm("当前用户没有[条码秤模式][查询]权限！");
    Model().ActLabelPrint();
    EXPECT_FALSE(Model().LabelPrintMode);
    EXPECT_TRUE(Model().View().LineGridEnabled);
    EXPECT_TRUE(labels.Switches.empty());

    LogIn({"条码秤模式"});
    prompt.ExpectMessage("系统已切换为条码秤模式！");
    Model().ActLabelPrint();
    EXPECT_TRUE(Model().LabelPrintMode);
    EXPECT_FALSE(Model().View().LineGridEnabled);
    EXPECT_EQ(Model().View().TipHtml, "已切换为条码秤模式");
    // The recorded flag is the mode being switched to: true for barcode-scale mode, false for
    // normal selling.
    EXPECT_EQ(labels.Switches, std::vector<bool>{true});

    // The second use switches back, without asking for the right.
    LogIn({});
    // Emptied first, so that the header check below can pass only if the action writes the text
    // again.
    Model().MutableView().HeaderText.clear();
    prompt.ExpectMessage("系统已切换为正常销售模式！");
    Model().ActLabelPrint();
    EXPECT_FALSE(Model().LabelPrintMode);
    EXPECT_TRUE(Model().View().LineGridEnabled);
    EXPECT_EQ(Model().View().TipHtml, "已切换为正常销售模式");
    // Searching backwards from position 0 can match only at the very start, so 0 means the header
    // begins with this prefix.
    EXPECT_EQ(Model().View().HeaderText.rfind("4020-", 0), 0u) << "the till header is rewritten";
    EXPECT_EQ(labels.Switches, (std::vector<bool>{true, false}));
    EXPECT_TRUE(prompt.AllAnswered());

    // Entering the screen leaves the mode and gives the grid back; the printer is not touched.
    LogIn({"条码秤模式"});
    prompt.ExpectMessage("系统已切换为条码秤模式！");
    Model().ActLabelPrint();
    Model().EnterFrame();
    EXPECT_FALSE(Model().LabelPrintMode);
    EXPECT_TRUE(Model().View().LineGridEnabled);
    // The three switches are on, off and on again. A reset by EnterFrame that also reached the
    // printer would make a fourth.
    EXPECT_EQ(labels.Switches.size(), 3u);
}

TEST_F(ScaleActionsTest, APrinterThatCannotSwitchIsShownAndTheModeStands)
{
    ChangePos([](config::TRetailPosConfig &pos) { pos.Printer.LabelWinName = "BIZERBA"; });
    LogIn({"条码秤模式"});
    // The same failure text has to turn up twice, in the box shown to the cashier and in the error
    // log, both times behind the same prefix.
    labels.SwitchFailure = "SetPaperType: 设备未连接";
    prompt.Expect(PromptKind::SystemBox, "条码打印机切换失败：SetPaperType: 设备未连接").WithCaption("提示");
    prompt.ExpectMessage("系统已切换为条码秤模式！");
    Model().ActLabelPrint();
    EXPECT_TRUE(Model().LabelPrintMode);
    EXPECT_EQ(log.Count("ERROR", "条码打印机切换失败：SetPaperType: 设备未连接"), 1);

    // On the way back the expectations are queued the other way round: the mode message first,
    // then the printer's failure.
    prompt.ExpectMessage("系统已切换为正常销售模式！");
    prompt.Expect(PromptKind::SystemBox, "条码打印机切换失败：SetPaperType: 设备未连接");
    Model().ActLabelPrint();
    EXPECT_FALSE(Model().LabelPrintMode);

    // Any other label printer is never switched.
    ChangePos([](config::TRetailPosConfig &pos) { pos.Printer.LabelWinName = "BIZERBA_2PRINT"; });
    prompt.ExpectMessage("系统已切换为条码秤模式！");
    Model().ActLabelPrint();
    // The count stays at the two failed attempts. The new printer name begins with the same
    // letters as the switched one, so a mere prefix match would show up here as a third.
    EXPECT_EQ(labels.Switches.size(), 2u);
    EXPECT_TRUE(prompt.AllAnswered());
}

// One row of the download table. An empty provider string means that source names no family, while
// a null choice or family has its own meaning, given below.
struct DownPluCase
{
    const char *name;
    const char *pos1;
    const char *pos2;
    const char *config1;
    const char *config2;
    //! The answer of the choice (asked only when both groups have a family); null cancels.
    const char *choice;
    //! The download asked for: family and group; null family: none.
    const char *family;
    // Zero-based: 0 goes with PluProvider and 1 with PluProvider2. It is not looked at when the
    // family is null.
    int group;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DownPluCase. Failures then show the row's name instead of the bytes of its pointers.
void PrintTo(const DownPluCase &c, std::ostream *os)
{
    *os << c.name;
}

// Only the parameter interface is added, because ScaleActionsTest already derives from the
// GoogleTest base class; TestWithParam would bring that base in a second time.
class DownPluTest : public ScaleActionsTest, public ::testing::WithParamInterface<DownPluCase>
{};

TEST_P(DownPluTest, DownloadsTheFamilyOfTheConfiguredOrChosenGroup)
{
    const DownPluCase &c = GetParam();
    ChangePos([&c](config::TRetailPosConfig &pos) {
        pos.PluConfig.PluProvider = c.pos1;
        pos.PluConfig.PluProvider2 = c.pos2;
    });
    UseRunningConfig(c.config1, c.config2);
    std::vector<std::pair<std::string, int>> asked;
    Model().Env().DownloadScalePlu = [&asked](const std::string &family, int group) {
        asked.emplace_back(family, group);
        return std::string("本次下发成功2台，失败0台");
    };
    // A group counts as configured when either file names a family for it, hence the joined
    // strings. In BothChooseSecond the first group comes from pos1 and the second from config2, so
    // the choice is asked although neither file has both.
    const bool both = std::string(c.pos1 + std::string(c.config1)).size() > 0
                      && std::string(c.pos2 + std::string(c.config2)).size() > 0;
    if (both) {
        auto &choose = prompt.Expect(PromptKind::ChooseText);
        if (c.choice)
            choose.Answer(c.choice);
        else
            choose.Cancel();
    }
    if (c.family)
        prompt.Expect(PromptKind::SystemBox, "本次下发成功2台，失败0台").WithCaption("提示");
    // A cancelled choice also has no family, but there both groups are configured, so the text
    // about a missing label scale must not appear.
    if (!both && !c.family)
        prompt.Expect(PromptKind::SystemBox, kNoLabelScaleText).WithCaption("提示");
    Model().ActDownPlu();

    // Left empty when the family is null, so the comparison also catches a download that should
    // not have been started.
    std::vector<std::pair<std::string, int>> expected;
    if (c.family)
        expected.emplace_back(c.family, c.group);
    EXPECT_EQ(asked, expected);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(focuses, 1) << "the focus goes back to the input box in every case";
}

// PosConfigWinsOverConfigXml fills the first group in both files with different families, and the
// one from pos1 is downloaded with group 0.
const DownPluCase kDownPluCases[] = {
    {"OnlySecondInPosConfig", "", "托利多", "", "", nullptr, "托利多", 1},
    {"OnlySecondInConfigXml", "", "", "", "大华TM-A", nullptr, "大华TM-A", 1},
    {"OnlyFirst", "顶尖", "", "", "", nullptr, "顶尖", 0},
    {"PosConfigWinsOverConfigXml", "顶尖", "", "托利多", "", nullptr, "顶尖", 0},
    {"BothChooseSecond", "托利多", "", "", "大华TM-A", "大华TM-A", "大华TM-A", 1},
    {"BothChooseFirst", "托利多", "大华TM-A", "", "", "托利多", "托利多", 0},
    {"BothCancelled", "托利多", "大华TM-A", "", "", nullptr, nullptr, 0},
    {"NoneConfigured", "", "", "", "", nullptr, nullptr, 0},
};

// The row name becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Providers, DownPluTest, ::testing::ValuesIn(kDownPluCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ScaleActionsTest, AnEmptyDownloadTextShowsNothing)
{
    ChangePos([](config::TRetailPosConfig &pos) { pos.PluConfig.PluProvider = "托利多"; });
    int downloads = 0;
    Model().Env().DownloadScalePlu = [&downloads](const std::string &, int) {
        ++downloads;
        return std::string();
    };
    // No prompt is queued, so the empty result text has to end the action silently, although the
    // download itself did run once.
    Model().ActDownPlu();
    EXPECT_EQ(downloads, 1);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(ScaleActionsTest, PriceTagsNeedTheRight)
{
    int opened = 0;
    Sale().EnableUserAuthorization = false;
    LogIn({});
    prompt.ExpectConfirm("当前用户没有[前台价签打印][查询]权限！");
    Model().ActPriceTag();
    EXPECT_EQ(opened, 0);

    LogIn({"前台价签打印"});
    Model().Env().ShowPriceTagForm = [&opened] { ++opened; };
    Model().ActPriceTag();
    EXPECT_EQ(opened, 1);
    // One return of the focus after the refusal and one after the form was opened.
    EXPECT_EQ(focuses, 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ScaleActionsTest, CardManagementOpensOnlyOnlineOutsidePracticeWithTheRight)
{
    // The right is held through the practice and offline steps and withdrawn only once the till is
    // online again, so the tip's text tells which guard stopped the action.
    int opened = 0;
    Model().Env().ShowPosCardQueryForm = [&opened] { ++opened; };
    LogIn({"会员卡管理"});
    state.Practice = true;
    prompt.Expect(PromptKind::Tip, "当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！");
    Model().ActCardMgt();
    state.Practice = false;
    state.Online = false;
    prompt.Expect(PromptKind::Tip, "系统当前状态为[脱机]无法操作此功能，请稍候再试！");
    Model().ActCardMgt();
    state.Online = true;
    LogIn({});
    prompt.Expect(PromptKind::Tip, "当前用户没有[会员卡管理][查询]权限！");
    Model().ActCardMgt();
    EXPECT_EQ(opened, 0);

    LogIn({"会员卡管理"});
    Model().ActCardMgt();
    EXPECT_EQ(opened, 1);
    // Three refusals and one opening, and the focus comes back after each.
    EXPECT_EQ(focuses, 4);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ScaleActionsTest, CardInitialisationOpensOnlyOnlineOutsidePracticeWithTheRight)
{
    int opened = 0;
    Model().Env().ShowCardInitForm = [&opened] { ++opened; };
    LogIn({"初始化卡"});
    state.Practice = true;
    prompt.Expect(PromptKind::Tip, "当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！");
    Model().ActInitCard();
    state.Practice = false;
    state.Online = false;
    prompt.Expect(PromptKind::Tip, "系统当前状态为[脱机]无法操作此功能，请稍候再试！");
    Model().ActInitCard();
    state.Online = true;
    LogIn({});
    prompt.Expect(PromptKind::Tip, "当前用户没有[初始化卡][查询]权限！");
    Model().ActInitCard();
    EXPECT_EQ(opened, 0);

    LogIn({"初始化卡"});
    Model().ActInitCard();
    EXPECT_EQ(opened, 1);
    // As with card management, the three refused calls return the focus just like the one that
    // opens the form.
    EXPECT_EQ(focuses, 4);
    EXPECT_TRUE(prompt.AllAnswered());
}

// No LogIn is made here, and being offline does not stop the action; practice mode is the guard
// under test.
TEST_F(ScaleActionsTest, UnpaidCardDebitsOpenOutsidePracticeEvenOffline)
{
    int opened = 0;
    state.Practice = true;
    prompt.Expect(PromptKind::Tip, "当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！");
    Model().Env().ShowCardUnpayForm = [&opened] { ++opened; };
    Model().ActCardUnPay();
    EXPECT_EQ(opened, 0);

    state.Practice = false;
    state.Online = false;
    Model().ActCardUnPay();
    EXPECT_EQ(opened, 1) << "the list reads the local orders too";

    // With no form connected the action must report that by message instead of calling the empty
    // callback. The till is still offline at this point.
    Model().Env().ShowCardUnpayForm = nullptr;
    prompt.ExpectMessage("ShowCardUnpayForm接口尚未实现！");
    Model().ActCardUnPay();
    EXPECT_EQ(focuses, 3);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace sale::testing
