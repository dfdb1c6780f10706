// The settings screen's model: what opening a till shows, the loading of stored settings (one
// table of the stored values that matter), the lists by tenant and right, the steps of showing
// and the device rules that follow a user's change.
#include "SetupFixture.h"

#include <optional>

namespace settings::testing {
namespace {

using testsupport::PromptKind;

// Open and Show are checked apart: after Open alone the file is written and the controls are
// filled, and only Show sets the pages and the focus. The prompt check stands between them, so it
// covers loading by itself.
TEST_F(SetupTest, AFreshTillWritesItsSettingsWithDefaultsAndTheScreenShowsThem)
{
    auto model = Open();
    ASSERT_TRUE(model->CanSave());
    EXPECT_TRUE(std::filesystem::exists(dir / "PosConfig.xml")) << "written with its defaults";
    // This absence also gives the later check of edtSynchMinutes its meaning: with no Config.xml
    // on disk, the 20 shown there can only be a built-in default.
    EXPECT_FALSE(std::filesystem::exists(dir / "Config.xml")) << "opening writes nothing else";
    const TSetupControls &c = model->Controls();
    EXPECT_TRUE(c.Checked("chkPrinterAuto"));
    EXPECT_EQ(c.Text("edtBaudRate"), "9600");
    EXPECT_EQ(c.Text("edtCacheTime"), "300");
    // A new file holds port number 0 (the device settings' written default), not the
    // control's initial "2".
    EXPECT_EQ(c.Text("edtPortNum"), "0");
    EXPECT_EQ(c.Text("edtDeviceName"), "PARLineDisplay");
    EXPECT_EQ(c.Value("cbbCalcType"), "DS1X");
    // Value and lock are checked separately, because a box can be unticked and still open to the
    // user. DS1X is selected here; the rule table further down shows VIVA opening the same box.
    EXPECT_FALSE(c.Checked("chkDownPrice"));
    EXPECT_FALSE(c.Enabled("chkDownPrice"));
    // Entry 1 is the batch count. The loading table covers the neighbours: 逐个商品盘点 selects 0 and
    // 批量逐个盘点 selects 2.
    EXPECT_EQ(c.Index("grpCheckOrder"), 1) << "批量商品盘点";
    EXPECT_EQ(c.Value("cbbCouponType"), "抖音");
    for (const auto &[field, value] : std::vector<std::pair<const char *, const char *>>{
             {"edtDeposit1", "100"}, {"edtDeposit2", "200"}, {"edtDeposit3", "300"}, {"edtDeposit4", "500"}})
        EXPECT_EQ(c.Text(field), value) << field;
    EXPECT_EQ(c.Text("edtSynchMinutes"), "20") << "Config.xml's default without the file";
    EXPECT_TRUE(c.Checked("chkKitQueryItem"));
    // Continuous weighing is off and locked while the sale parameters do not weigh on.
    EXPECT_FALSE(c.Checked("chkContinuationWay"));
    EXPECT_FALSE(c.Enabled("chkContinuationWay"));
    // The recognition library is absent here: grade 1, logged.
    EXPECT_EQ(model->AiDllLevel(), 1);
    // The number after "version:" is the grade from AiDllLevel, not part of the library's version;
    // the version itself stands before the semicolon. Counting exactly one line also catches a
    // library graded twice while opening.
    EXPECT_EQ(log.Count("INFO", "元芒Dll:0.0.0.0;version:1"), 1);
    // Loading ran no action: nothing was asked or shown.
    EXPECT_TRUE(prompt.Shown().empty());

    model->Show();
    EXPECT_EQ(model->ActivePage(), "tabHardware");
    EXPECT_EQ(model->ActiveHardwarePage(), "tabCard");
    EXPECT_EQ(model->FocusControl(), "btnCancel");
}

TEST_F(SetupTest, TheDeviceListsHoldTheQueuesAndTheFixedEntriesInTheirOrder)
{
    auto model = Open();
    const TSetupControls &c = model->Controls();
    const auto &receipt = c.At("cbbWindowsPrinter").Entries;
    // The sum is written by group: 2 spooler queues, then fixed entries of 11, 8 and 1, 22 in all.
    // It is an ASSERT because the next lines index into the list. Another number of queues would
    // shift the position of each fixed entry, starting with "iSmart" at 2.
    ASSERT_EQ(receipt.size(), 2u + 11u + 8u + 1u);
    EXPECT_EQ(receipt[0], "Receipt-58");
    EXPECT_EQ(receipt[1], "Kitchen");
    EXPECT_EQ(receipt[2], "iSmart") << "the spooler's queues come first";
    EXPECT_EQ(receipt.back(), "LPT1");
    // The label and price tag lists end in an empty entry, whereas the receipt list ends in LPT1.
    EXPECT_EQ(c.At("cbbLabelPrint").Entries.back(), "");
    EXPECT_EQ(c.At("cbbPriceTagPrint").Entries,
              (std::vector<std::string>{"Receipt-58", "Kitchen", config::kPriceTagFileTarget, ""}))
        << "the queues, then the PDF file target that needs no printer";
    const auto &drawer = c.At("cbbCashPort").Entries;
    // The drawer list puts its queues later than the receipt list does: 15 fixed entries fill
    // positions 0 to 14, and the first queue follows at 15. Code that relies on positions cannot
    // treat the two lists alike.
    EXPECT_EQ(drawer[14], "OPOS2000");
    EXPECT_EQ(drawer[15], "Receipt-58");
    EXPECT_EQ(drawer.back(), "ACS-A280");
    EXPECT_EQ(c.At("cbbCashCommand").Entries, DrawerCommands());
    // Comparing the control with DrawerCommands() would still pass if that function lost an entry,
    // since both sides would shrink together. The separate count pins the function itself; the
    // scale lists below are guarded in the same way.
    EXPECT_EQ(DrawerCommands().size(), 11u);
    EXPECT_EQ(c.At("cbbCalcType").Entries, ScaleTypes());
    ASSERT_EQ(ScaleTypes().size(), 32u);
    EXPECT_EQ(ScaleTypes().front(), "DS1X");
    EXPECT_EQ(ScaleTypes().back(), "NAIKESI");
    ASSERT_EQ(LabelScales().size(), 16u);
    EXPECT_EQ(c.At("cbbPlu2").Entries, LabelScales());
    // The display port list has 2 + 4 + 10 + 9 = 25 entries, kept as a sum so that a change in one
    // group is easy to place.
    EXPECT_EQ(c.At("cbbPolePort").Entries.size(), 2u + 4u + 10u + 9u);
    EXPECT_EQ(c.At("cbbCalcPort").Entries.back(), "COM15");
    EXPECT_EQ(c.At("cbbAlipay").Entries, (std::vector<std::string>{"收银扫码", "顾客扫码", "如意支付"}));
}

TEST_F(SetupTest, TheMemberPaymentListTakesTheUsableBuiltInsAndTheTillsOwnTenders)
{
    auto tenders = std::make_unique<model::TPosPaymentTypeParamArray>();
    // Add returns a pointer to an element inside the array, which is filled in place. The helper
    // may therefore be used only until the array is moved into the cache.
    const auto add = [&](const char *name, bool card, const char *posTypes = "") {
        model::TPosPaymentTypeParam *t = tenders->Add();
        t->PaymentTypeName = name;
        t->POSPaymentType = true;
        t->POSCardPaymentType = card;
        t->SupportPosTypes = posTypes;
    };
    // The five tenders separate the conditions. 银联卡 and 团购券 have the card flag off, and 储值卡X has
    // it on but is limited to WEB; none of these three is listed. 现金 and 微信刷脸 pass. The other
    // three expected names were never added here, so they are built in, and 现金 appears just once.
    add("现金", true);
    add("银联卡", false);
    add("微信刷脸", true);
    add("储值卡X", true, "WEB");
    add("团购券", false);
    // The entry under this key is replaced before Open, because the payment list is built while
    // the model opens; tenders cached later would not be in the list checked here.
    host.RemoveCache(params::cachekey::PosPaymentTypeParams);
    host.AddCache(params::cachekey::PosPaymentTypeParams, std::move(tenders), -1, -1);
    auto model = Open();
    EXPECT_EQ(model->Controls().At("cbbPaymentType").Entries,
              (std::vector<std::string>{"现金", "线上结算", "会员卡储值券", "会员第三方券", "微信刷脸"}));
}

// One row of the loading table: how to alter the two stored configurations, and what the controls
// must then show. Rows are filled by position, so a row that gives Versions must also spell out
// Book, even when it is the default "4020".
struct LoadCase
{
    const char *Why;
    // A null Pos or Cfg means that file is not written for the row, so loading starts from the
    // defaults for that part.
    std::function<void(config::TRetailPosConfig &)> Pos;
    std::function<void(config::TConfig &)> Cfg;
    std::function<void(const TSetupControls &, const TTouchSetupModel &)> Expect;
    const char *Book = "4020";
    // Library name to version string, as the model will find it. An empty map stands for a till
    // without recognition libraries, which grades as 1.
    std::map<std::string, std::string> Versions = {};
};

TEST_F(SetupTest, LoadingPutsTheStoredSettingsIntoTheControls)
{
    using P = config::TRetailPosConfig;
    using C = config::TConfig;
    using Controls = const TSetupControls &;
    using Model = const TTouchSetupModel &;
    // Many rows pin a shown value that differs from the stored one. EnableKitItemQuery ticks the
    // box for 0 and 1 and clears it for 2. AICamera counts from 0 while the list counts from 1, so
    // 0 shows "1" and 6 would need a "7" that the list lacks, giving index -1. An unknown stock
    // check text falls to entry 2.
    const std::vector<LoadCase> cases = {
        {"a receipt printer that is not installed shows no entry; the label printer has its own list",
         [](P &p) {
             p.Printer.WinName = "OldQueue";
             p.Printer.LabelWinName = "BIZERBA";
         },
         nullptr,
         [](Controls c, Model) {
             // "OldQueue" is not among the queues of the list, so nothing is selected and the
             // value reads as empty. The missing name is not added to the list, unlike the LS6
             // label scale further down.
             EXPECT_EQ(c.Index("cbbWindowsPrinter"), -1);
             EXPECT_EQ(c.Value("cbbWindowsPrinter"), "");
             EXPECT_EQ(c.Value("cbbLabelPrint"), "BIZERBA");
             EXPECT_FALSE(c.Enabled("edtBaudRate")) << "no COM in the printer";
         }},
        {"picture count -1 shows 5", [](P &p) { p.PoleDisplay.ImageCount = -1; }, nullptr,
         [](Controls c, Model) { EXPECT_EQ(c.Text("edtShowAmount"), "5"); }},
        {"picture count 8 shows 8", [](P &p) { p.PoleDisplay.ImageCount = 8; }, nullptr,
         [](Controls c, Model) { EXPECT_EQ(c.Text("edtShowAmount"), "8"); }},
        {"card type 0000 checks no-card", [](P &p) { p.Reader.CardType = "0000"; }, nullptr,
         [](Controls c, Model) {
             EXPECT_TRUE(c.Checked("rbNotCard"));
             EXPECT_FALSE(c.Checked("rbContactLess"));
         }},
        {"card type ABC checks none", [](P &p) { p.Reader.CardType = "ABC"; }, nullptr,
         [](Controls c, Model) {
             // An unknown card type must not fall back to one of the three buttons, otherwise the
             // screen would claim a reader type that was never stored.
             EXPECT_FALSE(c.Checked("rbNotCard") || c.Checked("rbContact") || c.Checked("rbContactLess"));
         }},
        {"stock check one by one", [](P &p) { p.PosOption.CheckOrderType = "逐个商品盘点"; }, nullptr,
         [](Controls c, Model) { EXPECT_EQ(c.Index("grpCheckOrder"), 0); }},
        {"stock check batch one by one", [](P &p) { p.PosOption.CheckOrderType = "批量逐个盘点"; },
         nullptr, [](Controls c, Model) { EXPECT_EQ(c.Index("grpCheckOrder"), 2); }},
        {"stock check of another text", [](P &p) { p.PosOption.CheckOrderType = "别的"; }, nullptr,
         [](Controls c, Model) { EXPECT_EQ(c.Index("grpCheckOrder"), 2); }},
        {"kit query 0", nullptr, [](C &f) { f.DBServer.EnableKitItemQuery = 0; },
         [](Controls c, Model) { EXPECT_TRUE(c.Checked("chkKitQueryItem")); }},
        {"kit query 1", nullptr, [](C &f) { f.DBServer.EnableKitItemQuery = 1; },
         [](Controls c, Model) { EXPECT_TRUE(c.Checked("chkKitQueryItem")); }},
        {"kit query 2", nullptr, [](C &f) { f.DBServer.EnableKitItemQuery = 2; },
         [](Controls c, Model) { EXPECT_FALSE(c.Checked("chkKitQueryItem")); }},
        {"the jin shown as 500g", [](P &p) { p.PosOption.ShowJinUnit = 1; }, nullptr,
         [](Controls c, Model) { EXPECT_TRUE(c.Checked("chkMainJin")); }},
        {"scale baud rate 19200", [](P &p) { p.SCalc.BaudRate = 19200; }, nullptr,
         [](Controls c, Model) { EXPECT_EQ(c.Text("edtCalcRate"), "19200"); }},
        {"scan mode at the till hides the serial number",
         [](P &p) {
             // This row and the next store the same serial number and differ only in the scan
             // mode. That shows visibility follows the mode and not whether a serial number
             // exists.
             p.MisAllinPay.AlipayType = "收银扫码";
             p.MisAllinPay.AlipaySn = "SN-1";
         },
         nullptr,
         [](Controls c, Model) {
             EXPECT_FALSE(c.Visible("edtSNCode"));
             EXPECT_FALSE(c.Visible("lblSNCode"));
         }},
        {"ruyi pay shows the serial number",
         [](P &p) {
             p.MisAllinPay.AlipayType = "如意支付";
             p.MisAllinPay.AlipaySn = "SN-1";
         },
         nullptr,
         [](Controls c, Model) {
             EXPECT_TRUE(c.Visible("edtSNCode"));
             EXPECT_TRUE(c.Visible("lblSNCode"));
             EXPECT_EQ(c.Text("edtSNCode"), "SN-1");
         }},
        {"no scan mode stored selects the first", [](P &p) { p.MisAllinPay.AlipayType = ""; }, nullptr,
         [](Controls c, Model) { EXPECT_EQ(c.Value("cbbAlipay"), "收银扫码"); }},
        {"LS6 is added to the first label-scale list only",
         [](P &p) { p.PluConfig.PluProvider = "顶尖LS6系列"; }, nullptr,
         [](Controls c, Model) {
             EXPECT_EQ(c.Value("cbbPlu"), "顶尖LS6系列");
             // LabelScales() has 16 entries. Loading LS6 as the first provider adds one to this
             // list, giving 17, while the second list stays at 16. The addition must go to the
             // control's own entries and not to a shared list.
             EXPECT_EQ(c.At("cbbPlu").Entries.size(), 17u);
             EXPECT_EQ(c.At("cbbPlu2").Entries.size(), 16u);
         }},
        {"no label scale of the till's own: the running configuration's",
         nullptr,
         [](C &f) {
             // PosConfig stays at its defaults in this row, so it names no label scale and the
             // values fall back to HandyTerminal. Provider, download switch and second provider
             // are checked together, because all three take that path.
             f.HandyTerminal.PluProvider = "顶尖";
             f.HandyTerminal.AutoDownload = false;
             f.HandyTerminal.PluProvider2 = "太航";
         },
         [](Controls c, Model) {
             EXPECT_EQ(c.Value("cbbPlu"), "顶尖");
             EXPECT_FALSE(c.Checked("chkAutoDownload"));
             EXPECT_EQ(c.Value("cbbPlu2"), "太航");
         }},
        {"picture mode", nullptr, [](C &f) { f.DBServer.AIShowType = "AI图片模式"; },
         [](Controls c, Model) { EXPECT_EQ(c.Value("cbbAIShowType"), "图片模式"); }},
        {"hidden categories show the usual mode", nullptr,
         [](C &f) { f.DBServer.AIShowType = "AI类别隐藏"; },
         [](Controls c, Model) { EXPECT_EQ(c.Value("cbbAIShowType"), "常规模式"); }},
        {"camera 0 shows camera 1", nullptr, [](C &f) { f.DBServer.AICamera = 0; },
         [](Controls c, Model) { EXPECT_EQ(c.Value("cbbCamera"), "1"); }},
        {"camera 7 shows none", nullptr, [](C &f) { f.DBServer.AICamera = 6; },
         [](Controls c, Model) { EXPECT_EQ(c.Index("cbbCamera"), -1); }},
        {"a stored V3 request shows the box ticked and locked, and opening changes nothing",
         nullptr,
         [](C &f) {
             // No library version is given in this row, so the library grades as 1 and the tick
             // can only come from the stored AINewVersion. The PellowAI row for tenant 2072 covers
             // the other source, a library of grade 2.
             f.DBServer.EnableAI = true;
             f.DBServer.AIType = "PellowAI";
             f.DBServer.AINewVersion = 2;
         },
         [](Controls c, Model) {
             EXPECT_TRUE(c.Checked("chkPellowV3"));
             EXPECT_FALSE(c.Enabled("chkPellowV3"));
             EXPECT_TRUE(c.Visible("tabAIType"));
         }},
        {"the payment platform's provider grades its own library",
         nullptr,
         [](C &f) { f.DBServer.AIType = "支付宝AI"; },
         [](Controls c, Model m) {
             EXPECT_EQ(m.AiDllLevel(), 4);
             EXPECT_TRUE(c.Visible("tabAIType"));
             EXPECT_FALSE(c.Visible("btnReconnectCamera"));
         },
         "4020",
         {{kSnackDetectLibrary, "2.0.0.5"}}},
        {"tenant 66600 shows scanned weighed items as kits, recognition or not", nullptr, nullptr,
         [](Controls c, Model) {
             // For this tenant the box is ticked and locked with no library present. Tenant 2072
             // gets the lock and the button only with a library of grade 2, which the next two
             // rows show from both sides.
             EXPECT_TRUE(c.Checked("chkSkuItem"));
             EXPECT_FALSE(c.Enabled("chkSkuItem"));
             EXPECT_TRUE(c.Visible("btnInitAiData"));
         },
         "66600"},
        {"tenant 2072 without a recognition library of grade 2", nullptr,
         [](C &f) { f.DBServer.AIType = "PellowAI"; },
         [](Controls c, Model) {
             EXPECT_TRUE(c.Enabled("chkSkuItem"));
             EXPECT_FALSE(c.Visible("btnInitAiData"));
         },
         "2072"},
        {"tenant 2072 with PellowAI at grade 2", nullptr,
         [](C &f) { f.DBServer.AIType = "PellowAI"; },
         [](Controls c, Model m) {
             EXPECT_EQ(m.AiDllLevel(), 2);
             EXPECT_FALSE(c.Enabled("chkSkuItem"));
             EXPECT_TRUE(c.Visible("btnInitAiData"));
             EXPECT_TRUE(c.Checked("chkPellowV3")) << "a V3 library shows the package in use";
         },
         "2072",
         {{kWmAceKGLibrary, "3.0.2.7"}}},
    };
    for (const LoadCase &row : cases) {
        SCOPED_TRACE(row.Why);
        // Both files go before each row, so that a row with a null Pos or Cfg does not read what
        // an earlier row stored. Removing a file that does not exist is no error, which covers the
        // first pass.
        std::filesystem::remove(dir / "PosConfig.xml");
        std::filesystem::remove(dir / "Config.xml");
        SetBook(row.Book);
        versions = row.Versions;
        if (row.Pos)
            StorePosConfig(row.Pos);
        if (row.Cfg)
            StoreConfig(row.Cfg);
        // The running configuration outlives a single model. It has to be dropped after the new
        // files are written and before Open, otherwise the row would be checked against the
        // configuration loaded for the row before it.
        running.reset();
        auto model = Open();
        row.Expect(model->Controls(), *model);
        EXPECT_TRUE(prompt.Shown().empty()) << "loading shows and asks nothing";
    }
}

TEST_F(SetupTest, TheListsFollowTheTenantSwitchesAndTheRightOfNewRecognitions)
{
    tenants.Set(config::tenantlist::AnyCardType, {"5555"});
    tenants.Set(config::tenantlist::MobileCoupon, {"5555"});
    SetBook("5555");
    LogIn(UserWithRights("u2", {"前台系统设置", "AI上新"}));
    auto model = Open();
    const TSetupControls &c = model->Controls();
    EXPECT_EQ(c.At("cbbAiType").Entries, (std::vector<std::string>{"PellowAI", "支付宝AI", "第四范式"}));
    EXPECT_EQ(c.At("cbbAIShowType").Entries.back(), "上新模式");
    EXPECT_EQ(c.At("cbbCouponType").Entries.back(), "中国移动券");

    // The tenant lists stay as set; only the book and the user change. 4020 is in neither list and
    // u1 lacks the right AI上新, so all three lists lose their extra entries. The reference c still
    // belongs to the first model, hence the checks through plain.
    SetBook("4020");
    LogIn(UserWithRights("u1", {"前台系统设置"}));
    auto plain = Open();
    EXPECT_EQ(plain->Controls().At("cbbAiType").Entries.size(), 2u);
    EXPECT_EQ(plain->Controls().At("cbbAIShowType").Entries.back(), "新常规模式");
    EXPECT_EQ(plain->Controls().At("cbbCouponType").Entries.back(), "支付宝");
}

TEST_F(SetupTest, ShowingAndTheHiddenOptionsDependOnTheBranchAndTheRepairTool)
{
    struct Case
    {
        int Branch;
        bool Tools;
    };
    // The rows change both inputs at once: the head office without tools, then branch 12 with
    // them. This is enough because the expectations that vary depend on one input each, either the
    // branch or the tools. Both inputs are set before Open, since the model reads them from there
    // on.
    for (const Case row : {Case{99, false}, Case{12, true}}) {
        SCOPED_TRACE(row.Branch);
        state.Branch = row.Branch;
        repairToolsFound = row.Tools;
        auto model = Open();
        model->Show();
        const TSetupControls &c = model->Controls();
        EXPECT_EQ(c.Visible("chkAutoRepairDb"), !row.Tools) << "the box stands for the missing repair tools";
        EXPECT_EQ(c.Visible("chkCenterPrice"), row.Branch != 99);
        EXPECT_TRUE(c.Visible("chkShowPos"));
        // Checked before ShowConfig as well as after it, to prove that showing the screen leaves
        // the hidden options hidden and that ShowConfig is what reveals them.
        EXPECT_FALSE(c.Visible("chkCardMode"));
        EXPECT_FALSE(c.Visible("tabView"));
        model->ShowConfig();
        EXPECT_EQ(c.Visible("chkCardMode"), row.Branch == 99) << "card mode only at the head office";
        EXPECT_TRUE(c.Visible("tabView"));
        EXPECT_TRUE(c.Visible("tabOrderButtons"));
        EXPECT_TRUE(c.Visible("chkMainJin"));
        EXPECT_EQ(model->ActivePage(), "tabView");
    }
}

TEST_F(SetupTest, TheRepairActionsShowTheTextBoxWithOneButtonAndTellWhetherTheRepairToolsAreThere)
{
    auto model = Open();
    model->Show();
    const TSetupControls &c = model->Controls();
    for (const char *hidden : {"RzMemo", "btnSql", "btnOrder", "btnChangeOrder"})
        EXPECT_FALSE(c.Visible(hidden)) << hidden;
    struct Case
    {
        const char *Action;
        const char *Button;
    };
    // All four actions run on the same model, so each one must also hide the button of the one
    // before. The first action is repeated at the end to show that returning to it hides
    // btnChangeOrder again.
    for (const Case row : {Case{"actSqlExecute", "btnSql"}, Case{"actRepirOrderExecute", "btnOrder"},
                           Case{"actChangeOrderExecute", "btnChangeOrder"}, Case{"actSqlExecute", "btnSql"}}) {
        SCOPED_TRACE(row.Action);
        model->RepairAction(row.Action);
        EXPECT_TRUE(c.Visible("RzMemo"));
        for (const char *button : {"btnSql", "btnOrder", "btnChangeOrder"})
            EXPECT_EQ(c.Visible(button), std::string(button) == row.Button) << button;
    }

    // the tools missing: the box shows, ticking it (not unticking) and Ctrl+Alt+D say so
    ASSERT_TRUE(c.Visible("chkAutoRepairDb"));
    // Messages are queued before the step that shows them. This one answer stands before two
    // changes of the box: ticking uses it up, and unticking must need none.
    prompt.ExpectMessage("未找到数据库修复工具，请安装firebird3.0-utils");
    model->UserSetChecked("chkAutoRepairDb", true);
    model->UserSetChecked("chkAutoRepairDb", false);
    prompt.ExpectMessage("未找到数据库修复工具，请安装firebird3.0-utils");
    model->RepairAction("actRepairDateExecute");
    // The tools appear while the model is already open, and the next action must report them. The
    // model therefore has to ask again at each action and may not keep the answer it got when
    // opening.
    repairToolsFound = true;
    prompt.ExpectMessage("数据库修复工具已安装");
    model->RepairAction("actRepairDateExecute");
    EXPECT_TRUE(prompt.AllAnswered());
}

// The full validation of the system page's button: refused while a sale is under way or without
// the repair tools, asked before it starts, and its answer shown.
TEST_F(SetupTest, TheFullValidationButtonAsksFirstAndIsRefusedDuringASaleOrWithoutTheTools)
{
    struct Case
    {
        const char *name;
        bool saleUnderWay;
        bool tools;
        std::optional<bool> confirmed; // asked, and the answer
        const char *shown;             // empty: nothing after the question
        bool validated;
    };
    // Each refusal is isolated: the sale row has the tools present, and the row without tools has
    // no sale under way. In both, the question must not appear at all, which is why confirmed is
    // nullopt and not false.
    const Case cases[] = {
        {"a sale under way", true, true, std::nullopt, "当前有未完成的销售，请先完成后再检测数据库", false},
        {"no repair tools", false, false, std::nullopt, "未找到数据库修复工具，请安装firebird3.0-utils", false},
        {"declined", false, true, false, "", false},
        {"confirmed", false, true, true, "数据库完整检测完成，未发现损坏", true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        int validations = 0;
        // The hook captures this pass's row and counter by reference, so it must be set anew in
        // each pass before Open uses it. A hook left from the pass before would refer to a counter
        // that no longer exists.
        extendEnvironment = [&row, &validations](TTouchSetupEnvironment &env) {
            env.Repair.SaleUnderWay = [&row] { return row.saleUnderWay; };
            env.Repair.ValidateDatabase = [&validations] {
                ++validations;
                return std::string("数据库完整检测完成，未发现损坏");
            };
        };
        repairToolsFound = row.tools;
        auto model = Open();
        model->Show();
        EXPECT_TRUE(model->Controls().Visible("btnValidateDb"));
        // This tests whether an answer is present, not what it is. The declined row holds false
        // and still enters here, so the question is expected and answered with no.
        if (row.confirmed)
            prompt.ExpectConfirm("数据库完整检测期间不能收银，是否开始检测？").Answer(*row.confirmed);
        if (*row.shown)
            prompt.ExpectMessage(row.shown);
        model->UserClick("btnValidateDb");
        EXPECT_TRUE(prompt.AllAnswered());
        // The count is checked besides the message, so a click that shows the right text without
        // running the validation, or runs it twice, fails.
        EXPECT_EQ(validations, row.validated ? 1 : 0);
    }
}

TEST_F(SetupTest, AnUnreadablePosConfigIsShownAndOnlyCancelRemains)
{
    // The text breaks off inside a tag, so it cannot be parsed as XML. The prompt must be expected
    // before Open, because the error is shown during loading.
    WriteGbk("PosConfig.xml", "<PosConfig><Printer");
    prompt.Expect(PromptKind::Message).WithCaption("提示框");
    auto model = Open();
    EXPECT_FALSE(model->CanSave());
    EXPECT_FALSE(model->Controls().Enabled("btnSave"));
    ASSERT_EQ(prompt.Shown().size(), 1u);
    // rfind with position 0 can match only at the start, so this is a test for the beginning of
    // the text. What follows the fixed sentence is left open.
    EXPECT_EQ(prompt.Shown()[0].text.rfind("配置文件(PosConfig.xml)出错，请重新配置!", 0), 0u);
    // Saving is called directly, past the disabled button, and must still refuse. The byte
    // comparison after it proves that neither opening nor saving replaced the damaged file with
    // defaults.
    EXPECT_EQ(SaveTouchSetup(*model, SaveEnvironment()), TSaveOutcome::Refused);
    EXPECT_EQ(Bytes("PosConfig.xml"), Gbk("<PosConfig><Printer"));
}

// Act drives the model and may check states on the way; Expect sees only the controls as they are
// at the end.
struct RuleCase
{
    const char *Why;
    std::function<void(TTouchSetupModel &)> Act;
    std::function<void(const TSetupControls &)> Expect;
};

TEST_F(SetupTest, TheDeviceRulesFollowTheUsersChanges)
{
    const auto pick = Pick;
    // Two ways of changing a control are used on purpose. The User... methods and pick act as the
    // user and run the device rules; Select and SetChecked on Controls() only change the value, as
    // the last row proves. Mixing them up in a row changes what it tests.
    const std::vector<RuleCase> cases = {
        {"USB port type: 100 read-only; COM: 1 editable; USB again: 100 whatever was typed",
         [&](TTouchSetupModel &m) {
             pick(m, "cmbPortType", "USB");
             EXPECT_EQ(m.Controls().Text("edtPortNum"), "100");
             EXPECT_FALSE(m.Controls().Enabled("edtPortNum"));
             pick(m, "cmbPortType", "COM");
             EXPECT_EQ(m.Controls().Text("edtPortNum"), "1");
             EXPECT_TRUE(m.Controls().Enabled("edtPortNum"));
             // The typed 7 makes the last step meaningful: switching back to USB must overwrite it
             // with 100 and not keep or restore a number.
             m.UserSetText("edtPortNum", "7");
             pick(m, "cmbPortType", "USB");
         },
         [](const TSetupControls &c) { EXPECT_EQ(c.Text("edtPortNum"), "100"); }},
        {"a COM receipt printer enables baud rate and interval",
         [&](TTouchSetupModel &m) { pick(m, "cbbWindowsPrinter", "COM3"); },
         [](const TSetupControls &c) {
             EXPECT_TRUE(c.Enabled("edtBaudRate"));
             EXPECT_TRUE(c.Enabled("edtCacheTime"));
         }},
        {"LPT1 disables them again",
         [&](TTouchSetupModel &m) {
             pick(m, "cbbWindowsPrinter", "COM3");
             pick(m, "cbbWindowsPrinter", "LPT1");
         },
         [](const TSetupControls &c) {
             EXPECT_FALSE(c.Enabled("edtBaudRate"));
             EXPECT_FALSE(c.Enabled("edtCacheTime"));
         }},
        {"the second screen shows the position panel and hides the display mode",
         [&](TTouchSetupModel &m) { pick(m, "cbbPolePort", "自定义"); },
         [](const TSetupControls &c) {
             EXPECT_TRUE(c.Visible("pnlPosition"));
             EXPECT_FALSE(c.Visible("grpShowType"));
         }},
        {"COM1 reverses that",
         [&](TTouchSetupModel &m) {
             pick(m, "cbbPolePort", "自定义");
             pick(m, "cbbPolePort", "COM1");
         },
         [](const TSetupControls &c) {
             EXPECT_FALSE(c.Visible("pnlPosition"));
             EXPECT_TRUE(c.Visible("grpShowType"));
         }},
        {"a blank device name gets the port's name",
         [&](TTouchSetupModel &m) {
             // Three spaces count as blank, so the port's name replaces them. The next row has
             // real text and keeps it for the same port.
             m.UserSetText("edtDeviceName", "   ");
             pick(m, "cbbPolePort", "OPOS600");
         },
         [](const TSetupControls &c) { EXPECT_EQ(c.Text("edtDeviceName"), "POSBANK_LD_SERIAL"); }},
        {"a typed device name stays",
         [&](TTouchSetupModel &m) {
             m.UserSetText("edtDeviceName", "MyDisplay");
             pick(m, "cbbPolePort", "OPOS600");
         },
         [](const TSetupControls &c) { EXPECT_EQ(c.Text("edtDeviceName"), "MyDisplay"); }},
        {"the WeChat port runs the display rule again",
         [&](TTouchSetupModel &m) {
             m.UserSetText("edtDeviceName", "");
             // The display port is selected without running its rule, so the device name is still
             // blank at this point. Only the change of cbbWeiPort can then fill in FTLDSO, the
             // name that belongs to OPOS2000.
             m.Controls().Select("cbbPolePort", "OPOS2000");
             pick(m, "cbbWeiPort", "COM2");
         },
         [](const TSetupControls &c) { EXPECT_EQ(c.Text("edtDeviceName"), "FTLDSO"); }},
        {"automatic placement greys the position fields and keeps their numbers",
         [&](TTouchSetupModel &m) { m.UserSelect("grpDisplay", 1); },
         [](const TSetupControls &c) {
             EXPECT_FALSE(c.Enabled("edtLeft"));
             EXPECT_FALSE(c.Enabled("edtHeight"));
             EXPECT_EQ(c.Text("edtLeft"), "800");
         }},
        {"user placement enables them again",
         [&](TTouchSetupModel &m) {
             m.UserSelect("grpDisplay", 1);
             m.UserSelect("grpDisplay", 0);
         },
         [](const TSetupControls &c) {
             EXPECT_TRUE(c.Enabled("edtLeft"));
             EXPECT_TRUE(c.Enabled("edtWidth"));
         }},
        {"VIVA after TScale: the unit price can be ticked, the display stays ticked and greyed",
         [&](TTouchSetupModel &m) {
             // The order of the two picks matters: the tick and the lock of chkDirectShow carry
             // over from TScale, while VIVA opens the unit price.
             pick(m, "cbbCalcType", "TScale");
             pick(m, "cbbCalcType", "VIVA");
         },
         [](const TSetupControls &c) {
             EXPECT_TRUE(c.Enabled("chkDownPrice"));
             EXPECT_TRUE(c.Checked("chkDirectShow"));
             EXPECT_FALSE(c.Enabled("chkDirectShow"));
         }},
        {"BIZERBA drops the scale port and sets the interval to 100",
         [&](TTouchSetupModel &m) {
             // A port is chosen first, so that index -1 afterwards shows it was cleared and not
             // merely never selected.
             pick(m, "cbbCalcPort", "COM3");
             pick(m, "cbbCalcType", "BIZERBA");
         },
         [](const TSetupControls &c) {
             EXPECT_EQ(c.Index("cbbCalcPort"), -1);
             EXPECT_EQ(c.SavedValue("cbbCalcPort"), "");
             EXPECT_EQ(c.Text("edtInterval"), "100");
         }},
        {"IND-231 shows the scale baud rate", [&](TTouchSetupModel &m) { pick(m, "cbbCalcType", "IND-231"); },
         [](const TSetupControls &c) {
             EXPECT_TRUE(c.Visible("edtCalcRate"));
             EXPECT_TRUE(c.Visible("lblCalcRate"));
         }},
        {"OS2X hides it",
         [&](TTouchSetupModel &m) {
             pick(m, "cbbCalcType", "IND-231");
             pick(m, "cbbCalcType", "OS2X");
         },
         [](const TSetupControls &c) {
             EXPECT_FALSE(c.Visible("edtCalcRate"));
             EXPECT_FALSE(c.Visible("lblCalcRate"));
         }},
        {"clearing the scale switch runs the scale-type rule",
         [&](TTouchSetupModel &m) {
             // The box is cleared twice without running a rule. The second time wipes out whatever
             // switching the scale on may have ticked, so the tick found at the end can only come
             // from switching it off.
             m.Controls().Select("cbbCalcType", "OS2X");
             m.Controls().SetChecked("chkDirectShow", false);
             m.UserSetChecked("chkEnableCalc", true);
             m.Controls().SetChecked("chkDirectShow", false);
             m.UserSetChecked("chkEnableCalc", false);
         },
         [](const TSetupControls &c) { EXPECT_TRUE(c.Checked("chkDirectShow")); }},
        {"the 触联天下 terminal shows the COM port list",
         [&](TTouchSetupModel &m) { pick(m, "cbbPosType", "触联天下"); },
         [](const TSetupControls &c) {
             EXPECT_TRUE(c.Visible("cbbBankPort"));
             EXPECT_TRUE(c.Visible("lbl30"));
             EXPECT_FALSE(c.Visible("cbbMachine"));
         }},
        {"银联商务 shows the machine list",
         [&](TTouchSetupModel &m) { pick(m, "cbbPosType", "银联商务"); },
         [](const TSetupControls &c) {
             EXPECT_TRUE(c.Visible("cbbMachine"));
             EXPECT_FALSE(c.Visible("cbbBankPort"));
         }},
        {"通联商务 hides all three",
         [&](TTouchSetupModel &m) {
             // 触联天下 comes first because it shows the port list and its label; hiding them then
             // proves a real change.
             pick(m, "cbbPosType", "触联天下");
             pick(m, "cbbPosType", "通联商务");
         },
         [](const TSetupControls &c) {
             EXPECT_FALSE(c.Visible("cbbMachine"));
             EXPECT_FALSE(c.Visible("cbbBankPort"));
             EXPECT_FALSE(c.Visible("lbl30"));
         }},
        {"code that selects an entry runs no rule",
         [&](TTouchSetupModel &m) { m.Controls().Select("cbbWindowsPrinter", "COM3"); },
         [](const TSetupControls &c) { EXPECT_FALSE(c.Enabled("edtBaudRate")); }},
    };
    for (const RuleCase &row : cases) {
        SCOPED_TRACE(row.Why);
        // Each row gets a model of its own, so the changes one row makes to the controls do not
        // reach the next.
        auto model = Open();
        row.Act(*model);
        row.Expect(model->Controls());
    }
}

TEST(AiLibraryGradeTest, TheTwoLibrariesGradeByTheirVersionTables)
{
    const struct
    {
        const char *Version;
        int WmAceKG;
        int Snack;
    } cases[] = {
        {"0.0.0.0", 1, 1},  {"3.0.2.6", 1, 6},   {"3.0.2.7", 2, 6}, {"3.0.2.10", 3, 6},
        {"3.0.2.19", 3, 6}, {"3.0.2.20", 4, 6},  {"2.0.0.1", 1, 2}, {"2.0.0.2", 1, 3},
        {"2.0.0.5", 1, 4},  {"2.0.0.6", 1, 5},   {"2.0.0.9", 1, 5}, {"2.0.0.10", 1, 6},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(GradeWmAceKGLevel(row.Version), row.WmAceKG) << row.Version;
        EXPECT_EQ(GradeSnackDetectLevel(row.Version), row.Snack) << row.Version;
    }
    EXPECT_EQ(AiGradeLogLine("3.0.2.7", 2), "元芒Dll:3.0.2.7;version:2");
}

} // namespace
} // namespace settings::testing

namespace settings::testing {
namespace {

TEST_F(SetupTest, ThePriceTagDesignButtonShowsWithADesignerAndShowsItsErrorText)
{
    // The standard environment has no designer, so the button stays hidden. The model made by Open
    // lives to the end of this statement, which is long enough for the reference to its controls.
    EXPECT_FALSE(Open()->Controls().Visible("btnDesignPriceTag"));

    TTouchSetupEnvironment env = Environment();
    int designs = 0;
    env.ShowPriceTagDesigner = [&designs] {
        // The counter rises before the test, so the first call succeeds and the second throws. The
        // count of 2 at the end includes the call that failed.
        if (++designs == 2)
            throw std::runtime_error("BranchResourceRPC.saveBranchResource RPC ERROR：拒绝");
    };
    TTouchSetupModel model(std::move(env));
    EXPECT_TRUE(model.Controls().Visible("btnDesignPriceTag"));
    model.UserClick("btnDesignPriceTag");
    // Queued only after the first click, which must show nothing. The error thrown by the second
    // click has to be caught inside UserClick and shown with its text unchanged.
    prompt.ExpectMessage("BranchResourceRPC.saveBranchResource RPC ERROR：拒绝");
    model.UserClick("btnDesignPriceTag");
    EXPECT_EQ(designs, 2);
}

} // namespace
} // namespace settings::testing

namespace settings::testing {
namespace {

TEST_F(SetupTest, TheScaleConfigButtonsOpenTheDialogForTheirOwnFamilyBoxAndGroup)
{
    {
        auto plain = Open();
        EXPECT_FALSE(plain->Controls().Visible("btnConfigPlu"));
        EXPECT_FALSE(plain->Controls().Visible("btn3"));
    }
    // This test builds its environment itself and does not go through Open with the changed one,
    // so it makes sure that a running configuration is loaded. An existing one is kept.
    if (!running)
        LoadRunning();
    TTouchSetupEnvironment env = Environment();
    std::vector<std::pair<std::string, int>> opened;
    env.ShowPluConfig = [&opened](const std::string &family, int group) {
        // Recorded before the throw, so the failing call also appears in the list compared at the
        // end.
        opened.emplace_back(family, group);
        if (family == "大华TM-A")
            throw std::runtime_error("配置文件(MTPluConfig.xml)出错，请重新配置!bad");
    };
    TTouchSetupModel model(std::move(env));
    model.Create();
    ASSERT_TRUE(model.Controls().Visible("btnConfigPlu"));
    ASSERT_TRUE(model.Controls().Visible("btn3"));
    EXPECT_EQ(model.Controls().At("btn3").Caption, "配置条码秤");
    // The two boxes hold different families, so a button that reads the wrong box is caught. btn3
    // must pass cbbPlu2 with group 1, and btnConfigPlu must pass cbbPlu with group 0.
    model.Controls().Select("cbbPlu", "托利多");
    model.Controls().Select("cbbPlu2", "耐克斯MDS");
    model.UserClick("btn3");
    model.UserClick("btnConfigPlu");
    // The new selection runs no rule, yet the next click must pass it on. The button therefore has
    // to read its box at the moment of the click and not remember the earlier family.
    model.Controls().Select("cbbPlu2", "大华TM-A");
    prompt.ExpectMessage("配置文件(MTPluConfig.xml)出错，请重新配置!bad");
    model.UserClick("btn3");
    const std::vector<std::pair<std::string, int>> expected{
        {"耐克斯MDS", 1}, {"托利多", 0}, {"大华TM-A", 1}};
    EXPECT_EQ(opened, expected);
}

} // namespace
} // namespace settings::testing
