// The settings screen's save: the checks in their order with nothing changed by a refusal, the
// values a save writes (read back from the files by fresh objects), the scale library's file,
// the all-or-none file set, the stored value of an untouched list, and the running snapshot.
#include "SetupFixture.h"

#include "params/session/TillRuntime.h"

namespace settings::testing {
namespace {

using testsupport::PromptKind;

//! Recognition switched on with every value it needs, so that one change makes one refusal.
void RecognitionReady(TTouchSetupModel &m, const std::string &provider)
{
    m.UserSetChecked("chkAI", true);
    Pick(m, "cbbAiType", provider);
    Pick(m, "cbbCamera", "2");
    for (const char *field : {"edtWeight", "edtReatWeigh", "edtAIX", "edtAIY", "edtAIWidth", "edtAIHeight"})
        m.UserSetText(field, "30");
    Pick(m, "cbbAIShowType", "常规模式");
}

class SaveTest : public SetupTest
{
protected:
    SaveTest()
    {
        WriteBaseFiles();
        // the speech library a till with spoken reminders has beside the program
        core::WriteFileAtomically(dir / "ttspeaker.dll", "tts");
    }

    //! The settings files every case starts from, and the running configuration read from them.
    void WriteBaseFiles()
    {
        std::filesystem::remove(dir / "PosConfig.xml");
        WriteConfig("<DBServer AutoSynchMinutes=\"30\" AINewVersion=\"2\"/>"
                    "<HandyTerminal PluProvider=\"托利多\" AutoDownload=\"True\"/>");
        StorePosConfig([](config::TRetailPosConfig &p) {
            p.Printer.WinName = "Receipt-58";
            p.Reader.Name = "SURE-7";
            p.Reader.CardType = "";
            p.PosOption.OptionVersion = 4;
        });
        config::TICCardConfig card(device);
        LoadRunning();
    }

    //! The three settings files as they are now.
    std::vector<std::string> Files() const
    {
        return {Bytes("Config.xml"), Bytes("PosConfig.xml"), Bytes("ICCardConfig.xml"),
                Bytes("NKSbalance.ini")};
    }
};

struct CheckCase
{
    const char *Refusal;
    std::function<void(TTouchSetupModel &)> Edit;
};

TEST_F(SaveTest, EachCheckRefusesInItsOrderAndARefusalChangesNothing)
{
    const std::vector<CheckCase> cases = {
        {"条码秤型号不能设置相同！",
         [](TTouchSetupModel &m) {
             Pick(m, "cbbPlu", "托利多");
             Pick(m, "cbbPlu2", "托利多");
             m.UserSetText("edtDeposit1", "100000");
         }},
        {"启用AI后，请选择AI类型！",
         [](TTouchSetupModel &m) {
             RecognitionReady(m, "PellowAI");
             m.Controls().ClearSelection("cbbAiType");
         }},
        {"启用AI后，请选择摄像头",
         [](TTouchSetupModel &m) {
             RecognitionReady(m, "支付宝AI");
             m.Controls().ClearSelection("cbbCamera");
         }},
        {"AI重量识别大于0",
         [](TTouchSetupModel &m) {
             RecognitionReady(m, "支付宝AI");
             m.UserSetText("edtWeight", "0");
         }},
        {"AI重新识别重量大于0",
         [](TTouchSetupModel &m) {
             RecognitionReady(m, "支付宝AI");
             m.UserSetText("edtReatWeigh", "-1");
         }},
        {"坐标X要大于0",
         [](TTouchSetupModel &m) {
             RecognitionReady(m, "PellowAI");
             m.UserSetText("edtAIX", "0");
             m.UserSetText("edtAIHeight", "0");
         }},
        {"高度要大于0",
         [](TTouchSetupModel &m) {
             RecognitionReady(m, "PellowAI");
             m.UserSetText("edtAIHeight", "0");
         }},
        {"支付宝AI1.0不支持弹窗模式",
         [](TTouchSetupModel &m) {
             RecognitionReady(m, "PellowAI");
             Pick(m, "cbbAIShowType", "弹窗模式");
         }},
        {"会员优惠金额大于0",
         [](TTouchSetupModel &m) {
             m.UserSetChecked("chkTtsSpeak", true);
             m.UserSetChecked("chkSettleVoice", true);
             m.UserSetText("edtDiscount", "-1");
         }},
        {"'x1' is not a valid integer value",
         [](TTouchSetupModel &m) {
             m.UserSetChecked("rbContact", true);
             m.UserSetText("edtPortNum", "x1");
             m.UserSetText("edtDeposit2", "100000");
         }},
        {"存款参数3不允许大于99999",
         [](TTouchSetupModel &m) {
             m.UserSetText("edtDeposit3", "100000");
             m.UserSetText("edtDeposit4", "100000");
         }},
        {"请设置COM口！", [](TTouchSetupModel &m) { Pick(m, "cbbPosType", "触联天下"); }},
    };
    const std::vector<std::string> before = Files();
    const auto runningBefore = running;
    const auto posBefore = config::GetRetailPosConfig();
    const auto cardBefore = config::GetICCardConfig();
    for (const CheckCase &row : cases) {
        SCOPED_TRACE(row.Refusal);
        auto model = Open();
        row.Edit(*model);
        EXPECT_EQ(SaveRefused(*model, row.Refusal), TSaveOutcome::Refused);
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(running, runningBefore);
        EXPECT_EQ(running->DBServer.AutoSynchMinutes, 30);
        EXPECT_EQ(config::GetRetailPosConfig(), posBefore);
        EXPECT_EQ(config::GetICCardConfig(), cardBefore);
        EXPECT_EQ(model->SettingsCopy()->PosOption.OptionVersion, 4);
    }
    EXPECT_EQ(swaps, 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SaveTest, TheBoundaryValuesOfTheChecksPass)
{
    const std::vector<std::pair<const char *, std::function<void(TTouchSetupModel &)>>> cases = {
        {"PellowAI's popup at grade 2",
         [this](TTouchSetupModel &m) {
             versions[kWmAceKGLibrary] = "3.0.2.7";
             m.Refresh();
             RecognitionReady(m, "PellowAI");
             Pick(m, "cbbAIShowType", "弹窗模式");
         }},
        {"one label-scale row empty",
         [](TTouchSetupModel &m) {
             m.Controls().ClearSelection("cbbPlu");
             Pick(m, "cbbPlu2", "托利多");
         }},
        {"the payment platform's recognition with X 0",
         [](TTouchSetupModel &m) {
             RecognitionReady(m, "支付宝AI");
             m.UserSetText("edtAIX", "0");
         }},
        {"a settlement amount of 0",
         [](TTouchSetupModel &m) {
             m.UserSetChecked("chkTtsSpeak", true);
             m.UserSetChecked("chkSettleVoice", true);
             m.UserSetText("edtDiscount", "0");
         }},
        {"deposit 99999", [](TTouchSetupModel &m) { m.UserSetText("edtDeposit3", "99999"); }},
        {"通联商务 needs no port", [](TTouchSetupModel &m) { Pick(m, "cbbPosType", "通联商务"); }},
    };
    for (const auto &[why, edit] : cases) {
        SCOPED_TRACE(why);
        versions.clear();
        WriteBaseFiles();
        auto model = Open();
        edit(*model);
        EXPECT_EQ(SaveOk(*model), TSaveOutcome::Saved);
    }
}

// The serial receipt printer's pause takes 300 to 600 ms: a stored or typed number outside shows
// and is saved as the nearer end once the field is left.
TEST_F(SaveTest, ThePrintIntervalTakes300To600)
{
    StorePosConfig([](config::TRetailPosConfig &p) {
        p.Printer.WinName = "COM3";
        p.Printer.CacheTime = 900;
    });
    EXPECT_EQ(Open()->Controls().Text("edtCacheTime"), "600") << "a stored 900";
    struct Case
    {
        const char *typed;
        const char *shown;
        int saved;
    };
    const Case cases[] = {{"299", "300", 300}, {"300", "300", 300}, {"450", "450", 450},
                          {"600", "600", 600}, {"601", "600", 600}, {"", "300", 300}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        auto model = Open();
        model->UserSetText("edtCacheTime", c.typed);
        model->UserLeaveField("edtCacheTime");
        EXPECT_EQ(model->Controls().Text("edtCacheTime"), c.shown);
        ASSERT_EQ(SaveOk(*model), TSaveOutcome::Saved);
        EXPECT_EQ(config::TRetailPosConfig(device).Printer.CacheTime, c.saved);
    }
    // typed and saved without leaving the field: the same number
    auto model = Open();
    model->UserSetText("edtCacheTime", "5000");
    ASSERT_EQ(SaveOk(*model), TSaveOutcome::Saved);
    EXPECT_EQ(config::TRetailPosConfig(device).Printer.CacheTime, 600);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SaveTest, ASaveWritesTheScreensValuesAndTheRunningObjectsFollow)
{
    const auto before = running;
    auto model = Open();
    TSetupControls &c = model->Controls();
    model->UserSetText("edtSynchMinutes", "45");
    model->UserSetText("cmbReaderName", "D3-U"); // no reader button: the section stays
    Pick(*model, "cbbPlu", "顶尖");
    model->UserSetChecked("chkAutoDownload", false);
    model->UserSetChecked("chkCardMode", true);
    c.SetChecked("chkPellowV3", false);
    model->UserSetChecked("chkEnableCalc", false);
    model->UserSetChecked("chkDirectShow", true);
    model->UserSetChecked("chkEnableVoice", true);
    model->UserSelect("gbTrain", 3);
    model->UserSetChecked("chkBass", false);
    model->UserSetChecked("chkMainJin", true);
    Pick(*model, "cbbPosType", "触联天下");
    Pick(*model, "cbbBankPort", "COM3");
    model->UserSetChecked("chkEnableFinger", true);
    ASSERT_EQ(SaveOk(*model), TSaveOutcome::Saved);

    // Read back by fresh objects.
    config::TConfig file(dir / "Config.xml");
    file.LoadFromFile(dir / "Config.xml");
    config::TRetailPosConfig pos(device);
    config::TICCardConfig card(device);
    const struct
    {
        const char *What;
        std::string Got;
        std::string Expected;
    } rows[] = {
        {"printer LDN", pos.Printer.LDN, "tarvik"},
        {"printer port name", pos.Printer.PortName, "LPT1"},
        {"printer choice", pos.Printer.ChoiceName, "WinName"},
        {"receipt printer", pos.Printer.WinName, "Receipt-58"},
        {"reader kept without a reader button", pos.Reader.Name, "SURE-7"},
        {"option version", std::to_string(pos.PosOption.OptionVersion), "5"},
        {"minutes in the file", std::to_string(file.DBServer.AutoSynchMinutes), "45"},
        {"V3 done stays done", std::to_string(file.DBServer.AINewVersion), "2"},
        {"hosts keep their ports", file.ClientBizServer.SynchIP, "10.0.0.6:9090"},
        {"card mode in the file", std::to_string(file.ViewStyle.CenterCardMode), "1"},
        {"label scales: not in the file", file.HandyTerminal.PluProvider, "托利多"},
        {"label scales: in the device settings", pos.PluConfig.PluProvider, "顶尖"},
        {"finger in the file", std::to_string(file.Finger.Enable), "1"},
        {"scale display needs the scale", std::to_string(pos.SCalc.DirectShow), "0"},
        {"endless reminder", std::to_string(pos.PosOption.TrainCount), "3"},
        {"endless reminder needs Bass", std::to_string(pos.PosOption.VoiceSoundType), "1"},
        {"voice on", std::to_string(pos.PosOption.VoiceEnable), "1"},
        {"jin unit", std::to_string(pos.PosOption.ShowJinUnit), "1"},
        {"bank port", pos.MisAllinPay.AMachine, "COM3"},
        {"card printer", card.Printer.WinName, "Receipt-58"},
        {"card reader", card.Reader.Name, "SURE-7"},
        {"running minutes", std::to_string(running->DBServer.AutoSynchMinutes), "45"},
        {"running card mode: at the next start", std::to_string(running->ViewStyle.CenterCardMode), "0"},
        {"running label scale", running->HandyTerminal.PluProvider, "顶尖"},
        {"running auto download", std::to_string(running->HandyTerminal.AutoDownload), "0"},
        {"running finger", std::to_string(running->Finger.Enable), "1"},
        {"the till's device settings", config::GetRetailPosConfig()->PluConfig.PluProvider, "顶尖"},
        {"the till's card settings", config::GetICCardConfig()->Printer.LDN, "tarvik"},
        {"weight unit", params::TillRuntime().WeightUnitText(), "500g"},
        {"bank terminal machine", params::TillRuntime().BankTerminalMachine(), "COM3"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.Got, row.Expected) << row.What;
    EXPECT_FALSE(std::filesystem::exists(dir / "NKSbalance.ini")) << "only for its scale type";
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(readersDropped, 1);
    // A snapshot taken before the save still reads what it read.
    EXPECT_EQ(before->DBServer.AutoSynchMinutes, 30);
    EXPECT_EQ(before->HandyTerminal.PluProvider, "托利多");

    // Unchecked jin gives the jin back.
    auto again = Open();
    again->UserSetChecked("chkMainJin", false);
    ASSERT_EQ(SaveOk(*again), TSaveOutcome::Saved);
    EXPECT_EQ(config::GetRetailPosConfig()->PosOption.ShowJinUnit, 0);
    EXPECT_EQ(params::TillRuntime().WeightUnitText(), "斤");
    EXPECT_EQ(config::GetRetailPosConfig()->PosOption.OptionVersion, 6);
}

TEST_F(SaveTest, TheScaleLibrarysFileHoldsThePortNumbersInFull)
{
    struct Case
    {
        const char *Scale;
        const char *Printer;
        const char *Drawer;
        const char *Baud;
        const char *Expected[3];
    };
    const Case cases[] = {
        {"COM3", "COM5", "LPT1", "9600", {"3", "5", "4"}},
        {"USB", "Receipt-58", "COM2", "4800", {"2", "3", "2"}},
        {"COM12", "COM8", "COM10", "9600", {"12", "8", "10"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Scale);
        auto model = Open();
        Pick(*model, "cbbCalcType", "BARSIT-15A");
        Pick(*model, "cbbCalcPort", row.Scale);
        Pick(*model, "cbbWindowsPrinter", row.Printer);
        Pick(*model, "cbbCashPort", row.Drawer);
        model->UserSetText("edtCalcRate", row.Baud);
        ASSERT_EQ(SaveOk(*model), TSaveOutcome::Saved);
        const std::string expected = std::string("[SCALE]\r\nCOM=") + row.Expected[0] + "\r\nBAUD="
                                     + row.Baud + "\r\n\r\n[PRINTER]\r\nCOM=" + row.Expected[1]
                                     + "\r\nBAUD=9600\r\n\r\n[CASHBOX]\r\nCOM=" + row.Expected[2]
                                     + "\r\nBAUD=9600\r\nCMDBIN=126,0,232,150,127\r\nBYTELENGHT=5\r\n";
        EXPECT_EQ(Bytes("NKSbalance.ini"), expected);
    }
    EXPECT_EQ(ComPortNumber("COM0", 4), 4);
    EXPECT_EQ(ComPortNumber("COMX", 2), 2);
    EXPECT_EQ(ComPortNumber("LPT1", 3), 3);
}

TEST_F(SaveTest, AFailedWriteChangesNoFileNorRunningObjectAndALaterSaveSucceeds)
{
    const std::vector<std::string> before = Files();
    const auto runningBefore = running;
    const auto posBefore = config::GetRetailPosConfig();
    auto model = Open();
    model->UserSetText("edtSynchMinutes", "55");
    Pick(*model, "cbbCalcType", "BARSIT-15A");
    failAt = "PosConfig.xml";
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_EQ(SaveTouchSetup(*model, SaveEnvironment()), TSaveOutcome::WriteFailed);
    ASSERT_FALSE(prompt.Shown().empty());
    const std::string shown = prompt.Shown().back().text;
    EXPECT_EQ(shown.rfind("配置文件保存失败：", 0), 0u) << shown;
    EXPECT_NE(shown.find("PosConfig.xml"), std::string::npos) << shown;
    EXPECT_EQ(Files(), before) << "every file as it was, no scale file either";
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "no temporary file left";
    EXPECT_EQ(running, runningBefore);
    EXPECT_EQ(config::GetRetailPosConfig(), posBefore);
    EXPECT_EQ(swaps, 0);
    EXPECT_EQ(model->Controls().Text("edtSynchMinutes"), "55") << "the edits stay on the screen";

    failAt.clear();
    ASSERT_EQ(SaveOk(*model), TSaveOutcome::Saved);
    EXPECT_EQ(running->DBServer.AutoSynchMinutes, 55);
    EXPECT_EQ(config::GetRetailPosConfig()->PosOption.OptionVersion, 5) << "counted once";
    EXPECT_TRUE(std::filesystem::exists(dir / "NKSbalance.ini"));
}

TEST_F(SaveTest, AListTheUserLeftAloneKeepsItsStoredValue)
{
    StorePosConfig([](config::TRetailPosConfig &p) {
        p.Printer.WinName = "OldQueue";
        p.PosOption.DefaultDepositPay = "已停用的支付";
        p.SCalc.CalcType = "DS1X";
        p.SCalc.ContinuationWay = true;
    });
    StoreConfig([](config::TConfig &f) { f.DBServer.AICamera = 6; });
    auto model = Open();
    ASSERT_FALSE(model->Controls().Enabled("chkContinuationWay")) << "locked by the sale parameters";
    EXPECT_EQ(model->Controls().Index("cbbWindowsPrinter"), -1);
    Pick(*model, "cbbCashPort", "COM2");
    ASSERT_EQ(SaveOk(*model), TSaveOutcome::Saved);
    config::TRetailPosConfig pos(device);
    EXPECT_EQ(pos.Printer.WinName, "OldQueue");
    EXPECT_EQ(pos.PosOption.DefaultDepositPay, "已停用的支付");
    EXPECT_EQ(pos.CashDrawer.Port, "COM2");
    EXPECT_TRUE(pos.SCalc.ContinuationWay) << "a locked box keeps the stored continuous weighing";
    EXPECT_EQ(running->DBServer.AICamera, 6);

    auto chosen = Open();
    Pick(*chosen, "cbbWindowsPrinter", "Kitchen");
    ASSERT_EQ(SaveOk(*chosen), TSaveOutcome::Saved);
    EXPECT_EQ(config::GetRetailPosConfig()->Printer.WinName, "Kitchen");
}

TEST_F(SaveTest, ABrokenConfigXmlIsShownAndNothingChanges)
{
    auto model = Open();
    WriteGbk("Config.xml", "<Config><DBServer");
    const std::vector<std::string> before = Files();
    prompt.Expect(PromptKind::Message);
    EXPECT_EQ(SaveTouchSetup(*model, SaveEnvironment()), TSaveOutcome::Refused);
    EXPECT_EQ(prompt.Shown().back().text.rfind("配置文件(Config.xml)出错，请重新配置!", 0), 0u);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(swaps, 0);
}

TEST_F(SaveTest, AfterTheSaveTheLibrariesTheSettingsNeedAreFetchedThroughTheManifest)
{
    SetBook("66600");
    std::filesystem::remove(dir / "ttspeaker.dll");
    core::WriteFileAtomically(dir / "winmm.dll", "old");
    core::WriteFileAtomically(dir / "dev.ini", "[default]\r\ndataLevel=1\r\n");
    listedLibraries["ttspeaker.dll"] = "tts";
    auto m = Open();
    m->UserSetChecked("chkTtsSpeak", true);
    m->UserSelect("grpWeixin", 1);
    m->UserSelect("grpAlipayBc", 1);
    Pick(*m, "cbbPolePort", "ACS-A280");
    prompt.ExpectMessage("配置文件保存成功。");
    prompt.ExpectMessage("IoTLinkSdk.dll未找到可信的校验值，已拒绝");
    prompt.ExpectMessage("TPD108DLL.dll未找到可信的校验值，已拒绝");
    EXPECT_EQ(SaveTouchSetup(*m, SaveEnvironment()), TSaveOutcome::Saved);
    EXPECT_EQ(fetches, (std::vector<std::string>{"/Bramble/resources/bpaas_api.dll",
                                                 "/Bramble/resources/ttspeaker.dll",
                                                 "/Bramble/resources/IoTLinkSdk.dll",
                                                 "/Bramble/resources/TPD108DLL.dll"}))
        << "the payment box's refusal is not shown";
    EXPECT_EQ(Bytes("ttspeaker.dll"), "tts");
    EXPECT_FALSE(std::filesystem::exists(dir / "winmm.dll"));
    EXPECT_NE(Bytes("dev.ini").find("dataLevel=3"), std::string::npos) << Bytes("dev.ini");

    // present libraries are not fetched again; no dev.ini is made
    std::filesystem::remove(dir / "dev.ini");
    fetches.clear();
    m->UserSelect("grpAlipayBc", 0);
    m->UserSelect("grpWeixin", 0);
    Pick(*m, "cbbPolePort", "COM1");
    SaveOk(*m);
    EXPECT_TRUE(fetches.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "dev.ini"));
}

} // namespace
} // namespace settings::testing
