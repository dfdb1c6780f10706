// A cash sale through the payment screen and one through the quick cash screen on the till's
// real drawer and pole display dispatch: the drawer kick and the display's amounts arrive on
// their serial ports, and the quick cash receipt on the receipt printer's port.
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/quickcash/QuickCashModel.h"
#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/drawer_display/CashDrawer.h"
#include "devices/drawer_display/PoleDisplay.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "params/cache/ParamCacheKeys.h"
#include "platform/JobRunner.h"
#include "platform/SettingsFile.h"
#include "platform/printing/RecordingSpooler.h"
#include "shell/wiring/CheckoutWiring.h"
#include "shell/wiring/ReceiptWiring.h"
#include "support/DeviceFakes.h"
#include "support/DeviceSettings.h"
#include "support/HeadlessSecondScreen.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace checkouttest {
namespace {

using namespace std::chrono_literals;
using checkout::PaymentKey;

// Runs whole sales against pseudo-terminal pairs and a simulated display library, then compares
// the bytes, recorded calls and settle points that result. OpenDevices builds the drawer, the pole
// display and the checkout wrapper from posConfig, poleDisplayType and customerScreen, so a test
// sets those three first. QuickCashScreen calls OpenDevices itself, while the payment-screen tests
// wire the wrapper into their own settle parts. The code under test writes to the near end of each
// pair and the test reads the far end. PointsAmong turns the observer's record into an order that
// can be compared.
class PaymentDevicesTest : public TenderTest
{
protected:
    //! The drawer on COM2 and the pole display on COM3, opened, under the till's devices.
    shell::TCheckoutDevices &OpenDevices()
    {
        posConfig->CashDrawer.Enabled = true;
        posConfig->CashDrawer.Port = "COM2";
        // The command is a list of decimal byte values: 27,112,48,16,60 is 1b 70 30 10 3c in hex,
        // the five bytes the sale tests read back from the drawer's port.
        posConfig->CashDrawer.TriggerCommand = "27,112,48,16,60";
        posConfig->PoleDisplay.Enabled = true;
        posConfig->PoleDisplay.Port = poleDisplayType;
        posConfig->PoleDisplay.DeviceName = "PARLineDisplay";
        // The source captures the fixture and reads posConfig when it is called, so the settings
        // are looked up afresh and not frozen at this point.
        auto settingsSource = [this] { return std::shared_ptr<const config::TRetailPosConfig>(posConfig); };
        drawer = std::make_unique<devices::TCashDrawerDispatch>(
            devices::TCashDrawerDevices{connector, libs, spooler, launcher, jobs, Ports(), dir.Path()}, settingsSource);
        // A second call to OpenDevices replaces the drawer, the display and the checkout wrapper,
        // so a reference returned by an earlier call must not be used after it.
        display = std::make_unique<devices::TPosDisplay>(devices::TPoleDisplayDevices{libs, Ports(), jobs, sleeper});
        display->OpenPosDisplay(posConfig->PoleDisplay);
        // Just the serial type is expected to have a COM port open; with the "ACS-A280" type the
        // figures go through the vendor library, so there is no port to check.
        if (poleDisplayType == "COM3") {
            EXPECT_TRUE(display->ComPort().IsOpen());
        }
        checkoutDevices = std::make_unique<shell::TCheckoutDevices>(*drawer, *display, settingsSource, customerScreen);
        return *checkoutDevices;
    }

    //! The quick cash screen over an order of 30 and 20 on the till's devices, shown.
    std::unique_ptr<checkout::QuickCashModel> QuickCashScreen(checkout::IReceiptPrinting &printing)
    {
        // The parts are filled by position, so the order of these names matters. OpenDevices runs
        // within this list, which is why the display type, the second screen and the scripted
        // library answers must be in place before QuickCashScreen is called.
        checkout::QuickCashParts parts{prompt,  registry, OpenDevices(), printing, services,
                                       journal, orders,   speech,        dir.Path()};
        parts.Observer = &observer;
        parts.MachineId = [] { return std::string("MAC-1"); };
        auto order = MakeOrder({{100, 30}, {200, 20}});
        // The totals are worked out before the screen takes the order over: lines of 30 and 20
        // give the 50.00 that the displays show and from which the change is taken, so 60 handed
        // over leaves 10.00.
        calc::RecalcPosOrder(*order, true, 0);
        auto screen = std::make_unique<checkout::QuickCashModel>(std::move(parts), std::move(order));
        screen->Show();
        return screen;
    }

    //! The settle points reached that are among the names, in the order reached.
    std::vector<std::string> PointsAmong(const std::vector<std::string> &names) const
    {
        std::vector<std::string> points;
        for (const std::string &point : observer.Points) {
            // Whatever follows '@' is dropped; a point without '@' is kept whole, because find
            // then returns npos and substr takes the full string. Repeats are kept too, so a step
            // reached twice makes the comparison with a list of single names fail.
            const std::string name = point.substr(0, point.find('@'));
            if (std::find(names.begin(), names.end(), name) != names.end())
                points.push_back(name);
        }
        return points;
    }

    platform::PortMap Ports() const
    {
        // Each COM name leads to the near end of a pair; the test holds the far end and reads
        // there what a real device would have received.
        return platform::PortMap({{"COM2", drawerPty.Near().string()},
                                  {"COM3", displayPty.Near().string()},
                                  {"COM4", printerPty.Near().string()}});
    }

    // The three pairs are declared ahead of connector because its initialiser calls Ports(), which
    // reads their paths, and members are initialised in the order of declaration.
    testsupport::PtyPair drawerPty;
    testsupport::PtyPair displayPty;
    testsupport::PtyPair printerPty;
    testsupport::RecordingProcessLauncher launcher;
    testsupport::RecordingSleeper sleeper;
    platform::SyncJobRunner jobs;
    platform::RecordingSpooler spooler{{"Receipt"}};
    devices::DeviceBackendRegistry backends{true};
    devices::VendorLibraryRegistry libs{dir.Path(), backends, nullptr};
    // Takes launcher and sleeper, so it has to stay below them; in the same way libs has to stay
    // below backends.
    devices::TClientDataModule connector{{dir.Path()}, Ports(), launcher, sleeper};
    std::shared_ptr<config::TRetailPosConfig> posConfig =
        std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    ScriptedDialogs dialogs;
    checkout::PartnerRefunds refunds{{}};
    checkout::TSilentSpeechPrompt speech;
    std::unique_ptr<devices::TCashDrawerDispatch> drawer;
    std::unique_ptr<devices::TPosDisplay> display;
    //! The pole display's type in the device settings.
    std::string poleDisplayType = "COM3";
    //! The session's second screen "自定义", switched on or off (the drawer and pole display
    //! keep their own settings), with the touch layout it reads.
    void SecondScreenSettings(bool enabled)
    {
        // The settings are copied, changed and then swapped in as a new object, so anyone still
        // holding the earlier pointer sees no change under it.
        auto screenSettings = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
        screenSettings->PoleDisplay.Enabled = enabled;
        screenSettings->PoleDisplay.Port = "自定义";
        state.PosSettings = screenSettings;
        auto styles = std::make_unique<model::TTouchFormStyleArray>();
        styles->Add();
        PutList(params::cachekey::TouchFormStyle, std::move(styles));
    }

    // Built over *drawer and *display and declared after both, so it is destroyed before them when
    // the fixture goes.
    std::unique_ptr<shell::TCheckoutDevices> checkoutDevices;
    //! The till's second screen; null: none.
    platform::display::ICustomerScreenOperations *customerScreen = nullptr;
};

TEST_F(PaymentDevicesTest, ACashSaleKicksTheDrawerAndShowsTheTotalAndTheChangeOnTheirPorts)
{
    // Without a working pair nothing below could be read, so the test stops here with a plain
    // cause and not with a confusing mismatch of bytes.
    ASSERT_TRUE(drawerPty.Ok());
    ASSERT_TRUE(displayPty.Ok());
    shell::TCheckoutDevices &tillDevices = OpenDevices();

    checkout::PaymentSettleParts settle{prompt, registry, tillDevices, receipts, bank, services, journal, orders};
    settle.MachineId = [] { return std::string("MAC-1"); };
    checkout::PaymentScreenModel screen(checkout::PaymentScreenParts{settle, dialogs, refunds, {}},
                                        MakeOrder({{100, 20}, {200, 30.40}, {300, 18}}));
    screen.Show();
    // The literal is split after \x41 because a hex escape takes in as many hex digits as follow;
    // joined up, the 6 and 8 of the amount would become part of the escape. The total 20 + 30.40 +
    // 18 = 68.40 ends with the byte '2', the change further down with '4'.
    EXPECT_EQ(displayPty.FarReadFor(300ms), "\x1b\x51\x41" "68.40\r\x1b\x73\x32");
    // The dialog's answer is queued before the key is pressed, since the press opens the dialog
    // and takes it. 100 against 68.40 leaves the 31.60 read from the display below.
    dialogs.Cash = {"100"};
    screen.Press(PaymentKey::Cash);
    screen.Press(PaymentKey::Pay);
    ASSERT_EQ(screen.Result(), checkout::PaymentScreenResult::Ok);
    EXPECT_EQ(drawerPty.FarRead(5), "\x1b\x70\x30\x10\x3c");
    EXPECT_EQ(displayPty.FarReadFor(300ms), "\x1b\x51\x41" "31.60\r\x1b\x73\x34");
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    // The settled order is taken out of the screen to learn the number it was given, which must be
    // the one receipt printed.
    auto settled = screen.TakeOrder();
    ASSERT_TRUE(settled);
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{settled->OrderNo});
}

TEST_F(PaymentDevicesTest, AQuickCashSaleKicksTheDrawerOnlyAfterThePaymentIsBuiltAndShowsTheChange)
{
    ASSERT_TRUE(drawerPty.Ok());
    ASSERT_TRUE(displayPty.Ok());
    auto quick = QuickCashScreen(receipts);
    checkout::QuickCashModel &screen = *quick;
    // Reading the total here also empties the port, so the read after Settle sees just what the
    // settlement sent.
    EXPECT_EQ(displayPty.FarReadFor(300ms), "\x1b\x51\x41" "50.00\r\x1b\x73\x32");
    screen.AmountChanged("60");
    screen.Settle();
    ASSERT_EQ(screen.Result(), checkout::QuickCashResult::Ok);
    EXPECT_EQ(screen.SettleState(), 1);
    EXPECT_EQ(drawerPty.FarRead(5), "\x1b\x70\x30\x10\x3c");
    EXPECT_EQ(displayPty.FarReadFor(300ms), "\x1b\x51\x41" "10.00\r\x1b\x73\x34");
    // the drawer opened once the payment was built and the journal written, before the commit
    const std::vector<std::string> wanted = {"payment-built", "journal", "drawer", "committed"};
    // Equality checks both the order and that each step was reached once: a drawer kick ahead of
    // the journal, a second kick or a missing commit would each change the list.
    EXPECT_EQ(PointsAmong(wanted), wanted);
    // The journal was written on the way, as the points show, and by the end of a committed sale
    // no file of it may remain.
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    auto settled = screen.TakeOrder();
    ASSERT_TRUE(settled);
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{settled->OrderNo});
}

TEST_F(PaymentDevicesTest, TheQuickCashShowsTheChangeOnceMoreOnTheOneRowLedDisplay)
{
    // The ACS-A280 shows one figure: after the paid amount the change comes back, when there is
    // change to read; the payment screen leaves the paid amount.
    core::WriteFileAtomically(dir / "TPD108DLL.dll", "MZ");
    ASSERT_TRUE(libs.LoadTpd108Dll());
    const auto led = backends.Simulator("TPD108DLL.dll");
    // The answers are scripted before the first QuickCashScreen call, because that call opens the
    // display and shows the total on it.
    led->Answer("OpenComm", 1);
    led->Answer("LED_Display", 1);
    poleDisplayType = "ACS-A280";
    using Shown = std::vector<std::pair<std::string, std::int64_t>>;
    // Picks the LED_Display calls from index "from" onwards as pairs of text and code, and skips
    // other entries. An argument that is missing or of another type makes at() or std::get throw,
    // which fails the test.
    auto shownAfter = [&led](std::size_t from) {
        Shown shown;
        const std::vector<devices::VendorCall> calls = led->Calls();
        for (std::size_t i = from; i < calls.size(); ++i)
            if (calls[i].entry == "LED_Display")
                shown.emplace_back(std::get<std::string>(calls[i].args.at(0)), std::get<std::int64_t>(calls[i].args.at(1)));
        return shown;
    };
    struct Case
    {
        const char *Name;
        const char *Handed;
        Shown Expected;
    };
    // With 60 handed over for 50 the display gets the change 10.00 (code 4), the paid 60.00 (code
    // 3) and the change again. With exactly 50 the change is 0.00, so the paid amount stays as the
    // last figure.
    const Case cases[] = {
        {"change to read", "60", {{"10.00", 4}, {"60.00", 3}, {"10.00", 4}}},
        {"no change", "50", {{"0.00", 4}, {"50.00", 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto quick = QuickCashScreen(receipts);
        // Counted after the screen is shown, so the total it put on the display while opening is
        // not among the calls compared.
        const std::size_t before = led->Calls().size();
        quick->AmountChanged(c.Handed);
        quick->Settle();
        ASSERT_EQ(quick->Result(), checkout::QuickCashResult::Ok);
        EXPECT_EQ(shownAfter(before), c.Expected);
    }

    // Uses the devices left by the last QuickCashScreen call in the loop, so this part depends on
    // the loop having run; opening them again is not needed.
    checkout::PaymentSettleParts settle{prompt, registry, *checkoutDevices, receipts, bank, services, journal, orders};
    settle.MachineId = [] { return std::string("MAC-1"); };
    checkout::PaymentScreenModel screen(checkout::PaymentScreenParts{settle, dialogs, refunds, {}},
                                        MakeOrder({{100, 20}}));
    screen.Show();
    const std::size_t before = led->Calls().size();
    dialogs.Cash = {"50"};
    screen.Press(PaymentKey::Cash);
    screen.Press(PaymentKey::Pay);
    ASSERT_EQ(screen.Result(), checkout::PaymentScreenResult::Ok);
    // 50 handed over for 20 gives 30.00 as change and then 50.00 as paid. There is no third call
    // although there is change to read, which is the difference from the quick cash screen.
    EXPECT_EQ(shownAfter(before), (Shown{{"30.00", 4}, {"50.00", 3}}));
}

TEST_F(PaymentDevicesTest, TheSecondScreenShowsTheQuickCashPaymentAndIsShownAgainAfterTheCommit)
{
    for (const bool enabled : {true, false}) {
        // The settings go in before the second screen is built and shown, so that it works from
        // this round's switch and not from that of the round before.
        SecondScreenSettings(enabled);
        testsupport::ManualScheduler timers;
        testsupport::HeadlessSecondScreen screen(dir.Path(), timers, prompt);
        screen.operations.CustomerScreenShow();
        // Has to be set before QuickCashScreen, as OpenDevices hands the pointer to the checkout
        // devices when it creates them.
        customerScreen = &screen.operations;
        auto quick = QuickCashScreen(receipts);
        EXPECT_EQ(screen.model.PaymentGrid.Visible, enabled) << "the payment view, enabled " << enabled;
        EXPECT_EQ(screen.model.Total.Text, enabled ? "50.00" : "0.00");
        quick->AmountChanged("60");
        quick->Settle();
        ASSERT_EQ(quick->Result(), checkout::QuickCashResult::Ok);
        EXPECT_EQ(screen.window.shownAgain, enabled ? 1 : 0);
        // The second screen lives for one round of the loop but the fixture's devices live longer,
        // so both the devices and the pointer are dropped before the screen is destroyed.
        checkoutDevices.reset();
        customerScreen = nullptr;
    }
}

TEST_F(PaymentDevicesTest, TheCheckoutsSecondScreenCallsMapOntoItsOperations)
{
    // Writes each call down as a line of text with its arguments, so that one comparison covers
    // which operations were called, with what, and in which order.
    class Recording final : public platform::display::TNoCustomerScreen
    {
    public:
        void CustomerScreenShowOrder(model::TPosOrder *order, bool payments, double saving) override
        {
            Calls.push_back(core::Format("order %d %d %.2f", order ? 1 : 0, payments ? 1 : 0, saving));
        }
        void CustomerScreenReshow() override { Calls.push_back("reshow"); }
        void CustomerScreenShowEvaluation() override { Calls.push_back("evaluation"); }
        void CustomerScreenHidePayPrompt() override { Calls.push_back("hide prompt"); }
        void CustomerScreenShowPayRequest() override { Calls.push_back("pay request"); }
        void CustomerScreenShowPayResult(const model::TPosOrder *, int result) override
        {
            Calls.push_back("pay result " + std::to_string(result));
        }
        void CustomerScreenShowPayCode(const std::string &url, const std::string &payType, double amount) override
        {
            Calls.push_back(core::Format("pay code %s %s %.2f", url, payType, amount));
        }
        bool CustomerScreenShowCard(const std::string &cardNo, const std::string &phone, const std::string &user,
                                    double balance, double points, double present) override
        {
            Calls.push_back(core::Format("card %s %s %s %.2f %.0f %.2f", cardNo, phone, user, balance, points, present));
            return true;
        }
        std::vector<std::string> Calls;
    };
    Recording recording;
    customerScreen = &recording;
    shell::TCheckoutDevices &till = OpenDevices();
    const auto order = MakeOrder({{100, 20}});
    // The caller gives just the order; the recorded line "order 1 1 0.00" shows that the devices
    // add "with payments" and a saving of 0.
    till.CustomerScreenShowOrder(*order);
    // The number 77 arrives as the user text and 50 as the balance. The points value -9999 and the
    // present amount 0.00 in the recorded line are added by the checkout devices, not given here.
    till.CustomerScreenShowCard("6228123456", "13912345678", 77, 50);
    till.ReshowCustomerScreen();
    till.ShowCustomerEvaluation();
    till.HideCustomerPayPanel();
    // The prompt's text and amount go no further: the operation it maps to has no parameters.
    till.ShowCustomerScreenPayPrompt("请出示付款码！", 20);
    till.ShowCustomerScreenPayQr("qr/pay?no=9", "微信", 20);
    // The pay state is told by its text: success, failure and cancel become the results 1, 2 and
    // 3, in the order of this list. A change to one of these texts would break the mapping.
    for (const char *payState : {"支付成功！", "支付失败！", "取消支付！"})
        till.ShowCustomerScreenPayState(payState);
    EXPECT_EQ(recording.Calls, (std::vector<std::string>{
                                   "order 1 1 0.00",
                                   "card 6228123456 13912345678 77 50.00 -9999 0.00",
                                   "reshow",
                                   "evaluation",
                                   "hide prompt",
                                   "pay request",
                                   "pay code qr/pay?no=9 微信 20.00",
                                   "pay result 1",
                                   "pay result 2",
                                   "pay result 3",
                               }));
    checkoutDevices.reset();
    customerScreen = nullptr;
}

TEST_F(PaymentDevicesTest, ASecondScreenFailureLeavesThePaymentGoingOn)
{
    SecondScreenSettings(true);
    testsupport::ManualScheduler timers;
    testsupport::HeadlessSecondScreen screen(dir.Path(), timers, prompt);
    screen.operations.CustomerScreenShow();
    // Set after the second screen has been shown, so the exception first strikes when something in
    // the sale changes the model.
    screen.model.Changed = [] { throw core::Exception("副屏画面出错"); };
    customerScreen = &screen.operations;
    // The capture starts before the quick cash screen is created, because showing that screen may
    // already raise the failure that must be found in the log.
    testsupport::LogCapture tillLog;
    auto quick = QuickCashScreen(receipts);
    quick->AmountChanged("60");
    quick->Settle();
    EXPECT_EQ(quick->Result(), checkout::QuickCashResult::Ok);
    EXPECT_EQ(Orders(), 1);
    EXPECT_TRUE(tillLog.Contains("客显副屏显示单据失败：副屏画面出错")) << tillLog.Text();
    // Cleared before the objects are torn down, so that a change to the model on the way out
    // cannot throw.
    screen.model.Changed = nullptr;
}

TEST_F(PaymentDevicesTest, AQuickCashSalePrintsItsReceiptOnThePrinterPortAfterTheCommit)
{
    ASSERT_TRUE(drawerPty.Ok());
    ASSERT_TRUE(displayPty.Ok());
    ASSERT_TRUE(printerPty.Ok());
    // the till's receipt output as the start-up makes it: the receipt printer on COM4
    core::WriteFileAtomically(dir / "TillSettings.ini", "Ports.COM4=" + printerPty.Near().string() + "\n");
    posConfig->Printer.WinName = "COM4";
    posConfig->Printer.Auto = true;
    // The session and the devices now share one settings object, so what OpenDevices later writes
    // into posConfig is seen through the session as well.
    state.PosSettings = posConfig;
    state.BranchNameText = "分店";
    PutList(params::cachekey::BranchPosMachines, std::make_unique<model::TPosMachineArray>());
    localdb::RegisterLocalDbServices();
    struct Unregister
    {
        // A failed ASSERT returns from the test at once; the destructor still takes the
        // registration back, so the next test does not inherit it. Declared ahead of the printing
        // objects, it runs after they are gone.
        ~Unregister() { localdb::UnregisterLocalDbServices(); }
    } unregister;
    const auto settingsFile = platform::SettingsFile::InProgramDir(dir.Path());
    shell::TReceiptPrinting printing({connector.ReceiptPrinterSerial(), spooler, sleeper, dir.Path(),
                                      [](const std::string &message) { ADD_FAILURE() << message; }},
                                     settingsFile);
    shell::TTillReports reports({host, nullptr, "1001", 7, dir.Path()}, printing);
    shell::TCheckoutReceipts tillReceipts;

    auto quick = QuickCashScreen(tillReceipts);
    checkout::QuickCashModel &screen = *quick;
    screen.AmountChanged("60");
    screen.Settle();
    ASSERT_EQ(screen.Result(), checkout::QuickCashResult::Ok);
    // Printing runs through a queue, so Settle may return before the receipt has been sent;
    // without this wait the read below could come too early.
    printing.Queue().WaitIdle();
    EXPECT_EQ(drawerPty.FarRead(5), "\x1b\x70\x30\x10\x3c");

    // the receipt in the printer's encoding: the title, the branch, the lines, the total and the cash line
    const std::string sent = printerPty.FarReadFor(500ms);
    ASSERT_FALSE(sent.empty()) << "nothing reached the printer's port";
    // The bytes are turned back from GBK so that they can be searched with the UTF-8 literals of
    // this source. The paid 60.00 and the change 10.00 must appear besides the total 50.00.
    const std::string text = core::GbkToUtf8(sent);
    for (const char *part : {"欢迎光临", "分店", "商品100", "商品200", "50.00", "现金", "60.00", "10.00"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " missing from:\n" << text;
    EXPECT_EQ(sent.find("\xe7\x8e\xb0"), std::string::npos) << "UTF-8 bytes of 现 on a GBK printer";

    // built, journal, drawer, commit, print
    const std::vector<std::string> wanted = {"payment-built", "journal", "drawer", "committed", "printed"};
    EXPECT_EQ(PointsAmong(wanted), wanted);
    EXPECT_EQ(screen.SettleState(), 1);
    EXPECT_TRUE(journal.Files().empty());
}

} // namespace
} // namespace checkouttest
