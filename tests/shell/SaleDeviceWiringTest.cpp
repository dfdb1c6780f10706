// The sale screen's counter devices as the program wires them: which settings give which device,
// what the sale screen sends each of them, read back from the till's real log, the labels on the
// report layer's label path, and the pole display's bytes on a serial line (a pseudo-terminal
// pair).
#include "shell/wiring/SaleDeviceWiring.h"

#include "ReportTestSupport.h"
#include "SaleFixture.h"
#include "UiTestApp.h"
#include "checkout/box/PaymentBoxLink.h"
#include "config/Config.h"
#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Format.h"
#include "devices/drawer_display/CashDrawer.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "params/cache/ParamCacheKeys.h"
#include "platform/JobRunner.h"
#include "platform/paybox/PaymentBox.h"
#include "platform/printing/RecordingSpooler.h"
#include "shell/DeviceModule.h"
#include "shell/wiring/CheckoutWiring.h"
#include "shell/wiring/ReceiptWiring.h"
#include "support/DeviceFakes.h"
#include "support/DeviceSettings.h"
#include "support/HeadlessSecondScreen.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sale::testing {
namespace {

class SaleDeviceWiringTest : public SaleTest
{
protected:
    SaleDeviceWiringTest()
    {
        pos.PoleDisplay.Enabled = true;
        pos.PoleDisplay.Port = "iSmart";
        pos.Printer.LabelWinName = "标签机";
        cfg.DBServer.AlipayBCType = 1;
        cfg.DBServer.EnableAI = true;
        uitest::EnsureApp();
        // The labels go the report layer's way, with the till's look-ups and the printer
        // section of the settings.
        labelEnv.lookups = &tillLookups;
        labelEnv.programDir = folder.Path();
        labelEnv.receiptPrinter = [this] { return pos.Printer; };
        reports::SetReceiptEnvironment(&labelEnv);
    }
    ~SaleDeviceWiringTest() override { reports::SetReceiptEnvironment(nullptr); }
    //! The payment box of the settings' mode over the simulated box.
    checkout::box::TPaymentBoxLink &BoxLink()
    {
        if (!boxLink) {
            checkout::box::TPaymentBoxEnv boxEnv;
            boxEnv.Box = &box;
            boxEnv.State = &boxState;
            boxEnv.Flags = &state.Memos().SaleFlags;
            boxEnv.Dispatcher = &dispatcher;
            boxEnv.Mode = cfg.DBServer.AlipayBCType;
            boxEnv.ProgramDir = folder.Path();
            boxLink = std::make_unique<checkout::box::TPaymentBoxLink>(std::move(boxEnv));
        }
        return *boxLink;
    }
    //! The program's devices put in place of the recording ones.
    void UseProgramDevices()
    {
        ports = shell::MakeSaleDevicePorts(&cfg, &pos, &BoxLink(), nullptr, {}, &customerScreen);
        env.CustomerScreen = ports.CustomerScreen.get();
        env.PaymentBox = ports.PaymentBox.get();
        env.LabelPrinter = ports.LabelPrinter.get();
        env.RecognitionServices = ports.RecognitionServices.get();
        env.AlipayBCType = cfg.DBServer.AlipayBCType;
    }

    //! What the sale screen sends the second screen.
    class RecordingCustomerScreen final : public platform::display::TNoCustomerScreen
    {
    public:
        void CustomerScreenShowOrder(model::TPosOrder *order, bool showPayments, double saving) override
        {
            Calls.push_back(order ? core::Format("单据[%s]应收[%.2f]付款[%d]节省[%.2f]", order->OrderNo,
                                                 order->OrderPaymentMoney, showPayments ? 1 : 0, saving)
                                  : std::string("清屏"));
        }
        void CustomerScreenShowWeight(double weight) override { Calls.push_back(core::Format("重量[%.3f]", weight)); }
        std::vector<std::string> Calls;
    };

    RecordingCustomerScreen customerScreen;
    testsupport::LogCapture tillLog;
    testsupport::TempDir folder;
    config::TConfig cfg{folder / "Config.xml"};
    config::TRetailPosConfig pos{testsupport::TempDeviceSettings()};
    testsupport::QueueDispatcher dispatcher;
    platform::paybox::TPaymentBoxState boxState;
    platform::paybox::TSimulatedPaymentBox box;
    std::unique_ptr<checkout::box::TPaymentBoxLink> boxLink;
    shell::TSaleDevicePorts ports;
    reporttest::PrintingFixture print;
    shell::TTillReceiptLookups tillLookups;
    reports::ReceiptEnvironment labelEnv;
};

TEST_F(SaleDeviceWiringTest, TheSettingsNameTheDevices)
{
    struct Case
    {
        const char *Name;
        bool PoleEnabled;
        const char *PoleType;
        const char *LabelPrinter;
        int PaymentBox;
        bool Ai;
        bool Box, Labels, Recognition;
    };
    const Case cases[] = {
        {"nothing named", false, "", "", 0, false, false, false, false},
        {"iSmart", true, "iSmart", "", 0, false, false, false, false},
        {"HuiH_iSmart", true, "HuiH_iSmart", "", 0, false, false, false, false},
        {"DIGI_RM5800", true, "DIGI_RM5800", "", 0, false, false, false, false},
        {"自定义", true, "自定义", "", 0, false, false, false, false},
        {"a plain pole display", true, "POS58", "", 0, false, false, false, false},
        {"an iSmart display switched off", false, "iSmart", "", 0, false, false, false, false},
        {"a label printer", false, "", "BIZERBA", 0, false, false, true, false},
        {"a payment box of kind 2", false, "", "", 2, false, true, false, false},
        {"recognition", false, "", "", 0, true, false, false, true},
    };
    for (const Case &c : cases) {
        pos.PoleDisplay.Enabled = c.PoleEnabled;
        pos.PoleDisplay.Port = c.PoleType;
        pos.Printer.LabelWinName = c.LabelPrinter;
        cfg.DBServer.AlipayBCType = c.PaymentBox;
        cfg.DBServer.EnableAI = c.Ai;
        const shell::TSaleRecognitionDevices recognition;
        const shell::TSaleDevicePorts named =
            shell::MakeSaleDevicePorts(&cfg, &pos, &BoxLink(), &recognition, {}, &customerScreen);
        // the second screen's operations test the display settings themselves, at each call
        EXPECT_NE(named.CustomerScreen, nullptr) << c.Name;
        EXPECT_EQ(named.PaymentBox != nullptr, c.Box) << c.Name;
        EXPECT_EQ(named.LabelPrinter != nullptr, c.Labels) << c.Name;
        EXPECT_EQ(named.RecognitionServices != nullptr, c.Recognition) << c.Name;
    }
    const shell::TSaleDevicePorts none = shell::MakeSaleDevicePorts(nullptr, nullptr);
    EXPECT_FALSE(none.CustomerScreen || none.PaymentBox || none.LabelPrinter || none.RecognitionServices);
    // with a prompt to ask with, the recognition brings the teaching form of a new item
    shell::TSaleRecognitionDevices teaching;
    EXPECT_FALSE(shell::MakeSaleDevicePorts(&cfg, &pos, &BoxLink(), &teaching).ShowAiItemCaptureForm);
    testsupport::ScriptedPrompt asks;
    teaching.Prompt = &asks;
    EXPECT_TRUE(shell::MakeSaleDevicePorts(&cfg, &pos, &BoxLink(), &teaching).ShowAiItemCaptureForm);
}

TEST_F(SaleDeviceWiringTest, WhatTheSaleScreenSendsEachDevice)
{
    UseProgramDevices();
    model::TPosItem &item = FreeItem(1, 20);
    item.ItemWeightFlag = true;
    item.ItemUnit = "公斤";
    PutCatalogue();
    FreeItem(2, 5);
    Sale().AutoCalcAfterWeightItem = true;
    scale.IsEnabled = scale.IsDirectShow = true;

    // The order and the member saving go to the second screen after each entry, without its
    // tenders; an empty view clears it.
    Enter(2, 3);
    ASSERT_FALSE(customerScreen.Calls.empty());
    EXPECT_EQ(customerScreen.Calls.back(), "单据[]应收[15.00]付款[0]节省[0.00]");
    Model().RefreshOrderView(nullptr);
    EXPECT_EQ(customerScreen.Calls.back(), "清屏");
    Model().ShowWeightOnCustomerScreen(0.75);
    EXPECT_EQ(customerScreen.Calls.back(), "重量[0.750]");
    Model().ReplaceCurrentOrder(nullptr);

    // A box of mode 1 is never initialised, so it is sent nothing.
    EXPECT_TRUE(box.Calls().empty());

    // Barcode-scale mode prints the weighed line's label and the asked copies of another, on the
    // system printer the label printer names (the built-in label, no preview).
    Model().LabelPrintMode = true;
    scale.Weight = 0.75;
    Enter(1, 1, true);
    EXPECT_EQ(print.systemPrints, std::vector<std::string>{"标签机"});
    prompt.Expect(PromptKind::InputNumber, "请输入打印份数：").Answer(2);
    Enter(2, 1, true);
    EXPECT_EQ(print.systemPrints, (std::vector<std::string>{"标签机", "标签机", "标签机"}));
    EXPECT_EQ(print.previews, 0);
    EXPECT_FALSE(tillLog.Contains("条码打印机[")) << "no label is only written to the log";
    EXPECT_EQ(Lines().Count(), 0) << "labels add nothing to the order";
}

TEST_F(SaleDeviceWiringTest, ASaleShowsItsLinesOnTheSecondScreenWhenItIsSwitchedOn)
{
    PutCatalogue();
    FreeItem(2, 5);
    // the second screen reads the touch layout (prices per jin or not)
    auto styles = std::make_unique<model::TTouchFormStyleArray>();
    styles->Add();
    PutList(params::cachekey::TouchFormStyle, std::move(styles));
    for (const bool enabled : {true, false}) {
        auto screenSettings = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
        screenSettings->PoleDisplay.Enabled = enabled;
        screenSettings->PoleDisplay.Port = "自定义";
        state.PosSettings = screenSettings;
        testsupport::ManualScheduler timers;
        testsupport::HeadlessSecondScreen second(folder.Path(), timers, prompt);
        second.operations.CustomerScreenShow();
        model.reset();
        ports = shell::MakeSaleDevicePorts(&cfg, &pos, &BoxLink(), nullptr, {}, &second.operations);
        env.CustomerScreen = ports.CustomerScreen.get();
        Enter(2, 3);
        const auto &rows = second.model.OrderGrid.Rows;
        if (enabled) {
            ASSERT_EQ(rows.size(), 2u) << tillLog.Text();
            EXPECT_NE(rows[0][0].Object, nullptr) << "the name row carries its line";
            EXPECT_EQ(rows[1][1].Text, "3.000");
            EXPECT_EQ(second.model.Weight.Text, "3.000");
            EXPECT_EQ(second.model.Total.Text, "15.00");
            EXPECT_FALSE(second.model.PaymentGrid.Visible);
        } else {
            EXPECT_EQ(rows.size(), 1u) << "the empty grid of the first showing";
            EXPECT_EQ(second.model.Total.Text, "0.00");
        }
        Model().ReplaceCurrentOrder(nullptr);
        model.reset();
        env.CustomerScreen = nullptr;
        ports = {};
    }
}

TEST_F(SaleDeviceWiringTest, LabelsOfTheSaleScreenPrintThroughTheLabelPath)
{
    UseProgramDevices();
    model::TPosItem &item = FreeItem(1, 20);
    item.ItemWeightFlag = true;
    item.ItemUnit = "公斤";
    FreeItem(2, 5);
    PutCatalogue();
    Sale().AutoCalcAfterWeightItem = true;
    Sale().WeightItemPrintLabel = true;
    scale.IsEnabled = scale.IsDirectShow = true;

    // A weighed item under the label setting: one label, and the line is sold.
    scale.Weight = 0.75;
    Enter(1, 1, true);
    EXPECT_EQ(print.systemPrints, std::vector<std::string>{"标签机"});
    EXPECT_EQ(Lines().Count(), 1);

    // A brand label printer takes the typed copies of barcode-scale mode in one print (the
    // label path reads the printer section at each label).
    pos.Printer.LabelWinName = "WINTEC_SCALC";
    print.dispatch.brands = {"WINTEC_SCALC"};
    Model().LabelPrintMode = true;
    prompt.Expect(PromptKind::InputNumber, "请输入打印份数：").Answer(3);
    Enter(2, 1, true);
    ASSERT_EQ(print.dispatch.calls.size(), 1u);
    EXPECT_EQ(print.dispatch.calls[0].printerName, "WINTEC_SCALC");
    EXPECT_EQ(print.dispatch.calls[0].copies, 3);
    EXPECT_EQ(print.systemPrints.size(), 1u);
    EXPECT_EQ(Lines().Count(), 1) << "labels add nothing to the order";
    EXPECT_FALSE(tillLog.Contains("条码打印机["));

    // A printer that fails leaves the label printer raising, for the screen to stop on.
    pos.Printer.LabelWinName = "标签机";
    print.env.systemPrint = [](reports::Report &, const std::string &, int) -> bool {
        throw core::Exception("打印机缺纸");
    };
    model::TPosOrderDetail line;
    line.ItemNum = 2;
    line.OrderDetailItem = "商品I2";
    EXPECT_THROW(ports.LabelPrinter->PrintItemLabel(line, 1), core::Exception);
}

TEST_F(SaleDeviceWiringTest, AReadyBoxGetsTheOrderOfEachRedrawAndIsAskedItsBizTidOnce)
{
    cfg.DBServer.AlipayBCType = 2;
    box.SetBizTid("BIZ-0002");
    UseProgramDevices();
    FreeItem(1, 8.8);
    PutCatalogue();
    Enter(1, 1);
    EXPECT_TRUE(box.Calls().empty()) << "not started: not ready";

    BoxLink().StartUp();
    box.Drain();
    dispatcher.RunPending();
    ASSERT_TRUE(state.Memos().SaleFlags.PayBoxConnected.load());
    Enter(1, 2);
    Enter(1, 1);
    box.Drain();
    dispatcher.RunPending();
    EXPECT_EQ(box.CallsOf("iotsdk_get_biztid").size(), 1u);
    EXPECT_EQ(state.Memos().SaleFlags.PayBoxBizTid(), "BIZ-0002");
    const auto pages = box.CallsOf("abcp_start_service");
    ASSERT_GE(pages.size(), 2u);
    EXPECT_NE(pages.back().Json.find("\"page\": \"sku\""), std::string::npos);
    EXPECT_NE(pages.back().Json.find("8.80"), std::string::npos);
    Enter(1, 1);
    box.Drain();
    dispatcher.RunPending();
    EXPECT_EQ(box.CallsOf("iotsdk_get_biztid").size(), 1u) << "known now: not asked again";
}

TEST_F(SaleDeviceWiringTest, ThePoleDisplayShowsEachEntryOnTheSerialLineAndIsClosedOnLeaving)
{
    using namespace std::chrono_literals;
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    testsupport::RecordingSleeper sleeper;
    platform::SyncJobRunner jobs;
    devices::DeviceBackendRegistry backends{true};
    devices::VendorLibraryRegistry libraries{folder.Path(), backends, nullptr};
    config::TPoleDisplay display;
    display.Enabled = true;
    display.Port = "COM3";
    display.DeviceName = "PARLineDisplay";
    devices::TPosDisplay tillDisplay(
        devices::TPoleDisplayDevices{libraries, platform::PortMap({{"COM3", pty.Near().string()}}), jobs, sleeper});
    const std::unique_ptr<IPoleDisplay> poleDisplay =
        shell::MakeSalePoleDisplay(tillDisplay, [&display] { return display; });
    env.Pole = poleDisplay.get();
    FreeItem(1, 8.8);
    FreeItem(2, 5);

    // The display kind decides what an entry shows: the line's price, or the order's payable.
    display.ShowType = 1;
    Enter(1, 2);
    EXPECT_EQ(pty.FarReadFor(150ms), "\x1b\x51\x41" "8.80\r\x1b\x73\x31");
    display.ShowType = 0;
    Enter(2, 3);
    EXPECT_EQ(pty.FarReadFor(150ms), "\x1b\x51\x41" "32.60\r\x1b\x73\x32");

    // A display switched off is sent nothing.
    display.Enabled = false;
    Enter(2);
    EXPECT_EQ(pty.FarReadFor(100ms), "");
    display.Enabled = true;

    // Leaving the screen (allowed once the order has no line) clears and closes the display.
    Model().ReplaceCurrentOrder(nullptr);
    ASSERT_TRUE(Model().ExitScreen());
    EXPECT_EQ(pty.FarReadFor(150ms), "\x1b\x40");
    Enter(2);
    EXPECT_EQ(pty.FarReadFor(150ms), "\x1b\x51\x41" "5.00\r\x1b\x73\x32") << "opened again on its next use";
}

TEST_F(SaleDeviceWiringTest, TheCheckoutShowsItsAmountsOnTheDisplayTheSaleScreenOpened)
{
    using namespace std::chrono_literals;
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    core::WriteFileAtomically(folder / "TillSettings.ini", "Ports.COM3=" + pty.Near().string() + "\n");
    shell::TDeviceModule module(config::AppPaths(folder.Path(), folder / "FrontTill"), nullptr);
    auto settings = std::make_shared<config::TRetailPosConfig>(pos);
    settings->PoleDisplay.Enabled = true;
    settings->PoleDisplay.Port = "COM3";
    settings->PoleDisplay.ShowType = 0;
    auto source = [settings] { return std::shared_ptr<const config::TRetailPosConfig>(settings); };
    platform::RecordingSpooler spooler{{"Receipt"}};
    devices::TCashDrawerDispatch drawer(devices::TCashDrawerDevices{module.Connector(), module.Libraries(), spooler,
                                                                    module.Launcher(), module.Jobs(),
                                                                    platform::PortMap(), folder.Path()},
                                        source);
    shell::TCheckoutDevices checkout(drawer, module.PoleDisplay(), source);

    // Before the sale screen opened the display, the checkout's amounts reach nobody: the first
    // send says so in the log, the next ones do not repeat it.
    checkout.ShowTotal(12);
    checkout.ShowChange(3);
    EXPECT_EQ(pty.FarReadFor(100ms), "");
    EXPECT_EQ(tillLog.Count("顾显端口未打开"), 1u) << tillLog.Text();

    // The sale screen opens the till's one display on entering; the checkout's amounts then go
    // out on the same line: the amount due when the cash screen opens, the change after the
    // settle.
    const std::unique_ptr<IPoleDisplay> sale =
        shell::MakeSalePoleDisplay(module.PoleDisplay(), [settings] { return settings->PoleDisplay; });
    sale->Clear();
    EXPECT_EQ(pty.FarReadFor(150ms), "\x1b\x40");
    checkout.ShowTotal(68.4);
    EXPECT_EQ(pty.FarReadFor(150ms), "\x1b\x51\x41" "68.40\r\x1b\x73\x32");
    checkout.ShowChange(31.6);
    checkout.ShowPaidChange(31.6, 100);
    EXPECT_EQ(pty.FarReadFor(150ms), "\x1b\x51\x41" "31.60\r\x1b\x73\x34");

    // Closed on leaving the screen, the next send is logged once again.
    sale->Close();
    checkout.ShowTotal(1);
    checkout.ShowTotal(2);
    EXPECT_EQ(tillLog.Count("顾显端口未打开"), 2u) << tillLog.Text();
}

} // namespace
} // namespace sale::testing

#include "devices/printing/vendor/LabelPaths.h"

namespace sale::testing {
namespace {

TEST_F(SaleDeviceWiringTest, ABizerbaLabelPrinterFollowsBarcodeScaleModeThroughItsLibrary)
{
    devices::DeviceBackendRegistry backends{true};
    devices::VendorLibraryRegistry libraries{folder.Path(), backends, nullptr};
    ASSERT_TRUE(libraries.LoadBizOposDll());
    pos.Printer.LabelWinName = "BIZERBA";
    state.PosSettings = std::make_shared<config::TRetailPosConfig>(pos);
    ports = shell::MakeSaleDevicePorts(&cfg, &pos, nullptr, nullptr, [&](bool forLabels) {
        devices::SwitchBizerbaPrinterMode(libraries, folder.Path(), forLabels);
    });
    env.LabelPrinter = ports.LabelPrinter.get();
    LogIn({"条码秤模式"});

    prompt.ExpectMessage("系统已切换为条码秤模式！");
    Model().ActLabelPrint();
    auto biz = backends.Simulator("biz_opos_dll.dll");
    EXPECT_EQ(biz->Calls(), (std::vector<devices::VendorCall>{{"SetPrinterMode", {std::int64_t{2}}},
                                                              {"SetPaperType", {std::int64_t{2}}}}));
    EXPECT_TRUE(tillLog.Contains("BizSetPrinterMode(2): 0"));
    EXPECT_TRUE(tillLog.Contains("BizSetPaperType(2): 0"));

    biz->FailCalls("SetPrinterMode", "设备未连接");
    prompt.ExpectMessage("系统已切换为正常销售模式！");
    prompt.Expect(PromptKind::SystemBox, "条码打印机切换失败：设备未连接").WithCaption("提示");
    Model().ActLabelPrint();
    EXPECT_FALSE(Model().LabelPrintMode);

    // A till without the device layer cannot reach the library: that is a failure too.
    ports = shell::MakeSaleDevicePorts(&cfg, &pos);
    Model().Env().LabelPrinter = ports.LabelPrinter.get();
    prompt.Expect(PromptKind::SystemBox, "条码打印机切换失败：biz_opos_dll.dll不存在！");
    prompt.ExpectMessage("系统已切换为条码秤模式！");
    Model().ActLabelPrint();
    EXPECT_TRUE(Model().LabelPrintMode);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace sale::testing
