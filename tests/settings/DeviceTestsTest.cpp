// The device and sound tests of the settings screen: which reader and port the screen tries,
// the card number shown, the drawer opened with the screen's values and its operation log, the
// spoken text and the order sound, and the two hidden shortcuts.
#include "SetupFixture.h"

#include "localdb/factory/LocalServiceRegistry.h"
#include "params/rights/RightsChecks.h"
#include "platform/sound/ITextToSpeech.h"
#include "services/payment.h"

namespace settings::testing {
namespace {

using testsupport::PromptKind;

// Stands in for the payment service and keeps each operation log as one line of type, memo and
// authorizer. The line ends in a slash when nobody had to authorize.
class LogRecorder final : public services::TLocalPaymentServiceBase
{
public:
    void SaveRetailPosLog(const model::TRetailPosLog *log) override
    {
        Logs.push_back(log->RetailPosLogType + "/" + log->RetailPosLogMemo + "/" + log->RetailPosLogAuthorize);
    }
    std::vector<std::string> Logs;
};

// Grants any request, whatever right is asked for. The name it returns is the one expected at the
// end of the log line.
class Supervisor final : public params::IAuthorizer
{
public:
    std::shared_ptr<const model::TAppUser> RequestTempAuthorization(const std::string &,
                                                                    const std::string &) override
    {
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "店长";
        return user;
    }
};

// Opens the settings screen with its device calls replaced by hooks that write to `touched`, so a
// test can check which device was reached and with which values. Drawer logs go to `payments` and
// spoken text to `speech`.
class DeviceTestsTest : public SetupTest
{
protected:
    DeviceTestsTest()
    {
        localdb::RegisterLocalService<services::IPaymentService>(
            [this] { return std::shared_ptr<services::IPaymentService>(payments); });
    }
    ~DeviceTestsTest() override
    {
        localdb::UnregisterLocalService<services::IPaymentService>();
        // The authorizer is registered by one test but cleared after each, so the supervisor
        // cannot let a later test through.
        params::RegisterAuthorizer(nullptr);
    }
    std::unique_ptr<TTouchSetupModel> OpenWithDevices()
    {
        // Skipped when a test has already loaded the running settings, so what it prepared is not
        // loaded over.
        if (!running)
            LoadRunning();
        TTouchSetupEnvironment env = Environment();
        // A reference into `env`, so the hooks have to be filled in before the model is built from
        // it below.
        TSetupDeviceTests &d = env.DeviceTests;
        d.TestDcRfReader = [this](int port) { touched.push_back("dcrf:" + std::to_string(port)); };
        d.TestMWRfReader = [this] { touched.push_back("mwrf"); };
        d.ReadDcRfSerialNo = [this](int port) {
            // Noted before the failure is thrown, so a failed read still counts as having touched
            // the reader. The hooks look at `cardMissing` and `serial` when called, so a test can
            // change them between clicks.
            touched.push_back("read dcrf:" + std::to_string(port));
            if (cardMissing)
                throw core::Exception("寻卡失败");
            return serial;
        };
        d.ReadMWRfSerialNo = [this] { return serial; };
        d.OpenCashDrawer = [this](const config::TCashDrawer &drawer) {
            touched.push_back("drawer:" + drawer.Port + "|" + drawer.TriggerCommand);
        };
        d.LoadTtsSpeaker = [] { return true; };
        d.Speech = &speech;
        d.PlayVoicePrompt = [this](const std::string &file) { touched.push_back("play:" + file); };
        d.ResetLptTextExport = [this] { touched.push_back("lpt reset"); };
        auto model = std::make_unique<TTouchSetupModel>(env);
        model->Create();
        return model;
    }

    testsupport::TScopedHost scopedHost{host};
    std::shared_ptr<LogRecorder> payments = std::make_shared<LogRecorder>();
    platform::TRecordingTextToSpeech speech;
    std::vector<std::string> touched;
    std::uint32_t serial = 0;
    bool cardMissing = false;
};

TEST_F(DeviceTestsTest, TheReaderTestsTryTheReaderAndPortOnTheScreen)
{
    auto m = OpenWithDevices();
    m->UserSetChecked("rbContactLess", true);
    Pick(*m, "cmbReaderName", "D3-U");
    Pick(*m, "cmbPortType", "USB");
    prompt.Expect(PromptKind::Tip, "[读写器]测试成功");
    m->UserClick("btnTestReader");
    // The port chosen as USB on the screen reaches the reader as number 100.
    EXPECT_EQ(touched, std::vector<std::string>{"dcrf:100"});

    // all bits set reads as an unsigned number
    serial = 0xFFFFFFFFu;
    // Taken as a signed 32-bit number the same bits would read −1.
    prompt.Expect(PromptKind::SystemBox, "当前物理卡号为：4294967295").WithCaption("提示");
    m->UserClick("btnReadCard");
    cardMissing = true;
    // The cashier sees this fixed text; the reader's own error text is not shown.
    prompt.ExpectMessage("卡片读取失败，请检查卡片是否放置正确。");
    m->UserClick("btnReadCard");

    // a reader of no library: the success text, nothing touched, no card number
    touched.clear();
    Pick(*m, "cmbReaderName", "SURE-7");
    prompt.Expect(PromptKind::Tip, "[读写器]测试成功");
    m->UserClick("btnTestReader");
    m->UserClick("btnReadCard");
    EXPECT_TRUE(touched.empty());
}

TEST_F(DeviceTestsTest, TheDrawerTestOpensTheScreensDrawerAndLogsWhoAllowedIt)
{
    // The user holds the right to open the drawer as well as the one for the settings, so the
    // first opening needs no authorizer.
    LogIn(UserWithRights("u1", {"前台系统设置", "打开钱箱"}));
    auto m = OpenWithDevices();
    m->Controls().SetChecked("chkCashEnable", false);
    prompt.ExpectMessage("您没有启用钱箱");
    m->UserClick("btnTestCashdraw");
    // A drawer that is switched off is neither opened nor logged.
    EXPECT_TRUE(payments->Logs.empty());
    EXPECT_TRUE(touched.empty());

    m->UserSetChecked("chkCashEnable", true);
    Pick(*m, "cbbCashPort", "COM3");
    m->UserSetText("cbbCashCommand", "27,112,0,16,60");
    m->UserClick("btnTestCashdraw");
    // The port and command come from the controls as they stand; the test saves nothing before the
    // click.
    EXPECT_EQ(touched, std::vector<std::string>{"drawer:COM3|27,112,0,16,60"});
    EXPECT_EQ(payments->Logs, std::vector<std::string>{"打开钱箱/手工打开钱箱/"});

    // a cashier without the right, let through by the supervisor
    LogIn(UserWithRights("u2", {"前台系统设置"}));
    // The cached sale parameters are dropped so that the next read picks up the switch set on the
    // following line.
    host.RemoveCache(params::cachekey::PosSaleParam);
    sources.Retail.Sale.EnableUserAuthorization = true;
    params::RegisterAuthorizer(std::make_shared<Supervisor>());
    m->UserClick("btnTestCashdraw");
    // Stops the test if the second log is missing, as the next line reads it by index.
    ASSERT_EQ(payments->Logs.size(), 2u);
    EXPECT_EQ(payments->Logs[1], "打开钱箱/手工打开钱箱/店长");
}

TEST_F(DeviceTestsTest, TheVoicePageSwitchesItsControlsAndTheSoundTestsUseThePlayer)
{
    auto m = OpenWithDevices();
    TSetupControls &c = m->Controls();
    m->UserSetChecked("chkEnableVoice", true);
    m->UserSelect("gbOmsVoice", 2);
    m->UserSetChecked("chkEnableVoice", false);
    // Switching the voice off disables the group without clearing its choice.
    EXPECT_FALSE(c.Enabled("gbOmsVoice"));
    EXPECT_EQ(c.Index("gbOmsVoice"), 2) << "the count stays";

    m->UserSetChecked("chkTtsSpeak", true);
    m->UserSetChecked("chkSettleVoice", true);
    m->UserSetChecked("chkTtsSpeak", false);
    // Here the dependent box is cleared as well as disabled, unlike the group above, which keeps
    // its value.
    EXPECT_FALSE(c.Checked("chkSettleVoice"));
    EXPECT_FALSE(c.Enabled("chkSettleVoice"));

    // The speech switch was turned off just above, yet the test button still speaks.
    m->UserClick("btnVoice");
    EXPECT_EQ(speech.Spoken(), std::vector<std::string>{"测试语音,微信支付100元"});
    m->UserClick("btn4");
    m->UserClick("btn5");
    // Both buttons play the same file, hence the two equal entries.
    EXPECT_EQ(touched, (std::vector<std::string>{"play:oms.mp3", "play:oms.mp3"}));
}

TEST_F(DeviceTestsTest, TheHiddenShortcutsShowTheirTexts)
{
    struct Case
    {
        const char *printer;
        bool reset;
    };
    // The reset belongs to a printer named LPT1; with the other name the hook is not called and no
    // message is expected.
    for (const Case &k : {Case{"LPT1", true}, Case{"XP-58", false}}) {
        SCOPED_TRACE(k.printer);
        touched.clear();
        // Stored before the screen is opened, so each round's model starts with that round's
        // printer name.
        StorePosConfig([&k](config::TRetailPosConfig &pos) { pos.Printer.WinName = k.printer; });
        auto m = OpenWithDevices();
        if (k.reset)
            prompt.ExpectMessage("已清空LPTDOSFrxexpTXT 数据格式，请重新打印处理！");
        m->ResetLptText();
        EXPECT_EQ(touched.size(), k.reset ? 1u : 0u);
    }
    auto m = OpenWithDevices();
    prompt.Expect(PromptKind::SystemBox, "请求RPC结束");
    m->TestRpc();
}

} // namespace
} // namespace settings::testing

namespace settings::testing {
namespace {

TEST_F(SetupTest, ThePaymentBoxQuickSetUpInstallsNothingAndTheScanPayBoxShowsItsSerialField)
{
    auto m = Open();
    // Modes 0 and 2 are answered with the request to choose an interactive mode, while 1 and 3 in
    // the next loop get past that check and are told that the installation is not supported.
    for (int mode : {0, 2}) {
        m->UserSelect("grpAlipayBc", mode);
        prompt.ExpectMessage("请选择蜻蜓BC互动模式！");
        m->UserClick("btnAlipay");
    }
    for (int mode : {1, 3}) {
        m->UserSelect("grpAlipayBc", mode);
        prompt.ExpectMessage("本系统不支持安装支付宝IoT客户端");
        m->UserClick("btnAlipay");
    }
    // None of the four clicks has put the library file into the program's directory.
    EXPECT_FALSE(std::filesystem::exists(dir / "bpaas_api.dll"));

    Pick(*m, "cbbAlipay", "如意支付");
    EXPECT_TRUE(m->Controls().Visible("lblSNCode"));
    EXPECT_TRUE(m->Controls().Visible("edtSNCode"));
    // Picking another entry hides the label and the field again, so their visibility follows the
    // current choice.
    Pick(*m, "cbbAlipay", "收银扫码");
    EXPECT_FALSE(m->Controls().Visible("lblSNCode"));
    EXPECT_FALSE(m->Controls().Visible("edtSNCode"));
}

} // namespace
} // namespace settings::testing
