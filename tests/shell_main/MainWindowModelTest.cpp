// The main window's model on a real embedded database: the tiles, their keys and card mode, the
// feature entries and their refusal, the sale screen's checks and opening with its progress, the
// storehouse choice with its remote-then-local save, the reconciliation tile and the exit tile.
#include "MainFixture.h"

namespace shell::maintest {
namespace {

using MainWindowModelTest = MainTest;

// Runs four combinations of card mode, key labels and screen size through fresh models, then reads
// the bottom panel of the last model built with and without a user.
TEST_F(MainWindowModelTest, TilesKeysAndCardModeFollowTheSettings)
{
    // Captions in tile order, which is key order 1 to 9 and then 0 for the exit tile. They are
    // compared as exact text, so the trailing blank in the seventh one counts.
    const char *captions[] = {"收银", "盘点", "对账/换班", "远程协助", "设置",
                              "留言", "改口令 ", "数据同步", "练习模式", "退出"};
    struct Case
    {
        bool cardMode;
        bool shortcut;
        TScreenClass screen;
        const char *picture1;
        int size;
    };
    // Card mode picks the picture name (SY or KCX). The BIG or SMALL prefix and a nonzero size
    // come only with the shortcut labels: 1920 wide gives BIGSY at 182 and 800 wide gives SMALLKCX
    // at 96, while 1366 without labels keeps plain KCX and size 0.
    const Case cases[] = {
        {false, false, {1024, 768}, "SY", 0},
        {false, true, {1920, 1080}, "BIGSY", 182},
        {true, true, {800, 600}, "SMALLKCX", 96},
        {true, false, {1366, 768}, "KCX", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.Width) + (c.cardMode ? " card" : ""));
        TMainWindowEnv env = Env();
        env.Options.CardMode = c.cardMode;
        env.Options.EnableShortcut = c.shortcut;
        env.Options.Screen = c.screen;
        TMainWindowModel &m = Model(std::move(env));
        m.WindowShow();
        ASSERT_EQ(m.Tiles().size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) {
            const TMainTile &tile = m.Tiles()[i];
            EXPECT_EQ(tile.KeyLabelVisible, c.shortcut);
            // Indexes 0, 1, 3 and 5 are keys 1, 2, 4 and 6, the four tiles that card mode renames.
            // They are left out here and checked by key below; the other six keep their captions
            // in both modes.
            const bool card = c.cardMode && (i == 0 || i == 1 || i == 3 || i == 5);
            if (!card) {
                EXPECT_EQ(tile.Caption, captions[i]);
            }
        }
        EXPECT_EQ(m.Tile("1").Picture, c.picture1);
        EXPECT_EQ(m.Tile("1").PictureSize, c.size);
        if (c.cardMode) {
            EXPECT_EQ(m.Tile("1").Caption, "卡查询");
            EXPECT_EQ(m.Tile("2").Caption, "卡初始化");
            EXPECT_EQ(m.Tile("4").Caption, "挂失换卡");
            EXPECT_EQ(m.Tile("6").Caption, "卡回收");
        }
        EXPECT_EQ(m.Tile("0").Key, "0");
    }

    // the bottom panel: nothing after the cashier label without a user
    EXPECT_EQ(model->BottomText(), "门店：七号店(测试)     收银员：");
    // The user is set after the window was shown, so the panel text has to be built from the
    // current session at each call.
    SetUser("张三");
    EXPECT_EQ(model->BottomText(), "门店：七号店(测试)     收银员：张三");
}

// Follows key presses through to the registered entries, then through the three ways a press is
// turned away: an unregistered entry, the offline state and the second page being shown.
TEST_F(MainWindowModelTest, KeysRunTheirTilesAndAnEntryNotBuiltIsRefusedByName)
{
    TMainWindowEnv env = Env();
    env.Options.CardMode = true;
    TMainWindowModel &m = Model(std::move(env));
    m.WindowShow();
    for (const char *name : {feature::kCardQuery, feature::kCardInit, feature::kCardReplace,
                             feature::kCardRecycle, feature::kSettings, feature::kChangePassword,
                             feature::kDataSync})
        Entry(name);
    SetUser("张三");
    // key 1 opens the card query in card mode; key 3 still runs the reconciliation (which
    // refuses a cashier without the sale right)
    m.PressKey("1");
    // Queued before key 3 is pressed, because the refusal comes up during the press. The
    // environment used here does not grant the sale right.
    prompt.ExpectMessage("当前用户没有[前台销售]权限， 请和管理员联系！");
    m.PressKey("3");
    m.PressKey("4");
    m.PressKey("5");
    m.PressKey("7");
    m.PressKey("8");
    // The list follows the order of the presses 1, 4, 5, 7, 8. Key 3 leaves no trace in it because
    // it was refused before any entry ran.
    EXPECT_EQ(calls, (std::vector<std::string>{"card query", "card replacement", "settings",
                                               "change password", "data-sync screen"}));
    // The settings entry has returned by now, so the setup flag must be down again.
    EXPECT_FALSE(m.InSetup);

    // an entry that nobody registered: its name and the refusal, in the message dialog
    calls.clear();
    // Drops the recording entries registered above, so that nothing below can add to the emptied
    // call list unless it is registered again.
    ClearFeatureEntries();
    prompt.ExpectMessage("lock screen接口尚未实现！");
    // The settings entry forwards to the lock screen, which has no entry, so the refusal must name
    // the lock screen and not the settings tile that was pressed.
    RegisterFeatureEntry(feature::kSettings, [](const FeatureCall &) {
        return RunFeatureEntry(feature::kLockScreen);
    });
    m.PressKey("5");
    // offline: the online-only tiles refuse
    context->IsOnline = false;
    // The data-sync entry was cleared above as well. Getting the offline text instead of the
    // not-implemented one shows that the online check comes before the entry is looked up.
    prompt.ExpectMessage("系统当前状态为[脱机]无法操作此功能，请稍候再试！");
    m.PressKey("8");
    // keys do nothing while the second page shows
    m.ShowFrame(kSaleFrameClass);
    // The till is still offline, so a press that got through would raise the refusal again, and no
    // message is queued for it.
    m.PressKey("8");
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(calls.empty());
}

TEST_F(MainWindowModelTest, ACardTileWhoseScreenTheTillLacksIsHiddenAndItsKeyDoesNothing)
{
    TMainWindowEnv env = Env();
    env.Options.CardMode = true;
    // Answers yes for two of the four card features only. The tiles of the other two, keys 2 and
    // 6, must be hidden, while tiles outside card mode's four are not affected by this answer.
    env.FeatureAvailable = [](const std::string &name) {
        return name == feature::kCardQuery || name == feature::kCardReplace;
    };
    TMainWindowModel &m = Model(std::move(env));
    m.WindowShow();
    for (const char *name : {feature::kCardQuery, feature::kCardReplace})
        Entry(name);
    SetUser("张三");
    EXPECT_TRUE(m.Tile("1").Visible);
    EXPECT_FALSE(m.Tile("2").Visible) << "card initialisation is not on this till";
    EXPECT_TRUE(m.Tile("4").Visible);
    EXPECT_FALSE(m.Tile("6").Visible);
    EXPECT_TRUE(m.Tile("5").Visible) << "the other tiles stay";
    // The hidden tiles' keys are pressed before key 4, so a list holding just the card replacement
    // shows that they ran nothing and did not block the next key.
    m.PressKey("2");
    m.PressKey("6");
    m.PressKey("4");
    EXPECT_EQ(calls, std::vector<std::string>{"card replacement"});
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(MainWindowModelTest, TheSaleScreenOpensWithItsProgressAndShowsTheFrame)
{
    TMainWindowEnv env = Env();
    int screenPrepared = 0;
    // Runs in the middle of the opening, so the last progress step recorded at that moment tells
    // at which stage the model calls it.
    env.PrepareCustomerScreen = [&] {
        // the second screen is readied at its own step of the progress
        EXPECT_EQ(prompt.Texts(PromptKind::ProgressStep).back(), "正在准备辅屏");
        ++screenPrepared;
    };
    TMainWindowModel &m = Model(std::move(env));
    m.WindowShow();
    SetShift("20240301"); // 4 whole days back: allowed
    m.SaleTile();
    EXPECT_EQ(m.ActivePage(), kPosPage);
    EXPECT_EQ(m.HostedFrame(), &frame);
    EXPECT_EQ(m.ShowingSaleFrame(), &frame);
    EXPECT_FALSE(m.EnteringSaleScreen);
    // The number after setup is the storehouse the frame works with; the storehouse test below
    // sees 5 there after a new choice. Set-up comes before the refresh and the one-time init, and
    // entering is last.
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"setup 3", "refresh all", "init", "enter"}));
    std::vector<std::string> steps;
    for (const auto &r : prompt.Shown())
        if (r.kind == PromptKind::Progress || r.kind == PromptKind::ProgressStep)
            steps.push_back(r.detail + " " + r.text);
    ASSERT_FALSE(steps.empty());
    // A progress step keeps its percentage as text in the detail field, so it is converted to
    // compare numbers.
    std::vector<int> percents;
    for (const auto &r : prompt.Shown())
        if (r.kind == PromptKind::ProgressStep)
            percents.push_back(std::atoi(r.detail.c_str()));
    EXPECT_EQ(percents, (std::vector<int>{10, 20, 50, 60, 75, 80, 90, 100}));
    // These texts pair one to one with the percentages above: 10, 20 and 50 share the entering
    // text, 60 is the groups, 75 the coupons, 80 the goods, and 90 and 100 the second screen.
    EXPECT_EQ(prompt.Texts(PromptKind::ProgressStep),
              (std::vector<std::string>{"正在进入收银界面", "正在进入收银界面", "正在进入收银界面",
                                        "正在准备分组信息", "正在准备券数据", "正在准备商品资料",
                                        "正在准备辅屏", "正在准备辅屏"}));
    const std::string log = LogText();
    EXPECT_NE(log.find("程序进入收银模式"), std::string::npos);
    EXPECT_LT(log.find("开始缓存商品数据"), log.find("完成缓存商品数据"));

    // a second opening enters the frame again without its one-time set-up
    frame.calls.clear();
    m.LeaveFrame(kTilePage);
    EXPECT_EQ(m.ActivePage(), kTilePage);
    // Opens the same sale frame in loss-report mode. Compared with the first opening, init is gone
    // from the calls and a loss report call follows enter.
    m.ReturnTile();
    EXPECT_EQ(frame.calls,
              (std::vector<std::string>{"setup 3", "refresh all", "enter", "loss report"}));
    EXPECT_EQ(screenPrepared, 1) << "only the first preparation readies the second screen";
    // The return tile leaves loss report on and practice off in the shared session.
    EXPECT_TRUE(context->Session().LossReport);
    EXPECT_FALSE(context->Session().Practice);
}

// In PLU mode the sale tile runs the label-scale download instead of the sale screen; success
// shows only when the download answers that every scale was sent (it shows its own text else).
TEST_F(MainWindowModelTest, ThePluModeTileShowsSuccessOnlyWhenEveryScaleWasSent)
{
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        // Declared inside the loop, so each answer starts its count at zero.
        int runs = 0;
        RegisterFeatureEntry(feature::kPluDownload, [answer, &runs](const FeatureCall &) {
            ++runs;
            return answer;
        });
        TMainWindowEnv env = Env();
        env.Options.PluMode = true;
        if (answer == 1)
            prompt.ExpectMessage("条码下发成功！");
        // For answer 0 no message is queued: the tile must add no success text of its own.
        Model(std::move(env)).SaleTile();
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_TRUE(frame.calls.empty());
    }
    // The registered entry refers to runs, a local of the finished loop, so it must not stay
    // registered where a later call could reach it.
    ClearFeatureEntries();
}

TEST_F(MainWindowModelTest, TheSaleScreenRefusesAnOldShiftOrAMissingMachineAndStaysEntering)
{
    TMainWindowModel &m = Model();
    m.WindowShow();
    // 2024 is a leap year, so February 29 to March 5 is five days. With the four days accepted by
    // the opening test, this pins the limit: four pass, five are refused.
    SetShift("20240229"); // 5 whole days back
    prompt.ExpectMessage("您的营业班次周期太长，请先交班！");
    m.SaleTile();
    // A refused opening leaves the entering flag set although the tile page is still showing.
    // Leaving to the tile page is what clears it, even with no frame shown.
    EXPECT_TRUE(m.EnteringSaleScreen);
    EXPECT_EQ(m.ActivePage(), kTilePage);
    EXPECT_TRUE(frame.calls.empty());
    m.LeaveFrame(kTilePage);
    EXPECT_FALSE(m.EnteringSaleScreen);

    // A current shift gets past the shift check, so the next refusal can come from the missing
    // machine.
    SetShift("20240305");
    Exec("DELETE FROM pos_machine");
    prompt.ExpectMessage("尚未初始化POS机, 请在【直连模式】下初始化！");
    m.SaleTile();
    EXPECT_TRUE(m.EnteringSaleScreen);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(frame.calls.empty());
}

// Each case points the machine at a storehouse that cannot be used and expects the same path:
// message, choice, remote save, local save, then the frame set up with the new storehouse.
TEST_F(MainWindowModelTest, AnUnusableStorehouseIsChosenAgainAndSavedRemotelyThenLocally)
{
    struct Case
    {
        const char *name;
        bool active;
        bool deleted;
        bool exists;
    };
    const Case cases[] = {
        {"inactive", false, false, true},
        {"deleted", true, true, true},
        {"missing", true, false, false},
    };
    AddStorehouse(5, true, false);
    // Raised before use, so the cases get storehouses 11, 12 and 13, clear of the usable 5 and of
    // 30 further down.
    int n = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // The missing case adds no row, so its machine refers to storehouse 13, which does not
        // exist; its two flags are not read.
        if (c.exists)
            AddStorehouse(n, c.active, c.deleted);
        AddMachine(n);
        remoteSaves.clear();
        calls.clear();
        frame.calls.clear();
        // The entry's answer is the storehouse chosen. The entry is given the current one, which
        // is why the recorded call ends in n.
        Entry(feature::kStorehouseChoice, 5);
        TMainWindowModel &m = Model();
        prompt.ExpectMessage("当前设置的扣减仓库不存在，请重新设置");
        EXPECT_TRUE(m.OpenSaleScreen());
        EXPECT_EQ(calls, std::vector<std::string>{"storehouse choice " + std::to_string(n)});
        EXPECT_EQ(remoteSaves, std::vector<int>{5});
        EXPECT_EQ(StoredStorehouse(), 5);
        // The frame must get the newly chosen 5, not the n that the machine held when the opening
        // began.
        EXPECT_EQ(frame.calls.front(), "setup 5");
    }

    // a failed remote save keeps the old storehouse, locally too
    AddStorehouse(30, false, false);
    AddMachine(30);
    // The choice entry from the last case is still registered and answers 5, so the remote save is
    // reached and is the step that fails. The local record may change only after the remote one
    // has, hence 30 stays stored.
    remoteFails = true;
    prompt.ExpectMessage("当前设置的扣减仓库不存在，请重新设置");
    prompt.ExpectMessage("远程修改仓库失败");
    EXPECT_FALSE(Model().OpenSaleScreen());
    EXPECT_EQ(StoredStorehouse(), 30);

    // the choice cancelled: nothing saved
    remoteFails = false;
    remoteSaves.clear();
    // An answer of 0 means that nothing was chosen. The machine still holds the unusable 30 from
    // the failed save, so the same message comes first again.
    Entry(feature::kStorehouseChoice, 0);
    prompt.ExpectMessage("当前设置的扣减仓库不存在，请重新设置");
    EXPECT_FALSE(Model().OpenSaleScreen());
    EXPECT_TRUE(remoteSaves.empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(MainWindowModelTest, ReconciliationEndsTheProgramOnceTheShiftIsClosed)
{
    struct Case
    {
        const char *name;
        // What the shift close entry answers: 1 for a closed shift, 0 for one left open.
        int closeAnswer;
        bool user;
        std::vector<std::string> calls;
        bool exits;
    };
    // A closed shift ends the program whoever is logged in: the close has told the cashier
    // that the next start logs in to the new business day.
    const std::vector<std::string> ended = {"shift close", "close database", "idle off", "release recognition",
                                            "close window"};
    const std::vector<Case> cases = {
        {"not closed", 0, true, {"shift close"}, false},
        {"closed", 1, true, ended, true},
        {"closed, nobody logged in", 1, false, ended, true},
    };
    // Lives outside the loop because each environment's privilege callback writes to it by
    // reference, and it is read after the last case.
    std::vector<std::string> asked;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        process.exits.clear();
        Entry(feature::kShiftClose, c.closeAnswer);
        // Removes the user of the previous case; without this the third case would not run with
        // nobody logged in.
        context->SetActiveAppUser(nullptr);
        if (c.user)
            SetUser("张三");
        TMainWindowEnv env = Env();
        env.HasPrivilege = [&asked](const std::string &resource, const std::string &action) {
            asked.push_back(resource + "/" + action);
            return true;
        };
        Model(std::move(env)).ReconciliationTile();
        EXPECT_EQ(calls, c.calls);
        // The braces with 0 make a list of one exit with code 0, while the empty braces mean that
        // the program did not end.
        EXPECT_EQ(process.exits, c.exits ? std::vector<int>{0} : std::vector<int>{});
    }
    EXPECT_EQ(asked.front(), "前台销售/查询");

    // without the right, or in PLU mode, nothing runs
    calls.clear();
    // The shift close entry from the last case is still registered, so if either refusal below let
    // the tile go on, its call would show up in the list.
    prompt.ExpectMessage("当前用户没有[前台销售]权限， 请和管理员联系！");
    Model().ReconciliationTile();
    TMainWindowEnv plu = Env();
    plu.Options.PluMode = true;
    // Grants the right, so that the refusal can only come from PLU mode.
    plu.HasPrivilege = [](const std::string &, const std::string &) { return true; };
    prompt.ExpectMessage("条码使用模式下，无法使用此功能！");
    Model(std::move(plu)).ReconciliationTile();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(MainWindowModelTest, TheExitTileClearsTheRunningMarkAndEndsWithCodeZero)
{
    context->LoadConfiguration();
    context->MarkRunning();
    // Confirms that the running mark is set, so the check after the exit shows a real change.
    EXPECT_FALSE(context->WasClosedNormally());
    TMainWindowEnv env = Env();
    env.CloseExitDevices = [this] { calls.push_back("close devices"); };
    TMainWindowModel &m = Model(std::move(env));
    m.PressKey("0");
    EXPECT_TRUE(context->WasClosedNormally());
    // Devices close after the idle timer is off and before recognition is released. Unlike the
    // ending after a shift close, no database close is recorded here.
    EXPECT_EQ(calls, (std::vector<std::string>{"idle off", "close devices", "release recognition",
                                               "close window"}));
    EXPECT_EQ(process.exits, std::vector<int>{0});
    const std::string log = LogText();
    EXPECT_LT(log.find("关闭定时器"), log.find("窗体关闭"));
    EXPECT_LT(log.find("窗体关闭"), log.find("用户退出系统"));
}

// The stock check's opening for a document: the machine checks of the sale screen, the
// recognition and palm-payment starts, practice and loss-report off, the frame set up and
// loading the document with its check kind before it shows; no machine stops before the frame.
TEST_F(MainWindowModelTest, TheSaleScreenOpensForAStockCheckDocument)
{
    TMainWindowEnv env = Env();
    env.StartRecognition = [this] { calls.push_back("recognition"); };
    env.StartPalmPayment = [this] { calls.push_back("palm"); };
    TMainWindowModel &m = Model(std::move(env));
    m.WindowShow();
    // Both flags are raised first, so finding them down afterwards shows that the opening resets
    // them.
    context->Session().Practice = true;
    context->Session().LossReport = true;
    auto order = std::make_unique<model::TCheckOrder>();
    order->CheckOrderFid = "PD-0001";
    // The model takes over the order; only its number and the check kind can be followed from
    // here, through the frame's load call.
    ASSERT_TRUE(m.OpenSaleScreenForOrder(std::move(order), "批量逐个盘点"));
    EXPECT_EQ(calls, (std::vector<std::string>{"recognition", "palm"}));
    // The document loads after set-up and before the refresh, so the frame already holds it when
    // it is first filled and shown.
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"setup 3", "load PD-0001 批量逐个盘点", "refresh all",
                                                     "init", "enter"}));
    EXPECT_FALSE(context->Session().Practice);
    EXPECT_FALSE(context->Session().LossReport);
    EXPECT_EQ(m.ShowingSaleFrame(), &frame);
    std::vector<int> percents;
    for (const auto &r : prompt.Shown())
        if (r.kind == PromptKind::ProgressStep)
            percents.push_back(std::atoi(r.detail.c_str()));
    // A shorter run than the sale tile's eight steps.
    EXPECT_EQ(percents, (std::vector<int>{20, 50, 80, 90}));

    m.LeaveFrame(kTilePage);
    frame.calls.clear();
    calls.clear();
    // With the machine row gone, the opening must stop at the machine check, before recognition,
    // palm payment or the frame is touched.
    Exec("DELETE FROM pos_machine");
    prompt.ExpectMessage("尚未初始化POS机, 请在【直连模式】下初始化！");
    EXPECT_FALSE(m.OpenSaleScreenForOrder(std::make_unique<model::TCheckOrder>(), "批量逐个盘点"));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_TRUE(calls.empty()) << "nothing starts before the machine is there";
    EXPECT_EQ(m.ActivePage(), kTilePage);
}

} // namespace
} // namespace shell::maintest
