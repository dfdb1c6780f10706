#include "config/PosConfig.h"

#include "config/ICCardConfig.h"
#include "config/SettingValues.h"
#include "core/AtomicFile.h"
#include "core/Base64.h"
#include "core/Exception.h"
#include "core/Gbk.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace config {
namespace {

// A program folder of its own, with the tenant, hotlines and key the settings files use.
class DeviceSettingsTest : public ::testing::Test
{
protected:
    testsupport::TempDir dir;

    std::shared_ptr<TDeviceSettingsContext> MakeContext(const std::string &bookCode = "1001")
    {
        auto ctx = std::make_shared<TDeviceSettingsContext>();
        ctx->ProgramDir = dir.Path();
        ctx->BookCode = bookCode;
        ctx->ServiceHotline = "400-800-1234";
        ctx->SupersededHotline = "400-100-0000";
        ctx->Secret = std::make_shared<LocalSecret>(dir / "LocalKey.dat");
        return ctx;
    }
    void WritePosConfig(const std::string &body) const
    {
        core::WriteFileAtomically(dir / "PosConfig.xml",
                                  core::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
                                                  "<PosConfig>"
                                                  + body + "</PosConfig>"));
    }
    std::string FileText(const char *name) const
    {
        return core::GbkToUtf8(*core::ReadWholeFile(dir / name));
    }
    void TearDown() override { SetDeviceSettingsContext(nullptr); }
};

constexpr const char *kDrawer = "<CashDrawer Enabled=\"False\"/>";
constexpr const char *kDisplay = "<PoleDisplay Enabled=\"False\"/>";

TEST_F(DeviceSettingsTest, NoFileWritesTheGoldenDefaultsAndReadsThemBack)
{
    const auto ctx = MakeContext();
    TRetailPosConfig first(ctx);
    const auto written = core::ReadWholeFile(dir / "PosConfig.xml");
    ASSERT_TRUE(written);
    const auto golden =
        core::ReadWholeFile(std::filesystem::path(testsupport::InSource(TEST_DATA_DIR)) / "PosConfig.default.xml");
    ASSERT_TRUE(golden);
    EXPECT_EQ(*written, *golden) << core::GbkToUtf8(*written);
    EXPECT_FALSE(first.TouchFormStyleXml);
    EXPECT_FALSE(first.ActionSequenceList);
    EXPECT_FALSE(first.NewOrderDetailGridSetting);

    TRetailPosConfig second(ctx);
    EXPECT_EQ(second.Reader.PortNum, 0);
    EXPECT_EQ(second.Reader.BaudRate, 0);
    EXPECT_FALSE(second.Reader.Auto);
    EXPECT_EQ(second.Reader.CardType, "");
    EXPECT_EQ(second.Printer.BaudRate, 9600);
    EXPECT_TRUE(second.Printer.Auto);
    EXPECT_EQ(second.PoleDisplay.CompanyPhone, "400-800-1234");
    EXPECT_EQ(second.PosOption.CheckOrderType, "批量商品盘点");
    EXPECT_EQ(second.MisAllinPay.PayType, "通联商务");
    EXPECT_EQ(second.DepostParam.DepositValue4, 500);
    // The file is rewritten unchanged from what was read.
    second.SaveToFile(dir / "again.xml");
    EXPECT_EQ(*core::ReadWholeFile(dir / "again.xml"), *written);
}

TEST_F(DeviceSettingsTest, ReaderFallbacksApplyOnlyToMissingOrUnreadableAttributes)
{
    WritePosConfig(std::string(kDrawer) + kDisplay + "<Reader Name=\" D3-U \" Auto=\"maybe\"/>");
    TRetailPosConfig config(MakeContext());
    EXPECT_EQ(config.Reader.Name, "D3-U");
    EXPECT_EQ(config.Reader.PortNum, 1);
    EXPECT_EQ(config.Reader.BaudRate, 115200);
    EXPECT_TRUE(config.Reader.Auto);
    EXPECT_FALSE(config.Reader.CardDeliver);
    EXPECT_EQ(config.Reader.CardType, "Mifare1");
}

TEST_F(DeviceSettingsTest, BadCashDrawerEnabledFailsTheLoadAndKeepsNoInstance)
{
    const auto ctx = MakeContext();
    SetDeviceSettingsContext(ctx);
    for (const std::string drawer :
         {"<CashDrawer Port=\"COM1\"/>", "<CashDrawer Enabled=\"yes\"/>"}) {
        SCOPED_TRACE(drawer);
        WritePosConfig(drawer + kDisplay);
        try {
            GetRetailPosConfig();
            FAIL() << "no error";
        } catch (const ENoConfigFileError &e) {
            const std::string expected = drawer.find("yes") != std::string::npos
                                             ? "'yes' is not a valid boolean value"
                                             : "'' is not a valid boolean value";
            EXPECT_EQ(e.Text(), std::string("配置文件(PosConfig.xml)出错，请重新配置!") + expected);
        }
    }
    // Mended, the next call builds the instance.
    WritePosConfig(
        std::string("<CashDrawer Enabled=\"-1\" Port=\"COM1\" TriggerRepeatCount=\"3x\"/>")
        + kDisplay);
    const auto config = GetRetailPosConfig();
    EXPECT_TRUE(config->CashDrawer.Enabled);
    EXPECT_EQ(config->CashDrawer.TriggerRepeatCount, 3);
    EXPECT_EQ(GetRetailPosConfig(), config);
}

TEST_F(DeviceSettingsTest, UnreadableFilesRaiseTheirOwnText)
{
    core::WriteFileAtomically(dir / "PosConfig.xml", "<PosConfig><Printer");
    EXPECT_THROW(TRetailPosConfig{MakeContext()}, ENoConfigFileError);
    core::WriteFileAtomically(dir / "ICCardConfig.xml",
                              "<ICCardConfig><Printer EnableInvoice=\"x\"/></ICCardConfig>");
    try {
        TICCardConfig card(MakeContext());
        FAIL();
    } catch (const ENoConfigFileError &e) {
        EXPECT_EQ(e.Text(),
                  "配置文件(ICCardConfig.xml)出错，请重新配置!'x' is not a valid boolean value");
    }
}

TEST_F(DeviceSettingsTest, GuardedSectionsKeepWhatWasReadBeforeABadValue)
{
    WritePosConfig(std::string(kDrawer) + kDisplay
                   + "<SCalc Port=\"COM2\" CalcType=\"VIVA\"/>"
                     "<MisAllinPay Enabled=\"-1\" PayType=\"X\"/>"
                     "<SCalc Enabled=\"y\" Port=\" COM3 \" Interval=\"abc\" BaudRate=\"4800\"/>"
                     "<scalc Enabled=\"1\" Port=\"COM9\"/>"
                     "<PluConfig PluProvider=\" 顶尖 \" AutoDownload=\"no\" AppliedUpdate=\"2\"/>"
                     "<Unknown/>");
    TRetailPosConfig config(MakeContext());
    // The second SCalc wins; it stops at Interval; the lower-case element is not read.
    EXPECT_TRUE(config.SCalc.Enabled);
    EXPECT_EQ(config.SCalc.Port, "COM3");
    EXPECT_EQ(config.SCalc.Interval, 200);
    EXPECT_EQ(config.SCalc.BaudRate, 9600);
    // "-1" is no lenient Boolean: every default stays.
    EXPECT_FALSE(config.MisAllinPay.Enabled);
    EXPECT_EQ(config.MisAllinPay.PayType, "通联商务");
    EXPECT_EQ(config.PluConfig.PluProvider, "顶尖");
    EXPECT_FALSE(config.PluConfig.AutoDownload);
    EXPECT_FALSE(config.PluConfig.AppliedUpdate);
}

TEST_F(DeviceSettingsTest, ScaleWithoutEnabledKeepsEveryDefault)
{
    for (const std::string enabled : {"", "Enabled=\"-1\" "}) {
        SCOPED_TRACE(enabled);
        WritePosConfig(std::string(kDrawer) + kDisplay + "<SCalc " + enabled
                       + "Port=\"COM2\" CalcType=\"VIVA\" BaudRate=\"4800\"/>");
        TRetailPosConfig config(MakeContext());
        EXPECT_FALSE(config.SCalc.Enabled);
        EXPECT_EQ(config.SCalc.Port, "");
        EXPECT_EQ(config.SCalc.CalcType, "DS1X");
        EXPECT_EQ(config.SCalc.BaudRate, 9600);
    }
}

TEST_F(DeviceSettingsTest, BadDepositAmountResetsAllFourForBothTenantVariants)
{
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed);
        auto ctx = MakeContext("5001");
        if (listed)
            ctx->TenantLists.Set(tenantlist::DepositDefaults, {"5001"});
        WritePosConfig(std::string(kDrawer) + kDisplay
                       + "<DepostParam DepositValue1=\"10\" DepositValue3=\"三百\"/>");
        TRetailPosConfig config(ctx);
        const std::array<int, 4> expected =
            listed ? std::array{50, 100, 200, 500} : std::array{100, 200, 300, 500};
        EXPECT_EQ((std::array{config.DepostParam.DepositValue1,
                              config.DepostParam.DepositValue2,
                              config.DepostParam.DepositValue3,
                              config.DepostParam.DepositValue4}),
                  expected);
    }
}

TEST_F(DeviceSettingsTest, PoleDisplayTakesTheFixedMessageAndTheCurrentHotline)
{
    struct Case
    {
        const char *port, *fixed, *phone, *scrolling, *expectedPhone;
    };
    const Case cases[] = {
        {"OPOS7200", "欢迎光临", "400-100-0000", "欢迎光临", "400-800-1234"},
        {"OPOS", "欢迎光临", "021-123", "滚动", "021-123"},
        {"OPOS7200", "", "", "滚动", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port);
        WritePosConfig(std::string(kDrawer) + "<PoleDisplay Enabled=\"True\" Port=\"" + c.port
                       + "\" ScrollingIdleMessage=\"滚动\" FixedIdleMessage=\"" + c.fixed
                       + "\" CompanyPhone=\"" + c.phone + "\"/>");
        TRetailPosConfig config(MakeContext());
        EXPECT_EQ(config.PoleDisplay.ScrollingIdleMessage, c.scrolling);
        EXPECT_EQ(config.PoleDisplay.CompanyPhone, c.expectedPhone);
    }
}

TEST_F(DeviceSettingsTest, PrinterDrivenIsComputedAndSaveAndReloadSwapsTheInstance)
{
    SetDeviceSettingsContext(MakeContext());
    WritePosConfig("<Printer WinName=\"COM1\"/><CashDrawer Enabled=\"True\" Port=\"COM1\"/>"
                   + std::string(kDisplay));
    const auto held = GetRetailPosConfig();
    EXPECT_TRUE(held->CashDrawer.PrinterDriven);

    TRetailPosConfig changed = *held;
    changed.CashDrawer.Port = "com1";
    changed.SCalc.Port = "COM4";
    const auto fresh = changed.SaveAndReload();
    EXPECT_EQ(GetRetailPosConfig(), fresh);
    EXPECT_FALSE(fresh->CashDrawer.PrinterDriven);
    EXPECT_EQ(fresh->SCalc.Port, "COM4");
    // The job that held the old instance still reads its values.
    EXPECT_TRUE(held->CashDrawer.PrinterDriven);
    EXPECT_EQ(held->CashDrawer.Port, "COM1");
}

TEST_F(DeviceSettingsTest, PosOptionReadingOrderDecidesWhatSurvives)
{
    struct Case
    {
        const char *name;
        const char *attributes;
        bool screenSaver;
        int idle;
        bool fullScreen;
        int selfCount;
    };
    const Case cases[] = {
        {"NoFastModeKeepsDefaults",
         "EnableScreenSaver=\"1\" IdleMinute=\"5\" VoiceCount=\"3\"",
         false,
         0,
         true,
         0},
        {"BadIdleMinuteStopsThere",
         "FastMode=\"1\" EnableScreenSaver=\"1\" IdleMinute=\"five\" FullScreen=\"0\"",
         true,
         0,
         true,
         0},
        {"SelfCountFollowsVoiceCount",
         "FastMode=\"0\" VoiceCount=\"3\" FullScreen=\"0\"",
         false,
         0,
         false,
         3},
        {"SelfCountWhenPresent",
         "FastMode=\"0\" VoiceCount=\"3\" SelfCount=\"2\"",
         false,
         0,
         true,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WritePosConfig(std::string(kDrawer) + kDisplay + "<PosOption " + c.attributes + "/>");
        TRetailPosConfig config(MakeContext());
        EXPECT_EQ(config.PosOption.EnableScreenSaver, c.screenSaver);
        EXPECT_EQ(config.PosOption.IdleMinute, c.idle);
        EXPECT_EQ(config.PosOption.FullScreen, c.fullScreen);
        EXPECT_EQ(config.PosOption.SelfCount, c.selfCount);
    }
}

TEST_F(DeviceSettingsTest, TenantRulesOfTheOptions)
{
    auto ctx = MakeContext("7007");
    ctx->TenantLists.Set(tenantlist::YmShowSpuItem, {"7007"});
    ctx->TenantLists.Set(tenantlist::VoiceDefaults, {"7007"});
    ctx->TenantLists.Set(tenantlist::ForceShowPos, {"7007"});
    WritePosConfig(std::string(kDrawer) + kDisplay
                   + "<PosOption FastMode=\"1\" YmShowSpuItem=\"0\"/>");
    TRetailPosConfig config(ctx);
    EXPECT_TRUE(config.PosOption.YmShowSpuItem);
    EXPECT_EQ(config.PosOption.VoiceEnable, 1);
    EXPECT_EQ(config.PosOption.VoiceCount, 1);
    EXPECT_EQ(config.PosOption.SelfCount, 1);
    EXPECT_TRUE(config.PosOption.ForceShowPos);
    config.SaveToFile(dir / "PosConfig.xml");
    EXPECT_NE(FileText("PosConfig.xml").find("YmShowSpuItem=\"1\""), std::string::npos);
}

TEST_F(DeviceSettingsTest, ButtonListsKeepDocumentOrderAndABadOrderFailsTheLoad)
{
    WritePosConfig(
        std::string(kDrawer) + kDisplay
        + "<ActionSequence_List><ActionSequence><action_name> 挂单 </action_name>"
          "<action_order> 2 </action_order><other/></ActionSequence>"
          "<ActionSequence><action_order>1</action_order><action_short_cut>F3</action_short_cut>"
          "</ActionSequence><Skipped/></ActionSequence_List>");
    TRetailPosConfig config(MakeContext());
    ASSERT_TRUE(config.ActionSequenceList);
    ASSERT_EQ(config.ActionSequenceList->size(), 2u);
    EXPECT_EQ((*config.ActionSequenceList)[0].action_name, "挂单");
    EXPECT_EQ((*config.ActionSequenceList)[0].action_order, 2);
    EXPECT_EQ((*config.ActionSequenceList)[1].action_order, 1);
    EXPECT_EQ((*config.ActionSequenceList)[1].action_short_cut, "F3");
    EXPECT_FALSE(config.DetailActionSequenceList);

    WritePosConfig(std::string(kDrawer) + kDisplay
                   + "<CardActionSequence_List><ActionSequence><action_order>二</action_order>"
                     "</ActionSequence></CardActionSequence_List>");
    EXPECT_THROW(TRetailPosConfig{MakeContext()}, ENoConfigFileError);
}

TEST_F(DeviceSettingsTest, GridSettingRoundTripsAndABadColumnTextKeepsTheName)
{
    const std::vector<TColumnCustomSettingXml> columns = {
        {1, "商品名称", 120, true, false, false},
        {2, "数量", 60, true, true, false},
        {3, "我的列", 80, false, true, true},
    };
    const std::string text = ColumnListToBase64(columns);
    const std::string inner = core::Base64DecodeStr(text);
    EXPECT_EQ(inner.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<", 0), 0u) << inner;
    EXPECT_EQ(inner.find('\n', inner.find("\r\n") + 2) - 1,
              inner.find('\r', inner.find("\r\n") + 2));
    EXPECT_NE(inner.find(core::Utf8ToGbk("商品名称")), std::string::npos);

    WritePosConfig(std::string(kDrawer) + kDisplay
                   + "<NewOrderDetailGridSetting><表格定制设置 表格名=\" 明细 \"><列定制设置列表>"
                   + text + "</列定制设置列表></表格定制设置></NewOrderDetailGridSetting>");
    TRetailPosConfig config(MakeContext());
    ASSERT_TRUE(config.NewOrderDetailGridSetting);
    EXPECT_EQ(config.NewOrderDetailGridSetting->GridName, "明细");
    ASSERT_TRUE(config.NewOrderDetailGridSetting->Columns);
    const auto &read = *config.NewOrderDetailGridSetting->Columns;
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read[i].Index, columns[i].Index);
        EXPECT_EQ(read[i].Name, columns[i].Name);
        EXPECT_EQ(read[i].Width, columns[i].Width);
        EXPECT_EQ(read[i].Visible, columns[i].Visible);
        EXPECT_EQ(read[i].AllowHide, columns[i].AllowHide);
        EXPECT_EQ(read[i].Custom, columns[i].Custom);
    }

    WritePosConfig(std::string(kDrawer) + kDisplay
                   + "<NewOrderDetailGridSetting><表格定制设置 表格名=\"明细\"><列定制设置列表>"
                   + core::Base64EncodeStr("not a document")
                   + "</列定制设置列表></表格定制设置>"
                     "</NewOrderDetailGridSetting>");
    TRetailPosConfig bad(MakeContext());
    ASSERT_TRUE(bad.NewOrderDetailGridSetting);
    EXPECT_EQ(bad.NewOrderDetailGridSetting->GridName, "明细");
    EXPECT_FALSE(bad.NewOrderDetailGridSetting->Columns);
}

TEST_F(DeviceSettingsTest, FullFileKeepsEveryValueAndProtectsThePasswords)
{
    const auto ctx = MakeContext();
    TRetailPosConfig config(ctx);
    config.Printer = {
        "L1", "P1", "COM3", "C1", false, 19200, "标签机", "价签机", true, true, 500, 15, true};
    config.Reader = {"SURE-7", "drv", "COM", 4, 9600, true, true, "4442", "KP1"};
    config.CashDrawer = {true, "1B 70 00", "COM3", 2, false};
    config.PoleDisplay.Enabled = true;
    config.PoleDisplay.Port = "COM5";
    config.PoleDisplay.FixedIdleMessage = " 欢迎 ";
    config.PoleDisplay.ShowType = 2;
    config.PoleDisplay.MessageFixed = true;
    config.PoleDisplay.Brand = "HS";
    config.PosOption.IdleMinute = 7;
    config.PosOption.DefaultCouponType = "美团";
    config.PosOption.PartnerUserName = "partner";
    config.PosOption.PartnerPassword = "p@ss word";
    config.PosOption.ShowJinUnit = 1;
    config.SCalc = {true, "COM2", false, "VIVA", true, 300, true, "WINTEC_S66_NEW", 4800};
    config.MisAllinPay = {true, "银联", "扫码", "COM6", "SN1"};
    config.PluConfig = {"顶尖", false, "大华TM-A", true, true};
    config.DepostParam = {10, 20, 30, 40};
    config.FaceParam = {"http://face", "admin", "face-secret"};
    config.TouchFormStyleXml =
        TTouchFormStyleXml{1, 2, 3, 4, 5, 6, 7, true, 8, 9, 10, true, true, true, "水果"};
    config.ActionSequenceList = TActionSequenceList{{"结算", 1, "F1"}};
    config.DetailActionSequenceList = TActionSequenceList{{"删除", 2, "Del"}};
    config.InputActionSequenceList = TActionSequenceList{{"确定", 3, ""}};
    config.CardActionSequenceList = TActionSequenceList{{"发卡", 4, "F9"}};
    config.NewOrderDetailGridSetting = TGridCustomSettingXml{
        "明细", std::vector<TColumnCustomSettingXml>{{1, "名称", 100, true, true, false}}};
    config.SaveToFile(config.FileName());

    const std::string bytes = *core::ReadWholeFile(dir / "PosConfig.xml");
    EXPECT_EQ(bytes.find("p@ss word"), std::string::npos);
    EXPECT_EQ(bytes.find("face-secret"), std::string::npos);
    EXPECT_NE(bytes.find(core::Utf8ToGbk("标签机")), std::string::npos);
    const std::string text = core::GbkToUtf8(bytes);
    const char *order[] = {"<Printer",
                           "<Reader",
                           "<CashDrawer",
                           "<PoleDisplay",
                           "<PosOption",
                           "<SCalc",
                           "<MisAllinPay",
                           "<PluConfig",
                           "<DepostParam",
                           "<FaceParam",
                           "<TouchFormStyleXml",
                           "<NewOrderDetailGridSetting",
                           "<ActionSequence_List",
                           "<DetailActionSequence_List",
                           "<InputActionSequence_List",
                           "<CardActionSequence_List"};
    std::size_t at = 0;
    for (const char *element : order) {
        const std::size_t found = text.find(element, at);
        ASSERT_NE(found, std::string::npos) << element;
        at = found;
    }
    EXPECT_NE(text.find("FixedIdleMessage=\" 欢迎 \""), std::string::npos);

    TRetailPosConfig back(ctx);
    EXPECT_EQ(back.Printer.LabelWinName, "标签机");
    EXPECT_EQ(back.Printer.BaudRate, 19200);
    EXPECT_TRUE(back.Printer.Error);
    EXPECT_EQ(back.Reader.CardType, "4442");
    EXPECT_EQ(back.Reader.PortNum, 4);
    EXPECT_EQ(back.CashDrawer.TriggerCommand, "1B 70 00");
    EXPECT_EQ(back.CashDrawer.TriggerRepeatCount, 2);
    EXPECT_TRUE(back.CashDrawer.PrinterDriven);
    EXPECT_EQ(back.PoleDisplay.FixedIdleMessage, " 欢迎 ");
    EXPECT_EQ(back.PoleDisplay.ShowType, 2);
    EXPECT_TRUE(back.PoleDisplay.MessageFixed);
    EXPECT_EQ(back.PosOption.IdleMinute, 7);
    EXPECT_EQ(back.PosOption.DefaultCouponType, "美团");
    EXPECT_EQ(back.PosOption.PartnerPassword, "p@ss word");
    EXPECT_EQ(back.PosOption.ShowJinUnit, 1);
    EXPECT_EQ(back.SCalc.SystemType, "WINTEC_S66_NEW");
    EXPECT_EQ(back.SCalc.Interval, 300);
    EXPECT_FALSE(back.SCalc.DirectShow);
    EXPECT_EQ(back.MisAllinPay.AMachine, "COM6");
    EXPECT_EQ(back.PluConfig.PluProvider2, "大华TM-A");
    EXPECT_TRUE(back.PluConfig.AppliedUpdate);
    EXPECT_EQ(back.DepostParam.DepositValue3, 30);
    EXPECT_EQ(back.FaceParam.FacePass, "face-secret");
    ASSERT_TRUE(back.TouchFormStyleXml);
    EXPECT_EQ(back.TouchFormStyleXml->OrderFruitWidth, 10);
    EXPECT_TRUE(back.TouchFormStyleXml->ShowScreenJin);
    EXPECT_EQ(back.TouchFormStyleXml->POSSystemType, "水果");
    ASSERT_TRUE(back.CardActionSequenceList);
    EXPECT_EQ((*back.CardActionSequenceList)[0].action_short_cut, "F9");
    ASSERT_TRUE(back.NewOrderDetailGridSetting && back.NewOrderDetailGridSetting->Columns);
    EXPECT_EQ(back.NewOrderDetailGridSetting->Columns->at(0).Name, "名称");
}

// Every section as a person would write it: any element order, odd blanks, Booleans in all
// their forms. Read, written and read again, it must come out the same, in GBK.
TEST_F(DeviceSettingsTest, HandWrittenFileWithEverySectionSurvivesASave)
{
    const std::string grid = ColumnListToBase64(
        {{1, "品名", 150, true, false, false}, {2, "金额", 80, false, true, true}});
    WritePosConfig(
        "<FaceParam FaceUrl=\" http://10.0.0.5:8080 \" FaceUser=\"gate\"/>"
        "<CardActionSequence_List><ActionSequence><action_name>读卡</action_name><action_order>1</"
        "action_order>"
        "<action_short_cut>F5</action_short_cut></ActionSequence></CardActionSequence_List>"
        "<Printer LDN=\"l\" PortName=\"p\" WinName=\" COM2 \" ChoiceName=\"c\" Auto=\"0\" "
        "BaudRate=\"$4B00\""
        " LabelWinName=\"标签打印机\" PriceTagWinName=\"价签\" EnableInvoice=\"True\" "
        "PriceTagCenter=\"-1\""
        " CacheTime=\"800\" PageSize=\"12\" Error=\"false\"/>"
        "<Reader Name=\"SURE-7\" DriverName=\"d\" PortType=\"COM\" PortNum=\"3\" BaudRate=\"9600\" "
        "Auto=\"1\""
        " CardDeliver=\"TRUE\" CardType=\" 4442 \" PasswdKeyType=\"K1\"/>"
        "<CashDrawer Enabled=\"1\" TriggerCommand=\"27,112,48,16,60\" Port=\"COM2\" "
        "TriggerRepeatCount=\"2\"/>"
        "<PoleDisplay Enabled=\"True\" Port=\"COM4\" DeviceName=\"VFD\" "
        "ScrollingIdleMessage=\"欢迎光临\""
        " MessageColor=\"ff0000\" MessageShowType=\"1\" FixedIdleMessage=\"本店会员日\" "
        "ShowType=\"1\""
        " SecondScreenTop=\"10\" SecondScreenLeft=\"1024\" SecondScreenWidth=\"1024\" "
        "SecondScreenHeight=\"768\""
        " ImageTime=\"5\" ImageCount=\"3\" MessageFixed=\"1\" CompanyPhone=\"021-5555\" "
        "Brand=\"HS_VG210A\""
        " SecondScreenFixed=\"1\"/>"
        "<PosOption FastMode=\"yes\" EnableScreenSaver=\"1\" IdleMinute=\"15\" FullScreen=\"0\""
        " CheckOrderType=\"逐个商品盘点\" MaxCategoryRow=\"3\" OptionVersion=\"9\" VRNShopNo=\"S1\""
        " VoiceEnable=\"1\" VoiceCount=\"2\" ReturnCount=\"1\" FrmBookCode=\"2001\" "
        "FrmBranchNum=\"7\""
        " ForceShowPos=\"1\" BarEnableWeighRound=\"2\" DiscountMoney=\"5\" ShowJinUnit=\"1\" "
        "ShowSpuItem=\"1\""
        " DiscountVoice=\"1\" DefaultDepositPay=\"现金\" DefaultCouponType=\"快手\" "
        "DefaultDiscountType=\"折扣率\""
        " PartnerUserName=\"pu\" PartnerServerUrl=\"https://partner\"/>"
        "<SCalc Enabled=\"t\" Port=\"COM5\" DirectShow=\"n\" CalcType=\"VIVA\" DownPrice=\"y\" "
        "Interval=\"250\""
        " ContinuationWay=\"1\" SystemType=\"BIZERBA\" BaudRate=\"4800\"/>"
        "<MisAllinPay Enabled=\"1\" PayType=\"银联商务\" AlipayType=\"A\" AMachine=\"COM6\" "
        "AlipaySn=\"SN9\"/>"
        "<PluConfig PluProvider=\"大华TM-A\" AutoDownload=\"0\" PluProvider2=\"顶尖\" "
        "AutoDownload2=\"1\" AppliedUpdate=\"1\"/>"
        "<DepostParam DepositValue1=\"20\" DepositValue2=\"40\" DepositValue3=\"60\" "
        "DepositValue4=\"80\"/>"
        "<TouchFormStyleXml ActionPageIndex=\"1\" CategoryWidth=\"90\" CategorySize=\"12\" "
        "PosItemWidth=\"100\""
        " PositemSize=\"11\" PosItemHeigh=\"60\" CategoryHeigh=\"50\" OrderDetailWidth=\"400\" "
        "ItemQueryRate=\"120\""
        " OrderFruitWidth=\"300\" POSSystemType=\"水果\" ShowStandardPrice=\"1\" "
        "UserJinPrice=\"1\" OrderJin=\"0\""
        " ShowScreenJin=\"1\"/>"
        "<NewOrderDetailGridSetting><表格定制设置 表格名=\"销售明细\"><列定制设置列表>"
        + grid
        + "</列定制设置列表></表格定制设置></NewOrderDetailGridSetting>"
          "<ActionSequence_List><ActionSequence><action_name>结算</action_name><action_order>1</"
          "action_order>"
          "</ActionSequence><ActionSequence><action_name>挂单</action_name><action_order>2</"
          "action_order>"
          "</ActionSequence></ActionSequence_List>"
          "<DetailActionSequence_List><ActionSequence><action_name>删除</action_name></"
          "ActionSequence>"
          "</DetailActionSequence_List>"
          "<InputActionSequence_List/>");
    const auto ctx = MakeContext();
    TRetailPosConfig read(ctx);
    EXPECT_EQ(read.Printer.WinName, "COM2");
    EXPECT_EQ(read.Printer.BaudRate, 19200);
    EXPECT_FALSE(read.Printer.Auto);
    EXPECT_TRUE(read.Printer.PriceTagCenter);
    EXPECT_EQ(read.Reader.CardType, "4442");
    EXPECT_TRUE(read.CashDrawer.PrinterDriven);
    EXPECT_EQ(read.PoleDisplay.SecondScreenHeight, 768);
    EXPECT_EQ(read.PosOption.CheckOrderType, "逐个商品盘点");
    EXPECT_EQ(read.PosOption.SelfCount, 2);
    EXPECT_EQ(read.PosOption.DefaultCouponType, "快手");
    EXPECT_EQ(read.SCalc.SystemType, "BIZERBA");
    EXPECT_FALSE(read.SCalc.DirectShow);
    EXPECT_EQ(read.PluConfig.PluProvider2, "顶尖");
    EXPECT_EQ(read.DepostParam.DepositValue4, 80);
    EXPECT_EQ(read.FaceParam.FaceUrl, "http://10.0.0.5:8080");
    ASSERT_TRUE(read.TouchFormStyleXml);
    EXPECT_EQ(read.TouchFormStyleXml->POSSystemType, "水果");
    ASSERT_TRUE(read.NewOrderDetailGridSetting && read.NewOrderDetailGridSetting->Columns);
    EXPECT_EQ(read.NewOrderDetailGridSetting->Columns->size(), 2u);
    ASSERT_TRUE(read.ActionSequenceList && read.DetailActionSequenceList
                && read.InputActionSequenceList && read.CardActionSequenceList);
    EXPECT_EQ(read.ActionSequenceList->size(), 2u);
    EXPECT_TRUE(read.InputActionSequenceList->empty());

    read.SaveToFile(dir / "PosConfig.xml");
    const std::string once = *core::ReadWholeFile(dir / "PosConfig.xml");
    EXPECT_NE(once.find(core::Utf8ToGbk("标签打印机")), std::string::npos);
    EXPECT_NE(once.find("encoding=\"GBK\""), std::string::npos);
    TRetailPosConfig again(ctx);
    again.SaveToFile(dir / "PosConfig.xml");
    EXPECT_EQ(*core::ReadWholeFile(dir / "PosConfig.xml"), once);
    EXPECT_EQ(again.PoleDisplay.FixedIdleMessage, "本店会员日");
    EXPECT_EQ(again.NewOrderDetailGridSetting->Columns->at(1).Name, "金额");
    EXPECT_TRUE(again.NewOrderDetailGridSetting->Columns->at(1).Custom);
}

TEST_F(DeviceSettingsTest, PlainPasswordsAreReadAndWrittenBackProtected)
{
    WritePosConfig(std::string(kDrawer) + kDisplay
                   + "<FaceParam FaceUser=\"u\" FacePass=\" plain \"/>");
    TRetailPosConfig config(MakeContext());
    EXPECT_EQ(config.FaceParam.FacePass, "plain");
    config.SaveToFile(config.FileName());
    EXPECT_EQ(FileText("PosConfig.xml").find("plain"), std::string::npos);
    EXPECT_EQ(TRetailPosConfig(MakeContext()).FaceParam.FacePass, "plain");
}

TEST_F(DeviceSettingsTest, ICCardConfigDefaultsCloneAndIgnoredElements)
{
    const auto ctx = MakeContext();
    TICCardConfig fresh(ctx);
    const std::string text = FileText("ICCardConfig.xml");
    EXPECT_NE(
        text.find("<Printer LDN=\"\" PortName=\"\" WinName=\"\" ChoiceName=\"\" Auto=\"True\" "
                  "BaudRate=\"9600\" LabelWinName=\"\" PriceTagWinName=\"\" EnableInvoice=\"0\" "
                  "PriceTagCenter=\"0\" CacheTime=\"300\" PageSize=\"20\" Error=\"0\" />"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find("<Reader Name=\"\" DriverName=\"\" PortType=\"\" PortNum=\"0\" BaudRate=\"0\" "
                  "Auto=\"False\" CardDeliver=\"False\" CardType=\"\" PasswdKeyType=\"\" />"),
        std::string::npos);
    EXPECT_EQ(TICCardConfig(ctx).Reader.PortNum, 0);

    core::WriteFileAtomically(
        dir / "ICCardConfig.xml",
        "<ICCardConfig><Scale Port=\"COM1\"/><Reader Name=\"RF-U010\"/></ICCardConfig>");
    TICCardConfig read(ctx);
    EXPECT_EQ(read.Reader.CardType, "Mifare1");
    EXPECT_EQ(read.Reader.BaudRate, 115200);

    TPrinter receipt;
    receipt.WinName = "COM2";
    receipt.Auto = false;
    receipt.BaudRate = 19200;
    receipt.CacheTime = 900;
    receipt.LabelWinName = "Label";
    read.Printer = receipt.Clone();
    EXPECT_EQ(read.Printer.WinName, "COM2");
    EXPECT_FALSE(read.Printer.Auto);
    EXPECT_EQ(read.Printer.BaudRate, 19200);
    EXPECT_EQ(read.Printer.CacheTime, 300);
    EXPECT_EQ(read.Printer.LabelWinName, "");
    SetDeviceSettingsContext(ctx);
    const auto saved = read.SaveAndReload();
    EXPECT_EQ(GetICCardConfig(), saved);
    EXPECT_EQ(FileText("ICCardConfig.xml").find("Scale"), std::string::npos);
    EXPECT_EQ(saved->Printer.WinName, "COM2");
}

// --- The value rules ------------------------------------------------------------------------

struct IntCase
{
    const char *name;
    const char *text;
    std::optional<int> value;
};
const IntCase kIntCases[] = {
    {"LeadingBlanks", " 12", 12},
    {"Plus", "+5", 5},
    {"Minus", "-7", -7},
    {"Dollar", "$1F", 31},
    {"ZeroX", "0x1F", 31},
    {"LoneX", "x10", 16},
    {"Exponent", "1e3", std::nullopt},
    {"Empty", "", std::nullopt},
    {"Letters", "abc", std::nullopt},
    {"TrailingBlank", "12 ", std::nullopt},
    {"TooLarge", "2147483648", std::nullopt},
    {"Smallest", "-2147483648", -2147483647 - 1},
};
class SettingIntTest : public ::testing::TestWithParam<IntCase>
{
};
TEST_P(SettingIntTest, ReadsAsTheSettingsFilesDo)
{
    EXPECT_EQ(TryReadSettingInt(GetParam().text), GetParam().value);
    if (!GetParam().value) {
        EXPECT_THROW(ReadSettingInt(GetParam().text), core::EConvertError);
    }
}
INSTANTIATE_TEST_SUITE_P(Values,
                         SettingIntTest,
                         ::testing::ValuesIn(kIntCases),
                         [](const auto &row) { return std::string(row.param.name); });

struct BoolCase
{
    const char *name;
    const char *text;
    std::optional<bool> strict;
    std::optional<bool> lenient;
};
const BoolCase kBoolCases[] = {
    {"True", "True", true, true},
    {"UpperFalse", "FALSE", false, false},
    {"One", "1", true, true},
    {"Zero", "0", false, false},
    {"MinusOne", "-1", true, std::nullopt},
    {"Two", "2", true, std::nullopt},
    {"Yes", "yes", std::nullopt, true},
    {"N", "N", std::nullopt, false},
    {"Empty", "", std::nullopt, std::nullopt},
    {"Ja", "ja", std::nullopt, std::nullopt},
};
class SettingBoolTest : public ::testing::TestWithParam<BoolCase>
{
};
TEST_P(SettingBoolTest, StrictLenientAndFallbackRules)
{
    const BoolCase &c = GetParam();
    EXPECT_EQ(TryReadStrictBool(c.text), c.strict);
    EXPECT_EQ(TryReadLenientBool(c.text), c.lenient);
    EXPECT_EQ(ReadFallbackBool(c.text, true), c.strict.value_or(true));
    EXPECT_EQ(ReadFallbackBool(c.text, false), c.strict.value_or(false));
    if (!c.strict) {
        EXPECT_THROW(ReadStrictBool(c.text), core::EConvertError);
    }
    if (!c.lenient) {
        EXPECT_THROW(ReadLenientBool(c.text), core::EConvertError);
    }
}
INSTANTIATE_TEST_SUITE_P(Values,
                         SettingBoolTest,
                         ::testing::ValuesIn(kBoolCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(SettingBoolFormsTest, WritesTheThreeForms)
{
    EXPECT_EQ(WriteSettingBool(true, BoolForm::Word), "True");
    EXPECT_EQ(WriteSettingBool(false, BoolForm::Word), "False");
    EXPECT_EQ(WriteSettingBool(true, BoolForm::Digit), "1");
    EXPECT_EQ(WriteSettingBool(true, BoolForm::Sign), "-1");
    EXPECT_EQ(WriteSettingBool(false, BoolForm::Sign), "0");
}

} // namespace
} // namespace config
