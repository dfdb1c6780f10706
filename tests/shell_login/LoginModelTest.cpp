// The login dialog's model on a real embedded database: the business-day preselection and the
// close-time rule, the refusals in their order, the new and the current business day, the
// stock carry-over and branch-balance checks, the completion on the application context, the
// download and the install-path repair.
#include "LoginFixture.h"
#include "core/Exception.h"

namespace shell::logintest {
namespace {

TEST_F(LoginModelTest, ShowPreselectsTheBusinessDayAndAppliesTheCloseTimeRule)
{
    {
        SCOPED_TRACE("no shift up to today: only a new day");
        AddShift("20240306", 9, false); // after today: not the current day
        auto model = Shown();
        EXPECT_TRUE(model->NewDay.Checked);
        EXPECT_FALSE(model->ActiveDay.Checked);
        EXPECT_FALSE(model->ActiveDay.Enabled);
        EXPECT_FALSE(model->DayListEnabled);
        EXPECT_TRUE(model->Days.empty());
        EXPECT_EQ(model->NewDayCaption, "新的营业日(F1)");
        EXPECT_EQ(model->ActiveDayCaption, "当前营业日(F2)");
        EXPECT_EQ(model->VersionText, "20251111");
        EXPECT_EQ(context->Session().Memos().BranchCloseTimeText(), "0000");
        EXPECT_EQ(model->TakeFocusRequests(), std::vector<LoginFocus>{LoginFocus::User});
    }
    Exec("DELETE FROM shift_table");
    AddShift("20240304", 9, false, true);

    struct Case
    {
        bool closeTimeOn;
        const char *closeTime;
        const char *now;
        bool plu;
        bool forced;
        bool newDay;
    };
    const Case cases[] = {
        {true, "22:00", "2024-03-05 09:00:00", false, true, true},
        {true, "22:00", "2024-03-05 01:59:00", false, true, true},
        {true, "02:00", "2024-03-05 01:59:00", false, false, false},
        {true, "02:00", "2024-03-05 02:00:00", false, true, true},
        {true, "02:00", "2024-03-05 09:00:00", false, true, true},
        {true, "12:00", "2024-03-05 13:00:00", false, false, false},
        // PluMode preselects the current day even when the new one is forced
        {true, "22:00", "2024-03-05 09:00:00", true, true, false},
        // without the close-time rule an earlier day only preselects the new one
        {false, "22:00", "2024-03-05 09:00:00", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.closeTime) + " at " + c.now + (c.plu ? " plu" : ""));
        clock->Set(core::StrToDateTime(c.now));
        saleParam->EnableBranchCloseTime = c.closeTimeOn;
        pluMode = c.plu;
        Exec(std::string("UPDATE branch SET branch_close_time = '2000-01-01 ") + c.closeTime
             + ":00' WHERE branch_num = 7");
        auto model = Shown();
        ASSERT_EQ(model->Days.size(), 1u);
        EXPECT_EQ(model->Days[0].Text, "2024-03-04");
        EXPECT_EQ(model->SelectedDay, 0);
        EXPECT_EQ(model->NewDay.Checked, c.newDay);
        EXPECT_EQ(model->ActiveDay.Checked, !c.newDay);
        EXPECT_EQ(model->ActiveDay.Enabled, !c.forced);
        EXPECT_EQ(model->F2Enabled, !c.forced);
        EXPECT_EQ(model->ActiveLabelClickable, !c.forced);
        std::string hhmm = c.closeTime;
        hhmm.erase(2, 1);
        EXPECT_EQ(context->Session().Memos().BranchCloseTimeText(), c.closeTimeOn ? hhmm : "0000");
        // a forced new day keeps F2 and the label from switching back
        model->SelectActiveDay();
        model->ActiveLabelClicked();
        if (c.forced && !c.plu) {
            EXPECT_FALSE(model->ActiveDay.Checked);
        }
    }
}

TEST_F(LoginModelTest, RefusalsComeInTheirOrderWithTheirTexts)
{
    AddShift("20240305", 9, false);
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        const char *user;
        const char *password;
        PromptKind kind;
        std::string text;
        bool passwordCleared;
    };
    const std::string ok = "Abc";
    const Case cases[] = {
        {"install path", [&] { recordedPath = "/srv/old/"; }, "c1", "Abc", PromptKind::SystemBox,
         "数据库路径错误，请检查程序目录是否发生变更。\r\n原路径：/srv/old/", false},
        {"terminal not approved", [&] {
             Exec("UPDATE pos_machine SET pos_machine_enabled = 0");
             model::TBookResource r;
             r.BookCode = "1001";
             r.BookResourceName = "POS终端登录验证";
             r.BookResourceParam = "True";
             localdb::TBookResourceFBDao(Session(), "Firebird").Save(r);
             localdb::FinishAutoStatement(Session(), true);
         },
         "c1", "Abc", PromptKind::Message, "当前POS终端还未经总部确认，不允许登录系统！", false},
        {"unknown till", [&] { unknownTill = true; }, "c1", "Abc", PromptKind::Message,
         "系统找不到POS机, 请重新下载数据！", false},
        {"branch closed", [&] { Exec("UPDATE branch SET branch_status = 1 WHERE branch_num = 7"); },
         "c1", "Abc", PromptKind::Message, "门店[七号店]已闭店，不允许登录前台收银！", false},
        {"branch shut", [&] { Exec("UPDATE branch SET branch_actived = 0 WHERE branch_num = 7"); },
         "c1", "Abc", PromptKind::Message, "门店[七号店]已关店，不允许登录前台收银！", false},
        {"empty user", [] {}, "  ", "Abc", PromptKind::Message, "请输入用户帐户信息!", false},
        {"empty password", [] {}, "c1", " ", PromptKind::Message, "请输入用户密码!", false},
        {"wrong password", [] {}, "c1", "abc", PromptKind::Message,
         "用户登录失败：用户[1001][c1]登录失败，密码错误！注意用户密码大小写敏感 ", true},
        {"blanks reach the login unchanged", [] {}, " c1 ", "Abc ", PromptKind::Message,
         "用户登录失败：用户[1001][ c1 ]登录失败，用户编码为[ c1 ]的用户不存在！ ", true},
        {"not a front-till user", [] {}, "c2", "Abc", PromptKind::Message,
         "用户[c2]不允许登录前台收银！", true},
        {"cashier 2", [] {}, "c3", "Abc", PromptKind::Message, "收银员[c3]不允许登录前台收银！",
         true},
        {"business scope", [&] {
             tenants.Set(kLoginScopeCheckTenants, {"1001"});
             saleParam->ManagementCanSale = true;
         },
         "c1", "Abc", PromptKind::Message, "门店未设置经营范围不允许前台销售！", false},
        {"database rebuild", [&] {
             Exec("DELETE FROM shift_table");
             AddShift("20240302", 9, true, false, 8);
         },
         "c1", "Abc",
         PromptKind::Message, "程序不允许登录，请数据库重建！", false},
        {"item balance", [&] {
             tenants.Set(kLoginBalanceCheckTenants, {"1001"});
             balance = TLoginBranchBalance{12.345, -0.0002, 5, 0};
         },
         "c1", "Abc", PromptKind::Message, "当前门店校验商品记帐户余额[12.35]，不允许登陆！", false},
        {"both balances", [&] {
             tenants.Set(kLoginBalanceCheckTenants, {"1001"});
             balance = TLoginBranchBalance{-3, -1, -4.5, -2};
         },
         "c1", "Abc", PromptKind::Message,
         "当前门店校验商品记帐户余额[-3.00]，储值卡记帐户余额[-4.50]，不允许登陆！", false},
        {"card balance", [&] {
             tenants.Set(kLoginBalanceCheckTenants, {"1001"});
             balance = TLoginBranchBalance{1, 0, -4.5, -2};
         },
         "c1", "Abc", PromptKind::Message, "当前门店校验储值卡记帐户余额[-4.50]，不允许登陆！", false},
        {"carry-over on the current day", [&] {
             needStockCarry = true;
             lastCarryDay = "20240303";
         },
         "c1", "Abc", PromptKind::Message,
         "上一个营业日未完成结转,请先在手机app或管理后台库存结转模块完成结转,然后开启新班次!", false},
        {"carry-over done for today", [&] {
             needStockCarry = true;
             lastCarryDay = "20240304";
             Exec("DELETE FROM shift_table");
             AddShift("20240304", 9, false);
             clock->Set(core::StrToDateTime("2024-03-05 00:30:00"));
         },
         "c1", "Abc", PromptKind::Message, "该营业日已完成结转禁止登录，请登录新的营业日！", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        auto model = Shown();
        if (model->ActiveDay.Enabled)
            model->SelectActiveDay();
        model->TakeFocusRequests();
        prompt.Expect(c.kind, c.text);
        Attempt(*model, c.user, c.password);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(model->Result, LoginResult::None);
        EXPECT_EQ(model->UserText, c.user);
        EXPECT_EQ(model->PasswordText, c.passwordCleared ? "" : c.password);
        if (c.passwordCleared) {
            EXPECT_EQ(model->TakeFocusRequests(),
                      (std::vector<LoginFocus>{LoginFocus::SelectUser, LoginFocus::User}));
        }
        EXPECT_EQ(context->ActiveAppUser(), nullptr);
        // back to a till that lets everybody in
        recordedPath = kProgramDir;
        unknownTill = false;
        needStockCarry = false;
        lastCarryDay.clear();
        balance.reset();
        tenants.Set(kLoginScopeCheckTenants, {});
        tenants.Set(kLoginBalanceCheckTenants, {});
        saleParam->ManagementCanSale = false;
        clock->Set(core::StrToDateTime("2024-03-05 09:30:00"));
        Exec("UPDATE pos_machine SET pos_machine_enabled = 1");
        Exec("DELETE FROM book_resource");
        Exec("UPDATE branch SET branch_status = 0, branch_actived = -1 WHERE branch_num = 7");
        Exec("DELETE FROM shift_table");
        AddShift("20240305", 9, false);
    }
    EXPECT_EQ(LogText().find("Abc"), std::string::npos);
    EXPECT_NE(LogText().find("POS终端未经总部确认不允许登录系统!！"), std::string::npos);

    // another branch's rows of the last seven days are shown, and the login goes on
    AddShift("20240302", 9, true, false, 8);
    auto model = Shown();
    prompt.ExpectMessage("门店数据有异常，请交班上传后重建数据库！");
    Attempt(*model, "c1", "Abc");
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(model->Result, LoginResult::Ok);
}

TEST_F(LoginModelTest, AnUnknownTillIsOfferedThePosMachineRegistrationBeforeItIsRefused)
{
    struct Case
    {
        const char *name;
        std::optional<bool> registers;
        int registrations;
        // the refusal the attempt ends in
        const char *text;
    };
    const Case cases[] = {
        {"no registration offered", std::nullopt, 0, "系统找不到POS机, 请重新下载数据！"},
        {"the registration cancelled", false, 1, "系统找不到POS机, 请重新下载数据！"},
        // registered and found: the login goes on to the next check, the closed branch
        {"registered", true, 1, "门店[七号店]已闭店，不允许登录前台收银！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unknownTill = true;
        registers = c.registers;
        registrations = 0;
        Exec("UPDATE branch SET branch_status = 1 WHERE branch_num = 7");
        auto model = Shown();
        if (model->ActiveDay.Enabled)
            model->SelectActiveDay();
        prompt.Expect(PromptKind::Message, c.text);
        Attempt(*model, "c1", "Abc");
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(registrations, c.registrations);
        EXPECT_EQ(model->Result, LoginResult::None);
    }
}

TEST_F(LoginModelTest, NoChosenDayOrAFailingMachineReadRefusesTheLogin)
{
    AddShift("20240305", 9, false);
    // the current business day is chosen but the list has no entry selected
    auto model = Shown();
    ASSERT_TRUE(model->ActiveDay.Enabled);
    model->SelectActiveDay();
    model->SelectedDay = -1;
    prompt.ExpectMessage("请选择登录的营业日");
    Attempt(*model, "c1", "Abc");
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(model->Result, LoginResult::None);
    EXPECT_EQ(context->ActiveAppUser(), nullptr);

    // a machine table that cannot be read: the failure is shown, then the terminal is refused
    Exec("DROP TABLE pos_machine");
    auto broken = Shown();
    prompt.ExpectMessage("POS终端验证失败！");
    prompt.ExpectMessage("当前POS终端还未经总部确认，不允许登录系统！");
    Attempt(*broken, "c1", "Abc");
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(broken->Result, LoginResult::None);
    EXPECT_EQ(context->ActiveAppUser(), nullptr);
    EXPECT_NE(LogText().find("POS终端验证失败："), std::string::npos);
}

TEST_F(LoginModelTest, AFaceBranchShowsTheSettingsAndItsDownKeyUploadsEmployees)
{
    // an ordinary branch: no settings key, and Down downloads
    int downloads = 0;
    int uploads = 0;
    TLoginEnvironment plainEnv = Environment();
    plainEnv.SyncData = [&] {
        ++downloads;
        return std::string();
    };
    TLoginModel plain(plainEnv);
    plain.Show();
    EXPECT_FALSE(plain.SettingsVisible);
    plain.DownKey();
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(LogText().find("开启人脸识别"), std::string::npos);

    Exec("UPDATE branch SET enable_pos_face_rec = 1 WHERE branch_num = 7");
    TLoginModel face(plainEnv);
    face.Show();
    EXPECT_TRUE(face.SettingsVisible);
    const std::string log = LogText();
    EXPECT_NE(log.find("开启人脸识别"), std::string::npos);
    EXPECT_NE(log.find("加载人脸识别dll失败"), std::string::npos);
    // without the face terminal's parts both keys do nothing
    face.DownKey();
    face.OpenSettings();
    EXPECT_EQ(downloads, 1);
    TLoginEnvironment faceEnv = Environment();
    faceEnv.SyncData = [&] {
        ++downloads;
        return std::string();
    };
    // the upload gets the dialog's own download to run first
    faceEnv.UploadFaceEmployees = [&](const std::function<void()> &download) {
        ++uploads;
        download();
    };
    int starts = 0;
    faceEnv.StartFaceTerminal = [&] { ++starts; };
    TLoginModel wired(faceEnv);
    wired.Show();
    EXPECT_EQ(starts, 1);
    wired.DownKey();
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(downloads, 2);
}

TEST_F(LoginModelTest, TheTerminalCheckFollowsTheMachineRecordAndTheTenantSetting)
{
    auto model = std::make_unique<TLoginModel>(Environment());
    EXPECT_TRUE(model->CheckPosTerminal());
    // a terminal without an enabled record is refused only when the setting reads "true"
    Exec("UPDATE pos_machine SET pos_machine_enabled = 0");
    EXPECT_TRUE(model->CheckPosTerminal());
    for (const char *setting : {"false", "TRUE", "tRuE"}) {
        SCOPED_TRACE(setting);
        Exec("DELETE FROM book_resource");
        model::TBookResource r;
        r.BookCode = "1001";
        r.BookResourceName = "POS终端登录验证";
        r.BookResourceParam = setting;
        localdb::TBookResourceFBDao(Session(), "Firebird").Save(r);
        localdb::FinishAutoStatement(Session(), true);
        EXPECT_EQ(model->CheckPosTerminal(), std::string(setting) == "false");
    }
    // the context's terminal id comes first
    context->TerminalMachineId = "T-9";
    AddMachine(9, "T-9", true, kProgramDir);
    EXPECT_TRUE(model->CheckPosTerminal());
}

TEST_F(LoginModelTest, ANewBusinessDayChecksOtherCashiersConfirmsAndOpensTheShift)
{
    // another cashier's need-carry shift of yesterday is still open
    AddShift("20240304", 9, false, true, 7, "2024-03-04 07:05:00");
    {
        auto model = Shown();
        model->SelectNewDay();
        prompt.ExpectMessage("\r\n[营业日=20240304][收银员=other][接班时间=03-04 07:05]请先交班！");
        Attempt(*model, "c1", "Abc");
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(ShiftCount(1, "20240305"), 0);
    }
    {
        SCOPED_TRACE("with the close time on the shift is closed for the cashier");
        saleParam->EnableBranchCloseTime = true;
        auto model = Shown();
        model->SelectNewDay();
        prompt.ExpectConfirm(kNewDayQuestion).Answer(false);
        Attempt(*model, "c1", "Abc");
        EXPECT_EQ(ShiftCount(1, "20240305"), 0);
        EXPECT_TRUE(closer.closed.empty());
        EXPECT_TRUE(closer.uploaded.empty());

        prompt.ExpectConfirm(kNewDayQuestion).Answer(true);
        model->NewDayDate = core::StrToDateTime("2024-03-06");
        prompt.ExpectMessage("当前选定的[新的营业日]与[电脑时间]不匹配，请检查\"日期选择\"或\"电脑时间\"是否正确。");
        Attempt(*model, "c1", "Abc");
        EXPECT_EQ(model->TakeFocusRequests().back(), LoginFocus::NewDay);

        model->NewDayDate = core::StrToDateTime("2024-03-05");
        prompt.ExpectConfirm(kNewDayQuestion).Answer(true);
        Attempt(*model, "c1", "Abc");
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(closer.closed, std::vector<std::string>{"20240304/other"});
        EXPECT_EQ(closer.uploaded, std::vector<std::size_t>{1}) << "uploaded with this login, once, after the close";
        ASSERT_EQ(model->Result, LoginResult::Ok);
        EXPECT_EQ(ShiftCount(1, "20240305", " AND shift_table_need_carry <> 0"), 1);
        ASSERT_TRUE(context->ActiveShiftTable());
        EXPECT_EQ(context->ActiveShiftTable()->ShiftTableBizday, "20240305");
        EXPECT_EQ(context->ActiveShiftTable()->ShiftTableTerminalId, "T-1");
        EXPECT_TRUE(model->Days.empty());
    }
    {
        SCOPED_TRACE("the same new day again");
        auto model = Shown();
        model->SelectNewDay();
        prompt.ExpectConfirm(kNewDayQuestion).Answer(true);
        prompt.ExpectMessage("[营业日=2024-03-05]已存在，请重新选择");
        Attempt(*model, "c1", "Abc");
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(LoginModelTest, TheStockCarryOverLetsOnlyTheDayAfterTheLastCarryOpen)
{
    needStockCarry = true;
    struct Case
    {
        const char *lastDay;
        bool opens;
    };
    const Case cases[] = {{"20240304", true}, {"20240303", false}, {"null", true}, {"", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lastDay);
        Exec("DELETE FROM shift_table");
        lastCarryDay = c.lastDay;
        auto model = Shown();
        prompt.ExpectConfirm(kNewDayQuestion).Answer(true);
        if (!c.opens)
            prompt.ExpectMessage("上一个营业日未完成结转,请先在手机app或管理后台库存结转模块完成结转,然后开启新班!");
        Attempt(*model, "c1", "Abc");
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(ShiftCount(1, "20240305"), c.opens ? 1 : 0);
    }
}

TEST_F(LoginModelTest, TheCurrentBusinessDayEntersOrOpensTheCashiersShift)
{
    AddShift("20240305", 9, false);
    AddShift("20240305", 1, true); // c1's shift of the day is closed
    AddShift("20240305", 6, false); // c6's is still open
    {
        auto model = Shown();
        ASSERT_TRUE(model->ActiveDay.Checked);
        Attempt(*model, "c1", "Abc");
        ASSERT_EQ(model->Result, LoginResult::Ok);
        EXPECT_EQ(ShiftCount(1, "20240305"), 2);
        EXPECT_EQ(ShiftCount(1, "20240305", " AND shift_table_closed = 0"), 1);
    }
    {
        auto model = Shown();
        const long long before = ShiftCount(6, "20240305");
        Attempt(*model, "c6", "Abc");
        ASSERT_EQ(model->Result, LoginResult::Ok);
        EXPECT_EQ(ShiftCount(6, "20240305"), before);
        EXPECT_EQ(context->ActiveShiftTable()->ShiftTableUserNum, 6);
        EXPECT_EQ(context->ActiveAppUser()->AppUserCode, "c6");
    }
    {
        SCOPED_TRACE("27 hours after the day's start the cashier is asked");
        clock->Set(core::StrToDateTime("2024-03-06 03:00:00"));
        auto model = Shown();
        model->SelectActiveDay();
        prompt.ExpectConfirm("现在的时间是[2024-03-06 03:00:00]\r\n 是否还是要登陆到[2024-03-05]")
            .Answer(false);
        Attempt(*model, "c6", "Abc");
        EXPECT_TRUE(model->NewDay.Checked);
        EXPECT_FALSE(model->ActiveDay.Checked);
        EXPECT_EQ(model->Result, LoginResult::None);
        // 25 hours after: no question
        clock->Set(core::StrToDateTime("2024-03-06 01:00:00"));
        model->SelectActiveDay();
        Attempt(*model, "c6", "Abc");
        EXPECT_EQ(model->Result, LoginResult::Ok);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(LoginModelTest, AServerRefusalNamingAnotherDayAddsThatDayOnce)
{
    AddShift("20240305", 9, false);
    // c1 still has a need-carry shift of the 3rd: opening the 5th is refused by the server
    AddShift("20240303", 1, false, true, 7, "2024-03-03 08:00:00");
    const std::string refusal =
        "[营业日=20240303][收银员=c1][接班时间=2024-03-03 08:00]"
        "还没有交班，登录此班次交班后才能登录到新的交班班次！";
    auto model = Shown();
    ASSERT_EQ(model->Days.size(), 1u);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        prompt.Expect(PromptKind::SystemBox, refusal).WithCaption("提示");
        Attempt(*model, "c1", "Abc");
        EXPECT_TRUE(prompt.AllAnswered());
        ASSERT_EQ(model->Days.size(), 2u);
        EXPECT_EQ(model->Days[1].Text, "2024-03-03");
    }
    EXPECT_NE(LogText().find("保存营业日错误ERemoteException[营业日=20240303]"), std::string::npos);
    // the added day is entered
    model->SelectedDay = 1;
    prompt.ExpectConfirm("现在的时间是[2024-03-05 09:30:00]\r\n 是否还是要登陆到[2024-03-03]")
        .Answer(true);
    Attempt(*model, "c1", "Abc");
    EXPECT_EQ(model->Result, LoginResult::Ok);
    EXPECT_EQ(context->ActiveShiftTable()->ShiftTableBizday, "20240303");
}

TEST_F(LoginModelTest, BranchBalancesAreCheckedForListedTenantsOnly)
{
    AddShift("20240305", 9, false);
    struct Case
    {
        std::optional<TLoginBranchBalance> reply;
        bool fails;
        bool listed;
        bool opens;
        int calls;
    };
    const Case cases[] = {
        {TLoginBranchBalance{7, -0.00005, 0, -0.00005}, false, true, true, 1},
        {std::nullopt, false, true, true, 1},
        {std::nullopt, true, true, true, 1},
        {TLoginBranchBalance{7, -0.0002, 0, 0}, false, false, true, 0},
        {TLoginBranchBalance{7, -0.0002, 0, 0}, false, true, false, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n++);
        balance = c.reply;
        balanceFails = c.fails;
        balanceCalls = 0;
        tenants.Set(kLoginBalanceCheckTenants, c.listed ? std::vector<std::string>{"1001"}
                                                        : std::vector<std::string>{"4301"});
        Exec("DELETE FROM shift_table WHERE shift_table_user_num = 1");
        auto model = Shown();
        if (!c.opens)
            prompt.ExpectMessage("当前门店校验商品记帐户余额[7.00]，不允许登陆！");
        Attempt(*model, "c1", "Abc");
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(model->Result, c.opens ? LoginResult::Ok : LoginResult::None);
        EXPECT_EQ(balanceCalls, c.calls);
    }
    EXPECT_NE(LogText().find("收银登录校验错误：connection refused"), std::string::npos);
}

TEST_F(LoginModelTest, ASuccessfulLoginFillsTheContextAndReReadsCentreUsers)
{
    AddShift("20240305", 9, false);
    {
        auto model = Shown();
        Attempt(*model, "c1", "Abc");
        ASSERT_EQ(model->Result, LoginResult::Ok);
        EXPECT_TRUE(centreCalls.empty());
        ASSERT_TRUE(context->Session().ActiveUser());
        EXPECT_EQ(context->Session().ActiveUser()->AppUserCode, "c1");
        ASSERT_TRUE(context->Session().ActiveShift());
        EXPECT_EQ(context->Session().ActiveShift()->ShiftTableUserNum, 1);
        EXPECT_TRUE(context->GetCached("ActiveAppUser"));
        EXPECT_TRUE(context->GetCached("ActiveShiftTable"));
        EXPECT_NE(context->PrivilegeResources(), nullptr);
    }
    {
        SCOPED_TRACE("a management-centre user at a shop: the typed password, blanks removed");
        auto model = Shown();
        Attempt(*model, "hq", "Pw9");
        ASSERT_EQ(model->Result, LoginResult::Ok);
        EXPECT_EQ(centreCalls, std::vector<std::string>{"hq|Pw9"});
    }
    {
        SCOPED_TRACE("a user without roles, the centre unreachable");
        centreFails = true;
        auto model = Shown();
        prompt.ExpectMessage("管理中心用户在脱机情况下不允许登录门店");
        Attempt(*model, "c4", "Abc");
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(model->Result, LoginResult::None);
        EXPECT_EQ(context->ActiveAppUser()->AppUserCode, "hq");
    }
    {
        SCOPED_TRACE("an unpaid card payment of the shift is shown");
        m_shiftNum = 10;
        AddShift("20240305", 6, false); // shift number 11
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (3, '1001', 'S3', "
             "'仓库', -1, 0)");
        Exec("INSERT INTO pos_order (order_no, storehouse_num, system_book_code, branch_num, "
             "shift_table_num, shift_table_bizday, order_date, order_sold_by, order_operator, "
             "order_operate_time, order_flag, order_discount_money, order_commission, "
             "order_total_money, order_payment_money, order_round, order_balance, "
             "order_total_invoice, order_change, order_time, order_machine, order_payee, "
             "order_state_code, order_state_name) VALUES ('O1', 3, '1001', 7, 11, '20240305', "
             "'2024-03-05 08:00:00', 'c6', 'c6', '2024-03-05 08:00:00', 0, 0, 0, 5, 5, 0, 0, 0, "
             "0, '2024-03-05 08:00:00', 'T-1', 'c6', 5, '已付款')");
        Exec("INSERT INTO payment (payment_no, system_book_code, branch_num, shift_table_num, "
             "shift_table_bizday, order_no, payment_time, payment_pay_by, payment_round, "
             "payment_receive, payment_money, payment_change, payment_paid, payment_balance, "
             "payment_bill_no, payment_machine) VALUES ('P1', '1001', 7, 11, '20240305', 'O1', "
             "'2024-03-05 08:00:00', '储值卡', 0, 5, 5, 0, 0, 5, 'C9', 'T-1')");
        auto model = Shown();
        prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
        Attempt(*model, "c6", "Abc");
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(model->Result, LoginResult::Ok);
        const std::string shown = prompt.Shown().back().text;
        EXPECT_EQ(shown.rfind("当前班次存在未扣款记录，请及时扣款！\r\n单据号[O1]会员卡号[C9]", 0), 0u)
            << shown;
    }
    {
        SCOPED_TRACE("a debit the centre booked before the till stopped is read back before the notice");
        std::vector<std::string> order;
        settleOpenDebits = [&] {
            order.push_back("read back");
            // the read-back found the booking: the line is completed
            Exec("UPDATE payment SET payment_paid = 5, payment_balance = 0 WHERE payment_no = 'P1'");
            return std::vector<std::string>();
        };
        auto model = Shown();
        Attempt(*model, "c6", "Abc");
        EXPECT_EQ(model->Result, LoginResult::Ok);
        EXPECT_EQ(order, std::vector<std::string>{"read back"});
        EXPECT_TRUE(prompt.AllAnswered()) << "no unpaid line is told of a debit that was booked";
    }
    {
        // a debit whose outcome is unknown may be taken already: it is never told to be taken
        // ("请及时扣款"), only named once by the login's resolve as not known; what certainly was
        // not taken still is
        SCOPED_TRACE("a debit still unknown is not told to be taken");
        Exec("UPDATE payment SET payment_paid = 0, payment_balance = 5 WHERE payment_no = 'P1'");
        settleOpenDebits = [] { return std::vector<std::string>{"P1"}; };
        auto model = Shown();
        Attempt(*model, "c6", "Abc");
        EXPECT_EQ(model->Result, LoginResult::Ok);
        EXPECT_TRUE(prompt.AllAnswered()) << "a debit of unknown outcome told as one to take";
        Exec("INSERT INTO payment (payment_no, system_book_code, branch_num, shift_table_num, "
             "shift_table_bizday, order_no, payment_time, payment_pay_by, payment_round, "
             "payment_receive, payment_money, payment_change, payment_paid, payment_balance, "
             "payment_bill_no, payment_machine) VALUES ('P2', '1001', 7, 11, '20240305', 'O1', "
             "'2024-03-05 08:00:00', '储值卡', 0, 3, 3, 0, 0, 3, 'C8', 'T-1')");
        auto again = Shown();
        prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
        Attempt(*again, "c6", "Abc");
        const std::string shown = prompt.Shown().back().text;
        EXPECT_NE(shown.find("会员卡号[C8]"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("会员卡号[C9]"), std::string::npos) << shown;
        settleOpenDebits = nullptr;
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("查询用户错误：user centre offline"), std::string::npos);
    EXPECT_EQ(log.find("Pw9"), std::string::npos);
}

TEST_F(LoginModelTest, KeypadDownloadAndPathRepair)
{
    auto model = Shown();
    model->Digit('1', true, false);
    model->Digit('2', true, false);
    model->Digit('9', false, true);
    model->Digit('5', false, false);
    EXPECT_EQ(model->UserText, "12");
    EXPECT_EQ(model->PasswordText, "9");
    model->Clear();
    EXPECT_EQ(model->UserText, "");
    EXPECT_EQ(model->PasswordText, "");
    EXPECT_EQ(model->TakeFocusRequests().back(), LoginFocus::User);

    // F5: the rate is 1 during the download and put back, also when the download raises
    int rate = 3;
    std::vector<int> during;
    bool raise = false;
    TLoginEnvironment env = Environment();
    env.DownLoadRate = [&] { return rate; };
    env.SetDownLoadRate = [&](int r) { rate = r; };
    std::string result;
    env.SyncData = [&] {
        during.push_back(rate);
        if (raise)
            throw std::runtime_error("download failed");
        return result;
    };
    TLoginModel download(env);
    download.Download();
    // The download's result stays for the cashier once its progress window has closed; a run
    // that told its failure itself leaves nothing more to say.
    result = "基础资料备份完毕";
    prompt.ExpectMessage("基础资料备份完毕");
    download.DownKey();
    EXPECT_TRUE(prompt.AllAnswered());
    raise = true;
    EXPECT_THROW(download.DownKey(), std::runtime_error);
    EXPECT_EQ(during, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(rate, 3);

    // Ctrl+Alt+P: cancelled, then a sequence of 3, then a null sequence
    Exec("UPDATE pos_machine SET pos_machine_path = '/srv/old/'");
    recordedPath = "/srv/old/";
    prompt.ExpectConfirm("确定要更新数据库路径为当前路径？").Answer(false);
    model->ResetPosMachinePath();
    EXPECT_TRUE(remotePaths.empty());
    issued = 3;
    prompt.ExpectConfirm("确定要更新数据库路径为当前路径？").Answer(true);
    model->ResetPosMachinePath();
    EXPECT_EQ(remotePaths, std::vector<std::string>{kProgramDir});
    EXPECT_EQ(recordedPath, kProgramDir);
    EXPECT_EQ(sequence, 3);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_machine WHERE pos_machine_path = '/opt/till/'"), 1);
    issued = 0;
    sequence = 0;
    prompt.ExpectConfirm("确定要更新数据库路径为当前路径？").Answer(true);
    model->ResetPosMachinePath();
    EXPECT_EQ(sequence, 0);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_NE(LogText().find("用户操作更新数据库路径为当前路径"), std::string::npos);
}

} // namespace
} // namespace shell::logintest
