// "打开钱箱" on the sale frame as the program wires it: the cashier's right, then one pulse of
// the drawer's trigger bytes on its serial port (a pseudo-terminal) through the till's drawer
// dispatch; without drawer settings nothing opens.
#include "SaleFixture.h"
#include "core/AtomicFile.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/drawer_display/CashDrawer.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "platform/JobRunner.h"
#include "platform/printing/RecordingSpooler.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/wiring/SaleDeviceWiring.h"
#include "support/DeviceFakes.h"
#include "support/DeviceSettings.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

using namespace std::chrono_literals;

// The drawer key runs here from the sale frame's action down to bytes on a serial port. The action
// checks the cashier's right and calls the opener the test sets, which hands the till's settings
// to the drawer dispatch; the dispatch writes to COM2, mapped to one end of a pseudo-terminal, and
// the test reads the other end.
class SaleDrawerTest : public SaleTest
{
protected:
    SaleDrawerTest()
    {
        pos->CashDrawer.Enabled = true;
        pos->CashDrawer.Port = "COM2";
        pos->CashDrawer.TriggerCommand = "27,112,48,16,60";
        state.PosSettings = pos;
    }

    // Members are built in this order and later ones use earlier ones: the port map needs the
    // pseudo-terminal, the connector needs the map, and the dispatch needs nearly all of them.
    testsupport::TempDir dir;
    testsupport::PtyPair drawerPty;
    testsupport::RecordingProcessLauncher launcher;
    testsupport::RecordingSleeper sleeper;
    platform::SyncJobRunner jobs;
    platform::RecordingSpooler spooler{{"Receipt"}};
    devices::DeviceBackendRegistry backends{true};
    devices::VendorLibraryRegistry libs{dir.Path(), backends, nullptr};
    platform::PortMap ports{{{"COM2", drawerPty.Near().string()}}};
    devices::TClientDataModule connector{{dir.Path()}, ports, launcher, sleeper};
    std::shared_ptr<config::TRetailPosConfig> pos =
        std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    devices::TCashDrawerDispatch dispatch{{connector, libs, spooler, launcher, jobs, ports, dir.Path()},
                                          [this] { return pos; }};
};

TEST_F(SaleDrawerTest, TheDrawerKeyPulsesTheDrawerOnceForACashierWithTheRight)
{
    ASSERT_TRUE(drawerPty.Ok());
    shell::TSaleFrameAdapter frame(env);
    frame.SetOpenCashDrawer([this] { shell::OpenSaleCashDrawer(&dispatch, pos.get()); });

    LogIn({});
    prompt.ExpectConfirm("当前用户没有[打开钱箱][查询]权限！");
    // The action reports true although the right is missing; the prompt and the silent port show
    // the refusal.
    EXPECT_TRUE(frame.Actions().Run("actOpenDrawer"));
    EXPECT_EQ(drawerPty.FarReadFor(100ms), "") << "nothing opens without the right";

    LogIn({"打开钱箱"});
    EXPECT_TRUE(frame.Actions().Run("actOpenDrawer"));
    // The five decimal values of the trigger command, 27,112,48,16,60, arrive as the bytes 1b 70
    // 30 10 3c.
    EXPECT_EQ(drawerPty.FarRead(5), "\x1b\x70\x30\x10\x3c");
    EXPECT_EQ(drawerPty.FarReadFor(100ms), "") << "one pulse";

    // Without drawer settings nothing opens.
    shell::OpenSaleCashDrawer(&dispatch, nullptr);
    // Either argument may be null, and the call then returns without a pulse.
    shell::OpenSaleCashDrawer(nullptr, pos.get());
    EXPECT_EQ(drawerPty.FarReadFor(100ms), "");
}

} // namespace
} // namespace sale::testing
