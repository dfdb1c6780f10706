// A cash sale through the payment screen and one through the quick cash screen on the till's
// real drawer and pole display dispatch: the drawer kick and the display's amounts arrive on
// their serial ports.
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/ports/IPartnerRefunds.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/quickcash/QuickCashModel.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/drawer_display/CashDrawer.h"
#include "devices/drawer_display/PoleDisplay.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "platform/JobRunner.h"
#include "platform/printing/RecordingSpooler.h"
#include "shell/wiring/CheckoutWiring.h"
#include "support/DeviceFakes.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using namespace std::chrono_literals;
using checkout::PaymentKey;

class PaymentDevicesTest : public TenderTest
{
protected:
    //! The drawer on COM2 and the pole display on COM3, opened, under the till's devices.
    shell::TCheckoutDevices &OpenDevices()
    {
        posConfig->CashDrawer.Enabled = true;
        posConfig->CashDrawer.Port = "COM2";
        posConfig->CashDrawer.TriggerCommand = "27,112,48,16,60";
        posConfig->PoleDisplay.Enabled = true;
        posConfig->PoleDisplay.Port = "COM3";
        posConfig->PoleDisplay.DeviceName = "PARLineDisplay";
        auto settingsSource = [this] { return std::shared_ptr<const config::TRetailPosConfig>(posConfig); };
        drawer = std::make_unique<devices::TCashDrawerDispatch>(
            devices::TCashDrawerDevices{connector, libs, spooler, launcher, jobs, Ports(), dir.Path()}, settingsSource);
        display = std::make_unique<devices::TPosDisplay>(devices::TPoleDisplayDevices{libs, Ports(), jobs, sleeper});
        display->OpenPosDisplay(posConfig->PoleDisplay);
        EXPECT_TRUE(display->ComPort().IsOpen());
        checkoutDevices = std::make_unique<shell::TCheckoutDevices>(*drawer, *display, settingsSource);
        return *checkoutDevices;
    }

    platform::PortMap Ports() const
    {
        return platform::PortMap({{"COM2", drawerPty.Near().string()}, {"COM3", displayPty.Near().string()}});
    }

    testsupport::PtyPair drawerPty;
    testsupport::PtyPair displayPty;
    testsupport::RecordingProcessLauncher launcher;
    testsupport::RecordingSleeper sleeper;
    platform::SyncJobRunner jobs;
    platform::RecordingSpooler spooler{{"Receipt"}};
    devices::DeviceBackendRegistry backends{true};
    devices::VendorLibraryRegistry libs{dir.Path(), backends, nullptr};
    devices::TClientDataModule connector{{dir.Path()}, Ports(), launcher, sleeper};
    std::shared_ptr<config::TRetailPosConfig> posConfig =
        std::make_shared<config::TRetailPosConfig>(std::make_shared<config::TDeviceSettingsContext>());
    ScriptedDialogs dialogs;
    checkout::TAbsentPartnerRefunds refunds;
    std::unique_ptr<devices::TCashDrawerDispatch> drawer;
    std::unique_ptr<devices::TPosDisplay> display;
    std::unique_ptr<shell::TCheckoutDevices> checkoutDevices;
};

TEST_F(PaymentDevicesTest, ACashSaleKicksTheDrawerAndShowsTheTotalAndTheChangeOnTheirPorts)
{
    ASSERT_TRUE(drawerPty.Ok());
    ASSERT_TRUE(displayPty.Ok());
    shell::TCheckoutDevices &tillDevices = OpenDevices();

    checkout::PaymentSettleParts settle{prompt, registry, tillDevices, receipts, bank, services, journal, orders};
    settle.MachineId = [] { return std::string("MAC-1"); };
    checkout::PaymentScreenModel screen(checkout::PaymentScreenParts{settle, dialogs, refunds, {}},
                                        MakeOrder({{100, 20}, {200, 30.40}, {300, 18}}));
    screen.Show();
    EXPECT_EQ(displayPty.FarReadFor(300ms), "\x1b\x51\x41" "68.40\r\x1b\x73\x32");
    dialogs.Cash = {"100"};
    screen.Press(PaymentKey::Cash);
    screen.Press(PaymentKey::Pay);
    ASSERT_EQ(screen.Result(), checkout::PaymentScreenResult::Ok);
    EXPECT_EQ(drawerPty.FarRead(5), "\x1b\x70\x30\x10\x3c");
    EXPECT_EQ(displayPty.FarReadFor(300ms), "\x1b\x51\x41" "31.60\r\x1b\x73\x34");
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    auto settled = screen.TakeOrder();
    ASSERT_TRUE(settled);
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{settled->OrderNo});
}

TEST_F(PaymentDevicesTest, AQuickCashSaleKicksTheDrawerOnlyAfterThePaymentIsBuiltAndShowsTheChange)
{
    ASSERT_TRUE(drawerPty.Ok());
    ASSERT_TRUE(displayPty.Ok());
    checkout::TSilentSpeechPrompt speech;
    checkout::QuickCashParts parts{prompt,  registry, OpenDevices(), receipts, services,
                                   journal, orders,   speech,        dir.Path()};
    parts.Observer = &observer;
    parts.MachineId = [] { return std::string("MAC-1"); };
    auto order = MakeOrder({{100, 30}, {200, 20}});
    calc::RecalcPosOrder(*order, true, 0);
    checkout::QuickCashModel screen(std::move(parts), std::move(order));
    screen.Show();
    EXPECT_EQ(displayPty.FarReadFor(300ms), "\x1b\x51\x41" "50.00\r\x1b\x73\x32");
    screen.AmountChanged("60");
    screen.Settle();
    ASSERT_EQ(screen.Result(), checkout::QuickCashResult::Ok);
    EXPECT_EQ(screen.SettleState(), 1);
    EXPECT_EQ(drawerPty.FarRead(5), "\x1b\x70\x30\x10\x3c");
    EXPECT_EQ(displayPty.FarReadFor(300ms), "\x1b\x51\x41" "10.00\r\x1b\x73\x34");
    // the drawer opened once the payment was built and the journal written, before the commit
    std::vector<std::string> points;
    for (const std::string &point : observer.Points) {
        const std::string name = point.substr(0, point.find('@'));
        if (name == "payment-built" || name == "journal" || name == "drawer" || name == "committed")
            points.push_back(name);
    }
    EXPECT_EQ(points, (std::vector<std::string>{"payment-built", "journal", "drawer", "committed"}));
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    auto settled = screen.TakeOrder();
    ASSERT_TRUE(settled);
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{settled->OrderNo});
}

} // namespace
} // namespace checkouttest
